/*
 * Builds box, band and quad models, with the nodes, motions, sprite frames and texture list that
 * go with them, and keeps them in one static Store. Box, Band and Quads fill point and index
 * arrays and pass pointers to oneMesh, which adds the mesh, materials and bounds; the other model
 * makers start from one of those three and add colours, UVs or a picture. Records refer to each
 * other by raw pointers into the Store, so nothing is ever removed from it, and a second call for
 * the same shape makes new records. The white texture alone depends on the device:
 * PrepareNoTextures checks it on each call and rebuilds it when the device or its table record has
 * changed.
 */
#include "core/draw/stand_in_models.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <iterator>
#include <vector>

#include "host/gfx/device.h"
#include "platform/kv/device.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"

namespace stand_in {

namespace {

// Unlit and untextured: the box shows its material's colour as it is.
constexpr uint32_t kMaterialAttributes = kMatNoLighting;

// Containers whose elements never move.
struct Store {
    // Growing a deque at its end leaves references to its elements valid, which a vector would
    // not, so the models and nodes below can hold plain pointers. Where an element is itself a
    // vector, it must reach its final length before its data() is handed out.
    std::deque<std::array<Vec3, 8>> points;
    std::deque<std::array<int16_t, 24>> polygons;
    std::deque<std::vector<ModelMaterial>> materials;
    std::deque<ModelMesh> meshes;
    std::deque<Model> models;
    std::deque<ObjectNode> nodes;
    std::deque<Motion> motions;
    std::deque<Action> actions;
    std::deque<std::vector<ObjectNode*>> partLists;
    std::deque<std::vector<Vec3>> bandPoints;
    std::deque<std::vector<int16_t>> bandIndices;
    std::deque<std::vector<int16_t>> bandUvs;
    // One colour for each polygon vertex of a box: 6 quads x 4 corners = 24.
    std::deque<std::array<uint32_t, 24>> cornerColours;
    // A UV pair for each polygon vertex of a box: 6 quads x 4 corners x 2 = 48.
    std::deque<std::array<int16_t, 48>> boxUvs;
    std::deque<std::vector<SpriteFrame>> frames;
    // Four entries for each node of a swinging stack, laid out by Swinging.
    std::deque<std::vector<MotionKeyEntry>> keyRecords;
    std::deque<std::array<MotionKeyVector, 1>> restKeys;
    std::deque<std::array<MotionKeyRotation, 3>> swingKeys;
    // The list's one entry: a record of the texture table holding a white
    // image on the current device (PrepareNoTextures), so that a sprite
    // drawn over it shows the colour its drawer sets; the boxes themselves
    // never select it. Before a device takes the image the entry holds this
    // blank, which counts as loaded but binds nothing.
    ManagedTexture blank;
    // The device PrepareNoTextures last ran for; a different pointer means the white image has to
    // be made again.
    host::gfx::Device* blankDevice = nullptr;
    TexListEntry blankEntry{"stand-in", 0, &blank};
    // The list points at blankEntry, and blankEntry may point at blank, both inside this same
    // Store, so a Store must not be copied or moved.
    TexList noTextures{&blankEntry, 1};
};
// Built on the first call, so a builder called while another file's statics are being set up still
// finds it ready.
Store& store() {
    static Store s;
    return s;
}

// A model of one mesh over the points, in `materials` materials of the
// colour, bounded by the extent.
Model* oneMesh(Vec3* points, uint32_t pointCount, uint32_t polygonType, int16_t* polygons, uint16_t polygonCount,
               int16_t* uvs, uint32_t colour, int materials, Extent bounds) {
    // The caller's arrays are referenced, not copied, so they must already lie in the Store. A
    // material count below 1 is raised to 1, since the mesh draws with material 0.
    Store& s = store();
    auto& mats = s.materials.emplace_back(static_cast<size_t>(materials < 1 ? 1 : materials),
                                          ModelMaterial{colour, 0, 0.0f, 0, kMaterialAttributes});
    ModelMesh mesh{};
    // The polygon type goes in the top two bits; the low 14, left at zero, name material 0.
    mesh.typeMaterial = static_cast<uint16_t>(polygonType << 14);
    mesh.polygonCount = polygonCount;
    mesh.polygons = polygons;
    mesh.uvs = uvs;
    s.meshes.push_back(mesh);
    Model m{};
    m.points = points;
    m.vertexCount = pointCount;
    m.meshes = &s.meshes.back();
    m.meshCount = 1;
    m.materials = mats.data();
    m.materialCount = static_cast<uint32_t>(mats.size());
    m.center = bounds.centre;
    const Vec3& h = bounds.half;
    // The sphere through the box's corners: half sizes (3, 4, 12) give a radius of 13.
    m.radius = std::sqrt(h.x * h.x + h.y * h.y + h.z * h.z);
    return &s.models.emplace_back(m);
}

// Turns every material of a stand-in to white, textured by the picture.
Model* textured(Model* m, uint32_t texture) {
    // Replaces the whole material, colour included. The model needs UVs of its own, which the
    // callers supply.
    for (uint32_t i = 0; i < m->materialCount; ++i)
        m->materials[i] = {0xFFFFFFFFu, 0, 0.0f, texture, kMaterialAttributes | kMatTextured};
    return m;
}

} // namespace

Model* Box(Extent extent, uint32_t colour, int materials) {
    Store& s = store();
    auto& pts = s.points.emplace_back();
    // The bits of a corner's number choose its sides: bit 0 is +x, bit 1 +y, bit 2 +z. Corner 5
    // (binary 101) is at +x, -y, +z. The quad tables here and in GroundBox rely on this numbering.
    for (int i = 0; i < 8; ++i) {
        pts[i] = {extent.centre.x + (i & 1 ? extent.half.x : -extent.half.x),
                  extent.centre.y + (i & 2 ? extent.half.y : -extent.half.y),
                  extent.centre.z + (i & 4 ? extent.half.z : -extent.half.z)};
    }
    // Six quads, each two points of one edge and then the two of the
    // opposite edge.
    auto& quads = s.polygons.emplace_back(std::array<int16_t, 24>{2, 3, 6, 7, 0, 4, 1, 5, 0, 2, 4, 6,
                                                                   1, 5, 3, 7, 0, 1, 2, 3, 4, 6, 5, 7});
    return oneMesh(pts.data(), 8, kMeshQuads, quads.data(), 6, nullptr, colour, materials, extent);
}

// Uses the same corner numbering as Box but its own face table. The local corners may go out of
// scope afterwards because Quads copies them.
Model* GroundBox(Extent extent, uint32_t colour) {
    std::array<Vec3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        corners[i] = {extent.centre.x + (i & 1 ? extent.half.x : -extent.half.x),
                      extent.centre.y + (i & 2 ? extent.half.y : -extent.half.y),
                      extent.centre.z + (i & 4 ? extent.half.z : -extent.half.z)};
    }
    // Top, bottom, -x, +x, -z, +z, each turned about its outward normal.
    static constexpr int16_t kFaces[24] = {3, 2, 7, 6, 4, 0, 5, 1, 2, 0, 6, 4, 5, 1, 7, 3, 1, 0, 3, 2, 6, 4, 7, 5};
    return Quads(corners, kFaces, colour);
}

ObjectNode* GroundBoxNode(Extent extent, uint32_t colour) { return Node(GroundBox(extent, colour)); }

Model* PrelitBox(Extent extent, uint32_t colour) {
    Model* m = Box(extent, colour);
    auto& colours = store().cornerColours.emplace_back();
    // All corners get the same colour, so the order of the polygon vertices doesn't matter here.
    colours.fill(colour);
    m->meshes[0].colors = colours.data();
    return m;
}

Model* TexturedBox(Extent extent, uint32_t texture, int materials) {
    Model* m = Box(extent, 0xFFFFFFFFu, materials);
    // Each quad's four corners in its strip order: the whole picture.
    auto& uvs = store().boxUvs.emplace_back();
    // UV pairs in the quads' own order, two points of one edge and then the two opposite: (0,0),
    // (255,0), (0,255), (255,255). Going round the outline instead would twist the picture.
    constexpr int16_t kCorners[8] = {0, 0, 255, 0, 0, 255, 255, 255};
    for (size_t q = 0; q < 6; ++q) std::copy(std::begin(kCorners), std::end(kCorners), uvs.begin() + static_cast<std::ptrdiff_t>(q * 8));
    m->meshes[0].uvs = uvs.data();
    return textured(m, texture);
}

ObjectNode* TexturedBoxNode(Extent extent, uint32_t texture) { return Node(TexturedBox(extent, texture)); }

Model* Band(Extent extent, uint32_t colour, int triangles) {
    Store& s = store();
    // Triangle t reaches point t + 2, so the band needs triangles + 2 points. The loop below runs
    // to pairs inclusive: for 5 triangles pairs is 3, giving 8 points where 7 are needed. For zero
    // or more triangles pairs is at least 1, so the divisions by it hold.
    const int pairs = triangles / 2 + 1;
    auto& pts = s.bandPoints.emplace_back();
    for (int i = 0; i <= pairs; ++i) {
        const float z = extent.centre.z - extent.half.z + 2 * extent.half.z * static_cast<float>(i) / pairs;
        const float y = extent.centre.y + extent.half.y;
        pts.push_back({extent.centre.x - extent.half.x, y, z});
        pts.push_back({extent.centre.x + extent.half.x, y, z});
    }
    // Triangle t joins points t, t+1 and t+2 of the zigzag, wound alike.
    auto& idx = s.bandIndices.emplace_back();
    auto& uvs = s.bandUvs.emplace_back();
    for (int t = 0; t < triangles; ++t) {
        // In a zigzag every other triangle would face the other way, so odd ones swap their last
        // two points: triangle 0 is 0, 1, 2 and triangle 1 is 1, 3, 2. The indices are 16-bit,
        // which bounds how many triangles a band can have.
        const auto a = static_cast<int16_t>(t), b = static_cast<int16_t>(t + (t & 1 ? 2 : 1)),
                   c = static_cast<int16_t>(t + (t & 1 ? 1 : 2));
        for (int16_t v : {a, b, c}) {
            idx.push_back(v);
            // u follows the side of the band, v the pair the point belongs to: with 3 pairs, point
            // 4 is in pair 2 and gets u = 0, v = 2 x 255 / 3 = 170.
            uvs.push_back(static_cast<int16_t>(v & 1 ? 255 : 0));
            uvs.push_back(static_cast<int16_t>((v / 2) * 255 / pairs));
        }
    }
    // The vectors have stopped growing by now, so their data pointers stay good.
    return oneMesh(pts.data(), static_cast<uint32_t>(pts.size()), kMeshTriangles, idx.data(),
                   static_cast<uint16_t>(triangles), uvs.data(), colour, 1, extent);
}

Model* TexturedBand(Extent extent, uint32_t texture, int triangles) {
    return textured(Band(extent, 0xFFFFFFFFu, triangles), texture);
}

// Bounds come from the points as they are at this call; moving the points later leaves the centre
// and radius unchanged. Indices beyond the last whole group of four are not counted as a quad.
Model* Quads(std::span<const Vec3> points, std::span<const int16_t> quads, uint32_t colour) {
    Store& s = store();
    auto& pts = s.bandPoints.emplace_back(points.begin(), points.end());
    auto& idx = s.bandIndices.emplace_back(quads.begin(), quads.end());
    // Starting from the first point keeps the origin out of the bounds unless a point lies there;
    // with no points the bounds are zero.
    Vec3 lo = pts.empty() ? Vec3{} : pts[0], hi = lo;
    for (const Vec3& p : pts) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // For x running from 2 to 6 this gives half 2, and the centre passed below is 2 + 2 = 4.
    const Vec3 half{(hi.x - lo.x) / 2, (hi.y - lo.y) / 2, (hi.z - lo.z) / 2};
    return oneMesh(pts.data(), static_cast<uint32_t>(pts.size()), kMeshQuads, idx.data(),
                   static_cast<uint16_t>(idx.size() / 4), nullptr, colour, 1,
                   {{lo.x + half.x, lo.y + half.y, lo.z + half.z}, half});
}

ObjectNode* Node(Model* model) {
    ObjectNode n{0, model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
    // A node without a model is flagged so that it is not drawn; Group uses one as its root.
    if (model == nullptr) n.flags |= kNodeNoDraw;
    return &store().nodes.emplace_back(n);
}

ObjectNode* BoxNode(Extent extent, uint32_t colour) { return Node(Box(extent, colour)); }
ObjectNode* PrelitBoxNode(Extent extent, uint32_t colour) { return Node(PrelitBox(extent, colour)); }

// The first part becomes the root's child and the rest follow as its siblings. This overwrites the
// parts' sibling links, so a part can belong to one group at a time, and no part may be null: a
// null would cut the chain and drop the parts before it.
ObjectNode* Group(std::initializer_list<ObjectNode*> parts) {
    ObjectNode* root = Node(nullptr);
    ObjectNode* last = nullptr;
    for (ObjectNode* part : parts) {
        if (last) last->sibling = part;
        else root->child = part;
        last = part;
    }
    return root;
}

Action* Held(ObjectNode* object, uint32_t frames) {
    Store& s = store();
    // No key records and no key flags, just a length in frames.
    Motion& motion = s.motions.emplace_back(Motion{nullptr, frames, 0, 0});
    return &s.actions.emplace_back(Action{object, &motion});
}

ObjectNode* const* PartList(std::initializer_list<ObjectNode*> parts) {
    auto& list = store().partLists.emplace_back(parts);
    // Adding the ending null may move the list's buffer, so data() is taken after it.
    list.push_back(nullptr);
    return list.data();
}

namespace {

// The white texture's index: no texture file of the game carries it.
constexpr int32_t kWhiteTextureIndex = 0x7FFFFF00;
constexpr uint32_t kWhiteSide = 8;

// The table record can be emptied or given to another texture between calls, so the pointer alone
// proves nothing: it must still be a table record, carry the white index, be in use and have an
// image. The table check comes before the fields are read.
bool HoldsWhiteTexture(const Store& s, host::gfx::Device* device) {
    const ManagedTexture* t = s.blankEntry.texture;
    return device == s.blankDevice && kvIsManagedTexture(t) && t->globalIndex == kWhiteTextureIndex &&
           t->referenceCount > 0 && t->deviceTexture != nullptr;
}

host::gfx::Texture* MakeWhiteTexture(host::gfx::Device* device) {
    host::gfx::Texture* t =
        device->createTexture(kWhiteSide, kWhiteSide, 1, 0, host::gfx::Format::A8R8G8B8, host::gfx::pool::Managed);
    host::gfx::LockedRect rect;
    if (t == nullptr || !t->lock(0, &rect)) {
        // A texture that was made but couldn't be locked is released here, as the caller sees only
        // null.
        if (t != nullptr) t->release();
        return nullptr;
    }
    for (uint32_t y = 0; y < kWhiteSide; ++y) {
        // Rows are stepped by the pitch in bytes, which may be more than the 32 bytes that 8
        // pixels take.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rect.bits) + static_cast<size_t>(rect.pitch) * y);
        std::fill(row, row + kWhiteSide, 0xFFFFFFFFu);
    }
    t->unlock(0);
    return t;
}

} // namespace

void PrepareNoTextures() {
    Store& s = store();
    host::gfx::Device* device = kvGetDevice();
    if (HoldsWhiteTexture(s, device)) return;
    // A record of the texture table made on another device is let go
    // without its image, which went (or goes) with that device.
    ManagedTexture* old = s.blankEntry.texture;
    // The index is checked as well as the pointer, since the slot may by now hold some other
    // texture, which clearing would lose.
    if (kvIsManagedTexture(old) && old->globalIndex == kWhiteTextureIndex && device != s.blankDevice) {
        *old = ManagedTexture{};
    }
    // Until the device takes a texture the list keeps its blank entry: loaded
    // to the drawers, but binding nothing.
    s.blankEntry.texture = &s.blank;
    // Set together with the blank entry before the early returns, so a missing device, a lack of a
    // free record or a failed image leaves the list usable with its blank.
    s.blankDevice = device;
    if (device == nullptr) return;
    // The texture goes into the table like a loaded one, so that selecting
    // it binds it; a stage's load lets it go with the rest, and the next
    // frame makes it again.
    ManagedTexture* record = kvFindTextureRecord(kWhiteTextureIndex);
    if (record == nullptr) return;
    // Made after the record is found, so there is no image to give back when the table has none to
    // offer.
    host::gfx::Texture* image = MakeWhiteTexture(device);
    if (image == nullptr) return;
    *record = ManagedTexture{};
    record->globalIndex = kWhiteTextureIndex;
    record->width = record->height = kWhiteSide;
    record->deviceTexture = image;
    // HoldsWhiteTexture takes a count of zero as let go, and would have the image made again on
    // the next call.
    record->referenceCount = 1;
    s.blankEntry.texture = record;
}

// The same pointer comes back each time; what changes is the record its entry points to.
TexList* NoTextures() {
    PrepareNoTextures();
    return &store().noTextures;
}

const SpriteFrame* Frames(int16_t size, int count) {
    // The centre is half the size, rounded down: a size of 15 gives 7.
    const auto half = static_cast<int16_t>(size / 2);
    return store()
        .frames.emplace_back(static_cast<size_t>(count < 1 ? 1 : count), SpriteFrame{size, size, half, half, 0, 0, 255, 255, 0, 0})
        .data();
}

const SpriteFrame* NumberedFrames(int16_t size, int count) {
    const auto half = static_cast<int16_t>(size / 2);
    auto& frames = store().frames.emplace_back(static_cast<size_t>(count < 1 ? 1 : count),
                                               SpriteFrame{size, size, half, half, 0, 0, 255, 255, 0, 0});
    // The frames differ in nothing but their texture number, so the list drawn with needs at least
    // as many textures as there are frames.
    for (size_t i = 0; i < frames.size(); ++i) frames[i].texture = static_cast<int16_t>(i);
    return frames.data();
}

namespace {

// Boxes after the first are siblings of one another under the root, not a chain of parents, so
// turning one does not carry those above it. With no nodes the result is null.
ObjectNode* stackOf(int nodes, Vec3 half, uint32_t colour, ObjectNode* (*box)(Extent, uint32_t)) {
    ObjectNode* root = nullptr;
    ObjectNode* last = nullptr;
    for (int i = 0; i < nodes; ++i) {
        // The height is built into the box's points, not its node's position. With half.y = 3, box
        // 2 has base 12 and spans 12 to 18.
        const float base = 2.0f * half.y * static_cast<float>(i);
        ObjectNode* n = box({{0.0f, base + half.y, 0.0f}, half}, colour);
        if (root == nullptr) {
            root = n;
        } else {
            if (last == root) root->child = n;
            else last->sibling = n;
        }
        last = n;
    }
    return root;
}

} // namespace

ObjectNode* Stack(int nodes, Vec3 half, uint32_t colour) { return stackOf(nodes, half, colour, BoxNode); }
ObjectNode* PrelitStack(int nodes, Vec3 half, uint32_t colour) { return stackOf(nodes, half, colour, PrelitBoxNode); }

// The node count must be that of the stack, as the key records are matched to nodes by their
// order. The root has records too, with a swing of zero.
Action* Swinging(ObjectNode* stack, int nodes, uint32_t frames, int32_t swing) {
    Store& s = store();
    auto& records = s.keyRecords.emplace_back(static_cast<size_t>(nodes) * 4);
    // Keys fall on the first, middle and last frames: 31 frames give 0, 15 and 30. With 0 or 1
    // frames all three fall on frame 0.
    const uint32_t last = frames > 1 ? frames - 1 : 0;
    for (int i = 0; i < nodes; ++i) {
        auto& rest = s.restKeys.emplace_back(std::array<MotionKeyVector, 1>{MotionKeyVector{0, 0.0f, 0.0f, 0.0f}});
        // The angle grows with the box's number: a swing of 100 turns box 3 by 300 at the middle
        // key.
        const int32_t a = swing * i;
        auto& keys = s.swingKeys.emplace_back(std::array<MotionKeyRotation, 3>{
            MotionKeyRotation{0, 0, 0, 0}, MotionKeyRotation{last / 2, 0, 0, a}, MotionKeyRotation{last, 0, 0, 0}});
        // Each node's four entries are its position list, its angle list and then the two counts
        // in the same order; node 2 has entries 8 to 11. The single position key is zero because
        // the heights are already in the models.
        MotionKeyEntry* r = &records[static_cast<size_t>(i) * 4];
        r[0].list = rest.data();
        r[1].list = keys.data();
        r[2].count = 1;
        r[3].count = 3;
    }
    Motion& motion = s.motions.emplace_back(Motion{records.data(), frames, kKeyPosition | kKeyAngles, 2});
    return &s.actions.emplace_back(Action{stack, &motion});
}

} // namespace stand_in
