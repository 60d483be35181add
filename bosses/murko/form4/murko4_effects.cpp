// Water round the fourth form: columns that shoot up where it lands or
// strikes, rings spreading from its wake, spray puffs, and the drops that fly
// out when it is hit and flow back to rebuild it. Columns and rings are
// counted, so a busy pond never holds more than five and twenty-one.
// The effects keep their records in a typed view of the task's ext work.
#include <algorithm>
#include <cmath>

#include "bosses/common/boss_helpers.h"
#include "bosses/murko/form4/murko4.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/effect_tasks.h"
#include "objects/object_descriptors.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"

// Makes and runs the short-lived water effects of the fight. A creator places a task and gives it
// an Exec function, which moves the effect through its modes on each pass, draws it and frees the
// task at the end. The Draw functions do nothing while LogicPassesLeft is not zero. Columns and
// rings share the two counters here: a creator reads them, the first Exec pass adds one and the
// last takes it away. Drops make spray puffs when they enter the water and enlarge the boss
// through MurkoForm4BossScale when they are done.
uint8_t SplashColumnCount = 0;
uint8_t WakeRingCount = 0;

namespace {

constexpr int32_t kColumnSound = 375, kSplashSound = 366;
constexpr float kColumnStep = 0.1f, kColumnHeight = 40.0f;
constexpr float kWakeGrowth = 0.05f, kWakeEnd = 10.0f;
constexpr uint8_t kSprayFrames = 8;
constexpr float kSpraySpread = 0.5f, kSprayScale = 5.0f;
constexpr int32_t kPulseStep = 2730;
constexpr float kDropFall = 0.027222224f, kDropLowest = -30.0f, kDropReach = 10.0f, kDropGrowth = 0.04f;
constexpr int32_t kDropFlight = 120;
constexpr float kReformed = 0.96f;

// Attack 0 and defence 0: it only pushes and knocks.
const CollisionEntry kColumnEntry = {0, kShapeUprightCylinder, 0x70, 0x80, kEntryDamageable, {0.0f, 40.0f, 0.0f},
                                     9.0f, 40.0f, 0.0f, 0, {0, 0, 0}};

SplashColumnWork* ColumnOf(Task* t) { return ViewOf<SplashColumnWork>(t->extWork); }
ReturningDropWork* DropOf(Task* t) { return ViewOf<ReturningDropWork>(t->extWork); }
// Names for general TaskWork fields. The ring uses scale.x, the puff objectFloat and workFloatB,
// the drop workIntA; a new name needs a field that its own task leaves free.
float& WakeSize(TaskWork* tw) { return tw->scale.x; }
float& SprayFrame(TaskWork* tw) { return tw->objectFloat; }
float& SprayStepSpread(TaskWork* tw) { return tw->workFloatB; }
int32_t& Countdown(TaskWork* tw) { return tw->workIntA; }

// One part of a column: rises in 10 passes, then falls at half the step.
void StepColumnPart(TaskWork* tw, ColumnPart& part) {
    if (part.state == kColumnRising) {
        part.height += part.step;
        if (part.height >= 1.0f) {
            part.height = 1.0f;
            // The halved step, 0.1 to 0.05, stays in the part and makes the fall last about 20
            // passes. Whoever starts a part rising again has to set its step anew.
            part.step *= 0.5f;
            part.state = kColumnFalling;
        }
    } else if (part.state == kColumnFalling) {
        part.height -= part.step;
        if (part.height <= 0.0f) {
            part.height = 0.0f;
            // Leaving the falling state makes the ring below a single event, one for each part.
            part.state = kColumnDone;
            static const ShockRingParams kRing = {0.1f, 0, 3.0f};
            SpawnShockRing(&tw->position, &kRing, 1.0f);
        }
    }
}

} // namespace

// Common start for columns, rings, drops and the level's floaters. The caller gets null or a task
// with both task work and enemy work, so one null check is enough before writing to it.
Task* MurkoForm4EffectTask(uint8_t flags, TaskFunc exec) {
    Task* t = CreateTask(flags, 3, exec);
    if (t == nullptr || t->work == nullptr) return nullptr;
    // A failed enemy work frees the task itself.
    return AllocEnemyWork(t, t->work) != nullptr ? t : nullptr;
}

// An effect lowers its counter in its own last pass, not in a destructor. StartMurkoForm4Fight
// therefore clears both before it makes the boss, or effects deleted halfway through an earlier
// try would still take up places.
void ResetMurkoForm4EffectCounts() {
    SplashColumnCount = 0;
    WakeRingCount = 0;
}

// ---- columns ----

Task* CreateSplashColumn(const Vec3* point, const Vec3* velocity) {
    if (SplashColumnCount >= kSplashColumnMax) return nullptr;
    Task* t = MurkoForm4EffectTask(kTaskWork | kTaskExtWork, SplashColumnExec);
    if (t == nullptr) return nullptr;
    t->work->position = {point->x, kMurkoForm4WaterLine, point->z};
    SplashColumnWork* c = ColumnOf(t);
    *c = SplashColumnWork{};
    if (velocity != nullptr) c->velocity = *velocity;
    // The last argument is the collision kind. Pads look for kind 3 in MurkoForm4PadExec, so
    // changing it can change what sinks them.
    InitCollision(t, &kColumnEntry, 1, 3);
    if (t->work->collision != nullptr) t->work->collision->flags &= static_cast<uint16_t>(~kCollisionAttackable);
    t->display = DrawSplashColumn;
    t->destructor = StopOwnedSoundsOnDelete;
    return t;
}

void SplashColumnExec(Task* task) {
    TaskWork* tw = task->work;
    SplashColumnWork* c = ColumnOf(task);
    tw->position = {tw->position.x + c->velocity.x, tw->position.y + c->velocity.y, tw->position.z + c->velocity.z};
    switch (tw->mode) {
    case 0:
        // Mode 0 runs on into mode 1 and the stepping below, so part 0 already stands at 0.1 when
        // first drawn, while part 1 waits idle at 0.
        c->parts[0] = {0.0f, kColumnStep, kColumnRising};
        c->parts[1] = {0.0f, kColumnStep, kColumnIdle};
        PlaySoundAtTask(kColumnSound, task, 1, 128, 30, tw);
        StartRumbleTimed(0, 1);
        ++SplashColumnCount;
        tw->mode = 1;
        [[fallthrough]];
    case 1:
        // Part 0 reaches the top on the tenth pass; the eleventh finds it falling and starts part
        // 1, so one goes up while the other comes down.
        if (c->parts[0].state == kColumnFalling) {
            c->parts[1].state = kColumnRising;
            c->parts[1].step = kColumnStep;
            tw->mode = 2;
        }
        break;
    case 2:
        if (c->parts[0].state == kColumnDone && c->parts[1].state == kColumnDone) tw->mode = 3;
        break;
    default:
        --SplashColumnCount;
        FreeTask(task);
        return;
    }
    for (ColumnPart& part : c->parts) StepColumnPart(tw, part);
    if (CollisionInfo* info = tw->collision; info != nullptr && info->entries != nullptr) {
        // The collision follows part 0 alone: both values are 20 at height 0.5, 40 at the top, and
        // 0 again while part 1 is still falling. Set before RegisterCollision, so contacts use
        // this pass's size.
        info->entries[0].centre.y = c->parts[0].height * kColumnHeight;
        info->entries[0].b = c->parts[0].height * kColumnHeight;
    }
    KnockPlayerFromSpecialMove(tw);
    RegisterCollision(tw);
    DrawSplashColumn(task);
}

void DrawSplashColumn(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    const SplashColumnWork* c = ColumnOf(task);
    SetTexlist(MurkoForm4Data.columnTexlist);
    for (int i = 0; i < 2; ++i) {
        const ColumnPart& part = c->parts[i];
        if (part.height <= 0.0f || MurkoForm4Data.columns[i] == nullptr) continue;
        const bool risingOrIdle = part.state == kColumnIdle || part.state == kColumnRising;
        // Rising holds -0.5. Falling darkens with the height: -0.75 at half height, close to -1
        // just before the part is gone.
        const float shade = risingOrIdle ? -0.5f : -0.5f - (1.0f - part.height) * 0.5f;
        SetMaterial(0.0f, shade, shade, shade);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        kvScale(nullptr, 1.0f, part.height, 1.0f);
        LateDrawObjectCulledDefault(MurkoForm4Data.columns[i], 4);
        ResetMaterial();
        kvPopMatrix1();
    }
}

// ---- wake rings ----

Task* CreateWakeRing(const Vec3* point, const int32_t* rotation) {
    if (WakeRingCount >= kWakeRingMax) return nullptr;
    Task* t = MurkoForm4EffectTask(kTaskWork, WakeRingExec);
    if (t == nullptr) return nullptr;
    t->work->position = {point->x, kMurkoForm4WaterLine, point->z};
    t->work->rotation = {rotation[0], rotation[1], rotation[2]};
    t->display = DrawWakeRing;
    return t;
}

void WakeRingExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        ++WakeRingCount;
        WakeSize(tw) = 0.0f;
        tw->scale.z = 0.0f;
        tw->mode = 1;
    }
    // At 0.05 a pass a ring lives about 200 passes. scale.x is the leading value and scale.z its
    // copy; the pass that reaches 10 frees the ring undrawn.
    WakeSize(tw) += kWakeGrowth;
    tw->scale.z = WakeSize(tw);
    if (WakeSize(tw) >= kWakeEnd) {
        --WakeRingCount;
        FreeTask(task);
        return;
    }
    DrawWakeRing(task);
}

void DrawWakeRing(Task* task) {
    if (LogicPassesLeft != 0 || MurkoForm4Data.wakeRing == nullptr) return;
    const TaskWork* tw = task->work;
    const float size = tw->scale.x;
    SetTexlist(MurkoForm4Data.waveTexlist);
    kvPushMatrix(nullptr);
    SaveDrawControl();
    SaveAttrMasks();
    kvSetDrawControl(20);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Angles run 65536 to a turn. The 16-bit cast drops whole turns, so the call is skipped for a
    // rotation of 49152 and also for -16384, where the difference is 65536.
    if (static_cast<int16_t>(49152 - tw->rotation.y) != 0) kvRotateY(nullptr, 49152 - tw->rotation.y);
    kvScale(nullptr, size, 1.0f, size);
    // Goes from just under 1 for a new ring through 0 at size 5 to nearly -1 at size 10.
    const float c = 1.0f - 2.0f * (size * 0.1f);
    SetMaterial(0.0f, c, c, c);
    SetAttrMaskBits(0, 0x2000000u);
    LateDrawObjectCulled(MurkoForm4Data.wakeRing, 0, std::max(size, 1.0f));
    ResetMaterial();
    RestoreAttrMasks();
    RestoreDrawControl();
    kvPopMatrix1();
}

// ---- spray ----

Task* CreateSprayPuff(const Vec3* point) {
    // Puffs share this one sprite and none owns it; each creation fills it again from the same
    // MurkoForm4Data fields.
    InitSprite(&MurkoForm4SpraySprite, MurkoForm4Data.sprayTexlist, MurkoForm4Data.sprayFrames);
    Task* t = CreateTask(kTaskWork, 5, SprayPuffExec);
    if (t == nullptr || t->work == nullptr) return nullptr;
    t->work->position = *point;
    t->work->subMode = kSprayFrames;
    t->work->workPtrA = &MurkoForm4SpraySprite;
    SprayStepSpread(t->work) = kSpraySpread;
    t->display = DrawSprayPuff;
    return t;
}

void SprayPuffExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->mode = 1;
    } else {
        // The frame advances by a random 0.5 to 1, so puffs made together drift apart. With 8
        // frames a puff ends on reaching frame 7, after 7 to about 14 steps, and frame 6 is the
        // last drawn.
        SprayFrame(tw) += 1.0f - Random01() * SprayStepSpread(tw);
        if (static_cast<int32_t>(SprayFrame(tw)) >= tw->subMode - 1) {
            SprayFrame(tw) = static_cast<float>(tw->subMode - 1);
            FreeTask(task);
            return;
        }
    }
    DrawSprayPuff(task);
}

void DrawSprayPuff(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const auto* sprite = static_cast<const Sprite*>(tw->workPtrA);
    if (sprite == nullptr || sprite->texlist == nullptr || sprite->frames == nullptr) return;
    kvPushMatrix(nullptr);
    SetMaterial(0.75f, 0.25f, 0.25f, 0.25f);
    // Both factors at One add the puff to the picture. They are not saved, so the alpha pair has
    // to be written back after the draw.
    SetBlendMode(BlendSlot::Source, BlendFactor::One);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (CameraView != nullptr) {
        if (CameraView->rotation.y) kvRotateY(nullptr, CameraView->rotation.y);
        if (CameraView->rotation.x) kvRotateX(nullptr, CameraView->rotation.x);
    }
    kvScale(nullptr, kSprayScale, kSprayScale, kSprayScale);
    LateDrawWorldSprite(sprite, SpriteInModel{}, static_cast<int32_t>(SprayFrame(tw)), 34, 4);
    ResetMaterial();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    kvPopMatrix1();
}

// ---- returning drops ----

Task* CreateReturningDrop(const Vec3* point) {
    Task* t = MurkoForm4EffectTask(kTaskWork | kTaskExtWork, ReturningDropExec);
    if (t == nullptr) return nullptr;
    t->work->position = *point;
    ReturningDropWork* d = DropOf(t);
    *d = ReturningDropWork{};
    d->pulse = static_cast<int32_t>(Random01() * 65536.0f);
    t->display = DrawReturningDrop;
    return t;
}

void ReturningDropExec(Task* task) {
    TaskWork* tw = task->work;
    ReturningDropWork* d = DropOf(task);
    d->pulse += kPulseStep;
    switch (tw->mode) {
    case 0: {
        const auto a = static_cast<int32_t>(Random01() * 65536.0f), b = static_cast<int32_t>(Random01() * 65536.0f);
        // Two random angles give a direction of length 1. The drop starts 10 units out along it
        // and flies on at one unit a pass.
        const Vec3 dir{kvCos(a) * kvSin(b), kvSin(a), kvCos(a) * kvCos(b)};
        d->velocity = dir;
        tw->position = {tw->position.x + dir.x * 10.0f, tw->position.y + dir.y * 10.0f, tw->position.z + dir.z * 10.0f};
        tw->scale = {1.0f, 1.0f, 1.0f};
        Countdown(tw) = kDropFlight;
        // A drop that starts under the water never splashes.
        d->splashed = tw->position.y < kMurkoForm4WaterLine ? 1u : 0u;
        tw->mode = 1;
        break;
    }
    case 1:
        if (d->splashed == 0 && tw->position.y < kMurkoForm4WaterLine) {
            d->splashed = 1;
            PlaySound(kSplashSound, nullptr, 0, 0);
            for (int i = 0; i < 5; ++i) {
                const Vec3 at{tw->position.x + Random01() * 5.0f - 2.5f, tw->position.y,
                              tw->position.z + Random01() * 5.0f - 2.5f};
                CreateSprayPuff(&at);
            }
        }
        tw->position = {tw->position.x + d->velocity.x, tw->position.y + d->velocity.y, tw->position.z + d->velocity.z};
        d->velocity.y -= kDropFall;
        // The drop rests at -30 from here on: its sideways speed is cleared too, and this same
        // test catches what the fall adds later.
        if (tw->position.y < kDropLowest) {
            d->velocity = {0.0f, 0.0f, 0.0f};
            tw->position.y = kDropLowest;
        }
        if (--Countdown(tw) < 0) tw->mode = 2;
        break;
    default: {
        if (MurkoForm4BossPosition == nullptr || MurkoForm4BossScale == nullptr) {
            FreeTask(task);
            return;
        }
        const Vec3 b = *MurkoForm4BossPosition;
        const float dx = b.x - tw->position.x, dy = b.y - tw->position.y, dz = b.z - tw->position.z;
        const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
        // A hundredth of the gap each pass: 2 units from 200 away, half a unit from 50. The drop
        // slows as it nears, so it counts as arrived at 10 units.
        d->velocity = {dx * 0.01f, dy * 0.01f, dz * 0.01f};
        tw->position = {tw->position.x + d->velocity.x, tw->position.y + d->velocity.y, tw->position.z + d->velocity.z};
        // The distance is the one before this pass's move. Once the boss is at 0.96, drops in this
        // mode finish wherever they are, and each still adds its 0.04.
        if (dist <= kDropReach || MurkoForm4BossScale->x >= kReformed) {
            Vec3& s = *MurkoForm4BossScale;
            s.z += kDropGrowth;
            s.x = s.y = s.z;
            FreeTask(task);
            return;
        }
        break;
    }
    }
    DrawReturningDrop(task);
}

void DrawReturningDrop(Task* task) {
    if (LogicPassesLeft != 0 || MurkoForm4Data.drop == nullptr) return;
    const TaskWork* tw = task->work;
    const ReturningDropWork* d = DropOf(task);
    SetTexlist(MurkoForm4Data.commonTexlist);
    SaveDrawState();
    SetGlowDrawState(0.5f);
    // Sine and cosine of one angle, each from 1.5 to 2.5, so width and height swell in turn: 2
    // across and 2.5 high at pulse 0, 2.5 and 2 at 16384.
    const float across = kvSin(d->pulse) * 0.5f + 2.0f, up = kvCos(d->pulse) * 0.5f + 2.0f;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvScale(nullptr, across, up, across);
    SetLateDepthBias(100.0f);
    LateDrawObjectCulled(MurkoForm4Data.drop, 0, std::max(across, up));
    SetLateDepthBias(0.0f);
    kvPopMatrix1();
    RestoreDrawState();
}
