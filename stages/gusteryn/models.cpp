#include "stages/gusteryn/models.h"

#include <algorithm>
#include <cmath>

#include <vector>

#include "core/draw/stand_in_models.h"
#include "objects/common/rope_bridge.h"
#include "platform/kv/model.h"
#include "stages/common/box_models.h"
#include "stages/gusteryn/breakaways.h"
#include "stages/gusteryn/bridges.h"
#include "stages/gusteryn/plants.h"
#include "stages/gusteryn/props.h"
#include "stages/gusteryn/whirlwind.h"

namespace {

using box_models::Box;
using box_models::BoxNode;
using box_models::NodeOf;
using box_models::Quads;
using box_models::StillAction;

// Each kind draws from its own run of textures in the object pack, so a
// frame tells them apart.
constexpr uint32_t kPropTextures = 30, kPlantTextures = 45, kBridgeTextures = 60, kPieceTextures = 70;

// A box with half sizes (hx, hy, hz) centred on `centre`.
ObjectNode* Centred(float hx, float hy, float hz, Vec3 centre, uint32_t texture) {
    ObjectNode* n = BoxNode(hx, 2.0f * hy, hz, texture);
    n->position = {centre.x, centre.y - hy, centre.z};
    return n;
}

ObjectNode* WithChild(ObjectNode* parent, ObjectNode* child) {
    parent->child = child;
    return parent;
}

ObjectNode* WithSibling(ObjectNode* node, ObjectNode* sibling) {
    node->sibling = sibling;
    return node;
}

void BuildProps() {
    GusterynPropModels& p = GusterynProps;
    uint32_t t = kPropTextures;
    p.statics[kPropCubeS] = Centred(4, 4, 4, {0, 5, 0}, t++);
    p.statics[kPropCubeM] = Centred(9, 5, 5, {0, 5, 0}, t++);
    p.statics[kPropCubeL] = Centred(9, 10, 4, {0, 10, 0}, t++);
    p.statics[kPropFloatingIsland] =
        WithSibling(Centred(27, 15, 23, {0, -15, 0}, t), Centred(8, 12, 8, {0, -43, 0}, t + 1));
    t += 2;
    p.statics[kPropTallRockS] = Centred(13, 12, 5, {0, 10, 0}, t++);
    p.statics[kPropTallRockL] = WithSibling(
        Centred(13, 12, 5, {0, 10, 0}, t),
        WithSibling(Centred(13, 15, 5, {-23, 10, 0}, t), Centred(13, 15, 5, {23, 10, 0}, t)));
    ++t;
    p.statics[kPropStoneA] = Centred(8, 8, 8, {0, 10, 0}, t++);
    p.statics[kPropStoneB] = Centred(8, 7.5f, 8, {0, 10, 0}, t++);
    p.statics[kPropFenceA] = Centred(2, 12.5f, 2, {0, 12.5f, 0}, t++);
    p.statics[kPropFenceB] = Centred(20, 12, 2, {17, 12, 0}, t++);
    p.bigFlower = WithChild(BoxNode(3, 40, 3, t), Centred(20, 3, 20, {0, 40, 0}, t + 1));
    t += 2;
    // Turning props: a base with the turning part as its child.
    p.turning[kTurnFenceC] = WithChild(BoxNode(2, 24, 2, t), Centred(20, 12, 2, {17, 12, 0}, t + 1));
    p.turning[kTurnBladeA] = WithChild(BoxNode(4, 40, 4, t), Centred(35, 6, 2, {25, 40, 0}, t + 1));
    p.turning[kTurnBladeB] = WithChild(BoxNode(3, 28, 3, t), Centred(28, 1, 4, {0, 28, 0}, t + 1));
    p.turning[kTurnBigBlossom] = WithChild(BoxNode(8, 60, 8, t), Centred(75, 4, 75, {0, 60, 0}, t + 1));
    t += 2;
    p.postPair = WithChild(BoxNode(1, 1, 1, t),
                           WithSibling(Centred(2, 15, 2, {0, 15, 17.75f}, t + 1), Centred(2, 15, 2, {0, 15, -17.75f}, t + 1)));
    p.gate = WithChild(BoxNode(1, 1, 1, t),
                       WithSibling(Centred(2, 16, 2, {0, 16, 25}, t + 1),
                                   WithSibling(Centred(2, 16, 2, {0, 16, -25}, t + 1), Centred(2, 2, 20, {0, 32, 0}, t + 2))));
    t += 3;
    p.weathervane = WithChild(BoxNode(5, 50, 5, t), WithChild(Centred(20, 2, 2, {0, 52, 0}, t + 1), Centred(1, 8, 8, {20, 0, 0}, t + 2)));
    t += 3;
    p.grass = Centred(10, 3, 10, {0, 3, 0}, t++);
    p.ball = Centred(8, 8, 8, {0, 8, 0}, t++);
    p.eagle = StillAction(WithSibling(Centred(6, 4, 10, {0, 0, 0}, t), Centred(30, 1, 6, {0, 2, 0}, t + 1)), 60);
    // The goal gems draw from "MURKO_EME": one picture each.
    for (uint32_t i = 0; i < 3; ++i) p.gems[i] = Centred(6, 10, 6, {0, 10, 0}, i);
}

void BuildPlants() {
    GusterynPlantModels& p = GusterynPlants;
    uint32_t t = kPlantTextures;
    p.dandelionStem = Box(1, 20, 1, t);
    p.dandelionHead = Box(5, 5, 5, t + 1);
    p.fluff = Centred(1.5f, 1.5f, 1.5f, {0, 0, 0}, t + 2);
    t += 3;
    p.pompomBase = Box(2, 18, 2, t);
    p.pompomHeads[0] = Centred(6, 6, 6, {0, 22, 0}, t + 1);
    p.pompomHeads[1] = Centred(6, 6, 6, {0, 22, 0}, t + 2);
    t += 3;
    p.flowerBase = Box(12, 4, 12, t);
    p.springs[0] = Box(8, 3, 8, t + 1);
    p.springs[1] = Box(8, 6, 8, t + 1);
    p.springOffset = {0, 4, 0};
    t += 2;
    p.swayPlant = StillAction(WithChild(BoxNode(2, 15, 2, t), Centred(8, 2, 8, {0, 15, 0}, t + 1)), 60);
    p.swayTree = StillAction(WithChild(BoxNode(5, 60, 5, t), Centred(30, 20, 30, {0, 70, 0}, t + 1)), 60);
    t += 2;
    p.flowerA = WithChild(BoxNode(1.5f, 14, 1.5f, t), Centred(6, 2, 6, {0, 14, 0}, t + 1));
    p.flowerB = WithChild(BoxNode(1.5f, 18, 1.5f, t), Centred(8, 2, 8, {0, 18, 0}, t + 2));
    t += 3;
    p.rockSourceMarker = Centred(10, 10, 10, {0, 10, 0}, t);
    for (int i = 0; i < kFlyingRockModels; ++i) {
        const float s = 3.0f + static_cast<float>(i % 4);
        p.flyingRocks[i] = Box(s, 2 * s, s, t + 1);
    }
}

// A ring of pieces about the object: piece i at `radius` from it, heights
// stepping up by `rise`.
void Scatter(ObjectNode** out, int count, float radius, float rise, float half, uint32_t texture) {
    for (int i = 0; i < count; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
        out[i] = Centred(half, half, half, {radius * std::cos(a), rise * static_cast<float>(i), radius * std::sin(a)}, texture);
    }
}

ObjectNode* targetPieces[5];

// The hanging bridges: `count` planks along +x over `length`, each with
// four points (the rope top and the lower edge on the +z side, then the
// lower edge and the rope top on -z); the ropes sag toward the middle.
struct HangingBridgeShape {
    int count;
    float length, halfWidth, railHeight, sag;
};
constexpr HangingBridgeShape kHangingBridges[2] = {{12, 220.0f, 17.5f, 33.0f, 24.0f}, {16, 320.0f, 17.5f, 33.0f, 30.0f}};
BridgeData hangingBridges[2];

void BuildHangingBridge(BridgeData& d, const HangingBridgeShape& shape, TexList* texlist, uint32_t texture) {
    std::vector<Vec3> points;
    std::vector<int16_t> floor;
    const float step = shape.length / static_cast<float>(shape.count - 1);
    for (int k = 0; k < shape.count; ++k) {
        const float x = k + 1 == shape.count ? shape.length : step * static_cast<float>(k);
        // Rounding must not lift an end's rope above the rail height.
        const float rail = shape.railHeight - std::max(0.0f, std::sin(3.14159265f * x / shape.length)) * shape.sag;
        points.insert(points.end(), {{x, rail, shape.halfWidth},
                                     {x, 0.0f, shape.halfWidth},
                                     {x, 0.0f, -shape.halfWidth},
                                     {x, rail, -shape.halfWidth}});
        if (k + 1 < shape.count) {
            const auto at = [&](int plank, int j) { return static_cast<int16_t>(4 * plank + j); };
            floor.insert(floor.end(), {at(k, 1), at(k, 2), at(k + 1, 1), at(k + 1, 2)});
        }
    }
    d.model = Quads(std::move(points), std::move(floor), texture);
    const auto plank = [](int k, uint16_t* out) {
        for (int j = 0; j < 4; ++j) out[j] = static_cast<uint16_t>(4 * k + j);
    };
    plank(0, d.firstPlank);
    plank(1, d.secondPlank);
    plank(shape.count - 2, d.secondLastPlank);
    plank(shape.count - 1, d.lastPlank);
    for (uint16_t j = 0; j < 4; ++j) d.base[j] = j;
    const float box[6] = {0.0f, shape.length, -10.0f, shape.railHeight, -shape.halfWidth - 2.5f, shape.halfWidth + 2.5f};
    std::copy(std::begin(box), std::end(box), d.box);
    d.length = shape.length;
    d.plankScale = 1.0f;
    d.texlist = texlist;
    d.postModel = Box(1.5f, 1.0f, 1.5f, texture + 1);
    // The rope: a ribbon one unit long along +x (drawn scaled to each span).
    d.ropeModel = Quads({{0, -0.5f, 0}, {1, -0.5f, 0}, {0, 0.5f, 0}, {1, 0.5f, 0}}, {0, 1, 2, 3}, texture + 2);
    d.plankModel = Box(step / 2 - 1.0f, 2.0f, shape.halfWidth, texture);
    d.params = nullptr;
}

void BuildBridgesAndRocks(TexList* objects) {
    GusterynBridgeModels& b = GusterynBridges;
    uint32_t t = kBridgeTextures;
    for (int i = 0; i < 2; ++i) {
        BuildHangingBridge(hangingBridges[i], kHangingBridges[i], objects, t);
        b.hanging[i] = &hangingBridges[i];
    }
    t += 3;
    b.target = Box(8, 16, 8, 0);
    Scatter(targetPieces, 4, 6.0f, 4.0f, 3.0f, 1);
    targetPieces[4] = nullptr;
    b.targetPieces = targetPieces;
    b.stoneBridge = Centred(100, 5, 30, {0, -5, 0}, t++);
    b.breakRocks[0] = Box(20, 30, 20, t);
    b.breakRocks[1] = Box(20, 20, 20, t);
    b.breakRocks[2] = Box(20, 10, 20, t);
    ++t;
    b.rockNodes[0] = WithChild(BoxNode(20, 20, 20, t), Centred(15, 10, 15, {0, 30, 0}, t + 1));
    Scatter(b.rockNodes + 1, 11, 15.0f, 3.0f, 5.0f, t + 2);

    GusterynPieceModels& p = GusterynPieces;
    t = kPieceTextures;
    // The bridge pieces lie plank by plank along x.
    for (int i = 0; i < kBridgePieceCount; ++i)
        p.bridgePieces[i] = Centred(5, 2, 20, {-85.0f + 10.0f * static_cast<float>(i), 0, 0}, t);
    Scatter(p.rockPieces, kRockPieceSetCount, 12.0f, 5.0f, 6.0f, t + 1);
    for (int i = 0; i < 4; ++i) p.bridges[i] = Centred(90, 2, 20 + 5.0f * static_cast<float>(i), {0, 0, 0}, t + 2 + i);
    p.rocks[0] = Box(25, 40, 25, t + 6);
    p.rocks[1] = Box(15, 25, 15, t + 7);
}

bool built = false;

// Stand-ins for what the whirlwind carries: the smoke source's debris, the
// ten pieces of the ring round the whirlwind and the flying rubble. They
// have no collision to size them by; each is a small box of its own colour.
void BuildWhirlwindDebris() {
    constexpr uint32_t kDebrisColour = 0xFF9C6B3A, kRingDebrisColour = 0xFF5E7F2E, kRubbleColour = 0xFF7A7F8C;
    GusterynWhirlwind.debris = stand_in::Box(stand_in::Sphere({0, 0, 0}, 2.5f), kDebrisColour);
    for (int i = 0; i < 10; ++i) {
        const float half = 2.0f + 0.3f * static_cast<float>(i);
        GusterynWhirlwind.ringDebris[i] = stand_in::Box(stand_in::Sphere({0, 0, 0}, half), kRingDebrisColour);
    }
    GusterynWhirlwind.rubble = stand_in::BoxNode({{0, 0, 0}, {6.0f, 4.0f, 6.0f}}, kRubbleColour);
}

} // namespace

void BuildGusterynObjectModels(TexList* objects) {
    if (built) return;
    built = true;
    BuildProps();
    BuildPlants();
    BuildBridgesAndRocks(objects);
    BuildWhirlwindDebris();
}
