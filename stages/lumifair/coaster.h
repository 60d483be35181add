#pragma once
// The park's roller coaster: a trigger without a model of its own that owns
// a train of four cars. Touched by the player it seats them in the first
// car, runs the train along the coaster path throwing sparks from the
// wheels, and at the end of the track throws the player out into the park
// beyond.
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct PathData;
struct SpriteGroupListEntry;
struct SpriteNode;
struct SpriteGroup;
struct Task;

// The coaster's modes.
enum CoasterMode : int8_t {
    kCoasterSetUp = 0,
    kCoasterWaiting = 1,
    kCoasterBoarding = 2,
    kCoasterRiding = 3,
    kCoasterArrived = 4,
    kCoasterLeaving = 5,
    kCoasterDone = 6
};

// Flag bits car 0 sets in the coaster once the rider is seated.
constexpr uint8_t kCoasterSeatedZibex = 0x01;
constexpr uint8_t kCoasterSeatedRyn = 0x04;

constexpr float kCoasterBaseSpeed = 7.5f;
constexpr int kCoasterCars = 4;
constexpr float kCoasterCarSpacing = 18.0f;
// Where the track ends; a car within 10 of it stops the train.
constexpr Vec3 kCoasterTrackEnd{-145.0f, 152.0f, -1000.0f};
constexpr float kCoasterTrackEndRadius = 10.0f;
constexpr uint16_t kCoasterBoardingFrames = 20;
constexpr int16_t kCoasterArrivalFrames = 61;
constexpr float kCoasterLandingHeight = 100.0f;

// The level data the coaster uses; null until the stage data is bound (no
// car is drawn and the train stays where it is without a path).
struct LumifairCoasterData {
    const PathData* path;
    ObjectNode* car;
    SpriteGroupListEntry* sparks;
};
extern LumifairCoasterData CoasterData;

void CoasterMain(Task* task);
void CoasterCarMain(Task* task);
void SpawnCoasterSpark(const Vec3* position, const Vec3* velocity, float scale);
void CoasterSparkUpdate(SpriteNode* node, SpriteGroup* group);

// The train's state, for the level's tests and the car routine.
uint8_t& CoasterFlags(Task* coaster);
float& CoasterCarDistance(Task* car);
