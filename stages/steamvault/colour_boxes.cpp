/*
 * Two kinds of task run here: a colour box, which steps through modes from loose to sunk in its
 * hole, and a hole group, which watches over four of them. They meet in Steamvault.BoxSlotFlags: a
 * box sets its colour's flag on the last pass of its sinking, and the group turns its switch on
 * once its four flags are set. The flags also outlive the box task, so a box set up again with its
 * flag set starts already sunk. The lids are shared model nodes which the boxes move directly.
 */
#include "stages/steamvault/colour_boxes.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/common/switches.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "stages/common/dynamic_objects.h"
#include "stages/steamvault/stage_data.h"
#include "stages/steamvault/steamvault.h"

SteamvaultBoxModels SteamvaultBoxes{};

// Indexed by colour, so the order matters: entries 0-3 belong to hole group 0 and 4-7 to group 1,
// as BoxHoleExec reads the slot flags in fours.
const BoxHole kBoxHoles[8] = {
    {{525.2f, 150.0f, -2564.0f}},  {{555.2f, 150.0f, -2564.0f}},  {{525.2f, 150.0f, -2646.0f}},
    {{555.2f, 150.0f, -2646.0f}},  {{843.84f, 370.0f, -3626.5f}}, {{843.84f, 370.0f, -3596.5f}},
    {{925.84f, 370.0f, -3626.5f}}, {{925.84f, 370.0f, -3596.5f}},
};

namespace {

void Trace(const std::string& what) { host::trace::event("stage", "steamvault " + what); }

constexpr uint8_t kBoxCollisionKind = 5;
const CollisionEntry kBoxShapes[2] = {
    {0, kShapeUprightCylinder, 0x70, 0, 0x2400, {0.0f, 2.5f, 0.0f}, 10.0f, 3.5f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, 0, {0.0f, 2.5f, 0.0f}, 2.5f, 2.5f, 2.2f, 0, {0, 0, 0}},
};
// One 45th, and 5 / 90: tied to kBoxSlideSteps, kBoxSinkSteps and kBoxSunk. Change a step count or
// the depth alone and the box stops short of its place or goes past it.
constexpr float kSlideShare = 0.022222222f, kSinkStep = 0.055555556f;

uint8_t& Colour(TaskWork* tw) { return tw->objectBytes[0]; }
uint16_t& Steps(TaskWork* tw) { return tw->spareWord; }
const BoxHole& HoleOf(TaskWork* tw) { return kBoxHoles[Colour(tw) & 7]; }
// Four lids serve eight colours: colour 6 moves lids[2], the same node as colour 2.
ObjectNode* LidOf(TaskWork* tw) { return SteamvaultBoxes.lids[Colour(tw) & 3]; }

void SetLidHeight(TaskWork* tw, float y) {
    if (ObjectNode* lid = LidOf(tw)) lid->position.y = y;
}

void DrawBox(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* box = SteamvaultBoxes.boxes[Colour(tw) & 3];
    if (LogicPassesLeft != 0 || box == nullptr) return;
    SetTexlist(SteamvaultActTexlists.steamvault2);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    DrawObject(box);
    kvPopMatrix1();
}

// Set down at its own hole's height (to the nearest unit) and within 5 of
// it, the box starts sliding in over 45 passes.
void TestHole(TaskWork* tw) {
    const Vec3& hole = HoleOf(tw).position;
    const float dx = hole.x - tw->position.x, dz = hole.z - tw->position.z;
    // Adding 0.5 before the cut rounds to the nearest unit: for a hole at 150, a box at 149.6
    // passes and one at 149.4 does not.
    if (static_cast<int32_t>(tw->position.y + 0.5f) != static_cast<int32_t>(hole.y)) return;
    if (dx * dx + dz * dz >= kBoxTakeReachSq) return;
    Steps(tw) = kBoxSlideSteps;
    // From here scale holds the step per pass, no longer the spawn parameter. With dx = 4 the step
    // is about 0.089, and 45 of them cover the 4.
    tw->scale.x = dx * kSlideShare;
    tw->scale.z = dz * kSlideShare;
    tw->mode = kBoxSliding;
    Trace("box " + std::to_string(Colour(tw)) + " taken");
}

void Free(Task* task) {
    TaskWork* tw = task->work;
    DrawBox(task);
    // Breaking is judged against the box's own hole: colours 0-3 break when on ground below 149,
    // colours 4-7 below 369. A box still falling is left alone until it is on the ground.
    if ((tw->flags & kObjectOnGround) != 0 && tw->position.y < HoleOf(tw).position.y - kBoxBreakDrop) {
        tw->mode = kBoxBroken;
        return;
    }
    tw->flags |= kObjectFloorWallMode;
    MoveObjectWithGravity(task);
    // Tested after the move, on this pass's position, and skipped while held, so a box carried
    // across its hole is not pulled from the player's hands.
    if ((tw->flags & kObjectHeld) == 0) TestHole(tw);
}

// Counts the mode's passes down; true on its last.
bool Done(TaskWork* tw) { return Steps(tw) == 0 || --Steps(tw) == 0; }

// Runs the fixed sequence once a hole has taken the box: 45 passes sliding, 16 turning, 5 waiting,
// 90 sinking, 156 in all. Each mode loads the next one's count as it ends.
void PlaceInHole(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kBoxSliding:
        // Marked as held, the box skips the range test in ColourBoxExec and so can't be freed
        // halfway in.
        tw->flags |= kObjectHeld;
        tw->position.x += tw->scale.x;
        tw->position.z += tw->scale.z;
        if (Done(tw)) Steps(tw) = kBoxTurnSteps, tw->mode = kBoxTurning;
        break;
    case kBoxTurning:
        // 16 steps of 1024 make 0x4000, the angle ColourBoxMain gives a box that starts out
        // placed.
        tw->rotation.y += kBoxTurnStep;
        if (Done(tw)) Steps(tw) = kBoxWaitSteps, tw->mode = kBoxWaiting;
        break;
    case kBoxWaiting:
        if (Done(tw)) Steps(tw) = kBoxSinkSteps, tw->scale.y = kSinkStep, tw->mode = kBoxSinking;
        break;
    default:
        tw->position.y -= tw->scale.y;
        // Moves by the same step as the box, so the two go down together; from 0 the lid ends
        // about 5 lower, matching the -kBoxSunk set at start-up.
        if (ObjectNode* lid = LidOf(tw)) lid->position.y -= tw->scale.y;
        if (Done(tw)) {
            // Set only when the box is fully down, so the group's switch can't turn on while its
            // last box is still moving.
            Steamvault.BoxSlotFlags[Colour(tw) & 7] = 1;
            tw->mode = kBoxPlaced;
            Trace("box " + std::to_string(Colour(tw)) + " placed");
        }
        RegisterCollision(tw);
        break;
    }
    DrawBox(task);
}

void ColourBoxExec(Task* task) {
    TaskWork* tw = task->work;
    if ((tw->flags & kObjectHeld) == 0 && KillIfOutOfRangeSq(task, kBoxRangeSq)) return;
    switch (tw->mode) {
    case kBoxFree: Free(task); break;
    case kBoxPlaced: DrawBox(task); break;
    case kBoxBroken:
        DrawBox(task);
        SpawnSpriteFxStatic(&tw->position, 0.5f);
        FreeTask(task);
        break;
    default: PlaceInHole(task); break;
    }
}

// ---- the hole groups ----

uint8_t& Group(TaskWork* tw) { return tw->objectBytes[0]; }
uint8_t& Frame(TaskWork* tw) { return tw->objectBytes[1]; }
ObjectNode* HoleNode(TaskWork* tw) { return static_cast<ObjectNode*>(tw->workPtrB); }

void DrawHole(Task* task) {
    TaskWork* tw = task->work;
    const Action* hole = SteamvaultBoxes.hole;
    if (LogicPassesLeft != 0 || hole == nullptr) return;
    SetTexlist(SteamvaultActTexlists.steamvault2);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    DrawActionSortedMesh(hole, static_cast<float>(Frame(tw)), 0);
    kvPopMatrix1();
}

// Puts the collision node at the task's position plus the shape's own offset. The offset is added
// unturned; only the node itself takes the task's y rotation.
void PlaceHoleNode(TaskWork* tw) {
    ObjectNode* node = HoleNode(tw);
    const ObjectNode* shape = SteamvaultBoxes.holeShape;
    if (node == nullptr || shape == nullptr) return;
    node->position = {tw->position.x + shape->position.x, tw->position.y + shape->position.y,
                      tw->position.z + shape->position.z};
    node->rotation[1] = tw->rotation.y;
}

void BoxHoleExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kHoleRangeSq)) return;
    TaskWork* tw = task->work;
    DrawHole(task);
    PlaceHoleNode(tw);
    Frame(tw) = static_cast<uint8_t>((Frame(tw) + 1) % kHoleFrames);
    // Group 0 checks flags 0-3, group 1 flags 4-7. One flag still 0 ends the pass, after the
    // drawing and animation are done.
    const int32_t first = Group(tw) * 4;
    for (int32_t c = first; c < first + 4; ++c)
        if (Steamvault.BoxSlotFlags[c] == 0) return;
    SetSwitchFlag(kHoleGroupSwitch[Group(tw)], 1);
}

} // namespace

int32_t ColourBoxColour(const Task* box) { return box->work->objectBytes[0]; }

// The colour counts from the parameter's size: a negative one as its
// positive twin (it would index below the hole table).
void ColourBoxMain(Task* task) {
    TaskWork* tw = task->work;
    task->display = DrawBox;
    task->destructor = NullFunction;
    InitCollision(task, kBoxShapes, 2, kBoxCollisionKind);
    SetCollisionPreset(tw, task->motionWork, 4);
    tw->rotation.x = tw->rotation.z = 0;
    // Read before the slide reuses scale.x: -6 gives colour 6, and 10 wraps round to 2.
    Colour(tw) = static_cast<uint8_t>(std::abs(static_cast<int32_t>(tw->scale.x)) % kBoxColours);
    if (Steamvault.BoxSlotFlags[Colour(tw)] == 0) {
        SetLidHeight(tw, 0.0f);
        tw->rotation.y = 0;
        tw->mode = kBoxFree;
    } else {
        SetLidHeight(tw, -kBoxSunk);
        const Vec3& hole = HoleOf(tw).position;
        // Rebuilds the end state of the sinking, such as y 145 for a hole at 150, so a box solved
        // earlier looks the same as one just placed.
        tw->position = {hole.x, hole.y - kBoxSunk, hole.z};
        tw->rotation.y = 0x4000;
        tw->mode = kBoxPlaced;
    }
    task->exec = ColourBoxExec;
    ColourBoxExec(task);
}

void BoxHoleMain(Task* task) {
    TaskWork* tw = task->work;
    Group(tw) = static_cast<uint8_t>(std::abs(static_cast<int32_t>(tw->scale.x)) % 2);
    Frame(tw) = 0;
    tw->rotation.x = tw->rotation.z = 0;
    if (SteamvaultBoxes.holeShape != nullptr) {
        // Without a node the group still draws and watches its flags; only its collision is left
        // out.
        if (ObjectNode* node = NewDynamicNodeFrom(SteamvaultBoxes.holeShape, tw, {~0u, true, false})) {
            tw->workPtrB = node;
            PlaceHoleNode(tw);
            RegisterDynamicCollision(kHoleLandFlags, task, node);
            tw->flags |= kTaskDynamicCollision;
        }
    }
    task->display = DrawHole;
    task->destructor = ReleaseDynamicObject10;
    tw->mode = 1;
    task->exec = BoxHoleExec;
    BoxHoleExec(task);
}
