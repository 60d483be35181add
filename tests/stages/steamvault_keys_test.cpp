// Ryn's turning keys, by her own swing as she aims in front of one: the
// turns counted each way, the meters showing them and the two gates that
// follow a key's counts.
#include <gtest/gtest.h>

#include <cmath>

#include "characters/ryn/ryn.h"
#include "characters/ryn/ryn_local.h"
#include "core/flow/game_state.h"
#include "core/input/game_input.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/sound/sound_effects.h"
#include "player/player_slots.h"
#include "stages/steamvault/keys.h"
#include "tests/stages/steamvault_fixture.h"

namespace {

constexpr int32_t kHeadings[4] = {0x0000, 0x4000, 0x8000, 0xC000};
constexpr Vec3 kKeyAt = {200.0f, 16.0f, -300.0f};
// Stick angles whose quarters run 1, 2, 3, 4: circling them in this order
// turns a key right, the other way left.
constexpr int32_t kRightCircle[4] = {0x4000, 0x8000, 0xC000, 0x0000};

class SteamvaultKeysTest : public SteamvaultObjectTest {
  protected:
    void SetUp() override {
        SteamvaultObjectTest::SetUp();
        CurrentAct = 0;
        SetCurrentCharacterOnly(Character::Ryn);
        player_->work->objectBytes[1] = Character::Ryn;
        PlayerWorks[0] = &record_;
        // She aims: the pose in which her stick turns what she faces.
        ryn::Enter(player_->work, ryn::kAim);
    }
    void TearDown() override {
        PlayerWorks[0] = nullptr;
        PlayerPads[0].x1 = PlayerPads[0].y1 = 0;
        SteamvaultObjectTest::TearDown();
    }
    static Task* Start(TaskFunc routine, uint8_t flags, Vec3 at, int32_t yaw, Vec3 parameters) {
        Task* t = Place(routine, flags, at, yaw, parameters);
        routine(t);
        return t;
    }
    // A key of id 2 facing +z, Ryn standing 6 in front of it.
    Task* PlaceKey(float rightMax, float leftMax, int32_t yaw = 0, float id = 2.0f) {
        Task* key = Start(TurningKeyMain, kTaskWork, kKeyAt, yaw, {id, rightMax, leftMax});
        const Vec3 front = ObjectYaw(yaw).ZDirection();
        player_->work->position = {kKeyAt.x + front.x * 6.0f, kKeyAt.y, kKeyAt.z + front.z * 6.0f};
        return key;
    }
    // A pass of the key with her stick far over at quarter `index` of the
    // right circle, or let go.
    void SwingTo(Task* key, int index) {
        at_ = index & 3;
        const int32_t angle = kRightCircle[at_];
        PlayerPads[0].x1 = static_cast<int16_t>(std::lround(100.0f * std::cos(angle * kAngleToRadians)));
        PlayerPads[0].y1 = static_cast<int16_t>(std::lround(100.0f * std::sin(angle * kAngleToRadians)));
        key->exec(key);
    }
    static void Pause(Task* key) {
        PlayerPads[0].x1 = PlayerPads[0].y1 = 0;
        key->exec(key);
    }
    // Her stick goes on round from where it was, a quarter a pass.
    void Turn(Task* key, bool right, int quarters) {
        for (int i = 0; i < quarters; ++i)
            SwingTo(key, right ? at_ + 1 : at_ + 3);
    }
    static int Turns(bool right, int32_t id = 2) {
        int32_t r = 0, l = 0;
        GetKeyTurnCounts(id, &r, &l);
        return right ? r : l;
    }
    static constexpr float kAngleToRadians = 6.28318530718f / 65536.0f;
    PlayerWork record_{};
    int at_ = 3; // the stick's last quarter of the right circle
};

// Four quarters one way count a turn right, the other way a turn left,
// with the key's sound; a turn and a half is still one.
TEST_F(SteamvaultKeysTest, FullCirclesCountTurnsEachWay) {
    Task* key = PlaceKey(5.0f, 5.0f);
    Turn(key, true, 3);
    EXPECT_EQ(Turns(true), 0);
    EXPECT_FALSE(SoundPosted(kKeyTurnSound));
    Turn(key, true, 4);
    EXPECT_EQ(Turns(true), 1);
    EXPECT_EQ(Turns(false), 0);
    EXPECT_TRUE(SoundPosted(kKeyTurnSound));

    Task* other = PlaceKey(5.0f, 5.0f, 0, 5.0f);
    Turn(other, false, 6);
    EXPECT_EQ(Turns(false, 5), 1);
    EXPECT_EQ(Turns(true, 5), 0);
    Turn(other, false, 4);
    EXPECT_EQ(Turns(false, 5), 2);
    // Its handle stands where her stick last pointed.
    EXPECT_EQ(other->work->objectInt, kRightCircle[at_]);
}

// A pass in front of it with the stick let go breaks the turn under way;
// so does holding the stick in one quarter count for nothing.
TEST_F(SteamvaultKeysTest, APauseBreaksATurn) {
    Task* key = PlaceKey(5.0f, 5.0f);
    SwingTo(key, 0);
    SwingTo(key, 1);
    Pause(key);
    SwingTo(key, 2);
    SwingTo(key, 3);
    EXPECT_EQ(Turns(true), 0);
    SwingTo(key, 3);
    SwingTo(key, 3);
    EXPECT_EQ(Turns(true), 0);
    // A fresh circle counts again.
    Turn(key, true, 4);
    EXPECT_EQ(Turns(true), 1);
}

// Past its most turns a count goes back to 0 on the same pass, so a meter
// never shows it; its needles reach their longest at five.
TEST_F(SteamvaultKeysTest, ACountPastItsMostStartsOver) {
    Task* key = PlaceKey(2.0f, 100.0f);
    Task* meter = Start(KeyMeterMain, kTaskWork, {kKeyAt.x + 40.0f, kKeyAt.y, kKeyAt.z}, 0, {-2.0f, 0.0f, 0.0f});
    const int expected[] = {1, 2, 0, 1};
    for (int want : expected) {
        Turn(key, true, 4);
        meter->exec(meter);
        EXPECT_EQ(Turns(true), want);
        EXPECT_EQ(meter->work->objectBytes[1], want);
    }
    for (int i = 0; i < 7; ++i)
        Turn(key, false, 4);
    meter->exec(meter);
    EXPECT_EQ(Turns(false), 7);
    EXPECT_EQ(meter->work->objectBytes[0], kMeterMostShown);
}

// The key answers Ryn only 3 to 10 in front of it, within 5 of its axis,
// whichever way it faces.
TEST_F(SteamvaultKeysTest, SheTurnsItOnlyFromItsFront) {
    struct Spot {
        float front, side;
        bool turns;
    };
    const Spot spots[] = {{6.0f, 0.0f, true}, {9.5f, 4.0f, true}, {-6.0f, 0.0f, false},
                          {6.0f, 6.0f, false}, {2.0f, 0.0f, false}, {11.0f, 0.0f, false}};
    for (int32_t yaw : kHeadings) {
        for (const Spot& s : spots) {
            SCOPED_TRACE(testing::Message() << yaw << " " << s.front << "," << s.side);
            Task* key = PlaceKey(5.0f, 5.0f, yaw);
            const ObjectYaw y(yaw);
            const Vec3 z = y.ZDirection(), x = y.XDirection();
            player_->work->position = {kKeyAt.x + z.x * s.front + x.x * s.side, kKeyAt.y,
                                       kKeyAt.z + z.z * s.front + x.z * s.side};
            Turn(key, true, 4);
            EXPECT_EQ(Turns(true), s.turns ? 1 : 0);
            FreeTask(key);
            DestroyTask(key);
        }
    }
}

// The combination gate rises only while the key stands at one turn left
// and three right.
TEST_F(SteamvaultKeysTest, TheCombinationGateWantsOneLeftThreeRight) {
    struct Case {
        int left, right;
        bool opens;
    };
    const Case cases[] = {{1, 3, true}, {0, 3, false}, {1, 2, false}, {2, 3, false}, {1, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " left, " << c.right << " right");
        Task* key = PlaceKey(5.0f, 5.0f);
        Task* gate = Start(CombinationGateMain, kTaskWork | kTaskMotionWork, {kKeyAt.x, kKeyAt.y, kKeyAt.z - 50.0f}, 0,
                           {0.0f, 0.0f, -2.0f});
        Turn(key, false, 4 * c.left);
        Turn(key, true, 4 * c.right);
        for (int i = 0; i < 400; ++i)
            gate->exec(gate);
        EXPECT_EQ(gate->work->mode == kKeyGateOpen, c.opens);
        EXPECT_FLOAT_EQ(gate->work->position.y, c.opens ? kKeyAt.y + 62.0f : kKeyAt.y);
        for (Task* t : {key, gate}) {
            FreeTask(t);
            DestroyTask(t);
        }
    }
}

// The key gate rises 2.8 a turn left and drops a turn right; 6 up it goes
// on up by itself: after three turns left, not after two.
TEST_F(SteamvaultKeysTest, TheKeyGateOpensAfterThreeLeftTurns) {
    Task* key = PlaceKey(5.0f, 5.0f);
    Task* gate = Start(KeyGateMain, kTaskWork | kTaskMotionWork, {kKeyAt.x, kKeyAt.y, kKeyAt.z - 50.0f}, 0,
                       {0.0f, 0.0f, 2.0f});
    auto settle = [gate] {
        for (int i = 0; i < 100; ++i)
            gate->exec(gate);
    };
    Turn(key, false, 8);
    settle();
    EXPECT_NEAR(gate->work->position.y, kKeyAt.y + 5.6f, 1e-3f);
    EXPECT_EQ(gate->work->mode, kKeyGateFollowing);
    Turn(key, true, 4);
    settle();
    EXPECT_NEAR(gate->work->position.y, kKeyAt.y + 2.8f, 1e-3f);
    Turn(key, false, 8);
    settle();
    EXPECT_NE(gate->work->mode, kKeyGateFollowing);
    for (int i = 0; i < 400; ++i)
        gate->exec(gate);
    EXPECT_EQ(gate->work->mode, kKeyGateOpen);
    EXPECT_FLOAT_EQ(gate->work->position.y, kKeyAt.y + 62.0f);
}

// The lift keeps its key 15 in front of it; Ryn 6 in front of that key
// turns it, 6 behind it not, whichever way the lift faces.
TEST_F(SteamvaultKeysTest, TheLiftsKeyStandsInFrontOfIt) {
    for (int32_t yaw : kHeadings) {
        SCOPED_TRACE(yaw);
        const Vec3 at{kKeyAt.x, kKeyAt.y, kKeyAt.z};
        const Vec3 z = ObjectYaw(yaw).ZDirection();
        player_->work->position = at;
        Task* lift = Start(KeyLiftMain, kTaskWork | kTaskMotionWork | kTaskExtWork, at, yaw, {-4.0f, 100.0f, 0.0f});
        Task* key = lift->firstChild;
        ASSERT_NE(key, nullptr);
        EXPECT_NEAR(key->work->position.x, at.x - 15.0f * z.x, 1e-3f);
        EXPECT_NEAR(key->work->position.z, at.z - 15.0f * z.z, 1e-3f);
        EXPECT_FLOAT_EQ(key->work->position.y, at.y + 5.0f);
        for (float from : {-9.0f, -21.0f}) {
            player_->work->position = {at.x + from * z.x, at.y, at.z + from * z.z};
            Turn(key, false, 4);
        }
        EXPECT_EQ(Turns(false, 4), 1);
        FreeTask(lift);
        DestroyTask(lift);
    }
}

// A turn left raises it 10 at 0.5 a pass with player 0 on it and its key;
// a turn right lowers it at 0.75; it stops at its top.
TEST_F(SteamvaultKeysTest, TheLiftRisesTenATurnLeft) {
    const Vec3 at{kKeyAt.x, kKeyAt.y, kKeyAt.z};
    SetPlayerPosition(0, at.x, at.y + 0.0f, at.z - 9.0f);
    Task* lift = Start(KeyLiftMain, kTaskWork | kTaskMotionWork | kTaskExtWork, at, 0, {4.0f, 25.0f, 0.0f});
    Task* key = lift->firstChild;
    Turn(key, false, 4);
    int passes = 0;
    float last = lift->work->position.y;
    while (passes < 100) {
        lift->exec(lift);
        ++passes;
        if (lift->work->position.y == last) break;
        EXPECT_NEAR(lift->work->position.y - last, 0.5f, 1e-4f);
        last = lift->work->position.y;
    }
    EXPECT_EQ(passes, 21);
    EXPECT_FLOAT_EQ(lift->work->position.y, at.y + 10.0f);
    EXPECT_FLOAT_EQ(player_->work->position.y, at.y + 10.0f);
    EXPECT_FLOAT_EQ(key->work->position.y, at.y + 15.0f);
    // Player 0 rose with it: at her key still, she turns on.
    Turn(key, false, 8);
    for (int i = 0; i < 100; ++i)
        lift->exec(lift);
    EXPECT_FLOAT_EQ(lift->work->position.y, at.y + 25.0f - 0.2f);
    Turn(key, true, 4);
    lift->exec(lift);
    EXPECT_NEAR(lift->work->position.y, at.y + 25.0f - 0.2f - 0.75f, 1e-4f);
    for (int i = 0; i < 100; ++i)
        lift->exec(lift);
    EXPECT_NEAR(lift->work->position.y, at.y + 14.8f, 1e-4f);
}

} // namespace
