// What lives in the game heap goes with it when the heap is rebuilt: no list
// may keep pointing into the old heap's blocks.
#include <gtest/gtest.h>

#include "core/draw/sprites.h"
#include "core/heap.h"

namespace {

void Keep(SpriteNode*, SpriteGroup*) {}

const SpriteFrame kFrames[1] = {{4, 4, 2, 2, 0, 0, 255, 255, 0, 0}};

TEST(HeapRebuild, SpriteGroupsGoWithTheHeapAndTheirNodesComeBack) {
    InitGameHeap();
    InitSpritePool(SpritePool, kSpritePoolSize);
    SetSpriteDepthBias(0.5f);
    SpriteGroupDef def{nullptr, kFrames, 0, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha};
    SpriteGroup* old = CreateSpriteGroup(&def, 64);
    ASSERT_NE(old, nullptr);
    ASSERT_TRUE(IsInGameHeap(old));
    for (int i = 0; i < 3; ++i) ASSERT_NE(AllocSprite(old, Keep), nullptr);
    ASSERT_EQ(SpriteFreeCount, kSpritePoolSize - 3);

    InitGameHeap();
    EXPECT_EQ(FirstSpriteGroup(), nullptr);
    EXPECT_EQ(SpriteGroupCount, 0u);
    EXPECT_EQ(SpriteFreeCount, kSpritePoolSize);

    // A group made after the rebuild is the only one; clearing the pool
    // frees only it, never a block of the old heap.
    SpriteGroup* fresh = CreateSpriteGroup(&def, 64);
    ASSERT_NE(fresh, nullptr);
    SpriteNode* node = AllocSprite(fresh, Keep);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->depthBias, 0.5f); // the bias is a setting, not heap state
    EXPECT_EQ(FirstSpriteGroup(), fresh);
    EXPECT_EQ(fresh->next, nullptr);
    const uint32_t refused = GameHeapRejectedFrees();
    ResetSpritePool();
    EXPECT_EQ(GameHeapRejectedFrees(), refused);
    EXPECT_EQ(FirstSpriteGroup(), nullptr);
    EXPECT_EQ(SpriteFreeCount, kSpritePoolSize);
    SetSpriteDepthBias(0.0f);
}

} // namespace
