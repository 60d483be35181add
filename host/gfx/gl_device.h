#pragma once
// OpenGL 3.3 core back end of the graphics device. Draws into an off-screen
// frame buffer of the back-buffer size (so the window's own pixel format does
// not matter) and copies it to the window at present. One shader program
// reproduces the fixed-function stages from the current states.
//
// Draws are queued with their vertices and sent in batches (at clear,
// present, read-back, before a texture upload and when the queue is full):
// one upload carries the vertices (all in one layout, whatever format the
// caller drew with) and indices of the whole batch, and only the GL states
// and state values that differ from what OpenGL already holds are sent
// before each draw.

#include <memory>

#include "host/gfx/state_device.h"

struct SDL_Window;

namespace host::gfx {

class GlDevice final : public StateDevice {
public:
    // Null when the window has no OpenGL 3.3 core context to give.
    static std::unique_ptr<GlDevice> create(SDL_Window* window, uint32_t backBufferWidth, uint32_t backBufferHeight);
    ~GlDevice() override;

    void setRenderState(RenderState state, uint32_t value) override;
    void setTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) override;
    void setTransform(TransformType type, const Mat4& m) override;
    void setLight(uint32_t index, const Light& l) override;
    void lightEnable(uint32_t index, bool enable) override;
    void setMaterial(const Material& m) override;
    void setViewport(const Viewport& vp) override;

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

    // Draw calls and triangles accepted since creation.
    uint64_t drawCalls() const { return drawCalls_; }
    uint64_t triangles() const { return triangles_; }
    // Sends the queued draws to OpenGL.
    void flush();
    // Sends the queued draws and waits for the renderer to finish (benchmarks).
    void finish();

    // What the device sent to OpenGL in a frame: every GL call, and the draw
    // calls among them. The current frame counts what has been sent so far
    // (queued draws count once flushed); present closes it and, when the
    // host trace is on, writes it as one line.
    struct FrameStats {
        uint64_t frame = 0;
        uint64_t glCalls = 0;
        uint64_t draws = 0;
    };
    const FrameStats& currentFrame() const { return current_; }
    const FrameStats& lastFrame() const { return last_; }

    // Off: every GL state and state value is sent again before every draw,
    // as if nothing were known of the context (for comparing the two).
    void setStateCaching(bool on) { caching_ = on; }
    bool stateCaching() const { return caching_; }
    // Forget what OpenGL is believed to hold, so the next draw sends it all;
    // for code that touched this context behind the device's back.
    void invalidateStateCache();
    // Off (the default of a headless window, whose frames nobody sees but
    // the saved ones): a presented frame that is not saved is held, and
    // dropped without being rasterised when the next frame's first act is
    // to clear all of it. What any pixel read shows stays the same.
    void setKeepUnseenFrames(bool on) { keepUnseenFrames_ = on; }

    struct Gl; // OpenGL objects, the shadow of their state and the draw queue

protected:
    void onTextureFreed(MemoryTexture* t) override;

private:
    GlDevice() = default;
    bool init(SDL_Window* window, uint32_t w, uint32_t h);
    void draw(PrimitiveType type, const DrawSource& src, uint32_t primitiveCount);
    void refreshStateValues(uint32_t fvfCode, const uint32_t (&textures)[2]);
    uint32_t prepareTexture(uint32_t stage);
    uint32_t samplerFor(uint32_t stage);
    void makeCurrent();
    // Headless with ZX_SHOT_LEAD: this frame is neither saved nor among the
    // lead frames before a saved one, so nothing of it is ever seen.
    bool frameUnseen() const;
    // Forgets the held frame's queued draws.
    void dropHeldFrame();
    // ZX_SHOT: the back buffer of this frame to a PNG file.
    void saveShotIfAsked();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr; // the SDL_GLContext
    uint32_t width_ = 0, height_ = 0;
    std::unique_ptr<Gl> gl_;
    uint64_t drawCalls_ = 0, triangles_ = 0;
    FrameStats current_, last_;
    bool caching_ = true;
    bool keepUnseenFrames_ = true;
    size_t heldDraws_ = 0; // queued draws of presented frames, already counted
    uint32_t dirty_ = ~0u; // state-value groups to compute again
};

} // namespace host::gfx
