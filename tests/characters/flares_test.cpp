// The fading sprite's life, the camera-facing flare's strength and the chase
// camera's reset.
#include <gtest/gtest.h>

#include <cmath>

#include "characters/effects/flares.h"
#include "core/draw/sprites.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "events/duel.h"
#include "objects/effects/sprite_spawners.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"

namespace {

TEST(Flares, StrengthByWhereTheCameraLooksAndTheFlareShines) {
    // The camera at the origin looking along +z (yaw 0): a flare ahead at
    // z = -100 passes the forward test (its direction from the camera is
    // against the view's forward vector).
    const Vec3 camera{0.0f, 0.0f, 0.0f};
    struct Case {
        Vec3 position, direction;
        float expected;  // t = direction . (0, 0, 1); s = t^2 / (1.4 - t^2) - 0.4, not below 0
    } cases[] = {
        {{0.0f, 0.0f, -100.0f}, {0.0f, 0.0f, 1.0f}, 1.0f / 0.4f - 0.4f},
        {{0.0f, 0.0f, -100.0f}, {0.6f, 0.0f, 0.8f}, 0.64f / 0.76f - 0.4f},
        {{0.0f, 0.0f, -100.0f}, {0.866f, 0.0f, 0.5f}, 0.0f},  // s below 0
        {{0.0f, 0.0f, -100.0f}, {0.0f, 0.0f, -1.0f}, 0.0f},   // shines away: t below 0
        {{0.0f, 0.0f, 100.0f}, {0.0f, 0.0f, 1.0f}, 0.0f},     // fails the forward test
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(CameraFacingFlareStrength(&camera, 0, &c.position, &c.direction), c.expected, 1e-4f)
            << c.position.z << " " << c.direction.x;
    }
    // The camera turned a quarter: its forward vector is (1, 0, 0).
    const Vec3 p{-100.0f, 0.0f, 0.0f}, along{1.0f, 0.0f, 0.0f};
    EXPECT_NEAR(CameraFacingFlareStrength(&camera, 16384, &p, &along), 2.1f, 1e-3f);
}

class FadingSprite : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        InitSpritePool(SpritePool, kSpritePoolSize);
        SpriteFxGroupEntries[8].group = CreateSpriteGroup(&def, 0);
    }
    void TearDown() override {
        ResetSpritePool();
        SpriteFxGroupEntries[8].group = nullptr;
    }
    SpriteGroupDef def{nullptr, nullptr, 0, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha};
};

TEST_F(FadingSprite, MovesShrinksAndFadesOut) {
    SpriteFxDesc d{};
    d.size = 10.0f;
    d.shrink = 1.0f;
    d.fade = 0.25f;      // alpha 1.0 loses 0.025 a pass
    d.drag = 0.5f;
    d.gravity = -1.0f;
    d.position = {1.0f, 2.0f, 3.0f};
    d.velocity = {4.0f, 4.0f, 0.0f};
    d.colour = {1.0f, 1.0f, 1.0f, 1.0f};
    SpawnSpriteFxFade(&d);
    SpriteGroup* g = SpriteFxGroupEntries[8].group;
    ASSERT_NE(g->nodes, nullptr);
    SpriteNode* n = g->nodes;
    EXPECT_FLOAT_EQ(n->scale, 1.5f);
    UpdateSpriteGroups();
    // Velocity (4, 4, 0) kept by half, y then pulled by the gravity.
    EXPECT_FLOAT_EQ(n->position.x, 3.0f);
    EXPECT_FLOAT_EQ(n->position.y, 3.0f);
    EXPECT_FLOAT_EQ(n->scale, 1.5f - 1.5f * 0.015f);
    EXPECT_FLOAT_EQ(n->color.a, 0.975f);
    int passes = 1;
    while (g->nodes != nullptr && passes < 100) {
        UpdateSpriteGroups();
        ++passes;
    }
    // 1.0 / 0.025 = 40 passes to 0, one more below it.
    EXPECT_GE(passes, 40);
    EXPECT_LE(passes, 42);
}

TEST_F(FadingSprite, WithoutFadeItLives) {
    SpriteFxDesc d{};
    d.size = 1.0f;
    d.colour = {1.0f, 1.0f, 1.0f, 1.0f};
    SpawnSpriteFxFade(&d);
    for (int i = 0; i < 500; ++i) UpdateSpriteGroups();
    EXPECT_NE(SpriteFxGroupEntries[8].group->nodes, nullptr);
}

TEST(ChaseCamera, ResetWithoutPlayerZeroUsesHeight50AndTheDistanceByKind) {
    InitGameHeap();
    InitTaskSystem();
    ClearPlayerSlotTables();
    for (uint32_t kind = 0; kind < kDuelKindCount; ++kind) {
        // A duel of each kind takes the camera as it starts.
        DuelRecord record{kind, nullptr, nullptr, 0, nullptr};
        ChaseCamera.owner = nullptr;
        LoadCharacterForEvent(&record);
        Task* t = ChaseCamera.owner;
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(DuelWorkOf(t)->kind, kind);
        EXPECT_EQ(ChaseCamera.mode, 2);
        EXPECT_EQ(ChaseCamera.yawRate, 0x100);
        EXPECT_FLOAT_EQ(ChaseCamera.height, 50.0f);
        EXPECT_FLOAT_EQ(ChaseCameraDistance, kind == 1 || kind == 4 || kind == 5 ? 70.0f : 50.0f) << kind;
        DestroyTask(t);
    }
    RestoreCameraMode();
}

} // namespace
