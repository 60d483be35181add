// The wind valley's control: the act set-up and exits, the fog rows, the
// storm over act 0 and the whirlwind ride that ends the act.
#include <gtest/gtest.h>

#include <cmath>

#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/settings.h"
#include "core/task.h"
#include "player/player_slots.h"
#include "stages/gusteryn/gusteryn.h"
#include "stages/gusteryn/whirlwind.h"
#include "stages/tidemarl/tidemarl.h"
#include "support/startup_drawing.h"

namespace {

// Puts the globals that the stage code reads into a known state before each test: act 0, play
// running, Zibex as the character and a fixed random seed. The tests then call the task functions
// by hand, one call standing for one frame, so frame counts can be checked exactly.
class GusterynTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        InitStartupMatrixStack();
        ClearPlayerSlotTables();
        CurrentLevel = Level::Gusteryn;
        CurrentAct = 0;
        CurrentCharacter = Character::Zibex;
        GameState = PlayState::Play;
        LogicPassesLeft = 0;
        Settings.clipLevel = 0;
        WhirlwindRideDoneFlag = 0;
        PublishedWhirlwindPosition = nullptr;
        // The pull adds to this sum on each call, so a value left by an earlier test would shift
        // the height the player is drawn to.
        WhirlwindLiftAccumulator = 0.0f;
        crt_srand(kGameRandomSeed);
        // The player's task runs NullFunction, so its position changes only when a test writes it
        // or the code under test moves it.
        Task* t = CreateTask(kTaskWork, 1, NullFunction);
        PlayerTasks[0] = t;
        PlayerTaskWorks[0] = t->work;
        player_ = t->work;
    }
    // Tasks go first, because the heap check at the end expects nothing still allocated. The slot
    // tables are cleared after that, since they hold pointers into the destroyed player task.
    void TearDown() override {
        DestroyAllTasks();
        ClearPlayerSlotTables();
        PublishedWhirlwindPosition = nullptr;
        EXPECT_EQ(CheckGameHeap(), 0u);
    }
    // Matches on the function a task holds now, across the task lists, so a task that has since
    // switched to another function is not counted under its old one.
    static int Count(TaskFunc exec) {
        int n = 0;
        for (Task* head : TaskListHeads)
            for (Task* t = head; t != nullptr; t = t->next)
                if (t->exec == exec) ++n;
        return n;
    }
    // Player 0 at distance d from the whirlwind's anchor, along +x.
    void PlaceFromAnchor(float d) { player_->position = {kWhirlwindAnchor.x + d, kWhirlwindAnchor.y, kWhirlwindAnchor.z}; }
    // Points into the task in slot 0 and does not own it. A test that destroys the tasks must make
    // a new player and set this again before using it.
    TaskWork* player_ = nullptr;
};

TEST_F(GusterynTest, EachActSetUpStartsItsMusicAndWatchesItsExit) {
    const int8_t modes[] = {kGusterynAct0, kGusterynAct1, kGusterynAct2};
    for (int act = 0; act < 3; ++act) {
        SCOPED_TRACE(act);
        // Starting each act from empty lists means the single music task counted below belongs to
        // this act and not to the one before.
        DestroyAllTasks();
        InitTaskSystem();
        CurrentAct = static_cast<int16_t>(act);
        Task* level = CreateTask(kTaskWork, 0, GusterynLevelTask);
        // One direct call has to complete the set-up. The music task is created but not run here,
        // so it is still there to be counted.
        GusterynLevelTask(level);
        EXPECT_EQ(level->work->mode, modes[act]);
        EXPECT_EQ(Count(DelayedSetMusicTask), 1);
    }
}

TEST_F(GusterynTest, ActExitsNeedTheRideOrTheHeight) {
    struct Case {
        int act;
        uint32_t rideDone;
        float height;
        bool leaves;
    };
    // Act 0 leaves on the ride flag alone, at height 0. Act 1 ignores that flag and needs a height
    // strictly above 2250, so 2250 stays and 2250.01 leaves. Act 2 stays even at 9000 with the
    // flag set.
    const Case cases[] = {
        {0, 0, 0.0f, false},       {0, 1, 0.0f, true},     {1, 0, 2250.0f, false},
        {1, 0, 2250.01f, true},    {1, 1, 100.0f, false},  {2, 1, 9000.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "act " << c.act << " height " << c.height);
        GameState = 0; // no act change machinery: the task's own step is watched
        CurrentAct = static_cast<int16_t>(c.act);
        Task* level = CreateTask(kTaskWork, 0, GusterynLevelTask);
        // Skips the set-up by writing the watching mode directly, which relies on the act modes
        // being numbered one above the act. Falling back to kGusterynSetUp is what marks an exit.
        level->work->mode = static_cast<int8_t>(c.act + 1);
        WhirlwindRideDoneFlag = c.rideDone;
        player_->position.y = c.height;
        GusterynLevelTask(level);
        EXPECT_EQ(level->work->mode == kGusterynSetUp, c.leaves);
        FreeTask(level);
    }
    // Without player 0 nothing changes.
    PlayerTaskWorks[0] = nullptr;
    // The last case left the player's height at 9000, well over act 1's limit, so only the empty
    // player slot can keep the mode from changing.
    CurrentAct = 1;
    Task* level = CreateTask(kTaskWork, 0, GusterynLevelTask);
    level->work->mode = kGusterynAct1;
    GusterynLevelTask(level);
    EXPECT_EQ(level->work->mode, kGusterynAct1);
}

TEST_F(GusterynTest, FogRowsFollowActAndClipLevel) {
    struct Row {
        int act, clip;
        float fogNear, fogFar;
        uint32_t colour, mode;
        float skyFar, stageFar, skyScale;
    };
    // A higher clip level draws the fog and the stage limit closer, as in act 0 where the stage
    // goes from -3100 to -800, while the sky limit stays the same. Fog distances are positive and
    // the emulation ranges negative.
    const Row rows[] = {
        {0, 0, 1717, 3278, 0xFF6E6E6E, 1, -25065, -3100, 5.02002f},
        {0, 2, 300, 1500, 0xFF6E6E6E, 1, -25065, -800, 5.02002f},
        {1, 1, 15, 584, 0xFF284B44, 0, -7000, -2000, 1.0f},
        {2, 0, 1000, 3000, 0xFF4D5E78, 1, -7000, -3900, 1.0f},
        {2, 2, 400, 1500, 0xFF4D5E78, 1, -7000, -900, 1.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.act << "/" << r.clip);
        CurrentAct = static_cast<int16_t>(r.act);
        Settings.clipLevel = r.clip;
        SetGusterynFog();
        EXPECT_EQ(CurrentStageFog.nearZ, r.fogNear);
        EXPECT_EQ(CurrentStageFog.farZ, r.fogFar);
        EXPECT_EQ(CurrentStageFog.color, r.colour);
        EXPECT_EQ(CurrentStageFog.mode, r.mode);
        EXPECT_EQ(FogEmulationRangeB[1], r.skyFar);
        EXPECT_EQ(FogEmulationRangeA[0], -1.0f);
        EXPECT_EQ(FogEmulationRangeA[1], r.stageFar);
        EXPECT_FLOAT_EQ(StageColourScale[1], r.skyScale);
    }
}

TEST_F(GusterynTest, BrightnessScalesTheActZeroFogColourAndStaysInRange) {
    struct Case {
        int32_t delta, absolute, brightness;
    };
    // 0x6E = 110: 110 x 254 / 255 = 109 (0x6D); 110 x 1 / 255 = 0.
    const Case cases[] = {{0, 255, 255}, {-1, 0, 254}, {-300, 0, 1}, {0, 300, 255}, {5, 0, 255}, {0, -4, 1}};
    for (const Case& c : cases) {
        SetGusterynFogBrightness(c.delta, c.absolute);
        EXPECT_EQ(GusterynFogBrightness, c.brightness);
        const uint32_t channel = 0x6Eu * static_cast<uint32_t>(c.brightness) / 255u;
        EXPECT_EQ(CurrentStageFog.color, 0xFF000000u | channel << 16 | channel << 8 | channel);
    }
}

// Walks the player inward from the anchor, 700, 600, 300 and then 100, and checks that each storm
// state starts at its distance and darkens at its own rate.
TEST_F(GusterynTest, StormDarkensAsPlayerNearsTheWhirlwind) {
    Task* bg = CreateTask(kTaskWork, 1, GusterynBgTaskInit);
    GusterynBgTaskInit(bg);
    PlaceFromAnchor(700.0f);
    GusterynBgExec(bg);
    ASSERT_EQ(bg->work->mode, 1) << "act-0 sky running";
    EXPECT_EQ(GusterynStormState(bg), kStormCalm);
    EXPECT_EQ(GusterynFogBrightness, 255);

    PlaceFromAnchor(600.0f);
    // This call changes the state without darkening yet. The ten calls after it take the
    // brightness from 255 to 245 and the sky fade down by 0.01 each.
    GusterynBgExec(bg); // the storm notices the player
    EXPECT_EQ(GusterynStormState(bg), kStormNear);
    EXPECT_EQ(GusterynFogBrightness, 255);
    for (int i = 0; i < 10; ++i) GusterynBgExec(bg);
    EXPECT_EQ(GusterynFogBrightness, 245) << "one a frame";
    EXPECT_NEAR(GusterynSkyFade(bg), -0.10f, 1e-4f);
    EXPECT_EQ(Count(WhirlwindSwirlExec), 0);

    PlaceFromAnchor(300.0f);
    GusterynBgExec(bg);
    EXPECT_EQ(GusterynStormState(bg), kStormSwirl);
    EXPECT_EQ(Count(WhirlwindSwirlExec), 1);
    // Read after the call that enters the swirl, so the ten frames below measure the slower rate
    // alone: 10 / 2 = 5.
    const int32_t atSwirl = GusterynFogBrightness;
    for (int i = 0; i < 10; ++i) GusterynBgExec(bg);
    EXPECT_EQ(GusterynFogBrightness, atSwirl - 5) << "one every second frame";

    PlaceFromAnchor(100.0f);
    // At 0.01 a frame the fade would need at most 80 frames to reach its limit, so 200 leaves
    // ample time to show that it holds there.
    for (int i = 0; i < 200; ++i) GusterynBgExec(bg);
    EXPECT_EQ(GusterynStormState(bg), kStormInside);
    EXPECT_FLOAT_EQ(GusterynSkyFade(bg), -0.8f) << "the fade stops at -0.8";

    PlaceFromAnchor(2000.0f);
    const int32_t low = GusterynFogBrightness;
    GusterynBgExec(bg);
    EXPECT_EQ(GusterynStormState(bg), kStormInside) << "the storm never goes back";
    EXPECT_LE(GusterynFogBrightness, low);
}

TEST_F(GusterynTest, NoStormForQ702OrWhilePaused) {
    // Pass 0 is Q702 in normal play and pass 1 is Zibex while paused. Either condition is enough
    // to hold the storm at calm, even at 100 from the anchor.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        DestroyAllTasks();
        InitTaskSystem();
        // The fixture's player went with the other tasks, so a new one has to fill both slot
        // tables and player_.
        Task* t = CreateTask(kTaskWork, 1, NullFunction);
        PlayerTasks[0] = t;
        PlayerTaskWorks[0] = t->work;
        player_ = t->work;
        CurrentCharacter = pass == 0 ? Character::Q702 : Character::Zibex;
        GameState = pass == 0 ? PlayState::Play : PlayState::Pause;
        Task* bg = CreateTask(kTaskWork, 1, GusterynBgTaskInit);
        GusterynBgTaskInit(bg);
        PlaceFromAnchor(100.0f);
        for (int i = 0; i < 30; ++i) GusterynBgExec(bg);
        EXPECT_EQ(GusterynStormState(bg), kStormCalm);
        EXPECT_EQ(GusterynFogBrightness, 255);
        EXPECT_EQ(Count(WhirlwindSwirlExec), 0);
    }
}

TEST_F(GusterynTest, SkyFollowsTheActThroughReleaseAndSetUp) {
    Task* bg = CreateTask(kTaskWork, 1, GusterynBgTaskInit);
    GusterynBgTaskInit(bg);
    GusterynBgExec(bg);
    EXPECT_EQ(bg->work->mode, 1);
    CurrentAct = 1;
    GusterynBgExec(bg);
    EXPECT_EQ(bg->work->mode, 0) << "one frame releases act 0's sky";
    GusterynBgExec(bg);
    EXPECT_EQ(bg->work->mode, 4) << "the next sets up act 1";
    CurrentAct = 2;
    // Two calls again: the first releases act 1's sky and brings the mode back to 0, the second
    // sets up act 2.
    GusterynBgExec(bg);
    GusterynBgExec(bg);
    EXPECT_EQ(bg->work->mode, 7) << "act 2 set up, nothing drawn in that call";
    CurrentLevel = Level::Tidemarl;
    GusterynBgExec(bg);
    RunAllTasks();
    EXPECT_EQ(Count(GusterynBgExec), 0) << "another level frees the task";
}

// ---- the whirlwind ride ----

TEST_F(GusterynTest, WhirlwindRideSetsTheFlagOnItsThreeHundredAndSecondFrame) {
    Task* w = CreateTask(kTaskWork, 3, WhirlwindExec);
    w->work->position = kWhirlwindAnchor;
    player_->position = {kWhirlwindAnchor.x + 150.0f, kWhirlwindAnchor.y, kWhirlwindAnchor.z};
    WhirlwindExec(w);
    ASSERT_NE(PublishedWhirlwindPosition, nullptr);
    EXPECT_EQ(w->work->subMode, kCaptureRide) << "within 190 of the axis: straight into the ride";
    EXPECT_FLOAT_EQ(WhirlwindSpinAngle(w->work), 90.0f);
    // Taken after the call that captured the player, so the rise measured below covers exactly the
    // 302 ride frames, 302 x 0.9 = 271.8.
    const float startY = player_->position.y;
    for (int frame = 1; frame <= 301; ++frame) {
        WhirlwindExec(w);
        ASSERT_EQ(IsWhirlwindRideDone(), 0) << "ride frame " << frame;
    }
    WhirlwindExec(w);
    EXPECT_EQ(IsWhirlwindRideDone(), 1) << "the 302nd ride frame";
    EXPECT_NEAR(player_->position.y - startY, 302 * 0.9f, 0.05f);
    const float dx = player_->position.x - kWhirlwindAnchor.x, dz = player_->position.z - kWhirlwindAnchor.z;
    // The player entered at 150 from the axis, so ending on the ride radius shows that the ride
    // itself moves the player onto its circle.
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), kWhirlwindRideRadius, 0.01f);

    // The level task of act 0 now leaves the act.
    GameState = 0;
    Task* level = CreateTask(kTaskWork, 0, GusterynLevelTask);
    level->work->mode = kGusterynAct0;
    GusterynLevelTask(level);
    EXPECT_EQ(level->work->mode, kGusterynSetUp);

    DestroyTask(w);
    RunAllTasks();
    EXPECT_EQ(PublishedWhirlwindPosition, nullptr);
    EXPECT_EQ(IsWhirlwindRideDone(), 0) << "destroying the whirlwind cancels the ride";
}

TEST_F(GusterynTest, PlayerNearTheCapturePointIsPulledTowardTheWhirlwind) {
    Task* w = CreateTask(kTaskWork, 3, WhirlwindExec);
    w->work->position = kWhirlwindAnchor;
    // 164 from Q on the flat at Q's height, 269 from the axis.
    player_->position = {kWhirlwindCapturePoint.x - 100.0f, kWhirlwindCapturePoint.y, kWhirlwindCapturePoint.z + 130.0f};
    // Kept so that both the length and the direction of the single step can be compared with the
    // straight line to the target.
    const Vec3 before = player_->position;
    WhirlwindExec(w);
    EXPECT_EQ(w->work->subMode, kCaptureApproach);
    EXPECT_EQ(w->work->spareByteB, 1) << "pulling";
    // One step of 5.5 toward (W.x + 110, W.y + 190 + 3.8, W.z + 110).
    const Vec3 target{kWhirlwindAnchor.x + 110.0f, kWhirlwindAnchor.y + 190.0f + 3.8f, kWhirlwindAnchor.z + 110.0f};
    const float dx = player_->position.x - before.x, dy = player_->position.y - before.y,
                dz = player_->position.z - before.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 5.5f, 1e-3f);
    const float tx = target.x - before.x, ty = target.y - before.y, tz = target.z - before.z;
    const float t = std::sqrt(tx * tx + ty * ty + tz * tz);
    EXPECT_NEAR(dx, tx / t * 5.5f, 1e-3f);
    EXPECT_NEAR(dy, ty / t * 5.5f, 1e-3f);
    EXPECT_EQ(player_->subMode, 24) << "held (the fixture's player takes no force request)";
    // Once pulling, it goes on even out of the capture region.
    player_->position = {kWhirlwindAnchor.x + 600.0f, kWhirlwindAnchor.y + 400.0f, kWhirlwindAnchor.z};
    const Vec3 away = player_->position;
    WhirlwindExec(w);
    EXPECT_NE(player_->position.x, away.x);
    // Each pulling call lifts the target by another 3.8, so two calls give 7.6. It also shows that
    // the second call really pulled, although the player was far outside the region.
    EXPECT_FLOAT_EQ(WhirlwindLiftAccumulator, 2 * 3.8f);
}

} // namespace
