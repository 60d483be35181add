// Grass cut by the attacks of characters 2 and 5 only, its drop and its
// blades, and the hit tracking it relies on.
#include <gtest/gtest.h>

#include <vector>

#include "objects/common/grass.h"
#include "objects/common/object_helpers.h"
#include "objects/set_status.h"
#include "object_fixture.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"

namespace {

using objtest::ObjectTest;

// An attack entry that damages attackable objects (kind 2) with strength 1.
const CollisionEntry kAttack = {0, kShapeSphere, 0x77, 0x41, 0, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};

void RegisteringPlayer(Task* t) { RegisterCollision(t->work); }

class GrassTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        ResetCollisionLists();
        PlacePlayer0(0, 0, 0);
        player0->exec = RegisteringPlayer;
        ASSERT_NE(InitCollision(player0, &kAttack, 1, 0), 0u);
    }
    void Attacker(uint8_t character, bool cuttingAttack, int8_t mode) {
        TaskWork* p = player0->work;
        p->objectWord = uint32_t{character} << 8;
        p->workWordA = cuttingAttack ? kGrassCuttingAttack : 0;
        p->mode = mode;
    }
    Task* SpawnGrass(SetStatusEntry* entry = nullptr) {
        Task* g = CreateTask(kTaskWork | kTaskExtWork, 3, GrassMain);
        g->status = entry;
        return g;
    }
    static void Pass() {
        RunAllTasks();
        RunCollisionChecks();
    }
    static int CountChildren(const Task* t) {
        int n = 0;
        for (const Task* c = t->firstChild; c; c = c->next) ++n;
        return n;
    }
    SetStatusEntry status{};
};

TEST_F(GrassTest, OnlyCharacterTwosCuttingAttackAndRynsSpinCutGrass) {
    struct Case { uint8_t character; bool cuttingAttack; int8_t mode; bool cut; };
    const Case cases[] = {
        {0, true, 20, false},  // character 0 never cuts
        {1, true, 20, false},
        {2, true, 0, true},
        {2, false, 20, false}, // not with every attack
        {3, true, 20, false},
        {4, true, 20, false},
        {5, false, 20, true},  // Ryn in her class-5 action
        {5, true, 11, false},
        {6, true, 20, false},
        {7, true, 20, false},
    };
    for (const Case& c : cases) {
        Attacker(c.character, c.cuttingAttack, c.mode);
        Task* g = SpawnGrass();
        for (int i = 0; i < 6; ++i) Pass();
        EXPECT_EQ(g->work->mode == kGrassCut, c.cut) << int(c.character) << " " << int(c.mode);
        EXPECT_EQ(CountChildren(g), c.cut ? kGrassPieceCount : 0) << int(c.character);
        FreeTask(g);
        Pass();
    }
}

TEST_F(GrassTest, ACutClearsTheEntryAndThrowsBladesWithTheBlowThatFadeAway) {
    Attacker(2, true, 0);
    status.flags = kSetStatusAlive;
    Task* g = SpawnGrass(&status);
    g->work->position = {0, 10.0f, 0};
    player0->work->position = {0, 10.0f, 0};
    for (int i = 0; i < 3; ++i) Pass();
    EXPECT_EQ(g->work->mode, kGrassStanding);
    player0->work->position.x += 3.0f; // the blow carries on 3 units while the hit lasts
    Pass();
    ASSERT_EQ(g->work->mode, kGrassCut);
    EXPECT_NE(status.flags & kSetStatusGrassCut, 0);
    EXPECT_NE(status.flags & kSetStatusCleared, 0);
    EXPECT_EQ(GrassHitRecord(g)->delta.x, 3.0f);
    EXPECT_EQ(GrassHitRecord(g)->who, player0);
    ASSERT_EQ(CountChildren(g), kGrassPieceCount);
    Pass(); // the blades set out
    Pass(); // and make their first move
    for (Task* b = g->firstChild; b; b = b->next) {
        EXPECT_EQ(b->work->mode, kPieceDrifting);
        EXPECT_GT(b->work->position.x, 0.0f); // a random sideways drift of at most 2.5, plus the blow
        EXPECT_NEAR(b->work->position.y, 10.06f, 1e-5f);
        EXPECT_GE(b->work->spareWord, 28);
        EXPECT_LE(b->work->spareWord, 58);
    }
    int passes = 0;
    while (g->firstChild != nullptr && passes < 200) {
        Pass();
        ++passes;
    }
    EXPECT_EQ(g->firstChild, nullptr);
    EXPECT_LE(passes, 59 + 21);
    EXPECT_EQ(g->work->mode, kGrassCut);
}

TEST_F(GrassTest, GrassOfAClearedEntryComesBackCut) {
    Attacker(2, true, 0);
    status.flags = kSetStatusAlive | kSetStatusCleared;
    Task* g = SpawnGrass(&status);
    Pass();
    EXPECT_EQ(g->exec, CutGrassExec);
    EXPECT_EQ(g->work->collision, nullptr); // nothing left to hit
    for (int i = 0; i < 5; ++i) Pass();
    EXPECT_EQ(CountChildren(g), 0);
    EXPECT_EQ(status.flags & kSetStatusGrassCut, 0);
}

TEST_F(GrassTest, HitTrackingReportsTheAttackerFromTheSecondPassOfOneEntry) {
    static const CollisionEntry two[2] = {kAttack, kAttack};
    Task* target = CreateTask(kTaskWork, 3, NullFunction);
    Task* other = CreateTask(kTaskWork, 1, NullFunction);
    ASSERT_NE(InitCollision(target, &kAttack, 1, 2), 0u);
    ASSERT_NE(InitCollision(other, two, 2, 0), 0u);
    other->work->objectWord = 3u << 8;
    GroundObjectDelta record{};
    // Each step: damaged or not, the other's entry, where the other stands.
    struct Step { bool damaged; int16_t entry; float x; uint32_t want; bool tracking; };
    const Step steps[] = {
        {false, 0, 0.0f, 0, false},
        {true, 0, 1.0f, 0, true},       // first pass of the hit: only noted
        {true, 0, 4.0f, 1u << 3, true}, // second pass: character 3, moved by 3
        {true, 0, 5.0f, 0, false},      // the record now names the attacker
        {true, 1, 5.0f, 0, true},
        {true, 0, 6.0f, 0, false},      // another entry ends the tracking
        {false, 0, 6.0f, 0, false},
    };
    int n = 0;
    for (const Step& s : steps) {
        TaskWork* tw = target->work;
        tw->flags = s.damaged ? kWorkDamaged : 0;
        tw->collision->lastOther = other->work->collision;
        tw->collision->lastOtherEntry = s.entry;
        other->work->position.x = s.x;
        EXPECT_EQ(TrackGroundObjectDelta(tw, &record), s.want) << n;
        EXPECT_EQ((tw->spareByteB & 1) != 0, s.tracking) << n;
        if (s.want != 0) {
            EXPECT_EQ(record.delta.x, 3.0f);
            EXPECT_EQ(record.who, other);
        }
        ++n;
    }
    // An attacker whose character byte names no character gives no bit.
    other->work->objectWord = 40u << 8;
    target->work->flags = kWorkDamaged;
    target->work->collision->lastOtherEntry = 0;
    EXPECT_EQ(TrackGroundObjectDelta(target->work, &record), 0u);
    EXPECT_EQ(TrackGroundObjectDelta(target->work, &record), 0u);
    EXPECT_EQ(target->work->spareByteB & 1, 1);
}

} // namespace
