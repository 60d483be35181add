// Brakklod sees Graxol with a piece in Vellgrove: the faces his lines take
// by the voices playing, and, played or skipped during the glow, Graxol,
// the glow and its sound gone and him at the end of his run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/flow/game_state.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "event_fixture.h"
#include "events/event_sound.h"
#include "events/objects/actors/murko_forms.h"
#include "events/player_control.h"
#include "events/scripts/brakklod/ev00A0.h"
#include "events/scripts/event_index.h"

namespace {

using evtest::PlayerSceneTest;

class BrakklodSeesGraxolSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        AllocPlayerControlWork(player->work);
        BindEv00A0();
        baseline = LiveTaskCount();
        afterThreads = [this] { evtest::NoteFaceStarted(player, faces, seen); };
    }
    void TearDown() override {
        SpeechLanguage = 0;
        PlayerSceneTest::TearDown();
    }
    int Play(int skipAt) {
        player->work->position = {-342.3f, 0.0f, 1653.25f};
        faces.clear();
        seen = nullptr;
        glowFrom = -1;
        sawGraxol = false;
        int pass = 0;
        return PlaySkippingFrom(EventNumber(EventId::BrakklodChasesGraxol), &Ev00A0Header, skipAt, [&] {
            ++pass;
            if (glowFrom < 0 && MurkoBitEmitterTask != nullptr) glowFrom = pass;
            sawGraxol = sawGraxol || EV_GetPlayer(kEv00A0GraxolSlot) != nullptr;
        });
    }
    int baseline = 0;
    std::vector<std::string> faces;
    const char* seen = nullptr;
    int glowFrom = -1;
    bool sawGraxol = false;
};

// Lines 0 and 2 take their faces by the voices; line 1 keeps line 0's and
// line 3's is the same in both. (The fixture's Brakklod never reads his
// mouth, so the Japanese "D" of line 2, the same string as line 0's, is
// noted once.)
TEST_F(BrakklodSeesGraxolSceneTest, TheFacesFollowTheVoices) {
    const struct {
        uint32_t language;
        std::vector<std::string> faces;
    } cases[] = {{0, {"D", "DE"}}, {1, {"DE", "DD", "DE"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        SpeechLanguage = c.language;
        Play(0);
        EXPECT_EQ(faces, c.faces);
    }
}

TEST_F(BrakklodSeesGraxolSceneTest, PlayedOrSkippedDuringTheGlowHeIsLeftAtTheEndOfHisRun) {
    const int length = Play(0);
    ASSERT_LT(length, 3000);
    EXPECT_TRUE(sawGraxol);
    const int glow = glowFrom;
    ASSERT_GT(glow, 0);
    for (int skipAt : {0, glow + 5, 60, length - 20}) {
        SCOPED_TRACE(skipAt);
        const int frames = Play(skipAt);
        if (skipAt) EXPECT_LT(frames, skipAt + 80);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(MurkoBitEmitterTask, nullptr);
        EXPECT_EQ(EventSoundSlots.count, 0);
        EXPECT_EQ(EV_GetPlayer(kEv00A0GraxolSlot), nullptr);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv00A0RunEnd.x);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv00A0RunEnd.y);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv00A0RunEnd.z);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv00A0RunEndHeading)).Units() & 0xFFFF);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace
