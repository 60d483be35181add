#include "stages/jackorra/stage_data.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "core/bind/land_records.h"
#include "core/draw/stand_in_models.h"
#include "core/ids.h"
#include "platform/kv/model.h"
#include "stages/common/quad_models.h"
#include "stages/jackorra/bonus_announcement.h"
#include "stages/jackorra/bonus_timers.h"
#include "stages/jackorra/bumpers.h"
#include "stages/jackorra/cards.h"
#include "stages/jackorra/coin.h"
#include "stages/jackorra/counters.h"
#include "stages/jackorra/decorations.h"
#include "stages/jackorra/gear.h"
#include "stages/jackorra/ladder.h"
#include "stages/jackorra/shower.h"
#include "stages/jackorra/tubes.h"
#include "stages/jackorra/gold.h"
#include "stages/jackorra/guides_lamps.h"
#include "stages/jackorra/hall_boards.h"
#include "stages/jackorra/hall_doors.h"
#include "stages/jackorra/hall_signs.h"
#include "stages/jackorra/fan.h"
#include "stages/jackorra/flippers.h"
#include "stages/jackorra/hook.h"
#include "stages/jackorra/lanes.h"
#include "stages/jackorra/lid_arm.h"
#include "stages/jackorra/light_signs.h"
#include "stages/jackorra/lion.h"
#include "stages/jackorra/mirror_ball.h"
#include "stages/jackorra/neon_sign.h"
#include "stages/jackorra/terrain_anim.h"
#include "stages/jackorra/rides.h"
#include "stages/jackorra/ring_hand.h"
#include "stages/jackorra/ring_machine.h"
#include "stages/jackorra/zibex_statue.h"
#include "stages/jackorra/runners.h"
#include "stages/jackorra/shutters.h"
#include "stages/jackorra/slot_reels.h"
#include "stages/jackorra/statue.h"
#include "stages/jackorra/swarms.h"
#include "stages/jackorra/table_lamps.h"
#include "stages/jackorra/table_signs.h"
#include "stages/jackorra/targets.h"
#include "stages/jackorra/turning_decor.h"
#include "stages/jackorra/teleport_pot.h"
#include "stages/jackorra/jackorra.h"

// The hall (act 0): a floor 16 under each of its three entry points. The
// first entry's is a wide square: the view starts at the player's shoulder
// looking toward -x and -z, so that holding forward runs that way, and the
// floor reaches some 650 on along it. From the other two points roads run
// on along +x (the way the player faces at yaw 0). The pool round (32.83,
// 24.6, -78.76) lies beside the table road. The
// lower area (act 1): a square like the first entry's, on from its start. The first table (act 2)
// lies at y 0 and ends at z 170, past which a ball falls below -10 and is
// lost. The second table (act 3): its deck at y -240 round (-430, 100),
// ending at z 250, past which a ball falls below -245, and the small deck
// at y 500 above it; a second deck at y 500 far to its right takes the
// balls the transfer paths set down there, and ends at z -200 above the
// zone that carries them back.
const JackorraFloor JackorraFloors[] = {
    {JackorraAct::Hall, -450.0f, -250.0f, 135.0f, 330.0f, -217.0f},
    {JackorraAct::Hall, 188.0f, -181.0f, 900.0f, -21.0f, -86.0f},
    {JackorraAct::Hall, -286.0f, -675.0f, 800.0f, -435.0f, -217.0f},
    {JackorraAct::Hall, -27.17f, -138.76f, 92.83f, -18.76f, 24.6f},
    {JackorraAct::LowerArea, -640.0f, 2190.0f, 80.0f, 2910.0f, -1710.87f},
    {JackorraAct::TableA, -130.0f, -180.0f, 170.0f, 170.0f, 0.0f},
    {JackorraAct::TableB, -680.0f, -150.0f, -180.0f, 250.0f, -240.0f},
    {JackorraAct::TableB, -530.0f, 0.0f, -330.0f, 200.0f, 500.0f},
    {JackorraAct::TableB, 380.0f, -200.0f, 660.0f, 200.0f, 500.0f},
};
const int JackorraFloorCount = static_cast<int>(std::size(JackorraFloors));

namespace {

constexpr uint32_t kLandAttributes = kMatTextured | kMatNoLighting;
constexpr float kCellSize = 300.0f;
// The hall's land draws with the hall's second pack, the tables' with the
// tables' second pack; the level task loads both (the land loads none).
constexpr uint32_t kLandTextures = 4;
constexpr int kActs = 4;

QuadModelStore store;
std::vector<LandEntry> entries[kActs];
LandTable landTables[kActs];
std::vector<ModelMaterial*> lampMaterials;
bool built = false;

// A floor in tiles of at most kCellSize a side, each its own piece of land
// (as the land's collision takes its pieces), the pictures in turn.
void AddFloor(const JackorraFloor& f, uint32_t& texture) {
    const float w = f.maxX - f.minX, d = f.maxZ - f.minZ;
    const int rows = std::max(1, static_cast<int>(std::ceil(w / kCellSize)));
    const int cols = std::max(1, static_cast<int>(std::ceil(d / kCellSize)));
    const float tw = w / static_cast<float>(rows), td = d / static_cast<float>(cols);
    for (int i = 0; i < rows; ++i) {
        for (int k = 0; k < cols; ++k) {
            const Vec3 origin{f.minX + tw * static_cast<float>(i), f.y, f.minZ + td * static_cast<float>(k)};
            Model* m = store.Grid(origin, {tw, 0, 0}, {0, 0, td}, 1, 1, texture++ % kLandTextures, kLandAttributes);
            store.AddLand(entries[f.act], m, kLandSolid | kLandDrawable);
        }
    }
}

// The 59 lamps in rows of ten across the first table, nearer its far end,
// each a small square of its own material; the blink groups take them in
// order.
void AddLamps() {
    lampMaterials.clear();
    for (uint32_t i = 0; i < kBlinkLampCount; ++i) {
        const float x = -110.0f + 24.0f * static_cast<float>(i % 10);
        const float z = -160.0f + 24.0f * static_cast<float>(i / 10);
        Model* m = store.Grid({x, kLampHeight, z}, {kLampSize, 0, 0}, {0, 0, kLampSize}, 1, 1, 6, kLandAttributes);
        store.AddLand(entries[JackorraAct::TableA], m, kLandDrawable);
        lampMaterials.push_back(&m->materials[0]);
    }
    uint32_t first = 0;
    for (int g = 0; g < kBlinkGroupCount; ++g) {
        JackorraBlinkGroups[g].materials = &lampMaterials[first];
        JackorraBlinkGroups[g].count = kBlinkGroupSizes[g];
        first += kBlinkGroupSizes[g];
    }
}

// The mud pool: three strips across its floor, each its own material, the
// pieces the hall's land keeper switches (their size-class bit marks them);
// its pictures step through the hall pack's first 14; its surface a flat
// sheet in world places, the keeper's land while a player is near.
std::vector<TextureFrameEntry> poolFrames;
std::vector<ObjectNode*> poolPieces;
const int8_t kPoolRun[kPoolFrames + 1] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, -1};
constexpr uint32_t kGovernedPiece = 0x20000000;

bool IsPool(const JackorraFloor& f) {
    return f.act == JackorraAct::Hall && f.y == kPoolCentre.y && f.minX < kPoolCentre.x && f.maxX > kPoolCentre.x;
}

void AddPool(const JackorraFloor& f) {
    const float w = (f.maxX - f.minX) / kPoolMaterials, d = f.maxZ - f.minZ;
    ModelMaterial* materials[kPoolMaterials] = {};
    for (int i = 0; i < kPoolMaterials; ++i) {
        Model* m = store.Grid({f.minX + w * static_cast<float>(i), f.y, f.minZ}, {w, 0, 0}, {0, 0, d}, 1, 1, 0,
                              kLandAttributes);
        store.AddLand(entries[JackorraAct::Hall], m, kLandSolid | kLandDrawable | kGovernedPiece);
        poolPieces.push_back(entries[JackorraAct::Hall].back().object);
        materials[i] = &m->materials[0];
    }
    poolPieces.push_back(nullptr);
    for (int k = 0; k < kPoolFrames; ++k)
        for (ModelMaterial* material : materials) poolFrames.push_back({material, static_cast<uint32_t>(k), 0});
    ObjectNode* surface = store.Node(store.Grid({f.minX, f.y, f.minZ}, {f.maxX - f.minX, 0, 0}, {0, 0, d}, 1, 1, 0,
                                                kLandAttributes));
    surface->flags = kNodeNoTransform | kNodeNoChildren;
    JackorraPool = {{1, kPoolMaterials, poolFrames.data(), kPoolRun, 0}, surface, poolPieces.data()};
}

void BuildLand() {
    uint32_t texture[kActs] = {};
    for (const JackorraFloor& f : JackorraFloors) {
        if (IsPool(f)) AddPool(f);
        else AddFloor(f, texture[f.act]);
    }
    AddLamps();
    for (int act = 0; act < kActs; ++act) {
        TexList* list = act <= JackorraAct::LowerArea ? JackorraTextures.hall8 : JackorraTextures.table2;
        // The pack flag without a pack name: the table draws with its list
        // and leaves its loading to the level task.
        landTables[act] = {static_cast<int16_t>(entries[act].size()), 0, kLandTablePack, 0, 3000.0f,
                           entries[act].data(), nullptr, nullptr, list, 0};
    }
}

// The bonus timers' panel: a square of 17 (radius 12) on which the digits
// stand, the table pack's first picture.
void BuildPanel() {
    BonusPanelQuad = store.Grid({-8.5f, -8.5f, 0.0f}, {17.0f, 0, 0}, {0, 17.0f, 0}, 1, 1, 0, kLandAttributes);
}

// The announcement's letters: gold blocks the size of a letter cell, the
// underline a long flat bar; the flying letters white sprite frames.
void BuildLetters() {
    BonusLetterModels& m = BonusLetterModelSet;
    for (ObjectNode*& letter : m.letters)
        letter = stand_in::BoxNode(stand_in::Extent{{0, 0, 0}, {4.0f, 5.0f, 1.0f}}, 0xFFF0C030);
    m.underline = stand_in::BoxNode(stand_in::Extent{{0, -8.0f, 0}, {50.0f, 0.5f, 0.5f}}, 0xFFF0F0F0);
    m.flyingFrames = stand_in::Frames(32, 8);
    m.flyingTexlist = stand_in::NoTextures();
}

// The gold pile: a gold slab the size of its box, its top 49 above its foot.
void BuildGoldPile() {
    GoldPileModel = stand_in::BoxNode(stand_in::Extent{{0, 41.0f, 0}, {69.0f, 8.0f, 81.0f}}, 0xFFE8C030);
}

// The gem in green, blue and red, a box round its touch sphere.
void BuildGem() {
    const uint32_t colours[3] = {0xFF30D060, 0xFF3070F0, 0xFFF03040};
    for (int i = 0; i < 3; ++i)
        JackorraGemModels.gems[i] = stand_in::BoxNode(stand_in::Sphere({0, 0, 0}, 8.0f), colours[i]);
    JackorraGemModels.texlist = JackorraTextures.hall9;
}

} // namespace

GoalGemModelSet JackorraGemModels{};

float JackorraFloorHeight(int act, const Vec3& at, float fallback) {
    bool found = false;
    float top = fallback;
    for (const JackorraFloor& f : JackorraFloors) {
        if (f.act != act || f.y > at.y || at.x < f.minX || at.x > f.maxX || at.z < f.minZ || at.z > f.maxZ) continue;
        if (!found || f.y > top) top = f.y;
        found = true;
    }
    return top;
}

void BindJackorraStageData() {
    if (!built) {
        built = true;
        BuildLand();
        BuildGem();
        BuildPanel();
        BuildLetters();
        BuildGoldPile();
        BuildHallDecorations();
        BuildRingMachineModels();
        BuildHallLampModels();
        BuildRunnerModels();
        BuildSwarmSprites();
        BuildStatueModels();
        BuildZibexStatueModels();
        BuildHookModel();
        BuildNeonSignModels();
        BuildFanModels();
        BuildFlipperModels();
        BuildBumperModels();
        BuildLaneModels();
        BuildDropTargetModels();
        BuildSlotModels();
        BuildCardModels();
        BuildRideModels();
        BuildIdeaModels();
        BuildTableLampModels();
        BuildTableDecorModels();
        BuildHoppingEggModels();
        BuildFlipPictureModels();
        BuildTableSignModels();
        BuildMirrorBallModel();
        BuildHallCrystalModel();
        BuildSlotLampModels();
        BuildTeleportPotModels();
        BuildCounterModels();
        BuildHallCoinModel();
        BuildHallDoorModels();
        BuildHallBoardModels();
        BuildLionModels();
        BuildRingHandModels();
        BuildTurningDecorModels();
        BuildLightSignModels();
        BuildShutterModels();
        BuildHallGearModel();
        BuildHallLadderModel();
        BuildHallTubeModels();
        BuildHallShowerModel();
        BuildLidArmModels();
    }
    for (int act = 0; act < kActs; ++act) LandTableSlots[Level::Jackorra * kLandActCount + act] = &landTables[act];
}
