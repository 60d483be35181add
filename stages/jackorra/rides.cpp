#include "stages/jackorra/rides.h"

#include <cmath>
#include <string>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/path.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/jackorra/jackorra.h"
#include "stages/jackorra/table_camera.h"
#include "stages/jackorra/table_hits.h"

const RideZone RideZones[kRideZones] = {
    {{-518.0f, -240.0f, -120.0f}, true, {30.0f, 10.0f, 2.0f}, 10.0f},
    {{530.0f, 420.0f, -240.0f}, false, {65.0f, 0.0f, 0.0f}, 0.0f},
    {{520.0f, 520.0f, 160.0f}, false, {95.0f, 0.0f, 0.0f}, 40.0f},
    {{-568.0f, -240.0f, -3.0f}, true, {12.0f, 10.0f, 0.5f}, 10.0f},
};

const Ride TransferRides[kRideZones] = {
    {95, 6542.6f, 1.0f, 13.0f, RideCarrier::Large, -1, -1, {605.0f, 500.0f, -70.0f}},
    {97, 7709.5f, 7708.0f, 5.0f, RideCarrier::Large, 0, 250, {-527.5f, -150.0f, -61.0f}},
    {201, 7653.6f, 7652.0f, 7.0f, RideCarrier::Small, 0, 240, {456.0f, 500.0f, -68.0f}},
    {20, 368.4f, 367.0f, 3.0f, RideCarrier::None, 16, -1, {-640.0f, -216.4f, 121.5f}},
};

// The ramps stand where the table camera's ramp views look: the left one's
// top straight up the table from its view, the right one's ahead of its
// view's look.
const RampSide RampSides[2] = {
    {9, 78.6f, 78.0f, 109, 1243.4f, 131, JackorraFlag::RightKickerArmed, 1209, {164.5f, 92.5f, 15.5f}},
    {9, 76.2f, 76.0f, 114, 1285.1f, 130, JackorraFlag::LeftKickerArmed, 61167, {-164.5f, 92.5f, 15.5f}},
};
const Vec3 RampPlaces[2] = {
    {-24.0f, 61.5f, -103.0f},
    {83.0f, 61.5f, -70.0f},
};

RideModels JackorraRides{};

namespace {

constexpr uint8_t kKindCollision = 4;
const CollisionEntry kRampBoxEntry = {0, kShapeBox, 0, 0, 0, kRampBox, 10.0f, 20.0f, 0.1f, 0, {0, 0, 0}};
const CollisionEntry kRampTargetSphere = {0, kShapeSphere, 0, 0, 0, {0, 0, 0}, 10.0f, 0, 0, 0, {0, 0, 0}};

// The transfer path's work: the carrier in the sub-mode, the mailbox (then
// the running zone) in byte B, the distance in word A, the ride's end in
// scale x and the carrier's frame in scale y.
uint8_t& Zone(TaskWork* tw) { return tw->spareByteB; }
float& Distance(TaskWork* tw) { return tw->workFloatA; }
uint8_t& ZoneNumber(TaskWork* tw) { return tw->workBytesA[0]; }

// The position `distance` along the path, if it has one there.
bool PathAt(const PathData* path, float distance, Vec3* out) {
    PathSample sample{};
    sample.distance = distance;
    if (path == nullptr || GetPathPosition(path, &sample) == 0) return false;
    *out = sample.position;
    return true;
}

Vec3 Halfway(Vec3 a, Vec3 b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f}; }

float Apart(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The camera rides behind the ball looking just over it; close to where it
// stood it goes only halfway, so it eases in rather than jumps.
void RideCamera(const PathData* path, float distance, Vec3 ball) {
    TableCameraView now{{}, {ball.x, ball.y + kCameraRaise, ball.z}};
    if (!PathAt(path, std::fmax(distance - kCameraBehind, 0.0f), &now.position)) now.position = ball;
    const TableCameraView last = CameraRecordView();
    if (Apart(now.position, last.position) < kCameraNear) {
        now.position = Halfway(last.position, now.position);
        now.target = Halfway(last.target, now.target);
    }
    SetCameraRecordView(now);
}

void StepCarrierFrame(TaskWork* tw) {
    if (tw->subMode == RideCarrier::None) return;
    tw->scale.y += kCarrierFrameStep;
    if (tw->scale.y >= (tw->subMode == RideCarrier::Small ? kSmallCarrierFrames : kLargeCarrierFrames)) tw->scale.y = 0.0f;
}

void StartRide(TaskWork* tw, uint8_t zone) {
    const Ride& ride = TransferRides[zone];
    RequestPlayerAction(0, kPathBallAction);
    Distance(tw) = 0.0f;
    tw->scale.x = ride.rideLength;
    if (ride.cameraAdjust >= 0) SetCameraMode(kTableCameraMode, ride.cameraAdjust);
    if (ride.sound >= 0) PlaySound(ride.sound, nullptr, 0, 0);
    if (ride.carrier == RideCarrier::Large) tw->position = kLargeCarrierAt;
    if (ride.carrier != RideCarrier::None) tw->subMode = ride.carrier;
    tw->flags &= static_cast<uint16_t>(~kRideMiddleStretch);
    tw->mode = RideMode::Carrying;
    host::trace::event("stage", "jackorra ride " + std::to_string(zone));
}

// Path 1's middle stretch shows the normal camera; on it a lit idea lamp is
// taken and the idea cap rises a level, the fifth paying six times 50.
void MiddleStretch(TaskWork* tw) {
    const float d = Distance(tw);
    if ((tw->flags & kRideMiddleStretch) == 0) {
        if (d >= kMiddleFrom && d < kMiddleTo) {
            tw->flags |= kRideMiddleStretch;
            RestoreCameraMode();
        }
        return;
    }
    if (d >= kIdeaTakenFrom && (JackorraState.flags & JackorraFlag::IdeaLampLit) != 0) {
        JackorraState.flags &= ~JackorraFlag::IdeaLampLit;
        JackorraState.ideaCount = 0;
        ++JackorraState.ideacapLevel;
        PlaySound(kIdeaCapSound, nullptr, 0, 0);
        if (JackorraState.ideacapLevel == kTopIdeacapLevel)
            for (int i = 0; i < kIdeaCapPayouts; ++i) StartRingPayout(kIdeaCapRings);
    }
    if (d > kMiddleTo) {
        tw->flags &= static_cast<uint16_t>(~kRideMiddleStretch);
        SetCameraMode(kTableCameraMode, 16);
    }
}

void EndRide(TaskWork* tw, uint8_t zone) {
    const Ride& ride = TransferRides[zone];
    SetPlayerPosition(0, ride.end.x, ride.end.y, ride.end.z);
    RequestPlayerAction(0, kPinballAction);
    if (Task* hold = CreateTask(2, 3, PathHoldExec)) hold->work->spareByteB = zone;
    if (zone == 1) JackorraState.flags &= ~JackorraFlag::GateDoorClosed;
    if (zone != 0) RestoreCameraMode();
    if (zone != 3) tw->subMode = RideCarrier::None;
    if (zone == 1 && JackorraState.ideacapLevel == kTopIdeacapLevel) JackorraState.ideacapLevel = 1;
    tw->mode = RideMode::Waiting;
    host::trace::event("stage", "jackorra ride " + std::to_string(zone) + " ends");
}

void Carry(Task* task) {
    TaskWork* tw = task->work;
    const uint8_t zone = Zone(tw) % kRideZones;
    const PathData* path = JackorraRides.zonePaths[zone];
    Vec3 ball{};
    if (PathAt(path, Distance(tw), &ball)) {
        SetPlayerPosition(0, ball.x, ball.y, ball.z);
        RideCamera(path, Distance(tw), ball);
    }
    if (tw->subMode == RideCarrier::Small &&
        (Distance(tw) + kSmallCarrierAhead >= tw->scale.x ||
         !PathAt(path, Distance(tw) + kSmallCarrierAhead, &tw->position)))
        tw->subMode = RideCarrier::None;
    Distance(tw) += TransferRides[zone].speed;
    if (zone == 1) MiddleStretch(tw);
    if (Distance(tw) >= tw->scale.x) {
        EndRide(tw, zone);
        RunChildTasks(task);
    }
}

} // namespace

uint8_t RideZoneOf(const TaskWork* tw) { return tw->spareByteB; }
float RideDistance(const TaskWork* tw) { return tw->workFloatA; }
float CarrierFrame(const TaskWork* tw) { return tw->scale.y; }

// The four zones are children, each at its own centre with its shape.
void TransferPathMain(Task* task) {
    for (uint8_t z = 0; z < kRideZones; ++z) {
        Task* child = CreateChildTask(2, PathZoneExec, task);
        if (child == nullptr) continue;
        const RideZone& zone = RideZones[z];
        child->work->position = zone.centre;
        ZoneNumber(child->work) = z;
        const CollisionEntry shape =
            zone.box ? CollisionEntry{0, kShapeBox, 0, 0, 0, {0, zone.raised, 0}, zone.size.x, zone.size.y, zone.size.z, 0, {0, 0, 0}}
                     : CollisionEntry{0, kShapeSphere, 0, 0, 0, {0, zone.raised, 0}, zone.size.x, 0, 0, 0, {0, 0, 0}};
        InitCollision(child, &shape, 1, kKindCollision);
    }
    task->work->mode = RideMode::Waiting;
    task->work->subMode = RideCarrier::None;
    task->exec = TransferPathExec;
    task->display = TransferPathDisplay;
    task->destructor = NullFunction;
}

void TransferPathExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == RideMode::Waiting) {
        Zone(tw) = kNoZoneTouched;
        RunChildTasks(task);
        if (Zone(tw) < kRideZones) StartRide(tw, Zone(tw));
    } else {
        Carry(task);
    }
    StepCarrierFrame(tw);
    TransferPathDisplay(task);
}

// A zone that is touched tells its parent; the idea lamp lights as the ball
// passes zone 2 with three ideas taken, and while card bonus 2 runs zone 3
// pays ten rings more each pass.
void PathZoneExec(Task* task) {
    TaskWork* tw = task->work;
    if (TableHitThisFrame(tw) && task->parent != nullptr) {
        const uint8_t zone = ZoneNumber(tw);
        Zone(task->parent->work) = zone;
        if (zone == 2 && JackorraState.ideaCount >= 3 && JackorraState.ideacapLevel != kTopIdeacapLevel)
            JackorraState.flags |= JackorraFlag::IdeaLampLit;
        if (zone == 3 && (JackorraState.flags & CardBonusBit(2)) != 0) {
            ++JackorraState.pathBonusCount;
            StartRingPayout(static_cast<uint8_t>(kPathBonusRingsEach * JackorraState.pathBonusCount));
        }
    }
    RegisterTableShapes(tw);
}

// Set down, the ball drops straight onto its deck: until it lands it keeps
// the end's x and z.
void PathHoldExec(Task* task) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (CurrentLevel != Level::Jackorra || CurrentAct != JackorraAct::TableB || p == nullptr || (p->flags & 1) != 0) {
        FreeTask(task);
        return;
    }
    const Vec3 end = TransferRides[task->work->spareByteB % kRideZones].end;
    SetPlayerPosition(0, end.x, p->position.y, end.z);
}

void TransferPathDisplay(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || tw->subMode == RideCarrier::None) return;
    const bool small = tw->subMode == RideCarrier::Small;
    const ObjectNode* carrier = JackorraRides.carriers[small ? 0 : 1];
    if (carrier == nullptr) return;
    GetJackorraTexlist(kTableTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    kvRotateY(nullptr, tw->rotation.y + 32768);
    if (!small) kvScale(nullptr, kLargeCarrierScale, kLargeCarrierScale, kLargeCarrierScale);
    DrawModelCulledSorted(static_cast<Model*>(carrier->model), 1, 1.0f);
    kvPopMatrix1();
}

namespace {

// The ramp's work: its side in the sub-mode, the path it runs (0 the climb,
// 1 the throw) in byte B, the side camera's angle in the object word and
// its distance in word A, the tilt in rotation x, the path's length, the
// distance along it and the ball's speed in scale x, y and z.
uint8_t Side(const TaskWork* tw) { return tw->subMode & 1; }
uint8_t& RunningPath(TaskWork* tw) { return tw->spareByteB; }
int32_t& SideAngle(TaskWork* tw) { return tw->objectInt; }
float& SideDistance(TaskWork* tw) { return tw->workFloatA; }

const PathData* RampPath(TaskWork* tw) { return JackorraRides.rampPaths[Side(tw)][RunningPath(tw) & 1]; }

void ChoosePath(TaskWork* tw, uint8_t which) {
    RunningPath(tw) = which;
    const PathData* path = RampPath(tw);
    tw->scale.x = path != nullptr ? path->totalLength : 0.0f;
    tw->scale.y = 0.0f;
    const TaskWork* p = PlayerTaskWorks[0];
    if (path == nullptr || p == nullptr) return;
    const float at[3] = {p->position.x, p->position.y, p->position.z};
    FindNearestPathPoint(path, at, nullptr, &tw->scale.y);
}

void PlaceBall(TaskWork* tw, float lowered) {
    Vec3 at{};
    if (PathAt(RampPath(tw), tw->scale.y, &at)) SetPlayerPosition(0, at.x, at.y - lowered, at.z);
}

void Climb(TaskWork* tw) {
    const RampSide& side = RampSides[Side(tw)];
    PlaceBall(tw, 0.0f);
    tw->scale.z -= kRampSlowDown;
    tw->scale.y += tw->scale.z;
    if (tw->scale.y >= side.rideLength) {
        JackorraState.tableCameraPreset = side.topPreset;
        tw->mode = RampMode::Tilting;
    } else if (tw->scale.y <= 0.0f) {
        // Too slow for the top: it rolls back down as fast as it was going.
        tw->mode = RampMode::Waiting;
        RequestPlayerAction(0, kPinballAction);
        const Vec3 speed{-tw->scale.z, 0.0f, 0.0f};
        SetPlayerSpeedAndAngle(0, &speed, PlayerTurn{0, Heading(side.rollBackHeading), 0}, 0);
    }
}

void Tilt(TaskWork* tw) {
    tw->rotation.x -= kTiltStep;
    if (tw->rotation.x >= kFullTilt) return;
    tw->rotation.x = kFullTilt;
    ChoosePath(tw, 1);
    JackorraState.tableCameraPreset &= static_cast<uint8_t>(~TableView::Moving);
    tw->mode = RampMode::Throwing;
}

void Throw(TaskWork* tw) {
    const PathData* path = RampPath(tw);
    PlaceBall(tw, kThrowLowered);
    TableCameraView view{};
    if (PathAt(path, tw->scale.y - kThrowCameraBehind, &view.position) &&
        PathAt(path, tw->scale.y - kThrowCameraTarget, &view.target))
        SetCameraRecordView(view);
    tw->scale.y += kThrowStep;
    if (tw->scale.y < tw->scale.x) {
        if (tw->rotation.x != 0) tw->rotation.x = tw->rotation.x + kTiltBack > 0 ? 0 : tw->rotation.x + kTiltBack;
        return;
    }
    RequestPlayerAction(0, kPinballAction);
    const Vec3 speed{1.0f, 0.0f, 0.0f};
    SetPlayerSpeedAndAngle(0, &speed, PlayerTurn{0, Heading(0), 0}, 0);
    SideAngle(tw) = 32768;
    SideDistance(tw) = 20.0f;
    tw->mode = RampMode::Falling;
    host::trace::event("stage", "jackorra ramp " + std::to_string(Side(tw)) + " throws");
}

// The camera watches the fall from the side until the ball is back on the
// table, which arms the kicker on the other side.
void Fall(TaskWork* tw) {
    SideDistance(tw) = kSideCameraDistance;
    SideAngle(tw) = kSideCameraAngles[Side(tw)];
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return;
    if ((tw->flags & kRampTargetCamera) == 0) {
        const Vec3 ball = p->position;
        SetCameraRecordView({{ball.x + kvSin(SideAngle(tw)) * SideDistance(tw), ball.y,
                              ball.z + kvCos(SideAngle(tw)) * SideDistance(tw)},
                             ball});
    }
    if (p->position.y < kFallenHeight) {
        tw->mode = RampMode::Waiting;
        JackorraState.tableCameraPreset = kTableViewPreset;
        JackorraState.flags |= RampSides[Side(tw)].armsKicker;
    }
}

uint32_t OwnTargetBit(const TaskWork* ramp) {
    return Side(ramp) == 0 ? JackorraFlag::LeftRampTargetHit : JackorraFlag::RightRampTargetHit;
}

} // namespace

float RampDistance(const TaskWork* tw) { return tw->scale.y; }

template <uint8_t Side_>
void LiftRampMain(Task* task) {
    TaskWork* tw = task->work;
    tw->subMode = Side_;
    tw->mode = RampMode::Waiting;
    InitCollision(task, &kRampBoxEntry, 1, kKindCollision);
    if (tw->collision != nullptr) tw->collision->radius = kRampRadius;
    if (Task* target = CreateChildTask(2, RampTargetExec, task)) {
        const Vec3 at = RampSides[Side_].target;
        target->work->position = {tw->position.x + at.x, tw->position.y + at.y, tw->position.z + at.z};
        InitCollision(target, &kRampTargetSphere, 1, kKindCollision);
    }
    task->exec = LiftRampExec;
    task->display = LiftRampDisplay;
    task->destructor = DestroyChildTasks;
}
template void LiftRampMain<0>(Task*);
template void LiftRampMain<1>(Task*);

void LiftRampExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case RampMode::Waiting:
        if (TableHitThisFrame(tw)) {
            tw->scale.z = GetPlayerAbsForwardSpeed();
            RequestPlayerAction(0, kPathBallAction);
            ChoosePath(tw, 0);
            tw->mode = RampMode::Climbing;
        }
        break;
    case RampMode::Climbing:
        Climb(tw);
        break;
    case RampMode::Tilting:
        Tilt(tw);
        break;
    case RampMode::Throwing:
        Throw(tw);
        break;
    default:
        Fall(tw);
        break;
    }
    RunChildTasks(task);
    RegisterTableShapes(tw);
    LiftRampDisplay(task);
}

// The target above the ramp's landing: 20 rings a touch; while slot bonus 0
// runs, the second ramp's target hit pays the jackpot and takes the camera
// for a while.
// It stands only while its ramp watches the ball fall; its jackpot timer
// runs on after the ball is back on the table, so the jackpot view always
// ends.
void RampTargetExec(Task* task) {
    TaskWork* tw = task->work;
    Task* ramp = task->parent;
    if (ramp == nullptr || ramp->work->mode != RampMode::Falling) {
        tw->flags &= static_cast<uint16_t>(~kTableHitLatch);
        ClearObjectHitFlags(tw, nullptr);
        return;
    }
    if (TableFreshHit(tw)) {
        if ((JackorraState.flags & SlotBonusBit(0)) != 0) {
            JackorraState.flags |= OwnTargetBit(ramp->work);
            constexpr uint32_t both = JackorraFlag::LeftRampTargetHit | JackorraFlag::RightRampTargetHit;
            if ((JackorraState.flags & both) == both) {
                JackorraState.flags &= ~both;
                StartRingPayout(kRampJackpotRings);
                JackorraState.tableCameraPreset = static_cast<uint8_t>(
                    TableView::Moving | (Side(ramp->work) == 1 ? TableView::RightRampJackpot : TableView::LeftRampJackpot));
                if (Task* timer = CreateChildTask(2, RampJackpotTimerExec, ramp)) timer->work->spareHalf = kRampJackpotFrames;
                JackorraState.flags |= JackorraFlag::CannonsLoaded;
                ramp->work->flags |= kRampTargetCamera;
            }
        }
        StartRingPayout(kRampTargetRings);
        tw->flags |= kTableHitLatch;
    }
    RegisterTableShapes(tw);
}

void RampJackpotTimerExec(Task* task) {
    if (--task->work->spareHalf > 0) return;
    Task* ramp = task->parent;
    JackorraState.tableCameraPreset = kTableViewPreset;
    if (ramp != nullptr) {
        JackorraState.flags |= Side(ramp->work) == 1 ? JackorraFlag::LeftKickerArmed : JackorraFlag::RightKickerArmed;
        ramp->work->flags &= static_cast<uint16_t>(~kRampTargetCamera);
    }
    FreeTask(task);
}

void LiftRampDisplay(Task* task) {
    const TaskWork* tw = task->work;
    ObjectNode* ramp = JackorraRides.ramps[Side(tw)];
    if (LogicPassesLeft != 0 || ramp == nullptr) return;
    GetJackorraTexlist(kTableTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    DrawObjectCulled(ramp, 1.0f);
    kvPopMatrix1();
}

namespace {

// The straight way from `from` to `to` with `hops` arcs of height h over it.
Vec3 HopPoint(Vec3 from, Vec3 to, float t, int hops, float h) {
    const float lift = h * std::fabs(std::sin(3.14159265f * static_cast<float>(hops) * t));
    return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t + lift, from.z + (to.z - from.z) * t};
}

double HopLength(Vec3 from, Vec3 to, uint16_t points, int hops, float h) {
    double sum = 0.0;
    Vec3 last = from;
    for (uint16_t i = 1; i < points; ++i) {
        const Vec3 p = HopPoint(from, to, static_cast<float>(i) / static_cast<float>(points - 1), hops, h);
        sum += Apart(last, p);
        last = p;
    }
    return sum;
}

} // namespace

PathData* BuildRidePath(PathData* path, PathPoint* store, uint16_t points, Vec3 from, Vec3 to, float length) {
    if (path == nullptr || store == nullptr || points < 2) return nullptr;
    const int hops = points >= 24 ? points / 12 : 1;
    float low = 0.0f, high = length;
    for (int i = 0; i < 60; ++i) {
        const float mid = (low + high) * 0.5f;
        (HopLength(from, to, points, hops, mid) < length ? low : high) = mid;
    }
    double total = 0.0;
    for (uint16_t i = 0; i < points; ++i) {
        const Vec3 p = HopPoint(from, to, static_cast<float>(i) / static_cast<float>(points - 1), hops, low);
        store[i] = {0, 0, 0.0f, p.x, p.y, p.z};
        if (i > 0) {
            PathPoint& last = store[i - 1];
            last.length = Apart({last.x, last.y, last.z}, p);
            total += last.length;
        }
    }
    *path = {kPathOpen, 0, points, static_cast<float>(total), store, nullptr};
    return path;
}

// Stand-ins: the zones' paths from each zone to its end, the ramps' climbs
// from their foot to their top and throws from the top down onto their
// targets; a small cart and a large gondola for the carriers; each ramp a
// plank from the table up to its top.
void BuildRideModels() {
    static PathData zones[kRideZones], ramps[2][2];
    static PathPoint zonePoints[kRideZones][kRidePathPoints], rampPoints[2][2][kRidePathPoints];
    for (int z = 0; z < kRideZones; ++z) {
        const Ride& ride = TransferRides[z];
        const RideZone& zone = RideZones[z];
        const Vec3 from{zone.centre.x, zone.centre.y + zone.raised, zone.centre.z};
        JackorraRides.zonePaths[z] = BuildRidePath(&zones[z], zonePoints[z], ride.points, from, ride.end, ride.pathLength);
    }
    for (int s = 0; s < 2; ++s) {
        const RampSide& side = RampSides[s];
        const Vec3 at = RampPlaces[s];
        const Vec3 foot{at.x + kRampBox.x, at.y + kRampBox.y + 5.0f, at.z + kRampBox.z};
        const Vec3 top{at.x, at.y - 5.0f, at.z - 37.0f};
        const Vec3 target{at.x + side.target.x, at.y + side.target.y + 11.0f, at.z + side.target.z};
        JackorraRides.rampPaths[s][0] = BuildRidePath(&ramps[s][0], rampPoints[s][0], side.climbPoints, foot, top, side.climbLength);
        JackorraRides.rampPaths[s][1] = BuildRidePath(&ramps[s][1], rampPoints[s][1], side.throwPoints, top, target, side.throwLength);
        ObjectNode* plank = stand_in::BoxNode({{0.0f, 0.0f, 0.0f}, {10.0f, 1.0f, 36.6f}}, s == 0 ? 0xFF30C0FF : 0xFFFF60C0);
        plank->rotation[0] = 8192; // up from the foot to the top
        plank->position = {0.0f, -30.75f, -11.0f};
        JackorraRides.ramps[s] = stand_in::Group({plank});
    }
    JackorraRides.carriers[0] = stand_in::BoxNode({{0.0f, -4.0f, 0.0f}, {7.0f, 3.0f, 9.0f}}, 0xFFE0C040);
    JackorraRides.carriers[1] = stand_in::BoxNode({{0.0f, 0.0f, 0.0f}, {12.0f, 8.0f, 20.0f}}, 0xFF8080FF);
}
