// The ruin's path objects as the acts' path lists start them: the act-0
// path cameras, and act 1's slide, carried ride and rolling boulder.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/action_requests.h"
#include "core/draw/scene_state.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "objects/object_system.h"
#include "objects/path.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/land_math.h"
#include "player/player_slots.h"
#include "stages/vinecrypt/giant_snake.h"
#include "stages/vinecrypt/path_camera.h"
#include "stages/vinecrypt/path_rides.h"
#include "stages/vinecrypt/stage_data.h"
#include "stages/vinecrypt/water_surface.h"
#include "stages/vinecrypt/vinecrypt.h"
#include "tests/stages/aerolune_player.h"
#include "core/math/angles.h"
#include "tests/stages/vinecrypt_fixture.h"

namespace {

class VinecryptPathsTest : public VinecryptObjectTest {
protected:
    void SetUp() override {
        VinecryptObjectTest::SetUp();
        EnterAct(0);
        player_ = MakeDeckPlayer0(player_, record_);
        CollisionEntry body{};
        body.shape = kShapeSphere;
        body.a = 5.0f;
        InitCollision(player_, &body, 1, 0);
        PlayerPads[0] = {};
        PathCameraBufferCount = 0;
    }
    void TearDown() override {
        if (camera_) ResetCameraToFirstEntry();
        ActPathListTable = savedLists_;
        BindVinecryptStageData(); // the stage's own lists again
        PathCameraBufferCount = 0;
        PlayerPads[0] = {};
        VinecryptObjectTest::TearDown();
        PlayerWorks[0] = nullptr;
        PlayerMotionWorks[0] = nullptr;
    }
    void WithCamera() {
        CreateCameraTask();
        camera_ = true;
    }
    // The act's path records, in list order.
    static std::vector<PathData*> ActPaths(int act) {
        const uint32_t key = static_cast<uint32_t>(Level::Vinecrypt << 8 | act);
        for (const ActPathList* e = ActPathListTable; e->key != 0xFFFF; ++e) {
            if (e->key != key) continue;
            std::vector<PathData*> out;
            for (PathData* const* p = e->paths; *p != nullptr; ++p) out.push_back(*p);
            return out;
        }
        return {};
    }
    // The tasks the act's path list starts, as the game starts them.
    static std::vector<Task*> SpawnAct() {
        SpawnActTaskList();
        std::vector<Task*> out;
        for (PathData* p : ActPaths(CurrentAct))
            for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next)
                if (t->work != nullptr && t->work->workPtrB == p) out.push_back(t);
        return out;
    }
    static void Passes(int n) {
        for (int i = 0; i < n; ++i) RunAllTasks();
    }
    PlayerMotionWork* Motion() const { return PlayerMotion(player_->motionWork); }
    bool Requested(uint8_t code) const {
        return (player_->work->flags & kPlayerRequestPending) && player_->work->subMode == code;
    }
    void ClearRequest() { player_->work->flags &= static_cast<uint16_t>(~kPlayerRequestPending); }
    static bool Held(const Task* t) { return (t->work->spareByteB & kSplineTakenOver) != 0; }
    static int Children(const Task* t) {
        int n = 0;
        for (const Task* c = t->firstChild; c != nullptr; c = c->next) ++n;
        return n;
    }

    std::unique_ptr<PlayerWork> record_;
    bool camera_ = false;
    const ActPathList* savedLists_ = ActPathListTable;
};

// ---- path cameras ----

// Act 0's road, down it: its first piece's direction.
const float kRoadLength = std::hypot(VinecryptRoads[0].to.x - VinecryptRoads[0].from.x,
                                     VinecryptRoads[0].to.z - VinecryptRoads[0].from.z);
const float kRoadX = (VinecryptRoads[0].to.x - VinecryptRoads[0].from.x) / kRoadLength;
const float kRoadZ = (VinecryptRoads[0].to.z - VinecryptRoads[0].from.z) / kRoadLength;

TEST_F(VinecryptPathsTest, OnTheRoadThePathCameraTakesOverBehindThePlayerLookingAtHim) {
    const Vec3 road = VinecryptRoads[0].from;
    const Vec3 at{road.x + kRoadX * 100.0f, VinecryptGroundHeight(0, road.x + kRoadX * 100.0f, road.z + kRoadZ * 100.0f, 0.0f),
                  road.z + kRoadZ * 100.0f};
    player_->work->position = at;
    player_->work->rotation.y = land::RadiansToAngle(std::atan2(kRoadZ, kRoadX)); // facing down the road
    WithCamera();
    const std::vector<Task*> cams = SpawnAct(); // the two cameras, then the snake
    ASSERT_EQ(cams.size(), 3u);
    Passes(20);
    EXPECT_FALSE(Held(cams[0])) << "not within the first 21 passes";
    Passes(40);
    ASSERT_TRUE(Held(cams[0]));
    EXPECT_FALSE(Held(cams[1])) << "the second path lies by the snake's pool";
    EXPECT_EQ(PathCameraBufferCount, 1);

    // Settled: the camera 25 back up the road from the player, on the road's
    // line, raised by the share 0.73 of the followed point's 11.01.
    const Vec3 p = ObjectCamera.position;
    const float along = (p.x - at.x) * kRoadX + (p.z - at.z) * kRoadZ;
    const float across = (p.x - at.x) * kRoadZ - (p.z - at.z) * kRoadX;
    EXPECT_NEAR(along, -25.0f, 2.5f);
    EXPECT_NEAR(across, 0.0f, 2.5f);
    EXPECT_NEAR(p.y - at.y, 0.73f * 11.01f, 1.0f);
    // It looks down the road, through the player.
    const int32_t toPlayer = land::RadiansToAngle(std::atan2(p.x - at.x, p.z - at.z));
    EXPECT_LT(std::abs(static_cast<int16_t>(ObjectCamera.angles[1] - toPlayer)), 200);
}

TEST_F(VinecryptPathsTest, ThePathCurveEndsAtTheLastPointWritten) {
    const Vec3 road = VinecryptRoads[0].from;
    player_->work->position = {road.x + kRoadX * 100.0f, road.y, road.z + kRoadZ * 100.0f};
    const std::vector<Task*> cams = SpawnAct();
    Passes(25);
    const PathCameraWork* w = GetSplineCameraTrack(cams[0]->work);
    ASSERT_NE(w->points, nullptr);
    // 84 control points (one left out at each end) make a closed curve of
    // 84 spans of 14 points; the first 15 are left out and the rest used.
    const int32_t spans = 86 - 2, written = spans * kPathCameraPointsPerControl;
    EXPECT_EQ(w->count, written - kPathCameraSkipped);
    EXPECT_EQ(w->points - static_cast<const Vec3*>(w->block), kPathCameraSkipped);
}

TEST_F(VinecryptPathsTest, AFourthPathCameraBuildsNoCurveAndNeverTakesTheCamera) {
    // Four straight paths along x: three on z 0, the one that runs fourth
    // on z 60. The player on it stands exactly the reach from the others:
    // in their boxes, too far for them to take the camera.
    std::vector<std::vector<PathPoint>> points(4);
    std::vector<PathData> paths(4);
    std::vector<PathData*> list;
    // New tasks run first: the first path's camera runs last of the four.
    for (int i = 0; i < 4; ++i) {
        const float z = i == 0 ? 60.0f : 0.0f;
        for (int k = 0; k < 30; ++k) points[i].push_back({0, 0, 10.0f, 10.0f * k, 0.0f, z});
        paths[i] = {kPathOpen, 0, 30, 290.0f, points[i].data(), PathCameraMain};
        list.push_back(&paths[i]);
    }
    list.push_back(nullptr);
    const ActPathList table[2] = {{GetLevelAct(), list.data()}, {0xFFFF, nullptr}};
    ActPathListTable = table;
    player_->work->position = {150.0f, 0.0f, 60.0f};
    WithCamera();
    SpawnActTaskList();
    std::vector<Task*> cams;
    for (int i = 0; i < 4; ++i)
        for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next)
            if (t->work != nullptr && t->work->workPtrB == &paths[i]) cams.push_back(t);
    ASSERT_EQ(cams.size(), 4u);
    Passes(60);
    EXPECT_EQ(PathCameraBufferCount, 3);
    EXPECT_EQ(GetSplineCameraTrack(cams[0]->work)->points, nullptr);
    for (Task* t : cams) EXPECT_FALSE(Held(t));
    EXPECT_EQ(IsCameraSetByCode(), 0);
    // With one curve given back, the fourth builds its own and takes over.
    FreeTask(cams[1]);
    Passes(3);
    EXPECT_EQ(PathCameraBufferCount, 3);
    EXPECT_TRUE(Held(cams[0]));
}

// ---- the slide ----

class VinecryptRidesTest : public VinecryptPathsTest {
protected:
    void SetUp() override {
        VinecryptPathsTest::SetUp();
        CurrentAct = 1;
        player_->work->position = {0.0f, 0.0f, 0.0f};
        tasks_ = SpawnAct();
        ASSERT_EQ(tasks_.size(), 3u);
        RunAllTasks(); // their set-up
    }
    Task* Slide() const { return tasks_[0]; }
    Task* Carry() const { return tasks_[1]; }
    Task* Boulder() const { return tasks_[2]; }
    std::vector<Task*> tasks_;
};

TEST_F(VinecryptRidesTest, TheSlideStartsOnlyInsideItsBoxBelowItsTop) {
    const struct {
        Vec3 at;
        bool starts;
    } cases[] = {
        {{375.0f, 140.0f, 1692.0f}, false}, {{375.0f, 139.9f, 1692.0f}, true}, {{270.0f, 0.0f, 1692.0f}, false},
        {{270.5f, 0.0f, 1692.0f}, true},    {{375.0f, 0.0f, 1660.0f}, false},  {{375.0f, 0.0f, 1724.9f}, true},
        {{480.0f, 0.0f, 1692.0f}, false},
    };
    // A fresh slide for each case, as the path list starts it.
    FreeTask(Slide());
    RunAllTasks();
    for (const auto& c : cases) {
        Task* slide = CreateTask(kTaskWork, 2, SlideRideMain);
        slide->work->workPtrB = ActPaths(1)[0];
        slide->work->workWordA = GetLevelAct();
        player_->work->position = c.at;
        ClearRequest();
        Passes(2);
        EXPECT_EQ(slide->exec == SlideAlongPath, c.starts) << c.at.x << " " << c.at.y << " " << c.at.z;
        EXPECT_EQ(Requested(kRequestPose23), c.starts);
        FreeTask(slide);
        player_->work->position = {};
        RunAllTasks();
    }
}

TEST_F(VinecryptRidesTest, TheSlideCarriesThePlayerEastSteeredLeftAndDropsHimOffItsSide) {
    WithCamera();
    player_->work->position = {375.0f, 0.0f, 1692.5f};
    RunAllTasks();
    ASSERT_EQ(Slide()->exec, SlideAlongPath);
    // Started from the nearest point: on a slope of 1 in 4 falling east, the
    // foot from 75 east of its top along the level lies 75 / sqrt(1 + 1/16) down it.
    EXPECT_NEAR(Slide()->work->scale.x, 75.0f / std::sqrt(1.0f + 0.0625f), 0.05f);
    PlayerPads[0].x1 = -128; // held left
    Passes(2);               // onto the slide at that point, one pass behind it
    float lastX = player_->work->position.x;
    int passes = 0;
    while (Slide()->exec == SlideAlongPath && passes < 1000) {
        RunAllTasks();
        ++passes;
        ASSERT_GE(player_->work->position.x, lastX);
        lastX = player_->work->position.x;
        EXPECT_LE(std::abs(static_cast<int16_t>(player_->work->rotation.y)), 2) << "facing east, down the slide";
        EXPECT_LE(Slide()->work->scale.y, kSlideTopSpeed + kSlideSpeedStep);
    }
    ASSERT_EQ(Slide()->exec, SlideDrop);
    // Left of a player facing east is north (-z): held left, he ends 15 that way.
    EXPECT_NEAR(player_->work->position.z, 1692.5f - kSlideSideMax, 0.01f);
    // The camera stood 40 back up the slide, 6 above it, looking at the slide.
    EXPECT_LT(CameraView->scale.x, Slide()->work->position.x - 35.0f);
    EXPECT_NEAR(CameraView->workFloatA, Slide()->work->position.y + kSlideCameraRise, 0.01f);

    // The drop: 71 passes down and back, then thrown off and the slide waits again.
    const Vec3 before = player_->work->position;
    ClearRequest();
    Passes(70);
    EXPECT_EQ(Slide()->exec, SlideDrop);
    RunAllTasks();
    EXPECT_EQ(Slide()->exec, WaitForSlide);
    EXPECT_TRUE(Requested(kRequestStop));
    EXPECT_LT(player_->work->position.y, before.y - 200.0f);
    EXPECT_LT(player_->work->position.z, before.z - 150.0f);
    EXPECT_EQ(PlayerWorks[0]->noControlFrames, 60);
}

// ---- the carried ride ----

TEST_F(VinecryptRidesTest, TheCarriedRideTakesWhoeverTouchesItToItsEndAndThrowsHimOnEast) {
    const PathData* path = ActPaths(1)[1];
    Task* ride = Carry();
    EXPECT_EQ(ride->work->position.x, path->points[0].x);
    Passes(10);
    EXPECT_EQ(ride->work->mode, 1) << "waits untouched";
    ride->work->collision->flags |= kCollisionHit;
    RunAllTasks();
    EXPECT_TRUE(Requested(kRequestBallPose));
    // 15 a pass: past the length less 10 on the 60th pass.
    const int passes = static_cast<int>(std::floor((path->totalLength - kCarryEndShort) / kCarryStep)) + 1;
    Passes(passes - 1);
    ASSERT_EQ(ride->exec, CarryRideMain);
    EXPECT_EQ(player_->work->position.x, ride->work->position.x);
    EXPECT_EQ(player_->work->position.y, ride->work->position.y);
    EXPECT_GT(ride->work->position.x, path->points[0].x + 800.0f);
    EXPECT_LE(std::abs(static_cast<int16_t>(player_->work->rotation.y)), 2) << "facing along the ride";
    ClearRequest();
    const Vec3 v0 = Motion()->velocity;
    RunAllTasks();
    EXPECT_EQ(ride->exec, DestroyTask) << "used once, it frees itself";
    EXPECT_TRUE(Requested(kRequestStop));
    EXPECT_NE(Motion()->velocity.x, v0.x);
    EXPECT_NEAR(Motion()->velocity.x, 3.0f, 1e-4f);
    EXPECT_NEAR(Motion()->velocity.y, 1.0f, 1e-4f);
    EXPECT_NEAR(Motion()->velocity.z, 0.0f, 1e-4f);
}

// ---- which way the rides face their rider ----

// A copy of a path turned about its first point by `turn` (a quarter turn
// is +x to -z), its points flat as the act's are.
PathData TurnedPath(const PathData& from, float turn, std::vector<PathPoint>& points) {
    const float c = std::cos(turn), s = std::sin(turn);
    const PathPoint& o = from.points[0];
    points.assign(from.points, from.points + from.pointCount);
    for (PathPoint& p : points) {
        const float dx = p.x - o.x, dz = p.z - o.z;
        p.x = o.x + dx * c + dz * s;
        p.z = o.z - dx * s + dz * c;
    }
    PathData out = from;
    out.points = points.data();
    return out;
}

// The way a player faces, as his yaw reads (atan2(z, x) of it), against a
// horizontal direction: 1 when he faces along it.
float FacingAlong(const TaskWork* player, float dx, float dz) {
    const Vec3 facing = PlayerYaw(player->rotation.y).Direction();
    return (facing.x * dx + facing.z * dz) / std::hypot(dx, dz);
}

constexpr float kQuarter = 1.5707963f;
constexpr float kTurns[] = {0.0f, kQuarter, 2 * kQuarter, 3 * kQuarter};

// The slide faces him down its path, whichever way the path runs.
TEST_F(VinecryptRidesTest, TheSlideFacesItsRiderDownItsPathAtEveryHeading) {
    WithCamera();
    const PathData* kept = VinecryptSlidePath;
    for (const float turn : kTurns) {
        SCOPED_TRACE(turn);
        std::vector<PathPoint> points;
        const PathData path = TurnedPath(*kept, turn, points);
        VinecryptSlidePath = &path;
        FreeTask(Slide());
        RunAllTasks();
        Task* slide = CreateTask(kTaskWork, 2, SlideRideMain);
        slide->work->workPtrB = ActPaths(1)[0];
        slide->work->workWordA = GetLevelAct();
        tasks_[0] = slide;
        player_->work->position = {points[0].x + 1.0f, points[0].y, points[0].z};
        Passes(2);
        ASSERT_EQ(slide->exec, SlideAlongPath);
        RunAllTasks(); // onto the path at his nearest point
        for (int k = 0; k < 40; ++k) {
            const Vec3 was = slide->work->position;
            RunAllTasks();
            const float dx = slide->work->position.x - was.x, dz = slide->work->position.z - was.z;
            ASSERT_GT(std::hypot(dx, dz), 0.1f);
            EXPECT_GT(FacingAlong(player_->work, dx, dz), 0.999f) << "pass " << k;
        }
    }
    VinecryptSlidePath = kept;
}

// The carried ride faces him along its path and throws him on the way it
// ran, whichever way that is.
TEST_F(VinecryptRidesTest, TheCarriedRideFacesItsRiderAlongItsPathAndThrowsHimOnAtEveryHeading) {
    const PathData* act = ActPaths(1)[1];
    for (const float turn : kTurns) {
        SCOPED_TRACE(turn);
        std::vector<PathPoint> points;
        PathData path = TurnedPath(*act, turn, points);
        Task* ride = CreateTask(kTaskWork, 2, CarryRideMain);
        ride->work->workPtrB = &path;
        ride->work->workWordA = GetLevelAct();
        player_->work->position = {};
        Passes(2);
        ride->work->collision->flags |= kCollisionHit;
        RunAllTasks();
        float dx = 0.0f, dz = 0.0f;
        int passes = 0;
        while (ride->exec == CarryRideMain && passes < 200) {
            const Vec3 was = ride->work->position;
            ClearRequest();
            RunAllTasks();
            ++passes;
            if (ride->exec != CarryRideMain) break;
            dx = ride->work->position.x - was.x;
            dz = ride->work->position.z - was.z;
            EXPECT_GT(FacingAlong(player_->work, dx, dz), 0.999f) << "pass " << passes;
        }
        ASSERT_EQ(ride->exec, DestroyTask);
        ASSERT_GT(passes, 50);
        const Vec3 v = Motion()->velocity;
        EXPECT_NEAR(v.y, 1.0f, 1e-4f);
        EXPECT_NEAR(std::hypot(v.x, v.z), 3.0f, 1e-3f);
        EXPECT_GT((v.x * dx + v.z * dz) / (3.0f * std::hypot(dx, dz)), 0.999f) << "thrown on";
        RunAllTasks();
    }
}

// ---- the boulder ----

TEST_F(VinecryptRidesTest, TheBoulderWaitsThenChasesAndSlowsNoLowerThanItsFloorNearThePlayer) {
    Task* boulder = Boulder();
    TaskWork* b = boulder->work;
    const float startX = b->position.x;
    player_->work->position = {startX + 150.0f, -720.0f, 1492.5f};
    Passes(30);
    EXPECT_EQ(b->scale.y, 0.0f) << "not rolling while the player is within 200 ahead";
    EXPECT_FALSE(b->flags & kBoulderChasing);

    player_->work->position.x = startX + 400.0f;
    RunAllTasks();
    ASSERT_TRUE(b->flags & kBoulderChasing);
    // Each pass it gains 0.15 while the player is over 200 ahead.
    float speed = b->scale.x;
    while (player_->work->position.x > b->position.x + kBoulderLead) {
        RunAllTasks();
        if (player_->work->position.x > b->position.x + kBoulderLead) EXPECT_NEAR(b->scale.x - speed, 0.15f, 1e-4f);
        speed = b->scale.x;
    }
    // Within 200 it sheds 0.3 a pass down to 1.5 or just below, then holds.
    const float peak = b->scale.x;
    ASSERT_GT(peak, 1.5f);
    Passes(60);
    EXPECT_GT(b->scale.x, kBoulderSlowest - kBoulderSlowDown);
    EXPECT_LE(b->scale.x, kBoulderSlowest);
    const float held = b->scale.x;
    player_->work->position.x = b->position.x + 100.0f; // still within 200
    RunAllTasks();
    EXPECT_EQ(b->scale.x, held);
}

TEST_F(VinecryptRidesTest, TheBoulderThrowsDustOnceAndRubbleAtItsTriggersAndStopsAtItsEnd) {
    Task* boulder = Boulder();
    TaskWork* b = boulder->work;
    player_->work->position = {b->position.x + 100000.0f, -720.0f, 1492.5f}; // far ahead: it speeds up all the way
    int dustAt = -1;
    while (b->scale.y < 210.0f) {
        RunAllTasks();
        if (dustAt < 0 && (b->flags & kBoulderDustThrown)) {
            dustAt = 0;
            EXPECT_GE(b->scale.y, kBoulderDustAt);
            EXPECT_EQ(Children(boulder), 4) << "four dust emitters";
            EXPECT_EQ(b->scale.z, 0.5f);
        }
    }
    ASSERT_EQ(dustAt, 0);
    EXPECT_EQ(Children(boulder), 5) << "and one rubble emitter past 200";
    EXPECT_EQ(b->scale.z, 1.5f);
    EXPECT_EQ(b->spareByteB, 1);

    // Touched by player 0: knocked on ahead of it (east) for 60 passes.
    b->collision->flags |= kCollisionHit;
    b->collision->lastOther = player_->work->collision;
    RunAllTasks();
    EXPECT_GT(Motion()->velocity.x, 4.9f);
    EXPECT_EQ(PlayerWorks[0]->noControlFrames, 60);

    int passes = 0;
    while (b->scale.y < kBoulderEnd - 1.0f && passes++ < 10000) RunAllTasks();
    Passes(200);
    EXPECT_EQ(Children(boulder), 0);
    EXPECT_EQ(b->spareByteB, 7) << "every trigger up to 800, never the last";
    const Vec3 stopped = b->position;
    Passes(10);
    EXPECT_EQ(b->position.x, stopped.x) << "it stays at its end";
}

// The boulder's sphere carries its attack level and the kinds it hurts in
// its damage byte, which the collision pass reads: a player standing in its
// way is hurt when it rolls into him.
TEST_F(VinecryptRidesTest, TheRollingBoulderHurtsAPlayerInItsWay) {
    Task* boulder = Boulder();
    TaskWork* b = boulder->work;
    CollisionEntry body{};
    body.shape = kShapeSphere;
    body.flags = kEntryDamageable;
    body.a = 5.0f;
    FreeCollision(player_->work);
    InitCollision(player_, &body, 1, 0);
    player_->work->position = {b->position.x + 400.0f, b->position.y, b->position.z};
    bool hurt = false;
    for (int pass = 0; pass < 2000 && !hurt; ++pass) {
        ResetCollisionLists(); // a frame's lists
        RunAllTasks();
        RegisterCollision(player_->work);
        RunCollisionChecks();
        hurt = (player_->work->flags & kWorkDamaged) != 0;
    }
    EXPECT_TRUE(hurt) << "the boulder rolled into him unfelt";
}

TEST_F(VinecryptRidesTest, ActOneStartsItsThreeRidesOnPathsOfTheirLengths) {
    const std::vector<PathData*> paths = ActPaths(1);
    const struct {
        uint16_t points;
        float length;
        void (*start)(Task*);
    } expected[] = {{81, 2568.22f, SlideRideMain}, {55, 900.63f, CarryRideMain}, {63, 5755.76f, RollingBoulderMain}};
    ASSERT_EQ(paths.size(), 3u);
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(paths[i]->pointCount, expected[i].points);
        EXPECT_EQ(paths[i]->startRoutine, expected[i].start);
        float sum = 0.0f;
        for (uint16_t k = 0; k + 1 < paths[i]->pointCount; ++k) sum += paths[i]->points[k].length;
        EXPECT_NEAR(sum, expected[i].length, 0.05f);
        // Each ride has ground under its whole path, or the floor it throws onto.
        const PathPoint& first = paths[i]->points[0];
        EXPECT_NE(VinecryptGroundHeight(1, first.x, first.z, -99999.0f), -99999.0f);
    }
    EXPECT_EQ(ActPaths(0).size(), 3u) << "act 0: two path cameras and the snake";
}

TEST_F(VinecryptRidesTest, TheIdleRoutineCountsTwoPassesThenFreesItself) {
    Task* idle = CreateTask(kTaskWork, 2, IdlePathRoutine);
    idle->work->workWordA = GetLevelAct();
    auto alive = [&] {
        for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next)
            if (t == idle) return true;
        return false;
    };
    Passes(2);
    ASSERT_TRUE(alive());
    EXPECT_EQ(idle->exec, IdlePathRoutine);
    Passes(2);
    EXPECT_FALSE(alive());
}

// ---- the giant snake ----

class VinecryptSnakeTest : public VinecryptPathsTest {
protected:
    void SetUp() override {
        VinecryptPathsTest::SetUp();
        WaterSurfaceLevel = 0.0f;
        player_->work->position = kSnakeCentre;
        const std::vector<Task*> tasks = SpawnAct();
        ASSERT_EQ(tasks.size(), 3u);
        snake_ = tasks[2];
        RunAllTasks(); // the curve
        RunAllTasks(); // the pieces
        for (Task* c = snake_->firstChild; c != nullptr; c = c->next) pieces_.push_back(c);
        ASSERT_EQ(pieces_.size(), static_cast<size_t>(kSnakePieceCount));
    }
    void TearDown() override {
        WaterSurfaceLevel = 0.0f;
        VinecryptPathsTest::TearDown();
    }
    static Vec3 Point(int i) { return {SnakeCurve[i].x, SnakeCurve[i].y, SnakeCurve[i].z}; }
    static void ExpectAt(const Task* piece, int i) {
        EXPECT_NEAR(piece->work->position.x, SnakeCurve[i].x, 1e-3f) << "point " << i;
        EXPECT_NEAR(piece->work->position.z, SnakeCurve[i].z, 1e-3f) << "point " << i;
    }
    Task* snake_ = nullptr;
    std::vector<Task*> pieces_;
};

TEST_F(VinecryptSnakeTest, TheCurveRunsRoundTheCourseAndEachPieceStartsItsOwnDistanceBehindTheHead) {
    // 40 spans of 30 points, all on the course's ring at its height.
    EXPECT_EQ(snake_->work->scale.z, static_cast<float>(kSnakeCurveCapacity));
    const PathData* course = ActPaths(0)[2];
    const float ring = std::hypot(course->points[0].x - kSnakeCentre.x, course->points[0].z - kSnakeCentre.z);
    for (int i = 0; i < kSnakeCurveCapacity; ++i) {
        ASSERT_NEAR(SnakeCurve[i].y, course->points[0].y, 1e-2f) << i;
        ASSERT_NEAR(std::hypot(SnakeCurve[i].x - kSnakeCentre.x, SnakeCurve[i].z - kSnakeCentre.z), ring, 0.02f * ring);
    }
    RunAllTasks(); // set-up
    RunAllTasks(); // the first move
    // Record i starts (39 - 0.75 i) x 12.5 points along; the tail's end (33 up) at 75.
    for (int i = 0; i < kSnakePieceCount - 1; ++i) ExpectAt(pieces_[i], static_cast<int>((39.0f - 0.75f * i) * 12.5f));
    ExpectAt(pieces_[kSnakePieceCount - 1], 75);
    EXPECT_EQ(snake_->work->objectPtr, pieces_[0]) << "the head";
    // The head looks along the course, toward the point two ahead.
    const Vec3 from = Point(487), to = Point(489);
    EXPECT_EQ(pieces_[0]->work->rotation.y, land::RadiansToAngle(std::atan2(to.x - from.x, to.z - from.z)));
}

TEST_F(VinecryptSnakeTest, FarFromItsPoolTheBodyStandsStillWhileItsHeightFollowsTheWater) {
    Passes(5);
    player_->work->position = {kSnakeCentre.x + 801.0f, kSnakeCentre.y, kSnakeCentre.z};
    std::vector<Vec3> before;
    for (Task* p : pieces_) before.push_back(p->work->position);
    WaterSurfaceLevel = snake_->work->scale.x + 50.0f;
    Passes(20);
    for (size_t i = 0; i < pieces_.size(); ++i) EXPECT_EQ(pieces_[i]->work->position.x, before[i].x);
    EXPECT_NEAR(snake_->work->position.y, 20 * kSnakeRise, 1e-3f);
    EXPECT_EQ(SnakeSpeedY, kSnakeRise);
    // Within 10 of the water it holds.
    Passes(60);
    // It stops at the first step within 10 of the water.
    EXPECT_NEAR(snake_->work->position.y, 50.0f - kSnakeWaterSlack, kSnakeRise);
    EXPECT_EQ(SnakeSpeedY, 0.0f);
    player_->work->position = kSnakeCentre;
    RunAllTasks();
    EXPECT_NE(pieces_[0]->work->position.x, before[0].x) << "near again, it swims";
}

// Still beyond 800 of its pool, the snake is still there to see: each
// pass draws every piece where it stopped.
TEST_F(VinecryptSnakeTest, FarFromItsPoolTheStillSnakeIsDrawn) {
    Passes(5);
    RecordedView view;
    kvTranslate(nullptr, -kSnakeCentre.x, -kSnakeCentre.y, -kSnakeCentre.z); // the pool in view
    snake_->exec(snake_);
    const int swimming = view.Draws();
    ASSERT_GT(swimming, 0);
    player_->work->position = {kSnakeCentre.x + 801.0f, kSnakeCentre.y, kSnakeCentre.z};
    for (int pass = 0; pass < 3; ++pass) {
        view.Clear();
        snake_->exec(snake_);
        EXPECT_EQ(view.Draws(), swimming) << "pass " << pass;
    }
}

TEST_F(VinecryptSnakeTest, StandingOnTheHighestFloatSwitchRaisesTheWaterAUnitAPassAndTheSnakeFollows) {
    // The camera looks on from above the pool.
    TaskWork view{};
    view.position = {kWaterSurfaceX, -2400.0f, kWaterSurfaceZ};
    CameraView = &view;
    Task* surface = CreateTask(kTaskWork, 3, WaterSurfaceMain);
    surface->work->position = {0.0f, 0.0f, 0.0f}; // wherever it is placed, it stands at the pool
    RunAllTasks();
    EXPECT_EQ(surface->work->position.x, kWaterSurfaceX);
    EXPECT_EQ(WaterSurfaceLevel, kWaterSurfaceStart);
    Task* highest = nullptr;
    for (Task* c = surface->firstChild; c != nullptr; c = c->next)
        if (highest == nullptr || c->work->position.y > highest->work->position.y) highest = c;
    ASSERT_NE(highest, nullptr);
    const Vec3 top = highest->work->position;
    player_->work->position = {top.x + 5.0f, top.y + 4.0f, top.z};
    highest->work->collision->flags |= kCollisionHit; // stood on it
    RunAllTasks();
    EXPECT_EQ(WaterSurfaceLevel, top.y - kFloatSwitchBelow);
    EXPECT_EQ(surface->work->position.y, kWaterSurfaceStart + 1.0f);
    Passes(9);
    EXPECT_EQ(surface->work->position.y, kWaterSurfaceStart + 10.0f);
    Passes(300);
    EXPECT_EQ(surface->work->position.y, top.y - kFloatSwitchBelow) << "it stops at the level asked for";
    // The snake rose 0.8 a pass to within 10 of it.
    const float snakeTop = snake_->work->scale.x + snake_->work->position.y;
    EXPECT_LE(snakeTop, WaterSurfaceLevel + kSnakeWaterSlack);
    EXPECT_GE(snakeTop, WaterSurfaceLevel - kSnakeWaterSlack - kSnakeRise);
    // Its land lies at its height under the camera.
    const auto* land = static_cast<const ObjectNode*>(surface->work->objectPtr);
    ASSERT_NE(land, nullptr);
    EXPECT_EQ(land->position.y, surface->work->position.y);
    EXPECT_EQ(land->position.x, view.position.x);
    CameraView = nullptr;
}

TEST_F(VinecryptSnakeTest, ThePiecesSwimTheCourseInALoop) {
    const int count = static_cast<int>(snake_->work->scale.z);
    Passes(2);
    bool wrapped = false;
    for (int pass = 0; pass < count && !wrapped; ++pass) {
        RunAllTasks();
        wrapped = pieces_[0]->work->scale.z < 2.0f;
    }
    ASSERT_TRUE(wrapped) << "the head's counter came back to the start";
    Passes(10);
    const Vec3 p = pieces_[0]->work->position;
    EXPECT_LT(std::hypot(p.x - SnakeCurve[0].x, p.z - SnakeCurve[0].z), 150.0f) << "near the curve's start again";
}

TEST_F(VinecryptSnakeTest, TheHeadCarriesTheMotionOfTheFirstTouchedPieceInChildOrder) {
    Passes(3);
    Task* head = pieces_[0];
    Task* first = pieces_[2];   // a body piece of kind B
    Task* later = pieces_[43];  // the tail's end
    ASSERT_EQ(first->work->spareByteB, kSnakeBodyB);
    const Vec3 firstBefore = first->work->position, laterBefore = later->work->position;
    first->work->collision->flags |= kCollisionHit;
    later->work->collision->flags |= kCollisionHit;
    RunAllTasks();
    const PlayerCarryRecord& carried = head->extWork->Carry(0);
    EXPECT_NEAR(carried.displacement.x, first->work->position.x - firstBefore.x, 1e-4f);
    EXPECT_NEAR(carried.displacement.z, first->work->position.z - firstBefore.z, 1e-4f);
    EXPECT_GT(std::fabs(carried.displacement.x - (later->work->position.x - laterBefore.x)) +
                  std::fabs(carried.displacement.z - (later->work->position.z - laterBefore.z)),
              1e-3f);
    EXPECT_TRUE(head->work->flags & kSnakeRidden);
    EXPECT_EQ(first->extWork->Carry(0).displacement.x, 0.0f) << "the pieces forget their own motion";
    RunAllTasks();
    EXPECT_FALSE(head->work->flags & kSnakeRidden) << "no one on it this pass";
}

} // namespace
