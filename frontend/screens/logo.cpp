/*
 * Shows two pictures in turn, each fading in, holding and fading out, then tells the caller where
 * the game goes next. One of the init routines has to run first: it loads the texture pack and
 * sets the first state, after which LogoModeStep is called once a frame. A single counter drives
 * both timing and opacity: the step routines move it and report when a state is over, and
 * DrawLogoScreen turns it into alpha.
 */
#include "frontend/screens/logo.h"

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/sprites.h"
#include "core/flow/game_mode.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/thread.h"
#include "frontend/hud/fades.h"
#include "frontend/screens/demo.h"
#include "frontend/screens/title.h"
#include "platform/kv/timer.h"

uint32_t LogoModeState = LogoState::Idle;
static int32_t LogoCounter = 0;

namespace {

TexList LogoTexlist;

constexpr uint32_t kFirstPicture = 0;
constexpr uint32_t kSecondPicture = 12;
constexpr int32_t kHoldFrames = 150; // the counter passes this before the fade out
// Lies above 32, where the alpha ramp ends, so the picture stays opaque for the first few frames
// of the fade out.
constexpr int32_t kFadeOutStart = 40;
constexpr uint32_t kTransparent = 0;

// Fade in: the counter climbs past the hold, then the fade out starts.
bool StepIn() {
    const int32_t before = LogoCounter++;
    // Tests the value before the increment: counting from 0, the 152nd call sees 151 and ends the
    // state.
    if (before > kHoldFrames) {
        LogoCounter = kFadeOutStart;
        return true;
    }
    return false;
}

// Fade out: the counter falls below 1, then the next picture starts.
bool StepOut() {
    const int32_t before = LogoCounter--;
    // Starting from 40, the 41st call sees 0 and ends the state; the reset then lets the next
    // picture start from alpha 0.
    if (before < 1) {
        LogoCounter = 0;
        return true;
    }
    return false;
}

} // namespace

uint32_t LogoAlpha(int32_t counter) {
    if (counter > 32) return 255;
    // The factor is 255 / 32, so a counter of 16 gives 127.5, cut to 127. Zero and below are
    // caught before the cast, as a negative float has no defined unsigned value.
    const float a = static_cast<float>(counter) * 7.96875f;
    return a <= 0.0f ? 0u : static_cast<uint32_t>(a);
}

void LogoModeInit() {
    InitGameHeap();
    InitTaskSystem();
    ResetThreadList();
    TitleShade = 0;
    SetClearColor(0xFF000000, 0xFF000000, 0xFF000000);
    LoadPvm("BEXULOGO_E", &LogoTexlist);
    LogoModeState = LogoState::FirstIn;
    LogoCounter = 0;
    SetFrameSkipMode(1, 1);
    kvSetFrameInterval(1);
    SetFadeColor(&kTransparent);
    ResetDrawColor();
}

void LogoModeInitFirst() {
    LogoModeInit();
    // Index 0 is one of the two values that make LogoModeStep end with the movie instead of the
    // menus.
    DemoIndex = 0;
    AttractDemoFlag = 0;
    DemoEventWord = -1;
    CreateNewSaveData();
}

void DrawLogoScreen(uint32_t firstTexture) {
    SetTexlist(&LogoTexlist);
    SetDrawColor(0xFFFFFFFF);
    SetBlendAlpha2D();
    const uint32_t fade = LogoAlpha(LogoCounter) << 24 | 0x00FFFFFF;
    SetDrawFade(fade);
    for (uint32_t r = 0; r < 2; ++r) {
        // Three by two tiles of 256 pixels make a 768 by 512 picture, centred so that 64 pixels
        // hang over at each side and 16 at top and bottom. The first picture uses textures 0 to 5,
        // the second 12 to 17.
        for (uint32_t c = 0; c < 3; ++c) {
            const float x = static_cast<float>(c) * 256.0f - 64.0f - 320.0f + 320.0f * ScreenScaleX;
            const float y = static_cast<float>(r) * 256.0f - 16.0f - 240.0f + 240.0f * ScreenScaleY;
            DrawTexture2D(firstTexture + r * 3 + c, x, y, 1.1f);
        }
    }
    DrawRect2D(0.0f, 0.0f, 640.0f * ScreenScaleX, 480.0f * ScreenScaleY, -11.0f, fade);
}

int32_t LogoModeStep() {
    RunAllTasks();
    switch (LogoModeState) {
    case LogoState::FirstIn:
        // The state may change before the draw, but the old picture is still drawn this frame,
        // with the counter already reset.
        if (StepIn()) LogoModeState = LogoState::FirstOut;
        DrawLogoScreen(kFirstPicture);
        break;
    case LogoState::FirstOut:
        if (StepOut()) LogoModeState = LogoState::SecondIn;
        DrawLogoScreen(kFirstPicture);
        break;
    case LogoState::SecondIn:
        if (StepIn()) LogoModeState = LogoState::SecondOut;
        DrawLogoScreen(kSecondPicture);
        break;
    case LogoState::SecondOut:
        if (StepOut()) LogoModeState = LogoState::Done;
        DrawLogoScreen(kSecondPicture);
        break;
    case LogoState::Done:
        // Once idle, further calls run the tasks but draw nothing and return 0.
        LogoModeState = LogoState::Idle;
        ReleaseTexlistSafe(&LogoTexlist);
        // The screens after the logo draw without its fade.
        SetDrawFade(0xFFFFFFFF);
        ResetDrawColor();
        return DemoIndex == 0 || DemoIndex == 6 ? LogoResult::ToMovie : LogoResult::ToMenus;
    default:
        break;
    }
    return 0;
}
