// The villain flying off after the fourth-form fight: Orlumbra's fog is
// row 0's while the scene plays and the clip-level setting's again after
// it, and Zibex ends on his mark with nobody and nothing the scene made
// left, played or skipped.
#include <gtest/gtest.h>

#include <cstring>

#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/math/angles.h"
#include "core/settings.h"
#include "event_fixture.h"
#include "events/event_runtime.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev000C.h"
#include "fields/field_control.h"

namespace {

using evtest::PlayerSceneTest;

bool SameFog(const StageFog& a, const StageFog& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

StageFog FogOfRow(int32_t row) {
    SetOrlumbraFogForArea(row);
    return CurrentStageFog;
}

TEST(VillainFliesOffScene, TwelveLinesElevenVoices) {
    static_assert(Ev000CLines.kLines == 12);
    const auto row = FindEventRow(EventId::VillainFliesOffAfterMurko4);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 11); // lines 2 and 3 share voice 704
    EXPECT_EQ(row->placing, EventPlacing::PositionAndFacing);
}

class VillainFliesOffSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv000C();
        CurrentLevel = Level::Orlumbra;
        CurrentAct = 0;
        savedClip = Settings.clipLevel;
        baseline = LiveTaskCount();
    }
    void TearDown() override {
        Settings.clipLevel = savedClip;
        PlayerSceneTest::TearDown();
    }


    // Plays the scene with the skip pressed on every waited frame from
    // `skipAt` on (0: none); the frames waited. Notes whether the fog was
    // `during` on every pass the scene played.
    int Play(int skipAt, const StageFog& during) {
        fogHeld = true;
        StartScript(EventNumber(EventId::VillainFliesOffAfterMurko4), &Ev000CHeader);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 6000) {
            ++waited;
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            if (ScenePlays() && !SameFog(CurrentStageFog, during)) fogHeld = false;
        }
        Passes(12);
        return waited;
    }

    int32_t savedClip = 0;
    int baseline = 0;
    bool fogHeld = true;
};

TEST_F(VillainFliesOffSceneTest, RowZerosFogWhileItPlaysThenTheSettingsAndZibexOnHisMark) {
    for (int32_t clip : {0, 1, 2}) {
        SCOPED_TRACE(clip);
        Settings.clipLevel = clip;
        const StageFog rowZero = FogOfRow(0);
        const StageFog own = FogOfRow(clip);
        const int length = Play(0, rowZero);
        ASSERT_LT(length, 6000);
        EXPECT_GT(length, 1100); // the beats' own waits, voices aside
        for (int skipAt : {0, 61, length / 2}) {
            SCOPED_TRACE(skipAt);
            if (skipAt) EXPECT_LT(Play(skipAt, rowZero), skipAt + 60);
            EXPECT_TRUE(fogHeld);
            EXPECT_TRUE(SameFog(CurrentStageFog, own));
            EXPECT_FALSE(EV_IsThreadActive());
            EXPECT_FLOAT_EQ(player->work->position.x, kEv000CEndX);
            EXPECT_FLOAT_EQ(player->work->position.y, kEv000CEndY);
            EXPECT_FLOAT_EQ(player->work->position.z, kEv000CEndZ);
            EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                      PlayerYaw::FromHeading(Heading(kEv000CEndRotationY)).Units() & 0xFFFF);
            EXPECT_EQ(EV_GetPlayer(kEv000CBrakklodSlot), nullptr);
            EXPECT_EQ(EV_GetPlayer(kEv000CTorvySlot), nullptr);
            EXPECT_EQ(EV_GetHoverPod(), nullptr);
            EXPECT_EQ(EV_GetModelSlot(kEv000CFortressSlot), nullptr);
            EXPECT_EQ(Ev000C.beam.get(), nullptr);
            EXPECT_EQ(LiveTaskCount(), baseline);
            EXPECT_NE(IsControlEnabled(), 0);
        }
    }
}

} // namespace
