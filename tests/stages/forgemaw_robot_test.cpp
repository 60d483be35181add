// The factory's robot triggers as the set manager spawns them: "C APP ZERO"
// raises its unit's appearance flag at player 0's touch and ends, "C KILL
// ZERO" removes the robot whoever made it; the robot trigger box of Ryn's
// chase is in the factory's list; the robot shutter bursts and lets the
// robot out once unit 0 is called.
#include <memory>
#include <string>

#include "bosses/robots/companion/companion.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/task.h"
#include "objects/common/robot_trigger.h"
#include "objects/object_lists.h"
#include "objects/set_manager.h"
#include "objects/set_status.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/forgemaw/forgemaw.h"
#include "stages/forgemaw/robot_shutter.h"
#include "stages/forgemaw/robot_triggers.h"
#include "stages/forgemaw/robot_wall.h"
#include "core/math/angles.h"
#include "stages/common/debris.h"
#include "stages/forgemaw/stage_data.h"
#include "tests/objects/object_fixture.h"
#include "tests/stages/aerolune_player.h"

namespace {

using namespace objtest;

// A sphere of radius 5 centred on the player's position, so he touches a box while his position is
// still up to 5 outside its side.
constexpr CollisionEntry kBody = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};
constexpr Vec3 kAt{300.0f, 0.0f, 300.0f};

// Finds a kind's row in act 0's object list, which is the number a placement record carries. Rows
// without a name are skipped. A missing name records a failure but does not stop the test, which
// goes on with row 0.
int KindIndex(const char* name) {
    const ObjectList* list = ForgemawObjectLists.acts[0];
    for (uint32_t i = 0; i < list->count; ++i)
        if (list->entries[i].name != nullptr && std::string_view(list->entries[i].name) == name)
            return static_cast<int>(i);
    ADD_FAILURE() << name << " is not in the list";
    return 0;
}

class ForgemawRobotTest : public ObjectTest {
  protected:
    // The appearance flags and the robot's handle are globals, so both are cleared here. Tests
    // that loop over cases call TearDown and SetUp themselves to get the same clean start for each
    // case.
    void SetUp() override {
        ObjectTest::SetUp();
        BindForgemawStageData();
        BindGraxrobData();
        CurrentLevel = Level::Forgemaw;
        CurrentAct = 0;
        CurrentCharacter = Character::Ryn;
        ClearRobotAppearFlags();
        GraxrobHandle = nullptr;
    }
    // This also runs when no robot is out, so deleting the robot has to cope with an empty handle.
    void TearDown() override {
        DeleteGraxrob();
        ClearRobotAppearFlags();
        ObjectTest::TearDown();
    }
    // A trigger of scales (10, 8, 6) at kAt, its x rotation `rotX`; player
    // 0 standing at `player`, a body the collision check sees.
    Task* Spawn(const char* kind, int16_t rotX, Vec3 player) {
        // After the place come the x scale, the y rotation, the x rotation, then the y and z
        // scales. The x rotation carries the unit number for these triggers.
        UseFile(0, {{static_cast<uint16_t>(KindIndex(kind)), kAt.x, kAt.y, kAt.z, 10.0f, 0, rotX, 8.0f, 6.0f}});
        PlacePlayer0(player.x, player.y, player.z);
        CameraData.position = player;
        // The task to use from here on is the one returned, so the position and the collision body
        // are given to that one.
        player0 = MakeDeckPlayer0(player0, record);
        player0->work->position = player;
        InitCollision(player0, &kBody, 1, 0);
        CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
        // Plain task passes with no collision check after them, so a player placed inside the box
        // is not yet found touching it when the caller gets the trigger.
        RunAllTasks();
        RunAllTasks();
        return SetStatusTable[0].task;
    }
    // One pass with collision. The lists are emptied before the player is registered, or he would
    // be lost from them; the checks come after the tasks have run. A trigger therefore acts on a
    // touch no sooner than the following pass, which is why the tests allow a few passes for one.
    void Passes(int n) {
        for (int i = 0; i < n; ++i) {
            ResetCollisionLists();
            RegisterCollision(player0->work);
            RunAllTasks();
            RunCollisionChecks();
        }
    }
    // Kept in the fixture because the player's task goes on being used between passes, after Spawn
    // has returned.
    std::unique_ptr<PlayerWork> record;
};

TEST_F(ForgemawRobotTest, AppearTriggerTakesItsUnitAndBoxFromItsRecord) {
    // 0x0203 has different bytes, so reading the wrong one would give 2 instead of 3. The player's
    // 200 is far beyond the box's 10 plus his own 5.
    Task* t = Spawn("C APP ZERO", 0x0203, {kAt.x + 200.0f, kAt.y, kAt.z});
    ASSERT_NE(t, nullptr);
    Passes(1);
    EXPECT_EQ(RobotTriggerUnit(t->work), 3) << "the low byte of the x rotation";
    // The x rotation held a number, not an angle; it is zeroed so that the box is not tilted by
    // it.
    EXPECT_EQ(t->work->rotation.x, 0);
    EXPECT_EQ(t->work->rotation.z, 0);
    const CollisionEntry* box = GetCollisionEntry(t->work, 0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->shape, kShapeBox);
    EXPECT_FLOAT_EQ(box->centre.y, 8.0f) << "it stands on its place: centre scale y up";
    EXPECT_FLOAT_EQ(box->a, 10.0f);
    EXPECT_FLOAT_EQ(box->b, 8.0f);
    EXPECT_FLOAT_EQ(box->c, 6.0f);
    Passes(5);
    EXPECT_EQ(GetRobotAppearFlag(3), 0) << "player 0 is 200 off the box";
    EXPECT_EQ(SetStatusTable[0].task, t);
}

TEST_F(ForgemawRobotTest, AppearTriggerRaisesItsFlagAtATouchAndEnds) {
    // Inside the box near its top, and at its side within the body's reach.
    const Vec3 touches[] = {{kAt.x, kAt.y + 14.0f, kAt.z}, {kAt.x + 13.0f, kAt.y + 4.0f, kAt.z}};
    // The box reaches from 0 to 16 in height and 10 to each side. The first point, 14 up, is
    // inside it; the second is 13 out, 3 beyond the side but within the body's 5.
    for (const Vec3& p : touches) {
        SCOPED_TRACE(p.x);
        TearDown();
        SetUp();
        Task* t = Spawn("C APP ZERO", 0x0105, p);
        ASSERT_NE(t, nullptr);
        int passes = 0;
        // The limit makes a trigger that never fires fail at the check below instead of looping
        // for ever.
        while (GetRobotAppearFlag(5) == 0 && passes < 4) {
            Passes(1);
            ++passes;
        }
        EXPECT_EQ(GetRobotAppearFlag(5), 1);
        EXPECT_EQ(GetRobotAppearFlag(1), 0) << "only the low byte names the unit";
        // Read straight after the pass that raised the flag, while the task is still only due to
        // be destroyed. After further passes this pointer must not be used.
        EXPECT_EQ(t->exec, DestroyTask) << "the trigger ends at its touch";
        // Its placement brings it back; a second touch finds the flag set
        // and leaves it so.
        Passes(6);
        EXPECT_EQ(GetRobotAppearFlag(5), 1);
    }
}

TEST_F(ForgemawRobotTest, KillTriggerRemovesTheRobotAtATouch) {
    Task* t = Spawn("C KILL ZERO", 0, {kAt.x + 200.0f, kAt.y, kAt.z});
    ASSERT_NE(t, nullptr);
    // The robot is made directly from a spawn record here, with no shutter or wall behind it, so
    // its removal cannot depend on who let it out.
    const GraxrobSpawnRecord robot{0, {kAt.x - 100.0f, kAt.y, kAt.z}};
    ASSERT_EQ(SpawnGraxrob(&robot), 1);
    Passes(3);
    EXPECT_NE(GraxrobHandle, nullptr) << "nobody touched the box yet";
    player0->work->position = {kAt.x, kAt.y + 8.0f, kAt.z};
    SetPlayerPosition(0, kAt.x, kAt.y + 8.0f, kAt.z);
    Passes(3);
    EXPECT_EQ(GraxrobHandle, nullptr);
    EXPECT_EQ(SetStatusTable[0].task, nullptr);
    // Removing the robot must not count as calling one: no unit's flag goes up.
    for (int unit = 0; unit < 16; ++unit) EXPECT_EQ(GetRobotAppearFlag(unit), 0);
}

TEST_F(ForgemawRobotTest, TheRobotTriggerBoxOfRynsChaseIsInTheList) {
    const ObjectList* list = ForgemawObjectLists.acts[0];
    int rows = 0;
    // Counted by the routine a row runs, not by its name, so a second row under another name would
    // show too.
    for (uint32_t i = 0; i < list->count; ++i) rows += list->entries[i].main == RobotTriggerMain;
    EXPECT_EQ(rows, 1);
}

// A shutter at kAt turned by `yaw`, and a call box for unit 0 300 off it
// along world x; Ryn at the shutter, clear of the call box.
class ForgemawRobotShutterTest : public ForgemawRobotTest {
  protected:
    // The shutter is the first record, so its task is found in slot 0. The call box stays on world
    // x whatever the yaw, and Ryn at 150 is well short of its near side at 290.
    Task* Place(int16_t yaw) {
        const Vec3 box{kAt.x + 300.0f, kAt.y, kAt.z};
        UseFile(0, {{static_cast<uint16_t>(KindIndex("O ROBO SHUTTER")), kAt.x, kAt.y, kAt.z, 0.0f, yaw, 0},
                    {static_cast<uint16_t>(KindIndex("C APP ZERO")), box.x, box.y, box.z, 10.0f, 0, 0, 8.0f, 6.0f}});
        const Vec3 ryn{kAt.x + 150.0f, kAt.y, kAt.z};
        PlacePlayer0(ryn.x, ryn.y, ryn.z);
        CameraData.position = ryn;
        player0 = MakeDeckPlayer0(player0, record);
        player0->work->position = ryn;
        InitCollision(player0, &kBody, 1, 0);
        CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
        Passes(2);
        return SetStatusTable[0].task;
    }
    // The position is held in the player's work and in his slot, and the camera has its own. All
    // three move together so that nothing still measures from the old place.
    void Walk(Vec3 to) {
        player0->work->position = to;
        SetPlayerPosition(0, to.x, to.y, to.z);
        CameraData.position = to;
    }
    // Counts direct children only, by following the sibling links.
    static int Children(Task* t) {
        int n = 0;
        for (Task* k = t->firstChild; k != nullptr; k = k->next) ++n;
        return n;
    }
};

TEST_F(ForgemawRobotShutterTest, BurstsTwentyNinePassesAfterTheCallAndLetsTheRobotOutOnce) {
    Task* shutter = Place(0);
    ASSERT_NE(shutter, nullptr);
    Passes(30);
    EXPECT_EQ(shutter->work->mode, kShutterClosed) << "unit 0 not called yet";
    EXPECT_EQ(shutter->firstChild, nullptr);
    // Ryn walks into the call box; the shutter starts to give.
    Walk({kAt.x + 300.0f, kAt.y + 4.0f, kAt.z});
    int passes = 0;
    while (shutter->work->mode != kShutterDeforming && passes < 6) {
        Passes(1);
        ++passes;
    }
    ASSERT_EQ(shutter->work->mode, kShutterDeforming);
    EXPECT_EQ(GetRobotAppearFlag(0), 1);
    // The loop above stops on the very pass the shutter begins to deform, so these passes are
    // counted from there, one frame each: 28 stay under the limit and one more passes it.
    Passes(28);
    EXPECT_EQ(shutter->work->mode, kShutterDeforming) << "frame 28 is short of 28.99";
    EXPECT_EQ(GraxrobHandle, nullptr);
    Passes(1);
    EXPECT_EQ(shutter->work->mode, kShutterReleasing) << "it bursts at frame 29";
    EXPECT_EQ(Children(shutter), 6 + 6 * kShutterScrapsPerPanel) << "six panels and three scraps each";
    Passes(1);
    EXPECT_EQ(shutter->work->mode, kShutterOpen);
    ASSERT_NE(GraxrobHandle, nullptr) << "the robot comes out";
    Task* robot = GraxrobHandle;
    Passes(60);
    EXPECT_EQ(GraxrobHandle, robot) << "one robot only";
    // Away and back: placed again, it stands open and lets no robot out.
    DeleteGraxrob();
    // Far enough for the set manager to drop the shutter, so the old pointer is dead from here and
    // the new task is read from the slot. The test leaves unit 0's flag alone: the call alone must
    // not release a second robot.
    Walk({kAt.x + 5000.0f, kAt.y, kAt.z});
    Passes(5);
    EXPECT_EQ(SetStatusTable[0].task, nullptr);
    Walk({kAt.x + 150.0f, kAt.y, kAt.z});
    Passes(5);
    ASSERT_NE(SetStatusTable[0].task, nullptr) << "placed again";
    EXPECT_EQ(SetStatusTable[0].task->work->mode, kShutterOpen);
    Passes(60);
    EXPECT_EQ(GraxrobHandle, nullptr);
}

// Its panels fly out of its face, along its own x, and the robot starts 10
// behind it, at four headings.
TEST_F(ForgemawRobotShutterTest, PanelsFlyAlongItsOwnXAndTheRobotStartsBehindIt) {
    // A full turn is 65536, so in 16 bits the half turn is written -32768 and three quarters
    // -16384.
    for (int16_t yaw : {int16_t{0}, int16_t{16384}, int16_t{-32768}, int16_t{-16384}}) {
        SCOPED_TRACE(yaw);
        // Without a fresh start, unit 0's flag from the heading before would set the next shutter
        // off with no touch.
        TearDown();
        SetUp();
        Task* shutter = Place(yaw);
        ASSERT_NE(shutter, nullptr);
        Walk({kAt.x + 300.0f, kAt.y + 4.0f, kAt.z});
        // 40 passes cover the few the touch needs and the 29 of deforming. Stopping on the burst
        // itself catches the panels while they have hardly slowed.
        for (int i = 0; i < 40 && shutter->work->mode != kShutterReleasing; ++i) Passes(1);
        ASSERT_EQ(shutter->work->mode, kShutterReleasing);
        const Vec3 out = ObjectYaw(yaw).XDirection();
        int panels = 0;
        for (Task* k = shutter->firstChild; k != nullptr; k = k->next) {
            // The scraps are children as well, so the panels are told apart by their routine.
            if (k->exec != RobotShutterPanelMain) continue;
            const Vec3 v = DebrisPieceOf(k)->velocity;
            ++panels;
            // At least 1 out of its face, less a pass of drag.
            EXPECT_GT(v.x * out.x + v.z * out.z, 0.95f) << "out of its face";
        }
        EXPECT_EQ(panels, 6);
        Passes(1);
        ASSERT_NE(GraxrobHandle, nullptr);
        // At yaw 0, where its own x is the world's, this is 300 - 10 = 290.
        const Vec3 expected{kAt.x - 10.0f * out.x, kAt.y, kAt.z - 10.0f * out.z};
        const Vec3 at = GraxrobHandle->work->position;
        EXPECT_NEAR(at.x, expected.x, 1e-3f);
        EXPECT_NEAR(at.z, expected.z, 1e-3f);
    }
}

} // namespace

namespace {

// Angles wrap at 65536 before they are compared. -256 is 65280, which is 16128 from 49152 but
// 16640 from 16384. 65536 + 300 counts as 300. 0 and 32768 lie 16384 from both, the two ties.
TEST(ForgemawRobotWallPiece, LiesFlatAtTheNearerOfTheTwoFlatAnglesFortyNineThousandOnATie) {
    struct Case { int32_t from; int32_t flat; };
    const Case cases[] = {
        {256, 16384}, {16000, 16384}, {30000, 16384}, {40000, 49152}, {-256, 49152},
        {0, 49152}, {32768, 49152}, {65536 + 300, 16384},
    };
    for (const Case& c : cases) EXPECT_EQ(WallPieceFlatAngle(c.from), c.flat) << c.from;
}

// A wall at kAt turned by `yaw` watching unit 1, and a call box for unit 1
// 300 off it along world x; Ryn clear of both.
class ForgemawRobotWallTest : public ForgemawRobotShutterTest {
  protected:
    // The wall and the call box must name the same unit, or the touch would leave the wall
    // standing. Unit 1 also shows that the wall does not simply watch unit 0.
    Task* PlaceWall(int16_t yaw) {
        UseFile(0, {{static_cast<uint16_t>(KindIndex("O ROBO WALL")), kAt.x, kAt.y, kAt.z, 0.0f, yaw, 0x0101},
                    {static_cast<uint16_t>(KindIndex("C APP ZERO")), kAt.x + 300.0f, kAt.y, kAt.z, 10.0f, 0, 1,
                     8.0f, 6.0f}});
        const Vec3 ryn{kAt.x + 150.0f, kAt.y, kAt.z};
        PlacePlayer0(ryn.x, ryn.y, ryn.z);
        CameraData.position = ryn;
        player0 = MakeDeckPlayer0(player0, record);
        player0->work->position = ryn;
        InitCollision(player0, &kBody, 1, 0);
        CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
        Passes(2);
        return SetStatusTable[0].task;
    }
};

TEST_F(ForgemawRobotWallTest, BreaksAtItsUnitsCallPiecesFlyOffItsRearAndLieFlat) {
    for (int16_t yaw : {int16_t{0}, int16_t{16384}, int16_t{-32768}, int16_t{-16384}}) {
        SCOPED_TRACE(yaw);
        TearDown();
        SetUp();
        Task* wall = PlaceWall(yaw);
        ASSERT_NE(wall, nullptr);
        EXPECT_EQ(RobotWallUnit(wall->work), 1);
        Passes(20);
        EXPECT_EQ(wall->work->mode, kWallStanding);
        EXPECT_EQ(GraxrobHandle, nullptr);
        Walk({kAt.x + 300.0f, kAt.y + 4.0f, kAt.z});
        for (int i = 0; i < 6 && wall->work->mode == kWallStanding; ++i) Passes(1);
        ASSERT_NE(wall->work->mode, kWallStanding);
        ASSERT_NE(GraxrobHandle, nullptr) << "the robot comes out";
        // This is the wall's own +x. The pieces fly the opposite way, so their speed along it
        // comes out negative.
        const Vec3 rear = ObjectYaw(yaw).XDirection();
        // Unlike the shutter's, this robot starts at the wall's own place, with no step behind it.
        EXPECT_NEAR(GraxrobHandle->work->position.x, kAt.x, 1e-3f);
        EXPECT_NEAR(GraxrobHandle->work->position.z, kAt.z, 1e-3f);
        int pieces = 0;
        for (Task* k = wall->firstChild; k != nullptr; k = k->next) {
            if (k->exec != RobotWallPieceMain) continue;
            ++pieces;
            const Vec3 v = DebrisPieceOf(k)->velocity;
            EXPECT_LT(v.x * rear.x + v.z * rear.z, -0.9f) << "off its rear, against its own x";
        }
        EXPECT_EQ(pieces, 4);
        Passes(1);
        EXPECT_NE(wall->work->flags & kWallBrokenFlag, 0) << "the broken model from now on";
        Passes(300);
        for (Task* k = wall->firstChild; k != nullptr; k = k->next) {
            if (k->exec != RobotWallPieceMain) continue;
            // Masked to one turn, since a rotation may be stored negative: -16384 becomes 49152.
            const int32_t z = k->work->rotation.z & 0xFFFF;
            EXPECT_TRUE(z == kWallFlatUp || z == kWallFlatDown) << z;
            EXPECT_NEAR(k->work->position.y, kAt.y, 0.5f) << "on the floor (no ground: the wall's foot)";
        }
        // Away and back: it stands broken and lets no robot out.
        DeleteGraxrob();
        Walk({kAt.x + 5000.0f, kAt.y, kAt.z});
        Passes(5);
        Walk({kAt.x + 150.0f, kAt.y, kAt.z});
        Passes(5);
        ASSERT_NE(SetStatusTable[0].task, nullptr) << "placed again";
        Passes(5);
        EXPECT_NE(SetStatusTable[0].task->work->flags & kWallBrokenFlag, 0);
        // Unit 1's flag has not been cleared by the test, yet the wall placed again must throw no
        // new pieces.
        EXPECT_EQ(SetStatusTable[0].task->firstChild, nullptr);
        EXPECT_EQ(GraxrobHandle, nullptr);
    }
}

} // namespace
