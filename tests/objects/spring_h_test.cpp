// The sideways spring: players who touch its plate are put in front of it
// and thrown along its facing turned half round; it wobbles 120 passes
// before it takes a touch again and its sound has a cool-down of 10 passes.
#include <cmath>

#include "launcher_fixture.h"
#include "objects/common/spring_h.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/check_pass.h"
#include "player/player_requests.h"

namespace {

using objtest::LauncherTest;

constexpr int32_t kSpringSound = 9;

class SpringHTest : public LauncherTest {
protected:
    // As the placement manager makes it: parameters (width, added speed, 0).
    Task* Spring(Vec3 at, int32_t yaw, Vec3 parameters, int32_t pitch = 0) {
        Task* t = CreateTask(kTaskWork, 3, SpringHMain);
        t->work->position = at;
        t->work->rotation = {pitch, yaw, 0};
        t->work->scale = parameters;
        RunTaskList(3);
        return t;
    }
    // One pass as the game runs it: the players register, the objects run,
    // then the collision check pass; the objects read its hits next pass.
    void Pass(std::initializer_list<TaskWork*> players) {
        for (TaskWork* p : players) RegisterCollision(p);
        RunTaskList(3);
        RunCollisionChecks();
    }
    static int SpringSounds() { return QueuedSounds(kSpringSound); }
};

TEST_F(SpringHTest, TwoPlayersTouchingInOnePassAreBothThrownAndNoneWhileItBounces) {
    // The plate's touch is a capsule 5 up and 5 in front of the spring.
    TaskWork* p0 = AddPlayer(0, 0, {-2.0f, 5.0f, 5.0f});
    TaskWork* p1 = AddPlayer(1, 0, {2.0f, 5.0f, 5.0f});
    Task* s = Spring({0, 0, 0}, 0, {0.0f, 2.0f, 0.0f});
    Pass({p0, p1});
    Pass({p0, p1});
    EXPECT_EQ(p0->subMode, kRequestLaunchDirected);
    EXPECT_EQ(p1->subMode, kRequestLaunchDirected);
    EXPECT_EQ(s->work->mode, kSpringHBouncing);
    EXPECT_EQ(SpringSounds(), 1) << "one sound for the two throws";
    // Touched again while it bounces: no throw.
    for (int slot = 0; slot < 2; ++slot) {
        TaskWork* p = slot == 0 ? p0 : p1;
        p->subMode = 0;
        p->flags &= static_cast<uint16_t>(~kPlayerRequestPending);
        SetPlayerPosition(slot, slot == 0 ? -2.0f : 2.0f, 5.0f, 5.0f);
    }
    int passes = 0;
    while (s->work->mode == kSpringHBouncing && passes < 200) {
        Pass({p0, p1});
        EXPECT_EQ(p0->subMode, 0) << passes;
        EXPECT_EQ(p1->subMode, 0) << passes;
        ++passes;
    }
    // 120 passes of wobble, then it is back and takes the touch.
    EXPECT_EQ(passes, kSpringHBouncePasses);
    EXPECT_EQ(s->work->scale.z, 0.0f);
    Pass({p0, p1});
    Pass({p0, p1});
    EXPECT_EQ(p0->subMode, kRequestLaunchDirected);
}

TEST_F(SpringHTest, ItsSoundPlaysAtMostOnceInTenPasses) {
    TaskWork* p = AddPlayer(0, 0, {0.0f, 5.0f, 5.0f});
    Task* s = Spring({0, 0, 0}, 0, {0.0f, 0.0f, 0.0f});
    SpringHLaunch(s->work, 0);
    EXPECT_EQ(SpringSounds(), 1);
    for (int i = 0; i < 9; ++i) Pass({p});
    for (SoundEffectSlot& slot : SoundEffectSlots) slot.sound = -1;
    // Nine passes on: a second throw is silent.
    SpringHLaunch(s->work, 0);
    EXPECT_EQ(SpringSounds(), 0);
    Pass({p});
    SpringHLaunch(s->work, 0);
    EXPECT_EQ(SpringSounds(), 1);
}

TEST_F(SpringHTest, ThePlayerIsPutEightInFrontKeepingHisPlaceAlongThePlateAndThrownAwayFromIt) {
    struct Case {
        int32_t yaw;
        float side;      // the player's offset along the plate
        int32_t pitch;   // a spring on a wall turned up a quarter
    };
    const Case cases[] = {{0, 0.0f, 0}, {16384, 3.0f, 0}, {8192, -4.0f, 16384}, {-20000, 2.5f, 16384}};
    for (const Case& c : cases) {
        const float cs = kvCos(c.yaw), sn = kvSin(c.yaw);
        // Along the plate is (cos, -sin); its front (sin, cos).
        const Vec3 at{100.0f, 0.0f, -50.0f};
        TaskWork* p = AddPlayer(0, 0, {at.x + cs * c.side + sn * 3.0f, 7.0f, at.z - sn * c.side + cs * 3.0f});
        Task* s = Spring(at, c.yaw, {0.0f, 4.0f, 0.0f}, c.pitch);
        SpringHLaunch(s->work, 0);
        EXPECT_NEAR(p->position.x, at.x + cs * c.side + 8.0f * sn, 1e-3f) << c.yaw;
        EXPECT_NEAR(p->position.z, at.z - sn * c.side + 8.0f * cs, 1e-3f) << c.yaw;
        EXPECT_FLOAT_EQ(p->position.y, 7.0f);
        EXPECT_EQ(p->subMode, kRequestLaunchDirected);
        EXPECT_EQ(PlayerWorks[0]->noControlFrames, 30);
        EXPECT_FLOAT_EQ(PlayerWorks[0]->localSpeed.y, 9.0f);
        // The throw: 5 + the added speed along the player's up, which the
        // spring's angles turn. On the ground straight up; on a wall
        // (turned up a quarter) level. The player's heading is the spring's
        // yaw turned half round (the players keep a heading h as 16384 - h).
        const Vec3 v = MotionOf(0)->velocity;
        const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        ASSERT_NEAR(speed, 9.0f, 1e-3f);
        EXPECT_NEAR(v.y, c.pitch == 16384 ? 0.0f : speed, 1e-3f) << c.yaw;
        EXPECT_EQ(static_cast<uint16_t>(16384 - p->rotation.y), static_cast<uint16_t>(c.yaw + 32768)) << c.yaw;
        EXPECT_EQ(p->rotation.x, c.pitch);
        DestroyAllTasks();
        ClearPlayerSlotTables();
    }
}

TEST_F(SpringHTest, AWideSpringWidensItsTouch) {
    Task* narrow = Spring({0, 0, 0}, 0, {0.0f, 0.0f, 0.0f});
    Task* wide = Spring({0, 0, 0}, 0, {2.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(narrow->work->collision->entries[0].b, 20.0f);
    EXPECT_FLOAT_EQ(wide->work->collision->entries[0].b, 40.0f);
    EXPECT_FLOAT_EQ(wide->work->collision->radius, 56.0f);
    // The touch runs along the spring's own up; a player 35 along it
    // touches only the wide one.
    TaskWork* p = AddPlayer(0, 0, {0.0f, 40.0f, 5.0f});
    Pass({p});
    Pass({p});
    EXPECT_EQ(narrow->work->mode, kSpringHIdle);
    EXPECT_EQ(wide->work->mode, kSpringHBouncing);
}

} // namespace
