#pragma once
// Stand-in models built into the program, for the kinds whose models,
// motions and texture lists the game's data does not give us: each is a
// solid box (or a few) sized from the kind's collision shapes and painted one
// colour of its own, drawn unlit and untextured, so a frame tells the kinds
// apart at a glance. They are bound where the real data would go and a real
// model replaces them wherever the data carries one. Built once; the records
// never move.
#include <cstdint>
#include <initializer_list>
#include <span>

#include "platform/kv/math.h"

struct Action;
struct Model;
struct SpriteFrame;
struct ObjectNode;
struct TexList;

namespace stand_in {

// A collision shape's extent: a box of half sizes `half` around `centre`
// (a sphere of radius r is half (r, r, r); a cylinder of radius r and height
// h standing on its centre is centre + (0, h/2, 0), half (r, h/2, r)).
struct Extent {
    Vec3 centre;
    Vec3 half;
};
inline Extent Sphere(Vec3 centre, float radius) { return {centre, {radius, radius, radius}}; }
inline Extent Cylinder(Vec3 base, float radius, float height) {
    return {{base.x, base.y + height / 2, base.z}, {radius, height / 2, radius}};
}

// A solid box model over the extent in one packed ARGB colour. Its one mesh
// uses material 0; `materials` (at least 1) materials of the same colour
// follow, for kinds that recolour a numbered material of their model.
Model* Box(Extent extent, uint32_t colour, int materials = 1);
// The same box with each face wound as the land winds its floors (the first
// three points of a face turn about the way it looks out), for a stand-in a
// walker stands on as ground: its top is a floor seen from above. A `Box`
// used as ground has every face looking in, so a runner stepping onto it
// from level ground finds only its underside and sinks to it.
Model* GroundBox(Extent extent, uint32_t colour);
ObjectNode* GroundBoxNode(Extent extent, uint32_t colour);
// The same box with its colour also on every polygon vertex, as a prelit
// model carries it: for kinds whose drawing replaces or adds to the material
// colour (the draw-control word), which would paint over a material alone.
Model* PrelitBox(Extent extent, uint32_t colour);
ObjectNode* PrelitBoxNode(Extent extent, uint32_t colour);
// The same box drawn with picture `texture` of the list its drawer binds,
// each face showing the whole picture, in white materials (the picture's own
// colours show): for kinds whose stand-ins draw from a pack of their own.
Model* TexturedBox(Extent extent, uint32_t texture, int materials = 1);
ObjectNode* TexturedBoxNode(Extent extent, uint32_t texture);
// A flat band of `triangles` triangles along the extent's length (z), at its
// top, in one colour, whose one mesh has its own UV pair for each polygon
// vertex: for kinds that scroll a mesh's UVs (a tank's tracks).
Model* Band(Extent extent, uint32_t colour, int triangles);
// The same band drawn with picture `texture` of its drawer's list, along
// the band's own UVs.
Model* TexturedBand(Extent extent, uint32_t texture, int triangles);
// A model of quads over its own copy of the points (its points stay
// writable: a kind may move them before it draws), in one colour; each quad
// is two points of one edge, then the two of the opposite edge.
Model* Quads(std::span<const Vec3> points, std::span<const int16_t> quads, uint32_t colour);
// A node drawing the model (null: a node that draws nothing).
ObjectNode* Node(Model* model);
ObjectNode* BoxNode(Extent extent, uint32_t colour);
// A root that draws nothing over the given parts, side by side.
ObjectNode* Group(std::initializer_list<ObjectNode*> parts);
// An action whose motion holds the tree still for `frames` frames: it moves
// no node and reads no key.
Action* Held(ObjectNode* object, uint32_t frames);
// A null-ended list of nodes (thrown debris), never moved.
ObjectNode* const* PartList(std::initializer_list<ObjectNode*> parts);
// The texture list the stand-ins draw with: one white texture that counts as
// loaded (the drawers skip a list that is not); the boxes, untextured, never
// select it, and the stand-in sprites drawn over it show their drawer's
// colour rather than the texture bound before them.
TexList* NoTextures();
// Gives that white texture an image on the current device (made again for a
// new device); the list hands it out, and each frame's drawing calls it.
void PrepareNoTextures();
// `count` sprite frames of `size` pixels square, centred, each over the
// whole of the white texture of NoTextures(): the sprite shows the colour
// its drawer sets.
const SpriteFrame* Frames(int16_t size, int count = 1);
// `count` such frames, frame i over the whole of texture i of the list the
// sprite draws with: for sprites whose texture lists a caller hands in.
const SpriteFrame* NumberedFrames(int16_t size, int count);

// A jointed model of `nodes` stacked boxes of half sizes `half`: the root is
// box 0 and the others its children, box i standing on box i - 1 (in its
// node's own frame). Box vertices 0, 1, 4 and 5 are a box's bottom, 2, 3, 6
// and 7 its top: the seams a join list closes.
ObjectNode* Stack(int nodes, Vec3 half, uint32_t colour);
// The same stack of prelit boxes (see PrelitBox).
ObjectNode* PrelitStack(int nodes, Vec3 half, uint32_t colour);
// A motion of `frames` frames over such a stack that swings every box but
// the root about z, box i by up to i x `swing`, there and back: unjoined,
// the seams open.
Action* Swinging(ObjectNode* stack, int nodes, uint32_t frames, int32_t swing);

} // namespace stand_in
