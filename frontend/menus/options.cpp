/*
 * Runs a six-item settings grid as a small state machine on one static Work block. The life-cycle
 * runner calls OptionsInit when the screen becomes current and OptionsStep on active frames; the
 * sub-state then selects browsing, reading a dialog's answer, counting down to another screen, or
 * the language reload. Confirming an item opens a dialog, starts a countdown or leaves at once,
 * and a dialog's answer goes through StoreProgress before browsing resumes. The language reload
 * fades out, swaps the packs and fades in again without leaving the screen.
 */
#include "frontend/menus/options.h"

#include "core/draw/drawing.h"
#include "core/draw/sprites.h"
#include "core/flow/save/save_file.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "events/menu_dialog.h"
#include "frontend/hud/counters.h"
#include "frontend/menus/file_select.h"
#include "frontend/menus/main_menu.h"
#include "frontend/menus/menu_progress.h"
#include "frontend/menus/menu_toolkit.h"
#include "frontend/menus/title_screen.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/math.h"

// Defined further down; declared here for the code above them.
namespace {
// The table points to DrawItemIcon, and DrawItemIcon subtracts the table's address, so one of the
// two has to be declared before it is defined.
extern const OptionItemRecord OptionItems[7];
} // namespace

namespace {

constexpr float kDepth = 5800.0f;
constexpr float kFadeRate = 0.1f;
constexpr int32_t kOptionsMusic = 2;
constexpr uint32_t kVoiceSlot = 5;
// Compared with a counter that is raised before the test, so the screen request goes out on the
// 11th step after the confirm.
constexpr int16_t kLeaveFrame = 11;
constexpr int32_t kIconStep = 1456;
constexpr int kOptionsPack = 21;
constexpr uint32_t kMessagesDialog = 12;
constexpr uint32_t kLanguageDialog = 14;
constexpr uint32_t kVibrationDialog = 18;
constexpr int32_t kTestRumbleFrames = 10;
constexpr float kFadeStep = 0.1f;
constexpr uint8_t kJapanese = 0;
constexpr uint8_t kEnglish = 1;

Task* ScreenTask = nullptr;
OptionsWork Work;

// The animated icons draw the item's picture again above the item, nudged
// by its counter so the grid shows which counter drives which icon.
void DrawItemIcon(const OptionItemRecord& item, bool) {
    // The index comes from the item's address, so the record must be an element of OptionItems and
    // not a copy. The counter is reduced to 0-3: a counter of 6 draws the icon 2 units higher.
    const uint32_t k = static_cast<uint32_t>(&item - OptionItems);
    const float bob = static_cast<float>(Work.iconCounters[k % kOptionIconCounters] % 4);
    DrawMenuPicture(kOptionsPack, item.picture, item.iconX, item.iconY - bob, Work.head.depth - 3.0f, 0.5f, 0.5f);
}

} // namespace

namespace {
// Record n must stay the item that OptionItem numbers n, since the cursor and the four links (up,
// down, left, right) index this table. A link of 7 means no neighbour: from item 0, down leads to
// 2 and right to 1. The last record lies outside kOptionItemCount, and no link leads to it.
const OptionItemRecord OptionItems[7] = {
    {108, 96, 156, 212, 0.563f, 0.375f, 22, DrawItemIcon, 7, 2, 7, 1},
    {266, 96, 320, 212, 0.563f, 0.375f, 14, DrawItemIcon, 7, 2, 0, 4},
    {187, 248, 238, 364, 0.563f, 0.375f, 47, DrawItemIcon, 0, 3, 7, 5},
    {0, 0, 320, 416, 0.813f, 0.375f, 4, nullptr, 2, 7, 7, 7},
    {426, 96, 484, 212, 0.563f, 0.375f, 39, DrawItemIcon, 7, 5, 1, 7},
    {345, 248, 402, 364, 0.563f, 0.375f, 40, DrawItemIcon, 4, 3, 2, 7},
    {0, 0, 0, 0, 0, 0, 0, nullptr, 7, 7, 7, 7},
};
} // namespace

namespace {

void AdvanceIconCounters() {
    // {steps, frames per step} of each cycle; two cycles share the 32-frame beat.
    static constexpr struct {
        // A counter moves on when the running frame number is a multiple of its period, and wraps
        // at its step count: {12, 5} moves every 5th frame and repeats after 60.
        uint8_t steps, every;
    } kCycles[kOptionIconCounters] = {{7, 8}, {3, 12}, {2, 4}, {2, 32}, {7, 32}, {12, 5}, {5, 24}};
    // Kept across visits: ResetOptionsBrowse zeroes the counters but not this number, so the first
    // move after opening may come before a full period has passed.
    static uint32_t frames = 0;
    ++frames;
    for (int i = 0; i < kOptionIconCounters; ++i)
        if (frames % kCycles[i].every == 0) Work.iconCounters[i] = static_cast<uint8_t>((Work.iconCounters[i] + 1) % kCycles[i].steps);
    Work.iconAngle += kIconStep;
}

// Leaving has no case in OptionsStep, so input is ignored from here until the menu manager makes
// the switch.
void Leave() {
    RequestMenuScreen(Work.head.back);
    PlayMenuSoundCancel();
    Work.subState = OptionsState::Leaving;
}

void ConfirmItem() {
    // CountToLeave tests for one exact value, so its count has to start from zero at each confirm.
    Work.frameCounter = 0;
    switch (Work.cursor) {
    case OptionItem::SoundTest: Work.subState = OptionsState::ToSoundTest; break;
    case OptionItem::Messages:
        OpenMenuDialogByIdEx(kMessagesDialog, static_cast<uint8_t>(GetMessagesOff()), nullptr);
        Work.subState = OptionsState::Messages;
        break;
    case OptionItem::ChangeFile:
        PlayMenuSoundConfirm();
        Work.subState = OptionsState::ToFileSelect;
        break;
    case OptionItem::Exit: Leave(); break;
    case OptionItem::Language:
        // Preset before the dialog opens, as LanguageStep passes this byte on whatever the answer
        // is.
        Work.voiceChoice = 1;
        OpenMenuDialogByIdEx(kLanguageDialog, LanguageDialogEntry(TextLanguage), nullptr);
        Work.subState = OptionsState::Language;
        break;
    case OptionItem::Vibration:
        // Entry 0 is on and entry 1 is off, the reverse of the stored flag; VibrationStep reads
        // the answer with the same numbering.
        OpenMenuDialogByIdEx(kVibrationDialog, static_cast<uint8_t>(VibrationOption != 0 ? 0 : 1), nullptr);
        Work.subState = OptionsState::Vibration;
        break;
    default: break;
    }
}

// Directions pressed together are followed in turn, each from the item the one before reached.
// Down and Right on item 0 go to 2 and then to 5. Up and Down on item 2 go to 0 and back, so the
// cursor has not changed and neither sound nor zoom starts.
void Move(uint32_t pressed) {
    int32_t item = Work.cursor;
    const auto follow = [&item](int32_t link) {
        if (link != OptionItem::None) item = link;
    };
    if (pressed & MenuButton::Up) follow(Work.items[item].up);
    if (pressed & MenuButton::Down) follow(Work.items[item].down);
    if (pressed & MenuButton::Left) follow(Work.items[item].left);
    if (pressed & MenuButton::Right) follow(Work.items[item].right);
    if (item == Work.cursor) return;
    Work.cursor = item;
    Work.zoom = 1.5f;
    PlayMenuSoundMove();
}

void BrowseStep() {
    Work.zoomAngle += 728 * MenuTicks();
    // Moves the cosine from -1..1 to the 0..1 of a blend weight; a cosine of 0 gives 0.5, halfway
    // between the two colours.
    const float t = (kvCos(static_cast<Angle>(Work.zoomAngle)) + 1.0f) * 0.5f;
    Work.highlightColour = LerpColorARGB(0xFF12B4FF, 0xFFFF0000, t);
    // The selected item shrinks from 1.5 back to 1.0 in about ten steps, and the clamp keeps it
    // from ending below its normal size. This counts calls, while the colour angle above counts
    // ticks.
    if (Work.zoom > 1.0f) Work.zoom = Work.zoom - 0.05f < 1.0f ? 1.0f : Work.zoom - 0.05f;
    const uint32_t pressed = MenuPressed();
    // When a confirm is refused because the packs are not ready or a save is pending, the press
    // falls through, and a direction pressed in the same frame still moves the cursor.
    if (IsMenuConfirmPressed() && MenuPacksReady == 1 && SaveFiles.saveRequest == 0) ConfirmItem();
    else if (IsMenuCancelPressed() && MenuPacksReady == 1) Leave();
    else Move(pressed);
}

// The item's choice, or -1 while the dialog is open.
int32_t DialogAnswer() {
    // 255 is treated as not answered yet, like a negative result, so callers need only test for a
    // value below zero.
    const int32_t r = GetMenuDialogResult();
    return r < 0 || r == 255 ? -1 : r;
}

void MessagesStep() {
    const int32_t r = DialogAnswer();
    if (r < 0) return;
    // Only 0 and 1 are settings. Another answer leaves the setting alone, but progress is stored
    // and browsing resumes all the same.
    if (r <= 1) SetMessagesOff(static_cast<uint8_t>(r));
    StoreProgress();
    Work.subState = OptionsState::Browse;
}

void LanguageStep() {
    const int32_t r = DialogAnswer();
    if (r < 0) return;
    SetVoiceLanguageOption(Work.voiceChoice);
    // Entries and language numbers are crossed for these two: entry 0 is English, number 1, and
    // entry 1 is Japanese, number 0. LanguageDialogEntry makes the opposite conversion when the
    // dialog opens.
    if (r == 0) SetTextLanguageOption(kEnglish);
    else if (r == 1) SetTextLanguageOption(kJapanese);
    else SetTextLanguageOption(static_cast<uint8_t>(TextLanguage));
    StoreProgress();
    Work.subState = OptionsState::Browse;
    // Browse has just been set and is replaced only when this returns true. ReloadStep sets
    // MenuPacksReady back to 1 after the fade-in.
    if (ApplyLanguageOptions()) {
        StopMenuMusic();
        MenuPacksReady = 0;
        Work.languageFade = 0.0f;
        Work.subState = OptionsState::ReloadOut;
    }
}

void VibrationStep() {
    const int32_t r = DialogAnswer();
    if (r < 0) return;
    if (r == 0) {
        VibrationOption = 1;
        StartRumbleTimed(0, kTestRumbleFrames);
    } else if (r == 1) {
        VibrationOption = 0;
    }
    StoreProgress();
    Work.subState = OptionsState::Browse;
}

// Serves both halves of the language reload, with languageFade running from 0 to 1 in each: about
// ten steps at one tick a frame, five at two ticks.
void ReloadStep() {
    Work.languageFade += kFadeStep * static_cast<float>(MenuTicks());
    if (Work.subState == OptionsState::ReloadOut) {
        Work.head.alphaColour = MenuFadeOutColour(Work.languageFade);
        // The packs must stay until the fade-out is complete, as OptionsDisplay still draws with
        // them up to this point.
        if (Work.languageFade < 1.0f) return;
        ReleaseUnusedScreenPacks(MenuScreen::Options);
        // The lists are loaded again under the new language's names; the
        // old textures go first so that none is left behind.
        ReleaseMenuPackList(ScreenPackList(MenuScreen::Options));
        LoadScreenPacks(MenuScreen::Options);
        // Alpha 0 hides the frame in which the packs are swapped; the fade-in starts with the next
        // step.
        Work.head.alphaColour = 0xFFFFFF;
        Work.languageFade = 0.0f;
        Work.subState = OptionsState::ReloadIn;
        return;
    }
    Work.head.alphaColour = MenuFadeInColour(Work.languageFade);
    if (Work.languageFade < 1.0f) return;
    Work.head.alphaColour = 0xFFFFFFFF;
    Work.languageFade = 0.0f;
    Work.subState = OptionsState::Browse;
    MenuPacksReady = 1;
    PlayMenuMusicByIndex(kOptionsMusic);
}

void CountToLeave() {
    // Testing for equality sends the request once, and the move to Left then stops the counting.
    if (++Work.frameCounter != kLeaveFrame) return;
    if (Work.subState == OptionsState::ToSoundTest) {
        RequestMenuScreen(MenuScreen::SoundTest);
    } else {
        // These links between the screens are set before the request goes out, so they are in
        // place when the file select opens.
        SetTitleNextToMainMenu();
        SetMainMenuBackToTitle();
        SetFileSelectReturnToOptions();
        RequestMenuScreen(MenuScreen::FileSelect);
    }
    Work.subState = OptionsState::Left;
}

} // namespace

uint8_t LanguageDialogEntry(uint32_t textLanguage) {
    // Indexed by language number: 0 gives entry 1, 1 gives 0 and 4 gives 2. An unknown number
    // would read past the table, so it opens the dialog on entry 0.
    static constexpr uint8_t kEntries[kTextLanguageCount] = {1, 0, 3, 4, 2};
    return textLanguage < kTextLanguageCount ? kEntries[textLanguage] : 0;
}

// Work is static and outlives the task, so the task pointer tells whether the block is in use.
OptionsWork* GetOptionsWork() { return ScreenTask != nullptr ? &Work : nullptr; }

// Leaves the cursor alone, so that OptionsInit can decide whether it keeps its place.
void ResetOptionsBrowse() {
    Work.subState = OptionsState::Browse;
    Work.zoom = 1.0f;
    Work.zoomAlpha = 255;
    for (uint8_t& c : Work.iconCounters) c = 0;
    Work.items = OptionItems;
    Work.itemCount = kOptionItemCount;
}

void OptionsInit(Task*) {
    LoadScreenPacks(MenuScreen::Options);
    PlayMenuMusicByIndex(kOptionsMusic);
    PlayMenuVoiceForCharacter(kVoiceSlot);
    ResetOptionsBrowse();
    const MenuManagerWork* m = GetMenuManagerWork();
    // Coming back from the sound test keeps the cursor; another previous screen, or no manager
    // block, puts it on the first item.
    if (m == nullptr || m->previousScreen != MenuScreen::SoundTest) Work.cursor = OptionItem::SoundTest;
}

void OptionsStep(Task*) {
    // Runs ahead of the switch, so the icons keep moving behind an open dialog and while a screen
    // change is pending.
    AdvanceIconCounters();
    switch (Work.subState) {
    case OptionsState::Browse: BrowseStep(); break;
    case OptionsState::ToSoundTest:
    case OptionsState::ToFileSelect: CountToLeave(); break;
    case OptionsState::Messages: MessagesStep(); break;
    case OptionsState::Language: LanguageStep(); break;
    case OptionsState::Vibration: VibrationStep(); break;
    case OptionsState::ReloadOut:
    case OptionsState::ReloadIn: ReloadStep(); break;
    default: break;
    }
}

void OptionsExec(Task* task) {
    static const MenuScreenHooks hooks{MenuScreen::Options, kFadeRate, OptionsInit, OptionsStep, nullptr, nullptr};
    // The language reload sets its own fade colour in the step, after the
    // active state's opaque one.
    RunMenuScreenLifeCycle(task, &Work.head, hooks);
}

void OptionsDisplay(Task*) {
    // Only the alpha byte counts: the reload's 0xFFFFFF is not zero as a whole, yet nothing may be
    // drawn with it.
    if ((Work.head.alphaColour >> 24) == 0) return;
    const float depth = Work.head.depth;
    SetDrawFade(Work.head.alphaColour);
    SetDrawColor(0xFFFFFFFF);
    DrawMenuBackground(depth);
    for (int32_t i = 0; i < Work.itemCount; ++i) {
        const OptionItemRecord& item = Work.items[i];
        const bool lit = i == Work.cursor;
        const float zoom = lit ? Work.zoom : 1.0f;
        // The layers are kept apart by depth: frame 1.0, highlight 1.5, picture 2.0 and animated
        // icon 3.0 below the screen's own. A new layer needs its own step.
        DrawDialogIconA(MenuX(item.itemX), MenuY(item.itemY), depth - 1.0f, item.scaleX * zoom, item.scaleY * zoom,
                        lit ? Work.highlightColour : 0xFF12B4FF);
        if (lit)
            DrawDialogHighlight(MenuX(item.itemX), MenuY(item.itemY), depth - 1.5f, item.scaleX * zoom,
                                item.scaleY * zoom, Work.highlightColour >> 24);
        SetDrawColor(0xFFFFFFFF);
        DrawMenuPicture(kOptionsPack, item.picture, item.itemX, item.itemY, depth - 2.0f, zoom, zoom);
        if (item.draw != nullptr) item.draw(item, lit);
    }
    ResetDrawColor();
    // The fade would otherwise stay in force for whatever is drawn next.
    SetDrawFade(0xFFFFFFFF);
}

Task* CreateOptions(const MenuScreenArgs* args) {
    Task* t = CreateTask(0, 3, OptionsExec);
    if (t == nullptr) return nullptr;
    t->display = OptionsDisplay;
    // Cleared only once the task exists, so a failed creation leaves the old contents alone. The
    // arguments are copied after the clear, which would wipe them; args must not be null.
    Work = OptionsWork{};
    Work.head.back = args->back;
    Work.head.next = args->next;
    Work.head.depth = kDepth;
    Work.items = OptionItems;
    Work.itemCount = kOptionItemCount;
    ScreenTask = t;
    return t;
}

// A second call does nothing, because the pointer is cleared; GetOptionsWork returns null until
// the screen is created again.
void DestroyOptions() {
    if (ScreenTask != nullptr) DestroyTask(ScreenTask);
    ScreenTask = nullptr;
}
