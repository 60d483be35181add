// Effect tasks: lifetimes, sizes, child counts, the draw entries they queue,
// failed allocations and missing run-time objects.
#include "core/ids.h"
#include "object_fixture.h"

#include <functional>

#include "core/draw/late_draw.h"
#include "core/game_random.h"
#include "core/draw/stage_fog.h"
#include "core/flow/main_loop.h"
#include "core/settings.h"
#include "core/draw/sprites.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/effects/strips_beams.h"
#include "objects/object_system.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_helpers.h"

namespace {

using namespace objtest;

// Runs the effect tasks through the real task lists, where one RunAllTasks call stands for one
// logic pass, and checks how long they live, what they queue and what they leave behind. The tasks
// read their surroundings from globals (sprite pool, late-draw queue, pause state, sound slots,
// player record), so the fixture puts these in a known state before a test and takes its own
// pointers out again afterwards. A finished task can stay linked with DestroyTask as its exec, so
// the counting helpers skip such tasks. The late-draw queue builds up across passes, and a test
// that inspects it resets it just before the pass it measures.
class EffectTaskTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        InitSpritePool(SpritePool, kSpritePoolSize);
        CreateStageSpriteGroups();
        InitLateDraw();
        // Zero means no further logic pass is due in this frame, which is when the sparkle queues
        // its sprite; the sparkle test sets 1 to see the opposite.
        LogicPassesLeft = 0;
        GameState = PlayState::Play;
        // A sound of -1 stands for an empty slot here, so SoundQueued cannot find a sound left
        // over from an earlier test.
        for (SoundEffectSlot& s : SoundEffectSlots) s.sound = -1;
        player = PlayerWork{};
        // Several expected heights below come from this 10: burst pieces start half of it above
        // the player, barriers 0.6 of it times the scale, and the surface test takes 0 + 10 as the
        // body's top.
        player.physics[PhysParam::BodyHeight] = 10.0f;
        // The global points into the fixture itself, so TearDown must null it before the fixture
        // object goes away.
        PlayerWorks[0] = &player;
    }
    void TearDown() override {
        PlayerWorks[0] = nullptr;
        // Tests aim these pointers at their own frames and at TestTexlist. Nulling them lets the
        // next test start with nothing bound unless it binds it itself.
        SparkleTexlist = nullptr;
        ThunderSparkTexlist = nullptr;
        SparkleFrames = nullptr;
        InvincibleStarFrames = nullptr;
        InvincibleStarTexlist = nullptr;
        ResetLateDraw();
        ResetSpritePool();
        GameState = PlayState::Play;
        ObjectTest::TearDown();
    }

    // Runs passes until the task is gone (or freed this pass); returns how many.
    static int PassesUntilGone(Task* t, int limit = 3000) {
        // Counts the pass in which the task marks itself destroyed. A task that does not end
        // returns the limit, so the caller's upper bound fails instead of the test hanging.
        int passes = 0;
        // IsTaskLive comes first, so exec is read only from a task that still exists.
        while (IsTaskLive(t) && t->exec != DestroyTask && passes < limit) {
            ResetLateDraw();
            RunAllTasks();
            ++passes;
        }
        return passes;
    }
    static int CountList(int list, TaskFunc exec = nullptr) {
        int n = 0;
        // The comparison adds 0 or 1. A null exec counts whatever is live in the list; otherwise
        // only tasks running that function count. Children hang from firstChild and are not
        // reached by this walk.
        for (Task* t = TaskListHeads[list]; t; t = t->next) n += t->exec != DestroyTask && (!exec || t->exec == exec);
        return n;
    }
    static int CountChildren(Task* t) {
        int n = 0;
        for (Task* c = t->firstChild; c; c = c->next) n += c->exec != DestroyTask;
        return n;
    }
    // Gathers the entries of one kind across the buckets, comparing only the bits under
    // kLateKindMask. The result points at the queue's own entries, so read it before the next
    // ResetLateDraw.
    static std::vector<const LateDrawEntry*> Queued(uint8_t kind) {
        std::vector<const LateDrawEntry*> out;
        for (int32_t b = 0; b < kLateBucketCount; ++b) {
            for (const LateDrawEntry* e = LateBucketFirst(b); e; e = e->next) {
                if ((e->kind & kLateKindMask) == kind) out.push_back(e);
            }
        }
        return out;
    }
    static bool SoundQueued(int32_t sound) {
        for (const SoundEffectSlot& s : SoundEffectSlots) {
            if (s.sound == sound) return true;
        }
        return false;
    }
    // Takes every byte of the game heap.
    static void ExhaustHeap() {
        // Takes blocks of 4 MiB until none is left, then halves the size and repeats down to 4
        // bytes. Large requests first keep the number of calls low, and the small ones then fill
        // the remaining gaps.
        for (uint32_t size = 1u << 22; size >= 4; size /= 2) {
            while (AllocMemory(size) != nullptr) {}
        }
    }
    static int LiveTasks() {
        // Sums the lists' own tasks only; children are left out. A spawner that fails must leave
        // this number unchanged.
        int n = 0;
        for (int l = 0; l < kTaskListCount; ++l) n += CountList(l);
        return n;
    }
    Task* Display(TaskFunc init) {
        // The init function is the task's exec and first runs in the next RunAllTasks, so the byte
        // written below is in place before it. The task needs kTaskWork because that write goes
        // straight into its work block.
        Task* t = CreateTask(kTaskWork, 2, init);
        t->work->spareByteB = 0;
        return t;
    }

    PlayerWork player{};
};

// Makes one effect at a time from a table and counts its passes. The makers are stored as
// functions so that a task comes into being only in its own turn, after the case before it was
// cleared away.
TEST_F(EffectTaskTest, LifetimesOfTheSelfEndingEffects) {
    const Vec3 at = {0, 0, -50};
    const ShockRingParams ring = {1.0f, 0, 5.0f};
    const TimedColliderParams dome = {&at, kDomeFollow, 0, 20, 10.0f, 100, 0, 10, 30, 40, 50.0f};
    const Vec3 p = {0, 0, -50}, d = {10, 0, -50}, b = {10, 10, -50}, c = {0, 10, -50};
    struct Case {
        const char* name;
        std::function<Task*()> make;
        // Equal bounds pin the exact pass. The shock ring has a range: 5 passes of growth plus
        // (1.0 - 0.5) / 0.02 = 25 fade steps, and then the step past 1.0, put its end near pass
        // 31.
        int passesLow, passesHigh;
    } cases[] = {
        // Grows for 5 passes, fades 0.5 to past 1.0 by 0.02, then ends.
        {"shock ring", [&] { return SpawnShockRing(&at, &ring, 0.0f); }, 31, 33},
        {"sparkle step 1", [&] { return SpawnSparkle(&at, 1.0f, 1.0f); }, 7, 7},
        {"sparkle step 0.5", [&] { return SpawnSparkle(&at, 1.0f, 0.5f); }, 14, 14},
        {"explosion", [&] { return CreateExplosionEffect(0, 0, -50, 2.0f); }, 20, 20},
        {"spark", [&] { const Vec3 v = {1, 0, 0}; return SpawnSpark(&at, &v); }, 17, 17},
        {"fan A", [&] { PlacePlayer0(0, 0, -50); return CreateTorvySpinFan(0, &p, &d, &b, &c); }, 19, 19},
        {"fan A far from the players", [&] { return CreateTorvySpinFan(0, &p, &d, &b, &c); }, 1, 1},
        {"fan B", [&] { PlacePlayer0(0, 0, -50); return CreateTorvySpinFan(1, &p, &d, &b, &c); }, 13, 13},
        {"dome", [&] { return CreateTimedColliderEffect(&dome); }, 40, 40},
    };
    for (const Case& k : cases) {
        Task* t = k.make();
        ASSERT_NE(t, nullptr) << k.name;
        if (t->exec == TorvySpinFanEffectA || t->exec == TorvySpinFanEffectB)
            EXPECT_EQ(CountList(6, t->exec), 1) << k.name << ": the spin attack's fans run in list 6";
        const int passes = PassesUntilGone(t);
        EXPECT_GE(passes, k.passesLow) << k.name;
        EXPECT_LE(passes, k.passesHigh) << k.name;
        DestroyAllTasks();
        // The order of the cases leans on this: "fan A" places a player beside the fan, and the
        // next case expects 1 pass instead of 19 because that player is gone again.
        ClearPlayerSlotTables();
        PlayerWorks[0] = &player;
    }
}

TEST_F(EffectTaskTest, ShockRingGrowsThenFades) {
    const Vec3 at = {1, 2, 3};
    const ShockRingParams ring = {0.5f, 0, 1.9f};
    Task* t = SpawnShockRing(&at, &ring, 1.0f);
    ASSERT_NE(t, nullptr);
    // The fade is kept as a negative number. It holds at -0.5 through the pass that switches to
    // mode 1 and then drops by 0.02 a pass.
    EXPECT_FLOAT_EQ(t->work->objectFloat, -0.5f);
    RunAllTasks(); // 1.5: 2.0 would pass the limit
    EXPECT_FLOAT_EQ(t->work->scale.x, 1.5f);
    EXPECT_EQ(t->work->mode, 1);
    RunAllTasks(); // keeps growing while it fades
    EXPECT_FLOAT_EQ(t->work->scale.x, 2.0f);
    EXPECT_FLOAT_EQ(t->work->objectFloat, -0.52f);
    // Only the width has doubled from 1.0 to 2.0; the vertical scale keeps its starting value.
    EXPECT_FLOAT_EQ(t->work->scale.y, 1.0f);
}

TEST_F(EffectTaskTest, SparkleQueuesItsFramesAdditively) {
    static const SpriteFrame frames[4] = {};
    SparkleTexlist = &TestTexlist;
    SparkleFrames = frames;
    const Vec3 at = {0, 0, -50};
    Task* t = SpawnSparkle(&at, 3.0f, 1.0f);
    ASSERT_NE(t, nullptr);
    // The size given is stored as a tenth: 3.0 becomes 0.3.
    EXPECT_FLOAT_EQ(t->work->scale.x, 0.3f);
    std::vector<int> seen;
    // Eight passes cover the sparkle's seven-pass life and one more, so a frame drawn too late
    // would show up in the list. The life yields six frames, up to 3 and back to 0.
    for (int pass = 0; pass < 8; ++pass) {
        ResetLateDraw();
        RunAllTasks();
        for (const LateDrawEntry* e : Queued(kLateWorldSprite)) {
            seen.push_back(e->countOrFrame & 0x7FFF);
            // Two four-bit values share the field: 8 in the low half and 10 in the high half, 8 +
            // 160 = 168.
            EXPECT_EQ(e->blend, 8 | (10 << 4));
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 2, 1, 0}));
    // Nothing on the extra passes of a slow frame.
    t = SpawnSparkle(&at, 3.0f, 1.0f);
    ResetLateDraw();
    // One pass is still to come in this frame, so the sparkle must queue nothing. The reset above
    // makes sure that an entry found afterwards would come from this pass.
    LogicPassesLeft = 1;
    RunAllTasks();
    LogicPassesLeft = 0;
    EXPECT_TRUE(Queued(kLateWorldSprite).empty());
}

TEST_F(EffectTaskTest, ExplosionFlashesPlaysSoundAndThrowsThreeSparksAPass) {
    Task* t = CreateExplosionEffect(0, 0, -50, 2.0f);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(SoundQueued(kExplosionSound));
    RunAllTasks();
    // The flash exists only after the first pass, so its node is checked before its scale is read.
    // The scale is the 2.0 given to the explosion.
    ASSERT_NE(SpriteFxGroupEntries[kFxFlash].group->nodes, nullptr);
    EXPECT_FLOAT_EQ(SpriteFxGroupEntries[kFxFlash].group->nodes->scale, 2.0f);
    EXPECT_EQ(CountList(6), 1);
    RunAllTasks();
    // The first pass added no spark. The second puts three beside the explosion in list 6, making
    // 4.
    EXPECT_EQ(CountList(6), 1 + 3);
    // No sparks while the pause menu is open.
    GameState = PlayState::Pause;
    RunAllTasks();
    EXPECT_EQ(CountList(6), 1 + 3);
    const Vec3 at = {0, 0, 0}, v = {1, 0, 0};
    // The refusal lies in SpawnSpark itself, so during a pause a direct call gets null as well.
    EXPECT_EQ(SpawnSpark(&at, &v), nullptr);
}

TEST_F(EffectTaskTest, SparksFallWhileVisibleAndHoldStillOtherwise) {
    struct Case {
        Vec3 at;
        // Of the three places, only the one straight ahead at z 50 counts as visible; z -50 and x
        // 5000 do not. Holding still does not stop the clock: the lifetime test's spark at z -50
        // still ends after 17 passes.
        bool moves;
    } cases[] = {{{0, 0, 50}, true}, {{0, 0, -50}, false}, {{5000, 0, 50}, false}};
    for (const Case& c : cases) {
        const Vec3 v = {1, 0, 0};
        Task* t = SpawnSpark(&c.at, &v);
        ASSERT_NE(t, nullptr);
        RunAllTasks();
        if (c.moves) {
            // The task's scale holds the spark's velocity. Speed 1 is damped to 0.975 before the
            // move, and the fall of 0.085 enters both the velocity and the position in the same
            // pass.
            EXPECT_FLOAT_EQ(t->work->position.x, c.at.x + 0.975f);
            EXPECT_FLOAT_EQ(t->work->position.y, c.at.y - 0.085f);
            EXPECT_FLOAT_EQ(t->work->scale.y, -0.085f);
        } else {
            EXPECT_FLOAT_EQ(t->work->position.x, c.at.x) << c.at.x << " " << c.at.z;
            EXPECT_FLOAT_EQ(t->work->scale.x, 1.0f);
        }
        DestroyAllTasks();
    }
}

TEST_F(EffectTaskTest, BurstMakesSixPiecesAboveThePlayerThatLiveTenUnpausedPasses) {
    PlacePlayer0(10, 20, 30);
    Task* burst = CreateTask(kTaskWork, 6, PlayerBurstEffectTask);
    RunAllTasks();
    // The burst task itself lasts one pass: it puts its pieces in list 5 and ends.
    EXPECT_EQ(burst->exec, DestroyTask);
    ASSERT_EQ(CountList(5), kBurstPieces);
    Task* piece = TaskListHeads[5];
    // Player height 20 plus half the body height of 10.
    EXPECT_FLOAT_EQ(piece->work->position.y, 25.0f);
    EXPECT_EQ(piece->work->rotation.y % 2048, 0);
    EXPECT_GT(piece->work->rotation.x, 65536 - 12288);
    // Paused passes neither age nor move the pieces.
    GameState = PlayState::Pause;
    const Vec3 before = piece->work->position;
    // Twenty paused passes are more than a piece lives, so pieces that aged during the pause would
    // be gone by now.
    for (int i = 0; i < 20; ++i) RunAllTasks();
    EXPECT_EQ(CountList(5), kBurstPieces);
    EXPECT_FLOAT_EQ(piece->work->position.x, before.x);
    GameState = PlayState::Play;
    // After kBurstPieceLife passes the pieces are still there, and the next pass removes them. The
    // two counts around that pass catch a life that is one too short or too long.
    for (int i = 0; i < kBurstPieceLife; ++i) RunAllTasks();
    EXPECT_EQ(CountList(5), kBurstPieces);
    RunAllTasks();
    EXPECT_EQ(CountList(5), 0);

    // Without its player the burst ends with no pieces.
    DestroyAllTasks();
    ClearPlayerSlotTables();
    // The player's record is back but its slot is still empty, so the empty slot is what ends the
    // burst.
    PlayerWorks[0] = &player;
    burst = CreateTask(kTaskWork, 6, PlayerBurstEffectTask);
    RunAllTasks();
    EXPECT_EQ(burst->exec, DestroyTask);
    EXPECT_EQ(CountList(5), 0);
}

TEST_F(EffectTaskTest, SurfaceRingsRiseOnlyAtOrAboveTheSurfaceAndGrowWithTheFall) {
    TaskWork* p0 = PlacePlayer0(0, 0, 0);
    player.physics[PhysParam::BodyRadius] = 20.0f; // body radius
    player.localSpeed = {0.0f, -4.0f, 0.0f};
    // A fixed seed makes the random draws repeat from run to run, so the count of rings below does
    // not vary.
    crt_srand(kGameRandomSeed);
    // Body top (0 + 10) below the surface: never a ring.
    const Vec3 high{0.0f, 10.5f, 0.0f};
    // The surface at 10.5 lies above the body's top at 10, so a hundred tries must give nothing,
    // whatever is drawn.
    for (int i = 0; i < 100; ++i) SpawnPlayerSurfaceRing(0, &high, nullptr);
    EXPECT_EQ(CountList(6, ShockRingExec), 0);
    // At the surface: about one pass in five (a draw above 0.8) makes a ring.
    const Vec3 surface{0.0f, 10.0f, 0.0f};
    for (int i = 0; i < 100; ++i) SpawnPlayerSurfaceRing(0, &surface, nullptr);
    const int rings = CountList(6, ShockRingExec);
    // A chance of 0.2 over 100 tries gives about 20 rings; the bounds leave wide room on both
    // sides.
    EXPECT_GT(rings, 5);
    EXPECT_LT(rings, 40);
    Task* ring = TaskListHeads[6];
    while (ring != nullptr && ring->exec != ShockRingExec) ring = ring->next;
    ASSERT_NE(ring, nullptr);
    // The growth per pass rises with the fall speed: at 4 downwards it is 0.03 + 0.02 = 0.05.
    EXPECT_FLOAT_EQ(ring->work->workFloatA, 0.03f + 0.005f * 4.0f);
    EXPECT_FLOAT_EQ(ring->work->workFloatB, 1.5f);
    EXPECT_FLOAT_EQ(ring->work->scale.x, 2.0f);
    EXPECT_FLOAT_EQ(ring->work->position.y, 10.0f);
    (void)p0;
}

TEST_F(EffectTaskTest, BarrierDisplaysFollowThePlayerAndEndWithTheirBit) {
    struct Case {
        const char* name;
        TaskFunc init;
        uint16_t bit;
    } cases[] = {{"barrier", BarrierEffectTaskInit, kEffectBarrier},
                 {"thunder barrier", Barrier2EffectTaskInit, kEffectThunderBarrier}};
    for (const Case& c : cases) {
        // Both barriers play the same sound, so without this the first case's sound would satisfy
        // the check for the second.
        for (SoundEffectSlot& s : SoundEffectSlots) s.sound = -1;
        TaskWork* p0 = PlacePlayer0(1, 2, 3);
        p0->scale.x = 2.0f;
        player.effectBits = c.bit;
        Task* t = Display(c.init);
        RunAllTasks();
        EXPECT_TRUE(SoundQueued(kBarrierSound)) << c.name;
        // 0.6 x body height 10 x scale 2 above the player.
        EXPECT_FLOAT_EQ(t->work->position.y, 2.0f + 12.0f) << c.name;
        EXPECT_FLOAT_EQ(t->work->workFloatA, 12.0f) << c.name;
        p0->position.x = 50.0f;
        for (int i = 0; i < 40; ++i) RunAllTasks();
        EXPECT_FLOAT_EQ(t->work->position.x, 50.0f) << c.name;
        EXPECT_GT(CountChildren(t), 0) << c.name;
        // The display looks at its bit while it runs, so clearing the bit ends it in the next
        // pass, and its children go with it.
        player.effectBits = 0;
        RunAllTasks();
        EXPECT_EQ(t->exec, DestroyTask) << c.name;
        EXPECT_EQ(t->firstChild, nullptr) << c.name;
        DestroyAllTasks();
        ClearPlayerSlotTables();
        PlayerWorks[0] = &player;

        // A display whose player disappears ends in the same pass.
        p0 = PlacePlayer0(0, 0, 0);
        player.effectBits = c.bit;
        t = Display(c.init);
        RunAllTasks();
        // The display has to be alive first; only then does its end below show the effect of the
        // missing player. The bit stays set in the record, so it cannot be the cause.
        ASSERT_NE(t->exec, DestroyTask) << c.name;
        ClearPlayerSlotTables();
        PlayerWorks[0] = &player;
        RunAllTasks();
        EXPECT_EQ(t->exec, DestroyTask) << c.name;
        DestroyAllTasks();
    }
}

TEST_F(EffectTaskTest, PlainBarrierKeepsThirtyShells) {
    PlacePlayer0(0, 0, 0);
    player.effectBits = kEffectBarrier;
    Task* t = Display(BarrierEffectTaskInit);
    std::vector<int> counts;
    for (int i = 0; i < 40; ++i) {
        RunAllTasks();
        counts.push_back(CountChildren(t));
    }
    // One shell is added per pass, 1 after the first and 10 after the tenth. Once shells reach
    // their age limit, one goes for each that comes, so pass 40 still shows 30.
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[9], 10);
    EXPECT_EQ(counts[39], kBarrierShellLife);
}

TEST_F(EffectTaskTest, ThunderSparksFlickerThenFadeAndQueueTheirFlash) {
    PlacePlayer0(0, 0, -50);
    player.effectBits = kEffectThunderBarrier;
    ThunderSparkTexlist = &TestTexlist;
    Task* t = Display(Barrier2EffectTaskInit);
    int made = 0, maxChildren = 0;
    for (int i = 0; i < 200; ++i) {
        const int before = CountChildren(t);
        ResetLateDraw();
        RunAllTasks();
        const int now = CountChildren(t);
        // Every live spark queues one flash polygon.
        EXPECT_EQ(static_cast<int>(Queued(kLatePolygon3D).size()), now);
        // Counts passes in which the number of sparks grew. A spark born in the pass in which
        // another ends leaves the number level and is not counted, so the result may fall a little
        // short of about 200 x 0.3 = 60.
        if (now > before) ++made;
        maxChildren = std::max(maxChildren, now);
    }
    // About three in ten passes make a spark; each lives 11 + 20 passes.
    EXPECT_GT(made, 30);
    EXPECT_LT(made, 100);
    // At most one spark a pass, each living 11 + 20 passes, gives a ceiling of 31 at once.
    EXPECT_LE(maxChildren, 31);
}

TEST_F(EffectTaskTest, InvincibilityResetsItsBitEveryPassAndClearsItAtTheEnd) {
    static const SpriteFrame frames[8] = {};
    InvincibleStarFrames = frames;
    InvincibleStarTexlist = &TestTexlist;
    PlacePlayer0(0, 0, -50);
    Task* t = Display(InvincibleEffectTaskInit);
    RunAllTasks();
    EXPECT_NE(player.effectBits & kEffectInvulnerable, 0);
    player.effectBits = 0; // damage code clears it
    int stars = 0;
    for (int i = 0; i < 100; ++i) {
        ResetLateDraw();
        RunAllTasks();
        EXPECT_NE(player.effectBits & kEffectInvulnerable, 0);
        // Up to three stars are made per pass and live kInvincibleStarLife passes, which caps the
        // number alive together. The line after it holds the display to one queued sprite per
        // star.
        EXPECT_LE(CountChildren(t), 3 * kInvincibleStarLife);
        EXPECT_EQ(static_cast<int>(Queued(kLateWorldSprite).size()), CountChildren(t));
        stars = std::max(stars, CountChildren(t));
    }
    // The limits inside the loop would also hold with no stars at all; this shows that stars were
    // really made.
    EXPECT_GT(stars, 10);
    const int rest = PassesUntilGone(t);
    // 1 + 100 passes have run before PassesUntilGone starts counting. The total is one above
    // kInvincibilityPasses because the pass that ends the task is counted too.
    EXPECT_EQ(rest + 101, kInvincibilityPasses + 1);
    EXPECT_EQ(player.effectBits & kEffectInvulnerable, 0);
    EXPECT_EQ(t->firstChild, nullptr);
}

TEST_F(EffectTaskTest, FanAHitsInPassesNineToTwelveAndBDoesNot) {
    const Vec3 p = {0, 0, -50}, d = {10, 0, -50}, b = {10, 10, -50}, c = {0, 10, -50};
    struct Case {
        int variant;
        std::vector<int> hitPasses;
        float firstStep;
    } cases[] = {{0, {9, 10, 11, 12}, 0.4f}, {1, {}, 0.7f}};
    for (const Case& k : cases) {
        PlacePlayer0(0, 0, -50); // the fans range out away from the players
        Task* t = CreateTorvySpinFan(k.variant, &p, &d, &b, &c);
        ASSERT_NE(t, nullptr);
        std::vector<int> hits;
        for (int pass = 1; IsTaskLive(t) && t->exec != DestroyTask; ++pass) {
            // Reset by hand before each pass, so that a count of 1 afterwards means the fan
            // entered its hit shape in this very pass.
            CollisionKindCounts[4] = 0;
            ResetLateDraw();
            RunAllTasks();
            if (pass == 1) {
                // P moved toward C and D toward B.
                EXPECT_FLOAT_EQ(t->smallWork->As<SpinFanWork>()->p.y, 10.0f * k.firstStep) << k.variant;
                // The first step covers 0.4 of the way for variant 0 and 0.7 for variant 1: of a
                // distance of 10 that is 4 and 7. The task's own position moves along with the
                // fan's p.
                EXPECT_FLOAT_EQ(t->work->position.y, 10.0f * k.firstStep) << k.variant;
                // Variant 0 holds its hit shape from the first pass, though it enters it only in
                // passes 9 to 12. Variant 1 has none.
                EXPECT_EQ(t->work->collision != nullptr, k.variant == 0);
            }
            if (t->exec != DestroyTask) {
                EXPECT_EQ(Queued(kLateFan3D).size(), 1u) << pass;
            }
            if (CollisionKindCounts[4] == 1) hits.push_back(pass);
        }
        EXPECT_EQ(hits, k.hitPasses) << k.variant;
        CollisionKindCounts[4] = 0;
        DestroyAllTasks();
        ClearPlayerSlotTables();
        PlayerWorks[0] = &player;
    }
}

TEST_F(EffectTaskTest, DomeGrowsPulsesBeamsAndFades) {
    Vec3 at = {0, 0, -50};
    const TimedColliderParams params = {&at, kDomeFollow, 0, 20, 10.0f, 100, 0, 10, 30, 40, 50.0f};
    Task* t = CreateTimedColliderEffect(&params);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->work->collision, nullptr);
    EXPECT_EQ(t->work->collision->kind, 3);
    TimedColliderBlock* k = GetTimedCollider(t);
    for (int i = 0; i < 9; ++i) RunAllTasks();
    // Nine of the ten growth passes towards a size of 50 give 45, and the hit shape must have the
    // same radius as the visible dome.
    EXPECT_FLOAT_EQ(k->size, 45.0f);
    EXPECT_FLOAT_EQ(GetCollisionEntry(t->work, 0)->a, 45.0f);
    // It follows the caller's position.
    at.x = 7.0f;
    // The dome keeps the caller's pointer and reads it again as it runs, so the position must
    // outlive the task unless kDomeCopyPosition is set. These ten passes bring the total to 19.
    for (int i = 0; i < 10; ++i) RunAllTasks();
    EXPECT_FLOAT_EQ(t->work->position.x, 7.0f);
    // Positive swings of the pulse between passes 1 and 19 each made a beam.
    EXPECT_EQ(CountList(4, GlowBeamExec) + CountList(4, GlowBeamFadeExec), 19);
    for (int i = 0; i < 16; ++i) RunAllTasks(); // pass 35
    // The fade runs from pass 30 to pass 40, so pass 35 stands halfway: (40 - 35) / 10 = 0.5.
    EXPECT_NEAR(k->alpha, 0.5f, 1e-5f);

    // A copied position is not read again.
    DestroyAllTasks();
    const TimedColliderParams copy = {&at, kDomeFollow | kDomeCopyPosition, 0, 4, 1.0f, 100, 0, 2, 3, 4, 1.0f};
    t = CreateTimedColliderEffect(&copy);
    // The copy was taken while x was still 7, so the change to 99 must not reach the dome although
    // kDomeFollow is set as well.
    at.x = 99.0f;
    RunAllTasks();
    EXPECT_FLOAT_EQ(t->work->position.x, 7.0f);
}

TEST_F(EffectTaskTest, FailedAllocationsEndCleanly) {
    const Vec3 at = {0, 0, -50}, v = {1, 0, 0};
    const Vec3 p = {0, 0, -50}, d = {10, 0, -50}, b = {10, 10, -50}, c = {0, 10, -50};
    // Fan A made while there is memory, whose hit shape then cannot be had.
    Task* fan = CreateTorvySpinFan(0, &p, &d, &b, &c);
    ASSERT_NE(fan, nullptr);
    ExhaustHeap();
    // Counted with the fan already made and the heap full, so the comparison after the failed
    // spawns shows whether one of them left a half-made task in a list.
    const int live = LiveTasks();
    const ShockRingParams ring = {1, 0, 2};
    const TimedColliderParams dome = {&at, 0, 0, 1, 1, 1, 0, 1, 1, 1, 1};
    EXPECT_EQ(SpawnShockRing(&at, &ring, 1.0f), nullptr);
    EXPECT_EQ(SpawnSparkle(&at, 1.0f, 1.0f), nullptr);
    EXPECT_EQ(CreateExplosionEffect(0, 0, 0, 1.0f), nullptr);
    EXPECT_EQ(SpawnSpark(&at, &v), nullptr);
    EXPECT_EQ(CreateTimedColliderEffect(&dome), nullptr);
    EXPECT_EQ(LiveTasks(), live);
    // The fan asks for its hit shape only in its first pass. With no memory left it must end
    // there, with the collision pointer still null.
    RunAllTasks();
    EXPECT_EQ(fan->exec, DestroyTask);
    EXPECT_EQ(fan->work->collision, nullptr);
    // A display made without its work ends on its first pass.
    for (TaskFunc init : {BarrierEffectTaskInit, Barrier2EffectTaskInit, InvincibleEffectTaskInit}) {
        // Display cannot be used here because it writes into the work block, which a task made
        // with flags 0 does not have.
        Task* t = CreateTask(0, 2, init);
        ASSERT_NE(t, nullptr);
        RunAllTasks();
        EXPECT_EQ(t->exec, DestroyTask);
    }
}

TEST_F(EffectTaskTest, MissingRunTimeObjectsAreRefused) {
    const Vec3 at = {0, 0, 0};
    const ShockRingParams ring = {1, 0, 2};
    EXPECT_EQ(SpawnShockRing(nullptr, &ring, 1.0f), nullptr);
    EXPECT_EQ(SpawnShockRing(&at, nullptr, 1.0f), nullptr);
    EXPECT_EQ(SpawnSparkle(nullptr, 1.0f, 1.0f), nullptr);
    EXPECT_EQ(SpawnSpark(&at, nullptr), nullptr);
    EXPECT_EQ(CreateExplosionEffectAt(nullptr, 1.0f), nullptr);
    EXPECT_EQ(CreateTimedColliderEffect(nullptr), nullptr);
    EXPECT_EQ(CreateTorvySpinFan(0, &at, nullptr, &at, &at), nullptr);
    EXPECT_EQ(LiveTasks(), 0);
    // A dome without a position stays where it started.
    const TimedColliderParams dome = {nullptr, kDomeFollow, 0, 5, 1, 1, 0, 2, 3, 4, 1};
    Task* t = CreateTimedColliderEffect(&dome);
    ASSERT_NE(t, nullptr);
    // The life follows the larger of two counts in the parameters: 5 against 4 gives 5 here, and
    // 20 against 40 gave 40 in the lifetime test.
    EXPECT_EQ(PassesUntilGone(t), 5);
    // Displays without player records neither crash nor set bits.
    PlayerWorks[0] = nullptr;
    Task* inv = Display(InvincibleEffectTaskInit);
    RunAllTasks();
    // Invincibility carries on without a player record and merely has no bit to set, whereas the
    // barrier ends because it has no bit to read.
    EXPECT_NE(inv->exec, DestroyTask);
    Task* bar = Display(BarrierEffectTaskInit);
    RunAllTasks();
    EXPECT_EQ(bar->exec, DestroyTask);
}

TEST_F(EffectTaskTest, BossLevelFogFollowsTheClipLevel) {
    constexpr float kNear[3] = {-3500.0f, -2500.0f, -2000.0f};
    // A value other than 1 shows that SetStingraxFog really writes the scale and does not just
    // find it right already.
    for (float& scale : StageColourScale) scale = 3.0f; // what the stage before left
    SetStingraxFog();
    for (float scale : StageColourScale) EXPECT_FLOAT_EQ(scale, 1.0f); // the stage's colour scale
    const int32_t c = GetClipLevelSetting();
    // The level indexes kNear below, so it must be 0, 1 or 2 before it is used; level 1, for
    // example, expects -2500.
    ASSERT_GE(c, 0);
    ASSERT_LE(c, 2);
    EXPECT_FLOAT_EQ(CurrentStageFog.nearZ, -50.0f);
    EXPECT_FLOAT_EQ(CurrentStageFog.farZ, -8000.0f);
    EXPECT_EQ(CurrentStageFog.color, 0xFF3A5253u);
    EXPECT_EQ(CurrentStageFog.mode, 1u);
    EXPECT_FLOAT_EQ(FogEmulationRangeB[1], -7500.0f);
    EXPECT_FLOAT_EQ(FogEmulationRangeA[0], -1.0f);
    EXPECT_FLOAT_EQ(FogEmulationRangeA[1], kNear[c]);
}

} // namespace
