/*
 * Runs a slide and a carrying ride that write player 0's position themselves, and a boulder that
 * rolls after him with dust and rubble emitters as its child tasks. A ride keeps its place as a
 * distance along a path, adds a speed or a fixed step to it each pass, and has PathPointAt turn it
 * into a position and direction. The slide and the boulder change state by swapping the task's
 * exec, the carrying ride by its mode. Their running values sit in the TaskWork's scale behind
 * small accessors, so scale does not size a model here.
 */
#include "stages/vinecrypt/path_rides.h"

#include <cmath>
#include <string>

#include "core/action_requests.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_movement.h"
#include "objects/path.h"
#include "objects/ground_query.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/land_math.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/collision_rows.h"

// Distances along the boulder's path at which DropRubble adds an emitter. They must rise, because
// just the next unused entry is tested in a pass.
const int32_t BoulderTriggers[kBoulderTriggerCount] = {200, 300, 400, 500, 600, 700, 800, 10000};
// While this is null, WaitForSlide returns at once and the slide takes nobody.
const PathData* VinecryptSlidePath = nullptr;
Model* VinecryptBoulderModel = nullptr;

namespace {

constexpr CollisionEntry kCarrySphere =
    WithPerFrameFlags({0, kShapeSphere, 0x10, 0, 0, {0, 0, 0}, kCarryRadius, 0, 0, 0, {0, 0, 0}}, 0xE0);
constexpr CollisionEntry kBoulderSphere =
    WithPerFrameFlags({0, kShapeSphere, 0x07, 0, 0x400, {0, 0, 0}, kBoulderRadius, 0, 0, 0, {0, 0, 0}}, 0x23);

// The low 16 bits of workWordA hold the act the task belongs to; the mask drops whatever the upper
// half carries.
bool OwnAct(const TaskWork* tw) { return GetLevelAct() == (tw->workWordA & 0xFFFF); }

// A line of the run's trace when a ride takes, drops or chases player 0.
void TraceRide(const std::string& what, const Vec3& at) {
    host::trace::event("stage", "vinecrypt " + what + " at " + std::to_string(at.x) + " " + std::to_string(at.y) +
                                    " " + std::to_string(at.z));
}

// Turns degrees into 16-bit angle units, 65536 to the circle: 90 gives 16384 (0x4000), and -50
// gives -9102, the fraction cut toward zero.
int32_t Degrees(float d) { return static_cast<int32_t>(d * 65536.0f / 360.0f); }

// The yaw of a direction, in 16-bit units: atan2(x, z).
int32_t YawOf(const Vec3& d) { return land::RadiansToAngle(std::atan2(d.x, d.z)); }
// The slide and the carried ride keep the heading of the stretch of path
// they are on, YawOf its direction, in their rotation y.
Heading AlongThePath(const TaskWork* tw) { return Heading(tw->rotation.y); }

// The sample is cleared before the distance goes in, so nothing from an earlier lookup is left in
// it. A null path gives false without a lookup, and callers then keep their old position.
bool PathPointAt(const PathData* path, float distance, PathSample* s) {
    *s = PathSample{};
    s->distance = distance;
    return path != nullptr && GetPathPosition(path, s) != 0;
}

// The height the slide keeps player 0 at: his ground, or the surface above
// it when no ground was found.
float PlayerGround(const PlayerWork* pw) {
    if (pw == nullptr) return kNoFloorHeight;
    const float floor = pw->groundQuery.floorHeight;
    return floor == kNoFloorHeight ? pw->groundQuery.aboveHeight : floor;
}

// ---- slide ----

float& SlideDistance(TaskWork* tw) { return tw->scale.x; }
// Path units added to the distance each pass. It starts at 1 and goes back to 1 when the slide
// ends.
float& SlideSpeed(TaskWork* tw) { return tw->scale.y; }
// Offset across the path, at a right angle to its heading. With the path running toward +z, a
// positive value lies toward +x.
float& SlideSide(TaskWork* tw) { return tw->scale.z; }

// The edges themselves are outside. Height has a top but no bottom, so a player far below the
// slide also counts as in the box.
bool InSlideBox(const Vec3& p) {
    return p.x > kSlideBoxMinX && p.x < kSlideBoxMaxX && p.z > kSlideBoxMinZ && p.z < kSlideBoxMaxZ && p.y < kSlideBoxTop;
}

void SteerSlide(TaskWork* tw) {
    // Brings the pad value to the scale of kSlideStickDead: 100 becomes 25600. Inside the dead
    // zone neither branch runs, so the side offset stays where it was and does not drift back to
    // the middle.
    const int32_t stick = PlayerPads[0].x1 * 256;
    float& side = SlideSide(tw);
    if (stick < -kSlideStickDead) {
        side += kSlideSideStep;
        if (side > kSlideSideMax) side = kSlideSideMax;
    } else if (stick > kSlideStickDead) {
        side -= kSlideSideStep;
        if (side < -kSlideSideMax) side = -kSlideSideMax;
    }
}

// ---- carried ride ----

float& CarryDistance(TaskWork* tw) { return tw->scale.x; }
// The distance past which the player is thrown: the path's length less kCarryEndShort, worked out
// once in mode 0.
float& CarryEnd(TaskWork* tw) { return tw->scale.y; }
// The carrying ride and the boulder find their path in their own work, unlike the slide, which
// uses the global VinecryptSlidePath.
const PathData* PathOf(const TaskWork* tw) { return static_cast<const PathData*>(tw->workPtrB); }

// ---- boulder ----

float& BoulderSpeed(TaskWork* tw) { return tw->scale.x; }
float& BoulderDistance(TaskWork* tw) { return tw->scale.y; }
// BoulderRubbleEmitter reads this and the speed straight from its parent's scale.z and scale.x, so
// moving either to another field means changing the emitter too.
float& RubbleSize(TaskWork* tw) { return tw->scale.z; }

// The emitters keep their z offset in scale.x, their angle in rotation.x
// and their pass counter in spareWord.
float& EmitterOffset(TaskWork* tw) { return tw->scale.x; }

// An angle of 0 throws the puff straight up, and a positive one leans it toward +z. At 50 degrees
// a speed of 4 splits into about 2.6 up and 3.1 sideways.
struct DustPuff {
    float zOffset, degrees;
};
constexpr DustPuff kDustPuffs[] = {{-35, -50}, {-30, -40}, {-25, -30}, {-20, -20}, {-15, -10}, {0, 0},
                                   {15, 10},   {20, 20},   {25, 30},   {30, 40},   {35, 50}};
struct DustEmitterStart {
    float zOffset, degrees;
    uint16_t phase;
};
// The phases stagger the emitters within the period of 8. Starting from 0, 4, 2 and 6, they first
// fire on their 8th, 4th, 6th and 2nd pass, so together they give one puff every second pass.
constexpr DustEmitterStart kDustEmitters[] = {{-25, -50, 0}, {5, -85, 4}, {-5, 85, 2}, {25, 50, 6}};
constexpr uint16_t kDustEmitterPeriod = 8, kRubblePeriod = 8;
constexpr float kRubbleReach = 52.0f;

// Puts back the camera flag that the chase sets to 0. It has to bear repeated calls: after the
// path's end RollBoulder comes here each pass, and the destructor calls it once more.
void StopBoulder(Task* task) {
    SetCameraFlag4(1);
    DestroyChildTasks(task);
}

// The hit flag alone does not tell who was touched, so the other side's record is compared with
// player 0's. The null test on lastOther keeps two null pointers from counting as a match.
bool HitByPlayer0(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    return c != nullptr && (c->flags & kCollisionHit) && c->lastOther != nullptr && PlayerTaskWorks[0] != nullptr &&
           c->lastOther == PlayerTaskWorks[0]->collision;
}

// Until the player is more than kBoulderLead ahead in x, the boulder waits at speed 0. The pass
// that sets the chase flag returns before any speed is added. From then on the boulder gains speed
// while he is that far ahead and loses it when he is not, with the spin changed alongside.
void ChaseOrSlow(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* player = PlayerTaskWorks[0];
    if (player == nullptr) return;
    const bool ahead = player->position.x > tw->position.x + kBoulderLead;
    if (!(tw->flags & kBoulderChasing)) {
        if (ahead) {
            tw->flags |= kBoulderChasing;
            TraceRide("boulder chases the player", player->position);
        }
        return;
    }
    PlaySoundAt(kBoulderSound, tw, 1, 96, 2, tw->position.x, tw->position.y, tw->position.z);
    if (ahead) {
        SetCameraFlag4(0);
        BoulderSpeed(tw) += kBoulderSpeedUp;
        tw->objectInt += kBoulderSpinUp;
    } else if (BoulderSpeed(tw) > kBoulderSlowest) {
        BoulderSpeed(tw) -= kBoulderSlowDown;
        tw->objectInt -= kBoulderSpinDown;
    }
}

void ThrowDust(Task* task) {
    for (const DustPuff& d : kDustPuffs) SpawnBoulderDust(task, d.zOffset, Degrees(d.degrees));
    for (const DustEmitterStart& e : kDustEmitters) {
        Task* child = CreateChildTask(kTaskWork, BoulderDustEmitter, task);
        if (child == nullptr) continue;
        EmitterOffset(child->work) = e.zOffset;
        child->work->rotation.x = Degrees(e.degrees);
        child->work->spareWord = e.phase;
    }
}

void DropRubble(Task* task) {
    TaskWork* tw = task->work;
    // Once the table is used up this keeps the next line from reading past its end.
    if (tw->spareByteB >= kBoulderTriggerCount) return;
    if (!(BoulderDistance(tw) > static_cast<float>(BoulderTriggers[tw->spareByteB]))) return;
    // Size and index move on before the child is made, so a failed creation still uses up its
    // trigger. The size starts at 0.5 and is 1.5 after the first trigger, passed at a distance
    // above 200. Emitters already running read the same value, so their rubble grows as well.
    RubbleSize(tw) += 1.0f;
    ++tw->spareByteB;
    Task* child = CreateChildTask(kTaskWork, BoulderRubbleEmitter, task);
    if (child == nullptr) return;
    child->work->rotation.x = tw->rotation.z;
    child->work->spareWord = 0;
    // Spreads the emitters across the boulder: a random 0 gives -25, and 0.5 gives the middle.
    EmitterOffset(child->work) = Random01() * 50.0f - 25.0f;
}

} // namespace

// ---- slide ----

void SlideRideMain(Task* task) {
    TaskWork* tw = task->work;
    SlideSpeed(tw) = 1.0f;
    SlideSide(tw) = 0.0f;
    task->exec = WaitForSlide;
    task->destructor = NullFunction;
}

// The ride starts at the path point nearest the player, so he can enter anywhere in the box.
// objectFloat and workFloatB hold the x and z he gets on the next pass; filled with his own place,
// they keep him from jumping on the first one.
void WaitForSlide(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* player = PlayerTaskWorks[0];
    if (player == nullptr || VinecryptSlidePath == nullptr || !InSlideBox(player->position)) return;
    const float at[3] = {player->position.x, player->position.y, player->position.z};
    float nearest[3];
    float distance = 0.0f;
    FindNearestPathPoint(VinecryptSlidePath, at, nearest, &distance);
    SlideDistance(tw) = distance;
    tw->objectFloat = player->position.x;
    tw->workFloatB = player->position.z;
    RequestPlayerAction(0, kRequestPose23);
    SetCameraMode(kSlideCameraMode, kSlideCameraAdjust);
    task->exec = SlideAlongPath;
    PlaySound(kSlideSound, nullptr, 0, 0);
    TraceRide("slide takes the player", player->position);
}

void SlideAlongPath(Task* task) {
    TaskWork* tw = task->work;
    // In another act the slide stands still with its state kept.
    if (!OwnAct(tw)) return;
    // Speed grows once the distance is past kSlideSpeedFrom. The limit is tested before the step,
    // so the top speed can be passed by less than one step.
    if (SlideSpeed(tw) < kSlideTopSpeed && SlideDistance(tw) > kSlideSpeedFrom) SlideSpeed(tw) += kSlideSpeedStep;
    if (SlideDistance(tw) >= kSlideEnd) {
        RestoreCameraMode();
        // WaitForSlide does not set the speed, and SlideRideMain does not run again for a second
        // ride, so it is reset here.
        SlideSpeed(tw) = 1.0f;
        tw->spareWord = kSlideDropStart;
        task->exec = SlideDrop;
        return;
    }
    SteerSlide(tw);
    SlideDistance(tw) += SlideSpeed(tw);
    PathSample p{}, q{};
    if (!PathPointAt(VinecryptSlidePath, SlideDistance(tw), &p)) return;
    PathPointAt(VinecryptSlidePath, SlideDistance(tw) - kSlideCameraBack, &q);
    tw->position = p.position;
    tw->rotation.y = YawOf(p.direction);
    // A quarter turn added to the heading gives the direction across the path.
    const float sx = kvSin(tw->rotation.y + 0x4000) * SlideSide(tw);
    const float sz = kvCos(tw->rotation.y + 0x4000) * SlideSide(tw);
    TaskWork* player = PlayerTaskWorks[0];
    if (player != nullptr) {
        // The player follows one pass behind the slide.
        PutPlayerYaw(player, PlayerYaw::FromHeading(AlongThePath(tw)));
        player->position.x = tw->objectFloat;
        // A path more than 10 above the player lifts him to 4 below it; otherwise he is held 2
        // under his ground. With the path at 100, a player at 80 goes to 96, while one at 95
        // follows the ground.
        player->position.y =
            p.position.y - player->position.y > 10.0f ? p.position.y - 4.0f : PlayerGround(PlayerWorks[0]) - 2.0f;
        player->position.z = tw->workFloatB;
        tw->objectFloat = p.position.x + sx;
        tw->workFloatB = p.position.z + sz;
        const Vec3 dust{tw->objectFloat, player->position.y + 2.0f, tw->workFloatB}, rise{0.0f, 0.2f, 0.0f};
        SpawnSpriteFxTumble(&dust, &rise, 1.0f);
    }
    // Camera mode 62 stands at the view's scale and looks at its three words.
    if (CameraView != nullptr) {
        // Eye and look point take half the side offset, so steering 8 to the side moves the view
        // by 4 and the player shifts on the screen.
        CameraView->scale = {q.position.x + sx / 2, q.position.y + kSlideCameraRise, q.position.z + sz / 2};
        CameraView->objectFloat = p.position.x + sx / 2;
        CameraView->workFloatA = p.position.y + kSlideCameraRise;
        CameraView->workFloatB = p.position.z + sz / 2;
    }
}

// Moves the player kSlideDropSpeed a pass along an angle that shrinks. At 0x4000 the step is
// straight down, and toward 0 it turns to -z.
void SlideDrop(Task* task) {
    TaskWork* tw = task->work;
    tw->spareWord = static_cast<uint16_t>(tw->spareWord - kSlideDropStep);
    TaskWork* player = PlayerTaskWorks[0];
    if (player != nullptr) {
        player->position.y -= kSlideDropSpeed * kvSin(tw->spareWord);
        player->position.z -= kSlideDropSpeed * kvCos(tw->spareWord);
    }
    // The angle is unsigned, so kSlideDropStep must not exceed kSlideDropEnd, or it could wrap
    // past 0 without being caught here. Going back to WaitForSlide lets the slide be ridden again.
    if (tw->spareWord < kSlideDropEnd) {
        RequestPlayerAction(0, kRequestStop);
        const Vec3 speed{0.0f, -1.0f, 0.0f};
        const PlayerTurn turn{0, Heading(0x4000), 0}; // facing +x
        SetPlayerSpeedAndAngle(0, &speed, turn, 60);
        task->exec = WaitForSlide;
        if (player != nullptr) TraceRide("slide drops the player", player->position);
    }
}

// ---- carried ride ----

void PlaceOnCarryPath(Task* task, float distance) {
    TaskWork* tw = task->work;
    PathSample s{};
    if (!PathPointAt(PathOf(tw), distance, &s)) return;
    tw->position = s.position;
    tw->rotation.x = s.angleX;
    tw->rotation.z = s.angleZ;
    // The segment's direction with the path's tilt taken back off.
    Matrix m;
    // YawOf looks at x and z alone, so a direction still carrying the tilt would give a skewed
    // yaw.
    kvLoadIdentity(&m);
    kvRotateX(&m, -s.angleX);
    kvRotateZ(&m, -s.angleZ);
    tw->rotation.y = YawOf(land::TransformVector(m, s.direction));
}

void CarryPlayer(Task* task) {
    const TaskWork* tw = task->work;
    TaskWork* player = PlayerTaskWorks[0];
    if (player == nullptr) return;
    player->position = tw->position;
    player->rotation.x = tw->rotation.x;
    player->rotation.z = tw->rotation.z;
    PutPlayerYaw(player, PlayerYaw::FromHeading(AlongThePath(tw)));
}

// Mode 0 sets the ride up at the path's start, mode 1 waits there for a touch, and mode 2 carries
// the player until the throw frees the task.
void CarryRideMain(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0: {
        tw->mode = 1;
        tw->spareWord = 0;
        CarryDistance(tw) = 0.0f;
        InitCollision(task, &kCarrySphere, 1, 4);
        PlaceOnCarryPath(task, 0.0f);
        const PathData* path = PathOf(tw);
        CarryEnd(tw) = (path != nullptr ? path->totalLength : 0.0f) - kCarryEndShort;
        break;
    }
    case 1:
        // The flag read here comes from an earlier pass's registration, so the test stands before
        // RegisterCollision. Mode 2 no longer registers the sphere.
        if (tw->collision != nullptr && (tw->collision->flags & kCollisionHit)) {
            RequestPlayerAction(0, kRequestBallPose);
            tw->mode = 2;
            TraceRide("carried ride takes the player", tw->position);
        }
        RegisterCollision(tw);
        break;
    case 2:
        CarryDistance(tw) += kCarryStep;
        PlaceOnCarryPath(task, CarryDistance(tw));
        CarryPlayer(task);
        // The ride is placed before this test, so the throw uses the heading of the last stretch.
        // The sideways speed is 3 however steep the path is.
        if (CarryDistance(tw) > CarryEnd(tw)) {
            // Thrown on the way the ride ran, and up.
            const Vec3 on = AlongThePath(tw).Direction();
            SetPlayerVelocity(0, 3.0f * on.x, 1.0f, 3.0f * on.z);
            RequestPlayerAction(0, kRequestStop);
            TraceRide("carried ride throws the player", tw->position);
            FreeTask(task);
        }
        break;
    default: break;
    }
}

// ---- boulder ----

void RollingBoulderMain(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, &kBoulderSphere, 1, 3);
    tw->flags &= static_cast<uint16_t>(~(kBoulderChasing | kBoulderDustThrown));
    tw->spareByteB = 0;
    tw->objectInt = 0;
    BoulderSpeed(tw) = 0.0f;
    BoulderDistance(tw) = 0.0f;
    RubbleSize(tw) = 0.5f;
    PathSample s{};
    if (PathPointAt(PathOf(tw), 0.0f, &s)) tw->position = s.position;
    task->exec = RollBoulder;
    task->display = DrawBoulder;
    task->destructor = ReleaseBoulder;
}

// The hit is tested first because the flags are cleared at the end of the pass. The distance moves
// before ChaseOrSlow runs, so a new speed takes effect on the next pass.
void RollBoulder(Task* task) {
    TaskWork* tw = task->work;
    if (!OwnAct(tw)) {
        StopBoulder(task);
        return;
    }
    if (HitByPlayer0(tw)) {
        TraceRide("boulder knocks the player", tw->position);
        const Vec3 knock{5.0f, 1.0f, 0.0f};
        const PlayerTurn turn{0, Heading(0x4000), 0}; // knocked toward +x
        SetPlayerSpeedAndAngle(0, &knock, turn, 60);
    }
    BoulderDistance(tw) += BoulderSpeed(tw);
    if (BoulderDistance(tw) >= kBoulderEnd) {
        // At the end of its path it stays, drawn, without its children.
        StopBoulder(task);
        return;
    }
    tw->rotation.z -= tw->objectInt;
    PathSample s{};
    if (PathPointAt(PathOf(tw), BoulderDistance(tw), &s)) tw->position = s.position;
    DrawBoulder(task);
    ChaseOrSlow(task);
    RunChildTasks(task);
    // The test is "at or past" because a fast boulder can step over the exact distance, and the
    // flag keeps the burst to one.
    if (!(tw->flags & kBoulderDustThrown) && BoulderDistance(tw) >= kBoulderDustAt) {
        tw->flags |= kBoulderDustThrown;
        ThrowDust(task);
    }
    DropRubble(task);
    RegisterCollision(tw);
    ClearObjectHitFlags(tw, nullptr);
}

void DrawBoulder(Task* task) {
    // While more logic passes are due nothing is drawn, so a frame that runs several passes draws
    // the boulder on the last one.
    if (LogicPassesLeft > 0 || VinecryptBoulderModel == nullptr) return;
    const TaskWork* tw = task->work;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateZ(nullptr, tw->rotation.z);
    SetStageObjectTexlist();
    DrawModelCulled(VinecryptBoulderModel, 1.0f);
    kvPopMatrix1();
}

void ReleaseBoulder(Task* task) { StopBoulder(task); }

void SpawnBoulderDust(const Task* boulder, float zOffset, int32_t angle) {
    const TaskWork* tw = boulder->work;
    const Vec3 at{tw->position.x + 30.0f, tw->position.y - 40.0f, tw->position.z + zOffset};
    const Vec3 v{5.0f, 4.0f * kvCos(angle), 4.0f * kvSin(angle)};
    SpawnSpriteFxSpin(&at, &v, 4.0f);
}

void BoulderDustEmitter(Task* task) {
    TaskWork* tw = task->work;
    const Task* boulder = task->parent;
    if (boulder == nullptr) return;
    // DustEmitterStart's phase is the counter's first value; later rounds count from 0.
    if (++tw->spareWord < kDustEmitterPeriod) return;
    tw->spareWord = 0;
    const TaskWork* b = boulder->work;
    const Vec3 at{b->position.x + 45.0f, b->position.y - 40.0f, b->position.z + EmitterOffset(tw)};
    const Vec3 v{3.0f, 1.5f * kvCos(tw->rotation.x), 1.5f * kvSin(tw->rotation.x)};
    SpawnSpriteFxSpin(&at, &v, 2.0f);
}

void BoulderRubbleEmitter(Task* task) {
    TaskWork* tw = task->work;
    const Task* boulder = task->parent;
    if (boulder == nullptr) return;
    if (++tw->spareWord % kRubblePeriod != 0) return;
    const TaskWork* b = boulder->work;
    // The boulder's roll is added to the emitter's own angle, so the point where rubble appears
    // goes round the rim with it, kRubbleReach from the centre.
    const int32_t a = b->rotation.z + tw->rotation.x;
    const Vec3 at{b->position.x + kRubbleReach * kvCos(a), b->position.y + kRubbleReach * kvSin(a),
                  b->position.z + EmitterOffset(tw)};
    const Vec3 v{b->scale.x, 0.0f, 0.0f};
    SpawnSpriteFxTumbleG(&at, &v, b->scale.z);
}

// ---- the unused path record's routine ----

void IdlePathRoutine(Task* task) {
    // From mode 0 the task goes to 2, then 3, and frees itself on the third pass; in another act
    // it goes at once.
    TaskWork* tw = task->work;
    if (!OwnAct(tw)) {
        FreeTask(task);
        return;
    }
    switch (tw->mode) {
    case 0: tw->mode = 2; break;
    case 2: tw->mode = 3; break;
    default: FreeTask(task); break;
    }
}
