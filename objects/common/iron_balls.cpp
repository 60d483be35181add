#include "objects/common/iron_balls.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/game_random.h"
#include "core/game_state.h"
#include "core/load/texture_packs.h"
#include "core/main_loop.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"

ObjectNode* IronBallModel;
uint8_t IronBallStaggerCounter;

namespace {

constexpr uint8_t kBallKind = 4;
constexpr int32_t kCrashSound = 740;
constexpr int32_t kCrashSoundPasses = 120;
constexpr float kLooseDrop = 8.0f;
constexpr float kWatchRangeSq = 160000.0f;
constexpr float kNoGround = -1000000.0f;

const CollisionEntry kBallShape = {0, kShapeSphere, 0x77, 0xE2, 0x400, {0, 0, 0}, 8.0f, 0, 0, 0, {0, 0, 0}};

float& Base(TaskWork* tw) { return tw->workFloatA; }
float& Offset(TaskWork* tw) { return tw->scale.z; }

float GroundBelow(const TaskWork* tw) {
    return GetGroundHeightAt(tw->position.x, tw->position.y + 10.0f, tw->position.z, nullptr);
}

// Counts the ground watch down; true on the pass it restarts.
bool GroundWatchDue(TaskWork* tw) {
    if (tw->subMode-- != 0) return false;
    tw->subMode = 8;
    return true;
}

void WatchGround(Task* task) {
    TaskWork* tw = task->work;
    if (tw->subMode == kBallNoGroundWatch || !GroundWatchDue(tw)) return;
    if (CameraView == nullptr) return;
    const Vec3& c = CameraView->position;
    const float dx = c.x - tw->position.x, dy = c.y - tw->position.y, dz = c.z - tw->position.z;
    if (dx * dx + dy * dy + dz * dz > kWatchRangeSq) return;
    const float ground = GroundBelow(tw);
    if (ground == kNoGround) return;
    if (std::fabs(ground - Base(tw)) >= kLooseDrop) {
        task->exec = LooseIronBallExec;
        tw->mode = 0;
        return;
    }
    Base(tw) = ground;
}

} // namespace

void RingCircleLayout(int32_t count, const Vec3* centre, float radius, float size) {
    if (count <= 0) return;
    for (int32_t k = 0; k < count; ++k) {
        const Angle a = static_cast<Angle>(k * 65536 / count);
        const float s = kvSin(a), c = kvCos(a);
        const Vec3 at{centre->x + s * radius, centre->y, centre->z + c * radius};
        const Vec3 v{s * 2.0f * size, 0.25f * size, c * 2.0f * size};
        SpawnSpriteFxSpin(&at, &v, size);
    }
}

void InitBobbingIronBall(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, &kBallShape, 1, kBallKind);
    tw->objectPtr = IronBallModel;
    Base(tw) = tw->position.y;
    tw->mode = kBallRising;
    tw->spareWord = 0;
    if (tw->rotation.z == 1) {
        tw->subMode = IronBallStaggerCounter;
        IronBallStaggerCounter = static_cast<uint8_t>(IronBallStaggerCounter >= 8 ? 0 : IronBallStaggerCounter + 1);
    } else {
        tw->subMode = kBallNoGroundWatch;
    }
    // pending: AttachAct2Watcher()
    task->exec = BobbingIronBallExec;
    task->display = BobbingIronBallDisplay;
}

void BobbingIronBallExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    tw->scale.x = std::fabs(tw->scale.x);
    tw->scale.y = std::fabs(tw->scale.y);
    const float range = tw->scale.x;
    switch (tw->mode) {
    case kBallRising:
        Offset(tw) += tw->scale.y;
        if (Offset(tw) >= range) {
            Offset(tw) = range;
            tw->mode = kBallTop;
            tw->spareWord = 0;
        }
        break;
    case kBallFalling: {
        ++tw->spareWord;
        Offset(tw) -= std::min(tw->spareWord * 0.1f, 4.0f);
        if (Offset(tw) <= 0.0f) {
            Offset(tw) = 0.0f;
            tw->mode = kBallBottom;
            tw->spareWord = 0;
            const Vec3 at{tw->position.x, Base(tw), tw->position.z};
            RingCircleLayout(16, &at, 12.0f, 1.0f);
            PlaySound3D(kCrashSound, task, 1, 0, kCrashSoundPasses);
        }
        break;
    }
    default:
        if (++tw->spareWord >= kBallWaitPasses) {
            tw->spareWord = 0;
            tw->mode = tw->mode == kBallTop ? kBallFalling : kBallRising;
        }
        break;
    }
    WatchGround(task);
    if (task->exec != BobbingIronBallExec) return;
    tw->position.y = Base(tw) + Offset(tw);
    RegisterCollision(tw);
    ClearObjectHitFlags(tw, task->motionWork);
    BobbingIronBallDisplay(task);
    RunChildTasks(task);
}

void LooseIronBallExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        tw->mode = 1;
        tw->rotation.x = static_cast<Angle>(crt_rand() * 2);
        tw->workFloatB = 2.4f;
        tw->spareWord = 120;
        break;
    case 1:
        if (GroundWatchDue(tw)) {
            const float ground = GroundBelow(tw);
            if (ground != kNoGround) Base(tw) = ground;
        }
        tw->rotation.y += 1092;
        tw->position.x += kvCos(tw->rotation.x) * 2.0f;
        tw->position.z += kvSin(tw->rotation.x) * 2.0f;
        tw->workFloatB -= 0.12f;
        tw->position.y += tw->workFloatB;
        if (tw->position.y <= Base(tw)) {
            tw->position.y = Base(tw);
            tw->workFloatB *= -0.8f;
        }
        if (--tw->spareWord == 0) tw->mode = 4;
        RegisterCollision(tw);
        ClearObjectHitFlags(tw, task->motionWork);
        BobbingIronBallDisplay(task);
        break;
    default: KillObjectAndForget(task); break;
    }
}

void BobbingIronBallDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->objectPtr != nullptr) DrawObjectTree(static_cast<ObjectNode*>(tw->objectPtr));
    kvPopMatrix1();
    const int32_t angles[3] = {0, 0, 0};
    const float at[3] = {tw->position.x, Base(tw) + 0.3f, tw->position.z};
    DrawDropShadowAt(angles, at, 2.0f / (std::fabs(tw->position.y - Base(tw)) * 0.03f + 1.0f));
}
