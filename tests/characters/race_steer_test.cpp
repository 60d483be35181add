// The race controller's steering: the time-outs that start the racer's
// arc, one arc a pass at most, the slope stop that switches to the press
// action, the bounce sequence at the end of a course, and the Glacimor race
// that trial play with the mission flag leaves out.
#include <gtest/gtest.h>

#include <cmath>

#include "characters/race/race.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "frontend/missions/missions.h"
#include "player/player_fixture.h"
#include "player/player_slots.h"

namespace {

constexpr int kRacer = 1;

// A straight course along x on the floor, point i at (100 i, 0, 0); the
// racer heads from point 1 for point 2, whose flags the case gives.
class Steering {
public:
    explicit Steering(uint32_t endFlags) {
        for (int i = 0; i < 8; ++i) points_[i] = {0, 100.0f * static_cast<float>(i), 0.0f, 0.0f};
        points_[2].flags = endFlags;
        RaceCourses[0] = {points_, 8};
        RaceController = RaceControllerState{};
        RaceController.kind = 0;
        RaceController.goalIndex = RaceController.lastIndex = 7;
        RaceController.baseStrength = 0.6f;
        RaceController.playerIndex = 1;
        RaceController.racerIndex = 1;
        RaceSegment = RaceSegmentRecord{};
        RaceSegment.start = 1;
        RaceSegment.end = 2;
        RaceSegment.endFlags = endFlags;
        torvy_ = world_.Spawn(0, Character::Torvy, {0.0f, 0.0f, 0.0f});
        racerTask_ = world_.Spawn(kRacer, Character::Zibex, {150.0f, 0.0f, 0.0f});
    }
    ~Steering() { RaceCourses[0] = {nullptr, 0}; }

    TaskWork* racer() const { return racerTask_->work; }
    uint32_t action() const { return CourseAction(RaceSegment.endFlags); }

    // One controller pass as the controller runs it, the racer on the ground
    // or in the air.
    void Pass(bool grounded = true) {
        PlayerPads[kRacer].pressed = 0;
        PlayerPads[kRacer].held = 0;
        if (grounded) {
            racer()->flags |= kPlayerOnGround;
        } else {
            racer()->flags &= ~kPlayerGroundAny;
        }
        const Vec3 end{100.0f * static_cast<float>(RaceSegment.end), 0.0f, 0.0f};
        const Vec3& p = racer()->position;
        RaceSegment.toEnd = {end.x - p.x, end.y - p.y, end.z - p.z};
        RaceSegment.lengthSquared = RaceSegment.toEnd.x * RaceSegment.toEnd.x +
                                    RaceSegment.toEnd.y * RaceSegment.toEnd.y +
                                    RaceSegment.toEnd.z * RaceSegment.toEnd.z;
        RaceAdvance(racer());
        RaceController.racerIndex = RaceSegment.start;
        RaceSteer(racer());
    }

    PlayerWorld world_;
    CoursePoint points_[8];
    Task* torvy_ = nullptr;
    Task* racerTask_ = nullptr;
};

// Actions 9 and 14 (riding a path) steer by their stick preset and still
// time out: after 900 and 600 passes without reaching the point the racer
// jumps on his arc.
TEST(RaceSteering, PresetActionsTimeOutIntoTheArc) {
    struct Case {
        uint32_t action;
        bool onPath;
        int passes;
    };
    for (const Case k : {Case{9, false, 901}, Case{14, true, 601}}) {
        SCOPED_TRACE(k.action);
        Steering s(k.action | (1u << 30)); // preset: full left
        if (k.onPath) s.racer()->flags |= kPlayerAttached;
        int n = 0;
        while (s.action() == k.action && n < 2000) {
            s.Pass();
            ++n;
        }
        EXPECT_EQ(n, k.passes);
        EXPECT_EQ(s.action(), 19u) << "the time-out starts the arc";
        EXPECT_EQ(CourseAction(RaceSegment.savedFlags), k.action);
        EXPECT_EQ(s.racer()->subMode, 13) << "he curls up for the arc";
    }
}

// A racer stuck in one place when his action times out starts one arc,
// which comes back to the action he had.
TEST(RaceSteering, StuckAndTimedOutInOnePassStartOneArc) {
    Steering s(0);
    for (int i = 0; i < 130; ++i) RecordPlayerHistory(kRacer); // standing for 130 passes
    RaceController.stuckTimer = 420;
    s.Pass(); // the 421st pass in place: stuck and timed out at once
    ASSERT_EQ(s.action(), 19u);
    EXPECT_EQ(CourseAction(RaceSegment.savedFlags), 0u) << "the arc returns to action 0, not to the arc";
}

// On a 30-degree slope, his speed falling below 0.1 and his velocity
// nearly gone, the racer presses attack and switches to action 13, which
// holds attack for 61 passes and returns to the action he had.
TEST(RaceSteering, StoppedOnASlopeCurlsUpAndPressesOn) {
    for (const float degrees : {30.0f, 0.0f}) {
        SCOPED_TRACE(degrees);
        Steering s(0 | kCourseNoStuckCheck);
        PlayerWork* pw = PlayerWorks[kRacer];
        ASSERT_NE(pw, nullptr);
        const float a = degrees * 3.14159265f / 180.0f;
        pw->surfaceUp = {std::sin(a), std::cos(a), 0.0f};
        pw->localSpeed.x = 0.5f;
        s.Pass();
        EXPECT_EQ(s.action(), 0u) << "still moving";
        pw->localSpeed.x = 0.05f;
        PlayerMotion(PlayerMotionWorks[kRacer])->velocity = {0.05f, 0.0f, 0.0f};
        s.Pass();
        if (degrees == 0.0f) {
            EXPECT_EQ(s.action(), 0u) << "on flat ground the stop does not switch";
            continue;
        }
        ASSERT_EQ(s.action(), 13u);
        EXPECT_TRUE(PlayerPads[kRacer].pressed & ButtonRoleMasks[ButtonRole::Attack]);
        int held = 0;
        while (s.action() == 13u && held < 100) {
            s.Pass();
            held += (PlayerPads[kRacer].held & ButtonRoleMasks[ButtonRole::Attack]) ? 1 : 0;
        }
        EXPECT_EQ(held, 62);
        EXPECT_EQ(s.action(), 0u);
    }
}

// At an action-18 point while the race is on he jumps, and again 33 passes
// after each landing; the sixth jump is an arc to 45 above the point.
TEST(RaceSteering, BounceSequenceEndsInArcs) {
    Steering s(18);
    // A race set up for Torvy is on (outside a race stage it sets up nothing
    // else); the controller's record is the course's again.
    SetRaceState1();
    RaceSetup(Character::Torvy, 1, Level::Gusteryn);
    ASSERT_EQ(GetRaceState(), 0);
    RaceController.kind = 0;
    RaceController.goalIndex = RaceController.lastIndex = 7;
    int jumps = 0;
    int passes = 0;
    bool inAir = false;
    int airPasses = 0;
    while (RaceController.subState != 3 && passes < 1000) {
        s.Pass(!inAir);
        if (PlayerPads[kRacer].pressed & ButtonRoleMasks[ButtonRole::Jump]) {
            ++jumps;
            inAir = true;
            airPasses = 0;
        } else if (inAir && ++airPasses == 20) {
            inAir = false;
        }
        ++passes;
    }
    ASSERT_EQ(RaceController.subState, 3) << "no arc started";
    EXPECT_EQ(jumps, 6) << "the sixth jump is the arc";
    for (int i = 0; i < 60; ++i) s.Pass(false);
    EXPECT_NEAR(s.racer()->position.x, 200.0f, 0.01f);
    EXPECT_NEAR(s.racer()->position.y, 45.0f, 0.01f) << "the arc ends 45 above the point";
    EXPECT_EQ(RaceController.subState, 4);
}

// Glacimor act 2 has its race but in trial play with the mission flag set.
TEST(RaceSteering, GlacimorRaceLeftOutOnlyInTrialWithTheMissionFlag) {
    struct Case {
        GameModeId mode;
        uint8_t missionFlag;
        bool race;
    };
    for (const Case k : {Case{GameModeId::Trial, 1, false}, Case{GameModeId::Trial, 0, true},
                         Case{GameModeId::Mission, 1, true}, Case{GameModeId::StoryStage, 0, true}}) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(k.mode) << " flag " << int(k.missionFlag));
        PlayerWorld world;
        CoursePoint points[3] = {{0, 0, 0, 0}, {0, 100, 0, 0}, {0, 200, 0, 0}};
        RaceCourses[3] = {points, 3};
        GameMode = k.mode;
        MissionModeFlag = k.missionFlag;
        CurrentAct = 2;
        RaceSetup(Character::Torvy, 1, Level::Glacimor);
        int controllers = 0;
        for (Task* t = TaskListHeads[0]; t; t = t->next) controllers += t->exec == RaceControllerTask ? 1 : 0;
        EXPECT_EQ(controllers, k.race ? 1 : 0);
        DestroyAllTasks();
        RaceCourses[3] = {nullptr, 0};
    }
    GameMode = GameModeId::Start;
    MissionModeFlag = 0;
    CurrentAct = 0;
}

} // namespace
