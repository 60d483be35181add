#pragma once
// Orlumbra's doors before the stages and story places: the sliding double
// doors ("O GLACIMOR DOOR", "O ISLAND DOOR"), the animated volcano door
// ("O CINDREL DOOR") and the villain's base door in four kinds ("O GRAXOL
// DOOR"). Each decides every frame from the story flags whether it stands
// open, so a door follows the story without any other trigger.
#include <cstdint>

struct Task;
struct TaskWork;

// Door states (the sliding and volcano doors): opening, open, closing, closed.
enum DoorState : uint8_t { kDoorOpening = 0, kDoorOpen = 1, kDoorClosing = 2, kDoorClosed = 3 };
// The base door's.
enum BaseDoorState : uint8_t { kBaseDoorOpening = 1, kBaseDoorClosing = 2, kBaseDoorClosed = 3, kBaseDoorOpened = 4 };

uint8_t& DoorStateOf(TaskWork* tw);
float& DoorDistance(TaskWork* tw); // sliding doors: how far each wing stands out
float& DoorSpeed(TaskWork* tw);
float& DoorFrame(TaskWork* tw);    // the volcano and base doors: their action's frame

void GlacimorDoorMain(Task* task);
void IslandDoorMain(Task* task);
void CindrelDoorMain(Task* task);
void GraxolDoorMain(Task* task);

int32_t IsCindrelDoorOpen(TaskWork* tw);
int32_t IsGraxolDoorShown(TaskWork* tw);
int32_t MayOpenGraxolDoor(TaskWork* tw);
