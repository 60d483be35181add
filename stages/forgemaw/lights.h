#pragma once
// The factory's lights and decoration: floodlights with their flares, a
// standing lamp with a tilted head, beacons whose flare sweeps round, the
// villain's flickering sign, lamps and cameras that watch the nearest
// player, and the effect sheet hung as a picture of its own.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct Model;
struct ObjectNode;

// The floodlight's three flares leave this point of its frame.
constexpr Vec3 kBigLightFlarePoint{0.0f, 41.0f + 1.06f, 30.0f + 22.7f};
constexpr float kBigLightFlareStrength = 2.0f;
// The beacons' flare sweeps round 1024 a pass at this strength; a lamp of
// scale x below 0.1 draws at scale 1.
constexpr int32_t kBeaconSweep = 1024;
constexpr float kBeaconStrength = 0.75f;
constexpr float kBeaconSmallest = 0.1f;
// The watchers turn at most 200 a pass toward their aim and never look
// further up or down than 6144.
constexpr int32_t kWatcherTurn = 200;
constexpr int32_t kWatcherPitchLimit = 6144;
// The sign's glow wanders 1092 a pass within 0..16383.
constexpr int32_t kGlowStep = 1092;
constexpr int32_t kGlowTop = 16383;

enum BeaconKind : int { kPinLamp, kSideLamp };
enum WatcherKind : int { kBlueLight, kLightCamera, kPursuitCamera };

struct LightModelSet {
    ObjectNode* bigLight;
    ObjectNode* standBody;
    ObjectNode* standHead;
    float standHeadLift;        // the head's joint over the body's foot
    ObjectNode* beacon[2];      // pin lamp, side lamp
    Vec3 beaconLight[2];        // where each one's flare leaves it
    ObjectNode* signBody;
    Model* signPanel[2];        // the first flickers through a copy
    ObjectNode* watcherBase[3];
    ObjectNode* watcherHead[3];
    float watcherHeadLift[3];
    Model* sheet;               // the effect sheet's card
};
extern LightModelSet LightModels;

// A watcher's aim as it stands: 16-bit yaw (turning its head's +z toward the
// player) and pitch (negative looks up).
struct WatcherAim {
    int32_t yaw;
    int32_t pitch;
};
WatcherAim WatcherAimOf(const TaskWork* watcher);

// The sign's glow: its angle (0..16383), the alpha it gives, and one pass
// of its wander given the coin flip (r > 0.5 goes up).
struct SignGlow {
    int32_t angle;
    bool up;
};
void StepSignGlow(SignGlow* glow, float r);
uint8_t SignGlowAlpha(int32_t angle);
// The live sign's glow and the material of its flickering copy (or null).
const SignGlow* SignGlowOf(const Task* sign);
const Model* SignFlickerModel(const Task* sign);

// The beam angle a beacon has swept to.
int32_t BeaconBeamAngle(const TaskWork* beacon);

void BigLightMain(Task* task);
void StandLightMain(Task* task);
template <int Kind>
void BeaconMain(Task* task);
void SignMain(Task* task);
template <int Kind>
void WatcherMain(Task* task);
void EffectSheetMain(Task* task);

void BuildLightModels();
