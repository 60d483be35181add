#include <gtest/gtest.h>

#include "platform/kv_chunk_fixtures.h"
#include "platform/kv_gl_pixel_test.h"
#include "platform/kv_pixel_image.h"

#include <vector>

#include "host/gfx/gl_device.h"
#include "platform/kv/chunk_model.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/object_walk.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/texture_manager.h"

using namespace host::gfx;
using namespace chunkfix;

namespace {

// 4:3 with a 90-degree view: a point (x, y, z) lands on pixel
// (64 + 64 x / z, 48 + 64 y / z).
using KvChunkPixels = KvGlPixelTest<128, 96>;

TEST_F(KvChunkPixels, SkinnedLitTexturedModelPosedByAMotion) {
    kvDevUseEnvFallbacks();
    kvResetChunkState();
    kvSetDrawControl(0);
    DeviceFlags = 0;

    // A 2x2 texture: left column red, right column blue.
    makeTexture({{0xFFFF0000, 0xFF0000FF}, {0xFFFF0000, 0xFF0000FF}});
    TexListEntry entry{"checker", 0, &textures[0]};
    TexList list{&entry, 1};
    kvSetTexlist(&list);

    // One light from the camera at half strength over a dim ambient.
    Light light;
    light.type = light::Directional;
    light.diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
    light.direction = {0, 0, 1};
    dev->setLight(0, light);
    dev->lightEnable(0, true);
    dev->setRenderState(RenderState::Ambient, 0xFF202020);
    dev->setRenderState(RenderState::ZEnable, 1);

    // A 4 x 4 square skinned over two bones: its left corners belong wholly
    // to the root, its right corners to the child, which sits 2 units to
    // the right, so the square is stretched to 6 units.
    const Vec3 n{0, 0, -1};
    const Vec3 corners[4] = {{-2, 2, 0}, {2, 2, 0}, {-2, -2, 0}, {2, -2, 0}};
    auto bone = [&](bool right) {
        std::vector<uint32_t> w;
        for (uint16_t i = 0; i < 4; ++i) {
            const bool mine = ((i & 1) != 0) == right;
            auto one = weighted({{corners[i], n, i, static_cast<uint16_t>(mine ? 255 : 0)}});
            w.insert(w.end(), one.begin(), one.end());
        }
        return w;
    };
    VertexList rootVertices, childVertices;
    rootVertices.chunk(kChunkVertexWeighted, kChunkWeightFirst, 0, 4, bone(false)).end();
    childVertices.chunk(kChunkVertexWeighted, kChunkWeightLast, 0, 4, bone(true)).end();
    constexpr uint32_t kClampUV = 0x30; // header bits 12-13
    constexpr uint32_t kDiffuse = 0xFFFFC080;
    PolygonList strips;
    strips.texture(0, kClampUV).material(17, 0, {kDiffuse}).strips(kChunkStripUv255, 0, quadStrip(0)).end();
    ChunkModel rootModel = modelOf(rootVertices, PolygonList{});
    ChunkModel childModel = modelOf(childVertices, strips);

    ObjectNode child{kNodeNoMotion, &childModel, {2, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
    ObjectNode root{0, &rootModel, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &child, nullptr};
    // Two keys: from 4 units left to 4 units right, 10 units away.
    MotionKeyVector position[2] = {{0, -4, 0, 10}, {10, 4, 0, 10}};
    MotionKeyEntry records[2];
    records[0].list = position;
    records[1].count = 2;
    Motion motion{records, 10, kKeyPosition, 1};

    dev->clear(clearflag::Target | clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
    dev->beginScene();
    kvDrawMotionVertexColored(&root, &motion, 5.0f); // halfway: centred
    dev->endScene();

    const std::vector<uint32_t> image = readBack();
    pixel_image::savePpm(image, kW, kH, "kv_chunk_pixel.ppm");

    // Lit colour: vertex colour (the material word) x (ambient + light x N.L),
    // N.L = 1, then times the texel.
    const float lightSum = 32.0f / 255.0f + 0.5f;
    auto lit = [&](int shift) { return int(((kDiffuse >> shift) & 255) * lightSum + 0.5f); };
    const pixel_image::Rgb red{lit(16), 0, 0}, blue{0, 0, lit(0)}, black{0, 0, 0};
    struct Case {
        int x, y;
        pixel_image::Rgb want;
        const char* what;
    } cases[] = {
        {55, 48, red, "left part: root bone, red texels"},
        {84, 48, blue, "stretched right part: only the child bone reaches"},
        {84, 38, blue, "stretched part, upper row"},
        {92, 48, black, "past the stretched edge"},
        {45, 48, black, "left of the square"},
        {64, 30, black, "above the square"},
        {30, 48, black, "where the first key would have put it"},
    };
    for (const Case& c : cases) {
        const pixel_image::Rgb got = pixel_image::rgbOf(image[c.y * kW + c.x]);
        EXPECT_NEAR(got.r, c.want.r, 4) << c.what;
        EXPECT_NEAR(got.g, c.want.g, 4) << c.what;
        EXPECT_NEAR(got.b, c.want.b, 4) << c.what;
    }

}

} // namespace
