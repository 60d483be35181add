#pragma once
// The developer's stage-select screen: a character and a level with its act
// are picked on a debug-text grid and then started.
#include <array>
#include <cstdint>

struct Task;

inline constexpr int kStageSelectEntryCount = 82;
inline constexpr int kStageSelectCharacterCount = 6;
inline constexpr int kStageSelectRows = 28;  // rows of a grid column

// The (level, act) pairs of the grid, in order.
struct StageSelectEntry {
    uint8_t level, act;
};
extern const std::array<StageSelectEntry, kStageSelectEntryCount> StageSelectEntries;
// The characters offered, by choice index, and their 8-character names.
extern const uint8_t StageSelectCharacters[kStageSelectCharacterCount];
extern const char* const StageSelectCharacterNames[kStageSelectCharacterCount];

namespace StageSelectMode {
inline constexpr int8_t FadeStart = 0, FadeWait = 1, FadeIn = 2, Choose = 3, FadeOut = 6, Finished = 7;
}

// The screen's state: its choices and the words the game mode reads.
struct StageSelectState {
    int8_t characterIndex;
    int8_t entryIndex;
    uint8_t level, act;
    int32_t done;            // 1 once a stage was chosen
    int32_t characterCount;  // 6
};
extern StageSelectState StageSelect;

Task* CreateStageSelectTask();
// One frame of the stage-select game mode: input, the tasks; 1 once a stage
// was chosen, -2 when a reset left the screen, else 0.
int32_t StageSelectModeStep();
// The entry the cursor moves to for the pressed direction bits (low byte).
int32_t StageSelectMoveCursor(int32_t entry, uint32_t pressed);
