// The line of rings that the ruin's act-1 sequence starts through switch
// flag 3: laid ring by ring, without sparkles while the sequence runs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/task.h"
#include "objects/common/ring_line.h"
#include "objects/common/rings.h"
#include "objects/common/switches.h"
#include "player/player_slots.h"
#include "stages/vinecrypt/vinecrypt.h"
#include "tests/stages/vinecrypt_fixture.h"

namespace {

class RingLineTest : public VinecryptObjectTest {
protected:
    void SetUp() override {
        VinecryptObjectTest::SetUp();
        EnterAct(1);
        ResetSwitchFlags();
        VinecryptRingState = kRingWaiting;
        VinecryptRingCounter = 0;
        SetSplineFlag(1);
        player_->work->position = {7700.0f, 0.0f, 0.0f};
    }
    // As the placement manager makes it: parameters (length, rise, interval
    // less 20), the switch in rotation x.
    static Task* Line(Vec3 at, Vec3 parameters, int32_t yaw = 0, int32_t flag = kRingStartFlag) {
        Task* t = CreateTask(kTaskWork | kTaskMotionWork, 3, RingLineMain);
        t->work->position = at;
        t->work->rotation.x = flag;
        t->work->rotation.y = yaw;
        t->work->scale = parameters;
        return t;
    }
    static std::vector<Vec3> Rings(Task* line) {
        std::vector<Vec3> out;
        for (Task* c = line->firstChild; c != nullptr; c = c->next)
            if (c->exec == RingMain) out.push_back(c->work->position);
        return out;
    }
    // A pass of the act: its level task's sequence, then the objects.
    static void Pass() {
        VinecryptRingSequence();
        RunAllTasks();
    }
};

TEST_F(RingLineTest, TheSequenceStartsTheLineOnItsOnePassAndItLaysItsRingsWithoutSparkles) {
    Task* line = Line({7650.0f, 10.0f, 0.0f}, {100.0f, 0.0f, 0.0f});
    RunAllTasks();
    SetSwitchFlag(kRingArmFlag, 1);
    for (int i = 0; i < 5; ++i) Pass();
    EXPECT_TRUE(Rings(line).empty());
    player_->work->position.x = 7500.0f;
    Pass();
    EXPECT_EQ(line->work->mode, kRingLineLaying);
    EXPECT_EQ(RingLineSparkle, 0u);
    // 100 long at 20 apart: six rings, one every fourth pass.
    for (int i = 0; i < 4 * 7; ++i) Pass();
    const std::vector<Vec3> rings = Rings(line);
    ASSERT_EQ(rings.size(), 6u);
    float lo = 1e9f, hi = -1e9f;
    for (const Vec3& r : rings) {
        lo = std::fmin(lo, r.x);
        hi = std::fmax(hi, r.x);
        EXPECT_FLOAT_EQ(r.y, 10.0f);
    }
    EXPECT_FLOAT_EQ(lo, 7650.0f);
    EXPECT_FLOAT_EQ(hi, 7750.0f);
    EXPECT_EQ(line->work->mode, kRingLineStanding);
    player_->work->position.x = 7700.0f;
    // When the sequence ends the sparkles come back; the line has gone and
    // waits for its switch again.
    for (int i = 0; i < 700; ++i) Pass();
    EXPECT_EQ(RingLineSparkle, 1u);
    EXPECT_EQ(line->work->mode, kRingLineWaiting);
    EXPECT_TRUE(Rings(line).empty());
}

TEST_F(RingLineTest, ALineOfNoLengthLaysOneRingAndALongOneThirty) {
    const struct {
        Vec3 parameters;
        size_t rings;
    } cases[] = {{{0.0f, 0.0f, 0.0f}, 1}, {{300.0f, 0.0f, -18.0f}, 30}, {{30.0f, 40.0f, -10.0f}, 6}};
    player_->work->position = {0.0f, 0.0f, 100.0f};
    for (const auto& c : cases) {
        Task* line = Line({0.0f, 0.0f, 0.0f}, c.parameters, 0, 9);
        RunAllTasks();
        SetSwitchFlag(9, 1);
        for (int i = 0; i < 4 * 32; ++i) RunAllTasks();
        EXPECT_EQ(Rings(line).size(), c.rings) << c.parameters.x << " " << c.parameters.y;
        SetSwitchFlag(9, 0);
        DestroyTask(line);
    }
}

} // namespace
