/*
 * Runs the mode list as a task whose life cycle hooks share one static Work record. MainMenuStep
 * drives a small state machine on Work.subState: it shows a dialog, polls the result each frame,
 * then requests another screen, opens the trial sub-dialog or closes the dialog for the attract
 * demo. Items exist in two numberings, the dialog's own and MainMenuItem, and have to be converted
 * whenever they cross between the two. The accepted choice is left in ModeSelectState, where the
 * progress queries and the next visit to this menu read it.
 */
#include "frontend/menus/main_menu.h"

#include "core/draw/drawing.h"
#include "core/draw/sprites.h"
#include "core/flow/game_mode.h"
#include "core/flow/save/save_file.h"
#include "core/flow/startup.h"
#include "core/task.h"
#include "platform/kv/texture_manager.h"
#include "events/menu_dialog.h"
#include "frontend/menus/menu_progress.h"
#include "frontend/menus/menu_toolkit.h"
#include "frontend/menus/title_screen.h"

namespace {

constexpr float kMainMenuDepth = 5300.0f;
constexpr float kFadeRate = 0.1f;
constexpr int32_t kMainMenuMusicIndex = 1;
constexpr int32_t kDemoDelayFrames = 20;
constexpr int kBackdropPack = 20;
// The character select's next argument for an adventure start (read by no screen).
constexpr int32_t kAdventureNext = 8;

Task* MainMenuTask = nullptr;
MainMenuWork Work;
int8_t Disabled[4];

bool LongList() { return IsEmulatorOpen() != 0; }
uint32_t ListDialog() { return LongList() ? MenuDialogId::MainLong : MenuDialogId::MainShort; }

// The short list has no emulator item: its results from 3 on are one lower.
int32_t MapResult(int32_t r) { return !LongList() && r >= MainMenuItem::Emulator ? r + 1 : r; }
// Inverse of MapResult, for values handed to the dialog. On the short list Options (4) becomes 3
// and Quit (5) becomes 4.
int32_t UnmapItem(int32_t item) { return !LongList() && item > MainMenuItem::Emulator ? item - 1 : item; }

// MainMenuStep has no case for Leaving, so after this no further dialog result is read and no
// second screen is requested.
void Leave(int32_t screen) {
    RequestMenuScreen(screen);
    Work.subState = MainMenuState::Leaving;
}

// While no choice is made: the idle demo once the menu music has ended and
// the cursor has rested 480 frames.
bool IdleTimedOut() {
    // Holding the dialog counter at 0 while music plays makes the 480 frames start only when the
    // music has ended.
    if (GetMusicState() != kMusicEnded) {
        SetMenuDialogCounter(0);
        return false;
    }
    return GetMenuDialogCounter() >= kMainMenuIdleFrames;
}

void ForgetLastCharacter() {
    // Cleared before the reload, so that the reload runs with the byte already at zero.
    SaveBuffer.bytes[SaveOffset::LastCharacter] = 0;
    LoadSavedProgress();
}

// Cases that break out have requested a screen and enter Leaving below. Trial and Quit return
// early because they keep this screen up.
void ActOnItem(int32_t item) {
    switch (item) {
    case MainMenuItem::Adventure: RequestCharacterSelect(kAdventureNext); break;
    case MainMenuItem::Trial: {
        // Room for both items that can be disabled plus the closing -1. With sub-games but no
        // stages the list is {0, -1}.
        int8_t disabled[3];
        int n = 0;
        if (CountAllTrialStages() == 0) disabled[n++] = TrialMenuItem::Stages;
        if (CountAllSubGames() == 0) disabled[n++] = TrialMenuItem::SubGames;
        disabled[n] = -1;
        OpenMenuDialogByIdEx(MenuDialogId::TrialMenu, 0, disabled);
        Work.subState = MainMenuState::TrialMenu;
        return;
    }
    case MainMenuItem::Mission: RequestMenuScreen(MenuScreen::CharacterSelect); break;
    case MainMenuItem::Emulator: RequestMenuScreen(MenuScreen::Emulator); break;
    case MainMenuItem::Options: RequestMenuScreen(MenuScreen::Options); break;
    case MainMenuItem::Quit:
        // The program ends; the screen stays as it is.
        RequestQuit();
        return;
    default: return;
    }
    Work.subState = MainMenuState::Leaving;
}

void ListStep() {
    const int32_t result = GetMenuDialogResult();
    if (result >= 0 && result != 255) Work.selection = result;
    // A negative result or 255 means nothing is chosen yet. A choice is also not acted on while
    // the texture packs are not ready.
    if (result < 0 || result == 255 || MenuPacksReady != 1) {
        if (IdleTimedOut()) {
            ForgetLastCharacter();
            Work.subState = MainMenuState::ToDemo;
        }
        return;
    }
    // On the short list result 3 becomes Options (4) and result 5 becomes Cancel (6). From here on
    // only MainMenuItem numbers are used.
    const int32_t item = MapResult(result);
    Work.selection = item;
    if (item == MainMenuItem::Cancel) {
        Leave(Work.head.back);
        ForgetLastCharacter();
        return;
    }
    // Set before acting, since the trial checks and the character count depend on the menu kind.
    ModeSelectState.menuKind = static_cast<uint8_t>(item);
    ActOnItem(item);
}

void TrialMenuStep() {
    const int32_t result = GetMenuDialogResult();
    if (result < 0 || result == 255) {
        if (IdleTimedOut()) Work.subState = MainMenuState::ToDemo;
        return;
    }
    switch (result) {
    case TrialMenuItem::Stages:
        // IsCharacterTrialPlayable picks the stage or the sub-game list by this value, so it has
        // to be set before the character select runs.
        ModeSelectState.trialKind = TrialKind::Stages;
        RequestCharacterSelect(MenuScreen::TrialStageSelect);
        Work.subState = MainMenuState::Leaving;
        break;
    case TrialMenuItem::SubGames:
        ModeSelectState.trialKind = TrialKind::SubGames;
        RequestCharacterSelect(MenuScreen::TrialSubGameSelect);
        Work.subState = MainMenuState::Leaving;
        break;
    case TrialMenuItem::Emblems: Leave(Work.extra); break;
    // Cancel brings the main list back. Work.selection still holds the Trial item, so the cursor
    // returns there.
    default: Work.subState = MainMenuState::Reopen; break;
    }
}

} // namespace

// Work is static and outlives the task, so the task pointer decides whether its contents are
// current.
MainMenuWork* GetMainMenuWork() { return MainMenuTask != nullptr ? &Work : nullptr; }
void SetMainMenuBackToTitle() { Work.head.back = MenuScreen::Title; }

// Fills at most three bytes: with neither mode open the result is {1, 2, -1}. The entries use the
// dialog's numbering.
void BuildMainMenuDisabled(int8_t out[4]) {
    int n = 0;
    if (!IsTrialOpen()) out[n++] = static_cast<int8_t>(UnmapItem(MainMenuItem::Trial));
    if (!IsMissionModeOpen()) out[n++] = static_cast<int8_t>(UnmapItem(MainMenuItem::Mission));
    out[n] = -1;
}

void MainMenuInit(Task*) {
    // Comes before the pack request because it can change the text language and clear
    // MenuPacksReady.
    ApplyLanguageOptions();
    LoadScreenPacks(MenuScreen::MainMenu);
    PlayMenuMusicByIndex(kMainMenuMusicIndex);
    const uint8_t kind = ModeSelectState.menuKind;
    // Only kinds from Trial to Emulator put the cursor back on the last choice; other values start
    // at the top item.
    Work.selection = kind >= MenuKind::Trial && kind <= MenuKind::Emulator ? kind : 0;
    Work.subState = MainMenuState::Open;
    ++ModeSelectState.mainMenuVisits;
    SetTitleNextToMainMenu();
    // Replaces the back screen taken from the creation arguments, so cancel leads to the title.
    Work.head.back = MenuScreen::Title;
}

void MainMenuStep(Task*) {
    switch (Work.subState) {
    case MainMenuState::Open:
        BuildMainMenuDisabled(Disabled);
        ShowMenuDialogById(ListDialog(), static_cast<uint8_t>(UnmapItem(Work.selection)), Disabled);
        Work.subState = MainMenuState::List;
        break;
    case MainMenuState::List: ListStep(); break;
    case MainMenuState::TrialMenu: TrialMenuStep(); break;
    case MainMenuState::ToDemo:
        // Called again each frame until it reports nonzero; only then does the delay start.
        if (CloseMenuDialog() != 0) {
            Work.counter = 0;
            Work.subState = MainMenuState::DemoWait;
        }
        break;
    case MainMenuState::DemoWait:
        // Counts before comparing, so the demo is requested on the 21st frame of this state.
        if (++Work.counter > kDemoDelayFrames) {
            SetMenuResultCode(MenuResult::AttractDemo);
            RequestMenuScreen(MenuScreen::None);
            Work.subState = MainMenuState::Leaving;
        }
        break;
    case MainMenuState::Reopen:
        BuildMainMenuDisabled(Disabled);
        OpenMenuDialogByIdEx(ListDialog(), static_cast<uint8_t>(UnmapItem(Work.selection)), Disabled);
        Work.subState = MainMenuState::List;
        break;
    default: break;
    }
}

void MainMenuExec(Task* task) {
    static const MenuScreenHooks hooks{MenuScreen::MainMenu, kFadeRate, MainMenuInit, MainMenuStep, nullptr, nullptr};
    RunMenuScreenLifeCycle(task, &Work.head, hooks);
}

void MainMenuDisplay(Task*) {
    if (Work.head.alphaColour == 0) return;
    SetDrawFade(Work.head.alphaColour);
    SetDrawColor(0xFFFFFFFF);
    struct Piece {
        uint32_t picture;
        float x, y;
    };
    // Picture number with its unscaled position: two columns of tiles 256 apart vertically, then a
    // third column at x 512 in steps of 128.
    static constexpr Piece kBackdrop[] = {{0, 0, -18},  {1, 0, 238},   {2, 256, -18}, {3, 256, 238},
                                          {4, 512, -18}, {5, 512, 110}, {6, 512, 238}, {7, 512, 366}};
    TexList* list = MenuPack(kBackdropPack);
    // The pack may have no texture list yet, in which case the frame is drawn without a backdrop.
    if (list != nullptr && list->entries != nullptr) {
        SetTexlist(list);
        for (const Piece& p : kBackdrop)
            if (p.picture < list->count)
                DrawTexture2DScaled(p.picture, p.x * ScreenScaleX, p.y * ScreenScaleY, Work.head.depth - 4.0f,
                                    ScreenScaleX, ScreenScaleY);
    }
    // Puts the full fade value back so later drawing does not inherit the menu's fade.
    SetDrawFade(0xFFFFFFFF);
}

Task* CreateMainMenu(const MenuScreenArgs* args) {
    Task* t = CreateTask(0, 3, MainMenuExec);
    if (t == nullptr) return nullptr;
    t->display = MainMenuDisplay;
    // Clears what an earlier visit left behind, which also puts subState at Open (0). There is one
    // record, so only one main menu can exist at a time.
    Work = MainMenuWork{};
    Work.head.back = args->back;
    Work.head.next = args->next;
    Work.extra = args->extra;
    Work.head.depth = kMainMenuDepth;
    MainMenuTask = t;
    return t;
}

void DestroyMainMenu() {
    if (MainMenuTask != nullptr) DestroyTask(MainMenuTask);
    // With the pointer cleared a second call does nothing, and GetMainMenuWork returns null.
    MainMenuTask = nullptr;
}
