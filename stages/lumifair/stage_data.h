#pragma once
// Lumifair's own stage data, built into the program: the land of its three
// acts (the cart ride's start, the coaster entrance high above the park and
// the park beyond, the hall of mirrors), the sky, the coaster's track and
// car, the spark sprites and the texture lists. BindLumifairStageData puts
// them where the game looks for them.
#include <cstdint>

#include "platform/kv/math.h"

struct PathData;
struct TexPackTableEntry;

// One piece of ground: the rectangle x0..x1 by z0..z1, at height y0 along
// its z0 edge and y1 along its z1 edge (a ramp when the two differ).
struct LumifairGround {
    int8_t act;
    float x0, x1, z0, z1;
    float y0, y1;
};
constexpr int kLumifairGroundCount = 20;
extern const LumifairGround LumifairGrounds[kLumifairGroundCount];
// An upright wall from (xa, za) to (xb, zb), solid from either side.
struct LumifairWall {
    int8_t act;
    float xa, za, xb, zb;
    float bottom, top;
};
constexpr int kLumifairWallCount = 1;
extern const LumifairWall LumifairWalls[kLumifairWallCount];
// Textures in each land pack ("LUMIFAIR01" .. "LUMIFAIR03").
constexpr uint32_t kLumifairLandTextures = 4;

// The coaster track: its points, length and ends.
constexpr uint16_t kCoasterPathPoints = 189;
constexpr float kCoasterPathLength = 6169.1f;
constexpr Vec3 kCoasterPathStart{520.0f, 900.0f, 1668.0f};
constexpr Vec3 kCoasterPathEnd{-154.1f, 152.1f, -1000.0f};
const PathData& LumifairCoasterPath();


// The cart ride's routes (act 0): six loops west of the start, each a loop
// of points at the cart's ride height, and the run-in's two rails running
// north side by side (one point a frame) at the foot of the long road; the
// stopper stands past their end, short of the ride's end.
constexpr int kLumifairCartRoutes = 6;
constexpr int32_t kLumifairRoutePoints[kLumifairCartRoutes] = {16, 44, 33, 31, 50, 34};
constexpr int32_t kLumifairRailPoints = 200;
constexpr float kLumifairRailGap = 150.0f;
constexpr Vec3 kLumifairRailStart{-6550.0f, -6715.0f, 23000.0f}; // midway between the rails' first points
constexpr float kLumifairRailStep = 1.0f;
// The centre and half sizes of a route's loop.
struct LumifairRouteLoop {
    Vec3 centre;
    float halfX, halfZ;
};
extern const LumifairRouteLoop LumifairRouteLoops[kLumifairCartRoutes];

void BindLumifairStageData();
