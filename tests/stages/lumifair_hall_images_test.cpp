// The hall of mirrors in play: the park's barrel (and the pieces it bursts
// into), its floor ring and its rolling ball, placed by the hall's set file
// between the two facing mirrors, show their images in those mirrors on the
// frames the game runs, not only on a pause frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "host/gfx/recording_device.h"
#include "objects/common/rings.h"
#include "objects/object_lists.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/polygon_buffers.h"
#include "player/land/ground_cache.h"
#include "stages/common/box_models.h"
#include "stages/lumifair/attractions/attractions.h"
#include "stages/lumifair/mirrors.h"
#include "tests/objects/object_fixture.h"

namespace {

using namespace objtest;

// The facing pair: mirror 1 is the plane z = -74.5 seen from below, mirror 2
// the plane z = -124.5 seen from above; both span x 280 to 850.
constexpr float kMirror1 = -74.5f, kMirror2 = -124.5f;
constexpr float kBetween = -100.0f;
// Where the test's camera puts the hall: in front of it, every image in view.
constexpr Vec3 kView{-550.0f, -20.0f, 700.0f};

struct Drawn {
    Vec3 origin; // where the drawn model's origin lands in the world
    bool mirrored;
};

class LumifairHallImagesTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        kvSetDevice(&dev_);
        kvDevCreatePolyBuffers(nullptr, 64);
        BindLumifairAttractionModels();
        savedRing_ = RingModel;
        RingModel = box_models::BoxNode(5.0f, 10.0f, 1.0f, 0);
        FreeAllDynamicObjects();
        CurrentLevel = Level::Lumifair;
        CurrentAct = 2;
        ClearMirrors();
        ASSERT_EQ(AddMirrors(kMirrorCapacity, HallMirrors), 1);
        // The view the frame is drawn with is the identity; the hall stands
        // in front of it.
        kvLoadIdentity(nullptr);
        kvDevSetProjection(1.0f, 1.0f, 10000.0f);
        kvTranslate(nullptr, kView.x, kView.y, kView.z);
    }
    void TearDown() override {
        ClearMirrors();
        DestroyAllTasks();
        FreeAllDynamicObjects();
        RingModel = savedRing_;
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
        ObjectTest::TearDown();
    }

    static uint16_t Kind(const char* name) {
        const ObjectList* list = ObjectListTable[Level::Lumifair * kActCount + 2];
        for (uint32_t k = 0; list != nullptr && k < list->count; ++k)
            if (list->entries[k].name != nullptr && std::strcmp(list->entries[k].name, name) == 0)
                return static_cast<uint16_t>(k);
        ADD_FAILURE() << name << " is not in the hall's list";
        return 0;
    }

    // One unpaused frame: every task runs once; returns each model draw the
    // device saw, with the world transform it was drawn under.
    std::vector<Drawn> Frame() {
        dev_.clearCalls();
        RunAllTasks();
        std::vector<Drawn> out;
        host::gfx::Mat4 world;
        for (const host::gfx::RecordedCall& c : dev_.calls()) {
            using host::gfx::CallKind;
            if (c.kind == CallKind::SetTransform && c.a[0] == static_cast<uint32_t>(host::gfx::TransformType::World)) {
                world = c.matrix;
            } else if (c.kind == CallKind::DrawPrimitive || c.kind == CallKind::DrawIndexedPrimitive ||
                       c.kind == CallKind::DrawPrimitiveUP || c.kind == CallKind::DrawIndexedPrimitiveUP) {
                const auto& m = world.m;
                const float det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                                  m[2] * (m[4] * m[9] - m[5] * m[8]);
                out.push_back({{m[12] - kView.x, m[13] - kView.y, m[14] - kView.z}, det < 0.0f});
            }
        }
        return out;
    }

    // Whether a mirrored draw landed beyond the facing pair near (x, z): an
    // image in mirror 1 lies past z -74.5, one in mirror 2 past z -124.5.
    static bool ImageNear(const std::vector<Drawn>& draws, float x, float reach, bool beyondMirror1) {
        for (const Drawn& d : draws) {
            if (!d.mirrored || std::fabs(d.origin.x - x) > reach) continue;
            if (beyondMirror1 ? d.origin.z > kMirror1 : d.origin.z < kMirror2) return true;
        }
        return false;
    }

    host::gfx::RecordingDevice dev_;
    ObjectNode* savedRing_ = nullptr;
};

TEST_F(LumifairHallImagesTest, TheBarrelItsPiecesTheFloorRingAndTheBallShowInTheFacingMirrors) {
    constexpr float kBarrelX = 420.0f, kRingX = 540.0f, kBallX = 660.0f;
    UseFile(2, {{Kind("O BARREL"), kBarrelX, 0.0f, kBetween},
                {Kind("O TP RING"), kRingX, 10.0f, kBetween},
                {Kind("O BALL"), kBallX, 0.0f, kBetween}});
    // Zibex stands by the barrel, so its fuse burns from the first frame.
    PlacePlayer0(kBarrelX, 0.0f, kBetween + 10.0f);
    CameraData.position = {kBarrelX, 40.0f, 200.0f};
    ASSERT_NE(CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask), nullptr);

    bool barrel[2] = {}, ring[2] = {}, ball[2] = {}, pieces[2] = {};
    bool blown = false;
    int frame = 0;
    for (; frame < 700 && !(pieces[0] && pieces[1]); ++frame) {
        const std::vector<Drawn> draws = Frame();
        for (int side = 0; side < 2; ++side) {
            // Before the blast the barrel stands at its place; after it only
            // its pieces fly there.
            (blown ? pieces : barrel)[side] |= ImageNear(draws, kBarrelX, 40.0f, side == 0);
            ring[side] |= ImageNear(draws, kRingX, 20.0f, side == 0);
            ball[side] |= ImageNear(draws, kBallX, 20.0f, side == 0);
        }
        // The blast frees the barrel's watcher and puts its five pieces in
        // its place; from the next frame only they draw there.
        if (!blown) {
            for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next) {
                if (t->exec == LumifairBarrelMain && t->work->mode == kBarrelExploding) blown = true;
            }
        }
    }
    EXPECT_TRUE(blown) << "the fuse burnt down in " << frame << " frames";
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "mirror 1" : "mirror 2");
        EXPECT_TRUE(barrel[side]);
        EXPECT_TRUE(ring[side]);
        EXPECT_TRUE(ball[side]);
        EXPECT_TRUE(pieces[side]);
    }
}

TEST_F(LumifairHallImagesTest, OutsideTheHallTheSameObjectsShowNoImages) {
    CurrentAct = 1;
    UseFile(1, {{Kind("O BARREL"), 420.0f, 0.0f, kBetween}, {Kind("O TP RING"), 540.0f, 10.0f, kBetween},
                {Kind("O BALL"), 660.0f, 0.0f, kBetween}});
    PlacePlayer0(420.0f, 0.0f, kBetween + 200.0f);
    CameraData.position = {420.0f, 40.0f, 200.0f};
    ASSERT_NE(CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask), nullptr);
    int direct = 0;
    for (int frame = 0; frame < 60; ++frame) {
        for (const Drawn& d : Frame()) {
            EXPECT_FALSE(d.mirrored) << "frame " << frame;
            direct += d.mirrored ? 0 : 1;
        }
    }
    EXPECT_GT(direct, 0) << "the objects themselves are drawn";
}

} // namespace
