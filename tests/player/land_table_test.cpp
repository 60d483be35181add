#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>
#include <string>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/ids.h"
#include "platform/kv/texture_manager.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"
#include "tests/player/land_fixture.h"

namespace {

struct TextureCalls {
    int loads = 0;
    int packs = 0;
    int releases = 0;
};
TextureCalls Calls;

int32_t countLoad(TexList*) { return ++Calls.loads, 0; }
void countPack(const char*, TexList*) { ++Calls.packs; }
void countRelease(TexList*) { ++Calls.releases; }

class LandTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = LandTextures;
        LandTextures = {countLoad, countPack, countRelease};
        Calls = {};
        std::memset(LandTableSlots, 0, sizeof LandTableSlots);
    }
    void TearDown() override {
        LandTextures = saved_;
        std::memset(LandTableSlots, 0, sizeof LandTableSlots);
        LandGroupMask = 0;
    }
    LandTextureServices saved_{};
    LandWorld world_;
    LandBuilder b_;
};

TEST_F(LandTableTest, TwoLoadsLoadTexturesOnceAndTheSecondReleaseFreesThem) {
    TexList list{};
    struct Case {
        uint16_t flags;
        const char* pack;
        int loads, packs;
    } cases[] = {
        {kLandTableTexlist, nullptr, 1, 0},
        {kLandTablePack, "STG", 0, 1},
    };
    for (const Case& c : cases) {
        Calls = {};
        LandTable t{};
        t.tableFlags = c.flags;
        t.texPackName = c.pack;
        t.texlist = &list;
        LandTableSlots[3 * 8 + 1] = &t;
        LoadLandTable(3, 1);
        LoadLandTable(3, 1);
        EXPECT_EQ(Calls.loads, c.loads);
        EXPECT_EQ(Calls.packs, c.packs);
        ReleaseLandTable(3, 1);
        EXPECT_EQ(Calls.releases, 0);
        ReleaseLandTable(3, 1);
        EXPECT_EQ(Calls.releases, 1);
        ReleaseLandTable(3, 1); // nothing left to release
        EXPECT_EQ(Calls.releases, 1);
    }
}

TEST_F(LandTableTest, PackFlagWithoutANameLoadsNothing) {
    LandTable t{};
    t.tableFlags = kLandTablePack | kLandTableAnimated;
    LandTableSlots[5] = &t;
    LoadLandTable(0, 5);
    EXPECT_EQ(Calls.loads + Calls.packs, 0);
    EXPECT_EQ(t.loadCount, 0);
}

// Camera at the origin looking down -z with a far distance of 1000: the
// culling sphere is centred at (0, 0, -500) with radius 500.
TEST_F(LandTableTest, DrawListFollowsDistanceGroupsAndFlags) {
    Model* m = b_.FloorQuad(-5, -5, 5, 5, 0);
    struct Case {
        const char* name;
        Vec3 at;
        uint32_t flags;
        uint32_t group;
        bool listed;
    } cases[] = {
        {"ahead", {0, 0, -400}, kLandDrawable, 0, true},
        {"behind, out of reach", {0, 0, 600}, kLandDrawable, 0, false},
        {"behind but far-clip", {0, 0, 600}, kLandDrawable | kLandFarClip, 0, true},
        {"not drawable", {0, 0, -400}, kLandSolid, 0, false},
        {"group on", {0, 0, -100}, kLandDrawable, 0x4, true},
        {"group off", {0, 0, -100}, kLandDrawable, 0x8, false},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        b_.Piece(b_.Node(m, c.at), c.flags, c.group);
        if (c.listed) expected.push_back(c.name);
    }
    LandTable* t = b_.Table();
    LandManager.current = t;
    LandGroupMask = 0x5;
    kvProjection.farZ = 1000.0f;
    CurrentLevel = 2; // fixed distance
    ListGroundForDrawing();
    std::vector<std::string> listed;
    for (int i = 0; i < LandDrawEntries.count; ++i) listed.push_back(cases[LandDrawEntries.entries[i] - t->entries].name);
    EXPECT_EQ(listed, expected);
    EXPECT_FLOAT_EQ(LandManager.drawDistance, 1000.0f);
}

// The culling centre lies half the draw distance along the view: (0, 0, -D/2)
// turned about x by the pitch first, then about y by the yaw. Looking along
// -x and 22.5 degrees down, the centre is (-461.9, -191.3, 0).
TEST_F(LandTableTest, DrawCentreTurnsByPitchThenYaw) {
    Model* m = b_.FloorQuad(-5, -5, 5, 5, 0);
    struct Case {
        const char* name;
        Vec3 at;
        bool listed;
    } cases[] = {
        {"at the centre", {-462, -191, 0}, true},
        {"below it, near", {-300, -650, 0}, true},   // 486 away; yaw-first would put it 680 away
        {"level, ahead", {-500, 0, 0}, true},         // 192 away
        {"behind", {400, 0, 0}, false},
        {"to the side", {-462, -191, 560}, false},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        b_.Piece(b_.Node(m, c.at), kLandDrawable);
        if (c.listed) expected.push_back(c.name);
    }
    LandTable* t = b_.Table();
    LandManager.current = t;
    kvProjection.farZ = 1000.0f;
    CurrentLevel = 2; // fixed distance
    world_.camera_.rotation.y = 16384;
    world_.camera_.rotation.x = -4096;
    ListGroundForDrawing();
    std::vector<std::string> listed;
    for (int i = 0; i < LandDrawEntries.count; ++i) listed.push_back(cases[LandDrawEntries.entries[i] - t->entries].name);
    EXPECT_EQ(listed, expected);
    world_.camera_.rotation = {0, 0, 0};
}

TEST_F(LandTableTest, AdaptiveDistanceShrinksToItsMinimumAndHoldsAtTwenty) {
    LandManager.current = b_.Table();
    kvProjection.farZ = 1000.0f;
    CurrentLevel = 0; // adaptive
    const int32_t savedDebt = FrameTickDebt;
    FrameTickDebt = 3;
    for (int i = 0; i < 40; ++i) ListGroundForDrawing();
    EXPECT_FLOAT_EQ(LandManager.drawDistance, 200.0f);
    FrameTickDebt = 2;
    for (int i = 0; i < 100; ++i) ListGroundForDrawing();
    EXPECT_FLOAT_EQ(LandManager.drawDistance, 200.0f);
    FrameTickDebt = 0;
    for (int i = 0; i < 200; ++i) ListGroundForDrawing();
    EXPECT_GE(LandManager.drawDistance, 1000.0f);
    EXPECT_EQ(LandManager.adapting, 0);
    FrameTickDebt = savedDebt;
}

TEST_F(LandTableTest, EmptySlotSwitchesLandOffAndChangeActBringsItBack) {
    LandTable* t = b_.Table();
    LandTableSlots[4 * 8 + 1] = t;
    TaskWork manager{};
    manager.mode = 1;
    LandManager.managerWork = &manager;
    LandManager.level = 4;
    LandManager.act = 0;
    ReloadLandTable();
    EXPECT_EQ(LandManager.current, nullptr);
    EXPECT_EQ(LandManager.drawSwitch, 0);
    EXPECT_EQ(LandManager.collisionSwitch, 0);
    const uint16_t savedState = GameState;
    GameState = PlayState::FadeInPlay;
    ChangeLandAct(1);
    EXPECT_EQ(manager.mode, 2);
    ReloadLandTable();
    EXPECT_EQ(LandManager.current, t);
    EXPECT_EQ(LandManager.collisionSwitch, 1);
    GameState = PlayState::FadeInStart; // not in play: ignored
    ChangeLandAct(1);
    EXPECT_EQ(LandManager.act, 1);
    GameState = savedState;
}

TEST_F(LandTableTest, SetCurrentLandTableNeedsTheManager) {
    LandTable* t = b_.Table();
    GroundCandidates.landCount = 3;
    SetCurrentLandTable(t);
    EXPECT_EQ(LandTableSlots[0], nullptr);
    EXPECT_EQ(GroundCandidates.landCount, 3);
    TaskWork manager{};
    manager.mode = 1;
    LandManager.managerWork = &manager;
    SetCurrentLandTable(t);
    EXPECT_EQ(LandTableSlots[0], t);
    EXPECT_EQ(manager.mode, 2);
    EXPECT_EQ(GroundCandidates.landCount, 0);
}

// The land task draws once the camera has run its first full pass (the view
// is not placed before); its display function draws without waiting. Each
// piece is drawn between the stage's clip planes (the far pair for pieces
// seen from anywhere) and the normal pair is set again afterwards; a pair
// the stage never set leaves the planes alone.
TEST_F(LandTableTest, TheTaskWaitsForTheCameraAndTheDisplayDoesNot) {
    Model* m = b_.FloorQuad(-5, -5, 5, 5, 0);
    b_.Piece(b_.Node(m, {0, 0, -100}), kLandDrawable);
    b_.Piece(b_.Node(m, {0, 0, 600}), kLandDrawable | kLandFarClip);
    LandManager.current = b_.Table();
    LandManager.drawSwitch = 1;
    CurrentLevel = 2; // fixed distance
    const int32_t savedPasses = LogicPassesLeft;
    const uint32_t savedStarted = CameraCtrl.started;
    LogicPassesLeft = 0;
    FogEmulationRangeA[0] = -1.0f, FogEmulationRangeA[1] = -2500.0f;
    FogEmulationRangeB[0] = -1.0f, FogEmulationRangeB[1] = -7500.0f;
    struct Step {
        const char* what;
        bool display;
        uint32_t started;
        bool view;
        int listed;
        float farAfter;
    } steps[] = {
        {"task before the camera's first pass", false, 0, true, 0, 1000.0f},
        {"task once the camera has run", false, 1, true, 2, 2500.0f},
        {"display before the camera's first pass", true, 0, true, 2, 2500.0f},
        {"display without a camera view", true, 0, false, 2, 2500.0f},
    };
    for (const Step& s : steps) {
        kvProjection.farZ = 1000.0f;
        CameraCtrl.started = s.started;
        CameraView = s.view ? &world_.camera_ : nullptr;
        LandDrawEntries.count = 0;
        if (s.display) {
            LandManagerDisplay(nullptr);
        } else {
            DrawLandTables();
        }
        EXPECT_EQ(LandDrawEntries.count, s.listed) << s.what;
        EXPECT_FLOAT_EQ(kvProjection.farZ, s.farAfter) << s.what;
    }
    FogEmulationRangeA[0] = FogEmulationRangeA[1] = 0.0f;
    FogEmulationRangeB[0] = FogEmulationRangeB[1] = 0.0f;
    kvProjection.farZ = 1000.0f;
    CameraCtrl.started = 1;
    DrawLandTables();
    EXPECT_EQ(LandDrawEntries.count, 2);
    EXPECT_FLOAT_EQ(kvProjection.farZ, 1000.0f);
    CameraView = &world_.camera_;
    CameraCtrl.started = savedStarted;
    LogicPassesLeft = savedPasses;
}

// The manager's first pass switches the stage fog off before the act's
// table is loaded.
TEST_F(LandTableTest, TheManagersFirstPassSwitchesTheStageFogOff) {
    Task task{};
    TaskWork work{};
    task.work = &work;
    StageFogActive = 1;
    LandManagerTask(&task);
    EXPECT_EQ(StageFogActive, 0);
    EXPECT_EQ(work.mode, 1);
    EXPECT_EQ(task.display, LandManagerDisplay);
}

// Animated pieces step by their frame step and start over before the step
// would pass the last frame; only an animated table advances.
TEST_F(LandTableTest, AnimatedPiecesWrapBeforeTheirLastFrame) {
    LandAnimEntry anim[2] = {{0.0f, 2.0f, 10.0f, nullptr, nullptr, nullptr}, {0.0f, 0.5f, 3.0f, nullptr, nullptr, nullptr}};
    LandTable t{};
    t.animEntries = anim;
    t.animCount = 2;
    LandManager.current = &t;
    AdvanceAnimatedLand();
    EXPECT_EQ(anim[0].frame, 0.0f); // not an animated table
    t.tableFlags = kLandTableAnimated;
    const float first[] = {2, 4, 6, 0, 2};
    const float second[] = {0.5f, 1.0f, 0.0f, 0.5f, 1.0f};
    for (int i = 0; i < 5; ++i) {
        AdvanceAnimatedLand();
        EXPECT_EQ(anim[0].frame, first[i]) << i;
        EXPECT_EQ(anim[1].frame, second[i]) << i;
    }
}

// Drawing the listed pieces: each queued piece as the deferred queue records
// it. The view is the identity, so a piece 100 along +z sorts at depth -100.
class LandDrawTest : public LandTableTest {
protected:
    void SetUp() override {
        LandTableTest::SetUp();
        InitLateDraw();
        FogEmulationRangeA[0] = -1.0f, FogEmulationRangeA[1] = -1000.0f;
        FogEmulationRangeB[0] = -1.0f, FogEmulationRangeB[1] = -5000.0f;
        SetNearFarPlanes(FogEmulationRangeA[0], FogEmulationRangeA[1]);
    }
    void TearDown() override {
        ResetLateDraw();
        FogEmulationRangeA[0] = FogEmulationRangeA[1] = 0.0f;
        FogEmulationRangeB[0] = FogEmulationRangeB[1] = 0.0f;
        CurrentLevel = 1;
        CurrentAct = 0;
        FogEmulationFlags = 0;
        LandTableTest::TearDown();
    }
    struct Queued {
        const Model* model;
        uint8_t kind;
        uint16_t countOrFrame;
        float depth;
    };
    // Lists the pieces in this order and draws them; returns the queued
    // whole models of m (a draw at once may still queue copies of single
    // meshes for sorting).
    std::vector<Queued> Draw(std::initializer_list<LandEntry*> pieces, const Model* m) {
        LandManager.current = b_.Table();
        LandDrawEntries.count = 0;
        for (LandEntry* e : pieces) LandDrawEntries.entries[LandDrawEntries.count++] = e;
        ResetLateDraw();
        DrawLandList();
        std::vector<Queued> out;
        for (int32_t k = 0; k < kLateBucketCount; ++k) {
            for (const LateDrawEntry* e = LateBucketFirst(k); e; e = e->next) {
                if ((e->kind & kLateKindMask) != kLateModel || static_cast<const LateModelEntry*>(e)->model != m)
                    continue;
                out.push_back({static_cast<const LateModelEntry*>(e)->model, e->kind, e->countOrFrame, e->depth});
            }
        }
        return out;
    }
};

// The flags choose at once or queued, the queue flag (1: Z write; 4: light
// set 0; 0: neither) and the depth bias (-38000 for bit 18, -18000 for water
// unless bit 10).
TEST_F(LandDrawTest, QueueFlagsAndDepthBiasesByPieceFlags) {
    enum Queue { kAtOnce, kFlag0, kFlag1, kFlag4 };
    struct Case {
        const char* what;
        uint32_t flags;
        float z;
        float depth;     // queued depth
        Queue queue;
        bool fogWater = false;
    } cases[] = {
        {"plain", 0, 100, 0, kAtOnce},
        {"bit 22", kLandWaterLike, 100, -100, kFlag1},
        {"bit 24", kLandQueueFlag4, 100, -100, kFlag4},
        {"bit 10 counts as 24", kLandQueuedTop, 100, -100, kFlag4},
        {"bit 18", kLandDeepBias, 100, -38100, kFlag1},
        {"bit 18 over water", kLandDeepBias | kLandWater, 100, -38100, kFlag0},
        {"water", kLandWater, 100, -18100, kFlag0},
        {"water with bit 10", kLandWater | kLandQueuedTop, 100, -100, kFlag0},
        {"water, fogged in level 7 act 1", kLandWater, 100, -18100, kFlag1, true},
        {"bit 25 near the camera", kLandNearDirect, 100, 0, kAtOnce},
        {"bit 25 far from it", kLandNearDirect, 130, -130, kFlag1},
        {"bit 25 with 24 far from it", kLandNearDirect | kLandQueueFlag4, 130, -130, kFlag4},
    };
    for (const Case& c : cases) {
        CurrentLevel = c.fogWater ? Level::Vinecrypt : 1;
        CurrentAct = c.fogWater ? 1 : 0;
        FogEmulationFlags = c.fogWater ? kFogEmulationActive : 0;
        b_ = LandBuilder{};
        Model* m = b_.FloorQuad(-5, -5, 5, 5, 0);
        b_.Piece(b_.Node(m, {0, 0, c.z}), kLandDrawable | c.flags);
        const std::vector<Queued> q = Draw({&b_.Table()->entries[0]}, m);
        if (c.queue == kAtOnce) {
            EXPECT_TRUE(q.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(q.size(), 1u) << c.what;
        EXPECT_EQ(q[0].model, m) << c.what;
        EXPECT_FLOAT_EQ(q[0].depth, c.depth) << c.what;
        EXPECT_EQ((q[0].kind & kLateKindZWrite) != 0, c.queue == kFlag1) << c.what;
        EXPECT_EQ((q[0].countOrFrame & kLateCountLightSet0) != 0, c.queue == kFlag4) << c.what;
    }
}

// A far-clip piece is drawn with the far pair and the next piece with the
// normal pair again, in either order; the normal pair stays afterwards.
TEST_F(LandDrawTest, FarPiecesDrawWithTheFarPairAndTheRestWithTheNormalOne) {
    Model* m = b_.FloorQuad(-5, -5, 5, 5, 0);
    // Both 2000 away: beyond the normal far plane (1000), inside the far one (5000).
    b_.Piece(b_.Node(m, {0, 0, 2000}), kLandDrawable | kLandFarClip | kLandWaterLike);
    b_.Piece(b_.Node(m, {0, 0, 2000}), kLandDrawable | kLandWaterLike);
    b_.Piece(b_.Node(m, {0, 0, 500}), kLandDrawable | kLandWaterLike);
    LandEntry* far = &b_.Table()->entries[0];
    LandEntry* plain = far + 1;
    LandEntry* near = far + 2;
    // Drawn from last to first (the table sets no texture list).
    for (auto order : {std::initializer_list<LandEntry*>{plain, far}, {far, plain}, {near, far}}) {
        const std::vector<Queued> q = Draw(order, m);
        const bool withNear = *order.begin() == near;
        ASSERT_EQ(q.size(), withNear ? 2u : 1u);
        for (const Queued& x : q) {
            EXPECT_TRUE(x.depth == -2000.0f || (withNear && x.depth == -500.0f)) << x.depth;
        }
        EXPECT_EQ(FarPlane, -1000.0f);
    }
}

} // namespace
