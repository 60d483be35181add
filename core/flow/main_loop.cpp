#include "core/flow/main_loop.h"

#include <chrono>
#include <string>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/sprites.h"
#include "core/draw/stage_fog.h"
#include "core/draw/stage_lights.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/save/save_file.h"
#include "core/flow/startup.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/files.h"
#include "core/load/texture_packs.h"
#include "core/settings.h"
#include "core/task.h"
#include "core/thread.h"
#include "emulator/shell/shell.h"
#include "events/event_runtime.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/menus.h"
#include "frontend/missions/missions.h"
#include "frontend/screens/screens.h"
#include "host/env.h"
#include "host/gfx/timed_device.h"
#include "host/trace.h"
#include "platform/kv/callbacks.h"
#include "platform/kv/controller_ports.h"
#include "platform/kv/device.h"
#include "platform/kv/display.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_buffers.h"
#include "platform/kv/texture_manager.h"
#include "platform/kv/timer.h"
#include "platform/sound/music_player.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/check_pass.h"
#include "player/land/ground_cache.h"

#ifdef ZX_PAUSED_ONLY_CHECK
#include "core/paused_only_check.h"
#define ZX_PAUSED_ONLY(call) call
#else
#define ZX_PAUSED_ONLY(call) ((void)0)
#endif

GameModeId GameMode;
uint16_t GameState;
int32_t FrameTickDebt;
float CarriedFraction;
static uint32_t LastTimeStamp; // microsecond counter at the last measured frame end
int32_t FrameSkipDivisor = 1;
int32_t FrameSkipMultiplier = 1;
int32_t FrameInProgress;
int32_t PreviousFrameFlag;
uint8_t FrameDrawOpen;
int32_t SavingNoticeState;
uint32_t SaveFrameCounter;
uint8_t WriteAfterFrame;

namespace {

constexpr int kControllers = kGamePortCount;
constexpr uint32_t kBlack = 0xFF000000;

// A timed run's frame: when it began, and the device's count then.
std::chrono::steady_clock::time_point FrameStart;
uint64_t FrameStartDeviceNs;

bool FrameTimed() {
    return host::env::frameTiming() && host::trace::enabled();
}

void StartFrameTiming() {
    if (!FrameTimed()) return;
    FrameStart = std::chrono::steady_clock::now();
    FrameStartDeviceNs = host::gfx::timedDeviceNanoseconds();
}

// "<frame> cpu logic=µs draw=µs": the frame's time up to the wait for the
// next, split into what the device's calls took (draw) and the rest (logic).
void TraceFrameTiming() {
    if (!FrameTimed()) return;
    const auto spent = std::chrono::steady_clock::now() - FrameStart;
    const auto totalUs =
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(spent).count());
    const uint64_t drawUs = (host::gfx::timedDeviceNanoseconds() - FrameStartDeviceNs) / 1000;
    const uint64_t logicUs = totalUs > drawUs ? totalUs - drawUs : 0;
    host::trace::event("cpu", "logic=" + std::to_string(logicUs) + " draw=" + std::to_string(drawUs));
}

} // namespace

int32_t ExtraPassesForElapsed(uint32_t elapsedUs, float& carried) {
    // 60.5 passes per second of measured time; the sum is kept in extended
    // precision as the pass rate's rounding is part of the game's timing.
    const long double rate = static_cast<long double>(60.5f) * static_cast<long double>(0.000001f);
    long double x = static_cast<long double>(elapsedUs) * rate - 1.0L + static_cast<long double>(carried);
    if (x < 0) x = 0;
    const int32_t extra = static_cast<int32_t>(x);
    carried = static_cast<float>(x - extra);
    return extra;
}

// ---- frame skip and pass count ----

void SetFrameSkipMode(int32_t mode, int32_t multiplier) {
    FrameSkipDivisor = mode;
    FrameSkipMultiplier = multiplier;
    LogicPassesLeft = 0;
    if (mode == 1) {
        kvSetFramePeriod(GetFrameRateSetting());
    } else if (mode == 2 && GetFrameRateSetting() == 1) {
        kvSetFramePeriod(2); // events draw at 30 frames per second at most
    }
    kvSetFrameEndHook(GameFrameEndHook);
}

void GameFrameEndHook() { UpdateResetRequest(); }

int32_t ComputeLogicTicks() {
    if (FrameInProgress == 0) {
        LogicPassesLeft = 0;
        LogicPassCount = 1;
        return 1;
    }
    const int32_t divisor = FrameSkipDivisor > 0 ? FrameSkipDivisor : 1; // no division by zero
    int32_t n = (FrameTickDebt / divisor + 1) * FrameSkipMultiplier;
    if (n > kMaxLogicPasses && AttractDemoFlag == 0) n = kMaxLogicPasses;
    LogicPassesLeft = n;
    LogicPassCount = n;
    return n;
}

// ---- logic passes ----

void RunGameLogicOnce() {
    UpdatePlayerInput();
    ThreadYield();
    if (GameMode == GameModeId::Mission) MissionFrameUpdate();
    RunAllTasks();
    RunCollisionChecks();
    UpdateSpriteGroups();
    UpdateGroundCollisionCache();
    if (!IsEventRunning()) {
        if (GetLevelKind() == kLevelKindStage) UpdateStageTimer();
        HudHidden = 0;
    } else {
        HudHidden = 0xFF;
    }
    if (GameMode == GameModeId::Trial && CurrentLevel >= Level::BossFirst && CurrentLevel <= Level::BossLast)
        HintSuppress = 0xFF;
}

void RunGameLogicTicks() {
    uint32_t remembered[kControllers] = {};
    for (int i = 0; i < kControllers; ++i) remembered[i] = GamePorts[i].pressed;
    AccumulateKeyPresses(0);
    // The front end's per-frame word cleared at this point has no name in the data, so none is kept.
    if (FrameInProgress) PreviousFrameFlag = 1;
    if (PreviousFrameFlag) {
        // A pass may end the frame's passes early (SetFrameSkipMode clears the count).
        bool first = true;
        for (LogicPassesLeft = ComputeLogicTicks() - 1; LogicPassesLeft >= 0; --LogicPassesLeft) {
            if (!first) {
                // Later passes read input again and keep every press of the frame.
                UpdateInput();
                for (int i = 0; i < kControllers; ++i) remembered[i] |= GamePorts[i].pressed;
                AccumulateKeyPresses(1);
            }
            first = false;
            RunGameLogicOnce();
        }
    } else {
        LogicPassCount = 1;
        RunGameLogicOnce();
    }
    LogicPassesLeft = 0;
    if (FrameSkipMultiplier == 2) SetFrameSkipMode(1, 1); // a doubled count lasts one frame
    for (int i = 0; i < kControllers; ++i) {
        GamePorts[i].pressed |= remembered[i];
    }
    KeepFramePressesForPlayers();
    AccumulateKeyPresses(2);
}

void RunGameFrame() {
    RunGameLogicTicks();
    UpdateHudFlags();
    DrawHud();
}

void DrawPauseFrame() {
    UpdatePlayerInput();
    LogicPassesLeft = 0;
    DisplayAllTasks();
    UpdateHudFlags();
    DrawHud();
    DrawSpriteGroups();
}

void RunTasksOnlyFrame() {
    UpdatePlayerInput();
    LogicPassesLeft = 0;
    RunAllTasks();
}

// ---- frame drawing bracket ----

void OpenFrameDraw() {
    FrameDrawOpen = 1;
    // The stand-ins' white texture follows the device the frame draws on.
    stand_in::PrepareNoTextures();
}

void CloseFrameDraw() {
    FrameDrawOpen = 0;
    kvSetZCompare(3);
    kvSetZWrite(1);
    ResetMaterial();
}

int32_t IsFrameDrawOpen() { return FrameDrawOpen; }

void BlackOutFrame() {
    if (!FrameDrawOpen) return;
    ResetLateDraw();
    SetClearColor(kBlack, kBlack, kBlack);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ResetMaterial();
    DrawRect2D(0.0f, 0.0f, 640.0f * ScreenScaleX, 480.0f * ScreenScaleY, -1.0f, kBlack);
    SetPresentHold(0);
}

void ResetDrawState() {
    SuspendLateDraw();
    BlackOutFrame();
    const float width = 640.0f * Settings.scaleX;
    const float height = 480.0f * Settings.scaleY;
    const float projection[5] = {width, height, 0.0f, width * 0.5f, height * 0.5f};
    kvSetScreenProjection(projection);
    kvSetPerspective(12743);
    SetClearColor(kBlack, kBlack, kBlack);
    kvSetDrawControl(876);
    kvSetAttrMasks(0xFFFFFFFFu, 0x2000);
    ApplyMaterialColor(&DefaultMaterialColor);
    SetNearFarPlanes(-1.0f, -3000.0f);
    kvSetCullMode(1);
}

void InitFrameDrawState() {
    InitLateDraw();
    ClearKeyStates();
}

// ---- end of frame ----

void EndFrame() {
    if (LoadingFrameFlag) {
        // The load's time is counted by the next measured frame.
        FrameTickDebt = GetFrameRateSetting() - 1;
        LoadingFrameFlag = 0;
    } else {
        const uint32_t now = kvGetMicroseconds();
        const uint32_t elapsed = now - LastTimeStamp;
        LastTimeStamp = now;
        FrameTickDebt = ExtraPassesForElapsed(elapsed, CarriedFraction);
    }
    PreviousFrameFlag = FrameInProgress;
    FrameInProgress = 0;

    kvRunFrameCallbacks();
    kvEndScene();
    const bool held = PresentHold == 1 || PresentHold == 2;
    if (!held) kvPresent();
    // The test build looks at the displays of tasks unseen in play: what
    // they draw now is cleared before the next frame.
    ZX_PAUSED_ONLY(ProbePausedOnlyDisplays());
    kvClear();
    kvBeginScene();
    if (!held && PresentHold != 0) SetPresentHold(PresentHold - 1);
    TraceFrameTiming();
    kvWaitNextFrame();
}

// ---- the loop ----

void PrepareMainLoop() {
    InitFrameDrawState();
    SetFrameSkipMode(1, 1);
    InitSound();
    ResetFrameState();
    InitInputState();
    GameMode = GameModeId::Start;
    if (host::trace::enabled()) host::trace::event("mode", GameModeName(GameMode));
    InitMusicSystem();
    LoadDefaultLights();
    kvAddExitCallback([] { ShutdownSound(); });
}

void MainLoopIteration() {
    StartFrameTiming();
    FrameInProgress = 1;
    kvKeyboardFrameCallback();
    UpdateInput();
    if (!IsWindowActive()) {
        kvRunFrameCallbacks();
        kvWaitNextFrame();
        return;
    }
    OpenFrameDraw();
    ResetLateDraw();
    kvSetZCompare(3);
    GameModeStep();
    UpdateSound();
    BeginFogEmulationFlush();
    FlushLateDraw();
    EndFogEmulationFlush();

    if (SaveFiles.saveRequest) {
        ++SaveFrameCounter;
        SavingNoticeState = 1;
        WriteAfterFrame = 1;
    } else if (SavingNoticeState == 1 && SavingWindowOpen) {
        // The notice has been on screen for a frame and no save is pending
        // (written, or given up): it ends, and whatever waited for it goes on.
        // A notice raised without a save (the garden's file tasks) ends so too.
        SavingNoticeState = 0;
    }
    if (SavingNoticeState == 1 || SavingNoticeState == -1) {
        ShowSavingNotice();
    } else {
        CloseSavingWindow();
    }
    if (MenuDialogFlag) DrawMenuDialog();
    DrawMessageWindows();
    DrawMouseArrow();
    EV_FlushPvmRelease();
    ReleaseClosedMessageWindows();
    CloseFrameDraw();
    EndFrame();

    if (WriteAfterFrame) {
        WriteAfterFrame = 0;
        WriteSaveFile();
    }
    if (SavingNoticeState == 0) {
        CloseSavingWindow();
        if (PresentHold == 2) SetPresentHold(1);
    }
    ++FrameCount;
    if (GameState != PlayState::Pause) ++PlayFrameCount;
    // Alt+F4 (either Alt) ends the game.
    if ((GetKeyModifiers() & 0x44) != 0 && IsKeyDown(0x3D)) RequestQuit();
}

void MainLoop() {
    PrepareMainLoop();
    FieldMessageBuffer = nullptr;
    SetDefaultZCompare(1);
    while (!IsQuitRequested()) MainLoopIteration();
    kvReleaseAllMeshBuffers();
    if (ShellRunning) HandorixTerm();
    ShutdownSound();
    ReleaseLevelTexlists();
    ReleaseAllTexlistSets();
    kvResetTextureCache();
    // The queue lives in the library heap, which goes when the program ends.
    ReleaseLateDraw();
}
