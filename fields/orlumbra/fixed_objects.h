#pragma once
// What the Orlumbra level task puts up itself when an act starts, at fixed
// places: in act 0 the gate set, the sliding doors, the flag statue, the
// time-of-day models, the swinging gate and the shaft down to the rope; in
// act 1 the stepping stones; in act 2 the rising pillar, the sand-covered
// entrance ("O SAND ENTRY", which the object list places too) and the
// scroller of five scenery models (field_scenery.cpp). Act 0 also
// has the wave band, drawn by the field's background.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;

// Creates the act's fixed objects into the slots from the first one; returns
// how many slots it filled.
int CreateOrlumbraFixedObjects(int act, Task** slots, int room);

// The wave band of act 0: laid when the act starts, queued each frame by the
// background (only in level 33 act 0).
void SetUpOrlumbraWaveBand();
void QueueOrlumbraWaveBand();
constexpr Vec3 kWaveBandOrigin = {-4174.0f, -418.5f, -2166.0f};

// ---- the act-0 objects, exported for tests ----
void GateSetMain(Task* task);
void SlidingDoorsMain(Task* task);
void FlagStatueMain(Task* task);
void TimeOfDayModelsMain(Task* task);
void SwingingGateMain(Task* task);
void ShaftEntranceMain(Task* task);

constexpr int32_t kGateSetFlag = 33, kSideGateFlag = 34;
float& GateSetFrame(TaskWork* tw);      // the gates of actions 21 and 20
float& SideGateFrame(TaskWork* tw);     // the gate of action 18
float& SlidingDoorsWidth(TaskWork* tw);
float& SlidingDoorsSpeed(TaskWork* tw);
// One frame of the sliding doors in a mode (0-3, the byte of flag 35).
void StepSlidingDoors(float& width, float& speed, uint8_t mode);

enum FlagStatueState : uint8_t { kFlagStatueClosed = 0, kFlagStatueOpening = 1, kFlagStatueOpen = 2 };
uint8_t& FlagStatueStateOf(TaskWork* tw);
// The statue's flag for the current character; -1 for none.
int32_t FlagStatueFlag();
constexpr int32_t kFlagStatueSound = 593;

float& SwingingGateOpening(TaskWork* tw);
float& SwingingGateSpeed(TaskWork* tw);
constexpr int32_t kSwingingGateBase = -6990;
constexpr Vec3 kSwingingGatePlace = {1432.5f, 201.0f, 809.5f};

// The shaft: its rope child, its direction and its fade.
enum ShaftMode : int8_t { kShaftWatching = 1, kShaftArriving = 2, kShaftFadingIn = 3, kShaftFadingOut = 4 };
Task* ShaftRope(Task* shaft);
float& ShaftFade(TaskWork* tw);
constexpr Vec3 kShaftTop = {-54.0f, 70.0f, 1176.0f};
constexpr Vec3 kShaftRopePlace = {-60.0f, -400.0f, 1222.0f};
constexpr Vec3 kShaftArrivalUp = {-110.0f, 65.0f, 1138.0f};
constexpr int32_t kShaftRopeYaw = 26624, kShaftArrivalYaw = 38912;
// The rope's path (in the rope's work) and its point count for player 0.
const struct PathData* RopePath(const Task* rope);
