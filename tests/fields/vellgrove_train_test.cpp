// The station's train: shut without the character's service, opening over
// 14 frames once it runs, closing on a passenger who stays, reopening when
// he steps out, leaving for Orlumbra; and the announcer's once-per-visit
// greeting.
#include "core/ids.h"
#include "fields/orlumbra/train.h"
#include "fields/vellgrove/train.h"
#include "player/collision/collision_info.h"
#include "tests/fields/vellgrove_fixture.h"

namespace {

constexpr uint16_t kTrain = 22;
constexpr int kZibexService = 161;

class StationTrainTest : public VellgroveTest {
  protected:
    void SetUp() override {
        VellgroveTest::SetUp();
        CurrentAct = 1;
        ClearEventFlag(kZibexService);
        StationAnnouncementPlayed = 0;
    }
    void TearDown() override {
        ClearEventFlag(kZibexService);
        StationAnnouncementPlayed = 0;
        VellgroveTest::TearDown();
    }
    // The middle car's doorway spot, inside its boarding box.
    static Vec3 Inside(Task* train) {
        return {train->work->position.x, train->work->position.y + 2.0f, train->work->position.z + 5.0f};
    }
    static int8_t Mode(Task* train) { return train->work->mode; }
    static Task* Car(Task* train, int index) {
        for (Task* c = train->firstChild; c != nullptr; c = c->next) {
            if (TrainCarIndex(c->work) == index) return c;
        }
        return nullptr;
    }
};

// Shut without the service: the whole doors block. Once the flag is raised
// the doors open in 14 frames (0.5 a frame to 7).
TEST_F(StationTrainTest, WithoutServiceTheTrainStandsShutAndOpensOnceTheFlagIsRaised) {
    Task* train = Spawn(kTrain, {0, 0, 0}, {0, 0, 300});
    ASSERT_NE(train, nullptr);
    RunAllTasks(); // the cars start
    RunAllTasks(); // and fit their doors
    EXPECT_EQ(Mode(train), kStationShut);
    Task* car = Car(train, 0);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(GetCollisionEntry(car->work, 4)->flags & 0x10, 0u) << "a whole door blocks";
    EXPECT_NE(GetCollisionEntry(car->work, 0)->flags & 0x10, 0u);
    SetEventFlag(kZibexService);
    RunAllTasks(); // the service is seen
    EXPECT_EQ(Mode(train), kStationOpening);
    EXPECT_EQ(RunUntil([&] { return Mode(train) == kStationOpened; }, 50),
              static_cast<int>(kTrainDoorLastFrame / 0.5f));
    EXPECT_FLOAT_EQ(TrainDoorFrame(train->work), kTrainDoorLastFrame);
    // The panels stand 1.8 x 7 apart from their shut places.
    EXPECT_FLOAT_EQ(GetCollisionEntry(car->work, 0)->centre.x, 35.75f - 1.8f * 7.0f);
    EXPECT_FLOAT_EQ(GetCollisionEntry(car->work, 1)->centre.x, 44.25f + 1.8f * 7.0f);
}

// A passenger who stays is shut in and carried off to Orlumbra's act 0,
// entrance 0; one who steps out while the doors close makes them reopen.
TEST_F(StationTrainTest, APassengerWhoStaysIsTakenToOrlumbraAndOneWhoLeavesReopensTheDoors) {
    SetEventFlag(kZibexService);
    Task* train = Spawn(kTrain, {0, 0, 0}, {0, 0, 300});
    ASSERT_NE(train, nullptr);
    RunAllTasks();
    ASSERT_EQ(Mode(train), kStationOpen);
    MovePlayer(Inside(train));
    ASSERT_GT(RunUntil([&] { return Mode(train) == kStationClosing; }, 5), 0);
    RunUntil([] { return false; }, 10);
    ASSERT_EQ(Mode(train), kStationClosing);
    MovePlayer({0, 0, 300});
    ASSERT_GT(RunUntil([&] { return Mode(train) == kStationReopening; }, 3), 0);
    ASSERT_GT(RunUntil([&] { return Mode(train) == kStationOpen; }, 40), 0);
    EXPECT_FLOAT_EQ(TrainDoorFrame(train->work), kTrainDoorLastFrame);

    MovePlayer(Inside(train));
    ASSERT_GT(RunUntil([&] { return Mode(train) == kStationDeparting; }, 200), 0);
    EXPECT_EQ(NextLevel, -1);
    EXPECT_EQ(RunUntil([] { return NextLevel != -1; }, 200), 130);
    EXPECT_EQ(NextLevel, Level::Orlumbra);
    EXPECT_EQ(NextAct, 0);
    EXPECT_EQ(GetEntrance(), 0);
}

// The announcer speaks once, 61 frames into a visit, unless the player
// comes within 100 first; leaving the act lets the next visit announce.
TEST_F(StationTrainTest, NoAnnouncementToAPlayerNearTheTrain) {
    Task* train = Spawn(kTrain, {0, 0, 0}, {0, 0, 50});
    ASSERT_NE(train, nullptr);
    RunUntil([] { return false; }, 100);
    EXPECT_EQ(StationAnnouncementPlayed, 0) << "within 100: no announcement";
}

TEST_F(StationTrainTest, TheAnnouncementWaitsSixtyFramesAndEndsWithTheAct) {
    Task* train = Spawn(kTrain, {0, 0, 0}, {0, 0, 300});
    ASSERT_NE(train, nullptr);
    const int at = RunUntil([] { return StationAnnouncementPlayed == 1; }, 100);
    EXPECT_GE(at, 60);
    EXPECT_LE(at, 63); // the announcer starts with the train's first pass
    CurrentAct = 2;
    RunAllTasks();
    EXPECT_EQ(StationAnnouncementPlayed, 0) << "the next visit announces again";
}

} // namespace
