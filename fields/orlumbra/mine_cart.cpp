/*
 * Carries player 0 along a recorded route in a mine cart and swings the doors on the rails. A cart
 * waits until the player stands on its seat, plays its boarding action backward, then follows node
 * 0 of its route's action and requests the next level partway through. The rider's place, recorded
 * when boarding ends, is carried through the same route matrix that draws the cart, so both move
 * together. Doors know nothing of a particular cart: they open when the shared MineCartRunning is
 * set and the nearest player is close.
 */
#include "fields/orlumbra/mine_cart.h"

#include <cmath>
#include <utility>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/orlumbra/orlumbra_models.h"
#include "fields/orlumbra/story_flags.h"
#include "objects/node_matrices.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"

// Set by Board when the ride begins and cleared by the destructor of a cart, whether or not that
// cart was the one riding.
int32_t MineCartRunning = 0;
// The rider's offset in the cart's own frame, taken at the end of Board and used by Ride on each
// frame.
static Vec3 MineCartRider{};

uint8_t& CartRideOf(TaskWork* tw) { return tw->spareByteA; }
int16_t& CartFrames(TaskWork* tw) { return tw->spareHalf; }
// The door's state and angle use the same fields as the cart's ride state and frame, so these
// accessors must match the kind of task.
uint8_t& CartDoorStateOf(TaskWork* tw) { return tw->spareByteA; }
float& CartDoorAngle(TaskWork* tw) { return tw->workFloatA; }

namespace {

constexpr float kCartRangeSq = 250000.0f;
constexpr int kBoardingAction = 11, kFirstRouteAction = 12, kWheelModel = 4;
constexpr int kFrontWheelObject = 18, kBackWheelObject = 19, kRidingBodyObject = 20;
constexpr int kDoorFrameObject = 16, kDoorLeftObject = 15, kDoorRightObject = 14;
// The seat's centre in the cart's frame, and the square of its 6 unit radius.
constexpr float kSeatX = -1.25203f, kSeatZ = -0.14892f, kSeatRadiusSq = 36.0f;
constexpr float kRiderLift = 5.4f;
constexpr int32_t kRideStartSound = 589, kRideSound = 590;

constexpr CollisionEntry Box(Vec3 centre, float a, float b, float c) {
    return {0, kShapeBox, 0x77, 0, 0, centre, a, b, c, 0, {0, 0, 0}};
}
// The order matters: entry 0 is the floor whose contact Wait tests, and entries 1 to 4 are the
// sides it switches off for a seated player.
constexpr CollisionEntry kCartShapes[5] = {
    Box({-0.2f, 2.3f, 0}, 9.2f, 3, 8), Box({8.8f, 7, 0}, 0.1f, 7, 7), Box({-9.5f, 7, 0}, 0.1f, 7, 7),
    Box({0, 3, 10}, 9, 3, 4),          Box({0, 7, -8.5f}, 9, 7, 0.5f),
};
constexpr CollisionEntry kDoorShapes[2] = {Box({-10, 24.5f, 0}, 10, 26.5f, 0.66f), Box({10, 24.5f, 0}, 10, 26.5f, 0.66f)};

// The cart's words: its route, the boarded latch, the wheels and the frame.
uint8_t& Route(TaskWork* tw) { return tw->spareByteB; }
// Set once boarding has been requested, and cleared while the player is not standing on the seat.
uint8_t& Latch(TaskWork* tw) { return tw->workBytesB[0]; }
int32_t& WheelAngle(TaskWork* tw) { return tw->objectInt; }
// Has two meanings: the frame of the boarding action until the ride starts, then the frame of the
// route.
float& CartFrame(TaskWork* tw) { return tw->workFloatA; }

// Routes 0 to 2 use actions 12 to 14, so the route must be set and clamped before this is called.
const Action* RouteAction(const TaskWork* tw) { return Orlumbra.actions[kFirstRouteAction + tw->spareByteB]; }

float LastFrameOf(const Action* action) {
    // An action of 41 frames ends at frame 40. The test for zero keeps the unsigned subtraction
    // from wrapping.
    const uint32_t frames = OrlumbraActionFrames(action);
    return frames > 0 ? static_cast<float>(frames - 1) : 0.0f;
}

// The route's node 0 at a frame, from the world's origin.
bool RouteMatrix(const TaskWork* tw, float frame, Matrix* out) {
    const Action* route = RouteAction(tw);
    if (route == nullptr) return false;
    Matrix base{};
    kvLoadIdentity(&base);
    // Starting from the identity makes the node's matrix a world placement, independent of the
    // cart task's own position.
    if (!CalcMotionNodeMatrices(&base, route, frame, 0, out)) return false;
    return GetMotionNodeMatrix(0, out) != 0;
}

Vec3 Player0Local(const TaskWork* tw) {
    const TaskWork* p = PlayerTaskWorks[0];
    // With no player, returns a place far outside the seat's circle, so that the seat test fails.
    if (p == nullptr) return {1000.0f, 0.0f, 1000.0f};
    const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
    const float c = kvCos(tw->rotation.y), s = kvSin(tw->rotation.y);
    // Undoes the cart's yaw. At yaw 16384 the sine is 1 and the cosine 0, so a player 5 units
    // toward world -z comes out at local x = 5.
    return {dx * c - dz * s, p->position.y - tw->position.y, dx * s + dz * c};
}

void ClearRunning(Task*) { MineCartRunning = 0; }

// Draws one wheel model at the places of two nodes, turning it about z because the cart rolls
// along its own x.
void DrawWheels(int32_t angle) {
    Model* wheel = Orlumbra.models[kWheelModel];
    if (wheel == nullptr) return;
    for (int object : {kFrontWheelObject, kBackWheelObject}) {
        const ObjectNode* at = Orlumbra.objects[object];
        if (at == nullptr) continue;
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, at->position.x, at->position.y, at->position.z);
        if (angle != 0) kvRotateZ(nullptr, angle);
        DrawModel(wheel);
        kvPopMatrix1();
    }
}

void DrawCart(Task* task) {
    TaskWork* tw = task->work;
    // Route 1 is excepted: this function draws its cart even when it is unavailable.
    if (Route(tw) != 1 && !IsMineCartAvailable(Route(tw))) return;
    SetTexlist(Orlumbra.texlists[kOlObjectTexlist]);
    kvPushMatrix(nullptr);
    Matrix m{};
    // While riding, the pose comes from the route matrix, because tw->position stays at the
    // route's start. If that matrix cannot be had, the cart is drawn at its standing place
    // instead.
    if (CartRideOf(tw) == kCartRiding && RouteMatrix(tw, CartFrame(tw), &m)) {
        kvMultMatrix(nullptr, &m);
        if (ObjectNode* body = Orlumbra.objects[kRidingBodyObject]) DrawObject(body);
        DrawWheels(WheelAngle(tw));
    } else {
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
        if (const Action* boarding = Orlumbra.actions[kBoardingAction]) DrawAction(boarding, CartFrame(tw));
        DrawWheels(0);
    }
    kvPopMatrix1();
}

void Wait(Task* task) {
    TaskWork* tw = task->work;
    const Vec3 local = Player0Local(tw);
    const bool seated = IsOverCartSeat(local);
    // The sides give way while the player is over the seat, so they do not push against him, and
    // return when he leaves it.
    for (uint32_t i = 1; i < 5; ++i) {
        if (seated) DisableCollisionEntry(tw, i);
        else EnableCollisionEntry(tw, i);
    }
    const CollisionInfo* info = tw->collision;
    const TaskWork* p = PlayerTaskWorks[0];
    // Requires that the cart's last contact was its floor touching entry 0 of player 0, with the
    // carrying flag set. Standing near the cart, or touching a side, does not count.
    const bool stepped = info != nullptr && p != nullptr && (info->flags & kCollisionCarrying) != 0 &&
                         info->lastOther == p->collision && info->lastOtherEntry == 0 && info->lastOwnEntry == 0;
    if (!(stepped && seated)) {
        Latch(tw) = 0;
        return;
    }
    if (Latch(tw) != 0) return;
    // The first qualifying frame raises the count to 1 and stops here; the second raises it to 2
    // and starts boarding.
    if (++CartFrames(tw) <= 1) return;
    RequestPlayerAction(0, 12);
    SetPlayerYaw(0, PlayerYaw::AlongObjectX(ObjectYaw(tw->rotation.y)));
    Latch(tw) = 1;
    // Ride counts its frames in the same field, so it must start from zero.
    CartFrames(tw) = 0;
    CartRideOf(tw) = kCartBoarding;
}

void Board(Task* task) {
    TaskWork* tw = task->work;
    // The player is held on the seat and his action requested again on each boarding frame.
    SetPlayerPosition(0, tw->position.x, tw->position.y + kRiderLift, tw->position.z);
    RequestPlayerAction(0, 12);
    SetPlayerYaw(0, PlayerYaw::AlongObjectX(ObjectYaw(tw->rotation.y)));
    // MineCartMain left this at the action's last frame, so the action runs backward. From frame
    // 40 that takes about 50 frames.
    CartFrame(tw) -= 0.8f;
    if (CartFrame(tw) > 0.0f) return;
    // Taken before the cart moves, while the task's position and yaw still describe where it
    // stands.
    MineCartRider = Player0Local(tw);
    MineCartRunning = 1;
    // From here on the value counts route frames, starting at the first.
    CartFrame(tw) = 0.0f;
    PlaySound(kRideStartSound, nullptr, 0, 0);
    CartRideOf(tw) = kCartRiding;
}

struct RouteEnd {
    int8_t entrance;
    uint8_t level, act;
};
// The creature garden beside Orlumbra.
constexpr int kOrlumbraGarden = Level::GardenFirst + 2;
// Indexed by route. Routes 0 and 2 lead to acts 2 and 0 of Orlumbra, route 1 to the garden.
constexpr RouteEnd kRouteEnds[3] = {{0, static_cast<uint8_t>(Level::Orlumbra), 2},
                                    {0, static_cast<uint8_t>(kOrlumbraGarden), 0},
                                    {2, static_cast<uint8_t>(Level::Orlumbra), 0}};
constexpr int32_t kQ702RouteFlag = 48;

void Ride(Task* task) {
    TaskWork* tw = task->work;
    Matrix m{};
    if (RouteMatrix(tw, CartFrame(tw), &m)) {
        Vec3 at{};
        // Moves the recorded offset by the cart's current matrix, which keeps the rider in the
        // same spot as the cart turns and climbs.
        kvTransformPoint(&m, &MineCartRider, &at);
        SetPlayerPosition(0, at.x, at.y, at.z);
        SetPlayerYaw(0, CartRiderYaw(m.m[0], m.m[2]));
    }
    const float last = LastFrameOf(RouteAction(tw));
    // Advances a tenth of a route frame per game frame and stops at the last one, so a short route
    // holds its final pose.
    CartFrame(tw) = CartFrame(tw) + 0.1f > last ? last : CartFrame(tw) + 0.1f;
    // A sixteenth of a turn per frame.
    WheelAngle(tw) += 4096;
    PlaySound3D(kRideSound, tw, 0, 0, 1);
    // Testing for equality makes the level request happen once, on ride frame 120, when the route
    // has advanced 12 frames at most. The ride goes on moving the player after that.
    if (++CartFrames(tw) != kCartSceneFrame) return;
    const RouteEnd& end = kRouteEnds[Route(tw)];
    if (Route(tw) == 0 && GetPlayerCharacter(0) == static_cast<uint32_t>(Character::Q702)) ClearEventFlag(kQ702RouteFlag);
    SetEntrance(end.entrance);
    SetNextLevelAndAct(end.level, end.act);
    ResetCameraFlags();
}

void CartExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kCartRangeSq)) return;
    TaskWork* tw = task->work;
    if (!IsMineCartAvailable(Route(tw))) {
        // An unavailable cart also gives up its dynamic collision, which an earlier frame may have
        // switched on.
        tw->flags &= static_cast<uint16_t>(~kTaskDynamicCollision);
        return;
    }
    DrawCart(task);
    // Read before the step, so the frame on which boarding starts still registers its collision;
    // later frames do not.
    const bool waiting = CartRideOf(tw) == kCartWaiting;
    switch (CartRideOf(tw)) {
    case kCartWaiting: Wait(task); break;
    case kCartBoarding: Board(task); break;
    default: Ride(task); break;
    }
    if (waiting) RegisterCollision(tw);
    if (FindPlayerInSphere(&tw->position, 50.0f) != 0) tw->flags |= kTaskDynamicCollision;
    else tw->flags &= static_cast<uint16_t>(~kTaskDynamicCollision);
}

// ---- the door ----

float& DoorSpeed(TaskWork* tw) { return tw->workFloatB; }

void DrawDoor(Task* task) {
    TaskWork* tw = task->work;
    const ObjectNode* frame = Orlumbra.objects[kDoorFrameObject];
    const ObjectNode* left = Orlumbra.objects[kDoorLeftObject];
    const ObjectNode* right = Orlumbra.objects[kDoorRightObject];
    if (frame == nullptr || left == nullptr || right == nullptr) return;
    SetTexlist(Orlumbra.texlists[kOlObjectTexlist]);
    // Paired with RestoreZCompare at the end. The early return for missing parts comes before it,
    // so the setting cannot be left behind.
    SetDefaultZCompare(3);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    DrawModel(static_cast<Model*>(frame->model));
    const auto angle = static_cast<int32_t>(CartDoorAngle(tw));
    // The wings turn by opposite angles, each about its own node's position, which serves as the
    // hinge.
    for (const auto& [wing, turn] : {std::pair{left, -angle}, std::pair{right, angle}}) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, wing->position.x, wing->position.y, wing->position.z);
        if (turn != 0) kvRotateY(nullptr, turn);
        DrawModel(static_cast<Model*>(wing->model));
        kvPopMatrix1();
    }
    kvPopMatrix1();
    RestoreZCompare();
}

void DoorExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kCartRangeSq)) return;
    TaskWork* tw = task->work;
    float& a = CartDoorAngle(tw);
    float& v = DoorSpeed(tw);
    uint8_t& state = CartDoorStateOf(tw);
    switch (state) {
    case kCartDoorOpening:
        // Gains 40 a frame for the first 60 percent of the quarter turn, then loses 22 a frame but
        // keeps at least 50, so the door still arrives. From rest it passes 9830.4 on frame 22 at
        // a speed of 880, and reaches 16384 on frame 31.
        v = a < 9830.4f ? (v + 40.0f > 4096.0f ? 4096.0f : v + 40.0f) : (v - 22.0f < 50.0f ? 50.0f : v - 22.0f);
        a += v;
        // The speed is kept from one swing to the next, so a reversed door may first run on the
        // old way. This holds it at its stop until the speed changes sign.
        if (a < 0.0f) a = 0.0f;
        if (a > 16384.0f) {
            a = 16384.0f;
            state = kCartDoorOpen;
        }
        break;
    case kCartDoorOpen: a = 16384.0f; break;
    case kCartDoorClosing:
        // The mirror of opening: 6553.6 is what remains of the quarter turn after 60 percent has
        // been closed.
        v = a > 6553.6f ? (v - 40.0f < -4096.0f ? -4096.0f : v - 40.0f) : (v + 22.0f > -50.0f ? -50.0f : v + 22.0f);
        a += v;
        if (a < 0.0f) {
            a = 0.0f;
            state = kCartDoorClosed;
        } else if (a > 16384.0f) {
            a = 16384.0f;
        }
        break;
    default: a = 0.0f; break;
    }
    const bool passing = IsMineCartPassing(tw) != 0;
    if (state == kCartDoorOpening || state == kCartDoorOpen) {
        if (!passing) state = kCartDoorClosing;
    } else {
        if (passing) state = kCartDoorOpening;
        // The boxes are registered only for a closed or closing door, so an opening one lets the
        // cart through.
        RegisterCollision(tw);
    }
    if (FindPlayerInSphere(&tw->position, 150.0f) != 0) tw->flags |= kTaskDynamicCollision;
    else tw->flags &= static_cast<uint16_t>(~kTaskDynamicCollision);
    DrawDoor(task);
}

} // namespace

PlayerYaw CartRiderYaw(float x, float z) {
    // The minus sign is there because a positive yaw turns +x toward -z: an axis of (0, -1) gives
    // atan2(1, 0), a quarter turn.
    return PlayerYaw::FromHeading(Heading::OfObjectX(ObjectYaw(AngleOfAtan2(-z, x))));
}

bool IsOverCartSeat(const Vec3& local) {
    // Height is ignored, so this is a circle seen from above; a point exactly on its edge is
    // outside.
    const float dx = local.x - kSeatX, dz = local.z - kSeatZ;
    return dx * dx + dz * dz < kSeatRadiusSq;
}

int32_t IsMineCartPassing(TaskWork* door) {
    if (MineCartRunning == 0) return 0;
    const TaskWork* p = PlayerTaskWorks[FindNearestPlayer(&door->position)];
    if (p == nullptr) return 0;
    const float dx = p->position.x - door->position.x, dy = p->position.y - door->position.y,
                dz = p->position.z - door->position.z;
    // Within 30 units, height included. The distance is to the nearest player, not to the cart.
    return dx * dx + dy * dy + dz * dz < 900.0f ? 1 : 0;
}

void MineCartMain(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, kCartShapes, 5, 4);
    task->destructor = ClearRunning;
    const auto route = static_cast<int32_t>(tw->scale.x);
    // Clamped because it indexes both the actions and kRouteEnds: -1 becomes 0 and 5 becomes 2.
    Route(tw) = static_cast<uint8_t>(route < 0 ? 0 : route > 2 ? 2 : route);
    Matrix m{};
    if (RouteMatrix(tw, 0.0f, &m)) {
        // Puts the waiting cart where the ride will begin, so it does not jump when Ride takes
        // over. If the route cannot be read, the placement's own pose is kept.
        tw->position = {m.m[12], m.m[13], m.m[14]};
        tw->rotation.y = static_cast<int32_t>(std::atan2(-m.m[2], m.m[0]) * 65536.0f / 6.2831855f);
    }
    CartFrame(tw) = LastFrameOf(Orlumbra.actions[kBoardingAction]);
    CartRideOf(tw) = kCartWaiting;
    Latch(tw) = 0;
    CartFrames(tw) = 0;
    WheelAngle(tw) = 0;
    tw->mode = 1;
    task->display = DrawCart;
    task->exec = CartExec;
}

void MineCartDoorMain(Task* task) {
    TaskWork* tw = task->work;
    AttachObjectNode(task, Orlumbra.objects[kDoorFrameObject], 0x40000000, true);
    task->destructor = ReleaseDynamicObjectClear;
    InitCollision(task, kDoorShapes, 2, 4);
    if (tw->collision != nullptr) SetCollisionRadius(tw->collision, 150.0f);
    const bool passing = IsMineCartPassing(tw) != 0;
    // A door created while a cart passes starts fully open instead of swinging in the rider's way.
    CartDoorAngle(tw) = passing ? 16384.0f : 0.0f;
    CartDoorStateOf(tw) = passing ? kCartDoorOpen : kCartDoorClosed;
    DoorSpeed(tw) = 0.0f;
    tw->mode = 1;
    task->display = DrawDoor;
    task->exec = DoorExec;
}
