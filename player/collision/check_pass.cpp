/*
 * Pairs the registered objects of each kind and sends the entry pairs that may touch to shape
 * tests. RunCollisionChecks copies the bounding spheres, walks the kind lists in a fixed order and
 * empties them at the end, so objects have to register again before the next pass. A pair first
 * passes the bounding sphere check, then its entries are filtered by flags, and the two shapes
 * pick the test from a dispatch table. The same sphere check also fills the nearby lists of
 * players 0 and 1. The closing functions hold the shared rules for hits, damage and pushes, which
 * work on flags that last until the hits are cleared.
 */
#include "player/collision/check_pass.h"

#include <initializer_list>
#include <limits>

#include "core/work.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/collision/shape_tests.h"
#include "player/player_slots.h"

int8_t CollisionDebugDisplay = -1;
NearbyTargetList NearbyTargetLists[2];

namespace {

// Compared with a squared distance between positions, so the reach is 100 units; the radii of the
// two objects play no part.
constexpr float kNearbyRangeSq = 10000.0f;

// The general dispatch: [first shape][second shape]; a mirrored row swaps the
// objects so that the sphere comes first.
struct Dispatch {
    // Null means the two shapes have no test, and run then does nothing.
    ShapePairTest test = nullptr;
    // With a box first and a sphere second, TestSphereBox still gets the sphere's object and entry
    // as its first two arguments.
    bool mirrored = false;
};

constexpr int kShapes = 11;

struct DispatchTable {
    Dispatch cell[kShapes][kShapes];
    constexpr void set(int a, int b, ShapePairTest t, bool mirrored = false) { cell[a][b] = {t, mirrored}; }
};

// The row is the first object's shape and the column the second's, and cells left unset stay null.
// The table is not symmetric, so the order in which kinds are paired matters: an upright cylinder
// against a box has a test, a box against an upright cylinder has none.
constexpr DispatchTable makeGeneral() {
    DispatchTable t{};
    t.set(kShapeSphere, kShapeSphere, TestSphereSphere);
    t.set(kShapeSphere, kShapeBody, TestSphereSphere);
    t.set(kShapeSphere, kShapeUprightCylinder, TestSphereCylinder);
    t.set(kShapeSphere, kShapeOrientedCylinder, TestSphereOrientedCylinder);
    t.set(kShapeSphere, kShapeBox, TestSphereBox);
    t.set(kShapeSphere, kShapeCapsule, TestSphereCapsule);
    t.set(kShapeUprightCylinder, kShapeSphere, TestSphereCylinder, true);
    t.set(kShapeUprightCylinder, kShapeUprightCylinder, TestCylinderCylinder);
    t.set(kShapeUprightCylinder, kShapeBox, TestCylinderBox);
    t.set(kShapeOrientedCylinder, kShapeSphere, TestSphereOrientedCylinder, true);
    t.set(kShapeBox, kShapeSphere, TestSphereBox, true);
    t.set(kShapeBody, kShapeSphere, TestSphereSphere);
    t.set(kShapeBody, kShapeUprightCylinder, TestSphereCylinder);
    t.set(kShapeBody, kShapeOrientedCylinder, TestBodyOrientedCylinder);
    t.set(kShapeBody, kShapeBox, TestBodyBox);
    t.set(kShapeBody, kShapeRolledBlock, TestBodyRolledBlock);
    t.set(kShapeBody, kShapeAxisBox, TestBodyAxisBox);
    t.set(kShapeBody, kShapeCapsule, TestSphereCapsule);
    t.set(kShapeBody, kShapeBody, TestBodyBody);
    // Swept spheres have a row but no column, so such an entry is tested only when its object
    // comes first in the pair.
    t.set(kShapeSweptSphere, kShapeSphere, TestSweptSphere);
    t.set(kShapeSweptSphere, kShapeBody, TestSweptSphere);
    return t;
}

// A player's first entry is its body, whatever its shape; only the solid's
// shape counts.
constexpr Dispatch makePlayerFirst(int solidShape) {
    // Shapes not named here give an empty dispatch, so the player's first entry passes through
    // them in the solid check. Walls and keep-inside rings are handled by CheckPlayerWallPair
    // instead.
    switch (solidShape) {
    case kShapeSphere:
    case kShapeBody: return {TestSphereSphere, false};
    case kShapeUprightCylinder: return {TestBodySolidCylinder, false};
    case kShapeOrientedCylinder: return {TestBodyOrientedCylinder, false};
    case kShapeBox: return {TestBodyBox, false};
    case kShapeRolledBlock: return {TestBodyRolledBlock, false};
    case kShapeCapsule: return {TestSphereCapsule, false};
    default: return {};
    }
}

// Used for a player's entries from index 1 on. It has no body or swept sphere row, so further
// entries of those shapes meet no solid, while a capsule row exists here that the general table
// lacks.
constexpr DispatchTable makePlayerFurther() {
    DispatchTable t{};
    t.set(kShapeSphere, kShapeSphere, TestSphereSphere);
    t.set(kShapeSphere, kShapeUprightCylinder, TestSphereCylinder);
    t.set(kShapeSphere, kShapeBox, TestSphereBox);
    t.set(kShapeSphere, kShapeCapsule, TestSphereCapsule);
    t.set(kShapeUprightCylinder, kShapeSphere, TestSphereCylinder, true);
    t.set(kShapeUprightCylinder, kShapeUprightCylinder, TestCylinderCylinder);
    t.set(kShapeOrientedCylinder, kShapeSphere, TestSphereOrientedCylinder, true);
    t.set(kShapeBox, kShapeSphere, TestSphereBox, true);
    t.set(kShapeCapsule, kShapeSphere, TestSphereCapsule, true);
    return t;
}

constexpr DispatchTable GeneralDispatch = makeGeneral();
constexpr DispatchTable PlayerFurtherDispatch = makePlayerFurther();

void run(Dispatch d, TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb) {
    if (!d.test) return;
    if (d.mirrored) d.test(b, eb, a, ea);
    else d.test(a, ea, b, eb);
}

Dispatch lookup(const DispatchTable& t, const CollisionEntry* ea, const CollisionEntry* eb) {
    // The shapes index the table directly, so values past its side are turned into "no test"
    // before the read.
    if (ea->shape >= kShapes || eb->shape >= kShapes) return {};
    return t.cell[ea->shape][eb->shape];
}

// The special case has to come before the table, which would give TestSphereCylinder for the same
// two shapes. 0x01 is the push bit of kinds 0 and 9 in CollisionKindTable.
Dispatch generalLookup(const CollisionEntry* ea, const CollisionEntry* eb) {
    // A body meets a cylinder that pushes players as a solid column.
    if (ea->shape == kShapeBody && eb->shape == kShapeUprightCylinder && (eb->push & 0x01))
        return {TestBodySolidCylinder, false};
    return lookup(GeneralDispatch, ea, eb);
}

// An entry pair is skipped when either entry keeps away from the other's kind
// or is switched off.
bool skipPair(const CollisionEntry* ea, uint16_t kindA, const CollisionEntry* eb, uint16_t kindB) {
    if ((ea->flags | eb->flags) & kEntryDisabled) return true;
    // An entry carries the exclude flag of a kind it wants to avoid, and one side's wish is
    // enough. A kind whose flag is 0, such as 1 or 8, cannot be avoided this way. The kinds index
    // the table unchecked, relying on RegisterCollision to list only kinds within it.
    if (eb->flags & CollisionKindTable[kindA].excludeFlag) return true;
    return (ea->flags & CollisionKindTable[kindB].excludeFlag) != 0;
}

// Visits entries from up to but not including to of the first object against all entries of the
// second. The range lets a player's first entry be treated apart from the rest; there is no early
// exit after a hit.
template <typename Body>
void forEntries(CollisionInfo* ia, uint16_t from, uint16_t to, CollisionInfo* ib, Body body) {
    for (uint16_t i = from; i < to; ++i) {
        CollisionEntry* ea = &ia->entries[i];
        for (uint16_t j = 0; j < ib->entryCount; ++j) {
            CollisionEntry* eb = &ib->entries[j];
            if (!skipPair(ea, ia->kind, eb, ib->kind)) body(ea, eb);
        }
    }
}

// Must be asked before forEntries, because the player checks read entry 0 without comparing it
// with the count.
bool hasEntries(const CollisionInfo* info) { return info->entries && info->entryCount > 0; }

void noteNearby(TaskWork* a, TaskWork* b, float d2) {
    // The comparison is written negated so that a NaN distance is turned away as well. Only a kind
    // 0 object in first place collects targets.
    if (!(d2 < kNearbyRangeSq) || a->collision->kind != 0 || !(b->collision->flags & kCollisionAttackable)) return;
    for (int slot = 0; slot < 2; ++slot) {
        if (PlayerTaskWorks[slot] != a) continue;
        NearbyTargetList& l = NearbyTargetLists[slot];
        const bool tagged = b->spareByteA == kNearbyTag;
        NearbyTarget* list = tagged ? l.tag11 : l.main;
        uint16_t& count = tagged ? l.tagCount : l.mainCount;
        // A full list drops further targets. The count stops at 656 or 256, which is also the last
        // index of the array, so the terminator written below still fits.
        if (count >= (tagged ? kNearbyTargetsTag11 : kNearbyTargetsMain)) return;
        list[count++] = {b, d2};
        list[count].work = nullptr;
        return;
    }
}

// The pair loops meet far more pairs apart than together. Each listed
// object's bounding sphere is copied at the start of the pass into one array
// per kind, so that a pair apart is told from the copies without reaching
// into both records; the pair's own check repeats the same sums for the
// pairs that may meet. Only a pair found together can move objects (pushes
// move its two), so after one the copies of those two are renewed. A
// player's row takes the plain path: the nearby lists want its pairs apart
// too.
uint32_t PairsTogether = 0; // pairs BoundingSpheresOverlap found together

struct BoundingSphere {
    float x, y, z, r;
};
// The arrays are indexed like CollisionKindLists, so a kind's capacity raised above this would
// send longer lists down the uncopied path.
constexpr uint16_t kMostListed = 256; // the largest kind capacity
BoundingSphere KindSpheres[kCollisionKinds][kMostListed];

// The NaN in x spreads through the squared distance, so spheresApart reports such an object as
// apart from everything.
BoundingSphere sphereOf(const TaskWork* w) {
    // An object with no record is never paired: NaN compares false.
    if (!w || !w->collision) return {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 0.0f};
    return {w->position.x, w->position.y, w->position.z, w->collision->radius};
}

bool spheresCopied(int kind) { return CollisionKindCounts[kind] <= kMostListed; }

// Runs after the objects have registered and before the first pair. From then on a copy changes
// only through renewPair, so a test that moved some third object would leave its copy stale.
void copySpheres() {
    for (int kind = 0; kind < kCollisionKinds; ++kind) {
        if (!spheresCopied(kind)) continue;
        for (uint16_t i = 0; i < CollisionKindCounts[kind]; ++i) KindSpheres[kind][i] = sphereOf(CollisionKindLists[kind][i]);
    }
}

// Renews w's copies in the kind's list (an object may be listed twice).
void renewSphere(int kind, const TaskWork* w) {
    if (kind < 0 || kind >= kCollisionKinds || !spheresCopied(kind)) return;
    TaskWork* const* list = CollisionKindLists[kind];
    for (uint16_t i = 0; i < CollisionKindCounts[kind]; ++i)
        if (list[i] == w) KindSpheres[kind][i] = sphereOf(w);
}

// After a pair met: a from the row's list, b from the kind's.
void renewPair(int rowKind, const TaskWork* a, int kind, const TaskWork* b) {
    renewSphere(rowKind, a);
    renewSphere(kind, b);
    // An object may sit in both lists, so each of the two is looked for in the other list too.
    if (kind != rowKind) {
        renewSphere(kind, a);
        renewSphere(rowKind, b);
    }
}

// BoundingSpheresOverlap's own sums, in its order.
bool spheresApart(const BoundingSphere& a, const BoundingSphere& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    const float r = a.r + b.r;
    // Spheres that just touch count as apart: radii 3 and 4 at distance 7 give 49 < 49, which is
    // false. The sums must stay the same as in BoundingSpheresOverlap, or pairs could be dropped
    // that it would accept.
    return !(d2 < r * r);
}

// first, of the row's list, against the kind's list from index `from` on.
void againstFrom(TaskWork* first, int rowKind, int kind, uint16_t from, void (*pair)(TaskWork*, TaskWork*)) {
    TaskWork** list = CollisionKindLists[kind];
    // On the plain path pair is called for every listed object, and BoundingSpheresOverlap does
    // the sorting out, including a null first.
    const bool plain = !first || !first->collision || first->collision->kind == 0 || !spheresCopied(kind);
    BoundingSphere a = sphereOf(first);
    for (uint16_t j = from; j < CollisionKindCounts[kind]; ++j) {
        if (!plain && spheresApart(a, KindSpheres[kind][j])) continue;
        // The pair functions return nothing, so a change in this counter is how the loop learns
        // that the spheres met.
        const uint32_t together = PairsTogether;
        pair(first, list[j]);
        if (PairsTogether == together) continue;
        // Done on the plain path too, because a player's row can move objects whose copies later
        // rows will read. The local copy of first is renewed as well, since the rest of this row
        // depends on its new place.
        renewPair(rowKind, first, kind, list[j]);
        a = sphereOf(first);
    }
}

// Every unordered pair within one list, then each of its objects against
// other lists.
void pairsWithin(int kind, void (*pair)(TaskWork*, TaskWork*)) {
    TaskWork** list = CollisionKindLists[kind];
    // Starting at i + 1 leaves out an object's pair with itself and meets each pair once: three
    // objects give 0-1, 0-2 and 1-2.
    for (uint16_t i = 0; i < CollisionKindCounts[kind]; ++i) againstFrom(list[i], kind, kind, i + 1, pair);
}

struct Opponent {
    int kind;
    void (*pair)(TaskWork*, TaskWork*);
};

// Takes one object through all its opponents before the next object starts, so pushes on earlier
// objects are already in place when later ones are checked.
void eachAgainst(int kind, std::initializer_list<Opponent> opponents) {
    TaskWork** list = CollisionKindLists[kind];
    for (uint16_t i = 0; i < CollisionKindCounts[kind]; ++i)
        for (const Opponent& o : opponents) againstFrom(list[i], kind, o.kind, 0, o.pair);
}

} // namespace

// Besides zeroing the counts, puts the terminator first, so a reader that walks to the null entry
// also finds the lists empty.
void ClearNearbyTargetLists() {
    for (NearbyTargetList& l : NearbyTargetLists) {
        l.mainCount = 0;
        l.tagCount = 0;
        l.main[0].work = nullptr;
        l.tag11[0].work = nullptr;
    }
}

// More than a query: it may add b to a player's nearby list and it counts the pair when the
// spheres meet. The nearby note has to precede the overlap test, since targets within range are
// mostly not touching.
uint32_t BoundingSpheresOverlap(TaskWork* a, TaskWork* b) {
    if (!a || !b || !a->collision || !b->collision) return 0;
    const float dx = a->position.x - b->position.x, dy = a->position.y - b->position.y,
                dz = a->position.z - b->position.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    noteNearby(a, b, d2);
    const float r = a->collision->radius + b->collision->radius;
    if (!(d2 < r * r)) return 0;
    ++PairsTogether;
    return 1;
}

// Every entry pair that passes the flags is tested, so one object pair can record several hits.
void CheckCollisionPair(TaskWork* first, TaskWork* second) {
    if (!BoundingSpheresOverlap(first, second)) return;
    CollisionInfo* ia = first->collision;
    CollisionInfo* ib = second->collision;
    if (!hasEntries(ia) || !hasEntries(ib)) return;
    forEntries(ia, 0, ia->entryCount, ib, [&](CollisionEntry* ea, CollisionEntry* eb) {
        run(generalLookup(ea, eb), first, ea, second, eb);
    });
}

// The player's first entry is dispatched by the solid's shape alone, and the remaining entries by
// both shapes.
void CheckPlayerSolidPair(TaskWork* player, TaskWork* solid) {
    if (!BoundingSpheresOverlap(player, solid)) return;
    CollisionInfo* ip = player->collision;
    CollisionInfo* is = solid->collision;
    if (!hasEntries(ip) || !hasEntries(is)) return;
    forEntries(ip, 0, 1, is, [&](CollisionEntry* ea, CollisionEntry* eb) {
        if (eb->shape < kShapes) run(makePlayerFirst(eb->shape), player, ea, solid, eb);
    });
    forEntries(ip, 1, ip->entryCount, is, [&](CollisionEntry* ea, CollisionEntry* eb) {
        run(lookup(PlayerFurtherDispatch, ea, eb), player, ea, solid, eb);
    });
}

// Only the player's first entry meets walls, and wall entries of other shapes are ignored.
void CheckPlayerWallPair(TaskWork* player, TaskWork* wall) {
    if (!BoundingSpheresOverlap(player, wall)) return;
    CollisionInfo* ip = player->collision;
    CollisionInfo* iw = wall->collision;
    if (!hasEntries(ip) || !hasEntries(iw)) return;
    forEntries(ip, 0, 1, iw, [&](CollisionEntry* ea, CollisionEntry* eb) {
        if (eb->shape == kShapeWall) TestBodyWall(player, ea, wall, eb);
        else if (eb->shape == kShapeKeepInsideRing) TestBodyKeepInsideRing(player, ea, wall, eb);
    });
}

void RunCollisionChecks() {
    // In the garden, registration leaves the players' hits in place so that they can be read until
    // now; they are cleared here, before new ones are recorded.
    if (CollisionGardenFlag) {
        for (uint16_t i = 0; i < CollisionKindCounts[0]; ++i) ClearCollisionHits(CollisionKindLists[0][i]);
    }
    ResetCollisionQueryCursor();
    ClearNearbyTargetLists();
    copySpheres();
    // The shape tests build their transforms on matrices of their own, so the
    // library's matrix stack is left as it was found.

    pairsWithin(0, CheckCollisionPair);
    // Kind 8 is met by kind 0 alone. Kinds 4 and 5 take the solid check, which treats the player's
    // first entry as a body.
    eachAgainst(0, {{2, CheckCollisionPair},
                    {3, CheckCollisionPair},
                    {4, CheckPlayerSolidPair},
                    {5, CheckPlayerSolidPair},
                    {6, CheckCollisionPair},
                    {7, CheckCollisionPair},
                    {8, CheckPlayerWallPair},
                    {9, CheckCollisionPair}});
    // Kind 1 comes first in these pairs, so its entries choose the table row; this is where swept
    // spheres can find their test. Kind 1 is not paired with itself.
    eachAgainst(1, {{0, CheckCollisionPair},
                    {2, CheckCollisionPair},
                    {3, CheckCollisionPair},
                    {4, CheckCollisionPair},
                    {5, CheckCollisionPair},
                    {6, CheckCollisionPair},
                    {7, CheckCollisionPair},
                    {9, CheckCollisionPair}});
    pairsWithin(9, CheckCollisionPair);
    eachAgainst(9, {{2, CheckCollisionPair},
                    {3, CheckCollisionPair},
                    {4, CheckCollisionPair},
                    {5, CheckCollisionPair},
                    {6, CheckCollisionPair},
                    {7, CheckCollisionPair}});
    // From here on kind 2 no longer takes part: it meets kinds 0, 1 and 9 only.
    pairsWithin(3, CheckCollisionPair);
    eachAgainst(3, {{4, CheckCollisionPair}, {5, CheckCollisionPair}});
    eachAgainst(4, {{5, CheckCollisionPair}});
    pairsWithin(5, CheckCollisionPair);

    // The nearby lists are left filled, so they stay readable until the next pass or a full reset.
    ResetCollisionLists();
}

void RecordCollisionHit(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb) {
    // The index comes from pointer distance, so each entry must belong to its own object's array,
    // and it has to fit in a signed byte.
    const auto ia = static_cast<int8_t>(ea - a->collision->entries);
    const auto ib = static_cast<int8_t>(eb - b->collision->entries);
    auto tell = [](TaskWork* w, int8_t own, int8_t other, TaskWork* by) {
        CollisionInfo* info = w->collision;
        info->flags |= kCollisionHit;
        w->flags |= kWorkHit;
        for (CollisionHitSlot& s : info->hits) {
            // An other entry of -1 marks a free slot. When no slot is free, the hit is not
            // counted, but the flags and the last-hit fields below are still updated.
            if (s.otherEntry != -1) continue;
            s = {own, other, by};
            ++info->hitCount;
            break;
        }
        info->lastOwnEntry = own;
        info->lastOtherEntry = other;
        info->lastOther = by->collision;
    };
    // The two sides are decided separately: if ea gives no hits but takes them, a is told of b
    // while b hears nothing.
    if (!(ea->flags & kEntryTakesNoHits) && !(eb->flags & kEntryGivesNoHits)) tell(a, ia, ib, b);
    if (!(eb->flags & kEntryTakesNoHits) && !(ea->flags & kEntryGivesNoHits)) tell(b, ib, ia, a);
}

void ApplyCollisionDamage(TaskWork* a, CollisionEntry* ea, TaskWork* /*b*/, CollisionEntry* eb) {
    if (!(ea->flags & kEntryDamageable)) return;
    // The shift brings defence to the scale of attack, and attack must be strictly greater: 2
    // against 1 damages, 2 against 2 does not. The attacking entry must also carry the damage bit
    // of a's kind, so kinds whose bit is 0 cannot be damaged here.
    const int attack = eb->damage & kDamageAttackMask;
    const int defence = (ea->damage & kDamageDefenceMask) >> 2;
    if (attack <= defence || !(eb->damage & CollisionKindTable[a->collision->kind].damageBit)) return;
    a->collision->flags |= kCollisionDamaged;
    // Stays set until ClearCollisionHits, and IsPushAllowed reads it, so damage applied before the
    // push check can change its answer.
    ea->damage |= kDamageThisPass;
    a->flags |= kWorkDamaged;
}

uint32_t IsPushAllowed(TaskWork* o, CollisionEntry* eo, TaskWork* p, CollisionEntry* ep) {
    const CollisionKindRow& ko = CollisionKindTable[o->collision->kind];
    const CollisionKindRow& kp = CollisionKindTable[p->collision->kind];
    // The pushing entry must name o's kind and o's entry must not refuse p's kind. For a player
    // pushed by an enemy, ep->push needs 0x01 and eo->push must lack 0x20. Kind 1 has push bit 0
    // and is therefore never pushed.
    if (!(ep->push & ko.pushBit)) return 0;
    if ((eo->flags & kEntryNoPushWhenDamaged) && (ep->flags & kEntryNoPushWhenDamaged) && (ep->damage & kDamageThisPass))
        return 0;
    if (eo->push & kp.refuseBit) return 0;
    o->collision->flags |= kCollisionPushed;
    return 1;
}
