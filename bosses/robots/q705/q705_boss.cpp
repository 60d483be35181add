// Q-705's task: the wait for the player, the opening, the fight of its
// eight cannons, the defeat with its camera, glow and flying top.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/common/robot_helpers.h"
#include "bosses/robots/q705/q705.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "host/trace.h"
#include "enemies/base/enemy_base.h"
#include "enemies/creatures/creatures.h"
#include "enemies/misc/boss_title.h"
#include "frontend/hud/counters.h"
#include "objects/common/target_marker.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/effects/strips_beams.h"
#include "objects/small_work_block.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

// Runs the turret machine as a task with three states: opening, fight and defeat. Q705Main builds
// it and waits for player 0; then each pass of Q705BossExec works out the aim and the cannon
// points, runs the current state, takes over a requested state change and draws. The states share
// one zeroed Q705Work. Cannons are tasks without code of their own, moved and stepped from the
// boss's pass, and a slot feeds its points to the missile it holds. The pointer below lets the
// piston callback, which receives only a node, find the machine.
static Task* Q705BossTask = nullptr;

namespace {

// Bit of a TaskWork's flags that must be set before StruckByItsShot looks at who struck.
constexpr uint16_t kHitBit = 0x04;
constexpr int32_t kFightMusic = 11;

// Two spheres of 35 with centres 30 apart, so they overlap into one upright body round the task's
// position.
const CollisionEntry kBossShape[2] = {
    {0, kShapeSphere, 0x70, 0xEF, 0x400, {0.0f, 20.0f, 0.0f}, 35.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x70, 0xEF, 0x400, {0.0f, -10.0f, 0.0f}, 35.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
};
const CollisionEntry kCannonShape = {0, kShapeSphere, 0x70, 0xE8, 0x800400, {0.0f, 0.0f, 0.0f}, 8.0f, 0.0f, 0.0f, 0, {0, 0, 0}};

// State of the defeat sweep. Angles are 65536 to a turn; step is the yaw added per pass and
// counter the passes run so far.
struct DefeatCameraState {
    Vec3 centre;
    int32_t yaw, passes, step, counter;
};
// One shared record, as the camera function reads its state from here. Starting a sweep overwrites
// all of it.
DefeatCameraState DefeatCamera;

// Record of the top once it is thrown off; the spins are angle units added per pass.
struct TopWork {
    int32_t counter;
    Vec3 velocity;
    int32_t spinX, spinZ;
};

// Dereferences without a check, so the task must already carry its record: Q705BossExec returns
// early when there is none.
Q705Work& W(const Task* task) { return *Q705WorkOf(task); }

// Angle from +x toward +z in units of 65536 to a turn: dz 1, dx 0 gives 16384, a quarter turn.
int32_t AngleOf(float dz, float dx) { return static_cast<int32_t>(std::atan2(dz, dx) * 65536.0f / 6.2831855f); }

// Only notes the wish; Q705BossExec makes the change after the state function returns, so the
// caller still finishes its pass in the old mode.
void Request(Task* task, int32_t state) {
    if (task->work->mode == state) return;
    W(task).previousState = task->work->mode;
    W(task).requestedState = state;
}

// Replaces just bits 0x0C of the first entry's damage byte and keeps the rest. The opening sets
// 0x08, a destroyed cannon gets 0x0C. A cannon without collision is passed over.
void SetCannonDefence(Task* cannon, uint8_t bits) {
    CollisionInfo* c = cannon != nullptr && cannon->work != nullptr ? cannon->work->collision : nullptr;
    if (c != nullptr && c->entryCount > 0) c->entries[0].damage = static_cast<uint8_t>((c->entries[0].damage & ~0x0C) | bits);
}

void Q705DefeatCamera(CameraModeParams*) {
    DefeatCameraState& d = DefeatCamera;
    // The step holds for the given passes, then shrinks by one per pass, so the camera coasts to a
    // stop. From a step of 91 that adds 90 + 89 + ... + 0 = 4095 units, about 22 degrees more.
    if (++d.counter > d.passes && d.step > 0) --d.step;
    d.yaw = (d.yaw + d.step) & 0xFFFF;
    Matrix m;
    kvLoadIdentity(&m);
    kvRotateY(&m, d.yaw);
    // 3640 units are about 20 degrees of tilt. With the distance of 100 used below, the camera
    // stays some 94 units out level and 34 off the centre's height.
    kvRotateZ(&m, 3640);
    const Vec3 unit{1.0f, 0.0f, 0.0f};
    Vec3 p;
    kvTransformPoint(&m, &unit, &p);
    CameraData.target = d.centre;
    CameraData.position = {d.centre.x + p.x * 100.0f, d.centre.y + p.y * 100.0f, d.centre.z + p.z * 100.0f};
}

// The shot that struck the cannon is the one the lock-on fired at it: its
// marker is the cannon's link.
bool StruckByItsShot(Task* cannon) {
    const TaskWork* tw = cannon->work;
    const CollisionInfo* c = tw->collision;
    if (!(tw->flags & kHitBit) || c == nullptr || c->lastOther == nullptr || c->lastOther->kind != 1) return false;
    Task* marker = GetLinkedMarker(cannon);
    // The null test matters: without it a cannon with no lock would match a shot that carries no
    // marker either.
    return marker != nullptr && GetTaskUserWord2(c->lastOther->owner) == marker;
}

// Which cannon fell and where player 0 stood ("cannon K down player X Z"),
// for the runs that walk round the machine.
void TraceCannonDown(int k) {
    if (!host::trace::enabled()) return;
    const TaskWork* p = PlayerTaskWorks[0];
    char text[80];
    std::snprintf(text, sizeof text, "cannon %d down player %.0f %.0f", k,
                  static_cast<double>(p != nullptr ? p->position.x : 0.0f),
                  static_cast<double>(p != nullptr ? p->position.z : 0.0f));
    host::trace::event("q705", text);
}

// Takes the lock and the held missile away, then closes the slot. The held missile reads its place
// from this slot, so it goes with the cannon; one already launched has left the slot and flies on.
// Eight losses of 0.5 use up the 4 points set by the opening.
void DestroyCannon(Task* task, Q705CannonSlot& s) {
    Q705Work& w = W(task);
    TraceCannonDown(static_cast<int>(&s - w.slots));
    DetachLinkedObject(s.cannon);
    if (s.missile != nullptr) FreeTask(s.missile);
    s.missile = nullptr;
    w.hitPoints -= 0.5f;
    const Vec3& p = task->work->position;
    PlaySoundAtPos(155, nullptr, 0, 0, p.x, p.y, p.z);
    SetCannonDefence(s.cannon, 0x0C);
    SpawnSpriteFxStatic(&s.tipPoint, 1.0f);
    s.recoilOffset = s.recoilSpeed = 0.0f;
    s.state = kCannonDestroyed;
    TraceBossState("Q705", task->work->mode, w.hitPoints);
}

// One pass of a living cannon's cycle: ready, load, slide, fire, recoil and back to ready.
// UpdateQ705Cannons doesn't call it for a destroyed slot.
void StepCannon(Task* task, Q705CannonSlot& s, int k) {
    Q705Work& w = W(task);
    switch (s.state) {
    case kCannonReady:
        // Slots are staggered by index: slot 0 may load on any pass, slot 3 when the counter is a
        // multiple of 30, slot 7 of 70. Testing k == 0 first also avoids a modulo by zero.
        if ((k == 0 || w.passCounter % (10 * k) == 0) && Q705MissileCount < 8) s.state = kCannonLoad;
        break;
    case kCannonLoad:
        // Two slots made ready in one pass would both load past the eighth
        // missile: the count is asked again as the missile is made.
        if (s.missile != nullptr || Q705MissileCount >= 8) {
            s.state = kCannonReady;
            break;
        }
        s.missileOffset = 0.0f;
        // The missile gets the addresses of the slot's fields, so the updates made while sliding
        // move it along. If none could be made the pointer stays null, the cycle runs on and the
        // fire step launches nothing.
        s.missile = CreateQ705Missile(&s.missilePoint, &s.aimDirection);
        s.state = kCannonSlide;
        // Loading goes straight on, so the first slide step is made in the same pass.
        [[fallthrough]];
    case kCannonSlide: {
        // Covers 6% of the remaining way each pass: 1.44, then 2.79, and so on. The offset nears
        // 24 without reaching it, hence the limit of 23, passed on the 52nd step.
        s.missileOffset += (24.0f - s.missileOffset) * 0.06f;
        if (s.missileOffset >= 23.0f) {
            s.state = kCannonFire;
            break;
        }
        const Vec3& b = task->work->position;
        // Missiles leave straight out from the machine's axis, level, and not toward the player;
        // homing comes later. The +x fallback avoids dividing by a zero length.
        Vec3 d{s.basePoint.x - b.x, 0.0f, s.basePoint.z - b.z};
        const float n = std::sqrt(d.x * d.x + d.z * d.z);
        s.aimDirection = n > 0.0f ? Vec3{d.x / n, 0.0f, d.z / n} : Vec3{1.0f, 0.0f, 0.0f};
        s.missilePoint = {s.basePoint.x + s.aimDirection.x * s.missileOffset, s.basePoint.y,
                          s.basePoint.z + s.aimDirection.z * s.missileOffset};
        break;
    }
    case kCannonFire:
        if (s.missile != nullptr) LaunchQ705Missile(s.missile);
        // From here the missile frees itself. Forgetting it keeps DestroyCannon and Q705BossEnd
        // from freeing it as well.
        s.missile = nullptr;
        s.recoilSpeed = -2.5f;
        s.state = kCannonRecoil;
        break;
    case kCannonRecoil:
        // The kick fades by 15% a pass while 0.5 a pass pushes back. Starting at -2.5 the offset
        // reads -2.0, -3.6, -4.9, is deepest near -8.4 after 10 passes and returns to zero on the
        // 34th, which makes the cannon ready again.
        s.recoilOffset += s.recoilSpeed;
        s.recoilSpeed *= 0.85f;
        s.recoilOffset += 0.5f;
        if (s.recoilOffset >= 0.0f) {
            s.recoilOffset = s.recoilSpeed = 0.0f;
            s.state = kCannonReady;
        }
        break;
    default:
        break;
    }
}

} // namespace

Q705Work* Q705WorkOf(const Task* task) { return SmallWorkRecord<Q705Work>(task); }

// Display and destructor are set only once the record exists, since both work from it.
void Q705Main(Task* task) {
    StopStageTimer();
    if (!InitQ705Boss(task)) {
        // Without its block or its cannons the machine stays waiting, empty.
        task->exec = NullFunction;
        return;
    }
    task->exec = Q705WaitForPlayer;
    task->display = Q705Display;
    task->destructor = Q705BossEnd;
}

// Builds the models, the collision, the record and eight cannon tasks. The record is attached to
// the task last, so a failure part way leaves nothing attached and frees the cannons and memory it
// had taken.
bool InitQ705Boss(Task* task) {
    BuildQ705Models();
    if (task->work == nullptr || task->smallWork == nullptr) return false;
    InitCollision(task, kBossShape, 2, 3);
    if (task->work->collision != nullptr) SetCollisionRadius(task->work->collision, 100.0f);
    auto* w = static_cast<Q705Work*>(AllocMemoryZero(1, sizeof(Q705Work)));
    if (w == nullptr) return false;
    task->work->mode = 0;
    task->work->subMode = 0;
    for (Q705Piston& p : w->pistons) {
        // A random start phase for each piston keeps them from bobbing in step.
        p.phase = static_cast<int32_t>(Random01() * 65536.0f);
        p.bob = -15.0f * std::fabs(kvSin(p.phase));
    }
    for (Q705CannonSlot& s : w->slots) {
        // Made without an exec function: UpdateQ705Cannons places these tasks and registers their
        // collision.
        s.cannon = CreateTask(kTaskWork, 3, nullptr);
        if (s.cannon == nullptr || s.cannon->work == nullptr) {
            // Free what was made: no half-built machine.
            for (Q705CannonSlot& t : w->slots) {
                // Slots not reached yet are null from the zeroed memory. The failing slot is
                // covered too, when its task was made but has no work.
                if (t.cannon != nullptr) FreeTask(t.cannon);
            }
            FreeMemory(w);
            return false;
        }
        InitCollision(s.cannon, &kCannonShape, 1, 2);
        if (s.cannon->work->collision != nullptr) SetCollisionRadius(s.cannon->work->collision, 200.0f);
        AllocEnemyWork(s.cannon, s.cannon->work);
    }
    SetSmallWorkRecord(task, w);
    return true;
}

// Holds the fight back until player 0 has both a task and its work.
void Q705WaitForPlayer(Task* task) {
    if (PlayerTasks[0] != nullptr && PlayerTaskWorks[0] != nullptr) task->exec = Q705BossExec;
}

// Frees the cannons and any missile still held before the record, because a held missile points
// into the slots. Launched missiles are no longer in a slot and are left to end by themselves. The
// cleared record makes a second call return at once.
void Q705BossEnd(Task* task) {
    Q705Work* w = Q705WorkOf(task);
    if (w == nullptr) return;
    for (Q705CannonSlot& s : w->slots) {
        if (s.cannon != nullptr) FreeTask(s.cannon);
        if (s.missile != nullptr) FreeTask(s.missile);
    }
    SetSmallWorkRecord(task, nullptr);
    FreeMemory(w);
    ReleaseQ705Textures();
    if (Q705BossTask == task) Q705BossTask = nullptr;
}

void Q705BossExec(Task* task) {
    Q705Work* wp = Q705WorkOf(task);
    if (wp == nullptr) return;
    TaskWork* tw = task->work;
    ++wp->passCounter;
    // Before the states, as they use this pass's aim angle, base points and tip points.
    UpdateQ705Aim(task);
    void (*const states[3])(Task*) = {Q705AppearState, Q705FightState, Q705DefeatState};
    if (tw->mode >= 0 && tw->mode < 3) states[tw->mode](task);
    // A state that hasn't marked itself finished is run once more with kQ705Finished so it can
    // close. The opening marks itself; the fight doesn't, so its function runs twice on its last
    // pass, the second time with all cannons already destroyed. The new state then starts from
    // subMode 0 on the next pass.
    if (tw->mode != wp->requestedState) {
        if (tw->subMode != kQ705Finished) {
            tw->subMode = kQ705Finished;
            states[tw->mode](task);
        }
        tw->mode = static_cast<int8_t>(wp->requestedState);
        tw->subMode = 0;
        TraceBossState("Q705", tw->mode, wp->hitPoints);
    }
    BossHitPoints = wp->hitPoints;
    RegisterCollision(tw);
    Q705Display(task);
}

// Aims at where the player will be: position plus velocity times leadFactor, level only. At x 10
// with speed 2 and factor 1 the aim is at x 12. Without a player the last angle is kept. The
// second half refreshes the cannon points whether or not there is a player.
void UpdateQ705Aim(Task* task) {
    Q705Work& w = W(task);
    const TaskWork* p = PlayerTaskWorks[0];
    const TaskWork* tw = task->work;
    if (p != nullptr) {
        const PlayerMotionWork* pm = PlayerMotion(PlayerMotionWorks[0]);
        const Vec3 v = pm != nullptr ? pm->velocity : Vec3{0.0f, 0.0f, 0.0f};
        w.predictedPoint = {p->position.x + v.x * w.leadFactor, p->position.y, p->position.z + v.z * w.leadFactor};
        w.aimAngle = AngleOf(tw->position.z - w.predictedPoint.z, tw->position.x - w.predictedPoint.x);
    }
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, tw->position.x, tw->position.y, tw->position.z);
    if (w.cannonRingAngle != 0) kvRotateY(&m, -w.cannonRingAngle);
    for (Q705CannonSlot& s : w.slots) {
        // Base and tip lie 24 apart, the distance a missile slides. Only the tip follows the
        // recoil: at -8.4 it moves in from 46.5 to 38.1.
        const Vec3 base{0.0f, 20.0f, 22.5f}, tip{0.0f, 20.0f, s.recoilOffset + 46.5f};
        kvTransformPoint(&m, &base, &s.basePoint);
        kvTransformPoint(&m, &tip, &s.tipPoint);
        // An eighth of a turn, added after each slot, so slot k sits k times 45 degrees round.
        // DrawQ705Cannons steps the same way; the two must agree or hits would land beside the
        // drawn cannons.
        kvRotateY(&m, 8192);
    }
}

// Moves each phase on by about 3 degrees. The absolute sine keeps the offset between -15 and 0, so
// a piston dips twice per turn of its phase, every 60 passes or so.
void BobQ705Pistons(Q705Work& w) {
    for (Q705Piston& p : w.pistons) {
        p.phase = (p.phase + 546) & 0xFFFF;
        p.bob = -15.0f * std::fabs(kvSin(p.phase));
    }
}

// Shared by the fight and the defeat. For each slot it moves the collision to the tip, settles a
// hit, decides whether the cannon can be struck, then counts it as destroyed or steps its cycle.
void UpdateQ705Cannons(Task* task) {
    Q705Work& w = W(task);
    const TaskWork* p = PlayerTaskWorks[0];
    const Vec3& b = task->work->position;
    int destroyed = 0;
    for (int k = 0; k < 8; ++k) {
        Q705CannonSlot& s = w.slots[k];
        if (s.cannon == nullptr || s.cannon->work == nullptr) continue;
        s.cannon->work->position = s.tipPoint;
        // Checked before the cannon is registered again below. A cannon destroyed here is also
        // counted in this same pass and not stepped.
        if (s.state != kCannonDestroyed && StruckByItsShot(s.cannon)) DestroyCannon(task, s);
        // A cannon facing away from the player takes no shot and drops its lock.
        const float ux = s.tipPoint.x - s.basePoint.x, uz = s.tipPoint.z - s.basePoint.z;
        const float dx = p != nullptr ? b.x - p->position.x : 0.0f, dz = p != nullptr ? b.z - p->position.z : 0.0f;
        // The product is negative when the cannon points to the player's side. With the player 50
        // units toward +z, a cannon pointing to +z gives 24 * -50 = -1200 and is registered, while
        // the opposite one gives +1200 and loses its lock. Without a player it is 0, so all locks
        // drop.
        if (ux * dx + uz * dz < 0.0f) RegisterCollision(s.cannon->work);
        else DetachLinkedObjectDropped(s.cannon);
        if (s.state == kCannonDestroyed) ++destroyed;
        else StepCannon(task, s, k);
    }
    if (destroyed == 8) {
        w.hitPoints = 0.0f;
        if (task->work->mode != 2) Request(task, 2);
    }
}

// True within 200 units of the machine's fixed point, measured level (40000 is 200 squared), at a
// height of 150 to 300 and with one of flag bits 0x03 set. An offset of 120 and 160 is exactly on
// the edge and still counts.
int32_t Q705PlayerNearOnGround() {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return 0;
    const float dx = p->position.x - kQ705Point.x, dz = p->position.z - kQ705Point.z;
    return dx * dx + dz * dz <= 40000.0f && p->position.y >= 150.0f && p->position.y <= 300.0f && (p->flags & 0x03) != 0
               ? 1
               : 0;
}

void Q705AppearState(Task* task) {
    TaskWork* tw = task->work;
    Q705Work& w = W(task);
    BobQ705Pistons(w);
    // First pass: resets the values of the fight, the missile count included, since that is a
    // global which outlives the machine's record.
    if (tw->subMode == 0) {
        w.hitPoints = 4.0f;
        w.passCounter = 0;
        w.flags = 0;
        w.leadFactor = 1.0f;
        Q705MissileCount = 0;
        for (Q705CannonSlot& s : w.slots) {
            s.state = kCannonReady;
            SetCannonDefence(s.cannon, 0x08);
        }
        tw->subMode = 1;
    } else if (tw->subMode == 1 && Q705PlayerNearOnGround()) {
        SetCameraFlag4(0);
        StopStageTimer();
        DisableControl();
        SetCameraChaseParams(tw, 30.0f, 80.0f, 240);
        SetCameraMode(52, 0);
        CreateBossTitle("Q705q", -1, 240, 120);
        SetMusic(kFightMusic);
        tw->subMode = 2;
    } else if (tw->subMode == 2 && BossIntroCameraDone) {
        tw->subMode = kQ705Finished;
    }
    // A separate test, not part of the chain above, so closing runs in the same pass that sees the
    // camera done. The life gauge is created from the full 4 points.
    if (tw->subMode == kQ705Finished) {
        StartStageTimer();
        EnableControl();
        CreateBossLifeGauge(0, 0, static_cast<int32_t>(w.hitPoints));
        RestoreCameraMode();
        Request(task, 1);
    }
}

// Turns the top toward the angle UpdateQ705Aim found earlier in this pass. It has no steps of its
// own; UpdateQ705Cannons asks for the defeat when the last cannon falls.
void Q705FightState(Task* task) {
    Q705Work& w = W(task);
    ApproachAngle(&w.topYaw, &w.topYawRate, w.aimAngle, 1092, 0.001f, 0.98f);
    BobQ705Pistons(w);
    UpdateQ705Cannons(task);
}

namespace {

// A random point in a box round p: with rx 30, a draw of 0.75 gives 45 - 30 = +15 on x.
Vec3 Around(const Vec3& p, float rx, float ry, float rz) {
    return {p.x + Random01() * rx * 2.0f - rx, p.y + Random01() * ry * 2.0f - ry, p.z + Random01() * rz * 2.0f - rz};
}

// Glows and bursts that quicken as defeatTimer runs down from 480, because the gap between them is
// worked out from the timer itself.
void DefeatBursts(Task* task) {
    Q705Work& w = W(task);
    const int32_t c = w.defeatTimer;
    if (c >= 60 && c <= 360) {
        // The same as c / 32: a glow when the timer divides by 11 near 352, and on each pass once
        // it is down to 63, until the range ends at 60.
        const int32_t d = c * 15 / 480;
        if (d != 0 && c % d == 0) Q705DefeatGlow(&w.defeatPoint, 120.0f);
    }
    const int32_t e = c * 20 / 480;
    // The gap is c / 24: 20 passes at the start, 1 from 47 down. Below 24 it becomes 0, which the
    // first test catches before the modulo, so bursts go on every pass.
    if (e == 0 || c % e == 0) {
        const Vec3 at = Around(w.defeatPoint, 30.0f, 10.0f, 30.0f);
        SpawnSpriteFxStatic(&at, 0.8f);
        if (Random01() < 0.6f) PlaySoundAtPos(25, nullptr, 0, -16, at.x, at.y, at.z);
    }
}

} // namespace

// Lets the top coast to a stop while four steps run: a pause of 150 passes, a wait for the player
// to land, the 480 passes of bursts under the sweeping camera, and 200 passes after the top has
// flown off. Control is off from the start of the sweep until the stage is cleared.
void Q705DefeatState(Task* task) {
    TaskWork* tw = task->work;
    Q705Work& w = W(task);
    UpdateQ705Cannons(task);
    w.topYaw += w.topYawRate;
    w.topYawRate = static_cast<int32_t>(static_cast<float>(w.topYawRate) * 0.95f);
    const Vec3& p = tw->position;
    switch (tw->subMode) {
    case 0:
        StopStageTimer();
        // The negative count is what missiles in flight then pass to HomingMissileEnd.
        // Q705MissileEnd lowers only a count of 1 or more, so -1 stays as missiles go.
        Q705MissileCount = -1;
        w.defeatPoint = {p.x, p.y + 35.0f, p.z};
        w.defeatTimer = 150;
        tw->subMode = 1;
        break;
    case 1: {
        if (--w.defeatTimer > 0) break;
        // Put back to 0 so that waiting for the player tries again on each pass without the timer
        // running ever further below zero.
        w.defeatTimer = 0;
        // The camera waits for the player to stand on the ground.
        const TaskWork* pl = PlayerTaskWorks[0];
        if (pl == nullptr || (pl->flags & 0x03) == 0) break;
        DisableControl();
        const Vec3 centre{p.x, p.y + 45.0f, p.z};
        StartQ705DefeatCamera(&centre, 0, 480);
        w.defeatTimer = 480;
        tw->subMode = 2;
        break;
    }
    case 2:
        DefeatBursts(task);
        if (--w.defeatTimer <= 0) {
            // The flying top starts at the same place and yaw as the fixed one, and the flag stops
            // Q705Display from drawing that one, so there are never two.
            LaunchQ705Top(&p, w.topYaw);
            w.flags |= kQ705TopGone;
            SpawnCreatureTaskFlagged(p.x, p.y + 45.0f, p.z, InitLevelCreatureKind3);
            TraceBossCreature("Q705", p.x, p.y + 45.0f, p.z);
            PlaySound(329, nullptr, 0, 0);
            w.defeatTimer = 200;
            tw->subMode = 3;
        }
        break;
    case 3:
        // Counting down from 200, this gives four bursts, at 180, 150, 120 and 90, then quiet
        // until the stage is cleared.
        if (w.defeatTimer >= 80 && w.defeatTimer % 30 == 0) {
            const Vec3 at = Around(w.defeatPoint, 22.5f, 10.0f, 22.5f);
            SpawnSpriteFxStatic(&at, 0.8f);
        }
        if (--w.defeatTimer <= 0) {
            EnableControl();
            PlaySound(1428, nullptr, 0, 0);
            StageClear();
            tw->subMode = kQ705Finished;
        }
        break;
    default:
        break;
    }
}

// Starts a third of a turn before yaw and sweeps two thirds of a turn. For yaw 0 and 480 passes:
// start 43691, step 43690 / 480 = 91, and after 480 steps 21835, about a third of a turn on the
// other side. Zero passes give a still camera instead of a division by zero.
void StartQ705DefeatCamera(const Vec3* centre, int32_t yaw, int32_t passes) {
    DefeatCamera = {*centre, (yaw - 21845) & 0xFFFF, passes, passes != 0 ? 43690 / passes : 0, 0};
    SetCameraModeFunc(Q705DefeatCamera, 0, 2);
}

void Q705DefeatGlow(const Vec3* point, float strength) {
    // One parameter block shared by all calls; only its length changes, so it is set before each
    // beam is made.
    static GlowBeamParams glow = {6, 2.0f, 0.5f, {0xFF, 0xFF, 0xE0, 0x80}, {0xFF, 0xFF, 0x60, 0x00}, 91, 0.0f, 0.2f};
    glow.length = strength;
    CreateGlowBeam(&glow, point);
}

// Throws the top off. If its task or record can't be made the fight still ends, just without the
// flying piece.
void LaunchQ705Top(const Vec3* position, int32_t yaw) {
    Task* task = CreateTask(kTaskWork | kTaskSmallWork, 3, Q705TopExec);
    if (task == nullptr || task->work == nullptr || task->smallWork == nullptr) return;
    auto* t = static_cast<TopWork*>(AllocMemoryZero(1, sizeof(TopWork)));
    if (t == nullptr) {
        FreeTask(task);
        return;
    }
    SetSmallWorkRecord(task, t);
    task->destructor = [](Task* top) {
        if (void* b = SmallWorkRecord<TopWork>(top)) {
            SetSmallWorkRecord(top, nullptr);
            FreeMemory(b);
        }
    };
    // The position is a pivot 45 above the machine's origin, which DrawQ705Top takes off again, so
    // the top tumbles about itself and not about its foot.
    task->work->position = {position->x, position->y + 45.0f, position->z};
    task->work->rotation = {0, yaw, 0};
    t->counter = 0;
    // Up to 2.5 degrees a pass either way, in angle units: a draw of 0.9 gives 2 degrees, or 364.
    t->spinX = static_cast<int32_t>((Random01() * 5.0f - 2.5f) * 65536.0f / 360.0f);
    t->spinZ = static_cast<int32_t>((Random01() * 5.0f - 2.5f) * 65536.0f / 360.0f);
    SpawnSpriteFxStatic(&task->work->position, 3.0f);
    const auto a = static_cast<int32_t>(Random01() * 65536.0f), b = static_cast<int32_t>(Random01() * 65536.0f);
    // Two separate angles, so x and z are each drawn between -1.2 and 1.2 on their own.
    t->velocity = {kvCos(a) * 1.2f, 2.0f, kvSin(b) * 1.2f};
    task->display = DrawQ705Top;
}

// Moves first and applies gravity after: the top climbs 2.0, 1.9, 1.8 and so on, peaks 21 units up
// after 20 passes, is back at its start height on the 41st and is freed on the 240th.
void Q705TopExec(Task* task) {
    auto* t = SmallWorkRecord<TopWork>(task);
    if (t == nullptr || ++t->counter == 240) {
        FreeTask(task);
        return;
    }
    TaskWork* tw = task->work;
    tw->position = {tw->position.x + t->velocity.x, tw->position.y + t->velocity.y, tw->position.z + t->velocity.z};
    t->velocity.y -= 0.1f;
    tw->rotation.x += t->spinX;
    tw->rotation.z += t->spinZ;
    DrawQ705Top(task);
}

void DrawQ705Top(Task* task) {
    const TaskWork* tw = task->work;
    if (Q705Data.top == nullptr) return;
    SetTexlist(Q705Data.texlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z != 0) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x != 0) kvRotateX(nullptr, tw->rotation.x);
    // The same yaw conversion as in Q705Display, so the top doesn't jump as it comes loose. At
    // -16384 the sum is 65536, a full turn, and the call is skipped.
    if (tw->rotation.y != -16384) kvRotateY(nullptr, 0xC000 - tw->rotation.y);
    kvTranslate(nullptr, 0.0f, -45.0f, 0.0f);
    DrawObjectCulled(Q705Data.top, 1.0f);
    kvPopMatrix1();
}

// Called for nodes while the base is drawn. It shifts the current matrix by the piston's bob when
// the node is one of the six.
void Q705PistonNodeCallback(ObjectNode* node) {
    const Q705Work* w = Q705BossTask != nullptr ? Q705WorkOf(Q705BossTask) : nullptr;
    if (w == nullptr) return;
    for (int i = 0; i < 6; ++i) {
        if (node == Q705Data.pistons[i]) kvTranslate(nullptr, 0.0f, w->pistons[i].bob, 0.0f);
    }
}

// Turns the caller's matrix by 45 degrees after each slot, outside the inner push and pop. The
// caller must therefore wrap this call in its own pair, as Q705Display does.
void DrawQ705Cannons(const Q705Work& w) {
    for (const Q705CannonSlot& s : w.slots) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, 0.0f, 20.0f, s.recoilOffset + 22.5f);
        DrawObjectCulled(s.state == kCannonDestroyed ? Q705Data.brokenCannon : Q705Data.cannon, 1.0f);
        kvPopMatrix1();
        kvRotateY(nullptr, 8192);
    }
}

void Q705Display(Task* task) {
    // Set before the early return, so the piston callback has its task by the time anything is
    // drawn.
    Q705BossTask = task;
    const Q705Work* w = Q705WorkOf(task);
    const TaskWork* tw = task->work;
    // Nothing is drawn while logic passes remain, so several passes in one frame lead to a single
    // drawing.
    if (LogicPassesLeft != 0 || w == nullptr || Q705Data.top == nullptr) return;
    SetTexlist(Q705Data.texlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (!(w->flags & kQ705TopGone)) {
        kvPushMatrix(nullptr);
        if (w->topYaw != -16384) kvRotateY(nullptr, 0xC000 - w->topYaw);
        DrawObjectCulled(Q705Data.top, 1.0f);
        DrawObjectCulled(Q705Data.top, 1.0f);
        kvPopMatrix1();
    }
    kvPushMatrix(nullptr);
    if (w->ring1Angle != 0) kvRotateY(nullptr, -w->ring1Angle);
    DrawObjectCulled(Q705Data.ring1, 1.0f);
    kvPopMatrix1();
    kvPushMatrix(nullptr);
    if (w->cannonRingAngle != 0) kvRotateY(nullptr, -w->cannonRingAngle);
    DrawObjectCulled(Q705Data.cannonRing, 1.0f);
    DrawQ705Cannons(*w);
    kvPopMatrix1();
    kvPushMatrix(nullptr);
    if (w->baseAngle != 0) kvRotateY(nullptr, -w->baseAngle);
    // Set only round the base's drawing, so other models drawn later don't run the piston code.
    kvSetNodeDrawCallback(Q705PistonNodeCallback);
    if (Q705Data.base != nullptr) DrawMotion(Q705Data.base->object, Q705Data.base->motion, 0.0f);
    kvSetNodeDrawCallback(nullptr);
    kvPopMatrix1();
    kvPopMatrix1();
}
