#pragma once
// Rails the player rides along: the deck's fences (a ride only while the
// deck is banked steeply, solid otherwise), the handrail "UNTEI", the
// ladder "RADDER" and the duct "DUCT_0"; each lays its own path round it
// and hands it to a ride starter child. Also the start routine of the
// stage's own path records.
#include <cstdint>

#include "platform/kv/math.h"

struct PathData;
struct Task;

// How a rail lays its points: `count` points `spacing` apart, centred on
// the object, along its local x axis (ladders: its up axis, turned about z
// then y; ducts: x turned about z unless upright), and how its ride starts.
enum class RailAxis : uint8_t { kAlongX, kUp, kDuct };
enum class RailStart : uint8_t { kAlong, kFromTurnedYaw, kFromTurnedZ };
struct RailLayout {
    int32_t part;       // the part row it draws
    int32_t count;
    float spacing;
    Vec3 firstOffset;
    RailAxis axis = RailAxis::kAlongX;
    RailStart start = RailStart::kAlong;
    int32_t startTurn = 0; // added to the yaw or z turn the ride starts with
};
constexpr RailLayout kFenceL = {38, 41, 6.0f, {3.0f, 8.0f, 0.0f}};
constexpr RailLayout kFenceM = {39, 31, 6.0f, {3.0f, 8.0f, 0.0f}};
constexpr RailLayout kFenceS = {40, 18, 6.0f, {0.0f, 8.0f, 0.0f}};
constexpr RailLayout kUntei = {69, 35, 6.0f, {0.0f, 0.0f, 0.0f}};
constexpr RailLayout kRadder = {59, 31, 3.0f, {0.0f, 0.0f, 0.0f}, RailAxis::kUp, RailStart::kFromTurnedYaw, 0x4000};
constexpr RailLayout kDuct = {45, 2, 3.0f, {0.0f, 0.0f, 0.0f}, RailAxis::kDuct, RailStart::kFromTurnedZ, 0x4000};
// The edge foothold's ride along its rim.
constexpr RailLayout kEdgeRide = {4, 41, 3.0f, {0.0f, 0.0f, 0.0f}, RailAxis::kAlongX, RailStart::kFromTurnedYaw, -0x6000};

// A fence is solid while the deck's roll lies within this either way.
constexpr int32_t kFenceRideRoll = 0x3000;

// Creates the rail's path in the game heap (kept in work word A) and its
// ride starter child; null when the heap is spent.
PathData* BuildRailPath(Task* task, const RailLayout& layout);
// Destructor of the rails: the children, the path and its points, and the
// part's land node.
void FreeRailPath(Task* task);

void FenceMain(Task* task, const RailLayout& layout);
template <const RailLayout& Layout>
void FenceEntry(Task* task) {
    FenceMain(task, Layout);
}
void UnteiMain(Task* task);
void RadderMain(Task* task);
void DuctMain(Task* task);

// The start routine of the stage's path records: puts a player who comes
// within 10 of a point of the path onto it.
void AerolunePathStarter(Task* task);
