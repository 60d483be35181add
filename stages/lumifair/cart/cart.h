#pragma once
// The rideable cart of the amusement park's tunnel ride and of the cart race:
// its extension record, the cart object ("E CART" / "E Cart" -> CartMain),
// boarding, damage, the wreck and the afterimage trail (cart.cpp); its
// handling table, steering, forces, walls, the run-in and the autopilot
// (cart_physics.cpp); the jump ramp, dash panel and stopper that work with it
// (cart_panels.cpp).
#include <cstddef>
#include <cstdint>

#include "core/math/angles.h"
#include "core/work.h"
#include "objects/ground_query.h"
#include "platform/kv/math.h"
#include "platform/kv/model.h"

struct Task;
struct TexList;
struct TaskWork;

// ---- the cart's extension record ----

constexpr uint32_t kCartEmpty = 0x01;
constexpr uint32_t kCartDrifting = 0x02;
constexpr uint32_t kCartDriftRight = 0x04;
constexpr uint32_t kCartDriftLeft = 0x08;
constexpr uint32_t kCartAirborne = 0x10;
constexpr uint32_t kCartEntered = 0x20;
constexpr uint32_t kCartBumped = 0x40;

constexpr int kCartPieceCount = 10;

struct CartWork {
    uint32_t flags;
    uint32_t seatTimer;
    float savedDriverRadius;
    int32_t wheelAngle;
    int16_t decalTexture;
    int16_t stunTimer;       // also the wreck's rest counter
    int16_t boardingCounter;
    int16_t collisionOffTimer;
    int16_t driftState, driftCounter;
    int32_t spinRate;
    int8_t hitPoints;
    int32_t bodyRoll, bodyPitch;
    int32_t runInIndex;
    float bobHeight, bobPhase;
    int32_t sparkCooldown, smokeCooldown;
    float groundHeight;
    Vec3 velocity;
    int32_t groundAngles[3]; // the ground query record
    float topSpeed;
    Vec3 driveForce;
    Vec3 gravity;
    float boost;
    int32_t chasePause;
    uint8_t routePoint, route, searchRoute, searchPoint; // route: 0 none, else route + 1
    Vec3 lastPosition;
    int8_t modelVariant;
    uint8_t startCounter;
    uint16_t driverFlags;
    uint8_t pieceRest[kCartPieceCount];
    float piecePosition[kCartPieceCount][3];
    float pieceVelocity[kCartPieceCount][3];
    int32_t pieceRotation[kCartPieceCount][3];
    int32_t pieceSpin[kCartPieceCount][3];
    float boardingStepX, boardingUpSpeed, boardingStepZ;
    int32_t boardingAngleStep[3];
    uint32_t lifeFrames;
    float wallDistance;      // nearest race-wall corner, for the stuck test
};

// The cart's TaskWork mode byte.
enum CartMode : int8_t {
    kCartSetUp = 0,
    kCartRoaming = 1,
    kCartParked = 2,
    kCartBoarding = 3,
    kCartDriving = 4,
    kCartRunningIn = 5,
    kCartDrivingOn = 6,
    kCartWreck = 7,
    kCartHeld = 8,
    kCartLeft = 9,
    kCartDead = 11,
};

// The third TaskWork byte of every cart: the panels tell carts by it.
constexpr uint8_t kCartMarker = 10;

// ---- shared state ----

struct CartGlobals {
    CartWork* current;       // the work of the cart running now
    Task* driven;            // null when nobody drives
    uint32_t character;
    uint32_t driverHit;      // bit 0 of player 0's collision flags
    int32_t raceFinished;
    int32_t afterimageState; // 0 none, 1 running, 2 just started by a launch
};
extern CartGlobals CartState;

// Level models; null until the level data binds them (nothing is drawn).
struct CartModelSet {
    ObjectNode* body[3];         // by variant
    ObjectNode* wheels[3][2];
    ObjectNode* pieces[kCartPieceCount];
    ObjectNode* emptyMarker;     // drawn on empty carts
    TexList* texlist;            // "OBJ_SHAREOBJ"
};
extern CartModelSet CartModels;

// The materials of a variant's model that the display retextures: the
// number plate's tens and units digits and the decals. Scanned once per
// model (the display changes their textures afterwards).
constexpr int kCartDecalMaterials = 10;
struct CartMaterialSet {
    const ObjectNode* scanned; // the model they were found in
    ModelMaterial* digits[2];  // tens, units; null when the model has none
    int32_t digitCount;
    ModelMaterial* decals[kCartDecalMaterials];
    int32_t decalCount;
};
extern CartMaterialSet CartMaterials[3];
// The texture numbers that mark those materials in a model.
constexpr uint16_t kCartTensTexture = 95, kCartUnitsTexture = 55, kCartDecalTexture = 68;

extern const uint16_t CartDecalTextures[7];
extern const int8_t CartCharacterDecal[9];
extern const uint16_t CartDigitTextures[10];
constexpr uint16_t kCartBlankDigit = 89;
extern const float CartVariantOffsets[3];

// ---- the cart object ----

// The yaw of the cart's driver: he faces along the cart's local +z.
inline PlayerYaw DriverYaw(const TaskWork* cart) {
    return PlayerYaw::FromHeading(Heading::OfObjectZ(ObjectYaw(cart->rotation.y)));
}

void CartMain(Task* task);
void StartLumifairCart();
void StopDrivenCart();
void PlaceHeldCart(Task* cart, const Vec3* position, const int32_t rotation[3]);
void LeaveCart(Task* cart);
void SetCartBoost(float value);
void SpawnCartAfterimages(Task* caller);
void StartCartAfterimages(float fade);
void CartDisplay(Task* task);
void CartWreckDisplay(Task* task);
void CartAfterimageDisplay(Task* task);

// A cart's CartWork: allocated at its set-up, kept in its small work and
// freed with it.
CartWork* CartWorkOf(Task* task);
// The two number-plate digit textures for a ring count (blank when not driven).
void CartPlateDigits(uint32_t rings, bool driven, uint16_t out[2]);

// ---- handling ----

enum CartParam {
    kCartTopSpeedFull = 0,
    kCartTopSpeedEmpty = 1,
    kCartGravity = 4,
    kCartRideHeight = 6,
    kCartSideFriction = 7,
    kCartAcceleration = 8,
    kCartBraking = 9,
    kCartRollFriction = 10,
    kCartHitPoints = 11,
    kCartSmokeThreshold = 12,
    kCartSteerRate = 13,
};
constexpr int kCartParamCount = 15;
extern float CartParams[8][kCartParamCount];

// Pad bits the cart reads.
constexpr uint32_t kCartAccelerator = 0x4;
constexpr uint32_t kCartBrake = 0x2;
constexpr uint32_t kCartDriftButtons = 0x30000;

// One route of an act: a loop of points.
struct CartRoute {
    const Vec3* points;
    int32_t count;
};
constexpr int kCartRouteSlots = 18;
extern CartRoute CartRoutes[kCartRouteSlots];

// A race wall: a corner and a direction whose signs pick the blocked quadrant.
struct CartRaceWall {
    float x, y, z, dx, dy, dz;
};
// The walls of the current act, ended by a record whose x is 0; null none.
extern const CartRaceWall* CartRaceWalls;

float CartParam(int field);
// v turned by rotations z, then x, then y (the cart's own frame to the world).
Vec3 CartTurnVector(const Vec3& v, int32_t rx, int32_t ry, int32_t rz);
float CartTopSpeed(uint32_t rings);
void CartSteer(Task* task);
void CartApplyGravity(Task* task);
void CartMove(Task* task);
void CartAutopilot(Task* task);
void CartRunIn(Task* task);
void ClampCartToRaceWalls(Vec3* position);
// The turn amount at stick x s for the cart's vertical speed.
int32_t CartTurnAmount(int32_t stickX, float vy);

// ---- panels and the stopper ----

void JumpCartPanelMain(Task* task);
void DashCartPanelMain(Task* task);
void JumpCartPanelDisplay(Task* task);
void DashCartPanelDisplay(Task* task);
// The panels' models (level data; null: not drawn). The first four texture
// rows of each one's first mesh are its arrows, which scroll.
struct CartPanelModelSet {
    ObjectNode* jump;
    ObjectNode* dash;
    TexList* texlist;
};
extern CartPanelModelSet CartPanelModels;
// The stopper's animated object and texture list, the node of that object
// the cart rides on while it tips, and the model whose shape stands in the
// land while the stopper stands (level data; null: not drawn, the tip takes
// no frames and the cart stays where it was caught).
struct CartStopperModel {
    Action action;
    TexList* texlist;
    int32_t frameCount;
    const ObjectNode* anchorNode;
    const ObjectNode* collisionTemplate;
};
extern CartStopperModel CartStopperData;
void CartStopperInit(Task* task, void* argument);
void CartStopperMain(Task* task);
void CartStopperDisplay(Task* task);
void CartStopperRelease(Task* task);
// Where the anchor node of the stopper's animation is at a frame, in the
// world, for a stopper standing as tw; false when the data has none.
bool CartStopperAnchorAt(const TaskWork* tw, float frame, Vec3* out);
void CartStopperEntry(Task* task); // its object-list routine
void LaunchCartOrPlayer(Task* hitter, const Vec3* velocity);

// ---- route tables ----

// The tunnel ride's 18 routes and rails (act 0); null until the ride's data
// is given, and then no empty cart finds a route.
extern const CartRoute* LumifairAct0CartRoutes;
// Fills CartRoutes for the current level and act.
void PrepareCartRoutes();
