/*
 * Checks what a collision pass leaves behind on the objects given to it: hit flags and slots,
 * pushes, damage, the nearby lists of each player, and the answers of the queries that read these
 * records. The usual order is to create objects, register them, call RunCollisionChecks and then
 * read the results, while the push and damage rules are called directly on a pair of entries. A
 * pass empties the kind lists, so objects must be registered again before another pass can see
 * them. The lists and the query cursor are global, so tests that build several worlds call SetUp
 * between them. One test compares the pass with a plain walk over the pairs, on identical worlds
 * grown from the same seed.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "tests/player/collision_fixture.h"

namespace {

using CollisionPass = CollisionWorld;

// Which kinds meet which in a pass: a row names the first kind and the kinds
// it is tested against.
const std::set<std::pair<int, int>>& ExpectedPairs() {
    // Built once, by a lambda called on the spot; later calls return the same set.
    static const std::set<std::pair<int, int>> pairs = [] {
        const std::pair<int, std::vector<int>> rows[] = {
            {0, {0, 2, 3, 4, 5, 6, 7, 8, 9}}, {1, {0, 2, 3, 4, 5, 6, 7, 9}}, {9, {9, 2, 3, 4, 5, 6, 7}},
            {3, {3, 4, 5}},                   {4, {5}},                      {5, {5}},
        };
        std::set<std::pair<int, int>> s;
        for (const auto& [first, seconds] : rows)
            for (int k : seconds) {
                // Both orders are stored because a row may name the larger kind first. Row 9 with
                // kind 2 gives (9, 2) and (2, 9), and the test below, which asks with the smaller
                // kind first, finds the second form.
                s.insert({first, k});
                s.insert({k, first});
            }
        return s;
    }();
    return pairs;
}

TEST_F(CollisionPass, OneObjectPerKindReproducesThePairingTable) {
    for (int ka = 0; ka < kCollisionKinds; ++ka) {
        for (int kb = ka; kb < kCollisionKinds; ++kb) {
            // The framework runs SetUp once per test, so it is called again here to keep the
            // flags, lists and objects of one pair out of the next.
            SetUp();
            // A wall-kind object meets players through its keep-inside ring,
            // which moves the player without recording a hit.
            auto entryFor = [](int kind) {
                return kind == 8 ? MakeEntry(kShapeKeepInsideRing, 1.0f) : MakeEntry(kShapeSphere, 5.0f);
            };
            TaskWork* a = Object(static_cast<uint8_t>(ka), {0, 0, 0}, {entryFor(ka)});
            TaskWork* b = Object(static_cast<uint8_t>(kb), {3, 0, 0}, {entryFor(kb)});
            Register({a, b});
            RunCollisionChecks();
            // The entries have no push bits, so spheres that meet show it through the hit flag
            // alone. The position terms are for kind 8: a player at 0 lies 3 units from a ring of
            // size 1 and is moved without a flag.
            const bool met = (a->collision->flags & kCollisionHit) || (b->collision->flags & kCollisionHit) ||
                             a->position.x != 0.0f || b->position.x != 3.0f;
            EXPECT_EQ(met, ExpectedPairs().count({ka, kb}) == 1) << "kinds " << ka << " and " << kb;
            EXPECT_EQ(CollisionKindCounts[ka], 0) << "lists are emptied";
        }
    }
}

// The radii 4 and 6 add up to 10, so each sphere moves 1 unit, one up and one down the z axis.
// Push bit 0x02 on both entries lets each be moved by the other. With equal centres there is no
// direction to derive, and z serves as the fixed choice.
TEST_F(CollisionPass, CoincidentSpheresPartAlongZByATenthOfTheRadiusSum) {
    TaskWork* a = Object(3, {1, 2, 3}, {MakeEntry(kShapeSphere, 4.0f, 0, 0, 0x02)});
    TaskWork* b = Object(3, {1, 2, 3}, {MakeEntry(kShapeSphere, 6.0f, 0, 0, 0x02)});
    Register({a, b});
    RunCollisionChecks();
    EXPECT_FLOAT_EQ(a->position.z, 3.0f + 1.0f);
    EXPECT_FLOAT_EQ(b->position.z, 3.0f - 1.0f);
    EXPECT_FLOAT_EQ(a->position.x, 1.0f);
    EXPECT_FLOAT_EQ(a->collision->pushDirection.z, 0.1f);
    EXPECT_TRUE(a->collision->flags & kCollisionPushed);
    EXPECT_EQ(a->collision->hits[0].other, b);
    EXPECT_EQ(b->collision->hits[0].other, a);
    // A hit is marked twice, in the flags of the work and in those of its collision record.
    EXPECT_TRUE(a->flags & kWorkHit);
}

TEST_F(CollisionPass, PushRefuseAndDamageBitsFollowTheKindTable) {
    struct Push {
        uint8_t movedKind, otherKind, otherPush, movedPush;
        bool allowed;
    };
    // The first push byte belongs to the pusher and must hold the bit for the moved kind: 0x01 for
    // 0 and 9, 0x02 for 2, 0x04 for 4 and 5, 0x08 for 6, 0x10 for 8. Kind 1 stays put even against
    // 0xFF. The second byte belongs to the moved object and refuses pushers by kind: 0x40 refuses
    // kind 4 but not kind 3, which takes 0x20. Kind 8 pushes a player even when that byte is 0xFF.
    const Push pushes[] = {
        {0, 4, 0x01, 0x00, true},  {9, 4, 0x01, 0x00, true},  {2, 4, 0x02, 0x00, true},
        {3, 4, 0x01, 0x00, false}, {4, 3, 0x04, 0x00, true},  {5, 3, 0x04, 0x00, true},
        {6, 0, 0x08, 0x00, true},  {7, 0, 0x04, 0x00, false}, {1, 0, 0xFF, 0x00, false},
        {8, 0, 0x10, 0x00, true},  {8, 0, 0x00, 0x00, false}, {0, 4, 0x01, 0x40, false},
        {0, 3, 0x01, 0x40, true},  {0, 3, 0x01, 0x20, false}, {0, 9, 0x01, 0x10, false},
        {0, 1, 0x01, 0x01, false}, {0, 1, 0x01, 0x00, true},  {0, 8, 0x01, 0xFF, true},
        {4, 6, 0x04, 0x80, false},
    };
    for (const Push& p : pushes) {
        SetUp();
        TaskWork* o = Object(p.movedKind, {0, 0, 0}, {MakeEntry(kShapeSphere, 1, 0, 0, p.movedPush)});
        TaskWork* q = Object(p.otherKind, {0, 0, 0}, {MakeEntry(kShapeSphere, 1, 0, 0, p.otherPush)});
        EXPECT_EQ(IsPushAllowed(o, o->collision->entries, q, q->collision->entries), p.allowed ? 1u : 0u)
            << int(p.movedKind) << " by " << int(p.otherKind);
        // IsPushAllowed is more than a question: when it says yes it also sets the pushed flag on
        // the moved object, here without any pass having run.
        EXPECT_EQ((o->collision->flags & kCollisionPushed) != 0, p.allowed);
    }

    // Both entries marked "no push when damaged" and the pusher damaged.
    TaskWork* o = Object(0, {0, 0, 0}, {MakeEntry(kShapeSphere, 1, 0, 0, 0, kEntryNoPushWhenDamaged)});
    TaskWork* q = Object(4, {0, 0, 0}, {MakeEntry(kShapeSphere, 1, 0, 0, 0x01, kEntryNoPushWhenDamaged)});
    // The same pair is asked twice, and the damage bit set in between is the sole difference, so
    // the refusal comes from that bit. With the flag on both entries but no damage yet, the push
    // still goes through.
    EXPECT_EQ(IsPushAllowed(o, o->collision->entries, q, q->collision->entries), 1u);
    q->collision->entries[0].damage |= kDamageThisPass;
    EXPECT_EQ(IsPushAllowed(o, o->collision->entries, q, q->collision->entries), 0u);

    struct Damage {
        uint8_t victimKind;
        uint8_t attackerDamage, victimDamage;
        uint32_t victimFlags;
        bool damaged;
    };
    // The attacker's high bits choose the victim kind: 0x20 for 0 and 9, 0x40 for 3, 0x80 for 4.
    // The rows fit a comparison of the attacker's low two bits with bits 2 and 3 of the victim,
    // where the attacker must be strictly greater. Against 0x04, which counts as 1, 0x22 wins with
    // 2 and 0x21 fails with 1; 0xE3 against 0x0C is 3 against 3 and fails; 0xE0 has strength 0 and
    // fails even against 0.
    const Damage damages[] = {
        {0, 0x21, 0x00, kEntryDamageable, true},   {9, 0x21, 0x00, kEntryDamageable, true},
        {3, 0x41, 0x00, kEntryDamageable, true},   {4, 0x81, 0x00, kEntryDamageable, true},
        {3, 0x21, 0x00, kEntryDamageable, false},  {0, 0x21, 0x00, 0, false},
        {0, 0x22, 0x04, kEntryDamageable, true},   {0, 0x21, 0x04, kEntryDamageable, false},
        {0, 0xE3, 0x0C, kEntryDamageable, false},  {6, 0xFF, 0x00, kEntryDamageable, false},
        {7, 0xFF, 0x00, kEntryDamageable, false},  {1, 0xFF, 0x00, kEntryDamageable, false},
        {0, 0xE0, 0x00, kEntryDamageable, false},
    };
    for (const Damage& d : damages) {
        SetUp();
        CollisionEntry ve = MakeEntry(kShapeSphere, 1, 0, 0, 0, d.victimFlags);
        ve.damage = d.victimDamage;
        CollisionEntry ae = MakeEntry(kShapeSphere, 1);
        ae.damage = d.attackerDamage;
        TaskWork* victim = Object(d.victimKind, {0, 0, 0}, {ve});
        TaskWork* attacker = Object(2, {0, 0, 0}, {ae});
        ApplyCollisionDamage(victim, victim->collision->entries, attacker, attacker->collision->entries);
        // Damage is recorded in three places, on the work, on the collision record and on the
        // entry that was struck, and they must agree.
        EXPECT_EQ((victim->flags & kWorkDamaged) != 0, d.damaged) << int(d.victimKind) << " " << int(d.attackerDamage);
        EXPECT_EQ((victim->collision->flags & kCollisionDamaged) != 0, d.damaged);
        EXPECT_EQ((victim->collision->entries[0].damage & kDamageThisPass) != 0, d.damaged);
    }
}

TEST_F(CollisionPass, HitFlagsRespectGiveAndTakeAndExclusions) {
    // The owner entry takes no hits: only the other object is told.
    TaskWork* a = Object(3, {0, 0, 0}, {MakeEntry(kShapeSphere, 5, 0, 0, 0, kEntryTakesNoHits)});
    TaskWork* b = Object(3, {1, 0, 0}, {MakeEntry(kShapeSphere, 5)});
    // An enemy entry that keeps away from stage objects still meets players.
    TaskWork* c = Object(3, {50, 0, 0}, {MakeEntry(kShapeSphere, 5, 0, 0, 0, kEntrySkipKinds4And5)});
    TaskWork* solid = Object(4, {51, 0, 0}, {MakeEntry(kShapeSphere, 5)});
    TaskWork* player = Object(0, {49, 0, 0}, {MakeEntry(kShapeSphere, 5)});
    Register({a, b, c, solid, player});
    RunCollisionChecks();
    EXPECT_FALSE(a->collision->flags & kCollisionHit);
    EXPECT_TRUE(b->collision->flags & kCollisionHit);
    // lastOther points to the other object's collision record, while a hit slot points to its
    // work.
    EXPECT_EQ(b->collision->lastOther, a->collision);
    // All three objects around x = 50 overlap, so a count of 1 on c means the kind 4 object was
    // skipped and the player was not.
    EXPECT_EQ(c->collision->hitCount, 1);
    EXPECT_EQ(c->collision->hits[0].other, player);
    EXPECT_EQ(solid->collision->hits[0].other, player);
}

// The kind 1 spheres sit at x = 0 to 1.6, well within reach of the target, and do not meet each
// other because the pairing table has no row of 1 with 1. The target therefore gets 17 hits for
// its 16 slots. The last one still updates lastOther and the flags on both sides.
TEST_F(CollisionPass, ASeventeenthHitSetsFlagsButNoSlot) {
    TaskWork* target = Object(2, {0, 0, 0}, {MakeEntry(kShapeSphere, 5)});
    TaskWork* last = nullptr;
    for (int i = 0; i < 17; ++i) {
        last = Object(1, {static_cast<float>(i) * 0.1f, 0, 0}, {MakeEntry(kShapeSphere, 5)});
        Register({last});
    }
    Register({target});
    RunCollisionChecks();
    EXPECT_EQ(target->collision->hitCount, 16);
    EXPECT_EQ(target->collision->lastOther, last->collision);
    EXPECT_TRUE(last->collision->flags & kCollisionHit);
}

TEST_F(CollisionPass, BoundingSpheresThatOnlyTouchAreNotTestedButNearbyTargetsAreListed) {
    TaskWork* p0 = Object(0, {0, 0, 0}, {MakeEntry(kShapeSphere, 5)});
    TaskWork* p1 = Object(0, {500, 0, 0}, {MakeEntry(kShapeSphere, 5)});
    // Object does not fill the player slot tables, so the two players are entered by hand; the
    // nearby lists are kept per slot.
    PlayerTaskWorks[0] = p0;
    PlayerTaskWorks[1] = p1;
    // Radii 5.05 and 4.95: they touch at exactly 10 units.
    TaskWork* touching = Object(2, {10, 0, 0}, {MakeEntry(kShapeSphere, 4.95f / 1.01f)});
    // The bounding radius is the sphere radius times 1.01. It is overwritten here so that the two
    // add up to exactly 10, with no rounding left over from the division, and equality has to
    // count as no overlap.
    touching->collision->radius = 10.0f - p0->collision->radius;
    TaskWork* ring = Object(7, {560, 0, 0}, {MakeEntry(kShapeSphere, 1)});
    TaskWork* tagged = Object(3, {540, 0, 0}, {MakeEntry(kShapeSphere, 1)});
    tagged->spareByteA = kNearbyTag;
    TaskWork* far = Object(3, {700, 0, 0}, {MakeEntry(kShapeSphere, 1)});
    TaskWork* plain = Object(4, {505, 0, 0}, {MakeEntry(kShapeSphere, 1)});
    Register({p0, p1, touching, ring, tagged, far, plain});
    RunCollisionChecks();
    EXPECT_FALSE(touching->collision->flags & kCollisionHit);
    // Touching is enough to be listed, though not to be tested. For player 1, the kind 7 object is
    // 60 units away and gives 60 * 60 = 3600, the tagged kind 3 object goes to the separate tag
    // list, and the one 200 units away is left out. The kind 4 object is close but belongs in
    // neither list.
    EXPECT_EQ(NearbyTargetLists[0].mainCount, 1);
    EXPECT_EQ(NearbyTargetLists[0].main[0].work, touching);
    EXPECT_EQ(NearbyTargetLists[0].main[1].work, nullptr);
    EXPECT_EQ(NearbyTargetLists[1].mainCount, 1);
    EXPECT_EQ(NearbyTargetLists[1].main[0].work, ring);
    EXPECT_FLOAT_EQ(NearbyTargetLists[1].main[0].distanceSq, 3600.0f);
    EXPECT_EQ(NearbyTargetLists[1].tagCount, 1);
    EXPECT_EQ(NearbyTargetLists[1].tag11[0].work, tagged);
}

// Every pair of the pass through the public pair checks, in the pass's order:
// what the pass must do however it gets there.
void CheckEveryPairPlainly() {
    using PairCheck = void (*)(TaskWork*, TaskWork*);
    // Pairs each object with those after it in its own list, so no pair comes up twice and nothing
    // meets itself.
    auto within = [](int kind) {
        TaskWork** list = CollisionKindLists[kind];
        for (uint16_t i = 0; i < CollisionKindCounts[kind]; ++i)
            for (uint16_t j = i + 1; j < CollisionKindCounts[kind]; ++j) CheckCollisionPair(list[i], list[j]);
    };
    // One object goes through the whole row of opponents before the next object starts. The
    // nesting matters because a push changes the positions that later checks see, and hit slots
    // fill in the order of meeting.
    auto against = [](int kind, std::initializer_list<std::pair<int, PairCheck>> opponents) {
        TaskWork** list = CollisionKindLists[kind];
        for (uint16_t i = 0; i < CollisionKindCounts[kind]; ++i)
            for (const auto& [other, check] : opponents)
                for (uint16_t j = 0; j < CollisionKindCounts[other]; ++j) check(list[i], CollisionKindLists[other][j]);
    };
    const PairCheck any = CheckCollisionPair, solid = CheckPlayerSolidPair, wall = CheckPlayerWallPair;
    ResetCollisionQueryCursor();
    ClearNearbyTargetLists();
    within(0);
    against(0, {{2, any}, {3, any}, {4, solid}, {5, solid}, {6, any}, {7, any}, {8, wall}, {9, any}});
    // Kind 1 meets players from this side, with the kind 1 object as first argument, which is why
    // the player row above does not name kind 1.
    against(1, {{0, any}, {2, any}, {3, any}, {4, any}, {5, any}, {6, any}, {7, any}, {9, any}});
    within(9);
    against(9, {{2, any}, {3, any}, {4, any}, {5, any}, {6, any}, {7, any}});
    within(3);
    against(3, {{4, any}, {5, any}});
    against(4, {{5, any}});
    within(5);
    // Leaves the kind lists empty, as the real pass does.
    ResetCollisionLists();
}

// What a pass leaves on each object and in the nearby lists, objects named by
// their place in the world.
struct PassResult {
    std::vector<std::vector<float>> objects; // position bits, flags, hits
    std::vector<std::vector<float>> nearby;
    // Floats are compared exactly, with no tolerance, so two results are equal only if the pushes
    // came out the same to the last bit.
    bool operator==(const PassResult&) const = default;
};

class SameWorld : public CollisionWorld {
protected:
    // A crowded world of every kind from a seed: spheres, cylinders and
    // boxes close enough that many meet and push.
    void Build(uint32_t seed) {
        // An xorshift generator maps zero to zero, so its state must not start there. The product
        // wraps at 32 bits, and with the added 1 it is nonzero for the seeds 1 to 40 used here;
        // seed 1 starts at 2654435762.
        uint32_t x = seed * 2654435761u + 1;
        auto next = [&x] {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            return x;
        };
        // Gives lo up to just below hi in 10000 steps: for -60 to 60, a remainder of 5000 gives 0.
        auto real = [&](float lo, float hi) { return lo + (hi - lo) * static_cast<float>(next() % 10000) / 10000.0f; };
        auto point = [&] { return Vec3{real(-60, 60), real(-20, 20), real(-60, 60)}; };
        works.clear();
        works.push_back(Player(0, point()));
        works.push_back(Player(1, point()));
        const std::pair<uint8_t, int> counts[] = {{1, 10}, {2, 25}, {3, 40}, {4, 25}, {5, 25},
                                                  {6, 10}, {7, 25}, {8, 4},  {9, 8}};
        for (const auto& [kind, n] : counts) {
            for (int i = 0; i < n; ++i) {
                const uint8_t shapes[] = {kShapeSphere, kShapeSphere, kShapeUprightCylinder, kShapeBox};
                // A shape is drawn for each kind but 8, and the next line then turns it back into
                // a sphere except for kinds 4 and 5. Cylinders and boxes therefore occur on those
                // two kinds alone.
                uint8_t shape = kind == 8 ? kShapeKeepInsideRing : shapes[next() % 4];
                if (kind != 4 && kind != 5 && kind != 8) shape = kShapeSphere;
                CollisionEntry e = MakeEntry(shape, real(1, 12), real(1, 12), real(1, 12),
                                             static_cast<uint8_t>(next()), next() % 4 == 0 ? kEntryDamageable : 0);
                // The mask keeps the kind bits and the strength but clears bits 2 and 3, so no
                // victim starts with resistance and a strength of 1 is enough.
                e.damage = static_cast<uint8_t>(next() & 0xE3);
                TaskWork* w = Object(kind, point(), {e});
                if (next() % 5 == 0) w->spareByteA = kNearbyTag;
                works.push_back(w);
            }
        }
        // Registration follows the order of works, so both builds of a seed get the same list
        // order and with it the same order of checks.
        for (TaskWork* w : works) RegisterCollision(w);
    }

    PassResult Result() const {
        // Replaces a pointer by its index in works, so that results from two separately built
        // worlds can be compared. An empty slot, or a work that is not in the world, becomes -1.
        auto place = [this](const TaskWork* w) {
            for (size_t i = 0; i < works.size(); ++i)
                if (works[i] == w) return static_cast<float>(i);
            return -1.0f;
        };
        PassResult r;
        for (const TaskWork* w : works) {
            const CollisionInfo* c = w->collision;
            std::vector<float> o = {w->position.x, w->position.y, w->position.z, float(w->flags), float(c->flags),
                                    float(c->hitCount), float(c->entries[0].damage)};
            // Unused slots are copied too, so a stray write beyond hitCount would show as a
            // difference.
            for (const CollisionHitSlot& h : c->hits) o.insert(o.end(), {float(h.ownEntry), float(h.otherEntry), place(h.other)});
            r.objects.push_back(std::move(o));
        }
        for (const NearbyTargetList& l : NearbyTargetLists) {
            std::vector<float> n = {float(l.mainCount), float(l.tagCount)};
            for (int i = 0; i < l.mainCount; ++i) n.insert(n.end(), {place(l.main[i].work), l.main[i].distanceSq});
            for (int i = 0; i < l.tagCount; ++i) n.insert(n.end(), {place(l.tag11[i].work), l.tag11[i].distanceSq});
            r.nearby.push_back(std::move(n));
        }
        return r;
    }

    std::vector<TaskWork*> works;
};

TEST_F(SameWorld, ThePassMeetsWhatCheckingEveryPairMeets) {
    int hit = 0, moved = 0, nearby = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        SetUp();
        Build(seed);
        std::vector<Vec3> from;
        for (const TaskWork* w : works) from.push_back(w->position);
        RunCollisionChecks();
        const PassResult pass = Result();

        // The world is built anew because the first pass has moved its objects and emptied the
        // lists.
        SetUp();
        Build(seed);
        CheckEveryPairPlainly();
        const PassResult plain = Result();
        EXPECT_TRUE(pass == plain);

        // works now holds the second world, while from was taken from the first. They can be
        // compared because the same seed gives the same starting positions.
        for (size_t i = 0; i < works.size(); ++i) {
            hit += (works[i]->collision->flags & kCollisionHit) != 0;
            moved += from[i].x != works[i]->position.x || from[i].z != works[i]->position.z;
        }
        nearby += NearbyTargetLists[0].mainCount + NearbyTargetLists[1].tagCount;
    }
    // The worlds are crowded enough to show a difference.
    EXPECT_GT(hit, 400);
    EXPECT_GT(moved, 100);
    EXPECT_GT(nearby, 40);
}

class HitQueries : public CollisionWorld {
protected:
    // The box overlaps the other three, which miss each other: the players are 12 apart with radii
    // 3 and 3, and the attack is about 6.08 from each. The pass handles kind 0 before kind 1, so
    // the box records first, second and attack in that order. Class 7 is on both second and
    // attack.
    void SetUp() override {
        CollisionWorld::SetUp();
        CollisionEntry classed = MakeEntry(kShapeSphere, 3);
        classed.classByte = 7;
        box = Object(4, {0, 0, 0}, {MakeEntry(kShapeSphere, 5)});
        first = Object(0, {6, 0, 0}, {MakeEntry(kShapeSphere, 3)});
        second = Object(0, {-6, 0, 0}, {classed});
        attack = Object(1, {0, 1, 0}, {classed});
        Register({first, second, attack, box});
        RunCollisionChecks();
    }
    TaskWork *box, *first, *second, *attack;
};

// Repeated calls of one routine share a cursor that moves past each find, so null marks the end of
// the hits and stays null until the cursor is reset or another routine is called.
TEST_F(HitQueries, RepeatedPlayerQueriesWalkTheHitsThenReturnNull) {
    EXPECT_EQ(GetHitPlayerWork(box), first);
    EXPECT_EQ(GetHitPlayerWork(box), second);
    EXPECT_EQ(GetHitPlayerWork(box), nullptr);
    EXPECT_EQ(GetHitPlayerWork(box), nullptr);
    ResetCollisionQueryCursor();
    EXPECT_EQ(GetHitPlayerWork(box), first);
    EXPECT_NE(GetHitWorkOfKind1(box), nullptr);
    EXPECT_EQ(GetHitPlayerWork(box), first); // another routine in between starts again
    EXPECT_EQ(GetHitPlayerWork(first), nullptr);
    EXPECT_EQ(GetHitWorkOfKind4(first), box);
    EXPECT_EQ(GetHitPlayerWork(nullptr), nullptr);
}

TEST_F(HitQueries, EntryClassAndKindQueries) {
    // Class queries do not walk: the repeated call returns second again and never goes on to
    // attack, which has the same class. The kind queries below do move on.
    EXPECT_EQ(GetHitWorkByClass(box, 7), second);
    EXPECT_EQ(GetHitWorkByClass(box, 7), second);
    EXPECT_EQ(GetHitTaskByClass(box, 7), second->collision->owner);
    EXPECT_EQ(GetHitWorkByClass(box, 3), nullptr);
    EXPECT_EQ(GetHitWorkByKind(box, 0), first);
    EXPECT_EQ(GetHitWorkByKind(box, 0), second);
    EXPECT_EQ(GetHitWorkByEntry(box, 1), nullptr);
    EXPECT_EQ(GetHitTaskByEntryAndClass(box, 0, 7), second->collision->owner);
    EXPECT_EQ(GetHitWorkOther(first, 0), box);
    EXPECT_EQ(GetHitWorkOfKind2(first), nullptr);
    EXPECT_EQ(IsCollisionHit(box), 1u);
    EXPECT_EQ(IsCollisionHit(nullptr), 0u);
}

TEST_F(HitQueries, FruitlessQueriesStepTheStartSlotUpToTheEnd) {
    // A call that finds nothing moves the start on by one slot, and 20 calls are more than the 16
    // slots. The kind 1 calls further down end the same way: the first finds the attack, and the
    // later ones start beyond it.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(GetHitWorkOfKind3(box), nullptr);
    // The cursor stays at the end for this routine: no slot is found any more.
    EXPECT_EQ(GetHitWorkOfKind1(box), attack);
    EXPECT_EQ(GetHitWorkOfKind3(box), nullptr);
    for (int i = 0; i < 20; ++i) GetHitWorkOfKind1(box);
    EXPECT_EQ(GetHitWorkOfKind1(box), nullptr);
}

TEST_F(HitQueries, LastHitNormalAndCone) {
    float n[3];
    // The last object to touch the kind-1 attack was the box (same centre
    // height offsets: (0, 1, 0) from the box).
    ASSERT_EQ(GetLastHitNormal(attack, n), 1);
    // The normal points from the other object to the one asked about, here from the box at height
    // 0 up to the attack at height 1.
    EXPECT_FLOAT_EQ(n[0], 0.0f);
    EXPECT_FLOAT_EQ(n[1], 1.0f);
    // This work was never given to InitCollision, and both calls must cope with that.
    TaskWork lonely{};
    EXPECT_EQ(GetLastHitNormal(&lonely, n), 0);
    EXPECT_EQ(FindTargetInCone(&lonely, 0, 0x8000, 0), nullptr);
    // Coincident centres give (0, 0, 1).
    TaskWork* x = Object(3, {5, 5, 5}, {MakeEntry(kShapeSphere, 1)});
    TaskWork* y = Object(3, {5, 5, 5}, {MakeEntry(kShapeSphere, 1)});
    Register({x, y});
    RunCollisionChecks();
    ASSERT_EQ(GetLastHitNormal(x, n), 1);
    EXPECT_FLOAT_EQ(n[2], 1.0f);
}

// Bearings divide a full turn into 65536, with 0 along +z and 16384 along +x. The third argument
// is the half width of the cone and includes its edge. Around 8192, a half width of 8191 misses
// both directions by one unit, while 8192 takes in all three targets and the one at distance 10
// wins over those at 20 and 30.
TEST_F(HitQueries, ConeKeepsTheNearestTargetOnTheBearing) {
    // The radius of 50 makes self overlap all three targets, so the pass records them as hits.
    TaskWork* self = Object(0, {0, 0, 0}, {MakeEntry(kShapeSphere, 50)});
    CollisionEntry target = MakeEntry(kShapeSphere, 1);
    target.classByte = 4;
    TaskWork* ahead = Object(2, {0, 0, 30}, {target});   // bearing 0
    TaskWork* nearer = Object(2, {0, 0, 10}, {target});  // bearing 0, nearer
    TaskWork* right = Object(2, {20, 0, 0}, {target});   // bearing 16384
    Register({self, ahead, nearer, right});
    RunCollisionChecks();
    EXPECT_EQ(FindTargetInCone(self, 0, 0, 4), nearer);
    EXPECT_EQ(FindTargetInCone(self, 16384, 0, 4), right);
    EXPECT_EQ(FindTargetInCone(self, 16384, 0, 5), nullptr);
    EXPECT_EQ(FindTargetInCone(self, 8192, 8191, 4), nullptr);
    EXPECT_EQ(FindTargetInCone(self, 8192, 8192, 4), nearer);
}

} // namespace
