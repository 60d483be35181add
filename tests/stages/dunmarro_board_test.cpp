// The sandboard run's board, started as the run starts it beside Zibex on a
// small course. Without the kit's character library his motion table is
// absent, so he never shows a board motion and the board is left behind
// from its first pass: it must then fall under the object physics (0.02 a
// pass faster each pass) instead of hovering where it was made.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "characters/zibex_fixture.h"
#include "core/ids.h"
#include "stages/dunmarro/dunmarro.h"

namespace {

constexpr int kBoardList = 3;
constexpr float kBoardFall = 0.02f; // the board's fall acceleration per pass

std::set<Task*> ListTasks(int list) {
    std::set<Task*> s;
    for (Task* t = TaskListHeads[list]; t != nullptr; t = t->next) s.insert(t);
    return s;
}

TEST(DunmarroBoardTest, ABoardLeftBehindFallsUnderItsOwnPhysics) {
    CurrentLevel = Level::Dunmarro;
    CurrentCharacter = Character::Zibex;
    ZibexCourse c;
    const std::set<Task*> before = ListTasks(kBoardList);
    StartDunmarroBoard();
    Task* board = nullptr;
    for (Task* t : ListTasks(kBoardList)) {
        if (!before.contains(t)) board = t;
    }
    ASSERT_NE(board, nullptr) << "the run gives Zibex his board";
    ASSERT_NE(board->motionWork, nullptr) << "its fall needs a motion record";

    std::vector<float> heights{board->work->position.y};
    for (int i = 0; i < 30; ++i) {
        c.Pass();
        heights.push_back(board->work->position.y);
    }
    // Nothing below it (it lies under the floor's top), so each pass it
    // drops 0.02 further than the pass before.
    for (size_t i = 2; i < heights.size(); ++i) {
        const float drop = heights[i - 1] - heights[i], previous = heights[i - 2] - heights[i - 1];
        EXPECT_NEAR(drop - previous, kBoardFall, 1e-4f) << "pass " << i;
    }
    EXPECT_LT(heights.back(), heights.front() - 5.0f) << "it fell";
}

// The run gives Zibex and Torvy each a board task of their own, set up on
// its first pass (it then draws), and the others none.
TEST(DunmarroBoardTest, OnlyZibexAndTorvyAreGivenABoardThatSetsItselfUp) {
    const struct {
        uint16_t character;
        bool board;
    } cases[] = {{Character::Zibex, true}, {Character::Torvy, true},  {Character::Brakklod, false},
                 {Character::Ryn, false},  {Character::Gub, false},   {Character::Q702, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character);
        CurrentLevel = Level::Dunmarro;
        CurrentCharacter = c.character;
        ZibexCourse course;
        const std::set<Task*> before = ListTasks(kBoardList);
        StartDunmarroBoard();
        std::vector<Task*> made;
        for (Task* t : ListTasks(kBoardList))
            if (!before.contains(t)) made.push_back(t);
        ASSERT_EQ(made.size(), c.board ? 1u : 0u);
        if (!c.board) continue;
        Task* board = made[0];
        EXPECT_EQ(board->display, nullptr);
        const TaskFunc setUp = board->exec;
        setUp(board);
        EXPECT_NE(board->display, nullptr) << "set up, the board draws";
        EXPECT_NE(board->exec, setUp) << "and runs as a board from then on";
        FreeTask(board);
    }
}

} // namespace
