// The city's story gates: who finds each open, the office barricade knocked
// away by one attack and the office door it unlocks, Jackorra's button that
// only a player presses, its door's night sounds, and the station wall and
// street barricade that go once their flags are raised.
#include <cmath>
#include <numbers>
#include <vector>

#include "core/flow/story/story.h"
#include "core/flow/story/story_state.h"
#include "core/ids.h"
#include "fields/vellgrove/story_gates.h"
#include "platform/kv/math.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/check_pass.h"
#include "player/land/ground_cache.h"
#include "tests/fields/vellgrove_fixture.h"

namespace {

constexpr uint16_t kStreetBarricade = 74, kStationBack = 79, kJackorraDoor = 80, kJackorraButton = 81,
                   kOfficeBarricade = 84, kOfficeDoor = 85;

class StoryGateTest : public VellgroveTest {
  protected:
    void SetUp() override {
        VellgroveTest::SetUp();
        // Earlier tests registered collision without a pass to clear it.
        ResetCollisionLists();
        ClearGateFlags();
        ClearSounds();
    }
    void TearDown() override {
        ClearGateFlags();
        ResetCollisionLists();
        VellgroveTest::TearDown();
    }
    static void ClearGateFlags() {
        for (int n : {4, 128, 135, 136, 168, 172, 192, 197, 203, 226, 228, 256, 259, 265, 287, 288, 289, 327})
            ClearEventFlag(n);
    }
    static void ClearSounds() {
        for (SoundEffectSlot& s : SoundEffectSlots) {
            s.sound = -1;
            s.framesLeft = 0;
        }
    }
    static int Started(int sound) {
        int n = 0;
        for (const SoundEffectSlot& s : SoundEffectSlots)
            n += s.sound == sound;
        return n;
    }
    // One frame as the game runs it: the tasks, then the collision pass.
    static void Frame() {
        RunAllTasks();
        RunCollisionChecks();
    }
    // Every record of a set file spawned around player 0 at `player`; the
    // tasks in record order.
    std::vector<Task*> SpawnAll(const std::vector<objtest::Placement>& records, Vec3 player) {
        UseFile(CurrentAct, records);
        PlacePlayer0(player.x, player.y, player.z);
        PlayerWorks[0] = &playerWork;
        CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
        RunAllTasks(); // the table is built
        RunAllTasks(); // the records spawn
        std::vector<Task*> tasks;
        for (size_t i = 0; i < records.size(); ++i)
            tasks.push_back(SetStatusTable[i].task);
        return tasks;
    }
    // A player's body touching what stands at `at`: a sphere of the
    // players' kind, registered every pass.
    static Task* Body(Vec3 at) {
        static const CollisionEntry kBody = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};
        Task* t = CreateTask(kTaskWork, 2, [](Task* self) { RegisterCollision(self->work); });
        t->work->position = at;
        InitCollision(t, &kBody, 1, 0);
        return t;
    }
    // An attack of a player: a sphere of the attacks' kind that damages
    // what it touches, standing at `at` for one pass.
    static Task* Attack(Vec3 at) {
        static const CollisionEntry kBlow = {0, kShapeSphere, 0, 0x83, 0, {0, 0, 0}, 6.0f, 0, 0,
                                             0, {0, 0, 0}};
        Task* t = CreateTask(kTaskWork, 2, [](Task* self) { RegisterCollision(self->work); });
        t->work->position = at;
        InitCollision(t, &kBlow, 1, 1);
        return t;
    }
};

// The conditions, each by the current character and its flags.
TEST_F(StoryGateTest, EachGateOpensForItsCharactersFlags) {
    struct Case {
        uint16_t character;
        std::initializer_list<int> flags;
        bool office, barricadeGone, button, jackorra, station, street;
    };
    const Case cases[] = {
        {Character::Zibex, {}, false, true, false, false, false, false},
        {Character::Zibex, {135, 136, 128}, false, true, true, true, true, true},
        {Character::Zibex, {135, 168}, false, true, true, false, false, false},
        {Character::Zibex, {135, 168, 172}, false, true, true, true, false, false},
        {Character::Torvy, {197, 203, 192}, false, true, true, true, true, true},
        {Character::Torvy, {197, 226}, false, true, true, false, false, false},
        {Character::Brakklod, {}, false, false, false, false, false, true},
        {Character::Brakklod, {256, 259, 265}, true, true, true, true, true, true},
        {Character::Brakklod, {256, 288}, false, true, false, false, false, true},
        {Character::Brakklod, {256, 288, 287, 259}, true, true, true, false, false, true},
        {Character::Ryn, {327, 135, 136}, false, true, false, false, true, true},
        {Character::Gub, {136, 256}, false, true, false, false, false, true},
        {Character::Ossra, {135, 128, 136}, false, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        ClearGateFlags();
        SetCurrentCharacterOnly(c.character);
        for (int f : c.flags)
            SetEventFlag(f);
        const int first = c.flags.size() ? *c.flags.begin() : -1;
        EXPECT_EQ(IsOfficeDoorOpen(), c.office) << c.character << " flag " << first;
        EXPECT_EQ(IsOfficeBarricadeGone(), c.barricadeGone) << c.character << " flag " << first;
        EXPECT_EQ(IsJackorraButtonPressed(), c.button) << c.character << " flag " << first;
        EXPECT_EQ(IsJackorraDoorOpen(), c.jackorra) << c.character << " flag " << first;
        EXPECT_EQ(IsStationBackOpen(), c.station) << c.character << " flag " << first;
        EXPECT_EQ(IsStreetBarricadeGone(), c.street) << c.character << " flag " << first;
    }
}

// Brakklod, whose story keeps the office door locked (flag 288): one blow
// sends the barricade sliding to z 260 with one burst of sound 539, raising
// flags 256 and 4; the door then waits 121 frames and opens for good.
TEST_F(StoryGateTest, OneBlowKnocksTheBarricadeAwayAndTheOfficeDoorOpensForGood) {
    SetCurrentCharacterOnly(Character::Brakklod);
    SetEventFlag(288);
    const Vec3 barricadeAt{0.0f, 0.0f, 400.0f};
    const std::vector<Task*> tasks = SpawnAll(
        {{kOfficeBarricade, barricadeAt.x, barricadeAt.y, barricadeAt.z}, {kOfficeDoor, 0.0f, 0.0f, 200.0f}},
        {0.0f, 0.0f, 600.0f});
    Task* barricade = tasks[0];
    Task* door = tasks[1];
    ASSERT_NE(barricade, nullptr);
    ASSERT_NE(door, nullptr);
    Frame();
    EXPECT_EQ(door->work->mode, kOfficeLocked);
    EXPECT_EQ(barricade->work->mode, kBarricadeStanding);

    Task* blow = Attack({barricadeAt.x, barricadeAt.y + 15.0f, barricadeAt.z});
    Frame();
    DestroyTask(blow);
    ClearSounds();
    Frame();
    EXPECT_EQ(barricade->work->mode, kBarricadeKnocked) << "one blow is enough";
    EXPECT_EQ(Started(kBarricadeHitSound), 1);
    int down = 0, burst = 0;
    for (int frame = 1; frame <= 40 && barricade->work->mode == kBarricadeKnocked; ++frame) {
        ClearSounds();
        Frame();
        burst += Started(kBarricadeDownSound);
        down = frame;
    }
    EXPECT_EQ(barricade->work->mode, kBarricadeFading);
    EXPECT_FLOAT_EQ(barricade->work->position.z, kBarricadeRestZ);
    // 13 a frame from 400: the 11th step reaches 260.
    EXPECT_EQ(down, static_cast<int>(std::ceil((barricadeAt.z - kBarricadeRestZ) / 13.0f)));
    EXPECT_EQ(burst, 1);
    EXPECT_NE(GetEventFlag(256), 0);
    EXPECT_NE(GetEventFlag(kBarricadeDownFlag), 0);

    // The door saw the flag: it counts 121 frames, then opens and stays.
    const int unlockedAt = RunUntil([&] { return door->work->mode == kOfficeUnlocking; }, 3);
    ASSERT_GE(unlockedAt, 0);
    EXPECT_EQ(RunUntil([&] { return door->work->mode == kOfficeOpeningForGood; }, 200), 121);
    EXPECT_GT(RunUntil([&] { return door->work->mode == kOfficeOpenForGood; }, 200), 0);
    EXPECT_FLOAT_EQ(OfficeDoorOpenAmount(door->work), 1.0f);
    RunUntil([] { return false; }, 300);
    EXPECT_EQ(door->work->mode, kOfficeOpenForGood);
    // Faded out, the barricade no longer blocks: no collision of its own.
    EXPECT_EQ(barricade->work->mode, kBarricadeGone);
}

// Unlocked, the office door opens for a near player, holds 121 frames and
// closes, turning back for a player who comes near while it closes; its two
// halves' collision swings 75 degrees about the hinges.
TEST_F(StoryGateTest, TheOfficeDoorOpensForANearPlayerAndTurnsBackWhileClosing) {
    SetCurrentCharacterOnly(Character::Brakklod);
    SetEventFlag(256);
    Task* door = Spawn(kOfficeDoor, {0, 0, 0}, {0, 0, 100});
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->work->mode, kOfficeClosed);
    EXPECT_EQ(GetCollisionEntry(door->work, 4)->flags & 0x10, 0u) << "closed: the whole doorway blocks";
    MovePlayer({0, 0, 15});
    ASSERT_GT(RunUntil([&] { return door->work->mode == kOfficeOpen; }, 200), 0);
    const CollisionEntry* right = GetCollisionEntry(door->work, 0);
    EXPECT_NEAR(right->centre.x, 20.0f - 10.0f * std::cos(75.0f * std::numbers::pi_v<float> / 180.0f), 0.01f);
    EXPECT_NEAR(right->centre.z, -10.0f * std::sin(75.0f * std::numbers::pi_v<float> / 180.0f), 0.01f);
    EXPECT_NE(GetCollisionEntry(door->work, 4)->flags & 0x10, 0u) << "open: the doorway is free";
    MovePlayer({0, 0, 100});
    EXPECT_EQ(RunUntil([&] { return door->work->mode == kOfficeClosing; }, 200), 121);
    RunUntil([] { return false; }, 20);
    const float partWay = OfficeDoorOpenAmount(door->work);
    EXPECT_LT(partWay, 1.0f);
    MovePlayer({0, 0, 15});
    RunAllTasks();
    EXPECT_EQ(door->work->mode, kOfficeOpening);
    EXPECT_FLOAT_EQ(OfficeDoorOpenAmount(door->work), partWay) << "it turns back from where it was";
}

// The button blinks 30 frames dark and 30 lit; an attack's touch does not
// press it, a player's does: his flag, the jingle, and the cap sinks.
TEST_F(StoryGateTest, OnlyAPlayersTouchPressesJackorrasButton) {
    CurrentAct = 1;
    SetCurrentCharacterOnly(Character::Zibex);
    Task* button = Spawn(kJackorraButton, {0, 0, 0}, {0, 0, 300});
    ASSERT_NE(button, nullptr);
    int lit = 0, dark = 0;
    for (int i = 0; i < 60; ++i) {
        Frame();
        (JackorraLampLit(button->work) ? lit : dark) += 1;
    }
    EXPECT_EQ(lit, 30);
    EXPECT_EQ(dark, 30);
    Task* blow = Attack({0, 0, 14});
    Frame();
    Frame();
    DestroyTask(blow);
    EXPECT_EQ(GetEventFlag(135), 0) << "an attack is not a player";
    EXPECT_FLOAT_EQ(JackorraCapHeight(button->work), 11.25f);
    Task* body = Body({0, 0, 14});
    Frame();
    Frame();
    DestroyTask(body);
    EXPECT_NE(GetEventFlag(135), 0);
    EXPECT_EQ(button->work->mode, 1);
    ASSERT_GT(RunUntil([&] { return button->work->mode == 2; }, 100), 0);
    EXPECT_FLOAT_EQ(JackorraCapHeight(button->work), 8.25f);
    EXPECT_FALSE(JackorraLampLit(button->work));
}

// In act 2 neither the button nor the door does anything.
TEST_F(StoryGateTest, JackorrasButtonAndDoorWaitOutsideActOne) {
    CurrentAct = 2;
    SetEventFlag(135);
    const std::vector<Task*> tasks =
        SpawnAll({{kJackorraButton, 0, 0, 0}, {kJackorraDoor, 50, 0, 0}}, {0, 0, 10});
    RunUntil([] { return false; }, 5);
    for (Task* t : tasks) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->work->collision, nullptr);
        EXPECT_EQ(t->display, nullptr);
    }
}

// At night the door plays sound 1067 to a player within 180, 1069 once he
// is within 50 of the open door; by day it is silent.
TEST_F(StoryGateTest, TheDoorsNightSoundChangesNearTheOpenDoor) {
    CurrentAct = 1;
    SetCurrentCharacterOnly(Character::Zibex);
    StoryStates[0] = {};
    CurrentStoryState = &StoryStates[0];
    SetFieldTimeOfDay(2);
    SetEventFlag(135); // open
    Task* door = Spawn(kJackorraDoor, {0, 0, 0}, {100, 0, 0});
    ASSERT_NE(door, nullptr);
    struct Case {
        int time;
        bool open;
        float distance;
        int sound; // -1: none
    };
    for (const Case c : {Case{2, true, 100, kJackorraNearSound}, Case{2, true, 40, kJackorraOpenNearSound},
                         Case{2, true, 200, -1}, Case{0, true, 40, -1},
                         Case{2, false, 40, kJackorraNearSound}, Case{2, false, 100, kJackorraNearSound}}) {
        if (!c.open) ClearEventFlag(135);
        SetFieldTimeOfDay(static_cast<uint8_t>(c.time));
        MovePlayer({c.distance, 0, 0});
        RunAllTasks(); // a shut door closes on this frame
        ClearSounds();
        RunAllTasks();
        EXPECT_EQ(JackorraDoorOpenAmount(door->work), c.open ? 1.0f : 0.0f);
        for (int s : {kJackorraNearSound, kJackorraOpenNearSound})
            EXPECT_EQ(Started(s), s == c.sound ? 1 : 0)
                << "time " << c.time << " open " << c.open << " at " << c.distance;
    }
    CurrentStoryState = nullptr;
}

// The station wall goes once its flag is raised in play.
TEST_F(StoryGateTest, TheStationWallGoesOnceItsFlagIsRaised) {
    SetCurrentCharacterOnly(Character::Zibex);
    Task* wall = Spawn(kStationBack, {0, 0, 0}, {0, 0, 100});
    ASSERT_NE(wall, nullptr);
    RunAllTasks();
    EXPECT_NE(wall->work->collision, nullptr);
    EXPECT_NE(SetStatusTable[0].task, nullptr);
    SetEventFlag(136);
    RunAllTasks(); // it sees the flag
    RunAllTasks(); // and goes
    EXPECT_EQ(SetStatusTable[0].task, nullptr) << "the wall is gone";
}

// The street barricade stands in act 3 with land of its own until Zibex's
// flag 128; then it is no longer drawn and its land goes.
TEST_F(StoryGateTest, TheStreetBarricadeAndItsLandGoOnceTheFlagIsRaised) {
    SetCurrentCharacterOnly(Character::Zibex);
    CurrentAct = 3;
    Task* barricade = Spawn(kStreetBarricade, {0, 0, 0}, {0, 0, 100});
    ASSERT_NE(barricade, nullptr);
    EXPECT_EQ(barricade->work->mode, 0);
    EXPECT_NE(barricade->work->objectPtr, nullptr) << "its land";
    EXPECT_NE(barricade->display, nullptr);
    SetEventFlag(128);
    RunAllTasks();
    EXPECT_EQ(barricade->work->mode, 1);
    EXPECT_EQ(barricade->work->objectPtr, nullptr);
    EXPECT_EQ(barricade->display, nullptr);
}

} // namespace
