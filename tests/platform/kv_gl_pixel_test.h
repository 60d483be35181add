#pragma once
// The library set up on the OpenGL device over a hidden W x H window, for
// tests that draw and read the pixels back.
#include <gtest/gtest.h>

#include "support/gl_test_window.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "host/gfx/gl_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "support/matrix_stack_guard.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/texture_manager.h"

template <uint32_t W, uint32_t H>
class KvGlPixelTest : public ::testing::Test {
protected:
    static constexpr uint32_t kW = W, kH = H;

    static void SetUpTestSuite() {
        window = test_support::createGlTestWindow("kv pixels", W, H);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    static void TearDownTestSuite() {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    // The camera is the identity view with a 90-degree projection.
    void SetUp() override {
        dev = host::gfx::GlDevice::create(window, W, H);
        ASSERT_NE(dev, nullptr) << "no OpenGL 3.3 core context";
        kvSetDevice(dev.get());
        kvDevCreatePolyBuffers(nullptr, 256);
        kvDevSetDefaultRenderStates();
        kvDevSetDefaultTextureStates();
        kvDevSetDefaultLights();
        kvInitTextureManager(textures, 4);
        kvInitMatrixStack(stack, 32, 0);
        kvLoadIdentity(nullptr);
        kvDevSetProjection(1.5707964f, 1.0f, 1000.0f);
    }
    void TearDown() override {
        kvSetTexlist(nullptr);
        kvUnbindTexture();
        if (textures[0].deviceTexture) textures[0].deviceTexture->release();
        kvInitTextureManager(nullptr, 0);
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
        dev.reset();
    }

    // Record 0 of the texture table becomes a loaded 2 x 2 ARGB texture.
    void makeTexture(const uint32_t (&texels)[2][2]) {
        using namespace host::gfx;
        Texture* tex = dev->createTexture(2, 2, 1, 0, Format::A8R8G8B8, pool::Managed);
        ASSERT_NE(tex, nullptr);
        LockedRect lr;
        ASSERT_TRUE(tex->lock(0, &lr));
        for (int y = 0; y < 2; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch);
            row[0] = texels[y][0];
            row[1] = texels[y][1];
        }
        tex->unlock(0);
        textures[0].globalIndex = 1;
        textures[0].referenceCount = 1;
        textures[0].width = textures[0].height = 2;
        textures[0].pixelClass = kPixelClassArgb8888;
        textures[0].deviceTexture = tex;
    }

    // The back buffer as ARGB words, top row first.
    std::vector<uint32_t> readBack() {
        std::vector<uint32_t> image(W * H);
        EXPECT_TRUE(dev->readPixels(0, 0, W, H, image.data()));
        return image;
    }

    static inline SDL_Window* window = nullptr;
    std::unique_ptr<host::gfx::GlDevice> dev;
    ManagedTexture textures[4];
    Matrix stack[32];
    test_support::MatrixStackGuard stackGuard;
};
