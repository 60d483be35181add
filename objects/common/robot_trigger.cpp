/*
 * Tests a box turned about the vertical axis against player 0 or the robot, and makes the robot
 * appear, leave, hide, hold its attack or keep out. RobotTriggerExec refreshes the parameters,
 * picks the point and margin by type, and acts only when the point is inside. ToBoxFrame serves
 * both the inside test and the way out, so the two agree on the box. An action that reports
 * success switches exec to RobotTriggerSpent; one that does not is tried again on the next pass.
 */
#include "objects/common/robot_trigger.h"

#include <algorithm>
#include <cmath>

#include "bosses/robots/companion/companion.h"
#include "characters/ryn/ryn.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/sound/music.h"
#include "player/player_slots.h"

// Spare word: the type. Rotation y: the box's yaw. Rotation z: the spawn
// offset, bits 12-15 an angle, 8-11 a distance and 4-7 a height, in tens.
// Scale: the half sizes in units of 5.

namespace {

constexpr uint16_t kTypeMask = 0xFF;
constexpr Angle kOffsetMask = 0xFFF0;
constexpr float kSizeUnit = 5.0f;
constexpr float kPlayerPointLift = 5.0f;
constexpr float kSpawnAbovePlayer = 50.0f;
constexpr float kOffsetUnit = 10.0f;

struct BoxFrame {
    float x, y, z;    // the point in the box's frame
    float hx, hy, hz; // half extents with the margin
};

// Undoes the box's yaw so that the tests can work along plain axes. Half extents are scale times 5
// plus margin: scale 4 with margin 3 gives 23.
BoxFrame ToBoxFrame(const TaskWork* tw, const Vec3* point, float margin) {
    const float dx = point->x - tw->position.x;
    const float dz = point->z - tw->position.z;
    const float c = kvCos(tw->rotation.y), s = kvSin(tw->rotation.y);
    return {dx * c - dz * s,
            point->y - tw->position.y,
            dz * c + dx * s,
            tw->scale.x * kSizeUnit + margin,
            tw->scale.y * kSizeUnit + margin,
            tw->scale.z * kSizeUnit + margin};
}

// Signed distance to the face on the point's own side: at -7 with half size 20 it is -13.
float ToFace(float at, float half) { return (at < 0.0f ? -half : half) - at; }

} // namespace

// Runs every pass, which is harmless because clamped values stay as they are. The type is taken
// afresh from rotation x, so a change made to spareWord alone does not last.
void ClampRobotTrigger(TaskWork* tw) {
    tw->spareWord = std::min<uint16_t>(static_cast<uint16_t>(tw->rotation.x & kTypeMask), kTriggerNothing);
    tw->scale.x = std::clamp(tw->scale.x, kTriggerSizeMin, kTriggerSizeMax);
    tw->scale.y = std::clamp(tw->scale.y, kTriggerSizeMin, kTriggerSizeMax);
    tw->scale.z = std::clamp(tw->scale.z, kTriggerSizeMin, kTriggerSizeMax);
    tw->rotation.z &= kOffsetMask;
}

bool IsInRobotTrigger(const TaskWork* tw, const Vec3* point, float margin) {
    const BoxFrame b = ToBoxFrame(tw, point, margin);
    return std::fabs(b.y) <= b.hy && std::fabs(b.x) <= b.hx && std::fabs(b.z) <= b.hz;
}

// Expects a point inside the box and leaves through the nearest face: gaps of 3, 8 and 5 on x, y
// and z lead out along x. The margin must match the one used for the inside test.
Vec3 RobotTriggerWayOut(const TaskWork* tw, const Vec3* point, float margin) {
    const BoxFrame b = ToBoxFrame(tw, point, margin);
    const float ox = b.hx - std::fabs(b.x), oy = b.hy - std::fabs(b.y), oz = b.hz - std::fabs(b.z);
    float lx = 0.0f, ly = 0.0f, lz = 0.0f;
    if (ox < oy && ox < oz) lx = ToFace(b.x, b.hx);
    else if (oz < oy) lz = ToFace(b.z, b.hz);
    else ly = ToFace(b.y, b.hy);
    // Back from the box's frame into world axes.
    const float c = kvCos(tw->rotation.y), s = kvSin(tw->rotation.y);
    return {lx * c + lz * s, ly, lz * c - lx * s};
}

Vec3 RobotTriggerSpawnPoint(const TaskWork* tw, const Vec3* player0) {
    const Angle offset = tw->rotation.z & kOffsetMask;
    if (offset == 0) return {player0->x, player0->y + kSpawnAbovePlayer, player0->z};
    // For 0x4320 the angle is a quarter turn, the distance 30 and the height 20, so the point lies
    // 30 along z and 20 above the trigger. The box's own yaw is not added.
    const Angle angle = offset & 0xF000;
    const float distance = static_cast<float>((offset >> 8) & 0xF) * kOffsetUnit;
    const float height = static_cast<float>((offset >> 4) & 0xF) * kOffsetUnit;
    return {tw->position.x + kvCos(angle) * distance, tw->position.y + height,
            tw->position.z + kvSin(angle) * distance};
}

void RobotTriggerSetup(Task* task) { ClampRobotTrigger(task->work); }

void RobotTriggerMain(Task* task) {
    task->exec = RobotTriggerExec;
    RobotTriggerExec(task);
}

void RobotTriggerExec(Task* task) {
    RobotTriggerSetup(task);
    if (GetGlobalStopFlags() != 0) return;
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (p0 == nullptr) {
        KillObjectAndForget(task);
        return;
    }
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    const auto type = static_cast<RobotTriggerType>(tw->spareWord);
    Vec3 point{p0->position.x, p0->position.y + kPlayerPointLift, p0->position.z};
    float margin = kTriggerPlayerMargin;
    // Relies on the order of the enum: the types from this one on test the robot's position, the
    // earlier ones the player's.
    if (type >= kTriggerDeleteOnRobot) {
        // The robot's own boxes test where the robot stands.
        if (GetGraxrobPosition(&point) == 0) return;
        margin = kTriggerRobotMargin;
    }
    if (!IsInRobotTrigger(tw, &point, margin)) return;
    int32_t done = 0; // the robot's answer; spent once it says so
    switch (type) {
    case kTriggerDeleteOnPlayer:
    case kTriggerDeleteOnRobot:
        done = DeleteGraxrob();
        break;
    case kTriggerHideOnPlayer:
    case kTriggerHideOnRobot:
        done = HideGraxrob() == 1 ? 1 : 0;
        break;
    case kTriggerSpawnOnPlayer: {
        const GraxrobSpawnRecord record = {1, RobotTriggerSpawnPoint(tw, &p0->position)};
        done = SpawnGraxrob(&record) == 1 ? 1 : 0;
        break;
    }
    case kTriggerEscapeWhilePlayer:
        BlockGraxrobAttack(); // the trigger's SetGraxrobEscapeFlag: no laser while she is inside
        SetRynFlag4();
        break;
    case kTriggerKeepRobotOut: {
        const Vec3 way = RobotTriggerWayOut(tw, &point, margin);
        PushGraxrob(&way); // the trigger's SetGraxrobGoal: out of the box by the way out
        break;
    }
    default: break;
    }
    // Blocking and pushing leave done at 0, so they repeat every pass while the point is inside.
    if (done > 0) task->exec = RobotTriggerSpent;
}

void RobotTriggerSpent(Task* task) { KillIfOutOfRange(task); }
