/*
 * Answers what the menus may offer by combining event flags, emblem counts, stage clear counts and
 * the save buffer. The trial queries share two list walkers, one for stages and one for sub-games,
 * so the counts and the built lists follow the same rules. Several answers also depend on
 * ModeSelectState, which the menus must set beforehand. The option setters change the save buffer
 * in place and do not request a save themselves.
 */
#include "frontend/menus/menu_progress.h"

#include "characters/zibex/zibex.h"
#include "core/flow/game_state.h"
#include "core/flow/save/save_file.h"
#include "core/ids.h"
#include "core/message/fonts.h"
#include "core/story_flags.h"
#include "frontend/menus/menus.h"
#include "frontend/progress/emblems.h"

// Defined further down; declared here for the code above them.
namespace {
extern const TrialList TrialSubGameLists[7];
} // namespace

// Ordered by character index, where Gub is 4 and Q702 is 5; that is why 70 stands before 69.
const int32_t CharacterPlayableFlags[6] = {65, 66, 67, 68, 70, 69};
const uint32_t CharacterClearedFlags[7] = {72, 73, 74, 75, 77, 76, 78};

namespace {

constexpr int32_t kLastStoryOpenFlag = StoryFlag::AllStoriesComplete;
constexpr int32_t kMetalZibexFlag = StoryFlag::MetalZibexOpen;
constexpr uint32_t kMetalZibexEmblems = 130;
constexpr uint32_t kEmulatorThreshold = 20;
constexpr int kMetalIndex = 6;

constexpr uint8_t kMessagesOffBit = 0x02;
constexpr uint8_t kVoiceCodeMask = 0x0C;
constexpr uint8_t kTextCodeMask = 0x70;
constexpr uint32_t kStoryRecordSize = 12;
constexpr uint32_t kStoryLevelByte = 9; // of each character's 12-byte story record

// Entries are {level, act} in story order. The order carries meaning: WalkStageList offers an
// entry when the one after it is open, so moving a row changes what unlocks it.
constexpr TrialListEntry kZibexStages[] = {{1, 0}, {2, 0}, {9, 0}, {8, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {10, 0}};
constexpr TrialListEntry kTorvyStages[] = {{2, 2}, {9, 1}, {8, 2}, {6, 0}, {4, 0}};
constexpr TrialListEntry kBrakklodStages[] = {{4, 2}, {9, 0}, {5, 2}, {7, 1}, {6, 2}};
constexpr TrialListEntry kRynStages[] = {{3, 1}, {12, 0}, {10, 0}};
constexpr TrialListEntry kGubStages[] = {{3, 1}, {8, 3}, {1, 2}, {12, 0}};
constexpr TrialListEntry kQ702Stages[] = {{10, 2}, {1, 0}, {2, 0}, {5, 1}, {12, 2}};

// Order here only sets the order of the list, since each sub-game is tested by its own level.
constexpr TrialListEntry kZibexGames[] = {{36, 0}, {37, 0}, {8, 2}, {38, 0}, {35, 0}, {22, 0}};
constexpr TrialListEntry kTorvyGames[] = {{36, 0}, {37, 0}, {8, 2}, {38, 0}, {35, 0}, {21, 0}};
constexpr TrialListEntry kBrakklodGames[] = {{35, 0}, {18, 1}};
constexpr TrialListEntry kRynGames[] = {{0, 0}, {35, 0}, {23, 0}};
constexpr TrialListEntry kGubGames[] = {{35, 0}, {18, 0}};
constexpr TrialListEntry kQ702Games[] = {{35, 0}, {25, 0}};
constexpr TrialListEntry kMetalGames[] = {{8, 2}, {38, 0}, {35, 0}, {22, 0}};

uint8_t& OptionByte() { return SaveBuffer.bytes[SaveOffset::MessageOption]; }

// A character's level flags (CharacterLevelFlags) are the stage clear counts
// the save keeps, one row per character number: nonzero = the level is open.
bool InSubGameTrial() { return ModeSelectState.trialKind == TrialKind::SubGames; }
bool InTrial() { return ModeSelectState.menuKind == MenuKind::Trial; }

// Index must be below 7, which the callers ensure. Only the level is tested; the act plays no
// part.
int32_t IsOpenFor(uint32_t index, const TrialListEntry& e) {
    const uint16_t character = MenuCharacterNumbers[index];
    return e.level < kLevelCount && StageClearCounts[character][e.level] != 0 ? 1 : 0;
}

// A stage is offered once the stage after it in story order is open; the
// last one once it is open itself.
template <typename Append>
void WalkStageList(uint32_t index, Append append) {
    if (index >= 7) return;
    const TrialList& list = TrialStageLists[index];
    // A closed first level empties the whole list, even if later levels are open.
    if (list.count == 0 || !IsOpenFor(index, list.entries[0])) return;
    // With only levels 2 and 9 open for Torvy, k = 1 finds 9 open and appends level 2; level 9
    // itself waits for level 8.
    for (uint8_t k = 1; k < list.count; ++k)
        if (IsOpenFor(index, list.entries[k])) append(list.entries[k - 1]);
    // The last entry has no successor to vouch for it, so its own clear count decides.
    if (IsOpenFor(index, list.entries[list.count - 1])) append(list.entries[list.count - 1]);
}

template <typename Append>
void WalkSubGameList(uint32_t index, Append append) {
    if (index >= 7) return;
    const TrialList& list = TrialSubGameLists[index];
    for (uint8_t k = 0; k < list.count; ++k)
        if (IsOpenFor(index, list.entries[k])) append(list.entries[k]);
}

// Builds the list for the selected character, with the act in the high byte: level 8, act 2
// becomes 0x0208. Entries past kTrialListMax would be dropped; the longest list has exactly ten.
// An index of 7 or more leaves the count at 0.
void Fill(TrialListResult* out, bool stages) {
    out->count = 0;
    auto append = [out](const TrialListEntry& e) {
        if (out->count < kTrialListMax)
            out->entries[out->count++] = static_cast<uint16_t>(e.level | e.act << 8);
    };
    const uint32_t index = ModeSelectState.characterIndex;
    if (stages) WalkStageList(index, append);
    else WalkSubGameList(index, append);
}

bool SecondStageOpen(uint32_t index) {
    const TrialList& list = TrialStageLists[index];
    return list.count > 1 && IsOpenFor(index, list.entries[1]);
}

} // namespace

// Index 6 reuses the Zibex stages. The counts are written by hand and have to match the arrays
// above.
const TrialList TrialStageLists[7] = {
    {kZibexStages, 10}, {kTorvyStages, 5}, {kBrakklodStages, 5}, {kRynStages, 3},
    {kGubStages, 4},    {kQ702Stages, 5},  {kZibexStages, 10},
};
namespace {
const TrialList TrialSubGameLists[7] = {
    {kZibexGames, 6}, {kTorvyGames, 6}, {kBrakklodGames, 2}, {kRynGames, 3},
    {kGubGames, 2},   {kQ702Games, 2},  {kMetalGames, 4},
};
} // namespace

const uint8_t StageNamePictures[43] = {17, 3,  4,  7,  8,  9,  10, 12, 6,  5,  13, 0,  11, 0, 0,
                                       19, 20, 21, 22, 33, 23, 24, 25, 30, 31, 34, 1,  1,  1, 2,
                                       2,  2,  2,  0,  0,  18, 14, 15, 16, 0,  0,  0,  0};

int32_t IsCharacterPlayable(uint32_t index) {
    if (index < 6) return GetEventFlag(CharacterPlayableFlags[index]) != 0 ? 1 : 0;
    // Index 6 follows a different rule by mode: trial play asks for the emblem unlock, the other
    // modes for the flag that all stories are complete.
    if (index == kMetalIndex) return InTrial() ? IsMetalZibexOpen() : (GetEventFlag(kLastStoryOpenFlag) != 0 ? 1 : 0);
    return 0;
}

// This query has a side effect: when the flag is not set and the save holds 130 emblems or more,
// it calls SetEventFlag89 before answering 1.
int32_t IsMetalZibexOpen() {
    if (GetEventFlag(kMetalZibexFlag) != 0) return 1;
    if (CountEmblems(&SaveBuffer) < kMetalZibexEmblems) return 0;
    SetEventFlag89();
    return 1;
}

int32_t IsCharacterCleared(uint32_t index) {
    return index < 7 && GetEventFlag(static_cast<int32_t>(CharacterClearedFlags[index])) != 0 ? 1 : 0;
}

int32_t IsCharacterTrialPlayable(uint32_t index) {
    if (index >= 7 || !IsCharacterPlayable(index)) return 0;
    // Index 6 needs no open stage or sub-game once it counts as playable.
    if (index == kMetalIndex) return 1;
    if (InSubGameTrial()) return CountSubGames(index) > 0 ? 1 : 0;
    return SecondStageOpen(index) ? 1 : 0;
}

// One playable character among the first six with the second stage open is enough. Index 6 is not
// consulted.
int32_t IsTrialOpen() {
    for (uint32_t i = 0; i < 6; ++i)
        if (IsCharacterPlayable(i) && SecondStageOpen(i)) return 1;
    return 0;
}

int32_t IsMissionModeOpen() {
    for (uint32_t i = 0; i < 6; ++i)
        if (IsCharacterCleared(i)) return 1;
    return 0;
}

int32_t IsEmulatorOpen() {
    // Either count reaching 20 is enough; the two are not added together.
    return CountEmblems(&SaveBuffer) >= kEmulatorThreshold || CountClearedMissionFlags() >= kEmulatorThreshold ? 1 : 0;
}

uint8_t CountTrialStages(uint32_t index) {
    uint8_t n = 0;
    WalkStageList(index, [&n](const TrialListEntry&) { ++n; });
    return n;
}

// Sums the first six characters without asking whether they are playable.
uint32_t CountAllTrialStages() {
    uint32_t n = 0;
    for (uint32_t i = 0; i < 6; ++i) n += CountTrialStages(i);
    return n;
}

uint8_t CountSubGames(uint32_t index) {
    uint8_t n = 0;
    WalkSubGameList(index, [&n](const TrialListEntry&) { ++n; });
    return n;
}

uint32_t CountAllSubGames() {
    uint32_t n = 0;
    for (uint32_t i = 0; i < 6; ++i) n += CountSubGames(i);
    return n;
}

void BuildTrialStageList(TrialListResult* out) { Fill(out, true); }
void BuildSubGameList(TrialListResult* out) { Fill(out, false); }

int32_t CharacterSelectCount() {
    // Mission mode leaves out index 6 whatever its flags say.
    if (ModeSelectState.menuKind == MenuKind::Mission) return 6;
    return IsCharacterPlayable(kMetalIndex) ? 7 : 6;
}

// ---- the option byte ----

int32_t GetMessagesOff() { return (OptionByte() & kMessagesOffBit) != 0 ? 1 : 0; }

void SetMessagesOff(uint8_t off) {
    OptionByte() = static_cast<uint8_t>((OptionByte() & ~kMessagesOffBit) | (off ? kMessagesOffBit : 0));
}

// The menus always play the English voices, whatever the byte holds.
int32_t GetVoiceLanguageOption() { return 1; }

void SetVoiceLanguageOption(uint8_t english) {
    // Stores 2 for English and 1 otherwise in bits 2 and 3, so the byte gains 0x08 or 0x04 and its
    // other bits stay.
    OptionByte() = static_cast<uint8_t>((OptionByte() & ~kVoiceCodeMask) | (english ? 2 : 1) << 2);
}

int32_t GetTextLanguageOption() {
    const int32_t code = (OptionByte() & kTextCodeMask) >> 4;
    // The stored code is the language plus one, which leaves 0 free for "not set". Codes 0, 6 and
    // 7 fall back to the current text language.
    return code >= 1 && code <= 5 ? code - 1 : static_cast<int32_t>(TextLanguage);
}

void SetTextLanguageOption(uint8_t language) {
    // Language 2 is stored as 3, giving 0x30. The final mask keeps a large value from spilling
    // into bit 7.
    OptionByte() = static_cast<uint8_t>((OptionByte() & ~kTextCodeMask) | ((language + 1) << 4 & kTextCodeMask));
}

bool ApplyLanguageOptions() {
    const uint32_t text = static_cast<uint32_t>(GetTextLanguageOption());
    const uint32_t voice = static_cast<uint32_t>(GetVoiceLanguageOption());
    if (text == TextLanguage && voice == SpeechLanguage) return false;
    SpeechLanguage = voice;
    // Has to be worked out before TextLanguage is overwritten. Going from 0 to 3 counts as a
    // change of script, from 3 to 4 does not.
    const bool movedScript = (TextLanguage == 0) != (text == 0);
    TextLanguage = text;
    if (movedScript && MenuPacksReady == 1) {
        // Marks the packs as not ready, and the true result tells the caller so. If they were not
        // ready anyway, the result is false despite the change.
        MenuPacksReady = 0;
        return true;
    }
    return false;
}

// ---- the save record ----

uint8_t GetLastCharacterMenuNumber() {
    // Menu numbers start at 1 and put Q702 (5) before Gub (6), the reverse of the character index.
    // 0 means no known character.
    switch (SaveBuffer.bytes[SaveOffset::LastCharacter]) {
    case Character::Zibex: return 1;
    case Character::Torvy: return 2;
    case Character::Brakklod: return 3;
    case Character::Ryn: return 4;
    case Character::Q702: return 5;
    case Character::Gub: return 6;
    case kLastCharacterSecondForm: return 7;
    case kLastCharacterFinalStory: return 8;
    default: return 0;
    }
}

// Zibex shares index 0 with unknown values and with the second form and final story markers, so 0
// does not prove that Zibex was last.
uint8_t GetLastCharacterIndex() {
    switch (SaveBuffer.bytes[SaveOffset::LastCharacter]) {
    case Character::Torvy: return 1;
    case Character::Brakklod: return 2;
    case Character::Ryn: return 3;
    case Character::Q702: return 5;
    case Character::Gub: return 4;
    default: return 0;
    }
}

void SetMenuCharacterFromSave() { ModeSelectState.menuCharacter = GetLastCharacterMenuNumber(); }

int32_t GetCharacterStoryLevel(uint32_t index) {
    if (index >= 7) return 0;
    // A finished story reports a fixed level instead of the recorded one. Index 6 is exempt and
    // always reads its record.
    if (IsCharacterCleared(index) && index != kMetalIndex) return Level::VellgroveFirst;
    // For character number 2 this reads the byte at StoryStates + 12 * 2 + 9, which is StoryStates
    // + 33.
    return SaveBuffer.bytes[SaveOffset::StoryStates + kStoryRecordSize * MenuCharacterNumbers[index] + kStoryLevelByte];
}

// The signed cast lets a stored 0xFF come back as -1.
int32_t GetLastLevel() { return static_cast<int8_t>(SaveBuffer.bytes[SaveOffset::LastLevelCleared]); }

uint32_t GetPlayMinutes() {
    const uint8_t* p = &SaveBuffer.bytes[SaveOffset::PlayTime];
    // Assembles the value from little-endian bytes. The cast on the top byte keeps its shift out
    // of the sign bit of an int.
    const uint32_t frames = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    // Counts 3600 frames to a minute and rounds down: 7199 frames give 1.
    return frames / 3600;
}

uint32_t CountSaveEmblems() { return CountEmblems(&SaveBuffer); }

int32_t TestMenuEmblem(uint32_t index, int32_t level, int32_t mission) {
    // The selected character decides here, not the index argument. Index 6 keeps its emblems in a
    // separate 32-bit word and has none for sub-games.
    if (ModeSelectState.characterIndex == kMetalIndex) {
        if (InSubGameTrial()) return 0;
        const uint32_t bit = PackMissionBit(level, mission);
        const uint8_t* p = &SaveBuffer.bytes[kRobotDoubleEmblemOffset];
        const uint32_t word = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
        // The range test comes first because shifting a 32-bit word by 32 or more is undefined.
        return bit < 32 ? static_cast<int32_t>(word >> bit & 1) : 0;
    }
    if (index >= 7) return 0;
    return TestEmblemBit(&SaveBuffer, GetEmblemBitIndex(MenuCharacterNumbers[index], level, mission));
}

// ---- save helpers ----

void StartNewGameProgress() {
    ResetGameProgress();
    CreateNewSaveData();
}

void StoreProgress() { RequestSave(); }
int32_t ReadSelectedSaveFile() { return ReadSaveFile(); }
void LoadSavedProgress() { LoadProgressFromSave(); }
