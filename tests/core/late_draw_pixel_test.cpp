#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/kv_gl_pixel_test.h"

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "host/gfx/gl_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/texture_manager.h"

using namespace host::gfx;

namespace {

class LateDrawPixels : public KvGlPixelTest<128, 96> {
protected:
    void TearDown() override {
        SetTexlist(nullptr);
        KvGlPixelTest::TearDown();
    }
};

// A translucent world sprite queued in front of an opaque model: the flush
// draws it over the model with the blend it was queued with.
TEST_F(LateDrawPixels, QueuedTranslucentSpriteBlendsOverAnOpaqueModel) {
    kvModelDraw = ModelDrawState{};
    kvSetDrawControl(0);
    LogicPassesLeft = 0;
    dev->setRenderState(RenderState::ZEnable, 1);

    // A 2x2 texture of blue at alpha 0x80.
    makeTexture({{0x800000FF, 0x800000FF}, {0x800000FF, 0x800000FF}});
    TexListEntry entry{"glass", 0, &textures[0]};
    TexList list{&entry, 1};

    // The opaque model: an unlit red square 100 ahead.
    Vec3 square[4] = {{-80, -80, 0}, {80, -80, 0}, {-80, 80, 0}, {80, 80, 0}};
    int16_t quad[4] = {0, 1, 2, 3};
    ModelMaterial red{0xFFFF0000, 0, 0, 0, kMatNoLighting};
    ModelMesh mesh{kMeshQuads << 14, 1, quad, nullptr, nullptr, nullptr, nullptr, nullptr};
    Model model{square, nullptr, 4, &mesh, &red, 1, 1, {0, 0, 0}, 120, 0};
    const SpriteFrame frames[1] = {{40, 40, 20, 20, 0, 0, 255, 255, 0, 0}};
    Sprite sprite{{}, 1.0f, 1.0f, 0, &list, frames};

    InitLateDraw();
    dev->clear(clearflag::Target | clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
    dev->beginScene();
    SetTexlist(&list);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha); // source alpha
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha); // one minus source alpha
    kvLoadIdentity(nullptr);
    LateDrawWorldSprite(&sprite, SpriteInModel{{0, 0, 50}}, 0, kPrimSpriteAlpha, 0); // queued first, drawn last
    SetBlendMode(BlendSlot::Source, BlendFactor::DestAlpha); // the state changes before the flush
    SetBlendMode(BlendSlot::Destination, BlendFactor::PairSrcAlpha);
    kvTranslate(nullptr, 0, 0, 100);
    DrawModelDirect(&model);
    kvLoadIdentity(nullptr);
    FlushLateDraw();
    dev->endScene();

    const std::vector<uint32_t> image = readBack();
    auto channel = [&](int x, int y, int shift) { return int((image[y * kW + x] >> shift) & 255); };
    // out = src x a + dst x (1 - a), a = 128 / 255.
    const float a = 128.0f / 255.0f;
    EXPECT_NEAR(channel(64, 48, 16), int(255 * (1 - a) + 0.5f), 3); // red through the glass
    EXPECT_NEAR(channel(64, 48, 0), int(255 * a + 0.5f), 3);        // blue of the glass
    EXPECT_NEAR(channel(64, 48, 8), 0, 3);
    // Beside the sprite the model is untouched red.
    EXPECT_NEAR(channel(64 + 35, 48, 16), 255, 3);
    EXPECT_NEAR(channel(64 + 35, 48, 0), 0, 3);

}

} // namespace
