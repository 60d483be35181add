#include "stages/steamvault/steamvault.h"

#include <algorithm>
#include <string>

#include "core/draw/drawing.h"
#include "core/draw/stage_fog.h"
#include "core/draw/stage_lights.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/math/game_math.h"
#include "core/settings.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "host/trace.h"
#include "platform/sound/music.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"
#include "stages/steamvault/cargo.h"
#include "stages/steamvault/tanks.h"
#include "stages/common/walk_trace.h"

SteamvaultGlobals Steamvault{};

// Act 0's sky reaches 3000 out; acts 1 and 2 are closed halls with blue fog.
// The view's far plane draws in with the clip level.
const SteamvaultActDraw SteamvaultDrawTable[3] = {
    {1.0f,
     2700.0f,
     0xFF32837F,
     1,
     -1.0f,
     -3000.0f,
     -1.0f,
     {-1500.0f, -1250.0f, -1100.0f},
     {1.0f, 1.0f, 1.0f}},
    {1.0f,
     1700.0f,
     0xFF2020FF,
     0,
     -1.0f,
     -3000.0f,
     -1.0f,
     {-2000.0f, -1500.0f, -1100.0f},
     {1.0f, 1.0f, 1.0f}},
    {1.0f,
     1700.0f,
     0xFF2020FF,
     0,
     -1.0f,
     -2300.0f,
     -1.0f,
     {-1350.0f, -1250.0f, -1100.0f},
     {1.0f, 1.0f, 1.0f}},
};

namespace {

constexpr uint32_t kDrawControlClear = 64;
constexpr float kSkyFarDrop = 1000.0f;
constexpr int8_t kBgStart = 0, kBgRunning = 1;
constexpr int kLastFoggedAct = 2, kLastViewedAct = 5, kLastSetUpAct = 4;

bool GubPlays() {
    return GetCurrentCharacter() == Character::Gub;
}

void Trace(const std::string& what) {
    host::trace::event("stage", "steamvault " + what);
}

// Where player 0 is, once a second, for the runs that follow him.
void TraceWalk() {
    static uint32_t passes = 0;
    if (!host::trace::enabled() || PlayerTaskWorks[0] == nullptr || passes++ % 60 != 0) return;
    Trace(PlayerZeroWalkText());
}

void StartActMusic(int32_t track) {
    InitMusic();
    SetMusicIfChanged(track);
}

// The act's own set-up; acts past 4 have none.
void RunActSetup(int act) {
    switch (act) {
    case 0:
        SetupSteamvaultAct0();
        break;
    case 1:
        SetupSteamvaultAct1();
        break;
    case 2:
    case 4:
        SetupSteamvaultAct2();
        break;
    case 3:
        SetupSteamvaultAct3();
        break;
    default:
        ResetDynamiteTable();
        return;
    }
    Trace("act " + std::to_string(act) + " set up");
}

// The saved half of the drain puzzle, put back on a restart of act 0.
void RestoreGubPuzzle() {
    if (Steamvault.SteamvaultDrainSwitchSaved != 0) SetSwitchFlag(kDrainSwitchFlag, 1);
    if (Steamvault.SteamvaultPlugPulledSaved != 0) Steamvault.TankPlugFlags |= kTankPlugOut;
}

void WatchActChange() {
    Steamvault.actSeen = static_cast<uint8_t>(CurrentAct);
    if (Steamvault.actSeen == Steamvault.actSetUp) return;
    Steamvault.actSetUp = Steamvault.actSeen;
    if (Steamvault.actSetUp > kLastSetUpAct) return;
    LoadCurrentStageLights();
    RunActSetup(Steamvault.actSetUp);
}

void GubStart(TaskWork* tw) {
    if (Steamvault.SteamvaultDrainSwitchSaved != 0) {
        SetSwitchFlag(kDrainSwitchFlag, 1);
        if (Steamvault.SteamvaultPlugPulledSaved != 0) Steamvault.TankPlugFlags |= kTankPlugOut;
        tw->mode = kSteamvaultGubWatch;
        return;
    }
    if (GetSwitchFlag(kGubEventSwitchFlag) == 0) return;
    if (GetEventSeenFlag(kSteamvaultGubEvent) == 0) {
        EV_LoadEvent(kSteamvaultGubEvent);
        EV_StartEvent();
    }
    tw->mode = kSteamvaultGubEventWait;
}

void GubEventWait(TaskWork* tw) {
    if (IsEventRunning() != 0) return;
    // The event may have played its own track.
    if (CurrentTrack != kSteamvaultMusicAct0) StartActMusic(kSteamvaultMusicAct0);
    tw->mode = kSteamvaultGubWatch;
}

void GubWatch() {
    if (GetSwitchFlag(kDrainSwitchFlag) != 0 && Steamvault.SteamvaultDrainSwitchSaved == 0) {
        Steamvault.SteamvaultDrainSwitchSaved = 1;
        Trace("drain switch saved");
    }
    if (Steamvault.TankPlugFlags != 0 && Steamvault.SteamvaultPlugPulledSaved == 0) {
        Steamvault.SteamvaultPlugPulledSaved = 1;
        Trace("plug pulled saved");
    }
}

void ApplyActDraw() {
    SetSteamvaultView();
    SetSteamvaultFog();
    FogOn();
}

void SetSteamvaultRanges(const SteamvaultActDraw& d);

// The later acts keep the ranges of the act they follow. Started on their
// own (a player's start there, a restart in a new process) nothing has set
// them: the view's far plane would be 0 and cull every object, so they take
// act 2's ranges, as they would have on coming from it. The fog stays off.
void StartUnfoggedAct() {
    SetSteamvaultView();
    SetSteamvaultRanges(SteamvaultDrawTable[kLastFoggedAct]);
}

} // namespace

// ---- fog and view ----

namespace {

// The sky and view ranges of a fogged act's row at the player's clip level.
void SetSteamvaultRanges(const SteamvaultActDraw& d) {
    const int clip = std::clamp(static_cast<int>(GetClipLevelSetting()), 0, 2);
    FogEmulationRangeB[0] = d.skyNear;
    FogEmulationRangeB[1] = d.skyFar - kSkyFarDrop;
    FogEmulationRangeA[0] = d.viewNear;
    FogEmulationRangeA[1] = d.viewFar[clip];
    for (int i = 0; i < 3; ++i)
        StageColourScale[i] = d.skyScale[i];
}

} // namespace

void SetSteamvaultFog() {
    const SteamvaultActDraw& d =
        SteamvaultDrawTable[std::clamp(static_cast<int>(CurrentAct), 0, kLastFoggedAct)];
    CurrentStageFog = {d.fogNear, d.fogFar, d.fogColor, d.fogMode};
    SetSteamvaultRanges(d);
}

void SetSteamvaultView() {
    SetCameraPerspective(kSteamvaultPerspective);
    SetClearColor(0, 0, 0);
}

// ---- act set-ups ----

void SetupSteamvaultAct0() {
    StartActMusic(kSteamvaultMusicAct0);
    CreateSteamvaultTankTasks();
    ResetDynamiteTable();
    ResetSwitchFlags();
    // The tanks have just put the plug back; Gub finds it as he left it.
    if (GubPlays()) RestoreGubPuzzle();
}

void SetupSteamvaultAct1() {
    StartActMusic(kSteamvaultMusicLater);
    ResetDynamiteTable();
    ClearBoxSlotFlags();
    ResetSwitchFlags();
}

void SetupSteamvaultAct2() {
    StartActMusic(kSteamvaultMusicLater);
    ResetDynamiteTable();
    ResetSwitchFlags();
    CreateSteamvaultCargoAreaTask();
}

void SetupSteamvaultAct3() {
    StartActMusic(kSteamvaultMusicLater);
    ResetDynamiteTable();
    ResetSwitchFlags();
}

void SteamvaultActStart(Task* task) {
    SuspendFreeCamera();
    RunActSetup(CurrentAct);
    task->work->mode = kSteamvaultRunning;
}

// ---- level task ----

void SteamvaultLevelTask(Task* task) {
    TaskWork* tw = task->work;
    TraceWalk();
    switch (tw->mode) {
    case kSteamvaultActStart:
        SteamvaultActStart(task);
        Steamvault.actSeen = Steamvault.actSetUp = static_cast<uint8_t>(CurrentAct);
        if (CurrentAct == 0 && GubPlays()) {
            tw->mode = kSteamvaultGubStart;
            break;
        }
        [[fallthrough]];
    case kSteamvaultRunning:
        WatchActChange();
        break;
    case kSteamvaultGubStart:
        GubStart(tw);
        break;
    case kSteamvaultGubEventWait:
        GubEventWait(tw);
        break;
    case kSteamvaultGubWatch:
        GubWatch();
        break;
    default:
        break;
    }
}

// ---- background ----

void SteamvaultBgTask(Task* task) {
    TaskWork* tw = task->work;
    SaveDrawControl();
    ClearDrawControlBits(kDrawControlClear);
    FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]);
    const int act = CurrentAct;
    switch (tw->mode) {
    case kBgStart:
        if (act <= kLastFoggedAct)
            ApplyActDraw();
        else if (act <= kLastViewedAct)
            StartUnfoggedAct();
        tw->workBytesB[0] = static_cast<uint8_t>(act);
        tw->mode = kBgRunning;
        break;
    case kBgRunning:
        if (act == tw->workBytesB[0]) break;
        tw->workBytesB[0] = static_cast<uint8_t>(act);
        if (act <= kLastFoggedAct) ApplyActDraw();
        break;
    default:
        FreeTask(task);
        break;
    }
    RestoreDrawControl();
}

// ---- globals ----

void ResetSteamvaultState() {
    Steamvault.SteamvaultDrainSwitchSaved = 0;
    Steamvault.SteamvaultPlugPulledSaved = 0;
}

void ClearBoxSlotFlags() {
    for (int32_t& f : Steamvault.BoxSlotFlags)
        f = 0;
}

int32_t GetBoxSlotFlag(int32_t colour) {
    if (colour < 0 || colour >= 8) return 0;
    return Steamvault.BoxSlotFlags[colour];
}
