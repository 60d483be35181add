#include <benchmark/benchmark.h>

#include <SDL.h>

#include <vector>

#include "host/gfx/gl_device.h"
#include "host/gfx/recording_device.h"

using namespace host::gfx;

namespace {

struct V {
    float x, y, z, nx, ny, nz;
    uint32_t c;
    float u, v;
};

// A strip mesh of `n` triangles across the view.
std::vector<V> stripMesh(int n) {
    std::vector<V> out;
    for (int i = 0; i < n + 2; ++i) {
        float x = -1.0f + 2.0f * float(i / 2) / float(n / 2 + 1);
        float y = (i & 1) ? 0.5f : -0.5f;
        out.push_back({x, y, 0.5f, 0, 0, -1, 0xFF80C0FFu, x, y});
    }
    return out;
}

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

void BM_GlDeviceStripDraws(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no video");
        return;
    }
    SDL_Window* w = SDL_CreateWindow("bench", 0, 0, 320, 240, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    auto dev = w ? GlDevice::create(w, 320, 240) : nullptr;
    if (!dev) {
        state.SkipWithError("no OpenGL device");
        if (w) SDL_DestroyWindow(w);
        return;
    }
    setLitStates(*dev);
    int tris = int(state.range(0));
    auto mesh = stripMesh(tris);
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i)
            dev->drawPrimitiveUP(PrimitiveType::TriangleStrip, uint32_t(tris), mesh.data(), sizeof(V));
        dev->finish();
    }
    state.counters["draws/s"] = benchmark::Counter(double(dev->drawCalls()), benchmark::Counter::kIsRate);
    state.counters["triangles/s"] = benchmark::Counter(double(dev->triangles()), benchmark::Counter::kIsRate);
    dev.reset();
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_GlDeviceStripDraws)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_RecordingDeviceCalls(benchmark::State& state) {
    RecordingDevice dev;
    dev.setCopyDrawData(state.range(0) != 0);
    setLitStates(dev);
    auto mesh = stripMesh(16);
    int64_t calls = 0;
    for (auto _ : state) {
        dev.setRenderState(RenderState::CullMode, cull::CCW);
        dev.drawPrimitiveUP(PrimitiveType::TriangleStrip, 16, mesh.data(), sizeof(V));
        calls += 2;
        if (dev.calls().size() > 100000) dev.clearCalls();
    }
    state.counters["calls/s"] = benchmark::Counter(double(calls), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecordingDeviceCalls)->Arg(0)->Arg(1);

} // namespace
