/*
 * Runs Cindrel's moving fixtures: footholds, a timed blowing sound, a rocking bridge, a lid in two
 * halves, pulsing decorations, the grass of act 2 and the suspension bridges. Footholds and the
 * rocking bridge become land through a dynamic object node, and a flag in their work is on while a
 * player is near. The lid and its halves are parent and child tasks that steer each other through
 * their mode fields. Placement scales and rotations often serve as timers, angles or speeds. The
 * suspension bridges just hand a prepared record to the shared floating piece.
 */
#include "stages/cindrel/mechanisms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common_routines.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"

Model* CindrelFootholdModel = nullptr;

namespace {

constexpr uint16_t kCollisionLive = 0x0100;

float Largest(const Vec3& s) { return std::max({s.x, s.y, s.z}); }
Model* OwnModel(TaskWork* tw) { return static_cast<Model*>(tw->workPtrB); }

} // namespace

// Picks the land flags by size, each limit belonging to the smaller class. FootholdMain passes 36
// times the scale, so an unscaled foothold gives 36 and gets 0x40000001, triple size gives 108 and
// gets 0x20000001, and anything above 200 gets plain 1.
uint32_t FootholdLandFlags(float size) {
    if (size <= 30.0f) return 0x60000001;
    if (size <= 100.0f) return 0x40000001;
    if (size <= 200.0f) return 0x20000001;
    return 0x1;
}

// The first pass builds the land; later ones watch for the player and draw. The mode is set before
// anything can fail, so a foothold that lacks its model or memory is not set up again.
void FootholdMain(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->mode = 1;
        task->display = DrawFoothold;
        task->destructor = FreeIceObjectWork;
        const float m = Largest(tw->scale);
        if (CindrelFootholdModel == nullptr) return;
        // Each foothold gets its own copy because the radius is changed to fit its scale, and the
        // shared model must stay as it is for the others. The copy is shallow, so whatever it
        // points to is still shared.
        auto* copy = static_cast<Model*>(AllocMemory(sizeof(Model)));
        if (copy == nullptr) return;
        std::memcpy(copy, CindrelFootholdModel, sizeof(Model));
        copy->radius *= m + 1.0f;
        tw->workPtrB = copy;
        ObjectNode* node = AllocDynamicObject();
        if (node == nullptr) return;
        node->flags = kNodeNoChildren;
        node->model = copy;
        node->position = tw->position;
        node->rotation[0] = node->rotation[2] = 0;
        node->rotation[1] = tw->rotation.y;
        node->scale = {tw->scale.x + 1.0f, tw->scale.y + 1.0f, tw->scale.z + 1.0f};
        node->child = node->sibling = nullptr;
        tw->objectPtr = node;
        RegisterDynamicCollision(FootholdLandFlags((m + 1.0f) * 36.0f), task, node);
        return;
    }
    if (KillIfOutOfRange(task)) return;
    const float m = Largest(tw->scale);
    if (GetGlobalStopFlags() == 0) {
        // The radius is the foothold's size plus a margin of 16, which makes 52 for an unscaled
        // one, so the flag comes on a little before the player arrives. During a global stop it
        // keeps its last value.
        if (FindPlayerInSphere(&tw->position, (m + 1.0f) * 36.0f + 16.0f)) tw->flags |= kCollisionLive;
        else tw->flags &= static_cast<uint16_t>(~kCollisionLive);
    }
    DrawFoothold(task);
}

void DrawFoothold(Task* task) {
    TaskWork* tw = task->work;
    Model* model = OwnModel(tw);
    if (LogicPassesLeft != 0 || model == nullptr) return;
    const Vec3 s{tw->scale.x + 1.0f, tw->scale.y + 1.0f, tw->scale.z + 1.0f};
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, s.x, s.y, s.z);
    DrawModelCulled(model, Largest(s));
    kvPopMatrix1();
}

void BlowMain(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->scale.z = 0.0f;
        task->display = NullFunction;
        task->destructor = NullFunction;
        tw->mode = 1;
    }
    if (KillIfOutOfRange(task)) return;
    if (GetGlobalStopFlags() != 0) {
        tw->scale.z = 0.0f;
        return;
    }
    tw->scale.z += kBlowStep;
    if (tw->scale.z >= kBlowWrap) tw->scale.z = 0.0f;
    // The comparison is exact: steps of kBlowStep must land on 1.0 without rounding, and kBlowWrap
    // must lie above 1.0, or the sound never plays.
    if (tw->scale.z == 1.0f) PlaySound(kBlowSound, nullptr, 0, 0);
}

void Blow2Main(Task* task) {
    if (KillIfOutOfRange(task)) return;
    task->work->mode = 1;
}

// ---- the rocking bridge ----

CindrelMechanismModels CindrelMechanisms{};

namespace {

// Angles count 65536 to a turn, so the swing is about 15 degrees to either side. From level the
// first swing takes 35 steps of 80, the last one cut short by the limit; a swing from end to end
// takes 69.
constexpr float kHagoSwing = 2730.5f, kHagoStep = 80.0f, kHagoLiveRadius = 68.0f;
constexpr uint8_t kMechanismKind = 4;
constexpr CollisionEntry kHagoShapes[2] = {
    {0, kShapeBox, 0x77, 0, 0, {22.6f, 0, 57}, 1.5f, 2.8f, 57, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, 0, {-22.6f, 0, 57}, 1.5f, 2.8f, 57, 0, {0, 0, 0}},
};

// The rocking angle lives in the first parameter.
float& RockAngle(TaskWork* tw) { return tw->scale.x; }

void DrawHago(Task* task) {
    const ObjectNode* tree = CindrelMechanisms.hago;
    if (LogicPassesLeft != 0 || tree == nullptr) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tree->model != nullptr) DrawModelCulledClamped(static_cast<Model*>(tree->model), 1, 1.0f);
    if (const ObjectNode* part = tree->child; part != nullptr && part->model != nullptr) {
        kvTranslate(nullptr, part->position.x, part->position.y, part->position.z);
        kvRotateX(nullptr, static_cast<int32_t>(RockAngle(tw)));
        DrawModelCulled(static_cast<Model*>(part->model), 1.0f);
    }
    kvPopMatrix1();
}

// Mode 0 raises the angle and mode 1 lowers it. Reaching either end clamps the angle and flips the
// mode, so the swing limit is not passed.
void HagoExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        RockAngle(tw) += kHagoStep;
        if (RockAngle(tw) >= kHagoSwing) {
            RockAngle(tw) = kHagoSwing;
            tw->mode = 1;
        }
    } else {
        RockAngle(tw) -= kHagoStep;
        if (RockAngle(tw) <= -kHagoSwing) {
            RockAngle(tw) = -kHagoSwing;
            tw->mode = 0;
        }
    }
    if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) {
        node->rotation[0] = static_cast<int32_t>(RockAngle(tw));
        node->rotation[1] = tw->rotation.y;
        if (FindPlayerInSphere(&tw->position, kHagoLiveRadius)) tw->flags |= kCollisionLive;
        else tw->flags &= static_cast<uint16_t>(~kCollisionLive);
    }
    if (tw->collision != nullptr) RegisterCollision(tw);
    DrawHago(task);
}

// ---- the lid ----

enum LidMode : int8_t { kLidShut = 1, kLidOpening = 2, kLidOpen = 3 };
constexpr float kLidTravel = 18.0f, kLidSpeed = 0.1f;
constexpr CollisionEntry kLidSensor = {0, kShapeSphere, 0xF0, 0, 0, {0, 0, 0}, 60, 0, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kLidHalfShape = {0, kShapeBox, 0x77, 0, 0, {6.5f, -1.5f, 0}, 6.5f, 3, 11.5f, 0, {0, 0, 0}};

// A half's remaining travel, in word A.
float& Travel(TaskWork* tw) { return tw->workFloatA; }

void DrawLidHalf(Task* task) {
    if (LogicPassesLeft != 0 || CindrelMechanisms.lidHalf == nullptr) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawModelCulled(CindrelMechanisms.lidHalf, 1.0f);
    kvPopMatrix1();
}

// Moves one half of the lid. Travel starts at -18 for half 0 and 18 for half 1 and is brought to 0
// while z changes by the same steps, so half 0 ends 18 further along z and half 1 ends 18 back.
void LidHalfExec(Task* task) {
    TaskWork* tw = task->work;
    TaskWork* lid = task->parent != nullptr ? task->parent->work : nullptr;
    switch (tw->mode) {
    case 0:
        tw->subMode = static_cast<uint8_t>(tw->objectWord);
        Travel(tw) = tw->subMode == 0 ? -kLidTravel : kLidTravel;
        task->display = DrawLidHalf;
        InitCollision(task, &kLidHalfShape, 1, kMechanismKind);
        tw->mode = kLidShut;
        break;
    case kLidShut:
        // A shut half copies the lid's mode. LidMain changes that mode before it runs its
        // children, so the halves see it in the same pass and start to slide in the next.
        if (lid != nullptr) tw->mode = lid->mode;
        break;
    case kLidOpening: {
        const float speed = tw->subMode == 0 ? -kLidSpeed : kLidSpeed;
        tw->position.z -= speed;
        Travel(tw) -= speed;
        // Adding 0.1 again and again need not land exactly on 0, so anything within 0.01, a tenth
        // of a step, counts as arrived.
        if (std::fabs(Travel(tw)) <= 0.01f) {
            if (lid != nullptr) lid->mode = kLidOpen;
            tw->mode = kLidOpen;
        }
        break;
    }
    default: break;
    }
    DrawLidHalf(task);
    if (tw->collision != nullptr) RegisterCollision(tw);
}

constexpr ChildTaskEntry kLidHalves[] = {
    {LidHalfExec, kTaskWork, 0, {0, 0, 0}, {0, 0, 0}, 0},
    {LidHalfExec, kTaskWork, 0, {0, 0x8000, 0}, {0, 0, 0}, 1},
    {nullptr, 0, 0, {0, 0, 0}, {0, 0, 0}, 0},
};

// ---- the pulsing decorations ----

template <int Which>
void DrawSyuujin(Task* task) {
    if (LogicPassesLeft != 0 || CindrelMechanisms.syuujin[Which] == nullptr) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
    DrawActionSortedMesh(CindrelMechanisms.syuujin[Which], tw->workFloatA, 4);
    kvPopMatrix1();
}

template <int Which>
void SyuujinExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // The z rotation is a speed in tenths of a frame per pass, not an angle: 5 moves the action by
    // half a frame, and 0 leaves it still.
    tw->workFloatA += static_cast<float>(tw->rotation.z) * 0.1f;
    if (tw->workFloatA > 29.0f) tw->workFloatA = 0.0f;
    if constexpr (Which != kSyuujinG) {
        // Adding 0x570 makes the pulse repeat about every 47 passes. It swings between 0.9 and 1.1
        // and replaces the placement's scale on that one axis; the other two keep theirs.
        tw->spareWord = static_cast<uint16_t>(tw->spareWord + 0x570);
        const float pulse = 1.0f + 0.1f * kvSin(tw->spareWord);
        if constexpr (Which == kSyuujinB) tw->scale.x = pulse;
        else tw->scale.y = pulse;
    }
    DrawSyuujin<Which>(task);
}

// ---- the grass of act 2 ----

constexpr float kGrassLastFrame = 14.0f;

float& GrassFrame(TaskWork* tw) { return tw->objectFloat; }

// The animated grass is drawn just for a camera within 20 on the flat; further off, or without the
// action, the still model stands in, whatever the frame.
void DrawGrass(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const bool near = CameraView != nullptr && std::hypot(CameraView->position.x - tw->position.x,
                                                          CameraView->position.z - tw->position.z) < 20.0f;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (near && CindrelMechanisms.grassAction != nullptr) DrawAction(CindrelMechanisms.grassAction, GrassFrame(tw));
    else if (CindrelMechanisms.grass != nullptr) DrawModelCulled(CindrelMechanisms.grass, 1.0f);
    kvPopMatrix1();
}

// Starts over only when the frame is exactly the last one. That works because MountainGrassMain
// cuts an overshoot back to 14: 13.95 plus 0.1 becomes 14, and the next step gives 0.
void StepGrass(TaskWork* tw, float step) {
    GrassFrame(tw) = GrassFrame(tw) == kGrassLastFrame ? 0.0f : GrassFrame(tw) + step;
}

} // namespace

void HagoMain(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation.x = tw->rotation.z = 0;
    RockAngle(tw) = 0.0f;
    if (task->extWork != nullptr) task->extWork->Carry(0) = {};
    const ObjectNode* tree = CindrelMechanisms.hago;
    tw->workPtrA = const_cast<ObjectNode*>(tree);
    if (tree != nullptr) {
        if (ObjectNode* node = AllocDynamicObject()) {
            node->flags = 0x34;
            node->model = tree->model;
            node->position = {tree->position.x + tw->position.x, tree->position.y + tw->position.y,
                              tree->position.z + tw->position.z};
            node->rotation[0] = node->rotation[2] = 0;
            node->rotation[1] = tw->rotation.y;
            node->scale = tree->scale;
            node->child = node->sibling = nullptr;
            tw->objectPtr = node;
            RegisterDynamicCollision(0x8000000, task, node);
        }
    }
    InitCollision(task, kHagoShapes, 2, kMechanismKind);
    task->exec = HagoExec;
    task->display = DrawHago;
    task->destructor = ReleaseDynamicObject;
    // Called last because it can end the task at once when out of range, and by then the
    // destructor must be in place to release the land node.
    HagoExec(task);
}

// A hit on the sensor opens the lid, unless the current character is Brakklod. The sensor is then
// disabled and the mode has left kLidShut, so the lid opens once and does not close again. The
// children run on every pass because the halves draw and register themselves.
void LidMain(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        task->destructor = NullFunction;
        CreateTasksFromObjectList(kLidHalves, task);
        InitCollision(task, &kLidSensor, 1, kMechanismKind);
        tw->mode = kLidShut;
    } else if (tw->mode == kLidShut && tw->collision != nullptr && (tw->collision->flags & kCollisionHit) != 0 &&
               GetCurrentCharacter() != Character::Brakklod) {
        tw->mode = kLidOpening;
        tw->collision->entries[0].flags |= kEntryDisabled;
    }
    RunChildTasks(task);
    if (tw->collision != nullptr) RegisterCollision(tw);
}

template <int Which>
void SyuujinMain(Task* task) {
    static_assert(Which >= 0 && Which < kSyuujinCount);
    TaskWork* tw = task->work;
    // A scale of 0 on an axis is taken as unset, since it would flatten the model to nothing.
    if (tw->scale.x == 0.0f) tw->scale.x = 1.0f;
    if (tw->scale.y == 0.0f) tw->scale.y = 1.0f;
    if (tw->scale.z == 0.0f) tw->scale.z = 1.0f;
    task->exec = SyuujinExec<Which>;
    task->display = DrawSyuujin<Which>;
    task->destructor = NullFunction;
    tw->mode = 1;
    SyuujinExec<Which>(task);
}

template void SyuujinMain<kSyuujinB>(Task*);
template void SyuujinMain<kSyuujinR>(Task*);
template void SyuujinMain<kSyuujinG>(Task*);

// Steps the grass by the first player's speed. Standing still moves it by 0.1 a pass at whatever
// distance; running moves it by 1 within 30, and slower forward movement by 0.5 within 15, both
// within 10 in height. Moving backwards or being too far off leaves the frame as it is.
void MountainGrassMain(Task* task) {
    if (CurrentAct != 2) return;
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        GrassFrame(tw) = 0.0f;
        task->display = DrawGrass;
        tw->mode = 1;
        break;
    case 1: {
        const TaskWork* p0 = PlayerTaskWorks[0];
        if (p0 == nullptr) break;
        const float d = std::hypot(p0->position.x - tw->position.x, p0->position.z - tw->position.z);
        const float h = std::fabs(p0->position.y - tw->position.y);
        GetPlayerForwardSpeed(0, &tw->workFloatA);
        const float speed = tw->workFloatA;
        // The player's run threshold; a player without physics never runs.
        const PlayerWork* pw = GetPlayerWork(0);
        const float fast = pw != nullptr ? pw->physics[PhysParam::SpeedThreshold11] : HUGE_VALF;
        if (speed == 0.0f) StepGrass(tw, 0.1f);
        else if (speed >= fast) {
            if (d <= 30.0f && h <= 10.0f) StepGrass(tw, 1.0f);
        } else if (speed > 0.0f && d <= 15.0f && h <= 10.0f) {
            StepGrass(tw, 0.5f);
        }
        if (GrassFrame(tw) > kGrassLastFrame) GrassFrame(tw) = kGrassLastFrame;
        DrawGrass(task);
        break;
    }
    case 2: break;
    default: tw->mode = 0; break;
    }
}

// ---- the suspension bridges ----

BridgeData CindrelBridges[kCindrelBridges] = {};
const CindrelBridgeRow CindrelBridgeRows[kCindrelBridges] = {
    {182.726f, -30.0f, 132}, {194.549f, -50.0f, 140}, {176.81f, -50.0f, 128}, {159.07f, -50.0f, 116}};
// The first nine are the floating piece's own defaults.
const BridgeParams CindrelBridgeTuning = {{170.0f, 2.5f, -0.12f, 16.0f, 11.5f, 0.04f, 0.0065f, 17.5f, -1.3f, 0.0f}};

// Four points make a plank, and the record names the two planks at each end. With 132 points these
// are 0 to 3, 4 to 7, 124 to 127 and 128 to 131. A row needs at least 8 points, or the subtraction
// wraps round in 16 bits.
void FillCindrelBridge(BridgeData& record, const CindrelBridgeRow& row) {
    const auto n = static_cast<uint16_t>(row.points);
    for (uint16_t j = 0; j < 4; ++j) {
        record.firstPlank[j] = j;
        record.secondPlank[j] = static_cast<uint16_t>(4 + j);
        record.secondLastPlank[j] = static_cast<uint16_t>(n - 8 + j);
        record.lastPlank[j] = static_cast<uint16_t>(n - 4 + j);
        record.base[j] = j;
    }
    const float box[6] = {0.0f, row.length, row.sag, 72.0f, -17.7f, 17.7f};
    std::copy(std::begin(box), std::end(box), record.box);
    record.length = row.length;
    record.plankScale = 1.0f;
    record.params = &CindrelBridgeTuning;
}

// Each of the four bridges has its own record, put in place before the floating piece's set-up;
// two tasks of the same number would share one.
template <int Which>
void SuspensionBridgeMain(Task* task) {
    static_assert(Which >= 0 && Which < kCindrelBridges);
    task->work->workPtrB = &CindrelBridges[Which];
    InitFloatingPieceC(task);
}

template void SuspensionBridgeMain<0>(Task*);
template void SuspensionBridgeMain<1>(Task*);
template void SuspensionBridgeMain<2>(Task*);
template void SuspensionBridgeMain<3>(Task*);
