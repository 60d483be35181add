// Interaction points, sprite spawners, sprite animations, effect tasks,
// digits, rings and the restart record.
#include "object_fixture.h"

#include <algorithm>
#include <cmath>

#include "core/input/game_input.h"
#include "core/math/angles.h"
#include "frontend/hud/hud.h"
#include "objects/common/rings.h"
#include "objects/common/save_point.h"
#include "objects/effects/draw_helpers.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/particles.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/effects/strips_beams.h"
#include "objects/interact_points.h"
#include "objects/object_movement.h"
#include "objects/object_descriptors.h"
#include "objects/object_system.h"
#include "player/player_move_steps.h"
#include "platform/kv/texture_manager.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/land_math.h"
#include "platform/sound/sound_effects.h"

namespace {

using namespace objtest;

class InteractTest : public ObjectTest {};

TEST_F(InteractTest, TheNearestQualifyingPointIsChosen) {
    PlacePlayer0(0, 0, 0);
    ASSERT_NE(CreateInteractPointTask(), nullptr);
    float near[3] = {3, 0, 0}, far[3] = {6, 0, 0}, high[3] = {1, 12, 0};
    uint32_t flagNear = 0, flagFar = 0, flagHigh = 0, flagNowhere = 0;
    ASSERT_EQ(RegisterInteractPoint(1, nullptr, nullptr, &flagNowhere, 0, 5.0f), 1u);
    ASSERT_EQ(RegisterInteractPoint(2, far, nullptr, &flagFar, 0, 8.0f), 1u);
    ASSERT_EQ(RegisterInteractPoint(3, near, nullptr, &flagNear, 0, 8.0f), 1u);
    ASSERT_EQ(RegisterInteractPoint(4, high, nullptr, &flagHigh, kInteractNeedsLevel, 8.0f), 1u);
    // Registering again updates in place.
    ASSERT_EQ(RegisterInteractPoint(2, far, nullptr, &flagFar, 0, 8.0f), 1u);
    int n = 0;
    for (InteractPoint* p = InteractPointList; p; p = p->next) ++n;
    EXPECT_EQ(n, 4);

    PlayerPads[0].pressed = ButtonRoleMasks[6];
    RunAllTasks();
    EXPECT_EQ(flagNear, 1u);
    EXPECT_EQ(flagFar + flagHigh + flagNowhere, 0u);
    EXPECT_EQ(GetPlayerInputFlag(0), 0);
    // Removing the active point gives the controllers back.
    RemoveInteractPoint(3);
    EXPECT_EQ(flagNear, 0u);
    EXPECT_EQ(ActiveInteractPoint, nullptr);
    EXPECT_NE(GetPlayerInputFlag(0), 0);

    // Out of reach of every placed one: the unplaced point.
    SetPlayerPosition(0, 100, 0, 0);
    PlayerPads[0].pressed = ButtonRoleMasks[6];
    RunAllTasks();
    EXPECT_EQ(flagNowhere, 1u);
    DeactivateInteractPoint();
    PlayerPads[0].pressed = 0;
}

// A point's id is its owner's whole address: two owners whose addresses agree
// in their low 32 bits (tasks from two pools, say) keep a point each.
TEST_F(InteractTest, OwnersWhoseAddressesShareTheirLow32BitsKeepAPointEach) {
    static_assert(sizeof(InteractPointId) == sizeof(void*));
    Task* a = CreateTask(kTaskWork, 3, nullptr);
    Task* b = CreateTask(kTaskWork, 3, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(InteractId(a), InteractId(b));
    EXPECT_EQ(InteractId(a), reinterpret_cast<uintptr_t>(a));
    if constexpr (sizeof(void*) > 4) {
        const InteractPointId low = InteractId(a);
        const InteractPointId high = low + (InteractPointId{1} << 32);
        const float here[3] = {3, 0, 0}, there[3] = {-3, 0, 0};
        uint32_t flagLow = 0, flagHigh = 0;
        ASSERT_EQ(RegisterInteractPoint(low, here, nullptr, &flagLow, 0, 8.0f), 1u);
        ASSERT_EQ(RegisterInteractPoint(high, there, nullptr, &flagHigh, 0, 8.0f), 1u);
        int n = 0;
        for (InteractPoint* p = InteractPointList; p; p = p->next) ++n;
        EXPECT_EQ(n, 2);
        // Removing one leaves the other, whole.
        RemoveInteractPoint(high);
        ASSERT_NE(InteractPointList, nullptr);
        EXPECT_EQ(InteractPointList->next, nullptr);
        EXPECT_EQ(InteractPointList->id, low);
        EXPECT_EQ(InteractPointList->activityFlag, &flagLow);
        EXPECT_EQ(InteractPointList->position, here);
        RemoveInteractPoint(low);
        EXPECT_EQ(InteractPointList, nullptr);
    }
    FreeTask(a);
    FreeTask(b);
}

// An owner with a facing offers its point only to a player on the side its
// -x points to (x -= cos, z += sin), and with the facing flag only to a
// player who looks at it: at any yaw of the owner.
TEST_F(InteractTest, APointNeedsTheOwnerAndThePlayerToFaceEachOther) {
    PlacePlayer0(0, 0, 0);
    ASSERT_NE(CreateInteractPointTask(), nullptr);
    for (const uint16_t yaw : {0x0000, 0x4000, 0x8000, 0xC000, 0x2000}) {
        SCOPED_TRACE(yaw);
        const float fx = -kvCos(yaw), fz = kvSin(yaw); // the owner's front
        struct Case {
            float side;        // +1: the player stands in front, -1: behind
            bool playerLooks;  // toward the owner, or away
            bool chosen;
        };
        for (const Case c : {Case{1, true, true}, Case{-1, true, false}, Case{1, false, false}}) {
            SCOPED_TRACE(testing::Message() << "side " << c.side << " looks " << c.playerLooks);
            float at[3] = {0, 0, 0};
            uint16_t facing = yaw;
            uint32_t flag = 0;
            ASSERT_EQ(RegisterInteractPoint(1, at, &facing, &flag, kInteractNeedsFacing, 8.0f), 1u);
            SetPlayerPosition(0, c.side * 5.0f * fx, 0.0f, c.side * 5.0f * fz);
            // His yaw: his +x in the world points back at the owner, or away.
            const float look = c.playerLooks ? -c.side : c.side;
            player0->work->rotation.y = PlayerYaw::FromDirection(look * fx, look * fz).Units();
            RecordPlayerHistory(0);
            PlayerPads[0].pressed = ButtonRoleMasks[6];
            RunAllTasks();
            EXPECT_EQ(flag, c.chosen ? 1u : 0u);
            PlayerPads[0].pressed = 0;
            DeactivateInteractPoint();
            RemoveInteractPoint(1);
        }
    }
}

class EffectTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        InitSpritePool(SpritePool, kSpritePoolSize);
        CreateStageSpriteGroups();
    }
    void TearDown() override {
        ResetSpritePool();
        ObjectTest::TearDown();
    }
};

TEST_F(EffectTest, SpawnersFillTheirFields) {
    const Vec3 at = {1, 2, 3}, v = {0.5f, 0, 0};
    static const SpriteFxParams desc = {2.0f, 0.1f, 0.5f, 0.0f, 0.0f, {7, 8, 9}, {0, 1, 0}, 0.5f, 1, 0, 0};
    struct Case {
        void (*spawn)();
        int group;
        float scale;
        Vec3 position;
        SpriteUpdate update;
        float alpha;
    };
    static const Vec3* pAt = &at;
    static const Vec3* pV = &v;
    const Case cases[] = {
        {[] { SpawnSpriteFxSpin(pAt, pV, 2.0f); }, kFxSpin, 0.3f, at, SpriteFxSpinUpdate, 1.0f},
        {[] { SpawnSpriteFxSpinFromDesc(&desc); }, kFxSpin, 0.3f, {7, 8, 9}, SpriteFxSpinUpdate, 0.5f},
        {[] { SpawnSpriteFxTumble(pAt, pV, 1.0f); }, kFxTumble, 0.17f, at, SpriteFxTumbleUpdate, 1.0f},
        {[] { SpawnSpriteFxRise(pAt, pV, 3.0f); }, kFxRise, 3.0f, at, SpriteFxRiseUpdate, 1.0f},
        {[] { SpawnSpriteFxStatic(pAt, 4.0f); }, kFxStatic, 2.0f, at, SpriteFxStaticUpdate, 1.0f},
        {[] { SpawnSpriteFxTumbleG(pAt, pV, 2.0f); }, kFxTumbleG, 0.3f, at, SpriteFxTumbleGUpdate, 1.0f},
        {[] { SpawnSpriteFxJ(0, 1.5f); }, kFxRiseJ, 1.5f, {0, 0, 0}, SpriteFxJUpdate, 1.0f},
    };
    for (const Case& c : cases) {
        SpriteGroup* g = SpriteFxGroupEntries[c.group].group;
        ASSERT_NE(g, nullptr);
        c.spawn();
        SpriteNode* n = g->nodes;
        ASSERT_NE(n, nullptr) << c.group;
        EXPECT_FLOAT_EQ(n->scale, c.scale) << c.group;
        EXPECT_FLOAT_EQ(n->position.x, c.position.x) << c.group;
        EXPECT_FLOAT_EQ(n->position.z, c.position.z) << c.group;
        EXPECT_EQ(n->update, c.update) << c.group;
        EXPECT_FLOAT_EQ(n->color.a, c.alpha) << c.group;
    }
    // The spread sprite's spin lies in [-range/2, range/2).
    for (int i = 0; i < 50; ++i) {
        SpawnSpriteFxSpread(&at, &v, 1.0f, 910);
        const int32_t s = SpriteSpinSpeed(SpriteFxGroupEntries[kFxSpread].group->nodes);
        EXPECT_GE(s, -455);
        EXPECT_LT(s, 455);
    }
}

// Callers build a sprite's description on their own stack: once the call
// returns, the sprite still steps, drags and grows by the description it was
// given, whatever becomes of that memory.
TEST_F(EffectTest, ASpriteKeepsItsDescriptionAfterTheCallerReturns) {
    SpriteGroup* g = SpriteFxGroupEntries[kFxSpin].group;
    ASSERT_NE(g, nullptr);
    SpriteFxParams d = {2.0f, 0.2f, 0.25f, 0.5f, -0.1f, {0, 0, 0}, {4, 0, 0}, 1, 1, 1, 1};
    SpawnSpriteFxSpinFromDesc(&d);
    SpriteNode* n = g->nodes;
    ASSERT_NE(n, nullptr);
    d = {1e30f, 1e30f, -1e30f, 1e30f, 1e30f, {0, 0, 0}, {0, 0, 0}, 0, 0, 0, 0}; // the stack reused
    SpriteFrameCounter(n) = 0.0f;
    const float scale = n->scale;
    n->update(n, g);
    EXPECT_FLOAT_EQ(SpriteFrameCounter(n), 0.25f) << "its own frame step";
    EXPECT_FLOAT_EQ(SpriteVelocity(n).x, 2.0f) << "its own drag";
    EXPECT_FLOAT_EQ(SpriteVelocity(n).y, -0.1f) << "its own gravity";
    EXPECT_FLOAT_EQ(n->scale, scale + 0.2f * 0.15f) << "its own growth";
}

TEST_F(EffectTest, SparklesArePulledTowardTheCameraAndTurnWithTheObject) {
    Task* camera = CreateTask(kTaskWork, 1, NullFunction);
    TaskWork* const savedView = CameraView;
    CameraView = camera->work;
    CameraView->position = {0.0f, 0.0f, 100.0f};
    SpriteGroup* g = SpriteFxGroupEntries[kFxSpin].group;
    struct Case {
        Vec3 at;
        float pull;
        Vec3 expected;
    } cases[] = {
        {{0, 0, 0}, 20.0f, {0, 0, 20.0f}},     // pulled 20 of the 100 units
        {{0, 0, 90.0f}, 20.0f, {0, 0, 90.0f}}, // the camera is nearer than the pull: stays
        {{0, 0, 80.0f}, 20.0f, {0, 0, 80.0f}}, // exactly the pull away: stays
    };
    const Vec3 v = {0, 0.2f, 0};
    for (const Case& c : cases) {
        SpawnSpriteFxTowardCamera(&c.at, &v, 1.0f, c.pull);
        ASSERT_NE(g->nodes, nullptr);
        EXPECT_NEAR(g->nodes->position.z, c.expected.z, 1e-4f) << c.at.z;
    }
    // An object at (10, 0, 0) turned a quarter: its local (0, 0, 5) lies
    // on the x axis, and the sparkle is then pulled toward the camera.
    Task* object = CreateTask(kTaskWork, 3, NullFunction);
    object->work->position = {10.0f, 0.0f, 0.0f};
    object->work->rotation.y = 0x4000;
    const Vec3 local = {0.0f, 0.0f, 5.0f};
    SpawnObjectSparkle(object, &local, 2.0f);
    SpriteNode* n = g->nodes;
    Vec3 turned = local;
    RotateVectorByObjectAngles(object->work, &turned);
    const Vec3 placed = {10.0f + turned.x, turned.y, turned.z};
    EXPECT_NEAR(std::fabs(turned.x), 5.0f, 1e-4f); // the quarter turn moved it off the z axis
    const Vec3 d = {-placed.x, -placed.y, 100.0f - placed.z};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    EXPECT_NEAR(n->position.x, placed.x + d.x * 20.0f / len, 1e-3f);
    EXPECT_NEAR(n->position.z, placed.z + d.z * 20.0f / len, 1e-3f);
    CameraView = savedView;
}

TEST_F(EffectTest, ASpinSpriteEndsPastItsLastFrame) {
    const Vec3 at = {0, 0, 0}, v = {0, 0, 0};
    SpawnSpriteFxSpin(&at, &v, 1.0f);
    SpriteNode* n = SpriteFxGroupEntries[kFxSpin].group->nodes;
    SpriteFrameCounter(n) = 0.0f;
    int passes = 0;
    while (n->update != nullptr && passes < 200) {
        n->update(n, nullptr);
        ++passes;
    }
    // 32 passes of 0.19 reach 6.08, six doubled steps pass frame 7, and the
    // next update ends the node.
    EXPECT_EQ(passes, 32 + 6 + 1);
}

TEST(SpriteAnim, LoopMarkerPlaysCountTimesThenEnds) {
    SpriteAnimFrame table[] = {
        {0, 0, 0, 1, 1, 0, 0, 0.0f, 255, 255, 255, 255},
        {0, 0, 0, 1, 1, 0, 0, 4.0f, 255, 255, 255, 255},
        {kAnimLoop, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    SpriteAnimState s;
    ResetSpriteAnimState(&s);
    int loops = 0, passes = 0, r = 0;
    while ((r = AdvanceSpriteAnim(&s, table)) != kAnimEnded && passes < 100) {
        if (r == kAnimLooped) ++loops;
        ++passes;
    }
    EXPECT_EQ(loops, 2); // three plays: two loops back, then the end
    EXPECT_EQ(passes + 1, 12);
    EXPECT_FLOAT_EQ(s.time, 4.0f);

    SpriteAnimFrame single[] = {{0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}, {kAnimEndHold, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    ResetSpriteAnimState(&s);
    EXPECT_EQ(AdvanceSpriteAnim(&s, single), kAnimEnded);
    // A table without length must not loop forever.
    SetSpriteAnimTime(&s, single, 50.0f);
    EXPECT_EQ(s.index, 0);
}

TEST(SpriteAnim, AStartTimeIsFoldedIntoTheAnimationWhateverItsSize) {
    // Keys at 0, 2 and 5 (the length): the index is the key before the time
    // taken modulo 5, for times far beyond what repeated subtraction can fold.
    const SpriteAnimFrame table[] = {
        {0, 0, 0, 1, 1, 0, 0, 0.0f, 255, 255, 255, 255},
        {1, 0, 0, 1, 1, 0, 0, 2.0f, 255, 255, 255, 255},
        {1, 0, 0, 1, 1, 0, 0, 5.0f, 255, 255, 255, 255},
        {kAnimEndHold, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    struct Case {
        float time;
        int32_t index;
    } cases[] = {{0.0f, 0}, {1.5f, 0}, {2.0f, 1}, {4.9f, 1}, {5.0f, 0}, {7.0f, 1}, {1e9f, 0}, {1e9f + 128.0f, 1},
                 {3.0e38f, -1}};
    for (const Case& c : cases) {
        SpriteAnimState s;
        ResetSpriteAnimState(&s);
        SetSpriteAnimTime(&s, table, c.time);
        EXPECT_EQ(s.time, c.time);
        const float folded = std::fmod(c.time, 5.0f);
        const int32_t want = c.index >= 0 ? c.index : (folded >= 2.0f ? 1 : 0);
        EXPECT_EQ(s.index, want) << c.time;
    }
}

void CarryNothing(Task*) {}

TEST(TransformRecord, ClearingKeepsTheCallbackAndZeroesTheRest) {
    PlayerCarryRecord r;
    r.callback = CarryNothing;
    r.rotationStep[0] = r.rotationStep[1] = r.rotationStep[2] = 7;
    r.displacement = {1, 2, 3};
    void (*const callback)(Task*) = r.callback;
    ClearTransformRecord(&r);
    EXPECT_EQ(r.callback, callback);
    for (int32_t step : r.rotationStep) EXPECT_EQ(step, 0);
    EXPECT_EQ(r.displacement.x, 0.0f);
    EXPECT_EQ(r.displacement.y, 0.0f);
    EXPECT_EQ(r.displacement.z, 0.0f);
    ClearTransformRecord(nullptr);
}

TEST(SpriteAnimTable, FramesTakeIdSizeAndCentreFromLoadedTextures) {
    ManagedTexture textures[2];
    textures[0].globalIndex = 501;
    textures[0].width = 32;
    textures[0].height = 16;
    textures[1].globalIndex = 502;
    textures[1].width = 8;
    textures[1].height = 64;
    TexListEntry entries[3] = {{"a", 0, &textures[0]}, {"b", 0, &textures[1]}, {"c", 0, nullptr}};
    TexList list{entries, 3};
    SpriteAnimFrame table[] = {
        {0, kSpriteFrameSizeFromTexture | kSpriteFrameCentred, 0, 1, 1, 0, 0, 0.0f, 255, 255, 255, 255},
        {1, kSpriteFrameSizeFromTexture, 0, 3, 3, 9, 9, 1.0f, 255, 255, 255, 255},
        {1, kSpriteFrameCentred, 0, 10, 20, 0, 0, 2.0f, 255, 255, 255, 255},
        {2, kSpriteFrameSizeFromTexture, 77, 4, 4, 1, 1, 3.0f, 255, 255, 255, 255}, // not loaded
        {kAnimLoop, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    InitSpriteAnimTable(&list, table, 0);
    struct Want {
        uint32_t id;
        float w, h, cx, cy;
    } want[] = {{501, 32, 16, 16, 8}, {502, 8, 64, 9, 9}, {502, 10, 20, 5, 10}, {77, 4, 4, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(table[i].textureId, want[i].id) << i;
        EXPECT_EQ(table[i].width, want[i].w) << i;
        EXPECT_EQ(table[i].height, want[i].h) << i;
        EXPECT_EQ(table[i].centreX, want[i].cx) << i;
        EXPECT_EQ(table[i].centreY, want[i].cy) << i;
    }
    EXPECT_EQ(table[4].textureId, 3u); // the marker keeps its play count
}

TEST_F(ObjectTest, ASpriteAnimTaskMovesFollowsAndFreesItselfAtTheEnd) {
    static const SpriteAnimFrame table[] = {
        {0, 0, 0, 1, 1, 0, 0, 0.0f, 255, 255, 255, 255},
        {0, 0, 0, 1, 1, 0, 0, 4.0f, 255, 255, 255, 255},
        {kAnimEndHold, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    const SpriteAnimStart start = {nullptr, {1.0f, 2.0f, 0.0f}, 2.0f, 9, 0.5f, -0.1f, table, 2.0f};
    // With its own copy the sprite moves under drag and gravity.
    Vec3 at = {10, 0, 0};
    Task* own = CreateSpriteAnimTask(&at, &start, kSpriteAnimOwnPosition);
    ASSERT_NE(own, nullptr);
    SpriteAnimPlayer* p = GetSpriteAnimPlayer(own);
    EXPECT_EQ(p->position, &p->motion.position);
    EXPECT_EQ(p->motion.size, 2.0f);
    EXPECT_EQ(p->motion.user, 9u);
    EXPECT_EQ(p->state.speed, 2.0f);
    RunAllTasks();
    EXPECT_FLOAT_EQ(p->motion.position.x, 11.0f);
    EXPECT_FLOAT_EQ(p->motion.position.y, 2.0f);
    EXPECT_FLOAT_EQ(p->motion.velocity.x, 0.5f);           // x - drag x
    EXPECT_FLOAT_EQ(p->motion.velocity.y, 2.0f - (1.0f - -0.1f)); // y - (drag y - gravity)
    EXPECT_FLOAT_EQ(at.x, 10.0f);
    // Speed 2 reaches the final key at 4 on the second pass: the task ends.
    RunAllTasks();
    RunAllTasks();
    EXPECT_FALSE(IsTaskLive(own));
    // Without it the sprite follows the caller's position.
    Task* follow = CreateSpriteAnimTask(&at, &start, 0);
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(GetSpriteAnimPlayer(follow)->position, &at);
    // A custom update decides the end.
    static int calls = 0;
    calls = 0;
    const SpriteAnimStart custom = {[](SpriteAnimPlayer*) { return ++calls < 3 ? 0 : kAnimEnded; },
                                    {0, 0, 0}, 1.0f, 0, 0.0f, 0.0f, table, 1.0f};
    Task* c = CreateSpriteAnimTask(&at, &custom, 0);
    for (int i = 0; i < 5; ++i) RunAllTasks();
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(IsTaskLive(c));
    FreeTask(follow);
    RunAllTasks();
}

TEST_F(ObjectTest, ParticleGroupStaysDenseAndIgnoresEmitsWhenFull) {
    static SpriteAnimFrame table[] = {
        {0, 0, 0, 1, 1, 0, 0, 0.0f, 255, 255, 255, 255},
        {0, 0, 0, 1, 1, 0, 0, 3.0f, 255, 255, 255, 255},
        {kAnimEndHold, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    const ParticlePhysics physics = {0.1f, -0.1f};
    Task* t = CreateParticleGroup(3, &physics, table, nullptr);
    ASSERT_NE(t, nullptr);
    ParticleGroup* g = GetParticleGroup(t);
    const Vec3 at = {0, 0, 0};
    EmitParticle(t, &at, nullptr, 2.5f, 1);
    EmitParticle(t, &at, nullptr, 0.0f, 2);
    EmitParticle(t, &at, nullptr, 0.0f, 3);
    EmitParticle(t, &at, nullptr, 0.0f, 4);
    EXPECT_EQ(g->count, 3);
    RunAllTasks(); // the first particle ends
    ASSERT_EQ(g->count, 2);
    for (int i = 0; i < g->count; ++i) EXPECT_NE(g->particles[g->live[i]].motion.user, 1u);
    EmitParticle(t, &at, nullptr, 0.0f, 5);
    EXPECT_EQ(g->count, 3);
}

TEST_F(ObjectTest, InvincibilityLasts1260Passes) {
    PlacePlayer0(0, 0, 0);
    Task* t = CreateTask(kTaskWork, 3, InvincibleEffectTaskInit);
    int passes = 0;
    while (IsTaskLive(t) && t->exec != DestroyTask && passes < 2000) {
        RunAllTasks();
        ++passes;
    }
    EXPECT_EQ(passes, kInvincibilityPasses + 1);
}

TEST(DrawHelpers, DigitsAndAngles) {
    struct Case {
        int32_t value, digits;
        int32_t frames[3];
    } cases[] = {{150, 2, {9, 9}}, {-4, 2, {0, 0}}, {7, 3, {0, 0, 7}}, {42, 2, {4, 2}}};
    for (const Case& c : cases) {
        int32_t frames[5] = {};
        NumberDigitFrames(c.value, c.digits, frames);
        for (int i = 0; i < c.digits; ++i) EXPECT_EQ(frames[i], c.frames[i]) << c.value;
    }
    EXPECT_EQ(StepAngleToward(0, 32768, 1000), 1000);
    EXPECT_EQ(StepAngleToward(0, 60000, 1000), -1000);
    EXPECT_EQ(StepAngleToward(0, 65000, 1000), 65000);
    EXPECT_EQ(StepAngleToward(100, 500, 1000), 500);
}

TEST_F(ObjectTest, StripsAndGlowBeams) {
    SegmentChainSlots[0] = {{0, 0, 0}, 30, 200, 10.0f, 0.0f, 9};
    ResetSegmentChain(0);
    EXPECT_EQ(SegmentChainSlots[0].block, 0);
    EXPECT_FLOAT_EQ(SegmentChainVertices[0][4 * 34 + 3].z, 350.0f);

    const GlowBeamParams params = {1, 0.3f, 2.0f, {255, 255, 255, 255}, {0, 255, 255, 255}, 100, 50.0f, 1.3f};
    Task* beam;
    {
        Vec3 origin = {1, 2, 3};
        beam = CreateGlowBeam(&params, &origin);
        ASSERT_NE(beam, nullptr);
        origin = {9, 9, 9}; // the caller's vector goes away
    }
    EXPECT_FLOAT_EQ(GetGlowBeam(beam)->origin->x, 1.0f);
    RunAllTasks();
    EXPECT_EQ(beam->exec, GlowBeamFadeExec); // life 1: fading from the second pass
}

class RingTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        ResetRings();
        for (SoundEffectSlot& s : SoundEffectSlots) s.sound = -1;
    }
    int CountDroppedRings() {
        int n = 0;
        for (Task* t = TaskListHeads[2]; t; t = t->next) n += t->exec == DroppedRingMain;
        return n;
    }
    bool SoundQueued(int32_t sound) {
        for (const SoundEffectSlot& s : SoundEffectSlots) {
            if (s.sound == sound) return true;
        }
        return false;
    }
};

TEST_F(RingTest, APickupGivesOneRingAndSound7) {
    TaskWork* p0 = PlacePlayer0(0, 0, 0);
    EXPECT_EQ(GiveRingForTouch(p0, 0), 1u);
    EXPECT_EQ(GetRings(), 1);
    EXPECT_TRUE(SoundQueued(kRingSound));
    // Somebody else's touch gives nothing.
    Task* other = CreateTask(kTaskWork, 3, NullFunction);
    EXPECT_EQ(GiveRingForTouch(other->work, 0), 0u);
    EXPECT_EQ(GetRings(), 1);
}

TEST_F(RingTest, Losing35Scatters20) {
    PlacePlayer0(10, 0, 0);
    AddRings(35);
    LosePlayerRings(0);
    EXPECT_EQ(GetRings(), 0);
    EXPECT_EQ(CountDroppedRings(), 20);
    EXPECT_TRUE(SoundQueued(kRingLossSound));
    // Only slot 0 loses rings; with none left, the miss sound.
    AddRings(5);
    LosePlayerRings(1);
    EXPECT_EQ(GetRings(), 5);
    ResetRings();
    LosePlayerRings(0);
    EXPECT_EQ(CountDroppedRings(), 20);
    EXPECT_TRUE(SoundQueued(23));
}

TEST_F(RingTest, ScatterYawsAreEvenlySpread) {
    ScatterRings(0, 0, 0, 3);
    int32_t yaws[3];
    int i = 0;
    for (Task* t = TaskListHeads[2]; t && i < 3; t = t->next) yaws[i++] = t->work->rotation.y;
    ASSERT_EQ(i, 3);
    std::sort(std::begin(yaws), std::end(yaws));
    EXPECT_NEAR(yaws[1] - yaws[0], 21845, 2);
    EXPECT_NEAR(yaws[2] - yaws[1], 21845, 2);
}

// One scattered ring past its set-up pass, heading along +z, that will not
// query the ground again for a while.
Task* FlyingRing(float x, float y, float z) {
    Task* t = CreateTask(kTaskWork | kTaskSmallWork, 2, DroppedRingMain);
    t->work->position = {x, y, z};
    RunAllTasks();
    t->work->rotation = {0, 0, 0};
    t->smallWork->As<DroppedRingWork>()->countdown = 1000.0f;
    return t;
}

TEST_F(RingTest, AScatteredRingTurnsDownhillOnSteepGround) {
    // The ground's up vector is (0, 1, 0) turned about X, then Z; below 0.7
    // the yaw becomes the heading of the step (0, 1, 0.3) turned the same way.
    const float kPi = 3.14159265f;
    struct Case {
        int32_t angleX, angleZ;
        bool turns;
    } cases[] = {{0, 0, false}, {0x1000, 0, false}, {0, 0x1C00, false}, {0, 0x3000, true}, {0, -0x3000, true},
                 {0x3000, 0x1000, true}};
    for (const Case& c : cases) {
        Task* r = FlyingRing(0, 50, 0);
        r->work->rotation.x = c.angleX;
        r->work->rotation.z = c.angleZ;
        RunAllTasks();
        const float ax = c.angleX * 2 * kPi / 65536, az = c.angleZ * 2 * kPi / 65536;
        // (0, 1, 0.3) turned about X ...
        const float y1 = std::cos(ax) - 0.3f * std::sin(ax), z1 = std::sin(ax) + 0.3f * std::cos(ax);
        // ... then about Z.
        const float x2 = -y1 * std::sin(az);
        const int32_t heading = land::RadiansToAngle(std::atan2(x2, z1));
        if (c.turns) {
            EXPECT_NEAR(r->work->rotation.y, heading, 4) << c.angleX << " " << c.angleZ;
            EXPECT_NE(r->work->rotation.y, 0);
        } else {
            EXPECT_EQ(r->work->rotation.y, 0) << c.angleX << " " << c.angleZ;
        }
        DestroyTask(r);
    }
}

TEST_F(RingTest, AScatteredRingSettlesWithAShortSlide) {
    Task* r = FlyingRing(10, 50, 20);
    r->work->rotation.y = 0x4000;  // step (0.3, 0.3 cos 90) along +x
    r->work->workFloatB = 0.19f;   // the speed factor is spent
    RunAllTasks();
    EXPECT_EQ(r->work->mode, 2);
    EXPECT_NEAR(r->work->workFloatA, 1.08f, 1e-6f);
    EXPECT_NEAR(r->work->position.x, 10.0f + 0.3f * 0.3f / 1.08f, 1e-5f);
    EXPECT_NEAR(r->work->position.z, 20.0f, 1e-5f);
    EXPECT_EQ(r->work->scale.x, 0.0f);
    EXPECT_EQ(r->work->scale.z, 0.0f);
}

TEST_F(RingTest, AScatteredRingIsTouchedWhereItIsDrawn) {
    // The ring is drawn 3.44 above its position; a small body touching that
    // point from above takes it, one that misses it by as much below does not.
    struct Case {
        float bodyY;
        bool taken;
    } cases[] = {{3.44f + 5.5f, true}, {-5.5f, false}};
    for (const Case& c : cases) {
        SetUp();
        TaskWork* p0 = PlacePlayer0(0, c.bodyY, 0);
        static const CollisionEntry body = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 1.0f, 0, 0, 0, {0, 0, 0}};
        ASSERT_NE(InitCollision(player0, &body, 1, 0), 0u);
        Task* r = FlyingRing(0, 0, 0);
        r->work->position = {0, 0, 0};
        r->work->workFloatB = 0.1f;  // settles on the next pass
        RunAllTasks();
        ASSERT_EQ(r->work->mode, 2);
        r->work->position = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            RegisterCollision(p0);
            RunAllTasks();
            RunCollisionChecks();
        }
        RunAllTasks();
        EXPECT_EQ(GetRings() == 1, c.taken) << c.bodyY;
        DestroyAllTasks();
    }
}

TEST(RestartRecord, UsedInTheSameActOnly) {
    CurrentLevel = 1;
    CurrentAct = 0;
    const Vec3 at = {5, 6, 7};
    const int32_t angles[3] = {1, 2, 3};
    SetRestartPoint(&at, angles);
    EXPECT_EQ(GetRestartPointIfSameAct(), 1u);
    Vec3 out;
    int32_t outAngles[3];
    AddRings(12);
    GetRestartPoint(&out, outAngles);
    EXPECT_FLOAT_EQ(out.y, 6.0f);
    EXPECT_EQ(outAngles[2], 3);
    EXPECT_EQ(GetRings(), 0);
    CurrentAct = 1;
    EXPECT_EQ(GetRestartPointIfSameAct(), 0u);
    CurrentAct = 0;
    EXPECT_EQ(GetRestartPointIfSameAct(), 0u); // cleared by the other act
}

} // namespace
