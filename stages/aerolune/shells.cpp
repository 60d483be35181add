/*
 * Runs the stage's short-lived flying and bursting things: shells with trails and blasts, fire
 * balls, shattered models and spark lines. A shell flies for a counted number of passes or until a
 * hit stops it, then calls its kind's impact routine, leaves a blast and swells briefly before it
 * is freed; a visible blast throws sparks as well. Shells, blasts and shatters have a task apiece,
 * while fire balls and sparks sit in two linked lists, each stepped by a manager task that is made
 * on demand and ends itself once its list is empty. Drawing waits until LogicPassesLeft is 0.
 */
#include "stages/aerolune/shells.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/land/land_math.h"
#include "player/player_slots.h"
#include "stages/aerolune/air.h"
#include "stages/aerolune/cannon_targets.h"
#include "stages/common/shared_destructors.h"

// The two numbers are the gravity added to the upward speed after a pass's move and the size,
// which scales the model, the blast and the collision sphere: the mortar's sphere is 0.5 * 6 = 3,
// the heavy shell's 7 * 6 = 42.
ShellType MortarShell = {kShellMarker, -0.27f, 0.5f, nullptr};
ShellType HeavyShell = {kShellMarker | kShellShadow, -0.1f, 7.0f, nullptr};
// With kShellFliesOn a hit on the way does not end the flight; the shell goes on until its passes
// are used up and then reports to TargetImpact.
ShellType ScriptedShell = {kShellMarker | kShellQuietBlast | kShellFliesOn, -0.1f, 0.8f, TargetImpact};
ShellType BigCannonShell = {kShellMarker | kShellQuietBlast | kShellFliesOn, -0.1f, 6.0f, TargetImpact};
// Any of the models may be null, so the drawing code tests each before it uses it.
ShellModels AeroluneShellModels = {};
// Newest first and linked both ways; the balls belong to the list and are freed by the manager or
// its destructor.
FireBall* FireBallList = nullptr;
Task* FireBallManager = nullptr;
SparkLines* SparkLinesList = nullptr;

namespace {

constexpr int32_t kSoundBlast = 170;
constexpr float kTrailSpacing = 4.0f;
constexpr float kShellRadius = 6.0f;

ShellRecord* RecordOf(TaskWork* tw) { return static_cast<ShellRecord*>(tw->workPtrB); }
// A shell keeps its velocity in the work's scale, so that field must not be read as a size here.
Vec3& VelocityOf(TaskWork* tw) { return tw->scale; }

float Length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// ---- blasts ----

float& BlastSize(TaskWork* tw) { return tw->workFloatA; }
uint16_t& BlastFrames(TaskWork* tw) { return tw->spareWord; }

void DrawBlast(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || AeroluneShellModels.blast == nullptr) return;
    // The flash grows as it fades.
    const float n = BlastFrames(tw);
    // Runs from half the blast's size at the start towards one and a half times at the end.
    const float s = BlastSize(tw) * (0.5f + n / kBlastFrames);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    kvScale(nullptr, s, s, s);
    DrawObjectCulled(AeroluneShellModels.blast, s);
    kvPopMatrix1();
}

void BlastExec(Task* task) {
    TaskWork* tw = task->work;
    // The count is taken before it is raised, so the sphere below starts from frame 0 while the
    // drawing already sees 1.
    const uint16_t n = BlastFrames(tw)++;
    if (n >= kBlastFrames) {
        FreeTask(task);
        return;
    }
    if (tw->collision != nullptr && tw->collision->entryCount > 0) {
        const float base = tw->spareByteB ? 20.0f : 10.0f;
        // The sphere depends on the frame and on whether the blast is visible, not on the blast's
        // size. BlastGrowth is below nought for the first frames, hence the clamp; at frame 18 it
        // is 15/33, which gives a visible blast a radius of about 4.5.
        const float grow = BlastGrowth(n) * 0.5f;
        tw->collision->entries[0].a = base * (grow > 0.0f ? grow : 0.0f);
        RegisterCollision(tw);
    }
    // The display routine is set just for visible blasts, so it also serves as the mark that there
    // is something to draw.
    if (task->display != nullptr) DrawBlast(task);
}

Task* NewBlast(const Vec3* point, float size, bool visible) {
    static const CollisionEntry kQuiet = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 10.0f, 0.0f, 0.0f, 0, {0, 0, 0}};
    static const CollisionEntry kShown = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 20.0f, 0.0f, 0.0f, 0, {0, 0, 0}};
    Task* task = CreateTask(kTaskWork, 3, BlastExec);
    if (task == nullptr) return nullptr;
    TaskWork* tw = task->work;
    tw->position = *point;
    BlastSize(tw) = size;
    BlastFrames(tw) = 0;
    tw->spareByteB = visible ? 1 : 0;
    InitCollision(task, visible ? &kShown : &kQuiet, 1, 4);
    if (visible) task->display = DrawBlast;
    return task;
}

// ---- shells ----

void ShellArrives(Task* task, ShellRecord* r) {
    TaskWork* tw = task->work;
    // Moved to the aimed end first, even when a hit stopped the shell early, so that impact, blast
    // and sound all happen at the same place.
    tw->position = r->end;
    if (r->type->impact != nullptr) r->type->impact(r->target, &tw->position, &VelocityOf(tw));
    if (r->type->flags & kShellQuietBlast) {
        CreateBlast(&tw->position, r->type->size);
    } else {
        int32_t angles[3] = {0, 0, 0};
        // Asked from 10 above the point, so that ground level with the end lies below the start of
        // the query. The angles lay the flash along the slope.
        GetGroundHeightAt(tw->position.x, tw->position.y + 10.0f, tw->position.z, angles);
        CreateVisibleBlast(&tw->position, r->type->size, angles[0], angles[2]);
    }
    PlaySoundAtPos(kSoundBlast, nullptr, 1, 127, tw->position.x, tw->position.y, tw->position.z);
    tw->mode = kShellBursting;
    // The count starts again and now times the burst; ShellExec raises it to 1 before this pass is
    // drawn.
    r->frames = 0;
}

void DrawShellShadow(const TaskWork* tw, const ShellRecord* r) {
    int32_t angles[3] = {0, 0, 0};
    const float ground = GetGroundHeightAt(tw->position.x, tw->position.y, tw->position.z, angles);
    // Without a floor underneath there is nothing to cast the shadow on.
    if (ground <= kNoFloorHeight) return;
    const float at[3] = {tw->position.x, ground, tw->position.z};
    DrawDropShadowAt(angles, at, r->type->size);
}

void FlyShell(Task* task, ShellRecord* r) {
    TaskWork* tw = task->work;
    // Read before ShellExec registers the shape for this pass, so a hit found here stems from an
    // earlier registration.
    const bool hit = tw->collision != nullptr && IsCollisionHit(tw) != 0;
    // With 30 flight passes the shell moves while the count is 0 to 29 and arrives on the 31st
    // pass; with 0 it arrives at once.
    if (r->frames < r->flightFrames && ((r->type->flags & kShellFliesOn) || !hit)) {
        Vec3& v = VelocityOf(tw);
        tw->position = {tw->position.x + v.x, tw->position.y + v.y, tw->position.z + v.z};
        // Gravity is added after the move, so the first step uses the full launch speed: an upward
        // speed of 1 with gravity -0.1 climbs 1, 0.9 and 0.8, which is 2.7 after three passes.
        v.y += r->type->gravity;
        if (tw->collision != nullptr && tw->collision->entryCount > 0)
            tw->collision->entries[0].a = r->type->size * kShellRadius;
        return;
    }
    ShellArrives(task, r);
}

} // namespace

// Counts the passes by ground distance alone; the height plays no part. Offsets of 30 and 40 make
// 50, which at a level speed of 3 gives 16 passes, the fraction dropped.
int32_t ShellFlightFrames(const Vec3* start, const Vec3* end, const Vec3* velocity) {
    const float speed = std::sqrt(velocity->x * velocity->x + velocity->z * velocity->z);
    // A shot straight up or down covers no ground and would divide by nought.
    if (speed == 0.0f) return kShellEndlessFlight;
    const float dx = end->x - start->x, dz = end->z - start->z;
    const float distance = std::trunc(std::sqrt(dx * dx + dz * dz));
    return static_cast<int32_t>(distance / speed);
}

const ShellRecord* ShellOf(const Task* task) { return static_cast<const ShellRecord*>(task->work->workPtrB); }

namespace {

Task* NewShell(const Vec3* start, const Vec3* end, const Vec3* velocity, CannonTarget* target, ShellType* type) {
    static const CollisionEntry kShell = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, kShellRadius, 0.0f, 0.0f, 0, {0, 0, 0}};
    auto* r = static_cast<ShellRecord*>(AllocMemoryZero(1, sizeof(ShellRecord)));
    Task* task = r != nullptr ? CreateTask(kTaskWork, 3, ShellExec) : nullptr;
    // The record is allocated before the task, so it has to be given back here when there is no
    // task; afterwards it belongs to the task.
    if (task == nullptr) {
        FreeMemory(r);
        return nullptr;
    }
    TaskWork* tw = task->work;
    tw->workPtrB = r;
    tw->position = *start;
    VelocityOf(tw) = *velocity;
    r->type = type;
    r->target = target;
    r->end = *end;
    r->flightFrames = ShellFlightFrames(start, end, velocity);
    tw->mode = kShellFlying;
    InitCollision(task, &kShell, 1, 4);
    task->display = DrawShell;
    task->destructor = ShellDestructor;
    return task;
}

// Kinds are told apart by address, so a copy of a shell type is refused by both firing routines.
// Untargeted kinds have no impact routine and are fired with a null target.
bool Untargeted(const ShellType* type) { return type == &MortarShell || type == &HeavyShell; }
bool Targeted(const ShellType* type) { return type == &ScriptedShell || type == &BigCannonShell; }

} // namespace

Task* FireShell(const Vec3* start, const Vec3* end, const Vec3* velocity, ShellType* type) {
    if (!Untargeted(type)) return nullptr;
    return NewShell(start, end, velocity, nullptr, type);
}

Task* FireShellAt(const Vec3* start, const Vec3* end, const Vec3* velocity, CannonTarget* target, ShellType* type) {
    if (!Targeted(type)) return nullptr;
    return NewShell(start, end, velocity, target, type);
}

void ShellExec(Task* task) {
    TaskWork* tw = task->work;
    ShellRecord* r = RecordOf(tw);
    if (r == nullptr) return;
    const Vec3& v = VelocityOf(tw);
    // A yaw of 0 faces along +z, and the pitch is negative while the shell climbs. Both come from
    // the velocity before this pass's gravity is added.
    r->yaw = land::RadiansToAngle(std::atan2(v.x, v.z)) & 0xFFFF;
    r->pitch = land::RadiansToAngle(std::atan2(-v.y, std::sqrt(v.x * v.x + v.z * v.z))) & 0xFFFF;
    if (tw->mode == kShellFlying) {
        // May switch the shell to bursting, which is why the mode is read again before the
        // collision is registered: a shell that has just arrived registers nothing.
        FlyShell(task, r);
    } else if (tw->mode == kShellBursting && r->frames >= kShellBurstFrames) {
        FreeTask(task);
        return;
    }
    AddTrailPoint(task, &tw->position);
    if (tw->mode == kShellFlying) RegisterCollision(tw);
    ++r->frames;
    DrawShell(task);
}

void AddTrailPoint(Task* task, const Vec3* point) {
    ShellRecord* r = RecordOf(task->work);
    if (r == nullptr) return;
    if (r->trailCount > 0) {
        // The newest point moves along while the shell is still close to it.
        const int newest = (r->trailStart + r->trailCount - 1) % kShellTrailPoints;
        // One less than the ring's size is added instead of taking 1 away, so that index 0 leads
        // to the last slot and not to -1.
        const int before = (newest + kShellTrailPoints - 1) % kShellTrailPoints;
        const Vec3& p = r->trail[r->trailCount > 1 ? before : newest];
        const Vec3 d{point->x - p.x, point->y - p.y, point->z - p.z};
        // The distance is measured from the point before the newest. With points at 0 and 3, a
        // shell at 3.5 moves the second one there; at 4.5 it is 4 or more from 0 and a third point
        // is added.
        if (r->trailCount > 1 && Length(d) < kTrailSpacing) {
            r->trail[newest] = *point;
            return;
        }
    }
    if (r->trailCount < kShellTrailPoints) {
        r->trail[(r->trailStart + r->trailCount++) % kShellTrailPoints] = *point;
    } else {
        // A full ring gives up its oldest point: the new one takes that slot, and moving the start
        // on by one makes it the newest.
        r->trail[r->trailStart] = *point;
        r->trailStart = (r->trailStart + 1) % kShellTrailPoints;
    }
}

void DrawShellTrail(Task* task) {
    const ShellRecord* r = RecordOf(task->work);
    if (r == nullptr || r->trailCount < 2) return;
    // Newest first, each segment a fifteenth fainter.
    for (int i = r->trailCount - 1, k = 0; i > 0; --i, ++k) {
        const Vec3& a = r->trail[(r->trailStart + i) % kShellTrailPoints];
        const Vec3& b = r->trail[(r->trailStart + i - 1) % kShellTrailPoints];
        const float points[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
        // Alpha falls from 255 at the shell to 170 after five segments and 0 after fifteen. The
        // ring must therefore hold no more than 16 points, or the value would turn negative before
        // the cast.
        const auto alpha = [](int s) { return static_cast<uint32_t>(255.0f * (1.0f - s / 15.0f)) << 24 | 0xE0E0E0; };
        const uint32_t colours[2] = {alpha(k), alpha(k + 1)};
        const PolygonRecord line{points, colours, nullptr, 2};
        DrawLines3D(&line, 1, 0);
    }
}

void DrawLandingMarker(const Vec3* point, float scale) {
    if (AeroluneShellModels.marker == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, point->x, point->y, point->z);
    kvScale(nullptr, scale, scale, scale);
    DrawObjectCulled(AeroluneShellModels.marker, scale);
    kvPopMatrix1();
}

void DrawShell(Task* task) {
    TaskWork* tw = task->work;
    const ShellRecord* r = RecordOf(tw);
    // Called both from ShellExec and as the display routine; passes that are followed by more
    // logic draw nothing.
    if (LogicPassesLeft != 0 || r == nullptr) return;
    SetStageObjectTexlist();
    if (tw->mode == kShellFlying && (r->type->flags & kShellShadow)) DrawShellShadow(tw, r);
    if (tw->mode == kShellFlying && (r->type->flags & kShellMarker)) DrawLandingMarker(&r->end, 1.0f);
    DrawShellTrail(task);
    // While bursting the model swells by a square: about 0.92 at count 1 and 2.25 at count 10.
    const float size = tw->mode == kShellBursting ? (0.9f + 0.06f * r->frames) * (0.9f + 0.06f * r->frames) : 1.0f;
    const float s = r->type->size * size;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, r->yaw);
    kvRotateX(nullptr, r->pitch);
    kvScale(nullptr, s, s, s);
    if (AeroluneShellModels.body != nullptr) DrawObjectCulled(AeroluneShellModels.body, s);
    if (AeroluneShellModels.flame != nullptr && tw->mode == kShellFlying) {
        // The flame stretches with the speed, half as fast past 50.
        const float speed = Length(VelocityOf(tw));
        // The two pieces meet at 1 for a speed of 50: 25 stretches by 0.5 and 70 by 1.2, so the
        // flame is drawn 1.5 and 2.2 times as long.
        const float stretch = speed < 50.0f ? speed * 0.02f : 1.0f + (speed - 50.0f) * 0.01f;
        // This scale is laid on top of the shell's own in the same matrix, so the body has to be
        // drawn before it.
        kvScale(nullptr, 1.0f, 1.0f, 1.0f + stretch);
        DrawObjectCulled(AeroluneShellModels.flame, s);
    }
    kvPopMatrix1();
}

void ShellDestructor(Task* task) { FreeWorkBuffer16B(task); }

// Negative before frame 3, 0 at frame 3, then a steady climb; the later piece passes 1 at frame 36
// and reaches 1.2 at frame 40. Callers that need a size must clamp the early frames.
float BlastGrowth(int32_t frame) {
    return frame < 33 ? (frame - 3) / 33.0f : 1.0f + (frame - 36) * 0.05f;
}

Task* CreateBlast(const Vec3* point, float size) { return NewBlast(point, size, false); }

Task* CreateVisibleBlast(const Vec3* point, float size, int32_t groundAngleX, int32_t groundAngleZ) {
    Task* task = NewBlast(point, size, true);
    if (task == nullptr) return nullptr;
    task->work->rotation.x = groundAngleX;
    task->work->rotation.z = groundAngleZ;
    // A size of 0.5 starts 10 sparks 2.5 above the point with an upward speed of 4.5; a size of 7
    // starts 140. The sparks bounce at the height of the blast's point, and the blast stands even
    // if none could be made.
    const Vec3 from{point->x, point->y + size + 2.0f, point->z};
    const Vec3 up{0.0f, 3.0f * (size + 1.0f), 0.0f};
    SpawnSparkLines(&from, &up, 2.5f * size, point->y, static_cast<int32_t>(20.0f * size));
    return task;
}

// ---- fire balls ----

namespace {

// This is 1 divided by the 0.01 that MoveFireBall takes from the speed in a pass, so the two must
// be changed together or the balls will miss their mark.
constexpr float kFireBallRise = 100.0f;

// Takes the ball out of the list but neither frees it nor clears its own links; the caller frees
// it and must have its successor already.
void Unlink(FireBall* b) {
    if (b->previous != nullptr) b->previous->next = b->next;
    else FireBallList = b->next;
    if (b->next != nullptr) b->next->previous = b->previous;
}

// A manager that ended itself has let go of the list (a later launch may
// have started another); one ended with the level frees what is left.
void FireBallManagerDestructor(Task* task) {
    if (FireBallManager != task) return;
    for (FireBall* b = FireBallList; b != nullptr;) {
        FireBall* next = b->next;
        FreeMemory(b);
        b = next;
    }
    FireBallList = nullptr;
    FireBallManager = nullptr;
}

void DrawFireBalls(Task*) {
    if (LogicPassesLeft != 0 || AeroluneShellModels.fireBall == nullptr) return;
    SetStageObjectTexlist();
    for (const FireBall* b = FireBallList; b != nullptr; b = b->next) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, b->position.x, b->position.y, b->position.z);
        kvRotateY(nullptr, b->spin);
        kvScale(nullptr, 1.5f, 1.05f, 1.5f);
        DrawObjectCulled(AeroluneShellModels.fireBall, 1.5f);
        kvPopMatrix1();
    }
}

float DistanceSqToPlayers(const Vec3& p) {
    // Without players the result stays at this value, which is not less than the manager's
    // starting distances, so no ball is picked as nearest.
    float best = 1e30f;
    for (int slot = 0; slot < 2; ++slot) {
        const TaskWork* pw = PlayerTaskWorks[slot];
        if (pw == nullptr) continue;
        const float dx = pw->position.x - p.x, dy = pw->position.y - p.y, dz = pw->position.z - p.z;
        if (dx * dx + dy * dy + dz * dz < best) best = dx * dx + dy * dy + dz * dz;
    }
    return best;
}

void PlaceSphere(TaskWork* tw, int entry, const FireBall* b) {
    CollisionEntry& e = tw->collision->entries[entry];
    // With fewer than two balls the spare sphere shrinks to nothing instead of staying where it
    // last was.
    if (b == nullptr) {
        e.a = 0.0f;
        return;
    }
    const bool burning = b->life <= 0.0f;
    e.a = burning ? 5.0f : 2.0f;
    // Centres are relative to the manager's position, so that has to be set before the spheres are
    // placed. A landed ball burns with a larger sphere, raised by half its radius.
    e.centre = {b->position.x - tw->position.x, b->position.y - tw->position.y + (burning ? 2.5f : 0.0f),
                b->position.z - tw->position.z};
}

void MoveFireBall(FireBall* b) {
    // 9000 is even, so the lowest bit does not change and a ball keeps turning the way its random
    // starting spin chose.
    b->spin += (b->spin & 1) ? -9000 : 9000;
    if (b->life > 0.0f) {
        b->riseSpeed -= 0.01f;
        b->position = {b->position.x + b->directionX, b->position.y + b->riseSpeed, b->position.z + b->directionZ};
    }
    b->life -= 1.0f;
    // Life is a whole number, so this holds just on the pass in which it reaches 0: about half the
    // balls give off a puff on landing.
    if (b->life < 1.0f && b->life >= 0.0f && Random01() < 0.5f) {
        const Vec3 still{0.0f, 0.3f, 0.0f};
        SpawnSpriteFxRise(&b->position, &still, 0.6f);
    }
}

void FireBallManagerExec(Task* task) {
    if (FireBallList == nullptr) {
        // Lets go of the global before the task is freed, so the destructor finds nothing to do
        // and the next launch makes a new manager.
        if (FireBallManager == task) FireBallManager = nullptr;
        FreeTask(task);
        return;
    }
    TaskWork* tw = task->work;
    const FireBall* nearest[2] = {nullptr, nullptr};
    float d[2] = {1e30f, 1e30f};
    for (FireBall* b = FireBallList; b != nullptr;) {
        FireBall* next = b->next;
        MoveFireBall(b);
        // A landed ball stays for 51 passes: one with a life of 100 is removed on its 151st. It is
        // left out of the nearest search, so neither pointer can refer to freed memory.
        if (b->life < -50.0f) {
            Unlink(b);
            FreeMemory(b);
        } else {
            const float dd = DistanceSqToPlayers(b->position);
            // The former nearest moves to second place. Two spheres thus serve the whole list, and
            // balls further off have no collision.
            if (dd < d[0]) d[1] = d[0], nearest[1] = nearest[0], d[0] = dd, nearest[0] = b;
            else if (dd < d[1]) d[1] = dd, nearest[1] = b;
        }
        b = next;
    }
    if (tw->collision != nullptr) {
        if (nearest[0] != nullptr) tw->position = nearest[0]->position;
        PlaceSphere(tw, 0, nearest[0]);
        PlaceSphere(tw, 1, nearest[1]);
        // The burst is shown at the nearest ball whichever sphere was hit, and the ball itself
        // stays in the list. Registering comes after this test.
        if (IsCollisionHit(tw) && nearest[0] != nullptr) {
            const Vec3 up{0.0f, 0.5f, 0.0f};
            SpawnSpriteFxRise(&nearest[0]->position, &up, 1.0f);
            CreateExplosionEffect(nearest[0]->position.x, nearest[0]->position.y, nearest[0]->position.z, 0.5f);
        }
        RegisterCollision(tw);
    }
    DrawFireBalls(task);
}

} // namespace

int32_t LaunchFireBall(const Vec3* from, const Vec3* to) {
    static const CollisionEntry kBalls[2] = {
        {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 2.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
        {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 2.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    };
    // One manager serves all the balls. If the ball below cannot be allocated and the list is
    // empty, the new manager ends itself on its next pass.
    if (FireBallManager == nullptr) {
        FireBallManager = CreateTask(kTaskWork, 3, FireBallManagerExec);
        if (FireBallManager == nullptr) return 0;
        FireBallManager->destructor = FireBallManagerDestructor;
        FireBallManager->display = DrawFireBalls;
        InitCollision(FireBallManager, kBalls, 2, 4);
        FireBallManager->work->position = *from;
    }
    auto* b = static_cast<FireBall*>(AllocMemoryZero(1, sizeof(FireBall)));
    if (b == nullptr) return 0;
    // It rises as fast as it must to fall from its height onto the point.
    const float drop = from->y - to->y;
    // Falling time from the drop: 50 units give the root of 200 * 50, which is 100 passes, and the
    // steps then add up to 50.5. A target level with or above the start gives 0.
    const float s = std::sqrt(2.0f * kFireBallRise * (drop > 0.0f ? drop : 0.0f));
    // Keeps the division below from meeting 0. Such a ball has no life, so it does not move and
    // burns where it was launched.
    const float steps = s > 0.0f ? s : 1.0f;
    b->position = *from;
    b->directionX = (to->x - from->x) / steps;
    b->directionZ = (to->z - from->z) / steps;
    b->riseSpeed = 0.0f;
    // Cut to a whole number so that the countdown meets 0 exactly, which the landing puff relies
    // on.
    b->life = std::trunc(s);
    b->spin = static_cast<int32_t>(Random01() * 65536.0f);
    // The ball's own previous link is already null from the zeroed allocation, which marks it as
    // the head for Unlink.
    b->next = FireBallList;
    if (FireBallList != nullptr) FireBallList->previous = b;
    FireBallList = b;
    return 1;
}

// ---- shatter ----

namespace {

ShatterSet* SetOf(TaskWork* tw) { return static_cast<ShatterSet*>(tw->workPtrB); }

void ShatterDestructor(Task* task) {
    ShatterSet* set = SetOf(task->work);
    if (set == nullptr) return;
    // The pieces go before the set that points to them. Their nodes belong to the model tree and
    // are left alone.
    FreeMemory(set->pieces);
    FreeMemory(set);
    task->work->workPtrB = nullptr;
}

// The drawn nodes of a tree in order, each with its place in the tree's frame.
void CollectPieces(const ObjectNode* node, Vec3 at, ShatterPiece* out, int32_t& n, int32_t count) {
    // The count is passed by reference through the recursion, so siblings and children fill one
    // row of pieces, and the limit keeps the row from overrunning its allocation.
    for (; node != nullptr && n < count; node = node->sibling) {
        // Adds up positions alone; a parent's turn does not swing its children, and a piece keeps
        // just its own node's angles.
        const Vec3 here{at.x + node->position.x, at.y + node->position.y, at.z + node->position.z};
        out[n++] = {const_cast<ObjectNode*>(node), here, {}, node->rotation[0], node->rotation[1], node->rotation[2], 0, 0,
                    (node->flags & 3) != 0 ? 1 : 0};
        // Flag 0x10 closes off a node's children, but its siblings are still visited.
        if (!(node->flags & 0x10)) CollectPieces(node->child, here, out, n, count);
    }
}

void DrawShatter(Task* task) {
    const ShatterSet* set = SetOf(task->work);
    if (LogicPassesLeft != 0 || set == nullptr) return;
    SetStageObjectTexlist();
    for (int i = 0; i < set->count; ++i) {
        const ShatterPiece& p = set->pieces[i];
        if (p.gone || p.node == nullptr || p.node->model == nullptr) continue;
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, p.position.x, p.position.y, p.position.z);
        kvRotateXYZ(nullptr, p.angleX, p.angleY, p.angleZ);
        DrawModelCulled(static_cast<Model*>(p.node->model), 1.0f);
        kvPopMatrix1();
    }
}

void ShatterExec(Task* task) {
    ShatterSet* set = SetOf(task->work);
    int left = 0;
    for (int i = 0; set != nullptr && i < set->count; ++i) {
        ShatterPiece& p = set->pieces[i];
        if (p.gone) continue;
        p.position = {p.position.x + p.velocity.x, p.position.y + p.velocity.y, p.position.z + p.velocity.z};
        p.velocity.y -= 0.1f;
        p.angleX += p.spinX;
        p.angleZ += p.spinZ;
        // Leaves a trail of puffs, on average one for every five passes of a piece.
        if (Random01() < 0.2f) {
            const Vec3 up{0.0f, 0.2f, 0.0f};
            SpawnSpriteFxRise(&p.position, &up, 1.0f);
        }
        // A piece is spent once it has fallen past the floor and on into the clouds.
        if (p.position.y < set->floor - 400.0f) p.gone = 1;
        else ++left;
    }
    // Also true when there is no set at all, so such a task ends on its first pass.
    if (left == 0) {
        FreeTask(task);
        return;
    }
    DrawShatter(task);
}

} // namespace

const ShatterSet* ShatterSetOf(const Task* task) { return static_cast<const ShatterSet*>(task->work->workPtrB); }

Task* ShatterObject(const Vec3* position, const Vec3* rotation, const Vec3* velocity, const Vec3* second,
                    float floorOffset, const ShatterRecord* record) {
    if (record == nullptr || record->tree == nullptr) return nullptr;
    const int32_t count = CountObjectTreeNodesUnflagged(record->tree);
    auto* set = static_cast<ShatterSet*>(AllocMemoryZero(1, sizeof(ShatterSet)));
    // A tree with nothing to count leaves this null, and the call ends below like a failed
    // allocation.
    auto* pieces = count > 0 ? static_cast<ShatterPiece*>(AllocMemoryZero(static_cast<uint32_t>(count), sizeof(ShatterPiece)))
                             : nullptr;
    Task* task = set != nullptr && pieces != nullptr ? CreateTask(kTaskWork, 3, ShatterExec) : nullptr;
    if (task == nullptr) {
        FreeMemory(pieces);
        FreeMemory(set);
        return nullptr;
    }
    // The strength is taken without its sign, so the gust pushes towards +x: a strength of -1 or 1
    // adds 1.717 and still air adds 0.017.
    const float gust = 1.7f * (std::fabs(GetGustStrength(position->x, position->z)) + 0.01f);
    set->count = count;
    set->pieces = pieces;
    set->position = {record->position.x + position->x, record->position.y + position->y, record->position.z + position->z};
    set->rotation = {record->rotation.x + rotation->x, record->rotation.y + rotation->y, record->rotation.z + rotation->z};
    set->velocity = {record->velocity.x + velocity->x, record->velocity.y + velocity->y, record->velocity.z + velocity->z};
    set->spin = {record->second.x + second->x + gust, record->second.y + second->y + 0.017f, record->second.z + second->z};
    // Measured from the combined position, not from the world's zero: at a height of 100 with
    // offsets of -20 and -5 the floor is 75, and pieces are spent below -325.
    set->floor = set->position.y + record->floorOffset + floorOffset;
    int32_t n = 0;
    CollectPieces(record->tree, set->position, pieces, n, count);
    for (int i = 0; i < count; ++i) {
        ShatterPiece& p = pieces[i];
        // Sideways each piece strays by up to 1 either way from the common speed, and upwards it
        // gets between 1 and 3 more.
        p.velocity = {set->velocity.x + set->spin.x + (Random01() - 0.5f) * 2.0f, set->velocity.y + 1.0f + Random01() * 2.0f,
                      set->velocity.z + set->spin.z + (Random01() - 0.5f) * 2.0f};
        // Up to 0x400 of turn a pass in either direction.
        p.spinX = static_cast<int32_t>((Random01() - 0.5f) * 0x800);
        p.spinZ = static_cast<int32_t>((Random01() - 0.5f) * 0x800);
    }
    task->work->position = set->position;
    task->work->workPtrB = set;
    task->display = DrawShatter;
    task->destructor = ShatterDestructor;
    return task;
}

// ---- spark lines ----

namespace {

Task* sparkManager = nullptr;

// Also used on a burst whose arrays were only partly allocated.
void FreeBurst(SparkLines* b) {
    FreeMemory(b->lines);
    FreeMemory(b->colours);
    FreeMemory(b->velocities);
    FreeMemory(b);
}

void SparkManagerDestructor(Task* task) {
    // A manager that ended on an empty list has already cleared the global, so the list is freed
    // only when the current manager goes.
    if (sparkManager != task) return;
    for (SparkLines* b = SparkLinesList; b != nullptr;) {
        SparkLines* next = b->next;
        FreeBurst(b);
        b = next;
    }
    SparkLinesList = nullptr;
    sparkManager = nullptr;
}

void DrawBurst(const SparkLines* b) {
    for (int i = 0; i < b->count; ++i) {
        // Hands the two ends over as six floats in a row, so the ends of a spark must stay next to
        // each other in the array.
        const PolygonRecord line{&b->lines[2 * i].x, &b->colours[2 * i], nullptr, 2};
        DrawLines3D(&line, 1, 0);
    }
}

void SparkManagerExec(Task* task) {
    if (SparkLinesList == nullptr) {
        if (sparkManager == task) sparkManager = nullptr;
        FreeTask(task);
        return;
    }
    for (SparkLines* b = SparkLinesList; b != nullptr;) {
        SparkLines* next = b->next;
        // Drawn before the move, so a new burst is first seen as it was spawned.
        if (LogicPassesLeft == 0) DrawBurst(b);
        MoveSparkLines(b);
        // Tested before it is lowered: a life of 250 lasts 251 passes.
        if (b->life-- == 0) {
            // The list keeps its order; the burst's neighbours are joined first.
            if (b->previous != nullptr) b->previous->next = b->next;
            else SparkLinesList = b->next;
            if (b->next != nullptr) b->next->previous = b->previous;
            FreeBurst(b);
        }
        b = next;
    }
}

} // namespace

void MoveSparkLines(SparkLines* burst) {
    for (int i = 0; i < burst->count; ++i) {
        Vec3& v = burst->velocities[i];
        Vec3& p = burst->lines[2 * i];
        // Three per cent of the speed is lost in a pass and 0.4 is taken from the upward part, so
        // a long fall settles near -13.3.
        v = {v.x * 0.97f, v.y * 0.97f - 0.4f, v.z * 0.97f};
        const float y = p.y + v.y;
        const bool crosses = (p.y <= burst->baseHeight && y >= burst->baseHeight) ||
                             (p.y >= burst->baseHeight && y < burst->baseHeight);
        // Only fast sparks bounce; slower ones pass through the base height. A fall at 5 turns
        // into a rise at 3.
        if (crosses && std::fabs(v.y) > 4.0f) {
            v.y *= -0.6f;
            // Set a hair to the side the spark now moves towards, so the next pass does not count
            // as another crossing.
            p.y = burst->baseHeight + v.y * 0.0001f;
        } else {
            p.y = y;
        }
        p.x += v.x;
        p.z += v.z;
        const float speed = Length(v);
        const float k = speed > 0.1f ? 1.3f / speed : speed;
        burst->lines[2 * i + 1] = {p.x + k * v.x, p.y + k * v.y, p.z + k * v.z};
    }
}

int32_t SpawnSparkLines(const Vec3* point, const Vec3* velocity, float spread, float baseHeight, int32_t count) {
    if (count <= 0) return 0;
    if (sparkManager == nullptr) {
        sparkManager = CreateTask(kTaskWork, 3, SparkManagerExec);
        if (sparkManager == nullptr) return 0;
        sparkManager->destructor = SparkManagerDestructor;
    }
    auto* b = static_cast<SparkLines*>(AllocMemoryZero(1, sizeof(SparkLines)));
    if (b == nullptr) return 0;
    const auto n = static_cast<uint32_t>(count);
    // Two ends and two colours for a spark, but one velocity.
    b->lines = static_cast<Vec3*>(AllocMemoryZero(2 * n, sizeof(Vec3)));
    b->colours = static_cast<uint32_t*>(AllocMemoryZero(2 * n, sizeof(uint32_t)));
    b->velocities = static_cast<Vec3*>(AllocMemoryZero(n, sizeof(Vec3)));
    if (b->lines == nullptr || b->colours == nullptr || b->velocities == nullptr) {
        FreeBurst(b);
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        const float rx = Random01(), ry = Random01(), rz = Random01();
        // Each part of the speed strays by up to the spread either way: 4.5 with a spread of 1.25
        // lies between 3.25 and 5.75.
        const Vec3 v{velocity->x + (rx - 0.5f) * 2.0f * spread, velocity->y + (ry - 0.5f) * 2.0f * spread,
                     velocity->z + (rz - 0.5f) * 2.0f * spread};
        b->velocities[i] = v;
        b->lines[2 * i] = *point;
        // Until the first move the line is as long as one pass of flight; MoveSparkLines then
        // gives it its usual length.
        b->lines[2 * i + 1] = {point->x + v.x, point->y + v.y, point->z + v.z};
        b->colours[2 * i] = 0xFFEFDFDF;
        b->colours[2 * i + 1] = 0xFFDFDFDF;
    }
    b->baseHeight = baseHeight;
    b->count = count;
    b->life = 250;
    b->next = SparkLinesList;
    if (SparkLinesList != nullptr) SparkLinesList->previous = b;
    SparkLinesList = b;
    return 1;
}
