// Graxol fleeing the fortress's deck: Zibex's mouth by the voices playing
// as he greets Brakklod, his recorded jumps, and the deck where the scene
// leaves him with nobody and nothing it made, played or skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/flow/game_state.h"
#include "event_fixture.h"
#include "events/objects/actors/hover_pod.h"
#include "events/objects/effects/movers.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev001D.h"

namespace {

using evtest::NoteFaceStarted;
using evtest::PlayerSceneTest;

TEST(VillainFleesDeckScene, SixLinesFiveVoicesAndTwoJumpsRecorded) {
    static_assert(Ev001DLines.kLines == 6);
    const auto row = FindEventRow(EventId::BrakklodArrivesAndTheVillainFlees);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 5); // line 3 goes on in 579
    EXPECT_TRUE(row->StartsMusic(31));
    ASSERT_EQ(Ev001DJumps.count, 63u);
    int jumps = 0;
    bool held = false;
    for (uint32_t k = 0; k < Ev001DJumps.count; ++k) {
        const bool down = Ev001DJumps.records[k].buttons == 4;
        EXPECT_EQ(down, (k >= 2 && k <= 12) || (k >= 28 && k <= 39)) << k;
        if (down && !held) ++jumps;
        held = down;
        if (k < 60) EXPECT_LE(Ev001DJumps.records[k].strength, 1) << k;
    }
    EXPECT_EQ(jumps, 2);
    EXPECT_EQ(Ev001DJumps.records[60].strength, 246);
}

class VillainFleesDeckSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv001D();
        AllocPlayerControlWork(player->work);
        CurrentLevel = Level::SkarnholdOut;
        baseline = LiveTaskCount();
        afterThreads = [this] { NoteFaceStarted(player, faces, faceSeen); };
    }

    // Plays the scene, the skip pressed on every waited frame from `skipAt`
    // on (0: none). The frames waited.
    int Play(int skipAt) {
        faces.clear();
        player->work->position = {0.0f, 700.0f, -1000.0f};
        return PlaySkippingFrom(EventNumber(EventId::BrakklodArrivesAndTheVillainFlees), &Ev001DHeader, skipAt);
    }

    int baseline = 0;
    std::vector<std::string> faces;
    const char* faceSeen = nullptr;
};

// Greeting Brakklod and teasing him, Zibex's mouth runs "CED" then "CEFD"
// with the Japanese voices, "CBBBDF" over both lines with the English; then
// "CEFD" and "D" with either; other voices only the last two.
TEST_F(VillainFleesDeckSceneTest, ZibexsMouthRunsByTheVoicesPlaying) {
    const struct {
        uint32_t voices;
        std::vector<std::string> faces;
    } cases[] = {{0, {"CED", "CEFD", "CEFD", "D"}}, {1, {"CBBBDF", "CEFD", "D"}}, {2, {"CEFD", "D"}}};
    const uint32_t saved = SpeechLanguage;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voices);
        SpeechLanguage = c.voices;
        Play(0);
        EXPECT_EQ(faces, c.faces);
    }
    SpeechLanguage = saved;
}

// Played, or skipped as soon as it can be, as Brakklod runs up, as the pod
// flies off and in the leap: Zibex back on the deck, Brakklod, the pod, the
// ledge under him and the fade gone.
TEST_F(VillainFleesDeckSceneTest, PutsZibexBackOnTheDeckPlayedOrSkipped) {
    const int length = Play(0);
    ASSERT_LT(length, 6000);
    EXPECT_GT(length, 900); // the beats' own waits, voices aside
    for (int from : {0, 61, 300, length - 150, length - 40}) {
        SCOPED_TRACE(from);
        if (from) EXPECT_LT(Play(from), from + 120);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv001DEndX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv001DEndY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv001DEndZ);
        EXPECT_EQ(player->work->rotation.x, kEv001DEndAngles[0]);
        EXPECT_EQ(player->work->rotation.y, 16384 - kEv001DEndAngles[1]);
        EXPECT_EQ(player->work->rotation.z, kEv001DEndAngles[2]);
        EXPECT_EQ(EV_GetPlayer(kEv001DBrakklodSlot), nullptr);
        EXPECT_EQ(HoverPodTask, nullptr);
        EXPECT_EQ(Ev001D.ledge.get(), nullptr);
        EXPECT_EQ(Ev001D.fade.get(), nullptr);
        for (Task* mover : MoverSlots) EXPECT_EQ(mover, nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

} // namespace
