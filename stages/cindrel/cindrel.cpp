/*
 * Runs the level through two tasks: CindrelLevelTask sets up an act's fog, clouds, sound and
 * collision and moves the game from act 0 to act 1, while CindrelBgTask draws the sky and, in act
 * 2, pushes the player with an updraft. Both follow CurrentAct. CopyDrawRow fills the shared fog
 * ranges and colour scale from the draw table, and CindrelSkyDisplay reads them back, so the fog
 * is to be set before the sky is drawn. The cloud layer and the music starter are children of the
 * level task and are destroyed when it leaves act 0 for act 1.
 */
#include "stages/cindrel/cindrel.h"

#include <algorithm>
#include <cmath>

#include "core/bind/land_records.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_fog.h"
#include "core/draw/stage_lights.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/settings.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "host/trace.h"
#include "objects/effects/draw_helpers.h"
#include "objects/ground_query.h"
#include "objects/common_routines.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"
#include "stages/cindrel/lava.h"
#include "stages/common/late_uv_copy.h"
#include "stages/common/walk_trace.h"
#include "stages/cindrel/rock_piles.h"

CindrelLevelRecord* CindrelLevelWork = nullptr;
CindrelSkyModels CindrelSky{};
int32_t CindrelCloudScrollA = 0, CindrelCloudScrollB = 0;
int32_t CindrelUpdraftCounter = 0;
int16_t CindrelCloudUvA[4][2] = {{0, 255}, {0, -510}, {765, 255}, {765, -510}};
int16_t CindrelCloudUvB[4][2] = {{0, 255}, {0, -510}, {765, 255}, {765, -510}};

// Indexed by act and then by clip level. The far view distance shrinks as the row number rises:
// act 0 goes from -2300 to -1800 to -800. The last three values of an act belong to its sky.
const CindrelActDraw CindrelDrawTable[3] = {
    {{{167.0f, 4023.0f, 0xFF4F4157, 1, -1.0f, -2300.0f},
      {167.0f, 4023.0f, 0xFF4F4157, 1, -1.0f, -1800.0f},
      {167.0f, 4023.0f, 0xFF4F4157, 1, -1.0f, -800.0f}},
     -1.0f, -50000.0f, 1.0f},
    {{{317.0f, 4346.0f, 0xFF171A20, 1, -1.0f, -2900.0f},
      {317.0f, 4346.0f, 0xFF171A20, 1, -1.0f, -1800.0f},
      {317.0f, 4346.0f, 0xFF171A20, 1, -1.0f, -800.0f}},
     -1.0f, -7500.0f, 0.9f},
    {{{319.0f, 6053.0f, 0xFFAEA7A7, 1, -1.0f, -2284.0f},
      {319.0f, 5500.0f, 0xFFAEA7A7, 1, -1.0f, -1600.0f},
      {319.0f, 5053.0f, 0xFFAEA7A7, 1, -1.0f, -1100.0f}},
     -1.0f, -50000.0f, 1.5f},
};

namespace {

CindrelLevelRecord levelRecord{};

constexpr int16_t kCloudBaseUv[4][2] = {{0, 255}, {0, -510}, {765, 255}, {765, -510}};
constexpr int32_t kCloudScrollWrap = 8192;
constexpr uint16_t kMusicStartDelay = 3;
constexpr uint16_t kCollisionLive = 0x0100;
constexpr uint32_t kAct2CollisionLandFlags = 0x1001;
constexpr Vec3 kLensFlarePoint{0.0f, 10000.0f, 0.0f};
constexpr float kCloudTile = 2000.0f;
constexpr float kAct1NoSkyHeight = 750.0f, kAct1NoCloudHeight = 800.0f;
// Owner tags for the sound calls, made from plain numbers and pointing at no object. The updraft
// and the rumble can be played in the same pass at the same point, and have a tag each.
const void* const kNoOwner = reinterpret_cast<const void*>(static_cast<intptr_t>(-1));
const void* const kUpdraftOwner = reinterpret_cast<const void*>(static_cast<intptr_t>(555));
const void* const kRumbleOwner = reinterpret_cast<const void*>(static_cast<intptr_t>(666));

// Clamped so that the result can index CindrelDrawTable, which has three acts.
int ActIndex() { return std::clamp(static_cast<int>(CurrentAct), 0, 2); }

void CopyDrawRow(int act, int row) {
    const CindrelActDraw& d = CindrelDrawTable[act];
    // The row comes straight from the clip level or from a caller's variant, so it is limited to
    // the three rows there are.
    const CindrelFogRow& r = d.rows[std::clamp(row, 0, 2)];
    CurrentStageFog = {r.fogNear, r.fogFar, r.fogColor, r.fogMode};
    FogEmulationRangeA[0] = r.viewNear;
    FogEmulationRangeA[1] = r.viewFar;
    FogEmulationRangeB[0] = d.skyNear;
    // The sky's far distance is pushed out by another 1000 units: act 1's -7500 becomes -8500.
    FogEmulationRangeB[1] = d.skyFar - 1000.0f;
    for (float& s : StageColourScale) s = d.skyScale;
}

void CreateMusicStarter(Task* parent, int32_t music) {
    Task* t = CreateChildTask(kTaskWork, CindrelMusicStarter, parent);
    if (t == nullptr) return;
    // The number is held in a signed byte and cast back to unsigned by CindrelMusicStarter, so 200
    // is stored as -56 and comes out as 200 again.
    t->work->mode = static_cast<int8_t>(music);
    t->work->workIntA = kMusicStartDelay;
}

void CreateCloudLayer(Task* parent) {
    // At level 1 the task exists and scrolls, but DrawCindrelCloudLayer draws nothing; from level
    // 2 there is no task at all.
    if (GetClipLevelSetting() < 2) CreateChildTask(kTaskWork, CindrelCloudLayerExec, parent);
}

// Works from the fixed pairs and not from the last result, so the offsets cannot add up. With the
// scroll below 8192 the largest u is 765 + 8191 = 8956, well inside 16 bits.
void RebuildCloudUvs() {
    for (int i = 0; i < 4; ++i) {
        CindrelCloudUvA[i][0] = static_cast<int16_t>(kCloudBaseUv[i][0] + CindrelCloudScrollA);
        CindrelCloudUvA[i][1] = kCloudBaseUv[i][1];
        CindrelCloudUvB[i][0] = static_cast<int16_t>(kCloudBaseUv[i][0] + CindrelCloudScrollB);
        CindrelCloudUvB[i][1] = kCloudBaseUv[i][1];
    }
}

bool NearAct1Spot(const TaskWork* p) {
    const float dx = p->position.x - kCindrelAct1Spot.x, dy = p->position.y - kCindrelAct1Spot.y,
                dz = p->position.z - kCindrelAct1Spot.z;
    return dx * dx + dy * dy + dz * dz < kCindrelAct1SpotRadiusSq;
}

// The order matters. The act is changed before CindrelActSetup, which branches on CurrentAct, and
// the children are destroyed before it too, or act 0's cloud layer would run on beside the new
// one.
void LeaveForAct1(Task* task) {
    DestroyMusicTask();
    ChangeLandAct(1);
    RequestActAdvance(1);
    ChangeCameraAct(1);
    ChangeActIfActive(1);
    if (PlayerTaskWorks[0] != nullptr) SetStartPosition(PlayerTaskWorks[0]);
    LoadCurrentStageLights();
    DestroyChildTasks(task);
    CindrelActSetup(task);
}

// As the level task's destructor, this keeps CindrelLevelWork from leading to the work of a task
// that has ended.
void ClearLevelWork(Task*) { CindrelLevelWork = nullptr; }

} // namespace

// ---- fog ----

void SetCindrelActFog() { CopyDrawRow(ActIndex(), static_cast<int>(GetClipLevelSetting())); }

void SetCindrelFog(int32_t variant) { CopyDrawRow(ActIndex(), static_cast<int>(variant)); }

// ---- clip level ----

void ApplyClipLevelToCindrel(int32_t clipLevel) {
    // Level 0 keeps the entries drawable. The flags are only cleared here, so a later call with 0
    // does not bring the entries back.
    if (clipLevel <= 0) return;
    LandTable* t = LandTableSlots[Level::Cindrel * kLandActCount + 0];
    if (t == nullptr || t->entries == nullptr) return;
    // Only entries the table really has: a shorter table loses nothing past its end.
    const int32_t last = std::min<int32_t>(kCindrelClipLast, t->entryCount - 1);
    for (int32_t i = kCindrelClipFirst; i <= last; ++i) t->entries[i].flags &= ~kLandDrawable;
}

// ---- level task ----

void CindrelActSetup(Task* task) {
    SuspendFreeCamera();
    CindrelCloudScrollA = CindrelCloudScrollB = 0;
    levelRecord.task = task->work;
    CindrelLevelWork = &levelRecord;
    task->destructor = ClearLevelWork;
    task->work->mode = kCindrelRunning;
    const uint32_t character = GetCurrentCharacter();
    // Act 1 finishes its own set-up and returns: it has no lens flare and takes the second music
    // and ambient sound. Acts 0 and 2 go on to the shared lines after the switch. Any other act
    // gets no clouds, fog or music.
    switch (CurrentAct) {
    case 0: CreateCindrelRockPiles(); break;
    case 1:
        CreateCloudLayer(task);
        SetCindrelActFog();
        FogOn();
        CreateTask(kTaskWork, 3, CindrelLavaAnimationTask);
        CreateMusicStarter(task, kCindrelMusic[1]);
        PlaySoundVolume(kCindrelAmbient[1], kNoOwner, 8, 0);
        return;
    case 2:
        if (character == Character::Brakklod) CreateChildTask(kTaskWork, CindrelAct2CollisionExec, task);
        break;
    default: return;
    }
    CreateCloudLayer(task);
    SetCindrelActFog();
    FogOn();
    CreateTask(kTaskWork, 3, CindrelLavaAnimationTask);
    SpawnSmallEffectTask(&kLensFlarePoint);
    CreateMusicStarter(task, kCindrelMusic[0]);
    PlaySoundVolume(kCindrelAmbient[0], kNoOwner, 8, 0);
}

// Where Q-702 walks in his act and the yaw the camera turns the stick by,
// every sixth of a second, for the runs that steer him up the way down.
void TraceQ702Walk() {
    // Starts at the largest value so that frame 0 counts as new, and afterwards stops a second
    // call in the same frame from writing the line again.
    static uint64_t last = ~0ull;
    const uint64_t frame = host::trace::frame();
    if (GetCurrentCharacter() != Character::Q702 || PlayerTaskWorks[0] == nullptr || frame % 10 != 0 ||
        frame == last || !host::trace::enabled())
        return;
    last = frame;
    host::trace::event("stage", "cindrel " + PlayerZeroWalkText() + " camera yaw " +
                                    std::to_string(CameraView != nullptr ? CameraView->rotation.y & 0xFFFF : 0));
}

void CindrelLevelTask(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kCindrelSetUp:
        // A new level task starts with a still lava sea; an act change keeps it.
        levelRecord = {task->work, 0.0f, 0.0f, 0.0f, 0.0f};
        CindrelActSetup(task);
        // For Torvy the level is marked as cleared in the same pass that sets it up, and
        // CindrelMusicStarter does not choose a track for him.
        if (GetCurrentCharacter() == Character::Torvy) SetLevelChangeKind(LevelChange::Cleared);
        break;
    case kCindrelRunning: {
        RunChildTasks(task);
        TraceQ702Walk();
        const TaskWork* p = PlayerTaskWorks[0];
        // Checked after the children have run, because LeaveForAct1 destroys them. The level task
        // itself carries on as the task of act 1.
        if (GetCurrentCharacter() == Character::Zibex && CurrentAct == 0 && p != nullptr && NearAct1Spot(p))
            LeaveForAct1(task);
        break;
    }
    case kCindrelResume: tw->mode = kCindrelRunning; break;
    case kCindrelLeave:
        FogOff();
        CindrelLevelWork = nullptr;
        break;
    default: break;
    }
}

void CindrelMusicStarter(Task* task) {
    TaskWork* tw = task->work;
    if (IsEventRunning() != 0) return;
    // From a start of 3, three passes return at 2, 1 and 0, and the fourth starts the music.
    // Passes during an event are not counted.
    if (--tw->workIntA >= 0) return;
    InitMusic();
    if (GetCurrentCharacter() != Character::Torvy) SetMusic(static_cast<uint8_t>(tw->mode));
    DestroyTask(task);
}

void CindrelAct2CollisionExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->position = {0.0f, 0.0f, 0.0f};
        task->display = NullFunction;
        task->destructor = ReleaseDynamicObject;
        // Set ahead of the returns below, so a missing model or node is not looked for again on
        // later passes.
        tw->mode = 1;
        const ObjectNode* object = CindrelSky.act2Collision;
        if (object == nullptr) return;
        // The new node shares the loaded object's model and links but has its own position, so it
        // can follow the task without moving the original.
        ObjectNode* node = AllocDynamicObject();
        if (node == nullptr) return;
        node->flags = kNodeNoChildren;
        node->model = object->model;
        node->position = tw->position;
        node->rotation[0] = node->rotation[1] = node->rotation[2] = 0;
        node->scale = {1.0f, 1.0f, 1.0f};
        node->child = object->child;
        node->sibling = object->sibling;
        tw->objectPtr = node;
        RegisterDynamicCollision(kAct2CollisionLandFlags, task, node);
        return;
    }
    if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) node->position = tw->position;
    tw->flags |= kCollisionLive;
}

// ---- cloud layer ----

void CindrelCloudLayerExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        task->display = NullFunction;
        task->destructor = NullFunction;
        tw->mode = 1;
    }
    // Scrolling comes before the height test, so the clouds keep drifting while they are not
    // drawn. The first layer loses 1 a pass and the second 2; from 0 they wrap to 8191 and 8190.
    if (--CindrelCloudScrollA < 0) CindrelCloudScrollA += kCloudScrollWrap;
    CindrelCloudScrollB -= 2;
    if (CindrelCloudScrollB < 0) CindrelCloudScrollB += kCloudScrollWrap;
    RebuildCloudUvs();
    if (CurrentAct == 1 && CameraData.position.y <= kAct1NoCloudHeight) return;
    FogOff();
    const bool brakklod = GetCurrentCharacter() == Character::Brakklod;
    float y = brakklod ? 0.0f : 330.0f;
    if (CurrentAct == 1) y = 700.0f;
    DrawCindrelCloudLayer(task, y, &CindrelCloudUvA[0][0]);
    y = brakklod ? -50.0f : 280.0f;
    if (CurrentAct == 1) y = 680.0f;
    DrawCindrelCloudLayer(task, y, &CindrelCloudUvB[0][0]);
    FogOn();
}

// The tiles are flushed from the late queue after both layers are queued,
// so each layer queues its own copy of the model with its own pairs.
void DrawCindrelCloudLayer(Task* task, float y, const int16_t* uvPairs) {
    if (LogicPassesLeft != 0 || GetClipLevelSetting() >= 1) return;
    // The value is 0.8 within 8 units of the layer's height, 0.5 at 20 units and 0 from 40 on. In
    // act 1 the layers are drawn with the camera above 800, more than 100 units from both, so
    // there it is 0.
    const float a = std::clamp(1.0f - std::fabs(CameraData.position.y - y) * 0.025f, 0.0f, 0.8f);
    task->work->scale.y = a;
    if (CindrelSky.cloud == nullptr) return;
    SetStageObjectTexlist();
    // Goes from -0.2 when a is 0 to -0.84 when a is 0.8.
    const float c = a * -0.8f - 0.2f;
    const ColorF material{c, c, c, c};
    ApplyMaterialColor(&material);
    // Rounds the camera to the nearest multiple of 2000. The cast cuts towards zero, so negative
    // values are first moved down one tile: -1100 gives -2100 * 0.0005 = -1.05, then -1, so -2000,
    // while 2500 gives 1.75, then 1, so 2000.
    const auto origin = [](float camera) {
        const float cx = camera < 0.0f ? camera - kCloudTile : camera;
        return static_cast<float>(static_cast<int32_t>((cx + 1000.0f) * 0.0005f)) * kCloudTile;
    };
    const float tx = origin(CameraData.position.x), tz = origin(CameraData.position.z);
    ObjectNode* layer = LateCopyWithUvs(CindrelSky.cloud, uvPairs, 4);
    if (layer == nullptr) {
        // The material colour is already changed at this point, so this way out has to restore it
        // too.
        ResetMaterial();
        return;
    }
    // Nine tiles from the one copy: the tile nearest the camera and the eight around it.
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, tx + kCloudTile * static_cast<float>(j), y, tz + kCloudTile * static_cast<float>(i));
            LateDrawObjectCulled(layer, 0, 1.0f);
            kvPopMatrix1();
        }
    }
    ResetMaterial();
}

// ---- background ----

void CindrelBgTask(Task* task) {
    TaskWork* tw = task->work;
    int m = tw->mode;
    // The mode is the act times three plus a phase: 0 sets up, 1 runs, 2 leaves. Mode 4 is
    // therefore act 1 running.
    const int g = m / 3, p = m % 3;
    if (g != CurrentAct) {
        // When the act has changed, a running phase moves on to its leaving phase, while a set-up
        // that has not run yet jumps to the set-up of the current act.
        if (p == 1) m += 1;
        else if (p == 0) m = CurrentAct * 3;
    }
    if (CurrentLevel != Level::Cindrel) m += 1;
    tw->mode = static_cast<int8_t>(m);
    switch (m) {
    case 0:
        task->display = CindrelSkyDisplay;
        task->destructor = NullFunction;
        tw->mode = 1;
        RunChildTasks(task);
        CindrelSkyDisplay(task);
        break;
    case 1:
    case 4:
        RunChildTasks(task);
        CindrelSkyDisplay(task);
        break;
    case 2:
        // If act 0 was running when the act became 1, mode 1 turned into 2 above; this stores 3,
        // and the next pass sets up act 1.
        tw->mode = static_cast<int8_t>(CurrentAct * 3);
        DestroyChildTasks(task);
        break;
    case 3:
        task->display = CindrelSkyDisplay;
        task->destructor = NullFunction;
        SetClearColor(0, 0, 0);
        tw->mode = 4;
        RunChildTasks(task);
        CindrelSkyDisplay(task);
        break;
    case 5:
    // 99 is 33 * 3, a set-up phase that belongs to no act, so the next pass replaces it with the
    // current act's. Going from act 1 to act 2 runs 4, 5, 99, 6 and then 7.
    case 8: tw->mode = 99; break;
    case 6:
        task->display = CindrelSkyDisplay;
        task->destructor = NullFunction;
        tw->mode = 7;
        CindrelUpdraft();
        CindrelSkyDisplay(task);
        break;
    case 7:
        CindrelUpdraft();
        CindrelSkyDisplay(task);
        break;
    default: break;
    }
}

void CindrelSkyDisplay(Task*) {
    Vec3 offset{0.0f, 0.0f, 0.0f};
    if (CurrentAct == 1) offset = {-500.0f, 700.0f, 3000.0f};
    else if (CurrentAct == 2) offset = {0.0f, 100.0f, 0.0f};
    if (CurrentAct == 1) {
        FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]);
        // The ordinary fog range has been passed on just before, so it applies whether or not the
        // sky is drawn.
        if (CameraData.position.y <= kAct1NoSkyHeight) {
            SetSoundBankEntry16(0);
            return;
        }
    }
    // The reasons to skip come before anything is changed. From here on draw control, fog,
    // material and matrix are altered and have to be put back at the end. The first sky model must
    // exist, as its bounds are used below.
    if (LogicPassesLeft != 0 || CindrelSky.sky[0] == nullptr) return;
    SaveDrawControl();
    ClearDrawControlBits(0x40);
    FogOff();
    FogEmulationPass(FogEmulationRangeB[0], FogEmulationRangeB[1]);
    const ColorF none{0.0f, 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&none);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, offset.x, offset.y, offset.z);
    Model* first = CindrelSky.sky[0];
    const Vec3 centre = first->center;
    const float radius = first->radius;
    // The first model's bounds are made five times larger while the sky is drawn. They are written
    // into the shared model, so they must be restored after the loop, or they would grow fivefold
    // with each draw.
    first->center = {centre.x * 5.0f, centre.y * 5.0f, centre.z * 5.0f};
    first->radius = radius * 5.0f;
    kvScale(nullptr, StageColourScale[0], StageColourScale[1], StageColourScale[2]);
    // The culled draw takes a single scale, so it gets the largest of the three.
    const float cull =
        std::max({std::fabs(StageColourScale[0]), std::fabs(StageColourScale[1]), std::fabs(StageColourScale[2])});
    for (Model* sky : CindrelSky.sky) {
        if (sky != nullptr) DrawModelCulled(sky, cull);
    }
    first->center = centre;
    first->radius = radius;
    kvPopMatrix1();
    FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]);
    FogOn();
    ResetMaterial();
    RestoreDrawControl();
}

// ---- updraft ----

void CindrelUpdraft() {
    TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return;
    const float x = p->position.x, y = p->position.y, z = p->position.z;
    const float ground = GetGroundHeightAt(x, y + 2.5f, z, nullptr);
    float h = y - 1.0f;
    // Below y = 1 the build-up starts again from 0.
    const int32_t c = h < 0.0f ? 0 : CindrelUpdraftCounter;
    // Reads the counter at the time of the call, so the sounds use the value as changed in this
    // pass.
    const auto volume = [] { return CindrelUpdraftCounter - 64; };
    // The updraft builds while the player is no higher than y = 151 and has at least 100 units of
    // clearance above the ground. Otherwise it fades, four times as fast as it builds, and h is
    // set to 150 so that the sideways push below comes to 0.
    if (h > 150.0f || (y + 2.5f) - ground < 100.0f) {
        CindrelUpdraftCounter = std::max(c - 4, 0);
        h = 150.0f;
        PlaySoundAt(kUpdraftSound, kUpdraftOwner, 1, volume(), 4, x, 1.0f, z);
    } else {
        CindrelUpdraftCounter = std::min(c + 1, kUpdraftMax);
        if (h > 75.0f) PlaySoundAt(kUpdraftSound, kUpdraftOwner, 1, volume(), 4, x, 1.0f, z);
    }
    PlaySoundAt(kCindrelAmbient[0], kRumbleOwner, 1, volume(), 4, x, 1.0f, z);
    // A counter of 40 gives an upward step of 0.3. The sideways step grows as the player sinks: at
    // h = 50 it is 100 * 0.002 = 0.2.
    const float up = static_cast<float>(CindrelUpdraftCounter) * 0.0075f;
    const float side = std::max(0.0f, 150.0f - h) * 0.002f;
    PlayerMotionWork* motion = PlayerTasks[0] != nullptr ? PlayerMotion(PlayerTasks[0]->motionWork) : nullptr;
    if (motion == nullptr) return;
    const float step = motion->force.y >= 0.0f ? up * 0.25f : up;
    // The step is also the ceiling, so repeated passes do not pile up. With a counter of 40 a
    // force of -0.5 becomes -0.2, while a force of 0.1 takes the quarter step of 0.075 and ends at
    // 0.075, not 0.175.
    motion->force.y = std::min(motion->force.y + step, step);
    motion->force.x = std::min(motion->force.x + side, side);
}
