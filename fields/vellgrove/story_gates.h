#pragma once
// Ways the story keeps shut or opens, by character and event flags: the
// office door and the barricade before it, Jackorra's button and door
// (act 1), the wall behind the station and the street barricade (act 3).
#include <cstdint>

struct ObjectNode;
struct Task;
struct TaskWork;

void InitOfficeDoor(Task* task);
void InitOfficeBarricade(Task* task);
void InitJackorraButton(Task* task);
void InitJackorraDoor(Task* task);
void InitStationBack(Task* task);
void InitStreetBarricade(Task* task);

void ObjOfficeDoorExec(Task* task);
void ObjOfficeBarricadeExec(Task* task);
void ObjJackorraButtonExec(Task* task);
void ObjJackorraDoorExec(Task* task);
void DrawOfficeDoor(Task* task);
void DrawOfficeBarricade(Task* task);
void DrawJackorraButton(Task* task);
void DrawJackorraDoor(Task* task);
void DrawStreetBarricade(Task* task);
// One frame of the door's swing: slow out of rest, steady in the middle,
// easing into the open end.
void StepJackorraDoorSwing(TaskWork* tw);

// The conditions, for the current character.
bool IsOfficeDoorOpen();
bool IsOfficeBarricadeGone();
bool IsJackorraButtonPressed();
bool IsJackorraDoorOpen();
bool IsStationBackOpen();
bool IsStreetBarricadeGone();

// The office door's modes.
enum OfficeDoorMode : int8_t {
    kOfficeClosed = 0,
    kOfficeOpening = 1,
    kOfficeClosing = 2,
    kOfficeOpen = 3,
    kOfficeLocked = 4,
    kOfficeUnlocking = 5,
    kOfficeOpeningForGood = 6,
    kOfficeOpenForGood = 7,
};
// The barricade's modes.
enum BarricadeMode : int8_t {
    kBarricadeStanding = 0,
    kBarricadeBouncing = 1,
    kBarricadeKnocked = 2,
    kBarricadeFading = 3,
    kBarricadeGone = 4
};
// The flag a knocked-away barricade raises for the office door.
constexpr int32_t kBarricadeDownFlag = 4;
// Where the knocked barricade comes to rest.
constexpr float kBarricadeRestZ = 260.0f;
constexpr int32_t kBarricadeHitSound = 538, kBarricadeDownSound = 539;
constexpr int32_t kJackorraDoorSound = 530, kJackorraNearSound = 1067, kJackorraOpenNearSound = 1069;
constexpr int32_t kButtonJingle = 56;

// What the display routines and the tests read.
float OfficeDoorOpenAmount(const TaskWork* tw);
float JackorraDoorOpenAmount(const TaskWork* tw);
float JackorraCapHeight(const TaskWork* tw);
bool JackorraLampLit(const TaskWork* tw);
