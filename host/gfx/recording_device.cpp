/*
 * Puts a log entry beside each device call. Setters and creators hand the call to StateDevice
 * first and then append an entry through push, while draws append first and then resolve their
 * source data so that copyDraw can attach the bytes to that same entry. Every entry goes through
 * push, which also bounds the log and decides whether anything is kept at all. Logging does not
 * depend on success, so a refused creation or draw still shows up. Buffer locks arrive through
 * hooks that the memory buffers call on their owner.
 */
#include "host/gfx/recording_device.h"

#include <cstring>
#include <sstream>

namespace host::gfx {

// The enum value is the index into the table, so the names must stay in the order of CallKind. A
// value past the end gives "?" instead of reading outside the array.
const char* callKindName(CallKind k) {
    static const char* const names[] = {
        "SetRenderState", "SetTextureStageState", "SetTexture", "SetTransform", "SetLight",
        "LightEnable", "SetMaterial", "SetViewport", "SetVertexShader", "SetStreamSource",
        "SetIndices", "DrawPrimitive", "DrawIndexedPrimitive", "DrawPrimitiveUP",
        "DrawIndexedPrimitiveUP", "Clear", "BeginScene", "EndScene", "Present", "CreateTexture",
        "CreateVertexBuffer", "CreateIndexBuffer", "LockVertexBuffer", "UnlockVertexBuffer"};
    auto i = static_cast<uint32_t>(k);
    return i < std::size(names) ? names[i] : "?";
}

// Prints all six arguments whether the call used them or not, so setting a texture on stage 1
// reads SetTexture(1,0,0,0,0,0). The object, matrix, light, material and copied bytes are left
// out.
std::string RecordedCall::toString() const {
    std::ostringstream o;
    o << callKindName(kind) << '(';
    for (int i = 0; i < 6; ++i) o << (i ? "," : "") << a[i];
    o << ')';
    return o.str();
}

RecordingDevice::RecordingDevice(uint32_t backBufferWidth, uint32_t backBufferHeight) {
    viewport_ = {0, 0, backBufferWidth, backBufferHeight, 0.0f, 1.0f};
}

// Frees the resources while this class is still whole; the base destructor repeats the call and
// then finds its sets empty.
RecordingDevice::~RecordingDevice() { freeAllResources(); }

// Returns the new entry so the caller can add a matrix, light, material or draw data. The
// reference holds only until the next push, which may move or erase the vector's elements.
RecordedCall& RecordingDevice::push(CallKind k, std::initializer_list<uint32_t> args, const void* object) {
    // With logging off the caller still gets a valid entry to write to, but one shared scratch
    // entry whose arguments are not updated.
    if (!keepCalls_) {
        ++unkept_;
        scratch_.kind = k;
        scratch_.object = object;
        return scratch_;
    }
    if (calls_.size() >= 2 * kCallWindow) {
        // Drop the older half at once, so each call costs O(1) on average.
        calls_.erase(calls_.begin(), calls_.begin() + std::ptrdiff_t(calls_.size() - kCallWindow));
        // At 131072 entries the oldest 65536 go, and this count grows by the same number, so
        // dropped plus kept still gives the total logged since the last clear.
        dropped_ += kCallWindow;
    }
    // A new entry starts with zeroed arguments, so those not listed read as 0. The array holds
    // six, which is the longest list a caller may pass.
    RecordedCall& c = calls_.emplace_back();
    c.kind = k;
    int i = 0;
    for (uint32_t v : args) c.a[i++] = v;
    c.object = object;
    return c;
}

// Returns full copies, draw bytes included, of the matching entries still in the window; dropped
// calls are not found.
std::vector<RecordedCall> RecordingDevice::callsOf(CallKind k) const {
    std::vector<RecordedCall> out;
    for (const auto& c : calls_)
        if (c.kind == k) out.push_back(c);
    return out;
}

size_t RecordingDevice::count(CallKind k) const {
    size_t n = 0;
    for (const auto& c : calls_) n += c.kind == k;
    return n;
}

Texture* RecordingDevice::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usageFlags,
                                        Format format, uint32_t poolKind) {
    // The base runs first because the entry needs the resulting pointer. A refused creation is
    // logged with a null object.
    Texture* t = StateDevice::createTexture(width, height, levels, usageFlags, format, poolKind);
    push(CallKind::CreateTexture, {width, height, levels, uint32_t(format), poolKind}, t);
    return t;
}

VertexBuffer* RecordingDevice::createVertexBuffer(uint32_t length, uint32_t usageFlags, uint32_t fvfCode,
                                                  uint32_t poolKind) {
    VertexBuffer* vb = StateDevice::createVertexBuffer(length, usageFlags, fvfCode, poolKind);
    push(CallKind::CreateVertexBuffer, {length, usageFlags, fvfCode, poolKind}, vb);
    return vb;
}

IndexBuffer* RecordingDevice::createIndexBuffer(uint32_t length, uint32_t usageFlags, Format format,
                                                uint32_t poolKind) {
    IndexBuffer* ib = StateDevice::createIndexBuffer(length, usageFlags, format, poolKind);
    push(CallKind::CreateIndexBuffer, {length, usageFlags, uint32_t(format), poolKind}, ib);
    return ib;
}

void RecordingDevice::setRenderState(RenderState state, uint32_t value) {
    StateDevice::setRenderState(state, value);
    push(CallKind::SetRenderState, {uint32_t(state), value});
}

void RecordingDevice::setTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) {
    StateDevice::setTextureStageState(stage, state, value);
    push(CallKind::SetTextureStageState, {stage, uint32_t(state), value});
}

void RecordingDevice::setTexture(uint32_t stage, Texture* texture) {
    StateDevice::setTexture(stage, texture);
    push(CallKind::SetTexture, {stage}, texture);
}

void RecordingDevice::setTransform(TransformType type, const Mat4& m) {
    StateDevice::setTransform(type, m);
    push(CallKind::SetTransform, {uint32_t(type)}).matrix = m;
}

void RecordingDevice::setLight(uint32_t index, const Light& l) {
    StateDevice::setLight(index, l);
    push(CallKind::SetLight, {index}).light = l;
}

void RecordingDevice::lightEnable(uint32_t index, bool enable) {
    StateDevice::lightEnable(index, enable);
    push(CallKind::LightEnable, {index, enable ? 1u : 0u});
}

void RecordingDevice::setMaterial(const Material& m) {
    StateDevice::setMaterial(m);
    push(CallKind::SetMaterial, {}).material = m;
}

void RecordingDevice::setViewport(const Viewport& vp) {
    StateDevice::setViewport(vp);
    // Only the four integer fields are logged; the two float fields, set to 0 and 1 by the
    // constructor, are not in the entry.
    push(CallKind::SetViewport, {vp.x, vp.y, vp.width, vp.height});
}

void RecordingDevice::setVertexShader(uint32_t fvfCode) {
    StateDevice::setVertexShader(fvfCode);
    push(CallKind::SetVertexShader, {fvfCode});
}

void RecordingDevice::setStreamSource(uint32_t stream, VertexBuffer* vb, uint32_t stride) {
    StateDevice::setStreamSource(stream, vb, stride);
    // Logged for any stream number, although the base ignores all but stream 0.
    push(CallKind::SetStreamSource, {stream, stride}, vb);
}

void RecordingDevice::setIndices(IndexBuffer* ib, uint32_t baseVertexIndex) {
    StateDevice::setIndices(ib, baseVertexIndex);
    push(CallKind::SetIndices, {baseVertexIndex}, ib);
}

// Copies the bytes so that the entry stays valid after the buffer is rewritten or freed. Needs a
// source that was resolved successfully, since the pointers and counts are used unchecked.
void RecordingDevice::copyDraw(RecordedCall& c, const DrawSource& src) {
    if (!copyDrawData_ || !keepCalls_) return;
    c.vertices.assign(src.vertices, src.vertices + size_t(src.vertexCount) * src.stride);
    if (src.indices) {
        auto* ip = static_cast<const uint8_t*>(src.indices);
        c.indices.assign(ip, ip + size_t(src.indexCount) * indexBytes(src.indexFormat));
    }
}

void RecordingDevice::drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    // Logged before resolving, so a draw that cannot be resolved leaves an entry with empty
    // vertices.
    auto& c = push(CallKind::DrawPrimitive, {uint32_t(type), startVertex, primitiveCount, fvf_, streamStride_},
                   stream_);
    DrawSource src;
    if (resolveDraw(type, startVertex, primitiveCount, &src)) copyDraw(c, src);
}

void RecordingDevice::drawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                           uint32_t startIndex, uint32_t primitiveCount) {
    auto& c = push(CallKind::DrawIndexedPrimitive,
                   {uint32_t(type), minIndex, numVertices, startIndex, primitiveCount, fvf_}, stream_);
    DrawSource src;
    // The resolved vertices run from the base vertex to the end of the buffer, so the copy can be
    // far larger than the range the draw names. The copied indices count from the start of that
    // copy.
    if (resolveIndexedDraw(type, minIndex, numVertices, startIndex, primitiveCount, &src)) copyDraw(c, src);
}

void RecordingDevice::drawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                      uint32_t stride) {
    auto& c = push(CallKind::DrawPrimitiveUP, {uint32_t(type), primitiveCount, stride, fvf_});
    DrawSource src;
    if (resolveUserDraw(type, primitiveCount, vertices, stride, fvf_, &src)) copyDraw(c, src);
}

void RecordingDevice::drawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                             uint32_t primitiveCount, const void* indices, Format indexFormat,
                                             const void* vertices, uint32_t stride) {
    auto& c = push(CallKind::DrawIndexedPrimitiveUP,
                   {uint32_t(type), minIndex, numVertices, primitiveCount, stride, fvf_});
    uint32_t n = primitiveVertexCount(type, primitiveCount);
    if (!copyDrawData_ || !keepCalls_ || !vertices || !indices || n == 0) return;
    auto* vp = static_cast<const uint8_t*>(vertices);
    // Copies from vertex 0, not from minIndex, so the indices fit the copy unchanged: minIndex 4
    // with 8 vertices copies 12.
    c.vertices.assign(vp, vp + size_t(minIndex + numVertices) * stride);
    auto* ip = static_cast<const uint8_t*>(indices);
    c.indices.assign(ip, ip + size_t(n) * indexBytes(indexFormat));
}

void RecordingDevice::clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
    // The depth is stored as its bit pattern, so 1.0f is logged as 0x3F800000; bitsFloat turns it
    // back.
    push(CallKind::Clear, {flags, argb, floatBits(z), stencil});
}

bool RecordingDevice::beginScene() {
    // Logged before the base decides, so a nested begin that returns false is in the log too.
    push(CallKind::BeginScene, {});
    return StateDevice::beginScene();
}

bool RecordingDevice::endScene() {
    push(CallKind::EndScene, {});
    return StateDevice::endScene();
}

bool RecordingDevice::present() {
    push(CallKind::Present, {});
    return !deviceLost_;
}

// Called by the buffer's lock after its range check, so refused locks are not logged and a size of
// 0 has already become the real byte count.
void RecordingDevice::onVertexBufferLock(MemoryVertexBuffer* vb, uint32_t offset, uint32_t size, uint32_t flags) {
    push(CallKind::LockVertexBuffer, {offset, size, flags}, vb);
}

void RecordingDevice::onVertexBufferUnlock(MemoryVertexBuffer* vb) { push(CallKind::UnlockVertexBuffer, {}, vb); }

} // namespace host::gfx
