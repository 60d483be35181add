#pragma once
// The hub fields' skies and backdrops: the sky models each background task
// draws round the camera, Skarnhold's sea, storm sky, sea surface, spray
// and departing ship, and the small set pieces that animate the fields'
// scenery textures (field_background.cpp, field_scenery.cpp).
#include <cstdint>

struct Action;
struct ObjectNode;
struct Task;
struct TexList;

// Bound from the fields' model-data libraries at start-up; null entries are
// not drawn.
struct FieldSkyModels {
    ObjectNode* vellgrove[3];        // by time of day
    TexList* vellgroveTexlist;
    ObjectNode* orlumbra[9];         // time + 3 x act, acts 0-2
    TexList* orlumbraTexlists[3];    // by act
    ObjectNode* past[9];             // variant + 3 x act
    TexList* pastTexlists[3];        // by act
    ObjectNode* skarnholdSky;
    ObjectNode* skarnholdStormSky;
    ObjectNode* skarnholdSea;
    TexList* skarnholdTexlist;
    Action* seaSurface[2];           // act 0, acts 1-2
    Action* departingShip;
    ObjectNode* orlumbraTorches[7];
    ObjectNode* pastWater;           // its first mesh's V scrolls in acts 1 and 2
};
extern FieldSkyModels FieldSkies;
void BindFieldSkyModels();

// Draws a sky object tree at the camera between the far clip range's
// planes, fog off: `height` is its base, `scale` the sky scale.
enum class SkyDraw : uint8_t { Plain, Culled, CulledDouble };
void DrawFieldSky(ObjectNode* sky, TexList* texlist, float height, SkyDraw how);

// Skarnhold outside's set pieces.
Task* CreateSkarnholdSeaSurface(int which);
Task* CreateSkarnholdSprayLayers();
Task* CreateSkarnholdDeckReturn();
Task* CreateSkarnholdDeparture();
// The past's water texture animation (acts 1 and 2).
Task* CreatePastWaterAnimation(int act);

// The spray layers' particles.
constexpr int kSprayParticles = 100;
struct SprayParticle {
    float x, y, z;
    float size;
    uint32_t speedClass;
    int32_t angle;
    float alpha;
};
struct SprayLayer {
    float base[3];   // origin, wrapped round the camera
    float offset[3]; // the origin's place in the tile round the camera
    float scroll;
    float fade;
    SprayParticle particles[kSprayParticles];
};
// The layers of the running spray task: two below clip level 2, one at it.
extern SprayLayer SkarnholdSpray[2];
extern int SkarnholdSprayLayerCount;

// The departure's two running values (act 6).
extern float DepartureShipFrame, DepartureCameraValue;

// Where the deck's return cylinder (act 4) stands: a stand-in place, where
// the kit lays its pad.
constexpr float kDeckReturnX = 0.0f, kDeckReturnY = 0.0f, kDeckReturnZ = 300.0f;
