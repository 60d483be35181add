/*
 * Declares a decorator that can stand wherever a Device is expected, together with the function
 * that reads its time count. The wrapper owns the device it is given and keeps no timing data of
 * its own; the total lives beside the method bodies, outside any object. Callers therefore need no
 * TimedDevice at hand to read it.
 */
#pragma once
// A device that passes every call on to another and counts the time spent
// in them: what the frame cost the drawing back end, apart from the game's
// own work. The count is shared by every timed device and only grows.
#include <cstdint>
#include <memory>

#include "host/gfx/device.h"

namespace host::gfx {

// Nanoseconds spent inside timed devices' calls so far.
uint64_t timedDeviceNanoseconds();

// Wrapping one timed device in another counts the inner call's time twice, once for each layer,
// because both add to the same total.
class TimedDevice final : public Device {
  public:
    // Takes over ownership. The pointer must not be null, since the methods forward through it
    // without a check.
    explicit TimedDevice(std::unique_ptr<Device> inner) : inner_(std::move(inner)) {}
    // Lends the wrapped device without giving up ownership, for instance to reach members that
    // Device does not have. Calls made through this pointer skip the timing, and it is valid only
    // while the wrapper lives.
    Device* inner() const { return inner_.get(); }

    // The const methods are timed like the others; they can be, because the count is not a member.
    const Caps& caps() const override;
    Texture* createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usageFlags,
                           Format format, uint32_t poolKind) override;
    VertexBuffer* createVertexBuffer(uint32_t length, uint32_t usageFlags, uint32_t fvfCode,
                                     uint32_t poolKind) override;
    IndexBuffer* createIndexBuffer(uint32_t length, uint32_t usageFlags, Format format,
                                   uint32_t poolKind) override;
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
    void setMaterial(const Material& m) override;
    Material getMaterial() const override;
    void setViewport(const Viewport& vp) override;
    Viewport getViewport() const override;
    void setVertexShader(uint32_t fvfCode) override;
    void setStreamSource(uint32_t stream, VertexBuffer* vb, uint32_t stride) override;
    void setIndices(IndexBuffer* ib, uint32_t baseVertexIndex) override;
    void drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
    void drawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                              uint32_t startIndex, uint32_t primitiveCount) override;
    void drawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                         uint32_t stride) override;
    void drawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                uint32_t primitiveCount, const void* indices, Format indexFormat,
                                const void* vertices, uint32_t stride) override;
    void clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override;
    bool beginScene() override;
    bool endScene() override;
    bool present() override;
    bool readPixels(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t* argbOut) override;

  private:
    // Destroyed together with the wrapper, outside any Timer, so the wrapped device's teardown is
    // not in the count. Being a unique_ptr, it also makes the wrapper impossible to copy.
    std::unique_ptr<Device> inner_;
};

} // namespace host::gfx
