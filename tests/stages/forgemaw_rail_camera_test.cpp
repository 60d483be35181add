// The factory's rail cameras, started by the path system from an act's path
// list: the camera rides the rail toward its end from player 0 and looks
// back past him toward its start; it lets go beyond the leave distance and
// waits 61 passes before it takes the camera again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/task.h"
#include "objects/object_system.h"
#include "objects/path.h"
#include "player/camera/camera.h"
#include "stages/forgemaw/rail_cameras.h"
#include "stages/forgemaw/stage_data.h"
#include "tests/objects/object_fixture.h"

namespace {

using objtest::ObjectTest;

// A straight rail of `count` points 10 apart from `from` along `dir`.
struct StraightRail {
    std::vector<PathPoint> points;
    PathData data{};
    StraightRail(Vec3 from, Vec3 dir, int count, void (*starter)(Task*)) {
        for (int i = 0; i < count; ++i)
            points.push_back({0, 0, i + 1 == count ? 0.0f : 10.0f, from.x + dir.x * 10.0f * i,
                              from.y + dir.y * 10.0f * i, from.z + dir.z * 10.0f * i});
        data = {kPathOpen, 0, static_cast<uint16_t>(count), 10.0f * (count - 1), points.data(), starter};
    }
    Vec3 At(int i) const { return {points[i].x, points[i].y, points[i].z}; }
};

class ForgemawRailCameraTest : public ObjectTest {
  protected:
    void SetUp() override {
        ObjectTest::SetUp();
        savedLevel_ = CurrentLevel;
        savedAct_ = CurrentAct;
        CurrentLevel = Level::Forgemaw;
        CurrentAct = 0;
        CreateCameraTask();
    }
    void TearDown() override {
        ObjectTest::TearDown();
        ResetCameraToFirstEntry();
        ActPathListTable = saved_;
        CurrentLevel = savedLevel_;
        CurrentAct = savedAct_;
    }
    // The act's path list starts a task for every path with a starter.
    Task* Spawn(PathData* path) {
        lists_[0] = path;
        lists_[1] = nullptr;
        table_[0] = {GetLevelAct(), lists_};
        table_[1] = {0xFFFF, nullptr};
        ActPathListTable = table_;
        SpawnActTaskList();
        for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next)
            if (t->work != nullptr && t->work->workPtrB == path) return t;
        return nullptr;
    }
    static void Passes(int n) {
        for (int i = 0; i < n; ++i) RunAllTasks();
    }
    static bool Live(Task* t) {
        for (Task* s = TaskListHeads[2]; s != nullptr; s = s->next)
            if (s == t) return true;
        return false;
    }
    PathData* lists_[2] = {};
    ActPathList table_[2]{};
    const ActPathList* saved_ = ActPathListTable;
    int16_t savedLevel_ = 0, savedAct_ = 0;
};

// With his head on the rail the camera settles the ahead distance toward
// the rail's end and faces back along it: yaw 0 on a rail toward +z, a
// quarter turn more for each quarter the rail turns.
TEST_F(ForgemawRailCameraTest, CameraStandsTowardTheRailsEndAndFacesBackAtFourHeadings) {
    struct Case {
        Vec3 dir;
        int32_t yaw;
    } const cases[] = {
        {{0.0f, 0.0f, 1.0f}, 0},
        {{1.0f, 0.0f, 0.0f}, 16384},
        {{0.0f, 0.0f, -1.0f}, 32768},
        {{-1.0f, 0.0f, 0.0f}, 49152},
    };
    const RailCameraParams& p = ForgemawRailParamsA;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        TearDown();
        SetUp();
        const Vec3 feet{300.0f, 50.0f, -200.0f};
        // The rail runs through his head, 20 points either side of him.
        const Vec3 start{feet.x - c.dir.x * 200.0f, feet.y + p.headHeight + 0.01f, feet.z - c.dir.z * 200.0f};
        StraightRail rail(start, c.dir, 41, ForgemawRailStarterA);
        TaskWork* player = PlacePlayer0(feet.x + 3000.0f, feet.y, feet.z);
        Task* task = Spawn(&rail.data);
        ASSERT_NE(task, nullptr);
        Passes(kRailRestartDelay + 2);
        EXPECT_FALSE(RailCameraActive(task->work)) << "far from the rail";
        player->position = feet;
        Passes(1);
        ASSERT_TRUE(RailCameraActive(task->work));
        EXPECT_EQ(IsCameraSetByCode(), 1);
        Passes(80);
        const Vec3 cam = ObjectCamera.position;
        const Vec3 d{cam.x - feet.x, cam.y - start.y, cam.z - feet.z};
        EXPECT_NEAR(d.x * c.dir.x + d.z * c.dir.z, p.aheadDistance, 0.5f) << "ahead along the rail";
        EXPECT_NEAR(d.x * c.dir.z - d.z * c.dir.x, 0.0f, 0.5f) << "on the rail's line";
        EXPECT_NEAR(d.y, 0.0f, 0.5f);
        const int32_t turn = static_cast<int16_t>(static_cast<uint16_t>(ObjectCamera.angles[1] - c.yaw));
        EXPECT_LE(std::abs(turn), 2);
        EXPECT_EQ(static_cast<int16_t>(ObjectCamera.angles[0]), 0) << "level with the rail";
        EXPECT_EQ(ObjectCamera.angles[2], 0);
    }
}

// Off the rail by more than the leave distance the previous mode returns;
// leaving the box alone does not end it; 61 passes must go by before it
// takes the camera again.
TEST_F(ForgemawRailCameraTest, LetsGoBeyondTheLeaveDistanceAndWaitsSixtyOnePasses) {
    const RailCameraParams& p = ForgemawRailParamsA;
    const Vec3 feet{0.0f, 0.0f, 0.0f};
    StraightRail rail({0.0f, p.headHeight + 0.01f, -200.0f}, {0.0f, 0.0f, 1.0f}, 41, ForgemawRailStarterA);
    TaskWork* player = PlacePlayer0(feet.x, feet.y, feet.z);
    Task* task = Spawn(&rail.data);
    ASSERT_NE(task, nullptr);
    // Its first pass sets it up; it counts from the next.
    Passes(1 + kRailRestartDelay);
    EXPECT_FALSE(RailCameraActive(task->work)) << "not before 61 passes are counted";
    Passes(1);
    ASSERT_TRUE(RailCameraActive(task->work));
    // Beside the rail, outside its box, within the leave distance: it holds.
    player->position = {p.endDistance - 20.0f, feet.y, feet.z};
    Passes(5);
    EXPECT_TRUE(RailCameraActive(task->work));
    player->position = {p.endDistance + 20.0f, feet.y, feet.z};
    Passes(1);
    EXPECT_FALSE(RailCameraActive(task->work));
    EXPECT_EQ(IsCameraSetByCode(), 0);
    player->position = feet;
    Passes(kRailRestartDelay - 1);
    EXPECT_FALSE(RailCameraActive(task->work));
    Passes(1);
    EXPECT_TRUE(RailCameraActive(task->work));
}

// Rail B leaves ten points out at each end: it never starts within them,
// and a rail too short to keep one segment between them never starts at
// all. A rail camera made in one act ends in the next.
TEST_F(ForgemawRailCameraTest, MarginsKeepTheCameraOffTheEndsAndAShortRailNeverStarts) {
    struct Case {
        int points;
        int standAt;
        bool lives, starts;
    } const cases[] = {
        {41, 20, true, true},
        {41, 5, true, false},   // within the start margin
        {41, 38, true, false},  // within the end margin
        {21, 10, false, false}, // no segment left between the margins
        {22, 10, true, false},  // one segment, at the start margin itself
    };
    const RailCameraParams& p = ForgemawRailParamsB;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points, at " << c.standAt);
        TearDown();
        SetUp();
        StraightRail rail({0.0f, p.headHeight + 0.01f, 0.0f}, {0.0f, 0.0f, 1.0f}, c.points, ForgemawRailStarterB);
        const Vec3 at = rail.At(c.standAt);
        PlacePlayer0(at.x, 0.0f, at.z);
        Task* task = Spawn(&rail.data);
        ASSERT_NE(task, nullptr);
        Passes(kRailRestartDelay + 2);
        ASSERT_EQ(Live(task), c.lives);
        if (!c.lives) continue;
        EXPECT_EQ(RailCameraActive(task->work), c.starts);
        EXPECT_EQ(IsCameraSetByCode(), c.starts ? 1 : 0);
    }
    TearDown();
    SetUp();
    StraightRail rail({0.0f, p.headHeight + 0.01f, 0.0f}, {0.0f, 0.0f, 1.0f}, 41, ForgemawRailStarterB);
    PlacePlayer0(0.0f, 0.0f, 200.0f);
    Task* task = Spawn(&rail.data);
    ASSERT_NE(task, nullptr);
    Passes(2);
    ASSERT_TRUE(Live(task));
    // Told on its next pass that the act changed, it ends on the one after.
    CurrentAct = 1;
    Passes(2);
    EXPECT_FALSE(Live(task));
}

// The factory lays a rail on act 0's hall and one on act 1's climb, each
// started by the path system with its camera.
TEST_F(ForgemawRailCameraTest, TheFactoryLaysARailInActsZeroAndOne) {
    BindForgemawStageData();
    for (int act : {0, 1}) {
        SCOPED_TRACE(act);
        CurrentAct = static_cast<int16_t>(act);
        const ActPathList* e = ActPathListTable;
        while (e->key != GetLevelAct() && e->key != 0xFFFF) ++e;
        ASSERT_NE(e->paths, nullptr);
        ASSERT_NE(e->paths[0], nullptr);
        EXPECT_EQ(e->paths[0]->startRoutine, act == 0 ? ForgemawRailStarterA : ForgemawRailStarterB);
        SpawnActTaskList();
        Task* t = TaskListHeads[2];
        while (t != nullptr && (t->work == nullptr || t->work->workPtrB != e->paths[0])) t = t->next;
        ASSERT_NE(t, nullptr);
        // Its first pass sets it up: a rail long enough for its margins stays.
        Passes(1);
        EXPECT_EQ(t->exec, ForgemawRailCameraExec);
    }
}

} // namespace
