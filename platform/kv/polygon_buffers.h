#pragma once
// Polygon buffers: nine dynamic vertex buffers, one per vertex layout, that
// the mesh and strip drawers append to and draw from within a frame.
#include <cstdint>

#include "host/gfx/device.h"

struct PolyBuffBatch {
    uint32_t firstVertex;
    uint32_t primitiveCount;
    uint32_t cullMode; // device cull value
    uint32_t unused;
};

struct PolyBuff {
    host::gfx::VertexBuffer* vertexBuffer = nullptr;
    uint32_t capacity = 0; // bytes
    uint32_t free = 0;     // bytes behind the fill position
    uint32_t stride = 0;
    uint32_t vertexFormat = 0;
    PolyBuffBatch* batches = nullptr; // one slot per vertex
    uint32_t batchCount = 0;
    const char* name = nullptr;
    uint32_t lastWord = 0;
};

constexpr int kvPolyBuffCount = 9;
enum KvPolyBuffIndex {
    kvPolyBuffQuad,
    kvPolyBuffCS,
    kvPolyBuffCS_N,
    kvPolyBuffCS_UVN,
    kvPolyBuffCS_UVN_N,
    kvPolyBuffCS_D8,
    kvPolyBuffCS_N_D8,
    kvPolyBuffCS_UVN_D8,
    kvPolyBuffCS_UVN_N_D8,
};

extern PolyBuff kvPolyBuffs[kvPolyBuffCount];
// Capacities in vertices (kvInit copies the settings record's words here).
extern uint32_t kvPolyBuffCapacities[kvPolyBuffCount];

// Largest vertex of the primitive work area.
constexpr uint32_t kvPrimVertexStride = 36;

void kvDevCreatePolyBuffers(void* chunkVertexCache, uint32_t workVertexCount);
// Public form: the game calls it once at start-up.
void kvInitPolygonBuffers(void* chunkVertexCache, uint32_t workVertexCount);
void kvDevReleasePolyBuffers();
void kvPolyBuffCreate(PolyBuff* pb, uint32_t capacityVertices, uint32_t stride, uint32_t fvfCode, const char* name);
void kvPolyBuffRelease(PolyBuff* pb);
void kvPolyBuffBind(PolyBuff* pb);
void* kvPolyBuffAppendStrip(PolyBuff* pb, uint32_t n, uint32_t cullMode);
void* kvPolyBuffAppendList(PolyBuff* pb, uint32_t n, uint32_t cullMode);
void kvPolyBuffUnlock(PolyBuff* pb);
void kvPolyBuffDrawStrips(PolyBuff* pb);
void kvPolyBuffDrawLists(PolyBuff* pb);
void kvPolyBuffReset(PolyBuff* pb);

// All nine at the frame start (the clear) and at device set-up.
void kvPolyBuffResetAll();
void kvPolyBuffMarkAbsent();

// The primitive work area (null until the buffers are created).
void* kvPrimVertexWork();
uint32_t kvPrimVertexWorkCount();
// The chunk models' vertex cache area as the game handed it over.
void* kvChunkVertexCache();
// The chunk polygon walker's list cache.
constexpr int kvPolyListCacheSize = 128;
extern void* kvPolyListCache[kvPolyListCacheSize];
void kvClearPolyListCache();
