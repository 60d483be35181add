#pragma once
// The hub fields' tables that point into the model-data libraries, bound at
// start-up: the people kinds of each field and the models, nodes, actions
// and people of Orlumbra, Vellgrove, the past and Skarnhold inside.
#include <cstdint>

#include "core/bind/bound_tables.h"
#include "core/bind/character_tables.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "player/collision/collision_info.h"

// ---- People kinds -----------------------------------------------------------

// Texture-set codes of a people kind besides a set number (0 or more).
namespace NpcTextureSet {
enum : int32_t {
    WithField = -1,    // the list is loaded with the field
    Static = -2,       // drawn without motion (the past: a camera-facing node)
    PackByName0 = -9,  // Skarnhold outside: "ev_graxmoble0"
    PackByName1 = -10, // Skarnhold outside: "MURKO4_COMMON"
};
}

// A skinned person's seam list has the characters' join layout: root, the
// two nodes, the pair count, their node indexes, the saved vertices, pairs.
using NpcJoinEntry = VertexJoinEntry;

// One kind of the fields' talking people.
struct NpcKindEntry {
    int32_t textureSet; // a character's set number, or a code above
    TexList* texlist;
    Action* action;
    float heightOffset; // of the model above the placement
    float lookHeight;   // the player looks at the position raised by it
    CollisionEntry collision; // its size a is also the shadow size; a + 20 the talk radius
    NpcJoinEntry* joins;      // null when the model is not skinned (always in the past)
    uint32_t nodeCount;       // of the action's tree
};
extern NpcKindEntry OrlumbraPeopleKinds[8];
extern NpcKindEntry SkarnholdOutsidePeopleKinds[8];
extern NpcKindEntry VellgrovePeopleKinds[10];
extern NpcKindEntry SkarnholdInsidePeopleKinds[1];
extern NpcKindEntry PastPeopleKinds[9];

// ---- Model tables -----------------------------------------------------------

extern Action OrlumbraPeopleActions[2];
// A scenery model of Orlumbra's second act whose texture scrolls: the model,
// how many of its texture-coordinate pairs scroll, and which way.
struct FieldModelRecord {
    Model* model;
    uint32_t pairCount;
    uint32_t direction;
};
extern FieldModelRecord OrlumbraFieldModels[5];
extern ObjectNode* OrlumbraFieldNodes[15];
struct FieldObjectRecord {
    ObjectNode* object;
    Action* action; // or null
    uint32_t kind;
    const Vec3* points;
    uint32_t zero[6];
};
extern FieldObjectRecord OrlumbraFieldObjects[4][4];
extern ObjectNode* OrlumbraFieldObjectList[47];
extern Action* OrlumbraFieldActions[3];
extern ObjectNode* OrlumbraFieldObjectTail[13];

extern VertexJoinEntry VellgroveGubJoins[9];
extern Action VellgrovePeopleActions[2];
struct NodeWithBytes {
    ObjectNode* object;
    uint8_t bytes[4];
};
extern NodeWithBytes VellgroveFieldNodes[14];
struct NodeWithWords {
    ObjectNode* object;
    uint32_t words[4];
};
struct NodeWithNumber {
    ObjectNode* object;
    uint32_t number;
};
// A walker kind's motions by behaviour number and its sizes.
struct PeopleMotionSet {
    struct {
        Motion* motion;
        float speed; // frames per frame
    } motions[7];
    float walkingSpeed;
    float heightOffset;
    float shadowSize;
    CollisionEntry collision;
};
struct PeopleModel {
    ObjectNode* object;
    TexList* texlist;
    uint32_t group;
};
struct VellgrovePeopleTable {
    NodeWithWords first[7];
    NodeWithNumber rest[99];
    PeopleMotionSet motionSets[6];
    PeopleModel models[26];
};
extern VellgrovePeopleTable VellgrovePeople;

// A node whose model's listed materials show a run of pictures (acts 1 and
// 2 of the past, three nodes each).
struct PastFieldNode {
    ObjectNode* object;
    uint8_t materialCount; // how many of `materials` take the pictures
    uint8_t materials[3];
    uint16_t firstTexture; // the run's first picture
    uint16_t frames;       // pictures in the run
};
struct PastFieldTable {
    PastFieldNode nodes[6];
    TexList* texlists[3];
    ObjectNode* objects[9];
    PeopleMotionSet motionSets[3];
    NodeWithNumber people[3];
    TexList* peopleTexlist;
    ObjectNode* tail[7];
};
extern PastFieldTable PastField;
extern Action PastFieldAction;

// The Skarnhold inside field's models (the table's shape is the start-up
// binding's: the hammer game takes one too).
extern SkarnholdInsideModelTable SkarnholdInsideModels;

void BindFieldPeopleKinds();
void BindFieldModelTables();
// Registers the binders above with the start-up binding.
void RegisterFieldTableBinding();
