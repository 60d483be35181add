// Q701R's energy ball, charged between its hands and thrown at the player
// with a beam back to where it was released, and the shock-wave dome it
// raises where it comes down on the arena.
#include <algorithm>
#include <cmath>

#include "bosses/robots/q701r/q701r.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "frontend/hud/counters.h"
#include "objects/common/rings.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/small_work_block.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

// Each dome adds at most one, because GrowQ701RShockWave clears the dome's collision flag in the
// same step that counts the hit.
int32_t Q701RDomeHurts = 0;

namespace {

constexpr float kArenaRadiusSquared = 53786.887f; // 231.92 from the centre
// Once set, Q701RBallExec shrinks the sprite scale and the beam by a fifth on each pass.
constexpr uint32_t kBallEnded = 1;
constexpr int kBallSlots = 8;

const CollisionEntry kBallEntry = {0, kShapeSphere, 0x01, 0xEE, 0x420, {0.0f, 0.0f, 0.0f}, 10.0f, 0.0f, 0.0f, 0, {0, 0, 0}};
// The sphere's size is not fixed here: GrowQ701RShockWave writes the current radius into the
// task's collision entry as the dome grows.
const CollisionEntry kDomeEntry = {0, kShapeSphere, 0x70, 0x2F, 0x400, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f, 0, {0, 0, 0}};

// The balls whose display is queued: the late-draw argument is a slot here.
Task* BallSlots[kBallSlots] = {};

// True for a point that has come down to the arena's height or lower within its radius. A point
// above the floor fails even over the centre, and there is no lower limit on the height.
bool InsideArena(const Vec3& p) {
    const float dx = p.x - kQ701RArenaCentre.x, dz = p.z - kQ701RArenaCentre.z;
    return p.y <= kQ701RArenaY && dx * dx + dz * dz <= kArenaRadiusSquared;
}

void FreeBallWork(Task* task) {
    // The slot is emptied first, so that a display call already queued for this ball finds null
    // instead of a freed task.
    for (Task*& slot : BallSlots) {
        if (slot == task) slot = nullptr;
    }
    if (auto* b = Q701RBallWorkOf(task)) {
        // The record is detached before its memory goes, so a later Q701RBallWorkOf on this task
        // yields null and a second call frees nothing.
        SetSmallWorkRecord(task, nullptr);
        FreeMemory(b);
    }
}

void FreeDomeWork(Task* task) {
    if (auto* d = Q701RShockWaveWorkOf(task)) {
        SetSmallWorkRecord(task, nullptr);
        FreeMemory(d);
    }
}

// A ball keeps the slot it first receives until FreeBallWork clears it, hence the search for its
// own entry before an empty one. With the slots full it returns kBallSlots, and the caller then
// queues no drawing for that pass.
uint32_t SlotOf(Task* task) {
    for (uint32_t i = 0; i < kBallSlots; ++i) {
        if (BallSlots[i] == task) return i;
    }
    for (uint32_t i = 0; i < kBallSlots; ++i) {
        if (BallSlots[i] == nullptr) {
            BallSlots[i] = task;
            return i;
        }
    }
    return kBallSlots;
}

void DrawBallSprite(const Q701RBallWork& b, const Vec3* at, float scale) {
    ParticleMotion m{};
    m.size = scale;
    DrawParticleSprite(at, &m, &b.sprite, Q701RBallSpriteTable);
}

// A static sprite on the dome: (0, 0, radius) turned by a random x angle
// and a random y angle.
void SpawnShockWaveSparkle(const Vec3& centre, float radius, float size) {
    // Random values from 0 to 1 are spread over a full turn of 65536. With both angles 0 the
    // sparkle is at z + radius; with ax at a quarter turn, 16384, it is at y - radius. Whatever
    // the angles, it lies on the sphere's surface.
    const auto ax = static_cast<int32_t>(Random01() * 65536.0f), ay = static_cast<int32_t>(Random01() * 65536.0f);
    const Vec3 at{centre.x + kvSin(ay) * kvCos(ax) * radius, centre.y - kvSin(ax) * radius,
                  centre.z + kvCos(ay) * kvCos(ax) * radius};
    SpawnSpriteFxStatic(&at, size);
}

// Draws a flat strip from the release point to the flying ball, widened sideways in the horizontal
// plane. For a beam along x the angle is 0, so sx is 0 and sz is w, which makes the strip 2w wide.
// The top byte of the vertex colour falls from FF to 80, so the beam is fainter at the flying end.
void DrawQ701RBallBeam(const Q701RBallWork& b, float w) {
    const Vec3& a = b.position;
    const Vec3& e = b.flightPosition;
    if (Q701RBeamTexture != 0) kvSetTextureById(static_cast<int32_t>(Q701RBeamTexture));
    const int32_t angle = Q701RAngleOf(e.z - a.z, e.x - a.x);
    const float sx = -kvSin(angle) * w, sz = kvCos(angle) * w;
    const StripVertex3D strip[4] = {
        {a.x - sx, a.y, a.z - sz, 0.0f, 0.0f, 0xFFFFFFFF}, {a.x + sx, a.y, a.z + sz, 0.0f, 1.0f, 0xFFFFFFFF},
        {e.x - sx, e.y, e.z - sz, 1.0f, 0.0f, 0x80FFFFFF}, {e.x + sx, e.y, e.z + sz, 1.0f, 1.0f, 0x80FFFFFF},
    };
    kvDrawStrip3D(strip, 4, 1);
}

} // namespace

Q701RBallWork* Q701RBallWorkOf(const Task* task) { return SmallWorkRecord<Q701RBallWork>(task); }
Q701RShockWaveWork* Q701RShockWaveWorkOf(const Task* task) { return SmallWorkRecord<Q701RShockWaveWork>(task); }

// The pointer must not be null and must stay valid until the ball has run its launch pass, because
// the exec reads through it in modes 1 and 2. A new ball is in mode 0, in which it draws nothing
// and waits for SetQ701RBallMode.
Task* CreateQ701RBall(const Vec3* ballPoint) {
    Task* task = CreateTask(kTaskWork | kTaskSmallWork, 4, Q701RBallExec);
    if (task == nullptr) return nullptr;
    auto* b = static_cast<Q701RBallWork*>(AllocMemory(sizeof(Q701RBallWork)));
    if (b == nullptr || task->smallWork == nullptr || task->work == nullptr) {
        // The destructor is not set yet at this point, so the block has to be freed by hand before
        // the task.
        if (b != nullptr) FreeMemory(b);
        FreeTask(task);
        return nullptr;
    }
    *b = {};
    b->ballPoint = ballPoint;
    b->position = b->flightPosition = *ballPoint;
    // Growing by 8% a pass from 0.1, the ball reaches its full scale of 1.0 after 30 passes in
    // mode 1.
    b->scale = 0.1f;
    b->beamFactor = 1.0f;
    ResetSpriteAnimState(&b->sprite);
    SetSmallWorkRecord(task, b);
    InitCollision(task, &kBallEntry, 1, 3);
    if (task->work->collision != nullptr) SetCollisionRadius(task->work->collision, 80.0f);
    AllocEnemyWork(task, task->work);
    task->destructor = FreeBallWork;
    return task;
}

// The boss sets mode 1 to charge and 2 to launch; the exec itself moves on to 3 for flight and 4
// for fading out. A null ball is ignored, so a failed creation needs no check by the caller.
void SetQ701RBallMode(Task* ball, uint32_t mode) {
    if (Q701RBallWork* b = ball != nullptr ? Q701RBallWorkOf(ball) : nullptr) b->mode = mode;
}

void SetQ701RBallVelocity(Task* ball, const Vec3* direction, float power) {
    Q701RBallWork* b = ball != nullptr ? Q701RBallWorkOf(ball) : nullptr;
    if (b == nullptr) return;
    // The direction should have length 1, which gives 10 units a pass. A flight is cut off after
    // 120 passes, so the ball covers at most 1200 units.
    b->velocity = {direction->x * 10.0f, direction->y * 10.0f, direction->z * 10.0f};
    b->power = power;
}

void LaunchQ701RBall(Task* boss, float power) {
    Q701RBossWork* w = Q701RWorkOf(boss);
    const TaskWork* p = PlayerTaskWorks[0];
    if (w == nullptr || w->ball == nullptr || p == nullptr) return;
    const Vec3& from = w->ballPoint;
    const float dx = p->position.x - from.x, dz = p->position.z - from.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    const int32_t yaw = boss->work->rotation.y;
    // The heading comes from the boss's yaw, and the player gives just the distance and the
    // height. The ball therefore flies where the boss faces, and slopes so as to reach the
    // player's height after that distance. With the player 80 away and 60 lower, the step is 8
    // forward and 6 down, arriving in 10 passes.
    Vec3 dir{kvCos(yaw) * -d, p->position.y - from.y, kvSin(yaw) * -d};
    const float n = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    // With zero distance and no height difference the vector stays zero instead of being divided
    // by zero, and the ball gets no velocity.
    if (n > 0.0f) dir = {dir.x / n, dir.y / n, dir.z / n};
    SetQ701RBallVelocity(w->ball, &dir, power);
    SetQ701RBallMode(w->ball, 2);
}

void Q701RBallExec(Task* task) {
    Q701RBallWork* b = Q701RBallWorkOf(task);
    if (b == nullptr) return;
    AdvanceSpriteAnim(&b->sprite, Q701RBallSpriteTable);
    switch (b->mode) {
    case 1:
        b->position = *b->ballPoint;
        b->scale = std::min(1.0f, b->scale * 1.08f);
        // 21845 is a third of a turn, so the pulse drawn from the sine repeats about every three
        // passes.
        b->spin = (b->spin + 21845) & 0xFFFF;
        break;
    case 2:
        // From here the two points part: position stays at the release point as the beam's near
        // end, while flightPosition travels. The first move comes on the next pass, in mode 3.
        b->position = b->flightPosition = *b->ballPoint;
        b->scale = 0.5f;
        PlaySoundAt(517, task, 1, 0, 45, b->position.x, b->position.y, b->position.z);
        b->mode = 3;
        break;
    case 3:
        b->flightPosition = {b->flightPosition.x + b->velocity.x, b->flightPosition.y + b->velocity.y,
                             b->flightPosition.z + b->velocity.z};
        if (InsideArena(b->flightPosition)) {
            Q701RBallImpact(&b->flightPosition, b->power);
            b->flags |= kBallEnded;
            b->mode = 4;
        } else if (++b->timer == 120) {
            b->flags |= kBallEnded;
            b->mode = 4;
        }
        break;
    case 4:
        // The beam factor falls below 0.01 after 21 cuts of a fifth, and the task ends on the
        // following pass. It ends sooner if the release point itself was down on the arena. The
        // return is needed because the task's destructor frees b.
        if (InsideArena(b->position) || b->beamFactor <= 0.01f) {
            FreeTask(task);
            return;
        }
        break;
    default:
        break;
    }
    if (b->flags & kBallEnded) {
        b->scale *= 0.8f;
        b->beamFactor *= 0.8f;
    }
    // A slot number is queued instead of the task pointer, because the callback takes a 32-bit
    // argument and may run after the ball has gone.
    const uint32_t slot = SlotOf(task);
    if (slot < kBallSlots) LateDrawCallback(Q701RBallDisplay, slot, 22048.0f, 1);
}

void Q701RBallDisplay(uint32_t argument) {
    Task* task = argument < kBallSlots ? BallSlots[argument] : nullptr;
    // Drawing happens later than queueing, so the slot may have been emptied or the task ended in
    // between; then nothing is drawn.
    const Q701RBallWork* b = task != nullptr && IsTaskLive(task) ? Q701RBallWorkOf(task) : nullptr;
    if (b == nullptr) return;
    const float pulse = kvSin(b->spin) * 0.05f + b->scale;
    SetTexlist(&Q701RTexList);
    if (b->mode == 1) {
        DrawBallSprite(*b, &b->position, pulse);
        return;
    }
    // The flying sprite has a fixed size and disappears on reaching mode 4. The sprite at the
    // release point and the beam carry on and shrink together until the factor is under 0.01.
    if (b->mode == 2 || b->mode == 3) DrawBallSprite(*b, &b->flightPosition, 1.0f);
    if (b->mode >= 2 && b->mode <= 4 && b->beamFactor >= 0.01f) {
        DrawBallSprite(*b, &b->position, pulse);
        DrawQ701RBallBeam(*b, b->beamFactor * 4.0f);
    }
}

void Q701RBallImpact(const Vec3* point, float power) {
    const PadState* pad = GamePortPointers[0];
    const bool held = pad != nullptr && (pad->held & 0x402) != 0;
    // A player with no rings who holds either button of the mask has a one in ten chance of
    // getting rings in place of the dome. The random number is drawn only when the ring count is
    // below 1.
    if (GetRings() < 1 && Random01() < 0.1f && held) {
        ScatterRings(point->x, point->y, point->z, 40);
        PlaySound(0, nullptr, 0, 0);
        return;
    }
    const Q701RShockWaveParams params = {point, 3, 0, 180, power + 60.0f, 91, 0, 80, 180, 220, power};
    CreateQ701RShockWave(&params);
    PlaySound(517, nullptr, 0, 0);
}

// ---- the dome ----

Task* CreateQ701RShockWave(const Q701RShockWaveParams* params) {
    Task* task = CreateTask(kTaskWork | kTaskSmallWork, 6, Q701RShockWaveExec);
    if (task == nullptr) return nullptr;
    auto* d = static_cast<Q701RShockWaveWork*>(AllocMemory(sizeof(Q701RShockWaveWork)));
    if (d == nullptr || task->smallWork == nullptr || task->work == nullptr) {
        if (d != nullptr) FreeMemory(d);
        FreeTask(task);
        return nullptr;
    }
    *d = {};
    d->params = *params;
    // Equal flash frames would divide by zero: such a dome has no flash.
    const int32_t span = params->flashEnd - params->flashStart;
    // The flash turns through half a circle, so its sine rises from 0 to 1 and falls back. A span
    // of 80 gives a step of 409, and 80 steps make 32720, just short of the half turn at 32768.
    d->flashAngleStep = span != 0 ? 32768 / span : 0;
    d->brightness = 0.4f;
    // Flag 1 gives the dome its own copy of the centre. It is needed when the caller's point may
    // be freed before the dome ends, as with a ball's flight position. Without the flag the dome
    // follows the caller's pointer.
    if ((params->flags & 1) && params->position != nullptr) {
        d->position = *params->position;
        d->params.position = &d->position;
    }
    SetSmallWorkRecord(task, d);
    InitCollision(task, &kDomeEntry, 1, 3);
    if (task->work->collision != nullptr) SetCollisionRadius(task->work->collision, params->power + 40.0f);
    AllocEnemyWork(task, task->work);
    task->destructor = FreeDomeWork;
    task->display = Q701RShockWaveDisplay;
    return task;
}

void Q701RShockWaveExec(Task* task) {
    Q701RShockWaveWork* d = Q701RShockWaveWorkOf(task);
    if (d == nullptr) return;
    const Q701RShockWaveParams& p = d->params;
    ++d->frame;
    // The dome lives until both the flash and the fade have finished, whichever is later.
    if (d->frame >= p.flashEnd && d->frame >= p.fadeEnd) {
        FreeTask(task);
        return;
    }
    if (d->frame > p.flashStart && d->frame < p.flashEnd) {
        FlashQ701RShockWave(task);
        if (d->frame % 4 == 0 && p.position != nullptr) SpawnBossSpark(p.position, 0);
    }
    GrowQ701RShockWave(task);
    Q701RShockWaveDisplay(task);
    // GrowQ701RShockWave may have just cleared flag 2, so it is tested after that call. The
    // collision registered here is the one whose hit the next pass looks for.
    if ((d->params.flags & 2) && p.position != nullptr) {
        task->work->position = *p.position;
        RegisterCollision(task->work);
    }
}

// Relies on Q701RShockWaveExec having found the work record, as it does not test for null itself.
void FlashQ701RShockWave(Task* task) {
    Q701RShockWaveWork* d = Q701RShockWaveWorkOf(task);
    d->flashAngle = (d->flashAngle + d->flashAngleStep) & 0xFFFF;
    d->flashSizeNow = kvSin(d->flashAngle) * d->params.flashSize;
    if (d->flashSizeNow > 0.0f && d->params.position != nullptr) SpawnQ701RGlowOfKind(d->params.position, d->params.glowKind, d->flashSizeNow);
}

void GrowQ701RShockWave(Task* task) {
    Q701RShockWaveWork* d = Q701RShockWaveWorkOf(task);
    Q701RShockWaveParams& p = d->params;
    if (d->frame < p.growStart) return;
    if (d->frame < p.growEnd) {
        const int32_t span = p.growEnd - p.growStart;
        // The radius gains an equal share on each growing pass: power 100 with growth from frame
        // 10 to 60 adds 2 a pass and reaches 100.
        d->radiusSpeed = span != 0 ? p.power / static_cast<float>(span) : p.power;
        d->radius += d->radiusSpeed;
    } else {
        // After the growth the dome coasts on, losing 5% of its speed each pass. The added radius
        // approaches 20 times the last speed, so a speed of 2 adds up to about 40.
        d->radius += d->radiusSpeed;
        d->radiusSpeed *= 0.95f;
    }
    CollisionInfo* c = task->work->collision;
    if (c != nullptr && c->entryCount > 0) c->entries[0].a = d->radius;
    if (d->frame <= p.sparkleEnd) {
        if (d->frame % 4 == 0 && p.position != nullptr) SpawnShockWaveSparkle(*p.position, d->radius, 0.5f);
    } else {
        // Past sparkleEnd the dome no longer collides, and it shrinks by half a percent a pass
        // while it fades.
        p.flags &= ~2u;
        d->radius *= 0.995f;
    }
    if ((p.flags & 2) && c != nullptr && (c->flags & kCollisionHit) && c->lastOther != nullptr && c->lastOther->kind == 0) {
        // The dome hurts the player once.
        p.flags &= ~2u;
        ++Q701RDomeHurts;
    }
    // Steps through texture numbers 0 to 6, holding each for four frames: frame 30 gives 7, which
    // wraps to 0. The number is written into the model itself, so domes drawn from that model
    // share it.
    if (ObjectNode* dome = Q701RFileNode(kQ701RDomeObject)) {
        if (auto* m = static_cast<Model*>(dome->model); m != nullptr && m->materialCount > 0)
            m->materials[0].texture = static_cast<uint32_t>((d->frame / 4) % 7);
    }
    if (d->frame > p.sparkleEnd && p.fadeEnd != p.sparkleEnd) {
        // Brightness falls in a straight line from 0.4 to 0 at fadeEnd. With sparkleEnd 180 and
        // fadeEnd 220, frame 200 gives 0.2. The condition above rules out a division by zero when
        // the two are equal.
        d->brightness = (1.0f - static_cast<float>(d->frame - p.sparkleEnd) / static_cast<float>(p.fadeEnd - p.sparkleEnd)) * 0.4f;
    }
}

void Q701RShockWaveDisplay(Task* task) {
    const Q701RShockWaveWork* d = Q701RShockWaveWorkOf(task);
    ObjectNode* dome = Q701RFileNode(kQ701RDomeObject);
    // While logic passes remain in this frame the drawing is skipped, so the dome is drawn on the
    // last one.
    if (d == nullptr || LogicPassesLeft != 0 || dome == nullptr || d->params.position == nullptr) return;
    SetTexlist(&Q701RTexList);
    kvPushMatrix(nullptr);
    SaveDrawControl();
    kvSetDrawControl(20);
    SetMaterial(1.0f, d->brightness, d->brightness, d->brightness);
    SaveAttrMasks();
    SetAttrMaskBits(0xFFFFFFFF, 0x2000000);
    const Vec3& at = *d->params.position;
    kvTranslate(nullptr, at.x, at.y, at.z);
    // The factor is 1/63: a radius of 63 draws the model at its own size, and 126 at twice that.
    const float s = d->radius * 0.015873017f;
    kvScale(nullptr, s, s, s);
    LateDrawObjectCulledDefault(dome, 4);
    // This scale multiplies the one already set, so the second draw is the same dome mirrored in
    // y, giving the lower half.
    kvScale(nullptr, 1.0f, -1.0f, 1.0f);
    LateDrawObjectCulledDefault(dome, 4);
    RestoreAttrMasks();
    RestoreDrawControl();
    kvPopMatrix1();
    ResetMaterial();
}
