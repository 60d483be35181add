// The clear marker's event flag by level and its capsule; the sample
// objects' set-up.
#include <gtest/gtest.h>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/task.h"
#include "enemies/misc/markers.h"
#include "objects/common/goal_capsule.h"
#include "player/collision/collision_info.h"
#include "player/player_fixture.h"

namespace {

// Counts by exec function, so other tasks sharing list 2 add nothing. The marker itself runs in
// list 3 and is not in this walk.
int Capsules() {
    int n = 0;
    for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next) n += t->exec == GoalCapsuleMain ? 1 : 0;
    return n;
}

// Levels 5, 7 and 10 watch their own event flag; any other level keeps the
// spawn value of the word (0: flag 0).
TEST(ClearMarker, WatchesItsLevelsEventFlag) {
    struct Case {
        int level;
        uint32_t flag;
    } const cases[] = {{Level::Cindrel, 171}, {Level::Vinecrypt, 174}, {Level::Forgemaw, 175}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Built inside the loop, so each level gets its own world, which is torn down only after
        // the player slot has been freed at the end of the pass.
        PlayerWorld world;
        CurrentLevel = static_cast<int16_t>(c.level);
        Task* t = CreateTask(kTaskWork, 3, ClearMarkerExec);
        t->work->position = {10, 0, 0};
        Task* player = CreateTask(kTaskWork, 1, NullFunction);  // near: no range-out
        // The slot's task and its work sit in two parallel tables, which are filled together here.
        PlayerTasks[0] = player;
        PlayerTaskWorks[0] = player->work;
        RunTaskList(3);
        EXPECT_EQ(t->work->mode, kMarkerWaiting);
        EXPECT_EQ(t->work->objectWord, c.flag);
        FreePlayerSlot(0);
    }
}

// A marker whose flag is set is replaced by the goal capsule on its third
// pass: set-up, flag test, creation.
TEST(ClearMarker, SetFlagPutsTheCapsuleInItsPlace) {
    PlayerWorld world;
    CurrentLevel = Level::Vinecrypt;
    SetEventFlag(174);
    Task* player = CreateTask(kTaskWork, 1, NullFunction);
    PlayerTasks[0] = player;
    PlayerTaskWorks[0] = player->work;
    Task* t = CreateTask(kTaskWork, 3, ClearMarkerExec);
    t->work->position = {10, 5, 0};
    const int modes[] = {kMarkerWaiting, kMarkerCapsule, kMarkerDone};
    for (int pass = 0; pass < 3; ++pass) {
        // Checked before each pass, so the count is still 0 when the marker already stands in
        // kMarkerCapsule after pass two. The capsule can only come from the third pass.
        EXPECT_EQ(Capsules(), 0);
        RunTaskList(3);
        EXPECT_EQ(t->work->mode, modes[pass]);
    }
    // Fatal on failure, because the next line reads the head of list 2, which is null when the
    // list is empty.
    ASSERT_EQ(Capsules(), 1);
    EXPECT_FLOAT_EQ(TaskListHeads[2]->work->position.y, 5.0f);
    ClearEventFlag(174);
}

// Player 0 walking into the marker (radius (scale x + 1) x 14) clears the
// stage; the second player does not.
TEST(ClearMarker, Player0TouchClearsTheStage) {
    static constexpr CollisionEntry kBody = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};
    PlayerWorld world;
    CurrentLevel = Level::Cindrel;
    // Cindrel's marker watches flag 171. Were it set, the marker would leave its waiting mode for
    // the capsule without any touch.
    ClearEventFlag(171);
    Task* players[2];
    for (int slot = 0; slot < 2; ++slot) {
        players[slot] = CreateTask(kTaskWork, 1, NullFunction);
        PlayerTasks[slot] = players[slot];
        PlayerTaskWorks[slot] = players[slot]->work;
        InitCollision(players[slot], &kBody, 1, 0);
        // List 1 is never run here, so the test moves the bodies by writing their centres itself.
        // At 40 units a body of radius 5 stays clear of the marker's 28, since 28 + 5 = 33.
        players[slot]->work->collision->entries[0].centre = {40, 0, 0};
    }
    Task* t = CreateTask(kTaskWork, 3, ClearMarkerExec);
    t->work->scale.x = 1.0f; // radius 28
    RunTaskList(3);
    // 27 is inside the radius of 28, so distance cannot be what keeps the marker waiting, only the
    // slot. Player 0 is still 40 away.
    players[1]->work->collision->entries[0].centre = {0, 27, 0};
    RunTaskList(3);
    EXPECT_EQ(t->work->mode, kMarkerWaiting);
    players[0]->work->collision->entries[0].centre = {27, 0, 0};
    RunTaskList(3);
    EXPECT_EQ(t->work->mode, kMarkerCleared);
    FreePlayerSlot(1);
    FreePlayerSlot(0);
}

TEST(SampleObjects, SetUpTheirShapesAndPresets) {
    struct Case {
        TaskFunc init, exec;
        int32_t preset;
        float shape0Radius;
    } const cases[] = {{SampleSInit, SampleSExec, 4, 15.0f},
                       {SampleMInit, SampleMExec, 5, 18.2f},
                       {SampleLInit, SampleLExec, 6, 22.0f},
                       {SampleSWInit, SampleSWExec, 7, 1.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        PlayerWorld world;
        Task* t = CreateTask(kTaskWork | kTaskMotionWork, 3, c.init);
        // One pass runs the init function, which must hand the task over to its exec and leave the
        // preset in spareByteA.
        RunTaskList(3);
        EXPECT_EQ(t->exec, c.exec);
        EXPECT_EQ(t->work->spareByteA, c.preset);
        ASSERT_NE(t->work->collision, nullptr);
        EXPECT_EQ(t->work->collision->kind, 4);
        EXPECT_EQ(t->work->collision->entryCount, 2);
        EXPECT_FLOAT_EQ(t->work->collision->entries[0].a, c.shape0Radius);
    }
}

} // namespace
