// The character tables' names of their play modes are their own, so this
// file alone sees them.
#include "carry_fixture_models.h"

#include <algorithm>
#include <iterator>

#include "core/bind/character_tables.h"

namespace {

// Each arm turns about z from rest to a quarter turn and back over the
// motion: the hands swing forward and up.
MotionKeyRotation armKeys[3] = {{0, 0, 0, 0}, {20, 0, 0, -16384}, {39, 0, 0, 0}};
// Walk order: root, arm A, hand A, arm B, hand B; per node a position and
// an angle list, then their counts. Only the arms have keys.
MotionKeyEntry keyRecords[20] = {
    {.list = nullptr}, {.list = nullptr}, {.count = 0}, {.count = 0},
    {.list = nullptr}, {.list = armKeys}, {.count = 0}, {.count = 3},
    {.list = nullptr}, {.list = nullptr}, {.count = 0}, {.count = 0},
    {.list = nullptr}, {.list = armKeys}, {.count = 0}, {.count = 3},
    {.list = nullptr}, {.list = nullptr}, {.count = 0}, {.count = 0},
};
Motion swing{keyRecords, kFixtureMotionFrames, kKeyPosition | kKeyAngles, 2};
Action action{nullptr, &swing};

// Every row plays the body's one action; the rows' play modes and links
// are the tables' own, as start-up leaves them.
template <size_t N>
void bindRows(MotionTableEntry (&table)[N]) {
    for (size_t r = 0; r < N; ++r) table[r] = {&action, 4, kMotionLoop, static_cast<uint16_t>(r), 1.0f, 1.0f};
}

template <size_t N>
void bindHands(VertexJoinEntry (&list)[N]) {
    FixtureBody& b = CarryFixtureBody();
    std::fill(std::begin(list), std::end(list), VertexJoinEntry{});
    list[0] = {&b.root, &b.handA, nullptr, 0, kJoinPointSlot0, 0, 0, nullptr, nullptr};
    list[1] = {&b.root, &b.handB, nullptr, 0, kJoinPointSlot0 + 1, 0, 0, nullptr, nullptr};
}

template <size_t N>
void clearRows(MotionTableEntry (&table)[N]) {
    std::fill(std::begin(table), std::end(table), MotionTableEntry{});
}
template <size_t N>
void clearJoins(VertexJoinEntry (&list)[N]) {
    std::fill(std::begin(list), std::end(list), VertexJoinEntry{});
}

} // namespace

FixtureBody& CarryFixtureBody() {
    static FixtureBody b = [] {
        FixtureBody f{};
        for (ObjectNode* n : {&f.root, &f.armA, &f.handA, &f.armB, &f.handB}) n->scale = {1, 1, 1};
        // The model's forward is -x: the arms reach forward on either side.
        f.armA.position = {-1.0f, 1.0f, 1.0f};
        f.armB.position = {-1.0f, 1.0f, -1.0f};
        f.handA.position = {0.0f, -2.0f, 0.0f};
        f.handB.position = {0.0f, -2.0f, 0.0f};
        f.root.child = &f.armA;
        f.armA.child = &f.handA;
        f.armA.sibling = &f.armB;
        f.armB.child = &f.handB;
        return f;
    }();
    return b;
}

void BindCarryFixtureModels() {
    action.object = &CarryFixtureBody().root;
    bindRows(ZibexMotionTable);
    bindRows(TorvyMotionTable);
    bindRows(BrakklodMotionTable);
    bindRows(RynMotionTable);
    bindRows(GubMotionTable);
    bindRows(Q702MotionTable);
    LinkCharacterMotionTables();
    bindHands(ZibexPlayerJoins);
    bindHands(TorvyPlayerJoins);
    bindHands(BrakklodPlayerJoins);
    bindHands(RynPlayerJoins);
    bindHands(GubPlayerJoins);
    bindHands(Q702PlayerJoins);
}

void UnbindCarryFixtureModels() {
    clearRows(ZibexMotionTable);
    clearRows(TorvyMotionTable);
    clearRows(BrakklodMotionTable);
    clearRows(RynMotionTable);
    clearRows(GubMotionTable);
    clearRows(Q702MotionTable);
    clearJoins(ZibexPlayerJoins);
    clearJoins(TorvyPlayerJoins);
    clearJoins(BrakklodPlayerJoins);
    clearJoins(RynPlayerJoins);
    clearJoins(GubPlayerJoins);
    clearJoins(Q702PlayerJoins);
}
