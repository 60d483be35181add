#pragma once
// The train at the city's station (act 1): shut until the character's
// service runs, then open; a passenger who stays in a car is carried off to
// Orlumbra. An announcer greets each visit once. The cars are placed along
// the track as Orlumbra's are (PlaceTrainCar).
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;

enum VellgroveTrainMode : int8_t {
    kStationOpen = 0,
    kStationClosing = 1,
    kStationReopening = 2,
    kStationDeparting = 3,
    kStationArriving = 4,
    kStationOpening = 5,
    kStationOpened = 6,
    kStationShut = 8,
};

void InitTrain(Task* task);
void InitTrainCar(Task* car);
void ObjTrainExec(Task* task);
void ObjTrainCarExec(Task* car);
void DrawTrainCar(Task* car);
void UpdateTrainCarCollision(Task* car);
void ObjTrainAnnouncerExec(Task* task);
void ObjTrainAnnouncerWait(Task* task);
void ResetTrainAnnouncement(Task* task);
// Whether player 0 stands in the car's boarding box.
bool IsPlayerInTrainCarBox(const TaskWork* car);

// 1 from the announcement until its announcer ends.
extern int32_t StationAnnouncementPlayed;
constexpr int32_t kTrainShutSound = 523;
constexpr int32_t kServiceVoice = 1570, kNoServiceVoice = 1574;
constexpr float kTrainDoorLastFrame = 7.0f;
