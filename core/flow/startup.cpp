/*
 * Brings the program up, runs the main loop and takes everything down again, with GameMain as the
 * single path through it. It first installs tables of callbacks through which task, sound, file,
 * input and drawing code reach game state. The settings are then read and copied into globals and
 * GameLibrarySettings, which must be filled before kvInit receives its address. Once kvInit has
 * run, the main window is found by title and its messages are routed through GameWindowProc, which
 * keeps the shared quit and active flags up to date. Input and stage data are set up after that,
 * and shut-down follows when MainLoop returns.
 */
#include "core/flow/startup.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "bosses/robots/model_files/zero_model_file.h"
#include "bosses/robots/q701r/q701r.h"
#include "bosses/robots/q705/q705.h"
#include "bosses/robots/zero/zero.h"
#include "core/bind/startup_binding.h"
#include "core/draw/drawing.h"
#include "core/draw/stage_lights.h"
#include "core/draw/late_draw.h"
#include "core/flow/game_state.h"
#include "core/load/files.h"
#include "core/flow/game_mode.h"
#include "frontend/missions/missions.h"
#include "characters/brakklod/brakklod.h"
#include "characters/gub/gub.h"
#include "characters/zibex/zibex.h"
#include "core/flow/story/story.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/flow/main_loop.h"
#include "core/message/fonts.h"
#include "core/message/message_window.h"
#include "core/settings.h"
#include "core/flow/story/story_state.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "core/draw/scene_state.h"
#include "core/load/files.h"
#include "events/event_sound.h"
#include "events/objects/effects/movers.h"
#include "events/player_control.h"
#include "fields/clip_level.h"
#include "fields/field_control.h"
#include "fields/people/people.h"
#include "frontend/menus/menus.h"
#include "frontend/missions/mission_objects.h"
#include "core/ids.h"
#include "frontend/screens/demo.h"
#include "frontend/screens/screens.h"
#include "frontend/screens/tutorial.h"
#include "garden/core/main_task.h"
#include "host/os/com.h"
#include "host/os/drives.h"
#include "host/os/files.h"
#include "host/os/message_box.h"
#include "host/os/module.h"
#include "host/window/window.h"
#include "objects/level_rows.h"
#include "objects/set_manager.h"
#include "platform/kv/controller_ports.h"
#include "platform/kv/debug_text.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/display.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/system.h"
#include "platform/kv/texture_manager.h"
#include "platform/kv/timer.h"
#include "platform/kv/window.h"
#include "platform/sound/music.h"
#include "platform/sound/music_player.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_game_link.h"
#include "stages/cindrel/cindrel.h"
#include "stages/cindrel/stage_data.h"
#include "stages/vinecrypt/stage_data.h"
#include "stages/glacimor/stage_data.h"
#include "bosses/murko/form2/murko2_level.h"
#include "bosses/murko/form4/murko4.h"
#include "bosses/murko/form6/murko6_level.h"
#include "bosses/murko/final/perfect_murko.h"
#include "bosses/robots/q701/q701.h"
#include "bosses/machines/stompax/stompax.h"
#include "bosses/machines/coilrax/coilrax.h"
#include "bosses/machines/stingrax/stingrax.h"
#include "bosses/robots/companion/companion.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"
#include "stages/dunmarro/stage_data.h"
#include "stages/aerolune/stage_data.h"
#include "stages/gusteryn/stage_data.h"
#include "stages/nimbrel/nimbrel.h"
#include "stages/lumifair/attractions/attractions.h"
#include "stages/lumifair/stage_data.h"
#include "stages/lumitrack/lumitrack.h"
#include "stages/rushvane/stage_data.h"
#include "stages/tidemarl/stage_data.h"
#include "stages/tidemarl/tidemarl.h"
#include "stages/steamvault/stage_data.h"
#include "player/collision/collision_info.h"

// Raised through RequestQuit, which GameWindowProc calls on WM_DESTROY; read through
// IsQuitRequested.
int32_t QuitFlag = 0;
// Starts at 1 because GameWindowProc is hooked in only after kvInit, so an activation message sent
// before that is not seen here.
int32_t WindowActiveFlag = 1;
static HWND GameMainWindow = nullptr;  // the main window, found by its title
// The procedure the window had before GameMain replaced it. GameWindowProc hands each message on
// to it.
WNDPROC PreviousWindowProc = nullptr;
// Drive root including its trailing backslash, such as "D:\", or empty when FindDataCdDrive finds
// no matching disc.
char SoundDataRoot[260];
// Held from GameMain's start to its end; null when the load failed or after it has been freed.
static HMODULE ImeLibrary = nullptr;

// Filled by position, so a new field in the struct shifts the values after it. GameMain overwrites
// the entries marked as coming from the settings file before kvInit; the product name must match
// the window title, since FindWindowA searches for it.
LibrarySettings GameLibrarySettings = {
    "KESTROVAN", "ZibexiaDXPC", ".\\SYSTEM", "BUP\\",
    1,          // windowed; from the settings file
    0x31, 5,
    3,          // frame interval; from the settings file
    1.0f, 0.85f,
    {8000, 4000, 8000, 12000, 24000, 4000, 4000, 12000, 32000},
    0,
    640, 480,   // back buffer; from the settings file
};

// The notice shown when the music reader is missing: entry 0 of each table.
static const char* const MediaPlayerNoticeTexts[5] = {
    "윈도우즈 미디어 플레이어9가 설치 되어있지 않으므로,\n일부 사운드가 들리지 않을 수도 있습니다\n\n"
    "DISC1에 들어있는 윈도우즈 미디어 플레이어9를 설치해 주십시오",
    "Windows Media Player 9 is not installed in your computer.\nSome of the sound will be silent.\n"
    "You can install Windows Media Player 9 from Disc 1.\n",
    "Windows Media Player 9 is not installed in your computer.\nSome of the sound will be silent.\n"
    "You can install Windows Media Player 9 from Disc 1.\n",
    "Windows Media Player 9 is not installed in your computer.\nSome of the sound will be silent.\n"
    "You can install Windows Media Player 9 from Disc 1.\n",
    "Windows Media Player 9 is not installed in your computer.\nSome of the sound will be silent.\n"
    "You can install Windows Media Player 9 from Disc 1.\n",
};
// Indexed like MediaPlayerNoticeTexts, so both tables need the same number and order of entries.
const char* const MediaPlayerNoticeCaptions[5] = {"ZibexiaDX", "ZibexiaDX", "ZibexiaDX", "ZibexiaDX", "ZibexiaDX"};

namespace {

// Null means no tracing; the start-up and shut-down calls then run without being reported.
StartupTraceHook traceHook = nullptr;

void trace(const char* step) {
    if (traceHook != nullptr) traceHook(step);
}

// Makes one start-up or shut-down call, handing its name to the trace hook
// first.
#define STARTUP_STEP(fn, ...) (trace(#fn), fn(__VA_ARGS__))

// An address the library keeps but never reads.
uint8_t AuxWorkArea[256];

// The library's work buffer; the polygon buffers keep their chunk vertex
// cache in it too.
alignas(32) uint8_t LibraryWorkBuffer[0x40000];
// The entry count is repeated as 128 in the kvInitMatrixStack call; change both together.
Matrix MatrixStackArea[128];
// The entry count is repeated as 2048 in the kvInitTextureManager call; change both together.
ManagedTexture ManagedTextureTable[2048];
ViewRecord GameCameraRecord;

using ImmDisableImeFn = BOOL (*)(DWORD);

// A character's motion module: its set-up copies a few actions of the
// character's list into its motion table.
void fillCharacterMotionSlots(uint32_t character) {
    // Torvy shares Zibex's set-up. A character not listed falls to the default and leaves the
    // motion tables as they are.
    switch (character) {
    case Character::Zibex:
    case Character::Torvy:
        FillZibexMotionSlots();
        break;
    case Character::Brakklod:
        FillBrakklodMotionSlots();
        break;
    case Character::Gub:
        FillGubMotionSlots();
        break;
    default:
        break; // Ryn and Q-702 need nothing; Graxol and Ossra have no module
    }
}

} // namespace

// Set the hook before GameMain runs to see its first steps; null turns tracing off.
void SetStartupTraceHook(StartupTraceHook hook) { traceHook = hook; }

// The callbacks capture nothing and read the globals at each call, so a changed setting, camera or
// player shows up without installing the link again.
SoundGameLink GameSoundLink() {
    return {
        .camera = []() -> const SoundCamera* {
            // One static record is refilled by each call, so the returned pointer stays valid but
            // its contents change with the next call. Callers must handle null, returned while
            // there is no camera view.
            static SoundCamera view;
            if (CameraView == nullptr) return nullptr;
            view = {CameraView->position.x, CameraView->position.y, CameraView->position.z, CameraView->rotation.y};
            return &view;
        },
        .player0Position = [](float out[3]) {
            // With no player in slot 0 the result is false and out is left untouched, so the
            // caller must not read it then.
            const TaskWork* w = PlayerTaskWorks[0];
            if (w == nullptr) return false;
            out[0] = w->position.x;
            out[1] = w->position.y;
            out[2] = w->position.z;
            return true;
        },
        .playerPresent = [](int32_t slot) { return GetPlayerTask(slot) != nullptr; },
        .workPosition = [](const TaskWork* w) { return &w->position.x; },
        .sceneSequenceSet = [] { return SceneSequenceSet; },
        .speechLanguage = [] { return static_cast<int32_t>(SpeechLanguage); },
        .seVoiceSetting = [] { return Settings.seVoice; },
        .musicSetting = [] { return Settings.bgm; },
        .frameCount = [] { return FrameCount; },
        .soundDataRoot = [] { return static_cast<const char*>(SoundDataRoot); },
    };
}

int32_t IsQuitRequested() { return QuitFlag; }
void RequestQuit() { QuitFlag = 1; }
int32_t IsWindowActive() { return WindowActiveFlag; }

// Lets the music code create and change tasks without using the task functions directly. The
// wrappers put the task functions' arguments in their own order and pass 0 as the first one;
// setExec and setDestructor write straight into the task.
void InstallMusicTaskLink() {
    SetMusicTaskLink({.createTask = [](int32_t list, MusicTaskFunc exec) { return CreateTask(0, list, exec); },
                      .createChildTask = [](MusicTaskFunc exec, Task* parent) { return CreateChildTask(0, exec, parent); },
                      .setExec = [](Task* t, MusicTaskFunc exec) { t->exec = exec; },
                      .setDestructor = [](Task* t, MusicTaskFunc destructor) { t->destructor = destructor; },
                      .runChildTasks = RunChildTasks,
                      .freeTask = FreeTask});
}

// GameMain calls this before anything else, so the callbacks are in place before the settings, the
// library and the main loop come up.
void InstallTaskGameLink() {
    SetTaskGameLink({.freeWork =
                         [](TaskWork* work) {
                             // Three modules may keep something for a work, so each is told when
                             // it is freed. A module that stores work pointers or per-work data
                             // needs its own call here, or it would be left with a stale entry.
                             FreeCollision(work);
                             FreePlayerControlWork(work);
                             ForgetMoverWork(work);
                         },
                     .releaseStatus = ReleaseTaskSetStatus,
                     .poolRebuilt = ClearFieldNpcTables});
    SetGameHeapRebuildHook(ClearEventSoundSlots);
    SetMessageWindowGameLink({.windowsDrawn = UpdateNoticeWindow});
    SetDrawingGameLink({.playerCharacter = GetPlayerCharacter, .playerInSphere = FindPlayerInSphere});
    TexPackHooks.characterKeyEventFlag = GetCharacterKeyEventFlag;
    TexPackHooks.loadCompanionTextures = LoadGraxrobTextures;
    SetInputGameLink({.windowActive = IsWindowActive,
                      .playerTaskWork = [] { return static_cast<const TaskWork*>(PlayerTaskWorks[0]); },
                      .playerMovesFast =
                          [] {
                              // Fast is judged on motion speed times 5 plus the forward speed,
                              // taken without its sign. With motion speed 1 and localSpeed.x 2 the
                              // sum is 7, which counts as fast for a threshold of 7 or less; a sum
                              // of -7 gives the same answer. No player work means not fast.
                              const PlayerWork* pw = GetPlayerWork(0);
                              if (pw == nullptr) return false;
                              const float speed = 5.0f * GetPlayerMotionSpeed(0) + pw->localSpeed.x;
                              return std::fabs(speed) >= pw->physics[PhysParam::SpeedThreshold10];
                          },
                      .portsRead =
                          [] {
                              // Demo input is played only when both hold: the demo flag is set and
                              // the game is in the Play state.
                              if (GameState == PlayState::Play && AttractDemoFlag != 0) PlayDemoInput();
                          },
                      .resetTaken = [] { ZibexSecondFormFlag = 0; }});
    SetFilesGameLink({.fillCharacterMotionSlots = fillCharacterMotionSlots,
                      .finalStory = [] { return int32_t{FinalStorySwitch != 0}; },
                      .setFilesReleased = ForgetSetFiles,
                      .mapActFiles =
                          [](uint32_t level) {
                              // Camera and set files are mapped together for the same level, so
                              // the two stay in step.
                              MapActCamFiles(level);
                              MapActSetFiles(level);
                          },
                      .missionMode = [] { return int32_t{GameMode == GameModeId::Mission}; },
                      .missionSetRelease = FreeMissionSet});
}

// Shows entry 0 whatever the text language. The box has no owner, as the main window is looked up
// only later, and start-up waits until the player closes it.
void ShowMediaPlayerNotice() {
    if (IsWmaReaderLoaded()) return;
    MessageBoxA(nullptr, MediaPlayerNoticeTexts[0], MediaPlayerNoticeCaptions[0], MB_OK);
}

// Probes for one known sound bank: root "D:\" gives "D:\SoundData\SE\V_RYN_J_BANK06.dat". The root
// must bring its own trailing backslash; null gives a path relative to the current directory. A
// path that would not fit in the buffer counts as not found.
int32_t HasSoundDataOnDrive(const char* root) {
    char path[512];
    const int n = std::snprintf(path, sizeof path, "%sSoundData\\SE\\V_RYN_J_BANK06.dat", root ? root : "");
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) return 0;
    return host::os::findFiles(path).empty() ? 0 : 1;
}

// Takes the first CD drive that holds the sound data and leaves the root empty otherwise.
void FindDataCdDrive() {
    SoundDataRoot[0] = '\0';
    // With no buffer the call returns the size needed, including the final zero. For "C:\" and
    // "D:\" that is 4 + 4 + 1 = 9, while the second call returns 8 without that zero, so a result
    // below length means the list fitted.
    const DWORD length = GetLogicalDriveStringsA(0, nullptr);
    auto* list = static_cast<char*>(kvMalloc(length));
    if (list == nullptr) return;
    // A list that grew between the two calls is not read.
    if (GetLogicalDriveStringsA(length, list) < length) {
        // The roots lie one after another, each with its own zero, and an empty string ends the
        // list. For "C:\" the step is 3 + 1 = 4 characters.
        for (const char* root = list; *root != '\0'; root += std::strlen(root) + 1) {
            // The drive type is tested first, so files are searched for on CD drives only.
            if (GetDriveTypeA(root) == DRIVE_CDROM && HasSoundDataOnDrive(root)) {
                std::snprintf(SoundDataRoot, sizeof SoundDataRoot, "%s", root);
                break;
            }
        }
    }
    kvFree(list);
}

// Watches two messages and swallows none: each message still goes to PreviousWindowProc, so the
// library's own window handling keeps working.
LRESULT GameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) RequestQuit();
    if (message == WM_ACTIVATEAPP) {
        // wParam is nonzero when the application gains the focus and zero when it loses it, so the
        // music pauses in the background.
        WindowActiveFlag = static_cast<int32_t>(wParam);
        if (WindowActiveFlag != 0) {
            ResumeMusic();
        } else {
            PauseMusic();
        }
    }
    return CallWindowProcA(PreviousWindowProc, window, message, wParam, lParam);
}

// Needs kvInit done and GameMainWindow looked up, because InitMouse receives the window at the
// end.
void InitGraphicsAndInput() {
    STARTUP_STEP(kvSetWorkBuffer, LibraryWorkBuffer, sizeof LibraryWorkBuffer);
    STARTUP_STEP(kvSetVertexWorkSizes, -32, 0, 0x160000, 0, 0x38000);
    STARTUP_STEP(kvInitDebugText);
    STARTUP_STEP(kvSetDebugTextSize, 12);
    // Gets the same buffer as kvSetWorkBuffer above, so the two uses share its memory.
    STARTUP_STEP(kvInitPolygonBuffers, LibraryWorkBuffer, 24576);
    STARTUP_STEP(kvSetAuxWorkArea, AuxWorkArea);
    STARTUP_STEP(kvInitMatrixStack, MatrixStackArea, 128, 0);
    STARTUP_STEP(kvInitTextureManager, ManagedTextureTable, 2048);
    STARTUP_STEP(kvStartTimer);
    STARTUP_STEP(kvSetDrawControl, 8);
    STARTUP_STEP(SetClearColor, 0, 0, 0);
    STARTUP_STEP(kvInitJoystickPorts);
    STARTUP_STEP(kvInitKeyboardPorts);
    STARTUP_STEP(kvInitMousePorts);
    STARTUP_STEP(InitMouse, kvProcess.instance, GameMainWindow);
}

void SetClipLevelTables(int32_t) {
    // level data: the Q701R arena's land table ("Q701R_TIKEI") drops its first four
    // entries below clip level 2; at 2 its four models lose material bit 0x100000 and
    // the table its last four entries. The arena's data is not part of the game yet.
}

namespace {

// The cursor shows while its display count is 0 or more, so hiding it means
// counting down below 0.
void hideCursor() {
    // ShowCursor returns the count after the change. From 2 it returns 1, 0 and then -1, where the
    // loop stops. At least one call is made, so a cursor that is already hidden goes one count
    // lower.
    while (ShowCursor(FALSE) >= 0) {
    }
}

} // namespace

// The clip level reaches the level rows and the data libraries; the companion's data takes none
// and is bound the same way at each level.
void BindStageDataAtClipLevel(int32_t clip) {
    SetClipLevelTables(clip);
    // Each level's own land, models and packs, and its clip edits, by its row.
    BindLevelRowStageData(clip);
    // The robot companion's tree, motions and pieces are the program's own.
    BindGraxrobData();
    // The clip exports of the data libraries: "SetClip_SK00" and "SetClip_SK01"
    // of zor01models, "SetClip_SK31" of zev01Omodels.
    ApplyDataLibraryClipLevel(clip);
}

// Returns only after the whole run. The order of steps matters: settings before kvInit, the window
// lookup after it, and shut-down after MainLoop.
void GameMain() {
    InstallTaskGameLink();
    TexPackHooks.missionTexPacks = MissionTexPacks;
    trace("LoadLibrary imm32");
    ImeLibrary = LoadLibraryA("imm32.dll");
    if (ImeLibrary != nullptr) {
        // Looked up by name at run time, so a system without the library or the function just
        // skips this step. The argument 0 means the calling thread, and the call has to come
        // before that thread's first window is created.
        auto disable = reinterpret_cast<ImmDisableImeFn>(GetProcAddress(ImeLibrary, "ImmDisableIME"));
        if (disable != nullptr) disable(0);
    }
    TextLanguage = 0;
    SpeechLanguage = 0;
    STARTUP_STEP(FindDataCdDrive);
    // The notice when the music reader failed to load at program start.
    ShowMediaPlayerNotice();

    // The macro is a comma expression, so it yields the result of the wrapped call and can stand
    // on the right of an assignment.
    Settings = STARTUP_STEP(ReadSettingsFile, kSettingsFile);
    // Only the setting's own bit is set or cleared; other bits in the flags keep their values.
    if (Settings.fogEmulation) {
        FogEmulationFlags |= kFogEmulationSetting;
    } else {
        FogEmulationFlags &= ~kFogEmulationSetting;
    }
    SetSound3DMode(Settings.sound3d);
    SetSoundGameLink(GameSoundLink());
    InstallMusicTaskLink();
    VoiceVolume = Settings.voiceAttenuation;
    SaveAndAdjustVoiceVolume(0);
    MusicVolume = Settings.bgmAttenuation;
    // These copies must be made before kvInit, which is given the address of GameLibrarySettings.
    GameLibrarySettings.windowed = static_cast<uint32_t>(Settings.windowed);
    GameLibrarySettings.frameInterval = static_cast<uint32_t>(Settings.frameRate);
    GameLibrarySettings.backBufferWidth = Settings.screenWidth;
    GameLibrarySettings.backBufferHeight = Settings.screenHeight;
    ScreenScaleX = Settings.scaleX;
    ScreenScaleY = Settings.scaleY;
    if (Settings.windowed == 0) hideCursor();
    STARTUP_STEP(SetMouseMode, Settings.mouseMode);
    for (int i = 0; i < kCommandBindingCount; ++i) {
        // Zero and negative values leave the command without a key binding.
        if (Settings.commands[i] > 0) AddKeyCommandBinding(i, Settings.commands[i]);
    }

    // COM is started before the library and closed after kvFinalize, so it is available for the
    // library's whole life.
    STARTUP_STEP(CoInitialize, nullptr);
    STARTUP_STEP(kvInit, &GameLibrarySettings);

    trace("GameWindowProc");
    GameMainWindow = FindWindowA(nullptr, GameLibrarySettings.productName);
    // Without a matching window the procedure is not replaced, and PreviousWindowProc stays null.
    if (GameMainWindow != nullptr) {
        // SetWindowLongPtrA returns the procedure it replaces, which GameWindowProc needs for
        // passing messages on.
        PreviousWindowProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(GameMainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GameWindowProc)));
    }
    STARTUP_STEP(InitGraphicsAndInput);
    // Repeated now that the library, window and mouse are set up: whatever the display count is by
    // this point, the loop takes it below 0.
    if (Settings.windowed == 0) hideCursor();

    trace("ApplyClipLevel");
    BindStageDataAtClipLevel(Settings.clipLevel);

    trace("kvApplyCameraRecord");
    // The record has to be initialised before it is applied, since nothing else here fills it.
    kvInitCameraRecord(&GameCameraRecord);
    kvApplyCameraRecord(&GameCameraRecord);
    LoadFonts();

    STARTUP_STEP(MainLoop);

    // Textures go first, while the texture cache and the library that hold them are still up.
    ReleaseAllTexturesSafe();
    STARTUP_STEP(ReleaseMouse);
    STARTUP_STEP(kvReleaseMouse);
    STARTUP_STEP(kvReleaseKeyboard);
    STARTUP_STEP(kvReleaseJoysticks);
    STARTUP_STEP(kvStopTimer);
    STARTUP_STEP(kvResetTextureCache);
    STARTUP_STEP(kvExitDebugText);
    // Comes after the input, timer, texture cache and debug text have been released, as those
    // belong to the library it closes.
    STARTUP_STEP(kvFinalize);
    STARTUP_STEP(CoUninitialize);
    // Balances the load at the top; skipped when that load failed.
    if (ImeLibrary != nullptr) {
        trace("FreeLibrary imm32");
        FreeLibrary(ImeLibrary);
        ImeLibrary = nullptr;
    }
}
