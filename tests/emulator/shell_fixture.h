#pragma once
// A headless world for the emulator shell's tests: a recording device, a
// texture table, a fake clock and a fake sound sink that keeps everything
// written to it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/draw/drawing.h"
#include "core/input/game_input.h"
#include "core/flow/save/save_file.h"
#include "emulator/shell/cartridge_run.h"
#include "emulator/shell/mode_ctrl.h"
#include "emulator/shell/shell.h"
#include "emulator/sound/stream_output.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/texture_manager.h"
#include "support/matrix_stack_guard.h"

// A looping buffer whose device plays 8 KB behind the last write.
class FakeSink : public HxSoundSink {
public:
    explicit FakeSink(uint32_t size) : data(size) {}
    bool GetPositions(uint32_t* play, uint32_t* write) override {
        const auto size = static_cast<uint32_t>(data.size());
        *play = (lastEnd + size - 8192) % size;
        *write = (*play + 1024) % size;
        return true;
    }
    bool Lock(uint32_t offset, uint32_t bytes, uint8_t** p1, uint32_t* n1, uint8_t** p2, uint32_t* n2) override {
        const auto size = static_cast<uint32_t>(data.size());
        if (offset >= size || bytes > size) return false;
        *p1 = data.data() + offset;
        *n1 = std::min(bytes, size - offset);
        *p2 = bytes > *n1 ? data.data() : nullptr;
        *n2 = bytes - *n1;
        lockedAt = offset;
        return true;
    }
    void Unlock(uint8_t* p1, uint32_t n1, uint8_t* p2, uint32_t n2) override {
        if (p1) written.insert(written.end(), p1, p1 + n1);
        if (p2) written.insert(written.end(), p2, p2 + n2);
        lastEnd = (lockedAt + n1 + n2) % static_cast<uint32_t>(data.size());
    }
    void Play(bool) override { ++plays; }
    void SetPosition(uint32_t) override {}
    void Stop() override { ++stops; }
    void SetPan(int32_t p) override { pan = p; }

    std::vector<uint8_t> data;
    std::vector<uint8_t> written; // everything handed over, in order
    uint32_t lastEnd = 0;
    uint32_t lockedAt = 0;
    int plays = 0;
    int stops = 0;
    int32_t pan = 12345;
};

inline std::vector<FakeSink*> Sinks;
inline HxSoundSink* MakeFakeSink(uint32_t size) {
    Sinks.push_back(new FakeSink(size));
    return Sinks.back();
}

inline uint32_t FakeNow;
inline uint32_t FakeClock() { return FakeNow; }

class ShellWorld : public ::testing::Test {
protected:
    void SetUp() override {
        kvSetDevice(&dev);
        kvDevCreatePolyBuffers(nullptr, 4096);
        kvInitMatrixStack(stack, 16, 0);
        kvLoadIdentity(nullptr);
        kvInitTextureManager(textures, 64);
        ScreenScaleX = ScreenScaleY = 1.0f;
        std::memset(DirectionHeld, 0, sizeof DirectionHeld);
        std::memset(DirectionPressed, 0, sizeof DirectionPressed);
        Sinks.clear();
        HxCreateSoundSink = MakeFakeSink;
        FakeNow = 1000000;
        HxMicroseconds = FakeClock;
        ClearMissions(60); // three cartridges offered
    }
    static void ClearMissions(int n) {
        for (int i = 0; i < 60; ++i) SaveBuffer.bytes[SaveOffset::MissionBytes + i] = i < n ? 0x80 : 0;
    }
    void TearDown() override {
        if (ShellRunning) HandorixTerm();
        ClearMissions(0);
        HxCreateSoundSink = savedSinkFactory;
        HxMicroseconds = savedClock;
        kvSetTexlist(nullptr);
        kvInitTextureManager(nullptr, 0);
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
    }
    // One logic pass of the shell, a 60th of a second after the last.
    uint32_t Pass(uint32_t pressed0 = 0, uint32_t pressed1 = 0) {
        DirectionPressed[0] = pressed0;
        DirectionPressed[1] = pressed1;
        FakeNow += 16667;
        const uint32_t r = HandorixExec();
        DirectionPressed[0] = DirectionPressed[1] = 0;
        return r;
    }
    void Passes(int n) {
        for (int i = 0; i < n; ++i) Pass();
    }
    int32_t Mode() const { return ModeCtrl ? ModeCtrl->currentMode : -1; }

    host::gfx::RecordingDevice dev;
    Matrix stack[16];
    test_support::MatrixStackGuard stackGuard;
    ManagedTexture textures[64];
    HxSoundSink* (*savedSinkFactory)(uint32_t) = HxCreateSoundSink;
    uint32_t (*savedClock)() = HxMicroseconds;
};
