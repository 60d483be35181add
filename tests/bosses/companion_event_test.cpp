// The robot as an actor of a scene: a script makes it in player slot 2 and
// asks it to throw its arm at a point, as the story's scripts do, on a flat
// floor at height 0 with player 0 standing on it.
#include <cmath>

#include "bosses/robots/companion/companion.h"
#include "events/event_calls.h"
#include "events/event_runtime.h"
#include "events/player_control.h"
#include "player/player_slots.h"
#include "tests/events/event_fixture.h"

namespace {

using evtest::EventTest;

constexpr int32_t kEventNumber = 0x51;
constexpr Vec3 kPlayerAt{0.0f, 0.0f, -40.0f};
constexpr Vec3 kRobotAt{0.0f, 12.0f, 40.0f};

void (*SceneBody)() = nullptr;
// A scene marks itself running first, as the story's scripts do.
void BodyScript(int32_t mode) {
    if (mode != EventMode::Play || SceneBody == nullptr) return;
    EV_SetRunning();
    SceneBody();
}
const EventHeader kBodyEvent = {BodyScript, nullptr};

// What the scene saw, for the test to check after it.
struct SceneLog {
    int32_t firstAnswer, secondAnswer, laterAnswer;
    int32_t statusSeen[8];
    int8_t stateAtEnd;
    Vec3 target;
};
SceneLog Log;

Task* Robot() { return EV_GetPlayer(2); }

void WatchPasses(int n) {
    for (int i = 0; i < n; ++i) {
        EV_Wait(1);
        if (Graxrob.armStatus >= 0 && Graxrob.armStatus < 8) Log.statusSeen[Graxrob.armStatus] = 1;
    }
    if (Robot() != nullptr) Log.stateAtEnd = Robot()->work->mode;
}

// Makes the robot and asks for one throw at Log.target; a second request at
// once and one after the throw.
void ThrowScene() {
    CreateEventGraxrob(2, kRobotAt.x, kRobotAt.y, kRobotAt.z, 0);
    EV_Wait(3);
    Log.firstAnswer = SetGraxrobArmTarget(&Log.target);
    Log.secondAnswer = SetGraxrobArmTarget(&Log.target);
    WatchPasses(400);
    Log.laterAnswer = SetGraxrobArmTarget(&Log.target);
    EV_RemovePlayer(2);
}

// The target is the hand point itself, taken where the robot stands.
void HandScene() {
    CreateEventGraxrob(2, kRobotAt.x, kRobotAt.y, kRobotAt.z, 0);
    EV_Wait(3);
    UpdateGraxrobHandPosition(Robot());
    Log.target = Graxrob.hand;
    Log.firstAnswer = SetGraxrobArmTarget(&Log.target);
    WatchPasses(200);
    EV_RemovePlayer(2);
}

class CompanionEventTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        BindGraxrobData();
        Graxrob = {};
        Log = {};
        Log.stateAtEnd = -1;
    }
    void RunScene(void (*body)()) {
        evtest::FlatFloor floor(0.0f, kPlayerAt.x, kPlayerAt.z);
        SceneBody = body;
        StartScript(kEventNumber, &kBodyEvent);
        ASSERT_TRUE(FinishScene(3000));
        SceneBody = nullptr;
    }
};

// Aimed at the player, the head reaches her (status 4), the arm comes home
// (7) and the robot stands again; only the first request of the robot is
// taken, also after its throw.
TEST_F(CompanionEventTest, OneThrowPerRobotThatReachesThePlayer) {
    Log.target = {kPlayerAt.x, kPlayerAt.y + 5.0f, kPlayerAt.z};
    RunScene(ThrowScene);
    EXPECT_EQ(Log.firstAnswer, 1);
    EXPECT_EQ(Log.secondAnswer, 0);
    EXPECT_EQ(Log.laterAnswer, 0);
    EXPECT_EQ(Log.statusSeen[kArmReachedPlayer], 1);
    EXPECT_EQ(Log.statusSeen[kArmHome], 1);
    EXPECT_EQ(Log.stateAtEnd, 5);
}

// A point past the player: the head flies by it and gives up (status 5 or
// 6), and the arm still comes home.
TEST_F(CompanionEventTest, AnArmThatMissesGivesUpAndComesHome) {
    Log.target = {60.0f, 5.0f, -40.0f};
    RunScene(ThrowScene);
    EXPECT_EQ(Log.statusSeen[kArmReachedPlayer], 0);
    EXPECT_TRUE(Log.statusSeen[kArmPassedTarget] == 1 || Log.statusSeen[kArmTooFar] == 1);
    EXPECT_EQ(Log.statusSeen[kArmHome], 1);
}

// On the hand, the arm is not thrown (status 1) and the robot keeps its
// wind-up state until the scene removes it.
TEST_F(CompanionEventTest, AnArmAimedAtTheHandIsNotThrown) {
    RunScene(HandScene);
    EXPECT_EQ(Log.firstAnswer, 1);
    EXPECT_EQ(Log.statusSeen[kArmLaunchFailed], 1);
    EXPECT_EQ(Log.statusSeen[kArmFlyingOut], 0);
    EXPECT_EQ(Log.stateAtEnd, 18);
}

} // namespace
