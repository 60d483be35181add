#pragma once
// Headless device: keeps every state (through StateDevice) and logs every
// call in order, so tests can assert on what the library asked for.
#include <string>
#include <vector>

#include "host/gfx/state_device.h"

namespace host::gfx {

enum class CallKind : uint32_t {
    SetRenderState,       // a0 state, a1 value
    SetTextureStageState, // a0 stage, a1 state, a2 value
    SetTexture,           // a0 stage, object texture
    SetTransform,         // a0 type, matrix
    SetLight,             // a0 index, light
    LightEnable,          // a0 index, a1 enable
    SetMaterial,          // material
    SetViewport,          // a0 x, a1 y, a2 width, a3 height
    SetVertexShader,      // a0 fvf
    SetStreamSource,      // a0 stream, a1 stride, object buffer
    SetIndices,           // a0 base vertex, object buffer
    DrawPrimitive,        // a0 type, a1 start vertex, a2 primitives, a3 fvf, a4 stride
    DrawIndexedPrimitive, // a0 type, a1 min index, a2 vertices, a3 start index, a4 primitives, a5 fvf
    DrawPrimitiveUP,      // a0 type, a1 primitives, a2 stride, a3 fvf
    DrawIndexedPrimitiveUP, // a0 type, a1 min index, a2 vertices, a3 primitives, a4 stride, a5 fvf
    Clear,                // a0 flags, a1 colour, a2 z bits, a3 stencil
    BeginScene,
    EndScene,
    Present,
    CreateTexture,        // a0 width, a1 height, a2 levels, a3 format, a4 pool, object texture
    CreateVertexBuffer,   // a0 length, a1 usage, a2 fvf, a3 pool, object buffer
    CreateIndexBuffer,    // a0 length, a1 usage, a2 format, a3 pool, object buffer
    LockVertexBuffer,     // a0 offset, a1 size, a2 flags, object buffer
    UnlockVertexBuffer,   // object buffer
};

const char* callKindName(CallKind k);

struct RecordedCall {
    CallKind kind{};
    uint32_t a[6]{};
    const void* object = nullptr;
    Mat4 matrix;
    Light light;
    Material material;
    // Draws keep a copy of the vertices (and indices) they read.
    std::vector<uint8_t> vertices;
    std::vector<uint8_t> indices;
    std::string toString() const;
};

class RecordingDevice final : public StateDevice {
public:
    explicit RecordingDevice(uint32_t backBufferWidth = 640, uint32_t backBufferHeight = 480);
    ~RecordingDevice() override;

    Texture* createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usageFlags, Format format,
                           uint32_t poolKind) override;
    VertexBuffer* createVertexBuffer(uint32_t length, uint32_t usageFlags, uint32_t fvfCode,
                                     uint32_t poolKind) override;
    IndexBuffer* createIndexBuffer(uint32_t length, uint32_t usageFlags, Format format, uint32_t poolKind) override;

    void setRenderState(RenderState state, uint32_t value) override;
    void setTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) override;
    void setTexture(uint32_t stage, Texture* texture) override;
    void setTransform(TransformType type, const Mat4& m) override;
    void setLight(uint32_t index, const Light& l) override;
    void lightEnable(uint32_t index, bool enable) override;
    void setMaterial(const Material& m) override;
    void setViewport(const Viewport& vp) override;
    void setVertexShader(uint32_t fvfCode) override;
    void setStreamSource(uint32_t stream, VertexBuffer* vb, uint32_t stride) override;
    void setIndices(IndexBuffer* ib, uint32_t baseVertexIndex) override;
    void drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
    void drawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                              uint32_t primitiveCount) override;
    void drawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                         uint32_t stride) override;
    void drawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                uint32_t primitiveCount, const void* indices, Format indexFormat,
                                const void* vertices, uint32_t stride) override;
    void clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override;
    bool beginScene() override;
    bool endScene() override;
    bool present() override;

    void onVertexBufferLock(MemoryVertexBuffer* vb, uint32_t offset, uint32_t size, uint32_t flags) override;
    void onVertexBufferUnlock(MemoryVertexBuffer* vb) override;

    // The log: the most recent calls, oldest first. A long run keeps a
    // window of at least kCallWindow calls (at most twice that); older ones
    // are dropped, counted in droppedCalls().
    static constexpr size_t kCallWindow = size_t(1) << 16;
    const std::vector<RecordedCall>& calls() const { return calls_; }
    uint64_t droppedCalls() const { return dropped_; }
    std::vector<RecordedCall> callsOf(CallKind k) const;
    size_t count(CallKind k) const;
    void clearCalls() { calls_.clear(); }
    // Turns off the vertex copies of draws (the cost benchmark measures both).
    void setCopyDrawData(bool on) { copyDrawData_ = on; }
    // Off: the device keeps its state but logs no calls, only counts them
    // (benchmarks of the code that drives it, and played runs, which read
    // none back).
    void setKeepCalls(bool on) { keepCalls_ = on; }
    uint64_t unkeptCalls() const { return unkept_; }
    // Makes present report a lost device (for tests of the exit path).
    void setDeviceLost(bool lost) { deviceLost_ = lost; }

private:
    RecordedCall& push(CallKind k, std::initializer_list<uint32_t> args, const void* object = nullptr);
    void copyDraw(RecordedCall& c, const DrawSource& src);

    std::vector<RecordedCall> calls_;
    uint64_t dropped_ = 0;
    uint64_t unkept_ = 0;
    RecordedCall scratch_; // the call being made while calls are not kept
    bool keepCalls_ = true;
    bool copyDrawData_ = true;
    bool deviceLost_ = false;
};

} // namespace host::gfx
