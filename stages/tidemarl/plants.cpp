/*
 * Runs and draws three kinds of plant, and the loose leaves that one of them throws up. PlantStep
 * installs a plant's display function on the first call and makes the range test on every call;
 * drawing follows only while the plant is in range. The bush adds a touch test between those two
 * steps, which starts separate leaf tasks that move, draw and end on their own. Models are read
 * from PlantData at each draw, so a null one just leaves its part undrawn.
 */
#include "stages/tidemarl/plants.h"

#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"
#include "stages/tidemarl/pose.h"

PlantModels PlantData;

namespace {

constexpr int8_t kPlantSetUp = 0, kPlantRunning = 1;
constexpr float kBushNearCameraSq = 10000.0f;
constexpr uint8_t kLeafCreateFlags = kTaskWork;
constexpr int8_t kLeafList = 5;

// The leaf's work: size in the sub-mode byte, life in the spare word, the two
// spins in the object word, hover height in word B, velocity in the scale.
int16_t& SpinX(TaskWork* tw) { return tw->objectSignedHalves[0]; }
int16_t& SpinY(TaskWork* tw) { return tw->objectSignedHalves[1]; }
float& HoverHeight(TaskWork* tw) { return tw->workFloatB; }
// The velocity can live here because PushObjectPose never reads the scale; a leaf's drawn size
// comes from the sub-mode byte instead.
Vec3& Velocity(TaskWork* tw) { return tw->scale; }

// Leaves one matrix pushed, so a draw function must make its early returns before this call and
// pop once after it.
void PushPose(const TaskWork* tw) {
    SetStageObjectTexlist();
    PushObjectPose(tw);
}

// The plants' common first frame and per-frame range test.
bool PlantStep(Task* task, TaskFunc display, int32_t (*rangeOut)(Task*)) {
    TaskWork* tw = task->work;
    if (tw->mode == kPlantSetUp) {
        task->display = display;
        tw->mode = kPlantRunning;
    }
    // A nonzero result means out of range. The callers then return at once, since the task and its
    // work may already be gone.
    return rangeOut(task) == 0;
}

void SpawnLeaf(const TaskWork* bush) {
    Task* t = CreateTask(kLeafCreateFlags, kLeafList, LeafExec);
    if (t == nullptr || t->work == nullptr) return;
    TaskWork* leaf = t->work;
    const float r = Random01();
    // One random number serves both axes, so leaves start on a diagonal from the bush: r = 0.5
    // gives +1.5 on x and +1.5 on z.
    leaf->position = {bush->position.x + 3.0f * r, bush->position.y, bush->position.z + 3.0f * r};
    HoverHeight(leaf) = bush->position.y + 10.0f;
    // LeafExec's set-up fills the x and z velocity but not y, so this starting lift of up to 3
    // survives.
    Velocity(leaf).y = 3.0f * Random01();
}

} // namespace

void BKusaMain(Task* task) {
    if (PlantStep(task, DrawBKusa, KillIfOutOfRange)) DrawBKusa(task);
}

void MKusaMain(Task* task) {
    if (PlantStep(task, DrawMKusa, KillIfOutOfRangeCapped)) DrawMKusa(task);
}

void K2Main(Task* task) {
    if (!PlantStep(task, DrawK2, KillIfOutOfRange)) return;
    K2TouchTest(task);
    DrawK2(task);
}

void DrawBKusa(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    PushPose(tw);
    // For this plant scale.z is a model selector and has no effect on the drawn size.
    const float kind = tw->scale.z;
    if (kind <= 0.0f) {
        if (PlantData.bkusaA != nullptr) DrawModel(PlantData.bkusaA);
    } else if (kind <= 5.0f) {
        if (PlantData.bkusaB != nullptr) DrawObjectCulledSortedDefault(PlantData.bkusaB, 1);
    } else if (PlantData.bkusaC != nullptr) {
        DrawObject(PlantData.bkusaC);
    }
    kvPopMatrix1();
}

void DrawMKusa(Task* task) {
    if (LogicPassesLeft != 0) return;
    PushPose(task->work);
    if (PlantData.mkusa != nullptr) DrawModel(PlantData.mkusa);
    for (ObjectNode* part : PlantData.mkusaParts) {
        if (part != nullptr) DrawObject(part);
    }
    kvPopMatrix1();
}

void DrawK2(Task* task) {
    if (LogicPassesLeft != 0 || PlantData.bush == nullptr) return;
    const TaskWork* tw = task->work;
    PushPose(tw);
    // Starting at the limit makes the strict comparison below fail when there is no camera, so the
    // bush is then drawn late. The limit is 100 units squared: offsets of 60 and 80 give 3600 +
    // 6400 = 10000, which already counts as far.
    float distanceSq = kBushNearCameraSq;
    if (CameraView != nullptr) {
        const float dx = CameraView->position.x - tw->position.x, dy = CameraView->position.y - tw->position.y,
                    dz = CameraView->position.z - tw->position.z;
        distanceSq = dx * dx + dy * dy + dz * dz;
    }
    if (distanceSq < kBushNearCameraSq) DrawObjectCulledMeshDefault(PlantData.bush, 1);
    else LateDrawObjectCulledDefault(PlantData.bush, 1);
    kvPopMatrix1();
}

void K2TouchTest(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return;
    const float dx = p->position.x - tw->position.x, dy = p->position.y - tw->position.y,
                dz = p->position.z - tw->position.z;
    if (dx * dx + dy * dy + dz * dz >= kBushTouchRadius * kBushTouchRadius) return;
    if ((p->flags & kPlayerGroundAny) == 0) return;
    float speed = 0.0f;
    GetPlayerForwardSpeed(0, &speed);
    if (speed <= kBushRunSpeed) return;
    if (tw->spareWord == 0) {
        SpawnLeaf(tw);
        SpawnLeaf(tw);
    }
    // Only calls that pass every test above advance the counter, so it keeps its place when the
    // player leaves. Leaves come at 0; the next ten calls count 1 to 10, and the last of them
    // wraps it to 0 for the twelfth.
    tw->spareWord = static_cast<uint16_t>((tw->spareWord + 1) % kBushLeafInterval);
}

void LeafExec(Task* task) {
    TaskWork* tw = task->work;
    Vec3& v = Velocity(tw);
    switch (tw->mode) {
    case 0:
        tw->spareWord = kLeafLife;
        v.x = Random01() - 0.5f;
        v.z = Random01() - 0.5f;
        tw->rotation.y = static_cast<Angle>(Random01() * 65536.0f);
        tw->rotation.x = static_cast<Angle>(Random01() * 65536.0f);
        SpinX(tw) = static_cast<int16_t>((Random01() - 0.5f) * 3276.8f);
        SpinY(tw) = static_cast<int16_t>((Random01() - 0.5f) * 3276.8f);
        // Drawing divides this by 32, so the stored 16 to 48 gives a scale of 0.5 to 1.5.
        tw->subMode = static_cast<uint8_t>((2.0f * Random01() + 1.0f) * 16.0f);
        tw->mode = kLeafRising;
        break;
    case kLeafRising:
        v.x += 0.1f * kvSin(tw->rotation.y);
        v.z += 0.1f * kvCos(tw->rotation.y);
        // The tumble steers the lift: the sine changes sign as rotation.x turns, so a leaf in this
        // mode can also lose height.
        v.y += 0.1f * kvSin(2 * tw->rotation.x);
        if (tw->position.y > HoverHeight(tw)) tw->mode = kLeafSinking;
        break;
    case kLeafSinking:
        v.y -= 0.1f;
        if (v.y < -0.67f) v.y = -0.67f;
        if (tw->position.y < HoverHeight(tw)) tw->mode = kLeafRising;
        break;
    default: break;
    }
    tw->position.x += v.x / 24.0f;
    tw->position.y += v.y * 0.1f;
    tw->position.z += v.z / 24.0f;
    tw->rotation.x += SpinX(tw);
    tw->rotation.y += SpinY(tw);
    if (LogicPassesLeft == 0 && PlantData.leaf != nullptr) {
        PushPose(tw);
        const float s = tw->subMode / 2.0f * 0.0625f;
        kvScale(nullptr, s, s, s);
        DrawObject(PlantData.leaf);
        kvPopMatrix1();
    }
    // Both endings come last because the steps above still use the work. Life is set and first
    // reduced in the same call, so a leaf that stays in range ends on its 600th.
    if (KillIfOutOfRange(task)) return;
    if (--tw->spareWord == 0) FreeTask(task);
}
