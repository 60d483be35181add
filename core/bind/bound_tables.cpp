#include "core/bind/bound_tables.h"

#include <initializer_list>
#include <iterator>

#include "core/bind/data_modules.h"
#include "core/bind/land_records.h"
#include "core/bind/program_data.h"
#include "core/settings.h"

LandTable* LandTableSlots[kLandLevelCount * kLandActCount];
EventTexPacks BoundEventTexPacks[kBoundEventPackLists];
FieldPersonKind OrlumbraPeopleKinds[8];
FieldPersonKind SkarnholdOutsidePeopleKinds[8];
FieldPersonKind VellgrovePeopleKinds[10];
FieldPersonKind SkarnholdInsidePeopleKinds[1];
FieldPersonKind PastPeopleKinds[9];
TreeWithTexlist StageObjectCharacterTrees[18];
Action* Q702TargetEffectActions[6];
SkarnholdInsideModelTable SkarnholdInsideModels;
SkarnholdInsideModelTable HammerGameModels;
VertexJoinEntry Murko0Joins[18];
MotionTableEntry Murko0MotionTable[18];
ObjectNode* Murko0NodeListA[7];
ObjectNode* Murko0NodeListB[24];
Action OrlumbraPeopleActions[2];
FieldModelRecord OrlumbraFieldModels[5];
ObjectNode* OrlumbraFieldNodes[15];
FieldObjectRecord OrlumbraFieldObjects[4][4];
ObjectNode* OrlumbraFieldObjectList[47];
Action* OrlumbraFieldActions[3];
ObjectNode* OrlumbraFieldObjectTail[13];
VertexJoinEntry VellgroveGubJoins[9];
Action VellgrovePeopleActions[2];
NodeWithBytes VellgroveFieldNodes[14];
VellgrovePeopleTable VellgrovePeople;
PastFieldTable PastField;
Action PastFieldAction;
Action LoadingScreenActions[7];
Action* AdventureMenuActions[12];
Action CartRaceActions[5];
Action RobotBossActions[3][3];
Action EventObjectActions[kEventObjectActionCount];
Action EventExtraActions[2];
EventBrakklodRecord EventBrakklod;
ObjectNode* EventScriptNodes[kEventNodeCount];
int16_t GardenScreenPositions[2];
float JackorraScreenPairs[2][2];

namespace {

constexpr DataModule kChr = DataModule::Chr;
constexpr DataModule kDad00 = DataModule::Dad00;
constexpr DataModule kZor01 = DataModule::Zor01;
constexpr DataModule kZev01O = DataModule::Zev01O;
constexpr DataModule kDoz02 = DataModule::Doz02;
constexpr DataModule kDiv03 = DataModule::Div03;
constexpr DataModule kMurko = DataModule::BossMurko0;
constexpr int kNull = -1; // a null entry of a list

template <class T>
T* get(DataModule module, const char* exportName, int k) {
    return k == kNull ? nullptr : DataExport<T>(module, exportName, static_cast<uint32_t>(k));
}

// A list of elements of one export, kNull for the null entries; the list
// must fill the table.
template <class T, size_t N>
void bindList(T* (&out)[N], DataModule module, const char* exportName, std::initializer_list<int> elements) {
    if (elements.size() != N) StopForDataModules(std::string("a bound list of the program does not fill its table: ") + exportName);
    size_t i = 0;
    for (int k : elements) out[i++] = get<T>(module, exportName, k);
}

ObjectNode* body(const char* objects) { return get<ObjectNode>(kChr, objects, 0); }

// Program texture lists of the characters by their pack names.
TexList* own(const char* pack) {
    TexList* list = ProgramTexlist(pack);
    if (list == nullptr) StopForDataModules(std::string("no program texture list for the pack ") + pack);
    return list;
}

// ---- Land tables ----------------------------------------------------------

void setLand(int level, int act, LandTable* table) { LandTableSlots[level * kLandActCount + act] = table; }

// ---- Event texture packs --------------------------------------------------

constexpr int kMaxEventPacks = 22;
TexPackTableEntry eventPacks[kBoundEventPackLists][kMaxEventPacks + 1];

struct EventPackSource {
    const char* name;
    int library; // 0 program, 1 B0, 2 P0, 3 P1
};
constexpr EventPackSource kGemPacks[] = {{"GEM_BLUE", 0},  {"GEM_GREEN", 0},  {"GEM_PURPLE", 0}, {"GEM_SKY", 0},
                                         {"GEM_RED", 0},   {"M_EM_WHITE", 0}, {"GEM_YELLOW", 0}};
constexpr EventPackSource kGems = {nullptr, -1}; // the seven gem packs in their order

struct EventPackList {
    uint16_t event;
    std::initializer_list<EventPackSource> packs;
};

TexList* eventPackList(const EventPackSource& p) {
    switch (p.library) {
    case 1: return get<TexList>(kMurko, "___BOSSMURKO0_TEXLISTS", 0);
    case 2: return get<TexList>(kDiv03, "___DIV03_TEXLISTS", 0);
    case 3: return get<TexList>(kDiv03, "___DIV03_TEXLISTS", 1);
    default: return own(p.name);
    }
}

// ---- Shared record builders -----------------------------------------------

FieldPersonKind person(int16_t kind, TexList* texlist, Action* action, VertexJoinEntry* joins = nullptr,
                       int32_t joinCount = 0) {
    return {kind, texlist, action, 10.0f, 16.0f, {1, 0, 0, 0}, 0xA000, 4.0f, 8.0f, joins, joinCount};
}

Action programAction(int tree, int motion) { return {ProgramTree(tree), ProgramMotion(motion)}; }
Action programActions[6];

void motionSet(PeopleMotionSet& set, DataModule module, const char* motions, std::initializer_list<int> elements,
               std::initializer_list<float> speeds, uint8_t kind) {
    size_t i = 0;
    for (int k : elements) {
        set.motions[i] = {get<Motion>(module, motions, k), speeds.begin()[i % speeds.size()]};
        ++i;
    }
    set.sizes[0] = 5.0f;
    set.sizes[1] = 12.0f;
    set.sizes[2] = 1.0f;
    set.kinds[0] = kind;
}

void bindSkarnholdInside(SkarnholdInsideModelTable& t) {
    const char* models = "___ZEV01O_MODELS";
    bindList(t.upper, kZev01O, models, {8, 9, 10, 11, 12, 13, 14, 15, 16, kNull});
    bindList(t.lower, kZev01O, models, {0, 1, 2, 3, 4, 5, 6, 7, kNull});
    const int groups[3][3] = {{2, 2, 5}, {1, 1, 4}, {0, 0, 3}};
    for (int g = 0; g < 3; ++g) {
        t.groups[g] = {get<ObjectNode>(kZev01O, "___ZEV01O_OBJECTS", groups[g][0]),
                       {get<Motion>(kZev01O, "___ZEV01O_MOTIONS", groups[g][1]),
                        get<Motion>(kZev01O, "___ZEV01O_MOTIONS", groups[g][2])},
                       nullptr};
    }
    bindList(t.third, kZev01O, models, {17, 18, 19, 20, 21, 22, 23, 24, 25, kNull});
}

// A fixed walk from a tree's root: 's' the sibling, 'c' the child.
ObjectNode* walk(ObjectNode* root, const char* path) {
    ObjectNode* n = root;
    for (const char* p = path; *p != '\0' && n != nullptr; ++p) n = *p == 's' ? n->sibling : n->child;
    if (n == nullptr) StopForDataModules(std::string("a node walk of the program leaves its tree: ") + path);
    return n;
}

} // namespace

TexPackTableEntry* FindBoundEventTexPacks(uint16_t event) {
    for (const EventTexPacks& e : BoundEventTexPacks) {
        if (e.event == event && e.packs != nullptr) return e.packs;
    }
    return nullptr;
}

// The program's own tables are set with or without the libraries; the
// libraries' only when they are loaded.
void BindLevelLandTables() {
    for (int level = 15; level < kLandLevelCount; ++level) {
        for (int act = 0; act < kLandActCount; ++act) setLand(level, act, nullptr);
    }
    int program = 0;
    for (int level : {16, 17, 18, 19, 20, 21, 22, 23, 24, 25}) setLand(level, 0, ProgramLandTable(program++));
    setLand(18, 1, ProgramLandTable(program++));
    for (int act = 0; act < 6; ++act) setLand(35, act, ProgramLandTable(program++));
    LandTable* dunmarro = ProgramLandTable(program);
    setLand(38, 0, dunmarro);
    setLand(38, 1, dunmarro);
    if (!AreDataModulesLoaded()) return;

    setLand(15, 0, get<LandTable>(kMurko, "___LANDTABLEBOSSMURKO0", 0));
    for (int act = 0; act < 6; ++act) {
        for (int level : {26, 27, 28}) setLand(level, act, get<LandTable>(kDad00, "___LANDTABLEVG", act));
        setLand(29, act, get<LandTable>(kZor01, "___LANDTABLESK", act));
        setLand(32, act, get<LandTable>(kZev01O, "___LANDTABLESK", act));
    }
    for (int act = 0; act < 4; ++act) setLand(33, act, get<LandTable>(kDoz02, "___LANDTABLEOL", act));
    for (int act = 0; act < 3; ++act) setLand(34, act, get<LandTable>(kDiv03, "___LANDTABLEPAST", act));
}

void BindEventTexPackLists() {
    const EventPackList lists[kBoundEventPackLists] = {
        {0x008, {{"FENNO", 0}, {"GEM_PURPLE", 0}, {"EV_GRAXMOBLE0", 0}, {"MGHAND", 0}, {"MURKO0", 1},
                 {"EV_MURKO1", 0}, {"EV_MURKO0_MANJU", 0}, {"MURKO_SURFACE", 0}}},
        {0x022, {{"OSSRA", 0}, {"EV_ALIFE", 2}}},
        {0x034, {{"GEM_PURPLE", 0}, {"EV_GRAXMOBLE0", 0}, {"MGHAND", 0}, {"ZIBEX", 0}, {"MURKO0", 1},
                 {"EV_MURKO1", 0}, {"EV_MURKO0_MANJU", 0}, {"MURKO_SURFACE", 0}}},
        {0x068, {{"OSSRA", 0}, {"EV_ALIFE", 2}, {"WAVE7_WA", 0}, {"MURKO0", 1}, {"EV_MURKO0_MANJU", 0},
                 {"MURKO_SURFACE", 0}}},
        {0x080, {{"EV_SKCLOUD", 0}, {"MURKO0", 1}, {"EV_MURKO0_MANJU", 0}, {"MURKO_SURFACE", 0}}},
        {0x085, {{"EV_K_PATYA", 3}, {"OSSRA", 0}}},
        {0x08F, {{"EV_ALIFE", 2}, {"OSSRA", 0}, {"WAVE7_WA", 0}}},
        {0x0BA, {{"WAVE7_WA", 0}, {"OSSRA", 0}, {"EV_ALIFE", 2}}},
        {0x0D0, {{"SHAPE_FROG", 0}, {"GEM_YELLOW", 0}, {"MURKO0", 1}, {"EV_MURKO0_MANJU", 0}, {"MURKO_SURFACE", 0}}},
        {0x0F7, {{"EV_K_PATYA", 3}, {"BRAKKLOD_NORMAL", 0}, {"BRAKKLOD_LONG", 0}, {"BRAKKLOD_DEBU", 0}, kGems,
                 {"EV_ALIFE", 2}, {"OSSRA", 0}, {"WAVE7_WA", 0}}},
        {0x0FE, {{"MURKO0", 1}, {"OSSRA", 0}, {"EV_ALIFE", 2}, {"FENNO", 0}, {"BRAKKLOD", 0}, {"EV_GRAXMOBLE0", 0},
                 {"LAST1A_RUSHVANE_A", 0}, {"WING_P", 0}, {"GUB", 0}, {"RYN", 0}}},
        {0x160, {{"MURKO0", 1}, {"EV_MURKO0_MANJU", 0}, {"MURKO_SURFACE", 0}, {"EV_K_PATYA", 3},
                 {"BRAKKLOD_NORMAL", 0}, {"BRAKKLOD_LONG", 0}, {"BRAKKLOD_DEBU", 0}, {"EV_ALIFE", 2}, {"OSSRA", 0},
                 kGems}},
    };
    for (int l = 0; l < kBoundEventPackLists; ++l) {
        int n = 0;
        for (const EventPackSource& p : lists[l].packs) {
            if (p.library == kGems.library) {
                for (const EventPackSource& gem : kGemPacks) eventPacks[l][n++] = {gem.name, eventPackList(gem)};
            } else {
                eventPacks[l][n++] = {p.name, eventPackList(p)};
            }
        }
        eventPacks[l][n] = {nullptr, nullptr};
        BoundEventTexPacks[l] = {lists[l].event, eventPacks[l]};
    }
}

void BindFieldPeopleKinds() {
    for (int i = 0; i < 6; ++i) programActions[i] = programAction(i, 10 + i);
    Action* zibex = get<Action>(kChr, "___ZIBEX_ACTIONS", 1);
    Action* torvy = get<Action>(kChr, "___FENNO_ACTIONS", 79);
    Action* brakklod = get<Action>(kChr, "___BRAKKLOD_ACTIONS", 82);
    Action* gub = get<Action>(kChr, "___GUB_ACTIONS", 23);
    Action* ryn = get<Action>(kChr, "___RYN_ACTIONS", 69);
    Action* q702 = get<Action>(kChr, "___Q702_ACTIONS", 0);
    OrlumbraPeopleActions[0] = {get<ObjectNode>(kDoz02, "___DOZ02_OBJECTS", 107), nullptr};
    OrlumbraPeopleActions[1] = {body("___BRAKKLOD_OBJECTS"), ProgramMotion(20)};
    VellgrovePeopleActions[0] = {body("___ZIBEX_OBJECTS"), ProgramMotion(21)};
    VellgrovePeopleActions[1] = {body("___FENNO_OBJECTS"), ProgramMotion(22)};

    const FieldPersonKind characters[6] = {
        person(0, own("ZIBEX"), zibex, ZibexActorJoins, 15),
        person(2, own("FENNO"), torvy, TorvyActorJoins, 24),
        person(3, own("BRAKKLOD"), brakklod, BrakklodActorJoins, 24),
        person(5, own("RYN"), ryn, RynActorJoins, 12),
        person(6, own("Q702"), q702),
        person(7, own("GUB"), gub),
    };
    const FieldPersonKind graxol = person(1, own("GRAXOL"), &programActions[0]);
    OrlumbraPeopleKinds[0] = characters[0];
    OrlumbraPeopleKinds[1] = characters[1];
    OrlumbraPeopleKinds[2] = characters[2];
    OrlumbraPeopleKinds[3] = characters[5];
    OrlumbraPeopleKinds[4] = graxol;
    OrlumbraPeopleKinds[5] = person(3, own("BRAKKLOD"), &OrlumbraPeopleActions[1], BrakklodActorJoins, 24);
    OrlumbraPeopleKinds[6] = person(1, own("GRAXOL"), &programActions[1]);
    OrlumbraPeopleKinds[7] = person(-2, get<TexList>(kDoz02, "___DOZ02_TEXLISTS", 21), &OrlumbraPeopleActions[0]);

    for (int i = 0; i < 6; ++i) SkarnholdOutsidePeopleKinds[i] = characters[i];
    SkarnholdOutsidePeopleKinds[6] = person(-9, nullptr, &programActions[2]);
    SkarnholdOutsidePeopleKinds[7] = person(-10, nullptr, &programActions[3]);

    for (int i = 0; i < 6; ++i) VellgrovePeopleKinds[i] = characters[i];
    VellgrovePeopleKinds[6] = person(7, own("GUB"), &programActions[4]);
    VellgrovePeopleKinds[7] = person(0, own("ZIBEX"), &VellgrovePeopleActions[0], ZibexActorJoins, 15);
    VellgrovePeopleKinds[8] = person(2, own("FENNO"), &VellgrovePeopleActions[1], TorvyActorJoins, 24);
    VellgrovePeopleKinds[9] = graxol;

    SkarnholdInsidePeopleKinds[0] = characters[4];

    const char* pastActions = "___DIV03_ACTIONS";
    const char* pastLists = "___DIV03_TEXLISTS";
    auto past = [&](int16_t kind, int action, int list) {
        return person(kind, get<TexList>(kDiv03, pastLists, list), get<Action>(kDiv03, pastActions, action));
    };
    PastPeopleKinds[0] = past(-1, 7, 1);
    PastPeopleKinds[1] = past(-2, 0, 0);
    PastPeopleKinds[2] = past(-2, 1, 0);
    PastPeopleKinds[3] = past(-2, 2, 0);
    PastPeopleKinds[4] = person(4, own("OSSRA"), &programActions[5]);
    PastPeopleKinds[5] = person(4, own("OSSRA"), get<Action>(kDiv03, pastActions, 3));
    PastPeopleKinds[6] = past(-1, 6, 3);
    PastPeopleKinds[7] = past(-1, 4, 3);
    PastPeopleKinds[8] = past(-1, 5, 3);
}

// The character trees beside the stage objects (several modules), each
// with its character's list, the Q-702 target effect and the Skarnhold inside models.
static void bindCharacterTrees() {
    const struct {
        DataModule module;
        const char* exportName;
        int k;
        const char* pack;
    } trees[18] = {
        {kChr, "___ZIBEX_OBJECTS", 64, "ZIBEX"},  {kChr, "___ZIBEX_OBJECTS", 65, "ZIBEX"},
        {kChr, nullptr, kNull, nullptr},          {kChr, nullptr, 0, "FENNO"},
        {kDiv03, "___DIV03_OBJECTS", 31, "FENNO"}, {kDoz02, "___DOZ02_OBJECTS", 116, "BRAKKLOD"},
        {kDoz02, "___DOZ02_OBJECTS", 117, "BRAKKLOD"}, {kZev01O, "___ZEV01O_OBJECTS", 49, "RYN"},
        {kZev01O, "___ZEV01O_OBJECTS", 49, "RYN"}, {kZev01O, "___ZEV01O_OBJECTS", 41, "Q702"},
        {kZev01O, "___ZEV01O_OBJECTS", 42, "Q702"}, {kChr, "___GUB_OBJECTS", 19, "GUB"},
        {kDoz02, "___DOZ02_OBJECTS", 115, "GUB"},  {kChr, "___GUB_OBJECTS", 37, "GUB"},
        {kChr, "___GUB_OBJECTS", 39, "GUB"},      {kChr, "___GUB_OBJECTS", 38, "GUB"},
        {kChr, "___GUB_OBJECTS", 40, "GUB"},      {kChr, "___GUB_OBJECTS", 41, "GUB"},
    };
    for (int i = 0; i < 18; ++i) {
        const auto& t = trees[i];
        if (t.pack == nullptr) {
            StageObjectCharacterTrees[i] = {nullptr, nullptr};
            continue;
        }
        ObjectNode* object = t.exportName == nullptr ? ProgramTree(6) : get<ObjectNode>(t.module, t.exportName, t.k);
        StageObjectCharacterTrees[i] = {object, own(t.pack)};
    }
    bindList(Q702TargetEffectActions, kChr, "___Q702_ACTIONS", {8, 7, 9, 10, 11, 12});
    bindSkarnholdInside(SkarnholdInsideModels);
    bindSkarnholdInside(HammerGameModels);
}

// The first Murko's module.
static void bindMurkoModels() {
    // The first Murko's join list and motion table.
    const char* murkoObjects = "___BOSSMURKO0_OBJECTS";
    ObjectNode* murkoBase = get<ObjectNode>(kMurko, murkoObjects, 33);
    for (int j = 0; j < 17; ++j) {
        Murko0Joins[j] = {murkoBase, get<ObjectNode>(kMurko, murkoObjects, 1 + j), get<ObjectNode>(kMurko, murkoObjects, 2 + j),
                          JoinPairCounts[j % 6], kJoinMidpoint, 0, 0, nullptr, JoinPairArrays[j % 6]};
    }
    Murko0Joins[17] = {};
    const int murkoActions[18] = {15, 13, 16, 0, 1, 2, 6, 7, 8, 9, 12, 3, 10, 11, 4, 5, 14, 4};
    for (int r = 0; r < 18; ++r) {
        Murko0MotionTable[r] = {get<Action>(kMurko, "___BOSSMURKO0_ACTIONS", murkoActions[r]), 40, kMotionLoop,
                                static_cast<uint16_t>(r), 0.25f, 1.0f};
    }
    bindList(Murko0NodeListA, kMurko, murkoObjects, {20, 21, 22, 23, 25, 34, kNull});
    bindList(Murko0NodeListB, kMurko, murkoObjects,
             {7, 6, 20, 21, 22, 23, 25, 8, 9, 10, 11, 13, 5, 28, 29, 30, 31, 32, 15, 16, 17, 18, 19, kNull});
}

// Orlumbra's module.
static void bindOrlumbraModels() {
    const int fieldModels[5] = {19, 20, 21, 22, 18};
    const uint32_t fieldValues[5] = {48, 32, 14, 50, 126};
    for (int i = 0; i < 5; ++i) {
        OrlumbraFieldModels[i] = {get<Model>(kDoz02, "___DOZ02_MODELS", fieldModels[i]),
                                  {fieldValues[0], fieldValues[1], fieldValues[2], fieldValues[3], fieldValues[4]},
                                  static_cast<uint32_t>(i & 1)};
    }
    OrlumbraFieldNodes[0] = get<ObjectNode>(kDoz02, "___DOZ02OL01_OBJECTS", 99);
    OrlumbraFieldNodes[1] = get<ObjectNode>(kDoz02, "___DOZ02OL01_OBJECTS", 116);
    for (int i = 0; i < 9; ++i) OrlumbraFieldNodes[2 + i] = get<ObjectNode>(kDoz02, "___DOZ02_OBJECTS", 119 + i);
    const int ol00[4] = {123, 124, 208, 209};
    for (int i = 0; i < 4; ++i) OrlumbraFieldNodes[11 + i] = get<ObjectNode>(kDoz02, "___DOZ02OL00_OBJECTS", ol00[i]);

    static const Vec3 blockPoints[4][2] = {{{0, 0, 0}, {10, 0, 0}}, {{0, 0, 10}, {10, 0, 10}},
                                           {{-10, 0, 0}, {0, 0, 0}}, {{0, 5, 0}, {0, 15, 0}}};
    const struct {
        int object, action;
        uint32_t kind;
    } blockRecords[4] = {{88, 29, 1}, {76, 28, 2}, {96, kNull, 7}, {97, kNull, 8}};
    for (int b = 0; b < 4; ++b) {
        for (int r = 0; r < 4; ++r) {
            OrlumbraFieldObjects[b][r] = {get<ObjectNode>(kDoz02, "___DOZ02_OBJECTS", blockRecords[r].object),
                                          get<Action>(kDoz02, "___DOZ02_ACTIONS", blockRecords[r].action),
                                          blockRecords[r].kind, blockPoints[b], {}};
        }
    }
    bindList(OrlumbraFieldObjectList, kDoz02, "___DOZ02_OBJECTS",
             {0,     1,   2,     3,     77,    kNull, 78,    kNull, 79,    kNull, 80,    kNull, 86,    86,    kNull, 74,
              74,    kNull, 92,  92,    kNull, 94,    94,    103,   kNull, 104,   kNull, 105,   kNull, 108,   kNull, 109,
              kNull, 101, kNull, 102,   kNull, 106,   kNull, 107,   kNull, 110,   kNull, 112,   kNull, 111,   kNull});
    bindList(OrlumbraFieldActions, kDoz02, "___DOZ02_ACTIONS", {12, 13, 14});
    bindList(OrlumbraFieldObjectTail, kDoz02, "___DOZ02_OBJECTS",
             {27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 41, 40});
}

// Vellgrove's module.
static void bindVellgroveModels() {
    const int gubPairs[8][2] = {{2, 3}, {3, 4}, {6, 7}, {7, 8}, {14, 15}, {10, 11}, {16, 17}, {12, 13}};
    for (int j = 0; j < 8; ++j) {
        VellgroveGubJoins[j] = {body("___GUB_OBJECTS"), get<ObjectNode>(kChr, "___GUB_OBJECTS", gubPairs[j][0]),
                                get<ObjectNode>(kChr, "___GUB_OBJECTS", gubPairs[j][1]), JoinPairCounts[j % 6],
                                kJoinMidpoint, 0, 0, nullptr, JoinPairArrays[j % 6]};
    }
    VellgroveGubJoins[8] = {};
    const char* const fieldExports[3] = {"___DAD00VG03_OBJECTS", "___DAD00VG02_OBJECTS", "___DAD00VG04_OBJECTS"};
    for (int i = 0; i < 14; ++i) {
        VellgroveFieldNodes[i] = {get<ObjectNode>(kDad00, fieldExports[i % 3], 100 + i),
                                  {static_cast<uint8_t>(i), 1, 0, 0}};
    }
    const struct {
        const char* exportName;
        int count;
    } peopleSources[4] = {{"___DAD00VG00_OBJECTS", 40}, {"___DAD00VG01_OBJECTS", 1}, {"___DAD00VG03_OBJECTS", 63},
                          {"___DAD00VG04_OBJECTS", 2}};
    int n = 0;
    for (const auto& src : peopleSources) {
        for (int k = 0; k < src.count; ++k, ++n) {
            ObjectNode* object = get<ObjectNode>(kDad00, src.exportName, k);
            if (n < 7) {
                VellgrovePeople.first[n] = {object, {static_cast<uint32_t>(n), 0, 1, 0}};
            } else {
                VellgrovePeople.rest[n - 7] = {object, static_cast<uint32_t>(n)};
            }
        }
    }
    const std::initializer_list<int> peopleMotions[6] = {{1, 2, 2, 3, 3, 0, 4},         {6, 6, 7, 8, 9, 5, 10},
                                                         {6, 6, 7, 8, 9, 5, 10},        {12, 13, 14, 15, 16, 11, 17},
                                                         {18, 21, 21, 19, 23, 20, 22}, {25, 28, 28, 26, 29, 24, 27}};
    for (int s = 0; s < 6; ++s) {
        motionSet(VellgrovePeople.motionSets[s], kDad00, "___MODEL_VG_PEOPLE_MOTIONS", peopleMotions[s],
                  {0.5f, 1.0f, 1.0f, 0.333333f, 0.333333f, 0.5f, 1.0f}, static_cast<uint8_t>(s));
    }
    for (int k = 0; k < 26; ++k) {
        VellgrovePeople.models[k] = {get<ObjectNode>(kDad00, "___MODEL_VG_PEOPLE_OBJECTS", k),
                                     get<TexList>(kDad00, "___DAD00_TEXLISTS", 6 + k % 4), static_cast<uint32_t>(k % 6)};
    }
}

// The past's module.
static void bindPastModels() {
    const struct {
        const char* exportName;
        int k;
        uint16_t a;
    } pastNodes[6] = {{"___DIV03PAST01_OBJECTS", 212, 56}, {"___DIV03PAST01_OBJECTS", 211, 56},
                      {"___DIV03PAST01_OBJECTS", 214, 61}, {"___DIV03PAST02_OBJECTS", 210, 56},
                      {"___DIV03PAST02_OBJECTS", 209, 56}, {"___DIV03PAST02_OBJECTS", 212, 61}};
    for (int i = 0; i < 6; ++i) {
        PastField.nodes[i] = {get<ObjectNode>(kDiv03, pastNodes[i].exportName, pastNodes[i].k), {2, 1, 0, 0},
                              pastNodes[i].a, 14};
    }
    bindList(PastField.texlists, kDiv03, "___DIV03_TEXLISTS", {8, 7, 7});
    bindList(PastField.objects, kDiv03, "___DIV03_OBJECTS", {32, 33, 34, 35, 36, 37, 35, 36, 37});
    for (int s = 0; s < 3; ++s) {
        motionSet(PastField.motionSets[s], kDiv03, "___DIV03_MOTIONS", {0, 1, 2, 3, 0, 1, 2}, {0.5f},
                  static_cast<uint8_t>(s));
    }
    const int pastPeople[3] = {6, 3, 5};
    for (int i = 0; i < 3; ++i) {
        PastField.people[i] = {get<ObjectNode>(kDiv03, "___DIV03_OBJECTS", pastPeople[i]), static_cast<uint32_t>(i)};
    }
    PastField.peopleTexlist = get<TexList>(kDiv03, "___DIV03_TEXLISTS", 3);
    bindList(PastField.tail, kDiv03, "___DIV03_OBJECTS", {26, 29, 24, 27, 23, 25, 28});
    PastFieldAction = {body("___FENNO_OBJECTS"), ProgramMotion(23)};
}

// The character module: the front end, the cart race and the robot bosses.
static void bindCharacterActions() {
    const char* const loading[7] = {"___Q702_OBJECTS", "___BRAKKLOD_OBJECTS", "___RYN_OBJECTS", "___ZIBEX_OBJECTS",
                                    "___GUB_OBJECTS",  "___Q702_OBJECTS",     "___FENNO_OBJECTS"};
    for (int i = 0; i < 7; ++i) LoadingScreenActions[i] = {body(loading[i]), ProgramMotion(24 + i)};
    const struct {
        const char* exportName;
        int k;
    } menu[12] = {{"___FENNO_ACTIONS", 17},   {"___FENNO_ACTIONS", 39}, {"___ZIBEX_ACTIONS", 5},
                  {"___ZIBEX_ACTIONS", 100},  {"___BRAKKLOD_ACTIONS", 40}, {"___BRAKKLOD_ACTIONS", 81},
                  {"___Q702_ACTIONS", 2},     {"___GUB_ACTIONS", 16},   {"___GUB_ACTIONS", 29},
                  {"___GUB_ACTIONS", 30},     {"___RYN_ACTIONS", 29},   {"___RYN_ACTIONS", 70}};
    for (int i = 0; i < 12; ++i) AdventureMenuActions[i] = get<Action>(kChr, menu[i].exportName, menu[i].k);
    const char* const racers[5] = {"___GUB_OBJECTS", "___BRAKKLOD_OBJECTS", "___Q702_OBJECTS", "___RYN_OBJECTS",
                                   "___FENNO_OBJECTS"};
    for (int i = 0; i < 5; ++i) CartRaceActions[i] = {body(racers[i]), ProgramMotion(31 + i)};
    const int robotMotions[3][3] = {{2, 0, 3}, {0, 3, 2}, {3, 0, 2}};
    for (int b = 0; b < 3; ++b) {
        for (int m = 0; m < 3; ++m)
            RobotBossActions[b][m] = {ProgramTree(b + 1), get<Motion>(kChr, "___Q702_MOTIONS", robotMotions[b][m])};
    }
}

// The model tables, one data module (or group of them) at a time.
void BindModelTables() {
    bindCharacterTrees();
    bindMurkoModels();
    bindOrlumbraModels();
    bindVellgroveModels();
    bindPastModels();
    bindCharacterActions();
}

void BindEventObjects() {
    const struct {
        DataModule module;
        const char* exportName;
        int k;
        int times;
    } sources[] = {
        {kChr, "___ZIBEX_OBJECTS", 0, 79}, {kChr, "___FENNO_OBJECTS", 0, 59}, {kChr, "___RYN_OBJECTS", 0, 86},
        {kChr, "___BRAKKLOD_OBJECTS", 0, 35}, {kChr, "___Q702_OBJECTS", 0, 31}, {kChr, "___GUB_OBJECTS", 0, 35},
        {kChr, "___FENNO_OBJECTS", 1, 4}, {kDiv03, "___DIV03_OBJECTS", 1, 10}, {kDiv03, "___DIV03_OBJECTS", 6, 1},
        {kDiv03, "___DIV03_OBJECTS", 7, 6},
    };
    int n = 0;
    for (const auto& s : sources) {
        ObjectNode* object = get<ObjectNode>(s.module, s.exportName, s.k);
        for (int i = 0; i < s.times; ++i, ++n) {
            if (n >= kEventObjectActionCount) StopForDataModules("the event object table of the program overflows");
            EventObjectActions[n] = {object, ProgramMotion(n % kProgramMotionCount)};
        }
    }
    if (n != kEventObjectActionCount) StopForDataModules("the event object table of the program is not filled");
    EventExtraActions[0] = {body("___FENNO_OBJECTS"), ProgramMotion(36)};
    EventExtraActions[1] = {body("___RYN_OBJECTS"), ProgramMotion(37)};
    static const uint8_t brakklodWork[16] = {};
    EventBrakklod = {get<Action>(kChr, "___BRAKKLOD_ACTIONS", 15), 1.0f, own("BRAKKLOD"), brakklodWork, 0.44f, 180};
}

void BindEventScriptNodes() {
    const struct {
        int tree;
        const char* path;
    } walks[kEventNodeCount] = {{0, "s"},  {0, "ss"},  {0, "sss"}, {0, "sc"},  {0, "scs"}, {0, "ssc"}, {0, "sssc"},
                                {1, "s"},  {1, "ss"},  {1, "sss"}, {1, "sc"},  {1, "scs"}, {1, "ssc"}};
    for (int i = 0; i < kEventNodeCount; ++i) EventScriptNodes[i] = walk(ProgramTree(6 + walks[i].tree), walks[i].path);
}

// Fixed at start-up with the scale the settings hold then (1.0 before the
// settings file is read); a later screen size does not move them.
void BindScreenScaleValues() {
    const float x = Settings.scaleX;
    const float y = Settings.scaleY;
    GardenScreenPositions[0] = static_cast<int16_t>(640.0f * x - 246.0f);
    GardenScreenPositions[1] = static_cast<int16_t>(640.0f * x - 48.0f);
    JackorraScreenPairs[0][0] = 478.0f * x + 48.0f;
    JackorraScreenPairs[0][1] = 22.0f * y;
    JackorraScreenPairs[1][0] = 478.0f * x + 29.0f;
    JackorraScreenPairs[1][1] = 22.0f * y;
}
