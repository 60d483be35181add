// The first form's actions: walk, jump, arm attack, hit, sink and rise,
// spin attack, perch, the two swims, shove, knock-off and resume. Each runs
// while the boss's mode byte holds its number, with the sub-mode as its step;
// step 255 is its closing call.
#include "bosses/murko/form0/murko0.h"

#include <algorithm>
#include <cmath>

#include "bosses/common/boss_actions.h"
#include "bosses/common/boss_helpers.h"
#include "bosses/common/life_gauge.h"
#include "core/flow/stage.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/ground_query.h"
#include "objects/small_work_block.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"
#include "bosses/murko/murko_players.h"

// Step functions for the boss's actions, each run once per pass through RunAction on the task, its
// work and its body record. A step asks for a motion with Request, waits until Playing sees it,
// then moves the boss, his collision shapes and the fight's counters. An action hands over by
// writing BossNextAction; Murko0Exec compares that with the mode after the handler has run, makes
// the closing call if it is still due, and sets the step back to 0. BossFollowUpAction carries a
// choice across an action in between, such as the spin that comes after a rise. The jump kind also
// outlives a change of action, so whoever selects a jump writes it first.
const Vec3 Murko0PoleTops[kMurko0PoleTops] = {{220.0f, 65.0f, 440.0f}, {190.0f, 65.0f, 390.0f}, {160.0f, 65.0f, 340.0f},
                                              {320.0f, 65.0f, 260.0f}, {220.0f, 65.0f, 260.0f}, {350.0f, 65.0f, 390.0f},
                                              {380.0f, 65.0f, 340.0f}, {320.0f, 65.0f, 440.0f}};

namespace {

constexpr uint8_t kEnd = kMurko0Closing;
// Peak height above the take-off point, indexed by jump kind, so a kind must stay within 0 to 4.
constexpr float kJumpHeights[5] = {30.0f, 10.0f, 140.0f, 20.0f, 30.0f};
// These four must change together: JumpSteps finds the flight time from kGravityTerm and
// kFlightScale but the height on each pass from kHalfGravity, so a mismatch would end the flight
// away from the target.
constexpr float kGravityTerm = 0.054444443f;   // twice the gravity per pass
constexpr float kHalfGravity = 0.013611111f;
constexpr float kGravity = 0.027222222f;
constexpr float kFlightScale = 36.734695f;      // 1 / gravity
constexpr float kWalkStep = 0.6f;
constexpr float kMeltStep = 111.111115f;        // 90 passes to 10000
constexpr float kRiseStep = 55.555557f;         // 180 passes to 10000
constexpr float kMeltEnd = 10000.0f;
// Passes after which the swim to the player ends even if the target was not reached, so the boss
// cannot stay under water for good.
constexpr int kSwimGiveUp = 240;

// The boss's motion work: its fall and knock-off velocity.
struct Murko0MotionWork {
    Vec3 velocity;
};
// The record is laid over the task's fixed motion-work bytes, so a larger one would write past
// them.
static_assert(sizeof(Murko0MotionWork) <= MotionWork::kBytes);

// Dereferences the motion work untested; RunAction has already checked it.
Vec3& Velocity(Task* task) { return task->motionWork->As<Murko0MotionWork>()->velocity; }

// An action's steps, on the boss's task, its work and its body record.
using ActionSteps = void (*)(Task* task, TaskWork* tw, MurkoBodyWork* w);

// Runs an action's steps once the boss has its body record (from the end of
// its first pass on).
void RunAction(Task* task, ActionSteps steps) {
    MurkoBodyWork* w = SmallWorkRecord<MurkoBodyWork>(task);
    if (w != nullptr && task->motionWork != nullptr) steps(task, task->work, w);
}

// A reference, so assigning to it moves the action on. Murko0Exec sets it to 0 when the mode
// changes.
uint8_t& Step(TaskWork* tw) { return tw->subMode; }
// One counter shared by the walk, arm, spin, shove and knock-off steps. Each sets it before
// counting, since a value from the previous action may still be there.
int16_t& Timer(TaskWork* tw) { return tw->spareHalf; }
// Chosen by the action that selects the jump and kept through any action in between: 2 and 3 aim
// at a pole top, 4 at a point in the arena, the rest halfway to the player.
uint8_t& JumpKind(TaskWork* tw) { return tw->objectBytes[0]; }
// Passes flown so far, the n of the height formula in JumpSteps.
int16_t& JumpCounter(TaskWork* tw) { return tw->workSignedHalvesA[0]; }
int16_t& FlightTime(TaskWork* tw) { return tw->workSignedHalvesA[1]; }

// Only records the wish. Steps that depend on the motion test Playing on later passes before they
// go on.
void Request(MurkoBodyWork* w, uint16_t motion) { w->motion.requested = motion; }
bool Playing(const MurkoBodyWork* w, uint16_t motion) { return w->motion.current == motion; }

// The ground under a point, probed from 4 above; no ground and below-zero
// ground count as 0.
float GroundUnder(float x, float y, float z) { return std::max(GetGroundHeightAt(x, y + 4.0f, z, nullptr), 0.0f); }

float DistanceXZ(const Vec3& a, const Vec3& b) { return GetDistanceXZ(&a, &b); }

// The queued follow-up, when one is queued; the action that was interrupted
// (or the walk) otherwise. Using the queue empties it (0): a follow-up left
// over from an earlier action would send a later one round in a loop. A
// request made meanwhile (a hit during the action) stands.
void EndWithFollowUp(uint8_t self, uint8_t fallback) {
    // Another action has already been chosen, for instance by a hit, so both that choice and the
    // queued follow-up are left alone.
    if (BossNextAction != self) return;
    const uint8_t queued = BossFollowUpAction;
    // 0 means nothing is queued. A follow-up equal to the closing action is dropped too, as it
    // would restart the same action.
    BossNextAction = queued != self && queued != 0 ? queued : fallback;
    BossPreviousAction = self;
    BossFollowUpAction = 0;
}

// Hides or shows the arm nodes of the body model. While they are hidden during a throw,
// UpdateMurko0Arms draws the stretched arm in their place. The list ends at a null pointer.
void ShowArm(bool shown) {
    for (ObjectNode** p = Murko0Fight.armNodes; *p != nullptr; ++p) {
        if (shown)
            (*p)->flags &= ~kNodeNoDraw;
        else
            (*p)->flags |= kNodeNoDraw;
    }
}

void MoveForward(TaskWork* tw, float step) {
    tw->position.x += kvCos(tw->rotation.y) * step;
    tw->position.z += kvSin(tw->rotation.y) * step;
    // Murko0Exec spends this distance on ripples: at 0.6 per pass it passes 5 on the ninth pass
    // (5.4), a ripple is made and the sum returns to 0.
    MurkoTravelDistance += step;
}

// MeltAction passes entry 1, the body sphere, so the shape rises or sinks with the body.
void SetCylinderCentre(TaskWork* tw, int entry, float y) {
    CollisionInfo* info = tw->collision;
    if (info != nullptr && info->entries != nullptr && info->entryCount > entry) info->entries[entry].centre.y = y;
}

// Sink and rise share their steps; rising runs the melt backwards.
void MeltAction(Task* task, TaskWork* tw, MurkoBodyWork* w, bool rising, uint8_t self) {
    // Can be null, so each use below tests it; the steps then still run to their end without the
    // melt effect.
    MeltList* melt = Murko0Fight.melt;
    switch (Step(tw)) {
    case 0:
        // Set 5 leaves just the body sphere on, with the head and claw disabled.
        SetMurko0CollisionSet(tw, 5);
        Request(w, 0);
        Step(tw) = 1;
        break;
    case 1:
        TurnTowardPlayer(tw, w);
        if (Playing(w, 0)) {
            // Assigned rather than or-ed, so a leftover flag such as kMurkoArmThrown is dropped as
            // well.
            w->flagsB = kMurkoMelting | kMurkoDrawLiquid | kMurkoDrawBody;
            // The liquid is drawn from this pass on but has no size until step 2 works out a
            // scale.
            w->bodyScale = {0.0f, 0.0f, 0.0f};
            if (melt != nullptr) {
                melt->amount = 1.0f;
                melt->state = 1;
            }
            w->meltCounter = 0.0f;
            Step(tw) = 2;
        }
        break;
    case 2: {
        TurnTowardPlayer(tw, w);
        w->meltCounter += kRiseStep;
        // The square root makes the change fast at first and slow at the end. After 45 of the 180
        // passes the counter is 2500 and r is already 0.5; at 10000 it is 1.
        const float r = std::sqrt(w->meltCounter) * 0.01f;
        const float amount = rising ? 1.0f - r : r;
        // Rising takes the amount from 1 to 0, which lifts the centre from 0 to 7.5, the height
        // the entry has in the collision table.
        SetCylinderCentre(tw, 1, (1.0f - amount) * 7.5f);
        if (melt != nullptr) melt->amount = amount;
        // At amount 0.5 the liquid is about 1.17 wide and 0.7 high; at 1 it is 1.4 on each axis,
        // and at 0 it is flat but still 0.93 wide.
        w->bodyScale = {(amount + 2.0f) * 0.46666667f, amount * 1.4f, (amount + 2.0f) * 0.46666667f};
        if (w->meltCounter >= kMeltEnd) Step(tw) = kEnd;
        break;
    }
    default:
        if (melt != nullptr) {
            melt->state = 4;
            // Run here directly because Murko0Display runs the melt only while kMurkoMelting is
            // set, and that flag is cleared just below.
            WaterBodyExec(melt);
        }
        EndWithFollowUp(self, kMurko0Walk);
        if (rising) {
            // After rising the body stays drawn and the liquid goes; after sinking it is the other
            // way round. The ring, which HitSteps switches off, comes back with the body.
            w->flagsB &= static_cast<uint16_t>(~(kMurkoDrawLiquid | kMurkoMelting));
            WaterRingVisible = 1;
        } else {
            w->flagsB &= static_cast<uint16_t>(~(kMurkoDrawBody | kMurkoMelting));
        }
        return;
    }
    // Reached on each pass of steps 0 to 2; the closing branch returns before it.
    PlaySoundAt(341, task, 1, 0, 1, tw->position.x, tw->position.y, tw->position.z);
}

} // namespace

// Compares squared distances, which order the same as real ones. The result points into the table
// and is not null; on a tie the earlier entry wins. A boss standing on a pole gets that same pole
// back, which JumpSteps checks for.
const Vec3* FindNearestPoleTop(const Vec3* from) {
    const Vec3* best = &Murko0PoleTops[0];
    float bestD = DistanceSquared3(from, best);
    for (const Vec3& top : Murko0PoleTops) {
        const float d = DistanceSquared3(from, &top);
        if (d < bestD) {
            best = &top;
            bestD = d;
        }
    }
    return best;
}

// Sets w->target 60 units from the arena centre, on the side opposite the player, and returns the
// heading from the centre to it in 65536ths of a turn. With the player at +x of the centre the
// angle is 32768 and the target lies at -60 in x. Without a player the angle is 0.
int32_t PickArenaPointTowardPlayer(MurkoBodyWork* w) {
    const Vec3& centre = CurrentMurkoKindRecord->arenaCentre;
    const TaskWork* p = MurkoPlayerWork(0);
    const int32_t a = p != nullptr ? static_cast<int32_t>(std::atan2(centre.z - p->position.z, centre.x - p->position.x) *
                                                          65536.0f / 6.2831855f)
                                   : 0;
    w->target = {centre.x + kvCos(a) * 60.0f, centre.y, centre.z + kvSin(a) * 60.0f};
    return a;
}

// Step 1 waits for the walk motion, 2 walks on the ground, 3 falls and 4 climbs a ledge; 2 to 4
// all keep moving forward. The decision to attack is not made here but in ChooseMurko0Attack after
// this has run.
static void WalkSteps(Task* task, TaskWork* tw, MurkoBodyWork* w) {
    switch (Step(tw)) {
    case 0:
        SetMurko0CollisionSet(tw, 0);
        // Restarts the wait that Murko0ShouldAttack counts before a long-range throw.
        Murko0Fight.walkAttackTimer = 0;
        Request(w, 2);
        Murko0Fight.walkSound = 0;
        Step(tw) = 1;
        break;
    case 1:
        // Clears the hold flag too. While it is set Murko0Exec does not update the motion, and
        // motion 2 would not arrive.
        BossMotionStatus = 0;
        if (Playing(w, 2)) Step(tw) = 2;
        break;
    case kEnd: return;
    default: {
        MoveForward(tw, kWalkStep);
        // Once in 256 passes.
        if ((w->passCounter & 0xFF) == 0) {
            SpawnWaterDrops(tw, 8, 0.5f, 1.0f);
            AddMurko0Wobble(0.7f);
        }
        // Probed after the move, so the height tests below use the ground at the new place.
        const float g = GroundUnder(tw->position.x, tw->position.y, tw->position.z);
        if (Step(tw) == 2) {
            // Set while on the ground and cleared for falls and climbs. Murko0ShouldAttack
            // requires it, so no throw starts in mid-air.
            w->flagsA |= kMurkoRipples;
            TurnTowardPlayer(tw, w);
            if (tw->position.y - 1.0f <= g) {
                // Looks 5 units ahead. A rise of more than 1 becomes a climb; smaller ones are
                // followed by the snap to g.
                const float g2 = GroundUnder(tw->position.x + kvCos(tw->rotation.y) * 5.0f, tw->position.y,
                                             tw->position.z + kvSin(tw->rotation.y) * 5.0f);
                if (g2 > tw->position.y + 1.0f) {
                    Timer(tw) = 6;
                    // Spreads the climb over six passes: a ledge 6 units up gives 1 unit per pass.
                    w->fallSpeed = (g2 - tw->position.y) / 6.0f;
                    w->target.y = g2;
                    Step(tw) = 4;
                    w->flagsA &= static_cast<uint16_t>(~kMurkoRipples);
                } else {
                    tw->position.y = g;
                }
            } else {
                Step(tw) = 3;
                w->fallSpeed = 0.0f;
                w->flagsA &= static_cast<uint16_t>(~kMurkoRipples);
            }
        } else if (Step(tw) == 3) {
            // The fall has its own acceleration, apart from the jump constants: drops of 0.1, 0.2
            // and 0.3 make 0.6 after three passes.
            w->fallSpeed -= 0.1f;
            tw->position.y += w->fallSpeed;
            if (tw->position.y <= g) {
                tw->position.y = g;
                Step(tw) = 2;
                SpawnWaterDrops(tw, 8, 1.0f, 0.0f);
                AddMurko0Wobble(1.5f);
            }
        } else {
            --Timer(tw);
            tw->position.y += w->fallSpeed;
            // The timer ends the climb even if rounding leaves him just short, and the snap makes
            // the height exact.
            if (tw->position.y >= w->target.y || Timer(tw) <= 0) {
                tw->position.y = w->target.y;
                Step(tw) = 2;
            }
        }
        break;
    }
    }
    // Counts in all steps but the closing one, so the sound comes every 31 passes.
    if (++Murko0Fight.walkSound > 30) {
        Murko0Fight.walkSound = 0;
        PlaySoundEx(756, task, 0, 0, 120, tw);
    }
}

void Murko0WalkAction(Task* task) { RunAction(task, WalkSteps); }

// Step 0 fixes the target and the flight time, 1 goes up, 2 comes down and 3 has landed. Pole
// jumps end by the pass count and land exactly on the table's point; the others end where the
// ground probe meets them.
static void JumpSteps(Task* task, TaskWork* tw, MurkoBodyWork* w) {
    const TaskWork* player = MurkoPlayerWork(0);
    const bool toPole = (JumpKind(tw) & 2) != 0 && JumpKind(tw) != 4;
    switch (Step(tw)) {
    case 0: {
        SetMurko0CollisionSet(tw, 0);
        // The whole flight is computed from this take-off point, so it must not change before
        // landing.
        w->ownPoint = tw->position;
        w->flagsA &= static_cast<uint16_t>(~kMurkoRipples);
        // Caps the kind because it indexes kJumpHeights.
        uint8_t kind = std::min<uint8_t>(JumpKind(tw), 4);
        // Without a player this target stays for the kinds that aim at him, and the boss hops on
        // the spot.
        Vec3 target = tw->position;
        if (kind == 2 || kind == 3) {
            const Vec3* top = FindNearestPoleTop(&tw->position);
            // Exact comparison works because a pole landing copies the table's coordinates into
            // the position.
            if (top->x == w->ownPoint.x || top->z == w->ownPoint.z) {
                // Already standing on that pole: down toward the player instead.
                kind = 1;
                if (player != nullptr)
                    target = {(tw->position.x + player->position.x) * 0.5f, player->position.y,
                              (tw->position.z + player->position.z) * 0.5f};
            } else {
                target = *top;
            }
        } else if (kind == 4) {
            PickArenaPointTowardPlayer(w);
            target = w->target;
            target.y = GroundUnder(target.x, tw->position.y, target.z);
        } else if (player != nullptr) {
            // Aims halfway to the player; the height comes from the ground there, not from him.
            target = {(tw->position.x + player->position.x) * 0.5f, 0.0f, (tw->position.z + player->position.z) * 0.5f};
            target.y = GroundUnder(target.x, tw->position.y, target.z);
        }
        // Stored back because later passes and PoleSteps read the kind, which may have become 1
        // above.
        JumpKind(tw) = kind;
        w->target = target;
        // Launch speed for the wanted peak, from u squared = 2 * gravity * height. A height of 140
        // gives about 2.76.
        const float u = std::sqrt(kJumpHeights[kind] * kGravityTerm);
        const float rise = target.y - w->ownPoint.y;
        // Held at 0 when the target is higher than the peak, so the root stays real and the flight
        // time becomes the time to the peak.
        const float root = std::sqrt(std::max(u * u - rise * kGravityTerm, 0.0f));
        // The later of the two moments when the arc crosses the target's height. From 0 to a pole
        // top at 65 with kind 2, u is 2.76 and root 2.02, which gives 175 passes. At least 1, as
        // it is divided by.
        FlightTime(tw) = static_cast<int16_t>(std::max((u + root) * kFlightScale, 1.0f));
        // Holds the constant launch speed here, not a speed that changes during the flight.
        w->fallSpeed = u;
        JumpCounter(tw) = 0;
        PlaySoundAtPos(337, task, 1, 0, tw->position.x, tw->position.y, tw->position.z);
        Request(w, 6);
        Step(tw) = 1;
        return;
    }
    case kEnd: return;
    default: break;
    }
    const bool pole = JumpKind(tw) == 2 || JumpKind(tw) == 3;
    (void)toPole;
    if (Step(tw) == 1 || Step(tw) == 2) {
        TurnTowardPlayer(tw, w);
        const float T = static_cast<float>(std::max<int16_t>(FlightTime(tw), 1));
        tw->position.x += (w->target.x - w->ownPoint.x) / T;
        tw->position.z += (w->target.z - w->ownPoint.z) / T;
        const float before = tw->position.y;
        const auto n = static_cast<float>(JumpCounter(tw));
        // Computed afresh from the take-off point instead of added up, so rounding does not build
        // up over a long flight.
        tw->position.y = w->ownPoint.y + w->fallSpeed * n - n * n * kHalfGravity;
        Velocity(task).y = tw->position.y - before;
        ++JumpCounter(tw);
        if (Step(tw) == 1) {
            // On the first pass n is 0 and the height is unchanged, so this does not fire until
            // the peak has passed.
            if (tw->position.y < before) {
                Request(w, 7);
                Step(tw) = 2;
            }
        } else if (!pole) {
            const float g = GroundUnder(tw->position.x, tw->position.y, tw->position.z);
            if (tw->position.y <= g) {
                tw->position.y = g;
                Step(tw) = 3;
                SpawnWaterDrops(tw, 8, 1.0f, 0.0f);
                AddMurko0Wobble(1.5f);
            } else if (tw->position.y <= g + 10.0f) {
                Request(w, 9);
                // Forgets the end of an earlier motion; the landed step waits for this flag and
                // would otherwise leave at once.
                BossMotionStatus &= static_cast<uint8_t>(~kBossMotionEnded);
            }
        } else {
            if (JumpCounter(tw) >= FlightTime(tw)) {
                // The exact copy is what lets the next jump recognise the pole he stands on.
                tw->position = w->target;
                // Leaves the flight; the hand-over happens on the next pass.
                Step(tw) = 3;
            } else if (JumpCounter(tw) + 20 >= FlightTime(tw)) {
                // The landing motion is asked for during the last 20 passes before touchdown.
                Request(w, 10);
            }
        }
        return;
    }
    // Landed.
    if (pole) {
        BossNextAction = kMurko0Pole;
    } else if (BossMotionStatus & kBossMotionEnded) {
        w->flagsA |= kMurkoRipples;
        BossNextAction = kMurko0Walk;
    }
}

void Murko0JumpAction(Task* task) { RunAction(task, JumpSteps); }

// Decides between another throw and leaving the pole. Each visit makes one decision on its second
// pass, and the arm attack returns here through armReturn.
static void PoleSteps(Task*, TaskWork* tw, MurkoBodyWork* w) {
    if (Step(tw) == 0) {
        Request(w, 1);
        BossMotionStatus &= static_cast<uint8_t>(~kBossMotionHold);
        if (JumpKind(tw) == 2) {
            // Filled on the first arrival only. Kind 2 turns into 3, so coming back from a throw
            // does not refill it, and he gets at most five throws.
            Murko0Fight.perchCounter = 5;
            JumpKind(tw) = 3;
        }
        Step(tw) = 1;
        return;
    }
    if (Step(tw) == kEnd) return;
    TurnTowardPlayer(tw, w);
    const TaskWork* p = MurkoPlayerWork(0);
    if (Murko0Fight.perchCounter == 0) {
        JumpKind(tw) = 1;
        BossNextAction = kMurko0Jump;
    } else if (p != nullptr && DistanceXZ(tw->position, p->position) >= 80.0f) {
        // From a pole, the nearest top is the one he stands on, so JumpSteps turns this kind into
        // 1 and brings him down toward the player.
        JumpKind(tw) = 3;
        BossNextAction = kMurko0Jump;
    } else {
        // One throw per visit, so the distance to the player is checked again before the next.
        BossActionRepeat = 1;
        --Murko0Fight.perchCounter;
        BossNextAction = kMurko0Arm;
    }
}

void Murko0PoleAction(Task* task) { RunAction(task, PoleSteps); }

// Steps 1 and 2 play the wind-up, 3 aims, 4 stretches the arm, 5 draws it back and 6 counts the
// throws. Amount runs from 0 to 1 and back; UpdateMurko0Arms turns it into the arm's length and
// the claw's position.
static void ArmAttackSteps(Task* task, TaskWork* tw, MurkoBodyWork* w) {
    const TaskWork* p = MurkoPlayerWork(0);
    const bool high = tw->position.y > kMurko0PerchHeight;
    switch (Step(tw)) {
    case 0:
        SetMurko0CollisionSet(tw, 1);
        Timer(tw) = 0;
        Amount(w) = 0.0f;
        w->flagsA &= static_cast<uint16_t>(~kMurkoArmOut);
        // Taken once at the start; repeated throws re-enter at step 1 and keep it.
        Murko0Fight.armReturn = BossPreviousAction == kMurko0Pole ? kMurko0Pole : kMurko0Walk;
        [[fallthrough]];
    case 1:
        Request(w, 3);
        BossMotionStatus &= static_cast<uint8_t>(~(kBossMotionEnded | kBossMotionHold));
        Step(tw) = 2;
        break;
    case 2:
        TurnTowardPlayer(tw, w);
        if ((BossMotionStatus & kBossMotionEnded) && Playing(w, 4)) {
            // Holding stops the motion update in Murko0Exec, so the pose freezes while he aims.
            BossMotionStatus |= kBossMotionHold;
            Timer(tw) = high ? 15 : 30;
            Step(tw) = 3;
            CreateMurkoSplash(&Murko0Fight.claw[0]);
            PlaySoundAtPos(333, task, 1, 0, tw->position.x, tw->position.y, tw->position.z);
        }
        break;
    case 3:
        // Aim follows the player until six passes are left, then stays fixed, which leaves him
        // time to dodge. On the ground that is 24 aimed passes out of 30, on a perch 9 out of 15.
        if (Timer(tw) > 6 && p != nullptr) {
            TurnTowardPlayer(tw, w);
            const float dx = p->position.x - tw->position.x, dy = p->position.y - tw->position.y,
                        dz = p->position.z - tw->position.z;
            const float flat = std::sqrt(dx * dx + dz * dz);
            // Pitch in 65536ths of a turn, positive when the player is lower: one as far below as
            // he is away gives about 8192.
            w->ownPitch = -static_cast<int32_t>(std::atan2(dy, flat) * 65536.0f / 6.2831855f);
            w->ownDistance = std::sqrt(dx * dx + dy * dy + dz * dz);
            SpawnMurkoFragments(&Murko0Fight.claw[0], 2);
        }
        if (--Timer(tw) <= 0) {
            BossMotionStatus &= static_cast<uint8_t>(~kBossMotionHold);
            Amount(w) = 0.0f;
            Step(tw) = 4;
            w->flagsA |= kMurkoArmOut;
            SpawnWaterDrops(tw, 8, 1.0f, 0.0f);
            AddMurko0Wobble(1.5f);
            PlaySoundEx(334, task, 0, 207, 120, tw);
            // Reaches the player's distance however near he stands.
            const float distance = std::max(w->ownDistance, 1.0f);
            w->ownDistance = distance;
            // Amount per pass, divided by the distance so that the reach grows at the same speed
            // near or far. At distance 70 the arm needs about 24 passes, or 16 from a perch.
            Murko0Fight.extensionSpeed = 2.9166667f / distance * (high ? 1.5f : 1.0f);
        }
        break;
    case 4:
        if ((BossMotionStatus & kBossMotionEnded) && Playing(w, 5)) {
            BossMotionStatus |= kBossMotionHold;
            // The normal arm goes as the thrown flag comes on, so it is not drawn twice.
            ShowArm(false);
            w->flagsB |= kMurkoArmThrown;
        }
        if (w->flagsB & kMurkoArmThrown) {
            SpawnTasksAlongSegment(&Murko0Fight.claw[0], &Murko0Fight.clawPrevious[0], 0);
            Amount(w) += Murko0Fight.extensionSpeed;
            if (Amount(w) >= 1.0f) {
                Amount(w) = 1.0f;
                Step(tw) = 5;
            }
        }
        break;
    case 5:
        Amount(w) -= Murko0Fight.extensionSpeed;
        if (Amount(w) <= 0.0f) {
            Amount(w) = 0.0f;
            BossMotionStatus &= static_cast<uint8_t>(~kBossMotionHold);
            Step(tw) = 6;
            ShowArm(true);
            w->flagsB &= static_cast<uint16_t>(~kMurkoArmThrown);
        }
        break;
    case 6:
        // The repeat count is the total number of throws: 2 gives two, as the first one is counted
        // here as well.
        if (--BossActionRepeat > 0)
            Step(tw) = 1;
        else
            Step(tw) = kEnd;
        break;
    // Also reached when a hit breaks off the throw, so it puts the arm back whatever state it was
    // left in.
    default:
        w->flagsA &= static_cast<uint16_t>(~kMurkoArmOut);
        ShowArm(true);
        w->flagsB &= static_cast<uint16_t>(~kMurkoArmThrown);
        for (int k : {kMurko0ArmRoot, 34, 35})
            if (ObjectNode* n = Murko0Node(k)) n->scale.x = 1.0f;
        // With few hit points a spin has been queued and wins over armReturn.
        EndWithFollowUp(kMurko0Arm, Murko0Fight.armReturn);
        break;
    }
}

void Murko0ArmAttackAction(Task* task) { RunAction(task, ArmAttackSteps); }

// Speeds up, chases the player, slows down. The closing block below runs in the same pass that
// ends step 4, so the next action is chosen without a pass in between.
static void SpinAttackSteps(Task* task, TaskWork* tw, MurkoBodyWork* w) {
    ObjectNode* root = Murko0Node(kMurko0ArmRoot);
    switch (Step(tw)) {
    case 0:
        SetMurko0CollisionSet(tw, 2);
        Request(w, 16);
        BossMotionStatus &= static_cast<uint8_t>(~kBossMotionEnded);
        Step(tw) = 1;
        break;
    case 1:
        if (BossMotionStatus & kBossMotionHold) {
            Timer(tw) = 120;
            Amount(w) = 0.0f;
            w->spinSpeed = 1820;
            Step(tw) = 2;
            AddMurko0Wobble(1.5f);
        }
        break;
    case 2:
        Amount(w) = std::min(Amount(w) + 0.04f, 1.0f);
        w->spinSpeed += 18;
        // From 1820 in steps of 18 this is passed after 51 passes, at 2738. Amount has reached 1
        // after about 25.
        if (w->spinSpeed > 2729) Step(tw) = 3;
        break;
    case 3: {
        TurnTowardPlayer(tw, w);
        MoveForward(tw, kWalkStep);
        const float g = GroundUnder(tw->position.x, tw->position.y, tw->position.z);
        // Follows the ground by at most 0.15 per pass, so steps in the floor do not make him jump.
        tw->position.y += std::clamp(g - tw->position.y, -0.15f, 0.15f);
        AddMurko0Wobble(1.5f);
        if (--Timer(tw) <= 0) Step(tw) = 4;
        break;
    }
    case 4:
        Amount(w) = std::max(Amount(w) - 0.04f, 0.0f);
        w->spinSpeed -= 18;
        // Slowing from 2738 takes the same 51 passes, back to 1820.
        if (w->spinSpeed < 1821) Step(tw) = kEnd;
        break;
    default:
        break;
    }
    if (Step(tw) == kEnd) {
        for (int k : {35, 36, 25, 11, 23})
            if (ObjectNode* n = Murko0Node(k)) n->scale.x = 1.0f;
        // Undoes the spin's turn; otherwise the body would stay twisted against his heading.
        if (root != nullptr) root->rotation[1] = 0;
        BossMotionStatus &= static_cast<uint8_t>(~kBossMotionHold);
        w->motion.state = kMotionChange;
        Request(w, 0);
        // Skipped when a hit has already chosen the next action, so the alternation in
        // ChooseMurko0AfterSpin does not advance either.
        if (BossNextAction == kMurko0Spin) ChooseMurko0AfterSpin(tw, w);
        return;
    }
    if (Step(tw) >= 2 && root != nullptr) root->rotation[1] += w->spinSpeed;
    // Stretch of the arms, from 1 to 4.5. The nodes in the second list get the inverse, 0.22 at
    // full spin.
    const float s = Amount(w) * 3.5f + 1.0f;
    for (int k : {35, 36})
        if (ObjectNode* n = Murko0Node(k)) n->scale.x = s;
    for (int k : {25, 11, 23})
        if (ObjectNode* n = Murko0Node(k)) n->scale.x = 1.0f / s;
    // The collision radius follows the arms, from 10 to 45. Set 2 leaves it alone for this reason.
    if (tw->collision != nullptr && tw->collision->entryCount > 4) tw->collision->entries[4].a = s * 10.0f;
    if (Step(tw) >= 2) {
        SpawnTasksAlongSegment(&Murko0Fight.claw[0], &Murko0Fight.clawPrevious[0], 1);
        SpawnTasksAlongSegment(&Murko0Fight.claw[1], &Murko0Fight.clawPrevious[1], 1);
        PlaySoundAtTask(739, task, 1, 0, 1, tw);
    }
}

void Murko0SpinAttackAction(Task* task) { RunAction(task, SpinAttackSteps); }

static void HitSteps(Task* task, TaskWork* tw, MurkoBodyWork* w) {
    MeltList* melt = Murko0Fight.melt;
    switch (Step(tw)) {
    case 0:
        // Switches the shapes off, so he cannot be hit again while melting.
        SetMurko0CollisionSet(tw, 6);
        WaterRingVisible = 0;
        Request(w, 11);
        // Taken once, in step 0, before the melt decides what follows.
        w->hitPoints -= 1.0f;
        PlaySoundAtPos(339, task, 1, 0, tw->position.x, tw->position.y, tw->position.z);
        if (melt != nullptr) melt->state = 1;
        Murko0Fight.meltSoundPlayed = 0;
        Step(tw) = 1;
        break;
    case 1:
        if (!Playing(w, 11)) break;
        Step(tw) = 2;
        w->flagsB |= kMurkoDrawLiquid | kMurkoMelting;
        w->bodyScale = {0.0f, 0.0f, 0.0f};
        SpawnWaterDrops(tw, 64, 1.5f, 0.0f);
        // The last hit adds more drops and the water columns that Murko0Display then draws in
        // place of the liquid mesh.
        if (w->hitPoints <= 0.0f) {
            SpawnWaterDrops(tw, 15, 3.5f, 1.0f);
            SpawnWaterDrops(tw, 15, 2.5f, 2.0f);
            SpawnWaterDrops(tw, 15, 0.5f, 2.5f);
            SpawnWaterColumns(&tw->position, 16);
            w->deformState = 1;
            SetupMurkoBodyNodes(tw, w, Murko0Node(kMurko0LiquidMesh));
        }
        w->meltCounter = 0.0f;
        if (melt != nullptr) melt->amount = 0.0f;
        break;
    case 2: {
        w->meltCounter += kMeltStep;
        const float amount = std::sqrt(w->meltCounter) * 0.01f;
        // Half melted comes at a counter above 2500, on the 23rd of 90 passes. The flag keeps the
        // sound to one play.
        if (amount > 0.5f && !Murko0Fight.meltSoundPlayed) {
            Murko0Fight.meltSoundPlayed = 1;
            PlaySoundAtPos(340, task, 1, 0, tw->position.x, tw->position.y, tw->position.z);
        }
        // The body flickers during the first half; passing 0 then restores the normal material.
        SetMurko0BodyBlink(amount <= 0.5f ? w->passCounter : 0);
        if (melt != nullptr) melt->amount = amount;
        const float s = (amount + 1.0f) * 0.5f * 1.4f;
        w->bodyScale = {s, s, s};
        if (w->meltCounter >= kMeltEnd) {
            // One point left sends him to the player and up a pole; two send him across the arena
            // to a spin.
            switch (static_cast<int>(w->hitPoints)) {
            case 0:
                Murko0Fight.running = 0;
                TraceBossState("murko0", tw->mode, w->hitPoints);
                StageClear();
                FreeTask(task);
                break;
            case 1: BossNextAction = kMurko0SwimToPlayer; break;
            default: BossNextAction = kMurko0SwimToArena; break;
            }
            Step(tw) = kEnd;
        }
        break;
    }
    default:
        w->flagsB &= static_cast<uint16_t>(~(kMurkoDrawBody | kMurkoMelting));
        ResetMurko0ArmScales();
        if (melt != nullptr) {
            melt->state = 4;
            WaterBodyExec(melt);
        }
        break;
    }
}

void Murko0HitAction(Task* task) { RunAction(task, HitSteps); }

// Swims to where the player stood when the swim began; he is not followed after that. Without a
// player the previous target stays.
static void SwimToPlayerSteps(Task*, TaskWork* tw, MurkoBodyWork* w) {
    if (Step(tw) == 0) {
        SetMurko0CollisionSet(tw, 4);
        if (const TaskWork* p = MurkoPlayerWork(0)) w->target = p->position;
        w->counter = 0;
        Step(tw) = 1;
        return;
    }
    if (Step(tw) == kEnd) return;
    MoveTowardTarget(tw, w);
    ++w->counter;
    if (DistanceXZ(tw->position, w->target) <= 2.4f || w->counter >= kSwimGiveUp) {
        BossNextAction = kMurko0Rise;
        // Queued behind the rise, whose closing call picks it up. The kind set below survives the
        // rise and makes the jump aim at a pole top.
        BossFollowUpAction = kMurko0Jump;
        JumpKind(tw) = 2;
    }
}

void Murko0SwimToPlayerAction(Task* task) { RunAction(task, SwimToPlayerSteps); }

static void SwimToArenaSteps(Task*, TaskWork* tw, MurkoBodyWork* w) {
    if (Step(tw) == 0) {
        SetMurko0CollisionSet(tw, 4);
        tw->rotation.y = PickArenaPointTowardPlayer(w);
        Step(tw) = 1;
        return;
    }
    if (Step(tw) == kEnd) return;
    MoveTowardTarget(tw, w);
    const float dx = tw->position.x - w->target.x, dz = tw->position.z - w->target.z;
    // Within 10.6 units, compared squared (10.6 * 10.6 = 112.36).
    if (dx * dx + dz * dz < 112.36f) {
        BossNextAction = kMurko0Rise;
        BossFollowUpAction = kMurko0Spin;
    }
}

void Murko0SwimToArenaAction(Task* task) { RunAction(task, SwimToArenaSteps); }

void Murko0RiseAction(Task* task) {
    RunAction(task, [](Task* t, TaskWork* tw, MurkoBodyWork* w) { MeltAction(t, tw, w, true, kMurko0Rise); });
}
void Murko0SinkAction(Task* task) {
    RunAction(task, [](Task* t, TaskWork* tw, MurkoBodyWork* w) { MeltAction(t, tw, w, false, kMurko0Sink); });
}

// Pushes back a player who is standing too close, with a field that grows, waits until he has gone
// and shrinks again.
static void ShoveSteps(Task*, TaskWork* tw, MurkoBodyWork* w) {
    TaskWork* p = MurkoPlayerWork(0);
    switch (Step(tw)) {
    case 0:
        SetMurko0CollisionSet(tw, 3);
        Request(w, 14);
        BossMotionStatus &= static_cast<uint8_t>(~(kBossMotionEnded | kBossMotionHold));
        Step(tw) = 1;
        break;
    case 1:
        if (Playing(w, 14)) {
            w->flagsA |= kMurkoShoving;
            w->shoveSize = 0.0f;
            // Starts above the limit of 10, so if nobody is near and no push happens the field
            // closes after one pass.
            Timer(tw) = 12;
            Step(tw) = 2;
        }
        break;
    case 2: {
        if ((tw->flags & 0x0008) && p != nullptr) {
            Vec3 push{-1.2f, 1.2f, 0.0f};
            SetupObjectMatrix(p, &push);
            SetPlayerVelocity(0, push.x, push.y, push.z);
            // Restarts the wait: this pass counts it up to 1, and ten more without contact bring
            // it to the 11 that is needed.
            Timer(tw) = 0;
        }
        // Full size after four passes, and as many to shrink from there in step 3.
        w->shoveSize = std::min(w->shoveSize + 0.125f, 0.5f);
        Timer(tw) = static_cast<int16_t>(std::min(Timer(tw) + 1, 11));
        const bool away = p == nullptr || DistanceXZ(tw->position, p->position) > 50.0f || !IsMurkoPlayerOnGround(0);
        if (Timer(tw) > 10 && away) Step(tw) = 3;
        break;
    }
    case 3:
        w->shoveSize -= 0.125f;
        if (w->shoveSize <= 0.0f) {
            SetMurko0CollisionSet(tw, 0);
            BossMotionStatus &= static_cast<uint8_t>(~kBossMotionHold);
            w->flagsA &= static_cast<uint16_t>(~kMurkoShoving);
            Request(w, 15);
            BossNextAction = kMurko0Walk;
            Step(tw) = kEnd;
        }
        break;
    default: break;
    }
}

void Murko0ShoveAction(Task* task) { RunAction(task, ShoveSteps); }

// Throws him sideways off his perch or ledge, then lets him fall to the floor, where the hit
// itself begins. The hit point is taken there, not here.
static void KnockOffSteps(Task* task, TaskWork* tw, MurkoBodyWork* w) {
    Vec3& v = Velocity(task);
    switch (Step(tw)) {
    case 0: {
        // Away from the player: the angle from him to the boss.
        const int32_t away = AngleToPlayer(&tw->position, 0) + 32768;
        v = {2.0f * kvCos(away), 0.0f, 2.0f * kvSin(away)};
        Request(w, 12);
        Timer(tw) = 10;
        Step(tw) = 1;
        break;
    }
    case 1:
    case 2: {
        // The tenth pass zeroes the push before the position is moved, so he travels nine times 2,
        // or 18 units.
        if (Step(tw) == 1 && --Timer(tw) <= 0) {
            v.x = v.z = 0.0f;
            Step(tw) = 2;
        }
        v.y -= kGravity;
        tw->position = {tw->position.x + v.x, tw->position.y + v.y, tw->position.z + v.z};
        SetMurko0BodyBlink(w->passCounter);
        const float g = GroundUnder(tw->position.x, tw->position.y, tw->position.z);
        // Ground found while he is still at perch height or above, such as a pole top, does not
        // stop the fall.
        if (tw->position.y <= g && tw->position.y < kMurko0PerchHeight) {
            tw->position.y = g;
            Step(tw) = kEnd;
        }
        break;
    }
    default:
        SetMurko0BodyBlink(0);
        BossNextAction = kMurko0Hit;
        break;
    }
}

void Murko0KnockOffAction(Task* task) { RunAction(task, KnockOffSteps); }

// Needs no body record, so it does not go through RunAction. It waits for the held button with no
// stop flags set, then puts him back into the walk.
void Murko0ResumeAction(Task* task) {
    if (Step(task->work) == kEnd) return;
    if ((GamePorts[0].held & 0x4) && GetGlobalStopFlags() == 0) {
        BossNextAction = kMurko0Walk;
        BossFollowUpAction = kMurko0Walk;
        // -1 switches the last selected collision set on again.
        SetMurko0CollisionSet(task->work, -1);
        BossMotionStatus = 0;
    }
}
