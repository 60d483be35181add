#pragma once
// The event camera: during a scene the script drives the camera through one
// record. Channel A moves the position, channel B turns the angles and a
// projection channel changes the projection angle, each over a number of
// frames on a linear or cosine curve; a look-at kind recomputes channel B's
// end angles every frame, a follow mode channel A's end position. The event
// that switched the camera on owns it until it switches it off or its
// thread ends.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct EventThreadSlot;

namespace EventCurve {
enum : uint8_t { Linear = 0, Cosine = 1 };
}
namespace EventLookAt {
enum : uint8_t { None = 0, Point = 1, TaskPoint = 2 };
}
namespace EventFollow {
enum : uint8_t { None = 0, Task = 1, Orbit = 4, Path = 5 };
}

struct CameraPathPoint {
    int16_t yaw, pitch, roll;
    int16_t unused;
    float x, y, z;
};
struct CameraPath {
    uint32_t unused;
    float count;
    const CameraPathPoint* points;
};

struct EventCameraRecord {
    uint8_t curveA, curveB;
    uint16_t framesA, stepA, framesB, stepB;
    Vec3 position;
    int32_t angles[3];
    Vec3 startPosition;
    int32_t startAngles[3];
    Vec3 endPosition;
    int32_t endAngles[3];
    uint8_t lookAtKind;
    Vec3 lookPoint;          // kind 1: the point; kind 2: the offset
    Task* lookTask;
    uint8_t followMode;
    uint16_t orbitFrames, orbitStep;
    Vec3 referencePosition;  // follow: the task's last position; orbit: y is the height
    int32_t referenceAngles[3]; // follow: the task's last rotation; orbit: start angles
    float orbitStartDistance;
    int32_t orbitEndAngles[3];
    float orbitEndDistance;
    Task* followTask;
    uint8_t projectionCurve;
    uint16_t projectionFrames, projectionStep;
    int32_t projection, projectionStart, projectionEnd;
    const CameraPath* path;
    float pathPosition;
    float pathSpeed;
    EventThreadSlot* owner;  // null: none
};
extern EventCameraRecord EventCamera;

// The two angles a past person's head turns by, about y and then about x.
// The camera keeps them for the scenes that stage the past field's people;
// nothing here moves them, so they stay 0 until a scene sets them.
struct PastHeadTurn {
    int32_t y, x;
};
extern PastHeadTurn PastPersonHeadTurn;

void EV_CameraOn();
void EV_CameraOff();
void EV_CameraMoveA(uint8_t curve, int32_t frames, float x, float y, float z);
void EV_CameraMoveB(uint8_t curve, int32_t frames, int32_t angleX, int32_t angleY, int32_t angleZ);
void EV_CameraMoveToTaskOffset(uint8_t curve, int32_t frames, Task* task, float dx, float dy, float dz);
void EV_CameraLookAtPoint(uint8_t curve, int32_t frames, float x, float y, float z, int32_t roll);
void EV_CameraLookAtTask(uint8_t curve, int32_t frames, Task* task, float dx, float dy, float dz, int32_t roll);
void EV_CameraLookOff();
void EV_CameraFollowTask(Task* task);
void EV_CameraOrbitTask(uint8_t curve, int32_t frames, Task* task, float height, int32_t startX, int32_t startY,
                        int32_t startZ, float startDistance, int32_t endX, int32_t endY, int32_t endZ,
                        float endDistance);
void EV_CameraFollowPath(const CameraPath* path, float speed);
void EV_CameraFollowOff();
void EV_CameraPerspective(uint8_t curve, int32_t frames, int32_t angle);
void EV_CameraUpdate();
void EV_CameraPathStep();
void EV_CameraAimAngles(const Vec3* target);

float EV_InterpFloat(uint8_t curve, int32_t frames, int32_t step, float start, float end);
int32_t EV_InterpInt(uint8_t curve, int32_t frames, int32_t step, int32_t start, int32_t end);
int32_t EV_InterpAngle(uint8_t curve, int32_t frames, int32_t step, int32_t start, int32_t end);

// The end of the owner's thread: gives the camera back when that slot owns it.
void ReleaseEventCamera(EventThreadSlot* slot);
