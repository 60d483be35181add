// The goal capsule run as a task next to a bare player 0.
#include <gtest/gtest.h>

#include "core/stage.h"
#include "objects/common/goal_capsule.h"
#include "object_fixture.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"

namespace {

class GoalCapsuleTest : public objtest::ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        kvInitMatrixStack(stack, 16, 0);
        ResetCollisionLists();
        ClearGoalCapsuleRecord();
        CurrentCharacter = 0;
    }
    static inline Matrix stack[16]; // outlives the test

    static int ClearTasks() {
        int n = 0;
        for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next) n += t->exec == StageClearWaitTask;
        return n;
    }
};

TEST_F(GoalCapsuleTest, ButtonSinksThenTheStageClearsOnceAfter60Passes) {
    EXPECT_EQ(GetGoalCapsuleButtonSlot(), -2);
    TaskWork* p = PlacePlayer0(0, 28.0f, 0);
    player0->exec = [](Task*) { RecordPlayerHistory(0); };
    Task* c = CreateTask(kTaskWork, 3, GoalCapsuleMain);
    RunAllTasks(); // set-up
    ASSERT_EQ(GetGoalCapsuleTask(), c);
    ASSERT_NE(c->firstChild, nullptr);
    RunAllTasks(); // the button finds the player and starts to sink
    EXPECT_EQ(GetGoalCapsuleButtonSlot(), 0);
    int passes = 0;
    while (c->work->mode == kCapsuleClosed && passes < 100) {
        RunAllTasks();
        ++passes;
    }
    EXPECT_EQ(passes, 12); // 0.25 per pass down to -3
    EXPECT_EQ(c->firstChild->work->mode, 2);
    p->position.y = 500.0f; // the player's whereabouts no longer matter
    // The button runs first: the capsule opened on the pass the button bottomed out.
    ASSERT_EQ(c->work->mode, kCapsuleCounting);
    int count = 0;
    while (c->work->mode == kCapsuleCounting && count < 200) {
        EXPECT_EQ(ClearTasks(), 0);
        RunAllTasks();
        ++count;
    }
    EXPECT_EQ(count, kCapsuleClearDelay);
    EXPECT_EQ(ClearTasks(), 1);
    for (int i = 0; i < 30; ++i) RunAllTasks();
    EXPECT_LE(ClearTasks(), 1); // never a second clear
    FreeTask(c);
    RunAllTasks();
    EXPECT_EQ(GetGoalCapsuleTask(), nullptr);
}

TEST_F(GoalCapsuleTest, OnlyAPlayerJustAboveTheButtonPressesIt) {
    struct Case {
        Vec3 at;
        uint16_t character;
        int slot; // which player stands there
        int want;
    };
    const Case cases[] = {
        {{0, 28, 0}, 0, 0, 0},   {{11.9f, 28, 0}, 0, 0, 0}, {{12.1f, 28, 0}, 0, 0, -1},
        {{0, 27, 0}, 0, 0, -1},  {{0, 29.6f, 0}, 0, 0, -1}, {{0, 10, 0}, 0, 0, -1},
        {{0, 28, 0}, 0, 1, -1},  {{0, 28, 0}, 2, 1, 1},
    };
    for (const Case& c : cases) {
        ClearPlayerSlotTables();
        Task* a = CreateTask(kTaskWork, 1, NullFunction);
        Task* b = CreateTask(kTaskWork, 1, NullFunction);
        a->work->position = {500, 0, 0};
        b->work->position = {500, 0, 0};
        (c.slot == 0 ? a : b)->work->position = c.at;
        PlayerTasks[0] = a;
        PlayerTaskWorks[0] = a->work;
        PlayerTasks[1] = b;
        PlayerTaskWorks[1] = b->work;
        RecordPlayerHistory(0);
        RecordPlayerHistory(1);
        CurrentCharacter = c.character;
        Task* button = CreateTask(kTaskWork, 3, NullFunction);
        EXPECT_EQ(FindPlayerOnCapsuleButton(button), c.want) << c.at.x << "," << c.at.y << " slot " << c.slot;
        FreeTask(a);
        FreeTask(b);
        FreeTask(button);
        RunAllTasks();
    }
    ClearPlayerSlotTables();
}

} // namespace
