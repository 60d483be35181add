#pragma once
// Tables of the stages, the characters and the front end that point into
// the model-data libraries, filled at start-up after the character tables:
// the land tables by level and act, the character trees beside the stage
// objects, the hammer game's models, and the front end's
// and cart race's actions. The fields', bosses' and events' tables live in
// their folders and register their binders with the start-up binding.
#include <cstdint>

#include "core/bind/character_tables.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"

// ---- Model tables ---------------------------------------------------------

struct TreeWithTexlist {
    ObjectNode* object;
    TexList* texlist;
};
extern TreeWithTexlist StageObjectCharacterTrees[18];
extern Action* Q702TargetEffectActions[6];

struct MotionGroup {
    ObjectNode* object;
    Motion* motions[2];
    Motion* end; // null
};
struct SkarnholdInsideModelTable {
    Model* upper[10]; // null-terminated
    Model* lower[9];  // null-terminated
    MotionGroup groups[3];
    Model* third[10]; // null-terminated
};
extern SkarnholdInsideModelTable HammerGameModels; // the Skarnhold inside field's own is the field's
// Fills a table from the Skarnhold inside module.
void BindSkarnholdInsideModelTable(SkarnholdInsideModelTable& t);

extern Action LoadingScreenActions[7];
extern Action* AdventureMenuActions[12];
extern Action CartRaceActions[5];

// ---- Screen-scale values --------------------------------------------------

extern int16_t GardenScreenPositions[2];
extern float JackorraScreenPairs[2][2];

void BindLevelLandTables();
void BindModelTables();
void BindScreenScaleValues();
