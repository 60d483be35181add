#pragma once
// The act-1 light puzzle: hand mirrors the player turns with the camera, big
// mirrors that lock the beam when it comes to the middle of the screen, and
// what lights up on a lock (torches, pillars, light cones); the fog switch,
// the light decoration, and the dark-room task that turns the puzzle's state
// into the room's fog. A mirror's MY ID is its first parameter, every
// object's AIM ID its second.
#include <cstdint>

#include "platform/kv/math.h"

struct Model;
struct ObjectNode;
struct Task;
struct TaskWork;

// The puzzle's state, kept across the objects' lives; the dark-room task's
// destructor (ResetLightPuzzle) brings it back to these values.
extern uint8_t BeamActive;           // a hand mirror is being turned
extern uint8_t BeamLocked;           // a big mirror caught the beam; the turned mirror takes it
extern uint8_t BeamSourceId;         // MY ID of the mirror turned last
extern uint8_t BeamTargetId;         // AIM ID of the big mirror that locked last
extern int32_t BeamCameraCountdown;  // passes until the free camera comes back after a lock
extern uint8_t FogSwitchFlag;        // 1: the room stays at its darkest
extern float DarknessValue;
extern float DarknessCap;
// Set while the player is in the dark room: its drawing clamps its depths.
extern uint8_t DarkRoomClampDraw;

constexpr Vec3 kLightPointStart{62.0f, 127.0f, -56.0f};
constexpr Vec3 kDarkRoomCentre{206.0f, 116.0f, 621.0f};
constexpr float kDarkRoomEnter = 800.0f, kDarkRoomLeave = 850.0f, kDarkRoomMargin = 8.0f;
constexpr float kDarknessStart = -100.0f, kDarknessCapStart = -110.0f, kDarknessCapLit = -175.0f;
constexpr float kDarknessStep = 10.0f, kDarknessLitTarget = -70.0f;
constexpr float kDarkFogNear = 8.0f, kDarkFogBase = 410.0f, kDarkFogPerStep = 2.5f;
constexpr uint32_t kDarkFogColour = 0xFF000000;
constexpr int32_t kBeamCameraPasses = 120;
// The big mirror locks when its point comes within this many pixels of
// this spot (at 640 x 480), a little right of the screen's middle.
constexpr float kBeamLockX = 340.0f, kBeamLockY = 240.0f, kBeamLockPixels = 40.0f;
constexpr float kLitMirrorId = 5.0f; // the mirror that opens the room's far side
constexpr uint8_t kMirrorActionTurn = 12, kMirrorActionDone = 24;
constexpr int32_t kMirrorCameraMode = 65;
constexpr int32_t kMirrorTurnSound = 197;

// The models the puzzle draws; null until bound.
struct LightPuzzleModels {
    ObjectNode* handMirror;
    Model* mirrorGlass;
    ObjectNode* bigMirror;
    Model* torch;
    Model* pillar;
    Model* lightCone;
    ObjectNode* fogSwitchMarker;
    ObjectNode* ruinLight;
    Model* glow; // the big mirror's glow toward the camera
};
extern LightPuzzleModels LightPuzzle;

void VinecryptDarkRoomTask(Task* task);
void MoveDarkness(float target, float step);
void ResetLightPuzzle(Task* task);

void HandMirrorMain(Task* task);
void DrawHandMirror(Task* task);
void BigMirrorMain(Task* task);
void DrawBigMirror(Task* task);
// The glow of a lit big mirror: strongest where its beam points at the
// camera, nothing while the point is behind it.
float BeamGlowAlpha(const Vec3& point, float colourAlpha, const Vec3& direction);
void DrawBeamGlow(const Vec3& point, const ColorF& colour, const Vec3& direction, float size);
// Whether a big mirror's projected point (x, y at 640 x 480 scaled by the
// screen scale) lies close enough to the lock spot.
bool BeamPointLocks(float x, float y);
void BeamTorchMain(Task* task);
void DrawBeamTorch(Task* task);
void BeamPillarMain(Task* task);
void DrawBeamPillar(Task* task);
void BeamLightConeMain(Task* task);
void FogSwitchMain(Task* task);
void RuinLightMain(Task* task);
