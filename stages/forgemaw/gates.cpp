#include "stages/forgemaw/gates.h"

#include <algorithm>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/switches.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

// Entries stay null until BuildGateModels fills them, and the display functions skip a null model.
GateModelSet GateModels{};

namespace {

constexpr uint8_t kGateCollisionKind = 4;
constexpr uint8_t kGatePush = 0x77, kShutterPush = 0x27;
constexpr Vec3 kNone{0, 0, 0};

// The fixed gates' yaws are ours: each stands across its road (A and D-F
// on roads running along x, B, C and G along z).
constexpr int32_t kAcrossX = 0x4000, kAcrossZ = 0;

// A fixed gate with one box a leaf, mirrored about its middle and sliding along its own x. The
// last two distances are 0.6 and 0.4 of the 33 before them, so opening and closing brake over the
// same length.
constexpr SlidingGateRow Single(const char* name, Vec3 at, int32_t yaw, GateOpensBy by, float cx, float cy,
                                float hx, float hy, float hz) {
    return {name,
            true,
            at,
            yaw,
            by,
            false,
            2,
            {{-cx, cy, 0.5f}, {cx, cy, 0.5f}, kNone, kNone},
            {{hx, hy, hz}, {hx, hy, hz}, kNone, kNone},
            80.0f,
            33.0f,
            19.8f,
            13.2f};
}

} // namespace

// The order must follow SlidingGateIndex, which also indexes the leaf models. Boxes are listed by
// leaf: the first half slides toward the negative end, the second toward the positive. The first
// row is not fixed, so that gate keeps the position and yaw its task came with.
const SlidingGateRow SlidingGateTable[kSlidingGateCount] = {
    {"O DOUBLE_GATE",
     false,
     kNone,
     0,
     GateOpensBy::Approach,
     true,
     4,
     {{-24.0f, 46.2f, -55.0f}, {32.0f, 46.2f, -55.0f}, {-24.0f, 46.2f, 55.0f}, {32.0f, 46.2f, 55.0f}},
     {{3.05f, 46.15f, 55.0f}, {3.05f, 46.15f, 55.0f}, {3.05f, 46.15f, 55.0f}, {3.05f, 46.15f, 55.0f}},
     80.0f,
     70.0f,
     42.0f,
     28.0f},
    Single("O GATE_G", kGateGPlace, kAcrossZ, GateOpensBy::Approach, 28.0f, 34.6f, 28.0f, 36.0f, 2.5f),
    Single("O GATE_F", kGateFPlace, kAcrossX, GateOpensBy::Approach, 19.25f, 29.3f, 19.25f, 30.7f, 2.5f),
    Single("O GATE_E", kGateEPlace, kAcrossX, GateOpensBy::Approach, 19.15f, 29.3f, 19.15f, 30.7f, 2.5f),
    Single("O GATE_D", kGateDPlace, kAcrossX, GateOpensBy::Switch0, 20.25f, 20.8f, 20.25f, 22.225f, 2.49f),
    Single("O GATE_C", kGateCPlace, kAcrossZ, GateOpensBy::Approach, 22.0f, 20.7f, 22.0f, 22.25f, 2.99f),
    Single("O GATE_B", kGateBPlace, kAcrossZ, GateOpensBy::Approach, 26.5f, 20.8f, 26.5f, 22.25f, 2.5f),
    Single("O GATE_A", kGateAPlace, kAcrossX, GateOpensBy::Approach, 20.0f, 26.5f, 20.0f, 28.0f, 2.5f),
};

namespace {

// The gate's row, by its index in the table.
uint8_t& GateRowIndex(TaskWork* tw) {
    return tw->spareByteB;
}
uint8_t& WantsOpen(TaskWork* tw) {
    return tw->subMode;
}
// The revolving door's base yaw, kept apart from the yaw it turns.
int32_t& RotDoorBaseYaw(TaskWork* tw) {
    return tw->workIntB;
}
// Shares its field with GateSpeed, as RotDoorTurn does with GateOpening; the two kinds of task
// keep their values apart.
float& RotDoorSpeed(TaskWork* tw) {
    return tw->objectFloat;
}

// An index past the table falls back to the last row instead of reading beyond it.
const SlidingGateRow& RowOf(TaskWork* tw) {
    return SlidingGateTable[std::min<uint8_t>(GateRowIndex(tw), kSlidingGateCount - 1)];
}

bool AllGatesShut() {
    return GetCurrentCharacter() == Character::Q702;
}

// Every kind here: its own copy of its shapes, its radius, its exec and display.
void InstallBarrier(Task* task, const CollisionEntry* shapes, uint32_t count, float radius, TaskFunc exec,
                    TaskFunc display) {
    // The shapes are copied, so callers may pass a local array. Replacing exec means the set-up
    // does not run again on later passes.
    TaskWork* tw = task->work;
    if (InitCollision(task, shapes, count, kGateCollisionKind) && tw->collision)
        SetCollisionRadius(tw->collision, radius);
    task->exec = exec;
    task->display = display;
    task->destructor = NullFunction;
}

} // namespace

void SetUpSlidingGate(Task* task, SlidingGateIndex index) {
    TaskWork* tw = task->work;
    GateRowIndex(tw) = index;
    const SlidingGateRow& row = SlidingGateTable[index];
    if (row.fixed) {
        tw->position = row.position;
        tw->rotation = {0, row.yaw, 0};
    }
    // Only the first leafBoxes entries are filled, and that same count is passed on.
    CollisionEntry shapes[4];
    for (int i = 0; i < row.leafBoxes; ++i)
        shapes[i] = {
            0, kShapeBox, kGatePush, 0, 0, row.centre[i], row.half[i].x, row.half[i].y, row.half[i].z,
            0, {0, 0, 0}};
    InstallBarrier(task, shapes, static_cast<uint32_t>(row.leafBoxes), kGateRadius, SlidingGateExec,
                   SlidingGateDisplay);
    GateSpeed(tw) = 0.0f;
    GateOpening(tw) = 0.0f;
    WantsOpen(tw) = 0;
    // Decided once here: for this character the gate stays shut whatever the player or the switch
    // does.
    tw->mode = AllGatesShut() ? kGateKeptShut : kGateWorking;
}

namespace {

// Only the distance through the gate counts, on either side and with both ends included; how far
// along or above it the player stands is not tested. With no player to be found the gate closes.
bool GateWantsOpen(const TaskWork* tw, const SlidingGateRow& row) {
    if (row.opensBy == GateOpensBy::Switch0) return GetSwitchFlag(0) != 0;
    Vec3 local;
    if (!NearestPlayerInFrame(tw, &local)) return false;
    const float tested = row.slideOnZ ? local.x : local.z;
    return tested >= -row.reach && tested <= row.reach;
}

// Each leaf box moved outward along the slide axis by the opening.
void MoveLeafBoxes(TaskWork* tw, const SlidingGateRow& row, float opening) {
    for (int i = 0; i < row.leafBoxes; ++i) {
        CollisionEntry* e = GetCollisionEntry(tw, static_cast<uint32_t>(i));
        if (e == nullptr) continue;
        // Starts again from the table's closed centre on each pass, so nothing adds up. At opening
        // 10 the double gate's boxes go from z -55 to -65 and from 55 to 65.
        const float out = i < row.leafBoxes / 2 ? -opening : opening;
        e->centre = row.centre[i];
        (row.slideOnZ ? e->centre.z : e->centre.x) += out;
    }
}

void PlaceAtTask(const TaskWork* tw, int32_t yaw) {
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (yaw != 0) kvRotateY(nullptr, yaw);
}

} // namespace

float& GateSpeed(TaskWork* tw) {
    return tw->objectFloat;
}
float& GateOpening(TaskWork* tw) {
    return tw->workFloatA;
}
float& RotDoorTurn(TaskWork* tw) {
    return tw->workFloatA;
}

// Fills the result only when it returns true, so callers must check that first.
bool NearestPlayerInFrame(const TaskWork* tw, Vec3* local) {
    const int32_t slot = FindNearestPlayer(&tw->position);
    if (slot < 0 || slot >= kPlayerSlotCount || PlayerTaskWorks[slot] == nullptr) return false;
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(&m, tw->rotation.y);
    // The inverse of the translate and turn takes a world point into the task's own frame.
    kvInvertMatrix(&m);
    kvTransformPoint(&m, &PlayerTaskWorks[slot]->position, local);
    return true;
}

// Squared, so compare it with a squared range. Without player 0 the huge value reads as far away.
float Player0DistanceSq(const TaskWork* tw) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return 1.0e30f;
    const float dx = p->position.x - tw->position.x, dy = p->position.y - tw->position.y,
                dz = p->position.z - tw->position.z;
    return dx * dx + dy * dy + dz * dz;
}

// Speeds up by 0.05 a pass to 1.5, then past the brake point slows by 0.08 to no less than 0.1, so
// the leaf creeps to its end instead of stalling short. Closing mirrors this. A shut gate idles at
// -0.1 with the clamp holding it, so on opening the speed runs -0.05, 0, 0.05 and the leaves first
// move on the third pass.
void StepGateOpening(TaskWork* tw, const SlidingGateRow& row) {
    float& speed = GateSpeed(tw);
    float& opening = GateOpening(tw);
    if (WantsOpen(tw) != 0) {
        speed = opening < row.brakeOpening ? std::min(speed + 0.05f, 1.5f) : std::max(speed - 0.08f, 0.1f);
    } else {
        speed = opening > row.brakeClosing ? std::max(speed - 0.05f, -1.5f) : std::min(speed + 0.08f, -0.1f);
    }
    opening = std::clamp(opening + speed, 0.0f, row.largest);
}

// ---- sliding gates ----

void SlidingGateExec(Task* task) {
    // A true result means the task is being ended, so nothing after it may touch the task's work.
    if (KillIfOutOfRangeSq(task, kGateRangeSq)) return;
    TaskWork* tw = task->work;
    const SlidingGateRow& row = RowOf(tw);
    if (tw->mode == kGateWorking) {
        WantsOpen(tw) = GateWantsOpen(tw, row) ? 1 : 0;
        StepGateOpening(tw, row);
    } else {
        GateSpeed(tw) = 0.0f;
        GateOpening(tw) = 0.0f;
    }
    // The boxes must move before RegisterCollision, or the gate would be registered where it stood
    // a pass ago.
    MoveLeafBoxes(tw, row, GateOpening(tw));
    SlidingGateDisplay(task);
    RegisterCollision(tw);
}

void SlidingGateDisplay(Task* task) {
    // Draws on the last logic pass of a frame, so passes run to catch up do not draw the gate
    // again.
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const uint8_t g = std::min<uint8_t>(GateRowIndex(tw), kSlidingGateCount - 1);
    const SlidingGateRow& row = SlidingGateTable[g];
    SetStageObjectTexlist();
    for (int side = 0; side < 2; ++side) {
        ObjectNode* leaf = GateModels.leaves[g][side];
        if (leaf == nullptr) continue;
        // The same signs as in MoveLeafBoxes. The shift comes after the turn, so it runs along the
        // gate's own axis.
        const float out = side == 0 ? -GateOpening(tw) : GateOpening(tw);
        kvPushMatrix(nullptr);
        PlaceAtTask(tw, tw->rotation.y);
        kvTranslate(nullptr, row.slideOnZ ? 0.0f : out, 0.0f, row.slideOnZ ? out : 0.0f);
        DrawObject(leaf);
        kvPopMatrix1();
    }
}

// ---- revolving door ----

namespace {

constexpr CollisionEntry kRotDoorShape = {0,     kShapeBox, kGatePush, 0, 0,        {-15.0f, 15.0f, -1.6f},
                                          15.0f, 15.0f,     3.0f,      0, {0, 0, 0}};
constexpr float kRotDoorReach = 50.0f, kQuarterTurn = 16384.0f;
// These are 0.65 and 0.35 of the quarter turn, so both directions brake over the same angle.
constexpr float kRotDoorBrakeOpening = 10649.6f, kRotDoorBrakeClosing = 5734.4f;
constexpr float kRotDoorSpeedUp = 40.0f, kRotDoorBrake = 30.0f, kRotDoorFastest = 768.0f,
                kRotDoorSlowest = 112.0f;

// The same easing as StepGateOpening, in angle units. From speed 0 it gains 40 a pass and reaches
// 768 on the twentieth, after a turn of 8368, still short of the brake point.
void StepRotDoor(TaskWork* tw) {
    float& speed = RotDoorSpeed(tw);
    float& turn = RotDoorTurn(tw);
    if (WantsOpen(tw) != 0) {
        speed = turn < kRotDoorBrakeOpening ? std::min(speed + kRotDoorSpeedUp, kRotDoorFastest)
                                            : std::max(speed - kRotDoorBrake, kRotDoorSlowest);
    } else {
        speed = turn > kRotDoorBrakeClosing ? std::max(speed - kRotDoorSpeedUp, -kRotDoorFastest)
                                            : std::min(speed + kRotDoorBrake, -kRotDoorSlowest);
    }
    turn = std::clamp(turn + speed, 0.0f, kQuarterTurn);
}

} // namespace

void RotDoorMain(Task* task) {
    TaskWork* tw = task->work;
    // Must be saved before the first exec pass, which writes the turned yaw over rotation.y.
    RotDoorBaseYaw(tw) = tw->rotation.y;
    RotDoorSpeed(tw) = 0.0f;
    RotDoorTurn(tw) = 0.0f;
    WantsOpen(tw) = 0;
    InstallBarrier(task, &kRotDoorShape, 1, kRotDoorRadius, RotDoorExec, RotDoorDisplay);
    tw->mode = 1;
}

void RotDoorExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kGateRangeSq)) return;
    TaskWork* tw = task->work;
    // The player is tested in the door's resting frame, not its turned one.
    tw->rotation.y = RotDoorBaseYaw(tw);
    Vec3 local;
    // The order of the tests matters, since local is set only when a player is found. Tested in
    // the turned frame, the door's own swing would change the answer.
    WantsOpen(tw) = NearestPlayerInFrame(tw, &local) && local.z >= -kRotDoorReach && local.z <= kRotDoorReach;
    StepRotDoor(tw);
    // Written back so that the display and the collision both use the turned yaw; the next pass
    // starts from the base yaw again.
    tw->rotation.y = RotDoorBaseYaw(tw) + static_cast<int32_t>(RotDoorTurn(tw));
    RotDoorDisplay(task);
    RegisterCollision(tw);
}

void RotDoorDisplay(Task* task) {
    if (LogicPassesLeft != 0 || GateModels.rotDoor == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    PlaceAtTask(task->work, task->work->rotation.y);
    DrawObject(GateModels.rotDoor);
    kvPopMatrix1();
}

// ---- shutter ----

namespace {

// The inverses of about 110.66 and 61, the model's height and depth, so the drawn slab comes out
// as tall as scale.y and as long as scale.x.
constexpr float kShutterModelHeight = 0.009036689f, kShutterModelDepth = 0.016393442f;
constexpr float kShutterDepthPerWidth = 1.2f, kShutterHalfThickness = 3.0f;

} // namespace

void ShutterMain(Task* task) {
    TaskWork* tw = task->work;
    const float width = tw->scale.x, height = tw->scale.y;
    // The placed scale is a size here. Height 40 gives a box from 0 to 40 standing on the task's
    // position, and width 50 gives a half length of 60 along z.
    const CollisionEntry box = {0,
                                kShapeBox,
                                kShutterPush,
                                0,
                                0,
                                {0.0f, height * 0.5f, 0.0f},
                                kShutterHalfThickness,
                                height * 0.5f,
                                width * kShutterDepthPerWidth,
                                0,
                                {0, 0, 0}};
    InstallBarrier(task, &box, 1, kShutterRadius, ShutterExec, ShutterDisplay);
    // The display turns by yaw alone, so any other tilt is cleared to keep the collision in line
    // with it.
    tw->rotation.x = tw->rotation.z = 0;
    tw->mode = 1;
}

void ShutterExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    ShutterDisplay(task);
    RegisterCollision(task->work);
}

void ShutterDisplay(Task* task) {
    if (LogicPassesLeft != 0 || GateModels.shutter == nullptr) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    PlaceAtTask(tw, tw->rotation.y);
    // The x scale stays 1: the thickness is the same for any size of shutter.
    kvScale(nullptr, 1.0f, tw->scale.y * kShutterModelHeight, tw->scale.x * kShutterModelDepth);
    DrawObject(GateModels.shutter);
    kvPopMatrix1();
}

// ---- stand-in models ----

// Each gate's two leaves are its closed leaf boxes, steel blue, the double
// gate's darker; the revolving door its box; the shutter a slab of the size
// its drawing scale makes height by width.
void BuildGateModels() {
    using stand_in::Extent;
    for (int g = 0; g < kSlidingGateCount; ++g) {
        const SlidingGateRow& row = SlidingGateTable[g];
        const uint32_t colour = g == kDoubleGate ? 0xFF40607A : 0xFF6A8AA8;
        const int perSide = row.leafBoxes / 2;
        for (int side = 0; side < 2; ++side) {
            // With one box a leaf the sides start at boxes 0 and 1; with two they start at 0 and
            // 2.
            const int first = side * perSide;
            ObjectNode* leaf = stand_in::BoxNode(Extent{row.centre[first], row.half[first]}, colour);
            // The second box hangs as a child of the first, so one DrawObject call shifts the
            // whole leaf.
            if (perSide == 2)
                leaf->child = stand_in::BoxNode(Extent{row.centre[first + 1], row.half[first + 1]}, colour);
            GateModels.leaves[g][side] = leaf;
        }
    }
    GateModels.rotDoor = stand_in::BoxNode(Extent{{-15.0f, 15.0f, -1.6f}, {15.0f, 15.0f, 3.0f}}, 0xFF9A7A4A);
    // Built at the inverse of the drawing factors, which ShutterDisplay's scaling then cancels,
    // leaving the placed size.
    GateModels.shutter = stand_in::BoxNode(
        Extent{{0.0f, 0.5f / kShutterModelHeight, 0.0f},
               {kShutterHalfThickness, 0.5f / kShutterModelHeight, 0.5f / kShutterModelDepth}},
        0xFF7A7A80);
}
