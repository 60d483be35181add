/*
 * Runs the game as a state machine driven by a table. Each frame GameModeStep looks up the record
 * of GameMode, calls its step, and hands the result to the record's result handler, which chooses
 * the next mode through SetGameMode. A handler that returns true has the new mode run in the same
 * frame, so a set-up mode can pass straight into its screen. Shared helpers release textures,
 * reset the frame state and open the menus for the handlers that leave play. The rest manages the
 * notice, saving and loading windows, which have their own timers and flags beside the modes.
 */
#include "core/flow/game_mode.h"

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/play/play_handlers.h"
#include "core/flow/save/save_file.h"
#include "core/flow/sound_sets.h"
#include "core/flow/story/story.h"
#include "core/flow/story/story_state.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/files.h"
#include "core/load/texture_packs.h"
#include "core/message/message_window.h"
#include "core/message/text_font.h"
#include "core/story_flags.h"
#include "core/task.h"
#include "core/thread.h"
#include "events/event_runtime.h"
#include "events/stage_select.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/menus.h"
#include "frontend/missions/missions.h"
#include "frontend/screens/result.h"
#include "frontend/screens/screens.h"
#include "host/trace.h"
#include "platform/kv/device.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/texture_manager.h"
#include "platform/kv/timer.h"
#include "platform/kv/vibration.h"
#include "platform/sound/music.h"
#include "platform/sound/music_player.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_effects.h"

uint8_t MenuEntry;
// TutorialResult sets this to 1; EnterMenusResult moves it to 2 and, a frame later, back to 0.
uint8_t MenuLoad;
// Set by StoryPlayResult when a stage leads to the ending, and cleared by StoryStageStep when it
// moves on to EndingSetUp.
uint8_t EndingFlag;
int32_t MovieIndex;
uint8_t SavingWindowOpen;
MessageWindow SavingWindow;
NoticeWindowState NoticeWindow;

namespace {
// The saving window's pixels (a 256 x 128 texture and its alignment).
alignas(32) uint8_t SavingWindowBuffer[kSavingBufferSize];
} // namespace

namespace {

using Mode = GameModeId;

void SetMode(Mode mode) { SetGameMode(mode); }

// Play mode for a level kind: story play in an action stage or in a hub field.
Mode PlayModeFor(int32_t levelKind) { return levelKind == kLevelKindStage ? Mode::StoryStage : Mode::StoryField; }

// The menus do not open inside this call. The entry waits in MenuEntry until EnterMenusResult
// reads it.
void OpenMenusOn(uint8_t entry) {
    MenuEntry = entry;
    SetMode(Mode::EnterMenus);
}

// Back to the menus from anywhere.
void FullResetToMenus(bool resetFrame) {
    ReleaseAllTextures();
    // Pass false when the frame state has just been reset by the caller, as in the Leave case of
    // StoryPlayResult; otherwise the heap and tasks would be rebuilt twice.
    if (resetFrame) ResetFrameState();
    ResetGameForTitle();
    OpenMenusOn(MenuEntryScreen::AfterReset);
}

// The chosen character is read before LoadProgressFromSave and set again after it, so the choice
// holds whatever the load does to it. The mode is left to the caller: StorySummaryResult takes
// StoryField, SummaryFadeResult decides by level kind.
void StoryStart() {
    const uint16_t character = static_cast<uint16_t>(GetCurrentCharacter());
    ResetRingsAndCounter();
    LoadProgressFromSave();
    SetStoryModeOn();
    SetCurrentCharacter(character);
    SelectCharacterStory(character);
    SetStoryStartLevel();
    SetPresentHold(1);
    LoadLevelTexlists(0);
}

// Keeps the character across the load as StoryStart does, but then replaces the start level and
// sets the mode itself.
void MissionStart() {
    StartFadeFromSavedLevel();
    SetPresentHold(1);
    const uint16_t character = static_cast<uint16_t>(GetCurrentCharacter());
    LoadProgressFromSave();
    SetStoryModeOn();
    SetCurrentCharacter(character);
    SelectCharacterStory(character);
    SetStoryStartLevel();
    // This has to follow SetStoryStartLevel, because it overrides the level chosen there. Torvy,
    // Ryn and Q702 begin in act 0 of Orlumbra, the others in act 3 of VellgroveFirst.
    if (character == Character::Torvy || character == Character::Ryn || character == Character::Q702) {
        SetLevelAndAct(Level::Orlumbra, 0);
    } else {
        SetLevelAndAct(Level::VellgroveFirst, 3);
    }
    SetEntrance(0);
    SetFieldTimeOfDay(0);
    LoadLevelTexlists(0);
    SetCurrentCharacter(character);
    ResetPlayState();
    ResetRingsAndCounter();
    SetMode(Mode::Mission);
}

// Start play in the stage or field of the current level.
void StartPlay() {
    LoadLevelTexlists(0);
    // ResetPlayState returns the level kind, so the play state is already reset when PlayModeFor
    // turns that kind into StoryStage or StoryField. The level must be set before StartPlay is
    // called.
    SetMode(PlayModeFor(ResetPlayState()));
}

// ---- mode steps: one frame of the mode's screen or handler ----

int32_t StageHandlerStep() { return StageModeHandler(); }
int32_t FieldHandlerStep() { return FieldModeHandler(); }
int32_t MissionHandlerStep() { return MissionModeHandler(); }

// The result is held back until input and control are updated, so both also happen on the frame in
// which the title screen ends.
int32_t TitleStep() {
    SetPresentHold(0);
    const int32_t r = TitleModeStep();
    UpdatePlayerInput();
    EnableControl();
    return r;
}

// Story stage play; while the ending flag is set the handler does not run and
// the ending waits until the saving notice is gone.
int32_t StoryStageStep() {
    if (!EndingFlag) return StageHandlerStep();
    // The clean-up waits together with the mode change, since ResetFrameState stops the sounds and
    // rebuilds the heap and the task system.
    if (SavingNoticeState == 0) {
        ReleaseAllTextures();
        ResetFrameState();
        EndingFlag = 0;
        SetMode(Mode::EndingSetUp);
    }
    // Stay is returned even when EndingSetUp was just set. StoryPlayResult does nothing for Stay,
    // so the new mode is not overwritten and runs in the next frame.
    return ModeResult::Stay;
}

// The menus' emulator hand-off runs the handheld-console shell among the
// menu tasks.
int32_t MenusStep() { return AdvMenuModeStep(); }

int32_t MovieStep() { return PlayMovieScreen(static_cast<uint32_t>(MovieIndex)); }

int32_t StorySummaryStep() {
    fcLoadFileModule("summary.rel");
    return LoadScreenPages(0);
}

int32_t SummaryFadeStep() { return RunAdvScreenFade(0); }
int32_t TutorialStep() { return TutorialScreenStep(0); }
int32_t EndingStep() { return EndScreenStep(0); }

// ---- result handlers: the next mode; true runs it in the same frame ----

bool StartResult(int32_t) {
    // Start has no step, so this handler is called with Stay and ignores it. The same holds for
    // the other records without a step.
    ResetNewGameState();
    ClearModeSelectState();
    SetMode(Mode::FirstLogo);
    return false;
}

// A result other than these two changes nothing, and the logo step is called again in the next
// frame.
bool LogoResult(int32_t r) {
    if (r == LogoResult::ToMenus) {
        SetFrameSkipMode(1, 1);
        ResetGameForTitle();
        OpenMenusOn(MenuEntryScreen::AfterReset);
    } else if (r == LogoResult::ToMovie) {
        SetFrameSkipMode(1, 1);
        MovieIndex = 0;
        SetMode(Mode::Movie);
    }
    return false;
}

// StageSelect is -1, the same number as ModeResult::Leave, so the title's results must be read
// with their own names here.
bool TitleResult(int32_t r) {
    if (r == TitleResult::StartPlay) {
        SetPresentHold(1);
        StartPlay();
    } else if (r == TitleResult::StageSelect) {
        // The choice is made by a task while Demo is the mode; DemoResult starts play when the
        // demo step returns Done.
        SetMode(Mode::Demo);
        CreateStageSelectTask();
    }
    return false;
}

bool DemoResult(int32_t r) {
    if (r == ModeResult::Done) StartPlay();
    return false;
}

// Results shared by story play in a stage and in a field.
void StoryPlayResult(int32_t result, bool field) {
    switch (result) {
    case ModeResult::Reset:
        ClearSaveRequest();
        FullResetToMenus(true);
        break;
    case ModeResult::Leave:
        // The state is reset before PlayMovieAfterDemoCycle, so FullResetToMenus is told not to do
        // it again. Demo input is freed on the stage path only.
        ReleaseAllTextures();
        ResetFrameState();
        if (!field) FreeDemoInput();
        PlayMovieAfterDemoCycle();
        FullResetToMenus(false);
        break;
    // ToField is 1, the same value as Done, so a stage handler that returns Done also leads to the
    // field. A request for the kind of play already running is ignored: a field drops ToField and
    // a stage drops ToStage.
    case PlayResult::ToField:
        if (!field) SetMode(Mode::StoryField);
        break;
    case PlayResult::ToStage:
        if (field) SetMode(Mode::StoryStage);
        break;
    case PlayResult::ToEnding:
        // A field goes to the ending at once. A stage only raises EndingFlag, which makes
        // StoryStageStep wait for the saving notice.
        if (field) {
            ReleaseAllTextures();
            ResetFrameState();
            SetMode(Mode::EndingSetUp);
        } else {
            EndingFlag = 1;
        }
        break;
    default:
        break;
    }
}

bool StoryStageResult(int32_t r) {
    StoryPlayResult(r, false);
    return false;
}

bool StoryFieldResult(int32_t r) {
    StoryPlayResult(r, true);
    return false;
}

// Stay does not keep this mode: 0 starts play in the current level, and every other result goes to
// the menus. Both branches set a new mode, so the movie step runs once per visit.
bool MovieResult(int32_t r) {
    if (r != ModeResult::Stay) {
        FullResetToMenus(false);
    } else {
        ReleaseAllTextures();
        ResetFrameState();
        SetPresentHold(1);
        StartPlay();
    }
    return false;
}

// Done and Leave release nothing here; unless MenuLoad is 2, EnterMenusResult releases the level's
// files and textures on the way into the menus.
bool TrialResult(int32_t r) {
    if (r == ModeResult::Reset) {
        ClearSaveRequest();
        ReleaseAllTextures();
        ResetFrameState();
        SetPlayerInputFlag(2);
        FullResetToMenus(false);
    } else if (r == ModeResult::Done || r == ModeResult::Leave) {
        SetPlayerInputFlag(2);
        OpenMenusOn(MenuEntryScreen::AfterTrial);
    }
    return false;
}

// Leave opens the menus on the after-play entry, while Reset opens them on the after-reset entry
// through FullResetToMenus. Stay and Done set no mode, so the mission goes on.
bool MissionResult(int32_t r) {
    // Leaving with the mission card open closes it.
    if ((r == ModeResult::Reset || r == ModeResult::Leave) && IsMissionCardActive()) CloseMissionCard();
    if (r == ModeResult::Reset) {
        ClearSaveRequest();
        FullResetToMenus(false);
    } else if (r == ModeResult::Leave) {
        ReleaseAllTextures();
        ResetFrameState();
        OpenMenusOn(MenuEntryScreen::AfterPlay);
        SetPlayerInputFlag(2);
    }
    return false;
}

// Leave play and open the menus.
bool EnterMenusResult(int32_t) {
    // With MenuLoad 0 the level is released, the menus are set up and their first step runs in the
    // same frame. With 1 the level is released, the loading picture is shown and the frame ends
    // with MenuLoad at 2. The mode is still EnterMenus, so the next frame returns here, skips the
    // release and finishes the job.
    if (MenuLoad != 2) {
        // Kinds 1, 2 and 3 are left alone here, whereas ResetFrameState releases all ten kinds
        // from 0 to 9.
        for (uint32_t kind : {4u, 0u, 5u, 7u, 6u, 8u, 9u}) ReleaseStageFiles(kind);
        FreeFieldMessageBuffer();
        ReleaseLevelTexlists();
        ReleaseAllTexlistSets();
        ReleaseAllTexturesSafe();
        FillMotionSlots();
        fcLoadFileModule("Advertise.rel");
        if (MenuLoad == 1) {
            ShowNowLoading();
            MenuLoad = 2;
            return false;
        }
    }
    // The second byte keeps the "Now Loading..." overlay that was put up.
    uint8_t entry[2] = {MenuEntry, static_cast<uint8_t>(MenuLoad == 2 ? 1 : 0)};
    // Example: leaving the tutorial gives MenuEntry 1 and MenuLoad 2, so the bytes are 1 and 1. A
    // return after a reset with MenuLoad 0 gives 0 and 0.
    AdvMenuModeInit(entry);
    kvSetFrameInterval(1);
    SetMode(Mode::Menus);
    // The stage loader's module byte has nothing to clear here: modules are
    // linked in and never loaded.
    LoadLevelSoundBanks();
    // After a loading picture the menus' first step waits for the next frame, and MenuLoad goes
    // back to 0 so that the next visit releases its level again.
    if (MenuLoad == 2) {
        MenuLoad = 0;
        return false;
    }
    return true;
}

// Every choice handled in the switch calls AdvMenuModeExit before it prepares the next mode. Reset
// is taken out first and goes through the full reset instead.
bool MenusResult(int32_t result) {
    if (result == ModeResult::Reset) {
        FullResetToMenus(true);
        return false;
    }
    switch (result) {
    case ModeResult::Leave:
        AdvMenuModeExit();
        SetMode(Mode::Title);
        // The title has no set-up mode, so its set-up is done here, before TitleStep runs in the
        // next frame.
        TitleModeInit();
        break;
    case MenuResult::Trial:
        AdvMenuModeExit();
        SetPresentHold(1);
        LoadLevelTexlists(0);
        ResetPlayState();
        ClearBossTimeTable();
        SetMode(Mode::Trial);
        break;
    case MenuResult::TrialFromSave:
        AdvMenuModeExit();
        StartFadeFromSavedLevel();
        SetPresentHold(1);
        LoadLevelTexlists(0);
        // Setting the character to itself still has effects: SetCurrentCharacter loads the motion
        // module again, rereads the lives from the save buffer and empties the pickup queue.
        SetCurrentCharacter(static_cast<uint16_t>(GetCurrentCharacter()));
        ResetPlayState();
        ResetRingsAndCounter();
        ClearMissionFlagTable();
        ClearBossTimeTable();
        SetMode(Mode::Trial);
        break;
    case MenuResult::Story:
        AdvMenuModeExit();
        SetMode(Mode::StorySummary);
        break;
    case MenuResult::Mission:
        AdvMenuModeExit();
        MissionStart();
        break;
    case MenuResult::Ending:
        AdvMenuModeExit();
        SetMode(Mode::EndingSetUp);
        break;
    case MenuResult::Tutorial:
        AdvMenuModeExit();
        SetMode(Mode::TutorialSetUp);
        break;
    case MenuResult::AttractDemo:
        AdvMenuModeExit();
        // StartPlay uses whatever level is current when it is called, so StartDemo has to come
        // first.
        StartDemo();
        StartPlay();
        break;
    default:
        break; // no choice yet
    }
    return false;
}

bool NotEnteredResult(int32_t) {
    SetMode(Mode::Restart);
    return false;
}

// Both ways out leave this mode, so its step runs once per visit. Leave skips the fade and starts
// the story at once; any other result goes through SummaryFade in the same frame.
bool StorySummaryResult(int32_t r) {
    if (r != ModeResult::Leave) {
        SetMode(Mode::SummaryFade);
        return true;
    }
    // The conditions are tested from left to right, so the movie is played only for Brakklod and
    // only until the story flag is set. A negative result gives up the start and returns to the
    // menus.
    if (GetCurrentCharacter() == Character::Brakklod && GetEventFlag(StoryFlag::BrakklodStoryComplete) == 0 &&
        PlayMovieScreen(5) < 0) {
        FullResetToMenus(false);
        return false;
    }
    StoryStart();
    SetMode(Mode::StoryField);
    return false;
}

bool SummaryFadeResult(int32_t r) {
    if (r == ModeResult::Done) {
        // StoryStart must run before GetLevelKind, because it sets the start level from which the
        // kind is read.
        StoryStart();
        SetMode(PlayModeFor(GetLevelKind()));
    } else if (r == ModeResult::Leave) {
        OpenMenusOn(MenuEntryScreen::AfterPlay);
    } else if (r == ModeResult::Reset) {
        FullResetToMenus(false);
    }
    return false;
}

bool TutorialSetUpResult(int32_t) {
    fcLoadFileModule("summary.rel");
    InitTutorialScreen(0);
    SetMode(Mode::Tutorial);
    // True lets TutorialStep run in this same frame, directly after the screen was initialised.
    return true;
}

bool TutorialResult(int32_t r) {
    if (r == ModeResult::Done) {
        // Done carries on with what was chosen in the menus: a mission starts directly, anything
        // else goes to the story summary.
        if (ModeSelectState.menuKind == MenuKind::Mission) {
            MissionStart();
        } else {
            SetMode(Mode::StorySummary);
        }
    } else if (r == ModeResult::Leave) {
        // Asks EnterMenusResult to show the loading picture first; no other line in this unit sets
        // 1.
        MenuLoad = 1;
        OpenMenusOn(MenuEntryScreen::AfterPlay);
    } else if (r == ModeResult::Reset) {
        FullResetToMenus(false);
    }
    return false;
}

bool EndingSetUpResult(int32_t) {
    fcLoadFileModule("summary.rel");
    InitEndScreen(0);
    SetPresentHold(0);
    SetFrameSkipMode(1, 1);
    kvSetFrameInterval(1);
    SetMode(Mode::Ending);
    return true;
}

// Done returns to Logo without passing through FirstLogo, so LogoModeInit is called here. On that
// path SetFrameSkipMode is left to LogoResult, which calls it when the logo ends.
bool EndingResult(int32_t r) {
    if (r == ModeResult::Done) {
        LogoModeInit();
        SetMode(Mode::Logo);
    } else if (r == ModeResult::Leave) {
        SetFrameSkipMode(1, 1);
        OpenMenusOn(MenuEntryScreen::AfterPlay);
    } else if (r == ModeResult::Reset) {
        SetFrameSkipMode(1, 1);
        FullResetToMenus(false);
    }
    return false;
}

bool RestartResult(int32_t) {
    SetMode(Mode::FirstLogo);
    return false;
}

bool FirstLogoResult(int32_t) {
    LogoModeInitFirst();
    SetMode(Mode::Logo);
    return true;
}

bool ResetToMenusResult(int32_t) {
    SetClearColor(0xFF000022, 0xFF660000, 0xFF000000);
    ResetFrameState();
    ResetGameForTitle();
    OpenMenusOn(MenuEntryScreen::AfterReset);
    return false;
}

// One record per mode: its name in traces, the frame's step (none: the
// result is Stay) and what its result leads to (none: the mode stays).
struct ModeRecord {
    const char* name;
    int32_t (*step)();
    bool (*onResult)(int32_t result);
};

// The row number is the numeric value of GameModeId, so the rows must keep the order of the enum:
// StoryStage is 4 and stands in row 4. A new mode needs a row here and a higher kGameModeCount. A
// forgotten row at the end would compile and leave a record of null pointers.
constexpr ModeRecord kModeTable[kGameModeCount] = {
    {"Start", nullptr, StartResult},
    {"Logo", LogoModeStep, LogoResult},
    {"Title", TitleStep, TitleResult},
    {"Demo", DemoModeStep, DemoResult},
    {"StoryStage", StoryStageStep, StoryStageResult},
    {"StoryField", FieldHandlerStep, StoryFieldResult},
    {"Idle6", nullptr, nullptr},
    {"Idle7", nullptr, nullptr},
    {"Movie", MovieStep, MovieResult},
    {"Trial", StageHandlerStep, TrialResult},
    {"Mission", MissionHandlerStep, MissionResult},
    {"EnterMenus", nullptr, EnterMenusResult},
    {"Menus", MenusStep, MenusResult},
    {"Unused13", nullptr, NotEnteredResult},
    {"Unused14", nullptr, NotEnteredResult},
    {"Idle15", nullptr, nullptr},
    {"Idle16", nullptr, nullptr},
    {"StorySummary", StorySummaryStep, StorySummaryResult},
    {"SummaryFade", SummaryFadeStep, SummaryFadeResult},
    {"TutorialSetUp", nullptr, TutorialSetUpResult},
    {"Tutorial", TutorialStep, TutorialResult},
    {"EndingSetUp", nullptr, EndingSetUpResult},
    {"Ending", EndingStep, EndingResult},
    {"Restart", nullptr, RestartResult},
    {"FirstLogo", nullptr, FirstLogoResult},
    {"Idle25", nullptr, nullptr},
    {"ResetToMenus", nullptr, ResetToMenusResult},
};

// Index 26 gives the last record, while -1 and 27 give null, which the callers treat as a mode
// that does nothing.
const ModeRecord* RecordOf(GameModeId mode) {
    const auto index = static_cast<int32_t>(mode);
    return index >= 0 && index < kGameModeCount ? &kModeTable[index] : nullptr;
}

// One mode; returns true when the next mode runs in the same frame. Unknown
// modes stay.
bool RunMode() {
    // The mode is copied first because a step may change GameMode itself, as StoryStageStep does.
    // The result must still go to the handler of the mode that produced it.
    const GameModeId mode = GameMode;
    const ModeRecord* record = RecordOf(mode);
    if (record == nullptr) return false;
    const int32_t result = record->step ? record->step() : ModeResult::Stay;
    return ApplyModeResult(mode, result);
}

} // namespace

const char* GameModeName(GameModeId mode) {
    const ModeRecord* record = RecordOf(mode);
    return record != nullptr ? record->name : "Unknown";
}

void SetGameMode(GameModeId mode) {
    // The test compares with the old mode, so it must come before the store. Setting the same mode
    // again leaves no trace event.
    if (mode != GameMode && host::trace::enabled()) host::trace::event("mode", GameModeName(mode));
    GameMode = mode;
}

bool ApplyModeResult(GameModeId mode, int32_t result) {
    const ModeRecord* record = RecordOf(mode);
    // The idle modes have no handler, so they last until something else sets the mode.
    if (record == nullptr || record->onResult == nullptr) return false;
    return record->onResult(result);
}

int32_t GameModeStep() {
    // Runs a chain of modes in one frame: EndingSetUp returns true, then Ending runs and returns
    // false. A handler that returned true without changing the mode would be run again at once, so
    // true must go with a mode change.
    while (RunMode()) {
    }
    // The fade comes after the modes have run, and play time is added once per frame however many
    // modes ran in it.
    DrawFadeRectLate();
    AddPlayTime();
    return 0;
}

// The owners of textures let go of them first, and the texture cache is reset last.
void ReleaseAllTextures() {
    ReleasePauseMenuTextures();
    ReleaseLevelTexlists();
    ReleaseAllTexlistSets();
    kvResetTextureCache();
}

void ResetNewGameState() {
    ResetSaveFileSelection();
    // Character 0 is also the one whose unlock flag ResetGameProgress sets again after it has
    // cleared all flags.
    SetCurrentCharacter(0);
    ResetStageTimerAndPlayTime();
    ResetRingsAndCounter();
    ResetGameProgress();
    MessageSequenceBusy = 0;
    ResetPlayState();
    // The title screen's byte cleared at this point has no name in the data, so none is kept.
    crt_srand(kGameRandomSeed);
}

// Silences and empties what is running before the heap and the task system are rebuilt. Callers
// such as FullResetToMenus release the textures before they come here.
void ResetFrameState() {
    RestoreVoiceVolume();
    SetDefaultZCompare(1);
    pdVibMxStop(0);
    MenuDialogFlag = 0;
    PauseMenuWord = 0;
    SuspendLateDraw();
    ResetMusicState();
    ResetVoiceState();
    StopAllSounds();
    StopSoundChannel(-1);
    StopWmaPlayer(0);
    StopWmaPlayer(1);
    ResetDrawState();
    QueueMessageWindow(nullptr);
    // Pointers into the game heap are stale from here on, so the message queue and the draw state
    // are reset above this line.
    InitGameHeap();
    InitTaskSystem();
    ResetThreadList(); // every thread lived in the heap just rebuilt
    for (uint32_t kind = 0; kind <= 9; ++kind) ReleaseStageFiles(kind);
    // The front end's screen-page state and its two library-heap blocks freed at this point have no
    // name in the data, so none is kept.
    FogOn();
    // Seeding with the same constant makes the random sequence start from the same point after
    // each reset.
    crt_srand(kGameRandomSeed);
}

// ---- notices ----

void CreateNoticeWindow() {
    // A null buffer is the mark of a closed window, so an open window is kept and only its timer
    // is set again. If the allocation fails the buffer stays null, and ShowNotice then returns
    // without drawing.
    if (NoticeWindow.buffer == nullptr) {
        NoticeWindow.buffer = static_cast<char*>(kvMalloc(kNoticeBufferSize));
        if (NoticeWindow.buffer == nullptr) return;
        NoticeWindow.text = nullptr;
        OpenMessageWindow(&NoticeWindow.window, 64, 400, 512, 40, kNoticeTextureId, NoticeWindow.buffer);
    }
    // With 1 the next UpdateNoticeWindow closes the window, unless ShowNotice raises the timer
    // first.
    NoticeWindow.timer = 1;
}

void ShowNotice(const char* text) {
    if (NoticeWindow.buffer == nullptr || text == nullptr || text[0] == '\0') return;
    // With 2 the window outlives one update: the timer falls to 1 and the window stays, then a
    // second update without a ShowNotice brings it to 0 and closes it.
    NoticeWindow.timer = 2;
    // Pointers are compared, not characters, so a text shown for many frames is laid out once. A
    // caller that rewrites its text at the same address would keep the old picture, so each new
    // text needs an address of its own.
    if (NoticeWindow.text != text) {
        ClearMessageWindow(&NoticeWindow.window);
        SetMessageWindowText(&NoticeWindow.window, text);
        RequestMessageWindowUpload(&NoticeWindow.window);
        NoticeWindow.text = text;
        ++NoticeWindow.layouts;
    }
    QueueMessageWindow(&NoticeWindow.window);
}

void UpdateNoticeWindow() {
    if (NoticeWindow.timer <= 0) return;
    if (--NoticeWindow.timer == 0 && NoticeWindow.buffer != nullptr) {
        // The window was opened on this buffer, so it is closed before the memory is freed.
        // Clearing the text pointer makes the next window lay out its text even when the pointer
        // is the same as before.
        CloseMessageWindow(&NoticeWindow.window);
        kvFree(NoticeWindow.buffer);
        NoticeWindow.buffer = nullptr;
        NoticeWindow.text = nullptr;
    }
}

// The pixels live in a static buffer, so nothing is allocated. Opening and laying out happen on
// the first call only; later calls just queue the window until CloseSavingWindow clears the flag.
void ShowSavingNotice() {
    if (!SavingWindowOpen) {
        OpenMessageWindow(&SavingWindow, 460, 40, 140, 80, kSavingTextureId, SavingWindowBuffer);
        SetMessageWindowText(&SavingWindow, "Now Saving...");
        SavingWindowOpen = 1;
    }
    // A hold of 1 gets a black rectangle over the whole screen, for example 1280 by 960 when both
    // scales are 2. The hold then becomes 3, so this branch is not taken again for the same hold.
    if (PresentHold == 1) {
        FogOff();
        DrawRect2D(0.0f, 0.0f, 640.0f * ScreenScaleX, 480.0f * ScreenScaleY, -1.0f, 0xFF000000);
        SetPresentHold(3);
    }
    // The frame is opened only when it is not open yet, so the notice can be asked for before or
    // after other drawing has begun.
    if (!IsFrameDrawOpen()) {
        OpenFrameDraw();
        ResetLateDraw();
        SuspendLateDrawAlt();
    }
    QueueMessageWindow(&SavingWindow);
}

void CloseSavingWindow() {
    // Repeated calls do nothing. The buffer is static, so there is nothing to free.
    if (!SavingWindowOpen) return;
    CloseMessageWindow(&SavingWindow);
    SavingWindowOpen = 0;
}

// Opens, draws, closes and ends a whole frame by itself, so a caller should not be in the middle
// of drawing one.
void DrawNowLoadingFrame() {
    OpenFrameDraw();
    ResetLateDraw();
    SetTextFont(&NowLoadingFont);
    SetTextStyle(&NowLoadingStyle);
    SetTextColors4(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    kvSetZCompare(3);
    // The offsets are not scaled, so the text starts the same number of pixels from the right and
    // bottom edges: at scale 1 it starts at 400, 400 and at scale 2 at 1040, 880.
    DrawText2D("Now Loading...", 640.0f * ScreenScaleX - 240.0f, 480.0f * ScreenScaleY - 80.0f, 1.0f);
    kvSetZCompare(1);
    FlushLateDraw();
    DrawMessageWindows();
    CloseFrameDraw();
    EndFrame();
}

void ReleaseNowLoadingFont() { ReleaseTextFont(&NowLoadingFont); }
