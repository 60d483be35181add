/*
 * Drives a tank that roams in straight lines, turns away from things of collision kind 4 and, once
 * it sees player 0, goes round aiming, charging and braking until it is hit, with no step back to
 * roaming. The mode functions set acceleration, heading, glow and the next mode; KadroStep then
 * scrolls the tracks, integrates, runs the shared physics, checks for damage and draws, in that
 * order. The track meshes are shared, so a tank lends them its own scrolled coordinates only from
 * the scroll to the end of its draw. Forward speed and acceleration live in velocity.x and
 * velocity.z, which are therefore no world velocity.
 */
#include "enemies/kinds/kadro.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "objects/range_out.h"
#include "platform/kv/debug_text.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/vector.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

EnemyKadroModelSet EnemyKadroModels;

namespace {

constexpr float kMaxSpeed = 3.4f;
constexpr float kCruiseSpeed = 0.48f;
constexpr float kMotionFrames = 16.0f;
constexpr uint16_t kTrackTriangles = 14;
// Twelve bytes a triangle: three corners, each a 16-bit u and v. KadroSetup copies all 168 bytes,
// so the source arrays must be at least that long.
constexpr uint32_t kTrackBytes = kTrackTriangles * 12u;
constexpr uint8_t kTurnedAttributes = 0x70;
enum SoundId : int32_t { kSoundAim = 867, kSoundCharge = 868 };

const CollisionEntry kKadroShapes[2] = {
    {0, kShapeUprightCylinder, 0x07, 0x21, kEntryDamageable, {-1.5f, 6.5f, 0}, 8.5f, 8.5f, 4.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x07, 0x26, kEntryDamageable, {8.0f, 4.5f, 0}, 4.5f, 4.5f, 4.0f, 0, {0, 0, 0}},
};

// The aim motion's swing of the glow model and its yaw, one key a frame.
struct KadroAimKey {
    float swing;
    int32_t yaw;
};
constexpr KadroAimKey KadroAimKeys[16] = {
    {1.0f, 1820},
    {0.889213f, 1618},
    {0.603499f, 1098},
    {0.212828f, 387},
    {-0.212828f, -387},
    {-0.603499f, -1098},
    {-0.889213f, -1618},
    {-1.0f, -1820},
    {-0.931413f, -1695},
    {-0.747599f, -1360},
    {-0.481481f, -876},
    {-0.165981f, -302},
    {0.165981f, 302},
    {0.481481f, 876},
    {0.747599f, 1360},
    {0.931413f, 1695},
};

uint8_t& frameCounter(TaskWork* tw) { return tw->spareByteB; }
uint16_t& modeTimer(TaskWork* tw) { return tw->spareWord; }
// The two tracks' own copies of their texture coordinates.
void*& trackSlot(TaskWork* tw, int i) { return i == 0 ? tw->workPtrA : tw->workPtrB; }
int16_t* trackCopy(TaskWork* tw, int i) { return static_cast<int16_t*>(trackSlot(tw, i)); }
uint8_t& glowLevel(EnemyWork* ew) { return ew->kindWord0.bytes[0]; }
float& speed(EnemyWork* ew) { return ew->velocity.x; }
float& acceleration(EnemyWork* ew) { return ew->velocity.z; }

void setMode(TaskWork* tw, int8_t mode) {
    tw->mode = mode;
    modeTimer(tw) = 0;
}

// The sums are made in int and clamped before they are narrowed to a byte: falling from 5 gives -3
// and then the minimum, where a byte would have wrapped to 253.
void glowRises(EnemyWork* ew) { glowLevel(ew) = static_cast<uint8_t>(std::min(glowLevel(ew) + 2, int{kKadroGlowMax})); }
void glowFalls(EnemyWork* ew) { glowLevel(ew) = static_cast<uint8_t>(std::max(glowLevel(ew) - 8, int{kKadroGlowMin})); }

// Each slot is nulled once freed, so this may run more than once for a tank: when it leaves the
// range or is destroyed, and again from the destructor.
void KadroFreeTracks(TaskWork* tw) {
    for (int i = 0; i < 2; ++i) {
        if (trackCopy(tw, i) == nullptr) continue;
        FreeMemory(trackCopy(tw, i));
        trackSlot(tw, i) = nullptr;
    }
}

// The copies go with the tank however it ends.
void KadroDestructor(Task* task) { KadroFreeTracks(task->work); }

void KadroSetup(Task* task, TaskWork* tw) {
    InitCollision(task, kKadroShapes, 2, 3);
    EnemyWork* ew = AllocEnemyWork(task, tw);
    if (ew == nullptr) return;
    setMode(tw, kKadroAdvancing);
    tw->scale = {1.0f, 1.0f, 0.0f};
    ew->flags |= kEnemyLedgeStop | kEnemyShadow | kEnemyFollowSlope;
    ew->searchRangeSq = 10000.0f;
    ew->nearRangeSq = 225.0f;
    ew->queryOffset = {0.0f, 8.0f, 0.0f};
    ew->bodyHeight = 6.0f;
    ew->wallRadius = 15.0f;
    ew->footOffset = -8.0f;
    ew->floorBounce = 0.2f;
    ew->landingFriction = 1.0f;
    speed(ew) = 0.0f;
    acceleration(ew) = 0.0f;
    ew->kadro.animFrame = Random01() * 16.0f;
    ew->homePos = ew->savedPos = tw->position;
    // A track whose mesh, coordinates or memory is lacking gets no copy, and KadroScrollTracks
    // passes over it.
    for (int i = 0; i < 2; ++i) {
        const int16_t* own = EnemyKadroModels.trackUvs[i];
        if (EnemyKadroModels.tracks[i] == nullptr || own == nullptr) continue;
        trackSlot(tw, i) = AllocMemory(kTrackBytes);
        if (trackCopy(tw, i) != nullptr) std::memcpy(trackCopy(tw, i), own, kTrackBytes);
    }
    task->destructor = KadroDestructor;
    int32_t angles[3] = {0, 0, 0};
    const float h = EnemyFloorBelowPlacement(tw, angles);
    if (h != kNoFloorHeight) tw->position.y = h;
    tw->rotation.x = 0;
    tw->rotation.z = 0;
}

// Only the direction matters: the point lies up to 4000 from home on each axis, but the tank does
// not stop there; after the turn it just drives straight on.
void KadroPickWanderAngle(TaskWork* tw, EnemyWork* ew) {
    const float px = ew->homePos.x + (Random01() - 0.5f) * 8000.0f;
    const float pz = ew->homePos.z + (Random01() - 0.5f) * 8000.0f;
    ew->wantedAngle = static_cast<int32_t>(std::atan2(px - tw->position.x, pz - tw->position.z) * 65536.0f / 6.2831855f);
}

void KadroAdvance(TaskWork* tw, EnemyWork* ew) {
    acceleration(ew) = 0.02f;
    // The cap comes before KadroIntegrate adds the 0.02, so the tank really cruises at up to 0.5 a
    // frame.
    if (speed(ew) > kCruiseSpeed) speed(ew) = kCruiseSpeed;
    ew->turnSpeed = 0;
    const CollisionInfo* c = tw->collision;
    if (c != nullptr && (c->flags & kCollisionHit) && c->lastOther != nullptr && c->lastOther->kind == 4) {
        KadroPickWanderAngle(tw, ew);
        setMode(tw, kKadroTurning);
        // x and z go back to where the last run ended, while the height is left to the physics.
        tw->position.x = ew->savedPos.x;
        tw->position.z = ew->savedPos.z;
    }
    glowFalls(ew);
}

void KadroTurn(TaskWork* tw, EnemyWork* ew) {
    speed(ew) = 0.0f;
    tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, ew->wantedAngle, 0xF0));
    ew->turnSpeed = 0xF0;
    // The turn goes on by 0xF0, about 1.3 degrees, a frame and counts as done inside 0x800, 11.25
    // degrees, so the tank may set off a little beside the wanted angle.
    if (AngleDiff(tw->rotation.y, ew->wantedAngle) < 0x800) setMode(tw, kKadroAdvancing);
}

void KadroLookForPlayer(TaskWork* tw, EnemyWork* ew) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr || !(std::fabs(p->position.y - tw->position.y) < ew->searchRangeSq)) return;
    if (!EnemyCanSeePlayer(tw, ew)) return;
    // The mode is set without setMode, so the timer runs on: frames already spent roaming count
    // toward the 100 after which KadroAim starts the charge.
    tw->mode = kKadroAiming;
    // targetPos is fixed at this moment. KadroAim turns toward the player's present place but does
    // not refresh it.
    if (IsPointOnScreen(&tw->position)) {
        ew->targetPos = p->position;
    } else {
        EnemySetTargetNearPlayer(tw, ew, 0, static_cast<int32_t>(Random01() * 4.0f));
    }
}

// A matrix at the tank, turned by its heading plus `yaw`.
Matrix tankMatrix(const TaskWork* tw, int32_t yaw) {
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, tw->position.x, tw->position.y, tw->position.z);
    // A point takes the heading first and the slope after it, so the tilts stay about the world's
    // axes whichever way the tank faces. The drawing code uses the same order, which keeps the
    // puffs in place on the model.
    if (tw->rotation.z) kvRotateZ(&m, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(&m, tw->rotation.x);
    if (tw->rotation.y + yaw) kvRotateY(&m, tw->rotation.y + yaw);
    return m;
}

// Turns the local velocity into world axes by transforming both its ends and subtracting, which
// cancels the translation. A zero velocity stays zero, as for the track dust.
void spinPuff(const Matrix& m, const Vec3& local, const Vec3& localVelocity) {
    Vec3 p, q;
    kvTransformPoint(&m, &local, &p);
    const Vec3 tip{local.x + localVelocity.x, local.y + localVelocity.y, local.z + localVelocity.z};
    kvTransformPoint(&m, &tip, &q);
    const Vec3 v{q.x - p.x, q.y - p.y, q.z - p.z};
    SpawnSpriteFxSpin(&p, &v, 0.7f);
}

// Also sets aimSwing and aimYaw, by which KadroDrawGlow places the glow. KadroAim calls this only
// on odd timer counts, so the sway changes every other frame. At animFrame 2.5 keys 2 and 3 are
// mixed evenly: swing 0.408, yaw 743.
void KadroExhaustPuffs(TaskWork* tw, EnemyWork* ew) {
    KadroWords& k = ew->kadro;
    // animFrame can be exactly 16, since KadroDraw wraps it only above that; the remainder makes
    // this key 0. Key 15 likewise blends into key 0.
    const int f = static_cast<int>(k.animFrame) % 16;
    const int g = (f + 1) % 16;
    const float t = kvFractionalPart(k.animFrame);
    const KadroAimKey& a = KadroAimKeys[f];
    const KadroAimKey& b = KadroAimKeys[g];
    k.aimSwing = a.swing + (b.swing - a.swing) * t;
    k.aimYaw = a.yaw + static_cast<int32_t>(static_cast<float>(b.yaw - a.yaw) * t);
    const Matrix m = tankMatrix(tw, k.aimYaw);
    spinPuff(m, {-4.0f, 1.0f, -4.0f}, {-3.0f, 0.0f, 0.0f});
    spinPuff(m, {-4.0f, 1.0f, 4.0f}, {-3.0f, 0.0f, 0.0f});
}

void KadroTrackDust(TaskWork* tw) {
    const Matrix m = tankMatrix(tw, 0);
    spinPuff(m, {-1.0f, 0.0f, -4.0f}, {0.0f, 0.0f, 0.0f});
    spinPuff(m, {-1.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 0.0f});
}

void KadroAim(TaskWork* tw, EnemyWork* ew) {
    // Takes the cruising speed away at once, and KadroIntegrate's floor of 0 keeps the tank from
    // rolling backward. With turnSpeed at 0 the tracks then stand still, though the hull turns by
    // up to 0x300 a frame.
    acceleration(ew) = -0.5f;
    ew->turnSpeed = 0;
    if (const TaskWork* p = PlayerTaskWorks[0]) ew->wantedAngle = EnemyHeadingTo(tw->position, p->position);
    tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, ew->wantedAngle, 0x300));
    glowFalls(ew);
    if (modeTimer(tw) & 1) KadroExhaustPuffs(tw, ew);
    if (modeTimer(tw) > 100) setMode(tw, kKadroCharging);
}

void KadroCharge(TaskWork* tw, EnemyWork* ew) {
    ew->turnSpeed = 0x40;
    EnemyTurnToTarget(tw, ew);
    if (modeTimer(tw) & 1) KadroTrackDust(tw);
    glowRises(ew);
    // From rest it takes about 34 frames to reach the top speed of 3.4.
    acceleration(ew) = 0.1f;
    const TaskWork* p = PlayerTaskWorks[0];
    bool behind = false;
    if (p != nullptr) {
        const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
        // The dot product of the heading (cos, -sin) and the offset to the player; below zero, the
        // player is behind the tank.
        behind = kvCos(tw->rotation.y) * dx - kvSin(tw->rotation.y) * dz < 0.0f;
    }
    if (behind || modeTimer(tw) > 180) setMode(tw, kKadroBraking);
}

void KadroBrake(TaskWork* tw, EnemyWork* ew) {
    glowFalls(ew);
    ew->turnSpeed = 0;
    acceleration(ew) = -0.15f;
    if (modeTimer(tw) & 1) KadroTrackDust(tw);
    // From 3.4, twenty steps of 0.15 bring the speed to 0.4 and end the braking. The timer is not
    // restarted here either, so the braking frames shorten the next aim.
    if (speed(ew) < 0.5f) {
        speed(ew) = 0.0f;
        acceleration(ew) = 0.0f;
        tw->mode = kKadroAiming;
    }
}

void KadroScrollTracks(TaskWork* tw, EnemyWork* ew) {
    constexpr float k = 0.01745328888888889f * 1.5f;
    const auto turn = static_cast<float>(ew->turnSpeed) * k;
    // One track adds the turn and the other subtracts it: turning on the spot at 0xF0 scrolls them
    // by 6 and -6, while driving straight at 0.5 scrolls both by 10.
    const int32_t d[2] = {static_cast<int32_t>(turn + speed(ew) * 20.0f), static_cast<int32_t>(speed(ew) * 20.0f - turn)};
    for (int i = 0; i < 2; ++i) {
        int16_t* uv = trackCopy(tw, i);
        ModelMesh* m = EnemyKadroModels.tracks[i];
        if (uv == nullptr || m == nullptr) continue;
        for (uint32_t j = 0; j < kTrackTriangles * 3u; ++j) uv[j * 2 + 1] = static_cast<int16_t>(uv[j * 2 + 1] + d[i]);
        // From here until restoreTracks the shared mesh points at this tank's copy. KadroDraw must
        // therefore follow in the same run, or the mesh would keep pointing at memory that is
        // freed with the tank.
        m->uvs = uv;
    }
}

void KadroIntegrate(TaskWork* tw, EnemyWork* ew) {
    float s = speed(ew) + acceleration(ew);
    s = s < 0.0f ? 0.0f : (s > kMaxSpeed ? kMaxSpeed : s);
    speed(ew) = s;
    // Pulls down by 0.4 a frame with a drag of one hundredth, so a fall levels off at 40 a frame,
    // where the two cancel out. This moves the tank without regard to the ground, which is why
    // EnemyPhysicsStep comes after it.
    ew->velocity.y -= ew->velocity.y * 0.01f + 0.4f;
    tw->position.x += kvCos(tw->rotation.y) * s;
    tw->position.y += ew->velocity.y;
    tw->position.z -= kvSin(tw->rotation.y) * s;
}

void KadroDrawGlow(TaskWork* tw, EnemyWork* ew) {
    if (EnemyKadroModels.glow == nullptr) return;
    // Source alpha onto One adds the glow to the picture behind it. The usual alpha blending is
    // put back at the end for whatever is drawn next.
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    SetMaterial(static_cast<float>(glowLevel(ew)) / 255.0f, 1.0f, 1.0f, 1.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y + ew->kadro.aimYaw) kvRotateY(nullptr, tw->rotation.y + ew->kadro.aimYaw);
    kvTranslate(nullptr, 0.0f, 0.0f, ew->kadro.aimSwing);
    SetTexlist(EnemyKadroModels.texlist);
    LateDrawObjectCulledDefault(EnemyKadroModels.glow, 4);
    kvPopMatrix1();
    ResetMaterial();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

void drawBody(TaskWork* tw, EnemyWork* ew) {
    ApplyLightSet(6);
    SetTexlist(EnemyKadroModels.texlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.x);
    const Action* a = tw->mode == kKadroAiming ? EnemyKadroModels.aim : EnemyKadroModels.normal;
    if (a != nullptr) DrawAction(a, ew->kadro.animFrame);
    ResetMaterial();
    kvPopMatrix1();
    ApplyLightSet(0);
}

void restoreTracks() {
    // The meshes keep their own arrays at rest; a tank lends them its copies
    // only while it draws.
    for (int i = 0; i < 2; ++i) {
        if (ModelMesh* m = EnemyKadroModels.tracks[i]) m->uvs = EnemyKadroModels.trackUvs[i];
    }
}

void KadroDraw(TaskWork* tw, EnemyWork* ew) {
    // A damped spring: scale.z is no scale but the rate of change of scale.y, which is drawn back
    // to 1, while x takes up what y gives. A hit sets the rate to 0.35; the first pass makes it
    // 0.308, y 1.308 and x 0.692. At rest (1, 1, 0) nothing changes.
    tw->scale.z -= tw->scale.z * 0.12f + (tw->scale.y - 1.0f) * 0.32f;
    tw->scale.y += tw->scale.z;
    tw->scale.x = 2.0f - tw->scale.y;
    if (tw->mode != kKadroAiming) {
        ew->kadro.aimSwing = 0.0f;
        ew->kadro.aimYaw = 0;
    }
    if (LogicPassesLeft == 0 && CheckObjectVisible(&tw->position, 10.0f)) {
        drawBody(tw, ew);
        // The motion moves on only in frames that are drawn, so a tank out of view keeps its
        // frame. A cycle of 16 takes 32 draws, or about 21 while aiming.
        ew->kadro.animFrame += tw->mode == kKadroAiming ? 0.75f : 0.5f;
        if (ModelMaterial* g = EnemyKadroModels.glowMaterial) {
            // Only the low 16 bits of the texture word are replaced, going through 0, 1 and 2;
            // below, only the top byte of the diffuse colour, its alpha.
            g->texture = (g->texture & 0xFFFF0000u) | (frameCounter(tw) % 3);
            g->diffuse = (g->diffuse & 0x00FFFFFFu) | (uint32_t{static_cast<uint8_t>(glowLevel(ew) + 3)} << 24);
        }
        KadroDrawGlow(tw, ew);
        if (ew->kadro.animFrame > kMotionFrames) ew->kadro.animFrame -= kMotionFrames;
    }
    restoreTracks();
}

void KadroStep(TaskWork* tw, EnemyWork* ew) {
    KadroScrollTracks(tw, ew);
    KadroIntegrate(tw, ew);
    EnemyPhysicsStep(tw, ew);
    // Comes after the mode function, so a hit overrides any mode chosen earlier in the run. The
    // kick to scale.z is taken up by KadroDraw just below.
    if (EnemyCheckDamaged(tw, ew)) {
        tw->mode = kKadroHit;
        tw->objectBytes[0] = 0;
        tw->objectBytes[1] = 1;
        tw->scale.z = 0.35f;
    }
    KadroDraw(tw, ew);
}

void KadroRangeAndCollision(Task* task, TaskWork* tw) {
    if (KillIfOutOfRange(task)) {
        KadroFreeTracks(tw);
        return;
    }
    RegisterCollision(tw);
}

void KadroExplode(TaskWork* tw) {
    const Vec3 p = tw->position;
    CreateExplosionEffect(p.x, p.y + 5.0f, p.z, 1.4f);
    if (EnemyKadroModels.parts != nullptr) SpawnEnemyPartPieces(tw, EnemyKadroModels.parts, EnemyKadroModels.texlist);
    SpawnEnemyPieces(tw, 8);
}

// Uses neither the slope nor the spring nor a motion frame. frameCounter does not advance under a
// stop flag, so the glow keeps one texture.
void KadroStillDraw(TaskWork* tw) {
    kvDebugText(DebugTextPosition(0, 25), "EDIT");
    if (LogicPassesLeft != 0) return;
    ApplyLightSet(6);
    SetTexlist(EnemyKadroModels.texlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (EnemyKadroModels.normal != nullptr) DrawObject(EnemyKadroModels.normal->object);
    SetMaterial(0.0f, 1.0f, 1.0f, 1.0f);
    if (EnemyKadroModels.glow != nullptr) LateDrawObjectCulledDefault(EnemyKadroModels.glow, 4);
    ResetMaterial();
    if (ModelMaterial* g = EnemyKadroModels.glowMaterial) g->texture = (g->texture & 0xFFFF0000u) | (frameCounter(tw) % 3);
    kvPopMatrix1();
    ApplyLightSet(0);
}

} // namespace

void EnemyKadroExec(Task* task) {
    TaskWork* tw = task->work;
    if (GetGlobalStopFlags() != 0) {
        KadroStillDraw(tw);
        return;
    }
    if (tw->mode == kKadroSetUp) {
        KadroSetup(task, tw);
        task->display = KadroDisplay;
        return;
    }
    EnemyWork* ew = EnemyWorkOf(task);
    if (ew == nullptr) return;
    // The mode functions may change tw->mode during the run, and the test below the switch needs
    // the mode that actually ran.
    const int8_t ran = tw->mode;
    switch (tw->mode) {
    case kKadroAdvancing:
        KadroAdvance(tw, ew);
        KadroLookForPlayer(tw, ew);
        KadroStep(tw, ew);
        KadroRangeAndCollision(task, tw);
        break;
    case kKadroTurning:
        KadroTurn(tw, ew);
        KadroLookForPlayer(tw, ew);
        KadroStep(tw, ew);
        KadroRangeAndCollision(task, tw);
        break;
    case kKadroAiming:
        KadroAim(tw, ew);
        KadroStep(tw, ew);
        KadroRangeAndCollision(task, tw);
        PlaySoundAtTask(kSoundAim, task, 1, 0, 2, tw);
        break;
    case kKadroCharging:
        KadroCharge(tw, ew);
        KadroStep(tw, ew);
        KadroRangeAndCollision(task, tw);
        PlaySoundAtTask(kSoundCharge, task, 1, 0, 2, tw);
        break;
    case kKadroBraking:
        KadroBrake(tw, ew);
        KadroStep(tw, ew);
        KadroRangeAndCollision(task, tw);
        break;
    case kKadroHit: {
        KadroScrollTracks(tw, ew);
        KadroIntegrate(tw, ew);
        EnemyPhysicsStep(tw, ew);
        KadroDraw(tw, ew);
        // n goes from 0 to 11, so this lasts 12 runs. Collision is not registered and damage is
        // not tested meanwhile, so a second hit cannot start it over.
        const uint8_t n = tw->objectBytes[0]++;
        if (n > 10) tw->mode = kKadroDestroyed;
        break;
    }
    case kKadroDestroyed:
        // The explosion and the creature need the tank's position, so they come before the kill.
        // The return keeps the lines after the switch from touching the task afterwards.
        KadroExplode(tw);
        SpawnEnemyCreature(tw->position.x, tw->position.y + 15.0f, tw->position.z);
        KadroFreeTracks(tw);
        KillObjectAndForget(task);
        return;
    default: return;
    }
    ++frameCounter(tw);
    ++modeTimer(tw);
    if (ran == kKadroTurning && tw->collision != nullptr) tw->collision->entries[0].push |= kTurnedAttributes;
    ew->savedPos = tw->position;
}

// Draws the present state without stepping motion, spring or scroll. No copies are lent here, so
// the tracks show the meshes' own coordinates.
void KadroDisplay(Task* task) {
    TaskWork* tw = task->work;
    EnemyWork* ew = EnemyWorkOf(task);
    if (ew == nullptr || LogicPassesLeft != 0 || !CheckObjectVisible(&tw->position, 10.0f)) return;
    drawBody(tw, ew);
    KadroDrawGlow(tw, ew);
}
