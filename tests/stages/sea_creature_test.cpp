// The sea creature: how fast the chasing creature follows, the height of its
// leaps, when a leave request takes effect, and who may summon it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/draw/scene_state.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "objects/object_system.h"
#include "player/land/land_table.h"
#include "platform/kv/math.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"
#include "stages/tidemarl/sea.h"
#include "stages/tidemarl/sea_creature.h"
#include "stages/tidemarl/stage_data.h"
#include "stage_object_fixture.h"
#include "tidemarl_binding.h"

namespace {

TEST(ChaseCreatureSpeedTest, FollowsThePlayerByDistance) {
    struct Case {
        float n, d;
        bool leaving;
        float next;
    };
    const Case cases[] = {
        {0.0f, 500.0f, false, 0.1f},   {11.95f, 500.0f, false, 12.05f}, {12.0f, 500.0f, false, 12.0f}, // far behind
        {5.0f, 300.0f, false, 5.1f},   {6.0f, 300.0f, false, 5.9f},     {9.0f, 400.0f, false, 8.9f},   // towards 6
        {7.0f, 200.0f, false, 6.9f},   {1.0f, 100.0f, false, 1.0f},     {0.5f, 100.0f, false, 1.0f},   // caught up
        {10.0f, 500.0f, true, 2.0f},   {0.0f, 50.0f, true, 2.0f},                                     // leaving
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " at " << c.d);
        EXPECT_FLOAT_EQ(ChaseCreatureSpeedStep(c.n, c.d, c.leaving), c.next);
    }
}

class SeaCreatureTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        ClearSeaCreatureState();
        CameraData.position = {0.0f, 0.0f, 0.0f};
        Task* w = CreateTidemarlWaterTask();
        w->exec(w);
    }
    void TearDown() override {
        ClearSeaCreatureState();
        CurrentWaterTask = nullptr;
        StageObjectTest::TearDown();
    }
    static float Height(const Task* t) { return t->work->scale.x; }
};

TEST_F(SeaCreatureTest, FirstLeapPeaksAHundredUpAndLaterOnesSixty) {
    ASSERT_EQ(SummonSeaCreatureAt(0.0f, 0.0f, 0.0f, 0), 1);
    Task* c = SeaCreature.task;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->work->mode, kChaseRising);
    float peaks[2] = {-1000.0f, -1000.0f};
    int leaps = 0;
    for (int f = 0; f < 400 && leaps < 2; ++f) {
        CameraData.position = c->work->position; // keep it in view
        c->exec(c);
        const int8_t m = c->work->mode;
        if (m == kChaseRisingOut || m == kChaseFallingBack) peaks[leaps] = std::max(peaks[leaps], Height(c));
        leaps = c->work->subMode;
    }
    ASSERT_EQ(leaps, 2);
    EXPECT_NEAR(peaks[0], 100.0f, 0.5f);
    EXPECT_NEAR(peaks[1], 60.0f, 0.5f);
    EXPECT_GT(WaterRippleCount(), 0) << "ripples follow the creature";
}

TEST_F(SeaCreatureTest, ALeaveRequestWaitsForTheEndOfTheLeap) {
    SummonSeaCreatureAt(0.0f, 0.0f, 0.0f, 0);
    Task* c = SeaCreature.task;
    while (c->work->mode != kChaseRisingOut) {
        CameraData.position = c->work->position;
        c->exec(c);
    }
    EXPECT_EQ(RequestSeaCreatureLeave(), 1);
    int frames = 0;
    while (c->work->mode != kChaseLeaving && frames < 200) {
        CameraData.position = c->work->position;
        c->exec(c);
        ++frames;
        if (c->work->mode == kChaseLeaving) break;
        ASSERT_NE(c->work->mode, kChaseDiving) << "it leaves on re-entering the water, not after another dive";
    }
    EXPECT_EQ(c->work->mode, kChaseLeaving);
    EXPECT_GT(frames, 30);
    // It sinks away and is gone.
    for (int i = 0; i < 200 && SeaCreature.task != nullptr; ++i) {
        CameraData.position = c->work->position;
        RunTaskList(3);
    }
    EXPECT_EQ(SeaCreature.task, nullptr);
    EXPECT_EQ(RequestSeaCreatureLeave(), 0) << "no creature to send away";
}

// The head point through the first leaps of a creature summoned at the
// origin with the given heading, relative to its body (position plus leap
// height), and its heading at each frame; frames under water are left out.
struct HeadTrack {
    std::vector<Vec3> offsets;
    std::vector<int32_t> yaws;
};

HeadTrack TrackHead(int32_t heading, int frames) {
    ClearSeaCreatureState();
    EXPECT_EQ(SummonSeaCreatureAt(0.0f, 0.0f, 0.0f, heading), 1);
    Task* c = SeaCreature.task;
    HeadTrack track;
    for (int f = 0; f < frames && c != nullptr; ++f) {
        CameraData.position = c->work->position;
        c->exec(c);
        const TaskWork* tw = c->work;
        if (tw->mode == kChaseRising) continue;
        // The head is taken before the body swims on by this frame's velocity.
        const Vec3 body{tw->position.x - SeaCreature.velocity.x, tw->position.y, tw->position.z - SeaCreature.velocity.z};
        track.offsets.push_back({SeaCreature.head.x - body.x, SeaCreature.head.y - body.y - tw->scale.x,
                                 SeaCreature.head.z - body.z});
        track.yaws.push_back(tw->rotation.y);
    }
    DestroyTask(c);
    return track;
}

TEST_F(SeaCreatureTest, TheHeadPointKeepsItsHeightAtAnyHeadingAndLeadsTheWay) {
    player_->work->position = {0.0f, 0.0f, 0.0f}; // the same distance whichever way it swims
    const HeadTrack north = TrackHead(0, 160);
    for (const int32_t heading : {16384, 32768, -16384, 8192}) {
        SCOPED_TRACE(heading);
        const HeadTrack turned = TrackHead(heading, 160);
        ASSERT_EQ(turned.offsets.size(), north.offsets.size());
        ASSERT_GT(turned.offsets.size(), 60u);
        for (size_t i = 0; i < north.offsets.size(); ++i) {
            const Vec3 a = north.offsets[i], b = turned.offsets[i];
            EXPECT_NEAR(b.y, a.y, 1e-3f) << "frame " << i << ": a turn about y keeps the height";
            const float ha = std::sqrt(a.x * a.x + a.z * a.z), hb = std::sqrt(b.x * b.x + b.z * b.z);
            EXPECT_NEAR(hb, ha, 1e-3f) << "frame " << i;
            // Ahead of the body, along its heading (sin, cos of the yaw).
            const int32_t yaw = turned.yaws[i];
            EXPECT_GT((b.x * kvSin(yaw) + b.z * kvCos(yaw)) / hb, 0.9999f) << "frame " << i;
        }
    }
    // Nose up and nose down through a leap: the height really follows the pitch.
    float low = 0.0f, high = 0.0f;
    for (const Vec3& o : north.offsets) {
        low = std::min(low, o.y);
        high = std::max(high, o.y);
    }
    EXPECT_GT(high - low, 60.0f);
}

TEST_F(SeaCreatureTest, SummonsReplaceAChaserButNotAnyCreatureOnThePath) {
    EXPECT_EQ(SummonSeaCreatureOnPath(), 1);
    Task* onPath = SeaCreature.task;
    EXPECT_EQ(SummonSeaCreatureOnPath(), 0) << "one creature at a time";
    EXPECT_EQ(SeaCreature.task, onPath);
    EXPECT_EQ(SummonSeaCreatureAt(10.0f, 0.0f, 0.0f, 0x4000), 1);
    Task* chaser = SeaCreature.task;
    EXPECT_NE(chaser, onPath);
    EXPECT_EQ(chaser->exec, ChaseCreatureExec);
    EXPECT_EQ(chaser->work->rotation.y, 0x4000 + 3199);
    EXPECT_EQ(SummonSeaCreatureOnPath(), 0);
    // Far from the camera the chaser is dropped, and the state with it.
    CameraData.position = {5000.0f, 0.0f, 0.0f};
    RunTaskList(3);
    RunTaskList(3);
    EXPECT_EQ(SeaCreature.task, nullptr);
}

// On the stage's own path the creature rolls through the sea: it breaks the
// surface, falls back and dives again, splashing and rippling each time it
// crosses the water, until the path ends.
TEST_F(SeaCreatureTest, OnTheStagesPathTheCreatureLeapsAndDivesToThePathsEnd) {
    const TidemarlBinding binding;
    ASSERT_NE(SeaCreatureData.path, nullptr);
    ASSERT_EQ(SummonSeaCreatureOnPath(), 1);
    Task* c = SeaCreature.task;
    int surfacings = 0, dives = 0, frames = 0;
    float lowest = 0.0f, highest = -1000.0f;
    int8_t mode = c->work->mode;
    while (SeaCreature.task == c && frames < 2000) {
        RunTaskList(6);
        const int ripples = WaterRippleCount();
        RunTaskList(3);
        ++frames;
        if (SeaCreature.task != c || c->work->mode == kPathEnding) break;
        const int8_t now = c->work->mode;
        if (mode == kPathUnderWater && now == kPathLeaping) {
            ++surfacings;
            EXPECT_GT(c->work->position.y, kCalmWaterLevel);
            EXPECT_EQ(WaterRippleCount(), ripples + 1) << "a ripple where it broke the surface";
        }
        if (mode == kPathFalling && now == kPathUnderWater) {
            ++dives;
            EXPECT_LT(c->work->position.y, kCalmWaterLevel);
        }
        lowest = std::min(lowest, c->work->position.y);
        highest = std::max(highest, c->work->position.y);
        mode = now;
    }
    EXPECT_GE(surfacings, 3);
    EXPECT_GE(dives, 3);
    EXPECT_LT(lowest, kCalmWaterLevel - 20.0f);
    EXPECT_GT(highest, kCalmWaterLevel + 20.0f);
    // From 330 along at up to 4 a pass to the end of its 2632.1.
    EXPECT_GE(frames, static_cast<int>((2632.1f - 330.0f) / 4.0f));
    EXPECT_LT(frames, 2000);
}

TEST_F(SeaCreatureTest, AWaterColumnRisesFadesAndEnds) {
    const Vec3 at{0, 0, 0}, up{0, 1, 0};
    Task* col = SpawnWaterColumn(&at, &up, 1.0f);
    ASSERT_NE(col, nullptr);
    int frames = 0;
    bool faded = false;
    while (frames < 1000) {
        bool live = false;
        for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next) live |= t == col && t->exec == WaterColumnExec;
        if (!live) break;
        RunTaskList(3);
        faded |= col->work->mode == 1;
        ++frames;
    }
    EXPECT_TRUE(faded);
    // Rising to 0.04 at 0.01 a frame, then fading from 1.0 to -0.5 at 0.01 a frame.
    EXPECT_NEAR(frames, 4 + 151 + 2, 3);
}

} // namespace
