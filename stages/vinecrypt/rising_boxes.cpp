/*
 * Runs boxes that rise and sink in a cycle and a turning drum whose horns come out by turns. The
 * first pass of a box or horn only sets it up; later passes step it, register its collision and
 * draw it. Both keep a counter in degrees in spareWord, which RiseHeight turns into the height in
 * scale.y that drawing and collision share. The drum picks a horn number into scale.x, runs its
 * horns as child tasks, and picks again only once they have cleared its spareByteB. Dust and smoke
 * are spawned on the side toward the camera.
 */
#include "stages/vinecrypt/rising_boxes.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/draw/sprites.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/land/land_math.h"
#include "player/player_slots.h"
#include "stages/vinecrypt/placed_pose.h"

static SpriteFxParams RisingDustDesc = {1.0f, 0.23f, 0.17f, 0.06f, 0.025f, {0, 0, 0}, {0, 0, 0}, 1.0f, 1.0f, 1.0f, 1.0f};
// Starts as a copy, so changing the values above changes both; each spawner then writes only the
// position in its own.
static SpriteFxParams DrumHornDustDesc = RisingDustDesc;
RisingBoxModels RisingBoxes{};

namespace {

constexpr CollisionEntry kRisingBoxCylinder = {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 0, 0}, 10.0f,
                                               kBoxBaseHeight, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kDamageBoxCylinder = {0, kShapeUprightCylinder, 0x77, 0x22, kEntryDamageable, {0, 0, 0}, 10.0f,
                                               kBoxBaseHeight, 0, 0, {0, 0, 0}};
// Indexed by the horn's number & 1: odd horns get the damageable entry.
constexpr CollisionEntry kHornCylinders[2] = {
    {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 34.0f, 0}, 7.5f, 5.0f, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0x22, kEntryDamageable, {0, 34.0f, 0}, 7.5f, 2.0f, 0, 0, {0, 0, 0}}};
constexpr float kDustRing = 14.3f, kSmokeRing = 13.3f, kSmokeSpeed = 0.4f;
constexpr uint8_t kDamageLevelMask = 0x03, kDamageLevel2 = 0x02;

// A full turn is 65536, so 90 degrees gives 0x4000; the cast drops any fraction.
int32_t Units(float degrees) { return static_cast<int32_t>(degrees * 65536.0f / 360.0f); }

// The direction from a point to the camera, in 16-bit units.
int32_t TowardCamera(const Vec3& p) {
    // Angle 0 here is +z, but callers place points with x + cos and z - sin, where 0 is +x, so
    // they take off a quarter turn. A camera along +x gives 0x4000 here and 0 after that.
    const Vec3& eye = CameraData.position;
    return land::RadiansToAngle(std::atan2(eye.x - p.x, eye.z - p.z));
}

float& Height(TaskWork* tw) { return tw->scale.y; }
uint16_t& Counter(TaskWork* tw) { return tw->spareWord; }

void SetEntryHeight(TaskWork* tw, float height) {
    if (CollisionEntry* e = GetCollisionEntry(tw, 0)) e->b = height;
}
void SetDamageLevel(TaskWork* tw, uint8_t level) {
    if (CollisionEntry* e = GetCollisionEntry(tw, 0))
        e->damage = static_cast<uint8_t>((e->damage & ~kDamageLevelMask) | level);
}

// A point of the task's frame, turned by its rotation z and x, in the world.
Vec3 LocalPoint(const TaskWork* tw, const Vec3& local) {
    // Turns in the same z, then x order as the drawing, so effects land on the drawn object.
    // Rotation y can be left out because callers pass points on the local y axis, which it would
    // not move.
    Matrix m;
    kvLoadIdentity(&m);
    kvRotateZ(&m, tw->rotation.z);
    kvRotateX(&m, tw->rotation.x);
    Vec3 out;
    kvTransformVector(&m, &local, &out);
    return {tw->position.x + out.x, tw->position.y + out.y, tw->position.z + out.z};
}

void DrawBox(const TaskWork* tw, Model* model) {
    if (LogicPassesLeft > 0 || model == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    TranslateTurned(tw);
    // Coming after the turns, this lifts the box along its own y axis, so a tilted box slides out
    // at its tilt.
    kvTranslate(nullptr, 0.0f, tw->scale.y, 0.0f);
    DrawModelCulled(model, 1.0f);
    kvPopMatrix1();
}

void StartBox(Task* task, const CollisionEntry* entry, TaskFunc display) {
    TaskWork* tw = task->work;
    InitCollision(task, entry, 1, 4);
    task->destructor = NullFunction;
    task->display = display;
    Counter(tw) = 0;
    tw->mode = 1;
}

Task* DrumOf(Task* horn) { return horn->parent; }

float CameraDistanceSq(const Vec3& p) {
    const Vec3& eye = CameraData.position;
    const float dx = eye.x - p.x, dy = eye.y - p.y, dz = eye.z - p.z;
    return dx * dx + dy * dy + dz * dz;
}

void CreateHornRing(Task* drum, int n, float offset, int32_t extraDegrees) {
    const TaskWork* dw = drum->work;
    Matrix m;
    kvLoadIdentity(&m);
    kvRotateZ(&m, dw->rotation.z);
    kvRotateX(&m, dw->rotation.x);
    // The drum's axis is its local x, so each ring's center lies on that axis and tilts with the
    // drum's z turn.
    const Vec3 local{offset, 0.0f, 0.0f};
    Vec3 d;
    kvTransformVector(&m, &local, &d);
    for (int i = 0; i < n; ++i) {
        Task* horn = CreateChildTask(kTaskWork, DrumHornExec, drum);
        if (horn == nullptr) continue;
        TaskWork* hw = horn->work;
        // Spaces the horns evenly in whole degrees: with n = 8 and 90 extra, horn 1 stands at 135.
        // With n = 0 the loop never runs, so nothing is divided by zero.
        hw->rotation.x = Units(static_cast<float>(i * 360 / n + extraDegrees));
        hw->rotation.y = 0;
        hw->rotation.z = dw->rotation.z;
        hw->position = {dw->position.x + d.x, dw->position.y + d.y, dw->position.z + d.z};
        // The low byte hands the horn its number for DrumHornExec's first pass. Both rings count
        // from 0, so one number names a horn in each ring.
        hw->flags = static_cast<uint16_t>((hw->flags & 0xFF00) | static_cast<uint8_t>(i));
    }
}

} // namespace

// Reads the counter as degrees of a sine: 30 gives half of kRiseHeight, 90 all of it, and 181 to
// 359, where the sine is negative, are held at 0.
float RiseHeight(uint16_t counter) {
    const float h = kRiseHeight * kvSin(Units(static_cast<float>(counter)));
    return h < 0.0f ? 0.0f : h;
}

// ---- the rising box ----

void RisingBoxMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kRisingBoxRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        StartBox(task, &kRisingBoxCylinder, DrawRisingBox);
        return;
    }
    // Stepping comes first, so the collision and the drawing both use this pass's height.
    StepRisingBox(task);
    RegisterCollision(tw);
    DrawRisingBox(task);
}

void StepRisingBox(Task* task) {
    TaskWork* tw = task->work;
    uint16_t& c = Counter(tw);
    if (c <= kRiseTop) {
        if (c == 0) PlaySoundAtPos(kRisingBoxSound, nullptr, 0, 0, tw->position.x, tw->position.y, tw->position.z);
        // Two degrees a pass up to kRiseTop and one after it, so the first part of the cycle runs
        // at twice the speed.
        c += 2;
        // Every twentieth pass counted below 90 throws a ring. The count is not cleared when the
        // cycle restarts, so passes left over carry into the next one.
        if (c < 90 && ++tw->spareByteB > 19) {
            SpawnRisingBoxDustRing(task);
            tw->spareByteB = 0;
        }
    } else {
        c += 1;
    }
    if (c > kRiseEnd) c = 0;
    Height(tw) = RiseHeight(c);
    SetEntryHeight(tw, kBoxBaseHeight + Height(tw));
}

void DrawRisingBox(Task* task) { DrawBox(task->work, RisingBoxes.box); }

// ---- the damaging box ----

void RisingDamageBoxMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        StartBox(task, &kDamageBoxCylinder, DrawRisingDamageBox);
        return;
    }
    StepRisingDamageBox(task);
    RegisterCollision(tw);
    DrawRisingDamageBox(task);
}

void StepRisingDamageBox(Task* task) {
    TaskWork* tw = task->work;
    uint16_t& c = Counter(tw);
    if (c <= kRiseTop) {
        // The test reads the counter before it moves, so the pass that steps over kRiseTop still
        // has level 2 and the next one clears it.
        SetDamageLevel(tw, kDamageLevel2);
        if (c == 0) PlaySoundAtPos(kDamageBoxSound, nullptr, 0, 0, tw->position.x, tw->position.y, tw->position.z);
        c += 2;
        if (++tw->spareByteB == 10) {
            // Height still holds the last pass's value, as it is updated at the end; the smoke
            // starts 5 below that along the box's own axis.
            const Vec3 at = LocalPoint(tw, {0.0f, Height(tw) - 5.0f, 0.0f});
            SpawnRisingBoxSmoke(&at);
            tw->spareByteB = 0;
        }
    } else {
        SetDamageLevel(tw, 0);
        c += 1;
    }
    // workFloatB latches the ring: without it, each pass above kDamageBoxRingAt would throw six
    // more puffs. The wrap below clears it for the next cycle.
    if (c > kDamageBoxRingAt && tw->workFloatB == 0.0f) {
        SpawnRisingBoxDustRing(task);
        tw->workFloatB = 1.0f;
    }
    if (c > kRiseEnd) {
        c = 0;
        tw->workFloatB = 0.0f;
    }
    Height(tw) = RiseHeight(c);
    SetEntryHeight(tw, kBoxBaseHeight + Height(tw));
}

void DrawRisingDamageBox(Task* task) { DrawBox(task->work, RisingBoxes.damageBox); }

// ---- dust and smoke ----

void SpawnRisingBoxDustRing(Task* task) {
    const Vec3 p = task->work->position;
    // With the quarter turn taken off, 0 degrees in the fan points at the camera, and the angles
    // from -90 to 80 keep the puffs on the near side.
    const int32_t base = TowardCamera(p) - 0x4000;
    static constexpr float kFan[6] = {0.0f, 40.0f, 80.0f, -90.0f, -50.0f, -10.0f};
    for (float deg : kFan) {
        const int32_t a = base + Units(deg);
        RisingDustDesc.position = {p.x + kDustRing * kvCos(a), p.y, p.z - kDustRing * kvSin(a)};
        SpawnSpriteFxSpinFromDesc(&RisingDustDesc);
    }
}

void SpawnRisingBoxSmoke(const Vec3* point) {
    SpriteGroup* group = SpriteFxGroupEntries[kFxStatic].group;
    if (group == nullptr) return;
    SpriteNode* n = AllocSprite(group, RisingSmokeUpdate);
    if (n == nullptr) return;
    // Aims at the camera, give or take 0x400 units (about 5.6 degrees): a random 0 gives the full
    // -0x400, 0.5 aims straight.
    const int32_t a = TowardCamera(*point) - 0x4000 - 0x400 + static_cast<int32_t>(Random01() * 2048.0f);
    SpriteVelocity(n) = {kSmokeSpeed * kvCos(a), Random01() * 0.22f, -kSmokeSpeed * kvSin(a)};
    n->position = {point->x + kSmokeRing * kvCos(a), point->y, point->z - kSmokeRing * kvSin(a)};
    const float d = std::sqrt(CameraDistanceSq(*point));
    n->scale = d <= 300.0f ? 0.225f + d / 480000.0f : 0.26f;
    // A random start within the first six frames keeps puffs spawned close together from playing
    // in step.
    SpriteFrameCounter(n) = Random01() * 6.0f;
    n->angle = -0x1000 + static_cast<int32_t>(Random01() * 8192.0f);
    n->color = {1.0f, 1.0f, 0.8f, 0.8f};
    n->frame = static_cast<int16_t>(SpriteFrameCounter(n));
}

void RisingSmokeUpdate(SpriteNode* node, SpriteGroup*) {
    const int32_t frames = SpriteFxFrameCounts[kFxStatic];
    const auto frame = static_cast<int32_t>(SpriteFrameCounter(node));
    if (frame >= frames) {
        // Puts the frame back on the last valid picture before the reset, as the counter has
        // already run past it.
        node->frame = static_cast<int16_t>(frames - 1);
        ResetSprite(node);
        return;
    }
    node->frame = static_cast<int16_t>(frame);
    SpriteFrameCounter(node) += 0.33f;
    Vec3& v = SpriteVelocity(node);
    // Each pass keeps 95% of the speed and adds 0.02 upward, so sideways motion dies away while
    // the rise settles toward 0.02 / 0.05 = 0.4 a pass.
    v = {v.x * 0.95f, v.y * 0.95f + 0.02f, v.z * 0.95f};
    node->position = {node->position.x + v.x, node->position.y + v.y, node->position.z + v.z};
    node->scale += 0.0005f;
}

void SpawnDrumHornDust(const Vec3* point) {
    const int32_t a = TowardCamera(*point) - 0x4000;
    DrumHornDustDesc.position = {point->x + kDustRing * kvCos(a), point->y, point->z - kDustRing * kvSin(a)};
    SpawnSpriteFxSpinFromDesc(&DrumHornDustDesc);
}

void SpawnDrumHornSmoke(const Vec3* point) { SpawnRisingBoxSmoke(point); }

// ---- the spiked drum ----

void SpikedDrumMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kSpikedDrumRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        task->destructor = ReleaseSpikedDrum;
        task->display = DrawSpikedDrum;
        AddSpikedDrumNode(task);
        tw->spareByteB = 0;
        tw->mode = 1;
        tw->rotation.y = 0;
        // scale.y is the number of horns in each ring, rounded up: 5.2 makes 6.
        const int n = static_cast<int>(std::ceil(tw->scale.y));
        CreateHornRing(task, n, kDrumRing1, 90);
        CreateHornRing(task, n, kDrumRing2, 0);
    } else {
        SyncSpikedDrumNode(task);
        ClearObjectHitFlags(tw, nullptr);
        // Drawn only while no horn is moving, and before RunChildTasks so the horns see it in the
        // same pass. With 8 horns, a random 0.8 gives trunc(6.4) = 6.
        if (tw->spareByteB == 0) tw->scale.x = std::fabs(std::trunc(Random01() * std::ceil(tw->scale.y)));
        RunChildTasks(task);
        PlaySoundAt(kDrumSound, task, 1, 0, 120, tw->position.x, tw->position.y, tw->position.z);
        PlaySoundAt(kRisingBoxSound, task, 1, 0, 120, tw->position.x, tw->position.y, tw->position.z);
    }
    // The sign of scale.z picks the direction. StepDrumHorn repeats this rule and step, and the
    // two must match for the horns to turn with the wheel.
    tw->rotation.x += tw->scale.z >= 0.0f ? kDrumSpin : -kDrumSpin;
    DrawSpikedDrum(task);
}

// The drum's land: without a node from the pool the drum still turns and
// is drawn, but cannot be stood on.
void AddSpikedDrumNode(Task* task) {
    TaskWork* tw = task->work;
    // Null marks a drum without land; SyncSpikedDrumNode and ReleaseSpikedDrum test for it.
    tw->objectPtr = nullptr;
    if (RisingBoxes.drumLand == nullptr) return;
    ObjectNode* node = AllocDynamicObject();
    if (node == nullptr) return;
    node->model = RisingBoxes.drumLand->model;
    node->scale = {1.0f, 1.0f, 1.0f};
    node->rotation[0] = tw->rotation.x;
    node->rotation[1] = 0;
    node->rotation[2] = tw->rotation.z;
    node->position = tw->position;
    node->child = nullptr;
    node->sibling = nullptr;
    RegisterDynamicCollision(kDrumLandFlags, task, node);
    tw->objectPtr = node;
}

void SyncSpikedDrumNode(Task* task) {
    TaskWork* tw = task->work;
    auto* node = static_cast<ObjectNode*>(tw->objectPtr);
    if (node == nullptr) return;
    node->rotation[0] = tw->rotation.x;
    node->rotation[1] = 0;
    node->rotation[2] = tw->rotation.z;
    node->position = tw->position;
    const auto* model = static_cast<const Model*>(node->model);
    const float radius = model != nullptr ? model->radius : 0.0f;
    if (FindPlayerInSphere(&tw->position, radius + kDrumNear)) tw->flags |= kDrumPlayerNear;
    else tw->flags &= static_cast<uint16_t>(~kDrumPlayerNear);
}

void DrawSpikedDrum(Task* task) {
    if (LogicPassesLeft > 0) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (RisingBoxes.hub != nullptr) DrawModelCulled(RisingBoxes.hub, 1.0f);
    // The second level keeps the spin off the hub, which takes only the z tilt; the wheel is also
    // moved along the axis and turned. Both levels are popped together below.
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, kDrumWheelAt, 0.0f, 0.0f);
    kvRotateX(nullptr, tw->rotation.x);
    if (RisingBoxes.wheel != nullptr) DrawModelCulled(RisingBoxes.wheel, 1.0f);
    kvPopMatrix(2);
}

void ReleaseSpikedDrum(Task* task) {
    if (auto* node = static_cast<ObjectNode*>(task->work->objectPtr)) {
        UnregisterDynamicCollision(task, node);
        FreeDynamicObject(node);
        task->work->objectPtr = nullptr;
    }
    // Horns read the drum's work through their parent, so they have to go when it does.
    DestroyChildTasks(task);
}

// ---- the horns ----

void DrumHornExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        task->destructor = NullFunction;
        task->display = DrawDrumHornFar;
        tw->spareByteB = static_cast<uint8_t>(tw->flags & 0xFF);
        InitCollision(task, &kHornCylinders[tw->spareByteB & 1], 1, 4);
        tw->mode = 1;
        tw->scale.z = 0.0f;
        return;
    }
    // Beside the camera the horn stops altogether: not drawn, not moved,
    // not collidable.
    if (CameraDistanceSq(tw->position) <= kHornCameraNear * kHornCameraNear) return;
    DrawDrumHorn(task);
    StepDrumHorn(task);
    RegisterCollision(tw);
}

void StepDrumHorn(Task* task) {
    TaskWork* tw = task->work;
    Task* drum = DrumOf(task);
    TaskWork* dw = drum != nullptr ? drum->work : nullptr;
    const bool odd = (tw->spareByteB & 1) != 0;
    tw->scale.z += 1.0f;
    const bool effect = tw->scale.z == 10.0f;
    if (dw != nullptr) {
        const int i = tw->spareByteB;
        // Picks up to two numbers at once: 6 moves horns 6 and 1 (1.5 cut down), in both rings, so
        // four horns move together; 0 picks only number 0.
        const bool chosen = i == static_cast<int>(dw->scale.x) || i == static_cast<int>(dw->scale.x * 0.25f);
        uint16_t& c = tw->spareWord;
        // The horn comes out along its own -y, so the tip is Height below kHornTip, matching the
        // shift in DrawDrumHorn.
        const Vec3 tip = LocalPoint(tw, {0.0f, kHornTip - Height(tw), 0.0f});
        if (chosen && c < 90) {
            // From 0, steps of 4 reach 92 after 23 passes; from there the branch below adds 1 a
            // pass.
            c += 4;
            dw->spareByteB = 1;
            if (effect) {
                if (odd) SpawnDrumHornSmoke(&tip);
                else SpawnDrumHornDust(&tip);
            }
        } else if (chosen && c <= kRiseTop) {
            c += 1;
            dw->spareByteB = 1;
            if (effect && odd) SpawnDrumHornSmoke(&tip);
        } else if (chosen) {
            // The move is over: clearing the drum's spareByteB lets SpikedDrumMain pick a new
            // number on its next pass.
            c = 0;
            tw->workWordA = 0;
            dw->spareByteB = 0;
        }
    }
    // The test for exactly 10 depends on this reset; whole floats this small add exactly, so it
    // holds on every tenth step.
    if (effect) tw->scale.z = 0.0f;
    tw->rotation.x += dw == nullptr || dw->scale.z >= 0.0f ? kDrumSpin : -kDrumSpin;
    Height(tw) = RiseHeight(tw->spareWord);
    SetEntryHeight(tw, kHornBaseHeight + Height(tw));
    // Odd horns carry damage only while out: at a height of exactly 0 the level drops to 0.
    if (odd) SetDamageLevel(tw, Height(tw) == 0.0f ? 0 : kDamageLevel2);
}

void DrawDrumHorn(Task* task) {
    if (LogicPassesLeft > 0) return;
    const TaskWork* tw = task->work;
    Model* model = RisingBoxes.horns[tw->spareByteB & 1];
    if (model == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    kvTranslate(nullptr, 0.0f, -tw->scale.y, 0.0f);
    DrawModel(model);
    kvPopMatrix1();
}

void DrawDrumHornFar(Task* task) {
    // Repeats the camera test because the early return in DrumHornExec covers only the draw made
    // there.
    if (CameraDistanceSq(task->work->position) <= kHornCameraNear * kHornCameraNear) return;
    DrawDrumHorn(task);
}
