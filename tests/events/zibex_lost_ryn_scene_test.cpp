// Zibex losing Ryn: the mouth of his first line in each voice language,
// and where the clean-up leaves him, played or skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/flow/game_state.h"
#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/event_runtime.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev0014.h"

namespace {

using evtest::PlayerSceneTest;

TEST(ZibexLostRynScene, ThreeLinesThreeVoicesNoPacks) {
    static_assert(Ev0014Lines.kLines == 3);
    const auto row = FindEventRow(EventId::ZibexHasLostRyn);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 3);
    EXPECT_EQ(row->placing, EventPlacing::PositionAndFacing);
    EXPECT_EQ(Ev0014Header.texPacks[0].list, nullptr); // it loads no pack
}

class ZibexLostRynSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        // A character's record of queued motions and mouth strings, as the
        // character's own set-up gives him.
        AllocPlayerControlWork(player->work);
    }
    // Plays the scene with the skip pressed on every waited frame from
    // `skipAt` on (0: none); the frames waited. Notes Zibex's mouth strings
    // as they start.
    int Play(int skipAt) {
        player->work->position = {700.0f, 50.0f, 1700.0f};
        faces.clear();
        StartScript(EventNumber(EventId::ZibexHasLostRyn), &Ev0014Header);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 3000) {
            ++waited;
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            const PlayerControlWork* c = player->work->control;
            if (c == nullptr || c->faceLetters == nullptr || *c->faceLetters == 0) continue;
            const std::string now = c->faceLetters;
            if (faces.empty() || faces.back().size() < now.size() ||
                faces.back().compare(faces.back().size() - now.size(), now.size(), now) != 0)
                faces.push_back(now);
        }
        Passes(12);
        return waited;
    }
    std::vector<std::string> faces;
};

TEST_F(ZibexLostRynSceneTest, PlayedOrSkippedHeEndsOnHisSpot) {
    const int length = Play(0);
    ASSERT_LT(length, 3000);
    EXPECT_GT(length, 290); // the beats' own waits
    for (int skipAt : {0, 61, length / 2, length - 20}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(skipAt), skipAt + 60);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0014EndX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv0014EndY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0014EndZ);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv0014EndRotationY)).Units() & 0xFFFF);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

TEST_F(ZibexLostRynSceneTest, HisMouthFollowsTheVoicesPlaying) {
    // A noted string is the one started, or its rest once its first letter
    // showed within the pass that started it.
    const auto started = [](const std::string& noted, const std::string& s) { return noted == s || noted == s.substr(1); };
    const struct {
        uint32_t voices;
        const char* first;
    } cases[] = {{0, "DD"}, {1, "DBD"}};
    const uint32_t saved = SpeechLanguage;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voices);
        SpeechLanguage = c.voices;
        Play(0);
        ASSERT_GE(faces.size(), 2u);
        EXPECT_TRUE(started(faces[0], c.first)) << faces[0];
        EXPECT_TRUE(started(faces[1], "EC")) << faces[1];
    }
    SpeechLanguage = saved;
}

} // namespace
