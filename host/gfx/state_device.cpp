/*
 * Holds the whole state of a graphics device in host memory, with nothing drawn. Textures and
 * buffers are plain byte arrays that the device owns through its sets; their release methods call
 * back into the device, which unbinds and deletes them. Setters store values and getters read them
 * back, with out-of-range indices ignored on write and answered with a default on read. The
 * resolve methods turn the bound or passed buffers into a DrawSource of pointers and counts after
 * checking them, and return false for a draw that cannot be served.
 */
#include "host/gfx/state_device.h"

#include <algorithm>
#include <cstring>

namespace host::gfx {

// Copies the bytes, since reading a float through an integer pointer is undefined in C++. Float
// render states such as FogEnd are stored in this form.
uint32_t floatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

float bitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

namespace {

// Index i of a 16- or 32-bit index list in host memory.
uint32_t indexAt(const uint8_t* list, uint32_t i, uint32_t bytes) {
    if (bytes == 2) {
        uint16_t v;
        std::memcpy(&v, list + 2 * size_t(i), 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, list + 4 * size_t(i), 4);
    return v;
}

} // namespace

// ---- Resources -------------------------------------------------------------

MemoryTexture::MemoryTexture(StateDevice* owner, uint32_t width, uint32_t height, uint32_t levels, Format format)
    : owner_(owner), width_(width), height_(height), format_(format) {
    // Counts the levels down to 1x1 by halving both sides until neither exceeds 1: 256x64 takes 8
    // halvings and so has 9 levels. A request for 0 levels, or for more than that, gets the full
    // chain.
    uint32_t full = 1;
    for (uint32_t w = width, h = height; w > 1 || h > 1; w >>= 1, h >>= 1) ++full;
    if (levels == 0 || levels > full) levels = full;
    levels_.resize(levels);
    locked_.assign(levels, false);
    for (uint32_t i = 0; i < levels; ++i) levels_[i].assign(size_t(pitch(i)) * levelHeight(i), 0);
}

// Rows are packed without padding, so the pitch is just the width of the level times the texel
// size.
uint32_t MemoryTexture::pitch(uint32_t level) const { return levelWidth(level) * formatBytesPerTexel(format_); }

// Each level is locked on its own, and a second lock of the same level fails until it is unlocked.
// The rectangle argument is ignored, so the pointer is always to the start of the level.
bool MemoryTexture::lock(uint32_t level, LockedRect* out, uint32_t) {
    if (!out || level >= levels_.size() || locked_[level]) return false;
    locked_[level] = true;
    out->pitch = static_cast<int32_t>(pitch(level));
    out->bits = levels_[level].data();
    return true;
}

bool MemoryTexture::unlock(uint32_t level) {
    if (level >= levels_.size() || !locked_[level]) return false;
    locked_[level] = false;
    // Raised by each successful unlock, whether or not the texels were changed.
    ++revision_;
    return true;
}

// There is no reference count here: one release deletes the object, and the pointer must not be
// used afterwards.
void MemoryTexture::release() { owner_->forgetTexture(this); }

// Returns a pointer straight into the buffer's storage, or null if the range does not fit. Unlike
// a texture level, a buffer that is already locked can be locked again.
void* MemoryVertexBuffer::lock(uint32_t offset, uint32_t size, uint32_t flags) {
    // A size of 0 locks the whole buffer.
    if (size == 0) size = length() - std::min(offset, length());
    // Size 0 has become the rest of the buffer by now: offset 100 of 400 bytes gives 300.
    // Comparing with length minus offset, after the offset test, avoids a sum of offset and size
    // that could wrap around.
    if (offset > length() || size > length() - offset) return nullptr;
    locked_ = true;
    lastLockFlags_ = flags;
    // Runs only for accepted locks and passes the resolved size, so a derived device sees the real
    // range.
    owner_->onVertexBufferLock(this, offset, size, flags);
    return bytes_.data() + offset;
}

void MemoryVertexBuffer::unlock() {
    locked_ = false;
    owner_->onVertexBufferUnlock(this);
}

void MemoryVertexBuffer::release() { owner_->forgetVertexBuffer(this); }

// Same range rules as the vertex buffer, but it keeps no locked flag and does not notify the
// device.
void* MemoryIndexBuffer::lock(uint32_t offset, uint32_t size, uint32_t) {
    if (size == 0) size = length() - std::min(offset, length());
    if (offset > length() || size > length() - offset) return nullptr;
    return bytes_.data() + offset;
}

void MemoryIndexBuffer::release() { owner_->forgetIndexBuffer(this); }

// ---- Device state ----------------------------------------------------------

StateDevice::StateDevice()
    : renderStates_(kRenderStateCount, 0),
      stageStates_(kMaxTextureStages, std::vector<uint32_t>(kTextureStageStateCount, 0)),
      stageTextures_(kMaxTextureStages, nullptr),
      textureTransforms_(kMaxTextureStages),
      lights_(kMaxLights),
      lightEnabled_(kMaxLights, false) {
    caps_.textureCaps = caps::TextureMipMap | caps::TextureCubeMap;
    caps_.rasterCaps = caps::RasterWFog;

    // The device's power-on states.
    auto rs = [&](RenderState s, uint32_t v) { renderStates_[static_cast<uint32_t>(s)] = v; };
    rs(RenderState::ZEnable, 1);
    rs(RenderState::FillMode, 3);
    rs(RenderState::ShadeMode, shade::Gouraud);
    rs(RenderState::ZWriteEnable, 1);
    rs(RenderState::SrcBlend, blend::One);
    rs(RenderState::DestBlend, blend::Zero);
    rs(RenderState::CullMode, cull::CCW);
    rs(RenderState::ZFunc, cmp::LessEqual);
    rs(RenderState::AlphaFunc, cmp::Always);
    // Render states are 32-bit integers, so float values go in as bit patterns and must be read
    // back with bitsFloat.
    rs(RenderState::FogStart, floatBits(0.0f));
    rs(RenderState::FogEnd, floatBits(1.0f));
    rs(RenderState::FogDensity, floatBits(1.0f));
    rs(RenderState::TextureFactor, 0xFFFFFFFFu);
    rs(RenderState::Lighting, 1);
    rs(RenderState::ColorVertex, 1);
    rs(RenderState::LocalViewer, 1);
    rs(RenderState::DiffuseMaterialSource, mcs::Color1);
    rs(RenderState::SpecularMaterialSource, mcs::Color2);
    rs(RenderState::AmbientMaterialSource, mcs::Material);
    rs(RenderState::EmissiveMaterialSource, mcs::Material);
    for (uint32_t s = 0; s < kMaxTextureStages; ++s) {
        auto& st = stageStates_[s];
        // Only stage 0 starts active; the later stages are disabled until a caller sets their
        // operations.
        st[uint32_t(TextureStageState::ColorOp)] = s == 0 ? top::Modulate : top::Disable;
        st[uint32_t(TextureStageState::ColorArg1)] = ta::Texture;
        st[uint32_t(TextureStageState::ColorArg2)] = ta::Current;
        st[uint32_t(TextureStageState::AlphaOp)] = s == 0 ? top::SelectArg1 : top::Disable;
        st[uint32_t(TextureStageState::AlphaArg1)] = ta::Texture;
        st[uint32_t(TextureStageState::AlphaArg2)] = ta::Current;
        // Stage n reads texture coordinate set n by default.
        st[uint32_t(TextureStageState::TexCoordIndex)] = s;
        st[uint32_t(TextureStageState::AddressU)] = taddress::Wrap;
        st[uint32_t(TextureStageState::AddressV)] = taddress::Wrap;
        st[uint32_t(TextureStageState::MagFilter)] = texf::Point;
        st[uint32_t(TextureStageState::MinFilter)] = texf::Point;
        st[uint32_t(TextureStageState::MipFilter)] = texf::None;
    }
    // Light 0 is filled in but still off, as every entry of lightEnabled_ starts false.
    lights_[0].type = light::Directional;
    lights_[0].direction = {0, 0, 1};
    lights_[0].diffuse = {1, 1, 1, 0};
}

StateDevice::~StateDevice() { freeAllResources(); }

// Takes the first element again each time because the forget methods erase it from the set, which
// would invalidate an iterator kept across the call. Calling this again on empty sets does
// nothing.
void StateDevice::freeAllResources() {
    while (!textures_.empty()) forgetTexture(*textures_.begin());
    while (!vertexBuffers_.empty()) forgetVertexBuffer(*vertexBuffers_.begin());
    while (!indexBuffers_.empty()) forgetIndexBuffer(*indexBuffers_.begin());
}

// The usage and pool arguments are ignored. Returns null for a zero or too large side, or for a
// format without a texel size, which could not be given storage.
Texture* StateDevice::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t, Format format,
                                    uint32_t) {
    if (width == 0 || height == 0 || width > caps_.maxTextureWidth || height > caps_.maxTextureHeight ||
        formatBytesPerTexel(format) == 0)
        return nullptr;
    auto* t = new MemoryTexture(this, width, height, levels, format);
    // Membership in the set is what makes the device the owner; an object missing from it would be
    // neither released nor freed at shutdown.
    textures_.insert(t);
    return t;
}

VertexBuffer* StateDevice::createVertexBuffer(uint32_t length, uint32_t, uint32_t fvfCode, uint32_t) {
    if (length == 0) return nullptr;
    auto* vb = new MemoryVertexBuffer(this, length, fvfCode);
    vertexBuffers_.insert(vb);
    return vb;
}

IndexBuffer* StateDevice::createIndexBuffer(uint32_t length, uint32_t, Format format, uint32_t) {
    // Only the two index formats are accepted, which lets the draw code rely on indices of 2 or 4
    // bytes.
    if (length == 0 || (format != Format::Index16 && format != Format::Index32)) return nullptr;
    auto* ib = new MemoryIndexBuffer(this, length, format);
    indexBuffers_.insert(ib);
    return ib;
}

void StateDevice::forgetTexture(MemoryTexture* t) {
    // A pointer that is not in the set is left alone, so nothing is deleted that this device does
    // not own.
    if (!textures_.erase(t)) return;
    // The same texture may be bound to several stages, so all of them are checked; a slot left as
    // it was would dangle after the delete.
    for (auto& bound : stageTextures_)
        if (bound == t) bound = nullptr;
    // Must run before the delete, while the texture can still be used by the hook.
    onTextureFreed(t);
    delete t;
}

void StateDevice::forgetVertexBuffer(MemoryVertexBuffer* vb) {
    if (!vertexBuffers_.erase(vb)) return;
    // Draws after this fail in the resolve methods because the stream is null; the stride stays as
    // it was.
    if (stream_ == vb) stream_ = nullptr;
    delete vb;
}

void StateDevice::forgetIndexBuffer(MemoryIndexBuffer* ib) {
    if (!indexBuffers_.erase(ib)) return;
    if (indices_ == ib) indices_ = nullptr;
    delete ib;
}

// Values are stored as given, without checking that they suit the state. An unknown state is
// ignored here and reads as 0 in getRenderState.
void StateDevice::setRenderState(RenderState state, uint32_t value) {
    auto i = static_cast<uint32_t>(state);
    if (i < renderStates_.size()) renderStates_[i] = value;
}

uint32_t StateDevice::getRenderState(RenderState state) const {
    auto i = static_cast<uint32_t>(state);
    return i < renderStates_.size() ? renderStates_[i] : 0;
}

void StateDevice::setTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) {
    auto i = static_cast<uint32_t>(state);
    if (stage < kMaxTextureStages && i < kTextureStageStateCount) stageStates_[stage][i] = value;
}

uint32_t StateDevice::getTextureStageState(uint32_t stage, TextureStageState state) const {
    auto i = static_cast<uint32_t>(state);
    return stage < kMaxTextureStages && i < kTextureStageStateCount ? stageStates_[stage][i] : 0;
}

// Stores the bare pointer without taking ownership; forgetTexture clears it when the texture goes
// away.
void StateDevice::setTexture(uint32_t stage, Texture* texture) {
    if (stage < kMaxTextureStages) stageTextures_[stage] = texture;
}

Texture* StateDevice::getTexture(uint32_t stage) const {
    return stage < kMaxTextureStages ? stageTextures_[stage] : nullptr;
}

// World, view and projection have their own fields, while Texture0 to Texture7 map to slots 0 to
// 7. Other types are ignored, and getTransform answers them with a default Mat4.
void StateDevice::setTransform(TransformType type, const Mat4& m) {
    auto t = static_cast<uint32_t>(type);
    if (type == TransformType::World) world_ = m;
    else if (type == TransformType::View) view_ = m;
    else if (type == TransformType::Projection) projection_ = m;
    else if (t >= uint32_t(TransformType::Texture0) && t <= uint32_t(TransformType::Texture7))
        textureTransforms_[t - uint32_t(TransformType::Texture0)] = m;
}

Mat4 StateDevice::getTransform(TransformType type) const {
    auto t = static_cast<uint32_t>(type);
    if (type == TransformType::World) return world_;
    if (type == TransformType::View) return view_;
    if (type == TransformType::Projection) return projection_;
    if (t >= uint32_t(TransformType::Texture0) && t <= uint32_t(TransformType::Texture7))
        return textureTransforms_[t - uint32_t(TransformType::Texture0)];
    return Mat4{};
}

void StateDevice::setLight(uint32_t index, const Light& l) {
    if (index < kMaxLights) lights_[index] = l;
}

Light StateDevice::getLight(uint32_t index) const { return index < kMaxLights ? lights_[index] : Light{}; }

void StateDevice::lightEnable(uint32_t index, bool enable) {
    if (index < kMaxLights) lightEnabled_[index] = enable;
}

bool StateDevice::getLightEnable(uint32_t index) const { return index < kMaxLights && lightEnabled_[index]; }

void StateDevice::setStreamSource(uint32_t stream, VertexBuffer* vb, uint32_t stride) {
    if (stream != 0) return; // one stream is all the library uses
    stream_ = vb;
    streamStride_ = stride;
}

void StateDevice::setIndices(IndexBuffer* ib, uint32_t baseVertexIndex) {
    indices_ = ib;
    // Kept with the index buffer and applied in resolveIndexedDraw, where it shifts the start of
    // the vertices instead of changing the indices.
    baseVertex_ = baseVertexIndex;
}

// Scenes do not nest: a second begin without an end returns false and leaves the open scene as it
// is, and endScene likewise refuses when none is open.
bool StateDevice::beginScene() {
    if (inScene_) return false;
    inScene_ = true;
    return true;
}

bool StateDevice::endScene() {
    if (!inScene_) return false;
    inScene_ = false;
    return true;
}

// Fills out only on success. Its pointers lead into the buffer itself, so they are good only while
// that buffer lives and show any later writes to it.
bool StateDevice::resolveDraw(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount,
                              DrawSource* out) const {
    // The cast gives null for an unbound stream as well as for a buffer of another class, so one
    // test covers both.
    auto* vb = dynamic_cast<MemoryVertexBuffer*>(stream_);
    uint32_t n = primitiveVertexCount(type, primitiveCount);
    if (!vb || streamStride_ == 0 || n == 0) return false;
    // Worked out in 64 bits so that a large start vertex cannot wrap past the check. Start 4 with
    // 6 vertices of 24 bytes ends at 240, which fits a 240-byte buffer exactly.
    uint64_t end = (uint64_t(startVertex) + n) * streamStride_;
    if (end > vb->length()) return false;
    out->vertices = vb->bytes().data() + size_t(startVertex) * streamStride_;
    out->vertexCount = n;
    out->stride = streamStride_;
    out->fvf = fvf_;
    out->indices = nullptr;
    out->indexCount = 0;
    return true;
}

bool StateDevice::resolveIndexedDraw(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                     uint32_t startIndex, uint32_t primitiveCount, DrawSource* out) const {
    auto* vb = dynamic_cast<MemoryVertexBuffer*>(stream_);
    auto* ib = dynamic_cast<MemoryIndexBuffer*>(indices_);
    uint32_t n = primitiveVertexCount(type, primitiveCount);
    if (!vb || !ib || streamStride_ == 0 || n == 0) return false;
    uint32_t isize = indexBytes(ib->format());
    // Checks that the index list itself lies in the buffer before the loop below reads from it.
    if ((uint64_t(startIndex) + n) * isize > ib->length()) return false;
    // Every index must name a vertex inside the buffer; the vertices are
    // handed over from the base vertex on.
    uint64_t first = baseVertex_;
    // The division drops a partial vertex at the end. With 3200 bytes, stride 32 and base vertex
    // 90, 100 vertices exist and 10 remain, so index 9 passes and index 10 refuses the draw.
    uint64_t avail = vb->length() / streamStride_;
    if (first >= avail) return false;
    uint64_t count = avail - first;
    const uint8_t* ip = ib->bytes().data() + size_t(startIndex) * isize;
    // Reads every index of the draw, so the cost grows with the index count. The caller's minIndex
    // and numVertices play no part in the check.
    for (uint32_t i = 0; i < n; ++i) {
        if (indexAt(ip, i, isize) >= count) return false;
    }
    (void)minIndex, (void)numVertices;
    out->vertices = vb->bytes().data() + first * streamStride_;
    out->vertexCount = static_cast<uint32_t>(count);
    out->stride = streamStride_;
    out->fvf = fvf_;
    out->indices = ip;
    out->indexFormat = ib->format();
    out->indexCount = n;
    return true;
}

// Reads no device state: the vertex format comes in as an argument and the data from the caller's
// memory, whose length cannot be checked here. The result is valid only as long as that memory.
bool StateDevice::resolveUserDraw(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                  uint32_t stride, uint32_t fvfCode, DrawSource* out) {
    uint32_t n = primitiveVertexCount(type, primitiveCount);
    if (!vertices || stride == 0 || n == 0) return false;
    out->vertices = static_cast<const uint8_t*>(vertices);
    out->vertexCount = n;
    out->stride = stride;
    out->fvf = fvfCode;
    out->indices = nullptr;
    out->indexCount = 0;
    return true;
}

bool StateDevice::resolveIndexedUserDraw(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                         uint32_t primitiveCount, const void* indices, Format indexFormat,
                                         const void* vertices, uint32_t stride, uint32_t fvfCode, DrawSource* out) {
    uint32_t n = primitiveVertexCount(type, primitiveCount);
    if (!vertices || !indices || stride == 0 || n == 0) return false;
    // Indices count from the start of the vertices, not from minIndex, so the range includes the
    // vertices before it: minIndex 4 with 8 vertices allows indices 0 to 11.
    uint32_t available = minIndex + numVertices;
    uint32_t isize = indexBytes(indexFormat);
    auto* ip = static_cast<const uint8_t*>(indices);
    for (uint32_t i = 0; i < n; ++i) {
        if (indexAt(ip, i, isize) >= available) return false; // names a vertex the caller did not hand over
    }
    out->vertices = static_cast<const uint8_t*>(vertices);
    out->vertexCount = available;
    out->stride = stride;
    out->fvf = fvfCode;
    out->indices = indices;
    // Reduced to one of the two index formats according to the width used in the loop above, so
    // that readers of the source step through the list in the same way.
    out->indexFormat = isize == 4 ? Format::Index32 : Format::Index16;
    out->indexCount = n;
    return true;
}

} // namespace host::gfx
