// The fortress's rails (fences, handrail, ladder, duct) and the stage's own
// path starter; the footholds the cannons shoot away and the cylinders that
// stay; the machines that carry the player: the crane's hooks, the platform
// lift and the escalator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/input/game_input.h"
#include "player/player_requests.h"
#include "core/task.h"
#include "objects/object_system.h"
#include "objects/path.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/gravity.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "aerolune_player.h"
#include "stage_object_fixture.h"
#include "player/land/land_table.h"
#include "stages/aerolune/aerolune.h"
#include "stages/aerolune/cannon_targets.h"
#include "stages/aerolune/containers.h"
#include "stages/aerolune/footholds.h"
#include "stages/aerolune/launch_cannon.h"
#include "stages/aerolune/machines.h"
#include "stages/aerolune/stage_data.h"
#include "stages/aerolune/rails.h"
#include "stages/tidemarl/pose.h"

namespace {

class AeroluneRailsTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Aerolune;
        CurrentAct = 2;
        DeckRoll = 0;
        ResetCollisionLists();
        player_ = MakeDeckPlayer0(player_, pw_);
        PlayerPads[0] = {};
        savedJump_ = ButtonRoleMasks[ButtonRole::Jump];
        ButtonRoleMasks[ButtonRole::Jump] = kJump;
    }
    void TearDown() override {
        ButtonRoleMasks[ButtonRole::Jump] = savedJump_;
        PlayerPads[0] = {};
        DeckRoll = 0;
        ResetCollisionLists();
        StageObjectTest::TearDown();
        PlayerWorks[0] = nullptr;
    }
    Task* Placed(TaskFunc main, Vec3 at, int32_t yaw = 0, Vec3 scale = {}, uint8_t flags = kTaskWork) {
        Task* t = CreateTask(flags, 3, main);
        t->work->position = at;
        t->work->rotation.y = yaw;
        t->work->scale = scale;
        return t;
    }
    static const PathData* PathOf(const Task* rail) { return static_cast<const PathData*>(rail->work->workPtrA); }
    static Vec3 PointOf(const PathData* p, int i) { return {p->points[i].x, p->points[i].y, p->points[i].z}; }
    bool OnPath(const PathData* path) const { return player_->work->workPtrB == path; }
    // Gives player 0 his body shape, as the game does, for the touch tests.
    void GiveBody() {
        CollisionEntry body{};
        body.shape = kShapeSphere;
        body.a = 8.0f;
        InitCollision(player_, &body, 1, 0);
    }
    void Frame(Task* t) {
        t->exec(t);
        if (player_->work->collision != nullptr) RegisterCollision(player_->work);
        RunCollisionChecks();
    }
    static constexpr uint32_t kJump = 0x0004;
    uint32_t savedJump_ = 0;
    std::unique_ptr<PlayerWork> pw_;
};

// ---- rails ----

// Each rail lays its points along its local x axis, centred on it with its
// first offset, `spacing` apart, and the path runs the way the drawn rail
// does at any yaw.
TEST_F(AeroluneRailsTest, RailsLayTheirPointsAlongTheDrawnRail) {
    struct Case {
        TaskFunc main;
        const RailLayout& layout;
        int32_t yaw;
    };
    const Case cases[] = {
        {FenceEntry<kFenceL>, kFenceL, 0},      {FenceEntry<kFenceM>, kFenceM, 0x4000},
        {FenceEntry<kFenceS>, kFenceS, 0x2000}, {UnteiMain, kUntei, 0xC000},
    };
    for (const Case& c : cases) {
        const Vec3 at{100.0f, 50.0f, 20.0f};
        Task* rail = Placed(c.main, at, c.yaw);
        rail->exec(rail);
        const PathData* path = PathOf(rail);
        ASSERT_NE(path, nullptr);
        ASSERT_EQ(path->pointCount, c.layout.count);
        EXPECT_FLOAT_EQ(path->totalLength, (c.layout.count - 1) * c.layout.spacing);
        // The drawn rail's x axis, as its pose turns it.
        kvPushMatrix(nullptr);
        kvLoadIdentity(nullptr);
        PushObjectPose(rail->work);
        Vec3 axis, origin;
        const Vec3 unitX{1.0f, 0.0f, 0.0f}, zero{0.0f, 0.0f, 0.0f};
        kvTransformPoint(nullptr, &unitX, &axis);
        kvTransformPoint(nullptr, &zero, &origin);
        kvPopMatrix1();
        kvPopMatrix1();
        axis = {axis.x - origin.x, axis.y - origin.y, axis.z - origin.z};
        const float firstAlong = c.layout.firstOffset.x - (c.layout.count / 2) * c.layout.spacing;
        for (int i : {0, c.layout.count - 1}) {
            const float along = firstAlong + i * c.layout.spacing;
            const Vec3 p = PointOf(path, i);
            EXPECT_NEAR(p.x, at.x + axis.x * along, 0.01f) << "point " << i << " yaw " << c.yaw;
            EXPECT_NEAR(p.y, at.y + c.layout.firstOffset.y, 0.01f);
            EXPECT_NEAR(p.z, at.z + axis.z * along, 0.01f) << "point " << i << " yaw " << c.yaw;
        }
        EXPECT_EQ(path->points[c.layout.count - 1].length, 0.0f) << "the last point leads nowhere";
        DestroyTask(rail);
    }
}

// A fence stands solid while the deck's roll lies within 0x3000 either way;
// banked beyond that it registers no collision and a player at its rail
// rides it.
TEST_F(AeroluneRailsTest, AFenceIsSolidWhileTheDeckIsLevelAndARideOnceBankedSteeply) {
    struct Case {
        int32_t roll;
        bool rides;
    };
    const Case cases[] = {{0, false}, {0x3000, false}, {-0x3000 & 0xFFFF, false}, {0x3001, true}, {-16202 & 0xFFFF, true}};
    for (const Case& c : cases) {
        ResetCollisionLists();
        player_->work->workPtrB = nullptr;
        DeckRoll = c.roll;
        Task* fence = Placed(FenceEntry<kFenceL>, {0.0f, 0.0f, 0.0f});
        fence->exec(fence);
        const PathData* path = PathOf(fence);
        ASSERT_NE(path, nullptr);
        player_->work->position = PointOf(path, 20);
        int registered = 0;
        for (int k = 0; k < 70; ++k) {
            const uint16_t before = CollisionKindCounts[4];
            fence->exec(fence);
            registered += CollisionKindCounts[4] - before;
            ResetCollisionLists();
        }
        EXPECT_EQ(OnPath(path), c.rides) << "roll " << c.roll;
        EXPECT_EQ(registered > 0, !c.rides) << "roll " << c.roll;
        DestroyTask(fence);
    }
}

TEST_F(AeroluneRailsTest, ALadderRisesAlongItsUpAxisAndTheDuctKeepsItsTwoPoints) {
    Task* ladder = Placed(RadderMain, {0.0f, 100.0f, 0.0f});
    ladder->exec(ladder);
    const PathData* rungs = PathOf(ladder);
    ASSERT_NE(rungs, nullptr);
    ASSERT_EQ(rungs->pointCount, 31);
    EXPECT_FLOAT_EQ(rungs->totalLength, 90.0f);
    EXPECT_FLOAT_EQ(rungs->points[0].y, 100.0f - 15 * 3.0f);
    EXPECT_FLOAT_EQ(rungs->points[30].y, 100.0f + 15 * 3.0f);
    EXPECT_FLOAT_EQ(rungs->points[30].x, 0.0f);
    Task* duct = Placed(DuctMain, {0.0f, 0.0f, 0.0f});
    duct->exec(duct);
    ASSERT_NE(PathOf(duct), nullptr);
    EXPECT_EQ(PathOf(duct)->pointCount, 2);
    EXPECT_FLOAT_EQ(PathOf(duct)->totalLength, 3.0f);
    // Their destructors give the paths back (the fixture checks the heap).
    DestroyTask(ladder);
    DestroyTask(duct);
}

// ---- the stage's path starter ----

TEST_F(AeroluneRailsTest, ThePathStarterWaitsSixtyPassesAndTakesOnlyAPlayerNearAPointButTheLast) {
    PathPoint points[4] = {{0, 0, 50.0f, 0.0f, 0.0f, 0.0f},
                           {0, 0, 50.0f, 50.0f, 0.0f, 0.0f},
                           {0, 0, 50.0f, 100.0f, 0.0f, 0.0f},
                           {0, 0, 0.0f, 150.0f, 0.0f, 0.0f}};
    PathData path{kPathOpen, 0, 4, 150.0f, points, AerolunePathStarter};
    Task* starter = CreateTask(kTaskWork, 2, AerolunePathStarter);
    starter->work->workPtrB = &path;
    starter->work->workWordA = GetLevelAct() & 0xFFFF;
    starter->exec(starter); // lays its box

    player_->work->position = {150.0f, 0.0f, 5.0f}; // by the last point only
    for (int k = 0; k < 80; ++k) starter->exec(starter);
    EXPECT_FALSE(OnPath(&path)) << "the last point starts no ride";

    player_->work->position = {52.0f, 3.0f, 5.0f};
    starter->exec(starter);
    EXPECT_TRUE(OnPath(&path)) << "his counter is past 59 already";

    // Off the path again (not attached): he must wait 60 passes once more.
    player_->work->workPtrB = nullptr;
    player_->work->flags &= static_cast<uint16_t>(~kPlayerAttached);
    starter->exec(starter); // sees him let go
    int passes = 0;
    while (!OnPath(&path) && passes < 100) {
        starter->exec(starter);
        ++passes;
    }
    EXPECT_EQ(passes, 60);

    // Another act: the starter ends itself.
    CurrentAct = 1;
    starter->exec(starter);
    RunTaskList(2);
    bool live = false;
    for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next) live |= t == starter;
    EXPECT_FALSE(live);
}

// ---- footholds ----

class AeroluneFootholdTest : public AeroluneRailsTest {
protected:
    void SetUp() override {
        AeroluneRailsTest::SetUp();
        CurrentAct = 0;
        BindAeroluneStageData();
        LandGroupMask = 1; // the outer deck shown
    }
    void TearDown() override {
        LandGroupMask = 0;
        AeroluneRailsTest::TearDown();
    }
    static CannonTarget* EntryOf(const Task* t) {
        for (CannonTarget& e : CannonTargets)
            if (e.owner == t->work) return &e;
        return nullptr;
    }
    void StandOn(Task* t) {
        player_->work->flags |= kPlayerOnGround;
        pw_->standingOn = t;
    }
};

// Standing on a foothold makes it the cannons' aimable target; the edge
// never becomes one; the plate and the cylinders never enter the registry.
TEST_F(AeroluneFootholdTest, OnlyTheFootholdsUnderThePlayerAreAimedAtAndTheStayingOnesNeverEnter) {
    Task* connect = Placed(FootholdEntry<kConnect0>, {0.0f, 0.0f, 0.0f}, 0, {7.0f, 0.0f, 0.0f});
    Task* edge = Placed(FootholdEntry<kEdge1>, {200.0f, 0.0f, 0.0f}, 0, {3.0f, 0.0f, 0.0f});
    Task* plate = Placed(FootholdEntry<kTalap1>, {-200.0f, 0.0f, 0.0f}, 0, {4.0f, 0.0f, 0.0f});
    Task* drum = Placed(FootholdEntry<kCyl1>, {0.0f, 0.0f, 200.0f}, 0, {5.0f, 0.0f, 0.0f});
    for (Task* t : {connect, edge, plate, drum}) t->exec(t);
    ASSERT_NE(EntryOf(connect), nullptr);
    EXPECT_EQ(EntryOf(connect)->identifier, 7);
    EXPECT_EQ(EntryOf(connect)->kind, kTargetFoothold);
    ASSERT_NE(EntryOf(edge), nullptr);
    EXPECT_EQ(EntryOf(edge)->kind, kTargetEdgeFoothold);
    EXPECT_EQ(EntryOf(plate), nullptr);
    EXPECT_EQ(EntryOf(drum), nullptr);
    EXPECT_NE(drum->firstChild, nullptr) << "the cylinder carries its pole";

    EXPECT_EQ(FindAimableTarget(), nullptr);
    StandOn(edge);
    edge->exec(edge);
    EXPECT_EQ(FindAimableTarget(), nullptr) << "the edge is never aimed at this way";
    StandOn(connect);
    connect->exec(connect);
    EXPECT_EQ(FindAimableTarget(), EntryOf(connect));
    pw_->standingOn = nullptr;
    connect->exec(connect);
    EXPECT_EQ(FindAimableTarget(), nullptr);
}

// A shell's arrival breaks the foothold into its pieces, which fly apart
// from the hit; a second hit does nothing more; once every piece is 300
// away the foothold is gone and no longer solid.
TEST_F(AeroluneFootholdTest, AHitFootholdFliesApartFromTheHitOnceAndIsGone) {
    Task* talap = Placed(FootholdEntry<kTalap0>, {0.0f, 0.0f, 0.0f}, 0x4000, {9.0f, 0.0f, 0.0f});
    talap->exec(talap);
    CannonTarget* entry = EntryOf(talap);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(talap->work->objectPtr, nullptr) << "it is land to stand on";
    const Vec3 hit{0.0f, 0.0f, 0.0f}, still{0.0f, 0.0f, 0.0f};
    TargetImpact(entry, &hit, &still);
    const FootholdPiece* pieces = FootholdPieces(talap->work);
    ASSERT_NE(pieces, nullptr);
    EXPECT_TRUE(entry->flags & kTargetShattering);
    TargetImpact(entry, &hit, &still);
    EXPECT_EQ(FootholdPieces(talap->work), pieces) << "a second hit breaks nothing more";
    // Each piece heads away from the hit, outward from the centre.
    const int count = FootholdModels[kTalap0].pieceCount;
    std::vector<float> start(count);
    for (int i = 0; i < count; ++i) start[i] = std::hypot(pieces[i].position.x, pieces[i].position.z);
    talap->exec(talap);
    for (int i = 0; i < count; ++i)
        EXPECT_GT(std::hypot(pieces[i].position.x, pieces[i].position.z), start[i]) << "piece " << i;
    int passes = 1;
    while (talap->work->mode != kFootholdGone && passes < 2000) {
        talap->exec(talap);
        ++passes;
    }
    EXPECT_EQ(talap->work->mode, kFootholdGone);
    EXPECT_EQ(talap->work->objectPtr, nullptr) << "no longer solid";
    EXPECT_TRUE(entry->flags & kTargetGone);
    EXPECT_EQ(FootholdPieces(talap->work), nullptr);
}

// Act 0 starts its own path record with the stage's starter, which puts a
// player who reaches the rail onto it.
TEST_F(AeroluneFootholdTest, ActZerosPathRecordIsStartedAndCarriesAPlayerWhoReachesIt) {
    std::vector<Task*> before;
    for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next) before.push_back(t);
    SpawnActTaskList();
    Task* starter = nullptr;
    for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next)
        if (t->exec == AerolunePathStarter && std::find(before.begin(), before.end(), t) == before.end()) starter = t;
    ASSERT_NE(starter, nullptr) << "act 0's path list starts its rail";
    const auto* path = static_cast<const PathData*>(starter->work->workPtrB);
    ASSERT_NE(path, nullptr);
    ASSERT_GT(path->pointCount, 1);
    player_->work->position = {path->points[1].x, path->points[1].y, path->points[1].z + 4.0f};
    for (int k = 0; k < 61 && !OnPath(path); ++k) starter->exec(starter);
    EXPECT_TRUE(OnPath(path));
    CurrentAct = 1;
    SpawnActTaskList();
    int act0Starters = 0;
    for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next) act0Starters += t->exec == AerolunePathStarter && t != starter;
    EXPECT_EQ(act0Starters, 0) << "no rail of act 0 is started in act 1";
}

// ---- containers ----

// A container slides along z the way the gravity leans, by its slot's
// factor a pass, and never leaves its slot, whatever the tilt.
TEST_F(AeroluneFootholdTest, AContainerSlidesWithTheTiltAndNeverLeavesItsSlot) {
    const float parameters[] = {0.0f, 15.0f, 25.0f};
    const int32_t pitches[] = {0x0E38, -0x0E38 & 0xFFFF, 0x4000};
    for (float parameter : parameters) {
        const ContainerSlot& slot = ContainerSlotOf(parameter);
        for (int32_t pitch : pitches) {
            Task* box = Placed(ContainerMain, {0.0f, 0.0f, 100.0f}, 0, {parameter, 0.0f, 0.0f});
            box->exec(box);
            SetGravityFromAngles(pitch, 0);
            const float before = box->work->position.z;
            box->exec(box);
            const float step = box->work->position.z - before;
            // Within the slot the pass moves it by the gravity's z times the factor.
            if (before + Gravity.z * slot.factor >= 100.0f + slot.minimum &&
                before + Gravity.z * slot.factor <= 100.0f + slot.maximum)
                EXPECT_NEAR(step, Gravity.z * slot.factor, 1e-3f) << parameter << " " << pitch;
            for (int k = 0; k < 300; ++k) {
                box->exec(box);
                ASSERT_GE(box->work->position.z, 100.0f + slot.minimum - 1e-3f) << parameter << " " << pitch;
                ASSERT_LE(box->work->position.z, 100.0f + slot.maximum + 1e-3f) << parameter << " " << pitch;
            }
            // Leaned long enough, it rests against the end it leans to.
            EXPECT_FLOAT_EQ(box->work->position.z, 100.0f + (Gravity.z > 0.0f ? slot.maximum : slot.minimum));
            DestroyTask(box);
        }
    }
    ResetGravityVector();
}

// ---- machines ----

TEST_F(AeroluneRailsTest, AHookCatchesAPlayerItTouchesAndNotAgainForOneHundredTwentyPassesAfterHeLetsGo) {
    GiveBody();
    Task* crane = Placed(TurningCraneMain, {0.0f, 212.0f, 0.0f});
    Frame(crane);
    Task* hook0 = crane->firstChild;
    ASSERT_NE(hook0, nullptr);
    // Hook 0 hangs 210 on the -x side at yaw 0: he stands in its way as it comes round.
    Task* hook = hook0->work->subMode == 0 ? hook0 : hook0->next;
    ASSERT_EQ(hook->work->subMode, 0);
    int passes = 0;
    while (player_->work->subMode != 16 && passes < 2000) {
        player_->work->position = hook->work->position;
        Frame(crane);
        ++passes;
    }
    ASSERT_EQ(player_->work->subMode, 16) << "he hangs from the hook";
    EXPECT_EQ(hook->work->mode, kHookCarrying);
    Frame(crane);
    EXPECT_NEAR(player_->work->position.y, hook->work->position.y - 9.5f, 0.01f) << "held under the hook";

    PlayerPads[0].pressed = kJump;
    Frame(crane);
    PlayerPads[0].pressed = 0;
    EXPECT_EQ(player_->work->subMode, 24) << "the jump lets go";
    EXPECT_EQ(hook->work->mode, kHookCooling);
    int cooling = 0;
    while (hook->work->mode == kHookCooling && cooling < 500) {
        player_->work->subMode = 0;
        player_->work->position = hook->work->position;
        Frame(crane);
        EXPECT_NE(player_->work->subMode, 16) << "caught again " << cooling << " passes after letting go";
        ++cooling;
    }
    EXPECT_EQ(cooling, 120);
}

// Held under either hook, he faces in across the crane's post, all the way
// round the crane's turn (0x88 a pass: 482 passes make a whole turn).
TEST_F(AeroluneRailsTest, HeldUnderEitherHookHeFacesTheCranesPostAllRoundItsTurn) {
    GiveBody();
    Task* crane = Placed(TurningCraneMain, {0.0f, 212.0f, 0.0f});
    Frame(crane);
    for (uint8_t side = 0; side < 2; ++side) {
        SCOPED_TRACE(static_cast<int>(side));
        Task* hook = crane->firstChild;
        if (hook->work->subMode != side) hook = hook->next;
        ASSERT_EQ(hook->work->subMode, side);
        player_->work->subMode = 0;
        int passes = 0;
        while (player_->work->subMode != 16 && passes < 2000) {
            player_->work->position = hook->work->position;
            Frame(crane);
            ++passes;
        }
        ASSERT_EQ(player_->work->subMode, 16) << "he hangs from the hook";
        for (int k = 0; k < 500; ++k) {
            Frame(crane);
            const Vec3& p = player_->work->position;
            const float dx = crane->work->position.x - p.x, dz = crane->work->position.z - p.z;
            ASSERT_GT(std::hypot(dx, dz), 200.0f);
            const Vec3 facing = PlayerYaw(player_->work->rotation.y).Direction();
            EXPECT_GT((facing.x * dx + facing.z * dz) / std::hypot(dx, dz), 0.999f) << "pass " << k;
        }
        // Let go, and the hook cools before the other is tried.
        PlayerPads[0].pressed = kJump;
        Frame(crane);
        PlayerPads[0].pressed = 0;
        for (int k = 0; k < 130; ++k) Frame(crane);
    }
}

TEST_F(AeroluneRailsTest, TheLiftRisesOnlyUnderAPlayerStandingOnItHoldsAndSinksBack) {
    Task* lift = Placed(SkyLiftMain, {0.0f, 214.32f, 0.0f});
    lift->exec(lift);
    Task* platform = nullptr;
    for (Task* c = lift->firstChild; c != nullptr; c = c->next)
        if (c->exec == SkyLiftPlatformExec) platform = c;
    ASSERT_NE(platform, nullptr);
    lift->exec(lift);
    ASSERT_NEAR(platform->work->position.y, 0.0f, 0.01f) << "the plate rests 214.32 under the head";

    // In the air above it: nothing.
    player_->work->position = {0.0f, 10.0f, 0.0f};
    player_->work->flags &= static_cast<uint16_t>(~kPlayerGroundAny);
    for (int k = 0; k < 20; ++k) lift->exec(lift);
    EXPECT_EQ(platform->work->mode, kLiftWaiting);
    // Standing on it: up one a pass to 117.5 under the head.
    player_->work->flags |= kPlayerOnGround;
    lift->exec(lift);
    EXPECT_EQ(platform->work->mode, kLiftRising);
    int passes = 0;
    while (platform->work->mode == kLiftRising && passes < 500) {
        lift->exec(lift);
        ++passes;
    }
    EXPECT_NEAR(platform->work->position.y, 214.32f - 117.5f, 1.0f);
    EXPECT_EQ(platform->extWork->Carry(0).displacement.y, 0.0f) << "still while holding";
    for (int k = 0; k < 241; ++k) lift->exec(lift);
    EXPECT_EQ(platform->work->mode, kLiftSinking);
    lift->exec(lift);
    EXPECT_EQ(platform->extWork->Carry(0).displacement.y, -1.0f) << "it carries its rider down";
    player_->work->flags &= static_cast<uint16_t>(~kPlayerGroundAny);
    for (int k = 0; k < 200; ++k) lift->exec(lift);
    EXPECT_EQ(platform->work->mode, kLiftWaiting);
    EXPECT_NEAR(platform->work->position.y, 0.0f, 0.01f);
}

TEST_F(AeroluneRailsTest, AnEscalatorMovesAPlayerOnlyWhileTouchedAndTheWayItRuns) {
    GiveBody();
    for (const float direction : {1.0f, -1.0f}) {
        Task* escalator = Placed(EscalatorMain, {0.0f, 0.0f, 0.0f}, 0, {direction, 0.0f, 0.0f});
        Frame(escalator);
        player_->work->position = {0.0f, 20.0f, 0.0f};
        Frame(escalator);
        Vec3 before = player_->work->position;
        Frame(escalator);
        EXPECT_NEAR(player_->work->position.x - before.x, 0.9f * direction, 0.01f);
        EXPECT_NEAR(player_->work->position.y - before.y, 0.5f * direction, 0.01f);
        // Off it, nothing more.
        player_->work->position = {0.0f, 300.0f, 0.0f};
        Frame(escalator);
        before = player_->work->position;
        Frame(escalator);
        EXPECT_EQ(player_->work->position.x, before.x);
        EXPECT_EQ(player_->work->position.y, before.y);
        DestroyTask(escalator);
        ResetCollisionLists();
    }
}

// The launch cannon takes a player only after 61 passes of contact, holds
// him through its turn, fires him up and ahead along its facing and is
// spent for good.
TEST_F(AeroluneRailsTest, TheLaunchCannonTakesAPlayerAfterSixtyOnePassesAndFiresOnce) {
    GiveBody();
    Task* cannon = Placed(LaunchCannonMain, {0.0f, 0.0f, 0.0f}, 0x4000);
    Frame(cannon);
    player_->work->position = {0.0f, 10.0f, 0.0f};
    int touching = 0;
    while (cannon->work->mode == kLaunchWaiting && touching < 200) {
        Frame(cannon);
        ++touching;
    }
    EXPECT_EQ(touching, 61) << "every pass sees him touching it";
    EXPECT_EQ(GetPlayerInputFlag(0), 0) << "his input is off inside it";
    int passes = 0;
    while (cannon->work->mode != kLaunchFiring && passes < 500) {
        Frame(cannon);
        ++passes;
    }
    ASSERT_EQ(cannon->work->mode, kLaunchFiring);
    // Placed 90 ahead along its facing (yaw 0x4000: +x) before the shot.
    EXPECT_NEAR(player_->work->position.x, 90.0f, 0.01f);
    player_->work->subMode = 0;
    Frame(cannon);
    EXPECT_NE(player_->work->subMode, 0) << "fired";
    player_->work->position = {400.0f, 200.0f, 0.0f}; // gone from its mouth
    Frame(cannon);
    Frame(cannon);
    EXPECT_EQ(cannon->work->mode, kLaunchSpent);
    EXPECT_EQ(GetPlayerInputFlag(0), 1) << "his input comes back";
    // Spent: contact never takes him again.
    player_->work->position = {0.0f, 10.0f, 0.0f};
    for (int k = 0; k < 100; ++k) Frame(cannon);
    EXPECT_EQ(cannon->work->mode, kLaunchSpent);
}

} // namespace
