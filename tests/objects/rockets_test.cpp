// Rocket launchers: the base's cycle, the grab limits, the ride's hold
// time, where each kind of ride ends and what a base that goes takes along.
#include <cmath>
#include <utility>

#include "launcher_fixture.h"
#include "objects/common/switches.h"
#include "player/player_requests.h"

namespace {

using objtest::LauncherTest;

class RocketTest : public LauncherTest {
protected:
    // A base with both small blocks, as the common list makes them.
    Task* Base(TaskFunc main, Vec3 at, Vec3 target) {
        Task* t = CreateTask(kTaskWork | kTaskExtWork | kTaskSmallWork, 2, main);
        t->work->position = at;
        t->work->scale = target;
        return t;
    }
    // The carrier the base offers, once it waits for a hand (the test data
    // has no motions: the slide ends at once).
    Task* ReadyCarrier(Task*) {
        for (int i = 0; i < 4; ++i) {
            RunAllTasks();
            if (Task* c = Carrier(); c != nullptr && c->work->mode == kCarrierReady) return c;
        }
        return nullptr;
    }
    // The one carrier task (list 3), or null.
    static Task* Carrier() {
        for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next) {
            if (t->motionWork != nullptr && t->smallWork != nullptr && t->exec != DestroyTask) return t;
        }
        return nullptr;
    }
    // Player 0 standing so that its hand is `d` from the handle.
    TaskWork* PlayerWithHandAt(Task* carrier, Vec3 d, bool onGround = true) {
        const Vec3& g = CarrierWork(carrier)->grab;
        const Vec3& hand = RocketHandOffsetTable[0];
        TaskWork* p = PlayerTaskWorks[0] != nullptr ? PlayerTaskWorks[0] : AddPlayer(0, 0, {0, 0, 0});
        p->position = {g.x + d.x - hand.x, g.y + d.y - hand.y, g.z + d.z - hand.z};
        p->rotation = {0, 0, 0};
        p->flags = onGround ? kPlayerOnGround : 0;
        return p;
    }
    // Grabs and runs the carrier to the start of its flight.
    Task* RideToFlight(Task* base) {
        Task* c = ReadyCarrier(base);
        if (c == nullptr) return nullptr;
        PlayerWithHandAt(c, {0, 0, 0});
        for (int i = 0; i < 20 && c->work->mode != kCarrierFlight; ++i) RunAllTasks();
        return c->work->mode == kCarrierFlight ? c : nullptr;
    }
    // Flies on until the release; the carrier's coordinate as the last two
    // passes found it (the check reads it before the pass's move).
    static std::pair<float, float> FlyUntilReleased(Task* c, float Vec3::*axis) {
        float seen = 0.0f, before = 0.0f;
        for (int passes = 0; c->work->mode == kCarrierFlight && passes < 200; ++passes) {
            before = seen;
            seen = c->work->position.*axis;
            RunAllTasks();
        }
        return {before, seen};
    }
    static bool RiderShapesDisabled() {
        const CollisionInfo* info = PlayerTaskWorks[0]->collision;
        return (info->entries[0].flags & kEntryDisabled) != 0;
    }
};

TEST_F(RocketTest, AnglesTowardAVector) {
    struct Case {
        Vec3 v;
        int32_t yaw, pitch;
    };
    const Case cases[] = {
        {{1, 0, 0}, 0, 0}, {{0, 0, 1}, -16384, 0}, {{0, 0, -1}, 16384, 0}, {{1, 1, 0}, 0, 8192}, {{0, -1, 0}, 0, -16384},
    };
    for (const Case& c : cases) {
        int32_t yaw = 1, pitch = 1;
        VectorToAnglesB(&c.v, &yaw, &pitch);
        EXPECT_EQ(yaw, c.yaw) << c.v.x << "," << c.v.y << "," << c.v.z;
        EXPECT_EQ(pitch, c.pitch) << c.v.x << "," << c.v.y << "," << c.v.z;
    }
}

TEST_F(RocketTest, HandMustMeetTheHandleOnTheGround) {
    AddPlayer(0, 0, {0, 0, 0});
    Task* base = Base(RocketHMain, {0, 0, 0}, {500, 0, 0});
    Task* c = ReadyCarrier(base);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(base->work->mode, kRocketBaseOpen);
    struct Case {
        Vec3 d;
        bool onGround;
        bool grabs;
    };
    const Case cases[] = {
        {{0, 0, 0}, false, false},   {{0, 2.0f, 0}, true, true},  {{0, -2.0f, 0}, true, true},
        {{0, 2.1f, 0}, true, false}, {{5.45f, 0, 0}, true, true},  {{0, 0, -5.6f}, true, false},
        {{3, 1.9f, 4}, true, true},  {{4, 1.9f, 4}, true, false},
    };
    for (const Case& k : cases) {
        PlayerWithHandAt(c, k.d, k.onGround);
        EXPECT_EQ(RocketCarrierGrabTest(c, 0), k.grabs ? 1 : 0) << k.d.x << "," << k.d.y << "," << k.d.z;
        if (!k.grabs) continue;
        EXPECT_EQ(c->work->mode, kCarrierAlign);
        EXPECT_EQ(PlayerTaskWorks[0]->subMode, 20);
        c->work->mode = kCarrierReady;
        c->exec = RocketCarrierExec;
    }
    // No second player, and a cancelled carrier, takes no hand.
    EXPECT_EQ(RocketCarrierGrabTest(c, 1), 0);
    PlayerWithHandAt(c, {0, 0, 0});
    c->work->spareByteB |= kCarrierCancel;
    EXPECT_EQ(RocketCarrierGrabTest(c, 0), 0);
}

TEST_F(RocketTest, RiderCannotLetGoEarlyInTheFlight) {
    AddPlayer(0, 0, {0, 0, 0});
    struct Case {
        TaskFunc main;
        uint16_t holdPasses;
        uint8_t flightRequest;
    };
    const Case cases[] = {{RocketHMain, 10, 21}, {RocketVMain, 15, 22}};
    for (const Case& k : cases) {
        Task* base = Base(k.main, {0, 0, 0}, {5000, 0, 0});
        Task* c = RideToFlight(base);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(PlayerTaskWorks[0]->subMode, k.flightRequest);
        EXPECT_TRUE(RiderShapesDisabled());
        // The button is pressed anew on every pass of the flight.
        PlayerPads[0].pressed = ButtonRoleMasks[2];
        int passes = 0;
        while (c->work->mode == kCarrierFlight && passes < 100) {
            RunAllTasks();
            ++passes;
        }
        EXPECT_EQ(passes, k.holdPasses);
        EXPECT_EQ(c->work->mode, kCarrierReleased);
        EXPECT_EQ(PlayerTaskWorks[0]->subMode, kRequestStop);
        EXPECT_FALSE(RiderShapesDisabled());
        PlayerPads[0].pressed = 0;
        FreeTask(base);
        FreeTask(c);
        RunAllTasks();
        RestoreCameraMode();
    }
}

TEST_F(RocketTest, RidesEndByThemselves) {
    AddPlayer(0, 0, {0, 0, 0});
    // Level: once past the level distance to the target.
    {
        Task* base = Base(RocketHMain, {0, 0, 0}, {100, 0, 0});
        Task* c = RideToFlight(base);
        ASSERT_NE(c, nullptr);
        const auto [before, seen] = FlyUntilReleased(c, &Vec3::x);
        EXPECT_LE(before, 100.0f);
        EXPECT_GT(seen, 100.0f);
        EXPECT_NEAR(c->work->position.z, 0.0f, 1e-3f);
        // Hung from the handle on the way: the rider came along.
        EXPECT_GT(PlayerTaskWorks[0]->position.x, 80.0f);
        // The released carrier blinks out and is gone after 60 passes.
        for (int i = 0; i < 61; ++i) RunAllTasks();
        EXPECT_EQ(RocketCarrierTable[0], c);
        RunAllTasks();
        EXPECT_EQ(RocketCarrierTable[0], nullptr);
        // Meanwhile the plain base closed behind it and offers the next.
        ASSERT_NE(Carrier(), nullptr);
        EXPECT_NE(Carrier(), c);
        EXPECT_EQ(RocketCarrierTable[1], Carrier());
        FreeTask(base);
        RunAllTasks();
    }
    // Upward: 300 above the target's height.
    {
        Task* base = Base(RocketVMain, {0, 0, 0}, {0, 50, 0});
        Task* c = RideToFlight(base);
        ASSERT_NE(c, nullptr);
        const auto [before, seen] = FlyUntilReleased(c, &Vec3::y);
        EXPECT_LE(before, 350.0f);
        EXPECT_GT(seen, 350.0f);
        EXPECT_NEAR(c->work->position.x, 4.0f, 1e-3f);
        RestoreCameraMode();
    }
}

TEST_F(RocketTest, BaseThatGoesTakesOnlyAnUngrabbedCarrier) {
    AddPlayer(0, 0, {0, 0, 0});
    for (const bool grabbed : {false, true}) {
        Task* base = Base(RocketHMain, {0, 0, 0}, {3000, 0, 0});
        Task* c = grabbed ? RideToFlight(base) : ReadyCarrier(base);
        ASSERT_NE(c, nullptr);
        const int8_t mode = c->work->mode;
        EXPECT_EQ(RocketCarrierTable[0], c);
        FreeTask(base); // retired
        RunAllTasks();
        RunAllTasks();
        if (grabbed) {
            EXPECT_EQ(RocketCarrierTable[0], c);
            EXPECT_EQ(c->work->mode, mode);
            EXPECT_EQ(CarrierWork(c)->base, base);
            // Stage code may still call every level ride off.
            CancelAllRocketCarriers();
            RunAllTasks();
            EXPECT_EQ(PlayerTaskWorks[0]->subMode, kRequestStop);
            EXPECT_FALSE(RiderShapesDisabled());
            RunAllTasks();
            RunAllTasks();
        }
        EXPECT_EQ(RocketCarrierTable[0], nullptr) << grabbed;
        EXPECT_EQ(Carrier(), nullptr);
    }
}

// A base that went and whose task slot, and work, a new task took before the
// carrier's next pass is gone all the same: the carrier ends.
TEST_F(RocketTest, ACarrierKnowsItsBaseFromANewTaskInItsPlace) {
    AddPlayer(0, 0, {0, 0, 0});
    Task* base = Base(RocketHMain, {0, 0, 0}, {3000, 0, 0});
    Task* c = ReadyCarrier(base);
    ASSERT_NE(c, nullptr);
    TaskWork* baseWork = base->work;
    DestroyTask(base);
    Task* other = Base(NullFunction, {0, 0, 0}, {0, 0, 0});
    ASSERT_EQ(other, base) << "the pool gave the slot to another task";
    ASSERT_EQ(other->work, baseWork) << "the heap gave the work to another task";
    RunAllTasks();
    RunAllTasks();
    EXPECT_EQ(Carrier(), nullptr);
    EXPECT_EQ(RocketCarrierTable[0], nullptr);
    EXPECT_EQ(other->work->spareByteB, 0) << "the carrier wrote into the new task";
    FreeTask(other);
}

TEST_F(RocketTest, SwitchedRocketWaitsForItsSwitchAndTurnsItOff) {
    AddPlayer(0, 0, {0, 0, 0});
    Task* base = Base(RocketHSMain, {0, 0, 0}, {3000, 0, 0});
    base->work->rotation.x = 0x23; // switch 3
    RunAllTasks();
    EXPECT_EQ(base->work->subMode, 3);
    EXPECT_EQ(base->work->rotation.x, 0);
    for (int i = 0; i < 5; ++i) RunAllTasks();
    EXPECT_EQ(base->work->mode, kRocketBaseIdle);
    EXPECT_EQ(Carrier(), nullptr);
    SetSwitchFlag(3, 1);
    Task* c = RideToFlight(base);
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < 3; ++i) RunAllTasks();
    EXPECT_EQ(GetSwitchFlag(3), 0);
    EXPECT_EQ(base->work->mode, kRocketBaseIdle);
    FreeTask(c);
    RunAllTasks();
}

TEST_F(RocketTest, BaseCollisionFollowsOnlyWhileAPlayerIsNear) {
    TaskWork* p = AddPlayer(0, 0, {0, 0, 0});
    Task* base = Base(RocketVSMain, {0, 0, 0}, {0, 100, 0});
    RunAllTasks();
    ObjectNode* node = static_cast<ObjectNode*>(base->work->workPtrA);
    ASSERT_NE(node, nullptr);
    EXPECT_NE(base->work->flags & kTaskDynamicCollision, 0);
    p->collision->entries[0].centre = {25, 0, 0}; // outside radius + 20
    RunAllTasks();
    EXPECT_EQ(base->work->flags & kTaskDynamicCollision, 0);
    // Without a free node the base never takes part in the land collision.
    FreeTask(base);
    RunAllTasks();
    while (AllocDynamicObject() != nullptr) {
    }
    Task* bare = Base(RocketVSMain, {0, 0, 0}, {0, 100, 0});
    p->collision->entries[0].centre = {0, 0, 0};
    RunAllTasks();
    RunAllTasks();
    EXPECT_NE(bare->work->spareByteB & kRocketNoCollision, 0);
    EXPECT_EQ(bare->work->flags & kTaskDynamicCollision, 0);
}

} // namespace
