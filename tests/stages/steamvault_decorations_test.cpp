// The plant's fittings: the chimney's smoke, the lamps' depth bias by act
// and place, the members that end out of range and the one that never
// does, which register a collision and how the animated ones loop.
#include <gtest/gtest.h>

#include <cmath>

#include "core/draw/sprites.h"
#include "core/flow/stage.h"
#include "core/level_state.h"
#include "core/math/angles.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_system.h"
#include "stages/steamvault/decorations.h"
#include "tests/stages/steamvault_fixture.h"

namespace {

constexpr int32_t kHeadings[4] = {0x0000, 0x4000, 0x8000, 0xC000};
constexpr Vec3 kAt = {-300.0f, 16.0f, -500.0f};

class SteamvaultDecorationsTest : public SteamvaultObjectTest {
  protected:
    void SetUp() override {
        SteamvaultObjectTest::SetUp();
        CurrentAct = 0;
        player_->work->position = kAt;
    }
    static Task* Start(TaskFunc routine, int32_t yaw = 0) {
        Task* t = Place(routine, kTaskWork, kAt, yaw, {});
        routine(t);
        return t;
    }
};

// Every fourth pass a puff at the chimney's top, 43.44 behind its middle
// and 171.81 up, blown on out behind it, whichever way it faces.
TEST_F(SteamvaultDecorationsTest, TheChimneyPuffsFromItsTopBehindIt) {
    InitSpritePool(SpritePool, kSpritePoolSize);
    CreateStageSpriteGroups();
    const SpriteGroup* spin = SpriteFxGroupEntries[kFxSpin].group;
    ASSERT_NE(spin, nullptr);
    for (int32_t yaw : kHeadings) {
        SCOPED_TRACE(yaw);
        Task* chimney = Start(SteamvaultDecorationMain<kDecoChimney>, yaw);
        const SpriteNode* puff = spin->nodes;
        ASSERT_NE(puff, nullptr);
        const Vec3 back = ObjectYaw(yaw).ZDirection();
        EXPECT_NEAR(puff->position.x, kAt.x - 43.439468f * back.x, 1e-3f);
        EXPECT_NEAR(puff->position.y, kAt.y + 171.81044f, 1e-3f);
        EXPECT_NEAR(puff->position.z, kAt.z - 43.439468f * back.z, 1e-3f);
        SpriteNode* moving = spin->nodes;
        const Vec3 was = moving->position;
        moving->update(moving, const_cast<SpriteGroup*>(spin));
        const float along = (moving->position.x - was.x) * back.x + (moving->position.z - was.z) * back.z;
        EXPECT_LT(along, -1.0f);
        // Three passes without, then the next.
        const SpriteNode* newest = spin->nodes;
        for (int i = 0; i < 3; ++i) {
            chimney->exec(chimney);
            EXPECT_EQ(spin->nodes, newest);
        }
        chimney->exec(chimney);
        EXPECT_NE(spin->nodes, newest);
        FreeTask(chimney);
        DestroyTask(chimney);
    }
    ResetSpritePool();
    for (SpriteGroupListEntry& e : SpriteFxGroupEntries) e.group = nullptr;
}

TEST_F(SteamvaultDecorationsTest, TheFirstLampIsBiasedOnlyInTheFarHallsOfActsZeroAndTwo) {
    struct Case {
        int16_t act;
        float x, z;
        bool biased;
    };
    const Case cases[] = {{2, 750.2f, -618.6f, true},  {2, 0.0f, 0.0f, true},      {0, 750.2f, -618.6f, false},
                          {0, 840.0f, -618.6f, false}, {0, 851.0f, -618.6f, true}, {0, 0.0f, 0.0f, true},
                          {1, 0.0f, 0.0f, false},      {3, 0.0f, 0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "act " << c.act << " at " << c.x << "," << c.z);
        CurrentAct = c.act;
        EXPECT_EQ(Light1Biased(c.x, c.z), c.biased);
    }
}

// The gate's sides stay wherever the player goes; a sign ends once he is
// over 500 away. Only the members with a collision register one.
TEST_F(SteamvaultDecorationsTest, RangeAndCollisionGoByMember) {
    Task* side = Start(SteamvaultDecorationMain<kDecoGateSide>);
    Task* sign = Start(SteamvaultDecorationMain<kDecoWcMark1>);
    EXPECT_EQ(CollisionKindCounts[6], 1);
    EXPECT_EQ(CollisionKindCounts[4], 0);
    Task* can = Start(SteamvaultDecorationMain<kDecoDrumCan>);
    EXPECT_EQ(CollisionKindCounts[4], 1);
    (void)can;
    player_->work->position = {kAt.x + 600.0f, kAt.y, kAt.z};
    side->exec(side);
    sign->exec(sign);
    EXPECT_NE(side->exec, DestroyTask);
    EXPECT_EQ(sign->exec, DestroyTask);
}

// The animated members count their frames round: 200, 50 and 100.
TEST_F(SteamvaultDecorationsTest, AnimatedMembersLoopTheirFrames) {
    struct Case {
        TaskFunc routine;
        int loop;
    };
    const Case cases[] = {{SteamvaultDecorationMain<kDecoLight4>, 200},
                          {SteamvaultDecorationMain<kDecoComputer>, 50},
                          {SteamvaultDecorationMain<kDecoPropeller>, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop);
        Task* t = Start(c.routine);
        EXPECT_FLOAT_EQ(DecorationFrame(t), 1.0f);
        for (int i = 1; i < c.loop - 1; ++i)
            t->exec(t);
        EXPECT_FLOAT_EQ(DecorationFrame(t), static_cast<float>(c.loop - 1));
        t->exec(t);
        EXPECT_FLOAT_EQ(DecorationFrame(t), 0.0f);
        FreeTask(t);
        DestroyTask(t);
    }
}

} // namespace
