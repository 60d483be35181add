/*
 * Runs the stage through three tasks. The level task creates an act watcher and loads the act 2
 * car textures; the two tasks point at each other and must unlink before either goes. The watcher
 * is a chain of modes driven mostly by player 0's position, from the act 0 exit through the
 * scripted descent to act 2, and it makes the act changes itself. The background task loads, draws
 * and releases the sky of each act, with fog, planes and scale taken from RushvaneActTable by act
 * and clip level.
 */
#include "stages/rushvane/rushvane.h"
#include "stages/common/address_word.h"

#include <cmath>

#include "characters/race/race.h"
#include "characters/ryn/ryn.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/draw/scene_state.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/settings.h"
#include "core/task.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/land/land_table.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/background_phase.h"
#include "stages/rushvane/stage_data.h"
#include "stages/tidemarl/tidemarl.h"

RushvaneStageModels RushvaneModels{};

// Fog near, far and colour; sky planes; stage planes; sky scale, by act and clip level.
const RushvaneActRow RushvaneActTable[3][3] = {
    {
        {249.0f, 3302.0f, 0xFF111111, {-1.0f, -65535.0f}, {-1.0f, -6400.0f}, 8.51027f},
        {249.0f, 3302.0f, 0xFF111111, {-1.0f, -65535.0f}, {-1.0f, -2500.0f}, 8.51027f},
        {249.0f, 3000.0f, 0xFF111111, {-1.0f, -65535.0f}, {-1.0f, -1000.0f}, 8.51027f},
    },
    {
        {227.0f, 6008.0f, 0xFF171A1C, {-1.0f, -65535.0f}, {-1.0f, -8000.0f}, 1.0f},
        {227.0f, 6008.0f, 0xFF171A1C, {-1.0f, -65535.0f}, {-1.0f, -4000.0f}, 1.0f},
        {227.0f, 6008.0f, 0xFF171A1C, {-1.0f, -65535.0f}, {-1.0f, -2000.0f}, 1.0f},
    },
    {
        {200.0f, 2149.0f, 0xFF8D97B4, {-1.0f, -2700.0f}, {-1.0f, -2550.0f}, 1.22f},
        {200.0f, 2149.0f, 0xFF8D97B4, {-1.0f, -2700.0f}, {-1.0f, -2000.0f}, 1.22f},
        {200.0f, 2149.0f, 0xFF8D97B4, {-1.0f, -2700.0f}, {-1.0f, -1000.0f}, 1.22f},
    },
};

namespace {

const void* const kNoOwner = reinterpret_cast<const void*>(static_cast<intptr_t>(-1));
constexpr int32_t kAmbientPriority = 8;
constexpr uint16_t kMusicDelay = 10, kDescentMusicDelay = 5;
constexpr int32_t kWaveStrength = 3;

// The widest value is 12743 + 3640 = 16383.
constexpr int32_t kBasePerspective = 12743;
constexpr float kPerspectiveSpan = 3640.0f;
constexpr int32_t kPerspectiveStep = 512;

constexpr float kDescentStartX = 0.0f;
constexpr uint16_t kAutoMoveFrame = 300;
constexpr float kAutoMoveX = 20.0f, kAutoMoveZ = 0.0f;
// Heights fall as the descent goes on, so they are passed in the order 25, -130, -150 and at last
// the landing at -18800.
constexpr float kDescentMusicY = 25.0f, kControlsBackY = -150.0f, kAutoMoveEndY = -130.0f;
constexpr float kLandingY = -18800.0f;
constexpr uint8_t kActionFall = 43, kActionLand = 24;
constexpr float kWalkOutX = 230.0f, kAct1ExitX = 280.0f;
constexpr uint16_t kOnGround = 0x0003;

// Both links use objectPtr, but of different tasks: the level's holds the watcher, the watcher's
// holds the level. Passing the wrong task reads the link backwards.
AddressWord<Task> WatcherOf(Task* level) { return AddressWord<Task>(level->work->objectPtr); }
AddressWord<Task> OwnerOf(Task* watcher) { return AddressWord<Task>(watcher->work->objectPtr); }
uint16_t& DescentFrames(TaskWork* tw) { return tw->spareWord; }

void StartAmbient(int32_t sound) { PlaySoundVolume(sound, kNoOwner, kAmbientPriority, 0); }

// The act change the stage makes itself: one act on, from where player 0 stands.
void AdvanceAct() {
    // Stops the old music first. Callers ask for the next act's sound and music only after this
    // function returns, or the new request would be lost here.
    DestroyMusicTask();
    ChangeLandAct(1);
    RequestActAdvance(1);
    ChangeCameraAct(1);
    ChangeActIfActive(1);
    SetStartPosition(PlayerTaskWorks[0]);
}

// Left squared to save the root; compare it with a squared radius.
float DistanceSq(const Vec3& a, float x, float y, float z) {
    const float dx = a.x - x, dy = a.y - y, dz = a.z - z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

// ---- level task ----

void RushvaneLevelTask(Task* task) {
    TaskWork* tw = task->work;
    // Tested every pass, so a failed creation is tried again, and a watcher that went and cleared
    // this link is replaced.
    if (WatcherOf(task) == nullptr) {
        if (Task* w = CreateTask(kTaskWork, 0, RushvaneActWatcher); w != nullptr && w->work != nullptr) {
            WatcherOf(task) = w;
            OwnerOf(w) = task;
            task->destructor = RushvaneLevelTaskDestroy;
        }
        // The object packs are in by the level task's first frame.
        ShareRushvaneTextures();
    }
    if (CurrentAct == 2 && tw->mode != kRushvaneCarPackLoaded) {
        // The mode serves both to load the pack once and to tell the destructor that there is one
        // to release.
        tw->mode = kRushvaneCarPackLoaded;
        DestroyMusicTask();
        if (RushvaneModels.carTexlist != nullptr) LoadPvm("RUSHVANE_CAR", RushvaneModels.carTexlist);
    }
}

void RushvaneLevelTaskDestroy(Task* task) {
    // A watcher that went before its first frame (its destructor is set
    // there) left its pointer here: only a live one is touched.
    if (Task* w = WatcherOf(task); w != nullptr) {
        // Both directions are cleared before the watcher is destroyed, so its destructor finds no
        // owner and does not write into a level task that is itself going.
        WatcherOf(task) = nullptr;
        // Being live is not enough, as the address may by now belong to another task. Only one
        // that points back at this level is destroyed.
        if (IsTaskLive(w) && w->work != nullptr && OwnerOf(w) == task) {
            OwnerOf(w) = nullptr;
            DestroyTask(w);
        }
    }
    if (task->work->mode == kRushvaneCarPackLoaded && RushvaneModels.carTexlist != nullptr)
        ReleaseTexlistSafe(RushvaneModels.carTexlist);
}

void RushvaneActWatcherDestroy(Task* task) {
    // The owner is null when the level task went first. Otherwise clearing its link lets it create
    // a new watcher.
    if (Task* level = OwnerOf(task); level != nullptr && level->work != nullptr) WatcherOf(level) = nullptr;
}

// ---- act watcher ----

void RushvaneActWatcherInit(Task* task) {
    TaskWork* tw = task->work;
    SuspendFreeCamera();
    task->destructor = RushvaneActWatcherDestroy;
    switch (CurrentAct) {
    case 1:
        // Act 1 starts with ambience only; its music is asked for in RushvaneDescent, once player
        // 0 is low enough.
        tw->mode = kWatcherAct1Wait;
        // Needed when the watcher starts in act 1. Coming from act 0 the field made there is still
        // up, since this set up does not run again. RushvaneDescentLanding deletes it in both
        // cases.
        CreateWaveField(kWaveStrength, nullptr);
        StartAmbient(kRushvaneAmbientAct01);
        break;
    case 2:
        tw->mode = kWatcherAct2;
        StartAmbient(kRushvaneAmbientAct2);
        CreateDelayedMusic(kRushvaneMusic[2], kMusicDelay);
        break;
    default:
        // Torvy races the villain's vehicle through act 0.
        if (CurrentAct == 0 && CurrentCharacter == Character::Torvy)
            CreateTask(kTaskWork, kTaskLevelTop, RaceOpponentGraxmobile);
        // Any act other than 1 or 2 is watched as act 0, though the race opponent needs act 0
        // itself.
        tw->mode = kWatcherAct0;
        CreateWaveField(kWaveStrength, nullptr);
        StartAmbient(kRushvaneAmbientAct01);
        CreateDelayedMusic(kRushvaneMusic[0], kMusicDelay);
        break;
    }
}

// Speeds up to 1.38 keep the base 12743 and speeds from 6.9 give 16383. Between them the root of a
// small fraction is used: at speed 4, 2.62 * 0.0067285695 is about 0.0176, its root 0.1328, and
// the result 12743 + 483 = 13226.
int32_t RushvaneSpeedPerspective(float s) {
    float t = 0.0f;
    if (s >= 6.9f) t = 1.0f;
    else if (s > 1.38f) t = (s - 1.38f) * 0.0067285695f;
    return kBasePerspective + static_cast<int32_t>(kPerspectiveSpan * std::sqrt(t));
}

void UpdateRushvaneSpeedPerspective() {
    const PlayerWork* pw = PlayerWorks[0];
    if (pw == nullptr) return;
    const int32_t target = RushvaneSpeedPerspective(pw->localSpeed.x);
    // The camera is led towards the target by kPerspectiveStep rather than set to it, so a sudden
    // change of speed does not snap the view.
    SetCameraPerspective(static_cast<int32_t>(AngleApproach(GetCameraPerspective(), target, kPerspectiveStep)));
}

void CheckRushvaneAct0Exit(Task* task) {
    const TaskWork* p = PlayerTaskWorks[0];
    // Only Zibex can leave act 0 this way; for other characters the watcher stays in this mode.
    if (p == nullptr || GetCurrentCharacter() != Character::Zibex) return;
    if (DistanceSq(p->position, kRushvaneAct0ExitX, kRushvaneAct0ExitY, kRushvaneAct0ExitZ) >=
        kRushvaneAct0ExitRadius * kRushvaneAct0ExitRadius)
        return;
    // The watcher lives on across the act change and its set up is not repeated, so the mode and
    // the ambience have to be set by hand here.
    task->work->mode = kWatcherAct1Wait;
    AdvanceAct();
    StartAmbient(kRushvaneAmbientAct01);
}

void WaitRushvaneDescentStart(Task* task) {
    SetCameraFlag4(0);
    const TaskWork* p = PlayerTaskWorks[0];
    // A missing player simply waits, as does one who has not yet reached x = 0.
    if (p == nullptr || p->position.x < kDescentStartX) return;
    task->work->mode = kWatcherDescent;
    ClearPlayerInputFlag(0);
    // The counter must start from 0 here, because RushvaneDescent compares it with an exact frame.
    DescentFrames(task->work) = 0;
}

void RushvaneDescent(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return;
    // The count goes up on every pass, whatever the rest of the test says. It equals 300 on the
    // 301st pass only, so a player who is off the ground just then is not sent walking.
    if (DescentFrames(tw)++ == kAutoMoveFrame && (p->flags & kOnGround) != 0) SetPlayerAutoMoveTo(0, kAutoMoveX, kAutoMoveZ);
    // The flag keeps the music from being asked for again on each later pass below this height.
    if (p->position.y <= kDescentMusicY && (tw->flags & kWatcherDescentMusicAsked) == 0) {
        tw->flags |= kWatcherDescentMusicAsked;
        CreateDelayedMusic(kRushvaneMusic[1], kDescentMusicDelay);
    }
    // The lower height is tested first and returns. At y = -140 only the automatic walk is
    // cleared; at y = -160 the fall action starts, input comes back and the watcher moves on.
    if (p->position.y <= kControlsBackY) {
        RequestPlayerAction(0, kActionFall);
        SetPlayerInputFlag(0);
        tw->mode = kWatcherDescentFree;
        return;
    }
    if (p->position.y <= kAutoMoveEndY) ClearPlayerAutoMove(0);
}

void RushvaneDescentLanding(Task* task) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr || p->position.y > kLandingY) return;
    RequestPlayerAction(0, kActionLand);
    // The landing replaces x and y velocity but keeps the player's z velocity, or 0 when there is
    // no motion work.
    const float vz = PlayerMotionWorks[0] != nullptr ? PlayerMotion(PlayerMotionWorks[0])->velocity.z : 0.0f;
    SetPlayerVelocity(0, 1.4f, -2.0f, vz);
    task->work->mode = kWatcherLanded;
    DeleteWaveField();
}

void CheckRushvaneAct1Exit(Task* task) {
    const TaskWork* p = PlayerTaskWorks[0];
    // Reached only after the walk-out mode began at x = 230, so the camera flag has been set
    // before the act can change at 280.
    if (p == nullptr || p->position.x < kAct1ExitX) return;
    task->work->mode = kWatcherAct2;
    // The old music is destroyed inside AdvanceAct, so the act 2 music has to be created after it.
    // Sound and music match what the set up gives a start in act 2.
    AdvanceAct();
    StartAmbient(kRushvaneAmbientAct2);
    CreateDelayedMusic(kRushvaneMusic[2], kMusicDelay);
}

// The order of tests matters. x decides first, and z counts only from x = -600 up: (-700, -1100)
// gives 55, while (0, -1100) gives 61. A point exactly on a limit belongs to the test after it, so
// x = -600 goes on to z.
uint32_t RushvaneLandGroupMaskAt(float x, float z) {
    if (x < -1500.0f) return 6;
    if (x < -600.0f) return 55;
    if (z < -1180.0f) return 21;
    if (z < -1000.0f) return 61;
    if (z < -570.0f) return 45;
    return 41;
}

// Taken from the camera, not the player, so the mask follows what is in view.
void SetRushvaneLandGroupMask() { LandGroupMask = RushvaneLandGroupMaskAt(CameraData.position.x, CameraData.position.z); }

void RushvaneActWatcher(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kWatcherSetUp: RushvaneActWatcherInit(task); break;
    case kWatcherAct0:
        UpdateRushvaneSpeedPerspective();
        CheckRushvaneAct0Exit(task);
        break;
    case kWatcherAct1Wait: WaitRushvaneDescentStart(task); break;
    case kWatcherDescent: RushvaneDescent(task); break;
    case kWatcherDescentFree: RushvaneDescentLanding(task); break;
    case kWatcherLanded:
        // Nothing else happens between landing and x = 230; the exit is not tested until the next
        // mode.
        if (PlayerTaskWorks[0] != nullptr && PlayerTaskWorks[0]->position.x >= kWalkOutX) tw->mode = kWatcherWalkOut;
        break;
    case kWatcherWalkOut:
        SetCameraFlag4(1);
        CheckRushvaneAct1Exit(task);
        break;
    case kWatcherAct2: SetRushvaneLandGroupMask(); break;
    default: break;
    }
}

// ---- background ----

namespace {

enum BgPhase : int8_t { kBgStart = 0, kBgRunning = 1, kBgLeaving = 2 };
constexpr uint32_t kDrawControlSet = 0x2, kDrawControlClear = 0x40;
constexpr float kSkyHiddenBelowY = -10400.0f;
enum SkyList { kSkyA, kSkyB, kSkyC, kSkyD };
const char* const kSkyPacks[4] = {"bg_rushvane", "bg_rushvane01", "bg_rushvane02", "bg_rushvane03"};

void LoadSky(SkyList k) {
    if (RushvaneModels.skyTexlists[k] != nullptr) LoadPvm(kSkyPacks[k], RushvaneModels.skyTexlists[k]);
}
void ReleaseSky(SkyList k) {
    if (RushvaneModels.skyTexlists[k] != nullptr) ReleaseTexlistSafe(RushvaneModels.skyTexlists[k]);
}
void DrawSky(ObjectNode* model, SkyList k) {
    if (model == nullptr) return;
    if (RushvaneModels.skyTexlists[k] != nullptr) SetTexlist(RushvaneModels.skyTexlists[k]);
    DrawObject(model);
}
// Swaps in the sky's depth range. Each sky drawing must finish with StagePlanes, or what is drawn
// afterwards keeps the sky's range.
void SkyPlanes() { FogEmulationPass(FogEmulationRangeB[0], FogEmulationRangeB[1]); }
void StagePlanes() { FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]); }
// Leaves a matrix pushed, so the caller must pop it. Centring on the camera keeps the sky equally
// far away wherever the camera goes.
void ToCameraScaled() {
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, CameraData.position.x, CameraData.position.y, CameraData.position.z);
    kvScale(nullptr, StageColourScale[0], StageColourScale[1], StageColourScale[2]);
}

void DrawAct0Sky() {
    FogOff();
    SkyPlanes();
    ToCameraScaled();
    DrawSky(RushvaneModels.sky, kSkyA);
    DrawSky(RushvaneModels.backdrop, kSkyB);
    kvPopMatrix1();
    StagePlanes();
    FogOn();
}

void DrawAct1Sky(Task* task) {
    // Child tasks run before fog and planes are changed, so they still work under the stage's own
    // settings.
    RunChildTasks(task);
    FogOff();
    SkyPlanes();
    const TaskWork* p = PlayerTaskWorks[0];
    // Far enough down the shaft the sky is left out, but planes and fog are still put back below.
    // With no player it is drawn.
    if (p == nullptr || p->position.y > kSkyHiddenBelowY) {
        ToCameraScaled();
        DrawSky(RushvaneModels.sky, kSkyA);
        // The offset is relative to the camera. At camera height 0 the model hangs 10000 below it,
        // at -10000 only 8000 below, so it sinks at 0.8 of the camera's pace and draws slowly
        // nearer.
        kvTranslate(nullptr, 0.0f, -10000.0f - 0.2f * CameraData.position.y, 0.0f);
        DrawSky(RushvaneModels.descent, kSkyC);
        kvPopMatrix1();
    }
    StagePlanes();
    FogOn();
}

void DrawAct2Sky() {
    SkyPlanes();
    if (RushvaneModels.skyTexlists[kSkyD] != nullptr) SetTexlist(RushvaneModels.skyTexlists[kSkyD]);
    FogOff();
    ToCameraScaled();
    if (RushvaneModels.sky2 != nullptr) DrawObject(RushvaneModels.sky2);
    kvPopMatrix1();
    FogOn();
    StagePlanes();
}

// Red-green-blue byte triples; the setter makes them opaque.
constexpr uint32_t kAct2Clear[3] = {0x001040, 0x401074, 0x807474};

} // namespace

void SetRushvaneFog() {
    // Act and clip level are forced into 0 to 2 because they index the table directly; an act
    // outside it uses the row of act 0.
    int act = CurrentAct;
    if (act < 0 || act > 2) act = 0;
    int clip = GetClipLevelSetting();
    if (clip < 0) clip = 0;
    if (clip > 2) clip = 2;
    const RushvaneActRow& r = RushvaneActTable[act][clip];
    CurrentStageFog = {r.fogNear, r.fogFar, r.fogColor, 1};
    FogEmulationRangeB[0] = r.skyRange[0];
    // The sky's far plane is pushed 1000 beyond the table value: -2700 becomes -3700.
    FogEmulationRangeB[1] = r.skyRange[1] - 1000.0f;
    FogEmulationRangeA[0] = r.stageRange[0];
    FogEmulationRangeA[1] = r.stageRange[1];
    for (float& s : StageColourScale) s = r.skyScale;
}

void RushvaneBgTaskInit(Task* task) {
    task->exec = RushvaneBgExec;
    task->display = RushvaneBgDisplay;
    task->destructor = RushvaneBgDestroy;
}

void RushvaneBgExec(Task* task) {
    if (StepStageBackgroundPhase(task, Level::Rushvane)) RushvaneBgDisplay(task);
}

void RushvaneBgDisplay(Task* task) {
    TaskWork* tw = task->work;
    // Without a view the mode does not advance either, so an act's packs wait to be loaded until
    // there is one.
    if (CameraView == nullptr) return;
    // A mode outside the nine phases ends the task rather than freeing its
    // work under it.
    if (tw->mode < 0 || tw->mode > 8) {
        FreeTask(task);
        return;
    }
    // The global draw control is restored after the switch, so a case must not return early.
    const uint32_t saved = kvDrawControl;
    kvDrawControl = (kvDrawControl | kDrawControlSet) & ~kDrawControlClear;
    // Modes run in threes, one set per act: 0, 3 and 6 load, 1, 4 and 7 draw, and 2, 5 and 8
    // release. A loading mode steps on and falls through, so it loads once and draws in the same
    // pass.
    switch (tw->mode) {
    case 0:
        SetClearColor(0, 0, 0);
        LoadSky(kSkyA);
        LoadSky(kSkyB);
        SetRushvaneFog();
        FogOff();
        tw->mode = 1;
        [[fallthrough]];
    case 1: DrawAct0Sky(); break;
    case 3:
        SetClearColor(0, 0, 0);
        LoadSky(kSkyA);
        LoadSky(kSkyC);
        SetRushvaneFog();
        FogOn();
        tw->mode = 4;
        [[fallthrough]];
    case 4: DrawAct1Sky(task); break;
    case 6:
        SetClearColor(kAct2Clear[0], kAct2Clear[1], kAct2Clear[2]);
        SetRushvaneFog();
        FogOn();
        LoadSky(kSkyD);
        tw->mode = 7;
        [[fallthrough]];
    case 7: DrawAct2Sky(); break;
    default: // 2, 5, 8: the old act's release
        RushvaneBgDestroy(task);
        // Reset only after the call above, which picks the packs to release by the old mode. Mode
        // 0 then keeps the destructor from releasing them twice.
        tw->mode = 0;
        break;
    }
    kvDrawControl = saved;
}

void RushvaneBgDestroy(Task* task) {
    if (task->work != nullptr) {
        // Loading modes hold nothing to release, since they become drawing modes within the pass
        // that loads. The pairs must match what the display loads for each act.
        switch (task->work->mode) {
        case 1:
        case 2:
            ReleaseSky(kSkyA);
            ReleaseSky(kSkyB);
            break;
        case 4:
        case 5:
            ReleaseSky(kSkyA);
            ReleaseSky(kSkyC);
            break;
        case 7:
        case 8: ReleaseSky(kSkyD); break;
        default: break;
        }
    }
    // Fog goes off in every case, even when there was no work or no pack.
    FogOff();
}
