/*
 * Draws a boss's remaining hit points as a bar at the top right of the screen, and writes trace
 * lines about a fight. The create functions load the shared hit point globals, so a second gauge
 * would overwrite the first one's values. From then on BossHitPoints is the input: the task's pass
 * eases BossGaugeShown toward it and queues a late drawing, whose callback turns the globals into
 * sprites. Once the points are gone and the bar has run out, the task destroys itself.
 */
#include "bosses/common/life_gauge.h"

#include <algorithm>
#include <cstdio>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "core/task.h"
#include "frontend/hud/hud.h"
#include "host/trace.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"

float BossHitPoints = 0.0f;
int8_t BossMaxHitPoints = 0;
// The bar's length in hit points, not pixels; it trails BossHitPoints so that a hit drains
// visibly.
float BossGaugeShown = 0.0f;
uint8_t BossHitPointsWhole = 0;
// The frame's length, also in hit points: the full count until the boss is beaten, then shrinking
// with the last of the bar.
float BossGaugeFrameLength = 0.0f;

namespace {

TexListEntry gaugeTextures[2] = {{"target_hpbar", 0, nullptr}, {"target_hp", 0, nullptr}};

enum GaugeMode : int8_t { kGaugeStart, kGaugeFilling, kGaugeFollowing };
enum GaugeFrame : int32_t { kEndCap, kFrameTile, kFramePart, kBarTile, kBarPart, kLabel };

// One hit point takes about 60 passes to fill or drain, so a gauge of 5 needs about 300 passes to
// fill.
constexpr float kGaugeStep = 1.0f / 60.0f;
constexpr float kPixelsPerPoint = 32.0f;
constexpr float kGaugeRight = 600.0f, kGaugeTop = 48.0f;
constexpr float kFrontDepth = 22046.99f, kBackDepth = 22047.0f, kQueueDepth = 22047.99f;
constexpr uint32_t kPlain = 0x20, kTinted = 0x22, kMirrored = 0x24;
constexpr int32_t kGaugePerspective = 12743;

// Indexed by GaugeFrame, so the rows must keep that order. The two part rows start equal to their
// tile rows; the drawing rewrites their width and u0, which leaves the tiles at full width.
SpriteFrame gaugeFrames[6] = {
    {12, 32, 0, 0, 0, 128, 44, 252, 0, 0},   {16, 32, 0, 0, 48, 128, 108, 252, 0, 0},
    {16, 32, 0, 0, 48, 128, 108, 252, 0, 0}, {16, 18, 0, 0, 0, 0, 255, 255, 1, 0},
    {16, 18, 0, 0, 0, 0, 255, 255, 1, 0},    {64, 32, 0, 0, 0, 0, 255, 127, 0, 0},
};
Sprite gaugeSprite{{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0, &BossLifeGaugeTexlist, gaugeFrames};
const ColorF kWhite{1.0f, 1.0f, 1.0f, 1.0f};
// The gauge that queued the drawing; the callback draws nothing once it has gone.
Task* drawnGauge;

// Drawn from the late-draw callback, so straight to the library; the depths
// order the pieces among themselves.
void put(GaugeFrame frame, float x, float y, float depth, uint32_t attributes) {
    gaugeSprite.position = {x, y, 0.0f};
    kvDrawScreenSprite(&gaugeSprite, frame, depth - 22048.0f, attributes);
}

// Clears the pointer only if it is this gauge's, so the end of an old gauge does not blank a newer
// one that has queued since.
void forgetGauge(Task* task) {
    if (drawnGauge == task) drawnGauge = nullptr;
}

Task* setUpGauge(Task* task, int32_t x, int32_t y, int32_t hitPoints) {
    // Without a task or its work the fight simply goes without a gauge.
    if (task == nullptr || task->work == nullptr) return nullptr;
    TaskWork* tw = task->work;
    tw->position.x = x <= 0 ? kGaugeRight * ScreenScaleX : static_cast<float>(x);
    tw->position.y = x <= 0 ? kGaugeTop * ScreenScaleY : static_cast<float>(y);
    // Kept in a signed byte, so the count must not exceed 127: 128 would become negative.
    BossMaxHitPoints = static_cast<int8_t>(hitPoints & 0xFF);
    BossHitPointsWhole = static_cast<uint8_t>(hitPoints & 0xFF);
    BossHitPoints = static_cast<float>(hitPoints);
    return task;
}

} // namespace

TexList BossLifeGaugeTexlist{gaugeTextures, 2};

Task* CreateBossLifeGauge(int32_t x, int32_t y, int32_t hitPoints) {
    return setUpGauge(CreateTask(kTaskWork, 6, BossLifeGaugeExec), x, y, hitPoints);
}

Task* CreateBossLifeGaugeChild(int32_t x, int32_t y, int32_t hitPoints, Task* parent) {
    if (parent == nullptr) return nullptr;
    return setUpGauge(CreateChildTask(kTaskWork, BossLifeGaugeExec, parent), x, y, hitPoints);
}

void BossLifeGaugeExec(Task* task) {
    TaskWork* tw = task->work;
    BossHitPointsWhole = static_cast<uint8_t>(static_cast<int32_t>(BossHitPoints));
    const auto most = static_cast<float>(BossMaxHitPoints);
    switch (tw->mode) {
    case kGaugeStart:
        task->display = BossLifeGaugeDisplay;
        task->destructor = forgetGauge;
        BossGaugeShown = 0.0f;
        BossGaugeFrameLength = most;
        tw->mode = kGaugeFilling;
        [[fallthrough]];
    case kGaugeFilling:
        // Hits taken during the fill do not show yet; the bar climbs to the full count first. The
        // clamp makes it land exactly on that count, which the comparison below relies on.
        BossGaugeShown = std::min(BossGaugeShown + kGaugeStep, most);
        if (static_cast<int32_t>(BossGaugeShown) == BossMaxHitPoints) tw->mode = kGaugeFollowing;
        break;
    default:
        // Falls by one step a pass and stops at the real value: from 5 to 4 takes about 60 passes.
        // A rise in BossHitPoints shows at once.
        BossGaugeShown = std::max(BossGaugeShown - kGaugeStep, BossHitPoints);
        if (BossHitPoints <= 0.0f) {
            // With 5 points at most, the frame stays whole until the bar is down to 1, then closes
            // five times as fast: at 0.5 shown it is 2.5 points long. Both reach zero together.
            BossGaugeFrameLength = std::min(BossGaugeShown * most, most);
            if (BossGaugeShown <= 0.0f) {
                // A drawing queued earlier may still run, so the pointer is cleared before the
                // task goes. Returning here also keeps the display call below from queuing the
                // destroyed task.
                forgetGauge(task);
                DestroyTask(task);
                return;
            }
        }
        break;
    }
    BossLifeGaugeDisplay(task);
}

// Nothing on passes that do not draw (RemainingPassCount, here
// LogicPassesLeft) or while the stage HUD is hidden (HudDisplayByte negative,
// here the lives row flag): the HUD copies that flag from HudHidden once a
// frame, after the passes, as the HUD itself draws. HudHidden is no answer in the
// middle of a pass: a message box's thread sets it before the tasks run and
// the pass's end clears it again, so while a hint showed (one opens as a
// fight restarted after a lost life begins) the gauge drew only in paused
// frames.
void BossLifeGaugeDisplay(Task* task) {
    if (LogicPassesLeft != 0 || HudLivesRowFlag < 0) return;
    // The callback's argument carries no task, so the gauge is passed through this pointer.
    drawnGauge = task;
    LateDrawCallback(DrawBossLifeGauge, 0, kQueueDepth, 1);
}

void DrawBossLifeGauge(uint32_t) {
    // Tested before any drawing state changes, so leaving here needs nothing restored.
    if (drawnGauge == nullptr || drawnGauge->work == nullptr || IsTexlistNotLoaded(&BossLifeGaugeTexlist)) return;
    const float sx = ScreenScaleX, sy = ScreenScaleY;
    kvSetPerspective(kGaugePerspective);
    ApplyMaterialColor(&kWhite);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    const float right = kGaugeRight * sx, top = kGaugeTop * sy;
    // Placed by the full count, not the current frame length, so the label stays put while the
    // frame closes. The 24 is the two end caps, 12 each.
    put(kLabel, right - static_cast<float>(BossMaxHitPoints) * kPixelsPerPoint - 24.0f, top - 32.0f, kFrontDepth,
        kTinted);
    float x = right - 12.0f;
    put(kEndCap, x, top, kBackDepth, kMirrored);
    int32_t n = static_cast<int32_t>(BossGaugeFrameLength * kPixelsPerPoint);
    // Built from right to left, x being the left edge of the last piece. A whole number of points
    // fills whole tiles (5 points are 160 pixels, 10 tiles), so the cut piece appears only while
    // the frame closes.
    for (; n >= 16; n -= 16) put(kFrameTile, x -= 16.0f, top, kFrontDepth, kPlain);
    if (n > 0) {
        x -= static_cast<float>(n);
        gaugeFrames[kFramePart].width = static_cast<int16_t>(n);
        // Cuts the picture from its left at 4 texture units a pixel, keeping the right edge at
        // 108: 16 pixels give the tile's own 48, 10 give 72.
        gaugeFrames[kFramePart].u0 = static_cast<int16_t>((28 - n) * 256 / 64);
        put(kFramePart, x, top, kFrontDepth, kPlain);
    }
    put(kEndCap, x -= 12.0f, top, kFrontDepth, kPlain);
    // The bar is added onto the frame's colours instead of blended over them.
    SetBlendMode(BlendSlot::Source, BlendFactor::One);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    x = right - 12.0f;
    const float barTop = top + 7.0f;
    // At 2.3 points this is 73 pixels: four tiles and a piece 9 wide, whose u0 becomes 28.
    n = static_cast<int32_t>(BossGaugeShown * kPixelsPerPoint);
    for (; n >= 16; n -= 16) put(kBarTile, x -= 16.0f, barTop, kBackDepth, kPlain);
    if (n > 0) {
        x -= static_cast<float>(n);
        gaugeFrames[kBarPart].width = static_cast<int16_t>(n);
        gaugeFrames[kBarPart].u0 = static_cast<int16_t>((16 - n) * 256 / 64);
        put(kBarPart, x, barTop, kBackDepth, kPlain);
    }
    // The perspective and blend modes are shared drawing state, so they are set back for whatever
    // draws next.
    kvSetPerspective(CameraPerspective);
    ResetMaterial();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

void TraceBossState(const char* name, int32_t state, float hitPoints) {
    if (!host::trace::enabled()) return;
    char text[96];
    std::snprintf(text, sizeof text, "%s state %d hp %g", name, state, static_cast<double>(hitPoints));
    host::trace::event("boss", text);
}

void TraceBossCreature(const char* name, float x, float y, float z) {
    if (!host::trace::enabled()) return;
    char text[128];
    std::snprintf(text, sizeof text, "%s released at %.1f %.1f %.1f", name, static_cast<double>(x),
                  static_cast<double>(y), static_cast<double>(z));
    host::trace::event("creature", text);
}

// Without player 0 or a camera their coordinates print as zeros. The camera's height is left out.
void TraceBossPlace(const char* what, float x, float y, float z) {
    if (!host::trace::enabled()) return;
    const TaskWork* p = PlayerTaskWorks[0];
    const Vec3 player = p != nullptr ? p->position : Vec3{};
    const Vec3 eye = CameraView != nullptr ? CameraView->position : Vec3{};
    char text[192];
    std::snprintf(text, sizeof text, "%s at %.0f %.0f %.0f player %.0f %.0f %.0f camera %.0f %.0f", what,
                  static_cast<double>(x), static_cast<double>(y), static_cast<double>(z),
                  static_cast<double>(player.x), static_cast<double>(player.y), static_cast<double>(player.z),
                  static_cast<double>(eye.x), static_cast<double>(eye.z));
    host::trace::event("boss", text);
}
