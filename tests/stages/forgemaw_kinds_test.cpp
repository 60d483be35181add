// The factory's kinds as the set manager spawns them from set records: the
// sliding gates (their reach, the eased travel, gate D on switch 0, none for
// Q-702), the double gate's and revolving door's frames, and the release
// trigger's touch and capsule.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/flow/game_mode.h"
#include "stages/forgemaw/effect_sprites.h"
#include "objects/object_system.h"
#include "core/draw/sprites.h"
#include "core/flow/game_state.h"
#include "core/flow/startup.h"
#include "core/ids.h"
#include "objects/common/switches.h"
#include "objects/object_lists.h"
#include "objects/range_out.h"
#include "objects/set_status.h"
#include "core/math/angles.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "platform/sound/sound_game_link.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "core/flow/main_loop.h"
#include "core/input/game_input.h"
#include "objects/set_manager.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"
#include "stages/common/debris.h"
#include "stages/forgemaw/arm_wall.h"
#include "stages/forgemaw/colour_doors.h"
#include "stages/forgemaw/drums.h"
#include "stages/forgemaw/elevators.h"
#include "stages/forgemaw/forgemaw.h"
#include "stages/forgemaw/gates.h"
#include "stages/forgemaw/hall_gate.h"
#include "stages/forgemaw/release_touch.h"
#include "stages/forgemaw/stage_data.h"
#include "stages/forgemaw/targets.h"
#include "core/flow/stage.h"
#include "core/heap.h"
#include "frontend/missions/missions.h"
#include "platform/kv/model.h"
#include "tests/objects/object_fixture.h"
#include "tests/stages/forgemaw_kind_index.h"
#include "player/land/land_table.h"
#include "tests/stages/aerolune_player.h"

namespace {

using namespace objtest;

constexpr CollisionEntry kBody = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};

uint16_t KindIndex(const char* name) { return ForgemawKindIndex(name); }

class ForgemawKindsTest : public ObjectTest {
  protected:
    void SetUp() override {
        ObjectTest::SetUp();
        BindForgemawStageData();
        CurrentLevel = Level::Forgemaw;
        CurrentAct = 0;
        CurrentCharacter = Character::Zibex;
        ResetSwitchFlags();
        for (SoundEffectSlot& s : SoundEffectSlots) s.sound = -1;
        // Sounds bound to an object follow it, as in play.
        SetSoundGameLink(GameSoundLink());
    }
    void TearDown() override {
        SetSoundGameLink({});
        ObjectTest::TearDown();
    }
    // The manager spawns the file's records round player 0 and runs them.
    Task* Spawn(int act, const std::vector<Placement>& records, Vec3 player) {
        CurrentAct = static_cast<int16_t>(act);
        UseFile(act, records);
        PlacePlayer0(player.x, player.y, player.z);
        CameraData.position = player;
        Task* manager = CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
        RunAllTasks();
        RunAllTasks();
        return manager;
    }
    void MovePlayer(Vec3 at) {
        player0->work->position = at;
        SetPlayerPosition(0, at.x, at.y, at.z);
    }
    Task* Placed(int i = 0) { return SetStatusTable[i].task; }
    void Run(int passes) {
        for (int i = 0; i < passes; ++i)
            RunAllTasks();
    }
};

TEST_F(ForgemawKindsTest, FixedGateOpensForAPlayerWithinEightyOfItsPlaneAndClosesBeyond) {
    const SlidingGateRow& g = SlidingGateTable[kGateG];
    // The record lies anywhere near: the gate stands at its own place.
    Spawn(1, {{KindIndex("O GATE_G"), g.position.x + 30.0f, g.position.y, g.position.z + 200.0f}},
          {g.position.x, g.position.y, g.position.z + 80.0f});
    Task* gate = Placed();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->work->position.x, g.position.x);
    EXPECT_EQ(gate->work->position.z, g.position.z);
    Run(120);
    EXPECT_FLOAT_EQ(GateOpening(gate->work), g.largest);
    // 80.01 out it closes, all the way, and stops at 0 slowly.
    MovePlayer({g.position.x, g.position.y, g.position.z + 80.01f});
    float lastSpeed = 0.0f;
    for (int i = 0; i < 200 && GateOpening(gate->work) > 0.0f; ++i) {
        lastSpeed = GateSpeed(gate->work);
        RunAllTasks();
        ASSERT_GE(GateOpening(gate->work), 0.0f);
    }
    EXPECT_EQ(GateOpening(gate->work), 0.0f);
    EXPECT_NEAR(lastSpeed, -0.1f, 0.2f);
    // Its leaves' boxes are back where they close the way.
    EXPECT_FLOAT_EQ(GetCollisionEntry(gate->work, 1)->centre.x, g.centre[1].x);
}

TEST_F(ForgemawKindsTest, GateDOpensOnSwitchZeroAndNoGateOpensForQ702) {
    struct Case {
        int character;
        bool switchOn;
        SlidingGateIndex gate;
        const char* kind;
        float opening;
    } const cases[] = {
        {Character::Zibex, false, kGateA, "O GATE_A", 33.0f},
        {Character::Zibex, false, kGateD, "O GATE_D", 0.0f},
        {Character::Zibex, true, kGateD, "O GATE_D", 33.0f},
        {Character::Q702, false, kGateA, "O GATE_A", 0.0f},
        {Character::Q702, true, kGateD, "O GATE_D", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.character == Character::Q702 ? " Q-702" : "") +
                     (c.switchOn ? " on" : ""));
        TearDown();
        SetUp();
        CurrentCharacter = static_cast<uint16_t>(c.character);
        SetSwitchFlag(0, c.switchOn ? 1 : 0);
        // The player stands in the gate's way.
        const Vec3 at = SlidingGateTable[c.gate].position;
        Spawn(0, {{KindIndex(c.kind), at.x, at.y, at.z}}, at);
        Run(150);
        ASSERT_NE(Placed(), nullptr);
        EXPECT_FLOAT_EQ(GateOpening(Placed()->work), c.opening);
    }
}

TEST_F(ForgemawKindsTest, DoubleGateTurnedAQuarterOpensForAPlayerAlongWorldXNotZ) {
    struct Case {
        Vec3 offset;
        bool opens;
    } const cases[] = {
        {{100.0f, 0.0f, 0.0f}, true},
        {{-100.0f, 0.0f, 0.0f}, true},
        {{0.0f, 0.0f, -100.0f}, false},
        {{0.0f, 0.0f, 100.0f}, false},
    };
    const Vec3 at{500.0f, 0.0f, 500.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset.x + c.offset.z * 10.0f);
        TearDown();
        SetUp();
        Spawn(0, {{KindIndex("O DOUBLE_GATE"), at.x, at.y, at.z, 0.0f, 16384}},
              {at.x + c.offset.x, at.y, at.z + c.offset.z});
        Run(120);
        ASSERT_NE(Placed(), nullptr);
        EXPECT_EQ(GateOpening(Placed()->work) > 0.0f, c.opens);
    }
}

TEST_F(ForgemawKindsTest, RevolvingDoorSwingsAQuarterTurnFromItsBaseYawAndBack) {
    const Vec3 at{0.0f, 0.0f, 0.0f};
    for (int16_t base : {int16_t{0}, int16_t{0x4000}, int16_t{-0x8000}, int16_t{-0x4000}}) {
        SCOPED_TRACE(base);
        TearDown();
        SetUp();
        // Near its middle the player is within 50 of its plane, whatever its yaw.
        Spawn(0, {{KindIndex("O ROTDOOR"), at.x, at.y, at.z, 0.0f, base}},
              {at.x + 20.0f, at.y, at.z + 20.0f});
        Run(200);
        Task* door = Placed();
        ASSERT_NE(door, nullptr);
        EXPECT_FLOAT_EQ(RotDoorTurn(door->work), 16384.0f);
        EXPECT_EQ(door->work->rotation.y, base + 16384);
        MovePlayer({at.x + 300.0f, at.y, at.z + 300.0f});
        Run(200);
        EXPECT_FLOAT_EQ(RotDoorTurn(door->work), 0.0f);
        EXPECT_EQ(door->work->rotation.y, base);
    }
}

TEST_F(ForgemawKindsTest, ReleaseClearsWithinItsRadiusOrPlacesTheCapsuleOnceFlagged) {
    struct Case {
        float scaleX, distance;
        bool flagged;
        int8_t mode;
    } const cases[] = {
        {0.0f, 13.9f, false, kClearTouchedMode},   {0.0f, 14.1f, false, kReleaseWatching},
        {2.0f, 41.9f, false, kClearTouchedMode},   {2.0f, 42.1f, false, kReleaseWatching},
        {0.0f, 5.0f, true, kReleaseCapsulePlaced},
    };
    const Vec3 at{300.0f, 0.0f, 300.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scaleX * 100.0f + c.distance);
        TearDown();
        SetUp();
        SetEventFlagByte(kReleaseCapsuleFlag, c.flagged ? 1 : 0);
        const Vec3 stand{at.x + c.distance, at.y, at.z};
        Spawn(0, {{KindIndex("C RELEASE"), at.x, at.y, at.z, c.scaleX}}, stand);
        // The touch reads the player's body, where its collision puts it.
        InitCollision(player0, &kBody, 1, 0);
        player0->work->collision->entries[0].centre = stand;
        Run(3);
        ASSERT_NE(Placed(), nullptr);
        EXPECT_EQ(Placed()->work->mode, c.mode);
        // The capsule stands in task list 2 at the trigger's place.
        int capsules = 0;
        for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next)
            capsules +=
                t->work != nullptr && t->work->position.x == at.x && t->work->position.z == at.z ? 1 : 0;
        EXPECT_EQ(capsules, c.flagged ? 1 : 0);
        SetEventFlagByte(kReleaseCapsuleFlag, 0);
    }
}

// Ryn's colour doors: a door whose whole scale x is 0-5 shows that tree,
// anything else the grey one; the sign shows the chosen unit's colour.
TEST_F(ForgemawKindsTest, ColourDoorsShowTheirScaleColourAndTheSignTheChosenUnit) {
    struct Case {
        float scaleX;
        uint8_t model;
    } const cases[] = {{0.0f, 0}, {1.0f, 1}, {3.7f, 3}, {5.0f, 5}, {6.0f, 0}, {-1.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scaleX);
        TearDown();
        SetUp();
        Spawn(0, {{KindIndex("O COLOR DOOR"), 0.0f, 0.0f, 0.0f, c.scaleX}}, {300.0f, 0.0f, 0.0f});
        ASSERT_NE(Placed(), nullptr);
        EXPECT_EQ(ColourDoorModel(Placed()->work), c.model);
    }
    for (int32_t choice = 0; choice < 5; ++choice) {
        SCOPED_TRACE(choice);
        TearDown();
        SetUp();
        FakeRynChoice = choice;
        Spawn(0, {{KindIndex("O COLOR DOOR2"), 0.0f, 0.0f, 0.0f}}, {30.0f, 0.0f, 0.0f});
        Run(300);
        ASSERT_NE(Placed(), nullptr);
        EXPECT_EQ(ColourDoorModel(Placed()->work), choice + 1);
        // It never opens, however near she stands.
        EXPECT_EQ(ColourDoorPanelLift(Placed()->work), 0.0f);
        EXPECT_EQ(GetCollisionEntry(Placed()->work, 0)->flags & kEntryDisabled, 0u);
    }
}

// Sounds posted and not ended.
int QueuedSounds(int32_t sound) {
    int n = 0;
    for (const SoundEffectSlot& s : SoundEffectSlots) n += s.sound == sound && s.framesLeft != 0;
    return n;
}

// Within 40 of player 0 a door shakes 41 passes, then rises: the body 0.2 a
// pass, the panel too once the body is 10 up, its box following the panel;
// once the panel passes 40 it stands open for good, and comes back open.
TEST_F(ForgemawKindsTest, ColourDoorShakesRisesAndStaysOpenForTheVisit) {
    const Vec3 at{500.0f, 0.0f, 500.0f};
    Spawn(0, {{KindIndex("O COLOR DOOR"), at.x, at.y, at.z, 2.0f, 0x4000}}, {at.x + 100.0f, at.y, at.z});
    Task* door = Placed();
    ASSERT_NE(door, nullptr);
    Run(20);
    EXPECT_EQ(door->work->mode, kColourDoorClosed) << "100 away it stays shut";
    MovePlayer({at.x, at.y, at.z + 39.0f});
    int shaking = 0, rising = 0;
    for (int i = 0; i < 400 && door->work->mode != kColourDoorOpen; ++i) {
        RunAllTasks();
        shaking += door->work->mode == kColourDoorShaking;
        rising += door->work->mode == kColourDoorRising;
        if (door->work->mode == kColourDoorShaking) {
            ASSERT_LE(std::fabs(ColourDoorBodyLift(door->work)), 0.5f);
        }
        if (door->work->mode == kColourDoorRising) {
            EXPECT_FLOAT_EQ(GetCollisionEntry(door->work, 0)->centre.y, ColourDoorPanelLift(door->work) + 30.0f);
            EXPECT_EQ(QueuedSounds(kColourDoorRiseSound), 1);
        }
    }
    EXPECT_EQ(shaking, 41);
    // 50 passes before the body is 10 up, then 200 more to lift the panel 40.
    EXPECT_NEAR(rising, 251, 2);
    ASSERT_EQ(door->work->mode, kColourDoorOpen);
    EXPECT_FLOAT_EQ(ColourDoorPanelLift(door->work), 40.0f);
    EXPECT_NE(GetCollisionEntry(door->work, 0)->flags & kEntryDisabled, 0u);
    // Its grind stops; its knock sounds once more.
    EXPECT_EQ(QueuedSounds(kColourDoorRiseSound), 0);
    EXPECT_EQ(QueuedSounds(kColourDoorSound), 1);
    // Gone out of range and placed again, it stands open at once.
    MovePlayer({at.x + 3000.0f, at.y, at.z});
    Run(5);
    EXPECT_EQ(Placed(), nullptr);
    MovePlayer({at.x + 100.0f, at.y, at.z});
    Run(5);
    ASSERT_NE(Placed(), nullptr);
    EXPECT_EQ(Placed()->work->mode, kColourDoorOpen);
    EXPECT_FLOAT_EQ(ColourDoorPanelLift(Placed()->work), 40.0f);
    EXPECT_NE(GetCollisionEntry(Placed()->work, 0)->flags & kEntryDisabled, 0u);
}

// Ryn touching a unit box: the chosen one takes her to the high floor facing
// +z and goes (to come back with its placement); any other does nothing.
TEST_F(ForgemawKindsTest, OnlyTheChosenUnitSendsRynOnFacingPlusZ) {
    const Vec3 at{300.0f, 0.0f, 300.0f};
    for (int16_t unit = 0; unit < 5; ++unit) {
        SCOPED_TRACE(unit);
        TearDown();
        SetUp();
        CurrentCharacter = Character::Ryn;
        FakeRynChoice = 2;
        Spawn(0, {{KindIndex("C FAKE RYN"), at.x, at.y, at.z, 0.0f, 0, static_cast<int16_t>(0x300 | unit)}},
              {at.x, at.y + 20.0f, at.z});
        std::unique_ptr<PlayerWork> record;
        player0 = MakeDeckPlayer0(player0, record);
        player0->work->position = {at.x, at.y + 20.0f, at.z};
        player0->work->rotation.y = 0;
        InitCollision(player0, &kBody, 1, 0);
        Task* box = Placed();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(FakeRynUnit(box->work), unit) << "the unit is the x rotation's low byte";
        EXPECT_EQ(box->work->rotation.x, 0);
        for (int i = 0; i < 4; ++i) {
            ResetCollisionLists();
            RegisterCollision(player0->work);
            RunAllTasks();
            RunCollisionChecks();
        }
        const TaskWork* ryn = player0->work;
        if (unit == FakeRynChoice) {
            EXPECT_EQ(ryn->position.x, kFakeRynExit.x);
            EXPECT_EQ(ryn->position.y, kFakeRynExit.y);
            EXPECT_EQ(ryn->position.z, kFakeRynExit.z);
            const Vec3 forward = PlayerYaw(ryn->rotation.y).Direction();
            EXPECT_NEAR(forward.z, 1.0f, 1e-4f);
            EXPECT_NEAR(forward.x, 0.0f, 1e-4f);
            EXPECT_EQ(Placed(), nullptr) << "the box goes once it has sent her";
        } else {
            EXPECT_EQ(ryn->position.x, at.x);
            EXPECT_EQ(ryn->rotation.y, 0);
            ASSERT_NE(Placed(), nullptr);
            EXPECT_NE(Placed()->work->collision->flags & kCollisionHit, 0) << "she did touch it";
        }
    }
}

// The solid drum: touched by a player or struck by anything else, it stays,
// and goes on pushing him back (a cylinder 5 round, 20 tall).
TEST_F(ForgemawKindsTest, SolidDrumNeverBreaksWhateverHitsIt) {
    const Vec3 at{200.0f, 0.0f, 200.0f};
    Spawn(0, {{KindIndex("O RYN DRUM"), at.x, at.y, at.z}}, {at.x + 6.0f, at.y + 10.0f, at.z});
    Task* drum = Placed();
    ASSERT_NE(drum, nullptr);
    InitCollision(player0, &kBody, 1, 0);
    Task* other = CreateTask(kTaskWork, 2, NullFunction);
    other->work->position = {at.x - 6.0f, at.y + 10.0f, at.z};
    InitCollision(other, &kBody, 1, 4);
    bool touched = false;
    for (int i = 0; i < 60; ++i) {
        ResetCollisionLists();
        RegisterCollision(player0->work);
        RegisterCollision(other->work);
        RunAllTasks();
        RunCollisionChecks();
        touched |= Placed() != nullptr && (Placed()->work->collision->flags & kCollisionHit) != 0;
    }
    EXPECT_TRUE(touched) << "nothing reached the drum";
    ASSERT_EQ(Placed(), drum);
    EXPECT_EQ(drum->work->mode, 1);
    EXPECT_EQ(drum->exec, RynDrumMain);
    EXPECT_EQ(GetCollisionEntry(drum->work, 0)->flags & kEntryDisabled, 0u);
    EXPECT_EQ(drum->firstChild, nullptr) << "no pieces";
}

// An enemy's body at the point, registered with the collision lists each
// pass until the drum has burst (ten passes at most); the enemy stays.
Task* StrikeWithAnEnemy(Task* drum, const Vec3& at) {
    Task* other = CreateTask(kTaskWork, 2, NullFunction);
    other->work->position = at;
    InitCollision(other, &kBody, 1, 3); // an enemy
    for (int i = 0; i < 10 && drum->exec != DestroyChildTasks; ++i) {
        ResetCollisionLists();
        RegisterCollision(other->work);
        RunAllTasks();
        RunCollisionChecks();
    }
    return other;
}

// The breakable drum: struck by an object that is not a player, it bursts
// with its sound into its three parts and twenty scraps, which fly off,
// come to rest on its floor and lie there while the drum task stays.
TEST_F(ForgemawKindsTest, AnyHitBurstsTheDrumIntoItsPartsAndTwentyScrapsThatLieWhereTheyRest) {
    const Vec3 at{200.0f, 0.0f, 200.0f};
    Spawn(0, {{KindIndex("O DRUM"), at.x, at.y, at.z}}, {at.x + 100.0f, at.y, at.z});
    Task* drum = Placed();
    ASSERT_NE(drum, nullptr);
    Run(10);
    EXPECT_EQ(drum->firstChild, nullptr) << "untouched, it stands";
    EXPECT_EQ(QueuedSounds(kDrumBurstSound), 0);
    Task* other = StrikeWithAnEnemy(drum, {at.x - 6.0f, at.y + 10.0f, at.z});
    ASSERT_EQ(drum->exec, DestroyChildTasks) << "the hit did not burst it";
    EXPECT_EQ(QueuedSounds(kDrumBurstSound), 1);
    EXPECT_EQ(SetStatusTable[0].flags & (kSetStatusLoaded | kSetStatusAlive), 0)
        << "its placement is forgotten, so it comes back when placed again";
    int parts = 0, scraps = 0;
    for (Task* c = drum->firstChild; c != nullptr; c = c->next) {
        const float a = static_cast<float>(c->work->rotation.y) * kvAngleToRadians;
        const Vec3 v = DebrisPieceOf(c)->velocity;
        if (c->exec == DrumScrapMain) {
            ++scraps;
            // It flies along its own yaw: (cos a, -sin a) at 2 to 4, less a pass's drag.
            const float along = v.x * std::cos(a) - v.z * std::sin(a);
            EXPECT_NEAR(v.x * std::sin(a) + v.z * std::cos(a), 0.0f, 0.01f);
            EXPECT_GE(along, 2.0f * 0.98f - 0.01f);
            EXPECT_LE(along, 4.0f * 0.98f + 0.01f);
            EXPECT_EQ(DebrisPieceOf(c)->factor, 1.0f);
            EXPECT_NE(DebrisModelOf(c->work), nullptr) << "a scrap draws a debris model";
            EXPECT_NE(DebrisMaterialOf(c->work), nullptr) << "in a colour of the drum";
        } else {
            ASSERT_EQ(c->exec, DrumPartMain);
            ++parts;
            EXPECT_NE(DebrisCutModelOf(c->work), nullptr);
        }
    }
    EXPECT_EQ(parts, 3);
    EXPECT_EQ(scraps, kDrumScraps);
    DestroyTask(other);
    Run(600);
    ASSERT_TRUE(IsTaskLive(drum));
    int resting = 0;
    for (Task* c = drum->firstChild; c != nullptr; c = c->next) {
        resting += DebrisPieceResting(c->work);
        const float floor = at.y + (c->exec == DrumPartMain ? 2.0f : 0.0f);
        EXPECT_FLOAT_EQ(c->work->position.y, floor + 0.1f);
    }
    EXPECT_EQ(resting, 3 + kDrumScraps);
}

// The lifts, with player 0 as play keeps him: the ground code marks the
// object he stands on.
class ForgemawLiftTest : public ForgemawKindsTest {
  protected:
    void SetUp() override {
        ForgemawKindsTest::SetUp();
        EnableControl();
        SetActChangeRequest = 0;
        savedState_ = GameState;
        savedAct_ = CurrentAct;
        GameState = PlayState::Play; // act changes are asked for in play only
    }
    void TearDown() override {
        // A cage that took its rider to the next act loaded that act's land.
        if (CurrentAct != savedAct_) {
            ReleaseLandTable(CurrentLevel, CurrentAct);
            CurrentAct = savedAct_;
        }
        GameState = savedState_;
        EnableControl();
        ForgemawKindsTest::TearDown();
    }
    Task* SpawnLift(int act, const char* kind, Vec3 at, Vec3 player) {
        Spawn(act, {{KindIndex(kind), at.x, at.y, at.z}}, player);
        player0 = MakeDeckPlayer0(player0, record_);
        player0->work->position = player;
        return Placed();
    }
    void Board(Task* lift, bool on) {
        PlayerWorks[0]->standingOn = on ? lift : nullptr;
        if (on)
            player0->work->flags |= kPlayerOnGround;
        else
            player0->work->flags &= static_cast<uint16_t>(~kPlayerOnGround);
    }
    static float CarriedY(const Task* lift) { return lift->extWork->Carry(0).displacement.y; }
    std::unique_ptr<PlayerWork> record_;
    uint16_t savedState_ = 0;
    int16_t savedAct_ = 0;
};

// Act 2's cage arrives riding: control off at once, down 0.6 a pass carrying
// its rider, on the floor at -2 after 387 passes (232 / 0.6), control back,
// then its bars open and it stays.
TEST_F(ForgemawLiftTest, Act2CageRidesItsRiderDownOntoTheFloorAndLetsHimGo) {
    const CageActRow& row = CageActRows[2];
    Task* cage = SpawnLift(2, "O Elevator1", row.start, row.start);
    ASSERT_NE(cage, nullptr);
    EXPECT_EQ(cage->work->position.x, row.start.x);
    EXPECT_EQ(cage->work->mode, kCageDown);
    EXPECT_EQ(IsControlEnabled(), 0);
    int passes = 0;
    for (; passes < 500 && cage->work->mode == kCageDown; ++passes) {
        const float y = cage->work->position.y;
        RunAllTasks();
        if (cage->work->mode == kCageDown) {
            ASSERT_NEAR(cage->work->position.y, y - 0.6f, 1e-3f);
            ASSERT_FLOAT_EQ(CarriedY(cage), -0.6f);
        }
    }
    EXPECT_NEAR(passes, 387, 1);
    EXPECT_LE(cage->work->position.y, kCageAct2Bottom);
    EXPECT_GT(cage->work->position.y, kCageAct2Bottom - 0.6f);
    EXPECT_EQ(CarriedY(cage), 0.0f);
    EXPECT_NE(IsControlEnabled(), 0);
    Run(60);
    EXPECT_EQ(cage->work->mode, kCageIdle);
    EXPECT_FLOAT_EQ(CageOpening(cage->work), kCageOpen);
}

// Act 1's cage opens for him within 80, closes on him, and takes him down;
// from -1858 (389 passes from the top) it asks for act 2 every pass.
TEST_F(ForgemawLiftTest, Act1CageTakesItsRiderDownAndAsksForAct2AtTheShaftsFoot) {
    const CageActRow& row = CageActRows[1];
    Task* cage = SpawnLift(1, "O Elevator1", row.start, {row.start.x + 100.0f, row.start.y, row.start.z});
    ASSERT_NE(cage, nullptr);
    Run(10);
    EXPECT_EQ(cage->work->mode, kCageWaitPlayer) << "100 away it stays shut";
    MovePlayer({row.start.x + 70.0f, row.start.y, row.start.z});
    Run(60);
    ASSERT_EQ(cage->work->mode, kCageWaitRider);
    // Off again while the bars close: they open again.
    Board(cage, true);
    Run(20);
    ASSERT_EQ(cage->work->mode, kCageClosing);
    Board(cage, false);
    // The bars shut all the way (75 passes more), find him gone and open (47).
    Run(150);
    EXPECT_EQ(cage->work->mode, kCageWaitRider);
    EXPECT_NE(IsControlEnabled(), 0);
    Board(cage, true);
    Run(200);
    ASSERT_EQ(cage->work->mode, kCageDown);
    EXPECT_EQ(IsControlEnabled(), 0);
    // He rides down with it, as its carry moves him.
    for (int i = 0; i < 600 && SetActChangeRequest == 0; ++i) {
        MovePlayer(cage->work->position);
        RunAllTasks();
    }
    EXPECT_LE(cage->work->position.y, kCageAct1SceneChangeY);
    EXPECT_GT(cage->work->position.y, kCageAct1SceneChangeY - 0.6f);
    EXPECT_NE(SetActChangeRequest, 0u);
}

// Act 0's cage waits for switch 2, comes down to the low floor and carries
// its rider up to 154.
TEST_F(ForgemawLiftTest, Act0CageComesDownOnSwitchTwoAndCarriesItsRiderUp) {
    const CageActRow& row = CageActRows[0];
    Task* cage = SpawnLift(0, "O Elevator1", row.start, {row.start.x, kCageAct0Bottom, row.start.z + 30.0f});
    ASSERT_NE(cage, nullptr);
    Run(30);
    EXPECT_EQ(cage->work->position.y, row.start.y);
    SetSwitchFlag(2, 1);
    for (int i = 0; i < 800 && cage->work->mode != kCageWaitRider; ++i)
        RunAllTasks();
    ASSERT_EQ(cage->work->mode, kCageWaitRider);
    EXPECT_LE(cage->work->position.y, kCageAct0Bottom);
    Board(cage, true);
    for (int i = 0; i < 1000 && cage->work->mode != kCageUp; ++i)
        RunAllTasks();
    ASSERT_EQ(cage->work->mode, kCageUp);
    RunAllTasks();
    EXPECT_FLOAT_EQ(CarriedY(cage), 0.6f);
    for (int i = 0; i < 1000 && cage->work->mode == kCageUp; ++i) {
        MovePlayer(cage->work->position);
        RunAllTasks();
    }
    EXPECT_GE(cage->work->position.y, kCageTop);
    EXPECT_NE(IsControlEnabled(), 0);
    Run(60);
    EXPECT_EQ(cage->work->mode, kCageIdle);
}

// The sinking lift goes down 1.0 a pass to -804.1 with its rider's control
// off, and never rises again; one that goes mid-ride gives control back.
TEST_F(ForgemawLiftTest, SinkingLiftGoesDownOnceAndGivesControlBackIfItEnds) {
    const Vec3 at{2340.0f, -375.0f, -1754.7f};
    Task* lift = SpawnLift(0, "O Elevator2", at, at);
    ASSERT_NE(lift, nullptr);
    Run(5);
    EXPECT_EQ(lift->work->mode, kLiftWaiting);
    EXPECT_EQ(lift->work->rotation.y, kLiftYaw);
    Board(lift, true);
    Run(2);
    EXPECT_EQ(lift->work->mode, kLiftSinking);
    EXPECT_EQ(IsControlEnabled(), 0);
    EXPECT_FLOAT_EQ(CarriedY(lift), -1.0f);
    for (int i = 0; i < 1200 && lift->work->mode == kLiftSinking; ++i) {
        MovePlayer(lift->work->position);
        RunAllTasks();
    }
    EXPECT_EQ(lift->work->mode, kLiftDown);
    EXPECT_LE(lift->work->position.y, kLiftBottom);
    EXPECT_GT(lift->work->position.y, kLiftBottom - 1.0f);
    EXPECT_NE(IsControlEnabled(), 0);
    Run(100);
    EXPECT_LE(lift->work->position.y, kLiftBottom) << "it never rises again";
    EXPECT_EQ(CarriedY(lift), 0.0f);

    TearDown();
    SetUp();
    lift = SpawnLift(0, "O Elevator2", at, at);
    Run(2);
    Board(lift, true);
    Run(10);
    ASSERT_EQ(IsControlEnabled(), 0);
    // Left behind out of range mid-ride, it ends: the rider gets his control back.
    MovePlayer({at.x + 2000.0f, at.y, at.z});
    Run(2);
    EXPECT_EQ(Placed(), nullptr);
    EXPECT_NE(IsControlEnabled(), 0);
}

// ---- targets ----

class ForgemawTargetTest : public ForgemawKindsTest {
  protected:
    void SetUp() override {
        ForgemawKindsTest::SetUp();
        CurrentCharacter = Character::Q702;
        shot_ = nullptr;
        savedMode_ = GameMode;
        savedMission_ = MissionModeFlag;
    }
    void TearDown() override {
        GameMode = savedMode_;
        MissionModeFlag = savedMission_;
        ForgemawKindsTest::TearDown();
    }
    // A player's shot (an attack, collision kind 1) at the point for one
    // pass, then the passes after it with nothing striking.
    void Strike(Vec3 at, int after) {
        if (shot_ == nullptr) {
            shot_ = CreateTask(kTaskWork, 2, NullFunction);
            InitCollision(shot_, &kBody, 1, 1);
        }
        shot_->work->position = at;
        Pass(true);
        for (int i = 0; i < after; ++i) Pass(false);
    }
    void Pass(bool striking) {
        ResetCollisionLists();
        if (striking) RegisterCollision(shot_->work);
        RunAllTasks();
        RunCollisionChecks();
    }
    static int ClearWaits() {
        int n = 0;
        for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next) n += t->exec == StageClearWaitTask;
        return n;
    }
    static std::vector<TargetPieceState> States(const TaskWork* target) {
        const TargetPiece* p = TargetPieces(target);
        std::vector<TargetPiece> copy(p, p + TargetPieceCount(target));
        std::vector<TargetPieceState> out;
        for (const TargetPiece& piece : copy) out.push_back(piece.state);
        return out;
    }
    Task* shot_ = nullptr;
    GameModeId savedMode_{};
    uint8_t savedMission_ = 0;
};

// A pop-up target opens for player 0 within its range (100 for a scale x
// under 0.1) and shows the face its scale y names, or any of the three.
TEST_F(ForgemawTargetTest, PopUpTargetOpensWithinItsRangeWithTheFaceItsScaleYNames) {
    struct Case {
        float scaleX, scaleY, distance;
        bool opens;
        int pattern; // -1: any
    } const cases[] = {
        {0.0f, 1.0f, 99.0f, true, 0},   {0.0f, 2.5f, 101.0f, false, 1}, {50.0f, 3.99f, 49.0f, true, 2},
        {50.0f, 3.0f, 51.0f, false, 2}, {0.0f, 0.0f, 60.0f, true, -1},  {0.0f, 4.0f, 60.0f, true, -1},
    };
    const Vec3 at{300.0f, 0.0f, 300.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scaleX << " " << c.scaleY << " " << c.distance);
        TearDown();
        SetUp();
        Spawn(2, {{KindIndex("O UP TARGET1"), at.x, at.y, at.z, c.scaleX, 0, 0, c.scaleY}},
              {at.x + c.distance, at.y, at.z});
        Task* holder = Placed();
        ASSERT_NE(holder, nullptr);
        const int pattern = holder->work->subMode;
        if (c.pattern >= 0) EXPECT_EQ(pattern, c.pattern);
        ASSERT_TRUE(pattern >= 0 && pattern < kTargetPatterns);
        const Task* target = TargetOf(holder->work);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(TargetPieceCount(target->work), kTargetPieceCounts[pattern]);
        EXPECT_EQ(target->work->subMode, 1) << "one hit breaks it";
        Run(30);
        EXPECT_EQ(holder->work->mode, c.opens ? kPopUpUp : kPopUpWaiting);
        EXPECT_NEAR(PopUpLid(holder->work), c.opens ? kTargetLidOpen : kTargetLidClosed, 1e-5f);
        EXPECT_FLOAT_EQ(PopUpRise(holder->work), c.opens ? kPopUpRiseTop : 0.0f);
    }
}

// Opening: the lid goes down 0.9 over seven passes, sound 283 once, then
// the mast rises 2.5 a pass for twelve; only then is the target struck.
TEST_F(ForgemawTargetTest, PopUpTargetRisesAfterItsLidAndBreaksAtOneHitForGood) {
    const Vec3 at{300.0f, 0.0f, 300.0f};
    Spawn(2, {{KindIndex("O UP TARGET1"), at.x, at.y, at.z, 0.0f, 0, 0, 1.0f}}, {at.x, at.y, at.z + 50.0f});
    Task* holder = Placed();
    ASSERT_NE(holder, nullptr);
    while (holder->work->mode == kPopUpWaiting) RunAllTasks();
    int passes = 0;
    for (; holder->work->mode == kPopUpOpening && passes < 20; ++passes) RunAllTasks();
    EXPECT_EQ(passes, kPopUpOpenPasses);
    EXPECT_NEAR(PopUpLid(holder->work), kTargetLidOpen, 1e-5f);
    EXPECT_EQ(QueuedSounds(kTargetOpenSound), 1);
    // Down in its well the face takes no hit.
    Task* target = TargetOf(holder->work);
    ASSERT_NE(target, nullptr);
    for (passes = 0; holder->work->mode == kPopUpRising && passes < 20; ++passes) RunAllTasks();
    EXPECT_EQ(passes, kPopUpRisePasses);
    // The face stands 20 up the mast, 3 before it.
    const Vec3 face = target->work->position;
    EXPECT_FLOAT_EQ(face.y, at.y + kPopUpRiseTop - 10.0f);
    EXPECT_FLOAT_EQ(face.z, at.z + 3.0f);
    Strike(face, 1);
    EXPECT_EQ(holder->work->mode, kPopUpBroken);
    EXPECT_EQ(QueuedSounds(kTargetHitSound), 1);
    EXPECT_NE(IsSetEntryCleared(holder), 0u);
    ASSERT_EQ(TargetOf(holder->work), target);
    for (TargetPieceState s : States(target->work)) EXPECT_EQ(s, TargetPieceState::Falling);
    // The pieces fall 120 passes; the target goes and the holder forgets it.
    Run(kTargetFallPasses);
    EXPECT_EQ(TargetOf(holder->work), nullptr);
    EXPECT_EQ(holder->firstChild, nullptr);
    EXPECT_EQ(ClearWaits(), 0) << "a pop-up target clears nothing";
}

// The stage target takes three hits: pieces 3 and 7 fall after the first,
// 5 and 8 after the second, the rest after the third; the stage clears 30
// passes after the break, but never in a mission.
TEST_F(ForgemawTargetTest, StageTargetDropsPiecesPerHitAndClearsTheStageThirtyPassesAfterItsThirdHit) {
    for (bool mission : {false, true}) {
        SCOPED_TRACE(mission ? "mission" : "story");
        TearDown();
        SetUp();
        GameMode = mission ? GameModeId::Mission : GameModeId::StoryStage;
        MissionModeFlag = mission ? 1 : 0;
        const Vec3 at{300.0f, 20.0f, 300.0f};
        Spawn(2, {{KindIndex("O Target"), at.x, at.y, at.z, 120.0f, 0, 0, 0.0f}}, {at.x, at.y, at.z + 60.0f});
        Task* holder = Placed();
        ASSERT_NE(holder, nullptr);
        Task* frame = StageTargetFrame(holder->work);
        ASSERT_NE(frame, nullptr);
        Task* target = TargetOf(frame->work);
        ASSERT_NE(target, nullptr);
        ASSERT_EQ(TargetPieceCount(target->work), kTargetPieceCounts[0]);
        auto expectFalling = [&](std::initializer_list<int> falling) {
            const std::vector<TargetPieceState> states = States(target->work);
            for (size_t i = 0; i < states.size(); ++i) {
                const bool down = std::find(falling.begin(), falling.end(), static_cast<int>(i)) != falling.end();
                EXPECT_EQ(states[i], down ? TargetPieceState::Falling : TargetPieceState::Attached) << i;
            }
        };
        Strike(target->work->position, 10);
        EXPECT_EQ(target->work->subMode, 2);
        expectFalling({3, 7});
        Strike(target->work->position, 10);
        expectFalling({3, 5, 7, 8});
        EXPECT_EQ(frame->work->mode, kTargetFrameRunning);
        Strike(target->work->position, 1);
        EXPECT_EQ(frame->work->mode, kTargetFrameBroken);
        EXPECT_NE(IsSetEntryCleared(holder), 0u);
        int passes = 0;
        for (; passes < 60 && ClearWaits() == 0; ++passes) RunAllTasks();
        if (mission) {
            EXPECT_EQ(ClearWaits(), 0);
        } else {
            EXPECT_EQ(ClearWaits(), 1);
            // Seen broken by the holder the pass after, then 30 counted.
            EXPECT_GE(passes, kTargetClearDelay);
            EXPECT_LE(passes, kTargetClearDelay + 2);
        }
    }
}

// The stage target runs along its yaw's +z: at yaw 16384 out toward world
// +x, back again, 0.5 a pass over a 120 track; it sways within 8192.
TEST_F(ForgemawTargetTest, StageTargetRunsOutAlongItsYawAndBackSwayingWithinAQuarter) {
    struct Case {
        int16_t yaw;
        float dx, dz;
    } const cases[] = {{0, 0.0f, 1.0f}, {0x4000, 1.0f, 0.0f}, {-0x8000, 0.0f, -1.0f}, {-0x4000, -1.0f, 0.0f}};
    const Vec3 at{300.0f, 20.0f, 300.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        TearDown();
        SetUp();
        Spawn(2, {{KindIndex("O Target"), at.x, at.y, at.z, 120.0f, c.yaw}}, {at.x, at.y, at.z});
        Task* holder = Placed();
        ASSERT_NE(holder, nullptr);
        Task* frame = StageTargetFrame(holder->work);
        int passes = 0;
        for (; holder->work->mode == kStageTargetOut && passes < 400; ++passes) {
            RunAllTasks();
            ASSERT_LE(std::abs(holder->work->rotation.z), 8192);
        }
        EXPECT_NEAR(passes, 240, 2) << "120 at 0.5 a pass";
        EXPECT_NEAR(frame->work->position.x, at.x + c.dx * 120.0f, 1e-2f);
        EXPECT_NEAR(frame->work->position.z, at.z + c.dz * 120.0f, 1e-2f);
        EXPECT_EQ(frame->work->rotation.z, holder->work->rotation.z);
        for (passes = 0; holder->work->mode != kStageTargetStart && passes < 600; ++passes) RunAllTasks();
        EXPECT_NEAR(frame->work->position.x, at.x, 1e-2f);
        EXPECT_NEAR(frame->work->position.z, at.z, 1e-2f);
    }
}

// A face whose tree has fewer nodes than its pattern's count keeps only
// the pieces it has; each piece lies where its parents put it and falls
// out from the face's centre.
TEST(ForgemawTargetPieces, PiecesFollowTheTreeAndNeverPassIt) {
    InitGameHeap(); // the pieces' block comes from the game's heap
    ObjectNode child{};
    child.position = {2.0f, 0.0f, 0.0f};
    ObjectNode root{};
    root.position = {0.0f, 10.0f, 0.0f};
    root.rotation[2] = 0x4000; // a quarter about z: the child's +x goes to +y
    root.child = &child;
    uint16_t count = 99;
    TargetPiece* pieces = BuildTargetPieces(&root, 2, &count);
    ASSERT_NE(pieces, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_NEAR(pieces[1].position.x, 0.0f, 1e-4f);
    EXPECT_NEAR(pieces[1].position.y, 12.0f, 1e-4f);
    EXPECT_NEAR(pieces[0].velocity.y, 10.0f * 0.3f - 1.0f, 1e-5f);
    EXPECT_NEAR(pieces[1].velocity.y, 12.0f * 0.3f - 1.0f, 1e-4f);
    FreeMemory(pieces);
    EXPECT_EQ(BuildTargetPieces(nullptr, 0, &count), nullptr);
    EXPECT_EQ(count, 0);
}

// ---- the hall gate ----

class ForgemawHallGateTest : public ForgemawLiftTest {
  protected:
    void SetUp() override {
        ForgemawLiftTest::SetUp();
        RequestedVoice = -1;
    }
    Task* SpawnGate(Vec3 at, int32_t yaw, Vec3 player) {
        Spawn(0, {{KindIndex("O Hall Gate"), at.x, at.y, at.z, 0.0f, static_cast<int16_t>(yaw)}}, player);
        player0 = MakeDeckPlayer0(player0, record_);
        player0->work->position = player;
        Task* gate = Placed();
        if (gate == nullptr) return nullptr;
        EXPECT_EQ(gate->work->rotation.y & 0xFFFF, yaw & 0xFFFF);
        for (Task* c = gate->firstChild; c != nullptr; c = c->next) parts_[HallGatePartNode(c->work)] = c;
        return gate;
    }
    Task* Part(int node) { return parts_[node]; }
    Task* parts_[kHallGateParts + 1] = {};
};

Vec3 Minus(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Standing on the plate's switch starts the gate: voice 1590 and sound 301,
// 200 passes of its action, sound 303 and its placement marked cleared. The
// leaves part along the gate's own x, the crossbar rises, and the switch
// rides the plate down; at every heading.
TEST_F(ForgemawHallGateTest, SwitchOnThePlateOpensTheGateAlongItsOwnXAtFourHeadings) {
    const Vec3 at{500.0f, 0.0f, 500.0f};
    for (int32_t yaw : {0, 16384, 32768, 49152}) {
        SCOPED_TRACE(yaw);
        TearDown();
        SetUp();
        const ObjectYaw gateYaw(yaw);
        const Vec3 x = gateYaw.XDirection(), z = gateYaw.ZDirection();
        Task* gate = SpawnGate(at, yaw, {at.x + z.x * 200.0f, at.y, at.z + z.z * 200.0f});
        ASSERT_NE(gate, nullptr);
        for (int n = 1; n <= kHallGateParts; ++n) ASSERT_NE(Part(n), nullptr) << n;
        EXPECT_EQ(HallGateStateOf(gate->work), kHallGateShut);
        EXPECT_EQ(GetSwitchFlag(kHallGateSwitch), 0);
        // The plate stands 60 before the gate, along its own z.
        const Vec3 plate = Part(4)->work->position;
        EXPECT_NEAR(plate.x, at.x + z.x * 60.0f, 1e-3f);
        EXPECT_NEAR(plate.z, at.z + z.z * 60.0f, 1e-3f);
        Task* sw = HallGatePartSwitch(Part(4)->work);
        ASSERT_NE(sw, nullptr);
        Run(30);
        EXPECT_EQ(HallGateStateOf(gate->work), kHallGateShut) << "nobody on the switch";
        EXPECT_NEAR(sw->work->position.y, plate.y + kHallGateSwitchHeight, 1e-4f);

        const Vec3 left = Part(1)->work->position, right = Part(2)->work->position;
        const Vec3 bar = Part(3)->work->position;
        MovePlayer(sw->work->position);
        Board(sw, true);
        Run(2);
        ASSERT_EQ(HallGateStateOf(gate->work), kHallGateOpening);
        EXPECT_EQ(RequestedVoice, kHallGateStartVoice);
        EXPECT_EQ(QueuedSounds(kHallGateStartSound), 1);
        Board(sw, false);
        int passes = 2;
        for (; passes < 400 && HallGateStateOf(gate->work) != kHallGateOpen; ++passes) RunAllTasks();
        EXPECT_NEAR(passes, kHallGateFrames, 2);
        EXPECT_EQ(HallGateFrame(gate->work), static_cast<float>(kHallGateFrames - 1));
        EXPECT_EQ(QueuedSounds(kHallGateOpenedSound), 1);
        EXPECT_NE(IsSetEntryCleared(gate), 0u);
        const Vec3 dl = Minus(Part(1)->work->position, left), dr = Minus(Part(2)->work->position, right);
        EXPECT_NEAR(dl.x, -60.0f * x.x, 0.05f);
        EXPECT_NEAR(dl.z, -60.0f * x.z, 0.05f);
        EXPECT_NEAR(dr.x, 60.0f * x.x, 0.05f);
        EXPECT_NEAR(dr.z, 60.0f * x.z, 0.05f);
        EXPECT_NEAR(Part(3)->work->position.y - bar.y, 40.0f, 0.05f);
        // The switch went down with its plate.
        EXPECT_NEAR(Part(4)->work->position.y, plate.y - 3.0f, 0.05f);
        EXPECT_NEAR(sw->work->position.y, Part(4)->work->position.y + kHallGateSwitchHeight, 1e-4f);
        EXPECT_EQ(GetSwitchFlag(kHallGateSwitch), 1);
    }
}

// The plate is ground only while player 0 is within its radius and 20; the
// leaves are ground all the while. A shut gate left behind ends with its
// parts, and comes back shut.
TEST_F(ForgemawHallGateTest, PlateIsGroundOnlyNearPlayer0AndAShutGateComesBackShut) {
    const Vec3 at{500.0f, 0.0f, 500.0f};
    const Vec3 plate{at.x, at.y, at.z + 60.0f};
    const auto* model = static_cast<const Model*>(HallGateModels.parts[kHallGateSwitchNode - 1]->model);
    ASSERT_NE(model, nullptr);
    const float near = model->radius + 20.0f;
    Task* gate = SpawnGate(at, 0, {plate.x + near - 5.0f, plate.y, plate.z});
    ASSERT_NE(gate, nullptr);
    Run(2);
    EXPECT_NE(Part(4)->work->flags & kTaskDynamicCollision, 0) << "5 within its reach";
    EXPECT_NE(Part(1)->work->flags & kTaskDynamicCollision, 0);
    MovePlayer({plate.x + near + 5.0f, plate.y, plate.z});
    Run(2);
    EXPECT_EQ(Part(4)->work->flags & kTaskDynamicCollision, 0) << "5 beyond its reach";
    EXPECT_NE(Part(1)->work->flags & kTaskDynamicCollision, 0);
    EXPECT_NE(Part(2)->work->flags & kTaskDynamicCollision, 0);

    MovePlayer({at.x + 5000.0f, at.y, at.z});
    Run(2);
    EXPECT_EQ(Placed(), nullptr);
    MovePlayer({plate.x, plate.y, plate.z + 100.0f});
    Run(2);
    ASSERT_NE(Placed(), nullptr);
    EXPECT_EQ(HallGateStateOf(Placed()->work), kHallGateShut);
    EXPECT_EQ(HallGateFrame(Placed()->work), 0.0f);
    EXPECT_EQ(GetSwitchFlag(kHallGateSwitch), 0);
}

// ---- the drums' smoke ----

class ForgemawDrumSmokeTest : public ForgemawKindsTest {
  protected:
    void SetUp() override {
        ForgemawKindsTest::SetUp();
        InitSpritePool(SpritePool, kSpritePoolSize);
        CreateStageSpriteGroups();
    }
    void TearDown() override {
        ResetSpritePool();
        // The groups lived in this test's heap.
        for (SpriteGroupListEntry* const* g = ForgemawSpriteGroups(); *g != nullptr; ++g) (*g)->group = nullptr;
        ForgemawKindsTest::TearDown();
    }
    static std::vector<SpriteNode*> Smoke() {
        std::vector<SpriteNode*> out;
        if (DrumSmokeGroup.group == nullptr) return out;
        for (SpriteNode* n = DrumSmokeGroup.group->nodes; n != nullptr; n = n->next)
            if (n->update == DrumSmokeUpdate) out.push_back(n);
        return out;
    }
};

// A burst gives off eight puffs at the drum, thrown out at most 2 either
// way and up 1-3; each slows by 0.95 a pass, shows the whole part of a
// frame value growing 0.4 a pass, and ends when that reaches 16.
TEST_F(ForgemawDrumSmokeTest, ABurstDrumGivesOffEightPuffsThatDriftSlowAndEndAtTheirSixteenthFrame) {
    const Vec3 at{200.0f, 0.0f, 200.0f};
    Spawn(0, {{KindIndex("O DRUM"), at.x, at.y, at.z}}, {at.x + 100.0f, at.y, at.z});
    Task* drum = Placed();
    ASSERT_NE(drum, nullptr);
    Run(5);
    EXPECT_TRUE(Smoke().empty()) << "no smoke while it stands";
    DestroyTask(StrikeWithAnEnemy(drum, {at.x - 6.0f, at.y + 10.0f, at.z}));
    ASSERT_EQ(drum->exec, DestroyChildTasks);
    const std::vector<SpriteNode*> puffs = Smoke();
    ASSERT_EQ(puffs.size(), static_cast<size_t>(kDrumSmokePuffs));
    std::vector<Vec3> place, speed;
    for (SpriteNode* n : puffs) {
        EXPECT_EQ(n->position.x, drum->work->position.x);
        EXPECT_EQ(n->position.z, drum->work->position.z);
        const Vec3 v = DrumSmokeVelocity(n);
        EXPECT_LE(std::fabs(v.x), 2.0f);
        EXPECT_LE(std::fabs(v.z), 2.0f);
        EXPECT_GE(v.y, 1.0f);
        EXPECT_LE(v.y, 3.0f);
        EXPECT_GE(n->scale, 0.3f);
        EXPECT_LE(n->scale, 0.4f);
        EXPECT_FLOAT_EQ(n->color.a, 0.8f);
        place.push_back(n->position);
        speed.push_back(v);
    }
    UpdateSpriteGroups();
    for (size_t i = 0; i < puffs.size(); ++i) {
        EXPECT_FLOAT_EQ(puffs[i]->position.y, place[i].y + speed[i].y * kDrumSmokeKeep);
        EXPECT_FLOAT_EQ(puffs[i]->position.x, place[i].x + speed[i].x * kDrumSmokeKeep);
        EXPECT_EQ(puffs[i]->frame, 0);
    }
    // Frame value 0.4 a pass: the sixteenth frame is reached on the 41st pass.
    for (int pass = 1; pass < 40; ++pass) UpdateSpriteGroups();
    ASSERT_EQ(Smoke().size(), puffs.size());
    EXPECT_EQ(puffs[0]->frame, kDrumSmokeFrames - 1);
    UpdateSpriteGroups();
    UpdateSpriteGroups();
    EXPECT_TRUE(Smoke().empty());
}

// A shaking door raises one puff of dust a pass, 41 in all, each at its
// foot within 20 either way along the door's own x and never off that line,
// at every heading; each keeps the pool flag -20 it was spawned under.
TEST_F(ForgemawDrumSmokeTest, AShakingDoorRaisesDustAlongItsOwnXAtFourHeadings) {
    for (int32_t yaw : {0, 16384, 32768, 49152}) {
        SCOPED_TRACE(yaw);
        TearDown();
        SetUp();
        const Vec3 at{500.0f, 10.0f, 500.0f};
        Spawn(0, {{KindIndex("O COLOR DOOR"), at.x, at.y, at.z, 2.0f, static_cast<int16_t>(yaw)}},
              {at.x + 100.0f, at.y, at.z});
        Task* door = Placed();
        ASSERT_NE(door, nullptr);
        Run(5);
        ASSERT_EQ(FactoryPuffGroup.group->count, 0);
        MovePlayer({at.x, at.y, at.z + 30.0f});
        for (int i = 0; i < 100 && door->work->mode != kColourDoorRising; ++i) RunAllTasks();
        ASSERT_EQ(door->work->mode, kColourDoorRising);
        const ObjectYaw doorYaw(yaw);
        const Vec3 x = doorYaw.XDirection(), z = doorYaw.ZDirection();
        int puffs = 0;
        float least = 0.0f, most = 0.0f;
        for (SpriteNode* n = FactoryPuffGroup.group->nodes; n != nullptr; n = n->next) {
            ++puffs;
            const Vec3 d{n->position.x - at.x, n->position.y - at.y, n->position.z - at.z};
            const float along = d.x * x.x + d.z * x.z;
            EXPECT_LE(std::fabs(along), 20.0f);
            EXPECT_NEAR(d.x * z.x + d.z * z.z, 0.0f, 1e-3f);
            EXPECT_EQ(d.y, 0.0f);
            least = std::min(least, along);
            most = std::max(most, along);
            EXPECT_EQ(n->depthBias, -20.0f);
            EXPECT_FLOAT_EQ(n->color.a, 0.5f);
            EXPECT_GE(n->scale, 0.15f - 1e-6f);
            EXPECT_LE(n->scale, 0.3f + 1e-6f);
        }
        EXPECT_EQ(puffs, 41);
        EXPECT_LT(least, -5.0f) << "spread along both ways";
        EXPECT_GT(most, 5.0f);
        // The flag is back at 0 for what spawns next.
        EXPECT_EQ(SpawnDrumSmoke(at)->depthBias, 0.0f);
    }
}

} // namespace

namespace {

std::vector<Task*> ArmWallChunks() {
    std::vector<Task*> out;
    for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next)
        if (t->exec == ArmWallChunkMain) out.push_back(t);
    return out;
}

// Struck, the arm wall breaks into its chunks, which fly out through its
// face (its own +z) at every heading, each a spark colour of its own, and
// end about two hundred passes later; its placement is forgotten so that it
// comes back.
TEST_F(ForgemawKindsTest, ArmWallBreaksIntoChunksFlyingThroughItsFaceAtFourHeadings) {
    for (const int16_t yaw : {int16_t{0}, int16_t{16384}, int16_t{-32768}, int16_t{-16384}}) {
        SCOPED_TRACE(yaw);
        TearDown();
        SetUp();
        const Vec3 at{200.0f, 100.0f, 200.0f};
        Placement p{KindIndex("O ARM WALL"), at.x, at.y, at.z};
        p.yaw = yaw;
        Spawn(0, {p}, {at.x + 150.0f, at.y - 100.0f, at.z});
        Task* wall = Placed();
        ASSERT_NE(wall, nullptr);
        ASSERT_EQ(wall->exec, ArmWallMain);
        Run(5);
        EXPECT_TRUE(ArmWallChunks().empty()) << "untouched, it stands";
        const Vec3 face = ObjectYaw(yaw).ZDirection();
        Task* other = CreateTask(kTaskWork, 2, NullFunction);
        other->work->position = {at.x + face.x * 6.0f, at.y - 50.0f, at.z + face.z * 6.0f};
        InitCollision(other, &kBody, 1, 3);
        for (int i = 0; i < 10 && ArmWallChunks().empty(); ++i) {
            ResetCollisionLists();
            RegisterCollision(other->work);
            RunAllTasks();
            RunCollisionChecks();
        }
        DestroyTask(other);
        const std::vector<Task*> chunks = ArmWallChunks();
        ASSERT_EQ(chunks.size(), 6u) << "the hit did not break it";
        std::vector<int32_t> colours;
        std::vector<Vec3> from;
        for (Task* c : chunks) from.push_back(c->work->position);
        RunAllTasks();
        for (size_t i = 0; i < chunks.size(); ++i) {
            const Vec3& at = chunks[i]->work->position;
            const float out = (at.x - from[i].x) * face.x + (at.z - from[i].z) * face.z;
            EXPECT_GE(out, 3.0f * 0.95f * 0.95f - 0.01f);
            EXPECT_LE(out, 9.0f + 0.01f);
            colours.push_back(ChunkSparkColour(chunks[i]->work));
        }
        std::sort(colours.begin(), colours.end());
        EXPECT_EQ(colours, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(SetStatusTable[0].flags & (kSetStatusLoaded | kSetStatusAlive), 0)
            << "its placement is forgotten, so it comes back when placed again";
        Run(190);
        EXPECT_EQ(ArmWallChunks().size(), 6u);
        Run(20);
        EXPECT_TRUE(ArmWallChunks().empty());
    }
}

} // namespace
