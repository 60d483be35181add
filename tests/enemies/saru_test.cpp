// The circling monkey and its balls: the placement, where it runs from a
// close player, the throw, and a ball's life in flight, at rest and in its
// blast.
#include <gtest/gtest.h>

#include <cmath>

#include "enemies/kinds/saru.h"
#include "core/draw/drawing.h"
#include "core/frame.h"
#include "enemy_fixture.h"
#include "platform/kv/matrix_stack.h"
#include "frontend/hud/counters.h"
#include "objects/object_movement.h"
#include "player/player_slots.h"
#include "player/collision/collision_info.h"

namespace {

class Saru : public EnemyCourse {
protected:
    void SetUp() override {
        Floor(-550, -550, 550, 550, 0);
        UseLand();
    }

    // A view that has the course's middle in sight 300 ahead.
    static void InSight() {
        LogicPassesLeft = 0;
        ScreenScaleX = 1.0f;
        ScreenScaleY = 1.0f;
        SetNearFarPlanes(-1.0f, -2049.0f);
        kvLoadIdentity(nullptr);
        kvTranslate(nullptr, 0.0f, 0.0f, 300.0f);
    }

    Task* Place(Vec3 home, int32_t phi, int32_t rotZ, Vec3 params) {
        Task* t = CreateTask(kTaskWork, 3, EnemySaruInit);
        t->work->position = home;
        t->work->rotation.x = phi;
        t->work->rotation.z = rotZ;
        t->work->scale = params;
        RunTaskList(3);
        return t;
    }

    static EnemyWork* Work(Task* t) { return EnemyWorkOf(t); }

    // A ball as the monkey leaves it in its hand, set up by its first pass.
    static Task* Ball(uint8_t kind, Vec3 at) {
        Task* b = CreateTask(kTaskWork, 3, SaruBallInit);
        b->work->subMode = kind;
        b->work->position = at;
        RunTaskList(3);
        return b;
    }
};

TEST_F(Saru, PlacementReadsItsParameters) {
    Player(0, {400, 0, 0});
    struct Case {
        Vec3 params;
        uint8_t thrown;
        bool followsGround;
        float radius;
    } const cases[] = {
        {{1.0f, 3.0f, 30.0f}, kSaruBomb, false, 30.0f},
        {{-1.0f, -5.0f, 0.5f}, kSaruSpikedBall, true, 1.0f},
        {{0.0f, 1000.0f, 20.0f}, kSaruThrowsNothing, false, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.y);
        Task* t = Place({0, 10, 0}, 0x4000, 0x1234, c.params);
        ASSERT_EQ(t->exec, EnemySaruExec);
        EXPECT_EQ(t->work->subMode, c.thrown);
        EXPECT_EQ(bool(t->work->flags & kSaruFollowsGround), c.followsGround);
        EXPECT_FLOAT_EQ(t->work->scale.z, c.radius);
        EXPECT_EQ(Work(t)->saru.huntTargetId, 0x34);
        EXPECT_EQ(t->work->rotation.z, 0x12);
        EXPECT_FLOAT_EQ(t->work->scale.x, 1.0f);
        EXPECT_FLOAT_EQ(t->work->scale.y, 1.0f);
        EXPECT_TRUE(t->work->flags & kSaruCollides);
        // At angle 0x4000 on its circle: R along -z from home.
        EXPECT_NEAR(t->work->position.x, 0.0f, 1e-3f);
        EXPECT_NEAR(t->work->position.z, -c.radius, 1e-3f);
        FreeTask(t);
    }
}

// A player within 25 of the monkey makes it turn and run: to the far side
// of the circle when the player stands within R + 20 of its centre, else
// toward the player's side.
TEST_F(Saru, CloseplayerSetsTheRunTarget) {
    struct Case {
        Vec3 player;
        bool farSide;
    } const cases[] = {
        {{45, 0, 0}, true},     // 45 from the centre, within R + 20 = 50
        {{30, 0, 20}, true},    // 36 from the centre
        {{54, 0, 0}, false},    // 54 from the centre, 24 from the monkey
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.player.x << "," << c.player.z);
        DestroyAllTasks();
        ClearPlayerSlotTables();
        Player(0, c.player);
        Task* t = Place({0, 0, 0}, 0, 0, {1.0f, 1.0f, 30.0f});  // sits at (30, 0, 0)
        RunTaskList(3);
        EXPECT_TRUE(t->work->mode == kSaruTurningOn || t->work->mode == kSaruTurningBack);
        const int32_t toward = EnemyHeadingTo({0, 0, 0}, c.player);
        EXPECT_EQ(Work(t)->saru.runTarget, c.farSide ? toward + 0x8000 : toward);
    }
}

// With no player 0 (a scene, a stage between players) there is nobody to
// flee from: the monkey goes through its idles and runs and settles again
// instead of fleeing every time it looks round.
TEST_F(Saru, WithoutAPlayerItIdlesAndRunsButNeverFlees) {
    ClearPlayerSlotTables();
    InSight();  // its blends advance as it is drawn
    Task* t = Place({0, 0, 0}, 0, 0x8000, {1.0f, 1.0f, 30.0f});  // strength 0x80
    int idling = 0, flees = 0;
    int8_t mode = t->work->mode;
    for (int i = 0; i < 1500; ++i) {
        RunTaskList(3);
        const int8_t now = t->work->mode;
        const bool turning = now == kSaruTurningOn || now == kSaruTurningBack;
        if (turning && mode != kSaruIdling && !(mode == kSaruTurningOn || mode == kSaruTurningBack)) ++flees;
        if (now == kSaruIdling && mode != kSaruIdling) ++idling;
        mode = now;
    }
    EXPECT_EQ(flees, 0) << "only an idle starts a run";
    EXPECT_GT(idling, 2) << "it settles again and again";
}

// Facing a player within 150 it throws: the ball leaves the hand past
// frame 9.5 from the monkey's own spot; a monkey placed with parameter 2 of
// 1000 or more never throws.
TEST_F(Saru, ThrowsAtAPlayerInReachUnlessPlacedNotTo) {
    for (const float param2 : {3.0f, -3.0f, 1000.0f}) {
        SCOPED_TRACE(param2);
        DestroyAllTasks();
        ClearPlayerSlotTables();
        Player(0, {130, 0, 0});
        Task* t = Place({0, 0, 0}, 0, 0x0000, {1.0f, param2, 30.0f});
        EnemyWork* ew = Work(t);
        t->work->mode = kSaruFacing;
        ew->flags &= static_cast<uint16_t>(~kEnemyBlending);
        ew->saru.animFrame = 15.9f;
        RunTaskList(3);
        if (param2 >= 1000.0f) {
            EXPECT_TRUE(t->work->mode == kSaruIdleMotion || t->work->mode == kSaruShortIdle);
            continue;
        }
        ASSERT_EQ(t->work->mode, kSaruThrowing);
        EXPECT_TRUE(t->work->flags & kSaruThrowPending);
        const Vec3 at = t->work->position;
        Task* ball = nullptr;
        for (int i = 0; i < 80 && ball == nullptr; ++i) {
            RunTaskList(3);
            ball = t->firstChild;
        }
        ASSERT_NE(ball, nullptr);
        EXPECT_GT(ew->saru.animFrame, 9.5f);
        EXPECT_FALSE(t->work->flags & kSaruThrowPending);
        EXPECT_EQ(ball->work->subMode, param2 < 0.0f ? kSaruSpikedBall : kSaruBomb);
        EXPECT_FLOAT_EQ(ball->work->position.x, at.x);
        EXPECT_FLOAT_EQ(ball->work->position.z, at.z);
    }
}

// One strike pays the enemy bonus once, whatever mode the monkey idles in,
// and the monkey breaks on the next pass.
TEST_F(Saru, OneStrikePaysTheBonusOnce) {
    ResetResultCounters();
    Task* t = Place({0, 0, 0}, 0, 0, {1.0f, 1.0f, 30.0f});
    t->work->mode = kSaruIdling;
    t->work->spareByteB = 200;  // keeps idling
    RunTaskList(3);             // registers its collision
    StrikeWithPlayer0(t);
    ASSERT_TRUE(t->work->flags & kWorkDamaged);
    RunTaskList(3);
    EXPECT_EQ(t->work->mode, kSaruDestroyed);
    EXPECT_EQ(EnemyBonus, 10u);
    RunTaskList(3);
    EXPECT_NE(t->exec, EnemySaruExec);
}

// A bomb left alone flies 121 frames, rests 151 and blasts 42 (the blast
// grows from 5 to 25 and then fades from 0 to below -1 in steps of 0.05).
TEST_F(Saru, BombLifetimes) {
    Player(0, {400, 0, 0});
    Task* b = Ball(kSaruBomb, {0, 10, 0});
    ASSERT_EQ(b->exec, SaruBallExec);
    EXPECT_FLOAT_EQ(EnemyWorkOf(b)->velocity.y, 2.0f);
    int frames[3] = {0, 0, 0};
    int blastSteps = 0;
    for (int i = 0; i < 600 && IsTaskLive(b) && b->work->mode != kBallFinished; ++i) {
        const int8_t before = b->work->mode;
        RunTaskList(3);
        if (b->work->mode <= kBallBlast) ++frames[b->work->mode];
        if (before == kBallBlast) ++blastSteps;
    }
    int fade = 0;
    for (float f = 0.0f; f >= -1.0f; f -= 0.05f) ++fade;
    EXPECT_EQ(frames[kBallFlying], 121);
    EXPECT_EQ(frames[kBallResting], 151);
    EXPECT_EQ(blastSteps + 1, 1 + 20 + fade);  // the burst, growth and fade
    EXPECT_EQ(b->work->mode, kBallFinished);
    RunTaskList(3);
    RunTaskList(3);
    EXPECT_FALSE(IsTaskLive(b));
}

// A player lifts a ball and throws it: the carrying code gives every thrown
// object its speed through the movable-object record, and the ball flies
// off with that speed (and its own gravity) once it is let go.
TEST_F(Saru, AThrownBallFliesWithTheThrowersSpeed) {
    Player(0, {400, 0, 0});
    Task* b = Ball(kSaruBomb, {0, 60, 0});
    ASSERT_EQ(b->exec, SaruBallExec);
    b->work->flags |= kBallCarried;  // lifted
    RunTaskList(3);
    b->work->flags &= static_cast<uint16_t>(~kBallCarried);  // and thrown
    const Vec3 thrown{2.0f, 0.8f, -1.5f};
    b->motionWork->As<ObjectMotionWork>()->velocity = thrown;
    const Vec3 from = b->work->position;
    RunTaskList(3);
    EXPECT_NEAR(b->work->position.x - from.x, thrown.x, 1e-4f);
    EXPECT_NEAR(b->work->position.y - from.y, thrown.y - 0.06f, 1e-4f);
    EXPECT_NEAR(b->work->position.z - from.z, thrown.z, 1e-4f);
    EXPECT_TRUE(b->work->flags & kBallWasCarried);
}

// A spiked ball bursts on its first landing.
TEST_F(Saru, SpikedBallBurstsOnLanding) {
    Player(0, {400, 0, 0});
    InSight();  // the landing test belongs to the drawing of a ball in sight
    Task* b = Ball(kSaruSpikedBall, {0, 10, 0});
    EnemyWork* ew = EnemyWorkOf(b);
    int i = 0;
    for (; i < 200 && b->work->mode == kBallFlying; ++i) RunTaskList(3);
    EXPECT_EQ(b->work->mode, kBallBlast);
    EXPECT_LT(i, 121);
    EXPECT_TRUE(ew->flags & kEnemyLanded);
    EXPECT_FALSE(b->work->collision->entries[1].flags & kEntryDisabled);
}

} // namespace
