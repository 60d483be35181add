/*
 * Manages the progress state that play, menus and fields share: the levels and acts, the entrance,
 * event flags, clear counts, and tables that tie each character's stages to flags and to places in
 * the fields. A level change is asked for by storing a next level and a kind; GoToNextLevelAndAct
 * later makes that level current and remembers the old one. PrepareFieldReturn uses this memory to
 * send the player back out of a stage. Functions that take a character or flag number check its
 * range before they use it. The resets at the end cover the whole game, one start of play, and one
 * start of a stage.
 */
#include "core/flow/game_state.h"
#include "core/flow/region.h"

#include <cstring>

#include "core/draw/stage_lights.h"
#include "core/flow/main_loop.h"
#include "core/flow/play/play_handlers.h"
#include "core/flow/save/save_file.h"
#include "core/flow/stage.h"
#include "core/flow/story/story.h"
#include "core/flow/story/story_state.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/files.h"
#include "core/load/texture_packs.h"
#include "core/message/message_window.h"
#include "core/story_flags.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "fields/people/people.h"
#include "frontend/hud/hud.h"
#include "frontend/screens/screens.h"
#include "objects/common/pickup_queue.h"
#include "objects/common/rings.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/vibration.h"
#include "player/collision/check_pass.h"
#include "player/gravity.h"

// Both SetLevelAndAct and GoToNextLevelAndAct fill these from the current level before they
// overwrite it.
int16_t PreviousLevel, PreviousAct;
int16_t NextLevel, NextAct;
uint16_t LevelChangeKind;
uint32_t SpeechLanguage;
int32_t PalSetting = 0;
int16_t Entrance;
int16_t StageRetryCount;
uint32_t PendingMovie;
// One byte per flag. The plain functions treat it as on or off, while the byte functions store and
// return the full value.
uint8_t EventFlags[kEventFlagCount];
// Rows use the full character number, not the packed one from FoldCharacter, so rows 1 and 4 exist
// as well.
uint8_t StageClearCounts[kCharacterCount][kLevelCount];
// Points into the constant tables below, so it is not to be freed. Null means that no return point
// was found.
const FieldReturnPoint* FieldReturnPointer;

EntranceTable SkarnholdOutEntrances[kActCount];
EntranceTable SkarnholdInEntrances[kActCount];

// Indexed by the full character number; the zeros at 1 and 4 keep the other entries in their
// places.
static const int16_t CharacterKeyFlagTable[kCharacterCount] = {StoryFlag::ZibexKey,
                                                               0,
                                                               StoryFlag::TorvyKey,
                                                               StoryFlag::BrakklodKey,
                                                               0,
                                                               StoryFlag::RynKey,
                                                               StoryFlag::Q702Key,
                                                               StoryFlag::GubKey};

namespace {

// Zero means that the character has no unlock flag, and both functions that use the table test for
// it. Flag number 0 can therefore not serve as an unlock flag.
constexpr int kUnlockFlags[kCharacterCount] = {StoryFlag::ZibexUnlocked,
                                               0,
                                               StoryFlag::TorvyUnlocked,
                                               StoryFlag::BrakklodUnlocked,
                                               0,
                                               StoryFlag::RynUnlocked,
                                               StoryFlag::Q702Unlocked,
                                               StoryFlag::GubUnlocked};

// The number in the list's name is the character number. SetStageClearEventFlag stops at level -1,
// so that row must stay last, and new stages go in before it.
constexpr StageClearFlagPair kClearFlags0[] = {
    {Level::Tidemarl, StoryFlag::ZibexClearedTidemarl},   {Level::Gusteryn, StoryFlag::ZibexClearedGusteryn},
    {Level::Jackorra, StoryFlag::ZibexClearedJackorra},   {Level::Lumifair, StoryFlag::ZibexClearedLumifair},
    {Level::Rushvane, StoryFlag::ZibexClearedRushvane},   {Level::Cindrel, StoryFlag::ZibexClearedCindrel},
    {Level::Glacimor, StoryFlag::ZibexClearedGlacimor},   {Level::Aerolune, StoryFlag::ZibexClearedAerolune},
    {Level::Vinecrypt, StoryFlag::ZibexClearedVinecrypt}, {Level::Forgemaw, StoryFlag::ZibexClearedForgemaw},
    {Level::Murko0, StoryFlag::ZibexClearedMurko0},       {Level::Murko4, StoryFlag::ZibexClearedMurko4},
    {Level::Murko6, StoryFlag::ZibexClearedMurko6},       {Level::Stingrax, StoryFlag::ZibexClearedStingrax},
    {Level::Coilrax, StoryFlag::ZibexClearedCoilrax},     {Level::NimbrelA, StoryFlag::ZibexClearedNimbrelA},
    {Level::NimbrelB, StoryFlag::ZibexClearedNimbrelB},   {-1, 0}};
constexpr StageClearFlagPair kClearFlags2[] = {
    {Level::Gusteryn, StoryFlag::TorvyClearedGusteryn}, {Level::Jackorra, StoryFlag::TorvyClearedJackorra},
    {Level::Rushvane, StoryFlag::TorvyClearedRushvane}, {Level::Glacimor, StoryFlag::TorvyClearedGlacimor},
    {Level::Aerolune, StoryFlag::TorvyClearedAerolune}, {Level::Dunmarro, StoryFlag::TorvyClearedDunmarro},
    {Level::Murko4, StoryFlag::TorvyClearedMurko4},     {Level::Stingrax, StoryFlag::TorvyClearedStingrax},
    {Level::Stompax, StoryFlag::TorvyClearedStompax},   {Level::NimbrelA, StoryFlag::TorvyClearedNimbrelA},
    {Level::NimbrelB, StoryFlag::TorvyClearedNimbrelB}, {Level::Tidemarl, StoryFlag::TorvyClearedTidemarl},
    {Level::Cindrel, StoryFlag::TorvyClearedCindrel},   {-1, 0}};
constexpr StageClearFlagPair kClearFlags3[] = {{Level::Jackorra, StoryFlag::BrakklodClearedJackorra},
                                               {Level::Rushvane, StoryFlag::BrakklodClearedRushvane},
                                               {Level::Cindrel, StoryFlag::BrakklodClearedCindrel},
                                               {Level::Aerolune, StoryFlag::BrakklodClearedAerolune},
                                               {Level::Vinecrypt, StoryFlag::BrakklodClearedVinecrypt},
                                               {Level::Murko2, StoryFlag::BrakklodClearedMurko2},
                                               {Level::Murko4, StoryFlag::BrakklodClearedMurko4},
                                               {Level::Murko6, StoryFlag::BrakklodClearedMurko6},
                                               {-1, 0}};
constexpr StageClearFlagPair kClearFlags5[] = {{Level::Lumifair, StoryFlag::RynClearedLumifair},
                                               {Level::Steamvault, StoryFlag::RynClearedSteamvault},
                                               {Level::Forgemaw, StoryFlag::RynClearedForgemaw},
                                               {Level::Zero, StoryFlag::RynClearedZero},
                                               {-1, 0}};
constexpr StageClearFlagPair kClearFlags6[] = {
    {Level::Tidemarl, StoryFlag::Q702ClearedTidemarl}, {Level::Gusteryn, StoryFlag::Q702ClearedGusteryn},
    {Level::Cindrel, StoryFlag::Q702ClearedCindrel},   {Level::Steamvault, StoryFlag::Q702ClearedSteamvault},
    {Level::Forgemaw, StoryFlag::Q702ClearedForgemaw}, {Level::Q701, StoryFlag::Q702ClearedQ701},
    {Level::Q701R, StoryFlag::Q702ClearedQ701R},       {-1, 0}};
constexpr StageClearFlagPair kClearFlags7[] = {
    {Level::Tidemarl, StoryFlag::GubClearedTidemarl}, {Level::Steamvault, StoryFlag::GubClearedSteamvault},
    {Level::Lumifair, StoryFlag::GubClearedLumifair}, {Level::Glacimor, StoryFlag::GubClearedGlacimor},
    {Level::Murko6, StoryFlag::GubClearedMurko6},     {-1, 0}};

// Return points shared by several characters.
constexpr FieldReturnPoint kReturnA = {Level::Tidemarl, Level::VellgroveFirst, -492.8f, 0.0f, 2053.8f, 0xDBA9};
// The first value is the stage being left, which PrepareFieldReturn compares with CurrentLevel;
// the others describe the place in the field.
constexpr FieldReturnPoint kReturnB = {Level::Lumifair, Level::VellgroveFirst, 785.3f, 50.0f, 1771.7f, 0x7AB7};
constexpr FieldReturnPoint kReturnC = {Level::Rushvane, Level::VellgroveFirst, 347.8f, 0.0f, 1370.3f, 0x7FB9};
constexpr FieldReturnPoint kReturnD = {Level::Jackorra, Level::VellgroveFirst, -572.5f, -2.5f, 939.5f, 0x1F17};
constexpr FieldReturnPoint kReturnE = {Level::Gusteryn, Level::Orlumbra, 644.9f, 59.1f, -155.0f, 0x6000};
constexpr FieldReturnPoint kReturnF = {Level::Glacimor, Level::Orlumbra, -1290.0f, 27.5f, 315.0f, 0xEC68};
constexpr FieldReturnPoint kReturnG = {Level::Cindrel, Level::Orlumbra, -1945.7f, -351.5f, 1646.6f, 0x05F9};
constexpr FieldReturnPoint kReturnH = {Level::Vinecrypt, Level::Orlumbra, -515.0f, 89.0f, -1054.0f, 0x4000};
constexpr FieldReturnPoint kReturnI = {Level::Forgemaw, Level::Orlumbra, 133.4f, 108.4f, -7.2f, 0x70EF};
constexpr FieldReturnPoint kReturnJ = {Level::Aerolune, Level::SkarnholdOut, 0.0f, 655.0f, 146.0f, 0xC000};
constexpr FieldReturnPoint kReturnK = {Level::Dunmarro, Level::Orlumbra, -1492.0f, 40.8f, -66.6f, 0x036C};
constexpr FieldReturnPoint kReturnL = {Level::Lumitrack, Level::VellgroveFirst, 757.7f, 50.0f, 1747.0f, 0x4000};
constexpr FieldReturnPoint kReturnM = {Level::Steamvault, Level::SkarnholdOut, 0.0f, 14.0f, 160.0f, 0xC000};
// Closes every return list. The search stops at this stage value and would run past the end of a
// list without it.
constexpr FieldReturnPoint kReturnEnd = {Level::ListEnd, 0, 0.0f, 0.0f, 0.0f, 0};

constexpr FieldReturnPoint kReturns0[] = {kReturnA, kReturnB, kReturnC, kReturnD, kReturnE, kReturnF, kReturnG,
                                          kReturnH, kReturnI, kReturnJ, kReturnK, kReturnL, kReturnEnd};
constexpr FieldReturnPoint kReturns2[] = {kReturnC, kReturnD, kReturnE, kReturnF,
                                          kReturnJ, kReturnK, kReturnL, kReturnEnd};
// Character 3 has its own places for Rushvane, Vinecrypt and Aerolune, so those rows stand in for
// kReturnC, kReturnH and kReturnJ. Changing a shared point moves every character that lists it,
// but not these.
constexpr FieldReturnPoint kReturns3[] = {{Level::Rushvane, Level::VellgroveFirst, 272.0f, 4.0f, 294.9f, 0x3D0C},
                                          kReturnD,
                                          kReturnG,
                                          {Level::Vinecrypt, Level::Orlumbra, -515.9f, 16.6f, -1446.0f, 0xC000},
                                          {Level::Aerolune, Level::SkarnholdOut, 290.0f, 17.0f, 0.0f, 0x8000},
                                          kReturnL,
                                          kReturnEnd};
constexpr FieldReturnPoint kReturns5[] = {kReturnB, kReturnI, kReturnM, kReturnL, kReturnEnd};
constexpr FieldReturnPoint kReturns6[] = {
    kReturnA, kReturnM, {Level::Forgemaw, Level::Orlumbra, -0.5f, 108.8f, -138.1f, 0x4537}, kReturnE, kReturnG, kReturnL, kReturnEnd};
constexpr FieldReturnPoint kReturns7[] = {kReturnA, kReturnB, kReturnM, kReturnF, kReturnL, kReturnEnd};

bool IsValidFlag(int32_t n) { return n >= 0 && n < kEventFlagCount; }

// Checks the range only. Numbers 1 and 4 pass, although their table entries are null or 0, so code
// that uses the tables must allow for that as well.
bool IsValidCharacter(int32_t n) { return n >= 0 && n < kCharacterCount; }

} // namespace

const StageClearFlagPair* const StageClearFlagLists[kCharacterCount] = {
    kClearFlags0, nullptr, kClearFlags2, kClearFlags3, nullptr, kClearFlags5, kClearFlags6, kClearFlags7};

static const FieldReturnPoint* const FieldReturnTable[kCharacterCount] = {
    kReturns0, nullptr, kReturns2, kReturns3, nullptr, kReturns5, kReturns6, kReturns7};

// Closes the gaps of the two unplayed characters, so that the lives in the save lie side by side.
// With the gaps at 1 and 4, character 2 becomes 1, 3 becomes 2, and 5, 6 and 7 become 3, 4 and 5.
// The higher gap must go first: in the other order 5 would drop to 4, fail the second test and
// stay there.
int FoldCharacter(int character) {
    if (character > Character::Ossra) --character;
    if (character > Character::Graxol) --character;
    return character;
}

// ---- character ----

void SetCurrentCharacter(uint16_t n) {
    // Characters 1 and 4 have no motion module and are never played.
    if (!IsValidCharacter(n)) return;
    // The old character's texlist set has to be released while CurrentCharacter still names it,
    // before the next line replaces the number.
    ReleaseTexlistSet(CurrentCharacter);
    CurrentCharacter = n;
    LoadCharacterMotionModule(n);
    // The byte is taken as signed, so a stored 0xFF is read as -1 and not as 255.
    LifeCount = static_cast<int8_t>(SaveBuffer.bytes[SaveOffset::Lives + FoldCharacter(n)]);
    // Fewer than 4 lives are not carried into play; ResetPlayState applies the same limit.
    if (GetLives() < 4) ResetLives();
    ClearPickupQueue();
}

// Changes the number alone: the motion module, lives, texlist set and pickup queue stay as they
// were. Use SetCurrentCharacter when these have to follow.
void SetCurrentCharacterOnly(uint16_t n) {
    if (IsValidCharacter(n)) CurrentCharacter = n;
}

uint32_t GetCurrentCharacter() { return CurrentCharacter; }

// ---- level and act ----

void SetLevelAndAct(uint8_t level, uint8_t act) {
    // The old values must be saved before they are overwritten. Neither number is checked against
    // a range.
    PreviousLevel = CurrentLevel;
    PreviousAct = CurrentAct;
    CurrentLevel = level;
    CurrentAct = act;
}

// Stores the destination without asking for the change; LevelChangeKind keeps its value.
void SetNextLevelAndActOnly(uint8_t level, uint8_t act) {
    NextLevel = level;
    NextAct = act;
}

void SetNextLevelAndAct(uint8_t level, uint8_t act) {
    SetNextLevelAndActOnly(level, act);
    LevelChangeKind = LevelChange::NextLevel;
}

void RequestLevelChangeKind4() { LevelChangeKind = LevelChange::PauseRestart; }

// The next level stays stored after the move. A second call in a row would make the previous level
// equal to the current one, and PrepareFieldReturn would then lose the way back.
void GoToNextLevelAndAct() {
    PreviousLevel = CurrentLevel;
    PreviousAct = CurrentAct;
    CurrentLevel = NextLevel;
    CurrentAct = NextAct;
}

void SetLevelChangeKind(uint16_t kind) {
    // Kind 1 first tries the stage's exit event; when one starts, its watcher
    // stores the kind once the event has ended.
    if (kind == LevelChange::Cleared && TryStartStageExitEvent() != 0) return;
    // Every kind but Cleared is stored at once. Cleared also comes here when no exit event could
    // be started.
    LevelChangeKind = kind;
}

uint32_t GetLevelAct() { return PackLevelAct(CurrentLevel, CurrentAct); }
uint32_t GetPrevLevelAct() { return PackLevelAct(PreviousLevel, PreviousAct); }
uint32_t GetNextLevelAct() { return PackLevelAct(NextLevel, NextAct); }

int32_t GetLevelKind() {
    const int level = CurrentLevel;
    // Stages fill two ranges of level numbers, and whatever lies outside both counts as a field. A
    // new level's number therefore decides which play mode it runs in.
    if (level <= Level::BossLast || (level >= Level::Lumitrack && level <= Level::Dunmarro))
        return kLevelKindStage;
    return kLevelKindField;
}

int32_t GetStageRetryCount() { return StageRetryCount; }

void PrepareFieldReturn() {
    // The way back comes from the previous level, not from the table, so this must run while
    // CurrentLevel is still the stage being left. The table only adds the place to stand.
    NextLevel = PreviousLevel;
    NextAct = PreviousAct;
    FieldReturnPointer = nullptr;
    if (!IsValidCharacter(CurrentCharacter)) return;
    // The pointer is tested because characters 1 and 4 have no list. When the stage is not listed,
    // the next level is still set and the pointer stays null.
    for (const FieldReturnPoint* p = FieldReturnTable[CurrentCharacter]; p && p->stageLevel != Level::ListEnd;
         ++p) {
        if (p->stageLevel == CurrentLevel) {
            FieldReturnPointer = p;
            // Leaving Lumifair always leads to act 5 of its field.
            if (CurrentLevel == Level::Lumifair) NextAct = 5;
            return;
        }
    }
}

// ---- entrance ----

void SetEntrance(int8_t e) { Entrance = e; }
// The low byte is read as signed: a stored 0x00FF gives -1, which SetEntrancePosition turns down.
int8_t GetEntrance() { return static_cast<int8_t>(Entrance & 0xFF); }

void SetEntrancePosition(TaskWork* work) {
    if (work == nullptr || CurrentAct < 0 || CurrentAct >= kActCount) return;
    // Only SkarnholdOut is tested and every other level gets the inner table, so the caller must
    // make sure that the current level is one of the two Skarnhold levels.
    const EntranceTable& table = CurrentLevel == Level::SkarnholdOut ? SkarnholdOutEntrances[CurrentAct]
                                                                     : SkarnholdInEntrances[CurrentAct];
    const int entrance = GetEntrance();
    // An entrance the act does not have leaves the player where it is.
    if (table.points == nullptr || entrance < 0 || entrance >= table.count) return;
    const EntrancePoint& p = table.points[entrance];
    work->position = {p.x, p.y, p.z};
    // Only the turn comes from the table; the other two angles are set to 0.
    work->rotation = {0, p.yaw, 0};
}

// ---- event flags ----

int32_t SetEventFlag(int32_t n) {
    if (IsValidFlag(n)) EventFlags[n] = 1;
    // The number comes back even when it is out of range, so the return value does not tell
    // whether a flag was set.
    return n;
}

void ClearEventFlag(int32_t n) {
    if (IsValidFlag(n)) EventFlags[n] = 0;
}

// Any nonzero byte counts as set: a stored 3 gives 1 here, while GetEventFlagByte gives 3.
int32_t GetEventFlag(int32_t n) { return IsValidFlag(n) && EventFlags[n] != 0 ? 1 : 0; }

uint8_t GetEventFlagByte(int32_t n) { return IsValidFlag(n) ? EventFlags[n] : 0; }

void SetEventFlagByte(int32_t n, uint8_t value) {
    if (IsValidFlag(n)) EventFlags[n] = value;
}

int32_t IsCharacterUnlocked(int32_t n) {
    // Characters 1 and 4 read as locked, because their zero entry ends the call before any flag is
    // looked up.
    if (!IsValidCharacter(n) || kUnlockFlags[n] == 0) return 0;
    return GetEventFlag(kUnlockFlags[n]);
}

void SetCharacterUnlocked(int32_t n) {
    if (IsValidCharacter(n) && kUnlockFlags[n] != 0) SetEventFlag(kUnlockFlags[n]);
}

// Reads the current character's clear count for the level, not an event flag. The range checks
// keep both array indexes inside StageClearCounts.
int32_t GetCharacterLevelFlag(int32_t level) {
    if (!IsValidCharacter(CurrentCharacter) || level < 0 || level >= kLevelCount) return 0;
    return StageClearCounts[CurrentCharacter][level] != 0 ? 1 : 0;
}

void SetStageClearEventFlag(int32_t level) {
    if (!IsValidCharacter(CurrentCharacter)) return;
    // A stage that is not in the character's list sets nothing: character 5 has no row for
    // Tidemarl, so clearing it there leaves the flags alone. The clear counts are not changed
    // here.
    for (const StageClearFlagPair* p = StageClearFlagLists[CurrentCharacter]; p && p->level != -1; ++p) {
        if (p->level == level) {
            SetEventFlag(p->flag);
            return;
        }
    }
}

int32_t GetCharacterKeyEventFlag() {
    if (!IsValidCharacter(CurrentCharacter)) return 0;
    return GetEventFlag(CharacterKeyFlagTable[CurrentCharacter]);
}

// ---- hub-field people ----

namespace {
// The fields' people by level; Vellgrove's stand in its first level only.
struct FieldPeopleRow {
    int32_t level;
    void (*create)();
    void (*destroy)();
};
// Create and destroy stand in one row so that they stay matched. A level without a row has no
// people, and both functions below then do nothing.
constexpr FieldPeopleRow kFieldPeople[] = {
    {Level::VellgroveFirst, CreateVellgroveNpcs, FreeVellgroveNpcs},
    {Level::SkarnholdOut, CreateSkarnholdNpcs, FreeSkarnholdNpcs},
    {Level::SkarnholdIn, CreateSkarnholdInNpcs, FreeSkarnholdInNpcs},
    {Level::Orlumbra, CreateOrlumbraNpcs, FreeOrlumbraNpcs},
    {Level::Past, CreatePastNpcs, FreePastNpcs},
};
const FieldPeopleRow* FieldPeopleOf(int32_t level) {
    for (const FieldPeopleRow& row : kFieldPeople) {
        if (row.level == level) return &row;
    }
    return nullptr;
}
} // namespace

void CreateFieldNpcs() {
    // No people are created during the attract demo.
    if (AttractDemoFlag != 0) return;
    if (const FieldPeopleRow* row = FieldPeopleOf(CurrentLevel)) row->create();
}

void FreeFieldNpcs() {
    // The row is looked up by the current level, so this must be called before CurrentLevel
    // changes. The demo flag is not tested here, so a destroy function may also run when nothing
    // was created.
    if (const FieldPeopleRow* row = FieldPeopleOf(CurrentLevel)) row->destroy();
}

// ---- resets ----

void ResetGameProgress() {
    ResetStoryProgress();
    std::memset(EventFlags, 0, sizeof EventFlags);
    std::memset(StageClearCounts, 0, sizeof StageClearCounts);
    std::memset(StoryProgressBytes, 0, sizeof StoryProgressBytes);
    // Has to come after the flags are cleared, or the clear would wipe it. It is the only unlock
    // that this function sets.
    SetEventFlag(StoryFlag::ZibexUnlocked);
    ResetEventState();
}

// The returned level kind lets StartPlay choose between stage and field play straight after the
// reset.
int32_t ResetPlayState() {
    GameState = PlayState::Entry;
    LevelChangeKind = LevelChange::None;
    PendingMovie = 0;
    ResetGravityVector();
    // The option bit works in reverse: a byte of 0x02 or 0x03 gives 0, while 0x00 or 0x01 gives 1.
    EventWindowEnableFlag = (SaveBuffer.bytes[SaveOffset::MessageOption] & 0x2) ? 0 : 1;
    PauseSelection = 0;
    DisablePause();
    // A return point found by PrepareFieldReturn does not survive this call.
    FieldReturnPointer = nullptr;
    if (GetLives() < 4) ResetLives();
    pdVibMxStop(0);
    kvSetMeshDrawCallback(MeshMaterialCallback);
    return GetLevelKind();
}

void ResetStageStartState() {
    // The attract demo starts from a fixed seed; a nonzero DemoStateWord replaces that seed with 0
    // further down.
    if (AttractDemoFlag == 1) crt_srand(kGameRandomSeed);
    DisablePause();
    CollisionDebugDisplay = -1;
    // A word of 0 turns demo input off and leaves DemoInputModeFlag as it was. With 1 demo input
    // is on and the mode flag is 0; with any other value, such as 2, the mode flag is 1.
    if (DemoStateWord == 0) {
        DemoInputFlag = 0;
    } else {
        DemoInputFlag = 1;
        // A replayed demo must draw the same numbers as when it was recorded.
        crt_srand(0);
        DemoInputModeFlag = DemoStateWord != 1 ? 1 : 0;
    }
    SetPlayerInputFlag(3);
    ResetSpawnIndexCounter();
    ResetResultCounters();
}
