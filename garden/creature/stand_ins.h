#pragma once
// The creature's stand-in data, built by the program where the garden's
// data libraries would give the real bodies and motions: for each creature
// type 2-25 six body trees (the base and five shape variants) of 40 box
// nodes numbered as the drawing reads them (15 the head, 18 and 21 the eyes,
// 19 and 22 the lids, 27 the mouth), four motions (stand, walk, sit, lie)
// and the creature's motion table over them, and the shading records.
#include <cstdint>

#include "garden/creature/motion.h"
#include "platform/kv/math.h"

struct Model;
struct ObjectNode;
struct Motion;

constexpr uint32_t kMopiMotionRows = 625;
constexpr int32_t kMopiShapeVariants = 6;   // Z, N, S, F, R, P

// Node numbers the drawing and the body points read.
enum MopiNodeNumber : int32_t {
    kNodeBody = 1, kNodeArmL = 3, kNodeHandL = 4, kNodeLegL = 6, kNodeTail = 8, kNodeArmR = 10, kNodeHandR = 11,
    kNodeLegR = 13, kNodeHead = 15, kNodeCostume = 16, kNodeEyeDirL = 17, kNodeEyeL = 18, kNodeLidL = 19,
    kNodeEyeDirR = 20, kNodeEyeR = 21, kNodeLidR = 22, kNodeEarL = 24, kNodeEarR = 26, kNodeMouth = 27,
    kNodeTongue = 28, kNodeHornL = 30, kNodeHornR = 31, kNodeExpression = 33, kNodeMedal = 35, kNodeWingL = 37,
    kNodeWingR = 39,
};

// Motions of the stand-in table's rows.
enum MopiStandInMotion : int32_t { kMotionStand, kMotionWalk, kMotionSit, kMotionLie, kMopiStandInMotions };

// The type's six trees (types outside 2-25: null).
struct MopiBodyRow {
    ObjectNode* trees[kMopiShapeVariants];
};
const MopiBodyRow* AL_GetMopiBodyRow(int32_t type);

// The node shading record of a body node.
struct MopiShadingRecord {
    float k0, k1, k2, k3;
    float spare[2];
    float threshold, base, slope;
    Vec3 reference;
};
const MopiShadingRecord* AL_GetMopiShading(int32_t node);

extern const GardenMotionEntry* const MopiMotionTable;

// Costumes and medals. A head costume (the worn-hat byte) is one of the 15
// hats or, from 16 on, the shell of an egg of creation code (value - 16).
constexpr int32_t kMopiFixedHats = 15;
constexpr int32_t kMopiHeadCostumes = 84;
constexpr int32_t kEggSurfaces = 69;
constexpr int32_t kMopiMedals = 15;
// Hats 1-15 (others: null).
Model* AL_GetMopiHatModel(int32_t kind);
// The egg shell worn or lying as a hat: the shared costume object (its
// height lifts the shell), the shell drawn in an egg's colours, and two
// fixed parts.
struct MopiShell {
    ObjectNode* object;
    Model* model;
    Model* parts[2];
};
const MopiShell& AL_GetMopiShell();
// Draws a model in one of the 69 egg surfaces (the egg's colours).
void AL_DrawEggSurface(Model* model, int32_t surface);
uint32_t AL_EggSurfaceColour(int32_t surface);
// The type's costume over the body (types 2-19; others: null).
Model* AL_GetMopiBodyCostume(int32_t type);
// What a creature holds while it plays or draws: instrument 6 and toy 1's
// toy (held models) and the drawing's two tools (parts on its hands), each
// in a colour of its own.
enum MopiProp : int32_t { kPropInstrument, kPropToy, kPropBrush, kPropPalette, kMopiProps };
constexpr uint32_t kMopiPropColours[kMopiProps] = {0xFFD4A017, 0xFFE0409F, 0xFF2050E0, 0xFFF0F0C0};
Model* AL_GetMopiPropModel(MopiProp prop);
// A fruit's model: kinds 3-21 (20 and 21 share one) and the tree's ripe
// fruit (24); the kinds without one (0, 1, 2, 22, 23) and others: null.
Model* AL_GetFruitModel(int32_t kind);
// The fruit tree: a trunk (the root's model) with two branch nodes (each a
// model) and three fruit nodes without one, numbered in depth-first order;
// its young and its ripe fruit.
struct GardenTreeModel {
    ObjectNode* root;
    Model* youngFruit;
    Model* ripeFruit;
};
const GardenTreeModel& AL_GetTreeModel();
// The egg: whole, its top (lifting off as it hatches) and the shell left.
struct MopiEggModel {
    Model* whole;
    Model* top;
    Model* shell;
};
const MopiEggModel& AL_GetEggModel();
// The medal worn on the chest (1-15; others: null).
Model* AL_GetMopiMedalModel(int32_t medal);
// The head symbol's and ball's quad: 1.1 square, centred, facing +z, one
// textured material whose texture its drawer sets.
Model* AL_GetMopiSymbolQuad();
Motion* AL_GetMopiStandInMotion(int32_t which);

// The skill gauge's pictures, drawn as flat shapes until the garden's
// texture lists give them: the panel's three parts, the five skill labels,
// the ten digits and the level-up sign. (x, y) is the sprite's top left on
// the 640 x 480 layout, the panel parts centred in x.
enum MopiGaugeSprite : int32_t {
    kGaugePanelTop, kGaugePanelMiddle, kGaugePanelBottom, kGaugeLabel0, kGaugeDigit0 = kGaugeLabel0 + 5,
    kGaugeLevelUp = kGaugeDigit0 + 10, kMopiGaugeSprites,
};
void AL_DrawSkillGaugeStandIn(int32_t sprite, float x, float y, float alpha);

// The three cocoons (evolution, rebirth, death): a tall rounded shell of
// boxes in a colour of its own each, 3 high about the creature's middle.
Model* AL_GetCocoonModel(int32_t kind);

// The parts animals lend a creature's body, by table (0 children, 1 every
// other type), animal 0-14 and model slot 0-12 (null outside): a small box
// in the animal's own colour on every slot, until the garden data gives
// the real tables.
constexpr int32_t kAnimalPartSlots = 13;
Model* AL_GetAnimalPartModel(int32_t table, int32_t animal, int32_t slot);

// The ground pictures: a thin 4 x 4 square, one colour per picture kind
// (0-16), at the alpha of its strokes (0-3).
Model* AL_GetPictureModel(int32_t kind, int32_t strokes);
// The two flowers of a ring: a blossom, white or yellow.
Model* AL_GetFlowerModel(int32_t variant);
// The bubble of the bubble wand: a pale blue ball.
Model* AL_GetBubbleModel();
// The prop a creature swings: a stick with a knob, 3 long.
Model* AL_GetPropModel();
