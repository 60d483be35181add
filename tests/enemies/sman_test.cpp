// The snowman: its horizontal wake range, the snowballs that knock over
// only player 0 and only early in their flight, the blow that sends them,
// and the head that comes off at the first hit and dies at the second.
#include <gtest/gtest.h>

#include "enemies/kinds/sman.h"
#include "enemy_fixture.h"
#include "player/collision/collision_info.h"

namespace {

class Sman : public EnemyCourse {
protected:
    void SetUp() override {
        UseCreatureLevel();
        Ground();
        UseLand();
    }
    virtual void Ground() { Floor(-550, -550, 550, 550, 0); }

    Task* Place(Vec3 p, int32_t yaw = 0) {
        Task* t = CreateTask(kTaskWork, 3, EnemySmanInit);
        t->work->position = p;
        t->work->rotation.y = yaw;
        RunTaskList(3);
        return t;
    }

    // A player whose body the snowballs find: its first collision shape
    // stands at its position.
    TaskWork* Body(int slot, Vec3 p) {
        TaskWork* w = Player(slot, p);
        CollisionEntry body{};
        body.shape = kShapeSphere;
        body.a = 5.0f;
        InitCollision(PlayerTasks[slot], &body, 1, 0);
        w->collision->entries[0].centre = p;
        return w;
    }

    static int Snowballs(bool fresh) {
        int n = 0;
        for (Task* t = TaskListHeads[6]; t != nullptr; t = t->next) {
            if (t->exec == SmanSnowballExec && (!fresh || t->work->spareWord == 0)) ++n;
        }
        return n;
    }

    static EnemyWork* Work(Task* t) { return EnemyWorkOf(t); }
};

TEST_F(Sman, StandsOnTheGroundWaiting) {
    Player(0, {300, 0, 0});
    Task* t = Place({5, 12, 5}, 0x1000);
    ASSERT_EQ(t->exec, EnemySmanExec);
    EXPECT_FLOAT_EQ(t->work->position.y, 0.0f);
    EXPECT_EQ(t->work->mode, kSmanWaiting);
    EXPECT_EQ(Work(t)->sman.headYaw, 0x1000);
    EXPECT_FLOAT_EQ(Work(t)->sman.wakeRange, 50.0f);
    ASSERT_NE(t->work->collision, nullptr);
    EXPECT_FALSE(t->work->collision->entries[0].flags & kEntryDisabled);
    EXPECT_TRUE(t->work->collision->entries[1].flags & kEntryDisabled);
}

// Waking is horizontal: 49 units away wakes it, 51 does not, and a player
// high above but horizontally near wakes it too.
TEST_F(Sman, WakesWithinFiftyUnitsHorizontally) {
    struct Case {
        Vec3 player;
        bool wakes;
    } const cases[] = {
        {{54, 0, 5}, true}, {{56, 0, 5}, false}, {{15, 49, 5}, true}, {{5, 0, -44}, true}, {{45, 0, 45}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.player.x << " " << c.player.y << " " << c.player.z);
        DestroyAllTasks();
        ClearPlayerSlotTables();
        Player(0, c.player);
        Task* t = Place({5, 0, 5});
        RunTaskList(3);
        EXPECT_EQ(t->work->mode, c.wakes ? kSmanWaking : kSmanWaiting);
    }
}

// Chasing off the edge of its ground it steps back and turns for home.
class SmanOnLedge : public Sman {
protected:
    void Ground() override { Floor(-200, -200, 100, 200, 0); }
};

TEST_F(SmanOnLedge, ChasingOffALedgeTurnsItHome) {
    Player(0, {140, 0, 5});
    Task* t = Place({85, 0, 5}, 0);
    t->work->mode = kSmanChasing;
    int frames = 0;
    while (t->work->mode != kSmanReturning && frames < 300) {
        RunTaskList(3);
        ++frames;
    }
    EXPECT_EQ(t->work->mode, kSmanReturning);
    EXPECT_LT(t->work->position.x, 100.0f);
    EXPECT_EQ(Work(t)->wantedAngle & 0xFFFF, EnemyHeadingTo(t->work->position, Work(t)->homePos) & 0xFFFF);
}

// A snowball knocks over player 0 only, and only during its first ten
// frames: it flies 3 units a frame and is gone after the tenth.
TEST_F(Sman, SnowballHitsOnlyPlayerZeroInItsFirstTenFrames) {
    struct Case {
        int slot;
        float ahead;   // where along the course the player stands
        bool knocked;
    } const cases[] = {
        {0, 3.0f, true}, {0, 30.0f + 9.0f, true}, {0, 33.0f + 10.5f, false}, {1, 3.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slot << " " << c.ahead);
        DestroyAllTasks();
        ClearPlayerSlotTables();
        TaskWork* p = Body(c.slot, {c.ahead, 0, 0});
        if (c.slot != 0) Body(0, {0, 0, 300});
        Task* ball = CreateTask(kTaskWork, 6, SmanSnowballExec);
        ball->work->position = {0, 0, 0};
        ball->work->scale = {3.0f, 0, 0};
        int frames = 0;
        while (IsTaskLive(ball) && ball->exec == SmanSnowballExec && frames < 30) {
            RunTaskList(6);
            ++frames;
        }
        EXPECT_EQ(frames, 10);
        EXPECT_EQ(p->subMode == kSnowballAction, c.knocked);
        if (c.slot != 0) EXPECT_NE(PlayerTaskWorks[0]->subMode, kSnowballAction);
    }
}

// Chasing, with the player close in front, it turns to blow: it puffs up,
// blows for 61 frames with a snowball every eighth, and then searches.
TEST_F(Sman, BlowsEightSnowballsAndSearchesAgain) {
    Body(0, {35, 0, 5});
    Task* t = Place({5, 0, 5}, 0);
    t->work->mode = kSmanChasing;
    t->work->subMode = 0;
    RunTaskList(3);
    ASSERT_EQ(t->work->mode, kSmanBlowing);
    int thrown = 0, frames = 0;
    float biggest = 0.0f;
    while (t->work->mode == kSmanBlowing && frames < 400) {
        RunTaskList(3);
        thrown += Snowballs(true);
        RunTaskList(6);
        biggest = std::max(biggest, Work(t)->sman.puffScale);
        ++frames;
    }
    EXPECT_EQ(t->work->mode, kSmanSearching);
    EXPECT_EQ(thrown, 8);
    EXPECT_NEAR(biggest, 1.0f + 11 * 0.05f, 1e-4f);
    EXPECT_FLOAT_EQ(Work(t)->sman.puffScale, 1.0f);
    EXPECT_EQ(PlayerTaskWorks[0]->subMode, kSnowballAction);  // the stream reached the player 30 units ahead
}

// The first hit knocks the head off; it pops, tips over, jumps, lands and
// rolls while the body blows up; a hit on the head destroys it and sets a
// creature free.
TEST_F(Sman, FirstHitTakesTheHeadSecondDestroysIt) {
    Player(0, {200, 0, 5});
    Task* t = Place({5, 0, 5});
    RunTaskList(3);
    StrikeWithPlayer0(t);
    RunTaskList(3);
    ASSERT_EQ(t->work->mode, kSmanHit);
    for (int i = 0; i < 40 && t->exec == EnemySmanExec; ++i) RunTaskList(3);
    ASSERT_EQ(t->exec, SmanHeadExec);
    EnemyWork* ew = Work(t);
    EXPECT_FLOAT_EQ(ew->targetPos.y, 0.0f);  // the body stays where it stood
    int frames = 0;
    while (t->work->mode != kSmanHeadRolling && frames < 300) {
        RunTaskList(3);
        ++frames;
    }
    ASSERT_EQ(t->work->mode, kSmanHeadRolling);
    EXPECT_EQ(ew->sman.hatAngle, 0xC000);
    for (int i = 0; i < 40; ++i) RunTaskList(3);
    EXPECT_TRUE(t->work->flags & kSmanBodyGone);
    // Player 0 strikes the head with its own body: whatever its character,
    // it bounces up at 2.0.
    ClearPlayerSlotTables();
    ResetCollisionLists();  // one pass's registrations, as in play
    RunTaskList(3);
    Task* q = world_.Spawn(0, Character::Q702, t->work->position);
    ASSERT_NE(q, nullptr);
    CollisionEntry strike{};
    strike.shape = kShapeSphere;
    strike.a = 8.0f;
    strike.damage = 0x40 | 0x02;
    InitCollision(q, &strike, 1, 0);
    RegisterCollision(q->work);
    RunCollisionChecks();
    const int creatures = CreatureTasks();
    RunTaskList(3);
    EXPECT_FLOAT_EQ(PlayerWorld::Motion(0)->velocity.y, 2.0f);
    EXPECT_FLOAT_EQ(PlayerWorld::Motion(0)->velocity.x, 0.0f);
    for (int i = 0; i < 40 && IsTaskLive(t) && t->exec == SmanHeadExec; ++i) RunTaskList(3);
    EXPECT_FALSE(IsTaskLive(t) && t->exec == SmanHeadExec);
    EXPECT_EQ(CreatureTasks(), creatures + 1);
}

} // namespace
