// The fortress's own stage data once bound: each act's deck with its pack,
// every start row standing on its act's deck, and the decks reaching the
// places the stage's control tests (act 0's interior, act 1's breaking
// point, act 2's roll and fall-off edge).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "characters/race/race.h"
#include "core/bind/land_records.h"
#include "core/flow/stage.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "objects/common_kinds.h"
#include "objects/ground_query.h"
#include "objects/object_lists.h"
#include "player/land/land_table.h"
#include "stages/aerolune/collapse.h"
#include "stages/aerolune/stage_data.h"
#include "tests/player/land_fixture.h"

namespace {

class AeroluneStageDataTest : public ::testing::Test {
protected:
    void SetUp() override { BindAeroluneStageData(); }
    void TearDown() override {
        for (int act = 0; act < 3; ++act) ClearLandTableSlot(Level::Aerolune, act);
        StageObjectTexTable[Level::Aerolune] = nullptr;
        CollapseLandTable = nullptr;
    }
    float FloorAt(LandWorld& world, int act, float x, float y, float z) {
        world.Use(LandTableSlots[Level::Aerolune * kLandActCount + act]);
        world.PlayerAt({x, y, z});
        world.Update();
        return GetGroundHeightAt(x, y + 30.0f, z, nullptr);
    }
};

TEST_F(AeroluneStageDataTest, EachActHasItsDeckWithItsPack) {
    const char* packs[3] = {"AEROLUNE01", "AEROLUNE02", "AEROLUNE03"};
    for (int act = 0; act < 3; ++act) {
        const LandTable* t = LandTableSlots[Level::Aerolune * kLandActCount + act];
        ASSERT_NE(t, nullptr) << act;
        EXPECT_STREQ(t->texPackName, packs[act]);
        EXPECT_GT(t->entryCount, 0);
    }
    ASSERT_NE(StageObjectTexTable[Level::Aerolune], nullptr);
    EXPECT_STREQ(StageObjectTexTable[Level::Aerolune][0].packName, "OBJ_AEROLUNE");
    EXPECT_EQ(CollapseLandTable, LandTableSlots[Level::Aerolune * kLandActCount + 1]);
}

// The story's way in asks act 0 for Zibex and Torvy and act 2 for Brakklod:
// without a row the act starts at the origin, off the fortress.
TEST_F(AeroluneStageDataTest, EveryStartTheStoryAsksForStandsOnItsDeck) {
    LandWorld world;
    struct Case {
        int character, act;
    };
    const Case cases[] = {{Character::Zibex, 0}, {Character::Zibex, 1}, {Character::Zibex, 2},
                          {Character::Torvy, 0}, {Character::Brakklod, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character * 10 + c.act);
        const StartPositionRecord* r = StartPositionTables[c.character];
        ASSERT_NE(r, nullptr);
        while (r->level != kLevelListEnd && !(r->level == Level::Aerolune && r->act == c.act)) ++r;
        ASSERT_NE(r->level, kLevelListEnd);
        EXPECT_NEAR(FloorAt(world, c.act, r->x, r->y, r->z), AeroluneDecks[c.act].from.y, 0.5f);
    }
}

TEST_F(AeroluneStageDataTest, DecksReachThePlacesTheStageTests) {
    LandWorld world;
    // Act 0: the interior, where the gallery hides (x > 211, z < 3570).
    EXPECT_NEAR(FloorAt(world, 0, 600.0f, 600.0f, 3400.0f), 600.0f, 0.5f);
    // Act 1: past the breaking point at z 0, high above y 100.
    EXPECT_NEAR(FloorAt(world, 1, -3300.0f, 1050.0f, -300.0f), 1050.0f, 0.5f);
    // Act 2: where the deck rolls (x > 225) and near the fall-off edge (-1600).
    EXPECT_NEAR(FloorAt(world, 2, 300.0f, 750.0f, 0.0f), 750.0f, 0.5f);
    EXPECT_NEAR(FloorAt(world, 2, -1550.0f, 750.0f, 0.0f), 750.0f, 0.5f);
    // Act 1's pieces that fall lie behind the breaking point, z >= 0 only.
    const LandTable* t = LandTableSlots[Level::Aerolune * kLandActCount + 1];
    int falling = 0;
    for (int i = 0; i < t->entryCount; ++i) {
        if ((t->entries[i].groupBits & kCollapsePieceGroup) == 0) continue;
        ++falling;
        EXPECT_GE(t->entries[i].z, 0.0f) << i;
    }
    EXPECT_GT(falling, 0);
}

// Torvy's race in act 0: the runner's course stands on the deck from past
// the act's start to a goal short of the deck's far end, always moving on.
TEST_F(AeroluneStageDataTest, TheActZeroRaceRunsOnTheDeckAndEndsBeforeItsFarEnd) {
    const RaceCourse course = ProgramRaceCourse(2);
    ASSERT_NE(course.points, nullptr);
    ASSERT_GE(course.count, 2);
    const AeroluneDeck& d = AeroluneDecks[0];
    const float dx = d.to.x - d.from.x, dz = d.to.z - d.from.z, length = std::hypot(dx, dz);
    const auto along = [&](const CoursePoint& p) { return ((p.x - d.from.x) * dx + (p.z - d.from.z) * dz) / length; };
    const StartPositionRecord* r = StartPositionTables[Character::Torvy];
    ASSERT_NE(r, nullptr);
    while (r->level != kLevelListEnd && !(r->level == Level::Aerolune && r->act == 0)) ++r;
    ASSERT_NE(r->level, kLevelListEnd);
    const float start = ((r->x - d.from.x) * dx + (r->z - d.from.z) * dz) / length;
    EXPECT_GT(along(course.points[0]), start);
    EXPECT_LT(along(course.points[course.count - 1]), length - 300.0f);
    LandWorld world;
    for (int i = 0; i < course.count; ++i) {
        if (i > 0) EXPECT_GT(along(course.points[i]), along(course.points[i - 1])) << i;
        if (i % 32 != 0 && i != course.count - 1) continue;
        const CoursePoint& p = course.points[i];
        EXPECT_NEAR(FloorAt(world, 0, p.x, p.y, p.z), d.from.y, 0.5f) << i;
    }
}

} // namespace

// One list of 137 kinds serves the three acts: the common kinds first, in
// their shared order, so that a set record names a kind by the same index
// in every act; its spare rows at the end place nothing.
TEST(AeroluneObjectListTest, TheThreeActsShareOneListOf137WithTheCommonKindsFirst) {
    const ObjectList* list = AeroluneObjectLists.acts[0];
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(AeroluneObjectLists.acts[1], list);
    EXPECT_EQ(AeroluneObjectLists.acts[2], list);
    ASSERT_EQ(list->count, 137u);
    for (uint32_t k = 0; k < kCommonObjectKindCount; ++k)
        EXPECT_STREQ(list->entries[k].name, CommonObjectKinds[k].name) << k;
    std::set<std::string> names;
    uint32_t spare = 0;
    for (uint32_t k = 0; k < list->count; ++k) {
        const ObjectListEntry& e = list->entries[k];
        if (e.name == nullptr) {
            EXPECT_EQ(e.main, nullptr) << k;
            ++spare;
            continue;
        }
        EXPECT_TRUE(names.insert(e.name).second) << e.name << " twice";
    }
    EXPECT_EQ(spare, 8u);
    for (const char* kind : {"W_WALL", "HANGPOLE", "NEXT ACT", "CANNON_H", "CANNON_H2", "O RANE F", "O TUTU", "E ACLIFT",
                             "O CRATE"})
        EXPECT_EQ(names.count(kind), 1u) << kind;
}
