// The wind valley's objects: the updrafts and their leaves, the wind path
// starts, the whirlwind bridge, the collapsing bridges, the linked rocks and
// the bouncing flower.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/draw/late_draw.h"
#include "core/ids.h"
#include "core/math/angles.h"
#include "core/load/texture_packs.h"
#include "core/settings.h"
#include "objects/common/rope_bridge.h"
#include "objects/object_system.h"
#include "objects/path.h"
#include "platform/kv/matrix_stack.h"
#include "player/land/land_table.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "stage_object_fixture.h"
#include "stages/gusteryn/bridges.h"
#include "stages/gusteryn/breakaways.h"
#include "stages/gusteryn/gusteryn.h"
#include "stages/gusteryn/models.h"
#include "stages/gusteryn/plants.h"
#include "stages/gusteryn/stage_data.h"
#include "stages/gusteryn/whirlwind.h"
#include "stages/gusteryn/wind.h"
#include "stages/gusteryn/wind_paths.h"

namespace {

// Steps the valley's objects by hand against one simulated player and checks what they do to him
// and to themselves. A test writes the player's position, speed and flags straight into his works,
// calls an object's routine or runs a task list, then reads back the request in subMode, the force
// in motion_, or the object's mode and children. The objects reach the player through global
// slots, which SetUp fills and TearDown empties around each test. The fixtures derived from it add
// a path, a struck bridge, a flower or the bound models.
class GusterynObjectTest : public StageObjectTest {
protected:
    // The base set-up has to come first, because the lines below write through player_. The broken
    // ids are global and would otherwise carry a broken rock from one test into the next.
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Gusteryn;
        CurrentCharacter = Character::Zibex;
        Settings.clipLevel = 0;
        PublishedWhirlwindPosition = nullptr;
        for (uint32_t& id : GusterynBrokenIds) id = 0;
        motion_.player = &playerWork_;
        player_->motionWork = nullptr;
        PlayerWorks[0] = &playerWork_;
        PlayerMotionWorks[0] = &motionBlock_;
        p0()->position = {0.0f, 0.0f, 0.0f};
    }
    // The slots point at members of this fixture, so they are emptied before the base tears down
    // and before those members are destroyed.
    void TearDown() override {
        PlayerWorks[0] = nullptr;
        PlayerMotionWorks[0] = nullptr;
        PublishedWhirlwindPosition = nullptr;
        StageObjectTest::TearDown();
    }
    TaskWork* p0() { return player_->work; }
    // Placement settings travel in scale rather than a size: a column, for instance, reads radius,
    // height and power from x, y and z. The routine is not run here, so a test that passes an Init
    // routine calls it itself afterwards.
    Task* Object(TaskFunc exec, Vec3 at, Vec3 scale = {0, 0, 0}, uint8_t flags = kTaskWork, int list = 3) {
        Task* t = CreateTask(flags, list, exec);
        t->work->position = at;
        t->work->scale = scale;
        return t;
    }
    // Walks the top level of each list and does not descend into children, so a task hanging under
    // a parent is not counted here.
    static int Count(TaskFunc exec) {
        int n = 0;
        for (Task* head : TaskListHeads)
            for (Task* t = head; t != nullptr; t = t->next)
                if (t->exec == exec) ++n;
        return n;
    }
    static int Children(Task* parent) {
        int n = 0;
        for (Task* c = parent->firstChild; c != nullptr; c = c->next) ++n;
        return n;
    }
    // The lift the player was asked to take this frame; NaN for none.
    float Lift() {
        if (p0()->subMode != kRequestAction11) return NAN;
        const float y = motion_.force.y;
        // Reading consumes the request. A second call without a pass in between gives NaN, so a
        // lift left over from an earlier frame cannot pass for a new one.
        p0()->subMode = 0;
        motion_.force = {0, 0, 0};
        return y;
    }
    PlayerWork playerWork_{};
    MotionWork motionBlock_{};
    // A typed view of the storage in motionBlock_, so it must stay declared after it. What a test
    // writes here is what objects find through PlayerMotionWorks[0].
    PlayerMotionWork& motion_ = *motionBlock_.As<PlayerMotionWork>();
};

// ---- dandelions ----

// Where the kit places one, far from the world's origin: a fast player at
// its head blows the fluff off, and the seeds it sows drift for more than
// their first frame.
TEST_F(GusterynObjectTest, DandelionAwayFromTheOriginLosesFluffAndSowsSeeds) {
    const Vec3 at{3600.0f, -421.0f, -1100.0f};
    const Vec3 head{at.x, at.y + 3.5f, at.z + 0.28f};
    CameraData.position = {at.x, at.y + 20.0f, at.z - 60.0f};
    p0()->position = {at.x + 300.0f, at.y, at.z}; // out of the fluff's reach, in range
    Task* d = Object(DandelionExec, at);
    int seedsSeen = 0, seedsDrifting = 0;
    for (int f = 0; f < 600; ++f) {
        RunTaskList(3);
        for (Task* c = d->firstChild; c != nullptr; c = c->next) {
            if (c->exec != DandelionSeedExec) continue;
            // Counts a seed again in each frame it is present, so this is a sum over frames and
            // not a number of seeds. The checks below therefore ask only for more than zero.
            ++seedsSeen;
            if (c->work->mode == 1 && c->work->spareWord > 0) ++seedsDrifting;
        }
    }
    EXPECT_EQ(DandelionFluffLeft(d->work), kDandelionFluffCount) << "nobody came near";
    EXPECT_GT(seedsSeen, 0);
    EXPECT_GT(seedsDrifting, 0) << "seeds outlive their first frame";

    p0()->position = head;
    // The test sets a speed but does not step the position from it, so the flower sees a fast
    // player who is still placed at its head.
    motion_.velocity = {2.0f, 0.0f, 0.0f}; // running past
    for (int f = 0; f < 300; ++f) RunTaskList(3);
    EXPECT_LT(DandelionFluffLeft(d->work), kDandelionFluffCount / 2) << "most of the fluff blew away";
}

// ---- wind volumes ----

TEST_F(GusterynObjectTest, ColumnLiftTendsTowardItsPowerAfterTwoFrames) {
    struct Case {
        float rising;
        float lift; // from the third frame inside
    };
    // lift = (power - upward speed) x 0.1 with power 3.
    const Case cases[] = {{3.0f, 0.0f}, {-2.0f, 0.5f}, {1.0f, 0.2f}, {5.0f, -0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rising);
        Task* column = Object(WindColumnExec, {0, 0, 0}, {20.0f, 50.0f, 3.0f});
        column->work->rotation.x = 1; // cycling: active while the marker rises
        playerWork_.localSpeed.y = c.rising;
        p0()->position = {5.0f, 20.0f, 0.0f};
        WindColumnExec(column);
        // Zero is not the same as NaN here: the column already sends its request in the first two
        // frames, but with no force in it.
        EXPECT_FLOAT_EQ(Lift(), 0.0f) << "first frame inside";
        WindColumnExec(column);
        EXPECT_FLOAT_EQ(Lift(), 0.0f) << "second frame inside";
        WindColumnExec(column);
        EXPECT_NEAR(Lift(), c.lift, 1e-5f);
        FreeTask(column);
        RunAllTasks();
    }
}

TEST_F(GusterynObjectTest, ColumnTopIsInsideAndJustAboveIsNot) {
    struct Case {
        float y;
        bool inside;
    };
    // Bottom = y - 10, top = y + height (50).
    const Case cases[] = {{50.0f, true}, {50.01f, false}, {-10.0f, true}, {-10.01f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        Task* column = Object(WindColumnExec, {0, 0, 0}, {20.0f, 50.0f, 3.0f});
        column->work->rotation.x = 1;
        p0()->position = {0.0f, c.y, 0.0f};
        // Lift() is not used in this test, so nothing else consumes the request. Left standing,
        // the one from the case at 50.0 would make the case at 50.01 look as if it were inside.
        p0()->subMode = 0;
        WindColumnExec(column);
        EXPECT_EQ(WindFramesInside(column->work, 0), c.inside ? 1 : 0);
        EXPECT_EQ(p0()->subMode == kRequestAction11, c.inside);
        FreeTask(column);
        RunAllTasks();
    }
}

// The radius is placed above its limit, the height and the power below theirs, and the clamped
// values are read back from the object's own scale. The cycling setting in rotation.x is left
// unset, which is what makes the column idle.
TEST_F(GusterynObjectTest, IdleColumnNeverLiftsAndClampsItsSettings) {
    Task* column = Object(WindColumnExec, {0, 0, 0}, {500.0f, 2.0f, 0.0f});
    p0()->position = {0.0f, 5.0f, 0.0f};
    for (int i = 0; i < 10; ++i) {
        WindColumnExec(column);
        // An idle column sends no request at all, unlike an active one, whose first two frames ask
        // for a lift of zero.
        EXPECT_TRUE(std::isnan(Lift()));
    }
    EXPECT_EQ(column->work->scale.x, kColumnRadiusMax);
    EXPECT_EQ(column->work->scale.y, kColumnHeightMin);
    EXPECT_EQ(column->work->scale.z, kColumnPowerMin);
    EXPECT_LE(ColumnMarkerOffset(column->work), 0.0f);
    EXPECT_GT(ColumnMarkerOffset(column->work), -1.0f) << "an idle marker only flickers";
}

TEST_F(GusterynObjectTest, BoxPowerIsClampedAndWrittenBack) {
    struct Case {
        int32_t placed, power;
    };
    const Case cases[] = {{0, 1}, {12, 8}, {5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placed);
        Task* box = Object(WindBoxExec, {0, 0, 0}, {100.0f, 100.0f, 100.0f});
        box->work->rotation.x = c.placed;
        playerWork_.localSpeed.y = 0.0f;
        p0()->position = {0, 0, 0};
        // The third pass is the first with a force in it, and Lift() reads what that last pass
        // left. With no upward speed a placed power of 12 becomes 8 and lifts 0.8.
        for (int i = 0; i < 3; ++i) WindBoxExec(box);
        // The power sits in the low byte of rotation.x, so only that byte is compared.
        EXPECT_EQ(box->work->rotation.x & 0xFF, c.power);
        EXPECT_NEAR(Lift(), c.power * 0.1f, 1e-5f);
        FreeTask(box);
        RunAllTasks();
    }
}

TEST_F(GusterynObjectTest, TurnedBoxTakesPlayersAlongItsOwnAxes) {
    // 200 long on its own x, 20 deep on its own z; turned a quarter turn the
    // long side lies along the world's z.
    Task* box = Object(WindBoxExec, {0, 0, 0}, {200.0f, 40.0f, 20.0f});
    box->work->rotation.x = 4;
    box->work->rotation.y = 0x4000;
    // After the turn 90 along z is within half of the 200 length, while 90 along x is far beyond
    // half of the 20 depth. A box that ignored its yaw would give both answers the other way
    // round.
    p0()->position = {0.0f, 0.0f, 90.0f};
    WindBoxExec(box);
    EXPECT_EQ(WindFramesInside(box->work, 0), 1);
    p0()->position = {90.0f, 0.0f, 0.0f};
    WindBoxExec(box);
    // Leaving clears the count of 1 that the pass before had set; it does not merely stop growing.
    EXPECT_EQ(WindFramesInside(box->work, 0), 0);
}

TEST_F(GusterynObjectTest, UpdraftLeavesStartInsideTheirColumnAndTurnAtItsTop) {
    Task* column = Object(WindColumnExec, {100, 0, 100}, {20.0f, 50.0f, 2.0f});
    column->work->rotation.x = 1;
    p0()->position = {300, 0, 100}; // in range, but not near: the column stays active
    // Only the column is stepped, not the list its leaves are on, so the leaves are examined where
    // they were created: within half the radius of 20 of the axis, and at most 10 above the
    // ceiling of 50.
    for (int i = 0; i < 40; ++i) WindColumnExec(column);
    int leaves = 0;
    for (Task* t = TaskListHeads[kLeafList]; t != nullptr; t = t->next) {
        if (t->exec != UpdraftLeafExec) continue;
        ++leaves;
        const Vec3& p = t->work->position;
        EXPECT_LE(std::fabs(p.x - 100.0f), 10.0f);
        EXPECT_LE(std::fabs(p.z - 100.0f), 10.0f);
        EXPECT_GE(p.y, 0.0f);
        EXPECT_LE(p.y, 60.0f);
        EXPECT_FLOAT_EQ(LeafCeiling(t->work), 50.0f);
    }
    EXPECT_GT(leaves, 5) << "at least 0.3 a frame";

    // Above its ceiling a leaf slows 0.1 a frame, down to falling at 1.0.
    Task* leaf = CreateUpdraftLeaf({0, 60.0f, 0}, 50.0f, 0.5f);
    UpdraftLeafExec(leaf); // set-up frame: still fluttering
    float vy = leaf->work->scale.y;
    for (int i = 0; i < 30 && leaf->work->position.y >= 50.0f; ++i) {
        UpdraftLeafExec(leaf);
        // The leaf's vertical speed is kept in scale.y. The floor matters on the last step down:
        // from -0.95 the next value is -1.0 and not -1.05.
        const float expected = std::fmax(vy - 0.1f, -1.0f);
        EXPECT_NEAR(leaf->work->scale.y, expected, 1e-5f);
        vy = leaf->work->scale.y;
    }
    EXPECT_LT(leaf->work->position.y, 50.0f) << "it comes back under the ceiling";
    // The leaf counts as gone when its task is no longer live or when the task carries another
    // routine, so both are tested before each direct call.
    for (int i = 0; i < 200 && IsTaskLive(leaf) && leaf->exec == UpdraftLeafExec; ++i) {
        UpdraftLeafExec(leaf);
        // A full pass runs the leaf's list as well, so a turn of this loop can age the leaf more
        // than once. The 200 turns are an upper bound, not a measure of its life.
        RunAllTasks();
    }
    EXPECT_FALSE(IsTaskLive(leaf) && leaf->exec == UpdraftLeafExec) << "a hundred frames of life";
}

// With a zero scale the emitter gives its leaves no push, so what is left is the fall: height must
// drop in each of 60 frames, at a speed of no more than 1.0.
TEST_F(GusterynObjectTest, StillEmitterLeavesOnlyFallAndFlutter) {
    Task* emitter = Object(LeafEmitterExec, {0, 100, 0}, {0.0f, 0.0f, 0.0f}, kTaskWork, 2);
    p0()->position = {200, 100, 0}; // in range, too far to push a leaf
    // One pass more than a full cycle of 16. The count must then be exactly two, so both an extra
    // leaf and a missing one would show.
    for (int i = 0; i < 17; ++i) LeafEmitterExec(emitter);
    EXPECT_EQ(Count(DriftLeafExec), 2) << "twice every 16 frames";
    Task* leaf = nullptr;
    for (Task* t = TaskListHeads[kLeafList]; t != nullptr; t = t->next)
        if (t->exec == DriftLeafExec) leaf = t;
    ASSERT_NE(leaf, nullptr);
    float y = leaf->work->position.y;
    for (int i = 0; i < 60; ++i) {
        DriftLeafExec(leaf);
        EXPECT_LT(leaf->work->position.y, y);
        EXPECT_GE(leaf->work->scale.y, -1.0f);
        y = leaf->work->position.y;
    }
}

// ---- wind paths ----

class WindPathTest : public GusterynObjectTest {
protected:
    void SetUp() override {
        GusterynObjectTest::SetUp();
        // A straight level path along x. The third value of a point is the distance to the next
        // one and is 0 on the last, so three stretches of 100 add up to the 300 given as the
        // path's length.
        for (int i = 0; i < 4; ++i) points_[i] = {0, 0, i < 3 ? 100.0f : 0.0f, 100.0f * i, 0.0f, 0.0f};
        path_ = {kPathOpen, 0, 4, 300.0f, points_, WindPathExec};
        task_ = CreateTask(kTaskWork, 2, WindPathExec);
        task_->work->workPtrB = &path_;
        // The level goes in the high byte and the act in the low one, here act 0. The task
        // compares this with the current stage, which is how it notices that its act is over.
        task_->work->workWordA = Level::Gusteryn * 256;
    }
    // Each player has a bit of his own in the mask, and bit 0 belongs to the player these tests
    // steer.
    bool Caught() const { return (WindPathCaughtBits(task_->work) & 1) != 0; }
    PathPoint points_[4];
    PathData path_{};
    Task* task_ = nullptr;
};

TEST_F(WindPathTest, StartCatchesOnceAndAgainOnlyAfterSixtyFramesAway) {
    p0()->position = {10.0f, 0.0f, 0.0f};
    WindPathExec(task_);
    EXPECT_TRUE(Caught());
    EXPECT_EQ(p0()->subMode, kRequestPath);
    // The test does the player's part and takes the request. A second one sent during the ride
    // would then be visible as a non-zero subMode.
    p0()->subMode = 0;

    // Riding keeps it caught; the end of the ride lets it go.
    p0()->flags |= kPlayerOnPathFlag;
    for (int i = 0; i < 5; ++i) WindPathExec(task_);
    EXPECT_EQ(p0()->subMode, 0) << "not sent again while riding";
    p0()->flags &= static_cast<uint16_t>(~kPlayerOnPathFlag);
    // The first pass without the riding flag drops the caught bit and leaves the wait at 0, so the
    // count towards the next catch starts from here.
    WindPathExec(task_);
    EXPECT_FALSE(Caught());
    EXPECT_EQ(WindPathWait(task_->work, 0), 0);

    // Standing on the start again: sixty frames must pass first.
    for (int frame = 1; frame < kWindPathRecatchFrames; ++frame) {
        WindPathExec(task_);
        ASSERT_FALSE(Caught()) << "frame " << frame;
    }
    WindPathExec(task_);
    EXPECT_TRUE(Caught()) << "the sixtieth frame";
}

// The wait goes on counting while the player is out of reach, so the first pass that finds him
// near enough catches him. The second position is offset in height only, which shows that height
// counts towards the 50.
TEST_F(WindPathTest, AwayFromTheStartTheWaitRunsOutButNothingIsCaught) {
    p0()->position = {60.0f, 0.0f, 0.0f}; // 50 or more from the first point
    for (int i = 0; i < 100; ++i) WindPathExec(task_);
    EXPECT_FALSE(Caught());
    p0()->position = {0.0f, 49.0f, 0.0f};
    WindPathExec(task_);
    EXPECT_TRUE(Caught()) << "back within 50 after the wait";
}

TEST_F(WindPathTest, PathTaskEndsWithItsAct) {
    // The task was set up for act 0, so changing the act is enough to make it end itself.
    CurrentAct = 1;
    WindPathExec(task_);
    RunAllTasks();
    EXPECT_EQ(Count(WindPathExec), 0);
}

TEST_F(WindPathTest, CarriedPlayerIsHeldOnThePathOrLetGo) {
    p0()->position = {150.0f, 30.0f, 0.0f};
    // 150 lies halfway between the second and third points, at height 0, so a player 30 above is
    // pulled straight down onto the path.
    EXPECT_EQ(HoldPlayerOnPath(150.0f, &path_, 0), 1);
    EXPECT_FLOAT_EQ(p0()->position.x, 150.0f);
    EXPECT_FLOAT_EQ(p0()->position.y, 0.0f);
    p0()->position = {150.0f, 201.0f, 0.0f};
    // One unit past the limit the call answers 0 and leaves the position as it was, so the caller
    // can tell that the player was let go.
    EXPECT_EQ(HoldPlayerOnPath(150.0f, &path_, 0), 0) << "more than 200 from the path";
    EXPECT_FLOAT_EQ(p0()->position.y, 201.0f);
    // The player is still 201 up, yet the answer is 1: 400 is past the path's length of 300, and
    // with no point to measure from the distance check does not let him go.
    EXPECT_EQ(HoldPlayerOnPath(400.0f, &path_, 0), 1) << "no point there";
}

// A carried player faces the way the path runs, whichever way that is: his
// yaw y faces (cos y, 0, sin y). Straight level paths at four headings and
// one between them.
TEST_F(WindPathTest, ACarriedPlayerFacesAlongThePathAtEveryHeading) {
    constexpr float kPi = 3.14159265f;
    for (const float degrees : {0.0f, 90.0f, 180.0f, 270.0f, 30.0f}) {
        const float dx = std::cos(degrees * kPi / 180.0f), dz = std::sin(degrees * kPi / 180.0f);
        // The points are rewritten in place, and path_ sees the change because it holds a pointer
        // to them. The heading has length 1, so the spacing of 100 and the total of 300 still
        // hold.
        for (int i = 0; i < 4; ++i) points_[i] = {0, 0, i < 3 ? 100.0f : 0.0f, 100.0f * i * dx, 0.0f, 100.0f * i * dz};
        p0()->position = {150.0f * dx, 10.0f, 150.0f * dz};
        // An eighth of a turn matches none of the five headings, so a call that left the yaw alone
        // would fail in each case.
        p0()->rotation.y = 0x2000;
        ASSERT_EQ(HoldPlayerOnPath(150.0f, &path_, 0), 1) << degrees;
        const Vec3 faces = PlayerYaw(p0()->rotation.y).Direction();
        EXPECT_NEAR(faces.x, dx, 0.01f) << "path at " << degrees << " degrees";
        EXPECT_NEAR(faces.z, dz, 0.01f) << "path at " << degrees << " degrees";
    }
}

// ---- whirlwind bridge ----

TEST_F(GusterynObjectTest, WhirlwindBridgeBreaksAtOnceOrAfterItsLift) {
    Vec3 whirlwind{0, 0, 0};
    // The global points at a local of this test, and TearDown clears it before the base tear-down
    // runs.
    PublishedWhirlwindPosition = &whirlwind;
    struct Case {
        float scaleZ, distance;
        int framesToBreak; // 0: never within 300 frames
    };
    // At 150 the bridge is close enough to break and at 195 it is not. A negative scale.z makes it
    // rise first, so the same distance takes 120 passes and not one.
    const Case cases[] = {{0.0f, 150.0f, 1}, {-1.0f, 150.0f, 120}, {0.0f, 195.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scaleZ << " at " << c.distance);
        Task* bridge = Object(WhirlwindBridgeInit, {c.distance, 0, 0}, {0, 0, c.scaleZ}, kTaskWork, 4);
        p0()->position = bridge->work->position;
        WhirlwindBridgeInit(bridge);
        int frames = 0;
        while (bridge->work->mode == 0 && frames < 300) {
            WhirlwindBridgeExec(bridge);
            ++frames;
        }
        // A bridge still in mode 0 after the cap of 300 is reported as 0, matching the table's way
        // of writing never.
        EXPECT_EQ(bridge->work->mode == 0 ? 0 : frames, c.framesToBreak);
        if (c.framesToBreak != 0) EXPECT_EQ(Children(bridge), kBridgePieceCount);
        // 120 passes at 0.14 each bring it 16.8 above the height it was placed at.
        if (c.scaleZ < 0.0f) EXPECT_NEAR(bridge->work->position.y, 120 * 0.14f, 1e-3f) << "it rose first";
        DestroyChildTasks(bridge);
        FreeTask(bridge);
        RunAllTasks();
    }
}

TEST_F(GusterynObjectTest, PiecesWaitZeroTwoThreeOrFiveFrames) {
    // The parent does nothing of its own, so whatever happens to the pieces comes from their own
    // routine.
    Task* parent = Object(NullFunction, {0, 0, 0});
    SpawnBridgePieces(parent, 0);
    ASSERT_EQ(Children(parent), kBridgePieceCount);
    RunChildTasks(parent);
    int thrown = 0;
    for (Task* c = parent->firstChild; c != nullptr; c = c->next) {
        // After a single pass the counter of a waiting piece still holds its full wait. A piece
        // with a wait of 0 is thrown in that same pass.
        const int16_t wait = PieceCounter(c->work);
        if (c->work->mode == kPieceThrown) {
            EXPECT_EQ(wait, 0);
            ++thrown;
        } else {
            EXPECT_EQ(c->work->mode, kPieceWaiting);
            EXPECT_TRUE(wait == 2 || wait == 3 || wait == 5) << wait;
        }
        EXPECT_EQ(c->exec, GusterynPieceExec);
        EXPECT_EQ(c->display, DrawGusterynPart);
    }
    EXPECT_GT(thrown, 0);
    EXPECT_LT(thrown, kBridgePieceCount);
}

// ---- collapsing bridges ----

class CollapsingBridgeTest : public GusterynObjectTest {
protected:
    // Places the bridge 100 up, so that a fall can be read from its height, and runs its Init at
    // once; from then on CollapsingBridgeExec is its routine.
    Task* Bridge(TaskFunc init) {
        Task* b = Object(init, {0, 100.0f, 0}, {0, 0, 0}, 7);
        init(b);
        return b;
    }
    // Writes by hand what a collision pass would report: the hit flag, one contact between the
    // given entry of the bridge and the player, and an end mark of -1. Entry 0 is the anchor and
    // entry 1 a box. The assertion leaves only this helper, so a test goes on after it fails.
    void Hit(Task* b, int8_t entry) {
        CollisionInfo* c = b->work->collision;
        ASSERT_NE(c, nullptr);
        c->flags |= kCollisionHit;
        c->hits[0] = {entry, 0, p0()};
        c->hits[1] = {-1, -1, nullptr};
    }
};

TEST_F(CollapsingBridgeTest, OnlyTheAnchorStartsTheCollapse) {
    Task* b = Bridge(CollapsingBridge2Init);
    ASSERT_EQ(b->exec, CollapsingBridgeExec);
    Hit(b, 1);
    CollapsingBridgeExec(b);
    EXPECT_EQ(b->display, BothFloatingPieceDisplays);
    EXPECT_EQ(b->work->mode, 0) << "a box does not break it";
    Hit(b, 0);
    CollapsingBridgeExec(b);
    EXPECT_EQ(b->work->mode, 1);
}

TEST_F(CollapsingBridgeTest, FallsFromItsThirdStateAndGoesAfterItsHundredth) {
    Task* b = Bridge(CollapsingBridgeInit);
    Hit(b, 0);
    CollapsingBridgeExec(b); // state 0 -> 1
    CollapsingBridgeExec(b); // planks drop: 1 -> 2
    CollapsingBridgeExec(b); // 2 -> 3
    EXPECT_FLOAT_EQ(b->work->position.y, 100.0f) << "nothing falls before state 3";
    int frames = 0;
    // The bridge gives up this routine when it retires, which ends the loop. The pass that retires
    // it is counted too, and it still falls.
    while (b->exec == CollapsingBridgeExec && frames < 200) {
        CollapsingBridgeExec(b);
        ++frames;
    }
    // States 3 .. 101 each fall 2.0; the pass past 100 retires it.
    EXPECT_EQ(frames, 99);
    // 99 passes of 2.0 take it from 100 down to -98.
    EXPECT_FLOAT_EQ(b->work->position.y, 100.0f - 99 * 2.0f);
    EXPECT_EQ(b->work->flags & kBridgePlayerNear, 0);
}

// ---- linked rocks ----

TEST_F(GusterynObjectTest, RocksOfOneBrokenIdBreakTogetherOnlyAtSpeed) {
    struct Case {
        float speed;
        bool othersBreak;
    };
    // One speed above kRockBreakSpeed and one not above it. The three rocks share id 5, given in
    // scale.z, and stand 30 apart.
    const Case cases[] = {{2.0f, true}, {1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        GusterynBrokenIds[5] = 1; // left over: a new rock clears it
        Task* rocks[3];
        for (int i = 0; i < 3; ++i) {
            rocks[i] = Object(BreakRockInit, {30.0f * i, 0, 0}, {0, 0, 5.0f});
            BreakRockInit(rocks[i]);
        }
        EXPECT_EQ(GusterynBrokenIds[5], 0u);
        playerWork_.localSpeed = {c.speed, 0, 0};
        // Only the first rock is struck. It also runs first below, so it has marked the id before
        // the other two look at it in the same round.
        rocks[0]->work->flags |= kWorkDamaged;
        for (Task* r : rocks) BreakRockExec(r);
        EXPECT_EQ(rocks[0]->work->mode, c.speed > kRockBreakSpeed ? 1 : 0);
        EXPECT_EQ(rocks[1]->work->mode == 1, c.othersBreak);
        EXPECT_EQ(rocks[2]->work->mode == 1, c.othersBreak);
        if (c.speed <= kRockBreakSpeed) {
            // Marks the id as if some other rock had broken, to show that the linked rocks check
            // the player's speed themselves and do not follow the id alone.
            GusterynBrokenIds[5] = 1; // another rock of the id broke
            for (Task* r : rocks) BreakRockExec(r);
            EXPECT_EQ(rocks[1]->work->mode, 0) << "a slow player breaks nothing";
        }
        for (Task* r : rocks) {
            DestroyChildTasks(r);
            FreeTask(r);
        }
        RunAllTasks();
    }
}

TEST_F(GusterynObjectTest, BrokenIdsOutsideTheTableLinkNothing) {
    // One below the table, the first index past its end, and one far beyond. Each must be stored
    // as -1, the value for no link, so that breaking the rock touches no entry.
    for (float id : {-1.0f, static_cast<float>(kBrokenIdCount), 1e9f}) {
        Task* r = Object(BreakRockInit, {0, 0, 0}, {0, 0, id});
        BreakRockInit(r);
        EXPECT_EQ(RockBrokenId(r->work), -1);
        playerWork_.localSpeed = {2.0f, 0, 0};
        r->work->flags |= kWorkDamaged;
        BreakRockExec(r);
        EXPECT_EQ(r->work->mode, 1) << "it still breaks itself";
        DestroyChildTasks(r);
        FreeTask(r);
        RunAllTasks();
    }
}

// ---- bouncing flower ----

class BounceFlowerTest : public GusterynObjectTest {
protected:
    void SetUp() override {
        GusterynObjectTest::SetUp();
        flower_ = Object(BounceFlowerExec, {0, 0, 0});
        // The first pass sets the flower up and leaves it waiting, so each test starts from a
        // flower that has not thrown anyone yet.
        BounceFlowerExec(flower_);
        ASSERT_EQ(flower_->work->mode, kFlowerWaiting);
    }
    // Drops the player onto the flower from above and runs the throw; the
    // launch speed the flower gave, or NaN.
    float Bounce() {
        // Without the ground flag the flower keeps its count of bounces from one call to the next,
        // which is what lets successive throws grow.
        p0()->flags = 0;
        p0()->position = {0.0f, 60.0f, 0.0f};
        motion_.velocity = {0, 0, 0};
        // The player sinks 1 a pass from 60 up until the flower starts its throw. The cap of 200
        // turns a flower that never reacts into a NaN, which fails the comparison in the caller.
        for (int i = 0; i < 200 && flower_->work->mode != kFlowerThrowing; ++i) {
            BounceFlowerExec(flower_);
            p0()->position.y -= 1.0f;
        }
        if (flower_->work->mode != kFlowerThrowing) return NAN;
        for (int i = 0; i < 60 && flower_->work->mode == kFlowerThrowing; ++i) BounceFlowerExec(flower_);
        // The flower is left waiting to be rearmed and is not reset here, so the next Bounce()
        // starts with its count intact.
        EXPECT_EQ(flower_->work->mode, kFlowerRearm);
        return motion_.velocity.y;
    }
    Task* flower_ = nullptr;
};

TEST_F(BounceFlowerTest, BouncesWithoutTouchingGroundThrowAtThreeFiveSeven) {
    EXPECT_FLOAT_EQ(Bounce(), 3.0f);
    EXPECT_FLOAT_EQ(Bounce(), 5.0f);
    EXPECT_FLOAT_EQ(Bounce(), 7.0f);
    EXPECT_FLOAT_EQ(Bounce(), 7.0f) << "the strongest throw stays";
}

TEST_F(BounceFlowerTest, TouchingTheGroundResetsTheThrow) {
    EXPECT_FLOAT_EQ(Bounce(), 3.0f);
    EXPECT_FLOAT_EQ(Bounce(), 5.0f);
    // A single pass with the player on the ground takes the flower from rearming back to waiting
    // and clears its count. Had the count survived, the next throw would be 7 and not 3.
    p0()->flags = kWorkOnGround;
    BounceFlowerExec(flower_);
    EXPECT_EQ(flower_->work->mode, kFlowerWaiting);
    EXPECT_EQ(BounceCount(flower_->work), 0);
    EXPECT_FLOAT_EQ(Bounce(), 3.0f);
}

TEST_F(BounceFlowerTest, LeavingSidewaysLetsGo) {
    p0()->position = {0.0f, 60.0f, 0.0f};
    BounceFlowerExec(flower_);
    EXPECT_EQ(flower_->work->mode, kFlowerPressed);
    // He is 29 to the side while still 30 up, so it is the sideways distance and not a landing
    // that releases the flower.
    p0()->position = {29.0f, 30.0f, 0.0f};
    BounceFlowerExec(flower_);
    EXPECT_EQ(flower_->work->mode, kFlowerWaiting);
}

} // namespace

// ---- what the stage data binds: flying rocks, the column marker, rocks and planks ----

// Objects run with the models the stage data binds, a view set up as the
// camera's, and the late queue to see what they draw.
class GusterynBoundTest : public GusterynObjectTest {
protected:
    void SetUp() override {
        GusterynObjectTest::SetUp();
        // The path table is kept before binding, since binding replaces it, and TearDown puts it
        // back for the tests that follow.
        savedPaths_ = ActPathListTable;
        BindGusterynStageData();
        InitLateDraw();
    }
    void TearDown() override {
        ReleaseLateDraw();
        for (int act = 0; act < 3; ++act) ClearLandTableSlot(Level::Gusteryn, act);
        StageObjectTexTable[Level::Gusteryn] = nullptr;
        ActPathListTable = savedPaths_;
        GusterynObjectTest::TearDown();
    }
    // The camera `back` from the point along -z, looking along +z at it
    // (the view looks down its +z); a negative `back` puts it behind the camera.
    static void LookAt(Vec3 at, float back) {
        kvLoadIdentity(nullptr);
        // A plain shift without any turn, which leaves the point at a depth of `back`. For z =
        // -300 and a back of 200 the shift is +500, and -300 + 500 = 200.
        kvTranslate(nullptr, -at.x, -at.y, -(at.z - back));
    }
    static int Queued() {
        int n = 0;
        for (int32_t b = 0; b < kLateBucketCount; ++b)
            for (const LateDrawEntry* e = LateBucketFirst(b); e != nullptr; e = e->next) ++n;
        return n;
    }
    // Unlike Count(), this also looks one level down, which is where a burst keeps its rocks. The
    // result is a copy, so a caller may free the tasks while going through it.
    static std::vector<Task*> All(TaskFunc exec) {
        std::vector<Task*> out;
        for (Task* head : TaskListHeads)
            for (Task* t = head; t != nullptr; t = t->next) {
                if (t->exec == exec) out.push_back(t);
                for (Task* c = t->firstChild; c != nullptr; c = c->next)
                    if (c->exec == exec) out.push_back(c);
            }
        return out;
    }
    const ActPathList* savedPaths_ = nullptr;
};

// The act-1 rocks fly round the whirlwind's axis, on the floor where the kit
// places their source, and only while they are in view.
TEST_F(GusterynBoundTest, FlyingRocksCircleTheWhirlwindAxisOnlyInView) {
    CurrentAct = 1;
    const Vec3 floor = GusterynGrounds[1].centre;
    p0()->position = floor;
    CameraData.position = {floor.x, floor.y + 2000.0f, floor.z + 500.0f};
    struct Case {
        float back;   // the camera behind the axis (negative: ahead, facing away)
        bool moves;
    };
    for (const Case c : {Case{500.0f, true}, Case{-600.0f, false}}) {
        SCOPED_TRACE(c.back);
        Task* source = Object(FlyingRocksSourceExec, floor, {0, 0, 20.0f});
        LookAt({kWhirlwindAnchor.x, floor.y, kWhirlwindAnchor.z}, c.back);
        for (int f = 0; f < 90; ++f) {
            // The queue is emptied before each pass, so the count after the loop holds the last
            // pass alone and not 90 frames of rocks.
            ResetLateDraw();
            RunTaskList(3);
        }
        const std::vector<Task*> rocks = All(FlyingRockExec);
        ASSERT_EQ(static_cast<int>(rocks.size()), kFlyingRockModels) << "one burst by now";
        for (Task* r : rocks) {
            const float dx = r->work->position.x - kWhirlwindAnchor.x, dz = r->work->position.z - kWhirlwindAnchor.z;
            const float across = std::sqrt(dx * dx + dz * dz);
            if (c.moves) {
                EXPECT_NEAR(across, 100.0f, 0.05f) << "on its circle round the axis";
                EXPECT_GT(r->work->position.y, floor.y) << "rising";
            } else {
                // The same number of rocks exists in both cases. Out of view they are not moved at
                // all, neither outwards nor up.
                EXPECT_LT(across, 1e-3f) << "out of view, it waits on the axis";
                EXPECT_FLOAT_EQ(r->work->position.y, floor.y);
            }
        }
        EXPECT_EQ(Queued(), c.moves ? kFlyingRockModels : 0) << "each rock in view is drawn";
        for (Task* burst : All(FlyingRocksBurstExec)) {
            DestroyChildTasks(burst);
            FreeTask(burst);
        }
        FreeTask(source);
        RunAllTasks();
    }
}

// The column's marker is drawn in play, by the column's own pass, whether the
// column lifts or idles.
TEST_F(GusterynBoundTest, WindColumnDrawsItsMarkerEachPass) {
    const Vec3 at{0.0f, 0.0f, -300.0f};
    LookAt(at, 200.0f);
    ASSERT_NE(GusterynWind.leaves[0], nullptr);
    // An idle column's marker flickers just under it; a cycling one's rises
    // from 50 below while a player stands by (and stays hidden otherwise).
    struct Case {
        int16_t mode;
        float playerAway;
        bool drawn;
    };
    // In the second case the player is 60 away, outside the radius of 50 but near enough for the
    // marker to rise. At 300 the same column keeps it hidden.
    for (const Case c : {Case{0, 300.0f, true}, Case{1, 60.0f, true}, Case{1, 300.0f, false}}) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.playerAway);
        p0()->position = {at.x + c.playerAway, at.y, at.z};
        Task* column = Object(WindColumnExec, at, {50.0f, 50.0f, 5.0f}, kTaskWork, 2);
        column->work->rotation.x = c.mode;
        for (int f = 0; f < 3; ++f) {
            ResetLateDraw();
            RunTaskList(2);
        }
        EXPECT_EQ(Queued() > 0, c.drawn);
        FreeTask(column);
        RunAllTasks();
    }
}

// A rock of kind 1 reaching the goal leaves its pieces for one pass and goes
// with them on the next; a kind-0 rock's pieces fly on.
TEST_F(GusterynBoundTest, WhirlwindRockPiecesAtTheGoalByKind) {
    for (float kind : {0.0f, 1.0f}) {
        SCOPED_TRACE(kind);
        Task* rock = Object(WhirlwindRockExec, kWhirlwindRockGoal, {kind, 0, 0}, kTaskWork, 4);
        p0()->position = kWhirlwindRockGoal;
        int frames = 0;
        // The rock starts on its goal, and mode 4 is the state in which its pieces have been left.
        // Liveness is tested first, so that mode is not read from a rock that has already gone.
        while (IsTaskLive(rock) && rock->work->mode != 4 && frames < 200) {
            RunTaskList(4);
            ++frames;
        }
        ASSERT_TRUE(IsTaskLive(rock)) << "gone before it left its pieces";
        ASSERT_EQ(rock->work->mode, 4) << "it reached the goal";
        EXPECT_EQ(Children(rock), kRockPieceSetCount);
        // This one extra pass is where the kinds part: up to here both rocks hold the same set of
        // pieces.
        RunTaskList(4);
        const std::vector<Task*> left = All(WhirlwindRockExec);
        if (kind == 0.0f) {
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(Children(rock), kRockPieceSetCount) << "the pieces fly on";
            // Only the kind-0 rock still needs clearing away, since the other has already removed
            // itself.
            FreeTask(rock);
            RunAllTasks();
        } else {
            EXPECT_TRUE(left.empty()) << "the rock and its pieces are gone";
        }
    }
}

// The valley's planks drop almost straight down, the same way whichever way
// the bridge is turned.
TEST_F(GusterynBoundTest, CollapsingBridgePlanksDriftTheSameWayAtAnyYaw) {
    for (int16_t yaw : {0, 0x4000}) {
        SCOPED_TRACE(yaw);
        Task* b = Object(CollapsingBridgeInit, {0, 100.0f, 0}, {0, 0, 0}, 7);
        // The yaw has to be set before Init runs, since the bridge is built there.
        b->work->rotation.y = yaw;
        CollapsingBridgeInit(b);
        CollisionInfo* c = b->work->collision;
        ASSERT_NE(c, nullptr);
        c->flags |= kCollisionHit;
        c->hits[0] = {0, 0, p0()};
        c->hits[1] = {-1, -1, nullptr};
        CollapsingBridgeExec(b); // the anchor is hit
        ASSERT_EQ(b->work->mode, 1);
        ASSERT_NE(BridgePlanks(b->work), nullptr) << "the bound bridge is built";
        CollapsingBridgeExec(b); // the planks drop
        std::vector<Task*> planks = All(SpinningPieceExec);
        // The bridge's spareWord holds its number of planks, and the first and last stay fixed, so
        // a bridge of 10 would drop 8.
        ASSERT_EQ(static_cast<int>(planks.size()), b->work->spareWord - 2) << "all but the two end planks";
        // By pass 60 every plank has set off; each step then drifts (-0.2, -0.2) across.
        for (int f = 0; f < 60; ++f) RunTaskList(5);
        std::vector<Vec3> before;
        for (Task* p : planks) before.push_back(p->work->position);
        // One more pass of the planks' own list gives the step of a single frame. The bridge is on
        // another list and stays where it is.
        RunTaskList(5);
        for (size_t i = 0; i < planks.size(); ++i) {
            // The same -0.2 is expected on x and z at both yaws, so the drift follows the world's
            // axes and is not turned with the bridge.
            EXPECT_NEAR(planks[i]->work->position.x - before[i].x, -0.2f, 1e-4f) << i;
            EXPECT_NEAR(planks[i]->work->position.z - before[i].z, -0.2f, 1e-4f) << i;
        }
        for (Task* p : planks) FreeTask(p);
        FreeTask(b);
        RunAllTasks();
    }
}

// A leaf that follows a player outlives his slot being freed: it flutters on
// without him.
TEST_F(GusterynObjectTest, PlayerLeafOutlivesItsPlayersSlot) {
    // The partner's work is a separate allocation so that it can really be deleted while the leaf
    // lives on.
    auto* partner = new TaskWork{};
    partner->position = {10.0f, 0.0f, 0.0f};
    PlayerTaskWorks[1] = partner;
    Task* leaf = CreatePlayerLeaf(partner);
    ASSERT_NE(leaf, nullptr);
    RunAllTasks();
    // The slot is emptied before the work is deleted, so no pass runs while the slot still names a
    // dead player. From here on the leaf has to go by the slot and not by the pointer it was
    // created with.
    PlayerTaskWorks[1] = nullptr;
    delete partner;
    for (int f = 0; f < 20; ++f) RunAllTasks();
    EXPECT_EQ(leaf->exec, PlayerLeafExec) << "still fluttering";
}
