// The hall of mirrors: which mirror sees an object, where its images land
// and how many a facing pair of mirrors gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/kv/matrix_stack.h"
#include "stage_object_fixture.h"
#include "stages/lumifair/mirrors.h"

namespace {

std::vector<Vec3> images;

// Records where the drawn object's origin lands under the current matrix.
void RecordImage(Task* task) {
    Matrix m;
    kvGetMatrix(&m);
    Vec3 out{};
    kvTransformPoint(&m, &task->work->position, &out);
    images.push_back(out);
}

class MirrorTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Lumifair;
        CurrentAct = 2;
        images.clear();
        ClearMirrors();
        ASSERT_EQ(AddMirrors(kMirrorCapacity, HallMirrors), 1);
        object_ = CreateTask(kTaskWork, 3, NullFunction);
        object_->display = RecordImage;
        Matrix identity;
        kvLoadIdentity(&identity);
        kvSetMatrix(nullptr, &identity);
    }
    void TearDown() override {
        ClearMirrors();
        StageObjectTest::TearDown();
    }
    Task* object_ = nullptr;
};

TEST_F(MirrorTest, VisibilityByDistanceSideAndRectangle) {
    struct Case {
        const char* what;
        Vec3 at;
        int mirror;
        bool seen;
    };
    // Mirror 0 is the plane x = -80 seen from x < -80, y -115..285, z -485..430.
    const Case cases[] = {
        {"exactly 200 from the plane", {-280.0f, 0.0f, 0.0f}, 0, true},
        {"200.01 from the plane", {-280.01f, 0.0f, 0.0f}, 0, false},
        {"close in front", {-81.0f, 0.0f, 0.0f}, 0, true},
        {"behind the mirror", {-70.0f, 0.0f, 0.0f}, 0, false},
        {"on the plane", {-80.0f, 0.0f, 0.0f}, 0, false},
        {"beside the rectangle", {-100.0f, 0.0f, 431.0f}, 0, false},
        {"on the rectangle's edge", {-100.0f, 285.0f, -485.0f}, 0, true},
        {"between the facing pair, mirror 1", {400.0f, 0.0f, -100.0f}, 1, true},
        {"between the facing pair, mirror 2", {400.0f, 0.0f, -100.0f}, 2, true},
        {"behind mirror 1", {400.0f, 0.0f, -20.0f}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        object_->work->position = c.at;
        EXPECT_EQ(IsInMirrorView(c.mirror, object_->work), c.seen ? 1 : 0);
    }
}

TEST_F(MirrorTest, AnImageIsTheObjectReflectedThroughThePlane) {
    object_->work->position = {-100.0f, 10.0f, 20.0f};
    const int32_t level = kvMatrixStack.level;
    EXPECT_EQ(DrawMirrorReflections(object_), 1);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_NEAR(images[0].x, -60.0f, 1e-3f);
    EXPECT_NEAR(images[0].y, 10.0f, 1e-3f);
    EXPECT_NEAR(images[0].z, 20.0f, 1e-3f);
    EXPECT_EQ(kvMatrixStack.level, level) << "every push is popped";
}

TEST_F(MirrorTest, AFacingPairGivesThreeImagesInEachMirror) {
    // 25.5 from mirror 1 (z = -74.5) and 24.5 from mirror 2 (z = -124.5).
    object_->work->position = {400.0f, 0.0f, -100.0f};
    EXPECT_EQ(DrawMirrorReflections(object_), 2);
    ASSERT_EQ(images.size(), 6u);
    // The planes are z = -74.5 and z = -124.5. Mirror 1 shows the object
    // (-49), its image in mirror 2 (-149 -> 0)... each mirror's three images
    // are the first, second and third reflections, six points in all.
    std::vector<float> zs;
    for (const Vec3& v : images) {
        EXPECT_NEAR(v.x, 400.0f, 1e-3f);
        zs.push_back(v.z);
    }
    std::sort(zs.begin(), zs.end());
    const float expected[6] = {-249.0f, -200.0f, -149.0f, -49.0f, 0.0f, 51.0f};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(zs[i], expected[i], 1e-3f) << i;
    // The first image of each mirror is its direct one.
    EXPECT_NEAR(images[0].z, -49.0f, 1e-3f);
    EXPECT_NEAR(images[3].z, -149.0f, 1e-3f);
}

TEST_F(MirrorTest, TheTableRefusesASixthMirrorAndDrawsNothingWhenEmpty) {
    EXPECT_EQ(AddMirrors(1, HallMirrors), 0);
    EXPECT_EQ(Mirrors.count, kMirrorCapacity);
    EXPECT_EQ(ClearMirrors(), 1);
    EXPECT_EQ(AddMirrors(3, HallMirrors), 1);
    EXPECT_EQ(AddMirrors(3, HallMirrors), 0) << "the whole call is refused";
    EXPECT_EQ(Mirrors.count, 3);
    ClearMirrors();
    object_->work->position = {-100.0f, 0.0f, 0.0f};
    EXPECT_EQ(DrawMirrorReflections(object_), 0);
    EXPECT_TRUE(images.empty());
}

TEST_F(MirrorTest, AWatcherDrawsItsParentOnlyInTheHall) {
    object_->work->position = {-100.0f, 0.0f, 0.0f};
    Task* watcher = AttachAct2Watcher(object_);
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->parent, object_);
    watcher->exec(watcher); // set-up
    EXPECT_TRUE(images.empty());
    watcher->exec(watcher);
    EXPECT_EQ(images.size(), 1u);
    CurrentAct = 1;
    watcher->exec(watcher);
    EXPECT_EQ(images.size(), 1u);
    // The display draws on frames that only display, in any act.
    watcher->display(watcher);
    EXPECT_EQ(images.size(), 2u);
}

TEST_F(MirrorTest, ThePlayerWatcherFollowsPlayerZero) {
    player_->display = RecordImage;
    player_->work->position = {400.0f, 0.0f, -540.0f}; // before mirror 4, behind mirror 3
    Task* watcher = CreatePlayerMirrorWatcher();
    ASSERT_NE(watcher, nullptr);
    watcher->exec(watcher);
    watcher->exec(watcher);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_NEAR(images[0].z, -660.0f, 1e-3f);
}

} // namespace
