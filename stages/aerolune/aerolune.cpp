/*
 * Sets up each act of the stage and runs its backdrop. The level task starts the music, the
 * ambient loop and the act's child tasks, then compares CurrentAct with the act last set up on
 * each run and repeats the set-up when they differ. The background task moves the deck, derives
 * DeckOrigin from the act's table row, scrolls two copies of the cloud sea's texture pairs, spawns
 * clouds and draws the sky. levelTask must be set before SetupAeroluneAct, which hangs its
 * children on it. DeckOrigin is the pivot from which the sky shade and the cloud layers are
 * measured.
 */
#include "stages/aerolune/aerolune.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/settings.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/switches.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/land/land_table.h"
#include "player/player_requests.h"
#include "stages/aerolune/air.h"
#include "stages/aerolune/collapse.h"
#include "stages/common/late_uv_copy.h"
#include "stages/tidemarl/tidemarl.h"

static uint8_t AeroluneActSeen = 0;
// The act whose set-up has run; AeroluneLevelTask sets the stage up again when CurrentAct no
// longer equals it.
static uint8_t AeroluneActSetUp = 0;
static TaskWork* AeroluneLevelWork = nullptr;
Vec3 DeckOrigin{};
float DeckBobHeight = 120.0f;
int32_t DeckRoll = 0, DeckPitch = 0;
static float SkyShade = 0.0f;
static int32_t CloudScroll[2] = {};
static int32_t SkyOff = 0;
static int32_t CloudSpawnCountdown = 0;
AeroluneSkyModels AeroluneSky{};
// One scrolled copy of the texture pairs per cloud layer. The model's own pairs stay untouched, so
// the offset does not pile up from run to run.
static int16_t CloudSeaUv[2][kCloudSeaUvPairs * 2] = {};

namespace {
constexpr AeroluneActRow Row(float fogNear, float fogFar, uint32_t colour, float skyFar, float viewFar, float sx, float sy,
                             float sz, Vec3 origin) {
    return {fogNear, fogFar, colour, 1, -1.0f, skyFar, -1.0f, viewFar, {sx, sy, sz}, origin};
}
} // namespace

// The act-1 fog row keeps its negative near and far: the fog reads them
// as distances either way.
const AeroluneActRow AeroluneActTable[3][3] = {
    {
        Row(1.0f, 6000.0f, 0xFFCEECFF, -40000.0f, -2900.0f, 1.0f, 1.0f, 1.0f, {0.0f, 600.0f, 2500.0f}),
        Row(1.0f, 5500.0f, 0xFFCEECFF, -40000.0f, -2200.0f, 1.0f, 1.0f, 1.0f, {0.0f, 600.0f, 2500.0f}),
        Row(1.0f, 5000.0f, 0xFFCEECFF, -40000.0f, -1600.0f, 1.0f, 1.0f, 1.0f, {0.0f, 600.0f, 2500.0f}),
    },
    {
        Row(-1000.0f, -6000.0f, 0xFFA0B6EE, -40000.0f, -3200.0f, 1.0f, 1.0f, 1.0f, {0.0f, 1050.0f, -2500.0f}),
        Row(-1000.0f, -5000.0f, 0xFFA0B6EE, -40000.0f, -2600.0f, 1.0f, 1.0f, 1.0f, {0.0f, 1050.0f, -2500.0f}),
        Row(-1000.0f, -4000.0f, 0xFFA0B6EE, -40000.0f, -2000.0f, 1.0f, 1.0f, 1.0f, {0.0f, 1050.0f, -2500.0f}),
    },
    {
        Row(200.0f, 9000.0f, 0xFF96F2EB, -38812.0f, -2400.0f, 0.87f, 3.4699979f, 0.87f, {0.0f, 750.0f, 0.0f}),
        Row(200.0f, 7000.0f, 0xFF96F2EB, -38812.0f, -2400.0f, 0.87f, 3.4699979f, 0.87f, {0.0f, 750.0f, 0.0f}),
        Row(200.0f, 5000.0f, 0xFF96F2EB, -38812.0f, -2000.0f, 0.87f, 3.4699979f, 0.87f, {0.0f, 750.0f, 0.0f}),
    },
};

namespace {

constexpr int32_t kAct0Music = 81, kAct2Music = 82;
constexpr int32_t kAmbientLoop = 980;
constexpr uint16_t kMusicDelay = 10;
constexpr float kSkyLowerFar = 1000.0f;
constexpr float kInteriorMinX = 211.0f, kInteriorMaxZ = 3570.0f;
constexpr float kCloudSeaGap = 100.0f, kCloudSeaUnder = 1450.0f;
constexpr int kCloudSpawnGap = 5;
const void* const kNoOwner = reinterpret_cast<const void*>(static_cast<intptr_t>(-1));

// The clamp keeps the table lookup in bounds: an act above 2 reads the last row, one below 0 the
// first.
int ActRow() { return std::clamp(static_cast<int>(CurrentAct), 0, 2); }
int ClipRow() { return std::clamp(static_cast<int>(GetClipLevelSetting()), 0, 2); }

// The level task whose children the act set-ups create.
Task* levelTask = nullptr;

float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// The track number travels in mode, cast to int8_t, so a number above 127 would not fit; 81 and 82
// do. Without a level task, or when no child can be created, no music change is requested.
void StartActMusic(int32_t music) {
    if (levelTask == nullptr) return;
    Task* t = CreateChildTask(2, DelayedSetMusicTask, levelTask);
    if (t == nullptr) return;
    t->work->mode = static_cast<int8_t>(music);
    t->work->spareWord = kMusicDelay;
}

// Range B serves the sky and range A the view after it: DrawAeroluneSky switches to B while it
// draws and back to A at its end. The far values are negative, so taking off 1000 moves the sky's
// end further out: -40000 becomes -41000.
void CopyActFog() {
    const AeroluneActRow& r = AeroluneActTable[ActRow()][ClipRow()];
    CurrentStageFog = {r.fogNear, r.fogFar, r.fogColor, r.fogMode};
    FogEmulationRangeB[0] = r.skyNear;
    FogEmulationRangeB[1] = r.skyFar - kSkyLowerFar;
    FogEmulationRangeA[0] = r.viewNear;
    FogEmulationRangeA[1] = r.viewFar;
    for (int k = 0; k < 3; ++k) StageColourScale[k] = r.skyScale[k];
}

const Vec3& CameraPosition() { return CameraData.position; }

} // namespace

void SetAeroluneFog() { CopyActFog(); }

// DeckOrigin is not reset here, as AeroluneBgTask works it out again from the table row and
// DeckBobHeight.
void ResetAeroluneDeckState() {
    DeckPhase = 0;
    DeckFrameCounter = 0;
    DeckLiftState = 0;
    DeckLiftHeight = 0.0f;
    DeckScheduleTimer = 0;
    DeckPitch = 0;
    DeckRoll = 0;
    CloudScroll[0] = CloudScroll[1] = 0;
    AeroluneCloudCount = 0;
    DeckBobHeight = 120.0f;
}

void SetupAeroluneAct() {
    ResetAeroluneWindAndSmoke();
    ResetAeroluneDeckState();
    TailWindCounter = 0;
    // A fall off the deck starts the miss once per act start: a player
    // who starts the act again must be able to fall out again.
    DeckFallMissStarted = 0;
    // An act outside 0 to 2 starts nothing here, although the resets above have already run.
    switch (CurrentAct) {
    case 0:
        StartActMusic(kAct0Music);
        PlaySoundVolume(kAmbientLoop, kNoOwner, 8, 0);
        if (levelTask != nullptr) CreateChildTask(2, GustManagerTask, levelTask);
        break;
    case 1:
        StartActMusic(kAct0Music);
        PlaySoundVolume(kAmbientLoop, kNoOwner, 8, 0);
        PrepareDeckCollapse();
        if (levelTask != nullptr) CreateChildTask(2, DeckCollapseTask, levelTask);
        break;
    case 2:
        StartActMusic(kAct2Music);
        PlaySoundVolume(kAmbientLoop, kNoOwner, 8, 0);
        SetSwitchFlag(0, 0);
        break;
    default: break;
    }
}

void AeroluneLevelStart(Task* task) {
    levelTask = task;
    AeroluneLevelWork = task->work;
    // Marking the current act as set up keeps AeroluneLevelTask from running the set-up a second
    // time on this first pass.
    AeroluneActSeen = AeroluneActSetUp = static_cast<uint8_t>(CurrentAct);
    task->work->mode = 1;
    SetupAeroluneAct();
    SkyShade = 0.0f;
    SetAeroluneFog();
    FogOn();
}

void AeroluneLevelTask(Task* task) {
    if (task->work->mode == 0) AeroluneLevelStart(task);
    else RunChildTasks(task);
    levelTask = task;
    AeroluneActSeen = static_cast<uint8_t>(CurrentAct);
    // The children have already had their turn in this pass, so those created for the new act
    // first run in the next one.
    if (AeroluneActSeen != AeroluneActSetUp) {
        SetupAeroluneAct();
        AeroluneActSetUp = AeroluneActSeen;
        StopPlayer(0);
        CopyActFog();
    }
}

// The other acts leave the mask alone. In act 0 it is 1, except while the camera has x above 211
// and z below 3570, where it becomes 0.
void SetAeroluneLandGroup() {
    if (CurrentAct != 0) return;
    LandGroupMask = 1;
    const Vec3& c = CameraPosition();
    if (c.x > kInteriorMinX && c.z < kInteriorMaxZ) LandGroupMask = 0;
}

// The shade is 1 with the camera 1400 below DeckOrigin, falls off evenly on both sides and is 0
// from 150 away. At 75 above or below that height t is -0.5 or 0.5, and both give 0.5.
void UpdateSkyShade() {
    const float d = DeckOrigin.y - kCloudSeaDepth - 50.0f - CameraPosition().y;
    const float t = Clamp(d / 150.0f, -1.0f, 1.0f);
    SkyShade = t >= 0.0f ? 1.0f - t : t + 1.0f;
}

namespace {

void ScrollCloudSea() {
    static constexpr int32_t kSteps[2] = {2, 4};
    // The pairs come from the model seen from above, also for the copies that are later drawn on
    // the underside model.
    const ObjectNode* sea = AeroluneSky.cloudSea[0];
    const Model* model = sea != nullptr ? static_cast<const Model*>(sea->model) : nullptr;
    const int16_t* source = model != nullptr && model->meshCount > 0 ? model->meshes[0].uvs : nullptr;
    for (int layer = 0; layer < 2; ++layer) {
        int32_t& offset = CloudScroll[layer];
        offset -= kSteps[layer];
        // From 0 the first layer steps to -2 and wraps to 8190, so the offset stays between 0 and
        // 8191. The offsets run on even while no model is bound.
        if (offset < 0) offset += kCloudScrollWrap;
        if (source == nullptr) continue;
        for (int k = 0; k < kCloudSeaUvPairs; ++k) {
            // Only the first number of each pair moves, so the layer slides along one texture
            // axis.
            CloudSeaUv[layer][2 * k] = static_cast<int16_t>(source[2 * k] + offset);
            CloudSeaUv[layer][2 * k + 1] = source[2 * k + 1];
        }
    }
}

void SpawnClouds(Task* task) {
    if (AeroluneCloudCount >= kAeroluneCloudMax) return;
    // A spawn sets the countdown to 5 and the next one comes when it drops below 0, so clouds are
    // 6 calls apart. At the limit of 32 the countdown stands still.
    if (--CloudSpawnCountdown >= 0) return;
    ++AeroluneCloudCount;
    CloudSpawnCountdown = kCloudSpawnGap;
    CreateChildTask(2, CloudTask, task);
}

} // namespace

void AeroluneBgTask(Task* task) {
    TaskWork* tw = task->work;
    // Mode 0 falls into the mode 1 block below on the same run, so the first run already moves the
    // deck and spawns clouds.
    if (tw->mode == 0) {
        tw->mode = 1;
        task->display = DrawAeroluneSky;
        CloudScroll[0] = CloudScroll[1] = 0;
        DeckRoll = DeckPitch = 0;
        AeroluneCloudCount = 0;
        DeckBobHeight = 120.0f;
        SkyOff = 0;
    } else if (tw->mode != 1) {
        DestroyChildTasks(task);
        FreeTask(task);
    }
    if (tw->mode == 1) {
        SetAeroluneLandGroup();
        UpdateDeckMotion(CurrentAct);
        UpdateDeckUpdraft(CurrentAct);
        UpdateSkyShade();
        // The three clip rows of an act share one origin, so row 0 serves for all. Act 0 with a
        // bob of 120 gives a height of 600 + 120 = 720. UpdateSkyShade above has already run with
        // the earlier value.
        const Vec3& o = AeroluneActTable[ActRow()][0].deckOrigin;
        DeckOrigin = {o.x, o.y + DeckBobHeight, o.z};
        ScrollCloudSea();
        SpawnClouds(task);
        DrawAeroluneSky(task);
        RunChildTasks(task);
    }
    RegisterPlayerWindArea(tw);
    // The smoke takes three small steps per run and each step's lines are drawn, so the timers and
    // delays in the smoke count thirds of a run: an emitter's 240 steps pass in 80 runs.
    for (int k = 0; k < 3; ++k) {
        UpdateSmokePuffs();
        DrawSmokeTrails();
    }
}

// ---- sky ----

namespace {

// The matrix stays pushed, and the caller has to pop it. Roll and pitch turn about DeckOrigin, so
// what is drawn under it sways along with the deck.
void PushDeckMatrix() {
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, DeckOrigin.x, DeckOrigin.y, DeckOrigin.z);
    if (DeckRoll) kvRotateZ(nullptr, DeckRoll);
    if (DeckPitch) kvRotateX(nullptr, DeckPitch);
    kvScale(nullptr, 1.7f, 1.0f, 1.7f);
}

// Gives 0.9 within 4 units of the layer's height, then 0.025 less per unit: 20 units away gives
// 0.5, and from about 40 the floor holds.
float LayerShade(float level, float floor) {
    return Clamp(1.0f - std::fabs(CameraPosition().y - level) * 0.025f, floor, 0.9f);
}

} // namespace

void DrawAeroluneSky(Task*) {
    if (LogicPassesLeft != 0) return;
    // Saved because the sky sets a bit of its own. The matrix, the material and this word are put
    // back at the end, and fog is switched on again with range A.
    const uint32_t control = kvDrawControl;
    kvDrawControl |= 0x20;
    FogOff();
    FogEmulationPass(FogEmulationRangeB[0], FogEmulationRangeB[1]);
    PushDeckMatrix();
    const float seaLevel = DeckOrigin.y - kCloudSeaDepth;
    const float camY = CameraPosition().y;
    if (SkyOff == 0) {
        // The grey tops out at 180: a shade of 0.5 gives 90, or 0x5A in each of the three
        // channels.
        const uint32_t g = static_cast<uint32_t>(SkyShade * 180.0f);
        const uint32_t grey = (g << 16) | (g << 8) | g;
        SetClearColor(grey, grey, grey);
        SetStageObjectTexlist();
        kvScale(nullptr, StageColourScale[0], StageColourScale[1], StageColourScale[2]);
        // The dome is exchanged 1400 below DeckOrigin, the height around which SkyShade peaks.
        ObjectNode* dome = AeroluneSky.dome[camY <= seaLevel - 50.0f ? 1 : 0];
        if (dome != nullptr) DrawObject(dome);
        // The scale is undone by its reciprocal instead of a pop, as the deck matrix is still
        // needed for the layers. No component of the scale may be 0.
        kvScale(nullptr, 1.0f / StageColourScale[0], 1.0f / StageColourScale[1], 1.0f / StageColourScale[2]);
    }
    const ColorF material = CurrentMaterialColor;
    // 1450 is the depth of the second layer, so the underside model is used only when the camera
    // is below both layers.
    const bool under = camY < DeckOrigin.y - kCloudSeaUnder;
    ObjectNode* layer = AeroluneSky.cloudSea[under ? 1 : 0];
    float f = LayerShade(seaLevel, 0.05f);
    ColorF c{-f, -f, -f, -f};
    ApplyMaterialColor(&c);
    DrawScrolledCloudLayer(layer, CloudSeaUv[0], kCloudSeaUvPairs);
    f = LayerShade(seaLevel - kCloudSeaGap, 0.01f);
    c = {-f, -f, -f, -f};
    ApplyMaterialColor(&c);
    kvTranslate(nullptr, 0.0f, -kCloudSeaGap, 0.0f);
    DrawScrolledCloudLayer(layer, CloudSeaUv[1], kCloudSeaUvPairs);
    // For a camera below both layers, two more follow 700 and 800 under the first one. They use
    // the two sets of texture pairs in the opposite order, the faster scroll first.
    if (under) {
        c.a -= 0.025f;
        ApplyMaterialColor(&c);
        kvTranslate(nullptr, 0.0f, -600.0f, 0.0f);
        kvScale(nullptr, StageColourScale[0], StageColourScale[1], StageColourScale[2]);
        DrawScrolledCloudLayer(AeroluneSky.cloudSea[1], CloudSeaUv[1], kCloudSeaUvPairs);
        kvScale(nullptr, 1.0f / StageColourScale[0], 1.0f / StageColourScale[1], 1.0f / StageColourScale[2]);
        kvTranslate(nullptr, 0.0f, -kCloudSeaGap, 0.0f);
        DrawScrolledCloudLayer(AeroluneSky.cloudSea[1], CloudSeaUv[0], kCloudSeaUvPairs);
    }
    ApplyMaterialColor(&material);
    kvPopMatrix1();
    FogOn();
    kvDrawControl = control;
    FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]);
}

// A copy of the layer pointed at the scrolled texture pairs, queued behind
// the land; nothing when the frame's draw buffer is spent or the layer has
// fewer pairs than given.
void DrawScrolledCloudLayer(ObjectNode* object, const int16_t* uvPairs, int32_t count) {
    ObjectNode* node = LateCopyWithUvs(object, uvPairs, count);
    if (node == nullptr) return;
    // The bias is set around this one queueing call and put back to 0, so that draws queued
    // afterwards do not inherit it.
    SetLateDepthBias(-7952.0f);
    LateDrawObjectCulledDefault(node, 0);
    SetLateDepthBias(0.0f);
}
