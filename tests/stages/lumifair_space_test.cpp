// The space tunnel: its scenery's scrolling, swinging and blinking, and its
// ship, satellite and rocket.
#include <gtest/gtest.h>

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/math/game_math.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "stage_object_fixture.h"
#include "stages/lumifair/space_zone.h"

namespace {

// Puts the game in Lumifair act 0 with player 0 at the origin. The tests mostly call an object's
// main function themselves, so one call is one pass, and the first call is the set-up. What an
// object did is then read back from its work fields.
class SpaceZoneTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Lumifair;
        CurrentAct = 0;
        player_->work->position = {0.0f, 0.0f, 0.0f};
    }
    // Position and parameters go in after creation but before the first call, because set-up reads
    // them. The three spawn parameters travel in `scale`, which some objects later reuse for
    // running values.
    Task* Make(TaskFunc main, Vec3 at, Vec3 parameters, uint8_t flags = kTaskWork) {
        Task* t = CreateTask(flags, 3, main);
        t->work->position = at;
        t->work->scale = parameters;
        return t;
    }
};

TEST_F(SpaceZoneTest, MembersLiveOnlyInTheTunnelsLevels) {
    struct Case {
        int level, act;
        bool lives;
    };
    const Case cases[] = {{Level::Lumifair, 0, true}, {Level::Lumifair, 1, false}, {Level::Lumitrack, 2, true},
                          {Level::Tidemarl, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << "-" << c.act);
        CurrentLevel = static_cast<int16_t>(c.level);
        CurrentAct = static_cast<int16_t>(c.act);
        Task* t = Make(ObjLight2, {10.0f, 0.0f, 0.0f}, {0.0f, 5.0f, 0.0f});
        // One call decides it: set-up either moves on to mode 1 or swaps the task's exec for
        // DestroyTask, so the task is still there to inspect.
        ObjLight2(t);
        EXPECT_EQ(t->work->mode == 1, c.lives);
        EXPECT_EQ(t->exec == DestroyTask, !c.lives);
        if (c.lives) EXPECT_EQ(t->work->rotation.y, DegreesToAngle(5.0f)) << "turned by parameter 2 degrees";
    }
}

TEST_F(SpaceZoneTest, ArchTwoTakesSubArchesByItsSecondParameter) {
    struct Case {
        float parameter;
        int subArches;
    };
    // A sub-arch is added for each ten begun, so the count rounds up: 10 / 10 gives 1, while 10.5
    // / 10 gives 2.
    const Case cases[] = {{0.0f, 0}, {0.5f, 1}, {10.0f, 1}, {10.5f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        EXPECT_EQ(ArchSubArchCount(c.parameter), c.subArches);
        Task* arch = Make(ObjArch2, {0, 0, 0}, {1.0f, c.parameter, 30.0f});
        ObjArch2(arch);
        int children = 0;
        for (Task* k = arch->firstChild; k != nullptr; k = k->next) ++children;
        EXPECT_EQ(children, c.subArches);
    }
}

TEST_F(SpaceZoneTest, ArchScrollWrapsAsAByteAndRestoresTheModel) {
    // Two values a pair, with one spare pair at the end. The odd indices are the second value of a
    // pair, so index 1 lies inside the scrolled range and the last index just outside it.
    int16_t uvs[2 * kArch1ScrollPairs + 2] = {};
    uvs[1] = 7;
    uvs[2 * kArch1ScrollPairs + 1] = 99; // past the scrolled pairs
    ModelMesh mesh{};
    mesh.uvs = uvs;
    Model model{};
    model.meshes = &mesh;
    model.meshCount = 1;
    ObjectNode node{};
    node.model = &model;
    SpaceModels.arch1 = &node;
    struct Case {
        float speed;
        int16_t afterTwo;
    };
    // 200 + 200 wraps to 0 above 255; 256 is byte 0: still.
    const Case cases[] = {{0.0f, 0}, {100.9f, 200}, {200.0f, 0}, {256.0f, 0}};
    // Passing 255 starts again from 0 and drops the remainder: 400 would leave 144 if it wrapped
    // by modulo. The fraction of the speed is lost before adding, so 100.9 twice gives 200, not
    // 201.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Task* arch = Make(ObjArch1, {0, 0, 0}, {c.speed, 0, 0});
        // The set-up call scrolls too, so two calls make two steps.
        ObjArch1(arch);
        ObjArch1(arch);
        EXPECT_EQ(SpaceScrollOffset(arch), c.afterTwo);
        EXPECT_EQ(uvs[1], 7) << "the stored model never changes";
        EXPECT_EQ(uvs[2 * kArch1ScrollPairs + 1], 99);
    }
    // The node lives on this test's stack, so the shared table must let go of it before the test
    // returns.
    SpaceModels.arch1 = nullptr;
}

TEST_F(SpaceZoneTest, OnlyDrawnPassesScrollTheArchesAndThePole) {
    Task* arch = Make(ObjArch1, {0, 0, 0}, {10.0f, 0, 0});
    Task* arch2 = Make(ObjArch2, {0, 0, 0}, {20.0f, 0, 0});
    Task* pole = Make(ObjPole, {0, 0, 0}, {30.0f, 0, 0});
    Task* const members[] = {arch, arch2, pole};
    // The extra logic passes of a slow frame draw nothing and scroll nothing.
    LogicPassesLeft = 1;
    // The first of these passes is the set-up, which must not scroll either. Otherwise the single
    // drawn pass below would end at more than one step.
    for (int i = 0; i < 3; ++i)
        for (Task* t : members) t->exec(t);
    for (Task* t : members) EXPECT_EQ(SpaceScrollOffset(t), 0);
    // The frame's last pass draws, one step each.
    LogicPassesLeft = 0;
    for (Task* t : members) t->exec(t);
    EXPECT_EQ(SpaceScrollOffset(arch), 10);
    EXPECT_EQ(SpaceScrollOffset(arch2), 20);
    EXPECT_EQ(SpaceScrollOffset(pole), 30);
}

TEST_F(SpaceZoneTest, PoleBeamSwingsBetweenItsAmplitudes) {
    Task* still = Make(ObjPole, {0, 0, 0}, {16.0f, 0.0f, 0.0f});
    Task* swing = Make(ObjPole, {0, 0, 0}, {100.0f, 250.0f, 0.0f});
    // Both limits start at 0, the beam's rest angle, so exact matches at the end prove that the
    // swing reached each amplitude and never went past it.
    int32_t low = 0, high = 0;
    for (int i = 0; i < 20; ++i) {
        ObjPole(still);
        ObjPole(swing);
        EXPECT_EQ(PoleBeamAngle(still), 0);
        low = std::min(low, PoleBeamAngle(swing));
        high = std::max(high, PoleBeamAngle(swing));
    }
    EXPECT_EQ(high, 250);
    EXPECT_EQ(low, -250);
}

TEST_F(SpaceZoneTest, PanelBlinksButNeverDarkerThanItsFloor) {
    EXPECT_FLOAT_EQ(PanelBlink(0), 0.0f);
    EXPECT_FLOAT_EQ(PanelBlink(0x4000), 1.0f);
    // The sine is -1 at three quarters of a turn and is raised to the floor of -0.8.
    EXPECT_FLOAT_EQ(PanelBlink(0xC000), -0.8f);
    Task* panel = Make(ObjPanel, {0, 0, 0}, {0, 0, 0});
    int darkest = 0;
    for (int i = 0; i < 257; ++i) {
        ObjPanel(panel);
        EXPECT_GE(panel->work->scale.x, -0.8f);
        // Exact comparison works because a clamped pass stores the floor constant itself, so this
        // counts the passes held at the floor.
        if (panel->work->scale.x == -0.8f) ++darkest;
    }
    // sin < -0.8 for about 0.41 of a turn's lower half: 256 x 0.2048.
    EXPECT_NEAR(darkest, 52, 2);
}

TEST_F(SpaceZoneTest, AShipWithoutPatrolTurnsToThePlayerAndFliesTowardThem) {
    // Heading 0 carries a ship toward -x. Turned away (0x8000) and with a
    // start distance of 1 it turns on the spot until it faces the player.
    Task* turner = Make(ObjShip, {600.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 1.0f});
    turner->work->rotation.y = 0x8000;
    player_->work->position = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3000 && turner->work->mode != 3; ++i) ObjShip(turner);
    ASSERT_EQ(turner->work->mode, 3);
    // The signed cast makes a heading just below a full turn count as a small negative angle:
    // 0xFFF0 is -16, not 65520.
    EXPECT_LT(std::abs(static_cast<int16_t>(turner->work->rotation.y)), 256);
    EXPECT_EQ(turner->work->position.x, 600.0f) << "beyond its start distance it stays";

    Task* ship = Make(ObjShip, {600.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    player_->work->position = {2000.0f, 0.0f, 0.0f}; // beyond 1000, within the ship's range
    ObjShip(ship);
    EXPECT_EQ(ship->work->scale.y, 3.0f) << "2 is added to the speed";
    EXPECT_EQ(ship->work->scale.z, 3000.0f) << "the start distance defaults to 3000";
    ObjShip(ship);
    EXPECT_EQ(ship->work->mode, 1) << "waits while the player is far";
    player_->work->position = {0.0f, 0.0f, 0.0f};
    // The player is now 600 away, inside the 1000, and heading 0 already faces them, so two passes
    // are enough to get from waiting to flying.
    ObjShip(ship);
    ObjShip(ship);
    ASSERT_EQ(ship->work->mode, 3);
    const float before = ship->work->position.x;
    for (int i = 0; i < 10; ++i) ObjShip(ship);
    // Ten passes at speed 1 + 2 = 3 cover 30, toward -x.
    EXPECT_NEAR(ship->work->position.x, before - 30.0f, 1e-3f);
}

TEST_F(SpaceZoneTest, APatrollingShipTurnsBackAtItsEnds) {
    Task* ship = Make(ObjShip, {0.0f, 0.0f, 0.0f}, {10.0f, 1.0f, 0.0f});
    ObjShip(ship);
    EXPECT_EQ(ship->work->mode, 4);
    int turns = 0;
    int8_t last = 4;
    for (int i = 0; i < 30; ++i) {
        ObjShip(ship);
        if (ship->work->mode != last) ++turns, last = ship->work->mode;
        // The turn comes after an end is passed, so the distance may overrun by one step of 3: up
        // to 10 + 3 and down to 0 - 3.
        EXPECT_LE(ship->work->workFloatB, 13.0f);
        EXPECT_GE(ship->work->workFloatB, -3.0f);
    }
    EXPECT_GE(turns, 4);
}

TEST_F(SpaceZoneTest, TheSatelliteThrowsATouchingPlayerUp) {
    Task* sat = Make(ObjSatellite, {0, 0, 0}, {0, 0, 0});
    ObjSatellite(sat);
    ASSERT_NE(sat->work->collision, nullptr);
    EXPECT_EQ(sat->work->collision->radius, 175.0f);
    CollisionInfo playerSide{};
    playerSide.kind = 0;
    playerSide.owner = player_;
    MotionWork motion{};
    PlayerWork physics{};
    PlayerMotionWorks[0] = &motion;
    PlayerWorks[0] = &physics;
    for (int i = 0; i < 60; ++i) {
        // Reset on every pass, so that each touch has to set the upward speed and stop the
        // sideways one afresh; a single throw could not satisfy the later checks.
        PlayerMotion(&motion)->velocity = {1.0f, -3.0f, 0.0f};
        sat->work->collision->flags |= kCollisionHit; // each pass's collision check
        sat->work->collision->lastOther = &playerSide;
        ObjSatellite(sat);
        ASSERT_EQ(PlayerMotion(&motion)->velocity.y, 2.0f) << i;
        ASSERT_EQ(PlayerMotion(&motion)->velocity.x, 0.0f) << i;
    }
    // One frame a pass, counted on from the set-up's drawing.
    EXPECT_NEAR(sat->work->workFloatA, 61.0f, 1e-3f);
    // Unlike the animation frame, the turn does not advance in the set-up call: 60 steps against
    // 61 frames.
    EXPECT_EQ(sat->work->rotation.z, DegreesToAngle(60.0f * 3.0252101f));
}

TEST_F(SpaceZoneTest, TheRocketWobblesAndBobsWithinItsLimits) {
    Task* rocket = Make(ObjRocket, {0, 0, 0}, {5.0f, 0, 0}, kTaskWork | kTaskSmallWork);
    float low = 5.0f, high = 5.0f;
    for (int i = 0; i < 400; ++i) {
        ObjRocket(rocket);
        low = std::min(low, rocket->work->scale.x);
        high = std::max(high, rocket->work->scale.x);
        // The wobble may pass its limit of 0x800 by one step of 0x20 before it turns back.
        EXPECT_LE(std::abs(rocket->smallWork->As<RocketSpinWork>()->wobble), 0x800 + 0x20);
    }
    EXPECT_NEAR(high, 20.0f, 0.25f);
    EXPECT_NEAR(low, -20.0f, 0.25f);
    // Set-up spins as well, so all 400 calls count. The total of -204800 is more than three turns,
    // and the field keeps it without wrapping to 16 bits.
    EXPECT_EQ(rocket->smallWork->As<RocketSpinWork>()->spin, -400 * 0x200);
}


// The rocket's picture: the base, each of its seven parts once (a part
// draws alone, not the parts after it in the tree) and the arm piece eight
// times round the top: 16 models a drawn pass.
TEST_F(SpaceZoneTest, TheRocketDrawsEachPartOnce) {
    RecordedView view;
    // What one box model costs the device.
    Model* box = stand_in::Box({{0, 0, 0}, {2, 2, 2}}, 0xFF808080u);
    view.Clear();
    DrawModel(box);
    // Measured rather than assumed, so the expected total holds however many device calls a box
    // takes.
    const int perModel = view.Draws();
    ASSERT_GT(perModel, 0);
    // The base, its seven parts in a row of siblings and the arm after them.
    ObjectNode nodes[9]{};
    for (ObjectNode& n : nodes) n.model = box;
    nodes[0].flags = kNodeNoChildren;
    nodes[0].child = &nodes[1];
    // Node 8, the arm, ends the chain. If drawing a part ran on through its later siblings, the
    // seven parts would cost 8 + 7 + ... + 2 = 35 models instead of 7.
    for (int k = 1; k < 8; ++k) nodes[k].sibling = &nodes[k + 1];
    // Swapped in after the assertion above, so a failure there cannot leave the shared table
    // pointing at this test's local nodes.
    ObjectNode* const saved = SpaceModels.rocket;
    SpaceModels.rocket = &nodes[0];
    Task* rocket = Make(ObjRocket, {0, 0, 0}, {0, 0, 0}, kTaskWork | kTaskSmallWork);
    view.Clear();
    ObjRocket(rocket);
    EXPECT_EQ(view.Draws(), 16 * perModel);
    SpaceModels.rocket = saved;
}

} // namespace
