// Every effect group's sprites are drawn: a spawned puff, spray or rise is
// queued with its group's frames at the frame it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/bind/slot_binding.h"
#include "core/draw/late_draw.h"
#include "core/draw/sprites.h"
#include "core/flow/game_binding.h"
#include "core/heap.h"
#include "core/task.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_system.h"
#include "support/late_draw_fixture.h"

namespace {

struct Queued {
    const Sprite* sprite;
    int32_t frame;
};

std::vector<Queued> QueuedSprites() {
    std::vector<Queued> out;
    for (int32_t b = 0; b < kLateBucketCount; ++b)
        for (const LateDrawEntry* e = LateBucketFirst(b); e; e = e->next)
            if (const Sprite* s = LateEntrySprite(e)) out.push_back({s, static_cast<int32_t>(e->countOrFrame & 0x7FFF)});
    return out;
}

class SpriteFxDraw : public test_support::LateDrawFixture {
protected:
    void SetUp() override {
        LateDrawFixture::SetUp();
        InitGameHeap();
        InitTaskSystem();
        for (SpriteGroupListEntry& e : SpriteFxGroupEntries) e.group = nullptr;
        // As the game starts: the start-up binding, then the stage's pool and groups.
        InstallGameBinding();
        RunStandInSlotBinders();
        InitSpritePool(SpritePool, kSpritePoolSize);
        CreateStageSpriteGroups();
    }
    void TearDown() override {
        ResetSpritePool();
        DestroyAllTasks();
        LateDrawFixture::TearDown();
    }
};

TEST_F(SpriteFxDraw, EachGroupsSpawnedSpriteIsQueuedWithItsGroupsFrames) {
    static const Vec3 at = {3, 4, -50}, v = {0.2f, 0.1f, 0};
    struct Case {
        int group;
        void (*spawn)();
    };
    const Case cases[] = {
        {kFxSpin, [] { SpawnSpriteFxSpin(&at, &v, 2.0f); }},
        {kFxTumble, [] { SpawnSpriteFxTumble(&at, &v, 2.0f); }},
        {kFxRise, [] { SpawnSpriteFxRise(&at, &v, 1.0f); }},
        {kFxSpread, [] { SpawnSpriteFxSpread(&at, &v, 1.0f, 910); }},
        {kFxStatic, [] { SpawnSpriteFxStatic(&at, 2.0f); }},
        {kFxTumbleG, [] { SpawnSpriteFxTumbleG(&at, &v, 2.0f); }},
        {kFxFlash, [] { SpawnExplosionFlash(&at, 2.0f); }},
        {kFxRiseJ, [] { SpawnSpriteFxJ(0, 1.0f); }},
        {kFxFlat, [] { SpawnSpriteFxFlat(&at, 2.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        ReturnAllSprites();
        UpdateSpriteGroups(); // frees what an earlier case left
        InitLateDraw();
        SpriteGroup* g = SpriteFxGroupEntries[c.group].group;
        ASSERT_NE(g, nullptr);
        c.spawn();
        ASSERT_NE(g->nodes, nullptr);
        const SpriteNode* node = g->nodes;
        // One pass of the sprite pool: every live node steps, then is drawn.
        UpdateSpriteGroups();
        ASSERT_NE(node->update, nullptr);
        const std::vector<Queued> queued = QueuedSprites();
        ASSERT_EQ(queued.size(), 1u);
        const Sprite* s = queued[0].sprite;
        EXPECT_EQ(s->frames, g->definition->frames);
        EXPECT_EQ(s->texlist, g->definition->texlist);
        ASSERT_NE(s->frames, nullptr);
        EXPECT_EQ(queued[0].frame, node->frame);
        EXPECT_FLOAT_EQ(s->position.x, node->position.x);
        EXPECT_GT(s->frames[queued[0].frame].width, 0);
    }
}

// A sprite lives through every frame of its group's animation: the frame
// table has a frame for each frame the updates show, the last included.
TEST_F(SpriteFxDraw, ASpinPuffShowsEveryFrameOfItsAnimationUntilItEnds) {
    static const Vec3 at = {0, 0, -50}, v = {0, 0, 0};
    SpriteGroup* g = SpriteFxGroupEntries[kFxSpin].group;
    ASSERT_NE(g, nullptr);
    SpawnSpriteFxSpin(&at, &v, 1.0f);
    const SpriteNode* node = g->nodes;
    ASSERT_NE(node, nullptr);
    int32_t highest = -1, passes = 0;
    while (node->update != nullptr && passes++ < 200) {
        InitLateDraw();
        UpdateSpriteGroups();
        if (node->update == nullptr) break;
        const std::vector<Queued> queued = QueuedSprites();
        ASSERT_EQ(queued.size(), 1u) << passes;
        highest = std::max(highest, queued[0].frame);
    }
    EXPECT_LT(passes, 200);
    EXPECT_EQ(highest, SpriteFxFrameCounts[kFxSpin] - 1);
}

} // namespace
