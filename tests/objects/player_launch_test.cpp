// What springs, dash panels, dash rings and item boxes ask of a registered
// player: the request code and the speed that comes with it.
#include <cmath>

#include "launcher_fixture.h"
#include "objects/common/item_boxes.h"
#include "objects/common/springs.h"
#include "player/player_requests.h"

namespace {

using objtest::LauncherTest;

// Adds a helper that puts a spring straight into its launch state, so the spring tests need no
// collision.
class PlayerLaunchTest : public LauncherTest {
protected:
    // A spring set up and told to launch the player in slot 0 this pass.
    Task* LaunchingSpring(TaskFunc main, Vec3 at, Vec3 rotation, Vec3 parameters) {
        Task* s = CreateTask(kTaskWork, 3, main);
        s->work->position = at;
        s->work->rotation = {static_cast<int32_t>(rotation.x), static_cast<int32_t>(rotation.y),
                             static_cast<int32_t>(rotation.z)};
        s->work->scale = parameters;
        // The first run is the spring's set-up; the launch state is set after it and acted on in
        // the next run.
        RunTaskList(3);
        s->work->scale = parameters; // the set-up reuses two of them for the wobble
        s->work->mode = kSpringLaunch;
        // For a launching spring this is the slot of the player to throw.
        s->work->subMode = 0;
        return s;
    }
};

// The direction comes from the spring's own vector function and its length is checked apart from
// it: an added speed of 7.5 must give 12.5. The player's velocity then has to match that vector on
// each axis.
TEST_F(PlayerLaunchTest, SpringBouncesAlongItsAxisWithAddedSpeedPlusFive) {
    struct Case {
        Vec3 rotation;
        float addY;
        bool running;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0.0f, false}, {{0, 0, 0}, 7.5f, true}, {{16384, 0, 0}, 1.0f, false}, {{0, 8192, 16384}, 3.0f, true},
    };
    for (const Case& c : cases) {
        TaskWork* p = AddPlayer(0, 0, {30, 0, 0});
        PlayerWorks[0]->localSpeed.x = c.running ? 3.0f : 0.0f;
        p->flags = c.running ? kPlayerOnGround : 0;
        Task* s = LaunchingSpring(SpringMain, {0, 0, 0}, c.rotation, {0, c.addY, 0});
        const Vec3 want = SpringLaunchVector(s->work);
        EXPECT_NEAR(std::sqrt(want.x * want.x + want.y * want.y + want.z * want.z), c.addY + 5.0f, 1e-3f);
        RunTaskList(3);
        EXPECT_EQ(p->subMode, kRequestBounce) << c.addY;
        EXPECT_NE(p->flags & kPlayerRequestPending, 0);
        const Vec3& v = MotionOf(0)->velocity;
        EXPECT_NEAR(v.x, want.x, 1e-3f) << c.addY;
        EXPECT_NEAR(v.y, want.y, 1e-3f) << c.addY;
        EXPECT_NEAR(v.z, want.z, 1e-3f) << c.addY;
        // A running player is put on the spring's top first.
        if (c.running) {
            // The spring stands at the origin, so its top, one launch vector away, has the same
            // coordinates as the vector.
            EXPECT_NEAR(p->position.x, want.x, 1e-3f);
            EXPECT_NEAR(p->position.y, want.y, 1e-3f);
        } else {
            EXPECT_EQ(p->position.x, 30.0f); // too far for the nudge
        }
        EXPECT_EQ(s->work->mode, kSpringIdle);
        // The slot tables point into the player's task, so they are cleared along with it before
        // the next case registers a new player.
        DestroyAllTasks();
        ClearPlayerSlotTables();
    }
}

TEST_F(PlayerLaunchTest, SecondSpringDashesWithItsNoControlTime) {
    struct Case {
        float noTimer;
        uint16_t want;
    };
    // The time is cut to whole frames, 30.7 to 30, and a negative one becomes 0 instead of
    // wrapping to a huge unsigned count.
    const Case cases[] = {{30.7f, 30}, {0.0f, 0}, {-5.0f, 0}};
    for (const Case& c : cases) {
        TaskWork* p = AddPlayer(0, 0, {3, 0, 0});
        Task* s = LaunchingSpring(SpringBMain, {0, 0, 0}, {0, 0, 0}, {c.noTimer, 2.0f, 0});
        RunTaskList(3);
        EXPECT_EQ(p->subMode, kRequestDash);
        EXPECT_EQ(PlayerWorks[0]->noControlFrames, c.want) << c.noTimer;
        // The added 2 plus the fixed 5.
        EXPECT_NEAR(PlayerWorks[0]->localSpeed.y, 7.0f, 1e-5f);
        // Slow and 3 off: nudged, then lifted to 0.8 of the throw's height.
        EXPECT_NEAR(p->position.y, 0.8f * 7.0f, 1e-4f);
        EXPECT_EQ(s->work->spareByteB, 5);
        DestroyAllTasks();
        ClearPlayerSlotTables();
    }
}

// A launch must leave its state even when the slot has no player. If it stayed there, the five
// passes would queue the sound again and again; one is expected, and the player in slot 0 gets no
// request.
TEST_F(PlayerLaunchTest, LaunchIntoAnEmptySlotSettlesInsteadOfReplayingItsSound) {
    AddPlayer(0, 0, {3, 0, 0});
    Task* s = LaunchingSpring(SpringMain, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    s->work->subMode = 1; // nobody there
    for (int i = 0; i < 5; ++i) RunTaskList(3);
    EXPECT_EQ(s->work->mode, kSpringIdle);
    EXPECT_EQ(QueuedSounds(9), 1);
    EXPECT_EQ(PlayerTaskWorks[0]->subMode, 0);
}

TEST_F(PlayerLaunchTest, LandingOnAnItemBoxBouncesAnAirbornePlayer) {
    struct Case {
        int16_t entry;
        bool onGround;
        float vy;
    };
    // Entry 1 breaks the box whether or not the player is on the ground, but only the airborne
    // player's fall of -1 turns into a rise of 2. Entry 0 neither breaks the box nor changes the
    // speed.
    const Case cases[] = {{1, false, 2.0f}, {1, true, -1.0f}, {0, false, -1.0f}};
    for (const Case& c : cases) {
        TaskWork* p = AddPlayer(0, 0, {0, 12, 0});
        p->flags = c.onGround ? kPlayerOnGround : 0;
        MotionOf(0)->velocity = {0.0f, -1.0f, 0.0f};
        const Vec3 at = {0, 0, 0};
        Task* box = SpawnItemBox(&at, 3);
        ASSERT_NE(box, nullptr);
        // A new box first plays its appearance and has to be whole before it is touched. The limit
        // of 60 passes makes a box that never finishes fail the next check instead of hanging the
        // test.
        for (int i = 0; i < 60 && box->work->mode == kBoxAppearing; ++i) RunAllTasks();
        ASSERT_EQ(box->work->mode, kBoxWhole);
        Touch(p, box, c.entry);
        RunAllTasks();
        EXPECT_EQ(box->work->mode != kBoxWhole, c.entry == 1) << c.entry;
        EXPECT_NEAR(MotionOf(0)->velocity.y, c.vy, 1e-5f) << c.entry << "," << c.onGround;
        EXPECT_NEAR(MotionOf(0)->velocity.x, 0.0f, 1e-5f);
        DestroyAllTasks();
        ClearPlayerSlotTables();
    }
}

TEST_F(PlayerLaunchTest, DashPanelSetsSpeedAnglesAndSendsTheRobotOff) {
    struct Case {
        int character;
        int8_t mode;
    };
    const Case cases[] = {{0, 0}, {6, 45}};
    for (const Case& c : cases) {
        TaskWork* p = AddPlayer(0, c.character, {0, 0, 0});
        p->flags = kPlayerOnGround;
        Task* d = CreateTask(kTaskWork, 3, DashPanelMain);
        d->work->rotation = {0, 4096, 0};
        d->work->scale = {9.0f, 20.5f, 0.0f};
        // The set-up run comes before the touch, and the run after it acts on the touch.
        RunTaskList(3);
        Touch(p, d, 0);
        RunTaskList(3);
        EXPECT_NEAR(PlayerWorks[0]->localSpeed.x, 9.0f, 1e-5f);
        // A time of 20.5 gives 21 frames, so the panel does not cut off the fraction as the second
        // spring does.
        EXPECT_EQ(PlayerWorks[0]->noControlFrames, 21);
        // The panel's angle is turned into the player's heading by taking it from a quarter turn:
        // 16384 - 4096 = 12288.
        EXPECT_EQ(p->rotation.y, 16384 - 4096);
        EXPECT_EQ(p->mode, c.mode) << c.character;
        DestroyAllTasks();
        ClearPlayerSlotTables();
    }
}

TEST_F(PlayerLaunchTest, DashRingAsksForTheRideActionOfTheCharacter) {
    struct Case {
        uint16_t character;
        uint8_t onGrab;
    };
    // The grab sends 49 to character 2 and 12 to character 3, while character 0 gets no request at
    // that moment.
    const Case cases[] = {{0, 0}, {2, 49}, {3, 12}};
    for (const Case& c : cases) {
        // The current character is set to match the one given to the player, and goes back to 0
        // after the loop so that later tests do not inherit it.
        CurrentCharacter = c.character;
        TaskWork* p = AddPlayer(0, c.character, {0, 0, 0});
        Task* r = CreateTask(kTaskWork | kTaskExtWork, 3, DashRingMain);
        r->work->position = {0, 0, 10};
        RunTaskList(3); // set-up and the grab
        EXPECT_EQ(p->subMode, c.onGrab) << c.character;
        int passes = 0;
        // Runs the ring until none of its child tasks is in mode 1 or fewer than two children are
        // left. The limit of 40 passes stops a ride that would not end.
        while (r->firstChild != nullptr && r->firstChild->next != nullptr && passes < 40) {
            RunTaskList(3);
            ++passes;
            bool riding = false;
            for (Task* k = r->firstChild; k != nullptr; k = k->next) riding |= k->work->mode == 1;
            if (!riding) break;
        }
        // The ride's end lets go; the flying character then leaves its pose.
        EXPECT_EQ(p->subMode, c.character == 2 ? 48 : kRequestStop) << c.character;
        DestroyAllTasks();
        ClearPlayerSlotTables();
    }
    CurrentCharacter = 0;
}

} // namespace
