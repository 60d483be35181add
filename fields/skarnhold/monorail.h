#pragma once
// The monorail that joins the castle's two fields, and what the interior's
// scene changes and lifts ask about the current character's journey: the
// door ramp of a train and the per-character flags (train in service, lift
// in service, where the ride delivers him).
#include <cstdint>

struct ObjectNode;

// The train's door ramp, one step per frame.
struct MonorailRamp {
    uint8_t state;     // see RampState
    uint16_t counter;
    float factor;      // 0 doors closed, 1 doors fully open
};
namespace RampState {
enum : uint8_t { Open = 0, Closed = 1, Opening = 2, OpeningSlow = 3, Closing = 4, ClosingSlow = 5 };
}
void StepMonorailRamp(MonorailRamp* ramp);
// Starts the doors opening (closing) from fully closed (open).
void OpenMonorailDoors(MonorailRamp* ramp);
void CloseMonorailDoors(MonorailRamp* ramp);

// The current character's flags; 0 for a character without them.
int32_t GetStationFlagByCharacter();
int32_t GetLiftFlagByCharacter();
int32_t GetLiftDestinationFlagByCharacter();
// The flag numbers by character (-1: none), for the story and the tests.
int32_t StationFlagOf(uint32_t character);
int32_t LiftFlagOf(uint32_t character);
int32_t DestinationFlagOf(uint32_t character);

struct Motion;
struct Task;
struct TaskWork;

// What one train keeps (hung on the train's motion slot).
struct MonorailWork {
    MonorailRamp ramp;
    int32_t rideCounter;  // frames since it left with a rider
    float distance;       // along the path
    float speed;          // distance per frame
    float stopDistance;   // the platform's place along the path
    Motion* path;
    float* segments;      // one length per path segment
    float total;
    int32_t segmentCount;
    TaskWork* cars[2];
    uint16_t timer;
    uint8_t field;        // which field's line: 0 inside, 1 outside
};

void ObjMonorailInMain(Task* task);   // the interior's "MONORAIL"
void ObjMonorailOutMain(Task* task);  // the outside's "O MONORAIL"
void ObjStationInMain(Task* task);    // the interior's "O STATION"
void ObjStationOutMain(Task* task);   // the outside's "O STATION"

void SetupMonorailCarCollision(Task* car, ObjectNode* drawTree, const ObjectNode* collisionObject);
void ReleaseMonorailPart(Task* task);
MonorailWork* MonorailOf(Task* train);

// Which car of a train holds player 0 (1 or 2), 0 for none: only a car whose
// collision is live counts, car 1 first.
int32_t FindPlayerInMonorailCar(const MonorailWork* work);
// The rider words of the two fields (0 none, 1 car 1, 2 car 2).
extern int32_t MonorailInRider;

namespace MonorailMode {
enum : int8_t { Start = 0, Leaving = 3, PullingIn = 4, Arrived = 5, Closing = 7, DoorsOpen = 8, Away = 2, Inert = 10 };
}
constexpr int32_t kTrainCalledFlag = 39;
constexpr int32_t kBridgeOutFlag = 38;
