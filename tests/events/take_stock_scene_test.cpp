// Torvy and Zibex taking stock in Vellgrove: where its clean-up leaves
// Zibex, played or skipped, and the mouth Torvy asks his question with in
// each voice language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev002A.h"

namespace {

using evtest::PlayerSceneTest;

// A noted mouth string is the one started, or its rest once its first letter
// showed within the pass that started it.
bool Started(const std::string& noted, const std::string& string) {
    return noted == string || noted == string.substr(1);
}

TEST(TakeStockScene, FiveLinesTheSameInEverySlotAndFiveVoices) {
    static_assert(Ev002ALines.kLines == 5);
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < Ev002ALines.kLines; ++k) EXPECT_STREQ(Ev002ALines.slots[slot][k], Ev002ALines.slots[0][k]);
    }
    const auto row = FindEventRow(EventId::TorvyAndZibexTakeStock);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 5);
    EXPECT_EQ(row->placing, EventPlacing::PositionAndFacing);
}

class TakeStockSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv002A();
        baseline = LiveTaskCount();
    }

    // Plays the scene, the skip pressed on every waited frame from `skipAt`
    // on (when not 0); the frames waited. Torvy's mouth strings are noted as
    // they start (a string that is the rest of the last one is the same).
    int Play(int skipAt) {
        player->work->position = {-560.0f, -2.4f, 960.0f};
        player->work->rotation.y = 0x1234;
        faces.clear();
        StartScript(EventNumber(EventId::TorvyAndZibexTakeStock), &Ev002AHeader);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 5000) {
            if (skipAt > 0 && ++waited >= skipAt) Press(kSkipButton);
            else if (skipAt == 0) ++waited;
            Pass();
            NoteTorvysFace();
        }
        Passes(12);
        return waited;
    }

    void NoteTorvysFace() {
        Task* torvy = EV_GetPlayer(kEv002ATorvySlot);
        const PlayerControlWork* c = torvy && torvy->work ? torvy->work->control : nullptr;
        if (c == nullptr || c->faceLetters == nullptr || *c->faceLetters == 0) return;
        const std::string now = c->faceLetters;
        if (!faces.empty() && faces.back().size() >= now.size() &&
            faces.back().compare(faces.back().size() - now.size(), now.size(), now) == 0)
            return;
        faces.push_back(now);
    }

    int baseline = 0;
    std::vector<std::string> faces;
};

TEST_F(TakeStockSceneTest, PlayedOrSkippedZibexEndsOnHisSpotAndTorvyAndTheWhiteAreGone) {
    const int length = Play(0);
    ASSERT_LT(length, 5000);
    EXPECT_GT(length, 239); // the beats' own waits, voices and motions aside
    for (int skipAt : {0, 61, length / 2, length - 40}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(skipAt), skipAt + 60);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_FLOAT_EQ(player->work->position.x, kEv002AEndX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv002AEndY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv002AEndZ);
        // The angle call takes a heading: the stored rotation is 0x4000 less it.
        EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv002AEndRotationY)).Units() & 0xFFFF);
        EXPECT_EQ(EV_GetPlayer(kEv002ATorvySlot), nullptr);
        EXPECT_EQ(Ev002A.white.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

TEST_F(TakeStockSceneTest, TorvyAsksWithTheMouthOfTheVoicesPlaying) {
    const std::string hums(82, 'A');
    const struct {
        uint32_t voices;
        const char* mouth; // null: he asks with none, and hums after
    } cases[] = {{0, "WCBD"}, {1, "CCBD"}, {2, nullptr}};
    const uint32_t saved = SpeechLanguage;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voices);
        SpeechLanguage = c.voices;
        Play(0);
        // He starts still, mouths his first look at Zibex, then the question.
        ASSERT_GE(faces.size(), 4u);
        EXPECT_TRUE(Started(faces[0], std::string(18, 'V'))) << faces[0];
        EXPECT_TRUE(Started(faces[1], "XWB")) << faces[1];
        std::size_t next = 2;
        if (c.mouth) {
            EXPECT_TRUE(Started(faces[2], c.mouth)) << faces[2];
            next = 3;
        }
        EXPECT_TRUE(Started(faces[next], hums)) << faces[next];
    }
    SpeechLanguage = saved;
}

} // namespace
