#pragma once
// Mission mode: the 60 mission flags kept in the save record, the running
// mission and its counters, what objectives report (touched, collected, goal),
// the clear sequence with its banner, the time-over banner and the mission
// card viewer of the pause menu.
//
// mission_set.h holds the placements, mission_display.h the timer, the count
// display and the text window.
#include <cstdint>

#include "frontend/missions/mission_set.h"

struct Task;

// Mission flag bits.
constexpr uint8_t kMissionRunning = 0x01;
constexpr uint8_t kMissionRevealed = 0x40;
constexpr uint8_t kMissionClearedBit = 0x80;
constexpr uint8_t kNoMission = 255;

// One byte per mission, kept in the save record.
extern uint8_t MissionBytes[60];
// 1 from a goal until its clear sequence ends (the mission-mode flag).
extern uint8_t MissionModeFlag;

namespace MissionCardState {
enum : uint32_t { Closed = 0, OpenRequested = 1, Shown = 2, Closing = 3 };
}

struct MissionState {
    uint8_t currentMission;   // 0-59, kNoMission none
    uint8_t orderedTouches;   // next expected position of an ordered objective
    uint8_t touchCounter;
    uint8_t itemCounter;
    uint8_t clearedCount;
    uint8_t* flags;           // the 60 mission flags
    uint32_t cardState;
    uint8_t cardCursor;
    int32_t savedProjection;
};
extern MissionState Missions;

// Objective kinds (byte 4 of a parameter record).
namespace MissionObjective {
enum : uint8_t { Immediate = 0, Count = 1, Ordered = 2 };
}

int32_t CountClearedMissions();
void MissionFrameUpdate();
void ResetMissionProgress();
void ClearMissionFlagTable();

void RequestMissionCard();
int32_t MissionCardStep();
int32_t IsMissionCardActive();
int32_t IsMissionCardShowing();
void CloseMissionCard();
void DrawMissionCardScreen();

void MissionObjectTouched(Task* task);
void MissionItemCollected(Task* task);
void MissionGoalReached(Task* task);
void KillMissionObjects(int32_t mission, int32_t kill);

// The clear sequence, the banners.
void MissionClearTask(Task* task);
void MissionClearEnd(Task* task);
// The banner: number 1-60, form 0 start, 1 clear.
namespace MissionBannerForm {
enum : uint8_t { Start = 0, Clear = 1 };
}
void MissionBannerTask(Task* task);
Task* CreateMissionBanner(int32_t number, int32_t form);
void ShowMissionTimeOver(Task* task);
Task* StartMissionTimeOver();
