// The plant's gear wheels: their turn, its reversal on the switch, the
// carried move of a rider on the teeth and the wheel's sound.
#include <gtest/gtest.h>

#include <cmath>

#include "core/task.h"
#include "core/work.h"
#include "objects/common/switches.h"
#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/player_slots.h"
#include "stages/steamvault/gears.h"
#include "stages/steamvault/stage_data.h"
#include "tests/stages/stage_object_fixture.h"

namespace {

constexpr Vec3 kAt = {300.0f, 40.0f, -900.0f};

class SteamvaultGearTest : public StageObjectTest {
  protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        BindSteamvaultStageData();
        CurrentLevel = Level::Steamvault;
        CurrentAct = 3;
        ResetSwitchFlags();
        StopAllSounds();
        player_->work->position = kAt;
    }
    void TearDown() override {
        ResetSwitchFlags();
        StageObjectTest::TearDown();
    }
    Task* Place(TaskFunc routine, float speed, float switchId) {
        Task* t = CreateTask(kTaskWork | kTaskExtWork, 3, routine);
        t->work->position = kAt;
        t->work->rotation = {0x1234, 0x2345, 0};
        t->work->scale = {speed, switchId, 0.0f};
        return t;
    }
    static bool SoundPosted(int32_t sound) {
        for (const SoundEffectSlot& s : SoundEffectSlots)
            if (s.sound == sound && s.framesLeft != 0) return true;
        return false;
    }
    static Vec3 Carried(const Task* t) { return t->extWork->Carry(0).displacement; }
    // Where the wheel's point `p` is drawn, the wheel turned `angle` about z.
    static Vec3 Drawn(Vec3 p, int32_t angle) {
        Matrix m;
        kvLoadIdentity(&m);
        kvRotateZ(&m, angle);
        Vec3 out{};
        kvTransformVector(&m, &p, &out);
        return out;
    }
};

// Turning at its speed about z, backward at once while its switch is on
// and forward again when it goes off; its land node turns with it.
TEST_F(SteamvaultGearTest, ItTurnsAndReversesOnItsSwitch) {
    const TaskFunc members[6] = {SteamvaultGearMain<1>, SteamvaultGearMain<2>, SteamvaultGearMain<3>,
                                 SteamvaultGearMain<4>, SteamvaultGearMain<5>, SteamvaultGearMain<6>};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i + 1);
        ResetSwitchFlags();
        Task* t = Place(members[i], 100.7f, 9.0f);
        t->exec(t);
        EXPECT_EQ(t->work->rotation.x, 0);
        EXPECT_EQ(t->work->rotation.y, 0);
        EXPECT_EQ(t->work->rotation.z, 100);
        t->exec(t);
        EXPECT_EQ(t->work->rotation.z, 200);
        SetSwitchFlag(9, 1);
        t->exec(t);
        EXPECT_EQ(t->work->rotation.z, 100);
        t->exec(t);
        EXPECT_EQ(t->work->rotation.z, 0);
        SetSwitchFlag(9, 0);
        t->exec(t);
        EXPECT_EQ(t->work->rotation.z, 100);
        const ObjectNode* node = GearNode(t);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->rotation[2], 100);
        const float size = (i == 1 || i == 4) ? 1.5f : 1.0f;
        EXPECT_FLOAT_EQ(node->scale.x, size);
        EXPECT_FLOAT_EQ(node->scale.y, size);
        EXPECT_FLOAT_EQ(node->scale.z, 1.0f);
        FreeTask(t);
        DestroyTask(t);
    }
}

// A point of the drawn wheel is drawn at its place turned by the wheel's
// angle: a rider standing on it is carried as that point moves from one
// pass to the next, wherever on the rim he stands, about the wheel's middle.
TEST_F(SteamvaultGearTest, ARiderMovesAsTheDrawnWheel) {
    constexpr int32_t kSpeed = 0x400;
    Task* t = Place(SteamvaultGearMain<3>, static_cast<float>(kSpeed), 0.0f);
    t->exec(t);
    const Vec3 rim[4] = {{0.0f, 40.0f, 0.0f}, {40.0f, 0.0f, 0.0f}, {0.0f, -40.0f, 0.0f}, {-40.0f, 0.0f, 5.0f}};
    for (const Vec3& p : rim) {
        const Vec3 before = Drawn(p, t->work->rotation.z);
        player_->work->position = {kAt.x + before.x, kAt.y + before.y, kAt.z + before.z};
        t->exec(t);
        const Vec3 after = Drawn(p, t->work->rotation.z);
        const Vec3 got = Carried(t);
        EXPECT_NEAR(got.x, after.x - before.x, 1e-3f);
        EXPECT_NEAR(got.y, after.y - before.y, 1e-3f);
        EXPECT_FLOAT_EQ(got.z, 0.0f);
    }
    // On top, turning by +z, the rider goes toward -x.
    player_->work->position = {kAt.x, kAt.y + 40.0f, kAt.z};
    t->exec(t);
    EXPECT_LT(Carried(t).x, -1.0f);
}

// At speed 0 it stands still, carries nothing and still hums.
TEST_F(SteamvaultGearTest, AStillWheelStillSounds) {
    Task* t = Place(SteamvaultGearMain<1>, 0.0f, 0.0f);
    player_->work->position = {kAt.x + 30.0f, kAt.y + 50.0f, kAt.z};
    for (int i = 0; i < 10; ++i)
        t->exec(t);
    EXPECT_EQ(t->work->rotation.z, 0);
    EXPECT_FLOAT_EQ(Carried(t).x, 0.0f);
    EXPECT_FLOAT_EQ(Carried(t).y, 0.0f);
    EXPECT_TRUE(SoundPosted(kGearSound));
}

} // namespace
