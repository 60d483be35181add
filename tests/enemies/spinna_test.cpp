// The propeller drones: C's shock cycle, A's height band and B's swing in
// time with the global frame counter.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/frame.h"
#include "enemies/kinds/spinna.h"
#include "enemy_fixture.h"
#include "player/collision/collision_info.h"

namespace {

class Spinna : public EnemyCourse {
protected:
    void SetUp() override {
        Floor(-550, -550, 550, 550, 0);
        UseLand();
    }
    Task* Place(TaskFunc routine, Vec3 p, Vec3 params, int32_t rotX = 0, int32_t rotZ = 0) {
        Task* t = CreateTask(kTaskWork, 3, routine);
        t->work->position = p;
        t->work->scale = params;
        t->work->rotation.x = rotX;
        t->work->rotation.z = rotZ;
        RunTaskList(3);
        return t;
    }
    static EnemyWork* Work(Task* t) { return EnemyWorkOf(t); }
};

// The lightning shows from the start but its sphere stays off for the first
// shocking phase; then rests last 181 passes and shocks 121, sphere on.
TEST_F(Spinna, CShocksHarmlesslyAtFirstThenInCycles) {
    Player(0, {0, 0, 300});
    Task* t = Place(EnemySpinnaCInit, {0, 40, 0}, {0, 0, 0});
    ASSERT_EQ(t->work->mode, kSpinnaActive);
    struct Phase {
        uint8_t subMode;
        int passes;
        bool sphereOn;
    };
    std::vector<Phase> phases;
    for (int i = 0; i < 700; ++i) {
        RunTaskList(3);
        const bool on = (t->work->collision->entries[2].flags & kEntryDisabled) == 0;
        if (phases.empty() || phases.back().subMode != t->work->subMode) {
            phases.push_back({t->work->subMode, 0, on});
        }
        ++phases.back().passes;
        EXPECT_EQ(on, phases.back().sphereOn) << "pass " << i;
    }
    ASSERT_GE(phases.size(), 4u);
    EXPECT_EQ(phases[0].subMode, kSpinnaShocking);
    EXPECT_EQ(phases[0].passes, 121);
    EXPECT_FALSE(phases[0].sphereOn);
    EXPECT_EQ(phases[1].passes, 181);
    EXPECT_FALSE(phases[1].sphereOn);
    EXPECT_EQ(phases[2].subMode, kSpinnaShocking);
    EXPECT_EQ(phases[2].passes, 121);
    EXPECT_TRUE(phases[2].sphereOn);
    EXPECT_EQ(phases[3].passes, 181);
}

// A patrolling drone follows the player's height only within 20 of home.
TEST_F(Spinna, AKeepsWithinTwentyOfItsHomeHeight) {
    TaskWork* p = Player(0, {0, 200, 60});
    Task* t = Place(EnemySpinnaAInit, {0, 40, 0}, {300, 0, 0});
    float highest = 0.0f;
    for (int i = 0; i < 300; ++i) {
        p->position = {t->work->position.x, 200, t->work->position.z + 60};  // stays high above it
        RunTaskList(3);
        highest = std::max(highest, t->work->position.y);
    }
    EXPECT_FLOAT_EQ(Work(t)->spinna.cruiseHeight, 60.0f);
    EXPECT_LE(highest, 60.0f + 1.6f);
    EXPECT_GT(highest, 58.0f);
}

// Two B drones of the same phase and speed swing in step, however far apart
// they were placed in time: the swing follows the global frame counter.
TEST_F(Spinna, BSwingsInTimeWithTheFrameCounter) {
    Player(0, {0, 0, 100});
    FrameCount = 1000;
    Task* a = Place(EnemySpinnaBInit, {0, 40, 0}, {30, 0, 0}, 0x1000, 0x0300);
    for (int i = 0; i < 37; ++i) {
        ++FrameCount;
        RunTaskList(3);
    }
    Task* b = Place(EnemySpinnaBInit, {0, 40, 50}, {30, 0, 0}, 0x1000, 0x0300);
    for (int i = 0; i < 20; ++i) {
        ++FrameCount;
        RunTaskList(3);
        EXPECT_FLOAT_EQ(a->work->position.x, b->work->position.x);
        const float expected = 30.0f * kvSin(0x03 * static_cast<int32_t>(FrameCount) + 0x1000);
        EXPECT_FLOAT_EQ(a->work->position.x, expected);
    }
    FrameCount = 0;
}

// The swing speed is the placement's word shifted logically, so a negative
// speed byte gives a huge step; the angle arithmetic wraps at 32 bits and
// only its low 16 bits turn the drone, late in a session as early.
TEST_F(Spinna, SwingAnglesWrapAtThirtyTwoBits) {
    struct Case {
        uint32_t rotationZ;
        uint32_t frame;
    } const cases[] = {
        {0xFFFFFE05u, 1000u},       // speed byte -2
        {0x12345605u, 200000u},     // speed x frames passes 2^31
        {0x00000305u, 0x7FFFFF00u}, // a small speed very late
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.rotationZ << " at " << c.frame);
        DestroyAllTasks();
        ClearPlayerSlotTables();
        Player(0, {0, 0, 300});
        const uint32_t step = c.rotationZ >> 8;
        const uint32_t phase = 0x1000;
        FrameCount = c.frame;
        Task* b = Place(EnemySpinnaBInit, {0, 40, 0}, {30, 0, 0}, static_cast<int32_t>(phase),
                        static_cast<int32_t>(c.rotationZ));
        Task* d = Place(EnemySpinnaCInit, {0, 40, 50}, {30, 0, 0}, static_cast<int32_t>(phase),
                        static_cast<int32_t>(c.rotationZ));
        ASSERT_EQ(Work(b)->spinna.huntTargetId, 5);
        for (uint32_t k = 0; k < 4; ++k) {
            ++FrameCount;
            RunTaskList(3);
            const auto angle = [](uint32_t a) { return static_cast<int32_t>(a); };
            EXPECT_FLOAT_EQ(b->work->position.x, 30.0f * kvSin(angle(step * static_cast<uint32_t>(FrameCount) + phase)));
            EXPECT_FLOAT_EQ(d->work->position.x, 30.0f * kvSin(angle(step * c.frame + phase + k * step)));
        }
    }
    FrameCount = 0;
}

} // namespace
