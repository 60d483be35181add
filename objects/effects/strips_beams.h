#pragma once
// Strip-plane slots (large tiled planes such as a sea or cloud layer, drawn
// as vertex strips by the stage that owns the slot) and glow beams, the
// short-lived turning beams of light that bosses, stages and items make.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;

constexpr int kSegmentChainSlots = 2;
constexpr int kSegmentChainMaxQuads = 35;

struct StripVertex {
    float x, y, z;
    float u, v;
    uint32_t colour;
};

struct SegmentChainSlot {
    Vec3 origin;
    uint8_t strips;
    uint8_t quadsPerStrip;  // at most kSegmentChainMaxQuads
    float quadSize;
    float waveAmplitude;
    uint8_t block;
};

extern SegmentChainSlot SegmentChainSlots[kSegmentChainSlots];
extern StripVertex SegmentChainVertices[kSegmentChainSlots][kSegmentChainMaxQuads * 4];

struct GlowBeamParams {
    int32_t life;
    float widthA, widthB;
    uint8_t originColour[4];
    uint8_t endColour[4];
    int32_t turnLimit;
    float length;
    float lengthGrowth;
};

struct GlowBeam {
    int32_t angleX, angleY;
    int32_t turnX, turnY;
    int32_t accelX, accelY;
    int32_t turnLimit;
    int32_t life;
    float fade;
    float lengthFactor;
    float lengthGrowth;
    const Vec3* origin;   // the caller's vector, read every pass
    float widthA, widthB;
    uint8_t originColour[4];
    uint8_t endColour[4];
    float length;
};

void ResetSegmentChain(int32_t slot);
Task* CreateGlowBeam(const GlowBeamParams* params, const Vec3* origin);
GlowBeam* GetGlowBeam(Task* task);
void GlowBeamExec(Task* task);
void GlowBeamFadeExec(Task* task);
void GlowBeamDisplay(Task* task);
