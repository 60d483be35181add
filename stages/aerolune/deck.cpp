// The fortress's deck: in acts 0 and 1 it rises and sinks on the engines'
// timetable and sways; in act 2 it pitches and rolls with player 0's place
// and tilts the gravity with it. The act-1 tail wind and the wind walls
// that shelter the player from it.
#include <algorithm>
#include <cstdint>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/switches.h"
#include "objects/ground_query.h"
#include "platform/kv/math.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/gravity.h"
#include "player/player_effects.h"
#include "player/player_slots.h"
#include "stages/aerolune/aerolune.h"

// Sway angle in 16-bit units, 0x10000 to a full turn. The vent flaps read it too, so they swing in
// step with the deck.
uint32_t DeckPhase = 0;
int32_t DeckFrameCounter = 0;
// Means two things: in acts 0 and 1 it is 0 for low and 1 for high, in act 2 it holds a TiltState.
uint32_t DeckLiftState = 0;
float DeckLiftHeight = 0.0f;
int32_t DeckScheduleTimer = 0;
int32_t DeckFallMissStarted = 0;
// Raised by a wind wall's task and cleared by UpdateDeckUpdraft once used, so a wall has to report
// again for the shelter to last.
static int32_t WindWallHit = 0;
int32_t TailWindCounter = 0;

// Times in seconds, one row for act 0 and one for act 1, compared as seconds * 60 passes: 20 fires
// at count 1200. Each entry flips the deck between high and low, so a row of eight ends in the
// state it began with.
const int32_t DeckSchedule[2][8] = {
    {20, 30, 60, 80, 110, 120, 150, 170},
    {10, 25, 50, 70, 100, 115, 140, 160},
};

namespace {

// The full lift takes 700 / 1.2, or 584 passes. The closest times within a row are 10 seconds, 600
// passes, apart, so the deck arrives before the next flip.
constexpr float kLiftHigh = 700.0f, kLiftStep = 1.2f;
constexpr int32_t kPhaseRising = 0xC000, kPhaseSinking = 0x4000;
constexpr int32_t kPhaseSettle = 0x80, kPhaseSway = 0x40;
constexpr int32_t kSwayRoll = 384;
// Negative angles in 16-bit form: 0xF1C7 is -3641, about -20 degrees, and 0xC0B6 is -16202, about
// -89. 0x0E38 is 3640, about +20. ClampDeckTiltAndSetGravity has the last word on how far the deck
// really goes.
constexpr int32_t kPitchDown = 0xF1C7, kPitchUp = 0x0E38, kRollLow = 0xC0B6;
constexpr int32_t kTiltStep = 16, kRollStep = 64, kLevelStep = 0x40;
const void* const kEngineOwner = reinterpret_cast<const void*>(static_cast<intptr_t>(65));

int32_t Signed16(int32_t a) { return static_cast<int16_t>(static_cast<uint16_t>(a)); }

enum TiltState : uint32_t { kTiltBack = 0, kTiltRockUp = 1, kTiltRockDown = 2, kTiltLevel = 3, kTiltRolled = 4 };

void EngineChange(int32_t act) {
    DeckLiftState ^= 1u;
    const bool high = DeckLiftState == 1;
    PlaySound3D(high ? 978 : 167, kEngineOwner, 1, 0, 180);
    const TaskWork* p = PlayerTaskWorks[0];
    if (act == 1 && p != nullptr && p->position.z > 0.0f) PlaySound3D(high ? 189 : 190, kEngineOwner, 1, 0, 180);
}

void LiftAndSway(int32_t act) {
    if (++DeckScheduleTimer > kDeckScheduleWrap) DeckScheduleTimer = 0;
    for (int32_t seconds : DeckSchedule[act]) {
        // A zero or negative time would end a row early.
        if (seconds <= 0) break;
        if (DeckScheduleTimer == seconds * 60) {
            EngineChange(act);
            break;
        }
    }
    ++DeckFrameCounter;
    const bool high = DeckLiftState == 1;
    const float goal = high ? kLiftHigh : 0.0f;
    DeckLiftHeight = ApproachFloat(DeckLiftHeight, goal, kLiftStep);
    const bool moving = high ? DeckLiftHeight < kLiftHigh : DeckLiftHeight > 0.0f;
    // While the deck travels, the phase is drawn to a quarter point: 0xC000 gives sine -1 and roll
    // -384, 0x4000 gives +384, so it leans one way rising and the other sinking. At rest the phase
    // runs on from there without a jump, 0x40 a pass, one swing in 1024 passes.
    if (moving) DeckPhase = AngleApproach(static_cast<int32_t>(DeckPhase & 0xFFFF), high ? kPhaseRising : kPhaseSinking, kPhaseSettle);
    else DeckPhase += kPhaseSway;
    DeckRoll = static_cast<int32_t>(kvSin(static_cast<Angle>(DeckPhase & 0xFFFF)) * kSwayRoll);
    // The bob has its own counter, so it goes on evenly during a lift: 40 either side of the lift
    // height plus 120, over 1024 passes.
    DeckBobHeight = DeckLiftHeight + 120.0f - kvSin(static_cast<Angle>((DeckFrameCounter - 128) * 64)) * 40.0f;
}

void ApproachTilt(int32_t pitch, int32_t pitchStep, int32_t roll, int32_t rollStep) {
    DeckPitch = static_cast<int32_t>(AngleApproach(DeckPitch, pitch, pitchStep));
    DeckRoll = static_cast<int32_t>(AngleApproach(DeckRoll, roll, rollStep));
}

// Picks the tilt from player 0's x. The tests in a case run in order and the last one that holds
// wins; the tilt still moves toward the old state's goal on that pass, and the new state acts from
// the next.
void StepTiltState(float x) {
    const int32_t pitch = DeckPitch & 0xFFFF;
    switch (DeckLiftState) {
    case kTiltBack:
        if (x > -500.0f) DeckLiftState = kTiltRockUp;
        ApproachTilt(kPitchDown, kTiltStep, 0, kTiltStep);
        break;
    case kTiltRockUp:
        if (x < -500.0f) DeckLiftState = kTiltBack;
        if (x > -200.0f) DeckLiftState = kTiltLevel;
        // The pitch is unsigned here, so 0x7FFF bounds the positive half and keeps negative angles
        // such as 0xF1C7 from passing as large positive ones.
        if (pitch >= kPitchUp && pitch <= 0x7FFF) DeckLiftState = kTiltRockDown;
        ApproachTilt(kPitchUp, kTiltStep, 0, kTiltStep);
        break;
    case kTiltRockDown:
        if (x < -500.0f) DeckLiftState = kTiltBack;
        if (x > -200.0f) DeckLiftState = kTiltLevel;
        if (pitch >= 0x8001 && pitch <= kPitchDown) DeckLiftState = kTiltRockUp;
        ApproachTilt(kPitchDown, kTiltStep, 0, kTiltStep);
        break;
    case kTiltLevel:
        if (x < -200.0f) DeckLiftState = kTiltRockUp;
        if (x > 225.0f) DeckLiftState = kTiltRolled;
        ApproachTilt(0, kTiltStep, 0, kTiltStep);
        break;
    case kTiltRolled:
        // Rolling starts past 225 but ends only below -500, so a player near the threshold does
        // not make the deck flicker between states.
        if (x < -500.0f) DeckLiftState = kTiltLevel;
        ApproachTilt(0, kTiltStep, kRollLow, kRollStep);
        break;
    default: DeckLiftState = kTiltBack; break;
    }
}

void TiltWithPlayer() {
    SetCameraFlag4(0);
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return;
    // The latch starts the miss sequence once, not on every pass spent beyond the edge.
    if (p->position.x < -1600.0f && DeckFallMissStarted == 0) {
        DeckFallMissStarted = 1;
        StartMissSequence(0);
    }
    if (PlayerCharacterOf(p) == Character::Brakklod) return;
    // While the switch is on, the deck levels at four times the normal tilt step and the tilt
    // state stands still. Player 0 going past x 225 and below y -25 turns the switch off again.
    if (GetSwitchFlag(0)) {
        ApproachTilt(0, kLevelStep, 0, kLevelStep);
        if (p->position.x > 225.0f && p->position.y < -25.0f) SetSwitchFlag(0, 0);
    } else {
        StepTiltState(p->position.x);
    }
    ClampDeckTiltAndSetGravity();
}

} // namespace

void UpdateDeckMotion(int32_t act) {
    if (act == 0 || act == 1) {
        LiftAndSway(act);
        ClampDeckTiltAndSetGravity();
    } else if (act == 2) {
        TiltWithPlayer();
    }
}

void ClampDeckTiltAndSetGravity() {
    // The sign must be restored before clamping: 0xF1C7 taken as 61895 would land on the upper
    // limit instead of staying near -3641. The mask then returns the angle to its stored 16-bit
    // form.
    DeckPitch = std::clamp(Signed16(DeckPitch), -kDeckPitchLimit - 1, kDeckPitchLimit) & 0xFFFF;
    DeckRoll = std::clamp(Signed16(DeckRoll), kDeckRollMin, kDeckRollMax) & 0xFFFF;
    SetGravityFromAngles(DeckPitch, DeckRoll);
}

void UpdateDeckUpdraft(int32_t act) {
    if (act != 1) return;
    const TaskWork* p = PlayerTaskWorks[0];
    PlayerMotionWork* pm = PlayerMotion(PlayerMotionWorks[0]);
    if (p == nullptr || pm == nullptr) return;
    // Wind strength by the deck's height over the cloud sea: s is 0 at 50 above it and reaches 1
    // or -1 at 200 to either side. Both branches below meet at s = 0 with the strongest wind, a =
    // 0.0015 and b = 0.005, and fall to 0.0005 and 0 at the ends.
    float s = (DeckOrigin.y - kCloudSeaDepth - 50.0f) * 0.005f;
    if (s > 1.0f || s < -1.0f) {
        s = std::clamp(s, -1.0f, 1.0f);
        TailWindCounter = 0;
    }
    float a, b;
    if (s >= 0.0f) {
        a = 0.0015f - s * 0.001f;
        b = 0.005f - s * 0.005f;
    } else {
        a = (s + 1.0f) * 0.001f + 0.0005f;
        b = (s + 1.0f) * 0.005f;
    }
    if (p->position.z > -3100.0f) {
        a *= 0.5f;
        b *= 0.3f;
    }
    const float probe = p->position.y + 2.5f;
    float g = GetGroundHeightAt(p->position.x, probe, p->position.z, nullptr);
    if (probe - g < 200.0f) g = 0.0f;
    float h = p->position.y - g;
    // Exposure builds by 1 a pass up to 90 and fades by 4, so a full count is gone after 23 passes
    // in shelter or more than 40 up.
    if (h > 40.0f || WindWallHit != 0) TailWindCounter = std::max(TailWindCounter - 4, 0);
    else TailWindCounter = std::min(TailWindCounter + 1, 90);
    const float up = static_cast<float>(TailWindCounter) * a;
    h = std::clamp(h, 0.0f, 200.0f);
    const float push = TailWindCounter != 0 ? (h + 100.0f) * b : 0.0f;
    // Adds only while the force is below the wind's share, so repeated passes cannot pile it up:
    // the result stays under twice that share.
    if (pm->force.y < up) pm->force.y += up;
    if (pm->force.x < push) pm->force.x += push;
    WindWallHit = 0;
}

void WindWallMain(Task* task) {
    static const CollisionEntry kWall = {0, 9, 0x77, 0, 0, {0, 0, 0}, 40.0f, 30.0f, 10.0f, 0, {0, 0, 0}};
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        InitCollision(task, &kWall, 1, 4);
        tw->mode = 1;
        break;
    case 1:
        if (tw->collision != nullptr && (tw->collision->flags & kCollisionHit)) WindWallHit = 1;
        RegisterCollision(tw);
        break;
    default: tw->mode = 0; break;
    }
}
