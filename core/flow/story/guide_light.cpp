/*
 * Leads player 0 off along a generated path by means of two tasks. The first builds the path,
 * waits for him to come near the light's start, then launches the second, which carries the light
 * along the points while a camera function looks the same way. Both tasks and the camera function
 * share the state in Guide, and the flight's own progress is kept in Flight. The first task owns
 * the path memory and stays alive, idle, after the camera is given back, because the flying task
 * still reads the points; its destructor frees the path and the flying task together.
 */
#include "core/flow/story/guide_light.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/task.h"
#include "objects/ground_query.h"
#include "objects/spline_path.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/matrix_stack.h"
#include "player/camera/camera.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

Task* GuideLightTask = nullptr;
Task* FlyingGuideLight = nullptr;

namespace {

constexpr int32_t kLightCount = 6;
constexpr int32_t kMaxControls = 12;
// One twentieth of a span, so it has to change together with kPointsPerSpan: 1 / 0.05 = 20.
constexpr float kPathStep = 0.05f;
constexpr float kWakeDistance = 100.0f;
constexpr uint32_t kLookFrames = 120;
constexpr uint8_t kStopAndLook = 12, kLookDone = 24;
// Each light's path spends 20 points per span between control points; the
// generated points past the last 21 are not flown.
constexpr int32_t kPointsPerSpan = 20, kUnflownPoints = 21;

struct LightPath {
    Vec3 start;
    int32_t firstIndex; // the path point the light starts at
    int32_t controls;
    Vec3 heading;       // the way the light leads (x, z), ours
};
// Start points and control-point counts by light; the way each leads from
// its start is this program's choice.
constexpr LightPath kLights[kLightCount] = {
    {{-535.0f, 10.0f, 946.0f}, 60, 10, {0.6f, 0.0f, 0.8f}},
    {{-535.0f, 10.0f, 946.0f}, 60, 10, {0.6f, 0.0f, 0.8f}},
    {{-535.0f, 10.0f, 946.0f}, 80, 10, {0.6f, 0.0f, 0.8f}},
    {{260.0f, 10.0f, 1230.0f}, 20, 12, {-0.8f, 0.0f, 0.6f}},
    {{62.0f, 10.0f, 1454.0f}, 20, 10, {0.0f, 0.0f, 1.0f}},
    {{353.0f, 10.0f, 1605.0f}, 20, 10, {-0.6f, 0.0f, -0.8f}},
};
// A span of 60 units over 20 points puts neighbouring points about 3 units apart.
constexpr float kSpanLength = 60.0f, kFlightHeight = 15.0f;

struct GuideLightState {
    int32_t light;
    Vec3* points; // the generated path, library heap
    int32_t pointCount;
    uint32_t frames;
};
GuideLightState Guide;

struct FlyingLight {
    float index;       // along the path, in points
    int32_t bobAngle;
    uint32_t frames;
    Vec3 position;
};
FlyingLight Flight;

// The control points: the light's way, so that control point first / 20 is
// its start point.
void BuildControls(const LightPath& l, Vec3 (&controls)[kMaxControls]) {
    // With firstIndex 60 the start is control point 3: points 0 to 2 lie 180, 120 and 60 units
    // behind it, and point 4 lies 60 ahead and 15 higher.
    const int32_t startControl = l.firstIndex / kPointsPerSpan;
    for (int32_t i = 0; i < l.controls && i < kMaxControls; ++i) {
        const float along = kSpanLength * static_cast<float>(i - startControl);
        const float lift = i > startControl ? kFlightHeight : 0.0f;
        controls[i] = {l.start.x + l.heading.x * along, l.start.y + lift, l.start.z + l.heading.z * along};
    }
}

// Returns false when memory runs out or when the path does not reach past the light's first point.
// In the second case the points stay allocated in Guide until GuideLightEnd frees them.
bool GeneratePath(int32_t n) {
    const LightPath& l = kLights[n];
    Vec3 controls[kMaxControls] = {};
    BuildControls(l, controls);
    const int32_t capacity = (l.controls + 3) * kPointsPerSpan;
    Guide.points = static_cast<Vec3*>(kvMalloc(static_cast<uint32_t>(capacity) * sizeof(Vec3)));
    if (Guide.points == nullptr) return false;
    SplineRequest request {controls, l.controls, "FFF", kPathStep, Guide.points, capacity, 0};
    Guide.pointCount = GenerateSplinePath(&request) - kUnflownPoints;
    return Guide.pointCount > l.firstIndex;
}

// Clamps the index to the path's ends. The path must hold at least one point, which the waiting
// mode is sure of because GeneratePath returned true.
const Vec3& PathPoint(int32_t i) {
    if (i < 0) i = 0;
    if (i >= Guide.pointCount) i = Guide.pointCount - 1;
    return Guide.points[i];
}

Vec3 Player0Head() {
    const TaskWork* p = PlayerTaskWorks[0];
    return p != nullptr ? Vec3 {p->position.x, p->position.y + 10.0f, p->position.z} : Vec3 {};
}

// The camera 12 behind player 0's head, looking down the light's way.
void LookAlongTheWay(CameraModeParams* params) {
    // Without a path the camera parameters are left as they came in.
    if (Guide.points == nullptr) return;
    const Vec3 head = Player0Head();
    // One span past the start: for firstIndex 60 this is point 80.
    const Vec3& ahead = PathPoint(kLights[Guide.light].firstIndex + kPointsPerSpan);
    const float dx = ahead.x - head.x, dy = ahead.y - head.y, dz = ahead.z - head.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Scales the way ahead to 12 units: a target 60 units off gives 0.2. When head and target
    // coincide, the zero keeps the division out and puts the camera at the head.
    const float k = length > 0.0f ? 12.0f / length : 0.0f;
    params->position = {head.x - dx * k, head.y - dy * k, head.z - dz * k};
    params->target = ahead;
}

// ---- the flying light ----

ObjectNode* LightModel() {
    // Built on the first call and shared by the later ones.
    static ObjectNode* light = stand_in::PrelitBoxNode(stand_in::Sphere({0, 0, 0}, 2.0f), 0xFFFFF0A0);
    return light;
}
ObjectNode* GlowModel() {
    static ObjectNode* glow = stand_in::PrelitBoxNode({{0, 0.1f, 0}, {6.0f, 0.1f, 6.0f}}, 0xFFC0B060);
    return glow;
}

void DrawFlyingLight(Task*) {
    if (LogicPassesLeft != 0) return;
    const Vec3& p = Flight.position;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, p.x, p.y, p.z);
    kvScale(nullptr, 2.0f, 2.0f, 2.0f);
    DrawObject(LightModel());
    kvPopMatrix1();
    int32_t angles[3] = {};
    const float ground = GetGroundHeightAt(p.x, p.y, p.z, angles);
    const float above = p.y - ground;
    if (above >= 0.0f && above <= 10.0f) {
        // The glow shrinks as the light rises: the scale s / 5 is about 0.95 on the ground and
        // about 0.65 at 10 units above it.
        const float s = 5.0f / (0.05f * std::fabs(above + 1.0f) + 1.0f);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, p.x, ground, p.z);
        kvScale(nullptr, s / 5.0f, 1.0f, s / 5.0f);
        DrawObject(GlowModel());
        kvPopMatrix1();
    }
}

void FlyingLightExec(Task* t) {
    const int32_t i = static_cast<int32_t>(Flight.index);
    // The step below needs a point after the current one, so the flight ends at the last point, or
    // at once if the path is gone.
    if (Guide.points == nullptr || i + 1 >= Guide.pointCount) {
        FreeTask(t);
        return;
    }
    const Vec3& a = Guide.points[i];
    const Vec3& b = Guide.points[i + 1];
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const float segment = std::sqrt(dx * dx + dy * dy + dz * dz);
    // About one unit a frame, whatever the segment's length.
    Flight.index += segment > 0.0f ? 1.0f / segment : 1.0f;
    // Measured from the old point, so it may pass 1 as a point is crossed: index 60.8 on a segment
    // of length 4 becomes 61.05, and the light runs slightly beyond b on the same line. The next
    // frame starts from point 61.
    const float t01 = Flight.index - static_cast<float>(i);
    Flight.bobAngle += 2048;
    const float bob = 2.0f * (kvSin(Flight.bobAngle) - kvSin(Flight.bobAngle - 2048));
    Flight.position = {a.x + dx * t01, a.y + dy * t01 + bob, a.z + dz * t01};
    ++Flight.frames;
    DrawFlyingLight(t);
}

void FlyingLightEnd(Task* t) {
    if (FlyingGuideLight == t) FlyingGuideLight = nullptr;
}

void StartFlying() {
    Task* t = CreateTask(kTaskWork, 4, FlyingLightExec);
    if (t == nullptr) return;
    t->display = DrawFlyingLight;
    t->destructor = FlyingLightEnd;
    // The flight begins at the light's start point, not at point 0, and the position is filled in
    // at once so that a draw before the first exec finds it.
    Flight = {static_cast<float>(kLights[Guide.light].firstIndex), 0, 0, PathPoint(kLights[Guide.light].firstIndex)};
    FlyingGuideLight = t;
}

// ---- the light's task ----

enum GuideMode : int8_t { kSetUp = 0, kWaiting = 1, kLooking = 2, kIdle = 3 };

void GuideLightEnd(Task* t) {
    if (Guide.points != nullptr) kvFree(Guide.points);
    Guide.points = nullptr;
    Guide.pointCount = 0;
    // The flying light reads the path freed above, so it must not outlive this task.
    if (FlyingGuideLight != nullptr) FreeTask(FlyingGuideLight);
    if (GuideLightTask == t) GuideLightTask = nullptr;
}

void GuideLightExec(Task* t) {
    TaskWork* w = t->work;
    switch (w->mode) {
    case kSetUp:
        // A light whose path fails goes idle: it never wakes, but still counts as being out.
        w->mode = GeneratePath(Guide.light) ? kWaiting : kIdle;
        break;
    case kWaiting: {
        const TaskWork* p = PlayerTaskWorks[0];
        if (p == nullptr || GetPlayerCarryKind(0) != 0) return;
        const Vec3& s = kLights[Guide.light].start;
        const float dx = p->position.x - s.x, dy = p->position.y - s.y, dz = p->position.z - s.z;
        // Compares squares, 100 * 100 = 10000, and counts the height difference too. The light
        // also keeps waiting while player 0 carries something.
        if (dx * dx + dy * dy + dz * dz >= kWakeDistance * kWakeDistance) return;
        StartFlying();
        RequestPlayerAction(0, kStopAndLook);
        SetCameraModeFunc(LookAlongTheWay, 0, 2);
        Guide.frames = 0;
        w->mode = kLooking;
        break;
    }
    case kLooking:
        // The first 119 calls return here; the 120th gives back the player and the camera, undoing
        // the requests made on waking.
        if (++Guide.frames < kLookFrames) return;
        RequestPlayerAction(0, kLookDone);
        RestoreCameraMode();
        w->mode = kIdle;
        break;
    // Idle keeps the task, and with it the path, for the flying light. StartGuideLight refuses a
    // new light until this task has ended.
    default:
        break;
    }
}

} // namespace

void StartGuideLight(int32_t n) {
    if (GuideLightTask != nullptr || n < 0 || n >= kLightCount) return;
    Task* t = CreateTask(kTaskWork, 4, GuideLightExec);
    if (t == nullptr) return;
    t->destructor = GuideLightEnd;
    // Clears the path pointer so that a task ended before its set-up has nothing to free.
    Guide = {n, nullptr, 0, 0};
    GuideLightTask = t;
}
