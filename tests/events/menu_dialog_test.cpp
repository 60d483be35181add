// The menu dialog: opening and closing timing, cursor movement over disabled
// entries, confirm and cancel, and the yes/no question of the pause menu.
#include <gtest/gtest.h>


#include "event_fixture.h"
#include "events/menu_dialog.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/polygon_buffers.h"

namespace {

using evtest::EventTest;

constexpr uint32_t kLeft = 0x40, kRight = 0x80, kUp = 0x10, kDown = 0x20, kConfirm = 0x4, kCancel = 0x2;

const MenuDialogEntry kRow[4] = {{-150, 0, 0}, {-50, 0, 1}, {50, 0, 2}, {150, 0, 3}};

MenuDialogDefinition RowDialog(uint32_t kind = 5, int8_t count = 4, int8_t cancel = 3) {
    return {kind, nullptr, nullptr, kRow, nullptr, 0xFF00FF00, 0xFF0000FF, 320, 240, 20, 500, 80, 1, 1, count, cancel};
}

class MenuDialogTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        ASSERT_NE(CreateMenuDialogTask(), nullptr);
    }
    void TearDown() override {
        DestroyMenuDialogTask();
        LogicPassCount = 1;
        DirectionPressed[0] = 0;
        EventTest::TearDown();
    }
    // One run of the dialog with these buttons newly pressed.
    static void Step(uint32_t pressed = 0) {
        DirectionPressed[0] = pressed;
        RunMenuDialogOnce();
        DirectionPressed[0] = 0;
    }
    static MenuDialogWork& W() { return *GetMenuDialogWork(); }
};

TEST_F(MenuDialogTest, OpeningFollowsTheScaleTableAndTakesSixteenStepsAtAnyRateUpToThreePasses) {
    const MenuDialogDefinition d = RowDialog();
    // Table steps per run: 1 for one pass, half the passes (rounded down) otherwise.
    struct Case {
        int32_t passes;
        int runs;
    } cases[] = {{1, 16}, {2, 16}, {3, 16}, {4, 8}};
    for (const Case& c : cases) {
        LogicPassCount = c.passes;
        OpenMenuDialog(&d);
        int runs = 0;
        while (W().state != MenuDialogState::Open && runs < 40) {
            Step();
            ++runs;
        }
        EXPECT_EQ(runs, c.runs) << c.passes;
        EXPECT_EQ(W().pulseAngle, 0);
    }
    LogicPassCount = 1;
    OpenMenuDialog(&d);
    const float want[] = {0.2f, 0.4f, 0.6f, 0.8f, 0.96f, 1.12f, 1.2f, 1.16f};
    for (float s : want) {
        Step();
        EXPECT_FLOAT_EQ(W().scaleX, s);
        EXPECT_FLOAT_EQ(W().scaleY, s);
    }
    EXPECT_EQ(GetMenuDialogResult(), -1);
}

// Drawn by the main loop over the scene, the dialog draws with the depth
// test passing always, and the default test comes back after it.
TEST_F(MenuDialogTest, TheMainLoopsDrawPassesTheDepthTestAlways) {
    using host::gfx::CallKind;
    using host::gfx::RenderState;
    host::gfx::RecordingDevice dev;
    kvSetDevice(&dev);
    kvDevCreatePolyBuffers(nullptr, 4096);
    const MenuDialogDefinition d = RowDialog();
    OpenMenuDialog(&d);
    for (int i = 0; i < 20 && W().state != MenuDialogState::Open; ++i) Step();
    ASSERT_EQ(W().state, MenuDialogState::Open);
    kvSetZCompare(1); // what the queue's flush leaves
    dev.clearCalls();
    DrawMenuDialog();
    // Every state the dialog's pieces set (their blending) and every draw
    // comes while the test passes always.
    uint32_t zfunc = host::gfx::cmp::Less;
    int pieces = 0;
    for (const host::gfx::RecordedCall& c : dev.calls()) {
        if (c.kind == CallKind::SetRenderState && c.a[0] == uint32_t(RenderState::ZFunc)) {
            zfunc = c.a[1];
            continue;
        }
        ++pieces;
        EXPECT_EQ(zfunc, host::gfx::cmp::Always) << "call " << host::gfx::callKindName(c.kind);
    }
    EXPECT_GT(pieces, 0);
    EXPECT_EQ(zfunc, host::gfx::cmp::Less);
    kvDevReleasePolyBuffers();
    kvSetDevice(nullptr);
}

TEST_F(MenuDialogTest, TheResultIsWithheldForTheFourPlusSixteenFramesOfClosing) {
    const MenuDialogDefinition d = RowDialog();
    ShowMenuDialog(&d, 2, nullptr);
    Step(kConfirm);
    EXPECT_EQ(W().state, MenuDialogState::CloseWait);
    for (int i = 0; i < 4 + 16 - 1; ++i) {
        EXPECT_EQ(GetMenuDialogResult(), -1) << i;
        Step();
    }
    EXPECT_EQ(GetMenuDialogResult(), -1);
    Step();
    EXPECT_EQ(W().state, MenuDialogState::Closed);
    EXPECT_EQ(GetMenuDialogResult(), 2);
    // The closing squash reaches nothing at its end.
    EXPECT_EQ(W().scaleX, 0.0f);
}

TEST_F(MenuDialogTest, TheCursorJumpsOverDisabledEntriesAndStaysWhenNoneIsLeftThatWay) {
    const MenuDialogDefinition d = RowDialog();
    const int8_t middle[] = {1, 2, -1};
    ShowMenuDialog(&d, 0, middle);
    Step(kRight);
    EXPECT_EQ(W().cursor, 3);
    EXPECT_FLOAT_EQ(W().cursorZoom, 1.5f);
    EXPECT_EQ(GetMenuDialogCounter(), 0);
    Step(kLeft);
    EXPECT_EQ(W().cursor, 0);
    // Up and down mean nothing to a row.
    Step(kDown);
    EXPECT_EQ(W().cursor, 0);

    const int8_t allButFirst[] = {1, 2, 3, -1};
    ShowMenuDialog(&d, 0, allButFirst);
    Step(kRight);
    EXPECT_EQ(W().cursor, 0);
    Step(kLeft);
    EXPECT_EQ(W().cursor, 0);
    EXPECT_EQ(GetMenuDialogCounter(), 2);
}

TEST_F(MenuDialogTest, TheInitialEntryMovesOffDisabledEntriesWrappingToTheFirst) {
    const MenuDialogDefinition d = RowDialog();
    const int8_t oneTwo[] = {1, 2, -1};
    const int8_t last[] = {3, -1};
    OpenMenuDialogEx(&d, 1, oneTwo);
    EXPECT_EQ(W().cursor, 3);
    OpenMenuDialogEx(&d, 3, last);
    EXPECT_EQ(W().cursor, 0);
    OpenMenuDialog(&d);
    EXPECT_EQ(W().cursor, 0);
    EXPECT_EQ(W().disabled[0], -1);
}

TEST_F(MenuDialogTest, ConfirmingADisabledEntryDoesNothingAndCancelAlwaysAnswersTheCancelEntry) {
    const MenuDialogDefinition d = RowDialog(5, 4, 1);
    const int8_t all[] = {0, 1, 2, 3, -1};
    ShowMenuDialog(&d, 2, all);
    ASSERT_EQ(W().cursor, 2);
    Step(kConfirm);
    EXPECT_EQ(W().state, MenuDialogState::Open);
    Step(kCancel);
    EXPECT_EQ(W().state, MenuDialogState::CloseWait);
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_EQ(GetMenuDialogResult(), 1);
}

TEST_F(MenuDialogTest, GridAndThreeEntryKindsPickTheirOwnNeighbours) {
    // Kind 2: the nearest entry beyond 5 units that way, vertical distance doubled.
    const MenuDialogEntry grid[4] = {{0, 0, 0}, {100, 0, 1}, {60, 30, 2}, {3, 50, 3}};
    MenuDialogDefinition g = RowDialog(2, 4, 0);
    g.entries = grid;
    ShowMenuDialog(&g, 0, nullptr);
    Step(kRight);
    EXPECT_EQ(W().cursor, 2);  // 60^2 + 60^2 < 100^2; entry 3 is only 3 units right
    Step(kLeft);
    EXPECT_EQ(W().cursor, 3);  // (-57)^2 + 40^2 beats (-60)^2 + 60^2
    Step(kLeft);
    EXPECT_EQ(W().cursor, 3);  // nothing lies more than 5 units left of x = 3

    MenuDialogDefinition three = RowDialog(3, 3, 0);
    ShowMenuDialog(&three, 0, nullptr);
    const struct {
        uint32_t press;
        int cursor;
    } moves[] = {{kRight, 1}, {kRight, 1}, {kDown, 2}, {kUp, 0}, {kDown, 2}, {kLeft, 0}};
    for (const auto& m : moves) {
        Step(m.press);
        EXPECT_EQ(W().cursor, m.cursor) << m.press;
    }
}

TEST_F(MenuDialogTest, CloseAnswersZeroWhileOpeningAndTheResultIs255WithoutADialog) {
    const MenuDialogDefinition d = RowDialog();
    OpenMenuDialog(&d);
    Step();
    EXPECT_EQ(CloseMenuDialog(), 0u);
    for (int i = 0; i < 16; ++i) Step();
    ASSERT_EQ(W().state, MenuDialogState::Open);
    EXPECT_EQ(CloseMenuDialog(), 1u);
    EXPECT_EQ(CloseMenuDialog(), 1u);
    int runs = 0;
    while (GetMenuDialogResult() == -1 && runs < 40) {
        Step();
        ++runs;
    }
    EXPECT_EQ(GetMenuDialogResult(), 0);
    EXPECT_LE(runs, 4 + 16);
    DestroyMenuDialogTask();
    EXPECT_EQ(GetMenuDialogResult(), 255);
}

TEST_F(MenuDialogTest, TheCursorZoomFallsBackAndTheHighlightPulsesWhileOpen) {
    const MenuDialogDefinition d = RowDialog();
    ShowMenuDialog(&d, 0, nullptr);
    Step(kRight);
    ASSERT_FLOAT_EQ(W().cursorZoom, 1.5f);
    Step();
    EXPECT_FLOAT_EQ(W().cursorZoom, 1.475f);
    EXPECT_EQ(W().cursorAlpha, 6);  // (1 - sqrt(2 x 0.475)) x 255 = 6.46
    for (int i = 0; i < 25; ++i) Step();
    EXPECT_FLOAT_EQ(W().cursorZoom, 1.0f);
    EXPECT_EQ(W().cursorAlpha, 255);
    // Cosine of the pulse angle: full base colour at angle 0, red half a turn on.
    W().pulseAngle = 0x8000 - 728;
    Step();
    EXPECT_EQ(W().highlightColour, LerpColorARGB(W().baseColour, 0xFFFF0000, 0.0f));
    EXPECT_EQ(W().baseColour, 0xFF0000FFu);
}

} // namespace
