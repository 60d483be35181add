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

// The texture and the four corners' colours and texture coordinates of a
// screen segment.
struct SegmentQuadRecord {
    int32_t texture;
    uint32_t colours[4];
    float u[4], v[4];
};

void ResetSegmentChain(int32_t slot);
Task* CreateGlowBeam(const GlowBeamParams* params, const Vec3* origin);
GlowBeam* GetGlowBeam(Task* task);
void GlowBeamExec(Task* task);
void GlowBeamFadeExec(Task* task);
void GlowBeamDisplay(Task* task);
void DrawBeamFan(const Vec3* origin, const int32_t angles[2], const float widths[2], const uint8_t originColour[4],
                 const uint8_t endColour[4], float length);

// A segment between two points drawn as a screen quad of the two widths;
// the part behind the near plane is cut away.
void ZeroSegmentHitTest(const Vec3* a, const Vec3* b, const float widths[2], const SegmentQuadRecord* record);
// 0 when both ends lie behind the near plane; else moves the one behind it
// onto the plane, its width taken along.
int32_t ClipSegmentToNear(Vec3* a, float* wa, Vec3* b, float* wb);
void ClipBeamPointToNear(Vec3* p, float* wp, const Vec3* other, float wOther, float nearZ);
void DrawScreenSegment(const Vec3* a, float w1, const Vec3* b, float w2, const SegmentQuadRecord* record);
