// The castle interior's bridge, which follows the train's arrival camera
// (flag 38), and the villain's lift up to the outside field.
#include <gtest/gtest.h>

#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "fields/skarnhold/field_objects.h"
#include "fields/skarnhold/interior_transport.h"
#include "fields/skarnhold/monorail.h"
#include "player/player_slots.h"

namespace {

constexpr int8_t kLiftWaiting = 1, kLiftRising = 4;

// Runs the castle's transport objects by hand, each Step calling one task's exec, so a test
// decides which objects advance and in what order. They share event flags, the player slot tables
// and the next level and act; the player himself moves only when a test writes his position.
class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        ResetGameProgress();
        CurrentLevel = Level::SkarnholdIn;
        CurrentAct = 0;
        SetCurrentCharacterOnly(Character::Zibex);
        LogicPassesLeft = 1; // logic only
        NextLevel = NextAct = -1;
        SetEntrance(0);
        SetPlayerInputFlag(0);
        player_ = CreateTask(kTaskWork, 1, NullFunction);
        PlayerTasks[0] = player_;
        PlayerTaskWorks[0] = player_->work;
        // The player's character must match the one whose lift and station flags the tests raise.
        player_->work->objectBytes[1] = Character::Zibex;
        playerWork_ = PlayerWork{};
        PlayerWorks[0] = &playerWork_;
    }
    void TearDown() override {
        DestroyAllTasks();
        ClearPlayerSlotTables();
        LogicPassesLeft = 0;
        NextLevel = NextAct = -1;
    }
    // The position is stored before init so that init can already read it. The pillar and the lift
    // are created with the extra work block as well; the default gives the plain one alone.
    static Task* Place(TaskFunc init, Vec3 at = {}, uint8_t blocks = kTaskWork) {
        Task* t = CreateTask(blocks, 3, init);
        t->work->position = at;
        init(t);
        return t;
    }
    static void Step(Task* t, int frames = 1) {
        for (int i = 0; i < frames; ++i) t->exec(t);
    }
    void StandOn(Task* object) {
        playerWork_.standingOn = object;
        player_->work->flags |= kPlayerOnGround;
    }
    Task* player_ = nullptr;
    PlayerWork playerWork_{};
};

// Follows the whole chain: the player on the pillar calls the train, the train's arrival camera
// sets the bridge going, and clearing the bridge's flag folds it again. The bridge carries both
// its folded and unfolded bits while it moves, so each movement is over when the bit of the end it
// left goes out.
TEST_F(TransportTest, TheBridgeUnfoldsFromTheArrivalCamerasFrame121In200AndFoldsBackAlike) {
    SetEventFlag(StationFlagOf(Character::Zibex));
    Task* pillar = Place(ObjStationInMain, {}, kTaskWork | kTaskExtWork);
    Task* train = Place(ObjMonorailInMain);
    Task* bridge = Place(ObjBridgeMain);
    Step(train); // set up, away
    ASSERT_EQ(bridge->work->flags & (kBridgeFolded | kBridgeUnfolded), kBridgeFolded);
    // The player calls the train at the pillar.
    StandOn(pillar->firstChild);
    for (int i = 0; i < 100 && GetEventFlag(kTrainCalledFlag) == 0; ++i) Step(pillar);
    ASSERT_EQ(GetEventFlag(kTrainCalledFlag), 1);
    Step(train); // pulls in: its arrival camera starts with the next frame
    // The step that pulled the train in is not counted, so the first pass of the loop is camera
    // frame 1 and the bridge must start on pass 121.
    int cameraFrames = 0;
    while ((bridge->work->flags & kBridgeUnfolded) == 0 && cameraFrames < 400) {
        // The train goes first so that the bridge sees the camera as it stands in this same frame.
        Step(train);
        Step(bridge);
        ++cameraFrames;
    }
    EXPECT_EQ(cameraFrames, 121);
    EXPECT_EQ(GetEventFlag(kBridgeOutFlag), 1);
    int frames = 0;
    // Only the bridge is stepped from here: once started, it needs nothing more from the train.
    while ((bridge->work->flags & kBridgeFolded) != 0 && frames < 400) {
        Step(bridge);
        ++frames;
    }
    EXPECT_EQ(frames, 200);
    EXPECT_EQ(bridge->work->workFloatA, kTransportLastFrame);
    // Out, its pieces are solid with it; its folded part no longer.
    player_->work->position.y = 75.0f;
    Step(bridge);
    EXPECT_EQ(bridge->work->flags & kFieldLive, 0);
    ASSERT_NE(bridge->firstChild, nullptr);
    for (Task* piece = bridge->firstChild; piece != nullptr; piece = piece->next)
        EXPECT_NE(piece->work->flags & kFieldLive, 0);

    ClearEventFlag(kBridgeOutFlag);
    // This step is left out of the count, which then covers the 200 frames of folding alone.
    Step(bridge); // flag seen: folding
    frames = 0;
    while ((bridge->work->flags & kBridgeUnfolded) != 0 && frames < 400) {
        Step(bridge);
        ++frames;
    }
    EXPECT_EQ(frames, 200);
    // One more step after the fold has ended, before the pieces are checked for being no longer
    // solid.
    Step(bridge);
    for (Task* piece = bridge->firstChild; piece != nullptr; piece = piece->next)
        EXPECT_EQ(piece->work->flags & kFieldLive, 0);
}

TEST_F(TransportTest, TheFoldedBridgeIsSolidOnlyForAPlayerBetweenHeights60And90) {
    Task* bridge = Place(ObjBridgeMain);
    // Both limits are exclusive: 60 and 90 themselves leave the bridge open, while 60.5 and 89.5
    // make it solid.
    const struct {
        float y;
        bool live;
    } rows[] = {{59.0f, false}, {60.0f, false}, {60.5f, true}, {89.5f, true}, {90.0f, false}, {120.0f, false}};
    for (const auto& r : rows) {
        player_->work->position.y = r.y;
        Step(bridge);
        EXPECT_EQ((bridge->work->flags & kFieldLive) != 0, r.live) << r.y;
    }
}

TEST_F(TransportTest, WithoutTheLiftFlagTheLiftIsNeitherSolidNorTaken) {
    Task* lift = Place(ObjGraxLiftMain, {100.0f, 0.0f, 0.0f}, kTaskWork | kTaskExtWork);
    player_->work->position = {100.0f, 0.0f, 0.0f};
    StandOn(lift);
    Step(lift, 30);
    EXPECT_EQ(lift->work->mode, kLiftWaiting);
    EXPECT_EQ(lift->work->flags & kFieldLive, 0);
    EXPECT_EQ(GetPlayerInputFlag(0), 1);
    // The flag is raised while the player already stands at the centre, and the very next step
    // takes him: the lift looks at the flag as it runs, not just when it is created.
    SetEventFlag(LiftFlagOf(Character::Zibex));
    Step(lift);
    EXPECT_EQ(lift->work->mode, kLiftRising);
    EXPECT_NE(lift->work->flags & kFieldLive, 0);
}

TEST_F(TransportTest, APlayerOnTheLiftOutsideItsRadiusTenIsNotTaken) {
    SetEventFlag(LiftFlagOf(Character::Zibex));
    Task* lift = Place(ObjGraxLiftMain, {100.0f, 0.0f, 0.0f}, kTaskWork | kTaskExtWork);
    // 11 from the lift's centre at x 100, just beyond its radius of 10; the later 105 is 5 away
    // and inside it.
    player_->work->position = {111.0f, 0.0f, 0.0f};
    StandOn(lift);
    Step(lift, 60);
    EXPECT_EQ(lift->work->mode, kLiftWaiting);
    EXPECT_EQ(GetPlayerInputFlag(0), 1) << "control stays with the player";
    // Inside the cylinder but not yet at the centre: control goes, the walk
    // to the centre starts, and the lift waits for it.
    player_->work->position = {105.0f, 0.0f, 0.0f};
    // Nothing moves the player here, since his task is never run, so he stays 5 from the centre
    // and the lift keeps waiting.
    Step(lift, 5);
    EXPECT_EQ(lift->work->mode, kLiftWaiting);
    EXPECT_EQ(GetPlayerInputFlag(0), 0);
}

TEST_F(TransportTest, TheLiftRisesForItsWholeActionAndLeadsToTheOutsideField) {
    struct Case {
        bool destination;
        int16_t act;
        int8_t entrance;
    };
    for (const Case c : {Case{false, 0, 3}, Case{true, 2, 0}}) {
        // Each case needs a fresh heap, task list and flags. Tearing down first keeps the calls
        // paired with the SetUp and TearDown that the test framework makes around the test.
        TearDown();
        SetUp();
        SetEventFlag(LiftFlagOf(Character::Zibex));
        if (c.destination) SetEventFlag(DestinationFlagOf(Character::Zibex));
        Task* lift = Place(ObjGraxLiftMain, {100.0f, 0.0f, 0.0f}, kTaskWork | kTaskExtWork);
        // About 0.7 from the centre, near enough to count as on it, so a single step starts the
        // rise without a walk.
        player_->work->position = {100.5f, 0.0f, 0.5f};
        StandOn(lift);
        Step(lift);
        ASSERT_EQ(lift->work->mode, kLiftRising);
        int frames = 0;
        // The step that started the rise is not counted: 333 steps of 0.3 make 99.9, and the 334th
        // passes 99.99.
        while (NextLevel == -1 && frames < 1000) {
            Step(lift);
            ++frames;
        }
        // 99.99 at 0.3 a frame.
        EXPECT_EQ(frames, 334);
        EXPECT_EQ(NextLevel, Level::SkarnholdOut);
        EXPECT_EQ(NextAct, c.act);
        EXPECT_EQ(GetEntrance(), c.entrance);
        EXPECT_EQ(GetPlayerInputFlag(0), 1) << "control back";
        Step(lift, 20);
        // The mode is a signed byte, so this end state is stored as -1 and reads 255 only through
        // the cast.
        EXPECT_EQ(static_cast<uint8_t>(lift->work->mode), 255) << "it never comes back down";
    }
}

} // namespace
