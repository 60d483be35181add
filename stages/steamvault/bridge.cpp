/*
 * Carries a bridge through a cycle of rests, slides and turns, each trip started from rest by a
 * switch flag. Step advances the slide offset or the yaw held in the task's work, moves the land
 * node to match and writes the carry record for a rider. The children run after that, because the
 * turntable and the rails read the parent's new pose. The work's scale holds two speeds and the
 * offset here, not a size, so code that touches it must keep to that layout. Begin sets up each
 * new phase, and the phase's counter decides when the next one starts.
 */
#include "stages/steamvault/bridge.h"

#include <string>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/common/switches.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/steamvault/props.h"
#include "stages/steamvault/steamvault.h"

SteamvaultBridgeModels SteamvaultBridge{};

namespace {

constexpr float kRangeSq = 2250000.0f;
constexpr uint32_t kDeckLandFlags = 0x18000001, kLandingLandFlags = 0x1;
// AlongBridge adds the slide to z, so the boxes travel with the deck: at the start offset of 39
// their centres lie 229 along the bridge's axis.
constexpr Vec3 kRailOffsets[2] = {{50.0f, 32.0f, 190.0f}, {-50.0f, 32.0f, 190.0f}};
const CollisionEntry kRailBox = {0, kShapeBox, 0x77, 0xE0, 0x2000, {0.0f, 0.0f, 0.0f}, 10.0f, 30.0f, 135.0f,
                                 0, {0, 0, 0}};

// The work: the direction in the object word (1 turns the other way), the
// turn speed, slide speed and slide offset in the scale, the phase counter
// in word A and the deck's node in word B.
int32_t& Direction(TaskWork* tw) {
    return tw->objectInt;
}
int32_t TurnSpeed(const TaskWork* tw) {
    // Begin stores the speed as a float; whole numbers as small as 68 come back exact.
    return static_cast<int32_t>(tw->scale.x);
}
float& SlideSpeed(TaskWork* tw) {
    return tw->scale.y;
}
float& SlideOffset(TaskWork* tw) {
    return tw->scale.z;
}
int32_t& Counter(TaskWork* tw) {
    return tw->workIntA;
}
ObjectNode* NodeOf(const TaskWork* tw) {
    return static_cast<ObjectNode*>(tw->workPtrB);
}

// A point of the bridge's own frame, moved out by its slide.
Vec3 AlongBridge(const TaskWork* tw, Vec3 local) {
    const ObjectYaw yaw(tw->rotation.y);
    const Vec3 x = yaw.XDirection(), z = yaw.ZDirection();
    // The slide is added before the turn is applied, so the deck moves along its own axis at any
    // yaw and not along the world's z.
    const float along = local.z + tw->scale.z;
    return {tw->position.x + x.x * local.x + z.x * along, tw->position.y + local.y,
            tw->position.z + x.z * local.x + z.z * along};
}

void PlaceNode(const TaskWork* tw) {
    // Without a land node the phases still run and the bridge is still drawn.
    if (ObjectNode* node = NodeOf(tw)) {
        node->position = AlongBridge(tw, {0.0f, 0.0f, 0.0f});
        node->rotation[1] = tw->rotation.y;
    }
}

// The record is overwritten, not added to, so a phase that passes zeros stops the rider.
void SetCarry(Task* task, Vec3 displacement, int32_t turn) {
    if (task->extWork == nullptr) return;
    PlayerCarryRecord& carry = task->extWork->Carry(0);
    carry.displacement = displacement;
    carry.rotationStep[0] = carry.rotationStep[2] = 0;
    carry.rotationStep[1] = turn;
}

// A rider keeps his place on the turning deck: his offset from its pivot
// turned by this pass's turn.
Vec3 TurnedRider(const TaskWork* tw, int32_t speed) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return {};
    // The turned offset minus the old one is the shift. With 65536 units to a full turn, a speed
    // of 68 moves a rider 100 from the pivot by about 0.65 in a pass. Only the player in slot 0 is
    // measured.
    const float vx = p->position.x - tw->position.x, vz = p->position.z - tw->position.z;
    const ObjectYaw turn(speed);
    const Vec3 x = turn.XDirection(), z = turn.ZDirection();
    return {vx * x.x + vz * z.x - vx, 0.0f, vx * x.z + vz * z.z - vz};
}

// Also serves the rests, where the speed is zero: it then writes a zero carry, which clears the
// shift left by the last slide pass. The rider's turn step has the opposite sign to the yaw step.
void TurnPhase(Task* task) {
    TaskWork* tw = task->work;
    const int32_t speed = TurnSpeed(tw);
    tw->rotation.y += speed;
    PlaceNode(tw);
    SetCarry(task, TurnedRider(tw, speed), -speed);
}

// A rider gets exactly the deck's own step along the bridge's z axis, and no turn.
void SlidePhase(Task* task) {
    TaskWork* tw = task->work;
    SlideOffset(tw) += SlideSpeed(tw);
    PlaceNode(tw);
    const Vec3 z = ObjectYaw(tw->rotation.y).ZDirection();
    SetCarry(task, {z.x * SlideSpeed(tw), 0.0f, z.z * SlideSpeed(tw)}, 0);
}

// Both speeds are set together, so a sliding phase has no turn speed and a turning one no slide
// speed. Callers choose their arguments from the old mode, which is replaced only in here.
void Begin(TaskWork* tw, float slide, int32_t turn, int32_t passes, int8_t mode) {
    SlideSpeed(tw) = slide;
    tw->scale.x = static_cast<float>(turn);
    Counter(tw) = passes;
    tw->mode = mode;
}

// With direction 1 the first turn goes by -68 and the turn back by +68.
int32_t Signed(TaskWork* tw, int32_t speed) {
    return Direction(tw) == 0 ? speed : -speed;
}

// The end of a push out: the bridge stops and lets its switch go.
void Arrive(Task* task, int8_t rest) {
    TaskWork* tw = task->work;
    Begin(tw, 0.0f, 0, 0, rest);
    // The flag is not read while the bridge moves, so a press made during the trip is dropped
    // here. Left set, it would start the next trip on the following pass.
    SetSwitchFlag(kBridgeSwitchFlag, 0);
    PlaySound(kBridgeStopSound, task, 1, 0);
    // "<frame> stage steamvault bridge at rest turned|out yaw <units> deck <offset>"
    host::trace::event("stage", "steamvault bridge at rest " + std::string(rest == kBridgeRestTurned ? "turned" : "out") +
                                    " yaw " + std::to_string(tw->rotation.y) + " deck " +
                                    std::to_string(SlideOffset(tw)));
}

void Step(Task* task) {
    TaskWork* tw = task->work;
    // The count drops only in the moving modes, and the last pass still makes its move before the
    // next phase begins: a count of 120 gives exactly 120 slides.
    const bool done = tw->mode != kBridgeRestOut && tw->mode != kBridgeRestTurned && --Counter(tw) <= 0;
    switch (tw->mode) {
    case kBridgeRestOut:
    case kBridgeRestTurned:
        TurnPhase(task);
        if (GetSwitchFlag(kBridgeSwitchFlag) == 0) return;
        // Either slide ends at offset zero, so that the deck turns about its pivot: 120 passes of
        // -0.325 take off the starting 39, and 120 of -0.34166667 take off the 41 of the turned
        // rest.
        Begin(tw, tw->mode == kBridgeRestOut ? kBridgeSlideBack : -kBridgeSlideOut, 0, kBridgeSlidePasses,
              tw->mode == kBridgeRestOut ? kBridgeBack : kBridgeBackAgain);
        PlaySound(kBridgeStopSound, task, 1, 0);
        return;
    case kBridgeBack:
    case kBridgeBackAgain:
        SlidePhase(task);
        // 240 passes of 68 make 16320 units, just short of the 16384 of a quarter turn. The trip
        // back uses the negated speed, so the yaw returns exactly to where it began.
        if (done)
            Begin(tw, 0.0f, Signed(tw, tw->mode == kBridgeBack ? kBridgeTurnSpeed : -kBridgeTurnSpeed),
                  kBridgeTurnPasses, tw->mode == kBridgeBack ? kBridgeTurning : kBridgeTurningBack);
        break;
    case kBridgeTurning:
    case kBridgeTurningBack:
        TurnPhase(task);
        // The deck goes out to 41 after the first turn and to 39 after the turn back, the offset
        // it started from.
        if (done)
            Begin(tw, tw->mode == kBridgeTurning ? kBridgeSlideOut : -kBridgeSlideBack, 0, kBridgeSlidePasses,
                  tw->mode == kBridgeTurning ? kBridgeOut : kBridgeOutAgain);
        break;
    case kBridgeOut:
    case kBridgeOutAgain:
        SlidePhase(task);
        if (done) Arrive(task, tw->mode == kBridgeOut ? kBridgeRestTurned : kBridgeRestOut);
        break;
    default:
        return;
    }
    // The rests return earlier, so this plays only on passes that move the bridge, the arriving
    // one included.
    PlaySound3D(kBridgeMoveSound, task, 1, 0, 2);
}

void DrawBridge(Task* task) {
    const TaskWork* tw = task->work;
    DrawPlantObject(SteamvaultBridge.deck, tw->position, tw->rotation.y, tw->scale.z);
}

// ---- the children ----

Task* Parent(const Task* child) {
    return child->parent;
}

ObjectNode* NewNode(ObjectNode* model, Task* task, uint32_t flags) {
    if (model == nullptr) return nullptr;
    ObjectNode* node = NewDynamicNodeFrom(model, task->work, {~0u, true, false});
    if (node == nullptr) return nullptr;
    // The task's position is read once, here, so callers must set it before asking for the node.
    node->position = {task->work->position.x + model->position.x, task->work->position.y + model->position.y,
                      task->work->position.z + model->position.z};
    RegisterDynamicCollision(flags, task, node);
    return node;
}

void DrawTurntable(Task* task) {
    DrawPlantObject(SteamvaultBridge.deckA, task->work->position, task->work->rotation.y);
}

void DrawLanding(Task* task) {
    DrawPlantObject(SteamvaultBridge.deckB, task->work->position, task->work->rotation.y);
}

// The turntable turns with the bridge and carries as it does while it turns.
void TurntableExec(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* bridge = Parent(task)->work;
    // The parent has already stepped this pass while this yaw is still the last one, so the
    // difference is the turn just made: 68 during a turn, 0 during a slide or a rest. It must be
    // taken before the copy below.
    const int32_t turn = tw->rotation.y != bridge->rotation.y ? bridge->rotation.y - tw->rotation.y : 0;
    tw->rotation = {bridge->rotation.x, bridge->rotation.y, bridge->rotation.z};
    tw->scale = bridge->scale;
    if (ObjectNode* node = static_cast<ObjectNode*>(tw->workPtrB)) node->rotation[1] = tw->rotation.y;
    if (task->extWork != nullptr) {
        PlayerCarryRecord& carry = task->extWork->Carry(0);
        carry.displacement = TurnedRider(tw, turn);
        carry.rotationStep[1] = -turn;
    }
    DrawTurntable(task);
}

void LandingExec(Task* task) {
    DrawLanding(task);
}

void RailExec(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* bridge = Parent(task)->work;
    tw->rotation.y = bridge->rotation.y;
    // The box is moved first and then registered, so that it is tested at this pass's place. The
    // mask keeps the index inside the two offsets.
    tw->position = AlongBridge(bridge, kRailOffsets[tw->subMode & 1]);
    RegisterCollision(tw);
}

// Needs the bridge's place, yaw and slide offset to be set already. A child that can't be created
// is left out and the others are still made.
void MakeChildren(Task* task) {
    TaskWork* tw = task->work;
    if (Task* a = CreateChildTask(kTaskWork | kTaskExtWork, TurntableExec, task)) {
        a->work->position = tw->position;
        a->work->rotation.y = tw->rotation.y;
        a->work->workPtrB = NewNode(SteamvaultBridge.deckA, a, kDeckLandFlags);
        a->display = DrawTurntable;
        a->destructor = ReleaseDynamicObject10;
    }
    if (Task* b = CreateChildTask(kTaskWork, LandingExec, task)) {
        b->work->position = tw->position;
        b->work->rotation.y = tw->rotation.y;
        b->work->workPtrB = NewNode(SteamvaultBridge.deckB, b, kLandingLandFlags);
        b->display = DrawLanding;
        b->destructor = ReleaseDynamicObject10;
    }
    for (uint8_t side = 0; side < 2; ++side) {
        Task* rail = CreateChildTask(kTaskWork, RailExec, task);
        if (rail == nullptr) continue;
        rail->work->subMode = side;
        rail->work->position = AlongBridge(tw, kRailOffsets[side]);
        InitCollision(rail, &kRailBox, 1, 4);
    }
}

void InitBridge(Task* task) {
    TaskWork* tw = task->work;
    // The sign of the placed scale x chooses the direction, so it must be read before the scale is
    // reused for speeds and offset below.
    Direction(tw) = tw->scale.x < 0.0f ? 1 : 0;
    tw->position = kBridgePlace;
    tw->scale = {0.0f, 0.0f, kBridgeStartOffset};
    Counter(tw) = 0;
    if (SteamvaultBridge.deck != nullptr) {
        if (ObjectNode* node = NewDynamicNodeFrom(SteamvaultBridge.deck, tw, {~0u, true, false})) {
            // PlaceNode finds the node through this pointer, so it is stored first; the node is
            // then in place when its collision is registered.
            tw->workPtrB = node;
            PlaceNode(tw);
            RegisterDynamicCollision(kDeckLandFlags, task, node);
        }
    }
    SetCarry(task, {}, 0);
    MakeChildren(task);
    tw->mode = kBridgeRestOut;
    task->display = DrawBridge;
    task->destructor = ReleaseDynamicObject10;
}

} // namespace

void SteamvaultBridgeMain(Task* task) {
    // A killed task must not be stepped or drawn, hence the return. On the first pass the set-up
    // leaves the bridge at rest and Step runs at once.
    if (KillIfOutOfRangeSq(task, kRangeSq)) return;
    if (task->work->mode == kBridgeInit) InitBridge(task);
    Step(task);
    DrawBridge(task);
    RunChildTasks(task);
}
