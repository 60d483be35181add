// The head's attacks: the pass along the pit, the bolt from beside the
// walkway, the sweep along it, the energy blast with the cockpit out, the
// peek and the crawl with the pods, the circle that breaks a walkway and
// the burst up through it. Each runs on the head's sub-mode and ends by
// choosing the next attack.
#include "bosses/machines/coilrax/coilrax.h"

#include <algorithm>
#include <cmath>

#include "core/flow/game_state.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/object_helpers.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

namespace {

constexpr int32_t kRiseSound = 491, kMouthSound = 493, kChargeSound = 488, kBeamSound = 495;

TaskWork* Player() { return PlayerTaskWorks[0]; }
// Falls back to the origin when player 0 has no work record, so the attacks can aim without
// testing for null themselves.
Vec3 PlayerPosition() { return Player() != nullptr ? Player()->position : Vec3{0.0f, 0.0f, 0.0f}; }
// The pass counter of the sub-mode in progress. Every timed pause shares this one 16-bit word, so
// a step zeroes or loads it before the pause that counts on it. CoilraxWork::counter is a separate
// count.
uint16_t& Counter(TaskWork* tw) { return tw->spareWord; }
// Keeps a direction while the speed changes: Sign(v > 0) * 16 gives 16 or -16. A speed of exactly
// 0 counts as negative.
float Sign(bool positive) { return positive ? 1.0f : -1.0f; }

// The first step of every attack: no action or shape motion of the last one.
void ClearAction(CoilraxWork* w) {
    w->action = nullptr;
    w->shapeMotion = nullptr;
}

// After Counter = 0, Wait(tw, 30) first returns true on the 30th pass. It does not reset the
// counter, so the caller has to leave the sub-mode once it succeeds.
bool Wait(TaskWork* tw, int passes) { return ++Counter(tw) >= passes; }

// Velocity is a distance per pass, so no time factor is applied.
void Move(TaskWork* tw, const CoilraxWork* w) {
    tw->position.x += w->velocity.x;
    tw->position.y += w->velocity.y;
    tw->position.z += w->velocity.z;
}

void Place(TaskWork* tw, const Vec3& p) { tw->position = p; }

// The two legs of a way out of the pit: to the goal, then (as sub-mode
// `secondLeg`) on to `second`, then the next attack.
void LeaveByTwoGoals(Task* task, const Vec3& second, float speed, uint8_t secondLeg) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    // Until the current goal is reached each pass ends here, so the code below runs once per leg.
    if (!MoveTowardGoal(tw, w, &w->goal, 0x4000, speed)) return;
    // The sub-mode at the moment of arrival tells which leg has just ended.
    if (tw->subMode == secondLeg) {
        NextCoilraxAttack(task);
        return;
    }
    w->goal = second;
    tw->subMode = secondLeg;
}

void SetPodCommand(int pod, uint32_t flag) {
    // The command goes into the pod's own flags, not the head's; a pod without a record is passed
    // over.
    if (CoilraxWork* w = CoilraxWorkOf(CoilraxPodTasks[pod])) w->flags |= flag;
}
bool PodHasCommand(int pod) {
    // The attacks set this bit and then watch for it to clear as the pod's answer. A pod without a
    // record counts as finished, so a wait on it cannot hold up the head.
    const CoilraxWork* w = CoilraxWorkOf(CoilraxPodTasks[pod]);
    return w != nullptr && (w->flags & kCoilraxPodCommand);
}

void SetMouthShapes(TaskWork* tw, bool open) {
    // Open: the body sphere gives way to the three around the mouth.
    if (open) DisableCollisionEntry(tw, 1);
    else EnableCollisionEntry(tw, 1);
    for (uint32_t e = 2; e < 5; ++e) {
        if (open) EnableCollisionEntry(tw, e);
        else DisableCollisionEntry(tw, e);
    }
}

bool Hit(const TaskWork* tw, const CoilraxWork* w) { return CheckCoilraxHit(tw, w) != 0; }

// ---- the pass ----

void PassRun(TaskWork* tw, CoilraxWork* w) {
    const Vec3 p = PlayerPosition();
    const float vz = w->velocity.z;
    tw->position.z += vz;
    // Level out and turn along the run, 546 of 65536 (about 3 degrees) a pass.
    tw->rotation.x = StepCoilraxAngle(tw->rotation.x, 0, 546);
    tw->rotation.y = StepCoilraxAngle(tw->rotation.y, vz > 0.0f ? 0 : 0x8000, 546);
    const float nz = tw->position.z;
    // The leap starts once the head is within 200 of the player and still short of them. With the
    // player at z 100 and a start at 550, steps of 16 bring the head to 294 on the 16th pass, the
    // first at or below 300. A player already behind the head sets off no leap.
    if ((vz <= 0.0f && p.z < nz && nz <= p.z + 200.0f) || (vz > 0.0f && p.z - 200.0f <= nz && nz < p.z)) {
        tw->subMode = 5;
    } else if ((vz > 0.0f && nz >= 550.0f) || (vz < 0.0f && nz <= -550.0f)) {
        tw->subMode = 11;
    }
}

} // namespace

// Two runs along the pit, each with a leap if the player is met on the way. Sub-modes 3 and 4 run,
// 5 and 6 leap and return to 4, 11 and 12 dive at the far end, and 9 and 10 bring the head back up
// for the second run.
void CoilraxStatePass(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    const Vec3 p = PlayerPosition();
    switch (tw->subMode) {
    case 0:
        ClearAction(w);
        Counter(tw) = 0;
        w->counter = 0;
        tw->subMode = 1;
        break;
    case 1:
        // Holds until the camera reports ready, then takes the signal back so that it serves for
        // one attack.
        if (!CoilraxCameraReady) break;
        CoilraxCameraReady = 0;
        w->sideBits = p.x >= 0.0f ? 2u : 0u;
        // The head starts at the end of the pit on the player's half, in the lane on the player's
        // side.
        Place(tw, {p.x >= 0.0f ? 100.0f : -100.0f, -150.0f, p.z <= 0.0f ? -550.0f : 550.0f});
        tw->subMode = 3;
        break;
    case 3:
        // The direction comes from the end the head stands at, so the same step starts the first
        // run and the run back.
        w->velocity = {0.0f, 0.0f, tw->position.z <= 0.0f ? 16.0f : -16.0f};
        tw->subMode = 4;
        [[fallthrough]];
    case 4: PassRun(tw, w); break;
    case 5:
        w->phaseAngle = 0;
        // Slower forward motion during the leap; the sign carries the direction through it.
        w->velocity.z = Sign(w->velocity.z > 0.0f) * 3.3333333f;
        w->flags |= kCoilraxLeap;
        PlaySound(kRiseSound, tw, 0, 0);
        PlayCoilraxVoice(8);
        tw->subMode = 6;
        break;
    case 6: {
        const Vec3 before = tw->position;
        const int32_t was = w->phaseAngle;
        // Half a sine wave at 273 a pass: 121 passes take the angle beyond 0x7FFF. The height goes
        // from -150 up to 90 and back, while z advances about 403, so a leap begun 200 before the
        // player comes down about 200 past where they stood.
        w->phaseAngle += 273;
        tw->position.y = 240.0f * kvSin(w->phaseAngle) - 150.0f;
        tw->position.z += w->velocity.z;
        // The heading comes from the step really taken, since the height is set from the sine and
        // not from velocity.y.
        FaceCoilraxMotion(tw, {0.0f, tw->position.y - before.y, tw->position.z - before.z}, 546);
        if (was <= 0x7FFF && w->phaseAngle > 0x7FFF) {
            w->flags &= ~kCoilraxLeap;
            // Back to run speed in the same direction; a player who has got ahead again can set
            // off another leap.
            w->velocity.z = Sign(w->velocity.z > 0.0f) * 16.0f;
            tw->subMode = 4;
        }
        break;
    }
    case 11:
        // Straight down, with 0.01 left in z so that the direction of the run survives for the
        // heading and for the reversal in sub-mode 9.
        w->velocity = {0.0f, -16.0f, Sign(w->velocity.z > 0.0f) * 0.01f};
        ++w->counter;
        tw->subMode = 12;
        break;
    case 12:
        Move(tw, w);
        FaceCoilraxMotion(tw, w->velocity, 1092);
        if (tw->position.y < -550.0f) {
            // The counter went up at the start of this dive, so it is 1 after the first run and 2
            // after the second.
            if (w->counter >= 2) NextCoilraxAttack(task);
            else tw->subMode = 9;
        }
        break;
    case 9:
        // Reversing both parts sends the head up the way it came and faces it back along the pit.
        // At 16 a pass the dive ends at -566, and 26 passes later the head is at -150 again.
        w->velocity.y = -w->velocity.y;
        w->velocity.z = -w->velocity.z;
        tw->subMode = 10;
        break;
    case 10:
        Move(tw, w);
        FaceCoilraxMotion(tw, w->velocity, 7281);
        if (tw->position.y >= -150.0f) tw->subMode = 3;
        break;
    default: break;
    }
}

// ---- the bolt ----

void CoilraxStateBolt(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    const Vec3 p = PlayerPosition();
    // The side is fixed in sub-mode 0. A player who crosses over during the pause of 120 passes
    // still finds the head on the old side.
    const bool side = (w->sideBits & 2) != 0;
    switch (tw->subMode) {
    case 0:
        ClearAction(w);
        w->sideBits = p.x >= 0.0f ? 2u : 0u;
        Counter(tw) = 0;
        tw->subMode = 1;
        break;
    case 1:
        if (Wait(tw, 120)) tw->subMode = 3;
        break;
    case 3:
        Place(tw, {side ? 50.0f : -50.0f, -550.0f, p.z});
        w->goal = {side ? 60.0f : -60.0f, 80.0f, p.z};
        // The goal is overwritten with the player's position while the head aims, so the z of the
        // rise is kept apart for the way out.
        w->point = {0.0f, 0.0f, p.z}; // the z the exits keep
        CoilraxCameraStep = 1;
        tw->subMode = 4;
        break;
    case 4: {
        // A pitch of 0xC000 points the head straight up.
        tw->rotation.x = 0xC000;
        tw->rotation.y = side ? 0x4000 : 0xC000;
        const float was = tw->position.y;
        tw->position.y += 10.0f;
        tw->position.x += side ? 0.1f : -0.1f;
        // The old and new heights are compared so that the sound plays on the one pass that
        // crosses -100.
        if (was < -100.0f && tw->position.y >= -100.0f) PlaySound(kRiseSound, tw, 0, 0);
        if (tw->position.y >= w->goal.y) tw->subMode = 5;
        break;
    }
    case 5:
        // The pitch is taken once, from the player's height and distance in x. Sub-mode 8 goes on
        // following the player in yaw but leaves this pitch as it is.
        w->targetAngle = CoilraxPitchOf({0.0f, p.y - tw->position.y, std::fabs(p.x - tw->position.x)});
        tw->subMode = 6;
        [[fallthrough]];
    case 6:
        tw->rotation.x = StepCoilraxAngle(tw->rotation.x, w->targetAngle, 1092);
        // Tests for equality, so it relies on the angle step stopping exactly on its target.
        if (tw->rotation.x == w->targetAngle) tw->subMode = 7;
        break;
    case 7:
        // This pause counts down: 90 passes of following the player before the shot is prepared.
        Counter(tw) = 90;
        tw->subMode = 8;
        [[fallthrough]];
    case 8:
        w->goal = {p.x, w->goal.y, p.z};
        tw->rotation.y = StepCoilraxAngle(tw->rotation.y, CoilraxYawOf(w->goal.x - tw->position.x, w->goal.z - tw->position.z), 728);
        if (--Counter(tw) == 0) tw->subMode = 9;
        break;
    case 9: {
        Counter(tw) = 0;
        // The glow gives 30 passes of warning. The head no longer turns from here on, so the bolt
        // leaves from the pose the glow was made in.
        CreateCoilraxEffect(CoilraxChargeGlowExec, CoilraxMouthPoint(tw));
        PlaySound(kChargeSound, tw, 0, 0);
        tw->subMode = 10;
        break;
    }
    case 10:
        if (Wait(tw, 30)) tw->subMode = 11;
        break;
    case 11: {
        const Vec3 mouth = CoilraxMouthPoint(tw);
        CreateCoilraxBolt(1, &mouth);
        Counter(tw) = 0;
        tw->subMode = 12;
        break;
    }
    case 12:
        if (Wait(tw, 120)) tw->subMode = 13;
        break;
    case 13:
        // Out to the side at the height of 80 first, then down to -550 at the same x and z.
        w->goal = {side ? 500.0f : -500.0f, 80.0f, w->point.z};
        CoilraxCameraStep = 1;
        PlayCoilraxVoice(5);
        tw->subMode = 14;
        [[fallthrough]];
    // Both legs share this call; the mode is 14 on the way to the side and 15 on the way down.
    case 14:
    case 15:
        LeaveByTwoGoals(task, {w->goal.x, -550.0f, w->goal.z}, 16.0f, 15);
        break;
    default: break;
    }
}

// ---- the sweep ----

namespace {

// Indexed by sideBits: bit 1 picks the x side, bit 0 the z end. A player at x -10, z 20 gives 1,
// so the head starts at -260, -300, 680.
constexpr Vec3 kSweepStart[4] = {{-260.0f, -300.0f, -680.0f}, {-260.0f, -300.0f, 680.0f}, {260.0f, -300.0f, -680.0f},
                                 {260.0f, -300.0f, 680.0f}};

void SweepRun(Task* task, TaskWork* tw, CoilraxWork* w) {
    const Vec3 p = PlayerPosition();
    // The move comes first, so the tests below use the position and velocity of this pass.
    if (MoveTowardGoal(tw, w, &w->goal, 1456, 4.0f)) {
        tw->subMode = 11;
        return;
    }
    const float vz = w->velocity.z, z = tw->position.z;
    // Shots need the player more than 60 ahead of the head along its run.
    const bool ahead = (vz > 0.0f && z + 60.0f < p.z) || (vz < 0.0f && p.z < z - 60.0f);
    if (ahead) {
        // The counter advances only on passes with the player ahead. The first such pass fires at
        // once, with the voice, and every 20th after it fires again; at speed 4 that is about one
        // bolt per 80 of travel.
        if (w->counter % 20 == 0) {
            const Vec3 mouth = CoilraxMouthPoint(tw);
            CreateCoilraxBolt(2, &mouth);
            if (w->counter == 0) PlayCoilraxVoice(1);
        }
        ++w->counter;
    }
    // Once the player is behind the head there is nothing left to aim at, and the exit begins
    // before the goal is reached.
    if ((vz > 0.0f && p.z < z) || (vz < 0.0f && z <= p.z)) tw->subMode = 11;
    (void)task;
}

} // namespace

void CoilraxStateSweep(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    const Vec3 p = PlayerPosition();
    // Read before the switch, so in sub-mode 3 these still hold the old sides. That step therefore
    // indexes the table with the new bits, and sx and sz are used from the next pass on.
    const float sx = (w->sideBits & 2) ? 1.0f : -1.0f, sz = (w->sideBits & 1) ? 1.0f : -1.0f;
    switch (tw->subMode) {
    case 0:
        ClearAction(w);
        Counter(tw) = 0;
        tw->subMode = 1;
        break;
    case 1:
        if (Wait(tw, 120)) tw->subMode = 3;
        break;
    case 3: {
        // Unlike the bolt, the sides are chosen after the pause, from where the player is now.
        w->sideBits = (p.x >= 0.0f ? 2u : 0u) | (p.z >= 0.0f ? 1u : 0u);
        Place(tw, kSweepStart[w->sideBits & 3]);
        CoilraxCameraStep = 1;
        tw->subMode = 5;
        break;
    }
    case 5:
        w->goal = {sx * 260.0f, 70.0f, sz * 640.0f};
        PlaySound(kRiseSound, tw, 0, 0);
        tw->subMode = 6;
        [[fallthrough]];
    case 6:
        if (MoveTowardGoal(tw, w, &w->goal, 0x4000, 4.0f)) tw->subMode = 7;
        break;
    case 7:
        w->targetYaw = 0;
        // Turn back along the pit: from the end at positive z the run goes towards negative z.
        tw->rotation.y = (w->sideBits & 1) ? 0x8000 : 0;
        tw->subMode = 8;
        [[fallthrough]];
    case 8:
        tw->rotation.x = StepCoilraxAngle(tw->rotation.x, 0, 182);
        if (tw->rotation.x == 0) {
            // From z 640 to -360, or the mirror of it: about 250 passes at speed 4 unless the
            // player is passed first.
            w->goal = {sx * 260.0f, 70.0f, -sz * 360.0f};
            w->counter = 0;
            tw->subMode = 10;
        }
        break;
    case 10: SweepRun(task, tw, w); break;
    case 11:
        w->goal = {sx * 560.0f, 200.0f, -sz * 360.0f};
        tw->subMode = 12;
        [[fallthrough]];
    case 12:
    case 13:
        // Out over the side and up to 200, then down to -400 a further 100 out.
        LeaveByTwoGoals(task, {sx * 660.0f, -400.0f, -sz * 360.0f}, 8.0f, 13);
        break;
    default: break;
    }
}

// ---- the energy blast ----

namespace {

// A strike on the cockpit or the head ends the blast early.
void BeamStruck(TaskWork* tw, CoilraxWork* w, int32_t lock) {
    if (lock > 0) LockCoilraxControl(lock);
    // A strike clears the count of blasts that makes BeamCharge show its hint.
    CoilraxBeamTries = 0;
    CoilraxLightFlashHeld = 0;
    CoilraxCameraStep = 1;
    // Sub-mode 17 undoes the flags, collision shapes and sound of the blast, so a strike goes
    // there instead of straight to the next attack.
    tw->subMode = 17;
    (void)w;
}

void BeamPath(TaskWork* tw, const CoilraxWork* w) {
    const bool side = (w->sideBits & 2) != 0;
    const float s = side ? 1.0f : -1.0f;
    // The path crosses to the other side of the pit while rising from 40 to 90. Its first point is
    // the goal of the rise in BeamOpen, so the head sets off from where it hangs.
    const float x[5] = {100.0f * s, 80.0f * s, 0.0f, -20.0f * s, -90.0f * s};
    const float y[5] = {40.0f, 40.0f, 50.0f, 60.0f, 90.0f};
    // Count and points have to be filled in before InitCoilraxSpline prepares the curve from them.
    CoilraxPath.count = 5;
    for (int i = 0; i < 5; ++i) {
        CoilraxPath.x[i] = x[i];
        CoilraxPath.y[i] = y[i];
        CoilraxPath.z[i] = tw->position.z;
    }
    InitCoilraxSpline(&CoilraxPath);
}

void BeamCharge(Task* task, TaskWork* tw, CoilraxWork* w) {
    if (Hit(tw, w)) {
        BeamStruck(tw, w, 150);
        return;
    }
    ++Counter(tw);
    // After a retry, the third blast in a row without a strike brings the hint at pass 10;
    // otherwise a voice plays halfway, at pass 210.
    if (GetStageRetryCount() > 0 && CoilraxBeamTries >= 3) {
        if (Counter(tw) == 10) ShowCoilraxHint(1);
    } else if (Counter(tw) == 210) {
        PlayCoilraxVoice(3);
    }
    // The 420th pass ends the blast.
    if (Counter(tw) > 419) tw->subMode = 15;
    (void)task;
}

void BeamLeave(Task* task, TaskWork* tw, CoilraxWork* w) {
    // A strike this late still locks control and clears the count, but the retreat goes on
    // unchanged.
    if (Hit(tw, w)) {
        LockCoilraxControl(150);
        CoilraxBeamTries = 0;
        CoilraxLightFlashHeld = 0;
    }
    switch (tw->subMode) {
    case 18:
        RewindActionFrame(w);
        // Back up to the vertical pitch set in sub-mode 17, rising 4 a pass meanwhile.
        tw->rotation.x = StepCoilraxAngle(tw->rotation.x, w->targetAngle, 728);
        tw->position.y += 4.0f;
        if (tw->rotation.x == w->targetAngle) tw->subMode = 19;
        break;
    case 19:
        w->goal = {0.0f, -400.0f, tw->position.z};
        tw->subMode = 20;
        [[fallthrough]];
    case 20:
        if (MoveTowardGoal(tw, w, &w->goal, 546, 4.0f)) {
            // Collision went off in sub-mode 17 and has to come back before the next attack, which
            // would otherwise start without it.
            w->flags &= ~kCoilraxCollisionOff;
            NextCoilraxAttack(task);
        }
        break;
    default: break;
    }
}

void BeamOpen(Task* task, TaskWork* tw, CoilraxWork* w) {
    const Vec3 p = PlayerPosition();
    const float s = (w->sideBits & 2) ? 1.0f : -1.0f;
    switch (tw->subMode) {
    case 0:
        // The mouth action is set up here but does not advance until sub-mode 8, once the head is
        // up and level.
        w->action = CoilraxData.mouthOpen;
        w->shapeMotion = CoilraxData.mouthShape;
        w->frame = 0.0f;
        w->frameStep = 1.0f;
        w->sideBits = p.x >= 0.0f ? 2u : 0u;
        // Counts this blast as a try from the start; a strike at any later stage sets it back to
        // 0.
        ++CoilraxBeamTries;
        tw->subMode = 1;
        break;
    case 1:
        w->goal = {s * 110.0f, -200.0f, p.z};
        tw->subMode = 2;
        break;
    case 2:
        Place(tw, w->goal);
        tw->subMode = 3;
        break;
    case 3:
        // A rise of 240 at 4 a pass, about 60 passes, drifting 10 inwards.
        w->goal = {s * 100.0f, 40.0f, tw->position.z};
        tw->rotation.y = s > 0.0f ? 0xC000 : 0x4000;
        tw->rotation.x = 0xC000;
        PlaySound(kRiseSound, tw, 0, 0);
        tw->subMode = 4;
        [[fallthrough]];
    case 4:
        if (MoveStraightToward(&tw->position, &w->goal, 4.0f)) tw->subMode = 6;
        break;
    case 6:
        // From 0xC000, 16 steps of 0x400 reach 0x10000, which the mask turns into 0. A step that
        // does not divide 0x4000 evenly would miss the test below and keep the head spinning.
        tw->rotation.x = (tw->rotation.x + 0x400) & 0xFFFF;
        if (tw->rotation.x == 0) tw->subMode = 7;
        break;
    case 7:
        PlaySound(kMouthSound, tw, 0, 0);
        tw->subMode = 8;
        [[fallthrough]];
    case 8:
        if (AdvanceActionFrame(w)) tw->subMode = 9;
        break;
    default: break;
    }
    (void)task;
}

} // namespace

void CoilraxStateBeam(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    if (tw->subMode <= 8) {
        BeamOpen(task, tw, w);
        return;
    }
    switch (tw->subMode) {
    case 9: {
        Task* cockpit = CreateTask(kTaskWork | kTaskSmallWork, 2, CoilraxCockpitExec);
        // The attack goes on even if no task could be made for the cockpit.
        if (cockpit != nullptr) cockpit->work->position = tw->position;
        w->flags |= kCoilraxCockpitOut | kCoilraxBeamCharge;
        SetMouthShapes(tw, true);
        Counter(tw) = 0;
        PlayCoilraxVoice(2);
        tw->subMode = 10;
        break;
    }
    case 10:
        if (Hit(tw, w)) {
            BeamStruck(tw, w, 60);
            break;
        }
        // The cockpit stays exposed for CoilraxOpenTime passes before the head moves off.
        if (++Counter(tw) >= CoilraxOpenTime) tw->subMode = 11;
        break;
    case 11:
        BeamPath(tw, w);
        w->t = 0.0f;
        PlaySound(kRiseSound, tw, 0, 0);
        tw->subMode = 12;
        break;
    case 12: {
        if (Hit(tw, w)) {
            // No control lock for a strike on the way across, unlike the 60 passes before it and
            // the 150 after it.
            BeamStruck(tw, w, 0);
            break;
        }
        w->t += 1.0f / 90.0f;
        Vec3 at;
        // The sum of many 1/90 steps can end slightly above 1, so the curve is read at 1 at most.
        EvalCoilraxSpline(&CoilraxPath, std::min(w->t, 1.0f), &at);
        // The step has to be taken before the position is overwritten, or the heading would have
        // no motion to follow.
        const Vec3 v{at.x - tw->position.x, at.y - tw->position.y, at.z - tw->position.z};
        tw->position = at;
        FaceCoilraxMotion(tw, v, 910);
        // The charge flag drops at about pass 63 of 90, before the beam itself begins in sub-mode
        // 13.
        if (w->t >= 0.7f && w->t < 1.0f) w->flags &= ~kCoilraxBeamCharge;
        if (w->t >= 1.0f) tw->subMode = 13;
        break;
    }
    case 13:
        CreateCoilraxEffect(CoilraxBeamExec, CoilraxMouthPoint(tw));
        w->flags |= kCoilraxChainCoils | kCoilraxBeamActive;
        Counter(tw) = 0;
        PlaySound(kBeamSound, tw, 1, 0);
        tw->subMode = 14;
        break;
    case 14: BeamCharge(task, tw, w); break;
    case 15:
        w->action = CoilraxData.mouthClose;
        w->shapeMotion = CoilraxData.mouthShape;
        w->frame = 0.0f;
        w->frameStep = 1.0f;
        w->flags &= ~kCoilraxBeamActive;
        tw->subMode = 16;
        break;
    case 16:
        // A strike while the mouth closes still counts, and it skips the shock ring that a
        // completed close releases.
        if (Hit(tw, w)) {
            BeamStruck(tw, w, 150);
            break;
        }
        if (AdvanceActionFrame(w)) {
            CreateCoilraxEffect(CoilraxShockRingExec, CoilraxMouthPoint(tw));
            tw->subMode = 17;
        }
        break;
    case 17:
        // The common end of a full and an interrupted blast. All four flags are cleared together
        // because a strike can come at a stage where any of them is still set.
        w->flags &= ~(kCoilraxCockpitOut | kCoilraxBeamActive | kCoilraxBeamCharge | kCoilraxChainCoils);
        w->flags |= kCoilraxCollisionOff;
        SetMouthShapes(tw, false);
        w->targetAngle = 0xC000;
        // Ends the beam sound started in sub-mode 13, which belongs to this same record.
        StopSoundByOwner(tw);
        tw->subMode = 18;
        break;
    default: BeamLeave(task, tw, w); break;
    }
}

// ---- the peek ----

void CoilraxStatePeek(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    const Vec3 p = PlayerPosition();
    const float x = (w->sideBits & 2) ? 260.0f : -260.0f, sz = (w->sideBits & 1) ? 1.0f : -1.0f;
    switch (tw->subMode) {
    case 0:
        ClearAction(w);
        // Drops a hit left over from the last attack.
        tw->flags &= static_cast<uint16_t>(~kCoilraxHitBit);
        Counter(tw) = 0;
        tw->subMode = 1;
        break;
    case 1:
        if (Wait(tw, 30)) tw->subMode = 3;
        break;
    case 3:
        // The z bit is set for a player at z 0 or below, so the head comes up at the far end: a
        // player at z -200 gives 730. The line below reads the new bits because x and sz were
        // taken from the old ones.
        w->sideBits = (p.x >= 0.0f ? 2u : 0u) | (p.z <= 0.0f ? 1u : 0u);
        Place(tw, {(w->sideBits & 2) ? 260.0f : -260.0f, -300.0f, (w->sideBits & 1) ? 730.0f : -730.0f});
        CoilraxCameraStep = 1;
        tw->subMode = 5;
        break;
    case 5:
        w->goal = {x, 80.0f, sz * 680.0f};
        PlaySound(kRiseSound, tw, 0, 0);
        tw->subMode = 6;
        [[fallthrough]];
    case 6:
        if (MoveTowardGoal(tw, w, &w->goal, 0x4000, 4.0f)) {
            // Up to the height of 80 first, then 100 along the pit towards the middle.
            w->goal = {x, 80.0f, sz * 580.0f};
            tw->subMode = 7;
        }
        break;
    case 7:
        if (MoveTowardGoal(tw, w, &w->goal, 2184, 4.0f)) NextCoilraxAttack(task);
        break;
    default: break;
    }
}

// ---- the crawl ----

namespace {

void CrawlAlong(Task* task, TaskWork* tw, CoilraxWork* w) {
    const Vec3 p = PlayerPosition();
    const float vz = w->velocity.z;
    // The pods take turns: pod 0 on even counts, pod 1 on odd ones.
    const int pod = w->counter % 2;
    if (tw->subMode == 8) {
        // The pod is sent out if the player is more than 150 ahead. Nearer than that no command is
        // given, and sub-mode 9 finds the pod free and moves on to the other.
        if ((vz > 0.0f && tw->position.z + 150.0f < p.z) || (vz < 0.0f && p.z < tw->position.z - 150.0f))
            SetPodCommand(pod, kCoilraxPodCommand);
        if (GetStageRetryCount() > 0 && w->counter == 3 && w->attackPhase == 4 && !(CoilraxVoicesPlayed & 1u))
            ShowCoilraxHint(3);
        // A pass in sub-mode 8 only gives the command; the head itself advances in sub-mode 9.
        tw->subMode = 9;
        return;
    }
    // The pod has finished, so the next one is due. The tests below may still replace this
    // sub-mode, so an end of the crawl wins over another command.
    if (!PodHasCommand(pod)) {
        ++w->counter;
        tw->subMode = 8;
    }
    tw->position.z += vz;
    // Looks 120 ahead of the head, one panel's spacing, so the crawl stops before a gap. A strike
    // ends it as well.
    if (IsCoilraxPanelAt(tw->position.x, tw->position.z + (vz > 0.0f ? 120.0f : -120.0f)) == 0 || Hit(tw, w)) {
        tw->subMode = 12;
    } else if ((vz > 0.0f && tw->position.z > p.z) || (vz < 0.0f && tw->position.z < p.z)) {
        // The head has passed the player: stop here and wait out any hit pause before folding up.
        tw->subMode = 10;
    }
    if ((w->flags & kCoilraxPlayerOnPod) && !CoilraxHintPlaying) PlayCoilraxVoiceOnce(0);
    (void)task;
}

} // namespace

void CoilraxStateCrawl(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    const Vec3 p = PlayerPosition();
    switch (tw->subMode) {
    case 0:
        ClearAction(w);
        tw->flags &= static_cast<uint16_t>(~kCoilraxHitBit);
        // The attack does not place the head; it starts from wherever the last one left it.
        w->sideBits = (p.x >= 0.0f ? 2u : 0u) | (tw->position.z <= p.z ? 1u : 0u);
        if (CoilraxHitPoints == 1) PlayCoilraxVoiceOnce(6);
        tw->subMode = 2;
        break;
    case 2:
        tw->rotation.x = StepCoilraxAngle(tw->rotation.x, 0, 364);
        if (tw->rotation.x == 0) tw->subMode = 3;
        break;
    case 3:
        SetPodCommand(0, kCoilraxPodCommand);
        SetPodCommand(1, kCoilraxPodCommand);
        tw->subMode = 4;
        break;
    case 4:
        // Both pods have to finish their first command before the cockpit comes out.
        if (!PodHasCommand(0) && !PodHasCommand(1)) tw->subMode = 5;
        break;
    case 5: {
        w->action = CoilraxData.crawl;
        w->frame = 0.0f;
        w->frameStep = 0.5f;
        Task* cockpit = CreateTask(kTaskWork | kTaskSmallWork, 2, CoilraxCrawlCockpitExec);
        if (cockpit != nullptr) cockpit->work->position = tw->position;
        w->flags |= kCoilraxCrawling;
        PlaySound(kMouthSound, tw, 0, 0);
        tw->subMode = 6;
        break;
    }
    case 6:
        if (AdvanceActionFrame(w)) tw->subMode = 7;
        break;
    case 7:
        w->counter = 0;
        // Towards the player, at 1 a pass.
        w->velocity = {0.0f, 0.0f, tw->position.z - p.z <= 0.0f ? 1.0f : -1.0f};
        PlayCoilraxVoice(1);
        tw->subMode = 8;
        break;
    case 8:
    case 9: CrawlAlong(task, tw, w); break;
    case 10:
    case 11:
        if (CoilraxHitPause < 1) tw->subMode = 12;
        break;
    case 12:
        w->action = CoilraxData.crawl;
        // The action now runs backwards at twice the rate it opened with.
        w->frameStep = 1.0f;
        SetPodCommand(0, kCoilraxPodRetract);
        SetPodCommand(1, kCoilraxPodRetract);
        w->flags &= ~kCoilraxCrawling;
        PlaySound(kMouthSound, tw, 0, 0);
        tw->subMode = 13;
        break;
    case 13:
        if (RewindActionFrame(w)) {
            Counter(tw) = 0;
            tw->subMode = 14;
        }
        break;
    case 14:
    case 15:
        if (Wait(tw, 120)) tw->subMode = 16;
        break;
    case 16: {
        const bool behind = tw->position.z <= p.z;
        // The player may have changed sides during the crawl, so both bits are taken again for the
        // way out.
        w->sideBits = (p.x >= 0.0f ? 2u : 0u) | (behind ? 1u : 0u);
        // Retreats away from the player: a head at or below the player's z goes to -480, otherwise
        // to 480.
        w->goal = {(w->sideBits & 2) ? 560.0f : -560.0f, 200.0f, behind ? -480.0f : 480.0f};
        CoilraxCameraStep = 1;
        PlaySound(kRiseSound, tw, 0, 0);
        tw->subMode = 17;
        break;
    }
    case 17:
        if (MoveTowardGoal(tw, w, &w->goal, 2184, 4.0f)) tw->subMode = 18;
        break;
    case 18:
    case 19:
        // Beyond the side the head is put straight down at -400, with no second leg.
        Place(tw, {w->goal.x, -400.0f, w->goal.z});
        NextCoilraxAttack(task);
        break;
    default: break;
    }
}

// ---- the circle ----

void CoilraxStateCircle(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    const Vec3 p = PlayerPosition();
    switch (tw->subMode) {
    case 0: {
        ClearAction(w);
        // The walkway on the side away from the player.
        const float x = p.x <= 0.0f ? 260.0f : -260.0f;
        static constexpr float kY[6] = {-400.0f, 0.0f, 0.0f, 0.0f, 0.0f, -400.0f};
        static constexpr float kZ[6] = {840.0f, 600.0f, 480.0f, -480.0f, -600.0f, -840.0f};
        const bool ahead = tw->position.z >= 0.0f;
        CoilraxPath.count = 6;
        for (int i = 0; i < 6; ++i) {
            CoilraxPath.x[i] = x;
            CoilraxPath.y[i] = kY[i];
            // The path starts at the end the head is nearer to. The heights read the same in both
            // directions, so only z has to be reversed.
            CoilraxPath.z[i] = ahead ? kZ[i] : kZ[5 - i];
        }
        InitCoilraxSpline(&CoilraxPath);
        w->t = 0.0f;
        Counter(tw) = 0;
        tw->subMode = 1;
        break;
    }
    case 1:
        if (Wait(tw, 60)) {
            CoilraxCameraStep = 1;
            if (!CoilraxHintPlaying) {
                // This line is played directly, so its bit is set by hand; it is skipped while a
                // hint is playing.
                CoilraxVoicesPlayed |= 1u << 7;
                PlayVoice(171);
            }
            tw->subMode = 3;
        }
        break;
    case 3: {
        // About 300 passes from one end to the other.
        w->t += 1.0f / 300.0f;
        Vec3 at;
        EvalCoilraxSpline(&CoilraxPath, std::min(w->t, 1.0f), &at);
        const Vec3 v{at.x - tw->position.x, at.y - tw->position.y, at.z - tw->position.z};
        tw->position = at;
        FaceCoilraxMotion(tw, v, 728);
        // Called every pass, so each panel falls as the head comes to it.
        BreakCoilraxPanelAt(tw->position.x, tw->position.z);
        if (w->t >= 1.0f) {
            // Set at the end of the path, before the next attack is chosen.
            CoilraxPhaseAdvance = 1;
            NextCoilraxAttack(task);
        }
        break;
    }
    default: break;
    }
}

// ---- the burst ----

void CoilraxStateBurst(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    const Vec3 p = PlayerPosition();
    // Holds the bit as it stood before this pass, which is why sub-mode 1 reads its own copy after
    // setting it.
    const bool near = (w->sideBits & 1) != 0;
    switch (tw->subMode) {
    case 0:
        ClearAction(w);
        tw->flags &= static_cast<uint16_t>(~kCoilraxHitBit);
        tw->subMode = 1;
        break;
    case 1: {
        const float x = p.x >= 0.0f ? 260.0f : -260.0f;
        const float mid = FindCoilraxPanelMidZ(x);
        // No panel is left on the player's walkway to burst through.
        if (mid == kCoilraxNoPanel) {
            NextCoilraxAttack(task);
            break;
        }
        // Bit 0 is set when the player is at or above the middle of what is left of the walkway.
        w->sideBits = (p.x >= 0.0f ? 2u : 0u) | (mid <= p.z ? 1u : 0u);
        const bool low = (w->sideBits & 1) != 0;
        // The search starts at the end away from the player and goes towards them.
        w->goal = {x, -200.0f, low ? -420.0f : 420.0f};
        while (IsCoilraxPanelAt(w->goal.x, w->goal.z) == 0) {
            // Panel centres lie 120 apart from -420 to 420, eight to a walkway. With the panels at
            // -420 and -300 gone, a search from below stops at -180.
            w->goal.z += low ? 120.0f : -120.0f;
            if (w->goal.z < -420.0f || w->goal.z > 420.0f) break;
        }
        // The break above leaves just the loop, so running off the end is tested again here.
        if (w->goal.z < -420.0f || w->goal.z > 420.0f) {
            NextCoilraxAttack(task);
            break;
        }
        tw->subMode = 2;
        break;
    }
    case 2:
        Place(tw, w->goal);
        tw->subMode = 3;
        break;
    case 3:
        Counter(tw) = 0;
        CoilraxCameraStep = 1;
        tw->subMode = 4;
        break;
    case 4:
        if (Wait(tw, 90)) tw->subMode = 5;
        break;
    case 5:
        // Moves 60 towards the player while rising, which brings the head under the joint between
        // two panels: from -420 to -360.
        w->goal = {tw->position.x, -100.0f, near ? tw->position.z + 60.0f : tw->position.z - 60.0f};
        tw->rotation.x = 0xC000;
        tw->rotation.y = near ? 0 : 0x8000;
        PlaySound(kRiseSound, tw, 0, 0);
        tw->subMode = 6;
        break;
    case 6:
        if (MoveStraightToward(&tw->position, &w->goal, 4.0f)) tw->subMode = 9;
        break;
    case 9:
        w->goal = {tw->position.x, 80.0f, tw->position.z};
        // The two panels beside the joint break on successive passes, z + 60 now and z - 60 next.
        // For a head at -360 those are -300 and -420.
        BreakCoilraxPanelAt(tw->position.x, tw->position.z + 60.0f);
        RequestCoilraxCameraShake();
        StartRumbleTimed(0, 1);
        tw->subMode = 10;
        break;
    case 10:
        BreakCoilraxPanelAt(tw->position.x, tw->position.z - 60.0f);
        tw->subMode = 11;
        break;
    case 11:
        // Up through the gap from -100 to 80, about 45 passes.
        if (MoveStraightToward(&tw->position, &w->goal, 4.0f)) NextCoilraxAttack(task);
        break;
    default: break;
    }
}
