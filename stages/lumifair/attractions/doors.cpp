// The park's doors: slatted shutter doors that rise before a player coming
// from the front and stay shut and solid for one coming from behind, their
// hall-of-mirrors twin, and the double door of switches or proximity.
#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/common/switches.h"
#include "objects/common_routines.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/lumifair/attractions/attractions.h"

namespace {

// Squared distances: 610 units for the shutter doors and 1010 for the double door.
constexpr float kShutterDoorRangeSq = 372100.0f, kDoubleDoorRangeSq = 1020100.0f;
// From this distance on, DoorFacingTest leaves the door's state as it is.
constexpr float kFacingReach = 100.0f;

// What sets one shutter door apart from another. RunShutterDoor copies openDistance and third into
// the work's scale and keeps the rise there too, so the placement's own scale is overwritten.
struct ShutterDoorKind {
    float openDistance, maxRise, third, radius;
    CollisionEntry box;
    const ChildTaskEntry* slats;
};

constexpr uint16_t kSlatFlags = 2;
// Seven slats 50 apart along z, from -150 to 150; the row without a routine closes the list.
const ChildTaskEntry kSlatsA[] = {
    {LumifairDoorSlat, kSlatFlags, 0, {0, 0, 0}, {0, 0, -150}, 0}, {LumifairDoorSlat, kSlatFlags, 0, {0, 0, 0}, {0, 0, -100}, 0},
    {LumifairDoorSlat, kSlatFlags, 0, {0, 0, 0}, {0, 0, -50}, 0},  {LumifairDoorSlat, kSlatFlags, 0, {0, 0, 0}, {0, 0, 0}, 0},
    {LumifairDoorSlat, kSlatFlags, 0, {0, 0, 0}, {0, 0, 50}, 0},   {LumifairDoorSlat, kSlatFlags, 0, {0, 0, 0}, {0, 0, 100}, 0},
    {LumifairDoorSlat, kSlatFlags, 0, {0, 0, 0}, {0, 0, 150}, 0},  {nullptr, 0, 0, {0, 0, 0}, {0, 0, 0}, 0},
};
const ChildTaskEntry kSlatsB[] = {
    {LumifairDoorSlatB, kSlatFlags, 0, {0, 0, 0}, {-50, 0, 0}, 1},
    {LumifairDoorSlatB, kSlatFlags, 0, {0, 0, 0}, {0, 0, 0}, 1},
    {nullptr, 0, 0, {0, 0, 0}, {0, 0, 0}, 0},
};
const ChildTaskEntry kSlatsMirror[] = {
    {LumifairMirrorDoorSlat, kSlatFlags, 0, {0, 0, 0}, {-50, 0, 0}, 1},
    {LumifairMirrorDoorSlat, kSlatFlags, 0, {0, 0, 0}, {0, 0, 0}, 1},
    {nullptr, 0, 0, {0, 0, 0}, {0, 0, 0}, 0},
};

// The greatest rise equals the full height of the box, 2 x 19.5 = 39, so the open slats clear the
// space it fills.
const ShutterDoorKind kDoorA = {25.0f, 39.0f, 90.0f, 39.0f,
                                {0, kShapeBox, 0x77, 0, 0, {0, 19.5f, 0}, 1.0f, 19.5f, 23.0f, 0, {0, 0, 0}}, kSlatsA};
// The quarter turn (0x4000) in the last field lays the box's thin side along z, as this door's
// slats are set out along x and not along z.
const ShutterDoorKind kDoorB = {60.0f, 40.0f, 180.0f, 40.0f,
                                {0, kShapeBox, 0x77, 0, 0, {0, 20.0f, 0}, 1.0f, 20.0f, 20.0f, 0, {0, 0x4000, 0}}, kSlatsB};
const ShutterDoorKind kDoorMirror = {60.0f, 40.0f, 180.0f, 40.0f, kDoorB.box, kSlatsMirror};

float& OpenDistance(TaskWork* tw) { return tw->scale.x; }
// Written by the door and read by its slats through their parent, so the field ties the two
// together.
float& Rise(TaskWork* tw) { return tw->scale.y; }

// Whether player 0 stands behind the door: the direction to him is more
// than a quarter turn from the door's facing.
bool PlayerBehind(const TaskWork* tw, const TaskWork* p) {
    // A full turn is 0x10000. For a door facing 0, a player at heading 0x6000 is behind it, while
    // one at exactly 0x4000 still counts as in front.
    return AngleAbsDiff(tw->rotation.y, HeadingTo(tw->position, p->position)) > 0x4000;
}

// Picks the state for the next pass by the distance to player 0, height included. For door A, 20
// units opens it from either side, 60 shuts it or blocks it depending on the side, and 120 changes
// nothing. A player coming from behind normally meets the blocked state first, and that state does
// not call this test, so the door does not open as he gets nearer.
void DoorFacingTest(TaskWork* tw) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return;
    const float dx = p->position.x - tw->position.x, dy = p->position.y - tw->position.y,
                dz = p->position.z - tw->position.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d >= kFacingReach) return;
    if (d < OpenDistance(tw)) tw->mode = kDoorOpen;
    else tw->mode = PlayerBehind(tw, p) ? kDoorBlocked : kDoorClosed;
}

void RunShutterDoor(Task* task, const ShutterDoorKind& kind) {
    if (KillIfOutOfRangeSq(task, kShutterDoorRangeSq)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        tw->mode = kDoorClosed;
        OpenDistance(tw) = kind.openDistance;
        Rise(tw) = 0.0f;
        tw->scale.z = kind.third;
        InitCollision(task, &kind.box, 1, 4);
        if (tw->collision != nullptr) SetCollisionRadius(tw->collision, kind.radius);
        task->destructor = FreeTaskThunk;
        // The slats are created once here and first run on the next pass, by RunChildTasks.
        CreateTasksFromObjectList(kind.slats, task);
        return;
    case kDoorClosed:
        DoorFacingTest(tw);
        // The test above may already have changed the mode, but the slats still move by the state
        // this pass began in. They sink by one unit a pass and stop at 0; door A needs 39 passes
        // for its whole way.
        Rise(tw) = std::fmax(Rise(tw) - 1.0f, 0.0f);
        break;
    case kDoorOpen:
        DoorFacingTest(tw);
        Rise(tw) = std::fmin(Rise(tw) + 1.0f, kind.maxRise);
        break;
    case kDoorBlocked:
        // The blocked state ends when the player is in front, and goes to closed and not straight
        // to open; the closed state's test can open the door a pass later. With no player the
        // state holds.
        if (const TaskWork* p = PlayerTaskWorks[0]) tw->mode = PlayerBehind(tw, p) ? kDoorBlocked : kDoorClosed;
        Rise(tw) = std::fmax(Rise(tw) - 1.0f, 0.0f);
        RunChildTasks(task);
        // Among the door's states, this is the one that enters the box, so the shutter is solid to
        // a player behind it and can be walked through from the front.
        RegisterCollision(tw);
        return;
    default:
        break;
    }
    // Runs the slats after the rise has changed, so they pick up this pass's height.
    RunChildTasks(task);
}

void DrawSlat(Task* task, bool twice) {
    const TaskWork* tw = task->work;
    auto* model = static_cast<ObjectNode*>(tw->workPtrA);
    if (LogicPassesLeft != 0 || model == nullptr) return;
    SetStageObjectTexlist();
    for (int copy = 0; copy < (twice ? 2 : 1); ++copy) {
        kvPushMatrix(nullptr);
        // The lift comes before the slat's own turn and so goes straight up whatever that turn is.
        kvTranslate(nullptr, 0.0f, tw->scale.y, 0.0f);
        // The second copy stands 50 further along x: a mirror slat at -50 is also drawn at 0.
        kvTranslate(nullptr, tw->position.x + 50.0f * static_cast<float>(copy), tw->position.y, tw->position.z);
        if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
        DrawObjectCulled(model, 1.0f);
        kvPopMatrix1();
    }
}

void DisplaySlat(Task* task) { DrawSlat(task, false); }
void DisplayMirrorSlat(Task* task) { DrawSlat(task, true); }

void RunSlat(Task* task, TaskFunc display) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        // Any word past 1 falls back to the first slat, since the model set holds two.
        const uint32_t which = tw->objectWord < 2 ? tw->objectWord : 0;
        tw->workPtrA = LumifairAttractionModels.doorSlats[which];
        task->display = display;
        task->destructor = FreeTaskThunk;
        tw->mode = 1;
    }
    // While a stop flag is set the slat keeps the last height it copied and is still drawn there.
    if (GetGlobalStopFlags() == 0 && task->parent != nullptr && task->parent->work != nullptr)
        tw->scale.y = Rise(task->parent->work);
    display(task);
}

// ---- double door ----

constexpr float kDoubleDoorReach = 50.0f;
// 0xC000 is the same heading as a quarter turn the other way, so an open leaf stands square to the
// frame.
constexpr int32_t kLeafStep = 0x100, kLeafOpen = 0xC000;
constexpr uint32_t kEntryOff = kEntryDisabled;
// Entry 0 fills the shut doorway. The other three start switched off and stand for the open door:
// the piece above the opening, whose lower edge is at 67.66 - 12.35 = 55.31, and the two leaves
// swung out to either side. SetDoorway relies on this order.
const CollisionEntry kDoubleDoorBoxes[4] = {
    {0, kShapeBox, 0x77, 0, 0, {0, 40.0f, -2.5f}, 40.0f, 40.0f, 3.75f, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, kEntryOff, {0, 67.66f, -2.5f}, 40.0f, 12.35f, 3.75f, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, kEntryOff, {37.5f, 27.66f, 17.5f}, 3.75f, 27.66f, 20.0f, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, kEntryOff, {-37.5f, 27.66f, 17.5f}, 3.75f, 27.66f, 20.0f, 0, {0, 0, 0}},
};
enum : uint8_t { kSwitchDoor = 0, kProximityDoor = 1 };
enum : int8_t { kDoubleClosed = 1, kDoubleOpen = 2, kDoubleLocked = 3 };

// The leaf angle is kept in rotation.x, so the door itself is drawn with its y turn alone.
int32_t& LeafAngle(TaskWork* tw) { return tw->rotation.x; }

// Swaps the shut box for the three open ones, or back, so that the two sets are not solid
// together. It is called where the mode changes, not on each pass.
void SetDoorway(TaskWork* tw, bool open) {
    if (open) {
        DisableCollisionEntry(tw, 0);
        for (uint32_t i = 1; i < 4; ++i) EnableCollisionEntry(tw, i);
    } else {
        EnableCollisionEntry(tw, 0);
        for (uint32_t i = 1; i < 4; ++i) DisableCollisionEntry(tw, i);
    }
}

// Sets or clears one attribute bit on the first count materials, or on fewer if the model has
// fewer.
void MarkMaterials(ObjectNode* node, uint32_t count, bool on) {
    if (node == nullptr || node->model == nullptr) return;
    auto* model = static_cast<Model*>(node->model);
    for (uint32_t i = 0; i < count && i < model->materialCount; ++i) {
        if (on) model->materials[i].attributes |= 0x2000000u;
        else model->materials[i].attributes &= ~0x2000000u;
    }
}

void DisplayDoubleDoor(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* frame = LumifairAttractionModels.doubleDoor;
    if (LogicPassesLeft != 0 || frame == nullptr) return;
    ObjectNode* leaves[2] = {frame->child, frame->child != nullptr ? frame->child->sibling : nullptr};
    const bool dark = CurrentAct == 2;
    // The door's models are shared, so the bit is set just for this drawing and cleared again at
    // the end; otherwise it would stay on for whatever draws them next.
    if (dark) {
        MarkMaterials(frame, 1, true);
        for (ObjectNode* leaf : leaves) MarkMaterials(leaf, 3, true);
    }
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (frame->model != nullptr) DrawModel(static_cast<Model*>(frame->model));
    for (int k = 0; k < 2; ++k) {
        if (leaves[k] == nullptr || leaves[k]->model == nullptr) continue;
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, leaves[k]->position.x, leaves[k]->position.y, leaves[k]->position.z);
        // The leaves turn by the same angle in opposite directions, like a pair of folding doors.
        kvRotateY(nullptr, k == 0 ? -LeafAngle(tw) : LeafAngle(tw));
        DrawModel(static_cast<Model*>(leaves[k]->model));
        kvPopMatrix1();
    }
    kvPopMatrix1();
    if (dark) {
        MarkMaterials(frame, 1, false);
        for (ObjectNode* leaf : leaves) MarkMaterials(leaf, 3, false);
    }
}

} // namespace

void LumifairDoorMain(Task* task) { RunShutterDoor(task, kDoorA); }
void LumifairDoorBMain(Task* task) { RunShutterDoor(task, kDoorB); }
void LumifairMirrorDoorMain(Task* task) { RunShutterDoor(task, kDoorMirror); }
void LumifairDoorSlat(Task* task) { RunSlat(task, DisplaySlat); }
void LumifairDoorSlatB(Task* task) { RunSlat(task, DisplaySlat); }
void LumifairMirrorDoorSlat(Task* task) { RunSlat(task, DisplayMirrorSlat); }

void LumifairDoubleDoorMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kDoubleDoorRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->mode = kDoubleClosed;
        LeafAngle(tw) = 0;
        // The placement's scale.x chooses the door: above 0 it waits for the switches, exactly 0
        // opens it for a near player, and below 0 it is locked. No case below leaves the locked
        // mode, so such a door stays shut.
        const float first = tw->scale.x;
        if (first > 0.0f) tw->subMode = kSwitchDoor;
        else if (first == 0.0f) tw->subMode = kProximityDoor;
        else tw->mode = kDoubleLocked;
        InitCollision(task, kDoubleDoorBoxes, 4, 4);
        if (tw->collision != nullptr) SetCollisionRadius(tw->collision, 80.0f);
        task->display = DisplayDoubleDoor;
        task->destructor = FreeTaskThunk;
    }
    // A stop holds the leaves and the mode, and the collision is not entered for that pass.
    if (GetGlobalStopFlags() != 0) {
        DisplayDoubleDoor(task);
        return;
    }
    int32_t target = 0;
    switch (tw->mode) {
    case kDoubleClosed: {
        // A switch door needs switches 0, 1 and 2 on in the same pass.
        const bool open = tw->subMode == kSwitchDoor ? (GetSwitchFlag(0) && GetSwitchFlag(1) && GetSwitchFlag(2))
                                                     : Player0Within(tw, kDoubleDoorReach);
        if (open) {
            tw->mode = kDoubleOpen;
            SetDoorway(tw, true);
        }
        break;
    }
    case kDoubleOpen:
        // A proximity door shuts once the player is out of reach; a switch door stays open even if
        // a switch goes off. The shut box is back at once, while the leaves still have to swing
        // home.
        if (tw->subMode == kProximityDoor && !Player0Within(tw, kDoubleDoorReach)) {
            tw->mode = kDoubleClosed;
            SetDoorway(tw, false);
        } else {
            target = kLeafOpen;
        }
        break;
    default:
        break;
    }
    // Runs in every mode: the target stays 0 unless the door is open, so a closing door turns back
    // by up to 0x100 a pass.
    LeafAngle(tw) = static_cast<int32_t>(AngleApproach(LeafAngle(tw), target, kLeafStep));
    RegisterCollision(tw);
    DisplayDoubleDoor(task);
}
