// The spiked orbs: their height, their leash, the A spikes' release window,
// and what their spikes do when the orb is destroyed.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "enemies/kinds/uni.h"
#include "enemy_fixture.h"
#include "frontend/hud/counters.h"
#include "player/collision/collision_info.h"

namespace {

class Uni : public EnemyCourse {
protected:
    void SetUp() override {
        Floor(-550, -550, 550, 550, 0);
        UseLand();
    }

    Task* Place(TaskFunc init, Vec3 p, float moveRange = 100.0f, float param3 = 0.0f) {
        Task* t = CreateTask(kTaskWork, 3, init);
        t->work->position = p;
        t->work->scale = {moveRange, 0.0f, param3};
        RunTaskList(3);  // the orb
        RunTaskList(3);  // its spikes' set-up
        return t;
    }

    static int Spikes(Task* orb) {
        int n = 0;
        for (Task* c = orb->firstChild; c != nullptr; c = c->next) ++n;
        return n;
    }

    static EnemyWork* Work(Task* t) { return EnemyWorkOf(t); }
};

// Spawn heights per kind; the A orb keeps its height while it floats and
// settles toward 8 above the ground once it follows; parameter 3 of 1000
// or more keeps any height.
TEST_F(Uni, HeightsAndHover) {
    Player(0, {0, 0, 250});  // in sight, 250 away
    struct Case {
        TaskFunc init;
        float param3;
        float spawnY;
    } const cases[] = {
        {EnemyUniAInit, 0.0f, 12.0f},
        {EnemyUniBInit, 0.0f, 9.0f},
        {EnemyUniCInit, 0.0f, 8.0f},
        {EnemyUniCInit, 1000.0f, 30.0f},  // its set height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spawnY);
        Task* t = CreateTask(kTaskWork, 3, c.init);
        t->work->position = {0, 30, 0};
        t->work->scale = {100.0f, 0.0f, c.param3};
        RunTaskList(3);
        EXPECT_FLOAT_EQ(t->work->position.y, c.spawnY);
        EXPECT_FLOAT_EQ(Work(t)->homePos.y, c.spawnY);
        FreeTask(t);
        RunTaskList(3);
    }
    Task* a = Place(EnemyUniAInit, {0, 0, 0});
    a->work->mode = kUniFloating;
    ClearPlayerSlotTables();  // nobody to see: it floats
    RunTaskList(3);
    EXPECT_FLOAT_EQ(a->work->position.y, 12.0f);
    Player(0, {0, 0, 250});
    a->work->mode = kUniFacing;
    for (int i = 0; i < 10; ++i) RunTaskList(3);
    EXPECT_NEAR(a->work->position.y, 11.0f, 1e-3f);  // 0.1 a frame toward 8
}

// An orb that would float over a drop of more than 50 is put back.
TEST_F(Uni, NoFloatingOverADrop) {
    Player(0, {0, 0, 250});
    struct Case {
        float savedY;
        bool putBack;
    } const cases[] = {{60.0f, true}, {49.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.savedY);
        Task* t = Place(EnemyUniBInit, {0, 0, 0});
        t->work->mode = kUniSpreading;
        EnemyWork* ew = Work(t);
        ew->savedPos = {5, c.savedY, 5};
        t->work->position.y = 20.0f;
        RunTaskList(3);
        if (c.putBack) {
            EXPECT_FLOAT_EQ(t->work->position.x, 5.0f);
            EXPECT_FLOAT_EQ(t->work->position.y, c.savedY);
        } else {
            EXPECT_FLOAT_EQ(t->work->position.y, 19.9f);
        }
        DestroyAllTasks();
        Player(0, {0, 0, 250});
    }
}

// Farther than parameter 1 + 50 from home it turns home even while it sees
// the player.
TEST_F(Uni, TurnsHomeBeyondItsMoveRange) {
    Player(0, {200, 0, 0});
    Task* t = Place(EnemyUniBInit, {0, 0, 0}, 0.0f);  // leash 50
    EnemyWork* ew = Work(t);
    t->work->mode = kUniSpreading;
    t->work->position = {60, 9, 0};
    RunTaskList(3);
    EXPECT_TRUE(t->work->flags & kUniSeesPlayer);
    EXPECT_TRUE(t->work->flags & kUniTooFar);
    EXPECT_EQ(ew->wantedAngle & 0xFFFF, EnemyHeadingTo(t->work->position, ew->homePos) & 0xFFFF);
    t->work->position = {40, 9, 0};
    RunTaskList(3);
    EXPECT_FALSE(t->work->flags & kUniTooFar);
    EXPECT_EQ(ew->wantedAngle & 0xFFFF, EnemyHeadingTo(t->work->position, PlayerTaskWorks[0]->position) & 0xFFFF);
}

// The A spikes leave their attacking orb one at a time, each when its
// orbit angle passes between 0xC000 and 0xC800.
TEST_F(Uni, ASpikesLeaveOneAtATimeInTheirWindow) {
    Player(0, {0, 0, 250});
    Task* t = Place(EnemyUniAInit, {0, 0, 0});
    t->work->mode = kUniAttacking;
    std::set<Task*> gone;
    std::set<int> frames;
    for (int i = 0; i < 80 && gone.size() < 4; ++i) {
        std::vector<std::pair<Task*, int32_t>> before;
        for (Task* c = t->firstChild; c != nullptr; c = c->next) {
            if (c->work->mode == 0) before.push_back({c, Work(c)->spike.spikeAngle & 0xFFFF});
        }
        RunTaskList(3);
        for (auto [c, angle] : before) {
            if (c->work->mode == 1) {
                EXPECT_GT(angle, 0xC000);
                EXPECT_LT(angle, 0xC800);
                gone.insert(c);
                frames.insert(i);
            }
        }
    }
    EXPECT_EQ(gone.size(), 4u);
    EXPECT_EQ(frames.size(), 4u);  // each at its own moment
}

// A strike on an attacking A orb pays the enemy bonus once.
TEST_F(Uni, OneStrikePaysTheBonusOnce) {
    Player(0, {0, 0, 250});
    ResetResultCounters();
    Task* t = Place(EnemyUniAInit, {0, 0, 0});
    t->work->mode = kUniAttacking;
    RunTaskList(3);  // registers its collision
    StrikeWithPlayer0(t);
    ASSERT_TRUE(t->work->flags & kWorkDamaged);
    RunTaskList(3);
    EXPECT_EQ(t->work->mode, kUniDestroyed);
    EXPECT_EQ(EnemyBonus, 10u);
}

// Destroying an A or B orb bursts its spikes at once and the orb's task
// ends with the last of them; C spikes fall and burst where they land.
TEST_F(Uni, DestroyedOrbTakesItsSpikes) {
    for (TaskFunc init : {EnemyUniAInit, EnemyUniBInit, EnemyUniCInit}) {
        DestroyAllTasks();
        ClearPlayerSlotTables();
        Player(0, {0, 0, 250});
        Task* t = Place(init, {0, 0, 0});
        ASSERT_EQ(Spikes(t), 4);
        t->work->flags |= kWorkDamaged;
        RunTaskList(3);
        ASSERT_EQ(t->work->mode, kUniDestroyed);
        int passes = 0;
        while (IsTaskLive(t) && t->exec != nullptr && passes < 200) {
            RunTaskList(3);
            ++passes;
        }
        EXPECT_FALSE(IsTaskLive(t));
        if (init == EnemyUniCInit) {
            EXPECT_GT(passes, 4);
        } else {
            EXPECT_LE(passes, 4);
        }
    }
}

} // namespace
