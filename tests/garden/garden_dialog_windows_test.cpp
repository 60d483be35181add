// The garden's choice and framed message windows, the services the save
// dialogs hold while they run, and the fading button prompts.
#include <algorithm>

#include "core/draw/drawing.h"
#include "garden/ui/dialog_windows.h"
#include "garden/ui/draw_2d.h"
#include "garden_fixture.h"
#include "platform/sound/sound_effects.h"

namespace {

// A slot that still names the choice sound but has no frames left counts as silent, so both
// conditions are needed.
bool ChoiceSoundPlaying() {
    return std::any_of(std::begin(SoundEffectSlots), std::end(SoundEffectSlots),
                       [](const SoundEffectSlot& s) { return s.sound == kChoiceSound && s.framesLeft != 0; });
}

// Holds one reference on the text and on each window service for the length of a test, so the
// tests can open windows directly. Tests that check or take these references themselves build on
// GardenTest instead.
class GardenDialogTest : public GardenTest {
  protected:
    void SetUp() override {
        GardenTest::SetUp();
        AL_TextBegin();
        AL_ChoiceTaskAddRef();
        AL_MessageTaskAddRef();
    }
    void TearDown() override {
        // Released in the reverse of the order taken, and before the base fixture goes.
        AL_MessageTaskRelease();
        AL_ChoiceTaskRelease();
        AL_TextEnd();
        GardenTest::TearDown();
    }
};

TEST_F(GardenDialogTest, AYesNoWithTheCursorOnItsSecondItemAnswersItWhenConfirmedAtOnce) {
    AL_OpenYesNo(100.0f, 100.0f, 200.0f, "yes", "no");
    // Set by code rather than by a key, so the confirm below is the first input the window gets.
    AL_SetChoiceCursor(0, 1);
    ASSERT_EQ(AL_IsChoiceOpen(0), 1);
    AL_ChoiceInput(kChoiceConfirm);
    EXPECT_EQ(AL_IsChoiceOpen(0), 0);
    EXPECT_EQ(AL_GetChoiceCursor(0), 1);
    // Answered: the texts stay until the caller closes the slot.
    EXPECT_GT(AL_GetChoiceWindow(0)->items[1].glyphCount, 0);
    AL_CloseChoice(0);
    EXPECT_EQ(AL_GetChoiceWindow(0)->items[1].glyphs, nullptr);
}

TEST_F(GardenDialogTest, TheCursorStopsAtBothEndsSilentlyAndMovesWithASound) {
    // Three items, so the cursor runs from 0 to 2 and the rows below try both ends.
    AL_OpenChoiceWindow(1, 3, 0.0f, 0.0f, 100.0f);
    const struct {
        uint32_t pressed;
        int32_t from, to;
        bool sound;
    } cases[] = {
        {kChoiceUp, 0, 0, false},
        {kChoiceDown, 2, 2, false},
        {kChoiceDown, 0, 1, true},
        {kChoiceUp, 2, 1, true},
    };
    for (const auto& c : cases) {
        // Without this, a sound left from the previous row could pass for one made by this press.
        StopAllSounds();
        AL_SetChoiceCursor(1, c.from);
        AL_ChoiceInput(c.pressed);
        EXPECT_EQ(AL_GetChoiceCursor(1), c.to) << "from " << c.from << " with " << c.pressed;
        EXPECT_EQ(ChoiceSoundPlaying(), c.sound) << "from " << c.from << " with " << c.pressed;
        EXPECT_EQ(AL_IsChoiceOpen(1), 1);
    }
    AL_CloseChoice(1);
}

TEST_F(GardenDialogTest, AMessageWindowSitsInsideItsFrameAndOpeningItAgainChangesNothing) {
    AL_OpenMessageWindow(2, 40.0f, 300.0f, 400.0f, 120.0f);
    const GardenFramedMessage* m = AL_GetFramedMessage(2);
    ASSERT_EQ(m->open, 1);
    const GardenMessageWindow* w = m->window;
    ASSERT_NE(w, nullptr);
    // The frame takes 16 at the left, top and right and 24 at the bottom: 40 + 16 = 56, 300 + 16 =
    // 316, 400 - 32 = 368, 120 - 40 = 80.
    EXPECT_FLOAT_EQ(w->x, 56.0f);
    EXPECT_FLOAT_EQ(w->y, 316.0f);
    EXPECT_FLOAT_EQ(w->width, 368.0f);
    EXPECT_FLOAT_EQ(w->height, 80.0f);
    AL_OpenMessageWindow(2, 0.0f, 0.0f, 100.0f, 100.0f);
    EXPECT_EQ(AL_GetFramedMessage(2)->window, w);
    EXPECT_FLOAT_EQ(AL_GetFramedMessage(2)->x, 40.0f);
    EXPECT_FLOAT_EQ(w->width, 368.0f);

    // The service types it a character a frame; the wait holds it busy until
    // a button comes.
    AL_ShowMessageWindow(2);
    AL_AddMessageText(2, "Hi");
    AL_MessageWaitArrow(2);
    // Ten frames outlast the two characters, so what keeps the window busy afterwards is the wait
    // and not the typing.
    for (int i = 0; i < 10; ++i)
        RunAllTasks();
    EXPECT_EQ(w->visible, 1);
    EXPECT_EQ(w->lineCount, 1);
    EXPECT_EQ(AL_IsMessageWindowBusy(2), 1);
    AL_CloseMessageWindow(2);
    EXPECT_EQ(AL_GetFramedMessage(2)->open, 0);
    EXPECT_EQ(AL_GetFramedMessage(2)->window, nullptr);
}

// On the plain fixture, since GardenDialogTest's own references would already break the two
// opening checks.
TEST_F(GardenTest, TheSaveDialogHoldsTheWindowServicesAndTheTextWhileItRuns) {
    ASSERT_FALSE(AL_MessageTaskRunning());
    ASSERT_EQ(AL_GetTextRefCount(), 0);
    AL_StartSaveDialog();
    RunAllTasks();
    ASSERT_EQ(AL_IsSaveDialogRunning(), 1);
    EXPECT_TRUE(AL_MessageTaskRunning());
    EXPECT_TRUE(AL_ChoiceTaskRunning());
    EXPECT_EQ(AL_GetTextRefCount(), 1);
    RunWhile([] { return AL_IsSaveDialogRunning() != 0; });
    ASSERT_EQ(AL_IsSaveDialogRunning(), 0);
    EXPECT_FALSE(AL_MessageTaskRunning());
    EXPECT_FALSE(AL_ChoiceTaskRunning());
    EXPECT_EQ(AL_GetTextRefCount(), 0);
}

// In over 13 frames (20 a frame), out over 22 (12 a frame).
TEST_F(GardenTest, ThePromptsFadeInOverThirteenFramesAndOutOverTwentyTwo) {
    AL_TextBegin();
    AL_CreatePromptTask();
    ASSERT_NE(AL_GetPromptWindow(0), nullptr);
    // The cap of 100 frames makes a fade that never lands on the exact value fail the count
    // instead of looping forever.
    auto framesUntil = [](uint8_t alpha) {
        int n = 0;
        while (AL_GetPromptAlpha() != alpha && n < 100) {
            RunAllTasks();
            ++n;
        }
        return n;
    };
    // Twelve steps of 20 reach 240; the thirteenth would pass 255 and has to stop there.
    EXPECT_EQ(framesUntil(255), 13);
    AL_HidePrompts(1);
    // After 21 steps of 12 the alpha is 3, so the twenty-second has to stop at 0.
    EXPECT_EQ(framesUntil(0), 22);
    AL_ShowPrompts(1);
    RunAllTasks();
    EXPECT_EQ(AL_GetPromptAlpha(), 20);
    // The four windows stand where the prompts go, shown.
    const float w = 640.0f * ScreenScaleX;
    // The panel is 198 wide and ends 48 short of the right edge; window 0 starts 69 inside it. At
    // a scale of 1 that is 394 to 592, with the window at 463.
    EXPECT_FLOAT_EQ(AL_GetPromptWindow(0)->x, w - 48.0f - 198.0f + 69.0f);
    EXPECT_FLOAT_EQ(AL_GetPromptWindow(3)->y, 54.0f);
    EXPECT_EQ(AL_GetPromptWindow(2)->visible, 1);
    EXPECT_EQ(AL_GetPromptPanel()->left, static_cast<int16_t>(w - 246.0f));
    EXPECT_EQ(AL_GetPromptPanel()->right, static_cast<int16_t>(w - 48.0f));
    // The prompt windows go with their task, while the text is still held.
    DestroyAllTasks();
    EXPECT_EQ(AL_GetPromptWindow(0), nullptr);
    AL_TextEnd();
}

} // namespace
