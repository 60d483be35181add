#include "objects/level_rows.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/flow/stage.h"
#include "core/flow/story/story_state.h"
#include "core/ids.h"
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
    }
    // The first light records are the hammer game's: every level's default.
    ASSERT_NE(LightSlotTable, nullptr);
    EXPECT_EQ(LightSlotTable[0].level, Level::HammerGame);
    // A later row's records are found by their level and act.
    const LightSlotRecord* valley = FindLightRecord(Level::Gusteryn, 1, 1);
    ASSERT_NE(valley, nullptr);
    EXPECT_EQ(valley->level, Level::Gusteryn);
}

} // namespace
