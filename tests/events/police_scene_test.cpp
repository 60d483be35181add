// The police surrounding the water creature: the picture held through the
// set-up, the bullets hidden until they drop, the flashes on their officers,
// who faces where, and what the clean-up leaves of the level's boss and of
// Zibex, played or skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "bosses/common/boss_actions.h"
#include "bosses/murko/murko_flags.h"
#include "core/frame.h"
#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev002B.h"

namespace {

using evtest::PlayerSceneTest;

constexpr Vec3 kLanding = {kEv002BLandingX, kEv002BLandingY, kEv002BLandingZ};
constexpr int32_t kTwoDegrees = 364;

// The turn between a stored yaw's forward and the way to a point, in units.
int32_t OffTheWayTo(const TaskWork* tw, Vec3 target) {
    const int32_t want = PlayerYaw::FromDirection(target.x - tw->position.x, target.z - tw->position.z).Units();
    return std::abs(static_cast<int16_t>(static_cast<uint16_t>(want - tw->rotation.y)));
}

const EventSpriteFollowRecord* Flash(int slot) {
    Task* t = SpriteSlotsA[slot];
    return t && t->work ? static_cast<const EventSpriteFollowRecord*>(t->work->workPtrA) : nullptr;
}

TEST(PoliceScene, SixLinesTheSameInEverySlotAndSevenVoices) {
    static_assert(Ev002BLines.kLines == 6);
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < Ev002BLines.kLines; ++k) EXPECT_STREQ(Ev002BLines.slots[slot][k], Ev002BLines.slots[0][k]);
    }
    const auto row = FindEventRow(EventId::PoliceSurroundTheCreature);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 7);
    EXPECT_EQ(row->placing, EventPlacing::PositionAndFacing);
    EXPECT_EQ(Ev002BZibexJumpsDown.count, 60u);
    // The jump button in steps 7-9 and 24-25, nothing else pressed.
    for (uint32_t i = 0; i < Ev002BZibexJumpsDown.count; ++i) {
        const bool jump = (i >= 6 && i <= 8) || i == 23 || i == 24;
        EXPECT_EQ(Ev002BZibexJumpsDown.records[i].buttons, jump ? 4 : 0) << i;
    }
}

class PoliceSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv002B();
        // The level's boss, standing where the fight set it up.
        boss = CreateTask(kTaskWork, 1, NullFunction);
        boss->work->position = kBossAt;
        boss->work->rotation = {0, 0x1234, 0};
        CurrentBossWork = boss->work;
        MurkoFlagB = 0;
        baseline = LiveTaskCount();
    }
    void TearDown() override {
        CurrentBossWork = nullptr;
        PlayerSceneTest::TearDown();
    }

    void Start() {
        player->work->position = {300.0f, 0.0f, 300.0f};
        player->work->rotation.y = 0x4321;
        StartScript(EventNumber(EventId::PoliceSurroundTheCreature), &Ev002BHeader);
    }
    // Plays the scene, the skip pressed on every waited frame from `skipAt`
    // on (when not 0); the frames waited.
    int Play(int skipAt) {
        MurkoFlagB = 0;
        Start();
        int waited = 0;
        while (EV_IsThreadActive() && waited < 6000) {
            if (skipAt > 0 && ++waited >= skipAt) Press(kSkipButton);
            else if (skipAt == 0) ++waited;
            Pass();
        }
        Passes(12);
        return waited;
    }

    static constexpr Vec3 kBossAt = {270.0f, 0.0f, 250.0f};
    Task* boss = nullptr;
    int baseline = 0;
};

TEST_F(PoliceSceneTest, TheSetUpShowsNoNewPictureAndTheBulletsHideUntilTheyDrop) {
    Start();
    // Every pass of the set-up, from the officers' making to their shadows
    // (its last beat), shows no new picture; the picture moves again soon after.
    const auto setUpDone = [] {
        Task* t = Ev002B.officers[6];
        return t != nullptr && t->work->control != nullptr && t->work->control->shadowSize == 0.8f;
    };
    int setUpPasses = 0;
    while (!setUpDone() && setUpPasses < 100) {
        Pass();
        ++setUpPasses;
        if (Ev002B.officers[0].get() != nullptr && !setUpDone()) EXPECT_NE(PresentHold, 0) << setUpPasses;
    }
    ASSERT_TRUE(setUpDone());
    EXPECT_TRUE(PassUntil([] { return PresentHold == 0; }, 30));
    // Until the first drop no bullet has an action to draw.
    bool dropped = false;
    for (int i = 0; i < 3000 && !dropped; ++i) {
        if (SpriteSlotsA[0] == nullptr && Ev002B.bullets[13].get() != nullptr) {
            const PlayerControlWork* c = Ev002B.bullets[13].get()->work->control;
            dropped = c != nullptr && c->motionQueue != nullptr;
        }
        for (int b = 0; b < kEv002BBullets && !dropped; ++b) {
            Task* t = Ev002B.bullets[b];
            if (t == nullptr || t->work->control == nullptr) continue;
            if (b != 13) ASSERT_EQ(t->work->control->motionQueue, nullptr) << "bullet " << b + 1 << " before the drop";
        }
        Pass();
    }
    EXPECT_TRUE(dropped) << "bullet 14 drops first";
    while (EV_IsThreadActive()) Pass();
}

TEST_F(PoliceSceneTest, OfficerOneCarriesTwoFlashesAndTheFiringOfficersFaceTheLandingSpot) {
    Start();
    ASSERT_TRUE(PassUntil([] { return SpriteSlotsA[0] != nullptr; }, 3000));
    // Beat 4 turned officers 1, 5, 6 and 7 to the landing spot.
    for (const int n : {1, 5, 6, 7}) {
        Task* officer = Ev002B.officers[n - 1];
        ASSERT_NE(officer, nullptr);
        EXPECT_LE(OffTheWayTo(officer->work, kLanding), kTwoDegrees) << "officer " << n;
    }
    ASSERT_TRUE(PassUntil([] { return SpriteSlotsA[2] != nullptr; }, 20));
    int together = 0;
    while (SpriteSlotsA[0] != nullptr && together < 200) {
        ASSERT_NE(Flash(0), nullptr);
        ASSERT_NE(Flash(2), nullptr);
        EXPECT_EQ(Flash(0)->carrier, Ev002B.officers[0].get());
        EXPECT_EQ(Flash(2)->carrier, Ev002B.officers[0].get());
        Pass();
        ++together;
    }
    // Beats 12 to 19: 5 x 6 + 5 + 10 + 15 + 10 + 15 + 10 + 5 + 1 waited frames.
    EXPECT_GT(together, 90);
    EXPECT_LT(together, 110);
    while (EV_IsThreadActive()) Pass();
}

TEST_F(PoliceSceneTest, PlayedOrSkippedTheBossGoesBackAndZibexFacesTheLandingSpot) {
    const int length = Play(0);
    ASSERT_LT(length, 6000);
    EXPECT_GT(length, 1300); // the three acts' own waits, voices aside
    for (int skipAt : {0, 61, 400, length / 2, length - 30}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(skipAt), skipAt + 60);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_FLOAT_EQ(boss->work->position.x, kBossAt.x);
        EXPECT_FLOAT_EQ(boss->work->position.z, kBossAt.z);
        EXPECT_EQ(boss->work->rotation.y, 0x1234);
        EXPECT_EQ(MurkoFlagB, 1);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv002BEndX);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv002BEndZ);
        EXPECT_EQ(player->work->rotation.x, kEv002BEndRotationX);
        EXPECT_LE(OffTheWayTo(player->work, kLanding), kTwoDegrees);
        for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(SpriteSlotsA[slot], nullptr) << slot;
        EXPECT_EQ(EV_GetMurko0(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace
