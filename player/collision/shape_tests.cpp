// Contact between spheres, cylinders, capsules and boxes, and the swept
// sphere of fast attacks.
#include "player/collision/shape_tests.h"

#include "player/collision/shape_math.h"

using namespace collision_math;

namespace {

struct Overlap {
    Vec3 cA, cB;
    float r;
};

// The character byte of the owner's TaskWork.
uint32_t characterOf(const TaskWork* w) { return (w->objectWord >> 8) & 0xFF; }

// Exact touching is no contact. The hit and A's push direction are written even when keepApart is
// false; that argument only governs the position changes.
void sphereLike(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb, float share, bool keepApart) {
    const Vec3 cA = CollisionEntryWorldCentre(a, ea), cB = CollisionEntryWorldCentre(b, eb);
    const Vec3 d = sub(cA, cB);
    const float r = ea->a + eb->a;
    if (!(lengthSq(d) < r * r)) return;
    recordHit(a, ea, b, eb);
    const Vec3 n = flatNormal(d);
    // The overlap is measured in three dimensions but applied along a horizontal normal. With r =
    // 2 and d = (0.6, 0.8, 0), the overlap is 1 and the normal (1, 0, 0), so a share of 0.49 moves
    // each object that may be pushed by 0.49 along X.
    const float s = r - length(d);
    setPushDirectionXZ(a, n);
    if (!keepApart) return;
    if (IsPushAllowed(a, ea, b, eb)) a->position = add(a->position, mul(n, share * s));
    if (IsPushAllowed(b, eb, a, ea)) b->position = sub(b->position, mul(n, share * s));
}

// A rests on B: the two records and, when A may move, the stand flags.
void landOn(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb, float lift) {
    recordHit(a, ea, b, eb);
    // The record flags describe the contact and are set even when A may not be pushed; the work
    // flags and the lift need that permission.
    a->collision->flags |= kCollisionResting;
    b->collision->flags |= kCollisionCarrying;
    if (!IsPushAllowed(a, ea, b, eb)) return;
    // For an object of kind 0, hasSolidHit runs the resumable GetHitWorkOfKind4, so this line also
    // moves the shared query cursor.
    if (hasSolidHit(a)) a->flags |= kWorkStanding;
    b->flags |= kWorkCarrying;
    a->position.y += lift;
}

// The side contact shared by the upright-cylinder tests: A gives way by 45%
// of the overlap, B by one unit.
void cylinderSide(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb, Vec3 cA, Vec3 cB, float r,
                  float q) {
    recordHit(a, ea, b, eb);
    const Vec3 n = flatNormal(sub(cA, cB));
    // q is the squared horizontal distance, which the callers have already found below r * r, so s
    // is positive.
    const float s = r - std::sqrt(q);
    a->collision->flags |= kCollisionSide;
    b->collision->flags |= kCollisionSide;
    setPushDirectionXZ(a, n);
    if (IsPushAllowed(a, ea, b, eb)) a->position = add(a->position, mul(n, 0.45f * s));
    if (IsPushAllowed(b, eb, a, ea)) b->position = sub(b->position, n);
}

enum class EndRule { Cylinder, Capsule };

void sphereAlongAxis(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb, EndRule ends) {
    const float rA = ea->a, rB = eb->a, len = eb->b;
    const Vec3 cA = CollisionEntryWorldCentre(a, ea), cB = CollisionEntryWorldCentre(b, eb);
    const Vec3 u = CollisionEntryAxis(b, eb);
    const Vec3 p1 = add(cB, mul(u, len)), p2 = sub(cB, mul(u, len));
    const Vec3 q = nearestOnLine(cA, p2, u);
    const float dist = length(sub(cA, q));
    if (!(dist < rA + rB)) return;
    // The vectors from q to the two ends point in opposite directions only when q lies between
    // them. For ends at 5 and -5 along the axis, q at 3 gives 2 * -8 = -16, a side contact, while
    // q at 6 gives 11 and goes on to the end tests.
    if (dot(sub(p1, q), sub(p2, q)) < 0.0f) {
        recordHit(a, ea, b, eb);
        b->collision->flags |= kCollisionSide;
        const Vec3 n = normal3(sub(cA, q));
        // Leaves 0.1 of overlap when A alone moves, so the pair still touches on the next test:
        // radii summing to 3 at distance 2.5 give s = 0.4 and a new distance of 2.9.
        const float s = rA + rB - dist - 0.1f;
        if (IsPushAllowed(a, ea, b, eb)) a->position = add(a->position, mul(n, s));
        if (IsPushAllowed(b, eb, a, ea)) b->position = sub(b->position, mul(n, s));
        return;
    }
    const Vec3 endPoints[2] = {p1, p2};
    // The end in the axis direction counts as B's top and the other as its underside, however the
    // axis is tilted.
    const uint16_t endFlags[2] = {kCollisionCarrying, kCollisionResting};
    for (int i = 0; i < 2; ++i) {
        const Vec3 p = endPoints[i];
        Vec3 away;
        float reach, gap;
        if (ends == EndRule::Cylinder) {
            // A cylinder's end is flat: only the distance along the axis past the end counts, and
            // A is moved along the axis. A capsule's end is round, so distance and push both run
            // from the end point to A's centre.
            away = sub(q, p);
            gap = length(away);
            reach = rA;
        } else {
            away = sub(cA, p);
            gap = length(away);
            reach = rA + rB;
        }
        if (!(lengthSq(away) < reach * reach)) continue;
        recordHit(a, ea, b, eb);
        if (IsPushAllowed(a, ea, b, eb)) {
            b->collision->flags |= endFlags[i];
            a->position = add(a->position, mul(normal3(away), reach - gap - 0.1f));
        }
        return;
    }
}

// The box tests: A is a sphere (height = its radius) or an upright cylinder
// (height = its half height), widened into the box's footprint by its radius.
void roundAgainstBox(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb, float height, bool keepOffset) {
    const float rA = ea->a;
    const float x = eb->a + rA, z = eb->c + rA, h = eb->b;
    const Vec3 cA = CollisionEntryWorldCentre(a, ea), cB = CollisionEntryWorldCentre(b, eb);
    const Vec3 off = sub(a->position, cA);
    const int32_t yaw = eb->rotation[1] + b->rotation.y;
    // Turning the offset back by the box's yaw lets the footprint test compare plain X and Z
    // ranges.
    const Vec3 p = turnedAboutY(sub(cA, cB), -yaw);
    const bool inside = -x < p.x && p.x < x && -z < p.z && p.z < z;
    const float sTop = cA.y + height, sBot = cA.y - height, bTop = cB.y + h, bBot = cB.y - h;

    // A lands when the box top lies in the lowest 40% of A's height: with A from 0 to 10, a top at
    // 3 counts. A then rises by 2.99 and stays 0.01 deep, which keeps the contact alive. At such a
    // height but outside the footprint, nothing is recorded.
    if (sBot < bTop && 0.6f * sBot + 0.4f * sTop > bTop) {
        if (inside) landOn(a, ea, b, eb, bTop - 0.01f - sBot);
        return;
    }
    if (sTop <= bBot) return;
    // A top less than 2 units above the box's underside means A is beneath it. A is pushed down
    // rather than the box up: an underside at 10 and a top at 11.5 move A by -1.49.
    if (sTop < bBot + 2.0f) {
        if (!inside) return;
        recordHit(a, ea, b, eb);
        a->collision->flags |= kCollisionCarrying;
        b->collision->flags |= kCollisionResting;
        if (IsPushAllowed(a, ea, b, eb)) {
            if (hasSolidHit(a)) a->flags |= kWorkCarrying;
            b->flags |= kWorkStanding;
            a->position.y += bBot + 0.01f - sTop;
        }
        return;
    }
    if (!(sBot < bTop && inside)) return;
    recordHit(a, ea, b, eb);
    a->collision->flags |= kCollisionSide;
    b->collision->flags |= kCollisionSide;
    Vec3 local = p, normal{};
    // Puts A 0.001 inside the chosen widened face, so the footprint test still passes next time.
    // These normals point into the box, whereas cylinderSide stores a direction from B towards A.
    switch (ChooseBoxSide(p.x, p.z, x, z)) {
    case 0: local.x = -x + 0.001f; normal = {1.0f, 0.0f, 0.0f}; break;
    case 1: local.x = x - 0.001f; normal = {-1.0f, 0.0f, 0.0f}; break;
    case 2: local.z = -z + 0.001f; normal = {0.0f, 0.0f, 1.0f}; break;
    default: local.z = z - 0.001f; normal = {0.0f, 0.0f, -1.0f}; break;
    }
    if (!IsPushAllowed(a, ea, b, eb)) return;
    const Vec3 w = turnedAboutY(local, yaw);
    a->collision->pushDirection = turnedAboutY(normal, yaw);
    // With keepOffset the owner keeps its distance from the entry's centre; without it the owner's
    // position itself goes to the face.
    a->position.x = cB.x + w.x + (keepOffset ? off.x : 0.0f);
    a->position.z = cB.z + w.z + (keepOffset ? off.z : 0.0f);
}

} // namespace

// Picks the face nearest to a point inside the footprint: 0 is -X, 1 is +X, 2 is -Z and 3 is +Z.
// Comparing |pz| with -t asks whether the -X face is nearer than the closest Z face. For x = 3, z
// = 1 and the point (-2.8, 0.5), t is -0.8 and 0.5 < 0.8, so the answer is 0. The second half
// swaps the axes and also handles a square.
int32_t ChooseBoxSide(float px, float pz, float x, float z) {
    if (x > z) {
        const float t = x + px - z;
        if (std::fabs(pz) < -t) return 0;
        const float u = px - x + z;
        if (std::fabs(pz) < u) return 1;
        return pz < 0.0f ? 2 : 3;
    }
    const float t = z + pz - x;
    if (std::fabs(px) < -t) return 2;
    const float u = pz - z + x;
    if (std::fabs(px) < u) return 3;
    return px < 0.0f ? 0 : 1;
}

void TestSphereSphere(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb) {
    // With a full share, one movable object takes up the whole overlap; if both may move, each
    // shifts by that amount.
    sphereLike(a, ea, b, eb, 1.0f, true);
}

void TestBodyBody(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb) {
    // Zibex and Torvy run together without shoving each other.
    const uint32_t ca = characterOf(a), cb = characterOf(b);
    const bool pair02 = (ca == 0 && cb == 2) || (ca == 2 && cb == 0);
    // Two shares of 0.49 leave 2% of the overlap when both move. The excepted pair still records
    // its hit and push direction.
    sphereLike(a, ea, b, eb, 0.49f, !pair02);
}

void TestSphereCylinder(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb) {
    const float rA = ea->a, rB = eb->a, h = eb->b;
    const Vec3 cA = CollisionEntryWorldCentre(a, ea), cB = CollisionEntryWorldCentre(b, eb);
    const float dx = cA.x - cB.x, dz = cA.z - cB.z;
    const float q = dx * dx + dz * dz, r = rA + rB;
    if (!(q < r * r)) return;
    const float sTop = cA.y + rA, sBot = cA.y - rA, cTop = cB.y + h, cBot = cB.y - h;
    // The sphere lands when its bottom is in the cylinder's top fifth: for a cylinder from 0 to
    // 10, a bottom at 9 lands and is lifted by 1.
    if (sBot < cTop && sBot > 0.2f * cBot + 0.8f * cTop) {
        landOn(a, ea, b, eb, cTop - sBot);
    } else if (cBot < sTop && cBot > 0.2f * sBot + 0.8f * sTop) {
        recordHit(a, ea, b, eb);
        a->collision->flags |= kCollisionCarrying;
        b->collision->flags |= kCollisionResting;
        // The cylinder is on top here, so the permission and the lift are B's, the reverse of
        // landOn.
        if (IsPushAllowed(b, eb, a, ea)) {
            if (hasSolidHit(a)) a->flags |= kWorkCarrying;
            b->flags |= kWorkStanding;
            b->position.y += sTop - cBot;
        }
    } else if (sBot < cTop && sTop > cBot) {
        cylinderSide(a, ea, b, eb, cA, cB, r, q);
    }
}

void TestSphereOrientedCylinder(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb) {
    sphereAlongAxis(a, ea, b, eb, EndRule::Cylinder);
}

void TestSphereCapsule(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb) {
    sphereAlongAxis(a, ea, b, eb, EndRule::Capsule);
}

void TestSphereBox(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb) {
    roundAgainstBox(a, ea, b, eb, ea->a, true);
}

void TestCylinderBox(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb) {
    roundAgainstBox(a, ea, b, eb, ea->b, false);
}

void TestCylinderCylinder(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb) {
    const float rA = ea->a, hA = ea->b, rB = eb->a, hB = eb->b;
    constexpr uint8_t kClassYawCentred = 2;
    Vec3 cA;
    if (ea->classByte == kClassYawCentred) {
        // This class turns its centre offset about Y alone, by a quarter turn less the owner's
        // yaw, and bypasses the flags CollisionEntryWorldCentre may apply.
        cA = add(a->position, turnedAboutY(ea->centre, 16384 - a->rotation.y));
    } else {
        cA = CollisionEntryWorldCentre(a, ea);
    }
    const Vec3 cB = CollisionEntryWorldCentre(b, eb);
    const float dx = cA.x - cB.x, dz = cA.z - cB.z;
    const float q = dx * dx + dz * dz, r = rA + rB;
    if (!(q < r * r)) return;
    const float aTop = cA.y + hA, aBot = cA.y - hA, bTop = cB.y + hB, bBot = cB.y - hB;
    // The landing band is the top 30%, and the 0.001 left over keeps the cylinders overlapping
    // after the lift.
    if (aBot < bTop && aBot > 0.3f * bBot + 0.7f * bTop) {
        landOn(a, ea, b, eb, bTop - 0.001f - aBot);
    } else if (bBot < aTop && bBot > 0.3f * aBot + 0.7f * aTop) {
        recordHit(a, ea, b, eb);
        a->collision->flags |= kCollisionCarrying;
        b->collision->flags |= kCollisionResting;
        if (IsPushAllowed(b, eb, a, ea)) {
            if (hasSolidHit(a)) a->flags |= kWorkCarrying;
            b->flags |= kWorkStanding;
            b->position.y += aTop + 0.001f - bBot;
        }
    } else if (aBot < bTop && aTop > bBot) {
        cylinderSide(a, ea, b, eb, cA, cB, r, q);
    }
}

void TestSweptSphere(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb) {
    Vec3 start;
    if (ea->flags & kEntrySweepStartValid) {
        start = ea->centre;
    } else {
        // The small X offset gives the first sweep a direction, since start and end would
        // otherwise coincide. Once the flag is set, centre is read as a world position, the
        // sweep's start, and not as an offset.
        start = {a->position.x + 0.001f, a->position.y, a->position.z};
        ea->flags |= kEntrySweepStartValid;
    }
    const Vec3 end = a->position;
    const Vec3 cB = CollisionEntryWorldCentre(b, eb);
    const Vec3 q = nearestOnLine(cB, end, sub(end, start));
    const float r = ea->a + eb->a;
    if (!(length(sub(cB, q)) < r)) return;
    const bool between = dot(sub(end, q), sub(start, q)) < 0.0f;
    // The line test alone would accept targets beyond either end, so the nearest point must lie
    // between the ends or an end must be within reach. A sweep from x = 0 to 10 past a target at
    // (5, 0, 1) with r = 2 hits, though both ends are over 5 away. Nothing is pushed.
    if (between || length(sub(end, cB)) < r || length(sub(start, cB)) < r) recordHit(a, ea, b, eb);
}
