#pragma once
// The characters' bound join lists, read entry by entry. The bound tables'
// header names its play modes as the player framework does, so only
// join_lists.cpp sees it; the node-point lists are made from these reads.
#include <cstdint>

struct ObjectNode;
struct VertexJoinEntry;

// A character's vertex-join list: its entries up to the closing one.
using VertexJoinList = const VertexJoinEntry*;

constexpr int kJoinPairsMax = 11;

// One entry of a join list as the node-point list takes it.
struct JoinEntryFields {
    ObjectNode* base;        // the tree the entry belongs to
    ObjectNode* nodeA;
    ObjectNode* nodeB;       // null in point entries
    uint8_t countOrAxis;     // joins: pairs; points: axis
    int8_t inpmode;
    uint8_t pairCount;       // the pairs copied below (at most kJoinPairsMax)
    uint16_t pairs[2 * kJoinPairsMax]; // per pair: vertex of a, vertex of b
};

// Entry `index` of the list; false at the closing entry.
bool ReadJoinEntry(VertexJoinList list, int index, JoinEntryFields* out);
// The player join list of a character (Zibex's second list while his
// second form plays); null for a character without one.
VertexJoinList BoundPlayerJoins(uint16_t character, bool secondForm);
