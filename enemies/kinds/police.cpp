/*
 * Runs a hovering police car that guards a post, chases player 0 and goes back. EnemyPoliceExec
 * steps one mode, and the modes share a pipeline: choose a target, add suspension, steering and
 * throttle to police.force, then let PoliceDrive or PoliceDriveHome turn that sum into motion and
 * clear it. A force added after that point waits for the next step. The usual cycle is resting,
 * alerted, chasing, returning and resting again; damage leads to a short hit mode and the
 * explosion. The lift and alertLevel values, raised on alert and lowered at rest, set the ride
 * height and the strength of the lights.
 */
#include "enemies/kinds/police.h"

#include <cmath>

#include "characters/brakklod/brakklod.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/flow/main_loop.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "objects/range_out.h"
#include "characters/effects/flares.h"
#include "platform/kv/fog.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

EnemyPoliceModelSet EnemyPoliceModels;

namespace {

constexpr float kPoliceRangeSq = 490000.0f;
constexpr float kNoticeRangeSq = 40000.0f;      // 200 units
constexpr float kAtPostSq = 100.0f;             // 10 units
constexpr float kNearPostSq = 900.0f;           // 30 units
constexpr float kChaseGiveUpMargin = 300.0f;
constexpr int32_t kSirenSound = 107;
constexpr float kWheelFrames = 16.0f;           // without a motion

// The car's length runs along x, so the two capsules lie 4 units to either side of its middle,
// with a small sphere above them and a wider one around the whole.
const CollisionEntry kPoliceShapes[4] = {
    {0, kShapeCapsule, 0x17, 0x21, kEntryDamageable, {0.5f, 2.2f, -4.0f}, 4.5f, 6.5f, 0, 0, {0, 0, 0}},
    {0, kShapeCapsule, 0x17, 0x21, kEntryDamageable, {0.5f, 2.2f, 4.0f}, 4.5f, 6.5f, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x17, 0x21, kEntryDamageable, {0, 8.0f, 0}, 3.0f, 0, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0xC2, 0x2C, kEntryDamageable, {0, 5.0f, 0}, 12.0f, 0, 0, 0, {0, 0, 0}},
};

uint16_t& frameCounter(TaskWork* tw) { return tw->spareWord; }
// The second byte of objectWord. It is kept apart from the frame counter because the hit mode is
// entered without setMode.
uint8_t hitFrames(const TaskWork* tw) { return static_cast<uint8_t>(tw->objectWord >> 8); }
void setHitFrames(TaskWork* tw, uint8_t n) { tw->objectWord = (tw->objectWord & 0xFFFF00FFu) | (uint32_t{n} << 8); }
// The car has no sight: these three words hold its driving state.
int32_t& steerAngle(EnemyWork* ew) { return ew->viewAngle; }
// The squared horizontal speed from the last integrate call. The suspension reads it for extra
// lift, and integrate compares against it to tell speeding up from braking.
float& prevSpeedSq(EnemyWork* ew) { return ew->searchRangeSq; }
// Sets the size of the exhaust puffs; the push on the car is worked out separately in
// PoliceThrottle.
float& throttle(EnemyWork* ew) { return ew->nearRangeSq; }

int32_t approachAngle(int32_t from, int32_t to, int32_t step) { return static_cast<int32_t>(AngleApproach(from, to, step)); }
float approach(float from, float to, float step) { return from < to ? std::fmin(from + step, to) : std::fmax(from - step, to); }
float clampF(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The sprites keep their descriptions: one each, written before each spawn.
SpriteFxParams DustParams = {1.0f, 0.038f, 0.19f, 0.06f, 0.025f, {}, {}, 1, 1, 1, 1};
SpriteFxDesc ExhaustDescs[2] = {{1.0f, 1.0f, 1.0f, 0.0f, 0.0f, {}, {}, {1.0f, 1.0f, 1.0f, 1.0f}},
                                {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, {}, {}, {1.0f, 1.0f, 1.0f, 1.0f}}};

// Restarting the counter is part of the change: the alert and the return both time themselves by
// it.
void setMode(TaskWork* tw, int8_t mode) {
    tw->mode = mode;
    frameCounter(tw) = 0;
}

// Player 0 within 200 units; without a player 0 nothing is near.
bool playerNear(TaskWork* tw) {
    const TaskWork* p = PlayerTaskWorks[0];
    return p != nullptr && DistanceSquared3(&tw->position, &p->position) < kNoticeRangeSq;
}

// Without a player 0 the flag is still set, and the old target stays.
void targetPlayer(TaskWork* tw, EnemyWork* ew) {
    tw->flags |= kPoliceTargetsPlayer;
    if (PlayerTaskWorks[0] != nullptr) ew->targetPos = PlayerTaskWorks[0]->position;
}

// The materials belong to the shared model set, so the last car to call this decides how the
// beacons look for the others too.
void setBeacons(bool lit) {
    for (ModelMaterial* m : EnemyPoliceModels.beacons) {
        if (m == nullptr) continue;
        m->diffuse = lit ? m->diffuse & ~kPoliceBeaconDimmed : m->diffuse | kPoliceBeaconDimmed;
    }
}

void advanceWheels(EnemyWork* ew, float step) {
    const Action* a = EnemyPoliceModels.wheels;
    const float length = a != nullptr && a->motion != nullptr ? static_cast<float>(a->motion->frameCount) : kWheelFrames;
    float& f = ew->police.animFrame;
    f += step;
    // The remainder is kept, so the wheels do not stutter: with 16 frames, 15.6 plus 0.8 goes on
    // at 0.4. A motion of length 0 is left unwrapped, which avoids dividing by it.
    if (length > 0.0f && f >= length) f = std::fmod(f, length);
}

// Distance from home is tested first, so a car beyond its placed range plus 300 units gives up
// even with the player beside it. A player within 200 units comes next, and otherwise the car
// heads home.
void PoliceChooseTarget(TaskWork* tw, EnemyWork* ew) {
    const float range = tw->scale.z + kChaseGiveUpMargin;
    if (EnemyDistSqToHome(tw, ew) > range * range) {
        ew->targetPos = ew->homePos;
        tw->flags &= static_cast<uint16_t>(~kPoliceTargetsPlayer);
    } else if (playerNear(tw)) {
        targetPlayer(tw, ew);
    } else {
        ew->targetPos = ew->homePos;
        // Within 30 units of the post the car starts to return. A car already returning goes
        // through setMode again, which restarts its frame counter.
        if (tw->mode != kPoliceResting && EnemyDistSqToHome(tw, ew) < kNearPostSq) setMode(tw, kPoliceReturning);
    }
}

void PoliceHitTest(TaskWork* tw, EnemyWork* ew) {
    const CollisionInfo* c = tw->collision;
    if (c != nullptr && (c->flags & kCollisionHit) && c->lastOther != nullptr && c->lastOther->kind == 4) {
        const TaskWork* p = PlayerTaskWorks[0];
        const Task* owner = c->lastOther->owner;
        // Touching something of kind 4 lifts the car, but ten times less if its owner is within 50
        // units of player 0. The push lands in force after this step's motion, so it acts on the
        // next one.
        float push = 0.2f;
        if (p != nullptr && owner != nullptr && owner->work != nullptr &&
            DistanceSquared3(&p->position, &owner->work->position) < 2500.0f) {
            push = 0.02f;
        }
        ew->police.force.y += push;
    }
    if (EnemyCheckDamaged(tw, ew)) {
        // Further damage during the hit mode does not restart its countdown.
        if (tw->mode != kPoliceHit) {
            tw->mode = kPoliceHit;
            setHitFrames(tw, 0);
        }
        tw->flags &= static_cast<uint16_t>(~kWorkDamaged);
    }
}

void steer(TaskWork* tw, EnemyWork* ew, int32_t full, int32_t step, int32_t centreStep) {
    EnemyTurnToTarget(tw, ew);
    // Positive when the target lies on the car's right (toward -yaw).
    const int32_t d = AngleDiff(EnemyHeadingTo(tw->position, ew->targetPos), tw->rotation.y);
    int32_t& s = steerAngle(ew);
    if (d < -0x80) {
        s = approachAngle(s, -full, step);
    } else if (d > 0x80) {
        s = approachAngle(s, full, step);
    } else {
        s = approachAngle(s, 0, centreStep);
    }
}

// The chase leans up to 0x1A00, about 36.6 degrees, and needs 70 steps to get there from upright;
// the gentle form stops at 11.25 degrees.
void PoliceSteerChase(TaskWork* tw, EnemyWork* ew) { steer(tw, ew, 0x1A00, 0x60, 0xC0); }
void PoliceSteerGentle(TaskWork* tw, EnemyWork* ew) { steer(tw, ew, 0x800, 0x30, 0x80); }

// Adds the engine's push to the force. The nearer the target, the faster the car may turn, and the
// further the target lies off the nose, the weaker the push. At 100 units and 90 degrees off,
// 0.0714 is cut by 0.7 to about 0.05.
void PoliceThrottle(TaskWork* tw, EnemyWork* ew) {
    PoliceWords& p = ew->police;
    const float dx = ew->targetPos.x - tw->position.x, dy = ew->targetPos.y - tw->position.y,
                dz = ew->targetPos.z - tw->position.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    const int32_t a = std::abs(EnemyAngleToTarget(tw, ew));
    // An absolute height, not one relative to the car.
    const bool lowTarget = ew->targetPos.y < 10.0f;
    float push;
    if (d > 140.0f) {
        ew->turnSpeed = 0x140;
        push = 0.0765f;
    } else if (d > 70.0f) {
        ew->turnSpeed = 0x160;
        push = 0.0714f;
    } else if (d > 28.0f) {
        ew->turnSpeed = 0x1B0;
        push = lowTarget ? 0.03315f : 0.0765f;
    } else {
        ew->turnSpeed = 0x210;
        if (lowTarget) {
            push = 0.0255f;
        } else {
            // Close under a high target the car keeps its strong push but loses some lift.
            p.force.y -= 0.08f;
            push = 0.0765f;
        }
    }
    // The steering angle becomes signed degrees, so a left lean pushes left. A full chase lean of
    // 36.6 degrees is clamped to 10 and gives a side push of 0.028.
    float degrees = static_cast<float>(steerAngle(ew) & 0xFFFF) * 360.0f / 65536.0f;
    if (degrees > 180.0f) degrees -= 360.0f;
    const float side = clampF(degrees, -10.0f, 10.0f) * 0.0028f;
    if (a > 0x6000) {
        push *= 0.2f;
    } else if (a > 0x4000) {
        push *= 0.4f;
    } else if (a > 0x2000) {
        push *= 0.7f;
    }
    // Dead ahead asks for 0.945 and directly behind for almost 0; the value moves toward that by
    // at most 0.1 a step.
    throttle(ew) = approach(throttle(ew), (3.15f - static_cast<float>(a) * 6.2831855f / 65536.0f) * 0.3f, 0.1f);
    const float c = kvCos(tw->rotation.y), s = kvSin(tw->rotation.y);
    float fx = c * push + s * side;
    float fz = -s * push + c * side;
    // On the way home the car drives with about a third of the force.
    if ((tw->flags & kPoliceTargetsPlayer) == 0) {
        fx *= 0.35f;
        fz *= 0.35f;
    }
    p.force.x += fx;
    p.force.z += fz;
}

// The one place where force becomes motion. It adds gravity of 0.22, moves the car and clears the
// sum, so it must run once per step; a second call would apply gravity and velocity again.
void integrate(TaskWork* tw, EnemyWork* ew) {
    PoliceWords& p = ew->police;
    Vec3& v = ew->velocity;
    v.x += p.force.x;
    v.y += p.force.y - 0.22f;
    v.z += p.force.z;
    tw->position.x += v.x;
    tw->position.y += v.y;
    tw->position.z += v.z;
    p.force = {0.0f, 0.0f, 0.0f};
    const float q = v.x * v.x + v.z * v.z;
    // The change in squared speed picks the pitch. Going from 1 to 1.01 gives 0.02 and tips toward
    // -0x900; slowing from 2 to 1.99 gives -0.04 and tips toward 0xF00; between the two limits the
    // car levels out.
    const float e = q - prevSpeedSq(ew);
    if (e > 0.01f) {
        p.pitch = approachAngle(p.pitch, -0x900, 0x70);
    } else if (e > -0.03f) {
        p.pitch = approachAngle(p.pitch, 0, 0xA0);
    } else {
        p.pitch = approachAngle(p.pitch, 0xF00, 0x70);
    }
    prevSpeedSq(ew) = q;
}

// Drag proportional to velocity sets the top speeds. A steady push of 0.0765 levels off at about
// 4.8 units a step, and a free fall at 4.4, where drag equals gravity.
void PoliceDrive(TaskWork* tw, EnemyWork* ew) {
    Vec3& f = ew->police.force;
    f.x -= ew->velocity.x * 0.016f;
    f.y -= ew->velocity.y * 0.05f;
    f.z -= ew->velocity.z * 0.016f;
    integrate(tw, ew);
}

// Drifts to the post whatever way the car faces, with a fixed push along each axis and three times
// the usual drag. That limits it to about 0.2 units a step per axis, slow enough to settle within
// the 10 units that count as arrived.
void PoliceDriveHome(TaskWork* tw, EnemyWork* ew) {
    Vec3& f = ew->police.force;
    Vec3& v = ew->velocity;
    f.x += ew->homePos.x > tw->position.x ? 0.01f : -0.01f;
    f.z += ew->homePos.z > tw->position.z ? 0.01f : -0.01f;
    if (std::fabs(v.x) < 0.001f) v.x = 0.0f;
    if (std::fabs(v.y) < 0.01f) v.y = 0.0f;
    if (std::fabs(v.z) < 0.001f) v.z = 0.0f;
    f.x -= v.x * 0.048f;
    f.y -= v.y * 0.05f;
    f.z -= v.z * 0.048f;
    integrate(tw, ew);
    if (EnemyDistSqToHome(tw, ew) < kAtPostSq) setMode(tw, kPoliceResting);
}

void PoliceTurnTop(TaskWork* tw, EnemyWork* ew) {
    // The roof turns from the body toward the wanted heading.
    int32_t d = AngleDiff(ew->wantedAngle, tw->rotation.y);
    // Holds the roof just short of a quarter turn to either side of the body.
    d = d < -0x3FF1 ? -0x3FF1 : (d > 0x3FF1 ? 0x3FF1 : d);
    ew->police.topYaw = approachAngle(ew->police.topYaw, -d, 0x360);
}

// Holds the car up by the last known ground height when no usable floor is below. With lift 2 and
// no speed, a car level with that ground gets 0.25, a little over gravity's 0.22, and it balances
// about 0.9 units higher.
float hoverPush(EnemyWork* ew, float y) {
    const PoliceWords& p = ew->police;
    const float push = ((prevSpeedSq(ew) * 0.045f + 0.85f) * p.lift) / ((y - p.lastGroundY) + 6.8f);
    return std::fmin(push, 0.8f);
}

void PoliceSuspension(TaskWork* tw, EnemyWork* ew) {
    // Must come first, since the floor result read below belongs to this step.
    EnemyPhysicsStep(tw, ew);
    PoliceWords& p = ew->police;
    const GroundProbeHit& floor = ew->ground.hits[kAxisYBelow];
    const float y = tw->position.y;
    if (floor.found == 0) {
        p.force.y += hoverPush(ew, y);
        tw->rotation.x = approachAngle(tw->rotation.x, 0, 0xF0);
        tw->rotation.z = approachAngle(tw->rotation.z, 0, 0xF0);
    } else {
        tw->rotation.x = approachAngle(tw->rotation.x, floor.angleX, 0xE0);
        tw->rotation.z = approachAngle(tw->rotation.z, floor.angleZ, 0xE0);
        const float h = (y - floor.coordinate) + 3.5f;
        const float l = std::fmin(prevSpeedSq(ew) * 0.26f, 0.8f);
        if (h > -20.0f && h < 50.0f) {
            // The push weakens with height, which makes the car float at a level set by lift. At a
            // standstill, lift 2 balances gravity at h = 5, or 1.5 units above the floor, and lift
            // 3.3 at about 6.1 units. Speed adds to the push.
            p.force.y += std::fmin(((l + 1.1f) * p.lift) / (h * 1.4f + 3.0f), 0.7f);
            p.lastGroundY = floor.coordinate;
        } else if (p.lastGroundY - floor.coordinate > 20.0f) {
            p.force.y += hoverPush(ew, y);
        }
        if (tw->mode != kPoliceResting && h > -3.0f && h < 12.8f) {
            // A lower car raises larger and faster puffs: h = 5 gives k = 4, a size of 0.9 and
            // speeds of up to 2 per axis. The start point is offset along the same direction, so
            // the dust spreads outward.
            const float k = (21.0f - h) * 0.25f;
            SpriteFxParams& puff = DustParams;
            puff.size = k * 0.1f + 0.5f;
            puff.velocity = {(Random01() - 0.5f) * k, 0.0f, (Random01() - 0.5f) * k};
            puff.position = {tw->position.x + 4.0f * puff.velocity.x, floor.coordinate + 1.5f,
                             tw->position.z + 4.0f * puff.velocity.z};
            SpawnSpriteFxSpinB(&puff);
        }
    }
    if (ew->flags & kEnemyWall) ew->squashSpeed = 0.3f;
}

bool paused() { return GameState == PlayState::Pause || GameState == PlayState::HeldDisplay; }

// A point of the car's frame in the world.
Vec3 carPoint(TaskWork* tw, const Vec3& local) {
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(&m, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(&m, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(&m, tw->rotation.y);
    Vec3 out;
    kvTransformPoint(&m, &local, &out);
    return out;
}

// Taking away the transformed origin cancels the position and leaves the rotation. The result is
// as long as the input, so a caller that needs a unit vector must normalize it.
Vec3 carDirection(TaskWork* tw, const Vec3& local) {
    const Vec3 o = carPoint(tw, {0, 0, 0});
    const Vec3 p = carPoint(tw, local);
    return {p.x - o.x, p.y - o.y, p.z - o.z};
}

// One sprite shared by all lights and refilled before each draw.
Sprite LightSprite{{0, 0, 0}, 1.0f, 1.0f, 0, nullptr, nullptr};

void drawLight(const SpriteFrame* frames, const Vec3& at, float sx, float sy, float alpha, float r, float g, float b) {
    if (frames == nullptr || alpha <= 0.0f) return;
    SetMaterial(alpha, r, g, b);
    LightSprite.texlist = EnemyPoliceModels.lightTexlist;
    LightSprite.frames = frames;
    LightSprite.scaleX = sx;
    LightSprite.scaleY = sy;
    DrawWorldSprite(&LightSprite, SpriteAtWorld{at}, 0, 0x32);
}

Vec3 towardCamera(const Vec3& p, float fraction) {
    if (CameraView == nullptr) return p;
    const Vec3& c = CameraView->position;
    return {p.x + (c.x - p.x) * fraction, p.y + (c.y - p.y) * fraction, p.z + (c.z - p.z) * fraction};
}

// Points from the camera to the given place, so a beam that shines at the camera has a negative
// dot product with it.
Vec3 viewDirection(const Vec3& at) {
    Vec3 v{0, 0, 1};
    if (CameraView != nullptr) {
        v = {at.x - CameraView->position.x, at.y - CameraView->position.y, at.z - CameraView->position.z};
        NormalizeVector(&v);
    }
    return v;
}

void PoliceLights(TaskWork* tw, EnemyWork* ew) {
    if (LogicPassesLeft != 0) return;
    const PoliceWords& p = ew->police;
    // Additive blending, so the lights brighten what is behind them. The end of the function puts
    // the usual alpha blending back for whatever is drawn next.
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    // The headlights' glare when the beam faces the camera.
    const Vec3 lamp = carPoint(tw, {11.4f, 2.4f, 0.0f});
    Vec3 beam = carDirection(tw, {1.0f, -0.1f, 0.0f});
    NormalizeVector(&beam);
    const Vec3 view = viewDirection(lamp);
    const float d = beam.x * view.x + beam.y * view.y + beam.z * view.z;
    // Grows steeply as the beam lines up with the camera: at full alert, d = -1 gives 2.3 and d =
    // -0.5 about 0.02. The divisor stays at 0.4 or more because both vectors have unit length.
    // Facing away leaves the faint alpha of 0.1.
    const float g = d < 0.0f ? (d * d / (1.4f - d * d) - 0.2f) * p.alertLevel : 0.0f;
    kvDisableFog();
    drawLight(EnemyPoliceModels.glare, towardCamera(lamp, 0.5f), 0.2f, 0.2f, 2.5f * g + 0.1f, 1.0f, 1.0f, 0.95f);
    kvEnableFog();
    // The light pool on the road ahead and the beacons' flares.
    const float ahead = (std::fabs(tw->position.y - p.lastGroundY) + 55.0f) * 0.7f;
    const Vec3 spot = carPoint(tw, {ahead, 2.4f, 0.0f});
    int32_t angles[3] = {0, 0, 0};
    const float ground = GetGroundHeightAtR5(spot.x, spot.y, spot.z, angles);
    // Skipped when there is no ground ahead or the spot lies inside a slope. The beacons' flares
    // are in here too because they take their alpha from k.
    if (ground != kNoFloorHeight && spot.y >= ground) {
        const float k = ((spot.y - ground) + 30.0f) * 0.03f;
        const Vec3 at{spot.x, ground + 0.1f + Random01() * 0.2f, spot.z};
        // A higher beam makes a wider, weaker pool: 2.4 units up gives k = 0.97 and alpha 0.46 at
        // full alert, and from about 53 units up nothing is drawn.
        drawLight(EnemyPoliceModels.pool, at, 2.2f * k, 3.0f * k, (2.5f - k) * p.alertLevel * 0.3f, 1.0f, 1.0f, 0.95f);
        const Vec3 top = carPoint(tw, {0.0f, 9.0f, 0.0f});
        const Vec3 topView = viewDirection(top);
        // Four directions an eighth of a turn apart cover half a circle. That is enough, because
        // the size uses the absolute value and opposite directions count the same. A flare swells
        // from 0.1 to 1.1 as its direction lines up with the view.
        for (const int32_t offset : {0, 0x4000, 0x2000, 0x6000}) {
            const int32_t a = p.beaconAngle + offset;
            const Vec3 dir = carDirection(tw, {kvCos(a), 0.0f, -kvSin(a)});
            const float c = dir.x * topView.x + dir.y * topView.y + dir.z * topView.z;
            const float size = (std::fabs(c * c * c) + 0.1f) * p.alertLevel;
            drawLight(EnemyPoliceModels.flare, towardCamera(top, 0.0f), size, size, 2.2f * k, 1.0f, 0.4f, 0.3f);
        }
    }
    // The exhaust.
    if (!paused() && p.alertLevel > 0.0f) {
        const float t = throttle(ew);
        const Vec3 pipes[2] = {carPoint(tw, {-10.5f, 5.6f, 0.0f}), carPoint(tw, {-9.7f, 2.3f, 0.0f})};
        const float sizes[2] = {(t * 1.5f + 1.0f) * p.alertLevel, (t * 1.5f + 0.8f) * p.alertLevel};
        for (int i = 0; i < 2; ++i) {
            SpriteFxDesc& puff = ExhaustDescs[i];
            puff.size = sizes[i];
            puff.position = pipes[i];
            puff.velocity = ew->velocity;
            SpawnSpriteFxFade(&puff);
        }
    }
    ResetMaterial();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

void drawCar(TaskWork* tw, EnemyWork* ew, bool squash) {
    if (!CheckObjectVisible(&tw->position, 50.0f)) return;
    // The mode steps ask for this and stillDraw does not. While paused it draws just the shadow
    // instead of stepping the squash, and it stands before the logic pass test so that the squash
    // is stepped on passes without drawing.
    if (squash) {
        if (paused()) {
            int32_t angles[3];
            DrawEnemyDropShadow(tw, ew->shadowSize, angles);
        } else {
            UpdateEnemySquash(tw, ew);
        }
    }
    if (LogicPassesLeft != 0) return;
    PoliceWords& p = ew->police;
    DrawTexlist = EnemyPoliceModels.texlist;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (p.pitch) kvRotateZ(nullptr, p.pitch);
    if (steerAngle(ew)) kvRotateX(nullptr, steerAngle(ew));
    kvPushMatrix(nullptr);
    kvRotateY(nullptr, 0x8000);
    // Depth takes scale.x, since scale.z holds the placed range that PoliceChooseTarget reads.
    kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.x);
    if (EnemyPoliceModels.wheels != nullptr) DrawAction(EnemyPoliceModels.wheels, p.animFrame);
    kvPopMatrix1();
    kvTranslate(nullptr, 1.0f, 5.0f, 0.0f);
    // Works out to minus half the pitch, modulo a full turn, so the roof tips half as far as the
    // body. A pitch of -0x900 gives -0xFB80, the same as 0x480, and leaves the roof at -0x480. The
    // next line does the same for the lean.
    const int32_t roofZ = -0xC000 - (((p.pitch - 0x8000) >> 1) & 0x7FFF);
    const int32_t roofX = -0xC000 - (((steerAngle(ew) - 0x8000) >> 1) & 0x7FFF);
    if (p.pitch) kvRotateZ(nullptr, roofZ);
    if (steerAngle(ew)) kvRotateX(nullptr, roofX);
    kvRotateY(nullptr, p.topYaw);
    kvTranslate(nullptr, 0.0f, 1.0f, 0.0f);
    kvRotateY(nullptr, 0x8000);
    if (EnemyPoliceModels.roof != nullptr) DrawObject(EnemyPoliceModels.roof);
    kvPopMatrix1();
    PoliceLights(tw, ew);
}

void PoliceDraw(TaskWork* tw, EnemyWork* ew) { drawCar(tw, ew, true); }

// The resting step: no steering or throttle, while lift, lights, lean, roof and tilt all ease back
// to their idle values. From full strength the lights take 50 steps to go out.
void PolicePatrol(TaskWork* tw, EnemyWork* ew) {
    PoliceWords& p = ew->police;
    PoliceChooseTarget(tw, ew);
    PoliceSuspension(tw, ew);
    PoliceDrive(tw, ew);
    PoliceDraw(tw, ew);
    p.lift = std::fmax(p.lift - 0.004f, 2.0f);
    p.alertLevel = std::fmax(p.alertLevel - 0.02f, 0.0f);
    steerAngle(ew) = approachAngle(steerAngle(ew), 0, 0x60);
    p.pitch = approachAngle(p.pitch, 0, 0x60);
    p.topYaw = approachAngle(p.topYaw, 0, 0x100);
    tw->rotation.x = approachAngle(tw->rotation.x, 0, 0xB0);
    tw->rotation.z = approachAngle(tw->rotation.z, 0, 0xB0);
    if (playerNear(tw)) {
        setMode(tw, kPoliceAlerted);
        targetPlayer(tw, ew);
    }
}

void PoliceAlert(TaskWork* tw, EnemyWork* ew) {
    PoliceWords& p = ew->police;
    ew->turnSpeed = 0x50;
    PoliceSuspension(tw, ew);
    PoliceSteerGentle(tw, ew);
    PoliceDrive(tw, ew);
    PoliceTurnTop(tw, ew);
    PoliceDraw(tw, ew);
    p.lift = std::fmin(p.lift + 0.05f, 3.3f);
    p.alertLevel = std::fmin(p.alertLevel + 0.02f, 1.0f);
    advanceWheels(ew, 0.4f);
    setBeacons(true);
    // Entered from rest, the alert lasts 21 steps, by which time lift is 3.05 and alertLevel 0.42.
    // The chase changes neither, so the car keeps the values it had here.
    if (frameCounter(tw) > 20) {
        setMode(tw, kPoliceChasing);
        p.nearSlot = static_cast<int16_t>(Random01() * 3.999f);
    }
}

void PoliceChase(TaskWork* tw, EnemyWork* ew) {
    if (IsPointOnScreen(&tw->position) && PlayerTaskWorks[0] != nullptr) {
        ew->targetPos = PlayerTaskWorks[0]->position;
    } else {
        EnemySetTargetNearPlayer(tw, ew, 0, ew->police.nearSlot);
    }
    // The target has to be settled before steering and throttle use it, and both must add their
    // force before PoliceDrive spends it.
    PoliceChooseTarget(tw, ew);
    PoliceSuspension(tw, ew);
    PoliceSteerChase(tw, ew);
    PoliceThrottle(tw, ew);
    PoliceDrive(tw, ew);
    PoliceTurnTop(tw, ew);
    PoliceDraw(tw, ew);
    advanceWheels(ew, 0.8f);
    if (tw->mode == kPoliceChasing && (tw->flags & kPoliceTargetsPlayer) == 0 && EnemyDistSqToHome(tw, ew) < kAtPostSq) {
        setMode(tw, kPoliceReturning);
    }
}

void PoliceReturn(TaskWork* tw, EnemyWork* ew) {
    PoliceWords& p = ew->police;
    ew->turnSpeed = 0x50;
    PoliceChooseTarget(tw, ew);
    PoliceSuspension(tw, ew);
    // The body turns to its parked heading, not toward the post, so it arrives already facing the
    // right way.
    tw->rotation.y = approachAngle(tw->rotation.y, p.homeYaw, 0x200);
    steerAngle(ew) = approachAngle(steerAngle(ew), 0, 0x60);
    PoliceDriveHome(tw, ew);
    PoliceTurnTop(tw, ew);
    PoliceDraw(tw, ew);
    p.lift = std::fmax(p.lift - 0.013f, 2.0f);
    p.alertLevel = std::fmax(p.alertLevel - 0.005f, 0.0f);
    advanceWheels(ew, 0.2f);
    setBeacons(false);
    // PoliceDriveHome may just have set the resting mode, and the tests below must not replace it.
    if (tw->mode != kPoliceReturning) return;
    if (frameCounter(tw) > 150) {
        setMode(tw, kPoliceResting);
    } else if (playerNear(tw)) {
        setMode(tw, kPoliceAlerted);
        targetPlayer(tw, ew);
    }
}

void PoliceHit(TaskWork* tw, EnemyWork* ew) {
    // Driving comes before the suspension here, so the lift found in this step acts on the next.
    // With no steering or throttle the car coasts.
    PoliceDrive(tw, ew);
    PoliceSuspension(tw, ew);
    PoliceDraw(tw, ew);
    const uint8_t n = hitFrames(tw);
    setHitFrames(tw, static_cast<uint8_t>(n + 1));
    // The count starts at 0, so the twelfth step is the one that ends it, and the explosion
    // follows on the next exec.
    if (n > 10) tw->mode = kPoliceDestroyed;
}

void PoliceExplode(Task* task, TaskWork* tw) {
    const Vec3 p = tw->position;
    CreateExplosionEffect(p.x, p.y + 5.0f, p.z, 1.4f);
    SpawnEnemyPieces(tw, 8);
    SpawnEnemyCreature(p.x, p.y + 15.0f, p.z);
    KillObjectAndForget(task);
    if (const EnemyWork* hunt = EnemyWorkOf(task)) {
        CollectHuntTarget(static_cast<uint32_t>(hunt->police.huntTargetId), &tw->position);
    }
}

void stillDraw(TaskWork* tw, EnemyWork* ew) { drawCar(tw, ew, false); }

} // namespace

void EnemyPoliceInit(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, kPoliceShapes, 4, 3);
    EnemyWork* ew = AllocEnemyWork(task, tw);
    if (ew == nullptr) return;
    PoliceWords& p = ew->police;
    setMode(tw, kPoliceResting);
    ew->flags |= kEnemyShadow;
    ew->queryOffset = {0.0f, 10.0f, 0.0f};
    ew->bodyHeight = 5.0f;
    ew->wallRadius = 7.0f;
    ew->footOffset = -5.0f;
    ew->wallBounce = ew->floorBounce = ew->landingFriction = ew->spareFactor = 1.0f;
    ew->shadowSize = 1.6f;
    ew->shadowDepth = 1.0f;
    ew->squashSpeed = 0.0f;
    p.homeYaw = p.topYaw = ew->wantedAngle = tw->rotation.y;
    // The placement stores the hunt target's number in rotation.z, so it must be read before the
    // floor's tilt replaces it below.
    p.huntTargetId = tw->rotation.z;
    p.lift = 2.0f;
    p.alertLevel = 0.0f;
    p.pitch = 0;
    steerAngle(ew) = 0;
    prevSpeedSq(ew) = 0.0f;
    throttle(ew) = 0.0f;
    p.animFrame = 0.0f;
    int32_t angles[3] = {0, 0, 0};
    // Called here for the floor height and tilt it returns. The ground height, and then home, are
    // taken from the corrected position.
    const float h = DrawEnemyDropShadow(tw, ew->shadowSize, angles);
    if (h != kNoFloorHeight) tw->position.y = h + 0.5f;
    tw->rotation.x = angles[0];
    tw->rotation.z = angles[2];
    p.lastGroundY = tw->position.y;
    // scale.z is left alone because it carries the placed chase range.
    tw->scale.x = tw->scale.y = 1.0f;
    EnemySetHome(tw, ew);
    tw->flags |= kPoliceTargetsPlayer | kPoliceCollides;
    task->exec = EnemyPoliceExec;
    task->display = PoliceDisplay;
    task->destructor = NullFunction;
}

void EnemyPoliceExec(Task* task) {
    TaskWork* tw = task->work;
    EnemyWork* ew = EnemyWorkOf(task);
    if (ew == nullptr) return;
    // While the game is stopped the car is drawn as it stands; no mode, counter or collision is
    // stepped.
    if (GetGlobalStopFlags() != 0) {
        stillDraw(tw, ew);
        return;
    }
    if (KillIfOutOfRangeSq(task, kPoliceRangeSq)) return;
    switch (tw->mode) {
    case kPoliceResting: PolicePatrol(tw, ew); break;
    case kPoliceAlerted: PoliceAlert(tw, ew); break;
    case kPoliceChasing: PoliceChase(tw, ew); break;
    case kPoliceReturning: PoliceReturn(tw, ew); break;
    case kPoliceHit: PoliceHit(tw, ew); break;
    // Returns at once, because the task has been killed and the steps below would still work on
    // it.
    case kPoliceDestroyed: PoliceExplode(task, tw); return;
    default: break;
    }
    if (tw->mode == kPoliceAlerted || tw->mode == kPoliceChasing || tw->mode == kPoliceReturning) {
        PlaySoundWithinRadius(kSirenSound, tw, 1, 48, 2, 200.0f, tw);
    }
    // Runs after the mode step, so damage found here changes what the next exec does.
    PoliceHitTest(tw, ew);
    EnemySavePosition(tw, ew);
    if (const EnemyWork* hunt = EnemyWorkOf(task)) {
        ReportHuntTargetPosition(static_cast<uint32_t>(hunt->police.huntTargetId), &tw->position);
    }
    // A full turn of the beacons takes about 37 steps.
    ew->police.beaconAngle += 0x700;
    // Follows the mode step, so a mode that was just set sees 1 on its first step.
    ++frameCounter(tw);
    if (tw->flags & kPoliceCollides) RegisterCollision(tw);
}

// Redraws between execs without stepping the squash, and draws nothing once the enemy work is
// gone.
void PoliceDisplay(Task* task) {
    if (EnemyWork* ew = EnemyWorkOf(task)) stillDraw(task->work, ew);
}
