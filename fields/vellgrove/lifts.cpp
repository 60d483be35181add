/*
 * Runs three kinds of lift for player 0. Cabins step a mode byte inside one exec routine, while
 * the box and the platform change state by swapping the task's exec. Start routines set up land,
 * collision shapes and the first state; the per-frame routines then test where the player is, move
 * the doors or the platform, register collision and draw. Cabins and the inward box end by setting
 * an entrance and requesting a level and act, whereas the platform shuttles between two stops and
 * publishes its movement. The work's spare fields mean different things for each kind, so use the
 * accessors that belong to that kind.
 */
#include "fields/vellgrove/lifts.h"

#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/field_destructors.h"
#include "fields/vellgrove/models.h"
#include "objects/common_routines.h"
#include "objects/range_out.h"
#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/platform_carry.h"
#include "stages/tidemarl/beach_rocks.h"

namespace {

constexpr uint16_t kDynamicActive = 0x0100;
constexpr uint8_t kLiftCollisionKind = 4;
constexpr uint8_t kFrameTaskFlags = 6;

// ---- service conditions ----

// The condition a cabin waits for, kept by number in its work word.
enum class Service : uint32_t { Always = 0, View = 1, Rushvane = 2 };
// Always, and any number without a case of its own, counts as open, so only the two conditional
// services can keep a cabin waiting.
bool ServiceOpen(Service s) {
    switch (s) {
    case Service::View: return IsViewElevatorOpen();
    case Service::Rushvane: return IsRushvaneElevatorOpen();
    default: return true;
    }
}

bool Flag(int32_t n) { return GetEventFlag(n) != 0; }

// ---- cabin work ----

uint8_t& DestinationAct(TaskWork* tw) { return tw->subMode; }
// The box tasks use this same byte as their departure countdown, so it holds a level only in a
// cabin's work.
uint8_t& DestinationLevel(TaskWork* tw) { return tw->spareByteB; }
uint16_t& Counter(TaskWork* tw) { return tw->spareWord; }
// In a cabin this is the shared model tree, which the cabin only draws. Box and platform tasks
// keep their own land node in the same pointer and read it through LandNode.
ObjectNode* Tree(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }
// Written only when the cabin starts out of service, and read only by ObjElevatorWait. A cabin
// that starts running leaves it untouched.
uint32_t& StoredService(TaskWork* tw) { return tw->workWordA; }
uint32_t& InnerSteps(TaskWork* tw) { return tw->workWordB; }
// The door opening lives in the scale's x, so a cabin's scale must not be taken for a size.
// CabinOpening reads the same field for callers outside.
float& Opening(TaskWork* tw) { return tw->scale.x; }

// At 0.1 a step the doors need about fifty steps to travel the full 5 units.
constexpr float kDoorStep = 0.1f, kDoorOpen = 5.0f;
constexpr uint16_t kHoldOpenFrames = 110;
// The count has to pass this number, so the cabin leaves on the 51st step in a row that the player
// spends on the inner spot.
constexpr uint32_t kStepsToTravel = 50;
constexpr float kInnerSpotBack = 18.0f;
constexpr uint8_t kActionHoldStill = 12, kActionBackToPlay = 24;

// Class 0, pushing and refusing kinds 0-2 and 4-6.
constexpr CollisionEntry Box(Vec3 c, float a, float b, float cc) {
    return {0, kShapeBox, 0x77, 0, 0, c, a, b, cc, 0, {0, 0, 0}};
}
// Here a is the radius and b the half height; the third size stays zero.
constexpr CollisionEntry Post(Vec3 c, float a, float b) {
    return {0, kShapeUprightCylinder, 0x77, 0, 0, c, a, b, 0.0f, 0, {0, 0, 0}};
}

// The two door leaves, the shut door across the doorway, and the two posts.
constexpr CollisionEntry kCabinShapes[5] = {
    Box({5.0f, 12.5f, 0.0f}, 4.5f, 12.5f, 1.0f),   Box({-5.0f, 12.5f, 0.0f}, 4.5f, 12.5f, 1.0f),
    Box({0.0f, 12.5f, -0.5f}, 12.0f, 12.5f, 1.0f), Post({12.0f, 12.5f, 0.0f}, 2.25f, 12.5f),
    Post({-12.0f, 12.5f, 0.0f}, 2.25f, 12.5f),
};
// The order must match kCabinShapes, because UpdateElevatorCollision addresses the leaves, the
// shut door and the posts by index for both tables.
constexpr CollisionEntry kRushvaneCabinShapes[5] = {
    Box({5.0f, 20.0f, 0.0f}, 5.0f, 20.0f, 1.0f),   Box({-5.0f, 20.0f, 0.0f}, 5.0f, 20.0f, 1.0f),
    Box({0.0f, 20.0f, -0.5f}, 10.0f, 20.0f, 1.0f), Post({10.0f, 20.0f, 0.0f}, 3.0f, 20.0f),
    Post({-10.0f, 20.0f, 0.0f}, 3.0f, 20.0f),
};

// The spot lies 18 units behind the doorway along the cabin's own z. With no rotation the sine is
// 0 and the cosine 1, so it is simply z - 18.
Vec3 InnerSpot(const TaskWork* tw) {
    return {tw->position.x - kvSin(tw->rotation.y) * kInnerSpotBack, tw->position.y,
            tw->position.z - kvCos(tw->rotation.y) * kInnerSpotBack};
}

bool Player0OnGround() {
    const Task* player = PlayerTasks[0];
    return player != nullptr && player->work != nullptr && (player->work->flags & kWorkOnGround) != 0;
}

// Shared start of all three cabins. The service is tested once here: a closed one is stored and
// the task waits, otherwise the cabin runs at once. The shapes must be a table of five in the
// order of kCabinShapes.
void StartCabin(Task* task, uint8_t level, Service service, ObjectNode* tree, const CollisionEntry* shapes) {
    TaskWork* tw = task->work;
    tw->rotation.x = tw->rotation.z = 0;
    Opening(tw) = 0.0f;
    tw->mode = kCabinShut;
    DestinationLevel(tw) = level;
    DestinationAct(tw) = 0;
    // The frame child reads this tree through its parent, so it has to be in place before the
    // child is created.
    tw->objectPtr = tree;
    InitCollision(task, shapes, 5, kLiftCollisionKind);
    CreateChildTask(kFrameTaskFlags, InitElevatorFrame, task);
    if (service != Service::Always && !ServiceOpen(service)) {
        StoredService(tw) = static_cast<uint32_t>(service);
        task->exec = ObjElevatorWait;
    } else {
        task->exec = ObjElevatorExec;
    }
    task->display = DrawElevator;
    task->destructor = DeleteTaskNow;
}

// The doors stay open for 110 steps whatever the player does, and after that for as long as he is
// within 30. The inner spot is tested during the hold too, so a player who walks straight in need
// not wait for it to end.
void CabinOpen(Task* task) {
    TaskWork* tw = task->work;
    if (Counter(tw) < kHoldOpenFrames) {
        // Doors open at 20 units but close only beyond 30. A player standing between the two
        // distances therefore doesn't make them open and shut over and over.
        ++Counter(tw);
    } else if (!IsPlayer0InCylinder(&tw->position, 30.0f, 30.0f)) {
        Counter(tw) = 0;
        tw->mode = kCabinClosing;
        PlaySound(kLiftDoorSound, nullptr, 0, 0);
        return;
    }
    const Vec3 spot = InnerSpot(tw);
    if (!IsPlayer0InCylinder(&spot, 10.0f, 10.0f)) {
        // Stepping off the spot throws the count away, so merely passing through the cabin doesn't
        // add up to a journey.
        InnerSteps(tw) = 0;
        return;
    }
    if (++InnerSteps(tw) <= kStepsToTravel) return;
    tw->mode = kCabinClosingToTravel;
    PlaySound(kLiftDoorSound, nullptr, 0, 0);
    RequestPlayerAction(0, kActionHoldStill);
    // The player turns to face as the cabin does: out along its +z, the way
    // he stepped in from.
    SetPlayerYaw(0, PlayerYaw::FromHeading(Heading::OfObjectZ(ObjectYaw(tw->rotation.y))));
}

// One step of the cabin's mode. An ordinary closing isn't interrupted by a player coming near: the
// doors shut fully first, and the next step in the shut mode may open them again.
void CabinStep(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kCabinShut:
        if (IsPlayer0InCylinder(&tw->position, 20.0f, 20.0f)) {
            tw->mode = kCabinOpening;
            PlaySound(kLiftDoorSound, nullptr, 0, 0);
        }
        break;
    case kCabinOpening:
        Opening(tw) += kDoorStep;
        if (Opening(tw) > kDoorOpen) {
            Opening(tw) = kDoorOpen;
            Counter(tw) = 0;
            // Both counts start afresh with every opening; a count left from the last visit could
            // otherwise close the doors early or start the journey too soon.
            InnerSteps(tw) = 0;
            tw->mode = kCabinOpen;
        }
        break;
    case kCabinOpen: CabinOpen(task); break;
    case kCabinClosing:
        Opening(tw) -= kDoorStep;
        if (Opening(tw) <= 0.0f) {
            Opening(tw) = 0.0f;
            tw->mode = kCabinShut;
        }
        break;
    case kCabinClosingToTravel: {
        // Held still on the spot while the doors close behind him.
        const Vec3 spot = InnerSpot(tw);
        // The request is repeated on each step, but only while he is on the spot and on the
        // ground, so a player in the air isn't held there.
        if (IsPlayer0InCylinder(&spot, 10.0f, 10.0f) && Player0OnGround()) RequestPlayerAction(0, kActionHoldStill);
        Opening(tw) -= kDoorStep;
        if (Opening(tw) <= 0.0f) {
            Opening(tw) = 0.0f;
            // Control is given back before the level change is requested, so the hold doesn't
            // outlast the ride.
            RequestPlayerAction(0, kActionBackToPlay);
            SetEntrance(0);
            SetNextLevelAndAct(DestinationLevel(tw), DestinationAct(tw));
            // No case handles this mode, so the cabin does nothing more and the level change is
            // requested just once.
            tw->mode = kCabinGone;
        }
        break;
    }
    default: break;
    }
}

// Returns before the push when there is no leaf, so the matrix stack stays balanced. The cabin
// drawn from the box tree relies on this, as that tree is given no second leaf.
void DrawLeaf(const ObjectNode* leaf, float along) {
    if (leaf == nullptr || leaf->model == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, along, 0.0f, 0.0f);
    DrawModel(static_cast<Model*>(leaf->model));
    kvPopMatrix1();
}

// ---- elevator box work ----

ObjectNode* LandNode(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }
float& DoorFrame(TaskWork* tw) { return tw->workFloatA; }
uint8_t& Departure(TaskWork* tw) { return tw->spareByteB; }
enum BoxRole : int8_t { kBoxIn = 0, kBoxOut = 1 };

constexpr float kBoxDoorStep = 0.2f, kBoxDoorOpen = 7.0f, kBoxLeaf = 5.0f, kBoxHalfWidth = 10.0f;
constexpr uint8_t kDepartureFrames = 4;
constexpr int32_t kBoxDestinationEntrance = 2, kBoxDestinationAct = 3;
// Angles run 65536 to a turn, so these limits lie 2560, about 14 degrees, to either side of a
// quarter turn at 16384. Both limits are themselves excluded.
constexpr int32_t kGubFacingLow = 13824, kGubFacingHigh = 18944;

constexpr CollisionEntry kBoxInShapes[2] = {Box({-5.0f, 11.0f, 0.0f}, 5.0f, 11.0f, 0.5f),
                                            Box({5.0f, 11.0f, 0.0f}, 5.0f, 11.0f, 0.5f)};
constexpr CollisionEntry kBoxOutShapes[3] = {Box({0.0f, 16.0f, 0.0f}, 10.0f, 16.0f, 0.5f),
                                             Post({10.0f, 16.0f, 0.0f}, 4.0f, 16.0f),
                                             Post({-10.0f, 16.0f, 0.0f}, 4.0f, 16.0f)};

bool PlayerNearBox(const TaskWork* tw) { return IsPlayer0InCylinder(&tw->position, 30.0f, 22.0f) != 0; }

// Whether a player ran into the box in the last check pass.
bool HitByPlayer(const TaskWork* tw) {
    if ((tw->flags & kWorkHit) == 0 || tw->collision == nullptr) return false;
    const CollisionInfo* info = tw->collision;
    // The hit count is capped by the number of slots so the loop stays inside the array. Kind 0
    // marks a player.
    for (int i = 0; i < info->hitCount && i < kCollisionHitSlots; ++i) {
        const TaskWork* other = info->hits[i].other;
        if (other != nullptr && other->collision != nullptr && other->collision->kind == 0) return true;
    }
    return false;
}

// A missing tree or model gives 0, which leaves callers with just their added margin of 20 as the
// reach.
float ModelRadius(const ObjectNode* node) {
    const Model* m = node != nullptr ? static_cast<const Model*>(node->model) : nullptr;
    return m != nullptr ? m->radius : 0.0f;
}

// Dynamic collision only while player 0 is near enough to touch it.
void MarkPlayerNear(TaskWork* tw, float reach) {
    if (FindPlayerInSphere(&tw->position, reach) == 1) tw->flags |= kDynamicActive;
    else tw->flags &= static_cast<uint16_t>(~kDynamicActive);
}

// Gives the task a land node of its own that shares the tree's model but has the task's place and
// unit scale. Without a tree or a free node it returns null and registers nothing, so callers must
// cope with having no land. Children are linked only on request: the cabin and box leave their
// door leaves out of the land, and the platform takes its whole tree.
ObjectNode* RegisterOwnNode(Task* task, const ObjectNode* tree, uint32_t nodeFlags, uint32_t landFlags, bool withTree) {
    TaskWork* tw = task->work;
    ObjectNode* node = tree != nullptr ? AllocDynamicObject() : nullptr;
    if (node == nullptr) return nullptr;
    node->flags = nodeFlags;
    node->model = tree->model;
    node->position = tw->position;
    node->rotation[0] = tw->rotation.x;
    node->rotation[1] = tw->rotation.y;
    node->rotation[2] = tw->rotation.z;
    node->scale = {1.0f, 1.0f, 1.0f};
    node->child = withTree ? tree->child : nullptr;
    node->sibling = withTree ? tree->sibling : nullptr;
    tw->objectPtr = node;
    RegisterDynamicCollision(landFlags, task, node);
    return node;
}

// Every box state ends here. Only the inward box refreshes its door shapes: in the outward box
// entries 0 and 1 are the whole door and a post, which UpdateEleboxCollision would overwrite as if
// they were two leaves.
void EndBoxExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == kBoxIn) UpdateEleboxCollision(task);
    else RegisterCollision(tw);
    DrawElevatorBox(task);
}

// ---- platform work ----

float& LowStop(TaskWork* tw) { return tw->workFloatA; }
int16_t& Step(TaskWork* tw) { return tw->spareHalf; }
uint32_t& Wait(TaskWork* tw) { return tw->workWordB; }

constexpr int32_t kStepAngle = 341;
constexpr uint32_t kStopFrames = 60;
constexpr CollisionEntry kPlatformShape = {0, kShapeUprightCylinder, 0x77, 0, 0, {0.0f, 0.5f, 0.0f}, 26.0f, 0.5f,
                                           0.0f, 0, {0, 0, 0}};

// Changes the materials of the shared model, so the look applies to everything drawn from the
// platform tree, not to one task. At most the first two materials are touched.
void SetOutOfServiceLook(bool on) {
    const ObjectNode* tree = LiftTrees().platform;
    Model* m = tree != nullptr ? static_cast<Model*>(tree->model) : nullptr;
    if (m == nullptr || m->materials == nullptr) return;
    for (int i = 0; i < 2 && i < m->materialCount; ++i) {
        if (on) m->materials[i].attributes |= kOutOfServiceLook;
        else m->materials[i].attributes &= ~kOutOfServiceLook;
    }
}

// Sets the height from the step, moves the land node along with it and publishes the difference,
// so whatever is carried moves by the same amount. A change from 47 to 46.9 publishes about -0.1.
// Change the step first, then call this.
void UpdatePlatformHeight(Task* task) {
    TaskWork* tw = task->work;
    const float before = tw->position.y;
    tw->position.y = PlatformHeightAt(Step(tw), LowStop(tw));
    if (ObjectNode* node = LandNode(tw)) {
        node->position = tw->position;
        node->rotation[0] = tw->rotation.x;
        node->rotation[1] = tw->rotation.y;
        node->rotation[2] = tw->rotation.z;
    }
    PublishPlatformMove(task, {0.0f, tw->position.y - before, 0.0f});
}

void StopPlatform(Task* task) {
    // The wait starts from zero at each stop, which gives the full pause before the platform may
    // leave again.
    Wait(task->work) = 0;
    task->exec = ObjElevatorStopped;
}

// Every platform state ends here. The command is applied after the state has chosen its next
// routine, so a command overrides that choice within the same step.
void EndPlatformExec(Task* task) {
    TaskWork* tw = task->work;
    ApplyElevatorCommand(task);
    MarkPlayerNear(tw, ModelRadius(LiftTrees().platform) + 20.0f);
    RegisterCollision(tw);
    DrawPlatform(task);
}

void RideSound(TaskWork* tw) { PlaySound3D(kPlatformRideSound, tw, 1, 0, 2); }

} // namespace

// ---- service conditions ----

bool IsViewElevatorOpen() {
    return GetCurrentCharacter() == Character::Brakklod && Flag(300) && !Flag(291);
}

bool IsRushvaneElevatorOpen() {
    // For each of the two characters one flag closes the lift until a second reopens it, and a
    // third is needed in any case. For Zibex, with 140 and 170 set it is shut, and setting 171
    // opens it again.
    switch (GetCurrentCharacter()) {
    case Character::Zibex: return (!Flag(170) || Flag(171)) && Flag(140);
    case Character::Torvy: return (!Flag(227) || Flag(73)) && Flag(198);
    default: return false;
    }
}

bool IsElevatorRunning() {
    switch (GetCurrentCharacter()) {
    case Character::Zibex: return Flag(137);
    case Character::Torvy: return Flag(199);
    case Character::Brakklod: return Flag(261);
    case Character::Ryn: return Flag(324);
    case Character::Q702: return Flag(387);
    case Character::Gub: return Flag(450) && Flag(471);
    default: return false;
    }
}

// ---- cabin elevators ----

void InitHotelElevator(Task* task) {
    StartCabin(task, Level::GardenFirst, Service::Always, LiftTrees().cabin, kCabinShapes);
}
void InitViewElevator(Task* task) { StartCabin(task, Level::Murko2, Service::View, LiftTrees().cabin, kCabinShapes); }
void InitRushvaneElevator(Task* task) {
    StartCabin(task, Level::Rushvane, Service::Rushvane, LiftTrees().box, kRushvaneCabinShapes);
}

// The cabin's frame as land: walls the player cannot walk through.
void InitElevatorFrame(Task* task) {
    TaskWork* tw = task->work;
    const Task* parent = task->parent;
    const ObjectNode* tree = parent != nullptr && parent->work != nullptr ? Tree(parent->work) : nullptr;
    tw->rotation.x = tw->rotation.z = 0;
    if (RegisterOwnNode(task, tree, 52, 0x60000001u, false) != nullptr) tw->flags |= kDynamicActive;
    task->exec = NullFunction;
    task->destructor = ReleaseDynamicObject;
}

// Waits with the doors shut but still solid and drawn. The change to ObjElevatorExec goes one way:
// once running, the cabin doesn't test its service again.
void ObjElevatorWait(Task* task) {
    TaskWork* tw = task->work;
    if (ServiceOpen(static_cast<Service>(StoredService(tw)))) {
        tw->mode = kCabinShut;
        task->exec = ObjElevatorExec;
    }
    RegisterCollision(tw);
    RunChildTasks(task);
    DrawElevator(task);
}

void ObjElevatorExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // The mode is taken before the step so that the last closing step, which turns the mode to
    // shut, still refreshes the shapes and puts the shut door back.
    const int8_t before = tw->mode;
    CabinStep(task);
    if (before == kCabinOpening || before == kCabinClosing) UpdateElevatorCollision(task);
    RegisterCollision(tw);
    RunChildTasks(task);
    DrawElevator(task);
}

// When shut, one box bars the doorway; otherwise two leaf boxes stand in for it and slide apart.
// At an opening of 5 their centres move from 5 and -5 to 15 and -15. The posts stay solid
// throughout.
void UpdateElevatorCollision(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == kCabinShut) {
        DisableCollisionEntry(tw, 0);
        DisableCollisionEntry(tw, 1);
        EnableCollisionEntry(tw, 2);
    } else {
        const float opening = Opening(tw);
        EnableCollisionEntry(tw, 0);
        EnableCollisionEntry(tw, 1);
        if (CollisionEntry* e = GetCollisionEntry(tw, 0)) e->centre.x = 5.0f + 2.0f * opening;
        if (CollisionEntry* e = GetCollisionEntry(tw, 1)) e->centre.x = -5.0f - 2.0f * opening;
        DisableCollisionEntry(tw, 2);
    }
    EnableCollisionEntry(tw, 3);
    EnableCollisionEntry(tw, 4);
}

void DrawElevator(Task* task) {
    TaskWork* tw = task->work;
    const ObjectNode* tree = Tree(tw);
    // Draws only when no logic passes are left, so a frame that runs several passes draws the
    // cabin once.
    if (LogicPassesLeft != 0 || tree == nullptr) return;
    PushPlacedFrame(tw);
    if (tree->model != nullptr) DrawModel(static_cast<Model*>(tree->model));
    const ObjectNode* inner = tree->child;
    const ObjectNode* outer = inner != nullptr ? inner->sibling : nullptr;
    for (int side = 0; side < 2; ++side) {
        kvPushMatrix(nullptr);
        // Both sides use the same two leaves; a half turn makes the right-hand pair open to the
        // left. The outer leaf goes twice as far as the inner one: 10 units against 5 when fully
        // open.
        if (side == 1) kvRotateY(nullptr, 0x8000);
        DrawLeaf(inner, Opening(tw));
        DrawLeaf(outer, 2.0f * Opening(tw));
        kvPopMatrix1();
    }
    kvPopMatrix1();
}

float CabinOpening(const TaskWork* tw) { return tw->scale.x; }
uint32_t CabinInnerSteps(const TaskWork* tw) { return tw->workWordB; }

// ---- the elevator box ----

void InitEleboxIn(Task* task) {
    task->work->mode = kBoxIn;
    InitElevatorBox(task);
}

void InitEleboxOut(Task* task) {
    task->work->mode = kBoxOut;
    InitElevatorBox(task);
}

// The mode must already be set, because it chooses between the shape tables here and later decides
// whether the doors work at all.
void InitElevatorBox(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    RegisterOwnNode(task, LiftTrees().box, 16, 0x40000001u, false);
    task->destructor = ReleaseDynamicObjectNoCheck2;
    if (tw->mode == kBoxIn) InitCollision(task, kBoxInShapes, 2, kLiftCollisionKind);
    else InitCollision(task, kBoxOutShapes, 3, kLiftCollisionKind);
    DoorFrame(tw) = 0.0f;
    task->exec = ObjEleboxShut;
    task->display = DrawElevatorBox;
}

void ObjEleboxShut(Task* task) {
    TaskWork* tw = task->work;
    // The outward box fails this test every time, so it stays shut for good and is only solid and
    // drawn.
    if (tw->mode == kBoxIn && PlayerNearBox(tw)) {
        task->exec = ObjEleboxOpening;
        PlaySound(kLiftDoorSound, nullptr, 0, 0);
    }
    EndBoxExec(task);
}

void ObjEleboxOpening(Task* task) {
    TaskWork* tw = task->work;
    DoorFrame(tw) += kBoxDoorStep;
    if (DoorFrame(tw) >= kBoxDoorOpen) {
        DoorFrame(tw) = kBoxDoorOpen;
        task->exec = ObjEleboxOpen;
    }
    EndBoxExec(task);
}

void ObjEleboxOpen(Task* task) {
    TaskWork* tw = task->work;
    // The doors close either because the player has gone or because he has stepped onto the box's
    // floor; ObjEleboxClosing finds out which once they are shut.
    if (!PlayerNearBox(tw) || IsPlayerOnObject(0, task)) {
        task->exec = ObjEleboxClosing;
        PlaySound(kLiftDoorSound, nullptr, 0, 0);
    }
    EndBoxExec(task);
}

// A player caught by the leaves sends them back open from where they are, without a jump. Once
// shut, the box departs if he stands on its floor and otherwise returns to waiting.
void ObjEleboxClosing(Task* task) {
    TaskWork* tw = task->work;
    if (HitByPlayer(tw)) {
        task->exec = ObjEleboxOpening;
        EndBoxExec(task);
        return;
    }
    DoorFrame(tw) -= kBoxDoorStep;
    if (DoorFrame(tw) <= 0.0f) {
        DoorFrame(tw) = 0.0f;
        if (IsPlayerOnObject(0, task)) {
            Departure(tw) = kDepartureFrames;
            task->exec = ObjEleboxDepart;
            const Task* player = PlayerTasks[0];
            const int32_t facing = player != nullptr && player->work != nullptr ? player->work->rotation.y : 0;
            if (GetCurrentCharacter() == Character::Gub && facing > kGubFacingLow && facing < kGubFacingHigh) {
                PlaySound(kGubBoxSound, nullptr, 0, 0);
            }
        } else {
            task->exec = ObjEleboxShut;
        }
    }
    EndBoxExec(task);
}

void ObjEleboxDepart(Task* task) {
    TaskWork* tw = task->work;
    // Counts 4, 3, 2, 1 and makes the request on the fourth step. The test for zero comes first so
    // the byte doesn't wrap round to 255 and request the level again.
    if (Departure(tw) > 0 && --Departure(tw) == 0) {
        SetEntrance(static_cast<int8_t>(kBoxDestinationEntrance));
        SetNextLevelAndAct(Level::VellgroveFirst, kBoxDestinationAct);
    }
    EndBoxExec(task);
}

void UpdateEleboxCollision(Task* task) {
    TaskWork* tw = task->work;
    // Half the width of a leaf: 5 when shut, 2.5 at door frame 3.5 and 0 at 7. The centre moves to
    // 10 - w, so the outer edge stays at 10 while the inner edge draws back.
    const float w = kBoxLeaf - DoorFrame(tw) * kBoxLeaf / kBoxDoorOpen;
    // At zero width the entries keep their last thin size, so a box of no width is never written.
    if (w > 0.0f) {
        if (CollisionEntry* e = GetCollisionEntry(tw, 0)) {
            e->centre.x = -(kBoxHalfWidth - w);
            e->a = w;
        }
        if (CollisionEntry* e = GetCollisionEntry(tw, 1)) {
            e->centre.x = kBoxHalfWidth - w;
            e->a = w;
        }
    }
    RegisterCollision(tw);
    MarkPlayerNear(tw, ModelRadius(LiftTrees().box) + 20.0f);
}

void DrawElevatorBox(Task* task) {
    TaskWork* tw = task->work;
    const ObjectNode* tree = LiftTrees().box;
    if (LogicPassesLeft != 0 || tree == nullptr) return;
    PushPlacedFrame(tw);
    if (tree->model != nullptr) DrawModel(static_cast<Model*>(tree->model));
    // The leaves narrow as the doors open into the walls.
    const float w = kBoxLeaf - DoorFrame(tw) * kBoxLeaf / kBoxDoorOpen;
    const ObjectNode* leaf = tree->child;
    if (w > 0.0f && leaf != nullptr && leaf->model != nullptr) {
        for (float side : {-1.0f, 1.0f}) {
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, side * (kBoxHalfWidth - w), 0.0f, 0.0f);
            // The leaf model is 5 to each side of its middle, so this ratio gives it the same
            // width as the collision shape.
            kvScale(nullptr, w / kBoxLeaf, 1.0f, 1.0f);
            DrawModel(static_cast<Model*>(leaf->model));
            kvPopMatrix1();
        }
    }
    kvPopMatrix1();
}

float EleboxDoorFrame(const TaskWork* tw) { return tw->workFloatA; }

// ---- the shaft platform ----

float PlatformHeightAt(int32_t step, float lowStop) {
    // A cosine eases the ride at both ends. Step 0 gives the full 47 above the low stop; step 48
    // is nearly a quarter turn and gives about 23.5; step 96 is 32736, just short of a half turn,
    // and gives almost 0.
    return (kvCos(step * kStepAngle) + 1.0f) * (kPlatformShaft / 2.0f) + lowStop;
}

int32_t PlatformStep(const TaskWork* tw) { return tw->spareHalf; }

void InitElevator(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    RegisterOwnNode(task, LiftTrees().platform, 16, 0x68000001u, true);
    task->destructor = ReleaseDynamicObjectNoCheck2;
    InitCollision(task, &kPlatformShape, 1, kLiftCollisionKind);
    task->display = DrawPlatform;
    // The object is placed at the top stop, so the low stop is 47 below it and step 0 matches the
    // height it already has.
    LowStop(tw) = tw->position.y - kPlatformShaft;
    Step(tw) = 0;
    if (IsElevatorRunning()) {
        task->exec = ObjElevatorIdle;
        // A command left in the byte would move the platform on its first step.
        SetEventFlagByte(kElevatorCommandFlag, kCommandNone);
        SetOutOfServiceLook(false);
    } else {
        task->exec = ObjElevatorOutOfService;
        SetOutOfServiceLook(true);
    }
}

void ObjElevatorOutOfService(Task* task) {
    if (IsElevatorRunning()) {
        SetOutOfServiceLook(false);
        task->exec = ObjElevatorIdle;
    }
    EndPlatformExec(task);
}

void ObjElevatorGoingDown(Task* task) {
    TaskWork* tw = task->work;
    RideSound(tw);
    // Never down onto a player under it: back up the shaft.
    const float half = (tw->position.y - LowStop(tw)) / 2.0f;
    // The cylinder fills the space between the low stop and the platform. At the top it is centred
    // 23.5 above the low stop with a half height of 23.5, and it shrinks as the platform sinks.
    const Vec3 shaft{tw->position.x, LowStop(tw) + half, tw->position.z};
    if (IsPlayer0InCylinder(&shaft, 10.0f, half)) {
        task->exec = ObjElevatorGoingUp;
    } else if (Step(tw) >= kPlatformBottomStep) {
        StopPlatform(task);
    } else {
        ++Step(tw);
        UpdatePlatformHeight(task);
    }
    EndPlatformExec(task);
}

void ObjElevatorGoingUp(Task* task) {
    TaskWork* tw = task->work;
    RideSound(tw);
    if (Step(tw) <= 0) {
        StopPlatform(task);
    } else {
        --Step(tw);
        UpdatePlatformHeight(task);
    }
    EndPlatformExec(task);
}

void ObjElevatorStopped(Task* task) {
    if (++Wait(task->work) >= kStopFrames) task->exec = ObjElevatorIdle;
    EndPlatformExec(task);
}

// Leaves only from a stop. At the bottom it goes up with a rider, or empty once nobody is near the
// landing, so it comes to rest at the top. At the top it goes down with a rider, or to fetch a
// player waiting at the level of the low stop.
void ObjElevatorIdle(Task* task) {
    TaskWork* tw = task->work;
    const bool standing = IsPlayerOnObject(0, task) != 0;
    if (Step(tw) >= kPlatformBottomStep) {
        const Vec3 landing{tw->position.x, LowStop(tw) + 20.0f, tw->position.z};
        if (standing || !IsPlayer0InCylinder(&landing, 50.0f, 28.0f)) task->exec = ObjElevatorGoingUp;
    } else if (Step(tw) <= 0) {
        const Vec3 low{tw->position.x, LowStop(tw), tw->position.z};
        if (standing || IsPlayer0InCylinder(&low, 50.0f, 1.0f)) task->exec = ObjElevatorGoingDown;
    }
    EndPlatformExec(task);
}

// The byte isn't cleared here, so a command acts on every step while it stays set. Top and bottom
// jump to the stop and restart the pause each time, which holds the platform there. Shuttle sends
// it off from either stop without a pause and leaves a ride under way alone.
void ApplyElevatorCommand(Task* task) {
    TaskWork* tw = task->work;
    switch (GetEventFlagByte(kElevatorCommandFlag)) {
    case kCommandTop:
    case kCommandBottom:
        Step(tw) = GetEventFlagByte(kElevatorCommandFlag) == kCommandTop ? 0 : kPlatformBottomStep;
        UpdatePlatformHeight(task);
        StopPlatform(task);
        break;
    case kCommandShuttle:
        if (Step(tw) <= 0) task->exec = ObjElevatorGoingDown;
        else if (Step(tw) >= kPlatformBottomStep) task->exec = ObjElevatorGoingUp;
        break;
    default: break;
    }
}

void DrawPlatform(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* tree = LiftTrees().platform;
    if (LogicPassesLeft != 0 || tree == nullptr) return;
    PushPlacedFrame(tw);
    DrawObject(tree);
    kvPopMatrix1();
}
