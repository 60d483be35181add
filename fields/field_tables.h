#pragma once
// The hub fields' tables that point into the model-data libraries, bound at
// start-up: the people kinds of each field and the models, nodes, actions
// and people of Orlumbra, Vellgrove, the past and Skarnhold inside.
#include <cstdint>

#include "core/bind/bound_tables.h"
#include "core/bind/character_tables.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"

// ---- People kinds -----------------------------------------------------------

struct FieldPersonKind {
    int16_t kind; // a character number, or negative for the field's own people
    TexList* texlist;
    Action* action;
    float size0, size1;
    uint8_t bytes[4];
    uint32_t word; // 0xA000
    float size2, size3;
    VertexJoinEntry* joins; // null in the past's table
    int32_t joinCount;
};
extern FieldPersonKind OrlumbraPeopleKinds[8];
extern FieldPersonKind SkarnholdOutsidePeopleKinds[8];
extern FieldPersonKind VellgrovePeopleKinds[10];
extern FieldPersonKind SkarnholdInsidePeopleKinds[1];
extern FieldPersonKind PastPeopleKinds[9];

// ---- Model tables -----------------------------------------------------------

extern Action OrlumbraPeopleActions[2];
struct FieldModelRecord {
    Model* model;
    uint32_t values[5];
    uint32_t flag;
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
struct PeopleMotionSet {
    struct {
        Motion* motion;
        float speed;
    } motions[7];
    float sizes[3];
    uint8_t kinds[4];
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

struct PastFieldNode {
    ObjectNode* object;
    uint8_t bytes[4];
    uint16_t a, b;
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
