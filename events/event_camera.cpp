/*
 * Moves the event camera from one shared record. The calls set up channel A for the position,
 * channel B for the angles, a projection change, and optional follow and look modes;
 * EV_CameraUpdate then advances them by one step and copies the result to CameraView. Within a
 * step the follow mode sets where the position should end, channel A moves towards it, the look
 * mode aims from the new position, and channel B turns towards that aim. EV_CameraOn resets the
 * record, so it has to come before the other calls.
 */
#include "events/event_camera.h"

#include <cmath>
#include <cstring>

#include "core/draw/drawing.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "platform/kv/matrix_stack.h"
#include "player/camera/camera.h"
#include "player/land/land_math.h"

EventCameraRecord EventCamera;
PastHeadTurn PastPersonHeadTurn = {0, 0};

namespace {

bool CameraOn = false; // the event camera mode is selected

// Wraps a difference of angles into -32768 to 32767, which is the shorter way round: 49152 becomes
// -16384.
int32_t Signed16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// Maps the step onto half a turn: step 30 of 60 gives 16384. Frame counts are stored in 16 bits,
// and 65535 * 32768 still fits in int32_t.
Angle HalfTurnAt(int32_t frames, int32_t step) { return static_cast<Angle>((step * 32768) / frames); }

// v turned about z, then x, then y (in the matrix stack's call order), each
// turn only when non-zero.
Vec3 RotateZXY(Vec3 v, int32_t ax, int32_t ay, int32_t az) {
    Matrix m;
    kvLoadIdentity(&m);
    if (az) kvRotateZ(&m, az);
    if (ax) kvRotateX(&m, ax);
    if (ay) kvRotateY(&m, ay);
    Vec3 out;
    kvTransformPoint(&m, &v, &out);
    return out;
}

// Starts from the angles of the moment, so a call in the middle of a turn carries on without a
// jump. Only the roll's end is set here; pitch and yaw ends come from the caller or from LookStep.
void RestartChannelB(uint8_t curve, int32_t frames, int32_t roll) {
    EventCameraRecord& c = EventCamera;
    c.curveB = curve;
    c.framesB = static_cast<uint16_t>(frames);
    c.stepB = 0;
    std::memcpy(c.startAngles, c.angles, sizeof c.angles);
    c.endAngles[2] = roll;
}

// Like channel B, starts from where the camera is now, even in the middle of a move.
void StartChannelA(uint8_t curve, int32_t frames, Vec3 end) {
    EventCameraRecord& c = EventCamera;
    c.curveA = curve;
    c.framesA = static_cast<uint16_t>(frames);
    c.stepA = 0;
    c.startPosition = c.position;
    c.endPosition = end;
}

// A frame count of 0 jumps at once: the step runs during the call.
void JumpWhenImmediate(int32_t frames) {
    // This is a whole update, so a follow mode or another channel that is still running also
    // advances by one step.
    if (frames == 0) EV_CameraUpdate();
}

void FollowStep() {
    EventCameraRecord& c = EventCamera;
    switch (c.followMode) {
    case EventFollow::Task: {
        if (!c.followTask || !c.followTask->work) break;
        const TaskWork* tw = c.followTask->work;
        // Shifts the end by what the task has moved since the last step, which keeps the camera's
        // offset: a task going from x 10 to 12 adds 2. The reference then moves up, so that no
        // movement is counted twice.
        c.endPosition.x += tw->position.x - c.referencePosition.x;
        c.endPosition.y += tw->position.y - c.referencePosition.y;
        c.endPosition.z += tw->position.z - c.referencePosition.z;
        c.referencePosition = tw->position;
        c.referenceAngles[0] = tw->rotation.x;
        c.referenceAngles[1] = tw->rotation.y;
        c.referenceAngles[2] = tw->rotation.z;
        break;
    }
    case EventFollow::Orbit: {
        if (!c.followTask || !c.followTask->work) break;
        int32_t a[3];
        float distance;
        if (c.orbitStep < c.orbitFrames) {
            ++c.orbitStep;
            for (int i = 0; i < 3; ++i) {
                // Interpolates plain integers, not the shorter way round, so an orbit can sweep a
                // full circle: 0 to 65536 goes all the way round, where EV_InterpAngle would stand
                // still.
                a[i] = EV_InterpInt(c.curveA, c.orbitFrames, c.orbitStep, c.referenceAngles[i], c.orbitEndAngles[i]);
            }
            distance = EV_InterpFloat(c.curveA, c.orbitFrames, c.orbitStep, c.orbitStartDistance, c.orbitEndDistance);
        } else {
            // After the sweep the final angles and distance hold, and the camera keeps moving with
            // the task.
            std::memcpy(a, c.orbitEndAngles, sizeof a);
            distance = c.orbitEndDistance;
        }
        // With all angles 0 the camera stands at the given distance along +z from the task;
        // referencePosition.y holds the orbit's height above it.
        const Vec3 r = RotateZXY({0.0f, 0.0f, distance}, a[0], a[1], a[2]);
        const Vec3 p = c.followTask->work->position;
        c.endPosition = {p.x + r.x, p.y + r.y + c.referencePosition.y, p.z + r.z};
        break;
    }
    case EventFollow::Path: EV_CameraPathStep(); break;
    default: break;
    }
}

// Rewrites the pitch and yaw ends on every step, as the camera and the target may both have moved.
// If the looked-at task has no work block, the last aim stays.
void LookStep() {
    EventCameraRecord& c = EventCamera;
    if (c.lookAtKind == EventLookAt::Point) {
        EV_CameraAimAngles(&c.lookPoint);
    } else if (c.lookAtKind == EventLookAt::TaskPoint && c.lookTask && c.lookTask->work) {
        const TaskWork* tw = c.lookTask->work;
        const Vec3 r = RotateZXY(c.lookPoint, tw->rotation.x, tw->rotation.y + 16384, tw->rotation.z);
        const Vec3 target{tw->position.x + r.x, tw->position.y + r.y, tw->position.z + r.z};
        EV_CameraAimAngles(&target);
    }
}

void ChannelSteps() {
    EventCameraRecord& c = EventCamera;
    // The step is raised before it is used, so 4 frames give steps 1 to 4 and the last one lands
    // on the end.
    if (c.stepA < c.framesA) {
        ++c.stepA;
        c.position.x = EV_InterpFloat(c.curveA, c.framesA, c.stepA, c.startPosition.x, c.endPosition.x);
        c.position.y = EV_InterpFloat(c.curveA, c.framesA, c.stepA, c.startPosition.y, c.endPosition.y);
        c.position.z = EV_InterpFloat(c.curveA, c.framesA, c.stepA, c.startPosition.z, c.endPosition.z);
    } else {
        // A finished channel sticks to its end value, which is how the follow modes carry the
        // camera along after a move is over.
        c.position = c.endPosition;
    }
    // Must come after the position and before the angles: the aim is taken from this step's
    // position and used by channel B just below.
    LookStep();
    if (c.stepB < c.framesB) {
        ++c.stepB;
        for (int i = 0; i < 3; ++i) {
            c.angles[i] = EV_InterpAngle(c.curveB, c.framesB, c.stepB, c.startAngles[i], c.endAngles[i]);
        }
    } else {
        std::memcpy(c.angles, c.endAngles, sizeof c.angles);
    }
    // Unlike the two channels, this writes nothing once its steps have run, so the perspective is
    // then left alone.
    if (c.projectionStep < c.projectionFrames) {
        ++c.projectionStep;
        c.projection = EV_InterpInt(c.projectionCurve, c.projectionFrames, c.projectionStep, c.projectionStart,
                                    c.projectionEnd);
        kvSetPerspective(c.projection);
        CameraPerspective = c.projection;
    }
}

} // namespace

// ---- interpolation ----

// The last step lands on the end value itself, whatever the rounding on the way.
float EV_InterpFloat(uint8_t curve, int32_t frames, int32_t step, float start, float end) {
    // Also keeps a frame count of 0 from reaching the divisions below.
    if (step >= frames) return end;
    if (curve == EventCurve::Cosine) {
        // Eases in and out, as 1 - cos runs from 0 to 2 over half a turn. From 0 to 10 at step 1
        // of 4 this gives about 1.46, where the linear branch gives 2.5; at halfway both give 5.
        return start + (end - start) * (1.0f - kvCos(HalfTurnAt(frames, step))) / 2.0f;
    }
    return start + (end - start) * static_cast<float>(step) / static_cast<float>(frames);
}

int32_t EV_InterpInt(uint8_t curve, int32_t frames, int32_t step, int32_t start, int32_t end) {
    if (step >= frames) return end;
    if (curve == EventCurve::Cosine) {
        // The added 0.5 rounds a rising range to the nearest integer: 0 to 10 at step 3 of 4 is
        // about 8.54 and gives 9. The linear branch below cuts 7.5 to 7.
        const float f = (1.0f - kvCos(HalfTurnAt(frames, step))) * 0.5f * static_cast<float>(end - start) + 0.5f;
        return start + static_cast<int32_t>(f);
    }
    return start + (end - start) * step / frames;
}

// Turns the shorter way: from 60000 to 1000 it goes 6536 forward instead of 59000 back. The last
// step is then 66536, the same direction as 1000 one full turn on.
int32_t EV_InterpAngle(uint8_t curve, int32_t frames, int32_t step, int32_t start, int32_t end) {
    return EV_InterpInt(curve, frames, step, start, start + Signed16(end - start));
}

// ---- calls ----

void EV_CameraOn() {
    SetCameraModeFunc(EventCameraMode, 0, 0);
    EventCamera = {};
    CameraOn = true;
    // The thread slot that turns the camera on becomes its owner, and EV_CameraOff does nothing
    // when called from another.
    EventCamera.owner = GetEventThreadSlot();
    if (CameraView) {
        EventCamera.position = CameraView->position;
        EventCamera.angles[0] = CameraView->rotation.x;
        EventCamera.angles[1] = CameraView->rotation.y;
        EventCamera.angles[2] = CameraView->rotation.z;
    }
    // Start and end both equal the current view, so the camera holds still until a call moves it.
    EventCamera.startPosition = EventCamera.endPosition = EventCamera.position;
    std::memcpy(EventCamera.startAngles, EventCamera.angles, sizeof EventCamera.angles);
    std::memcpy(EventCamera.endAngles, EventCamera.angles, sizeof EventCamera.angles);
    EventCamera.lookAtKind = EventLookAt::None;
    // Gives the first EV_CameraPerspective its starting value; the perspective itself is not set
    // here.
    EventCamera.projection = kEventPerspective;
}

void EV_CameraOff() {
    if (!CameraOn || EventCamera.owner != GetEventThreadSlot()) return;
    EventCamera.owner = nullptr;
    CameraOn = false;
    RestoreCameraMode();
}

// The same release for a slot the caller names, instead of the calling thread's own. A slot that
// does not own the camera changes nothing.
void ReleaseEventCamera(EventThreadSlot* slot) {
    if (!CameraOn || !slot || EventCamera.owner != slot) return;
    EventCamera.owner = nullptr;
    CameraOn = false;
    RestoreCameraMode();
}

// With a task follow running, the end given here goes on shifting with the task; an orbit or a
// path overwrites it on the next step.
void EV_CameraMoveA(uint8_t curve, int32_t frames, float x, float y, float z) {
    StartChannelA(curve, frames, {x, y, z});
    JumpWhenImmediate(frames);
}

// While a look mode is on, LookStep replaces the pitch and yaw given here and only the roll
// counts, so call EV_CameraLookOff first to turn freely.
void EV_CameraMoveB(uint8_t curve, int32_t frames, int32_t angleX, int32_t angleY, int32_t angleZ) {
    RestartChannelB(curve, frames, angleZ);
    EventCamera.endAngles[0] = angleX;
    EventCamera.endAngles[1] = angleY;
    JumpWhenImmediate(frames);
}

void EV_CameraMoveToTaskOffset(uint8_t curve, int32_t frames, Task* task, float dx, float dy, float dz) {
    if (!task || !task->work) return;
    const TaskWork* tw = task->work;
    // Undoes the conversion made when a heading is stored: 12288 gives back 4096. The offset turns
    // with the task's heading alone, so its pitch and roll have no effect.
    const Vec3 r = RotateZXY({dx, dy, dz}, 0, 16384 - tw->rotation.y, 0);
    StartChannelA(curve, frames, {tw->position.x + r.x, tw->position.y + r.y, tw->position.z + r.z});
    JumpWhenImmediate(frames);
}

void EV_CameraLookAtPoint(uint8_t curve, int32_t frames, float x, float y, float z, int32_t roll) {
    EventCamera.lookAtKind = EventLookAt::Point;
    EventCamera.lookPoint = {x, y, z};
    RestartChannelB(curve, frames, roll);
    JumpWhenImmediate(frames);
}

// The offset shares lookPoint with EV_CameraLookAtPoint. The task is kept by pointer and read on
// each update, so it must stay alive until the look is turned off or replaced.
void EV_CameraLookAtTask(uint8_t curve, int32_t frames, Task* task, float dx, float dy, float dz, int32_t roll) {
    if (!task) return;
    EventCamera.lookAtKind = EventLookAt::TaskPoint;
    EventCamera.lookTask = task;
    EventCamera.lookPoint = {dx, dy, dz};
    RestartChannelB(curve, frames, roll);
    JumpWhenImmediate(frames);
}

// The end angles keep the last aim, so the camera goes on facing that way instead of turning back.
void EV_CameraLookOff() { EventCamera.lookAtKind = EventLookAt::None; }

// Takes the task's present position as reference, so the distance the camera has now is the one it
// keeps. The task must stay alive while followed.
void EV_CameraFollowTask(Task* task) {
    if (!task || !task->work) return;
    EventCamera.followMode = EventFollow::Task;
    EventCamera.followTask = task;
    EventCamera.referencePosition = task->work->position;
    EventCamera.referenceAngles[0] = task->work->rotation.x;
    EventCamera.referenceAngles[1] = task->work->rotation.y;
    EventCamera.referenceAngles[2] = task->work->rotation.z;
}

void EV_CameraOrbitTask(uint8_t curve, int32_t frames, Task* task, float height, int32_t startX, int32_t startY,
                        int32_t startZ, float startDistance, int32_t endX, int32_t endY, int32_t endZ,
                        float endDistance) {
    if (!task) return;
    EventCameraRecord& c = EventCamera;
    c.followMode = EventFollow::Orbit;
    c.followTask = task;
    c.orbitFrames = static_cast<uint16_t>(frames);
    c.orbitStep = 0;
    c.curveA = curve;
    // With no frames of its own, channel A copies the orbit's position straight to the camera. Its
    // curve is still used, for the sweep in FollowStep, which counts its own frames.
    c.framesA = 0;
    c.stepA = 0;
    c.referencePosition = {0.0f, height, 0.0f};
    c.referenceAngles[0] = startX;
    c.referenceAngles[1] = startY;
    c.referenceAngles[2] = startZ;
    c.orbitStartDistance = startDistance;
    c.orbitEndAngles[0] = endX;
    c.orbitEndAngles[1] = endY;
    c.orbitEndAngles[2] = endZ;
    c.orbitEndDistance = endDistance;
}

void EV_CameraFollowPath(const CameraPath* path, float speed) {
    if (!path) return;
    EventCamera.followMode = EventFollow::Path;
    EventCamera.path = path;
    // Positions count in path points, so a speed of 0.25 takes four updates from one point to the
    // next.
    EventCamera.pathPosition = 0.0f;
    EventCamera.pathSpeed = speed;
}

// The end position stays as last set, so the camera comes to rest there.
void EV_CameraFollowOff() { EventCamera.followMode = EventFollow::None; }

void EV_CameraPerspective(uint8_t curve, int32_t frames, int32_t angle) {
    EventCamera.projectionCurve = curve;
    EventCamera.projectionFrames = static_cast<uint16_t>(frames);
    EventCamera.projectionStep = 0;
    // Starts from the current projection, so a change made during another one carries on smoothly.
    EventCamera.projectionStart = EventCamera.projection;
    EventCamera.projectionEnd = angle;
}

// ---- the per-frame step ----

void EV_CameraPathStep() {
    EventCameraRecord& c = EventCamera;
    const CameraPath* path = c.path;
    const int32_t count = path && path->points ? static_cast<int32_t>(path->count) : 0;
    // A null or empty path ends the follow without touching the camera.
    if (count <= 0) {
        c.followMode = EventFollow::None;
        return;
    }
    const float p = c.pathPosition;
    // The whole part picks the point and the fraction blends towards the next: 2.25 is a quarter
    // of the way from point 2 to point 3.
    const int32_t i = static_cast<int32_t>(std::floor(p));
    const float t = p - static_cast<float>(i);
    const CameraPathPoint& a = path->points[i < count ? i : count - 1];
    const CameraPathPoint& b = path->points[i + 1 < count ? i + 1 : 0];
    c.endPosition = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    auto lerp = [t](int16_t s, int16_t e) {
        // Takes the shorter way between two 16-bit angles: 32000 to -32000 is 1536 forward, not
        // 64000 back.
        return static_cast<int32_t>(static_cast<float>(s) + static_cast<float>(Signed16(e - s)) * t + 0.5f);
    };
    c.endAngles[0] = lerp(a.pitch, b.pitch);
    c.endAngles[1] = lerp(a.yaw, b.yaw);
    c.endAngles[2] = lerp(a.roll, b.roll);
    c.pathPosition = p + c.pathSpeed;
    // With 5 points the follow ends once the next position reaches 4; the end values set above
    // stay in force.
    if (c.pathPosition >= path->count - 1.0f) c.followMode = EventFollow::None;
}

// Sets the ends of channel B, not the angles themselves, so a turn under way blends into the aim.
// Yaw is 0 when the camera stands on the +z side of the target, and pitch is positive when the
// target is higher than the camera.
void EV_CameraAimAngles(const Vec3* target) {
    EventCameraRecord& c = EventCamera;
    const float dx = c.position.x - target->x, dz = c.position.z - target->z;
    c.endAngles[1] = land::RadiansToAngle(std::atan2(dx, dz));
    c.endAngles[0] = land::RadiansToAngle(std::atan2(target->y - c.position.y, std::sqrt(dx * dx + dz * dz)));
}

void EV_CameraUpdate() {
    EventCameraRecord& c = EventCamera;
    FollowStep();
    ChannelSteps();
    // The record has already advanced, so without a view the moves still run on time.
    if (!CameraView) return;
    CameraView->position = c.position;
    CameraView->rotation.x = c.angles[0];
    CameraView->rotation.y = c.angles[1];
    CameraView->rotation.z = c.angles[2];
}
