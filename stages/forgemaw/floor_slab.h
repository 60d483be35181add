#pragma once
// A flat slab for the factory's moving floors to stand riders on: its top at
// the model's height 0, `depth` deep, each face wound as the land winds its
// floors, so its top is a floor seen from above and a runner stepping onto
// it from level ground stands on that top.
#include <cstdint>

struct Model;

Model* FloorSlab(float halfX, float depth, float halfZ, uint32_t colour);
