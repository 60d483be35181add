#pragma once
// Drawing helpers many objects share: model trees with per-node hooks,
// numbers in digit sprites, the twelve-point rope and small geometry.
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct Task;
struct TexList;
struct SpriteFrame;
struct Model;

// Common digit and flare sprites, from the common data; null until loaded.
extern TexList* DigitTexlist;
extern const SpriteFrame* DigitFrames;
extern TexList* FlareTexlist;
extern const SpriteFrame* FlareFrames;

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

void DrawCameraFacingFlash(const Vec3* point);
void DrawCameraFacingFlashDirected(const Vec3* point, const Vec3* direction);
// A translucent light beam from one point to another, widening toward its
// far end and turned edge-on to the camera's line of sight.
void DrawCameraFacingBeam(const Vec3* from, const Vec3* to);
// A task that shows the flare at its position until its creator deletes it.
Task* SpawnSmallEffectTask(const Vec3* point);

// A sphere of eight latitude bands with a scrolling texture that can open
// and close (t 1 open, 0 closed); one shared instance.
void InitBoltStrip();
void BuildBoltStripUVs(int32_t offset);
void BuildBoltStripShape(float t);
void SetBoltStripAlpha(float alpha);
void DrawBoltStrip();

void DrawItemTrail(const RopeWork* rope);
void GetItemFloatPose(RopeWork* rope, const Vec3* start, const Vec3* end);
void SetItemBoxAirPose(RopeWork* rope, const Vec3* first, const Vec3* last, int32_t taut);

void LerpPoint(const Vec3* a, const Vec3* b, float t, Vec3* out);
int32_t SpheresOverlap(const Vec3* a, float ra, const Vec3* b, float rb);
int32_t StepAngleToward(int32_t angle, int32_t target, int32_t step);
void NormalToAngles(float a, float b, float c, int32_t* pitch, int32_t* yaw);
