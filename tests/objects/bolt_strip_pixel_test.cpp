// The bolt strip drawn through the deferred queue on a real device and read
// back: it shows its texture in the material's colour whatever the stage's
// light, since it carries no normals to be lit by.
#include <gtest/gtest.h>

#include "../platform/kv_gl_pixel_test.h"

#include <vector>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "objects/effects/draw_helpers.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/texture_manager.h"

using namespace host::gfx;

namespace {

class BoltStripPixels : public KvGlPixelTest<128, 96> {
protected:
    void TearDown() override {
        SetTexlist(nullptr);
        KvGlPixelTest::TearDown();
    }

    // The strip opened as a ball of radius 30, 100 ahead, over a blue
    // background, under an ambient light of the given colour; the centre
    // pixel as {r, g, b}.
    std::vector<int> drawnCentre(uint32_t ambient, float alpha) {
        kvModelDraw = ModelDrawState{};
        kvSetDrawControl(0);
        LogicPassesLeft = 0;
        dev->setRenderState(RenderState::Ambient, ambient);
        makeTexture({{0xFFFFFFFF, 0xFFFFFFFF}, {0xFFFFFFFF, 0xFFFFFFFF}});
        TexListEntry entry{"bolt", 0, &textures[0]};
        TexList list{&entry, 1};

        InitLateDraw();
        dev->clear(clearflag::Target | clearflag::ZBuffer, 0xFF0000FF, 1.0f, 0);
        dev->beginScene();
        SetTexlist(&list);
        InitBoltStrip();
        BuildBoltStripUVs(0);
        BuildBoltStripShape(1.0f);
        SetBoltStripAlpha(alpha);
        kvLoadIdentity(nullptr);
        kvTranslate(nullptr, 0, 0, 100);
        kvScale(nullptr, 30, 30, 30);
        DrawBoltStrip();
        kvLoadIdentity(nullptr);
        FlushLateDraw();
        dev->endScene();

        const std::vector<uint32_t> image = readBack();
        const uint32_t c = image[48 * kW + 64];
        return {int((c >> 16) & 255), int((c >> 8) & 255), int(c & 255)};
    }
};

TEST_F(BoltStripPixels, ShowsItsTextureUnderAnyLightAndFadesWithItsAlpha) {
    // Opaque: the white texture, under a dark stage light as under a bright one.
    for (uint32_t ambient : {0xFF000000u, 0xFF888888u, 0xFFFFFFFFu}) {
        const std::vector<int> c = drawnCentre(ambient, 1.0f);
        EXPECT_GE(c[0], 250) << std::hex << ambient;
        EXPECT_GE(c[1], 250) << std::hex << ambient;
        EXPECT_GE(c[2], 250) << std::hex << ambient;
    }
    // Half faded: the blue behind shows through both of the ball's walls,
    // and the white over it is neither gone nor whole.
    const std::vector<int> c = drawnCentre(0xFF000000u, 0.5f);
    EXPECT_GT(c[0], 40);
    EXPECT_LT(c[0], 250);
    EXPECT_EQ(c[0], c[1]);
    EXPECT_GE(c[2], 250);
}

} // namespace
