// The last piece glowing away after Aerolune and Brakklod in the ruined
// past: the glow's way, the camera's turn beside him read from his stored
// rotation, what each leaves, played or skipped, and the field's own camera
// back after the past's scene, which takes the event camera three times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/bind/land_records.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "event_fixture.h"
#include "events/event_camera.h"
#include "events/player_control.h"
#include "events/scripts/brakklod/ev0095.h"
#include "events/scripts/brakklod/ev0096.h"
#include "events/scripts/event_index.h"
#include "objects/ground_query.h"
#include "player/camera/camera.h"
#include "stages/aerolune/collapse.h"
#include "stages/aerolune/stage_data.h"
#include "tests/player/land_fixture.h"

namespace {

using evtest::PlayerSceneTest;

TEST(LastPieceScene, TheGlowsWayGoesOutAlongMinusZAndBackWithinItsBounds) {
    BindEv0095();
    ASSERT_EQ(Ev0095GlowPath.count, 111);
    const ActorPathPoint* p = Ev0095GlowPath.points;
    EXPECT_EQ(p[0].x, 0.0f);
    EXPECT_EQ(p[0].y, 0.0f);
    EXPECT_EQ(p[0].z, 0.0f);
    EXPECT_NEAR(p[50].x, -0.594f, 0.01f);
    EXPECT_NEAR(p[50].y, -9.000f, 0.01f);
    EXPECT_NEAR(p[50].z, -51.702f, 0.01f);
    EXPECT_NEAR(p[110].x, -5.233f, 0.01f);
    EXPECT_NEAR(p[110].y, -23.000f, 0.01f);
    EXPECT_NEAR(p[110].z, -20.373f, 0.01f);
    EXPECT_NE(p[0].angleX, 0);
    float length = 0.0f, shortest = 1e9f, longest = 0.0f;
    for (int k = 0; k < 111; ++k) {
        EXPECT_GE(p[k].x, -7.79f) << k;
        EXPECT_LE(p[k].x, 2.84f) << k;
        EXPECT_GE(p[k].y, -26.24f) << k;
        EXPECT_LE(p[k].y, 0.0f) << k;
        EXPECT_GE(p[k].z, -56.0f) << k;
        if (k >= 50) EXPECT_EQ(p[k].angleX | p[k].angleY | p[k].angleZ, 0) << k;
        if (k == 0) continue;
        const float step = std::hypot(p[k].x - p[k - 1].x, p[k].y - p[k - 1].y, p[k].z - p[k - 1].z);
        length += step;
        shortest = std::min(shortest, step);
        longest = std::max(longest, step);
    }
    EXPECT_NEAR(length, 120.1f, 2.0f);
    EXPECT_GE(shortest, 0.78f);
    EXPECT_LE(longest, 2.24f);
    // It drops about 9 in its first dozen points.
    EXPECT_NEAR(p[12].y, -9.0f, 2.0f);
}

// The act he is put down in has ground at his spot, under its deck, and
// the deck above it still stands at its own height.
TEST(LastPieceScene, HisSpotInAeroluneActTwoHasGroundUnderTheDeck) {
    BindAeroluneStageData();
    LandWorld world;
    world.Use(LandTableSlots[Level::Aerolune * kLandActCount + 2]);
    world.PlayerAt(kEv0095At);
    world.Update();
    const float deck = AeroluneDecks[2].from.y;
    EXPECT_NEAR(GetGroundHeightAt(kEv0095At.x, kEv0095At.y + 30.0f, kEv0095At.z, nullptr), kEv0095At.y, 0.5f);
    EXPECT_NEAR(GetGroundHeightAt(kEv0095At.x, deck + 30.0f, kEv0095At.z, nullptr), deck, 0.5f);
    for (int act = 0; act < 3; ++act) ClearLandTableSlot(Level::Aerolune, act);
    StageObjectTexTable[Level::Aerolune] = nullptr;
    CollapseLandTable = nullptr;
}

class BrakklodLastPieceSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0095();
        BindEv0096();
        baseline = LiveTaskCount();
    }
    int Play(EventId event, const EventHeader* header, int skipAt) {
        player->work->position = {0.0f, 0.0f, 0.0f};
        player->work->rotation.y = 0x1234;
        return PlaySkippingFrom(EventNumber(event), header, skipAt, [&] {
            if (during) during();
        });
    }
    void PlayedOrSkipped(EventId event, const EventHeader* header, const std::function<void()>& check) {
        const int length = Play(event, header, 0);
        ASSERT_LT(length, 3000);
        for (int skipAt : {0, 1, 60, length / 2, length - 30}) {
            SCOPED_TRACE(skipAt);
            if (skipAt) EXPECT_LT(Play(event, header, skipAt), std::max(skipAt, 60) + 80);
            EXPECT_FALSE(EV_IsThreadActive());
            check();
            EXPECT_EQ(LiveTaskCount(), baseline);
            EXPECT_NE(IsControlEnabled(), 0);
        }
    }
    std::function<void()> during;
    int baseline = 0;
};

// Placed facing 0x4000 his stored rotation y is 0: the last turn beside him
// is (0xFD80, 0x4178, 0).
TEST_F(BrakklodLastPieceSceneTest, TheTurnBesideHimReadsHisPlacement) {
    int32_t last[3] = {};
    during = [&] { std::copy(std::begin(EventCamera.endAngles), std::end(EventCamera.endAngles), last); };
    Play(EventId::BrakklodGlowAtAerolune, &Ev0095Header, 0);
    EXPECT_EQ(last[0] & 0xFFFF, 0xFD80);
    EXPECT_EQ(last[1] & 0xFFFF, 0x4178);
    EXPECT_EQ(last[2] & 0xFFFF, 0);
}

TEST_F(BrakklodLastPieceSceneTest, TheGlowAndTheWhiteAreGonePlayedOrSkipped) {
    bool followed = false;
    during = [&] {
        const Task* glow = Ev0095.glow.get();
        followed = followed || (glow && glow->work && glow->work->control && glow->work->control->pathQueue);
    };
    PlayedOrSkipped(EventId::BrakklodGlowAtAerolune, &Ev0095Header, [&] {
        EXPECT_EQ(Ev0095.glow.get(), nullptr);
        EXPECT_EQ(Ev0095.fade.get(), nullptr);
    });
    EXPECT_TRUE(followed);
}

// He is left where he came to, the white gone and the field's own camera
// back, however many times the scene took the event camera.
TEST_F(BrakklodLastPieceSceneTest, InTheRuinedPastHeIsLeftWhereHeCameToWithTheFieldsCamera) {
    const CameraModeFunc before = CameraCtrl.modeFunc;
    const uint8_t level = CameraCtrl.level;
    ASSERT_NE(before, EventCameraMode);
    PlayedOrSkipped(EventId::BrakklodPastInRuin, &Ev0096Header, [&] {
        EXPECT_EQ(Ev0096.fade.get(), nullptr);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0096At.x);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv0096At.y);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0096At.z);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv0096Heading)).Units() & 0xFFFF);
        EXPECT_NE(CameraCtrl.modeFunc, EventCameraMode);
        EXPECT_EQ(CameraCtrl.level, level);
    });
}

} // namespace
