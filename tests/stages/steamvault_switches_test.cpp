// The plant's collision switch turns its flag on when player 0 touches its
// box and goes; its switch gate rises to its top once its flag is on and
// stays there.
#include <gtest/gtest.h>

#include "core/flow/game_state.h"
#include "core/task.h"
#include "objects/common/switches.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "stages/steamvault/stage_data.h"
#include "stages/steamvault/switch_gates.h"
#include "tests/stages/stage_object_fixture.h"

namespace {

const CollisionEntry kBody = {0, kShapeSphere, 0x77, 0, 0, {0.0f, 0.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, {0, 0, 0}};

class SteamvaultSwitchTest : public StageObjectTest {
  protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Steamvault;
        CurrentAct = 0;
        BindSteamvaultStageData();
        ResetSwitchFlags();
        InitCollision(player_, &kBody, 1, 0);
    }
    void TearDown() override {
        ResetCollisionLists();
        ResetSwitchFlags();
        StageObjectTest::TearDown();
    }
    // A placed task as a set record gives it: position, rotation, scale.
    Task* Place(TaskFunc main, Vec3 at, int32_t rx, Vec3 scale) {
        Task* t = CreateTask(kTaskWork, 3, main);
        t->work->position = at;
        t->work->rotation.x = rx;
        t->work->scale = scale;
        main(t);
        return t;
    }
    // One pass of the game's order: the lists start empty, the player registers, the object runs,
    // then the collision pass pairs them; the object sees the hit next pass.
    void Pass(Task* t, Vec3 player) {
        ResetCollisionLists();
        player_->work->position = player;
        player_->work->collision->entries[0].centre = player;
        RegisterCollision(player_->work);
        t->exec(t);
        RunCollisionChecks();
    }
};

TEST_F(SteamvaultSwitchTest, TouchedTheSwitchTurnsItsFlagOnAndGoes) {
    struct Case {
        Vec3 player;
        bool touches;
    };
    // A box 10 each way standing on (0, 0, 0): from y 0 to 20.
    for (const Case& c : {Case{{0.0f, 10.0f, 0.0f}, true}, Case{{12.0f, 10.0f, 0.0f}, true},
                          Case{{0.0f, 10.0f, 40.0f}, false}, Case{{0.0f, 40.0f, 0.0f}, false}}) {
        SCOPED_TRACE(testing::Message() << "player at " << c.player.x << " " << c.player.y << " " << c.player.z);
        ResetSwitchFlags();
        Task* sw = Place(CollisionSwitchMain, {0.0f, 0.0f, 0.0f}, 18, {10.0f, 10.0f, 10.0f});
        EXPECT_EQ(sw->work->rotation.x, 0) << "its number taken";
        for (int i = 0; i < 3 && sw->exec != DestroyTask; ++i) Pass(sw, c.player);
        EXPECT_EQ(GetSwitchFlag(18), c.touches ? 1 : 0);
        EXPECT_EQ(sw->exec == DestroyTask, c.touches);
        EXPECT_EQ(GetSwitchFlag(19), 0);
        if (sw->exec != DestroyTask) FreeTask(sw);
    }
}

// The gate's flag is the whole part of its scale z, either sign; it rises
// 0.2 a pass to twice its half height above where it stood, and stays.
TEST_F(SteamvaultSwitchTest, TheGateRisesOnItsFlagToItsTopAndStays) {
    struct Case {
        Vec3 scale;
        int32_t flag;
        float top;
    };
    for (const Case& c : {Case{{0.0f, 0.0f, 18.0f}, 18, 62.0f}, Case{{1.0f, 0.5f, -19.7f}, 19, 93.0f}}) {
        SCOPED_TRACE(testing::Message() << "flag " << c.flag);
        ResetSwitchFlags();
        Task* gate = Place(SwitchGateMain, {0.0f, 0.0f, 0.0f}, 0, c.scale);
        ASSERT_NE(gate->work->collision, nullptr);
        EXPECT_FLOAT_EQ(gate->work->collision->entries[0].a, (c.scale.x + 1.0f) * 41.0f);
        for (int i = 0; i < 50; ++i) gate->exec(gate);
        EXPECT_FLOAT_EQ(gate->work->position.y, 0.0f) << "shut without its flag";
        SetSwitchFlag(c.flag == 18 ? 19 : 18, 1);
        gate->exec(gate);
        EXPECT_EQ(gate->work->mode, kGateWaiting) << "another flag does nothing";
        SetSwitchFlag(c.flag, 1);
        int passes = 0;
        while (gate->work->mode != kGateOpen && passes < 2000) {
            gate->exec(gate);
            ++passes;
        }
        EXPECT_NEAR(passes, c.top / 0.2f + 1, 2);
        EXPECT_FLOAT_EQ(gate->work->position.y, c.top);
        ResetSwitchFlags();
        for (int i = 0; i < 10; ++i) gate->exec(gate);
        EXPECT_FLOAT_EQ(gate->work->position.y, c.top) << "no way back";
        FreeTask(gate);
    }
}

} // namespace
