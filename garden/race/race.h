#pragma once
// The creature race (garden stage 1): the race record that holds a whole
// race, its main state machine, the eight lanes with their course progress
// and the running order, the participants that run them, the camera, the
// clock, the ranking strip and the signs.
//
//   race.cpp          the record, the states, goal check, records, leave
//   lanes.cpp         lanes, course paths (the program's own course), ranking
//   errands.cpp       the errands lanes run for the course's objects
//   participants.cpp  the participant tasks and their actions
//   race_display.cpp  camera, clock, ranking strip, marker, signs, fade
//   entrants.cpp      the participant descriptors and the entry set-up
#include <cstdint>

#include "garden/race/entrants.h"
#include "platform/kv/math.h"

struct SpriteFrame;
struct Task;
struct TaskWork;
struct TexList;
struct RaceEntrantWork;
struct RaceRecord;

// ---- lanes ----

// Participant states of a lane.
enum RaceLaneState : uint8_t {
    kLaneWaitingAtStart = 2, kLaneWaiting = 3, kLaneStarted = 4, kLaneJustStarted = 5, kLaneToldToWait = 6,
    kLaneWaitingAhead = 7, kLaneToldToResume = 8, kLaneRunning = 9, kLaneReachedGoal = 10, kLaneFinished = 11,
    kLaneToPodium = 12, kLaneOnPodium = 13, kLanePlacing = 14, kLanePlacing2 = 15, kLanePastFinish = 16,
};

// Lane flags.
constexpr uint16_t kLaneInUse = 0x0001, kLaneAttached = 0x0002, kLaneLive = 0x0004, kLaneTargetSet = 0x0008,
                   kLaneSkipPath = 0x0010, kLaneSplashDrawn = 0x0020, kLaneClimbing = 0x0040,
                   kLaneResultPass = 0x0080, kLaneCopy = 0x0100, kLaneTripped = 0x0200,
                   kLaneWantsObject = 0x0400, kLaneTurning = 0x0800, kLaneFarFromCamera = 0x1000,
                   kLaneNameShown = 0x2000, kLaneCheered = 0x4000, kLaneAvoidsA = 0x8000;

// Action requests a lane hands its participant.
enum RaceRequest : uint8_t {
    kRequestNone = 0, kRequestWait = 3, kRequestStart = 4, kRequestWaitAhead = 5, kRequestGo = 6,
    kRequestGoal = 7, kRequestUse = 8, kRequestStrain = 9, kRequestStop = 10, kRequestHoldB = 11,
    kRequestHoldA = 12, kRequestHoldC = 13, kRequestApproach = 14, kRequestPleased = 15, kRequestPodium = 16,
    kRequestTrip = 17,
};

// The lane's water splash: up to five particles.
struct RaceSplashParticle {
    Vec3 position;
    Vec3 velocity;
    uint8_t frame;
    uint8_t frameTimer;
    uint8_t state;
    uint8_t flags;
    uint16_t age;
    uint8_t spare[2];
};
// Particle states and flags.
constexpr uint8_t kSplashWaiting = 0, kSplashFlying = 2;
constexpr uint8_t kSplashLooped = 0x01, kSplashTriggered = 0x10;
struct RaceSplash {
    RaceSplashParticle particles[5];
    TexList* texlist;
    const SpriteFrame* sprite;
    float scale;
    // Runs for each particle at every step with the point and the velocity
    // the step was given.
    void (*update)(RaceSplashParticle*, const Vec3* at, const Vec3* velocity);
    uint16_t framesPerFrame;
    uint8_t frameCount;
    uint8_t particleCount;
};

struct RaceLane {
    RaceSplash splash;
    uint8_t errandStep;
    uint8_t errandSubStep;
    uint16_t errandFrames;
    void (*errandHandler)(RaceLane*);
    Task* requestObject;
    int8_t requestKind;
    int8_t requestMode;
    uint8_t requestState;
    uint8_t laneNumber;
    uint8_t section;
    uint16_t flags;
    uint8_t place;
    uint8_t state;
    uint8_t actionRequest;
    uint8_t waypointStep;
    float rise;
    float progress;
    uint8_t pathKind;      // 0 sub-path A, 1 sub-path B, 2 main path
    uint8_t mood;
    uint16_t moodFrames;
    int32_t swayAngle;
    uint8_t actionGroup;
    uint8_t gaitCode;
    uint8_t wallTouch;
    uint8_t voiceCue;
    uint8_t touchingObject;
    uint16_t frameCounter;
    float stepDistance;
    int8_t gains[3];
    RaceEntrantWork* work;
    TaskWork* taskWork;
};

// ---- course paths ----

struct RacePathPoint {
    Vec3 position;
    float distance;  // along the path from its first point
};
struct RacePath {
    const RacePathPoint* points;
    int32_t count;
    float length;
};
constexpr int32_t kRacePathSubA = 0, kRacePathSubB = 1, kRacePathMain = 2;
constexpr float kNoGoalPoint = -10000.0f;

struct RaceCoursePaths {
    Vec3 goal;                 // x kNoGoalPoint: none
    const float (*subPathSpans)[2];  // start and end distance on the main path of each sub-path
    const RacePath* paths;     // sub-path A, sub-path B, main path
    int32_t subPathCount;
};

struct RaceFoundPath {
    int32_t path;
    float distance;  // along the chosen path
    float progress;  // along the main path
};

// ---- ranking, clock, director, camera ----

struct RaceRanking {
    uint8_t order[kRaceLanes];
    uint8_t spare[8];
    float iconScales[kRaceLanes];
    int32_t blinkPhase;
    float markerHeight;
    float markerSpeed;
    uint8_t markerStarted;
    uint8_t markerLane;  // lane + 1
    uint16_t frameCounter;
};

struct RaceTimer {
    uint8_t frames, seconds, minutes;
    const uint8_t* best;  // {frames, seconds, minutes}
};

struct RaceDirector {
    uint16_t timer;
    uint8_t state;
    uint8_t cheerCount;
    uint8_t targetLane;
    uint8_t pressCount;
    int8_t voiceCountdown;
};

struct RaceCamera {
    uint8_t state;
    uint8_t step;
    uint8_t previousState;
    uint8_t flags;
    int32_t angle;
    int32_t overrideAngle;
    Vec3 targetVelocity;
    Vec3 positionVelocity;
    Vec3 offset;
    int32_t orbitAngle;
    uint32_t section;
    uint16_t sectionSeen, laneSeen;
};
enum RaceCameraState : uint8_t { kRaceCamIntro = 3, kRaceCamStart = 4, kRaceCamCloseUp = 5, kRaceCamGoal = 6,
                                 kRaceCamCloseUp7 = 7, kRaceCamCloseUp8 = 8, kRaceCamSection = 9,
                                 kRaceCamResults = 10 };

// ---- the record ----

enum RaceStage : uint8_t { kRaceSetUp = 0, kRaceSpare1 = 1, kRaceIntro = 2, kRaceRunning = 3, kRaceFinish = 4,
                           kRaceResultsStart = 5, kRaceResultPass = 6, kRaceSpare7 = 7, kRaceResults = 8,
                           kRaceEmblem = 9, kRaceOver = 10 };

// Race flags.
constexpr uint16_t kRaceLeaveRequest = 0x0001, kRacePlayerFrozen = 0x0002, kRaceDone = 0x0004,
                   kRaceSwitchLocked = 0x0010, kRaceRankedWin = 0x0020, kRaceLevelRaised = 0x0040,
                   kRaceResultPassFlag = 0x0080, kRaceResultsBegun = 0x0100, kRaceStartGiven = 0x0800;

struct RaceTopTable {
    char marker[8];
    uint32_t word;
    uint8_t names[5][3][8];
    uint8_t times[5][3][3];  // {frames, seconds, minutes}
};
static_assert(sizeof(RaceTopTable) == 180);  // 177 bytes of fields and the padding after them

struct RaceLaneKind {
    uint8_t kind;  // 0 the player's creature, 4 a computer
    uint8_t lane;
};

struct RaceRecord {
    RaceEntrantDesc entrantDescs[kRaceLanes];
    RaceLane lanes[kRaceLanes];
    RaceCamera camera;
    RaceTopTable* topTable;
    RaceLaneKind laneKinds[kRaceLanes];
    RaceRanking ranking;
    RaceCoursePaths course;
    RaceTimer timer;
    RaceDirector director;
    int8_t viewedLane;
    int8_t previousViewedLane;
    uint8_t stage;
    uint8_t playerCharacter;
    int8_t resultIndex;
    float averageProgress;
    void (*runningHook)(RaceRecord*);
    uint16_t flags;
    uint16_t stageFrames;
    uint16_t totalFrames;
    uint8_t finishersNeeded;
    uint16_t cameraFrames;
    uint8_t spare;
    // The race clock's value when each lane reached the goal (-1 not yet).
    int32_t finishTimes[kRaceLanes];
};

extern RaceRecord* CurrentRace;

// ---- race.cpp ----
constexpr int32_t kRaceCourses = 5;
constexpr uint16_t kRaceTimeLimit = 36000;
constexpr float kRubberBand = 160.0f;

RaceRecord* AL_RaceCreate();
void AL_RacePrepare(RaceRecord* race);
bool AL_RaceStep(RaceRecord* race);
void AL_RaceExec(RaceRecord* race);
void AL_RaceMain(RaceRecord* race);
void AL_RaceLeave(RaceRecord* race);
void AL_RaceFree(RaceRecord* race);
int32_t AL_RaceFindLaneOfTask(Task* task);
void AL_RaceStagePrepare();
bool AL_RaceIsShowingResults(const RaceRecord* race);
void AL_RaceSetStage(RaceRecord* race, uint8_t stage);
float AL_RaceFinishDistance(int32_t course);
Vec3 AL_RaceStartPosition(int32_t course, int32_t lane);
Vec3 AL_RacePodiumPosition(int32_t rank);
// One frame of the running state's rubber band and goal check (exported
// for the states' tests, which feed the lanes as play leaves them).
void AL_RaceRubberBand(RaceRecord* race);
void AL_RaceGoalCheck(RaceRecord* race);
void AL_RaceStoreRecords(RaceRecord* race, int32_t lane);
int32_t AL_RaceTimeValue(int32_t minutes, int32_t seconds, int32_t frames);
// The course of each medal.
uint8_t AL_RaceMedalOfCourse(int32_t course);
// The race's own stand-in for the creature's race-table queries.
int32_t AL_RaceExists();
int32_t AL_RaceGetPhaseClass();
int32_t AL_RaceGetCurrentLane(int32_t* out);
int32_t AL_RaceGetLaneKind(int32_t* out, int32_t lane);

// The race stage's build on its task's first run, and its frame.
void AL_BuildRaceStage(Task* stageTask);
// Brings in the course's placements when the garden was entered at another level.
void AL_RacePlaceCourseSet();
void AL_RaceDropCourseSet();
void AL_RaceStageFrame();

// ---- lanes.cpp ----
void AL_RaceLaneUpdate(RaceRecord* race, RaceLane* lane, const RaceCoursePaths* paths, int32_t course);
bool AL_RaceIsRacing(const RaceLane* lane);
bool AL_RaceIsFinished(const RaceLane* lane);
bool AL_RaceIsOnPodium(const RaceLane* lane);
bool AL_RaceConsumeRequest(RaceLane* lane, uint8_t value);
uint8_t AL_RaceLaneGetPlace(const RaceLane* lane);
uint8_t AL_RaceLaneGetPathKind(const RaceLane* lane);
void AL_RaceLaneAttach(RaceLane* lane, TaskWork* taskWork, RaceEntrantWork* work);
void AL_RaceLaneDetach(RaceLane* lane);
void AL_RaceLaneDestroyTask(RaceLane* lane);
RaceLane* AL_RaceLaneOpen(RaceLane* lane, int32_t laneNumber);
void AL_RaceLaneReset(RaceLane* lane, int32_t laneNumber);
void AL_RaceSetTarget(RaceLane* lane, const Vec3& point);
void AL_RaceSetTargetNoTurn(RaceLane* lane, const Vec3& point);
void AL_RaceCheer(RaceLane* lane);
// The water action's splash: every particle triggered, the splash stepped
// with the point and velocity the particles leave with, and only drawn by
// the lane's own step this frame.
void AL_RaceMarkSplash(RaceLane* lane, const Vec3& at, const Vec3& velocity);
void AL_RaceSplashStep(RaceSplash* splash, const Vec3& at, const Vec3& velocity);
int32_t AL_IsObjectHoldable(const RaceLane* lane);
int32_t AL_SetHoldState(RaceLane* lane, int32_t mode, Task* object, int32_t kind);
void AL_RaceCoursePathsInit(RaceCoursePaths* paths, int32_t course, float finishDistance);
void AL_RaceGoalPointUpdate(RaceCoursePaths* paths, float finishDistance);
void AL_RaceCoursePathsFree(RaceCoursePaths* paths);
bool AL_RaceGetGoalPoint(const RaceCoursePaths* paths, Vec3* out);
bool AL_RaceInGoalArea(const RaceCoursePaths* paths, const Vec3& position);
bool AL_RaceFindPath(const RaceCoursePaths* paths, const Vec3& position, RaceFoundPath* out, bool allowA);
Vec3 AL_RacePathPointAt(const RacePath& path, float distance);
const RacePath& AL_RaceGetPath(int32_t which);
void AL_RaceRankingReset(RaceRanking* ranking);
void AL_RaceRankingUpdate(RaceRanking* ranking, RaceLane* lanes, const RaceRecord* race);
int32_t AL_RaceRankingGet(const RaceRanking* ranking, int32_t place);
void AL_RaceWaypointHook(RaceRecord* race);
// The race course's land (the program's own), made current by the stage.
struct LandTable;
LandTable* AL_RaceCourseLand();
// What the course's land shows about a point: the highest ground straight
// under it, and the nearest wall within 5.0 along -x, +x, -z, +z (its
// normal turned toward the point).
struct RaceCourseQuery {
    bool groundFound;
    float groundHeight;
    bool wallFound[4];
    float wallDistance[4];
    Vec3 wallNormal[4];
};
void AL_RaceQueryCourse(const Vec3& origin, RaceCourseQuery* out);
// The texture pairs (u, v) of the course's water strip 0-2 and their count.
int16_t* AL_RaceWaterUVs(int32_t which, int32_t* pairs);

// ---- errands.cpp ----
// What a racing lane does for the course's objects: the request a touched
// object made starts its errand; the start's walk to the lane's return point.
void AL_RaceNoErrand(RaceLane* lane);
void AL_RaceObjectRequestStep(RaceLane* lane);
void AL_RaceReturnPointErrand(RaceLane* lane);
Vec3 AL_RaceReturnPoint(int32_t laneNumber);
// The walk to the race object the table gives the lane (its lane flag 0x0400).
void AL_RaceObjectErrand(RaceLane* lane);

// ---- participants.cpp ----
int32_t AL_RaceCreateEntrants(RaceRecord* race);
// The creature a lane's participant carries, or null.
Task* AL_RaceLaneCreature(const RaceLane* lane);
// The lane's participant task (the racing body), or null.
Task* AL_RaceLaneTask(const RaceLane* lane);
// Where a creature holds an object: before and above its body.
Vec3 AL_RaceCarryPoint(const RaceLane* lane);
Vec3 AL_RaceParticipantPosition(const RaceLane* lane);
float AL_RaceSpeedLimit(RaceLane* lane, int32_t skill, float low, float high);
int32_t AL_RaceTurnYaw(const Vec3& from, const Vec3& to);
int32_t AL_RaceSetActionMotionRow(int32_t code);
// The racer's face, shown on its creature: the eye pair of a pose (0-6)
// for `frames` frames (-1: until changed), a mouth (0-7) likewise; after
// their frames each goes back to the face its personality gives. A reset
// puts both back at once.
void AL_RaceSetMoveParams(RaceEntrantWork* work, int32_t pose, int32_t frames);
void AL_RaceSetMouth(RaceEntrantWork* work, int32_t mouth, int32_t frames);
void AL_RaceResetFace(RaceLane* lane);
// The eye pair's two pictures and the mouth's of the face a lane's racer
// shows now; false without a racer.
struct RaceFace {
    int16_t eyes[2];
    int16_t mouth;
    int32_t eyelids[2];
};
bool AL_RaceLaneFace(const RaceLane* lane, RaceFace* out);
// The face a personality gives (A, B and C -100..99).
RaceFace AL_RacePersonalityFace(int32_t a, int32_t b, int32_t c);

// ---- race_display.cpp ----
Vec3 AL_RaceCameraPosition();
Vec3 AL_RaceCameraTarget();
void AL_RaceSetCameraState(RaceRecord* race, uint8_t state);
void AL_RaceCameraExec(RaceCamera* camera, RaceRecord* race);
void AL_RaceViewControl(RaceRecord* race);
void AL_RaceDirectorInit(RaceDirector* director);
void AL_RaceDirector(RaceDirector* director, RaceRecord* race);
bool AL_RaceDirectorBusy(const RaceDirector* director);
void AL_RaceClockTick(RaceTimer* clock);
void AL_RaceClockDraw(const RaceTimer* clock);
void AL_RaceRankingDraw(const RaceRanking* ranking, const RaceLane* lanes, int32_t viewedLane);
// The marker bobbing over the viewed creature: its step and its drawing.
void AL_RaceUpdateMarker(RaceRanking* ranking, int32_t lane, const Vec3& point);
void AL_RaceMarkerDraw(const RaceRanking* ranking, int32_t lanePlusOne, const Vec3& point);
void AL_RaceSignsCreate();
void AL_RaceSignsFree();
void AL_RaceSignsClear();
int32_t AL_RaceSignSetMode(int32_t slot, int32_t mode);
int32_t AL_RaceSignSprite();
void AL_RaceShowSign(int32_t sprite);
void AL_RaceFadeOut(int32_t frames);
void AL_RaceFadeIn(int32_t frames);
void AL_RaceFadeForget();
void AL_RaceShowTrophy(int32_t course, const Vec3& position);
void AL_RaceTrophyFree();
// The winner's trophy while it shows, else null.
Task* AL_RaceTrophyTask();
// The name labels the view shows this frame (the display step).
void AL_RaceDrawNameLabels(const RaceRecord* race);
// A lane's splash: its flying particles as sprites of the race's pictures.
void AL_RaceSplashDraw(const RaceSplash* splash);
// The first of the race pictures the splash animates through.
constexpr int32_t kRaceSplashPicture = 26;
