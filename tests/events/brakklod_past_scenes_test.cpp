// Brakklod coming to in the past and back in Vellgrove: the white screen
// each opens on, full from the first frame and gone 60 frames after it
// starts to clear, and where he is left, played or skipped.
#include <gtest/gtest.h>

#include <vector>

#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/scripts/brakklod/ev0084.h"
#include "events/scripts/brakklod/ev0085.h"
#include "events/scripts/brakklod/ev0086.h"
#include "events/scripts/event_index.h"

namespace {

using evtest::PlayerSceneTest;

template <std::size_t N>
void ExpectTheSameInEverySlot(const EventMessageTable<N>& lines) {
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < N; ++k) EXPECT_STREQ(lines.slots[slot][k], lines.slots[0][k]) << slot << " " << k;
    }
}

TEST(BrakklodPastScenes, TheirLinesAndVoicesAreTheirRows) {
    static_assert(Ev0084Lines.kLines == 4 && Ev0085Lines.kLines == 8 && Ev0086Lines.kLines == 3);
    ExpectTheSameInEverySlot(Ev0084Lines);
    ExpectTheSameInEverySlot(Ev0085Lines);
    ExpectTheSameInEverySlot(Ev0086Lines);
    const auto past = FindEventRow(EventId::BrakklodInThePast);
    const auto city = FindEventRow(EventId::BrakklodBackInVellgrove);
    const auto plea = FindEventRow(EventId::OssraPleadsWithHerFather);
    ASSERT_TRUE(past && city && plea);
    EXPECT_EQ(past->VoiceCount(), 4);
    EXPECT_EQ(plea->VoiceCount(), 8);
    EXPECT_TRUE(plea->StartsMusic(95));
    EXPECT_EQ(city->VoiceCount(), 3);
    EXPECT_EQ(past->slots, 1);
    EXPECT_EQ(city->slots, 1);
}

// One of the two scenes, its white screen's holder and where it leaves him.
struct WhiteOpening {
    int32_t event;
    const EventHeader* header;
    EventTaskRef* white;
    Vec3 at;
    int32_t heading;
    int fixedWaits; // the scene's waits without its voices
    std::size_t heldWhite; // its waits before the white starts to clear
};

class BrakklodPastScenesTest : public PlayerSceneTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0084();
        BindEv0086();
        baseline = LiveTaskCount();
    }
    static WhiteOpening Scene() {
        if (GetParam() == 0x084)
            return {0x084, &Ev0084Header, &Ev0084.white, {kEv0084AtX, kEv0084AtY, kEv0084AtZ}, kEv0084Heading, 452, 1 + 29};
        return {0x086, &Ev0086Header, &Ev0086.white, {kEv0086AtX, kEv0086AtY, kEv0086AtZ}, kEv0086Heading, 423, 1 + 30};
    }
    // Plays the scene (skipped from `skipAt` when above 0), noting the white
    // screen's alpha after each waited frame (-1 while there is none).
    int Play(int skipAt) {
        player->work->position = {10.0f, 0.0f, 10.0f};
        player->work->rotation.y = 0x1234;
        alphas.clear();
        StartScript(Scene().event, Scene().header);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 3000) {
            ++waited;
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            const Task* white = Scene().white->get();
            alphas.push_back(white ? white->work->scale.x : -1.0f);
        }
        Passes(12);
        return waited;
    }
    void ExpectLeftOnHisSpot() {
        const WhiteOpening s = Scene();
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(s.white->get(), nullptr);
        EXPECT_FLOAT_EQ(player->work->position.x, s.at.x);
        EXPECT_FLOAT_EQ(player->work->position.y, s.at.y);
        EXPECT_FLOAT_EQ(player->work->position.z, s.at.z);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF, PlayerYaw::FromHeading(Heading(s.heading)).Units() & 0xFFFF);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
    int baseline = 0;
    std::vector<float> alphas;
};

TEST_P(BrakklodPastScenesTest, WhiteFromTheFirstFrameAndGone60FramesAfterItStartsToClear) {
    const int length = Play(0);
    ASSERT_LT(length, 3000);
    EXPECT_GE(length, Scene().fixedWaits);
    ASSERT_FALSE(alphas.empty());
    EXPECT_EQ(alphas[0], 1.0f);
    std::size_t full = 0;
    while (full < alphas.size() && alphas[full] == 1.0f) ++full;
    EXPECT_EQ(full, Scene().heldWhite);
    std::size_t clearing = full;
    while (clearing < alphas.size() && alphas[clearing] > 0.0f) {
        EXPECT_LT(alphas[clearing], clearing == full ? 1.0f : alphas[clearing - 1]) << clearing;
        ++clearing;
    }
    // Sixty steps of 1/60: the 60th frame finds it clear.
    EXPECT_EQ(clearing - full, 59u);
    ASSERT_LT(clearing, alphas.size());
    EXPECT_LE(alphas[clearing], 0.0f);
    ExpectLeftOnHisSpot();
}

TEST_P(BrakklodPastScenesTest, ASkipFreesTheWhiteAndLeavesHimOnHisSpot) {
    const int length = Play(0);
    for (int skipAt : {10, 60, length / 2, length - 30}) {
        SCOPED_TRACE(skipAt);
        EXPECT_LT(Play(skipAt), skipAt + 80);
        ExpectLeftOnHisSpot();
    }
}

class OssraPleadsSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0085();
        baseline = LiveTaskCount();
    }
    // Plays the scene (skipped from `skipAt` when above 0); notes whether
    // Ossra and her father were seen.
    int Play(int skipAt) {
        player->work->position = {0.0f, 0.0f, 1100.0f};
        StartScript(EventNumber(EventId::OssraPleadsWithHerFather), &Ev0085Header);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 3000) {
            ++waited;
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            sawOssra = sawOssra || EV_GetPlayer(kEv0085OssraSlot) != nullptr;
            sawFather = sawFather || Ev0085.father.get() != nullptr;
        }
        Passes(12);
        return waited;
    }
    int baseline = 0;
    bool sawOssra = false, sawFather = false;
};

// Played or skipped, Ossra is removed and her father's actor freed, and
// Brakklod stands back where the scene put him.
TEST_F(OssraPleadsSceneTest, PlayedOrSkippedOssraAndHerFatherAreGone) {
    const int length = Play(0);
    ASSERT_LT(length, 3000);
    EXPECT_GE(length, 317);
    EXPECT_TRUE(sawOssra);
    EXPECT_TRUE(sawFather);
    for (int skipAt : {0, 60, length / 2, length - 30}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(skipAt), skipAt + 80);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(EV_GetPlayer(kEv0085OssraSlot), nullptr);
        EXPECT_EQ(Ev0085.father.get(), nullptr);
        EXPECT_EQ(Ev0085.fade.get(), nullptr);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0085BrakklodZ);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(TheTwoScenes, BrakklodPastScenesTest, ::testing::Values(0x084, 0x086));

} // namespace
