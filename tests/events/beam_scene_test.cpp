// The capture beam scene on the square: its lines, the dodges the heroes'
// pads replay, and what its clean-up leaves, played or skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event_fixture.h"
#include "core/flow/story/story.h"
#include "core/flow/story/story_state.h"
#include "events/event_runtime.h"
#include "events/scripts/event_table.h"
#include "fields/vellgrove/story_scenes.h"
#include "events/objects/actors/hover_pod.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev0009.h"

namespace {

using evtest::PlayerSceneTest;

TEST(BeamScene, SixLinesTheSameInEverySlotAndVoicesAfterTheShout) {
    static_assert(Ev0009Lines.kLines == 6);
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < Ev0009Lines.kLines; ++k) {
            EXPECT_EQ(std::string(Ev0009Lines.slots[slot][k]), std::string(Ev0009Lines.slots[0][k])) << slot << " " << k;
        }
    }
    // The row's voices: 460 without a line, then one a line.
    const auto row = FindEventRow(EventId::GraxolsBeamInVellgrove);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 1 + static_cast<int>(Ev0009Lines.kLines));
    EXPECT_EQ(kEv0009FirstLineVoice, 461);
    EXPECT_EQ(row->placing, EventPlacing::None);
}

TEST(BeamScene, ZibexsDodgeRunsHardThenRests) {
    ASSERT_EQ(Ev0009ZibexDodge.count, 107u);
    for (uint32_t i = 0; i < Ev0009ZibexDodge.count; ++i) {
        const PadInputRecord& r = Ev0009ZibexDodge.records[i];
        if (i >= 35) {
            EXPECT_EQ(r.buttons | r.strength, 0) << i;
            continue;
        }
        const bool held = (i >= 5 && i <= 8) || (i >= 12 && i <= 18);
        EXPECT_EQ(r.buttons, held ? 2 : 0) << i;
        const int direction = static_cast<uint8_t>(r.direction);
        EXPECT_GE(direction, 0x70) << i;
        EXPECT_LE(direction, 0x74) << i;
        if (i == 34) EXPECT_EQ(r.strength, 0x96);
        else EXPECT_TRUE(r.strength >= 0xF6 && r.strength <= 0xFA) << i;
    }
}

TEST(BeamScene, TorvysDodgeTurnsSwingsAndLetsGo) {
    ASSERT_EQ(Ev0009TorvyDodge.count, 90u);
    const PadInputRecord* r = Ev0009TorvyDodge.records;
    auto dir = [&](int i) { return static_cast<int>(static_cast<uint8_t>(r[i].direction)); };
    EXPECT_EQ(dir(0), 0xB4);
    EXPECT_EQ(dir(34), 0xAC);
    for (int i = 0; i < 35; ++i) {
        EXPECT_EQ(r[i].buttons, 4) << i;
        EXPECT_GE(r[i].strength, 0xF0) << i;
        if (i > 0) EXPECT_LE(dir(i), dir(i - 1)) << i;
    }
    // The swing: from 0xAB down to 0x76, back up to 0x91, 0x84 last, the
    // stick let go from 0xF3 to 0x02.
    int lowest = 0xFF;
    for (int i = 35; i < 56; ++i) {
        EXPECT_EQ(r[i].buttons, 0) << i;
        if (i > 35) EXPECT_LT(r[i].strength, r[i - 1].strength) << i;
        lowest = std::min(lowest, dir(i));
    }
    EXPECT_EQ(dir(35), 0xAB);
    EXPECT_EQ(lowest, 0x76);
    EXPECT_EQ(dir(54), 0x91);
    EXPECT_EQ(dir(55), 0x84);
    EXPECT_EQ(r[35].strength, 0xF3);
    EXPECT_EQ(r[55].strength, 0x02);
    for (int i = 56; i < 90; ++i) EXPECT_EQ(r[i].buttons | r[i].strength, 0) << i;
}

class BeamSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        player->work->position = {100.0f, 0.0f, 200.0f};
    }

    // Plays the scene; with skipAt > 0 the skip button is pressed on every
    // frame from that one on, as a player presses it until the scene goes
    // (no press is read while a line's window opens or closes). Whether the
    // gem and the pod were made (the beam comes after frame 110).
    bool Play(int skipAt) {
        StartScript(EventNumber(EventId::GraxolsBeamInVellgrove), &Ev0009Header);
        bool made = false;
        frames = 0;
        for (int waited = 1; waited < 3000 && EV_IsThreadActive(); ++waited, ++frames) {
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            if (Ev0009.gem && HoverPodTask) made = true;
        }
        Passes(12);
        return made;
    }

    int frames = 0;
};

TEST_F(BeamSceneTest, PlayedOrSkippedTheCleanUpLeavesNothingOfTheScene) {
    // Played through, skipped early, mid-way and after the beam took the gem
    // (its holder already empty).
    for (int skipAt : {0, 70, 350, 500, 700}) {
        SCOPED_TRACE(skipAt);
        EXPECT_TRUE(Play(skipAt));
        // Its waits alone come to over 500 frames; a skip ends it at once.
        if (skipAt == 0) EXPECT_GT(frames, 500);
        else EXPECT_LT(frames, skipAt + 60);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(Ev0009.gem.get(), nullptr);
        EXPECT_EQ(Ev0009.beam.get(), nullptr);
        EXPECT_EQ(Ev0009.fade.get(), nullptr);
        EXPECT_EQ(HoverPodTask, nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv0009TorvySlot), nullptr);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

// In Zibex's story the scene after the square's view (his third scene's
// step 6) starts the beam scene from the program's event table, and it
// plays to its end as the harness plays it.
TEST_F(BeamSceneTest, ZibexsStoryStartsItAfterTheSquaresView) {
    std::vector<const EventHeader*> saved(std::begin(EventTable), std::end(EventTable));
    std::fill(std::begin(EventTable), std::end(EventTable), nullptr);
    FillEventTable();
    StoryState state{};
    state.sceneStep = 6;
    CurrentStoryState = &state;
    Zibex3Steps.step(6);
    EXPECT_TRUE(PassUntil([] { return EV_IsThreadActive() != 0; }, 200));
    EXPECT_EQ(EventRuntime.header, &Ev0009Header);
    bool made = false;
    for (int i = 0; i < 3000 && EV_IsThreadActive(); ++i) {
        Pass();
        if (Ev0009.gem && HoverPodTask) made = true;
    }
    EXPECT_TRUE(made) << "the gem and the pod of the beam scene";
    EXPECT_FALSE(EV_IsThreadActive());
    CurrentStoryState = nullptr;
    std::copy(saved.begin(), saved.end(), std::begin(EventTable));
}

} // namespace
