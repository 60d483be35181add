/*
 * Checks which items the pause menu offers, how its cursor moves, and how the camera window and
 * the field map open and close. The code under test reads globals, so the fixture's helpers set
 * the mode, level, act, lives, camera flag and port 0's presses, and the tests then call the
 * screen functions directly, one call per frame. Because that state outlives a test, the fixture
 * resets the field map on both sides of each one and puts the camera flags back afterwards.
 */
#include <gtest/gtest.h>

#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "frontend/hud/counters.h"
#include "frontend/screens/field_map.h"
#include "frontend/screens/pause_menu.h"
#include "player/camera/camera.h"
#include "screen_fixture.h"

namespace {

class PauseMenu : public test_support::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        savedCameraFlags = CameraFlags;
        ResetFieldMap();
    }
    void TearDown() override {
        CameraFlags = savedCameraFlags;
        GameMode = GameModeId::Start;
        ResetFieldMap();
        PauseMenuCameraWindow(2);
        ScreenFixture::TearDown();
    }
    void Situation(GameModeId mode, int level, int act, int8_t lives, bool freeCamera) {
        GameMode = mode;
        CurrentLevel = static_cast<int16_t>(level);
        CurrentAct = static_cast<int16_t>(act);
        LifeCount = lives;
        // Only the one flag changes; the other camera bits stay as they were.
        CameraFlags = freeCamera ? (CameraFlags | kCamFreeAllowed) : (CameraFlags & ~kCamFreeAllowed);
    }
    // Replaces the whole pressed word, so Press(0) stands for a frame without new buttons.
    void Press(uint32_t buttons) { GamePorts[0].pressed = buttons; }
    uint32_t savedCameraFlags = 0;
};

constexpr uint8_t Bit(int i) { return static_cast<uint8_t>(1u << i); }
// Items 0, 2 and 3, or 1 + 4 + 8 = 13, are in every case of the table below.
constexpr uint8_t kAlways = Bit(0) | Bit(2) | Bit(3);

TEST_F(PauseMenu, ItemsFollowTheSituation) {
    struct Case {
        GameModeId mode;
        int level, act;
        int8_t lives;
        bool camera;
        uint8_t mask;
    };
    // Bit i stands for item i. The first case gives 13 + 2 + 32 = 47, five items. Item 1 needs
    // lives and is absent in fields, item 4 needs a field act with a map, and item 6 comes with a
    // mission.
    const Case cases[] = {
        {GameModeId::StoryStage, Level::Tidemarl, 0, 3, true, kAlways | Bit(1) | Bit(5)},
        {GameModeId::StoryStage, Level::Tidemarl, 0, 0, true, kAlways | Bit(5)},     // no lives: no restart
        {GameModeId::StoryStage, Level::Tidemarl, 0, 3, false, kAlways | Bit(1)},
        {GameModeId::StoryField, Level::VellgroveFirst, 0, 3, true, kAlways | Bit(4) | Bit(5)}, // a field
        {GameModeId::StoryField, Level::VellgroveFirst, 6, 3, false, kAlways},       // act 6 has no map
        {GameModeId::StoryField, Level::Orlumbra, 3, 3, false, kAlways},
        {GameModeId::StoryField, Level::Past, 1, 3, false, kAlways | Bit(4)},
        {GameModeId::Mission, Level::Tidemarl, 0, 3, false, kAlways | Bit(1) | Bit(6)},
        {GameModeId::Trial, 39, 0, 3, true, kAlways},                                // the garden
    };
    for (const Case& c : cases) {
        Situation(c.mode, c.level, c.act, c.lives, c.camera);
        // No case expects all eight bits, so a call that left the mask unwritten would fail.
        uint8_t mask = 0xFF;
        const uint8_t count = GetPauseMenuMask(&mask);
        EXPECT_EQ(mask, c.mask) << c.level << "/" << c.act;
        EXPECT_EQ(count, __builtin_popcount(c.mask)) << c.level << "/" << c.act;
    }
}

TEST_F(PauseMenu, CursorSkipsAbsentItemsAndWraps) {
    // A field with its map and the camera item: 0, 2, 3, 4, 5.
    Situation(GameModeId::StoryField, Level::SkarnholdOut, 2, 3, true);
    struct Step {
        int8_t from, next, prev;
    };
    // The last step starts on item 1, which is absent here, and must still land on its nearest
    // present neighbours.
    for (const Step& s : {Step {0, 2, 5}, Step {2, 3, 0}, Step {5, 0, 4}, Step {1, 2, 0}}) {
        EXPECT_EQ(NextPauseMenuItem(s.from), s.next) << int(s.from);
        EXPECT_EQ(PrevPauseMenuItem(s.from), s.prev) << int(s.from);
    }
    // A stage without camera or lives: 0, 2, 3.
    Situation(GameModeId::StoryStage, Level::Tidemarl, 0, 0, false);
    EXPECT_EQ(NextPauseMenuItem(3), 0);
    EXPECT_EQ(PrevPauseMenuItem(0), 3);
}

TEST_F(PauseMenu, CameraWindowStoresTheConfirmedOptionOnly) {
    // Starting from 0 makes a wrongly stored cancel visible, as the window is moved to 1 first.
    SetFreeCameraOption(0);
    EXPECT_EQ(PauseMenuCameraWindow(0), 0u); // closed
    PauseMenuCameraWindow(1);
    Press(128); // right: free camera
    EXPECT_EQ(PauseMenuCameraWindow(0), 1u);
    Press(2);   // cancel
    PauseMenuCameraWindow(0);
    EXPECT_EQ(GetFreeCameraOption(), 0);
    Press(0);
    EXPECT_EQ(PauseMenuCameraWindow(0), 0u);

    PauseMenuCameraWindow(1);
    Press(128);
    PauseMenuCameraWindow(0);
    Press(4); // confirm
    PauseMenuCameraWindow(0);
    EXPECT_EQ(GetFreeCameraOption(), 1);
    // Opened again it shows the stored option: left takes it back to auto.
    PauseMenuCameraWindow(1);
    Press(64);
    PauseMenuCameraWindow(0);
    // Button 8 confirms as 4 does: a cancel would have left the option at 1.
    Press(8);
    PauseMenuCameraWindow(0);
    EXPECT_EQ(GetFreeCameraOption(), 0);
}

TEST_F(PauseMenu, FieldMapOpensOnlyWhereTheActHasOneAndReportsItsClosingFrame) {
    Situation(GameModeId::StoryField, Level::VellgroveFirst, 6, 3, false);
    RequestFieldMap();
    EXPECT_EQ(FieldMapTask(), 0u);
    EXPECT_EQ(FieldMapState, 0);

    Situation(GameModeId::StoryField, Level::VellgroveFirst, 1, 3, false);
    RequestFieldMap();
    std::vector<uint32_t> frames;
    // The map stays up for two frames, returns 2 once on the frame of the cancel press, then 0.
    for (uint32_t press : {0u, 0u, 2u, 0u}) {
        Press(press);
        frames.push_back(FieldMapTask());
    }
    EXPECT_EQ(frames, (std::vector<uint32_t> {1, 1, 2, 0}));
}

TEST_F(PauseMenu, MarkerPulsesOnceEvery36Frames) {
    FieldMapMarkerAngle = 0;
    // Drawing itself advances the angle, by 910 a call, so a second draw in one frame would speed
    // up the pulse.
    for (int i = 0; i < 36; ++i) DrawFieldMapMarker(100.0f, 100.0f);
    EXPECT_EQ(FieldMapMarkerAngle, 36 * 910);
    for (int i = 0; i < 36; ++i) DrawFieldMapMarker(100.0f, 100.0f);
    // 72 x 910 = 65520 < 65536; the next step wraps to 0.
    EXPECT_EQ(FieldMapMarkerAngle, 65520);
    DrawFieldMapMarker(100.0f, 100.0f);
    // Plain 16-bit overflow would leave 66430 - 65536 = 894, so the angle must be set back to 0
    // for the pulse to keep its period.
    EXPECT_EQ(FieldMapMarkerAngle, 0);
}

} // namespace
