#pragma once
// The two trial lists that follow the character select in trial play: the
// action stages the character may replay (screen 3) and the sub-games
// (screen 9), each with the best records of the highlighted entry read from
// the save. The twins share one step and one display; what sets them apart
// is one row of TrialScreens. Implemented in trial_select.cpp.
#include <cstdint>

#include "frontend/menus/menu_list.h"
#include "frontend/menus/menu_progress.h"
#include "frontend/menus/menus.h"

struct Task;

namespace TrialSelectState {
enum : int32_t { Browse = 0, Confirm = 1, Done = 2 };
}

struct TrialSelectWork {
    MenuScreenWork head;
    int32_t subState;
    TrialListResult list;
    uint8_t rowPictures[kTrialListMax];
    MenuListCursor cursor;
    uint8_t zoomAlpha;
    bool chosen;      // an entry was confirmed: the menus are left for it
};

// Exported for tests.
extern const uint8_t LevelRecordBase[6];

struct RecordLevelEntry {
    uint8_t act, level;
};
struct RecordLevelList {
    const RecordLevelEntry* entries;
    uint16_t count;
};

// The best records of an action stage as the save holds them.
struct TrialStageRecord {
    int32_t score;
    uint8_t time[3];  // minutes, seconds, frames
    int32_t weight;   // Gub: the best fish weight times 10
    int16_t rings;
};
// -1 when the level is not one of the character's recorded stages.
int32_t TrialRecordIndex(uint32_t index, int32_t level);
bool ReadTrialStageRecord(uint32_t index, int32_t level, TrialStageRecord* out);

namespace SubGameRecordKind {
enum : int32_t { Scores = 0, RaceTimes = 1, BossTimes = 2 };
}
struct SubGameRecord {
    int32_t kind;
    int32_t scores[3];
    uint8_t times[3][3];
};
void ReadSubGameRecord(uint32_t index, int32_t level, SubGameRecord* out);

Task* CreateTrialStageSelect(const MenuScreenArgs* args);
Task* CreateSubGameSelect(const MenuScreenArgs* args);
void DestroyTrialStageSelect();
void DestroySubGameSelect();
// The screen's work while it exists (null otherwise).
TrialSelectWork* GetTrialSelectWork(int32_t screen);
void TrialStageSelectExec(Task* task);
void SubGameSelectExec(Task* task);
void TrialSelectInit(Task* task);
void TrialSelectStep(Task* task);
void TrialSelectDisplay(Task* task);
void StoreTrialChoice();
