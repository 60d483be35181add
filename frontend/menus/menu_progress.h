#pragma once
// What the menus may offer, read from the progress in the game state and
// the save buffer: playable and finished stories, whether trial play,
// mission mode and the handheld console are open, the per-character trial
// lists of stages and sub-games, the option byte of the save record and the
// small save helpers the screens call. Implemented in menu_progress.cpp.
#include <cstdint>

struct TrialListEntry {
    uint8_t level, act;
};
struct TrialList {
    const TrialListEntry* entries;
    uint8_t count;
};
inline constexpr int kTrialListMax = 10;
struct TrialListResult {
    uint16_t entries[kTrialListMax]; // level | act << 8
    uint8_t count;
};

// Exported for tests.
extern const int32_t CharacterPlayableFlags[6];
extern const uint32_t CharacterClearedFlags[7];

extern const TrialList TrialStageLists[7];
// Stage-name picture (pack 11) by level.
extern const uint8_t StageNamePictures[43];

int32_t IsCharacterPlayable(uint32_t index);
int32_t IsMetalZibexOpen();
int32_t IsCharacterCleared(uint32_t index);
int32_t IsCharacterTrialPlayable(uint32_t index);
int32_t IsTrialOpen();
int32_t IsMissionModeOpen();
int32_t IsEmulatorOpen();
uint8_t CountTrialStages(uint32_t index);
uint32_t CountAllTrialStages();
uint8_t CountSubGames(uint32_t index);
uint32_t CountAllSubGames();
void BuildTrialStageList(TrialListResult* out);
void BuildSubGameList(TrialListResult* out);
int32_t CharacterSelectCount();

// The option byte of the save buffer.
int32_t GetMessagesOff();
void SetMessagesOff(uint8_t off);
int32_t GetVoiceLanguageOption();
void SetVoiceLanguageOption(uint8_t english);
int32_t GetTextLanguageOption();
void SetTextLanguageOption(uint8_t language);
// True when the text language changed between Japanese and another one.
bool ApplyLanguageOptions();

uint8_t GetLastCharacterMenuNumber();
uint8_t GetLastCharacterIndex();
void SetMenuCharacterFromSave();
int32_t GetCharacterStoryLevel(uint32_t index);
int32_t GetLastLevel();
uint32_t GetPlayMinutes();
uint32_t CountSaveEmblems();
int32_t TestMenuEmblem(uint32_t index, int32_t level, int32_t mission);

void StartNewGameProgress();
void StoreProgress();
int32_t ReadSelectedSaveFile();
void LoadSavedProgress();
