// The ruin's self-timed traps: spike stands that go out together, the
// endless gate, the burning bow's bursts, the rising boxes and the spiked
// drum with its horns.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/task.h"
#include "frontend/hud/counters.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/vinecrypt/rising_boxes.h"
#include "stages/vinecrypt/traps.h"
#include "tests/stages/vinecrypt_fixture.h"

namespace {

class RuinTrapTest : public VinecryptObjectTest {
protected:
    void SetUp() override {
        VinecryptObjectTest::SetUp();
        EnterAct(0);
        SpikeTrigger = 0;
        SpikeLastTick = 0;
        player_->work->position = {0.0f, 0.0f, 250.0f};
    }
    static Task* Placed(TaskFunc main, Vec3 at, Vec3 parameters = {}, int32_t yaw = 0) {
        Task* t = CreateTask(kTaskWork, 3, main);
        t->work->position = at;
        t->work->rotation.y = yaw;
        t->work->scale = parameters;
        return t;
    }
    // One logic pass of play: the stage's tick moves on, every task runs.
    static void Pass() {
        UpdateStageTimer();
        RunAllTasks();
    }
    static std::vector<Task*> Running(TaskFunc exec) {
        std::vector<Task*> out;
        for (Task* head : TaskListHeads)
            for (Task* t = head; t != nullptr; t = t->next)
                if (t->exec == exec) out.push_back(t);
        return out;
    }
};

TEST_F(RuinTrapTest, ApproachingOneSpikeStandSendsEveryWaitingStandOutOnTheSamePass) {
    // One stand runs before the approached one, one after it; all three
    // hang 40 up and go down (negative speed and limit).
    const Vec3 params{-20.0f, -2.0f, 0.0f};
    Task* before = Placed(SpikeStandUDMain, {-300.0f, 40.0f, 0.0f}, params);
    Task* near = Placed(SpikeStandUDMain, {0.0f, 40.0f, 0.0f}, params);
    Task* after = Placed(SpikeStandDMain, {300.0f, 40.0f, 0.0f}, params);
    Pass();
    Pass();
    for (Task* t : {before, near, after}) EXPECT_EQ(t->work->mode, kSpikeWaiting);
    player_->work->position = {0.0f, 0.0f, 0.0f};
    std::vector<int> outAt(3, -1);
    for (int pass = 0; pass < 6; ++pass) {
        Pass();
        const Task* stands[3] = {before, near, after};
        for (int i = 0; i < 3; ++i)
            if (outAt[i] < 0 && stands[i]->work->position.y < 40.0f) outAt[i] = pass;
    }
    EXPECT_GE(outAt[0], 0);
    EXPECT_EQ(outAt[1], outAt[0]);
    EXPECT_EQ(outAt[2], outAt[0]);
}

TEST_F(RuinTrapTest, AStandGoesOutUntilPastItsLimitThenReturnsHomeOrStaysOut) {
    player_->work->position = {0.0f, 0.0f, 0.0f};
    Task* ud = Placed(SpikeStandUDMain, {0.0f, 40.0f, 0.0f}, {-20.0f, -2.0f, 0.0f});
    Task* d = Placed(SpikeStandDMain, {20.0f, 40.0f, 0.0f}, {-20.0f, -2.0f, 0.0f});
    // A positive speed and limit: past the limit after one step, it holds there.
    Task* up = Placed(SpikeStandUDMain, {-20.0f, 40.0f, 0.0f}, {20.0f, 2.0f, 0.0f});
    float lowest = 40.0f;
    for (int pass = 0; pass < 30; ++pass) {
        Pass();
        lowest = std::fmin(lowest, ud->work->position.y);
    }
    // Down 2 a pass until the travelled amount is below -20: 11 steps.
    EXPECT_FLOAT_EQ(lowest, 40.0f - 22.0f);
    EXPECT_FLOAT_EQ(up->work->position.y, 42.0f);
    EXPECT_EQ(ud->work->mode, kSpikeHolding);
    for (int pass = 0; pass < 200 && ud->work->mode != kSpikeResting; ++pass) Pass();
    EXPECT_EQ(ud->work->mode, kSpikeResting);
    EXPECT_EQ(ud->work->position.y, 40.0f);
    EXPECT_EQ(d->work->mode, kSpikeStaysOut);
    EXPECT_FLOAT_EQ(d->work->position.y, 18.0f);
    // The body hurts nothing; the spikes below it do.
    const CollisionEntry* spikes = GetCollisionEntry(ud->work, 1);
    ASSERT_NE(spikes, nullptr);
    EXPECT_EQ(spikes->damage & kDamageAttackMask, 3);
    EXPECT_EQ(GetCollisionEntry(ud->work, 0)->damage & kDamageAttackMask, 0);
}

TEST_F(RuinTrapTest, TheGateRisesFortyFiveAndLowersHomeForEver) {
    Task* gate = Placed(MovingGateMain, {0.0f, 100.0f, 0.0f});
    std::vector<float> ys;
    for (int pass = 0; pass < 400; ++pass) {
        Pass();
        ys.push_back(gate->work->position.y);
    }
    float top = 100.0f, bottom = 100.0f;
    int homeVisits = 0;
    for (size_t i = 1; i < ys.size(); ++i) {
        top = std::fmax(top, ys[i]);
        bottom = std::fmin(bottom, ys[i]);
        EXPECT_LE(std::fabs(ys[i] - ys[i - 1]), 1.0f);
        homeVisits += ys[i] == 100.0f && ys[i - 1] != 100.0f;
    }
    EXPECT_EQ(top, 145.0f);
    EXPECT_EQ(bottom, 100.0f);
    EXPECT_GE(homeVisits, 3);
}

TEST_F(RuinTrapTest, TheBowShootsItsBurstThirtySixPassesApartAlongItsYawAndWaitsAgain) {
    Placed(BurningBowMain, {0.0f, 10.0f, 0.0f}, {20.0f, 10.0f, 2.0f}, 0x4000);
    std::vector<int> shots;
    size_t seen = 0;
    for (int pass = 0; pass < 260; ++pass) {
        Pass();
        const std::vector<Task*> arrows = Running(BurningArrowExec);
        if (arrows.size() > seen) shots.push_back(pass);
        seen = arrows.size();
    }
    ASSERT_GE(shots.size(), 3u);
    // Two arrows a burst, 36 passes apart; the next burst waits for the
    // bow's timing (10 passes) and a full shot count again.
    EXPECT_EQ(shots[1] - shots[0], 36);
    EXPECT_EQ(shots[2] - shots[1], 36 + 10 + 36);
    // An arrow flies one unit a pass along the bow's yaw and is gone after
    // its life of 20 passes.
    Task* arrow = nullptr;
    for (int pass = 0; pass < 300 && arrow == nullptr; ++pass) {
        Pass();
        const std::vector<Task*> arrows = Running(BurningArrowExec);
        if (!arrows.empty()) arrow = arrows.back();
    }
    ASSERT_NE(arrow, nullptr);
    Pass();
    const Vec3 a = arrow->work->position;
    Pass();
    const Vec3 b = arrow->work->position;
    EXPECT_NEAR(b.x - a.x, 1.0f, 1e-4f);
    EXPECT_NEAR(b.z - a.z, 0.0f, 1e-4f);
    for (int pass = 0; pass < 25; ++pass) Pass();
    EXPECT_TRUE(Running(BurningArrowExec).empty());
}

TEST_F(RuinTrapTest, ABowWithNoArrowsABurstNeverShoots) {
    Placed(BurningBowMain, {0.0f, 10.0f, 0.0f}, {20.0f, 0.0f, 0.0f});
    for (int pass = 0; pass < 300; ++pass) Pass();
    EXPECT_TRUE(Running(BurningArrowExec).empty());
}

TEST_F(RuinTrapTest, RisingBoxesRiseTwentyInTheirFirstNinetyOnePassesAndRestTheOtherHundredSeventyNine) {
    player_->work->position = {0.0f, 0.0f, 0.0f};
    Task* box = Placed(RisingBoxMain, {0.0f, 0.0f, 0.0f});
    Task* hurt = Placed(RisingDamageBoxMain, {50.0f, 0.0f, 0.0f});
    Pass(); // set-up
    std::vector<float> h;
    std::vector<int> damage;
    for (int pass = 0; pass < 540; ++pass) {
        Pass();
        h.push_back(box->work->scale.y);
        damage.push_back(GetCollisionEntry(hurt->work, 0)->damage & kDamageAttackMask);
        EXPECT_FLOAT_EQ(GetCollisionEntry(box->work, 0)->b, kBoxBaseHeight + box->work->scale.y);
    }
    // One cycle is 270 passes: the same heights again.
    for (int i = 0; i < 270; ++i) EXPECT_EQ(h[i], h[i + 270]) << i;
    float peak = 0.0f;
    for (int i = 0; i < 270; ++i) peak = std::fmax(peak, h[i]);
    EXPECT_FLOAT_EQ(peak, 20.0f);
    EXPECT_FLOAT_EQ(h[44], RiseHeight(90)); // counter 2 x 45
    for (int i = 91; i < 270; ++i) EXPECT_EQ(h[i], 0.0f) << i;
    // The damaging box hurts from its first pass while it moves, not at rest.
    EXPECT_EQ(damage[0], 2);
    EXPECT_EQ(damage[89], 2);
    EXPECT_EQ(damage[120], 0);
    EXPECT_EQ(damage[270], 2);
}

TEST_F(RuinTrapTest, TheDrumTurnsWithTwoRingsOfHornsAndStandsOnItsLandNode) {
    Task* drum = Placed(SpikedDrumMain, {0.0f, 100.0f, 0.0f}, {0.0f, 3.2f, 0.0f});
    Pass();
    // 3.2 horns a ring round up to four, a quarter turn apart; ring 1, 52
    // out along the axis, is a quarter turn ahead of ring 2, 152 out.
    int ring1 = 0, ring2 = 0;
    std::vector<Task*> horns;
    for (Task* c = drum->firstChild; c != nullptr; c = c->next) {
        horns.push_back(c);
        const TaskWork* hw = c->work;
        const int i = hw->flags & 0xFF;
        const bool first = hw->position.x == kDrumRing1;
        EXPECT_TRUE(first || hw->position.x == kDrumRing2);
        (first ? ring1 : ring2) += 1;
        EXPECT_EQ(hw->rotation.x, (i + (first ? 1 : 0)) * 0x4000) << "horn " << i;
    }
    EXPECT_EQ(ring1, 4);
    EXPECT_EQ(ring2, 4);
    const auto* node = static_cast<const ObjectNode*>(drum->work->objectPtr);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->model, RisingBoxes.drumLand->model);
    const int32_t spin = drum->work->rotation.x;
    Pass();
    EXPECT_EQ(drum->work->rotation.x - spin, kDrumSpin);
    EXPECT_EQ(node->rotation[0], spin);
    // A chosen horn goes out: somewhere on the drum a horn is out within a
    // cycle.
    float most = 0.0f;
    for (int pass = 0; pass < 200; ++pass) {
        Pass();
        for (Task* h : horns) most = std::fmax(most, h->work->scale.y);
    }
    EXPECT_GT(most, 19.0f);
    DestroyTask(drum);
    // Its land node went back to the pool.
    ObjectNode* again = AllocDynamicObject();
    EXPECT_EQ(again, node);
    FreeDynamicObject(again);
}

TEST_F(RuinTrapTest, ADrumWithNoLandNodeLeftStillTurnsAndIsDrawnButIsNotLand) {
    RecordedView view;
    std::vector<ObjectNode*> taken;
    while (ObjectNode* n = AllocDynamicObject()) taken.push_back(n);
    Task* drum = Placed(SpikedDrumMain, {0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, -1.0f});
    Pass();
    const int32_t spin = drum->work->rotation.x;
    Pass();
    view.Clear();
    Pass();
    EXPECT_GT(view.Draws(), 0);
    EXPECT_EQ(drum->work->objectPtr, nullptr);
    // A negative turning parameter turns it backwards.
    EXPECT_EQ(drum->work->rotation.x - spin, -2 * kDrumSpin);
    DestroyTask(drum);
    for (ObjectNode* n : taken) FreeDynamicObject(n);
}

} // namespace
