/*
 * Hands out space in nine dynamic vertex buffers and draws what was put there. An append reserves
 * bytes at the fill position, records a batch and returns locked memory; the caller writes its
 * vertices, unlocks, and later has the recorded batches drawn together. The buffer must be bound
 * before appending, because a restart inside an append may already draw, and the batch loop sets
 * neither layout nor stream. The primitive work area, a plain memory block, is owned here too.
 */
#include "platform/kv/polygon_buffers.h"

#include <cstdlib>

#include "platform/kv/device.h"
#include "platform/kv/draw_count.h"

using namespace host::gfx;

PolyBuff kvPolyBuffs[kvPolyBuffCount];
// Entries here, in kLayouts and in KvPolyBuffIndex share one order, since kvDevCreatePolyBuffers
// pairs them by index.
uint32_t kvPolyBuffCapacities[kvPolyBuffCount] = {8000, 4000, 8000, 12000, 24000, 4000, 4000, 12000, 32000};
void* kvPolyListCache[kvPolyListCacheSize];

namespace {

struct Layout {
    const char* name;
    uint32_t fvf;
    uint32_t stride;
};

const Layout kLayouts[kvPolyBuffCount] = {
    {"PolyBuff_QUAD", 0x144, 28},       {"PolyBuff_CS", 0x002, 12},
    {"PolyBuff_CS_N", 0x012, 24},       {"PolyBuff_CS_UVN", 0x102, 20},
    {"PolyBuff_CS_UVN_N", 0x112, 32},   {"PolyBuff_CS_D8", 0x042, 16},
    {"PolyBuff_CS_N_D8", 0x052, 28},    {"PolyBuff_CS_UVN_D8", 0x142, 24},
    {"PolyBuff_CS_UVN_N_D8", 0x152, 36},
};

uint8_t* PrimVertexWork = nullptr;
uint32_t gPrimWorkCount = 0;
void* gChunkCache = nullptr;

// One primitive type serves the whole list, so strips and lists must not be mixed in a buffer
// between two draws. The list is emptied even without a device.
void drawBatches(PolyBuff* pb, PrimitiveType type) {
    Device* d = kvGetDevice();
    if (!pb || !pb->batches) return;
    for (uint32_t i = 0; i < pb->batchCount; ++i) {
        const PolyBuffBatch& b = pb->batches[i];
        if (d) {
            d->setRenderState(RenderState::CullMode, b.cullMode);
            d->drawPrimitive(type, b.firstVertex, b.primitiveCount);
            ++kvDrawCallCount;
        }
    }
    pb->batchCount = 0;
}

void* reserve(PolyBuff* pb, uint32_t n, uint32_t cullMode, bool strip) {
    uint32_t need = pb->stride * n;
    uint32_t flags = lockflag::NoOverwrite;
    // A request equal to the free bytes also restarts. Until then NoOverwrite promises that bytes
    // already handed out stay untouched.
    if (!(need < pb->free)) {
        // The restart discards the buffer: what this drawer reserved so far
        // is drawn first, or it would be drawn from discarded contents.
        if (pb->batchCount) drawBatches(pb, strip ? PrimitiveType::TriangleStrip : PrimitiveType::TriangleList);
        pb->free = pb->capacity;
        flags = lockflag::Discard;
    }
    // With stride 28 and 8000 vertices the capacity is 224000; after a reset 223972 are free, so
    // the offset is 28 and firstVertex is 1.
    uint32_t offset = pb->capacity - pb->free;
    pb->free -= need < pb->free ? need : pb->free;
    uint32_t vertices = pb->stride ? pb->capacity / pb->stride : 0;
    if (pb->batches && pb->batchCount < vertices) {
        PolyBuffBatch& b = pb->batches[pb->batchCount++];
        b.firstVertex = pb->stride ? offset / pb->stride : 0;
        // Six vertices make four triangles as a strip but two as a list.
        b.primitiveCount = strip ? (n >= 2 ? n - 2 : 0) : n / 3;
        b.cullMode = cullMode;
    }
    if (!pb->vertexBuffer) return nullptr;
    return pb->vertexBuffer->lock(offset, need, flags);
}

} // namespace

void* kvPrimVertexWork() { return PrimVertexWork; }
uint32_t kvPrimVertexWorkCount() { return gPrimWorkCount; }
void* kvChunkVertexCache() { return gChunkCache; }

void kvClearPolyListCache() {
    for (auto& p : kvPolyListCache) p = nullptr;
}

// Only drops the pointers: nothing is released and the batch tables stay, unlike in
// kvDevReleasePolyBuffers.
void kvPolyBuffMarkAbsent() {
    kvClearPolyListCache();
    for (auto& pb : kvPolyBuffs) pb.vertexBuffer = nullptr;
}

// Overwrites the record without releasing what it held, so a live one goes through
// kvPolyBuffRelease first. Without a device, appends return null.
void kvPolyBuffCreate(PolyBuff* pb, uint32_t capacityVertices, uint32_t stride, uint32_t fvfCode, const char* name) {
    if (!pb) return;
    Device* d = kvGetDevice();
    pb->capacity = capacityVertices * stride;
    pb->stride = stride;
    pb->vertexFormat = fvfCode;
    pb->name = name;
    pb->lastWord = 0;
    pb->vertexBuffer =
        d ? d->createVertexBuffer(pb->capacity, usage::Dynamic | usage::WriteOnly, fvfCode, pool::Default) : nullptr;
    pb->batches = static_cast<PolyBuffBatch*>(std::calloc(capacityVertices ? capacityVertices : 1, sizeof(PolyBuffBatch)));
    pb->batchCount = 0;
    pb->free = pb->capacity;
}

void kvPolyBuffRelease(PolyBuff* pb) {
    if (!pb) return;
    if (pb->vertexBuffer) pb->vertexBuffer->release();
    pb->vertexBuffer = nullptr;
    std::free(pb->batches);
    pb->batches = nullptr;
    pb->batchCount = 0;
}

void kvDevCreatePolyBuffers(void* chunkVertexCache, uint32_t workVertexCount) {
    gChunkCache = chunkVertexCache;
    std::free(PrimVertexWork);
    // Sized by the largest vertex, so workVertexCount vertices of any smaller layout fit as well.
    PrimVertexWork = static_cast<uint8_t*>(std::calloc(workVertexCount ? workVertexCount : 1, kvPrimVertexStride));
    gPrimWorkCount = workVertexCount;
    for (int i = 0; i < kvPolyBuffCount; ++i)
        kvPolyBuffCreate(&kvPolyBuffs[i], kvPolyBuffCapacities[i], kLayouts[i].stride, kLayouts[i].fvf,
                         kLayouts[i].name);
    kvClearPolyListCache();
}

void kvInitPolygonBuffers(void* chunkVertexCache, uint32_t workVertexCount) {
    kvDevCreatePolyBuffers(chunkVertexCache, workVertexCount);
}

// gChunkCache is left alone because that memory was handed in, not allocated here.
void kvDevReleasePolyBuffers() {
    kvClearPolyListCache();
    for (auto& pb : kvPolyBuffs) kvPolyBuffRelease(&pb);
    std::free(PrimVertexWork);
    PrimVertexWork = nullptr;
    gPrimWorkCount = 0;
}

void kvPolyBuffBind(PolyBuff* pb) {
    Device* d = kvGetDevice();
    if (!d || !pb) return;
    d->setVertexShader(pb->vertexFormat);
    d->setStreamSource(0, pb->vertexBuffer, pb->stride);
}

void* kvPolyBuffAppendStrip(PolyBuff* pb, uint32_t n, uint32_t cullMode) { return reserve(pb, n, cullMode, true); }
void* kvPolyBuffAppendList(PolyBuff* pb, uint32_t n, uint32_t cullMode) { return reserve(pb, n, cullMode, false); }

void kvPolyBuffUnlock(PolyBuff* pb) {
    if (pb && pb->vertexBuffer) pb->vertexBuffer->unlock();
}

void kvPolyBuffDrawStrips(PolyBuff* pb) { drawBatches(pb, PrimitiveType::TriangleStrip); }
void kvPolyBuffDrawLists(PolyBuff* pb) { drawBatches(pb, PrimitiveType::TriangleList); }

// Leaves the fill position one stride in. Pending batches are neither drawn nor dropped, so they
// must be drawn before, as the Discard lock gives up the contents they refer to.
void kvPolyBuffReset(PolyBuff* pb) {
    if (!pb || !pb->vertexBuffer) return;
    // The first vertex slot of a frame is left unused.
    pb->free = pb->capacity - pb->stride;
    if (pb->vertexBuffer->lock(0, pb->stride, lockflag::Discard)) pb->vertexBuffer->unlock();
}

void kvPolyBuffResetAll() {
    for (auto& pb : kvPolyBuffs) kvPolyBuffReset(&pb);
}
