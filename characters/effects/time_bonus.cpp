// The time-bonus pop-up and its payer.
#include "characters/effects/time_bonus.h"

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "frontend/hud/hud.h"
#include "frontend/missions/missions.h"
#include "platform/kv/math.h"
#include "platform/kv/primitives.h"
#include "platform/sound/sound_effects.h"

// Collects bonus units into a growing total, shows it as a pulsing icon with digits, and hands the
// sum to a second task that pays it into the timer. The Add functions only raise two small
// counters in the pop-up's TaskWork; its exec takes units from them one pulse at a time, then
// lingers, shrinks away and creates the payer. TimerBonusLiveCount goes up once in set-up and
// comes down once, in the destructor of whichever task finishes the job.
Task* TimerBonusPopup;
int32_t TimerBonusLiveCount;
uint8_t TimerBonusSettled;

namespace {

enum PopupMode : int8_t {
    kPopupSetUp = 0, kPopupUnit = 1, kPopupWait = 2, kPopupPulse = 3, kPopupHold = 4, kPopupLinger = 5,
    kPopupFlyOff = 6, kPopupPaidOut = 127,
};

constexpr uint16_t kPopupVisible = 0x0100;
constexpr int32_t kChainStepMax = 5;
constexpr int32_t kPulsePasses = 15;
constexpr int32_t kLingerPasses = 60;
constexpr int32_t kIdlePasses = 300;
constexpr int32_t kFlyOffPasses = 30;
constexpr float kPulseScale = 1.15f;
constexpr int32_t kPendingCarriedMax = 6;
constexpr int32_t kPayEvery = 4;
constexpr int32_t kBonusSound = 4;
constexpr int32_t kIconFrame = 11;
constexpr float kDigitWidth = 24.0f;
constexpr uint32_t kSpriteAttr = 0x20;

// The pop-up's own block, in its TaskExtWork.
struct PopupBlock {
    int32_t pulseTimer;
    int32_t waitTimer;
    int32_t idleTimer;
    int32_t chainStep;
    int32_t total;
    uint32_t serial;   // which pop-up this is, for holders of a pointer to it
};
static_assert(sizeof(PopupBlock) <= sizeof(TaskExtWork));

PopupBlock* BlockOf(Task* t) { return t->extWork ? t->extWork->As<PopupBlock>() : nullptr; }
int8_t& Pending(TaskWork* tw) { return tw->objectSignedBytes[0]; }
int8_t& Shown(TaskWork* tw) { return tw->objectSignedBytes[1]; }
// The payer: its count and its four-pass clock.
int16_t& PayCount(TaskWork* tw) { return tw->objectSignedHalves[0]; }
uint16_t& PayClock(TaskWork* tw) { return tw->spareWord; }

void PayOneSecond() {
    AddTimeSeconds(1);
    PlaySound(kBonusSound, nullptr, 0, 0);
}

// The step rises before it is added, so from a step of 0 successive units are worth 1, 2, 3, 4, 5
// and then 5 each: three units make 6 and six make 20.
void AddChainStep(PopupBlock* b) {
    if (b->chainStep < kChainStepMax) ++b->chainStep;
    b->total += b->chainStep;
}

// The current pop-up, made when none runs; null when none can be made.
Task* CurrentOrNew() {
    if (TimerBonusPopup != nullptr) return TimerBonusPopup;
    return CreateTimeBonusPopup();
}

// One pass of the fly-off; true once the pop-up has paid out and freed itself.
bool FlyOff(Task* task, TaskWork* tw, PopupBlock* b) {
    tw->position.x += ((120.0f - 640.0f) * ScreenScaleX - 100.0f) / kFlyOffPasses;
    tw->position.y -= 3.4666667f;
    // scale.y holds the negative step that kPopupHold worked out, so a scale of 1.15 reaches zero
    // in about 30 passes. The shrink, not the position, ends the flight.
    tw->scale.x += tw->scale.y;
    if (tw->scale.x > 0.0f) return false;
    // Units that arrived after the last pulse still count here, but no more than six; with the
    // step already at 5 they add 30.
    for (int32_t n = Pending(tw) < kPendingCarriedMax ? Pending(tw) : kPendingCarriedMax; n > 0; --n) AddChainStep(b);
    Pending(tw) = 0;
    if (Task* payer = CreateTask(kTaskWork, 1, TimeBonusPayer)) {
        PayCount(payer->work) = static_cast<int16_t>(b->total);
        payer->destructor = TimeBonusPayerDestructor;
        // The payer takes over the pop-up's place in the live count.
        tw->mode = kPopupPaidOut;
    } else {
        // Without a payer the whole total is paid at once rather than lost.
        AddTimeSeconds(static_cast<uint32_t>(b->total > 0 ? b->total : 0));
        if (b->total > 0) PlaySound(kBonusSound, nullptr, 0, 0);
    }
    // The mode must be settled before this call, because the pop-up's destructor reads it to
    // decide whether to lower the live count.
    FreeTask(task);
    return true;
}

} // namespace

Task* CreateTimeBonusPopup() {
    Task* t = CreateTask(kTaskWork | kTaskExtWork, 2, TimeBonusPopup);
    if (t == nullptr) return nullptr;
    static uint32_t lastSerial = 0;
    // Serial 0 means no running pop-up, so a counter that wraps to 0 steps on to 1.
    if (PopupBlock* b = BlockOf(t)) b->serial = ++lastSerial == 0 ? ++lastSerial : lastSerial;
    if (TimerBonusPopup == nullptr) TimerBonusPopup = t;
    return t;
}

uint32_t TimeBonusPopupSerial(Task* popup) {
    if (popup == nullptr || !IsTaskLive(popup) || popup->exec != TimeBonusPopup) return 0;
    const PopupBlock* b = BlockOf(popup);
    return b ? b->serial : 0;
}

void AddTimerBonusUnit() {
    Task* p = CurrentOrNew();
    if (p == nullptr || p->work == nullptr) {
        PayOneSecond();
        return;
    }
    ++Shown(p->work);
}

void AddTimerBonusUnitFor(Task* popup) {
    if (popup == nullptr) {
        popup = CurrentOrNew();
        if (popup == nullptr || popup->work == nullptr) {
            PayOneSecond();
            return;
        }
        ++Pending(popup->work);
    }
    // Both paths end here: with null both counters have risen, while a given pop-up gets only the
    // shown one. A unit for a pop-up that is no longer live is dropped.
    if (IsTaskLive(popup) && popup->work != nullptr) ++Shown(popup->work);
}

void TimeBonusPopup(Task* task) {
    TaskWork* tw = task->work;
    TimerBonusSettled = 0;
    if (tw == nullptr) {
        FreeTask(task);
        return;
    }
    PopupBlock* b = BlockOf(task);
    switch (tw->mode) {
    case kPopupSetUp:
        TimerBonusPopup = task;
        if (b == nullptr) {
            FreeTask(task);
            return;
        }
        task->display = TimeBonusPopupDisplay;
        task->destructor = TimeBonusPopupDestructor;
        tw->position.x = 640.0f * ScreenScaleX - 100.0f;
        tw->position.y = 120.0f;
        b->idleTimer = 0;
        ++TimerBonusLiveCount;
        tw->mode = kPopupWait;
        break;
    case kPopupWait:
        // Units do not reset this count, so it adds up all the waiting passes: the 300th sends the
        // pop-up off unless a unit can be taken on it.
        ++b->idleTimer;
        if (Pending(tw) > 0 && Shown(tw) > 0) {
            tw->mode = kPopupUnit;
        } else if (b->idleTimer >= kIdlePasses) {
            tw->mode = kPopupHold;
        }
        break;
    case kPopupUnit:
        tw->flags |= kPopupVisible;
        --Shown(tw);
        --Pending(tw);
        AddChainStep(b);
        b->pulseTimer = kPulsePasses;
        b->waitTimer = 0;
        tw->scale.x = kPulseScale;
        tw->mode = kPopupPulse;
        break;
    case kPopupPulse:
        // Pending units go back through the wait. With none left the chain closes, and no later
        // mode returns to it.
        if (--b->pulseTimer <= 0) tw->mode = Pending(tw) > 0 ? kPopupWait : kPopupHold;
        break;
    case kPopupHold:
        b->waitTimer = kLingerPasses;
        tw->scale.y = -tw->scale.x / kFlyOffPasses;
        tw->mode = kPopupLinger;
        break;
    case kPopupLinger:
        if (--b->waitTimer <= 0) tw->mode = kPopupFlyOff;
        break;
    case kPopupFlyOff:
        // It is drawn on its way, as in every other pass.
        if (FlyOff(task, tw, b)) return;
        break;
    default:
        break;
    }
    if (static_cast<int8_t>(HudHidden) >= 0) TimeBonusPopupDisplay(task);
}

void TimeBonusPopupDisplay(Task* task) {
    TaskWork* tw = task->work;
    PopupBlock* b = BlockOf(task);
    if (tw == nullptr || b == nullptr || IsMissionCardShowing() || LogicPassesLeft != 0) return;
    if ((tw->flags & kPopupVisible) == 0) return;
    const int32_t total = b->total;
    const float size = total < 6 ? 1.0f : total < 15 ? 1.25f : total < 25 ? 1.5f : 1.75f;
    // The timer falls from 15 to 0, so the angle falls from 32768, half a turn, to 0. The sine
    // swells the sprite by up to about half and brings it back to its plain size.
    float s = (kvSin(b->pulseTimer * 32768 / kPulsePasses) * 0.5f + 1.0f) * size * tw->scale.x;
    if (total > 99) s *= 1.15f;
    Sprite sprite = {{tw->position.x, tw->position.y, 0.0f}, s, s, 0, GetHudTexlist(), HudFrames};
    LateDrawSpriteOnTop(&sprite, kIconFrame, 22048.0f, kSpriteAttr);
    const float w = s * kDigitWidth;
    // Digits are drawn from the units leftwards, so the start lies right of the centre: 12 uses
    // +w/2 and -w/2, and 123 uses +w, 0 and -w.
    float x = tw->position.x + (total >= 100 ? w : total >= 10 ? w / 2.0f : 0.0f);
    sprite.position.y = tw->position.y - w * 0.3f;
    const ColorF yellow = {1.0f, 1.0f, 1.0f, 0.0f};
    ApplyMaterialColor(&yellow);
    float depth = static_cast<float>(total - 1);
    if (depth >= -3.0f && depth <= 12048.0f) depth += 22048.0f;
    uint32_t v = total > 0 ? static_cast<uint32_t>(total) : 0;
    do {
        sprite.position.x = x;
        LateDrawScreenSprite(&sprite, static_cast<int32_t>(v % 10), depth, kSpriteAttr, 32);
        x -= w;
        v /= 10;
    } while (v != 0);
    ApplyMaterialColor(&DefaultMaterialColor);
}

void TimeBonusPopupDestructor(Task* task) {
    TimerBonusSettled = 1;
    if (TimerBonusPopup == task) TimerBonusPopup = nullptr;
    // A pop-up that handed its total to a payer leaves the decrement to the payer's destructor;
    // every other ending lowers the count here.
    if (task->work == nullptr || task->work->mode != kPopupPaidOut) --TimerBonusLiveCount;
}

void TimeBonusPayer(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr) {
        FreeTask(task);
        return;
    }
    // The clock is tested before it steps, so from 0 it pays on passes 0, 4 and 8, and a count of
    // 3 settles on pass 12. Its wrap at 65536 is a multiple of four, so the rhythm holds.
    if (PayClock(tw)++ % kPayEvery != 0) return;
    if (PayCount(tw) > 0) {
        --PayCount(tw);
        PayOneSecond();
        return;
    }
    TimerBonusSettled = 1;
    FreeTask(task);
}

void TimeBonusPayerDestructor(Task*) { --TimerBonusLiveCount; }
