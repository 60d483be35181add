// The tasks that watch an act's paths: ride triggers and path cameras.
#include <gtest/gtest.h>

#include <vector>

#include "core/flow/game_state.h"
#include "objects/common/path_objects.h"
#include "objects/object_system.h"
#include "objects/path.h"
#include "object_fixture.h"
#include "player/camera/camera.h"
#include "player/player_requests.h"

namespace {

using objtest::ObjectTest;

// An open path of points along x, `spacing` apart, at height 0.
struct LinePath {
    std::vector<PathPoint> points;
    PathData data{};
    LinePath(int count, float spacing, void (*routine)(Task*)) {
        for (int i = 0; i < count; ++i) points.push_back({0, 0, spacing, spacing * i, 0.0f, 0.0f});
        data = {kPathOpen, 0, static_cast<uint16_t>(count), spacing * (count - 1), points.data(), routine};
    }
};

class PathObjectTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        for (PathCameraRecord& r : PathCameraRecords) r.path = nullptr;
        SetCurrentCharacter(0);
    }
    void TearDown() override {
        ActPathListTable = savedLists;
        ObjectTest::TearDown();
        ResetCameraToFirstEntry(); // no camera request outlives the test
    }

    // A player in the slot with all three records, as the request code needs.
    TaskWork* AddPlayer(int slot, float x, float y, float z) {
        Task* t = CreateTask(kTaskWork | kTaskMotionWork, 1, NullFunction);
        t->work->position = {x, y, z};
        PlayerTasks[slot] = t;
        PlayerTaskWorks[slot] = t->work;
        PlayerMotionWorks[slot] = t->motionWork;
        PlayerWorks[slot] = &playerWorks[slot];
        return t->work;
    }

    // The act's path list holds the one path: the act task spawner makes its task.
    Task* SpawnFromActList(PathData* path) {
        lists[0] = path;
        lists[1] = nullptr;
        table[0] = {GetLevelAct(), lists};
        table[1] = {0xFFFF, nullptr};
        ActPathListTable = table;
        SpawnActTaskList();
        for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next)
            if (t->work != nullptr && t->work->workPtrB == path) return t;
        return nullptr;
    }

    static void Passes(int n) {
        for (int i = 0; i < n; ++i) RunAllTasks();
    }

    PlayerWork playerWorks[2]{};
    PathData* lists[2]{};
    ActPathList table[2]{};
    const ActPathList* savedLists = ActPathListTable;
};

struct RideCase {
    const char* name;
    void (*routine)(Task*);
    uint8_t request;
    int rearm;
    int32_t startIndex; // of the ride, -1 where the request carries none
};

const RideCase kRides[] = {
    {"trigger", PathRideTrigger, kRequestPath, 60, -1},
    {"starter", PathRideStarter, kRequestPathAt, 30, 3},
    {"starter from", PathRideStarterFrom, kRequestPathFrom, 60, 4},
};

TEST_F(PathObjectTest, RideTakesANearPlayerOnceAndAgainOnlyAfterHeLeftAndTheRearmTime) {
    for (const RideCase& c : kRides) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        LinePath path(10, 5.0f, c.routine);
        TaskWork* player = AddPlayer(0, 20.0f, 0.0f, 2.0f);
        Task* task = SpawnFromActList(&path.data);
        ASSERT_NE(task, nullptr);
        ASSERT_EQ(task->exec, c.routine);
        RunAllTasks(); // the first run only sets the object up
        EXPECT_EQ(player->subMode, 0);
        RunAllTasks(); // armed from the start: taken at once
        EXPECT_EQ(player->subMode, c.request);
        EXPECT_EQ(player->workPtrB, &path.data);
        if (c.startIndex >= 0) {
            EXPECT_EQ(playerWorks[0].pathStartIndex, c.startIndex);
        }

        // Riding: never taken a second time.
        player->subMode = 0;
        player->flags |= kPlayerAttached;
        Passes(200);
        EXPECT_EQ(player->subMode, 0);

        // Off the path: the pass that sees it, then the re-arm time.
        player->flags &= static_cast<uint16_t>(~kPlayerAttached);
        Passes(c.rearm);
        EXPECT_EQ(player->subMode, 0);
        RunAllTasks();
        EXPECT_EQ(player->subMode, c.request);
    }
}

TEST_F(PathObjectTest, TwoPlayersAreTakenAndRearmedIndependently) {
    LinePath path(10, 5.0f, PathRideStarter);
    TaskWork* p0 = AddPlayer(0, 10.0f, 0.0f, 1.0f);
    TaskWork* p1 = AddPlayer(1, 30.0f, 0.0f, -1.0f);
    SpawnFromActList(&path.data);
    Passes(2);
    EXPECT_EQ(p0->subMode, kRequestPathAt);
    EXPECT_EQ(p1->subMode, kRequestPathAt);
    EXPECT_EQ(playerWorks[0].pathStartIndex, 1);
    EXPECT_EQ(playerWorks[1].pathStartIndex, 5);
    p0->subMode = p1->subMode = 0;
    p0->flags |= kPlayerAttached; // player 0 rides on, player 1 is off at once
    Passes(1 + kPathRideStarterRearm);
    EXPECT_EQ(p0->subMode, 0);
    EXPECT_EQ(p1->subMode, kRequestPathAt);
}

TEST_F(PathObjectTest, RideBoxAndNearDistanceFollowTheCharacter) {
    struct Case {
        uint16_t character;
        Vec3 at;
        bool taken;
    };
    // The robot is caught 10 out sideways but only 5 above; the others 5 all round.
    const Case cases[] = {
        {7, {20.0f, 0.0f, 7.0f}, true},  {7, {20.0f, 7.0f, 0.0f}, false}, {7, {20.0f, 0.0f, 10.5f}, false},
        {0, {20.0f, 0.0f, 4.5f}, true},  {0, {20.0f, 0.0f, 7.0f}, false}, {0, {20.0f, 4.5f, 0.0f}, true},
        {0, {-5.5f, 0.0f, 0.0f}, false}, {7, {-9.5f, 0.0f, 0.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "character " << c.character << " at " << c.at.x << "," << c.at.y << ","
                                        << c.at.z);
        TearDown();
        SetUp();
        SetCurrentCharacter(c.character);
        LinePath path(10, 5.0f, PathRideStarterFrom);
        TaskWork* player = AddPlayer(0, c.at.x, c.at.y, c.at.z);
        Task* task = SpawnFromActList(&path.data);
        task->work->rotation.y = 0x1000;
        Passes(2);
        EXPECT_EQ(player->subMode, c.taken ? kRequestPathFrom : 0);
        if (c.taken) {
            EXPECT_EQ(player->rotation.y, 16384 - 0x1000); // the ride faces the object's way
        }
    }
}

TEST_F(PathObjectTest, TriggerIgnoresThePathsLastPoint) {
    LinePath path(10, 5.0f, PathRideTrigger);
    TaskWork* player = AddPlayer(0, 45.0f + 39.0f, 0.0f, 0.0f); // 39 beyond the last point only
    SpawnFromActList(&path.data);
    Passes(2);
    EXPECT_EQ(player->subMode, 0);
    player->position.x = 40.0f + 39.0f; // 39 beyond the last but one
    RunAllTasks();
    EXPECT_EQ(player->subMode, kRequestPath);
}

TEST_F(PathObjectTest, PathTasksEndWhenTheActChanges) {
    for (void (*routine)(Task*) : {PathRideTrigger, PathRideStarter, PathRideStarterFrom, InitPathCameraVariant2,
                                   PathGuideDisplay}) {
        TearDown();
        SetUp();
        LinePath path(10, 5.0f, routine);
        AddPlayer(0, 500.0f, 0.0f, 0.0f);
        Task* task = SpawnFromActList(&path.data);
        Passes(3);
        EXPECT_NE(task->exec, DestroyTask);
        CurrentAct = 1;
        RunAllTasks();
        EXPECT_EQ(task->exec, DestroyTask);
    }
}

TEST_F(PathObjectTest, PathCameraBoxCoversTheWatchedRangeOfItsVariant) {
    struct Case {
        void (*init)(Task*);
        int points;
        bool made;
        float minX, maxX;
    };
    // Points at x = 10 i; the box is grown by 50.
    const Case cases[] = {
        {InitPathCameraVariant0, 20, true, 60 - 50, 110 + 50},  // points 6 .. 11
        {InitPathCameraVariant1, 20, true, 10 - 50, 140 + 50},  // points 1 .. 14
        {InitPathCameraVariant5, 20, true, 10 - 50, 180 + 50},  // points 1 .. 18
        {InitPathCameraVariant0, 10, true, 60 - 50, 60 + 50},   // nothing left after point 6: that point alone
        {InitPathCameraVariant0, 6, false, 0, 0},               // no point 6 at all: nothing to watch
        {InitPathCameraVariant2, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "points " << c.points << " min " << c.minX);
        TearDown();
        SetUp();
        LinePath path(c.points, 10.0f, c.init);
        Task* task = SpawnFromActList(&path.data);
        RunAllTasks();
        if (!c.made) {
            EXPECT_EQ(task->exec, DestroyTask);
            continue;
        }
        EXPECT_EQ(task->exec, PathCameraStarter);
        EXPECT_EQ(task->work->position.x, c.minX);
        EXPECT_EQ(task->work->scale.x, c.maxX);
        EXPECT_EQ(task->work->position.y, -50.0f);
        EXPECT_EQ(task->work->scale.z, 50.0f);
    }
}

TEST_F(PathObjectTest, PathCameraIsTakenNearTheRangeGivenUpFarAwayAndRetakenAfter60Passes) {
    CreateCameraTask();
    LinePath path(30, 10.0f, InitPathCameraVariant2);
    TaskWork* player = AddPlayer(0, 150.0f, 0.0f, 30.0f);
    Task* task = SpawnFromActList(&path.data);
    RunAllTasks(); // set-up
    RunAllTasks();
    EXPECT_EQ(IsCameraSetByCode(), 1);
    EXPECT_EQ(CameraView->objectPtr, &PathCameraRecords[2]);
    EXPECT_EQ(PathCameraRecords[2].path, &path.data);
    EXPECT_EQ(task->work->spareByteB, 1);

    // The path-follow camera reports the player off the path: far from the
    // watched points it is given back.
    player->position = {150.0f, 0.0f, 400.0f};
    Passes(3);
    EXPECT_EQ(IsCameraSetByCode(), 0);
    EXPECT_EQ(task->work->spareByteB, 0);

    player->position = {150.0f, 0.0f, 30.0f};
    const uint16_t waited = GetPathTaskTimer(task->work, 0);
    Passes(kPathCameraRearm - 1 - waited);
    EXPECT_EQ(IsCameraSetByCode(), 0);
    RunAllTasks();
    EXPECT_EQ(IsCameraSetByCode(), 1);
}

TEST_F(PathObjectTest, PathCameraWantsThePlayerWithin50OfAWatchedPoint) {
    struct Case {
        Vec3 at;
        bool taken;
    };
    // Variant 1 watches points 1 .. 14 (x 10 .. 140) of a 20-point path.
    const Case cases[] = {
        {{70.0f, 0.0f, 49.0f}, true},
        {{70.0f, 0.0f, 51.0f}, false},
        {{185.0f, 0.0f, 0.0f}, true},  // 45 beyond the last watched point
        {{195.0f, 0.0f, 0.0f}, false}, // near the points left out at the end only
        {{-35.0f, 0.0f, 0.0f}, true},  // 45 before watched point 1
        {{-45.0f, 0.0f, 0.0f}, false}, // near point 0 only, which is not watched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z);
        TearDown();
        SetUp();
        CreateCameraTask();
        LinePath path(20, 10.0f, InitPathCameraVariant1);
        AddPlayer(0, c.at.x, c.at.y, c.at.z);
        SpawnFromActList(&path.data);
        Passes(2);
        EXPECT_EQ(IsCameraSetByCode(), c.taken ? 1 : 0);
    }
}

} // namespace
