#pragma once
// The invisible boxes that drive the pursuing robot in the factory: "C APP
// ZERO" raises the robot appearance flag of its unit at a touch, "C KILL
// ZERO" removes the robot. Each ends at its touch (its placement may bring
// it back). While play is stopped they only show a faint box.
#include <cstdint>

struct Task;
struct TaskWork;
struct ObjectNode;

constexpr uint8_t kRobotTriggerKind = 4;
constexpr uint8_t kRobotTriggerAttribute = 0x70;
constexpr uint32_t kRobotTriggerEntryFlags = 0x380000;
// The marker box's stand-in is 5 a side from its middle; it draws at 0.2 x
// the trigger's scales, so it shows the box itself.
constexpr float kRobotTriggerMarkerHalf = 5.0f;
constexpr float kRobotTriggerMarkerScale = 0.2f;

enum RobotTriggerMode : signed char {
    kRobotTriggerSetUp = 0,
    kRobotTriggerWaiting = 1,
};

struct RobotTriggerModelSet {
    ObjectNode* marker;
};
extern RobotTriggerModelSet RobotTriggerModels;
void BuildRobotTriggerModels();

// The unit (robot appearance flag) a trigger raises: the low byte of its
// record's x rotation, taken at set-up.
uint8_t RobotTriggerUnit(const TaskWork* tw);

void RobotAppearTriggerMain(Task* task);
void RobotKillTriggerMain(Task* task);
