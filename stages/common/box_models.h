#pragma once
// Simple geometry the stages build into the program: boxes, flat grids of
// quads and nodes over them, each face in one texture of the list it is
// drawn with, so a frame shows which picture each piece drew. Built once;
// the records never move.
#include <cstdint>

#include "platform/kv/math.h"

struct Action;
struct Model;
struct ObjectNode;

namespace box_models {

// A grid of (rows + 1) x (cols + 1) points origin + i along + k across, as
// one quad mesh whose quads each show the whole texture.
Model* QuadGrid(Vec3 origin, Vec3 along, Vec3 across, int rows, int cols, uint32_t texture);
// A box standing on its origin: half sizes x and z, height h.
Model* Box(float hx, float h, float hz, uint32_t texture);
ObjectNode* NodeOf(Model* model);
ObjectNode* BoxNode(float hx, float h, float hz, uint32_t texture);
// A one-node action held still for `frames` frames.
Action* StillAction(ObjectNode* node, uint32_t frames);

} // namespace box_models
