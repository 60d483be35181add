// The wind valley's own stage data once bound: land slots and packs, floors
// from the start to the whirlwind, the path lists beside the beach's, and
// the object pack list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/flow/stage.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "objects/ground_query.h"
#include "objects/object_system.h"
#include "objects/path.h"
#include "platform/kv/model.h"
#include "stages/gusteryn/gusteryn.h"
#include "stages/gusteryn/bridges.h"
#include "stages/gusteryn/props.h"
#include "objects/common/rope_bridge.h"
#include "stages/gusteryn/stage_data.h"
#include "stages/gusteryn/wind_paths.h"
#include "stages/tidemarl/stage_data.h"
#include "player/land/land_table.h"
#include "tests/player/land_fixture.h"

namespace {

// Binds the beach's stage data and then the valley's, and checks the tables this leaves behind:
// land slots, texture packs, props, hanging bridges and path lists. Most checks read the bound
// data directly; the floor check also runs a real ground query. The tables are global, so TearDown
// clears both levels' slots and puts the earlier path table back.
class GusterynStageDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedPaths_ = ActPathListTable;
        // The beach goes first on purpose: the path test then shows that binding the valley adds
        // to the lists already there and does not replace them.
        BindTidemarlStageData();
        BindGusterynStageData();
    }
    void TearDown() override {
        for (int act = 0; act < 3; ++act) {
            ClearLandTableSlot(Level::Tidemarl, act);
            ClearLandTableSlot(Level::Gusteryn, act);
        }
        StageObjectTexTable[Level::Tidemarl] = nullptr;
        StageObjectTexTable[Level::Gusteryn] = nullptr;
        ActPathListTable = savedPaths_;
    }
    // Searches the table for a key with the level in the high byte and the act in the low one, up
    // to the end mark 0xFFFF. A stage without paths gives nullptr, which the tests use as an
    // answer of its own.
    static PathData* const* PathsOf(int level, int act) {
        const uint32_t key = static_cast<uint32_t>(level << 8 | act);
        for (const ActPathList* e = ActPathListTable; e->key != 0xFFFF; ++e)
            if (e->key == key) return e->paths;
        return nullptr;
    }
    // Land, player and update must come in this order before the query, as the ground is looked up
    // in what the update gathered around the player. The query starts 30 above the point, so a
    // floor lying at the point itself is still below it.
    float FloorAt(LandWorld& world, int act, float x, float y, float z) {
        world.Use(LandTableSlots[Level::Gusteryn * kLandActCount + act]);
        world.PlayerAt({x, y, z});
        world.Update();
        return GetGroundHeightAt(x, y + 30.0f, z, nullptr);
    }
    const ActPathList* savedPaths_ = nullptr;
};

TEST_F(GusterynStageDataTest, EachActHasItsLandWithItsPack) {
    const char* packs[3] = {"GUSTERYN01", "GUSTERYN02", "GUSTERYN03"};
    for (int act = 0; act < 3; ++act) {
        const LandTable* t = LandTableSlots[Level::Gusteryn * kLandActCount + act];
        ASSERT_NE(t, nullptr) << act;
        EXPECT_STREQ(t->texPackName, packs[act]);
        EXPECT_GT(t->entryCount, 0);
    }
    ASSERT_NE(StageObjectTexTable[Level::Gusteryn], nullptr);
    EXPECT_STREQ(StageObjectTexTable[Level::Gusteryn][0].packName, "OBJ_GUSTERYN");
}

TEST_F(GusterynStageDataTest, EveryActStartsOverItsOwnGroundAndActZeroReachesTheWhirlwind) {
    LandWorld world;
    for (int act = 0; act < 3; ++act) {
        SCOPED_TRACE(act);
        // Walks the character's rows until the wanted level and act or the end mark, and the
        // assertion below tells the two apart.
        const StartPositionRecord* r = StartPositionTables[Character::Zibex];
        while (r->level != kLevelListEnd && !(r->level == Level::Gusteryn && r->act == act)) ++r;
        ASSERT_NE(r->level, kLevelListEnd) << "without a row the act starts at the origin, off its land";
        // Over the act's ground square, at least a player's width from its edges.
        const GusterynGround& g = GusterynGrounds[act];
        // Measured from the centre of the square, so on a side of 400 the start could be at most
        // 180 off before it came within 20 of an edge.
        EXPECT_LT(std::fabs(r->x - g.centre.x), g.side / 2 - 20.0f);
        EXPECT_LT(std::fabs(r->z - g.centre.z), g.side / 2 - 20.0f);
        EXPECT_GT(r->y, g.centre.y);
        EXPECT_LT(r->y, g.centre.y + 20.0f);
    }
    EXPECT_NEAR(FloorAt(world, 0, kWhirlwindAnchor.x, kWhirlwindAnchor.y, kWhirlwindAnchor.z),
                GusterynGrounds[0].centre.y, 0.5f);
    // Act 2's high ground lies above the height that ends act 1.
    EXPECT_GT(GusterynGrounds[2].centre.y, kGusterynAct1ExitHeight);
}

// The extent of a node's model (and its siblings'), placed at their positions.
void Extent(const ObjectNode* n, Vec3& lo, Vec3& hi) {
    for (; n != nullptr; n = n->sibling) {
        const Model* m = static_cast<const Model*>(n->model);
        for (uint32_t i = 0; i < m->vertexCount; ++i) {
            const Vec3 p{m->points[i].x + n->position.x, m->points[i].y + n->position.y, m->points[i].z + n->position.z};
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    }
}

TEST_F(GusterynStageDataTest, StaticPropsAreTheBoxesTheyCollideAs) {
    // Half sizes and centres of the props' collision boxes.
    struct Row {
        GusterynStaticProp prop;
        Vec3 lo, hi;
    };
    // Each row is a collision box written as its corners. The small cube, with a half size of 4
    // around a centre 5 up, runs from 1 to 9 in height; the fence is centred at x = 17 and reaches
    // 20 to each side.
    const Row rows[] = {
        {kPropCubeS, {-4, 1, -4}, {4, 9, 4}},
        {kPropCubeM, {-9, 0, -5}, {9, 10, 5}},
        {kPropCubeL, {-9, 0, -4}, {9, 20, 4}},
        {kPropFloatingIsland, {-27, -55, -23}, {27, 0, 23}},
        {kPropTallRockS, {-13, -2, -5}, {13, 22, 5}},
        {kPropTallRockL, {-36, -5, -5}, {36, 25, 5}},
        {kPropFenceB, {-3, 0, -2}, {37, 24, 2}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.prop));
        ASSERT_NE(GusterynProps.statics[r.prop], nullptr);
        // The box starts inside out for each prop, so the first point sets both corners and
        // nothing is carried over from the row before.
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        Extent(GusterynProps.statics[r.prop], lo, hi);
        EXPECT_FLOAT_EQ(lo.x, r.lo.x);
        EXPECT_FLOAT_EQ(lo.y, r.lo.y);
        EXPECT_FLOAT_EQ(lo.z, r.lo.z);
        EXPECT_FLOAT_EQ(hi.x, r.hi.x);
        EXPECT_FLOAT_EQ(hi.y, r.hi.y);
        EXPECT_FLOAT_EQ(hi.z, r.hi.z);
    }
    for (const ObjectNode* gem : GusterynProps.gems) EXPECT_NE(gem, nullptr);
    for (const ObjectNode* prop : GusterynProps.turning) {
        ASSERT_NE(prop, nullptr);
        EXPECT_NE(prop->child, nullptr) << "a turning prop turns its base's child";
    }
}

TEST_F(GusterynStageDataTest, HangingBridgeRecordsNameTheirPlanksAndLieFlatAtRest) {
    for (const BridgeData* d : GusterynBridges.hanging) {
        ASSERT_NE(d, nullptr);
        ASSERT_NE(d->model, nullptr);
        ASSERT_NE(d->texlist, nullptr);
        const Model* m = d->model;
        ASSERT_EQ(m->vertexCount % 4, 0u) << "four points a plank";
        const uint32_t planks = m->vertexCount / 4;
        // With fewer than four planks the first two and the last two would overlap, and the
        // division by planks - 1 further down relies on there being more than one.
        ASSERT_GE(planks, 4u);
        // Plank k's points are 4k + base[j]; the named planks are the first
        // two and the last two.
        const uint16_t* named[4] = {d->firstPlank, d->secondPlank, d->secondLastPlank, d->lastPlank};
        const uint32_t index[4] = {0, 1, planks - 2, planks - 1};
        // With 10 planks the second last has index 8, so its four points must be 32 plus the base
        // offsets.
        for (int n = 0; n < 4; ++n)
            for (int j = 0; j < 4; ++j) EXPECT_EQ(named[n][j], 4 * index[n] + d->base[j]);
        for (uint32_t k = 0; k < planks; ++k) {
            const Vec3* p = m->points + 4 * k;
            // Lower edges on the floor, rope tops above them, +z side first.
            EXPECT_EQ(p[1].y, 0.0f);
            EXPECT_EQ(p[2].y, 0.0f);
            EXPECT_GT(p[0].y, 0.0f);
            EXPECT_GT(p[3].y, 0.0f);
            EXPECT_GT(p[1].z, 0.0f);
            EXPECT_LT(p[2].z, 0.0f);
            // Planks are evenly spaced with the first at 0 and the last at the full length: 10
            // planks over 90 stand 10 apart.
            EXPECT_FLOAT_EQ(p[1].x, d->length * static_cast<float>(k) / static_cast<float>(planks - 1));
        }
        // Every point lies inside the record's box.
        for (uint32_t i = 0; i < m->vertexCount; ++i) {
            const Vec3& p = m->points[i];
            EXPECT_TRUE(p.x >= d->box[0] && p.x <= d->box[1] && p.y >= d->box[2] && p.y <= d->box[3] &&
                        p.z >= d->box[4] && p.z <= d->box[5]) << i;
        }
    }
}

TEST_F(GusterynStageDataTest, PathListsSitBesideTheBeachsAndHoldTheRowsInOrder) {
    ASSERT_NE(PathsOf(Level::Tidemarl, 0), nullptr) << "binding the valley keeps the beach's lists";
    EXPECT_EQ(PathsOf(Level::Gusteryn, 1), nullptr) << "act 1 has no paths";
    int act0 = 0, act2 = 0;
    for (const GusterynPathRow& row : GusterynPathRows) {
        PathData* const* list = PathsOf(Level::Gusteryn, row.act);
        ASSERT_NE(list, nullptr);
        // Each act has its own running index, so the rows may be mixed in the table as long as
        // each act's rows keep their order. A row for act 1 would already have stopped at the
        // missing list above.
        const PathData* p = list[row.act == 0 ? act0++ : act2++];
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->pointCount, row.points);
        EXPECT_FLOAT_EQ(p->totalLength, row.length);
        EXPECT_EQ(p->startRoutine, row.start);
        float end = 0.0f;
        // Asks for the distance to the last point, which must agree with the length in the row.
        // This ties the points themselves to the stored total.
        ASSERT_TRUE(GetPathDistanceToPoint(p, p->pointCount - 1u, &end));
        EXPECT_NEAR(end, row.length, 0.05f);
    }
    EXPECT_EQ(act0, 1);
    EXPECT_EQ(act2, 6);
    // The entry after the last path is null, which ends the list: index 1 after one path in act 0,
    // and index 6 after six in act 2.
    EXPECT_EQ(PathsOf(Level::Gusteryn, 0)[1], nullptr);
    EXPECT_EQ(PathsOf(Level::Gusteryn, 2)[6], nullptr);
    EXPECT_EQ(PathsOf(Level::Gusteryn, 2)[5]->startRoutine, WhirlwindCarryPathExec);
}

} // namespace
