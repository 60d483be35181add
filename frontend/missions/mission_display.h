#pragma once
// The three screen elements of mission mode: the time limit and its countdown,
// the count display shown when an objective is touched, and the mission text
// window (briefings, the clear message, the card viewer's text). All are
// stepped once per logic pass from MissionFrameUpdate.
#include <cstdint>

struct MessageWindow;

namespace MissionTimerState {
enum : uint8_t { Off = 0, StartRequested = 1, Counting = 2, Frozen = 3, RanOut = 4 };
}

struct MissionTimer {
    uint8_t state;
    int8_t minutes, seconds, frames;
    uint8_t endCounter;
    uint8_t switchFlag; // of the timed mission; 0 none
};
extern MissionTimer MissionTime;

namespace MissionCountState {
enum : uint8_t { Off = 0, Shown = 2, Fading = 3 };
}
struct MissionCountDisplay {
    uint8_t state, count, frameCounter, mission;
    float alpha; // of the last pass
};

// Exported for tests.
extern MissionCountDisplay MissionCount;

namespace MissionTextState {
enum : uint16_t { Layout = 0, FadeIn = 1, Hold = 2, Static = 3, FadeOut = 4, Gone = 5 };
}
struct MissionTextWindow {
    void* pixels;
    uint32_t bufferSize;
    MessageWindow* window;
    uint16_t state, counter, hold, text;
    int32_t panelAlpha, textAlpha;
};

void SetMissionTimeLimit(int32_t minutes, int32_t seconds, int32_t frames);
void StartMissionTimer();
uint8_t GetMissionTimerState();
void MissionTimerStep();
void DrawMissionTimer();
// Timer off and the timed mission's switch flag cleared.
void ClearMissionTimer();

void ShowMissionCount(int32_t mission, int32_t count);
void DrawMissionCount();

void OpenMissionMessage(int32_t text, int32_t hold);
void OpenMissionCardText(int32_t text, int32_t x, int32_t y);
void SetMissionText(int32_t text);
void CloseMissionText();
uint16_t GetMissionTextState();
void MissionTextStep();
// The open window, or null (tests and the card viewer look at it).
const MissionTextWindow* GetMissionTextWindow();
// The mission text of the current language: 70 per language.
const char* GetMissionText(int32_t text);
