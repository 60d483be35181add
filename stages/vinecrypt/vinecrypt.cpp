/*
 * Runs the level's acts, its scenery and its animated water as separate tasks that meet through
 * CurrentAct. The level task picks music and a running mode, polls the exit of acts 0 and 1, and
 * goes back to set-up when that exit is reached. The background task notices the new act by
 * itself, releases what the old one held, then starts the new act's fog and water tasks. A water
 * task frees itself once the act is no longer its own.
 */
#include "stages/vinecrypt/vinecrypt.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/settings.h"
#include "core/task.h"
#include "host/trace.h"
#include "objects/common/ring_line.h"
#include "objects/common/switches.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "player/camera/camera.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"
#include "stages/glacimor/music_starter.h"
#include "stages/vinecrypt/light_puzzle.h"
#include "stages/common/walk_trace.h"

uint8_t VinecryptRingState = kRingWaiting;
// One count covers both the armed and the running state: it is zeroed on arming but not on the
// crossing. If player 0 crosses after 200 passes, the running state lasts 401 more, until the
// count reaches 601.
uint16_t VinecryptRingCounter = 0;
WaterTextureTable VinecryptWaterAct0[kWaterAct0Records] = {};
WaterTextureTable VinecryptWaterAct1[kWaterAct1Records] = {};
VinecryptAct2WaterRecord VinecryptAct2Water = {22, nullptr, {-110.0f, 7.0f, 50.0f}};
VinecryptSkyModels VinecryptSky{};

// Per act: the fog row by clip level, the sky range and the sky scale. Act
// 1's fog and view close in with the clip level; act 2 is one room.
const VinecryptActDraw VinecryptDrawTable[3] = {
    {{{-1.0f, -1200.0f, 0xFF536066, 1, -1.0f, -3850.0f},
      {-1.0f, -1200.0f, 0xFF536066, 1, -1.0f, -2800.0f},
      {-1.0f, -1200.0f, 0xFF536066, 1, -1.0f, -1800.0f}},
     -1.0f, -4000.0f, {1.0f, 1.0f, 1.0f}},
    {{{-1.0f, -1300.0f, 0xFF536066, 1, -1.0f, -1700.0f},
      {-1.0f, -1000.0f, 0xFF536066, 1, -1.0f, -1400.0f},
      {-1.0f, -800.0f, 0xFF536066, 1, -1.0f, -1200.0f}},
     -1.0f, -1700.0f, {1.0f, 1.0f, 1.0f}},
    {{{1.0f, 1700.0f, 0xFF206D7E, 1, -1.0f, -1700.0f},
      {1.0f, 1700.0f, 0xFF206D7E, 1, -1.0f, -1700.0f},
      {1.0f, 1700.0f, 0xFF206D7E, 1, -1.0f, -1700.0f}},
     -1.0f, -1700.0f, {1.0f, 1.0f, 1.0f}},
};

namespace {

// The background's modes: three per act (start, running, release).
constexpr int8_t kBgAct0Start = 0, kBgAct0Running = 1, kBgAct0Release = 2, kBgAct1Start = 3, kBgAct1Running = 4,
                 kBgAct1Release = 5, kBgAct2Start = 6, kBgAct2Running = 7, kBgAct2Release = 8;
constexpr uint32_t kDrawControlSet = 0x2, kDrawControlClear = 0x40;
constexpr float kSplashSize = 1.5f, kSplashDepth = 100000.0f;
constexpr float kAct2WaterBias = -18000.0f;
constexpr uint16_t kAct2ClearFlag = 0x8000;
constexpr uint32_t kAct2Clear[3] = {0x001040, 0x401074, 0x807474};

int ActIndex() { return std::clamp(static_cast<int>(CurrentAct), 0, 2); }

// The sprite pool's depth flag: sprites spawned while it is set sort this
// much nearer, in front of the water they splash on.
void SetSpritePoolFlag(float value) { SetSpriteDepthOffset(value); }

// Left squared to spare the root, so callers must square their radius too: act 1's exit radius of
// 50 is compared as 2500.
float DistanceSq(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Where player 0 is, where the camera stands and the yaw the pad's stick is
// turned by, every sixth of a second of act 0, for the runs that steer him
// off the road to the pool's switches.
void TraceAct0Walk() {
    static uint64_t last = ~0ull;
    const uint64_t frame = host::trace::frame();
    // If this runs more than once in a host frame, the test against last keeps that frame to one
    // trace.
    if (PlayerTaskWorks[0] == nullptr || frame % 10 != 0 || frame == last || !host::trace::enabled()) return;
    last = frame;
    host::trace::event("stage", "vinecrypt " + PlayerZeroWalkText());
    const Vec3& c = CameraData.position;
    host::trace::event("stage", "vinecrypt camera at " + std::to_string(c.x) + " " + std::to_string(c.y) + " " +
                                    std::to_string(c.z) + " yaw " +
                                    std::to_string(CameraView != nullptr ? CameraView->rotation.y & 0xFFFF : 0));
}

// Ends the old music, tells the land, the act and the camera to move on by 1, then puts player 0
// at a start position. Going back to set-up mode makes the next pass run VinecryptActSetup, which
// chooses by CurrentAct and starts the new music.
void ChangeToNextAct(Task* task) {
    if (const TaskWork* p = PlayerTaskWorks[0]) {
        const Vec3& c = CameraData.position;
        host::trace::event("stage", "vinecrypt leaves act " + std::to_string(CurrentAct) + " at " +
                                        std::to_string(p->position.x) + " " + std::to_string(p->position.y) + " " +
                                        std::to_string(p->position.z) + " camera " + std::to_string(c.x) + " " +
                                        std::to_string(c.y) + " " + std::to_string(c.z));
    }
    DestroyMusicTask();
    ChangeLandAct(1);
    RequestActAdvance(1);
    ChangeCameraAct(1);
    ChangeActIfActive(1);
    if (PlayerTaskWorks[0] != nullptr) SetStartPosition(PlayerTaskWorks[0]);
    task->work->mode = kVinecryptSetUp;
}

// Hands the track to a starter task. The number travels in its mode, an int8_t, so it must not
// exceed 127 (63 to 65 here). If no task can be made, the act goes on without new music.
void StartMusic(int32_t music) {
    Task* t = CreateTask(kTaskWork, 0, GlacimorMusicStarter);
    if (t == nullptr) return;
    t->work->mode = static_cast<int8_t>(music);
    t->work->spareByteB = kVinecryptMusicDelay;
}

// The splash points: (x, z) pairs for frame % 4.
constexpr float kSplash0[][2] = {{1366.5f, 1392.5f}, {1361.5f, 1388.5f}, {1356.5f, 1384.0f}, {1351.0f, 1380.0f}};
// The four sets hold 4, 3, 4 and 5 pairs, and VinecryptSplashPoints repeats those lengths by hand.
// Change both together, or it reads past the end of a set; more than 5 would also overrun the
// buffer in Splashes.
constexpr float kSplash1[][2] = {{1344.0f, 1379.0f}, {1335.5f, 1379.0f}, {1329.5f, 1379.0f}};
constexpr float kSplash2[][2] = {{1323.5f, 1379.0f}, {1317.5f, 1379.0f}, {1311.5f, 1379.0f}, {1305.5f, 1379.0f}};
constexpr float kSplash3[][2] = {
    {1299.5f, 1379.0f}, {1293.5f, 1379.0f}, {1287.5f, 1379.0f}, {1281.5f, 1379.0f}, {1275.5f, 1379.0f}};

void Splashes() {
    float points[5][2];
    const int n = VinecryptSplashPoints(PlayFrameCount, points);
    const Vec3 still{0.0f, 0.0f, 0.0f};
    for (int i = 0; i < n; ++i) {
        const Vec3 p{points[i][0], kSplashY, points[i][1]};
        SpawnSpriteFxTumble(&p, &still, kSplashSize);
    }
}

// The act-1 sky, drawn round the camera unless it is in the cave or the room.
void Act1Sky() {
    if (CameraView == nullptr) return;
    const Vec3 eye = CameraData.position;
    // This test comes before the pass check, so the clear colour turns black even on a pass that
    // draws nothing.
    if (DistanceSq(eye, kNoSkyRoom) < kNoSkyRoomRadius * kNoSkyRoomRadius ||
        DistanceSq(eye, kNoSkyCave) < kNoSkyCaveRadius * kNoSkyCaveRadius) {
        SetClearColor(0, 0, 0);
        return;
    }
    // Nothing is drawn while logic passes remain, so several passes in one frame still draw the
    // sky once.
    if (LogicPassesLeft != 0) return;
    FogOff();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, eye.x, eye.y, eye.z);
    SetTexlist(VinecryptSky.skyTexlist);
    // StageColourScale sizes the sky walls here: SetVinecryptFog fills it from the act's skyScale.
    kvScale(nullptr, StageColourScale[0], StageColourScale[1], StageColourScale[2]);
    for (Model* sky : VinecryptSky.sky) {
        if (sky != nullptr) DrawModel(sky);
    }
    kvPopMatrix1();
    FogOn();
}

// Writes the texture number straight into the models' materials, so whatever else draws those
// models shows the same frame. Null nodes, nodes without a model and material numbers beyond the
// model's count are passed over.
void WriteWaterTexture(const WaterTextureTable* table, int count, uint8_t texture) {
    for (int i = 0; i < count; ++i) {
        const WaterTextureTable& r = table[i];
        if (r.node == nullptr || r.node->model == nullptr) continue;
        auto* model = static_cast<Model*>(r.node->model);
        for (int m = 0; m < r.materialCount && m < 3; ++m) {
            if (r.materials[m] < model->materialCount) model->materials[r.materials[m]].texture = texture;
        }
    }
}

// The water task's record: the table in the object word, the record and
// frame counts in the first two bytes of work word A.
WaterTextureTable* WaterTable(const TaskWork* tw) { return static_cast<WaterTextureTable*>(tw->objectPtr); }

// Replaces the task's exec, so the starting function runs once and AnimateVinecryptWater takes
// over. The display is empty because the animation changes materials and draws nothing itself.
void StartWaterTask(Task* task, WaterTextureTable* table, int records, uint8_t first) {
    TaskWork* tw = task->work;
    task->display = NullFunction;
    task->exec = AnimateVinecryptWater;
    tw->spareByteB = first;
    tw->objectPtr = table;
    tw->workBytesA[0] = static_cast<uint8_t>(records);
    tw->workBytesA[1] = kWaterFrames;
    tw->mode = 1;
}

// Each water task lives only in its own act of this level.
bool WaterActOver(Task* task, int act) {
    // A true result means the task has been freed: the caller must return at once and not touch it
    // or its work.
    if (CurrentLevel == Level::Vinecrypt && CurrentAct == act) return false;
    FreeTask(task);
    return true;
}

int WaterAct(const Task* task) {
    return task->work->objectPtr == VinecryptWaterAct1 ? 1 : 0;
}

} // namespace

// Frame 7 gives 7 % 4 = 3, so kSplash3 with 5 points; remainder 0 keeps the values set before the
// switch. The size of the caller's buffer is not checked.
int VinecryptSplashPoints(uint32_t frame, float (*out)[2]) {
    const float(*set)[2] = kSplash0;
    int n = 4;
    switch (frame % 4) {
    case 1: set = kSplash1, n = 3; break;
    case 2: set = kSplash2, n = 4; break;
    case 3: set = kSplash3, n = 5; break;
    default: break;
    }
    for (int i = 0; i < n; ++i) out[i][0] = set[i][0], out[i][1] = set[i][1];
    return n;
}

// ---- fog ----

void SetVinecryptFog() {
    // Act and clip level are both clamped, so an odd value still finds a row. Range B serves the
    // sky and range A the rest of the scene; VinecryptBackgroundDisplay switches between them, so
    // its start modes call this first.
    const VinecryptActDraw& d = VinecryptDrawTable[ActIndex()];
    const VinecryptFogRow& r = d.rows[std::clamp(static_cast<int>(GetClipLevelSetting()), 0, 2)];
    CurrentStageFog = {r.fogNear, r.fogFar, r.fogColor, r.fogMode};
    FogEmulationRangeB[0] = d.skyNear;
    FogEmulationRangeB[1] = d.skyFar - 1000.0f;
    FogEmulationRangeA[0] = r.viewNear;
    FogEmulationRangeA[1] = r.viewFar;
    for (int i = 0; i < 3; ++i) StageColourScale[i] = d.skyScale[i];
}

// ---- level task ----

void VinecryptActSetup(Task* task) {
    // Runs once per act, because each branch leaves set-up mode. CurrentAct must already hold the
    // new act: it decides the music and, through the mode, which exit is polled.
    TaskWork* tw = task->work;
    SuspendFreeCamera();
    int32_t music = kVinecryptMusicAct0;
    switch (CurrentAct) {
    case 0: tw->mode = kVinecryptAct0Running; break;
    case 1:
        tw->mode = kVinecryptAct1Running;
        music = GetCurrentCharacter() == Character::Brakklod ? kVinecryptMusicAct2 : kVinecryptMusicAct1;
        break;
    case 2:
        tw->flags &= static_cast<uint16_t>(~kAct2ClearFlag);
        tw->mode = kVinecryptAct2Running;
        music = kVinecryptMusicAct2;
        break;
    default:
        // The level has acts 0-2 only: another act is left still, with no music.
        tw->mode = kVinecryptAct2Running;
        return;
    }
    StartMusic(music);
}

bool CheckVinecryptAct0Exit() {
    return FindPlayerInSphere(&kVinecryptAct0Exit, kVinecryptAct0ExitRadius) == 1;
}

// Gives false while player 0 has no work. The test is strict: at exactly 50 units he has not
// arrived yet.
bool CheckVinecryptAct1Exit() {
    const TaskWork* p = PlayerTaskWorks[0];
    return p != nullptr &&
           DistanceSq(p->position, kVinecryptAct1Exit) < kVinecryptAct1ExitRadius * kVinecryptAct1ExitRadius;
}

// Waiting turns to armed on the arm flag, and armed to running on the crossing. Both later states
// fall back to waiting once the count passes 600, and both returns set the spline flag to 1 again,
// undoing the 0 set at the crossing.
void VinecryptRingSequence() {
    switch (VinecryptRingState) {
    case kRingWaiting:
        // The flag is read but not lowered here, so if it is still up after a run the sequence
        // arms again on the next pass.
        if (GetSwitchFlag(kRingArmFlag) != 0) {
            VinecryptRingState = kRingArmed;
            VinecryptRingCounter = 0;
        }
        break;
    case kRingArmed: {
        const TaskWork* p = PlayerTaskWorks[0];
        if (p != nullptr && p->position.x < kRingSequenceX) {
            SetSwitchFlag(kRingStartFlag, 1);
            // The line of rings it starts comes without sparkles.
            SetSplineFlag(0);
            VinecryptRingState = kRingRunning;
        } else if (++VinecryptRingCounter > kRingSequencePasses) {
            VinecryptRingCounter = 0;
            SetSplineFlag(1);
            SetSwitchFlag(kRingStartFlag, 0);
            VinecryptRingState = kRingWaiting;
        }
        break;
    }
    case kRingRunning:
        if (++VinecryptRingCounter > kRingSequencePasses) {
            VinecryptRingCounter = 0;
            SetSplineFlag(1);
            VinecryptRingState = kRingWaiting;
        }
        // The flag raised on the change to this state lasts that one pass.
        SetSwitchFlag(kRingStartFlag, 0);
        break;
    default: break;
    }
}

void VinecryptLevelMain(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kVinecryptSetUp: VinecryptActSetup(task); break;
    case kVinecryptAct0Running:
        TraceAct0Walk();
        if (CheckVinecryptAct0Exit()) ChangeToNextAct(task);
        break;
    case kVinecryptAct1Running:
        if (CheckVinecryptAct1Exit()) ChangeToNextAct(task);
        VinecryptRingSequence();
        break;
    default: break;
    }
}

// ---- background ----

void VinecryptBackground(Task* task) {
    task->exec = VinecryptBackgroundExec;
    task->display = VinecryptBackgroundDisplay;
    task->destructor = VinecryptBackgroundRelease;
}

void VinecryptBackgroundExec(Task* task) {
    if (CurrentLevel != Level::Vinecrypt) {
        FreeTask(task);
        return;
    }
    TaskWork* tw = task->work;
    const int m = tw->mode;
    // m / 3 is the act the background shows and m % 3 its step. Going from act 0 to act 1, mode 1
    // becomes 2, and the display call below releases and sets 0. On the next pass 0 / 3 still
    // differs from 1, so 0 becomes 3, act 1's start.
    if (m / 3 != CurrentAct) {
        if (m % 3 == 1) tw->mode = static_cast<int8_t>(m + 1);
        else if (m % 3 == 0) tw->mode = static_cast<int8_t>(3 * ActIndex());
    }
    VinecryptBackgroundDisplay(task);
}

void VinecryptBackgroundDisplay(Task* task) {
    TaskWork* tw = task->work;
    // Saved here and restored after the switch, so each case must leave by break; a return would
    // let the changed draw bits leak into later drawing.
    SaveDrawControl();
    SetDrawControlBits(kDrawControlSet);
    ClearDrawControlBits(kDrawControlClear);
    switch (tw->mode) {
    case kBgAct0Start:
        SetClearColor(0, 0, 0);
        FogOff();
        SetVinecryptFog();
        FogOn();
        CreateTask(kTaskWork, 1, VinecryptWaterTask0);
        tw->mode = kBgAct0Running;
        FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]);
        break;
    case kBgAct0Running:
    case kBgAct2Running: FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]); break;
    case kBgAct0Release:
    case kBgAct1Release:
    case kBgAct2Release:
        // Release reads the mode to decide whether act 1's textures are held, so the mode may
        // change only afterwards. Mode 0 is a stepping stone that the exec turns into the current
        // act's start.
        VinecryptBackgroundRelease(task);
        tw->mode = kBgAct0Start;
        break;
    case kBgAct1Start:
        SetClearColor(0, 0, 0);
        if (VinecryptSky.skyTexlist != nullptr) LoadPvm("BG_RUIN", VinecryptSky.skyTexlist);
        SetVinecryptFog();
        FogOn();
        CreateTask(kTaskWork, 1, VinecryptWaterTask1);
        CreateTask(kTaskWork, 1, VinecryptDarkRoomTask);
        tw->mode = kBgAct1Running;
        [[fallthrough]];
    case kBgAct1Running:
        // The sky gets the longer range B, and range A is set again straight after for the rest of
        // the scene. In act 1 B ends at -2700, while A ends between -1200 and -1700 by clip level.
        FogEmulationPass(FogEmulationRangeB[0], FogEmulationRangeB[1]);
        Act1Sky();
        FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]);
        if (GameState == PlayState::Play) {
            SetSpritePoolFlag(kSplashDepth);
            Splashes();
            SetSpritePoolFlag(0.0f);
        }
        break;
    case kBgAct2Start:
        SetClearColor(kAct2Clear[0], kAct2Clear[1], kAct2Clear[2]);
        CreateTask(kTaskWork, 1, VinecryptWaterTask2);
        SetVinecryptFog();
        tw->mode = kBgAct2Running;
        FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]);
        break;
    default: break;
    }
    RestoreDrawControl();
}

void VinecryptBackgroundRelease(Task* task) {
    // Running covers a task freed in mid-act, release a change of act. In act 1's start mode the
    // textures are not loaded yet, so they are not given back.
    const int8_t m = task->work->mode;
    if ((m == kBgAct1Running || m == kBgAct1Release) && VinecryptSky.skyTexlist != nullptr)
        ReleaseTexlistSafe(VinecryptSky.skyTexlist);
    FogOff();
    DarkRoomClampDraw = 0;
}

// ---- water ----

void VinecryptWaterTask0(Task* task) {
    if (WaterActOver(task, 0)) return;
    StartWaterTask(task, VinecryptWaterAct0, kWaterAct0Records, kWaterAct0First);
}

void VinecryptWaterTask1(Task* task) {
    if (WaterActOver(task, 1)) return;
    StartWaterTask(task, VinecryptWaterAct1, kWaterAct1Records, kWaterAct1First);
}

// Steps the number in spareByteB and writes it to the table's materials, changed or not. The first
// record's firstTexture and framesPerStep rule the whole table; those fields are not read in later
// records.
void AnimateVinecryptWater(Task* task) {
    if (WaterActOver(task, WaterAct(task))) return;
    if (IsGameState16Or25() == 1) return;
    TaskWork* tw = task->work;
    const WaterTextureTable* table = WaterTable(tw);
    if (table == nullptr) return;
    const uint8_t first = table[0].firstTexture;
    // With framesPerStep 4, spareWord counts 1, 2, 3, 4 and returns to 0, so the texture moves on
    // at each fourth pass.
    if (++tw->spareWord == table[0].framesPerStep) {
        // With firstTexture 47 the numbers run from 47 to 60: 47 + 14 = 61 is one too many and
        // goes back to 47.
        if (++tw->spareByteB >= first + tw->workBytesA[1]) tw->spareByteB = first;
        tw->spareWord = 0;
    }
    WriteWaterTexture(table, tw->workBytesA[0], tw->spareByteB);
}

// Unlike the other two water tasks, this one draws its own model, and does so from exec, which is
// why the display is empty.
void VinecryptWaterTask2(Task* task) {
    if (WaterActOver(task, 2)) return;
    TaskWork* tw = task->work;
    task->display = NullFunction;
    task->exec = DrawVinecryptAct2Water;
    tw->spareByteB = 0;
    tw->workBytesA[0] = 1;
    tw->workBytesA[1] = kWaterFrames;
    tw->mode = 1;
}

void DrawVinecryptAct2Water(Task* task) {
    if (WaterActOver(task, 2)) return;
    TaskWork* tw = task->work;
    if (IsGameState16Or25() != 1) ++tw->spareByteB;
    if (tw->spareByteB >= tw->workBytesA[1] - 1) tw->spareByteB = 0;
    Model* model = VinecryptAct2Water.model;
    if (model == nullptr || VinecryptSky.waterTexlist == nullptr) return;
    SetTexlist(VinecryptSky.waterTexlist);
    if (model->materialCount > 0) model->materials[0].texture = tw->spareByteB;
    if (LogicPassesLeft != 0) return;
    const Vec3& p = VinecryptAct2Water.position;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, p.x, p.y, p.z);
    // The bias stays in force until it is set again, so it must return to 0 or later late draws
    // would be shifted too.
    SetLateDepthBias(kAct2WaterBias);
    LateDrawModelCulled(model, 0, 1.0f);
    SetLateDepthBias(0.0f);
    kvPopMatrix1();
}
