#include "stages/lumifair/stage_data.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "core/bind/bound_tex_packs.h"
#include "core/bind/land_records.h"
#include "core/draw/sprites.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "objects/object_system.h"
#include "objects/path.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "player/land/land_table.h"
#include "stages/common/quad_models.h"
#include "stages/lumifair/attractions/attractions.h"
#include "stages/lumifair/cart/cart.h"
#include "stages/lumifair/coaster.h"
#include "stages/lumifair/lumifair.h"

// The cart ride starts on a square round the origin; a road runs west along
// its north side and then north and down the long slope of the tunnel to a
// yard where the rails, the stopper and the ride's end lie. The coaster
// entrance is a platform high above the park, whose ground lies round the
// track's end; north of the park, a level lower, lies the forecourt with the
// mirror hall's door. The hall of mirrors is one floor under its five
// mirrors. In the park and the hall alike a ramp climbs north to the hall's
// exit, on a landing a level up.
const LumifairGround LumifairGrounds[kLumifairGroundCount] = {
    {0, -1200.0f, 1200.0f, -1200.0f, 1200.0f, 0.0f, 0.0f},
    {0, -6750.0f, -1200.0f, 800.0f, 1200.0f, 0.0f, 0.0f},
    {0, -6750.0f, -6350.0f, 1200.0f, 22900.0f, 0.0f, -6720.0f},
    {0, -6950.0f, -6150.0f, 22900.0f, 23700.0f, -6720.0f, -6720.0f},
    {1, 370.0f, 670.0f, 1470.0f, 1770.0f, 900.0f, 900.0f},
    // The park, round a bay of the forecourt's level that reaches into it
    // from the north (below).
    {1, -855.0f, 745.0f, -1800.0f, -720.0f, 150.0f, 150.0f},
    {1, -855.0f, 150.0f, -720.0f, -400.0f, 150.0f, 150.0f},
    {1, 400.0f, 745.0f, -720.0f, -400.0f, 150.0f, 150.0f},
    {1, -215.0f, 985.0f, -400.0f, 260.0f, 0.0f, 0.0f},
    {1, -215.0f, 250.0f, 260.0f, 515.0f, 0.0f, 0.0f},
    {1, 550.0f, 985.0f, 260.0f, 515.0f, 0.0f, 0.0f},
    {1, 250.0f, 550.0f, 260.0f, 480.0f, 0.0f, 100.0f},
    {1, 250.0f, 550.0f, 480.0f, 660.0f, 100.0f, 100.0f},
    {2, -215.0f, 985.0f, -685.0f, 260.0f, 0.0f, 0.0f},
    {2, -215.0f, 250.0f, 260.0f, 515.0f, 0.0f, 0.0f},
    {2, 550.0f, 985.0f, 260.0f, 515.0f, 0.0f, 0.0f},
    {2, 250.0f, 550.0f, 260.0f, 480.0f, 0.0f, 100.0f},
    {2, 250.0f, 550.0f, 480.0f, 660.0f, 100.0f, 100.0f},
    // The bay, open to the forecourt: the floor where Ryn's watcher stands
    // and, a step lower, the one where the robot it brings comes out.
    {1, 250.0f, 400.0f, -720.0f, -400.0f, 0.0f, 0.0f},
    {1, 150.0f, 250.0f, -720.0f, -400.0f, -14.0f, -14.0f},
};

// A rail across the forecourt, from its middle (where a restart beyond the
// coaster stands) down to the hall's door: a player running into it is led
// along it to the door.
const LumifairWall LumifairWalls[kLumifairWallCount] = {
    {1, -13.0f, 9.0f, 123.0f, -400.0f, -20.0f, 60.0f},
};

const LumifairRouteLoop LumifairRouteLoops[kLumifairCartRoutes] = {
    {{-700.0f, 5.0f, -800.0f}, 150.0f, 150.0f}, {{-800.0f, 5.0f, -300.0f}, 300.0f, 150.0f},
    {{-800.0f, 5.0f, 200.0f}, 250.0f, 200.0f},  {{-400.0f, 5.0f, 650.0f}, 150.0f, 120.0f},
    {{-900.0f, 5.0f, 650.0f}, 250.0f, 200.0f},  {{-300.0f, 5.0f, -1000.0f}, 120.0f, 100.0f},
};

namespace {

constexpr uint32_t kLandAttributes = kMatTextured | kMatNoLighting;
constexpr uint32_t kSkyAttributes = kMatTextured | kMatNoLighting;
const char* const kLandPacks[3] = {"LUMIFAIR01", "LUMIFAIR02", "LUMIFAIR03"};

// The track runs its last stretch straight along +x into its end, and makes
// up the rest of its length with hills on the way down from the entrance.
constexpr float kFinalStretch = 200.0f;
constexpr int kFinalSegments = 10;
constexpr int kHills = 6;

QuadModelStore store;
std::vector<LandEntry> entries[3];
LandTable landTables[3];
TexList landTexlists[3];
TexList skyTexlist, objectTexlist;
TexList extraTexlists[16];
// The candelabras' flames ("candle01" .. "candle16"), act 2's own pack.
TexList candleTexlist;
TexPackTableEntry act2Packs[] = {{"EFF_CANDLE", &candleTexlist}};
TexlistGroup act2Group = {static_cast<int16_t>(Level::Lumifair << 8 | 2), 1, 0, act2Packs};
std::vector<PathPoint> coasterPoints;
PathData coasterPath;
SpriteGroupDef sparkDef = {&objectTexlist, nullptr, 0, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha};
SpriteGroupListEntry sparkEntry = {&sparkDef, 0, nullptr, nullptr};
SpriteGroupListEntry* const sparkGroups[] = {&sparkEntry, nullptr};

// Ground cells are at most this long on a side.
constexpr float kGroundCell = 400.0f;

int Cells(float length) { return std::max(1, static_cast<int>(std::ceil(length / kGroundCell))); }

void BuildLand() {
    uint32_t texture = 0;
    for (const LumifairGround& g : LumifairGrounds) {
        // Strips along z, one cell wide, in turn of the act's land textures,
        // so a frame shows which one it drew.
        const int columns = Cells(g.x1 - g.x0), rows = Cells(g.z1 - g.z0);
        const float width = (g.x1 - g.x0) / static_cast<float>(columns);
        const Vec3 step{0.0f, (g.y1 - g.y0) / static_cast<float>(rows), (g.z1 - g.z0) / static_cast<float>(rows)};
        for (int c = 0; c < columns; ++c) {
            const Vec3 origin{g.x0 + width * static_cast<float>(c), g.y0, g.z0};
            Model* m = store.Grid(origin, {width, 0, 0}, step, 1, rows, texture++ % kLumifairLandTextures, kLandAttributes);
            store.AddLand(entries[g.act], m, kLandSolid | kLandDrawable);
        }
    }
    for (const LumifairWall& w : LumifairWalls) {
        // Both faces, so it holds from either side.
        const Vec3 base{w.xa, w.bottom, w.za}, along{w.xb - w.xa, 0.0f, w.zb - w.za}, up{0.0f, w.top - w.bottom, 0.0f};
        const uint32_t t = texture++ % kLumifairLandTextures;
        store.AddLand(entries[w.act], store.Grid(base, along, up, 1, 1, t, kLandAttributes), kLandSolid | kLandDrawable);
        store.AddLand(entries[w.act], store.Grid(base, up, along, 1, 1, t, kLandAttributes), kLandSolid | kLandDrawable);
    }
    for (int act = 0; act < 3; ++act) {
        landTables[act] = {static_cast<int16_t>(entries[act].size()), 0, kLandTablePack, 0, 3000.0f,
                           entries[act].data(), nullptr, kLandPacks[act], &landTexlists[act], 0};
    }
}

// Four upright walls round the origin, one node each, chained as siblings.
ObjectNode* SkyWalls(float radius, float bottom, float top) {
    ObjectNode* first = nullptr;
    ObjectNode* last = nullptr;
    const Vec3 corners[5] = {{-radius, 0, -radius}, {radius, 0, -radius}, {radius, 0, radius}, {-radius, 0, radius},
                             {-radius, 0, -radius}};
    for (int i = 0; i < 4; ++i) {
        const Vec3 a = corners[i], b = corners[i + 1];
        Model* m = store.Grid({a.x, bottom, a.z}, {0, top - bottom, 0}, {b.x - a.x, 0, b.z - a.z}, 1, 2, i % 2,
                              kSkyAttributes);
        ObjectNode* n = store.Node(m);
        if (last != nullptr) last->sibling = n;
        else first = n;
        last = n;
    }
    return first;
}

// The curve of the track's first part at u in [0, 1]: the straight line from
// the start to the final stretch, raised by hills of the given height.
Vec3 HillPoint(float u, float height) {
    const Vec3 a = kCoasterPathStart;
    const Vec3 b{kCoasterPathEnd.x - kFinalStretch, kCoasterPathEnd.y, kCoasterPathEnd.z};
    const float s = std::sin(static_cast<float>(kHills) * 3.14159265f * u);
    return {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u + height * s * s, a.z + (b.z - a.z) * u};
}

float Distance(const Vec3& a, const Vec3& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float HillsLength(float height, int segments) {
    float len = 0.0f;
    for (int i = 0; i < segments; ++i) {
        len += Distance(HillPoint(static_cast<float>(i) / segments, height),
                        HillPoint(static_cast<float>(i + 1) / segments, height));
    }
    return len;
}

void BuildCoasterPath() {
    const int hillSegments = kCoasterPathPoints - 1 - kFinalSegments;
    const float want = kCoasterPathLength - kFinalStretch;
    float lo = 0.0f, hi = 5000.0f;
    for (int k = 0; k < 60; ++k) {
        const float mid = (lo + hi) / 2;
        (HillsLength(mid, hillSegments) < want ? lo : hi) = mid;
    }
    std::vector<Vec3> pts;
    for (int i = 0; i <= hillSegments; ++i) pts.push_back(HillPoint(static_cast<float>(i) / hillSegments, lo));
    for (int i = 1; i <= kFinalSegments; ++i) {
        const float back = kFinalStretch * static_cast<float>(kFinalSegments - i) / kFinalSegments;
        pts.push_back({kCoasterPathEnd.x - back, kCoasterPathEnd.y, kCoasterPathEnd.z});
    }
    float total = 0.0f;
    for (size_t i = 0; i < pts.size(); ++i) {
        const float len = i + 1 < pts.size() ? Distance(pts[i], pts[i + 1]) : 0.0f;
        coasterPoints.push_back({0, 0, len, pts[i].x, pts[i].y, pts[i].z});
        total += len;
    }
    coasterPath = {kPathOpen, 0, static_cast<uint16_t>(coasterPoints.size()), total, coasterPoints.data(), nullptr};
}

// The car: a seat box open at the top, 36 long along x.
ObjectNode* BuildCar() {
    Model* floor = store.Grid({-3.0f, 2.0f, -8.0f}, {36.0f, 0, 0}, {0, 0, 16.0f}, 2, 1, 4, kLandAttributes);
    ObjectNode* n = store.Node(floor);
    Model* side = store.Grid({-3.0f, 2.0f, 8.0f}, {36.0f, 0, 0}, {0, 10.0f, 0}, 2, 1, 5, kLandAttributes);
    n->child = store.Node(side);
    Model* other = store.Grid({-3.0f, 2.0f, -8.0f}, {36.0f, 0, 0}, {0, 10.0f, 0}, 2, 1, 5, kLandAttributes);
    n->child->sibling = store.Node(other);
    return n;
}

// A point a fraction f of the way round a route's loop, anticlockwise seen
// from above, from its south-west corner.
Vec3 LoopPoint(const LumifairRouteLoop& l, float f) {
    const float w = 2.0f * l.halfX, h = 2.0f * l.halfZ;
    float d = f * 2.0f * (w + h);
    const float x0 = l.centre.x - l.halfX, z0 = l.centre.z - l.halfZ;
    if (d < w) return {x0 + d, l.centre.y, z0};
    d -= w;
    if (d < h) return {x0 + w, l.centre.y, z0 + d};
    d -= h;
    if (d < w) return {x0 + w - d, l.centre.y, z0 + h};
    d -= w;
    return {x0, l.centre.y, z0 + h - d};
}

std::vector<Vec3> routePoints[kLumifairCartRoutes];
std::vector<Vec3> railPoints[2];
CartRoute cartRoutes[kCartRouteSlots];

void BuildCartRoutes() {
    for (int r = 0; r < kLumifairCartRoutes; ++r) {
        for (int i = 0; i < kLumifairRoutePoints[r]; ++i) {
            routePoints[r].push_back(LoopPoint(LumifairRouteLoops[r], static_cast<float>(i) / kLumifairRoutePoints[r]));
        }
        cartRoutes[r] = {routePoints[r].data(), kLumifairRoutePoints[r]};
    }
    for (int side = 0; side < 2; ++side) {
        const float x = kLumifairRailStart.x + (side == 0 ? -0.5f : 0.5f) * kLumifairRailGap;
        for (int i = 0; i < kLumifairRailPoints; ++i) {
            railPoints[side].push_back({x, kLumifairRailStart.y, kLumifairRailStart.z + kLumifairRailStep * i});
        }
        cartRoutes[kCartRouteSlots - 2 + side] = {railPoints[side].data(), kLumifairRailPoints};
    }
}

// The stopper: an upright board (also its shape in the land) whose plate,
// the node the cart rides on, lifts and draws back over its frames.
constexpr uint32_t kStopperFrames = 60;
constexpr uint32_t kStopperTexture = 6;
MotionKeyVector stopperBaseKeys[2] = {{0, 0.0f, 0.0f, 0.0f}, {kStopperFrames - 1, 0.0f, 0.0f, 0.0f}};
MotionKeyVector stopperPlateKeys[2] = {{0, 0.0f, 12.0f, 0.0f}, {kStopperFrames - 1, 0.0f, 32.0f, -12.0f}};
MotionKeyEntry stopperKeys[4];
Motion stopperMotion;

void BuildStopper() {
    Model* body = store.Grid({-20.0f, 0.0f, -20.0f}, {40.0f, 0, 0}, {0, 12.0f, 0}, 1, 1, kStopperTexture, kLandAttributes);
    ObjectNode* base = store.Node(body);
    Model* plate = store.Grid({-20.0f, 0.0f, -20.0f}, {40.0f, 0, 0}, {0, 0, 40.0f}, 1, 1, kStopperTexture + 1,
                              kLandAttributes);
    base->child = store.Node(plate, {0.0f, 12.0f, 0.0f});
    stopperKeys[0].list = stopperBaseKeys;
    stopperKeys[1].count = 2;
    stopperKeys[2].list = stopperPlateKeys;
    stopperKeys[3].count = 2;
    stopperMotion = {stopperKeys, kStopperFrames, kKeyPosition, 1};
    CartStopperData = {{base, &stopperMotion}, &objectTexlist, static_cast<int32_t>(kStopperFrames), base->child, base};
}

bool built = false;
ObjectNode* sky = nullptr;
ObjectNode* car = nullptr;

} // namespace

const PathData& LumifairCoasterPath() {
    if (!built) BindLumifairStageData();
    return coasterPath;
}

// The stage-object pack first; the sky's list is the shared one.
static TexPackTableEntry LumifairObjectTexPacks[] = {
    {"OBJ_LUMIFAIR", &objectTexlist},    {"E_BUYON", &extraTexlists[0]},
    {"E_AMENBO", &extraTexlists[1]},     {"BG_SHAREOBJ", &skyTexlist},
    {"E_SARU", &extraTexlists[2]},       {"KOAR", &extraTexlists[3]},
    {"WARA", &extraTexlists[4]},         {"USA", &extraTexlists[5]},
    {"ZOU", &extraTexlists[6]},          {"BANB", &extraTexlists[7]},
    {"TOGEBALL_TOGEBALL", &extraTexlists[8]}, {"E_BOMB", &extraTexlists[9]},
    {nullptr, nullptr},
};

void BindLumifairStageData() {
    if (!built) {
        built = true;
        BuildLand();
        BuildCoasterPath();
        sky = SkyWalls(3000.0f, -2000.0f, 3000.0f);
        car = BuildCar();
        BuildCartRoutes();
        BuildStopper();
    }
    LumifairAct0CartRoutes = cartRoutes;
    for (int act = 0; act < 3; ++act) LandTableSlots[Level::Lumifair * kLandActCount + act] = &landTables[act];
    StageObjectTexTable[Level::Lumifair] = LumifairObjectTexPacks;
    LevelSpriteGroupLists[Level::Lumifair] = sparkGroups;
    LumifairModels.sky = sky;
    LumifairModels.skyTexlist = &skyTexlist;
    CoasterData = {&coasterPath, car, &sparkEntry};
    LumifairAttractionModels.candleFlames = &candleTexlist;
    AddStageTexlistGroup(&act2Group);
}
