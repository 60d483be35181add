/*
 * Turns fishing and stage values into sprites, a polygon bar and number records for the late draw
 * queue. The code keeps no state of its own: callers pass in the counters that drive flicker,
 * blinking and panel movement. Screen sprites go through one helper, which looks the texture list
 * up again for each sprite. Anchor points on the right, centre and bottom are multiplied by the
 * screen scale, while offsets from them and sprite sizes stay in plain pixels. The splash is the
 * exception, being placed at a world point.
 */
#include "characters/gub/fishing/fishing_hud.h"

#include <cmath>
#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/load/texture_packs.h"
#include "frontend/hud/hud.h"
#include "platform/kv/math.h"
#include "platform/kv/primitives.h"

namespace fishing_hud {

namespace {
constexpr int16_t kFrameAttr = 32;
constexpr uint32_t kSpriteAttr = 0x20;
constexpr uint32_t kTurnedAttr = kSpriteAttr | kPrimFan;
constexpr uint32_t kGubTexlistSet = 7;

// Each picture uses the full 0 to 255 texture range, so frames differ just in size, origin and
// texture number. The origin is the pixel placed on the draw point: 16, 16 centres a 32 by 32
// picture.
constexpr SpriteFrame Frame(int16_t w, int16_t h, int16_t ox, int16_t oy, int16_t texture) {
    return {w, h, ox, oy, 0, 0, 255, 255, texture, kFrameAttr};
}

float Sx() { return ScreenScaleX; }
float Sy() { return ScreenScaleY; }

void Queue(float x, float y, float scale, int32_t angle, int32_t frame, float depth, uint32_t attr) {
    const Sprite s = {{x, y, 0.0f}, scale, scale, angle, FishingTexlist(), FishingFrames};
    LateDrawScreenSprite(&s, frame, depth, attr, kLateLightSet0);
}
} // namespace

// The banner's left half (6) hangs left of its point and the right half (7)
// right of its, so that the two meet in the middle.
const SpriteFrame FishingFrames[kFrameCount] = {
    Frame(32, 32, 0, 0, 0),   Frame(32, 32, 0, 0, 1),   Frame(32, 32, 0, 0, 2),   Frame(32, 32, 0, 0, 3),
    Frame(64, 32, 0, 0, 4),   Frame(32, 32, 0, 0, 5),   Frame(256, 64, 256, 0, 6), Frame(256, 64, 0, 0, 7),
    Frame(64, 32, 0, 0, 8),   Frame(32, 160, 0, 0, 9),  Frame(32, 160, 0, 0, 10), Frame(32, 160, 0, 0, 11),
    Frame(32, 160, 0, 0, 12), Frame(32, 160, 0, 0, 13), Frame(32, 32, 16, 16, 14),
    // The splash's eight pictures, about their middle.
    Frame(32, 32, 16, 16, 15), Frame(32, 32, 16, 16, 16), Frame(32, 32, 16, 16, 17), Frame(32, 32, 16, 16, 18),
    Frame(32, 32, 16, 16, 19), Frame(32, 32, 16, 16, 20), Frame(32, 32, 16, 16, 21), Frame(32, 32, 16, 16, 22),
};

// Walks the pack table to the first entry named FISHING. A null list ends the table, whereas an
// entry with no pack name is merely skipped.
TexList* FishingTexlist() {
    for (const TexPackTableEntry* e = CharacterTexSetTable[kGubTexlistSet]; e != nullptr && e->list != nullptr; ++e)
        if (e->packName != nullptr && std::strcmp(e->packName, "FISHING") == 0) return e->list;
    return nullptr;
}

void DrawTensionGauge(float tension, uint32_t flicker) {
    const float t = tension < 0.0f ? 0.0f : tension > 1.0f ? 1.0f : tension;
    const float x = 640.0f * Sx() - 64.0f, y = 328.0f * Sy();
    // The bar: from 40 below the gauge's top, up by the tension.
    const float bottom = y + 40.0f, top = bottom - t * 135.0f;
    const float points[8] = {x + 8.0f, top, x + 8.0f, bottom, x + 24.0f, top, x + 24.0f, bottom};
    // An odd flicker makes the top the same yellow as the bottom, giving a flat bar; an even one
    // makes it orange, giving a gradient.
    const uint32_t hot = 0xFFFF0000u | ((flicker & 1u) ? 0x0000FF00u : 0x00008000u);
    const uint32_t colours[4] = {hot, 0xFFFFFF00u, hot, 0xFFFFFF00u};
    const PolygonRecord bar{points, colours, nullptr, 4};
    LateDrawPolygon2D(&bar, 4, kBarDepth, kPrimStrip, kLateLightSet0);
    // The factor 4.3 truncates to 0 to 4, so full tension gives frame 13, reached from about 0.93
    // upwards.
    Queue(x, y, 1.0f, 0, kGaugeFrame + static_cast<int32_t>(t * 4.3f), kHudDepth, kSpriteAttr);
}

void DrawReelIcon(int32_t angle) {
    Queue(640.0f * Sx() - 48.0f, 328.0f * Sy() + 66.0f, 1.0f, angle, kReelFrame, kHudDepth, kTurnedAttr);
}

void DrawLineOut(float lineOut) {
    // Negative values are cut off first because converting one to unsigned is undefined. The
    // fraction is dropped, so 12.9 shows as 12.
    const float v = lineOut < 0.0f ? 0.0f : lineOut;
    const HudNumberRecord r = {HudNumberFlagA::ClampToMaximum, 0, 99, static_cast<uint32_t>(v),
                               640.0f * Sx() - 85.0f, 328.0f * Sy() + 90.0f, 1.0f, 0xFFFFFFFFu};
    DrawHudNumberRecord(&r);
}

void DrawFightBanner(int32_t offset) {
    const float o = static_cast<float>(offset);
    Queue(320.0f * Sx() + o + 8.0f, 200.0f * Sy() + 8.0f, 1.0f, 0, kBannerRightFrame, kHudDepth, kSpriteAttr);
    Queue(320.0f * Sx() - o, 200.0f * Sy(), 1.0f, 0, kBannerLeftFrame, kHudDepth, kSpriteAttr);
}

// The number's offset grows with the scale to keep it attached to the label. At (184, 47) and
// scale 1 it lands on (96, 32), exactly where the stage counters draw the total weight.
void DrawWeightPanel(float x, float y, float scale, int32_t weight) {
    Queue(x, y, scale, 0, kLabelFrame, kHudDepth, kSpriteAttr);
    const uint32_t w = weight < 0 ? 0u : static_cast<uint32_t>(weight);
    const HudNumberRecord r = {HudNumberFlagA::ClampToMaximum | HudNumberFlagA::UseScale, 0, 99999, w,
                               x - 88.0f * scale, y - 15.0f * scale, scale, 0xFFFFFFFFu};
    DrawHudNumberRecord(&r);
}

PanelPlace WeightPanelPlace(int32_t passes, bool broken) {
    const PanelPlace start = {604.0f * Sx(), 43.0f * Sy(), 2.0f};
    if (passes <= 60) return start;
    // Capped at 60 so the panel rests from pass 120 on. At pass 90 an unbroken panel is halfway,
    // at scale 1.5; a broken one ends 300 to the right.
    const int32_t moving = passes > 120 ? 60 : passes - 60;
    if (broken) return {start.x + 5.0f * static_cast<float>(moving), start.y, start.scale};
    const float k = static_cast<float>(moving) / 60.0f;
    return {start.x + (184.0f - start.x) * k, start.y + (47.0f - start.y) * k, 2.0f - k};
}

uint32_t RingCounterColour(uint32_t rings, int32_t blink) {
    if (rings != 0) return 0xFFFFFFFFu;
    // The absolute sine gives two pulses per turn, from pure red at 0 to white at the peak.
    const auto level = static_cast<uint32_t>(std::fabs(kvSin(blink)) * 255.0f) & 0xFF;
    return 0xFFFF0000u | level << 8 | level;
}

void DrawStageCounters(CounterPlace place, int32_t totalWeight, int32_t lives, uint32_t rings, int32_t blink) {
    if (place == CounterPlace::Hub) {
        Queue(48.0f, 54.0f, 1.0f, 0, kHubLabelFrame, kHudDepth, kSpriteAttr);
    } else {
        Queue(48.0f, 64.0f, 1.0f, 0, kWeightLabelFrame, kHudDepth, kSpriteAttr);
        Queue(184.0f, 47.0f, 1.0f, 0, kLabelFrame, kHudDepth, kSpriteAttr);
    }
    Queue(16.0f, 480.0f * Sy() - 64.0f, 1.0f, 0, kLivesIconFrame, kHudDepth, kSpriteAttr);
    if (place == CounterPlace::Stage) {
        const uint32_t w = totalWeight < 0 ? 0u : static_cast<uint32_t>(totalWeight);
        const HudNumberRecord weight = {HudNumberFlagA::ClampToMaximum, 0, 99999, w, 96.0f, 32.0f, 1.0f, 0xFFFFFFFFu};
        DrawHudNumberRecord(&weight);
    }
    const uint32_t l = lives < 0 ? 0u : static_cast<uint32_t>(lives);
    const HudNumberRecord life = {HudNumberFlagA::ClampToMaximum, 0, 99, l, 49.0f, 480.0f * Sy() - 56.0f, 1.0f,
                                  0xFFFFFFFFu};
    DrawHudNumberRecord(&life);
    // In a stage the weight number occupies height 32, so the rings move down to 52.
    const float ringY = place == CounterPlace::Stage ? 52.0f : 32.0f;
    const HudNumberRecord ring = {HudNumberFlagA::ClampToMaximum, 0, 999, rings, 46.0f, ringY, 1.0f,
                                  RingCounterColour(rings, blink)};
    DrawHudNumberRecord(&ring);
}

void DrawSplash(const Vec3& at, int32_t picture, float alpha) {
    // Clamping keeps the index within the eight splash frames, 15 to 22.
    const int32_t k = picture < 0 ? 0 : picture >= kSplashPictures ? kSplashPictures - 1 : picture;
    const Sprite s = {{}, 0.1f, 0.1f, 0, FishingTexlist(), FishingFrames};
    SetMaterial(alpha, 1.0f, 1.0f, 1.0f);
    LateDrawWorldSprite(&s, SpriteAtWorld{at}, kSplashFrame + k, kSpriteAttr, kLateLightSet0);
    // Restores the material so that later draws don't inherit the splash's alpha.
    ResetMaterial();
}

} // namespace fishing_hud
