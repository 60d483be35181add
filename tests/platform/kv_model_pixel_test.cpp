#include <gtest/gtest.h>

#include <vector>

#include "platform/kv/mesh_draw.h"
#include "platform/kv/object_walk.h"
#include "platform/kv/draw_state.h"
#include "platform/kv_gl_pixel_test.h"
#include "platform/kv_pixel_image.h"

using namespace host::gfx;

namespace {

// 4:3, so that with a 90-degree view a point (x, y, z) lands on pixel
// (64 + 64 x / z, 48 + 64 y / z).
constexpr uint32_t kW = 128, kH = 96;

using pixel_image::Rgb;

class KvModelPixels : public KvGlPixelTest<kW, kH> {
protected:
    void SetUp() override {
        KvGlPixelTest::SetUp();
        kvModelDraw = ModelDrawState{};
        kvSetDrawControl(0);
    }
};

TEST_F(KvModelPixels, PosedTexturedLitTreeIsDrawn) {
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

    // The body: a lit, textured 4 x 4 square facing the camera.
    Vec3 squarePoints[4] = {{-2, -2, 0}, {2, -2, 0}, {-2, 2, 0}, {2, 2, 0}};
    Vec3 squareNormals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    int16_t quad[4] = {0, 1, 2, 3};
    int16_t uvs[8] = {0, 0, 255, 0, 0, 255, 255, 255};
    ModelMaterial bodyMaterial{0xFFFFFFFF, 0, 0, 0, kMatTextured | kMatClampU | kMatClampV};
    ModelMesh bodyMesh{kMeshQuads << 14, 1, quad, nullptr, nullptr, nullptr, uvs, nullptr};
    Model body{squarePoints, squareNormals, 4, &bodyMesh, &bodyMaterial, 1, 1, {0, 0, 0}, 3, 0};
    // A marker: an unlit green triangle riding on the body, 3 units above its centre.
    Vec3 markerPoints[3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0.5f, 0}};
    int16_t tri[3] = {0, 1, 2};
    ModelMaterial markerMaterial{0xFF00FF00, 0, 0, 0, kMatNoLighting};
    ModelMesh markerMesh{kMeshTriangles << 14, 1, tri, nullptr, nullptr, nullptr, nullptr, nullptr};
    Model marker{markerPoints, nullptr, 3, &markerMesh, &markerMaterial, 1, 1, {0, 0, 0}, 1, 0};

    ObjectNode markerNode{kNodeNoMotion, &marker, {0, -3, -0.1f}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
    ObjectNode bodyNode{0, &body, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &markerNode, nullptr};

    // Two keys: from the left, unturned, to the right turned a quarter about z.
    MotionKeyVector position[2] = {{0, -4, 0, 10}, {10, 4, 0, 10}};
    MotionKeyRotation rotation[2] = {{0, 0, 0, 0}, {10, 0, 0, 16384}};
    MotionKeyEntry records[4];
    records[0].list = position;
    records[1].list = rotation;
    records[2].count = 2;
    records[3].count = 2;
    Motion motion{records, 10, kKeyPosition | kKeyAngles, 2};
    Action action{&bodyNode, &motion};

    dev->clear(clearflag::Target | clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
    dev->beginScene();
    kvDrawAction(&action, 5.0f); // halfway: at the centre, turned 45 degrees
    dev->endScene();

    const std::vector<uint32_t> image = readBack();
    pixel_image::savePpm(image, kW, kH, "kv_model_pixel.ppm");
    auto at = [&](int x, int y) {
        uint32_t p = image[y * kW + x];
        return Rgb{int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
    };
    // Lit texel: (0.5 diffuse + 32/255 ambient) of the texel colour.
    const int lit = int((0.5f + 32.0f / 255.0f) * 255.0f + 0.5f);
    struct Case {
        int x, y;
        Rgb want;
        const char* what;
    } cases[] = {
        {64 + 16, 48, {0, 0, lit}, "diamond tip right: only the turned square reaches"},
        {64 - 16, 48, {lit, 0, 0}, "diamond tip left"},
        {64 - 8, 48 - 8, {lit, 0, 0}, "upper left half: the left (red) column"},
        {64 + 8, 48 + 8, {0, 0, lit}, "lower right half: the right (blue) column"},
        {64 + 11, 48 + 11, {0, 0, 0}, "corner of the unturned square: background"},
        {64 - 11, 48 - 11, {0, 0, 0}, "opposite corner: background"},
        {64 + 14, 48 - 14, {0, 255, 0}, "the marker, carried round by the body's turn"},
        {64 - 40, 48, {0, 0, 0}, "where the first key would have put the body"},
    };
    for (const Case& c : cases) {
        Rgb got = at(c.x, c.y);
        EXPECT_NEAR(got.r, c.want.r, 4) << c.what;
        EXPECT_NEAR(got.g, c.want.g, 4) << c.what;
        EXPECT_NEAR(got.b, c.want.b, 4) << c.what;
    }
    EXPECT_EQ(kvMatrixStack.level, 1);
}

} // namespace
