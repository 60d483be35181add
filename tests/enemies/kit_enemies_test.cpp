// The enemies the data kit places on its stages: each one's record is read
// from the set file the kit writes, spawned by the set manager with its
// act's object list, struck as a player's attack strikes, and must blow up
// and set exactly one creature free.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "core/bind/land_records.h"
#include "core/ids.h"
#include "core/load/set_file.h"
#include "enemy_fixture.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/set_manager.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// The kit's set files of the three stages, written by the kit's own
// modules into the tests' scratch folder, once a process; each file is
// written aside and renamed into place, so runs side by side read whole files.
fs::path KitSetFolder() {
    static const fs::path folder = [] {
        const fs::path out = test_paths::output() / "kit_enemies";
        fs::create_directories(out);
        // This source's path, relative to the build folder when compiled
        // through the compiler cache; the kit's modules lie beside tests/.
        fs::path source = __FILE__;
        if (source.is_relative()) source = test_paths::testsBuild().parent_path() / source;
        const fs::path kit = source.lexically_normal().parent_path().parent_path().parent_path() / "tools" / "datakit";
        const std::string script =
            "import os, sys, pathlib; sys.path.insert(0, sys.argv[1]); import gamefiles, rushvane, gusteryn, tidemarl; "
            "d = pathlib.Path(sys.argv[2]); "
            "[((d / ('set%sZ.%d' % (s, os.getpid()))).write_bytes(gamefiles.set_file(r())), "
            "os.replace(d / ('set%sZ.%d' % (s, os.getpid())), d / ('set%sZ.bin' % s))) "
            "for m in (rushvane, gusteryn, tidemarl) for s, r in m.SET_FILES.items()]";
        const std::string command = "python3 -c \"" + script + "\" '" + kit.string() + "' '" + out.string() + "'";
        if (std::system(command.c_str()) != 0) return fs::path();
        return out;
    }();
    return folder;
}

struct KitEnemy {
    const char* name;  // the kind's name in its act's object list
    int level;
    int act;
    int segment;  // the snake is struck on a segment; -1: on the enemy itself
    bool water;   // the strider glides on water only
};
void PrintTo(const KitEnemy& e, std::ostream* os) { *os << e.name; }

class KitEnemies : public EnemyCourse, public ::testing::WithParamInterface<KitEnemy> {
protected:
    void SetUp() override {
        for (SpriteGroupListEntry& e : SpriteFxGroupEntries) e.group = nullptr;
        std::fill(std::begin(ActSetFiles), std::end(ActSetFiles), nullptr);
        savedLevel_ = CurrentLevel;
        levelSet_ = true;
    }
    void TearDown() override {
        DestroyAllTasks();
        std::fill(std::begin(ActSetFiles), std::end(ActSetFiles), nullptr);
        CurrentAct = 0;
        ResetObjectListTable();
    }

    // The act's set file as the kit wrote it.
    bool ReadKitFile(int level, int act) {
        char stem[32];
        std::snprintf(stem, sizeof stem, "set%02d%02dZ.bin", level, act);
        std::ifstream in(KitSetFolder() / stem, std::ios::binary);
        if (!in) return false;
        image_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        records_.resize(image_.size() / kSetFileRecordSize + 1);
        return ReadSetFile(reinterpret_cast<const uint8_t*>(image_.data()), static_cast<uint32_t>(image_.size()),
                           &file_, records_.data(), static_cast<uint32_t>(records_.size()));
    }

    static Task* Segment(Task* snake, int n) {
        for (Task* s = snake->firstChild; s != nullptr; s = s->next) {
            if (s->work->subMode == n) return s;
        }
        return nullptr;
    }

    std::string image_;
    std::vector<SetFileEntry> records_;
    SetFile file_{};
    SetFile one_{};
};

TEST_P(KitEnemies, SpawnsFromTheKitAndBlowsUpFreeingOneCreature) {
    const KitEnemy& c = GetParam();
    ASSERT_FALSE(KitSetFolder().empty()) << "the kit's modules did not write their set files";
    ASSERT_TRUE(ReadKitFile(c.level, c.act));
    const ObjectList* list = ObjectListTable[c.level * kActCount + c.act];
    ASSERT_NE(list, nullptr);

    // The kit's record of the kind, found by the name its index has in the
    // program's list: the kit and the program must agree on it.
    const SetFileEntry* record = nullptr;
    for (uint32_t i = 0; i < file_.count && record == nullptr; ++i) {
        const uint32_t k = file_.records[i].kind & 0x0FFFu;
        if (k < list->count && std::string(list->entries[k].name).rfind(c.name, 0) == 0) record = &file_.records[i];
    }
    ASSERT_NE(record, nullptr) << c.name << " is not in the kit's set file";
    const uint32_t kind = record->kind & 0x0FFFu;
    ASSERT_NE(list->entries[kind].main, nullptr) << c.name << " is not built";

    // Only that record goes to the set manager; the ground under it, player 0
    // 300 units off along the road, in spawn range.
    one_ = {1, record};
    CurrentLevel = static_cast<int16_t>(c.level);
    CurrentAct = static_cast<int16_t>(c.act);
    ActSetFiles[c.act] = &one_;
    const Vec3 at = record->position;
    const float groundY = at.y;
    for (float x = at.x - 550.0f; x < at.x + 550.0f; x += 100.0f) {
        for (float z = at.z - 550.0f; z < at.z + 550.0f; z += 100.0f) {
            land_.Piece(land_.Node(land_.FloorQuad(x, z, x + 100.0f, z + 100.0f, groundY)),
                        c.water ? 0x1 | kLandWater : 0x1);
        }
    }
    UseLand();
    const Vec3 p0{at.x + 300.0f, groundY + 0.5f, at.z};
    Player(0, p0);
    SetPlayerPosition(0, p0.x, p0.y, p0.z);
    CameraData.position = {p0.x, p0.y + 40.0f, p0.z - 80.0f};
    Task* manager = CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
    ASSERT_NE(manager, nullptr);
    auto frame = [] {
        RunTaskList(kTaskLevelTop);
        RunTaskList(3);
        RunTaskList(4);
    };
    for (int i = 0; i < 4; ++i) frame();
    ASSERT_EQ(SetStatusCount, 1);
    Task* enemy = SetStatusTable[0].task;
    ASSERT_NE(enemy, nullptr) << c.name << " did not spawn";
    ASSERT_EQ(SetStatusTable[0].spawnCount, 1);
    const TaskFunc exec = enemy->exec;  // its running routine, after its first passes

    Task* struck = c.segment < 0 ? enemy : Segment(enemy, c.segment);
    ASSERT_NE(struck, nullptr);
    const int creatures = CreatureTasks();
    StrikeWithPlayer0(struck);
    int frames = 0;
    while (IsTaskLive(enemy) && enemy->exec == exec && frames < 120) {
        frame();
        ++frames;
    }
    EXPECT_LT(frames, 120) << c.name << " was not destroyed";
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_FALSE(IsTaskLive(enemy) && enemy->exec == exec);
    EXPECT_EQ(CreatureTasks(), creatures + 1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Placed, KitEnemies,
                         ::testing::Values(KitEnemy{"E POLICE", Level::Rushvane, 2, -1, false},
                                           KitEnemy{"SPINA A", Level::Rushvane, 2, -1, false},
                                           KitEnemy{"SPINA B", Level::Rushvane, 2, -1, false},
                                           KitEnemy{"SPINA C", Level::Rushvane, 2, -1, false},
                                           KitEnemy{"E UNI A", Level::Rushvane, 2, -1, false},
                                           KitEnemy{"E UNI B", Level::Rushvane, 2, -1, false},
                                           KitEnemy{"E HEVY", Level::Gusteryn, 0, 10, false},
                                           KitEnemy{"E AMEMB", Level::Tidemarl, 0, -1, true}),
                         [](const ::testing::TestParamInfo<KitEnemy>& info) {
                             std::string n;
                             for (const char* p = info.param.name; *p != '\0'; ++p) {
                                 if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) n += *p;
                             }
                             return n;
                         });

} // namespace
