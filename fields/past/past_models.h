#pragma once
// The past field's data-library tables as its objects address them: the
// object trees and actions of the field's library by entry number, bound at
// start-up, with stand-ins of the program where the library has none; and
// the field's effect sprites (fire, flame, smoke, spark, glow), whose
// pictures are the field's effect pack.
#include <cstdint>

struct Action;
struct ObjectNode;
struct Sprite;
struct SpriteFrame;
struct SpriteGroupDef;
struct TexList;

constexpr int kPastObjectCount = 32;
constexpr int kPastActionCount = 16;

struct PastTables {
    ObjectNode* objects[kPastObjectCount];
    Action* actions[kPastActionCount];
};
extern PastTables PastObjects;

// Entries the objects name.
namespace past_entry {
constexpr int kMasterGem = 0, kLamp = 4, kSnake = 8, kPalm = 9, kFallTree = 11, kTree = 12, kWellA = 13,
              kBrokenDoor = 14, kShadow = 15, kBrokenTreeNear = 16, kBrokenTreeFar = 17, kWellB = 18,
              kBigStairsFar = 19, kBigStairsNear = 20, kStairsNear = 21, kStairsFar = 22;
// The small gems by colour 0-6.
constexpr int kColourGems[7] = {26, 29, 24, 27, 23, 25, 28};
constexpr int kFallTreeAction = 8, kTreeAction = 9, kPalmAction = 10, kFernAction = 11, kCycadAction = 12;
} // namespace past_entry

// The effect pack's pictures: the fire's sixteen, then the flame's eight,
// the smoke's four, the spark's eight and the glow.
constexpr int kFireFrames = 16, kFlameFrames = 8, kSmokeFrames = 4, kSparkFrames = 8;
constexpr int kFirstFlameTexture = 16, kFirstSmokeTexture = 24, kFirstSparkTexture = 28, kGlowTexture = 36;
constexpr int kPastEffectTextures = 37;

// The effect pack's texture list (loaded with the field's objects), or the
// stand-ins' white texture while it is missing.
TexList* PastEffectTexlist();
// Frame records of the effect sprites, each over its own pictures.
const SpriteFrame* PastFireFrames();
// The sprite-group definitions of the flames, sparks and smoke.
const SpriteGroupDef* PastFlameGroupDef();
const SpriteGroupDef* PastSparkGroupDef();
const SpriteGroupDef* PastSmokeGroupDef();
const SpriteFrame* PastGlowFrame();

// Registers the library and stand-in binders and the kinds' slot rows.
void RegisterPastBinding();
// The two binders, for tests that bind without the start-up table.
void BindPastTables();
void BindPastStandIns();
