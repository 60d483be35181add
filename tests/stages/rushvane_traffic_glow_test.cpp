// The city's traffic on its own loop and its glows and glares in the late
// queue: the cars wrap at the loop's length, and each glow keeps the colour
// it was drawn with (the missile's flickering glow, the cars' head and
// brake lights).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/draw/late_draw.h"
#include "core/draw/stage_fog.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/task.h"
#include "objects/object_system.h"
#include "objects/path.h"
#include "platform/kv/draw_count.h"
#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"
#include "stage_object_fixture.h"
#include "stages/rushvane/lights_signs.h"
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
    // Car 0 of the act's traffic, once the loop's start routine has made it.
    static Task* CarZero() {
        for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next)
            if (t->exec == RushvaneTrafficExec)
                for (Task* c = t->firstChild; c != nullptr; c = c->next)
                    if (c->work->subMode == 0) return c;
        return nullptr;
    }
    // A point `out` from the car along its rear (its +x side: the model's
    // front is its -x), 15 up: its yaw turns +x to (cos, 0, -sin).
    static Vec3 OutFromRear(const Task* car, float out) {
        const TaskWork* tw = car->work;
        return {tw->position.x + kvCos(tw->rotation.y) * out, tw->position.y + 15.0f,
                tw->position.z - kvSin(tw->rotation.y) * out};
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
// at 2.6, so it brakes from its first pass; the camera stands 120 out from
// its rear, 15 up.
TEST_F(RushvaneGlowTest, ABrakingCarQueuesRedBrakeLights) {
    CurrentAct = 2;
    SetRushvaneFog();
    player_->work->position = {0.0f, 90000.0f, 0.0f}; // nobody on the road
    SpawnActTaskList();
    RunTaskList(2); // the loop's start routine sets its traffic going
    Task* car = CarZero();
    ASSERT_NE(car, nullptr);
    int litFrame = -1, facing = 0;
    for (int frame = 0; frame < 6 && litFrame < 0; ++frame) {
        CameraData.position = OutFromRear(car, 120.0f);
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
    EXPECT_GE(facing, 2) << "car 0's two brake lights, bright toward the camera at its rear";
    EXPECT_LT(CarSpeed(car->work), kRushvaneCarTopSpeed) << "the car slowed for the zone";
}

// In play the camera's view is the bottom of the matrix stack. The glares
// are lit and placed by the car's pose in the world: seen from out of its
// rear, a braking car's brake lights are at their brightest, at its rear
// (the sprite's view depth that of the car less the 23.8 to the lights of
// car 0's kind and the 8 they are moved toward the camera); seen from in
// front of it they are dark.
TEST_F(RushvaneGlowTest, BrakeLightsFollowTheCarsWorldPoseUnderTheView) {
    CurrentAct = 2;
    SetRushvaneFog();
    player_->work->position = {0.0f, 90000.0f, 0.0f}; // nobody on the road
    SpawnActTaskList();
    RunTaskList(2);
    Task* car = CarZero(); // braking for the zone it starts in
    ASSERT_NE(car, nullptr);
    // Car 0 drives alone, so that every brake light queued is its own.
    while (car->parent->firstChild != car) DestroyTask(car->parent->firstChild);
    while (car->next != nullptr) DestroyTask(car->next);
    CarAhead(car->work) = nullptr;
    struct Case {
        const char* where;
        float out; // the camera's distance out from the car's rear
        float alpha;
    };
    constexpr float kToLights = 23.8f + 8.0f;
    for (const Case& c : {Case{"at its rear", 120.0f, 1.0f}, Case{"before its front", -120.0f, 0.0f}}) {
        int lit = 0;
        for (int frame = 0; frame < 4; ++frame) {
            CameraData.position = OutFromRear(car, c.out);
            const Vec3 carAt = car->work->position;
            ViewRecord view{};
            view.position = CameraData.position;
            view.direction = {carAt.x - view.position.x, carAt.y - view.position.y, carAt.z - view.position.z};
            view.fov = 0x3000;
            view.nearZ = -1.0f;
            view.farZ = -10000.0f;
            kvApplyCameraRecord(&view);
            const float toCar = std::sqrt(view.direction.x * view.direction.x + view.direction.y * view.direction.y +
                                          view.direction.z * view.direction.z);
            ResetLateDraw();
            RunTaskList(2);
            for (const LateDrawEntry* e : QueuedSprites()) {
                if (e->color.g != 0.2f) continue; // a head light
                ++lit;
                EXPECT_EQ(e->color.a, c.alpha) << c.where << " frame " << frame;
                // The queue sorts by minus the view depth (z runs into the screen).
                if (c.alpha > 0.0f) EXPECT_NEAR(-e->depth, toCar - kToLights, 3.0f) << c.where << " frame " << frame;
            }
        }
        EXPECT_GE(lit, 4) << c.where << ": both brake lights on at least two passes";
    }
}

// A car is drawn only within the act's far view distance of the camera, in
// play (its exec) and in a paused frame (its display) alike: beyond it
// neither draws anything, neither the car nor its glares.
TEST_F(RushvaneGlowTest, ACarIsDrawnAlikeInPlayAndPausedWithinTheFarViewOnly) {
    CurrentAct = 2;
    SetRushvaneFog();
    player_->work->position = {0.0f, 90000.0f, 0.0f}; // nobody on the road
    SpawnActTaskList();
    RunTaskList(2); // the loop's start routine makes the cars
    RunTaskList(2); // and they set themselves up
    Task* car = CarZero();
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(car->exec, RushvaneCarExec);
    const float far = -FogEmulationRangeA[1];
    ASSERT_GT(far, 100.0f);
    // What a call drew: device draws and bytes of the late queue.
    const auto drawn = [](Task* t, TaskFunc f) {
        ResetLateDraw();
        const uint64_t calls = kvDrawCallCount;
        const char* top = static_cast<const char*>(LateQueueTop());
        f(t);
        return (kvDrawCallCount - calls) + static_cast<uint64_t>(static_cast<const char*>(LateQueueTop()) - top);
    };
    struct Case {
        float away;
        bool seen;
    };
    for (const Case& c : {Case{120.0f, true}, Case{far - 50.0f, true}, Case{far + 50.0f, false}, Case{3.0f * far, false}}) {
        // The camera out from the car's rear, looking at it.
        CameraData.position = OutFromRear(car, c.away);
        const Vec3 carAt = car->work->position;
        ViewRecord view{};
        view.position = CameraData.position;
        view.direction = {carAt.x - view.position.x, carAt.y - view.position.y, carAt.z - view.position.z};
        view.fov = 0x3000;
        view.nearZ = -1.0f;
        view.farZ = -4.0f * far;
        kvApplyCameraRecord(&view);
        const uint64_t inPlay = drawn(car, car->exec);
        const uint64_t paused = drawn(car, car->display);
        EXPECT_EQ(inPlay > 0, c.seen) << "camera " << c.away << " from the car, in play";
        EXPECT_EQ(paused > 0, c.seen) << "camera " << c.away << " from the car, paused";
    }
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

namespace {

// The street lamp's two glows stand 3.5 either side of its head, 35 up, and
// turn with the lamp: at each of four yaws both are queued late, fog off,
// at the lamp's position plus the yawed point.
TEST_F(RushvaneGlowTest, TheStreetLampQueuesItsTwoGlowsAtItsHeadAtAnyYaw) {
    ASSERT_NE(RushvaneLights.lampGlow, nullptr);
    const Model* glow = static_cast<const Model*>(RushvaneLights.lampGlow->model);
    ASSERT_NE(glow, nullptr);
    CameraView = nullptr;
    const Vec3 at{40.0f, 5.0f, -70.0f};
    for (const int32_t yaw : {0, 0x4000, 0x8000, 0xC000}) {
        SCOPED_TRACE(yaw);
        Task* lamp = CreateTask(kTaskWork, 3, LampMain);
        lamp->work->position = at;
        lamp->work->rotation.y = yaw;
        LampMain(lamp);
        ResetLateDraw();
        kvLoadIdentity(nullptr);
        kvTranslate(nullptr, 0.0f, 0.0f, 1000.0f); // the camera stands 1000 back
        LampMain(lamp);
        std::vector<Vec3> glows;
        for (int32_t b = 0; b < kLateBucketCount; ++b)
            for (const LateDrawEntry* e = LateBucketFirst(b); e != nullptr; e = e->next)
                if ((e->kind & kLateKindMask) == kLateModel && static_cast<const LateModelEntry*>(e)->model == glow) {
                    const Matrix& m = static_cast<const LateModelEntry*>(e)->matrix;
                    EXPECT_FALSE(e->kind & kLateKindFogged);
                    glows.push_back({m.m[12], m.m[13], m.m[14] - 1000.0f});
                }
        ASSERT_EQ(glows.size(), 2u);
        // The library's yaw turns local +x to (cos, 0, -sin).
        for (const float side : {3.5f, -3.5f}) {
            const Vec3 want{at.x + side * kvCos(yaw), at.y + 35.0f, at.z - side * kvSin(yaw)};
            const bool found = std::any_of(glows.begin(), glows.end(), [&](const Vec3& g) {
                return std::fabs(g.x - want.x) < 1e-3f && std::fabs(g.y - want.y) < 1e-3f &&
                       std::fabs(g.z - want.z) < 1e-3f;
            });
            EXPECT_TRUE(found) << "no glow at side " << side;
        }
        FreeTask(lamp);
    }
}

} // namespace
