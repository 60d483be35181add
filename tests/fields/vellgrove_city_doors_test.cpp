// The city's street doors: sliding doors that open for a near player, hold
// and turn back without a second sound; the kart door's lock; the first
// shop door swinging away from whoever touched it; the back door that only
// opens in act 2; the station door unlocked during play.
#include <cmath>

#include "core/ids.h"
#include "fields/vellgrove/city_doors.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/check_pass.h"
#include "tests/fields/vellgrove_fixture.h"

namespace {

constexpr uint16_t kKartDoor = 24, kShop1 = 25, kShop2 = 26, kBackDoor = 28, kParkB = 30, kStationDoor = 61;

class CityDoorTest : public VellgroveTest {
  protected:
    void SetUp() override {
        VellgroveTest::SetUp();
        ResetCollisionLists();
        for (int n : {130, 138})
            ClearEventFlag(n);
    }
    void TearDown() override {
        for (int n : {130, 138})
            ClearEventFlag(n);
        ResetCollisionLists();
        VellgroveTest::TearDown();
    }
    // One frame; how many times the door sound started in it.
    static int Frame(int sound = kCityDoorSound) {
        for (SoundEffectSlot& s : SoundEffectSlots) {
            s.sound = -1;
            s.framesLeft = 0;
        }
        RunAllTasks();
        RunCollisionChecks();
        int n = 0;
        for (const SoundEffectSlot& s : SoundEffectSlots)
            n += s.sound == sound;
        return n;
    }
    // A player's body at `at`, registered every pass.
    static Task* Body(Vec3 at) {
        static const CollisionEntry kBody = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 3.0f, 0, 0,
                                             0, {0, 0, 0}};
        Task* t = CreateTask(kTaskWork, 2, [](Task* self) { RegisterCollision(self->work); });
        t->work->position = at;
        InitCollision(t, &kBody, 1, 0);
        return t;
    }
};

// Within 20 the door opens with one sound over 35 frames (0.2 a frame to
// 7), stays open 90 frames after the player has gone, closes with a sound,
// and turns back for a player without a second one.
TEST_F(CityDoorTest, ASlidingDoorHoldsOpenThenTurnsBackWithoutASecondSound) {
    Task* door = Spawn(kParkB, {0, 0, 0}, {0, 0, 100});
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(Frame(), 0);
    MovePlayer({0, 0, 15});
    EXPECT_EQ(Frame(), 1) << "it starts to open";
    int frames = 0, sounds = 0;
    while (CityDoorFrame(door->work) < 7.0f && frames < 100) {
        sounds += Frame();
        ++frames;
    }
    EXPECT_GE(frames, 34);
    EXPECT_LE(frames, 36); // 0.2 steps in single precision
    EXPECT_EQ(sounds, 0);
    // The leaves stand 13.75 further out: at +-(6.875 + 13.75).
    EXPECT_FLOAT_EQ(GetCollisionEntry(door->work, 1)->centre.z, 20.625f);
    MovePlayer({0, 0, 100});
    int held = 0;
    while (Frame() == 0 && held < 200)
        ++held;
    EXPECT_GE(held, kSlidingDoorHold - 1);
    EXPECT_LE(held, kSlidingDoorHold + 1);
    for (int i = 0; i < 5; ++i)
        Frame();
    const float partWay = CityDoorFrame(door->work);
    EXPECT_LT(partWay, 7.0f);
    MovePlayer({0, 0, 15});
    EXPECT_EQ(Frame(), 0) << "no second sound as it turns";
    EXPECT_FLOAT_EQ(CityDoorFrame(door->work), partWay);
    EXPECT_EQ(Frame(), 0) << "nor as it opens";
    EXPECT_GT(CityDoorFrame(door->work), partWay) << "it opens again from where it was";
}

// The kart door stays shut for a near player until his flag is raised.
TEST_F(CityDoorTest, TheKartDoorWaitsForTheKartPassFlag) {
    Task* door = Spawn(kKartDoor, {0, 0, 0}, {0, 0, 10});
    ASSERT_NE(door, nullptr);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_FLOAT_EQ(CityDoorFrame(door->work), 0.0f);
    EXPECT_EQ(GetCollisionEntry(door->work, 2)->flags & 0x10, 0u) << "the whole door blocks";
    SetEventFlag(138);
    Frame(); // unlocked
    EXPECT_EQ(Frame(), 1);
    Frame();
    EXPECT_GT(CityDoorFrame(door->work), 0.0f);
}

// The first shop door swings away from the side it was touched from.
TEST_F(CityDoorTest, TheShopDoorSwingsAwayFromWhoeverTouchedIt) {
    struct Case {
        float side;      // the toucher's x
        float direction; // +1: the door's frame runs to 2
    };
    for (const Case c : {Case{-4.0f, 1.0f}, Case{4.0f, -1.0f}}) {
        Task* door = Spawn(kShop1, {0, 0, 0}, {0, 0, 100});
        ASSERT_NE(door, nullptr);
        Frame();
        Task* body = Body({c.side, 13.75f, 7.5f});
        Frame();
        Frame();
        DestroyTask(body);
        EXPECT_FLOAT_EQ(ShopDoorDirection(door->work), c.direction) << "touched from x " << c.side;
        for (int i = 0; i < 10; ++i)
            Frame(kShop1DoorSound);
        // The leaves' middles have swung to the side away from him.
        EXPECT_LT(GetCollisionEntry(door->work, 0)->centre.x * c.side, -3.0f) << "away from x " << c.side;
        DestroyAllTasks();
        InitTaskSystem();
        ResetCollisionLists();
    }
}

// The second shop door stays shut for a player near it until event flag 3
// is raised, then swings away from player 0's side; its land takes part
// only while it is shut.
TEST_F(CityDoorTest, TheSecondShopDoorOpensOnlyWhileFlagThreeIsSet) {
    ClearEventFlag(kShop2Flag);
    Task* door = Spawn(kShop2, {0, 0, 0}, {-10, 0, 0});
    ASSERT_NE(door, nullptr);
    ASSERT_NE(door->work->objectPtr, nullptr) << "its land";
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FLOAT_EQ(CityDoorFrame(door->work), 1.0f);
    EXPECT_NE(door->work->flags & 0x0100, 0) << "shut: its land counts";
    SetEventFlag(kShop2Flag);
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(ShopDoorDirection(door->work), 1.0f) << "player 0 stands at -x";
    EXPECT_GT(CityDoorFrame(door->work), 1.0f);
    EXPECT_EQ(door->work->flags & 0x0100, 0) << "swinging: the leaves block, not the land";
    int frames = 0;
    while (CityDoorFrame(door->work) < 1.95f && frames < 50) {
        Frame(kShop2DoorSound);
        ++frames;
    }
    EXPECT_LE(CityDoorFrame(door->work), 2.0f);
    ClearEventFlag(kShop2Flag);
}

// Outside act 2 the back door never opens, however it is touched.
TEST_F(CityDoorTest, TheBackDoorOpensOnlyInActTwo) {
    for (int act : {2, 4}) {
        CurrentAct = static_cast<int16_t>(act);
        Task* door = Spawn(kBackDoor, {0, 0, 0}, {0, 0, 100});
        ASSERT_NE(door, nullptr);
        Frame();
        Task* body = Body({-3.0f, 10.0f, 0.0f});
        for (int i = 0; i < 20; ++i)
            Frame();
        DestroyTask(body);
        EXPECT_EQ(CityDoorFrame(door->work) > 0.0f, act == 2) << "act " << act;
        DestroyAllTasks();
        InitTaskSystem();
        ResetCollisionLists();
    }
}

// Locked for Zibex until flag 130, raised here during play: then it opens
// for him with a sound and swings to its end.
TEST_F(CityDoorTest, TheStationDoorOpensOnceItsFlagIsRaisedInPlay) {
    Task* door = Spawn(kStationDoor, {0, 0, 0}, {0, 0, 5});
    ASSERT_NE(door, nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Frame(), 0);
    EXPECT_FLOAT_EQ(CityDoorFrame(door->work), 0.0f);
    SetEventFlag(130);
    Frame(); // unlocked
    EXPECT_EQ(Frame(), 1) << "it starts to open";
    int frames = 0;
    while (std::fabs(CityDoorFrame(door->work)) < 1.0f && frames < 200) {
        Frame();
        ++frames;
    }
    EXPECT_FLOAT_EQ(std::fabs(CityDoorFrame(door->work)), 1.0f);
    EXPECT_NE(GetCollisionEntry(door->work, 0)->flags & 0x10, 0u) << "the shut door no longer blocks";
}

} // namespace

namespace {

constexpr uint16_t kParkEntrance = 27;
constexpr int kCommandFlag = 2;

class ParkEntranceCommandTest : public CityDoorTest {
  protected:
    void TearDown() override {
        EventFlags[kCommandFlag] = 0;
        CityDoorTest::TearDown();
    }
    // A usable park entrance with the player far away; opened fully first
    // (by the command itself) when `open`.
    Task* Door(bool open) {
        Task* door = Spawn(kParkEntrance, {0, 0, 0}, {0, 0, 100});
        if (door != nullptr && open) {
            EventFlags[kCommandFlag] = 2;
            Frame();
            EventFlags[kCommandFlag] = 0;
        }
        return door;
    }
};

// Event flag 2 commands the park entrance every frame: 1 shuts it and 2
// opens it at once, 3 starts it toward the other end, 0 leaves it alone.
TEST_F(ParkEntranceCommandTest, EachCommandFromShutAndFromOpen) {
    struct Case {
        bool open;
        uint8_t command;
        float after; // the frame after one pass
    } const cases[] = {
        {false, 1, 0.0f}, {false, 2, 7.0f}, {false, 3, 0.2f}, {false, 0, 0.0f}, {false, 9, 0.0f},
        {true, 1, 0.0f},  {true, 2, 7.0f},  {true, 3, 6.8f},  {true, 0, 7.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.open ? "open" : "shut") << ", command " << int(c.command));
        Task* door = Door(c.open);
        ASSERT_NE(door, nullptr);
        ASSERT_FLOAT_EQ(CityDoorFrame(door->work), c.open ? 7.0f : 0.0f);
        EventFlags[kCommandFlag] = c.command;
        Frame();
        EXPECT_NEAR(CityDoorFrame(door->work), c.after, 1e-4f);
        EventFlags[kCommandFlag] = 0;
        DestroyAllTasks();
        InitTaskSystem();
        ResetCollisionLists();
    }
}

// A shut command holds the door shut 60 frames against a player beside it;
// then the door opens for him by its own rule.
TEST_F(ParkEntranceCommandTest, AShutCommandHoldsSixtyFramesAgainstANearPlayer) {
    Task* door = Door(false);
    ASSERT_NE(door, nullptr);
    EventFlags[kCommandFlag] = 1;
    Frame();
    EventFlags[kCommandFlag] = 0;
    MovePlayer({0, 0, 10});
    int shut = 0;
    while (CityDoorFrame(door->work) == 0.0f && shut < 200) {
        Frame();
        ++shut;
    }
    // Its 60 held frames, then a frame each to fall back to its own rule, to
    // see him and to start opening.
    EXPECT_GE(shut, 60);
    EXPECT_LE(shut, 64);
}

// A new usable door clears the command; a command that stays 2 keeps the
// door open with nobody near, and once it is 0 the door shuts by its rule.
TEST_F(ParkEntranceCommandTest, HeldOpenUntilTheCommandIsClearedThenShutsByItself) {
    EventFlags[kCommandFlag] = 7;
    Task* door = Door(false);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(EventFlags[kCommandFlag], 0) << "a usable door stores 0";
    EventFlags[kCommandFlag] = 2;
    for (int i = 0; i < 300; ++i) Frame();
    EXPECT_FLOAT_EQ(CityDoorFrame(door->work), 7.0f);
    EventFlags[kCommandFlag] = 0;
    int frames = 0;
    while (CityDoorFrame(door->work) > 0.0f && frames < 400) {
        Frame();
        ++frames;
    }
    EXPECT_FLOAT_EQ(CityDoorFrame(door->work), 0.0f);
    EXPECT_GT(frames, 60 + 30) << "its hold, then 35 frames closing";
}

} // namespace
