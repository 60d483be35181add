// A player's body column against solid objects: standing on them, bumping
// their underside and sliding along their sides. The box, block and wall
// tests step along the player's motion since the last pass, so that a fast
// player cannot pass through a thin solid between two passes.
#include <cmath>
#include <utility>

#include "player/collision/shape_math.h"
#include "player/collision/shape_tests.h"
#include "player/player_slots.h"

using namespace collision_math;

namespace {

// The longest gap between sweep points while the point count stays under its cap; the 0.4 in
// makeSweep is 1 / 2.5.
constexpr float kSweepStep = 2.5f;
constexpr float kStandBand = 4.0f;    // how far into a top a body still stands on it
constexpr float kBumpBand = 2.0f;     // how far into an underside a body bumps it

int32_t slotOf(const TaskWork* w) { return static_cast<int32_t>(w->objectWord & 0xFF); }

// Called after a contact has moved the body, so that history entry 0 holds the corrected position
// and not the one inside the solid.
void writeHistory(TaskWork* a) { SetPlayerHistory(slotOf(a), 0, &a->position, nullptr); }

// prev starts as the present position, so if GetPlayerHistory leaves it unwritten the motion comes
// out as zero and the sweep tests one point.
Vec3 previousPosition(TaskWork* a) {
    Vec3 prev = a->position;
    GetPlayerHistory(slotOf(a), 1, &prev, nullptr);
    return prev;
}

// The body centres to test, from just after last pass's position to now.
// A jump of more than the cap (a teleport) spreads the points over the path.
struct Sweep {
    Vec3 prev, step;
    int32_t count;
    Vec3 current;
    // The last point is current itself, not a sum of steps, so the place the body now occupies is
    // tested exactly.
    Vec3 point(int32_t k) const { return k + 1 >= count ? current : add(prev, mul(step, static_cast<float>(k + 1))); }
};

Sweep makeSweep(TaskWork* a, float hb) {
    Sweep s;
    s.current = {a->position.x, a->position.y + hb, a->position.z};
    Vec3 prev = previousPosition(a);
    prev.y += hb;
    s.prev = prev;
    const Vec3 m = sub(s.current, prev);
    float len = length(m);
    if (len > 0.0f) {
        // A motion of 6 gives ceil(2.4) = 3 points: 2.5 and 5 along the path, then the end. With
        // no motion len becomes 0.01, which gives one point and avoids the division by zero.
        s.step = mul(m, kSweepStep / len);
    } else {
        s.step = {0.0f, 0.0f, 0.0f};
        len = 0.01f;
    }
    const float points = std::ceil(0.4f * len);
    if (points < static_cast<float>(kMaxBodySweepPoints)) {
        s.count = static_cast<int32_t>(points);
    } else {
        s.count = kMaxBodySweepPoints;
        // At the cap the motion is divided evenly, so the points still reach the end but may lie
        // more than 2.5 apart.
        s.step = mul(m, 1.0f / static_cast<float>(kMaxBodySweepPoints));
    }
    if (!(len > 0.0f) || s.count < 1) s.count = 1;
    return s;
}

// Turns the offset back by the yaw, so the edges line up with the axes. A point exactly on an edge
// is outside.
bool insideRect(Vec3 p, Vec3 centre, int32_t yaw, float halfX, float halfZ) {
    const Vec3 l = turnedAboutY(sub(p, centre), -yaw);
    return -halfX < l.x && l.x < halfX && -halfZ < l.z && l.z < halfZ;
}

// Moves the body out through the side it is nearest to in proportion to the widened half-sizes. It
// starts from the sweep point p, so a fast body is put at the side it reached, not the one beyond.
// Height is left alone.
void boxSidePush(TaskWork* a, float rA, const TaskWork* b, const CollisionEntry* eb, Vec3 p, Vec3 cB) {
    const int32_t yaw = entryYaw(b, eb);
    Vec3 l = turnedAboutY(sub(p, cB), -yaw);
    const float a1 = eb->a + rA, c1 = eb->c + rA;
    // The signs tell on which side of the two diagonals the point lies. With a1 = 4, c1 = 2 and l
    // at x 1, z 1.5, diff is 4 and sum is 8, so it leaves by +z at 1.998, just inside so that
    // contact lasts.
    const float diff = a1 * l.z - c1 * l.x, sum = a1 * l.z + c1 * l.x;
    if (diff > 0.0f && sum > 0.0f) l.z = 0.999f * c1;
    else if (diff > 0.0f) l.x = -0.999f * a1;
    else if (sum > 0.0f) l.x = eb->a + 0.999f * rA;
    else l.z = -0.999f * c1;
    const Vec3 w = add(turnedAboutY(l, yaw), cB);
    a->position.x = w.x;
    a->position.z = w.z;
}

void clearTilt(TaskWork* a) {
    a->rotation.x = 0;
    a->rotation.z = 0;
}

// Marks a as resting on b in the collision flags. These are separate from the kWork flags, which
// the tests set themselves under their own conditions.
void setCarrier(TaskWork* a, CollisionEntry*, TaskWork* b, CollisionEntry*) {
    a->collision->flags |= kCollisionResting;
    b->collision->flags |= kCollisionCarrying;
}

// The reverse of setCarrier: a is underneath, so a carries and b rests.
void setBumped(TaskWork* a, TaskWork* b) {
    a->collision->flags |= kCollisionCarrying;
    b->collision->flags |= kCollisionResting;
}

void setSide(TaskWork* a, TaskWork* b) {
    a->collision->flags |= kCollisionSide;
    b->collision->flags |= kCollisionSide;
}

bool isSolidKind(const TaskWork* a) { return a->collision->kind == 0; }

} // namespace

void TestBodySolidCylinder(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb) {
    const float rA = ea->a, hb = ea->b, foot = ea->c;
    const Vec3 cA{a->position.x, a->position.y + hb, a->position.z};
    const Vec3 cB = CollisionEntryWorldCentre(b, eb);
    const float rB = eb->a, hB = eb->b;
    const float dx = cA.x - cB.x, dz = cA.z - cB.z, q = dx * dx + dz * dz;
    const float aTop = cA.y + hb, aBot = cA.y - hb, bTop = cB.y + hB, bBot = cB.y - hB;
    // The body stands if the point 40% up its column is above the top. A column from 0 to 10
    // stands on a top at 3, but a top at 5 is a side. The reach uses the foot radius, not the body
    // radius.
    if (aBot < bTop && 0.6f * aBot + 0.4f * aTop > bTop && q < (foot + rB) * (foot + rB)) {
        recordHit(a, ea, b, eb);
        setCarrier(a, ea, b, eb);
        // The hit and the collision flags are recorded even when IsPushAllowed refuses; the move
        // and the kWork flags depend on it.
        if (IsPushAllowed(a, ea, b, eb)) {
            if (hasSolidHit(a)) a->flags |= kWorkStanding;
            b->flags |= kWorkCarrying;
            clearTilt(a);
            // Leaves the feet 0.01 below the top. Exactly level, the aBot < bTop test would fail
            // on the next pass and the body would no longer be standing.
            a->position.y += bTop - 0.01f - aBot;
        }
        return;
    }
    if (!(q < (rA + rB) * (rA + rB))) return;
    if (bBot < aTop && aTop < bBot + kBumpBand) {
        recordHit(a, ea, b, eb);
        setBumped(a, b);
        if (IsPushAllowed(a, ea, b, eb)) {
            if (hasSolidHit(a)) a->flags |= kWorkCarrying;
            b->flags |= kWorkStanding;
            a->position.y += bBot + 0.01f - aTop;
        }
    } else if (aBot < bTop && bBot < aTop && 0.6f * aBot + 0.4f * aTop < bTop) {
        recordHit(a, ea, b, eb);
        setSide(a, b);
        // p is negative by the overlap. Radii 3 and 2 at distance 4 give p = -1, and the body
        // moves out by half of 0.9, or 0.45. Repeated passes settle at an overlap of about 0.1,
        // which keeps the contact.
        const float p = std::sqrt(q) - rA - rB;
        if (p < 0.0f) {
            const Vec3 n = flatNormal(sub(cA, cB));
            setPushDirectionXZ(a, n);
            if (IsPushAllowed(a, ea, b, eb)) {
                a->position.x += 0.5f * (-p - 0.1f) * n.x;
                a->position.z += 0.5f * (-p - 0.1f) * n.z;
            }
        }
    }
}

void TestBodyOrientedCylinder(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb) {
    const float hb = ea->b, foot = ea->c;
    const Vec3 cA = CollisionEntryWorldCentre(a, ea), cB = CollisionEntryWorldCentre(b, eb);
    const Vec3 u = CollisionEntryAxis(b, eb);
    // The axis is lengthened by the body's half-height, so the body can be tested by its centre
    // alone.
    const float len = eb->b + hb;
    const Vec3 p1 = add(cB, mul(u, len)), p2 = sub(cB, mul(u, len));
    const Vec3 q = nearestOnLine(cA, p2, u);
    const float dist = length(sub(cA, q)), r = ea->a + eb->a;
    // The dot product is negative when q lies between p1 and p2, so a body beyond either end is no
    // contact.
    if (!(dist < r) || !(dot(sub(p1, q), sub(p2, q)) < 0.0f)) return;
    recordHit(a, ea, b, eb);
    b->collision->flags |= kCollisionSide;
    const float fromCentre = lengthSq(sub(cB, q));
    // Nearest points more than 3 short of the lengthened ends count as the side; closer to an end
    // they count as the cap.
    if (fromCentre < (len - 3.0f) * (len - 3.0f)) {
        const Vec3 n = normal3(sub(cA, q));
        // Overlap less 0.1: radii summing to 5 at distance 4 give 0.9. Each body that may be
        // pushed moves by the whole amount, in opposite directions.
        const float s = r - dist - 0.1f;
        if (IsPushAllowed(a, ea, b, eb)) a->position = add(a->position, mul(n, s));
        if (IsPushAllowed(b, eb, a, ea)) b->position = sub(b->position, mul(n, s));
        return;
    }
    if (!(dist < foot + eb->a)) return;
    const Vec3 v = normal3(sub(q, cB));
    // An end counts as ground if its outward axis is within about 49 degrees of straight up
    // (cosine 0.65).
    if (v.y > 0.65f) {
        a->flags |= kWorkStanding;
        b->flags |= kWorkCarrying;
        setCarrier(a, ea, b, eb);
    }
    // What is left to the end of the lengthened axis: with len 12 and q 10 from the centre, the
    // body moves 2 outward along the axis.
    const float k = len - std::sqrt(fromCentre);
    if (IsPushAllowed(a, ea, b, eb)) {
        a->position = add(a->position, mul(v, k));
        a->flags &= static_cast<uint16_t>(~kWorkHit);
    }
}

void TestBodyBox(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb) {
    const float rA = ea->a, hb = ea->b, foot = ea->c;
    const Vec3 cB = CollisionEntryWorldCentre(b, eb);
    const float bTop = cB.y + eb->b, bBot = cB.y - eb->b;
    const int32_t yaw = eb->rotation[1] + b->rotation.y;
    const Sweep sweep = makeSweep(a, hb);
    // The first sweep point that touches decides the contact and ends the test, so top, underside
    // and side are judged where the body met the box.
    for (int32_t k = 0; k < sweep.count; ++k) {
        const Vec3 p = sweep.point(k);
        const float top = p.y + hb, bot = p.y - hb;
        // The band of 4 is deeper than an uncapped step of 2.5, so a body falling onto the box has
        // a sweep point inside it and is not taken for a side contact.
        if (bot < bTop && bTop - kStandBand < bot && insideRect(p, cB, yaw, eb->a + foot, eb->c + foot)) {
            recordHit(a, ea, b, eb);
            b->flags |= kWorkCarrying;
            setCarrier(a, ea, b, eb);
            if (IsPushAllowed(a, ea, b, eb)) {
                // Set outright, not added, because the contact may lie at an earlier sweep point
                // while position is already further along.
                a->position.y = bTop - 0.01f;
                clearTilt(a);
                a->flags = static_cast<uint16_t>((a->flags & ~kWorkHit) | kWorkStanding);
            }
            writeHistory(a);
            return;
        }
        // The underside and the sides use the full body radius, while standing above used the foot
        // radius.
        if (!insideRect(p, cB, yaw, eb->a + rA, eb->c + rA)) continue;
        if (bBot < top && top < bBot + kBumpBand) {
            recordHit(a, ea, b, eb);
            b->flags |= kWorkStanding;
            setBumped(a, b);
            if (IsPushAllowed(a, ea, b, eb)) {
                // position is at the feet, so the whole column is subtracted: an underside at 20
                // with hb 5 gives 10.01, which puts the head 0.01 into the box.
                a->position.y = bBot + 0.01f - 2.0f * hb;
                a->flags = static_cast<uint16_t>((a->flags & ~kWorkHit) | kWorkCarrying);
            }
            writeHistory(a);
            return;
        }
        if (bTop - kStandBand > bot && bBot < top) {
            recordHit(a, ea, b, eb);
            setSide(a, b);
            if (IsPushAllowed(a, ea, b, eb)) boxSidePush(a, rA, b, eb, p, cB);
            writeHistory(a);
            return;
        }
    }
}

void TestBodyRolledBlock(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb) {
    const float rA = ea->a, hb = ea->b, foot = ea->c;
    float ha = eb->a, hh = eb->b;
    const float hc = eb->c;
    const int32_t yaw = entryYaw(b, eb);
    int32_t roll = eb->rotation[2] & 0xFFFF;
    // Fold the roll into +-45 degrees so that its tangent stays small.
    const int32_t r = (roll + 8192) & 0xFFFF;
    // Angles use 65536 for a full turn, so a quarter turn is 16384 and swaps width and height. A
    // roll of 20000 gives r = 28192: the sizes swap and roll becomes 3616, about 20 degrees. Rolls
    // just under a full turn wrap to a small r and stay as they are.
    if (r >= 16384 && r < 32768) {
        std::swap(ha, hh);
        roll -= 16384;
    } else if (r >= 32768 && r < 49152) {
        roll -= 32768;
    } else if (r >= 49152) {
        std::swap(ha, hh);
        roll -= 49152;
    }
    const Vec3 cB = CollisionEntryWorldCentre(b, eb);
    // e1 and e2 are the ends of the top edge, widened by the foot radius and then rolled.
    const Vec3 e1 = turnedAboutZ({-ha - foot, hh, 0.0f}, roll);
    const Vec3 e2 = turnedAboutZ({ha + foot, hh, 0.0f}, roll);
    const float t = kvTan(roll);
    auto topAt = [&](float x) { return (x - e1.x) * t + e1.y; };
    // The underside is the top line mirrored through the centre, so it passes through -e1 with the
    // same slope. For the same reason its x range runs from -e2.x to -e1.x.
    auto bottomAt = [&](float x) { return (e1.x + x) * t - e1.y; };
    const Sweep sweep = makeSweep(a, hb);
    for (int32_t k = 0; k < sweep.count; ++k) {
        const Vec3 l = turnedAboutY(sub(sweep.point(k), cB), -yaw);
        if (!(-(hc + rA) < l.z && l.z < hc + rA)) continue;
        const float bodyTop = l.y + hb, bodyBot = l.y - hb;
        const float top = topAt(l.x), bottom = bottomAt(l.x);
        // Standing needs the feet at most 3 below the sloping top at the body's own x, so the
        // height followed changes as the body walks along the slope.
        if (-(hc + foot) < l.z && l.z < hc + foot && e1.x < l.x && l.x < e2.x && top - 3.0f < bodyBot &&
            bodyBot <= top) {
            recordHit(a, ea, b, eb);
            b->flags |= kWorkCarrying;
            setCarrier(a, ea, b, eb);
            if (IsPushAllowed(a, ea, b, eb)) {
                a->flags &= static_cast<uint16_t>(~kWorkHit);
                clearTilt(a);
                a->position.y += top - bodyBot - 0.001f;
                if (isSolidKind(a) && FindHitWorkOfKind4(a)) a->flags |= kWorkStanding;
            }
            writeHistory(a);
            return;
        }
        if (-e2.x < l.x && l.x < -e1.x && bottom <= bodyTop && bodyTop <= bottom + 3.0f) {
            recordHit(a, ea, b, eb);
            b->flags |= kWorkStanding;
            setBumped(a, b);
            if (IsPushAllowed(a, ea, b, eb)) {
                // A body on the ground is not pressed down, as that would push it into the floor;
                // the contact is still recorded.
                if (!(a->flags & kWorkOnGround)) a->position.y += bottom - bodyTop;
                a->flags &= static_cast<uint16_t>(~kWorkHit);
                if (isSolidKind(a) && FindHitWorkOfKind4(a)) a->flags |= kWorkCarrying;
            }
            writeHistory(a);
            return;
        }
        // Undoing the roll as well gives upright faces for the side test. The height range is cut
        // by 2 below and 4 above, which leaves contacts near those faces to the checks above.
        const Vec3 lr = turnedAboutZ(l, -roll);
        if (!(-ha - rA < lr.x && lr.x < ha + rA && -hh - rA + 2.0f < lr.y && lr.y < hh + rA - 4.0f)) continue;
        recordHit(a, ea, b, eb);
        setSide(a, b);
        if (IsPushAllowed(a, ea, b, eb)) {
            const float a1 = ha + rA, c1 = hc + rA;
            // The same diagonal choice as in boxSidePush, but v is the displacement to the chosen
            // face instead of the new position.
            const float diff = a1 * lr.z - c1 * lr.x, sum = a1 * lr.z + c1 * lr.x;
            Vec3 v;
            if (diff > 0.0f && sum > 0.0f) v = {0.0f, 0.0f, 0.999f * c1 - lr.z};
            else if (diff > 0.0f) v = {-0.999f * a1 - lr.x, 0.0f, 0.0f};
            else if (sum >= 0.0f) v = {0.999f * a1 - lr.x, 0.0f, 0.0f};
            else v = {0.0f, 0.0f, -0.999f * c1 - lr.z};
            Matrix m;
            kvLoadIdentity(&m);
            if (roll & 0xFFFF) kvRotateZ(&m, roll);
            if (yaw & 0xFFFF) kvRotateY(&m, yaw);
            Vec3 vw;
            kvTransformPoint(&m, &v, &vw);
            // Moves by 0.3 of the way per pass, so the body eases out of the block over several
            // passes. Height changes only off the ground.
            a->position.x += 0.3f * vw.x;
            if (!(a->flags & kWorkOnGround)) a->position.y += 0.3f * vw.y;
            a->position.z += 0.3f * vw.z;
            const float vl = length(vw);
            if (vl > 0.0f) a->collision->pushDirection = mul(vw, 1.0f / vl);
        }
        writeHistory(a);
        return;
    }
}

namespace {

// What a contact asks for; TestBodyAxisBox applies it at the end. Top and underside contacts leave
// direction at its default, and that value is then copied to pushDirection.
struct AxisBoxStep {
    Vec3 displacement{};
    Vec3 direction{0.0f, 0.0f, 100.0f};
    bool apply = false;
};

// Side contact with an axis-aligned box: either the body was already inside
// the widened footprint (push out through the face it came in by), or its
// path from the last pass crossed one or more faces.
void axisBoxSide(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb, Vec3 cur, Vec3 pr,
                 AxisBoxStep& step) {
    const float x1 = eb->a + ea->a, z1 = eb->c + ea->a;
    const bool keepPath = eb->flags & kEntryAxisBoxReturn;
    auto inside = [&](Vec3 v) { return -x1 < v.x && v.x < x1 && -z1 < v.z && v.z < z1; };
    if (inside(pr)) {
        if (!inside(cur)) return;
        recordHit(a, ea, b, eb);
        setSide(a, b);
        // With keepPath the body goes back to its earlier position on the axes the switch does not
        // set. Without it those axes keep their new values, so the body slides along the face.
        Vec3 d = keepPath ? sub(pr, cur) : Vec3{0.0f, 0.0f, 0.0f};
        switch (ChooseBoxSide(pr.x, pr.z, x1, z1)) {
        case 0: d.x = -x1 + 0.001f - cur.x; step.direction = {-1.0f, 0.0f, 0.0f}; break;
        case 1: d.x = x1 - 0.001f - cur.x; step.direction = {1.0f, 0.0f, 0.0f}; break;
        case 2: d.z = -z1 + 0.001f - cur.z; step.direction = {0.0f, 0.0f, -1.0f}; break;
        default: d.z = z1 - 0.001f - cur.z; step.direction = {0.0f, 0.0f, 1.0f}; break;
        }
        step.displacement = d;
        step.apply = true;
        return;
    }
    const Vec3 mv = sub(cur, pr);
    auto cross = [&](float face, float sign, bool alongX) {
        const float pa = alongX ? pr.x : pr.z, ma = alongX ? mv.x : mv.z;
        // Share of the path at which the face is met; the callers make sure ma is not 0. For a
        // face at -5 and a path from -8 to -2, f is 0.5 and the body is put at -4.999, just
        // inside.
        const float f = (face - pa) / ma;
        const float other = alongX ? pr.z + mv.z * f : pr.x + mv.x * f;
        const float limit = alongX ? z1 : x1;
        // The path meets the plane of the face, but it is a contact only if the other coordinate
        // is within the face there.
        if (!(-limit <= other && other <= limit)) return;
        recordHit(a, ea, b, eb);
        setSide(a, b);
        Vec3 d{0.0f, 0.0f, 0.0f};
        if (keepPath) d = sub(add(pr, mul(mv, f)), cur);
        const float target = face - sign * 0.001f;
        if (alongX) {
            d.x = target - cur.x;
            step.direction = {sign, 0.0f, 0.0f};
        } else {
            d.z = target - cur.z;
            step.direction = {0.0f, 0.0f, sign};
        }
        step.displacement = d;
        step.apply = true;
    };
    // cur is checked against the near face alone, so a path that goes right through the box and
    // out behind it is still caught.
    if (mv.x > 0.0f && pr.x <= -x1 && -x1 <= cur.x) cross(-x1, -1.0f, true);
    else if (mv.x < 0.0f && pr.x >= x1 && x1 >= cur.x) cross(x1, 1.0f, true);
    // A diagonal path can pass an x plane and a z plane; the limit check in cross tells which face
    // was really entered. At an exact corner the z result replaces the x one.
    if (mv.z > 0.0f && pr.z <= -z1 && -z1 <= cur.z) cross(-z1, -1.0f, false);
    else if (mv.z < 0.0f && pr.z >= z1 && z1 >= cur.z) cross(z1, 1.0f, false);
}

} // namespace

void TestBodyAxisBox(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb) {
    const float rA = ea->a, hb = ea->b, foot = ea->c;
    const float w1 = eb->a, h = eb->b, w2 = eb->c;
    const Vec3 centre = (eb->flags & kEntryWorldCentre) ? eb->centre : add(b->position, eb->centre);
    const bool player = a->collision && a->collision->kind == 0;
    // For other kinds than 0 the earlier position equals the present one, so their motion is zero
    // and a side contact needs them to be inside the box already.
    const Vec3 pre = player ? previousPosition(a) : a->position;
    const Vec3 lift{0.0f, hb, 0.0f};
    const Vec3 cur = sub(add(a->position, lift), centre), pr = sub(add(pre, lift), centre);
    const float bot = cur.y - hb, top = cur.y + hb, preBot = pr.y - hb;
    AxisBoxStep step;
    // Heights are relative to the box centre, so h is the top. The second case catches a fast
    // fall: the feet were above h - 0.1 last pass and the body has come down, however deep it is
    // now.
    if (bot < h && (0.6f * bot + 0.4f * top > h || (preBot > h - 0.1f && cur.y < pr.y))) {
        if (!(-(w1 + foot) < cur.x && cur.x < w1 + foot && -(w2 + foot) < cur.z && cur.z < w2 + foot)) return;
        recordHit(a, ea, b, eb);
        setCarrier(a, ea, b, eb);
        if (!IsPushAllowed(a, ea, b, eb)) return;
        if (hasSolidHit(a)) a->flags |= kWorkStanding;
        b->flags |= kWorkCarrying;
        step.displacement = {0.0f, h + hb - 0.001f - cur.y, 0.0f};
        step.apply = true;
    } else if (-h < top && top < -h + kBumpBand) {
        if (!(-(w1 + rA) < cur.x && cur.x < w1 + rA && -(w2 + rA) < cur.z && cur.z < w2 + rA)) return;
        recordHit(a, ea, b, eb);
        setBumped(a, b);
        if (IsPushAllowed(a, ea, b, eb)) {
            if (hasSolidHit(a)) a->flags |= kWorkCarrying;
            b->flags |= kWorkStanding;
        }
        step.displacement = {0.0f, -h - hb - cur.y, 0.0f};
        step.apply = true;
    } else if (top > -h && bot < h) {
        axisBoxSide(a, ea, b, eb, cur, pr, step);
    }
    // The underside case sets apply without regard to permission, so IsPushAllowed is asked here
    // before any displacement is used.
    if (!step.apply || !IsPushAllowed(a, ea, b, eb)) return;
    a->position = add(a->position, step.displacement);
    a->collision->pushDirection = step.direction;
    if (player) writeHistory(a);
}

void TestBodyWall(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb) {
    const float rA = ea->a, hb = ea->b;
    const float halfW = eb->a, halfH = eb->b;
    const int32_t yaw = entryYaw(b, eb);
    const Vec3 cB = CollisionEntryWorldCentre(b, eb);
    const Sweep sweep = makeSweep(a, hb);
    for (int32_t k = 0; k < sweep.count; ++k) {
        Vec3 l = turnedAboutY(sub(sweep.point(k), cB), -yaw);
        if (!(l.y + hb > -halfH && l.y - hb < halfH && l.x + rA > -halfW && l.x - rA < halfW)) continue;
        // Gap between the body's side and the wall plane at local z = 0. Bodies 0.2 or more behind
        // the plane, or 50 or more clear of it, are left alone, so the wall works from its +z
        // side.
        const float t = l.z - rA;
        const bool near = 0.0f <= t && t < 50.0f;
        const bool reached = t < 0.0f && l.z > -0.2f;
        if (!near && !reached) continue;
        // Within 50 the body drifts away by 6% of the distance left to that limit: with rA 3 and
        // l.z 13, 40 is left and l.z becomes 15.4. Once it overlaps the wall it is set 0.1 clear
        // instead.
        if (near) l.z += 0.06f * (rA + 50.0f - l.z);
        else l.z = rA + 0.1f;
        const Vec3 w = add(turnedAboutY(l, yaw), cB);
        a->position.x = w.x;
        a->position.z = w.z;
        // History is rewritten for a real contact but not for the drift.
        if (reached) writeHistory(a);
        return;
    }
}

void TestBodyKeepInsideRing(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb) {
    const Vec3 cB = CollisionEntryWorldCentre(b, eb);
    const Vec3 v{a->position.x - cB.x, 0.0f, a->position.z - cB.z};
    // How far the body's outer edge is past the ring, ignoring height. Ring 20, body 2 and
    // distance 19 give p = 1, and the body moves 0.77 inward. At p of 0 or less it is left alone.
    const float p = length(v) + ea->a - eb->a;
    if (!(p > 0.0f)) return;
    const Vec3 n = flatNormal(v);
    a->position.x += 0.7f * (-p - 0.1f) * n.x;
    a->position.z += 0.7f * (-p - 0.1f) * n.z;
}
