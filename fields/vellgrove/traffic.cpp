/*
 * Drives cars around a closed road and, on road 1, runs the light that shares out its two
 * crossings. A controller task makes the cars as children and runs them from its own exec, so they
 * stop with it. A car's place follows from one number, its distance along the road: CarExec draws
 * the car, places it from that distance, tells the platform code how far it moved, and then lets
 * Drive or Brake work out the distance for the next pass. Cars affect one another through the ring
 * of ahead pointers and through VellgroveTrafficLight, whose crossing counts they keep while the
 * controller reads them to change phase.
 */
#include "fields/vellgrove/traffic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "characters/effects/flares.h"
#include "core/draw/drawing.h"
#include "core/draw/scene_state.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/flow/story/story.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/vellgrove/models.h"
#include "fields/vellgrove/props.h"
#include "objects/effects/draw_helpers.h"
#include "objects/ground_query.h"
#include "objects/path.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/platform_carry.h"

// AdvanceLight changes the phase, while InitCar and AdvanceZone keep the two crossing counts. A
// count that is not taken back when its car leaves would hold the light in a clearing phase for
// good.
TrafficLight VellgroveTrafficLight{};

namespace {

// ---- the roads ----

// A road is a rectangle with rounded corners, driven anticlockwise seen from
// above: from its start along +z, then toward -x, -z and +x. Its points are
// scaled about the start so the loop measures exactly its length.
struct RoadShape {
    Vec3 start;
    float sideA, sideB;  // the straights along z and along x
    float radius;        // of the four corners
    int pointsA, pointsB, pointsCorner;
    // Agrees with the other fields: two of each straight and a full circle of corners, for road 0
    // 2 * (520 + 408.15) + 2 * pi * 80, about 2358.95.
    float length;
};
// Road 0 runs up beside act 0's first entrance, 20 to its -x side, so a
// player who stands there meets the cars; road 1 lies in act 3 beside the
// street the player walks from its first entrance.
constexpr RoadShape kRoads[2] = {
    {{250.0f, 4.0f, 117.0f}, 520.0f, 408.15f, 80.0f, 14, 12, 10, 2358.94f},
    {{200.0f, 0.0f, 1500.0f}, 1100.0f, 884.84f, 120.0f, 30, 25, 15, 4723.66f},
};

// The path holds a bare pointer into the points' buffer. Moving a Road keeps that buffer, but a
// copy's path would still point into the first Road, and adding points later could leave the
// pointer dangling.
struct Road {
    std::vector<PathPoint> points;
    PathData path{};
};

// Walks the four sides in turn, a straight and then a corner, and leaves p and the heading ready
// for the next side. Road 0 gets 2 * (14 + 12) + 4 * 10 = 92 points, road 1 gets 170.
Road BuildRoad(const RoadShape& s) {
    std::vector<Vec3> at;
    Vec3 p = s.start;
    float dx = 0.0f, dz = 1.0f;
    for (int side = 0; side < 4; ++side) {
        const float straight = side % 2 == 0 ? s.sideA : s.sideB;
        const int n = side % 2 == 0 ? s.pointsA : s.pointsB;
        // The end of the straight is left out here because the corner's first point, at angle 0,
        // is that same spot. A doubled point would give a segment of length zero.
        for (int i = 0; i < n; ++i) at.push_back({p.x + dx * straight * i / n, p.y, p.z + dz * straight * i / n});
        p = {p.x + dx * straight, p.y, p.z + dz * straight};
        // The corner turns the heading a quarter toward (-dz, dx).
        const float nx = -dz, nz = dx;
        // The corner's centre lies one radius to the side the road turns to. From there the angle
        // runs from 0, where the straight ends, to a quarter turn, where the next straight begins.
        const Vec3 c{p.x + nx * s.radius, p.y, p.z + nz * s.radius};
        for (int i = 0; i < s.pointsCorner; ++i) {
            const float a = static_cast<float>(std::numbers::pi / 2.0) * i / s.pointsCorner;
            at.push_back({c.x - nx * s.radius * std::cos(a) + dx * s.radius * std::sin(a), p.y,
                          c.z - nz * s.radius * std::cos(a) + dz * s.radius * std::sin(a)});
        }
        p = {c.x + dx * s.radius, p.y, c.z + dz * s.radius};
        dx = nx;
        dz = nz;
    }
    // Chords cut the corners, so their sum falls a little short of the true arc length and the
    // scale k comes out slightly above 1. The modulo brings in the closing segment from the last
    // point back to the first.
    double chords = 0.0;
    for (size_t i = 0; i < at.size(); ++i) {
        const Vec3& a = at[i];
        const Vec3& b = at[(i + 1) % at.size()];
        chords += std::hypot(b.x - a.x, b.z - a.z);
    }
    const float k = static_cast<float>(s.length / chords);
    Road road;
    for (const Vec3& v : at) {
        road.points.push_back({0, 0, 0.0f, s.start.x + (v.x - s.start.x) * k, v.y, s.start.z + (v.z - s.start.z) * k});
    }
    // Segment lengths are measured again after scaling, so that together they add up to the path's
    // total length, which is what distances are wrapped by.
    for (size_t i = 0; i < road.points.size(); ++i) {
        PathPoint& a = road.points[i];
        const PathPoint& b = road.points[(i + 1) % road.points.size()];
        a.length = std::hypot(b.x - a.x, b.z - a.z);
    }
    road.path = {kPathLooping, 0, static_cast<uint16_t>(road.points.size()), s.length, road.points.data(), nullptr};
    return road;
}

// ---- the network table ----

struct CarStart {
    uint8_t kind, colour;
    float distance;
};
// Listed by rising distance, which TrafficStart needs to link the cars. The starts are 700 apart,
// and the gap across the seam is what remains: 2358.94 - 2100 = 258.94 on road 0 and 4723.66 -
// 3500 = 1223.66 on road 1.
constexpr CarStart kNetwork0[] = {{0, 0, 0.0f}, {1, 0, 700.0f}, {2, 0, 1400.0f}, {3, 0, 2100.0f}};
constexpr CarStart kNetwork1[] = {{0, 0, 0.0f},    {0, 1, 700.0f},  {0, 2, 1400.0f},
                                  {0, 3, 2100.0f}, {0, 4, 2800.0f}, {0, 5, 3500.0f}};
struct Network {
    const CarStart* cars;
    int count;
};
constexpr Network kNetworks[2] = {{kNetwork0, 4}, {kNetwork1, 6}};

// ---- controller ----

struct ControllerWork {
    // The level and act the traffic was started in; TrafficExec ends the task as soon as either
    // differs from the current one.
    int32_t level, act;
    uint8_t network;
};
ControllerWork* ControllerOf(Task* t) { return t->motionWork->As<ControllerWork>(); }

constexpr uint8_t kTrafficTaskList = 3;
// The street's loop belongs to no task.
const void* const kNoOwner = reinterpret_cast<const void*>(static_cast<intptr_t>(-1));
constexpr uint8_t kCarBlocks = kTaskWork | kTaskMotionWork | kTaskExtWork;

void StopTrafficLoop() {
    StopSoundById(kTrafficLoopSound); // in every slot that plays it
}

void InitCar(Task* car);
void TrafficExec(Task* task);
void TrafficDestructor(Task* task);

// First run of the controller. It reads the network number that StartVellgroveTraffic stores after
// creating the task, so that store has to come before this runs.
void TrafficStart(Task* task) {
    ControllerWork* cw = ControllerOf(task);
    const Network& net = kNetworks[cw->network];
    Task* previous = nullptr;
    Task* first = nullptr;
    // Going from the last entry to the first means the car with the next greater distance already
    // exists and can be linked as the one ahead. On road 0 the car at 1400 follows the one at
    // 2100, and that one follows the car at 0.
    for (int i = net.count - 1; i >= 0; --i) {
        Task* car = CreateChildTask(kCarBlocks, InitCar, task);
        // A car that can't be made is skipped, and the ring closes over those that were.
        if (car == nullptr) continue;
        CarWork* c = CarOf(car);
        // These fields must be filled before InitCar runs, since it takes the car's position,
        // model and zone from them.
        car->work->mode = 0;
        c->kind = net.cars[i].kind;
        c->colour = net.cars[i].colour;
        c->counter = 0;
        c->distance = net.cars[i].distance;
        c->speed = kCarTopSpeeds[c->kind];
        c->network = cw->network;
        c->ahead = previous;
        if (first == nullptr) first = car;
        previous = car;
    }
    // The ring closes: the first car made follows the last one.
    if (first != nullptr) CarOf(first)->ahead = previous;
    // Zeroes the counts before the cars' InitCar adds those that start on a crossing, such as road
    // 1's car at 2800, which begins on crossing B.
    VellgroveTrafficLight = {kClearingA, 0, 0, 0};
    cw->level = CurrentLevel;
    cw->act = CurrentAct;
    SetEventFlag(kTrafficRunningFlag);
    PlaySoundVolume(kTrafficLoopSound, kNoOwner, 8, 0);
    task->exec = TrafficExec;
    task->destructor = TrafficDestructor;
}

// Phases go round as A passes, A clears, B passes, B clears. A green lasts 601 passes, but a
// clearing phase has no fixed length: it ends when the crossing's count is zero, so cars already
// on it get across before the other side is let go.
void AdvanceLight() {
    TrafficLight& l = VellgroveTrafficLight;
    ++l.timer;
    switch (l.phase) {
    case kRoadAPasses:
    case kRoadBPasses:
        if (l.timer >= kLightGreenFrames) {
            l.phase = l.phase == kRoadAPasses ? kClearingA : kClearingB;
            l.timer = 0;
        }
        break;
    case kClearingA:
        if (l.onCrossingA == 0) {
            l.phase = kRoadBPasses;
            l.timer = 0;
        }
        break;
    default:
        if (l.onCrossingB == 0) {
            l.phase = kRoadAPasses;
            l.timer = 0;
        }
        break;
    }
}

void TrafficExec(Task* task) {
    ControllerWork* cw = ControllerOf(task);
    // Leaving the act ends the traffic. The return matters, as the task must not be used once it
    // is destroyed.
    if (cw->level != CurrentLevel || cw->act != CurrentAct) {
        DestroyTask(task);
        return;
    }
    // While the flag is clear the children are not run, so the cars keep their distance and speed
    // and the light keeps its timer.
    if (GetEventFlag(kTrafficRunningFlag) == 0) {
        StopTrafficLoop();
        return;
    }
    // The light moves before the cars, so the cars of this pass already obey the new phase. Road 0
    // has no crossings and leaves the light alone.
    if (cw->network == 1) AdvanceLight();
    RunChildTasks(task);
}

void TrafficDestructor(Task* task) {
    DestroyChildTasks(task);
    StopTrafficLoop();
}

// ---- cars ----

constexpr float kTurnLimit = 480.0f;
// A car's origin is its front reference point and the body's middle lies 13 behind it. The heading
// is taken from a second point 26 back, the slope from the point halfway between.
constexpr float kSampleBehind = 26.0f, kTiltSampleBehind = 13.0f;
constexpr float kBrakeFromSpeed = 1.2f;
// Angles count 65536 to the full turn, so a step of 53 is about 0.3 degrees.
constexpr int32_t kTiltStep = 53, kTiltReturn = 200;
constexpr uint16_t kStoppedFrames = 51;
constexpr uint32_t kCarNodeFlags = 0x10, kCarLandFlags = 0x8000000u;
constexpr uint8_t kCarCollisionKind = 4;
// Centred 13 along the car's x, the same shift DrawCar gives the body, so the box and the picture
// lie over each other.
constexpr CollisionEntry kCarBox{0, kShapeBox, 0x77, 0, 0xE0, {13.0f, 3.5f, 0.0f}, 20.0f, 3.5f, 7.5f, 0, {0, 0, 0}};

// The callers stray at most 115 past either end of the road, so one turn of a loop is enough. A
// length of zero would never let the second loop end.
float Wrap(float d, float length) {
    while (d < 0.0f) d += length;
    while (d >= length) d -= length;
    return d;
}

PathSample SampleAt(const PathData* road, float d) {
    PathSample s{};
    s.distance = Wrap(d, road->totalLength);
    GetPathPosition(road, &s);
    return s;
}

ObjectNode* NodeOf(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }

float ModelRadius(const ObjectNode* node) {
    const Model* m = node != nullptr ? static_cast<const Model*>(node->model) : nullptr;
    return m != nullptr ? m->radius : 0.0f;
}

// Draws a new kind with chances of 40% for kind 0, 40% for 3, 15% for 2 and 5% for 1. Colours 0 to
// 5 go to kinds 0 and 3, the rest get colour 0. The collision model is changed along with it so
// that it fits what is drawn, and Drive's next clamp brings the speed under the new kind's limit.
void TakeNewKind(Task* car) {
    CarWork* c = CarOf(car);
    const float r = Random01();
    c->kind = r < 0.4f ? 0 : r < 0.8f ? 3 : r < 0.95f ? 2 : 1;
    c->colour = c->kind == 0 || c->kind == 3 ? static_cast<uint8_t>(Random01() * 6.0f) : 0;
    if (ObjectNode* node = NodeOf(car->work)) node->model = CarTree(c->kind, c->colour).collision->model;
}

// Zones about road 1's crossings, by distance: A lies in zone 2, B in zone 6.
uint8_t ZoneAt(float d) {
    if (d >= 1500.0f && d < 1580.0f) return 1;
    if (d >= 1580.0f && d < 1850.0f) return 2;
    if (d >= 1850.0f && d < 2000.0f) return 3;
    if (d >= 2000.0f && d < 2460.0f) return 4;
    if (d >= 2460.0f && d < 2560.0f) return 5;
    if (d >= 2560.0f && d < 2840.0f) return 6;
    return 0;
}

// Moves at most one zone per pass, so each crossing is counted once on entry and once on leaving.
// That works because the narrowest zone is 80 long and the fastest car covers 3.5 a pass.
void AdvanceZone(Task* car) {
    CarWork* c = CarOf(car);
    const float d = c->distance;
    TrafficLight& l = VellgroveTrafficLight;
    switch (c->zone) {
    case 0:
        // The upper bound is needed because zone 0 also covers the road after crossing B. Without
        // it a car at 2900 would be taken for one waiting at crossing A.
        if (d > 1500.0f && d < 1580.0f) c->zone = 1;
        break;
    case 1:
        if (d > 1580.0f) {
            c->zone = 2;
            ++l.onCrossingA;
        }
        break;
    case 2:
        if (d > 1850.0f) {
            c->zone = 3;
            --l.onCrossingA;
        }
        break;
    case 3:
        if (d > 2000.0f) {
            c->zone = 4;
            TakeNewKind(car);
        }
        break;
    case 4:
        if (d > 2460.0f) c->zone = 5;
        break;
    case 5:
        if (d > 2560.0f) {
            c->zone = 6;
            ++l.onCrossingB;
        }
        break;
    default:
        if (d > 2840.0f) {
            c->zone = 0;
            --l.onCrossingB;
        }
        break;
    }
}

void DrawCar(Task* car);
void CarExec(Task* car);

// The sound is stopped before the null test, as a car without a node can still have its engine
// running. The node leaves the collision list before it is freed, so the list never holds a dead
// pointer. Crossing counts stay as they are, since TrafficStart resets them.
void ReleaseCar(Task* car) {
    ObjectNode* node = NodeOf(car->work);
    StopSoundByOwner(car);
    if (node == nullptr) return;
    UnregisterDynamicCollision(car, node);
    FreeDynamicObject(node);
    car->work->objectPtr = nullptr;
}

// Runs once the car's start values are in. If no node can be had the car still drives and draws,
// but has no land collision; the code that uses the node tests for null.
void InitCar(Task* car) {
    TaskWork* tw = car->work;
    CarWork* c = CarOf(car);
    const PathData* road = VellgroveRoad(c->network);
    const PathSample s = SampleAt(road, c->distance);
    tw->position = s.position;
    if (ObjectNode* node = AllocDynamicObject()) {
        node->flags = kCarNodeFlags;
        node->model = CarTree(c->kind, c->colour).collision->model;
        node->position = tw->position;
        node->rotation[0] = tw->rotation.x;
        node->rotation[1] = tw->rotation.y;
        node->rotation[2] = tw->rotation.z;
        node->scale = {1.0f, 1.0f, 1.0f};
        tw->objectPtr = node;
        RegisterDynamicCollision(kCarLandFlags, car, node);
    }
    InitCollision(car, &kCarBox, 1, kCarCollisionKind);
    c->tilt = 0;
    c->zone = c->network == 1 ? ZoneAt(c->distance) : 0;
    // A car that starts on a crossing must be counted here, because AdvanceZone will take one off
    // when it leaves.
    if (c->zone == 2) ++VellgroveTrafficLight.onCrossingA;
    if (c->zone == 6) ++VellgroveTrafficLight.onCrossingB;
    car->destructor = ReleaseCar;
    car->display = DrawCar;
    car->exec = CarExec;
}

bool PlayerNear(const Vec3& at, float radius) { return FindPlayerInSphere(&at, radius) != 0; }

bool AnyPlayerWithin(const Vec3& at, float radius) {
    for (const TaskWork* p : PlayerTaskWorks) {
        if (p == nullptr) continue;
        const float dx = p->position.x - at.x, dy = p->position.y - at.y, dz = p->position.z - at.z;
        if (dx * dx + dy * dy + dz * dz < radius * radius) return true;
    }
    return false;
}

// Sets position and angles from the distance and hands back the turn made in this pass, which
// CarExec needs to carry a player along.
void Place(Task* car, int32_t* yawStep) {
    TaskWork* tw = car->work;
    CarWork* c = CarOf(car);
    const PathData* road = VellgroveRoad(c->network);
    const PathSample behind = SampleAt(road, c->distance - kSampleBehind);
    const PathSample here = SampleAt(road, c->distance);
    const PathSample middle = SampleAt(road, c->distance - kTiltSampleBehind);
    tw->position = here.position;
    const float dx = here.position.x - behind.position.x, dz = here.position.z - behind.position.z;
    // The quarter turn added is there because the car's front faces its own -x. Driving along +z
    // gives atan2 = 0 and so a yaw of 16384, which turns -x to +z.
    const int32_t wanted =
        (16384 + static_cast<int32_t>(std::atan2(dx, dz) * 65536.0 / (2.0 * std::numbers::pi))) & 0xFFFF;
    // The cast to 16 bits picks the shorter way round. From 65280 to 256 the difference is -65024,
    // which becomes 512; it is cut to 480, and the yaw ends at 65760 & 0xFFFF = 224.
    const auto diff = static_cast<int16_t>(wanted - tw->rotation.y);
    const int32_t step = static_cast<int32_t>(std::fmax(-kTurnLimit, std::fmin(kTurnLimit, diff)));
    tw->rotation.y = (tw->rotation.y + step) & 0xFFFF;
    tw->rotation.x = middle.angleX;
    tw->rotation.z = middle.angleZ;
    *yawStep = step;
    // Done here rather than in Drive so that a braking car which still rolls changes zone too.
    if (c->network == 1) AdvanceZone(car);
    c->frame += c->speed * 0.4f;
    // The stand-in drive has one still pose; the frame counts along anyway.
    constexpr float kLastFrame = 30.0f;
    if (c->frame >= kLastFrame) c->frame -= kLastFrame;
}

// The move of player 0's spot when the car turns by `yawStep` about itself.
Vec3 SwingOfPlayer0(const TaskWork* tw, int32_t yawStep) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr || yawStep == 0) return {0.0f, 0.0f, 0.0f};
    // Turns the player's offset from the car and returns how far that moves him. With an offset of
    // 20 along x and a step of 480, about 2.6 degrees, he moves about 0.92 toward -z and 0.02
    // toward -x.
    const float x = p->position.x - tw->position.x, z = p->position.z - tw->position.z;
    const float s = kvSin(yawStep), co = kvCos(yawStep);
    return {x * co + z * s - x, 0.0f, -x * s + z * co - z};
}

void EngineSound(Task* car) {
    TaskWork* tw = car->work;
    CarWork* c = CarOf(car);
    const bool near = (c->state & kCarBraking) == 0 && PlayerTaskWorks[0] != nullptr &&
                      FindPlayerInSphere(&tw->position, 200.0f) == 1;
    if (near) c->state |= kCarPlayerNear;
    else c->state &= static_cast<uint8_t>(~kCarPlayerNear);
    // The state bit keeps the sound from being started again on later passes while the player
    // stays near. The car is the sound's owner, which is how StopSoundByOwner finds it here and in
    // ReleaseCar.
    if (near && (c->state & kCarEngineOn) == 0) {
        PlaySoundEx(kEngineSound, car, 1, -160, -1, tw);
        c->state |= kCarEngineOn;
    } else if (!near && (c->state & kCarEngineOn) != 0) {
        StopSoundByOwner(car);
        c->state &= static_cast<uint8_t>(~kCarEngineOn);
    }
}

// Compares the directions from a point 65 ahead to points 25 and 50 further on. On a straight the
// cosine is 1 and the top speed holds; inside road 0's corners of radius 80 it is about 0.988,
// which gives 0.8. Looking ahead leaves the car room to slow before the bend.
float BendTarget(const PathData* road, const CarWork* c) {
    const Vec3 a = SampleAt(road, c->distance + 65.0f).position;
    const Vec3 b = SampleAt(road, c->distance + 90.0f).position;
    const Vec3 e = SampleAt(road, c->distance + 115.0f).position;
    const float x1 = b.x - a.x, z1 = b.z - a.z, x2 = e.x - a.x, z2 = e.z - a.z;
    const float n = std::sqrt((x1 * x1 + z1 * z1) * (x2 * x2 + z2 * z2));
    // Two points in the same spot would give n = 0, which is treated as a straight instead of
    // dividing by it.
    const float cosine = n > 0.0f ? (x1 * x2 + z1 * z2) / n : 1.0f;
    if (cosine <= 0.995f) return 0.8f;
    if (cosine <= 0.996f) return 1.2f;
    if (cosine <= 0.998f) return 1.6f;
    return kCarTopSpeeds[c->kind];
}

// Picks a target speed, lowered in turn by the bend, the car ahead, the light and a player in the
// way, then moves the speed part of the way to it and the distance by the speed.
void Drive(Task* car) {
    TaskWork* tw = car->work;
    CarWork* c = CarOf(car);
    const PathData* road = VellgroveRoad(c->network);
    const float length = road->totalLength;
    float target = BendTarget(road, c);
    if (c->ahead != nullptr) {
        const CarWork* a = CarOf(c->ahead);
        float gap = a->distance - c->distance;
        // The car ahead may already have passed the seam. On road 1 a car at 3500 behind one at
        // 100 has a gap of -3400 + 4723.66 = 1323.66.
        if (gap < 0.0f) gap += length;
        // Following starts at a gap that grows with speed, 247 at speed 2.4. The target is a
        // little below the leader's speed, by 0.1 at a gap of 60, so the gap slowly opens again.
        if (gap < c->speed * 80.0f + 55.0f && target > a->speed) target = a->speed - 6.0f / gap;
    }
    if (c->network == 1) {
        const uint8_t phase = VellgroveTrafficLight.phase;
        // The light holds cars just in the zone before each crossing. Those in zones 2 and 6 drive
        // on, without which a clearing phase could not end.
        if ((c->zone == 1 && phase != kRoadAPasses) || (c->zone == 5 && phase != kRoadBPasses)) target = 0.0f;
    }
    if (PlayerNear(tw->position, 50.0f)) {
        const Vec3 ahead = SampleAt(road, c->distance + kSampleBehind).position;
        if (AnyPlayerWithin(ahead, 23.0f) || (tw->flags & kWorkHit) != 0) {
            target = 0.0f;
            // Above 1.2 the car goes over to Brake from the next pass on. A slower or standing car
            // just keeps a target of 0, so it doesn't screech again and again while the player
            // stays in its way.
            if (c->speed > kBrakeFromSpeed) {
                c->state = kCarBraking;
                c->counter = 0;
                PlaySoundEx(kBrakeSound, nullptr, 0, 0, 120, tw);
            }
        }
    }
    // Slowing down is four times as strong as speeding up. With a target of 0 the car loses 4% of
    // its speed a pass, so from 2.4 it rolls about 58 further, less than the 80 of the zone before
    // crossing A.
    float accel = (target - c->speed) * 0.01f;
    if (accel < 0.0f) accel *= 4.0f;
    accel = std::fmax(-0.9f, std::fmin(0.08f, accel));
    c->speed = std::fmax(0.0f, std::fmin(kCarTopSpeeds[c->kind], c->speed + accel));
    c->distance += c->speed;
    if (c->distance >= length) {
        c->distance -= length;
        // Passing the seam gives the car a new kind; on road 1 the step from zone 3 to 4 does so
        // as well.
        TakeNewKind(car);
    }
}

// Takes 0.2 off the speed each pass while the nose dips. From 2.3 that is 12 passes and a tilt of
// 636, which the standing car loses in 4 passes. After 51 passes at rest the braking bit goes and
// Drive decides again, holding the car if a player is still in front.
void Brake(Task* car) {
    CarWork* c = CarOf(car);
    if (c->speed > 0.0f) {
        c->speed = std::fmax(0.0f, c->speed - 0.2f);
        c->tilt += kTiltStep;
    } else {
        c->tilt = std::max(0, c->tilt - kTiltReturn);
        if (++c->counter >= kStoppedFrames) {
            c->counter = 0;
            c->state &= static_cast<uint8_t>(~kCarBraking);
        }
    }
    const float length = VellgroveRoad(c->network)->totalLength;
    c->distance += c->speed;
    // Unlike Drive, this leaves the kind alone when the seam is passed.
    if (c->distance >= length) c->distance -= length;
}

// A fast car that runs into player 0 throws him. The test asks for a hit
// made by the car's second collision entry, and a car has only one, so as
// things stand no car throws anyone; the throw is kept for a second entry.
constexpr int16_t kThrowingEntry = 1;
constexpr int32_t kKnockSound = 542;
void KnockBack(Task* car) {
    TaskWork* tw = car->work;
    const CarWork* c = CarOf(car);
    const CollisionInfo* info = tw->collision;
    TaskWork* player = PlayerTaskWorks[0];
    if (c->speed <= 1.0f || (tw->flags & kWorkHit) == 0 || info == nullptr || player == nullptr) return;
    if (info->lastOwnEntry != kThrowingEntry || info->lastOther == nullptr || info->lastOther->kind != 0) return;
    Vec3 now{}, before{};
    if (GetPlayerHistory(0, 0, &now, nullptr) == 0 || GetPlayerHistory(0, 1, &before, nullptr) == 0) return;
    const float vx = (tw->position.x - c->previous.x) - (now.x - before.x);
    const float vz = (tw->position.z - c->previous.z) - (now.z - before.z);
    if (vx * vx + vz * vz <= 1.7f) return;
    const int32_t carYaw = tw->rotation.y - 8192;
    Vec3 speed{2.7f, 2.4f, 0.0f};
    PlayerTurn turn{0, Heading::OfObjectZ(ObjectYaw(carYaw & 0xFFFF)), 0};
    const auto off = static_cast<int16_t>(player->rotation.y - carYaw);
    if (off > 16384 || off < -16384) {
        speed.x = -2.7f;
        turn.heading = Heading::OfObjectZ(ObjectYaw((carYaw + 32768) & 0xFFFF));
    }
    SetPlayerSpeedAndAngle(0, &speed, turn, 60);
    SetPlayerPosition(0, player->position.x, player->position.y + 1.0f, player->position.z);
    PlaySound(kKnockSound, nullptr, 0, 0);
}

void CarExec(Task* car) {
    TaskWork* tw = car->work;
    CarWork* c = CarOf(car);
    // Must be kept before Place overwrites the position, since the movement told to the platform
    // code is the difference of the two. DrawCar also comes before Place, so it shows the pose of
    // the previous pass.
    c->previous = tw->position;
    DrawCar(car);
    int32_t yawStep = 0;
    Place(car, &yawStep);
    const Vec3 swing = SwingOfPlayer0(tw, yawStep);
    PublishPlatformMove(car,
                        {tw->position.x - c->previous.x + swing.x, tw->position.y - c->previous.y,
                         tw->position.z - c->previous.z + swing.z},
                        yawStep);
    ObjectNode* node = NodeOf(tw);
    if (node != nullptr) {
        // The land collision node follows at once, so the surface a player stands on moves in the
        // same pass as the published movement.
        node->position = tw->position;
        node->rotation[0] = tw->rotation.x;
        node->rotation[1] = tw->rotation.y;
        node->rotation[2] = tw->rotation.z;
    }
    if (PlayerNear(tw->position, ModelRadius(node) + 20.0f)) tw->flags |= 0x0100;
    else tw->flags &= static_cast<uint16_t>(~0x0100);
    EngineSound(car);
    KnockBack(car);
    // Both change the distance but not the position, which Place takes from it on the next pass.
    if ((c->state & kCarBraking) != 0) Brake(car);
    else Drive(car);
    RegisterCollision(tw);
}

// The lamps of each kind, in the car's frame after its 13 along x, the
// front toward -x: a pair either side of the middle.
struct CarLampPoints {
    Vec3 front[2], rear[2];
};
CarLampPoints LampPointsOf(int kind) {
    struct Row {
        float frontX, frontY, frontZ, rearX, rearY, rearZ;
    };
    constexpr Row kLamps[4] = {{-21.0f, 5.5f, 7.5f, 19.0f, 9.5f, 8.0f},
                               {-24.0f, 6.0f, 8.5f, 24.5f, 7.5f, 7.3f},
                               {-20.0f, 6.7f, 6.5f, 21.0f, 4.9f, 6.3f},
                               {-24.0f, 6.0f, 8.7f, 24.5f, 7.8f, 7.3f}};
    // The mask keeps the index inside the four rows. One row serves both sides of the car, with z
    // negated for the other lamp.
    const Row& r = kLamps[kind & 3];
    return {{{r.frontX, r.frontY, -r.frontZ}, {r.frontX, r.frontY, r.frontZ}},
            {{r.rearX, r.rearY, -r.rearZ}, {r.rearX, r.rearY, r.rearZ}}};
}

// Head lamps in the evening and at night, brake lamps while braking: flares
// that brighten as the camera looks into them.
void DrawCarLights(const TaskWork* tw, const CarWork* c) {
    const int time = GetFieldTimeOfDay();
    const bool heads = time == 1 || time == 2, brakes = (c->state & kCarBraking) != 0;
    if ((!heads && !brakes) || FlareFrames == nullptr) return;
    // The two static records keep a pointer to this sprite, so it has to be static as well. Its
    // texture list and frames are filled in again on each call.
    static Sprite flare{};
    flare.texlist = FlareTexlist;
    flare.frames = FlareFrames;
    static const FlareRecord kHead{&flare, 0, {0.3f, 1.0f, 1.0f, 0.95f}};
    static const FlareRecord kBrake{&flare, 0, {0.3f, 1.0f, 0.2f, 0.0f}};
    // Flares need world positions, so the car's matrix is built apart from the drawing stack. The
    // steps are those DrawCar uses for the body, brake tilt included, which keeps the lamps on the
    // car.
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, tw->position.x, tw->position.y, tw->position.z);
    kvRotateXYZ(&m, tw->rotation.x, tw->rotation.y, tw->rotation.z);
    kvTranslate(&m, 13.0f, 0.0f, 0.0f);
    if (brakes && c->tilt != 0) kvRotateZ(&m, c->tilt);
    const CarLampPoints lamps = LampPointsOf(c->kind);
    const auto draw = [&m](const Vec3& local, Vec3 along, float size, const FlareRecord& record) {
        Vec3 at{}, direction{};
        kvTransformPoint(&m, &local, &at);
        kvTransformVector(&m, &along, &direction);
        DrawCameraFacingFlare(&at, &direction, size, &record);
    };
    if (heads) {
        for (const Vec3& p : lamps.front) draw(p, {-1.0f, 0.0f, 0.0f}, 1.6f, kHead);
    }
    if (brakes) {
        for (const Vec3& p : lamps.rear) draw(p, {1.0f, 0.0f, 0.0f}, 0.4f, kBrake);
    }
}

void DrawCar(Task* car) {
    // Nothing is drawn while further logic passes are due. The early returns all stand before the
    // first push, so the matrix stack stays balanced.
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = car->work;
    const CarWork* c = CarOf(car);
    if (CheckObjectVisible(&tw->position, 30.0f) == 0) return;
    if (CameraView != nullptr) {
        const Vec3& e = CameraView->position;
        const float dx = tw->position.x - e.x, dy = tw->position.y - e.y, dz = tw->position.z - e.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) > kvFarDistance()) return;
    }
    // Its shadow, under the middle of the body.
    SetLevelTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    // Lifted 0.2 so that the shadow doesn't lie in the road's own plane. It takes just the yaw,
    // not the slope or the brake tilt.
    kvTranslate(nullptr, 13.0f, 0.2f, 0.0f);
    kvScale(nullptr, 5.0f, 1.0f, 2.5f);
    LateDrawObjectEarly(&DropShadowObject, 5.0f);
    kvPopMatrix1();
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateXYZ(nullptr, tw->rotation.x, tw->rotation.y, tw->rotation.z);
    kvTranslate(nullptr, 13.0f, 0.0f, 0.0f);
    if ((c->state & kCarBraking) != 0 && c->tilt != 0) kvRotateZ(nullptr, c->tilt);
    DrawObject(CarTree(c->kind, c->colour).body);
    kvPopMatrix1();
    DrawCarLights(tw, c);
}

} // namespace

CarWork* CarOf(Task* car) { return car->motionWork->As<CarWork>(); }

const PathData* VellgroveRoad(int32_t network) {
    // Both roads are built on the first call and kept until the program ends, so the returned
    // pointer stays valid. Odd numbers give road 1, even ones road 0.
    static Road roads[2] = {BuildRoad(kRoads[0]), BuildRoad(kRoads[1])};
    return &roads[network & 1].path;
}

Task* StartVellgroveTraffic(int32_t network) {
    // The traffic light's lamp takes the street's light from now on, whoever
    // meets the traffic.
    if (const ObjectNode* signal = PropTree(kPropSignal); signal != nullptr && signal->model != nullptr) {
        Model* model = static_cast<Model*>(signal->model);
        // Changes the loaded model itself, so it holds for whatever else draws it, and doing it
        // again has no further effect.
        if (model->materialCount > kTrafficLightLamp) model->materials[kTrafficLightLamp].attributes &= ~kMatNoLighting;
    }
    bool runs = false;
    // Two characters need their event flag set before the traffic appears, four meet it without
    // one, and for others no controller is made.
    switch (static_cast<int>(GetPlayerCharacter(0))) {
    case Character::Zibex: runs = GetEventFlag(128) != 0; break;
    case Character::Torvy: runs = GetEventFlag(192) != 0; break;
    case Character::Brakklod:
    case Character::Ryn:
    case Character::Q702:
    case Character::Gub: runs = true; break;
    default: break;
    }
    if (!runs) return nullptr;
    Task* task = CreateTask(kTaskWork | kTaskMotionWork, kTrafficTaskList, TrafficStart);
    if (task == nullptr) return nullptr;
    ControllerOf(task)->network = static_cast<uint8_t>(network & 1);
    return task;
}
