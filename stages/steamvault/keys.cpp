/*
 * Turns the circling of a stick into counted turns and lets other objects act on the counts. A key
 * feeds the stick's angle into a record chosen by its id; meters, gates and other followers read
 * that record by the same id and hold no link to the key task. Meters copy the counts for display,
 * while followers remember how many turns they have taken and move a target height by the
 * difference. The record lasts only as long as its key: it is cleared when the key starts and when
 * it is destroyed.
 */
#include "stages/steamvault/keys.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "characters/ryn/ryn.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/range_out.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/steamvault/props.h"
#include "stages/steamvault/switch_gates.h"

// One record for each id, so keys placed with the same id share their counts, and clearing one
// clears the other's.
KeyTurnRecord KeyTurnRecords[kKeyCount]{};
SteamvaultKeyModels SteamvaultKeys{};

namespace {

constexpr uint8_t kCollisionKind = 4;
const CollisionEntry kKeyShape = {0, kShapeUprightCylinder, 0x77, 0, 0, {0.0f, 5.0f, 0.0f}, 3.0f, 5.0f, 0.0f, 0, {0, 0, 0}};
const CollisionEntry kMeterShape = {0, kShapeUprightCylinder, 0x77, 0, 0, {0.0f, 0.0f, 0.0f}, 17.0f, 1.5f, 0.0f, 0, {0, 0, 0}};
// The four starting points of one full circle: quarters going up count as right, going down as
// left. No row holds a 0, so a cleared or broken ring can't match.
constexpr int32_t kRightTurns[4][4] = {{1, 2, 3, 4}, {2, 3, 4, 1}, {3, 4, 1, 2}, {4, 1, 2, 3}};
constexpr int32_t kLeftTurns[4][4] = {{4, 3, 2, 1}, {3, 2, 1, 4}, {2, 1, 4, 3}, {1, 4, 3, 2}};
// At -16384 the turn would be 49152 + 16384 = 65536, a whole circle, so DrawKey leaves it out.
constexpr int32_t kHandleUpright = -16384, kHandleTurnBase = 49152;

void Trace(const std::string& what) { host::trace::event("stage", "steamvault " + what); }

// The mask keeps the index inside the table, id 9 landing on record 1; it works only while
// kKeyCount is a power of two.
KeyTurnRecord& RecordOf(int32_t keyId) { return KeyTurnRecords[keyId & (kKeyCount - 1)]; }

// The ring read from the write index on, oldest first, against a row.
bool RingReads(const KeyTurnRecord& r, const int32_t (&rows)[4][4]) {
    for (const auto& row : rows) {
        bool same = true;
        // The write index has just moved past the newest entry, so it points at the oldest. A ring
        // of 3, 4, 1, 2 with the index at 2 reads 1, 2, 3, 4.
        for (int k = 0; k < 4; ++k)
            same = same && r.ring[(r.writeIndex + k) & 3] == row[k];
        if (same) return true;
    }
    return false;
}

void CountTurn(KeyTurnRecord& r, int32_t& count, int32_t keyId, const char* way) {
    ++count;
    // Without emptying the ring the very next quarter would count again, since 2, 3, 4, 1 is also
    // a row. The last quarter is kept in the record, so another turn needs four new ones.
    std::fill(std::begin(r.ring), std::end(r.ring), 0);
    PlaySound(kKeyTurnSound, nullptr, 0, 0);
    Trace("key " + std::to_string(keyId) + " " + way + " " + std::to_string(count));
}

// ---- the key ----

int32_t& KeyAngle(TaskWork* tw) { return tw->objectInt; }

void SetKeyLimits(TaskWork* tw, KeyLimits limits) {
    tw->workBytesB[0] = limits.id;
    tw->workBytesB[1] = limits.rightMax;
    tw->workBytesB[2] = limits.leftMax;
}

void DrawKey(Task* task) {
    const TaskWork* tw = task->work;
    if (SteamvaultKeys.keyBase == nullptr || !BeginPlantDraw(tw)) return;
    DrawObject(SteamvaultKeys.keyBase);
    if (const ObjectNode* handle = SteamvaultKeys.handle) {
        // The handle is drawn on the base's matrix, so its node position is an offset from the
        // base.
        kvTranslate(nullptr, handle->position.x, handle->position.y, handle->position.z);
        if (tw->objectInt != kHandleUpright) kvRotateZ(nullptr, kHandleTurnBase - tw->objectInt);
        DrawModel(static_cast<Model*>(handle->model));
    }
    kvPopMatrix1();
}

// Ryn aiming in front of it turns it to where her stick points; a pass
// there without the stick breaks the turn she was making.
void TurnByRyn(Task* task) {
    TaskWork* tw = task->work;
    RynTargetRecord* r = SetRynTargetPoint(&tw->position, tw->rotation.y);
    if (r == nullptr) return;
    const KeyLimits limits = GetKeyLimits(task);
    KeyTurnRecord& record = RecordOf(limits.id);
    if (r->stickGiven != 1) {
        // The 0 takes a place in the ring, so four fresh quarters must follow before a turn
        // counts. The last quarter is not forgotten: coming back with the stick still in it adds
        // nothing.
        record.ring[record.writeIndex] = 0;
        record.writeIndex = (record.writeIndex + 1) & 3;
        return;
    }
    KeyAngle(tw) = r->stickAngle;
    AdvanceKeyTurn(r->stickAngle, limits.id);
    // Going past the limit starts again from 0 rather than stopping there: with a limit of 3, the
    // fourth turn leaves 0. A limit of 0 never keeps a turn.
    if (record.right > limits.rightMax) record.right = 0;
    if (record.left > limits.leftMax) record.left = 0;
}

void TurningKeyExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kKeyRangeSq)) return;
    DrawKey(task);
    if (IsPlayerAtKey(task)) TurnByRyn(task);
    RegisterCollision(task->work);
}

// ---- the meter ----

uint8_t& LeftShown(TaskWork* tw) { return tw->objectBytes[0]; }
uint8_t& RightShown(TaskWork* tw) { return tw->objectBytes[1]; }

void DrawNeedle(ObjectNode* needle, int32_t count) {
    if (needle == nullptr) return;
    // The needle is stretched along x by 9 for each turn, so three turns give 27. At no turns the
    // matrix flattens it to nothing, but the drawer is still given at least 1.
    const float length = static_cast<float>(std::clamp(count, 0, kMeterMostShown)) * kMeterNeedleStep;
    kvPushMatrix(nullptr);
    kvScale(nullptr, length, 1.0f, 1.0f);
    DrawObjectCulled(needle, length < 1.0f ? 1.0f : length);
    kvPopMatrix1();
}

void DrawMeter(Task* task) {
    TaskWork* tw = task->work;
    if (SteamvaultKeys.meter == nullptr || !BeginPlantDraw(tw)) return;
    DrawObject(SteamvaultKeys.meter);
    DrawNeedle(SteamvaultKeys.leftNeedle, LeftShown(tw));
    DrawNeedle(SteamvaultKeys.rightNeedle, RightShown(tw));
    kvPopMatrix1();
}

void KeyMeterExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kMeterRangeSq)) return;
    TaskWork* tw = task->work;
    DrawMeter(task);
    int32_t right = 0, left = 0;
    GetKeyTurnCounts(tw->workIntB, &right, &left);
    // The needles reach their longest at five turns.
    LeftShown(tw) = static_cast<uint8_t>(std::clamp(left, 0, kMeterMostShown));
    // Clamped before narrowing to a byte, so a large count can't wrap round to a small one.
    RightShown(tw) = static_cast<uint8_t>(std::clamp(right, 0, kMeterMostShown));
    RegisterCollision(tw);
}

// ---- the gates ----

int32_t& AppliedRight(TaskWork* tw) { return tw->workIntA; }
// On gates and the lift this word is the left turns already taken; on a meter the same word holds
// the key id.
int32_t& AppliedLeft(TaskWork* tw) { return tw->workIntB; }

void DrawKeyGate(Task* task) { DrawPlantGate(SteamvaultKeys.gate, task->work, true); }

// The gate moves toward its target and is open once 6 up.
void FollowKey(Task* task) {
    TaskWork* tw = task->work;
    KeyFollowerMotion* m = FollowerMotion(task);
    TakeKeyTurns(task);
    float& y = tw->position.y;
    // Stopping at the target keeps it from shaking about it. One turn is 2.8 of height, or about
    // 14 passes at 0.2.
    y = y < m->target ? std::min(y + kKeyGateSpeed, m->target) : std::max(y - kKeyGateSpeed, m->target);
    // Two left turns reach only 5.6, so it takes a third, for 8.4, to pass 6. From then on the
    // gate rises by itself and no longer listens to the key.
    if (y >= m->bottom + kKeyGateOpenAbove) tw->mode = kKeyGateRising;
}

void KeyGateExec(Task* task) {
    TaskWork* tw = task->work;
    KeyFollowerMotion* m = FollowerMotion(task);
    switch (tw->mode) {
    case kKeyGateFollowing:
        FollowKey(task);
        break;
    case kKeyGateWaiting: {
        int32_t right = 0, left = 0;
        GetKeyTurnCounts(m->keyId, &right, &left);
        // Both counts must match exactly on the same pass; a second left turn misses it until that
        // count has gone back to 0 and been made again.
        if (left == 1 && right == 3) tw->mode = kKeyGateRising;
        break;
    }
    case kKeyGateRising:
        tw->position.y += kKeyGateSpeed;
        if (tw->position.y >= m->top) {
            tw->position.y = m->top;
            tw->mode = kKeyGateOpen;
            Trace("key gate " + std::to_string(m->keyId) + " up");
        }
        break;
    default:
        break;
    }
    // Done in every mode, so the gate stays solid while it moves and after it has opened.
    RegisterCollision(tw);
    DrawKeyGate(task);
}

void SetUpKeyGate(Task* task, int8_t mode) {
    if (KillIfOutOfRangeSq(task, kKeyGateRangeSq) != 0) return;
    TaskWork* tw = task->work;
    KeyFollowerMotion* m = FollowerMotion(task);
    const float a = (tw->scale.x + 1.0f) * kGateHalfWidth, b = (tw->scale.y + 1.0f) * kGateHalfHeight;
    // The x and y scales are taken by the gate's size, so the key id comes from z.
    m->keyId = KeyIdFrom(tw->scale.z);
    // Starting from none taken, a gate set up after its key was turned takes those turns on its
    // first pass.
    AppliedRight(tw) = AppliedLeft(tw) = 0;
    m->step = kKeyGateStep;
    m->target = m->bottom = tw->position.y;
    // b is half the height, so the top is one full gate height above the start. The collision box
    // below is centred b up for the same reason: the gate stands on its origin.
    m->top = tw->position.y + 2.0f * b;
    const CollisionEntry box = {0, kShapeBox, 0x77, 0, 0, {0.0f, b, 0.0f}, a, b + 2.0f, 1.2f, 0, {0, 0, 0}};
    InitCollision(task, &box, 1, kCollisionKind);
    if (tw->collision != nullptr) tw->collision->radius = std::sqrt(a * a + b * b) + 20.0f;
    tw->mode = mode;
    task->exec = KeyGateExec;
    task->display = DrawKeyGate;
    KeyGateExec(task);
}

} // namespace

void TakeKeyTurns(Task* follower) {
    TaskWork* tw = follower->work;
    KeyFollowerMotion* m = FollowerMotion(follower);
    int32_t right = 0, left = 0;
    GetKeyTurnCounts(m->keyId, &right, &left);
    // Each turn is clamped by itself and taken even if it changes nothing, so a right turn at the
    // bottom is spent, not owed. A count that has gone back to 0 moves nothing until it passes the
    // number already taken.
    for (; left > AppliedLeft(tw); ++AppliedLeft(tw))
        m->target = std::min(m->target + m->step, m->top);
    for (; right > AppliedRight(tw); ++AppliedRight(tw))
        m->target = std::max(m->target - m->step, m->bottom);
}

void GetKeyTurnCounts(int32_t keyId, int32_t* right, int32_t* left) {
    const KeyTurnRecord& r = RecordOf(keyId);
    if (right != nullptr) *right = r.right;
    if (left != nullptr) *left = r.left;
}

void ClearKeyTurnRecord(Task* key) {
    RecordOf(GetKeyLimits(key).id) = KeyTurnRecord{};
}

int32_t IsPlayerAtKey(const Task* key) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return 0;
    const TaskWork* tw = key->work;
    // The player's offset is measured along the key's own axes, so the box turns with the key.
    // Height is not compared.
    const ObjectYaw yaw(tw->rotation.y);
    const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
    const Vec3 ax = yaw.XDirection(), az = yaw.ZDirection();
    const float x = dx * ax.x + dz * ax.z, z = dx * az.x + dz * az.z;
    return x > -5.0f && x < 5.0f && z > 3.0f && z < 10.0f ? 1 : 0;
}

void AdvanceKeyTurn(int32_t angle, int32_t keyId) {
    KeyTurnRecord& r = RecordOf(keyId);
    // Taking off 8192, an eighth of a circle, centres the quarters on the four main directions:
    // angle 0 is in quarter 4, 16384 in 1, 32768 in 2 and 49152 in 3. Small wobbles about a main
    // direction therefore stay in one quarter.
    const int32_t q = (((angle - 8192) >> 14) & 3) + 1;
    // Holding the stick within one quarter adds nothing; only entering another one is recorded.
    if (q == r.quarter) return;
    r.quarter = q;
    r.ring[r.writeIndex] = q;
    r.writeIndex = (r.writeIndex + 1) & 3;
    if (RingReads(r, kRightTurns)) CountTurn(r, r.right, keyId & (kKeyCount - 1), "right");
    // A right turn just counted has emptied the ring, so one step can't count both ways.
    if (RingReads(r, kLeftTurns)) CountTurn(r, r.left, keyId & (kKeyCount - 1), "left");
}

KeyLimits GetKeyLimits(const Task* key) {
    const TaskWork* tw = key->work;
    return {tw->workBytesB[0], tw->workBytesB[1], tw->workBytesB[2]};
}

// A negative parameter counts as its size: taken as it is it would index
// below the table.
int32_t KeyIdFrom(float parameter) {
    // The fraction is dropped before the remainder is taken: -9.7 becomes 9 and then id 1.
    return static_cast<int32_t>(std::fabs(parameter)) % kKeyCount;
}

KeyFollowerMotion* FollowerMotion(Task* follower) {
    // The follower's data is laid over the task's motion work, so the task must have been created
    // with one; the assertion below keeps the struct within its bytes.
    return follower->motionWork->As<KeyFollowerMotion>();
}
static_assert(sizeof(KeyFollowerMotion) <= MotionWork::kBytes);

void TurningKeyMain(Task* task) {
    TaskWork* tw = task->work;
    task->display = DrawKey;
    task->destructor = ClearKeyTurnRecord;
    InitCollision(task, &kKeyShape, 1, kCollisionKind);
    // The limits must be stored before the record is cleared, because clearing finds the record
    // through the id kept with them.
    SetKeyLimits(tw, {static_cast<uint8_t>(KeyIdFrom(tw->scale.x)), static_cast<uint8_t>(tw->scale.y),
                      static_cast<uint8_t>(tw->scale.z)});
    KeyAngle(tw) = 0;
    ClearKeyTurnRecord(task);
    tw->mode = 1;
    task->exec = TurningKeyExec;
    TurningKeyExec(task);
}

void KeyMeterMain(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, &kMeterShape, 1, kCollisionKind);
    tw->workIntB = KeyIdFrom(tw->scale.x);
    LeftShown(tw) = RightShown(tw) = 0;
    tw->mode = 1;
    task->display = DrawMeter;
    task->exec = KeyMeterExec;
    KeyMeterExec(task);
}

void KeyGateMain(Task* task) { SetUpKeyGate(task, kKeyGateFollowing); }
// Differs from the key gate only in its starting mode: it stays at rest until the counts match,
// taking no steps on the way.
void CombinationGateMain(Task* task) { SetUpKeyGate(task, kKeyGateWaiting); }
