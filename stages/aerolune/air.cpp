/*
 * Moves the air of the stage with four fixed pools that the tasks share: wind areas, smoke
 * emitters, cloud entries and gusts. Each cloud task drifts past the camera and keeps its place in
 * a cloud entry, while the gust manager pushes fronts along x; GetGustStrength adds up both at a
 * point. Trail objects claim an emitter and place its puffs, and UpdateSmokePuffs then carries the
 * puffs along and bends them round the wind areas. ResetAeroluneWindAndSmoke has to run first,
 * because zeroed wind areas and emitters count as in use, not as free.
 */
#include "stages/aerolune/air.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/stage_fog.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/sound/music.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/aerolune/aerolune.h"

static WindArea WindAreas[kWindAreaCount];
static SmokeEmitter SmokeEmitters[kSmokeEmitterCount];
CloudEntry CloudEntries[kCloudEntryCount];
Gust Gusts[kGustCount];
int32_t AeroluneCloudCount = 0;

namespace {

constexpr float kCloudRadius = 150.0f;
constexpr float kCloudStep = 30.0f, kCloudReach = 3000.0f;
constexpr float kGustOrigin = 2000.0f;
constexpr float kGustLimit = 256.0f;
constexpr int32_t kGustLife = 200, kGustGap = 20;
constexpr int32_t kEmitterLife = 240;

// A cloud's work: the shade factor in word A.
float& CloudShade(TaskWork* tw) { return tw->workFloatA; }

// Takes the first slot that is free or already marked with this owner, and gives null when all 20
// are held by others.
WindArea* AreaFor(const TaskWork* owner) {
    for (WindArea& a : WindAreas)
        if (a.kind == kWindAreaFree || a.owner == owner) return &a;
    return nullptr;
}

} // namespace

void ResetAeroluneWindAndSmoke() {
    for (SmokeEmitter& e : SmokeEmitters) e.timer = -1;
    for (WindArea& a : WindAreas) a.kind = kWindAreaFree;
}

// The position is a copy, so the ball follows the player only through repeated calls. 225 is the
// square of the radius 15; a ball needs no half height.
void RegisterPlayerWindArea(TaskWork* owner) {
    const TaskWork* p = PlayerTaskWorks[0];
    WindArea* a = AreaFor(owner);
    if (p == nullptr || a == nullptr) return;
    *a = {owner, kWindAreaBall, p->position, 225.0f, 15.0f, 0.0f};
}

// ---- clouds ----

void CloudTask(Task* task) {
    TaskWork* tw = task->work;
    const Vec3& cam = CameraData.position;
    if (tw->mode == 0) {
        tw->mode = 1;
        task->display = DrawCloud;
        task->destructor = CloudDestructor;
        // A cloud starts 3000 to 3500 short of the camera in x and goes once it is more than 3000
        // past it. At 30 a run that takes about 200 to 217 runs if the camera stands still.
        tw->position.x = cam.x - (Random01() * 500.0f + 3000.0f);
        tw->position.z = cam.z + Random01() * 6000.0f - 3000.0f;
        tw->position.y = 0.0f;
        CloudShade(tw) = Random01() * 0.2f;
        tw->rotation.x = 0;
        tw->rotation.y = Random01() < 0.5f ? 0x4000 : -0x4000;
    }
    tw->position.x += kCloudStep;
    if (tw->position.x > cam.x + kCloudReach) {
        ReleaseCloudEntry(task);
        // The task ends here; nothing below may touch it.
        FreeTask(task);
        return;
    }
    DrawCloud(task);
    RegisterCloudEntry(task);
}

void DrawCloud(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || AeroluneSky.cloud == nullptr) return;
    if (!CheckObjectVisible(&tw->position, 100.0f)) return;
    kvDrawControl &= ~0x40u;
    FogOff();
    const Vec3& cam = CameraData.position;
    const float dx = tw->position.x - cam.x, dz = tw->position.z - cam.z;
    // The distance part is 0 up to 2000 from the camera and 1000 from 3000 on. The material value
    // below runs with it from -v to -1, so the pulse no longer shows at the range where clouds
    // come and go.
    const float d = std::clamp(std::sqrt(dx * dx + dz * dz) - 2000.0f, 0.0f, 1000.0f);
    // Here rotation.x is the phase of the shade pulse and does not turn the model: 0x200 per draw
    // makes a full cycle in 128 draws.
    tw->rotation.x += 0x200;
    const float shade = CloudShade(tw);
    // With a shade of 0 the pulse moves v between 0.5 and 0.75; a higher shade lifts v toward 1
    // and flattens the pulse.
    const float v = 1.0f - (1.0f - shade) * (kvSin(static_cast<Angle>(tw->rotation.x)) * 0.25f + 0.75f) * 0.5f;
    const ColorF c{-((1.0f - v) * d * 0.001f + v), 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&c);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, DeckOrigin.x, DeckOrigin.y, DeckOrigin.z);
    if (DeckRoll) kvRotateZ(nullptr, DeckRoll);
    // Taking off DeckOrigin makes the world position relative to the pivot, so the deck's roll
    // swings the clouds about it. The height comes from kCloudSeaDepth, and position.y plays no
    // part in this matrix.
    kvTranslate(nullptr, tw->position.x - DeckOrigin.x, -kCloudSeaDepth, tw->position.z - DeckOrigin.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, 10.0f, 4.5f, 10.0f);
    LateDrawObjectCulled(AeroluneSky.cloud, 0, 10.0f);
    kvPopMatrix1();
    FogOn();
    const ColorF clear{0.0f, 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&clear);
}

void CloudDestructor(Task* task) {
    ReleaseCloudEntry(task);
    // ResetAeroluneDeckState can zero the count while clouds are still alive. Without the test
    // their end would take it below 0 and SpawnClouds would let too many in.
    if (AeroluneCloudCount > 0) --AeroluneCloudCount;
}

void RegisterCloudEntry(Task* task) {
    CloudEntry* entry = nullptr;
    // The whole pool is searched for the task's own entry before a free one is taken, so a cloud
    // does not end up with two entries.
    for (CloudEntry& e : CloudEntries)
        if (e.owner == task) entry = &e;
    for (CloudEntry& e : CloudEntries) {
        if (entry != nullptr) break;
        if (e.owner == nullptr) {
            entry = &e;
            e.owner = task;
            e.radius = kCloudRadius;
        }
    }
    // With all 32 entries taken the cloud still flies, but adds nothing to the gust strength.
    if (entry == nullptr) return;
    entry->x = task->work->position.x;
    entry->z = task->work->position.z;
}

void ReleaseCloudEntry(Task* task) {
    for (CloudEntry& e : CloudEntries)
        if (e.owner == task) e.owner = nullptr;
}

// ---- gusts ----

void GustManagerTask(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        for (Gust& g : Gusts) g.framesLeft = 0;
        tw->workIntA = 0;
        tw->mode = 1;
        return;
    }
    int32_t freeIndex = -1;
    for (int32_t i = 0; i < kGustCount; ++i) {
        Gust& g = Gusts[i];
        // A gust counts down past 0 to -1 and is offered as free on the run after that. With
        // several free slots the last one is used.
        if (g.framesLeft < 0) {
            g.framesLeft = 0;
            freeIndex = i;
        } else {
            g.front += g.speed;
            --g.framesLeft;
        }
    }
    if (tw->workIntA == 0) {
        if (freeIndex < 0) {
            // With no free slot the 1 is taken back to 0 at the end of the run, so the next run
            // tries again. Ten gusts started 20 runs apart fill the pool, and the eleventh has to
            // wait this way.
            tw->workIntA = 1;
        } else {
            StartGust(freeIndex);
            tw->workIntA = kGustGap;
        }
    }
    --tw->workIntA;
}

void StartGust(int32_t i) {
    if (i < 0 || i >= kGustCount) return;
    Gust& g = Gusts[i];
    g.framesLeft = kGustLife;
    // The front is measured from x = -2000, the same origin GetGustStrength uses. In 200 runs at
    // 15 to 45 a run it covers 3000 to 9000 units.
    g.front = 0.0f;
    g.amplitude = 20.0f + Random01() * 20.0f;
    g.width = 50.0f + Random01() * 300.0f;
    g.speed = 15.0f + Random01() * 30.0f;
}

float GetGustStrength(float x, float z) {
    const float along = x + kGustOrigin;
    float sum = 0.0f;
    for (const Gust& g : Gusts) {
        if (g.framesLeft == 0 || !(g.front < along && along < g.front + g.width)) continue;
        // The angle runs from a quarter turn below 0 through one full turn, so the push is 0 at
        // both edges and twice the amplitude in the middle. With a width of 200, 100 behind the
        // edge gives 32768 - 16384 = 16384, a sine of 1, and an amplitude of 30 adds 60.
        const Angle a = static_cast<Angle>(static_cast<int32_t>(65536.0f * (along - g.front) / g.width) - 16384);
        sum += (kvSin(a) + 1.0f) * g.amplitude;
    }
    for (const CloudEntry& e : CloudEntries) {
        if (e.owner == nullptr) continue;
        const float dx = along - e.x, dz = z - e.z;
        // A cloud's share has the shape of a dome: with the radius of 150 it is 75 where both
        // distances are 0 and fades to 0 at the rim.
        const float inside = e.radius * e.radius - dx * dx - dz * dz;
        if (inside > 0.0f) sum += 0.5f * std::sqrt(inside);
    }
    return std::min(sum, kGustLimit);
}

// ---- smoke ----

namespace {

void Deflect(SmokePuff& puff, const WindArea& area) {
    const float dx = puff.position.x - area.position.x, dy = puff.position.y - area.position.y,
                dz = puff.position.z - area.position.z;
    // radiusSq belongs to a sphere round the whole area, a quick test before the exact one by
    // shape.
    if (dx * dx + dy * dy + dz * dz >= area.radiusSq) return;
    const float r = area.radius, r2 = r * r;
    // The push points away from the centre and weakens toward the rim. With a radius of 15, d = 3
    // gives (1.2 - 0.2) * 15 * 0.02 = 0.3 and d = 15 gives 0.06. A puff exactly on the axis goes
    // to the positive side.
    const auto sideways = [&](float d) { return ((d >= 0.0f ? 1.2f : -1.2f) - d / r) * r * 0.02f; };
    bool changed = false;
    if (area.kind == kWindAreaUpright || area.kind == kWindAreaBall) {
        // An upright area is a cylinder along y and works only on its low-x half, where the smoke
        // arrives. A ball has had its full test above.
        if (area.kind == kWindAreaBall || (dx < 0.0f && std::fabs(dy) < area.halfHeight && dx * dx + dz * dz < r2)) {
            puff.velocity.z += sideways(dz);
            changed = true;
        }
    }
    if (area.kind == kWindAreaFlat || area.kind == kWindAreaBall) {
        if (area.kind == kWindAreaBall || (dx < 0.0f && std::fabs(dz) < area.halfHeight && dx * dx + dy * dy < r2)) {
            puff.velocity.y += sideways(dy);
            changed = true;
        }
    }
    // The flow slows before the centre and speeds up behind it: at half a radius before it, a
    // speed of 6 drops by 30 percent to 4.2. As dx stays within the radius, the factor does not
    // fall below 0.4 and the smoke is not turned back.
    if (changed) puff.velocity.x += 0.6f * (dx / r) * puff.velocity.x;
}

} // namespace

void UpdateSmokePuffs() {
    for (SmokeEmitter& e : SmokeEmitters) {
        if (e.timer < 0) continue;
        --e.timer;
        for (SmokePuff& puff : e.puffs) {
            if (puff.delay > 0) {
                --puff.delay;
                continue;
            }
            // Smoke leaves at 3 and gains 0.2 a step, so it reaches 6 after about 15 steps. Puffs
            // start 10 steps apart and in free flow end up 60 units from each other.
            puff.velocity.x = std::min(puff.velocity.x + 0.2f, 6.0f);
            // The damping lets a sideways push die out once the puff has left the area.
            puff.velocity.y *= 0.9f;
            puff.velocity.z *= 0.9f;
            for (const WindArea& area : WindAreas)
                if (area.kind >= 0) Deflect(puff, area);
            puff.position.x += puff.velocity.x;
            puff.position.y += puff.velocity.y;
            puff.position.z += puff.velocity.z;
        }
    }
}

void DrawSmokeTrails() {
    if (LogicPassesLeft != 0) return;
    static const uint32_t kWhite[kSmokePuffCount] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    for (const SmokeEmitter& e : SmokeEmitters) {
        if (e.timer < 0) continue;
        // Puffs still waiting for their delay sit at the release point, so the line grows out of
        // it.
        float points[kSmokePuffCount * 3];
        for (int k = 0; k < kSmokePuffCount; ++k) {
            points[3 * k] = e.puffs[k].position.x;
            points[3 * k + 1] = e.puffs[k].position.y;
            points[3 * k + 2] = e.puffs[k].position.z;
        }
        const PolygonRecord line{points, kWhite, nullptr, kSmokePuffCount};
        DrawLines3D(&line, kSmokePuffCount, 2);
    }
}

// ---- placed air objects ----

namespace {

// A trail's countdown to its next release, in word A.
int32_t& TrailCountdown(TaskWork* tw) { return tw->workIntA; }

void TrailEmitter(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (--TrailCountdown(tw) >= 0) return;
    // The countdown is renewed before an emitter is looked for, so with all 32 busy this release
    // is dropped, not put off.
    TrailCountdown(tw) = static_cast<int32_t>(Random01() * 30.0f + 240.0f);
    for (SmokeEmitter& e : SmokeEmitters) {
        if (e.timer >= 0) continue;
        e.timer = kEmitterLife;
        for (int k = 0; k < kSmokePuffCount; ++k) e.puffs[k] = {10 * k, tw->position, {3.0f, 0.0f, 0.0f}};
        return;
    }
}

void NoDestructor(Task*) {}

} // namespace

void TrailMain(Task* task) {
    // A random first wait of 30 to 60 runs keeps trails placed together from releasing in step.
    TrailCountdown(task->work) = static_cast<int32_t>((Random01() + 1.0f) * 30.0f);
    task->exec = TrailEmitter;
    task->destructor = NoDestructor;
}

void WindAreaMain(Task* task) {
    task->exec = RegisterWindArea;
    task->display = DrawWindAreaMarker;
    task->destructor = ReleaseWindArea;
}

void RegisterWindArea(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // The object's scale carries its settings: the kind in x, the radius less 10 in y and the half
    // height in z.
    const int32_t kind = static_cast<int32_t>(tw->scale.x);
    const float radius = tw->scale.y + 10.0f, half = tw->scale.z;
    WindArea* a = AreaFor(tw);
    // A newly claimed or freed slot is filled in for every kind. After that only upright areas are
    // written again on each run, so a flat or ball area keeps the position it was registered with.
    if (a != nullptr && (a->owner != tw || a->kind == kWindAreaUpright || a->kind == kWindAreaFree)) {
        a->position = tw->position;
        a->kind = kind;
        a->owner = tw;
        a->radius = radius;
        a->halfHeight = half;
        // For a cylinder the sphere has to reach its rim corners: radius 40 and half height 40
        // give 1600 + 1600 = 3200.
        a->radiusSq = kind == kWindAreaBall ? radius * radius : radius * radius + half * half;
    }
    DrawWindAreaMarker(task);
}

// The areas show only while the game is stopped for placing objects: a
// cross through the area's centre, as wide as the area.
void DrawWindAreaMarker(Task* task) {
    if (GetGlobalStopFlags() == 0 || LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    const float r = tw->scale.y + 10.0f, h = tw->scale.z;
    const Vec3& p = tw->position;
    DrawLine3D(p.x - r, p.y, p.z, p.x + r, p.y, p.z);
    DrawLine3D(p.x, p.y, p.z - r, p.x, p.y, p.z + r);
    DrawLine3D(p.x, p.y - h, p.z, p.x, p.y + h, p.z);
}

void ReleaseWindArea(Task* task) {
    // The owner stays in the freed slot, which is why RegisterWindArea tests the kind as well.
    for (WindArea& a : WindAreas)
        if (a.owner == task->work) a.kind = kWindAreaFree;
}

namespace {

void HomingMarkerExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->collision != nullptr) {
        // The flag is set and cleared again on each run, so the marker can be attacked only while
        // the sphere test of 50 units finds a player.
        if (FindPlayerInSphere(&tw->position, 50.0f) == 1) tw->collision->flags |= kCollisionAttackable;
        else tw->collision->flags &= static_cast<uint16_t>(~kCollisionAttackable);
    }
    RegisterCollision(tw);
}

} // namespace

void HomingMarkerMain(Task* task) {
    static const CollisionEntry kMarker = {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 0, 0}, 5.0f, 5.0f, 0, 0, {0, 0, 0}};
    InitCollision(task, &kMarker, 1, 4);
    task->exec = HomingMarkerExec;
    task->destructor = NoDestructor;
}
