// ZERO's task: its pass, the hit reaction, the fall and landing, the pose
// points, the phase choice, the hint, the display, and the states of the
// fight's spine: start, choose, shocked, hit and defeated.
#include <algorithm>
#include <cstdio>
#include <cmath>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/robots/model_files/zero_model_file.h"
#include "bosses/robots/zero/zero.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "enemies/misc/boss_title.h"
#include "events/message_boxes.h"
#include "frontend/hud/counters.h"
#include "objects/common/hints.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "objects/node_matrices.h"
#include "objects/small_work_block.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_effects.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "host/trace.h"

// Drives ZERO pass by pass and holds the states between its attacks. ZeroExec takes in hits, works
// out the pose and target points, runs the current state, carries out any change of state, then
// updates motion, collision and display. A change is asked for through RequestZeroState: the old
// state runs its leaving block in that pass and the new one begins at step 0 on the next. The
// choosing state picks a phase, and the phase decides which attack follows the turn. What the
// states share lives in ZeroWork, hung on the task's small work slot.
Task* ZeroTask = nullptr;
// Stamped when the start state begins and read by CheckZeroHint to tell how long the fight has
// lasted.
static uint32_t ZeroFightStartTime = 0;
MotionTableEntry ZeroMotionTable[kZeroMotionCount];

namespace {

// Where ZERO and player 0 stand as a state begins ("zero at X Z player X Z"),
// for the runs that lure it.
void TraceZeroPlace(const TaskWork* tw) {
    if (!host::trace::enabled()) return;
    const TaskWork* p = PlayerTaskWorks[0];
    char text[96];
    std::snprintf(text, sizeof text, "at %.0f %.0f player %.0f %.0f", static_cast<double>(tw->position.x),
                  static_cast<double>(tw->position.z), static_cast<double>(p != nullptr ? p->position.x : 0.0f),
                  static_cast<double>(p != nullptr ? p->position.z : 0.0f));
    host::trace::event("zero", text);
}

constexpr Vec3 kArenaCentre{0.0f, kZeroArenaFloor, kZeroCentreZ};
// Player 0 at or below this height has fallen out of the arena.
constexpr float kMissLine = 393.47638f;
constexpr int32_t kHintVoice = 1711;

// The order must match the rows of ZeroCollisionEntries and the plain indices 0, 1 and 2 that the
// attack states use for the body and hands.
enum ZeroEntry : int { kBody, kHand0, kHand1, kWeakSpot, kWeakTop, kEntryCount };

// The body's spheres: the armour, the two hands (placed in the world) and
// the two weak spots that open when the armour does. Every sphere takes
// hits; ZERO's attacks (hands, spinning body) hurt the players when their
// attack bits are set.
constexpr uint32_t kTakes = kEntryDamageable;
const CollisionEntry ZeroCollisionEntries[kEntryCount] = {
    {0, kShapeSphere, 0x77, 0x20, kTakes, {0.0f, 0.0f, 0.0f}, 10.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x70, 0x20, kTakes | kEntryDisabled | kEntryWorldCentre, {0.0f, 0.0f, 0.0f}, 4.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x70, 0x20, kTakes | kEntryDisabled | kEntryWorldCentre, {0.0f, 0.0f, 0.0f}, 4.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x20, kTakes | kEntryDisabled, {0.0f, 0.0f, 0.0f}, 10.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x20, kTakes | kEntryDisabled, {0.0f, 10.0f, 0.0f}, 2.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
};

// The motion table: action, play mode, next motion, blend step, frame step.
struct MotionRow {
    uint8_t action;
    int8_t mode;
    uint8_t next;
    float blend;
    float step;
};
// The third column chains motions: 4 to 5 to 6, 9 to 10 to 0, 11 to 12 to 0, 14 to 15. The states
// wait for these numbers, so a row cannot move without changing them. Motion 17 has a frame step
// of 0 because ZeroStateShocked moves its frame itself.
constexpr MotionRow kMotionRows[kZeroMotionCount] = {
    {14, 3, 0, 1.0f, 1.0f},      {14, 4, 0, 0.0625f, 1.0f},  {13, 3, 0, 0.0625f, 1.0f}, {0, 12, 0, 0.0625f, 1.0f},
    {1, 4, 5, 1.0f, 1.0f},       {2, 4, 6, 1.0f, 1.0f},      {3, 15, 0, 1.0f, 1.0f},    {4, 3, 0, 1.0f, 1.0f},
    {5, 15, 0, 1.0f, 1.0f},      {6, 4, 10, 1.0f, 1.0f},     {7, 4, 0, 1.0f, 1.0f},     {8, 4, 12, 1.0f, 1.0f},
    {9, 4, 0, 1.0f, 1.0f},       {10, 15, 0, 0.125f, 0.8f},  {11, 4, 15, 1.0f, 0.7f},   {12, 15, 0, 1.0f, 1.0f},
    {19, 15, 0, 0.25f, 0.5f},    {15, 12, 0, 1.0f, 0.0f},    {16, 15, 0, 1.0f, 1.0f},   {17, 15, 20, 1.0f, 1.0f},
    {18, 15, 0, 1.0f, 1.0f},
};

// The hint's two pages by text language: Korean (EUC-KR), English, French,
// Spanish and German (Latin-1).
const HintPage kHintKorean[] = {{"\t\xBE\xEE\xB5\xF2\xB0\xA1\xBF\xA1 \xBE\xE0\xC1\xA1\xC0\xCC \xC0\xD6\xC0\xBB \xB0\xC5\xBE\xDF.", 120}, {"\t\xC3\xA3\xC0\xBB \xB6\xA7\xB1\xEE\xC1\xF6 \xB0\xE8\xBC\xD3 \xB0\xF8\xB0\xDD\xC7\xD8!", 160}, {nullptr, 0}};
const HintPage kHintEnglish[] = {{"\tHe must have a weak spot somewhere.", 120}, {"\tContinue your attack until you find it!", 160}, {nullptr, 0}};
const HintPage kHintFrench[] = {{"\tIl doit bien avoir un point faible.", 120}, {"\tContinue d'attaquer jusqu'\xE0 le trouver !", 160}, {nullptr, 0}};
// The string is split after \xE9 because the b that follows would otherwise be read as one more
// hex digit.
const HintPage kHintSpanish[] = {{"\tDebe de tener un punto d\xE9" "bil en alg\xFAn sitio.", 120}, {"\t\xA1Sigue atacando hasta encontrarlo!", 160}, {nullptr, 0}};
const HintPage kHintGerman[] = {{"\tEr muss irgendwo eine Schwachstelle haben.", 120}, {"\tGreif weiter an, bis du sie findest!", 160}, {nullptr, 0}};
// Indexed by TextLanguage, so the order is fixed; entry 1, English, also serves values out of
// range.
const HintPage* const kHintPages[kTextLanguageCount] = {kHintKorean, kHintEnglish, kHintFrench, kHintSpanish, kHintGerman};

ZeroWork& W(const Task* task) { return *ZeroWorkOf(task); }
const TaskWork* Player() { return PlayerTaskWorks[0]; }

CollisionEntry* Entry(Task* task, int i) {
    CollisionInfo* c = task->work->collision;
    return c != nullptr && i < c->entryCount ? &c->entries[i] : nullptr;
}
void Enable(Task* task, int i, bool on) {
    if (CollisionEntry* e = Entry(task, i)) e->flags = on ? e->flags & ~kEntryDisabled : e->flags | kEntryDisabled;
}

uint32_t TimeStamp() {
    uint8_t minutes = 0, seconds = 0, frames = 0;
    GetTime(&minutes, &seconds, &frames);
    // Seconds count in hundreds with the frame below them: 2 minutes, 5 seconds and 30 frames give
    // 12530. A difference of 6000 is therefore one minute.
    return (minutes * 60u + seconds) * 100u + frames;
}

void PositionalSound(Task* task, int32_t sound) {
    const Vec3& p = task->work->position;
    PlaySoundAtPos(sound, task->work, 1, 0, p.x, p.y, p.z);
}

void Sparks(Task* task, float size) {
    const Vec3& p = task->work->position;
    const Vec3 at{p.x, p.y + 4.0f, p.z};
    SpawnZeroStaticSparks(&at, 8.0f, size * 0.1f);
}

// The states, by number.
void (*const ZeroStateTable[kZeroStateCount])(Task*) = {
    ZeroStateStart, ZeroStateChoose, ZeroStateWalk,    ZeroStateTurn,    ZeroStateRecoil,  ZeroStateLaser,
    ZeroStatePunch, ZeroStateJump,   ZeroStateSpin,    ZeroStateShocked, ZeroStateHit,     ZeroStateDefeated,
};

// The state's step, or its leaving actions when the step is the leaving one.
void RunState(Task* task) {
    const int32_t state = task->work->mode;
    // A number outside the table runs nothing.
    if (state >= 0 && state < kZeroStateCount) ZeroStateTable[state](task);
}

// The action drawn and posed now: the blend's during a cross-fade.
const Action* CurrentAction(const ZeroWork& w) {
    if (w.motion.state == kMotionFading && w.motion.fadeAction != nullptr) return w.motion.fadeAction;
    return ZeroMotionTable[w.motion.current % kZeroMotionCount].action;
}

} // namespace

// Null until InitBossZero stores the record and again once ZeroDestructor clears it. W does not
// test for that, so it may be used only in between.
ZeroWork* ZeroWorkOf(const Task* task) { return SmallWorkRecord<ZeroWork>(task); }

int32_t ZeroAngleOf(float dz, float dx) {
    // Turns radians into 65536 units a circle, so a quarter turn is about 16384. Forward is minus
    // cosine and minus sine of the yaw, so passing ZERO's position minus the target's gives the
    // yaw that faces the target.
    return static_cast<int32_t>(std::atan2(dz, dx) * 65536.0f / 6.2831855f) & 0xFFFF;
}

void InitBossZero() {
    Task* task = CreateTask(kTaskWork | kTaskSmallWork, 2, ZeroExec);
    if (task == nullptr || task->work == nullptr) return;
    for (int m = 0; m < kZeroMotionCount; ++m) {
        const MotionRow& r = kMotionRows[m];
        ZeroMotionTable[m] = {&ZeroActionTable[r.action], static_cast<uint8_t>(m >= 17 ? 0x37 : 0x30), r.mode, r.next,
                              r.blend, r.step};
    }
    TaskWork* tw = task->work;
    InitCollision(task, ZeroCollisionEntries, kEntryCount, 3);
    if (tw->collision != nullptr) SetCollisionRadius(tw->collision, 1000.0f);
    // The record is allocated as a motion control with extra room, so the motion member has to
    // come first in ZeroWork.
    auto* w = reinterpret_cast<ZeroWork*>(AllocMotionControl(tw, sizeof(ZeroWork)));
    // The destructor is not set yet, so freeing the task here does not touch a record that does
    // not exist.
    if (w == nullptr) {
        FreeTask(task);
        return;
    }
    SetSmallWorkRecord(task, w);
    w->motion.requested = w->motion.current = 0;
    w->motion.table = ZeroMotionTable;
    w->requestedState = w->requestingState = kZeroStart;
    w->activeTarget = &w->targetPoint;
    w->hitPoints = 3.0f;
    CreateBossTitle("ZERO", -1, 240, 120);
    task->display = ZeroDisplay;
    task->destructor = ZeroDestructor;
    // The laser is given addresses inside the record and the task's work, so ZeroDestructor has to
    // clear them before that memory goes.
    SetupZeroLaser(&w->eyePoint, &w->eyeMovement, &tw->rotation.y);
    CreateZeroArms();
    CreateZeroShockFx();
    CreateZeroFence();
    // Set last: until now the helpers that look up ZeroTask, such as GetZeroYaw, act as if there
    // were no ZERO.
    ZeroTask = task;
    TraceBossState("ZERO", tw->mode, w->hitPoints);
}

void ZeroExec(Task* task) {
    TaskWork* tw = task->work;
    ZeroWork* wp = ZeroWorkOf(task);
    if (wp == nullptr) return;
    ZeroWork& w = *wp;
    // A fall below the arena starts the miss once, not on every pass of the fall.
    if (const TaskWork* p = Player(); p != nullptr && p->position.y <= kMissLine && !w.missStarted) {
        w.missStarted = true;
        StartMissSequence(0);
    }
    ++w.passCounter;
    SetPlayerLookAtAngle(0, &tw->position);
    // Hits come before the state, so a state that has been struck runs only its leaving block in
    // this pass. The pose points come before it too, so it sees this pass's angle and distance.
    CheckZeroHit(task);
    UpdateZeroPosePoints(task);
    RunState(task);
    UpdateZeroLaser();
    UpdateZeroArms();
    CheckZeroHint(task);
    if (tw->mode != w.requestedState) {
        // The leaving block has usually run already; this covers a changed requestedState whose
        // step was not set to leaving.
        if (tw->subMode != kZeroLeaving) {
            tw->subMode = kZeroLeaving;
            RunState(task);
        }
        tw->mode = static_cast<int8_t>(w.requestedState);
        tw->subMode = 0;
        TraceBossState("ZERO", tw->mode, w.hitPoints);
        TraceZeroPlace(tw);
    }
    BossHitPoints = w.hitPoints;
    if (!(w.flags & kZeroMotionFrozen)) UpdateMotionControl(task, &w.motion);
    // Registered after the state has moved ZERO and the spheres, so collision works with the new
    // positions.
    RegisterCollision(tw);
    // Needed on every pass, not only on those that draw, because ZeroDisplay also measures the
    // ground that MoveZero lands on.
    ZeroDisplay(task);
}

void RequestZeroState(Task* task, int32_t state) {
    ZeroWork& w = W(task);
    // Asking for the state already running does nothing, so a state cannot restart itself this
    // way.
    if (task->work->mode == state) return;
    w.requestedState = state;
    w.requestingState = task->work->mode;
    task->work->subMode = kZeroLeaving;
}

void SetZeroMotion(Task* task, uint16_t motion) {
    ZeroWork& w = W(task);
    // The motion is only requested here and becomes current later. Clearing the held bit keeps the
    // end of the old motion from passing as the end of the new one; if the motion is already
    // current, the bit is left as it is.
    if (w.motion.current != motion) {
        w.motion.requested = motion;
        BossMotionStatus &= static_cast<uint8_t>(~kMotionStatusHeld);
    }
}

bool ZeroMotionEnded() { return (BossMotionStatus & kMotionStatusHeld) != 0; }

void CheckZeroHit(Task* task) {
    TaskWork* tw = task->work;
    ZeroWork& w = W(task);
    if (!(tw->flags & kWorkDamaged)) return;
    tw->flags &= static_cast<uint16_t>(~kWorkDamaged);
    const CollisionInfo* other = tw->collision != nullptr ? tw->collision->lastOther : nullptr;
    // Of kind 4 only the fence shocks: ZERO's own chain spheres are kind 4 too.
    if (other != nullptr && other->kind != 0) {
        if (ZeroFenceTask != nullptr && other->owner == ZeroFenceTask && tw->mode != kZeroShocked)
            RequestZeroState(task, kZeroShocked);
    } else if (w.flags & kZeroVulnerable) {
        w.flags &= ~kZeroVulnerable;
        if (tw->mode != kZeroHit) RequestZeroState(task, kZeroHit);
    } else if (w.flags & kZeroKnockBack) {
        w.flags &= ~kZeroKnockBack;
        if (tw->mode != kZeroRecoil) RequestZeroState(task, kZeroRecoil);
    }
}

void StepZeroHeight(Task* task) {
    TaskWork* tw = task->work;
    ZeroWork& w = W(task);
    // Both flags describe this pass alone. At rest under gravity ZERO sinks and is set back each
    // pass, so kZeroLanded comes up again every time.
    w.flags &= ~(kZeroBounced | kZeroLanded);
    const float d = w.groundLevel - tw->position.y;
    // Lifts ZERO out of risen ground in one pass: 3 units under, the speed becomes 3, gravity
    // takes 0.1, and the check below puts it on the ground.
    if (d > 0.0f && w.velocity.y < d) w.velocity.y = d;
    if (w.flags & kZeroGravity) w.velocity.y += w.gravity;
    else w.velocity.y *= 0.9f;
    tw->position.y += w.velocity.y;
    if (tw->position.y <= w.groundLevel) {
        tw->position.y = w.groundLevel;
        // A fall at 1.0 comes back up at 0.5. Contact slower than 0.2, or any contact with
        // kZeroNoBounce set, ends the fall.
        if ((w.flags & kZeroNoBounce) || w.velocity.y > -0.2f) {
            w.velocity.y = 0.0f;
            w.flags |= kZeroLanded;
        } else {
            w.velocity.y *= -0.5f;
            w.flags |= kZeroBounced;
        }
    }
}

// Every state moves by the velocity and falls or lands first (not in the
// call that only runs its leaving actions).
void MoveZero(Task* task) {
    if (task->work->subMode == kZeroLeaving) return;
    TaskWork* tw = task->work;
    ZeroWork& w = W(task);
    tw->position.x += w.velocity.x;
    tw->position.z += w.velocity.z;
    StepZeroHeight(task);
}

void UpdateZeroPosePoints(Task* task) {
    TaskWork* tw = task->work;
    ZeroWork& w = W(task);
    Matrix base;
    kvLoadIdentity(&base);
    // The same placement order as in ZeroDisplay, so the points lie on the model as it is drawn.
    kvTranslate(&base, tw->position.x, tw->position.y, tw->position.z);
    kvRotateZ(&base, tw->rotation.z);
    kvRotateY(&base, -tw->rotation.y);
    kvRotateX(&base, tw->rotation.x);
    const Action* action = CurrentAction(w);
    Matrix node30;
    // Node 30 is the highest one used, so computing up to it covers 18 and 10 as well. If the pose
    // fails, the points of the last pass stay.
    if (action != nullptr && CalcMotionNodeMatrices(&base, action, w.motion.frame, 30, &node30) &&
        NodeMatrices.nodeCount > 30) {
        const Vec3 origin{0.0f, 0.0f, 0.0f}, eyeOffset{4.5f, -5.0f, 0.0f};
        kvTransformPoint(&NodeMatrices.matrices[30], &origin, &w.handPoints[0]);
        kvTransformPoint(&NodeMatrices.matrices[18], &origin, &w.handPoints[1]);
        Vec3 eye;
        kvTransformPoint(&NodeMatrices.matrices[10], &eyeOffset, &eye);
        // Half the distance the eye moved since the last pass, so it must be taken before eyePoint
        // is overwritten.
        w.eyeMovement = {(eye.x - w.eyePoint.x) * 0.5f, (eye.y - w.eyePoint.y) * 0.5f, (eye.z - w.eyePoint.z) * 0.5f};
        w.eyePoint = eye;
    }
    if (const TaskWork* p = Player()) {
        const PlayerMotionWork* pm = PlayerMotion(PlayerMotionWorks[0]);
        const Vec3 v = pm != nullptr ? pm->velocity : Vec3{0.0f, 0.0f, 0.0f};
        // Leads the player by leadFactor passes: a speed of 0.5 with a factor of 20 aims 10 units
        // ahead. With no player the last point stays.
        w.targetPoint = {p->position.x + v.x * w.leadFactor, p->position.y + v.y * w.leadFactor,
                         p->position.z + v.z * w.leadFactor};
    }
    const Vec3* t = w.activeTarget != nullptr ? w.activeTarget : &w.targetPoint;
    const float dx = tw->position.x - t->x, dz = tw->position.z - t->z;
    w.targetAngle = ZeroAngleOf(dz, dx);
    // Squared and without height, so limits on it are squares too: 25 means 5 units. It is taken
    // once a pass, so a state that changes activeTarget sees the new values from the next pass on.
    w.targetDistance = dx * dx + dz * dz;
}

void ChooseZeroPhase(ZeroWork& w, const TaskWork* tw) {
    if (w.decideFlag != 1) return;
    w.decideFlag = 0;
    const auto h = static_cast<int32_t>(w.hitPoints);
    // The counter holds the phase 2 rounds since the last other phase. At 3 points one round is
    // allowed, so phases 1 and 2 alternate; at 2 points five rounds come before each phase 1.
    const int32_t limit = (h >= 3 || h < 0) ? 1 : 5;
    if (w.phaseCounter < limit) {
        w.phase = 2;
        ++w.phaseCounter;
    } else if (h >= 2 || h < 0) {
        w.phase = 1;
        w.phaseCounter = 0;
    } else {
        const float dx = tw->position.x - kArenaCentre.x, dz = tw->position.z - kArenaCentre.z;
        // On the last point phase 3 takes the place of phase 1, but only within 90 units of the
        // centre. Farther out ZERO gets another phase 2 with the counter untouched, so the
        // distance is tested again at the next decision.
        if (dx * dx + dz * dz < 8100.0f) {
            w.phase = 3;
            w.phaseCounter = 0;
        } else {
            w.phase = 2;
        }
    }
}

void CheckZeroHint(Task* task) {
    if (ZeroHintShown != 0) return;
    const ZeroWork& w = W(task);
    // At full points the hint waits for a retry and for more than a minute of fight. Once a point
    // is lost this test fails and the hint is marked as shown without appearing.
    if (w.hitPoints == 3.0f) {
        if (GetStageRetryCount() < 1) return;
        const uint32_t now = TimeStamp();
        // The larger value is reduced by the smaller, so the unsigned result cannot wrap and the
        // stage time may run either way.
        const uint32_t apart = now > ZeroFightStartTime ? now - ZeroFightStartTime : ZeroFightStartTime - now;
        if (apart <= 6000) return;
        ShowHintMessages(kHintPages[TextLanguage < kTextLanguageCount ? TextLanguage : 1], kHintVoice);
    }
    ZeroHintShown = 1;
}

void SetZeroVelocityFromYaw(Task* task) {
    ZeroWork& w = W(task);
    const int32_t yaw = task->work->rotation.y;
    // At yaw 0 forward is toward negative x. A negative forwardSpeed moves ZERO backward, as in
    // the recoil; the vertical speed is left alone.
    w.velocity.x = -kvCos(yaw) * w.forwardSpeed;
    w.velocity.z = -kvSin(yaw) * w.forwardSpeed;
}

void SetZeroVelocityToPoint(Task* task, const Vec3* point, int32_t passes) {
    ZeroWork& w = W(task);
    const Vec3& p = task->work->position;
    const auto n = static_cast<float>(passes);
    // The upward part makes up for the gravity of the flight, so w.gravity must be set first and
    // passes must not be 0. With 55 passes, gravity -0.025 and equal heights it is 0.6875; gravity
    // acts before each move, so the ground is met about one pass early.
    w.velocity = {(point->x - p.x) / n, (point->y - p.y) / n - n * w.gravity * 0.5f, (point->z - p.z) / n};
}

void TurnZeroTowardTarget(Task* task, int32_t step) {
    ZeroWork& w = W(task);
    int32_t& yaw = task->work->rotation.y;
    // The mask carries the yaw across the end of the circle: from 65500 toward 200 the difference
    // is 236, and 65736 becomes 200.
    yaw = (yaw + std::clamp(AngleDiff(yaw, w.targetAngle), -step, step)) & 0xFFFF;
}

void CloseZeroArmour(Task* task) {
    Enable(task, kBody, true);
    // Also ends the harm the body does in a spin, since the attack bits are not cleared when that
    // state is cut short.
    if (CollisionEntry* e = Entry(task, kBody)) e->damage &= static_cast<uint8_t>(~kDamageAttackMask);
    Enable(task, kWeakSpot, false);
    Enable(task, kWeakTop, false);
    W(task).flags &= ~kZeroVulnerable;
}

void OpenZeroArmour(Task* task) {
    Enable(task, kWeakSpot, true);
    Enable(task, kWeakTop, true);
    // With the body's sphere off, only the weak spots are left to strike, and kZeroVulnerable
    // makes CheckZeroHit count such a strike as a lost point.
    Enable(task, kBody, false);
    Enable(task, kHand0, false);
    Enable(task, kHand1, false);
    // Open, it takes the strike and is not knocked back: a swing touches it
    // for several passes, and the knock-back armed before the shock would
    // cut the hit short before its point is taken.
    W(task).flags = (W(task).flags | kZeroVulnerable) & ~kZeroKnockBack;
}

void DisableZeroHands(Task* task) {
    Enable(task, kHand0, false);
    Enable(task, kHand1, false);
    // Gives back the push bit that the jump takes away in the air.
    if (CollisionEntry* e = Entry(task, kBody)) e->push |= 0x01;
}

void GetZeroHandPoint(int32_t i, Vec3* out) {
    // The output is left untouched on a bad index or with no ZERO, so the caller should give it a
    // value first.
    if (ZeroTask == nullptr || ZeroWorkOf(ZeroTask) == nullptr || i < 0 || i > 1) return;
    *out = ZeroWorkOf(ZeroTask)->handPoints[i];
}

void SetZeroHandSphere(int32_t i, const Vec3* point) {
    if (ZeroTask == nullptr || i < 0 || i > 1) return;
    // The hand spheres are centred in the world, so they stay where they were last put and must be
    // set again as the hands move.
    if (CollisionEntry* e = Entry(ZeroTask, kHand0 + i)) e->centre = *point;
}

int32_t GetZeroYaw() { return ZeroTask != nullptr ? ZeroTask->work->rotation.y : 0; }

void ZeroDestructor(Task* task) {
    // Goes first because the laser still points into the record freed below.
    ClearZeroLaserSource();
    FreeZeroShockFx();
    FreeZeroArms();
    if (ZeroWork* w = ZeroWorkOf(task)) {
        // The motion control has to release what it holds while the record still exists.
        w->motion.state = kMotionRelease;
        UpdateMotionControl(task, &w->motion);
        SetSmallWorkRecord(task, nullptr);
        FreeMemory(w);
    }
    CloseHintMessage();
    if (ZeroTask == task) ZeroTask = nullptr;
}

void ZeroDisplay(Task* task) {
    TaskWork* tw = task->work;
    ZeroWork* wp = ZeroWorkOf(task);
    if (wp == nullptr) return;
    ZeroWork& w = *wp;
    DrawZeroLaser();
    DrawZeroArms();
    float g = w.groundLevel - 12.0f;
    if (!(w.flags & kZeroHidden)) g = DrawDropShadow(tw, 3.0f);
    // When no ground above kZeroFloor is found, the last level is kept; only a level still at its
    // starting value takes the floor itself.
    if (g <= kZeroFloor) g = w.groundLevel == kZeroFloor ? kZeroFloor : w.groundLevel - 12.0f;
    w.previousGroundLevel = w.groundLevel == kZeroFloor ? g + 12.0f : w.groundLevel;
    // ZERO's origin rests 12 units above the ground, so groundLevel is the lowest height its
    // position may take.
    w.groundLevel = g + 12.0f;
    w.heightAboveGround = tw->position.y - w.groundLevel;
    // Comes after the ground level, which has to be measured on passes that do not draw as well.
    if (LogicPassesLeft != 0 || (w.flags & kZeroHidden)) return;
    const Action* action = CurrentAction(w);
    if (action == nullptr || action->object == nullptr) return;
    ApplyLightSet(6);
    SaveDrawControl();
    kvSetDrawControl(16);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateZ(nullptr, tw->rotation.z);
    kvRotateY(nullptr, -tw->rotation.y);
    kvRotateX(nullptr, tw->rotation.x);
    SetTexlist(&ZeroTexList);
    DrawAction(action, w.motion.frame);
    kvPopMatrix1();
    RestoreDrawControl();
    ResetMaterial();
    ApplyLightSet(0);
}

// ---- the fight's spine ----

void ZeroStateStart(Task* task) {
    TaskWork* tw = task->work;
    ZeroWork& w = W(task);
    MoveZero(task);
    // Repeated on each pass of the introduction; the leaving block gives the timer and the
    // players' input back.
    SetCameraPerspective(10012);
    StopStageTimer();
    ClearPlayerInputFlag(0);
    ClearPlayerInputFlag(1);
    switch (tw->subMode) {
    case 0:
        w.phase = 0;
        w.decideFlag = 1;
        tw->position = kArenaCentre;
        tw->rotation = {0, 0, 0};
        w.flags = 0;
        w.velocity = {0.0f, 0.0f, 0.0f};
        w.passCounter = 0;
        w.hitPoints = 3.0f;
        w.heightAboveGround = 0.0f;
        w.gravity = -0.1f;
        // Above either limit in ChooseZeroPhase, so with 3 points the first decision is phase 1.
        w.phaseCounter = 100;
        w.groundLevel = w.previousGroundLevel = kZeroFloor;
        CloseZeroArmour(task);
        w.activeTarget = &w.targetPoint;
        w.leadFactor = 1.0f;
        ZeroFightStartTime = TimeStamp();
        // Has to come after flags is zeroed above, or ZERO would not fall.
        w.flags |= kZeroGravity;
        ArmZeroFence();
        SetCameraChaseParams(tw, 12.0f, 40.0f, 240);
        SetCameraMode(52, 0);
        SetZeroMotion(task, 0);
        tw->subMode = 1;
        break;
    case 1:
        // Set directly instead of through RequestZeroState, so the leaving block names the next
        // state itself.
        if (BossIntroCameraDone) tw->subMode = kZeroLeaving;
        break;
    default:
        break;
    }
    if (tw->subMode == kZeroLeaving) {
        StartStageTimer();
        SetPlayerInputFlag(0);
        SetPlayerInputFlag(1);
        CreateBossLifeGauge(0, 0, 3);
        SetZeroCameraTarget(&tw->position);
        StartZeroCamera();
        SetZeroCameraMode(2);
        w.requestedState = kZeroChoose;
        w.requestingState = kZeroStart;
    }
}

void ZeroStateChoose(Task* task) {
    TaskWork* tw = task->work;
    ZeroWork& w = W(task);
    MoveZero(task);
    // Static because activeTarget goes on pointing at it after this call returns.
    static const Vec3 centre = kArenaCentre;
    switch (tw->subMode) {
    case 0:
        w.flags = (w.flags | kZeroKnockBack) & ~kZeroHidden;
        SetZeroMotion(task, 0);
        w.leadFactor = 1.0f;
        ChooseZeroPhase(w, tw);
        tw->subMode = 1;
        break;
    case 1:
        w.velocity = {w.velocity.x * 0.95f, w.velocity.y * 0.95f, w.velocity.z * 0.95f};
        if (w.phase == 3) {
            w.activeTarget = &centre;
            RequestZeroState(task, w.targetDistance < 25.0f ? kZeroSpin : kZeroTurn);
        } else {
            w.activeTarget = &w.targetPoint;
            RequestZeroState(task, kZeroTurn);
        }
        break;
    default:
        break;
    }
}

void ZeroStateShocked(Task* task) {
    TaskWork* tw = task->work;
    ZeroWork& w = W(task);
    MoveZero(task);
    switch (tw->subMode) {
    case 0:
        w.velocity = {0.0f, 0.0f, 0.0f};
        SetZeroMotion(task, 17);
        w.timer = 90;
        // The arena centre lies at x 0, so this turns ZERO to face it; the push at the end of the
        // shock then throws it inward.
        tw->rotation.y = ZeroAngleOf(tw->position.z - kZeroCentreZ, tw->position.x);
        w.motion.frame = 0.0f;
        w.gravity = -0.004f;
        SetZeroOverlayMode(2);
        tw->subMode = 1;
        break;
    case 1: {
        if (LogicPassesLeft == 0) {
            const Motion* m = ZeroActionTable[15].motion;
            w.motion.frame += 1.0f;
            // Loops the motion by hand, once per drawn frame, starting again when the last frame
            // is reached.
            if (m != nullptr && w.motion.frame >= static_cast<float>(m->frameCount) - 1.0f) w.motion.frame = 0.0f;
            Sparks(task, 8.0f);
        }
        PlaySound3D(810, task, 1, 0, 4);
        if (--w.timer > 0) break;
        w.gravity = -0.1f;
        w.forwardSpeed = 0.6f;
        SetZeroVelocityFromYaw(task);
        w.velocity.y = 1.0f;
        SetZeroOverlayMode(3);
        // The weak spots stay open through motion 18, the 45 passes of step 3 and motion 20,
        // unless a strike ends the state first.
        OpenZeroArmour(task);
        w.timer = 8;
        SetZeroMotion(task, 18);
        PositionalSound(task, 809);
        tw->subMode = 2;
        break;
    }
    case 2:
        if (w.timer > 0) {
            --w.timer;
            const Vec3 above{tw->position.x, tw->position.y + 10.0f, tw->position.z};
            for (int i = 0; i < 8; ++i) SpawnZeroSpinSpark(&above, 1.0f);
        }
        if (LogicPassesLeft == 0) Sparks(task, 8.0f);
        SetZeroVelocityFromYaw(task);
        // ZERO slides to rest only once it is down, so the throw keeps its speed in the air.
        if (w.flags & kZeroLanded) w.forwardSpeed *= 0.8649f;
        if (w.motion.current == 18 && ZeroMotionEnded()) {
            w.timer = 45;
            tw->subMode = 3;
        }
        break;
    case 3:
        Sparks(task, 8.0f);
        if (--w.timer <= 0) {
            SetZeroMotion(task, 20);
            tw->subMode = 4;
        }
        break;
    case 4:
        if (w.motion.current == 20 && ZeroMotionEnded()) {
            w.timer = 20;
            CloseZeroArmour(task);
            SetZeroMotion(task, 0);
            RequestZeroState(task, kZeroChoose);
        }
        break;
    default:
        break;
    }
    if (tw->subMode == kZeroLeaving) {
        w.decideFlag = 1;
        // Closes the armour also when a strike ends the state, since step 4 is then not reached.
        CloseZeroArmour(task);
        w.gravity = -0.1f;
    }
}

void ZeroStateHit(Task* task) {
    TaskWork* tw = task->work;
    ZeroWork& w = W(task);
    MoveZero(task);
    switch (tw->subMode) {
    case 0: {
        w.velocity = {0.0f, 0.0f, 0.0f};
        SetZeroMotion(task, 19);
        const Vec3 above{tw->position.x, tw->position.y + 10.0f, tw->position.z};
        SpawnSpriteFxStatic(&above, 0.3f);
        PositionalSound(task, 811);
        // Taken in step 0, which runs once per visit to this state, so a strike costs a single
        // point.
        w.hitPoints -= 1.0f;
        if (w.hitPoints <= 0.0f) {
            w.hitPoints = 0.0f;
            RequestZeroState(task, kZeroDefeated);
        } else {
            tw->subMode = 1;
        }
        break;
    }
    case 1:
        if (w.motion.current == 19 && ZeroMotionEnded()) {
            SetZeroMotion(task, 20);
            tw->subMode = 2;
        }
        break;
    case 2:
        // A ZERO that still has points jumps at once without choosing; the raised decideFlag takes
        // effect at the choice after that.
        if (w.motion.current == 20 && ZeroMotionEnded()) RequestZeroState(task, kZeroJump);
        break;
    default:
        break;
    }
    if (tw->subMode == kZeroLeaving) {
        // On the last point the counter is put past its limit of 5, so the next decision goes
        // straight to the test for the spin.
        if (static_cast<int32_t>(w.hitPoints) <= 1) w.phaseCounter = 50;
        w.decideFlag = 1;
    }
}

void ZeroStateDefeated(Task* task) {
    TaskWork* tw = task->work;
    ZeroWork& w = W(task);
    MoveZero(task);
    switch (tw->subMode) {
    case 0:
        StopStageTimer();
        ScatterZeroFence();
        w.timer = 200;
        tw->subMode = 1;
        break;
    case 1: {
        const int32_t q = w.timer / 20;
        // The gap between bursts shrinks with the timer: every 10th pass at 200, every pass below
        // 40. Below 20 the quotient is 0, and testing it first avoids dividing by zero.
        if (q == 0 || w.timer % q == 0) {
            SpawnZeroGlowBurst(&tw->position, 60.0f, 182);
            Sparks(task, 5.0f);
        }
        if (--w.timer > 0) break;
        DisableControl();
        // The blast lasts as many passes as it returns, so this timer keeps the steps below in
        // time with it.
        w.timer = CreateZeroFinalBlast(&tw->position);
        SetZeroCameraMode(5);
        tw->subMode = 2;
        break;
    }
    case 2:
        if (LogicPassesLeft == 0) Sparks(task, 5.0f);
        for (uint8_t& a : ZeroLightningAlpha) {
            if (a != 0) --a;
        }
        // With 100 passes of blast left the model is hidden and its debris takes over in the same
        // pass, so the two are not seen together.
        if (--w.timer < 101) {
            w.flags |= kZeroHidden;
            BreakZeroApart(task);
            for (uint8_t& a : ZeroLightningAlpha) a = 0;
            tw->subMode = 3;
        }
        break;
    case 3:
        if (--w.timer <= 0) tw->subMode = 4;
        break;
    case 4:
        // Counts up from 0 and tests for equality, so the stage is cleared once, 200 passes after
        // the blast.
        if (++w.timer == 200) StageClear();
        break;
    default:
        break;
    }
    if (tw->subMode == kZeroLeaving) {
        EnableControl();
    }
}
