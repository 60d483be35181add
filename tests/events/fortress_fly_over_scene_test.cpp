// The fortress over the volcano: the fog the scene draws under and the one
// it leaves, the ship on its line from the mover's first step, and Zibex
// at the foot of the climb with everything freed, played or skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/math/angles.h"
#include "core/draw/stage_fog.h"
#include "core/flow/story/stage_event_tables.h"
#include "core/flow/story/story.h"
#include "core/settings.h"
#include "event_fixture.h"
#include "events/event_api.h"
#include "events/event_camera.h"
#include "events/event_runtime.h"
#include "events/event_sound.h"
#include "events/objects/actors/fortress_stand_in.h"
#include "events/objects/effects/movers.h"
#include "events/objects/effects/slots.h"
#include "events/scripts/event_index.h"
#include "events/scripts/event_table.h"
#include "events/scripts/short/ev0180.h"
#include "platform/kv/model.h"
#include "objects/ground_query.h"
#include "player/land/land_table.h"
#include "stages/cindrel/cindrel.h"
#include "stages/cindrel/stage_data.h"
#include "tests/player/land_fixture.h"

namespace {

using evtest::PlayerSceneTest;

float Distance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

class FortressFlyOverTest : public PlayerSceneTest {
  protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        CurrentLevel = Level::Cindrel;
        CurrentAct = 0;
        savedClip = Settings.clipLevel;
        baseline = LiveTaskCount();
    }
    void TearDown() override {
        Settings.clipLevel = savedClip;
        PlayerSceneTest::TearDown();
    }
    // Plays the scene from Zibex standing at the act's start, facing
    // 0xA000, skipped from `skipAt` (0: played through).
    int Play(int skipAt, const std::function<void()>& each = {}) {
        EV_SetPosition(player, -642.3f, 1150.0f, 705.7f);
        EV_SetAngle(player, 0, 0xA000, 0);
        return PlaySkippingFrom(EventNumber(EventId::FortressOverCindrel), &Ev0180Header, skipAt, each);
    }
    int32_t savedClip = 0;
    int baseline = 0;
};

TEST(FortressFlyOverScene, ZibexsEntryIntoTheVolcanoStartsItAndTheStandInIsBuilt) {
    const auto row = FindEventRow(EventId::FortressOverCindrel);
    ASSERT_TRUE(row);
    bool entry = false;
    for (const StageEventEntry& e : StageEntryEvents())
        entry = entry || (e.event == EventId::FortressOverCindrel && e.level == Level::Cindrel && e.act == 0 &&
                          e.character == Character::Zibex);
    EXPECT_TRUE(entry);
    EXPECT_EQ(SceneModuleHeader(EventId::FortressOverCindrel), &Ev0180Header);
    // The ship's stand-in: its tree and a motion of 30 frames.
    BindFortressFlyOver();
    ASSERT_NE(FortressFlyOverSlots.fortress, nullptr);
    ASSERT_NE(FortressFlyOverSlots.cruising, nullptr);
    ASSERT_NE(FortressFlyOverSlots.cruising->motion, nullptr);
    EXPECT_EQ(FortressFlyOverSlots.cruising->motion->frameCount, 30u);
}

// At clip level 2 the scene draws under the first fog row, whatever the
// setting, and leaves the setting's row: the rows differ in how far the
// stage is drawn.
TEST_F(FortressFlyOverTest, TheSceneDrawsUnderRowZeroAndLeavesTheClipLevelsRow) {
    const CindrelActDraw& act0 = CindrelDrawTable[0];
    ASSERT_NE(act0.rows[0].viewFar, act0.rows[2].viewFar);
    for (int skipAt : {0, 120}) {
        SCOPED_TRACE(skipAt);
        Settings.clipLevel = 2;
        SetCindrelActFog();
        ASSERT_EQ(FogEmulationRangeA[1], act0.rows[2].viewFar);
        int rowZero = 0, other = 0;
        Play(skipAt, [&] {
            if (!ScenePlays()) return;
            (FogEmulationRangeA[1] == act0.rows[0].viewFar ? rowZero : other) += 1;
        });
        EXPECT_GT(rowZero, skipAt == 0 ? 420 : 100);
        EXPECT_EQ(other, 0);
        EXPECT_EQ(FogEmulationRangeA[1], act0.rows[2].viewFar);
    }
}

// From the mover's first step the ship is on its line, not where it was
// made, and half-way along on the line's 250th step; it is still moving
// when the scene ends.
TEST_F(FortressFlyOverTest, TheFortressCrossesOnItsLineAndIsHalfWayOnStepTwoHundredAndFifty) {
    std::vector<Vec3> seen;
    Play(0, [&] {
        const Task* ship = EV_GetModelSlot(kEv0180FortressSlot);
        if (ship != nullptr && ship->work != nullptr) seen.push_back(ship->work->position);
    });
    ASSERT_GT(seen.size(), 300u);
    const Vec3 madeAt = {-3857.7f, 2400.6f, -2000.0f};
    const Vec3& a = kEv0180FortressFrom;
    const Vec3& b = kEv0180FortressTo;
    const float step = Distance(a, b) / kEv0180FortressFrames;
    std::size_t first = 0;
    while (first < seen.size() && Distance(seen[first], madeAt) < 1.0f) ++first;
    ASSERT_LT(first + 250, seen.size());
    EXPECT_NEAR(Distance(seen[first], a), step, 0.05f);
    const Vec3 half = seen[first + 249];
    EXPECT_NEAR(half.x, -1381.1f, 0.3f);
    EXPECT_NEAR(half.y, 1110.55f, 0.3f);
    EXPECT_NEAR(half.z, -397.64f, 0.3f);
    // On the line at every step, never past its end.
    for (std::size_t k = first; k < seen.size(); ++k) {
        const float along = Distance(seen[k], a), rest = Distance(seen[k], b);
        EXPECT_NEAR(along + rest, Distance(a, b), 0.5f) << k;
    }
    EXPECT_GT(Distance(seen.back(), b), 10.0f);
}

// The camera starts on its first shot and rises, eased, to its last over
// 400 frames, past Zibex on his watching spot.
TEST_F(FortressFlyOverTest, TheCameraRisesPastZibexOnHisSpot) {
    std::vector<Vec3> camera;
    Vec3 zibex{};
    Play(0, [&] {
        if (!ScenePlays() || EventCamera.owner == nullptr) return;
        EV_CameraUpdate();
        camera.push_back(EventCamera.position);
        if (camera.size() == 100) zibex = player->work->position;
    });
    ASSERT_GT(camera.size(), 410u);
    const Vec3 from = {-184.0f, 510.6f, 699.6f}, to = {-33.0f, 672.6f, 589.6f};
    std::size_t start = 0;
    while (start < camera.size() && Distance(camera[start], from) > 2.0f) ++start;
    ASSERT_LT(start + 400, camera.size());
    // Eased: a tenth of the time covers far less than a tenth of the way.
    EXPECT_LT(Distance(camera[start + 40], from), Distance(from, to) * 0.05f);
    EXPECT_NEAR(Distance(camera[start + 200], from), Distance(from, to) / 2.0f, Distance(from, to) * 0.03f);
    EXPECT_LT(Distance(camera[start + 401], to), 0.5f);
    EXPECT_LT(Distance(camera.back(), to), 0.5f);
    EXPECT_LT(Distance(zibex, kEv0180Watch), 0.01f);
}

// Played, skipped early or late: Zibex at the foot of the climb at
// heading 0, the ship, its mover and its hum gone, the controls and
// the camera back.
TEST_F(FortressFlyOverTest, PlayedOrSkippedZibexIsLeftAtTheFootOfTheClimbWithNothingLeft) {
    for (int skipAt : {0, 1, 61, 300}) {
        SCOPED_TRACE(skipAt);
        const int frames = Play(skipAt);
        if (skipAt == 0) EXPECT_GE(frames, 421);
        else EXPECT_LT(frames, 421);
        EXPECT_FALSE(EV_IsThreadActive());
        const TaskWork* w = player->work;
        EXPECT_EQ(w->position.x, kEv0180Left.x);
        EXPECT_EQ(w->position.y, kEv0180Left.y);
        EXPECT_EQ(w->position.z, kEv0180Left.z);
        EXPECT_EQ(w->rotation.x, 0);
        EXPECT_EQ(Heading::FromPlayerYaw(PlayerYaw(w->rotation.y)).Units() & 0xFFFF, 0);
        EXPECT_EQ(EV_GetModelSlot(kEv0180FortressSlot), nullptr);
        for (const Task* mover : MoverSlots) EXPECT_EQ(mover, nullptr);
        EXPECT_EQ(EventSoundSlots.slots, nullptr);
        EXPECT_NE(IsControlEnabled(), 0);
        EXPECT_EQ(EventCamera.owner, nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
    }
}

// The volcano's first act has ground where Zibex watches and where he is
// left, and from the foot of the climb the ground rises without a break to
// the top road's start.
TEST(FortressFlyOverScene, TheActsLandHoldsZibexOnBothSpotsAndLeadsUpToTheRoad) {
    BindCindrelStageData();
    {
        LandWorld world;
        world.Use(LandTableSlots[Level::Cindrel * kLandActCount + 0]);
        auto floorAt = [&](Vec3 p) {
            world.PlayerAt(p);
            world.Update();
            return GetGroundHeightAt(p.x, p.y + 5.0f, p.z, nullptr);
        };
        for (const Vec3& spot : {kEv0180Watch, kEv0180Left}) {
            const float floor = floorAt(spot);
            EXPECT_NEAR(floor, spot.y, 0.5f) << spot.x;
        }
        // Up the way in steps of 20: ground at every step, near the way's
        // own height, never below the step before.
        const Vec3 legs[] = {kEv0180Left, {453.8f, 535.0f, 1801.8f}, {-606.9f, 1134.0f, 741.1f}};
        float last = kEv0180Left.y;
        for (int leg = 0; leg < 2; ++leg) {
            const Vec3 a = legs[leg], b = legs[leg + 1];
            const int steps = static_cast<int>(std::hypot(b.x - a.x, b.z - a.z) / 20.0f);
            for (int k = 1; k <= steps; ++k) {
                const float t = static_cast<float>(k) / static_cast<float>(steps);
                const Vec3 p = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
                const float floor = floorAt({p.x, p.y + 10.0f, p.z});
                EXPECT_NEAR(floor, p.y, 10.0f) << leg << " " << k << " of " << steps;
                EXPECT_GE(floor, last - 0.5f) << leg << " " << k;
                last = floor;
            }
        }
        EXPECT_NEAR(last, 1134.0f, 1.0f);
    }
    for (int act = 0; act < 3; ++act) ClearLandTableSlot(Level::Cindrel, act);
    StageObjectTexTable[Level::Cindrel] = nullptr;
}

} // namespace
