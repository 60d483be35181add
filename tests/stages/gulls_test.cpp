// The gulls' flight, the updraft box's lift and the waterfall's scroll.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/draw/late_draw.h"
#include "core/game_random.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/kv/model.h"
#include "player/player_slots.h"
#include "stages/tidemarl/gulls.h"
#include "stage_object_fixture.h"

namespace {

float dist(const Vec3& a, const Vec3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Within the range-out distance but never within 30 of a gull near home.
constexpr Vec3 kFarAbove = {100.0f, 320.0f, -50.0f};

class GullTest : public StageObjectTest {
protected:
    // The task is only created here; set-up happens on the first RunTaskList(3), which takes this
    // position as the home. Any change to position or scale must therefore come before that run.
    // `ring` goes into scale.y and widens the target circle from its base radius of 80.
    Task* gull(float ring = 0.0f) {
        Task* t = CreateTask(kTaskMotionWork | kTaskWork | kTaskSmallWork, 3, GullExec);
        t->work->position = {100.0f, 20.0f, -50.0f};
        t->work->scale.y = ring;
        return t;
    }
};

// Rings of 0 and 40 give radii of 80 and 120, so the radius is seen to follow scale.y rather than
// stay fixed.
TEST_F(GullTest, TargetsLieOnTheRingAroundHome) {
    for (float ring : {0.0f, 40.0f}) {
        Task* t = gull(ring);
        RunTaskList(3); // set-up and the first frame
        const GullState* g = GullStateOf(t);
        EXPECT_EQ(g->home[0], 100.0f);
        EXPECT_EQ(g->home[1], 20.0f);
        EXPECT_EQ(g->home[2], -50.0f);
        for (int i = 0; i < 50; ++i) {
            ObjectScatterRandom(t);
            // Home z is -50, hence the + 50. With ring 40 and dx = 60, dz must be about 103.9
            // either way, and the target must lie 60 / 120 x 80 = 40 above home, at y 60.
            const float dx = g->target[0] - 100.0f, dz = g->target[2] + 50.0f;
            EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 80.0f + ring, 1e-3f);
            // The height is |sin a| x 80 above home, with sin a = dx / ring.
            EXPECT_NEAR(g->target[1] - 20.0f, std::fabs(dx / (80.0f + ring)) * 80.0f, 1e-3f);
            EXPECT_EQ(g->flapSpeed, kGullFlapStart);
        }
        // Frees this gull so that the next ring's run of list 3 does not drive it as well.
        FreeTask(t);
    }
}

TEST_F(GullTest, FlapSpeedFallsToRestAndTheStepStaysPointThree) {
    Task* t = gull();
    player_->work->position = kFarAbove;
    RunTaskList(3);
    GullState* g = GullStateOf(t);
    // Aim the leg far away so that no new leg starts while we watch.
    t->work->objectFloat = 100.0f + 10000.0f;
    t->work->workFloatA = 20.0f;
    g->flapSpeed = kGullFlapStart;
    // f is the number of GullFly calls made when the checks run: after 149 calls the flap speed
    // must still be above rest, and from the 150th on it must have settled there.
    for (int f = 1; f <= 160; ++f) {
        const Vec3 before = t->work->position;
        GullFly(t);
        EXPECT_NEAR(dist(before, t->work->position), 0.3f, 1e-4f) << f;
        if (f < 150) EXPECT_GT(g->flapSpeed, kGullFlapRest + 0.001f) << f;
        else EXPECT_NEAR(g->flapSpeed, kGullFlapRest, 1e-4f) << f;
    }
    // Player 0 within 30 makes it hurry: 0.3 x 2.2.
    player_->work->position = t->work->position;
    // 29 above the gull is just inside the 30 limit. The flap speed is at rest by now, so the
    // longer step comes from the player's nearness alone.
    player_->work->position.y += 29.0f;
    const Vec3 before = t->work->position;
    GullFly(t);
    EXPECT_NEAR(dist(before, t->work->position), 0.66f, 1e-4f);
    // A fresh flap speed of 2.0 is still a step of 0.3.
    g->flapSpeed = kGullFlapStart;
    // The player has to leave before the next call, or the step would be 0.66 again and hide
    // whether flap speed affects it.
    player_->work->position = kFarAbove;
    const Vec3 again = t->work->position;
    GullFly(t);
    EXPECT_NEAR(dist(again, t->work->position), 0.3f, 1e-4f);
}

TEST_F(GullTest, StartsANewLegAboutHalfway) {
    Task* t = gull();
    player_->work->position = kFarAbove;
    RunTaskList(3);
    int legs = 0;
    // With the player out of range each step is 0.3, so 3000 frames cover about 900 units of
    // flight, enough for several legs.
    for (int f = 0; f < 3000; ++f) {
        // Copied by value, because the frame may overwrite the waypoint in place; a difference
        // between the two copies marks the start of a leg.
        const Vec3 waypointBefore = t->smallWork->As<GullWaypointWork>()->waypoint;
        RunTaskList(3);
        const Vec3 waypointAfter = t->smallWork->As<GullWaypointWork>()->waypoint;
        if (dist(waypointBefore, waypointAfter) > 0.0f) {
            ++legs;
            // The new waypoint is the control point, and the gull had
            // passed half of the way to it.
            EXPECT_EQ(waypointAfter.x, t->work->objectFloat);
            // Read after the whole frame, so the frame that opens a leg must end with the starting
            // flap speed, not one already reduced.
            EXPECT_EQ(GullStateOf(t)->flapSpeed, kGullFlapStart);
        }
        // It never strays far from home: the ring is 80 out and 80 up.
        ASSERT_LT(dist(t->work->position, {100.0f, 20.0f, -50.0f}), 200.0f) << f;
    }
    // Without this the checks inside the branch could pass by never running.
    EXPECT_GT(legs, 3);
}

TEST_F(GullTest, WingedGullCountsItsWingBeat) {
    Task* t = CreateTask(kTaskMotionWork | kTaskWork | kTaskSmallWork, 3, WingedGullExec);
    t->work->position = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 5; ++i) RunTaskList(3);
    EXPECT_EQ(t->work->mode, 3);
    // Five runs give a count of five, so the set-up run counts too.
    EXPECT_EQ(t->work->spareWord, 5);
    EXPECT_EQ(t->display, DrawWingedGull);
}

// Gives both player slots their own motion and player works. The global tables point into this
// fixture, so a test can read back the force that the box writes for either player.
class WindBoxTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        for (int s = 0; s < 2; ++s) {
            motion_[s] = MotionWork{};
            player_works_[s] = std::make_unique<PlayerWork>();
            PlayerMotionWorks[s] = &motion_[s];
            PlayerWorks[s] = player_works_[s].get();
        }
        // Starts player 0 outside: sizes are capped at 200, so an unturned box centred on x 0
        // reaches at most x 100.
        player_->work->position = {300.0f, 50.0f, 0.0f};
    }
    // Power travels in rotation.x and yaw in rotation.y, where 65536 is a full turn. The box is
    // centred on y 50.
    Task* box(float sx, float sy, float sz, int32_t power, int32_t yaw = 0) {
        Task* t = CreateTask(kTaskWork, 3, BeachWindBoxExec);
        t->work->position = {0.0f, 50.0f, 0.0f};
        t->work->scale = {sx, sy, sz};
        t->work->rotation.x = power;
        t->work->rotation.y = yaw;
        return t;
    }
    // One frame with player 0 at p and rising at vy; the lift asked for, or
    // -1 without a request.
    float frame(const Vec3& p, float vy = 0.0f) {
        player_->work->position = p;
        // Cleared first, so a pending request after the run can only come from this frame.
        player_->work->flags = 0;
        PlayerWorks[0]->localSpeed.y = vy;
        // Filled with a value that no test expects, so the zero x and z below prove that the box
        // writes the whole vector and not just y.
        PlayerMotion(PlayerMotionWorks[0])->force = {9.0f, 9.0f, 9.0f};
        RunTaskList(3);
        // A lift of 0 is still a request, which is why -1 marks the lack of one.
        if (!(player_->work->flags & kPlayerRequestPending)) return -1.0f;
        EXPECT_EQ(player_->work->subMode, 11);
        const Vec3 f = PlayerMotion(PlayerMotionWorks[0])->force;
        EXPECT_EQ(f.x, 0.0f);
        EXPECT_EQ(f.z, 0.0f);
        return f.y;
    }
    MotionWork motion_[2];
    std::unique_ptr<PlayerWork> player_works_[2];
};

TEST_F(WindBoxTest, ClampsSizesAndPower) {
    struct Case { float size; int32_t power; float size_after; int32_t power_after; };
    // Sizes are held to 10..200 and power to 1..8. 0x105 is far above 8 yet stays whole: its low
    // byte, 5, is within range.
    const Case cases[] = {{5.0f, 0, 10.0f, 1}, {300.0f, 12, 200.0f, 8}, {50.0f, 5, 50.0f, 5}, {50.0f, 0x105, 50.0f, 0x105}};
    for (const Case& c : cases) {
        Task* t = box(c.size, c.size, c.size, c.power);
        RunTaskList(3);
        EXPECT_EQ(t->work->scale.x, c.size_after);
        EXPECT_EQ(t->work->scale.y, c.size_after);
        EXPECT_EQ(t->work->scale.z, c.size_after);
        EXPECT_EQ(t->work->rotation.x, c.power_after) << c.power;
        FreeTask(t);
    }
}

// The lift is (power - rising speed) / 10. For power 8, a speed of -2 gives 1.0 and a speed of 3
// gives 0.5.
TEST_F(WindBoxTest, LiftsAfterTwoFramesByPowerLessRisingSpeed) {
    box(40.0f, 40.0f, 40.0f, 8);
    const Vec3 top = {0.0f, 70.0f, 0.0f}; // y + size y / 2 counts as inside
    // The first two frames inside do make a request, but with no lift.
    EXPECT_EQ(frame(top), 0.0f);
    EXPECT_EQ(frame(top), 0.0f);
    // The delay is over by this third frame, so the zero comes from the speed: (8 - 8) / 10.
    EXPECT_NEAR(frame(top, 8.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(frame(top, -2.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(frame(top, 3.0f), 0.5f, 1e-6f);
    // Just above the top: outside, no request, and the delay starts again.
    EXPECT_EQ(frame({0.0f, 70.01f, 0.0f}), -1.0f);
    EXPECT_EQ(frame(top), 0.0f);
    EXPECT_EQ(frame(top), 0.0f);
    EXPECT_GT(frame(top), 0.0f);
}

TEST_F(WindBoxTest, CounterStopsAt32) {
    Task* t = box(40.0f, 40.0f, 40.0f, 8);
    // The centre of the box keeps the player inside on all 40 frames, 8 more than the counter may
    // reach.
    for (int i = 0; i < 40; ++i) frame({0.0f, 50.0f, 0.0f});
    EXPECT_EQ(WindBoxCounter(t, 0), 32);
}

TEST_F(WindBoxTest, TurnedBoxUsesItsOwnSides) {
    // A long box (x 100) turned a quarter: its long side runs along z.
    box(100.0f, 40.0f, 20.0f, 4, 16384);
    struct Case { Vec3 p; bool inside; };
    // After the turn the box reaches 50 along z, 10 along x and 20 up and down, so y 29 is just
    // under its floor at 30. A point exactly on a side, such as z -50, is inside.
    const Case cases[] = {
        {{0.0f, 50.0f, 49.0f}, true}, {{0.0f, 50.0f, -50.0f}, true}, {{0.0f, 50.0f, 51.0f}, false},
        {{9.0f, 50.0f, 0.0f}, true}, {{11.0f, 50.0f, 0.0f}, false}, {{0.0f, 29.0f, 0.0f}, false},
    };
    // Testing for >= 0 lets one frame per point suffice, since the delay frames already return 0
    // for a player inside.
    for (const Case& c : cases) EXPECT_EQ(frame(c.p) >= 0.0f, c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
}

TEST_F(WindBoxTest, SecondPlayerIsLiftedAndAnEmptySlotKeepsItsCount) {
    Task* t = box(40.0f, 40.0f, 40.0f, 8);
    // Lives in list 1, which frame() does not run; the task only lends its work to slot 1.
    Task* second = CreateTask(kTaskWork, 1, NullFunction);
    PlayerTasks[1] = second;
    PlayerTaskWorks[1] = second->work;
    second->work->position = {0.0f, 50.0f, 0.0f};
    // Player 0 stays outside, so the return value is of no interest; the calls serve to run the
    // box three times for player 1.
    for (int i = 0; i < 3; ++i) frame({300.0f, 50.0f, 0.0f});
    EXPECT_EQ(WindBoxCounter(t, 0), 0);
    EXPECT_EQ(WindBoxCounter(t, 1), 3);
    EXPECT_EQ(second->work->subMode, 11);
    // The third frame is the first with lift: 8 / 10 with no rising speed.
    EXPECT_NEAR(PlayerMotion(PlayerMotionWorks[1])->force.y, 0.8f, 1e-6f);
    // An empty slot is skipped, so its count stays at 3, whereas a player who steps outside has
    // the count reset.
    PlayerTaskWorks[1] = nullptr;
    frame({300.0f, 50.0f, 0.0f});
    EXPECT_EQ(WindBoxCounter(t, 1), 3);
}

class WaterfallTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        InitLateDraw();
        for (int m = 0; m < kWaterfallMeshes; ++m) {
            for (int k = 0; k < kWaterfallUvPairs; ++k) {
                // U is the pair index and V also carries the mesh number: mesh 2, pair 5 holds 5
                // and 205. A mix-up of axis, pair or mesh then shows in the checks.
                uvs_[m][2 * k] = static_cast<int16_t>(k);
                uvs_[m][2 * k + 1] = static_cast<int16_t>(m * 100 + k);
            }
            meshes_[m] = ModelMesh{};
            meshes_[m].uvs = uvs_[m];
        }
        model_ = Model{};
        model_.meshes = meshes_;
        model_.meshCount = kWaterfallMeshes;
        GullData.waterfall = &model_;
    }
    void TearDown() override {
        // The global must let go of model_ before the fixture that owns it is destroyed.
        GullData.waterfall = nullptr;
        ReleaseLateDraw();
        StageObjectTest::TearDown();
    }
    int16_t uvs_[kWaterfallMeshes][kWaterfallUvPairs * 2];
    ModelMesh meshes_[kWaterfallMeshes];
    Model model_;
};

// The models queued this frame.
std::vector<const Model*> queuedModels() {
    std::vector<const Model*> out;
    for (int32_t b = 0; b < kLateBucketCount; ++b) {
        for (const LateDrawEntry* e = LateBucketFirst(b); e != nullptr; e = e->next) {
            // The kind is masked before comparing because it can hold other bits, and the downcast
            // is valid only for model entries.
            if ((e->kind & kLateKindMask) == kLateModel) out.push_back(static_cast<const LateModelEntry*>(e)->model);
        }
    }
    return out;
}

TEST_F(WaterfallTest, ScrollsACopyAndLeavesTheModel) {
    Task* t = CreateTask(kTaskWork, 3, WaterfallInit);
    // This first run only swaps in the working exec and display; it does not advance the counter.
    RunTaskList(3);
    EXPECT_EQ(t->exec, WaterfallExec);
    EXPECT_EQ(t->display, DrawWaterfall);
    // Twenty frames take the scroll past its wrap: 252 at f = 14, then 270 - 256 = 14 at f = 15.
    for (int f = 0; f < 20; ++f) {
        // Empties the queue, as entries from earlier frames would otherwise break the count of one
        // model per frame.
        ResetLateDraw();
        RunTaskList(3);
        // Drawn with the counter before this frame's step: f x 18 mod 256.
        const int16_t scroll = static_cast<int16_t>((18 * f) % 256);
        const std::vector<const Model*> queued = queuedModels();
        ASSERT_EQ(queued.size(), 1u) << f;
        const Model* copy = queued[0];
        ASSERT_NE(copy, &model_);
        ASSERT_EQ(copy->meshCount, kWaterfallMeshes);
        for (int m = 0; m < kWaterfallMeshes; ++m) {
            for (int k = 0; k < kWaterfallUvPairs; ++k) {
                ASSERT_EQ(copy->meshes[m].uvs[2 * k], k);
                // Only V moves. For mesh 2, pair 5 at f = 15 it is 205 - 14 = 191.
                ASSERT_EQ(copy->meshes[m].uvs[2 * k + 1], static_cast<int16_t>(m * 100 + k - scroll)) << f;
            }
        }
    }
    // The counter holds frames, not the scroll offset, so it does not wrap with it.
    EXPECT_EQ(t->work->spareWord, 20);
    // The shared model's coordinates are untouched.
    for (int m = 0; m < kWaterfallMeshes; ++m)
        for (int k = 0; k < kWaterfallUvPairs; ++k) ASSERT_EQ(uvs_[m][2 * k + 1], m * 100 + k);
}

} // namespace
