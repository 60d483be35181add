// Springs, dash panels and rings, item boxes and the object helpers, run
// as tasks next to a bare player 0.
#include <gtest/gtest.h>

#include <cmath>

#include "core/game_random.h"
#include "frontend/hud/hud.h"
#include "objects/common/item_boxes.h"
#include "objects/common/object_helpers.h"
#include "objects/common/springs.h"
#include "object_fixture.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"

namespace {

using objtest::ObjectTest;

// Fixture for the tests that need tasks. Objects are driven in two ways: Pass runs the real
// collision check, while Hit writes a touch by hand, so a test can pick the entry and the pass it
// arrives on.
class CommonObjectTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        kvInitMatrixStack(stack, 16, 0);
        ResetCollisionLists();
        ResetItemIconRow();
        ResetRings();
        CurrentCharacter = 0;
    }

    // Does not run main: the task's set-up happens on the next RunAllTasks. A test can therefore
    // still write scale after Spawn and have the set-up read it.
    Task* Spawn(TaskFunc main, float x, float y, float z) {
        Task* t = CreateTask(kTaskWork, 3, main);
        t->work->position = {x, y, z};
        return t;
    }

    // Writes a hit of the last check pass on the object: its own entry
    // touched by the other task's collision record.
    static inline Matrix stack[16]; // outlives the test: later tests draw through it

    // Task function for a player that must be found by the real check: it enters its collision
    // record again on each pass.
    static void RegisteringPlayer(Task* t) { RegisterCollision(t->work); }
    // Tasks register first and the check comes after, so an object reacts to a touch one pass
    // after both sides registered.
    static void Pass() {
        RunAllTasks();
        RunCollisionChecks();
    }

    // Needs an object whose set-up has already made its collision record. Only the object's side
    // is written; the other task's record stays as it was. A failed ASSERT leaves this helper, not
    // the calling test.
    static void Hit(Task* object, Task* other, int16_t ownEntry) {
        CollisionInfo* info = object->work->collision;
        ASSERT_NE(info, nullptr);
        info->flags |= kCollisionHit;
        info->lastOther = other->work->collision;
        info->lastOwnEntry = ownEntry;
        info->lastOtherEntry = 0;
    }

    // Call after PlacePlayer0, since it works on player0. Without it Hit would have no record to
    // name as the other side.
    void GivePlayer0Collision() {
        static const CollisionEntry body = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};
        ASSERT_NE(InitCollision(player0, &body, 1, 0), 0u);
    }
};

// Angles run 65536 to the full turn, so 16384 is a quarter. The throw is 5 plus scale.y along the
// turned up axis: 7.5 gives 12.5 straight up, and 1 with a quarter turn about x gives 6 along z.
TEST_F(CommonObjectTest, SpringThrowsAlongItsTurnedAxis) {
    struct Case {
        int32_t rx, ry, rz;
        float addY;
        Vec3 want;
    };
    const Case cases[] = {
        {0, 0, 0, 0.0f, {0, 5, 0}},
        {0, 0, 0, 7.5f, {0, 12.5f, 0}},
        {16384, 0, 0, 1.0f, {0, 0, 6}},       // tipped forward about x
        {0, 0, 16384, 1.0f, {-6, 0, 0}},      // tipped over about z
        {16384, 16384, 0, 0.0f, {0, 0, 5}},   // the y turn spins it about its own axis
    };
    for (const Case& c : cases) {
        TaskWork w{};
        w.rotation = {c.rx, c.ry, c.rz};
        w.scale.y = c.addY;
        const Vec3 v = SpringLaunchVector(&w);
        EXPECT_NEAR(v.x, c.want.x, 1e-3f) << c.rx << "," << c.ry << "," << c.rz;
        EXPECT_NEAR(v.y, c.want.y, 1e-3f) << c.rx << "," << c.ry << "," << c.rz;
        EXPECT_NEAR(v.z, c.want.z, 1e-3f) << c.rx << "," << c.ry << "," << c.rz;
    }
}

TEST_F(CommonObjectTest, SpringTakesATouchOnlyAfterTenPassesAndSettlesWhenThePlayerIsGone) {
    PlacePlayer0(0, 0, 0);
    GivePlayer0Collision();
    // The player has to register itself here, because this test counts passes of the real check
    // instead of using Hit.
    player0->exec = RegisteringPlayer;
    for (const bool kindB : {false, true}) {
        Task* s = Spawn(kindB ? SpringBMain : SpringMain, 0, 0, 0);
        Pass(); // set-up
        ASSERT_EQ(s->work->mode, kSpringIdle);
        ASSERT_NE(s->work->collision, nullptr);
        EXPECT_NE(s->work->collision->flags & kCollisionAttackable, 0);
        int passes = 0;
        // The cap of 30 ends the loop if the spring never launches; the count check below then
        // fails instead of the test hanging.
        while (s->work->mode == kSpringIdle && passes < 30) {
            Pass();
            ++passes;
        }
        // The plain spring registers on its 11th pass and sees the touch on
        // the next; the second kind takes a touch from its first passes.
        EXPECT_EQ(passes, kindB ? 2 : 12) << kindB;
        ASSERT_EQ(s->work->mode, kSpringLaunch);
        EXPECT_EQ(s->work->subMode, 0);
        // Player 0 leaves before the launch: the spring must not keep retrying.
        PlayerTasks[0] = nullptr;
        Pass();
        EXPECT_EQ(s->work->mode, kSpringIdle) << kindB;
        // The slot is filled again so that the second kind starts with the same player in place.
        PlayerTasks[0] = player0;
        FreeTask(s);
        Pass();
    }
}

TEST_F(CommonObjectTest, SpringLaunchSnapsAMovingPlayerOntoItsTop) {
    TaskWork* p = PlacePlayer0(3, 0, 0);
    GivePlayer0Collision();
    Task* s = Spawn(SpringMain, 0, 0, 0);
    s->work->scale.y = 2.0f;
    RunAllTasks();
    // Forcing the launch state skips the touch and the ten-pass wait. It has to follow the set-up
    // pass, which leaves the spring idle.
    s->work->mode = kSpringLaunch;
    s->work->subMode = 0;
    RunAllTasks();
    // Airborne and slow, 3 units off: pulled 2 units toward the top.
    EXPECT_NEAR(p->position.x, 1.0f, 1e-4f);
    EXPECT_EQ(s->work->mode, kSpringIdle);
    EXPECT_EQ(s->work->spareByteB, 0);
}

TEST_F(CommonObjectTest, DashPanelDefaultsAndLockOut) {
    TaskWork* p = PlacePlayer0(0, 0, 0);
    GivePlayer0Collision();
    // The panel boosts a grounded player only, so the flag is set by hand; the last part of the
    // test clears it again.
    p->flags |= kWorkOnGround;
    Task* d = Spawn(DashPanelMain, 0, 0, 0);
    RunAllTasks();
    EXPECT_EQ(d->work->scale.x, 14.0f);
    EXPECT_EQ(d->work->scale.y, 60.0f);
    EXPECT_EQ(d->work->subMode, 13);
    // The lock-out is a whole number of passes, and 2.5 comes out as 3. The counter then reads 3,
    // 2, 1, and the pass that would bring it to 0 boosts again and puts it back to 3.
    d->work->scale.y = 2.5f; // locks out for 3 passes
    const auto lockOut = [&] { return static_cast<int32_t>(d->work->workWordB); };
    Hit(d, player0, 0);
    RunAllTasks();
    EXPECT_EQ(lockOut(), 3);
    EXPECT_EQ(d->work->subMode, 0);
    // Still touching: the lock-out runs down without a new boost.
    for (int want : {2, 1}) {
        Hit(d, player0, 0);
        RunAllTasks();
        EXPECT_EQ(lockOut(), want);
    }
    // Run out on this pass: boosted again at once.
    Hit(d, player0, 0);
    RunAllTasks();
    EXPECT_EQ(lockOut(), 3);
    // In the air nothing happens.
    p->flags &= static_cast<uint16_t>(~kWorkOnGround);
    // With the counter cleared, the missing ground flag is all that can hold back a boost. A boost
    // would show as 3 here.
    d->work->workWordB = 0;
    Hit(d, player0, 0);
    RunAllTasks();
    EXPECT_EQ(lockOut(), 0);
}

TEST_F(CommonObjectTest, DashRingTravelAndAim) {
    struct Case {
        Vec3 target;
        float travel;
    };
    // With the ring at the origin, the travel is the length of scale: {3, 4, 0} gives 5. A zero
    // vector falls back to 400, and a length of 2000 is cut to 1500.
    const Case cases[] = {{{0, 0, 0}, 400.0f}, {{0, 0, 300}, 300.0f}, {{0, 0, -2000}, 1500.0f}, {{3, 4, 0}, 5.0f}};
    PlacePlayer0(0, 0, 0);
    for (const Case& c : cases) {
        Task* r = Spawn(DashRingMain, 0, 0, 0);
        r->work->scale = c.target;
        EXPECT_NEAR(GetDashRingTravel(r), c.travel, 1e-3f);
        FreeTask(r);
    }
    Task* r = Spawn(DashRingMain, 0, 0, 0);
    RunAllTasks();
    int riders = 0;
    // The set-up pass hangs two child tasks on the ring. Each carries the travel in scale.x, here
    // the 400 used when no target is set.
    for (Task* c = r->firstChild; c != nullptr; c = c->next) {
        EXPECT_EQ(c->work->scale.x, 400.0f);
        ++riders;
    }
    EXPECT_EQ(riders, 2);
}

TEST_F(CommonObjectTest, GiveTable) {
    struct Case {
        int kind;
        uint32_t icon;
        int rings;
        int lives;
        bool explodes;
    };
    const Case cases[] = {
        {0, 35, 0, 0, false}, {1, 72, 0, 0, false}, {2, 33, 5, 0, false}, {3, 32, 10, 0, false},
        {5, 71, 0, 0, false}, {6, 31, 0, 1, false}, {7, 73, 0, 0, true},  {8, 70, 0, 0, false},
    };
    TaskWork box{};
    box.position = {1, 2, 3};
    for (const Case& c : cases) {
        ResetRings();
        ResetItemIconRow();
        // The lives are not reset between cases, so the test compares the difference; the rings
        // are reset and can be compared directly.
        const int16_t lives = GetLives();
        // Writes the icon of kind 6 for the current character, so it has to run before the table's
        // icon is read.
        ChooseOneUpIcon();
        EXPECT_EQ(ItemKindTable[c.kind].icon, c.icon) << c.kind;
        ASSERT_NE(ItemKindTable[c.kind].give, nullptr);
        ItemKindTable[c.kind].give(&box);
        EXPECT_EQ(GetRings(), c.rings) << c.kind;
        EXPECT_EQ(GetLives() - lives, c.lives) << c.kind;
        // A radius of zero or more means an explosion is under way. Kind 7 starts one, and kind 8,
        // checked right after it, expects the radius to be negative again.
        EXPECT_EQ(ItemExplosionRadius >= 0.0f, c.explodes) << c.kind;
    }
    // Random rings: one of the six values, shown in the icon row.
    const int values[] = {1, 5, 10, 15, 20, 40};
    for (int i = 0; i < 20; ++i) {
        ResetRings();
        ItemRandomRings(&box);
        EXPECT_NE(std::find(std::begin(values), std::end(values), RandomRingValue), std::end(values));
        EXPECT_EQ(GetRings(), RandomRingValue);
    }
    // The 1UP icon follows the character.
    const uint32_t oneUp[8] = {31, 0, 4, 0, 0, 1, 3, 2};
    for (uint16_t ch = 0; ch < 8; ++ch) {
        CurrentCharacter = ch;
        ChooseOneUpIcon();
        EXPECT_EQ(ItemKindTable[6].icon, oneUp[ch]);
    }
}

TEST_F(CommonObjectTest, ItemBoxBreaksOnlyFromItsTopOrAnAttack) {
    PlacePlayer0(0, 0, 0);
    GivePlayer0Collision();
    struct Case {
        int16_t entry;
        bool attack;
        bool breaks;
    };
    // Entry 1 is the top and breaks the box by touch alone. Entry 0 breaks it only when the damage
    // flag is set as well.
    const Case cases[] = {{0, false, false}, {1, false, true}, {0, true, true}};
    for (const Case& c : cases) {
        ResetRings();
        const Vec3 at = {0, 0, 0};
        Task* b = SpawnItemBox(&at, 3);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->work->mode, kBoxAppearing);
        int grow = 0;
        while (b->work->mode == kBoxAppearing && grow < 100) {
            RunAllTasks();
            ++grow;
        }
        EXPECT_EQ(grow, 46);
        Hit(b, player0, c.entry);
        if (c.attack) b->work->flags |= kWorkDamaged;
        RunAllTasks();
        EXPECT_EQ(b->work->mode == kBoxBreaking, c.breaks) << c.entry << c.attack;
        // The ten rings of kind 3 arrive in the same pass that breaks the box; the next pass turns
        // it into remains.
        EXPECT_EQ(GetRings(), c.breaks ? 10 : 0);
        RunAllTasks();
        if (c.breaks) {
            EXPECT_EQ(b->work->mode, kBoxRemains);
            EXPECT_EQ(b->work->collision->kind, 4);
        }
        FreeTask(b);
        RunAllTasks();
    }
    // The icon row is not reset between cases, so it holds one icon for each of the two boxes that
    // broke.
    EXPECT_EQ(ItemIconCount, 2);
}

TEST_F(CommonObjectTest, KindsAreNormalised) {
    // Kinds run from 0 to 8. Below the range wraps to 8, above it to 0, and a fraction is dropped.
    const std::pair<float, int> cases[] = {{-1.0f, 8}, {9.0f, 0}, {4.7f, 4}, {8.0f, 8}};
    for (auto [in, want] : cases) {
        float p = in;
        EXPECT_EQ(NormaliseItemKind(&p), want);
        // The normalised kind is also written back through the pointer, so later reads of the
        // placement value agree with the returned one.
        EXPECT_EQ(static_cast<int>(p), want);
    }
}

TEST_F(CommonObjectTest, IconRowCentresHoldsShrinksAndNeverOverflows) {
    QueueItemIcon(2);
    QueueItemIcon(3);
    int passes = 0;
    while (ItemIconStage == 1 && passes < 100) {
        StepItemIconRow();
        ++passes;
    }
    EXPECT_EQ(ItemIconStage, 2u);
    // Two icons stop 80 apart around x 320, the first queued on the right: 320 + 40 and 320 - 40.
    EXPECT_EQ(ItemIconQueue[0].x, 360.0f);
    EXPECT_EQ(ItemIconQueue[1].x, 280.0f);
    for (int i = 0; i < 61; ++i) StepItemIconRow();
    EXPECT_EQ(ItemIconStage, 3u);
    for (int i = 0; i < 60; ++i) StepItemIconRow();
    EXPECT_EQ(ItemIconStage, 0u);
    EXPECT_EQ(ItemIconCount, 0);
    // Queues more icons than the row can hold; the count must stop at the queue size and not run
    // past the array.
    for (int i = 0; i < 25; ++i) QueueItemIcon(i % 9);
    EXPECT_EQ(ItemIconCount, kItemIconQueueSize);
}

TEST_F(CommonObjectTest, ExplosionGrowsFrom10To500) {
    const Vec3 c = {0, 0, 0};
    StartItemExplosion(&c);
    const Vec3 near = {9, 0, 0}, far = {100, 0, 0};
    EXPECT_EQ(IsInItemExplosion(&near), 1u);
    EXPECT_EQ(IsInItemExplosion(&far), 0u);
    int passes = 0;
    while (ItemExplosionRadius >= 0.0f) {
        // The explosion keeps its state in globals, so its task function can be stepped without a
        // task.
        ItemExplosionExec(nullptr);
        ++passes;
    }
    EXPECT_EQ(passes, 50);
    EXPECT_EQ(IsInItemExplosion(&near), 0u);
}

TEST(ObjectHelpers, BallisticJumpAndArrival) {
    BallisticJump j{{0, 0, 0}, {0, 30, 0}, 0.1f, 30, {}};
    SetupBallisticJump(&j);
    // The upward speed is the height per pass plus half the gravity over the flight: 30 / 30 + 0.1
    // * 30 / 2 = 2.5.
    EXPECT_NEAR(j.velocity.y, 2.5f, 1e-5f);
    BallisticJump h{{0, 0, 0}, {30, 0, 40}, 0.0f, 10, {}};
    SetupBallisticJump(&h);
    // The flat distance of 50 over 10 passes is 5 a pass, split 3 to 4 between x and z.
    EXPECT_NEAR(h.velocity.x, 3.0f, 2e-3f);
    EXPECT_NEAR(h.velocity.z, 4.0f, 2e-3f);
    BallisticJump none{{0, 0, 0}, {5, 5, 5}, 0.1f, 0, {}};
    SetupBallisticJump(&none); // no passes: no division
    EXPECT_EQ(none.velocity.y, 0.0f);
    // A count of 2 gives two calls that return 0 before the third reports 1. With the target then
    // moved to 3 units from the start, the next call returns 2.
    BallisticJump a{{0, 0, 0}, {1, 1, 1}, 0.0f, 2, {}};
    EXPECT_EQ(CheckBallisticArrival(&a), 0);
    EXPECT_EQ(CheckBallisticArrival(&a), 0);
    EXPECT_EQ(CheckBallisticArrival(&a), 1);
    a.target = {3, 0, 0};
    EXPECT_EQ(CheckBallisticArrival(&a), 2);
}

TEST(ObjectHelpers, RumblePulseDuration) {
    struct Case {
        int32_t power, frequency, time, want;
    };
    // The values fit frequency * time / (4 * power), with power held to 4, frequency to 59 and
    // time to 4. So {9, 100, 4} becomes 59 * 4 / 16 = 14.75, cut to 14. A result below 1 is raised
    // to 1, but zero power gives 0.
    const Case cases[] = {{1, 30, 8, 30}, {4, 59, 1, 3}, {-1, 30, 8, -30}, {9, 100, 4, 14}, {2, 1, 1, 1}, {0, 30, 8, 0}};
    for (const Case& c : cases) {
        const int32_t d = RumblePulseDuration(c.power, c.frequency, c.time);
        if (c.want < 0) EXPECT_EQ(d, 1) << c.power; // a negative length still vibrates once
        else EXPECT_EQ(d, c.want) << c.power << "," << c.frequency << "," << c.time;
    }
}

TEST(ObjectHelpers, CreatureTableCoversLevels0To13Only) {
    // r1 below 0.1 of the range picks the rare column.
    EXPECT_EQ(PickCreatureKind(3, 0, 0), 13);
    // Past the rare column the second number picks among the level's common kinds: at level 3 its
    // lowest value gives 6 and its highest 11.
    EXPECT_EQ(PickCreatureKind(3, 32767, 0), 6);
    EXPECT_EQ(PickCreatureKind(3, 32767, 32767), 11);
    EXPECT_EQ(PickCreatureKind(12, 32767, 16384), 1);
    EXPECT_EQ(PickCreatureKind(14, 0, 0), -1);
    EXPECT_EQ(PickCreatureKind(-1, 0, 0), -1);
    crt_srand(kGameRandomSeed);
    int rare = 0;
    for (int i = 0; i < 1000; ++i) {
        // Two separate initialisers fix the order of the draws. As arguments of one call they
        // could be evaluated in either order, and the seeded sequence would differ between
        // compilers.
        const int32_t r1 = crt_rand(), r2 = crt_rand();
        const int32_t k = PickCreatureKind(3, r1, r2);
        ASSERT_TRUE(k == 6 || k == 8 || k == 7 || k == 11 || k == 13) << k;
        rare += k == 13;
    }
    // A tenth of 1000 draws is about 100, and the bounds leave 40 either way.
    EXPECT_GT(rare, 60);
    EXPECT_LT(rare, 140);
}

TEST(ObjectHelpers, WeightedPickAndAngles) {
    // The entry of weight 0 ends the list, and its value is not a choice. A list that holds
    // nothing else gives 0, not the 9 stored in it.
    const WeightedPick list[] = {{0.5f, 3}, {0.5f, 7}, {0.0f, 0}};
    crt_srand(1);
    int threes = 0;
    for (int i = 0; i < 1000; ++i) {
        const int32_t v = PickWeightedRandom(list);
        ASSERT_TRUE(v == 3 || v == 7);
        threes += v == 3;
    }
    EXPECT_GT(threes, 400);
    EXPECT_LT(threes, 600);
    const WeightedPick empty[] = {{0.0f, 9}};
    EXPECT_EQ(PickWeightedRandom(empty), 0);
    int32_t ax = 0, ay = 0;
    const Vec3 up = {0, 1, 0};
    VectorToAngles(&up, &ax, &ay);
    // Zero angles point along +z: a quarter turn back about x looks straight up, and a quarter
    // turn about y looks along +x.
    EXPECT_EQ(ax, -16384);
    EXPECT_EQ(ay, 0);
    const Vec3 side = {1, 0, 0};
    VectorToAngles(&side, &ax, &ay);
    EXPECT_EQ(ax, 0);
    EXPECT_EQ(ay, 16384);
}

} // namespace
