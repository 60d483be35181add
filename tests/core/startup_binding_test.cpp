// Start-up with seven model-data libraries built by the cross-compiler:
// every bound entry is filled, the clip-level functions act, and a missing,
// damaged or incomplete library stops the program with its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/bind/bound_tex_packs.h"
#include "core/bind/character_tables.h"
#include "core/bind/data_modules.h"
#include "core/bind/startup_binding.h"
#include "support/data_library_source.h"
#include "support/pe_test_library.h"
#include "support/test_temp_folder.h"

namespace {

constexpr int kElements = 130; // above the highest element any table reads

// One record of each kind, and every export an array of pointers to it
// (element k of a texture-list export gets a list of k + 1 entries so that
// the lists differ).
std::string librarySource(DataModule module, const std::string& skip) {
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
Act action = {&node, &motion};
Cam camera;
CAct cameraAction = {&camera, &motion};
TexEntry names[1] = {{"TEX", 0, 0}};
Tex texlist = {names, 1};
int land;
)";
    auto pointerTo = [](const std::string& name) {
        if (name.starts_with("___LANDTABLE")) return std::string("&land");
        for (auto [ending, record] : {std::pair{"_OBJECTS", "&node"}, {"_MODELS", "&model"}, {"_CACTIONS", "&cameraAction"},
                                      {"_ACTIONS", "&action"}, {"_MOTIONS", "&motion"}, {"_MATERIALS", "mats"},
                                      {"_POINTS", "points"}, {"_TEXLISTS", "&texlist"}}) {
            if (name.ends_with(ending)) return std::string(record);
        }
        return std::string();
    };
    for (const char* const* name = DataModuleExportNames(module); *name != nullptr; ++name) {
        if (*name == skip) continue;
        const std::string n = *name;
        if (n.starts_with("SetClip_")) {
            c += "EXPORT void " + n + "(int level) { mats[0].attributes = level; }\n";
            continue;
        }
        c += "EXPORT void* " + n + "[" + std::to_string(kElements) + "] = {";
        for (int k = 0; k < kElements; ++k) c += pointerTo(n) + ",";
        c += "};\n";
    }
    return c;
}

class StartupBindingTest : public ::testing::Test {
protected:
    // Builds the seven libraries into SYSTEM of the working folder, the one
    // named by `skipLibrary` left out and the export `skipExport` omitted.
    void buildLibraries(int skipLibrary = -1, const std::string& skipExport = {}) {
        folder_.enter();
        for (int m = 0; m < kDataModuleCount; ++m) {
            if (m == skipLibrary) continue;
            std::string file = DataModuleFiles[m];
            file.replace(0, 7, "SYSTEM/");
            const auto dll = test_support::buildTestDll(folder_.path(), file, librarySource(DataModule(m), skipExport));
            ASSERT_FALSE(dll.empty());
        }
    }
    // Tests that share a process start from no libraries.
    void TearDown() override { FreeDataModules(); }
    TempFolder folder_;
};

TEST_F(StartupBindingTest, EveryBoundEntryIsFilled) {
    buildLibraries();
    RunStartupInitialisers();
    ASSERT_TRUE(AreDataModulesLoaded());

    ASSERT_EQ(TexlistGroupTable, BoundTexlistGroups);
    int groups = 0;
    for (TexlistGroup** g = TexlistGroupTable; *g != nullptr; ++g, ++groups) {
        ASSERT_GT((*g)->packCount, 0);
        for (int p = 0; p < (*g)->packCount; ++p) {
            EXPECT_NE((*g)->packs[p].packName, nullptr) << std::hex << (*g)->id;
            EXPECT_NE((*g)->packs[p].list, nullptr) << std::hex << (*g)->id;
        }
    }
    EXPECT_EQ(groups, 26);
    for (int level : {0, 15, 26, 27, 28, 32, 33, 34}) {
        const TexPackTableEntry* e = StageObjectTexTable[level];
        ASSERT_NE(e, nullptr) << level;
        int n = 0;
        for (; e->list != nullptr; ++e, ++n) {
            // Level 15 keeps one list that loads from its own file names.
            EXPECT_TRUE(e->packName != nullptr || level == 15) << level << " entry " << n;
        }
        EXPECT_EQ(e->packName, nullptr);
        EXPECT_GE(n, 2) << level;
    }
    EXPECT_STREQ(VellgroveObjectTexPacks[0].packName, "OBJ_VG");
    EXPECT_STREQ(VellgroveObjectTexPacks[10].packName, "Fluffa");
    EXPECT_EQ(StageObjectTexTable[26], StageObjectTexTable[28]);

    auto group = [](int level, int act) {
        for (TexlistGroup** g = TexlistGroupTable; *g != nullptr; ++g) {
            if ((*g)->id == (level << 8 | act)) return *g;
        }
        return static_cast<TexlistGroup*>(nullptr);
    };
    // Both water groups end with the same program list; the past's sky
    // packs share one library list under the Orlumbra name.
    EXPECT_EQ(group(29, 5)->packs[1].list, group(32, 4)->packs[1].list);
    EXPECT_EQ(group(34, 1)->packs[1].list, group(34, 2)->packs[1].list);
    EXPECT_NE(group(33, 0)->packs[1].list, group(34, 1)->packs[1].list);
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
    for (int i = 0; i < 9; ++i) EXPECT_NE(Q702PartList[i], nullptr);
    EXPECT_EQ(Q702PartList[9], nullptr);
    EXPECT_EQ(ZibexBoardActions[0], nullptr);
    EXPECT_EQ(TorvyBoardActions[0], nullptr);
    EXPECT_NE(ZibexBoardActions[16], nullptr);
    EXPECT_EQ(ZibexBoardActions[11], nullptr);
    EXPECT_NE(TorvyBoardActions[10], nullptr);
}

TEST_F(StartupBindingTest, ClipLevelTwoDrawsTheSkarnholdModelsOpaque) {
    buildLibraries();
    RunStartupInitialisers();
    Model* sk00 = DataExport<Model>(DataModule::Zor01, "___ZOR01_MODELS", 0);
    Model* sk31 = DataExport<Model>(DataModule::Zev01O, "___ZEV01O_MODELS", 0);
    ApplyDataLibraryClipLevel(1);
    EXPECT_EQ(sk00->materials[0].attributes, 0x00300000u);
    EXPECT_EQ(sk31->materials[1].attributes, kMatAlphaBlend);
    ApplyDataLibraryClipLevel(2);
    for (Model* m : {sk00, sk31}) {
        EXPECT_EQ(m->materials[0].attributes, kMatTextured);
        EXPECT_EQ(m->materials[1].attributes, 0u);
    }
}

TEST_F(StartupBindingTest, WithoutAnyLibraryTheTablesStayEmpty) {
    folder_.enter();
    TexlistGroup** before = TexlistGroupTable;
    RunStartupInitialisers();
    EXPECT_FALSE(AreDataModulesLoaded());
    EXPECT_EQ(TexlistGroupTable, before);
    ApplyDataLibraryClipLevel(2); // nothing to change, nothing read
}

using StartupBindingDeathTest = StartupBindingTest;

TEST_F(StartupBindingDeathTest, AMissingLibraryOrExportStopsWithItsName) {
    buildLibraries(static_cast<int>(DataModule::Zev01O));
    EXPECT_EXIT(RunStartupInitialisers(), ::testing::ExitedWithCode(1), "SYSTEM.zev01Omodels.dll: missing");
}

TEST_F(StartupBindingDeathTest, AMissingExportStopsWithItsName) {
    buildLibraries(-1, "___DOZ02_TEXLISTS");
    EXPECT_EXIT(RunStartupInitialisers(), ::testing::ExitedWithCode(1),
                "doz02models.dll: no export ___DOZ02_TEXLISTS");
}

TEST_F(StartupBindingDeathTest, ADamagedLibraryStopsWithItsName) {
    buildLibraries();
    std::filesystem::resize_file(folder_.path() / "SYSTEM/div03models.dll", 300);
    EXPECT_EXIT(RunStartupInitialisers(), ::testing::ExitedWithCode(1), "div03models.dll: ");
}

} // namespace
