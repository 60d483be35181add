// Start-up with seven model-data libraries built by the cross-compiler:
// every bound entry is filled, the clip-level functions act, and a missing,
// damaged or incomplete library stops the program with its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <tuple>
#include <utility>

#include "bosses/boss_tables.h"
#include "core/bind/bound_tables.h"
#include "core/bind/bound_tex_packs.h"
#include "core/bind/character_tables.h"
#include "objects/common/common_object_models.h"
#include "core/bind/data_modules.h"
#include "core/bind/startup_binding.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/settings.h"
#include "events/event_runtime.h"
#include "events/event_tables.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "fields/field_tables.h"
#include "objects/level_rows.h"
#include "objects/common/balloon.h"
#include "objects/common/item_boxes.h"
#include "objects/common/rings.h"
#include "objects/common/ring_line.h"
#include "objects/common/save_point.h"
#include "objects/common/springs.h"
#include "objects/common/spring_h.h"
#include "objects/effects/draw_helpers.h"
#include "objects/effects/effect_tasks.h"
#include "platform/kv/primitives.h"
#include "player/land/land_table.h"
#include "support/data_library_source.h"
#include "support/pe_test_library.h"
#include "support/test_temp_folder.h"

namespace {

// Sizes every generated record array and export array. A table that starts reading a higher
// element needs this raised first, or its read runs past the end of the export.
constexpr int kElements = 216; // above the highest element any table reads

// Every element of every export points to a record of its own (element k
// of a texture-list export to a list of k + 1 entries), so a table that
// reads a wrong element or a wrong export binds a different record than the
// one a test looks up. A character's actions animate its body: element 0 of
// the objects export of the same name, where the library has one.
std::string librarySource(DataModule module, const std::string& skip, const std::string& extra = {}) {
    // These shared records are what the generated elements point into: one triangle, two
    // materials, a one-key motion. Each plain model of a library uses the same `mats`, so a change
    // to its attributes shows through every model of that library but not through those of
    // another, which has its own copy.
    std::string c = std::string(test_support::kDataRecordDeclarations) + R"(
V3 points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
Mat mats[2] = {{0xFFFFFFFF, 0, 1, 0, 0x00300000}, {0xFFFFFFFF, 0, 1, 1, 0x00100000}};
short tri[3] = {0, 1, 2};
Mesh mesh = {0, 1, tri, 0, 0, 0, 0, 0};
Mdl model = {points, 0, 3, &mesh, mats, 1, 2, {0, 0, 0}, 1, 0};
Node node = {0, &model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0, 0};
Key keys[1] = {{0, 1, 2, 3}};
KeyRec1 rec = {keys, 1};
Mot motion = {&rec, 1, 1, 1};
Cam camera;
LandE landEntry = {0, 0, 0, 10, 0, 0, &node, 0, 0x80000001};
)";
    // The lists share this one array of names. Element k counts k + 1 entries, so the longest,
    // element 215 with 216 entries, ends exactly at the array's last name.
    c += "TexEntry names[" + std::to_string(kElements) + "] = {";
    for (int k = 0; k < kElements; ++k) c += "{\"TEX\", 0, 0},";
    c += "};\nTex texlist = {names, 1};\n";
    // Per export ending: the record type and element k's initialiser (body:
    // the action's tree), or for materials and points an array per element.
    struct Kind {
        // Each ending holds a single underscore, at its start, so no name can match two of them:
        // "_CACTIONS" closes with "CACTIONS", not "_ACTIONS". The order of the rows therefore does
        // not matter.
        const char* ending;
        const char* type;
        // A plain function pointer, which only lambdas without captures convert to. That is why
        // the action's tree comes in as the `body` argument; the other kinds ignore it.
        std::string (*record)(int k, const std::string& body);
    };
    // Static, so that `kindOf` can read the table without capturing it and can return pointers
    // that stay valid after the call.
    static const Kind kKinds[] = {
        {"_OBJECTS", "Node", [](int, const std::string&) { return std::string("{0, &model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0, 0}"); }},
        {"_MODELS", "Mdl", [](int, const std::string&) { return std::string("{points, 0, 3, &mesh, mats, 1, 2, {0, 0, 0}, 1, 0}"); }},
        {"_CACTIONS", "CAct", [](int, const std::string&) { return std::string("{&camera, &motion}"); }},
        {"_ACTIONS", "Act", [](int, const std::string& body) { return "{" + body + ", &motion}"; }},
        {"_MOTIONS", "Mot", [](int, const std::string&) { return std::string("{&rec, 1, 1, 1}"); }},
        {"_TEXLISTS", "Tex", [](int k, const std::string&) { return "{names, " + std::to_string(k + 1) + "}"; }},
        {"_MATERIALS", "Mat", [](int, const std::string&) {
             // Two of the three materials an element has room for; the third is zero-filled by the
             // language's rules for short initialisers.
             return std::string("{{0xFFFFFFFF, 0, 1, 0, 0x00300000}, {0xFFFFFFFF, 0, 1, 1, 0x00100000}}");
         }},
        {"_POINTS", "V3", [](int, const std::string&) { return std::string("{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}"); }},
    };
    auto kindOf = [](const std::string& name) -> const Kind* {
        // Land tables are known by how their name begins, not ends, so they stand outside the list
        // and are tested first. The leading 1 is the entry count that the land test reads back,
        // with `landEntry` as the entry and `texlist` as the list.
        static const Kind kLand = {"", "Land", [](int, const std::string&) {
                                       return std::string("{1, 0, 0x0002, 0, 3000, &landEntry, 0, 0, &texlist, 0}");
                                   }};
        if (name.starts_with("___LANDTABLE")) return &kLand;
        for (const Kind& k : kKinds) {
            if (name.ends_with(k.ending)) return &k;
        }
        // A null kind makes the loop below leave the export out of the library without a message.
        // A new sort of export needs a row in the list before start-up can find it here.
        return nullptr;
    };
    std::vector<std::string> exports;
    // The names come from the same list the program binds by and end with a null pointer, so the
    // test libraries follow it when exports are added.
    for (const char* const* name = DataModuleExportNames(module); *name != nullptr; ++name) {
        if (*name != skip) exports.emplace_back(*name);
    }
    // Trees first, so that actions can point at them.
    std::stable_partition(exports.begin(), exports.end(), [](const std::string& n) { return n.ends_with("_OBJECTS"); });
    // Gives the source text for the tree an action animates. For "___ZIBEX_ACTIONS" the last 8
    // characters are cut and "_OBJECTS" is added, which gives "&r___ZIBEX_OBJECTS[0]". Where that
    // export is absent or skipped the shared `node` stands in, so the source still compiles.
    auto bodyOf = [&](const std::string& actions) {
        if (!actions.ends_with("_ACTIONS") || actions.ends_with("_CACTIONS")) return std::string("&node");
        const std::string objects = actions.substr(0, actions.size() - 8) + "_OBJECTS";
        return std::find(exports.begin(), exports.end(), objects) != exports.end() ? "&r" + objects + "[0]"
                                                                                    : std::string("&node");
    };
    for (const std::string& n : exports) {
        // These exports are functions, not arrays of records. The stub leaves the level it was
        // given in the library's first shared material.
        if (n.starts_with("SetClip_")) {
            c += "EXPORT void " + n + "(int level) { mats[0].attributes = level; }\n";
            continue;
        }
        const Kind* kind = kindOf(n);
        if (kind == nullptr) continue;
        // Materials and points are bound as arrays, so each element is a run of three records. A
        // run's name already decays to a pointer, which is why the export below takes "&" only for
        // single records.
        const bool runs = std::string_view(kind->type) == "Mat" || std::string_view(kind->type) == "V3";
        const std::string records = "r" + n;
        const std::string body = bodyOf(n);
        // Writes the records and then the export over them. For one name the result reads "Node
        // rNAME[216] = {...}; EXPORT void* NAME[216] = {&rNAME[0],&rNAME[1],...}", so each element
        // has an address that no other element shares, and comparing pointers is enough to tell
        // which one was bound.
        c += std::string(kind->type) + " " + records + "[" + std::to_string(kElements) + "]" + (runs ? "[3]" : "") + " = {";
        for (int k = 0; k < kElements; ++k) c += kind->record(k, body) + ",";
        c += "};\nEXPORT void* " + n + "[" + std::to_string(kElements) + "] = {";
        for (int k = 0; k < kElements; ++k) c += (runs ? "" : "&") + records + "[" + std::to_string(k) + "],";
        c += "};\n";
    }
    return c + extra;
}

// The common objects' exports: element k of ___COMMON_OBJECTS a node at x = k
// (the save point's with two posts under it), element k of
// ___COMMON_TEXLISTS a list of k + 1 entries.
std::string commonObjectExports() {
    // The sizes come from the enums, so a common object or list added there gets its element here
    // without a change.
    const int objects = static_cast<int>(CommonObject::Count), lists = static_cast<int>(CommonTexlist::Count);
    // The last two fields of a node are its child and its sibling. `post2` has to come first
    // because `post1` names it as sibling, and the heights 4 and 5 let the test tell the two
    // apart.
    std::string c = "Node post2 = {0, &model, {0, 5, 0}, {0, 0, 0}, {1, 1, 1}, 0, 0};\n"
                    "Node post1 = {0, &model, {0, 4, 0}, {0, 0, 0}, {1, 1, 1}, 0, &post2};\n"
                    "TexEntry commonNames[8] = {{\"A\", 0, 0}};\n";
    for (int k = 0; k < objects; ++k) {
        // Only the save point gets a child, `post1`, and reaches `post2` through it. The x
        // position carries the element's number: element 3 lies at x = 3.
        c += "Node common" + std::to_string(k) + " = {0, &model, {" + std::to_string(k) + ", 0, 0}, {0, 0, 0}, {1, 1, 1}, " +
             (k == static_cast<int>(CommonObject::SavePoint) ? "&post1" : "0") + ", 0};\n";
    }
    for (int k = 0; k < lists; ++k) c += "Tex commonList" + std::to_string(k) + " = {commonNames, " + std::to_string(k + 1) + "};\n";
    // The pointers stand in enum order, so the element number used by the program and the x
    // position of the node agree.
    c += "EXPORT void* ___COMMON_OBJECTS[" + std::to_string(objects) + "] = {";
    for (int k = 0; k < objects; ++k) c += "&common" + std::to_string(k) + ",";
    c += "};\nEXPORT void* ___COMMON_TEXLISTS[" + std::to_string(lists) + "] = {";
    for (int k = 0; k < lists; ++k) c += "&commonList" + std::to_string(k) + ",";
    return c + "};\n";
}

// Gives each test a temporary folder and puts back the program's tables that start-up changes. It
// saves three of them before the test and, once the libraries are freed, writes them back. Other
// globals that start-up fills, such as the models of the common objects, keep their values between
// tests.
class StartupBindingTest : public ::testing::Test {
protected:
    // Builds the seven libraries into SYSTEM of the working folder, the one
    // named by `skipLibrary` left out and the export `skipExport` omitted.
    void buildLibraries(int skipLibrary = -1, const std::string& skipExport = {}, const std::string& chrExtra = {}) {
        // The program opens its libraries by a path relative to the working folder, so the folder
        // is entered before start-up runs. Tests that want no library call this alone.
        folder_.enter();
        for (int m = 0; m < kDataModuleCount; ++m) {
            if (m == skipLibrary) continue;
            std::string file = DataModuleFiles[m];
            // Seven characters are replaced by seven, which leaves the rest of the name as it is;
            // the damaged-library test finds the result under SYSTEM/div03models.dll.
            file.replace(0, 7, "SYSTEM/");
            // The extra source goes only into library 0, the one the common-object test reads back
            // as `DataModule::Chr`. The skipped export is passed to all of them and drops out of
            // whichever lists it.
            const auto dll = test_support::buildTestDll(
                folder_.path(), file, librarySource(DataModule(m), skipExport, m == 0 ? chrExtra : std::string()));
            ASSERT_FALSE(dll.empty());
        }
    }
    void SetUp() override {
        // Only the pointer is kept, since start-up makes it point to another table. The two tables
        // below have their elements overwritten, so they are copied whole.
        groups_ = TexlistGroupTable;
        std::copy(std::begin(StageObjectTexTable), std::end(StageObjectTexTable), std::begin(stagePacks_));
        std::copy(std::begin(EventTable), std::end(EventTable), std::begin(scenes_));
    }
    // Tests that share a process start from no libraries, and with the pack
    // tables that start-up pointed into them put back.
    void TearDown() override {
        // From here on every pointer into a library is dead, so a test must not keep one past its
        // own end.
        FreeDataModules();
        TexlistGroupTable = groups_;
        std::copy(std::begin(stagePacks_), std::end(stagePacks_), std::begin(StageObjectTexTable));
        // The scenes start-up put in play actors bound from the libraries
        // just freed: later tests must not start them.
        std::copy(std::begin(scenes_), std::end(scenes_), std::begin(EventTable));
    }
    TempFolder folder_;
    // The group table in use before the test.
    TexlistGroup** groups_ = nullptr;
    // One pointer for each level that has stage objects, in the order of `StageObjectTexTable`.
    TexPackTableEntry* stagePacks_[kStageObjectLevelCount] = {};
    // One scene header for each event number, as it stood before start-up replaced any.
    const EventHeader* scenes_[kEventCount] = {};
};

// Goes through the tables by their own end marks instead of fixed sizes, so a missing end mark or
// a gap in the middle changes the counts checked here.
TEST_F(StartupBindingTest, EveryBoundEntryIsFilled) {
    buildLibraries();
    RunStartupInitialisers();
    // Fatal, because the checks below follow pointers that are filled only when the libraries are
    // in.
    ASSERT_TRUE(AreDataModulesLoaded());
    // The levels' own groups join as the game binds the stages' data.
    BindLevelRowStageData(0);

    // Start-up switches the program to the bound table by changing this pointer; the walk below
    // would otherwise go over the program's earlier one.
    ASSERT_EQ(TexlistGroupTable, BoundTexlistGroups);
    int groups = 0;
    std::set<int> plantActs;
    for (TexlistGroup** g = TexlistGroupTable; *g != nullptr; ++g, ++groups) {
        ASSERT_GT((*g)->packCount, 0);
        for (int p = 0; p < (*g)->packCount; ++p) {
            EXPECT_NE((*g)->packs[p].packName, nullptr) << std::hex << (*g)->id;
            EXPECT_NE((*g)->packs[p].list, nullptr) << std::hex << (*g)->id;
        }
        // An id holds the level above the low byte and the act in it: level 29, act 5 is 0x1D05.
        // The set keeps each act once, so a doubled group shows in the total, not here.
        if (((*g)->id >> 8) == Level::Steamvault) plantActs.insert((*g)->id & 0xFF);
    }
    // The libraries' 26, the storage plant's own group for each of its
    // four acts, and the hall of mirrors' (its act 2) for its candelabras.
    EXPECT_EQ(groups, 31);
    EXPECT_EQ(plantActs, (std::set<int>{0, 1, 2, 3}));
    for (int level : {0, 15, 26, 27, 28, 32, 33, 34}) {
        const TexPackTableEntry* e = StageObjectTexTable[level];
        ASSERT_NE(e, nullptr) << level;
        int n = 0;
        // The walk ends on a null list, not on a null name. Level 15 has an entry with a list but
        // no pack name, and a walk by name would stop there and miss the rest.
        for (; e->list != nullptr; ++e, ++n) {
            // Level 15 keeps one list that loads from its own file names.
            EXPECT_TRUE(e->packName != nullptr || level == 15) << level << " entry " << n;
        }
        // `e` now stands on the closing entry, which must be empty in both fields.
        EXPECT_EQ(e->packName, nullptr);
        EXPECT_GE(n, 2) << level;
    }
    // The stage loader reads every table's four slots, short tables too: a
    // level's start loads them (no pack files here) without reading past one.
    for (int level : {0, 15, 26, 32, 33, 34}) {
        // The loader takes the level from this global, so it has to be set before each call.
        CurrentLevel = static_cast<int16_t>(level);
        LoadStageObjectTexlists();
        EXPECT_EQ(StageObjectTexlists[0], StageObjectTexTable[level][0].list) << level;
        // Releasing inside the loop keeps one level's lists from still being held when the next
        // level loads its own.
        ReleaseStageObjectTexlists();
    }
    EXPECT_STREQ(VellgroveObjectTexPacks[0].packName, "OBJ_VG");
    EXPECT_STREQ(VellgroveObjectTexPacks[10].packName, "Fluffa");
    // Compares the pointers: levels 26 and 28 share one table, so a change to its entries reaches
    // both.
    EXPECT_EQ(StageObjectTexTable[26], StageObjectTexTable[28]);

    // Finds a group by the id made from level and act, or gives null. The callers below use the
    // result unchecked, so a group that is not bound ends the test program there.
    auto group = [](int level, int act) {
        for (TexlistGroup** g = TexlistGroupTable; *g != nullptr; ++g) {
            if ((*g)->id == (level << 8 | act)) return *g;
        }
        // The cast gives both returns the same type, which a lambda without a stated return type
        // needs.
        return static_cast<TexlistGroup*>(nullptr);
    };
    // Both water groups end with the same program list; the past's sky
    // packs share one library list under the Orlumbra name.
    EXPECT_EQ(group(29, 5)->packs[1].list, group(32, 4)->packs[1].list);
    EXPECT_EQ(group(34, 1)->packs[1].list, group(34, 2)->packs[1].list);
    // Level 33 must not take the list that level 34's acts share, although its group is built
    // alike.
    EXPECT_NE(group(33, 0)->packs[1].list, group(34, 1)->packs[1].list);
    // "TEX" is the name the generated source gives its textures, so reading it here shows that the
    // bound list leads into a test library.
    EXPECT_STREQ(static_cast<const char*>(group(26, 0)->packs[0].list->entries[0].name), "TEX");

    for (const NodeTriple* t : {&ZibexNodeTriple, &TorvyNodeTriples[0], &TorvyNodeTriples[1], &BrakklodNodeTriple,
                                &RynNodeTriple, &GubNodeTriple}) {
        for (ObjectNode* n : t->nodes) EXPECT_NE(n, nullptr);
    }
    for (auto& list : ZibexModelLists)
        for (Model* m : list) EXPECT_NE(m, nullptr);
    for (Model* m : BrakklodModelList) EXPECT_NE(m, nullptr);
    for (Model* m : GubModelPair) EXPECT_NE(m, nullptr);
    for (ObjectNode* n : GubLureTrees) EXPECT_NE(n, nullptr);
    // Nine parts and then a null, which must stay last for code that walks the list.
    for (int i = 0; i < 9; ++i) EXPECT_NE(Q702PartList[i], nullptr);
    EXPECT_EQ(Q702PartList[9], nullptr);
    // The board tables have gaps on purpose: elements 0 and 11 stay null for Zibex while 16 is
    // filled. Code that picks from them has to expect a null.
    EXPECT_EQ(ZibexBoardActions[0], nullptr);
    EXPECT_EQ(TorvyBoardActions[0], nullptr);
    EXPECT_NE(ZibexBoardActions[16], nullptr);
    EXPECT_EQ(ZibexBoardActions[11], nullptr);
    EXPECT_NE(TorvyBoardActions[10], nullptr);
}

// Adds the common exports to the first library and tells the elements apart by the marks in the
// generated source: x position for nodes, entry count for lists, height for the posts.
TEST_F(StartupBindingTest, CommonObjectsTakeTheirOwnElements) {
    buildLibraries(-1, {}, commonObjectExports());
    RunStartupInitialisers();
    ASSERT_TRUE(AreDataModulesLoaded());
    // Each model is the element of its own number (a node at x = k).
    const std::pair<ObjectNode*, CommonObject> models[] = {
        {RingModel, CommonObject::Ring},           {RingShadowModel, CommonObject::RingShadow},
        {SavePointModel, CommonObject::SavePoint}, {SpringBaseModel, CommonObject::SpringBase},
        {SpringTopModel, CommonObject::SpringTop}, {SpringBTopModel, CommonObject::SpringBTop},
        {DashRingModel, CommonObject::DashRing},   {ShockRingObject, CommonObject::ShockRing},
        {BurstPieceObjects[1], CommonObject::BurstPiece2}, {BarrierShellObject, CommonObject::BarrierShell},
        {InvincibleAuraObject, CommonObject::InvincibleAura}, {DomeObject, CommonObject::Dome},
        {BalloonModel, CommonObject::BalloonBody}, {BalloonBasketModel, CommonObject::BalloonBasket},
        {BalloonRopeModel, CommonObject::BalloonRope}, {BalloonKnotModel, CommonObject::BalloonKnot},
        {BalloonStringModel, CommonObject::BalloonString}, {SpringHBaseModel, CommonObject::SpringHBase},
        {SpringHPlateModel, CommonObject::SpringHPlate}, {RingFormationMarkerModel, CommonObject::RingFormationMarker}};
    for (const auto& [node, which] : models) {
        ASSERT_NE(node, nullptr) << static_cast<int>(which);
        // The node bound for an object must carry that object's number. A model taken from the
        // next element would be off by exactly one.
        EXPECT_EQ(node->position.x, static_cast<float>(which)) << static_cast<int>(which);
    }
    // The item box takes the plain models of its elements.
    for (auto [model, which] : {std::pair{ItemBoxBodyModels[2], CommonObject::ItemBoxBody3},
                                std::pair{ItemBoxIconModel, CommonObject::ItemBoxIcon}}) {
        ASSERT_NE(model, nullptr);
        // The box keeps the bare model, not the node, so the expected value is reached through the
        // node of the same element.
        EXPECT_EQ(model, DataExport<ObjectNode>(DataModule::Chr, kCommonObjectsExport, static_cast<uint32_t>(which))->model);
    }
    // The save point's posts are the two nodes under its root.
    ASSERT_NE(SavePointPostNodes[0], nullptr);
    ASSERT_NE(SavePointPostNodes[1], nullptr);
    // Height 4 belongs to the root's child and 5 to that child's sibling, so a swapped pair fails
    // here.
    EXPECT_EQ(SavePointPostNodes[0]->position.y, 4.0f);
    EXPECT_EQ(SavePointPostNodes[1]->position.y, 5.0f);
    // Lists by their length; every frame names a texture of its list.
    const std::tuple<TexList*, const SpriteFrame*, CommonTexlist> sprites[] = {
        {RingSparkleTexlist, RingSparkleFrames, CommonTexlist::RingSparkle},
        {DigitTexlist, DigitFrames, CommonTexlist::Digits},
        {FlareTexlist, FlareFrames, CommonTexlist::Flare},
        {SparkleTexlist, SparkleFrames, CommonTexlist::Sparkle}};
    for (const auto& [list, frames, which] : sprites) {
        ASSERT_NE(list, nullptr) << static_cast<int>(which);
        // Element k was built with k + 1 entries, so the list bound for enum value 2 must count 3.
        EXPECT_EQ(list->count, static_cast<uint32_t>(which) + 1);
        ASSERT_NE(frames, nullptr);
    }
    // The frames run through the ten digits again and again: frame 13 shows texture 3.
    for (int i = 0; i < kCommonSpriteFrames; ++i) EXPECT_EQ(DigitFrames[i].texture, i % 10) << i;
}

TEST_F(StartupBindingTest, WithoutCommonExportsTheCommonObjectsStayUndrawn) {
    // The fixture does not put these pointers back, so an earlier test's start-up may have left
    // them set. Clearing them first means that a null afterwards shows start-up did not fill them.
    RingModel = SavePointModel = DomeObject = nullptr;
    DigitTexlist = nullptr;
    buildLibraries();
    RunStartupInitialisers();
    ASSERT_TRUE(AreDataModulesLoaded());
    EXPECT_EQ(RingModel, nullptr);
    EXPECT_EQ(SavePointModel, nullptr);
    EXPECT_EQ(DomeObject, nullptr);
    EXPECT_EQ(DigitTexlist, nullptr);
}

// Every non-null entry of a null-terminated list before its end, and the end.
template <class T, size_t N>
void expectTerminated(T* const (&list)[N], const char* name) {
    // The array is taken by reference so that its length N is known. The loop stops one short of
    // it, since the last element has to be the null checked below.
    for (size_t i = 0; i + 1 < N; ++i) EXPECT_NE(list[i], nullptr) << name << " entry " << i;
    EXPECT_EQ(list[N - 1], nullptr) << name;
}
// For lists of fixed length without a closing null: every element must be set, the last included.
template <class T, size_t N>
void expectFilled(T* const (&list)[N], const char* name) {
    for (size_t i = 0; i < N; ++i) EXPECT_NE(list[i], nullptr) << name << " entry " << i;
}
// An action is usable only with both its tree and its motion, so each is checked on its own and
// reported with its index.
template <size_t N>
void expectActions(const Action (&list)[N], const char* name) {
    for (size_t i = 0; i < N; ++i) {
        EXPECT_NE(list[i].object, nullptr) << name << " entry " << i;
        EXPECT_NE(list[i].motion, nullptr) << name << " entry " << i;
    }
}

// A join list: join entries with both nodes and their pairs, point entries
// with node a and a slot, then the closing entry; `joins` and `points` count
// the two kinds.
template <size_t N>
void expectJoins(const VertexJoinEntry (&list)[N], int joins, int points, const char* name) {
    int j = 0, p = 0;
    for (size_t i = 0; i + 1 < N; ++i) {
        const VertexJoinEntry& e = list[i];
        // A null base closes the list, so one found before the last entry would cut off the joins
        // behind it.
        ASSERT_NE(e.base, nullptr) << name << " entry " << i;
        ASSERT_NE(e.nodeA, nullptr) << name << " entry " << i;
        // The work pointer must still be empty straight after binding.
        EXPECT_EQ(e.work, nullptr) << name << " entry " << i;
        // The mode decides how the other fields are read. From `kJoinPointSlot0` on, an entry
        // stores a point in one of six slots and `countOrAxis` is an axis of at most 2; below it,
        // the entry joins two nodes and the same field counts their vertex pairs.
        if (e.inpmode >= kJoinPointSlot0) {
            ++p;
            EXPECT_EQ(e.nodeB, nullptr) << name << " entry " << i;
            EXPECT_LE(e.inpmode, kJoinPointSlot0 + 5) << name << " entry " << i;
            EXPECT_LE(e.countOrAxis, 2) << name << " entry " << i;
        } else {
            ++j;
            EXPECT_GE(e.inpmode, kJoinMidpoint) << name << " entry " << i;
            EXPECT_NE(e.nodeB, nullptr) << name << " entry " << i;
            ASSERT_NE(e.pairs, nullptr) << name << " entry " << i;
            // Only these pair counts occur in the lists. A join with a new count needs it added
            // here.
            EXPECT_TRUE(e.countOrAxis == 4 || e.countOrAxis == 6 || e.countOrAxis == 7 || e.countOrAxis == 8 ||
                        e.countOrAxis == 9 || e.countOrAxis == 11)
                << name << " entry " << i;
        }
    }
    EXPECT_EQ(list[N - 1].base, nullptr) << name;
    EXPECT_EQ(j, joins) << name;
    EXPECT_EQ(p, points) << name;
}

// Checks the motion tables first by rules that hold for each row, then by single rows whose values
// are known, and last the join lists by the number of each kind of entry.
TEST_F(StartupBindingTest, CharacterMotionTablesAndJoinListsAreBound) {
    buildLibraries();
    RunStartupInitialisers();
    ASSERT_TRUE(AreDataModulesLoaded());
    struct Table {
        const char* name;
        const MotionTableEntry* rows;
        int count;
        // The node number expected in row 0.
        uint8_t node;
        // Rows that must have no action; all other rows must have one.
        std::vector<int> nullRows;
        // The row whose motion comes from the program and not from a library, or -1 where the
        // table has none.
        int programRow;
    };
    const Table tables[] = {
        {"Zibex", ZibexMotionTable, 147, 73, {75, 76}, -1},
        {"Torvy", TorvyMotionTable, 136, 68, {}, 89},
        {"Brakklod", BrakklodMotionTable, 115, 73, {39, 40}, 36},
        {"Ryn", RynMotionTable, 102, 78, {}, 76},
        {"Gub", GubMotionTable, 105, 73, {50, 51, 52, 53, 54, 77, 79, 81, 82, 83, 84, 85}, 96},
        {"Q-702", Q702MotionTable, 91, 77, {}, 72},
    };
    for (const Table& t : tables) {
        EXPECT_EQ(t.rows[0].nodeNumber, t.node) << t.name;
        EXPECT_EQ(t.rows[0].blendStep, 0.0625f) << t.name;
        for (int r = 0; r < t.count; ++r) {
            const MotionTableEntry& e = t.rows[r];
            const bool null = std::find(t.nullRows.begin(), t.nullRows.end(), r) != t.nullRows.end();
            // Compares two truth values, so it fails both for a gap that is not listed and for a
            // listed row that has been filled.
            EXPECT_EQ(e.action == nullptr, null) << t.name << " row " << r;
            if (e.action != nullptr) {
                EXPECT_NE(e.action->object, nullptr) << t.name << " row " << r;
                EXPECT_NE(e.action->motion, nullptr) << t.name << " row " << r;
            }
            EXPECT_LE(e.nodeNumber, 128) << t.name << " row " << r;
            // The blend step has to be above 0 and at most 1. Row 0's 0.0625 is a sixteenth, so
            // sixteen such steps add up to 1.
            EXPECT_GT(e.blendStep, 0.0f) << t.name << " row " << r;
            EXPECT_LE(e.blendStep, 1.0f) << t.name << " row " << r;
            EXPECT_GE(e.frameStep, 0.0f) << t.name << " row " << r;
            EXPECT_LE(e.frameStep, 15.0f) << t.name << " row " << r;
            // The next motion is a row of the same table, so it has to lie below the row count:
            // for Zibex's 147 rows, 146 is the highest.
            EXPECT_LT(e.nextMotion, t.count) << t.name << " row " << r;
            // A plain loop names itself as its next motion; any other number would mark a row
            // copied or moved without its link.
            if (e.playMode == kMotionLoop) {
                EXPECT_EQ(e.nextMotion, r) << t.name << " row " << r;
            }
        }
        // The library's actions were generated with element 0 of the character's objects as their
        // tree. The program's row must have the same tree as row 0, and only its motion may
        // differ.
        if (t.programRow >= 0) {
            // Paired with the character's whole body and a motion of the program.
            EXPECT_EQ(t.rows[t.programRow].action->object, t.rows[0].action->object) << t.name;
            EXPECT_NE(t.rows[t.programRow].action->motion, t.rows[0].action->motion) << t.name;
        }
    }
    // Zibex's telling rows.
    const MotionTableEntry& z1 = ZibexMotionTable[1];
    // Each element has a record of its own, so equal pointers prove that row 1 was bound from
    // element 122 and not from a neighbour.
    EXPECT_EQ(z1.action, DataExport<Action>(DataModule::Chr, "___ZIBEX_ACTIONS", 122));
    EXPECT_EQ(z1.playMode, kMotionOnceThenNext);
    EXPECT_EQ(z1.nextMotion, 2);
    EXPECT_EQ(z1.frameStep, 0.25f);
    EXPECT_EQ(ZibexMotionTable[6].playMode, kMotionBackwardsThenNext);
    EXPECT_EQ(ZibexMotionTable[9].playMode, kMotionLoopAtStep);
    EXPECT_EQ(ZibexMotionTable[9].frameStep, 3.4f);
    EXPECT_EQ(ZibexMotionTable[23].playMode, kMotionOnceHold);
    EXPECT_EQ(ZibexMotionTable[23].blendStep, 1.0f);
    EXPECT_EQ(TorvyMotionTable[14].frameStep, 0.4f);
    EXPECT_EQ(GubMotionTable[7].frameStep, 2.0f);
    // Gub's rod: the ready pose and the cast end and hold (his modes wait for
    // their end); the swings play once into the stand, a twitch back into the
    // cast's pose.
    struct RodRow {
        int row;
        int8_t mode;
        int next;
    };
    // Rows 52 to 54 are among Gub's null rows above, yet their mode and next motion still have to
    // be right. The two holding rows name themselves, and rows 55 and 59 both lead to 53.
    for (const RodRow r : {RodRow{49, kMotionOnceThenNext, 0}, RodRow{52, kMotionOnceHold, 52},
                           RodRow{53, kMotionOnceHold, 53}, RodRow{54, kMotionOnceThenNext, 0},
                           RodRow{55, kMotionOnceThenNext, 53}, RodRow{59, kMotionOnceThenNext, 53}}) {
        EXPECT_EQ(GubMotionTable[r.row].playMode, r.mode) << "Gub row " << r.row;
        EXPECT_EQ(GubMotionTable[r.row].nextMotion, r.next) << "Gub row " << r.row;
    }
    EXPECT_EQ(Q702MotionTable[4].playMode, kMotionLoopAtSpeed);

    // The two counts also fix the length of the array: 29 joins and 7 points make 36 entries, and
    // the closing one makes 37.
    expectJoins(ZibexPlayerJoins, 29, 7, "Zibex player");
    // The second form has point entries only, so the same seven points are stored without any
    // joined nodes.
    expectJoins(ZibexPlayerJoinsSecond, 0, 7, "Zibex second form");
    expectJoins(ZibexActorJoins, 15, 0, "Zibex actor");
    expectJoins(TorvyPlayerJoins, 24, 5, "Torvy player");
    expectJoins(TorvyActorJoins, 24, 0, "Torvy actor");
    expectJoins(BrakklodPlayerJoins, 24, 5, "Brakklod player");
    expectJoins(BrakklodActorJoins, 24, 0, "Brakklod actor");
    expectJoins(RynPlayerJoins, 12, 5, "Ryn player");
    expectJoins(RynActorJoins, 12, 0, "Ryn actor");
    expectJoins(GubPlayerJoins, 10, 6, "Gub player");
    expectJoins(Q702PlayerJoins, 0, 4, "Q-702 player");
    expectJoins(Murko0Joins, 17, 0, "Murko 0");
    expectJoins(VellgroveGubJoins, 8, 0, "Vellgrove Gub");
}

TEST_F(StartupBindingTest, LandPeopleModelAndEventTablesAreBound) {
    buildLibraries();
    RunStartupInitialisers();
    ASSERT_TRUE(AreDataModulesLoaded());

    // The slots lie in one flat array, all acts of a level side by side.
    auto slot = [](int level, int act) { return LandTableSlots[level * kLandActCount + act]; };
    // The filled slots that the six-act rule below does not cover.
    const std::vector<std::pair<int, int>> present = {
        {15, 0}, {16, 0}, {17, 0}, {18, 0}, {18, 1}, {19, 0}, {20, 0}, {21, 0}, {22, 0}, {23, 0}, {24, 0}, {25, 0},
        {29, 6}, {33, 0}, {33, 1}, {33, 2}, {33, 3}, {34, 0}, {34, 1}, {34, 2}, {38, 0}, {38, 1}};
    for (int level = 15; level < kLandLevelCount; ++level) {
        for (int act = 0; act < kLandActCount; ++act) {
            const bool sixActs = (level >= 26 && level <= 29) || level == 32 || level == 35;
            // Level 29 shows how the two parts meet: acts 0 to 5 come from the rule, act 6 from
            // the list, and any further act must be empty.
            const bool expected = (sixActs && act < 6) ||
                                  std::find(present.begin(), present.end(), std::pair{level, act}) != present.end();
            EXPECT_EQ(slot(level, act) != nullptr, expected) << level << "/" << act;
        }
    }
    for (int act = 0; act < 6; ++act) {
        // Levels 26, 27 and 28 share their six land tables, so the pointers are equal and a change
        // made for one level shows in the others.
        EXPECT_EQ(slot(26, act), slot(27, act));
        EXPECT_EQ(slot(26, act), slot(28, act));
        EXPECT_NE(slot(29, act), slot(32, act)); // two libraries' tables of the same name
    }
    EXPECT_EQ(slot(38, 0), slot(38, 1));
    EXPECT_NE(slot(16, 0), slot(17, 0));
    // The entry count, entry and list are those of the generated land record, which shows that the
    // slot leads into a library.
    ASSERT_EQ(slot(26, 0)->entryCount, 1);
    EXPECT_NE(slot(26, 0)->entries[0].object, nullptr);
    EXPECT_NE(slot(26, 0)->texlist, nullptr);

    ASSERT_NE(FindBoundEventTexPacks(0x0F7), nullptr);
    int lists = 0;
    for (const EventTexPacks& e : BoundEventTexPacks) {
        int n = 0;
        // Unlike the stage tables above, each event entry with a list must also have a pack name.
        for (const TexPackTableEntry* p = e.packs; p->list != nullptr; ++p, ++n) EXPECT_NE(p->packName, nullptr);
        // `n` is now the index of the closing entry, whose name has to be null as well.
        EXPECT_EQ(e.packs[n].packName, nullptr);
        EXPECT_GE(n, 2) << std::hex << e.event;
        ++lists;
    }
    EXPECT_EQ(lists, 12);
    const TexPackTableEntry* e0f7 = FindBoundEventTexPacks(0x0F7);
    EXPECT_STREQ(e0f7[4].packName, "GEM_BLUE");
    EXPECT_STREQ(e0f7[10].packName, "GEM_YELLOW");
    EXPECT_EQ(e0f7[0].list, DataExport<TexList>(DataModule::Div03, "___DIV03_TEXLISTS", 1));
    EXPECT_EQ(FindBoundEventTexPacks(0x008)[4].list, DataExport<TexList>(DataModule::BossMurko0, "___BOSSMURKO0_TEXLISTS", 0));
    EXPECT_EQ(FindBoundEventTexPacks(0x0D0)[1].list, FindBoundEventTexPacks(0x160)[15].list); // GEM_YELLOW, one list
    // An event without packs gives null and not an empty list, so callers have to test the result.
    EXPECT_EQ(FindBoundEventTexPacks(0x999), nullptr);

    for (const auto* table : {&OrlumbraPeopleKinds, &SkarnholdOutsidePeopleKinds}) {
        for (const NpcKindEntry& p : *table) {
            EXPECT_NE(p.action, nullptr);
            EXPECT_EQ(p.collision.flags, 0xA000u);
        }
    }
    for (const NpcKindEntry& p : VellgrovePeopleKinds) EXPECT_NE(p.action, nullptr);
    for (const NpcKindEntry& p : PastPeopleKinds) {
        EXPECT_NE(p.action, nullptr);
        EXPECT_NE(p.texlist, nullptr);
        EXPECT_EQ(p.joins, nullptr);
    }
    EXPECT_NE(SkarnholdInsidePeopleKinds[0].action, nullptr);
    EXPECT_EQ(OrlumbraPeopleKinds[7].textureSet, -2);
    // This kind keeps its action but has no motion, so code that animates people by their kind
    // must be ready for a null motion.
    EXPECT_EQ(OrlumbraPeopleKinds[7].action->motion, nullptr);

    for (int i = 0; i < 18; ++i) {
        // Entry 2 is the one gap, and it lacks both its tree and its list; an entry with just one
        // of them fails.
        EXPECT_EQ(StageObjectCharacterTrees[i].object == nullptr, i == 2) << i;
        EXPECT_EQ(StageObjectCharacterTrees[i].texlist == nullptr, i == 2) << i;
    }
    expectFilled(Q702TargetEffectActions, "Q-702 targets");
    for (const SkarnholdInsideModelTable* t : {&SkarnholdInsideModels, &HammerGameModels}) {
        expectTerminated(t->upper, "upper");
        expectTerminated(t->lower, "lower");
        expectTerminated(t->third, "third");
        for (const MotionGroup& g : t->groups) {
            EXPECT_NE(g.object, nullptr);
            EXPECT_NE(g.motions[0], nullptr);
            EXPECT_NE(g.motions[1], nullptr);
            // The field behind the two motions serves as their closing null.
            EXPECT_EQ(g.end, nullptr);
        }
    }
    EXPECT_EQ(SkarnholdInsideModels.upper[0], HammerGameModels.upper[0]);
    for (const MotionTableEntry& e : Murko0MotionTable) EXPECT_NE(e.action, nullptr);
    // Two rows share one action, so the table cannot be searched backwards from an action to a
    // single row.
    EXPECT_EQ(Murko0MotionTable[14].action, Murko0MotionTable[17].action);
    expectTerminated(Murko0NodeListA, "Murko list A");
    expectTerminated(Murko0NodeListB, "Murko list B");
    for (const FieldModelRecord& r : OrlumbraFieldModels) EXPECT_NE(r.model, nullptr);
    // One pair count a model, not the five counts in every record.
    const uint32_t pairCounts[5] = {48, 32, 14, 50, 126};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(OrlumbraFieldModels[i].pairCount, pairCounts[i]) << i;
    expectFilled(OrlumbraFieldNodes, "Orlumbra nodes");
    for (const auto& block : OrlumbraFieldObjects) {
        for (const FieldObjectRecord& r : block) {
            EXPECT_NE(r.object, nullptr);
            // Kinds 1 and 2 have an action and no other kind may, so the kind tells code whether
            // there is one to read.
            EXPECT_EQ(r.action != nullptr, r.kind == 1 || r.kind == 2);
            EXPECT_NE(r.points, nullptr);
        }
    }
    int nulls = 0;
    // Each comparison adds 1 for a null. The gaps are counted, so filling one or opening another
    // both fail.
    for (ObjectNode* n : OrlumbraFieldObjectList) nulls += n == nullptr;
    EXPECT_EQ(nulls, 19);
    EXPECT_EQ(OrlumbraFieldObjectList[12], OrlumbraFieldObjectList[13]); // E[86] twice
    expectFilled(OrlumbraFieldActions, "Orlumbra actions");
    expectFilled(OrlumbraFieldObjectTail, "Orlumbra tail");
    EXPECT_NE(OrlumbraPeopleActions[1].motion, nullptr);
    expectActions(VellgrovePeopleActions, "Vellgrove people");
    for (const NodeWithBytes& n : VellgroveFieldNodes) EXPECT_NE(n.object, nullptr);
    for (const NodeWithWords& n : VellgrovePeople.first) EXPECT_NE(n.object, nullptr);
    for (const NodeWithNumber& n : VellgrovePeople.rest) EXPECT_NE(n.object, nullptr);
    for (const PeopleMotionSet& set : VellgrovePeople.motionSets) {
        for (const auto& m : set.motions) {
            EXPECT_NE(m.motion, nullptr);
            // The floats are compared exactly. The third value is the literal 0.333333f, which is
            // a different float from 1.0f / 3.0f, so the table has to be written with the same
            // digits.
            EXPECT_TRUE(m.speed == 0.5f || m.speed == 1.0f || m.speed == 0.333333f);
        }
    }
    for (const PeopleModel& m : VellgrovePeople.models) {
        EXPECT_NE(m.object, nullptr);
        EXPECT_NE(m.texlist, nullptr);
        // Groups run from 0 to 5; the field is unsigned, so the upper bound is enough.
        EXPECT_LE(m.group, 5u);
    }
    for (const PastFieldNode& n : PastField.nodes) EXPECT_NE(n.object, nullptr);
    expectFilled(PastField.texlists, "past lists");
    expectFilled(PastField.objects, "past objects");
    expectFilled(PastField.tail, "past tail");
    for (const PeopleMotionSet& set : PastField.motionSets)
        for (const auto& m : set.motions) EXPECT_NE(m.motion, nullptr);
    for (const NodeWithNumber& n : PastField.people) EXPECT_NE(n.object, nullptr);
    EXPECT_NE(PastField.peopleTexlist, nullptr);
    EXPECT_NE(PastFieldAction.object, nullptr);
    expectActions(LoadingScreenActions, "loading");
    expectFilled(AdventureMenuActions, "menus");
    expectActions(CartRaceActions, "cart race");
    for (const auto& boss : RobotBossActions) expectActions(boss, "robot boss");
    EXPECT_EQ(RobotBossActions[0][1].motion, RobotBossActions[1][0].motion); // Q-702's motion 0 both times

    expectActions(EventObjectActions, "event objects");
    expectActions(EventExtraActions, "event extras");
    EXPECT_EQ(EventObjectActions[0].object, DataExport<ObjectNode>(DataModule::Chr, "___ZIBEX_OBJECTS", 0));
    // Entries near both ends of the table are compared with their exact element, so a row added or
    // lost in between shifts entry 345 and is noticed.
    EXPECT_EQ(EventObjectActions[345].object, DataExport<ObjectNode>(DataModule::Div03, "___DIV03_OBJECTS", 7));
    // Gub's scenes dance and jump to a 36th motion of his that the table has
    // not: it is bound with the scenes' own records, on his body.
    EXPECT_EQ(GubEvMotion(36), nullptr);
    ASSERT_NE(GubEvMotion36.get(), nullptr);
    // The motion was not generated with a body, so binding has to pair it with element 0 of Gub's
    // objects.
    EXPECT_EQ(GubEvMotion36.get()->object, DataExport<ObjectNode>(DataModule::Chr, "___GUB_OBJECTS", 0));
    EXPECT_EQ(GubEvMotion36.Frames(), 30u);
    EXPECT_NE(EventBrakklod.action, nullptr);
    EXPECT_NE(EventBrakklod.texlist, nullptr);
}

// Runs start-up in an empty folder to show which values come from the program itself. With no
// library at all start-up goes on, whereas one missing among the others stops it, as the tests at
// the end show.
TEST_F(StartupBindingTest, NodeLookupsAndScreenValuesNeedNoLibrary) {
    folder_.enter();
    Settings = DefaultSettings(); // as before the settings file is read
    RunStartupInitialisers();
    EXPECT_FALSE(AreDataModulesLoaded());
    for (int i = 0; i < kEventNodeCount; ++i) {
        ASSERT_NE(EventScriptNodes[i], nullptr) << i;
        // Compares each node with all before it, so two lookups that give the same node fail with
        // both numbers shown.
        for (int j = 0; j < i; ++j) EXPECT_NE(EventScriptNodes[i], EventScriptNodes[j]) << i << " " << j;
    }
    // With the default settings, whatever screen size comes later.
    EXPECT_EQ(GardenScreenPositions[0], 394);
    EXPECT_EQ(GardenScreenPositions[1], 592);
    EXPECT_EQ(JackorraScreenPairs[0][0], 526.0f);
    EXPECT_EQ(JackorraScreenPairs[1][0], 507.0f);
    EXPECT_EQ(JackorraScreenPairs[1][1], 22.0f);
    // The program's land tables stand without the libraries; the libraries'
    // slots stay empty.
    EXPECT_NE(LandTableSlots[16 * kLandActCount], nullptr);
    // Level 26 gets its land tables only from a library, so its first slot is still null here.
    EXPECT_EQ(LandTableSlots[26 * kLandActCount], nullptr);
}

// Reads one model from each of two libraries, because their materials are separate copies and each
// has to be changed on its own.
TEST_F(StartupBindingTest, ClipLevelTwoDrawsTheSkarnholdModelsOpaque) {
    buildLibraries();
    RunStartupInitialisers();
    Model* sk00 = DataExport<Model>(DataModule::Zor01, "___ZOR01_MODELS", 0);
    Model* sk31 = DataExport<Model>(DataModule::Zev01O, "___ZEV01O_MODELS", 0);
    ApplyDataLibraryClipLevel(1);
    // 0x00300000 is the value the generated source starts with, so level 1 has left it alone.
    EXPECT_EQ(sk00->materials[0].attributes, 0x00300000u);
    EXPECT_EQ(sk31->materials[1].attributes, kMatAlphaBlend);
    ApplyDataLibraryClipLevel(2);
    for (Model* m : {sk00, sk31}) {
        // Level 2 clears the blending from both materials: the first keeps only its texture flag,
        // the second ends with no flag at all.
        EXPECT_EQ(m->materials[0].attributes, kMatTextured);
        EXPECT_EQ(m->materials[1].attributes, 0u);
    }
}

TEST_F(StartupBindingTest, WithoutAnyLibraryTheTablesStayEmpty) {
    folder_.enter();
    // Kept to show that start-up leaves the program's own group table in use when there is nothing
    // to bind.
    TexlistGroup** before = TexlistGroupTable;
    RunStartupInitialisers();
    EXPECT_FALSE(AreDataModulesLoaded());
    EXPECT_EQ(TexlistGroupTable, before);
    ApplyDataLibraryClipLevel(2); // nothing to change, nothing read
}

using StartupBindingDeathTest = StartupBindingTest;

// The exit happens in a child process, so the test program itself goes on. The expected text is a
// regular expression matched against the error output, and its dot after SYSTEM accepts either
// path separator.
TEST_F(StartupBindingDeathTest, AMissingLibraryOrExportStopsWithItsName) {
    buildLibraries(static_cast<int>(DataModule::Zev01O));
    EXPECT_EXIT(RunStartupInitialisers(), ::testing::ExitedWithCode(1), "SYSTEM.zev01Omodels.dll: missing");
}

TEST_F(StartupBindingDeathTest, AMissingExportStopsWithItsName) {
    // All seven files exist and only one export is left out, so the message has to name both the
    // library and the export.
    buildLibraries(-1, "___DOZ02_TEXLISTS");
    EXPECT_EXIT(RunStartupInitialisers(), ::testing::ExitedWithCode(1),
                "doz02models.dll: no export ___DOZ02_TEXLISTS");
}

TEST_F(StartupBindingDeathTest, ADamagedLibraryStopsWithItsName) {
    buildLibraries();
    // The file is cut to 300 bytes but still exists, so start-up has to take the path for a
    // damaged library and not the one for a missing file.
    std::filesystem::resize_file(folder_.path() / "SYSTEM/div03models.dll", 300);
    // The pattern stops after the colon, so the test fixes the library's name and the exit code
    // but leaves the wording of the reason open.
    EXPECT_EXIT(RunStartupInitialisers(), ::testing::ExitedWithCode(1), "div03models.dll: ");
}

} // namespace
