// The snake: its circle radius and the lead point's pace, the chain's
// spacing, and the blasts that run outward from a struck segment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "enemies/kinds/hevy.h"
#include "enemy_fixture.h"
#include "player/collision/collision_info.h"

namespace {

class Hevy : public EnemyCourse {
protected:
    void SetUp() override {
        UseCreatureLevel();
        Floor(-550, -550, 550, 550, 0);
        UseLand();
        Player(0, {0, 0, 250});
    }

    Task* Place(Vec3 p, float radius, int32_t yaw = 0) {
        Task* t = CreateTask(kTaskWork, 3, EnemyHevyExec);
        t->work->position = p;
        t->work->rotation.y = yaw;
        t->work->scale = {0.0f, 0.0f, radius};
        RunTaskList(3);  // the snake's set-up
        RunTaskList(3);  // the segments' set-up
        return t;
    }

    static Task* Segment(Task* snake, int n) {
        for (Task* s = snake->firstChild; s != nullptr; s = s->next) {
            if (s->work->subMode == n) return s;
        }
        return nullptr;
    }

    static float Horizontal(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
    static float Distance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }
};

// The radius is held to 60..150, and the lead point covers about 0.7 units
// a frame whatever the radius.
TEST_F(Hevy, RadiusIsClampedAndTheLeadKeepsItsPace) {
    struct Case {
        float placed, used;
    } const cases[] = {{20.0f, 60.0f}, {100.0f, 100.0f}, {400.0f, 150.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placed);
        DestroyAllTasks();
        Player(0, {0, 0, 250});
        Task* t = Place({0, 20, 0}, c.placed);
        Task* lead = Segment(t, 0);
        ASSERT_NE(lead, nullptr);
        EXPECT_FLOAT_EQ(t->work->scale.z, c.used);
        const Vec3 before = lead->work->position;
        EXPECT_NEAR(Horizontal(before, t->work->position), c.used, 1e-3f);
        RunTaskList(3);
        EXPECT_NEAR(Horizontal(lead->work->position, before), 0.7f, 0.01f);
        EXPECT_NEAR(Horizontal(lead->work->position, t->work->position), c.used, 1e-3f);
    }
}

// Each segment follows the one in front at its own spacing.
TEST_F(Hevy, SegmentsFollowAtTheirSpacing) {
    Task* t = Place({0, 20, 0}, 100.0f);
    for (int i = 0; i < 5; ++i) RunTaskList(3);
    const float spacing[kHevySegments] = {0, 1.0f, 5.0f, 6.0f, 11.0f, 11.0f, 11.0f, 11.0f, 11.0f, 15.5f, 7.8f};
    for (int n = 1; n < kHevySegments; ++n) {
        SCOPED_TRACE(n);
        EXPECT_NEAR(Distance(Segment(t, n)->work->position, Segment(t, n - 1)->work->position), spacing[n], 1e-3f);
    }
}

// Past its limit the event counter either starts a roll at the lead point
// (15 percent a frame) or sends a wave of puffs down segments 1-9, each 6
// frames after the one in front, and starts counting again.
TEST_F(Hevy, EventsRollTheLeadOrSendAPuffWave) {
    Task* t = Place({0, 20, 0}, 100.0f);
    t->work->scale.x = t->work->scale.y + 1.0f;
    int frames = 0;
    while (t->work->scale.x > t->work->scale.y && frames < 200) {
        RunTaskList(3);
        ++frames;
    }
    ASSERT_LT(frames, 200);
    EXPECT_FLOAT_EQ(t->work->scale.x, 1.0f);
    EXPECT_GE(t->work->scale.y, 60.0f);
    EXPECT_LT(t->work->scale.y, 260.0f);
    for (int n = 1; n < kHevySegments; ++n) {
        SCOPED_TRACE(n);
        const TaskWork* seg = Segment(t, n)->work;
        EXPECT_EQ(seg->workBytesB[0], n <= 9 ? 1 : 0);  // puffing
        if (n <= 9) EXPECT_EQ(seg->spareWord, 6 * (n - 1));
    }
    // The frames before the wave could only roll the lead point.
    EXPECT_EQ(Segment(t, 0)->work->workBytesB[1] != 0 || Segment(t, 0)->work->rotation.x != 0, frames > 1);
}

// A struck segment blows up on the next frame and every other one 3 frames
// for each place it lies away; eleven blasts, one creature, and the snake is
// gone. A strike by something that is no player leaves the dead flag clear.
TEST_F(Hevy, BlastsRunOutwardFromTheStruckSegment) {
    for (const int struck : {10, 5, 0}) {
        SCOPED_TRACE(struck);
        DestroyAllTasks();
        Player(0, {0, 0, 250});
        Task* t = Place({0, 20, 0}, 100.0f);
        const int creatures = CreatureTasks();
        Segment(t, struck)->work->flags |= kWorkDamaged;
        int blastFrame[kHevySegments];
        std::fill(std::begin(blastFrame), std::end(blastFrame), -1);
        int frame = 0;
        for (; frame < 60 && t->work->mode != kHevyFinished; ++frame) {
            RunTaskList(3);
            for (int n = 0; n < kHevySegments; ++n) {
                if (blastFrame[n] < 0 && Segment(t, n)->work->mode == kSegmentGone) blastFrame[n] = frame;
            }
        }
        if (struck != 0) {  // the lead point takes no hits itself
            for (int n = 0; n < kHevySegments; ++n) {
                SCOPED_TRACE(n);
                EXPECT_EQ(blastFrame[n] - blastFrame[struck], 3 * std::abs(n - struck));
            }
            EXPECT_EQ(blastFrame[struck], 1);
        }
        EXPECT_EQ(t->work->subMode, struck != 0 ? kHevySegments : 0);
        if (struck == 0) continue;
        EXPECT_EQ(CreatureTasks(), creatures + 1);
        EXPECT_FALSE(EnemyWorkOf(t)->flags & kEnemyDead);
        RunTaskList(3);
        RunTaskList(3);
        EXPECT_FALSE(IsTaskLive(t) && t->exec == EnemyHevyExec);
    }
}

// A player's strike blows it up too and marks the snake dead.
TEST_F(Hevy, PlayerStrikeMarksTheSnakeDead) {
    Task* t = Place({0, 20, 0}, 100.0f);
    RunTaskList(3);
    StrikeWithPlayer0(Segment(t, 10));
    RunTaskList(3);
    EXPECT_TRUE(EnemyWorkOf(t)->flags & kEnemyDead);
    RunTaskList(3);
    EXPECT_EQ(t->work->mode, kHevyBlowingUp);
}

} // namespace
