#pragma once
// A test that queues screen drawing: a recording device with its polygon
// buffers, a matrix stack at the identity, a 640 x 480 screen, every pass
// drawn, and an empty deferred draw queue.
#include <gtest/gtest.h>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/flow/main_loop.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/polygon_buffers.h"
#include "support/matrix_stack_guard.h"

namespace test_support {

class LateDrawFixture : public ::testing::Test {
protected:
    void SetUp() override {
        kvSetDevice(&dev);
        kvDevCreatePolyBuffers(nullptr, 256);
        kvInitMatrixStack(stack, 16, 0);
        kvLoadIdentity(nullptr);
        LogicPassesLeft = 0;
        ScreenScaleX = ScreenScaleY = 1.0f;
        InitLateDraw();
    }
    void TearDown() override {
        LateSuspend = 0;
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
    }
    host::gfx::RecordingDevice dev;
    Matrix stack[16];
    MatrixStackGuard guard;
};

} // namespace test_support
