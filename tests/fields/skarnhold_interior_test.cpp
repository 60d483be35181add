// The castle interior's machines: the train's door ramp, the per-character
// journey flags, the ridable lift, the hammer switch, the turntable, the
// villain's doors, the two robots and the scene-change triggers.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "fields/skarnhold/field_objects.h"
#include "fields/skarnhold/interior_mechanisms.h"
#include "fields/skarnhold/interior_robots.h"
#include "fields/skarnhold/monorail.h"
#include "objects/common/switches.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

namespace {

// Besides its task the player has a PlayerWork here, because the lift asks what he stands on, and
// a character byte, because the hammer switch asks who struck it. Objects are placed and stepped
// by hand, one task at a time.
class SkarnholdInteriorTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        ResetGameProgress();
        CurrentLevel = Level::SkarnholdIn;
        CurrentAct = 0;
        SetCurrentCharacterOnly(Character::Zibex);
        LogicPassesLeft = 1; // logic only: nothing is queued for drawing
        NextLevel = NextAct = -1;
        SetEntrance(0);
        player_ = CreateTask(kTaskWork, 1, NullFunction);
        PlayerTasks[0] = player_;
        PlayerTaskWorks[0] = player_->work;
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
    // The work blocks can be chosen because the worker robot needs a motion block where the other
    // machines take the extended one. The values go in before init, which reads them as the
    // object's settings.
    static Task* Place(TaskFunc init, Vec3 at, Vec3 rotation = {}, Vec3 params = {},
                       uint8_t blocks = kTaskWork | kTaskExtWork) {
        Task* t = CreateTask(blocks, 3, init);
        t->work->position = at;
        t->work->rotation = {static_cast<int32_t>(rotation.x), static_cast<int32_t>(rotation.y),
                             static_cast<int32_t>(rotation.z)};
        t->work->scale = params;
        init(t);
        return t;
    }
    static void Step(Task* t, int frames = 1) {
        for (int i = 0; i < frames; ++i) t->exec(t);
    }
    // What the land collision leaves when player 0 stands on an object.
    void StandOn(Task* object) {
        // Standing on something takes both the pointer and the ground flag, so the two are always
        // changed together; null clears both.
        playerWork_.standingOn = object;
        if (object != nullptr) player_->work->flags |= kPlayerOnGround;
        else player_->work->flags &= static_cast<uint16_t>(~kPlayerOnGround);
    }
    Task* player_ = nullptr;
    PlayerWork playerWork_{};
};

// The factor runs from 0 to 1 with a break at 0.2, where the pace changes. Opening takes 21 + 54 =
// 75 frames and closing 27 + 20 = 47.
TEST(MonorailRampTest, DoorsOpenOver21And54FramesAndCloseOver27And20) {
    MonorailRamp ramp{};
    OpenMonorailDoors(&ramp);
    int frames = 0;
    while (ramp.state == RampState::Opening) {
        StepMonorailRamp(&ramp);
        ++frames;
        // The first stage must not run past 0.2. The small margin allows for rounding when the
        // factor is built up in steps.
        ASSERT_LE(ramp.factor, 0.2f + 1e-6f);
    }
    EXPECT_EQ(frames, 21);
    frames = 0;
    // This waits for Open and not for the end of one named state, so anything between the two
    // stages is counted in the 54.
    while (ramp.state != RampState::Open) {
        StepMonorailRamp(&ramp);
        ++frames;
    }
    EXPECT_EQ(frames, 54);
    // The comparison is exact because the end is set to 1 and not just approached; the same holds
    // for 0 when closed.
    EXPECT_EQ(ramp.factor, 1.0f);
    CloseMonorailDoors(&ramp);
    frames = 0;
    while (ramp.state == RampState::Closing) {
        StepMonorailRamp(&ramp);
        ++frames;
    }
    EXPECT_EQ(frames, 27);
    EXPECT_FLOAT_EQ(ramp.factor, 0.2f);
    frames = 0;
    while (ramp.state != RampState::Closed) {
        StepMonorailRamp(&ramp);
        ++frames;
    }
    EXPECT_EQ(frames, 20);
    EXPECT_EQ(ramp.factor, 0.0f);
    StepMonorailRamp(&ramp);
    EXPECT_EQ(ramp.factor, 0.0f) << "closed at rest";
}

TEST_F(SkarnholdInteriorTest, JourneyFlagsFollowTheCurrentCharacter) {
    struct Row {
        uint16_t character;
        int32_t station, lift, destination;
    };
    const Row rows[] = {
        {Character::Zibex, 143, 144, 145}, {Character::Torvy, 206, 207, 208}, {Character::Brakklod, 266, 267, 268},
        {Character::Ryn, 328, 329, 330},   {Character::Q702, 390, 391, 392},  {Character::Gub, 455, 456, 457},
    };
    // The three flags are raised in turn, and the next one is checked to be still 0 before it is
    // set. A lookup that used its neighbour's number, one lower, would fail there.
    for (const Row& r : rows) {
        ResetGameProgress();
        SetCurrentCharacterOnly(r.character);
        EXPECT_EQ(GetStationFlagByCharacter(), 0);
        SetEventFlag(r.station);
        EXPECT_EQ(GetStationFlagByCharacter(), 1) << r.character;
        EXPECT_EQ(GetLiftFlagByCharacter(), 0);
        SetEventFlag(r.lift);
        EXPECT_EQ(GetLiftFlagByCharacter(), 1) << r.character;
        EXPECT_EQ(GetLiftDestinationFlagByCharacter(), 0);
        SetEventFlag(r.destination);
        EXPECT_EQ(GetLiftDestinationFlagByCharacter(), 1) << r.character;
    }
    // Every number in the table lies between 140 and 459, so the zeros below mean that characters
    // 1 and 4 own none of these flags.
    for (int f = 140; f < 460; ++f) SetEventFlag(f);
    for (uint16_t c : {1, 4}) {
        SetCurrentCharacterOnly(c);
        EXPECT_EQ(GetStationFlagByCharacter(), 0);
        EXPECT_EQ(GetLiftFlagByCharacter(), 0);
        EXPECT_EQ(GetLiftDestinationFlagByCharacter(), 0);
    }
}

// With all parameters zero the lift falls back on 180 frames at 1 a frame, which takes it from y
// 10 to 190.
TEST_F(SkarnholdInteriorTest, LiftWithoutParametersClimbs180FramesAtOneAndComesBackByItself) {
    Task* lift = Place(ObjBLiftMain, {0.0f, 10.0f, 0.0f});
    Step(lift, 20);
    EXPECT_FLOAT_EQ(lift->work->position.y, 10.0f) << "waits at the bottom for a rider";
    StandOn(lift);
    // The frame that notices the rider doesn't move the lift; the climb is counted from the next
    // one.
    Step(lift); // the rider is seen
    for (int frame = 1; frame <= 180; ++frame) {
        Step(lift);
        ASSERT_FLOAT_EQ(lift->work->position.y, 10.0f + static_cast<float>(frame)) << frame;
        // The carry displacement is 1 while the lift is climbing but already 0 on frame 180,
        // although the lift reaches 190 in that frame.
        ASSERT_FLOAT_EQ(lift->extWork->Carry(0).displacement.y, frame < 180 ? 1.0f : 0.0f) << frame;
    }
    Step(lift, 30);
    EXPECT_FLOAT_EQ(lift->work->position.y, 190.0f) << "stays up while the rider stays on";
    StandOn(nullptr);
    // The lift needs these two frames to react to the empty platform. The 180 after them bring it
    // down from 190 to 10.
    Step(lift, 2);
    Step(lift, 180);
    EXPECT_FLOAT_EQ(lift->work->position.y, 10.0f) << "went back down on its own";
    Step(lift, 40);
    EXPECT_FLOAT_EQ(lift->work->position.y, 10.0f) << "and waits at the bottom";
}

TEST_F(SkarnholdInteriorTest, HammerSwitchTakesOnlyGubsAndRynsAttacks) {
    struct Case {
        uint8_t character;
        uint16_t bit;
        bool presses;
    };
    // Each of the two characters has his own bit: Gub presses with kWorkCarrying and Ryn with
    // kWorkDamaged. With the bits exchanged neither does, and Zibex doesn't with either.
    const Case cases[] = {
        {Character::Gub, kWorkCarrying, true}, {Character::Ryn, kWorkDamaged, true},
        {Character::Gub, kWorkDamaged, false}, {Character::Ryn, kWorkCarrying, false},
        {Character::Zibex, kWorkCarrying, false}, {Character::Zibex, kWorkDamaged, false},
        {Character::Q702, kWorkCarrying, false},
    };
    static const CollisionEntry body = {0, kShapeSphere, 0x77, 0, 0, {0, 5, 0}, 5, 0, 0, 0, {0, 0, 0}};
    InitCollision(player_, &body, 1, 0);
    for (const Case& c : cases) {
        // All cases use switch 4, so a press from the case before has to be wiped out first.
        ResetSwitchFlags();
        // Zibex stays the current character for the whole test, yet Gub and Ryn can press. The
        // switch therefore goes by this byte of the task that struck it, which it reaches through
        // lastOther.
        player_->work->objectBytes[1] = c.character;
        Task* sw = Place(ObjHammerSwMain, {0, 0, 0}, {}, {4.0f, 0.0f, 0.0f});
        sw->work->collision->lastOther = player_->work->collision;
        sw->work->flags |= c.bit;
        Step(sw);
        EXPECT_EQ(GetSwitchFlag(4) != 0, c.presses) << int(c.character) << " " << c.bit;
        // A press lowers the entry's centre by 2.77, from 1.75 to -1.02, so the player stands
        // lower on a pressed switch.
        EXPECT_FLOAT_EQ(sw->work->collision->entries[0].centre.y, c.presses ? -1.02f : 1.75f);
    }
}

TEST_F(SkarnholdInteriorTest, TurntableTurnsAThirdAndDropsARequestMadeMeanwhile) {
    Task* table = Place(ObjRotaryMain, {});
    EXPECT_EQ(GetEventFlagByte(kRotaryFlag), 0);
    SetEventFlagByte(kRotaryFlag, kTurnRequested);
    Step(table); // the request is taken
    Step(table, 40);
    // The request bit is added to whatever the byte holds, because a plain assignment would wipe
    // the turntable's own state bits in the middle of a turn.
    SetEventFlagByte(kRotaryFlag, static_cast<uint8_t>(GetEventFlagByte(kRotaryFlag) | kTurnRequested));
    // The 40 frames already stepped are part of the turn, so the count starts there.
    int frames = 40;
    while ((GetEventFlagByte(kRotaryFlag) & kTurnFinished) == 0 && frames < 200) {
        Step(table);
        ++frames;
    }
    // The table turns 256 a frame and the division rounds up: a turn of 1000 would take (1000 +
    // 255) / 256 = 4 frames, the last one cut short. That is why the angle ends exactly on
    // kRotaryTurn.
    EXPECT_EQ(frames, (kRotaryTurn + 255) / 256);
    EXPECT_EQ(table->work->workIntA, kRotaryTurn);
    // The byte holds the finished bit and nothing else, so the request made during the turn was
    // cleared along with the rest.
    EXPECT_EQ(GetEventFlagByte(kRotaryFlag), kTurnFinished) << "the second request is not served";
    Step(table, 100);
    EXPECT_EQ(table->work->workIntA, kRotaryTurn);
}

TEST_F(SkarnholdInteriorTest, VillainDoorVariants) {
    struct Case {
        int32_t variant;
        uint32_t nearest, player0;
        std::initializer_list<int32_t> flags;
        bool switch0, switch1;
        bool opens;
    };
    // Variants 1 and 7 open with nothing set. Variant 2 wants switch 0, except for Q702, and
    // variant 3 flag 40. Variant 4 lets Gub through and Ryn with 338. In variant 6 switch 1 opens
    // for Ryn and Gub unless a first flag holds it shut without its second, 343 without 344 or 470
    // without 77; Q702 needs 397 and must not have 414.
    const Case cases[] = {
        {1, Character::Zibex, Character::Zibex, {}, false, false, true},
        {7, Character::Torvy, Character::Torvy, {}, false, false, true},
        {2, Character::Zibex, Character::Zibex, {}, false, false, false},
        {2, Character::Zibex, Character::Zibex, {}, true, false, true},
        {2, Character::Q702, Character::Q702, {}, false, false, true},
        {3, Character::Zibex, Character::Zibex, {}, false, false, false},
        {3, Character::Zibex, Character::Zibex, {40}, false, false, true},
        {4, Character::Gub, Character::Gub, {}, false, false, true},
        {4, Character::Ryn, Character::Ryn, {}, false, false, false},
        {4, Character::Ryn, Character::Ryn, {338}, false, false, true},
        {4, Character::Zibex, Character::Zibex, {338}, false, false, false},
        {6, Character::Ryn, Character::Ryn, {343}, false, true, false},     // held shut without 344
        {6, Character::Ryn, Character::Ryn, {343, 344}, false, true, true},
        {6, Character::Ryn, Character::Ryn, {}, false, true, true},
        {6, Character::Ryn, Character::Ryn, {}, false, false, false},
        {6, Character::Q702, Character::Q702, {397}, false, false, true},
        {6, Character::Q702, Character::Q702, {414, 397}, false, false, false},
        {6, Character::Gub, Character::Gub, {470, 77}, false, true, true},
        {6, Character::Gub, Character::Gub, {470}, false, true, false},
    };
    for (const Case& c : cases) {
        // Flags and switches are separate stores, so both are cleared before each row.
        ResetGameProgress();
        ResetSwitchFlags();
        for (int32_t f : c.flags) SetEventFlag(f);
        if (c.switch0) SetSwitchFlag(0, 1);
        if (c.switch1) SetSwitchFlag(1, 1);
        EXPECT_EQ(GraxDoorOpens(c.variant, c.nearest, c.player0), c.opens)
            << c.variant << " " << c.nearest << " " << c.player0;
    }
}

TEST_F(SkarnholdInteriorTest, VillainDoorOpensNearAndClosesWhenLeft) {
    SetEventFlag(40);
    // rotation.z carries the variant. Variant 3 depends on flag 40, which was set beforehand.
    Task* door = Place(ObjGraxDoorMain, {0, 0, 0}, {0, 0, 3});
    // 49 is near enough and 50, used further down, is not, so the limit itself counts as away.
    player_->work->position = {49.0f, 0.0f, 0.0f};
    Step(door);
    EXPECT_NE(door->work->collision->entries[0].flags & kEntryOff, 0u) << "the closed leaf is off";
    // The two entries change places: entry 0 blocks while the door is shut, entry 1 is on while it
    // is open.
    EXPECT_EQ(door->work->collision->entries[1].flags & kEntryOff, 0u);
    Step(door, 14);
    EXPECT_FLOAT_EQ(door->work->workFloatA, 13.99f);
    player_->work->position = {50.0f, 0.0f, 0.0f};
    // One frame notices that the player has left, and 14 more run the motion from 13.99 back to 0,
    // after which entry 0 is on again.
    Step(door, 1 + 14);
    EXPECT_FLOAT_EQ(door->work->workFloatA, 0.0f);
    EXPECT_EQ(door->work->collision->entries[0].flags & kEntryOff, 0u) << "shut again";
}

TEST(SkarnholdCleanerTest, LoopIsContinuousAndTurnsAFullCircle) {
    struct Size {
        float a, b, r;
    };
    for (const Size& s : {Size{40.0f, 60.0f, 20.0f}, Size{0.0f, 0.0f, 0.0f}, Size{100.0f, 10.0f, 5.0f}}) {
        for (int seg = 0; seg < 8; ++seg) {
            // Each segment's pose at its full length must meet the next one's pose at 0, and the
            // remainder by 8 joins the last to the first. The sizes include zero, where the
            // straight parts vanish but the corners keep their length of 16. With r 20 a corner is
            // 31.4 long; with r 5 it would be 7.85 and is raised to 16.
            const float len = CleanerSegmentLength(seg, s.a, s.b, s.r);
            const CleanerPose end = CleanerPoseAt(seg, len, s.a, s.b, s.r);
            const CleanerPose next = CleanerPoseAt((seg + 1) % 8, 0.0f, s.a, s.b, s.r);
            EXPECT_NEAR(end.u, next.u, 0.05f) << seg << " " << s.a;
            EXPECT_NEAR(end.v, next.v, 0.05f) << seg << " " << s.a;
        }
        // Corners are a quarter circle each, at least 16 long.
        EXPECT_FLOAT_EQ(CleanerSegmentLength(1, s.a, s.b, s.r), std::max(s.r * 1.57f, 16.0f));
    }
    // Around the four corners the heading runs through the whole circle.
    std::set<int> quarters;
    // Odd segments are the corners. The mask brings negative headings and those past a full turn
    // into 0 to 65535, and dividing by 16384 numbers the quarters 0 to 3.
    for (int seg = 1; seg < 8; seg += 2)
        for (float d = 0.0f; d < 16.0f; d += 0.4f)
            quarters.insert((CleanerPoseAt(seg, d, 0, 0, 0).heading & 0xFFFF) / 16384);
    EXPECT_EQ(quarters.size(), 4u);
}

TEST_F(SkarnholdInteriorTest, CleanerOfNoSizeTurnsOnTheSpotWithHeadingBaseMinusH) {
    const Angle base = 8192;
    // The base heading goes in as rotation.y and is replaced by the running angle, so the test
    // keeps its own copy to subtract from.
    Task* cleaner = Place(ObjCleanerMain, {30.0f, 0.0f, -20.0f}, {0, static_cast<float>(base), 0}, {0, 0, 0});
    std::set<int> headings;
    for (int frame = 0; frame < 600; ++frame) {
        Step(cleaner);
        ASSERT_FLOAT_EQ(cleaner->work->position.x, 30.0f);
        ASSERT_FLOAT_EQ(cleaner->work->position.z, -20.0f);
        // The difference is wrapped to one turn and cut into 16 sectors. At rotation 12288 it is
        // 8192 - 12288 = -4096, which wraps to 61440 and falls in sector 15.
        headings.insert(((base - cleaner->work->rotation.y) & 0xFFFF) / 4096);
    }
    EXPECT_EQ(headings.size(), 16u) << "b - angle y sweeps the whole circle";
}

TEST_F(SkarnholdInteriorTest, WorkerOfNoRangeRocksAndTurnsOnTheSpot) {
    // The worker is given a motion block in place of the extended one that Place supplies by
    // default.
    Task* robot = Place(ObjWorkRobotMain, {5.0f, 0.0f, 5.0f}, {0, 0, 0}, {0.0f, 1.0f, 0.5f},
                        kTaskMotionWork | kTaskWork);
    int rockSum = 0;
    // The steps are changes and not angles, so they must cancel out, or the robot would lean a
    // little further after every rock.
    for (int i = 0; i < kWorkerRockSteps; ++i) rockSum += WorkerRockStep(i);
    EXPECT_EQ(rockSum, 0) << "the rock ends upright";
    Step(robot, 1 + 8 + kWorkerRockSteps + 8 + 5);
    EXPECT_FLOAT_EQ(robot->work->position.x, 5.0f);
    EXPECT_FLOAT_EQ(robot->work->position.z, 5.0f);
    EXPECT_EQ(robot->work->rotation.y, 32768) << "half a turn";
}

TEST_F(SkarnholdInteriorTest, InteriorSceneChanges) {
    struct Case {
        uint16_t character;
        int32_t destination, settings;
        bool destinationFlag;
        int16_t level, act;
        int8_t entrance;
        bool fires;
    };
    // Destinations 49 and 50 are acts 1 and 2 of this level. 512 leads to Steamvault, act 0 for
    // Ryn and Gub and act 2 for Q702, while Zibex gets no level though the trigger is used up. In
    // the settings, 0x10 waits for the character's destination flag, 0x20 for its absence, and the
    // low digit is the entrance.
    const Case cases[] = {
        {Character::Zibex, 49, 0x02, false, Level::SkarnholdIn, 1, 2, true},
        {Character::Zibex, 512, 0x01, false, -1, -1, 1, true}, // fires, no level
        {Character::Ryn, 512, 0x01, false, Level::Steamvault, 0, 1, true},
        {Character::Gub, 512, 0x01, false, Level::Steamvault, 0, 1, true},
        {Character::Q702, 512, 0x01, false, Level::Steamvault, 2, 1, true},
        {Character::Zibex, 7, 0x00, false, 0, 0, 0, true},
        {Character::Zibex, 50, 0x13, false, -1, -1, 0, false}, // needs the destination flag
        {Character::Zibex, 50, 0x13, true, Level::SkarnholdIn, 2, 3, true},
        {Character::Zibex, 50, 0x23, true, -1, -1, 0, false},
    };
    for (const Case& c : cases) {
        ResetGameProgress();
        NextLevel = NextAct = -1;
        // A trigger that holds back must leave the entrance alone, so it starts from 0 and the
        // rows that don't fire expect 0.
        SetEntrance(0);
        SetCurrentCharacterOnly(c.character);
        if (c.destinationFlag) SetEventFlag(DestinationFlagOf(c.character));
        Task* trigger = Place(ObjSkarnholdInSceneChange, {0, 0, 0},
                              {static_cast<float>(c.destination), 0, static_cast<float>(c.settings)}, {20, 20, 0});
        player_->work->position = {0, 0, 0};
        Step(trigger);
        // Mode is what tells Zibex's 512, which fires without a level, from a trigger that held
        // back: NextLevel is -1 in both.
        EXPECT_EQ(trigger->work->mode, c.fires ? 1 : 0) << c.character << " " << c.destination;
        EXPECT_EQ(NextLevel, c.level) << c.character << " " << c.destination;
        EXPECT_EQ(NextAct, c.act);
        EXPECT_EQ(GetEntrance(), c.entrance);
    }
}

} // namespace
