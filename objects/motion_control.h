#pragma once
// Motion control of bosses and large enemies: the owner asks for a motion by
// its index in its motion table; one update per logic pass advances the
// frame, cross-fades between motions of the same model and plays each motion
// in its table-given way. Vertex links keep the seams of models welded.
#include <cstdint>

#include "core/motion_modes.h"
#include "platform/kv/model.h"

struct Task;
struct TaskWork;

// Nodes the cross-fade's key block has room for.
constexpr int kMotionFadeNodeLimit = 118;

// Status bits shared by every motion control.
constexpr uint8_t kMotionStatusWrapped = 0x01;
constexpr uint8_t kMotionStatusHeld = 0x02;

// Exported for tests.
extern uint8_t MotionControlStatus;

struct MotionNodeLink {
    ObjectNode* object;  // the link applies while the current motion has this tree; null ends a list
    ObjectNode* a;
    ObjectNode* b;
    uint8_t pairCount;
    uint8_t mode;        // 1 or 2: B follows A; 3: A follows B
    uint8_t indexA;      // depth-first indices, found on the first run
    uint8_t indexB;
    float* saved;        // per pair: A's vertex and normal, B's vertex and normal
    const uint16_t* pairs; // per pair: A's vertex index, B's vertex index
};

struct MotionControl {
    float outsideValue;  // frame ratio (state 10) or frame step (state 11)
    int16_t state;
    int16_t linkState;   // 0 not prepared, 1 running, 2 or more: restore and release
    uint16_t requested;
    uint16_t current;
    uint16_t previous;
    uint16_t framesInMotion;
    float frame;         // during a cross-fade the fade position 0..1
    float speed;         // of state 9
    const MotionTableEntry* table;
    MotionNodeLink* links;
    Action* fadeAction;
};

MotionControl* AllocMotionControl(TaskWork* work, uint32_t size);
void UpdateMotionControl(Task* owner, MotionControl* record);
void UpdateMotionNodeLinks(Task* owner, MotionControl* record);
void BuildMotionFade(MotionControl* record);
void FreeMotionFadeKeys(MotionControl* record);
void SetMotionStartFrame(MotionControl* record);
void StartNextMotion(MotionControl* record, const MotionTableEntry* table, uint16_t motion);
