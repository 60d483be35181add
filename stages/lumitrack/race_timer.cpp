// The race timer: countdown, laps counted by the zones, lap and total times
// in hundredths, the stored records they are measured against, the time
// slots the result screen reads, and the race HUD.
#include "stages/lumitrack/lumitrack.h"

#include <cstdlib>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "platform/kv/primitives.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "core/work.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/menus.h"
#include "frontend/missions/missions.h"
#include "frontend/progress/emblems.h"
#include "objects/object_descriptors.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/player_slots.h"

// One task's work data holds the whole race, and the functions here reach it through this pointer,
// so they must cope with no timer being registered. The per-frame main moves the state on through
// countdown, racing and finish, while zone crossings reported by the track objects decide laps and
// splits. Finishing copies the results into file-level slots, which stay readable after the task
// is gone. The HUD half draws from the same work data and keeps just the sliding row positions for
// itself. A timer has to be registered before the countdown can be started.
Task* CartRaceTimerTask = nullptr;

namespace {

constexpr int16_t kCountdownStepFrames = 60;
constexpr int16_t kLapShowFrames = 180;
constexpr uint8_t kStepGreen = 4;
constexpr uint8_t kStepLast = 7;
constexpr int32_t kCountdownSound = 701;
constexpr int32_t kGoSound = 702;
constexpr int32_t kFinishSound = 703;
constexpr int32_t kMaxPacked = 100 * 60 * 100; // 100 minutes in hundredths
// The last time read from the record starts at byte 12 and takes three bytes, so the buffer can't
// be shorter than this.
constexpr int kRecordBytes = 15;

int32_t SplitSlots[3];
int32_t LapTimeSlots[3];

// Clears the pointer only if it still names this task, so releasing an old timer leaves a newer
// one registered.
void timerTaskRelease(Task* task) {
    if (CartRaceTimerTask == task) CartRaceTimerTask = nullptr;
}

const ObjectDescriptor kTimerDescriptor = {sizeof(CartRaceTimer), kTaskWork, nullptr, CartRaceTimerMain,
                                           CartRaceHudDisplay, timerTaskRelease};

// Holding at the cap keeps the counters from running on without limit and gives finishRace a value
// by which to recognise a stopped clock.
int32_t countUp(int32_t v) { return v < kCartRaceFrameCap ? v + 1 : v; }

// Zero means no voice line, which covers characters not listed and Zibex while the second form
// flag is set.
int32_t finishVoice(uint32_t character) {
    switch (character) {
    case Character::Zibex: return ZibexSecondFormFlag ? 0 : 1838;
    case Character::Torvy: return 1801;
    case Character::Brakklod: return 1788;
    case Character::Ryn: return 1731;
    case Character::Q702: return 1768;
    case Character::Gub: return 1746;
    default: return 0;
    }
}

// The slots are filled before CartRaceFinished is called, so the final times are in place from
// that call on.
void finishRace(CartRaceTimer* t) {
    PlaySound(kFinishSound, nullptr, 0, 0);
    t->timer = kLapShowFrames;
    t->state = kRaceFinished;
    const int32_t cap = FramesToHundredths(kCartRaceFrameCap);
    for (int i = 0; i < kCartRaceLaps; ++i) {
        SetCartRaceSplit(i, t->splits[i]);
        // Splits are running totals, so a later lap is the difference of two: splits of 3000, 6100
        // and 9000 give 3100 and 2900 for the second and third laps.
        int32_t lap = i == 0 ? FramesToHundredths(t->lapFrames[0]) : t->splits[i] - t->splits[i - 1];
        // Once the total has stuck at the cap, the difference between splits no longer measures
        // the lap, so the lap's own counter is used.
        if (t->splits[i] >= cap) lap = FramesToHundredths(t->lapFrames[i]);
        SetCartRaceLapTime(i, lap);
    }
    CartRaceFinished();
    const int32_t voice = finishVoice(GetCurrentCharacter());
    if (voice) PlayVoice(voice);
}

} // namespace

CartRaceTimer* GetCartRaceTimer() {
    return CartRaceTimerTask ? static_cast<CartRaceTimer*>(GetDescriptorWork(CartRaceTimerTask)) : nullptr;
}

// Takes 60 frames to the second, cuts to thousandths and rounds the last digit half up: 100 frames
// give 1666, then 167. The product fits 32 bits only up to 2,147,483 frames.
int32_t FramesToHundredths(int32_t frames) {
    const int32_t thousandths = frames * 1000 / 60;
    return thousandths / 10 + (thousandths % 10 >= 5 ? 1 : 0);
}

// The sign is kept apart from the digits, as 1, 0 or 0xFF for minus, so 7543 and -7543 both give
// the digits 1:15:43. From 100 minutes up the digits stay at 99:59:99.
CartRaceTime PackRaceTime(int32_t hundredths) {
    CartRaceTime t{};
    t.sign = hundredths > 0 ? 1 : hundredths == 0 ? 0 : 0xFF;
    const int32_t v = std::abs(hundredths);
    if (v >= kMaxPacked) {
        t.minutes = 99;
        t.seconds = 59;
        t.hundredths = 99;
        return t;
    }
    t.minutes = static_cast<uint8_t>(v / 6000);
    t.seconds = static_cast<uint8_t>(v / 100 % 60);
    t.hundredths = static_cast<uint8_t>(v % 100);
    return t;
}

// Turns a stored three-byte time into hundredths: bytes 1, 15, 43 give 7543. Each part is clamped
// to its range. The last byte is read as signed, so 128 and above count as 0, while 100 to 127
// become 99.
int32_t CartRaceRecordTime(const uint8_t* b) {
    const int32_t minutes = b[0] > 99 ? 99 : b[0];
    const int32_t seconds = b[1] > 59 ? 59 : b[1];
    const auto signedHundredths = static_cast<int8_t>(b[2]);
    const int32_t hundredths = signedHundredths < 0 ? 0 : (signedHundredths > 99 ? 99 : signedHundredths);
    return (minutes * 60 + seconds) * 100 + hundredths;
}

void RegisterCartRaceTimer(Task* task) {
    // Has to come first, because GetCartRaceTimer finds the work data through this pointer.
    CartRaceTimerTask = task;
    CartRaceTimer* t = GetCartRaceTimer();
    if (!t) return;
    *t = {};
    t->state = kRaceReady;
    // With the lap at -1 and the next zone as the last one seen, the first pass over the goal is
    // accepted and begins lap 0.
    t->lap = -1;
    t->lastZone = kZoneNext;
    t->timer = kCountdownStepFrames;
    uint8_t record[kRecordBytes] = {};
    CopyLevelRecord(record);
    // The total sits at byte 0 and the first two running splits at bytes 9 and 12. The third split
    // is the total itself, so it is copied instead of read.
    t->recordTotal = CartRaceRecordTime(&record[0]);
    t->recordSplits[0] = CartRaceRecordTime(&record[9]);
    t->recordSplits[1] = CartRaceRecordTime(&record[12]);
    t->recordSplits[2] = t->recordTotal;
    ResetCartRaceHud();
}

Task* CreateCartRaceTimer() {
    Task* task = CreateTaskFromDescriptor(3, &kTimerDescriptor, nullptr);
    if (task) RegisterCartRaceTimer(task);
    return task;
}

// Returns 1 only on the change from ready, so a second call can't restart a countdown or a race
// under way.
int32_t StartCartRaceCountdown() {
    CartRaceTimer* t = GetCartRaceTimer();
    if (!t || t->state != kRaceReady) return 0;
    t->state = kRaceCountdown;
    t->timer = kCountdownStepFrames;
    return 1;
}

uint8_t GetCartRaceState() {
    const CartRaceTimer* t = GetCartRaceTimer();
    return t ? t->state : 0;
}

// The step is 1 to 3 during the countdown, 4 at the go signal and 5 to 7 as the laps advance.
// Without a timer it reads 0, the same as before the countdown.
uint8_t GetCartRaceStep() {
    const CartRaceTimer* t = GetCartRaceTimer();
    return t ? t->step : 0;
}

void CartRaceTimerMain(Task* task) {
    CartRaceTimer* t = static_cast<CartRaceTimer*>(GetDescriptorWork(task));
    if (!t) return;
    // The lap is -1 before the first goal crossing and one past the end after the finish, so it is
    // clamped for use as an index. Time between the go signal and that first crossing therefore
    // goes to lap 0.
    const int lap = t->lap < 0 ? 0 : (t->lap > 2 ? 2 : t->lap);
    switch (t->state) {
    case kRaceCountdown:
        // At 60 updates a step, the countdown sounds come on updates 60, 120 and 180, and the go
        // signal on update 240.
        if (--t->timer > 0) break;
        ++t->step;
        if (t->step < kStepGreen) {
            PlaySound(kCountdownSound, nullptr, 0, 0);
            t->timer = kCountdownStepFrames;
        } else {
            PlaySound(kGoSound, nullptr, 0, 0);
            SetPlayerInputFlag(0);
            t->state = kRaceRacing;
        }
        break;
    case kRaceLapDone:
        // Falls through to the counting below, so the clock keeps running while the finished lap's
        // time is flashed.
        if (--t->timer <= 0) t->state = kRaceRacing;
        [[fallthrough]];
    case kRaceRacing:
        t->totalFrames = countUp(t->totalFrames);
        t->lapFrames[lap] = countUp(t->lapFrames[lap]);
        break;
    case kRaceFinished:
        if (--t->timer <= 0) t->state = kRaceOver;
        break;
    default: break;
    }
    CartRaceHudDisplay(task);
    RunChildTasks(task);
}

// Progress means the order goal, previous, next, goal. Each case compares the new zone with the
// last different one, so a cart that stays in a zone and reports it on every update changes
// nothing after the first report.
void CartRaceZoneCrossed(uint8_t kind) {
    CartRaceTimer* t = GetCartRaceTimer();
    if (!t) return;
    // A finished race counts no more laps: a cart rolling back over the next
    // zone and on over the goal would otherwise finish it again.
    if (t->state >= kRaceFinished) return;
    switch (kind) {
    case kZoneGoal:
        if (t->lastZone == kZoneNext && t->lap < kCartRaceLaps) {
            ++t->lap;
            if (t->lap == kCartRaceLaps) {
                t->splits[t->recordedLap] = FramesToHundredths(t->totalFrames);
                t->recordedLap = 2;
                finishRace(t);
            } else if (t->lap > t->recordedLap) {
                // Reached only when the lap passes the highest one recorded. A cart that rolls
                // back from lap 1 to lap 0 and crosses again returns to 1, which is not above
                // recordedLap, so the first split stands.
                t->splits[t->recordedLap] = FramesToHundredths(t->totalFrames);
                t->recordedLap = t->lap;
                t->timer = kLapShowFrames;
                t->state = kRaceLapDone;
            }
        }
        break;
    case kZonePrevious:
        // Going back from the next zone to the previous one takes back the step gained there. It
        // stops at the green step, so the dial can't fall back into the countdown. Retracing a lap
        // already recorded leaves the step alone.
        if (t->lastZone == kZoneNext && t->lap == t->recordedLap && t->lap >= 0 && t->lap < kCartRaceLaps) {
            t->step = t->step > kStepGreen ? t->step - 1 : kStepGreen;
        }
        break;
    case kZoneNext:
        // Reaching the next zone straight from the goal means the cart backed over the line, so
        // the lap just begun is undone.
        if (t->lastZone == kZoneGoal && t->lap > -1) {
            --t->lap;
        } else if (t->lastZone == kZonePrevious && t->lap == t->recordedLap && t->lap >= 0 && t->lap < kCartRaceLaps) {
            // One step is gained per lap, so green at 4 becomes 5, 6 and then 7 on the last lap.
            uint8_t s = t->step < kStepGreen ? kStepGreen : t->step;
            t->step = s + 1 > kStepLast ? kStepLast : s + 1;
        }
        break;
    default: return;
    }
    t->lastZone = kind;
}

// Slots outside 0 to 2 are ignored here, and the getters below answer them with a zero time.
void SetCartRaceSplit(int32_t slot, int32_t value) {
    if (slot >= 0 && slot < 3) SplitSlots[slot] = value;
}
void SetCartRaceLapTime(int32_t slot, int32_t value) {
    if (slot >= 0 && slot < 3) LapTimeSlots[slot] = value;
}
CartRaceTime GetCartRaceTimerDigits(int32_t slot) { return PackRaceTime(slot >= 0 && slot < 3 ? SplitSlots[slot] : 0); }
CartRaceTime GetCartRaceLapTimeDigits(int32_t slot) { return PackRaceTime(slot >= 0 && slot < 3 ? LapTimeSlots[slot] : 0); }
CartRaceTime GetCartRaceTotalTimeDigits() { return PackRaceTime(SplitSlots[2]); }

int32_t GetCartRaceRecordTotal() {
    const CartRaceTimer* t = GetCartRaceTimer();
    return t ? t->recordTotal : 0;
}
int32_t GetCartRaceRecordSplit(int32_t lap) {
    const CartRaceTimer* t = GetCartRaceTimer();
    return t && lap >= 0 && lap < 3 ? t->recordSplits[lap] : 0;
}

// ---- the HUD ----

namespace {

constexpr float kDigit = 16.0f;
constexpr float kDepth = -1.0f;
constexpr float kOverlayDepth = 22047.0f; // the HUD digits' layer
constexpr uint32_t kSpriteAttr = 0x22;
constexpr float kLapIndicatorX = 640.0f - 16.0f - 96.0f;
constexpr float kLapIndicatorY = 16.0f;
constexpr float kLapDigitOffset = 39.0f;
constexpr float kTotalX = 64.0f, kTotalY = 33.0f;
constexpr float kRecordX = 64.0f, kRecordY = 48.0f;
constexpr float kTimeLabelX = 16.0f;
constexpr float kCentreX = 320.0f - 72.0f, kCentreY = 240.0f - 88.0f;
constexpr float kLapRowY = 37.0f;
constexpr float kLapRowSlide = 10.0f;
constexpr float kTimeWidth = 8.0f * kDigit; // mm:ss:cc
constexpr float kLapRowX = 640.0f - 16.0f - kTimeWidth;

// The race's own sprites, from its object pack: the two labels and the signs
// of a difference.
enum RaceHudFrame { kLapLabelFrame, kTimeLabelFrame, kPlusFrame, kMinusFrame };
constexpr int16_t kHudSpriteFlags = 32;
const SpriteFrame kRaceHudFrames[] = {
    {64, 16, 0, 0, 0, 0, 256, 256, 0, kHudSpriteFlags},
    {48, 16, 0, 0, 0, 0, 256, 256, 1, kHudSpriteFlags},
    {16, 16, 0, 0, 0, 0, 256, 256, 2, kHudSpriteFlags},
    {16, 16, 0, 0, 0, 0, 256, 256, 3, kHudSpriteFlags},
};

// Where each lap's row stands while it slides in from the right edge.
float LapRowX[3] = {640.0f, 640.0f, 640.0f};

void drawRaceSprite(float x, float y, int32_t frame) {
    Sprite sprite{{x, y, 0.0f}, 1.0f, 1.0f, 0, LumitrackHudTexlist(), kRaceHudFrames};
    if (sprite.texlist) LateDrawScreenSprite(&sprite, frame, kOverlayDepth, kSpriteAttr, kHudSpriteFlags);
}

// mm ss cc with separators.
float drawTime(float x, float y, const CartRaceTime& t) {
    const int32_t parts[3] = {t.minutes, t.seconds, t.hundredths};
    for (int i = 0; i < 3; ++i) {
        x += DrawHudDigitSprite(x, y, kDepth, parts[i] / 10);
        x += DrawHudDigitSprite(x, y, kDepth, parts[i] % 10);
        if (i < 2) x += DrawHudDigitSprite(x, y, kDepth, kHudSeparatorFrame);
    }
    return x;
}

// The difference to a record in the centre: red and "-" when faster.
void drawDifference(int32_t value, int32_t record) {
    // An equal time is not faster, so it shows a plus and zeros.
    const bool faster = value < record;
    if (faster) SetMaterial(1.0f, 1.0f, 0.0f, 0.0f);
    drawRaceSprite(kCentreX, kCentreY, faster ? kMinusFrame : kPlusFrame);
    // The packed digits carry no minus, so the sprite drawn before them is what shows the
    // direction.
    drawTime(kCentreX + kDigit, kCentreY, PackRaceTime(value - record));
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
}

// The total, yellow while it beats the record.
void drawTotal(const CartRaceTimer* t, int32_t total) {
    // A record total of zero gives nothing to beat, so the time stays white.
    if (t->recordTotal > 0 && total < t->recordTotal) SetMaterial(1.0f, 1.0f, 1.0f, 0.0f);
    drawTime(kTotalX, kTotalY, PackRaceTime(total));
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
}

// A recorded lap comes from the splits and holds still; the lap being driven comes from its
// running counter.
int32_t lapTime(const CartRaceTimer* t, int32_t i) {
    if (i < t->recordedLap || t->state >= kRaceFinished) {
        return i == 0 ? t->splits[0] : t->splits[i] - t->splits[i - 1];
    }
    return FramesToHundredths(t->lapFrames[i]);
}

// Record splits are running totals as well, so all but the first lap need the one before taken
// off.
int32_t recordLapTime(const CartRaceTimer* t, int32_t i) {
    const int32_t end = i == 2 ? t->recordTotal : t->recordSplits[i];
    return i == 0 ? end : end - t->recordSplits[i - 1];
}

// A row per lap reached, sliding in from the right.
void drawLapList(const CartRaceTimer* t) {
    for (int32_t i = 0; i < kCartRaceLaps; ++i) {
        if (t->lap < i) {
            // Parking the row at the edge makes it slide in afresh if its lap is undone and then
            // reached again.
            LapRowX[i] = 640.0f;
            continue;
        }
        // From 640 to the resting place at 496 takes 15 draws: the fourteenth reaches 500, and the
        // next would overshoot, so it is clamped.
        LapRowX[i] = LapRowX[i] - kLapRowSlide < kLapRowX ? kLapRowX : LapRowX[i] - kLapRowSlide;
        const int32_t time = lapTime(t, i);
        if (time > recordLapTime(t, i)) SetMaterial(1.0f, 1.0f, 0.0f, 0.0f);
        drawTime(LapRowX[i], kLapRowY + kDigit * static_cast<float>(i), PackRaceTime(time));
        SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

} // namespace

void ResetCartRaceHud() {
    for (float& x : LapRowX) x = 640.0f;
}

float CartRaceLapRowX(int32_t lap) { return lap >= 0 && lap < 3 ? LapRowX[lap] : 640.0f; }

void CartRaceHudDisplay(Task* task) {
    const CartRaceTimer* t = static_cast<CartRaceTimer*>(GetDescriptorWork(task));
    // Drawing waits for the last logic pass of a frame, and a set top bit in HudHidden suppresses
    // the whole HUD.
    if (!t || LogicPassesLeft != 0 || static_cast<int8_t>(HudHidden) < 0 || IsMissionCardShowing()) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    drawRaceSprite(kLapIndicatorX, kLapIndicatorY, kLapLabelFrame);
    // Uses recordedLap, which never goes down, so the number holds steady when a cart rolls back
    // over the goal.
    DrawHudDigitSprite(kLapIndicatorX + kLapDigitOffset, kLapIndicatorY, kDepth, t->recordedLap + 1);
    drawRaceSprite(kTimeLabelX, kTotalY, kTimeLabelFrame);
    const int32_t total = FramesToHundredths(t->totalFrames);
    // Bit 2 of the falling timer flips every four updates, which sets the flashing rate.
    const bool blink = (t->timer & 4) != 0;
    switch (t->state) {
    case kRaceLapDone: {
        // recordedLap has already moved on to the new lap, so the one just finished is one below
        // it.
        const int32_t lap = t->recordedLap > 0 ? t->recordedLap - 1 : 0;
        if (blink) {
            drawTime(kTotalX, kTotalY, PackRaceTime(t->splits[lap]));
            drawDifference(t->splits[lap], t->recordSplits[lap]);
        }
        break;
    }
    case kRaceFinished:
        // Here only the difference flashes; the final total is drawn on every pass.
        if (blink) drawDifference(t->splits[2], t->recordTotal);
        drawTotal(t, t->splits[2]);
        break;
    case kRaceOver: drawTotal(t, t->splits[2]); break;
    default: drawTotal(t, total); break;
    }
    drawLapList(t);
    SetMaterial(0.8f, 1.0f, 1.0f, 1.0f);
    const int32_t lapNow = t->lap < 0 ? -1 : t->lap;
    // Shows the record's running time at the end of the current lap. Before the first goal
    // crossing, on the last lap and after the finish, that is the full record total.
    const int32_t record = lapNow < 0 ? t->recordTotal : t->recordSplits[lapNow > 2 ? 2 : lapNow];
    drawTime(kRecordX, kRecordY, PackRaceTime(record));
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
}
