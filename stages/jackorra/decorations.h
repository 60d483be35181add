#pragma once
// The hall's decorations: lamps, flowers, fences, barrels, crates, bins,
// signs, a roulette, fountains and showers, each built from one of the
// hall's object kinds with its own model, shapes and data.
#include <cstdint>
#include <vector>

#include "core/draw/stand_in_models.h"

struct Action;
struct ModelMesh;
struct ObjectNode;
struct Task;
struct TextureFrameEntry;
struct UvFrameEntry;
struct UvScrollEntry;

enum HallDecoration : int {
    kDecorLightA, kDecorLightB, kDecorFkA, kDecorFkB, kDecorSlotChair, kDecorDento, kDecorFlowerA, kDecorFlowerB,
    kDecorFlowerAL, kDecorFlowerBL, kDecorFence, kDecorBarrel, kDecorCrate, kDecorGoldCrate, kDecorBinB, kDecorBinR,
    kDecorRoulette, kDecorYukh, kDecorRouletteLamps, kDecorKbb, kDecorKbr, kDecorSign1, kDecorSign2, kDecorSign3,
    kDecorSign4, kDecorTdenki, kDecorShowerR, kDecorShowerB, kDecorMap, kDecorCfo, kDecorFountainA, kDecorFountainB,
    kDecorSya, kDecorSyb, kDecorShowerRail, kDecorShowerHead, kDecorNeonWall, kHallDecorationCount
};

// What the decorations draw with: a model each (the lit flowers share the
// plain ones'), the bins' animations, the frame and scroll tables over the
// models' meshes and the sign's texture frames. The stage data fills them.
struct HallDecorationData {
    ObjectNode* models[kHallDecorationCount];
    Action* binActions[2];
    UvFrameEntry* frames[kHallDecorationCount];
    uint8_t framesMeshes[kHallDecorationCount];
    uint8_t frameCount[kHallDecorationCount];
    UvScrollEntry* scrolls[kHallDecorationCount];
    uint8_t scrollCount[kHallDecorationCount];
    TextureFrameEntry* signFrames;
};
extern HallDecorationData HallDecorations;
// The sign's frames: picture numbers of the hall's list, in order.
constexpr uint32_t kSignFrameTextures[8] = {147, 146, 145, 144, 143, 142, 141, 140};

template <int D>
void HallDecorationMain(Task* task);

// Stand-ins over the models' collision shapes, textured from the hall's
// object pack, with the frame and scroll tables on their meshes.
void BuildHallDecorations();
// A stand-in of `count` textured boxes of the extent stacked upward, each
// the child of the one below; their meshes are added to `meshes` in order.
ObjectNode* StackedTexturedBoxes(stand_in::Extent extent, int count, uint32_t texture, std::vector<ModelMesh*>& meshes);
