// Ryn at the shrine pool in the past and Graxol catching up with her on
// Skarnhold's deck: their lines and voices, what each clean-up frees,
// played or skipped (the creature and its sounds, the hands in the middle
// of their snatch), and where the deck leaves Ryn.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/event_sound.h"
#include "events/objects/actors/hover_pod.h"
#include "events/objects/actors/murko_forms.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/ryn/ev0068.h"
#include "events/scripts/ryn/ev0069.h"

namespace {

using evtest::PlayerSceneTest;

template <std::size_t N>
void ExpectEnglishInEverySlot(const EventMessageTable<N>& lines) {
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < N; ++k) EXPECT_STREQ(lines.slots[slot][k], lines.slots[0][k]);
    }
}

TEST(RynShrineAndDeckScenes, LinesAndVoicesAsTheirRowsCountThem) {
    static_assert(Ev0068Lines.kLines == 2);
    static_assert(Ev0069Lines.kLines == 16);
    ExpectEnglishInEverySlot(Ev0068Lines);
    ExpectEnglishInEverySlot(Ev0069Lines);
    const auto shrine = FindEventRow(EventId::RynSeesOssraCalmTheMopi);
    const auto deck = FindEventRow(EventId::GraxolCatchesUpWithRyn);
    ASSERT_TRUE(shrine);
    ASSERT_TRUE(deck);
    // Ossra's wordless turn to the pool has a voice of its own after the two lines.
    EXPECT_EQ(shrine->VoiceCount(), 3);
    EXPECT_EQ(deck->VoiceCount(), 16);
}

class RynShrineAndDeckSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        AllocPlayerControlWork(player->work);
        BindEv0068();
        BindEv0069();
        baseline = LiveTaskCount();
    }

    // Plays the scene; the skip is pressed from waited frame `skipAt` (0:
    // played), or from the first frame `skipWhen` holds. `watch` runs on
    // every frame. Returns the frames waited.
    int Play(EventId id, const EventHeader* header, int skipAt, const std::function<bool()>& skipWhen = nullptr,
             const std::function<void()>& watch = nullptr) {
        player->work->position = {-66.8f, 0.0f, 400.35f};
        StartScript(EventNumber(id), header);
        int waited = 0;
        bool skipping = false;
        while (EV_IsThreadActive() && waited < 9000) {
            ++waited;
            skipping = skipping || (skipAt > 0 && waited >= skipAt) || (skipWhen && skipWhen());
            if (skipping) Press(kSkipButton);
            Pass();
            if (watch) watch();
        }
        Passes(12);
        skippedAt = skipping ? waited : 0;
        return waited;
    }

    bool SoundSlotPlaying(int32_t slot) const {
        return EventSoundSlots.slots != nullptr && slot < EventSoundSlots.count &&
               EventSoundSlots.slots[slot] != nullptr;
    }

    void ExpectNothingLeft() {
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(EventSoundSlots.slots, nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }

    int baseline = 0;
    int skippedAt = 0;
};

TEST_F(RynShrineAndDeckSceneTest, AtTheShrineTheCreatureRisesAndNothingOfTheSceneIsLeftPlayedOrSkipped) {
    int mopiSeen = 0;
    bool sawWhite = false;
    float highest = -1000.0f;
    const int length = Play(EventId::RynSeesOssraCalmTheMopi, &Ev0068Header, 0, nullptr, [&] {
        int live = 0;
        for (const EventTaskRef& m : Ev0068.mopi) live += m.get() != nullptr;
        mopiSeen = std::max(mopiSeen, live);
        sawWhite = sawWhite || Ev0068.white.get() != nullptr;
        if (Task* c = EV_GetMurko0()) highest = std::max(highest, c->work->position.y);
    });
    ASSERT_LT(length, 9000);
    EXPECT_GT(length, 1300);
    EXPECT_EQ(mopiSeen, kEv0068Mopi);
    EXPECT_TRUE(sawWhite);
    // Up out of the pool to just under its surface, no higher.
    EXPECT_FLOAT_EQ(highest, -0.8f);
    ExpectNothingLeft();
    // A skip while it rises, its sound and the hum playing, and one in the
    // white at the end, leave no sound, fade, creature or Mopi.
    const std::function<bool()> rising = [&] { return SoundSlotPlaying(1); };
    for (int skipAt : {61, length / 2, length - 20, -1}) {
        SCOPED_TRACE(skipAt);
        Play(EventId::RynSeesOssraCalmTheMopi, &Ev0068Header, skipAt, skipAt < 0 ? rising : nullptr);
        EXPECT_GT(skippedAt, 0);
        EXPECT_EQ(EV_GetMurko0(), nullptr);
        EXPECT_EQ(Ev0068.white.get(), nullptr);
        for (const EventTaskRef& m : Ev0068.mopi) EXPECT_EQ(m.get(), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv0068OssraSlot), nullptr);
        ExpectNothingLeft();
    }
}

TEST_F(RynShrineAndDeckSceneTest, OnTheDeckTheHandsBirdGemAndPodGoAndRynStandsWherePlayGoesOn) {
    bool sawGem = false, sawHands = false;
    const int length = Play(EventId::GraxolCatchesUpWithRyn, &Ev0069Header, 0, nullptr, [&] {
        sawGem = sawGem || Ev0069.gem.get() != nullptr;
        sawHands = sawHands || Ev0069.handB.get() != nullptr;
    });
    ASSERT_LT(length, 9000);
    EXPECT_GT(length, 1200);
    EXPECT_TRUE(sawGem);
    EXPECT_TRUE(sawHands);
    // A skip while the hands work (their sound in slot 0) frees both and
    // stops it; one after the gem is gone finds its word empty.
    const std::function<bool()> handsAtWork = [&] { return SoundSlotPlaying(0); };
    for (int skipAt : {0, 60, -1, length / 2, length - 40}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) Play(EventId::GraxolCatchesUpWithRyn, &Ev0069Header, skipAt, skipAt < 0 ? handsAtWork : nullptr);
        if (skipAt) EXPECT_GT(skippedAt, 0);
        EXPECT_EQ(Ev0069.handA.get(), nullptr);
        EXPECT_EQ(Ev0069.handB.get(), nullptr);
        EXPECT_EQ(Ev0069.bird.get(), nullptr);
        EXPECT_EQ(Ev0069.gem.get(), nullptr);
        EXPECT_EQ(EV_GetHoverPod(), nullptr);
        for (int32_t slot : {kEv0069ZibexSlot, kEv0069TorvySlot, kEv0069Q702Slot}) EXPECT_EQ(EV_GetPlayer(slot), nullptr);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0069EndX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv0069EndY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0069EndZ);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv0069EndHeading)).Units() & 0xFFFF);
        ExpectNothingLeft();
    }
}

} // namespace
