#pragma once
// The menu game mode: its entry, frame and exit, the menu manager that owns
// the current screen and switches screens 10 frames after a request, the
// life cycle every screen task follows (fade in, active, fade out), the
// texture packs each screen loads, and the hand-over of the choice to the
// game state. Implemented in menus.cpp; the screens are their own units
// (file_select, title_screen, main_menu, character_select, trial_select,
// options, sound_test, emblem_view).
// Also the pause menu's flags the game core reads.
#include <array>
#include <cstdint>

struct Task;
struct TexList;

extern uint8_t MenuDialogFlag;      // the menu dialog is up
extern uint16_t PauseMenuWord;
extern uint8_t ZibexSecondFormFlag; // the first character's second form was chosen

// ---- the menus' block of game state ----

struct ModeSelectStateRecord {
    uint8_t trialKind;          // 0 action stages, 1 sub-games
    uint8_t menuCharacter;      // 0 none, 1 Zibex ... 6 Gub, 7, 8 (its voice row)
    uint8_t loadedFileIndex;    // save-list position whose contents are loaded
    uint8_t menuKind;           // a MenuKind value
    uint8_t cursorMemory;       // character select's cursor when it opens again
    uint8_t mainMenuVisits;
    uint8_t characterIndex;     // chosen on the character select, 0-6
    uint8_t chosenLevel;
    uint8_t chosenAct;
    uint8_t spare[9];
};
static_assert(sizeof(ModeSelectStateRecord) == 18);
extern ModeSelectStateRecord ModeSelectState;
// Level in the low byte, act in the high byte: what the trial selects leave.
extern uint16_t MenuLevelSelection;

namespace MenuKind {
enum : uint8_t { Adventure = 0, Trial = 1, Mission = 2, Emulator = 3, Options = 4, Quit = 5 };
}
namespace TrialKind {
enum : uint8_t { Stages = 0, SubGames = 1 };
}

// Character number of each menu character index (0-6; 6 plays as 0).
inline constexpr int kMenuCharacterIndexCount = 7;
extern const uint16_t MenuCharacterNumbers[kMenuCharacterIndexCount];
// Set by the menus: the play kind (1 counts for the partner's story test)
// and the trial's sub-mode (1: Torvy's finish makes no race result).
extern uint8_t PlayKindByte;
extern uint8_t TrialSubMode;

void ClearModeSelectState();
void ClearMenuLevelSelection();
uint8_t GetMenuCharacterIndex();

// ---- screens ----

namespace MenuScreen {
enum : int32_t {
    None = 0,
    CharacterSelect = 1,
    FileSelect = 2,
    TrialStageSelect = 3,
    SoundTest = 4,
    Title = 5,
    MainMenu = 6,
    Options = 7,
    TrialSubGameSelect = 9,
    EmblemView = 10,
    Emulator = 13,
    Leaving = 14,   // waiting for the last screen's fade-out
    Computing = 15, // compute the game-mode request
    Left = 16,
};
}
inline constexpr int32_t kMenuScreenCount = 14; // screen numbers 0-13

struct MenuScreenArgs {
    int32_t back, next, extra;
};
struct MenuStartScript {
    int32_t screen;
    MenuScreenArgs args;
};

struct MenuManagerWork {
    const MenuStartScript* startScript;
    int32_t currentScreen;
    int32_t previousScreen;
    int32_t activeScreen;
    int32_t resultCode;       // -1 until a screen sets one
    int32_t gameModeRequest;  // 0 while the menus run
    int32_t requestedScreen;
    int16_t switchCountdown;
    uint8_t requestPending;
    uint8_t fadeOutFinished;
};
// The manager's block while the manager exists (null otherwise).
MenuManagerWork* GetMenuManagerWork();

// The common head of every screen's work, and its states.
namespace ScreenState {
enum : int32_t { Idle = 0, FadeIn = 1, Active = 2, FadeOut = 3 };
}
struct MenuScreenWork {
    int32_t state;
    int32_t back;
    int32_t next;
    float depth;
    float fadeTime;
    uint32_t alphaColour;
};

// One frame of a screen's life cycle: init when it becomes current, fade in,
// step while active, fade out when it is left (packs released at the end).
// fadeRate is 0.1 per tick (0.05 for the file select). Returns the state.
using MenuScreenFunc = void (*)(Task* task);
struct MenuScreenHooks {
    int32_t screen;
    float fadeRate;
    MenuScreenFunc init;      // when the screen becomes current
    MenuScreenFunc step;      // each active frame
    MenuScreenFunc leaving;   // when the fade-out starts (may be null)
    MenuScreenFunc faded;     // when the fade-out ends (may be null)
};
void RunMenuScreenLifeCycle(Task* task, MenuScreenWork* w, const MenuScreenHooks& hooks);
uint32_t MenuFadeInColour(float t);
uint32_t MenuFadeOutColour(float t);
// The game core's ticks of this frame (at least 1).
int32_t MenuTicks();

// ---- texture packs ----

inline constexpr int kMenuPackCount = 30;
inline constexpr int kMenuLanguageCount = 5;
struct MenuPackEntry {
    const char* name;
    TexList* list;
};
using MenuPackTableType = std::array<std::array<MenuPackEntry, kMenuPackCount>, kMenuLanguageCount>;
extern int32_t MenuPacksReady;
TexList* MenuPack(int pack);
const int8_t* ScreenPackList(int32_t screen); // ended by 30
void LoadMenuPackList(const int8_t* list);
void ReleaseMenuPackList(const int8_t* list);
void ReleaseAllMenuPacks();
void LoadCommonMenuPacks();
void LoadScreenPacks(int32_t screen);
void ReleaseUnusedScreenPacks(int32_t screen);

// ---- game-mode side ----

int32_t AdvMenuModeInit(uint8_t* menuEntry);
int32_t AdvMenuModeStep();
// One menu frame: input, the tasks, their display; the game-mode request.
int32_t RunMenuFrame();
void AdvMenuModeExit();
void ShowNowLoading();
void RedrawNowLoading();
void HideNowLoading();
void CopyRecordWordsToGlobals();
// The game core's name for the same copy, made before the menus open.
void FillMotionSlots();

// ---- screen side ----

void RequestMenuScreen(int32_t screen);
void RequestCharacterSelect(int32_t value);
// A screen's choice that leaves the menus (codes of MenuResult).
void SetMenuResultCode(int32_t code);
void ApplyMenuChoice();

Task* CreateMenuManager();
void DestroyMenuManager();
void MenuManagerExec(Task* task);
void MenuManagerDestructor(Task* task);
