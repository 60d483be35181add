#pragma once
// State keeping and memory-backed resources shared by the device back ends:
// every back end remembers the full state set, so getters never reach the
// renderer, and textures and buffers live in host memory.
#include <cstdint>
#include <set>
#include <vector>

#include "host/gfx/device.h"

namespace host::gfx {

class StateDevice;

class MemoryTexture final : public Texture {
public:
    MemoryTexture(StateDevice* owner, uint32_t width, uint32_t height, uint32_t levels, Format format);
    uint32_t width() const override { return width_; }
    uint32_t height() const override { return height_; }
    uint32_t levelCount() const override { return static_cast<uint32_t>(levels_.size()); }
    Format format() const override { return format_; }
    bool lock(uint32_t level, LockedRect* out, uint32_t flags = 0) override;
    bool unlock(uint32_t level) override;
    void release() override;

    uint32_t pitch(uint32_t level) const;
    // The texels of a level, rows packed at pitch(level).
    const std::vector<uint8_t>& levelBytes(uint32_t level) const { return levels_.at(level); }
    // Bumped at every unlock so a renderer knows when to upload again.
    uint64_t revision() const { return revision_; }
    // Renderer-side handle (a GL texture name); 0 none.
    uint32_t rendererHandle = 0;
    uint64_t uploadedRevision = 0;

private:
    StateDevice* owner_;
    uint32_t width_, height_;
    Format format_;
    std::vector<std::vector<uint8_t>> levels_;
    std::vector<bool> locked_;
    uint64_t revision_ = 1;
};

class MemoryVertexBuffer final : public VertexBuffer {
public:
    MemoryVertexBuffer(StateDevice* owner, uint32_t length, uint32_t fvfCode)
        : owner_(owner), fvf_(fvfCode), bytes_(length) {}
    uint32_t length() const override { return static_cast<uint32_t>(bytes_.size()); }
    uint32_t fvf() const override { return fvf_; }
    void* lock(uint32_t offset, uint32_t size, uint32_t flags) override;
    void unlock() override;
    void release() override;
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    bool locked() const { return locked_; }
    uint32_t lastLockFlags() const { return lastLockFlags_; }

private:
    StateDevice* owner_;
    uint32_t fvf_;
    std::vector<uint8_t> bytes_;
    bool locked_ = false;
    uint32_t lastLockFlags_ = 0;
};

class MemoryIndexBuffer final : public IndexBuffer {
public:
    MemoryIndexBuffer(StateDevice* owner, uint32_t length, Format format)
        : owner_(owner), format_(format), bytes_(length) {}
    uint32_t length() const override { return static_cast<uint32_t>(bytes_.size()); }
    Format format() const override { return format_; }
    void* lock(uint32_t offset, uint32_t size, uint32_t flags) override;
    void unlock() override {}
    void release() override;
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    StateDevice* owner_;
    Format format_;
    std::vector<uint8_t> bytes_;
};

// The source of a draw, resolved to host memory and checked against the
// buffers' real lengths.
struct DrawSource {
    const uint8_t* vertices = nullptr; // first vertex of the draw
    uint32_t vertexCount = 0;          // vertices readable from `vertices`
    uint32_t stride = 0;
    uint32_t fvf = 0;
    const void* indices = nullptr; // null for non-indexed draws
    Format indexFormat = Format::Index16;
    uint32_t indexCount = 0;
};

class StateDevice : public Device {
public:
    StateDevice();
    ~StateDevice() override;

    const Caps& caps() const override { return caps_; }

    Texture* createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usageFlags, Format format,
                           uint32_t poolKind) override;
    VertexBuffer* createVertexBuffer(uint32_t length, uint32_t usageFlags, uint32_t fvfCode,
                                     uint32_t poolKind) override;
    IndexBuffer* createIndexBuffer(uint32_t length, uint32_t usageFlags, Format format, uint32_t poolKind) override;

    void setRenderState(RenderState state, uint32_t value) override;
    uint32_t getRenderState(RenderState state) const override;
    void setTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) override;
    uint32_t getTextureStageState(uint32_t stage, TextureStageState state) const override;
    void setTexture(uint32_t stage, Texture* texture) override;
    Texture* getTexture(uint32_t stage) const override;
    void setTransform(TransformType type, const Mat4& m) override;
    Mat4 getTransform(TransformType type) const override;
    void setLight(uint32_t index, const Light& l) override;
    Light getLight(uint32_t index) const override;
    void lightEnable(uint32_t index, bool enable) override;
    bool getLightEnable(uint32_t index) const override;
    void setMaterial(const Material& m) override { material_ = m; }
    Material getMaterial() const override { return material_; }
    void setViewport(const Viewport& vp) override { viewport_ = vp; }
    Viewport getViewport() const override { return viewport_; }

    void setVertexShader(uint32_t fvfCode) override { fvf_ = fvfCode; }
    void setStreamSource(uint32_t stream, VertexBuffer* vb, uint32_t stride) override;
    void setIndices(IndexBuffer* ib, uint32_t baseVertexIndex) override;

    bool beginScene() override;
    bool endScene() override;

    uint32_t vertexFormat() const { return fvf_; }
    VertexBuffer* streamSource() const { return stream_; }
    uint32_t streamStride() const { return streamStride_; }
    IndexBuffer* indices() const { return indices_; }
    uint32_t baseVertexIndex() const { return baseVertex_; }
    bool inScene() const { return inScene_; }
    size_t liveResourceCount() const { return textures_.size() + vertexBuffers_.size() + indexBuffers_.size(); }

    // Called by the resources' release().
    void forgetTexture(MemoryTexture* t);
    void forgetVertexBuffer(MemoryVertexBuffer* vb);
    void forgetIndexBuffer(MemoryIndexBuffer* ib);

protected:
    // Renderer hook: a texture is about to be freed.
    virtual void onTextureFreed(MemoryTexture*) {}

public:
    // Observer hook for buffer locks (the recording back end logs them).
    virtual void onVertexBufferLock(MemoryVertexBuffer*, uint32_t /*offset*/, uint32_t /*size*/, uint32_t /*flags*/) {}
    virtual void onVertexBufferUnlock(MemoryVertexBuffer*) {}

protected:

    // Resolves a draw against the bound stream and index buffer. False for a
    // draw with nothing bound or a range outside the buffers.
    bool resolveDraw(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount, DrawSource* out) const;
    bool resolveIndexedDraw(PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                            uint32_t primitiveCount, DrawSource* out) const;
    static bool resolveUserDraw(PrimitiveType type, uint32_t primitiveCount, const void* vertices, uint32_t stride,
                                uint32_t fvfCode, DrawSource* out);
    // Caller-memory indexed draw: the caller hands over vertices up to
    // minIndex + numVertices; false when an index names one past them.
    static bool resolveIndexedUserDraw(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                       uint32_t primitiveCount, const void* indices, Format indexFormat,
                                       const void* vertices, uint32_t stride, uint32_t fvfCode, DrawSource* out);
    void freeAllResources();

    Caps caps_;
    std::vector<uint32_t> renderStates_;
    std::vector<std::vector<uint32_t>> stageStates_;
    std::vector<Texture*> stageTextures_;
    Mat4 world_, view_, projection_;
    std::vector<Mat4> textureTransforms_;
    std::vector<Light> lights_;
    std::vector<bool> lightEnabled_;
    Material material_;
    Viewport viewport_;
    uint32_t fvf_ = 0;
    VertexBuffer* stream_ = nullptr;
    uint32_t streamStride_ = 0;
    IndexBuffer* indices_ = nullptr;
    uint32_t baseVertex_ = 0;
    bool inScene_ = false;

private:
    std::set<MemoryTexture*> textures_;
    std::set<MemoryVertexBuffer*> vertexBuffers_;
    std::set<MemoryIndexBuffer*> indexBuffers_;
};

// Bytes per index of an index format (Index32 or else 16-bit).
inline uint32_t indexBytes(Format f) { return f == Format::Index32 ? 4 : 2; }

// Float render states travel as their bit pattern.
uint32_t floatBits(float f);
float bitsFloat(uint32_t u);

} // namespace host::gfx
