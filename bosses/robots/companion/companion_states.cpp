// The stage robot's states: dropping in, standing, looking around and
// turning, chasing and jumping, walking in, being knocked back, stamping,
// leaving, and the laser and arm sequence after it spotted the player.
#include <algorithm>
#include <cmath>

#include "bosses/robots/companion/companion.h"
#include "bosses/robots/companion/companion_local.h"
#include "characters/ryn/ryn.h"
#include "core/game_random.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/sound/sound_effects.h"
#include "player/player_slots.h"

namespace {

// The three limits ending in 2 are compared with DistanceToPlayer2, a squared distance, so they
// stand for 100, 150 and 200 units.
constexpr float kChaseNear2 = 10000.0f;
constexpr float kAttackRange2 = 22500.0f;
constexpr float kArmRange2 = 40000.0f;
constexpr float kTopSpeed = 1.25f;
// Angles run 0 to 65535 for a full turn, so 16384 is 90 degrees.
constexpr int32_t kQuarterTurn = 16384;

MotionStateRecord& M() { return Graxrob.motion; }
// A motion plays once the record has taken it (no other one is asked for).
bool Plays(uint16_t m) { return M().current == m && M().requested == m; }
// Only the wish is stored here: Plays is false for the old motion at once, and true for the new
// one only after the record has taken it.
void Request(uint16_t m) { M().requested = m; }
// Starts a motion at once at a frame, without blending in.
void StartAt(uint16_t m, float frame) {
    // All three fields change together, so Plays(m) already holds in the same call.
    M().requested = M().current = M().previous = m;
    M().frame = frame;
}

const TaskWork* P0() { return PlayerTaskWorks[0]; }
bool PlayerHigh(const TaskWork* tw) { return P0()->position.y - tw->position.y > 20.0f; }
int32_t ToPlayer(const TaskWork* tw) { return HeadingOf(P0()->position.x - tw->position.x, P0()->position.z - tw->position.z); }
// A player exactly a quarter turn off the heading already counts as behind.
bool PlayerBehind(const TaskWork* tw) {
    return AngleAbsDiff(tw->rotation.y, ToPlayer(tw)) >= static_cast<uint32_t>(kQuarterTurn);
}
void Rumble() { StartRumbleTimed(0, 8); }

// Gives the index of the last frame of kMotionTurnBack, or 0 without an action or motion. With 40
// frames it returns 39, and LookAround then starts at 38.
float Motion16LastFrame() {
    const Action* a = GraxrobData.actions[kMotionTurnBack];
    return (a != nullptr && a->motion != nullptr) ? static_cast<float>(a->motion->frameCount) - 1.0f : 0.0f;
}

void Dust(const TaskWork* tw, float size) {
    const Vec3 v{Random01() - 0.5f, -Random01() * 0.5f, Random01() - 0.5f};
    SpawnSpriteFxSpin(&tw->position, &v, size);
}

// Also serves as the landing state: drops, jumps and cancelled attacks all end up here. Nothing is
// decided without ground contact, and a vertical speed of 0.1 or more only gives the landing sound
// and rumble, leaving the choice to a later call.
void Stand(TaskWork* tw) {
    MoveRobot(tw);
    if (!(tw->flags & kRobotGroundContact)) return;
    if (std::fabs(tw->scale.y) >= 0.1f) {
        RobotSound(tw, 806);
        Rumble();
    } else if (PlayerBehind(tw)) {
        // LookAround tests for exactly 30 to give its opening mark and sound, so the two numbers
        // must stay equal.
        tw->workIntA = 30;
        Request(kMotionTurnAround);
        tw->mode = kRobotLookAround;
    } else {
        tw->workIntA = 120;
        Request(kMotionRunning);
        tw->mode = kRobotChase;
    }
}

// Works in two steps tied to the playing motion: count down in kMotionLookAround and pick a turn,
// then run kMotionTurnBack backwards and hand over to the body turn. Calls while another motion
// plays change nothing.
void LookAround(Task* task) {
    TaskWork* tw = task->work;
    if (Plays(kMotionLookAround)) {
        if (tw->workIntA == 30) {
            CreateSightMark({tw->position.x, tw->position.y + 15.0f, tw->position.z});
            RobotSound(tw, 804);
            Graxrob.sightFlag = 0;
        }
        if (--tw->workIntA > 0) return;
        // Above 0.9 aggression the turn is always aimed at the player, give or take 8192 (45
        // degrees); otherwise half the turns are random. rotation.x holds the wanted turn relative
        // to the heading, and rotation.z how much of it the body has made.
        if (Graxrob.aggression <= 0.9f && Random01() < 0.5f)
            tw->rotation.x = static_cast<int32_t>(Random01() * 65536.0f) & 0xFFFF;
        else
            tw->rotation.x = AngleDiff(tw->rotation.y, ToPlayer(tw)) + static_cast<int32_t>((Random01() - 0.5f) * 16384.0f);
        tw->rotation.z = 0;
        Graxrob.reverseFrame = Motion16LastFrame() - 1.0f;
        StartAt(kMotionTurnBack, Graxrob.reverseFrame);
    } else if (Plays(kMotionTurnBack)) {
        if (StepGraxrobMotionFrame(-1.0f)) return;
        tw->mode = kRobotTurnBody;
        RobotSound(tw, 816);
    }
}

// Speeds up while the counter runs, then brakes by 0.1 a call. From 1.25 the speed falls below
// zero on the 13th braking call, and only then is the next state chosen.
void Chase(TaskWork* tw) {
    const float d2 = DistanceToPlayer2(tw);
    --tw->workIntA;
    // Zeroing the counter ends the run early. It only falls from here, so braking cannot turn back
    // into running within this chase.
    if (PlayerHigh(tw) || ((tw->flags & kRobotWallContact) && d2 < kChaseNear2) ||
        (GetRynStateByte(0) != 0 && d2 < 400.0f && !PlayerBehind(tw)))
        tw->workIntA = 0;
    if (tw->workIntA > 0) {
        tw->scale.x = std::min(kTopSpeed, tw->scale.x + 0.04f);
        // Within 100 units the heading is kept, so the robot runs on straight instead of circling
        // the player.
        if (d2 > kChaseNear2) tw->rotation.y = AngleApproach(tw->rotation.y, ToPlayer(tw), 1024);
    } else {
        tw->scale.x -= 0.1f;
        if (tw->scale.x < 0.0f) {
            tw->scale.x = 0.0f;
            // Each finished chase raises the chance of a stamp by an eighth: from 0 it reaches 1
            // after eight chases. A stamp halves it, and spotting the player resets it.
            Graxrob.aggression = std::min(1.0f, Graxrob.aggression + 0.125f);
            if (d2 < kAttackRange2 && Random01() < Graxrob.aggression) {
                Request(kMotionStampWindUp);
                tw->mode = kRobotStamp;
                Graxrob.aggression *= 0.5f;
            } else {
                tw->mode = kRobotStand;
                // The jump has no state of its own: it sets the speeds and lets Stand carry the
                // robot until it lands.
                if (PlayerHigh(tw)) {
                    tw->scale.x = 1.0f;
                    tw->scale.y = 4.0f;
                    RobotSound(tw, 815);
                    for (int i = 0; i < 5; ++i) Dust(tw, 1.0f);
                }
            }
        }
    }
    MoveRobot(tw);
}

void WalkIn(TaskWork* tw) {
    if (--tw->workIntA > 0) {
        tw->scale.x = 3.0f;
    } else {
        // Braking from 3.0 reaches exactly 0 on the sixth call, which is not below zero, so the
        // state ends on the seventh.
        tw->scale.x -= 0.5f;
        if (tw->scale.x < 0.0f) {
            tw->scale.x = 0.0f;
            tw->mode = kRobotStand;
            RobotSound(tw, 1294);
        }
    }
    MoveGraxrob(tw);
}

// The motions set the length of this state: it lasts until kMotionStand plays, however soon the
// robot stops sliding.
void Knocked(TaskWork* tw) {
    if (Plays(kMotionStand)) {
        tw->mode = kRobotStand;
        return;
    }
    MoveRobot(tw);
    // Sliding speed is lost only on the ground; in the air the push keeps its full strength.
    if (tw->flags & kRobotGroundContact) {
        tw->scale.x *= 0.9f;
        tw->scale.z *= 0.9f;
    }
    if (Plays(kMotionKnockedForward) || Plays(kMotionKnockedBack)) {
        const Vec3 at{tw->position.x + (Random01() - 0.5f) * 16.0f, tw->position.y - 8.0f,
                      tw->position.z + (Random01() - 0.5f) * 16.0f};
        const Vec3 still{0.0f, 0.0f, 0.0f};
        SpawnSpriteFxSpin(&at, &still, 1.0f);
    }
    if ((Plays(kMotionUpFromForward) || Plays(kMotionUpFromBack)) && M().frame < 1.0f) RobotSound(tw, 819);
    if (std::hypot(tw->scale.x, tw->scale.y) > 0.5f) {
        RobotSound(tw, 808);
        Rumble();
    }
}

void Stamp(TaskWork* tw) {
    if (Plays(kMotionStand)) {
        tw->mode = kRobotStand;
        return;
    }
    // The window is one frame wide, so a motion advancing a whole frame per call makes one ring; a
    // slower one would make several.
    if (!Plays(kMotionStamp) || M().frame < 8.0f || M().frame >= 9.0f) return;
    // The heading becomes radians to place the ring 15 units out: heading 0 puts it at x - 15,
    // heading 16384 at z + 15.
    const float a = static_cast<float>(tw->rotation.y & 0xFFFF) * (6.283185307179586f / 65536.0f);
    CreateShockRing({tw->position.x - std::cos(a) * 15.0f, tw->position.y - 12.0f, tw->position.z + std::sin(a) * 15.0f});
    RobotSound(tw, 806);
    RobotSound(tw, 749);
}

// Returns true when the robot deleted itself.
bool Leave(Task* task) {
    TaskWork* tw = task->work;
    Graxrob.lockFlag = 0;
    tw->scale.y = std::min(4.0f, tw->scale.y + 0.2f);
    MoveGraxrob(tw);
    Dust(tw, 1.0f);
    if (--tw->workIntA > 0) return false;
    // The sound is stopped first, while its owner still exists. The robot held in GraxrobHandle
    // goes through DeleteGraxrob, any other one is simply freed.
    StopSoundByOwner(tw);
    if (GraxrobHandle == task) DeleteGraxrob();
    else FreeTask(task);
    return true;
}

// Closing in while it aims: slowing near the player, else speeding up.
void Approach(TaskWork* tw) {
    if (DistanceToPlayer2(tw) <= 1600.0f) {
        tw->scale.x = std::max(0.0f, tw->scale.x - 0.1f);
    } else {
        tw->scale.x += 0.04f;
        // Past 0.625 the speed jumps straight to the top: from rest, 15 calls give 0.6 and the
        // 16th gives 1.25.
        if (tw->scale.x > 0.625f) tw->scale.x = kTopSpeed;
    }
}

void Spotted(TaskWork* tw) {
    if (Plays(kMotionStand)) {
        tw->scale.x = 0.0f;
        tw->workIntA = 120;
        Request(kMotionLaser);
        tw->mode = kRobotLaser;
        return;
    }
    Approach(tw);
    const int frame = static_cast<int>(M().frame);
    // The frame is cut to a whole number, so the sound falls on frames 0, 8, 16 and 24.
    if (M().frame < 30.0f && frame % 8 == 0) RobotSound(tw, 803);
    MoveRobot(tw);
}

// The counter has two uses: time left for the beam from frame 19 on, then the frame shown while
// kMotionLaserEnd is run backwards from 14. The lock decides whether the arm follows.
void Laser(Task* task) {
    TaskWork* tw = task->work;
    if (Plays(kMotionLaser)) {
        if (M().frame < 1.0f) ResetGraxrobLaserAim();
        if (M().frame >= 19.0f) {
            if (--tw->workIntA > 0) {
                UpdateGraxrobLaser(task);
                // A lock shortens the beam: one gained with 100 left cuts it to 60, while one
                // gained at 40 changes nothing.
                if (Graxrob.lockFlag && tw->workIntA > 60) tw->workIntA = 60;
            } else {
                tw->workIntA = 14;
                StartAt(kMotionLaserEnd, 14.0f);
            }
            PlaySound3D(817, tw, 1, 0, 2);
        }
    } else if (Plays(kMotionLaserEnd)) {
        if (--tw->workIntA >= 1) M().frame = static_cast<float>(tw->workIntA);
        else Request(kMotionStand);
    } else if (Plays(kMotionStand)) {
        if (Graxrob.lockFlag) {
            tw->workIntA = 180;
            Request(kMotionArmWindUp);
            tw->mode = kRobotArmWindUp;
            Graxrob.armStatus = kArmWindUp;
        } else {
            tw->mode = kRobotStand;
        }
    }
    Approach(tw);
    MoveRobot(tw);
    // This comes last so that it overrides the branches above, even a switch to kRobotArmWindUp
    // made in this same call.
    if (DistanceToPlayer2(tw) > kAttackRange2 || PlayerHigh(tw) || GetRynStateByte(0) == 1) {
        Graxrob.lockFlag = 0;
        tw->mode = kRobotStand;
    }
}

void ArmWindUp(Task* task) {
    TaskWork* tw = task->work;
    if (Plays(kMotionArmThrow) && M().frame >= 16.0f) {
        // The arm flies only if the lock has held until frame 16 of the throw and the launch
        // returns 0; otherwise the robot goes back to standing.
        if (Graxrob.lockFlag && LaunchGraxrobArm(task) == 0) {
            RobotSound(tw, 807);
            tw->workIntA = 60;
            tw->mode = kRobotArmOut;
        } else {
            tw->mode = kRobotStand;
        }
    }
    if (Graxrob.lockFlag && DistanceToPlayer2(tw) > kArmRange2) Graxrob.lockFlag = 0;
}

void ArmOut(Task* task) {
    TaskWork* tw = task->work;
    // The 60 set by ArmWindUp allows 59 calls of reaching out; the 60th falls through to the
    // return below.
    if (--tw->workIntA > 0) {
        if (Graxrob.lockFlag && DistanceToPlayer2(tw) > kArmRange2) {
            Graxrob.lockFlag = 0;
            return;
        }
        const int32_t status = ExtendGraxrobArm(task);
        if (status == kArmReachedPlayer || status == kArmPassedTarget || status == kArmTooFar) {
            Graxrob.lockFlag = 0;
            StopSoundByOwner(tw);
            PlaySoundVolume(805, tw, 1, 0);
            tw->workIntA = 180;
            tw->mode = kRobotArmBack;
        }
        return;
    }
    Graxrob.lockFlag = 0;
    tw->workIntA = 180;
    tw->mode = kRobotArmBack;
}

void ArmBack(Task* task) {
    if (RetractGraxrobArm(task) != kArmHome) return;
    StopSoundByOwner(task->work);
    task->work->mode = kRobotStand;
}

} // namespace

// Turns the upper body by up to 2048 (11.25 degrees) a call and reports done once less than one
// step is left. For a target of 15000 it stops at 14336, and the feet turn by that amount.
bool TurnBodyStep(TaskWork* tw) {
    tw->rotation.z = static_cast<int32_t>(AngleApproach(tw->rotation.z, tw->rotation.x, 2048));
    SetBodyTurnNodes(tw->rotation.z);
    return AngleAbsDiff(tw->rotation.z, tw->rotation.x) < 2048;
}

bool TurnFeetStep(TaskWork* tw) {
    const int32_t before = tw->rotation.z;
    tw->rotation.z = static_cast<int32_t>(AngleApproach(tw->rotation.z, 0, 2048));
    // The heading gains what the body twist loses, so the upper body keeps facing the same way:
    // heading 1000 with twist 16384 becomes 3048 with 14336.
    tw->rotation.y = (tw->rotation.y + AngleDiff(tw->rotation.z, before)) & 0xFFFF;
    SetBodyTurnNodes(tw->rotation.z);
    return AngleAbsDiff(tw->rotation.z, 0) < 2048;
}

// True comes only from Leave and means the task is gone, so the caller must not touch it
// afterwards.
bool RunGraxrobState(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kRobotDrop:
        if (--tw->workIntA <= 0) {
            tw->scale = {0.0f, -1.0f, 0.0f};
            tw->mode = kRobotStand;
        }
        break;
    case kRobotStand: Stand(tw); break;
    case kRobotLookAround: LookAround(task); break;
    case kRobotTurnBody:
        if (TurnBodyStep(tw)) {
            tw->mode = kRobotTurnFeet;
            RobotSound(tw, 816);
        }
        break;
    case kRobotTurnFeet:
        if (TurnFeetStep(tw)) {
            tw->workIntA = 120 + static_cast<int32_t>(Random01() * 60.0f);
            Request(kMotionRunning);
            tw->mode = kRobotChase;
        }
        break;
    case kRobotChase:
        Chase(tw);
        // Tested after Chase, so spotting the player replaces whatever state Chase has just
        // picked, a stamp included.
        if (GraxrobCanAttack(task) == 1) {
            CreateAlertMark(task);
            RobotSound(tw, 804);
            Request(kMotionSpotting);
            Graxrob.aggression = 0.0f;
            tw->mode = kRobotSpotted;
        }
        break;
    case kRobotWalkIn: WalkIn(tw); break;
    case kRobotKnockedBack: case kRobotKnockedForward: Knocked(tw); break;
    case kRobotStamp: Stamp(tw); break;
    case kRobotLeaving: return Leave(task);
    case kRobotSpotted: Spotted(tw); break;
    case kRobotLaser: Laser(task); break;
    case kRobotArmWindUp: ArmWindUp(task); break;
    case kRobotArmOut: ArmOut(task); break;
    case kRobotArmBack: ArmBack(task); break;
    default: break;
    }
    return false;
}
