#pragma once
// The models, motions, sprite frames and texture lists of the scenes'
// effects and props. The game's data does not carry them: the start-up binds
// the program's own (effect_stand_ins.cpp); a slot left null draws nothing.
#include <cstdint>

#include "platform/kv/model.h"

struct JoinRecord;
struct SpriteFrame;
struct TexList;

constexpr int kFactoryObjectCount = 8;
constexpr int kFactoryPlacedCount = 2;
constexpr int kFactoryActionCount = 4;
constexpr int kHandNodeCount = 5;
constexpr int kMissileFlameRecords = 8;
constexpr int kDebrisModelCount = 8;

// The factory's scenery: eight objects at the origin, two placed at their
// own offsets and four actions playing at their own speeds.
struct FactoryScenery {
    ObjectNode* objects[kFactoryObjectCount];
    ObjectNode* placed[kFactoryPlacedCount];
    Vec3 placedAt[kFactoryPlacedCount];
    Action* actions[kFactoryActionCount];
    float actionSpeeds[kFactoryActionCount];
};

struct EventEffectModels {
    // Frame records of the slot sprites: frame i shows texture i.
    const SpriteFrame* spriteFrames;
    // The splash: the column (its child mesh scrolls too), the 31-frame
    // ring action and the three textures "620000"-"620002".
    ObjectNode* splashColumn;
    Action* splashRing;
    TexList* splashTexlist;
    // The wave ring: its object, motion and shape motion, texture "w_wave".
    ObjectNode* waveObject;
    Motion* waveMotion;
    Motion* waveShape;
    TexList* waveTexlist;
    // The lightning bolt's strip texture list (no pack of its own).
    TexList* boltTexlist;
    // The capture beam ("CAPTUREBEAM") and the spotlight's cone ("EV_SPOTLIGHT").
    ObjectNode* beam;
    TexList* beamTexlist;
    ObjectNode* lightCone;
    TexList* spotlightTexlist;
    FactoryScenery factory;
    TexList* factoryTexlist; // "PVMQ701FACTORY"
    // The moving floor's node: one triangle, no rotation, scale or children.
    ObjectNode* floorTemplate;
    // The city-roads stage's scenery in the final story, "LAST1A_RUSHVANE_A".
    ObjectNode* rushvaneScenery;
    TexList* rushvaneTexlist;
    // The big turning frog ("FROG").
    Action* frog;
    const JoinRecord* frogJoins; // null: the frog's seams stay as drawn
    TexList* frogTexlist;
    // The grabbing hand's five nodes: arm, two below it, two fingers ("MGHAND").
    ObjectNode* hand[kHandNodeCount];
    TexList* handTexlist;
    // The villain's missile ("GRAX_MISSILE") and its flame mesh's polygon
    // records, whose texture coordinates scroll.
    ObjectNode* missile;
    TexList* missileTexlist;
    ModelMesh* missileFlame;
    // The eight wreckage pieces ("F_GRAX_ZANGAI").
    ObjectNode* debris[kDebrisModelCount];
    TexList* debrisTexlist;
    // The gathering's glowing piece and glow.
    ObjectNode* gatherPiece;
    TexList* gatherTexlist;
    // Sprite lists and frames: sparks, glints, spin effects and the clouds ("EV_SKCLOUD").
    TexList* sparkTexlist;
    const SpriteFrame* sparkFrames;
    TexList* glintTexlist;
    const SpriteFrame* glintFrames;
    TexList* spinTexlist;
    const SpriteFrame* spinFrames;
    TexList* cloudTexlist;
    const SpriteFrame* cloudFrames;
    // The missile's exhaust puffs: their list and the frames of their animation.
    TexList* smokeTexlist;
    const SpriteFrame* smokeFrames;
    int32_t smokeFrameCount;
    // The past people: the still person, the node the head turns and the
    // two face models whose first material shows the face texture.
    ObjectNode* pastPerson;
    ObjectNode* pastPersonHead;
    Model* pastPersonFaces[2];
    TexList* pastTexlist;
};

extern EventEffectModels EffectModelSlots;

// Registers the stand-ins' binder and the slots' rows with the start-up.
void RegisterEventEffectBinding();
