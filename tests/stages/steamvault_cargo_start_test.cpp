// Act 2's start car: who it takes, its wait and rumble, its pull away along
// -x carrying its rider, the fade, and where it sets player 0 down.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/input/game_input.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/steamvault/cargo_cars.h"
#include "stages/steamvault/stage_data.h"
#include "stages/common/dynamic_objects.h"
#include "stages/steamvault/elevator.h"
#include "tests/player/player_fixture.h"
#include "tests/stages/stage_object_fixture.h"

namespace {

const CollisionEntry kBody = {0,    kShapeSphere, 0x77, 0, 0,        {0.0f, 0.0f, 0.0f},
                              5.0f, 0.0f,         0.0f, 0, {0, 0, 0}};
constexpr Vec3 kCar{-20.0f, 266.0f, -390.0f};

class SteamvaultCargoStartTest : public StageObjectTest {
  protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        BindSteamvaultStageData();
        CurrentLevel = Level::Steamvault;
        CurrentAct = 2;
        EnableControl();
        StopAllSounds();
        PlayerWorks[0] = &record_;
        InitCollision(player_, &kBody, 1, 0);
        StandAt({kCar.x, kCar.y, kCar.z + 300.0f});
    }
    void TearDown() override {
        PlayerWorks[0] = nullptr;
        EnableControl();
        StageObjectTest::TearDown();
    }
    // FindPlayerInSphere reads the player's first collision centre.
    void StandAt(const Vec3& p) {
        player_->work->position = p;
        player_->work->collision->entries[0].centre = p;
    }
    Task* Place() {
        Task* t = CreateTask(kTaskWork | kTaskExtWork, 3, CargoStartMain);
        t->work->position = kCar;
        CargoStartMain(t);
        return t;
    }
    void Board(Task* car) {
        StandAt({kCar.x, kCar.y + 14.0f, kCar.z});
        player_->work->flags |= kPlayerOnGround;
        record_.standingOn = car;
    }
    static bool SoundPlaying(int32_t sound) {
        for (const SoundEffectSlot& s : SoundEffectSlots)
            if (s.sound == sound && s.framesLeft != 0) return true;
        return false;
    }
    PlayerWork record_{};
};

// Solid (its land switched on) only while a player is within 95; coming
// that near takes his control, and it waits for player 0 to stand on it.
TEST_F(SteamvaultCargoStartTest, APlayerWithin95LosesControlAndTheCarWaitsForHimOnIt) {
    Task* car = Place();
    ASSERT_NE(car->work->objectPtr, nullptr) << "its body's land node";
    const struct {
        float away;
        bool near;
    } cases[] = {{300.0f, false}, {96.0f, false}, {94.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.away);
        car->work->mode = kCargoStartWaiting;
        EnableControl();
        StandAt({kCar.x + c.away, kCar.y, kCar.z});
        car->exec(car);
        EXPECT_EQ((car->work->flags & kTaskDynamicCollision) != 0, c.near);
        EXPECT_EQ(car->work->mode, c.near ? kCargoStartBoarding : kCargoStartWaiting);
        EXPECT_EQ(IsControlEnabled() == 0, c.near);
    }
    // Near but not on it: it keeps waiting, however long.
    for (int i = 0; i < 300; ++i)
        car->exec(car);
    EXPECT_EQ(car->work->mode, kCargoStartBoarding);
    Board(car);
    car->exec(car);
    EXPECT_EQ(car->work->mode, kCargoStartRumbling);
}

// Boarded: 210 passes standing (its rumble from the 50th), 60 pulling away
// (speed up by 0.1, rising by 0.05), then 170 more at that speed under the
// fade; player 0 is then put at the hall's head with his control back.
TEST_F(SteamvaultCargoStartTest, ItRumblesPullsAwayAlongMinusXAndSetsPlayerZeroDownAtTheHall) {
    Task* car = Place();
    StandAt({kCar.x + 50.0f, kCar.y, kCar.z});
    car->exec(car);
    Board(car);
    car->exec(car);
    ASSERT_EQ(car->work->mode, kCargoStartRumbling);
    int passes = 0;
    while (car->work->mode == kCargoStartRumbling && passes < 1000) {
        if (passes == 48) {
            EXPECT_FALSE(SoundPlaying(kCargoStartSound)) << "silent for its first 49 passes";
        }
        car->exec(car);
        ++passes;
    }
    EXPECT_EQ(passes, 210);
    EXPECT_TRUE(SoundPlaying(kCargoStartSound));
    EXPECT_FLOAT_EQ(car->work->position.x, kCar.x) << "it stands while it rumbles";
    passes = 0;
    while (car->work->mode == kCargoStartPulling && passes < 1000) {
        car->exec(car);
        ++passes;
        // The rider goes with it along -x at its speed.
        EXPECT_NEAR(car->extWork->Carry(0).displacement.x, -0.1f * static_cast<float>(passes), 1e-3f) << passes;
        EXPECT_FLOAT_EQ(car->extWork->Carry(0).displacement.z, 0.0f);
    }
    EXPECT_EQ(passes, 60);
    const float speed = 6.0f, pulled = 0.1f * 60 * 61 / 2;
    EXPECT_NEAR(car->work->position.x, kCar.x - pulled, 0.05f);
    EXPECT_NEAR(car->work->position.y, kCar.y + 3.0f, 0.01f) << "60 passes at 0.05, short of 10 up";
    EXPECT_EQ(IsControlEnabled(), 0);
    passes = 0;
    while (car->work->mode == kCargoStartAway && passes < 1000) {
        car->exec(car);
        ++passes;
    }
    EXPECT_EQ(passes, 170);
    EXPECT_NEAR(car->work->position.x, kCar.x - pulled - speed * 170, 0.5f);
    EXPECT_NEAR(car->work->position.y, kCar.y + 3.0f, 0.01f) << "it rises only while it pulls";
    EXPECT_EQ(car->work->mode, kCargoStartDone);
    EXPECT_NE(IsControlEnabled(), 0);
    const Vec3 at = player_->work->position;
    EXPECT_FLOAT_EQ(at.x, -48.0f);
    EXPECT_FLOAT_EQ(at.y, 10006.0f);
    EXPECT_FLOAT_EQ(at.z, -188.0f);
    bool fading = false;
    for (Task* head : TaskListHeads)
        for (Task* t = head; t != nullptr; t = t->next)
            fading = fading || t->exec == CargoFadeTask;
    EXPECT_TRUE(fading) << "the fade covers the move";
}

// Ended while it held a player (out of the act, a restart), it gives his
// control back; with no player 0 it never boards and never faults.
TEST_F(SteamvaultCargoStartTest, EndingGivesControlBackAndAMissingPlayerIsSkipped) {
    Task* car = Place();
    StandAt({kCar.x, kCar.y, kCar.z + 50.0f});
    car->exec(car);
    ASSERT_EQ(IsControlEnabled(), 0);
    FreeTask(car);
    DestroyTask(car);
    EXPECT_NE(IsControlEnabled(), 0);

    Task* lone = Place();
    StandAt({kCar.x, kCar.y, kCar.z + 50.0f});
    lone->exec(lone);
    ASSERT_EQ(lone->work->mode, kCargoStartBoarding);
    PlayerTaskWorks[0] = nullptr;
    for (int i = 0; i < 10; ++i)
        lone->exec(lone);
    EXPECT_EQ(lone->work->mode, kCargoStartBoarding);
    PlayerTaskWorks[0] = player_->work;
}

} // namespace

namespace {

// Player 0 with a body, dropped over a floor at 0 of the steamvault's act 2,
// stepped by the player chain with the objects' execs before him as the
// game runs them; his body's centre follows him as the character's own pass
// keeps it.
class DroppedPlayer {
  public:
    explicit DroppedPlayer(Vec3 at) {
        b_.Piece(b_.FloorQuad(-600, -600, 600, 600, 0.0f), kLandSolid);
        world_.Use(b_.Table());
        BindSteamvaultStageData();
        CurrentLevel = Level::Steamvault;
        CurrentAct = 2;
        EnableControl();
        task = world_.Spawn(0, 0, at);
        if (task != nullptr) InitCollision(task, &kBody, 1, 0);
    }
    ~DroppedPlayer() { EnableControl(); }
    void Pass(Task* object) {
        task->work->collision->entries[0].centre = task->work->position;
        if (object != nullptr) object->exec(object);
        world_.Step();
    }
    Task* task = nullptr;

  private:
    PlayerWorld world_;
    LandBuilder b_;
};

float TopOf(const ObjectNode* node) {
    const Model* m = static_cast<const Model*>(node->model);
    float top = m->points[0].y;
    for (uint32_t i = 1; i < m->vertexCount; ++i)
        top = std::max(top, m->points[i].y);
    return top;
}

// Dropped onto the start car, player 0 comes to stand on its top (14 up),
// which is what starts it; it then carries him along -x on that top.
TEST(SteamvaultCargoStartLandTest, APlayerDroppedOnTheCarStandsOnItsTopAndRidesAway) {
    DroppedPlayer p({0.0f, 40.0f, 0.0f});
    ASSERT_NE(p.task, nullptr);
    Task* car = CreateTask(kTaskWork | kTaskExtWork, 3, CargoStartMain);
    car->work->position = {0.0f, 0.0f, 0.0f};
    CargoStartMain(car);
    UpdateGroundCollisionCache();
    for (int i = 0; i < 60; ++i)
        p.Pass(car);
    EXPECT_NEAR(p.task->work->position.y, 14.0f, 0.05f) << "on the car's top, not through it to the floor";
    EXPECT_EQ(IsPlayerOnObject(0, car), 1u);
    ASSERT_EQ(car->work->mode, kCargoStartRumbling);
    for (int i = 0; i < 1000 && car->work->mode != kCargoStartAway; ++i)
        p.Pass(car);
    EXPECT_LT(car->work->position.x, -150.0f);
    EXPECT_NEAR(p.task->work->position.x, car->work->position.x, 2.0f) << "carried with it";
    EXPECT_EQ(IsPlayerOnObject(0, car), 1u);
}

// The other stand-ins a player stands on hold him on their tops too: the
// cabin's floor, the containers, the enemy container, the ride's floors.
TEST(SteamvaultCargoStartLandTest, EveryBoxAPlayerStandsOnHoldsHimOnItsTop) {
    BindSteamvaultStageData();
    const struct {
        const char* what;
        ObjectNode* model;
    } cases[] = {{"cabin floor", SteamvaultElevator.collision},
                 {"container 0", SteamvaultCargo.container[0]},
                 {"container 1", SteamvaultCargo.container[1]},
                 {"enemy container", SteamvaultCargo.enemyContainer->object},
                 {"ride floor A", SteamvaultRide.floorA},
                 {"ride floor B", SteamvaultRide.floorB}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const float top = TopOf(c.model);
        // Raised so that its top stands 20 over the floor at 0; he comes
        // down over its middle.
        const Vec3 middle = static_cast<const Model*>(c.model->model)->center;
        DroppedPlayer p({middle.x, 60.0f, middle.z});
        ASSERT_NE(p.task, nullptr);
        Task* box = CreateTask(kTaskWork | kTaskExtWork, 3, NullFunction);
        box->work->position = {0.0f, 20.0f - top, 0.0f};
        RegisterDynamicCollision(0x28000000, box, NewDynamicNodeFrom(c.model, box->work, {~0u, true, false}));
        UpdateGroundCollisionCache();
        for (int i = 0; i < 60; ++i)
            p.Pass(nullptr);
        EXPECT_NEAR(p.task->work->position.y, 20.0f, 0.05f);
        EXPECT_EQ(IsPlayerOnObject(0, box), 1u);
    }
}

} // namespace
