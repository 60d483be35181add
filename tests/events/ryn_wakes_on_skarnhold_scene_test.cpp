// The note where Ryn's crash movie would play (its fixed Shift-JIS text,
// its 90 frames, nothing left after it) and Ryn waking on Skarnhold: the
// white and the sound gone and her where play goes on, played or skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/event_sound.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/ryn/ev006B.h"
#include "events/scripts/ryn/ev006C.h"

namespace {

using evtest::EventTest;
using evtest::PlayerSceneTest;

TEST(RynCrashNote, TheNoteNamesTheEventInShiftJisAndNothingStartsIt) {
    const std::string note = kEv006BNote;
    ASSERT_FALSE(note.empty());
    EXPECT_EQ(note[0], '\x07');
    EXPECT_EQ(note.compare(1, 7, "ev006B "), 0);
    // Two lines, the second ending on the ideographic full stop.
    EXPECT_EQ(std::count(note.begin(), note.end(), '\n'), 1);
    EXPECT_EQ(note.substr(note.size() - 2), std::string("\x81\x42"));
    const auto row = FindEventRow(EventId::RynPlaceholder);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->start, EventStart::None);
    EXPECT_EQ(row->VoiceCount(), 0);
}

class RynCrashNoteTest : public EventTest {};

// Loading the note takes the controls away; the player has them again
// after it.
TEST_F(RynCrashNoteTest, ItShowsForNinetyFramesAndLeavesNothing) {
    const int baseline = LiveTaskCount();
    ASSERT_NE(IsControlEnabled(), 0);
    const int frames = PlaySkippingFrom(EventNumber(EventId::RynPlaceholder), &Ev006BHeader, 0);
    EXPECT_GE(frames, kEv006BNoteFrames);
    EXPECT_LT(frames, kEv006BNoteFrames + 60);
    EXPECT_EQ(LiveTaskCount(), baseline);
    EXPECT_NE(IsControlEnabled(), 0);
}

TEST(RynWakesOnSkarnholdScene, ThreeLinesTheSameInEverySlotAndThreeVoices) {
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < Ev006CLines.kLines; ++k) EXPECT_STREQ(Ev006CLines.slots[slot][k], Ev006CLines.slots[0][k]);
    }
    const auto row = FindEventRow(EventId::RynWakesOnSkarnhold);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 3);
}

class RynWakesOnSkarnholdTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        AllocPlayerControlWork(player->work);
        baseline = LiveTaskCount();
    }
    // The skip held from waited frame `skipAt` (0: played); notes the white.
    int Play(int skipAt) {
        player->work->position = {0.0f, 0.0f, 0.0f};
        StartScript(EventNumber(EventId::RynWakesOnSkarnhold), &Ev006CHeader);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 3000) {
            ++waited;
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            sawWhite = sawWhite || Ev006C.fade.get() != nullptr;
        }
        Passes(12);
        return waited;
    }
    int baseline = 0;
    bool sawWhite = false;
};

TEST_F(RynWakesOnSkarnholdTest, TheWhiteAndItsSoundGoAndSheStandsWherePlayGoesOn) {
    const int length = Play(0);
    ASSERT_LT(length, 3000);
    EXPECT_GT(length, 400);
    EXPECT_TRUE(sawWhite);
    for (int skipAt : {0, 1, 70, length - 20}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) Play(skipAt);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(Ev006C.fade.get(), nullptr);
        EXPECT_EQ(EventSoundSlots.slots, nullptr);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv006CEndX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv006CEndY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv006CEndZ);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv006CEndHeading)).Units() & 0xFFFF);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace
