// The hover robot: its start from the placement, the catcher's release and
// the round trip of a catcher that catches nobody.
#include <gtest/gtest.h>

#include <vector>

#include "enemies/kinds/robo.h"
#include "enemy_fixture.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"

namespace {

class Robo : public EnemyCourse {
protected:
    void SetUp() override {
        Floor(-550, -550, 550, 550, 0);
        UseLand();
    }

    Task* Place(Vec3 p, float parameter1) {
        Task* t = CreateTask(kTaskWork, 3, EnemyRoboInit);
        t->work->position = p;
        t->work->scale = {parameter1, 1.0f, 1.0f};
        return t;
    }

    static void Pass() {
        for (int list = 0; list < kTaskOrdinaryLists; ++list) RunTaskList(list);
        ClearNearbyTargetLists();
        RunCollisionChecks();
        UpdateGroundCollisionCache();
    }

    static EnemyWork* Work(Task* t) { return EnemyWorkOf(t); }
};

TEST_F(Robo, PlacementSetsItUpThirtyAboveTheGround) {
    Player(0, {50, 0, -150});  // near enough for the land about it, not in front
    Task* asleep = Place({0, 5, 0}, 0.0f);
    Task* awake = Place({100, 5, 0}, -1.0f);
    Pass();
    for (Task* t : {asleep, awake}) {
        EXPECT_EQ(t->exec, EnemyRoboExec);
        EXPECT_FLOAT_EQ(t->work->position.y, 30.0f);
        EXPECT_EQ(t->work->flags & (kRoboCatcherOnBoard | kRoboCollides), kRoboCatcherOnBoard | kRoboCollides);
        ASSERT_NE(t->firstChild, nullptr);  // the catcher
        ASSERT_NE(t->work->collision, nullptr);
        EXPECT_EQ(t->work->collision->kind, 3);
        EXPECT_TRUE(t->work->collision->entries[1].flags & kEntryDisabled);
        EXPECT_FLOAT_EQ(Work(t)->homePos.y, 30.0f);
    }
    EXPECT_EQ(asleep->work->mode, kRoboAsleep);
    EXPECT_EQ(awake->work->mode, kRoboApproaching);
    EXPECT_EQ(Work(awake)->robo.tilt, 0);
}

// An awake robot lets its catcher go when player 0 is within 200 units and
// 15 degrees of its heading (and within 40 in height).
TEST_F(Robo, ReleasesTheCatcherOnlyForAPlayerInFront) {
    struct Case {
        Vec3 player;
        bool releases;
    } const cases[] = {
        {{150, 30, 0}, true},
        {{199, 30, 0}, true},
        {{201, 30, 0}, false},
        {{150, 30, 45}, false},   // 16.7 degrees off
        {{150, 30, 35}, true},    // 13.1 degrees off
        {{150, 75, 0}, false},    // 45 above
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.player.x << "," << c.player.y << "," << c.player.z);
        DestroyAllTasks();
        ClearPlayerSlotTables();
        Player(0, c.player);
        Task* t = Place({0, 5, 0}, -1.0f);
        Pass();
        Pass();
        EXPECT_EQ(t->work->mode, c.releases ? kRoboWaitingForCatcher : kRoboApproaching);
        EXPECT_EQ(bool(t->work->flags & kRoboCatcherOnBoard), !c.releases);
        if (c.releases) {
            Pass();
            EXPECT_EQ(t->firstChild->work->mode, kCatcherLaunching);
        }
    }
}

// A catcher that catches nobody gives up after 300 frames of chasing; the
// robot still turns to it, fetches it, hovers, turns away and takes it back.
TEST_F(Robo, CatcherGivesUpAndIsTakenBack) {
    TaskWork* p = Player(0, {150, 30, 0});
    Task* t = Place({0, 5, 0}, -1.0f);
    std::vector<int> modes;
    int chased = 0;
    for (int i = 0; i < 2000 && IsTaskLive(t); ++i) {
        p->position = {150, 30, 0};  // out of the catcher's reach: it has no body to touch
        Pass();
        if (modes.empty() || modes.back() != t->work->mode) modes.push_back(t->work->mode);
        if (t->firstChild && t->firstChild->work->mode == kCatcherChasing) ++chased;
        if (modes.size() > 6 && (t->work->flags & kRoboCatcherOnBoard)) break;
    }
    ASSERT_TRUE(IsTaskLive(t));
    EXPECT_EQ(chased, 301);
    const std::vector<int> round{kRoboApproaching, kRoboWaitingForCatcher, kRoboTurningToCatcher, kRoboFetching,
                                 kRoboHoveringOver, kRoboTurningAway};
    ASSERT_GE(modes.size(), round.size());
    EXPECT_EQ(std::vector<int>(modes.begin(), modes.begin() + 6), round);
    EXPECT_TRUE(t->work->flags & kRoboCatcherOnBoard);
    EXPECT_EQ(t->firstChild->work->mode, kCatcherOnBoard);
}

} // namespace
