#pragma once
// The title game mode: the title picture with its music, a six-character
// select, two pages of control explanation, the loading picture and the
// start of the chosen character's story. Left idle it starts the attract
// demo.
#include <cstdint>

struct Task;

namespace TitleState {
enum : uint32_t {
    Left = 0,
    Title = 1,
    ToDemo = 2,
    ToSelect = 3,
    SelectToTitle = 4,
    SelectToPages = 5,
    PageOneOut = 6,
    TitleToPages = 7,
    PageTwoOut = 8,
    Select = 9,
    StartStory = 12,
    StageSelect = 14,
    Demo = 15,
    PageOne = 16,
    PageTwo = 17,
};
} // namespace TitleState

constexpr uint32_t kTitleSlotCount = 6;
struct TitleSlot {
    uint16_t character;
    const char* explanationPack;
    int32_t music;
};

// Exported for tests.
extern uint32_t TitleModeState;

extern int32_t TitleShade;       // 0-255: how far the current picture has faded in

// Exported for tests.
extern int8_t TitleSlotIndex;

extern Task* PressStartTask;
extern int32_t TitleRememberedSlot; // -1: none
extern uint32_t TitleOverlayWhite;

void TitleModeInit();
// 0 while running; TitleResult::StartPlay or TitleResult::StageSelect.
int32_t TitleModeStep();
void PressStartBlinkTask(Task* t);
void TitleSelectInput();
