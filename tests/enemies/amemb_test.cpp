// The water strider: its veer, its stroke push, the look-around and the
// step back at the edge of its surface.
#include <gtest/gtest.h>

#include "enemies/kinds/amemb.h"
#include "core/bind/land_records.h"
#include "enemy_fixture.h"

namespace {

class Amemb : public EnemyCourse {
protected:
    // A water surface in 100-unit tiles: the strider's ground.
    void Pond(float x0, float z0, float x1, float z1, float y) {
        for (float x = x0; x < x1; x += 100.0f) {
            for (float z = z0; z < z1; z += 100.0f) {
                land_.Piece(land_.Node(land_.FloorQuad(x, z, x + 100.0f, z + 100.0f, y)), 0x1 | kLandWater);
            }
        }
    }

    Task* Place(Vec3 p, int32_t yaw) {
        Task* t = CreateTask(kTaskWork, 3, EnemyAmembInit);
        t->work->position = p;
        t->work->rotation.y = yaw;
        RunTaskList(3);
        return t;
    }
    static EnemyWork* Work(Task* t) { return EnemyWorkOf(t); }
};

// Calm, it veers 60 degrees to the positive side whatever it sees; alert,
// to the side of the player.
TEST_F(Amemb, VeersPositiveWhenCalmAndTowardThePlayerWhenAlert) {
    Pond(-550, -550, 550, 550, 0);
    UseLand();
    struct Case {
        int8_t mode;
        uint16_t timer;
        int32_t playerSide;  // the player's heading from the strider, off its yaw
        int32_t veer;
    } const cases[] = {
        {kAmembCalm, 70, 0x2000, 0x2AAA},  {kAmembCalm, 70, -0x2000, 0x2AAA},
        {kAmembAlert, 15, 0x2000, 0x2AAA}, {kAmembAlert, 15, -0x2000, -0x2AAA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.playerSide);
        DestroyAllTasks();
        ClearPlayerSlotTables();
        // Heading a from the strider: (cos a, -sin a) in x and z.
        const int32_t a = c.playerSide;
        Player(0, {100.0f * kvCos(a), 0.0f, -100.0f * kvSin(a)});
        Task* t = Place({0, 0, 0}, 0);
        t->work->mode = c.mode;
        t->work->spareWord = c.timer;
        RunTaskList(3);
        EXPECT_EQ(Work(t)->wantedAngle, c.veer);
    }
}

// The push acts only while the motion frame lies strictly between 7 and 14.
TEST_F(Amemb, StrokePushesOnlyInItsFrames) {
    Pond(-550, -550, 550, 550, 0);
    UseLand();
    Player(0, {150, 0, 150});  // beyond its sight, near enough for the land about it
    for (const float frame : {6.4f, 7.0f, 10.0f, 13.3f, 14.0f}) {
        SCOPED_TRACE(frame);
        Task* t = Place({5, 0, 5}, 0);  // off the tiles' shared corner
        EnemyWork* ew = Work(t);
        t->work->spareWord = 0;
        ew->velocity = {0, 0, 0};
        ew->amemb.animFrame = frame;  // the stroke tests the frame before the animation steps it
        RunTaskList(3);
        const bool pushed = frame > 7.0f && frame < 14.0f;
        EXPECT_EQ(ew->velocity.x > 0.0f, pushed);
        FreeTask(t);
        RunTaskList(3);
    }
}

// At the edge of its surface it steps back, reverses its slide and turns
// toward home.
TEST_F(Amemb, StepsBackAtTheEdgeOfItsSurface) {
    Pond(-200, -200, 100, 200, 0);
    UseLand();
    Player(0, {0, 0, 0});
    Task* t = Place({-60, 0, 0}, 0);
    EnemyWork* ew = Work(t);
    t->work->position = {99.5f, 0, 0};
    ew->savedPos = t->work->position;
    ew->velocity = {3.0f, 0, 0};
    t->work->spareWord = 0;
    RunTaskList(3);
    EXPECT_TRUE(t->work->flags & kAmembSteppedBack);
    EXPECT_FLOAT_EQ(t->work->position.x, 99.5f);
    EXPECT_LT(ew->velocity.x, 0.0f);
    RunTaskList(3);
    EXPECT_EQ(ew->wantedAngle & 0xFFFF, EnemyHeadingTo(t->work->position, ew->homePos) & 0xFFFF);
}

// Set where no surface lies under it, its very first pass steps back to the
// place it was set at, not to the origin: it stays in play and is drawn there.
TEST_F(Amemb, SetOffItsSurfaceItStaysWhereItWasSet) {
    Pond(-200, -200, 100, 200, 0);
    UseLand();
    const Vec3 set{400.0f, 30.0f, 60.0f};
    Player(0, {380.0f, 30.0f, 40.0f});
    Task* t = CreateTask(kTaskWork, 3, EnemyAmembInit);
    t->work->position = set;
    RunTaskList(3);  // the set-up
    RunTaskList(3);  // its first glide, which finds no surface
    ASSERT_EQ(t->exec, EnemyAmembExec);
    EXPECT_TRUE(t->work->flags & kAmembSteppedBack);
    EXPECT_FLOAT_EQ(t->work->position.x, set.x);
    EXPECT_FLOAT_EQ(t->work->position.y, set.y);
    EXPECT_FLOAT_EQ(t->work->position.z, set.z);
    RunTaskList(3);  // still in range of the player: not sent away
    EXPECT_EQ(t->exec, EnemyAmembExec);
}

// The look-around plays once and then glides alert while the strider has
// not been struck.
TEST_F(Amemb, LookAroundEndsInTheAlertGlide) {
    Pond(-550, -550, 550, 550, 0);
    UseLand();
    Player(0, {150, 0, 150});
    Task* t = Place({0, 0, 0}, 0);
    t->work->mode = kAmembLook;
    Work(t)->amemb.animFrame = 0.0f;
    int passes = 0;
    while (t->work->mode == kAmembLook && passes < 200) {
        RunTaskList(3);
        ++passes;
    }
    EXPECT_EQ(t->work->mode, kAmembAlert);
    EXPECT_EQ(passes, 76);  // 60 frames at 0.8 a pass: past 60 on the 76th
}

// Struck by player 0 (a bare body of the first character), it stops in its
// hit mode for its hit frames, then blows up and sets one creature free on a
// level whose enemies release creatures.
TEST_F(Amemb, StruckItHoldsItsHitThenBlowsUpAndFreesACreature) {
    UseCreatureLevel();
    Pond(-550, -550, 550, 550, 0);
    UseLand();
    Player(0, {300, 0, 300});
    Task* t = Place({0, 0, 0}, 0);
    RunTaskList(3);
    StrikeWithPlayer0(t);
    RunTaskList(3);
    ASSERT_EQ(t->work->mode, kAmembHit);
    const int creatures = CreatureTasks();
    int passes = 0;
    while (IsTaskLive(t) && t->work->mode == kAmembHit && passes < 100) {
        RunTaskList(3);
        ++passes;
    }
    EXPECT_EQ(CreatureTasks(), creatures); // nothing is freed while it reels
    EXPECT_GE(passes, 16);
    RunTaskList(3);
    EXPECT_FALSE(IsTaskLive(t) && t->exec == EnemyAmembExec);
    EXPECT_EQ(CreatureTasks(), creatures + 1);
}

} // namespace
