// Ryn flies back into Vellgrove with Torvy and finds the bird's pendant: the
// carry link frame by frame, the flight's points, the birds that replace
// the one that flew in, the effect drawing mode, and what skips at the
// start and in the pendant's close-up leave.
#include <gtest/gtest.h>

#include <functional>

#include "characters/effects/character_effects.h"
#include "characters/torvy/torvy.h"
#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/event_sound.h"
#include "events/objects/effects/slots.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/ryn/ev006A.h"
#include "events/scripts/ryn/ev006D.h"

namespace {

using evtest::PlayerSceneTest;

TEST(RynBackInVellgroveScene, FourteenLinesThirteenVoicesAndTheFlightFromTheRoofsToTheLanding) {
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < Ev006DLines.kLines; ++k) EXPECT_STREQ(Ev006DLines.slots[slot][k], Ev006DLines.slots[0][k]);
    }
    const auto row = FindEventRow(EventId::RynBackWithThePendant);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 13);

    const ActorPath& path = Ev006DFlightIn;
    ASSERT_EQ(path.count, 102);
    EXPECT_FLOAT_EQ(path.points[0].x, -234.33f);
    EXPECT_FLOAT_EQ(path.points[0].y, 208.49f);
    EXPECT_FLOAT_EQ(path.points[0].z, 2002.3f);
    for (int k : {100, 101}) {
        EXPECT_NEAR(path.points[k].x, -18.4f, 1e-3f);
        EXPECT_NEAR(path.points[k].y, 0.0f, 1e-3f);
        EXPECT_NEAR(path.points[k].z, 1534.46f, 1e-3f);
    }
    for (int k = 0; k < path.count; ++k) {
        SCOPED_TRACE(k);
        const ActorPathPoint& p = path.points[k];
        EXPECT_GE(p.angleX, 1);
        EXPECT_LE(p.angleZ, -1);
        EXPECT_GE(p.angleY, -63);
        EXPECT_LE(p.angleY, 63);
        if (k > 0) EXPECT_LE(p.y, path.points[k - 1].y);
    }
}

class RynBackInVellgroveTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        AllocPlayerControlWork(player->work);
        BindEv006D();
        baseline = LiveTaskCount();
    }

    // Plays the scene, the skip held from waited frame `skipAt` (0: played)
    // or from the first frame `skipWhen` holds; `watch` runs every frame.
    int Play(int skipAt, const std::function<bool()>& skipWhen = nullptr,
             const std::function<void()>& watch = nullptr) {
        player->work->position = {340.0f, 0.0f, 1600.0f};
        player->work->rotation = {0, 0x1234, 0};
        const int32_t n = EventNumber(EventId::RynBackWithThePendant);
        return skipWhen ? PlaySkippingWhen(n, &Ev006DHeader, skipWhen, watch)
                        : PlaySkippingFrom(n, &Ev006DHeader, skipAt, watch);
    }

    void ExpectNothingLeftAndRynAtTheEnd() {
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(Ev006D.link.get(), nullptr);
        EXPECT_EQ(Ev006D.bird.get(), nullptr);
        EXPECT_EQ(Ev006D.pictureA.get(), nullptr);
        EXPECT_EQ(Ev006D.pictureB.get(), nullptr);
        EXPECT_EQ(EV_GetModelSlot(kEv006DPendantSlot), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv006DTorvySlot), nullptr);
        EXPECT_EQ(EventSoundSlots.slots, nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
        EXPECT_EQ(EffectDrawMode, 1);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv006DEnd.x);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv006DEnd.y);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv006DEnd.z);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv006DEndHeading)).Units() & 0xFFFF);
    }

    int baseline = 0;
};

// Each pass of the flight in, Ryn sits 5.0 over Torvy from the link's first
// frame, at his x, z and heading; his rotors turn while he carries her and
// stop when he lands.
TEST_F(RynBackInVellgroveTest, TheLinkHoldsRynFiveOverTorvyAtHisPlaceAndHeadingFromItsFirstFrame) {
    int linked = 0;
    bool rotorsOn = false, rotorsAfter = false;
    bool landed = false;
    const int length = Play(0, nullptr, [&] {
        Task* torvy = EV_GetPlayer(kEv006DTorvySlot);
        if (!torvy) return;
        const bool rotors = (TorvyControlBits(torvy->work) & kTorvyEventRotors) != 0;
        if (!Ev006D.link.get()) {
            landed = landed || linked > 0;
            if (landed) rotorsAfter = rotorsAfter || rotors;
            return;
        }
        ++linked;
        rotorsOn = rotorsOn || rotors;
        const TaskWork& c = *torvy->work;
        const TaskWork& d = *player->work;
        SCOPED_TRACE(linked);
        EXPECT_FLOAT_EQ(d.position.x, c.position.x);
        EXPECT_FLOAT_EQ(d.position.y, c.position.y + 5.0f);
        EXPECT_FLOAT_EQ(d.position.z, c.position.z);
        EXPECT_EQ(d.rotation.y & 0xFFFF, c.rotation.y & 0xFFFF);
    });
    ASSERT_LT(length, 6000);
    // The link lives the 510 frames of the flight.
    EXPECT_GE(linked, 505);
    EXPECT_LE(linked, 512);
    EXPECT_TRUE(rotorsOn);
    EXPECT_TRUE(landed);
    EXPECT_FALSE(rotorsAfter);
    ExpectNothingLeftAndRynAtTheEnd();
}

// Both scenes' links leave Ryn alone while Torvy is not there to carry her.
TEST_F(RynBackInVellgroveTest, TheLinksDoNothingWhileTorvyIsMissing) {
    ASSERT_EQ(EV_GetPlayer(kCarryLinkCarrierSlot), nullptr);
    player->work->position = {1.0f, 2.0f, 3.0f};
    player->work->rotation.y = 0x1234;
    StartCarryLink6A();
    StartCarryLink6D();
    Passes(3);
    EXPECT_NE(Ev006A.link.get(), nullptr);
    EXPECT_NE(Ev006D.link.get(), nullptr);
    EXPECT_FLOAT_EQ(player->work->position.x, 1.0f);
    EXPECT_FLOAT_EQ(player->work->position.y, 2.0f);
    EXPECT_FLOAT_EQ(player->work->position.z, 3.0f);
    EXPECT_EQ(player->work->rotation.y, 0x1234);
    FreeTaskRef(Ev006A.link);
    FreeTaskRef(Ev006D.link);
    Passes(2);
}

// The two birds that take the flown-in one's place stand level, turned as
// Ryn is, not tilted by her position read as angles.
TEST_F(RynBackInVellgroveTest, TheNewBirdsStandLevelTurnedAsRyn) {
    const Task* joined = nullptr;
    const Task* last = nullptr;
    int replaced = 0;
    Play(0, nullptr, [&] {
        const Task* bird = Ev006D.bird.get();
        if (!joined) joined = bird;
        if (!bird || bird == joined || bird == last) return;
        last = bird;
        ++replaced;
        SCOPED_TRACE(replaced);
        EXPECT_EQ(bird->work->rotation.x, 0);
        EXPECT_EQ(bird->work->rotation.z, 0);
        EXPECT_EQ(bird->work->rotation.y & 0xFFFF,
                  Heading::FromPlayerYaw(PlayerYaw(player->work->rotation.y)).Units() & 0xFFFF);
        // The first comes as she stands where she landed, at 0x7800.
        if (replaced == 1) EXPECT_EQ(bird->work->rotation.y & 0xFFFF, 0x7800);
    });
    EXPECT_EQ(replaced, 2);
}

// Sprite effects draw without their depth offset while the scene plays; the
// clean-up puts the offset back however the scene ends.
TEST_F(RynBackInVellgroveTest, EffectsDrawFlatInTheSceneAndAsBeforeAfterIt) {
    EffectDrawMode = 1;
    bool flatThroughout = true;
    int playing = 0;
    const int length = Play(0, nullptr, [&] {
        if (!ScenePlays()) return;
        ++playing;
        flatThroughout = flatThroughout && EffectDrawMode == 0;
    });
    ASSERT_LT(length, 6000);
    EXPECT_GT(playing, 2000);
    EXPECT_TRUE(flatThroughout);
    ExpectNothingLeftAndRynAtTheEnd();
    // Held from the first wait: taken at the 60th frame.
    EXPECT_LT(Play(1), 100);
    ExpectNothingLeftAndRynAtTheEnd();
}

// Skipped while the pendant is shown close, neither it nor a picture stays
// on screen; skipped late, the bird Ryn walks off with goes too.
TEST_F(RynBackInVellgroveTest, ASkipInTheCloseUpOrLateLeavesNoPendantPictureOrBird) {
    const int length = Play(0);
    ASSERT_LT(length, 6000);
    bool shown = false;
    Play(0, [] { return EV_GetModelSlot(kEv006DPendantSlot) != nullptr; },
         [&] { shown = shown || EV_GetModelSlot(kEv006DPendantSlot) != nullptr; });
    EXPECT_TRUE(shown);
    ExpectNothingLeftAndRynAtTheEnd();
    Play(length - 100);
    ExpectNothingLeftAndRynAtTheEnd();
}

} // namespace
