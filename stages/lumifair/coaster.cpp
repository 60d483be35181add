/*
 * Runs the ride as one parent task and four car tasks that talk through the parent's mode and flag
 * byte. CoasterMain steps its own mode first and then runs the cars, so a car sees a new mode in
 * the same pass. Car 0 alone deals with the rider: it pulls the player in, sets the seated flag
 * that starts the ride, carries the player along and requests the launch. The first car to come
 * near the track end marks the parent as arrived. CoasterData must be bound before cars can move
 * or sparks appear.
 */
#include "stages/lumifair/coaster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/draw/model_drawers.h"
#include "core/draw/sprites.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/field_destructors.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/path.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

LumifairCoasterData CoasterData{};

namespace {

constexpr uint8_t kPropKind = 4;
// Compared with the other side's kind in TouchedByPlayer, so it has to equal the kind the player's
// collision carries.
constexpr uint8_t kPlayerKind = 0;
const CollisionEntry kTriggerShape = {0, kShapeSphere, 0x10, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};
const CollisionEntry kCarShape = {0, kShapeUprightCylinder, 0x77, 0, 0, {33.0f, 0, 0}, 10.0f, 35.0f, 0, 0, {0, 0, 0}};

constexpr int32_t kLoopSound = 76, kStartSound = 77, kArrivalSound = 85;
constexpr int32_t kLoopPriority = 1, kLoopVolume = 96, kLoopFrames = 3;
constexpr int32_t kRumbleFrames = 4;
constexpr uint8_t kActionPulledIn = 17, kActionSeated = 18;
constexpr Vec3 kLaunchVelocity{-1.2f, 1.5f, 0.0f};
constexpr float kPullInRate = 0.05f;
constexpr Vec3 kWheels[2] = {{9.3f, 8.3f, 5.0f}, {9.3f, 8.3f, -5.0f}};
constexpr uint8_t kSolidAgainAfter = 10;

constexpr SpriteFxParams kSparkParams = {1.0f, 0.95f, 0.1f, 0.95f, -0.1f, {}, {}, 1, 1, 1, 1};

// Car work: the index in spareWord (and its copy in spareByteA), a frame
// counter in spareByteB, the path distance in work word A and the pull-in
// step in the scale fields.
uint16_t& CarIndex(TaskWork* tw) { return tw->spareWord; }
uint8_t& CarCounter(TaskWork* tw) { return tw->spareByteB; }
Vec3& PullStep(TaskWork* tw) { return tw->scale; }

// Coaster work. A car keeps its pull-in step in the same scale fields, so these two must be given
// the coaster's work and not a car's.
int16_t& ArrivalTimer(TaskWork* tw) { return tw->spareHalf; }
float& Speed(TaskWork* tw) { return tw->scale.x; }

// Without a parent the answer is kCoasterSetUp, which no car step waits for, so the car does not
// advance on it.
int8_t CoasterModeOf(const Task* car) {
    return car->parent != nullptr && car->parent->work != nullptr ? car->parent->work->mode : static_cast<int8_t>(kCoasterSetUp);
}

// Gives a 16-bit yaw (65536 to the turn) plus a quarter turn. A direction along +z gives 0 + 16384
// = 16384, and one along +x gives 16384 + 16384 = 32768.
int32_t TrackYaw(float dx, float dz) {
    return 16384 + static_cast<int32_t>(std::atan2(dx, dz) * 65536.0f / (2.0f * std::numbers::pi_v<float>));
}

// Turns v about x by a, then about z by b (16-bit angles).
Vec3 TurnXZ(Vec3 v, int32_t ax, int32_t az) {
    const float cx = kvCos(ax), sx = kvSin(ax), cz = kvCos(az), sz = kvSin(az);
    const Vec3 a{v.x, v.y * cx - v.z * sx, v.y * sx + v.z * cx};
    return {a.x * cz - a.y * sz, a.x * sz + a.y * cz, a.z};
}

// Places the car on the path at its distance; false without a path.
bool PlaceOnPath(TaskWork* tw, bool turnedBack) {
    // The work is written only after the lookup succeeds, so on false the car keeps its old
    // position and angles.
    if (CoasterData.path == nullptr) return false;
    // A car that runs past the end of the track stays at its end.
    PathSample s{};
    // Only the sample is clamped; workFloatA itself can go on growing past the length.
    s.distance = std::min(tw->workFloatA, CoasterData.path->totalLength);
    if (!GetPathPosition(CoasterData.path, &s)) return false;
    tw->position = s.position;
    tw->rotation.x = s.angleX;
    tw->rotation.z = s.angleZ;
    // For a moving car the path's tilt is taken out of the direction, z angle first and then x,
    // before the yaw is measured from what remains.
    const Vec3 d = turnedBack ? TurnXZ(TurnXZ(s.direction, 0, -s.angleZ), -s.angleX, 0) : s.direction;
    tw->rotation.y = TrackYaw(d.x, d.z);
    return true;
}

bool NearTrackEnd(const TaskWork* tw) {
    const float dx = tw->position.x - kCoasterTrackEnd.x, dy = tw->position.y - kCoasterTrackEnd.y,
                dz = tw->position.z - kCoasterTrackEnd.z;
    // Comparing squares spares the root. At 7.5 units a pass, a track through the centre spends 20
    // units inside the sphere, so a car cannot step over it.
    return dx * dx + dy * dy + dz * dz < kCoasterTrackEndRadius * kCoasterTrackEndRadius;
}

// A wheel point turned by the car's rotations (z, then x, then y).
Vec3 WheelPoint(const TaskWork* tw, const Vec3& local) {
    Matrix m;
    kvLoadIdentity(&m);
    // The calls run y, x, z because the turn added last acts on the point first. The matrix holds
    // no translation, so the position is added at the end.
    kvRotateY(&m, tw->rotation.y);
    kvRotateX(&m, tw->rotation.x);
    kvRotateZ(&m, tw->rotation.z);
    Vec3 out{};
    kvTransformVector(&m, &local, &out);
    return {tw->position.x + out.x, tw->position.y + out.y, tw->position.z + out.z};
}

void ThrowSparks(const TaskWork* tw) {
    const Vec3 still{0, 0, 0};
    for (const Vec3& w : kWheels) {
        const Vec3 p = WheelPoint(tw, w);
        SpawnCoasterSpark(&p, &still, 0.5f);
    }
    if (Random01() > 0.5f) {
        const Vec3 p = WheelPoint(tw, kWheels[0]);
        SpawnCoasterSpark(&p, &still, 1.0f);
    }
}

void DrawCar(Task* task) {
    TaskWork* tw = task->work;
    // CoasterCarMain also calls this directly at the end of its step, so drawing is held back
    // until no logic passes are left.
    if (CoasterData.car == nullptr || LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateZXY(nullptr, tw->rotation.x, tw->rotation.y, tw->rotation.z);
    DrawObject(CoasterData.car);
    kvPopMatrix1();
}

void SetUpCar(Task* task) {
    TaskWork* tw = task->work;
    // The index arrives in the task flags. It is cut to 0 to 3 and the flags are then cleared, so
    // it cannot be taken for flag bits later.
    const uint16_t index = tw->flags & 3;
    tw->flags = 0;
    CarIndex(tw) = index;
    tw->spareByteA = static_cast<uint8_t>(index);
    task->display = DrawCar;
    InitCollision(task, &kCarShape, 1, kPropKind);
    // Car 0 starts furthest along, at 18 * 3 = 54, followed by 36, 18 and 0. kCoasterCars has to
    // match the number of rows in kCars.
    tw->workFloatA = kCoasterCarSpacing * static_cast<float>(kCoasterCars - 1 - index);
    PlaceOnPath(tw, false);
    tw->mode = 1;
}

void Board(Task* task) {
    TaskWork* tw = task->work;
    TaskWork* p = PlayerTaskWorks[0];
    // Every car comes through here but only car 0 goes on. While there is no player the counter
    // stands still, so the pull-in resumes where it stopped.
    if (CarIndex(tw) != 0 || p == nullptr) return;
    if (CarCounter(tw) < kCoasterBoardingFrames) {
        ++CarCounter(tw);
        p->position.x += PullStep(tw).x;
        p->position.y += PullStep(tw).y;
        p->position.z += PullStep(tw).z;
        return;
    }
    // The counter is 20 after the last pull step and 21 once the player is seated, so the request
    // and the flag below happen once.
    if (CarCounter(tw) > kCoasterBoardingFrames) return;
    ++CarCounter(tw);
    RequestPlayerAction(0, kActionSeated);
    if (CurrentCharacter == Character::Zibex) CoasterFlags(task->parent) |= kCoasterSeatedZibex;
    else if (CurrentCharacter == Character::Ryn) CoasterFlags(task->parent) |= kCoasterSeatedRyn;
}

void Ride(Task* task) {
    TaskWork* tw = task->work;
    TaskWork* coaster = task->parent->work;
    // Tests the position left by the previous pass; the car still makes this pass's move.
    // kCoasterArrived is 4, which is also the car's own launch step, so the car goes there next
    // whatever the coaster's mode is by then.
    if (NearTrackEnd(tw)) {
        coaster->mode = kCoasterArrived;
        tw->mode = kCoasterArrived;
    }
    tw->workFloatA += Speed(coaster);
    // Without a path the player is not moved and no sparks are thrown.
    if (!PlaceOnPath(tw, true)) return;
    if (CarIndex(tw) == 0) {
        SetPlayerPosition(0, tw->position.x, tw->position.y, tw->position.z);
        // Takes off the quarter turn that TrackYaw added, so the rider faces along the track.
        SetPlayerAngle(0, tw->rotation.x, PlayerYaw::FromHeading(Heading(tw->rotation.y - 16384)),
                       tw->rotation.z);
    }
    ThrowSparks(tw);
}

} // namespace

// Pass the coaster, not a car: in a car the same byte holds the copy of its index.
uint8_t& CoasterFlags(Task* coaster) { return coaster->work->spareByteA; }
float& CoasterCarDistance(Task* car) { return car->work->workFloatA; }

namespace {

// The four cars, car 0 leading; the index rides in the task flags.
const ChildTaskEntry kCars[] = {
    {CoasterCarMain, kTaskWork, 0, {0, 0, 0}, {0, 0, 0}, 0},
    {CoasterCarMain, kTaskWork, 1, {0, 0, 0}, {0, 0, 0}, 0},
    {CoasterCarMain, kTaskWork, 2, {0, 0, 0}, {0, 0, 0}, 0},
    {CoasterCarMain, kTaskWork, 3, {0, 0, 0}, {0, 0, 0}, 0},
    {nullptr, 0, 0, {0, 0, 0}, {0, 0, 0}, 0},
};

bool TouchedByPlayer(const TaskWork* tw) {
    const CollisionInfo* ci = tw->collision;
    return ci != nullptr && (ci->flags & kCollisionHit) && ci->lastOther != nullptr && ci->lastOther->kind == kPlayerKind;
}

} // namespace

void CoasterMain(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kCoasterSetUp:
        // Added rather than assigned, so a value already in scale.x when the task starts changes
        // the ride's speed.
        Speed(tw) += kCoasterBaseSpeed;
        tw->mode = kCoasterWaiting;
        InitCollision(task, &kTriggerShape, 1, kPropKind);
        task->destructor = DeleteTaskNow;
        CreateTasksFromObjectList(kCars, task);
        // Returns before the children are run, so the cars set themselves up on the next pass.
        return;
    case kCoasterWaiting:
        // Reads the outcome of an earlier registration before registering again. After the touch
        // the trigger is no longer registered.
        if (TouchedByPlayer(tw)) tw->mode = kCoasterBoarding;
        else RegisterCollision(tw);
        break;
    case kCoasterBoarding:
        if (CoasterFlags(task) & (kCoasterSeatedZibex | kCoasterSeatedRyn)) {
            tw->mode = kCoasterRiding;
            PlaySound(kStartSound, nullptr, 0, 0);
        }
        break;
    case kCoasterRiding:
        if (const TaskWork* p = PlayerTaskWorks[0]) {
            PlaySoundAt(kLoopSound, tw, kLoopPriority, kLoopVolume, kLoopFrames, p->position.x, p->position.y,
                        p->position.z);
        }
        // Asks on odd frames for 4 frames of rumble, so each request overlaps the next and the
        // rumble does not break up.
        if (FrameCount & 1) StartRumbleTimed(0, kRumbleFrames);
        break;
    case kCoasterArrived:
        // This replaces the arrived mode before the cars run again. The other cars can therefore
        // notice it only in the pass that set it, which requires them to run after the car that
        // arrived.
        tw->mode = kCoasterLeaving;
        StopSoundById(kLoopSound);
        PlaySound(kArrivalSound, nullptr, 0, 0);
        break;
    case kCoasterLeaving:
        // After 61 passes it still waits for the player to fall below 100. The track ends at 152,
        // so by then the player has dropped well clear of it.
        if (ArrivalTimer(tw) < kCoasterArrivalFrames) ++ArrivalTimer(tw);
        else if (PlayerTaskWorks[0] != nullptr && PlayerTaskWorks[0]->position.y < kCoasterLandingHeight)
            tw->mode = kCoasterDone;
        break;
    // Once done, the cars are no longer run from here either.
    default: return;
    }
    RunChildTasks(task);
}

void CoasterCarMain(Task* task) {
    TaskWork* tw = task->work;
    // Board and Ride use the parent's work without testing it, so this check must stay ahead of
    // them.
    if (task->parent == nullptr || task->parent->work == nullptr) return;
    const int8_t coaster = CoasterModeOf(task);
    switch (tw->mode) {
    case 0: SetUpCar(task); break;
    case 1:
        if (coaster != kCoasterBoarding) break;
        tw->mode = 2;
        if (CarIndex(tw) == 0 && PlayerTaskWorks[0] != nullptr) {
            const Vec3& p = PlayerTaskWorks[0]->position;
            // Measured once, which is enough because the car stands still while the player is
            // pulled in.
            PullStep(tw) = {(tw->position.x - p.x) * kPullInRate, (tw->position.y - p.y) * kPullInRate,
                            (tw->position.z - p.z) * kPullInRate};
            RequestPlayerAction(0, kActionPulledIn);
        }
        break;
    case 2:
        if (coaster == kCoasterRiding) tw->mode = 3;
        else Board(task);
        break;
    case 3:
        if (coaster == kCoasterArrived) tw->mode = 4;
        else Ride(task);
        break;
    case 4:
        if (CarIndex(tw) == 0) {
            RequestPlayerLaunch28(0, kLaunchVelocity.x, kLaunchVelocity.y, kLaunchVelocity.z);
            StartRumbleTimed(0, kRumbleFrames);
        }
        // Car 0 still holds 21 from boarding. Without the reset it would turn solid at once,
        // around the player it has just thrown out.
        CarCounter(tw) = 0;
        tw->mode = 5;
        break;
    case 5:
        // Counts from 0 to 11 before the first registration, then registers on each pass.
        if (CarCounter(tw) <= kSolidAgainAfter) ++CarCounter(tw);
        else RegisterCollision(tw);
        break;
    default: break;
    }
    DrawCar(task);
}

void SpawnCoasterSpark(const Vec3* position, const Vec3* velocity, float scale) {
    if (CoasterData.sparks == nullptr || CoasterData.sparks->group == nullptr) return;
    SpriteNode* n = AllocSprite(CoasterData.sparks->group, CoasterSparkUpdate);
    if (n == nullptr) return;
    n->position = *position;
    SpriteVelocity(n) = *velocity;
    n->scale = scale;
    // The start picture is random. A counter of 1.2 shows picture 1, while 3.4 is already past the
    // last picture and ends the spark on its first update.
    SpriteFrameCounter(n) = Random01() * 5.0f;
    // Picks 100 to 260 degrees, half a turn give or take 80, and converts it to 16-bit units:
    // about 18204 to 47331.
    n->angle = static_cast<int32_t>((Random01() * 160.0f + 100.0f) * 65536.0f / 360.0f);
    n->color = {kSparkParams.a, kSparkParams.r, kSparkParams.g, kSparkParams.b};
    // The node keeps a pointer, which stays valid because the parameters are static.
    SpriteParams(n) = &kSparkParams;
}

void CoasterSparkUpdate(SpriteNode* node, SpriteGroup*) {
    const auto frame = static_cast<int32_t>(SpriteFrameCounter(node));
    if (frame > 2) {
        node->frame = 2;
        ResetSprite(node);
        return;
    }
    node->frame = static_cast<int16_t>(frame);
    SpriteFrameCounter(node) += kSparkParams.frameStep;
    Vec3& v = SpriteVelocity(node);
    v.x *= kSparkParams.drag;
    // Gravity is added after the drag, so a spark spawned at rest moves along y alone.
    v.y = v.y * kSparkParams.drag + kSparkParams.gravity;
    v.z *= kSparkParams.drag;
    node->position.x += v.x;
    node->position.y += v.y;
    node->position.z += v.z;
    node->scale *= kSparkParams.growth;
}
