#pragma once
// Ryn's colour doors in the factory's hall. At the act start the stage draws
// one of five units (FakeRynChoice); the sign door shows its colour, and the
// five coloured doors, one of each colour, shake and rise out of the way as
// player 0 comes near. Behind each stands an invisible unit box; only the
// chosen one, touched, takes player 0 up to the high floor.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct ObjectNode;

constexpr int kColourDoorModels = 6;
// The door trees: a body whose first child is its panel, one a colour.
extern ObjectNode* ColourDoorModels[kColourDoorModels];

constexpr float kColourDoorNear = 40.0f, kColourDoorOpenLift = 40.0f, kColourDoorRise = 0.2f;
constexpr float kColourDoorPanelStart = 10.0f;
constexpr int32_t kColourDoorShakeStep = 0x3333, kColourDoorShakeEnd = 0x80000;
constexpr int32_t kColourDoorSound = 283, kColourDoorRiseSound = 284;
// Where the chosen unit leaves player 0, facing +z.
constexpr Vec3 kFakeRynExit{2033.0f, 5239.0f, -2330.0f};
constexpr int32_t kFakeRynExitYaw = 0x4000;

enum ColourDoorMode : int8_t {
    kColourDoorSetUp = 0,
    kColourDoorClosed = 1,
    kColourDoorOpen = 2,
    kColourDoorRising = 3,
    kColourDoorShaking = 4,
};

// The tree a coloured door of this scale x shows: its whole part, 0 when
// outside 0-5.
int ColourDoorModelIndex(float scaleX);

// A door's state, by name.
uint8_t& ColourDoorModel(TaskWork* tw);
int32_t& ColourDoorShake(TaskWork* tw);
float& ColourDoorBodyLift(TaskWork* tw);
float& ColourDoorPanelLift(TaskWork* tw);
uint8_t& FakeRynUnit(TaskWork* tw);

void ColourDoorMain(Task* task);
void SignDoorMain(Task* task);
void FakeRynMain(Task* task);
void DrawColourDoor(Task* task);

void BuildColourDoorModels();
