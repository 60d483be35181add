#pragma once
// Who is playing where: character, level and act, pending level change,
// hub-field entrance and the progress flags. Module-level state that lives for
// the whole run; the save record copies the flags and clear counts in and out.
#include <cstdint>

#include "core/level_state.h" // CurrentCharacter, CurrentLevel, CurrentAct

struct TaskWork;

// Sizes of the event-flag table (those of the per-character, per-level and
// per-act tables are in core/level_state.h).
constexpr int kEventFlagCount = 512;

// A level and an act packed into one code (level << 8 | act); 0xFFFF is none.
constexpr uint32_t kNoLevelAct = 0xFFFF;
constexpr uint32_t PackLevelAct(int level, int act) {
    return (static_cast<uint32_t>(level) & 0xFF) << 8 | (static_cast<uint32_t>(act) & 0xFF);
}

// Field return record: where the player stands in the hub field after leaving
// a stage. A stage level of 43 ends a list.
struct FieldReturnPoint {
    uint16_t stageLevel;
    uint16_t fieldLevel; // the field the stage is entered from; not read by the game
    float x, y, z;
    int32_t yaw;
};

// Start position of one entrance of a field.
struct EntrancePoint {
    float x, y, z;
    int32_t yaw;
};

// Per act: the entrances of a field (level data; count 0 when not loaded).
struct EntranceTable {
    const EntrancePoint* points;
    int count;
};

struct StageClearFlagPair {
    int16_t level; // -1 ends a list
    int16_t flag;
};

extern int16_t PreviousLevel, PreviousAct;
extern int16_t NextLevel, NextAct;
// The level changes a level asks of the play handlers through
// LevelChangeKind, which each play mode takes up in its own way (the
// kLevelChanges table of core/flow/play/play_states.cpp).
namespace LevelChange {
enum : uint16_t {
    None = 0,
    Cleared = 1,        // the level is cleared (a field: left through its exit)
    PlayerLost = 2,     // the player lost a life
    NextLevel = 3,      // on to the level set as the next one
    PauseRestart = 4,   // the level again, as restarted from the pause menu
    RestartInPlace = 5, // a life lost, play goes on in place
    Leave = 6,          // play is left, for a hub field or the menus
    Count = 7,
};
} // namespace LevelChange

// How the next level change goes (LevelChange::). Written only by the game
// flow: the play handlers and their shared states, the pause menu, the stage
// start and clear, the story and the level changes here.
extern uint16_t LevelChangeKind;

// Exported for tests.
extern int16_t Entrance;

extern int16_t StageRetryCount;
// The voices' language: 0 Japanese, otherwise English.
extern uint32_t SpeechLanguage;
extern uint32_t PendingMovie;
extern uint8_t EventFlags[kEventFlagCount];
extern uint8_t StageClearCounts[kCharacterCount][kLevelCount];
extern const FieldReturnPoint* FieldReturnPointer; // return point of the stage just left, or null

// Field entrances of the two Skarnhold fields, per act (filled with the field data).
// Exported for tests.
extern EntranceTable SkarnholdOutEntrances[kActCount];
extern EntranceTable SkarnholdInEntrances[kActCount];

extern const StageClearFlagPair* const StageClearFlagLists[kCharacterCount];

// Slot of a character in the tables that hold one entry per playable character.
int FoldCharacter(int character);

// Character.
void SetCurrentCharacter(uint16_t n);
void SetCurrentCharacterOnly(uint16_t n);
uint32_t GetCurrentCharacter();

// Level and act.
void SetLevelAndAct(uint8_t level, uint8_t act);
void SetNextLevelAndActOnly(uint8_t level, uint8_t act);
void SetNextLevelAndAct(uint8_t level, uint8_t act);
void RequestLevelChangeKind4();
void GoToNextLevelAndAct();
void SetLevelChangeKind(uint16_t kind);
uint32_t GetLevelAct();
uint32_t GetPrevLevelAct();
uint32_t GetNextLevelAct();
// Level kinds: the play the current level is.
constexpr int32_t kLevelKindField = 1; // a hub field
constexpr int32_t kLevelKindStage = 2; // an action stage, a boss or a mini-game
int32_t GetLevelKind();
int32_t GetStageRetryCount();
void PrepareFieldReturn();

// Entrance of the hub field (a signed byte).
void SetEntrance(int8_t e);
int8_t GetEntrance();
void SetEntrancePosition(TaskWork* work);

// Event flags. Numbers outside 0..511 are ignored (read as 0).
int32_t SetEventFlag(int32_t n);
void ClearEventFlag(int32_t n);
int32_t GetEventFlag(int32_t n);
int32_t IsCharacterUnlocked(int32_t n);
void SetCharacterUnlocked(int32_t n);
int32_t GetCharacterLevelFlag(int32_t level);
void SetStageClearEventFlag(int32_t level);
int32_t GetCharacterKeyEventFlag();
// The flags that hold a number rather than on/off (2, 35, 37, 43, 44):
// their whole byte. Numbers outside 0..511 read 0 and are not written.
uint8_t GetEventFlagByte(int32_t n);
void SetEventFlagByte(int32_t n, uint8_t value);

// Hub-field people.
void CreateFieldNpcs();
void FreeFieldNpcs();

// Resets.
void ResetGameProgress();
int32_t ResetPlayState();
void ResetStageStartState();
