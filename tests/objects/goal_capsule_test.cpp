// The goal capsule run as a task next to a bare player 0.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/heap.h"
#include "core/flow/stage.h"
#include "objects/common/goal_capsule.h"
#include "object_fixture.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"

namespace {

// Before each test this clears what the capsule code keeps outside its own task: the collision
// lists, the capsule record and the current character. It also gives the matrix code a fresh stack
// of 16 entries.
class GoalCapsuleTest : public objtest::ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        kvInitMatrixStack(stack, 16, 0);
        ResetCollisionLists();
        ClearGoalCapsuleRecord();
        CurrentCharacter = 0;
    }
    static inline Matrix stack[16]; // outlives the test

    // Walks task list 3 itself, not the children of its tasks, and adds 1 for each task whose exec
    // is StageClearWaitTask. A result of 0 means that no such task is on the list, whether none
    // was started or it has already gone.
    static int ClearTasks() {
        int n = 0;
        for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next) n += t->exec == StageClearWaitTask;
        return n;
    }
};

TEST_F(GoalCapsuleTest, ButtonSinksThenTheStageClearsOnceAfter60Passes) {
    EXPECT_EQ(GetGoalCapsuleButtonSlot(), -2);
    TaskWork* p = PlacePlayer0(0, 28.0f, 0);
    player0->exec = [](Task*) { RecordPlayerHistory(0); };
    Task* c = CreateTask(kTaskWork, 3, GoalCapsuleMain);
    RunAllTasks(); // set-up
    ASSERT_EQ(GetGoalCapsuleTask(), c);
    ASSERT_NE(c->firstChild, nullptr);
    RunAllTasks(); // the button finds the player and starts to sink
    EXPECT_EQ(GetGoalCapsuleButtonSlot(), 0);
    int passes = 0;
    // The limit of 100 ends the loop if the capsule never opens, so the check for 12 passes fails
    // instead of the test hanging.
    while (c->work->mode == kCapsuleClosed && passes < 100) {
        RunAllTasks();
        ++passes;
    }
    EXPECT_EQ(passes, 12); // 0.25 per pass down to -3
    EXPECT_EQ(c->firstChild->work->mode, 2);
    p->position.y = 500.0f; // the player's whereabouts no longer matter
    // The button runs first: the capsule opened on the pass the button bottomed out.
    ASSERT_EQ(c->work->mode, kCapsuleCounting);
    // Checking for 0 clear tasks ahead of each pass means the clear can only appear on the last
    // one, the pass that takes the capsule out of kCapsuleCounting.
    int count = 0;
    while (c->work->mode == kCapsuleCounting && count < 200) {
        EXPECT_EQ(ClearTasks(), 0);
        RunAllTasks();
        ++count;
    }
    EXPECT_EQ(count, kCapsuleClearDelay);
    EXPECT_EQ(ClearTasks(), 1);
    for (int i = 0; i < 30; ++i) RunAllTasks();
    EXPECT_LE(ClearTasks(), 1); // never a second clear
    FreeTask(c);
    RunAllTasks();
    EXPECT_EQ(GetGoalCapsuleTask(), nullptr);
}

TEST_F(GoalCapsuleTest, OnlyAPlayerJustAboveTheButtonPressesIt) {
    struct Case {
        Vec3 at;
        uint16_t character;
        int slot; // which player stands there
        int want;
    };
    // Sideways the limit lies near 12 units: 11.9 is accepted and 12.1 is not. In height 28 is
    // accepted while 27 and 29.6 are not. A player in slot 1 counts in the row with character 2
    // but not in the one with character 0. The result is the slot number, or -1 for nobody.
    const Case cases[] = {
        {{0, 28, 0}, 0, 0, 0},   {{11.9f, 28, 0}, 0, 0, 0}, {{12.1f, 28, 0}, 0, 0, -1},
        {{0, 27, 0}, 0, 0, -1},  {{0, 29.6f, 0}, 0, 0, -1}, {{0, 10, 0}, 0, 0, -1},
        {{0, 28, 0}, 0, 1, -1},  {{0, 28, 0}, 2, 1, 1},
    };
    for (const Case& c : cases) {
        ClearPlayerSlotTables();
        Task* a = CreateTask(kTaskWork, 1, NullFunction);
        Task* b = CreateTask(kTaskWork, 1, NullFunction);
        // Both players wait 500 units away, out of the button's reach, so only the one the case
        // moves can be found.
        a->work->position = {500, 0, 0};
        b->work->position = {500, 0, 0};
        (c.slot == 0 ? a : b)->work->position = c.at;
        PlayerTasks[0] = a;
        PlayerTaskWorks[0] = a->work;
        PlayerTasks[1] = b;
        PlayerTaskWorks[1] = b->work;
        RecordPlayerHistory(0);
        RecordPlayerHistory(1);
        CurrentCharacter = c.character;
        Task* button = CreateTask(kTaskWork, 3, NullFunction);
        EXPECT_EQ(FindPlayerOnCapsuleButton(button), c.want) << c.at.x << "," << c.at.y << " slot " << c.slot;
        FreeTask(a);
        FreeTask(b);
        FreeTask(button);
        RunAllTasks();
    }
    ClearPlayerSlotTables();
}

// A glass of three meshes: strips of 5 and 4 vertices (3 + 2 triangles), one
// strip of 3 (1 triangle) and a triangle list, which bursts into nothing.
struct Glass {
    Vec3 points[8] = {{0, 0, 0}, {3, 0, 0}, {0, 6, 0}, {3, 6, 0}, {0, 9, 3}, {-6, 0, 0}, {-6, 3, 3}, {9, 9, 9}};
    // Each strip is its vertex count followed by that many indices: 5, then 0 1 2 3 4; 4, then 5 6
    // 0 1. That makes 11 values, and a strip of n vertices yields n - 2 triangles.
    int16_t stripsA[11] = {5, 0, 1, 2, 3, 4, 4, 5, 6, 0, 1};
    int16_t stripsB[4] = {3, 7, 1, 3};
    int16_t triangles[3] = {0, 1, 2};
    int16_t uvsA[18] = {};
    ModelMaterial materials[2] = {{0xFFFFFFFF, 0, 0, 0xE0000007, 0}, {0xFFFFFFFF, 0, 0, 12, 0}};
    ModelMesh meshes[3] = {};
    Model model{};
    ObjectNode node{};
    // The meshes, the model and the node point into this object's own arrays, so a copied Glass
    // would still refer to the original's. Build it in place and keep it alive while the node is
    // in use.
    Glass() {
        for (int i = 0; i < 18; ++i) uvsA[i] = static_cast<int16_t>(i);
        meshes[0] = {static_cast<uint16_t>(kMeshStrips << 14 | 0), 2, stripsA, nullptr, nullptr, nullptr, uvsA, nullptr};
        meshes[1] = {static_cast<uint16_t>(kMeshStrips << 14 | 1), 1, stripsB, nullptr, nullptr, nullptr, nullptr, nullptr};
        meshes[2] = {static_cast<uint16_t>(kMeshTriangles << 14 | 1), 1, triangles, nullptr, nullptr, nullptr, nullptr, nullptr};
        model.points = points;
        model.vertexCount = 8;
        model.meshes = meshes;
        model.meshCount = 3;
        model.materials = materials;
        model.materialCount = 2;
        node.model = &model;
    }
};

TEST_F(GoalCapsuleTest, GlassBurstsIntoOnePiecePerStripTriangle) {
    Glass g;
    EXPECT_EQ(CountModelTriangles(&g.model), 6u);
    EXPECT_EQ(CountModelTriangles(nullptr), 0u);
    CapsulePiece* pieces = BuildCapsulePieces(&g.node);
    ASSERT_NE(pieces, nullptr);
    struct Want {
        int a, b, c;       // the triangle's vertices
        int uv;            // its first texture coordinate pair, -1 none
        uint32_t texture;
    };
    // A strip advances one vertex per triangle, so 0 1 2 3 4 gives (0,1,2), (1,2,3) and (2,3,4),
    // with no swap on the odd one. Texture pairs run on across the strips of a mesh: the first
    // strip uses pairs 0 to 4, so the second starts at 5. Of 0xE0000007 only the low part, 7, is
    // expected as the texture.
    const Want want[6] = {{0, 1, 2, 0, 7},  {1, 2, 3, 1, 7},  {2, 3, 4, 2, 7},
                          {5, 6, 0, 5, 7},  {6, 0, 1, 6, 7},  {7, 1, 3, -1, 12}};
    for (int i = 0; i < 6; ++i) {
        const CapsulePiece& p = pieces[i];
        const Vec3 &a = g.points[want[i].a], &b = g.points[want[i].b], &c = g.points[want[i].c];
        // Vertices are stored relative to the triangle's centre. For the first piece, (0,0,0),
        // (3,0,0), (0,6,0), the centre is (1,2,0), so vertex[1].x is 2 and vertex[2].y is 4.
        const Vec3 centre = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
        EXPECT_NEAR(p.position.x, centre.x, 1e-5f) << i;
        EXPECT_NEAR(p.position.y, centre.y, 1e-5f) << i;
        EXPECT_NEAR(p.position.z, centre.z, 1e-5f) << i;
        EXPECT_NEAR(p.vertex[1].x, b.x - centre.x, 1e-5f) << i;
        EXPECT_NEAR(p.vertex[2].y, c.y - centre.y, 1e-5f) << i;
        EXPECT_EQ(p.uvs, want[i].uv < 0 ? nullptr : g.uvsA + 2 * want[i].uv) << i;
        EXPECT_EQ(p.texture, want[i].texture) << i;
        EXPECT_EQ(p.countdown, 6u - i) << i;
        // Flung outwards from the capsule's centre at 0.005 to 0.01 of the distance.
        const float len = std::sqrt(centre.x * centre.x + centre.y * centre.y + centre.z * centre.z);
        const float speed = std::sqrt(p.velocity.x * p.velocity.x + p.velocity.y * p.velocity.y + p.velocity.z * p.velocity.z);
        EXPECT_GE(speed, len * 0.005f * 0.999f) << i;
        EXPECT_LT(speed, len * 0.01f) << i;
        EXPECT_GT(p.velocity.x * centre.x + p.velocity.y * centre.y + p.velocity.z * centre.z, 0.0f) << i;
        EXPECT_GE(p.spin, 182) << i;
        EXPECT_LT(p.spin, 546) << i;
    }
    FreeMemory(pieces);
}

TEST_F(GoalCapsuleTest, PiecesFallAndFadeFor120PassesAndTheCapsuleOpensWithoutThemWhenMemoryIsOut) {
    Glass g;
    GoalCapsuleGlassModel = &g.node;
    for (bool exhausted : {false, true}) {
        Task* c = CreateTask(kTaskWork, 3, GoalCapsuleMain);
        RunAllTasks();
        std::vector<void*> taken;
        if (exhausted) {
            // Takes blocks from 4 MiB down to 4 bytes, halving the size each time one is refused,
            // so that small gaps are filled too and no room is left for the pieces.
            for (uint32_t size = 1u << 22; size >= 4; size /= 2) {
                while (void* p = AllocMemory(size)) taken.push_back(p);
            }
        }
        c->work->mode = kCapsuleOpening;
        RunAllTasks();
        ASSERT_EQ(c->work->mode, kCapsuleCounting);
        auto* pieces = static_cast<CapsulePiece*>(c->work->objectPtr);
        EXPECT_EQ(pieces == nullptr, exhausted);
        EXPECT_EQ(c->work->subMode, 1);
        const Vec3 v0 = pieces != nullptr ? pieces[0].velocity : Vec3{};
        const Vec3 p0 = pieces != nullptr ? pieces[0].position : Vec3{};
        int steps = 0; // passes after the opening one
        while (c->work->subMode == 1 && steps < 300) {
            RunAllTasks();
            ++steps;
            // After two passes x has moved by twice the unchanged x velocity, while the y velocity
            // has dropped by 0.021777779 per pass. Piece 0 moves from the first pass on although
            // its countdown starts above 0.
            if (pieces != nullptr && steps == 2) {
                EXPECT_NEAR(pieces[0].velocity.y, v0.y - 2 * 0.021777779f, 1e-5f);
                EXPECT_NEAR(pieces[0].position.x, p0.x + v0.x + v0.x, 1e-5f);
                EXPECT_EQ(pieces[0].rotation[0], 2 * pieces[0].spin);
            }
        }
        EXPECT_EQ(steps, kCapsulePiecePasses);
        EXPECT_EQ(c->work->subMode, 2);
        EXPECT_EQ(c->work->objectPtr, nullptr);
        // 120 passes take off 127, so the fade ends at 128 and not at 0.
        EXPECT_NEAR(c->work->workFloatA, 255.0f - 120 * 1.0583333f, 1e-3f);
        EXPECT_EQ(c->work->mode, kCapsuleDone); // the clear came on time regardless
        for (void* p : taken) FreeMemory(p);
        FreeTask(c);
        RunAllTasks();
    }
    // The global points at the local glass, so it must be cleared before that goes out of scope.
    GoalCapsuleGlassModel = nullptr;
}

} // namespace
