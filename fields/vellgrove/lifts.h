#pragma once
// Vellgrove's lifts: the three cabin elevators that take player 0 to another
// level ("O HOTEL ELE" to the garden, "O TENBOU ELE" to the arena above the
// city, "O RUSHVANE ELE" to the city roads), the small elevator box down to
// the harbour act ("O ELEBOX IN", with its passive twin "O ELEBOX OUT") and
// the platform that rides its shaft ("O ELEVATOR", steered by event flag 2).
#include <cstdint>

struct Task;
struct TaskWork;

// Service conditions, for the current character.
bool IsViewElevatorOpen();
bool IsRushvaneElevatorOpen();
bool IsElevatorRunning();

// Cabin elevators.
void InitHotelElevator(Task* task);
void InitViewElevator(Task* task);
void InitRushvaneElevator(Task* task);
void InitElevatorFrame(Task* task);
void ObjElevatorWait(Task* task);
void ObjElevatorExec(Task* task);
void UpdateElevatorCollision(Task* task);
void DrawElevator(Task* task);

// Cabin modes (the mode byte).
enum CabinMode : int8_t {
    kCabinShut = 0,
    kCabinOpening = 1,
    kCabinOpen = 2,
    kCabinClosing = 3,
    kCabinClosingToTravel = 5,
    kCabinGone = 7,
};
// The door opening (0 shut .. 5 open) and the inner-step count of a cabin.
float CabinOpening(const TaskWork* tw);
uint32_t CabinInnerSteps(const TaskWork* tw);

// The elevator box.
void InitEleboxIn(Task* task);
void InitEleboxOut(Task* task);
void InitElevatorBox(Task* task);
void ObjEleboxShut(Task* task);
void ObjEleboxOpening(Task* task);
void ObjEleboxOpen(Task* task);
void ObjEleboxClosing(Task* task);
void ObjEleboxDepart(Task* task);
void UpdateEleboxCollision(Task* task);
void DrawElevatorBox(Task* task);
// The box's door frame (0 shut .. 7 open).
float EleboxDoorFrame(const TaskWork* tw);

// The shaft platform.
void InitElevator(Task* task);
void ObjElevatorOutOfService(Task* task);
void ObjElevatorIdle(Task* task);
void ObjElevatorGoingDown(Task* task);
void ObjElevatorGoingUp(Task* task);
void ObjElevatorStopped(Task* task);
void ApplyElevatorCommand(Task* task);
void DrawPlatform(Task* task);
// The platform's step (0 the top stop .. 96 the bottom stop) and the height
// that step gives above its low stop.
int32_t PlatformStep(const TaskWork* tw);
float PlatformHeightAt(int32_t step, float lowStop);

constexpr int32_t kPlatformBottomStep = 96;
constexpr float kPlatformShaft = 47.0f;
// Bit of a material's attributes that shows the platform out of service.
constexpr uint32_t kOutOfServiceLook = 0x800000u;
// Event flag 2 read as a command byte for the platform.
constexpr int32_t kElevatorCommandFlag = 2;
enum ElevatorCommand : uint8_t { kCommandNone = 0, kCommandTop = 1, kCommandBottom = 2, kCommandShuttle = 3 };

// The sounds of the doors and of the platform's ride.
constexpr int32_t kLiftDoorSound = 531;
constexpr int32_t kPlatformRideSound = 537;
constexpr int32_t kGubBoxSound = 1312;
