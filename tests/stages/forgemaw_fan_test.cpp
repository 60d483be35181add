// The factory's fans and floating platform as the set manager spawns them:
// a fan's lift over its height and its column, and the platform's bob and
// sway along its facing, which it gives whoever stands on it.
#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include <algorithm>

#include "core/flow/startup.h"
#include "core/ids.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "objects/object_lists.h"
#include "objects/set_manager.h"
#include "objects/set_status.h"
#include "platform/sound/sound_effects.h"
#include "platform/sound/sound_game_link.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "stages/forgemaw/belts.h"
#include "stages/forgemaw/fans.h"
#include "stages/forgemaw/hazards.h"
#include "stages/forgemaw/ladder.h"
#include "stages/forgemaw/pylon.h"
#include "objects/common/path_objects.h"
#include "objects/path.h"
#include "stages/forgemaw/stage_data.h"
#include "tests/objects/object_fixture.h"
#include "tests/stages/forgemaw_kind_index.h"
#include "tests/stages/aerolune_player.h"

namespace {

using namespace objtest;

constexpr Vec3 kAt{200.0f, 0.0f, 200.0f};

uint16_t KindIndex(const char* name) { return ForgemawKindIndex(name); }

class ForgemawFanTest : public ObjectTest {
  protected:
    void SetUp() override {
        ObjectTest::SetUp();
        BindForgemawStageData();
        CurrentLevel = Level::Forgemaw;
        CurrentAct = 1;
        for (SoundEffectSlot& s : SoundEffectSlots) s.sound = -1;
        // Sounds bound to an object follow it, as in play.
        SetSoundGameLink(GameSoundLink());
    }
    // The set file of one record, with a z rotation (the fixture's records
    // leave it 0).
    void UseRecord(const Placement& record, int16_t rotZ) {
        image[1] = SetImage({record});
        image[1][32 + 6] = static_cast<char>(rotZ & 0xFF);
        image[1][32 + 7] = static_cast<char>((rotZ >> 8) & 0xFF);
        storage[1].resize(1);
        ASSERT_TRUE(ReadSetFile(reinterpret_cast<const uint8_t*>(image[1].data()),
                                static_cast<uint32_t>(image[1].size()), &files[1], storage[1].data(), 1));
        ActSetFiles[1] = &files[1];
    }
    Task* Spawn(const Placement& record, Vec3 player, int16_t rotZ = 0) {
        UseRecord(record, rotZ);
        PlacePlayer0(player.x, player.y, player.z);
        player0 = MakeDeckPlayer0(player0, record_);
        MovePlayer(player);
        CameraView = player0->work;
        CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
        RunAllTasks();
        RunAllTasks();
        return SetStatusTable[0].task;
    }
    void TearDown() override {
        CameraView = nullptr;
        SetSoundGameLink({});
        ObjectTest::TearDown();
    }
    void MovePlayer(Vec3 at) {
        player0->work->position = at;
        SetPlayerPosition(0, at.x, at.y, at.z);
    }
    // The lift of the action-11 request this pass left, or -1 for none.
    float LiftAfterAPass() {
        player0->work->flags &= static_cast<uint16_t>(~kPlayerRequestPending);
        player0->work->subMode = 0;
        PlayerMotion(player0->motionWork)->force = {};
        RunAllTasks();
        if ((player0->work->flags & kPlayerRequestPending) == 0 || player0->work->subMode != kRequestAction11)
            return -1.0f;
        return PlayerMotion(player0->motionWork)->force.y;
    }
    std::unique_ptr<PlayerWork> record_;
};

TEST_F(ForgemawFanTest, FanLiftsPlayer0InItsColumnLessByTheHeightAndNotFromTwentyFourOff) {
    Task* fan = Spawn({KindIndex("O Fun"), kAt.x, kAt.y, kAt.z}, {kAt.x, kAt.y + 10.0f, kAt.z});
    ASSERT_NE(fan, nullptr);
    ASSERT_EQ(fan->exec, FactoryFanMain);
    struct Case {
        float dx, dz, up, lift;
    } const cases[] = {
        {0.0f, 0.0f, 0.0f, 0.6f},     {0.0f, 0.0f, 10.0f, 0.4f},  {23.9f, 0.0f, 10.0f, 0.4f},
        {0.0f, -23.9f, 20.0f, 0.2f},  {0.0f, 0.0f, 30.0f, 0.0f},  {0.0f, 0.0f, 50.0f, 0.0f},
        {0.0f, 0.0f, -2.9f, 0.658f},  {24.0f, 0.0f, 10.0f, -1.0f}, {0.0f, 24.0f, 10.0f, -1.0f},
        {0.0f, 0.0f, -3.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + " " + std::to_string(c.dz) + " up " + std::to_string(c.up));
        MovePlayer({kAt.x + c.dx, kAt.y + c.up, kAt.z + c.dz});
        EXPECT_NEAR(LiftAfterAPass(), c.lift, 1e-4f);
    }
}

TEST_F(ForgemawFanTest, FanSoundsEachTimeItsTwentyFramesComeRoundWithAPlayerInItsColumn) {
    Task* fan = Spawn({KindIndex("O Fun"), kAt.x, kAt.y, kAt.z}, {kAt.x, kAt.y + 10.0f, kAt.z});
    ASSERT_NE(fan, nullptr);
    int heard = 0;
    for (int i = 0; i < 60; ++i) {
        for (SoundEffectSlot& s : SoundEffectSlots) s.sound = -1;
        RunAllTasks();
        for (const SoundEffectSlot& s : SoundEffectSlots) heard += s.sound == kFanSound;
    }
    EXPECT_EQ(heard, 3);
}

// Phase step 1024 a pass, bob 10, sway 20 along its facing: a platform at
// yaw 16384 sways along world x, and its carry move is its own move.
TEST_F(ForgemawFanTest, FloatingPlatformBobsAndSwaysAlongItsFacingAndCarriesItsMove) {
    struct Case {
        int16_t yaw;
        Vec3 facing;
    } const cases[] = {{0, {0, 0, 1}}, {16384, {1, 0, 0}}, {-32768, {0, 0, -1}}, {-16384, {-1, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        TearDown();
        SetUp();
        Placement p{KindIndex("O Ukishima"), kAt.x, kAt.y, kAt.z, 0.0f};
        p.yaw = c.yaw;
        p.p2 = 10.0f; // scale y (bob) and z (sway)
        p.p3 = 20.0f;
        // Its phase step is its z rotation: with 0 it stays.
        Task* still = Spawn(p, {kAt.x + 100.0f, kAt.y, kAt.z});
        ASSERT_NE(still, nullptr);
        ASSERT_EQ(still->exec, FactoryFloatingPlatformMain);
        const Vec3 first = still->work->position;
        RunAllTasks();
        EXPECT_EQ(still->work->position.x, first.x);
        EXPECT_EQ(still->work->position.z, first.z);
        TearDown();
        SetUp();
        Task* platform = Spawn(p, {kAt.x + 100.0f, kAt.y, kAt.z}, 1024);
        ASSERT_NE(platform, nullptr);
        for (int i = 0; i < 16; ++i) {
            const Vec3 before = platform->work->position;
            RunAllTasks();
            const Vec3 now = platform->work->position;
            const float s = kvSin(platform->work->rotation.x);
            EXPECT_NEAR(now.y, kAt.y + 10.0f * s, 1e-3f);
            EXPECT_NEAR(now.x, kAt.x + c.facing.x * 20.0f * s, 1e-3f);
            EXPECT_NEAR(now.z, kAt.z + c.facing.z * 20.0f * s, 1e-3f);
            const Vec3 carry = platform->extWork->Carry(0).displacement;
            EXPECT_NEAR(carry.x, now.x - before.x, 1e-4f);
            EXPECT_NEAR(carry.z, now.z - before.z, 1e-4f);
        }
    }
}

} // namespace

namespace {

// A belt's carry: its speed (x rotation) x its length (scale z, within
// 0.5..2.0) x 0.0790514, along its own z, the same every pass.
TEST_F(ForgemawFanTest, BeltCarriesAlongItsOwnZAtItsSpeedTimesItsClampedLength) {
    struct Case {
        int16_t yaw;
        int16_t speed;
        float scaleZ;
        Vec3 carry;
    } const cases[] = {
        {16384, 12, 1.0f, {0.948617f, 0.0f, 0.0f}},  {0, 12, 1.0f, {0.0f, 0.0f, 0.948617f}},
        {-32768, 12, 1.0f, {0.0f, 0.0f, -0.948617f}}, {-16384, 12, 1.0f, {-0.948617f, 0.0f, 0.0f}},
        {0, 10, 3.0f, {0.0f, 0.0f, 1.581028f}},       {0, 10, 0.2f, {0.0f, 0.0f, 0.395257f}},
        {0, -10, 1.0f, {0.0f, 0.0f, -0.790514f}},     {0, 0, 1.0f, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.yaw) + " speed " + std::to_string(c.speed) + " z " + std::to_string(c.scaleZ));
        TearDown();
        SetUp();
        Placement p{KindIndex("O CONV_BELT"), kAt.x, kAt.y, kAt.z};
        p.yaw = c.yaw;
        p.rotX = c.speed;
        p.p3 = c.scaleZ;
        Task* belt = Spawn(p, {kAt.x + 50.0f, kAt.y, kAt.z});
        ASSERT_NE(belt, nullptr);
        ASSERT_EQ(belt->exec, ConveyorBeltMain);
        for (int pass = 0; pass < 3; ++pass) {
            RunAllTasks();
            const Vec3 d = belt->extWork->Carry(0).displacement;
            EXPECT_NEAR(d.x, c.carry.x, 1e-4f);
            EXPECT_NEAR(d.z, c.carry.z, 1e-4f);
            EXPECT_EQ(d.y, 0.0f);
        }
    }
}

// Its ground counts while player 0 is within 128 x its length + 20 (212
// at 1.5); its
// side piece keeps the same mark.
TEST_F(ForgemawFanTest, BeltIsGroundOnlyWithinItsLengthsReachOfPlayer0) {
    Placement p{KindIndex("O CONV_BELT"), kAt.x, kAt.y, kAt.z};
    p.rotX = 12;
    p.p3 = 1.5f;
    Task* belt = Spawn(p, {kAt.x + 212.0f - 0.1f, kAt.y, kAt.z});
    ASSERT_NE(belt, nullptr);
    ASSERT_NE(belt->firstChild, nullptr) << "its side piece";
    RunAllTasks();
    EXPECT_NE(belt->work->flags & kTaskDynamicCollision, 0);
    EXPECT_NE(belt->firstChild->work->flags & kTaskDynamicCollision, 0);
    MovePlayer({kAt.x + 212.1f, kAt.y, kAt.z});
    RunAllTasks();
    EXPECT_EQ(belt->work->flags & kTaskDynamicCollision, 0);
    EXPECT_EQ(belt->firstChild->work->flags & kTaskDynamicCollision, 0);
}

} // namespace

namespace {

// Player 0 on the floor of a tube (its radius under the axis): each pass
// the tube's carry moves him 512 of a turn round its axis (about 2.8
// degrees of arc), across its axis as the tube's turn has it, at four
// headings; every rider gets the same carry.
TEST_F(ForgemawFanTest, TubeCarriesPlayer0RoundItsAxisAFullSpinStepAPassAtFourHeadings) {
    constexpr float kTurn = 512.0f * 2.0f * 3.14159265f / 65536.0f;
    struct Case {
        int16_t yaw;
        Vec3 across; // where the floor's point goes, the axis being the tube's own z
    } const cases[] = {{0, {1, 0, 0}}, {16384, {0, 0, -1}}, {-32768, {-1, 0, 0}}, {-16384, {0, 0, 1}}};
    const char* const kinds[] = {"O SPIN_TUBES", "O SPIN_TUBEM", "O SPIN_TUBEB"};
    for (int size = 0; size < 3; ++size) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kinds[size]) + " yaw " + std::to_string(c.yaw));
            TearDown();
            SetUp();
            Placement p{KindIndex(kinds[size]), kAt.x, kAt.y, kAt.z};
            p.yaw = c.yaw;
            const float r = kTubeRadius[size];
            Task* tube = Spawn(p, {kAt.x, kAt.y - r, kAt.z});
            ASSERT_NE(tube, nullptr);
            RunAllTasks();
            const Vec3 d = tube->extWork->Carry(0).displacement;
            EXPECT_NEAR(d.x, c.across.x * r * std::sin(kTurn), 1e-3f);
            EXPECT_NEAR(d.z, c.across.z * r * std::sin(kTurn), 1e-3f);
            EXPECT_NEAR(d.y, r * (1.0f - std::cos(kTurn)), 1e-3f);
            const Vec3 other = tube->extWork->Carry(1).displacement;
            EXPECT_EQ(other.x, d.x);
            EXPECT_EQ(other.z, d.z);
            EXPECT_NE(tube->work->flags & kTaskDynamicCollision, 0) << "near: its ground counts";
        }
    }
}

} // namespace

namespace {

// The stopper's box follows its plate: 5 ahead along its own z and 19 up,
// raised 20 at frame 20 (50 passes at 0.4) and back down at frame 40,
// where its frames wrap; at four headings.
TEST_F(ForgemawFanTest, StopperBoxFollowsItsRisingPlateAlongItsOwnZAtFourHeadings) {
    struct Case {
        int16_t yaw;
        Vec3 ahead;
    } const cases[] = {{0, {0, 0, 1}}, {16384, {1, 0, 0}}, {-32768, {0, 0, -1}}, {-16384, {-1, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        TearDown();
        SetUp();
        Placement p{KindIndex("O CONV_STOP"), kAt.x, kAt.y, kAt.z};
        p.yaw = c.yaw;
        Task* stopper = Spawn(p, {kAt.x + 100.0f, kAt.y, kAt.z});
        ASSERT_NE(stopper, nullptr);
        ASSERT_EQ(stopper->exec, ConveyorStopperMain);
        while (std::fabs(StopperFrame(stopper->work) - 20.0f) > 0.01f) RunAllTasks();
        const CollisionEntry* box = GetCollisionEntry(stopper->work, 0);
        ASSERT_NE(box, nullptr);
        EXPECT_NEAR(box->centre.x, kAt.x + 5.0f * c.ahead.x, 1e-3f);
        EXPECT_NEAR(box->centre.z, kAt.z + 5.0f * c.ahead.z, 1e-3f);
        EXPECT_NEAR(box->centre.y, kAt.y + 19.0f + 20.0f, 1e-3f);
        for (int i = 0; i < 50; ++i) RunAllTasks();
        EXPECT_NEAR(StopperFrame(stopper->work), 0.0f, 0.01f);
        EXPECT_NEAR(GetCollisionEntry(stopper->work, 0)->centre.y, kAt.y + 19.0f, 1e-2f);
    }
}

} // namespace

namespace {

// Player 0's body, registered each pass with the hammer's collision.
class ForgemawHammerTest : public ForgemawFanTest {
  protected:
    // Passes on which the hammer set player 0's velocity, over `passes`.
    std::vector<int> Knocks(int passes, Vec3* first = nullptr) {
        // A big body: the head stays on it for some 60 passes as it swings through.
        constexpr CollisionEntry kBody = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 40.0f, 0, 0, 0, {0, 0, 0}};
        InitCollision(player0, &kBody, 1, 0);
        std::vector<int> out;
        for (int i = 0; i < passes; ++i) {
            PlayerMotion(player0->motionWork)->velocity = {};
            ResetCollisionLists();
            RegisterCollision(player0->work);
            RunAllTasks();
            RunCollisionChecks();
            const Vec3 v = PlayerMotion(player0->motionWork)->velocity;
            if (v.x != 0.0f || v.y != 0.0f || v.z != 0.0f) {
                if (out.empty() && first != nullptr) *first = v;
                out.push_back(i);
            }
        }
        return out;
    }
};

// A swinging hammer (step 200) knocks a player at its head away along its
// swing, once in 30 passes however long he stays; one of step 0 hangs
// still at its rest angle and knocks nothing.
TEST_F(ForgemawHammerTest, HammerKnocksAPlayerOnceInThirtyAndOneOfStepZeroHangsStill) {
    Placement p{KindIndex("O HAMMER"), kAt.x, kAt.y + 100.0f, kAt.z, 200.0f};
    Task* hammer = Spawn(p, {kAt.x, kAt.y + 100.0f - 69.0f, kAt.z});
    ASSERT_NE(hammer, nullptr);
    ASSERT_EQ(hammer->exec, FactoryHammerMain);
    Vec3 v{};
    const std::vector<int> knocks = Knocks(200, &v);
    ASSERT_GE(knocks.size(), 2u);
    for (size_t i = 1; i < knocks.size(); ++i) EXPECT_GE(knocks[i] - knocks[i - 1], 31);
    EXPECT_NEAR(v.x, 0.0f, 1e-3f) << "its swing is about its own x: at yaw 0 along z";
    EXPECT_GT(std::fabs(v.z), 0.0f);
    EXPECT_LE(std::fabs(v.z) + std::fabs(v.y), 200.0f * kAngleUnitRadians * kHammerHeadRadius * 1.5f);

    TearDown();
    SetUp();
    Placement still{KindIndex("O HAMMER"), kAt.x, kAt.y + 100.0f, kAt.z, 0.0f};
    hammer = Spawn(still, {kAt.x, kAt.y + 100.0f - 69.0f, kAt.z});
    ASSERT_NE(hammer, nullptr);
    Vec3 none{};
    Knocks(60, &none);
    EXPECT_EQ(hammer->work->rotation.x, 0);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.z, 0.0f);
}

TEST_F(ForgemawFanTest, ContainerSizeIsATenthOfScaleXWithinOneAndFifteen) {
    struct Case {
        float scaleX, size;
    } const cases[] = {{5.0f, 1.0f}, {30.0f, 3.0f}, {200.0f, 15.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scaleX);
        TearDown();
        SetUp();
        Task* box = Spawn({KindIndex("O CONTAINER"), kAt.x, kAt.y, kAt.z, c.scaleX}, {kAt.x + 100.0f, kAt.y, kAt.z});
        ASSERT_NE(box, nullptr);
        const CollisionEntry* e = GetCollisionEntry(box->work, 0);
        ASSERT_NE(e, nullptr);
        EXPECT_FLOAT_EQ(e->centre.y, 6.0f * c.size);
        EXPECT_FLOAT_EQ(e->c, 8.0f * c.size);
        EXPECT_FLOAT_EQ(box->work->collision->radius, (c.size + 1.0f) * 20.0f);
    }
}

// The thorn's ball bobs 0 to 30 over 128 passes, its box with it.
TEST_F(ForgemawFanTest, ThornBobsThirtyOverOneHundredAndTwentyEightPasses) {
    Task* thorn = Spawn({KindIndex("O MOVA_THORN"), kAt.x, kAt.y + 200.0f, kAt.z}, {kAt.x + 100.0f, kAt.y, kAt.z});
    ASSERT_NE(thorn, nullptr);
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 128; ++i) {
        RunAllTasks();
        const float b = ThornBobOffset(thorn->work);
        low = std::min(low, b);
        high = std::max(high, b);
        EXPECT_FLOAT_EQ(GetCollisionEntry(thorn->work, 1)->centre.y, b - 147.0f);
    }
    EXPECT_NEAR(low, 0.0f, 0.01f);
    EXPECT_NEAR(high, 30.0f, 0.01f);
}

} // namespace

namespace {

// The ladder's path: 49 - k points 3 apart from 3 (k + 3) up to 153, k the
// whole part of scale y (0 when not above 0), never fewer than two; 21.4 in
// front of it along its own -z, so at yaw 16384 toward world -x.
TEST_F(ForgemawFanTest, LadderPathEndsAt153WhateverItsScaleYLeavesOutAndKeepsTwoPoints) {
    struct Case {
        float scaleY;
        uint16_t points;
        float bottom;
    } const cases[] = {{0.0f, 49, 9.0f}, {-3.0f, 49, 9.0f}, {10.0f, 39, 39.0f}, {10.7f, 39, 39.0f},
                       {47.0f, 2, 150.0f}, {48.0f, 2, 150.0f}, {60.0f, 2, 150.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scaleY);
        TearDown();
        SetUp();
        Placement p{KindIndex("O HASIGO"), kAt.x, kAt.y, kAt.z};
        p.yaw = 16384;
        p.p2 = c.scaleY;
        Task* ladder = Spawn(p, {kAt.x + 100.0f, kAt.y, kAt.z});
        ASSERT_NE(ladder, nullptr);
        ASSERT_EQ(ladder->exec, FactoryLadderMain);
        const PathData* path = FactoryLadderPath(ladder);
        ASSERT_NE(path, nullptr);
        ASSERT_EQ(path->pointCount, c.points);
        EXPECT_FLOAT_EQ(path->totalLength, 3.0f * static_cast<float>(c.points - 1));
        EXPECT_EQ(path->startRoutine, PathRideStarterFrom);
        EXPECT_NEAR(path->points[0].y, kAt.y + c.bottom, 1e-3f);
        const PathPoint& top = path->points[c.points - 1];
        EXPECT_NEAR(top.y, kAt.y + 153.0f, 1e-3f);
        EXPECT_NEAR(top.x, kAt.x - 21.4f, 1e-3f);
        EXPECT_NEAR(top.z, kAt.z, 1e-3f);
    }
}

} // namespace

namespace {

// The pylon sways up and down by scale x and back and forth (along z) by
// scale z as its phases step 256 a pass; with both 0 it stands still, and
// its beam shows the sheet's six pictures in turn either way.
TEST_F(ForgemawFanTest, PylonSwaysByItsAmplitudesAndItsBeamRunsThroughTheSheet) {
    for (float amplitude : {0.0f, 12.0f}) {
        SCOPED_TRACE(amplitude);
        TearDown();
        SetUp();
        Placement p{KindIndex("O TATEKAN"), kAt.x, kAt.y, kAt.z, amplitude};
        p.p2 = 2.0f;
        p.p3 = amplitude;
        Task* pylon = Spawn(p, {kAt.x + 100.0f, kAt.y, kAt.z});
        ASSERT_NE(pylon, nullptr);
        ASSERT_EQ(pylon->exec, PylonMain);
        for (int i = 0; i < 20; ++i) {
            RunAllTasks();
            const TaskWork* tw = pylon->work;
            EXPECT_NEAR(tw->position.y, kAt.y + kvSin(tw->rotation.x) * amplitude, 1e-3f);
            EXPECT_NEAR(tw->position.z, kAt.z + kvSin(tw->rotation.z) * amplitude, 1e-3f);
            EXPECT_EQ(tw->position.x, kAt.x);
            EXPECT_EQ((tw->rotation.x + tw->rotation.z) & 0xFFFF, 0) << "the two phases step apart";
        }
        std::vector<int32_t> pictures;
        for (int i = 0; i < 6; ++i) {
            RunAllTasks();
            pictures.push_back(PylonBeamPicture(pylon->work));
        }
        std::sort(pictures.begin(), pictures.end());
        EXPECT_EQ(pictures, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    }
}

} // namespace

namespace {

// The blade turns by its x rotation a pass, 182 when that is 0.
TEST_F(ForgemawFanTest, FanBladeTurnsByItsXRotationOr182) {
    for (int16_t spin : {int16_t{0}, int16_t{500}, int16_t{-300}}) {
        SCOPED_TRACE(spin);
        TearDown();
        SetUp();
        Placement p{KindIndex("C HANE"), kAt.x, kAt.y, kAt.z};
        p.rotX = spin;
        Task* blade = Spawn(p, {kAt.x + 100.0f, kAt.y, kAt.z});
        ASSERT_NE(blade, nullptr);
        ASSERT_EQ(blade->exec, FanBladeMain);
        const int32_t before = blade->work->rotation.y;
        RunAllTasks();
        const int32_t step = spin == 0 ? 182 : spin;
        EXPECT_EQ(blade->work->rotation.y, (before + step) & 0xFFFF);
        EXPECT_EQ(blade->work->scale.x, 1.0f) << "a scale below 0.01 draws at 1";
    }
}

} // namespace

namespace {

// The first fitting has no collision; the second a box of (6, 6, 8) 6 up.
TEST_F(ForgemawFanTest, OnlyTheSecondLightFittingStandsAsABox) {
    Task* first = Spawn({KindIndex("O Light1"), kAt.x, kAt.y, kAt.z}, {kAt.x + 100.0f, kAt.y, kAt.z});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->exec, LightFittingMain);
    EXPECT_EQ(first->work->collision, nullptr);
    TearDown();
    SetUp();
    Task* second = Spawn({KindIndex("O Light2"), kAt.x, kAt.y, kAt.z}, {kAt.x + 100.0f, kAt.y, kAt.z});
    ASSERT_NE(second, nullptr);
    const CollisionEntry* box = GetCollisionEntry(second->work, 0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(second->work->collision->kind, 4);
    EXPECT_FLOAT_EQ(box->centre.y, 6.0f);
    EXPECT_FLOAT_EQ(box->a, 6.0f);
    EXPECT_FLOAT_EQ(box->c, 8.0f);
}

} // namespace
