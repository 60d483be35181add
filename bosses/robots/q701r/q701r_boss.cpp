// Q701R's task: its pass, the movement round the player, the aim, the
// damage rule through the lock-on's link, the action choice and its
// display.
#include <algorithm>
#include <cmath>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/common/robot_helpers.h"
#include "bosses/robots/q701r/q701r.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "enemies/misc/boss_title.h"
#include "events/particle_bursts.h"
#include "objects/common/hints.h"
#include "objects/common/target_marker.h"
#include "objects/ground_query.h"
#include "objects/node_matrices.h"
#include "objects/object_movement.h"
#include "objects/small_work_block.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/object_walk.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_effects.h"
#include "player/player_slots.h"

// Runs the boss as one state machine with its record in the task's small work. Each pass refreshes
// sway, node points and the orbit point, runs the current state's handler from Q701RStateTable,
// then applies tilt, damage and aim. States change by request: RequestQ701RState only notes the
// wish, and Q701RBossExec carries it out late in the pass after giving the old handler one leaving
// call. The display routine also measures the ground height, which SettleQ701RHeight uses
// afterwards, so it has to run even on passes that draw no model.
static Q701RBossWork* Q701RCurrentBoss = nullptr;
Task* Q701RBossTask = nullptr;
static MotionTableEntry Q701RMotionTable[kQ701RMotionCount];

const Q701RLevelRow Q701RLevelTable[5] = {{1.0f, 8}, {0.8f, 8}, {0.6f, 6}, {0.5f, 4}, {0.0f, 0}};
// The row is the whole hit points left, 0 to 4, and the column is patternPosition.
// ChooseQ701RAction does not reset the column when a hit changes the row, so the new row may be
// entered partway along.
const int8_t Q701RPatternTable[5][8] = {
    {1, 0, 0, 0, 0, 0, 0, 0}, {2, 3, 8, 2, 5, 2, 6, 1}, {2, 5, 3, 7, 2, 6, 1, 0},
    {2, 5, 6, 1, 0, 0, 0, 0}, {2, 6, 1, 0, 0, 0, 0, 0},
};

namespace {

constexpr float kMissLine = 393.47638f;
constexpr uint8_t kHitBit = 0x04;
// The order must match kEntries, and the three parts must stay consecutive and last: the part
// loops run from kPart8 to kHand51, and kPartNodes[i] belongs to entry kPart8 + i.
enum Q701REntry : int { kBodyEntry, kPart8, kHand40, kHand51, kEntryCount };
constexpr int kPartNodes[3] = {8, 40, 51};

// The zero centres of the last three spheres are only starting values; UpdateQ701RNodePoints
// writes the world position of nodes 8, 40 and 51 into them. It leaves the body sphere's centre
// alone.
const CollisionEntry kEntries[kEntryCount] = {
    {0, kShapeSphere, 0x70, 0xE8, 0x00800400, {0.0f, 0.0f, 0.0f}, 12.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x01, 0xE8, 0x00000420, {0.0f, 0.0f, 0.0f}, 10.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x01, 0xE8, 0x00000420, {0.0f, 0.0f, 0.0f}, 15.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x01, 0xE8, 0x00000420, {0.0f, 0.0f, 0.0f}, 15.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
};

// {action, mode word (node count, play mode, next motion), blend step, frame step}.
struct MotionRow {
    // CreateQ701RBoss splits this word: bits 0-7 go to the first field after the action, bits 8-15
    // to the next as a signed byte, and the upper 16 to the third. 0x80341 gives 65 nodes, play
    // mode 3 and next motion 8, which is that row itself.
    uint32_t modeWord;
    float blend, step;
};
constexpr MotionRow kMotionRows[kQ701RMotionCount] = {
    {0x341, 0.125f, 1.0f}, {0xF41, 0.0625f, 1.0f}, {0x441, 1.0f, 1.0f},  {0x441, 0.0625f, 0.5f},
    {0x441, 1.0f, 1.0f},   {0x441, 1.0f, 1.0f},    {0xF41, 1.0f, 0.5f},  {0xF41, 1.0f, 0.5f},
    {0x80341, 0.0625f, 0.5f},
};

// Dereferences without a check, so it may be used only while the task has its record.
// Q701RBossExec and the display test for null before they rely on it.
Q701RBossWork& W(const Task* task) { return *Q701RWorkOf(task); }
const TaskWork* Player() { return PlayerTaskWorks[0]; }

// Null when the task has no collision data or fewer entries than asked for; callers skip the entry
// then.
CollisionEntry* Entry(Task* task, int i) {
    CollisionInfo* c = task->work->collision;
    return c != nullptr && i < c->entryCount ? &c->entries[i] : nullptr;
}

// A missing motion record counts as standing still, which makes the predicted point in
// UpdateQ701RAim equal to the player's position.
Vec3 PlayerVelocity() {
    const PlayerMotionWork* pm = PlayerMotion(PlayerMotionWorks[0]);
    return pm != nullptr ? pm->velocity : Vec3{0.0f, 0.0f, 0.0f};
}

// The action drawn and posed now: the blend's during a cross-fade.
const Action* CurrentAction(const Q701RBossWork& w) {
    if (w.motion.state == kMotionFading && w.motion.fadeAction != nullptr) return w.motion.fadeAction;
    const MotionTableEntry* t = w.motion.table;
    // The modulo keeps the index inside the table whatever number the motion control holds.
    return t != nullptr ? t[w.motion.current % kQ701RMotionCount].action : nullptr;
}

// The body's pose matrix: bob, tilt, then the task's rotation.
void BodyMatrix(const TaskWork* tw, const Q701RBossWork& w, Matrix* m) {
    // The tilt is multiplied in before the task's own rotation, so it leans the body about the
    // world's axes whichever way it faces. UpdateQ701RTilt depends on this, as it derives the tilt
    // from world velocity.
    kvLoadIdentity(m);
    kvTranslate(m, tw->position.x, tw->position.y + w.bobOffset, tw->position.z);
    if (w.tiltZ != 0) kvRotateZ(m, w.tiltZ);
    if (w.tiltX != 0) kvRotateX(m, w.tiltX);
    if (tw->rotation.z != 0) kvRotateZ(m, tw->rotation.z);
    if (tw->rotation.y != 0) kvRotateY(m, -tw->rotation.y);
    if (tw->rotation.x != 0) kvRotateX(m, tw->rotation.x);
}

// The node callback receives nothing but a node, so the display leaves the task here just before
// it draws the action.
Task* HeadOwner = nullptr;

} // namespace

Q701RBossWork* Q701RWorkOf(const Task* task) { return SmallWorkRecord<Q701RBossWork>(task); }

// A full turn is 65536 units. The mask brings negative results into range: a quarter turn back,
// about -16384, becomes about 49152. Note the order of the arguments, z before x.
int32_t Q701RAngleOf(float dz, float dx) {
    return static_cast<int32_t>(std::atan2(dz, dx) * 65536.0f / 6.2831855f) & 0xFFFF;
}

Task* CreateQ701RBoss() {
    Task* task = CreateTask(kTaskWork | kTaskSmallWork, 2, Q701RBossExec);
    if (task == nullptr || task->work == nullptr) return nullptr;
    // The table is filled at run time because the rows hold packed words; this must happen before
    // the motion control is given the table and updated below.
    for (int m = 0; m < kQ701RMotionCount; ++m) {
        const MotionRow& r = kMotionRows[m];
        Q701RMotionTable[m] = {&Q701RActionTable[m], static_cast<uint8_t>(r.modeWord & 0xFF),
                               static_cast<int8_t>((r.modeWord >> 8) & 0xFF), static_cast<uint16_t>(r.modeWord >> 16),
                               r.blend, r.step};
    }
    TaskWork* tw = task->work;
    InitCollision(task, kEntries, kEntryCount, 2);
    AllocEnemyWork(task, tw);
    // The boss record is one block with the motion control, allocated at the larger size, so
    // freeing the record in the destructor frees both.
    auto* w = reinterpret_cast<Q701RBossWork*>(AllocMotionControl(tw, sizeof(Q701RBossWork)));
    if (w == nullptr) {
        // The boss's destructor is not attached yet, so this exit does not run its clean-up of the
        // spark, charge and flame objects, none of which have been made at this point.
        FreeTask(task);
        return nullptr;
    }
    SetSmallWorkRecord(task, w);
    w->motion.requested = w->motion.current = 0;
    w->motion.table = Q701RMotionTable;
    tw->mode = kQ701ROpening;
    Q701RCurrentBoss = w;
    Q701RBossTask = task;
    // Mode and request start out equal; otherwise the first pass would carry out a state change at
    // once.
    w->requestedState = w->previousState = kQ701ROpening;
    UpdateMotionControl(task, &w->motion);
    CreateBossTitle(TextLanguage == 0 ? "Q701{" : "Q701mk{", -1, 240, 120);
    task->display = Q701RBossDisplay;
    task->destructor = Q701RBossDestructor;
    CreateQ701RSparkGroup();
    ResetQ701RShield();
    InitQ701RBeamTexture();
    CreateQ701RChargeGroup();
    TraceBossState("Q701R", tw->mode, w->hitPoints);
    return task;
}

// The order matters. The handler sees this pass's node points and orbit point, but the aim angle,
// player speed and orbit distance come from the previous pass, because UpdateQ701RAim runs after
// it. Damage also follows the handler, so a hit's request replaces a state the handler has just
// asked for.
void Q701RBossExec(Task* task) {
    TaskWork* tw = task->work;
    Q701RBossWork* wp = Q701RWorkOf(task);
    if (wp == nullptr) return;
    Q701RBossWork& w = *wp;
    // A fall below the arena starts the miss once, not on every pass of the fall.
    if (const TaskWork* p = Player(); p != nullptr && p->position.y <= kMissLine && !w.missStarted) {
        w.missStarted = true;
        StartMissSequence(0);
    }
    ++w.passCount;
    ++w.stateCount;
    UpdateQ701RSway(task);
    UpdateQ701RNodePoints(task);
    UpdateQ701ROrbitPoint(task);
    if (tw->mode >= 0 && tw->mode < kQ701RStateCount) Q701RStateTable[tw->mode](task);
    UpdateQ701RTilt(task);
    Q701RTakeDamage(task);
    UpdateQ701RAim(task);
    UpdateQ701RShield();
    SetQ701RCameraMissileFlag(Q701RLiveMissileCount > 0 ? 1 : 0);
    if (w.flags & kQ701RBeam) {
        SpawnQ701RBeamParticle(&w.beamPoint, &w.beamDirection);
        SpawnQ701RBeamParticle(&w.beamPoint, &w.beamDirection);
    }
    // At one hit point or less, smoke and its sound get a chance of 60 percent once every 90
    // passes.
    if (w.hitPoints <= 1.0f && w.passCount % 90 == 0 && Random01() < 0.6f) {
        CreateQ701RSmoke(&tw->position);
        Q701RSoundAtBoss(task, 513);
    }
    UpdateQ701RHint(task);
    // The old handler gets one call with the leaving sub-mode to finish up, unless it is in that
    // sub-mode already. The request is read only after that call, so a new request made inside it
    // counts. The new state's handler first runs on the next pass, from sub-mode 0.
    if (tw->mode != w.requestedState) {
        if (tw->subMode != kQ701RLeaving) {
            tw->subMode = kQ701RLeaving;
            Q701RStateTable[tw->mode](task);
        }
        tw->mode = static_cast<int8_t>(w.requestedState);
        tw->subMode = 0;
        TraceBossState("Q701R", tw->mode, w.hitPoints);
    }
    BossHitPoints = w.hitPoints;
    // While frozen, the motion frame stands still, but the state, damage and collision steps go
    // on.
    if (!(w.flags & kQ701RFrozen)) UpdateMotionControl(task, &w.motion);
    RegisterCollision(tw);
    Q701RBossDisplay(task);
}

// Takes effect at the end of the pass, and the last request wins. Asking for the current mode is
// ignored, so it cannot cancel a pending change: in mode 2 with 5 pending, a request for 2 still
// leads to 5.
void RequestQ701RState(Task* task, int32_t state) {
    if (task->work->mode == state) return;
    Q701RBossWork& w = W(task);
    w.requestedState = state;
    w.previousState = task->work->mode;
}

// Like the state request, asking for the motion already playing changes nothing and leaves an
// earlier, unserved request in place.
void SetQ701RMotion(Task* task, uint16_t motion) {
    Q701RBossWork& w = W(task);
    if (w.motion.current != motion) w.motion.requested = motion;
}

// Follows the link from the boss to its marker, and from the marker's free work word 5 to the
// shot. Null unless the shot is still live and has work, so callers may read its position
// directly.
Task* Q701RLockedShot(const Task* task) {
    Task* marker = GetLinkedMarker(task);
    if (marker == nullptr) return nullptr;
    Task* shot = GetTaskFreeWorkWord5(marker);
    return shot != nullptr && IsTaskLive(shot) && shot->work != nullptr ? shot : nullptr;
}

// Measured in the ground plane only. Zero also stands for no locked shot, so a plain "nearer than"
// test passes when nothing is locked on.
float Q701RShotDistanceSquared(Task* task) {
    const Task* shot = Q701RLockedShot(task);
    if (shot == nullptr) return 0.0f;
    const Vec3& s = shot->work->position;
    const Vec3& b = task->work->position;
    return (s.x - b.x) * (s.x - b.x) + (s.z - b.z) * (s.z - b.z);
}

void Q701RSoundAtBoss(Task* task, int32_t sound, int32_t volume) {
    const Vec3& p = task->work->position;
    PlaySoundAtPos(sound, task->work, 1, volume, p.x, p.y, p.z);
}

// The hit bit counts except while deflecting. A guarded boss loses nothing, and in the hit state
// the shot is used up with a burst but costs no points. Otherwise one point goes and the guard
// flag is set, so further hits cost nothing until that flag is cleared.
void Q701RTakeDamage(Task* task) {
    TaskWork* tw = task->work;
    Q701RBossWork& w = W(task);
    if (!(tw->flags & kHitBit) || tw->mode == kQ701RDeflect) return;
    if (w.flags & kQ701RGuarded) {
        // The shot is spent without effect; in the lunge it stays linked
        // so that the lunge can throw it back.
        if (tw->mode != kQ701RLunge) DetachLinkedObjectDropped(task);
        return;
    }
    // Static, so the address passed to the burst stays valid after this function returns.
    static Vec3 hitPoint;
    const Task* shot = Q701RLockedShot(task);
    // The position has to be copied before the detach below, since the shot is reached through the
    // link that the detach ends.
    hitPoint = shot != nullptr ? shot->work->position : tw->position;
    DetachLinkedObject(task);
    SpawnParticleBurstAt(&hitPoint, -15.0f);
    if (tw->mode == kQ701RHit) return;
    w.flags |= kQ701RGuarded;
    w.hitPoints -= 1.0f;
    // This whole number picks the pattern row, while the fractional value drives the rest time and
    // the defeat test.
    w.wholeHitPoints = static_cast<int32_t>(w.hitPoints);
    if (w.hitPoints > 0.0f) {
        RequestQ701RState(task, kQ701RHit);
    } else {
        w.hitPoints = 0.0f;
        RequestQ701RState(task, kQ701RDefeat);
    }
}

// Steps through the row for the current hit points, one entry per call, and starts over after a
// hover entry. With the restart flag set it chooses hover and rewinds. The clamps hold row and
// column inside the table even if the stored values run past it.
void ChooseQ701RAction(Task* task) {
    Q701RBossWork& w = W(task);
    int32_t next = kQ701RHover;
    if (w.flags & kQ701RRestart) {
        w.patternPosition = 0;
    } else {
        const int32_t row = std::clamp(w.wholeHitPoints, 0, 4);
        next = Q701RPatternTable[row][std::clamp(w.patternPosition, 0, 7)];
        ++w.patternPosition;
        if (next == kQ701RHover) w.patternPosition = 0;
    }
    if (next != task->work->mode) RequestQ701RState(task, next);
    // The rest grows as the boss weakens: 4 points give 0, 3 give 30 and 1 gives 90.
    w.restTime = (4.0f - w.hitPoints) * 0.25f * 120.0f;
}

void UpdateQ701RAim(Task* task) {
    TaskWork* tw = task->work;
    Q701RBossWork& w = W(task);
    const TaskWork* p = Player();
    if (p == nullptr) return;
    const Vec3 v = PlayerVelocity();
    // The point the player would reach after leadFactor more passes at the present velocity.
    w.predictedPoint = {p->position.x + v.x * w.leadFactor, p->position.y + v.y * w.leadFactor,
                        p->position.z + v.z * w.leadFactor};
    const Vec3& t = (w.flags & kQ701RAimAhead) ? w.predictedPoint : p->position;
    // This angle runs from the target to the boss, not the other way. A boss 100 units along +x
    // from the target gets 0, so a boss turned to this yaw moves away from the target with a
    // positive lungeSpeed and toward it with a negative one.
    w.aimAngle = Q701RAngleOf(tw->position.z - t.z, tw->position.x - t.x);
    // The direction from the arena's centre out to the player, which UpdateQ701ROrbitPoint uses to
    // choose the side of the orbit.
    w.centreAngle = Q701RAngleOf(p->position.z - kQ701RArenaCentre.z, p->position.x - kQ701RArenaCentre.x);
    w.playerSpeed = std::sqrt(v.x * v.x + v.z * v.z);
    SetQ701RCameraPlayerValues(w.playerSpeed, w.aimAngle);
    const float dx = w.orbitPoint.x - tw->position.x, dz = w.orbitPoint.z - tw->position.z;
    w.orbitDistanceSquared = dx * dx + dz * dz;
}

// Starts the orbit at the boss's present bearing from the player, so that the orbit point begins
// on the boss's own side, then picks a random direction of about a tenth of a degree per pass.
void StartQ701ROrbit(Task* task) {
    Q701RBossWork& w = W(task);
    const TaskWork* p = Player();
    const Vec3& b = task->work->position;
    if (p != nullptr) w.orbitAngle = Q701RAngleOf(b.z - p->position.z, b.x - p->position.x);
    w.orbitStep = (crt_rand() & 1) ? 18 : -18;
}

// Keeps a point 100 units from the player, on the side away from the arena's centre. Beyond 45
// degrees (8192) from that outward direction, the step is turned back toward it, and it grows with
// the player's speed: speed 2 gives 227, and slow movement at least 18. Inside the band the last
// step stays, so the point sweeps to and fro.
void UpdateQ701ROrbitPoint(Task* task) {
    Q701RBossWork& w = W(task);
    const TaskWork* p = Player();
    if (p == nullptr) return;
    const int32_t d = AngleDiff(w.orbitAngle, w.centreAngle);
    if (std::abs(d) > 8192) {
        const int32_t step = std::max(18, static_cast<int32_t>(w.playerSpeed * 113.75f));
        w.orbitStep = d < 0 ? -step : step;
    }
    w.orbitAngle = (w.orbitAngle + w.orbitStep) & 0xFFFF;
    w.orbitPoint = {p->position.x + kvCos(w.orbitAngle) * 100.0f, p->position.y,
                    p->position.z + kvSin(w.orbitAngle) * 100.0f};
}

// The wanted speed is 6 percent of the remaining distance, and the velocity closes 4 percent of
// the difference per call: 100 units away from rest adds 0.24. Within 2 units it stops steering
// and leaves the slowing to MoveQ701R.
void SteerQ701RToOrbit(Task* task) {
    Q701RBossWork& w = W(task);
    if (w.orbitDistanceSquared <= 4.0f) return;
    const Vec3& b = task->work->position;
    w.velocity.x += ((w.orbitPoint.x - b.x) * 0.06f - w.velocity.x) * 0.04f;
    w.velocity.z += ((w.orbitPoint.z - b.z) * 0.06f - w.velocity.z) * 0.04f;
}

// Horizontal motion only; the height goes through SettleQ701RHeight. The damping comes after the
// step, so a freshly set velocity acts in full once.
void MoveQ701R(Task* task) {
    TaskWork* tw = task->work;
    Q701RBossWork& w = W(task);
    w.previousPosition = tw->position;
    tw->position.x += w.velocity.x;
    tw->position.z += w.velocity.z;
    w.velocity.x *= 0.96f;
    w.velocity.z *= 0.96f;
    SettleQ701RHeight(task);
}

void SettleQ701RHeight(Task* task) {
    TaskWork* tw = task->work;
    Q701RBossWork& w = W(task);
    // A positive gap means the body is under the ground, and the upward speed is raised to close
    // it. With a gap of 3, the fall step leaves 2.95 and the clamp at the end closes the rest.
    // Hovering cancels the speed, but the clamp still lifts the body to the ground.
    const float gap = w.ground - tw->position.y;
    if (gap > 0.0f && w.velocity.y < gap) w.velocity.y = gap;
    if (w.flags & kQ701RHovering) w.velocity.y = 0.0f;
    else w.velocity.y -= 0.05f;
    tw->position.y += w.velocity.y;
    if (tw->position.y <= w.ground) {
        tw->position.y = w.ground;
        w.velocity.y = 0.0f;
    }
}

void SetQ701RVelocityFromYaw(Task* task) {
    Q701RBossWork& w = W(task);
    const int32_t yaw = task->work->rotation.y;
    w.velocity.x = kvCos(yaw) * w.lungeSpeed;
    w.velocity.z = kvSin(yaw) * w.lungeSpeed;
}

void TurnQ701RTowardAim(Task* task) {
    Q701RBossWork& w = W(task);
    if (w.flags & kQ701RNoTurn) return;
    int32_t yaw = task->work->rotation.y;
    // turnRate carries over from call to call, so the turn builds up and eases off, unlike the
    // fixed limit in StepQ701RYawToAim.
    ApproachAngle(&yaw, &w.turnRate, w.aimAngle, 1092, 0.06f, 0.85f);
    task->work->rotation.y = yaw & 0xFFFF;
}

// Turns by at most step and lands exactly on the aim: from 0 to 1000 with step 300 it passes 300,
// 600 and 900. The step must not be negative, or the clamp's bounds would be reversed.
void StepQ701RYawToAim(Task* task, int32_t step) {
    Q701RBossWork& w = W(task);
    if (w.flags & kQ701RNoTurn) return;
    int32_t& yaw = task->work->rotation.y;
    yaw = (yaw + std::clamp(AngleDiff(yaw, w.aimAngle), -step, step)) & 0xFFFF;
}

void UpdateQ701RSway(Task* task) {
    Q701RBossWork& w = W(task);
    if (w.flags & kQ701RSway) {
        // The angle is limited to about 30 degrees, so the head's shift reaches at most about 2.5
        // units. It changes by no more than 0.1 per pass, and decays by 5 percent per pass once
        // the flag is off.
        const int32_t d = std::clamp(AngleDiff(task->work->rotation.y, w.aimAngle), -5461, 5461);
        const float target = static_cast<float>(d) * (360.0f / 65536.0f) * -0.0833f;
        w.sway += std::clamp(target - w.sway, -0.1f, 0.1f);
    } else {
        w.sway *= 0.95f;
    }
    StepQ701RGhostCount(w.flags, w.passCount, kQ701RGhosts | kQ701RDenseGhosts, &w.bodyGhosts);
    StepQ701RGhostCount(w.flags, w.passCount, kQ701RHandGhosts0, &w.handGhosts0);
    StepQ701RGhostCount(w.flags, w.passCount, kQ701RHandGhosts1, &w.handGhosts1);
}

namespace {

// Speed 3 gives the full lean of 3276 units, about 18 degrees. The wobble, its amplitude in
// degrees, is added after the clamp and can go past that.
int32_t TiltTarget(float speed, int32_t phase, float amplitude) {
    const float lean = std::clamp(speed / 3.0f * 3276.0f, -3276.0f, 3276.0f);
    return static_cast<int32_t>(lean + kvSin(phase) * amplitude * (65536.0f / 360.0f));
}

} // namespace

void UpdateQ701RTilt(Task* task) {
    Q701RBossWork& w = W(task);
    if (w.flags & kQ701RTilt) {
        w.wobblePhases[0] = (w.wobblePhases[0] + w.wobbleSteps[0]) & 0xFFFF;
        w.wobblePhases[2] = (w.wobblePhases[2] + w.wobbleSteps[2]) & 0xFFFF;
        const int32_t tx = TiltTarget(w.velocity.z, w.wobblePhases[0], w.wobbleAmplitude);
        const int32_t tz = TiltTarget(-w.velocity.x, w.wobblePhases[2], w.wobbleAmplitude);
        // The cast drops fractions, so a difference under 10 units no longer moves the tilt. In
        // the decay below, the same truncation is what finally brings it to exactly 0.
        w.tiltX += static_cast<int32_t>(static_cast<float>(tx - w.tiltX) * 0.1f);
        w.tiltZ += static_cast<int32_t>(static_cast<float>(tz - w.tiltZ) * 0.1f);
    } else {
        w.tiltX = static_cast<int32_t>(static_cast<float>(w.tiltX) * 0.95f);
        w.tiltZ = static_cast<int32_t>(static_cast<float>(w.tiltZ) * 0.95f);
    }
    const float before = w.bobOffset;
    // A spring: the offset pulls the speed back by a hundredth per pass, and bobDamping wears a
    // strong swing down. When an upward crossing of zero is slower than 0.1, the speed is set to
    // 0.1 and damping ends, leaving a steady bob of about 1 unit either way, some 63 passes long.
    w.bobSpeed -= w.bobOffset * 0.01f;
    w.bobOffset += w.bobSpeed;
    if (before < 0.0f && w.bobOffset >= 0.0f && std::fabs(w.bobSpeed) < 0.1f) {
        w.bobSpeed = w.bobSpeed > 0.0f ? 0.1f : -0.1f;
        w.bobDamping = 0.0f;
    }
    w.bobSpeed -= w.bobDamping * w.bobSpeed;
}

// Poses the skeleton once and reads the world points that collision, ball, thrusters and beam
// need. If the matrices cannot be computed up to node 51, the points keep their last values, while
// the ghost pose is still recorded. It runs before the state handler, so the points belong to the
// position before this pass's move.
void UpdateQ701RNodePoints(Task* task) {
    TaskWork* tw = task->work;
    Q701RBossWork& w = W(task);
    const Action* action = CurrentAction(w);
    Matrix base, top;
    BodyMatrix(tw, w, &base);
    if (action != nullptr && action->object != nullptr &&
        CalcMotionNodeMatrices(&base, action, w.motion.frame, 51, &top) && NodeMatrices.nodeCount > 51) {
        const Matrix* m = NodeMatrices.matrices;
        const Vec3 zero{0.0f, 0.0f, 0.0f};
        for (int i = 0; i < 3; ++i) {
            if (CollisionEntry* e = Entry(task, kPart8 + i)) kvTransformPoint(&m[kPartNodes[i]], &zero, &e->centre);
        }
        // The ball hangs midway between two points, each 15 units below a hand node. It is
        // refreshed only in the ball states, as the beam's origin is only in the lunge.
        if (tw->mode == kQ701RBall || tw->mode == kQ701RBallSeries) {
            const Vec3 below{0.0f, -15.0f, 0.0f};
            Vec3 a, b;
            kvTransformPoint(&m[40], &below, &a);
            kvTransformPoint(&m[51], &below, &b);
            w.ballPoint = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
        }
        const Vec3 nozzle{1.3f, 0.0f, 0.0f}, along{1.0f, 0.0f, 0.0f};
        for (int i = 0; i < 2; ++i) {
            kvTransformPoint(&m[i == 0 ? 24 : 28], &nozzle, &w.thrusterPoints[i]);
            kvTransformVector(&m[i == 0 ? 24 : 28], &along, &w.thrusterDirections[i]);
        }
        if (tw->mode == kQ701RLunge) {
            const Vec3 at{0.0f, -2.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
            kvTransformPoint(&m[14], &at, &w.beamPoint);
            kvTransformVector(&m[14], &up, &w.beamDirection);
        }
        RecordQ701RHandMatrix(0, &m[40]);
        RecordQ701RHandMatrix(1, &m[51]);
    }
    if (w.flags & kQ701RDenseGhosts) RecordQ701RPoseDense(task);
    else RecordQ701RPose(task);
}

// Tests on which side of the line along the heading the point lies; distance ahead or behind has
// no influence. At yaw 0 a point with smaller z than the boss gives 2, and one with larger z, or
// on the line, gives 1.
int32_t IsPointBehindQ701R(const Task* task, const Vec3* point) {
    const TaskWork* tw = task->work;
    const int32_t yaw = tw->rotation.y;
    const float side = -kvSin(yaw) * (tw->position.x - point->x) + kvCos(yaw) * (tw->position.z - point->z);
    return side > 0.0f ? 2 : 1;
}

// Sends the locked shot away from the boss at 8 units per pass. The downward part is removed after
// scaling, so an offset of (3, -4, 0) gives (4.8, 0, 0), slower than 8. A shot exactly at the
// boss's position goes straight up.
void DeflectLockedShot(Task* task) {
    Task* shot = Q701RLockedShot(task);
    if (shot == nullptr) return;
    const Vec3& b = task->work->position;
    Vec3& s = shot->work->position;
    SpawnQ701RDeflectBurst(&s);
    Vec3 d{s.x - b.x, s.y - b.y, s.z - b.z};
    const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    d = n > 0.0f ? Vec3{d.x / n * 8.0f, d.y / n * 8.0f, d.z / n * 8.0f} : Vec3{0.0f, 8.0f, 0.0f};
    if (d.y < 0.0f) d.y = 0.0f;
    if (shot->motionWork != nullptr) shot->motionWork->As<ObjectMotionWork>()->velocity = d;
    PlaySound(520, nullptr, 0, 0);
    DetachLinkedObjectDropped(task);
}

// Picks the point 140 units from the arena's centre, opposite the player: a player on the +x side
// sends the boss to the -x side. With no player, or one exactly at the centre, +x is used to avoid
// dividing by zero.
void SetQ701RDashPoint(Task* task) {
    Q701RBossWork& w = W(task);
    const Vec3& c = kQ701RArenaCentre;
    const TaskWork* p = Player();
    float dx = p != nullptr ? c.x - p->position.x : 0.0f, dz = p != nullptr ? c.z - p->position.z : 0.0f;
    const float n = std::sqrt(dx * dx + dz * dz);
    if (n > 0.0f) {
        dx /= n;
        dz /= n;
    } else {
        dx = 1.0f;
        dz = 0.0f;
    }
    w.destination = {c.x + dx * 140.0f, kQ701RArenaY, c.z + dz * 140.0f};
}

// The camera looks along its yaw, so subtracting puts the point 380 units from the centre on the
// near side of the view, 180 units up.
void SetQ701RTeleportPoint(Task* task) {
    Q701RBossWork& w = W(task);
    const int32_t yaw = GetQ701RCameraYaw();
    const Vec3& c = kQ701RArenaCentre;
    w.destination = {c.x - kvCos(yaw) * 380.0f, c.y + 180.0f, c.z - kvSin(yaw) * 380.0f};
}

// Switches the three part spheres only; the body's sphere keeps its own state.
void SetQ701RPartSpheres(Task* task, bool on) {
    for (int i = kPart8; i <= kHand51; ++i) {
        if (CollisionEntry* e = Entry(task, i)) e->flags = on ? e->flags & ~kEntryDisabled : e->flags | kEntryDisabled;
    }
}

void SetQ701RPartSphereDamage(Task* task, bool set) {
    for (int i = kPart8; i <= kHand51; ++i) {
        if (CollisionEntry* e = Entry(task, i)) {
            e->damage = set ? e->damage | kDamageAttackMask : e->damage & static_cast<uint8_t>(~kDamageAttackMask);
        }
    }
}

void SetQ701RPartSphereAttribute(Task* task, uint8_t attribute) {
    for (int i = kPart8; i <= kHand51; ++i) {
        if (CollisionEntry* e = Entry(task, i)) e->push = attribute;
    }
}

void SetQ701RBodyEntryGuard(Task* task, bool both) {
    CollisionEntry* e = Entry(task, kBodyEntry);
    if (e == nullptr) return;
    // Both defence bits, or only the higher one.
    e->damage = both ? e->damage | 0x0C : static_cast<uint8_t>((e->damage & ~0x04) | 0x08);
}

// The motion control has to release its data while the record still exists, and the record is
// unhooked from the task before it is freed, so later lookups do not find freed memory. The
// globals are cleared only if they still name this task, which spares a newer boss.
void Q701RBossDestructor(Task* task) {
    FreeQ701RSparkGroup();
    ClearQ701RShieldObject();
    FreeQ701RChargeGroup();
    FreeQ701RFlames();
    if (Q701RBossWork* w = Q701RWorkOf(task)) {
        w->motion.state = kMotionRelease;
        UpdateMotionControl(task, &w->motion);
        SetSmallWorkRecord(task, nullptr);
        FreeMemory(w);
    }
    CloseHintMessage();
    if (Q701RBossTask == task) {
        Q701RBossTask = nullptr;
        Q701RCurrentBoss = nullptr;
    }
}

// Called for the nodes of the model being drawn, but acts only on the head node, sliding it along
// its own z axis by the sway.
void Q701RBodyNodeCallback(ObjectNode* node) {
    if (HeadOwner == nullptr || node != Q701RFileNode(kQ701RHeadNode)) return;
    const Q701RBossWork* w = Q701RWorkOf(HeadOwner);
    if (w != nullptr && w->sway != 0.0f) kvTranslate(nullptr, 0.0f, 0.0f, w->sway);
}

void Q701RBossDisplay(Task* task) {
    TaskWork* tw = task->work;
    Q701RBossWork* wp = Q701RWorkOf(task);
    if (wp == nullptr) return;
    Q701RBossWork& w = *wp;
    if (!(w.flags & kQ701RHidden)) {
        float g = DrawDropShadow(tw, 4.0f) + 30.0f;
        // A reading at or below the start height is not used; the last ground stands in, or the
        // start height if there is none. Without this the boss would sink where no usable floor is
        // found. While hidden, the ground is left as it was.
        if (g <= kQ701RGroundStart) g = w.ground > 0.0f ? w.ground : kQ701RGroundStart;
        w.previousGround = w.ground;
        w.ground = g;
        w.heightAboveGround = tw->position.y - w.ground;
    }
    const Action* action = CurrentAction(w);
    // The model is drawn only on the last logic pass of a frame, while the ground measurement
    // above runs on each call.
    if (LogicPassesLeft == 0 && action != nullptr && action->object != nullptr) {
        Matrix m;
        BodyMatrix(tw, w, &m);
        kvPushMatrix(nullptr);
        kvMultMatrix(nullptr, &m);
        // Drawn inside the boss's matrix but outside the hidden test, so the shield can show
        // without the body.
        DrawQ701RShield();
        ApplyLightSet(6);
        SetTexlist(&Q701RTexList);
        if (!(w.flags & kQ701RHidden)) {
            SaveDrawControl();
            kvSetDrawControl(16);
            SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
            HeadOwner = task;
            kvSetNodeDrawCallback(Q701RBodyNodeCallback);
            kvDrawAction(action, w.motion.frame);
            kvSetNodeDrawCallback(nullptr);
            RestoreDrawControl();
            ResetMaterial();
        }
        ApplyLightSet(0);
        kvPopMatrix1();
    }
    ApplyLightSet(6);
    // Body ghosts take the place of the hand ghosts, which are drawn only when there are none of
    // the body.
    if (w.bodyGhosts >= 1) {
        DrawQ701RBodyGhosts(task, action);
    } else {
        if (w.handGhosts0 > 0) DrawQ701RHandGhosts(0, w.handGhosts0);
        if (w.handGhosts1 > 0) DrawQ701RHandGhosts(1, w.handGhosts1);
    }
    ApplyLightSet(0);
}
