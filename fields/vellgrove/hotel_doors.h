#pragma once
// The hotel's automatic bi-fold doors ("O HOTEL FRONT", "O HOTEL BACK",
// "O HOTEL POOL"): locked until the character's story reaches them, then
// opening for a player who comes near and closing after a while. The pool
// door publishes its state for the field's view of the pool doorway.
// "O ROUKA" is a corridor marker that leaves at once.
#include <cstdint>

struct ObjectNode;
struct Task;
struct TaskWork;

void InitHotelFrontDoor(Task* task);
void InitHotelBackDoor(Task* task);
void InitHotelPoolDoor(Task* task);
void InitRouka(Task* task);

// The door's states, one exec each.
void ObjHotelDoorLocked(Task* task);
void ObjHotelDoorClosed(Task* task);
void ObjHotelDoorOpening(Task* task);
void ObjHotelDoorHeldOpen(Task* task);
void ObjHotelDoorClosing(Task* task);
void DrawHotelDoor(Task* task);

// The lock tests, for player 0's character.
bool IsHotelFrontDoorOpen();
bool IsHotelBackDoorOpen();
bool IsHotelPoolDoorOpen();

// The pool door's state: 0 closed, 1 opening, 2 closing or waiting to
// close, 3 held open.
enum PoolDoorState : int32_t { kPoolDoorClosed = 0, kPoolDoorOpening = 1, kPoolDoorClosing = 2, kPoolDoorHeld = 3 };
int32_t GetHotelPoolDoorState();

// The door's animation frame (0 shut .. the last frame, open).
float HotelDoorFrame(const TaskWork* tw);
// The motion's last frame: the fully open pose.
constexpr float kHotelDoorLastFrame = 7.0f;
constexpr uint8_t kHotelDoorHoldFrames = 90;
constexpr float kHotelDoorReach = 20.0f;
constexpr int32_t kHotelDoorSound = 530;
// The fold of a leaf at the open pose (70 degrees).
constexpr int32_t kHotelDoorFold = 12743;
// The two object trees the doors draw with, swapped into their one action.
extern ObjectNode* HotelDoorObjectA;
extern ObjectNode* HotelDoorObjectB;
