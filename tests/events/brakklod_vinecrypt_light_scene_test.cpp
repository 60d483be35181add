// The small light at the end of Vinecrypt and Brakklod back in the past:
// the light's way, the cut beside him read from his stored rotation, the
// white he comes to out of, and both scenes played or skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/bind/land_records.h"
#include "core/ids.h"
#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/event_api.h"
#include "events/objects/effects/screen_effects.h"
#include "events/player_control.h"
#include "events/scripts/brakklod/ev008D.h"
#include "events/scripts/brakklod/ev008E.h"
#include "events/scripts/event_index.h"
#include "objects/ground_query.h"
#include "stages/vinecrypt/stage_data.h"
#include "tests/player/land_fixture.h"

namespace {

using evtest::PlayerSceneTest;

TEST(VinecryptLightScene, TheWayWindsOutAndBackToItsLastPoint) {
    BindEv008D();
    ASSERT_EQ(Ev008DLightPath.count, 511);
    const ActorPathPoint* p = Ev008DLightPath.points;
    EXPECT_EQ(p[0].x, 0.0f);
    EXPECT_EQ(p[0].y, 0.0f);
    EXPECT_EQ(p[0].z, 0.0f);
    float length = 0.0f, widest = 0.0f, lowest = 0.0f, longestStep = 0.0f;
    for (int k = 1; k < Ev008DLightPath.count; ++k) {
        const float step = std::hypot(p[k].x - p[k - 1].x, p[k].y - p[k - 1].y, p[k].z - p[k - 1].z);
        length += step;
        longestStep = std::fmax(longestStep, step);
        widest = std::fmax(widest, std::fabs(p[k].x));
        lowest = std::fmin(lowest, p[k].y);
    }
    EXPECT_NEAR(p[510].x, -9.48f, 0.02f);
    EXPECT_NEAR(p[510].y, -7.91f, 0.02f);
    EXPECT_NEAR(p[510].z, -3.46f, 0.02f);
    EXPECT_NEAR(length, 231.0f, 15.0f);
    EXPECT_LT(longestStep, 0.7f);
    EXPECT_NEAR(widest, 21.0f, 3.0f);
    EXPECT_NEAR(lowest, -7.91f, 0.02f);
}

// The act he is put down in at the ruin's end has ground at his spot, and
// the boulder's run high over it keeps its own floor.
TEST(VinecryptLightScene, HisSpotInActOneHasGround) {
    BindVinecryptStageData();
    LandWorld world;
    world.Use(LandTableSlots[Level::Vinecrypt * kLandActCount + 1]);
    const auto floorBelow = [&](float x, float y, float z) {
        world.PlayerAt({x, y, z});
        world.Update();
        return GetGroundHeightAt(x, y, z, nullptr);
    };
    EXPECT_NEAR(floorBelow(kEv008DAt.x, kEv008DAt.y + 30.0f, kEv008DAt.z), kEv008DAt.y, 0.5f);
    const float run = VinecryptGroundHeight(1, kEv008DAt.x, 1492.5f, -1.0e6f);
    ASSERT_GT(run, kEv008DAt.y + 100.0f);
    EXPECT_NEAR(floorBelow(kEv008DAt.x, run + 30.0f, 1492.5f), run, 0.5f);
    for (int act = 0; act < 3; ++act) ClearLandTableSlot(Level::Vinecrypt, act);
}

class BrakklodLightAndPastSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv008D();
        BindEv008E();
        baseline = LiveTaskCount();
    }
    int Play(EventId event, const EventHeader* header, int skipAt, int cutAt = 0) {
        player->work->position = {0.0f, 0.0f, 0.0f};
        player->work->rotation.y = 0x1234;
        StartScript(EventNumber(event), header);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 3000) {
            ++waited;
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            if (waited == cutAt) std::copy(std::begin(EventCamera.angles), std::end(EventCamera.angles), cut);
            if (during) during();
        }
        Passes(12);
        return waited;
    }
    void PlayedOrSkipped(EventId event, const EventHeader* header, int fixedWaits, const std::function<void()>& check) {
        const int length = Play(event, header, 0);
        ASSERT_LT(length, 3000);
        EXPECT_GE(length, fixedWaits);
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
    int32_t cut[3] = {};
    int baseline = 0;
};

// Placed facing 0x4000 his stored rotation y is 0: the cut beside him is
// (0xF800, 0x3F00, 0).
TEST_F(BrakklodLightAndPastSceneTest, TheCutBesideHimReadsHisPlacement) {
    Play(EventId::BrakklodLightAtVinecrypt, &Ev008DHeader, 0, 3);
    EXPECT_EQ(cut[0] & 0xFFFF, 0xF800);
    EXPECT_EQ(cut[1] & 0xFFFF, 0x3F00);
    EXPECT_EQ(cut[2] & 0xFFFF, 0);
}

TEST_F(BrakklodLightAndPastSceneTest, TheLightAndTheWhiteAreGonePlayedOrSkipped) {
    bool sawLight = false;
    during = [&] { sawLight = sawLight || Ev008D.light.get() != nullptr; };
    PlayedOrSkipped(EventId::BrakklodLightAtVinecrypt, &Ev008DHeader, 271, [&] {
        EXPECT_EQ(Ev008D.light.get(), nullptr);
        EXPECT_EQ(Ev008D.fade.get(), nullptr);
    });
    EXPECT_TRUE(sawLight);
}

// He comes to out of white: there from the scene's first frames, held 30
// frames and faded over 60 (the flash's whole steps of alpha, 255 / 60
// rounded down, take a few frames more).
TEST_F(BrakklodLightAndPastSceneTest, InThePastAgainTheWhiteIsThereAtOnceAndGoneNinetyFramesOn) {
    int frame = 0, first = -1, last = -1;
    during = [&] {
        ++frame;
        if (WhiteFlashTask == nullptr) return;
        if (first < 0) first = frame;
        last = frame;
    };
    Play(EventId::BrakklodInThePastAgain, &Ev008EHeader, 0);
    EXPECT_GE(first, 1);
    EXPECT_LE(first, 2);
    EXPECT_GE(last - first, 30 + 60);
    EXPECT_LE(last - first, 30 + 60 + 6);
}

TEST_F(BrakklodLightAndPastSceneTest, InThePastAgainHeIsLeftWhereHeCameTo) {
    PlayedOrSkipped(EventId::BrakklodInThePastAgain, &Ev008EHeader, 259, [&] {
        EXPECT_FLOAT_EQ(player->work->position.x, kEv008EAt.x);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv008EAt.y);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv008EAt.z);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv008EHeading)).Units() & 0xFFFF);
    });
}

} // namespace
