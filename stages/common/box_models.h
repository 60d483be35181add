#pragma once
// Simple geometry the stages build into the program: boxes, flat grids of
// quads and nodes over them, each face in one texture of the list it is
// drawn with, so a frame shows which picture each piece drew. Built once;
// the records never move.
#include <cstdint>
#include <vector>

#include "platform/kv/math.h"

struct Action;
struct Model;
struct ObjectNode;

namespace box_models {

// The points of a grid p(i, k) = origin + i along + k across, i in 0..rows,
// k in 0..cols, row after row, and its quads with each quad's texture
// corners showing the whole texture.
struct QuadGridMesh {
    std::vector<Vec3> points;
    std::vector<int16_t> polygons;
    std::vector<int16_t> uvs;
};
QuadGridMesh MakeQuadGrid(Vec3 origin, Vec3 along, Vec3 across, int rows, int cols);
// A dome over its rim at y 0: the top point, then `rings` rings of
// `ringPoints` points each, from just below the top down to the rim.
std::vector<Vec3> DomePoints(float radius, int rings, int ringPoints);
// The index in DomePoints' list of point j (taken round the ring) of ring
// `ring` (0 the top point, 1.. the rings).
int16_t DomePointIndex(int ring, int j, int ringPoints);
// The sphere around the points' bounding box (its centre, half its diagonal).
void BoundingSphere(const std::vector<Vec3>& points, Vec3& centre, float& radius);

// A grid of (rows + 1) x (cols + 1) points origin + i along + k across, as
// one quad mesh whose quads each show the whole texture.
Model* QuadGrid(Vec3 origin, Vec3 along, Vec3 across, int rows, int cols, uint32_t texture);
// A box standing on its origin: half sizes x and z, height h.
Model* Box(float hx, float h, float hz, uint32_t texture);
// A model of these points and quads (four point indices each, in strip
// order: two points of one edge, then the two of the opposite edge), each
// quad showing the whole texture.
Model* Quads(std::vector<Vec3> points, std::vector<int16_t> quads, uint32_t texture);
// A dome over its rim at y 0 (DomePoints), its top fan as quads with a
// repeated corner, then its bands; every face in one texture.
Model* Dome(float radius, int rings, int ringPoints, uint32_t texture);
ObjectNode* NodeOf(Model* model);
ObjectNode* BoxNode(float hx, float h, float hz, uint32_t texture);
// A one-node action held still for `frames` frames.
Action* StillAction(ObjectNode* node, uint32_t frames);

} // namespace box_models
