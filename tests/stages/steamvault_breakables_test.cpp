// Act 0's breakable tank, water surface and breakable floor.
#include <gtest/gtest.h>

#include <cmath>

#include "core/task.h"
#include "core/work.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "stages/steamvault/breakables.h"
#include "tests/stages/steamvault_fixture.h"

namespace {

constexpr Vec3 kAt = {300.0f, 16.0f, -120.0f};
// Gub's cast lure: a small sphere of the attacks' kind (1), which strikes
// the kinds an attack may hurt.
const CollisionEntry kBody = {0, kShapeSphere, 0, 0, 0, {0.0f, 0.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, {0, 0, 0}};
const CollisionEntry kLure = {0, kShapeSphere, 0xF0, 0x4E, 0x400, {0.0f, 0.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, {0, 0, 0}};

class SteamvaultBreakablesTest : public SteamvaultObjectTest {
  protected:
    void SetUp() override {
        SteamvaultObjectTest::SetUp();
        CurrentAct = 0;
        InitCollision(player_, &kBody, 1, 0);
        StandAt({kAt.x, kAt.y, kAt.z + 400.0f});
    }
    // Player 0 stands there (the player search reads his body's first
    // centre).
    void StandAt(const Vec3& p) {
        player_->work->position = p;
        player_->work->collision->entries[0].centre = p;
    }
    static Task* Start(TaskFunc routine, uint8_t flags, Vec3 parameters = {}) {
        Task* t = Place(routine, flags, kAt, 0, parameters);
        routine(t);
        return t;
    }
    // A thing of the collision kind at `at`, registered each pass.
    static Task* Striker(uint8_t kind, const CollisionEntry& body, Vec3 at) {
        Task* t = CreateTask(kTaskWork, 2, NullFunction);
        t->work->position = at;
        InitCollision(t, &body, 1, kind);
        return t;
    }
    // One frame: the object's pass, then the collision pass with whatever
    // strikes it.
    static void Frame(Task* object, Task* striker) {
        ResetCollisionLists();
        object->exec(object);
        if (striker != nullptr) RegisterCollision(striker->work);
        RunCollisionChecks();
    }
    static int Children(const Task* t) {
        int n = 0;
        for (const Task* c = t->firstChild; c != nullptr; c = c->next)
            n += c->exec != DestroyTask;
        return n;
    }
};

// Player 0 running into the tank is felt (its hit bit) but never breaks it;
// the lure does, from whichever side: the tank's push points away from
// the lure, 0.7 long, and 19 shards fly out on the next pass.
TEST_F(SteamvaultBreakablesTest, OnlyALureBreaksTheTank) {
    const Vec3 sides[4] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}};
    for (const Vec3& side : sides) {
        SCOPED_TRACE(side.x * 10 + side.z);
        Task* tank = Start(BreakableTankMain, kTaskWork);
        Task* body = Striker(0, kLure, {kAt.x + 18.0f * side.x, kAt.y + 35.0f, kAt.z + 18.0f * side.z});
        bool felt = false;
        for (int i = 0; i < 40; ++i) {
            Frame(tank, body);
            felt |= (tank->work->flags & kWorkHit) != 0;
        }
        EXPECT_TRUE(felt) << "the player's body never touched the tank";
        EXPECT_EQ(tank->work->mode, kTankWhole);
        FreeTask(body);
        StopAllSounds();
        Task* lure = Striker(1, kLure, {kAt.x + 18.0f * side.x, kAt.y + 35.0f, kAt.z + 18.0f * side.z});
        Frame(tank, lure);
        FreeTask(lure);
        Frame(tank, nullptr);
        EXPECT_EQ(tank->work->mode, kTankBreaking);
        EXPECT_TRUE(SoundPosted(kTankBreakSound));
        EXPECT_NEAR(tank->work->scale.x, -0.7f * side.x, 1e-5f);
        EXPECT_NEAR(tank->work->scale.z, -0.7f * side.z, 1e-5f);
        EXPECT_EQ(Children(tank), 0) << "its bubbles stay";
        Frame(tank, nullptr);
        EXPECT_EQ(tank->work->mode, kTankBroken);
        EXPECT_EQ(Children(tank), kTankShardCount);
        // Every shard drifts with the push: the one flying straight away
        // from the lure goes fastest along it.
        float most = -1.0f;
        for (const Task* s = tank->firstChild; s != nullptr; s = s->next) {
            const Vec3 v = s->motionWork->As<BreakPieceMotion>()->velocity;
            most = std::fmax(most, -(v.x * side.x + v.z * side.z));
        }
        EXPECT_NEAR(most, 1.7f, 0.05f);
        FreeTask(tank);
        DestroyTask(tank);
    }
}

// Broken, the water body keeps bobbing and shrinks 0.05 a pass: drawn for
// 20 passes, then gone; the shards rise, fall to the tank's foot, rest 30
// passes and fade out.
TEST_F(SteamvaultBreakablesTest, TheBrokenTanksWaterShrinksAwayAndItsShardsFade) {
    Task* tank = Start(BreakableTankMain, kTaskWork);
    Task* lure = Striker(1, kLure, {kAt.x + 18.0f, kAt.y + 35.0f, kAt.z});
    Frame(tank, lure);
    FreeTask(lure);
    Frame(tank, nullptr);
    Frame(tank, nullptr); // the shards go out
    int shrinking = 0;
    while (TankWaterWidth(tank) >= 0.0f && shrinking < 100) {
        EXPECT_GE(TankWaterHeight(tank), 29.0f);
        EXPECT_LE(TankWaterHeight(tank), 41.0f);
        Frame(tank, nullptr);
        ++shrinking;
    }
    EXPECT_EQ(shrinking, 20);
    bool rested = false;
    for (int i = 0; i < 1000 && Children(tank) > 0; ++i) {
        for (const Task* s = tank->firstChild; s != nullptr; s = s->next)
            if (s->exec != DestroyTask && s->work->mode == kTankShardResting) {
                rested = true;
                EXPECT_LE(s->work->position.y, kAt.y);
            }
        Frame(tank, nullptr);
    }
    EXPECT_TRUE(rested);
    EXPECT_EQ(Children(tank), 0);
}

// The floor: a player's strike never breaks it; the lure's does into 13
// pieces leaving 2 passes apart, and all are gone 401 passes on.
TEST_F(SteamvaultBreakablesTest, TheFloorFallsApartUnderALure) {
    StandAt({kAt.x, kAt.y, kAt.z + 150.0f});
    Task* floor = Start(BreakableFloorMain, kTaskWork | kTaskExtWork);
    EXPECT_NE(floor->work->flags & kTaskDynamicCollision, 0) << "a player stands within 200 of it";
    const Vec3 onIt{kAt.x + 73.25f, kAt.y + 4.0f, kAt.z};
    Task* body = Striker(0, kLure, onIt);
    for (int i = 0; i < 20; ++i)
        Frame(floor, body);
    EXPECT_EQ(floor->work->mode, kFloorWhole);
    FreeTask(body);
    Task* lure = Striker(1, kLure, onIt);
    Frame(floor, lure);
    FreeTask(lure);
    EXPECT_NE(floor->work->flags & kWorkDamaged, 0);
    Frame(floor, nullptr);
    EXPECT_EQ(floor->work->mode, kFloorFalling);
    EXPECT_TRUE(SoundPosted(kFloorBreakSound));
    EXPECT_EQ(floor->work->flags & kTaskDynamicCollision, 0) << "its land stays under the player";
    EXPECT_EQ(floor->display, nullptr);
    EXPECT_EQ(Children(floor), kFloorPieceCount);
    // Piece i waits 2 x i passes.
    for (int pass = 1; pass <= 2 * kFloorPieceCount; ++pass) {
        Frame(floor, nullptr);
        int left = 0;
        for (const Task* p = floor->firstChild; p != nullptr; p = p->next)
            left += p->work->mode == kFloorPieceWaiting;
        EXPECT_EQ(left, std::max(0, kFloorPieceCount - 1 - pass / 2)) << pass;
    }
    while (floor->work->mode == kFloorFalling && floor->work->spareWord < 400)
        Frame(floor, nullptr);
    EXPECT_EQ(Children(floor), kFloorPieceCount) << "removed before 401 passes";
    Frame(floor, nullptr);
    EXPECT_EQ(floor->work->mode, kFloorGone);
    EXPECT_EQ(Children(floor), 0);
}

// The size kind and shape from the first parameter, a negative one as its
// size; a surface waves up to 1.5 and down to -1.5 at 0.005 a pass and is
// land only with a player within its kind's reach.
TEST_F(SteamvaultBreakablesTest, SurfacesAndFloorsTakeTheirKindsFromTheirSize) {
    struct Case {
        float parameter;
        int32_t surface;
        int32_t floor;
    };
    const Case cases[] = {{0.0f, 0, 0}, {1.0f, 1, 1}, {2.9f, 2, 0}, {3.0f, 3, 1}, {5.0f, 1, 1}, {-1.0f, 1, 1},
                          {-6.0f, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        Task* surface = Start(SteamvaultSurfaceMain, kTaskWork | kTaskExtWork, {c.parameter, 0.0f, 0.0f});
        Task* floor = Start(BreakableFloorMain, kTaskWork | kTaskExtWork, {c.parameter, 0.0f, 0.0f});
        EXPECT_EQ(SurfaceKind(surface), c.surface);
        EXPECT_EQ(FloorShape(floor), c.floor);
        EXPECT_EQ(floor->work->collision->entryCount, c.floor == 0 ? 1 : 2);
        const float reach = kSurfaceRadius[c.surface];
        StandAt({kAt.x + reach - 1.0f, kAt.y, kAt.z});
        surface->exec(surface);
        EXPECT_NE(surface->work->flags & kBreakablePlayerNear, 0);
        StandAt({kAt.x + reach + 1.0f, kAt.y, kAt.z});
        surface->exec(surface);
        EXPECT_EQ(surface->work->flags & kBreakablePlayerNear, 0);
        FreeTask(surface);
        DestroyTask(surface);
        FreeTask(floor);
        DestroyTask(floor);
    }
    Task* surface = Start(SteamvaultSurfaceMain, kTaskWork | kTaskExtWork);
    float top = 0.0f, bottom = 0.0f;
    int firstTop = 0;
    for (int pass = 1; pass <= 1300; ++pass) {
        surface->exec(surface);
        const float w = SurfaceWave(surface);
        if (w > top) firstTop = pass;
        top = std::fmax(top, w);
        bottom = std::fmin(bottom, w);
    }
    // Set-up's pass is the first step up: 1.5 is reached after 300 steps.
    EXPECT_NEAR(firstTop, 299, 2);
    EXPECT_NEAR(top, 1.5f, 0.006f);
    EXPECT_NEAR(bottom, -1.5f, 0.006f);
}

} // namespace
