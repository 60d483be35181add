/*
 * Sets up the hall's decorations from tables, in two stages. BuildHallDecorations runs first: it
 * makes a model of textured boxes for each decoration and then the frame, scroll and texture
 * tables that point into those models, and leaves the pointers in HallDecorations. Later each
 * decoration's task enters HallDecorationMain, which looks up its row in kRows and hands the
 * model, shapes and tables to the object initializer for that row's kind. The tasks only read
 * HallDecorations, so it has to be filled before the first of them starts.
 */
#include "stages/jackorra/decorations.h"

#include <deque>
#include <vector>

#include "core/draw/stand_in_models.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "stages/jackorra/hall_kinds.h"

// Starts zeroed, so a decoration without a frame or scroll table keeps a null pointer and a count
// of 0.
HallDecorationData HallDecorations{};

namespace {

// One value for each way of starting an object; StartDecoration and StartFrames turn it into the
// initializer call.
enum class Kind : uint8_t {
    Sorted, Dynamic, Plain, Scaled, LightSwitch, Bump, Spinning, UvFrame, UvFrameShapes, LateUvFrame, DynamicUvFrame,
    TurningTexture, Scroll
};

// Fills in the fields that all the decorations' shapes have in common, leaving the centre, three
// sizes and the turns about x and z. The turn about y is fixed at 0.
constexpr CollisionEntry Shape(uint8_t shape, Vec3 c, float a, float b, float cc, int32_t rx = 0, int32_t rz = 0) {
    return {0, shape, 0x77, 0, 0, c, a, b, cc, 0, {rx, 0, rz}};
}
// A quarter turn where 65536 units make a full one.
constexpr int32_t kQuarter = 16384;

constexpr CollisionEntry kSlotChair[] = {Shape(kShapeCapsule, {0.2f, 4.5f, 0.405f}, 4.5f, 12.5f, 2.495f, 0, kQuarter)};
constexpr CollisionEntry kDento[] = {Shape(kShapeCapsule, {1.7f, 35.0f, 0}, 10.0f, 25.0f, 0)};
constexpr CollisionEntry kFlowerA[] = {Shape(kShapeBox, {0, 3.0f, 0}, 5.0f, 3.0f, 11.0f)};
constexpr CollisionEntry kFlowerB[] = {Shape(kShapeBox, {0, -0.5f, 0}, 5.0f, 3.25f, 16.0f)};
// The fence takes two shapes: a cylinder laid on its side by the quarter turn for the rail, and a
// thin box from the floor up to 4.6 (2.3 + 2.3) below it.
constexpr CollisionEntry kFence[] = {Shape(kShapeOrientedCylinder, {0, 6.1f, 0}, 1.5f, 23.0f, 0, 0, kQuarter),
                                     Shape(kShapeBox, {0, 2.3f, 0}, 22.5f, 2.3f, 0.1f)};
constexpr CollisionEntry kBarrel[] = {Shape(kShapeUprightCylinder, {0, 6.6f, 0}, 5.4f, 6.6f, 0)};
constexpr CollisionEntry kCrate[] = {Shape(kShapeBox, {0, 7.5f, 0}, 7.0f, 7.5f, 10.0f)};
constexpr CollisionEntry kBin[] = {Shape(kShapeBox, {0, 5.0f, 0}, 3.0f, 5.0f, 2.0f)};
constexpr CollisionEntry kSign[] = {Shape(kShapeBox, {0, 0, 0.6815f}, 27.0f, 19.0f, 0.8085f)};
constexpr CollisionEntry kShowerPost[] = {Shape(kShapeBox, {0, 28.0f, 0}, 5.0f, 28.0f, 5.0f)};
constexpr CollisionEntry kMap[] = {Shape(kShapeBox, {0, 0, 1.0f}, 23.0f, 26.0f, 1.0f)};
// The second block is tilted about x by 3640 units, which is 3640 * 360 / 65536, or about 20
// degrees.
constexpr CollisionEntry kStall[] = {Shape(kShapeBox, {0, 7.0f, 1.5f}, 20.0f, 7.0f, 1.5f),
                                     Shape(kShapeRolledBlock, {0, 3.43f, 4.45f}, 20.0f, 3.43f, 4.45f, 3640)};
constexpr CollisionEntry kShowerRail[] = {Shape(kShapeCapsule, {0, 0.1f, 1.5f}, 1.8f, 0, 0)};
constexpr CollisionEntry kShowerHead[] = {Shape(kShapeCapsule, {0, 0, 2.35f}, 1.5f, 1.15f, 0, kQuarter)};

// How one decoration is started. The range reaches the initializer only for the Plain, Scaled and
// LightSwitch kinds; the other kinds' calls don't take it.
struct Row {
    Kind kind;
    float range;
    const CollisionEntry* shapes;
    int8_t shapeCount;
    // Kept apart from the row's own number so that two decorations can draw one model, as the lit
    // flowers do with the plain ones.
    int8_t model; // whose model it draws
};
// Takes the shape count from the array's own size, so adding a shape to a list can't leave the
// count behind.
template <size_t N>
constexpr Row With(Kind k, float range, const CollisionEntry (&s)[N], int model) {
    return {k, range, s, static_cast<int8_t>(N), static_cast<int8_t>(model)};
}
constexpr Row Bare(Kind k, int model) { return {k, kHallKindRange, nullptr, 0, static_cast<int8_t>(model)}; }
constexpr float kNear = 62501.0f, kMid = 160001.0f;

// Indexed by decoration number, so the rows must stay in the order of HallDecoration. A row left
// out would shift the later ones onto the wrong decorations and leave the last one zeroed, which
// the compiler accepts.
constexpr Row kRows[kHallDecorationCount] = {
    Bare(Kind::Sorted, kDecorLightA),
    Bare(Kind::Sorted, kDecorLightB),
    Bare(Kind::Dynamic, kDecorFkA),
    Bare(Kind::Dynamic, kDecorFkB),
    With(Kind::Plain, kNear, kSlotChair, kDecorSlotChair),
    With(Kind::Scaled, 160000.0f, kDento, kDecorDento),
    With(Kind::Plain, kMid, kFlowerA, kDecorFlowerA),
    With(Kind::Plain, kMid, kFlowerB, kDecorFlowerB),
    With(Kind::LightSwitch, kMid, kFlowerA, kDecorFlowerA),
    With(Kind::LightSwitch, kMid, kFlowerB, kDecorFlowerB),
    With(Kind::Plain, kMid, kFence, kDecorFence),
    With(Kind::Plain, kMid, kBarrel, kDecorBarrel),
    With(Kind::Plain, kMid, kCrate, kDecorCrate),
    With(Kind::Plain, kMid, kCrate, kDecorGoldCrate),
    With(Kind::Bump, kHallKindRange, kBin, kDecorBinB),
    With(Kind::Bump, kHallKindRange, kBin, kDecorBinR),
    Bare(Kind::Spinning, kDecorRoulette),
    Bare(Kind::UvFrame, kDecorYukh),
    Bare(Kind::UvFrame, kDecorRouletteLamps),
    Bare(Kind::DynamicUvFrame, kDecorKbb),
    Bare(Kind::DynamicUvFrame, kDecorKbr),
    With(Kind::UvFrameShapes, kHallKindRange, kSign, kDecorSign1),
    With(Kind::UvFrameShapes, kHallKindRange, kSign, kDecorSign2),
    With(Kind::UvFrameShapes, kHallKindRange, kSign, kDecorSign3),
    With(Kind::UvFrameShapes, kHallKindRange, kSign, kDecorSign4),
    Bare(Kind::LateUvFrame, kDecorTdenki),
    With(Kind::UvFrameShapes, kHallKindRange, kShowerPost, kDecorShowerR),
    With(Kind::UvFrameShapes, kHallKindRange, kShowerPost, kDecorShowerB),
    With(Kind::Scaled, 360000.0f, kMap, kDecorMap),
    Bare(Kind::TurningTexture, kDecorCfo),
    Bare(Kind::Scroll, kDecorFountainA),
    Bare(Kind::Scroll, kDecorFountainB),
    With(Kind::Plain, kMid, kStall, kDecorSya),
    With(Kind::Plain, kMid, kStall, kDecorSyb),
    With(Kind::Plain, kNear, kShowerRail, kDecorShowerRail),
    With(Kind::Plain, kNear, kShowerHead, kDecorShowerHead),
    Bare(Kind::UvFrame, kDecorNeonWall),
};

constexpr uint16_t kRouletteSpin = 364;
constexpr int32_t kFountainSound = 267;

// Starts the four frame-stepping kinds. The tables are looked up by decoration number, not by the
// row's model, so a decoration given one of these kinds also needs an entry in ShiftsOf; without
// it the table is null and both counts are 0.
void StartFrames(Task* task, Kind kind, const Row& r, int d, ObjectNode* m) {
    const HallDecorationData& h = HallDecorations;
    UvFrameEntry* e = h.frames[d];
    const uint8_t meshes = h.framesMeshes[d], frames = h.frameCount[d];
    switch (kind) {
    case Kind::UvFrame: InitUvFrameObject(task, m, e, meshes, frames); break;
    case Kind::UvFrameShapes: InitUvFrameObjectWithCollision(task, m, r.shapes, r.shapeCount, e, meshes, frames); break;
    case Kind::LateUvFrame: InitLateUvFrameObject(task, m, e, meshes, frames); break;
    default: InitDynamicUvFrameObject(task, m, e, meshes, frames); break;
    }
}

void StartDecoration(Task* task, int d) {
    const Row& r = kRows[d];
    const HallDecorationData& h = HallDecorations;
    ObjectNode* m = h.models[r.model];
    switch (r.kind) {
    case Kind::Sorted: InitSortedModelObject(task, m); break;
    case Kind::Dynamic: InitDynamicModelObject(task, m); break;
    case Kind::Plain: InitModelObject(task, r.range, m, r.shapes, r.shapeCount); break;
    case Kind::Scaled: InitScaledModelObject(task, r.range, m, r.shapes, r.shapeCount); break;
    case Kind::LightSwitch: InitLightSwitchModelObject(task, r.range, m, r.shapes, r.shapeCount); break;
    // Both bins share one shape list but hold their own animation: entry 1 goes to kDecorBinR and
    // entry 0 to kDecorBinB, the order in which BuildHallDecorations stores them.
    case Kind::Bump: InitBumpAnimatedObject(task, m, r.shapes, h.binActions[d == kDecorBinR ? 1 : 0]); break;
    case Kind::Spinning: InitSpinningModelObject(task, m, kRouletteSpin); break;
    case Kind::TurningTexture:
        InitTurningTextureFrameObject(task, m, h.signFrames, static_cast<uint8_t>(std::size(kSignFrameTextures)), 1);
        break;
    case Kind::Scroll: InitUvScrollObject(task, m, h.scrolls[d], h.scrollCount[d], kFountainSound); break;
    // Takes all the frame-stepping kinds. A new Kind without its own case would also end up here,
    // and then in StartFrames's default as a dynamic one.
    default: StartFrames(task, r.kind, r, d, m); break;
    }
}

// ---- stand-ins ----

// Each stand-in's box, where its shapes do not give it one.
struct Look {
    stand_in::Extent extent;
    int meshes; // textured boxes, one a mesh, each the next one's parent
};
stand_in::Extent Ext(Vec3 c, Vec3 half) { return {c, half}; }

// Gives each box as a centre and half sizes: a crate's centre of 7.5 and half height of 7.5 make
// it stand on the floor and reach 15. The mesh count must not be below the one ShiftsOf gives for
// the same decoration, because BuildFrames indexes the meshes by it.
Look LookOf(int d) {
    switch (d) {
    case kDecorLightA: case kDecorLightB: return {Ext({0, 20, 0}, {6, 20, 6}), 1};
    case kDecorFkA: case kDecorFkB: return {Ext({0, 4, 0}, {20, 4, 20}), 1};
    case kDecorSlotChair: return {Ext({0.2f, 4.5f, 0.4f}, {4.5f, 12.5f, 2.5f}), 1};
    case kDecorDento: return {Ext({1.7f, 35, 0}, {10, 25, 10}), 1};
    case kDecorFlowerA: return {Ext({0, 3, 0}, {5, 3, 11}), 1};
    case kDecorFlowerB: return {Ext({0, -0.5f, 0}, {5, 3.25f, 16}), 1};
    case kDecorFence: return {Ext({0, 6.1f, 0}, {22.5f, 6.1f, 1.5f}), 1};
    case kDecorBarrel: return {Ext({0, 6.6f, 0}, {5.4f, 6.6f, 5.4f}), 1};
    case kDecorCrate: case kDecorGoldCrate: return {Ext({0, 7.5f, 0}, {7, 7.5f, 10}), 1};
    case kDecorBinB: case kDecorBinR: return {Ext({0, 5, 0}, {3, 5, 2}), 1};
    case kDecorRoulette: return {Ext({0, 3, 0}, {18, 3, 18}), 1};
    case kDecorYukh: return {Ext({0, 0.5f, 0}, {20, 0.5f, 20}), 1};
    case kDecorRouletteLamps: return {Ext({0, 8, 0}, {16, 2, 16}), 3};
    case kDecorKbb: case kDecorKbr: return {Ext({0, 10, 0}, {15, 10, 3}), 2};
    case kDecorSign1: case kDecorSign2: case kDecorSign3: case kDecorSign4:
        return {Ext({0, 0, 0.68f}, {27, 19, 0.81f}), 1};
    case kDecorTdenki: return {Ext({0, 30, 0}, {8, 8, 8}), 1};
    case kDecorShowerR: case kDecorShowerB: return {Ext({0, 28, 0}, {5, 28, 5}), 1};
    case kDecorMap: return {Ext({0, 0, 1}, {23, 26, 1}), 1};
    case kDecorCfo: return {Ext({0, 2, 0}, {25, 2, 25}), 1};
    case kDecorFountainA: return {Ext({0, 10, 0}, {12, 10, 12}), 2};
    case kDecorFountainB: return {Ext({0, 6, 0}, {6, 6, 6}), 1};
    case kDecorSya: case kDecorSyb: return {Ext({0, 7, 3}, {20, 7, 4.5f}), 1};
    case kDecorShowerRail: return {Ext({0, 0.1f, 1.5f}, {1.8f, 1.8f, 3.3f}), 1};
    case kDecorShowerHead: return {Ext({0, 0, 2.35f}, {1.5f, 1.5f, 2.6f}), 1};
    // Reached by the neon wall alone, since the builder skips the two lit flowers and every other
    // decoration has a case.
    default: return {Ext({0, 12, 0}, {20, 12, 3}), 2};
    }
}

// The frames of the frame-stepping decorations: (u, v) of frames 1 to n.
struct FrameShift {
    int meshes;
    std::vector<std::pair<uint16_t, uint16_t>> shifts;
};
// A mesh count of 0 means the decoration has no frames. Three steps of 64 in u give a table of
// three frames, and a sign has just the one, shifted by 128.
FrameShift ShiftsOf(int d) {
    const std::vector<std::pair<uint16_t, uint16_t>> steps = {{64, 0}, {128, 0}, {192, 0}};
    switch (d) {
    case kDecorYukh: case kDecorShowerR: case kDecorShowerB: return {1, steps};
    case kDecorRouletteLamps: return {3, steps};
    case kDecorKbb: case kDecorKbr: case kDecorNeonWall: return {2, steps};
    case kDecorSign1: case kDecorSign2: case kDecorSign3: case kDecorSign4: return {1, {{128, 0}}};
    case kDecorTdenki: return {1, {{0, 128}}};
    default: return {0, {}};
    }
}

// HallDecorations keeps bare pointers into these tables, so they live as long as the program. A
// deque doesn't move its elements when it grows, so adding a table leaves the earlier ones where
// they are.
std::deque<std::vector<UvFrameEntry>> frameTables;
std::deque<std::vector<UvScrollEntry>> scrollTables;
std::vector<TextureFrameEntry> signTable;

// The textured boxes of a stand-in, a chain of parent and child, and the
// meshes they hold in order.
ObjectNode* Chain(const Look& look, uint32_t texture, std::vector<ModelMesh*>& meshes) {
    return StackedTexturedBoxes(look.extent, look.meshes, texture, meshes);
}

// Counts four (u, v) pairs to a polygon, so a mesh of 6 polygons has 24. The result fits 16 signed
// bits up to 8191 polygons.
int16_t PairsOf(const ModelMesh* mesh) { return static_cast<int16_t>(mesh->polygonCount * 4); }

void BuildFrames(int d, const std::vector<ModelMesh*>& meshes) {
    const FrameShift f = ShiftsOf(d);
    if (f.meshes == 0) return;
    std::vector<UvFrameEntry>& t = frameTables.emplace_back();
    // Entries go frame by frame, with all of a frame's meshes side by side. The roulette lamps
    // have 3 frames of 3 meshes, so 9 entries, and mesh k of the second frame is entry 3 + k.
    for (const auto& [u, v] : f.shifts)
        for (int k = 0; k < f.meshes; ++k) t.push_back({meshes[k], PairsOf(meshes[k]), u, v, 0, nullptr, nullptr});
    // Taken only after the last push_back, because a growing vector may move its entries.
    HallDecorations.frames[d] = t.data();
    HallDecorations.framesMeshes[d] = static_cast<uint8_t>(f.meshes);
    HallDecorations.frameCount[d] = static_cast<uint8_t>(f.shifts.size());
}

void BuildScroll(int d, const std::vector<ModelMesh*>& meshes) {
    if (d != kDecorFountainA && d != kDecorFountainB) return;
    // One step for each mesh from the bottom up, so a fountain may have two meshes at most. The
    // first fountain uses 3 and 2, the second, with a single mesh, just the 3.
    const uint16_t vSteps[2] = {3, 2};
    std::vector<UvScrollEntry>& t = scrollTables.emplace_back();
    for (size_t k = 0; k < meshes.size(); ++k) t.push_back({meshes[k], PairsOf(meshes[k]), 0, vSteps[k], nullptr});
    HallDecorations.scrolls[d] = t.data();
    HallDecorations.scrollCount[d] = static_cast<uint8_t>(t.size());
}

} // namespace

ObjectNode* StackedTexturedBoxes(stand_in::Extent extent, int count, uint32_t texture, std::vector<ModelMesh*>& meshes) {
    ObjectNode* root = nullptr;
    ObjectNode* last = nullptr;
    for (int i = 0; i < count; ++i) {
        stand_in::Extent e = extent;
        // The rise is counted from the first box by whole heights. The roulette lamps, with centre
        // 8 and half height 2, get centres at 8, 12 and 16, so the boxes touch without
        // overlapping.
        e.centre.y += static_cast<float>(i) * 2.0f * e.half.y;
        ObjectNode* n = stand_in::TexturedBoxNode(e, texture);
        // Points into the node's own model, so the pointer is good only while that model lives.
        meshes.push_back(&static_cast<Model*>(n->model)->meshes[0]);
        if (last != nullptr) last->child = n;
        else root = n;
        last = n;
    }
    return root;
}

// The decoration number is a template argument because a task's main function receives nothing but
// the task.
template <int D>
void HallDecorationMain(Task* task) {
    StartDecoration(task, D);
}

// The template's body is visible only in this source, so each number used elsewhere must be
// instantiated here. The list runs from 0 to kHallDecorationCount - 1 and has to grow with the
// enum, or the new decoration won't link.
#define ZX_DECORATION(d) template void HallDecorationMain<d>(Task*);
ZX_DECORATION(0) ZX_DECORATION(1) ZX_DECORATION(2) ZX_DECORATION(3) ZX_DECORATION(4) ZX_DECORATION(5)
ZX_DECORATION(6) ZX_DECORATION(7) ZX_DECORATION(8) ZX_DECORATION(9) ZX_DECORATION(10) ZX_DECORATION(11)
ZX_DECORATION(12) ZX_DECORATION(13) ZX_DECORATION(14) ZX_DECORATION(15) ZX_DECORATION(16) ZX_DECORATION(17)
ZX_DECORATION(18) ZX_DECORATION(19) ZX_DECORATION(20) ZX_DECORATION(21) ZX_DECORATION(22) ZX_DECORATION(23)
ZX_DECORATION(24) ZX_DECORATION(25) ZX_DECORATION(26) ZX_DECORATION(27) ZX_DECORATION(28) ZX_DECORATION(29)
ZX_DECORATION(30) ZX_DECORATION(31) ZX_DECORATION(32) ZX_DECORATION(33) ZX_DECORATION(34) ZX_DECORATION(35)
ZX_DECORATION(36)
#undef ZX_DECORATION

// Each decoration shows picture d + 1 of the hall's object pack; the lit
// flowers draw the plain ones' models.
void BuildHallDecorations() {
    HallDecorationData& h = HallDecorations;
    for (int d = 0; d < kHallDecorationCount; ++d) {
        if (d == kDecorFlowerAL || d == kDecorFlowerBL) continue;
        // A fresh list for each decoration, so that index 0 in BuildFrames and BuildScroll is its
        // own lowest box.
        std::vector<ModelMesh*> meshes;
        h.models[d] = Chain(LookOf(d), static_cast<uint32_t>(d + 1), meshes);
        BuildFrames(d, meshes);
        BuildScroll(d, meshes);
    }
    // The lit flowers' rows already name the plain models; these copies keep the lit flowers' own
    // entries from staying null.
    h.models[kDecorFlowerAL] = h.models[kDecorFlowerA];
    h.models[kDecorFlowerBL] = h.models[kDecorFlowerB];
    // Needs the bins' models, so it comes after the loop.
    h.binActions[0] = stand_in::Held(h.models[kDecorBinB], 30);
    h.binActions[1] = stand_in::Held(h.models[kDecorBinR], 30);
    // All eight frames change the same material, the first of this decoration's model, and differ
    // only in the picture they put on it.
    ModelMaterial* sign = &static_cast<Model*>(h.models[kDecorCfo]->model)->materials[0];
    for (uint32_t texture : kSignFrameTextures) signTable.push_back({sign, texture, 0});
    h.signFrames = signTable.data();
}
