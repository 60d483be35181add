#include "objects/effects/strips_beams.h"

#include <cstring>

#include "core/game_random.h"
#include "core/heap.h"
#include "core/main_loop.h"
#include "core/task.h"

SegmentChainSlot SegmentChainSlots[kSegmentChainSlots];
StripVertex SegmentChainVertices[kSegmentChainSlots][kSegmentChainMaxQuads * 4];

namespace {

float Random01() { return static_cast<float>(crt_rand()) / 32768.0f; }

int32_t Clamp(int32_t v, int32_t limit) { return v > limit ? limit : (v < -limit ? -limit : v); }

void AngleStep(GlowBeam* b) {
    b->turnX = Clamp(b->turnX + b->accelX, b->turnLimit);
    b->turnY = Clamp(b->turnY + b->accelY, b->turnLimit);
    b->angleX += b->turnX;
    b->angleY += b->turnY;
}

} // namespace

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
    if (n > 0) s.block = static_cast<uint8_t>(slot);
}

GlowBeam* GetGlowBeam(Task* task) {
    return task != nullptr && task->smallWork != nullptr ? static_cast<GlowBeam*>(task->smallWork->ptrs[0]) : nullptr;
}

namespace {

// The beam keeps its own copy of the origin; the caller's may go away first.
struct GlowBeamBlock {
    GlowBeam beam;
    Vec3 origin;
};

void FreeGlowBeam(Task* task) {
    if (task->smallWork == nullptr) return;
    FreeMemory(task->smallWork->ptrs[0]);
    task->smallWork->ptrs[0] = nullptr;
}

} // namespace

Task* CreateGlowBeam(const GlowBeamParams* params, const Vec3* origin) {
    Task* t = CreateTask(kTaskSmallWork, 4, GlowBeamExec);
    if (t == nullptr) return nullptr;
    auto* block = static_cast<GlowBeamBlock*>(AllocMemoryZero(1, sizeof(GlowBeamBlock)));
    if (block == nullptr || t->smallWork == nullptr) {
        FreeMemory(block);
        DestroyTask(t);
        return nullptr;
    }
    GlowBeam& b = block->beam;
    block->origin = origin != nullptr ? *origin : Vec3{};
    b.origin = &block->origin;
    b.angleX = static_cast<int32_t>(Random01() * 32768.0f) * 2;
    b.angleY = static_cast<int32_t>(Random01() * 32768.0f) * 2;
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
    t->smallWork->ptrs[0] = block;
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
    if (--b->life < 1) task->exec = GlowBeamFadeExec;
    AngleStep(b);
    if (b->lengthFactor < 1.0f) {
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
    AngleStep(b);
    b->fade -= 0.1f;
    if (b->fade <= 0.0f) {
        b->fade = 0.0f;
        FreeTask(task);
    }
    GlowBeamDisplay(task);
}

void GlowBeamDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    if (GetGlowBeam(task) == nullptr) return;
    // pending: DrawBeamFan()
}
