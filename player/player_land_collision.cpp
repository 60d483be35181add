/*
 * Moves a player through the land for one frame by sweeping a sphere of his body against the
 * nearby ground entries and sorting the hits into ground and wall. PlayerGroundContact is the
 * outer step: it handles a bump into an object, then runs PlayerCollideMove in two acts and
 * PlayerLandCollision elsewhere. Both start with beginMove, whose first pass orders the entries,
 * and then sweep that list again to set position, tilt and surface state. PlayerCollideGround is a
 * separate move for climbing. The steps hand results on through the sweep record in PlayerWork,
 * which they overwrite, so their order matters.
 */
#include "player/player_land_collision.h"

#include <algorithm>
#include <cmath>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/gravity.h"
#include "player/land/ground_cache.h"
#include "player/land/land_math.h"
#include "player/land/probes.h"
#include "player/player_input.h"
#include "player/player_move_steps.h"
#include "player/player_slots.h"

using land::Add;
using land::Cross;
using land::Dot;
using land::Length;
using land::Scale;
using land::Sub;

// Raised by the first pass when a usable entry with the moving flag is listed, even if the sweep
// misses it. PlayerLandCollision clears it at its start and again during events; PlayerCollideMove
// leaves it alone.
int32_t MovingSurfaceContact;

namespace {

// In 65536ths of a turn, about 62 degrees between the player's up vector and the surface normal.
constexpr int32_t kSteepAngle = 0x2C00;
// An entry with either bit is swept for Q702 and skipped for the other characters.
constexpr uint32_t kLandWaterLike = 0x400002;
// Either bit makes PlayerLandCollision handle a hit as a wall, however flat it is.
constexpr uint32_t kLandNeverGround = 0x40 | 0x200000;
// Ends a climb that meets such an entry, and keeps character 3 from getting the plain wall touch
// in HandlePlayerWallHit.
constexpr uint32_t kLandNoClimb = 0x201000;
constexpr uint32_t kLandTiltByAngles = 0x4 | 0x8 | 0x10 | 0x20000;
constexpr uint8_t kSensorClass = 12;
// From this forward speed a bump into a solid object stops him whatever the angle, as does an
// ordinary wall met on the ground.
constexpr float kCrashSpeed = 15.0f;

Vec3 gravity() { return {Gravity.x, Gravity.y, Gravity.z}; }
bool isZero(Vec3 v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
// A zero vector stays zero, so later dot products give 0 and isZero still works on the result.
Vec3 normalised(Vec3 v) {
    const float l = Length(v);
    return l > 0.0f ? Scale(v, 1.0f / l) : Vec3{0.0f, 0.0f, 0.0f};
}
int32_t angleBetween(Vec3 u, Vec3 v) { return AngleBetweenVectors(&u, &v, nullptr); }

// A vector of the player's frame in world coordinates: by its rotation, or in
// the frame of the surface it runs on.
Vec3 turnByPlayer(const TaskWork* tw, const PlayerWork* pw, Vec3 v) {
    // Reads last frame's bits because PlayerGroundContact has already cleared surfaceBits for the
    // new pass.
    if (pw->previousSurfaceBits & kSurfaceMoving)
        SurfaceFrameToWorld(&pw->surfaceUp, &v, tw->rotation.y);
    else
        SetupObjectMatrix(tw, &v);
    return v;
}

struct MoveFrame {
    Vec3 p0;   // position at the start of the move
    // Subtracted from a sphere centre to get back to the player's position.
    Vec3 c;    // body centre offset
    // The same offset after LowerPlayerSweepOffset has adjusted it; the sweep starts from here.
    Vec3 s;    // sweep position offset
};

// Up vector, angles, radius, offsets: the sweep set up for this frame's move.
void prepareSweep(TaskWork* tw, MotionWork* m, PlayerWork* pw, MoveFrame& f, bool surfaceFrame) {
    // The radius is half the body height, so the sphere centred at mid-height reaches down to the
    // feet: an upright player of height 10 gets radius 5 and centre offset (0, 5, 0).
    SphereSweepRecord* s = pw->sweep;
    const float h = pw->physics[PhysParam::BodyHeight];
    auto turnOf = [&](Vec3 v) {
        if (surfaceFrame) return turnByPlayer(tw, pw, v);
        SetupObjectMatrix(tw, &v);
        return v;
    };
    s->user = turnOf({0.0f, 1.0f, 0.0f});
    s->angleX = tw->rotation.x;
    s->angleZ = tw->rotation.z;
    s->radius = h * 0.5f;
    f.c = turnOf({0.0f, h * 0.5f, 0.0f});
    Vec3 lowered{0.0f, h * 0.5f, 0.0f};
    LowerPlayerSweepOffset(pw, m, s, &lowered);
    f.s = turnOf(lowered);
}

void moveFreely(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    // With nothing to hit, the whole velocity is applied and both ground references are dropped,
    // so he does not go on riding an object he has left.
    tw->position = Add(tw->position, PlayerMotion(m)->velocity);
    ApplyPlayerSurfaceParams(pw, tw, m, 0);
    pw->standingOn = nullptr;
    pw->groundNode = nullptr;
}

bool entrySkipped(const GroundListEntry& e, uint32_t character) {
    if ((e.flags & kLandWaterLike) && character != Character::Q702) return true;
    // Land without an owner is kept. A live owner's entry is kept while its work has the dynamic
    // collision flag.
    return e.owner && e.owner->work && !(e.owner->work->flags & kTaskDynamicCollision);
}

// First pass: sweeps every usable entry once, lets the wall passes shorten
// the move, and keeps the entries in order with the priority entry first
// (the one the ground was found on last goes last).
int buildWorkingList(TaskWork* tw, MotionWork* m, PlayerWork* pw, uint16_t groundFlags, bool tables,
                     const GroundListEntry** work, int capacity) {
    SphereSweepRecord* s = pw->sweep;
    const uint32_t character = PlayerCharacterOf(tw);
    const GroundListEntry* kept[kKeptGroundEntries];
    int keptCount = 0, priority = -1;
    const int n = GroundList.count;
    for (int i = 0; i < n && keptCount < capacity; ++i) {
        const GroundListEntry& e = GroundList.entries[i];
        if (entrySkipped(e, character)) continue;
        // The wall passes work on the sweep record itself, so a later entry meets the move as
        // earlier ones left it. beginMove restores position and move afterwards.
        if (SweepSphereAgainstGround(s, e.object)) {
            uint32_t r;
            if (groundFlags & kPlayerGroundAny)
                r = tables ? ResolvePlayerWallContactsB(s) : ResolvePlayerWallContactsA(s, m, pw, pw->previousSurfaceBits);
            else
                r = ResolvePlayerWallContactsC(s);
            // If several entries ask for priority, the last one gets it.
            if (r == 1) priority = keptCount;
        }
        if (!tables && (e.flags & kSurfaceMoving)) MovingSurfaceContact = 1;
        kept[keptCount++] = &e;
    }
    if (keptCount == 0) return 0;
    int w = 0;
    if (priority >= 0) work[w++] = kept[priority];
    // standingOn still holds last frame's object here, which is why beginMove clears it after this
    // call. If he stood on an object, entries A B C keep their order; otherwise they are taken as
    // C B A.
    const bool forward = pw->standingOn != nullptr;
    const GroundListEntry* last = nullptr;
    for (int k = 0; k < keptCount; ++k) {
        const int i = forward ? k : keptCount - 1 - k;
        if (i == priority) continue;
        // Placed last so that the ground he already stands on has the final say about his
        // position.
        if (!last && pw->groundNode && kept[i]->object == pw->groundNode) {
            last = kept[i];
            continue;
        }
        work[w++] = kept[i];
    }
    if (last) work[w++] = last;
    return w;
}

// Ground slows or stops a standing player so it does not creep on static
// ground; a slow player on a steep face is pushed off it.
void placeOnGround(TaskWork* tw, MotionWork*, PlayerWork* pw, const GroundListEntry* e, MoveFrame& f,
                   bool tables) {
    SphereSweepRecord* s = pw->sweep;
    const bool moving = !tables && (e->flags & kSurfaceMoving);
    // On a moving surface the slide keeps its direction but gets the full length of the move, so
    // the slope does not slow him.
    if (moving && !isZero(s->slide)) s->slide = Scale(normalised(s->slide), Length(s->move));
    Vec3 pos = Add(s->rest, s->slide);
    const Vec3 contact = SweepContactList.contacts[s->bestIndex % kSweepContactCount].contact;
    const float ul = Dot(s->user, s->user);
    // Drops the position onto the plane through the contact, square to his up vector: with up (0,
    // 1, 0) and the contact at y 12, a position at y 15 comes down to 12.
    if (ul > 0.0f) pos = Sub(pos, Scale(s->user, Dot(Sub(pos, contact), s->user) / ul));
    s->position = Add(pos, f.c);
    // The move is used up at this point. The callers add s->move again after their loop, and a
    // leftover would move him twice.
    s->move = {0.0f, 0.0f, 0.0f};
    if (e->owner) {
        pw->standingOn = e->owner;
        CarryPlayerOnObject(pw, tw, &f.c, &s->position);
    } else {
        pw->standingOn = nullptr;
    }
    const Vec3 q = Sub(s->position, f.c);
    const float step = Length(Sub(q, tw->position));
    const int32_t pushing = tables ? 0 : PlayerPushingFlag;
    const bool standing = !e->owner && pw->localSpeed.x == 0.0f && pw->localSpeed.z == 0.0f && step <= 1.0f;
    // On land without an owner, a player with no forward or sideways speed ignores steps of up to
    // 1; otherwise steps of up to 0.0001 are ignored. The pushing flag lifts both limits so that
    // the nudge from PlayerKeepPushContact gets through.
    if (!((standing && !pushing) || (step <= 0.0001f && !pushing))) tw->position = q;
}

void applyTilt(TaskWork* tw, PlayerWork* pw, const GroundListEntry* e, uint16_t prevTaskFlags, bool tables) {
    SphereSweepRecord* s = pw->sweep;
    const Vec3 n = s->orientedNormal;
    const PlayerMotionWork* mw = PlayerMotion(PlayerMotionWorks[PlayerSlotOf(tw) & 7]);
    // The body stays level on a moving surface; its orientation is carried by the surface frame
    // that turnByPlayer and rebuildAfterTilt use.
    if (!tables && (e->flags & kSurfaceMoving)) {
        tw->rotation.x = 0;
        tw->rotation.z = 0;
        return;
    }
    const int32_t oldX = s->angleX, oldZ = s->angleZ;
    if (!tables && !(e->flags & kLandTiltByAngles) && !(prevTaskFlags & kPlayerAttached)) {
        // The arcsines read the tilt straight from the normal: (0, 1, 0) gives 0 for both, and
        // (0.5, 0.866, 0) gives a z tilt of about -5461, or -30 degrees. The clamp keeps rounding
        // from pushing the input outside the arcsine's range.
        const int32_t a = land::RadiansToAngle(std::asin(std::clamp(n.z, -1.0f, 1.0f)));
        const int32_t b = land::RadiansToAngle(-std::asin(std::clamp(n.x, -1.0f, 1.0f)));
        // An arcsine cannot tell a ceiling from a floor, so one axis is flipped by half a turn:
        // the one that needs the smaller change from his present rotation.
        if (n.y < 0.0f) {
            if (AngleAbsDiff(tw->rotation.x, 0x8000 - a) < AngleAbsDiff(tw->rotation.z, 0x8000 - b)) {
                s->angleX = 0x8000 - a;
                s->angleZ = b;
            } else {
                s->angleX = a;
                s->angleZ = 0x8000 - b;
            }
        } else {
            s->angleX = a;
            s->angleZ = b;
        }
    } else {
        SurfaceNormalAngles(&n, &s->angleX, &s->angleZ);
    }
    // A standing player does not tip onto a steeper surface.
    const bool standing = mw && mw->velocity.x == 0.0f && mw->velocity.z == 0.0f && (prevTaskFlags & kPlayerOnGround);
    // With gravity (0, -1, 0), an upright body and a normal whose y is 0.9 compare as -1 <= -0.9,
    // so the old angles are kept.
    if (standing && Dot(gravity(), s->user) <= Dot(gravity(), n)) {
        s->angleX = oldX;
        s->angleZ = oldZ;
    }
    FollowSurfaceTilt(s, tw, pw);
}

// The up vector, angles and offsets follow the new tilt.
void rebuildAfterTilt(TaskWork* tw, MotionWork* m, PlayerWork* pw, const GroundListEntry* e, MoveFrame& f,
                      bool tables) {
    SphereSweepRecord* s = pw->sweep;
    const float h = pw->physics[PhysParam::BodyHeight];
    const bool moving = !tables && (e->flags & kSurfaceMoving);
    auto turnOf = [&](Vec3 v) {
        if (moving)
            SurfaceFrameToWorld(&s->orientedNormal, &v, tw->rotation.y);
        else
            SetupObjectMatrix(tw, &v);
        return v;
    };
    s->user = turnOf({0.0f, 1.0f, 0.0f});
    // Takes the rotation FollowSurfaceTilt really reached, which can lag behind the surface's own
    // angles.
    s->angleX = tw->rotation.x;
    s->angleZ = tw->rotation.z;
    f.c = turnOf({0.0f, h * 0.5f, 0.0f});
    Vec3 lowered{0.0f, h * 0.5f, 0.0f};
    LowerPlayerSweepOffset(pw, m, s, &lowered);
    f.s = turnOf(lowered);
}

// No ground this frame: a slow walker stops at the edge instead of walking off.
int32_t finishInAir(TaskWork* tw, MotionWork* m, PlayerWork* pw, int32_t result) {
    PlayerMotionWork* mw = PlayerMotion(m);
    const uint16_t prev = pw->previousTaskFlags;
    int32_t angle;
    float strength = 0.0f;
    const bool input = InputAllowedRule(tw, &angle, &strength);
    // Gentle means no input, or a stick at 0.9 or less while he has control. A full push on the
    // stick carries him over the edge.
    const bool gentle = !input || (strength <= 0.9f && pw->noControlFrames == 0);
    if ((prev & kPlayerOnGround) && !(prev & kPlayerAutoMove) && gentle && pw->localSpeed.y <= 0.0f &&
        pw->localSpeed.x <= pw->physics[PhysParam::SpeedThreshold10] && !(pw->previousSurfaceBits & 0x1C) &&
        pw->upHeight > 0.7f) {
        // Steps back by half the velocity and cancels it, so he stays near the edge he was about
        // to leave.
        tw->position = Sub(tw->position, Scale(mw->velocity, 0.5f));
        mw->velocity = {0.0f, 0.0f, 0.0f};
    } else {
        // Adds what the wall hits have left of the move, not the original velocity.
        tw->position = Add(tw->position, pw->sweep->move);
    }
    ApplyPlayerSurfaceParams(pw, tw, m, 0);
    return result;
}

// The start of a land collision: the sweep set up, the entries near the move
// gathered and ordered, the sweep reset for the second pass. With nothing to
// collide with the player moves freely and 0 comes back.
int beginMove(TaskWork* tw, MotionWork* m, PlayerWork* pw, MoveFrame& f, bool tables, const GroundListEntry** work,
              int capacity) {
    SphereSweepRecord* s = pw->sweep;
    const Vec3 velocity = PlayerMotion(m)->velocity;
    // Saved before the ground flag is cleared, so that the pass can compare the ground he had with
    // the ground it finds.
    pw->previousTaskFlags = tw->flags;
    tw->flags &= ~kPlayerOnGround;
    prepareSweep(tw, m, pw, f, !tables);
    s->position = Add(tw->position, f.s);
    s->move = velocity;
    if (!tables) MovingSurfaceContact = 0;
    // The list is gathered for the sweep as it stands, so position, move and radius have to be set
    // first.
    ListGroundForCollision(s);
    const int count = GroundList.count ? buildWorkingList(tw, m, pw, pw->previousTaskFlags, tables, work, capacity) : 0;
    if (count == 0) {
        moveFreely(tw, m, pw);
        return 0;
    }
    if (!tables && IsEventRunning()) MovingSurfaceContact = 0;
    s->position = Add(tw->position, f.s);
    s->move = velocity;
    pw->standingOn = nullptr;
    return count;
}

// A stop overrides anything found before it; otherwise the first result other than 0 stays.
int32_t combine(int32_t result, int32_t k) {
    if (k == 0) return result;
    if (k == kMoveStopped) return kMoveStopped;
    return result == 0 ? k : result;
}

// The object bump of a player pushed back by a solid object.
int32_t bumpIntoObject(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    // Returns -9 when there is no bump to handle. That differs from kMoveNothing, so
    // PlayerGroundContact knows it may still look for a sensor.
    PlayerMotionWork* mw = PlayerMotion(m);
    CollisionInfo* r = tw->collision;
    if (!r || !(r->flags & kCollisionPushed) || !(r->flags & kCollisionSide) || (tw->flags & kPlayerDamaged)) return -9;
    if (!r->lastOther || !r->lastOther->entries || r->lastOtherEntry < 0 ||
        r->lastOtherEntry >= r->lastOther->entryCount)
        return -9;
    const CollisionEntry& hit = r->lastOther->entries[r->lastOtherEntry];
    if (!(hit.push & 0x07)) return -9;
    const Vec3 v = mw->velocity;
    float nn[3] = {0.0f, 0.0f, 0.0f};
    GetLastHitNormal(tw, nn);
    pw->bumpNormal = {nn[0], nn[1], nn[2]};
    const Vec3 n = normalised(pw->bumpNormal), vn = normalised(v);
    // Cosine between the normal and his movement: -1 is head-on, 0 is along the surface, and above
    // 0 he is already leaving.
    const float d = Dot(n, vn);
    const float sx = pw->localSpeed.x;
    if (sx >= kCrashSpeed) {
        ClearObjectMotion(m, pw);
        return kMoveStopped;
    }
    // Fast and within about 11 degrees of head-on. The vertical speed is kept, so a jump or fall
    // goes on.
    if (sx >= pw->physics[PhysParam::WallStopSpeed] && d < -0.98f) {
        mw->velocity.x = 0.0f;
        mw->velocity.z = 0.0f;
        return kMoveStopped;
    }
    const bool sideBump = (r->flags & kCollisionPushed) && (r->flags & kCollisionSide) && !(tw->flags & kPlayerDamaged) &&
                          !(hit.flags & 0x2000);
    if (sx >= pw->physics[PhysParam::SpeedThreshold10] && d < 0.0f) {
        const CollisionEntry* own = r->entries && r->entryCount ? &r->entries[0] : nullptr;
        if ((hit.shape == 0 || hit.shape == 1) && own && hit.a > own->a &&
            (hit.damage & 0x03) <= ((own->damage >> 2) & 0x03)) {
            // Deflects him around a larger round object. With a level velocity and sizes 2 and 3
            // the ratio is 0.2, which gives a turn of about 78 degrees.
            const float ratio = std::sqrt(vn.x * vn.x + vn.z * vn.z) / (own->a + hit.a);
            int32_t a = land::RadiansToAngle(std::acos(std::clamp(ratio, -1.0f, 1.0f)));
            const int32_t hn = land::RadiansToAngle(-std::atan2(n.z, n.x));
            const int32_t hv = land::RadiansToAngle(std::atan2(vn.z, vn.x));
            // The sign tells which side he passes on; 0x10000 - a is the same turn the other way.
            if (AngleDiff(0x8000 - hn, hv) < 0) a = 0x10000 - a;
            const float c = kvCos(-a), s = kvSin(-a);
            // Velocity and yaw turn by the same angle, so he still faces the way he moves and his
            // speed is unchanged.
            mw->velocity = {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
            tw->rotation.y += a;
        } else if (hit.shape == 3 || hit.shape == 4) {
            if (sideBump) {
                mw->velocity.x = 0.0f;
                mw->velocity.z = 0.0f;
            } else {
                PlayerSlopeContactTurn(tw, m, pw);
            }
        }
        return kMoveTouched;
    }
    if (d < 0.0f) {
        // For an object class with the 0x400 bit the movement is set straight against the normal
        // at his forward speed, which keeps him squarely behind the object.
        if (GetObjectSurfaceClass(tw) & 0x400) {
            mw->velocity.x = -n.x * sx;
            mw->velocity.z = -n.z * sx;
        } else if (sideBump) {
            // Adding the normal bends the path away from the object: direction (0.8, 0, 0.6)
            // against normal (-1, 0, 0) becomes (-0.2, 0, 0.6), then is scaled to his forward
            // speed. An exact head-on bump cancels to zero and stops him.
            Vec3 sl{vn.x + n.x, 0.0f, vn.z + n.z};
            if (isZero(sl)) {
                mw->velocity.x = 0.0f;
                mw->velocity.z = 0.0f;
            } else {
                sl = normalised(sl);
                mw->velocity.x = sl.x * sx;
                mw->velocity.z = sl.z * sx;
            }
        } else {
            PlayerSlopeContactTurn(tw, m, pw);
        }
    }
    return kMoveTouched;
}

bool stoppedBySensor(TaskWork* tw, PlayerWork* pw) {
    const CollisionInfo* r = tw->collision;
    if (!r || !(r->flags & kCollisionHit) || !r->lastOther || !r->lastOther->owner || !r->lastOther->hitCount)
        return false;
    const TaskWork* owner = r->lastOther->owner->work;
    if (!owner || owner->spareByteA != kSensorClass || !(tw->flags & kPlayerOnGround)) return false;
    if (pw->localSpeed.y > 0.0f) return false;
    if (!(pw->localSpeed.x >= pw->physics[PhysParam::SpeedThreshold10] || (tw->flags & kPlayerStateBit)))
        return false;
    // 0x4000 minus the yaw puts his heading in the form the object's rotation uses. The two must
    // lie within 0x3000, or 67.5 degrees.
    return AngleAbsDiff(0x4000 - tw->rotation.y, owner->rotation.y) < 0x3000;
}

} // namespace

int32_t PlayerGroundContact(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    pw->bumpNormal = {0.0f, 0.0f, 0.0f};
    // Shifted before anything else, because turnByPlayer, ProbeGroundUnderContact and finishInAir
    // read the previous bits during this pass.
    pw->previousSurfaceBits = pw->surfaceBits;
    pw->surfaceBits = 0;
    // Comes before the land pass since it changes the velocity that pass moves him by.
    int32_t result = bumpIntoObject(tw, m, pw);
    if (result == -9) {
        result = kMoveNothing;
        if (stoppedBySensor(tw, pw)) {
            result = kMoveSensorStop;
            pw->localSpeed = {0.0f, 0.0f, 0.0f};
            if (m) PlayerMotion(m)->velocity = {0.0f, 0.0f, 0.0f};
        }
    }
    const bool held = tw->flags & kPlayerGroundHeld;
    const uint32_t la = GetLevelAct();
    const int32_t land = la == 0x0902 || la == 0x0903 ? PlayerCollideMove(tw, m, pw) : PlayerLandCollision(tw, m, pw);
    // The land pass runs whatever the bump gave, but its result counts only when the bump and the
    // sensor gave 0.
    if (result == 0) result = land;
    if (!held || (tw->flags & kPlayerOnGround)) return result;
    // The action holds the ground: stay on it and keep the feet down.
    Vec3 up{0.0f, 1.0f, 0.0f}, down{0.0f, -0.5f, 0.0f};
    SetupObjectMatrix(tw, &up);
    SetupObjectMatrix(tw, &down);
    pw->surfaceUp = up;
    // Upright he sinks 0.5 per call, and less the further he leans. Clearing the vertical velocity
    // below stops a fall from building up meanwhile.
    tw->position.y += down.y;
    PlayerMotion(m)->velocity.y = 0.0f;
    return result;
}

int32_t PlayerLandCollision(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    PlayerMotionWork* mw = PlayerMotion(m);
    SphereSweepRecord* s = pw->sweep;
    MoveFrame f{tw->position, {}, {}};
    // Read before beginMove overwrites it. prevFlags therefore comes from the pass before this
    // one, while prevGround below comes from the start of this pass.
    const uint16_t prevFlags = pw->previousTaskFlags;
    const GroundListEntry* work[kKeptGroundEntries];
    const int count = beginMove(tw, m, pw, f, false, work, kKeptGroundEntries);
    if (count == 0) return kMoveNothing;
    int32_t result = kMoveNothing;
    bool landed = false;
    ObjectNode* lastGroundNode = nullptr;
    const Vec3 g = gravity();
    const uint16_t prevGround = pw->previousTaskFlags & kPlayerGroundAny;

    for (int i = 0; i < count; ++i) {
        const GroundListEntry* e = work[i];
        // Swept again because the entries handled before this one have changed the sweep's
        // position and move.
        if (!SweepSphereAgainstGround(s, e->object)) continue;
        bool candidate = true, inFront = true, steep = false;
        // beginMove cleared the flag, so here an earlier entry of this pass has already given
        // ground. A second one is refused if reaching it takes more than a body height or leads
        // clearly against its normal.
        if ((tw->flags & kPlayerOnGround) && e->object != lastGroundNode) {
            Vec3 d = MovingSurfaceContact ? Sub(Add(s->contact, s->slide), tw->position)
                                          : Sub(Add(Sub(s->rest, f.c), s->slide), tw->position);
            const float l = Length(d);
            if (l > 0.0f) {
                d = Scale(d, 1.0f / l);
                if (Dot(d, s->orientedNormal) < -0.2f || l > pw->physics[PhysParam::BodyHeight])
                    candidate = false;
            }
        }
        if ((tw->flags & kPlayerGroundAny) && !(tw->flags & kPlayerAttached)) {
            Vec3 fv = Sub(Add(s->contact, s->slide), s->position);
            if (MovingSurfaceContact) fv.y = 0.0f;
            if (!isZero(fv)) {
                fv = normalised(fv);
                // His running direction, reversed when he moves backwards. A contact more than
                // about 114 degrees off it lies behind him and does not count as ground.
                Vec3 gv{pw->localSpeed.x < 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f};
                SetupObjectMatrix(tw, &gv);
                if (!(MovingSurfaceContact && std::fabs(gv.y) == 1.0f)) {
                    gv = normalised(gv);
                    if (Dot(fv, gv) < -0.4f) inFront = false;
                }
            }
        }
        int32_t a = angleBetween(s->user, s->orientedNormal);
        bool reprobed = false;
        // The first contact may show a steeper face than the ground under him, so the probe sweeps
        // again and the angle is measured anew. steep records that the probe has run, which keeps
        // the check below from repeating it.
        if (a > kSteepAngle) {
            reprobed = ProbeGroundUnderContact(s, tw, e) != 0;
            a = angleBetween(s->user, s->orientedNormal);
            steep = true;
        }
        (void)reprobed;
        const Vec3 n = s->orientedNormal;
        const bool movingEntry = e->flags & kSurfaceMoving;
        bool ground = false;
        if (!(tw->flags & kPlayerGroundHeld) && !(e->flags & kLandNeverGround)) {
            // Three ways to be ground: a gentle enough slope, a surface facing against gravity
            // more than his own up vector does, or a moving surface. With gravity (0, -1, 0), a
            // normal y of 0.9 beats an up vector y of 0.7.
            ground = (a <= kSteepAngle && candidate && inFront) || Dot(g, n) < Dot(g, s->user) ||
                     (movingEntry && candidate && inFront);
            if (ground) {
                // The tests that follow take the ground back: he has just left the ground, the
                // surface faces down while he is in the air, the probe finds nothing, he moves
                // quickly away from the surface, or he is rising from the ground.
                const Vec3 vn = normalised(mw->velocity);
                if ((prevFlags & kPlayerGroundAny) && !prevGround) ground = false;
                else if (Dot(g, n) > 0.0f && !prevGround) ground = false;
                else if (!steep && !ProbeGroundUnderContact(s, tw, e)) ground = false;
                else if (PlayerCharacterOf(tw) == 7 && tw->mode == 0x30) ground = false;
                else if (Length(mw->velocity) >= pw->physics[PhysParam::SpeedThreshold10] && !movingEntry &&
                         Dot(vn, n) > 0.52f)
                    ground = false;
                else if (pw->localSpeed.y > 0.0f && prevGround) ground = false;
            }
        }
        if (!ground) {
            result = HandlePlayerWallHit(s, tw, pw, m, &f.p0, &f.c, result, e->flags);
            continue;
        }
        lastGroundNode = e->object;
        landed = true;
        result = combine(result, ResolvePlayerWallContactsD(s, m, pw, tw, e->flags));
        applyTilt(tw, pw, e, pw->previousTaskFlags, false);
        // Skipped after a wall result, so the offsets used for placing him are then still those
        // from before the tilt.
        if (result == 0) rebuildAfterTilt(tw, m, pw, e, f, false);
        mw->tiltX = s->angleX;
        mw->tiltZ = s->angleZ;
        pw->surfaceUp = s->orientedNormal;
        placeOnGround(tw, m, pw, e, f, false);
        // A slow player on ground that is too steep is placed but not marked as grounded. With
        // unit gravity pointing straight down, -0.34 allows a lean of about 70 degrees.
        if (std::fabs(pw->localSpeed.x) >= 1.85f || Dot(g, s->user) < -0.34f || movingEntry) {
            tw->flags |= kPlayerOnGround;
            ApplyPlayerSurfaceParams(pw, tw, m, e->flags);
        } else {
            ApplyPlayerSurfaceParams(pw, tw, m, 0);
            if (pw->localSpeed.x > 0.0f) AddPlayerPushVector(tw, s, m);
        }
    }
    if (landed) {
        pw->groundNode = lastGroundNode;
        // Placing him on ground left no move, so this adds something when a wall hit came after it
        // and left its slide.
        tw->position = Add(tw->position, s->move);
        return result;
    }
    return finishInAir(tw, m, pw, result);
}

// Confirms ground with a second, usually differently sized sweep of the same entry. On 1 the sweep
// record holds the new contact with its old radius and move; on 0 it is restored completely, so
// callers can go on with the first contact.
int32_t ProbeGroundUnderContact(SphereSweepRecord* s, TaskWork* tw, const GroundListEntry* e) {
    PlayerWork* pw = PlayerWorks[PlayerSlotOf(tw) & 7];
    MotionWork* m = PlayerMotionWorks[PlayerSlotOf(tw) & 7];
    if (!pw || !m) return 0;
    const SphereSweepRecord saved = *s;
    const uint32_t character = PlayerCharacterOf(tw);
    const bool moving = MovingSurfaceContact != 0;
    const bool ryn = character == Character::Ryn && moving;
    const bool surfaceFrame = moving && !(tw->flags & kPlayerAttached);
    auto turnOf = [&](Vec3 v) {
        if (surfaceFrame)
            SurfaceFrameToWorld(&s->orientedNormal, &v, tw->rotation.y);
        else
            SetupObjectMatrix(tw, &v);
        return v;
    };
    Vec3 r{0.0f, ryn ? 5.2f : 4.0f, 0.0f};
    LowerPlayerSweepOffset(pw, m, s, &r);
    r = turnOf(r);
    const Vec3 sp = turnOf({0.0f, ryn ? 4.0f : s->radius, 0.0f});
    if (!moving || (tw->flags & kPlayerAttached)) {
        // Gub starts from the contact itself. The others start from the player's position, shifted
        // by the distance the sweep travelled before it came to rest.
        s->position = character == Character::Gub ? Add(s->contact, r)
                                                  : Add(Add(Sub(s->rest, s->position), tw->position), r);
    } else if (e->flags & kSurfaceMoving) {
        s->move = {0.0f, 0.0f, 0.0f};
        s->position = Add(Sub(Add(s->slide, s->rest), sp), r);
    } else {
        s->position = Add(Sub(s->rest, sp), r);
        if (angleBetween(s->user, s->orientedNormal) > 0x2BFF && Length(s->slide) >= 1.0f)
            s->move = Scale(normalised(s->slide), Length(s->move));
    }
    const float sx = pw->localSpeed.x;
    const float p9 = pw->physics[PhysParam::SpeedThreshold9], p13 = pw->physics[PhysParam::PathRideSpeed];
    float radius;
    // The probe grows with speed so that a fast runner keeps contact over bumps. With thresholds 2
    // and 6, a speed of 3 gives 4.1 + 0.25 = 4.35.
    if (sx >= p13 || (pw->previousSurfaceBits & kSurfaceMoving) || (pw->localSpeed.y <= 0.0f && (e->flags & kSurfaceMoving)))
        radius = 5.1f;
    else if (sx < p9)
        radius = 4.1f;
    else
        radius = 4.1f + (sx - p9) / (p13 - p9);
    if (character == Character::Gub) radius += 0.3f;
    s->radius = radius;
    const Vec3 g = gravity();
    if (SweepSphereAgainstGround(s, e->object)) {
        const Vec3 n = s->orientedNormal;
        // Still too steep, and no flatter than his own up vector: refused unless the surface is
        // moving.
        const bool steepAgain = angleBetween(s->user, n) > kSteepAngle && Dot(g, n) >= Dot(g, s->user);
        if (!(steepAgain && !(e->flags & kSurfaceMoving)) &&
            (Dot(g, n) <= 0.0f || (pw->previousTaskFlags & kPlayerGroundAny))) {
            s->radius = saved.radius;
            s->move = saved.move;
            return 1;
        }
    }
    *s = saved;
    return 0;
}

// d points back the way he came, so its angle to the normal is 0 for a head-on hit, 0x4000 when he
// grazes the wall, and more when he moves away from it.
int32_t HandlePlayerWallHit(SphereSweepRecord* s, TaskWork* tw, PlayerWork* pw, MotionWork* m, const Vec3* p0,
                            const Vec3* c, int32_t result, uint32_t landFlags) {
    const Vec3 n = s->orientedNormal;
    pw->bumpNormal = n;
    bool apply = true;
    Vec3 d;
    if (tw->flags & kPlayerOnGround) {
        // On the ground the direction is the distance already covered in this pass, reversed. If
        // he has not moved yet, the angle tests are skipped and he is set at the rest position
        // directly.
        d = Sub(*p0, tw->position);
        if (!isZero(d)) {
            Vec3 dn = normalised(d);
            const int32_t a = angleBetween(dn, n);
            if (landFlags & kSurfaceSpecialWall) {
                // Moving away from a special wall leaves him and the sweep untouched.
                if (a > 0x4000) return result;
                result = kMoveTouched;
                AlignPlayerToContactSurface(s, &d, tw, pw);
            } else if (pw->localSpeed.x >= kCrashSpeed) {
                s->slide = {0.0f, 0.0f, 0.0f};
                pw->localSpeed = {0.0f, 0.0f, 0.0f};
                result = kMoveStopped;
            } else if (a <= 0x1000) {
                if (pw->localSpeed.x >= pw->physics[PhysParam::WallStopSpeed]) {
                    result = kMoveStopped;
                } else {
                    result = kMoveTouched;
                    AlignPlayerToContactSurface(s, &d, tw, pw);
                }
            } else if (a <= 0x4000) {
                result = kMoveTouched;
                AlignPlayerToContactSurface(s, &d, tw, pw);
            }
        }
    } else {
        // While pushing he may have almost no velocity, so the direction behind him stands in for
        // the way he came.
        if (PlayerPushingFlag) {
            d = {-1.0f, 0.0f, 0.0f};
            SetupObjectMatrix(tw, &d);
        } else {
            d = Scale(PlayerMotion(m)->velocity, -1.0f);
        }
        if (!isZero(d)) {
            Vec3 dn = normalised(d);
            const int32_t a = angleBetween(dn, n);
            if (landFlags & kSurfaceSpecialWall) {
                if (a > 0x4000) return result;
                result = kMoveTouched;
                AlignPlayerToContactSurface(s, &d, tw, pw);
            } else if (PlayerCharacterOf(tw) == 3 && a <= 0x3400 && !(landFlags & kLandNoClimb)) {
                result = kMoveTouched;
            } else if (a >= 0x4000) {
                return result;
            } else {
                AlignPlayerToContactSurface(s, &d, tw, pw);
            }
        }
    }
    if (apply) {
        // The sphere's rest position less the centre offset is where he stands. The slide becomes
        // the remaining move, which the next entries are swept with.
        s->position = s->rest;
        tw->position = Sub(s->rest, *c);
        s->move = s->slide;
    }
    return result;
}

// The simpler wall answer for PlayerCollideMove: it has no stop at high speed, and contacts at
// 0x4000 or more from head-on are ignored on the ground and in the air.
int32_t HandlePlayerWallHitTable(SphereSweepRecord* s, TaskWork* tw, PlayerWork* pw, MotionWork* m, const Vec3* p0,
                                 const Vec3* c, int32_t result, uint32_t landFlags) {
    const Vec3 n = s->orientedNormal;
    const Vec3 v = PlayerMotion(m)->velocity;
    pw->bumpNormal = n;
    Vec3 d;
    if (tw->flags & kPlayerOnGround) {
        d = Sub(*p0, tw->position);
        // He may not have moved yet in this pass, so the reversed velocity serves instead; with
        // neither there is no direction and the hit is dropped.
        if (isZero(d)) d = Scale(v, -1.0f);
        if (isZero(d)) return result;
        if (angleBetween(normalised(d), n) >= 0x4000) return result;
        result = kMoveTouched;
        AlignPlayerVelocityToSurface(s, &d, tw, pw);
    } else {
        d = Scale(v, -1.0f);
        if (!isZero(d)) {
            const int32_t a = angleBetween(normalised(d), n);
            if (a >= 0x4000) return result;
            // In the air an ordinary wall still turns him but is not reported as a touch.
            if (landFlags & kSurfaceSpecialWall) result = kMoveTouched;
            AlignPlayerVelocityToSurface(s, &d, tw, pw);
        }
    }
    s->position = s->rest;
    tw->position = Sub(s->rest, *c);
    s->move = s->slide;
    return result;
}

void FollowSurfaceTilt(SphereSweepRecord* s, TaskWork* tw, PlayerWork* pw) {
    const Vec3 g = gravity();
    // The new tilt is taken at once when the surface is flatter than his up vector, when he was
    // not on the ground, or when he was attached. Otherwise he leans into it step by step.
    if (Dot(g, s->orientedNormal) < Dot(g, s->user) || !(pw->previousTaskFlags & kPlayerOnGround) ||
        (pw->previousTaskFlags & kPlayerAttached)) {
        tw->rotation.x = s->angleX;
        tw->rotation.z = s->angleZ;
        return;
    }
    Vec3 n = s->orientedNormal;
    WorldVectorToPlayerFrame(tw, &n);
    // The normal seen from his own frame gives the whole angle still to turn, which the speed
    // bands below then limit.
    int32_t step = land::RadiansToAngle(std::atan2(std::sqrt(n.x * n.x + n.z * n.z), n.y)) & 0xFFFF;
    if (step > 0x8000) step = 0x10000 - step;
    if (!(tw->flags & kPlayerAttached)) {
        // The slowest band turns by a fixed 0x400 (about 5.6 degrees). The next ones cap the step
        // at 22.5, about 29.5 and 45 degrees, and from PathRideSpeed on there is no cap.
        const float sx = pw->localSpeed.x;
        if (sx < pw->physics[PhysParam::SpeedThreshold9])
            step = 0x400;
        else if (sx < pw->physics[PhysParam::SpeedThreshold10])
            step = std::min(step, 0x1000);
        else if (sx < pw->physics[PhysParam::SpeedThreshold11])
            step = std::min(step, 0x1500);
        else if (sx < pw->physics[PhysParam::PathRideSpeed])
            step = std::min(step, 0x2000);
    }
    tw->rotation.x = static_cast<int32_t>(AngleApproach(tw->rotation.x, s->angleX, step));
    tw->rotation.z = static_cast<int32_t>(AngleApproach(tw->rotation.z, s->angleZ, step));
}

int32_t PlayerCollideMove(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    PlayerMotionWork* mw = PlayerMotion(m);
    SphereSweepRecord* s = pw->sweep;
    MoveFrame f{tw->position, {}, {}};
    const uint16_t prevFlags = pw->previousTaskFlags;
    const GroundListEntry* work[kKeptTableEntries];
    const int count = beginMove(tw, m, pw, f, true, work, kKeptTableEntries);
    if (count == 0) return kMoveNothing;
    int32_t result = kMoveNothing;
    bool landed = false;
    ObjectNode* lastGroundNode = nullptr;
    const Vec3 g = gravity();
    const uint16_t prevGround = pw->previousTaskFlags & kPlayerGroundAny;
    const bool act3 = GetLevelAct() == 0x0903;
    // A slide cut into pieces restarts the pass; the restarts are bounded by
    // the move's length, and a hard cap keeps a degenerate table finite.
    int restarts = 0;
    for (int i = 0; i < count; ++i) {
        const GroundListEntry* e = work[i];
        if (!SweepSphereAgainstGround(s, e->object)) continue;
        const Vec3 n = s->orientedNormal;
        const int32_t a = angleBetween(s->user, n);
        // One true condition is enough to make it a wall. Special walls are accepted as ground in
        // act 3 alone, and there only when nearly level. The slope is judged from this single
        // sweep, without a second probe.
        bool wall = (tw->flags & kPlayerGroundHeld) || (e->flags & 0x40) ||
                    ((e->flags & kSurfaceSpecialWall) && !(act3 && n.y > 0.99f)) ||
                    (a > kSteepAngle && n.y <= s->user.y) || ((prevFlags & kPlayerGroundAny) && !prevGround) ||
                    (Dot(g, n) > 0.0f && !prevGround) || (pw->localSpeed.y > 0.0f && prevGround);
        if (wall) {
            result = HandlePlayerWallHitTable(s, tw, pw, m, &f.p0, &f.c, result, e->flags);
            continue;
        }
        landed = true;
        lastGroundNode = e->object;
        result = combine(result, ResolvePlayerWallContactsE(s, m, pw));
        applyTilt(tw, pw, e, pw->previousTaskFlags, true);
        if (result == 0) rebuildAfterTilt(tw, m, pw, e, f, true);
        mw->tiltX = s->angleX;
        mw->tiltZ = s->angleZ;
        pw->surfaceUp = s->orientedNormal;
        const float slideLength = Length(s->slide);
        bool restart = false;
        Vec3 remaining{0.0f, 0.0f, 0.0f};
        // Long slides are taken in pieces of 4.1 so that he does not skip over land in between:
        // with slide and move both 10, the first piece leaves 5.9.
        if (slideLength > 4.1f) {
            const Vec3 u = Scale(s->slide, 1.0f / slideLength);
            remaining = Scale(u, Length(s->move) - 4.1f);
            s->slide = Scale(u, 4.1f);
            // Sends this entry to the back so that the others are tried first after the restart.
            std::swap(work[i], work[count - 1]);
            restart = ++restarts < 64;
        }
        placeOnGround(tw, m, pw, e, f, true);
        // Has to follow placeOnGround, which sets the move to zero.
        s->move = remaining;
        tw->flags |= kPlayerOnGround;
        ApplyPlayerSurfaceParams(pw, tw, m, e->flags);
        // The loop's increment brings the index back to 0.
        if (restart) i = -1;
    }
    if (landed) {
        pw->groundNode = lastGroundNode;
        tw->position = Add(tw->position, s->move);
        return result;
    }
    return finishInAir(tw, m, pw, result);
}

namespace {

// Pushed aside by a solid object on its side this pass: the move into it is
// cancelled; the result says whether it only touched or stopped him.
int32_t pushedAsideResult(TaskWork* tw, PlayerMotionWork* mw, const PlayerWork* pw) {
    // Works like a simplified bumpIntoObject for the climb: the vertical speed is kept, so he can
    // still move up or down the wall. The result is reported even when his velocity leads away
    // from the object and nothing is cancelled.
    const CollisionInfo* r = tw->collision;
    if (!(r && (r->flags & kCollisionPushed) && (r->flags & kCollisionSide) && !(tw->flags & kPlayerDamaged) &&
          r->lastOther && r->lastOther->entries && r->lastOtherEntry >= 0 &&
          r->lastOtherEntry < r->lastOther->entryCount && (r->lastOther->entries[r->lastOtherEntry].push & 0x07)))
        return kMoveNothing;
    float nn[3] = {0.0f, 0.0f, 0.0f};
    GetLastHitNormal(tw, nn);
    if (Dot({nn[0], nn[1], nn[2]}, normalised(mw->velocity)) < 0.0f) {
        mw->velocity.x = 0.0f;
        mw->velocity.z = 0.0f;
    }
    return pw->localSpeed.x < pw->physics[PhysParam::SpeedThreshold10] ? kMoveTouched : kMoveStopped;
}

// A ceiling or an overhang over the climb (nudging him off it without
// stick input), or ground he may not climb.
bool climbBlocked(TaskWork* tw, SphereSweepRecord* s, const Vec3& u, int n) {
    for (int i = 0; i < n; ++i) {
        const GroundListEntry& e = GroundList.entries[i];
        if (!SweepSphereAgainstGround(s, e.object)) continue;
        if (e.flags & kLandNoClimb) return true;
        for (int k = 0; k < SweepContactList.count; ++k) {
            const Vec3 on = SweepContactList.contacts[k].orientedNormal;
            // A normal y below -0.86 is a ceiling. Otherwise the contact blocks when it is no
            // floor (more than about 31 degrees from level) and lies 75 degrees or more from the
            // climb's up direction.
            if (on.y < -0.86f || (on.y < 0.86f && Dot(on, u) <= 0.259f)) {
                if (!InputAllowedRule(tw, nullptr, nullptr)) tw->position = Add(tw->position, Scale(on, 0.5f));
                return true;
            }
        }
    }
    return false;
}

// A floor met by the sweep from where the sweep record stands: its normal
// height is kept with the climb's up direction.
bool floorReached(SphereSweepRecord* s, const Vec3& u, int n) {
    for (int i = 0; i < n; ++i) {
        if (!SweepSphereAgainstGround(s, GroundList.entries[i].object)) continue;
        for (int k = 0; k < SweepContactList.count; ++k) {
            const Vec3 on = SweepContactList.contacts[k].orientedNormal;
            if (on.y >= 0.86f) {
                // Mixes the climb's x and z with the floor's y, so the result is not a unit vector
                // in general. The record's normal is set here only when a floor is found.
                s->orientedNormal = {u.x, on.y, u.z};
                return true;
            }
        }
    }
    return false;
}

// The wall to climb: the highest contact along the up direction, or null.
const GroundListEntry* chooseClimbWall(SphereSweepRecord* s, const Vec3& u, int n, SweepContact* chosen) {
    const GroundListEntry* wallEntry = nullptr;
    for (int i = 0; i < n; ++i) {
        const GroundListEntry& e = GroundList.entries[i];
        if ((e.flags & kLandNoClimb) || !SweepSphereAgainstGround(s, e.object)) continue;
        for (int k = 0; k < SweepContactList.count; ++k) {
            const SweepContact& c = SweepContactList.contacts[k];
            const Vec3 on = c.orientedNormal;
            // Keeps contacts that are neither ceilings nor flatter than about 45 degrees, and
            // whose normal is within 75 degrees of his up direction.
            if (on.y < -0.86f || on.y > 0.71f || Dot(on, u) <= 0.259f) continue;
            bool take = !wallEntry;
            if (!take) {
                // A contact further along the up direction replaces the chosen one. When both are
                // at the same point, the normal that differs more from the up direction wins.
                const Vec3 off = Sub(c.contact, chosen->contact);
                if (Length(off) >= 0.0001f)
                    take = Dot(off, u) >= 0.0f;
                else
                    take = land::LengthSq(Sub(u, on)) > land::LengthSq(Sub(u, chosen->orientedNormal));
            }
            if (take) {
                // The contact is copied because the next sweep refills the contact list; the entry
                // is kept as a pointer into GroundList.
                wallEntry = &e;
                *chosen = c;
            }
        }
    }
    return wallEntry;
}

// His yaw on a wall whose up direction is `up`, with the tilt (ax, az) it
// gives.
int32_t yawOnWall(const Vec3& up, int32_t ax, int32_t az) {
    Vec3 hdir;
    // Builds the direction within the wall that leads upwards, square to its normal: up (0.6, 0.8,
    // 0) gives (-0.6, 0.45, 0). A nearly vertical wall uses straight up, which also avoids
    // dividing by a tiny y.
    const float hh = up.x * up.x + up.z * up.z;
    if (up.y * up.y < 0.0001f) hdir = {0.0f, 1.0f, 0.0f};
    else if (up.y > 0.0f) hdir = {-up.x, hh / up.y, -up.z};
    else hdir = {up.x, -hh / up.y, up.z};
    hdir = normalised(hdir);
    Matrix mz;
    kvLoadIdentity(&mz);
    if (az) kvRotateZ(&mz, az);
    if (ax) kvRotateX(&mz, ax);
    // His forward direction with the tilt applied and no yaw; the yaw is the angle from here to
    // the upward direction.
    const Vec3 fdir = land::TransformVector(mz, {1.0f, 0.0f, 0.0f});
    const Vec3 fh = Cross(fdir, hdir);
    // Parallel directions leave no usable cross product, so the answer is no turn or half a turn.
    if (Length(fh) < 0.01f) return Dot(fdir, hdir) > 0.0f ? 0 : 0x8000;
    const int32_t yaw = land::RadiansToAngle(std::acos(std::clamp(Dot(fdir, hdir), -1.0f, 1.0f)));
    // An arccosine has no sign; the side on which the cross product lies supplies it.
    return Dot(up, normalised(fh)) < 0.0f ? -yaw : yaw;
}

// Holds him on the chosen wall: turned to it, at the contact's rest
// position carried by the wall's object, standing on it.
void holdOnWall(TaskWork* tw, PlayerMotionWork* mw, PlayerWork* pw, SphereSweepRecord* s, const Vec3& u,
                const GroundListEntry* wallEntry, const SweepContact& chosen) {
    // Averages the contact's normal with his present up direction, so he turns onto a new wall
    // over several frames. Opposite directions cancel to zero, and the x axis stands in for them.
    Vec3 up = normalised(Scale(Add(chosen.orientedNormal, u), 0.5f));
    if (isZero(up)) up = {1.0f, 0.0f, 0.0f};
    int32_t ax, az;
    SurfaceNormalAngles(&up, &ax, &az);
    tw->rotation.x = ax;
    tw->rotation.y = yawOnWall(up, ax, az);
    tw->rotation.z = az;
    mw->tiltX = ax;
    mw->tiltZ = az;
    s->position = chosen.rest;
    if (wallEntry->owner && wallEntry->owner->extWork) {
        // The object keeps one carry record for slot 0 and one shared by the other slots. Its
        // rotation step goes into the body's rotation but not into tiltX and tiltZ, which keep the
        // wall's own angles.
        const PlayerCarryRecord& rec = wallEntry->owner->extWork->Carry(PlayerSlotOf(tw) ? 1 : 0);
        s->position = Add(s->position, rec.displacement);
        tw->rotation.x += rec.rotationStep[0];
        tw->rotation.y += rec.rotationStep[1];
        tw->rotation.z += rec.rotationStep[2];
    }
    pw->standingOn = wallEntry->owner;
    // Shifts of up to 0.3 are dropped and his speeds cleared, so he hangs still and does not
    // tremble on the wall.
    if (Length(Sub(s->position, tw->position)) <= 0.3f) {
        pw->localSpeed = {0.0f, 0.0f, 0.0f};
        mw->velocity = {0.0f, 0.0f, 0.0f};
    } else {
        tw->position = s->position;
    }
    s->move = {0.0f, 0.0f, 0.0f};
    tw->flags |= kPlayerOnGround;
    pw->groundNode = wallEntry->object;
}

} // namespace

int32_t PlayerCollideGround(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    PlayerMotionWork* mw = PlayerMotion(m);
    SphereSweepRecord* s = pw->sweep;
    if (pw->standingOn && pw->standingOn->extWork) {
        const PlayerCarryRecord& carry = pw->standingOn->extWork->Carry(PlayerSlotOf(tw) ? 1 : 0);
        // The carrying object moves him first, so the sweeps below start from where it has taken
        // him.
        tw->position = Add(tw->position, carry.displacement);
    }
    const int32_t result = pushedAsideResult(tw, mw, pw);
    // With the ground held he moves by the horizontal velocity alone, and the land is not tested.
    if (tw->flags & kPlayerGroundHeld) {
        tw->flags &= ~kPlayerGroundAny;
        tw->position = Add(tw->position, {mw->velocity.x, 0.0f, mw->velocity.z});
        return result;
    }
    // Of the steps below, only holdOnWall sets kPlayerOnGround again; after the other returns the
    // flag is clear, which shows that he no longer holds a wall.
    tw->flags &= ~kPlayerGroundAny;
    Vec3 u{0.0f, 1.0f, 0.0f};
    SetupObjectMatrix(tw, &u);
    const float h = pw->physics[PhysParam::BodyHeight];
    s->radius = h * 0.75f;
    s->angleX = tw->rotation.x;
    s->angleZ = tw->rotation.z;
    s->move = mw->velocity;
    s->position = Add(tw->position, mw->velocity);
    ListGroundForCollision(s);
    // The list was gathered around his moved position; the sphere is then raised by its radius
    // along the up direction for the ceiling test. The later sweeps use the same list from other
    // start points.
    s->position = Add(Add(tw->position, mw->velocity), Scale(u, s->radius));
    const int n = GroundList.count;
    // Returns before the velocity is added, so he stays where he is apart from the small nudge.
    if (climbBlocked(tw, s, u, n)) return result;
    // Climbing down onto a floor below, or up onto one above, ends the climb.
    if (mw->velocity.y < -0.01f) {
        // Looks half a body height lower and a little out from the wall: with up direction (1, 0,
        // 0) and height 10 the offset is (2.5, -5, 0).
        s->position = Add(Add(tw->position, mw->velocity), {u.x * h * 0.25f, (u.y * 0.25f - 0.5f) * h, u.z * h * 0.25f});
        if (floorReached(s, u, n)) return result;
    }
    s->position = Add(Add(tw->position, mw->velocity), Scale(u, 0.3f));
    SweepContact chosen{};
    // The wall is looked for after the floor below, so on the way down reaching the floor wins
    // over holding on.
    if (const GroundListEntry* wallEntry = chooseClimbWall(s, u, n, &chosen)) {
        holdOnWall(tw, mw, pw, s, u, wallEntry, chosen);
        return result;
    }
    if (mw->velocity.y > 0.01f) {
        // The mirror image of the check below him, above and past the top of the wall: up
        // direction (1, 0, 0) and height 10 give (-2.5, 5, 0).
        s->position = Add(Add(tw->position, mw->velocity), {-u.x * h * 0.25f, (u.y * 0.25f + 0.5f) * h, -u.z * h * 0.25f});
        // The answer is not needed: a floor found here leaves its normal in the sweep record, and
        // the climb ends either way.
        floorReached(s, u, n);
    }
    return result;
}
