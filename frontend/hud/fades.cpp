/*
 * Runs the black overlay fades, the coloured late rectangle and the game-over screen, with
 * ScreenFade as the state the overlay and the game-over screen share. A start function fills in
 * that state, then a step function is called once a frame and takes as many steps as the frame had
 * logic passes. A finished fade to black hands the black over to FadeColor, which the late
 * rectangle keeps drawing until a fade from black clears it. The game-over screen reads the same
 * hold and active values as its own stages.
 */
#include "frontend/hud/fades.h"

#include <algorithm>
#include <cstdlib>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/sprites.h"
#include "core/load/texture_packs.h"
#include "core/flow/main_loop.h"
#include "core/message/fonts.h"
#include "platform/kv/device.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

ScreenFadeState ScreenFade;
uint32_t FadeColor = 0;
static int8_t GameOverPulse = 0;

namespace {

constexpr int32_t kFadeStep = 6;
constexpr int32_t kMaxFadePasses = 6;
constexpr int32_t kBlack = 255;
constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr uint32_t kZAlways = 7, kZLess = 1;

// Sized by the pack loaded into it.
TexList GameOverTexlist;

// The passes of this frame, at most 6 (the frame's count is capped with it).
int32_t FadePasses() {
    if (LogicPassCount > kMaxFadePasses) LogicPassCount = kMaxFadePasses;
    return std::max(LogicPassCount, 1);
}

float ScreenWidth() { return 640.0f * ScreenScaleX; }
float ScreenHeight() { return 480.0f * ScreenScaleY; }

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

// The game-over picture with its two choices; the selected box pulses
// between red and blue, the cursor between orange and yellow.
void DrawGameOverPictures(int32_t selection) {
    const float x0 = 320.0f * ScreenScaleX, y = 352.0f * ScreenScaleY;
    const uint32_t a = static_cast<uint32_t>(ScreenFade.level) & 0xFF;
    // The pulse runs through the int8_t range in steps of 4 and wraps from 124 to -128, so its
    // absolute value climbs to 128 and falls back over 64 calls, taking v from 0 to 1 and back. It
    // is widened before abs so that -128 gives 128.
    const float v = static_cast<float>(std::abs(int32_t{GameOverPulse})) / 128.0f;
    GameOverPulse = static_cast<int8_t>((GameOverPulse + 4) & ~3);
    const int chosen = selection == 0 ? 0 : 1;
    const float boxX[2] = {x0 - 160.0f, x0 + 32.0f};
    SetTexlist(&GameOverTexlist);
    ResetDrawColor();
    DrawTexture2DSized(0, 0.0f, 0.0f, 10.0f, ScreenWidth(), ScreenHeight());
    DrawTexture2D(1, x0 - 128.0f, 160.0f * ScreenScaleY, 1.04f);
    for (int i = 0; i < 2; ++i) {
        const auto blue = static_cast<uint32_t>(255.0f * v);
        // With the pulse at 64, v is 0.5 and the chosen box gets red 128 and blue 127. The other
        // box stays plain blue.
        SetDrawColor(i == chosen ? Argb(a, 255 - blue, 0, blue) : Argb(a, 0, 0, 255));
        DrawTexture2D(4, boxX[i], y, 2.0f);
    }
    ResetDrawColor();
    for (float x : boxX) DrawTexture2D(3, x, y, 1.1f);
    SetDrawColor(Argb(a, 236 + static_cast<uint32_t>(19.0f * v), 152 + static_cast<uint32_t>(83.0f * v), 0));
    DrawTexture2D(2, boxX[chosen], y, 1.05f);
    ResetDrawColor();
    DrawTexture2DScaled(5, boxX[0], y + 16.0f, 1.0f, 0.5f, 0.5f);
    DrawTexture2DScaled(6, boxX[1], y + 16.0f, 1.0f, 0.5f, 0.5f);
}

} // namespace

void DrawFadeOverlay() {
    // Capped before the shift, because a level such as 291 would otherwise lose its top bit and
    // draw as a thin alpha of 35.
    const auto alpha = static_cast<uint32_t>(std::min(ScreenFade.level, kBlack));
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    kvSetZCompare(kZAlways);
    LateDrawRect2D(0.0f, 0.0f, ScreenWidth(), ScreenHeight(), 22048.0f, alpha << 24, kLateZWrite);
    kvSetZCompare(kZLess);
}

void StartFadeFromBlack() {
    ScreenFade = {1, 5, 291};
    DrawFadeOverlay();
}

// Also readies GameOverScreen, which needs both active and hold to be nonzero to begin with its
// fade.
void StartFadeToBlack() { ScreenFade = {1, 1, 0}; }

// Takes up from the alpha that the late rectangle was last given, so the overlay starts at the
// same darkness.
void StartFadeFromSavedLevel() {
    ScreenFade = {1, 1, static_cast<int32_t>(FadeColor >> 24)};
    DrawFadeOverlay();
}

int16_t StepFadeFromBlack() {
    const int32_t passes = FadePasses();
    if (ScreenFade.hold > 0) {
        DrawFadeOverlay();
        --ScreenFade.hold;
        return -1;
    }
    if (ScreenFade.active == 0) return -1;
    // A finished fade to black leaves FadeColor opaque; without this the late rectangle would go
    // on covering the picture as the overlay thins.
    FadeColor = 0;
    if (ScreenFade.level <= kFadeStep) {
        ScreenFade.active = 0;
        return 0;
    }
    DrawFadeOverlay();
    ScreenFade.level -= kFadeStep;
    // The extra passes stop once less than a full step is left, so the level can't go negative.
    // From 291 it comes down to 3, and the next call ends the fade without drawing.
    for (int32_t i = 1; i < passes && ScreenFade.level >= kFadeStep; ++i) ScreenFade.level -= kFadeStep;
    return 0;
}

int16_t StepFadeToBlack() {
    const int32_t passes = FadePasses();
    if (ScreenFade.hold > 0) {
        --ScreenFade.hold;
        return 0;
    }
    DrawFadeOverlay();
    if (ScreenFade.active == 0) {
        FadeColor = kOpaqueBlack;
        SetClearColor(0, 0, 0);
        return -1;
    }
    // Full black is drawn for one call before active drops. Only the call after that sets
    // FadeColor and the clear colour and returns -1, as do the calls that follow it.
    if (ScreenFade.level == kBlack) {
        ScreenFade.active = 0;
        return 0;
    }
    // Snaps the last stretch to exactly 255, the value the test above waits for. Steps of 6 from 0
    // would go from 252 to 258 and miss it.
    if (ScreenFade.level >= kBlack - kFadeStep) {
        ScreenFade.level = kBlack;
        return 0;
    }
    ScreenFade.level += kFadeStep;
    for (int32_t i = 1; i < passes && ScreenFade.level < kBlack; ++i) ScreenFade.level += kFadeStep;
    return 0;
}

void SetFadeColor(const uint32_t* argb) {
    if (argb) FadeColor = *argb;
}

void DrawFadeRectLate() {
    if ((FadeColor >> 24) == 0) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    LateDrawRect2D(0.0f, 0.0f, ScreenWidth(), ScreenHeight(), 22046.99f, FadeColor, kLateZWrite);
}

// Goes through three stages on the shared state: while active is set it fades to black, the next
// call loads the pictures and clears hold, and from then on hold at zero means only drawing. The
// -1 comes once, on the call that ends the fade. The level is left at 255, which the pictures use
// as their alpha.
int16_t GameOverScreen(int32_t selection) {
    if (ScreenFade.hold == 0) {
        DrawGameOverPictures(selection);
        return 0;
    }
    if (ScreenFade.active != 0) {
        const int32_t passes = FadePasses();
        ScreenFade.level = std::min(ScreenFade.level + kFadeStep, kBlack);
        for (int32_t i = 1; i < passes && ScreenFade.level < kBlack; ++i)
            ScreenFade.level = std::min(ScreenFade.level + kFadeStep, kBlack);
        if (ScreenFade.level >= kBlack - kFadeStep) {
            ScreenFade.level = kBlack;
            ScreenFade.active = 0;
            return -1;
        }
        LateDrawRect2D(0.0f, 0.0f, ScreenWidth(), ScreenHeight(), 22047.9f,
                       static_cast<uint32_t>(ScreenFade.level) << 24, kLateLightSet0);
        return 0;
    }
    DestroyMusicTask();
    LoadGameOverTextures();
    SetClearColor(0, 0, 0);
    ScreenFade.hold = 0;
    DrawGameOverPictures(selection);
    return 0;
}

TexList* LoadGameOverTextures() {
    LoadPvm(TextLanguage == 0 ? "GAMEOVER" : "GAMEOVER_E", &GameOverTexlist);
    return &GameOverTexlist;
}

// Leaves hold at zero, the value GameOverScreen takes to mean that its pictures are loaded, so a
// fade has to be started again before that screen is next used.
void FreeGameOverTextures() {
    ReleaseTexlistSafe(&GameOverTexlist);
    ScreenFade.level = kBlack;
    ScreenFade.hold = 0;
}

const TexList* GetGameOverTexlist() { return &GameOverTexlist; }
