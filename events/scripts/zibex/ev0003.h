#pragma once
// Torvy's plane over the beach: Zibex rests on the sand, the plane comes in
// trailing smoke, rolls twice and goes down far off; Zibex gets up, watches
// it, speaks, the ground shakes and he runs off under recorded input.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;
struct Task;
struct SpriteFxParams;
struct PadInputList;

// A point of the plane's flight curve, in the curve's own plane.
struct Ev003Point {
    float cx, cy;
};

// The flight's control points: segment k runs from point k + 1 to k + 2
// and reads k to k + 3, so the last segment (51) needs a 55th point.
constexpr int kEv003ControlPoints = 55;
constexpr int kEv003LastSegment = 51;
extern const Ev003Point Ev003ControlPoints[kEv003ControlPoints];

// The curve through four consecutive points at t in 0-1: from p[1] at 0 to
// p[2] at 1. A term over two equal points counts 0.
Ev003Point Ev003CurvePoint(const Ev003Point* p, float t);

// The plane's own record, in its task's motion block. Its position and its
// rotations (pitch x, heading y, roll z, as kvRotate turns it) are the
// task's own position and rotation.
enum class Ev003PlaneState : int8_t { Flying = 0, Done = 1 };
struct Ev003PlaneWork {
    Ev003PlaneState state;
    uint16_t puffCounter;
    float pilotFrame;
    float u; // the curve parameter: segment and how far along it
    float planeFrame;
    Ev003Point previous; // the last point evaluated, (0, 0) before the first
};

// The plane's heading as it is made, and its course from the curve.
constexpr int32_t kEv003PlaneHeading = 0xBD22;
constexpr float kEv003CurveStep = 0.09f;
constexpr float kEv003OriginX = 115.56f, kEv003ScaleX = -442.86f;
constexpr float kEv003OriginY = 64.77f, kEv003ScaleY = 443.96f;
constexpr float kEv003OriginZ = 2249.63f, kEv003ScaleZ = -31.22f;

// The plane's task: made on list 5 with Ev003PlaneInit as its first exec.
Task* Ev003CreatePlane();
void Ev003PlaneInit(Task* t);
void Ev003PlaneExec(Task* t);
void Ev003PlaneDisplay(Task* t);
// The plane's record, or null for a task without one.
Ev003PlaneWork* Ev003PlaneOf(Task* t);
// The smoke's description, which every puff keeps reading.
extern SpriteFxParams Ev003Smoke;

// Where the scene leaves Zibex, played or skipped.
constexpr float kEv0003EndX = -456.0f, kEv0003EndY = 0.0f, kEv0003EndZ = 1963.0f;
constexpr int32_t kEv0003EndFacing = 0xE8D0;
// The facing Zibex looks up at the plane with.
constexpr int32_t kEv0003WatchFacing = 0x1400;

struct Ev0003Work {
    EventTaskRef plane;
    EventTaskRef fade;
};
extern Ev0003Work Ev0003;

extern const PadInputList Ev0003RunOff;
extern const EventMessageTable<5> Ev0003Lines;
extern const EventHeader Ev0003Header;
void Ev0003Main(int32_t mode);
// Binds the scene's packs, actions and the plane's models; after the
// libraries are bound.
void BindEv0003();
