#pragma once
// The playable characters' tables that point into the character library:
// the motion tables and vertex-join lists the player record takes, the node
// triples handed to child tasks, the model lists, the board actions, Gub's
// lure trees and Q-702's part list.
#include <cstdint>

#include "core/motion_modes.h"
#include "platform/kv/model.h"

// A vertex pair of a join entry: a vertex of node a's mesh and one of node b's.
struct VertexJoinPair {
    uint16_t vertexA;
    uint16_t vertexB;
};

// Join modes.
constexpr int8_t kJoinMidpoint = 1;
constexpr int8_t kJoinBTakesA = 2;
constexpr int8_t kJoinATakesB = 3;
constexpr int8_t kJoinPointSlot0 = 4; // 4-9: point slots 0-5

// One entry of a vertex-join list; the list ends at the first entry whose
// base object is null.
struct VertexJoinEntry {
    ObjectNode* base;  // the tree the entry applies to
    ObjectNode* nodeA;
    ObjectNode* nodeB; // null in point entries
    uint8_t countOrAxis; // join entries: pairs; point entries: axis 0 x, 1 y, 2 z
    int8_t inpmode;
    uint8_t nodeNumberA; // computed when the character is set up
    uint8_t nodeNumberB;
    void* work;          // rest positions and normals while set up
    const VertexJoinPair* pairs;
};

struct NodeTriple {
    ObjectNode* nodes[3];
};

extern MotionTableEntry ZibexMotionTable[147];
extern MotionTableEntry TorvyMotionTable[136];
extern MotionTableEntry BrakklodMotionTable[115];
extern MotionTableEntry RynMotionTable[102];
extern MotionTableEntry GubMotionTable[105];
extern MotionTableEntry Q702MotionTable[91];

extern VertexJoinEntry ZibexPlayerJoins[37];
extern VertexJoinEntry ZibexPlayerJoinsSecond[8]; // while the second-form flag is on
extern VertexJoinEntry ZibexActorJoins[16];
extern VertexJoinEntry TorvyPlayerJoins[30];
extern VertexJoinEntry TorvyActorJoins[25];
extern VertexJoinEntry BrakklodPlayerJoins[30];
extern VertexJoinEntry BrakklodActorJoins[25];
extern VertexJoinEntry RynPlayerJoins[18];
extern VertexJoinEntry RynActorJoins[13];
extern VertexJoinEntry GubPlayerJoins[17];
extern VertexJoinEntry Q702PlayerJoins[5];

// The program's vertex-pair arrays that join entries share (4, 6, 7, 8, 9
// and 11 pairs).
extern const VertexJoinPair* const JoinPairArrays[6];
extern const uint8_t JoinPairCounts[6];

extern NodeTriple ZibexNodeTriple;
extern NodeTriple TorvyNodeTriples[2];
extern NodeTriple BrakklodNodeTriple;
extern NodeTriple RynNodeTriple;
extern NodeTriple GubNodeTriple;
extern Model* ZibexModelLists[3][4];
extern Model* BrakklodModelList[3];

// Exported for tests.
extern Model* GubModelPair[2];

extern Action* ZibexBoardActions[23];   // indexed by motion number less 102; entry 0 null
extern Action* TorvyBoardActions[21];   // indexed by motion number less 107; entry 0 null
extern ObjectNode* GubLureTrees[5];     // by the number of fishing upgrades
extern ObjectNode* Q702PartList[10];    // null-terminated

void BindCharacterTables();
// The motion tables' play modes, next motions and rates, as binding leaves
// them (binding calls it after the actions).
void LinkCharacterMotionTables();
