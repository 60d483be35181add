#pragma once
// The play counters: rings, lives, score, result points, enemy bonus, the
// stage timer and the play time. Everything that changes them goes through
// the operations here.
#include <cstdint>

extern int8_t LifeCount;
extern uint16_t RingCount;
extern uint32_t Score;             // rings banked over the whole game, 9999999 at most
extern uint32_t ResultPoints;      // points of the mini-games and special runs
extern uint32_t EnemyBonus;
extern uint32_t ExtraResultValue;  // cleared with the result points
extern uint32_t BossFightIndex;    // cleared with the rings

// Exported for tests.
extern uint32_t StageFrameCounter; // every logic pass, running timer or not

extern uint32_t PlayTime;          // logic passes played, kept in the save record

// Exported for tests.
extern int8_t CountdownBeepCounter;

extern uint16_t LastLevelCleared;  // kept in the save record
extern uint8_t VibrationOption;    // kept in the save record
// Hints given by the guide orb in this stage; cleared with the result counters.
extern uint32_t StageHintUseCount;

// The stage timer: frames (60 a second), seconds and minutes. It advances
// once per logic pass while running; Q-702 counts down from 3:00.
struct StageTimerState {
    uint8_t minutes, seconds, frames;
    uint32_t running;
};
extern StageTimerState StageTimer;

constexpr uint32_t kMaxScore = 9999999;
constexpr int8_t kMaxLives = 127;

// Rings.
void ResetRings();
void ResetRingsAndCounter();
// Signed: every hundred crossed upward gives a life.
void AddRings(int16_t n);
uint16_t GetRings();

// Lives.
void ResetLives();
// In trial play: the saved life count of the current character.
void SetTrialLives();
// A positive n plays the extra-life sound and stops at 127.
void AddLives(int16_t n);
int16_t GetLives();

// Score and result values.
void SetScore(uint32_t v);
uint32_t GetScore();
void AddResultPoints(uint32_t v);
void AddEnemyBonus(uint32_t v);
void ResetResultCounters();

// Stage timer.
void ResetStageTimer();
void ResetStageTimerAndPlayTime();
void StartStageTimer();
void StopStageTimer();
void UpdateStageTimer();
void GetTimeMinSec(uint8_t* minutes, uint8_t* seconds);
void GetTime(uint8_t* minutes, uint8_t* seconds, uint8_t* frames);
void SetTimeMinSec(uint8_t minutes, uint8_t seconds);
void SetTime(uint8_t minutes, uint8_t seconds, uint8_t frames);
void AddTimeSeconds(uint32_t s);
int32_t IsTimeZero();

// Play time.
void AddPlayTime();
uint32_t GetPlayTime();
