#pragma once
// Line tests against the level geometry: a sphere swept along a line through
// the land pieces gathered around it, for the camera, thrown things and
// fish that must not pass through walls. A hit moves the line's start to
// where the sphere stops and leaves the part of the line that slides along
// the surface.
#include <cstdint>

#include "platform/kv/math.h"

// Result bits of a hit: the surface faces the line (its normal within 60
// degrees of the line reversed: a floor under a falling line), or the line
// glances off it (a wall along the line). Both can be set.
constexpr uint32_t kLineHitFacing = 0x1;
constexpr uint32_t kLineHitGlancing = 0x2;

// Sweeps a sphere of radius from start along vector through every gathered
// piece whose land flags share no bit with excludeMask. On a hit start,
// vector and, when given, angles (three words, a rotation record) are
// corrected in place from the hit nearest to the start; 0 when nothing was
// hit (nothing is changed then).
uint32_t TestLineAgainstLand(Vec3* start, Vec3* vector, int32_t* angles, uint32_t excludeMask, float radius);
bool CheckLineHitsLand(Vec3* start, Vec3* vector, int32_t* angles, float radius);
bool CheckLineHitsLandEx(Vec3* start, Vec3* vector, int32_t* angles, uint32_t excludeMask, float radius);
