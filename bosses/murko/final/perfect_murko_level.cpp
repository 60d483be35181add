// Level 19: the fog rows, the floor laid under the player until he takes the
// super form, the prelude body shown while the opening event plays, the sky
// and the animated sea, and camera mode 54 that keeps the boss in view.
#include <algorithm>
#include <cmath>

#include "bosses/common/boss_actions.h"
#include "bosses/common/boss_helpers.h"
#include "bosses/murko/final/perfect_murko.h"
#include "bosses/murko/murko.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/stage_fog.h"
#include "core/draw/stage_lights.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/draw/model_drawers.h"
#include "core/settings.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"
#include "player/player_effects.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

// Runs the level around the fight in three tasks that do not call each other: the level task, the
// floor and the sky. The level task shows a prelude body until no event is running, then destroys
// it and creates the director. The floor lives apart from the level's children and watches
// PerfectMurkoFightOver and the player's super form to decide whether to hold or sink. The rows
// here feed the fog, the light and the two view ranges, which the sky's display then switches
// between while drawing.
const PerfectMurkoActRow PerfectMurkoActRows[2][3] = {
    {{-1000.0f, 9000.0f, 0xFF708E7C, 1, -1.0f, -5600.0f, -1.0f, -5500.0f, {1.0f, 1.0f, 1.0f}},
     {-1000.0f, 9000.0f, 0xFF708E7C, 1, -1.0f, -5600.0f, -1.0f, -5500.0f, {1.0f, 1.0f, 1.0f}},
     {-1000.0f, 9000.0f, 0xFF708E7C, 1, -1.0f, -5600.0f, -1.0f, -5500.0f, {1.0f, 1.0f, 1.0f}}},
    {{-1500.0f, 6000.0f, 0xFF3A4D46, 1, -1.0f, -10000.0f, -1.0f, -5500.0f, {1.0f, 1.0f, 1.0f}},
     {-1500.0f, 6000.0f, 0xFF3A4D46, 1, -1.0f, -10000.0f, -1.0f, -5500.0f, {1.0f, 1.0f, 1.0f}},
     {-1500.0f, 6000.0f, 0xFF3A4D46, 1, -1.0f, -10000.0f, -1.0f, -5500.0f, {1.0f, 1.0f, 1.0f}}},
};

uint8_t PerfectMurkoFightOver = 0;
uint8_t PerfectMurkoSecondPhase = 0;
static uint32_t PerfectMurkoClampActive = 0;
// Kept over retries: PerfectMurkoLevelSetup clears the words only when the retry count is 0. The
// hint task marks word 0 once it has shown its text.
uint32_t PerfectMurkoHintWords[4] = {};

namespace {

constexpr int32_t kSeaSound = 1053;
// Fourteen texture numbers in the level's list, shown one a pass and then begun again.
constexpr uint8_t kSeaFirstFrame = 98, kSeaLastFrame = 111;
// Angles have 65536 units to a turn, so one rise and fall of the sea takes 256 passes.
constexpr int32_t kBobStep = 256;
constexpr float kSeaBob = 5.0f;
constexpr float kSeaDepthBias = -37952.0f;
constexpr uint32_t kFloorCollision = 0x28000000;
constexpr float kFloorFollowRadius = 80.0f;
constexpr float kFloorSinkStep = 0.1f;
constexpr float kFloorMissDepth = -10.0f;
constexpr uint16_t kSuperFormBit = 0x8000; // bit 7 of the second upgrade byte
constexpr uint8_t kSuperFormRequest = 46;
constexpr uint32_t kBgDrawOn = 2, kBgDrawOff = 64, kSeaDrawOff = 52;

const void* const kNoOwner = reinterpret_cast<const void*>(static_cast<intptr_t>(-1));

// Both row helpers clamp their setting, so the table cannot be read outside its bounds; an act
// above 1 uses the second set.
int ClipRow() { return std::clamp(static_cast<int>(GetClipLevelSetting()), 0, 2); }
int ActRow() { return std::clamp(static_cast<int>(CurrentAct), 0, 1); }

// A floor of last resort at y 0: it lifts him back each pass, whatever the land below does.
void KeepPlayerAboveSea() {
    if (TaskWork* p = PlayerTaskWorks[0]; p != nullptr && p->position.y < 0.0f) p->position.y = 0.0f;
}

bool InSuperForm(int slot) {
    const PlayerWork* pw = PlayerWorks[slot];
    return pw != nullptr && (pw->upgradeBits & kSuperFormBit) != 0;
}

// Modes 3 and 4 count the passes without an event; two such passes move on.
bool CountQuietPasses(TaskWork* tw) {
    // The count goes up during an event too; only the return is held back. After a long event the
    // first quiet pass is therefore enough, while without any event it takes two.
    ++tw->workWordA;
    if (IsEventRunning() != 0 || tw->workWordA < 2) return false;
    tw->workWordA = 0;
    return true;
}

} // namespace

// The path is set-up, wait, start, fight. The land mask is written again on each pass of the wait
// and the start; an unknown mode turns the land groups off and ends the music.
void PerfectMurkoLevelTask(Task* task) {
    SetCameraFlag4(0);
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kLevelSetUp:
        PerfectMurkoLevelSetup(task);
        LandGroupMask = 0xFFFFFFFFu;
        break;
    case kLevelFight:
        RunChildTasks(task);
        KeepPlayerAboveSea();
        break;
    case kLevelIdle: break;
    case kLevelWait: PerfectMurkoLevelWait(task); break;
    case kLevelStart: PerfectMurkoLevelStart(task); break;
    case kLevelAfter: LandGroupMask = 0xFFFFFFFFu; break;
    default:
        LandGroupMask = 0;
        DestroyMusicTask();
        SetClampPreset(0);
        PerfectMurkoClampActive = 0;
        break;
    }
}

void PerfectMurkoLevelSetup(Task* task) {
    ApplyPerfectMurkoFog();
    if (CurrentAct == 0) {
        PerfectMurkoSecondPhase = 0;
        // Made on its own and not as a child of the level, so DestroyChildTasks in
        // PerfectMurkoLevelStart leaves it under the player.
        if (Task* floor = CreateTask(kTaskWork | kTaskExtWork, 0, PerfectMurkoFloorExec)) floor->destructor = ReleaseDynamicObjectPM;
        PlaySoundVolume(kSeaSound, kNoOwner, 8, 0);
        SetMurkoAppearFlags();
        // This body is a child of the level, which lets it be removed before the director creates
        // the one that fights.
        if (Task* prelude = CreateChildTask(kBodyTaskFlags, PerfectMurkoBodyExec, task)) {
            PlaceTaskAtBossPosition(prelude, 0);
        }
        task->work->mode = kLevelWait;
    }
    SetClampPreset(7);
    PerfectMurkoClampActive = 1;
    if (GetStageRetryCount() == 0) std::fill(std::begin(PerfectMurkoHintWords), std::end(PerfectMurkoHintWords), 0u);
}

// The prelude body goes on moving through its pass in RunChildTasks while the event plays.
void PerfectMurkoLevelWait(Task* task) {
    LandGroupMask = 0xFFFFFFFFu;
    RunChildTasks(task);
    KeepPlayerAboveSea();
    if (CountQuietPasses(task->work)) task->work->mode = kLevelStart;
}

// The count was reset on leaving the wait, so with no event running this mode takes two more
// passes.
void PerfectMurkoLevelStart(Task* task) {
    LandGroupMask = 0xFFFFFFFFu;
    RunChildTasks(task);
    KeepPlayerAboveSea();
    if (!CountQuietPasses(task->work)) return;
    // Must come before CreatePerfectMurko, which hangs the transform task under the same parent;
    // the other way round it would be destroyed before it ran.
    DestroyChildTasks(task);
    CreatePerfectMurko(task);
}

// Writes the view ranges as well as the fog. Range B is for the sky alone and range A for the
// rest; PerfectMurkoBgDisplay swaps them around its drawing.
void SetPerfectMurkoFog(int32_t row) {
    const PerfectMurkoActRow& r = PerfectMurkoActRows[ActRow()][std::clamp(row, 0, 2)];
    CurrentStageFog = {r.fogNear, r.fogFar, r.fogColour, r.fogMode};
    FogEmulationRangeB[0] = r.skyNear;
    // The row's bounds are negative, so taking off 1000 moves the sky's far bound further out.
    FogEmulationRangeB[1] = r.skyFar - 1000.0f;
    FogEmulationRangeA[0] = r.viewNear;
    FogEmulationRangeA[1] = r.viewFar;
    SetLightColor(0, r.view[0], r.view[1], r.view[2]);
}

void ApplyPerfectMurkoFog() { SetPerfectMurkoFog(ClipRow()); }

// Loads the textures before making the tasks. The breath list is released first because
// StartSecondPhase puts another pack into it, which may still be there from an earlier fight.
void CreatePerfectMurko(Task* level) {
    ReleaseTexlistSafe(&PerfectMurkoBreathTexlist);
    LoadPvm("MURKO7_0BREATH", &PerfectMurkoBreathTexlist);
    LoadPvm("MURKO7_0WEXP_PTCHG", &PerfectMurkoWaterExpPatterns);
    LoadPvm("MURKO7_0WATEREXP", &PerfectMurkoWaterExpTexlist);
    LoadPvm("MURKO7_0DEAD_PTCHG", &PerfectMurkoDeadTexlist);
    CreateChildTask(kTaskMotionWork | kTaskWork, PerfectMurkoTransformTask, level);
    // The director has no parent here, so clearing the level's children does not end it.
    CreateTask(kTaskWork, 0, PerfectMurkoExec);
    CreateDelayedMusicTask(22, 60);
    PerfectMurkoFightOver = 0;
    level->work->mode = kLevelFight;
}

// Waits for its second pass, asks once for the super form and removes itself.
void PerfectMurkoTransformTask(Task* task) {
    if (++task->work->workWordA < 2) return;
    RequestPlayerAction(0, kSuperFormRequest);
    DestroyTask(task);
}

// ---- the floor ----

void PerfectMurkoFloorExec(Task* task) {
    TaskWork* tw = task->work;
    // Checked before the mode on every pass, so leaving the level or the act removes the floor
    // from whatever state it is in.
    if (CurrentLevel != Level::PerfectMurko || CurrentAct != 0) tw->mode = kFloorGone;
    switch (tw->mode) {
    case kFloorPlace: {
        const TaskWork* player = PlayerTaskWorks[0];
        if (player != nullptr) tw->position = player->position;
        ObjectNode* node = AllocDynamicObject();
        const ObjectNode* source = PerfectMurkoData.floor;
        // The mode is not changed, so placing is tried again on the next pass.
        if (node == nullptr || source == nullptr) break;
        *node = ObjectNode{source->flags & ~0x3u, source->model, {tw->position.x, 0.0f, tw->position.z}, {0, 0, 0},
                           {1.0f, 1.0f, 1.0f}, nullptr, nullptr};
        RegisterDynamicCollision(kFloorCollision, task, node);
        tw->objectPtr = node;
        // From here on scale.y is the floor's height, not a scale; the node keeps a scale of 1.
        tw->scale.y = 0.0f;
        tw->mode = kFloorHold;
        break;
    }
    case kFloorHold:
        // Event passes do not count, so a long event does not use up the time before the floor may
        // sink.
        if (IsEventRunning() == 0) ++tw->workWordA;
        if (tw->workWordA >= kFloorSinkPasses) {
            // Once the grace is used up, the clamp below sets the count back to the limit and this
            // line lifts it over again, so the super form is tested on each pass. After the fight
            // the count stays at the limit and the floor no longer starts to sink.
            if (!PerfectMurkoFightOver) ++tw->spareHalf;
            if (tw->spareHalf > kFloorGrace && !InSuperForm(0)) tw->mode = kFloorSink;
            if (tw->spareHalf > kFloorGrace) tw->spareHalf = kFloorGrace;
            PerfectMurkoFloorFollow(task);
        }
        break;
    case kFloorSink:
        if (!PerfectMurkoFightOver) {
            // At 0.1 a pass the floor needs about 100 passes to go below -10, where the player is
            // lost.
            tw->scale.y -= kFloorSinkStep;
            // The player goes down with the floor once, not again each pass.
            if (tw->scale.y < kFloorMissDepth && tw->workWordB == 0) {
                tw->workWordB = 1;
                StartPlayerMiss(0);
            }
        }
        PerfectMurkoFloorFollow(task);
        break;
    default: KillObjectAndForget(task); break;
    }
}

// Keeps the floor centred under the player at the height held in scale.y. The collision node must
// get the same position as the task, or he would stand on the place he came from.
void PerfectMurkoFloorFollow(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* player = PlayerTaskWorks[0];
    if (player == nullptr) return;
    tw->position = {player->position.x, tw->scale.y, player->position.z};
    if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) node->position = tw->position;
    // The flag tells whether a player is within 80 units of the floor's centre, which falls away
    // from him as it sinks.
    if (FindPlayerInSphere(&tw->position, kFloorFollowRadius) != 0) {
        tw->flags |= kFloorPlayerOn;
    } else {
        tw->flags &= static_cast<uint16_t>(~kFloorPlayerOn);
    }
}

// ---- sky and sea ----

void PerfectMurkoBgTask(Task* task) {
    TaskWork* tw = task->work;
    const int act = ActRow();
    // The mode is the act times 3 plus a step: 0 set up, 1 running, 2 leaving. When act 0 turns to
    // act 1, mode 1 becomes 2, the leaving step sets 3, and the next pass sets up again and goes
    // to 4. A set-up not yet run jumps straight to the new act.
    if (tw->mode / 3 != act) {
        if (tw->mode % 3 == 1) tw->mode = static_cast<int8_t>(tw->mode + 1);
        else if (tw->mode % 3 == 0) tw->mode = static_cast<int8_t>(act * 3);
    }
    if (CurrentLevel != Level::PerfectMurko) {
        tw->mode = static_cast<int8_t>(tw->mode + 1);
        return;
    }
    SaveDrawControl();
    // From here each way out must call RestoreDrawControl, or the changed bits would carry over
    // into later drawing.
    kvSetDrawControl((kvDrawControl | kBgDrawOn) & ~kBgDrawOff);
    switch (tw->mode % 3) {
    case 0:
        SetClearColor(act == 0 ? 0xFF467882u : 0xFF000000u, act == 0 ? 0xFF467882u : 0xFF000000u,
                      act == 0 ? 0xFF467882u : 0xFF000000u);
        FogOn();
        tw->objectPtr = PerfectMurkoData.sky;
        task->display = PerfectMurkoBgDisplay;
        task->destructor = PerfectMurkoLevelEnd;
        tw->spareByteB = kSeaFirstFrame;
        tw->mode = static_cast<int8_t>(act * 3 + 1);
        break;
    case 2:
        tw->mode = static_cast<int8_t>(act * 3);
        RestoreDrawControl();
        return;
    default: break;
    }
    // Advances the bob and the texture number once a logic pass; the display only reads them.
    tw->rotation.x += kBobStep;
    if (++tw->spareByteB > kSeaLastFrame) tw->spareByteB = kSeaFirstFrame;
    RunChildTasks(task);
    PerfectMurkoBgDisplay(task);
    RestoreDrawControl();
}

// Draws the sky without fog in its own view range, then the sea with fog. Nothing is drawn while
// logic passes remain for this frame.
void PerfectMurkoBgDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    FogOff();
    SetTexlist(PerfectMurkoData.levelTexlist);
    SetViewNearFar(FogEmulationRangeB[0], FogEmulationRangeB[1]);
    if (auto* sky = static_cast<ObjectNode*>(tw->objectPtr)) {
        kvPushMatrix(nullptr);
        // The sky follows the camera in x and z, so he can never run nearer to it; its height
        // stays fixed.
        kvTranslate(nullptr, CameraData.position.x, 0.0f, CameraData.position.z);
        DrawObject(sky);
        kvPopMatrix1();
    }
    FogOn();
    if (ObjectNode* sea = PerfectMurkoData.sea; sea != nullptr && sea->model != nullptr) {
        // The sea moves by changing the texture number in the model's first material, so anything
        // else drawing this model shows the same frame.
        if (auto* model = static_cast<Model*>(sea->model); model->materialCount > 0) model->materials[0].texture = tw->spareByteB;
        SaveDrawControl();
        kvSetDrawControl(kvDrawControl & ~kSeaDrawOff);
        SetLateDepthBias(kSeaDepthBias);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, 0.0f, kSeaBob * kvSin(tw->rotation.x), 0.0f);
        LateDrawObjectCulledDefault(sea, 0);
        kvPopMatrix1();
        // The bias and the draw control are put back at once, so they act on the sea only.
        SetLateDepthBias(0.0f);
        RestoreDrawControl();
    }
    // Later drawing relies on range A, so it is set again even when there was no sea to draw.
    SetViewNearFar(FogEmulationRangeA[0], FogEmulationRangeA[1]);
}

void PerfectMurkoLevelEnd(Task*) {
    DestroyMusicTask();
    FogOff();
    SetClampPreset(0);
    PerfectMurkoClampActive = 0;
}

// ---- camera mode 54 ----

void PerfectMurkoCameraPos() {
    const TaskWork* boss = CurrentBossWork;
    const TaskWork* player = PlayerTaskWorks[0];
    if (boss == nullptr || player == nullptr) return;
    const Vec3 b = boss->position, p = player->position;
    const float dx = p.x - b.x, dz = p.z - b.z;
    const Vec3 offset = GetCameraChaseOffset();
    // Within 1200 units (1440000 is 1200 squared) the camera looks at a point 100 above the boss;
    // farther off the chase offset gives the height.
    const float h = dx * dx + dz * dz <= 1440000.0f ? 100.0f : offset.y;
    CameraData.target = {b.x + offset.x, b.y + h, b.z + offset.z};
    // The bearing from the player to the boss. The camera sits 30 units behind him on that line
    // and 15 up: with the boss along +x the yaw is 0 and the camera is at x - 30, so both are in
    // view.
    const int32_t yaw = PerfectMurkoAngle(b.z - p.z, b.x - p.x);
    CameraData.position = {p.x - kvCos(yaw) * 30.0f, p.y + 15.0f, p.z - kvSin(yaw) * 30.0f};
}

void PerfectMurkoCameraPosAlias() { PerfectMurkoCameraPos(); }

// Takes z before x. The result runs from -32768 to 32768: z 1 with x 0 gives 16384. It can be
// negative, so compare two bearings with AngleAbsDiff and not by subtracting.
int32_t PerfectMurkoAngle(float z, float x) { return static_cast<int32_t>(std::atan2(z, x) * 65536.0f / 6.2831855f); }
