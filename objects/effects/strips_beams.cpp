/*
 * Builds flat quad strips for segment chains, runs glow beams as tasks, and draws textured
 * segments clipped to the near plane. A glow beam starts in CreateGlowBeam, grows and turns in
 * GlowBeamExec until its life runs out, then narrows away in GlowBeamFadeExec; both hand over to
 * GlowBeamDisplay, which draws through DrawBeamFan. Segments go through the current matrix, then
 * ClipSegmentToNear, then DrawScreenSegment, and the clip has to come before the depth reciprocals
 * are taken. Drawing is skipped while LogicPassesLeft is not zero, so state can advance several
 * times per drawn image.
 */
#include "objects/effects/strips_beams.h"

#include <cmath>
#include <cstring>

#include "objects/small_work_block.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "core/task.h"

SegmentChainSlot SegmentChainSlots[kSegmentChainSlots];
StripVertex SegmentChainVertices[kSegmentChainSlots][kSegmentChainMaxQuads * 4];

namespace {


// Limits v to the range -limit to limit, so limit must not be negative.
int32_t Clamp(int32_t v, int32_t limit) { return v > limit ? limit : (v < -limit ? -limit : v); }

// The acceleration stays constant, so the turn rate climbs to the limit and holds there. With
// acceleration 5 and limit 12 the rate runs 5, 10, 12, 12.
void GlowBeamAngleStep(GlowBeam* b) {
    b->turnX = Clamp(b->turnX + b->accelX, b->turnLimit);
    b->turnY = Clamp(b->turnY + b->accelY, b->turnLimit);
    b->angleX += b->turnX;
    b->angleY += b->turnY;
}

} // namespace

// Lays the quads end to end along z in the slot's vertex block. With quadSize 2, quad 1 spans z 2
// to 4 and x 0 to 2. An invalid slot is ignored.
void ResetSegmentChain(int32_t slot) {
    if (slot < 0 || slot >= kSegmentChainSlots) return;
    SegmentChainSlot& s = SegmentChainSlots[slot];
    // The vertex block holds 35 quads: a longer strip is cut there.
    const int n = s.quadsPerStrip < kSegmentChainMaxQuads ? s.quadsPerStrip : kSegmentChainMaxQuads;
    const float q = s.quadSize;
    StripVertex* v = SegmentChainVertices[slot];
    for (int k = 0; k < n; ++k) {
        const float z0 = static_cast<float>(k) * q, z1 = static_cast<float>(k + 1) * q;
        v[4 * k + 0] = {0.0f, 0.0f, z0, 0.0f, 0.0f, 0xFFFFFFFF};
        v[4 * k + 1] = {q, 0.0f, z0, 0.0f, 1.0f, 0xFFFFFFFF};
        v[4 * k + 2] = {0.0f, 0.0f, z1, 1.0f, 0.0f, 0xFFFFFFFF};
        v[4 * k + 3] = {q, 0.0f, z1, 1.0f, 1.0f, 0xFFFFFFFF};
    }
    // With no quads the slot's block number stays as it was.
    if (n > 0) s.block = static_cast<uint8_t>(slot);
}

GlowBeam* GetGlowBeam(Task* task) {
    return SmallWorkRecord<GlowBeam>(task);
}

namespace {

// The beam keeps its own copy of the origin; the caller's may go away first.
struct GlowBeamBlock {
    // The beam must stay the first member: GetGlowBeam reads the same record as a plain GlowBeam.
    GlowBeam beam;
    Vec3 origin;
};

// Runs as the task's destructor. Clearing the record after the release keeps the task from holding
// a dangling pointer.
void FreeGlowBeam(Task* task) {
    if (task->smallWork == nullptr) return;
    FreeMemory(SmallWorkRecord<GlowBeamBlock>(task));
    SetSmallWorkRecord(task, nullptr);
}

} // namespace

// The origin may be null, which puts the beam at the world origin, but params is read without a
// test. Returns null when the task or its memory cannot be had.
Task* CreateGlowBeam(const GlowBeamParams* params, const Vec3* origin) {
    Task* t = CreateTask(kTaskSmallWork, 4, GlowBeamExec);
    if (t == nullptr) return nullptr;
    auto* block = static_cast<GlowBeamBlock*>(AllocMemoryZero(1, sizeof(GlowBeamBlock)));
    if (block == nullptr || t->smallWork == nullptr) {
        // The block is not attached to the task yet and the destructor is not installed, so it has
        // to be released by hand.
        FreeMemory(block);
        DestroyTask(t);
        return nullptr;
    }
    GlowBeam& b = block->beam;
    block->origin = origin != nullptr ? *origin : Vec3{};
    b.origin = &block->origin;
    b.angleX = static_cast<int32_t>(Random01() * 32768.0f) * 2;
    b.angleY = static_cast<int32_t>(Random01() * 32768.0f) * 2;
    // The cast cuts toward zero, so a small draw such as 0.7 becomes 0 and the beam does not turn
    // about that axis.
    b.accelX = static_cast<int32_t>(Random01() * 18.0f - 9.0f);
    b.accelY = static_cast<int32_t>(Random01() * 18.0f - 9.0f);
    b.turnLimit = params->turnLimit;
    b.life = params->life;
    b.fade = 0.0f;
    b.lengthFactor = 0.1f;
    b.lengthGrowth = params->lengthGrowth;
    b.widthA = params->widthA;
    b.widthB = params->widthB;
    std::memcpy(b.originColour, params->originColour, 4);
    std::memcpy(b.endColour, params->endColour, 4);
    b.length = params->length;
    SetSmallWorkRecord(t, block);
    t->display = GlowBeamDisplay;
    t->destructor = FreeGlowBeam;
    return t;
}

void GlowBeamExec(Task* task) {
    GlowBeam* b = GetGlowBeam(task);
    if (b == nullptr) {
        FreeTask(task);
        return;
    }
    // The new function takes over from the next run; this one still finishes its step.
    if (--b->life < 1) task->exec = GlowBeamFadeExec;
    GlowBeamAngleStep(b);
    if (b->lengthFactor < 1.0f) {
        // Growth multiplies, so lengthGrowth must exceed 1 for the beam to lengthen. From 0.1 with
        // 1.5 the factor is 0.76 after five steps and is capped at 1 on the sixth.
        b->lengthFactor *= b->lengthGrowth;
        if (b->lengthFactor > 1.0f) b->lengthFactor = 1.0f;
    }
    if (b->fade < 1.0f) {
        b->fade += 0.1f;
        if (b->fade > 1.0f) b->fade = 1.0f;
    }
    GlowBeamDisplay(task);
}

void GlowBeamFadeExec(Task* task) {
    GlowBeam* b = GetGlowBeam(task);
    if (b == nullptr) {
        FreeTask(task);
        return;
    }
    GlowBeamAngleStep(b);
    // Starts from the fade reached so far, so a short-lived beam disappears sooner than in ten
    // steps. The length factor no longer changes.
    b->fade -= 0.1f;
    if (b->fade <= 0.0f) {
        b->fade = 0.0f;
        FreeTask(task);
    }
    GlowBeamDisplay(task);
}

void GlowBeamDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    const GlowBeam* b = GetGlowBeam(task);
    if (b == nullptr || b->origin == nullptr) return;
    const int32_t angles[2] = {b->angleX, b->angleY};
    // Fading narrows the beam; its colours stay the same.
    const float widths[2] = {b->widthA * b->fade, b->widthB * b->fade};
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    // Additive blending makes the beam glow; the usual alpha blending is put back after the draw.
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    DrawBeamFan(b->origin, angles, widths, b->originColour, b->endColour, b->length * b->lengthFactor);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

void DrawBeamFan(const Vec3* origin, const int32_t angles[2], const float widths[2], const uint8_t originColour[4],
                 const uint8_t endColour[4], float length) {
    if (LogicPassesLeft != 0 || origin == nullptr) return;
    Matrix m;
    kvLoadIdentity(&m);
    kvRotateY(&m, angles[1]);
    kvRotateX(&m, angles[0]);
    // The beam points along negative z before it is turned by the two angles. Only the direction
    // is rotated, and the origin is added afterwards.
    Vec3 end = {0.0f, 0.0f, -length};
    kvTransformVector(&m, &end, &end);
    end = {origin->x + end.x, origin->y + end.y, origin->z + end.z};
    const float points[12] = {origin->x, origin->y, origin->z, origin->x + widths[0], origin->y + widths[1], origin->z,
                              end.x, end.y, end.z, end.x + widths[0], end.y + widths[1], end.z};
    uint32_t c0, c1;
    std::memcpy(&c0, originColour, 4);
    std::memcpy(&c1, endColour, 4);
    const uint32_t colours[4] = {c0, c0, c1, c1};
    const PolygonRecord fan = {points, colours, nullptr, 4};
    LateDrawTriangleFan3D(&fan, 4, 0, 0);
}

// Takes both ends through the current matrix and draws the segment between them, or nothing if it
// lies wholly behind the near plane.
void ZeroSegmentHitTest(const Vec3* a, const Vec3* b, const float widths[2], const SegmentQuadRecord* record) {
    if (LogicPassesLeft != 0 || a == nullptr || b == nullptr || widths == nullptr || record == nullptr) return;
    Matrix m;
    kvGetMatrix(&m);
    Vec3 pa, pb;
    kvTransformPoint(&m, a, &pa);
    kvTransformPoint(&m, b, &pb);
    float wa = widths[0], wb = widths[1];
    if (!ClipSegmentToNear(&pa, &wa, &pb, &wb)) return;
    DrawScreenSegment(&pa, wa, &pb, wb, record);
}

// Changes the points and widths in place and returns 0 when nothing is left to draw. After the
// first test at most one end still needs moving.
int32_t ClipSegmentToNear(Vec3* a, float* wa, Vec3* b, float* wb) {
    // View depths are negative ahead of the camera.
    const float nearZ = -kvProjection.nearZ;
    const bool aBehind = a->z > nearZ, bBehind = b->z > nearZ;
    if (aBehind && bBehind) return 0;
    if (aBehind) ClipBeamPointToNear(a, wa, b, *wb, nearZ);
    if (bBehind) ClipBeamPointToNear(b, wb, a, *wa, nearZ);
    return 1;
}

void ClipBeamPointToNear(Vec3* p, float* wp, const Vec3* other, float wOther, float nearZ) {
    // The ends lie on different sides of the plane, so the divisor is not zero. With depths 1 and
    // -9 and the plane at -1, t is 0.2, and widths 2 and 7 give 3 at the cut.
    const float t = (nearZ - p->z) / (other->z - p->z);
    *p = {p->x + (other->x - p->x) * t, p->y + (other->y - p->y) * t, nearZ};
    *wp += (wOther - *wp) * t;
}

void DrawScreenSegment(const Vec3* a, float w1, const Vec3* b, float w2, const SegmentQuadRecord* record) {
    const float t = std::atan2(b->y - a->y, b->x - a->x);
    // The corners are moved at right angles to the segment by w on both sides, so the drawn width
    // is twice w. A horizontal segment has s = 0 and c = 1 and is widened in y alone.
    const float s = std::sin(t), c = std::cos(t);
    const float da = 1.0f / a->z, db = 1.0f / b->z;
    ScreenVertexTex v[4] = {
        {a->x + 320.0f - s * w1, a->y + 240.0f + c * w1, da, record->u[0], record->v[0], record->colours[0]},
        {a->x + 320.0f + s * w1, a->y + 240.0f - c * w1, da, record->u[1], record->v[1], record->colours[1]},
        {b->x + 320.0f - s * w2, b->y + 240.0f + c * w2, db, record->u[2], record->v[2], record->colours[2]},
        {b->x + 320.0f + s * w2, b->y + 240.0f - c * w2, db, record->u[3], record->v[3], record->colours[3]},
    };
    DrawTextureRect(v, 4, record->texture, 0);
}
