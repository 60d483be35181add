#pragma once
// The doors of the city's streets: sliding doors that open for a player
// near (the amusement park's and the kart shop's, some locked by the
// story), the hinged back door of act 2, the two shops' double doors that
// swing away from the player and the station's big swing door.
#include <cstdint>

struct Task;
struct TaskWork;

void InitLumifairBDoor(Task* task);
void InitLumifairADoor(Task* task);
void InitLumifairEntranceDoor(Task* task);
void InitKartDoor(Task* task);
void InitBackDoor(Task* task);
void InitShop1Door(Task* task);
void InitShop2Door(Task* task);
void InitStationDoor(Task* task);

void ObjLumifairDoorLocked(Task* task);
void ObjKartDoorLocked(Task* task);
void ObjBackDoorShut(Task* task);
void ObjBackDoorStill(Task* task);
void ObjStationDoorExec(Task* task);
void DrawSlidingDoor(Task* task);
void DrawStationDoor(Task* task);
// One frame of the station door's swing: quick out of rest, easing to the end.
void StepStationDoorSwing(TaskWork* tw);

bool IsLumifairDoorOpen();
bool IsKartDoorOpen();
bool IsStationDoorOpen();

// The door frame t of any of them, and the shop doors' swing direction.
float CityDoorFrame(const TaskWork* tw);
float ShopDoorDirection(const TaskWork* tw);
constexpr int32_t kCityDoorSound = 530, kShop1DoorSound = 529, kShop2DoorSound = 528;
constexpr uint8_t kSlidingDoorHold = 90;
// The shop door flag the second shop waits for.
constexpr int32_t kShop2Flag = 3;
