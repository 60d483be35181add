/*
 * Plays the game's music from titled lists and its sound effects from a set, bank and sound
 * picker. A sub-state in the static Work block drives it: a category dialog leads to a track list
 * or to the tester, and leaving either one opens the dialog again. SoundTestStep runs one handler
 * per active frame, and the handlers move on by setting the next sub-state. The tester replaces
 * the loaded sound set, so the way out of it has to restore the menus' own set.
 */
#include "frontend/menus/sound_test.h"

#include <cstdio>

#include "core/draw/sprites.h"
#include "core/flow/game_state.h"
#include "core/message/fonts.h"
#include "core/message/text_font.h"
#include "core/task.h"
#include "events/menu_dialog.h"
#include "frontend/menus/menu_toolkit.h"
#include "objects/object_descriptors.h"
#include "core/flow/sound_sets.h"
#include "platform/sound/sound_effects.h"

// Defined further down; declared here for the code above them.
namespace {
// The handlers below index both tables before their definitions appear.
extern const SoundTestCategory SoundTestCategories[kSoundTestCategoryCount];
extern const uint8_t SoundTestSets[2][kSoundTestSetCount];
} // namespace

namespace {

// The titles shown in the track lists.
constexpr SoundTestTrack kCategory0[] = {
    {"Character theme 1", 66},
    {"Character theme 2", 83},
    {"Character theme 3", 88},
    {"Character theme 4", 62},
    {"Character theme 5", 6},
    {"Character theme 6", 7},
    {"Character theme 7", 27},
    {"Character theme 8", 33},
    {"Character theme 9", 86},
    {"Character theme 10", 95},
    {"Character theme 11", 16},
};
// The order here is the order on screen, and the number beside a title is what ListStep hands to
// PlayMenuMusic. The two are independent: the fifth row plays music 53. Move a title and its
// number together.
constexpr SoundTestTrack kCategory1[] = {
    {"Action stage 1", 28},
    {"Action stage 2", 29},
    {"Action stage 3", 30},
    {"Action stage 4", 52},
    {"Action stage 5", 53},
    {"Action stage 6", 54},
    {"Action stage 7", 107},
    {"Action stage 8", 108},
    {"Action stage 9", 109},
    {"Action stage 10", 63},
    {"Action stage 11", 64},
    {"Action stage 12", 65},
    {"Action stage 13", 81},
    {"Action stage 14", 82},
    {"Action stage 15", 79},
    {"Action stage 16", 80},
    {"Action stage 17", 48},
    {"Action stage 18", 49},
    {"Action stage 19", 50},
    {"Action stage 20", 12},
    {"Action stage 21", 13},
    {"Action stage 22", 14},
    {"Action stage 23", 15},
    {"Action stage 24", 104},
    {"Action stage 25", 105},
    {"Action stage 26", 106},
    {"Action stage 27", 73},
    {"Action stage 28", 74},
    {"Action stage 29", 42},
    {"Action stage 30", 43},
    {"Action stage 31", 20},
    {"Action stage 32", 21},
    {"Action stage 33", 22},
    {"Action stage 34", 23},
    {"Action stage 35", 9},
    {"Action stage 36", 34},
    {"Action stage 37", 35},
    {"Action stage 38", 8},
    {"Action stage 39", 10},
    {"Action stage 40", 11},
};
constexpr SoundTestTrack kCategory2[] = {
    {"Field and sub-game 1", 76},
    {"Field and sub-game 2", 67},
    {"Field and sub-game 3", 31},
    {"Field and sub-game 4", 32},
    {"Field and sub-game 5", 78},
    {"Field and sub-game 6", 25},
    {"Field and sub-game 7", 77},
    {"Field and sub-game 8", 47},
    {"Field and sub-game 9", 18},
    {"Field and sub-game 10", 19},
    {"Field and sub-game 11", 17},
};
constexpr SoundTestTrack kCategory3[] = {
    {"Event 1", 36},
    {"Event 2", 37},
    {"Event 3", 38},
    {"Event 4", 39},
    {"Event 5", 40},
    {"Event 6", 41},
    {"Event 7", 94},
    {"Event 8", 93},
    {"Event 9", 92},
    {"Event 10", 89},
    {"Event 11", 91},
    {"Event 12", 90},
};
// Music number 0 is a real track in this list, so 0 cannot stand for an empty entry.
constexpr SoundTestTrack kCategory4[] = {
    {"Menu and tutorial 1", 101},
    {"Menu and tutorial 2", 72},
    {"Menu and tutorial 3", 24},
    {"Menu and tutorial 4", 103},
    {"Menu and tutorial 5", 5},
    {"Menu and tutorial 6", 4},
    {"Menu and tutorial 7", 3},
    {"Menu and tutorial 8", 0},
    {"Menu and tutorial 9", 2},
    {"Menu and tutorial 10", 1},
};
constexpr SoundTestTrack kCategory5[] = {
    {"Jingle 1", 51},
    {"Jingle 2", 45},
    {"Jingle 3", 44},
    {"Jingle 4", 46},
    {"Jingle 5", 85},
    {"Jingle 6", 55},
    {"Jingle 7", 75},
    {"Jingle 8", 71},
    {"Jingle 9", 56},
    {"Jingle 10", 96},
    {"Jingle 11", 26},
    {"Jingle 12", 57},
    {"Jingle 13", 58},
    {"Jingle 14", 59},
    {"Jingle 15", 60},
    {"Jingle 16", 61},
    {"Jingle 17", 110},
    {"Jingle 18", 111},
};

// Takes the count from the array's own length, so a track added to a list also extends its scroll
// limit and its display, with no second number to keep in step.
template <size_t N>
constexpr SoundTestCategory Category(const SoundTestTrack (&t)[N]) {
    return {t, static_cast<uint32_t>(N)};
}

constexpr float kDepth = 5800.0f;
constexpr float kFadeRate = 0.1f;
constexpr uint32_t kVoiceSlot = 6;
constexpr uint32_t kCategoryDialog = 16;
constexpr int32_t kMenuSoundSet = 42;
// The volume SilenceChannel leaves on the channel. TesterStep sets it back to 0 before playing, or
// the next sound would keep this level.
constexpr int32_t kSilent = -127;
constexpr float kZoomMoved = 1.5f;
// Columns run from 0 to 2: set, bank, sound.
constexpr int8_t kLastColumn = 2;

Task* ScreenTask = nullptr;
SoundTestWork Work;

// The Japanese table unless the language word says otherwise.
int32_t SetNumber(int32_t index, uint32_t language) {
    // The index is not checked here, so callers must keep it inside the table; StepColumn does so
    // by testing the limit before it calls ChangeSet.
    return SoundTestSets[language == 0 ? 0 : 1][index];
}

void SilenceChannel() {
    StopOutputChannel(kSoundTestChannel);
    SetSlotVolume(kSilent, kSoundTestChannel);
}

// The stored category chooses the entry the dialog opens on, so the player comes back to the last
// choice, the tester included.
void OpenCategories(bool show) {
    if (show) ShowMenuDialogById(kCategoryDialog, static_cast<uint8_t>(Work.category), nullptr);
    else OpenMenuDialogByIdEx(kCategoryDialog, static_cast<uint8_t>(Work.category), nullptr);
    Work.subState = SoundTestState::Categories;
}

void CategoriesStep() {
    const int32_t r = GetMenuDialogResult();
    // No choice yet: the sub-state and category stay as they are, and the result is read again
    // next frame.
    if (r < 0 || r == 255) return;
    if (r == SoundTestItem::Tester) {
        Work.subState = SoundTestState::LoadSet;
    } else if (r == SoundTestItem::Back) {
        RequestMenuScreen(Work.head.back);
        Work.subState = SoundTestState::Done;
    } else {
        Work.subState = SoundTestState::ToList;
    }
    // Stored even when the answer is not a track list, so that the dialog reopens on it. The range
    // test gives an answer past the track categories a count of 0 instead of reading beyond the
    // table.
    Work.category = r;
    Work.listCount = r < kSoundTestCategoryCount ? SoundTestCategories[r].count : 0;
    // A new list has to start at its top: a cursor of 35 left by the 40-track list would lie past
    // the end of one with 10.
    Work.cursor.windowTop = 0;
    Work.cursor.cursor = 0;
    Work.fade = 1.0f;
}

void ListStep() {
    StepMenuListHighlight(&Work.cursor);
    const uint32_t pressed = MenuPressed();
    // Handles one action a frame, directions first: Up pressed together with confirm moves the
    // cursor and plays nothing.
    if (pressed & MenuButton::Up) {
        if (MenuListUp(&Work.cursor)) PlayMenuSoundMove();
    } else if (pressed & MenuButton::Down) {
        if (MenuListDown(&Work.cursor, Work.listCount)) PlayMenuSoundMove();
    } else if (IsMenuConfirmPressed() && MenuPacksReady == 1) {
        const SoundTestCategory& c = SoundTestCategories[Work.category];
        // The test keeps the cursor from reading past the end of the track array.
        if (Work.cursor.cursor < c.count) PlayMenuMusic(static_cast<int32_t>(c.tracks[Work.cursor.cursor].music));
    } else if (IsMenuCancelPressed() && MenuPacksReady == 1) {
        // The chosen track is stopped on the way out, so it does not play on behind the category
        // dialog.
        ObjStopMusic();
        Work.subState = SoundTestState::ListClosed;
    }
}

int32_t Sum() { return Work.setIndex + Work.bank + Work.sound + Work.column; }

void TesterStep() {
    const int32_t before = Sum();
    const uint32_t pressed = MenuPressed();
    // Left at column 0 fails the range test and falls through to the later branches, so another
    // button pressed in the same frame can still act.
    if ((pressed & MenuButton::Left) && Work.column > 0) {
        --Work.column;
    } else if ((pressed & MenuButton::Right) && Work.column < kLastColumn) {
        ++Work.column;
    } else if (pressed & MenuButton::Up) {
        SoundTestColumnUp();
    } else if (pressed & MenuButton::Down) {
        SoundTestColumnDown();
    } else if (IsMenuConfirmPressed()) {
        // The channel may still be at -127 from SilenceChannel, so its volume is raised before
        // playing. The stop cuts off a sound that is still running on it.
        SetSlotVolume(0, kSoundTestChannel);
        StopOutputChannel(kSoundTestChannel);
        PlaySoundOnChannel(Work.bank, Work.sound, 0, kSoundTestChannel);
    } else if (IsMenuCancelPressed()) {
        Work.subState = SoundTestState::TesterClosed;
    }
    if (Sum() != before) PlayMenuSoundMove();
}

// The channel is silenced before the load, since its sound comes from the set about to be
// replaced. Bank and sound go back to 0 because the old numbers may not exist in the new set: bank
// 5 exists at set index 0, which has 6 banks, but not at index 1, which has 5.
void ChangeSet(int8_t step, uint32_t language) {
    SilenceChannel();
    Work.setIndex = static_cast<int8_t>(Work.setIndex + step);
    Work.cursor.zoom = kZoomMoved;
    Work.bank = 0;
    Work.sound = 0;
    LoadSoundBank(SetNumber(Work.setIndex, language));
}

// Moves the current column's value by one and stops at either end without wrapping. The step must
// be 1 or -1, because the limits are tested for a move of one.
void StepColumn(int8_t step, uint32_t language) {
    // Set before the limits are tested, so the arrow in DrawTester changes side even when the
    // value cannot move.
    Work.lastDirection = step > 0 ? 0 : 1;
    switch (Work.column) {
    case 0:
        if (step > 0 ? Work.setIndex < kSoundTestSetCount - 1 : Work.setIndex > 0) ChangeSet(step, language);
        break;
    case 1:
        // The limit comes from the fixed table: with 5 banks the last index is 4, as 4 + 1 < 5
        // fails. Another bank may hold fewer sounds, so the sound number starts again at 0.
        if (step > 0 ? Work.bank + 1 < static_cast<int32_t>(SoundTestBanks[Work.setIndex].bankCount) : Work.bank > 0) {
            Work.bank = static_cast<int8_t>(Work.bank + step);
            Work.sound = 0;
            Work.cursor.zoom = kZoomMoved;
        }
        break;
    default:
        // The limit is the count of the bank loaded now. An empty slot counts 0, so 0 + 1 < 0
        // fails and the sound stays at 0.
        if (step > 0 ? Work.sound + 1 < static_cast<int32_t>(SoundTestSoundCount(Work.bank)) : Work.sound > 0) {
            Work.sound = static_cast<int8_t>(Work.sound + step);
            Work.cursor.zoom = kZoomMoved;
        }
        break;
    }
}

} // namespace

namespace {
// The order must follow the dialog's entries: the answer indexes this table, and DrawTrackList
// uses the same number for the heading picture.
const SoundTestCategory SoundTestCategories[kSoundTestCategoryCount] = {
    Category(kCategory0), Category(kCategory1), Category(kCategory2),
    Category(kCategory3), Category(kCategory4), Category(kCategory5),
};
} // namespace

// Sound-set numbers by tester set index: the Japanese table, then the other.
namespace {
// The two rows differ only at index 30, which is set 52 in the first and 53 in the second. Both
// must keep the same order, as SoundTestBanks is read with the same index whichever row is in use.
const uint8_t SoundTestSets[2][kSoundTestSetCount] = {
    {61, 23, 24, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 0, 37, 38, 39,
     40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 1, 50, 51, 52, 54, 55, 56},
    {61, 23, 24, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 0, 37, 38, 39,
     40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 1, 50, 51, 53, 54, 55, 56},
};
} // namespace

// The tester's banks of each set: bank b is bank slot b, and its sounds are
// the members of the archive the set put there, so only the counts are kept.
const SoundTestBankSet SoundTestBanks[kSoundTestSetCount] = {
    {6}, {5}, {5}, {5}, {5}, {5}, {5}, {5},
    {2}, {5}, {5}, {5}, {5}, {5}, {5}, {5},
    {5}, {5}, {5}, {5}, {5}, {5}, {5}, {2},
    {2}, {2}, {2}, {2}, {5}, {5}, {5}, {5},
    {5}, {5},
};

// A bank number outside the slots and a slot with nothing in it both count as 0, so StepColumn can
// ask without checking first.
uint32_t SoundTestSoundCount(int32_t bank) {
    if (bank < 0 || bank >= kBankSlotCount || SeBankSlots[bank] == nullptr) return 0;
    return SeBankSlots[bank]->count;
}

void SoundTestColumnUp() { StepColumn(1, SpeechLanguage); }
void SoundTestColumnDown() { StepColumn(-1, TextLanguage); }

// Null without the screen's task, although Work is static and keeps its last contents.
SoundTestWork* GetSoundTestWork() { return ScreenTask != nullptr ? &Work : nullptr; }

void SoundTestInit(Task*) {
    LoadScreenPacks(MenuScreen::SoundTest);
    PlayMenuMusic(-1);
    PlayMenuVoiceForCharacter(kVoiceSlot);
    // Set, bank and sound are not reset here, so the tester returns to its last values for as long
    // as Work is not cleared by CreateSoundTest.
    ResetMenuListCursor(&Work.cursor);
    Work.subState = SoundTestState::Open;
    Work.category = 0;
}

void SoundTestStep(Task*) {
    switch (Work.subState) {
    case SoundTestState::Open: OpenCategories(true); break;
    case SoundTestState::Categories: CategoriesStep(); break;
    // A step of its own between dialog and list: ListStep first reads input on the frame after
    // this one.
    case SoundTestState::ToList: Work.subState = SoundTestState::List; break;
    case SoundTestState::List: ListStep(); break;
    case SoundTestState::ListClosed: OpenCategories(false); break;
    case SoundTestState::LoadSet:
        // Needed at each entry, because leaving the tester puts the menus' set back in place of
        // the chosen one.
        LoadSoundBank(SetNumber(Work.setIndex, TextLanguage));
        Work.subState = SoundTestState::Tester;
        break;
    case SoundTestState::Tester:
        StepMenuListHighlight(&Work.cursor);
        TesterStep();
        break;
    case SoundTestState::TesterClosed:
        // The channel is stopped while its set is still loaded; only then does the menus' set
        // replace it and the dialog open.
        SilenceChannel();
        LoadSoundBank(kMenuSoundSet);
        OpenCategories(false);
        break;
    // Done ends up here: the screen has asked for the switch and ignores input until it happens.
    default: break;
    }
}

void SoundTestExec(Task* task) {
    static const MenuScreenHooks hooks{MenuScreen::SoundTest, kFadeRate, SoundTestInit, SoundTestStep, nullptr,
                                       nullptr};
    RunMenuScreenLifeCycle(task, &Work.head, hooks);
}

namespace {

// Relies on the List sub-state, which CategoriesStep reaches only for answers other than the
// tester and Back; the category is not checked again here.
void DrawTrackList(float depth) {
    const SoundTestCategory& c = SoundTestCategories[Work.category];
    DrawMenuPicture(9, static_cast<uint32_t>(Work.category), 320.0f, 120.0f, depth - 2.0f);
    SetTextFont(&NowLoadingFont);
    SetTextStyle(&NowLoadingStyle);
    for (uint32_t row = 0; row < static_cast<uint32_t>(kMenuListRows); ++row) {
        // The row is a place in the window and i a place in the whole list: with windowTop 10, row
        // 1 is track 11, drawn at y 220.
        const uint32_t i = Work.cursor.windowTop + row;
        if (i >= c.count) break;
        const float y = 176.0f + 44.0f * static_cast<float>(row);
        const bool lit = i == Work.cursor.cursor;
        const float zoom = lit ? Work.cursor.zoom : 1.0f;
        DrawDialogIconA(MenuX(320.0f), MenuY(y), depth - 2.0f, 2.0f * zoom, zoom,
                        lit ? Work.cursor.highlightColour : 0xFF12B4FF);
        // Alpha is forced to full, so the lit title takes only the tint of the highlight colour.
        const uint32_t colour = lit ? Work.cursor.highlightColour | 0xFF000000 : 0xFFFFFFFF;
        SetTextColors4(colour, colour, colour, colour);
        DrawText2D(c.tracks[i].title, MenuX(220.0f), MenuY(y - 8.0f), depth - 3.0f);
    }
    // An arrow appears only when tracks lie beyond that edge of the window, so a list that fits
    // shows neither.
    if (Work.cursor.windowTop != 0) DrawMenuArrow(0, 320.0f, 150.0f, depth - 2.0f);
    if (Work.cursor.windowTop + static_cast<uint32_t>(kMenuListRows) < c.count)
        DrawMenuArrow(1, 320.0f, 400.0f, depth - 2.0f);
}

// A tester field: tens and units.
void DrawMenuNumber(uint32_t value, float x, float y, float depth, float zoom) {
    // The remainder keeps the number within the two digits drawn: 107 would appear as 7.
    DrawMenuDigits(value % 100, 2, 1, x, y, depth, zoom, zoom);
}

void DrawTester(float depth) {
    // The order must match the column numbers StepColumn switches on, or the lit field would not
    // be the one that changes.
    const int8_t values[3] = {Work.setIndex, Work.bank, Work.sound};
    for (int8_t k = 0; k < 3; ++k) {
        const float x = 220.0f + 100.0f * static_cast<float>(k);
        const bool lit = k == Work.column;
        SetDrawColor(lit ? Work.cursor.highlightColour | 0xFF000000 : 0xFFFFFFFF);
        const float zoom = lit ? Work.cursor.zoom : 1.0f;
        DrawMenuNumber(static_cast<uint32_t>(values[k]), x, 264.1f, depth - 3.0f, zoom);
        // lastDirection serves both as the arrow number and as the choice of side: 0 draws at y
        // 220, above the digits at 264.1, and 1 at y 300, below them.
        if (lit) DrawMenuArrow(Work.lastDirection, x - 9.0f, Work.lastDirection ? 300.0f : 220.0f, depth - 3.0f);
    }
}

} // namespace

void SoundTestDisplay(Task*) {
    if (Work.head.alphaColour == 0) return;
    const float depth = Work.head.depth;
    SetDrawFade(Work.head.alphaColour);
    SetDrawColor(0xFFFFFFFF);
    DrawMenuBackground(depth);
    // While the category dialog is up neither branch runs, and only the background is drawn here.
    if (Work.subState == SoundTestState::List) DrawTrackList(depth);
    else if (Work.subState == SoundTestState::Tester) DrawTester(depth);
    ResetDrawColor();
    SetDrawFade(0xFFFFFFFF);
}

Task* CreateSoundTest(const MenuScreenArgs* args) {
    Task* t = CreateTask(0, 3, SoundTestExec);
    if (t == nullptr) return nullptr;
    t->display = SoundTestDisplay;
    // This also puts the tester back to set 0, bank 0 and sound 0. The arguments are copied after
    // it, as the clear would wipe them; args must not be null.
    Work = SoundTestWork{};
    Work.head.back = args->back;
    Work.head.next = args->next;
    Work.head.depth = kDepth;
    ScreenTask = t;
    return t;
}

// Does nothing when no task exists, so a repeated call is harmless.
void DestroySoundTest() {
    if (ScreenTask != nullptr) DestroyTask(ScreenTask);
    ScreenTask = nullptr;
}
