// The hall's short-ranged kinds as the set manager spawns them: a kind that
// ends itself within 250 of the player must not be spawned from further
// off, or it is built and ended again every pass while he stands between.
#include <cctype>
#include <string>
#include <string_view>

#include "core/flow/stage.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "objects/object_lists.h"
#include "objects/set_manager.h"
#include "objects/set_status.h"
#include "player/collision/collision_info.h"
#include "stages/jackorra/jackorra.h"
#include "stages/jackorra/stage_data.h"
#include "tests/objects/object_fixture.h"

namespace {

using namespace objtest;

// Every kind here ends itself once no player is within 250 of it.
constexpr std::string_view kShortRanged[] = {
    "O WSR",  "O WSR2", "O KAZA",     "O KAZB", "O KAZC", "O KAZD",  "O KAZE",  "O KAZF",
    "O KAZG", "O HAND", "O HAGURUMA", "O SARM", "O SHWR", "O TUTUA", "O TUTUB", "O TUTUC",
};
constexpr float kOwnReach = 250.0f;

class JackorraSpawnTest : public ObjectTest, public ::testing::WithParamInterface<std::string_view> {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        BindJackorraStageData();
        ResetCollisionLists();
        CurrentLevel = Level::Jackorra;
        CurrentAct = 0;
        CurrentCharacter = Character::Zibex;
    }
    void TearDown() override {
        ObjectTest::TearDown();
        ResetJackorraStageState();
    }
    static uint16_t KindNamed(std::string_view name) {
        const ObjectList* list = ObjectListTable[Level::Jackorra * kActCount];
        for (uint16_t k = 0; k < list->count; ++k) {
            std::string_view n = list->entries[k].name != nullptr ? list->entries[k].name : "";
            while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
            if (n == name) return k;
        }
        return 0xFFFF;
    }
    void MovePlayer(float x) {
        player0->work->position = {x, 0.0f, 0.0f};
        SetPlayerPosition(0, x, 0.0f, 0.0f);
    }
    void Run(int passes) {
        for (int i = 0; i < passes; ++i) RunAllTasks();
    }
    bool Alive() const { return (SetStatusTable[0].flags & kSetStatusAlive) != 0; }
};

// Standing 300 off (inside the manager's default 400, beyond the kind's own
// 250) spawns nothing; walking in builds it once, and it stays built until
// he is beyond its reach again.
TEST_P(JackorraSpawnTest, AShortRangedKindIsBuiltOnceAsThePlayerComesInAndStays) {
    const uint16_t kind = KindNamed(GetParam());
    ASSERT_NE(kind, 0xFFFF) << GetParam();
    UseFile(0, {{kind, 0.0f, 0.0f, 0.0f}});
    PlacePlayer0(kOwnReach + 50.0f, 0.0f, 0.0f);
    ASSERT_NE(CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask), nullptr);
    Run(60);
    ASSERT_EQ(SetStatusCount, 1);
    EXPECT_EQ(SetStatusTable[0].spawnCount, 0) << "spawned only to end itself";
    for (float x = kOwnReach + 50.0f; x > kOwnReach - 100.0f; x -= 2.0f) {
        MovePlayer(x);
        RunAllTasks();
    }
    Run(60);
    EXPECT_EQ(SetStatusTable[0].spawnCount, 1);
    EXPECT_TRUE(Alive());
    // Out beyond its reach it ends and is not built again from there.
    MovePlayer(kOwnReach + 50.0f);
    Run(60);
    EXPECT_FALSE(Alive());
    EXPECT_EQ(SetStatusTable[0].spawnCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, JackorraSpawnTest, ::testing::ValuesIn(kShortRanged),
                         [](const ::testing::TestParamInfo<std::string_view>& info) {
                             std::string name;
                             for (char c : info.param)
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

} // namespace
