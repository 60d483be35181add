#pragma once
// The line test against the level geometry: a sphere swept from a start along
// a vector against the land pieces gathered near it; on a hit the start and
// the vector are corrected in place to the nearest contact.
#include <cstdint>

#include "platform/kv/math.h"

// Result bits: kLineHitFloor when the surface faces the move (a floor under a
// fall), kLineHitWall otherwise; 0 when nothing was hit. Pieces whose land
// flags share a bit with excludeMask are skipped. angles, when given, takes
// the surface angles of a hit on a downward-facing surface in [0] and [2].
constexpr uint32_t kLineHitFloor = 0x1;
constexpr uint32_t kLineHitWall = 0x2;
uint32_t TestLineAgainstLand(Vec3* start, Vec3* vector, int32_t* angles, uint32_t excludeMask, float radius);
bool CheckLineHitsLand(Vec3* start, Vec3* vector, int32_t* angles, float radius);
bool CheckLineHitsLandEx(Vec3* start, Vec3* vector, int32_t* angles, uint32_t excludeMask, float radius);
