#pragma once
// OpenGL 3.3 core back end of the graphics device. Draws into an off-screen
// frame buffer of the back-buffer size (so the window's own pixel format does
// not matter) and copies it to the window at present. One shader program
// reproduces the fixed-function stages from the current states.
#include <SDL.h>

#include <memory>

#include "host/gfx/state_device.h"

namespace host::gfx {

class GlDevice final : public StateDevice {
public:
    // Null when the window has no OpenGL 3.3 core context to give.
    static std::unique_ptr<GlDevice> create(SDL_Window* window, uint32_t backBufferWidth, uint32_t backBufferHeight);
    ~GlDevice() override;

    void drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
    void drawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                              uint32_t primitiveCount) override;
    void drawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                         uint32_t stride) override;
    void drawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                uint32_t primitiveCount, const void* indices, Format indexFormat,
                                const void* vertices, uint32_t stride) override;
    void clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override;
    bool present() override;
    bool readPixels(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t* argbOut) override;

    // Draw calls and triangles handed to OpenGL since creation.
    uint64_t drawCalls() const { return drawCalls_; }
    uint64_t triangles() const { return triangles_; }
    // Waits for the renderer to finish (benchmarks).
    void finish();

    struct Gl; // OpenGL objects and uniform locations

protected:
    void onTextureFreed(MemoryTexture* t) override;

private:
    GlDevice() = default;
    bool init(SDL_Window* window, uint32_t w, uint32_t h);
    void draw(PrimitiveType type, const DrawSource& src, uint32_t primitiveCount);
    void applyStates(const DrawSource& src);
    void bindTextures();

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    uint32_t width_ = 0, height_ = 0;
    std::unique_ptr<Gl> gl_;
    uint64_t drawCalls_ = 0, triangles_ = 0;
};

} // namespace host::gfx
