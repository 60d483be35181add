// The ruin's solid pieces: footholds that are land where they are placed,
// and pillars and small ruins with their own collision shapes.
#include <gtest/gtest.h>

#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/ids.h"
#include "core/task.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/vinecrypt/footholds.h"
#include "stages/vinecrypt/stage_data.h"
#include "tests/stages/vinecrypt_fixture.h"

namespace {

// Places the ruin's solid pieces as tasks, runs the task system and checks what each piece
// publishes: a land node at its work's position and rotation, or a collision shape of its own. The
// fixture enters act 2 and gives the player a sphere body, which the footholds' nearness flag
// needs. A first pass sets a piece up, and later passes let it react to a moved player or a
// changed work.
class RuinFootholdTest : public VinecryptObjectTest {
protected:
    void SetUp() override {
        VinecryptObjectTest::SetUp();
        EnterAct(2);
        CollisionEntry body{};
        body.shape = kShapeSphere;
        body.a = 5.0f;
        InitCollision(player_, &body, 1, 0);
    }
    // Where the collision pass leaves player 0's body: its first entry's
    // centre in the world.
    void MovePlayer(Vec3 at) {
        // Position and collision centre are separate fields, so both are written; setting one
        // would not move the other.
        player_->work->position = at;
        player_->work->collision->entries[0].centre = at;
    }
    static Task* Placed(TaskFunc main, Vec3 at, int32_t yaw = 0) {
        Task* t = CreateTask(kTaskWork | kTaskExtWork, 3, main);
        t->work->position = at;
        t->work->rotation.y = yaw;
        return t;
    }
};

TEST_F(RuinFootholdTest, EachFootholdIsLandOfItsOwnModelWhereItIsPlacedAndKnowsAPlayerNearIt) {
    const struct {
        TaskFunc main;
        const ObjectNode* tree;
    } kinds[] = {{Ashiba01Main, RuinFootholds.ashiba[0]},     {Ashiba02Main, RuinFootholds.ashiba[1]},
                 {Ashiba03Main, RuinFootholds.ashiba[2]},     {Ashikabe01Main, RuinFootholds.ashikabe[0]},
                 {Ashikabe02Main, RuinFootholds.ashikabe[1]}};
    // The footholds are not freed between rounds, so each one is placed 500 further along x than
    // the last.
    float x = 0.0f;
    for (const auto& k : kinds) {
        Task* t = Placed(k.main, {x, 10.0f, 0.0f}, 0x4000);
        RunAllTasks();
        const auto* node = static_cast<const ObjectNode*>(t->work->objectPtr);
        ASSERT_NE(node, nullptr);
        // Compares model pointers: the land node must use the very model of its kind's tree.
        EXPECT_EQ(node->model, k.tree->model);
        EXPECT_EQ(node->position.x, x);
        EXPECT_EQ(node->rotation[1], 0x4000);
        EXPECT_EQ(t->exec, FootholdExec);
        // Near: within the model's radius and 20 more.
        const float reach = static_cast<const Model*>(node->model)->radius + kFootholdNear;
        // The player differs from the foothold only in x, so one unit either side of the reach
        // tests the limit, and the second move shows the flag being cleared again.
        MovePlayer({x + reach - 1.0f, 10.0f, 0.0f});
        RunAllTasks();
        EXPECT_TRUE(t->work->flags & kFootholdPlayerNear);
        MovePlayer({x + reach + 1.0f, 10.0f, 0.0f});
        RunAllTasks();
        EXPECT_FALSE(t->work->flags & kFootholdPlayerNear);
        x += 500.0f;
    }
}

TEST_F(RuinFootholdTest, PillarsAndSmallRuinsTakeTheirKindsShapes) {
    const struct {
        TaskFunc main;
        uint16_t entries;
        uint8_t shape;
        float a;
    } kinds[] = {{Hasira1Main, 2, kShapeCapsule, 10.0f},
                 {Hasira2Main, 1, kShapeBox, 17.0f},
                 {SekicyuuMain, 1, kShapeCapsule, 5.0f},
                 {TerasuMain, 1, kShapeBox, 1.5f}};
    for (const auto& k : kinds) {
        Task* t = Placed(k.main, {0.0f, 0.0f, 0.0f});
        RunAllTasks();
        ASSERT_NE(t->work->collision, nullptr);
        EXPECT_EQ(t->work->collision->entryCount, k.entries);
        EXPECT_EQ(t->work->collision->entries[0].shape, k.shape);
        EXPECT_EQ(t->work->collision->entries[0].a, k.a);
        EXPECT_EQ(t->work->collision->kind, 4);
        EXPECT_EQ(t->exec, RuinPillarExec);
        EXPECT_EQ(t->display, RuinPillarExec);
        // These pieces share the same spot, so each is freed and a pass is run before the next is
        // placed.
        FreeTask(t);
        RunAllTasks();
    }
}

TEST_F(RuinFootholdTest, TheJumpBoardsLandCarriesItsTiltAndNoCarryMotion) {
    Task* board = Placed(JumpBoardMain, {0.0f, 0.0f, 0.0f}, 0x2000);
    // Set before the first pass, so the land node takes the tilt when it is set up.
    board->work->rotation.x = 0x800;
    RunAllTasks();
    const auto* node = static_cast<const ObjectNode*>(board->work->objectPtr);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->rotation[0], 0x800);
    EXPECT_EQ(node->rotation[1], 0x2000);
    const PlayerCarryRecord& carry = board->extWork->Carry(0);
    EXPECT_EQ(carry.displacement.x, 0.0f);
    EXPECT_EQ(carry.rotationStep[1], 0);
    // It follows its work each pass.
    board->work->position.y = 25.0f;
    RunAllTasks();
    // The node pointer was fetched before the move, so this also shows that the same node is
    // updated in place.
    EXPECT_EQ(node->position.y, 25.0f);
}

} // namespace
