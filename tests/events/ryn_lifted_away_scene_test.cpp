// Ryn lifted away to Skarnhold: the clip-level setting is never written,
// Orlumbra's fog is row 0's while the scene plays and the setting's after
// it, and Zibex ends on his spot with nothing the scene made left, played
// or skipped.
#include <gtest/gtest.h>

#include <cstring>

#include "core/draw/stage_fog.h"
#include "core/ids.h"
#include "core/math/angles.h"
#include "core/settings.h"
#include "event_fixture.h"
#include "events/event_runtime.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev000C.h"
#include "events/scripts/zibex/ev0016.h"
#include "fields/field_control.h"

namespace {

using evtest::PlayerSceneTest;

bool SameFog(const StageFog& a, const StageFog& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(RynLiftedAwayScene, SevenLinesSixVoicesAndTheLeap) {
    static_assert(Ev0016Lines.kLines == 7);
    const auto row = FindEventRow(EventId::RynIsLiftedToSkarnhold);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 6); // lines 1 and 2 share voice 520
    EXPECT_EQ(Ev0016ZibexLeaps.count, 34u);
}

class RynLiftedAwaySceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv000C();
        BindEv0016();
        CurrentLevel = Level::Orlumbra;
        CurrentAct = 0;
        savedClip = Settings.clipLevel;
        baseline = LiveTaskCount();
    }
    void TearDown() override {
        Settings.clipLevel = savedClip;
        PlayerSceneTest::TearDown();
    }
    // Plays the scene, the skip pressed from `skipAt` on (0: none); notes
    // whether the setting stayed `clip` and, until the scene's last beats
    // put the field's own fog back, the fog stayed row 0's.
    int Play(int skipAt, int32_t clip, const StageFog& rowZero) {
        settingKept = true;
        rowZeroHeld = 0;
        StartScript(EventNumber(EventId::RynIsLiftedToSkarnhold), &Ev0016Header);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 6000) {
            ++waited;
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            if (Settings.clipLevel != clip) settingKept = false;
            if (ScenePlays() && SameFog(CurrentStageFog, rowZero)) ++rowZeroHeld;
        }
        Passes(12);
        return waited;
    }
    int32_t savedClip = 0;
    int baseline = 0;
    bool settingKept = true;
    int rowZeroHeld = 0;
};

TEST_F(RynLiftedAwaySceneTest, TheSettingIsNeverWrittenAndItsFogComesBack) {
    for (int32_t clip : {1, 2}) {
        SCOPED_TRACE(clip);
        Settings.clipLevel = clip;
        SetOrlumbraFogForArea(0);
        const StageFog rowZero = CurrentStageFog;
        SetOrlumbraFogForArea(clip);
        const StageFog own = CurrentStageFog;
        const int length = Play(0, clip, rowZero);
        ASSERT_LT(length, 6000);
        // Row 0's fog for all but the scene's last 60 frames.
        EXPECT_GT(rowZeroHeld, length - 80);
        for (int skipAt : {0, 61, length / 2}) {
            SCOPED_TRACE(skipAt);
            if (skipAt) EXPECT_LT(Play(skipAt, clip, rowZero), skipAt + 60);
            EXPECT_TRUE(settingKept);
            EXPECT_TRUE(SameFog(CurrentStageFog, own));
            EXPECT_FALSE(EV_IsThreadActive());
            EXPECT_FLOAT_EQ(player->work->position.x, kEv0016EndX);
            EXPECT_FLOAT_EQ(player->work->position.y, kEv0016EndY);
            EXPECT_FLOAT_EQ(player->work->position.z, kEv0016EndZ);
            EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                      PlayerYaw::FromHeading(Heading(kEv0016EndRotation[1])).Units() & 0xFFFF);
            EXPECT_EQ(EV_GetModelSlot(kEv0016FortressSlot), nullptr);
            EXPECT_EQ(Ev0016.robot.get(), nullptr);
            EXPECT_EQ(Ev0016.beam.get(), nullptr);
            EXPECT_EQ(Ev0016.dim.get(), nullptr);
            EXPECT_EQ(LiveTaskCount(), baseline);
            EXPECT_NE(IsControlEnabled(), 0);
        }
    }
}

} // namespace
