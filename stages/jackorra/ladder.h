#pragma once
// The hall's ladder ("O HASGO"): two climbing paths, one up each face, and
// a watcher that puts a player who comes near onto the path of the face he
// is at. In the lower area a climb to 120 up it leads back into the hall.
#include <cstdint>

#include "objects/path.h"

struct ObjectNode;
struct Task;
struct TaskWork;

constexpr float kHallLadderRangeSq = 360010.0f;
constexpr int32_t kHallLadderPoints = 48;
constexpr float kHallLadderStep = 3.0f, kHallLadderFoot = 6.0f, kHallLadderFace = 2.9f;
constexpr float kHallLadderLength = kHallLadderStep * (kHallLadderPoints - 1); // 141
// The lower area's way out: within this of the point this far above its foot.
constexpr float kHallLadderExitHeight = 120.0f, kHallLadderExitReach = 20.0f;
// The watcher's box round the points, how near a point a player must come,
// and the passes a player must be off before it takes him again.
constexpr float kHallLadderMargin = 8.0f, kHallLadderNear = 8.0f;
constexpr uint16_t kHallLadderRearm = 60;
constexpr uint8_t kHallLadderLeaveAction = 24;

namespace HallLadderMode {
enum : int8_t { Normal = 0, Exited = 1 };
}

// What the ladder owns: its two paths and the record the watcher hands out.
struct HallLadderPaths {
    PathPoint front[kHallLadderPoints];
    PathPoint back[kHallLadderPoints];
    PathData data;
    Task* watcher;
};

extern ObjectNode* HallLadderModel;

void HallLadderMain(Task* task);
void HallLadderExec(Task* task);
void HallLadderDisplay(Task* task);
void HallLadderDestructor(Task* task);
void HallLadderWatcher(Task* task);

// The ladder's paths; null where the heap had no room.
const HallLadderPaths* HallLadderPathsOf(const TaskWork* ladder);
// Whether the path handed out now is the back one (the player is at the
// face the ladder's yaw points to).
bool HallLadderUsesBack(const TaskWork* ladder);
// Players 0 and 1 on the ladder, bits 0 and 1.
uint8_t HallLadderRiders(const TaskWork* ladder);

void BuildHallLadderModel();
