// The four spikes that circle a spiked orb, one kind per orb kind.
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "enemies/kinds/uni.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"

namespace {

// Attack 2 and defence 1 against players; nothing a spike is struck by matters.
const CollisionEntry kSpikeShapes[1] = {
    {0, kShapeSphere, 0x10, 0x20 | 0x04 | 0x02, kEntryDamageable, {0, 0, 0}, 3.5f, 0, 0, 0, {0, 0, 0}},
};

// Starting angles (a, b) per sub-mode.
struct SpikeStart {
    // Angles count 0x10000 to a full turn. The first places the spike on its circle, the second
    // leans the circle's plane about the x axis.
    int32_t angle, tilt;
};
// Two opposite pairs: 0 and 0x8000 share a circle tilted by 45 degrees, 0x4000 and 0xC000 one
// tilted by 135 degrees.
constexpr SpikeStart kStartA[4] = {{0, 0x2000}, {0x8000, 0x2000}, {0x4000, 0x6000}, {0xC000, 0x6000}};
constexpr SpikeStart kStartBC[4] = {{0, 0}, {0x4000, 0}, {0x8000, 0}, {0xC000, 0}};

// What differs between the three kinds. spikeInit copies the numbers into the spike's own work, so
// the radius is a starting value that B and C spikes then change as they spread.
struct SpikeKind {
    float wallRadius;
    float wallBounce, floorBounce;
    float radius;
    const SpikeStart* start;
    TaskFunc exec;
    TaskFunc display;
};
const SpikeKind kSpikeA{15.0f, 0.7f, 0.7f, 10.0f, kStartA, UniSpikeAExec, UniSpikeDisplay};
const SpikeKind kSpikeB{3.0f, 1.0f, 1.0f, 10.0f, kStartBC, UniSpikeBExec, UniSpikeDisplay};
const SpikeKind kSpikeC{3.0f, 0.7f, 0.9f, 7.0f, kStartBC, UniSpikeCExec, UniSpikeCDisplay};

// C spikes go through all six modes. For A and B spikes kSpikeClosing has no movement of its own:
// their exec functions burst the spike on the next pass.
enum SpikeMode : int8_t { kSpikeCircling, kSpikeMoving, kSpikeWide, kSpikeClosing, kSpikeFalling, kSpikeLanded };

uint16_t& frameCounter(TaskWork* tw) { return tw->spareWord; }
TaskWork* orbOf(Task* task) { return task->parent != nullptr ? task->parent->work : nullptr; }

// Clearing the counter here makes the waits of more than 60 passes in stepC count from the moment
// the mode was entered.
void setMode(TaskWork* tw, int8_t mode) {
    tw->mode = mode;
    frameCounter(tw) = 0;
}

void spikeInit(Task* task, const SpikeKind& kind) {
    TaskWork* tw = task->work;
    InitCollision(task, kSpikeShapes, 1, 4);
    EnemyWork* ew = AllocEnemyWork(task, tw);
    if (ew == nullptr) return;
    ew->flags |= kEnemyLedgeStop | kEnemyShadow;
    ew->bodyHeight = 3.0f;
    ew->footOffset = -3.0f;
    ew->queryOffset = {0.0f, 0.0f, 0.0f};
    ew->shadowSize = 1.6f;
    ew->shadowDepth = 1.0f;
    ew->turnSpeed = 224;
    ew->wantedAngle = tw->rotation.y;
    ew->wallRadius = kind.wallRadius;
    ew->wallBounce = kind.wallBounce;
    ew->floorBounce = kind.floorBounce;
    UniSpikeWords& s = ew->spike;
    s.spikeRadius = kind.radius;
    s.spikeGrowth = 0.0f;
    // The mask keeps the index inside the four entries: sub-mode 6, for example, takes entry 2.
    const SpikeStart& st = kind.start[tw->subMode & 3];
    s.spikeAngle = st.angle;
    s.spikeTilt = st.tilt;
    s.spikeRoll = 0;
    // These angles turn just the drawn model. The place on the orbit comes from spikeAngle,
    // spikeTilt and spikeRoll.
    tw->rotation.x = static_cast<int32_t>(Random01() * 65536.0f);
    tw->rotation.z = static_cast<int32_t>(Random01() * 65536.0f);
    tw->spareByteB = 0;
    frameCounter(tw) = 0;
    tw->flags |= 0x0100;
    // The spike starts at the orb's centre, before EnemySetHome runs, and moves out to its circle
    // when its exec function first calls orbitPoint.
    if (const TaskWork* orb = orbOf(task)) tw->position = orb->position;
    EnemySetHome(tw, ew);
    task->exec = kind.exec;
    task->display = kind.display;
    task->destructor = NullFunction;
}

// The spike's place on its orbit about the orb.
void orbitPoint(TaskWork* tw, EnemyWork* ew, const TaskWork* orb) {
    const UniSpikeWords& s = ew->spike;
    Matrix m;
    // Read the chain from the last step back: the point on a flat circle is tilted, rolled, turned
    // with the orb and then moved to the orb. With radius 10, angle 0x4000 and no rotations it
    // lands 10 units along z from the orb.
    kvLoadIdentity(&m);
    kvTranslate(&m, orb->position.x, orb->position.y, orb->position.z);
    if (orb->rotation.y) kvRotateY(&m, orb->rotation.y);
    if (s.spikeRoll) kvRotateZ(&m, s.spikeRoll);
    if (s.spikeTilt) kvRotateX(&m, s.spikeTilt);
    const Vec3 p{s.spikeRadius * kvCos(s.spikeAngle), 0.0f, s.spikeRadius * kvSin(s.spikeAngle)};
    kvTransformPoint(&m, &p, &tw->position);
}

void drawSpike(TaskWork* tw, bool burning, bool spin) {
    if (!CheckObjectVisible(&tw->position, 20.0f)) return;
    // The exec functions pass spin as true and the display functions as false, so redrawing does
    // not turn the model. The turn comes before the LogicPassesLeft test and so also advances on
    // passes that draw nothing, but a spike out of view stops turning.
    if (spin) {
        tw->rotation.x += 0x200;
        tw->rotation.z += 0x300;
    }
    if (LogicPassesLeft != 0) return;
    DrawTexlist = burning ? EnemyUniModels.texlistC : EnemyUniModels.spikedBallTexlist;
    ResetMaterial();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (burning) kvScale(nullptr, 0.6f, 0.6f, 0.6f);
    if (ObjectNode* o = burning ? EnemyUniModels.burningSpike : EnemyUniModels.spikedBall) DrawObject(o);
    kvPopMatrix1();
}

// A flame in front of the burning spike, every frame on the wide orbit.
void flame(TaskWork* tw, EnemyWork* ew) {
    bool now = true;
    float size = 1.0f;
    // Inside radius 20 spareByteB runs 0, 1, 2 and a flame appears on 0, so one pass in three.
    // From 20 outward the counter is left alone and each pass makes a flame.
    if (ew->spike.spikeRadius < 20.0f) {
        now = tw->spareByteB == 0;
        tw->spareByteB = static_cast<uint8_t>((tw->spareByteB + 1) % 3);
        size = 0.9f;
    }
    if (!now) return;
    const Vec3& cam = CameraData.position;
    Vec3 d{cam.x - tw->position.x, cam.y - tw->position.y, cam.z - tw->position.z};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // With the camera exactly on the spike the direction stays zero, which avoids a division by
    // zero and puts the flame at the spike's centre.
    if (len > 0.0f) d = {d.x / len, d.y / len, d.z / len};
    const Vec3 at{tw->position.x + 4.0f * d.x, tw->position.y + 4.0f * d.y, tw->position.z + 4.0f * d.z};
    const Vec3 v{0.0f, 0.1f, 0.0f};
    SpawnSpriteFxTumbleG(&at, &v, size);
}

void drawBurning(TaskWork* tw, EnemyWork* ew) {
    // drawSpike makes the same test, but it is needed here too so that no flames are spawned for a
    // spike out of view.
    if (!CheckObjectVisible(&tw->position, 20.0f)) return;
    drawSpike(tw, true, true);
    flame(tw, ew);
}

// Closes each pass that leaves the spike alive. The paths that burst it must return before this,
// because the task and its work are already freed. A pass stopped by the global stop flags also
// skips it, which freezes the counter.
void spikeEnd(TaskWork* tw, EnemyWork* ew) {
    EnemySavePosition(tw, ew);
    ++frameCounter(tw);
    RegisterCollision(tw);
}

// Flying or spreading spikes burst on the ground or a wall.
constexpr uint16_t kLandOrWall = kEnemyLanded | kEnemyWall;

// Places and draws the spike at its present angle first, so the step shows on the next pass.
void circleC(TaskWork* tw, EnemyWork* ew, const TaskWork* orb, int32_t step) {
    orbitPoint(tw, ew, orb);
    drawBurning(tw, ew);
    ew->spike.spikeAngle += step;
}

// One C cycle: circle, spread, stay wide, close in, circle again. The orb must not be null, which
// UniSpikeCExec ensures, and it is writable because the end of the cycle sets its mode.
void stepC(TaskWork* tw, EnemyWork* ew, TaskWork* orb) {
    UniSpikeWords& s = ew->spike;
    switch (tw->mode) {
    case kSpikeCircling:
        circleC(tw, ew, orb, 0x360);
        // The tilt grows along with the angle, so the circle itself tumbles, one turn in about 158
        // passes, while a lap takes about 76.
        s.spikeTilt += 0x1A0;
        if (frameCounter(tw) > 60 && (orb->flags & kUniSeesPlayer)) {
            setMode(tw, kSpikeMoving);
            ew->turnSpeed = 0x360;
        }
        break;
    case kSpikeMoving:
        // The tumbling circle is brought back to level while it widens.
        s.spikeTilt = static_cast<int32_t>(AngleApproach(s.spikeTilt, 0, 0x200));
        orbitPoint(tw, ew, orb);
        drawBurning(tw, ew);
        if (ew->turnSpeed < 0x500) ew->turnSpeed += 2;
        // Growth is added to the radius each pass, so the spread accelerates. From radius 7 it
        // passes 50 after 76 passes, with growth near 1.14 and turnSpeed at 1016, short of both
        // caps.
        if (s.spikeGrowth < 2.5f) s.spikeGrowth += 0.015f;
        s.spikeAngle += ew->turnSpeed;
        s.spikeRadius += s.spikeGrowth;
        if (s.spikeRadius > 50.0f) setMode(tw, kSpikeWide);
        break;
    case kSpikeWide:
        circleC(tw, ew, orb, ew->turnSpeed);
        if (frameCounter(tw) > 60) {
            setMode(tw, kSpikeClosing);
            // Without this the outward growth left from spreading would carry on into the closing
            // phase, which changes it by just 0.002 a pass.
            s.spikeGrowth = 0.0f;
        }
        break;
    default:  // closing
        orbitPoint(tw, ew, orb);
        drawBurning(tw, ew);
        if (ew->turnSpeed > 0x360) ew->turnSpeed -= 4;
        if (s.spikeGrowth > -2.0f) s.spikeGrowth -= 0.002f;
        s.spikeAngle += ew->turnSpeed;
        s.spikeRadius += s.spikeGrowth;
        // Closing from about radius 51 takes some 210 passes, far longer than spreading. Each
        // spike that gets back inside 7 puts the orb in mode 0, the floating one.
        if (s.spikeRadius < 7.0f) {
            setMode(tw, kSpikeCircling);
            s.spikeGrowth = 0.0f;
            orb->mode = 0;
        }
        break;
    }
}

void fallC(TaskWork* tw, EnemyWork* ew) {
    Vec3& f = ew->spike.force;
    Vec3& v = ew->velocity;
    // Drag takes 1.2 percent of the horizontal speed each pass, so a speed of 1 becomes 0.988. It
    // is added to any force already stored, and the force is cleared below so that it acts once.
    f.x -= v.x * 0.012f;
    f.z -= v.z * 0.012f;
    v.y += f.y - 0.3f;
    v.x += f.x;
    v.z += f.z;
    tw->position.x += v.x;
    tw->position.y += v.y;
    tw->position.z += v.z;
    f = {0.0f, 0.0f, 0.0f};
    EnemyPhysicsStep(tw, ew);
    drawBurning(tw, ew);
    // The flag is read after the physics step, and the landed spike bursts at the start of its
    // next pass.
    if (ew->flags & kEnemyLanded) setMode(tw, kSpikeLanded);
}

} // namespace

void UniSpikeAInit(Task* task) { spikeInit(task, kSpikeA); }
void UniSpikeBInit(Task* task) { spikeInit(task, kSpikeB); }
void UniSpikeCInit(Task* task) { spikeInit(task, kSpikeC); }

void UniSpikeBurst(Task* task) {
    // The position is a reference into the task's work, so the explosion has to be created before
    // FreeTask. Callers must return at once and not touch the task again.
    const Vec3& p = task->work->position;
    CreateExplosionEffect(p.x, p.y + 2.0f, p.z, 1.0f);
    FreeTask(task);
}

void UniSpikeAExec(Task* task) {
    TaskWork* tw = task->work;
    EnemyWork* ew = EnemyWorkOf(task);
    TaskWork* orb = orbOf(task);
    if (ew == nullptr || GetGlobalStopFlags() != 0) return;
    if (orb == nullptr) {
        UniSpikeBurst(task);
        return;
    }
    UniSpikeWords& s = ew->spike;
    switch (tw->mode) {
    case kSpikeCircling: {
        orbitPoint(tw, ew, orb);
        drawSpike(tw, false, true);
        // spikeAngle is never wrapped, so it is masked to one turn before the comparison.
        const int32_t a = s.spikeAngle & 0xFFFF;
        s.spikeAngle += 0x400;
        // The angle moves in steps of 0x400 from multiples of 0x400, so 0xC400 is the one value
        // inside the window. Each spike meets it once in 64 passes, and as the four start a
        // quarter turn apart they can leave 16 passes apart.
        if (orb->mode == kUniAttacking && a > 0xC000 && a < 0xC800) {
            setMode(tw, kSpikeMoving);
            // The direction is taken from the orb once, at launch: yaw 0 flies along +x, yaw
            // 0x4000 along -z. Later turns of the orb do not bend the flight.
            ew->velocity = {1.45f * kvCos(orb->rotation.y), -0.1f, -1.45f * kvSin(orb->rotation.y)};
        }
        if (orb->mode == kUniDestroyed) setMode(tw, kSpikeClosing);
        break;
    }
    case kSpikeMoving:
        ew->velocity.y -= 0.0004f;
        tw->position.x += ew->velocity.x;
        tw->position.y += ew->velocity.y;
        tw->position.z += ew->velocity.z;
        EnemyPhysicsStep(tw, ew);
        if (ew->flags & kLandOrWall) setMode(tw, kSpikeClosing);
        drawSpike(tw, false, true);
        break;
    default:
        UniSpikeBurst(task);
        return;
    }
    spikeEnd(tw, ew);
}

void UniSpikeBExec(Task* task) {
    TaskWork* tw = task->work;
    EnemyWork* ew = EnemyWorkOf(task);
    TaskWork* orb = orbOf(task);
    if (ew == nullptr || GetGlobalStopFlags() != 0) return;
    if (orb == nullptr) {
        UniSpikeBurst(task);
        return;
    }
    UniSpikeWords& s = ew->spike;
    switch (tw->mode) {
    case kSpikeCircling:
        orbitPoint(tw, ew, orb);
        drawSpike(tw, false, true);
        s.spikeAngle += 0x200;
        if (orb->mode == kUniSpreading) setMode(tw, kSpikeMoving);
        if (orb->mode == kUniDestroyed) setMode(tw, kSpikeClosing);
        break;
    case kSpikeMoving:
        orbitPoint(tw, ew, orb);
        EnemyPhysicsStep(tw, ew);
        // The spike is put back on its orbit each pass, so contact does not deflect it: touching
        // ground or wall, or a collision hit, ends it.
        if ((ew->flags & kLandOrWall) || (tw->collision != nullptr && (tw->collision->flags & kCollisionHit))) {
            setMode(tw, kSpikeClosing);
        }
        drawSpike(tw, false, true);
        if (ew->turnSpeed < 0x400) ew->turnSpeed += 4;
        // The slow rise of growth gives the spiral: from radius 10 the spike is at about 25 after
        // 100 passes. turnSpeed starts at 224, below the 0x200 used while circling, and reaches
        // 0x400 after 200 passes.
        if (s.spikeGrowth < 2.5f) s.spikeGrowth += 0.003f;
        s.spikeAngle += ew->turnSpeed;
        s.spikeRadius += s.spikeGrowth;
        if (orb->mode == kUniDestroyed) setMode(tw, kSpikeClosing);
        break;
    default:
        UniSpikeBurst(task);
        return;
    }
    spikeEnd(tw, ew);
}

void UniSpikeCExec(Task* task) {
    TaskWork* tw = task->work;
    EnemyWork* ew = EnemyWorkOf(task);
    TaskWork* orb = orbOf(task);
    if (ew == nullptr || GetGlobalStopFlags() != 0) return;
    // A falling spike no longer needs its orb and outlives it, while in the other modes a missing
    // orb bursts the spike. Past this test stepC can rely on the orb.
    if (tw->mode == kSpikeLanded || (orb == nullptr && tw->mode != kSpikeFalling)) {
        UniSpikeBurst(task);
        return;
    }
    if (tw->mode == kSpikeFalling) {
        fallC(tw, ew);
    } else {
        stepC(tw, ew, orb);
        if (orb->mode == kUniDestroyed) {
            // The tangent of a level circle in the direction of travel. With orb yaw 0 and spike
            // angle 0 the spike sits on the +x side and dir is -0x4000, giving a velocity of (0,
            // 0, 1).
            const int32_t dir = orb->rotation.y - ew->spike.spikeAngle - 0x4000;
            ew->velocity = {kvCos(dir), 0.0f, -kvSin(dir)};
            setMode(tw, kSpikeFalling);
        }
    }
    spikeEnd(tw, ew);
}

void UniSpikeDisplay(Task* task) {
    EnemyWork* ew = EnemyWorkOf(task);
    if (ew == nullptr) return;
    drawSpike(task->work, false, false);
    UniPauseShadow(task->work, ew);
}

void UniSpikeCDisplay(Task* task) {
    EnemyWork* ew = EnemyWorkOf(task);
    if (ew == nullptr) return;
    // Calls drawSpike rather than drawBurning, so a redraw adds no flames.
    drawSpike(task->work, true, false);
    UniPauseShadow(task->work, ew);
}
