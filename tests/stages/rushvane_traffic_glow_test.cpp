// The city's traffic on its own loop and its glows and glares in the late
// queue: the cars wrap at the loop's length, and each glow keeps the colour
// it was drawn with (the missile's flickering glow, the cars' head and
// brake lights).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/draw/late_draw.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/task.h"
#include "objects/object_system.h"
#include "objects/path.h"
#include "platform/kv/math.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"
#include "stage_object_fixture.h"
#include "stages/rushvane/missile.h"
#include "stages/rushvane/rushvane.h"
#include "stages/rushvane/stage_data.h"
#include "stages/rushvane/traffic.h"

namespace {

// The stage's glare pictures, as the stage's pack load leaves them: loaded.
class RushvaneGlowTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Rushvane;
        StopAllSounds();
        RushvanePlayerLoopOffset = 1000;
        RushvanePlayerLoopDistance = 0.0f;
        BindRushvaneStageData();
        glare_ = RushvaneMissile.glowTexlist;
        ASSERT_NE(glare_, nullptr);
        ASSERT_EQ(glare_, RushvaneGlareTexlist) << "cars and missile share the glare pictures";
        saved_ = glare_->entries[0].texture;
        glare_->entries[0].texture = &texture_;
        InitLateDraw();
    }
    void TearDown() override {
        ReleaseLateDraw(); // later tests draw at once, as without a queue
        glare_->entries[0].texture = saved_;
        StageObjectTest::TearDown();
    }
    static std::vector<const LateDrawEntry*> QueuedSprites() {
        std::vector<const LateDrawEntry*> out;
        for (int32_t b = 0; b < kLateBucketCount; ++b)
            for (const LateDrawEntry* e = LateBucketFirst(b); e != nullptr; e = e->next)
                if ((e->kind & kLateKindMask) == kLateWorldSprite) out.push_back(e);
        return out;
    }
    TexList* glare_ = nullptr;
    ManagedTexture* saved_ = nullptr;
    ManagedTexture texture_{};
};

// Each frame's glow sprites carry that frame's brightness, the sine of the
// glow phase, in their colour (white otherwise), so the glow flickers.
TEST_F(RushvaneGlowTest, TheMissileGlowQueuesItsFlicker) {
    Task* missile = CreateTask(kTaskWork, 3, MissileMain);
    MissileMain(missile);
    float low = 2.0f, high = -2.0f;
    for (int frame = 0; frame < 128; ++frame) { // one period
        ResetLateDraw();
        MissileMain(missile);
        const float glow = kvSin(missile->work->workIntA);
        const std::vector<const LateDrawEntry*> queued = QueuedSprites();
        ASSERT_FALSE(queued.empty()) << "frame " << frame;
        for (const LateDrawEntry* e : queued) {
            EXPECT_NEAR(e->color.a, glow, 1e-6f) << "frame " << frame;
            EXPECT_EQ(e->color.r, 1.0f);
            EXPECT_EQ(e->color.g, 1.0f);
            EXPECT_EQ(e->color.b, 1.0f);
        }
        low = std::min(low, queued[0]->color.a);
        high = std::max(high, queued[0]->color.a);
    }
    EXPECT_GT(high - low, 1.5f) << "from dark to bright within a period";
}

// A car's glares keep their own colour in the queue: the head lights a
// slightly warm white (1, 1, 0.95), the brake lights red (1, 0.2, 0).
TEST_F(RushvaneGlowTest, CarGlaresQueueTheirOwnColours) {
    CurrentAct = 2;
    SetRushvaneFog(); // the act's view range, as its set-up gives it
    SpawnActTaskList();
    RunTaskList(2); // the loop's start routine sets its traffic going
    Task* car = nullptr;
    for (Task* t = TaskListHeads[2]; t != nullptr && car == nullptr; t = t->next)
        if (t->exec == RushvaneTrafficExec) car = t->firstChild;
    ASSERT_NE(car, nullptr);
    player_->work->position = {0.0f, 90000.0f, 0.0f}; // nobody on the road
    CameraData.position = {car->work->position.x, car->work->position.y + 20.0f, car->work->position.z};
    int headlights = 0;
    for (int frame = 0; frame < 3; ++frame) {
        ResetLateDraw();
        RunTaskList(2);
        for (const LateDrawEntry* e : QueuedSprites()) {
            const bool head = e->color.r == 1.0f && e->color.g == 1.0f && e->color.b == 0.95f;
            const bool brake = e->color.r == 1.0f && e->color.g == 0.2f && e->color.b == 0.0f;
            EXPECT_TRUE(head || brake) << e->color.a << " " << e->color.r << " " << e->color.g << " " << e->color.b;
            headlights += head ? 1 : 0;
        }
    }
    EXPECT_GT(headlights, 0);
}

// A car that slows for a road zone lights its brake lights, and their
// glare goes to the queue red (1, 0.2, 0), brightest when the car's rear
// faces the camera. Car 0 starts at 500, inside the zone that runs to 900
// at 2.6, so it brakes from its first pass; the camera follows 120 behind
// it along the loop, 15 up.
TEST_F(RushvaneGlowTest, ABrakingCarQueuesRedBrakeLights) {
    CurrentAct = 2;
    SetRushvaneFog();
    player_->work->position = {0.0f, 90000.0f, 0.0f}; // nobody on the road
    SpawnActTaskList();
    RunTaskList(2); // the loop's start routine sets its traffic going
    Task* car = nullptr;
    for (Task* t = TaskListHeads[2]; t != nullptr && car == nullptr; t = t->next)
        if (t->exec == RushvaneTrafficExec)
            for (Task* c = t->firstChild; c != nullptr; c = c->next)
                if (c->work->subMode == 0) car = c;
    ASSERT_NE(car, nullptr);
    const PathData* loop = RushvaneLoopPath;
    ASSERT_NE(loop, nullptr);
    int litFrame = -1, facing = 0;
    for (int frame = 0; frame < 6 && litFrame < 0; ++frame) {
        PathSample behind{};
        behind.distance = CarDistance(car->work) - 120.0f;
        GetPathPosition(loop, &behind);
        CameraData.position = {behind.position.x, behind.position.y + 15.0f, behind.position.z};
        ResetLateDraw();
        RunTaskList(2);
        EXPECT_FALSE(car->work->mode & kCarEmergencyStop) << "frame " << frame << ": no one is on the road";
        for (const LateDrawEntry* e : QueuedSprites()) {
            if (e->color.g != 0.2f) continue; // a head light
            litFrame = frame;
            EXPECT_EQ(e->color.r, 1.0f);
            EXPECT_EQ(e->color.b, 0.0f);
            // Alpha 0.7 (d + 0.1) x frames left x 0.1, held to 1: the first
            // lit pass has 14 of the 15 left, and with the rear facing the
            // camera (d above 0.92) the glare is at its brightest.
            if (e->color.a == 1.0f) ++facing;
        }
    }
    ASSERT_GE(litFrame, 0) << "no brake light within six passes of the cars' start";
    EXPECT_LE(litFrame, 2) << "one pass to set the car up, one to brake, then the light";
    EXPECT_GE(facing, 2) << "car 0's two brake lights, bright toward the camera behind it";
    EXPECT_LT(CarSpeed(car->work), kRushvaneCarTopSpeed) << "the car slowed for the zone";
}

// On the stage's own loop the cars wrap at the length of the built path,
// never running on past its end.
TEST_F(RushvaneGlowTest, CarsOnTheStagesLoopWrapAtItsLength) {
    CurrentAct = 2;
    player_->work->position = {0.0f, 90000.0f, 0.0f}; // nobody on the road
    SpawnActTaskList();
    RunTaskList(2); // the loop's start routine sets its traffic going
    const PathData* loop = RushvaneLoopPath;
    ASSERT_NE(loop, nullptr);
        std::vector<Task*> cars;
    for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next) {
        if (t->exec != RushvaneTrafficExec) continue;
        for (Task* c = t->firstChild; c != nullptr; c = c->next) cars.push_back(c);
    }
    ASSERT_EQ(cars.size(), static_cast<size_t>(kRushvaneCarCount));
    std::vector<float> before(cars.size());
    int wraps = 0;
    for (int frame = 0; frame < 2500 && wraps < 3; ++frame) {
        for (size_t i = 0; i < cars.size(); ++i) before[i] = CarDistance(cars[i]->work);
        RunTaskList(2);
        for (size_t i = 0; i < cars.size(); ++i) {
            const float d = CarDistance(cars[i]->work);
            ASSERT_LE(d, loop->totalLength) << "car " << i << " past the loop's end";
            if (d < before[i]) {
                ++wraps;
                EXPECT_NEAR(before[i] + CarSpeed(cars[i]->work) - loop->totalLength, d, 1e-2f) << "car " << i;
            }
        }
    }
    EXPECT_GE(wraps, 3);
}

} // namespace
