// Rope bridges on a synthetic plank model: the anchored ends, where the
// player's weight lands, springing back, refused models, the frame turn and
// the collapse.
#include "object_fixture.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/frame.h"
#include "objects/common/rope_bridge.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"

namespace {

using namespace objtest;

// Builds small plank bridges in memory and runs them through the task system to check load, sag,
// twist, refusal and collapse. BridgeModel supplies the vertices and set-up data, MakeBridge hands
// them to a task and runs its first pass, and Stand places or moves player 0. The tests then run
// passes and read plank state through BridgePlanks, or compare the bridge's own model copy with
// the untouched source points. The task is given a pointer into the BridgeModel, so that object
// must stay where it is for as long as the task runs.
constexpr float kHalfWidth = 17.5f;

// count planks along x, spacing length / (count - 1); per plank the rope top
// and lower edge on the +z side, then the lower edge and rope top on -z.
struct BridgeModel {
    std::vector<Vec3> points;
    Model model{};
    BridgeData data{};

    // extraVertices appends points that do not belong to a whole plank, so a test can offer a
    // vertex count that is not a multiple of four. A count of 1 is allowed; the divisors below
    // then fall back so that nothing divides by zero.
    BridgeModel(int count, float length, uint32_t extraVertices = 0) {
        for (int k = 0; k < count; ++k) {
            const float x = count > 1 ? length * static_cast<float>(k) / static_cast<float>(count - 1) : 0.0f;
            // The rope top follows half a sine wave: 33 at both ends and 33 - 24 = 9 in the
            // middle. With 11 planks, k = 5 gives 90 degrees, which is 16384 in angle units of
            // 65536 to a turn.
            const float rail = 33.0f - kvSin(static_cast<Angle>(static_cast<float>(k) * 180.0f /
                                                                static_cast<float>(count > 1 ? count - 1 : 1) *
                                                                65536.0f / 360.0f)) * 24.0f;
            points.push_back({x, rail, kHalfWidth});
            points.push_back({x, 0.0f, kHalfWidth});
            points.push_back({x, 0.0f, -kHalfWidth});
            points.push_back({x, rail, -kHalfWidth});
        }
        for (uint32_t i = 0; i < extraVertices; ++i) points.push_back({0, 0, 0});
        // Taken only after the last push_back, because a growing vector moves its storage and
        // would leave this pointer dangling. The address of model stored below likewise ties data
        // to this very object, so a copied BridgeModel would still refer to the first one.
        model.points = points.data();
        model.vertexCount = static_cast<uint32_t>(points.size());
        model.radius = length / 2.0f;
        const auto plank = [&](int k, uint16_t* out) {
            // Plank k owns vertices 4k to 4k + 3. A one-plank model asks for plank -1 as its
            // second last, and vertex 0 stands in so that the cast cannot wrap to a huge index.
            for (int j = 0; j < 4; ++j) out[j] = static_cast<uint16_t>(k < 0 ? 0 : 4 * k + j);
        };
        plank(0, data.firstPlank);
        plank(1, data.secondPlank);
        plank(count - 2, data.secondLastPlank);
        plank(count - 1, data.lastPlank);
        for (uint16_t j = 0; j < 4; ++j) data.base[j] = j;
        // Lower and upper bound for x, y and z in turn, in the bridge's frame. The cases for a
        // player off the bridge below step just past these limits.
        const float box[6] = {0.0f, length, -10.0f, 30.0f, -20.0f, 20.0f};
        std::copy(std::begin(box), std::end(box), data.box);
        data.length = length;
        data.plankScale = 1.0f;
        data.model = &model;
    }
};

class RopeBridgeTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        DynamicCollisionList.count = 0;
        FreeAllDynamicObjects();
        LogicPassesLeft = 0;
    }
    void TearDown() override {
        DestroyAllTasks();
        ObjectTest::TearDown();
        FreeAllDynamicObjects();
    }

    // Position, yaw and data must be in the work before RunAllTasks, since that first pass is the
    // set-up. It also advances every other live task by one pass, so a bridge made earlier is one
    // pass ahead of the next.
    Task* MakeBridge(BridgeModel& m, Vec3 at = {0, 0, 0}, Angle yaw = 0) {
        Task* t = CreateTask(kTaskWork, 3, InitFloatingPieceC);
        t->work->position = at;
        t->work->rotation.y = yaw;
        t->work->workPtrB = &m.data;
        RunAllTasks(); // set-up
        return t;
    }
    // Player 0 standing at a point of the bridge's frame (bridge at the origin).
    void Stand(float x, float z, float y = 1.0f, bool onGround = true) {
        // The first call creates player 0 and later calls move the same one, so a test can change
        // the position and ground flag between passes.
        TaskWork* p = player0 != nullptr ? player0->work : PlacePlayer0(x, y, z);
        p->position = {x, y, z};
        if (onGround) p->flags |= kWorkOnGround;
        else p->flags &= static_cast<uint16_t>(~kWorkOnGround);
    }
};

TEST_F(RopeBridgeTest, EndPlanksNeverMoveWhereverThePlayerStands) {
    const float spots[][2] = {{0, 0}, {4, 15}, {20, -15}, {50, 0}, {76, 10}, {96, -19}, {100, 0}};
    for (const auto& spot : spots) {
        BridgeModel m(11, 100.0f);
        Stand(spot[0], spot[1]);
        Task* t = MakeBridge(m);
        ASSERT_NE(BridgePlanks(t->work), nullptr);
        // The bridge bends this copy, while m.points keeps the rest shape to compare against.
        const auto* copy = static_cast<Model*>(static_cast<ObjectNode*>(t->work->objectPtr)->model);
        // Keeps the lowest height over all passes, not the last one, as the planks swing. Starting
        // from zero means that only a drop below the rest height counts.
        float deepest = 0.0f;
        for (int pass = 0; pass < 400; ++pass) {
            RunAllTasks();
            for (int k = 1; k < 10; ++k) deepest = std::min(deepest, BridgePlanks(t->work)[k].height);
        }
        const BridgePlank* planks = BridgePlanks(t->work);
        for (int end : {0, 10}) {
            EXPECT_EQ(planks[end].height, 0.0f) << "plank " << end << " at x " << spot[0];
            EXPECT_EQ(planks[end].twist, 0.0f);
            for (int v = 0; v < 4; ++v) {
                const Vec3& a = copy->points[4 * end + v];
                const Vec3& b = m.points[4 * end + v];
                EXPECT_EQ(a.y, b.y) << "plank " << end << " vertex " << v;
                EXPECT_EQ(a.z, b.z) << "plank " << end << " vertex " << v;
            }
        }
        EXPECT_LT(deepest, -0.1f) << "the planks between the ends sag";
        FreeTask(t);
        RunAllTasks();
        // Forget the player as well as the bridge, so that the next spot's Stand creates a new one
        // instead of moving a stale task.
        ClearPlayerSlotTables();
        player0 = nullptr;
    }
}

TEST_F(RopeBridgeTest, WeightLandsOnTheTwoPlanksAroundThePlayer) {
    struct Case {
        float x, z;
        int plank;        // first plank loaded, -1 none
        // The force of -20.4 is shared by distance: at x 12.5 the player is a quarter of the way
        // from plank 1 to plank 2, so they take -15.3 and -5.1. Torque is -force x z x 0.06, so
        // 15.3 x 10 x 0.06 = 9.18 on the nearer one.
        float near, far;  // force on it and on the next one
        float nearTorque, farTorque;
    };
    // Five planks 10 apart.
    const Case cases[] = {
        {0.0f, 0.0f, 0, -20.4f, 0.0f, 0.0f, 0.0f},   // only the anchored first plank
        {15.0f, 0.0f, 1, -10.2f, -10.2f, 0.0f, 0.0f},
        {12.5f, 10.0f, 1, -15.3f, -5.1f, 9.18f, 3.06f},
        {37.5f, -5.0f, 3, -5.1f, -15.3f, -1.53f, -4.59f},
        {40.0f, 0.0f, -1, 0, 0, 0, 0},                // at the last plank
        {55.0f, 0.0f, -1, 0, 0, 0, 0},                // beyond it
        {-12.0f, 0.0f, -1, 0, 0, 0, 0},               // more than a plank behind the first
    };
    BridgeModel m(5, 40.0f);
    Task* t = MakeBridge(m);
    ASSERT_NE(BridgePlanks(t->work), nullptr);
    for (const Case& c : cases) {
        BridgePlank* planks = BridgePlanks(t->work);
        // No pass runs inside this loop, so the loads of the previous case are cleared by hand.
        // Otherwise planks the next case does not touch would still show them.
        for (int k = 0; k < 5; ++k) planks[k].force = planks[k].torque = 0.0f;
        AddBridgeWeight(t->work, c.x, c.z);
        for (int k = 0; k < 5; ++k) {
            float force = 0.0f, torque = 0.0f;
            if (k == c.plank) force = c.near, torque = c.nearTorque;
            if (c.plank >= 0 && k == c.plank + 1) force = c.far, torque = c.farTorque;
            EXPECT_NEAR(planks[k].force, force, 1e-4f) << "x " << c.x << " plank " << k;
            EXPECT_NEAR(planks[k].torque, torque, 1e-4f) << "x " << c.x << " plank " << k;
        }
    }
}

TEST_F(RopeBridgeTest, OnlyAPlayerStandingInTheBoxLoadsTheBridgeAndItSpringsBack) {
    BridgeModel loaded(11, 100.0f), idle(11, 100.0f);
    Stand(50.0f, 0.0f);
    Task* a = MakeBridge(loaded);
    Task* b = MakeBridge(idle, {0, 0, 1000.0f}); // far from the player: never loaded
    int counted = 0;
    for (int pass = 0; pass < 30; ++pass) {
        RunAllTasks();
        counted = std::max<int>(counted, a->work->spareByteB);
        EXPECT_LE(a->work->spareByteB, 11);
    }
    EXPECT_EQ(counted, 11);
    EXPECT_EQ(a->work->scale.x, 50.0f);
    EXPECT_EQ(b->work->spareByteB, 0);
    const float sagLoaded = BridgePlanks(a->work)[5].height;
    const float sagIdle = BridgePlanks(b->work)[5].height;
    // The idle bridge is the yardstick because an unloaded one need not hang at height zero. The
    // difference is what the player's weight alone adds.
    EXPECT_LT(sagLoaded, sagIdle - 1.0f);

    // Jumping, above the box or beside it: no weight, the count restarts.
    struct Away {
        float x, y, z;
        bool ground;
    };
    // Each row breaks one condition only: y 40 is above the top of 30, the second is off the
    // ground, z 25 is past the side at 20, and x -5 lies before the start.
    const Away aways[] = {{50, 40, 0, true}, {50, 1, 0, false}, {50, 1, 25, true}, {-5, 1, 0, true}};
    for (const Away& w : aways) {
        Stand(w.x, w.z, w.y, w.ground);
        const Vec3 p = GetPlayerInBridgeFrame(a->work);
        EXPECT_FALSE(IsPlayerOnBridgeBox(a->work, &p)) << w.x << "," << w.y << "," << w.z;
    }
    Stand(50.0f, 0.0f, 40.0f);
    RunAllTasks();
    EXPECT_EQ(a->work->spareByteB, 0);
    // Long enough for the swing to die down. The comparison is again with the idle bridge, which
    // has run the same passes without ever being loaded.
    for (int pass = 0; pass < 2000; ++pass) RunAllTasks();
    for (int k = 0; k < 11; ++k) {
        EXPECT_NEAR(BridgePlanks(a->work)[k].height, BridgePlanks(b->work)[k].height, 0.05f) << "plank " << k;
        EXPECT_NEAR(BridgePlanks(a->work)[k].twist, 0.0f, 0.05f) << "plank " << k;
    }
}

TEST_F(RopeBridgeTest, AnOffCentrePlayerTwistsThePlanksTowardsHisSide) {
    BridgeModel m(11, 100.0f);
    Stand(50.0f, 15.0f);
    Task* t = MakeBridge(m);
    for (int pass = 0; pass < 40; ++pass) RunAllTasks();
    const BridgePlank& p = BridgePlanks(t->work)[5];
    ASSERT_GT(p.twist, 1.0f);
    const auto* copy = static_cast<Model*>(static_cast<ObjectNode*>(t->work->objectPtr)->model);
    const Vec3& plusSide = copy->points[4 * 5 + 1];
    const Vec3& minusSide = copy->points[4 * 5 + 2];
    EXPECT_LT(plusSide.y, minusSide.y); // the side he stands on goes down
    // The plank turns about its centre line, so its edge moves inwards by the cosine: at 10
    // degrees of twist z would be about 17.23 instead of 17.5.
    EXPECT_NEAR(plusSide.z, kvCos(static_cast<Angle>(p.twist * 65536.0f / 360.0f)) * kHalfWidth, 1e-4f);
    EXPECT_NEAR(copy->points[4 * 5].y - plusSide.y, p.railHeight, 1e-4f);
    EXPECT_NEAR(p.railHeight, 9.0f, 1e-4f); // the ropes hang lowest in the middle
    EXPECT_EQ(copy->points[4 * 5].x, 50.0f); // planks never move along the bridge
}

TEST_F(RopeBridgeTest, ModelsWithoutFourPlanksOrWithStrayIndicesBuildNothing) {
    struct Case {
        int planks;
        uint32_t extra;
        bool strayIndex;
        bool built;
    };
    // Only whole planks count: 3 planks with 3 extra vertices make 15 points, still three planks,
    // and are refused. Four planks with 3 extra make 19 points and build as four, the spare points
    // being ignored.
    const Case cases[] = {{1, 0, false, false}, {2, 0, false, false}, {3, 3, false, false},
                          {4, 0, false, true},  {4, 3, false, true},  {12, 0, true, false}};
    Stand(10.0f, 0.0f);
    for (const Case& c : cases) {
        BridgeModel m(c.planks, 30.0f, c.extra);
        // The fault is in the base indices alone, as the vertex count is good, so this row fails
        // unless the indices are checked too.
        if (c.strayIndex) m.data.base[2] = 60; // plank 5 would use vertex 80 of 48
        Task* t = MakeBridge(m);
        EXPECT_EQ(BridgePlanks(t->work) != nullptr, c.built) << c.planks << " planks";
        EXPECT_EQ(DynamicCollisionList.count, c.built ? 1 : 0) << c.planks << " planks";
        EXPECT_EQ(t->work->spareWord, c.built ? c.planks : 0);
        for (int pass = 0; pass < 5; ++pass) RunAllTasks(); // runs (or only ranges out) without a fault
        EXPECT_TRUE(IsTaskLive(t));
        FreeTask(t);
        RunAllTasks();
        // Freeing the task must also take its collision object off the list, or the count expected
        // for the next case would be off by one.
        EXPECT_EQ(DynamicCollisionList.count, 0);
    }
    // The refused bridges gave nothing away: a good one still builds.
    BridgeModel m(4, 30.0f);
    Task* t = MakeBridge(m);
    EXPECT_NE(t->work->objectPtr, nullptr);
}

TEST_F(RopeBridgeTest, PlayerIsMeasuredInTheTurnedBridgeFrame) {
    BridgeModel m(5, 40.0f);
    const Vec3 at = {100.0f, 5.0f, -30.0f};
    // A full turn is 65536, so these are 0, 90, about -66 and about 220 degrees. The last is
    // beyond the signed 16-bit range.
    for (Angle yaw : {0, 16384, -12000, 40000}) {
        Task* t = MakeBridge(m, at, yaw);
        // The world point of (15, 2, 6) in the bridge's frame, by the matrix stack.
        kvPushMatrix(nullptr);
        kvLoadIdentity(nullptr);
        kvTranslate(nullptr, at.x, at.y, at.z);
        // Translating before rotating means the local point is turned first and then moved to the
        // bridge. At yaw 0 the world point is (115, 7, -24), and the function under test has to
        // undo both steps.
        kvRotateY(nullptr, yaw);
        const Vec3 local = {15.0f, 2.0f, 6.0f};
        Vec3 world{};
        kvTransformPoint(nullptr, &local, &world);
        kvPopMatrix1();
        Stand(world.x, world.z, world.y);
        const Vec3 p = GetPlayerInBridgeFrame(t->work);
        EXPECT_NEAR(p.x, 15.0f, 1e-3f) << "yaw " << yaw;
        EXPECT_NEAR(p.y, 2.0f, 1e-3f) << "yaw " << yaw;
        EXPECT_NEAR(p.z, 6.0f, 1e-3f) << "yaw " << yaw;
        FreeTask(t);
        RunAllTasks();
    }
}

TEST_F(RopeBridgeTest, CollapseDropsThePlanksFromPlank40Outwards) {
    BridgeModel m(160, 1590.0f);
    Stand(800.0f, 0.0f, 100.0f);
    Task* t = MakeBridge(m);
    ASSERT_NE(BridgePlanks(t->work), nullptr);
    DrawSharedPiece(t->work);
    std::vector<Task*> pieces;
    for (Task* p = TaskListHeads[5]; p != nullptr; p = p->next)
        if (p->exec == SpinningPieceExec) pieces.push_back(p);
    ASSERT_EQ(pieces.size(), 158u); // every plank but the two ends
    // A piece starts falling when its sub-mode turns 1; record the pass.
    std::map<int, int> fellAt; // plank (from its x) -> pass
    std::map<Task*, int> plankOf;
    // Planks lie 10 apart, so x / 10 gives the number. It is noted before any pass runs because
    // falling pieces drift along x.
    for (Task* p : pieces) plankOf[p] = static_cast<int>(std::lround(p->work->position.x / 10.0f));
    int pass = 0;
    int live = 158;
    // The pass limit keeps a piece that never ends from hanging the test; the check on live
    // afterwards then fails instead.
    while (live > 0 && pass < 600) {
        RunAllTasks();
        ++pass;
        live = 0;
        for (Task* p : pieces) {
            // A finished piece may be freed or given another routine, so its liveness is tested
            // before its fields are read.
            if (!IsTaskLive(p) || p->exec != SpinningPieceExec) continue;
            ++live;
            if (p->work->subMode == 1 && !fellAt.count(plankOf[p])) fellAt[plankOf[p]] = pass;
        }
    }
    EXPECT_EQ(live, 0);
    ASSERT_EQ(fellAt.size(), 158u);
    EXPECT_EQ(fellAt[40], 2);
    // The delay is 2 plus the squared distance from plank 40 times 0.025, cut to a whole number.
    // Plank 1 is 39 away: 1521 x 0.025 = 38.025, so 38.
    EXPECT_EQ(fellAt[1], 2 + 38);
    // Nearer planks never fall later than farther ones, however long the bridge.
    for (int i = 41; i < 158; ++i) EXPECT_LE(fellAt[i], fellAt[i + 1]) << "plank " << i;
    for (int i = 39; i > 1; --i) EXPECT_LE(fellAt[i], fellAt[i - 1]) << "plank " << i;
    // The bridge itself stays until it ranges out.
    EXPECT_TRUE(IsTaskLive(t));
}

TEST_F(RopeBridgeTest, FallingPiecesDropAndSpinForTheirTime) {
    BridgeModel m(5, 40.0f);
    Stand(10.0f, 0.0f, 100.0f);
    Task* t = MakeBridge(m, {0, 50.0f, 0});
    DrawSharedPiece(t->work);
    Task* piece = nullptr;
    for (Task* p = TaskListHeads[5]; p != nullptr; p = p->next)
        if (p->exec == SpinningPieceExec && std::lround(p->work->position.x) == 20) piece = p;
    ASSERT_NE(piece, nullptr);
    EXPECT_NEAR(piece->work->position.y, 50.0f - 1.5f, 1e-4f);
    const int delay = piece->work->spareByteB;
    // Distance is still counted from plank 40 although this bridge has only five planks. Plank 2
    // is 38 away, giving 36.1, cut to 36, and a delay of 38 passes.
    EXPECT_EQ(delay, 2 + static_cast<int>(38 * 38 * 0.025f));
    for (int i = 0; i < delay; ++i) RunAllTasks();
    ASSERT_EQ(piece->work->subMode, 1);
    // Taken once the wait is over, so the drop and drift below are measured from where the fall
    // begins.
    const float y0 = piece->work->position.y;
    const float x0 = piece->work->position.x;
    int falling = 0;
    while (IsTaskLive(piece) && piece->exec == SpinningPieceExec && falling < 200) {
        RunAllTasks();
        ++falling;
    }
    EXPECT_EQ(falling, 91);
    EXPECT_LT(piece->work->position.y, y0 - 100.0f);
    EXPECT_LT(piece->work->position.x, x0 - 300.0f); // thrown off along -x
}

} // namespace
