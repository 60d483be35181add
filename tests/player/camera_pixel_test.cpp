// The camera task following a walking player over fixture land, drawn on
// the OpenGL device: the frame must show the land and the player's marker
// near the middle of the screen. The frame is kept in the test output folder
// (camera-follow.ppm).
#include "platform/kv_gl_pixel_test.h"
#include "platform/kv_pixel_image.h"

#include <cmath>
#include <vector>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "platform/kv/mesh_draw.h"
#include "player/land/land_table.h"
#include "player_fixture.h"

namespace {

constexpr uint32_t kLight = 0xFF40B040, kDark = 0xFF206020, kMarker = 0xFFFF2020;

class CameraPixelTest : public KvGlPixelTest<160, 120> {};

bool isMarker(uint32_t p) {
    const pixel_image::Rgb c = pixel_image::rgbOf(p);
    return c.r > 200 && c.g < 80 && c.b < 80;
}
bool isLand(uint32_t p) {
    const pixel_image::Rgb c = pixel_image::rgbOf(p);
    return c.g > 0x10 && c.g > c.r + 0x10 && c.g > c.b + 0x10;
}

// An unlit model of one colour: for the land tiles and the marker.
void paint(Model* m, uint32_t colour) { m->materials[0].diffuse = colour; }

TEST_F(CameraPixelTest, TheCameraFollowsAWalkingPlayerOverTheLand) {
    dev->setRenderState(host::gfx::RenderState::ZEnable, 1);
    kvModelDraw = ModelDrawState{};
    LogicPassesLeft = 0;
    PlayerWorld world;
    LandBuilder b;
    // A checkerboard floor of 80-unit tiles from -240 to 640 on x, -320 to
    // 320 on z.
    for (int i = 0; i < 11; ++i)
        for (int k = 0; k < 8; ++k) {
            const float x0 = -240.0f + 80.0f * i, z0 = -320.0f + 80.0f * k;
            Model* tile = b.FloorQuad(x0, z0, x0 + 80.0f, z0 + 80.0f, 0.0f, kMatNoLighting);
            paint(tile, ((i + k) & 1) ? kLight : kDark);
            b.Piece(tile, kLandSolid | kLandDrawable);
        }
    world.Use(b.Table());
    LandManager.drawSwitch = 1;
    // The marker: a red upright cross, 8 wide and 12 high, with a cap.
    Model* marker = b.MeshModel({{-4, 0, 0}, {-4, 12, 0}, {4, 0, 0}, {4, 12, 0},
                                 {0, 0, -4}, {0, 12, -4}, {0, 0, 4}, {0, 12, 4},
                                 {-4, 12, -4}, {-4, 12, 4}, {4, 12, -4}, {4, 12, 4}},
                                kMeshQuads, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 3, kMatNoLighting);
    paint(marker, kMarker);

    ASSERT_NE(world.Spawn(0, 0, {0, 0.5f, 0}), nullptr);
    for (int i = 0; i < 10; ++i) world.Step();
    ASSERT_TRUE(PlayerTaskWorks[0]->flags & kPlayerOnGround);
    const Vec3 start = PlayerTaskWorks[0]->position;

    CreateCameraTask();
    ASSERT_NE(CameraView, nullptr);
    // The player walks along +x, then turns towards +z; the camera task runs
    // after each of its passes.
    constexpr int kPasses = 240;
    float nearest = 1e9f, farthest = 0.0f;
    for (int pass = 0; pass < kPasses; ++pass) {
        const int32_t angle = pass < 140 ? 0 : 16384 * (pass - 140) / 100;
        GatedAnalogTable[0] = {static_cast<uint32_t>(angle), 1.0f};
        world.Step(2.0f);
        RunAllTasks();
        if (pass >= 100) {
            const Vec3 d{CameraView->position.x - PlayerTaskWorks[0]->position.x,
                         CameraView->position.y - PlayerTaskWorks[0]->position.y,
                         CameraView->position.z - PlayerTaskWorks[0]->position.z};
            const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            nearest = std::fmin(nearest, dist);
            farthest = std::fmax(farthest, dist);
        }
    }
    const Vec3 end = PlayerTaskWorks[0]->position;
    ASSERT_GT(end.x - start.x, 250.0f) << "the player did not walk";
    ASSERT_GT(end.z - start.z, 50.0f) << "the player did not turn";
    // The follow camera trails at its band, never left behind.
    EXPECT_GE(nearest, 20.0f);
    EXPECT_LE(farthest, 90.0f);

    // The frame: the camera's view, the land, the marker at the player.
    dev->clear(host::gfx::clearflag::Target | host::gfx::clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
    dev->beginScene();
    SetUpCameraView(nullptr);
    DrawLandTables();
    kvPushMatrixDup();
    kvTranslate(nullptr, end.x, end.y, end.z);
    DrawModelBySize(marker);
    kvPopMatrix1();
    dev->endScene();
    const std::vector<uint32_t> image = readBack();
    pixel_image::savePpm(image, kW, kH, "camera-follow.ppm");

    int markerCount = 0, landCount = 0;
    double sx = 0.0, sy = 0.0;
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            const uint32_t p = image[y * kW + x];
            if (isMarker(p)) {
                ++markerCount;
                sx += x;
                sy += y;
            } else if (isLand(p)) {
                ++landCount;
            }
        }
    ASSERT_GT(markerCount, 20) << "the marker is not in the frame";
    const double cx = sx / markerCount, cy = sy / markerCount;
    EXPECT_NEAR(cx, kW / 2.0, kW * 0.12) << "marker centre " << cx << "," << cy;
    EXPECT_NEAR(cy, kH / 2.0, kH * 0.2) << "marker centre " << cx << "," << cy;
    EXPECT_GT(landCount, static_cast<int>(kW * kH / 4)) << "too little land in view";
}

} // namespace
