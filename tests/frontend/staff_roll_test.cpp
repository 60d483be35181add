/*
 * Runs the staff roll step by step with a simulated button and checks its length, whether it can
 * be skipped, and what it leaves in the save data. The character's emblem decides the outcome:
 * without it the roll plays to the end, sets the emblem and asks for a save; with it a press ends
 * the roll early and neither happens.
 */
#include <gtest/gtest.h>

#include "core/flow/game_state.h"
#include "core/flow/save/save_file.h"
#include "core/flow/story/story_state.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "frontend/menus/menus.h"
#include "frontend/progress/emblems.h"
#include "frontend/screens/staff_roll.h"
#include "screen_fixture.h"

namespace {

class StaffRollTest : public test_support::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        SetCurrentCharacterOnly(Character::Ryn);
        // The story is known both by the current character and by the menu's index, so both are
        // set to Ryn.
        ModeSelectState.characterIndex = 3; // the menus chose Ryn's story
        FinalStorySwitch = 0;
        VideoStandard = 0;
        SaveFiles.saveRequest = 0;
    }
    void TearDown() override {
        ModeSelectState.characterIndex = 0;
        VideoStandard = 0;
        SaveFiles.saveRequest = 0;
        ScreenFixture::TearDown();
    }
    // What one run returned and how long it took. A result of 0 means the frame limit was reached
    // first.
    struct Run {
        int32_t result = 0;
        int32_t frames = 0;
        int32_t rollFrames = -1; // the frame the scroll ended
    };
    // Runs the roll to its end, pressing confirm on every frame when asked.
    Run RunRoll(bool pressConfirm) {
        Run run;
        InitEndScreen(0);
        while (run.frames < 40000) {
            GamePorts[0].pressed = pressConfirm ? 0x4u : 0u;
            run.result = EndScreenStep(0);
            ++run.frames;
            // Only the first frame with the scroll finished is kept; the roll itself goes on after
            // it.
            if (run.rollFrames < 0 && IsStaffRollDone()) run.rollFrames = run.frames;
            if (run.result != 0) break;
        }
        return run;
    }
    // The summed heights of every item but the last.
    static float ScrollHeight() {
        float h = 0.0f;
        // Written as i + 1 < count because the count is unsigned: count - 1 would wrap around on
        // an empty list.
        for (uint32_t i = 0; i + 1 < StaffRollItemCount; ++i)
            h += static_cast<float>(StaffRollItemHeight(StaffRollItems, StaffRollItemCount, i));
        return h;
    }
};

TEST_F(StaffRollTest, ItemHeightsDependOnTheNextItem) {
    const StaffRollItem items[] = {
        {0, 0, "t"}, {1, 0, "a"}, {0, 0, "t"}, {2, 0, "h"}, {3, 0, "n"}, {2, 0, "h"}, {3, 0, "n"},
        {8, 0, ""},  {2, 0, "h"}, {9, 50, ""}, {5, 1, ""}, {10, 0, ""}, {4, 0, ""},  {6, 0, "c"},
    };
    // Types 0 and 3 grow by 32 when a type 2 follows: 64 becomes 96 and 32 becomes 64. Type 9
    // takes its height from its second field, here 50.
    const uint32_t expected[] = {64, 96, 64 + 32, 40, 32 + 32, 40, 32, 480, 40, 50, 256, 480, 0, 96};
    const uint32_t n = sizeof items / sizeof items[0];
    for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(StaffRollItemHeight(items, n, i), expected[i]) << i;
}

TEST_F(StaffRollTest, FirstFinishCannotBeSkippedEarnsTheEmblemAndSaves) {
    // Ryn's roll, 17400 frames; 50 Hz takes 5/6 of it.
    EXPECT_EQ(StaffRollDuration(3), 17400u);
    VideoStandard = 1;
    EXPECT_EQ(StaffRollDuration(3), 14500u);
    ASSERT_EQ(TestCharacterEmblem(&SaveBuffer, Character::Ryn), 0);
    const Run run = RunRoll(true);
    EXPECT_EQ(run.result, 1);
    // The scroll lasts the duration, then the last item crosses the frame.
    const float D = 14500.0f, H = ScrollHeight();
    EXPECT_GE(run.rollFrames, 14500);
    // The last item still has 480 + 96 + 48 = 624 units to travel at the scroll's speed of H / D
    // per frame; 2 frames are allowed for rounding.
    EXPECT_LE(run.rollFrames, static_cast<int32_t>(D * (1.0f + (480.0f + 96.0f + 48.0f) / H)) + 2);
    EXPECT_EQ(TestCharacterEmblem(&SaveBuffer, Character::Ryn), 1);
    EXPECT_EQ(SaveFiles.saveRequest, 1);
}

TEST_F(StaffRollTest, FinishedStoryIsSkippedByAButtonWithoutEmblemOrSave) {
    // Setting the emblem beforehand makes this a repeat viewing. The skip returns -1 instead of 1,
    // and the press need not work on the very first frame, only within 40.
    SetCharacterEmblem(&SaveBuffer, Character::Ryn);
    const Run run = RunRoll(true);
    EXPECT_EQ(run.result, -1);
    EXPECT_LT(run.frames, 40);
    EXPECT_EQ(SaveFiles.saveRequest, 0);
}

} // namespace
