#pragma once
// The result task: after a stage, boss or mini-game is cleared it tallies
// what the player achieved, banks the rings into the score, updates the
// records of the save record, evaluates the stage's next open mission and
// requests the next step of the game.
#include <cstdint>

struct Task;

// What the result screens count, one task at a time.
struct ResultWork {
    int8_t mode;             // screen state; 19 final wait, 20 leave
    uint8_t character;
    uint8_t evaluationState; // 0-5
    uint16_t evaluationCounter;
    uint32_t timer;          // during the evaluation: the mission taken (-1 none)
    float shownTotal;        // during the evaluation: the mission result
    float totalLeft;
    uint32_t scoreShown;
    uint32_t ringsToBank;
    uint32_t evaluationDelay;
    float newRecord;
    float bonusA, bonusB, bonusC;
};
extern ResultWork Result;

namespace ResultMode {
enum : int8_t { SetUp = 0, FinalWait = 19, Leave = 20 };
}

// The screen a level and act (and the game mode) show.
enum class ResultScreen { Action, Boss, Mole, Board, Shoot, Cart };
ResultScreen ChooseResultScreen(int32_t level, int32_t act);

// Per-stage record index 0-31 of a character and level.
int32_t StageRecordIndex(int32_t character, int32_t level);

using TaskFunc = void (*)(Task*);
// Flags 2 (a TaskWork), list 5, with a fresh ResultWork.
void ResultTaskExec(Task* t);
Task* CreateResultTask(TaskFunc exec = ResultTaskExec);
// The exec the stage clear gives the result task: the result screen keeps
// the HUD's place on screen while the clear sequence runs.
void HudTaskDisplay(Task* t);
void ResultScreenDisplay(Task* t);
void ShowActionResult(Task* t);
// The other five screens (result_screens.cpp).
void ShowBossResult(Task* t);
void ShowMoleResult(Task* t);
void ShowBoardResult(Task* t);
void ShowShootResult(Task* t);
void ShowCartResult(Task* t);

// The time of each boss fight of a boss trial, at the boss fight index.
struct BossTimeEntry {
    int32_t minutes, seconds, frames;
};
constexpr uint32_t kBossTimeEntries = 5;

// Exported for tests.
extern BossTimeEntry BossTimeTable[kBossTimeEntries];

// Called when trial play starts.
void ClearBossTimeTable();

// The hammer game's counters for its result: per target kind the hits and
// the points of one hit, set by the game when it starts.
struct HammerResultPair {
    int32_t hits, points;
};
extern HammerResultPair HammerResultCounters[3];
void DrawResultPanel(float x, float y, float w, float h);
void DrawTimeRecord(float x, float y);
void DrawTimeValue(uint32_t minutes, uint32_t seconds, uint32_t hundredths, float x, float y);
void BankRingsIntoScore(Task* t);
void EvaluateStageMission(Task* t);
float GetTimeBonus();
int32_t CheckStageMission(int32_t mission, int32_t character, int32_t level);
int32_t CheckMiniGameMission(int32_t level, int32_t mission, int32_t character);
int32_t CheckCartMission(int32_t character, int32_t mission);
