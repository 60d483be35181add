#pragma once
// The villain's rooms on the outside deck: the slot machine that plays by
// itself, the bed that folds down on switch 1, the rocking seat and the small
// elevator that decides which of two doors may open (flags 41 and 42).
#include <cstdint>

struct Task;

void ObjSlotMain(Task* task);      // "O SLOT"
void ObjBedMain(Task* task);       // "O GRAXOLBED"
void ObjMoveSeatMain(Task* task);  // "O MOVESEAT"
void ObjElevatorMain(Task* task);  // "O ELEVATOR"

namespace SlotPlay {
enum : uint8_t { Waiting = 0, Pulled = 1, Spinning = 2, Stopping = 3, LeverBack = 4, Settling = 5 };
}
// The slot machine's state, for its tests: play state, reel and lever angles.
struct SlotView {
    uint8_t state;
    int32_t reel, lever;
};
SlotView SlotOf(const Task* task);

// The elevator's two door flags.
constexpr int32_t kElevatorDoorFlagA = 41, kElevatorDoorFlagB = 42;
