// The race: when the racer moves on to the next course point, by the
// approach action of the point he heads for; the commentary on the lead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "characters/effects/character_effects.h"
#include "characters/race/race.h"
#include "core/flow/game_state.h"
#include "core/task.h"
#include "core/ids.h"
#include "core/work.h"
#include "objects/object_movement.h"
#include "platform/sound/music.h"
#include "player/player_fixture.h"
#include "player/player_slots.h"
#include "zibex_fixture.h"

namespace {

CoursePoint CourseOf(uint32_t action) { return {action, 200.0f, 0.0f, 0.0f}; }

struct AdvanceCase {
    uint32_t flags;      // of the point the racer heads for
    Vec3 toEnd;          // from his body centre to it
    uint8_t request;     // his pending request code
    uint16_t taskFlags;
    int32_t playerIndex; // Torvy's nearest point
    int32_t hard;
    bool advances;
};

// The segment runs from point 1 (100, 0, 0) to point 2 (200, 0, 0).
const AdvanceCase kAdvanceCases[] = {
    {0, {-1.0f, 0.0f, 0.0f}, 0, 0, 1, 0, true},    // passed the end
    {0, {50.0f, 0.0f, 0.0f}, 0, 0, 1, 0, false},
    {0, {3.0f, 0.0f, 3.0f}, 0, 0, 1, 0, true},     // within 5
    {0, {3.0f, 10.0f, 0.0f}, 0, 0, 1, 0, false},   // 10 above: not within 5
    {6, {-1.0f, 0.0f, 0.0f}, 0, 0, 1, 0, true},
    {13, {3.0f, 0.0f, 0.0f}, 0, 0, 1, 0, true},
    {1, {3.0f, 10.0f, 0.0f}, 0, 0, 1, 0, true},    // flattened: within 5
    {3, {-10.0f, 0.0f, 0.0f}, 0, 0, 1, 0, false},  // passed, but only nearness counts
    {3, {3.0f, 0.0f, 0.0f}, 0, 0, 1, 0, true},
    {11, {3.0f, 3.0f, 0.0f}, 0, 0, 1, 0, true},
    {4, {0.0f, 0.0f, 5.0f}, 0, 0, 1, 0, true},     // not ahead any more
    {5, {1.0f, 0.0f, 0.0f}, 0, 0, 1, 0, false},
    {14, {-20.0f, 0.0f, 0.0f}, 0, 0, 1, 0, true},
    {15, {20.0f, 0.0f, 0.0f}, 0, 0, 1, 0, false},
    {7, {50.0f, 0.0f, 0.0f}, 25, 0, 1, 0, true},   // launched by a request
    {7, {50.0f, 0.0f, 0.0f}, 5, 0, 1, 0, false},
    {8, {50.0f, 0.0f, 0.0f}, 0, kPlayerRequestPending, 1, 0, true},
    {8, {50.0f, 0.0f, 0.0f}, 0, 0, 1, 0, false},
    {9, {3.0f, 10.0f, 0.0f}, 0, 0, 1, 0, true},
    {9, {6.0f, 0.0f, 0.0f}, 0, 0, 1, 0, false},
    {10, {50.0f, 0.0f, 0.0f}, 31, 0, 1, 0, true},
    {10, {50.0f, 0.0f, 0.0f}, 29, 0, 1, 0, false},
    {12, {50.0f, 0.0f, 0.0f}, 0, kPlayerOnGround, 1, 0, true},
    {12, {50.0f, 0.0f, 0.0f}, 0, 0, 1, 0, false},
    {16, {50.0f, 0.0f, 0.0f}, 0, 0, 1, 0, false},  // waits for the player
    {16, {50.0f, 0.0f, 0.0f}, 0, 0, 2, 0, true},   // the player is ahead
    {16, {50.0f, 0.0f, 0.0f}, 0, 0, 1, 1, true},   // the hard race never waits
    {17, {-1.0f, 0.0f, 0.0f}, 0, 0, 1, 0, true},
    {17, {50.0f, 0.0f, 0.0f}, 0, 0, 1, 0, false},
    {2, {-1.0f, 0.0f, 0.0f}, 0, 0, 1, 0, false},   // never by this test
    {18, {-1.0f, 0.0f, 0.0f}, 0, 0, 1, 0, false},
    {19, {-1.0f, 0.0f, 0.0f}, 0, 0, 1, 0, false},
};

TEST(Race, AdvanceByTheApproachAction) {
    PlayerWorld world;
    for (const AdvanceCase& c : kAdvanceCases) {
        SCOPED_TRACE(::testing::Message() << "action " << CourseAction(c.flags) << " to end " << c.toEnd.x << ","
                                          << c.toEnd.y << "," << c.toEnd.z);
        const CoursePoint points[5] = {{0, 0, 0, 0}, {0, 100, 0, 0}, CourseOf(c.flags), {0, 300, 0, 0}, {0, 400, 0, 0}};
        RaceCourses[0] = {points, 5};
        RaceController = RaceControllerState{};
        RaceController.kind = 0;
        RaceController.goalIndex = RaceController.lastIndex = 4;
        RaceController.playerIndex = c.playerIndex;
        RaceController.racerIndex = 1;
        RaceController.hard = c.hard;
        RaceSegment = RaceSegmentRecord{};
        RaceSegment.start = 1;
        RaceSegment.end = 2;
        RaceSegment.endFlags = c.flags;
        RaceSegment.toEnd = c.toEnd;
        RaceSegment.lengthSquared = 2500.0f;
        TaskWork racer{};
        racer.subMode = c.request;
        racer.flags = c.taskFlags;
        EXPECT_EQ(RaceAdvance(&racer), c.advances ? 1u : 0u);
        EXPECT_EQ(RaceSegment.start, c.advances ? 2 : 1);
    }
    RaceCourses[0] = {nullptr, 0};
}

TEST(Race, FarBehindTheRacerIsMovedOn) {
    PlayerWorld world;
    CoursePoint points[60];
    for (int i = 0; i < 60; ++i) points[i] = {0, 100.0f * static_cast<float>(i), 0.0f, 0.0f};
    RaceCourses[0] = {points, 60};
    for (int32_t hard : {0, 1}) {
        for (int32_t lead : {20, 21, 40, 41}) {
            RaceController = RaceControllerState{};
            RaceController.lastIndex = 59;
            RaceController.hard = hard;
            RaceController.playerIndex = 1 + lead;
            RaceSegment = RaceSegmentRecord{};
            RaceSegment.start = 1;
            RaceSegment.end = 2;
            RaceSegment.toEnd = {50.0f, 0.0f, 0.0f};
            TaskWork racer{};
            RaceAdvance(&racer);
            const bool warps = lead > (hard ? 20 : 40);
            EXPECT_EQ(RaceSegment.start, warps ? 2 : 1) << "hard " << hard << " lead " << lead;
        }
    }
    RaceCourses[0] = {nullptr, 0};
}

TEST(Race, CommentaryTakesASlotsSecondVoiceFirstAndRestsFor180Passes) {
    PlayerWorld world;
    CurrentLevel = Level::Gusteryn;
    RaceSetup(Character::Torvy, 1, Level::Tidemarl); // race on, commentary reset
    ASSERT_EQ(GetRaceState(), 0);
    RequestedVoice = -1;
    RaceCommentary(0, 0);
    EXPECT_EQ(RequestedVoice, -1);
    RaceCommentary(0, 1); // the opponent is off: slot 7
    EXPECT_EQ(RequestedVoice, 205);
    RequestedVoice = -1;
    // Torvy takes the lead at once: within the rest nothing is said.
    RaceCommentary(5, 1);
    EXPECT_EQ(RequestedVoice, -1);
    for (int i = 0; i < 177; ++i) RaceCommentary(5, 1);
    RaceCommentary(1, 5); // the opponent leads: slot 3, still resting
    EXPECT_EQ(RequestedVoice, -1);
    RaceCommentary(5, 1); // Torvy leads again after the rest: slot 2's second voice
    EXPECT_EQ(RequestedVoice, 209);
    for (int i = 0; i < 180; ++i) RaceCommentary(5, 1);
    RequestedVoice = -1;
    RaceCommentary(1, 5); // slot 3's first play: its second voice
    EXPECT_EQ(RequestedVoice, 211);
    for (int i = 0; i < 180; ++i) RaceCommentary(1, 5);
    RequestedVoice = -1;
    RaceCommentary(5, 1); // slot 2 again: now its first voice
    EXPECT_EQ(RequestedVoice, 208);
    // In the vehicle race the pairs are the other voices.
    RaceSetup(Character::Torvy, 1, Level::Tidemarl);
    CurrentLevel = Level::Rushvane;
    RaceCommentary(0, 1);
    EXPECT_EQ(RequestedVoice, 216);
}

TEST(Race, SetUpOnlyForTorvyInSlotOne) {
    PlayerWorld world;
    SetRaceState1();
    RaceSetup(Character::Zibex, 1, Level::Gusteryn);
    EXPECT_EQ(GetRaceState(), 1);
    RaceSetup(Character::Torvy, 0, Level::Gusteryn);
    EXPECT_EQ(GetRaceState(), 1);
    RaceSetup(Character::Torvy, 1, Level::Gusteryn);
    EXPECT_EQ(GetRaceState(), 0);
}

// The vehicle race on a straight course 50 up along x, the goal at 1000.
class VehicleRace {
public:
    explicit VehicleRace(const Vec3& torvyAt, bool hard = false) {
        for (int i = 0; i < 11; ++i) points_[i] = {0, 100.0f * static_cast<float>(i), 50.0f, 0.0f};
        RaceCourses[1] = {points_, 11};
        torvy_.position = torvyAt;
        PlayerTaskWorks[0] = &torvy_;
        CurrentLevel = Level::Rushvane;
        CurrentAct = 0;
        RaceSetup(Character::Torvy, 1, Level::Rushvane);
        RaceController.hard = hard ? 1 : 0;
        for (int list = 0; list < kTaskOrdinaryLists; ++list) {
            for (Task* t = TaskListHeads[list]; t; t = t->next) {
                if (t->exec == RaceVehicleTask) vehicle_ = t;
            }
        }
    }
    ~VehicleRace() {
        PlayerTaskWorks[0] = nullptr;
        RaceCourses[1] = {nullptr, 0};
    }
    void Pass() { RaceVehicleTask(vehicle_); }

    PlayerWorld world_;
    CoursePoint points_[11];
    TaskWork torvy_{};
    Task* vehicle_ = nullptr;
};

TEST(Race, TheVehicleFliesTheCourseToItsGoal) {
    for (const bool hard : {false, true}) {
        VehicleRace race({0.0f, 0.0f, 0.0f}, hard);
        ASSERT_NE(race.vehicle_, nullptr);
        const float top = hard ? 3.5f : 2.0f;
        int passes = 0;
        float furthest = 0.0f;
        while (GetRaceState() == 0 && passes < 2000) {
            race.Pass();
            ++passes;
            const Vec3& v = RaceVehicle.velocity;
            EXPECT_LE(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), top + 1e-4f);
            furthest = std::max(furthest, RaceVehicle.course.x);
            // It keeps to its course, bobbing 3 about it.
            EXPECT_NEAR(race.vehicle_->work->position.y, RaceVehicle.course.y, 3.0f + 1e-4f);
        }
        // It wins once within 150 of the goal; it takes at least the
        // distance at its top speed to get there.
        EXPECT_EQ(GetRaceState(), 2) << "hard " << hard;
        EXPECT_EQ(race.vehicle_->work->mode, 2);
        EXPECT_GE(passes, static_cast<int>((1000.0f - 150.0f) / top));
        EXPECT_GT(furthest, 850.0f);
        EXPECT_LT(furthest, 1000.0f);
        // The race is over: it stays where it is and only bobs.
        const Vec3 at = RaceVehicle.course;
        race.Pass();
        EXPECT_EQ(RaceVehicle.course.x, at.x);
        EXPECT_EQ(GetRaceState(), 2);
    }
}

TEST(Race, TorvyAtTheGoalWinsEvenBesideTheVehicle) {
    // The vehicle starts at the point nearest Torvy, the goal itself: both
    // are within reach in the same pass, and Torvy is judged first.
    VehicleRace race({1000.0f, 0.0f, 0.0f});
    race.Pass();
    EXPECT_EQ(GetRaceState(), 1);
    EXPECT_NEAR(RaceVehicle.course.x, 1000.0f, 1e-3f);
}

// The board race: Zibex in slot 1 on his board, which the controller makes
// on its set-up pass once he has taken his slot; the board keeps a motion
// record for the object step it takes when he leaves it.
TEST(Race, TheBoardRaceStartsWithZibexOnABoardThatHasItsMotionRecord) {
    ZibexCourse course; // the player in slot 0 on a floor at height 0
    const int16_t level = CurrentLevel, act = CurrentAct;
    CurrentLevel = Level::Glacimor;
    CurrentAct = 2;
    const CoursePoint points[3] = {{0, 0.0f, 0.0f, 50.0f}, {0, 0.0f, 0.0f, 150.0f}, {0, 0.0f, 0.0f, 250.0f}};
    RaceCourses[3] = {points, 3};
    RaceSetup(Character::Torvy, 1, Level::Glacimor);
    course.Pass(); // the racer takes slot 1
    ASSERT_NE(PlayerTaskWorks[1], nullptr);
    EXPECT_EQ(PlayerCharacterOf(PlayerTaskWorks[1]), Character::Zibex);
    std::vector<Task*> before;
    for (Task* t = TaskListHeads[2]; t; t = t->next) before.push_back(t);
    course.Pass(); // the controller's set-up
    Task* board = nullptr;
    for (Task* t = TaskListHeads[2]; t; t = t->next) {
        if (std::find(before.begin(), before.end(), t) == before.end()) board = t;
    }
    ASSERT_NE(board, nullptr) << "the controller made no board";
    EXPECT_EQ(board->work->objectWord, 1u);
    EXPECT_NE(board->motionWork, nullptr);
    // The racer stands 10 ahead of the player and 1 up.
    const Vec3& racer = PlayerTaskWorks[1]->position;
    const Vec3& player = PlayerTaskWorks[0]->position;
    EXPECT_NEAR(std::hypot(racer.x - player.x, racer.z - player.z), 10.0f, 1.0f);
    // He rides it: it keeps to his body centre.
    for (int pass = 0; pass < 20; ++pass) course.Pass();
    EXPECT_NEAR(board->work->position.x, racer.x, 1e-3f);
    EXPECT_NEAR(board->work->position.z, racer.z, 1e-3f);
    EXPECT_GT(board->work->position.y, racer.y + 5.22f + 0.1f);
    // Left behind, it drops to the floor and lies there (drawn 5.22 below
    // its point).
    FreeTask(PlayerTasks[1]);
    for (int pass = 0; pass < 20; ++pass) course.Pass();
    EXPECT_NEAR(board->work->position.y, 5.22f, 0.05f);
    EXPECT_NE(board->work->flags & kObjectOnGround, 0);
    RaceCourses[3] = {nullptr, 0};
    CurrentLevel = level;
    CurrentAct = act;
}

} // namespace
