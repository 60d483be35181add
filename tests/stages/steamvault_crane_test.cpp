// Act 2's crane: on its switch it lowers its hook and closes its claws; a
// player under them is lifted, carried along the crane's line and set down
// its length away, then the crane comes back; an empty grab opens again.
#include <gtest/gtest.h>

#include <cmath>

#include "core/flow/game_state.h"
#include "core/task.h"
#include "objects/common/switches.h"
#include "platform/kv/math.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/steamvault/crane.h"
#include "stages/steamvault/stage_data.h"
#include "tests/stages/stage_object_fixture.h"

namespace {

const CollisionEntry kBody = {0, kShapeSphere, 0x77, 0, 0, {0.0f, 0.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, {0, 0, 0}};

class SteamvaultCraneTest : public StageObjectTest {
  protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Steamvault;
        CurrentAct = 2;
        BindSteamvaultStageData();
        ResetSwitchFlags();
        PlayerWorks[0] = &record_;
        InitCollision(player_, &kBody, 1, 0);
    }
    void TearDown() override {
        PlayerWorks[0] = nullptr;
        ResetSwitchFlags();
        StageObjectTest::TearDown();
    }
    void StandAt(const Vec3& p) {
        player_->work->position = p;
        player_->work->collision->entries[0].centre = p;
    }
    Task* Place(int32_t yaw, float length) {
        Task* t = CreateTask(kTaskWork | kTaskMotionWork, 3, SteamvaultCraneMain);
        t->work->position = {0.0f, 200.0f, 0.0f};
        t->work->rotation.y = yaw;
        t->work->scale = {length, -50.0f, 0.0f};
        SteamvaultCraneMain(t);
        return t;
    }
    // The point the closed claws test: 113 under the lowered hook, 6.5 off
    // the crane's axis.
    static Vec3 ClawPoint(const Task* t) {
        const CraneMotion* m = t->motionWork->As<CraneMotion>();
        return {t->work->position.x + m->clawX, 200.0f - 50.0f - 113.0f, t->work->position.z + m->clawZ};
    }
    PlayerWork record_{};
};

TEST_F(SteamvaultCraneTest, AnEmptyGrabOpensAgainAndWaits) {
    Task* crane = Place(0, 100.0f);
    StandAt({300.0f, 37.0f, 0.0f});
    for (int i = 0; i < 200; ++i) crane->exec(crane);
    EXPECT_EQ(crane->work->mode, 0) << "nothing before its switch";
    SetSwitchFlag(8, 1);
    for (int i = 0; i < 200; ++i) crane->exec(crane);
    EXPECT_EQ(crane->work->mode, 0) << "switch 8 is the other crane's";
    SetSwitchFlag(7, 1);
    bool lowered = false;
    for (int i = 0; i < 400 && !(lowered && crane->work->mode == 0); ++i) {
        crane->exec(crane);
        lowered = lowered || crane->work->objectFloat <= -50.0f;
    }
    EXPECT_TRUE(lowered);
    EXPECT_EQ(crane->work->mode, 0) << "open and waiting again";
    EXPECT_EQ(crane->work->subMode, 0) << "carried no one";
    EXPECT_FLOAT_EQ(crane->work->position.x, 0.0f);
}

// A rider is set down the crane's length along its yaw (minus it for a
// negative length), whichever way it faces, and the crane comes home.
TEST_F(SteamvaultCraneTest, ItCarriesPlayerZeroAlongItsLineAtEveryHeading) {
    struct Case {
        int32_t yaw;
        float length;
        float dx, dz;
    };
    const Case cases[] = {{0, 100.0f, 0.0f, 100.0f},     {0x4000, 100.0f, 100.0f, 0.0f},
                          {0x8000, 100.0f, 0.0f, -100.0f}, {0xC000, 100.0f, -100.0f, 0.0f},
                          {0x4000, -100.0f, -100.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " length " << c.length);
        ResetSwitchFlags();
        Task* crane = Place(c.yaw, c.length);
        StandAt(ClawPoint(crane));
        SetSwitchFlag(7, 1);
        Vec3 setDown{};
        bool carried = false;
        for (int i = 0; i < 1500; ++i) {
            const bool before = crane->work->subMode == 1;
            crane->exec(crane);
            carried = carried || crane->work->subMode == 1;
            if (before && crane->work->subMode == 0) setDown = player_->work->position;
            if (carried && crane->work->mode == 0) break;
        }
        ASSERT_TRUE(carried);
        const Vec3 from = ClawPoint(crane);
        EXPECT_NEAR(setDown.x - from.x, c.dx, 0.01f);
        EXPECT_NEAR(setDown.z - from.z, c.dz, 0.01f);
        EXPECT_EQ(crane->work->mode, 0);
        EXPECT_FLOAT_EQ(crane->work->position.x, 0.0f) << "home again";
        EXPECT_FLOAT_EQ(crane->work->position.z, 0.0f);
        FreeTask(crane);
    }
}

} // namespace
