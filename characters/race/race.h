#pragma once
// The race of Torvy's racing stages: the course-following controller that
// drives Zibex in slot 1 on program-written input, the villain's vehicle,
// the commentary on the lead, the result lettering and the race state word.
#include <cstdint>

#include "platform/kv/math.h"
#include "platform/kv/primitives.h"

struct ObjectNode;
struct Task;
struct TaskWork;
struct TexList;

// The race state word: 0 race on, 1 the player reached the goal first,
// 2 the opponent did.
void SetRaceState1();
void SetRaceState2();
int32_t GetRaceState();

// One point of a course; the last point is the goal. Flags: bits 0-7 the
// approach action (0-19), bits 20-23 the wait in units of 120 passes, bit 24
// no stuck check, bits 25/26 stick strength 0.8/1.0, bit 27 hand back to
// normal play, bit 28 a ballistic jump on arrival, bit 29 jump on arrival,
// bits 30-31 a stick preset.
struct CoursePoint {
    uint32_t flags;
    float x, y, z;
};
constexpr uint32_t kCourseNoStuckCheck = 1u << 24;
constexpr uint32_t kCourseStrength08 = 1u << 25;
constexpr uint32_t kCourseStrength10 = 1u << 26;
constexpr uint32_t kCourseHandBack = 1u << 27;
constexpr uint32_t kCourseBallistic = 1u << 28;
constexpr uint32_t kCourseJump = 1u << 29;
inline uint32_t CourseAction(uint32_t flags) { return flags & 0xFF; }

// The course of each race kind (Gusteryn act 2, Rushvane act 0, Aerolune act
// 0, Glacimor act 2, Jackorra act 1): stage data; a kind without its course
// has no race.
struct RaceCourse {
    const CoursePoint* points;
    int32_t count;
};
extern RaceCourse RaceCourses[5];
// The program's own course of a kind, laid on its stage's land (race_courses.cpp);
// null for a kind whose stage has none.
RaceCourse ProgramRaceCourse(int32_t kind);
// A race start takes its kind's course unless one is already set.
void LoadRaceCourse(int32_t kind);

struct RaceSegmentRecord {
    int32_t start, end;
    Vec3 toEnd;          // from the racer's body centre to the end
    float lengthSquared;
    uint32_t endFlags;
    uint32_t savedFlags;
    int32_t lastAngle;
    float lastSpeed;
    int32_t bounces;
};
extern RaceSegmentRecord RaceSegment;

// What the controller keeps between passes.
struct RaceControllerState {
    int32_t kind;
    int32_t hard;
    int32_t goalIndex, lastIndex;
    int32_t playerIndex, racerIndex;
    uint16_t stuckTimer;
    uint16_t pressCounter;
    uint16_t counter;
    uint8_t subState;
    float baseStrength;
};
extern RaceControllerState RaceController;

// The commentary record: state, last voice slot, toggle bits, cooldown.
struct RaceCommentaryRecord {
    uint8_t state;
    int8_t lastSlot;
    uint8_t toggles;
    int32_t cooldown;
    int32_t oldLead;
};

// Called by the stage start for each player slot: acts only for Torvy in
// slot index 1.
void RaceSetup(uint32_t character, int32_t slotIndex, int32_t level);
void RaceControllerTask(Task* task);
int32_t RaceNearestPoint(const Vec3* p);
// 1 when the racer moved on to the next segment this pass.
uint32_t RaceAdvance(TaskWork* racer);
void RaceNextPoint();
void RaceSteer(TaskWork* racer);
void RaceCommentary(int32_t playerIndex, int32_t opponentIndex);
void RaceResultBanner(Task* task);
// Destructor: releases the texture list the task's work word A holds.
void ReleaseTaskTexlist(Task* task);

// The villain's vehicle of the Rushvane race: its texture list ("MRACE_GRAXMOBLE",
// loaded by RaceOpponentGraxmobile, which the level places) and its two
// objects. The game's data gives no model for them: the race's start binds
// stand-ins into the empty ones (BindRaceVehicleStandIns).
extern ObjectNode* RaceVehicleObjects[2];
void BindRaceVehicleStandIns();
// The result lettering's sprite frames in the race texture list ("FENNORACE"
// of the level's object packs): the win's four pieces from frame 3, the
// loss's from frame 7, laid side by side about the sprite's position.
constexpr int32_t kRaceLetteringFrames = 11;
extern const SpriteFrame RaceLetteringFrames[kRaceLetteringFrames];
TexList* RaceTexlist();
struct RaceVehicleState {
    float topSpeed, acceleration;
    Vec3 velocity;
    Vec3 course;     // its place on the course, before the bob
    int32_t phase;   // of the bob
};
extern RaceVehicleState RaceVehicle;
void RaceOpponentGraxmobile(Task* task);
// Flies the course; the first of Torvy and it within 150 of the goal decides
// the race and clears the stage.
void RaceVehicleTask(Task* task);
