// The city stage: its act table, the act watcher through acts 0, 1 and 2,
// the camera's speed-wide view, act 2's land groups, the car pack and the
// background's act phases.
#include <gtest/gtest.h>

#include <cmath>

#include "characters/race/race.h"
#include "characters/ryn/ryn.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/settings.h"
#include "core/task.h"
#include "events/player_control.h"
#include "objects/set_manager.h"
#include "player/camera/camera.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"
#include "stages/rushvane/rushvane.h"
#include "stages/tidemarl/tidemarl.h"
#include "support/startup_drawing.h"

namespace {

// Drives the city's level task, its act watcher and its background by calling them directly, one
// call standing for one frame, with no main loop or task list running. SetUp puts the shared
// globals back to act 0 with Zibex, so a test for another act sets CurrentAct before it starts the
// level. The level task creates the watcher and keeps it in its work's objectPtr; a test then
// moves the player or the camera by hand, calls the watcher again and reads the phase from
// work->mode and the effects from globals.
class RushvaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        InitStartupMatrixStack();
        ClearPlayerSlotTables();
        ResetWaveFieldHandle();
        CurrentLevel = Level::Rushvane;
        CurrentAct = 0;
        GameState = PlayState::Play;
        LogicPassesLeft = 0;
        Settings.clipLevel = 0;
        CurrentCharacter = Character::Zibex;
        SetManagerAct = 0;
        SetActChangeRequest = 0;
        PlayerInputFlags[0] = 1;
    }
    // PlayerWorks[0] points at player_, a member of this fixture, so the slot tables are cleared
    // here before that member goes away.
    void TearDown() override {
        DestroyAllTasks();
        ClearPlayerSlotTables();
        ResetWaveFieldHandle();
    }
    // Fills player slot 0 by hand. The task runs NullFunction, so the player stays exactly where a
    // test puts him through the returned work; the PlayerWork is the fixture's own player_, which
    // lets a test set the speed directly.
    TaskWork* AddPlayer(float x, float y, float z) {
        Task* t = CreateTask(kTaskWork | kTaskMotionWork, 1, NullFunction);
        PlayerTasks[0] = t;
        PlayerTaskWorks[0] = t->work;
        PlayerMotionWorks[0] = t->motionWork;
        PlayerWorks[0] = &player_;
        t->work->position = {x, y, z};
        return t->work;
    }
    // Counts the queued music requests for one track, not music that plays. No test here runs the
    // task lists, so a request stays queued once made, and a second one for the same track would
    // show as 2.
    static int MusicTasks(int track) {
        int n = 0;
        for (Task* t = TaskListHeads[0]; t != nullptr; t = t->next)
            if (t->exec == DelayedSetMusicTask && t->work->mode == track) ++n;
        return n;
    }
    // The level task's first frame and the watcher's set-up frame.
    Task* StartLevel() {
        Task* level = CreateTask(kTaskWork, 0, RushvaneLevelTask);
        RushvaneLevelTask(level);
        Task* watcher = static_cast<Task*>(level->work->objectPtr);
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns
        // void. The null check below keeps the watcher from being called without a task, and
        // callers that go on to use it check again.
        EXPECT_NE(watcher, nullptr);
        if (watcher != nullptr) RushvaneActWatcher(watcher);
        return level;
    }
    static Task* WatcherOf(Task* level) { return static_cast<Task*>(level->work->objectPtr); }

    PlayerWork player_{};
    PlayerControlWork control_{};
};

TEST_F(RushvaneTest, ActTableSetsFogRangesAndSkyScale) {
    struct Row {
        int act, clip;
        float fogNear, fogFar;
        uint32_t colour;
        float skyFar, stageFar, sky;
    };
    // The clip level mainly moves stageFar: in act 0 it goes from -6400 to -2500 to -1000. Act 0
    // at clip level 2 also pulls the fog's far end in, from 3302 to 3000, while the sky's range
    // stays the same within each act.
    const Row rows[] = {
        {0, 0, 249, 3302, 0xFF111111, -66535, -6400, 8.51027f}, {0, 1, 249, 3302, 0xFF111111, -66535, -2500, 8.51027f},
        {0, 2, 249, 3000, 0xFF111111, -66535, -1000, 8.51027f}, {1, 0, 227, 6008, 0xFF171A1C, -66535, -8000, 1.0f},
        {1, 2, 227, 6008, 0xFF171A1C, -66535, -2000, 1.0f},     {2, 0, 200, 2149, 0xFF8D97B4, -3700, -2550, 1.22f},
        {2, 1, 200, 2149, 0xFF8D97B4, -3700, -2000, 1.22f},     {2, 2, 200, 2149, 0xFF8D97B4, -3700, -1000, 1.22f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "act " << r.act << " clip " << r.clip);
        CurrentAct = static_cast<int16_t>(r.act);
        Settings.clipLevel = r.clip;
        // Takes no arguments: the act and the clip level are read from the globals, so both must
        // be set before the call.
        SetRushvaneFog();
        EXPECT_EQ(CurrentStageFog.nearZ, r.fogNear);
        EXPECT_EQ(CurrentStageFog.farZ, r.fogFar);
        EXPECT_EQ(CurrentStageFog.color, r.colour);
        EXPECT_EQ(CurrentStageFog.mode, 1u);
        EXPECT_EQ(FogEmulationRangeB[0], -1.0f);
        EXPECT_EQ(FogEmulationRangeB[1], r.skyFar);
        EXPECT_EQ(FogEmulationRangeA[0], -1.0f);
        EXPECT_EQ(FogEmulationRangeA[1], r.stageFar);
        for (float s : StageColourScale) EXPECT_FLOAT_EQ(s, r.sky);
    }
}

TEST_F(RushvaneTest, ForwardSpeedWidensTheView) {
    // 12743 + truncate(3640 sqrt(t)), t = (s - 1.38) x 0.0067285695 below 6.9, else 1.
    struct Case {
        float speed;
        int32_t angle;
    };
    // The cases sit on both sides of each limit. At 1.38 t is 0, which leaves 12743; at 6.8 t is
    // about 0.0365, its root about 0.191, and 3640 times that truncates to 695; at 6.9 t is 1 and
    // gives 12743 + 3640 = 16383.
    const Case cases[] = {{0.0f, 12743},
                          {1.38f, 12743},
                          {6.8f, 12743 + static_cast<int32_t>(3640.0f * std::sqrt((6.8f - 1.38f) * 0.0067285695f))},
                          {6.9f, 16383},
                          {20.0f, 16383}};
    for (const Case& c : cases) EXPECT_EQ(RushvaneSpeedPerspective(c.speed), c.angle) << c.speed;
    EXPECT_EQ(RushvaneSpeedPerspective(6.8f), 12743 + 695) << "the jump to the full width comes only at 6.9";

    // The camera moves toward the target by at most 512 a frame.
    AddPlayer(0, 0, 0);
    player_.localSpeed.x = 7.0f;
    SetCameraPerspective(12743);
    const int32_t start = GetCameraPerspective();
    UpdateRushvaneSpeedPerspective();
    EXPECT_EQ(GetCameraPerspective(), start + 512);
    // The first update left 3640 - 512 = 3128 to go, which takes six full steps and one of 56. Ten
    // updates therefore reach the target with three to spare, which also shows that the view stops
    // there and does not overshoot.
    for (int i = 0; i < 10; ++i) UpdateRushvaneSpeedPerspective();
    EXPECT_EQ(GetCameraPerspective(), 16383);
}

TEST_F(RushvaneTest, OnlyZibexLeavesAct0AtTheExitPoint) {
    Task* level = StartLevel();
    Task* watcher = WatcherOf(level);
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->work->mode, kWatcherAct0);
    EXPECT_EQ(MusicTasks(kRushvaneMusic[0]), 1);
    EXPECT_EQ(level->destructor, RushvaneLevelTaskDestroy);

    // Offset along x alone, so the distance is exactly 60 and the comparison must be a strict
    // "less than".
    TaskWork* p = AddPlayer(kRushvaneAct0ExitX + 60.0f, kRushvaneAct0ExitY, kRushvaneAct0ExitZ);
    RushvaneActWatcher(watcher);
    EXPECT_EQ(watcher->work->mode, kWatcherAct0) << "exactly 60 away is not near enough";
    p->position.x = kRushvaneAct0ExitX + 59.0f;
    // The position stays at 59 away for both characters, so the character alone decides between
    // this call and the next.
    CurrentCharacter = Character::Torvy;
    RushvaneActWatcher(watcher);
    EXPECT_EQ(watcher->work->mode, kWatcherAct0) << "no other character leaves act 0 here";
    CurrentCharacter = Character::Zibex;
    RushvaneActWatcher(watcher);
    EXPECT_EQ(watcher->work->mode, kWatcherAct1Wait);
    EXPECT_EQ(SetManagerAct, 1);
    EXPECT_EQ(SetActChangeRequest, 1u);
}

TEST_F(RushvaneTest, OnlyTorvysAct0BringsTheRaceOpponent) {
    const struct {
        int character, act, opponents;
    } cases[] = {{Character::Torvy, 0, 1}, {Character::Zibex, 0, 0}, {Character::Torvy, 1, 0}, {Character::Torvy, 2, 0}};
    for (const auto& c : cases) {
        CurrentCharacter = c.character;
        CurrentAct = c.act;
        StartLevel();
        int opponents = 0;
        // The opponent is looked for on the top list, and only a task that has a work block
        // counts.
        for (Task* t = TaskListHeads[kTaskTopList]; t != nullptr; t = t->next)
            opponents += t->exec == RaceOpponentGraxmobile && t->work != nullptr ? 1 : 0;
        EXPECT_EQ(opponents, c.opponents) << "character " << c.character << ", act " << c.act;
        // The next case starts a new level, so the tasks of this one must go first or an opponent
        // left over from Torvy's act 0 would be counted again.
        DestroyAllTasks();
        ResetWaveFieldHandle();
    }
}

TEST_F(RushvaneTest, DescentTakesTheControlsLandsAndLeavesAct1) {
    CurrentAct = 1;
    Task* level = StartLevel();
    Task* watcher = WatcherOf(level);
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->work->mode, kWatcherAct1Wait);
    EXPECT_EQ(MusicTasks(kRushvaneMusic[1]), 0) << "no music before the descent";

    // One unit short of the x at which the descent starts. Each step below is tried just before
    // its limit and then exactly on it, which shows that the limit itself counts as reached.
    TaskWork* p = AddPlayer(-1.0f, 100.0f, 0.0f);
    RushvaneActWatcher(watcher);
    EXPECT_EQ(watcher->work->mode, kWatcherAct1Wait);
    EXPECT_EQ(GetPlayerInputFlag(0), 1);
    p->position.x = 0.0f;
    RushvaneActWatcher(watcher);
    EXPECT_EQ(watcher->work->mode, kWatcherDescent);
    EXPECT_EQ(GetPlayerInputFlag(0), 0) << "the controls go when x first reaches 0";

    // Music 49 once the player is at y 25 or lower, and only once.
    p->position.y = 25.0f;
    // Two frames at the same height: the second must not queue the track again.
    RushvaneActWatcher(watcher);
    RushvaneActWatcher(watcher);
    EXPECT_EQ(MusicTasks(kRushvaneMusic[1]), 1);

    p->position.y = -150.0f;
    RushvaneActWatcher(watcher);
    EXPECT_EQ(watcher->work->mode, kWatcherDescentFree);
    EXPECT_EQ(GetPlayerInputFlag(0), 1) << "the controls return at y -150";

    // The fall runs toward negative y, so -18799 is still one unit above the landing height.
    p->position.y = -18799.0f;
    RushvaneActWatcher(watcher);
    EXPECT_EQ(watcher->work->mode, kWatcherDescentFree);
    p->position.y = -18800.0f;
    RushvaneActWatcher(watcher);
    EXPECT_EQ(watcher->work->mode, kWatcherLanded);

    p->position.x = 229.0f;
    RushvaneActWatcher(watcher);
    EXPECT_EQ(watcher->work->mode, kWatcherLanded);
    p->position.x = 230.0f;
    RushvaneActWatcher(watcher);
    EXPECT_EQ(watcher->work->mode, kWatcherWalkOut);
    p->position.x = 279.9f;
    RushvaneActWatcher(watcher);
    EXPECT_EQ(watcher->work->mode, kWatcherWalkOut);
    p->position.x = 280.0f;
    RushvaneActWatcher(watcher);
    EXPECT_EQ(watcher->work->mode, kWatcherAct2);
    // SetUp left this at 0, so the 1 was written during this run; the watcher reaching its act 2
    // phase does not raise it to 2.
    EXPECT_EQ(SetManagerAct, 1);
    EXPECT_EQ(MusicTasks(kRushvaneMusic[2]), 1);
}

TEST_F(RushvaneTest, AutoMoveStartsOnTheDescentsFrame301OnlyOnTheGround) {
    for (bool grounded : {true, false}) {
        SCOPED_TRACE(grounded);
        DestroyAllTasks();
        InitTaskSystem();
        ResetWaveFieldHandle();
        CurrentAct = 1;
        Task* level = StartLevel();
        Task* watcher = WatcherOf(level);
        // x is already past 0, so the first watcher call starts the descent. The height stays at
        // 100, above the limits for the music and for the controls' return, so only the frame
        // count can change anything.
        TaskWork* p = AddPlayer(10.0f, 100.0f, 0.0f);
        p->flags = grounded ? 0x0001 : 0;
        p->control = &control_; // the automatic move is written there
        RushvaneActWatcher(watcher); // the descent starts
        ASSERT_EQ(watcher->work->mode, kWatcherDescent);
        // The call that started the descent is not counted: these are frames 1 to 300, and the
        // single call after the loop is frame 301.
        for (int frame = 1; frame <= 300; ++frame) RushvaneActWatcher(watcher);
        EXPECT_EQ(p->flags & kPlayerAutoMove, 0) << "not before the 301st frame";
        RushvaneActWatcher(watcher);
        EXPECT_EQ((p->flags & kPlayerAutoMove) != 0, grounded);
        // Puts the airborne player on the ground one frame late. The ground bit matters on frame
        // 301 alone, so he still gets no automatic move.
        p->flags |= 0x0001;
        RushvaneActWatcher(watcher);
        EXPECT_EQ((p->flags & kPlayerAutoMove) != 0, grounded) << "never later";
        // control_ belongs to the fixture, not to the player's task, so the pointer is taken back
        // before that task is destroyed.
        p->control = nullptr;
    }
}

TEST_F(RushvaneTest, Act2LandGroupsByCameraPosition) {
    struct Case {
        float x, z;
        uint32_t mask;
    };
    // Neighbouring cases bracket each border, and a position exactly on a border belongs to the
    // side with the larger coordinate: x -1500.1 gives 6, but -1500.0 gives 55. The borders in z
    // are tried with x at -600 or more.
    const Case cases[] = {{-1500.1f, 0, 6},    {-1500.0f, 0, 55},   {-600.1f, 0, 55},   {-600.0f, -1180.1f, 21},
                          {0, -1180.0f, 61},   {0, -1000.1f, 61},   {0, -1000.0f, 45}, {0, -570.1f, 45},
                          {0, -570.0f, 41},    {2000.0f, 500.0f, 41}};
    for (const Case& c : cases) EXPECT_EQ(RushvaneLandGroupMaskAt(c.x, c.z), c.mask) << c.x << ", " << c.z;

    CurrentAct = 2;
    Task* level = StartLevel();
    Task* watcher = WatcherOf(level);
    EXPECT_EQ(watcher->work->mode, kWatcherAct2);
    EXPECT_EQ(MusicTasks(kRushvaneMusic[2]), 1);
    // Left of the -1500 border, so the watcher's act 2 frame has to store mask 6, the same value
    // the function gave above.
    CameraData.position = {-1600.0f, 0.0f, 0.0f};
    RushvaneActWatcher(watcher);
    EXPECT_EQ(LandGroupMask, 6u);
}

TEST_F(RushvaneTest, CarPackLoadsOnceInAct2AndTheWatcherComesBack) {
    CurrentAct = 2;
    // Built without StartLevel, so the link from the watcher back to its level task is checked
    // before the watcher has run a frame.
    Task* level = CreateTask(kTaskWork, 0, RushvaneLevelTask);
    RushvaneLevelTask(level);
    EXPECT_EQ(level->work->mode, kRushvaneCarPackLoaded);
    Task* first = WatcherOf(level);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<Task*>(first->work->objectPtr), level);
    RushvaneActWatcher(first); // installs its destructor

    // A watcher that goes is replaced on the level task's next frame.
    DestroyTask(first);
    // Destroying the watcher clears the level task's pointer to it, and that empty pointer is what
    // makes the next frame create another. The level's mode stays at loaded through it all.
    EXPECT_EQ(WatcherOf(level), nullptr);
    RushvaneLevelTask(level);
    EXPECT_NE(WatcherOf(level), nullptr);
    EXPECT_EQ(level->work->mode, kRushvaneCarPackLoaded);
}

TEST_F(RushvaneTest, BackgroundPassesThroughTheOldActsRelease) {
    Task* bg = CreateTask(kTaskWork, 1, RushvaneBgTaskInit);
    RushvaneBgTaskInit(bg);
    ASSERT_EQ(bg->exec, RushvaneBgExec);
    CameraView = AddPlayer(0, 0, 0);
    RushvaneBgExec(bg);
    EXPECT_EQ(bg->work->mode, 1);
    // The stage range tells which act's set-up ran: -6400 is act 0's at clip level 0, and -8000
    // further down is act 1's.
    EXPECT_EQ(FogEmulationRangeA[1], -6400.0f);
    CurrentAct = 1;
    RushvaneBgExec(bg); // running -> release, which ends in 0
    EXPECT_EQ(bg->work->mode, 0);
    RushvaneBgExec(bg); // 0 belongs to act 0: on to act 1's set-up, which runs on
    EXPECT_EQ(bg->work->mode, 4);
    EXPECT_EQ(FogEmulationRangeA[1], -8000.0f);

    CurrentLevel = Level::Tidemarl;
    RushvaneBgExec(bg);
    // The task is only handed over to DestroyTask, not destroyed within the call, so it can still
    // be read here.
    EXPECT_EQ(bg->exec, DestroyTask) << "outside its level the background ends itself";

    // A phase outside the nine ends the task, its work still in place.
    CurrentLevel = Level::Rushvane;
    Task* odd = CreateTask(kTaskWork, 1, RushvaneBgTaskInit);
    RushvaneBgTaskInit(odd);
    odd->work->mode = 9;
    RushvaneBgDisplay(odd);
    EXPECT_EQ(odd->exec, DestroyTask);
    EXPECT_NE(odd->work, nullptr);
    // CameraView borrows the work of the player's task, which TearDown destroys, so it must not
    // keep pointing there.
    CameraView = nullptr;
}

} // namespace
