/*
 * Runs the stage's level flow, fog and skies. The level task sets up the current act, starts its
 * sounds, then watches the player until the act's exit is met and returns to set-up for the next
 * one. The background task has a state for loading, drawing and releasing each act's sky. In act 0
 * the player's distance to the whirlwind anchor also drives a storm that dims fog and sky and
 * starts the swirl, a task that ends itself when the player gets away or the act changes.
 */
#include "stages/gusteryn/gusteryn.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/settings.h"
#include "core/task.h"
#include "objects/effects/draw_helpers.h"
#include "objects/range_out.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/gravity.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"
#include "stages/common/background_phase.h"
#include "stages/tidemarl/tidemarl.h"

GusterynSkyModels GusterynSky{};
// 255 leaves the table's fog colour as it is; 1 is the lowest that SetGusterynFogBrightness
// allows.
int32_t GusterynFogBrightness = 255;
uint32_t WhirlwindRideDoneFlag = 0;

// Rows go by act, then by clip setting. In act 1 the three settings share the same fog and differ
// in the sixth number alone.
const GusterynActRow GusterynActTable[3][3] = {
    {
        {1717.0f, 3278.0f, 0xFF6E6E6E, 1, -24065.0f, -3100.0f, 5.02002f},
        {717.0f, 3000.0f, 0xFF6E6E6E, 1, -24065.0f, -2000.0f, 5.02002f},
        {300.0f, 1500.0f, 0xFF6E6E6E, 1, -24065.0f, -800.0f, 5.02002f},
    },
    {
        {15.0f, 584.0f, 0xFF284B44, 0, -6000.0f, -4000.0f, 1.0f},
        {15.0f, 584.0f, 0xFF284B44, 0, -6000.0f, -2000.0f, 1.0f},
        {15.0f, 584.0f, 0xFF284B44, 0, -6000.0f, -1000.0f, 1.0f},
    },
    {
        {1000.0f, 3000.0f, 0xFF4D5E78, 1, -6000.0f, -3900.0f, 1.0f},
        {700.0f, 2000.0f, 0xFF4D5E78, 1, -6000.0f, -1900.0f, 1.0f},
        {400.0f, 1500.0f, 0xFF4D5E78, 1, -6000.0f, -900.0f, 1.0f},
    },
};

namespace {

// ---- level task ----

struct ActSetUpRow {
    int8_t nextMode;
    int32_t music;
    int32_t ambient;
};
// Indexed by CurrentAct without a clamp, so GusterynActSetup must check the act before it reads a
// row.
constexpr ActSetUpRow kActSetUp[3] = {{kGusterynAct0, 107, 952}, {kGusterynAct1, 108, 953}, {kGusterynAct2, 109, 954}};
constexpr uint16_t kMusicDelay = 10;
const void* const kNoOwner = reinterpret_cast<const void*>(static_cast<intptr_t>(-1));

// Clamped because the result indexes GusterynActTable directly; a setting of 5 would use row 2.
int ClipRow() { return std::clamp(static_cast<int>(GetClipLevelSetting()), 0, 2); }
int ActRow() { return std::clamp(static_cast<int>(CurrentAct), 0, 2); }

// The act changes by one: everything that follows the act is told in turn.
void LeaveAct(Task* task) {
    // Back to set-up, so the level task's next pass reads CurrentAct afresh and starts that act's
    // music.
    task->work->mode = kGusterynSetUp;
    DestroyMusicTask();
    ChangeLandAct(1);
    RequestActAdvance(1);
    ChangeCameraAct(1);
    ChangeActIfActive(1);
    SetStartPosition(PlayerTaskWorks[0]);
}

float DistanceToAnchor(const TaskWork* p) {
    const float dx = p->position.x - kWhirlwindAnchor.x, dy = p->position.y - kWhirlwindAnchor.y,
                dz = p->position.z - kWhirlwindAnchor.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// ---- background work ----

// Mode byte = sky state (act x 3 + phase); sub-mode = storm state; spare byte
// A = the storm's frame divider; work word A = the fade; word B = the angle.
enum SkyPhase : int8_t { kSkySetUp = 0, kSkyRunning = 1, kSkyRelease = 2 };
uint8_t& StormDivider(TaskWork* tw) { return tw->spareByteA; }
int32_t& SkyAngle(TaskWork* tw) { return tw->workIntB; }

constexpr uint32_t kSkyAndMask = 0x100000;
constexpr uint32_t kSkyDrawControl = 1u << 16;
constexpr uint32_t kZCompareSky = 3;
constexpr float kAct1WallBias = -38052.0f;
constexpr int32_t kAct1AngleStep = 345, kAct2AngleStep = 4;
constexpr float kFadeFloor = -0.8f, kFadeStep = 0.01f;

bool Paused() { return IsGameState16Or25() != 0; }

// The sky is drawn with range B and the stage with range A, so a routine that switches to the
// sky's range has to switch back before it ends.
void SkyPlanes() { FogEmulationPass(FogEmulationRangeB[0], FogEmulationRangeB[1]); }
void StagePlanes() { FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]); }

void LoadSkyPack(int act) {
    static const char* const kNames[3] = {"GUSTERYN_BACK", "GUSTERYN_BACK2", "GUSTERYN_BACK3"};
    if (GusterynSky.packs[act] != nullptr) LoadPvm(kNames[act], GusterynSky.packs[act]);
}

void UseSkyPack(int act) {
    if (GusterynSky.packs[act] != nullptr) SetTexlist(GusterynSky.packs[act]);
}

void DrawAct0Sky(TaskWork* tw) {
    SkyPlanes();
    UseSkyPack(0);
    FogOff();
    // These globals are shared with other drawing, so they are saved here and put back after the
    // layers.
    const uint32_t andMask = kvAttrAndMask, orMask = kvAttrOrMask, control = kvDrawControl;
    const ColorF material = kvMaterialColor;
    kvAttrAndMask |= kSkyAndMask;
    kvDrawControl |= kSkyDrawControl;
    // The storm's fade lowers the first component only; at the floor of -0.8 it is 0.2.
    const ColorF sky{1.0f + tw->workFloatA, 1.0f, 1.0f, 1.0f};
    kvSetMaterialColor(&sky);
    kvSetZCompare(kZCompareSky);
    kvPushMatrix(nullptr);
    // The sky follows the camera in x and z but stays at height 0, so it shifts in view as the
    // camera climbs.
    kvTranslate(nullptr, CameraData.position.x, 0.0f, CameraData.position.z);
    kvScale(nullptr, StageColourScale[0], StageColourScale[1], StageColourScale[2]);
    for (ObjectNode* layer : GusterynSky.act0Layers) {
        if (layer != nullptr) DrawObject(layer);
    }
    kvPopMatrix1();
    RestoreZCompare();
    kvSetMaterialColor(&material);
    kvAttrAndMask = andMask;
    kvAttrOrMask = orMask;
    kvDrawControl = control;
    FogOn();
    StagePlanes();
}

void DrawAct1Walls(TaskWork* tw) {
    StagePlanes();
    SetClearColor(0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
    UseSkyPack(1);
    if (!Paused()) SkyAngle(tw) += kAct1AngleStep;
    FogOff();
    kvPushMatrix(nullptr);
    SetLateDepthBias(kAct1WallBias);
    const int32_t a = SkyAngle(tw);
    // The turns pile up, because the matrix is not reset between walls: the walls stand at 3a, 4a
    // and 6a. With a = 345 that is 1035, 1380 and 2070.
    const int32_t turns[3] = {3 * a, a, 2 * a};
    for (int i = 0; i < 3; ++i) {
        if (turns[i] != 0) kvRotateY(nullptr, turns[i]);
        if (GusterynSky.act1Walls[i] != nullptr) LateDrawObjectCulled(GusterynSky.act1Walls[i], 0, 1.0f);
    }
    // The bias is global; left in place it would carry over to later late draws.
    SetLateDepthBias(0.0f);
    kvPopMatrix1();
    FogOn();
}

void DrawAct2Sky(TaskWork* tw) {
    // The land mask here and the gravity reset below are refreshed by this draw, so this task
    // keeps them up only while the act-2 sky is running.
    SetGusterynLandGroupMask();
    const Vec3 flash{1096.0f, 2000.0f, -1251.0f};
    DrawCameraFacingFlash(&flash);
    // The angle holds still while paused. At 4 units a draw, a full turn of 65536 takes 16384
    // draws.
    if (!Paused()) SkyAngle(tw) += kAct2AngleStep;
    FogOff();
    UseSkyPack(2);
    kvPushMatrix(nullptr);
    SkyPlanes();
    // Unlike the act-0 sky, this one follows the camera in height as well.
    kvTranslate(nullptr, CameraData.position.x, CameraData.position.y, CameraData.position.z);
    if (SkyAngle(tw) != 0) kvRotateY(nullptr, SkyAngle(tw));
    kvScale(nullptr, StageColourScale[0], StageColourScale[1], StageColourScale[2]);
    kvSetZCompare(kZCompareSky);
    for (ObjectNode* layer : GusterynSky.act2Layers) {
        if (layer != nullptr) DrawObject(layer);
    }
    RestoreZCompare();
    kvPopMatrix1();
    StagePlanes();
    ResetGusterynGravity();
    FogOn();
}

// ---- swirl ----

// Mode byte; work word A = alpha; word B = level x 256 + act; the scale
// slot x = spin angle in degrees.
constexpr float kSwirlLeaveRadius = 1500.0f;
constexpr float kSwirlSpin = 10.0f, kSwirlFadeIn = 0.12f;

// Level and act in one number, so a single comparison notices a change of either; level 2, act 1
// gives 513.
int32_t LevelActKey() { return CurrentLevel * 256 + CurrentAct; }

} // namespace

// ---- level task ----

void GusterynLevelTask(Task* task) {
    // Act 2 lands in the default case: no exit is watched for there.
    switch (task->work->mode) {
    case kGusterynSetUp: GusterynActSetup(task); break;
    case kGusterynAct0: CheckGusterynAct0Exit(task); break;
    case kGusterynAct1: CheckGusterynAct1Exit(task); break;
    default: break;
    }
}

void GusterynActSetup(Task* task) {
    SuspendFreeCamera();
    // An act outside 0 to 2 leaves the mode at set-up, so this is tried again on the next pass.
    if (CurrentAct < 0 || CurrentAct > 2) return;
    const ActSetUpRow& row = kActSetUp[CurrentAct];
    task->work->mode = row.nextMode;
    CreateDelayedMusic(row.music, kMusicDelay);
    PlaySoundVolume(row.ambient, kNoOwner, 8, 0);
}

void CheckGusterynAct0Exit(Task* task) {
    if (PlayerTaskWorks[0] == nullptr || !IsWhirlwindRideDone()) return;
    LeaveAct(task);
}

void CheckGusterynAct1Exit(Task* task) {
    const TaskWork* p = PlayerTaskWorks[0];
    // Written as a negated greater-than, so a NaN height also counts as not there yet.
    if (p == nullptr || !(p->position.y > kGusterynAct1ExitHeight)) return;
    LeaveAct(task);
}

int32_t IsWhirlwindRideDone() { return WhirlwindRideDoneFlag == 1 ? 1 : 0; }

// ---- fog ----

void SetGusterynFog() {
    const GusterynActRow& r = GusterynActTable[ActRow()][ClipRow()];
    CurrentStageFog = {r.fogNear, r.fogFar, r.fogColor, r.fogMode};
    FogEmulationRangeB[0] = -1.0f;
    FogEmulationRangeB[1] = r.skyFar - 1000.0f;
    FogEmulationRangeA[0] = -1.0f;
    FogEmulationRangeA[1] = r.stageFar;
    for (float& s : StageColourScale) s = r.skyScale;
}

void SetGusterynFogBrightness(int32_t delta, int32_t absolute) {
    // A non-zero absolute value wins over the delta; passing 0 selects the delta.
    const int32_t b = absolute != 0 ? absolute : GusterynFogBrightness + delta;
    GusterynFogBrightness = std::clamp(b, 1, 255);
    // The colour comes from act 0's rows whatever the act, so a call made in another act would
    // give it act 0's fog colour.
    const uint32_t c = GusterynActTable[0][ClipRow()].fogColor;
    const auto channel = [](uint32_t colour, int shift) {
        // Multiplying before dividing keeps integer maths from losing the fraction: 0x6E at
        // brightness 128 is 110 * 128 / 255, which gives 55.
        return (((colour >> shift) & 0xFFu) * static_cast<uint32_t>(GusterynFogBrightness) / 255u) << shift;
    };
    CurrentStageFog.color = 0xFF000000u | channel(c, 16) | channel(c, 8) | channel(c, 0);
}

// ---- background ----

float& GusterynSkyFade(Task* bg) { return bg->work->workFloatA; }
uint8_t& GusterynStormState(Task* bg) { return bg->work->subMode; }

void GusterynBgTaskInit(Task* task) {
    task->exec = GusterynBgExec;
    task->display = GusterynSkyExec;
    task->destructor = GusterynBgDestroy;
}

void GusterynBgExec(Task* task) {
    if (StepStageBackgroundPhase(task, Level::Gusteryn)) GusterynSkyExec(task);
}

void GusterynSkyExec(Task* task) {
    // Several logic passes can run for one frame; the sky, the storm and the act-2 upkeep advance
    // only when none are left.
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    // The mode is act * 3 + phase, so 4 is act 1 running. Set-up for acts 0 and 1 falls through
    // and draws at once, while act 2 first draws on a later pass.
    switch (tw->mode) {
    case 0:
        SetClearColor(0, 0, 0);
        LoadSkyPack(0);
        SetGusterynFog();
        SetGusterynFogBrightness(0, 255);
        FogOn();
        tw->workFloatA = 0.0f;
        tw->mode = 1;
        [[fallthrough]];
    case 1:
        if (GetCurrentCharacter() != Character::Q702 && !Paused()) UpdateGusterynStormSky(task);
        DrawAct0Sky(tw);
        break;
    case 2:
    case 5:
    case 8:
        GusterynBgDestroy(task);
        // GusterynBgDestroy takes mode 0 to mean that no pack is loaded, so a destructor call
        // right after this does not release the same pack twice.
        tw->mode = 0;
        break;
    case 3:
        SetClearColor(0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
        LoadSkyPack(1);
        SetGusterynFog();
        FogOn();
        tw->mode = 4;
        [[fallthrough]];
    case 4: DrawAct1Walls(tw); break;
    case 6:
        SetClearColor(0, 0, 0);
        LoadSkyPack(2);
        SetGusterynFog();
        tw->mode = 7;
        break;
    case 7: DrawAct2Sky(tw); break;
    default: FreeTask(task); break;
    }
}

void GusterynBgDestroy(Task* task) {
    const int state = task->work->mode;
    int pack = -1;
    if (state == 1 || state == 2) pack = 0;
    else if (state == 4 || state == 5) pack = 1;
    else if (state == 8) pack = 2;
    if (pack >= 0 && GusterynSky.packs[pack] != nullptr) ReleaseTexlistSafe(GusterynSky.packs[pack]);
    FogOff();
}

// Storm states only move forward here, at most one a pass: under 680 units from the anchor the
// dimming starts, under 310 the swirl, and under 170 the player counts as inside. Walking away
// again does not undo them.
void UpdateGusterynStormSky(Task* task) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return;
    TaskWork* tw = task->work;
    const float d = DistanceToAnchor(p);
    uint8_t& storm = tw->subMode;
    switch (storm) {
    case kStormCalm:
        if (d < 680.0f) storm = kStormNear;
        // Held at full on every calm pass, so putting the state back to calm through
        // GusterynStormState also clears the fade and the fog.
        tw->workFloatA = 0.0f;
        SetGusterynFogBrightness(0, 255);
        return;
    case kStormNear:
        SetGusterynFogBrightness(-1, 0);
        tw->workFloatA -= kFadeStep;
        if (d < 310.0f) {
            // Runs once per storm, since the state moves on in the same step.
            CreateTask(kTaskWork, 2, WhirlwindSwirlExec);
            storm = kStormSwirl;
        }
        break;
    default: {
        tw->workFloatA -= kFadeStep;
        uint8_t& divider = StormDivider(tw);
        // From the swirl on, the fog dims every second pass, half as fast as in the near state,
        // while the sky's fade keeps its pace.
        if (++divider >= 2) {
            divider = 0;
            SetGusterynFogBrightness(-1, 0);
        }
        if (storm == kStormSwirl && d < 170.0f) storm = kStormInside;
        break;
    }
    }
    // Eighty steps of 0.01 reach the floor.
    tw->workFloatA = std::max(tw->workFloatA, kFadeFloor);
}

void WhirlwindSwirlExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        tw->mode = 1;
        // Rising by 0.12 a pass from here, the value meets its cap of 1.0 on the 17th step.
        tw->workFloatA = -1.0f;
        tw->workWordB = static_cast<uint32_t>(LevelActKey());
        task->display = DrawWhirlwindSwirl;
        break;
    case 1: {
        // A change of level or act ends the swirl without another draw from this routine; the task
        // is freed on its next pass.
        if (static_cast<int32_t>(tw->workWordB) != LevelActKey()) {
            tw->mode = 2;
            break;
        }
        tw->scale.x += kSwirlSpin;
        tw->position = CameraData.position;
        tw->workFloatA = std::min(tw->workFloatA + kSwirlFadeIn, 1.0f);
        DrawWhirlwindSwirl(task);
        const TaskWork* p = PlayerTaskWorks[0];
        // The limit lies far beyond the 310 units that start the swirl, so moving about near that
        // edge does not end it.
        if (p != nullptr && DistanceToAnchor(p) > kSwirlLeaveRadius) tw->mode = 2;
        break;
    }
    default: FreeTask(task); break;
    }
}

void DrawWhirlwindSwirl(Task* task) {
    const TaskWork* tw = task->work;
    if (GusterynSky.swirl == nullptr) return;
    SetStageObjectTexlist();
    const uint32_t andMask = kvAttrAndMask;
    // The late queue keeps the game's colour: set both.
    const ColorF material = CurrentMaterialColor;
    kvAttrAndMask |= kSkyAndMask;
    const ColorF c{tw->workFloatA, 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&c);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // The camera's angles go in first to line the model up with the view; the spin then turns it
    // about its own upright axis.
    if (CameraData.angleY) kvRotateY(nullptr, CameraData.angleY);
    if (CameraData.angleX) kvRotateX(nullptr, CameraData.angleX);
    if (CameraData.angleZ) kvRotateZ(nullptr, CameraData.angleZ);
    const int32_t spin = DegreesToAngle(tw->scale.x);
    if (spin) kvRotateY(nullptr, spin);
    kvScale(nullptr, 1.0f, 1.2f, 1.0f);
    LateDrawModelCulled(GusterynSky.swirl, 0, 1.2f);
    kvPopMatrix1();
    ApplyMaterialColor(&material);
    kvAttrAndMask = andMask;
}

// ---- act-2 helpers ----

void SetGusterynLandGroupMask() {
    constexpr Vec3 kLowGround{4136.0f, -4460.0f, -1620.0f};
    uint32_t mask = 1;
    for (int slot = 0; slot < 2; ++slot) {
        const TaskWork* p = PlayerTaskWorks[slot];
        if (p == nullptr) continue;
        const float dx = p->position.x - kLowGround.x, dy = p->position.y - kLowGround.y,
                    dz = p->position.z - kLowGround.z;
        // One player within 525 units is enough for mask 2, and with nobody near it falls back to
        // 1. Squares are compared, which spares a square root.
        if (dx * dx + dy * dy + dz * dz < 525.0f * 525.0f) mask = 2;
    }
    LandGroupMask = mask;
}

void ResetGusterynGravity() {
    if (PlayerTaskWorks[0] != nullptr) SetGravityFromAngles(0, 0);
}
