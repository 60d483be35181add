// The race object table: the course's set objects register while the race
// scene starts, the table closes once its set-up task has run and shuffles
// them, and the race then asks for object 0-7 in that random order. Beside
// it the helpers the garden's objects ask about what touched them.
#include "garden/objects/race_objects.h"
#include "garden/objects/race_set_objects.h"

#include "core/task.h"
#include "core/work.h"
#include "frontend/screens/front_helpers.h"
#include "garden/race/race.h"
#include "objects/object_descriptors.h"
#include "player/collision/collision_info.h"

RaceObjectTable RaceObjects{};

namespace {

constexpr int32_t kCreatureCollision = 9;
constexpr uint16_t kHitThisFrame = 0x0001;

int8_t SetObjectTrigger = 0;  // no garden routine sets it

struct TableSetUpWork {
    uint8_t done;
};

void TableInit(Task* task, void*) {
    RaceObjects.count = 0;
    RaceObjects.state = 1;
    static_cast<TableSetUpWork*>(GetDescriptorWork(task))->done = 0;
}

void TableExec(Task* task) {
    auto* w = static_cast<TableSetUpWork*>(GetDescriptorWork(task));
    if (w->done != 0 || RaceObjects.count < 1) return;
    for (int32_t i = RaceObjects.count; i < 8; ++i) RaceObjects.entries[i].task = nullptr;
    if (RaceObjects.count < 8) RaceObjects.count = 8;
    RaceObjects.state = 2;
    ShuffleRecords(reinterpret_cast<uint8_t*>(RaceObjects.entries), RaceObjects.count, sizeof(RaceObjectEntry));
    w->done = 1;
}

void TableEnd(Task*) { RaceObjects.state = 0; }

const ObjectDescriptor kTableDescriptor = {sizeof(TableSetUpWork), kTaskWork, TableInit, TableExec, nullptr,
                                           TableEnd};

// The interaction functions by object kind: the shaking object, the food
// and the carry object of the course, then the three toys of the set file.
using ObjectFunc = int32_t (*)(Task* object, Task* a, int32_t b);
constexpr ObjectFunc kObjectFuncs[6] = {
    AL_RaceShakingObjectFunc,
    AL_RaceFoodFunc,
    AL_RaceCarryObjectFunc,
    WateringCanEvent,
    BugleEvent,
    ScoopEvent,
};

} // namespace

Task* AL_OpenRaceObjectTable(int32_t openFlag) {
    if (RaceObjects.state != 0) return nullptr;
    RaceObjects.open = static_cast<uint8_t>(openFlag);
    return AL_CreateChildFromDescriptor(&kTableDescriptor, nullptr);
}

int32_t AL_RegisterRaceObject(Task* task, RaceObjectCallback callback, int32_t byte) {
    if (RaceObjects.open == 0 || RaceObjects.count >= kRaceObjectSlots) {
        FreeTask(task);
        return 0;
    }
    if (RaceObjects.state == 2) {
        FreeTask(task);
        return 0;
    }
    if (RaceObjects.state != 1) return 0;
    RaceObjects.entries[RaceObjects.count++] = {task, callback, static_cast<uint8_t>(byte)};
    return 1;
}

int32_t AL_GetRaceObjectPosition(Vec3* out, int32_t index) {
    if (RaceObjects.state != 2 || index < 0 || index > 7) return 0;
    const RaceObjectEntry& e = RaceObjects.entries[index];
    if (e.task == nullptr || e.task->work == nullptr) return 0;
    if (out != nullptr) *out = e.task->work->position;
    if (e.callback != nullptr) e.callback(e.task, index);
    return 1;
}

int32_t AL_GetSetObjectTrigger() { return SetObjectTrigger; }

Task* AL_GetHitKind9Task(const CollisionInfo* record) {
    if (record == nullptr || !(record->flags & kHitThisFrame) || record->lastOther == nullptr) return nullptr;
    return record->lastOther->kind == kCreatureCollision ? record->lastOther->owner : nullptr;
}

int32_t AL_ClassifyPlainHitObject(const CollisionInfo* record) {
    if (record == nullptr || record->lastOther == nullptr) return 0;
    const Task* other = record->lastOther->owner;
    if (other == nullptr || other->work == nullptr || other->destructor != static_cast<TaskFunc>(NullFunction))
        return 0;
    return other->work->scale.y < 10.0f ? 1 : 2;
}

int32_t AL_SetObjectHoldState(Task* task, Task* holder, int32_t mode, int32_t slot) {
    if (task == nullptr || holder == nullptr || CurrentRace == nullptr) return 0;
    const int32_t lane = AL_RaceFindLaneOfTask(task);
    if (lane < 0 || !AL_IsObjectHoldable(&CurrentRace->lanes[lane])) return 0;
    return AL_SetHoldState(&CurrentRace->lanes[lane], mode, holder, slot);
}

int32_t AL_CallObjectFunc(Task* object, Task* a, int32_t b, int32_t index) {
    if (object == nullptr || a == nullptr || index < 0 || index >= 6 || kObjectFuncs[index] == nullptr) return 0;
    return kObjectFuncs[index](object, a, b);
}
