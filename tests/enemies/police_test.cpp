// The police car: its wake-up at 200 units, the alert that turns into the
// chase, the chase range from its post and its end after a hit.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/math/game_math.h"
#include "enemies/kinds/police.h"
#include "enemy_fixture.h"
#include "platform/kv/math.h"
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

// Woken by the player at any of four headings about it, the car leans its
// steering toward the player's side of its body and its roof turns from
// the body toward the player, while the body itself turns that way too.
TEST_F(Police, SteersAndTurnsItsRoofTowardThePlayer) {
    struct Case {
        const char* where;
        Vec3 player;
    } const cases[] = {
        {"ahead, right", {100, 0.5f, 100}},
        {"ahead, left", {100, 0.5f, -100}},
        {"behind, right", {-100, 0.5f, 100}},
        {"behind, left", {-100, 0.5f, -100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        DestroyAllTasks();
        ClearPlayerSlotTables();
        Player(0, c.player);
        Task* t = Place({0, 0, 0}, 0.0f);  // heading 0: facing +x, its right side toward +z
        EnemyWork* ew = Work(t);
        for (int i = 0; i < 12; ++i) RunTaskList(3);
        ASSERT_EQ(t->work->mode, kPoliceAlerted);
        const int32_t heading = t->work->rotation.y;
        const Vec3 to{c.player.x - t->work->position.x, 0.0f, c.player.z - t->work->position.z};
        // The body's right at this heading: forward (cos, -sin) turned a quarter to the right.
        const float onRight = to.x * kvSin(heading) + to.z * kvCos(heading);
        const int32_t toward = EnemyHeadingTo(t->work->position, c.player);
        // The car steers with the sight word it does not otherwise use.
        const auto steering = static_cast<int16_t>(ew->viewAngle);  // a 16-bit angle
        EXPECT_NE(steering, 0);
        EXPECT_EQ(steering > 0, onRight > 0.0f) << "steering " << steering;
        EXPECT_LT(std::abs(AngleDiff(heading + ew->police.topYaw, toward)), std::abs(AngleDiff(heading, toward)))
            << "roof " << ew->police.topYaw;
        EXPECT_LT(std::abs(AngleDiff(heading, toward)), std::abs(AngleDiff(0, toward))) << "body " << heading;
    }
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
