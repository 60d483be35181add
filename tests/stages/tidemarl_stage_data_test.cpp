// The beach's own stage data once bound: land slots and packs, a course
// one can walk from each act's start (act 0's up to its end point), the
// act path lists, the object pack list and the sky.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/flow/stage.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "objects/common/bubbles.h"
#include "objects/common/path_objects.h"
#include "objects/effects/strips_beams.h"
#include "objects/ground_query.h"
#include "objects/object_system.h"
#include "objects/path.h"
#include "stages/common/spline_camera.h"
#include "stages/gusteryn/stage_data.h"
#include "stages/rushvane/stage_data.h"
#include "stages/tidemarl/clear_target.h"
#include "stages/tidemarl/dolphins.h"
#include "stages/tidemarl/floating_bridge.h"
#include "stages/tidemarl/gulls.h"
#include "stages/tidemarl/footprints.h"
#include "stages/tidemarl/sea.h"
#include "stages/tidemarl/sea_creature.h"
#include "stages/tidemarl/stage_data.h"
#include "stages/tidemarl/tidemarl.h"
#include "tests/player/land_fixture.h"

namespace {

class TidemarlStageDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedPaths_ = ActPathListTable;
        BindTidemarlStageData();
    }
    void TearDown() override {
        for (int act = 0; act < 3; ++act) ClearLandTableSlot(Level::Tidemarl, act);
        StageObjectTexTable[Level::Tidemarl] = nullptr;
        ActPathListTable = savedPaths_;
    }
    // The floor's height under (x, z) on an act's land, probed from above.
    float FloorAt(LandWorld& world, int act, float x, float y, float z) {
        world.Use(&TidemarlLandTables[act]);
        world.PlayerAt({x, y, z});
        world.Update();
        return GetGroundHeightAt(x, y + 30.0f, z, nullptr);
    }
    // Whether the node is one that a texture animation of the act steps.
    static bool AnimatedWater(int act, const ObjectNode* node) {
        for (int k = 0; k < 8; ++k) {
            if (TidemarlTextureAnimations[k].act != act) continue;
            for (const TextureAnimationEntry& e : TidemarlTextureAnimationEntries(k))
                if (e.node == node) return true;
        }
        return false;
    }
    const ActPathList* savedPaths_ = nullptr;
};

TEST_F(TidemarlStageDataTest, EachActHasItsLandInItsSlotWithItsPack) {
    const char* packs[3] = {"BEACH01", "BEACH02", "BEACH03"};
    for (int act = 0; act < 3; ++act) {
        const LandTable* t = LandTableSlots[Level::Tidemarl * kLandActCount + act];
        ASSERT_EQ(t, &TidemarlLandTables[act]) << act;
        EXPECT_TRUE(t->tableFlags & kLandTablePack) << act;
        EXPECT_STREQ(t->texPackName, packs[act]);
        ASSERT_NE(t->texlist, nullptr);
        ASSERT_GT(t->entryCount, 0);
        int solid = 0;
        for (int i = 0; i < t->entryCount; ++i) {
            const LandEntry& e = t->entries[i];
            EXPECT_TRUE(e.flags & kLandDrawable) << act << " " << i;
            if (e.flags & kLandSolid) ++solid;
            const Model* m = static_cast<const Model*>(e.object->model);
            ASSERT_NE(m, nullptr);
            // The land's own pictures, or the animated water's.
            if (m->materials[0].texture >= kTidemarlLandTextures) EXPECT_TRUE(AnimatedWater(act, e.object)) << i;
            // The entry's sphere holds every point of its piece.
            const Vec3 at = e.object->position; // nodes sharing a model stand apart
            for (uint32_t v = 0; v < m->vertexCount; ++v) {
                const float dx = m->points[v].x + at.x - e.x, dy = m->points[v].y + at.y - e.y,
                            dz = m->points[v].z + at.z - e.z;
                EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), e.radius + 0.01f);
            }
        }
        EXPECT_GE(solid, TidemarlCourses[act].cornerCount + 2) << act; // the beach, the legs, a pad or more, the end
        // The open beach round the start is sand that takes footprints in
        // every act (the act's footprint task has prints to lay there);
        // act 1's cliff path beyond it does not.
        EXPECT_TRUE(t->entries[0].flags & kFootprintGround) << act;
        EXPECT_EQ((t->entries[1].flags & kFootprintGround) != 0, act != 1) << act;
    }
    // The act-1 sea tasks step the texture of the sea quad, a sheet of act 1's land nobody stands on.
    ASSERT_NE(TidemarlSeaQuadModel, nullptr);
    const LandTable& act1 = TidemarlLandTables[1];
    const LandEntry& last = act1.entries[act1.entryCount - 1];
    EXPECT_EQ(last.object->model, TidemarlSeaQuadModel);
    EXPECT_FALSE(last.flags & kLandSolid);
}

TEST_F(TidemarlStageDataTest, TheCourseCarriesThePlayerFromStartToTheActEnd) {
    LandWorld world;
    for (int act = 0; act < 3; ++act) {
        const TidemarlCourse& c = TidemarlCourses[act];
        for (int i = 0; i + 1 < c.cornerCount; ++i) {
            const Vec3 a = c.corners[i], b = c.corners[i + 1];
            const float dx = b.x - a.x, dz = b.z - a.z, flat = std::sqrt(dx * dx + dz * dz);
            const float sx = -dz / flat, sz = dx / flat; // across the road
            if (i == c.bridgeLeg) {
                // The floating bridge is the floor there: the land has none
                // between its ends, which stand on the road's corners.
                EXPECT_EQ(FloorAt(world, act, (a.x + b.x) / 2, a.y, (a.z + b.z) / 2), kNoFloorHeight);
                EXPECT_EQ(a.y, kTidemarlBridgeDeck);
                EXPECT_EQ(b.y, kTidemarlBridgeDeck);
                EXPECT_EQ(a.z, kBridgeZ);
                EXPECT_EQ(b.z, kBridgeZ);
                EXPECT_EQ(a.x, kBridgeX - 75.0f) << "the near pontoon's end";
                EXPECT_EQ(b.x, kBridgeX + kBridgeLength + 75.0f) << "the far pontoon's end";
                continue;
            }
            // The ends, and shares that fall inside a quad whatever the leg's number of rows.
            for (float t : {0.0f, 0.27f, 0.53f, 0.79f, 1.0f}) {
                for (float side : {-100.0f, 0.0f, 100.0f}) {
                    const float x = a.x + dx * t + sx * side, z = a.z + dz * t + sz * side;
                    const float y = a.y + (b.y - a.y) * t;
                    EXPECT_NEAR(FloorAt(world, act, x, y, z), y, 0.5f)
                        << "act " << act << " leg " << i << " t " << t << " side " << side;
                }
            }
        }
        // The open beach around the start, and no floor beyond it off the road.
        const Vec3 a = c.corners[0];
        const float beach = kTidemarlBeachSide / 2 - 10.0f, mid = a.x + kTidemarlBeachShiftX[act];
        for (float dx : {-beach, beach}) {
            for (float dz : {-beach, beach}) EXPECT_NEAR(FloorAt(world, act, mid + dx, a.y, a.z + dz), a.y, 0.5f) << act;
        }
        EXPECT_EQ(FloorAt(world, act, mid + 2000.0f, a.y, a.z + 2000.0f), kNoFloorHeight) << act;
        EXPECT_EQ(FloorAt(world, act, mid - beach - 20.0f, a.y, a.z + beach), kNoFloorHeight) << act;
    }
    // Act 0's start stands by the sea: open water (no floor) 400 to its
    // west, where a player setting off along the road looks, over act 0's
    // sea sheet.
    const Vec3 water{TidemarlCourses[0].corners[0].x - 400.0f, 0.0f, TidemarlCourses[0].corners[0].z + 300.0f};
    EXPECT_EQ(FloorAt(world, 0, water.x, water.y, water.z), kNoFloorHeight);
    const int16_t savedAct = CurrentAct;
    CurrentAct = 0;
    SetupSeaSheets();
    CurrentAct = savedAct;
    const SegmentChainSlot& sea = SegmentChainSlots[0];
    EXPECT_GT(water.x, sea.origin.x);
    EXPECT_LT(water.x, sea.origin.x + sea.strips * sea.quadSize);
    EXPECT_GT(water.z, sea.origin.z);
    EXPECT_LT(water.z, sea.origin.z + sea.quadsPerStrip * sea.quadSize);
    // Every act's start stands just above its floor.
    for (int act = 0; act < 3; ++act) {
        const StartPositionRecord* r = StartPositionTables[Character::Zibex];
        while (r->level != kLevelListEnd && !(r->level == Level::Tidemarl && r->act == act)) ++r;
        ASSERT_NE(r->level, kLevelListEnd) << act;
        const float floor = FloorAt(world, act, r->x, r->y, r->z);
        EXPECT_LE(floor, r->y) << act;
        EXPECT_GT(floor, r->y - 20.0f) << act;
    }
    // Act 0's end point lies on its floor, so a player can stand inside its radius.
    EXPECT_NEAR(FloorAt(world, 0, kTidemarlAct0EndX, kTidemarlAct0EndY, kTidemarlAct0EndZ), kTidemarlAct0EndY, 0.5f);
}

// Beside act 0's third leg the animated strips are the surface of the
// shallows: water, which no floor query stands on, over a bed that bubbles
// rise from. Between the two a search up and down finds both; from above
// the floor is the bed, not the water.
TEST_F(TidemarlStageDataTest, TheShallowsHoldWaterOverABed) {
    LandWorld world;
    {
        const int act = 0;
        const TidemarlCourse& c = TidemarlCourses[act];
        const int leg = 2;
        const Vec3 a = c.corners[leg], b = c.corners[leg + 1];
        const float dx = b.x - a.x, dz = b.z - a.z, flat = std::sqrt(dx * dx + dz * dz);
        const float sx = dz / flat, sz = -dx / flat; // toward the water
        for (float t : {0.2f, 0.5f, 0.8f}) {
            const float side = kTidemarlWaterBeside + kTidemarlWaterWidth / 2;
            const float x = a.x + dx * t + sx * side, z = a.z + dz * t + sz * side;
            const float surface = a.y + (b.y - a.y) * t - 0.5f, bed = surface - kTidemarlShallowsDepth;
            EXPECT_NEAR(FloorAt(world, act, x, surface + 20.0f, z), bed, 0.5f) << "act " << act << " t " << t;
            float above = 0.0f, below = 0.0f;
            const uint32_t found = FindCeilingAndFloor(&above, &below, x, bed + 5.0f, z);
            EXPECT_EQ(found & (kSurfaceAboveFound | kFloorBelowFound), kSurfaceAboveFound | kFloorBelowFound)
                << "act " << act << " t " << t;
            EXPECT_NEAR(above, surface, 0.5f) << "act " << act << " t " << t;
            EXPECT_NEAR(below, bed, 0.5f) << "act " << act << " t " << t;
        }
    }
}

// Whichever stage binds first, each keeps its paths in the shared table.
TEST_F(TidemarlStageDataTest, BindingKeepsTheOtherStagesPaths) {
    auto has = [](uint32_t key) {
        for (const ActPathList* e = ActPathListTable; e->key != 0xFFFF; ++e)
            if (e->key == key && e->paths != nullptr) return true;
        return false;
    };
    BindRushvaneStageData();
    BindTidemarlStageData();
    BindGusterynStageData();
    BindTidemarlStageData();
    for (int level : {Level::Tidemarl, Level::Rushvane, Level::Gusteryn}) {
        EXPECT_TRUE(has(static_cast<uint32_t>(level << 8 | 0))) << level;
    }
}

TEST_F(TidemarlStageDataTest, PathListsHoldTheActsPathsInOrder) {
    struct Row {
        uint16_t points;
        float length;
        void (*start)(Task*);
    };
    const Row act0[] = {{82, 514.5f, PathRideTrigger},
                        {76, 451.6f, PathRideTrigger},
                        {34, 792.8f, StartTidemarlSplineCameraA},
                        {60, 648.1f, StartTidemarlSplineCameraA},
                        {78, 2632.1f, nullptr}};
    const Row act1[] = {{80, 872.2f, PathRideTrigger},           {56, 474.9f, PathRideTrigger},
                        {58, 657.6f, StartTidemarlSplineCameraA}, {111, 768.4f, PathRideTrigger},
                        {124, 1057.4f, StartTidemarlSplineCameraA}, {73, 196.3f, StartTidemarlSplineCameraA},
                        {115, 858.6f, StartTidemarlSplineCameraB}};
    struct Act {
        const Row* rows;
        size_t count;
    } acts[] = {{act0, std::size(act0)}, {act1, std::size(act1)}};
    for (int act = 0; act < 3; ++act) {
        const ActPathList* list = ActPathListTable;
        while (list->key != 0xFFFF && list->key != static_cast<uint32_t>(Level::Tidemarl << 8 | act)) ++list;
        if (act == 2) {
            EXPECT_EQ(list->key, 0xFFFFu) << "act 2 has no paths";
            continue;
        }
        ASSERT_NE(list->key, 0xFFFFu) << act;
        size_t n = 0;
        for (; list->paths[n] != nullptr; ++n) {
            ASSERT_LT(n, acts[act].count);
            const PathData* p = list->paths[n];
            const Row& want = acts[act].rows[n];
            EXPECT_EQ(p->kind, kPathOpen);
            EXPECT_EQ(p->pointCount, want.points) << act << " " << n;
            EXPECT_FLOAT_EQ(p->totalLength, want.length);
            EXPECT_EQ(p->startRoutine, want.start) << act << " " << n;
            // The points' own lengths add up to the path's, and each is the distance to the next.
            float sum = 0.0f;
            for (int i = 0; i + 1 < p->pointCount; ++i) {
                const PathPoint &a = p->points[i], &b = p->points[i + 1];
                const float d = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
                EXPECT_NEAR(a.length, d, 0.01f);
                sum += a.length;
            }
            EXPECT_EQ(p->points[p->pointCount - 1].length, 0.0f);
            EXPECT_NEAR(sum, want.length, 0.05f);
            if (want.start == nullptr) EXPECT_EQ(SeaCreatureData.path, p);
        }
        EXPECT_EQ(n, acts[act].count) << act;
    }
}

TEST_F(TidemarlStageDataTest, ObjectPackListOpensWithTheFourSlotsAndEndsWithTheTwoSingleTextures) {
    const TexPackTableEntry* t = StageObjectTexTable[Level::Tidemarl];
    ASSERT_EQ(t, TidemarlObjectTexPacks);
    const char* named[] = {"OBJ_BEACH", "BEACH_SEA", "E_SAI", "BG_BEACH", "E_AMENBO", "ishidai", "E_SARU",
                           "gub_kaeru", "kajiki", "PEN", "KOAR", "RAKO", "mecha", "sea_bass", "USA", "utsubo",
                           "GOMA", "tai", "hammer", "same", "TOGEBALL_TOGEBALL", "E_BOMB"};
    size_t i = 0;
    for (; i < std::size(named); ++i) {
        ASSERT_NE(t[i].list, nullptr) << named[i];
        ASSERT_NE(t[i].packName, nullptr) << i;
        EXPECT_STREQ(t[i].packName, named[i]);
    }
    EXPECT_EQ(t[1].list, TidemarlSeaTexlist);
    EXPECT_EQ(t[3].list, TidemarlModels.skyTexlist);
    // Then the two lists that load one texture each by its own name.
    const TexList* singles[] = {SeaCreatureData.columnTexlist, DolphinData.dropTexlist};
    const char* names[] = {"watercolumn01", "am_sea124_8"};
    for (int k = 0; k < 2; ++k, ++i) {
        EXPECT_EQ(t[i].packName, nullptr);
        ASSERT_EQ(t[i].list, singles[k]);
        ASSERT_EQ(t[i].list->count, 1u);
        EXPECT_STREQ(static_cast<const char*>(t[i].list->entries[0].name), names[k]);
    }
    EXPECT_EQ(t[i].list, nullptr);
}

TEST_F(TidemarlStageDataTest, SkyIsADomeOfTwoSkyTexturesOverTheFarSeaQuad) {
    const ObjectNode* sky = TidemarlModels.skyDome;
    ASSERT_NE(sky, nullptr);
    const Model* dome = static_cast<const Model*>(sky->model);
    ASSERT_NE(dome, nullptr);
    EXPECT_EQ(dome->vertexCount, 57u);
    ASSERT_EQ(dome->materialCount, 2);
    EXPECT_EQ(dome->materials[0].texture, 0u);
    EXPECT_EQ(dome->materials[1].texture, 1u);
    // Every polygon of the dome indexes its own points and one of its materials.
    for (int m = 0; m < dome->meshCount; ++m) {
        const ModelMesh& mesh = dome->meshes[m];
        EXPECT_LT(meshMaterialIndex(&mesh), 2u);
        for (int k = 0; k < mesh.polygonCount * 3; ++k) EXPECT_LT(static_cast<uint32_t>(mesh.polygons[k]), 57u);
    }
    ASSERT_NE(sky->child, nullptr);
    const Model* sea = static_cast<const Model*>(sky->child->model);
    EXPECT_EQ(sea->vertexCount, 4u);
    EXPECT_EQ(sea->materials[0].texture, 2u);
}

// What the gulls, the waterfall and the stage ends read of their models:
// the waterfall patches three meshes of 50 coordinate pairs (a strip each),
// the character wraps its frame at its motion's 60 frames.
TEST_F(TidemarlStageDataTest, GullWaterfallAndGoalModelsHaveTheShapesTheirCodeReads) {
    const Model* falls = GullData.waterfall;
    ASSERT_NE(falls, nullptr);
    ASSERT_EQ(falls->meshCount, kWaterfallMeshes);
    for (int m = 0; m < kWaterfallMeshes; ++m) {
        const ModelMesh& mesh = falls->meshes[m];
        ASSERT_NE(mesh.uvs, nullptr);
        EXPECT_EQ(meshPolygonType(&mesh), kMeshStrips);
        EXPECT_EQ(mesh.polygonCount, 1);
        EXPECT_EQ(mesh.polygons[0] & 0x3FFF, kWaterfallUvPairs) << "one strip of 50 points: 50 pairs";
        for (int k = 1; k <= kWaterfallUvPairs; ++k) ASSERT_LT(static_cast<uint32_t>(mesh.polygons[k]), falls->vertexCount);
    }
    ASSERT_NE(ClearTargetData.character, nullptr);
    ASSERT_NE(ClearTargetData.character->motion, nullptr);
    EXPECT_EQ(ClearTargetData.character->motion->frameCount, 60u);
    ASSERT_NE(GullData.gull, nullptr);
    EXPECT_NE(GullData.gull->motion, nullptr);
    for (const ObjectNode* n : {GullData.wings[0], GullData.wings[1], ClearTargetData.companion, ClearTargetData.frog,
                                ClearTargetData.shell, ClearTargetData.marker}) {
        ASSERT_NE(n, nullptr);
        EXPECT_NE(n->model, nullptr);
    }
    for (int i = 0; i < kFrogPartModels; ++i) EXPECT_EQ(ClearTargetData.frogPartNodes[i]->model, ClearTargetData.frogParts[i]);
    // The marker's radius matches the touch radius 14 at scale 1 (about 13.8).
    EXPECT_NEAR(static_cast<const Model*>(ClearTargetData.marker->model)->radius, 13.8f, 0.5f);
}

} // namespace
