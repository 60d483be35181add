// The garden's list cursor and the scroller that runs the third garden's
// water on, through the task lists as the game runs them.
#include <gtest/gtest.h>

#include <vector>

#include "core/bind/data_library.h"
#include "core/task.h"
#include "garden/ui/menu_widgets.h"
#include "support/fresh_game.h"

namespace {

TEST(GardenListCursorTest, SixRowsShowFourteenEntriesAndTheEndsHold) {
    GardenListCursor c{};
    // Down: the row to 5, then the scroll to 8; then nothing moves.
    int moves = 0;
    while (AL_ListCursorDown(c)) ++moves;
    EXPECT_EQ(moves, 13);
    EXPECT_EQ(c.row, 5);
    EXPECT_EQ(c.scroll, 8);
    EXPECT_EQ(c.row + c.scroll, 13); // the last entry
    // Up from the bottom: the row goes first, then the scroll.
    EXPECT_EQ(AL_ListCursorUp(c), 1);
    EXPECT_EQ(c.row, 4);
    EXPECT_EQ(c.scroll, 8);
    c = {0, 3};
    EXPECT_EQ(AL_ListCursorUp(c), 1);
    EXPECT_EQ(c.row, 0);
    EXPECT_EQ(c.scroll, 2);
    c = {0, 0};
    EXPECT_EQ(AL_ListCursorUp(c), 0);
    EXPECT_EQ(c.row, 0);
    EXPECT_EQ(c.scroll, 0);
}

class GardenUvScrollerTest : public ::testing::Test {
protected:
    void SetUp() override { StartFreshGame(); }
    void TearDown() override { DestroyAllTasks(); }
};

TEST_F(GardenUvScrollerTest, EveryVRunsBySixAndTheRunWrapsOnceTheFirstGoesBelowZero) {
    std::vector<UvPair> uvs = {{10, 12}, {20, 100}, {30, -2}};
    ASSERT_NE(AL_CreateUvScroller(uvs.data(), 2), nullptr);
    RunAllTasks();
    RunAllTasks();
    // Two frames of -6; u untouched; the third pair is beyond the count.
    EXPECT_EQ(uvs[0].v, 0);
    EXPECT_EQ(uvs[1].v, 88);
    EXPECT_EQ(uvs[0].u, 10);
    EXPECT_EQ(uvs[2].v, -2);
    RunAllTasks();
    EXPECT_EQ(uvs[0].v, -6); // 0 is not below zero: one more step
    RunAllTasks();
    // The first v is below zero: every v goes up by 250, so the texture has
    // run 256 units on from where it would be.
    EXPECT_EQ(uvs[0].v, 244);
    EXPECT_EQ(uvs[1].v, 82 + 250);
    RunAllTasks();
    EXPECT_EQ(uvs[0].v, 238);
}

TEST_F(GardenUvScrollerTest, TheValuesStaySignedSixteenBit) {
    std::vector<UvPair> uvs = {{0, -1}, {0, 32700}};
    ASSERT_NE(AL_CreateUvScroller(uvs.data(), 2), nullptr);
    RunAllTasks();
    EXPECT_EQ(uvs[0].v, 249);
    EXPECT_EQ(uvs[1].v, static_cast<int16_t>(32700 + 250)); // wraps as the game's 16-bit word
}

} // namespace
