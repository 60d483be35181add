/*
 * Runs a frog from wandering to hanging in Gub's hand. FrogMain is called each pass and steps
 * through its modes: it wanders until it may claim the lure, approaches it, is hooked for a short
 * window, fights once the hook is set, and is held until Gub leaves the rod modes. It talks to the
 * lure through FishingState: hookedFish holds the claim, the flags tell both sides what happened,
 * and the velocity computed here is what drags the lure. Losing the lure leads back to wandering
 * through FrogRelease.
 */
#include "characters/gub/fishing/frog.h"

#include <cmath>

#include "characters/gub/fishing/fish.h"
#include "characters/gub/fishing/fishing_state.h"
#include "characters/gub/fishing/lure.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/common/bubbles.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/land/land_line.h"
#include "player/player_slots.h"
#include "stages/steamvault/steamvault_water.h"

using namespace FishWork;

Action* FrogActions[2];
// One count shared by all frogs. A blocked swim step raises it and only the jump home clears it,
// so the blocked passes need not be in a row.
static int16_t FrogStuckCounter;

namespace {

constexpr uint32_t kFrogActionFrames = 60;   // an action without motion data

// The frog's current action: 0 idle, 1 hooked (in the action-state byte).
Action* CurrentAction(const TaskWork* tw) { return FrogActions[tw->subMode & 1]; }
void SetAction(TaskWork* tw, int a) { tw->subMode = static_cast<uint8_t>(a); }

float Distance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The flags go first because FrogRelease only drops the claim and resets the mode. With FishOn
// left set, the lure would stay in its fish mode with nothing on the hook.
void LetGo(Task* task) {
    FishingState.flags &= ~(FishingFlag::FishOn | FishingFlag::Running);
    FrogRelease(task);
}

// Where a placed frog was put, kept from its first pass.
Vec3& Home(MotionWork* mw) { return FishWork::Motion(mw)->home; }

} // namespace

void FrogMain(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    if (tw == nullptr || mw == nullptr) return;
    Task* lure = FishingState.lureTask;
    // Without a lure the frog stands still in whatever mode it is in, not even drawing from here.
    if (lure == nullptr || lure->work == nullptr) return;
    // Only a frog that has not started for the lure is removed, when it is over 400 away or
    // another creature is hooked. One already approaching or hooked is left alone.
    if (tw->mode <= FrogMode::Wander) {
        if (Distance(lure->work->position, tw->position) > 400.0f ||
            ((FishingState.flags & FishingFlag::FishOn) && FishingState.hookedFish != task &&
             FishingState.hookedFish != nullptr)) {
            FreeTask(task);
            return;
        }
    }
    // Tested after the removal above, so a frog held back by the gate can still be freed.
    if (CurrentLevel == Level::Steamvault && FishingState.fishGate == 0) return;
    switch (tw->mode) {
    case FrogMode::Init:
        tw->mode = FrogMode::Wander;
        task->display = FrogDisplay;
        task->destructor = nullptr;
        SetAction(tw, 0);
        // This weight sets how the frog feels on the line: it slows the reel to 5000 / 5500, about
        // 0.91, and gives a base tension of 500 * 0.0001 = 0.05.
        Weight(mw) = 500.0f;
        SizeClass(tw) = 2.0f;
        Kind(tw) = 0;
        Home(mw) = tw->position;
        FrogDisplay(task);
        break;
    case FrogMode::Wander:
        FrogDisplay(task);
        if (FishClaimLure(task) && FishCheckLureNear(task)) {
            tw->mode = FrogMode::Approach;
            // Remembers the surface at the start of the approach; FrogApproachLure keeps the frog
            // just under this height.
            BiteHeight(mw) = FishingState.waterHeight;
        } else {
            FishSpinTimer(task);
            FrogSwimStep(task);
            FrogAnimate(task);
        }
        break;
    case FrogMode::Approach:
        FrogDisplay(task);
        if (FishLureDistance(task)) {
            FishingState.flags |= FishingFlag::FishOn;
            tw->mode = FrogMode::Hooked;
            StartRumbleTimed(0, 2);
            // Angles are 0x10000 to the circle, so the first pull is 45 degrees off the lure's
            // heading.
            WantedYaw(mw) = (lure->work->rotation.y + 0x2000) & 0xFFFF;
            SetAction(tw, 1);
            // The time the player has to set the hook. FrogHookedMove counts it down, and at zero
            // the Hooked mode lets go.
            BiteTimer(tw) = 45;
            break;
        }
        FishSetSwimHeading(task);
        if (FishClaimLure(task) && FrogApproachLure(task)) {
            FrogAnimate(task);
        } else {
            // FishOn needs no clearing here, as this frog sets it only on reaching the lure.
            FishingState.flags &= ~FishingFlag::Running;
            FrogRelease(task);
        }
        break;
    case FrogMode::Hooked:
        FrogDisplay(task);
        if (FishingState.flags & FishingFlag::Landed) {
            tw->mode = FrogMode::Caught;
            FrogLanded(task);
        } else if (!(FishingState.flags & (FishingFlag::Lost | FishingFlag::Snapped)) && BiteTimer(tw) != 0) {
            // A twitch inside the window sets the hook. From then on the bite timer no longer ends
            // the contest, only Landed, Lost or Snapped does.
            if (FishingState.flags & FishingFlag::Twitch) {
                tw->mode = FrogMode::Fight;
                PlaySound(1414, tw, 0, 0);
                StartRumbleTimed(0, 2);
                CreateGubFishingHud();
            } else if (FishClaimLure(task)) {
                FrogFightStep(task);
                FrogHookedMove(task);
                FrogAnimate(task);
            } else {
                LetGo(task);
            }
        } else {
            LetGo(task);
        }
        break;
    case FrogMode::Fight:
        FrogDisplay(task);
        if (FishingState.flags & FishingFlag::Landed) {
            tw->mode = FrogMode::Caught;
            FrogLanded(task);
        } else if (!(FishingState.flags & (FishingFlag::Lost | FishingFlag::Snapped))) {
            FrogFightStep(task);
            FrogHookedMove(task);
            FrogAnimate(task);
        } else {
            LetGo(task);
        }
        break;
    case FrogMode::Caught:
        // The pose comes before the drawing so the frog follows Gub's hand in the same pass.
        FrogHeldPose(task);
        FrogAnimate(task);
        FrogDisplay(task);
        if (CheckPlayerModeNot32to45()) FreeTask(task);
        break;
    default:
        break;
    }
}

void FrogRelease(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = FrogMode::Wander;
    float& interest = Interest(task->motionWork);
    // Each lost lure costs one point of interest, but only from above 1: 2.5 falls to 1.5, while
    // 1.0 stays.
    if (interest > 1.0f) interest -= 1.0f;
    FishingState.hookedFish = nullptr;
    SetAction(tw, 0);
}

void FrogLanded(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation.x = 0;
    tw->rotation.y = 0;
    tw->rotation.z = 0x4000;
    FishingState.flags |= FishingFlag::StageCatch;
    SetAction(tw, 1);
}

void FrogSwimStep(Task* task) {
    TaskWork* tw = task->work;
    // The sweep is given twice the distance the frog then moves, so land is noticed a step ahead.
    // With a swim term of 0.3 it looks 0.6 ahead and moves 0.3.
    Vec3 v = TurnByYaw({2.0f * FishSwimTerm(task), 0.0f, 0.0f}, tw->rotation.y);
    const bool hit = FishSweep(tw->position, &v, FishSweepRadius);
    Vec3& vel = Velocity(task->motionWork);
    vel = {v.x * 0.5f, v.y * 0.5f, v.z * 0.5f};
    if (!hit) {
        tw->position = {tw->position.x + vel.x, tw->position.y + vel.y, tw->position.z + vel.z};
        return;
    }
    vel = {0.0f, 0.0f, 0.0f};
    if (task->status == nullptr) return;
    // After 1200 blocked passes in all, the frog goes back to where it was placed rather than
    // staying against a wall. Frogs without a status record do not count.
    if (++FrogStuckCounter > 1199) {
        tw->position = Home(task->motionWork);
        FrogStuckCounter = 0;
    }
}

// Returns 0 to give the lure up and 1 to keep after it. It gives up when the lure is out of the
// water or on the bottom, when Gub is within 50, or when land is in the way.
uint32_t FrogApproachLure(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    Task* lure = FishingState.lureTask;
    if (lure == nullptr || lure->work == nullptr) return 0;
    if (!(FishingState.flags & FishingFlag::InWater) || (FishingState.flags & FishingFlag::Bottom)) return 0;
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (p0 != nullptr && Distance(p0->position, tw->position) < 50.0f) return 0;
    // More than 22.5 degrees off the wanted heading it only turns, without moving, and still
    // counts as approaching.
    if (AngleAbsDiff(tw->rotation.y, WantedYaw(mw)) > 0x1000) return 1;
    const Vec3& lp = lure->work->position;
    Vec3 d{lp.x - tw->position.x, lp.y - tw->position.y, lp.z - tw->position.z};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float k = -2.0f * FishSwimTerm(task);
    if (len > 0.0f) d = {d.x / len * k, d.y / len * k, d.z / len * k};
    Vec3& v = Velocity(mw);
    if (FishSweep(tw->position, &d, FishSweepRadius)) {
        v = {0.0f, 0.0f, 0.0f};
        return 0;
    }
    v = {d.x * 0.5f, d.y * 0.5f, d.z * 0.5f};
    tw->position = {tw->position.x + v.x, tw->position.y + v.y, tw->position.z + v.z};
    // Keeps the frog 0.1 under the surface even when the lure hangs higher.
    if (tw->position.y > BiteHeight(mw) - 0.1f) tw->position.y = BiteHeight(mw) - 0.1f;
    return 1;
}

void FrogFightStep(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    // Every 120 passes the frog turns to the opposite heading. At 0x100 a pass a half turn would
    // need 128, so it is still turning when the next reversal comes.
    if (--RunTimer(tw) < 1) {
        RunTimer(tw) = 120;
        WantedYaw(mw) = (WantedYaw(mw) + 0x8000) & 0xFFFF;
        if (Random01() < 0.15f) {
            PlaySoundAtPos(853, tw, 0, 0, tw->position.x, tw->position.y, tw->position.z);
            // The bite timer is reused as the length of the run; FrogHookedMove clears Running
            // when it is used up. In the Hooked mode this also lengthens the window for the hook.
            BiteTimer(tw) = 120;
            FishingState.flags |= FishingFlag::Running;
            SetAction(tw, 1);
            StartRumbleTimed(0, 4);
        }
    }
    tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, WantedYaw(mw), 0x100));
}

void FrogHookedMove(Task* task) {
    TaskWork* tw = task->work;
    if (FishingState.lureTask == nullptr) return;
    Vec3 v = TurnByYaw({2.0f * FishSwimTerm(task), 0.0f, 0.0f}, tw->rotation.y);
    const bool hit = FishSweep(tw->position, &v, FishSweepRadius);
    Vec3& vel = Velocity(task->motionWork);
    // The velocity is not added to the frog's own position. WaterStep copies it to the lure, and
    // the frog is then put on the hook. A blocked sweep gives zero, so the frog does not drag the
    // lure into land.
    vel = hit ? Vec3{0.0f, 0.0f, 0.0f} : Vec3{v.x * 0.5f, v.y * 0.5f, v.z * 0.5f};
    GetLureHookPoint(&tw->position);
    // The timer is compared before it is lowered, so a run of 120 ends on the 121st call. Putting
    // it back to 0 keeps it from going negative.
    if (BiteTimer(tw)-- == 0) {
        BiteTimer(tw) = 0;
        FishingState.flags &= ~FishingFlag::Running;
        SetAction(tw, 0);
    }
}

void FrogHeldPose(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* gub = PlayerTaskWorks[0];
    const PlayerWork* pw = PlayerWorks[0];
    if (gub == nullptr || pw == nullptr) return;
    Vec3 o = pw->pointPositions[0];
    o.y += pw->physics[PhysParam::DisplayHeightOffset];
    // The offset is built in Gub's own frame, then turned by his angles and added to his position,
    // so the frog stays in his hand when he leans or turns.
    o.z += 2.0f;
    Matrix m;
    kvLoadIdentity(&m);
    if (gub->rotation.z) kvRotateZ(&m, gub->rotation.z);
    if (gub->rotation.x) kvRotateX(&m, gub->rotation.x);
    kvRotateY(&m, 0x8000 - gub->rotation.y);
    Vec3 r;
    kvTransformVector(&m, &o, &r);
    tw->position = {gub->position.x + r.x, gub->position.y + r.y, gub->position.z + r.z};
    tw->rotation.y = (0x4000 - gub->rotation.y) & 0xFFFF;
    tw->rotation.x = 0;
    tw->rotation.z = 0;
}

void FrogAnimate(Task* task) {
    TaskWork* tw = task->work;
    const Action* a = CurrentAction(tw);
    // An action without motion data, or with no frames, still needs a length for the frame count
    // to wrap at.
    const uint32_t frames = a != nullptr && a->motion != nullptr && a->motion->frameCount ? a->motion->frameCount
                                                                                          : kFrogActionFrames;
    // A hooked frog moves four times as fast: 60 frames pass in 15 passes instead of 60.
    Frame(tw) += (tw->mode == FrogMode::Hooked || tw->mode == FrogMode::Fight) ? 4.0f : 1.0f;
    if (Frame(tw) >= static_cast<float>(frames)) Frame(tw) = 0.0f;
}

void FrogDisplay(Task* task) {
    TaskWork* tw = task->work;
    const Action* a = CurrentAction(tw);
    if (a == nullptr) return;
    SaveDrawControl();
    kvSetDrawControl(16);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    kvPushMatrixDup();
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    // Comes after the rotations, so the shift is along the frog's own axis and turns with it.
    kvTranslate(nullptr, 2.0f, 0.0f, 0.0f);
    DrawAction(a, Frame(tw));
    kvPopMatrix1();
    ResetMaterial();
    RestoreDrawControl();
}

void BubbleSourceInit(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr) return;
    if (IsInDrainedSteamvaultBasin(tw->position.x, tw->position.y)) return;
    // Only the surface above decides; a missing floor does not matter. Both early returns leave
    // exec as it was, so the source is not set up until a later call finds a surface above it.
    if (!(FindCeilingAndFloor(&tw->objectFloat, nullptr, tw->position.x, tw->position.y + tw->scale.y,
                              tw->position.z) &
          kSurfaceAboveFound))
        return;
    tw->spareWord = kAirBubbleInterval;
    task->exec = InitCollisionSearchObject;
    task->display = nullptr;
    task->destructor = nullptr;
}
