/*
 * Runs the top-level mode machine. GameModeStep repeats RunMode until a mode is done for the
 * frame; RunMode runs the current mode's step, and ApplyModeResult turns the step's result into
 * the next GameMode with the resets, texture loads and present hold that go with it. MenuEntry and
 * MenuLoad carry requests into the menu mode. Where a path does both, textures are released before
 * ResetFrameState rebuilds the heap and the tasks. A notice window with its own countdown is kept
 * beside the modes.
 */
#include "core/game_mode.h"

#include "core/draw/drawing.h"
#include "core/game_random.h"
#include "core/game_state.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/main_loop.h"
#include "core/task.h"
#include "core/thread.h"
#include "events/event_runtime.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/menus.h"
#include "frontend/missions/missions.h"
#include "frontend/screens/screens.h"
#include "platform/input/game_input.h"
#include "platform/kv/system.h"
#include "platform/kv/texture_manager.h"
#include "platform/kv/timer.h"

uint8_t MenuEntry;
uint8_t MenuLoad;
uint8_t EndingFlag;
int32_t MovieIndex;
uint8_t SavingWindowOpen;
NoticeWindowState NoticeWindow;

namespace {

// Play mode for a level kind: 4 in an action stage, 5 in a hub field.
int32_t PlayModeFor(int32_t levelKind) { return levelKind == 2 ? 4 : 5; }

// Back to the menus from anywhere.
void FullResetToMenus(bool resetFrame) {
    ReleaseAllTextures();
    // Callers that have just rebuilt the frame state themselves pass false, as PlayResult does
    // after its demo movie.
    if (resetFrame) ResetFrameState();
    ResetGameForTitle();
    MenuEntry = 0;
    GameMode = 11;
}

// Leaves GameMode to the caller: mode 17 goes straight to 5, while mode 18 picks 4 or 5 from the
// level kind.
void StoryStart() {
    const uint16_t character = static_cast<uint16_t>(GetCurrentCharacter());
    ResetRingsAndCounter();
    // LoadProgressFromSave(); SetStoryModeOn()
    SetCurrentCharacter(character);
    // SelectCharacterStory(character); SetStoryStartLevel()
    PresentHold = 1;
    LoadLevelTexlists(0);
}

// Unlike StoryStart this also sets GameMode, so callers have nothing to add. It is reached from
// menu result 102 and from the tutorial screen when the menu selection was 2.
void MissionStart() {
    StartFadeFromSavedLevel();
    PresentHold = 1;
    const uint16_t character = static_cast<uint16_t>(GetCurrentCharacter());
    // LoadProgressFromSave(); SetStoryModeOn()
    SetCurrentCharacter(character);
    // SelectCharacterStory(character); SetStoryStartLevel()
    if (character == 2 || character == 5 || character == 6) {
        SetLevelAndAct(33, 0);
    } else {
        SetLevelAndAct(26, 3);
    }
    SetEntrance(0);
    // SetFieldTimeOfDay(0)
    LoadLevelTexlists(0);
    SetCurrentCharacter(character);
    ResetPlayState();
    ResetRingsAndCounter();
    GameMode = 10;
}

// Stage play of modes 4 and 9 and field play of mode 5 run their handlers
// here once those exist; until then play stays where it is.
int32_t RunStageHandler() { return 0; /* StageModeHandler() */ }
int32_t RunFieldHandler() { return 0; /* FieldModeHandler() */ }
int32_t RunMissionHandler() { return 0; /* MissionModeHandler() */ }

// Mode 11: leave play and open the menus. Returns true when mode 12 runs in
// the same frame.
bool EnterMenus() {
    // MenuLoad spreads a slow entry over two frames. With 0 the releases and the menu set-up run
    // at once and mode 12 follows in the same frame. With 1 the releases run, the loading screen
    // is shown, MenuLoad becomes 2 and the mode stays 11; the next frame skips the releases, sets
    // up the menus and puts MenuLoad back to 0.
    if (MenuLoad != 2) {
        // ReleaseStageFiles(4, 0, 5, 7, 6, 8, 9); free the hub-field message file
        ReleaseLevelTexlists();
        ReleaseAllTexlistSets();
        // ReleaseAllTexturesSafe()
        FillMotionSlots();
        // fcLoadFileModule("Advertise.rel")
        if (MenuLoad == 1) {
            ShowNowLoading();
            MenuLoad = 2;
            return false;
        }
    }
    AdvMenuModeInit(&MenuEntry);
    kvSetFrameInterval(1);
    GameMode = 12;
    // clear the stage loader's module byte; LoadLevelSoundBanks()
    if (MenuLoad == 2) {
        // Without this the next entry would still read 2 and skip its releases.
        MenuLoad = 0;
        return false;
    }
    return true;
}

void MenuResult(int32_t result) {
    // The first switch sorts out results that are no choice and sends -2 through the full reset;
    // the rest share one AdvMenuModeExit before the second switch acts on them. A new result needs
    // a case in both, or it is ignored here.
    switch (result) {
    case -2:
        FullResetToMenus(true);
        return;
    case -1: case 1: case 100: case 101: case 102: case 103: case 104: case 107:
        AdvMenuModeExit();
        break;
    default:
        return; // no choice yet
    }
    switch (result) {
    case -1:
        GameMode = 2;
        TitleModeInit();
        break;
    case 1:
        PresentHold = 1;
        LoadLevelTexlists(0);
        ResetPlayState();
        GameMode = 9;
        break;
    case 100:
        StartFadeFromSavedLevel();
        PresentHold = 1;
        LoadLevelTexlists(0);
        SetCurrentCharacter(static_cast<uint16_t>(GetCurrentCharacter()));
        ResetPlayState();
        ResetRingsAndCounter();
        ClearMissionFlagTable();
        GameMode = 9;
        break;
    case 101: GameMode = 17; break;
    case 102: MissionStart(); break;
    case 103: GameMode = 21; break;
    case 104: GameMode = 19; break;
    case 107:
        StartDemo();
        LoadLevelTexlists(0);
        // ResetPlayState returns the level kind: 2 leads to mode 4, any other value to mode 5.
        GameMode = PlayModeFor(ResetPlayState());
        break;
    }
}

// Results shared by the stage handler (mode 4) and the field handler (mode 5).
void PlayResult(int32_t result, bool field) {
    switch (result) {
    case -2:
        // clear the save request
        FullResetToMenus(true);
        break;
    case -1:
        ReleaseAllTextures();
        ResetFrameState();
        if (!field) FreeDemoInput();
        PlayMovieAfterDemoCycle();
        FullResetToMenus(false);
        break;
    // Results 1 and 2 swap between stage and field: 1 takes a stage to the field, 2 takes a field
    // to a stage. The result that names the mode already running changes nothing.
    case 1:
        if (!field) GameMode = 5;
        break;
    case 2:
        if (field) GameMode = 4;
        break;
    case 10:
        if (field) {
            ReleaseAllTextures();
            ResetFrameState();
            GameMode = 21;
        } else {
            // A stage only raises the flag; RunMode then does the same release, reset and move to
            // mode 21 once the saving notice has gone.
            EndingFlag = 1;
        }
        break;
    default:
        break;
    }
}

// One mode; returns true when the next mode runs in the same frame.
bool RunMode() {
    // Copied so that the result is judged by the mode that produced it, even if the step were to
    // change GameMode.
    const int32_t mode = GameMode;
    switch (mode) {
    case 1: return ApplyModeResult(mode, LogoModeStep());
    case 2: {
        PresentHold = 0;
        const int32_t r = TitleModeStep();
        UpdatePlayerInput();
        EnableControl();
        return ApplyModeResult(mode, r);
    }
    case 3: return ApplyModeResult(mode, DemoModeStep());
    case 4:
        if (EndingFlag) {
            // The ending waits until the saving notice is gone.
            if (SavingNoticeState == 0) {
                ReleaseAllTextures();
                ResetFrameState();
                EndingFlag = 0;
                GameMode = 21;
            }
            // The stage handler is skipped both during the wait and in the frame of the switch, so
            // play stands still and mode 21 begins on the next frame.
            return false;
        }
        return ApplyModeResult(mode, RunStageHandler());
    case 5: return ApplyModeResult(mode, RunFieldHandler());
    case 8: return ApplyModeResult(mode, PlayMovieScreen(static_cast<uint32_t>(MovieIndex)));
    case 9: return ApplyModeResult(mode, RunStageHandler());
    case 10: return ApplyModeResult(mode, RunMissionHandler());
    case 12: return ApplyModeResult(mode, AdvMenuModeStep());
    case 17:
        // fcLoadFileModule("summary.rel")
        return ApplyModeResult(mode, LoadScreenPages(0));
    case 18: return ApplyModeResult(mode, RunAdvScreenFade(0));
    case 20: return ApplyModeResult(mode, TutorialScreenStep(0));
    case 22: return ApplyModeResult(mode, EndScreenStep(0));
    // Modes with no step of their own, such as 11, 19, 21 and 24, come through here with 0; their
    // work is done inside ApplyModeResult.
    default: return ApplyModeResult(mode, 0);
    }
}

} // namespace

// What r means depends on the mode, and values a mode does not list leave it where it is. True
// asks for the new mode to run in the same frame, which the set-up modes 19, 21 and 24 do, as well
// as 11 without a loading screen and 17 on its way to 18.
bool ApplyModeResult(int32_t mode, int32_t r) {
    switch (mode) {
    case 0:
        ResetNewGameState();
        ClearModeSelectState();
        GameMode = 24;
        return false;
    case 1:
        if (r == 1) {
            SetFrameSkipMode(1, 1);
            ResetGameForTitle();
            MenuEntry = 0;
            GameMode = 11;
        } else if (r == 3) {
            SetFrameSkipMode(1, 1);
            MovieIndex = 0;
            GameMode = 8;
        }
        return false;
    case 2:
        if (r == 1) {
            PresentHold = 1;
            LoadLevelTexlists(0);
            GameMode = PlayModeFor(ResetPlayState());
        } else if (r == -1) {
            GameMode = 3;
            CreateStageSelectTask();
        }
        return false;
    case 3:
        if (r == 1) {
            LoadLevelTexlists(0);
            GameMode = PlayModeFor(ResetPlayState());
        }
        return false;
    case 4:
        PlayResult(r, false);
        return false;
    case 5:
        PlayResult(r, true);
        return false;
    case 8:
        // Zero does not mean "stay" here: it starts play, and any other value returns to the
        // menus.
        if (r != 0) {
            FullResetToMenus(false);
        } else {
            ReleaseAllTextures();
            ResetFrameState();
            PresentHold = 1;
            LoadLevelTexlists(0);
            GameMode = PlayModeFor(ResetPlayState());
        }
        return false;
    case 9:
        if (r == -2) {
            // clear the save request
            ReleaseAllTextures();
            ResetFrameState();
            SetPlayerInputFlag(2);
            // The frame state was rebuilt just above, so only the texture release and the title
            // reset are left to do.
            FullResetToMenus(false);
        } else if (r == 1 || r == -1) {
            SetPlayerInputFlag(2);
            // No release is needed at this point, because mode 11 frees the texture lists when
            // MenuLoad is not 2.
            MenuEntry = 2;
            GameMode = 11;
        }
        return false;
    case 10:
        if (r == -2) {
            // clear the save request
            FullResetToMenus(false);
        } else if (r == -1) {
            ReleaseAllTextures();
            ResetFrameState();
            MenuEntry = 1;
            GameMode = 11;
            SetPlayerInputFlag(2);
        }
        return false;
    case 11:
        return EnterMenus();
    case 12:
        MenuResult(r);
        return false;
    case 13:
    case 14:
        // Modes 13 and 14 take three frames to reach the logo: this one sets 23, the next sets 24,
        // and the third runs the logo's first set-up and mode 1 together.
        GameMode = 23;
        return false;
    case 17:
        // Anything but -1 moves on to mode 18 at once, 0 included; only -1 starts the story from
        // here.
        if (r != -1) {
            GameMode = 18;
            return true;
        }
        // The tests short-circuit, so movie 5 plays only for character 3 while event flag 74 is
        // clear. A negative movie result drops to the menus; otherwise the story starts as it does
        // for the others.
        if (GetCurrentCharacter() == 3 && GetEventFlag(74) == 0 && PlayMovieScreen(5) < 0) {
            FullResetToMenus(false);
            return false;
        }
        StoryStart();
        GameMode = 5;
        return false;
    case 18:
        if (r == 1) {
            StoryStart();
            GameMode = PlayModeFor(GetLevelKind());
        } else if (r == -1) {
            MenuEntry = 1;
            GameMode = 11;
        } else if (r == -2) {
            FullResetToMenus(false);
        }
        return false;
    case 19:
        // fcLoadFileModule("summary.rel")
        InitTutorialScreen(0);
        GameMode = 20;
        return true;
    case 20:
        if (r == 1) {
            if (MenuStartSelection == 2) {
                MissionStart();
            } else {
                GameMode = 17;
            }
        } else if (r == -1) {
            MenuEntry = 1;
            // Asks EnterMenus for the two-frame entry with the loading screen.
            MenuLoad = 1;
            GameMode = 11;
        } else if (r == -2) {
            FullResetToMenus(false);
        }
        return false;
    case 21:
        // fcLoadFileModule("summary.rel")
        InitEndScreen(0);
        // Drops a hold left by play, so that the end screen is presented.
        PresentHold = 0;
        SetFrameSkipMode(1, 1);
        kvSetFrameInterval(1);
        GameMode = 22;
        return true;
    case 22:
        if (r == 1) {
            LogoModeInit();
            GameMode = 1;
        } else if (r == -1) {
            SetFrameSkipMode(1, 1);
            MenuEntry = 1;
            GameMode = 11;
        } else if (r == -2) {
            SetFrameSkipMode(1, 1);
            FullResetToMenus(false);
        }
        return false;
    case 23:
        GameMode = 24;
        return false;
    case 24:
        LogoModeInitFirst();
        GameMode = 1;
        return true;
    case 26:
        SetClearColor(0xFF000022, 0xFF660000, 0xFF000000);
        ResetFrameState();
        ResetGameForTitle();
        GameMode = 11;
        return false;
    default: // 6, 7, 15, 16, 25 and unknown modes stay
        return false;
    }
}

int32_t GameModeStep() {
    // At most two modes run per frame, since each mode that is entered with true (1, 12, 18, 20,
    // 22) itself returns false. A new mode that returns true must also change GameMode, or this
    // loop does not end.
    while (RunMode()) {
    }
    DrawFadeRectLate();
    AddPlayTime();
    return 0;
}

void ReleaseAllTextures() {
    ReleaseLevelTexlists();
    ReleaseAllTexlistSets();
    // The cache is reset last, after the lists have been released. EnterMenus makes the two list
    // calls by itself and leaves the cache alone.
    kvResetTextureCache();
}

void ResetNewGameState() {
    // reset the save-file selection
    SetCurrentCharacter(0);
    ResetStageTimerAndPlayTime();
    ResetRingsAndCounter();
    ResetGameProgress();
    // clear the message-window state byte
    ResetPlayState();
    // clear the title screen's byte
    crt_srand(kGameRandomSeed);
}

// Tasks, threads and heap blocks from before this call are gone afterwards, so callers must not
// keep pointers to them. The random generator is seeded again with the same constant as for a new
// game, so its sequence restarts.
void ResetFrameState() {
    // RestoreVoiceVolume()
    SetDefaultZCompare(1);
    // pdVibMxStop(0)
    MenuDialogFlag = 0;
    PauseMenuWord = 0;
    // SuspendLateDraw(); ResetMusicState(); ResetVoiceState(); StopAllSounds();
    // StopSoundChannel(-1); StopWmaPlayer(0); StopWmaPlayer(1)
    ResetDrawState();
    // QueueMessageWindow(0)
    InitGameHeap();
    // Has to follow InitGameHeap, so that the task system starts on the rebuilt heap.
    InitTaskSystem();
    ResetThreadList(); // every thread lived in the heap just rebuilt
    // ReleaseStageFiles(0..9); reset the screen-page state; free the front end's
    // and the message system's library blocks; FogOn(default fog)
    crt_srand(kGameRandomSeed);
}

// ---- notices ----

void CreateNoticeWindow() {
    // A repeated call keeps the buffer and its text and only sets the timer again. If the
    // allocation fails the buffer stays null, and ShowNotice then does nothing.
    if (NoticeWindow.buffer == nullptr) {
        NoticeWindow.buffer = static_cast<char*>(kvMalloc(kNoticeBufferSize));
        if (NoticeWindow.buffer == nullptr) return;
        NoticeWindow.text = nullptr;
        // OpenMessageWindow(64, 400, 512, 40, 0xD0000030, buffer)
    }
    // One tick means the next UpdateNoticeWindow closes the window unless ShowNotice raises the
    // timer first.
    NoticeWindow.timer = 1;
}

void ShowNotice(const char* text) {
    if (NoticeWindow.buffer == nullptr || text == nullptr || text[0] == '\0') return;
    // Two ticks let the notice outlast one update; the second update without another ShowNotice
    // frees it. A caller therefore repeats the call for as long as the notice should stay.
    NoticeWindow.timer = 2;
    // Compares addresses, not characters: new words written into the same buffer do not cause a
    // new layout, while equal words at another address do.
    if (NoticeWindow.text != text) {
        // ClearMessageWindow(); SetMessageWindowText(text); RequestMessageWindowUpload()
        NoticeWindow.text = text;
        ++NoticeWindow.layouts;
    }
    // QueueMessageWindow(notice window)
}

void UpdateNoticeWindow() {
    if (NoticeWindow.timer <= 0) return;
    // The timer goes 2, 1, 0, and the buffer is freed only on reaching 0. Clearing both pointers
    // lets CreateNoticeWindow allocate again and keeps ShowNotice from using freed memory.
    if (--NoticeWindow.timer == 0 && NoticeWindow.buffer != nullptr) {
        // CloseMessageWindow(notice window)
        kvFree(NoticeWindow.buffer);
        NoticeWindow.buffer = nullptr;
        NoticeWindow.text = nullptr;
    }
}

void ShowSavingNotice() {
    if (!SavingWindowOpen) {
        // OpenMessageWindow(460, 40, 140, 80, 0xD0000028, late-draw text area) with "Now Saving..."
        SavingWindowOpen = 1;
    }
    // A hold of 1 would keep the notice off the screen. With 3 the frame is presented once and the
    // hold then continues as 2.
    if (PresentHold == 1) {
        // FogOff(); DrawRect2D(black, full screen, depth -1.0)
        PresentHold = 3;
    }
    // The notice may be asked for when no drawing is under way, so a frame is opened only if none
    // is open yet.
    if (!IsFrameDrawOpen()) {
        OpenFrameDraw();
        // ResetLateDraw(); SuspendLateDrawAlt()
    }
    // QueueMessageWindow(saving window)
}

// Produces a whole frame by itself, from OpenFrameDraw to EndFrame, without testing for an open
// one as ShowSavingNotice does; call it between frames.
void DrawNowLoadingFrame() {
    OpenFrameDraw();
    // ResetLateDraw(); loading font and colours; kvSetZCompare(3);
    // DrawText2D("Now Loading...", 640 * sx - 240, 480 * sy - 80, 1.0); kvSetZCompare(1);
    // FlushLateDraw(); DrawMessageWindows()
    CloseFrameDraw();
    EndFrame();
}

void ReleaseNowLoadingFont() {
    // the loading font is loaded with the message fonts
}
