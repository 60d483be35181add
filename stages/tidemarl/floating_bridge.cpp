/*
 * Runs a floating bridge as one parent task whose children are the two end pieces and the planks.
 * In a frame the parent first marks which pieces are solid and shown, then samples the water into
 * FloatingBridgeHeights, and last runs the children, which pick their height and tilt out of that
 * table by index. The pieces do not query the water themselves, so the table must be filled before
 * they run. With the camera far from the bridge's middle the parent does none of this.
 */
#include "stages/tidemarl/floating_bridge.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "fields/field_destructors.h"
#include "core/work.h"
#include "objects/common_routines.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/land/land_math.h"
#include "player/player_slots.h"
#include "stages/tidemarl/sea.h"

BridgeHeights FloatingBridgeHeights;
Task* FloatingBridgeTask;
FloatingBridgeModels FloatingBridgeData;

namespace {

// Squared distances, compared without a square root: 1500 for the whole bridge, 95 for a solid
// piece, 600 for a shown one.
constexpr float kBridgeReachSq = 2250000.0f;
constexpr float kPieceSolidSq = 9025.0f;
constexpr float kPieceShownSq = 360000.0f;
constexpr float kPlankStart = 95.0f, kPlankStep = 40.0f;
// The first water sample lies half a plank step before the first plank's centre (95 - 40 / 2 =
// 75), so plank i spans samples i and i + 1.
constexpr float kHeightStart = 75.0f;
constexpr float kPlankLift = 9.5f;
constexpr uint16_t kSolidFlag = 0x0100;
constexpr uint32_t kDynamicFlags = 0x68000001u;
constexpr int32_t kCreakSound = 41;
constexpr float kEndPieceRadius = 80.0f;
constexpr uint8_t kPieceCollisionKind = 4;

// Piece work: kind or plank index in the sub-mode byte, hidden in the third byte.
uint8_t& PieceIndex(TaskWork* tw) { return tw->subMode; }
uint8_t& Hidden(TaskWork* tw) { return tw->spareByteA; }
uint32_t& CreakPlaying(TaskWork* tw) { return tw->workWordA; }
ObjectNode* NodeOf(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }

float DistSq(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

Task* CreatePiece(Task* bridge, TaskFunc init, uint8_t index, float x) {
    Task* t = CreateChildTask(kTaskWork | kTaskExtWork, init, bridge);
    if (t == nullptr || t->work == nullptr) return t;
    PieceIndex(t->work) = index;
    t->work->position = {x, bridge->work->position.y, bridge->work->position.z};
    t->work->rotation.y = bridge->work->rotation.y;
    return t;
}

// The piece's node in the dynamic land, and its collision record.
void SetUpPiece(Task* task, ObjectNode* land, const CollisionEntry* shapes, uint32_t shapeCount) {
    TaskWork* tw = task->work;
    Hidden(tw) = 0;
    if (task->extWork != nullptr) task->extWork->Carry(0) = task->extWork->Carry(1) = {};
    if (land != nullptr) {
        // The piece gets a node of its own that shares the land's model; its exec moves this node
        // along, so the solid ground follows the water.
        if (ObjectNode* node = AllocDynamicObject()) {
            node->flags = 16;
            node->scale = {1.0f, 1.0f, 1.0f};
            node->rotation[0] = 0;
            node->rotation[1] = tw->rotation.y;
            node->rotation[2] = 0;
            node->position = tw->position;
            node->model = land->model;
            tw->objectPtr = node;
            RegisterDynamicCollision(kDynamicFlags, task, node);
        }
    }
    if (shapes != nullptr) InitCollision(task, shapes, shapeCount, kPieceCollisionKind);
    tw->flags |= kSolidFlag;
    task->destructor = ReleaseDynamicObject;
}

// Solid within 95 units of either player, shown within 600 of the camera; the second player is
// measured only when the first is absent or too far. The distances use the height the piece got on
// its last run.
void UpdatePieceVisibility(Task* piece) {
    TaskWork* tw = piece->work;
    const TaskWork* p0 = PlayerTaskWorks[0];
    const TaskWork* p1 = PlayerTaskWorks[1];
    bool near = p0 != nullptr && DistSq(p0->position, tw->position) <= kPieceSolidSq;
    if (!near) near = p1 != nullptr && DistSq(p1->position, tw->position) <= kPieceSolidSq;
    if (near) tw->flags |= kSolidFlag;
    else tw->flags &= static_cast<uint16_t>(~kSolidFlag);
    Hidden(tw) = DistSq(CameraData.position, tw->position) <= kPieceShownSq ? 0 : 1;
}

// The heights and tilts from the water under the bridge; true while it is still.
bool FollowWater(const TaskWork* bridge) {
    const float x = bridge->position.x, z = bridge->position.z;
    float h = GetWaterHeight(x + kHeightStart, z);
    FloatingBridgeHeights.end[0] = h;
    bool still = true;
    for (int i = 0; i < kBridgePlanks; ++i) {
        const float next = GetWaterHeight(x + kHeightStart + kPlankStep * static_cast<float>(i + 1), z);
        // With edges at 0 and 2 and the bridge at y -1, the plank rises to 1 - 1 + 9.5 = 9.5 and
        // tilts by atan2(2, 40), about 2.9 degrees.
        FloatingBridgeHeights.plank[i] = (h + next) / 2.0f + bridge->position.y + kPlankLift;
        FloatingBridgeHeights.tilt[i] = land::RadiansToAngle(std::atan2(next - h, kPlankStep));
        if (next != kCalmWaterLevel) still = false;
        // The far edge becomes the next plank's near edge, so neighbours agree on the height where
        // they meet and 25 planks need 26 samples.
        h = next;
    }
    FloatingBridgeHeights.end[1] = h;
    return still;
}

} // namespace

void CreateFloatingBridge() {
    Task* t = CreateTask(kTaskWork, 3, FloatingBridgeInit);
    FloatingBridgeTask = t;
    if (t == nullptr || t->work == nullptr) return;
    t->work->position = {kBridgeX, kBridgeY, kBridgeZ};
    t->work->rotation.y = 0;
}

void FloatingBridgeInit(Task* task) {
    const float x = task->work->position.x;
    CreatePiece(task, BridgeEndPieceInit, 0, x);
    CreatePiece(task, BridgeEndPieceInit, 1, x + kBridgeLength);
    // Planks run from x 2803 + 95 = 2898 to 2898 + 24 * 40 = 3858, and the index given here later
    // selects the plank's height and tilt.
    for (int i = 0; i < kBridgePlanks; ++i)
        CreatePiece(task, BridgePlankInit, static_cast<uint8_t>(i), x + kPlankStart + kPlankStep * static_cast<float>(i));
    task->exec = FloatingBridgeExec;
    task->destructor = DeleteTaskNow;
}

void FloatingBridgeExec(Task* task) {
    TaskWork* tw = task->work;
    const Vec3 centre{tw->position.x + kBridgeLength / 2.0f, tw->position.y, tw->position.z};
    if (DistSq(CameraData.position, centre) > kBridgeReachSq) return;
    for (Task* c = task->firstChild; c != nullptr; c = c->next) {
        if (c->work != nullptr) UpdatePieceVisibility(c);
    }
    const bool still = FollowWater(tw);
    // The sound is started or stopped only when the water changes between still and moving; the
    // flag keeps a moving bridge from starting it again in every frame.
    if (CreakPlaying(tw) && still) {
        StopSoundByOwner(tw);
        CreakPlaying(tw) = 0;
    } else if (!CreakPlaying(tw) && !still) {
        PlaySoundVolume(kCreakSound, tw, 1, 2000);
        CreakPlaying(tw) = 1;
    }
    RunChildTasks(task);
}

void BridgeEndPieceInit(Task* task) {
    // The mask keeps the index within the two-entry tables.
    const uint8_t kind = PieceIndex(task->work) & 1;
    SetUpPiece(task, FloatingBridgeData.endPieceLand[kind], FloatingBridgeData.endPieceShapes[kind], 4);
    // The collision record is set up inside SetUpPiece, so the radius has to be written after that
    // call.
    if (task->work->collision != nullptr) task->work->collision->radius = kEndPieceRadius;
    task->exec = BridgeEndPieceExec;
    task->display = BridgeEndPieceDisplay;
}

void BridgeEndPieceExec(Task* task) {
    TaskWork* tw = task->work;
    // Drawing comes before the move, so the picture shows the height of the previous run.
    BridgeEndPieceDisplay(task);
    // End pieces take the bare water sample; the bridge's y and the plank lift are not added.
    tw->position.y = FloatingBridgeHeights.end[PieceIndex(tw) & 1];
    if (ObjectNode* node = NodeOf(tw)) node->position.y = tw->position.y;
    if (tw->collision != nullptr) RegisterCollision(tw);
}

void BridgeEndPieceDisplay(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* tree = FloatingBridgeData.endPiece[PieceIndex(tw) & 1];
    if (Hidden(tw) || LogicPassesLeft != 0 || tree == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObject(tree);
    kvPopMatrix1();
}

void BridgePlankInit(Task* task) {
    SetUpPiece(task, FloatingBridgeData.plankLand, FloatingBridgeData.plankShapes, 2);
    task->exec = BridgePlankExec;
    task->display = BridgePlankDisplay;
}

void BridgePlankExec(Task* task) {
    TaskWork* tw = task->work;
    BridgePlankDisplay(task);
    const int i = PieceIndex(tw) % kBridgePlanks;
    tw->position.y = FloatingBridgeHeights.plank[i];
    tw->rotation.z = FloatingBridgeHeights.tilt[i];
    if (ObjectNode* node = NodeOf(tw)) {
        node->position.y = tw->position.y;
        // The tilt goes on x as well as z, as in BridgePlankDisplay, so the solid and the drawn
        // plank lean alike; change both together.
        node->rotation[2] = node->rotation[0] = tw->rotation.z;
    }
    if (tw->collision != nullptr) RegisterCollision(tw);
}

void BridgePlankDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (Hidden(tw) || LogicPassesLeft != 0 || FloatingBridgeData.plank == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) {
        kvRotateZ(nullptr, tw->rotation.z);
        kvRotateX(nullptr, tw->rotation.z);
    }
    DrawObjectCulled(FloatingBridgeData.plank, 1.0f);
    kvPopMatrix1();
}
