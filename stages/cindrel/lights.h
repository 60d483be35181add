#pragma once
// Cindrel's lamps and burning fixtures: lamps whose glow faces the camera
// ("O LAMP1", "O LAMP2"), the lamp with a turning part ("O LIGHT"), the
// plain lamp ("O LIGHTB"), the grave with its torches ("O GRAVE"), the
// burning skulls ("O BONEHEAD", "O BONESTICK"), the smoking vent ("O VENT"),
// the steaming gear machine ("O GEAR") and the animated machine "OGL".
// The flame jet is in fires.h.
#include <cstdint>

#include "platform/kv/math.h"

struct Action;
struct Model;
struct ObjectNode;
struct SpriteFrame;
struct Task;
struct TexList;

struct CindrelLightModels {
    ObjectNode* lamp[2];
    const SpriteFrame* glow;  // the lamps' glow sprite
    TexList* glowTexlist;
    Model* lightBody;
    ObjectNode* lightPart;    // the turning part on its node
    ObjectNode* lightB;
    Model* grave;
    Model* graveSwing;        // the hanging part
    Model* graveFlame;
    Model* boneHead;
    ObjectNode* boneStick;    // the stick; its child and the child's sibling are the two skull places
    Model* vent;
    Action* gear;
    Action* ogl;
};
extern CindrelLightModels CindrelLights;

// A lamp's glow colour and size from its placement (all zero: orange).
struct LampGlow {
    float r, g, b, size;
};
LampGlow LampGlowOf(const Vec3& parameters, int32_t rotationX);
// How much of its glow a lamp shows for the facing d of the camera.
float LampGlowFactor(float d);

template <int Which>
void LampMain(Task* task);
void LightMain(Task* task);
void LightBMain(Task* task);
void GraveMain(Task* task);
void BoneHeadMain(Task* task);
void BoneStickMain(Task* task);
void SmokingVentMain(Task* task);
void GearMain(Task* task);
void OglMain(Task* task);
