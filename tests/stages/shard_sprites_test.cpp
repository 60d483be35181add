// Shard sprites: spawned from a kind's record into the storage plant's shard
// group, moved by the shards' update until their eighth frame, then given
// back to the pool.
#include <gtest/gtest.h>

#include "core/draw/sprites.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_system.h"
#include "stages/common/shard_sprites.h"
#include "stages/steamvault/stage_data.h"
#include "tests/stages/stage_object_fixture.h"

namespace {

class ShardSpriteTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Steamvault;
        BindSteamvaultStageData();
        InitSpritePool(SpritePool, kSpritePoolSize);
        CreateStageSpriteGroups();
    }
    void TearDown() override {
        ResetSpritePool();
        // The groups lived in this test's heap: the next test must not use them.
        for (SpriteGroupListEntry& g : SpriteFxGroupEntries) g.group = nullptr;
        ShardSpriteGroup.group = nullptr;
        StageObjectTest::TearDown();
    }
    static ShardSpriteRecord Burst() {
        ShardSpriteRecord r = kShardSpriteDefaults;
        r.size = 6.0f;
        r.position = {100.0f, 20.0f, -30.0f};
        r.velocity = {2.0f, 1.0f, -4.0f};
        r.a = 0.5f;
        return r;
    }
};

TEST_F(ShardSpriteTest, TheStageStartMakesTheShardGroup) {
    ASSERT_NE(ShardSpriteGroup.group, nullptr) << "the plant lists the shard group among its sprite groups";
    EXPECT_EQ(ShardSpriteGroup.group->definition->texlist, ShardSpriteGroup.definition->texlist);
    EXPECT_NE(ShardSpriteGroup.definition->texlist, nullptr) << "its frames come from the stage's pack";
}

TEST_F(ShardSpriteTest, ASpriteStartsFromItsRecord) {
    const ShardSpriteRecord rec = Burst();
    const uint32_t free = SpriteFreeCount;
    SpriteNode* n = SpawnShardSprite(&rec);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(SpriteFreeCount, free - 1);
    EXPECT_EQ(n->update, ShardSpriteUpdate);
    EXPECT_FLOAT_EQ(n->scale, 6.0f * 0.15f);
    EXPECT_EQ(n->position.x, 100.0f);
    EXPECT_EQ(n->position.z, -30.0f);
    EXPECT_EQ(ShardSpriteVelocity(n).z, -4.0f);
    EXPECT_EQ(n->color.a, 0.5f);
    EXPECT_EQ(ShardSpriteRecordOf(n), &rec);
    const float counter = ShardSpriteFrameCounter(n);
    EXPECT_GE(counter, 0.0f);
    EXPECT_LT(counter, 4.0f);
    EXPECT_GT(n->angle, 4096) << "8192 less up to 4096";
    EXPECT_LE(n->angle, 8192);
}

// Drag slows every axis; the rise lifts it; the sprite grows by its growth.
TEST_F(ShardSpriteTest, APassSlowsLiftsAndGrowsIt) {
    const ShardSpriteRecord rec = Burst();
    SpriteNode* n = SpawnShardSprite(&rec);
    ASSERT_NE(n, nullptr);
    const float counter = ShardSpriteFrameCounter(n);
    UpdateSpriteGroups();
    const float keep = 1.0f - 0.03f;
    EXPECT_FLOAT_EQ(n->position.x, 100.0f + 2.0f * keep);
    EXPECT_FLOAT_EQ(n->position.y, 20.0f + 1.0f * keep + 0.005f);
    EXPECT_FLOAT_EQ(n->position.z, -30.0f - 4.0f * keep);
    EXPECT_FLOAT_EQ(n->scale, 0.9f + 0.038f * 0.15f);
    EXPECT_FLOAT_EQ(ShardSpriteFrameCounter(n), counter + 0.05f);
    EXPECT_EQ(n->frame, static_cast<int16_t>(counter));
}

TEST_F(ShardSpriteTest, ItEndsOnItsEighthFrame) {
    ShardSpriteRecord rec = Burst();
    rec.frameStep = 1.0f; // a whole frame a pass
    SpriteNode* n = SpawnShardSprite(&rec);
    ASSERT_NE(n, nullptr);
    const int start = static_cast<int>(ShardSpriteFrameCounter(n));
    const uint32_t free = SpriteFreeCount;
    int passes = 0;
    while (n->update == ShardSpriteUpdate && passes < 20) {
        ShardSpriteUpdate(n, ShardSpriteGroup.group);
        ++passes;
    }
    EXPECT_EQ(passes, 8 - start + 1) << "a frame a pass from where it began, then the end";
    EXPECT_EQ(n->frame, kShardSpriteFrames - 1) << "held at its last frame";
    UpdateSpriteGroups();
    EXPECT_EQ(SpriteFreeCount, free + 1) << "back in the pool";
}

// A burst with no sprite to spare, or in a level without the group, spawns
// nothing and goes on.
TEST_F(ShardSpriteTest, NothingWithoutANodeOrAGroup) {
    const ShardSpriteRecord rec = Burst();
    while (SpriteFreeCount > 0)
        ASSERT_NE(AllocSprite(ShardSpriteGroup.group, ShardSpriteUpdate), nullptr);
    EXPECT_EQ(SpawnShardSprite(&rec), nullptr);
    EXPECT_EQ(SpawnShardSpriteInGroup(nullptr, &rec), nullptr);
}

} // namespace
