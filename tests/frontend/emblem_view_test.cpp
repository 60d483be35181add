/*
 * Checks the emblem chart's layout, the movement through its pages, and the main menu's hand-off
 * to the emulator. The layout test calls PlaceEmblemPage directly on a local cell buffer. The
 * other two run the menus through MenuFixture, opening screens, pressing buttons and stepping
 * frames until a condition holds or a frame limit is reached. The hand-off test also swaps the
 * emulator's sound and clock hooks for fakes, so that it needs no sound output and no real time.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/ids.h"
#include "emulator/shell/cartridge_run.h"
#include "emulator/shell/shell.h"
#include "emulator/sound/stream_output.h"
#include "frontend/menus/emblem_view.h"
#include "frontend/menus/main_menu.h"
#include "frontend/menus/menu_progress.h"
#include "frontend/progress/emblems.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/texture_manager.h"
#include "menu_fixture.h"

namespace {

// The return value is the number of cells placed, and the buffer holds 40 because the largest page
// needs that many. A frame cell carries bit -1 and comes before the emblems that belong to it.
TEST(EmblemCharts, PagesPlaceTheirCellsAndBits) {
    const int32_t counts[kEmblemPageCount] = {40, 20, 20, 12, 20, 16, 24, 20, 10, 14};
    PlacedEmblemCell cells[40];
    int32_t total = 0;
    for (int32_t p = 0; p < kEmblemPageCount; ++p) {
        EXPECT_EQ(PlaceEmblemPage(p, cells, 40), counts[p]) << p;
        total += counts[p];
    }
    // This total includes the frame cells, so it is larger than the number of emblems charted.
    EXPECT_EQ(total, 196);

    // Zibex's page: his stages two to a row, each a frame and three emblems
    // to its right.
    ASSERT_EQ(PlaceEmblemPage(0, cells, 40), 40);
    const TrialList& zibex = TrialStageLists[0];
    for (int32_t s = 0; s < 10; ++s) {
        SCOPED_TRACE(s);
        // Four cells to a stage: the frame, then its three emblems. Stage 5 starts at cell 20, in
        // the right column at x 438 and the third row at y 142 + 55 * 2 = 252.
        const PlacedEmblemCell* c = &cells[4 * s];
        EXPECT_EQ(c[0].bit, -1);
        EXPECT_EQ(c[0].style, 1);
        EXPECT_FLOAT_EQ(c[0].x, s % 2 == 0 ? 275.0f : 438.0f);
        EXPECT_FLOAT_EQ(c[0].y, 142.0f + 55.0f * static_cast<float>(s / 2));
        for (int32_t m = 0; m < 3; ++m) {
            EXPECT_FLOAT_EQ(c[1 + m].x, c[0].x + 26.0f + 50.0f * static_cast<float>(m));
            EXPECT_FLOAT_EQ(c[1 + m].y, c[0].y + 25.0f);
            EXPECT_EQ(c[1 + m].bit,
                      static_cast<int32_t>(GetEmblemBitIndex(Character::Zibex, zibex.entries[s].level, m)));
        }
    }
    // Page 4 is Q-702's: its bits are his.
    ASSERT_EQ(PlaceEmblemPage(4, cells, 40), 20);
    // Page and trial list numbers differ: page 4 draws on list 5.
    EXPECT_EQ(cells[1].bit,
              static_cast<int32_t>(GetEmblemBitIndex(Character::Q702, TrialStageLists[5].entries[0].level, 0)));
    // The field page: bits 118-129 in order, row by row.
    ASSERT_EQ(PlaceEmblemPage(6, cells, 40), 24);
    for (int32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(cells[2 * i].style, 2);
        EXPECT_EQ(cells[2 * i + 1].bit, 118 + i);
    }
    // Cell 11 is 2 * 5 + 1, the emblem with bit 123, set 26 right of and 25 below its frame.
    EXPECT_FLOAT_EQ(cells[11].x, 386.0f + 26.0f);
    EXPECT_FLOAT_EQ(cells[11].y, 197.0f + 25.0f);
    // The sub-games: the first and second emblems of each game side by side.
    ASSERT_EQ(PlaceEmblemPage(7, cells, 40), 20);
    // Each pair is one game, its second bit 5 above its first, as in 97 and 102. The games are not
    // in bit order: 96 comes fourth.
    const int32_t subGames[10] = {97, 102, 98, 103, 99, 104, 96, 101, 100, 105};
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(cells[2 * i + 1].bit, subGames[i]);
    EXPECT_FLOAT_EQ(cells[1].x, 275.0f + 25.5f);
    EXPECT_FLOAT_EQ(cells[1].y, 142.0f + 24.5f);
    // The counts above cover pages 0 to 9; a page past the end places nothing.
    EXPECT_EQ(PlaceEmblemPage(10, cells, 40), 0);
}

class EmblemView : public MenuFixture {
protected:
    // Dereferences without a check, so it may be used only while the view's work exists; work()
    // returns null instead.
    static EmblemViewWork& view() { return *GetEmblemViewWork(); }
    static MenuScreenWork* work() {
        EmblemViewWork* w = GetEmblemViewWork();
        return w != nullptr ? &w->head : nullptr;
    }
};

// Each move through the pages replays the chart's grow-in; the window
// scrolls as the trial lists do; cancel returns to the main menu.
TEST_F(EmblemView, MovingThroughThePagesReplaysTheGrowIn) {
    open(MenuScreen::EmblemView, work);
    frames(12);
    EXPECT_FLOAT_EQ(view().grow, 1.0f);
    press(MenuButton::Down);
    // The press already includes one step of growth, and each frame adds 0.1, so three more frames
    // give 0.4.
    EXPECT_FLOAT_EQ(view().grow, 0.1f);
    frames(3);
    EXPECT_NEAR(view().grow, 0.4f, 1e-5f);
    // With the first press this makes 13 moves over ten pages, so the cursor must stop at the last
    // one, 9, and not wrap round.
    for (int i = 0; i < 12; ++i) press(MenuButton::Down);
    EXPECT_EQ(view().cursor.cursor, 9);
    EXPECT_EQ(view().cursor.windowTop, 5);
    press(MenuButton::B);
    EXPECT_EQ(view().subState, EmblemViewState::Done);
    until([&] { return manager->currentScreen == MenuScreen::MainMenu; }, 20);
    EXPECT_EQ(manager->currentScreen, MenuScreen::MainMenu);
}

HxSoundSink* NoSink(uint32_t) { return nullptr; }
uint32_t Clock = 0;
// Each read moves time on by 16667 microseconds, about a sixtieth of a second, so emulator time
// depends on the number of reads and not on the machine's speed.
uint32_t FakeClock() { return Clock += 16667; }

// The main menu's console item hands the frame to the emulator about two
// seconds after the switch, and gets it back when the emulator ends.
class EmulatorHandOff : public MenuFixture {
protected:
    // The member initializers run at construction, before SetUp replaces the hooks, so these hold
    // the real functions for TearDown to restore.
    HxSoundSink* (*savedSink)(uint32_t) = HxCreateSoundSink;
    uint32_t (*savedClock)() = HxMicroseconds;

    void SetUp() override {
        HxCreateSoundSink = NoSink;
        HxMicroseconds = FakeClock;
        MenuFixture::SetUp();
    }
    void TearDown() override {
        MenuFixture::TearDown();
        // A test that stops early can leave the shell running; it is ended here while the fake
        // hooks are still in place.
        if (ShellRunning) HandorixTerm();
        HxCreateSoundSink = savedSink;
        HxMicroseconds = savedClock;
    }
};

TEST_F(EmulatorHandOff, TheEmulatorTakesTheFrameAndGivesItBack) {
    RequestMenuScreen(MenuScreen::MainMenu);
    until([&] { return manager->currentScreen == MenuScreen::MainMenu; }, 20);
    RequestMenuScreen(MenuScreen::Emulator);
    const int switched = until([&] { return manager->currentScreen == MenuScreen::Emulator; }, 20);
    EXPECT_LE(switched, 10);
    EmulatorHandOffWork* w = GetEmulatorHandOffWork();
    ASSERT_NE(w, nullptr);
    const int waited = until([] { return ShellRunning != 0; }, 200);
    EXPECT_EQ(ShellRunning, 1u);
    // Two seconds are 120 frames; the range leaves a little room for the frame on which the wait
    // starts and ends.
    EXPECT_GE(waited, 119);
    EXPECT_LE(waited, 122);
    EXPECT_EQ(w->state, HandOffState::Running);
    frames(5);
    EXPECT_EQ(manager->currentScreen, MenuScreen::Emulator);

    ExitRequest = 1; // the shell's own quit
    // One frame is enough both to end the shell and to move the hand-off to Reloading; the return
    // to the menu takes place after that.
    frame();
    EXPECT_EQ(ShellRunning, 0u);
    EXPECT_EQ(w->state, HandOffState::Reloading);
    until([&] { return manager->currentScreen == MenuScreen::MainMenu; }, 20);
    EXPECT_EQ(manager->currentScreen, MenuScreen::MainMenu);
    // Being the current screen is not yet being active, so the menu's state gets a wait of its
    // own.
    until([] { return GetMainMenuWork()->head.state == ScreenState::Active; }, 40);
    EXPECT_EQ(GetMainMenuWork()->head.state, ScreenState::Active);
    // The work is still read after the main menu is back, so it must outlive the hand-off screen.
    until([&] { return w->state == HandOffState::Waiting; }, 40);
    EXPECT_EQ(w->state, HandOffState::Waiting);
}

} // namespace
