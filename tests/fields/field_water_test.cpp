// What the fields' backgrounds draw besides the sky, in a started field on
// a recording device: the water strips the level task lays in strip slot 0
// (Skarnhold's storm water once the key event has turned the weather, the
// past's river in acts 1 and 2), Orlumbra act 2's shaft of light, and the
// departure's camera action in Skarnhold act 6.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "core/bind/data_library.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/flow/stage.h"
#include "core/flow/story/story_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/files.h"
#include "core/settings.h"
#include "core/task.h"
#include "fields/field_control.h"
#include "fields/field_sky.h"
#include "fields/field_tables.h"
#include "fields/field_water.h"
#include "objects/effects/strips_beams.h"
#include "platform/kv/model.h"
#include "player/camera/camera.h"
#include "support/late_draw_fixture.h"
#include "support/test_temp_folder.h"

namespace {

using host::gfx::CallKind;
using host::gfx::PrimitiveType;

class FieldWaterTest : public test_support::LateDrawFixture {
protected:
    void SetUp() override {
        LateDrawFixture::SetUp();
        folder_.enter();
        ResetSaveFileSelection();
        SaveFiles.noFile = 1;
        CreateNewSaveData();
        ResetGameProgress();
        GameMode = GameModeId::StoryStage;
        SetCurrentCharacter(Character::Zibex);
        ResetPlayState();
        StoryStates[0] = {};
        CurrentStoryState = &StoryStates[0];
        Settings.clipLevel = 0;
        saved_ = FieldSkies;
        SegmentChainSlots[0] = {};
    }
    void TearDown() override {
        DestroyAllTasks();
        FreeFieldMessageBuffer();
        FieldSkies = saved_;
        CurrentStoryState = nullptr;
        // The next tests' loaders read the current field: leave none.
        SetLevelAndAct(0, 0);
        SetEntrance(0);
        LateDrawFixture::TearDown();
    }
    static void Start(int level, int act) {
        SetLevelAndAct(static_cast<uint8_t>(level), static_cast<uint8_t>(act));
        SetEntrance(0);
        LoadStageResources();
        StartLevel();
        GameState = PlayState::Play;
    }
    // A few drawn frames, then the last one's queued draws only.
    void DrawnFrames(int n) {
        for (int i = 0; i < n; ++i) {
            FlushLateDraw();
            dev.clearCalls();
            RunAllTasks();
        }
        FlushLateDraw();
    }
    // Triangle strips of `squares` squares (two triangles each) drawn.
    int StripsOf(int squares) const {
        int n = 0;
        for (const auto& c : dev.callsOf(CallKind::DrawPrimitiveUP)) {
            n += c.a[0] == static_cast<uint32_t>(PrimitiveType::TriangleStrip) &&
                 c.a[1] == static_cast<uint32_t>(4 * squares - 2);
        }
        return n;
    }
    TempFolder folder_;
    FieldSkyModels saved_{};
};

// The storm water: 30 strips of 30 squares of 512 from (-4000, 415, -4000),
// drawn as two layers; in fair weather the sea is drawn and no strip.
TEST_F(FieldWaterTest, SkarnholdsStormWaterIsLaidAndDrawnOnlyAfterTheKeyEvent) {
    Start(Level::SkarnholdOut, 1);
    DrawnFrames(3);
    EXPECT_EQ(StripsOf(30), 0) << "fair weather";
    DestroyAllTasks();
    FreeFieldMessageBuffer();

    SetEventFlag(147); // Zibex's key event
    Start(Level::SkarnholdOut, 1);
    DrawnFrames(3);
    const SegmentChainSlot& s = SegmentChainSlots[0];
    EXPECT_FLOAT_EQ(s.origin.x, -4000.0f);
    EXPECT_FLOAT_EQ(s.origin.y, 415.0f);
    EXPECT_FLOAT_EQ(s.origin.z, -4000.0f);
    EXPECT_EQ(s.strips, 30);
    EXPECT_EQ(s.quadsPerStrip, 30);
    EXPECT_FLOAT_EQ(s.quadSize, 512.0f);
    EXPECT_FLOAT_EQ(SegmentChainVertices[0][4 * 29 + 3].z, 30 * 512.0f); // the strip's far end
    EXPECT_EQ(StripsOf(30), 2 * 30);
}

// The past's river: 40 strips of 23 squares of 128, acts 1 and 2 only.
TEST_F(FieldWaterTest, ThePastsRiverRunsInActsOneAndTwo) {
    struct Case {
        int act, strips;
    };
    for (const Case c : {Case{0, 0}, Case{1, 2 * 40}, Case{2, 2 * 40}}) {
        SegmentChainSlots[0] = {};
        Start(Level::Past, c.act);
        DrawnFrames(3);
        EXPECT_EQ(StripsOf(23), c.strips) << "act " << c.act;
        if (c.act != 0) {
            EXPECT_FLOAT_EQ(SegmentChainSlots[0].origin.y, -220.0f);
            EXPECT_FLOAT_EQ(SegmentChainVertices[0][4 * 22 + 3].z, 23 * 128.0f);
        }
        DestroyAllTasks();
        FreeFieldMessageBuffer();
    }
}

// Orlumbra act 2's shaft of light: one fan of four points, brightest at its
// top, added with blend 8/6; no other act has it.
TEST_F(FieldWaterTest, OrlumbraActTwoDrawsItsLightFan) {
    for (int act : {0, 2}) {
        Start(Level::Orlumbra, act);
        DrawnFrames(2);
        int fans = 0;
        for (const auto& c : dev.callsOf(CallKind::DrawPrimitiveUP)) {
            if (c.a[0] != static_cast<uint32_t>(PrimitiveType::TriangleFan) || c.a[1] != 2) continue;
            ++fans;
        }
        EXPECT_EQ(fans, act == 2 ? 1 : 0) << "act " << act;
        DestroyAllTasks();
        FreeFieldMessageBuffer();
    }
}

// Act 6: the departure hands the camera its camera action every pass, so
// the camera leaves its mode; without the action it keeps its mode.
TEST_F(FieldWaterTest, TheDepartureDrivesTheCameraByItsCameraAction) {
    MotionKeyVector position[1] = {{0, 0.0f, 900.0f, -2000.0f}};
    MotionKeyEntry keys[2] = {{.list = position}, {.count = 1}};
    Motion motion{keys, 240, kKeyPosition, 1};
    CameraAction action{nullptr, &motion};
    for (bool bound : {false, true}) {
        FieldSkies.departureCamera = bound ? &action : nullptr;
        Start(Level::SkarnholdOut, 6);
        DrawnFrames(4);
        EXPECT_EQ(GetCameraModeNumber() == -1, bound) << (bound ? "bound" : "unbound");
        EXPECT_EQ(IsCameraSetByCode() != 0, bound);
        EXPECT_GT(DepartureCameraValue, 0.0f);
        DestroyAllTasks();
        FreeFieldMessageBuffer();
    }
}

// ---- the sea, the storm's sway and the past's animated nodes ----

// A quad of four texture-coordinate pairs whose U marks it among the draws.
constexpr int16_t kMarkU = 51;
struct MarkedQuad {
    int16_t polygons[4] = {0, 1, 2, 3};
    int16_t uvs[8] = {kMarkU, 0, kMarkU, 0, kMarkU, 255, kMarkU, 255};
    ModelMaterial material{0xFFFFFFFF, 0, 0.0f, 0, 0};
    ModelMesh mesh{static_cast<uint16_t>(kMeshQuads << 14), 1, polygons, nullptr, nullptr, nullptr, uvs, nullptr};
    // As wide as a sea round the camera.
    Vec3 points[4] = {{-1000, 0, -1000}, {1000, 0, -1000}, {-1000, 0, 1000}, {1000, 0, 1000}};
    Model model{points, nullptr, 4, &mesh, &material, 1, 1, {}, 1500.0f, 0};
    ObjectNode node{0, &model, {}, {0, 0, 0}, {1.0f, 1.0f, 1.0f}, nullptr, nullptr};
};

// What a frame's calls drew of the marked quad: the V of its vertices (in
// 1/255 of a repeat) and the destination blend each draw was made with.
struct MarkedDraws {
    std::vector<int> v;
    std::vector<uint32_t> destBlends;
};

// `dest` is the destination blend the frame began with.
MarkedDraws MarkedQuadDraws(const host::gfx::RecordingDevice& dev, uint32_t dest) {
    MarkedDraws seen;
    for (const auto& c : dev.calls()) {
        if (c.kind == CallKind::SetRenderState && c.a[0] == static_cast<uint32_t>(host::gfx::RenderState::DestBlend))
            dest = c.a[1];
        uint32_t format = 0, stride = 0;
        if (c.kind == CallKind::DrawPrimitive) {
            format = c.a[3];
            stride = c.a[4];
        } else if (c.kind == CallKind::DrawPrimitiveUP) {
            format = c.a[3];
            stride = c.a[2];
        } else {
            continue;
        }
        if ((format & host::gfx::fvf::Tex1) == 0 || stride < 8 || c.vertices.size() < stride) continue;
        // The texture pair ends each vertex.
        const auto uvAt = [&](size_t vertex) {
            float uv[2];
            std::memcpy(uv, c.vertices.data() + vertex * stride + stride - 8, sizeof uv);
            return std::pair<int, int>{static_cast<int>(std::lround(uv[0] * 255.0f)),
                                       static_cast<int>(std::lround(uv[1] * 255.0f))};
        };
        if (uvAt(0).first != kMarkU) continue;
        seen.destBlends.push_back(dest);
        for (size_t i = 0; i < c.vertices.size() / stride; ++i) seen.v.push_back(uvAt(i).second);
    }
    return seen;
}

// In fair weather the sea flows: each frame its pictures are drawn 2 units
// further down V (wrapping within 255), added onto the sky behind it, and
// the model keeps its own coordinates between draws.
TEST_F(FieldWaterTest, SkarnholdsSeaFlowsDownItsPicturesAndAddsOntoTheSky) {
    MarkedQuad sea;
    Start(Level::SkarnholdOut, 1);
    FieldSkies.skarnholdSea = &sea.node; // where the stage's binding puts the library's sea
    DrawnFrames(2);
    int previous = -1;
    for (int frame = 0; frame < 4; ++frame) {
        const uint32_t dest = dev.getRenderState(host::gfx::RenderState::DestBlend);
        dev.clearCalls();
        RunAllTasks();
        FlushLateDraw();
        const MarkedDraws drawn = MarkedQuadDraws(dev, dest);
        ASSERT_EQ(drawn.destBlends.size(), 1u) << "frame " << frame;
        EXPECT_EQ(drawn.destBlends[0], host::gfx::blend::One) << "frame " << frame;
        ASSERT_FALSE(drawn.v.empty());
        const int low = *std::min_element(drawn.v.begin(), drawn.v.end());
        const int high = *std::max_element(drawn.v.begin(), drawn.v.end());
        EXPECT_EQ(high - low, 255) << "the whole picture, moved";
        if (previous >= 0) EXPECT_EQ(low, (previous - 2 + 255) % 255) << "frame " << frame;
        previous = low;
        const MarkedQuad bound;
        EXPECT_TRUE(std::equal(std::begin(sea.uvs), std::end(sea.uvs), std::begin(bound.uvs))) << "frame " << frame;
    }
}

// The storm water sways by the background's own counter, one step of 64 a
// frame, as far as one square either way: not by the game's frame count,
// which stands still here.
TEST_F(FieldWaterTest, TheStormWaterSwaysByTheBackgroundsCounter) {
    SetEventFlag(147); // Zibex's key event
    Start(Level::SkarnholdOut, 1);
    DrawnFrames(2);
    const uint32_t frameCount = FrameCount;
    std::vector<float> shifts;
    for (int frame = 0; frame < 6; ++frame) {
        host::gfx::Mat4 world = dev.getTransform(host::gfx::TransformType::World);
        dev.clearCalls();
        RunAllTasks();
        FlushLateDraw();
        // The first strip's first point, where the world transform puts it.
        bool found = false;
        for (const auto& c : dev.calls()) {
            if (c.kind == CallKind::SetTransform && c.a[0] == static_cast<uint32_t>(host::gfx::TransformType::World))
                world = c.matrix;
            if (c.kind != CallKind::DrawPrimitiveUP || c.a[1] != 4 * 30 - 2 || c.vertices.size() < 12) continue;
            float p[3];
            std::memcpy(p, c.vertices.data(), sizeof p);
            shifts.push_back(world.m[0] * p[0] + world.m[4] * p[1] + world.m[8] * p[2] + world.m[12]);
            found = true;
            break;
        }
        ASSERT_TRUE(found) << "frame " << frame;
    }
    EXPECT_EQ(FrameCount, frameCount);
    // The sway on a counter value; the first frame's counter is the one
    // whose following values give the moves seen from it.
    const auto sway = [](int counter) { return kvSin(static_cast<Angle>((counter % 40) * 64)) * 512.0f; };
    int first = -1;
    for (int c = 0; c < 40 && first < 0; ++c) {
        bool fits = true;
        for (size_t f = 1; f < shifts.size(); ++f)
            fits = fits && std::fabs((shifts[f] - shifts[0]) - (sway(c + static_cast<int>(f)) - sway(c))) < 0.05f;
        if (fits) first = c;
    }
    EXPECT_GE(first, 0) << "the strip moved by " << shifts[1] - shifts[0] << ", " << shifts[2] - shifts[0] << " ...";
    EXPECT_NE(shifts[0], shifts[1]);
}

// The past's animated nodes (three an act): from the act's start their
// materials 1 and 0 show the run's pictures from its first, one a frame,
// back to the first after 14; the other act's nodes stay as they are.
struct TwoMaterialNode {
    ModelMaterial materials[2] = {{0xFFFFFFFF, 0, 0.0f, 99, 0}, {0xFFFFFFFF, 0, 0.0f, 98, 0}};
    Model model{nullptr, nullptr, 0, nullptr, materials, 0, 2, {}, 1.0f, 0};
    ObjectNode node{0, &model, {}, {0, 0, 0}, {1.0f, 1.0f, 1.0f}, nullptr, nullptr};
};

TEST_F(FieldWaterTest, ThePastsAnimatedNodesShowTheirRunOnePictureAFrame) {
    struct Restore {
        PastFieldTable saved = PastField;
        ~Restore() { PastField = saved; }
    } restore;
    for (int act : {1, 2}) {
        TwoMaterialNode nodes[6];
        Start(Level::Past, act);
        // As the start-up binds the library's six nodes: materials 1 and 0,
        // 14 pictures from 56 (61 for each act's third).
        for (int i = 0; i < 6; ++i) PastField.nodes[i] = {&nodes[i].node, 2, {1, 0, 0}, static_cast<uint16_t>(i % 3 == 2 ? 61 : 56), 14};
        RunAllTasks(); // the level task's start
        RunAllTasks(); // its act set-up makes the animation
        ASSERT_NE(FieldSetPieceSlots[0], nullptr) << act;
        const int own = 3 * (act - 1);
        // The first picture the first node shows sets where the run stands.
        std::vector<uint32_t> seen;
        for (int f = 0; f < 16; ++f) {
            RunAllTasks();
            seen.push_back(nodes[own].materials[1].texture);
            for (int k = 0; k < 3; ++k) {
                const uint32_t base = k == 2 ? 61 : 56;
                const uint32_t step = (seen.front() - 56 + static_cast<uint32_t>(f)) % 14;
                EXPECT_EQ(nodes[own + k].materials[1].texture, base + step) << act << " " << k << " " << f;
                EXPECT_EQ(nodes[own + k].materials[0].texture, base + step) << act << " " << k << " " << f;
            }
        }
        EXPECT_LE(seen.front(), 57u) << "the run starts at its first picture";
        for (int i = 3 - own; i < 6 - own; ++i) EXPECT_EQ(nodes[i].materials[0].texture, 99u) << act;
        DestroyAllTasks();
        FreeFieldMessageBuffer();
    }
}

} // namespace
