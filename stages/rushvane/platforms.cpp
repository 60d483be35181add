/*
 * Runs the stage's moving ground as tasks. Slab, step and panel set themselves up while their mode
 * is 0; the escalators have init functions that hand over to a running one. Later passes move the
 * piece, bring its collision node and player-near flag up to date and draw it, and slab and step
 * also publish their move for whoever stands on them. Placement values arrive in the work's scale
 * and are overwritten there with running state, so set up must read them first. A global stop
 * leaves slab and step drawn but unmoved.
 */
#include "stages/rushvane/platforms.h"
#include "stages/common/address_word.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_input.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/common/platform_carry.h"
#include "stages/tidemarl/pose.h"
#include "stages/common/collision_rows.h"

// All pointers start null, and the code below tests them before use: a model that was not filled
// in costs its land or its picture, not the task.
RushvanePlatformModels RushvanePlatforms{};

namespace {

constexpr uint16_t kPlayerNear = 0x0100;
constexpr uint32_t kPlatformLandFlags = 0x38000000u;
constexpr uint32_t kPanelLandFlags = 0x60000000u;
constexpr CollisionEntry kSlabShape = WithPerFrameFlags({0, kShapeBox, 0x70, 0, 0x2000, {0, 7.5f, 0}, 20.0f, 2.5f, 20.0f, 0, {0, 0, 0}}, 0xE0);
// 28.28 is the length of a (20, 20) diagonal, matching the two 20s in kSlabShape. The reach adds
// another 20, so the near flag goes up before a player touches the slab.
constexpr float kSlabRadius = 28.28f, kSlabReach = 48.28f;
constexpr float kSlabRise = 0.1f, kSlabEase = 0.95f;
// The same margin as the slab's: 77.78 + 20 = 97.78.
constexpr float kStepReach = 97.78f, kStepWater = 77.78f;

AddressWord<ObjectNode> NodeOf(TaskWork* tw) { return AddressWord<ObjectNode>(tw->objectPtr); }
AddressWord<ObjectNode> SlabObject(TaskWork* tw) { return AddressWord<ObjectNode>(tw->workPtrA); }
// The slab keeps its state in the three scale fields, so tw->scale is no drawing scale here. x
// arrives as the placed sink speed; y and z are overwritten at set up.
float& SinkSpeed(TaskWork* tw) { return tw->scale.x; }
float& RestHeight(TaskWork* tw) { return tw->scale.y; }
float& RestoreSpeed(TaskWork* tw) { return tw->scale.z; }

// Reads back what PublishPlatformMove left on the pass before. The shuttling step has no velocity
// field of its own: the carry record is its velocity, so a pass that published nothing new would
// repeat the old move.
Vec3 Move(const Task* task) {
    return task->extWork != nullptr ? task->extWork->Carry(0).displacement : Vec3{0.0f, 0.0f, 0.0f};
}

// While logic passes are left nothing is drawn, so a frame that runs several passes draws once.
// Logic that must run each pass cannot live behind this test.
void DrawNodeTree(const TaskWork* tw, ObjectNode* tree) {
    if (LogicPassesLeft != 0 || tree == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObject(tree);
    kvPopMatrix1();
}

} // namespace

// A null object or a failed allocation leaves the platform without land but still running. The
// node goes into the work before it is registered, since UpdatePlatformNode finds it there.
void InitPlatformNode(Task* task, ObjectNode* object) {
    TaskWork* tw = task->work;
    if (object == nullptr) return;
    ObjectNode* node = NewDynamicNodeFrom(object, tw, {~0u, true, true});
    if (node == nullptr) return;
    NodeOf(tw) = node;
    RegisterDynamicCollision(kPlatformLandFlags, task, node);
}

// Call it after the position has changed, or the land lags one pass behind the picture. Only the
// position is copied; a platform that turned while running would also need its rotation passed on,
// as UpdateJamerNode does.
void UpdatePlatformNode(Task* task, float radius) {
    TaskWork* tw = task->work;
    if (ObjectNode* node = NodeOf(tw)) node->position = tw->position;
    if (FindPlayerInSphere(&tw->position, radius)) tw->flags |= kPlayerNear;
    else tw->flags &= static_cast<uint16_t>(~kPlayerNear);
}

// ---- sinking slab ----

void Stp4sMain(Task* task) {
    // Comes before any use of the work, because a task that was just killed must not go on with
    // its pass.
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (GetGlobalStopFlags() != 0) {
        DrawStp4s(task);
        return;
    }
    switch (tw->mode) {
    case 0:
        // A placed speed of zero means a slab that never sinks. The sign is dropped, so -0.5 and
        // 0.5 behave alike. Only the sinking kind gets a collision entry.
        if (SinkSpeed(tw) != 0.0f) {
            tw->mode = kSlabSinking;
            SinkSpeed(tw) = std::fabs(SinkSpeed(tw));
            RestHeight(tw) = tw->position.y;
            RestoreSpeed(tw) = SinkSpeed(tw);
            InitCollision(task, &kSlabShape, 1, 4);
            if (tw->collision != nullptr) SetCollisionRadius(tw->collision, kSlabRadius);
        } else {
            tw->mode = kSlabFixed;
        }
        tw->rotation.x = tw->rotation.z = 0;
        SlabObject(tw) = RushvanePlatforms.slab;
        InitPlatformNode(task, SlabObject(tw));
        task->display = DrawStp4s;
        task->destructor = ReleaseDynamicObjectClear;
        break;
    case kSlabSinking: {
        float dy = 0.0f;
        if (const int32_t slot = StandingPlayerSlot(tw); slot >= 0 && PlayerWorks[slot] != nullptr) {
            // The drop per pass is the standing player's own gravity times the sink speed, which
            // then shrinks to 95%. The drops form a series g*s, 0.95*g*s, 0.9025*g*s and so on, so
            // under steady gravity the slab settles at most 20*g*s below where it started.
            dy = -(PlayerWorks[slot]->physics[PhysParam::Gravity] * SinkSpeed(tw));
            SinkSpeed(tw) *= kSlabEase;
            tw->position.y += dy;
        } else if (tw->position.y < RestHeight(tw)) {
            // Empty, the slab climbs 0.1 a pass and may end up to 0.1 above its rest height. dy
            // stays 0, as no one is there to be carried.
            tw->position.y += kSlabRise;
        } else {
            // The full speed comes back only once the slab is at rest height. A player who returns
            // during the climb meets the weakened speed.
            SinkSpeed(tw) = RestoreSpeed(tw);
        }
        UpdatePlatformNode(task, kSlabReach);
        AddPlayerWaterPoint(tw->position.x, tw->position.y, tw->position.z, kSlabRadius);
        PublishPlatformMove(task, {0.0f, dy, 0.0f});
        DrawStp4s(task);
        if (tw->collision != nullptr) RegisterCollision(tw);
        break;
    }
    default:
        UpdatePlatformNode(task, kSlabReach);
        AddPlayerWaterPoint(tw->position.x, tw->position.y, tw->position.z, kSlabRadius);
        // A fixed slab still publishes a zero move, so its carry record holds no stale
        // displacement.
        PublishPlatformMove(task, {0.0f, 0.0f, 0.0f});
        DrawStp4s(task);
        break;
    }
}

void DrawStp4s(Task* task) {
    TaskWork* tw = task->work;
    // A global stop may arrive before set up has stored the slab in the work; the shared model
    // stands in then.
    DrawNodeTree(tw, SlabObject(tw) != nullptr ? SlabObject(tw) : RushvanePlatforms.slab);
}

// ---- shuttling step ----

namespace {

float& Frame(TaskWork* tw) { return tw->workFloatA; }
// The shuttling step's small work: how far it travels and how fast.
struct ShuttleStepWork {
    float range;
    float rate;
};
float& Range(Task* t) { return t->smallWork->As<ShuttleStepWork>()->range; }
float& Rate(Task* t) { return t->smallWork->As<ShuttleStepWork>()->rate; }
// Home shares the scale fields with the placement values, so writing it destroys them.
Vec3& Home(TaskWork* tw) { return tw->scale; }

} // namespace

void FlystMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (GetGlobalStopFlags() != 0) {
        DrawFlyst(task);
        return;
    }
    if (tw->mode == 0) {
        // Copied out first because Home overwrites all three below. The first picks the axis, the
        // second gives range and starting direction, the third the speed.
        const float axis = tw->scale.x, second = tw->scale.y, third = tw->scale.z;
        tw->rotation.x = tw->rotation.z = 0;
        tw->mode = kStepMoving;
        if (task->smallWork != nullptr) {
            Range(task) = std::fabs(second);
            // A third value of 0 gives one unit a pass; -1 gives 0, which makes the step fixed
            // further down.
            Rate(task) = third + 1.0f;
        }
        const float s = task->smallWork != nullptr ? Rate(task) : 0.0f;
        Vec3 move{0.0f, 0.0f, 0.0f};
        if (second == 0.0f) {
            tw->mode = kStepFixed;
        } else {
            const bool negative = second < 0.0f;
            // Up to 0 the step runs along its own x axis, up to 10 along its z axis, above that
            // vertically. Unturned at speed 2 with a positive second value, the moves are (-2, 0,
            // 0), (0, 0, 2) and (0, 2, 0); a negative value reverses each. Phases pair up as 0/1,
            // 2/3 and 4/5, so flipping the lowest bit means turning round.
            if (axis <= 0.0f) {
                const int32_t a = -tw->rotation.y;
                tw->subMode = negative ? 0 : 1;
                move = negative ? Vec3{s * kvCos(a), 0.0f, s * kvSin(a)} : Vec3{-s * kvCos(a), 0.0f, -s * kvSin(a)};
            } else if (axis <= 10.0f) {
                const int32_t b = 16384 - tw->rotation.y;
                tw->subMode = negative ? 3 : 2;
                move = negative ? Vec3{-s * kvCos(b), 0.0f, -s * kvSin(b)} : Vec3{s * kvCos(b), 0.0f, s * kvSin(b)};
            } else {
                tw->subMode = negative ? 5 : 4;
                move.y = negative ? -s : s;
            }
        }
        if (s == 0.0f) tw->mode = kStepFixed;
        // The first pass only publishes the move. The next one reads it back through Move and
        // applies it.
        PublishPlatformMove(task, move);
        Home(tw) = tw->position;
        InitPlatformNode(task, RushvanePlatforms.stepLand);
        task->destructor = ReleaseDynamicObjectClear;
        task->display = DrawFlyst;
        return;
    }
    Vec3 move = tw->mode == kStepMoving ? Move(task) : Vec3{0.0f, 0.0f, 0.0f};
    if (tw->mode == kStepMoving && task->smallWork != nullptr) {
        tw->position = {tw->position.x + move.x, tw->position.y + move.y, tw->position.z + move.z};
        const Vec3& home = Home(tw);
        const float range = Range(task);
        if (tw->subMode <= 3) {
            const float dx = tw->position.x - home.x, dy = tw->position.y - home.y, dz = tw->position.z - home.z;
            // Distance from home has no sign, so one test serves both ends. With range 50 and
            // speed 3 the step reaches 51 on its 17th move and turns; the next move brings it to
            // 48, back inside, so it does not turn again at once.
            if (std::sqrt(dx * dx + dy * dy + dz * dz) > range) {
                tw->subMode ^= 1;
                PublishPlatformMove(task, {-move.x, move.y, -move.z});
            } else {
                PublishPlatformMove(task, move);
            }
        } else if (tw->subMode == 4 && tw->position.y > home.y + range) {
            tw->subMode = 5;
            PublishPlatformMove(task, {move.x, -move.y, move.z});
        } else if (tw->subMode == 5 && tw->position.y < home.y - range) {
            tw->subMode = 4;
            PublishPlatformMove(task, {move.x, -move.y, move.z});
        } else {
            PublishPlatformMove(task, move);
        }
    } else {
        PublishPlatformMove(task, move);
    }
    UpdatePlatformNode(task, kStepReach);
    AddPlayerWaterPoint(tw->position.x, tw->position.y, tw->position.z, kStepWater);
    DrawFlystAnimated(task);
}

void DrawFlyst(Task* task) {
    const TaskWork* tw = task->work;
    const Action* step = RushvanePlatforms.step;
    if (LogicPassesLeft != 0 || step == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawAction(step, tw->workFloatA);
    kvPopMatrix1();
}

// The frame advances after drawing and on every running pass, drawn or not, so playback speed
// follows the logic. With 30 frames it shows 0 to 29, then restarts. During a global stop
// DrawFlyst is called instead and the frame holds.
void DrawFlystAnimated(Task* task) {
    DrawFlyst(task);
    const Action* step = RushvanePlatforms.step;
    float& frame = Frame(task->work);
    frame += 1.0f;
    if (step != nullptr && step->motion != nullptr && frame >= static_cast<float>(step->motion->frameCount)) frame = 0.0f;
}

// ---- blinking panel ----

namespace {
AddressWord<TexList> PanelTexlist(TaskWork* tw) { return AddressWord<TexList>(tw->workPtrB); }
uint16_t& BlinkFrames(TaskWork* tw) { return tw->spareWord; }
constexpr uint16_t kBlinkFrames = 25;
} // namespace

void JamerMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (GetGlobalStopFlags() != 0) {
        // A stop can come before set up, so the model and first texture list are filled in here
        // too. The panel goes on blinking through the stop.
        if (PanelTexlist(tw) == nullptr) {
            SlabObject(tw) = RushvanePlatforms.panel;
            PanelTexlist(tw) = RushvanePlatforms.panelTexlists[0];
        }
        BlinkJamer(task);
        DrawJamer(task);
        return;
    }
    if (tw->mode == 0) {
        tw->mode = 1;
        SlabObject(tw) = RushvanePlatforms.panel;
        PanelTexlist(tw) = RushvanePlatforms.panelTexlists[0];
        InitJamerNode(task);
        task->destructor = ReleaseDynamicObjectClear;
        task->display = DrawJamer;
        return;
    }
    UpdateJamerNode(task);
    BlinkJamer(task);
    DrawJamer(task);
}

void InitJamerNode(Task* task) {
    TaskWork* tw = task->work;
    const ObjectNode* object = SlabObject(tw);
    if (object == nullptr) return;
    ObjectNode* node = NewDynamicNodeFrom(object, tw, {~3u, false, true});
    if (node == nullptr) return;
    // Stored before the early return below, so a panel without registered land still has its node
    // updated.
    NodeOf(tw) = node;
    // In the descent act a level panel is only a picture.
    if (CurrentLevel == Level::Rushvane && CurrentAct == 1 && tw->rotation.z == 0) return;
    RegisterDynamicCollision(kPanelLandFlags, task, node);
}

void UpdateJamerNode(Task* task) {
    TaskWork* tw = task->work;
    if (ObjectNode* node = NodeOf(tw)) {
        node->position = tw->position;
        node->rotation[0] = tw->rotation.x;
        node->rotation[1] = tw->rotation.y;
        node->rotation[2] = tw->rotation.z;
    }
    if (FindPlayerInSphere(&tw->position, 33.0f)) tw->flags |= kPlayerNear;
    else tw->flags &= static_cast<uint16_t>(~kPlayerNear);
}

void BlinkJamer(Task* task) {
    TaskWork* tw = task->work;
    // The counter passes 25 on the 26th call, so each picture lasts 26 passes.
    if (++BlinkFrames(tw) <= kBlinkFrames) return;
    BlinkFrames(tw) = 0;
    tw->subMode = tw->subMode == 1 ? 0 : 1;
    PanelTexlist(tw) = RushvanePlatforms.panelTexlists[tw->subMode];
}

// Draws the object's own model only, not its children, and with the blinking texture list in place
// of the stage's.
void DrawJamer(Task* task) {
    TaskWork* tw = task->work;
    const ObjectNode* object = SlabObject(tw);
    if (LogicPassesLeft != 0 || object == nullptr || object->model == nullptr) return;
    if (PanelTexlist(tw) != nullptr) SetTexlist(PanelTexlist(tw));
    PushObjectPose(tw);
    DrawModel(static_cast<Model*>(object->model));
    kvPopMatrix1();
}

// ---- escalators ----

namespace {

// 2040 squared, since the range check takes a squared distance.
constexpr float kEscalatorRangeSq = 4161600.0f;
constexpr int16_t kStepScroll = 50;

void InitEscalator(Task* task, int8_t kind, TaskFunc exec) {
    TaskWork* tw = task->work;
    tw->mode = kind;
    // Replacing exec makes this run once. Display gets the same function, so RunEscalator must
    // cope with being called as either.
    task->exec = task->display = exec;
    if (const ObjectNode* land = RushvanePlatforms.escalatorLand[kind]) {
        if (ObjectNode* node = AddObjectDynamicCollision(land, task, 1)) {
            node->scale = {1.0f, 1.0f, 1.0f};
            NodeOf(tw) = node;
        }
    }
    task->destructor = ReleaseDynamicObjectClear;
}

void RunEscalator(Task* task, int kind) {
    if (KillIfOutOfRangeSq(task, kEscalatorRangeSq)) return;
    TaskWork* tw = task->work;
    const ObjectNode* node = NodeOf(tw);
    // Without a land model the radius counts as 0 and the near test shrinks to 20 units; a radius
    // of 50 gives 120.
    const float radius = node != nullptr && node->model != nullptr ? static_cast<const Model*>(node->model)->radius : 0.0f;
    if (FindPlayerInSphere(&tw->position, 2.0f * radius + 20.0f)) tw->flags |= kPlayerNear;
    else tw->flags &= static_cast<uint16_t>(~kPlayerNear);
    Model* steps = RushvanePlatforms.escalatorSteps[kind];
    // The scroll sits above the drawing test, so it runs on undrawn passes too, while the two game
    // states tested here hold the steps still. It changes the shared model's own coordinates, not
    // a copy for this task.
    if (!IsGameState16Or25() && steps != nullptr && steps->meshes != nullptr && steps->meshes[0].uvs != nullptr) {
        int16_t* uv = steps->meshes[0].uvs;
        // Four corners a polygon, two numbers a corner, with the second one scrolled: 3 polygons
        // make 12 pairs and touch the odd indexes 1 to 23.
        const int pairs = 4 * steps->meshes[0].polygonCount;
        for (int i = 0; i < pairs; ++i) uv[2 * i + 1] = static_cast<int16_t>(uv[2 * i + 1] + kStepScroll);
    }
    if (LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    if (steps != nullptr) DrawModel(steps);
    if (ObjectNode* frame = RushvanePlatforms.escalatorFrames[kind]) DrawObjectCulledSortedDefault(frame, 1);
    kvPopMatrix1();
}

} // namespace

void InitEscalator1(Task* task) { InitEscalator(task, 0, EscalatorAExec); }
void InitEscalator2(Task* task) { InitEscalator(task, 1, EscalatorBExec); }
void EscalatorAExec(Task* task) { RunEscalator(task, 0); }
void EscalatorBExec(Task* task) { RunEscalator(task, 1); }
