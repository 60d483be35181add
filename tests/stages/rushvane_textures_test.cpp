// The city's lists made of texture names (neon signs, the fountain's frames,
// the signboard pictures, the blinking panel, the shared glow) take their
// textures from the object packs once the level task runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/draw/drawing.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "platform/kv/file_system.h"
#include "platform/kv/texture_formats.h"
#include "platform/kv/texture_manager.h"
#include "platform/kv_texture_fixtures.h"
#include "player/player_slots.h"
#include "stages/rushvane/breakables.h"
#include "stages/rushvane/fountain.h"
#include "stages/rushvane/lights_signs.h"
#include "stages/rushvane/missile.h"
#include "stages/rushvane/platforms.h"
#include "stages/rushvane/rushvane.h"
#include "stages/rushvane/stage_data.h"
#include "stages/rushvane/traffic.h"
#include "support/test_paths.h"
#include "support/test_temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kPackBase = 9000;

class RushvaneTextures : public texfix::TextureTest {
protected:
    void SetUp() override {
        texfix::TextureTest::SetUp();
        std::filesystem::create_directories(folder.path() / "SYSTEM");
        folder.enter();
        kvFileSystemInit(8, &block, 0, nullptr);
        InitGameHeap();
        InitTaskSystem();
        ClearPlayerSlotTables();
        BindRushvaneStageData();
        CurrentLevel = Level::Rushvane;
        CurrentAct = 0;
        CurrentCharacter = Character::Zibex;
    }
    void TearDown() override {
        DestroyAllTasks();
        ReleaseStageObjectTexlists();
        kvFileSystemExit();
        texfix::TextureTest::TearDown();
    }

    // The second object pack with `count` textures, texture k under global
    // index kPackBase + k.
    void writeSecondPack(uint32_t count) const {
        std::vector<texfix::PackTexture> tex;
        for (uint32_t k = 0; k < count; ++k)
            tex.push_back(texfix::solidTexture("t" + std::to_string(k), kPackBase + k, static_cast<uint16_t>(k)));
        const texfix::Bytes b = texfix::pvm(tex);
        folder.write("SYSTEM/OBJ_RUSHVANE2.PVM", std::string(b.begin(), b.end()));
    }
    // The program's list of that pack, found through the level's pack table.
    static const TexList* SecondPackList() {
        for (const TexPackTableEntry* e = StageObjectTexTable[Level::Rushvane]; e->list != nullptr; ++e)
            if (e->packName != nullptr && std::strcmp(e->packName, "OBJ_RUSHVANE2") == 0) return e->list;
        return nullptr;
    }
    // Where the program's list of the pack names this texture: -1 nowhere.
    static int PositionOf(const char* name) {
        const TexList* l = SecondPackList();
        for (uint32_t k = 0; l != nullptr && k < l->count; ++k)
            if (l->entries[k].name != nullptr && std::strcmp(static_cast<const char*>(l->entries[k].name), name) == 0)
                return static_cast<int>(k);
        return -1;
    }
    void StartLevelTask() {
        Task* level = CreateTask(kTaskWork, 0, RushvaneLevelTask);
        RushvaneLevelTask(level);
    }

    struct Named {
        const char* what;
        const TexList* list;
        std::vector<const char*> names;
    };
    // Every list made of names, with the names the stage's objects give it.
    static std::vector<Named> Lists() {
        const std::vector<const char*> jamer = {"cone04", "light2", "nen_01", "ref_crome", "st_slight06"};
        std::vector<const char*> jamerB = jamer;
        jamerB[2] = "nen_02";
        return {
            {"neon kind 0", RushvaneLights.neonTexlists[0],
             {"courseter02", "neon02", "neon04", "neon06", "neon05", "neon09", "neon01"}},
            {"neon kind 1", RushvaneLights.neonTexlists[1], {"light2", "neon03", "neon10", "neon04", "neon06"}},
            {"neon kind 2", RushvaneLights.neonTexlists[2], {"fentx05", "fentx07", "neon02", "neon08", "neon01", "neon07"}},
            {"neon kind 3", RushvaneLights.neonTexlists[3], {"neon02", "neon05", "neon07", "s_w18", "neon04", "neon09"}},
            {"fountain frame 0", RushvaneFountain.texlists[0], {"courseter02"}},
            {"fountain frame 1", RushvaneFountain.texlists[1], {"neon02"}},
            {"fountain frame 2", RushvaneFountain.texlists[2], {"neon04"}},
            {"fountain frame 3", RushvaneFountain.texlists[3], {"neon06"}},
            {"signboard under 10", RushvaneSignBoard.pictures[0], {"post01", "ref_red", "tokei3"}},
            {"signboard under 20", RushvaneSignBoard.pictures[1], {"post07", "ref_red", "tokei3"}},
            {"signboard under 30", RushvaneSignBoard.pictures[2], {"poster2", "ref_red", "tokei3"}},
            {"signboard under 40", RushvaneSignBoard.pictures[3], {"poster3", "ref_red", "tokei3"}},
            {"signboard from 40", RushvaneSignBoard.pictures[4], {"poster4", "ref_red", "tokei3"}},
            {"blinking panel A", RushvanePlatforms.panelTexlists[0], jamer},
            {"blinking panel B", RushvanePlatforms.panelTexlists[1], jamerB},
            {"lamp glow", RushvaneLights.glowTexlist, {"st_cornerlight"}},
            {"missile glow", RushvaneMissile.glowTexlist, {"st_cornerlight"}},
            {"car glare", RushvaneGlareTexlist, {"st_cornerlight"}},
        };
    }

    TempFolder folder;
    FileSystemBlock block;
};

// Each entry of each list holds the pack's texture at the place where the
// pack's list names it: the texture numbers of the neon programme, the
// fountain's frames and the signboard's pictures index the right pictures.
TEST_F(RushvaneTextures, NamedListsTakeTheObjectPacksTexturesByName) {
    const TexList* pack = SecondPackList();
    ASSERT_NE(pack, nullptr);
    writeSecondPack(pack->count);
    LoadStageObjectTexlists();
    StartLevelTask();
    for (const Named& n : Lists()) {
        SCOPED_TRACE(n.what);
        ASSERT_NE(n.list, nullptr);
        ASSERT_EQ(n.list->count, n.names.size());
        for (size_t i = 0; i < n.names.size(); ++i) {
            SCOPED_TRACE(n.names[i]);
            const int at = PositionOf(n.names[i]);
            ASSERT_GE(at, 0) << "the object pack's list does not name it";
            ASSERT_NE(n.list->entries[i].texture, nullptr);
            EXPECT_EQ(n.list->entries[i].texture->globalIndex, static_cast<int32_t>(kPackBase + at));
        }
        EXPECT_EQ(IsTexlistNotLoaded(n.list), 0);
    }
}

// A pack shorter than its list leaves the names past its end without a
// texture, and the lists that use them unloaded: their objects then draw
// nothing with them rather than another pack's pictures.
TEST_F(RushvaneTextures, NamesPastAShortPacksEndStayEmpty) {
    const TexList* pack = SecondPackList();
    ASSERT_NE(pack, nullptr);
    const uint32_t count = pack->count / 2;
    writeSecondPack(count);
    LoadStageObjectTexlists();
    StartLevelTask();
    int loaded = 0, unloaded = 0;
    for (const Named& n : Lists()) {
        SCOPED_TRACE(n.what);
        bool all = true;
        for (size_t i = 0; i < n.names.size(); ++i) {
            const int at = PositionOf(n.names[i]);
            const bool inPack = at >= 0 && static_cast<uint32_t>(at) < count;
            all = all && inPack;
            EXPECT_EQ(n.list->entries[i].texture != nullptr, inPack) << n.names[i];
        }
        EXPECT_EQ(IsTexlistNotLoaded(n.list), all ? 0 : 1);
        ++(all ? loaded : unloaded);
    }
    // The halved pack has to leave some lists whole and others short.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(unloaded, 0);
}

// The kit's second object pack pictures the names in the order the
// program's list of that pack names them: texture k of the pack is the
// picture the list's entry k stands for.
TEST_F(RushvaneTextures, TheKitsPackOrderMatchesTheProgramsNames) {
    const TexList* pack = SecondPackList();
    ASSERT_NE(pack, nullptr);
    fs::path source = __FILE__;
    if (source.is_relative()) source = test_paths::testsBuild().parent_path() / source;
    const fs::path kit = source.lexically_normal().parent_path().parent_path().parent_path() / "tools" / "datakit";
    const fs::path out = folder.path() / "names.txt";
    const std::string command = "python3 -c \"import sys; sys.path.insert(0, sys.argv[1]); import rushvane; "
                                "open(sys.argv[2], 'w').write(' '.join(rushvane.PACK_NAMES['OBJ_RUSHVANE2']))\" '" +
                                kit.string() + "' '" + out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::vector<std::string> names;
    for (std::string n; in >> n;) names.push_back(n);
    ASSERT_EQ(names.size(), pack->count);
    for (uint32_t k = 0; k < pack->count; ++k)
        EXPECT_STREQ(static_cast<const char*>(pack->entries[k].name), names[k].c_str()) << k;
}

} // namespace
