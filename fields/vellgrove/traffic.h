#pragma once
// The street traffic: cars that drive closed roads through the city, keep
// their distance from the car ahead, slow down in bends and stop for a
// player. Road 0 runs in act 0, road 1 in act 3, where a traffic light holds
// the cars at two crossings. A controller task owns the cars as children.
#include <cstdint>

#include "platform/kv/math.h"

struct PathData;
struct Task;

// Starts the traffic of a road (the number modulo 2) when the story lets the
// current character meet it; the controller, or null.
Task* StartVellgroveTraffic(int32_t network);

// The light at road 1's two crossings, and how many cars are on each.
enum TrafficPhase : uint8_t { kRoadAPasses = 0, kRoadBPasses = 1, kClearingA = 2, kClearingB = 3 };
struct TrafficLight {
    uint8_t phase;
    int32_t timer;
    int32_t onCrossingA;
    int32_t onCrossingB;
};
extern TrafficLight VellgroveTrafficLight;
constexpr int32_t kLightGreenFrames = 601;

// A car's record, kept in its motion block.
constexpr uint8_t kCarBraking = 0x01;    // stopping for a player
constexpr uint8_t kCarPlayerNear = 0x40; // player 0 within earshot
constexpr uint8_t kCarEngineOn = 0x80;   // its engine sound plays
struct CarWork {
    Task* ahead;      // the car in front on the same road
    Vec3 previous;    // where it stood at the start of the pass
    float distance;   // along the road
    float speed;
    float frame;      // of its drive animation
    int32_t tilt;     // nose-down angle while braking
    uint16_t counter; // frames stopped
    uint8_t state;
    uint8_t kind;     // 0-3
    uint8_t colour;   // 0-5, for the kinds that take a colour
    uint8_t zone;     // on road 1: where it is about the crossings, 0-6
    uint8_t network;
};
CarWork* CarOf(Task* car);

// The two roads: looping paths of the field's floors.
const PathData* VellgroveRoad(int32_t network);

constexpr int32_t kTrafficRunningFlag = 1;
constexpr int32_t kTrafficLoopSound = 1075, kEngineSound = 540, kBrakeSound = 541;
constexpr float kCarTopSpeeds[4] = {2.4f, 2.0f, 3.5f, 2.4f};
