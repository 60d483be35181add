#pragma once
// Orlumbra's two ways out over rail and water: the three-car train at the
// station ("O TRAIN"), which takes a passenger to Vellgrove once the
// character's service runs and greets a player arriving in act 0 with an
// announcement, and the raft ("O IKADA"), which paddles a player who stays on
// it to the outside of Skarnhold. Vellgrove's train places its cars with
// PlaceTrainCar too.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;

// Train states (its mode byte); 0 sets up.
enum TrainState : int8_t {
    kTrainWaiting = 1,   // doors open, waiting for a passenger
    kTrainNoService = 2,
    kTrainClosing = 3,
    kTrainReopening = 4,
    kTrainDeparting = 5,
    kTrainArriving = 6,
    kTrainOpening = 7,
    kTrainEmptying = 8,  // open, waiting for the cars to empty
};

// The input byte the cars rebuild each frame.
constexpr uint8_t kTrainPassengerInside = 0x01, kTrainCarTouched = 0x02;
constexpr float kTrainCarLength = 135.0f;

// The train's work: the input byte, the counter, the offset along the track
// (in car lengths, 0 at the platform) and the door frame.
uint8_t& TrainInput(TaskWork* tw);
int16_t& TrainCounter(TaskWork* tw);
float& TrainOffset(TaskWork* tw);
float& TrainDoorFrame(TaskWork* tw);
// A car's index along the train: -1, 0 or +1.
int32_t& TrainCarIndex(TaskWork* tw);

void TrainMain(Task* task);
void TrainCarExec(Task* task);
void TrainAnnouncementExec(Task* task);
// Puts a car (a child of its train) at its place along the track and
// publishes how far it moved for the players standing in it.
void PlaceTrainCar(Task* car);
// Whether player 0 stands inside a car at `carPos` turned by `carYaw`.
bool IsPlayerInTrainCar(const Vec3& carPos, int32_t carYaw, const Vec3& player);
// The train's state step for one frame, on the input byte of the last one.
void StepTrain(Task* task);
// The announcement played once per stay in act 0.
extern int32_t TrainAnnouncementDone;

// Raft states.
enum RaftState : uint8_t { kRaftMoored = 0, kRaftSailing = 1, kRaftFinished = 2 };
constexpr int16_t kRaftBoardFrames = 31;

// The raft's physics block, from the game heap.
struct RaftPhysics {
    Vec3 rest;
    Vec3 rider;            // player 0's place in the raft's frame
    int32_t tiltX, tiltZ;
    float heave;
    float forwardSpeed;
    float heaveVelocity;
    float bob;
    int32_t sway;
    int32_t tiltRateX, tiltRateZ;
    int32_t wavePhase;
};
RaftPhysics* RaftPhysicsOf(TaskWork* tw);
uint8_t& RaftStateOf(TaskWork* tw);
int16_t& RaftCounter(TaskWork* tw);

void RaftMain(Task* task);
void RaftExec(Task* task);
