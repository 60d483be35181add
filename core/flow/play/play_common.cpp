/*
 * Carries the steps that the play handlers share: the pause menu and its quit question, losing a
 * life, restarting in place, the title card, the continue screen and leaving play. Most of them
 * set GameState and start a fade; later frames step that fade with BlackOver, and the level is
 * torn down once the screen is black. The pause menu runs as one call per frame, with
 * PauseSelection and YesNoState carrying its progress between calls. EnterContinueScreen has to
 * come before ContinueScreenFrame, because it sets the choice and the countdown that the latter
 * reads.
 */
#include "core/ids.h"
#include "core/flow/play/play_handlers.h"
#include "characters/gub/fishing/fishing_state.h"

#include "characters/brakklod/brakklod.h"
#include "core/draw/late_draw.h"
#include "core/draw/sprites.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/flow/main_loop.h"
#include "core/message/fonts.h"
#include "core/message/message_window.h"
#include "core/flow/save/save_file.h"
#include "core/flow/stage.h"
#include "core/flow/story/story.h"
#include "core/flow/story/story_state.h"
#include "core/task.h"
#include "core/thread.h"
#include "events/event_runtime.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/menus.h"
#include "frontend/missions/missions.h"
#include "frontend/screens/screens.h"
#include "objects/common/save_point.h"
#include "objects/set_manager.h"
#include "platform/kv/texture_manager.h"
#include "platform/kv/vibration.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/gravity.h"

// A PauseMenuItem value, put back to Continue each time TryOpenPauseMenu opens the menu.
uint16_t PauseSelection;
// 0 continues and anything else leaves. It is shared by the game-over screen and the continue
// screen, and reset on entering the latter.
uint16_t GameOverChoice;
static int16_t ContinueCountdown;  // frames the continue screen waits
// Progress of AskYesNo: 0 closed, 1 to be opened, 2 waiting for an answer, 3 yes, 4 no.
int32_t YesNoState;

namespace {

constexpr int32_t kSoundCursor = 1;
constexpr int32_t kMessageCount = 3;
constexpr uint32_t kDialogTextureId = 0xD0000020;

// By text language: slot 0 (Korean), English, French, Spanish, German.
const char* const kQuitMessages[kTextLanguageCount][kMessageCount] = {
    {"\xB0\xD4\xC0\xD3\xC0\xBB \xC1\xBE\xB7\xE1\xC7\xCF\xB0\xED \xB8\xDE\xC0\xCE\xB8\xDE\xB4\xBA\xB7\xCE \xB5\xB9\xBE\xC6\xB0\xA9\xB4\xCF\xB4\xD9\n\xB1\xD7\xB7\xB8\xB0\xD4 \xC7\xCF\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?", "\xBD\xBA\xC5\xD7\xC0\xCC\xC1\xF6\xB8\xA6 \xC1\xBE\xB7\xE1\xC7\xCF\xB0\xED \xBE\xEE\xB5\xE5\xBA\xA5\xC3\xC4\xC7\xCA\xB5\xE5\xB7\xCE\n\xB5\xB9\xBE\xC6\xB0\xA9\xB4\xCF\xB4\xD9. \xB1\xD7\xB7\xB8\xB0\xD4 \xC7\xCF\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?", "\xB0\xD4\xC0\xD3\xC0\xBB \xC1\xBE\xB7\xE1\xC7\xCF\xB0\xED, \xC4\xB3\xB8\xAF\xC5\xCD \xC8\xAD\xB8\xE9\xC0\xB8\xB7\xCE\n\xB5\xB9\xBE\xC6\xB0\xA9\xB4\xCF\xB4\xD9. \xB1\xD7\xB7\xB8\xB0\xD4 \xC7\xCF\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?"},
    {"Quit the game and return to the Main Menu.\nIs this OK?", "This will end the stage and return to Adventure\nfield, is this ok?", "This will end the game and return to the\ncharacter selection screen, is this ok?"},
    {"Quitter la partie et retourner au Menu\nprincipal. O.K. ?", "Cela terminera le niveau et renverra le\npersonnage \xE0 l'\xE9" "cran de s\xE9lection, O.K. ? ", "Cela terminera la partie et renverra le\npersonnage \xE0 l'\xE9" "cran de s\xE9lection, O.K. ?"},
    {"Abandonar la partida y volver al men\xFA\nprincipal. \xBF" "De acuerdo?", "Se terminar\xE1 la fase y volver\xE1 a Adventure.\n\xBFOK?", "Se terminar\xE1 la partida y volver\xE1 a la\npantalla de selecci\xF3n de personaje. \xBFOK?"},
    {"Spiel verlassen und zum Hauptmen\xFC\nzur\xFC" "ckkehren. Einverstanden?", "Level beenden und zum Adventure-Feld\nzur\xFC" "ckkehren. Einverstanden?", "Spiel beenden und zum Charakter-Auswahl-\nBildschirm zur\xFC" "ckkehren. Einverstanden?"},
};

// The dialog's texture packs: its frame, the window and the cursor.
constexpr int kDialogPackCount = 3;
// Storage that the three lists below point into, with 16 entries for each pack.
TexListEntry DialogPackEntries[kDialogPackCount][16];
TexList DialogPacks[kDialogPackCount] = {
    {DialogPackEntries[0], 16}, {DialogPackEntries[1], 16}, {DialogPackEntries[2], 16}};

// Its memory is allocated by OpenYesNoDialog and given back by CloseYesNoDialog, so the two must
// be called in pairs.
MessageWindow DialogWindow;
// Yes and no under the question, "no" also the cancel answer; the pictures
// are the first two of the dialog pack.
constexpr MenuDialogEntry kYesNoEntries[2] = {{-96.0f, 0.0f, 0}, {96.0f, 0.0f, 1}};
const MenuDialogDefinition kYesNoDialog = {
    .kind = 5, .callback = nullptr, .texlist = &DialogPacks[0], .entries = kYesNoEntries, .sounds = nullptr,
    .highlightColour = 0x97008740, .frameColour = 0x97008740, .centreX = 320.0f, .centreY = 320.0f,
    .depth = 20.0f, .frameWidth = 568.0f, .frameHeight = 80.0f, .entryScaleX = 1.625f, .entryScaleY = 0.8f,
    .entryCount = 2, .cancelEntry = 1};

// The packs are loaded before the dialog that points to them is opened, and the text is set before
// its upload is requested. The dialog is also run and drawn once here, so it appears in the frame
// that asks the question.
void OpenYesNoDialog(int32_t message) {
    ClearPlayerInputFlag(0);
    LoadYesNoDialogPacks();
    CreateMenuDialogTask();
    OpenMessageWindowAlloc(&DialogWindow, 64, 220, 512, 56, kDialogTextureId);
    SetMessageWindowText(&DialogWindow, QuitMessageText(message, TextLanguage));
    RequestMessageWindowUpload(&DialogWindow);
    OpenMenuDialog(&kYesNoDialog);
    RunMenuDialogOnce();
    DisplayAllTasks();
    DrawSpriteGroups();
    // AskYesNo drops back to the closed state when this flag is clear, so it must be set before
    // the next call.
    MenuDialogFlag = 1;
    YesNoState = 2;
}

// Undoes the opening. The queued window is replaced with null because its memory has just been
// freed, and the packs go after the dialog task that drew from them.
void CloseYesNoDialog() {
    DestroyMenuDialogTask();
    FreeMessageWindow(&DialogWindow);
    QueueMessageWindow(nullptr);
    MenuDialogFlag = 0;
    SetPlayerInputFlag(0);
    ReleaseYesNoDialogPacks();
    YesNoState = 0;
}

} // namespace

void LoadYesNoDialogPacks() {
    // Korean has a dialog pack of its own; the other languages share the second one.
    LoadPvm(TextLanguage == 0 ? "ava_dlg" : "ava_dlg_e", &DialogPacks[0]);
    LoadPvm("adv_window", &DialogPacks[1]);
    LoadPvm("ava_csr", &DialogPacks[2]);
}

void ReleaseYesNoDialogPacks() {
    for (TexList& list : DialogPacks) ReleaseTexlistSafe(&list);
}

const MenuDialogDefinition* YesNoDialogDefinition() { return &kYesNoDialog; }

// Out-of-range arguments fall back instead of reading past the table: message 3 or -1 gives the
// main-menu text, and an unknown language gives English, row 1. The language is unsigned, so a
// negative value also ends up there.
const char* QuitMessageText(int32_t message, uint32_t language) {
    if (message < 0 || message >= kMessageCount) message = QuitMessage::ToMainMenu;
    if (language >= kTextLanguageCount) language = 1;
    return kQuitMessages[language][message];
}

// Reads the controller port itself, not player 0's record, and counts a missing port as no buttons
// pressed.
uint32_t MenuButtonsPressed() {
    const PadState* port = GamePortPointers[0];
    return port != nullptr ? port->pressed : 0;
}

bool StartPressedInPlay() {
    if (DemoStateWord == 0) return (PlayerPads[0].pressed & kButtonStart) != 0;
    // A demo's scene feeds recorded input into player 0's record, and every
    // recorded pass holds Start: only the controller itself ends the demo.
    return (MenuButtonsPressed() & kButtonStart) != 0;
}

// Returns 1 while the question is up, 2 for yes, and 0 for no or when nothing is open. A yes takes
// two calls: the first sees result 0, stores state 3 and still returns 1; the next closes the
// dialog and returns 2.
int32_t AskYesNo(int32_t start, int32_t message) {
    if (start) {
        YesNoState = 1;
    } else if (!MenuDialogFlag) {
        YesNoState = 0;
    }
    switch (YesNoState) {
    case 1:
        OpenYesNoDialog(message);
        return 1;
    case 2: {
        QueueMessageWindow(&DialogWindow);
        RunMenuDialogOnce();
        DisplayAllTasks();
        const int32_t r = GetMenuDialogResult();
        if (r == 0) YesNoState = 3;
        if (r == 1) YesNoState = 4;
        return 1;
    }
    case 3:
    case 4: {
        // Read before closing, because CloseYesNoDialog sets YesNoState to 0.
        const bool yes = YesNoState == 3;
        CloseYesNoDialog();
        return yes ? 2 : 0;
    }
    default:
        MenuDialogFlag = 0;
        YesNoState = 0;
        return 0;
    }
}

// Gives the frame to the first screen that wants it: pad settings, the quit question, the field
// map, the mission card, and then the menu itself. Each of the earlier ones returns before the
// menu reads its buttons, so one press cannot work in two places.
int32_t PauseMenuFrame() {
    UpdatePlayerInput();
    pdVibMxStop(0);
    if (PadConfigScreen(0) || PauseMenuPadConfig(0)) return PauseResult::SubScreen;
    const int32_t dialog = AskYesNo(0, 0);
    // The values 1 and 2 go out unchanged as PauseResult values, so the two sets must agree. An
    // answer of no gives 0, and the menu is drawn again in the same frame.
    if (dialog != 0) return dialog;
    const int32_t map = FieldMapTask();
    if (map != 0) {
        DisplayAllTasks();
        // Only the value 2 is translated; any other nonzero value of the map task is passed on as
        // it is.
        return map == 2 ? PauseResult::MapClosed : map;
    }
    if (GameMode == GameModeId::Mission && MissionCardStep()) {
        DisplayAllTasks();
        return PauseResult::SubScreen;
    }
    // No logic passes remain for this frame, so the game stands still under the menu.
    LogicPassesLeft = 0;
    DisplayAllTasks();
    UpdateHudFlags();
    // The cursor follows the direction words, as every menu does: the pad's
    // buttons, the stick (the keyboard's arrows) and the held repeat.
    const uint32_t pressed = MenuButtonsPressed() | GatedDirectionPressed[0];
    // Compared after drawing, so the cursor sound plays only when the selection really changed.
    const uint16_t before = PauseSelection;
    const auto current = static_cast<int8_t>(PauseSelection);
    if (pressed & kCursorDown) {
        PauseSelection = static_cast<uint16_t>(NextPauseMenuItem(current));
    } else if (pressed & kCursorUp) {
        PauseSelection = static_cast<uint16_t>(PrevPauseMenuItem(current));
    }
    DrawPauseMenu(PauseSelection);
    DrawHud();
    DrawSpriteGroups();
    if (PauseSelection != before) {
        // Opening the menu paused all sounds, so the pause on effects is lifted before the cursor
        // sound is played.
        ClearSoundEffectsPause();
        PlaySound(kSoundCursor, nullptr, 0, 0);
    }
    return PauseResult::Shown;
}

// ---- shared pieces of the handlers ----

bool NoLifeLeft() { return GetLives() <= 0; }

void FadeOutOfPlay() { StartFadeFromSavedLevel(); }

// Steps the fade once. Until it is black, the given frame is drawn or run beneath it; on the black
// frame it is not run, and true tells the caller that it can tear down the level.
bool BlackOver(void (*frame)()) {
    if (StepFadeToBlack()) return true;
    frame();
    return false;
}

void GameOverFade() {
    GameState = PlayState::GameOver;
    StartFadeToBlack();
    pdVibMxStop(0);
}

// Tested before the life is taken. With 1 life left, the LifeLost state brings it to 0 and play
// goes on; the next loss, at 0, is the game over.
void LoseLifeOrGameOver() {
    if (NoLifeLeft()) {
        GameOverFade();
        return;
    }
    GameState = PlayState::LifeLost;
    FadeOutOfPlay();
    pdVibMxStop(0);
}

// Same life test as above, but the level is restarted through RestartInPlace.
void RestartInPlaceOrGameOver() {
    if (NoLifeLeft()) {
        GameOverFade();
        return;
    }
    GameState = PlayState::RestartInPlace;
    FadeOutOfPlay();
}

void NextLevelThroughFieldExit() {
    LevelChangeKind = LevelChange::None;
    // Set before the branch, so that GoToNextFromField, when called directly, can still change it.
    GameState = PlayState::NextLevel;
    // After a stage-exit event the screen is already away.
    if (StageExitEventWord != 0) {
        GoToNextFromField();
    } else {
        FadeOutOfPlay();
    }
}

void ConfirmPauseItem(const PlayMode& mode) {
    uint16_t item = PauseSelection;
    // An item the mode's menu does not hold stands where the quit item is.
    const bool ownItem = item == PauseMenuItem::FieldMap || item == PauseMenuItem::Mission;
    // A field's mask holds just the field map, so choosing the mission item there asks the quit
    // question.
    if (ownItem && !(mode.ownPauseItems & (1u << item))) item = PauseMenuItem::Quit;
    switch (item) {
    case PauseMenuItem::Continue:
        ResumeAllSounds();
        GameState = PlayState::Play;
        break;
    case PauseMenuItem::Restart: mode.restartChosen(); break;
    case PauseMenuItem::PadConfig: PadConfigScreen(1); break;
    case PauseMenuItem::Camera: PauseMenuPadConfig(1); break;
    case PauseMenuItem::FieldMap: RequestFieldMap(); break;
    case PauseMenuItem::Mission: RequestMissionCard(); break;
    default: AskYesNo(1, mode.quitMessage()); break;
    }
    if (!mode.demoEndsAsLostLife) return;
    // A demo ends through the lost-player path without costing a life.
    if (DemoStateWord != 0) {
        // The added life is the one that the lost-player path takes away. It also keeps a player
        // with 0 lives from being sent to the game over.
        AddLives(1);
        LevelChangeKind = LevelChange::PlayerLost;
    } else {
        DemoInputFlag = 0;
    }
}

// Lumitrack restarts without losing a life. Trial mode takes the lost-life path without looking at
// the count; the other modes do so only with a life left and otherwise end in the game over.
void RestartFromPauseMenu() {
    ResumeAllSounds();
    if (CurrentLevel == Level::Lumitrack) {
        GameState = PlayState::PauseRestart;
        FadeOutOfPlay();
    } else if (GameMode == GameModeId::Trial || !NoLifeLeft()) {
        GameState = PlayState::LifeLostPaused;
        FadeOutOfPlay();
    } else {
        GameState = PlayState::GameOver;
        StartFadeToBlack();
    }
    pdVibMxStop(0);
    EndPlayControl();
}

// The counterpart of what FadeInPlay turns on at its end: control, the stage timer and pausing.
// Call it when play is left, so that nothing reacts or counts during the fade.
void EndPlayControl() {
    DisableControl();
    StopStageTimer();
    DisablePause();
}

// Call it before entering FadeInPlay, which takes a nonzero step as the end of the fade; a step
// within the delay would hand over control at once. The limit of 16 keeps the loop finite.
void SkipFadeInDelay() {
    // The delay is a few passes; a fade that is not running ends the loop.
    for (int i = 0; i < 16 && StepFadeFromBlack() != 0 && ScreenFade.active != 0; ++i) {
    }
}

bool TryOpenPauseMenu() {
    // Start is ignored while pausing is disabled, during an event and while the picture is held.
    if (!(PlayerPads[0].pressed & kButtonStart) || !IsPauseAllowed() || IsEventRunning() || PresentHold != 0) {
        return false;
    }
    PlaySound(3, nullptr, 0, 0);
    PauseSelection = PauseMenuItem::Continue;
    GameState = PlayState::Pause;
    pdVibMxStop(0);
    PauseAllSounds();
    return true;
}

void ToggleHudOnButtons() {
    const PadState& pad = PlayerPads[0];
    // All the buttons of the mask must be held and at least one of them newly pressed. Holding the
    // combination therefore toggles the HUD once, not in every frame.
    if ((pad.pressed & kHudToggleButtons) && (pad.held & kHudToggleButtons) == kHudToggleButtons) {
        HudHidden = HudHidden ? 0 : 0xFF;
    }
}

// The stage is cleaned up while its heap still exists. Then the heap is rebuilt, followed by the
// task system and the thread list that depended on it, and music is started last.
void EnterContinueScreen() {
    CleanUpStage();
    ResetRingsAndCounter();
    GameOverChoice = 0;
    ContinueCountdown = kContinueFrames;
    InitGameHeap();
    InitTaskSystem();
    ResetThreadList(); // every thread lived in the heap just rebuilt
    InitMusic();
    PlayJingle(26);
    GameState = PlayState::Continue;
}

// Each frame without a confirm button uses up one count. From a countdown of 2, two frames are
// shown and the third leaves, as 0 is below 1. Confirming acts on the current choice: nonzero
// leaves, and 0 calls the mode's own function.
int32_t ContinueScreenFrame(int32_t (*choose)()) {
    const uint32_t pressed = MenuButtonsPressed();
    if (!(pressed & kConfirmButtons)) {
        if (ContinueCountdown-- < 1) {
            StopAllSounds();
            DestroyAllTasks();
            FreeGameOverTextures();
            GameState = PlayState::Entry;
            return ModeResult::Leave;
        }
        if (pressed & kChoiceFlipButtons) GameOverChoice ^= 1;
        GameOverScreen(GameOverChoice);
        RunTasksOnlyFrame();
        return ModeResult::Stay;
    }
    StopAllSounds();
    DestroyAllTasks();
    FreeGameOverTextures();
    // Set before the mode's function is called, so the next play frame begins at Entry unless that
    // function changes it.
    GameState = PlayState::Entry;
    if (GameOverChoice != 0) return ModeResult::Leave;
    SaveBuffer.bytes[SaveOffset::LastCharacter] = static_cast<uint8_t>(CurrentCharacter);
    return choose();
}

// Chooses between coming straight in and going through the title card. It reads PreviousLevel and
// CurrentLevel, so the move to the next level must be done first. With stageRules set, coming from
// any level between BossFirst and BossLast also skips the card.
uint16_t NextEntryState(bool stageRules) {
    if (PreviousLevel == Level::Past) return PlayState::FadeInStart;
    if (CurrentLevel == Level::Orlumbra && CurrentAct == 3) return PlayState::FadeInStart;
    // Leaving a boss comes straight in without a title card.
    if (stageRules && PreviousLevel >= Level::BossFirst && PreviousLevel <= Level::BossLast)
        return PlayState::FadeInStart;
    return PlayState::Entry;
}

// Costs a life and counts a retry, then rebuilds the tasks without loading resources. The old
// tasks are destroyed before StartStageTasks creates new ones, and the restart point is cleared.
// The caller still has to set GameState, and a mission also has to reload its set.
void RestartInPlace(bool mission) {
    if (mission) {
        StopStageForExit();
    } else {
        LeaveStage();
    }
    LevelChangeKind = LevelChange::None;
    AddLives(-1);
    ++StageRetryCount;
    DestroyAllTasks();
    ClearRestartPoint();
    ResetGravityVector();
    ResetStageTimer();
    // The timer stays stopped at its reset value until FadeInPlay ends and starts it.
    StopStageTimer();
    ResetLevelTaskPool();
    ResetRings();
    // The level's control and background tasks come with the stage tasks:
    // made once, so one of each runs after the restart.
    StartStageTasks();
    StartFadeFromBlack();
    SkipFadeInDelay();
}

void EnterThroughTitleCard() {
    const uint32_t clear = 0;
    SetFadeColor(&clear);
    // 0 means that the card has started. The picture is then held until the TitleCard state
    // releases it; any other result goes on without a card.
    if (StartTitleCard(1) == 0) {
        SetPresentHold(1);
        GameState = PlayState::TitleCard;
    } else {
        GameState = PlayState::FadeInStart;
    }
}

// Puts the shared play state back to its start: entry state, no pending level change, field map
// and pad screens reset. Reset tells the caller to give up the current play.
int32_t FinishResetRequest(bool suspendLateDraw) {
    GameState = PlayState::Entry;
    if (suspendLateDraw) SuspendLateDraw();
    LevelChangeKind = LevelChange::None;
    ResetFieldMap();
    PauseMenuPadConfig(2);
    PadConfigScreen(2);
    StopAllSounds();
    PauseAllSounds();
    return ModeResult::Reset;
}

bool DisplayWhileHeld() {
    // Any one of the three bits (2, 4 or 8) is enough.
    constexpr uint32_t kHeldButtons = 0xE;
    if (!(PlayerPads[0].held & kHeldButtons)) return false;
    DrawPauseFrame();
    return true;
}

int32_t QuitPlay() {
    CleanUpStage();
    GameOverChoice = 0;
    GameState = PlayState::Entry;
    return ModeResult::Leave;
}

// Replaces the progress in memory with the saved one and then selects the current character's
// story. The order matters: progress is reset before the save is loaded over it, and the start
// level is set last.
void ReloadStoryForContinue() {
    ResetRingsAndCounter();
    ResetGameProgress();
    SaveBuffer.bytes[SaveOffset::LastCharacter] = static_cast<uint8_t>(CurrentCharacter);
    ReadSaveFile();
    // Written again because reading the file can replace what the buffer held; the character being
    // played must win over the saved one.
    SaveBuffer.bytes[SaveOffset::LastCharacter] = static_cast<uint8_t>(CurrentCharacter);
    LoadProgressFromSave();
    // A save with 3 lives or fewer gets the count from ResetLives; 4 or more are kept.
    if (GetLives() < 4) ResetLives();
    SetStoryModeOn();
    SelectCharacterStory(CurrentCharacter);
    SetStoryStartLevel();
}
