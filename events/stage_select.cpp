/*
 * Runs a debug-text menu as one task: CreateStageSelectTask builds it, StageSelectModeStep runs it
 * once a frame, and StageSelectStep takes it through fade-in, choosing and fade-out. The steps
 * share StageSelect, which holds the highlighted entry and character until the confirm button
 * hands them to the game. The grid is a flat list expanded at compile time, so cursor moves are
 * index arithmetic over columns of kStageSelectRows. Creation must come before the first mode
 * step, since it clears the done flag that the step returns.
 */
#include "events/stage_select.h"

#include <array>
#include <cstdio>

#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/draw/drawing.h"
#include "core/task.h"
#include "core/flow/game_mode.h"
#include "frontend/hud/hud.h"
#include "platform/kv/debug_text.h"

namespace {

// Levels with the acts the grid offers (from the first, or from `first`),
// in grid order.
struct LevelActs {
    int level, acts, first = 0;
};
constexpr LevelActs kGridLevels[] = {
    {Level::HammerGame, 1}, {Level::Tidemarl, 3}, {Level::Gusteryn, 3}, {Level::Lumifair, 3},
    {Level::Rushvane, 3},   {Level::Cindrel, 3},  {Level::Aerolune, 3}, {Level::Vinecrypt, 3},
    {Level::Glacimor, 4},   {Level::Jackorra, 4}, {Level::Forgemaw, 3}, {Level::Steamvault, 4},
    {Level::MurkoFirst, 1}, {Level::MurkoFirst + 1, 1}, {Level::MurkoFirst + 2, 1}, {Level::MurkoLast, 2}, {Level::PerfectMurko, 1},
    {Level::Stingrax, 1},   {Level::Stompax, 1},  {Level::Coilrax, 1},  {Level::Zero, 1},
    {Level::Q701, 1},       {Level::Q701R, 1},    {Level::VellgroveFirst, 6},
    {Level::SkarnholdOut, 6}, {Level::SkarnholdIn, 6}, {Level::Orlumbra, 4},
    {Level::Lumitrack, 1},  {Level::NimbrelA, 1}, {Level::NimbrelB, 1}, {Level::Dunmarro, 1},
    {Level::GardenFirst, 1}, {Level::GardenFirst + 1, 1}, {Level::GardenFirst + 2, 1}, {Level::GardenRace, 1},
    // Kept last so the entries above keep their places (and the third
    // column clear of the prompt): Skarnhold's departure and the past's
    // acts by the river.
    {Level::SkarnholdOut, 1, 6}, {Level::Past, 2, 1},
};

// Expands each row into one entry per act: {Level::Past, 2, 1} becomes acts 1 and 2. The rows must
// add up to kStageSelectEntryCount. Too many would write past the array, which a constant
// expression may not do, so the build stops; too few leave zeroed entries at the end, which the
// static_assert on the last entry catches.
constexpr std::array<StageSelectEntry, kStageSelectEntryCount> BuildEntries() {
    std::array<StageSelectEntry, kStageSelectEntryCount> out{};
    int n = 0;
    for (const LevelActs& l : kGridLevels) {
        for (int a = l.first; a < l.first + l.acts; ++a) out[n++] = {static_cast<uint8_t>(l.level), static_cast<uint8_t>(a)};
    }
    return out;
}

constexpr uint32_t kPromptColour = 0xFFD0B072;
constexpr uint32_t kNameColour = 0xFFC0C0C0;
constexpr uint32_t kCursorColour = 0xFFE04054;
constexpr uint32_t kGridColour = kDebugTextColor;
// The previous-character bit lies outside the low byte passed to the cursor. The next-character
// bit lies inside it but matches no cursor mask, so neither one moves the cursor.
constexpr uint32_t kPreviousCharacter = 0x400, kNextCharacter = 0x002;
constexpr uint32_t kCursorNext = 0x20, kCursorPrevious = 0x10, kCursorLeft = 0x40, kCursorRight = 0x80;

// The screen's own texture list: nothing beyond the debug font yet.
TexList StageSelectTexlist = {nullptr, 0};

// Corrects by one full count only, so i must be less than one count outside the range: -1 becomes
// 81 and 82 becomes 0.
int32_t WrapEntry(int32_t i) {
    if (i < 0) return i + kStageSelectEntryCount;
    if (i >= kStageSelectEntryCount) return i - kStageSelectEntryCount;
    return i;
}

void DrawStageSelectPrompt() {
    kvSetDebugTextColor(kPromptColour);
    kvDebugText(DebugTextPosition(25, 27), "<-X        B->");
    kvSetDebugTextColor(kNameColour);
    // Starts three columns into the prompt, over the eight blanks between its arrows; names are
    // padded to eight characters to fill that gap.
    kvDebugText(DebugTextPosition(28, 27), StageSelectCharacterNames[StageSelect.characterIndex]);
}

void DrawStageSelectGrid() {
    for (int i = 0; i < kStageSelectEntryCount; ++i) {
        // Entry 30, for example, lands at x = 13, y = 3. Columns start at 1 so that the cursor
        // mark, drawn at x - 1, has a cell in the first column too.
        const int16_t x = static_cast<int16_t>(1 + 12 * (i / kStageSelectRows));
        const int16_t y = static_cast<int16_t>(1 + i % kStageSelectRows);
        char text[16];
        std::snprintf(text, sizeof text, "%02d-%d", StageSelectEntries[i].level, StageSelectEntries[i].act);
        kvSetDebugTextColor(kGridColour);
        kvDebugText(DebugTextPosition(x, y), text);
        if (i == StageSelect.entryIndex) {
            kvSetDebugTextColor(kCursorColour);
            kvDebugText(DebugTextPosition(static_cast<int16_t>(x - 1), y), "@");
        }
    }
}

// The entry of the current level and act, or the first.
int8_t EntryOfCurrentStage() {
    for (int i = 0; i < kStageSelectEntryCount; ++i) {
        if (StageSelectEntries[i].level == CurrentLevel && StageSelectEntries[i].act == CurrentAct) return static_cast<int8_t>(i);
    }
    return 0;
}

// Does no range check: i must be a valid grid index, as EntryOfCurrentStage and
// StageSelectMoveCursor return.
void SelectEntry(int32_t i) {
    StageSelect.entryIndex = static_cast<int8_t>(i);
    StageSelect.level = StageSelectEntries[i].level;
    StageSelect.act = StageSelectEntries[i].act;
}

// Ends every task, the screen's own included, so callers must not touch the task or its work
// afterwards.
void FinishStageSelect() {
    StageSelect.done = 1;
    ReleaseTexlistSafe(&StageSelectTexlist);
    DestroyAllTasks();
}

void StageSelectChoose(Task* task) {
    const uint32_t pressed = DirectionPressed[0];
    if (pressed & ButtonRoleMasks[ButtonRole::Role3]) {
        // Leaving Choose at once keeps later presses from changing the choice while the screen
        // fades.
        task->work->mode = StageSelectMode::FadeOut;
        SetCurrentCharacter(StageSelectCharacters[StageSelect.characterIndex]);
        SetLevelAndAct(StageSelect.level, StageSelect.act);
        StartFadeToBlack();
    } else {
        int32_t c = StageSelect.characterIndex;
        // Wraps at both ends: back from 0 gives 5, on from 5 gives 0. Both buttons in one frame
        // cancel out.
        if (pressed & kPreviousCharacter) c = c > 0 ? c - 1 : kStageSelectCharacterCount - 1;
        if (pressed & kNextCharacter) c = c + 1 < kStageSelectCharacterCount ? c + 1 : 0;
        StageSelect.characterIndex = static_cast<int8_t>(c);
        SelectEntry(StageSelectMoveCursor(StageSelect.entryIndex, pressed & 0xFF));
    }
    DrawStageSelectPrompt();
    DrawStageSelectGrid();
}

void StageSelectStep(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case StageSelectMode::FadeStart:
        StartFadeFromBlack();
        tw->mode = StageSelectMode::FadeWait;
        break;
    case StageSelectMode::FadeWait:
        if (StepFadeFromBlack()) break;
        LoadTexlist(&StageSelectTexlist);
        // Fills level and act together with the cursor. Creation does not set them, so confirming
        // relies on this having run.
        SelectEntry(EntryOfCurrentStage());
        SetClearColor(0xFF000040, 0xFF100060, 0xFF002078);
        tw->mode = StageSelectMode::FadeIn;
        DrawStageSelectGrid();
        break;
    case StageSelectMode::FadeIn:
        RunChildTasks(task);
        DrawStageSelectPrompt();
        if (StepFadeFromBlack()) {
            tw->mode = StageSelectMode::Choose;
            // Undoes the DisableControl of CreateStageSelectTask once the fade-in has ended.
            EnableControl();
        }
        break;
    case StageSelectMode::Choose:
        StageSelectChoose(task);
        break;
    case StageSelectMode::FadeOut:
        DisableControl();
        if (!StepFadeToBlack()) {
            DrawStageSelectPrompt();
            break;
        }
        // Written before the finish, because that destroys the task tw belongs to.
        tw->mode = StageSelectMode::Finished;
        FinishStageSelect();
        break;
    // Also takes Finished, so a further step would simply end the screen again.
    default:
        FinishStageSelect();
        break;
    }
}

} // namespace

const std::array<StageSelectEntry, kStageSelectEntryCount> StageSelectEntries = BuildEntries();
static_assert(BuildEntries()[kStageSelectEntryCount - 1].level == Level::Past &&
              BuildEntries()[kStageSelectEntryCount - 1].act == 2);

const uint8_t StageSelectCharacters[kStageSelectCharacterCount] = {
    Character::Zibex, Character::Torvy, Character::Brakklod, Character::Gub, Character::Ryn, Character::Q702};
const char* const StageSelectCharacterNames[kStageSelectCharacterCount] = {
    " ZIBEX  ", " FENNO  ", "BRAKKLOD", "  GUB   ", "  RYN   ", " Q_702  "};

StageSelectState StageSelect = {0, 0, 0, 0, 0, kStageSelectCharacterCount};

// The moves apply in turn, each to the result of the one before, so opposite vertical presses
// cancel. An entry in range gives a result in range.
int32_t StageSelectMoveCursor(int32_t entry, uint32_t pressed) {
    int32_t i = entry;
    if (pressed & kCursorNext) i = WrapEntry(i + 1);
    if (pressed & kCursorPrevious) i = WrapEntry(i - 1);
    if (pressed & kCursorLeft) {
        if (i >= kStageSelectRows) {
            i -= kStageSelectRows;
        } else {
            // Left from the first column wraps to the third, which has only 26 entries. Entry 5
            // goes to 61, but 26 would give 82, past the end, and goes to 54 in the second column
            // instead.
            i = i + 2 * kStageSelectRows < kStageSelectEntryCount ? i + 2 * kStageSelectRows : i + kStageSelectRows;
        }
    }
    // With nothing to the right, the cursor returns to the same row of the first column: 61 gives
    // 5, and 54 gives 26.
    if (pressed & kCursorRight) i = i + kStageSelectRows < kStageSelectEntryCount ? i + kStageSelectRows : i % kStageSelectRows;
    return WrapEntry(i);
}

Task* CreateStageSelectTask() {
    ReleaseAllTextures();
    InitGameHeap();
    InitTaskSystem();
    Task* t = CreateTask(kTaskWork, 1, StageSelectStep);
    DisableControl();
    // A 1 left from an earlier visit would end the mode on its first step. characterIndex is not
    // reset, so the last character picked stays selected.
    StageSelect.done = 0;
    StageSelect.characterCount = kStageSelectCharacterCount;
    return t;
}

int32_t StageSelectModeStep() {
    UpdatePlayerInput();
    RunAllTasks();
    // Checked before done, so a reset wins over a choice completed in the same frame.
    if (ConsumeResetRequest()) {
        DestroyAllTasks();
        return -2;
    }
    return StageSelect.done;
}
