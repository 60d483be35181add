// The scene changer's destination codes and its touch.
#include <gtest/gtest.h>

#include "core/flow/game_state.h"
#include "core/input/game_input.h"
#include "objects/common/scene_changer.h"
#include "object_fixture.h"
#include "player/collision/collision_info.h"

namespace {

using objtest::ObjectTest;

// Checks how a packed destination code becomes a pending scene change, first by calling
// SetSceneChangeByCode directly and then through a placed changer object that is touched. SetUp
// puts the game at level 5, act 0, entrance 0 with no change pending, so a refused code shows as
// untouched values. The object test sets the hit flag by hand and lets the task react on its next
// pass.
class SceneChangerTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        ResetCollisionLists();
        CurrentLevel = 5;
        CurrentAct = 0;
        NextLevel = 5;
        NextAct = 0;
        LevelChangeKind = 0;
        SetEntrance(0);
    }
};

TEST_F(SceneChangerTest, CodesPickLevelActAndEntranceAndRefuseWhatDoesNotExist) {
    // A code holds the level from bit 8 up, the entrance in bits 4 to 7 and the act in the low
    // four bits: 0x732 is level 7, entrance 3, act 2. For the current level NextAct and the kind
    // stay 0 and only the entrance shows here.
    struct Case { int32_t code; int32_t result; int16_t nextLevel, nextAct; uint16_t kind; int8_t entrance; };
    const Case cases[] = {
        {(7 << 8) | (3 << 4) | 2, 1, 7, 2, 1, 3},
        {(42 << 8) | 7, 1, 42, 7, 1, 0},
        {(43 << 8) | 1, 0, 5, 0, 0, 0},      // no level 43
        {(255 << 8) | (4 << 4), 0, 5, 0, 0, 0},
        {(7 << 8) | 9, 0, 5, 0, 0, 0},       // no act 9
        {(5 << 8) | (2 << 4) | 1, 1, 5, 0, 0, 2}, // this level: only the act moves
    };
    for (const Case& c : cases) {
        // Run again for each row, or a refused code would be compared with what the row before it
        // left behind.
        SetUp();
        EXPECT_EQ(SetSceneChangeByCode(c.code), c.result) << std::hex << c.code;
        EXPECT_EQ(NextLevel, c.nextLevel) << std::hex << c.code;
        EXPECT_EQ(NextAct, c.nextAct) << std::hex << c.code;
        EXPECT_EQ(LevelChangeKind, c.kind) << std::hex << c.code;
        EXPECT_EQ(GetEntrance(), c.entrance) << std::hex << c.code;
        EXPECT_EQ(CurrentLevel, 5);
    }
}

TEST_F(SceneChangerTest, TouchChangesTheSceneOnlyWhileControlIsEnabled) {
    PlacePlayer0(0, 0, 0);
    Task* t = CreateTask(kTaskWork, 3, InitSceneChanger);
    t->work->position = {0, 10, 0};
    t->work->scale = {1, 2, 3};
    // The object carries its destination in rotation.z: level 9, entrance 0, act 1.
    t->work->rotation.z = (9 << 8) | 1;
    RunAllTasks();
    EXPECT_EQ(t->work->position.y, 25.0f); // stands on its point: raised by (2 + 1) x 5
    ASSERT_NE(t->work->collision, nullptr);
    EXPECT_EQ(t->work->collision->kind, 6);
    // Each extent is (scale + 1) x 5, so scales 1 and 3 give 10 and 20.
    EXPECT_EQ(t->work->collision->entries[0].a, 10.0f);
    EXPECT_EQ(t->work->collision->entries[0].c, 20.0f);
    DisableControl();
    for (int i = 0; i < 3; ++i) {
        t->work->collision->flags |= kCollisionHit;
        RunAllTasks();
        ResetCollisionLists();
    }
    EXPECT_EQ(NextLevel, 5);
    EXPECT_NE(t->exec, nullptr);
    EXPECT_NE(t->exec, DestroyTask);
    EnableControl();
    t->work->collision->flags |= kCollisionHit;
    RunAllTasks();
    EXPECT_EQ(NextLevel, 9);
    EXPECT_EQ(NextAct, 1);
    EXPECT_EQ(t->exec, DestroyTask);
}

} // namespace
