// What the sixth water fight's level draws, built into the program: the
// platform high above the clouds (land of acts 0 and 1), the sky dome, the
// cloud sheet far above and the puffs' sprite; and the level's pack table.
//
// Our choices where the fight's own data would give them: the platform is a
// square of side 520 round the arena's centre (0, 744, -385), wider than the
// circle of 220 the fight keeps the player in; its four half-transparent
// pieces are glass posts at its corners, held twice in each act's table (the
// clip level keeps one copy at start-up). The sky is a ball of radius 5000 in
// three bands (textures 3, 1 and 0 of the sky list); the sheet is one quad of
// half-side 1000, drawn three times as wide.
#include <cmath>
#include <deque>
#include <vector>

#include "bosses/common/life_gauge.h"
#include "bosses/murko/form6/murko6.h"
#include "bosses/murko/form6/murko6_level.h"
#include "bosses/murko/murko.h"
#include "core/bind/land_records.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "enemies/misc/boss_title.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "stages/common/box_models.h"
#include "stages/common/quad_models.h"

namespace {

constexpr Vec3 kArenaCentre{0.0f, 744.0f, -385.0f};
constexpr float kPlatformHalf = 260.0f;
constexpr float kPostHalf = 8.0f, kPostHeight = 60.0f;
constexpr float kSkyRadius = 5000.0f;
constexpr int kSkyRings = 12, kSkyRingPoints = 16;
constexpr float kSheetHalf = 1000.0f;
constexpr uint32_t kLandAttributes = kMatTextured | kMatNoLighting;
constexpr uint32_t kFirstCopy = 0xA0000001u, kLastCopy = 0xA0040001u;
constexpr uint32_t kHalfAlpha = 0x7FFFFFFFu;

TexList skyTexlist, bodyTexlist, landTexlistAct0, landTexlistAct1;
QuadModelStore store;
std::deque<ObjectNode> nodes;
std::vector<LandEntry> entriesAct0, entriesAct1;
LandTable landAct0, landAct1;
bool built;

ObjectNode* NodeAt(Model* model, Vec3 position) {
    nodes.push_back(ObjectNode{0, model, position, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr});
    return &nodes.back();
}

// One band of the sky ball: rings `from` to `to` of kSkyRings, from the top.
Model* SkyBand(int from, int to, uint32_t texture) {
    std::vector<Vec3> points;
    for (int ring = from; ring <= to; ++ring) {
        const float polar = 3.1415927f * static_cast<float>(ring) / kSkyRings;
        for (int j = 0; j <= kSkyRingPoints; ++j) {
            const float a = 6.2831855f * static_cast<float>(j) / kSkyRingPoints;
            points.push_back({kSkyRadius * std::sin(polar) * std::cos(a), kSkyRadius * std::cos(polar),
                              kSkyRadius * std::sin(polar) * std::sin(a)});
        }
    }
    std::vector<int16_t> quads;
    const int row = kSkyRingPoints + 1;
    for (int r = 0; r < to - from; ++r)
        for (int j = 0; j < kSkyRingPoints; ++j) {
            const auto k = static_cast<int16_t>(r * row + j);
            quads.insert(quads.end(), {k, static_cast<int16_t>(k + 1), static_cast<int16_t>(k + row),
                                       static_cast<int16_t>(k + row + 1)});
        }
    return box_models::Quads(std::move(points), std::move(quads), texture);
}

void BuildSky() {
    ObjectNode* top = NodeAt(SkyBand(0, 4, 3), {0, 0, 0});
    ObjectNode* middle = NodeAt(SkyBand(4, 8, 1), {0, 0, 0});
    ObjectNode* bottom = NodeAt(SkyBand(8, kSkyRings, 0), {0, 0, 0});
    top->sibling = middle;
    middle->sibling = bottom;
    Murko6Data.skyDome = top;
    Model* sheet = box_models::Quads({{-kSheetHalf, 0, -kSheetHalf}, {-kSheetHalf, 0, kSheetHalf},
                                      {kSheetHalf, 0, -kSheetHalf}, {kSheetHalf, 0, kSheetHalf}},
                                     {0, 1, 2, 3}, 2);
    sheet->materials[0].diffuse = 0xFFB2B2B2u;
    Murko6Data.cloudSheet = NodeAt(sheet, {0, 0, 0});
    Murko6Data.sheetUvs = sheet->meshes[0].uvs;
    static const SpriteFrame frames[3] = {{64, 64, 32, 32, 0, 0, 255, 255, 6, 0},
                                          {64, 64, 32, 32, 0, 0, 255, 255, 7, 0},
                                          {64, 64, 32, 32, 0, 0, 255, 255, 8, 0}};
    static const Sprite puff{{0, 0, 0}, 1.0f, 1.0f, 0, &skyTexlist, frames};
    Murko6Data.puffSprite = &puff;
}

// The four glass posts at the platform's corners.
void AddPosts(std::vector<LandEntry>& entries, const ObjectNode* const (&posts)[4], uint32_t flags) {
    for (const ObjectNode* post : posts)
        entries.push_back(LandEntry{post->position.x, post->position.y + kPostHeight / 2, post->position.z,
                                    kPostHeight / 2 + kPostHalf, 0, 0, const_cast<ObjectNode*>(post), 0, flags});
}

void BuildLand(LandTable& table, std::vector<LandEntry>& entries, TexList* texlist, const char* pack) {
    const ObjectNode* posts[4];
    for (int i = 0; i < 4; ++i) {
        const float sx = (i & 1) ? 1.0f : -1.0f, sz = (i & 2) ? 1.0f : -1.0f;
        Model* model = box_models::Box(kPostHalf, kPostHeight, kPostHalf, 1 + i % 2);
        model->materials[0].diffuse = kHalfAlpha;
        model->materials[0].attributes |= kMatAlphaBlend;
        posts[i] = NodeAt(model, {kArenaCentre.x + sx * (kPlatformHalf - 20.0f), kArenaCentre.y,
                                  kArenaCentre.z + sz * (kPlatformHalf - 20.0f)});
    }
    AddPosts(entries, posts, kFirstCopy);
    Model* floor = store.Grid({kArenaCentre.x - kPlatformHalf, kArenaCentre.y, kArenaCentre.z - kPlatformHalf},
                              {2 * kPlatformHalf / 4, 0, 0}, {0, 0, 2 * kPlatformHalf / 4}, 4, 4, 0, kLandAttributes);
    store.AddLand(entries, floor, kLandSolid | kLandDrawable);
    AddPosts(entries, posts, kLastCopy);
    table = {static_cast<int16_t>(entries.size()), 0, kLandTablePack, 0, 3000.0f, entries.data(), nullptr, pack,
             texlist, 0};
}

} // namespace

// The four slots (the body, the surface, the effects, the gem), then the
// sky, the gauge and the title's font (the entry without a pack name), up to
// the first entry without a list.
static TexPackTableEntry Murko6TexPacks[] = {
    {"MURKO6", &bodyTexlist},
    {"MURKO_SURFACE", &MurkoSurfaceTexlist},
    {"MURKO_EFFECT", &MurkoEffectTexlist},
    {"MURKO_EMERALD", &MurkoEmeraldTexlist},
    {"BG_MURKO6", &skyTexlist},
    {"MURKO_LIFEGAUGE", &BossLifeGaugeTexlist},
    {nullptr, &BossTitleTexlist},
    {nullptr, nullptr},
};

void BindMurko6StageData() {
    if (!built) {
        built = true;
        BuildSky();
        BuildLand(landAct0, entriesAct0, &landTexlistAct0, "LM_MURKO6");
        BuildLand(landAct1, entriesAct1, &landTexlistAct1, "LM_MURKO6_2");
    }
    BuildMurko6Models();
    Murko6Data.skyTexlist = &skyTexlist;
    Murko6Data.bodyTexlist = &bodyTexlist;
    Murko6Drawing.frostSprite->texlist = &bodyTexlist;
    LandTableSlots[Level::Murko6 * kLandActCount] = &landAct0;
    LandTableSlots[Level::Murko6 * kLandActCount + 1] = &landAct1;
    StageObjectTexTable[Level::Murko6] = Murko6TexPacks;
}
