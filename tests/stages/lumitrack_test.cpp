// The cart race: times in hundredths and packed, the countdown, laps and
// zones (driving backwards over the goal too), the finish with its time
// slots, the start boost, the finish menu, and the result screen's record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/draw/late_draw.h"
#include "core/task.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "player/camera/camera.h"
#include "player/land/ground_cache.h"
#include "stages/common/box_models.h"
#include "frontend/progress/emblems.h"
#include "frontend/result_fixture.h"
#include "objects/object_descriptors.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "objects/object_lists.h"
#include "stages/lumifair/cart/cart.h"
#include "stages/lumifair/space_zone.h"
#include "stages/lumitrack/lumitrack.h"
#include "stages/stage_object_fixture.h"

namespace {

// The division drops its remainder before the rounding. One frame gives 16 thousandths and so 2,
// two give 33 and so 3, and 5399 give 89983 and so 8998. Nothing is capped here: 360000 frames
// come out as a full 600000, and the limit is applied when a time is packed.
TEST(LumitrackTime, FramesBecomeHundredthsRoundedOnTheLastDigit) {
    // frames x 1000 / 60 in thousandths, then tenths of that rounded half up.
    struct Case {
        int32_t frames, hundredths;
    } cases[] = {{0, 0},     {1, 2},     {2, 3},       {3, 5},           {59, 98},
                 {60, 100},  {61, 102},  {3600, 6000}, {360000, 600000}, {5399, 8998}};
    for (const Case& c : cases) EXPECT_EQ(FramesToHundredths(c.frames), c.hundredths) << c.frames;
}

// The sign byte is 0 for zero, 1 for a positive and 0xFF for a negative time, and the other bytes
// hold the magnitude. 12345 is two minutes (12000) and 345 more, so 3 seconds 45. The limit 599999
// applies to the magnitude, so -700000 keeps its sign and stops at the same digits.
TEST(LumitrackTime, PackedTimesCarryTheirSignAndStopAt99_59_99) {
    struct Case {
        int32_t hundredths;
        CartRaceTime t;
    } cases[] = {
        {0, {0, 0, 0, 0}},           {12345, {1, 2, 3, 45}},       {-150, {0xFF, 0, 1, 50}},
        {599999, {1, 99, 59, 99}},   {600000, {1, 99, 59, 99}},    {-700000, {0xFF, 99, 59, 99}},
        {6000, {1, 1, 0, 0}},        {99, {1, 0, 0, 99}},
    };
    for (const Case& c : cases) {
        const CartRaceTime t = PackRaceTime(c.hundredths);
        EXPECT_EQ(t.sign, c.t.sign) << c.hundredths;
        EXPECT_EQ(t.minutes, c.t.minutes) << c.hundredths;
        EXPECT_EQ(t.seconds, c.t.seconds) << c.hundredths;
        EXPECT_EQ(t.hundredths, c.t.hundredths) << c.hundredths;
    }
}

// Minutes above 99 and seconds above 59 stop at those limits, while hundredths bytes of 150 and
// 0x80 count as 0 instead of 99. So 120, 70, 150 reads as 599900, and 1, 2, 3 as 6000 + 200 + 3.
TEST(LumitrackTime, RecordTimesAreClampedAsTheyAreRead) {
    struct Case {
        uint8_t bytes[3];
        int32_t hundredths;
    } cases[] = {{{1, 2, 3}, 6203}, {{120, 70, 150}, (99 * 60 + 59) * 100}, {{0, 0, 0x80}, 0}, {{0, 5, 99}, 599}};
    for (const Case& c : cases) EXPECT_EQ(CartRaceRecordTime(c.bytes), c.hundredths);
}

TEST(LumitrackTime, AStartPressUpToTwoFramesEarlyBoosts) {
    struct Case {
        uint32_t d;
        float boost, fade;
    } cases[] = {{0, 0.1f, 0.3f}, {1, 0.06f, 0.2f}, {2, 0.03f, 0.1f}, {3, 0.0f, 0.0f}, {200, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        // Both outputs start at -1, a value the function does not give in these cases, so the rows
        // that expect 0 also prove that it writes them when there is no boost.
        float boost = -1.0f, fade = -1.0f;
        CartRaceStartBoost(c.d, &boost, &fade);
        EXPECT_EQ(boost, c.boost) << c.d;
        EXPECT_EQ(fade, c.fade) << c.d;
    }
}

// The race's list names the tunnel's members the fair places, under the
// race's own names: its blinking panel is "ARROW". Only the group ring has
// no routine yet.
TEST(LumitrackObjectList, TheTunnelsMembersAreListedWithTheirRoutines) {
    const ObjectList* list = LumitrackObjectLists.acts[0];
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 41u);
    // The six acts share one list by pointer, so a change to an entry reaches all of them.
    for (int act = 1; act < 6; ++act) EXPECT_EQ(LumitrackObjectLists.acts[act], list) << act;
    const struct {
        const char* name;
        TaskFunc routine;
    } members[] = {
        {"ARROW", ObjPanel},           {"O ARCH 1", ObjArch1},         {"O ARCH 2", ObjArch2},
        {"O LIGHT 1", ObjLight1},      {"O LIGHT 2", ObjLight2},       {"O METEORITE 1", ObjMeteorite1},
        {"O METEORITE 2", ObjMeteorite2}, {"O METEORITE 3", ObjMeteorite3}, {"O PLANET 1", ObjPlanet1},
        {"O PLANET 2", ObjPlanet2},    {"O PLANET 3", ObjPlanet3},     {"O POLE", ObjPole},
        {"O ROCKET", ObjRocket},       {"O SATELLITE", ObjSatellite},  {"O SHIP", ObjShip},
    };
    for (const auto& m : members) {
        const ObjectListEntry* found = nullptr;
        for (uint32_t i = 0; i < list->count; ++i) {
            // The names are C strings, so they are compared by content through string_view;
            // comparing the pointers would depend on where the literals are stored.
            if (std::string_view(list->entries[i].name) == m.name) found = &list->entries[i];
        }
        ASSERT_NE(found, nullptr) << m.name;
        EXPECT_EQ(found->main, m.routine) << m.name;
        EXPECT_NE(found->spawnFlags & kSpawnOwnRange, 0) << m.name;
    }
    // Every kind of the list has its routine.
    for (uint32_t i = 0; i < list->count; ++i) EXPECT_NE(list->entries[i].main, nullptr) << list->entries[i].name;
}

// Makes one race timer and lets the tests drive it by direct calls. The cart and race globals are
// cleared first, since finish flags and times would otherwise carry over from the test before.
class LumitrackRace : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Lumitrack;
        CurrentAct = 0;
        CartState = {};
        CartRace = {};
        ResetCollisionLists();
        timer_ = CreateCartRaceTimer();
        ASSERT_NE(timer_, nullptr);
    }
    void TearDown() override {
        CartState = {};
        ResetCollisionLists();
        StageObjectTest::TearDown();
        // Destroying the tasks must also clear the global pointer to the timer. The test without a
        // timer relies on this, as do the readers that return 0 when there is none.
        EXPECT_EQ(CartRaceTimerTask, nullptr);
    }
    // Dereferences without a check, so it is valid only while the timer task lives.
    CartRaceTimer& T() { return *GetCartRaceTimer(); }
    void Run(int frames) {
        for (int f = 0; f < frames; ++f) CartRaceTimerMain(timer_);
    }
    // Skips the countdown by writing what its end leaves behind: the racing state and step 4. The
    // lap stays at -1 and the last zone at kZoneNext, as the timer was created.
    void Racing() {
        T().state = kRaceRacing;
        T().step = 4;
    }
    // Drives n frames and then through the zones.
    void Cross(std::initializer_list<uint8_t> zones, int frames = 0) {
        Run(frames);
        // The zones follow one another with no frame between them, so they share the same total
        // time.
        for (uint8_t z : zones) CartRaceZoneCrossed(z);
    }
    Task* timer_ = nullptr;
};

// A plain TEST without the fixture, so no timer exists. A zone crossing must simply return here,
// since there is no lap or state to change.
TEST(LumitrackNoTimer, ReadersGiveZeroAndTheCountdownDoesNotStart) {
    ASSERT_EQ(GetCartRaceTimer(), nullptr);
    EXPECT_EQ(GetCartRaceState(), 0);
    EXPECT_EQ(GetCartRaceStep(), 0);
    EXPECT_EQ(StartCartRaceCountdown(), 0);
    CartRaceZoneCrossed(kZoneGoal); // nothing to count
}

// Every act runs the one loop; a cart cutting into an infield corner is put
// back on the corner in each of them.
TEST_F(LumitrackRace, EveryActKeepsCartsOutOfTheInfieldCorners) {
    for (int16_t act = 0; act < 3; ++act) {
        SCOPED_TRACE(act);
        CurrentAct = act;
        // Sets CartRaceWalls for the current act, so it has to run again after each change of act
        // and before the walls are read.
        PrepareCartRoutes();
        ASSERT_NE(CartRaceWalls, nullptr);
        const CartRaceWall corner = CartRaceWalls[0];
        ASSERT_NE(corner.x, 0.0f) << "the act has walls";
        // The point lies two steps of the wall's direction away from its corner. The clamp has to
        // bring x and z back to the corner exactly, which is why they are compared without a
        // tolerance.
        Vec3 cut{corner.x + 2.0f * corner.dx, corner.y, corner.z + 2.0f * corner.dz};
        ClampCartToRaceWalls(&cut);
        EXPECT_EQ(cut.x, corner.x);
        EXPECT_EQ(cut.z, corner.z);
    }
}

TEST_F(LumitrackRace, TheRaceStartMakesOneStartBoostTask) {
    Task* level = CreateTask(kTaskWork, 1, CartRaceLevelEntry);
    ASSERT_NE(level, nullptr);
    level->exec(level);
    int boosts = 0;
    // The boost task is looked for in list 3 and counted by its routine, because a second one
    // would apply the start boost twice.
    for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next) boosts += t->exec == CartRaceStartBoostTask ? 1 : 0;
    EXPECT_EQ(boosts, 1) << "one task applies the start boost";
}

TEST_F(LumitrackRace, CountdownStepsEverySecondAndReleasesThePlayerOnGreen) {
    EXPECT_EQ(GetCartRaceState(), kRaceReady);
    // The lap starts at -1 so that the first goal crossing gives 0, and the last zone starts as
    // kZoneNext so that this crossing counts as a forward one.
    EXPECT_EQ(T().lap, -1);
    EXPECT_EQ(T().lastZone, kZoneNext);
    // The flag is cleared by hand, so the 1 at the end can only come from the countdown releasing
    // the player.
    ClearPlayerInputFlag(0);
    ASSERT_EQ(StartCartRaceCountdown(), 1);
    EXPECT_EQ(StartCartRaceCountdown(), 0); // only from ready
    Run(59);
    EXPECT_EQ(GetCartRaceStep(), 0);
    Run(1);
    EXPECT_EQ(GetCartRaceStep(), 1);
    // 60 frames a step: the first step comes at frame 60, and after 239 the state is still the
    // countdown. Frame 240 brings step 4, the racing state and the player's input in a single
    // call.
    Run(179);
    EXPECT_EQ(GetCartRaceState(), kRaceCountdown);
    EXPECT_EQ(GetPlayerInputFlag(0), 0);
    Run(1);
    EXPECT_EQ(GetCartRaceStep(), 4);
    EXPECT_EQ(GetCartRaceState(), kRaceRacing);
    EXPECT_EQ(GetPlayerInputFlag(0), 1);
    Run(10);
    // Exactly 10, so the 240 frames of the countdown are not part of the race time.
    EXPECT_EQ(T().totalFrames, 10);
}

TEST_F(LumitrackRace, TheFirstGoalOnlyStartsCountingAndThreeMoreLapsFinish) {
    Racing();
    // Thirty frames pass before the line is crossed. They stay in the total, so the first split
    // below is 30 + 600 + 600 = 1230 frames, or 2050 hundredths.
    Cross({kZoneGoal}, 30);
    EXPECT_EQ(T().lap, 0);
    EXPECT_EQ(T().recordedLap, 0);
    EXPECT_EQ(T().state, kRaceRacing);
    // Round the course: previous then next zones raise the progress step.
    Cross({kZonePrevious, kZoneNext}, 600);
    EXPECT_EQ(T().step, 5);
    Cross({kZoneGoal}, 600);
    EXPECT_EQ(T().lap, 1);
    EXPECT_EQ(T().recordedLap, 1);
    EXPECT_EQ(T().state, kRaceLapDone);
    EXPECT_EQ(T().splits[0], FramesToHundredths(1230));
    // The lap-done state lasts 180 frames, and the clock goes on during it: the second split is
    // 1230 + 180 + 1000 = 2410 frames.
    Run(180);
    EXPECT_EQ(T().state, kRaceRacing);
    Cross({kZonePrevious, kZoneNext, kZoneGoal}, 1000);
    EXPECT_EQ(T().lap, 2);
    EXPECT_EQ(T().splits[1], FramesToHundredths(2410));
    EXPECT_EQ(CartState.raceFinished, 0);
    Cross({kZonePrevious, kZoneNext, kZoneGoal}, 900);
    EXPECT_EQ(T().lap, 3);
    EXPECT_EQ(T().state, kRaceFinished);
    EXPECT_EQ(T().splits[2], FramesToHundredths(3310));
    EXPECT_EQ(CartState.raceFinished, 1);
    // The time slots the result screen reads.
    const int32_t s[3] = {FramesToHundredths(1230), FramesToHundredths(2410), FramesToHundredths(3310)};
    const CartRaceTime total = GetCartRaceTotalTimeDigits();
    const CartRaceTime expect = PackRaceTime(s[2]);
    EXPECT_EQ(total.minutes, expect.minutes);
    EXPECT_EQ(total.seconds, expect.seconds);
    EXPECT_EQ(total.hundredths, expect.hundredths);
    EXPECT_EQ(GetCartRaceTimerDigits(0).seconds, PackRaceTime(s[0]).seconds);
    EXPECT_EQ(GetCartRaceTimerDigits(0).hundredths, PackRaceTime(s[0]).hundredths);
    // Lap 1 is its own frame count; later laps are differences of the splits.
    const int32_t laps[3] = {FramesToHundredths(T().lapFrames[0]), s[1] - s[0], s[2] - s[1]};
    for (int i = 0; i < 3; ++i) {
        const CartRaceTime t = GetCartRaceLapTimeDigits(i);
        EXPECT_EQ(t.seconds * 100 + t.hundredths + t.minutes * 6000, laps[i]) << i;
    }
    // The finished race goes over after 180 frames; no more laps are counted.
    Run(180);
    EXPECT_EQ(T().state, kRaceOver);
    // A full and correct round after the race is over still leaves the lap at 3.
    Cross({kZonePrevious, kZoneNext, kZoneGoal});
    EXPECT_EQ(T().lap, 3);
}

TEST_F(LumitrackRace, DrivingBackOverTheGoalTakesTheLapAwayAndCountsItAgainWithoutASecondSplit) {
    Racing();
    Cross({kZoneGoal, kZonePrevious, kZoneNext}, 10);
    Cross({kZoneGoal}, 100);
    ASSERT_EQ(T().lap, 1);
    const int32_t split = T().splits[0];
    // Backwards: over the goal and through the zone before it.
    Cross({kZoneGoal, kZoneNext}, 50);
    EXPECT_EQ(T().lap, 0);
    EXPECT_EQ(T().recordedLap, 1);
    // Forwards again over the goal: the lap counts, the split stays.
    T().state = kRaceRacing;
    Cross({kZoneGoal}, 50);
    EXPECT_EQ(T().lap, 1);
    EXPECT_EQ(T().splits[0], split);
    EXPECT_EQ(T().splits[1], 0);
    EXPECT_EQ(T().state, kRaceRacing);
}

TEST_F(LumitrackRace, ZonesOutOfOrderCountNothing) {
    Racing();
    struct Case {
        // The zones are driven after one forward goal crossing, so a row begins at lap 0 and step
        // 4. The step rises when next follows previous and falls when previous follows next; the
        // same zone twice changes nothing.
        std::initializer_list<uint8_t> zones;
        int8_t lap;
        uint8_t step;
    } cases[] = {
        {{kZoneGoal, kZoneGoal}, 0, 4},                    // the goal twice without a next zone
        {{kZonePrevious, kZonePrevious, kZoneNext}, 0, 5}, // one step for a previous-next pair
        {{kZonePrevious, kZoneNext, kZonePrevious}, 0, 4}, // back through the pair: the step drops again
        {{kZonePrevious, kZoneNext, kZonePrevious, kZonePrevious}, 0, 4},
        {{kZoneNext}, -1, 4},                              // backwards over the goal at the start
    };
    for (const Case& c : cases) {
        // The rows share one timer, so lap, recorded lap, step and last zone are reset before each
        // of them.
        T().lap = -1;
        T().recordedLap = 0;
        T().step = 4;
        T().lastZone = kZoneNext;
        CartRaceZoneCrossed(kZoneGoal);
        Cross(c.zones);
        EXPECT_EQ(T().lap, c.lap);
        EXPECT_EQ(T().step, c.step);
    }
}

TEST_F(LumitrackRace, ASplitAtTheCapGivesTheLapItsOwnFrames) {
    Racing();
    Cross({kZoneGoal, kZonePrevious, kZoneNext, kZoneGoal, kZonePrevious, kZoneNext, kZoneGoal, kZonePrevious,
           kZoneNext});
    // With the total at its cap, the difference between two splits no longer measures the lap. The
    // lap's own counter is used instead: 1234 frames give 20566 thousandths and so 2057
    // hundredths.
    T().totalFrames = kCartRaceFrameCap;
    T().lapFrames[2] = 1234;
    CartRaceZoneCrossed(kZoneGoal);
    ASSERT_EQ(T().state, kRaceFinished);
    const CartRaceTime t = GetCartRaceLapTimeDigits(2);
    EXPECT_EQ(t.minutes * 6000 + t.seconds * 100 + t.hundredths, FramesToHundredths(1234));
    EXPECT_EQ(GetCartRaceTotalTimeDigits().minutes, 99);
}

// Rolling back over the next zone and on over the goal after the finish
// neither takes a lap off nor finishes the race a second time.
TEST_F(LumitrackRace, AFinishedRaceCountsNoMoreLaps) {
    Racing();
    Cross({kZoneGoal, kZonePrevious, kZoneNext, kZoneGoal, kZonePrevious, kZoneNext, kZoneGoal, kZonePrevious,
           kZoneNext, kZoneGoal});
    ASSERT_EQ(T().state, kRaceFinished);
    // Ten frames move the finish timer away from its starting value. If the crossings below began
    // the finish again, the timer would go back and the comparison would fail.
    Run(10);
    const int16_t timer = T().timer;
    Cross({kZoneNext, kZoneGoal});
    EXPECT_EQ(T().lap, 3);
    EXPECT_EQ(T().state, kRaceFinished);
    EXPECT_EQ(T().timer, timer) << "the finish did not start over";
}

// Each choice gets a new finish task, which is stepped by hand through its modes: the wait, the
// result screen, the menu and the level change.
TEST_F(LumitrackRace, TheFinishMenuComesAfterTheResultScreenAndAsksForTheChoice) {
    for (int choice : {0, 1}) {
        // The level change is a global, so the kind chosen in the first round has to be cleared
        // before the second.
        LevelChangeKind = 0;
        Task* finish = CreateTask(kTaskWork, 3, CartRaceFinishTask);
        CartRace.finishFrames = 0;
        // Mode 0 lasts through 180 calls. The two calls after it leave the wait and create the
        // result screen's task.
        for (int f = 0; f < 180; ++f) CartRaceFinishTask(finish);
        EXPECT_EQ(finish->work->mode, 0);
        CartRaceFinishTask(finish);
        CartRaceFinishTask(finish);
        EXPECT_NE(CartRace.resultTask, nullptr);
        // The result task is destroyed so that it cannot report by itself. The finish task still
        // waits through 500 calls in mode 2, which shows that it goes by the done signal and not
        // by whether that task is alive.
        DestroyTask(CartRace.resultTask);
        // It waits for the result screen however long it takes.
        for (int f = 0; f < 500; ++f) CartRaceFinishTask(finish);
        EXPECT_EQ(finish->work->mode, 2);
        SetCartRaceDone();
        for (int f = 0; f < 3; ++f) CartRaceFinishTask(finish);
        ASSERT_EQ(finish->work->mode, 4);
        EXPECT_EQ(CartRace.cursor, 0);
        // 0x80 moves the cursor to 1, while 0x40 leaves it at 0. Moving must not yet choose
        // anything, so LevelChangeKind is still 0 after this call.
        DirectionPressed[0] = choice ? 0x80 : 0x40;
        CartRaceFinishTask(finish);
        EXPECT_EQ(CartRace.cursor, choice);
        EXPECT_EQ(LevelChangeKind, 0);
        DirectionPressed[0] = 0x04;
        CartRaceFinishTask(finish);
        DirectionPressed[0] = 0;
        // The cursor decides the kind of change: 0 gives 4 and 1 gives 1. The pressed bits are
        // cleared first, so they do not reach the next round.
        EXPECT_EQ(LevelChangeKind, choice ? 1 : 4);
        EXPECT_EQ(finish->work->mode, 5);
        FreeTask(finish);
    }
}

// ---- the result screen keeps the race's time as the record ----

class LumitrackResult : public test_support::ResultTask {};

TEST_F(LumitrackResult, AFinishedRaceLeavesItsTotalAsTheRecordAndTellsTheRaceItIsDone) {
    SetCurrentCharacterOnly(Character::Zibex);
    CurrentLevel = Level::Lumitrack;
    CurrentAct = 0;
    CartRace = {};
    SetCartRaceSplit(0, 4321);
    SetCartRaceSplit(1, 8765);
    SetCartRaceSplit(2, 13579);
    // The lap times differ from each of the splits, so a record filled from the wrong table would
    // show up in the comparisons below.
    for (int i = 0; i < 3; ++i) SetCartRaceLapTime(i, 4000 + i);
    RunResult(CreateResultTask());
    EXPECT_EQ(CartRace.raceDone, 1);
    // The record is read as times of three bytes each. The total comes first, 13579 giving 2, 15
    // and 79, and the first two splits start at bytes 9 and 12. The bytes from 3 to 8 are not
    // checked here.
    uint8_t record[15] = {};
    CopyLevelRecord(record);
    const CartRaceTime total = PackRaceTime(13579);
    EXPECT_EQ(record[0], total.minutes);
    EXPECT_EQ(record[1], total.seconds);
    EXPECT_EQ(record[2], total.hundredths);
    EXPECT_EQ(CartRaceRecordTime(&record[9]), 4321);
    EXPECT_EQ(CartRaceRecordTime(&record[12]), 8765);
}

// ---- the HUD ----

// The race's pack counts as loaded, so its sprites are queued.
class LumitrackHud : public LumitrackRace {
protected:
    void SetUp() override {
        LumitrackRace::SetUp();
        InitLateDraw();
        saved_ = *LumitrackHudTexlist();
        for (TexListEntry& e : entries_) e.texture = &texture_;
        *LumitrackHudTexlist() = TexList{entries_, 4};
    }
    void TearDown() override {
        *LumitrackHudTexlist() = saved_;
        ResetLateDraw();
        LumitrackRace::TearDown();
    }
    // Values are copied out of the late-draw entries, so they stay readable after the next Display
    // call resets the queue.
    struct Queued {
        int frame;
        float x, y;
        ColorF colour;
    };
    // The race's own sprites queued by one display.
    std::vector<Queued> Display() {
        // The queue is emptied first, so the result holds one display's sprites and nothing from
        // earlier calls.
        ResetLateDraw();
        InitLateDraw();
        CartRaceHudDisplay(timer_);
        std::vector<Queued> out;
        for (int32_t b = 0; b < kLateBucketCount; ++b) {
            for (const LateDrawEntry* e = LateBucketFirst(b); e; e = e->next) {
                const Sprite* s = LateEntrySprite(e);
                // Other sprites may be queued by the same display; only those that use the race's
                // texture list are kept. They come out in bucket order, which need not be the
                // order of the calls.
                if (s && s->texlist == LumitrackHudTexlist()) {
                    out.push_back({e->countOrFrame & 0x7FFF, s->position.x, s->position.y, e->color});
                }
            }
        }
        return out;
    }
    // Returns the first entry with this frame, or null when it was not queued. The pointer leads
    // into the vector, so it must not be used after q is assigned again.
    static const Queued* Find(const std::vector<Queued>& q, int frame) {
        for (const Queued& e : q) {
            if (e.frame == frame) return &e;
        }
        return nullptr;
    }
    TexListEntry entries_[4];
    TexList saved_;
    ManagedTexture texture_{};
};

TEST_F(LumitrackHud, TheLabelsStandInPlaceAndALapsDifferenceShowsItsSign) {
    Racing();
    std::vector<Queued> q = Display();
    // The lap label at the top right, the time label by the total.
    const Queued* lap = Find(q, 0);
    const Queued* time = Find(q, 1);
    ASSERT_NE(lap, nullptr);
    ASSERT_NE(time, nullptr);
    // 640 - 16 - 96 puts the label at x = 528. Frame 0 is the lap label and 1 the time label; 2
    // and 3 are the plus and minus signs, which are absent while no lap has just ended.
    EXPECT_EQ(lap->x, 640.0f - 16.0f - 96.0f);
    EXPECT_EQ(time->y, 33.0f);
    EXPECT_EQ(Find(q, 2), nullptr);
    EXPECT_EQ(Find(q, 3), nullptr);
    // A lap just done 1 s faster than the record's split: a red "-" in the centre
    // on the frames the blink is on.
    T().recordSplits[0] = 3000;
    // 2900 against 3000 is 100 hundredths ahead. The sign needs the lap-done state and recordedLap
    // 1, which picks the first pair of splits; at timer 4 it is shown and at 3 it is hidden.
    T().splits[0] = 2900;
    T().recordedLap = 1;
    T().lap = 1;
    T().state = kRaceLapDone;
    T().timer = 4;
    q = Display();
    const Queued* minus = Find(q, 3);
    ASSERT_NE(minus, nullptr);
    EXPECT_EQ(Find(q, 2), nullptr);
    EXPECT_EQ(minus->x, 320.0f - 72.0f);
    EXPECT_EQ(minus->y, 240.0f - 88.0f);
    EXPECT_EQ(minus->colour.r, 1.0f);
    EXPECT_EQ(minus->colour.g, 0.0f);
    EXPECT_EQ(minus->colour.b, 0.0f);
    T().timer = 3;
    q = Display();
    EXPECT_EQ(Find(q, 3), nullptr);
    // Slower: a "+" in plain colour.
    T().splits[0] = 3100;
    T().timer = 4;
    q = Display();
    const Queued* plus = Find(q, 2);
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(Find(q, 3), nullptr);
    EXPECT_EQ(plus->colour.g, 1.0f);
}

TEST_F(LumitrackHud, EachLapsRowSlidesInFromTheRightOnceItsLapIsReached) {
    Racing();
    T().lap = -1;
    Display();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CartRaceLapRowX(i), 640.0f) << i;
    T().lap = 0;
    // The row moves by 10 on each display, not on each timer step. Its place is 640 - 16 - 128 =
    // 496, so display 14 leaves it at 500 and display 15 stops it at 496 instead of 490. The
    // second row must not move while the lap is 0.
    for (int f = 1; f <= 20; ++f) {
        Display();
        // 10 a frame until its place, 16 + eight glyphs in from the edge.
        EXPECT_EQ(CartRaceLapRowX(0), std::max(640.0f - 10.0f * f, 640.0f - 16.0f - 128.0f)) << f;
        EXPECT_EQ(CartRaceLapRowX(1), 640.0f) << f;
    }
    T().lap = 1;
    Display();
    EXPECT_EQ(CartRaceLapRowX(1), 630.0f);
}

// ---- track objects ----

class LumitrackTrackObjects : public LumitrackRace {
protected:
    void SetUp() override {
        LumitrackRace::SetUp();
        kvSetDevice(&dev_);
        // The polygon buffers come after the device is set and are released before it is cleared,
        // so the library has a device at both moments.
        kvDevCreatePolyBuffers(nullptr, 64);
        FreeAllDynamicObjects();
        DynamicCollisionList.count = 0;
        saved_ = LumitrackModels;
    }
    void TearDown() override {
        LumitrackModels = saved_;
        // The tasks go first, while the dynamic objects and the buffers they may use still exist.
        DestroyAllTasks();
        FreeAllDynamicObjects();
        DynamicCollisionList.count = 0;
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
        LumitrackRace::TearDown();
    }
    // Reads the low 16 bits of the material's texture word, which is where the picture number is
    // compared; the upper bits are ignored.
    static uint16_t Texture(const ObjectNode* n, int i = 0) {
        return static_cast<uint16_t>(static_cast<const Model*>(n->model)->materials[i].texture & 0xFFFF);
    }
    host::gfx::RecordingDevice dev_;
    LumitrackTrackModels saved_{};
};

TEST_F(LumitrackTrackObjects, ASignBoardStandsInTheLandAndShowsItsTwoPicturesInTurn) {
    LumitrackModels.signboard = box_models::BoxNode(30, 60, 2, 0);
    Task* board = CreateTask(0x06, 3, SignboardEntry3); // 20 / 37
    board->work->position = {100, 0, 50};
    // The entry is called once by hand and registers the board's collision. The calls that follow
    // go through board->exec, so they run whatever routine the entry has left there.
    SignboardEntry3(board);
    ASSERT_EQ(DynamicCollisionList.count, 1);
    EXPECT_EQ(DynamicCollisionList.entries[0].owner, board);
    EXPECT_EQ(DynamicCollisionList.entries[0].flags & 1u, 1u);
    EXPECT_EQ(DynamicCollisionList.entries[0].object->position.x, 100.0f);
    const struct {
        int frames;
        uint16_t texture;
    } cases[] = {{1, 20}, {60, 20}, {61, 37}, {120, 37}, {121, 20}};
    // The frame numbers in the table are totals and run carries over between rows, so the rows add
    // 1, 59, 1, 59 and 1 calls. Each picture lasts 60 frames: 20 up to frame 60, 37 up to 120,
    // then 20 again.
    int run = 0;
    for (const auto& c : cases) {
        for (; run < c.frames; ++run) board->exec(board);
        board->display(board);
        EXPECT_EQ(Texture(LumitrackModels.signboard), c.texture) << c.frames;
    }
    // Destroying the board must also take its entry out of the collision list, or the list would
    // keep an owner that no longer exists.
    DestroyTask(board);
    EXPECT_EQ(DynamicCollisionList.count, 0);
}

TEST_F(LumitrackTrackObjects, TheDialShowsTheRowOfTheRaceStep) {
    // The dial is a chain of six siblings: two larger faces first, then four small ones. The
    // columns of the table below follow this order.
    ObjectNode* faces = box_models::BoxNode(5, 5, 1, 0);
    faces->sibling = box_models::BoxNode(5, 5, 1, 0);
    ObjectNode* last = faces->sibling;
    for (int i = 0; i < 4; ++i) {
        last->sibling = box_models::BoxNode(2, 2, 1, 0);
        last = last->sibling;
    }
    LumitrackModels.dial = faces;
    Task* dial = CreateTask(0x02, 3, CartRaceDialMain);
    // In steps 0 to 3 one more small face changes from 3 to 13 each time, and step 4, where racing
    // starts, turns the four of them to 1. The two larger faces show the same picture except in
    // steps 5 and 6, which use 8 and 9, then 10 and 11.
    const uint8_t rows[8][6] = {{6, 6, 3, 3, 3, 3},   {6, 6, 13, 3, 3, 3}, {5, 5, 13, 13, 3, 3}, {4, 4, 13, 13, 13, 3},
                                {7, 7, 1, 1, 1, 1},   {8, 9, 3, 3, 3, 3},  {10, 11, 3, 3, 3, 3}, {0, 0, 2, 2, 2, 2}};
    for (uint8_t step = 0; step < 8; ++step) {
        T().step = step;
        dial->exec(dial);
        // The display routine is checked after exec has run, because the task is created without
        // one.
        ASSERT_NE(dial->display, nullptr);
        dial->display(dial);
        int i = 0;
        for (const ObjectNode* n = faces; n; n = n->sibling, ++i) EXPECT_EQ(Texture(n), rows[step][i]) << int(step) << " " << i;
    }
}

TEST_F(LumitrackTrackObjects, TheRobotsBlinkEveryHalfSecondAndShowOnlyInTheirTurn) {
    ObjectNode* body = box_models::BoxNode(6, 24, 6, 0);
    LumitrackModels.startRobot = box_models::StillAction(body, 60);
    Task* robot = CreateTask(0x02, 3, StartRobotMain);
    // The offset is negative, so the slide has to run towards -30 and end there exactly.
    robot->work->scale.x = -30.0f;
    // Waiting until the countdown; sliding and drawn, its eyes 30 and then 31
    // for every other 30 frames of its life.
    robot->exec(robot);
    EXPECT_EQ(robot->work->mode, 0);
    T().state = kRaceCountdown;
    int frames = 1;
    for (; robot->work->mode != 2 && frames < 100; ++frames) {
        robot->exec(robot);
        robot->display(robot);
        // frames + 1 is the number of exec calls so far, the waiting one included. At 29 calls the
        // division gives 0 and the texture is 30; at 30 calls it gives 1 and the texture is 31.
        EXPECT_EQ(Texture(body), (frames + 1) / 30 % 2 ? 31 : 30) << frames;
    }
    // 0.75 a frame to its offset of 30: forty frames of sliding.
    EXPECT_EQ(frames, 1 + 1 + 40);
    EXPECT_EQ(robot->work->workFloatA, -30.0f);
    // The other setting of the flag uses the pair 32 and 33 with the same change after 30 frames.
    EXPECT_EQ(RobotEyeTexture(true, 0), 32);
    EXPECT_EQ(RobotEyeTexture(true, 30), 33);
    EXPECT_EQ(RobotEyeTexture(true, 60), 32);
}

TEST_F(LumitrackTrackObjects, TheSkyIsBuiltAndDrawnRoundTheCameraOnEveryPassOfPlay) {
    BindLumitrackStageData();
    ASSERT_NE(LumitrackSky, nullptr) << "the race has a sky";
    // The frame's view is the identity, so a draw's world transform is where
    // the library put the model.
    kvLoadIdentity(nullptr);
    kvDevSetProjection(1.0f, 1.0f, 20000.0f);
    // As the stage start makes it: the level's background task in list 1.
    ASSERT_NE(LevelBgTaskTable[Level::Lumitrack], nullptr);
    Task* bg = CreateTask(kTaskWork, 1, LevelBgTaskTable[Level::Lumitrack]);
    ASSERT_NE(bg, nullptr);
    RunAllTasks(); // set-up
    // The sky's walls are siblings in one chain, and their number is the least count of draws
    // expected below.
    int walls = 0;
    for (const ObjectNode* n = LumitrackSky; n; n = n->sibling) ++walls;
    const Vec3 cameras[] = {{1200.0f, 60.0f, 300.0f}, {700.0f, 20.0f, 650.0f}, {1550.0f, 9.0f, 74.0f}};
    for (const Vec3& at : cameras) {
        CameraData.position = at;
        // Earlier calls are dropped, so the draws counted belong to this one pass and this camera
        // position.
        dev_.clearCalls();
        RunAllTasks(); // one unpaused pass: no display runs
        int aroundCamera = 0;
        // Holds the latest world transform while the calls are read in order, because a draw uses
        // whichever one was set last before it.
        host::gfx::Mat4 world;
        for (const host::gfx::RecordedCall& c : dev_.calls()) {
            if (c.kind == host::gfx::CallKind::SetTransform &&
                c.a[0] == static_cast<uint32_t>(host::gfx::TransformType::World)) {
                world = c.matrix;
            } else if (c.kind == host::gfx::CallKind::DrawIndexedPrimitiveUP ||
                       c.kind == host::gfx::CallKind::DrawPrimitiveUP || c.kind == host::gfx::CallKind::DrawPrimitive ||
                       c.kind == host::gfx::CallKind::DrawIndexedPrimitive) {
                // Elements 12 to 14 of the matrix are its translation. With an identity view they
                // must equal the camera's position if the sky is centred on it.
                if (std::fabs(world.m[12] - at.x) < 0.01f && std::fabs(world.m[13] - at.y) < 0.01f &&
                    std::fabs(world.m[14] - at.z) < 0.01f)
                    ++aroundCamera;
            }
        }
        // At least, not exactly: one wall may take more than one draw call.
        EXPECT_GE(aroundCamera, walls) << "every wall of the sky, centred on the camera at " << at.x << " " << at.z;
    }
    // A pause frame draws it too, through the display.
    dev_.clearCalls();
    ASSERT_NE(bg->display, nullptr);
    bg->display(bg);
    EXPECT_GT(dev_.count(host::gfx::CallKind::DrawIndexedPrimitiveUP) + dev_.count(host::gfx::CallKind::DrawPrimitiveUP) +
                  dev_.count(host::gfx::CallKind::DrawIndexedPrimitive) + dev_.count(host::gfx::CallKind::DrawPrimitive),
              0u);
    // Another level frees it.
    CurrentLevel = Level::Lumifair;
    RunAllTasks();
    RunAllTasks();
    EXPECT_FALSE(IsTaskLive(bg));
}

} // namespace

namespace {

// A lap of the kit's course: the ring road's centre line, driven from the
// start westward (south side), north, east (north side) and south again.
Vec3 AlongTheLoop(float d) {
    constexpr float kWest = 650.0f, kEast = 1550.0f, kSouth = 74.0f, kNorth = 674.0f;
    // 2 x (900 + 600) = 3000. The driver test keeps its own copy of this length, so a change to
    // the corners has to be made there too.
    constexpr float kLap = 2.0f * ((kEast - kWest) + (kNorth - kSouth));
    // Shifts the start 37 along the south side, so d = 0 gives x = 1513, short of the goal at
    // 1450. The remainder wraps later laps onto the first. d must not be negative, since fmod
    // keeps the sign.
    d = std::fmod(d + (kEast - 1513.0f), kLap);
    // Each side takes its length off d before the next one is tried: the south side holds up to
    // 900, the west up to 1500, the north up to 2400 and the east the rest.
    if (d < kEast - kWest) return {kEast - d, 9.0f, kSouth};
    d -= kEast - kWest;
    if (d < kNorth - kSouth) return {kWest, 9.0f, kSouth + d};
    d -= kNorth - kSouth;
    if (d < kEast - kWest) return {kWest + d, 9.0f, kNorth};
    d -= kEast - kWest;
    return {kEast, 9.0f, kNorth - d};
}

TEST_F(LumitrackRace, ADriverRoundACourseThroughItsZonesFinishesAfterThreeLaps) {
    // A loop of zones round a rectangular course (the kit lays its own on a
    // rounder loop), made through their list entries.
    struct Zone {
        TaskFunc entry;
        Vec3 at, size;
    } zones[] = {
        {GoalZoneEntry, {1450, 20, 74}, {10, 40, 60}},     {PreviousZoneEntry, {1100, 20, 74}, {10, 40, 60}},
        {NextZoneEntry, {650, 20, 374}, {60, 40, 10}},     {PreviousZoneEntry, {1100, 20, 674}, {10, 40, 60}},
        {NextZoneEntry, {1550, 20, 374}, {60, 40, 10}},
    };
    std::vector<Task*> tasks;
    for (const Zone& z : zones) {
        Task* t = CreateTask(kTaskWork, 2, z.entry);
        // Position and size are written before the entry routine runs, so they are in place when
        // it sets up the zone.
        t->work->position = z.at;
        t->work->scale = z.size;
        z.entry(t);
        tasks.push_back(t);
    }
    CollisionEntry body{};
    body.shape = kShapeSphere;
    body.a = 10.0f;
    InitCollision(player_, &body, 1, 0);
    Racing();
    // 15 a frame is less than a zone's thickness of 10 plus the player's sphere on both sides, so
    // no zone can be jumped over. A lap takes 3000 / 15 = 200 frames.
    constexpr float kSpeed = 15.0f;
    constexpr float kLap = 3000.0f;
    int frame = 0;
    std::vector<int> laps;
    for (; frame < 1000 && T().state != kRaceFinished; ++frame) {
        // The order within a frame matters: the player moves, the clock and the zones run, the
        // player's collision is registered at the new place, and the checks come last. The lap is
        // read before all this, so a change in any step is noticed.
        player_->work->position = AlongTheLoop(kSpeed * static_cast<float>(frame));
        const int8_t lap = T().lap;
        CartRaceTimerMain(timer_);
        for (Task* t : tasks) t->exec(t);
        RegisterCollision(player_->work);
        RunCollisionChecks();
        if (T().lap != lap) laps.push_back(frame);
    }
    ASSERT_EQ(T().state, kRaceFinished);
    EXPECT_EQ(T().lap, 3);
    EXPECT_EQ(CartState.raceFinished, 1);
    // The start line, then three laps of the course's length apart.
    ASSERT_EQ(laps.size(), 4u);
    const int perLap = static_cast<int>(kLap / kSpeed);
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(laps[i] - laps[i - 1], perLap, 1) << i;
    for (int i = 1; i < 3; ++i) {
        const CartRaceTime t = GetCartRaceLapTimeDigits(i);
        // 200 frames are 333 hundredths, far below a minute, so the minutes are left out. The
        // tolerance of 2 covers one frame, which is about 1.67 hundredths.
        EXPECT_NEAR(t.seconds * 100 + t.hundredths, FramesToHundredths(perLap), 2) << i;
    }
}

} // namespace

#include "core/draw/stage_fog.h"
#include "core/level_state.h"
#include "core/settings.h"

namespace {

class LumitrackFog : public StageObjectTest {};

TEST_F(LumitrackFog, EveryActAndClipLevelTakesItsRowAndTheFarPlaneFollowsTheClipLevel) {
    // Indexed by clip level alone: the act changes nothing here, which the loop over the acts
    // confirms.
    const float far[3] = {-6000.0f, -1000.0f, -700.0f};
    for (int act = 0; act < kCartRaceActs; ++act) {
        for (int clip = 0; clip < 3; ++clip) {
            SCOPED_TRACE(act * 10 + clip);
            CurrentAct = static_cast<int16_t>(act);
            Settings.clipLevel = clip;
            SetCartRaceFog();
            EXPECT_EQ(CurrentStageFog.nearZ, 175.0f);
            EXPECT_EQ(CurrentStageFog.farZ, 12000.0f);
            EXPECT_EQ(CurrentStageFog.color, 0xFF1F301Bu);
            EXPECT_EQ(CurrentStageFog.mode, 1u);
            EXPECT_EQ(FogEmulationRangeB[0], -1.0f);
            EXPECT_EQ(FogEmulationRangeB[1], -15000.0f); // kept as it stands
            EXPECT_EQ(FogEmulationRangeA[1], far[clip]);
            EXPECT_EQ(StageColourScale[1], 1.0f);
        }
    }
    // Settings is a global, so the clip level goes back to 0 for the tests that follow.
    Settings.clipLevel = 0;
}

TEST_F(LumitrackFog, NoSkyIsDrawnBeforeItsPackAndTheFogStaysAsSet) {
    CurrentLevel = Level::Lumitrack;
    CurrentAct = 5;
    Settings.clipLevel = 2;
    Task* bg = CreateTask(kTaskWork, 1, CreateCartRaceBgTask);
    bg->exec(bg); // its set-up sets the fog
    // -700 is the value for clip level 2, so the background's first call has set the fog even
    // though act 5 was chosen directly.
    EXPECT_EQ(FogEmulationRangeA[1], -700.0f);
    RecordedView view;
    // Called without a sky, the display must draw nothing and leave the fog's far end and the
    // stage's far range as the set-up made them.
    CartRaceSkyDisplay(bg);
    EXPECT_EQ(view.Draws(), 0);
    EXPECT_EQ(CurrentStageFog.farZ, 12000.0f);
    EXPECT_EQ(FogEmulationRangeA[1], -700.0f);
    Settings.clipLevel = 0;
}

} // namespace
