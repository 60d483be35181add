// The enemy record's defaults, sight, ground, wall and squash routines.
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/game_math.h"
#include "enemies/base/enemy_base.h"
#include "enemies/kinds/kadro.h"
#include "enemies/kinds/leon.h"
#include "enemies/kinds/robo.h"
#include "enemies/kinds/sman.h"
#include "enemy_fixture.h"
#include "frontend/hud/counters.h"
#include "objects/ground_query.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"

namespace {

using EnemyBase = EnemyCourse;

TEST_F(EnemyBase, AllocationSetsTheDefaultsAndHangsOnTheTask) {
    Enemy({1, 2, 3});
    ASSERT_NE(ew, nullptr);
    EXPECT_EQ(EnemyWorkOf(task), ew);
    EXPECT_EQ(ew->flags, 0x0480);
    EXPECT_FLOAT_EQ(ew->homePos.z, 3.0f);
    EXPECT_FLOAT_EQ(ew->queryOffset.y, 5.0f);
    EXPECT_FLOAT_EQ(ew->ledgeDrop, 50.0f);
    EXPECT_FLOAT_EQ(ew->floorBounce, 0.9f);
    EXPECT_FLOAT_EQ(ew->landingFriction, 0.8f);
    EXPECT_EQ(ew->turnSpeed, 256);
    EXPECT_EQ(ew->viewAngle, 0x38E3);
    EXPECT_EQ(ew->markerLink, nullptr);
}

// A fall onto the floor keeps 90 percent of the speed upward and 80 percent
// across; the foot is raised by 0.3 of its depth in the floor.
TEST_F(EnemyBase, LandingBouncesAndKeepsEightyPercentAcross) {
    land_.Piece(land_.Node(land_.FloorQuad(-100, -100, 100, 100, 0)), 0x1);
    UseLand();
    Enemy({0, -4.5f, 0});     // foot (query point 5 up, foot 1 below it) half a unit deep
    ew->velocity = {1.0f, -2.0f, 0.5f};
    EnemyPhysicsStep(tw, ew);
    EXPECT_FLOAT_EQ(ew->velocity.y, 1.8f);
    EXPECT_FLOAT_EQ(ew->velocity.x, 0.8f);
    EXPECT_FLOAT_EQ(ew->velocity.z, 0.4f);
    EXPECT_NEAR(tw->position.y, -4.5f + 0.15f, 1e-4f);
    EXPECT_EQ(ew->flags & (kEnemyLanded | kEnemyAirborne), kEnemyLanded);
}

// With the ledge stop, a walker over a drop deeper than 50 (or over nothing)
// goes back to its saved position less 0.4 of its velocity and stops; an
// airborne one falls on.
TEST_F(EnemyBase, LedgeStopPutsTheWalkerBack) {
    land_.Piece(land_.Node(land_.FloorQuad(-100, -100, 100, 100, -45)), 0x1);
    land_.Piece(land_.Node(land_.FloorQuad(100, -100, 300, 100, -60)), 0x1);
    UseLand();
    struct Case {
        float x;
        uint16_t flags;
        bool stops;
    } const cases[] = {
        {50.0f, kEnemyLedgeStop, false},                    // floor 49 below the foot
        {150.0f, kEnemyLedgeStop, true},                    // 64 below
        {400.0f, kEnemyLedgeStop, true},                    // no floor at all
        {150.0f, kEnemyLedgeStop | kEnemyAirborne, false},  // still falling from its spawn
        {150.0f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Enemy({c.x, 0, 0});
        ew->flags = c.flags;
        ew->savedPos = {c.x - 5.0f, 1.0f, 0.0f};
        ew->velocity = {2.0f, -0.5f, 1.0f};
        EnemyQueryGround(tw, ew);
        EnemyGroundAndShadow(tw, ew);
        if (c.stops) {
            EXPECT_FLOAT_EQ(tw->position.x, c.x - 5.0f - 0.8f);
            EXPECT_FLOAT_EQ(tw->position.z, -0.4f);
            EXPECT_FLOAT_EQ(ew->velocity.x, 0.0f);
            EXPECT_EQ(ew->flags & 0x0090, 0x0090);
        } else {
            EXPECT_FLOAT_EQ(tw->position.x, c.x);
            EXPECT_FLOAT_EQ(ew->velocity.x, 2.0f);
        }
    }
}

// A wall within the push radius pushes 0.35 of the penetration; moving into
// it reflects the velocity by the wall bounce and turns the yaw.
TEST_F(EnemyBase, WallPushesOutAndBounces) {
    land_.Piece(land_.Node(land_.Wall(10, -100, 100, -50, 50)), 0x1);
    UseLand();
    Enemy({20, 0, 0});  // 10 from the wall, radius 15: 5 deep
    ew->velocity = {-1.0f, 0.0f, 0.0f};
    EnemyQueryGround(tw, ew);
    ASSERT_TRUE(ew->ground.hits[kAxisXBelow].found);
    EnemyGroundResponse(tw, ew);
    EXPECT_NEAR(tw->position.x, 20.0f + 5.0f * 0.35f, 1e-4f);
    EXPECT_NEAR(ew->velocity.x, -1.0f + 1.4f, 1e-5f);
    EXPECT_EQ(tw->rotation.y, 1024);
    EXPECT_TRUE(ew->flags & kEnemyWall);

    // Moving away it is pushed but keeps its velocity and yaw.
    Enemy({20, 0, 0});
    ew->velocity = {0.5f, 0.0f, 0.0f};
    EnemyQueryGround(tw, ew);
    EnemyGroundResponse(tw, ew);
    EXPECT_NEAR(tw->position.x, 21.75f, 1e-4f);
    EXPECT_FLOAT_EQ(ew->velocity.x, 0.5f);
    EXPECT_EQ(tw->rotation.y, 0);

    // Out of reach: nothing.
    Enemy({40, 0, 0});
    EnemyQueryGround(tw, ew);
    EnemyGroundResponse(tw, ew);
    EXPECT_FLOAT_EQ(tw->position.x, 40.0f);
    EXPECT_FALSE(ew->flags & kEnemyWall);
}

// A player behind the enemy (yaw 0 faces +x) is noticed inside 35 units
// only; in front, inside 150.
TEST_F(EnemyBase, SightConeAndNearRange) {
    Enemy({0, 0, 0});
    struct Case {
        float x, z;
        bool seen;
    } const cases[] = {
        {-34.0f, 0.0f, true}, {-35.0f, 0.0f, false}, {-100.0f, 0.0f, false}, {149.0f, 0.0f, true},
        {150.0f, 0.0f, false}, {0.0f, 100.0f, false}, {60.0f, 60.0f, true},   // 45 degrees off: in the cone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z);
        ClearPlayerSlotTables();
        EXPECT_EQ(EnemyCanSeePlayer(tw, ew), 0);
        Player(1, {c.x, 0, c.z});  // slot 0 empty: slot 1 is still looked at
        EXPECT_EQ(EnemyCanSeePlayer(tw, ew) != 0, c.seen);
    }
}

TEST_F(EnemyBase, HeadingsFollowTheYawConvention) {
    Enemy({0, 0, 0});
    EXPECT_EQ(EnemyHeadingTo({0, 0, 0}, {10, 0, 0}), 0);
    EXPECT_EQ(EnemyHeadingTo({0, 0, 0}, {0, 0, 10}), -16384);
    ew->targetPos = {0, 0, -10};  // heading 16384
    ew->turnSpeed = 1000;
    EXPECT_EQ(EnemyTurnToTarget(tw, ew), 16384);
    EXPECT_EQ(ew->wantedAngle, 16384);
    EXPECT_EQ(tw->rotation.y, 1000);
    // An empty player slot: no distance, no angle, the bare offset.
    ClearPlayerSlotTables();
    EXPECT_EQ(EnemyDistSqToPlayer(tw, 0), 0.0f);
    EXPECT_EQ(EnemyAngleToPlayer(tw, ew, 0), 0);
    CameraView->rotation.y = 0;
    EnemySetTargetNearPlayer(tw, ew, 0, 1);
    EXPECT_FLOAT_EQ(ew->targetPos.x, 20.0f);
    EXPECT_FLOAT_EQ(ew->targetPos.z, -40.0f);
}

// The spring pulls the height scale back to 1; the scale stays in
// 0.3..1.7 and the width mirrors it.
TEST_F(EnemyBase, SquashSpringIsClamped) {
    Enemy({0, 0, 0});
    struct Case {
        float sy, speed, wantSy;
    } const cases[] = {
        {1.0f, 0.35f, 1.28f},   // speed 0.35 - 0.07
        {1.69f, 1.0f, 1.7f},    // 2.27 clamped
        {0.31f, -1.0f, 0.3f},   // -0.27 clamped
    };
    for (const Case& c : cases) {
        tw->scale = {1.0f, c.sy, 9.0f};
        ew->squashSpeed = c.speed;
        UpdateEnemySquash(tw, ew);
        EXPECT_NEAR(tw->scale.y, c.wantSy, 1e-5f);
        EXPECT_NEAR(tw->scale.x, 2.0f - c.wantSy, 1e-5f);
        EXPECT_FLOAT_EQ(tw->scale.z, 9.0f);
    }
}

// The hit test reads the check pass's hits: a player's strike kills and
// pays the bonus, a launching shape throws the enemy up, anything else only
// counts as struck.
TEST_F(EnemyBase, HitTestTellsPlayersLaunchersAndOthersApart) {
    struct Case {
        uint8_t strikerKind;
        uint32_t strikerFlags;
        bool dead, launched;
    } const cases[] = {
        {0, 0, true, false},
        {1, 0, true, false},
        {1, 0x1000, true, true},
        {4, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.strikerKind));
        ResetCollisionLists();
        ClearNearbyTargetLists();
        ResetResultCounters();
        Enemy({0, 0, 0});
        CollisionEntry body{};
        body.shape = kShapeSphere;
        body.a = 5.0f;
        body.flags = kEntryDamageable;
        body.damage = 0x00;
        InitCollision(task, &body, 1, 3);
        Task* s = CreateTask(kTaskWork, 1, NullFunction);
        s->work->position = {3, 0, 0};
        CollisionEntry strike{};
        strike.shape = kShapeSphere;
        strike.a = 5.0f;
        strike.flags = c.strikerFlags;
        strike.damage = 0x40 | 0x02;  // level 2, aimed at enemies
        InitCollision(s, &strike, 1, c.strikerKind);
        if (c.strikerKind == 0) {
            PlayerTasks[0] = s;
            PlayerTaskWorks[0] = s->work;
        }
        RegisterCollision(tw);
        RegisterCollision(s->work);
        RunCollisionChecks();
        ASSERT_TRUE(tw->flags & kWorkDamaged);
        EXPECT_EQ(EnemyCheckDamaged(tw, ew), 1);
        EXPECT_FLOAT_EQ(ew->squashSpeed, 0.35f);
        EXPECT_EQ(bool(ew->flags & kEnemyDead), c.dead);
        EXPECT_EQ(EnemyBonus, c.dead ? 10u : 0u);
        EXPECT_EQ(bool(ew->flags & kEnemyLaunched), c.launched);
        EXPECT_FLOAT_EQ(ew->velocity.y, c.launched ? 0.7f : 0.0f);
        // An ordinary strike takes the "not yet struck" bit.
        EXPECT_EQ(bool(ew->flags & kEnemyUnstruck), !c.dead || c.launched);
        ClearPlayerSlotTables();
    }
    // Not struck and no item explosion about: 0.
    Enemy({500, 0, 0});
    EXPECT_EQ(EnemyCheckDamaged(tw, ew), 0);
}

// A set file puts enemies right on the floor: each kind that settles on the
// ground below its set position finds that floor and its slope there.
TEST_F(EnemyBase, KindsPlacedOnTheFloorStandOnIt) {
    land_.Piece(land_.Node(land_.Ramp(-100, -100, 100, 100, 0, 40)), 0x1);  // 20 high at x 0
    UseLand();
    struct Case {
        const char* kind;
        TaskFunc routine;
        float above;       // over the floor once set up
        bool takesSlope;
    } const cases[] = {
        {"hover robot", EnemyRoboInit, 30.0f, true},
        {"lizard", EnemyLeonInit, 0.5f, true},
        {"snowman", EnemySmanInit, 0.0f, true},
        {"charger", EnemyKadroExec, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        DestroyAllTasks();
        ClearPlayerSlotTables();
        Player(0, {0, 20, 300});
        Task* t = CreateTask(kTaskWork, 3, c.routine);
        t->work->position = {0, 20, 0};
        RunTaskList(3);
        ASSERT_NE(EnemyWorkOf(t), nullptr);
        EXPECT_FLOAT_EQ(t->work->position.y, 20.0f + c.above);
        EXPECT_EQ(t->work->rotation.x != 0 || t->work->rotation.z != 0, c.takesSlope);
    }
}

} // namespace

namespace {

int Running(TaskFunc exec) {
    int n = 0;
    for (int list = 0; list < kTaskOrdinaryLists; ++list) {
        for (Task* t = TaskListHeads[list]; t; t = t->next) n += t->exec == exec ? 1 : 0;
    }
    return n;
}

// Small pieces fly 120 frames after their set-up frame, part pieces 61;
// both fall and spin, whatever becomes of the enemy.
TEST_F(EnemyBase, DebrisPiecesLiveTheirFrames) {
    Enemy({0, 50, 0});
    SpawnEnemyPieces(tw, 3);
    static ObjectNode part{};
    ObjectNode* const parts[] = {&part, &part, nullptr};
    SpawnEnemyPartPieces(tw, parts, nullptr);
    FreeTask(task);
    auto pass = [] {
        for (int list = 0; list < kTaskOrdinaryLists; ++list) RunTaskList(list);
    };
    pass();  // set-up
    EXPECT_EQ(Running(EnemySmallPieceExec), 3);
    EXPECT_EQ(Running(EnemyPartPieceExec), 2);
    Task* small = nullptr;
    for (Task* t = TaskListHeads[3]; t; t = t->next) {
        if (t->exec == EnemySmallPieceExec) small = t;
    }
    ASSERT_NE(small, nullptr);
    const float y0 = small->work->position.y;
    for (int i = 0; i < 61; ++i) pass();
    EXPECT_EQ(Running(EnemyPartPieceExec), 2);    // in their last (mode 2) pass
    EXPECT_LT(small->work->position.y, y0);        // fell
    pass();
    pass();
    EXPECT_EQ(Running(EnemyPartPieceExec), 0);
    for (int i = 0; i < 57; ++i) pass();
    EXPECT_EQ(Running(EnemySmallPieceExec), 3);
    pass();
    pass();
    EXPECT_EQ(Running(EnemySmallPieceExec), 0);
}

} // namespace
