/*
 * Drives a ring of cars around a closed path, each holding its distance from the car ahead and
 * braking for player 0. RushvaneTrafficExec measures where the player is along the loop and how
 * far from it he stands, puts both in globals, and then runs the cars as child tasks that read
 * them. A car's pass draws it, moves it to its stored distance, updates riders, ground and
 * contact, and then works out the speed and distance for the next pass. That last step is
 * UpdateCarSpeed in normal driving and UpdateCarEmergencyStop during a hard stop. Cars point at
 * one another's work, so they are made and destroyed as a group.
 */
#include "stages/rushvane/traffic.h"
#include "stages/common/address_word.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_fog.h"
#include "core/frame.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/math/angles.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/path.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/platform_carry.h"
#include "stages/common/collision_rows.h"

// Kind, start distance and sideways lane shift. The start distances must rise from entry to entry,
// because each car follows the next one: entry 0 at 500 follows entry 1 at 1000, a gap of 500.
const RushvaneCarSlot RushvaneCarSlots[kRushvaneCarCount] = {
    {2, 500.0f, 2.7f},  {3, 1000.0f, 0.9f},  {0, 1500.0f, -2.4f}, {1, 2000.0f, -0.6f}, {2, 2500.0f, 0.0f},
    {1, 3050.0f, 0.0f}, {3, 3350.0f, -0.9f}, {3, 3500.0f, 0.9f},  {0, 4020.0f, 0.0f},
};

RushvaneCarKind RushvaneCarKinds[4] = {
    {nullptr, nullptr, nullptr, kRushvaneCarTopSpeed},
    {nullptr, nullptr, nullptr, kRushvaneCarTopSpeed},
    {nullptr, nullptr, nullptr, kRushvaneCarTopSpeed},
    {nullptr, nullptr, nullptr, kRushvaneCarTopSpeed},
};

// This and RushvanePlayerLoopOffset are refreshed before the cars run. They keep their last values
// when there is no path or no player.
float RushvanePlayerLoopDistance = 0.0f;
TexList* RushvaneGlareTexlist = nullptr;
int32_t RushvanePlayerLoopOffset = 0;

namespace {

// A car starts to follow when the gap falls below speed * factor + margin. At speed 2 that is 2 *
// 95 + 55 = 245, and 265 for kind 2, whose body shape is also the longest.
constexpr float kFollowFactor[4] = {95.0f, 95.0f, 105.0f, 95.0f};
constexpr float kFollowMargin = 55.0f;

// A stretch of the loop with its own target speed; both ends are excluded.
struct SpeedZone {
    float from, to, speed;
};
constexpr SpeedZone kZones[4] = {
    {6200.0f, 7000.0f, 3.2f}, {1950.0f, 2950.0f, 3.5f}, {4250.0f, 5000.0f, 2.6f}, {0.0f, 900.0f, 2.6f}};

constexpr int32_t kPlayerLaneReach = 18;
constexpr float kPlayerAhead = 50.0f;
constexpr float kScreechSpeed = 1.5f;
// Limits on the speed change of one pass. The brake light threshold is just below zero, so tiny
// corrections don't light the lamps.
constexpr float kMaxAcceleration = 0.08f, kMaxBraking = -0.9f, kBrakeLightThreshold = -0.001f;
constexpr uint16_t kBrakeLightFrames = 15;
constexpr float kStopBraking = 0.02f;
constexpr int32_t kDipLimit = 2048, kDipStep = 40, kDipRecover = 200;
constexpr float kHornFrame = 20.0f, kStopEnd = 50.0f;
constexpr float kHumReach = 200.0f;
constexpr float kLeanLimit = 6.0f, kLeanReturn = 0.3f;
constexpr uint16_t kPlayerNear = 0x0100, kCarCleared = 0x0200;
constexpr uint16_t kCarHit = 0x0008;
constexpr uint16_t kPlayerShoved = 0x0004;
constexpr uint32_t kCarLandFlags = 0x8000000u;
constexpr uint8_t kCarCollisionKind = 4;
constexpr uint8_t kCarCreateFlags = kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork;
constexpr float kTwoPi = 6.2831855f;

int32_t ToAngle(float radians) { return static_cast<int32_t>(radians * 65536.0f / kTwoPi); }

const PathData* LoopOf(Task* manager) { return static_cast<const PathData*>(manager->work->workPtrB); }
uint32_t& KeyOf(Task* manager) { return manager->work->workWordA; }
uint32_t StageKey() { return static_cast<uint32_t>(CurrentLevel) * 256u + static_cast<uint32_t>(CurrentAct); }

// The car's bits for the emergency stop, the hum being wanted and the hum playing share this one
// byte, so change them with masks and don't assign the whole byte once the car runs.
int8_t& CarBits(TaskWork* tw) { return tw->mode; } // the mode byte holds the car's bits
uint8_t CarKind(const TaskWork* tw) { return static_cast<uint8_t>(tw->spareByteB & 3); }
uint16_t& BrakeLightFrames(TaskWork* tw) { return tw->spareWord; }
float& Lean(TaskWork* tw) { return tw->objectFloat; }
// On a car workPtrB holds its ground node, while on the manager the same field holds the path, so
// LoopOf must be given the manager and LandNode a car.
AddressWord<ObjectNode> LandNode(TaskWork* tw) { return AddressWord<ObjectNode>(tw->workPtrB); }
// A car's motion work: where it stood last pass, and its emergency stop.
struct CarMotionWork {
    Vec3 previousPosition;
    int32_t noseDip;
    float stopTimer;
};
static_assert(sizeof(CarMotionWork) == 20);
// Its small work: the wheels' motion frame.
struct CarWheelWork {
    float frame;
};
Vec3& PreviousPosition(Task* car) { return car->motionWork->As<CarMotionWork>()->previousPosition; }
float& WheelFrame(Task* car) { return car->smallWork->As<CarWheelWork>()->frame; }
const PathData* CarLoop(Task* car) { return car->parent != nullptr ? LoopOf(car->parent) : nullptr; }
// Distances along the loop wrap at the length of the loop the cars follow.
float CarLoopLength(Task* car) {
    const PathData* loop = CarLoop(car);
    return loop != nullptr ? loop->totalLength : kRushvaneLoopLength;
}

// The yaw that points a car's front (its -x) along a path direction.
int32_t YawAlong(const Vec3& d) { return (16384 - ToAngle(std::atan2(d.x, d.z))) & 0xFFFF; }

void PublishCarry(Task* car, int32_t yawStep, const Vec3& move) { PublishPlatformMove(car, move, yawStep); }

// Player 0's position about the car turned by minus this frame's yaw change,
// less the position itself: how far a rider is swung by the car's turn.
Vec3 RiderTurn(const Vec3& carPos, int32_t yawStep) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr || yawStep == 0) return {0.0f, 0.0f, 0.0f};
    const float ox = p->position.x - carPos.x, oz = p->position.z - carPos.z;
    const float c = kvCos(-yawStep), s = kvSin(-yawStep);
    return {ox * c + oz * s - ox, 0.0f, -ox * s + oz * c - oz};
}

// Light points in the car's frame by kind: left and right head lights, then brake lights.
constexpr Vec3 kHeadLights[4][2] = {{{-21.51f, 7.0f, 9.0f}, {-21.5f, 7.0f, -9.0f}},
                                    {{-18.51f, 5.3f, 7.8f}, {-18.5f, 5.3f, -7.8f}},
                                    {{-20.01f, 8.5f, 8.5f}, {-20.0f, 8.5f, -8.5f}},
                                    {{-16.01f, 8.0f, 6.2f}, {-16.0f, 8.0f, -6.2f}}};
constexpr Vec3 kBrakeLights[4][2] = {{{24.9f, 8.0f, 7.6f}, {24.9f, 8.0f, -7.6f}},
                                     {{19.8f, 9.0f, 7.8f}, {19.8f, 9.0f, -7.8f}},
                                     {{23.8f, 7.2f, 8.3f}, {23.8f, 7.2f, -8.3f}},
                                     {{16.0f, 8.3f, 5.8f}, {16.0f, 8.3f, -5.8f}}};
constexpr SpriteFrame kGlareFrame = {64, 64, 32, 32, 0, 0, 255, 255, 0, 0};
constexpr uint32_t kGlareAttributes = 34;
constexpr BlendFactor kBlendOne = BlendFactor::One, kBlendSource = BlendFactor::SrcAlpha, kBlendInverse = BlendFactor::InvSrcAlpha;
// The pose of the car being drawn in the world, without the view.
Matrix CarMatrix;

// The car's pose onto a matrix (null: the current one): position, path
// angles, yaw, lean and, while stopping hard, the nose dip.
void ApplyCarPose(Task* task, Matrix* m) {
    TaskWork* tw = task->work;
    kvTranslate(m, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(m, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(m, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(m, tw->rotation.y);
    if (const int32_t lean = DegreesToAngle(Lean(tw))) kvRotateX(m, lean);
    if (CarBits(tw) & kCarEmergencyStop) kvRotateZ(m, CarNoseDip(task));
}

// The car's front (its -x) as the car matrix turns it, and the unit
// vector from the camera to the car.
float FacingCamera(const TaskWork* tw) {
    Vec3 front{-1.0f, 0.0f, 0.0f};
    // Works on a copy, because DrawGlares still needs the translation in CarMatrix.
    Matrix turn = CarMatrix;
    kvClearTranslation(&turn);
    kvTransformVector(&turn, &front, &front);
    Vec3 v{tw->position.x - CameraData.position.x, tw->position.y - CameraData.position.y,
           tw->position.z - CameraData.position.z};
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len <= 0.0f) return 0.0f;
    const float flen = std::sqrt(front.x * front.x + front.y * front.y + front.z * front.z);
    if (flen <= 0.0f) return 0.0f;
    return (front.x * v.x + front.y * v.y + front.z * v.z) / (len * flen);
}

// Draws two additive sprites that face the camera, each pulled towards it by toCamera units so the
// car's body doesn't cover them. Blend, material and fog are shared drawing state and are put back
// at the end, or whatever is drawn next would inherit them.
void DrawGlares(const Vec3 (&points)[2], float toCamera, float size, const ColorF& colour) {
    Sprite glare{{0.0f, 0.0f, 0.0f}, 0.2f, 0.2f, 0, RushvaneGlareTexlist, &kGlareFrame};
    SetBlendMode(BlendSlot::Source, kBlendSource);
    SetBlendMode(BlendSlot::Destination, kBlendOne);
    ApplyMaterialColor(&colour);
    FogOff();
    for (const Vec3& local : points) {
        Vec3 p;
        kvTransformPoint(&CarMatrix, &local, &p);
        Vec3 d{CameraData.position.x - p.x, CameraData.position.y - p.y, CameraData.position.z - p.z};
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (len > 0.0f) p = {p.x + d.x / len * toCamera, p.y + d.y / len * toCamera, p.z + d.z / len * toCamera};
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, p.x, p.y, p.z);
        // Taking on the camera's yaw and then its pitch turns the flat sprite square to the view.
        if (CameraView != nullptr) {
            if (CameraView->rotation.y) kvRotateY(nullptr, CameraView->rotation.y);
            if (CameraView->rotation.x) kvRotateX(nullptr, CameraView->rotation.x);
        }
        kvScale(nullptr, size, size, size);
        LateDrawWorldSprite(&glare, SpriteInModel{}, 0, kGlareAttributes, 0);
        kvPopMatrix1();
    }
    ResetMaterial();
    FogOn();
    SetBlendMode(BlendSlot::Source, kBlendSource);
    SetBlendMode(BlendSlot::Destination, kBlendInverse);
}

// The loop ends only because destroying a task takes it off the manager's child list.
void DestroyCars(Task* manager) {
    while (manager->firstChild != nullptr) DestroyTask(manager->firstChild);
}

} // namespace

// A car's scale is not a size: x holds the distance along the loop, y the speed and z the top
// speed. UpdateCarSpeed reads x and y of the car ahead directly.
float& CarDistance(TaskWork* tw) { return tw->scale.x; }
float& CarSpeed(TaskWork* tw) { return tw->scale.y; }
AddressWord<TaskWork> CarAhead(TaskWork* tw) { return AddressWord<TaskWork>(tw->workPtrA); }
float& CarStopTimer(Task* car) { return car->motionWork->As<CarMotionWork>()->stopTimer; }
int32_t& CarNoseDip(Task* car) { return car->motionWork->As<CarMotionWork>()->noseDip; }

// The wrap covers a leader that has already passed the start of the loop. With a length of 7000,
// own 6900 and ahead 100 give -6800 + 7000 = 200.
float RushvaneCarGap(float own, float ahead, float loopLength) {
    const float gap = ahead - own;
    return gap < 0.0f ? gap + loopLength : gap;
}

// Takes the speed of the first zone that holds the distance, or the top speed outside them, and
// then lowers it when the car ahead is close and slower than that.
float RushvaneCarTargetSpeed(int kind, float distance, float speed, float gap, float aheadSpeed) {
    float target = kRushvaneCarTopSpeed;
    for (const SpeedZone& z : kZones) {
        if (distance > z.from && distance < z.to) {
            target = z.speed;
            break;
        }
    }
    // Aims slightly below the leader's speed so the gap opens again: at gap 100 behind a car doing
    // 2, the target is 1.92. A tiny gap makes the target strongly negative, which UpdateCarSpeed
    // limits to its hardest braking.
    if (gap < speed * kFollowFactor[kind & 3] + kFollowMargin && target > aheadSpeed) target = aheadSpeed - 8.0f / gap;
    return target;
}

// ---- the manager ----

void StartRushvaneTraffic(Task* task) {
    TaskWork* tw = task->work;
    tw->subMode = 0;
    tw->spareWord = 0;
    CreateRushvaneCars(task);
    task->exec = RushvaneTrafficExec;
    task->destructor = RushvaneTrafficDestroy;
}

// Makes the cars from last to first, so the car each one follows already exists when it is linked.
void CreateRushvaneCars(Task* manager) {
    const PathData* loop = LoopOf(manager);
    Task* first = nullptr; // the car made last: car n + 1 while car n is made
    Task* eight = nullptr;
    for (int n = kRushvaneCarCount - 1; n >= 0; --n) {
        const RushvaneCarSlot& slot = RushvaneCarSlots[n];
        Task* car = CreateChildTask(kCarCreateFlags, RushvaneCarInit, manager);
        // A car that can't be made is left out of the ring: first still points to the last one
        // made, so the next car follows that instead.
        if (car == nullptr || car->work == nullptr) continue;
        TaskWork* tw = car->work;
        // A new car drives: the emergency-stop bit is for a player just
        // ahead of it, and a car started with it set would crawl to a halt,
        // nose down and without brake lights, and honk at nobody.
        CarBits(tw) = 0;
        tw->subMode = static_cast<uint8_t>(n);
        tw->spareByteB = slot.kind;
        tw->spareWord = 0;
        CarDistance(tw) = slot.start;
        // scale.z keeps the top speed as the upper limit for UpdateCarSpeed, and the car starts at
        // that speed.
        CarSpeed(tw) = tw->scale.z = RushvaneCarKinds[slot.kind].topSpeed;
        CarAhead(tw) = first != nullptr ? first->work : nullptr;
        if (eight == nullptr) eight = car;
        if (loop != nullptr) {
            PathSample s{};
            s.distance = slot.start;
            GetPathPosition(loop, &s);
            tw->position = s.position;
            tw->rotation.y = 16384 - ToAngle(std::atan2(s.direction.x, s.direction.z));
        }
        first = car;
    }
    // The ring closes: the last car (8) follows car 0.
    if (eight != nullptr && first != nullptr && eight != first) CarAhead(eight->work) = first->work;
}

void RushvaneTrafficExec(Task* task) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (const PathData* loop = LoopOf(task); loop != nullptr && p != nullptr) {
        const float pos[3] = {p->position.x, p->position.y, p->position.z};
        float nearest[3] = {0.0f, 0.0f, 0.0f};
        float along = 0.0f;
        FindNearestPathPoint(loop, pos, nearest, &along);
        RushvanePlayerLoopDistance = along;
        const float dx = pos[0] - nearest[0], dy = pos[1] - nearest[1], dz = pos[2] - nearest[2];
        // Cut to a whole number, so the test against kPlayerLaneReach accepts distances below 18.
        // It is measured from the path itself and not from a car's lane.
        RushvanePlayerLoopOffset = static_cast<int32_t>(std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    RunChildTasks(task);
    // Once the level and act no longer match the manager's stored key, the cars go. This waits
    // until the children have run, so the child list isn't emptied while it is being walked.
    if (StageKey() != KeyOf(task)) DestroyCars(task);
}

void RushvaneTrafficDestroy(Task* task) { DestroyCars(task); }

// ---- a car ----

void RushvaneCarInit(Task* task) {
    TaskWork* tw = task->work;
    const RushvaneCarKind& kind = RushvaneCarKinds[CarKind(tw)];
    if (kind.land != nullptr) {
        // The node gives riders a surface to stand on. The car owns it and gives it back in
        // RushvaneCarDestroy; if none can be had, the car still drives, just without that ground.
        if (ObjectNode* node = AllocDynamicObject()) {
            node->flags = 0x14;
            node->scale = {1.0f, 1.0f, 1.0f};
            node->rotation[0] = tw->rotation.x;
            node->rotation[1] = tw->rotation.y;
            node->rotation[2] = tw->rotation.z;
            node->position = tw->position;
            node->model = kind.land->model;
            node->child = node->sibling = nullptr;
            LandNode(tw) = node;
            RegisterDynamicCollision(kCarLandFlags, task, node);
        }
    }
    const uint8_t k = CarKind(tw);
    constexpr float kBodyLength[4] = {30.0f, 30.0f, 40.0f, 30.0f};
    constexpr Vec3 kCabCentre[4] = {{-14.0f, 4.0f, 0.0f}, {-13.0f, 3.0f, 0.0f}, {-12.0f, 10.5f, 0.0f}, {-12.0f, 4.0f, 0.0f}};
    constexpr Vec3 kCabSize[4] = {{11.5f, 4.0f, 4.0f}, {10.0f, 3.0f, 4.0f}, {12.0f, 10.5f, 4.0f}, {10.0f, 4.0f, 4.0f}};
    // The order matters: UpdateCarContact looks for entry 1, the cab, so contact with the long
    // body capsule doesn't throw a player.
    const CollisionEntry shapes[2] = {
        WithPerFrameFlags({0, kShapeCapsule, 0x70, 0, 0x400, {-10.0f, -14.0f, 0.0f}, kBodyLength[k], 25.0f, 0.0f, 0x4000, {0, 0, 0}}, 0x2C),
        WithPerFrameFlags({0, kShapeUprightCylinder, 0x03, 0, 0x400, kCabCentre[k], kCabSize[k].x, kCabSize[k].y, kCabSize[k].z, 0, {0, 0, 0}}, 0x2C),
    };
    InitCollision(task, shapes, 2, kCarCollisionKind);
    task->exec = RushvaneCarExec;
    task->display = RushvaneCarDisplay;
    task->destructor = RushvaneCarDestroy;
}

void RushvaneCarExec(Task* task) {
    TaskWork* tw = task->work;
    // Starts the pass with no carry; AddCarRiderTurn publishes the real one after the car has
    // moved.
    PublishCarry(task, 0, {0.0f, 0.0f, 0.0f});
    // Must be saved before FollowCarPath, since AddCarRiderTurn takes the car's move as the
    // difference from this position.
    PreviousPosition(task) = tw->position;
    DrawRushvaneCar(task);
    FollowCarPath(task);
    AddCarRiderTurn(task);
    UpdateCarContact(task);
    tw->flags &= static_cast<uint16_t>(~kCarCleared);
    // Just one of the two runs in a pass. Both advance the distance, so running both would move
    // the car twice.
    if (CarBits(tw) & kCarEmergencyStop) UpdateCarEmergencyStop(task);
    else UpdateCarSpeed(task);
    UpdateCarEngineSound(task);
    RegisterCollision(tw);
}

// Places the car at the distance worked out on the previous pass. Its yaw chases the path
// direction, and the turn it makes also feeds the riders and the body lean.
void FollowCarPath(Task* task) {
    TaskWork* tw = task->work;
    const PathData* loop = CarLoop(task);
    if (loop == nullptr) return;
    PathSample s{};
    s.distance = CarDistance(tw);
    GetPathPosition(loop, &s);
    const float speed = CarSpeed(tw), d = CarDistance(tw);
    // The turn limit grows with speed, so a standing car doesn't turn. At speed 3 it is 1.41
    // degrees a pass, or 2.01 between 4200 and 5000.
    const float degrees = (d > 4200.0f && d < 5000.0f) ? speed * 0.67f : speed * 0.47f;
    const int32_t oldYaw = tw->rotation.y;
    const int32_t newYaw = static_cast<int32_t>(AngleApproach(oldYaw, YawAlong(s.direction), DegreesToAngle(degrees)));
    tw->rotation.y = newYaw;
    tw->rotation.x = s.angleX;
    tw->rotation.z = s.angleZ;
    const int32_t change = newYaw - oldYaw;
    // Left here for AddCarRiderTurn, which reads the first record to work out the rider's move.
    if (task->extWork != nullptr) for (PlayerCarryRecord& r : task->extWork->Carries()) r.rotationStep[1] = change;
    const float lane = RushvaneCarSlots[tw->subMode % kRushvaneCarCount].lane;
    // The lane shift follows the car's own yaw, which may lag the path in a bend.
    tw->position = {s.position.x - kvSin(newYaw) * lane, s.position.y, s.position.z - kvCos(newYaw) * lane};
    // Turns the yaw change into signed degrees across the wrap: -182 becomes 65354, about 359
    // degrees, and then -1.
    float c = static_cast<float>(static_cast<uint16_t>(change)) * 360.0f / 65536.0f;
    if (c > 180.0f) c -= 360.0f;
    float& lean = Lean(tw);
    // A steady turn of 1 degree a pass adds 0.8 and loses 0.3, so the lean builds by 0.5 until it
    // holds at 6 - 0.3 = 5.7. On a straight it runs back to zero, and the last 0.3 snaps to zero
    // so it can't flicker around it.
    lean = std::clamp(lean + 0.8f * c, -kLeanLimit, kLeanLimit);
    lean = std::fabs(lean) <= kLeanReturn ? 0.0f : lean - std::copysign(kLeanReturn, lean);
}

// Gives riders the car's whole move for this pass: the change of position plus the swing caused by
// its turn.
void AddCarRiderTurn(Task* task) {
    TaskWork* tw = task->work;
    if (task->extWork == nullptr) return;
    const int32_t step = task->extWork->Carry(0).rotationStep[1];
    const Vec3 turn = RiderTurn(tw->position, step);
    const Vec3& before = PreviousPosition(task);
    const Vec3 move{turn.x + tw->position.x - before.x, turn.y + tw->position.y - before.y,
                    turn.z + tw->position.z - before.z};
    PublishCarry(task, step, move);
}

// The car throws the player along its yaw less an eighth of a turn: forward
// when he faces within a quarter turn of that way, else backward with him
// turned about, so he keeps his back or his front to where he flies.
void PushPlayerFromCar(Task* car, int32_t slot) {
    TaskWork* p = PlayerTaskWorks[slot];
    if (p == nullptr) return;
    PlayerYaw along = PlayerYaw::AlongObjectX(ObjectYaw(car->work->rotation.y).Turned(-0x2000));
    float push = 2.7f;
    // More than a quarter turn off: the heading and the push are both reversed, which leaves the
    // direction of flight unchanged.
    if (std::abs(TurnBetween(along, PlayerYaw(p->rotation.y))) > 0x4000) {
        along = along.Reversed();
        push = -2.7f;
    }
    const Vec3 speed{push, 2.4f, 0.0f};
    SetPlayerSpeedAndAngle(static_cast<uint8_t>(slot), &speed, {0, Heading::FromPlayerYaw(along), 0}, 60);
    p->position.y += 1.0f;
    PlaySound(kCarPushSound, nullptr, 0, 0);
}

// Moves the ground node to the new pose, throws a player hit by the cab, and marks whether a
// player is near. It runs after FollowCarPath so the ground matches the car's position in this
// pass.
void UpdateCarContact(Task* task) {
    TaskWork* tw = task->work;
    if (ObjectNode* node = LandNode(tw)) {
        node->position = tw->position;
        node->rotation[0] = tw->rotation.x;
        node->rotation[1] = tw->rotation.y;
        node->rotation[2] = tw->rotation.z;
    }
    const CollisionInfo* ci = tw->collision;
    const float speed = CarSpeed(tw);
    // A throw needs a moving car, a hit on the cab entry, and an other side that has an owner and
    // is of kind 0. The owner's work then gives the player slot.
    if (ci != nullptr && speed > 0.5f && (tw->flags & kCarHit) && ci->lastOwnEntry == 1 && ci->lastOther != nullptr &&
        ci->lastOther->kind == 0 && ci->lastOther->owner != nullptr) {
        const int32_t slot = PlayerSlotOf(ci->lastOther->owner->work);
        const TaskWork* p = PlayerTaskWorks[slot];
        const MotionWork* m = PlayerMotionWorks[slot];
        if (p != nullptr && m != nullptr) {
            const Vec3 v = PlayerMotion(m)->velocity;
            const float cp = kvCos(p->rotation.y), sp = kvSin(p->rotation.y);
            // The player's velocity is kept relative to his own facing, so it is turned into world
            // axes before it is taken from the car's. a and b are the x and z parts of the
            // difference.
            const float a = kvCos(tw->rotation.y) * speed - (cp * v.x + sp * v.z);
            const float b = -kvSin(tw->rotation.y) * speed - (cp * v.z - sp * v.x);
            const float r = a * a + b * b;
            // r is a squared speed, so the limits are 1 and about 1.41. A player standing still
            // before a car at 1.2 gives 1.44 and is thrown; at speed 3 it is 9, and the flag is
            // set as well.
            if (r > 1.0f) {
                PushPlayerFromCar(task, slot);
                if (r > 2.0f) PlayerTaskWorks[slot]->flags |= kPlayerShoved;
            }
        }
    }
    // The reach grows with the model's radius; without a ground model it is just 20.
    const float reach = LandNode(tw) != nullptr && LandNode(tw)->model != nullptr
                            ? static_cast<const Model*>(LandNode(tw)->model)->radius + 20.0f
                            : 20.0f;
    if (FindPlayerInSphere(&tw->position, reach)) tw->flags |= kPlayerNear;
    else tw->flags &= static_cast<uint16_t>(~kPlayerNear);
}

// Normal driving: picks a target from the zone, the car ahead and the player, moves the speed
// towards it, and advances the distance that FollowCarPath uses on the next pass.
void UpdateCarSpeed(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* ahead = CarAhead(tw);
    float& speed = CarSpeed(tw);
    float& distance = CarDistance(tw);
    const float length = CarLoopLength(task);
    // With no car ahead, an imaginary one half a loop away at this car's top speed stands in, so
    // the formulas need no special case.
    const float aheadDistance = ahead != nullptr ? ahead->scale.x : distance + length / 2;
    const float aheadSpeed = ahead != nullptr ? ahead->scale.y : tw->scale.z;
    const float gap = RushvaneCarGap(distance, aheadDistance, length);
    float target = RushvaneCarTargetSpeed(CarKind(tw), distance, speed, gap, aheadSpeed);
    if (RushvanePlayerLoopOffset < kPlayerLaneReach) {
        const float d = RushvanePlayerLoopDistance - distance;
        // The second test covers a player just past the loop's start while the car is near its
        // end: with a length of 7000, a car at 6980 and a player at 10 give -6970, below -6950, so
        // he is 30 ahead.
        if ((d > 0.0f && d < kPlayerAhead) || d < kPlayerAhead - length) {
            target = 0.0f;
            // Above this speed the car screeches and UpdateCarEmergencyStop takes over from the
            // next pass. A slower car just brakes towards a target of 0.
            if (speed > kScreechSpeed) {
                CarBits(tw) |= kCarEmergencyStop;
                PlaySound(kCarScreechSound, nullptr, 0, 0);
            }
        }
    }
    // Closes one hundredth of the difference per pass, or six hundredths when slowing. From 3
    // towards 2.6 that is -0.004 * 6 = -0.024, enough to light the brake lamps.
    float a = (target - speed) * 0.01f;
    if (a < 0.0f) a *= 6.0f;
    if (a > kMaxAcceleration) a = kMaxAcceleration;
    else if (a < kMaxBraking) {
        a = kMaxBraking;
        BrakeLightFrames(tw) = kBrakeLightFrames;
    } else if (a < kBrakeLightThreshold) BrakeLightFrames(tw) = kBrakeLightFrames;
    // The lower limit keeps a negative target from making the car reverse.
    speed = std::clamp(speed + a, 0.0f, tw->scale.z);
    distance += speed;
    if (distance > length) distance -= length;
}

// Slows by a fixed step, waits at a standstill, honks, and then hands the car back to
// UpdateCarSpeed. From speed 3 the slowing takes about 150 passes.
void UpdateCarEmergencyStop(Task* task) {
    TaskWork* tw = task->work;
    float& speed = CarSpeed(tw);
    int32_t& dip = CarNoseDip(task);
    float& timer = CarStopTimer(task);
    if (speed != 0.0f) {
        speed -= kStopBraking;
        // The limit is applied before the step, so the dip settles at 2048 + 40 = 2088, about 11.5
        // degrees.
        dip = std::min(dip, kDipLimit) + kDipStep;
        if (speed < 0.0f) {
            speed = 0.0f;
            timer = 0.0f;
        }
    }
    // Not an else: on the pass where the speed reaches zero, the waiting part already runs once.
    if (speed == 0.0f) {
        if (dip > 0) dip = std::max(dip - kDipRecover, 0);
        timer += 1.0f;
        // The timer counts whole passes, so the exact test for the horn at 20 holds once per stop.
        // If the player is still in the way when the bit clears, the car stays put, because its
        // target is 0 and its speed too low to screech again.
        if (timer > kStopEnd) {
            timer = 0.0f;
            CarBits(tw) &= static_cast<uint8_t>(~kCarEmergencyStop);
        } else if (timer == kHornFrame) {
            PlaySound(kCarHornSound, nullptr, 0, 0);
        }
    }
    const float length = CarLoopLength(task);
    float& distance = CarDistance(tw);
    distance += speed;
    if (distance > length) distance -= length;
}

// Keeps the hum going while player 0 is within 200 and the car isn't in an emergency stop. The
// playing bit makes start and stop happen on a change and not on each pass.
void UpdateCarEngineSound(Task* task) {
    TaskWork* tw = task->work;
    int8_t& bits = CarBits(tw);
    const TaskWork* p = PlayerTaskWorks[0];
    bool want = false;
    if (p != nullptr && !(bits & kCarEmergencyStop)) {
        const float dx = p->position.x - tw->position.x, dy = p->position.y - tw->position.y,
                    dz = p->position.z - tw->position.z;
        // Compares squares, 40000 for the reach of 200, which saves the square root.
        want = dx * dx + dy * dy + dz * dz < kHumReach * kHumReach;
    }
    if (want) bits |= kCarHumWanted;
    else bits &= static_cast<uint8_t>(~kCarHumWanted);
    if (!want && (bits & kCarHumPlaying)) {
        StopSoundByOwner(task);
        bits &= static_cast<uint8_t>(~kCarHumPlaying);
    } else if (want && !(bits & kCarHumPlaying)) {
        PlaySoundEx(kCarHumSound, task, 1, 0, -1, tw);
        bits |= kCarHumPlaying;
    }
}

// A car is drawn on the frame's last pass only, and only within the far
// view distance of the camera: in play and in a paused frame alike.
static bool CarDrawnThisPass(const TaskWork* tw) {
    if (LogicPassesLeft != 0) return false;
    const float dx = CameraData.position.x - tw->position.x, dy = CameraData.position.y - tw->position.y,
                dz = CameraData.position.z - tw->position.z;
    // The far distance is stored negative, so the sign is turned before use.
    const float far = -FogEmulationRangeA[1];
    return dx * dx + dy * dy + dz * dz <= far * far;
}

// Draws the car and then advances its wheels. The display routine alone leaves the wheel frame as
// it is.
void DrawRushvaneCar(Task* task) {
    TaskWork* tw = task->work;
    if (!CarDrawnThisPass(tw)) return;
    RushvaneCarDisplay(task);
    const RushvaneCarKind& kind = RushvaneCarKinds[CarKind(tw)];
    if (kind.action == nullptr || kind.action->motion == nullptr || task->smallWork == nullptr) return;
    float& frame = WheelFrame(task);
    // Wheel speed follows car speed: 3 units a pass move the motion on by 1.2 frames. Wrapping
    // keeps the frame below the motion's length.
    frame += CarSpeed(tw) * 0.4f;
    const float frames = static_cast<float>(kind.action->motion->frameCount);
    if (frames > 0.0f && frame >= frames) frame -= frames;
}

void RushvaneCarDisplay(Task* task) {
    TaskWork* tw = task->work;
    const RushvaneCarKind& kind = RushvaneCarKinds[CarKind(tw)];
    if (kind.action == nullptr || !CarDrawnThisPass(tw)) return;
    // The glares read the car's pose in the world (its front against the
    // camera's position, its lights' world points) and are drawn in the view
    // like any world sprite, so they are placed before the car's own level.
    kvLoadIdentity(&CarMatrix);
    ApplyCarPose(task, &CarMatrix);
    DrawCarHeadlightGlare(task);
    DrawCarBrakeLightGlare(task);
    kvPushMatrix(nullptr);
    // The same pose again, this time on the current matrix, which carries the view for the model.
    ApplyCarPose(task, nullptr);
    if (kind.texlist != nullptr) SetTexlist(kind.texlist);
    DrawAction(kind.action, task->smallWork != nullptr ? WheelFrame(task) : 0.0f);
    kvPopMatrix1();
}

// Unregisters the ground node before freeing it, so the collision list never points at a freed
// object, and stops the hum, which was started with this task as its owner.
void RushvaneCarDestroy(Task* task) {
    TaskWork* tw = task->work;
    if (ObjectNode* node = LandNode(tw)) {
        UnregisterDynamicCollision(task, node);
        FreeDynamicObject(node);
        LandNode(tw) = nullptr;
    }
    if (CarBits(tw) & kCarHumPlaying) StopSoundByOwner(task);
}

// The cube makes the glare fade quickly as the car turns away: facing the camera, d = 1 gives 1.1,
// while d = 0.5 gives 0.1.
float CarHeadlightIntensity(float d) {
    if (d < 0.0f) return 0.0f;
    const float x = 2.0f * (d - 0.5f);
    return x * x * x + 0.1f;
}

// Fades with the frames left as well as the angle: seen straight from behind, 14 frames left give
// 1.1 * 14 * 0.1 = 1.54, and 5 give 0.55.
float CarBrakeLightIntensity(float d, uint16_t framesLeft) {
    return d < 0.0f ? 0.0f : (d + 0.1f) * static_cast<float>(framesLeft) * 0.1f;
}

void DrawCarHeadlightGlare(Task* task) {
    const TaskWork* tw = task->work;
    // The sign is turned because FacingCamera is negative when the front points at the camera; the
    // brake lights use it as it is.
    const float i = CarHeadlightIntensity(-FacingCamera(tw));
    DrawGlares(kHeadLights[CarKind(tw)], 16.0f, 1.1f * i, {i, 1.0f, 1.0f, 0.95f});
}

void DrawCarBrakeLightGlare(Task* task) {
    TaskWork* tw = task->work;
    if (BrakeLightFrames(tw) == 0) return;
    // Counted down per drawing, and before the intensity is taken, so a fresh count of 15 is first
    // drawn as 14.
    --BrakeLightFrames(tw);
    const float i = CarBrakeLightIntensity(FacingCamera(tw), BrakeLightFrames(tw));
    DrawGlares(kBrakeLights[CarKind(tw)], 8.0f, 0.4f * i + 0.15f, {0.7f * i, 1.0f, 0.2f, 0.0f});
}
