#include "objects/common/pickup_queue.h"

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "frontend/hud/hud.h"
#include "objects/common_routines.h"
#include "platform/kv/math.h"

PickupQueueState PickupQueue;
// The icon sprites come with the HUD's data; null draws nothing.
static TexList* PickupIconTexlist;
static const SpriteFrame* PickupIconFrames;

namespace {

constexpr float kPushScale = 2.5f;
constexpr float kDrawScale = 0.8f;
constexpr float kShrinkShown = 0.04f;
constexpr float kShrinkLeaving = 0.02f;
constexpr float kRowX = 595.0f;
constexpr float kRowStep = 35.0f;
constexpr float kRowRaise = 45.0f;
constexpr int32_t kSlideInStep = 1024;
constexpr int32_t kSlideOutStep = 512;
constexpr int32_t kSlideFull = 16384;

// Task work: spare word the hold timer, rotation x the slide angle,
// position x the slide offset, y the slide distance, z the extra x offset.
float SlideOffset(const TaskWork* tw) { return (1.0f - kvSin(tw->rotation.x)) * tw->position.y; }

bool HudShown() { return static_cast<int8_t>(HudHidden) >= 0; }

// Shrinks every entry by step and draws the valid ones at their place in
// the row, at the size they had before this pass's shrink.
void ShrinkAndDrawRow(const TaskWork* tw, float step, float extraX) {
    for (int32_t i = 0; i < kPickupQueueSize; ++i) {
        PickupQueueEntry& e = PickupQueue.entries[i];
        const float drawScale = e.scale * kDrawScale;
        e.scale -= step;
        if (e.scale < 1.0f) e.scale = 1.0f;
        if (!HudShown() || e.icon == kNoPickupIcon) continue;
        Sprite s{};
        s.position = {kRowX * ScreenScaleX + extraX + tw->position.x - kRowStep * static_cast<float>(i),
                      480.0f * ScreenScaleY - kRowRaise, 0.0f};
        s.scaleX = s.scaleY = drawScale;
        s.texlist = PickupIconTexlist;
        s.frames = PickupIconFrames;
        LateDrawSpriteOnTop(&s, e.icon, -1.0f, 0);
    }
}

void RunShown(TaskWork* tw) {
    tw->position.x = SlideOffset(tw);
    ShrinkAndDrawRow(tw, kShrinkShown, tw->position.z);
    if (tw->rotation.x < kSlideFull) tw->rotation.x += kSlideInStep;
    const uint16_t held = tw->spareWord++;
    if (held < kPickupHoldPasses) {
        if (PickupQueue.showRequest != 0) {
            tw->spareWord = 0;
            PickupQueue.showRequest = 0;
        }
    } else {
        tw->spareWord = 0;
        tw->mode = kPickupSlidingOut;
    }
}

void RunSlidingOut(TaskWork* tw) {
    tw->position.x = SlideOffset(tw);
    if (PickupQueue.count != 0) ShrinkAndDrawRow(tw, kShrinkLeaving, 0.0f);
    tw->rotation.x -= kSlideOutStep;
    if (tw->rotation.x <= 0) {
        tw->rotation.x = 0;
        tw->mode = kPickupHidden;
        tw->spareWord = 0;
    }
}

} // namespace

void ClearPickupQueue() {
    for (PickupQueueEntry& e : PickupQueue.entries) e = {kNoPickupIcon, 1.0f};
    PickupQueue.count = 0;
    PickupQueue.showRequest = 0;
}

void PushPickupIcon(uint8_t icon) {
    PickupQueue.showRequest = 1;
    if (PickupQueue.count < kPickupQueueSize) {
        PickupQueue.entries[PickupQueue.count++] = {static_cast<int8_t>(icon), kPushScale};
        return;
    }
    // A full row drops its oldest icon.
    for (int32_t i = 1; i < kPickupQueueSize; ++i) PickupQueue.entries[i - 1] = PickupQueue.entries[i];
    PickupQueue.entries[kPickupQueueSize - 1] = {static_cast<int8_t>(icon), kPushScale};
}

int32_t PopPickupIcon() {
    if (PickupQueue.count == 0) return -1;
    PickupQueueEntry& e = PickupQueue.entries[--PickupQueue.count];
    const int32_t icon = e.icon;
    e = {kNoPickupIcon, 1.0f};
    return icon;
}

int32_t GetPickupCount() { return PickupQueue.count; }

Task* CreatePickupQueueDisplay() { return CreateTask(kTaskWork, 2, PickupQueueDisplayStart); }

void PickupQueueDisplayStart(Task* task) {
    // The garden stages show no pickups.
    const bool garden = CurrentLevel >= Level::GardenFirst && CurrentLevel < Level::GardenRace;
    task->exec = garden ? FreeTaskThunk : PickupQueueDisplay;
    task->display = NullFunction;
}

void PickupQueueDisplay(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kPickupHidden:
        if (PickupQueue.showRequest == 0) return;
        tw->spareWord = 0;
        tw->rotation.x = 0;
        tw->position = {0.0f, kPickupSlideDistance, 0.0f};
        tw->mode = kPickupShown;
        PickupQueue.showRequest = 0;
        break;
    case kPickupShown: RunShown(tw); break;
    case kPickupSlidingOut: RunSlidingOut(tw); break;
    default: break;
    }
}
