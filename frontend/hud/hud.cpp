/*
 * Draws the rings and lives rows, the stage time, the special runs' points and free-standing
 * numbers, all from sprite frames queued as late draws. UpdateHudFlags draws the two rows if their
 * flags allow it and then resets the flags for the next call, so in the hub fields a row lasts
 * only while a popup task keeps setting its flag. DrawHud adds the time or the points and obeys
 * the rings flag as well. Nearly all the glyphs go through one shared sprite, and the material
 * colour set for a number is reset after it.
 */
#include "frontend/hud/hud.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/flow/main_loop.h"
#include "core/flow/stage.h"
#include "core/flow/story/story_state.h"
#include "platform/kv/math.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"

uint8_t HudHidden = 0;
int8_t HudRingsRowFlag = 0;
int8_t HudLivesRowFlag = 0;
uint8_t SpecialHudSwitch = 0;

namespace {
constexpr int16_t kHudFrameAttr = 32;
constexpr SpriteFrame Glyph(int16_t size, int16_t texture) { return {size, size, 0, 0, 0, 0, 256, 256, texture, kHudFrameAttr}; }
} // namespace

// The index is the glyph number handed to the draw calls, and frames 0 to 9 must stay the digits 0
// to 9, because the number code passes a digit straight in as its frame.
const SpriteFrame HudFrames[kHudFrameCount] = {
    Glyph(16, 0),  Glyph(16, 1),  Glyph(16, 2),  Glyph(16, 3),  Glyph(16, 4),  Glyph(16, 5),  Glyph(16, 6),
    Glyph(16, 7),  Glyph(16, 8),  Glyph(16, 9),  Glyph(16, 10), Glyph(64, 11), Glyph(32, 12), Glyph(32, 13),
    Glyph(32, 14), Glyph(32, 15), Glyph(32, 16), Glyph(32, 17), Glyph(32, 18), Glyph(32, 19), Glyph(16, 20),
    Glyph(16, 21), Glyph(16, 22), Glyph(16, 23), Glyph(32, 72),
};

namespace {

constexpr uint32_t kHudPackList = 2; // CON_REGULAR in the common level set
constexpr float kIconDepth = -1.501f;
constexpr uint32_t kIconAttr = 0x20;
constexpr uint32_t kDigitAttr = 0x22;
constexpr float kDigitDepthHigh = 22046.5f;    // the ten-thousands
constexpr float kDigitDepthMiddle = 22046.498f; // thousands and hundreds
constexpr float kDigitDepthLow = 22046.496f;    // tens and ones, and the lives
constexpr float kGlyphAdvance = 16.0f;
constexpr float kOverlayShift = 22048.0f;

// The lower part of the ring texture, used by the hub fields and gardens.
const SpriteFrame kFieldRingFrame = {64, 47, 0, 0, 0, 68, 256, 255, 11, kHudFrameAttr};
const SpriteFrame kScoreLabelFrame = {64, 32, 0, 0, 0, 0, 256, 256, 0, kHudFrameAttr};

TexList HudTexlist;
TexListEntry ScoreLabelEntries[1] = {{"st_064s_score", 0, nullptr}};
TexList ScoreLabelTexlist = {ScoreLabelEntries, 1};
Sprite HudSprite;
int32_t RingPulseAngle = 0;

// Only the top bit counts: values from 128 up read as negative and hide the display, while 1 to
// 127 leave it showing.
bool HudHiddenNow() { return static_cast<int8_t>(HudHidden) < 0; }

// Returns the one shared sprite, reset in full, so a pointer from an earlier call now shows the
// new position. Callers move its x along as they draw. Its texture list is null while the pack
// isn't loaded.
Sprite* HudSpriteAt(float x, float y, float scale = 1.0f) {
    HudSprite.position = {x, y, 0.0f};
    HudSprite.scaleX = HudSprite.scaleY = scale;
    HudSprite.angle = 0;
    HudSprite.texlist = GetHudTexlist();
    HudSprite.frames = HudFrames;
    return &HudSprite;
}

void SetHudBlend() {
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

float ScreenBottom() { return 480.0f * ScreenScaleY; }

void QueueDigit(Sprite* sprite, int32_t digit, float depth) {
    LateDrawScreenSprite(sprite, digit, depth, kDigitAttr, kLateLightSet0);
}

void DrawRingIcon() {
    if (IsLevelSpecialHud() && SpecialHudSwitch == 1) {
        DrawScoreLabelAndIcon();
        return;
    }
    const bool field = (CurrentLevel >= Level::VellgroveFirst && CurrentLevel <= Level::Past) ||
                       (CurrentLevel >= Level::GardenFirst && CurrentLevel <= Level::GardenLast);
    if (field) {
        Sprite s = {{16.0f, 48.0f, 0.0f}, 1.0f, 1.0f, 0, GetHudFullTexlist(), &kFieldRingFrame};
        LateDrawSpriteOnTop(&s, 0, kIconDepth, kIconAttr);
        return;
    }
    LateDrawSpriteOnTop(HudSpriteAt(16.0f, 32.0f), kHudRingIconFrame, kIconDepth, kIconAttr);
}

void DrawRingsRow() {
    DrawRingIcon();
    if (RingCount == 0) {
        // An angle of 65536 is a full turn and the squared sine repeats every half turn, so at
        // 1024 a draw the zero fades from white to red and back in 32 draws. In the two game
        // states tested here the colour stands still.
        if (!IsGameState16Or25()) RingPulseAngle += 1024;
        const float s = kvSin(RingPulseAngle);
        const float gb = 1.0f - s * s;
        SetMaterial(1.0f, 1.0f, gb, gb);
    } else {
        SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // Three places, so 1234 rings show as 999 and 7 as 007.
    DrawHudDigitRow(RingCount, 3, HudSpriteAt(46.0f, 52.0f));
    ResetMaterial();
}

void DrawLivesRow() {
    // The character's number is added to the first icon, so the life icons must lie in HudFrames
    // in the order of the character values.
    const int32_t icon = FinalStorySwitch ? kHudFinalStoryIconFrame : kHudLifeIconFrame + CurrentCharacter;
    LateDrawSpriteOnTop(HudSpriteAt(16.0f, ScreenBottom() - 64.0f), icon, kIconDepth, kIconAttr);
    if (HudHiddenNow()) return;
    // Only two digits are drawn, so a count above 99, which AddLives allows, is shown as 99.
    const int32_t lives = std::min<int32_t>(LifeCount, 99);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    Sprite* s = HudSpriteAt(49.0f, ScreenBottom() - 56.0f);
    QueueDigit(s, lives / 10, kDigitDepthLow);
    s->position.x += kGlyphAdvance;
    QueueDigit(s, lives % 10, kDigitDepthLow);
    ResetMaterial();
}

// The time as m m : s s : h h, the hundredths made from the frames.
void DrawStageTime(float x, float y) {
    Sprite* s = HudSpriteAt(x, y);
    const StageTimerState& t = StageTimer;
    // The top time is written out by hand because 59 frames convert to 98 hundredths, and the
    // stopped timer would otherwise read 99:59:98.
    if (t.minutes >= 99 && t.seconds >= 59 && t.frames >= 59) {
        for (int32_t glyph : {9, 9, kHudSeparatorFrame, 5, 9, kHudSeparatorFrame, 9, 9}) {
            LateDrawSpriteOnTop(s, glyph, kIconDepth, kDigitAttr);
            s->position.x += kGlyphAdvance;
        }
        return;
    }
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    if (CurrentCharacter == Character::Q702 && t.minutes < 1 && t.seconds < 30) {
        // Six degrees a frame make a full turn each second, so the absolute sine peaks twice a
        // second, at frames 15 and 45. Below 30 seconds the time swings between white and yellow,
        // below 15 between yellow and red.
        const float p = std::fabs(kvSin(static_cast<Angle>(t.frames * 6 * 65536 / 360)));
        if (t.seconds < 15) SetMaterial(1.0f, 1.0f, p, 0.0f);
        else SetMaterial(1.0f, 1.0f, 1.0f, p);
    }
    const auto hundredths = static_cast<int32_t>(static_cast<float>(t.frames) * 1.6666666f);
    const int32_t glyphs[8] = {t.minutes / 10,   t.minutes % 10, kHudSeparatorFrame, t.seconds / 10,
                               t.seconds % 10,   kHudSeparatorFrame, hundredths / 10, hundredths % 10};
    for (int32_t glyph : glyphs) {
        LateDrawSpriteOnTop(s, glyph, kIconDepth, kDigitAttr);
        s->position.x += kGlyphAdvance;
    }
    ResetMaterial();
}

// Zero in the masked bits gives -1.5. From 1 up, each step goes 0.3 lower: 1 gives -0.001, 2 gives
// -0.301. With kOverlayShift added, the zero case lands on 22046.5, the same as kDigitDepthHigh.
float HudNumberDepth(uint8_t flagsB) {
    const int32_t k = flagsB & HudNumberFlagB::DepthMask;
    return k == 0 ? -1.5f : -0.001f - static_cast<float>(k - 1) * 0.3f;
}

} // namespace

TexList* GetHudFullTexlist() {
    TexList* full = GetLevelSetTexlist(kHudPackList);
    return full && full->entries ? full : nullptr;
}

// Rebuilds a shortened view at each call: the entries still belong to the full list, only the
// count is cut. The returned pointer is to a shared object and must not be freed.
TexList* GetHudTexlist() {
    TexList* full = GetHudFullTexlist();
    if (!full) return nullptr;
    HudTexlist = {full->entries, std::min(full->count, kHudTextureCount)};
    return &HudTexlist;
}

void UpdateHudFlags() {
    if (!HudHiddenNow() && !IsLevelNumber35() && CurrentCharacter != Character::Gub) {
        SetHudBlend();
        if (HudRingsRowFlag >= 0) DrawRingsRow();
        if (HudLivesRowFlag >= 0) DrawLivesRow();
    }
    // Runs after the drawing, so it decides the next call. In a field both rows go back to hidden
    // and something must set a flag to 0 again before then; elsewhere they take the value of
    // HudHidden.
    const auto flag = GetLevelKind() == kLevelKindField ? int8_t{-1} : static_cast<int8_t>(HudHidden);
    HudRingsRowFlag = HudLivesRowFlag = flag;
}

void DrawHud() {
    if (HudHiddenNow() || HudRingsRowFlag < 0 || CurrentCharacter == Character::Gub) return;
    if (CurrentLevel == Level::NimbrelA || CurrentLevel == Level::NimbrelB || CurrentLevel == Level::Lumitrack) return;
    if (CurrentCharacter == Character::Torvy && CurrentLevel == Level::Tidemarl) return;
    SetHudBlend();
    if (IsLevelSpecialHud() && SpecialHudSwitch == 1) DrawHudNumber(ResultPoints);
    else DrawStageTime(64.0f, 33.0f);
}

// Always fills n places with leading zeros, five at most, and caps the value to what fits: n = 3
// gives top = 1000 and so 999 at most. The sprite is left one advance past the last digit, so the
// caller can draw on from there.
void DrawHudDigitRow(uint32_t value, int32_t n, Sprite* sprite) {
    if (HudHiddenNow()) return;
    uint32_t v = std::min<uint32_t>(value, 99999);
    uint32_t top = 1;
    for (int32_t i = 0; i < std::min(n, 5); ++i) top *= 10;
    v = std::min(v, top - 1);
    static constexpr uint32_t kPlaces[5] = {10000, 1000, 100, 10, 1};
    static constexpr float kDepths[5] = {kDigitDepthHigh, kDigitDepthMiddle, kDigitDepthMiddle, kDigitDepthLow,
                                         kDigitDepthLow};
    for (int32_t place = 0; place < 5; ++place) {
        // For n = 3 this skips the ten-thousands and thousands and starts at the hundreds.
        if (n < 5 - place) continue;
        QueueDigit(sprite, static_cast<int32_t>(v / kPlaces[place] % 10), kDepths[place]);
        sprite->position.x += kGlyphAdvance;
    }
}

void DrawHudNumberRecord(const HudNumberRecord* r) {
    // Waits for the frame's last logic pass, so a number asked for on several passes is queued
    // once.
    if (LogicPassesLeft != 0 || !r) return;
    const bool clamp = (r->flagsA & HudNumberFlagA::ClampToMaximum) != 0;
    uint32_t v = clamp ? std::min(r->value, r->maximum) : r->value;
    int32_t digits = 1;
    // A clamped number takes its width from the maximum, so its place doesn't shift as the value
    // grows. With a maximum of 999 it has three places even when the value is 5.
    for (uint32_t w = clamp ? r->maximum : r->value; w >= 10; w /= 10) ++digits;
    // On a screen wider than the base size the record's scale applies even without the flag, so it
    // has to be filled in either way.
    const bool scaled = (r->flagsA & HudNumberFlagA::UseScale) != 0 || ScreenScaleX > 1.0f;
    const float s = scaled ? r->scale : 1.0f;
    float yOffset = -8.0f * s;
    if (r->flagsB & HudNumberFlagB::NoYOffset) yOffset = 0.0f;
    else if (r->flagsB & HudNumberFlagB::HighYOffset) yOffset = -16.0f * s;
    // The digits are drawn from right to left, so this finds the rightmost one. With three digits
    // at scale 1 the default puts it at x + 16 and the leftmost at x - 16, centred on x; AlignLeft
    // puts the leftmost on x itself; AlignRightDigit uses x + 16 whatever the width.
    float xOffset = static_cast<float>(digits - 1) * 8.0f * s;
    if (r->flagsB & HudNumberFlagB::AlignLeft) xOffset = static_cast<float>(digits - 1) * 16.0f * s;
    else if (r->flagsB & HudNumberFlagB::AlignRightDigit) xOffset = 16.0f * s;
    const float depth = HudNumberDepth(r->flagsB) + kOverlayShift;
    SetMaterial(static_cast<float>(r->colour >> 24) / 255.0f, static_cast<float>((r->colour >> 16) & 0xFF) / 255.0f,
                static_cast<float>((r->colour >> 8) & 0xFF) / 255.0f, static_cast<float>(r->colour & 0xFF) / 255.0f);
    Sprite* sprite = HudSpriteAt(r->x + xOffset, r->y + yOffset, s);
    for (int32_t i = 0; i < digits; ++i) {
        // Stops once the digits run out: 42 in three places draws 2, then 4, and leaves the third
        // blank. The test on i lets a plain zero still show one 0.
        if (i > 0 && (r->flagsA & HudNumberFlagA::LeadingZeros) == 0 && v == 0) break;
        int32_t glyph = kHudSeparatorFrame;
        if ((r->flagsA & HudNumberFlagA::AllSeparators) == 0) {
            glyph = static_cast<int32_t>(v % 10);
            v /= 10;
        }
        LateDrawScreenSprite(sprite, glyph, depth, kDigitAttr, kLateLightSet0);
        sprite->position.x -= 16.0f * s;
    }
    ResetMaterial();
}

// ---- the special runs ----

int32_t IsLevelSpecialHud() {
    if (CurrentLevel == Level::Dunmarro) return 1;
    // This level counts only in act 2 of trial play, while the one above counts in every act and
    // mode.
    return CurrentLevel == Level::Glacimor && CurrentAct == 2 && GameMode == GameModeId::Trial;
}

int32_t IsLevelNumber35() { return CurrentLevel == Level::Lumitrack; }

void DrawScoreLabelAndIcon() {
    if (LogicPassesLeft != 0) return;
    Sprite label = {{8.0f, 20.0f, 0.0f}, 1.0f, 1.0f, 0, &ScoreLabelTexlist, &kScoreLabelFrame};
    // The nearest float below the icon's depth, which keeps the two depths apart by the least
    // possible amount.
    LateDrawScreenSprite(&label, 0, std::nextafter(kDigitDepthHigh, 0.0f), kIconAttr, 32);
    Sprite icon = {{16.0f, 52.0f, 0.0f}, 1.0f, 1.0f, 0, GetHudTexlist(), &kFieldRingFrame};
    LateDrawScreenSprite(&icon, 0, kDigitDepthHigh, kIconAttr, 32);
}

float DrawHudDigitSprite(float x, float y, float depth, int32_t digit) {
    // Small depths are moved into the late range, so -2 becomes 22046. A depth already up there,
    // such as 22046.5, falls outside the test and isn't shifted twice.
    if (depth >= -3.0f && depth < 12048.0f) depth += kOverlayShift;
    LateDrawScreenSprite(HudSpriteAt(x, y), digit, depth, kDigitAttr, 32);
    return kGlyphAdvance;
}

void DrawHudNumber(uint32_t value) {
    if (LogicPassesLeft != 0) return;
    SetHudBlend();
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    uint32_t v = std::min<uint32_t>(value, 99999);
    float x = 92.0f;
    bool lower = true;
    // Peels the digits off from the left, always five with leading zeros: 42 shows as 00042, and
    // anything above 99999 as 99999.
    for (uint32_t divisor = 10000; divisor > 0; divisor /= 10) {
        const auto digit = static_cast<int32_t>(v / divisor);
        v %= divisor;
        x += DrawHudDigitSprite(x, 33.0f, lower ? -2.001f : -2.0f, digit);
        // Neighbouring digits take turns at two slightly different depths, so no two side by side
        // share one.
        lower = !lower;
    }
    ResetMaterial();
}
