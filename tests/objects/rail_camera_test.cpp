// The rail camera object and the nearest-point searches over point arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/flow/game_state.h"
#include "core/heap.h"
#include "objects/common/path_objects.h"
#include "objects/common/rail_camera.h"
#include "objects/object_system.h"
#include "objects/path.h"
#include "object_fixture.h"
#include "player/camera/camera.h"

namespace {

using objtest::ObjectTest;

TEST(RailSearchTest, NearestPointInXZIgnoresHeightAndReportsTheFootTowardTheRunnerUp) {
    const Vec3 points[] = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 50, 0}, {40, 0, 0}};
    struct Case {
        Vec3 at;
        int32_t index;
        float distance;
        Vec3 foot, direction;
    };
    const Case cases[] = {
        // Height does not count: point 3 is nearest in x/z though 50 higher.
        {{29, 0, 4}, 3, 4.1231055f, {20.35f, 0.f, 0.f}, {-10, -50, 0}},
        // Halfway between 1 and 2: the later of equals wins, the earlier gives the line.
        {{15, 0, 3}, 2, 5.8309519f, {15, 0, 0}, {-10, 0, 0}},
        // Point 0 beats point 1 when nearer: the line runs toward point 1.
        {{-3, 0, 2}, 0, 3.6055513f, {-3, 0, 0}, {10, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z);
        float d = -1.0f;
        Vec3 foot{}, dir{};
        EXPECT_EQ(FindNearestPointSegmentXZ(points, 5, &c.at, &d, &foot, &dir), c.index);
        EXPECT_FLOAT_EQ(d, c.distance);
        EXPECT_NEAR(foot.x, c.foot.x, 0.5f);
        EXPECT_EQ(dir.x, c.direction.x);
        EXPECT_EQ(dir.y, c.direction.y);
    }
    const Vec3 at{1, 1, 1};
    EXPECT_EQ(FindNearestPointSegmentXZ(points, 0, &at, nullptr, nullptr, nullptr), -1);
}

TEST(RailSearchTest, WindowedSearchLooksOnlyAroundTheCentreAndCountsHeight) {
    std::vector<Vec3> points;
    for (int i = 0; i < 10; ++i) points.push_back({10.0f * i, 0.0f, 0.0f});
    points[6].y = 30.0f;
    struct Case {
        int32_t window, centre;
        Vec3 at;
        int32_t index;
    };
    const Case cases[] = {
        {2, 0, {80, 0, 0}, 2},   // clipped at the array's start
        {2, 9, {0, 0, 0}, 7},    // and at its end
        {10, 5, {60, 0, 0}, 7},  // point 6 is 30 above; 5 and 7 tie and the later wins
        {0, 4, {90, 0, 0}, 4},   // a window of 0 holds the centre alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window << " around " << c.centre);
        float d = -1.0f;
        EXPECT_EQ(FindNearestPathPointInWindow(c.window, c.centre, &c.at, points.data(), 10, &d, nullptr, nullptr),
                  c.index);
        EXPECT_GE(d, 0.0f);
    }
}

// A closed loop of watched points round a square of side 400 at height 0.
struct LoopPath {
    std::vector<PathPoint> points;
    PathData data{};
    explicit LoopPath(int count, float offsetX = 0.0f) {
        const float corners[4][2] = {{0, 0}, {400, 0}, {400, 400}, {0, 400}};
        for (int i = 0; i < count; ++i) {
            const float t = 4.0f * i / count;
            const int k = static_cast<int>(t);
            const float f = t - k;
            const float* a = corners[k % 4];
            const float* b = corners[(k + 1) % 4];
            points.push_back({0, 0, 10.0f, offsetX + a[0] + (b[0] - a[0]) * f, 0.0f, a[1] + (b[1] - a[1]) * f});
        }
        data = {kPathOpen, 0, static_cast<uint16_t>(count), 10.0f * count, points.data(), RailCameraStarter};
    }
};

class RailCameraTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        RailBufferCount = 0;
        lists.clear();
        CreateCameraTask();
    }
    void TearDown() override {
        ObjectTest::TearDown();
        ResetCameraToFirstEntry(); // no camera request outlives the test
        ActPathListTable = saved;
    }
    // Every path of the act gets its task through the act's path list.
    std::vector<Task*> Spawn(const std::vector<PathData*>& paths) {
        lists = paths;
        lists.push_back(nullptr);
        table[0] = {GetLevelAct(), lists.data()};
        table[1] = {0xFFFF, nullptr};
        ActPathListTable = table;
        SpawnActTaskList();
        std::vector<Task*> tasks;
        for (PathData* p : paths)
            for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next)
                if (t->work != nullptr && t->work->workPtrB == p) tasks.push_back(t);
        return tasks;
    }
    static void Passes(int n) {
        for (int i = 0; i < n; ++i) RunAllTasks();
    }
    std::vector<PathData*> lists;
    ActPathList table[2]{};
    const ActPathList* saved = ActPathListTable;
};

TEST_F(RailCameraTest, RailIsBuiltOnlyWhileTheWatchedPointsAreNearAndNeedsFourOfThem) {
    struct Case {
        int points;
        bool built;
    };
    const Case cases[] = {{8, true}, {4, true}, {3, false}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        TearDown();
        SetUp();
        LoopPath path(c.points);
        TaskWork* player = PlacePlayer0(2000.0f, 0.0f, 2000.0f);
        const std::vector<Task*> tasks = Spawn({&path.data});
        ASSERT_EQ(tasks.size(), 1u);
        Passes(40);
        const RailState* s = GetRailState(tasks[0]->work);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->rail, nullptr);
        EXPECT_EQ(RailBufferCount, 0);

        player->position = {200.0f, 0.0f, 0.0f};
        RunAllTasks();
        EXPECT_EQ(s->rail != nullptr, c.built);
        EXPECT_EQ(RailBufferCount, c.built ? 1 : 0);
        if (c.built) {
            // About fifteen rail points a watched point, less the dropped join.
            EXPECT_GT(s->count, 0u);
            EXPECT_LE(s->count, static_cast<uint32_t>(15 * c.points - 48 + 4));
            EXPECT_EQ(s->rail, static_cast<Vec3*>(s->buffer) + kRailSkippedStart);
        }
        player->position = {2000.0f, 0.0f, 2000.0f};
        RunAllTasks();
        EXPECT_EQ(s->rail, nullptr);
        EXPECT_EQ(RailBufferCount, 0);
    }
}

TEST_F(RailCameraTest, AtMostSixRailsAreBuiltAtOnce) {
    std::vector<LoopPath> paths;
    paths.reserve(7);
    std::vector<PathData*> data;
    for (int i = 0; i < 7; ++i) {
        paths.emplace_back(8, 1.0f * i);
        data.push_back(&paths.back().data);
    }
    PlacePlayer0(200.0f, 0.0f, 0.0f);
    const std::vector<Task*> tasks = Spawn(data);
    ASSERT_EQ(tasks.size(), 7u);
    Passes(30);
    EXPECT_EQ(RailBufferCount, kMaxRailBuffers);
    Task* waiting = nullptr;
    int built = 0;
    for (Task* t : tasks) {
        if (GetRailState(t->work)->rail != nullptr)
            ++built;
        else
            waiting = t;
    }
    EXPECT_EQ(built, 6);
    ASSERT_NE(waiting, nullptr);
    // One rail goes: the seventh is built in its place.
    Task* gone = waiting == tasks[0] ? tasks[1] : tasks[0];
    FreeTask(gone);
    Passes(2);
    EXPECT_EQ(RailBufferCount, kMaxRailBuffers);
    EXPECT_NE(GetRailState(waiting->work)->rail, nullptr);
}

TEST_F(RailCameraTest, DrivesTheCameraBehindThePlayerAndWaits21PassesAfterLettingGo) {
    LoopPath path(8);
    TaskWork* player = PlacePlayer0(2000.0f, 0.0f, 2000.0f);
    Task* task = Spawn({&path.data})[0];
    Passes(25);
    const RailState* s = GetRailState(task->work);
    // Stand on the rail halfway along it.
    player->position = {200.0f, 0.0f, 0.0f};
    RunAllTasks(); // builds the rail
    ASSERT_NE(s->rail, nullptr);
    player->position = s->rail[s->count / 2];
    RunAllTasks(); // takes the camera
    EXPECT_EQ(task->work->spareByteB & kRailDrivingCamera, kRailDrivingCamera);
    EXPECT_EQ(IsCameraSetByCode(), 1);
    Passes(60);
    // The camera settles on the rail about the back distance behind the player.
    const Vec3 p = player->position, c = ObjectCamera.position;
    const float dx = c.x - p.x, dz = c.z - p.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), JackorraRailCameraParams.backDistance, 8.0f);
    EXPECT_NEAR(c.y, p.y + JackorraRailCameraParams.headHeight, 1.0f);
    EXPECT_EQ(CameraView->position.x, c.x); // the view stands where the object put it

    // Leaving the rail ends it at once; the camera is not taken again for 21 passes.
    player->position.y += 200.0f;
    RunAllTasks();
    EXPECT_EQ(IsCameraSetByCode(), 0);
    EXPECT_EQ(task->work->spareByteB & kRailDrivingCamera, 0);
    player->position = s->rail[s->count / 2];
    Passes(kRailRetakeDelay);
    EXPECT_EQ(IsCameraSetByCode(), 0);
    RunAllTasks();
    EXPECT_EQ(IsCameraSetByCode(), 1);
}

TEST_F(RailCameraTest, FreeingTheObjectFreesItsRail) {
    LoopPath path(8);
    PlacePlayer0(200.0f, 0.0f, 0.0f);
    Task* task = Spawn({&path.data})[0];
    Passes(25);
    ASSERT_EQ(RailBufferCount, 1);
    CurrentAct = 1; // the act changes: the object ends itself
    Passes(2);
    EXPECT_EQ(RailBufferCount, 0);
    EXPECT_EQ(task->exec, nullptr);
}

TEST_F(RailCameraTest, ReleasingATrackedStageObjectFreesItsBufferAndForgetsIt) {
    for (bool current : {true, false}) {
        Task* t = CreateTask(kTaskWork, 2, NullFunction);
        Task* other = CreateTask(kTaskWork, 2, NullFunction);
        t->work->workPtrB = AllocMemory(64);
        TrackedStageObject = current ? t : other;
        ReleaseTrackedStageObject(t);
        EXPECT_EQ(t->work->workPtrB, nullptr);
        EXPECT_EQ(TrackedStageObject, current ? nullptr : other);
    }
    TrackedStageObject = nullptr;
}

} // namespace
