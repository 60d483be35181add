// The launch lift: one robot at a time, the robot's aim and fire, and the
// missiles' burst and blast.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "enemies/kinds/aclift.h"
#include "enemy_fixture.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"

namespace {

class Aclift : public EnemyCourse {
protected:
    void SetUp() override {
        Floor(-550, -550, 550, 550, 0);
        UseLand();
    }

    static void Pass() {
        for (int list = 0; list < kTaskOrdinaryLists; ++list) RunTaskList(list);
        ClearNearbyTargetLists();
        RunCollisionChecks();
        UpdateGroundCollisionCache();
    }

    static int Robots(Task* hatch) {
        int n = 0;
        for (Task* c = hatch->firstChild; c != nullptr; c = c->next) n += c->exec == JetRobotExec ? 1 : 0;
        return n;
    }

    static EnemyWork* Work(Task* t) { return EnemyWorkOf(t); }

    // A jet robot at p whose two missiles have been set up in their pods.
    static Task* RobotWithMissiles(Vec3 p) {
        Task* r = CreateTask(kTaskWork, 3, JetRobotInit);
        r->work->position = p;
        RunTaskList(3);
        RunTaskList(3);  // the missiles' set-up
        return r;
    }
};

// The hatch opens, raises, shows, lowers and closes for its robot, and
// while that robot flies on it launches no second one.
TEST_F(Aclift, HatchLaunchesOneRobotAtATime) {
    Player(0, {300, 0, 0});
    Task* hatch = CreateTask(kTaskWork, 3, EnemyAcliftInit);
    hatch->work->position = {0, 0, 0};
    hatch->work->scale = {0, 0, 0};  // the rising-yaw curve keeps it near
    Pass();
    ASSERT_EQ(hatch->exec, AcliftExec);
    EXPECT_FLOAT_EQ(hatch->work->scale.y, -40.0f);
    std::vector<int> modes{hatch->work->mode};
    int maxRobots = 0;
    bool released = false;
    Task* robot = nullptr;
    for (int i = 0; i < 600; ++i) {
        Pass();
        if (modes.empty() || modes.back() != hatch->work->mode) modes.push_back(hatch->work->mode);
        maxRobots = std::max(maxRobots, Robots(hatch));
        if (robot == nullptr) robot = hatch->firstChild;
        ASSERT_TRUE(robot == nullptr || IsTaskLive(robot));
        if (robot != nullptr && robot->work->mode >= kJetClimbing) released = true;
    }
    const std::vector<int> cycle{kAcliftWaiting, kAcliftOpening, kAcliftRaising, kAcliftShowing, kAcliftLowering,
                                 kAcliftClosing, kAcliftWaiting};
    EXPECT_EQ(modes, cycle);
    EXPECT_TRUE(released);
    EXPECT_EQ(maxRobots, 1);
    ASSERT_NE(robot, nullptr);
    EXPECT_EQ(hatch->firstChild, robot);  // still out: nothing new
    EXPECT_GE(robot->work->mode, kJetCurveRising);
    EXPECT_FLOAT_EQ(hatch->work->scale.x, 0.0f);
}

// The robot fires once it faces player 0 within 30 degrees; one that climbs
// 150 above its home first gives up without firing.
TEST_F(Aclift, AimEndsByFacingOrByHeight) {
    struct Case {
        Vec3 player;
        float height;
        int8_t mode;
        bool fires;
    } const cases[] = {
        {{200, 0, 0}, 50.0f, kJetDeparting, true},
        {{-200, 0, 0}, 160.0f, kJetDeparting, false},
        {{-200, 0, 0}, 50.0f, kJetAiming, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player.x);
        DestroyAllTasks();
        ClearPlayerSlotTables();
        Player(0, c.player);
        Task* r = CreateTask(kTaskWork, 3, JetRobotInit);
        r->work->position = {0, 0, 0};
        r->work->rotation.y = 0;  // facing +x
        RunTaskList(3);
        ASSERT_EQ(r->exec, JetRobotExec);
        r->work->mode = kJetAiming;
        r->work->position.y = c.height;
        RunTaskList(3);
        EXPECT_EQ(r->work->mode, c.mode);
        EXPECT_EQ(bool(r->work->flags & kJetFire), c.fires);
    }
}

// A fired missile steers at a marker that trails the player on the ground:
// a player who walks on after the launch is followed, not the spot where he
// stood when it fired.
TEST_F(Aclift, MissilesFollowAPlayerWhoMovesOn) {
    TaskWork* p = Player(0, {150, 0, 150});
    Task* r = RobotWithMissiles({0, 30, 0});
    Task* missile = r->firstChild;
    ASSERT_NE(missile, nullptr);
    r->work->mode = kJetAiming;
    for (int i = 0; i < 60 && missile->work->mode != kMissileFlying; ++i) Pass();
    ASSERT_EQ(missile->work->mode, kMissileFlying);
    const Vec3 launch = Work(missile)->targetPos;
    int samples = 0;
    float farthest = 0.0f;
    for (int i = 0; i < 60 && missile->work->mode == kMissileFlying; ++i) {
        p->position.x -= 2.0f;  // walks off along -x
        Pass();
        if (launch.x - p->position.x < 20.0f || missile->work->mode != kMissileFlying) continue;
        const Vec3& t = Work(missile)->targetPos;
        const float dx = t.x - p->position.x, dz = t.z - p->position.z;
        farthest = std::max(farthest, std::sqrt(dx * dx + dz * dz));
        ++samples;
    }
    ASSERT_GT(samples, 0) << "the player got 20 away while it flew";
    EXPECT_LT(farthest, 10.0f) << "its target keeps up with the player";
}

// A missile arms when its robot aims and leaves the pod when it fires; it
// bursts on reaching its target, and its blast (strength 2 against
// players) grows to 50 before it fades out.
TEST_F(Aclift, MissileBurstsAndItsBlastGrowsThenFades) {
    Player(0, {150, 0, 150});  // 45 degrees off: the missiles see it aim
    Task* r = RobotWithMissiles({0, 30, 0});
    Task* missile = r->firstChild;
    ASSERT_NE(missile, nullptr);
    ASSERT_EQ(missile->exec, MissileExec);
    r->work->mode = kJetAiming;
    Pass();
    EXPECT_EQ(missile->work->mode, kMissileArming);
    for (int i = 0; i < 60 && !(r->work->flags & kJetFire); ++i) Pass();
    ASSERT_TRUE(r->work->flags & kJetFire);
    int flying = 0;
    for (int i = 0; i < 300 && missile->work->mode != kMissileBlast; ++i) {
        flying += missile->work->mode == kMissileFlying ? 1 : 0;
        Pass();
    }
    EXPECT_GT(flying, 0);
    ASSERT_EQ(missile->work->mode, kMissileBlast);
    const CollisionEntry* blast = &missile->work->collision->entries[1];
    EXPECT_FALSE(blast->flags & kEntryDisabled);
    EXPECT_TRUE(missile->work->collision->entries[0].flags & kEntryDisabled);
    EXPECT_EQ(blast->damage & 0x03, 2);
    EXPECT_TRUE(blast->damage & 0x20);
    int grow = 0;
    while (missile->work->scale.x < 50.0f && grow < 100) {
        Pass();
        ++grow;
    }
    EXPECT_EQ(grow, 45);
    EXPECT_FLOAT_EQ(blast->a, 50.0f);
    EXPECT_FLOAT_EQ(missile->work->scale.y, 0.0f);
    int fade = 0;
    while (IsTaskLive(missile) && missile->work->mode == kMissileBlast && fade < 100) {
        Pass();
        ++fade;
    }
    int expected = 0;  // 0 to below -1.0 at 0.05 a frame, in single precision
    for (float f = 0.0f; f >= -1.0f; f -= 0.05f) ++expected;
    EXPECT_EQ(fade, expected);
}

} // namespace
