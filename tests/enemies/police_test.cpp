// The police car: its wake-up at 200 units, the alert that turns into the
// chase, the chase range from its post and its end after a hit.
#include <gtest/gtest.h>

#include "enemies/kinds/police.h"
#include "enemy_fixture.h"
#include "player/collision/collision_info.h"

namespace {

class Police : public EnemyCourse {
protected:
    void SetUp() override {
        UseCreatureLevel();
        Floor(-550, -550, 550, 550, 0);
        UseLand();
    }

    Task* Place(Vec3 p, float chaseRange, int32_t yaw = 0) {
        Task* t = CreateTask(kTaskWork, 3, EnemyPoliceInit);
        t->work->position = p;
        t->work->rotation.y = yaw;
        t->work->scale = {0.0f, 0.0f, chaseRange};
        RunTaskList(3);
        return t;
    }
    static EnemyWork* Work(Task* t) { return EnemyWorkOf(t); }
};

TEST_F(Police, SpawnsHoveringAboveTheRoadAtItsPost) {
    Player(0, {400, 0, 0});
    Task* t = Place({5, 30, 5}, 50.0f, 0x1234);
    ASSERT_EQ(t->exec, EnemyPoliceExec);
    EnemyWork* ew = Work(t);
    EXPECT_FLOAT_EQ(t->work->position.y, 0.5f);
    EXPECT_FLOAT_EQ(ew->police.lastGroundY, 0.5f);
    EXPECT_FLOAT_EQ(ew->police.lift, 2.0f);
    EXPECT_EQ(ew->police.homeYaw, 0x1234);
    EXPECT_FLOAT_EQ(t->work->scale.x, 1.0f);
    EXPECT_EQ(t->work->flags & (kPoliceTargetsPlayer | kPoliceCollides), kPoliceTargetsPlayer | kPoliceCollides);
    ASSERT_NE(t->work->collision, nullptr);
    EXPECT_EQ(t->work->collision->entryCount, 4);
}

// Player 0 within 200 units wakes it; the alert lasts 21 frames, with the
// lift and the beacons rising, and then the chase begins.
TEST_F(Police, AlertsAt200UnitsAndChasesAfter21Frames) {
    for (const float distance : {199.0f, 201.0f}) {
        SCOPED_TRACE(distance);
        DestroyAllTasks();
        ClearPlayerSlotTables();
        Player(0, {5.0f + distance, 0.5f, 5.0f});
        Task* t = Place({5, 0, 5}, 0.0f);
        RunTaskList(3);
        EXPECT_EQ(t->work->mode, distance < 200.0f ? kPoliceAlerted : kPoliceResting);
    }
    Task* t = nullptr;
    DestroyAllTasks();
    ClearPlayerSlotTables();
    Player(0, {100, 0.5f, 5});
    t = Place({5, 0, 5}, 0.0f);
    RunTaskList(3);
    ASSERT_EQ(t->work->mode, kPoliceAlerted);
    int frames = 0;
    while (t->work->mode == kPoliceAlerted && frames < 100) {
        RunTaskList(3);
        ++frames;
    }
    EXPECT_EQ(frames, 21);
    EXPECT_EQ(t->work->mode, kPoliceChasing);
    EnemyWork* ew = Work(t);
    EXPECT_NEAR(ew->police.alertLevel, 21 * 0.02f, 1e-5f);
    EXPECT_NEAR(ew->police.lift, 2.0f + 21 * 0.05f, 1e-4f);
    EXPECT_GE(ew->police.nearSlot, 0);
    EXPECT_LE(ew->police.nearSlot, 3);
}

// The chase ends beyond chase range + 300 from the post, whatever the
// player does: the car then heads home.
TEST_F(Police, GivesUpTheChaseBeyondItsRangePlus300) {
    struct Case {
        float range;
        float fromPost;
        bool chasing;
    } const cases[] = {{0.0f, 290.0f, true}, {0.0f, 310.0f, false}, {150.0f, 440.0f, true}, {150.0f, 460.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.range << " " << c.fromPost);
        DestroyAllTasks();
        ClearPlayerSlotTables();
        Player(0, {c.fromPost - 150.0f + 40.0f, 0.5f, 5.0f});  // 40 units beyond the car
        Task* t = Place({-150, 0, 5}, c.range);
        EnemyWork* ew = Work(t);
        t->work->mode = kPoliceChasing;
        t->work->position.x = c.fromPost - 150.0f;
        t->work->flags |= kPoliceTargetsPlayer;
        RunTaskList(3);
        EXPECT_EQ((t->work->flags & kPoliceTargetsPlayer) != 0, c.chasing);
        if (!c.chasing) {
            EXPECT_FLOAT_EQ(ew->targetPos.x, ew->homePos.x);
            EXPECT_FLOAT_EQ(ew->targetPos.z, ew->homePos.z);
        }
    }
}

// Back near its post with the player gone it returns and settles.
TEST_F(Police, ReturnsToItsPostWhenThePlayerEscapes) {
    Player(0, {5, 0.5f, 300});
    Task* t = Place({5, 0, 5}, 0.0f, 0x2000);
    EnemyWork* ew = Work(t);
    t->work->mode = kPoliceChasing;
    t->work->flags &= static_cast<uint16_t>(~kPoliceTargetsPlayer);
    t->work->position.x = 25.0f;  // 20 units out: inside the 30 of the return
    RunTaskList(3);
    EXPECT_EQ(t->work->mode, kPoliceReturning);
    int frames = 0;
    while (t->work->mode == kPoliceReturning && frames < 400) {
        RunTaskList(3);
        ++frames;
    }
    EXPECT_EQ(t->work->mode, kPoliceResting);
    EXPECT_LE(frames, 152);
    EXPECT_LT(ew->police.alertLevel, 0.01f);
}

// A player hit knocks it about for 12 frames; then it blows up, releases
// its creature and is gone.
TEST_F(Police, HitDestroysItAfterTwelveFrames) {
    Player(0, {300, 0.5f, 5});
    Task* t = Place({5, 0, 5}, 0.0f);
    RunTaskList(3);
    StrikeWithPlayer0(t);
    RunTaskList(3);
    ASSERT_EQ(t->work->mode, kPoliceHit);
    EXPECT_TRUE(Work(t)->flags & kEnemyDead);
    int frames = 0;
    while (t->work->mode == kPoliceHit && frames < 50) {
        RunTaskList(3);
        ++frames;
    }
    EXPECT_EQ(frames, 12);
    EXPECT_EQ(t->work->mode, kPoliceDestroyed);
    const int creatures = CreatureTasks();
    RunTaskList(3);
    EXPECT_FALSE(IsTaskLive(t) && t->exec == EnemyPoliceExec);
    EXPECT_EQ(CreatureTasks(), creatures + 1);
}

} // namespace
