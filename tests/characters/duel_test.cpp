// The story duels on a small course: Zibex is the player in slot 0 and the
// opponent a real character main in slot 1, played by the duel through slot
// 1's pad.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "characters/brakklod/brakklod.h"
#include "characters/q702/q702.h"
#include "characters/torvy/partner.h"
#include "characters/zibex_fixture.h"
#include "core/flow/game_state.h"
#include "core/flow/story/story.h"
#include "core/flow/story/story_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "events/duel.h"
#include "objects/object_movement.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/polygon_buffers.h"
#include "frontend/screens/story_hooks.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "support/matrix_stack_guard.h"

namespace {

int EndCalls = 0;
void CountEnd(SceneSequenceRecord*) { ++EndCalls; }

Task* FindDuelTask() {
    for (Task* t = TaskListHeads[0]; t; t = t->next) {
        if (t->exec == DuelStepA || t->exec == DuelStepB || t->exec == DuelStepC) return t;
    }
    return nullptr;
}

float DistanceXZ(const TaskWork* a, const TaskWork* b) {
    const float dx = a->position.x - b->position.x, dz = a->position.z - b->position.z;
    return std::sqrt(dx * dx + dz * dz);
}

class Duel : public ::testing::Test {
protected:
    void SetUp() override {
        // A place without a duel home of its own: the opponent stays where
        // the test puts him.
        CurrentLevel = Level::SkarnholdOut;
        CurrentAct = 0;
        EndCalls = 0;
        DuelRunningFlag = 0;
        SetEventCharacterWord(99);
    }

    // The story step's order: the opponent, then the duel.
    void Start(uint32_t kind, const Vec3& at = {0.0f, 2.0f, 120.0f}) {
        record = {kind, course.task, nullptr, 7, CountEnd};
        CreateCharacterTask(&record);
        ASSERT_NE(record.opponent, nullptr);
        record.opponent->work->position = at;
        LoadCharacterForEvent(&record);
        duel = FindDuelTask();
        ASSERT_NE(duel, nullptr);
    }

    DuelWork& W() { return *DuelWorkOf(duel); }
    TaskWork* Opponent() { return record.opponent->work; }

    // Passes until pred holds (true) or the limit is reached (false).
    template <class Pred>
    bool RunUntil(Pred pred, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (pred()) return true;
            course.Pass();
        }
        return pred();
    }

    // A hit on the opponent as the collision pass leaves it for the next pass.
    void Hit() {
        Opponent()->flags |= kWorkDamaged;
        course.Pass();
    }

    ZibexCourse course;
    DuelRecord record{};
    Task* duel = nullptr;
};

TEST_F(Duel, EachKindRunsItsCharacterInSlotOne) {
    const struct {
        uint32_t kind;
        TaskFunc main;
        uint8_t character;
    } cases[] = {
        {0, ZibexMain, Character::Zibex},       {1, ZibexMain, Character::Zibex}, {2, BrakklodMain, Character::Brakklod},
        {3, BrakklodMain, Character::Brakklod}, {4, Q702Main, Character::Q702},   {5, Q702Main, Character::Q702},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        DuelRecord r{c.kind, course.task, nullptr, 0, nullptr};
        CreateCharacterTask(&r);
        ASSERT_NE(r.opponent, nullptr);
        EXPECT_EQ(r.opponent->exec, c.main);
        r.opponent->work->objectWord = 1; // the main writes its own character byte
        r.opponent->work->position = {0.0f, 2.0f, 100.0f};
        course.Pass();
        EXPECT_EQ(PlayerTasks[1], r.opponent);
        EXPECT_EQ(PlayerSlotOf(r.opponent->work), 1);
        EXPECT_EQ(PlayerCharacterOf(r.opponent->work), c.character);
        DeleteCharacterTask(&r);
        EXPECT_EQ(r.opponent, nullptr);
        for (int i = 0; i < 3; ++i) course.Pass();
        EXPECT_EQ(PlayerTasks[1], nullptr) << "the opponent left slot 1";
    }
    DuelRecord none{6, course.task, nullptr, 0, nullptr};
    CreateCharacterTask(&none);
    EXPECT_EQ(none.opponent, nullptr);
    LoadCharacterForEvent(&none);
    EXPECT_EQ(FindDuelTask(), nullptr);
}

// Each duel place sets its rings: the hammer yard 16 on a circle of 50 about
// (72, -51, -144), one every 4096 angle units; the Skarnhold bridge and the
// Orlumbra yard three groups of 4, each on a circle of 10, near the
// opponent's home; anywhere else none.
TEST_F(Duel, EachDuelPlaceSetsItsRings) {
    const struct {
        int level, act;
        int rings, groups;
    } places[] = {
        {Level::HammerGame, 0, 16, 1}, {Level::SkarnholdOut, 2, 12, 3}, {Level::Orlumbra, 0, 12, 3},
        {Level::SkarnholdOut, 0, 0, 0}, {Level::Orlumbra, 1, 0, 0},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(::testing::Message() << p.level << "-" << p.act);
        CurrentLevel = p.level;
        CurrentAct = p.act;
        Start(0);
        std::vector<Vec3> rings;
        if (W().ringMarkers != nullptr)
            for (Task* r = W().ringMarkers->firstChild; r; r = r->next) rings.push_back(r->work->position);
        ASSERT_EQ(static_cast<int>(rings.size()), p.rings);
        // Rings closer than 25 are one group.
        std::vector<std::vector<Vec3>> groups;
        for (const Vec3& r : rings) {
            auto near = std::find_if(groups.begin(), groups.end(), [&](const std::vector<Vec3>& g) {
                return std::hypot(g[0].x - r.x, g[0].z - r.z) < 25.0f;
            });
            if (near == groups.end()) groups.push_back({r});
            else near->push_back(r);
        }
        if (p.groups == 1) groups = {rings}; // the yard's circle is one group
        ASSERT_EQ(static_cast<int>(groups.size()), p.groups);
        const Vec3 home = Opponent()->position;
        for (const std::vector<Vec3>& g : groups) {
            ASSERT_EQ(g.size(), rings.size() / groups.size());
            Vec3 c{};
            for (const Vec3& r : g) c = {c.x + r.x / g.size(), c.y + r.y / g.size(), c.z + r.z / g.size()};
            const float radius = p.groups == 1 ? 50.0f : 10.0f;
            for (const Vec3& r : g) {
                EXPECT_NEAR(std::hypot(r.x - c.x, r.z - c.z), radius, 0.01f);
                EXPECT_FLOAT_EQ(r.y, c.y);
            }
            if (p.groups == 1) {
                EXPECT_NEAR(c.x, 72.0f, 0.01f);
                EXPECT_NEAR(c.y, -51.0f, 0.01f);
                EXPECT_NEAR(c.z, -144.0f, 0.01f);
                // Neighbours a sixteenth of a turn apart.
                EXPECT_NEAR(std::hypot(g[1].x - g[0].x, g[1].z - g[0].z), 2.0f * 50.0f * std::sin(3.14159265f / 16.0f), 0.05f);
            } else {
                EXPECT_LT(std::hypot(c.x - home.x, c.z - home.z), 100.0f);
                EXPECT_NEAR(c.y, home.y + 5.0f, 0.01f);
            }
        }
        FreeTask(duel);
        DeleteCharacterTask(&record);
        for (int i = 0; i < 3; ++i) course.Pass();
    }
}

// Kind 1's ball rests halfway between the player and the opponent. The
// player jumps into it and it flies off at the opponent, whichever way he
// stands from the player, meets him and counts a hit; then it rests where it
// came down. Four headings. He is quick about it: in the air the opponent
// is over it.
TEST_F(Duel, TheBallThePlayerKnocksFliesAtTheOpponentAndCountsAHit) {
    for (const int32_t heading : {0, 16384, 32768, 49152}) {
        SCOPED_TRACE(heading);
        // He comes running; the duel starts with the opponent ahead of him.
        course.tw()->position = {0.0f, 2.0f, 0.0f};
        for (int i = 0; i < 20; ++i) course.Pass({0, 0, 0, heading, 1.0f});
        const Vec3 me = course.tw()->position;
        // Near enough to reach the ball before the opponent's first attack.
        const Vec3 at{me.x + 60.0f * kvCos(heading), 2.0f, me.z + 60.0f * kvSin(heading)};
        Start(1, at);
        Task* ball = W().extraObject;
        ASSERT_NE(ball, nullptr);
        course.Pass();
        const Vec3 rest = ball->work->position;
        EXPECT_NEAR(rest.x, (me.x + at.x) / 2.0f, 0.01f);
        EXPECT_NEAR(rest.z, (me.z + at.z) / 2.0f, 0.01f);
        const auto near = [&] { return std::hypot(course.tw()->position.x - rest.x, course.tw()->position.z - rest.z); };
        // He runs at it until he stands against it, and rolls into it.
        for (int i = 0; i < 120 && near() >= 8.5f; ++i) course.Pass({0, 0, 0, heading, 1.0f});
        ASSERT_LT(near(), 8.5f);
        course.Pass({kAttackButton, kAttackButton, 0, heading, 1.0f});
        int flying = 0;
        Vec3 way{};
        for (int i = 0; i < 40 && flying == 0; ++i) {
            course.Pass({kAttackButton, 0, 0, heading, 1.0f});
            if (ball->work->mode == 2) {
                flying = i;
                way = ObjectMotion(ball->motionWork)->velocity;
            }
        }
        ASSERT_GT(flying, 0) << "the ball was never knocked";
        // Off toward where the opponent stands now.
        const Vec3 o = Opponent()->position, b = ball->work->position;
        const float toX = o.x - b.x, toZ = o.z - b.z, length = std::hypot(toX, toZ);
        EXPECT_GT((way.x * toX + way.z * toZ) / (std::hypot(way.x, way.z) * length), 0.95f);
        EXPECT_GT(way.y, 0.0f);
        const int8_t before = W().hits;
        ASSERT_TRUE(RunUntil([&] { return ball->work->mode != 2; }, 80));
        EXPECT_EQ(ball->work->mode, 1);
        EXPECT_FLOAT_EQ(ball->work->position.y, rest.y); // at rest where it came down
        course.Pass();
        EXPECT_EQ(W().hits, before + 1);
        FreeTask(duel);
        DeleteCharacterTask(&record);
        for (int i = 0; i < 3; ++i) course.Pass();
    }
}

TEST_F(Duel, DeletingWithoutARecordTakesSlotOnesPlayer) {
    DuelRecord r{2, course.task, nullptr, 0, nullptr};
    CreateCharacterTask(&r);
    r.opponent->work->position = {0.0f, 2.0f, 100.0f};
    course.Pass();
    ASSERT_EQ(PlayerTasks[1], r.opponent);
    DeleteCharacterTask(nullptr);
    for (int i = 0; i < 3; ++i) course.Pass();
    EXPECT_EQ(PlayerTasks[1], nullptr);
    EXPECT_EQ(PlayerTasks[0], course.task) << "the player stays";
}

TEST_F(Duel, TheOpponentRunsAtThePlayerThroughItsPad) {
    Start(0);
    EXPECT_EQ(DuelRunningFlag, 1u);
    EXPECT_EQ(GetEventCharacterWord(), 0u);
    EXPECT_EQ(record.result, 0u);
    const float y0 = 2.0f;
    float nearest = 1e9f, highest = -1e9f;
    // Face time 60 and 20 more passes, then the first planned attack (8):
    // run in, and jump from within the attack range.
    for (int i = 0; i < 400 && W().state != 9; ++i) {
        course.Pass();
        nearest = std::fmin(nearest, DistanceXZ(Opponent(), course.tw()));
    }
    EXPECT_EQ(W().state, 9) << "jumped at the player";
    EXPECT_LT(nearest, W().attackRange);
    for (int i = 0; i < 30; ++i) {
        course.Pass();
        highest = std::fmax(highest, Opponent()->position.y);
    }
    EXPECT_GT(highest, y0 + 5.0f) << "the pressed jump reached the opponent";
}

TEST_F(Duel, ThreeHitsWinTheDuelAndRunTheEndCallback) {
    Start(0);
    ASSERT_TRUE(RunUntil([&] { return W().state >= 3; }, 10));
    // A hit on an opponent already taking damage does not count.
    Opponent()->flags |= kWorkDamaged | kPlayerDamageTaken;
    course.Pass();
    EXPECT_EQ(W().hits, 0);
    Opponent()->flags &= static_cast<uint16_t>(~(kWorkDamaged | kPlayerDamageTaken));
    ASSERT_TRUE(RunUntil([&] { return W().state != 5; }, 600));
    for (int8_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        Hit();
        ASSERT_EQ(FindDuelTask(), duel);
        EXPECT_EQ(W().hits, n);
        EXPECT_EQ(W().state, 5);
        EXPECT_EQ(GetEventCharacterWord(), 0u) << "not won before the decision after the third hit";
        if (n < 3) ASSERT_TRUE(RunUntil([&] { return W().state != 5; }, 600)) << "the opponent recovers";
    }
    ASSERT_TRUE(RunUntil([] { return DuelRunningFlag == 0; }, 600));
    EXPECT_EQ(GetEventCharacterWord(), 1u);
    EXPECT_EQ(EndCalls, 1);
    EXPECT_EQ(DuelRunningFlag, 0u);
}

TEST_F(Duel, BrakklodAttacksByTheTableAndByTurnsAtOneHit) {
    Start(2);
    // The decision after the face time picks the next attack.
    auto nextAttack = [&] {
        EXPECT_TRUE(RunUntil([&] { return W().state == 4; }, 1200));
        EXPECT_TRUE(RunUntil([&] { return W().state != 4; }, 200));
        return W().state;
    };
    EXPECT_EQ(nextAttack(), 8) << "no hit: the table's first entry";
    Hit();
    ASSERT_EQ(W().hits, 1);
    EXPECT_EQ(nextAttack(), 10);
    EXPECT_EQ(nextAttack(), 8);
    // Without his motions the course's Brakklod never leaves the punch
    // combo (the combo's end is the end of its motion): a hit ends it.
    Hit();
    ASSERT_EQ(W().hits, 2);
    EXPECT_EQ(nextAttack(), 12) << "two hits: the table's third entry";
}

TEST_F(Duel, SimultaneousHitsCountForNeither) {
    Start(1);
    ASSERT_TRUE(RunUntil([&] { return W().state == 4; }, 200));
    TaskWork* p = course.tw();
    TaskWork* o = Opponent();
    ASSERT_NE(p->collision, nullptr);
    ASSERT_NE(o->collision, nullptr);
    p->flags |= 0x0400 | kWorkHit | kWorkDamaged;
    p->collision->lastOther = o->collision;
    o->collision->owner = record.opponent;
    o->flags |= 0x0400 | kWorkDamaged;
    course.Pass();
    EXPECT_EQ(W().hits, 0);
    EXPECT_EQ(W().state, 2) << "the opponent waits its start wait again";
}

TEST_F(Duel, APlayerWhoNoLongerQualifiesLosesOnTime) {
    Start(0);
    ASSERT_TRUE(RunUntil([&] { return W().state >= 3; }, 10));
    course.Remove(); // 12 passes
    int passes = 12;
    // The player's task ends on the first of them; the countdown of 1000
    // runs from the second, and the ended duel task goes on the pass after.
    while (DuelRunningFlag != 0 && passes < 2000) {
        if (passes == 980) EXPECT_EQ(GetEventCharacterWord(), 0u) << "still counting down";
        course.Pass();
        ++passes;
    }
    EXPECT_EQ(passes, 1002);
    EXPECT_EQ(GetEventCharacterWord(), 2u);
    EXPECT_EQ(EndCalls, 1);
}

TEST_F(Duel, BrakklodEndsAtOnceWhenThePlayerIsGone) {
    Start(2);
    ASSERT_TRUE(RunUntil([&] { return W().state >= 3; }, 200));
    course.Remove();
    EXPECT_EQ(DuelRunningFlag, 0u);
    EXPECT_EQ(GetEventCharacterWord(), 2u);
}

TEST_F(Duel, TheStorySequenceStartsTheDuelAndDeletesTheOpponentAfterTheWin) {
    // Scene sequence 4 is the Zibex duel of event flag 286.
    StartSceneCharacterSequence(4);
    ASSERT_TRUE(RunUntil([] { return FindDuelTask() != nullptr; }, 5));
    duel = FindDuelTask();
    record = SceneSequence;
    Task* opponent = SceneSequence.opponent;
    ASSERT_NE(opponent, nullptr);
    EXPECT_EQ(opponent->exec, ZibexMain);
    W().home = {0.0f, 2.0f, 120.0f};
    opponent->work->position = W().home;
    ASSERT_TRUE(RunUntil([&] { return W().state >= 3; }, 10));
    for (int n = 0; n < 3; ++n) {
        opponent->work->flags |= kWorkDamaged;
        course.Pass();
        if (n < 2) ASSERT_TRUE(RunUntil([&] { return W().state != 5; }, 600));
    }
    ASSERT_TRUE(RunUntil([] { return DuelRunningFlag == 0; }, 600));
    EXPECT_EQ(GetEventCharacterWord(), 1u);
    EXPECT_NE(GetEventFlag(286), 0);
    EXPECT_EQ(SceneSequence.opponent, nullptr);
    for (int i = 0; i < 3; ++i) course.Pass();
    EXPECT_EQ(PlayerTasks[1], nullptr);
}

// The hits still wanted are drawn on every drawing pass of play by the
// duel's own pass, not only while the game is paused: each such pass sets
// the HUD's ring-row and lives-row flags as the count wants them (0); a pass
// that only steps the game leaves them as they were.
TEST_F(Duel, TheHitsLeftAreDrawnOnEveryDrawingPassOfPlay) {
    Start(0);
    int drawn = 0, stepped = 0;
    for (int pass = 0; pass < 40; ++pass) {
        const int32_t logicOnly = pass % 2;
        HudRingsRowFlag = HudLivesRowFlag = 1;
        LogicPassesLeft = logicOnly;
        RunTaskList(0);
        LogicPassesLeft = 0;
        if (HudRingsRowFlag == 0 && HudLivesRowFlag == 0) ++(logicOnly ? stepped : drawn);
    }
    EXPECT_EQ(drawn, 20);
    EXPECT_EQ(stepped, 0);
    HudRingsRowFlag = HudLivesRowFlag = 0;
}

// A ball the Q-702 duel threw: a shape of its own among the players'
// attacks that hurts players.
Task* FirstThrownBall() {
    for (Task* t = TaskListHeads[3]; t; t = t->next) {
        const CollisionInfo* c = t->work ? t->work->collision : nullptr;
        if (c && c->kind == 1 && c->entryCount == 1 && (c->entries[0].damage & 0x20)) return t;
    }
    return nullptr;
}

// The draws of the last pass in the ball's stand-in colour.
int DrawsInColour(const host::gfx::RecordingDevice& dev, uint32_t colour) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                              static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 24)};
    int n = 0;
    for (const host::gfx::RecordedCall& call : dev.calls()) {
        if (call.kind != host::gfx::CallKind::DrawPrimitiveUP && call.kind != host::gfx::CallKind::DrawPrimitive) continue;
        if (std::search(call.vertices.begin(), call.vertices.end(), bytes, bytes + 4) != call.vertices.end()) ++n;
    }
    return n;
}

// Q-702 shooting at the player throws balls 20 a pass along his facing,
// from 5 above him: each is drawn on every pass of play, flies at the player
// he faces and hurts him when it meets him, and is gone then.
TEST_F(Duel, TheQ702DuelsBallsFlyAtThePlayerAreDrawnInPlayAndHurtHim) {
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
    Start(4);
    Task* ball = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (ball = FirstThrownBall()) != nullptr; }, 900)) << "state " << int{W().state};
    const Vec3 me = course.tw()->position;
    Vec3 at = ball->work->position;
    const float startHeight = at.y;
    bool hurt = false;
    int flew = 0, drawn = 0, passes = 0;
    // A ball that is done ends on its next pass.
    auto flying = [&] { return FirstThrownBall() == ball && ball->exec != DestroyTask; };
    for (; passes < 240 && flying(); ++passes) {
        dev.clearCalls();
        course.Pass();
        if (!flying()) break;
        if (DrawsInColour(dev, 0xFFE0A020) > 0) ++drawn;
        const Vec3 now = ball->work->position;
        const float dx = now.x - at.x, dz = now.z - at.z;
        if (flew++ == 0) {
            EXPECT_NEAR(std::hypot(dx, dz), 20.0f, 0.01f) << "20 a pass";
            const float tx = me.x - at.x, tz = me.z - at.z;
            EXPECT_GT((dx * tx + dz * tz) / (20.0f * std::hypot(tx, tz)), 0.9f) << "toward the player he faces";
        }
        at = now;
        if (ball->work->flags & kWorkHit) hurt = hurt || (course.tw()->flags & kWorkDamaged) != 0;
    }
    EXPECT_LT(passes, 20) << "it met him within 20 passes";
    EXPECT_TRUE(hurt) << "the player it met was hurt";
    EXPECT_GT(flew, 0);
    EXPECT_EQ(drawn, flew) << "drawn on every pass of play it flew";
    EXPECT_LT(at.y, startHeight) << "it falls as it flies";
    kvDevReleasePolyBuffers();
    kvSetDevice(nullptr);
}

// Kind 1's ball is drawn, in its stand-in colour, on every drawing pass of
// play, and on no pass that only steps the game.
TEST_F(Duel, TheBallIsDrawnOnEveryDrawingPassOfPlay) {
    host::gfx::RecordingDevice dev;
    dev.setCopyDrawData(true);
    Matrix stack[32];
    test_support::MatrixStackGuard guard;
    kvSetDevice(&dev);
    kvDevCreatePolyBuffers(nullptr, 256);
    kvInitMatrixStack(stack, 32, 0);
    kvLoadIdentity(nullptr);
    kvModelDraw = ModelDrawState{};
    Start(1);
    ASSERT_NE(W().extraObject, nullptr);
    int drawn = 0, stepped = 0;
    for (int pass = 0; pass < 20; ++pass) {
        const int32_t logicOnly = pass % 2;
        LogicPassesLeft = logicOnly;
        dev.clearCalls();
        course.Pass();
        if (DrawsInColour(dev, 0xFF30C0F0) > 0) ++(logicOnly ? stepped : drawn);
    }
    LogicPassesLeft = 0;
    EXPECT_EQ(drawn, 10);
    EXPECT_EQ(stepped, 0);
    kvDevReleasePolyBuffers();
    kvSetDevice(nullptr);
}

TEST(DuelVectors, Normalize2DKeepsTheHorizontalDirection) {
    const struct {
        Vec3 in;
        Vec3 out;
        float inverse;
    } cases[] = {
        {{3.0f, 9.0f, 4.0f}, {0.6f, 0.0f, 0.8f}, 0.2f},
        {{0.0f, 5.0f, -2.0f}, {0.0f, 0.0f, -1.0f}, 0.5f},
        {{0.0f, 7.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},
    };
    for (const auto& c : cases) {
        Vec3 out{9.0f, 9.0f, 9.0f};
        EXPECT_FLOAT_EQ(Normalize2D(&c.in, &out), c.inverse);
        EXPECT_FLOAT_EQ(out.x, c.out.x);
        EXPECT_FLOAT_EQ(out.y, c.out.y);
        EXPECT_FLOAT_EQ(out.z, c.out.z);
    }
}

TEST(MutualLockHit, TheFirstTaskHoldingBothFlagsDecides) {
    struct Side {
        uint16_t flags;
        int lastHit; // 0: none, 1: the other side, 2: a third object
    };
    const struct {
        Side a, b;
        uint32_t expected;
    } cases[] = {
        {{0x0408, 1}, {0x0400, 0}, 1},
        {{0x0408, 1}, {0x0000, 0}, 0}, // B not in its ball
        {{0x0408, 2}, {0x0400, 0}, 0}, // A hit something else
        {{0x0408, 2}, {0x0408, 1}, 0}, // A holds both: B's own hit is not asked
        {{0x0400, 1}, {0x0408, 1}, 1}, // exchanged
        {{0x0000, 0}, {0x0408, 1}, 0}, // exchanged, A not in its ball
        {{0x0400, 1}, {0x0400, 1}, 0}, // neither holds both
    };
    for (const auto& c : cases) {
        TaskWork wa{}, wb{}, wc{};
        CollisionInfo ca{}, cb{}, cc{};
        Task ta{}, tb{}, tc{};
        ta.work = &wa;
        tb.work = &wb;
        tc.work = &wc;
        wa.collision = &ca;
        wb.collision = &cb;
        wc.collision = &cc;
        ca.owner = &ta;
        cb.owner = &tb;
        cc.owner = &tc;
        wa.flags = c.a.flags;
        wb.flags = c.b.flags;
        ca.lastOther = c.a.lastHit == 1 ? &cb : c.a.lastHit == 2 ? &cc : nullptr;
        cb.lastOther = c.b.lastHit == 1 ? &ca : c.b.lastHit == 2 ? &cc : nullptr;
        EXPECT_EQ(IsMutualLockHit(&ta, &tb), c.expected) << std::hex << c.a.flags << " " << c.b.flags;
    }
    Task lone{};
    EXPECT_EQ(IsMutualLockHit(&lone, nullptr), 0u);
}

} // namespace
