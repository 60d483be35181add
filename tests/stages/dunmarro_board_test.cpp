// The sandboard run's board: started as the run starts it, ridden by Zibex on
// a small course, and left behind in the air, where it falls and settles on
// the floor under its own physics.
#include <gtest/gtest.h>

#include <set>

#include "characters/zibex_fixture.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "objects/object_movement.h"
#include "stages/dunmarro/dunmarro.h"

namespace {

constexpr int kBoardList = 3;
constexpr float kBoardDrop = 5.22f;      // the board's origin stands this far above its underside
constexpr uint8_t kFallRequest = 24;     // a board request that ends the ride in a fall

std::set<Task*> ListTasks(int list) {
    std::set<Task*> s;
    for (Task* t = TaskListHeads[list]; t != nullptr; t = t->next) s.insert(t);
    return s;
}

TEST(DunmarroBoardTest, ABoardLeftInTheAirFallsAndSettlesOnTheFloor) {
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

    for (int i = 0; i < 20; ++i) c.Pass();
    ASSERT_GE(c.mode(), zibex::kBoardRun);
    ASSERT_LE(c.mode(), zibex::kBoardCrash) << "he rides it";

    // Jump off the sand and leave the board at the top of the jump.
    c.Press(kJumpButton);
    float riddenHeight = board->work->position.y;
    for (int i = 0; i < 60 && c.pw()->localSpeed.y > 0.0f; ++i) {
        c.Pass({kJumpButton});
        riddenHeight = board->work->position.y;
    }
    ASSERT_GT(riddenHeight, kBoardDrop + 5.0f) << "the board rose with him";
    c.Request(kFallRequest);
    c.Pass();
    ASSERT_EQ(c.mode(), zibex::kFall);

    float lowest = riddenHeight;
    int passes = 0;
    while (passes < 600 && (board->work->flags & kObjectOnGround) == 0) {
        c.Pass();
        EXPECT_LE(board->work->position.y, lowest + 1e-3f) << "it never rises on its own, pass " << passes;
        lowest = std::min(lowest, board->work->position.y);
        ++passes;
    }
    EXPECT_NE(board->work->flags & kObjectOnGround, 0) << "it lands";
    EXPECT_NEAR(board->work->position.y, kBoardDrop, 0.5f) << "its underside rests on the floor at height 0";
    const float rest = board->work->position.y;
    for (int i = 0; i < 30; ++i) c.Pass();
    EXPECT_NEAR(board->work->position.y, rest, 1e-3f) << "and stays there";
}

} // namespace
