// The race courses: the ground under the track, each act's autopilot route
// (a loop around the track's centre line), its wall corners and its start
// fly-over, and the race's texture packs.
#include "stages/lumitrack/lumitrack.h"

#include <array>
#include <iterator>
#include <vector>

#include "core/bind/land_records.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "stages/common/box_models.h"

ObjectNode* LumitrackSky = nullptr;
static LandTable LumitrackLandTable;

namespace {

// The track is a ring road about a rectangle; carts start on its south
// side heading west and go round clockwise seen from above.
constexpr float kWest = 650.0f, kEast = 1550.0f, kSouth = 74.0f, kNorth = 674.0f;
constexpr float kRoadY = 0.0f;
constexpr int kActs = 6;
constexpr int32_t kRoutePoints[kActs] = {17, 17, 8, 12, 12, 8};
constexpr int kMaxRoute = 17;

// A point a fraction f of the way round the loop from the start corner.
Vec3 loopPoint(float f) {
    const float w = kEast - kWest, h = kNorth - kSouth;
    float d = f * 2.0f * (w + h);
    if (d < w) return {kEast - d, kRoadY, kSouth};
    d -= w;
    if (d < h) return {kWest, kRoadY, kSouth + d};
    d -= h;
    if (d < w) return {kWest + d, kRoadY, kNorth};
    d -= w;
    return {kEast, kRoadY, kNorth - d};
}

struct Routes {
    std::array<std::array<Vec3, kMaxRoute>, kActs> points{};
    Routes() {
        for (int a = 0; a < kActs; ++a) {
            for (int i = 0; i < kRoutePoints[a]; ++i) points[a][i] = loopPoint(static_cast<float>(i) / kRoutePoints[a]);
        }
    }
};
const Routes kRoutes;

// Corners of the infield whose outer quadrant a cart may not cut into.
const CartRaceWall kWalls0[] = {{kWest + 50.0f, 9.0f, kSouth + 50.0f, 1.0f, 0.0f, 1.0f},
                                {kEast - 50.0f, 9.0f, kNorth - 50.0f, -1.0f, 0.0f, -1.0f},
                                {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}};
const CartRaceWall kWallsEnd[] = {{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}};

// Position and target per point: a sweep from high over the infield down
// behind the start line.
constexpr float kFlyOver[][6] = {
    {1100.0f, 400.0f, 374.0f, 1100.0f, 0.0f, 374.0f},
    {1400.0f, 250.0f, 300.0f, 1500.0f, 0.0f, 74.0f},
    {1650.0f, 120.0f, 150.0f, 1513.0f, 9.0f, 74.0f},
    {1620.0f, 40.0f, 74.0f, 1513.0f, 9.0f, 74.0f},
};

// The ground: one flat square of 100-unit cells under the whole track and
// the start, its cells showing the land pack's pictures.
constexpr float kGroundWest = -200.0f, kGroundSouth = -300.0f, kCell = 100.0f;
constexpr int kGroundColumns = 20, kGroundRows = 12;

std::vector<LandEntry> landEntries;
TexList landTexlist;
TexList objectTexlists[8];
TexPackTableEntry objectPacks[] = {
    {"OBJ_MINI_CART", &objectTexlists[0]}, {"OBJ_SHAREOBJ", &objectTexlists[1]},
    {"SUPI_SUPI", &objectTexlists[2]},     {"E_SARU", &objectTexlists[3]},
    {"UNI_A_UNIBODY", &objectTexlists[4]}, {"UNI_C_UNIBODY", &objectTexlists[5]},
    {"TOGEBALL_TOGEBALL", &objectTexlists[6]}, {"E_BOMB", &objectTexlists[7]},
    {nullptr, nullptr},
};
bool built = false;

void buildLand() {
    for (int row = 0; row < kGroundRows; ++row) {
        Model* m = box_models::QuadGrid({kGroundWest, kRoadY, kGroundSouth + kCell * row}, {kCell, 0, 0}, {0, 0, kCell},
                                        kGroundColumns, 1, static_cast<uint32_t>(row % kLumitrackLandTextures));
        landEntries.push_back(LandEntry{m->center.x, m->center.y, m->center.z, m->radius, 0, 0, box_models::NodeOf(m), 0,
                                        kLandSolid | kLandDrawable});
    }
    LumitrackLandTable = {static_cast<int16_t>(landEntries.size()), 0, kLandTablePack, 0, 3000.0f, landEntries.data(),
                          nullptr, "LUMITRACK01", &landTexlist, 0};
}

// Plain boxes stand in for the carts where the level data gives none: a
// body in the decal's texture, a number plate on its roof (tens and units
// in the digit textures that mark them) and two wheels that the display
// turns.
constexpr uint32_t kWheelTexture = 3;

ObjectNode* plateNode(float x0, float x1, float y, uint16_t texture) {
    return box_models::NodeOf(box_models::Quads({{x0, y, -2.0f}, {x0, y, 2.0f}, {x1, y, -2.0f}, {x1, y, 2.0f}}, {0, 1, 2, 3},
                                                texture));
}

void buildCartModels() {
    static const float kSizes[3][3] = {{6.0f, 7.0f, 10.0f}, {8.0f, 9.0f, 13.0f}, {9.0f, 10.0f, 14.0f}};
    for (int v = 0; v < 3; ++v) {
        if (CartModels.body[v]) continue;
        const float hx = kSizes[v][0], h = kSizes[v][1], hz = kSizes[v][2];
        ObjectNode* body = box_models::BoxNode(hx, h, hz, kCartDecalTexture);
        ObjectNode* tens = plateNode(-4.0f, 0.0f, h + 0.1f, kCartTensTexture);
        ObjectNode* units = plateNode(0.0f, 4.0f, h + 0.1f, kCartUnitsTexture);
        ObjectNode* wheelA = box_models::BoxNode(1.0f, 4.0f, 2.0f, kWheelTexture);
        ObjectNode* wheelB = box_models::BoxNode(1.0f, 4.0f, 2.0f, kWheelTexture);
        wheelA->position = {hx + 1.0f, 0.0f, 0.0f};
        wheelB->position = {-hx - 1.0f, 0.0f, 0.0f};
        body->child = tens;
        tens->sibling = units;
        units->sibling = wheelA;
        wheelA->sibling = wheelB;
        CartModels.body[v] = body;
        CartModels.wheels[v][0] = wheelA;
        CartModels.wheels[v][1] = wheelB;
    }
    if (!CartModels.texlist) CartModels.texlist = &objectTexlists[1];
}

// The panels: a ramp rising toward -z (the way it throws) and a flat pad,
// each one quad whose picture is the arrows.
constexpr uint32_t kArrowTexture = 40;

void buildPanelModels() {
    if (!CartPanelModels.jump) {
        CartPanelModels.jump = box_models::NodeOf(box_models::Quads(
            {{-35.0f, 0.0f, 20.0f}, {35.0f, 0.0f, 20.0f}, {-35.0f, 25.0f, -20.0f}, {35.0f, 25.0f, -20.0f}}, {0, 1, 2, 3},
            kArrowTexture));
    }
    if (!CartPanelModels.dash) {
        CartPanelModels.dash = box_models::NodeOf(box_models::Quads(
            {{-17.0f, 0.5f, 17.0f}, {17.0f, 0.5f, 17.0f}, {-17.0f, 0.5f, -17.0f}, {17.0f, 0.5f, -17.0f}}, {0, 1, 2, 3},
            kArrowTexture));
    }
    if (!CartPanelModels.texlist) CartPanelModels.texlist = &objectTexlists[1];
}

// The track objects' stand-ins: an upright sign board, two robots (a body
// box whose picture is their eyes, held still for a second of animation) and
// a dial of six panels in a row (its faces, then its lamps).
constexpr uint32_t kRobotFrames = 60;

void buildTrackModels() {
    if (!LumitrackModels.signboard) {
        LumitrackModels.signboard = box_models::NodeOf(
            box_models::Quads({{-30.0f, 20.0f, 0.0f}, {-30.0f, 60.0f, 0.0f}, {30.0f, 20.0f, 0.0f}, {30.0f, 60.0f, 0.0f}},
                              {0, 1, 2, 3}, 19));
    }
    if (!LumitrackModels.startRobot) {
        LumitrackModels.startRobot = box_models::StillAction(box_models::BoxNode(6.0f, 24.0f, 6.0f, 30), kRobotFrames);
    }
    if (!LumitrackModels.goalRobot) {
        LumitrackModels.goalRobot = box_models::StillAction(box_models::BoxNode(6.0f, 24.0f, 6.0f, 32), kRobotFrames);
    }
    if (!LumitrackModels.dial) {
        ObjectNode* last = nullptr;
        for (int i = 0; i < 6; ++i) {
            const float x = -30.0f + 10.0f * static_cast<float>(i);
            ObjectNode* n = box_models::NodeOf(box_models::Quads(
                {{x, 0.0f, 0.0f}, {x, 10.0f, 0.0f}, {x + 10.0f, 0.0f, 0.0f}, {x + 10.0f, 10.0f, 0.0f}}, {0, 1, 2, 3},
                CartRaceDialTextures[0][i]));
            if (last) last->sibling = n;
            else LumitrackModels.dial = n;
            last = n;
        }
    }
}

// The sky: four upright walls round the camera, well beyond the track and
// under the sky's far range, showing the shared sky pack's two pictures in
// turn (the background draws them with that pack's list).
constexpr float kSkyRadius = 4000.0f, kSkyBottom = -1500.0f, kSkyTop = 3000.0f;

ObjectNode* buildSky() {
    const float r = kSkyRadius;
    const Vec3 corners[5] = {{-r, 0, -r}, {r, 0, -r}, {r, 0, r}, {-r, 0, r}, {-r, 0, -r}};
    ObjectNode* first = nullptr;
    ObjectNode* last = nullptr;
    for (int i = 0; i < 4; ++i) {
        const Vec3 a = corners[i], b = corners[i + 1];
        ObjectNode* wall = box_models::NodeOf(box_models::Quads(
            {{a.x, kSkyBottom, a.z}, {a.x, kSkyTop, a.z}, {b.x, kSkyBottom, b.z}, {b.x, kSkyTop, b.z}}, {0, 1, 2, 3},
            static_cast<uint32_t>(i % 2)));
        if (last) last->sibling = wall;
        else first = wall;
        last = wall;
    }
    return first;
}

} // namespace

void BindLumitrackStageData() {
    if (!built) {
        built = true;
        LumitrackSky = buildSky();
        buildLand();
        buildCartModels();
        buildPanelModels();
        buildTrackModels();
    }
    for (int act = 0; act < kActs; ++act) LandTableSlots[Level::Lumitrack * kLandActCount + act] = &LumitrackLandTable;
    StageObjectTexTable[Level::Lumitrack] = objectPacks;
}

TexList* LumitrackHudTexlist() { return &objectTexlists[0]; }

CartRoute LumitrackRoute(int32_t act) {
    if (act < 0 || act >= kActs) return {nullptr, 0};
    return {kRoutes.points[act].data(), kRoutePoints[act]};
}

// Every act runs the same loop, so every act keeps its carts out of the
// same infield corners.
const CartRaceWall* LumitrackWalls(int32_t act) {
    if (act < 0 || act >= kActs) return kWallsEnd;
    return kWalls0;
}

CartRaceFlyOver LumitrackFlyOver(int32_t act) {
    if (act < 0 || act >= kActs) return {nullptr, 0};
    return {kFlyOver, static_cast<int32_t>(std::size(kFlyOver))};
}
