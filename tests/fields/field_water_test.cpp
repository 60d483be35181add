// What the fields' backgrounds draw besides the sky, in a started field on
// a recording device: the water strips the level task lays in strip slot 0
// (Skarnhold's storm water once the key event has turned the weather, the
// past's river in acts 1 and 2), Orlumbra act 2's shaft of light, and the
// departure's camera action in Skarnhold act 6.
#include <gtest/gtest.h>

#include "core/bind/data_library.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/flow/stage.h"
#include "core/flow/story/story_state.h"
#include "core/ids.h"
#include "core/load/files.h"
#include "core/settings.h"
#include "core/task.h"
#include "fields/field_control.h"
#include "fields/field_sky.h"
#include "fields/field_water.h"
#include "objects/effects/strips_beams.h"
#include "platform/kv/model.h"
#include "player/camera/camera.h"
#include "support/late_draw_fixture.h"
#include "support/test_temp_folder.h"

namespace {

using host::gfx::CallKind;
using host::gfx::PrimitiveType;

class FieldWaterTest : public test_support::LateDrawFixture {
protected:
    void SetUp() override {
        LateDrawFixture::SetUp();
        folder_.enter();
        ResetSaveFileSelection();
        SaveFiles.noFile = 1;
        CreateNewSaveData();
        ResetGameProgress();
        GameMode = GameModeId::StoryStage;
        SetCurrentCharacter(Character::Zibex);
        ResetPlayState();
        StoryStates[0] = {};
        CurrentStoryState = &StoryStates[0];
        Settings.clipLevel = 0;
        saved_ = FieldSkies;
        SegmentChainSlots[0] = {};
    }
    void TearDown() override {
        DestroyAllTasks();
        FreeFieldMessageBuffer();
        FieldSkies = saved_;
        CurrentStoryState = nullptr;
        SetEntrance(0);
        LateDrawFixture::TearDown();
    }
    static void Start(int level, int act) {
        SetLevelAndAct(static_cast<uint8_t>(level), static_cast<uint8_t>(act));
        SetEntrance(0);
        LoadStageResources();
        StartLevel();
        GameState = PlayState::Play;
    }
    // A few drawn frames, then the last one's queued draws only.
    void DrawnFrames(int n) {
        for (int i = 0; i < n; ++i) {
            FlushLateDraw();
            dev.clearCalls();
            RunAllTasks();
        }
        FlushLateDraw();
    }
    // Triangle strips of `squares` squares (two triangles each) drawn.
    int StripsOf(int squares) const {
        int n = 0;
        for (const auto& c : dev.callsOf(CallKind::DrawPrimitiveUP)) {
            n += c.a[0] == static_cast<uint32_t>(PrimitiveType::TriangleStrip) &&
                 c.a[1] == static_cast<uint32_t>(4 * squares - 2);
        }
        return n;
    }
    TempFolder folder_;
    FieldSkyModels saved_{};
};

// The storm water: 30 strips of 30 squares of 512 from (-4000, 415, -4000),
// drawn as two layers; in fair weather the sea is drawn and no strip.
TEST_F(FieldWaterTest, SkarnholdsStormWaterIsLaidAndDrawnOnlyAfterTheKeyEvent) {
    Start(Level::SkarnholdOut, 1);
    DrawnFrames(3);
    EXPECT_EQ(StripsOf(30), 0) << "fair weather";
    DestroyAllTasks();
    FreeFieldMessageBuffer();

    SetEventFlag(147); // Zibex's key event
    Start(Level::SkarnholdOut, 1);
    DrawnFrames(3);
    const SegmentChainSlot& s = SegmentChainSlots[0];
    EXPECT_FLOAT_EQ(s.origin.x, -4000.0f);
    EXPECT_FLOAT_EQ(s.origin.y, 415.0f);
    EXPECT_FLOAT_EQ(s.origin.z, -4000.0f);
    EXPECT_EQ(s.strips, 30);
    EXPECT_EQ(s.quadsPerStrip, 30);
    EXPECT_FLOAT_EQ(s.quadSize, 512.0f);
    EXPECT_FLOAT_EQ(SegmentChainVertices[0][4 * 29 + 3].z, 30 * 512.0f); // the strip's far end
    EXPECT_EQ(StripsOf(30), 2 * 30);
}

// The past's river: 40 strips of 23 squares of 128, acts 1 and 2 only.
TEST_F(FieldWaterTest, ThePastsRiverRunsInActsOneAndTwo) {
    struct Case {
        int act, strips;
    };
    for (const Case c : {Case{0, 0}, Case{1, 2 * 40}, Case{2, 2 * 40}}) {
        SegmentChainSlots[0] = {};
        Start(Level::Past, c.act);
        DrawnFrames(3);
        EXPECT_EQ(StripsOf(23), c.strips) << "act " << c.act;
        if (c.act != 0) {
            EXPECT_FLOAT_EQ(SegmentChainSlots[0].origin.y, -220.0f);
            EXPECT_FLOAT_EQ(SegmentChainVertices[0][4 * 22 + 3].z, 23 * 128.0f);
        }
        DestroyAllTasks();
        FreeFieldMessageBuffer();
    }
}

// Orlumbra act 2's shaft of light: one fan of four points, brightest at its
// top, added with blend 8/6; no other act has it.
TEST_F(FieldWaterTest, OrlumbraActTwoDrawsItsLightFan) {
    for (int act : {0, 2}) {
        Start(Level::Orlumbra, act);
        DrawnFrames(2);
        int fans = 0;
        for (const auto& c : dev.callsOf(CallKind::DrawPrimitiveUP)) {
            if (c.a[0] != static_cast<uint32_t>(PrimitiveType::TriangleFan) || c.a[1] != 2) continue;
            ++fans;
        }
        EXPECT_EQ(fans, act == 2 ? 1 : 0) << "act " << act;
        DestroyAllTasks();
        FreeFieldMessageBuffer();
    }
}

// Act 6: the departure hands the camera its camera action every pass, so
// the camera leaves its mode; without the action it keeps its mode.
TEST_F(FieldWaterTest, TheDepartureDrivesTheCameraByItsCameraAction) {
    MotionKeyVector position[1] = {{0, 0.0f, 900.0f, -2000.0f}};
    MotionKeyEntry keys[2] = {{.list = position}, {.count = 1}};
    Motion motion{keys, 240, kKeyPosition, 1};
    CameraAction action{nullptr, &motion};
    for (bool bound : {false, true}) {
        FieldSkies.departureCamera = bound ? &action : nullptr;
        Start(Level::SkarnholdOut, 6);
        DrawnFrames(4);
        EXPECT_EQ(GetCameraModeNumber() == -1, bound) << (bound ? "bound" : "unbound");
        EXPECT_EQ(IsCameraSetByCode() != 0, bound);
        EXPECT_GT(DepartureCameraValue, 0.0f);
        DestroyAllTasks();
        FreeFieldMessageBuffer();
    }
}

} // namespace
