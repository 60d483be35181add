// The spline camera on a straight path: when it builds its spline, when it
// takes the camera and when it lets go.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/draw/scene_state.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/task.h"
#include "objects/object_system.h"
#include "objects/path.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"
#include "stages/common/spline_camera.h"
#include "stage_object_fixture.h"

namespace {

// Thirty points along x, ten apart, at height 0.
struct StraightPath {
    std::vector<PathPoint> points;
    PathData data{};
    explicit StraightPath(void (*start)(Task*), float z = 0.0f, float x = 0.0f) {
        for (int i = 0; i < 30; ++i) points.push_back({0, 0, 10.0f, x + 10.0f * i, 0.0f, z});
        data = {kPathOpen, 0, 30, 290.0f, points.data(), start};
    }
};

class SplineCameraTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        TidemarlLiveSplineCount = 0;
        CreateCameraTask();
    }
    void TearDown() override {
        ResetCameraToFirstEntry();
        ActPathListTable = saved_;
        TidemarlLiveSplineCount = 0;
        StageObjectTest::TearDown();
    }
    std::vector<Task*> Spawn(const std::vector<PathData*>& paths) {
        lists_ = paths;
        lists_.push_back(nullptr);
        table_[0] = {GetLevelAct(), lists_.data()};
        table_[1] = {0xFFFF, nullptr};
        ActPathListTable = table_;
        SpawnActTaskList();
        std::vector<Task*> tasks;
        for (PathData* p : paths)
            for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next)
                if (t->work != nullptr && t->work->workPtrB == p) tasks.push_back(t);
        return tasks;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) RunAllTasks();
    }
    void Put(float x, float z) { player_->work->position = {x, 0.0f, z}; }
    static bool TakenOver(const Task* t) { return (t->work->spareByteB & kSplineTakenOver) != 0; }

    std::vector<PathData*> lists_;
    ActPathList table_[2]{};
    const ActPathList* saved_ = ActPathListTable;
};

TEST_F(SplineCameraTest, TakesOverWithinReachAndLeavesPastTheLeaveDistance) {
    StraightPath path(StartTidemarlSplineCameraA);
    Put(150.0f, 500.0f); // far outside the box
    Task* cam = Spawn({&path.data})[0];
    Frames(25);
    SplineCameraTrack* s = GetSplineCameraTrack(cam->work);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->points, nullptr) << "no spline while the player is outside the box";

    // Exactly the reach from the path: inside the widened box, so the spline is built, but not near enough.
    Put(150.0f, TidemarlSplineCameraA.reach);
    Frames(3);
    ASSERT_NE(s->points, nullptr);
    EXPECT_EQ(TidemarlLiveSplineCount, 1);
    EXPECT_FALSE(TakenOver(cam));
    for (int i = 0; i < s->count; ++i) ASSERT_NEAR(s->points[i].z, 0.0f, 1e-3f) << "a straight path gives a straight spline";

    Put(150.0f, TidemarlSplineCameraA.reach - 0.5f);
    RunAllTasks();
    EXPECT_TRUE(TakenOver(cam));
    EXPECT_EQ(IsCameraSetByCode(), 1);

    // Out of the box but within the leave distance of the eye (11 above the player): kept.
    Put(150.0f, 68.0f);
    Frames(5);
    EXPECT_TRUE(TakenOver(cam));
    EXPECT_NE(s->points, nullptr) << "the spline stays while the camera is held";
    // Past it: let go.
    Put(150.0f, 70.0f); // eye 70.86 from the spline
    RunAllTasks();
    EXPECT_FALSE(TakenOver(cam));
    EXPECT_EQ(IsCameraSetByCode(), 0);
}

TEST_F(SplineCameraTest, EndsOfTheSplineNeitherStartNorKeepTheCamera) {
    StraightPath path(StartTidemarlSplineCameraA);
    Put(-20.0f, 10.0f); // before the first point: its nearest spline point is the first
    Task* cam = Spawn({&path.data})[0];
    Frames(30);
    SplineCameraTrack* s = GetSplineCameraTrack(cam->work);
    ASSERT_NE(s->points, nullptr);
    EXPECT_FALSE(TakenOver(cam));
    Put(150.0f, 10.0f);
    RunAllTasks();
    ASSERT_TRUE(TakenOver(cam));
    Put(400.0f, 0.0f); // past the last point, still within the leave distance
    Frames(40);
    EXPECT_FALSE(TakenOver(cam));
}

TEST_F(SplineCameraTest, WaitsTwentyOneFramesAfterLettingGo) {
    StraightPath path(StartTidemarlSplineCameraB);
    Put(150.0f, 10.0f);
    Task* cam = Spawn({&path.data})[0];
    Frames(25);
    ASSERT_TRUE(TakenOver(cam));
    Put(150.0f, 200.0f);
    RunAllTasks();
    ASSERT_FALSE(TakenOver(cam));
    Put(150.0f, 10.0f);
    Frames(20);
    EXPECT_FALSE(TakenOver(cam));
    RunAllTasks();
    EXPECT_TRUE(TakenOver(cam));
}

TEST_F(SplineCameraTest, AtMostThreeSplinesAndAllFreedWithTheAct) {
    std::vector<StraightPath> paths;
    paths.reserve(4);
    std::vector<PathData*> data;
    for (int i = 0; i < 4; ++i) {
        paths.emplace_back(StartTidemarlSplineCameraA, 0.0f, 5.0f * i);
        data.push_back(&paths.back().data);
    }
    Put(150.0f, 300.0f);
    const std::vector<Task*> cams = Spawn(data);
    ASSERT_EQ(cams.size(), 4u);
    Frames(25);
    Put(150.0f, 50.0f); // in every box, not near enough for a take-over
    Frames(3);
    EXPECT_EQ(TidemarlLiveSplineCount, 3);
    int built = 0;
    for (Task* t : cams) built += GetSplineCameraTrack(t->work)->points != nullptr;
    EXPECT_EQ(built, 3);
    CurrentAct = 1;
    Frames(2);
    EXPECT_EQ(TidemarlLiveSplineCount, 0);
}

} // namespace
