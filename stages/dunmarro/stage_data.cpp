#include "stages/dunmarro/stage_data.h"

#include <vector>

#include "core/bind/land_records.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "objects/object_system.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"
#include "stages/common/quad_models.h"
#include "stages/dunmarro/course_objects.h"
#include "stages/dunmarro/dunmarro.h"
#include "stages/dunmarro/path_hazards.h"
#include "stages/dunmarro/sand_spray.h"

namespace {

constexpr uint32_t kAttributes = kMatTextured | kMatNoLighting;
constexpr int kHeadPoints = 200, kSnakePoints = 199;

QuadModelStore store;
std::vector<LandEntry> landEntries;
LandTable land;
TexList landTexlist;
TexList objectTexlist, digitTexlist, effectTexlist, frogTexlist, scoreTexlist, skyTexlist;
std::vector<Vec3> headPaths[3], snakePaths[4];
bool built = false;

// An upright panel (width x height) facing z, standing on its origin.
ObjectNode* Panel(float width, float height, uint32_t texture) {
    return store.Node(store.Grid({-width / 2, 0, 0}, {0, height, 0}, {width, 0, 0}, 1, 1, texture, kAttributes));
}
// A flat square of the side, centred on its origin.
ObjectNode* Pad(float side, uint32_t texture) {
    return store.Node(store.Grid({-side / 2, 0, -side / 2}, {side, 0, 0}, {0, 0, side}, 1, 1, texture, kAttributes));
}

// The pad, the slope and the foot in pieces of 400 x 800, the slope's
// every 1000 along in a land texture of its own, so a frame shows which
// band it drew.
void BuildLand() {
    constexpr float kPiece = 400.0f, kAcross = 800.0f;
    // The whole hill is sand: the board slides and throws sand on it.
    const float w = kDunmarroCourseWidth;
    for (float x = -kDunmarroPadLength; x < kDunmarroSlopeLength + kDunmarroPadLength; x += kPiece) {
        const float y0 = DunmarroGroundHeight(x), y1 = DunmarroGroundHeight(x + kPiece);
        const bool slope = x >= 0.0f && x < kDunmarroSlopeLength;
        const uint32_t texture = slope ? 1 + static_cast<uint32_t>(x / 1000.0f) % (kDunmarroLandTextures - 1) : 0;
        for (float z = -w / 2; z < w / 2; z += kAcross) {
            Model* m = store.Grid({x, y0, z}, {kPiece, y1 - y0, 0}, {0, 0, kAcross / 2}, 1, 2, texture, kAttributes);
            store.AddLand(landEntries, m, kLandSolid | kLandDrawable | kSurfaceSoft);
        }
    }
    // Last, so the hill's pieces keep their places: the pad at the run's end.
    const float half = kDunmarroRunEndSide / 2;
    const Vec3& end = kDunmarroRunEnd;
    Model* pad = store.Grid({end.x - half, end.y, end.z - half}, {kDunmarroRunEndSide, 0, 0}, {0, 0, half}, 1, 2, 0,
                            kAttributes);
    store.AddLand(landEntries, pad, kLandSolid | kLandDrawable | kSurfaceSoft);
    land = {static_cast<int16_t>(landEntries.size()), 0, kLandTablePack, 0, 3000.0f, landEntries.data(),
            nullptr, "SANDBOARD01", &landTexlist, 0};
}

void BuildModels() {
    DunmarroModelSet& m = DunmarroModels;
    m.gate = Panel(60.0f, 88.0f, 0);
    m.ramp = store.Node(store.Grid({-40, 0, 0}, {0, 30, -80}, {80, 0, 0}, 1, 1, 1, kAttributes));
    m.snakeStatue = Panel(40.0f, 80.0f, 2);
    m.rock = Panel(30.0f, 30.0f, 3);
    m.rockyHead = Panel(50.0f, 50.0f, 4);
    for (int i = 0; i < 3; ++i) m.pillars[i] = Panel(20.0f + 10.0f * i, 60.0f + 40.0f * i, 5);
    m.smallCacti[0] = Panel(20.0f, 32.0f, 6);
    m.smallCacti[1] = Panel(18.0f, 22.0f, 6);
    for (int i = 0; i < 3; ++i) m.bigCacti[i] = Panel(i == 2 ? 18.0f : 16.0f, 142.0f, 7);
    m.cactusPiece = Pad(4.0f, 6);
    m.frog = Panel(12.0f, 12.0f, 0);
    m.snakeHead = Pad(40.0f, 8);
    m.snakeBody = Pad(36.0f, 9);
    m.snakeTail = Pad(30.0f, 10);
    DunmarroSky.sky = store.Node(store.Grid({-3000, 2000, -3000}, {6000, 0, 0}, {0, 0, 6000}, 2, 2, 0, kAttributes));
}

// A head rolls 2000 down the slope beside the course; a snake crawls
// across the course, rising out of the sand in its middle.
void BuildPaths() {
    for (int h = 0; h < 3; ++h) {
        std::vector<Vec3>& p = headPaths[h];
        const float x0 = 800.0f + 1000.0f * h, z = h == 1 ? -700.0f : 700.0f;
        for (int i = 0; i < kHeadPoints; ++i) {
            const float x = x0 + 10.0f * i;
            p.push_back({x, DunmarroGroundHeight(x) + 25.0f, z});
        }
        RollingHeadRecords[h].points = p.data();
        RollingHeadRecords[h].pointCount = kHeadPoints;
    }
    for (int n = 0; n < 4; ++n) {
        std::vector<Vec3>& p = snakePaths[n];
        const float x = 600.0f + 900.0f * n;
        for (int i = 0; i < kSnakePoints; ++i) {
            const float t = static_cast<float>(i) / (kSnakePoints - 1);
            const float rise = 40.0f * (1.0f - (2.0f * t - 1.0f) * (2.0f * t - 1.0f));
            p.push_back({x, DunmarroGroundHeight(x) + rise - 10.0f, -900.0f + 1800.0f * t});
        }
        SandSnakeRecords[n].points = p.data();
        SandSnakeRecords[n].pointCount = kSnakePoints;
    }
}

} // namespace

float DunmarroGroundHeight(float x) {
    if (x <= 0.0f) return 0.0f;
    return -kDunmarroSlopeDrop * (x < kDunmarroSlopeLength ? x : kDunmarroSlopeLength);
}

static TexPackTableEntry DunmarroObjectTexPacks[] = {
    {"OBJ_SANDBOARD", &objectTexlist}, {"Q702TIME", &digitTexlist}, {"EFF_SANDBOARD", &effectTexlist},
    {"gub_kaeru", &frogTexlist},       {"BOARD_SCORE", &scoreTexlist}, {nullptr, nullptr},
};

void BindDunmarroStageData() {
    if (!built) {
        built = true;
        BuildLand();
        BuildModels();
        BuildPaths();
    }
    // The run has one course; act 1 shares it.
    LandTableSlots[Level::Dunmarro * kLandActCount + 0] = &land;
    LandTableSlots[Level::Dunmarro * kLandActCount + 1] = &land;
    DunmarroSky.texlist = &skyTexlist;
    DunmarroSky.digits = &digitTexlist;
    DunmarroSky.effects = &effectTexlist;
    DunmarroSky.frog = &frogTexlist;
    StageObjectTexTable[Level::Dunmarro] = DunmarroObjectTexPacks;
    LevelSpriteGroupLists[Level::Dunmarro] = DunmarroSpriteGroups;
}
