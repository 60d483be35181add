// Graxol taking the bird's gem on the fortress: the deck's flags it leaves
// and the way they run while it plays, where it leaves Zibex and what it
// frees, played or skipped.
#include <gtest/gtest.h>

#include <vector>

#include "core/flow/game_state.h"
#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/objects/actors/hover_pod.h"
#include "events/objects/effects/movers.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev001A.h"

namespace {

using evtest::PlayerSceneTest;

TEST(BirdsGemScene, TwelveLinesTwelveVoicesAndTheTwoRecordedRuns) {
    static_assert(Ev001ALines.kLines == 12);
    const auto row = FindEventRow(EventId::GraxolTakesTheBirdsGem);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 12);
    EXPECT_TRUE(row->StartsMusic(31));
    // Two jumps in place: the jump button in steps 5-9 and 14-19 of 60.
    ASSERT_EQ(Ev001AJumpsInPlace.count, 60u);
    for (uint32_t k = 0; k < Ev001AJumpsInPlace.count; ++k) {
        const bool held = (k >= 4 && k < 9) || (k >= 13 && k < 19);
        EXPECT_EQ(Ev001AJumpsInPlace.records[k].buttons, held ? 4 : 0) << k;
    }
    // The run at the hand: 105 steps, the jump in steps 34-35 and 42-45 of
    // its third part (from step 21).
    ASSERT_EQ(Ev001ALeapAtTheHand.count, 105u);
    for (uint32_t k = 0; k < Ev001ALeapAtTheHand.count; ++k) {
        const uint32_t i = k - 19;
        const bool held = k >= 20 && k < 68 && ((i >= 34 && i <= 35) || (i >= 42 && i <= 45));
        EXPECT_EQ(Ev001ALeapAtTheHand.records[k].buttons, held ? 4 : 0) << k;
    }
}

class BirdsGemSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv001A();
        AllocPlayerControlWork(player->work);
        CurrentLevel = Level::SkarnholdOut;
        CurrentAct = 2;
        baseline = LiveTaskCount();
    }

    // Plays the scene, the skip pressed on every waited frame from `skipAt` on (0: none);
    // notes each new value of the deck's state flag. The frames waited.
    int Play(int skipAt) {
        for (int32_t flag : {kEv001ALiftFlag, kEv001ADeckStateFlag, kEv001ADeckFlag}) EventFlags[flag] = 0;
        player->work->position = {0.0f, 1525.0f, 3300.0f};
        deckStates.clear();
        return PlaySkippingFrom(EventNumber(EventId::GraxolTakesTheBirdsGem), &Ev001AHeader, skipAt, [&] {
            const int state = EventFlags[kEv001ADeckStateFlag];
            if (ScenePlays() && (deckStates.empty() || deckStates.back() != state)) deckStates.push_back(state);
        });
    }

    int baseline = 0;
    std::vector<int> deckStates;
};

// Played, or skipped as soon as it can be, as the hand comes down, while
// Q-702 rises and near the end: the lift's flag 1, the deck's state 2 and
// its go-ahead 1; Zibex where Q-702 stood; nobody and nothing it made left.
TEST_F(BirdsGemSceneTest, LeavesTheDecksFlagsAndZibexOnHisSpotPlayedOrSkipped) {
    const int length = Play(0);
    ASSERT_LT(length, 6000);
    EXPECT_GT(length, 2000); // the beats' own waits, voices aside
    EXPECT_EQ(deckStates, (std::vector<int>{2, 3, 2, 3})) << "at the start, beat 2, the hand, Q-702 rising";
    for (int from : {0, 61, 420, length / 2, length - 40}) {
        SCOPED_TRACE(from);
        if (from) EXPECT_LT(Play(from), from + 120);
        EXPECT_EQ(EventFlags[kEv001ALiftFlag], 1);
        EXPECT_EQ(EventFlags[kEv001ADeckStateFlag], 2);
        EXPECT_EQ(EventFlags[kEv001ADeckFlag], 1);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv001AEndX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv001AEndY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv001AEndZ);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv001AEndFacing)).Units() & 0xFFFF);
        for (int32_t slot : {kEv001ATorvySlot, kEv001AQ702Slot, kEv001ARynSlot}) EXPECT_EQ(EV_GetPlayer(slot), nullptr);
        for (const EventTaskRef* ref : {&Ev001A.bird, &Ev001A.gem, &Ev001A.hand, &Ev001A.secondFade, &Ev001A.firstFade,
                                        &Ev001A.secondLift, &Ev001A.firstLift})
            EXPECT_EQ(ref->get(), nullptr);
        EXPECT_EQ(HoverPodTask, nullptr);
        for (Task* mover : MoverSlots) EXPECT_EQ(mover, nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

} // namespace
