#pragma once
// Small per-character lists that point into the character library: the
// node triples handed to child tasks, the model lists, the board actions,
// Gub's lure trees and Q-702's part list.
#include "platform/kv/model.h"

struct NodeTriple {
    ObjectNode* nodes[3];
};

extern NodeTriple ZibexNodeTriple;
extern NodeTriple TorvyNodeTriples[2];
extern NodeTriple BrakklodNodeTriple;
extern NodeTriple RynNodeTriple;
extern NodeTriple GubNodeTriple;
extern Model* ZibexModelLists[3][4];
extern Model* BrakklodModelList[3];
extern Model* GubModelPair[2];
extern Action* ZibexBoardActions[23];   // indexed by motion number less 102; entry 0 null
extern Action* TorvyBoardActions[21];   // indexed by motion number less 107; entry 0 null
extern ObjectNode* GubLureTrees[5];     // by the number of fishing upgrades
extern ObjectNode* Q702PartList[10];    // null-terminated

void BindCharacterTables();
