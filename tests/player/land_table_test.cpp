#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/game_state.h"
#include "core/main_loop.h"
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

TEST_F(LandTableTest, AdaptiveDistanceShrinksToItsMinimumAndHoldsAtTwenty) {
    LandManager.current = b_.Table();
    kvProjection.farZ = 1000.0f;
    CurrentLevel = 0; // adaptive
    const int32_t savedDebt = ExtraPassCount;
    ExtraPassCount = 3;
    for (int i = 0; i < 40; ++i) ListGroundForDrawing();
    EXPECT_FLOAT_EQ(LandManager.drawDistance, 200.0f);
    ExtraPassCount = 2;
    for (int i = 0; i < 100; ++i) ListGroundForDrawing();
    EXPECT_FLOAT_EQ(LandManager.drawDistance, 200.0f);
    ExtraPassCount = 0;
    for (int i = 0; i < 200; ++i) ListGroundForDrawing();
    EXPECT_GE(LandManager.drawDistance, 1000.0f);
    EXPECT_EQ(LandManager.adapting, 0);
    ExtraPassCount = savedDebt;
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

} // namespace
