#pragma once
// The villain's lift on the outside deck, which takes the player down into
// the castle, and the gate over its shaft. They talk through two flag bytes:
// the story's commands to the lift (44) and the lift's requests to the gate
// (43).
#include <cstdint>

struct Task;

void ObjOutsideGraxLiftMain(Task* task); // "O GRAXLIFT"
void ObjAGateMain(Task* task);           // "O A GATE"

constexpr int32_t kGateRequestFlag = 43, kLiftCommandFlag = 44;
// Requests to the gate.
enum GateRequest : uint8_t { kGateNone = 0, kGateCloseNow = 1, kGateOpenNow = 2, kGateStartClosing = 3, kGateStartOpening = 4 };
// The lift's height parameter at the top.
constexpr float kLiftTop = 0.99f;
// The gate's last frame (open).
constexpr float kGateOpenFrame = 19.99f;
