#pragma once
// Drawing helpers many objects share: model trees with per-node hooks,
// numbers in digit sprites, the twelve-point rope and small geometry.
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;

struct NodeHook {
    ObjectNode* node;             // null ends a list
    void (*hook)(ObjectNode* node);
};

struct NumberLayout {
    float x, y;
    float width, height;
    float stepX, stepY;
};

struct RopeWork {
    Vec3 point[12];
    Vec3 velocity[12];
    Vec3 force[12];
    uint32_t mask;
};

constexpr int32_t kDigitSeparatorFrame = 10;

void DrawModelWithNodeHooks(ObjectNode* root, const NodeHook* hooks);
void DrawMotionModelWithNodeHooks(ObjectNode* root, const NodeHook* hooks);
// The digit frames a number shows with `digits` digits, most significant first.
void NumberDigitFrames(int32_t value, int32_t digits, int32_t* frames);
void DrawNumberDigits(const NumberLayout* layout, int32_t value, int32_t digits);
void DrawNumberDigitsB(const NumberLayout* layout, int32_t a, int32_t b);

void GetItemFloatPose(RopeWork* rope, const Vec3* start, const Vec3* end);
void SetItemBoxAirPose(RopeWork* rope, const Vec3* first, const Vec3* last, int32_t taut);

void LerpPoint(const Vec3* a, const Vec3* b, float t, Vec3* out);
int32_t SpheresOverlap(const Vec3* a, float ra, const Vec3* b, float rb);
int32_t StepAngleToward(int32_t angle, int32_t target, int32_t step);
void NormalToAngles(float a, float b, float c, int32_t* pitch, int32_t* yaw);
