// The volcano's props, lamps, machines and mechanisms: the collision a
// placement's parameters give, the rock formation's collapse, the swinging
// machines' rhythm, the lamps' glow, the lid, the rocking bridge and the
// grass of act 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/draw/late_draw.h"
#include "core/flow/game_state.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "objects/ground_query.h"
#include "objects/object_system.h"
#include "objects/path.h"
#include "objects/set_status.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/cindrel/creatures.h"
#include "stages/cindrel/lights.h"
#include "stages/cindrel/mechanisms.h"
#include "stages/cindrel/pulley.h"
#include "stages/cindrel/rocks.h"
#include "stages/cindrel/scenery.h"
#include "stages/cindrel/stage_data.h"
#include "stages/cindrel/swinging.h"
#include "tests/player/land_fixture.h"
#include "tests/stages/stage_object_fixture.h"

namespace {

class CindrelKindsTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        BindCindrelStageData();
        CurrentLevel = Level::Cindrel;
        CurrentAct = 0;
        CurrentCharacter = Character::Zibex;
        player_->work->objectWord = Character::Zibex << 8;
        player_->work->position = {0.0f, 0.0f, 0.0f};
        // A body where the player stands: what the kinds look for.
        CollisionEntry body{};
        body.shape = kShapeSphere;
        body.a = 5.0f;
        InitCollision(player_, &body, 1, 0);
        StopAllSounds();
    }
    void TearDown() override {
        StageObjectTest::TearDown();
        CurrentCharacter = Character::Zibex;
    }
    void Play(int character) {
        CurrentCharacter = static_cast<uint16_t>(character);
        player_->work->objectWord = static_cast<uint32_t>(character) << 8;
    }
    // A placed object as the set manager hands it over: its parameters, and
    // a placement whose range keeps it alive over the whole test.
    Task* Placed(TaskFunc main, Vec3 at, Vec3 parameters, uint8_t blocks = kTaskWork) {
        Task* t = CreateTask(blocks, 3, main);
        t->work->position = at;
        t->work->scale = parameters;
        SetStatusEntry& status = statuses_[used_++ % kStatuses];
        status = {};
        status.flags = kSetStatusAlive;
        status.rangeSq = 4000000.0f;
        status.task = t;
        t->status = &status;
        return t;
    }
    static constexpr int kStatuses = 16;
    SetStatusEntry statuses_[kStatuses]{};
    int used_ = 0;
    static void Run(Task* t, int passes) {
        for (int i = 0; i < passes; ++i) t->exec(t);
    }
    static bool SoundPosted(int32_t sound) {
        for (const SoundEffectSlot& s : SoundEffectSlots)
            if (s.sound == sound && s.framesLeft != 0) return true;
        return false;
    }
};

// ---- props ----

// A scaled fence is collided at (parameter + 1) per axis, and its shapes
// come from the table each time its main runs, so they never grow twice;
// a pipe scales its shapes once and keeps them.
TEST_F(CindrelKindsTest, PropCollisionFollowsItsParametersOnEveryPass) {
    struct Case {
        TaskFunc main;
        Vec3 parameters;
        Vec3 centre;
        float a, b, c;
    };
    const Case cases[] = {
        {CindrelPropMain<kPropSaku>, {1.0f, 0.0f, 0.0f}, {20.0f, 0.0f, 0.0f}, 100.0f, 10.0f, 5.0f},
        {CindrelPropMain<kPropSaku>, {-3.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f, 10.0f, 5.0f}, // below -1 is -1
        {CindrelPropMain<kPropPipeBox>, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, 20.0f, 42.0f, 12.0f},
        {CindrelPropMain<kPropPipeI>, {1.0f, 1.0f, 1.0f}, {0.0f, 36.0f, 0.0f}, 6.0f, 36.0f, 0.0f},
        {CindrelPropMain<kPropTree1>, {0.0f, 0.0f, 0.0f}, {-0.18f, 4.375f, -0.03f}, 1.4f, 17.5f, 5.0f},
    };
    // Without the stage's texture list loaded the main runs again every pass.
    TexList* saved = StageObjectTexlists[0];
    StageObjectTexlists[0] = nullptr;
    for (const Case& c : cases) {
        Task* t = Placed(c.main, {0.0f, 0.0f, 0.0f}, c.parameters);
        for (int pass = 0; pass < 3; ++pass) t->exec(t);
        ASSERT_NE(t->work->collision, nullptr);
        const CollisionEntry& e = t->work->collision->entries[0];
        EXPECT_FLOAT_EQ(e.centre.x, c.centre.x);
        EXPECT_FLOAT_EQ(e.centre.y, c.centre.y);
        EXPECT_FLOAT_EQ(e.centre.z, c.centre.z);
        EXPECT_FLOAT_EQ(e.a, c.a);
        EXPECT_FLOAT_EQ(e.b, c.b);
        if (c.main != CindrelPropMain<kPropPipeI>) EXPECT_FLOAT_EQ(e.c, c.c);
        DestroyTask(t);
    }
    StageObjectTexlists[0] = saved;
}

TEST_F(CindrelKindsTest, ExRockTakesItselfOutAndLeavesItsPlacementFree) {
    Task* t = Placed(ExRockMain, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    t->status->flags = kSetStatusAlive | kSetStatusLoaded | kSetStatusCleared;
    ExRockMain(t);
    EXPECT_EQ(t->status->flags, kSetStatusCleared);
    EXPECT_EQ(t->exec, DestroyTask);
    EXPECT_EQ(t->display, nullptr);
    EXPECT_EQ(t->work->collision, nullptr);
}

// ---- the rock formation ----

TEST_F(CindrelKindsTest, FormationCollapsesWithinItsTriggerAndSinksOverItsAction) {
    // sy 0 means a trigger radius of 500.
    Task* near = Placed(DekaMain, {499.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, kTaskWork | kTaskExtWork);
    Task* far = Placed(DekaMain, {0.0f, 0.0f, 501.0f}, {0.0f, 0.0f, 0.0f}, kTaskWork | kTaskExtWork);
    DekaMain(near);
    DekaMain(far);
    EXPECT_FLOAT_EQ(near->work->scale.y, 500.0f);
    DekaMain(near);
    DekaMain(far);
    EXPECT_EQ(near->work->mode, 2);
    EXPECT_EQ(far->work->mode, 1);
    EXPECT_TRUE(SoundPosted(124));
    ASSERT_NE(near->work->objectPtr, nullptr);
    // Its collision starts 60 above the rock and sinks with it.
    const auto* node = static_cast<const ObjectNode*>(near->work->objectPtr);
    EXPECT_FLOAT_EQ(node->position.y, 60.0f);
    int landed = -1;
    StopAllSounds();
    for (int pass = 1; pass <= 240; ++pass) {
        DekaMain(near);
        if (landed < 0 && SoundPosted(128)) landed = pass;
    }
    // The landing sound at progress 54 (108 passes at 0.5), 20 passes after
    // the smoke at 44.
    EXPECT_EQ(landed, 108);
    EXPECT_EQ(near->work->mode, 3);
    node = static_cast<const ObjectNode*>(near->work->objectPtr);
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(node->position.y, 0.0f);
}

TEST_F(CindrelKindsTest, FormationWaitsForQ702sDynamiteNotForHim) {
    Play(Character::Q702);
    Task* t = Placed(DekaMain, {10.0f, 0.0f, 0.0f}, {7.0f, 0.0f, 0.0f}, kTaskWork | kTaskExtWork);
    Run(t, 30);
    EXPECT_EQ(t->work->mode, 1) << "no dynamite of id 7 is armed";
}

// ---- the swinging machines ----

// The paddle waits 12 passes and fires its rockets in three phases of 12,
// 22 and 4 passes; it then swings, rests 52 passes at the top and sinks.
TEST_F(CindrelKindsTest, PaddleFiresItsRocketsThenSwingsOverTheTopAndSinksBack) {
    Task* t = Placed(PaddleMain, {0.0f, 0.0f, 0.0f}, {4.0f, 200.0f, 2.0f}, kTaskMotionWork | kTaskWork);
    PaddleMain(t); // pass 1
    int swing = -1, top = -1, sink = -1;
    for (int pass = 2; pass <= 400 && sink < 0; ++pass) {
        t->exec(t);
        if (swing < 0 && t->work->mode == kPaddleSwing) swing = pass;
        if (top < 0 && t->work->mode == kPaddleTop) top = pass;
        if (sink < 0 && t->work->mode == kPaddleSink) sink = pass;
    }
    EXPECT_EQ(swing, 12 + 12 + 22 + 4);
    ASSERT_GT(top, swing);
    EXPECT_FLOAT_EQ(SwingAngle(t), kPaddleHighest);
    EXPECT_EQ(sink - top, 52);
    // The paddle shape rolls with it.
    EXPECT_EQ(t->work->collision->entries[0].rotation[2], 32768);
}

TEST_F(CindrelKindsTest, HammerFallsWithItsFullAccelerationButACappedPull) {
    // sy 8: the speed gains 8 a pass, the pull k stays 5.
    Task* t = Placed(HammerMain, {0.0f, 0.0f, 0.0f}, {1.0f, 8.0f, 40.0f}, kTaskMotionWork | kTaskWork);
    HammerMain(t);
    const float a0 = kHammerRaised;
    const float expected = a0 - (kvCos(static_cast<int32_t>(a0)) * 8.0f + kvSin(static_cast<int32_t>(a0)) * 5.0f);
    EXPECT_FLOAT_EQ(SwingAngle(t), expected);
    EXPECT_FLOAT_EQ(t->work->workFloatA, 8.0f);
}

TEST_F(CindrelKindsTest, HammerWithoutRiseSpeedNeverRisesAfterItsStrike) {
    Task* t = Placed(HammerMain, {0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 0.0f}, kTaskMotionWork | kTaskWork);
    HammerMain(t);
    int struck = -1;
    for (int pass = 0; pass < 600; ++pass) {
        t->exec(t);
        if (struck < 0 && t->work->mode == kHammerDown) struck = pass;
    }
    ASSERT_GE(struck, 0) << "it never struck";
    EXPECT_EQ(t->work->mode, kHammerRising);
    EXPECT_FLOAT_EQ(SwingAngle(t), 0.0f);
    // The strike sphere hurts while the head is down.
    ASSERT_NE(t->firstChild, nullptr);
    EXPECT_EQ(t->firstChild->work->collision->entries[0].push & 0x07, 0x07);
}

// A player standing where the hammer comes down is hurt by its falling
// head: its strike sphere's per-frame flags carry the damage level and the
// kinds it can hurt, which the collision pass reads. The hammer is turned
// four ways about its post, the player under its head each time.
class FallingHammerTest : public CindrelKindsTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(FallingHammerTest, HurtsAPlayerUnderIt) {
    const int32_t yaw = GetParam();
    CollisionEntry body{};
    body.shape = kShapeSphere;
    body.flags = kEntryDamageable;
    body.a = 5.0f;
    FreeCollision(player_->work);
    InitCollision(player_, &body, 1, 0);
    // The head strikes at (0, -32, -102) from the post, turned by the yaw.
    const Vec3 post{102.0f * kvSin(yaw), 32.0f, 102.0f * kvCos(yaw)};
    Task* t = Placed(HammerMain, post, {1.0f, 2.0f, 0.0f}, kTaskMotionWork | kTaskWork);
    t->work->rotation.y = yaw;
    HammerMain(t);
    bool hurt = false;
    for (int pass = 0; pass < 200 && t->work->mode == kHammerFalling; ++pass) {
        ResetCollisionLists(); // a frame's lists
        t->exec(t);
        RegisterCollision(player_->work);
        RunCollisionChecks();
        hurt |= (player_->work->flags & kWorkDamaged) != 0;
    }
    EXPECT_TRUE(hurt) << "the head came down on him unfelt";
}

INSTANTIATE_TEST_SUITE_P(FourWays, FallingHammerTest, ::testing::Values(0x0000, 0x4000, 0x8000, 0xC000));

// The hammer's shadow lies on the ground under its head's shadow point, as
// the drawn hammer carries that point, through the fall, the rest and the
// rise; it shrinks with the point's height and sorts before the ordinary
// entries. The extra logic passes of a slow frame queue none.
TEST_F(CindrelKindsTest, HammerShadowFollowsTheHeadOnTheGroundBelow) {
    LandBuilder land;
    land.Piece(land.Node(land.FloorQuad(-600.0f, -600.0f, 600.0f, 600.0f, 0.0f)), kLandSolid);
    ResetLandState();
    ResetGroundCollisionCache();
    LandManager.current = land.Table();
    LandManager.collisionSwitch = 1;
    TaskWork camera{};
    CameraView = &camera;
    UpdateGroundCollisionCache();
    InitLateDraw();
    struct Case {
        float sx;
        int32_t yaw;
    } cases[] = {{1.0f, 0}, {1.5f, 0x4000}, {1.2f, 0x2000}};
    for (const Case& c : cases) {
        // Standing so that its head stops 10 above the ground.
        const Vec3 at{40.0f, 50.0f * c.sx + 10.0f, -30.0f};
        Task* t = Placed(HammerMain, at, {c.sx, 2.0f, 300.0f}, kTaskMotionWork | kTaskWork);
        t->work->rotation.y = c.yaw;
        bool rested = false;
        for (int pass = 0; pass < 160; ++pass) {
            ResetLateDraw();
            kvLoadIdentity(nullptr);
            kvTranslate(nullptr, 0.0f, 0.0f, 1000.0f); // the camera stands 1000 back
            if (pass == 0) HammerMain(t); else t->exec(t);
            rested |= t->work->mode == kHammerDown;
            // Where the drawn hammer puts its head's shadow point (0, -50, -104).
            Matrix m;
            kvLoadIdentity(&m);
            kvTranslate(&m, at.x, at.y, at.z);
            if (c.yaw) kvRotateY(&m, c.yaw);
            kvScale(&m, c.sx, c.sx, c.sx);
            kvRotateX(&m, static_cast<int32_t>(SwingAngle(t)));
            const Vec3 local{0.0f, -50.0f, -104.0f};
            Vec3 head{};
            kvTransformPoint(&m, &local, &head);
            const float ground = 0.1f;
            const float s = 6.0f * c.sx / ((head.y - ground) * 0.03f + 1.0f);
            int shadows = 0;
            for (int32_t b = 0; b < kLateBucketCount; ++b) {
                for (const LateDrawEntry* e = LateBucketFirst(b); e; e = e->next) {
                    if ((e->kind & kLateKindMask) != kLateModel) continue;
                    const auto* entry = static_cast<const LateModelEntry*>(e);
                    if (entry->model != &DropShadowModel) continue;
                    ++shadows;
                    EXPECT_EQ(b, 2) << pass;
                    EXPECT_NEAR(entry->matrix.m[12], head.x, 0.05f) << c.sx << " pass " << pass;
                    EXPECT_NEAR(entry->matrix.m[13], ground, 1e-3f) << c.sx << " pass " << pass;
                    EXPECT_NEAR(entry->matrix.m[14], head.z + 1000.0f, 0.05f) << c.sx << " pass " << pass;
                    EXPECT_NEAR(entry->matrix.m[0], s, 1e-4f) << c.sx << " pass " << pass;
                    EXPECT_NEAR(entry->matrix.m[5], s, 1e-4f) << c.sx << " pass " << pass;
                    EXPECT_NEAR(entry->matrix.m[10], s, 1e-4f) << c.sx << " pass " << pass;
                }
            }
            ASSERT_EQ(shadows, 1) << c.sx << " pass " << pass;
        }
        EXPECT_TRUE(rested) << "the hammer never struck";
        // A logic pass that does not draw queues no shadow.
        ResetLateDraw();
        LogicPassesLeft = 1;
        t->exec(t);
        LogicPassesLeft = 0;
        for (int32_t b = 0; b < kLateBucketCount; ++b) EXPECT_EQ(LateBucketFirst(b), nullptr) << b;
        DestroyTask(t);
    }
    ReleaseLateDraw();
    CameraView = nullptr;
    ResetLandState();
    ResetGroundCollisionCache();
}

// ---- lamps, graves ----

TEST_F(CindrelKindsTest, LampGlowDefaultsToOrangeAndFacesTheCamera) {
    const LampGlow plain = LampGlowOf({0.0f, 0.0f, 0.0f}, 0);
    EXPECT_FLOAT_EQ(plain.r, 0.7f);
    EXPECT_FLOAT_EQ(plain.g, 0.3f);
    EXPECT_FLOAT_EQ(plain.b, 0.0f);
    EXPECT_FLOAT_EQ(plain.size, 3.2f);
    const LampGlow blue = LampGlowOf({0.2f, 0.6f, 1.0f}, 40);
    EXPECT_FLOAT_EQ(blue.b, 1.0f);
    EXPECT_FLOAT_EQ(blue.size, 4.0f);
    EXPECT_FLOAT_EQ(LampGlowFactor(-0.1f), 0.0f);
    EXPECT_LT(LampGlowFactor(0.25f), 0.0f);
    EXPECT_FLOAT_EQ(LampGlowFactor(1.0f), 1.0f);
}

TEST_F(CindrelKindsTest, GraveBelowSizeZeroKeepsItsTableShape) {
    Task* small = Placed(GraveMain, {0.0f, 0.0f, 0.0f}, {-3.0f, 0.0f, 0.0f});
    Task* big = Placed(GraveMain, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    GraveMain(small);
    GraveMain(big);
    EXPECT_FLOAT_EQ(small->work->scale.x, 0.0f);
    EXPECT_FLOAT_EQ(small->work->collision->entries[0].a, 6.0f);
    EXPECT_FLOAT_EQ(small->work->collision->entries[0].centre.y, 8.0f);
    EXPECT_FLOAT_EQ(big->work->collision->entries[0].a, 12.0f);
    EXPECT_FLOAT_EQ(big->work->collision->entries[0].b, 10.0f);
}

// ---- mechanisms ----

TEST_F(CindrelKindsTest, LidOpensForAnyoneButBrakklodAndItsHalvesSlideEighteen) {
    for (const int character : {Character::Zibex, Character::Brakklod}) {
        SCOPED_TRACE(character);
        Play(character);
        Task* lid = Placed(LidMain, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, kTaskWork | kTaskExtWork);
        LidMain(lid);
        LidMain(lid); // the halves set up
        ASSERT_NE(lid->firstChild, nullptr);
        ASSERT_NE(lid->firstChild->next, nullptr);
        lid->work->collision->flags |= kCollisionHit;
        LidMain(lid);
        lid->work->collision->flags &= static_cast<uint16_t>(~kCollisionHit);
        for (int pass = 0; pass < 200; ++pass) LidMain(lid);
        if (character == Character::Brakklod) {
            EXPECT_EQ(lid->work->mode, 1);
        } else {
            EXPECT_EQ(lid->work->mode, 3);
            float moved[2] = {0.0f, 0.0f};
            for (Task* h = lid->firstChild; h != nullptr; h = h->next) moved[h->work->subMode] = h->work->position.z;
            EXPECT_NEAR(moved[0], 18.0f, 0.05f);
            EXPECT_NEAR(moved[1], -18.0f, 0.05f);
        }
        DestroyTask(lid);
    }
}

TEST_F(CindrelKindsTest, RockingBridgeTakes35PassesForItsFirstHalfSwingThen69) {
    Task* t = Placed(HagoMain, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, kTaskWork | kTaskExtWork);
    HagoMain(t); // pass 1
    int first = -1, second = -1;
    for (int pass = 2; pass <= 200 && second < 0; ++pass) {
        t->exec(t);
        if (first < 0 && t->work->mode == 1) first = pass;
        if (first > 0 && second < 0 && t->work->mode == 0) second = pass;
    }
    EXPECT_EQ(first, 35);
    EXPECT_EQ(second - first, 69);
}

TEST_F(CindrelKindsTest, MountainGrassSwaysOnlyInActTwo) {
    for (const int act : {0, 2}) {
        SCOPED_TRACE(act);
        CurrentAct = static_cast<int16_t>(act);
        Task* t = Placed(MountainGrassMain, {200.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, kTaskMotionWork | kTaskWork);
        for (int pass = 0; pass < 11; ++pass) t->exec(t);
        if (act == 0) {
            EXPECT_EQ(t->work->mode, 0);
            EXPECT_EQ(t->display, nullptr);
        } else {
            // A player standing still anywhere sways it by 0.1 a pass.
            EXPECT_NEAR(t->work->objectFloat, 1.0f, 1e-4f);
        }
        DestroyTask(t);
    }
}

// Each bridge's record holds its length and sag and the plank groups of
// its mesh, and the floating piece accepts it: its planks are built.
TEST_F(CindrelKindsTest, SuspensionBridgesBuildTheirPlanksFromTheirRecords) {
    const TaskFunc mains[kCindrelBridges] = {SuspensionBridgeMain<0>, SuspensionBridgeMain<1>, SuspensionBridgeMain<2>,
                                             SuspensionBridgeMain<3>};
    const struct {
        float length, sag;
        uint16_t points;
    } rows[kCindrelBridges] = {{182.726f, -30.0f, 132}, {194.549f, -50.0f, 140}, {176.81f, -50.0f, 128},
                               {159.07f, -50.0f, 116}};
    for (int i = 0; i < kCindrelBridges; ++i) {
        SCOPED_TRACE(i);
        const BridgeData& b = CindrelBridges[i];
        EXPECT_FLOAT_EQ(b.length, rows[i].length);
        EXPECT_FLOAT_EQ(b.box[2], rows[i].sag);
        EXPECT_EQ(b.lastPlank[3], rows[i].points - 1);
        EXPECT_EQ(b.secondLastPlank[0], rows[i].points - 8);
        EXPECT_EQ(b.params, &CindrelBridgeTuning);
        Task* t = Placed(mains[i], {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, kTaskWork | kTaskExtWork);
        t->exec(t);
        EXPECT_EQ(BridgeDataOf(t->work), &b);
        EXPECT_NE(BridgePlanks(t->work), nullptr);
        DestroyTask(t);
    }
}

// ---- bats ----

constexpr uint8_t kBatBlocks = kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork;

// A bat looks for players on every tenth pass only: one who comes near
// between two looks wakes it at the next look, not before.
TEST_F(CindrelKindsTest, BatWakesOnlyWhenItLooksOnEveryTenthPass) {
    player_->work->position = {500.0f, 0.0f, 0.0f};
    Task* bat = Placed(BatMain, {0.0f, 60.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, kBatBlocks);
    BatMain(bat); // set-up
    BatMain(bat); // its first look, at pass count 0: nobody near
    ASSERT_EQ(bat->work->mode, kBatHanging);
    player_->work->position = {0.0f, 30.0f, 0.0f};
    int woke = -1;
    for (int look = 1; look <= 12 && woke < 0; ++look) {
        BatMain(bat);
        if (bat->work->mode == kBatFlying) woke = look;
    }
    EXPECT_EQ(woke, 10);
    EXPECT_TRUE(SoundPosted(kBatSound));
}

// With no return target chosen yet, a flying bat heads for the world
// origin, and turns home on the first look that finds it 100 from its roost.
TEST_F(CindrelKindsTest, WokenBatFliesTowardTheOriginUntilFarFromItsRoost) {
    const Vec3 roost{300.0f, 60.0f, 0.0f};
    player_->work->position = {300.0f, 30.0f, 0.0f};
    Task* bat = Placed(BatMain, roost, {0.0f, 0.0f, 0.0f}, kBatBlocks);
    BatMain(bat);
    BatMain(bat);
    ASSERT_EQ(bat->work->mode, kBatFlying);
    BatMain(bat);
    EXPECT_LT(bat->work->position.x, 200.0f) << "half way toward the origin in one step";
    int home = -1;
    for (int pass = 0; pass < 12 && home < 0; ++pass) {
        BatMain(bat);
        if (bat->work->mode == kBatReturning) home = pass;
    }
    ASSERT_GE(home, 0);
    const BatRecord* b = BatRecordOf(bat);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->passes % 10, 1u) << "it turned on a look";
    EXPECT_NEAR(b->target.x, roost.x, 5.0f);
    EXPECT_LE(b->target.y, roost.y);
    EXPECT_GE(b->target.y, roost.y - 10.0f);
}

// A thread spider over a floor 50 below it stops between 30 and 40 below
// its start; over a deeper floor, between 40 and 80 below.
TEST_F(CindrelKindsTest, ThreadSpiderStopsAboveTheFloorItHangsOver) {
    for (const float r : {0.0f, 0.5f, 0.9999f}) {
        SCOPED_TRACE(r);
        const float near = ThreadSpiderBottom(100.0f, 50.0f, r);
        EXPECT_LE(near, 70.0f);
        EXPECT_GT(near, 60.0f - 1e-3f);
        const float deep = ThreadSpiderBottom(100.0f, 500.0f, r);
        EXPECT_LE(deep, 60.0f);
        EXPECT_GT(deep, 20.0f - 1e-3f);
    }
    EXPECT_FLOAT_EQ(ThreadSpiderBottom(100.0f, 50.0f, 0.0f), 70.0f);
    EXPECT_FLOAT_EQ(ThreadSpiderBottom(100.0f, 500.0f, 0.0f), 20.0f);
}

// Placed with no ground below, a thread spider hangs where it was placed
// and climbs only between its top and its bottom.
TEST_F(CindrelKindsTest, ThreadSpiderClimbsWithinItsRun) {
    Task* t = Placed(ThreadSpiderMain, {0.0f, 100.0f, 0.0f}, {0.0f, 0.0f, 60.0f}, kTaskWork | kTaskSmallWork);
    t->exec(t);
    const float top = t->work->scale.y;
    EXPECT_FLOAT_EQ(top, 100.0f - 0.06f * 23.5f);
    EXPECT_FLOAT_EQ(ThreadSpiderOf(t)->bottom, 60.0f);
    float low = top, high = top;
    for (int pass = 0; pass < 2000; ++pass) {
        t->exec(t);
        low = std::min(low, t->work->position.y);
        high = std::max(high, t->work->position.y);
    }
    EXPECT_LT(low, top) << "it moved";
    EXPECT_GT(low, 60.0f);
    EXPECT_LE(high, top);
}

// ---- the pulley ride ----

class PulleyTest : public CindrelKindsTest {
protected:
    void SetUp() override {
        CindrelKindsTest::SetUp();
        // Player 0 as the game keeps him: his work, motion record and player record.
        Task* body = player_;
        player_ = CreateTask(kTaskMotionWork | kTaskWork, 1, NullFunction);
        CollisionEntry shape{};
        shape.shape = kShapeSphere;
        shape.a = 5.0f;
        InitCollision(player_, &shape, 1, 0);
        DestroyTask(body);
        PlayerTasks[0] = player_;
        PlayerTaskWorks[0] = player_->work;
        PlayerMotionWorks[0] = player_->motionWork;
        pw_ = std::make_unique<PlayerWork>();
        PlayerWorks[0] = pw_.get();
        PlayerMotion(player_->motionWork)->player = pw_.get();
        player_->work->position = {0.0f, 500.0f, 0.0f};
        // A cable of two 400-unit segments running down along +z.
        points_[0] = {0, 0, 400.0f, 0.0f, 300.0f, 0.0f};
        points_[1] = {0, 0, 400.0f, 0.0f, 300.0f, 400.0f};
        points_[2] = {0, 0, 0.0f, 0.0f, 300.0f, 800.0f};
        cable_ = {kPathOpen, 0, 3, 800.0f, points_, PulleyMain};
    }
    void TearDown() override {
        CindrelKindsTest::TearDown();
        PlayerWorks[0] = nullptr;
        PlayerMotionWorks[0] = nullptr;
    }
    // The pulley as the path system starts it for act 0.
    Task* Pulley() {
        Task* t = CreateTask(kTaskWork, 2, PulleyMain);
        t->work->workPtrB = &cable_;
        t->work->workWordA = static_cast<uint32_t>(Level::Cindrel << 8 | 0);
        PulleyMain(t);
        return t;
    }
    static void Grab(Task* t) {
        t->work->collision->flags |= kCollisionHit;
        t->exec(t);
        t->work->collision->flags &= static_cast<uint16_t>(~kCollisionHit);
    }
    PathPoint points_[3];
    PathData cable_{};
    std::unique_ptr<PlayerWork> pw_;
};

TEST_F(PulleyTest, RideRunsEightAPassAndHangsTheRiderBelowTheSag) {
    Task* t = Pulley();
    ASSERT_EQ(t->work->mode, kPulleyWaiting);
    EXPECT_FLOAT_EQ(t->work->position.z, 0.0f);
    Grab(t);
    ASSERT_EQ(t->work->mode, kPulleyRiding);
    // The ride distance grows by 8 a pass; each pass places the pulley 8
    // behind it, so at distance 208 it stands at 200, the middle of the
    // first 400-unit segment, sagging 40.
    while (t->work->objectFloat < 208.0f) t->exec(t);
    ASSERT_FLOAT_EQ(t->work->objectFloat, 208.0f);
    t->exec(t);
    EXPECT_FLOAT_EQ(t->work->scale.y, 40.0f);
    EXPECT_FLOAT_EQ(player_->work->position.z, 200.0f);
    EXPECT_FLOAT_EQ(player_->work->position.y, 300.0f - 40.0f - 15.5f);
    EXPECT_FLOAT_EQ(PulleySag(200.0f, 400.0f), 40.0f);
    EXPECT_FLOAT_EQ(PulleySag(0.0f, 400.0f), 0.0f);
    // It rests where it started: only the ride moves.
    EXPECT_FLOAT_EQ(t->work->position.z, 0.0f);
}

TEST_F(PulleyTest, AtTheEndTheRiderLetsGoWithAPushForwardAndUp) {
    Task* t = Pulley();
    Grab(t);
    player_->work->rotation.y = 0x4000;
    int passes = 0;
    while (t->work->mode == kPulleyRiding && passes < 200) {
        t->exec(t);
        // The ride sets his heading; hold it where the test wants it.
        player_->work->rotation.y = 0x4000;
        ++passes;
    }
    EXPECT_EQ(t->work->mode, kPulleyAtEnd);
    EXPECT_EQ(passes, 101) << "the first distance past the cable's 800 units, at 8 a pass";
    const Vec3 v = PlayerMotion(player_->motionWork)->velocity;
    EXPECT_NEAR(v.x, 2.2f * kvCos(-0x4000), 1e-5f);
    EXPECT_NEAR(v.z, -2.2f * kvSin(-0x4000), 1e-5f);
    EXPECT_FLOAT_EQ(v.y, 1.0f);
    EXPECT_EQ(t->work->spareByteB, 1) << "the last segment";
}

TEST_F(PulleyTest, APulleyOfAnotherActIsFreedAtOnce) {
    Task* t = Pulley();
    CurrentAct = 1;
    t->exec(t);
    EXPECT_EQ(t->exec, DestroyTask);
}

} // namespace
