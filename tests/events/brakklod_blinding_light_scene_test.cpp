// The blinding light on the fortress's deck: his long shadow's growth and
// shrinking, the flare's light in slot 2 while its task lives, his turn
// toward the light's source and where he is left, played or skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/draw/stage_lights.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "event_fixture.h"
#include "events/objects/actors/murko_forms.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "events/scripts/brakklod/ev009A.h"
#include "events/scripts/event_index.h"

namespace {

using evtest::PlayerSceneTest;

// A slot-2 set-up no scene makes: what a skip before the flare must leave.
constexpr float kOtherDiffuse = 0.375f;

class BrakklodBlindingLightSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv009A();
        baseline = LiveTaskCount();
    }
    int Play(int skipAt) {
        player->work->position = {0.0f, 733.5f, 1100.0f};
        LightOff(kEv009ALightSlot);
        CurrentLightSlots[kEv009ALightSlot].diffuseScale = kOtherDiffuse;
        scales.clear();
        modes.clear();
        litPasses = 0;
        turnChecked = false;
        lightBorn = -1;
        firstLit = -1;
        lastLit = -1;
        lightDied = -1;
        pass = 0;
        return PlaySkippingFrom(EventNumber(EventId::BrakklodFindsTheLastPiece), &Ev009AHeader, skipAt, [&] { Watch(); });
    }
    void Watch() {
        ++pass;
        // Counted once the scene has started it (its first pass only makes the block).
        const LongShadowBlock* b = LongShadowOf(Ev009A.shadow);
        if (b && b->target > 0.0f) {
            scales.push_back(b->scale);
            modes.push_back(Ev009A.shadow.get()->work->mode);
            if (!turnChecked) CheckTurnAndReach();
        }
        if (Ev009A.light.get() && lightBorn < 0) lightBorn = pass;
        if (lightBorn >= 0 && lightDied < 0 && Ev009A.light.get() == nullptr) lightDied = pass;
        if (CurrentLightSlots[kEv009ALightSlot].flags & kLightOn) {
            if (firstLit < 0) firstLit = pass;
            lastLit = pass;
            ++litPasses;
        }
    }
    // The flare's first frames follow his turn: he faces its source and his
    // shadow reaches out behind him, away from it.
    void CheckTurnAndReach() {
        turnChecked = true;
        const Vec3 at = player->work->position;
        const Heading facing = Heading::FromPlayerYaw(PlayerYaw(player->work->rotation.y));
        const Heading toFlare = Heading::FromDirection(kEv009AFlareAt.x - at.x, kEv009AFlareAt.z - at.z);
        EXPECT_LE(std::abs(TurnBetween(facing, toFlare)), 0x800);
        const LongShadowSpan reach = LongShadowReach(Ev009A.shadow);
        EXPECT_GT(reach.farZ, at.z);
        EXPECT_LT(kEv009AFlareAt.z, at.z);
    }
    void ExpectLeftAtTheWalksEnd() {
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(Ev009A.shadow.get(), nullptr);
        EXPECT_EQ(Ev009A.light.get(), nullptr);
        EXPECT_EQ(MurkoBitEmitterTask, nullptr);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv009AWalkEnd.x);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv009AWalkEnd.y);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv009AWalkEnd.z);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv009AWalkEndHeading)).Units() & 0xFFFF);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
    int baseline = 0;
    std::vector<float> scales;
    std::vector<int8_t> modes;
    int litPasses = 0, lightBorn = -1, firstLit = -1, lastLit = -1, lightDied = -1, pass = 0;
    bool turnChecked = false;
};

// With 80 frames each way to a length of 8: 0.0875 a frame, exactly 8 when
// growing ends and exactly 1 when shrinking ends, then at rest.
TEST_F(BrakklodBlindingLightSceneTest, TheShadowGrowsToEightAndShrinksBackToOne) {
    Play(0);
    EXPECT_TRUE(turnChecked);
    ASSERT_GT(scales.size(), 170u);
    const float step = (kEv009AShadowLength - 1.0f) / static_cast<float>(kEv009AShadowGrowFrames);
    EXPECT_FLOAT_EQ(step, 0.0875f);
    const auto top = std::max_element(scales.begin(), scales.end());
    EXPECT_EQ(*top, kEv009AShadowLength);
    EXPECT_EQ(scales.back(), 1.0f);
    EXPECT_TRUE(std::all_of(scales.begin(), scales.end(), [](float s) { return s >= 1.0f && s <= 8.0f; }));
    const auto growing = std::find(modes.begin(), modes.end(), kLongShadowGrowing);
    const auto shrinking = std::find(modes.begin(), modes.end(), kLongShadowShrinking);
    const auto resting = std::find(shrinking, modes.end(), kLongShadowResting);
    ASSERT_NE(growing, modes.end());
    ASSERT_NE(shrinking, modes.end());
    ASSERT_NE(resting, modes.end());
    // Growing steps by 0.0875 while it grows; the frame it turns it is 8.
    const std::size_t g = static_cast<std::size_t>(growing - modes.begin());
    EXPECT_NEAR(scales[g + 1] - scales[g], step, 1e-5f);
    EXPECT_EQ(scales[static_cast<std::size_t>(shrinking - modes.begin())], kEv009AShadowLength);
    EXPECT_EQ(scales[static_cast<std::size_t>(resting - modes.begin())], 1.0f);
    EXPECT_NEAR(shrinking - growing, kEv009AShadowGrowFrames, 2);
    EXPECT_NEAR(resting - shrinking, kEv009AShadowShrinkFrames, 2);
}

// The quad covers z - (4s + 1) to z + (6s - 1): z - 5 to z + 5 at rest, z -
// 33 to z + 47 at its longest.
TEST_F(BrakklodBlindingLightSceneTest, TheShadowsQuadReachesFartherBehindHimThanBeforeHim) {
    float z = 0.0f;
    float longest = 0.0f;
    LongShadowSpan atLongest{};
    PlaySkippingFrom(EventNumber(EventId::BrakklodFindsTheLastPiece), &Ev009AHeader, 0, [&] {
        const LongShadowBlock* b = LongShadowOf(Ev009A.shadow);
        if (b == nullptr || b->target <= 0.0f || b->scale <= longest) return;
        longest = b->scale;
        z = Ev009A.shadow.get()->work->position.z;
        atLongest = LongShadowReach(Ev009A.shadow);
    });
    ASSERT_EQ(longest, 8.0f);
    EXPECT_FLOAT_EQ(atLongest.nearZ, z - 33.0f);
    EXPECT_FLOAT_EQ(atLongest.farZ, z + 47.0f);
}

// Lit from the pass after the light task is made until it is destroyed,
// with the values every light takes 12.1 and the grey -6.9; off after.
TEST_F(BrakklodBlindingLightSceneTest, SlotTwoIsLitWhileTheLightTaskLives) {
    float diffuse = 0.0f, ambient = 0.0f;
    int lit = 0;
    PlaySkippingFrom(EventNumber(EventId::BrakklodFindsTheLastPiece), &Ev009AHeader, 0, [&] {
        const LightSlotRecord& r = CurrentLightSlots[kEv009ALightSlot];
        if ((r.flags & kLightOn) && lit++ == 0) {
            diffuse = r.diffuseScale;
            ambient = r.ambient[0];
        }
    });
    EXPECT_FLOAT_EQ(diffuse, 121.0f * 0.1f);
    EXPECT_FLOAT_EQ(ambient, -69.0f * 0.1f);
    EXPECT_GT(lit, 100);
    EXPECT_EQ(CurrentLightSlots[kEv009ALightSlot].flags & kLightOn, 0);

    Play(0);
    ASSERT_GE(lightBorn, 0);
    // Its first pass may fall in the pass it is made or the next.
    EXPECT_GE(firstLit, lightBorn);
    EXPECT_LE(firstLit, lightBorn + 1);
    EXPECT_EQ(lastLit, lightDied - 1);
    EXPECT_EQ(litPasses, lastLit - firstLit + 1);
}

// A skip before the flare leaves slot 2 as it was and no shadow; one after
// it turns the slot off at once and takes the shadow away.
TEST_F(BrakklodBlindingLightSceneTest, ASkipBeforeTheFlareLeavesSlotTwoAloneAndOneAfterTurnsItOff) {
    Play(60);
    EXPECT_EQ(firstLit, -1);
    EXPECT_TRUE(scales.empty());
    EXPECT_FLOAT_EQ(CurrentLightSlots[kEv009ALightSlot].diffuseScale, kOtherDiffuse);
    ExpectLeftAtTheWalksEnd();

    const int length = Play(0);
    const int flare = lightBorn;
    ASSERT_GT(flare, 0);
    for (int skipAt : {flare + 10, length - 30}) {
        SCOPED_TRACE(skipAt);
        EXPECT_LT(Play(skipAt), skipAt + 80);
        EXPECT_EQ(CurrentLightSlots[kEv009ALightSlot].flags & kLightOn, 0);
        ExpectLeftAtTheWalksEnd();
    }
}

// Wherever he stands round the light's source, he turns to face it.
TEST_F(BrakklodBlindingLightSceneTest, HeTurnsTowardTheLightFromEachSide) {
    const Vec3 target = kEv009AFlareAt;
    for (const Vec3 from : {Vec3{0.0f, 0.0f, 300.0f}, Vec3{300.0f, 0.0f, 0.0f}, Vec3{0.0f, 0.0f, -300.0f},
                            Vec3{-300.0f, 0.0f, 0.0f}}) {
        SCOPED_TRACE(from.x + from.z * 10.0f);
        player->work->position = {target.x + from.x, 733.5f, target.z + from.z};
        player->work->rotation.y = PlayerYaw::FromHeading(Heading::FromDirection(from.x, from.z)).Units();
        TurnBrakklodToward(target);
        const Vec3 forward = PlayerYaw(player->work->rotation.y).Direction();
        const float length = std::sqrt(from.x * from.x + from.z * from.z);
        EXPECT_NEAR(forward.x, -from.x / length, 1e-3f);
        EXPECT_NEAR(forward.z, -from.z / length, 1e-3f);
    }
}

} // namespace
