/*
 * Drains the side tank and then the upper one into the lower tank, which lifts the basin's raft as
 * it fills. The three tanks don't call each other; they meet through LowerTankLevel, TankState and
 * the flag words in Steamvault. The drain switch starts the side tank, and once that has emptied
 * the upper tank goes if its plug is out. Each draining tank sets its level before it runs its
 * pour as a child, and the pour relies on that order to notice the end.
 */
#include "stages/steamvault/tanks.h"

#include <algorithm>
#include <string>

#include "characters/gub/fishing/fishing_state.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/level_state.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/steamvault/stage_data.h"
#include "stages/steamvault/props.h"
#include "stages/steamvault/steamvault.h"
#include "stages/steamvault/tank_plug.h"
#include "stages/steamvault/tank_pours.h"

SteamvaultTankModels SteamvaultTanks{};

namespace {

constexpr float kTankX = 750.0f, kTankZ = -650.0f, kUpperTankY = 65.0f;
// The raft floating in the basin, off the tank's middle toward +x.
constexpr Vec3 kTankPlatformPlace = {865.0f, -75.0f, -650.0f};
constexpr float kWaterBias = -17952.0f;
constexpr uint32_t kSurfaceLandFlags = 0x28000002;
constexpr int kWaterFrames = 14, kWaterFramePasses = 3;
constexpr float kLowerBodyRadius = 250.0f;
constexpr float kPourGrow = 0.1f, kPourSink = 0.002f, kPourNarrow = 0.02f;
constexpr int8_t kSideSettlePasses = 60;
constexpr float kSideRise = 0.6f;
// The lower tank's modes: its land nodes not yet taken, taken.
constexpr int8_t kLowerTankLandless = 0, kLowerTankLanded = 1;

// Every tank keeps the level and act it was made in (the spare half-word)
// and ends on the first pass they differ.
uint16_t Stamp() {
    return static_cast<uint16_t>(CurrentLevel * 256 + CurrentAct);
}
bool StampGone(Task* task) {
    if (task->work->spareWord == Stamp()) return false;
    FreeTask(task);
    return true;
}

// The upper tank and the hall's column wait for exact states, so a state must last until both have
// seen it; two changes in one pass could leave one of them waiting.
void SetTankState(int32_t state) {
    Steamvault.TankState = state;
    host::trace::event("stage", "steamvault tank state " + std::to_string(state));
}

// The water's frame: one step every three passes through fourteen.
void AdvanceWater(TaskWork* tw) {
    if (++tw->spareByteB < kWaterFramePasses) return;
    tw->spareByteB = 0;
    tw->subMode = static_cast<uint8_t>((tw->subMode + 1) % kWaterFrames);
}

void DrawSurface(ObjectNode* surface, const Vec3& at, int32_t frame) {
    if (surface == nullptr || surface->model == nullptr || LogicPassesLeft != 0) return;
    auto* model = static_cast<Model*>(surface->model);
    if (model->materialCount > 0) model->materials[0].texture = static_cast<uint32_t>(frame);
    SetTexlist(SteamvaultActTexlists.surface);
    SetLateDepthBias(kWaterBias);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    LateDrawModel(model, 0);
    kvPopMatrix1();
    SetLateDepthBias(0.0f);
}

// Player 0 inside the upright cylinder round the tank's axis.
bool Player0InBody(float centreY, float halfHeight, float radius) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return false;
    const float dx = p->position.x - kTankX, dz = p->position.z - kTankZ, dy = p->position.y - centreY;
    return dx * dx + dz * dz < radius * radius && dy > -halfHeight && dy < halfHeight;
}

// Runs Init at once as well as naming it as the task's exec, so shared levels and flags are set
// before the next tank is made. Init then puts the real pass function in exec.
template <TaskFunc Init> Task* Start(uint8_t flags) {
    Task* t = CreateTask(flags, 3, Init);
    if (t != nullptr) Init(t);
    return t;
}

// ---- side tank ----

float& SideLevel(TaskWork* tw) {
    // The tank's private level. It starts at kSideTankStart and sinks once the switch is set,
    // while SideTankLevel, the one drawn, stays at kSideTankFull until this one has dropped below
    // that.
    return tw->workFloatA;
}

void DrawSideTank(Task* task) {
    const TaskWork* tw = task->work;
    if (tw->mode == kSideFilling || tw->mode == kSideSettling) return;
    DrawSurface(SteamvaultTanks.sideSurface, {kTankX, Steamvault.SideTankLevel, kTankZ}, tw->subMode);
}

void SideTankInit(Task* task) {
    TaskWork* tw = task->work;
    tw->position = {kTankX, 0.0f, kTankZ};
    SideLevel(tw) = kSideTankStart;
    Steamvault.SideTankLevel = kSideTankFull;
    SetSwitchFlag(kDrainSwitchFlag, 0);
    Steamvault.SidePourFlags = 0;
    tw->spareWord = Stamp();
    tw->mode = kSideWaiting;
    task->exec = SideTankTask;
    task->display = DrawSideTank;
    task->destructor = nullptr;
}

// The pour starts with no height and grows in PourStep. A turn of 8192 is an eighth of 65536, so
// its four sheets stand at 45, 135, 225 and 315 degrees.
void StartPour(Task* tank) {
    Task* pour = CreateChildTask(kTaskWork, SideTankPour, tank);
    if (pour == nullptr) return;
    pour->work->scale = {1.0f, 0.0f, 1.0f};
    pour->work->rotation.y = 8192;
    pour->work->position = {kTankX, Steamvault.SideTankLevel, kTankZ};
    pour->display = DrawSideTankPour;
    pour->destructor = EndSideTankPour;
    StartSideTankPourSheets(pour);
}

// Cases that break still run the pour as a child; those that return don't, as the pour is
// destroyed at the end of settling.
void SideTankStep(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kSideWaiting:
        if (GetSwitchFlag(kDrainSwitchFlag) == 0) break;
        SetTankState(kTankDraining);
        tw->mode = kSideDelay;
        break;
    case kSideDelay:
        SideLevel(tw) -= kSideTankDrain;
        tw->position.y -= kSideTankDrain;
        if (SideLevel(tw) >= kSideTankFull) break;
        StartPour(task);
        Steamvault.SideTankLevel = SideLevel(tw);
        tw->mode = kSideDraining;
        break;
    case kSideDraining:
        SideLevel(tw) -= kSideTankDrain;
        tw->position.y -= kSideTankDrain;
        Steamvault.SideTankLevel = SideLevel(tw);
        // The lower tank gains nothing until the pour has reached its full height, about ten
        // passes after it starts, when PourStep sets this bit. The filling case adds without
        // asking.
        if ((Steamvault.SidePourFlags & 1) != 0) LowerTankLevel += kLowerFromSide;
        if (SideLevel(tw) <= 0.0f) tw->mode = kSideFilling;
        break;
    case kSideFilling:
        LowerTankLevel += kLowerFromSide;
        if (LowerTankLevel < kLowerTankReady) break;
        tw->spareByteA = kSideSettlePasses;
        tw->mode = kSideSettling;
        SetTankState(kTankSideEmptied);
        // The fish and frogs of the hall wait for the water.
        FishingState.fishGate = 1;
        break;
    case kSideSettling:
        // Once begun, the pour's fade takes about 44 passes, so 60 leave it time to finish before
        // it is destroyed.
        if (--tw->spareByteA != 0) break;
        DestroyChildTasks(task);
        tw->mode = kSideRising;
        return;
    case kSideRising:
        // position.y has sunk below 0 by as much as the private level was drained. It comes back
        // by 0.6 a pass and is clamped at 0: from -30 that takes about 50 passes.
        tw->position.y = std::min(0.0f, tw->position.y + kSideRise);
        if (tw->position.y >= 0.0f) tw->mode = kSideIdle;
        return;
    default:
        return;
    }
    RunChildTasks(task);
}

// ---- the pour from the side tank ----

float& Remembered(TaskWork* tw) {
    return tw->objectFloat;
}
float& ShrinkSpeed(TaskWork* tw) {
    return tw->workFloatB;
}

void PourStep(TaskWork* tw) {
    switch (tw->mode) {
    case 0:
        tw->scale.y += kPourGrow;
        tw->scale.z += kPourGrow;
        if (tw->scale.y < 1.0f) break;
        tw->mode = 1;
        Steamvault.SidePourFlags |= 1;
        break;
    case 1:
        tw->scale.y -= kPourSink;
        tw->scale.z -= kPourNarrow;
        if (tw->scale.z > 1.0f) break;
        tw->scale.z = 1.0f;
        tw->mode = 2;
        Remembered(tw) = Steamvault.SideTankLevel;
        break;
    case 2:
        tw->scale.y -= kPourSink;
        // One equal reading means the side tank has stopped draining, as the tank changes its
        // level on each draining pass before it runs the pour.
        if (Remembered(tw) != Steamvault.SideTankLevel) {
            Remembered(tw) = Steamvault.SideTankLevel;
            break;
        }
        tw->mode = 3;
        ShrinkSpeed(tw) = kPourSink;
        Remembered(tw) = -0.5f; // from here on its alpha
        break;
    case 3:
        // The width shrinks by a growing step, 0.002, 0.003, 0.004 and so on, and is gone after
        // about 44 passes. The alpha reaches -1 after about 25.
        tw->scale.x -= ShrinkSpeed(tw);
        ShrinkSpeed(tw) += 0.001f;
        Remembered(tw) -= 0.02f;
        tw->scale.z -= 0.01f;
        tw->scale.y -= kPourSink;
        if (tw->scale.x > 0.0f) break;
        tw->scale.x = 0.0f;
        tw->mode = 4;
        Steamvault.SidePourFlags &= ~1;
        break;
    default:
        break;
    }
}

// ---- upper tank ----

void DrawUpperTank(Task* task) {
    DrawSurface(SteamvaultTanks.upperSurface, {kTankX, Steamvault.UpperTankLevel, kTankZ},
                task->work->subMode);
}

void UpperTankInit(Task* task) {
    TaskWork* tw = task->work;
    tw->position = {kTankX, kUpperTankY, kTankZ};
    tw->spareWord = Stamp();
    // Cleared so that a kTankPlugOut left from an earlier run can't release the tank by itself.
    Steamvault.TankPlugFlags = 0;
    CreateTankPlug(task);
    CreatePlugCoverBurst(task);
    Steamvault.UpperTankLevel = kUpperTankFull;
    tw->mode = 0;
    task->exec = UpperTankTask;
    task->display = DrawUpperTank;
}

// ---- lower tank ----

void DrawLowerTank(Task* task) {
    // The empty basin shows no water.
    if (LowerTankLevel == kSteamvaultDrainedHeight) return;
    DrawSurface(SteamvaultTanks.lowerSurface, task->work->position, task->work->subMode);
}

void LowerTankInit(Task* task) {
    TaskWork* tw = task->work;
    tw->position = {kTankX, LowerTankLevel, kTankZ};
    tw->spareWord = Stamp();
    tw->flags &= static_cast<uint16_t>(~kWaterBodyLive);
    tw->mode = kLowerTankLandless;
    task->exec = LowerTankTask;
    task->display = DrawLowerTank;
    task->destructor = ReleaseDynamicObjectAndChildren;
}

// The act's set-up makes the tanks before the stage's land is set up, and
// setting it up frees every land node taken until then: the lower surface's
// node and the basin's platform are taken on the tank's first pass.
void TakeLowerTankLand(Task* task) {
    TaskWork* tw = task->work;
    if (ObjectNode* surface = SteamvaultTanks.lowerSurface) {
        if (ObjectNode* node = NewDynamicNodeFrom(surface, tw, {~0u, true, false})) {
            tw->objectPtr = node;
            RegisterDynamicCollision(kSurfaceLandFlags, task, node);
            tw->flags &= static_cast<uint16_t>(~kWaterBodyLive);
        }
    }
    tw->workPtrA = CreateTankPlatform(task, kTankPlatformPlace);
    // Set even if no node was had: a second try would make a second platform.
    tw->mode = kLowerTankLanded;
}

} // namespace

// The order counts. LowerTankInit reads LowerTankLevel, and the column takes its height from the
// UpperTankLevel that UpperTankInit sets, so each is written before it is read.
void CreateSteamvaultTankTasks() {
    LowerTankLevel = kSteamvaultDrainedHeight;
    Steamvault.TankState = kTankIdle;
    Start<LowerTankInit>(kTaskWork | kTaskExtWork);
    Start<SideTankInit>(kTaskWork);
    Start<UpperTankInit>(kTaskWork);
    CreateTankColumn();
    CreateTankFloats();
}

void SideTankTask(Task* task) {
    if (StampGone(task)) return;
    SideTankStep(task);
    AdvanceWater(task->work);
    DrawSideTank(task);
}

void SideTankPour(Task* task) {
    TaskWork* tw = task->work;
    tw->position.y = Steamvault.SideTankLevel;
    PourStep(tw);
    if (tw->mode == 1 || tw->mode == 2) PlaySound3D(kTankPourSound, task, 1, 0, 2);
    if (tw->mode == 1 || tw->mode == 2) SpraySideTankPour();
    // In mode 4 the pour stays alive but is neither scrolled nor drawn until the side tank
    // destroys it.
    if (tw->mode != 4) {
        ScrollSideTankPourSheets();
        DrawSideTankPour(task);
    }
}

void UpperTankTask(Task* task) {
    if (StampGone(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        // Both are needed, in either order: a plug pulled early waits for the side tank. The pour
        // made here has its first pass below, in RunChildTasks.
        if ((Steamvault.TankPlugFlags & kTankPlugOut) != 0 && Steamvault.TankState == kTankSideEmptied) {
            CreateUpperTankPour(task);
            tw->mode = 1;
        }
        break;
    case 1:
        Steamvault.UpperTankLevel -= kUpperTankDrain;
        // The lower level gains on each draining pass but the last. That last pass leaves it
        // unchanged, which is how the column's pour finds that it is over.
        if (Steamvault.UpperTankLevel > kUpperTankEmpty) {
            LowerTankLevel += kLowerFromUpper;
            break;
        }
        Steamvault.UpperTankLevel = kUpperTankEmpty;
        SetTankState(kTankUpperEmptied);
        tw->mode = 2;
        break;
    default:
        break;
    }
    AdvanceWater(tw);
    RunChildTasks(task);
    DrawUpperTank(task);
}

void LowerTankTask(Task* task) {
    if (StampGone(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == kLowerTankLandless) TakeLowerTankLand(task);
    if (LowerTankLevel == kSteamvaultDrainedHeight) {
        RunChildTasks(task);
        return;
    }
    // The water body: from the basin's floor up to the surface, 10 higher.
    const float half = (LowerTankLevel - kSteamvaultDrainedHeight) / 2.0f;
    // The body spans from 10 below the floor to 30 above the surface: with 100 of water, half is
    // 50, the centre 60 above the floor and the reach 70 each way, from -10 to 130.
    if (Player0InBody(kSteamvaultDrainedHeight + half + 10.0f, half + 20.0f, kLowerBodyRadius))
        tw->flags |= kWaterBodyLive;
    else
        tw->flags &= static_cast<uint16_t>(~kWaterBodyLive);
    // The water lifts the basin's platform as it rises.
    if (auto* platform = static_cast<Task*>(tw->workPtrA); platform != nullptr && IsTaskLive(platform) &&
                                                         LowerTankLevel > PlatformRestHeight(platform)) {
        // Rest height and position are raised together, and only when the water is above the rest
        // height, so a platform resting higher stays where it is.
        PlatformRestHeight(platform) = LowerTankLevel;
        platform->work->position.y = LowerTankLevel;
    }
    RunChildTasks(task);
    AdvanceWater(tw);
    tw->position.y = LowerTankLevel;
    if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) node->position.y = LowerTankLevel;
    DrawLowerTank(task);
}
