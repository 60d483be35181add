#include "stages/dunmarro/stage_data.h"

#include <vector>

#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "objects/object_system.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "stages/common/quad_models.h"
#include "stages/dunmarro/course_objects.h"
#include "stages/dunmarro/dunmarro.h"
#include "stages/dunmarro/path_hazards.h"
#include "stages/dunmarro/sand_spray.h"

namespace {

constexpr uint32_t kAttributes = kMatTextured | kMatNoLighting;
constexpr int kHeadPoints = 200, kSnakePoints = 199;

QuadModelStore store;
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

// Paths down the slope, spread across it: a head rolls its whole length,
// a snake crawls across the slope and back under the sand.
void BuildPaths() {
    for (int h = 0; h < 3; ++h) {
        std::vector<Vec3>& p = headPaths[h];
        const float x = -600.0f + 600.0f * h;
        for (int i = 0; i < kHeadPoints; ++i) {
            const float along = 3000.0f + 10.0f * i;
            p.push_back({x, -along * kDunmarroSlopeDrop + 40.0f, -along});
        }
        RollingHeadRecords[h].points = p.data();
        RollingHeadRecords[h].pointCount = kHeadPoints;
    }
    for (int s = 0; s < 4; ++s) {
        std::vector<Vec3>& p = snakePaths[s];
        const float along = 1500.0f + 1500.0f * s;
        for (int i = 0; i < kSnakePoints; ++i) {
            const float t = static_cast<float>(i) / (kSnakePoints - 1);
            const float rise = 40.0f * (1.0f - (2.0f * t - 1.0f) * (2.0f * t - 1.0f));
            p.push_back({-800.0f + 1600.0f * t, -along * kDunmarroSlopeDrop + rise - 10.0f, -along});
        }
        SandSnakeRecords[s].points = p.data();
        SandSnakeRecords[s].pointCount = kSnakePoints;
    }
}

} // namespace

TexPackTableEntry DunmarroObjectTexPacks[] = {
    {"OBJ_SANDBOARD", &objectTexlist}, {"Q702TIME", &digitTexlist}, {"EFF_SANDBOARD", &effectTexlist},
    {"gub_kaeru", &frogTexlist},       {"BOARD_SCORE", &scoreTexlist}, {nullptr, nullptr},
};

void BindDunmarroStageData() {
    if (!built) {
        built = true;
        BuildModels();
        BuildPaths();
    }
    DunmarroSky.texlist = &skyTexlist;
    DunmarroSky.digits = &digitTexlist;
    DunmarroSky.effects = &effectTexlist;
    DunmarroSky.frog = &frogTexlist;
    StageObjectTexTable[Level::Dunmarro] = DunmarroObjectTexPacks;
    LevelSpriteGroupLists[Level::Dunmarro] = DunmarroSpriteGroups;
}
