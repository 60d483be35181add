/*
 * Checks a wrapper that forwards calls to the device it owns and adds up the time spent inside
 * them. One fixed frame is drawn on a bare and on a wrapped recording device and the two logs are
 * compared; a back end with a slow present then gives the timer a known minimum. The time total is
 * shared by the process, so the tests work with differences.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "host/gfx/recording_device.h"
#include "host/gfx/state_device.h"
#include "host/gfx/timed_device.h"

using namespace host::gfx;

namespace {

struct V {
    float x, y, z;
    uint32_t c;
};

// The same short frame of calls, made on any device.
void DrawAFrame(Device& dev) {
    Texture* t = dev.createTexture(4, 4, 1, 0, Format::A8R8G8B8, pool::Managed);
    dev.beginScene();
    dev.setTexture(0, t);
    dev.setRenderState(RenderState::ZFunc, cmp::Always);
    dev.setVertexShader(fvf::Xyz | fvf::Diffuse);
    const V v[3] = {{0, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 3}};
    dev.drawPrimitiveUP(PrimitiveType::TriangleList, 1, v, sizeof(V));
    dev.endScene();
    dev.present();
    // Unbinding before the release leaves the device no texture in use, so the count of live
    // resources can reach 0.
    dev.setTexture(0, nullptr);
    t->release();
}

// As text, two logs compare in one check and a mismatch prints readable calls.
std::vector<std::string> Log(const RecordingDevice& dev) {
    std::vector<std::string> lines;
    for (const RecordedCall& call : dev.calls())
        lines.push_back(call.toString());
    return lines;
}

// Busy waiting on the steady clock returns no earlier than the time asked for, which the lower
// bound on the measured time relies on.
void Spin(std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) {
    }
}

// A back end whose presents take a known, long time.
class SlowDevice final : public StateDevice {
  public:
    void drawPrimitive(PrimitiveType, uint32_t, uint32_t) override {}
    void drawIndexedPrimitive(PrimitiveType, uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void drawPrimitiveUP(PrimitiveType, uint32_t, const void*, uint32_t) override {}
    void drawIndexedPrimitiveUP(PrimitiveType, uint32_t, uint32_t, uint32_t, const void*, Format, const void*,
                                uint32_t) override {}
    void clear(uint32_t, uint32_t, float, uint32_t) override {}
    bool present() override {
        Spin(std::chrono::milliseconds(5));
        return true;
    }
};

TEST(GfxTimedDevice, PassesEveryCallOnUnchanged) {
    RecordingDevice bare;
    DrawAFrame(bare);
    auto inner = std::make_unique<RecordingDevice>();
    // Taken before the move, since inner is null afterwards; it stays valid as long as timed,
    // which owns the device.
    RecordingDevice* seen = inner.get();
    TimedDevice timed(std::move(inner));
    DrawAFrame(timed);
    EXPECT_EQ(Log(*seen), Log(bare));
    EXPECT_EQ(seen->liveResourceCount(), 0u);
    EXPECT_EQ(timed.getRenderState(RenderState::ZFunc), cmp::Always);
}

TEST(GfxTimedDevice, CountsTheTimeSpentInTheDevice) {
    TimedDevice timed(std::make_unique<SlowDevice>());
    const uint64_t before = timedDeviceNanoseconds();
    const auto start = std::chrono::steady_clock::now();
    DrawAFrame(timed);
    const auto whole =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
    const uint64_t spent = timedDeviceNanoseconds() - before;
    EXPECT_GE(spent, 5'000'000u); // the slow present is counted
    // The outer clock spans the whole frame, so time counted twice, as by nested timing, could
    // push the sum over this bound.
    EXPECT_LE(spent, static_cast<uint64_t>(whole.count()));

    // Time outside the device's calls is not.
    const uint64_t idle = timedDeviceNanoseconds();
    Spin(std::chrono::milliseconds(5));
    EXPECT_EQ(timedDeviceNanoseconds(), idle);
}

} // namespace
