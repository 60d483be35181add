#pragma once
// Tables of the fields, bosses, stages, events and the front end that point
// into the model-data libraries, filled at start-up after the character
// tables: the land tables by level and act, the events' texture packs, the
// hub fields' people kinds, model and object tables, and the node pointers
// found by walking the event scripts' trees.
#include <cstdint>

#include "core/bind/character_tables.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"

// ---- Event texture packs --------------------------------------------------

struct EventTexPacks {
    uint16_t event;
    TexPackTableEntry* packs; // ends with an entry whose name and list are null
};
constexpr int kBoundEventPackLists = 12;

// Exported for tests.
extern EventTexPacks BoundEventTexPacks[kBoundEventPackLists];

// The list of an event, or null.
TexPackTableEntry* FindBoundEventTexPacks(uint16_t event);

// ---- Hub-field people kinds -----------------------------------------------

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

// Exported for tests.
extern FieldPersonKind OrlumbraPeopleKinds[8];
extern FieldPersonKind SkarnholdOutsidePeopleKinds[8];
extern FieldPersonKind VellgrovePeopleKinds[10];
extern FieldPersonKind SkarnholdInsidePeopleKinds[1];
extern FieldPersonKind PastPeopleKinds[9];

// ---- Model tables ---------------------------------------------------------

struct TreeWithTexlist {
    ObjectNode* object;
    TexList* texlist;
};

// Exported for tests.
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

// Exported for tests.
extern SkarnholdInsideModelTable SkarnholdInsideModels;

extern SkarnholdInsideModelTable HammerGameModels;

// Exported for tests.
extern VertexJoinEntry Murko0Joins[18];
extern MotionTableEntry Murko0MotionTable[18];
extern ObjectNode* Murko0NodeListA[7];
extern ObjectNode* Murko0NodeListB[24];

// Exported for tests.
extern Action OrlumbraPeopleActions[2];

struct FieldModelRecord {
    Model* model;
    uint32_t values[5];
    uint32_t flag;
};

// Exported for tests.
extern FieldModelRecord OrlumbraFieldModels[5];
extern ObjectNode* OrlumbraFieldNodes[15];

struct FieldObjectRecord {
    ObjectNode* object;
    Action* action; // or null
    uint32_t kind;
    const Vec3* points;
    uint32_t zero[6];
};

// Exported for tests.
extern FieldObjectRecord OrlumbraFieldObjects[4][4];
extern ObjectNode* OrlumbraFieldObjectList[47];
extern Action* OrlumbraFieldActions[3];
extern ObjectNode* OrlumbraFieldObjectTail[13];

// Exported for tests.
extern VertexJoinEntry VellgroveGubJoins[9];
extern Action VellgrovePeopleActions[2];

struct NodeWithBytes {
    ObjectNode* object;
    uint8_t bytes[4];
};

// Exported for tests.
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

// Exported for tests.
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

// Exported for tests.
extern PastFieldTable PastField;
extern Action PastFieldAction;

// Exported for tests.
extern Action LoadingScreenActions[7];
extern Action* AdventureMenuActions[12];
extern Action CartRaceActions[5];
extern Action RobotBossActions[3][3];

// ---- Event objects --------------------------------------------------------

constexpr int kEventObjectActionCount = 346;

// Exported for tests.
extern Action EventObjectActions[kEventObjectActionCount];
extern Action EventExtraActions[2];

struct EventBrakklodRecord {
    Action* action;
    float scale;
    TexList* texlist;
    const void* program;
    float value;
    int32_t angle;
};

// Exported for tests.
extern EventBrakklodRecord EventBrakklod;

// ---- Node lookups and screen-scale values ---------------------------------

constexpr int kEventNodeCount = 13;

// Exported for tests.
extern ObjectNode* EventScriptNodes[kEventNodeCount];
extern int16_t GardenScreenPositions[2];
extern float JackorraScreenPairs[2][2];

void BindLevelLandTables();
void BindEventTexPackLists();
void BindFieldPeopleKinds();
void BindModelTables();
void BindEventObjects();
void BindEventScriptNodes();
void BindScreenScaleValues();
