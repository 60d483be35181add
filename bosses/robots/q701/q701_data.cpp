// What the Q-701 fight draws, built into the program: the arena (a square
// floor with a low wall round it), the robot's body, its jet part, its
// thruster flame, the homing shot and its glow, the motion table; and the
// level's pack table and land table.
//
// Our choices where the fight's own data would give them: the body and its
// held motions are the hover robots' stand-in (bosses/common/hover_robot.h),
// whose nodes stand where the fight reads them: the head (node 30) on top, a
// muzzle (node 31) at the front (the robots face their -x), the arms (36 and
// 45) at the sides and an exhaust (40) at the back. Each part takes a
// picture of the pack "Q701" (the arena "LM_Q701"), so a frame shows what
// drew.
#include <cmath>
#include <deque>
#include <vector>

#include "bosses/common/hover_robot.h"
#include "bosses/common/life_gauge.h"
#include "bosses/robots/q701/q701.h"
#include "core/bind/land_records.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "enemies/misc/boss_title.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "stages/common/box_models.h"
#include "stages/common/quad_models.h"

Q701Models Q701Data;

namespace {

constexpr uint32_t kLandAttributes = kMatTextured | kMatNoLighting;
constexpr float kArenaHalf = 160.0f;
constexpr float kWallHeight = 24.0f;

TexList bodyTexlist, arenaTexlist;
LandTable arenaTable;
QuadModelStore store;
std::deque<ObjectNode> nodes;
std::vector<LandEntry> entries;
bool built;

ObjectNode* NodeAt(Model* model, Vec3 position) {
    nodes.push_back(ObjectNode{0, model, position, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr});
    return &nodes.back();
}

void BuildArena() {
    Model* floor = store.Grid({-kArenaHalf, 0.0f, -kArenaHalf}, {kArenaHalf / 2, 0, 0}, {0, 0, kArenaHalf / 2}, 4, 4, 0,
                              kLandAttributes);
    store.AddLand(entries, floor, kLandSolid | kLandDrawable);
    // Four walls, solid, so that neither the robot nor the player leaves.
    const Vec3 corners[5] = {{-kArenaHalf, 0, -kArenaHalf}, {kArenaHalf, 0, -kArenaHalf}, {kArenaHalf, 0, kArenaHalf},
                             {-kArenaHalf, 0, kArenaHalf}, {-kArenaHalf, 0, -kArenaHalf}};
    for (int side = 0; side < 4; ++side) {
        const Vec3 a = corners[side], b = corners[side + 1];
        Model* wall = store.Grid(a, {0, kWallHeight, 0}, {(b.x - a.x) / 4, 0, (b.z - a.z) / 4}, 1, 4, 1 + side % 3,
                                 kLandAttributes);
        store.AddLand(entries, wall, kLandSolid | kLandDrawable);
    }
    arenaTable = {static_cast<int16_t>(entries.size()), 0, kLandTablePack, 0, 3000.0f, entries.data(), nullptr,
                  "LM_Q701", &arenaTexlist, 0};
}

void BuildBody() {
    Q701Models& d = Q701Data;
    // The body and its motions are the hover robots' own.
    BuildHoverRobotModels(&d.robot);
    d.jet = NodeAt(box_models::Box(2.0f, 2.0f, 4.0f, 4), {0.0f, 0.0f, 0.0f});
    d.thruster = NodeAt(box_models::Box(1.5f, 4.0f, 1.5f, 2), {0.0f, -4.0f, 0.0f});
    d.shot = NodeAt(box_models::Box(1.5f, 3.0f, 1.5f, 6), {0.0f, -1.5f, 0.0f});
    d.glow = NodeAt(box_models::Box(2.5f, 5.0f, 2.5f, 7), {0.0f, -2.5f, 0.0f});
}

} // namespace

// The first slot holds the robot's pack; the gauge and the title's font
// (the entry without a pack name) follow.
static TexPackTableEntry Q701TexPacks[] = {
    {"Q701", &bodyTexlist},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {"MURKO_LIFEGAUGE", &BossLifeGaugeTexlist},
    {nullptr, &BossTitleTexlist},
    {nullptr, nullptr},
};

void BindQ701StageData() {
    if (!built) {
        built = true;
        BuildArena();
        BuildBody();
    }
    Q701Data.texlist = &bodyTexlist;
    Q701Data.robot.texlist = &Q701Data.texlist;
    LandTableSlots[Level::Q701 * kLandActCount] = &arenaTable;
    StageObjectTexTable[Level::Q701] = Q701TexPacks;
}
