// The factory's kinds as the set manager spawns them from set records: the
// sliding gates (their reach, the eased travel, gate D on switch 0, none for
// Q-702), the double gate's and revolving door's frames, and the release
// trigger's touch and capsule.
#include <cmath>
#include <string>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "objects/common/switches.h"
#include "objects/object_lists.h"
#include "objects/set_status.h"
#include "player/collision/collision_info.h"
#include "stages/forgemaw/gates.h"
#include "stages/forgemaw/release_touch.h"
#include "stages/forgemaw/stage_data.h"
#include "tests/objects/object_fixture.h"

namespace {

using namespace objtest;

constexpr CollisionEntry kBody = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};

// Object-list indices, from the list's own rows.
uint16_t KindIndex(const char* name) {
    const ObjectList* list = ForgemawObjectLists.acts[0];
    for (uint32_t i = 0; i < list->count; ++i)
        if (list->entries[i].name != nullptr && std::string_view(list->entries[i].name) == name)
            return static_cast<uint16_t>(i);
    ADD_FAILURE() << name << " is not in the list";
    return 0;
}

class ForgemawKindsTest : public ObjectTest {
  protected:
    void SetUp() override {
        ObjectTest::SetUp();
        BindForgemawStageData();
        CurrentLevel = Level::Forgemaw;
        CurrentAct = 0;
        CurrentCharacter = Character::Zibex;
        ResetSwitchFlags();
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

} // namespace
