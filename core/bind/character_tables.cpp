#include "core/bind/character_tables.h"

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <utility>

#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"

MotionTableEntry ZibexMotionTable[147];
MotionTableEntry TorvyMotionTable[136];
MotionTableEntry BrakklodMotionTable[115];
MotionTableEntry RynMotionTable[102];
MotionTableEntry GubMotionTable[105];
MotionTableEntry Q702MotionTable[91];

VertexJoinEntry ZibexPlayerJoins[37];
VertexJoinEntry ZibexPlayerJoinsSecond[8];
VertexJoinEntry ZibexActorJoins[16];
VertexJoinEntry TorvyPlayerJoins[30];
VertexJoinEntry TorvyActorJoins[25];
VertexJoinEntry BrakklodPlayerJoins[30];
VertexJoinEntry BrakklodActorJoins[25];
VertexJoinEntry RynPlayerJoins[18];
VertexJoinEntry RynActorJoins[13];
VertexJoinEntry GubPlayerJoins[17];
VertexJoinEntry Q702PlayerJoins[5];

NodeTriple ZibexNodeTriple;
NodeTriple TorvyNodeTriples[2];
NodeTriple BrakklodNodeTriple;
NodeTriple RynNodeTriple;
NodeTriple GubNodeTriple;
Model* ZibexModelLists[3][4];
Model* BrakklodModelList[3];
Model* GubModelPair[2];
Action* ZibexBoardActions[23];
Action* TorvyBoardActions[21];
ObjectNode* GubLureTrees[5];
ObjectNode* Q702PartList[10];
// The actions of the motion-table rows that pair a character's whole body
// with a motion of the program (Torvy, Brakklod, Ryn, Q-702, Gub); their
// objects are bound with the tables.
static Action CharacterProgramActions[5];

namespace {

constexpr VertexJoinPair kPairs4[] = {{0, 2}, {1, 3}, {4, 6}, {5, 7}};
constexpr VertexJoinPair kPairs6[] = {{0, 3}, {1, 4}, {2, 5}, {6, 9}, {7, 10}, {8, 11}};
constexpr VertexJoinPair kPairs7[] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}, {12, 13}};
constexpr VertexJoinPair kPairs8[] = {{0, 4}, {1, 5}, {2, 6}, {3, 7}, {8, 12}, {9, 13}, {10, 14}, {11, 15}};
constexpr VertexJoinPair kPairs9[] = {{0, 9}, {1, 10}, {2, 11}, {3, 12}, {4, 13}, {5, 14}, {6, 15}, {7, 16}, {8, 17}};
constexpr VertexJoinPair kPairs11[] = {{0, 11}, {1, 12}, {2, 13}, {3, 14}, {4, 15}, {5, 16},
                                       {6, 17}, {7, 18}, {8, 19}, {9, 20}, {10, 21}};

constexpr int kNone = -1; // a null entry of a list

// The lists below are bound here, below the character folders, so they are
// kept here as named rows; the data kit reads these rows to build a model
// whose parts stand where they are bound.

// Each character's head control: the head node of his tree, then his two
// eyes.
constexpr int kZibexHeadNodes[] = {50, 52, 51};
constexpr int kTorvyHeadNodes[] = {6, 9, 8};
constexpr int kTorvySecondHeadNodes[] = {7, 10, 11}; // his second model variant
constexpr int kBrakklodHeadNodes[] = {51, 53, 52};
constexpr int kRynHeadNodes[] = {26, 28, 27};
constexpr int kGubHeadNodes[] = {22, 23, 24};
// Zibex's two morphed meshes of the top run, each a list of his models: the
// first source, the second source, the mesh the blend writes and the node's
// own model.
constexpr int kZibexRightShinMorph[] = {2, 4, 3, 0};
constexpr int kZibexLeftShinMorph[] = {5, 7, 6, 1};
// Zibex's player joins alternate between his tree and this node's.
constexpr int kZibexSecondJoinTree = 22;
// Brakklod's swaying tail in his model list: the bend's output, then the
// tail's and its tip's own meshes.
constexpr int kBrakklodSwayModels[] = {6, 4, 5};
// Gub's lure trees, by the number of his fishing upgrades.
constexpr int kGubLureTrees[] = {37, 39, 38, 40, 41};

template <class T, size_t N>
void bind(T* (&out)[N], const char* exportName, const int (&elements)[N]) {
    for (size_t i = 0; i < N; ++i) {
        out[i] = elements[i] == kNone ? nullptr
                                      : DataExport<T>(DataModule::Chr, exportName, static_cast<uint32_t>(elements[i]));
    }
}

ObjectNode* object(const char* exportName, int k) {
    return DataExport<ObjectNode>(DataModule::Chr, exportName, static_cast<uint32_t>(k));
}

// One motion table's rows: the play mode, next motion and rates that the
// table gives a motion beyond its action.
struct Row {
    int row;
    int8_t mode;
    int next;
    float blend;
    float step;
};
constexpr int kSame = -1; // next motion: the row itself
constexpr int8_t kOnce = kMotionOnceThenNext;

// Every row loops into itself at blend 0.25 and frame step 1.0.
void loopAll(MotionTableEntry* table, int count) {
    for (int r = 0; r < count; ++r) {
        MotionTableEntry& e = table[r];
        e.playMode = kMotionLoop;
        e.nextMotion = static_cast<uint16_t>(r);
        e.blendStep = 0.25f;
        e.frameStep = 1.0f;
    }
}

void link(MotionTableEntry* table, std::span<const Row> rows) {
    for (const Row& row : rows) {
        MotionTableEntry& e = table[row.row];
        e.playMode = row.mode;
        e.nextMotion = static_cast<uint16_t>(row.next == kSame ? row.row : row.next);
        e.blendStep = row.blend;
        e.frameStep = row.step;
    }
}
void link(MotionTableEntry* table, std::initializer_list<Row> rows) { link(table, std::span(rows.begin(), rows.size())); }

// Rows 0-16 of the Zibex, Torvy, Brakklod and Ryn tables, but for rows 14
// and 16, where the four differ.
constexpr Row kStandardRows[] = {
    {0, kMotionLoop, kSame, 0.0625f, 1.0f},       {1, kOnce, 2, 0.25f, 1.0f},
    {3, kOnce, 0, 0.25f, 1.0f},                   {4, kOnce, 5, 0.25f, 1.0f},
    {5, kOnce, 6, 0.25f, 1.0f},                   {6, kMotionBackwardsThenNext, 0, 0.25f, 1.0f},
    {9, kMotionLoopAtSpeed, kSame, 0.25f, 3.4f},  {10, kMotionLoopAtSpeed, kSame, 0.25f, 1.4f},
    {11, kMotionLoopAtSpeed, kSame, 0.25f, 1.0f}, {12, kMotionLoopAtSpeed, kSame, 0.25f, 1.0f},
    {13, kMotionLoopAtSpeed, kSame, 0.25f, 1.0f}, {15, kMotionLoopAtSpeed, kSame, 0.25f, 0.7f},
};

void linkStandard(MotionTableEntry* table, int count, float row14Step, float row16Blend) {
    loopAll(table, count);
    link(table, kStandardRows);
    link(table, {{14, kMotionLoopAtStep, kSame, 0.25f, row14Step}, {16, kMotionLoop, kSame, row16Blend, 1.0f}});
}

// A chain of motions each played once into the next, the last into `end`.
void chain(MotionTableEntry* table, std::initializer_list<int> motions, int end, float step = 1.0f) {
    const int* m = motions.begin();
    for (size_t i = 0; i < motions.size(); ++i) {
        const int next = i + 1 < motions.size() ? m[i + 1] : end;
        link(table, {{m[i], kOnce, next, 0.25f, step}});
    }
}

// Rows played at their own rate, looping or as linked.
void rate(MotionTableEntry* table, std::initializer_list<int> motions, float step) {
    for (int m : motions) table[m].frameStep = step;
}

void linkZibex() {
    linkStandard(ZibexMotionTable, 147, 0.2f, 0.25f);
    link(ZibexMotionTable, {
                               {0, kMotionLoop, kSame, 0.0625f, 0.5f},
                               {1, kOnce, 2, 0.25f, 0.25f},
                               {6, kMotionBackwardsThenNext, 0, 0.25f, 0.25f},
                               {9, kMotionLoopAtStep, kSame, 0.25f, 3.4f},
                               {10, kMotionLoopAtStep, kSame, 0.25f, 1.4f},
                               {11, kMotionLoopAtStep, kSame, 0.25f, 0.8f},
                               {12, kMotionLoopAtStep, kSame, 0.25f, 0.5f},
                               {13, kMotionLoopAtSpeed, kSame, 0.5f, 0.5f},
                               {23, kMotionOnceHold, kSame, 1.0f, 1.0f},
                           });
}

// His table's own links and rates; every row not named loops on itself.
void linkBrakklod() {
    MotionTableEntry* t = BrakklodMotionTable;
    linkStandard(t, 115, 0.2f, 0.5f);
    rate(t, {1}, 2.0f);
    rate(t, {4, 5, 6}, 0.25f);
    chain(t, {18}, 19);
    chain(t, {20}, 0);
    chain(t, {21}, 0);
    chain(t, {22}, 0);
    chain(t, {23}, 24, 3.0f);
    chain(t, {26}, 0);
    chain(t, {27}, 28);
    chain(t, {31, 32}, 0);
    chain(t, {33}, 0);
    chain(t, {34}, 14, 0.15f);
    chain(t, {40}, 0);
    chain(t, {41}, 42, 0.7f);
    chain(t, {44}, 19);
    chain(t, {45}, 0, 0.7f);
    chain(t, {50}, 0);
    chain(t, {52}, 46);
    chain(t, {53}, 0);
    chain(t, {54, 55}, 56, 2.0f);
    chain(t, {56, 57, 58}, 0);
    chain(t, {59, 60, 61, 62}, 63);
    chain(t, {63}, 0, 1.5f);
    chain(t, {64}, 0);
    chain(t, {65}, 0);
    chain(t, {66}, 0);
    chain(t, {67}, 0);
    chain(t, {68}, 0);
    chain(t, {69}, 0);
    chain(t, {70}, 74);
    chain(t, {72}, 74);
    chain(t, {73}, 74);
    chain(t, {76}, 17);
    chain(t, {77}, 19);
    chain(t, {78}, 17);
    chain(t, {79}, 19);
    chain(t, {80}, 17);
    chain(t, {81}, 17);
    chain(t, {82}, 17);
    chain(t, {83}, 9, 0.5f);
    chain(t, {87}, 88, 0.5f);
    chain(t, {89}, 74, 0.5f);
    chain(t, {90}, 91);
    chain(t, {93}, 94);
    chain(t, {95}, 74);
    chain(t, {96}, 0); // the set-down and the throws
    chain(t, {97}, 0);
    chain(t, {98}, 19);
    chain(t, {99}, 19);
    chain(t, {100}, 0);
    chain(t, {107}, 108);
    chain(t, {111}, 112);
    chain(t, {113}, 0);
    chain(t, {114}, 0);
    rate(t, {35}, 1.5f);
    rate(t, {36}, 0.15f);
    rate(t, {37}, 15.0f);
    rate(t, {38, 84, 85, 86, 88, 104, 112}, 0.5f);
    rate(t, {42}, 2.0f);
    rate(t, {46, 47, 48}, 1.6f);
    rate(t, {74}, 0.0f);
    rate(t, {101}, 0.3f);
    rate(t, {102, 103}, 0.25f);
}

// Her bounce, form change, swing, spin, running smash and airborne swing
// play as chains of once-through motions. Her throws and her putting down
// end in the stand, her throws in the air in the fall.
void linkRyn() {
    MotionTableEntry* t = RynMotionTable;
    linkStandard(t, 102, 0.2f, 0.25f);
    chain(t, {30, 31}, 0);
    chain(t, {38}, 0);
    link(t, {{41, kMotionOnceHold, kSame, 0.25f, 1.0f}});
    chain(t, {85, 86, 87}, 0);
    chain(t, {88}, 89);
    link(t, {{89, kMotionLoopAtSpeed, kSame, 0.25f, 1.0f}, {90, kMotionLoopAtSpeed, kSame, 0.25f, 1.0f}});
    chain(t, {93, 94, 95, 96, 97, 98}, 0);
    chain(t, {99}, 100);
    chain(t, {101}, 0);
    chain(t, {67}, 0);
    chain(t, {68}, 0);
    chain(t, {71}, 0);
    chain(t, {69}, 18);
    chain(t, {70}, 18);
}

// A table whose rows loop but for its idle (blended in slowly), its
// runs (looping at the run's speed) and its carrying: the throws and the
// setting down end in the stand, the throws in the air in the fall.
struct CarrierRows {
    MotionTableEntry* table;
    int count;
    std::initializer_list<std::pair<int, float>> runs; // row, frame step
    std::initializer_list<int> groundThrows;
    std::initializer_list<int> airThrows;
    int fall;
};

void linkCarrier(const CarrierRows& c) {
    loopAll(c.table, c.count);
    link(c.table, {{0, kMotionLoop, kSame, 0.0625f, 1.0f}});
    for (const auto& [row, step] : c.runs) link(c.table, {{row, kMotionLoopAtSpeed, kSame, 0.25f, step}});
    for (int m : c.groundThrows) chain(c.table, {m}, 0);
    for (int m : c.airThrows) chain(c.table, {m}, c.fall);
}

void linkGub() {
    MotionTableEntry* t = GubMotionTable;
    linkCarrier({t, 105, {{7, 2.0f}, {8, 1.4f}, {9, 0.8f}, {10, 0.5f}, {11, 0.5f}}, {41, 42, 45, 80}, {43, 44}, 14});
    // The rod: the swing and the quick swing play once into the stand; the
    // ready pose and the cast hold their last frame; a twitch plays once
    // back into the cast's held pose.
    chain(t, {49}, 0);
    chain(t, {54}, 0);
    link(t, {{52, kMotionOnceHold, kSame, 0.25f, 1.0f}, {53, kMotionOnceHold, kSame, 0.25f, 1.0f}});
    for (int twitch = 55; twitch <= 59; ++twitch) chain(t, {twitch}, 53);
}

void linkQ702() {
    linkCarrier({Q702MotionTable, 91, {{1, 0.3f}, {2, 0.3f}, {4, 0.3f}, {5, 0.3f}}, {35, 36, 39}, {37, 38}, 8});
}

// One motion table's actions: row r takes action element r of the
// character's export unless `own` gives it another.
struct MotionTableSpec {
    MotionTableEntry* table;
    int rows;
    const char* actions;
    uint8_t nodeNumber;
    std::initializer_list<int> otherNodeRows; // rows with nodeNumber + 1
    std::initializer_list<int> singleNodeRows; // rows posing node 0 and 1 only
    std::initializer_list<int> nullRows;
    int programActionRow;       // a row completed by the program's own record
    Action* programAction;
    std::initializer_list<std::pair<int, int>> own = {}; // row, element
};

void bindActions(const MotionTableSpec& s) {
    auto element = [&](int k) { return DataExport<Action>(DataModule::Chr, s.actions, static_cast<uint32_t>(k)); };
    for (int r = 0; r < s.rows; ++r) {
        s.table[r].action = element(r);
        s.table[r].nodeNumber = s.nodeNumber;
    }
    for (const auto& [row, k] : s.own) s.table[row].action = element(k);
    for (int r : s.otherNodeRows) s.table[r].nodeNumber = static_cast<uint8_t>(s.nodeNumber + 1);
    for (int r : s.singleNodeRows) s.table[r].nodeNumber = 1;
    for (int r : s.nullRows) s.table[r].action = nullptr;
    if (s.programAction != nullptr) s.table[s.programActionRow].action = s.programAction;
}

// A join list: `joins` join entries on the given trees (alternating), then
// point entries for the listed slots, then the closing all-zero entry.
// Nodes a and b of join j are elements 1 + 2j and 2 + 2j of the export.
struct JoinSpec {
    const char* objects;
    std::initializer_list<int> trees;
    int joins;
    std::initializer_list<int8_t> modes; // join modes, cycled
    std::initializer_list<int> pointSlots;
};

template <size_t N>
void fillJoins(VertexJoinEntry (&list)[N], const JoinSpec& s) {
    size_t n = 0;
    const int trees = static_cast<int>(s.trees.size());
    const int modes = static_cast<int>(s.modes.size());
    for (int j = 0; j < s.joins; ++j) {
        const int kind = j % 6;
        list[n++] = {object(s.objects, s.trees.begin()[j % trees]), object(s.objects, 1 + 2 * j),
                     object(s.objects, 2 + 2 * j), JoinPairCounts[kind], s.modes.begin()[j % modes], 0, 0, nullptr,
                     JoinPairArrays[kind]};
    }
    int p = 0;
    for (int slot : s.pointSlots) {
        list[n++] = {object(s.objects, 0), object(s.objects, 60 + p), nullptr, static_cast<uint8_t>(p % 3),
                     static_cast<int8_t>(kJoinPointSlot0 + slot), 0, 0, nullptr, nullptr};
        ++p;
    }
    list[n++] = {};
    if (n != N) StopForDataModules("a join list of the program does not fill its table");
}

} // namespace

void LinkCharacterMotionTables() {
    linkZibex();
    linkStandard(TorvyMotionTable, 136, 0.4f, 0.5f);
    linkBrakklod();
    linkRyn();
    linkGub();
    linkQ702();
}

const VertexJoinPair* const JoinPairArrays[6] = {kPairs4, kPairs6, kPairs7, kPairs8, kPairs9, kPairs11};
const uint8_t JoinPairCounts[6] = {4, 6, 7, 8, 9, 11};

void BindCharacterTables() {
    // The rows that pair a whole body with a motion of the program.
    const char* const bodies[5] = {"___FENNO_OBJECTS", "___BRAKKLOD_OBJECTS", "___RYN_OBJECTS", "___Q702_OBJECTS",
                                   "___GUB_OBJECTS"};
    for (int i = 0; i < 5; ++i) CharacterProgramActions[i] = {object(bodies[i], 0), ProgramMotion(i)};

    bindActions({ZibexMotionTable, 147, "___ZIBEX_ACTIONS", 73, {110, 111, 112, 113}, {145, 146}, {75, 76}, 0, nullptr,
                 {{0, 1}, {1, 122}, {3, 2}, {6, 120}, {9, 3}, {23, 116}}});
    bindActions({TorvyMotionTable, 136, "___FENNO_ACTIONS", 68, {}, {135}, {}, 89, &CharacterProgramActions[0]});
    bindActions({BrakklodMotionTable, 115, "___BRAKKLOD_ACTIONS", 73, {100, 101, 102}, {114}, {39, 40}, 36,
                 &CharacterProgramActions[1]});
    bindActions({RynMotionTable, 102, "___RYN_ACTIONS", 78, {}, {}, {}, 76, &CharacterProgramActions[2]});
    bindActions({GubMotionTable, 105, "___GUB_ACTIONS", 73, {}, {}, {50, 51, 52, 53, 54, 77, 79, 81, 82, 83, 84, 85}, 96,
                 &CharacterProgramActions[4]});
    bindActions({Q702MotionTable, 91, "___Q702_ACTIONS", 77, {}, {}, {}, 72, &CharacterProgramActions[3]});
    LinkCharacterMotionTables();

    const std::initializer_list<int8_t> joinModes = {kJoinBTakesA, kJoinMidpoint, kJoinATakesB};
    fillJoins(ZibexPlayerJoins,
              {"___ZIBEX_OBJECTS", {0, kZibexSecondJoinTree}, 29, joinModes, {0, 1, 2, 2, 3, 3, 4}});
    fillJoins(ZibexPlayerJoinsSecond, {"___ZIBEX_OBJECTS", {0}, 0, joinModes, {0, 1, 2, 3, 4, 2, 3}});
    fillJoins(ZibexActorJoins, {"___ZIBEX_OBJECTS", {0}, 15, joinModes, {}});
    fillJoins(TorvyPlayerJoins, {"___FENNO_OBJECTS", {0, 1}, 24, joinModes, {0, 1, 2, 3, 4}});
    fillJoins(TorvyActorJoins, {"___FENNO_OBJECTS", {0, 1}, 24, joinModes, {}});
    fillJoins(BrakklodPlayerJoins, {"___BRAKKLOD_OBJECTS", {0, 1}, 24, joinModes, {0, 1, 2, 3, 4}});
    fillJoins(BrakklodActorJoins, {"___BRAKKLOD_OBJECTS", {0, 1}, 24, joinModes, {}});
    fillJoins(RynPlayerJoins, {"___RYN_OBJECTS", {0}, 12, joinModes, {0, 1, 2, 3, 4}});
    fillJoins(RynActorJoins, {"___RYN_OBJECTS", {0}, 12, joinModes, {}});
    fillJoins(GubPlayerJoins, {"___GUB_OBJECTS", {0}, 10, {kJoinMidpoint, kJoinBTakesA}, {0, 1, 2, 3, 4, 5}});
    fillJoins(Q702PlayerJoins, {"___Q702_OBJECTS", {0}, 0, joinModes, {0, 1, 2, 3}});

    bind(ZibexNodeTriple.nodes, "___ZIBEX_OBJECTS", kZibexHeadNodes);
    bind(TorvyNodeTriples[0].nodes, "___FENNO_OBJECTS", kTorvyHeadNodes);
    bind(TorvyNodeTriples[1].nodes, "___FENNO_OBJECTS", kTorvySecondHeadNodes);
    bind(BrakklodNodeTriple.nodes, "___BRAKKLOD_OBJECTS", kBrakklodHeadNodes);
    bind(RynNodeTriple.nodes, "___RYN_OBJECTS", kRynHeadNodes);
    bind(GubNodeTriple.nodes, "___GUB_OBJECTS", kGubHeadNodes);
    bind(ZibexModelLists[0], "___ZIBEX_MODELS", kZibexRightShinMorph);
    bind(ZibexModelLists[1], "___ZIBEX_MODELS", kZibexLeftShinMorph);
    bind(ZibexModelLists[2], "___ZIBEX_MODELS", {9, 8, 9, 8});
    bind(BrakklodModelList, "___BRAKKLOD_MODELS", kBrakklodSwayModels);
    bind(GubModelPair, "___GUB_MODELS", {1, 0});
    bind(ZibexBoardActions, "___ZIBEX_ACTIONS",
         {kNone, 77, 78, 80, 79, 73, 74, 75, 76, 81, 82, kNone, kNone, kNone, 83, 84, 112, 112, 85, 110, 111, 86,
          kNone});
    bind(TorvyBoardActions, "___FENNO_ACTIONS",
         {kNone, 107, 107, 102, 101, 106, 103, 105, 104, kNone, 100, kNone, kNone, kNone, 108, 109, 107, 107, 107, 107,
          kNone});
    bind(GubLureTrees, "___GUB_OBJECTS", kGubLureTrees);
    bind(Q702PartList, "___Q702_OBJECTS", {7, 8, 9, 10, 11, 14, 15, 16, 17, kNone});
}
