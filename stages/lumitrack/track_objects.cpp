// The race's track objects: the invisible zones that count the laps, the
// sign boards, the start and goal robots and the start signal dial.
#include "stages/lumitrack/lumitrack.h"

#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/object_descriptors.h"
#include "player/collision/collision_info.h"

namespace {

// ---- zones ----

struct ZoneWork {
    uint8_t kind;
};

void zoneInit(Task* task, void* argument) {
    auto* w = static_cast<ZoneWork*>(GetDescriptorWork(task));
    if (w) w->kind = *static_cast<const uint8_t*>(argument);
    const TaskWork* tw = task->work;
    CollisionEntry box{};
    box.shape = kShapeBox;
    box.push = 0x70;
    box.damage = 0xE0;
    box.a = tw->scale.x;
    box.b = tw->scale.y;
    box.c = tw->scale.z;
    InitCollision(task, &box, 1, 4);
}

const ObjectDescriptor kZoneDescriptor = {sizeof(ZoneWork), kTaskWork, zoneInit, CartRaceZoneMain, nullptr, nullptr};

void zoneEntry(Task* task, uint8_t kind) { InitTaskFromDescriptor(task, &kZoneDescriptor, &kind); }

bool touchedByPlayer(const TaskWork* tw) {
    if (!tw->collision) return false;
    for (int i = 0; i < tw->collision->hitCount && i < kCollisionHitSlots; ++i) {
        const CollisionHitSlot& h = tw->collision->hits[i];
        if (h.otherEntry < 0) break;
        if (h.other && h.other->collision && h.other->collision->kind == 0) return true;
    }
    return false;
}

// ---- sign boards ----

constexpr uint16_t kSignTextures[5][2] = {{19, 21}, {21, 20}, {20, 37}, {37, 18}, {18, 19}};
constexpr uint32_t kSignFrames = 60;

struct SignWork {
    int32_t board;
    uint32_t frames;
    uint16_t texture;
};

void signInit(Task* task, void* argument) {
    auto* w = static_cast<SignWork*>(GetDescriptorWork(task));
    if (w) w->board = *static_cast<const int32_t*>(argument);
}

void signExec(Task* task) {
    auto* w = static_cast<SignWork*>(GetDescriptorWork(task));
    if (!w) return;
    w->texture = SignboardTexture(w->board, w->frames);
    ++w->frames;
}

const ObjectDescriptor kSignDescriptor = {sizeof(SignWork), 0x06, signInit, signExec, nullptr, nullptr};

void signEntry(Task* task, int32_t board) { InitTaskFromDescriptor(task, &kSignDescriptor, &board); }

// ---- robots ----

enum RobotState : int8_t { kRobotWaiting = 0, kRobotSliding = 1, kRobotGone = 2 };
constexpr float kRobotSlide = 0.75f;

} // namespace

void CartRaceZoneMain(Task* task) {
    const auto* w = static_cast<ZoneWork*>(GetDescriptorWork(task));
    if (!w) return;
    if (touchedByPlayer(task->work)) CartRaceZoneCrossed(w->kind);
    RegisterCollision(task->work);
}

void GoalZoneEntry(Task* task) { zoneEntry(task, kZoneGoal); }
void PreviousZoneEntry(Task* task) { zoneEntry(task, kZonePrevious); }
void NextZoneEntry(Task* task) { zoneEntry(task, kZoneNext); }

uint16_t SignboardTexture(int32_t board, uint32_t frames) {
    if (board < 1 || board > 5) return 0;
    return kSignTextures[board - 1][(frames / kSignFrames) & 1];
}

void SignboardEntry1(Task* task) { signEntry(task, 1); }
void SignboardEntry2(Task* task) { signEntry(task, 2); }
void SignboardEntry3(Task* task) { signEntry(task, 3); }
void SignboardEntry4(Task* task) { signEntry(task, 4); }
void SignboardEntry5(Task* task) { signEntry(task, 5); }

// The start robot steps aside when the countdown begins and then leaves.
void StartRobotMain(Task* task) {
    TaskWork* tw = task->work;
    const float target = tw->scale.x;
    switch (tw->mode) {
    case kRobotWaiting:
        if (GetCartRaceState() == kRaceCountdown) tw->mode = kRobotSliding;
        break;
    case kRobotSliding:
        tw->workFloatA += target < 0.0f ? -kRobotSlide : kRobotSlide;
        if ((target < 0.0f && tw->workFloatA <= target) || (target >= 0.0f && tw->workFloatA >= target)) {
            tw->workFloatA = target;
            tw->mode = kRobotGone;
        }
        break;
    default: FreeTask(task); break;
    }
}

// The goal robot only shows on the last stretch of a lap.
void GoalRobotMain(Task* task) {
    TaskWork* tw = task->work;
    if (GetCartRaceStep() == 7) tw->workFloatA += 0.25f;
}

const uint8_t CartRaceDialTextures[8][6] = {
    {6, 6, 3, 3, 3, 3},     {6, 6, 13, 3, 3, 3},  {5, 5, 13, 13, 3, 3}, {4, 4, 13, 13, 13, 3},
    {7, 7, 1, 1, 1, 1},     {8, 9, 3, 3, 3, 3},   {10, 11, 3, 3, 3, 3}, {0, 0, 2, 2, 2, 2},
};

void CartRaceDialMain(Task* task) {
    TaskWork* tw = task->work;
    const uint8_t step = GetCartRaceStep();
    tw->spareByteB = step < 8 ? step : 7;
}
