// The objects each race makes for its course, under one parent so that the
// race can remove them at once: the light board on every course and, on
// course 0, one carry object per lane that the lane's creature brings back.
#include <cstdint>

#include "core/draw/drawing.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "garden/core/save_file.h"
#include "garden/core/stages.h"
#include "garden/objects/race_objects.h"
#include "garden/race/race.h"
#include "objects/object_descriptors.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/land/land_math.h"
#include "stages/common/quad_models.h"

namespace {

using land::Sub;

Task* CourseParent = nullptr;

constexpr uint8_t kCarryWaiting = 0, kCarryClaimed = 1, kCarryCarried = 2, kCarryDropped = 3;
constexpr int32_t kCarryKind = 2;
constexpr int32_t kHoldCarry = 4;
constexpr int32_t kPickUp = 5, kPutDown = 6, kRelease = 0;

// The program's own stand-in models: a carry object as a small upright
// card and the light board's eight lamps as cards in a row, each lamp with
// an "on" and an "off" card.
struct StandIns {
    QuadModelStore store;
    ObjectNode* carry = nullptr;
    ObjectNode* lampOn[8] = {};
    ObjectNode* lampOff[8] = {};
};
StandIns& Models() {
    static StandIns* m = nullptr;
    if (m != nullptr) return *m;
    m = new StandIns;
    auto card = [&](Vec3 origin, Vec3 along, Vec3 up, uint32_t colour) {
        Model* model = m->store.Grid(origin, along, up, 1, 1, 0, kMatNoLighting);
        model->materials[0].diffuse = colour;
        return m->store.Node(model);
    };
    m->carry = card({-0.5f, 0.0f, 0.0f}, {1.0f, 0, 0}, {0, 1.0f, 0}, 0xFF3080E0);
    for (int32_t k = 0; k < 8; ++k) {
        const Vec3 at{-8.0f + 2.0f * static_cast<float>(k), 0.0f, 0.0f};
        m->lampOn[k] = card(at, {1.6f, 0, 0}, {0, 1.6f, 0}, 0xFFFFE060);
        m->lampOff[k] = card(at, {1.6f, 0, 0}, {0, 1.6f, 0}, 0xFF403820);
    }
    return *m;
}

// ---- the light board ----

// Single lamps, pairs, alternations and fills, 72 steps: the opening and
// closing runs as the board has always shown them, the middle the
// program's own.
constexpr uint8_t kLampPattern[72] = {
    0, 24, 36, 66, 129, 0, 24, 36, 90, 165, 90, 165,
    128, 64, 32, 16, 8, 4, 2, 1, 2, 4, 8, 16, 32, 64, 128, 0,
    192, 96, 48, 24, 12, 6, 3, 0, 3, 12, 48, 192, 0, 170, 85, 170, 85, 170, 85, 0,
    128, 192, 224, 240, 248, 252, 254, 255, 127, 63, 31, 15, 7, 3, 1, 0,
    255, 0, 255, 0, 255, 0, 255, 0};
const Vec3 kLightBoardPoint{-84.0f, 40.0f, 400.0f};
const Vec3 kLensFlarePoint{8.0f, 633.0f, 638.0f};

void LightBoardInit(Task* task, void*) {
    auto* w = static_cast<LightBoardWork*>(GetDescriptorWork(task));
    *w = {0, 0, 1, 71, 10, kLampPattern[0]};
    task->work->position = kLightBoardPoint;
}

void LightBoardExec(Task* task) {
    auto* w = static_cast<LightBoardWork*>(GetDescriptorWork(task));
    w->lamps = kLampPattern[w->patternIndex];
    if (++w->frames >= w->framesPerStep) {
        w->frames = 0;
        if (++w->patternIndex > w->patternLength) w->patternIndex = 0;
    }
    if (LogicPassesLeft != 0 || IsOutOfCameraRangeDefault(task)) return;
    const Vec3& p = task->work->position;
    SetTexlist(AL_GardenTexList("OBJ_AL_RACE"));
    kvPushMatrixDup();
    kvTranslate(nullptr, p.x, p.y, p.z);
    for (int32_t k = 0; k < 8; ++k) DrawObjectTree((w->lamps & (0x80 >> k)) ? Models().lampOn[k] : Models().lampOff[k]);
    kvPopMatrix1();
}

const ObjectDescriptor kLightBoardDescriptor = {sizeof(LightBoardWork), kTaskWork, LightBoardInit, LightBoardExec,
                                                nullptr, nullptr};

// ---- the carry objects ----

const CollisionEntry kCarrySphere = {0, kShapeSphere, 0, 0, 0, {0.0f, 0.9f, 0.0f}, 1.8f, 0, 0, 0, {0, 0, 0}};
constexpr uint8_t kObjectCollisionKind = 4;
constexpr float kCarryScale = 1.8f;

CarryObjectWork* CarryOf(Task* task) { return static_cast<CarryObjectWork*>(GetDescriptorWork(task)); }

void CarryInit(Task* task, void* argument) {
    CarryObjectWork* w = CarryOf(task);
    const auto lane = static_cast<uint8_t>(*static_cast<const int32_t*>(argument));
    *w = CarryObjectWork{};
    w->lane = lane;
    w->model = Models().carry;
    task->work->position = {145.0f, 62.7f, -3.0f - 10.0f * static_cast<float>(lane)};
    const CollisionRecord record = {&kCarrySphere, 1};
    InitCollisionFromRecord(task, &record, &kObjectCollisionKind);
    w->collision = task->work->collision;
}

void CarryExec(Task* task) {
    CarryObjectWork* w = CarryOf(task);
    TaskWork* tw = task->work;
    if (w->state == kCarryWaiting) {
        Task* toucher = AL_GetHitKind9Task(tw->collision);
        if (toucher != nullptr && AL_RaceFindLaneOfTask(toucher) == w->lane &&
            AL_SetObjectHoldState(toucher, task, kHoldCarry, kCarryKind)) {
            w->holder = toucher;
            w->state = kCarryClaimed;
        }
    }
    if (w->state == kCarryCarried && w->holder != nullptr && w->holder->work != nullptr) {
        tw->position = land::Add(w->holder->work->position, w->offset);
    } else {
        RegisterCollision(tw);
    }
    if (LogicPassesLeft != 0 || IsOutOfCameraRangeDefault(task)) return;
    SetTexlist(AL_GardenTexList("AL_TOY"));
    kvPushMatrixDup();
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, kCarryScale, kCarryScale, kCarryScale);
    DrawObjectTree(w->model);
    kvPopMatrix1();
}

void CarryEnd(Task* task) {
    CarryObjectWork* w = CarryOf(task);
    if (w->holder != nullptr) AL_SetObjectHoldState(w->holder, task, 0, kCarryKind);
}

const ObjectDescriptor kCarryDescriptor = {sizeof(CarryObjectWork), kTaskWork, CarryInit, CarryExec, nullptr,
                                           CarryEnd};

// ---- the parent ----

void ParentInit(Task* task, void*) {
    CourseParent = task;
    AL_CreateChildFromDescriptor(&kLightBoardDescriptor, nullptr);
    // pending: the lens flare at kLensFlarePoint
    (void)kLensFlarePoint;
    switch (AL_GetRaceCourse()) {
    case 0:
        for (int32_t lane = 0; lane < kRaceLanes; ++lane) AL_CreateChildFromDescriptor(&kCarryDescriptor, &lane);
        AL_OpenRaceObjectTable(0);
        break;
    case 1: AL_OpenRaceObjectTable(1); break;
    case 4:
        // pending: the eight shaking objects of course 4
        AL_OpenRaceObjectTable(1);
        break;
    default: AL_OpenRaceObjectTable(0); break;
    }
}

void ParentExec(Task* task) {
    RunChildTasks(task);
    // pending: the scrolling water of the course
}

void ParentEnd(Task* task) {
    if (CourseParent == task) CourseParent = nullptr;
}

const ObjectDescriptor kParentDescriptor = {0, kTaskWork, ParentInit, ParentExec, nullptr, ParentEnd};

} // namespace

Task* AL_CreateChildFromDescriptor(const ObjectDescriptor* descriptor, void* argument) {
    return CourseParent != nullptr ? CreateChildTaskFromDescriptor(CourseParent, descriptor, argument) : nullptr;
}

void AL_RaceCreateCourseObjects() { CreateTaskFromDescriptor(3, &kParentDescriptor, nullptr); }

void AL_RaceFreeCourseObjects() {
    if (CourseParent == nullptr) return;
    FreeTask(CourseParent);
    CourseParent = nullptr;
}

Task* AL_RaceCourseObjects() { return CourseParent; }

int32_t AL_RaceCarryObjectFunc(Task* object, Task* participant, int32_t argument) {
    CarryObjectWork* w = CarryOf(object);
    if (w == nullptr) return 0;
    switch (argument) {
    case kRelease: w->holder = nullptr; return 1;
    case kPickUp:
        if (w->state != kCarryClaimed || participant == nullptr || participant->work == nullptr) return 0;
        w->offset = Sub(object->work->position, participant->work->position);
        w->state = kCarryCarried;
        return 1;
    case kPutDown:
        if (w->state != kCarryCarried) return 0;
        w->state = kCarryDropped;
        return 1;
    default: return 0;
    }
}
