/*
 * Runs the menus as one game mode. A manager task holds the current and previous screen numbers,
 * and the screens' shared life cycle compares its own number with them to fade in, run or fade
 * out. RequestMenuScreen records a wish, MenuManagerExec carries it out after a short countdown,
 * and the old screen's fade-out releases the packs the new one does not share. A request for
 * screen 0 leaves the menus: after the last fade, ApplyMenuChoice writes the selection into the
 * game state and RunMenuFrame returns the mode request. The manager lives on the game heap, so
 * LiveManager checks it before use.
 */
#include "frontend/menus/menus.h"

#include <cstring>

#include "characters/brakklod/brakklod.h"
#include "characters/gub/gub.h"
#include "characters/zibex/zibex.h"
#include "core/draw/drawing.h"
#include "core/draw/sprites.h"
#include "core/draw/stage_fog.h"
#include "core/draw/stage_lights.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/story/story_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "characters/torvy/partner.h"
#include "core/input/game_input.h"
#include "core/load/files.h"
#include "core/load/texture_packs.h"
#include "core/message/fonts.h"
#include "core/message/message_window.h"
#include "core/message/text_font.h"
#include "core/task.h"
#include "core/thread.h"
#include "events/menu_dialog.h"
#include "frontend/menus/character_select.h"
#include "frontend/menus/emblem_view.h"
#include "frontend/menus/file_select.h"
#include "frontend/menus/options.h"
#include "frontend/menus/main_menu.h"
#include "frontend/menus/menu_progress.h"
#include "frontend/menus/menu_toolkit.h"
#include "frontend/menus/sound_test.h"
#include "frontend/menus/title_screen.h"
#include "frontend/menus/trial_select.h"
#include "platform/kv/timer.h"
#include "platform/sound/music.h"
#include "core/flow/sound_sets.h"

uint8_t MenuDialogFlag = 0;
uint16_t PauseMenuWord = 0;
uint8_t ZibexSecondFormFlag = 0;
uint8_t PlayKindByte = 0;
uint8_t TrialSubMode = 0;

ModeSelectStateRecord ModeSelectState;
// The level is in the low byte and the act in the high byte: 0x0203 means act 2 of level 3.
uint16_t MenuLevelSelection = 0;

// Index 6 repeats the character of index 0; ApplyMenuChoice tells them apart by setting a flag
// beside the character number.
const uint16_t MenuCharacterNumbers[kMenuCharacterIndexCount] = {
    Character::Zibex, Character::Torvy, Character::Brakklod, Character::Ryn, Character::Gub, Character::Q702,
    Character::Zibex,
};

// Script A starts on the title; script B (back from play) on the character select.
static const MenuStartScript MenuStartScriptA[] = {
    {5, {0, 2, 2}}, {2, {5, 6, 6}}, {6, {2, 1, 10}}, {10, {6, 6, 6}}, {7, {6, 4, 4}}, {4, {7, 0, 0}},
    {1, {6, 3, 3}}, {3, {1, 0, 0}}, {9, {1, 0, 0}}, {13, {1, 0, 0}}, {0, {0, 0, 0}},
};
// Holds the same screens as script A, but puts the character select first and gives it other
// arguments. The first row names the opening screen, and the row with screen 0 ends the loops that
// walk the script.
static const MenuStartScript MenuStartScriptB[] = {
    {1, {6, 8, 8}}, {5, {0, 2, 2}}, {2, {5, 6, 6}}, {6, {2, 1, 10}}, {10, {6, 6, 6}}, {7, {6, 4, 4}},
    {4, {7, 0, 0}}, {3, {1, 0, 0}}, {9, {1, 0, 0}}, {13, {1, 0, 0}}, {0, {0, 0, 0}},
};

// One bit per pack, 32 packs to a word, so pack 28 is bit 28 of the first word.
static uint32_t MenuPackLoaded[2];
// While this is 0, queued music and voices wait. LoadScreenPacks lowers it during a screen change,
// and ReleaseUnusedScreenPacks raises it again.
int32_t MenuPacksReady = 0;

namespace {

// One list per pack, shared by all languages, so a pointer from MenuPack stays valid whichever
// language's file fills the list.
TexList MenuPackLists[kMenuPackCount];

constexpr const char* kJapanesePackNames[kMenuPackCount] = {
    "ava_back", "adv_window", "ava_chsel", "ava_suuji", "ava_csr", "ava_dlg", "ava_fsdlg", "ava_filesel",
    "ava_fscmn", "ava_sndtest", "ava_square", "ava_stnam", "ava_trialactsel", "ava_tulsel", "b_chnam", "m_chnam",
    "tx_chnam", "ava_gtitle0_e", "ava_title_cmn", "ava_title", "ava_title_back_e", "ava_option", "ava_emblem",
    "ava_new16no", "ava_san", "ava_emblemview", "ava_inetdemo", "tvsetting", "ava_metal_zibex",
    "ava_title_cmn_small",
};

// The packs whose pictures hold words: the other languages' names.
constexpr const char* kTranslatedPackNames[kMenuPackCount] = {
    nullptr, nullptr, "ava_chsel_e", nullptr, nullptr, "ava_dlg_e", nullptr, "ava_filesel_e", "ava_fscmn_e",
    "ava_sndtest_e", nullptr, "ava_stnam_e", "ava_trialactsel_e", "ava_tulsel_e", "b_chnam_e", nullptr,
    "tx_chnam_e", nullptr, nullptr, "ava_title_e", nullptr, "ava_option_e", nullptr, nullptr, nullptr,
    "ava_emblemview_e", nullptr, nullptr, nullptr, nullptr,
};
constexpr const char* kFileDialogPackNames[kMenuLanguageCount] = {"ava_fsdlg", "ava_fsdlg_e", "ava_fsdlg_f",
                                                                  "ava_fsdlg_s", "ava_fsdlg_g"};
// This pack has a name for each language; the others have one base name and at most one translated
// name.
constexpr int kFileDialogPack = 6;

// For language 2, pack 5 becomes ava_dlg_e and pack 6 becomes ava_fsdlg_f, while pack 0 keeps
// ava_back because it has no translated name.
constexpr MenuPackEntry PackEntry(int language, int pack) {
    const char* name = kJapanesePackNames[pack];
    if (pack == kFileDialogPack) name = kFileDialogPackNames[language];
    else if (language != 0 && kTranslatedPackNames[pack] != nullptr) name = kTranslatedPackNames[pack];
    return {name, &MenuPackLists[pack]};
}

constexpr MenuPackTableType BuildMenuPackTable() {
    MenuPackTableType table{};
    for (int l = 0; l < kMenuLanguageCount; ++l)
        for (int p = 0; p < kMenuPackCount; ++p) table[l][p] = PackEntry(l, p);
    return table;
}

// Pack lists by screen number, each ended by 30.
constexpr int8_t kEnd = kMenuPackCount;
const int8_t kNoPacks[] = {kEnd};
const int8_t kCharacterSelectPacks[] = {0, 1, 4, 5, 14, 15, 3, 2, 8, 28, kEnd};
const int8_t kFileSelectPacks[] = {0, 1, 10, 4, 5, 6, 22, 3, 15, 13, 7, 8, 11, 24, kEnd};
const int8_t kTrialSelectPacks[] = {0, 1, 10, 4, 5, 24, 22, 23, 14, 16, 12, 11, 28, kEnd};
const int8_t kSoundTestPacks[] = {0, 1, 10, 24, 23, 9, kEnd};
const int8_t kTitlePacks[] = {18, 17, 1, 29, kEnd};
const int8_t kMainMenuPacks[] = {19, 20, 1, 10, kEnd};
const int8_t kOptionsPacks[] = {0, 1, 10, 4, 5, 21, kEnd};
const int8_t kEmblemViewPacks[] = {0, 1, 10, 4, 5, 24, 23, 22, 25, kEnd};
// Indexed by screen number, so the order must agree with the two function tables below. Screens 3
// and 9 share one list.
const int8_t* const kScreenPackLists[kMenuScreenCount] = {
    kNoPacks,          kCharacterSelectPacks, kFileSelectPacks, kTrialSelectPacks, kSoundTestPacks,
    kTitlePacks,       kMainMenuPacks,        kOptionsPacks,    kNoPacks,          kTrialSelectPacks,
    kEmblemViewPacks,  kNoPacks,              kNoPacks,         kNoPacks,
};

using CreateFunc = Task* (*)(const MenuScreenArgs* args);
using DestroyFunc = void (*)();

// The screens' create and destroy functions by number.
const CreateFunc MenuScreenCreate[kMenuScreenCount] = {
    nullptr,
    CreateCharacterSelect,
    CreateFileSelect,
    CreateTrialStageSelect,
    CreateSoundTest,
    CreateTitleScreen,
    CreateMainMenu,
    CreateOptions,
    nullptr,
    CreateSubGameSelect,
    CreateEmblemView,
    nullptr,
    nullptr,
    CreateEmulatorHandOff,
};
// Must match MenuScreenCreate slot for slot, because the manager's destructor walks the start
// script and calls these for the same screen numbers.
const DestroyFunc MenuScreenDestroy[kMenuScreenCount] = {
    nullptr,
    DestroyCharacterSelect,
    DestroyFileSelect,
    DestroyTrialStageSelect,
    DestroySoundTest,
    DestroyTitleScreen,
    DestroyMainMenu,
    DestroyOptions,
    nullptr,
    DestroySubGameSelect,
    DestroyEmblemView,
    nullptr,
    nullptr,
    DestroyEmulatorHandOff,
};

Task* MenuManagerTask = nullptr;
MenuManagerWork* Manager = nullptr;
uint32_t ManagerGeneration = 0;
bool NowLoadingOpen = false;

constexpr int32_t kSwitchFrames = 10;
constexpr uint32_t kMenuSoundBankSet = 42;

// The heap is rebuilt on every mode change; a manager from an older heap is gone.
MenuManagerWork* LiveManager() {
    // Both pointers are dropped without a free, because the block went away with its heap. Callers
    // must be ready for null.
    if (Manager != nullptr && ManagerGeneration != GameHeapGeneration()) {
        Manager = nullptr;
        MenuManagerTask = nullptr;
    }
    return Manager;
}

bool IsPackLoaded(int pack) { return (MenuPackLoaded[pack / 32] >> (pack % 32) & 1u) != 0; }

void ResetMenuState() {
    DestroyMusicTask();
    LoadSoundBank(kMenuSoundBankSet);
    // Only the pointers are cleared here; the tasks behind them go when InitTaskSystem rebuilds
    // the pool below.
    ForgetMenuMusicAndVoiceTasks();
    SetFrameSkipMode(1, 1);
    kvSetFrameInterval(1);
    InitGameHeap();
    InitTaskSystem();
    ResetThreadList();
    SetClearColor(0xFF000000, 0xFF000000, 0xFF000000);
    SetScreenFadeColor(0);
    HideNowLoading();
    ReleaseAllTextures();
    ResetDrawColor();
    LoadStageLights(0, 1);
}

// Creates all the scripted screens in one go, not just the opening one. A screen driven by
// RunMenuScreenLifeCycle then stays idle until currentScreen reaches its number.
void RunMenuStartScript() {
    // The frame of screen creation is drawn: no extra passes follow it.
    ComputeLogicTicks();
    LogicPassesLeft = 0;
    MenuManagerWork* m = LiveManager();
    if (m == nullptr) return;
    for (const MenuStartScript* r = m->startScript; r->screen != 0; ++r) {
        const CreateFunc create = MenuScreenCreate[r->screen];
        if (create != nullptr) create(&r->args);
    }
}

// A one-shot task, so the screens are created in a task pass, after InitMenuManager has filled in
// the manager they depend on.
void MenuStartScriptExec(Task* task) {
    RunMenuStartScript();
    DestroyTask(task);
}

void InitMenuManager(MenuManagerWork* m, const MenuStartScript* script) {
    LoadCommonMenuPacks();
    ClearMenuLevelSelection();
    m->startScript = script;
    // The opening screen is current at once and there is no previous one, so it fades in without a
    // countdown and nothing has to fade out first.
    m->currentScreen = m->activeScreen = script[0].screen;
    m->previousScreen = 0;
    m->resultCode = -1;
    m->gameModeRequest = 0;
    m->requestPending = 0;
    m->fadeOutFinished = 0;
    CreateTask(0, 3, MenuStartScriptExec);
    CreateMenuDialogTask();
}

// MenuManagerExec turns a code that is not listed here into ModeResult::Leave.
bool IsGameModeRequest(int32_t code) {
    switch (code) {
    case MenuResult::Trial:
    case MenuResult::TrialFromSave:
    case MenuResult::Story:
    case MenuResult::Mission:
    case MenuResult::Ending:
    case MenuResult::Tutorial:
    case MenuResult::Code106:
    case MenuResult::AttractDemo: return true;
    default: return false;
    }
}

// Must be chosen before CreateMenuManager runs, which hands it to InitMenuManager.
const MenuStartScript* PendingScript = MenuStartScriptA;

} // namespace

static const MenuPackTableType MenuPackTable = BuildMenuPackTable();

// ---- the menus' state ----

void ClearModeSelectState() {
    // The variables reset below sit outside the record, so the memset does not reach them.
    // MenuLevelSelection is not touched here and has its own clear function.
    std::memset(&ModeSelectState, 0, sizeof ModeSelectState);
    PlayKindByte = 0;
    TrialSubMode = 0;
    PartnerControllerTask = nullptr;
}
void ClearMenuLevelSelection() { MenuLevelSelection = 0; }
uint8_t GetMenuCharacterIndex() { return ModeSelectState.characterIndex; }

// ---- packs ----

TexList* MenuPack(int pack) { return pack >= 0 && pack < kMenuPackCount ? &MenuPackLists[pack] : nullptr; }

// Does not return null: an unknown screen gets a list holding only the end mark, so loops over it
// stop at once.
const int8_t* ScreenPackList(int32_t screen) {
    return screen >= 0 && screen < kMenuScreenCount ? kScreenPackLists[screen] : kNoPacks;
}

void LoadMenuPackList(const int8_t* list) {
    // A text language without a row in the table falls back to row 1.
    const uint32_t language = TextLanguage < kMenuLanguageCount ? TextLanguage : 1;
    for (; *list >= 0 && *list < kMenuPackCount; ++list) {
        const MenuPackEntry& e = MenuPackTable[language][*list];
        MenuPackLoaded[*list / 32] |= 1u << (*list % 32);
        LoadPvm(e.name, e.list);
    }
}

void ReleaseMenuPackList(const int8_t* list) {
    for (; *list >= 0 && *list < kMenuPackCount; ++list) {
        // Packs not marked as loaded are skipped, so releasing the same list twice does nothing
        // the second time.
        if (!IsPackLoaded(*list)) continue;
        ReleaseTexlistSafe(&MenuPackLists[*list]);
        MenuPackLoaded[*list / 32] &= ~(1u << (*list % 32));
    }
}

void ReleaseAllMenuPacks() {
    int8_t all[kMenuPackCount + 1];
    for (int p = 0; p < kMenuPackCount; ++p) all[p] = static_cast<int8_t>(p);
    // The end mark is needed because ReleaseMenuPackList gets no count and stops only at a value
    // that is no pack.
    all[kMenuPackCount] = kEnd;
    ReleaseMenuPackList(all);
}

void LoadCommonMenuPacks() {
    // Clears the marks without releasing anything, since ResetMenuState has already released the
    // textures. The list loaded next is empty, so the lasting effect is the raised ready flag.
    MenuPackLoaded[0] = MenuPackLoaded[1] = 0;
    LoadMenuPackList(kNoPacks);
    MenuPacksReady = 1;
}

void LoadScreenPacks(int32_t screen) {
    LoadMenuPackList(ScreenPackList(screen));
    MenuManagerWork* m = LiveManager();
    // With no previous screen there is no fade-out to wait for, so the flag stays up. Otherwise it
    // drops until the old screen has faded, which also holds back the new screen's music.
    if (m != nullptr && m->previousScreen != 0) MenuPacksReady = 0;
}

// Works from the manager's screen numbers, not from its argument. Going from options to the sound
// test keeps packs 0, 1 and 10, which both lists hold, and releases 4, 5 and 21.
void ReleaseUnusedScreenPacks(int32_t) {
    MenuManagerWork* m = LiveManager();
    if (m != nullptr) {
        const int8_t* old = ScreenPackList(m->previousScreen);
        // When the current value is not a real screen number there is no next screen to share
        // with, and the empty list keeps nothing.
        const bool inMenus = m->currentScreen >= 1 && m->currentScreen < kMenuScreenCount;
        const int8_t* keep = inMenus ? ScreenPackList(m->currentScreen) : kNoPacks;
        for (; *old >= 0 && *old < kMenuPackCount; ++old) {
            bool shared = false;
            for (const int8_t* k = keep; *k >= 0 && *k < kMenuPackCount; ++k) shared = shared || *k == *old;
            if (shared) continue;
            const int8_t one[] = {*old, kEnd};
            ReleaseMenuPackList(one);
        }
    }
    MenuPacksReady = 1;
}

// ---- screen life cycle ----

int32_t MenuTicks() { return LogicPassCount > 0 ? LogicPassCount : 1; }

// White with alpha rising from 0 to 255. A time past 1 is held at 1 so that the blend does not
// overshoot.
uint32_t MenuFadeInColour(float t) { return LerpColorARGB(0x00FFFFFF, 0xFFFFFFFF, t < 1.0f ? t : 1.0f); }

uint32_t MenuFadeOutColour(float t) {
    // The picture is gone from 0.75 on, so the last quarter of the fade is blank. Alpha starts at
    // 191, not 255, and is 127 at 0.25. Without this return the negative product would wrap into a
    // wrong alpha.
    if (t >= 0.75f) return 0;
    return static_cast<uint32_t>(static_cast<int32_t>((0.75f - t) * 255.0f)) << 24 | 0xFFFFFF;
}

void RunMenuScreenLifeCycle(Task* task, MenuScreenWork* w, const MenuScreenHooks& hooks) {
    MenuManagerWork* m = LiveManager();
    if (m == nullptr) return;
    // The number still matches on later passes, but the state has moved on, so init runs once per
    // visit. The switch below already handles the first fade-in step in this same pass.
    if (m->currentScreen == hooks.screen && w->state == ScreenState::Idle) {
        if (hooks.init != nullptr) hooks.init(task);
        w->fadeTime = 0.0f;
        w->state = ScreenState::FadeIn;
    }
    // Only an active screen starts to leave. If the switch comes during its fade-in, that fade
    // finishes first, and this test then catches the screen on the next pass before its step hook
    // has run.
    if (m->previousScreen == hooks.screen && w->state == ScreenState::Active) {
        w->state = ScreenState::FadeOut;
        w->fadeTime = 0.0f;
        if (hooks.leaving != nullptr) hooks.leaving(task);
    }
    // Scaling by ticks keeps the fade's length steady when one frame covers several: a rate of
    // 0.125 with 2 ticks adds 0.25, so the fade takes 4 passes instead of 8.
    const float advance = static_cast<float>(MenuTicks()) * hooks.fadeRate;
    switch (w->state) {
    case ScreenState::Idle: w->alphaColour = 0; break;
    case ScreenState::FadeIn:
        w->alphaColour = MenuFadeInColour(w->fadeTime);
        w->fadeTime += advance;
        if (w->fadeTime >= 1.0f) w->state = ScreenState::Active;
        break;
    case ScreenState::Active:
        w->alphaColour = 0xFFFFFFFF;
        // Set only after the fade-in, so during a screen change activeScreen lags behind
        // currentScreen.
        m->activeScreen = hooks.screen;
        if (hooks.step != nullptr) hooks.step(task);
        break;
    case ScreenState::FadeOut:
        w->alphaColour = MenuFadeOutColour(w->fadeTime);
        w->fadeTime += advance;
        if (w->fadeTime >= 1.0f) {
            // The packs are released only now because the screen may draw with them throughout its
            // fade. The finished flag is what lets a manager waiting in Leaving move on.
            ReleaseUnusedScreenPacks(hooks.screen);
            if (hooks.faded != nullptr) hooks.faded(task);
            m->fadeOutFinished = 1;
            w->state = ScreenState::Idle;
            w->alphaColour = 0;
        }
        break;
    default: break;
    }
}

// ---- the manager ----

MenuManagerWork* GetMenuManagerWork() { return LiveManager(); }

// Only records the wish; MenuManagerExec does the switch. Screen 0 asks to leave the menus. The
// music stops at once, even when the request names the current screen and nothing else changes.
void RequestMenuScreen(int32_t screen) {
    StopMenuMusic();
    MenuManagerWork* m = LiveManager();
    if (m == nullptr) return;
    m->requestedScreen = screen;
    m->requestPending = 1;
}

void RequestCharacterSelect(int32_t value) {
    SetCharacterSelectNext(value);
    RequestMenuScreen(MenuScreen::CharacterSelect);
}

void SetMenuResultCode(int32_t code) {
    MenuManagerWork* m = LiveManager();
    if (m != nullptr) m->resultCode = code;
}

void MenuManagerExec(Task*) {
    MenuManagerWork* m = LiveManager();
    if (m == nullptr) return;
    if (m->requestPending) {
        // Each new request restarts the countdown. This pass already takes one off, so the switch
        // comes on the tenth pass counting this one.
        m->switchCountdown = kSwitchFrames;
        m->requestPending = 0;
    }
    if (m->switchCountdown != 0 && --m->switchCountdown == 0) {
        // A request for the current screen is ignored; otherwise the same screen would be marked
        // as both entering and leaving.
        if (m->requestedScreen != 0 && m->requestedScreen != m->currentScreen) {
            m->previousScreen = m->currentScreen;
            m->currentScreen = m->requestedScreen;
        } else if (m->requestedScreen == 0 && m->currentScreen != MenuScreen::Leaving) {
            m->previousScreen = m->currentScreen;
            m->currentScreen = MenuScreen::Leaving;
        }
    }
    if (m->currentScreen == MenuScreen::Leaving) {
        // Waits for the last screen's fade-out; the choice is then worked out on the following
        // pass.
        if (m->fadeOutFinished == 1) m->currentScreen = MenuScreen::Computing;
        return;
    }
    if (m->currentScreen == MenuScreen::Computing) {
        m->gameModeRequest = IsGameModeRequest(m->resultCode) ? m->resultCode : ModeResult::Leave;
        if (m->resultCode == MenuResult::AttractDemo) SetEntrance(0);
        ReleaseAllMenuPacks();
        ApplyMenuChoice();
        // Left keeps this block from running again, while gameModeRequest stays set for
        // RunMenuFrame to return.
        m->currentScreen = MenuScreen::Left;
        return;
    }
    // Wipes the flag that an ordinary screen change leaves behind, so that leaving the menus waits
    // for its own fade.
    m->fadeOutFinished = 0;
}

void MenuManagerDestructor(Task*) {
    ReleaseAllMenuPacks();
    MenuManagerWork* m = LiveManager();
    if (m != nullptr) {
        // The screens are destroyed by walking the script that created them, and the script
        // pointer is in the manager, so this has to come before the block is freed.
        for (const MenuStartScript* r = m->startScript; r->screen != 0; ++r) {
            const DestroyFunc destroy = MenuScreenDestroy[r->screen];
            if (destroy != nullptr) destroy();
        }
        FreeMemory(m);
    }
    Manager = nullptr;
    MenuManagerTask = nullptr;
    DestroyMenuDialogTask();
}

Task* CreateMenuManager() {
    auto* m = static_cast<MenuManagerWork*>(AllocMemoryZero(1, sizeof(MenuManagerWork)));
    if (m == nullptr) return nullptr;
    Task* t = CreateTask(0, 3, MenuManagerExec);
    if (t == nullptr) {
        FreeMemory(m);
        return nullptr;
    }
    t->destructor = MenuManagerDestructor;
    Manager = m;
    // The generation has to be stored along with the pointer, or LiveManager could take the new
    // manager for one from an older heap and drop it.
    ManagerGeneration = GameHeapGeneration();
    MenuManagerTask = t;
    InitMenuManager(m, PendingScript);
    return t;
}

void DestroyMenuManager() {
    // LiveManager runs first and clears both pointers after a heap rebuild, so a stale task
    // pointer does not reach DestroyTask.
    if (LiveManager() != nullptr && MenuManagerTask != nullptr) DestroyTask(MenuManagerTask);
    Manager = nullptr;
    MenuManagerTask = nullptr;
}

// ---- leaving ----

void ApplyMenuChoice() {
    EventWindowEnableFlag = GetMessagesOff() == 0 ? 1 : 0;
    // Both flags are cleared first, so a choice made on an earlier visit does not carry over.
    ZibexSecondFormFlag = 0;
    FinalStorySwitch = 0;
    const uint8_t index = ModeSelectState.characterIndex < kMenuCharacterIndexCount ? ModeSelectState.characterIndex : 0;
    if (index == 6) {
        if (ModeSelectState.menuKind == MenuKind::Trial) ZibexSecondFormFlag = 1;
        else FinalStorySwitch = 1;
    }
    SetCurrentCharacterOnly(MenuCharacterNumbers[index]);
    uint8_t level = static_cast<uint8_t>(MenuLevelSelection & 0xFF);
    uint8_t act = static_cast<uint8_t>(MenuLevelSelection >> 8);
    if (ModeSelectState.trialKind == TrialKind::SubGames) {
        // A boss of a sub-game list starts at the first fight of its series.
        struct FirstFight {
            uint8_t index, boss, first;
        };
        static constexpr FirstFight kFirstFights[] = {
            {0, Level::Coilrax, Level::MurkoFirst},    {6, Level::Coilrax, Level::MurkoFirst},
            {1, Level::Stompax, Level::Stingrax},      {2, Level::MurkoLast, Level::MurkoFirst + 1},
            {5, Level::Q701R, Level::Q701},
        };
        // Both the character index and the boss must match. Index 1 with Stompax starts at
        // Stingrax, act 0; a pair that is not listed keeps the chosen level and act.
        for (const FirstFight& f : kFirstFights) {
            if (f.index == index && f.boss == level) {
                level = f.first;
                act = 0;
                break;
            }
        }
    }
    SetLevelAndAct(level, act);
    ReleaseAllTexlistSets();
}

// ---- the game mode ----

int32_t AdvMenuModeInit(uint8_t* menuEntry) {
    // Byte 0 tells where the menus were entered from and byte 1 whether to show the loading text;
    // a null pointer counts as 0 for both.
    const uint8_t entry = menuEntry != nullptr ? menuEntry[0] : 0;
    const uint8_t keepLoading = menuEntry != nullptr ? menuEntry[1] : 0;
    ResetMenuState();
    kvSetPerspective(12743);
    SetNearFarPlanes(-1.0f, -65535.0f);
    LoadTexlistSet(0);
    LoadCharacterMotionModule(0);
    // Cleared by hand because ResetMenuState has just rebuilt the heap and the task pool these
    // pointed into.
    Manager = nullptr;
    MenuManagerTask = nullptr;
    if (entry == MenuEntryScreen::AfterPlay || entry == MenuEntryScreen::AfterTrial) {
        PendingScript = MenuStartScriptB;
    } else {
        PendingScript = MenuStartScriptA;
        // Any entry other than a return from play forgets the menu character and cursor; a return
        // keeps them for the character select.
        ModeSelectState.menuCharacter = 0;
        ModeSelectState.cursorMemory = 0;
        ResetTitleTicks();
    }
    CreateMenuManager();
    // ResetMenuState has closed the loading text, so it must be opened again here.
    if (keepLoading != 0) ShowNowLoading();
    return 0;
}

// Input is read before the tasks run and display follows them, so a frame shows the result of its
// own input.
int32_t RunMenuFrame() {
    SetDefaultZCompare(3);
    UpdatePlayerInput();
    EnableControl();
    RunAllTasks();
    FogOff();
    DisplayAllTasks();
    int32_t result;
    if (ConsumeResetRequest()) {
        // A reset on the title restarts the menus as a reset anywhere else
        // does: the mode must never stay up without its tasks.
        DestroyAllTasks();
        Manager = nullptr;
        MenuManagerTask = nullptr;
        result = ModeResult::Reset;
    } else {
        MenuManagerWork* m = LiveManager();
        // The request stays 0 until the manager has finished leaving. A missing manager is
        // reported as a reset, because nothing would be left to run the menus.
        result = m != nullptr ? m->gameModeRequest : ModeResult::Reset;
    }
    RedrawNowLoading();
    return result;
}

int32_t AdvMenuModeStep() { return RunMenuFrame(); }

void AdvMenuModeExit() {
    SetDefaultZCompare(1);
    ReleaseLevelTexlists();
    // The manager goes first, so its destructor can call the screens' destroy functions before the
    // remaining tasks are swept away.
    DestroyMenuManager();
    DestroyAllTasks();
}

// The flag keeps the text up: RunMenuFrame redraws it at the end of each frame until
// HideNowLoading clears the flag.
void ShowNowLoading() {
    NowLoadingOpen = true;
    RedrawNowLoading();
}

void RedrawNowLoading() {
    if (!NowLoadingOpen) return;
    SetTextFont(&NowLoadingFont);
    SetTextStyle(&NowLoadingStyle);
    SetTextColors4(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    DrawText2D("Now Loading...", 400.0f, 400.0f, 1.0f);
}

void HideNowLoading() {
    // The font is released only if the text was open, so a repeated call does nothing.
    if (!NowLoadingOpen) return;
    ReleaseNowLoadingFont();
    NowLoadingOpen = false;
}

void CopyRecordWordsToGlobals() {
    CopyZibexMaterialParams();
    // Brakklod's and Gub's words are copied by their own motion-slot fillers.
    FillBrakklodMotionSlots();
    CopyGubMaterialParams();
}

// The same copy under a second name, so a change to CopyRecordWordsToGlobals reaches the callers
// of both.
void FillMotionSlots() { CopyRecordWordsToGlobals(); }
