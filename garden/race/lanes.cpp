// The race's lanes: their state table, course progress along the course
// paths, sections, moods and the running order; and the course itself (its
// paths and land are the program's own: no data gives them).
#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "core/bind/land_records.h"
#include "core/game_random.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "garden/race/race.h"
#include "host/trace.h"
#include "platform/kv/math.h"
#include "platform/kv/model.h"

#include "garden/core/save_file.h"
#include "platform/kv/random.h"
#include "platform/kv/texture_manager.h"
#include "player/land/land_math.h"
#include "player/land/land_table.h"
#include "stages/common/quad_models.h"

using land::Add;
using land::Dot;
using land::Length;
using land::Scale;
using land::Sub;

namespace {

// ---- the course (stand-ins) ----
//
// The main path runs from start line A west along the return points, then
// round the section camera points (each path point well below its camera);
// 78 points and 2805.94 long. Sub-path A leaves it at 400 and rejoins at
// 800 (41 points, 497.77 long), sub-path B at 1900 and 2100 (46 points,
// 266.27): each bows out sideways to its length. Past the far turn the
// main path dips below the water (8 under its surface at the eighth
// waypoint), so the racers swim a stretch.
constexpr int32_t kMainPoints = 78, kSubAPoints = 41, kSubBPoints = 46;
constexpr float kMainLength = 2805.94f, kSubALength = 497.77f, kSubBLength = 266.27f;
constexpr float kSubSpans[2][2] = {{400.0f, 800.0f}, {1900.0f, 2100.0f}};

constexpr Vec3 kMainWaypoints[] = {
    {165.0f, 60.5f, -39.0f}, {-131.5f, 63.0f, -39.0f}, {-171.0f, 45.0f, -37.0f}, {-284.0f, 60.0f, 8.0f},
    {-431.0f, 55.0f, 48.0f}, {-571.0f, 56.0f, 132.0f}, {-487.0f, 45.0f, 182.0f}, {-355.0f, -8.0f, 181.0f},
    {-303.0f, 40.0f, 86.0f}, {-312.0f, 90.0f, 175.0f}, {-62.0f, 25.0f, 170.5f}, {88.0f, 70.0f, 170.5f},
    {189.0f, 15.0f, 111.0f}, {311.0f, 60.0f, 219.0f}, {290.0f, 10.7f, 240.0f}, {246.0f, 65.0f, 386.0f},
    {145.5f, 20.0f, 297.5f}, {61.0f, 10.0f, 338.0f}, {-54.0f, 10.0f, 388.0f}, {-84.0f, 22.5f, 366.0f}};

Vec3 Unit(Vec3 v) {
    const float l = Length(v);
    return l > 0.0f ? Scale(v, 1.0f / l) : Vec3{0.0f, 0.0f, 0.0f};
}

float Dist(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// `count` points evenly along the polyline, the last moved along the last
// segment so the whole is `length` long.
std::vector<RacePathPoint> Resample(const std::vector<Vec3>& line, int32_t count, float length) {
    float total = 0.0f;
    for (size_t i = 1; i < line.size(); ++i) total += Dist(line[i - 1], line[i]);
    std::vector<RacePathPoint> out;
    size_t seg = 1;
    float segStart = 0.0f;
    for (int32_t k = 0; k < count; ++k) {
        const float want = total * static_cast<float>(k) / static_cast<float>(count - 1);
        while (seg + 1 < line.size() && segStart + Dist(line[seg - 1], line[seg]) < want) {
            segStart += Dist(line[seg - 1], line[seg]);
            ++seg;
        }
        const float segLength = Dist(line[seg - 1], line[seg]);
        out.push_back({Lerp(line[seg - 1], line[seg], segLength > 0 ? (want - segStart) / segLength : 0.0f), 0.0f});
    }
    float at = 0.0f;
    for (int32_t k = 1; k < count; ++k) {
        if (k == count - 1) {
            const float short_ = length - at;
            const Vec3& a = out[k - 1].position;
            const float d = Dist(a, out[k].position);
            out[k].position = Lerp(a, out[k].position, d > 0 ? short_ / d : 1.0f);
        }
        at += Dist(out[k - 1].position, out[k].position);
        out[k].distance = at;
    }
    return out;
}

struct CourseData {
    std::vector<RacePathPoint> points[3];
    RacePath paths[3];
};

Vec3 PointAt(const std::vector<RacePathPoint>& p, float distance);

// A sub-path between two main-path distances, bowed out sideways until it
// is `length` long.
std::vector<RacePathPoint> SubPath(const std::vector<RacePathPoint>& main, float from, float to, int32_t count,
                                   float length) {
    const Vec3 a = PointAt(main, from), b = PointAt(main, to);
    const Vec3 side = Unit(Vec3{-(b.z - a.z), 0.0f, b.x - a.x});
    auto line = [&](float bow) {
        std::vector<Vec3> l;
        for (int32_t k = 0; k < 16; ++k) {
            const float t = static_cast<float>(k) / 15.0f;
            const float out = bow * std::sin(t * 3.14159265f);
            l.push_back(Add(Lerp(a, b, t), Scale(side, out)));
        }
        return l;
    };
    float lo = 0.0f, hi = 1000.0f;
    for (int i = 0; i < 60; ++i) {
        const float mid = (lo + hi) / 2;
        const std::vector<Vec3> l = line(mid);
        float total = 0.0f;
        for (size_t k = 1; k < l.size(); ++k) total += Dist(l[k - 1], l[k]);
        (total < length ? lo : hi) = mid;
    }
    return Resample(line(lo), count, length);
}

Vec3 PointAt(const std::vector<RacePathPoint>& p, float distance) {
    RacePath path{p.data(), static_cast<int32_t>(p.size()), p.back().distance};
    return AL_RacePathPointAt(path, distance);
}

CourseData& Course() {
    static CourseData* data = nullptr;
    if (data != nullptr) return *data;
    data = new CourseData;
    data->points[kRacePathMain] =
        Resample(std::vector<Vec3>(std::begin(kMainWaypoints), std::end(kMainWaypoints)), kMainPoints, kMainLength);
    data->points[kRacePathSubA] =
        SubPath(data->points[kRacePathMain], kSubSpans[0][0], kSubSpans[0][1], kSubAPoints, kSubALength);
    data->points[kRacePathSubB] =
        SubPath(data->points[kRacePathMain], kSubSpans[1][0], kSubSpans[1][1], kSubBPoints, kSubBLength);
    for (int i = 0; i < 3; ++i) {
        const auto& p = data->points[i];
        data->paths[i] = {p.data(), static_cast<int32_t>(p.size()), p.back().distance};
    }
    return *data;
}

// Sub-paths each course may take: none, A, B, B, both.
constexpr uint32_t kSubPathMasks[kRaceCourses] = {0, 1, 2, 2, 3};

struct Projection {
    float distance;   // along the path
    float distanceSq; // from the position
};

Projection Project(const RacePath& path, const Vec3& p) {
    Projection best{0.0f, 1.0e30f};
    for (int32_t i = 0; i + 1 < path.count; ++i) {
        const Vec3& a = path.points[i].position;
        const Vec3& b = path.points[i + 1].position;
        const Vec3 ab = Sub(b, a);
        const float len2 = Dot(ab, ab);
        float t = len2 > 0 ? Dot(Sub(p, a), ab) / len2 : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        const Vec3 q = Add(a, Scale(ab, t));
        const Vec3 d = Sub(p, q);
        const float d2 = Dot(d, d);
        if (d2 < best.distanceSq) {
            best = {path.points[i].distance + (path.points[i + 1].distance - path.points[i].distance) * t, d2};
        }
    }
    return best;
}

// ---- lane steps ----

void StateStep(RaceLane& lane) {
    switch (lane.state) {
    case kLaneWaitingAtStart:
        lane.actionRequest = kRequestWait;
        lane.state = kLaneWaiting;
        break;
    case kLaneStarted:
        lane.actionRequest = kRequestGo;
        lane.state = kLaneJustStarted;
        break;
    case kLaneToldToWait:
        lane.actionRequest = kRequestWaitAhead;
        lane.state = kLaneWaitingAhead;
        break;
    case kLaneWaitingAhead: lane.actionRequest = kRequestWaitAhead; break;
    case kLaneToldToResume:
        lane.actionRequest = kRequestStart;
        lane.state = kLaneRunning;
        break;
    case kLaneReachedGoal:
        lane.actionRequest = kRequestGoal;
        lane.state = kLaneFinished;
        break;
    case kLaneToPodium:
        lane.actionRequest = kRequestPodium;
        lane.state = kLaneOnPodium;
        if (lane.taskWork != nullptr) lane.taskWork->position = AL_RacePodiumPosition(lane.place + 1);
        AL_RaceResetFace(&lane);
        break;
    case kLaneOnPodium: lane.actionRequest = kRequestPodium; break;
    case kLanePlacing:
        lane.state = kLanePlacing2;
        [[fallthrough]];
    case kLanePlacing2:
        if (lane.flags & kLaneLive) AL_RaceLaneReset(&lane, lane.laneNumber);
        break;
    default: break;
    }
}

void MoodStep(RaceLane& lane) {
    if (lane.mood == 1) {
        if (lane.moodFrames++ == 0) lane.actionRequest = kRequestPleased;
        if (lane.actionRequest == kRequestApproach || lane.actionRequest == kRequestStart) {
            lane.mood = 0;
        } else if (lane.moodFrames >= 300) {
            lane.actionRequest = kRequestApproach;
            lane.mood = 0;
        }
    } else if (lane.mood == 2) {
        if (lane.moodFrames++ < 300) {
            lane.flags |= kLaneCheered;
        } else {
            lane.flags &= ~kLaneCheered;
            lane.mood = 0;
        }
    }
}

constexpr float kSectionEnds[17] = {195, 387, 567, 727, 848, 952, 1124, 1241, 1519, 1750, 1895, 2026, 2217, 2384,
                                    2545, 2745, 3000};

void SectionStep(RaceLane& lane) {
    while (lane.section > 0 && lane.progress < kSectionEnds[lane.section - 1]) --lane.section;
    while (lane.section < 16 && lane.progress >= kSectionEnds[lane.section]) ++lane.section;
}

void PathStep(RaceLane& lane, const RaceCoursePaths* paths);

// ---- the splash ----

// The splash's particles draw from the library's noise rather than the
// game's random numbers: a splash never changes how a race goes.
int32_t NoiseBelow(int32_t n) { return static_cast<int32_t>(kvRandom() % static_cast<uint32_t>(n)); }
int32_t NoiseAngle(int32_t spread) { return NoiseBelow(2 * spread + 1) - spread; }

constexpr uint16_t kSplashStart = 9;  // frames a particle waits, triggered, before it flies
constexpr int32_t kSplashSpread = 1820;
constexpr float kSplashGravity = 0.1f, kSplashDrag = 0.0005f;

// A vector turned by `yaw` about y, then by `pitch` about x.
Vec3 TurnedAbout(const Vec3& v, int32_t yaw, int32_t pitch) {
    const float sy = kvSin(yaw), cy = kvCos(yaw), sp = kvSin(pitch), cp = kvCos(pitch);
    const float x = v.x * cy + v.z * sy, z = v.z * cy - v.x * sy;
    return {x, v.y * cp - z * sp, v.y * sp + z * cp};
}

// A particle waits with a fresh delay (its age, 0-7) while nothing triggers
// it; triggered, its age runs on, and at 9 it leaves from the point with
// the velocity turned a little either way; it flies until its animation
// has looped, then waits again.
void SplashParticleUpdate(RaceSplashParticle* p, const Vec3* at, const Vec3* velocity) {
    if (p->state == kSplashWaiting) {
        if (!(p->flags & kSplashTriggered)) {
            p->age = static_cast<uint16_t>(NoiseBelow(8));
        } else if (p->age >= kSplashStart) {
            p->state = kSplashFlying;
            p->age = 0;
        }
    }
    if (p->state != kSplashFlying) return;
    if (p->age == 0) {
        p->position = *at;
        p->velocity = TurnedAbout(*velocity, NoiseAngle(kSplashSpread), NoiseAngle(kSplashSpread));
        p->frame = 0;
        p->frameTimer = 0;
        p->flags &= static_cast<uint8_t>(~kSplashLooped);
    } else if (p->flags & kSplashLooped) {
        p->age = static_cast<uint16_t>(NoiseBelow(8));
        p->state = kSplashWaiting;
        return;
    }
    p->velocity.y -= kSplashGravity;
    p->velocity = Scale(p->velocity, 1.0f - kSplashDrag);
    p->position = Add(p->position, p->velocity);
}

void SplashInit(RaceSplash& s) {
    // 3 particles, 8 pictures at one a logic frame, scale 0.2.
    s = RaceSplash{};
    s.particleCount = 3;
    s.frameCount = 8;
    s.framesPerFrame = 1;
    s.scale = 0.2f;
    s.update = SplashParticleUpdate;
}

} // namespace

// ---- course paths ----

const RacePath& AL_RaceGetPath(int32_t which) { return Course().paths[std::clamp(which, 0, 2)]; }

Vec3 AL_RacePathPointAt(const RacePath& path, float distance) {
    if (path.count <= 0) return {};
    if (distance <= 0.0f) return path.points[0].position;
    for (int32_t i = 0; i + 1 < path.count; ++i) {
        const RacePathPoint& a = path.points[i];
        const RacePathPoint& b = path.points[i + 1];
        if (distance <= b.distance) {
            const float span = b.distance - a.distance;
            return Lerp(a.position, b.position, span > 0 ? (distance - a.distance) / span : 0.0f);
        }
    }
    return path.points[path.count - 1].position;
}

void AL_RaceCoursePathsInit(RaceCoursePaths* paths, int32_t course, float finishDistance) {
    paths->paths = Course().paths;
    paths->subPathSpans = kSubSpans;
    paths->subPathCount = 2;
    paths->goal = {kNoGoalPoint, 0.0f, 0.0f};
    (void)course;
    AL_RaceGoalPointUpdate(paths, finishDistance);
}

void AL_RaceGoalPointUpdate(RaceCoursePaths* paths, float finishDistance) {
    if (paths->paths == nullptr) {
        paths->goal = {kNoGoalPoint, 0.0f, 0.0f};
        return;
    }
    paths->goal = AL_RacePathPointAt(paths->paths[kRacePathMain], finishDistance);
}

void AL_RaceCoursePathsFree(RaceCoursePaths* paths) { paths->paths = nullptr; }

bool AL_RaceGetGoalPoint(const RaceCoursePaths* paths, Vec3* out) {
    if (paths->goal.x == kNoGoalPoint) return false;
    if (out != nullptr) *out = paths->goal;
    return true;
}

bool AL_RaceInGoalArea(const RaceCoursePaths* paths, const Vec3& position) {
    if (paths->goal.x == kNoGoalPoint) return true;
    const float dx = position.x - paths->goal.x, dz = position.z - paths->goal.z;
    return dx * dx + dz * dz < 1600.0f;
}

bool AL_RaceFindPath(const RaceCoursePaths* paths, const Vec3& position, RaceFoundPath* out, bool allowA) {
    if (paths == nullptr || paths->paths == nullptr || out == nullptr) return false;
    const Projection main = Project(paths->paths[kRacePathMain], position);
    *out = {kRacePathMain, main.distance, main.distance};
    float best = main.distanceSq;
    uint32_t mask = kSubPathMasks[std::clamp(AL_GetRaceCourse(), 0, kRaceCourses - 1)];
    if (!allowA) mask &= ~1u;
    for (int32_t i = 0; i < paths->subPathCount; ++i) {
        if (!(mask & (1u << i))) continue;
        const RacePath& sub = paths->paths[i];
        float d2, along = 0.0f;
        if (paths->subPathSpans[i][0] < main.distance) {
            const Projection p = Project(sub, position);
            d2 = p.distanceSq;
            along = p.distance;
        } else {
            const Vec3 d = Sub(position, sub.points[0].position);
            d2 = Dot(d, d);
        }
        if (std::fabs(along - sub.length) <= 10.0f) break;
        if (d2 < best) {
            best = d2;
            out->path = i;
            out->distance = along;
        }
    }
    return true;
}

// ---- lanes ----

bool AL_RaceIsRacing(const RaceLane* lane) {
    return (lane->state >= kLaneStarted && lane->state <= kLaneRunning) || lane->state == kLanePastFinish;
}
bool AL_RaceIsFinished(const RaceLane* lane) {
    return lane->state == kLaneReachedGoal || lane->state == kLaneFinished;
}
bool AL_RaceIsOnPodium(const RaceLane* lane) { return lane->state == kLaneToPodium || lane->state == kLaneOnPodium; }

bool AL_RaceConsumeRequest(RaceLane* lane, uint8_t value) {
    if (lane->actionRequest != value) return false;
    lane->actionRequest = kRequestNone;
    return true;
}

uint8_t AL_RaceLaneGetPlace(const RaceLane* lane) { return lane->place; }
uint8_t AL_RaceLaneGetPathKind(const RaceLane* lane) { return lane->pathKind; }

void AL_RaceLaneAttach(RaceLane* lane, TaskWork* taskWork, RaceEntrantWork* work) {
    lane->flags |= kLaneAttached;
    lane->taskWork = taskWork;
    lane->work = work;
    if (lane->flags & kLaneInUse) lane->flags |= kLaneLive;
}

void AL_RaceLaneDetach(RaceLane* lane) {
    lane->flags &= ~(kLaneInUse | kLaneAttached | kLaneLive);
    lane->taskWork = nullptr;
    lane->work = nullptr;
}

RaceLane* AL_RaceLaneOpen(RaceLane* lane, int32_t laneNumber) {
    lane->flags |= kLaneInUse;
    if (lane->flags & kLaneAttached) {
        lane->flags |= kLaneLive;
        lane->flags &= ~kLaneAttached;
    } else {
        lane->taskWork = nullptr;
        lane->work = nullptr;
    }
    AL_RaceLaneReset(lane, laneNumber);
    return lane;
}

void AL_RaceLaneReset(RaceLane* lane, int32_t laneNumber) {
    lane->laneNumber = static_cast<uint8_t>(laneNumber);
    lane->section = 0;
    lane->progress = 0.0f;
    lane->rise = 0.0f;
    lane->flags &= kLaneInUse | kLaneAttached | kLaneLive | kLaneSkipPath | kLaneSplashDrawn;
    lane->swayAngle = static_cast<int32_t>(Random01() * 65536.0f);
    lane->actionRequest = kRequestNone;
    lane->mood = 0;
    lane->moodFrames = 0;
    lane->waypointStep = 0;
    lane->pathKind = kRacePathMain;
    lane->state = kLaneWaitingAtStart;
    lane->errandStep = lane->errandSubStep = 0;
    lane->errandFrames = 0;
    lane->errandHandler = AL_RaceNoErrand;
    lane->requestState = 0;
    lane->requestObject = nullptr;
    lane->requestKind = lane->requestMode = -1;
    SplashInit(lane->splash);
}

void AL_RaceSplashStep(RaceSplash* splash, const Vec3& at, const Vec3& velocity) {
    for (int32_t i = 0; i < splash->particleCount && i < 5; ++i) {
        RaceSplashParticle& p = splash->particles[i];
        if (p.state == 2 || p.state == 3) {
            if (++p.frameTimer >= splash->framesPerFrame) {
                p.frameTimer = 0;
                if (++p.frame >= splash->frameCount) {
                    p.frame = 0;
                    p.flags |= kSplashLooped;
                }
            }
        }
        if (splash->update != nullptr) splash->update(&p, &at, &velocity);
        ++p.age;
        p.flags &= 0x0F;
    }
}

void AL_RaceMarkSplash(RaceLane* lane, const Vec3& at, const Vec3& velocity) {
    lane->flags |= kLaneSplashDrawn;
    for (RaceSplashParticle& p : lane->splash.particles) p.flags |= kSplashTriggered;
    AL_RaceSplashStep(&lane->splash, at, velocity);
}

void AL_RaceCheer(RaceLane* lane) {
    if (lane->mood == 0) return;
    lane->actionRequest = kRequestStart;
    lane->mood = 0;
}

int32_t AL_IsObjectHoldable(const RaceLane* lane) { return (lane->flags & kLaneLive) ? 1 : 0; }

int32_t AL_SetHoldState(RaceLane* lane, int32_t mode, Task* object, int32_t kind) {
    lane->requestState = 0;
    if (mode == 0) {
        if (lane->requestObject == object && lane->requestKind == kind) {
            lane->requestObject = nullptr;
            lane->requestKind = lane->requestMode = -1;
        }
        return 1;
    }
    lane->requestMode = static_cast<int8_t>(mode);
    if (mode != 2) {
        lane->requestObject = object;
        lane->requestKind = static_cast<int8_t>(kind);
    }
    return 1;
}

void AL_RaceLaneUpdate(RaceRecord* race, RaceLane* lane, const RaceCoursePaths* paths, int32_t course) {
    (void)course;
    (void)race;
    if ((lane->flags & kLaneLive) && lane->taskWork != nullptr) {
        const Vec3 d = Sub(lane->taskWork->position, AL_RaceCameraPosition());
        if (Dot(d, d) < 25.0f) lane->flags &= ~kLaneFarFromCamera;
        else lane->flags |= kLaneFarFromCamera;
    }
    StateStep(*lane);
    if (!(lane->flags & kLaneLive)) return;
    if (lane->state >= kLaneStarted && lane->state <= kLaneRunning) {
        AL_RaceObjectRequestStep(lane);
        lane->errandHandler(lane);
    }
    MoodStep(*lane);
    SectionStep(*lane);
    PathStep(*lane, paths);
    // Stepped here unless the water action stepped it this frame.
    if (lane->flags & kLaneSplashDrawn) lane->flags &= ~kLaneSplashDrawn;
    else AL_RaceSplashStep(&lane->splash, {}, {});
    AL_RaceSplashDraw(&lane->splash);
}

// ---- ranking ----

void AL_RaceRankingReset(RaceRanking* ranking) {
    *ranking = RaceRanking{};
    for (int32_t i = 0; i < kRaceLanes; ++i) {
        ranking->order[i] = static_cast<uint8_t>(i);
        ranking->iconScales[i] = i < 3 ? 1.15f : 0.85f;
    }
    ranking->markerLane = 1;
}

void AL_RaceRankingUpdate(RaceRanking* ranking, RaceLane* lanes, const RaceRecord* race) {
    (void)race;
    uint8_t before[3] = {ranking->order[0], ranking->order[1], ranking->order[2]};
    const bool byLine = AL_GetRaceCourse() == 3;
    auto key = [&](const RaceLane& l) {
        if (!byLine || l.taskWork == nullptr) return l.progress;
        return l.taskWork->position.z - 3.0f * l.taskWork->position.x;
    };
    for (int32_t i = 0; i < kRaceLanes - 1; ++i) {
        if (AL_RaceIsFinished(&lanes[ranking->order[i]])) continue;
        for (int32_t j = i + 1; j < kRaceLanes; ++j) {
            RaceLane& a = lanes[ranking->order[i]];
            // A finished lane that came to this place stays: two lanes
            // finishing in one frame keep their order.
            if (AL_RaceIsFinished(&a)) break;
            RaceLane& b = lanes[ranking->order[j]];
            if (AL_RaceIsFinished(&b) || key(b) > key(a)) std::swap(ranking->order[i], ranking->order[j]);
        }
    }
    for (int32_t i = 0; i < kRaceLanes; ++i) {
        const float rest = i < 3 ? 1.15f : 0.85f;
        if (i < 3 && ranking->order[i] != before[i]) ranking->iconScales[i] = 1.45f;
        if (ranking->iconScales[i] > rest) ranking->iconScales[i] = std::max(ranking->iconScales[i] - 0.02f, rest);
    }
    ranking->blinkPhase += 546;
    if (ranking->blinkPhase > 131072) ranking->blinkPhase = 0;
    ++ranking->frameCounter;
    for (int32_t i = 0; i < kRaceLanes; ++i) lanes[ranking->order[i]].place = static_cast<uint8_t>(i);
}

int32_t AL_RaceRankingGet(const RaceRanking* ranking, int32_t place) {
    return place >= 0 && place < kRaceLanes ? ranking->order[place] : -1;
}

void AL_RaceWaypointHook(RaceRecord* race) {
    // On the first courses and the last every lane first walks toward its
    // return point (an errand of the lowest priority: any other that runs
    // keeps its place).
    const int32_t course = AL_GetRaceCourse();
    const bool walkBack = course == 0 || course == 1 || course == 4;
    for (RaceLane& lane : race->lanes) {
        if (lane.waypointStep == 1) {
            // A creature that likes objects, touching one of the course's
            // plain ones, goes to the race object kept for its lane first.
            if (lane.touchingObject == 0 || !(lane.flags & kLaneWantsObject)) continue;
            ++lane.errandStep;
            lane.errandSubStep = 0;
            lane.errandFrames = 0;
            lane.errandHandler = AL_RaceObjectErrand;
            lane.waypointStep = 2;
            host::trace::event("garden", "race errand " + std::to_string(lane.laneNumber) + " object");
            continue;
        }
        if (lane.waypointStep != 0) continue;
        if (walkBack && lane.errandStep == 0) {
            lane.errandStep = 1;
            lane.errandSubStep = 0;
            lane.errandFrames = 0;
            lane.errandHandler = AL_RaceReturnPointErrand;
        }
        lane.waypointStep = 1;
    }
}

// ---- the course's land ----

namespace {

// A strip of water: `pairs` points zig-zagging along `along` across
// `across`, one texture pair (u, v) a point, its v running along the strip.
// Its node stands at the strip's middle, its points about it: the queue
// sorts the water by where its node stands, which keeps it behind what
// floats on it (a racer's rings) wherever the camera looks from.
struct WaterStrip {
    std::vector<Vec3> points;
    std::vector<int16_t> polygons;
    std::vector<int16_t> uvs;
    ModelMesh mesh{};
    ModelMaterial material{};
    Model model{};
    ObjectNode node{};
};

// The water's look: the white picture of the course's pack under a
// translucent blue, blended by its alpha.
constexpr uint32_t kWaterColour = 0xC03070C0u;
constexpr uint32_t kWaterAttributes =
    kMatNoLighting | kMatTextured | kMatAlphaBlend | 4u << kMatSrcBlendShift | 5u << kMatDstBlendShift;
constexpr uint32_t kWaterPicture = 0;

void BuildWaterStrip(WaterStrip& w, Vec3 origin, Vec3 along, Vec3 across, int32_t pairs) {
    const Vec3 middle = Add(Add(origin, Scale(along, 0.5f)), Scale(across, 0.5f));
    const Vec3 start = Sub(origin, middle);
    // Its last pair of points ends the strip.
    const int32_t steps = std::max(pairs / 2 - 1, 1);
    w.polygons.push_back(static_cast<int16_t>(pairs));
    for (int32_t i = 0; i < pairs; ++i) {
        const float t = static_cast<float>(i / 2) / static_cast<float>(steps);
        w.points.push_back(Add(Add(start, Scale(along, t)), Scale(across, static_cast<float>(i % 2))));
        w.polygons.push_back(static_cast<int16_t>(i));
        w.uvs.push_back(static_cast<int16_t>((i % 2) * 255));
        w.uvs.push_back(static_cast<int16_t>((i / 2 * 16) % 256));
    }
    w.material = {kWaterColour, 0, 0.0f, kWaterPicture, kWaterAttributes};
    w.mesh.typeMaterial = static_cast<uint16_t>(kMeshStrips << 14);
    w.mesh.polygonCount = 1;
    w.mesh.polygons = w.polygons.data();
    w.mesh.uvs = w.uvs.data();
    w.model.points = w.points.data();
    w.model.vertexCount = static_cast<uint32_t>(w.points.size());
    w.model.meshes = &w.mesh;
    w.model.meshCount = 1;
    w.model.materials = &w.material;
    w.model.materialCount = 1;
    w.model.center = {0.0f, 0.0f, 0.0f};
    w.model.radius = Length(Scale(Add(along, across), 0.5f));
    w.node = ObjectNode{0, &w.model, middle, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
}

// The course's three stretches of water (the program's own): a pool east
// of start line A, the one the main path dips under past the far turn (its
// surface at height 0, where racers swim) and one below the podium, just
// over the road it lies on; 72, 58 and 46 texture pairs.
WaterStrip Water[3];

} // namespace

int16_t* AL_RaceWaterUVs(int32_t which, int32_t* pairs) {
    AL_RaceCourseLand();
    WaterStrip& w = Water[std::clamp(which, 0, 2)];
    if (pairs != nullptr) *pairs = static_cast<int32_t>(w.uvs.size() / 2);
    return w.uvs.data();
}

namespace {

// A flat quad of the course's land, p(s, t) = origin + s along + t across
// for s and t in 0..1 (along and across at right angles), with its normal.
struct CourseQuad {
    Vec3 origin, along, across;
    Vec3 normal;
};

// The course land's own pack: its first picture is the water's.
constexpr const char* kCoursePack = "AL_RACE_COURSE";

struct CourseLand {
    QuadModelStore store;
    TexList texlist{};
    std::vector<LandEntry> entries;
    std::vector<CourseQuad> quads;
    LandTable table{};
};

// Where the racers glide: the road stops at the main path's first point
// past this distance and a ramp 45.0 below that edge climbs back to the
// road three points on.
constexpr float kChasmFrom = 1245.0f;
constexpr int32_t kChasmSegments = 3;
constexpr float kChasmDepth = 45.0f;
// Where they climb: a wall 9.0 high right across the road on the climb
// after the water.
constexpr float kWallAt = 1150.0f, kWallHeight = 9.0f;

void AddQuad(CourseLand& land, Vec3 origin, Vec3 along, Vec3 across, uint32_t colour) {
    Model* m = land.store.Grid(origin, along, across, 1, 1, 0, kMatNoLighting);
    m->materials[0].diffuse = colour;
    land.store.AddLand(land.entries, m, kLandSolid | kLandDrawable);
    const Vec3 normal = Unit({along.y * across.z - along.z * across.y, along.z * across.x - along.x * across.z,
                              along.x * across.y - along.y * across.x});
    land.quads.push_back({origin, along, across, normal});
}

// A 60-wide strip of land under a path from a to b.
void AddRoad(CourseLand& land, Vec3 a, Vec3 b, uint32_t colour) {
    const Vec3 side = Scale(Unit(Vec3{-(b.z - a.z), 0.0f, b.x - a.x}), 30.0f);
    AddQuad(land, Sub(a, side), Sub(b, a), Scale(side, 2.0f), colour);
}

void AddRoads(CourseLand& land) {
    for (int p = 0; p < 3; ++p) {
        const RacePath& path = AL_RaceGetPath(p);
        const uint32_t colour = p == kRacePathMain ? 0xFF9C8C5C : 0xFF7C9C5C;
        int32_t chasm = path.count;
        if (p == kRacePathMain) {
            chasm = 0;
            while (chasm < path.count && path.points[chasm].distance < kChasmFrom) ++chasm;
        }
        for (int32_t i = 0; i + 1 < path.count; ++i) {
            Vec3 a = path.points[i].position;
            Vec3 b = path.points[i + 1].position;
            if (i >= chasm && i < chasm + kChasmSegments && chasm + kChasmSegments < path.count) {
                const float bottom = path.points[chasm].position.y - kChasmDepth;
                const float top = path.points[chasm + kChasmSegments].position.y;
                auto ramp = [&](int32_t k) {
                    return bottom + (top - bottom) * static_cast<float>(k - chasm) / kChasmSegments;
                };
                a.y = ramp(i);
                b.y = ramp(i + 1);
            }
            AddRoad(land, a, b, colour);
        }
    }
}

void AddClimbingWall(CourseLand& land) {
    const RacePath& main = AL_RaceGetPath(kRacePathMain);
    const Vec3 at = AL_RacePathPointAt(main, kWallAt);
    const Vec3 ahead = AL_RacePathPointAt(main, kWallAt + 1.0f);
    const Vec3 side = Scale(Unit(Vec3{-(ahead.z - at.z), 0.0f, ahead.x - at.x}), 30.0f);
    AddQuad(land, Add(Sub(at, side), {0.0f, -1.0f, 0.0f}), Scale(side, 2.0f), {0.0f, kWallHeight + 1.0f, 0.0f},
            0xFF8C6C4C);
}


// Where a line from `from` along `direction` meets the quad, within
// `reach`: the distance along the line, or a negative value.
float QuadHit(const CourseQuad& q, const Vec3& from, const Vec3& direction, float reach) {
    const Vec3& n = q.normal;
    const float facing = Dot(n, direction);
    if (std::fabs(facing) < 1.0e-6f) return -1.0f;
    const float u = Dot(n, Sub(q.origin, from)) / facing;
    if (u < 0.0f || u > reach) return -1.0f;
    const Vec3 h = Sub(Add(from, Scale(direction, u)), q.origin);
    const float s = Dot(h, q.along) / Dot(q.along, q.along);
    const float t = Dot(h, q.across) / Dot(q.across, q.across);
    return s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f ? u : -1.0f;
}

CourseLand& Land();

} // namespace

LandTable* AL_RaceCourseLand() { return &Land().table; }

void AL_RaceQueryCourse(const Vec3& origin, RaceCourseQuery* out) {
    *out = RaceCourseQuery{};
    static constexpr Vec3 kSides[4] = {{-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
    constexpr float kDown = 500.0f, kAcross = 5.0f;
    for (const CourseQuad& q : Land().quads) {
        const Vec3& n = q.normal;
        const float u = QuadHit(q, origin, {0.0f, -1.0f, 0.0f}, kDown);
        if (u >= 0.0f && std::fabs(n.y) > 0.5f && (!out->groundFound || origin.y - u > out->groundHeight)) {
            out->groundFound = true;
            out->groundHeight = origin.y - u;
        }
        // Walls are what stands steeper than 60 degrees.
        if (std::fabs(n.y) >= 0.5f) continue;
        for (int k = 0; k < 4; ++k) {
            const float d = QuadHit(q, origin, kSides[k], kAcross);
            if (d < 0.0f || (out->wallFound[k] && d >= out->wallDistance[k])) continue;
            out->wallFound[k] = true;
            out->wallDistance[k] = d;
            // The side that faces the point.
            out->wallNormal[k] = Dot(n, kSides[k]) > 0.0f ? Scale(n, -1.0f) : n;
        }
    }
}

namespace {

CourseLand& Land() {
    static CourseLand* land = nullptr;
    if (land != nullptr) return *land;
    land = new CourseLand;
    // Floors under the start lines, the return points and the podium, first:
    // the ground cache takes the table's pieces in order and has room for
    // only so many, and the objects placed on the floors stand on them.
    const Vec3 pads[] = {{160.0f, 60.5f, -39.0f}, {-343.0f, 87.7f, 138.0f}, {287.0f, 10.7f, 231.0f},
                         {-131.5f, 63.0f, -39.0f}, {-66.0f, 12.5f, 360.0f}};
    for (const Vec3& c : pads)
        AddQuad(*land, {c.x - 40.0f, c.y, c.z - 50.0f}, {80.0f, 0, 0}, {0, 0, 100.0f}, 0xFFB0A070);
    AddRoads(*land);
    AddClimbingWall(*land);
    const struct {
        Vec3 origin, along, across;
        int32_t pairs;
    } kWater[3] = {{{205.0f, 59.0f, -90.0f}, {0, 0, 90.0f}, {25.0f, 0, 0}, 72},
                   {{-385.0f, 0.0f, 145.0f}, {0, 0, 65.0f}, {55.0f, 0, 0}, 58},
                   {{-30.0f, 10.25f, 330.0f}, {0, 0, 45.0f}, {18.0f, 0, 0}, 46}};
    for (int32_t i = 0; i < 3; ++i) {
        BuildWaterStrip(Water[i], kWater[i].origin, kWater[i].along, kWater[i].across, kWater[i].pairs);
        const ObjectNode& n = Water[i].node;
        land->entries.push_back(LandEntry{n.position.x, n.position.y, n.position.z, Water[i].model.radius, 0, 0,
                                          &Water[i].node, 0, kLandWater | kLandDrawable});
    }
    // The land loads the course's pack into a list of its own while it is
    // current, and draws its pieces in order with that list.
    land->table.tableFlags = kLandTablePack;
    land->table.texPackName = kCoursePack;
    land->table.texlist = &land->texlist;
    land->table.entryCount = static_cast<int16_t>(land->entries.size());
    land->table.distance = 6000.0f;
    land->table.entries = land->entries.data();
    return *land;
}

} // namespace

namespace {

void PathStep(RaceLane& lane, const RaceCoursePaths* paths) {
    if (lane.taskWork == nullptr || paths->paths == nullptr) return;
    Vec3 goal{};
    if (lane.state == kLanePastFinish && AL_RaceGetGoalPoint(paths, &goal)) {
        AL_RaceSetTargetNoTurn(&lane, goal);
        lane.flags &= ~kLaneTargetSet;
        lane.swayAngle = 0;
        return;
    }
    if (lane.flags & kLaneTargetSet) {
        lane.flags &= ~kLaneTargetSet;
        RaceFoundPath found{};
        if (AL_RaceFindPath(paths, lane.taskWork->position, &found, !(lane.flags & kLaneAvoidsA)))
            lane.progress = found.progress;
        return;
    }
    if (lane.flags & kLaneSkipPath) {
        lane.flags &= ~kLaneSkipPath;
        return;
    }
    RaceFoundPath found{};
    if (!AL_RaceFindPath(paths, lane.taskWork->position, &found, !(lane.flags & kLaneAvoidsA))) return;
    lane.progress = found.progress;
    lane.swayAngle += 182;
    const RacePath& path = paths->paths[found.path];
    AL_RaceSetTargetNoTurn(&lane, AL_RacePathPointAt(path, found.distance + 25.0f));
    lane.flags &= ~kLaneTargetSet;
    lane.pathKind = static_cast<uint8_t>(found.path);
}

} // namespace
