/*
 * Measures what drawing costs through the OpenGL device and through the recording device. The
 * OpenGL benchmarks open a hidden window with GlBench and return early if it has no device; one
 * repeats a plain lit strip, the other replays a whole frame of state changes and draws from
 * TypicalFrame. Geometry, textures and fixed states are prepared before the timed loops, so the
 * loops hold little but device calls. The vertex structs are passed as raw memory, so their layout
 * has to agree with the vertex format flags set before each draw.
 */
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <ctime>
#include <vector>

#include "host/gfx/gl_device.h"
#include "host/gfx/recording_device.h"

using namespace host::gfx;

namespace {

// Field order follows Xyz, Normal, Diffuse, Tex1: 12 + 12 + 4 + 8 = 36 bytes, which is also the
// stride given to the draws. Moving or adding a field means changing the flags too.
struct V {
    float x, y, z, nx, ny, nz;
    uint32_t c;
    float u, v;
};

// Matches XyzRhw, Diffuse, Tex1: the position is already in screen pixels, so there is no normal
// and the matrices do not apply.
struct ScreenV {
    float x, y, z, rhw;
    uint32_t c;
    float u, v;
};

// A strip mesh of `n` triangles across the view.
std::vector<V> stripMesh(int n) {
    std::vector<V> out;
    // A strip of n triangles needs n + 2 vertices. Each pair shares an x, the even vertex below
    // and the odd one above: for n = 16 there are 18 vertices, with x running from -1 to about
    // 0.78.
    for (int i = 0; i < n + 2; ++i) {
        float x = -1.0f + 2.0f * float(i / 2) / float(n / 2 + 1);
        float y = (i & 1) ? 0.5f : -0.5f;
        out.push_back({x, y, 0.5f, 0, 0, -1, 0xFF80C0FFu, x, y});
    }
    return out;
}

// Sets the states the strip draws rely on, once before the loop. Culling is off, so the winding of
// the strip does not matter.
void setLitStates(Device& d) {
    Material m;
    m.diffuse = {1, 1, 1, 1};
    m.ambient = {1, 1, 1, 1};
    d.setMaterial(m);
    Light l;
    l.diffuse = {1, 1, 1, 1};
    l.direction = {0, 0, 1};
    d.setLight(0, l);
    d.lightEnable(0, true);
    d.setRenderState(RenderState::CullMode, cull::None);
    d.setVertexShader(fvf::Xyz | fvf::Normal | fvf::Diffuse | fvf::Tex1);
}

// A hidden window and its OpenGL device, or a skip.
struct GlBench {
    SDL_Window* window = nullptr;
    std::unique_ptr<GlDevice> dev;
    // On failure the benchmark is marked as skipped and dev stays null, so callers must test dev
    // before using it.
    GlBench(benchmark::State& state, uint32_t w, uint32_t h) {
        // SDL picks its video driver when the subsystem starts, so the hint has to come first.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            state.SkipWithError("no video");
            return;
        }
        window = SDL_CreateWindow("bench", 0, 0, int(w), int(h), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) dev = GlDevice::create(window, w, h);
        if (!dev) state.SkipWithError("no OpenGL device");
    }
    ~GlBench() {
        // The device was created on the window, so it is released before the window is destroyed.
        dev.reset();
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

void BM_GlDeviceStripDraws(benchmark::State& state) {
    GlBench b(state, 320, 240);
    if (!b.dev) return;
    GlDevice& dev = *b.dev;
    setLitStates(dev);
    int tris = int(state.range(0));
    auto mesh = stripMesh(tris);
    for (auto _ : state) {
        // One iteration is 50 draws followed by a single finish(), whose cost is thus spread over
        // the 50.
        for (int i = 0; i < 50; ++i)
            dev.drawPrimitiveUP(PrimitiveType::TriangleStrip, uint32_t(tris), mesh.data(), sizeof(V));
        dev.finish();
    }
    state.counters["draws/s"] = benchmark::Counter(double(dev.drawCalls()), benchmark::Counter::kIsRate);
    state.counters["triangles/s"] = benchmark::Counter(double(dev.triangles()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GlDeviceStripDraws)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- A typical frame -------------------------------------------------------
// 2,000 draws as the depth-sorted late-draw queue sends them: every entry
// restores its whole drawing state (matrix, texture, blend factors, material,
// fog, lights, attribute words) before it draws, so most of what it sets is
// what is already set. Models (indexed, lit) and screen sprites interleave.

constexpr int kFrameDraws = 2000;
constexpr int kTextures = 8;

// CPU time of the calling thread only: time spent blocked, or work done on other threads, is not
// in it.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct TypicalFrame {
    std::vector<Texture*> textures;
    std::vector<V> model;             // a 4x4 grid patch
    std::vector<uint16_t> modelIndices;
    Light lights[2];
    Mat4 view, projection;

    // Builds everything a frame reuses, so that draw() creates no textures or meshes.
    explicit TypicalFrame(Device& d) {
        for (int t = 0; t < kTextures; ++t) {
            Texture* tex = d.createTexture(64, 64, 0, 0, Format::A8R8G8B8, pool::Managed);
            // Every mip level is filled. Rows advance by the pitch, which is in bytes and may be
            // wider than the texels. The colour sum stays below 0x1000000 even for the last
            // texture, so the alpha byte remains 0x80.
            for (uint32_t l = 0; l < tex->levelCount(); ++l) {
                LockedRect r;
                tex->lock(l, &r);
                auto* row = static_cast<uint8_t*>(r.bits);
                for (uint32_t y = 0; y < tex->levelHeight(l); ++y, row += r.pitch)
                    for (uint32_t x = 0; x < tex->levelWidth(l); ++x)
                        reinterpret_cast<uint32_t*>(row)[x] = 0x80000000u | uint32_t(t * 0x1F3050 + x * 4 + y * 0x400);
                tex->unlock(l);
            }
            textures.push_back(tex);
        }
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                model.push_back({x * 0.1f, y * 0.1f, 0, 0, 0, -1, 0xFFFFFFFFu, x * 0.25f, y * 0.25f});
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // i is the cell's first corner in a grid of 5 vertices a row. Cell x = 1, y = 2
                // gives i = 11 and the triangles 11, 12, 16 and 12, 17, 16, both wound the same
                // way. The 16 cells make 32 triangles.
                auto i = uint16_t(y * 5 + x);
                modelIndices.insert(modelIndices.end(), {i, uint16_t(i + 1), uint16_t(i + 5), uint16_t(i + 1),
                                                         uint16_t(i + 6), uint16_t(i + 5)});
            }
        lights[0].diffuse = {1, 1, 1, 1};
        lights[0].direction = {0, 0, 1};
        lights[1].diffuse = {0.3f, 0.3f, 0.5f, 1};
        lights[1].direction = {1, -1, 0};
        // With m[11] = 1 and m[15] = 0, w comes from the view depth, which gives a perspective
        // divide.
        projection.m[10] = 0.01f;
        projection.m[11] = 1;
        projection.m[15] = 0;
    }

    // Sends one whole frame. The divisors differ on purpose of variety: the texture changes every
    // 3 entries, the blend pair every 5 and the material every 4, so neighbouring entries mostly
    // repeat each other's states.
    void draw(Device& d) {
        d.clear(clearflag::Target | clearflag::ZBuffer, 0xFF102030u, 1.0f, 0);
        d.beginScene();
        d.setTransform(TransformType::View, view);
        d.setTransform(TransformType::Projection, projection);
        for (int i = 0; i < kFrameDraws; ++i) {
            // Every fourth entry is a sprite: 500 sprites and 1,500 models a frame.
            bool sprite = i % 4 == 3;
            // The entry's saved state, restored in full.
            d.setTexture(0, textures[(i / 3) % kTextures]);
            static const uint32_t blends[3][2] = {{blend::SrcAlpha, blend::InvSrcAlpha},
                                                  {blend::SrcAlpha, blend::One},
                                                  {blend::One, blend::Zero}};
            const uint32_t* bl = blends[(i / 5) % 3];
            // The One, Zero pair simply overwrites the target, so blending is turned off for it,
            // and it is the only pair that writes depth.
            d.setRenderState(RenderState::AlphaBlendEnable, bl[1] != blend::Zero);
            d.setRenderState(RenderState::SrcBlend, bl[0]);
            d.setRenderState(RenderState::DestBlend, bl[1]);
            d.setRenderState(RenderState::ZWriteEnable, bl[1] == blend::Zero);
            d.setRenderState(RenderState::AlphaTestEnable, 1);
            d.setRenderState(RenderState::AlphaRef, 8);
            d.setRenderState(RenderState::AlphaFunc, cmp::Greater);
            d.setRenderState(RenderState::FogEnable, 1);
            d.setRenderState(RenderState::FogColor, 0xFF405060u);
            d.setRenderState(RenderState::CullMode, cull::None);
            d.setTextureStageState(0, TextureStageState::ColorOp, top::Modulate);
            d.setTextureStageState(0, TextureStageState::AlphaOp, top::Modulate);
            d.setTextureStageState(0, TextureStageState::MinFilter, texf::Linear);
            d.setTextureStageState(0, TextureStageState::MagFilter, texf::Linear);
            Material m;
            float k = 0.5f + 0.1f * float((i / 4) % 5);
            m.diffuse = {k, k, k, 1};
            m.ambient = {1, 1, 1, 1};
            d.setMaterial(m);
            for (uint32_t l = 0; l < 2; ++l) {
                d.setLight(l, lights[l]);
                d.lightEnable(l, true);
            }
            if (sprite) {
                // The corner is at most 599, 439, so a 32-pixel sprite ends by 631, 471 and stays
                // within the 640 by 480 window.
                float x = float((i * 37) % 600), y = float((i * 53) % 440);
                ScreenV q[4] = {{x, y, 0.2f, 1, 0xFFFFFFFFu, 0, 0},
                                {x + 32, y, 0.2f, 1, 0xFFFFFFFFu, 1, 0},
                                {x, y + 32, 0.2f, 1, 0xFFFFFFFFu, 0, 1},
                                {x + 32, y + 32, 0.2f, 1, 0xFFFFFFFFu, 1, 1}};
                // Sprites turn lighting off and models turn it on again, so each kind must set
                // both this and its vertex format.
                d.setRenderState(RenderState::Lighting, 0);
                d.setVertexShader(fvf::XyzRhw | fvf::Diffuse | fvf::Tex1);
                d.drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, q, sizeof(ScreenV));
            } else {
                Mat4 world;
                // Models fill a 20 by 20 grid in steps of 0.1 that repeats after 400 entries, at
                // depths from 5 to 11. Entry 45 lands in column 5, row 2: x = -0.5, y = -0.8.
                world.m[12] = float(i % 20) * 0.1f - 1.0f;
                world.m[13] = float((i / 20) % 20) * 0.1f - 1.0f;
                world.m[14] = 5.0f + float(i % 7);
                d.setTransform(TransformType::World, world);
                d.setRenderState(RenderState::Lighting, 1);
                d.setVertexShader(fvf::Xyz | fvf::Normal | fvf::Diffuse | fvf::Tex1);
                d.drawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, uint32_t(model.size()),
                                         uint32_t(modelIndices.size() / 3), modelIndices.data(), Format::Index16,
                                         model.data(), sizeof(V));
            }
        }
        d.endScene();
    }
};

// range(0): 1 sends only what changed, 0 re-sends every state at every draw.
void BM_GlDeviceTypicalFrame(benchmark::State& state) {
    GlBench b(state, 640, 480);
    if (!b.dev) return;
    GlDevice& dev = *b.dev;
    dev.setStateCaching(state.range(0) != 0);
    TypicalFrame frame(dev);
    frame.draw(dev); // textures uploaded, steady state from here
    dev.present();
    dev.finish();
    double cpu = 0;
    uint64_t calls = 0, draws = 0, frames = 0;
    for (auto _ : state) {
        // The CPU reading spans draw() and present() but leaves out finish(), which still counts
        // in the benchmark's wall time.
        double t0 = threadCpuSeconds();
        frame.draw(dev);
        dev.present();
        cpu += threadCpuSeconds() - t0;
        calls += dev.lastFrame().glCalls;
        draws += dev.lastFrame().draws;
        ++frames;
        dev.finish();
    }
    state.counters["cpu_ms/frame"] = 1e3 * cpu / double(frames);
    // Ratios over all timed frames: 10,000 GL calls for 2,000 draws would give 5 calls a draw, 4
    // of them extra.
    state.counters["gl_calls/draw"] = double(calls) / double(draws);
    // Beyond the draw call itself.
    state.counters["extra_calls/draw"] = double(calls - draws) / double(draws);
}
BENCHMARK(BM_GlDeviceTypicalFrame)->ArgName("cached")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0) turns the copying of draw data on or off. With 18 vertices of 36 bytes, each draw hands
// over 648 bytes.
void BM_RecordingDeviceCalls(benchmark::State& state) {
    RecordingDevice dev;
    dev.setCopyDrawData(state.range(0) != 0);
    setLitStates(dev);
    auto mesh = stripMesh(16);
    int64_t calls = 0;
    for (auto _ : state) {
        dev.setRenderState(RenderState::CullMode, cull::CCW);
        dev.drawPrimitiveUP(PrimitiveType::TriangleStrip, 16, mesh.data(), sizeof(V));
        // One state change and one draw per iteration; the set-up calls before the loop are not
        // counted.
        calls += 2;
    }
    state.counters["calls/s"] = benchmark::Counter(double(calls), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecordingDeviceCalls)->Arg(0)->Arg(1)->UseRealTime();

} // namespace
