#include "core/bind/character_tables.h"

#include <cstdint>
#include <initializer_list>
#include <iterator>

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

// One motion table: rows take action element r of the character's export
// unless a row says otherwise; rows loop into themselves at blend 0.25 and
// frame step 1.0 unless given.
struct Row {
    int row;
    int action; // element, or kNone for a row completed later (the program's record: programAction)
    int8_t mode;
    int next;
    float blend;
    float step;
};
constexpr int kSame = -1; // next motion: the row itself

struct MotionTableSpec {
    MotionTableEntry* table;
    int rows;
    const char* actions;
    uint8_t nodeNumber;
    std::initializer_list<int> otherNodeRows; // rows with nodeNumber + 1
    std::initializer_list<int> singleNodeRows; // rows posing node 0 and 1 only
    std::initializer_list<int> nullRows;
    int programActionRow;
    Action* programAction;
};

void applyRows(const MotionTableSpec& s, std::initializer_list<Row> rows) {
    for (const Row& row : rows) {
        MotionTableEntry& e = s.table[row.row];
        if (row.action >= 0) e.action = DataExport<Action>(DataModule::Chr, s.actions, static_cast<uint32_t>(row.action));
        e.playMode = row.mode;
        e.nextMotion = static_cast<uint16_t>(row.next == kSame ? row.row : row.next);
        e.blendStep = row.blend;
        e.frameStep = row.step;
    }
}

void fillMotionTable(const MotionTableSpec& s, std::initializer_list<Row> rows) {
    for (int r = 0; r < s.rows; ++r) {
        s.table[r] = {DataExport<Action>(DataModule::Chr, s.actions, static_cast<uint32_t>(r)), s.nodeNumber,
                      kMotionLoop, static_cast<uint16_t>(r), 0.25f, 1.0f};
    }
    applyRows(s, rows);
    for (int r : s.otherNodeRows) s.table[r].nodeNumber = static_cast<uint8_t>(s.nodeNumber + 1);
    for (int r : s.singleNodeRows) s.table[r].nodeNumber = 1;
    for (int r : s.nullRows) s.table[r].action = nullptr;
    if (s.programAction != nullptr) s.table[s.programActionRow].action = s.programAction;
}

// Rows 0-16 of the Zibex, Torvy, Brakklod and Ryn tables; the arguments are
// where the four differ.
void standardRows(const MotionTableSpec& s, std::initializer_list<Row> own, float row14Step, float row16Blend) {
    fillMotionTable(s, {
                           {0, kNone, kMotionLoop, kSame, 0.0625f, 1.0f},
                           {1, kNone, kMotionOnceThenNext, 2, 0.25f, 1.0f},
                           {3, kNone, kMotionOnceThenNext, 0, 0.25f, 1.0f},
                           {4, kNone, kMotionOnceThenNext, 5, 0.25f, 1.0f},
                           {5, kNone, kMotionOnceThenNext, 6, 0.25f, 1.0f},
                           {6, kNone, kMotionBackwardsThenNext, 0, 0.25f, 1.0f},
                           {9, kNone, kMotionLoopAtSpeed, kSame, 0.25f, 3.4f},
                           {10, kNone, kMotionLoopAtSpeed, kSame, 0.25f, 1.4f},
                           {11, kNone, kMotionLoopAtSpeed, kSame, 0.25f, 1.0f},
                           {12, kNone, kMotionLoopAtSpeed, kSame, 0.25f, 1.0f},
                           {13, kNone, kMotionLoopAtSpeed, kSame, 0.25f, 1.0f},
                           {14, kNone, kMotionLoopAtStep, kSame, 0.25f, row14Step},
                           {15, kNone, kMotionLoopAtSpeed, kSame, 0.25f, 0.7f},
                           {16, kNone, kMotionLoop, kSame, row16Blend, 1.0f},
                       });
    applyRows(s, own);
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

const VertexJoinPair* const JoinPairArrays[6] = {kPairs4, kPairs6, kPairs7, kPairs8, kPairs9, kPairs11};
const uint8_t JoinPairCounts[6] = {4, 6, 7, 8, 9, 11};

void BindCharacterTables() {
    // The rows that pair a whole body with a motion of the program.
    const char* const bodies[5] = {"___FENNO_OBJECTS", "___BRAKKLOD_OBJECTS", "___RYN_OBJECTS", "___Q702_OBJECTS",
                                   "___GUB_OBJECTS"};
    for (int i = 0; i < 5; ++i) CharacterProgramActions[i] = {object(bodies[i], 0), ProgramMotion(i)};

    standardRows({ZibexMotionTable, 147, "___ZIBEX_ACTIONS", 73, {110, 111, 112, 113}, {145, 146}, {75, 76}, 0,
                  nullptr},
                 {
                     {0, 1, kMotionLoop, kSame, 0.0625f, 0.5f},
                     {1, 122, kMotionOnceThenNext, 2, 0.25f, 0.25f},
                     {3, 2, kMotionOnceThenNext, 0, 0.25f, 1.0f},
                     {6, 120, kMotionBackwardsThenNext, 0, 0.25f, 0.25f},
                     {9, 3, kMotionLoopAtStep, kSame, 0.25f, 3.4f},
                     {10, kNone, kMotionLoopAtStep, kSame, 0.25f, 1.4f},
                     {11, kNone, kMotionLoopAtStep, kSame, 0.25f, 0.8f},
                     {12, kNone, kMotionLoopAtStep, kSame, 0.25f, 0.5f},
                     {13, kNone, kMotionLoopAtSpeed, kSame, 0.5f, 0.5f},
                     {14, kNone, kMotionLoopAtStep, kSame, 0.25f, 0.2f},
                     {23, 116, kMotionOnceHold, kSame, 1.0f, 1.0f},
                 },
                 0.2f, 0.25f);
    standardRows({TorvyMotionTable, 136, "___FENNO_ACTIONS", 68, {}, {135}, {}, 89, &CharacterProgramActions[0]}, {},
                 0.4f, 0.5f);
    standardRows({BrakklodMotionTable, 115, "___BRAKKLOD_ACTIONS", 73, {100, 101, 102}, {114}, {39, 40}, 36,
                  &CharacterProgramActions[1]},
                 {}, 0.2f, 0.5f);
    // Her bounce, form change, swing, spin, running smash and airborne swing
    // play as chains of once-through motions.
    constexpr int8_t once = kMotionOnceThenNext;
    standardRows({RynMotionTable, 102, "___RYN_ACTIONS", 78, {}, {}, {}, 76, &CharacterProgramActions[2]},
                 {{30, kNone, once, 31, 0.25f, 1.0f}, {31, kNone, once, 0, 0.25f, 1.0f},
                  {38, kNone, once, 0, 0.25f, 1.0f}, {41, kNone, kMotionOnceHold, kSame, 0.25f, 1.0f},
                  {85, kNone, once, 86, 0.25f, 1.0f}, {86, kNone, once, 87, 0.25f, 1.0f},
                  {87, kNone, once, 0, 0.25f, 1.0f}, {88, kNone, once, 89, 0.25f, 1.0f},
                  {89, kNone, kMotionLoopAtSpeed, kSame, 0.25f, 1.0f}, {90, kNone, kMotionLoopAtSpeed, kSame, 0.25f, 1.0f},
                  {93, kNone, once, 94, 0.25f, 1.0f}, {94, kNone, once, 95, 0.25f, 1.0f},
                  {95, kNone, once, 96, 0.25f, 1.0f}, {96, kNone, once, 97, 0.25f, 1.0f},
                  {97, kNone, once, 98, 0.25f, 1.0f}, {98, kNone, once, 0, 0.25f, 1.0f},
                  {99, kNone, once, 100, 0.25f, 1.0f}, {101, kNone, once, 0, 0.25f, 1.0f}},
                 0.2f, 0.25f);
    fillMotionTable({GubMotionTable, 105, "___GUB_ACTIONS", 73, {}, {}, {50, 51, 52, 53, 54, 77, 79, 81, 82, 83, 84, 85},
                     96, &CharacterProgramActions[4]},
                    {
                        {0, kNone, kMotionLoop, kSame, 0.0625f, 1.0f},
                        {7, kNone, kMotionLoopAtSpeed, kSame, 0.25f, 2.0f},
                        {8, kNone, kMotionLoopAtSpeed, kSame, 0.25f, 1.4f},
                        {9, kNone, kMotionLoopAtSpeed, kSame, 0.25f, 0.8f},
                        {10, kNone, kMotionLoopAtSpeed, kSame, 0.25f, 0.5f},
                        {11, kNone, kMotionLoopAtSpeed, kSame, 0.25f, 0.5f},
                        // The rod: the swing and the quick swing play once
                        // into the stand; the ready pose and the cast hold
                        // their last frame; a twitch plays once back into
                        // the cast's held pose.
                        {49, kNone, kMotionOnceThenNext, 0, 0.25f, 1.0f},
                        {52, kNone, kMotionOnceHold, kSame, 0.25f, 1.0f},
                        {53, kNone, kMotionOnceHold, kSame, 0.25f, 1.0f},
                        {54, kNone, kMotionOnceThenNext, 0, 0.25f, 1.0f},
                        {55, kNone, kMotionOnceThenNext, 53, 0.25f, 1.0f},
                        {56, kNone, kMotionOnceThenNext, 53, 0.25f, 1.0f},
                        {57, kNone, kMotionOnceThenNext, 53, 0.25f, 1.0f},
                        {58, kNone, kMotionOnceThenNext, 53, 0.25f, 1.0f},
                        {59, kNone, kMotionOnceThenNext, 53, 0.25f, 1.0f},
                    });
    fillMotionTable({Q702MotionTable, 91, "___Q702_ACTIONS", 77, {}, {}, {}, 72, &CharacterProgramActions[3]},
                    {
                        {0, kNone, kMotionLoop, kSame, 0.0625f, 1.0f},
                        {1, kNone, kMotionLoopAtSpeed, kSame, 0.25f, 0.3f},
                        {2, kNone, kMotionLoopAtSpeed, kSame, 0.25f, 0.3f},
                        {4, kNone, kMotionLoopAtSpeed, kSame, 0.25f, 0.3f},
                        {5, kNone, kMotionLoopAtSpeed, kSame, 0.25f, 0.3f},
                    });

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
