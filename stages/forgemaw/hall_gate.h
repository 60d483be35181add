#pragma once
// The great hall gate: a frame whose five moving parts (two leaves, the
// crossbar, the switch plate before it and the sill) slide apart over a
// 200-frame action once the floor switch on the plate is pressed. Each part
// is solid ground of its own and follows its node of the action; the plate
// also carries the switch, which rides on it. A gate opened earlier in the
// visit comes back open.
#include <cstdint>

#include "platform/kv/math.h"

struct Action;
struct ObjectNode;
struct Task;
struct TaskWork;

constexpr int kHallGateParts = 5;
constexpr int32_t kHallGateFrames = 200;
constexpr int32_t kHallGateSwitch = 1;
// The node that carries the switch, and how far above it the switch stands.
constexpr uint32_t kHallGateSwitchNode = 4;
constexpr float kHallGateSwitchHeight = 6.85f;
constexpr float kHallGatePlateRadius = 48.0f, kHallGatePlateHeight = 4.5f;
constexpr int32_t kHallGateOpenedSound = 303, kHallGateStartSound = 301, kHallGateStartVoice = 1590;

struct HallGateModelSet {
    ObjectNode* frame;                // the root: the frame, node 0; its children are nodes 1-5
    ObjectNode* parts[kHallGateParts]; // nodes 1-5
    Action* action;                    // 200 frames, from shut to open
};
extern HallGateModelSet HallGateModels;

enum HallGateState : int8_t { kHallGateShut = 0, kHallGateOpening = 1, kHallGateOpen = 2 };

// The gate's state and action frame, by name.
int8_t& HallGateStateOf(TaskWork* tw);
float& HallGateFrame(TaskWork* tw);
// A part's node (1-5), and the switch its plate carries (node 4 only).
uint8_t& HallGatePartNode(TaskWork* tw);
Task* HallGatePartSwitch(const TaskWork* tw);

void HallGateMain(Task* task);
void HallGateExec(Task* task);

void BuildHallGateModels();
