#pragma once
// The hub fields' skies and backdrops: the sky models each background task
// draws round the camera, Skarnhold's sea, storm sky, sea surface, spray
// and departing ship, and the small set pieces that animate the fields'
// scenery textures (field_background.cpp, field_scenery.cpp).
#include <cstdint>

struct Action;
struct CameraAction;
struct ModelMaterial;
struct ObjectNode;
struct Task;
struct TexList;

constexpr int kOrlumbraAnimatedMost = 4;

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
    CameraAction* departureCamera;   // the camera over the ship's departure (act 6)
    ObjectNode* orlumbraTorches[7];
    ObjectNode* pastWater;           // its first mesh's V scrolls in acts 1 and 2
    ObjectNode* orlumbraScenery[6];  // act 0: their textures slide in V every frame
    // The materials of Orlumbra's texture animators by act (0, 1), null-ended.
    ModelMaterial* orlumbraAnimated[2][kOrlumbraAnimatedMost + 1];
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
// The past's texture animation (acts 1 and 2): the water's V runs down
// every frame, and the act's three animated nodes show their run of
// pictures, one a frame, starting at the first.
Task* CreatePastWaterAnimation(int act);

// Orlumbra act 0's scenery in the sky's display: the six models' V slide
// (not while paused), and in play the falls throw tumbling spray at three
// points the frame count picks.
void OrlumbraSceneryFrame();
constexpr int16_t kOrlumbraSceneryScroll[6] = {10, 10, -8, -8, -8, 10};
// Orlumbra's texture animator of an act (0 or 1; none for the others):
// every few frames its materials show the next picture of their run.
Task* CreateOrlumbraTextureAnimator(int act);
// Orlumbra act 2's scroller (a task's first pass): every frame V of the
// bound scenery models' listed pairs moves one unit their way; its end
// takes the models back to where they started.
void OrlumbraUvScrollerMain(Task* task);
struct TextureAnimatorRun {
    int16_t every;   // frames between steps
    int16_t steps;   // pictures in the run
    uint32_t base;   // the run's first texture number
};
constexpr TextureAnimatorRun kOrlumbraTextureRuns[2] = {{5, 15, 0}, {2, 1, 27}};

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

// The departure's two running values (act 6).
extern float DepartureCameraValue;

// Where the deck's return cylinder (act 4) stands: a stand-in place, where
// the kit lays its pad.
constexpr float kDeckReturnX = 0.0f, kDeckReturnY = 0.0f, kDeckReturnZ = 300.0f;
