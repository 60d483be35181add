// The jelly blob: its hop, the inflate, chase and deflate cycle, the dent
// of its body under the player's feet, and its end under an attack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/bind/slot_binding.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/ids.h"
#include "enemies/enemy_fixture.h"
#include "frontend/hud/counters.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/polygon_buffers.h"
#include "player/player_slots.h"
#include "stages/lumifair/buyon.h"
#include "support/matrix_stack_guard.h"

namespace {

class Buyon : public EnemyCourse {
protected:
    Task* Place(Vec3 p, int32_t heading) {
        Task* t = CreateTask(kTaskWork, 3, BuyonMain);
        t->work->position = p;
        t->work->rotation.y = heading;
        RunTaskList(3);  // set-up
        return t;
    }
    static EnemyWork* Work(Task* t) { return HungRecord<EnemyWork>(t->motionWork); }
    static float Frame(Task* t) { return t->work->workFloatA; }
};

// Hopping calm, it leaps at frame 14 of its motion at 1.6 forward and slows
// by 0.1 a frame through frame 30: about 15 units along its heading, and up.
TEST_F(Buyon, HopLeapsAlongItsHeadingAndSettles) {
    Floor(-300, -300, 300, 300, 0);
    UseLand();
    Player(0, {0, 0, 150});  // beyond its search range of 100
    Task* t = Place({0, 0, 0}, 0x4000);  // heading 0x4000 moves toward +x
    const Vec3 start = t->work->position;
    float highest = start.y, leap = 0.0f;
    for (int n = 0; n < 40; ++n) {
        const float f = Frame(t);
        RunTaskList(3);
        ASSERT_EQ(t->work->mode, kBuyonHop);
        if (std::fabs(f - 13.0f) < 0.01f) leap = Work(t)->kindWord0.f;
        highest = std::max(highest, t->work->position.y);
    }
    EXPECT_FLOAT_EQ(leap, 1.6f);
    // 1.6 and 1.5 at the leap's frames 13-15, then 1.5, 1.4 ... down to 0.1.
    float expected = 1.6f + 1.5f;
    for (float s = 1.5f; s > 0.05f; s -= 0.1f) expected += s;
    EXPECT_NEAR(t->work->position.x - start.x, expected, 0.25f);
    EXPECT_NEAR(t->work->position.z, start.z, 0.01f);
    EXPECT_GT(highest, start.y + 3.0f);
}

// With player 0 near it inflates for 50 frames, chases for 600 even with the
// player still beside it, deflates for 30 and hops, then inflates again.
TEST_F(Buyon, InflateChaseDeflateCycle) {
    Floor(-300, -300, 300, 300, 0);
    UseLand();
    Player(0, {0, 0, 60});
    Task* t = Place({0, 0, 0}, 0);
    RunTaskList(3);
    ASSERT_EQ(t->work->mode, kBuyonInflate);
    EXPECT_EQ(t->work->collision->entries[2].flags & kEntryDisabled, 0u);
    EXPECT_EQ(t->work->collision->entries[3].flags & kEntryDisabled, 0u);
    struct Stage {
        int8_t mode;
        int frames;
        float animSpeed;
        int8_t next;
    } const stages[] = {
        {kBuyonInflate, 50, 1.0f, kBuyonChase},
        {kBuyonChase, 600, 1.5f, kBuyonDeflate},
        {kBuyonDeflate, 30, 1.0f, kBuyonHop},
    };
    for (const Stage& s : stages) {
        SCOPED_TRACE(int(s.mode));
        int frames = 0;
        while (t->work->mode == s.mode && frames < 1000) {
            RunTaskList(3);
            ++frames;
        }
        EXPECT_EQ(frames, s.frames);
        EXPECT_EQ(t->work->mode, s.next);
        EXPECT_FLOAT_EQ(t->work->scale.x, s.next == kBuyonChase ? 1.5f : 1.0f);
    }
    EXPECT_NE(t->work->collision->entries[2].flags & kEntryDisabled, 0u);
    EXPECT_NE(t->work->collision->entries[3].flags & kEntryDisabled, 0u);
    EXPECT_FLOAT_EQ(Work(t)->kindWord0.f, 0.0f);  // deflating stopped it
    // Player 0 over 30 above it is not seen.
    PlayerTaskWorks[0]->position.y = t->work->position.y + 31.0f;
    RunTaskList(3);
    EXPECT_EQ(t->work->mode, kBuyonHop);
    PlayerTaskWorks[0]->position.y = t->work->position.y;
    RunTaskList(3);
    EXPECT_EQ(t->work->mode, kBuyonInflate);
}

// A foot 2 units out from a vertex pushes it out to 5; its four neighbours in
// the ring and the column come toward it to 0.85 of their distance; the rest
// of the body stays.
TEST_F(Buyon, FeetDentTheBody) {
    Vec3 body[kBuyonBodyVerts];
    BuyonRestBody(body);
    const int v = 2 * kBuyonRingSize + 1;  // ring 2, place 1
    const Vec3 feet{body[v].x * 1.2f, body[v].y, body[v].z * 1.2f};  // the ring's radius is 10
    Vec3 before[kBuyonBodyVerts];
    std::copy(std::begin(body), std::end(body), before);
    // Keep the fixture to one vertex within reach.
    for (int k = 0; k < kBuyonBodyVerts; ++k) {
        const float dx = body[k].x - feet.x, dy = body[k].y - feet.y, dz = body[k].z - feet.z;
        if (k != v) ASSERT_GE(std::sqrt(dx * dx + dy * dy + dz * dz), 5.0f) << k;
    }
    BuyonDentBody(body, feet);
    EXPECT_NEAR(std::hypot(body[v].x - feet.x, body[v].z - feet.z), 5.0f, 1e-4f);
    const float out = 5.0f / std::sqrt((body[v].x - feet.x) * (body[v].x - feet.x) + (body[v].z - feet.z) * (body[v].z - feet.z));
    const Vec3 pushed{feet.x + (body[v].x - feet.x) * out, feet.y, feet.z + (body[v].z - feet.z) * out};
    EXPECT_NEAR(body[v].x, pushed.x, 1e-4f);
    EXPECT_NEAR(body[v].y, pushed.y, 1e-4f);
    EXPECT_NEAR(body[v].z, pushed.z, 1e-4f);
    const int neighbours[] = {v - 1, v + 1, v - kBuyonRingSize, v + kBuyonRingSize};
    for (int k = 0; k < kBuyonBodyVerts; ++k) {
        SCOPED_TRACE(k);
        if (k == v) continue;
        const bool near = std::find(std::begin(neighbours), std::end(neighbours), k) != std::end(neighbours);
        const Vec3 want = near ? Vec3{pushed.x + 0.85f * (before[k].x - pushed.x), pushed.y + 0.85f * (before[k].y - pushed.y),
                                      pushed.z + 0.85f * (before[k].z - pushed.z)}
                               : before[k];
        EXPECT_NEAR(body[k].x, want.x, 1e-4f);
        EXPECT_NEAR(body[k].y, want.y, 1e-4f);
        EXPECT_NEAR(body[k].z, want.z, 1e-4f);
    }
}

// An attack bursts it for a bonus of 100 and frees a creature: 15 up when it
// was hopping, 30 up when it was inflated.
// The draws of one pass that read a vertex of this packed colour.
int drawsInColour(const host::gfx::RecordingDevice& dev, uint32_t colour) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                              static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 24)};
    int n = 0;
    for (const host::gfx::RecordedCall& call : dev.calls()) {
        if (call.kind != host::gfx::CallKind::DrawPrimitiveUP && call.kind != host::gfx::CallKind::DrawPrimitive) continue;
        if (std::search(call.vertices.begin(), call.vertices.end(), bytes, bytes + 4) != call.vertices.end()) ++n;
    }
    return n;
}

// In unpaused play the blob draws its parts itself every pass; once it
// inflates, its body is the jelly, dented where player 0's feet stand on it.
TEST_F(Buyon, InPlayItDrawsEveryPassAndInflatedItsDentedJelly) {
    RunStandInSlotBinders();
    ASSERT_NE(BuyonModels.jelly, nullptr);
    host::gfx::RecordingDevice dev;
    dev.setCopyDrawData(true);
    Matrix stack[32];
    test_support::MatrixStackGuard guard;
    kvSetDevice(&dev);
    kvDevCreatePolyBuffers(nullptr, 256);
    kvInitMatrixStack(stack, 32, 0);
    kvLoadIdentity(nullptr);
    kvModelDraw = ModelDrawState{};
    LogicPassesLeft = 0;
    const uint32_t colour = BuyonModels.jelly->materials[0].diffuse;

    Floor(-300, -300, 300, 300, 0);
    UseLand();
    Player(0, {0, 0, 150});  // out of its sight: it hops
    Task* t = Place({0, 0, 0}, 0);
    int passesDrawn = 0;
    for (int n = 0; n < 3; ++n) {
        dev.clearCalls();
        RunTaskList(3);
        ASSERT_EQ(t->work->mode, kBuyonHop);
        if (drawsInColour(dev, colour) > 0) ++passesDrawn;
    }
    EXPECT_EQ(passesDrawn, 3);

    // The player stands on top of it, its feet 29 above the blob's base.
    const Vec3 feet{0, 29, 0};
    PlayerTaskWorks[0]->position = {t->work->position.x, t->work->position.y + feet.y, t->work->position.z};
    dev.clearCalls();
    RunTaskList(3);
    RunTaskList(3);
    ASSERT_EQ(t->work->mode, kBuyonInflate);
    EXPECT_GT(drawsInColour(dev, colour), 0);
    const float raise = PlayerWorks[0] != nullptr ? PlayerWorks[0]->physics[PhysParam::BodyHeight] : 0.0f;
    const Vec3 at{PlayerTaskWorks[0]->position.x - t->work->position.x,
                  PlayerTaskWorks[0]->position.y - t->work->position.y + raise,
                  PlayerTaskWorks[0]->position.z - t->work->position.z};
    // The jelly is the rest shape dented at those feet (the dent itself is
    // FeetDentTheBody's), and the feet reach it.
    Vec3 rest[kBuyonBodyVerts], dented[kBuyonBodyVerts];
    BuyonRestBody(rest);
    std::copy(std::begin(rest), std::end(rest), dented);
    BuyonDentBody(dented, at);
    int moved = 0;
    for (int v = 0; v < kBuyonBodyVerts; ++v) {
        const Vec3& p = BuyonModels.jelly->points[v];
        EXPECT_NEAR(p.x, dented[v].x, 1e-4f) << v;
        EXPECT_NEAR(p.y, dented[v].y, 1e-4f) << v;
        EXPECT_NEAR(p.z, dented[v].z, 1e-4f) << v;
        if (std::hypot(p.x - rest[v].x, p.y - rest[v].y, p.z - rest[v].z) > 0.1f) ++moved;
    }
    EXPECT_GT(moved, 0);

    LogicPassesLeft = 0;
    kvDevReleasePolyBuffers();
    kvSetDevice(nullptr);
}

TEST_F(Buyon, AttackBurstsItForItsBonus) {
    struct Case {
        bool inflated;
        float creatureHeight;
    } const cases[] = {{false, 15.0f}, {true, 30.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inflated);
        DestroyAllTasks();
        ClearPlayerSlotTables();
        ResetCollisionLists();
        UseCreatureLevel();
        Floor(-300, -300, 300, 300, 0);
        UseLand();
        Player(0, {0, 0, c.inflated ? 60.0f : 200.0f});
        Task* t = Place({0, 0, 0}, 0);
        RunTaskList(3);
        ASSERT_EQ(t->work->mode, c.inflated ? kBuyonInflate : kBuyonHop);
        const float y = t->work->position.y;
        const uint32_t bonus = EnemyBonus;
        const int creatures = CreatureTasks();
        StrikeWithPlayer0(t);
        RunTaskList(3);
        ASSERT_EQ(t->work->mode, kBuyonDestroyed);
        EXPECT_EQ(t->work->subMode, c.inflated ? kBuyonInflate : kBuyonHop);
        RunTaskList(3);
        EXPECT_EQ(EnemyBonus, bonus + 100);
        ASSERT_EQ(CreatureTasks(), creatures + 1);
        EXPECT_NEAR(TaskListHeads[4]->work->position.y, y + c.creatureHeight, 0.5f);
        RunTaskList(3);
        EXPECT_FALSE(IsTaskLive(t));
    }
}

} // namespace
