#include "objects/level_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/bind/bound_tables.h"
#include "core/bind/data_modules.h"
#include "core/bind/land_records.h"
#include "core/bind/program_data.h"
#include "core/flow/stage.h"
#include "core/flow/story/story_state.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "events/stage_select.h"

namespace {

TEST(LevelRowsTest, RowsAreInLevelOrderEachLevelOnce) {
    EXPECT_EQ(FirstLevelRowOutOfOrder(LevelRows), -1);
    for (const LevelRow* row : LevelRows) EXPECT_EQ(LevelRowFor(row->level), row) << row->level;

    // The check finds a row that repeats, falls back or names no level.
    const LevelRow a{.level = Level::Tidemarl}, b{.level = Level::Gusteryn}, past{.level = kLevelCount};
    struct Case {
        std::vector<const LevelRow*> rows;
        int firstBad;
    };
    const Case cases[] = {
        {{&a, &b}, -1},
        {{&b, &a}, 1},
        {{&a, &a}, 1},
        {{&a, &b, &past}, 2},
        {{}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(FirstLevelRowOutOfOrder(c.rows), c.firstBad) << c.rows.size();
}

// Every level the stage select offers, a story's scene takes place in, a
// cleared stage leads to or a trial plays has a row that starts it: a
// level task, or at least files to load.
TEST(LevelRowsTest, EveryLevelThePlayerCanReachHasARow) {
    std::set<int> reached;
    for (const StageSelectEntry& e : StageSelectEntries) reached.insert(e.level);
    const uint8_t savedFinal = FinalStorySwitch;
    for (uint8_t final : {uint8_t{0}, uint8_t{1}}) {
        FinalStorySwitch = final;
        for (int character = 0; character < kCharacterCount; ++character) {
            const SequenceRecord* story = GetStoryTable(character);
            for (int i = 0; story != nullptr && i < GetStoryLength(character); ++i) reached.insert(story[i].level);
        }
    }
    FinalStorySwitch = savedFinal;
    for (const NextFieldRecord* r : NextFieldTables) {
        for (; r != nullptr && r->stageLevel != kNextFieldListEnd; ++r) {
            reached.insert(r->stageLevel);
            reached.insert(r->nextLevel);
            if (r->secondLevel != 0) reached.insert(r->secondLevel);
        }
    }
    for (const TrialSequenceRecord* r : TrialSequenceTables) {
        for (; r != nullptr && r->level != kLevelListEnd; ++r) reached.insert(r->level);
    }
    ASSERT_GT(reached.size(), 30u);
    for (int level : reached) {
        const LevelRow* row = LevelRowFor(level);
        ASSERT_NE(row, nullptr) << "level " << level;
        EXPECT_EQ(row->level, level);
        const bool starts = row->levelTask != nullptr || row->files.set.count != 0 || row->files.cam.count != 0;
        EXPECT_TRUE(starts) << "level " << level;
    }
}

// The core's level-keyed tables are the rows' own.
TEST(LevelRowsTest, CoreTablesComeFromTheRows) {
    FillLevelTablesFromRows();
    for (int level = 0; level < kLevelCount; ++level) {
        const LevelRow* row = LevelRowFor(level);
        EXPECT_EQ(LevelTaskTable[level], row != nullptr ? row->levelTask : nullptr) << level;
        EXPECT_EQ(LevelBgTaskTable[level], row != nullptr ? row->bgTask : nullptr) << level;
        EXPECT_EQ(LevelFileTable[level], row != nullptr ? &row->files : nullptr) << level;
        EXPECT_EQ(LevelLightsTable[level], row != nullptr ? &row->lights : nullptr) << level;
        EXPECT_EQ(LevelLandTable[level], row != nullptr ? &row->land : nullptr) << level;
    }
    // The first light records are the hammer game's: every level's default.
    ASSERT_NE(LightSlotTable, nullptr);
    EXPECT_EQ(LightSlotTable[0].level, Level::HammerGame);
    // A later row's records are found by their level and act.
    const LightSlotRecord* valley = FindLightRecord(Level::Gusteryn, 1, 1);
    ASSERT_NE(valley, nullptr);
    EXPECT_EQ(valley->level, Level::Gusteryn);
}

// Each character's start positions are the rows' start points for him, in
// level order, each level's act once: a start a level's row names is where
// that character begins the act, and no other row shadows it.
TEST(LevelRowsTest, EachCharactersStartsComeFromTheRows) {
    FillLevelTablesFromRows();
    for (int character = 0; character < kCharacterCount; ++character) {
        SCOPED_TRACE(testing::Message() << "character " << character);
        std::vector<std::pair<int, int>> expected; // (level, act), in level order
        for (const LevelRow* row : LevelRows)
            for (const LevelStart& s : row->starts)
                if (s.character == character) expected.emplace_back(row->level, s.act);
        std::vector<std::pair<int, int>> gathered;
        for (const StartPositionRecord* r = StartPositionTables[character]; r && r->level != kLevelListEnd; ++r)
            gathered.emplace_back(r->level, r->act);
        EXPECT_EQ(gathered, expected);
        EXPECT_EQ(StartPositionTables[character] == nullptr, expected.empty());
        EXPECT_EQ(std::set(gathered.begin(), gathered.end()).size(), gathered.size()) << "an act started twice";
    }
    // A start's place and facing come through whole: the first character's
    // street in the city, and Q-702's in the valley's pit.
    for (const LevelRow* row : {&RushvaneLevelRow, &GusterynLevelRow}) {
        for (const LevelStart& s : row->starts) {
            const StartPositionRecord* r = StartPositionTables[s.character];
            while (r->level != kLevelListEnd && !(r->level == row->level && r->act == s.act)) ++r;
            ASSERT_NE(r->level, kLevelListEnd);
            EXPECT_EQ(r->x, s.x);
            EXPECT_EQ(r->y, s.y);
            EXPECT_EQ(r->z, s.z);
            EXPECT_EQ(r->yaw, s.yaw);
        }
    }
}

// Without the data libraries the boss arenas, the cart race and the
// sandboard run get the program's own land tables, in the program's order;
// every other slot from the first boss level on is empty.
TEST(LevelRowsTest, TheProgramsLandTablesGoWhereTheRowsSay) {
    FillLevelTablesFromRows();
    ASSERT_FALSE(AreDataModulesLoaded());
    const std::vector<LandTable*> saved(std::begin(LandTableSlots), std::end(LandTableSlots));
    BindLevelLandTables();
    struct Slot {
        int level, act, table;
    };
    std::vector<Slot> slots = {{Level::Murko2, 0, 0}, {Level::Murko4, 0, 1}, {Level::Murko6, 0, 2},
                               {Level::PerfectMurko, 0, 3}, {Level::Stingrax, 0, 4}, {Level::Stompax, 0, 5},
                               {Level::Coilrax, 0, 6}, {Level::Zero, 0, 7}, {Level::Q701, 0, 8},
                               {Level::Q701R, 0, 9}, {Level::Murko6, 1, 10}, {Level::Dunmarro, 0, 17},
                               {Level::Dunmarro, 1, 17}};
    for (int act = 0; act < 6; ++act) slots.push_back({Level::Lumitrack, act, 11 + act});
    std::set<int> expected;
    for (const Slot& s : slots) {
        EXPECT_EQ(LandTableSlots[s.level * kLandActCount + s.act], ProgramLandTable(s.table))
            << s.level << " act " << s.act;
        expected.insert(s.level * kLandActCount + s.act);
    }
    for (int slot = Level::BossFirst * kLandActCount; slot < kLandLevelCount * kLandActCount; ++slot) {
        if (!expected.contains(slot)) EXPECT_EQ(LandTableSlots[slot], nullptr) << slot;
    }
    std::copy(saved.begin(), saved.end(), std::begin(LandTableSlots));
}

} // namespace
