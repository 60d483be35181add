/*
 * Runs and draws the stage's plants and flying rocks as small state machines, with the work's mode
 * leading from set-up to moving and drawing. Work fields are put to new use for each kind, so the
 * same scale slots hold a head offset, a velocity, a stretch or an animation speed. Dandelions and
 * rock bursts run their child tasks themselves; a fluff finds its place through its parent and
 * lowers the parent's count when it comes loose. The draw functions do nothing while
 * LogicPassesLeft is nonzero or their model is null.
 */
#include "stages/gusteryn/plants.h"

#include <cmath>

#include "characters/ryn/ryn.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/field_destructors.h"
#include "objects/common_routines.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/gusteryn/gusteryn.h"
#include "stages/gusteryn/pose.h"

GusterynPlantModels GusterynPlants{};

namespace {

constexpr float kRadians = 3.14159265358979f / 180.0f;
constexpr uint16_t kBlownFrames = 300;


// A part at its offset, turned back by the yaw and then to the camera.
void DrawFacing(const TaskWork* tw, Model* model, const Vec3& offset) {
    // Just the yaw of the pose is undone; its tilt about x and z stays, so the part leans with a
    // tilted plant. The turns come after the translation, so the part spins in place and does not
    // swing round the plant.
    if (model == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, offset.x, offset.y, offset.z);
    if (tw->rotation.y) kvRotateY(nullptr, -tw->rotation.y);
    if (CameraData.angleY) kvRotateY(nullptr, CameraData.angleY);
    if (CameraData.angleX) kvRotateX(nullptr, CameraData.angleX);
    LateDrawModelCulled(model, 1, 1.0f);
    kvPopMatrix1();
}

float Distance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float Horizontal(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The first of players 0 and 1 within radius of a point; -1 for none.
int PlayerWithin(const Vec3& at, float radius) {
    // Height counts in the distance, and slot 0 wins when both players are near.
    for (int slot = 0; slot < 2; ++slot) {
        const TaskWork* p = PlayerTaskWorks[slot];
        if (p != nullptr && Distance(p->position, at) <= radius) return slot;
    }
    return -1;
}

Vec3 PlayerVelocity(int slot) {
    const MotionWork* m = PlayerMotionWorks[slot];
    return m != nullptr ? PlayerMotion(m)->velocity : Vec3{0.0f, 0.0f, 0.0f};
}

float Length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// ---- dandelions ----

// The dandelion keeps its fluff count in the spare word and its head offset
// in the scale slots. Fluff and seed work: velocity in the scale slots,
// spare word = age, spare byte B = in wind. A fluff or seed stands at the
// dandelion's place (plus its own offset on the head) and is seen at the
// head: its position plus the head offset.
Vec3 HeadOffset(const Task* fluff) {
    // Read from the parent on each call, so a fluff follows its head when the pose changes.
    return fluff->parent != nullptr ? fluff->parent->work->scale : Vec3{0.0f, 0.0f, 0.0f};
}

Vec3 FluffWorld(const Task* fluff) {
    const Vec3 head = HeadOffset(fluff);
    const Vec3& p = fluff->work->position;
    return {head.x + p.x, head.y + p.y, head.z + p.z};
}

// Fluff offsets on the head: a ring of eight and a cap of five.
constexpr ChildTaskEntry Fluff(float x, float y, float z) {
    return {DandelionFluffExec, kTaskWork, 0, {0, 0, 0}, {x, y, z}, 0};
}
// The entry with a null exec ends the list, hence one more than the count. The real entries must
// number kDandelionFluffCount, because DandelionExec starts its count of fluff left from that
// constant.
const ChildTaskEntry kFluffList[kDandelionFluffCount + 1] = {
    Fluff(0.6f, 0.0f, 0.0f),  Fluff(0.42f, 0.0f, 0.42f),  Fluff(0.0f, 0.0f, 0.6f),   Fluff(-0.42f, 0.0f, 0.42f),
    Fluff(-0.6f, 0.0f, 0.0f), Fluff(-0.42f, 0.0f, -0.42f), Fluff(0.0f, 0.0f, -0.6f), Fluff(0.42f, 0.0f, -0.42f),
    Fluff(0.0f, 0.6f, 0.0f),  Fluff(0.3f, 0.45f, 0.0f),   Fluff(-0.3f, 0.45f, 0.0f), Fluff(0.0f, 0.45f, 0.3f),
    Fluff(0.0f, 0.45f, -0.3f), {nullptr, 0, 0, {0, 0, 0}, {0, 0, 0}, 0},
};

// The blown-away step shared by fluff and seeds.
void BlownStep(TaskWork* tw, const Vec3& at) {
    Vec3& v = tw->scale;
    // A near player outranks the wind: sideways speed halves and a tenth of the player's speed is
    // added upward. With v = (0.4, 0.1, 0) and a player at speed 3, v becomes (0.2, 0.4, 0).
    const int slot = PlayerWithin(at, 2.5f);
    if (slot >= 0) {
        const Vec3 pv = PlayerVelocity(slot);
        v = {v.x * 0.5f, Length(pv) * 0.1f + v.y, v.z * 0.5f};
        return;
    }
    Vec3 wind;
    // The wind flag is set once at set-up, so a fluff that started outside the wind is not caught
    // by it later. Each call closes a tenth of the gap: from 0 toward a wind of 1, v goes to 0.1,
    // then 0.19.
    if (tw->spareByteB != 0 && GetWaveOffsetAt(&at, &wind)) {
        v.x += (wind.x - v.x) * 0.1f;
        v.y += (wind.y - v.y) * 0.1f;
        v.z += (wind.z - v.z) * 0.1f;
    }
}

// The limit applies to the squared length, so drag starts at a speed of about 0.63. It slows x and
// z by 2 percent a call and leaves the vertical speed alone.
void DampStep(Vec3& v) {
    if (v.x * v.x + v.y * v.y + v.z * v.z >= 0.4f) {
        v.x *= 0.98f;
        v.z *= 0.98f;
    }
}

// ---- bounce flower ----

// Sub-mode = carried slot; spare word = frame counter; the object word =
// bounce count; work word A = carried height; scale y = stretch; rotation
// z = wobble.
constexpr float kFlowerReach = 31.0f, kFlowerLetGo = 29.0f;
const CollisionEntry kFlowerShape[1] = {{0, kShapeUprightCylinder, 0x77, 0, 0, {0, 0, 0}, 20.0f, 10.0f, 0, 0, {0, 0, 0}}};

// One row per bounce of a chain. The player is caught at or below landing and then set to carried,
// which on the later rows is a snap down: from 22 to 20, or from 25 to 21.
struct PressStep {
    float landing;  // above the flower
    int8_t kind;
    float carried;  // above the flower
};
constexpr PressStep kPress[3] = {{19.0f, 1, 19.0f}, {22.0f, 2, 20.0f}, {25.0f, 3, 21.0f}};

TaskWork* Carried(const TaskWork* tw) { return PlayerTaskWorks[tw->subMode & 1]; }

// Ends a bounce chain: with the count at 0 the next press uses the first row again. The frame
// counter has to be 0 as well, because BounceFlowerThrow counts its timeline up from it.
void ResetFlower(TaskWork* tw, int8_t mode) {
    tw->mode = mode;
    tw->spareWord = 0;
    BounceCount(tw) = 0;
}

// ---- flying rocks ----

constexpr float kFlyingRocksRangeSq = 1440000.0f;
constexpr uint16_t kBurstFrames = 150;
// The rocks circle the whirlwind's axis at this distance; a rock moves only
// while a sphere of the first radius round it is in view, and is drawn only
// while one of the second is.
constexpr float kFlyingRockCircle = 100.0f;
constexpr float kFlyingRockMoveRadius = 3.0f, kFlyingRockDrawRadius = 10.0f;

} // namespace

uint16_t& DandelionFluffLeft(TaskWork* tw) { return tw->spareWord; }
uint16_t& BounceCount(TaskWork* tw) { return tw->objectHalves[0]; }

// Fluff and seeds run through RunChildTasks here, after UpdateDandelionHead, because they add the
// head offset kept in this task's scale.
void DandelionExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        task->display = DrawDandelion;
        DandelionFluffLeft(tw) = kDandelionFluffCount;
        UpdateDandelionHead(task);
        CreateTasksFromObjectList(kFluffList, task);
        task->destructor = DeleteTaskNow;
        tw->mode = 1;
        break;
    case 1:
        DrawDandelion(task);
        UpdateDandelionHead(task);
        RunChildTasks(task);
        // The chance of a seed falls with the fluff left: 0.0009 * 13 = 0.0117 a call on a full
        // head, and 0 on a bare one. Seeds do not lower the count.
        if (0.0009f * static_cast<float>(DandelionFluffLeft(tw)) > Random01()) {
            Task* seed = CreateChildTask(kTaskWork, DandelionSeedExec, task);
            // The seed gets the dandelion's own position. FluffWorld adds the head offset, so
            // starting it at the head would count that offset twice.
            if (seed != nullptr && seed->work != nullptr) seed->work->position = tw->position;
        }
        break;
    default: DestroyChildTasks(task); break;
    }
}

void UpdateDandelionHead(Task* task) {
    TaskWork* tw = task->work;
    // DrawDandelion uses the same offset; change both together or the fluff parts from the head.
    // The result stays relative to the dandelion. With rotation.z at a quarter turn (0x4000) and
    // the others 0, (0, 3.5, 0.28) becomes (-3.5, 0, 0.28).
    Vec3 v{0.0f, 3.5f, 0.28f};
    // Turned about y, then x, then z: the stem's pose applied to the head.
    const float cy = kvCos(tw->rotation.y), sy = kvSin(tw->rotation.y);
    v = {v.x * cy + v.z * sy, v.y, -v.x * sy + v.z * cy};
    const float cx = kvCos(tw->rotation.x), sx = kvSin(tw->rotation.x);
    v = {v.x, v.y * cx - v.z * sx, v.y * sx + v.z * cx};
    const float cz = kvCos(tw->rotation.z), sz = kvSin(tw->rotation.z);
    v = {v.x * cz - v.y * sz, v.x * sz + v.y * cz, v.z};
    tw->scale = v;
}

void DrawDandelion(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || GusterynPlants.dandelionStem == nullptr) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    LateDrawModelCulled(GusterynPlants.dandelionStem, 1, 1.0f);
    DrawFacing(tw, GusterynPlants.dandelionHead, {0.0f, 3.5f, 0.28f});
    kvPopMatrix1();
}

void DandelionFluffExec(Task* task) {
    TaskWork* tw = task->work;
    const Vec3 at = FluffWorld(task);
    switch (tw->mode) {
    case 0: {
        tw->spareWord = 0;
        tw->mode = 1;
        Vec3 wind;
        tw->spareByteB = GetWaveOffsetAt(&at, &wind) ? 1 : 0;
        task->display = DrawDandelionFluff;
        break;
    }
    case 1: {
        DrawDandelionFluff(task);
        const int slot = PlayerWithin(at, 5.0f);
        // About one call in ten gets past this test, so a head near a player thins out bit by bit
        // and not all at once.
        if (slot < 0 || Random01() < 0.9f) break;
        const Vec3 pv = PlayerVelocity(slot);
        const float speed = Length(pv);
        if (speed < 0.23f) break;
        // The lift has a share of the total speed, so a run on level ground raises fluff too: a
        // player velocity of (2, 0, 0) gives x between 0 and 1.4, y = 0.4 and z = 0.
        tw->scale = {Random01() * 0.7f * pv.x, Random01() * pv.y + speed * 0.2f, Random01() * 0.7f * pv.z};
        tw->mode = 2;
        // The count is unsigned; the test against 0 keeps it from wrapping round to 65535.
        if (task->parent != nullptr && DandelionFluffLeft(task->parent->work) > 0) --DandelionFluffLeft(task->parent->work);
        break;
    }
    default: {
        // The counter has stood at 0 since set-up, so the flight lasts 300 steps and the next call
        // frees the task. Nothing may touch tw after that, hence the return.
        if (++tw->spareWord > kBlownFrames) {
            FreeTask(task);
            return;
        }
        Vec3& v = tw->scale;
        tw->position.x += v.x;
        tw->position.y += v.y;
        tw->position.z += v.z;
        BlownStep(tw, at);
        DampStep(v);
        // Gravity acts until the fall is faster than 0.01, so by itself it takes v.y no lower than
        // -0.013 and the fluff then sinks at a steady rate.
        if (v.y >= -0.01f) v.y -= 0.003f;
        DrawDandelionFluff(task);
        break;
    }
    }
}

// Draws fluff and seeds alike. FluffWorld already holds the turned head, so the dandelion's pose
// is not pushed here.
void DrawDandelionFluff(Task* task) {
    if (LogicPassesLeft != 0 || GusterynPlants.fluff == nullptr) return;
    const Vec3 at = FluffWorld(task);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    if (CameraData.angleY) kvRotateY(nullptr, CameraData.angleY);
    LateDrawObjectCulled(GusterynPlants.fluff, 1, 1.0f);
    kvPopMatrix1();
}

void DandelionSeedExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    const Vec3 at = FluffWorld(task);
    Vec3& v = tw->scale;
    // Set-up runs on into the first step, so a new seed moves in the same call. In wind it starts
    // at the full wind velocity, otherwise with x and z from 0.05 to 0.1 and y from 0.0125 to
    // 0.025.
    if (tw->mode == 0) {
        tw->spareWord = 0;
        Vec3 wind;
        tw->spareByteB = GetWaveOffsetAt(&at, &wind) ? 1 : 0;
        if (tw->spareByteB != 0) v = wind;
        else v = {(Random01() + 1.0f) * 0.05f, (Random01() + 1.0f) * 0.0125f, (Random01() + 1.0f) * 0.05f};
        task->display = DrawDandelionFluff;
        tw->mode = 1;
    }
    if (++tw->spareWord > kBlownFrames) {
        FreeTask(task);
        return;
    }
    tw->position.x += v.x;
    tw->position.y += v.y;
    tw->position.z += v.z;
    DrawDandelionFluff(task);
    if (PlayerWithin(at, 2.5f) >= 0) {
        BlownStep(tw, at);
    } else {
        BlownStep(tw, at);
        // One random number drives all three axes: r = 0 scales x and z by 0.95 and y by 0.98, r =
        // 1 by 1.05 and 1.02. Near a player this jitter is left out.
        const float r = Random01();
        v.x *= 0.95f + 0.1f * r;
        v.z *= 0.95f + 0.1f * r;
        v.y *= 0.98f + 0.04f * r;
    }
    DampStep(v);
    // A seed that has almost stopped sideways sinks by its position, so no falling speed builds up
    // in v.
    if (std::fabs(v.x) < 0.01f && std::fabs(v.z) < 0.01f) tw->position.y -= 0.01f;
}

// ---- pompom flower ----

void PompomFlowerExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        task->display = DrawPompomFlower;
        task->destructor = NullFunction;
        tw->mode = 1;
    }
    DrawPompomFlower(task);
}

void DrawPompomFlower(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || GusterynPlants.pompomBase == nullptr) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    LateDrawModelCulled(GusterynPlants.pompomBase, 1, 1.0f);
    for (ObjectNode* head : GusterynPlants.pompomHeads) {
        if (head != nullptr) DrawFacing(tw, static_cast<Model*>(head->model), head->position);
    }
    kvPopMatrix1();
}

// ---- bounce flower ----

void BounceFlowerExec(Task* task) {
    TaskWork* tw = task->work;
    // A chain runs from waiting through pressed and throwing to rearm, which leads back to pressed
    // for the next bounce or to waiting when the chain ends. Another mode value goes back to
    // set-up.
    switch (tw->mode) {
    case kFlowerSetUp:
        tw->subMode = 0;
        tw->rotation.z = 0;
        tw->scale = {1.0f, 0.0f, 1.0f};
        tw->spareWord = 0;
        BounceCount(tw) = 0;
        InitCollision(task, kFlowerShape, 1, 4);
        task->display = DrawBounceFlower;
        tw->mode = kFlowerWaiting;
        break;
    case kFlowerWaiting: WaitBounceFlowerLanding(task); break;
    case kFlowerPressed:
        if (tw->subMode == 1) BounceFlowerHoldGuard(task);
        // The guard may just have put the flower back to waiting, so the mode is tested again
        // before the press.
        if (tw->mode == kFlowerPressed) BounceFlowerPress(task);
        break;
    case kFlowerThrowing: BounceFlowerThrow(task); break;
    case kFlowerRearm: BounceFlowerRearm(task); break;
    case kFlowerGone: DestroyTask(task); return;
    default: tw->mode = kFlowerSetUp; break;
    }
    DrawBounceFlower(task);
}

void WaitBounceFlowerLanding(Task* task) {
    TaskWork* tw = task->work;
    for (int slot = 0; slot < 2; ++slot) {
        const TaskWork* p = PlayerTaskWorks[slot];
        if (p == nullptr) continue;
        // For a flower at y = 100 the player has to be above 119 and below 195. Slot 0 is tested
        // first and ends the loop.
        if (Horizontal(p->position, tw->position) < kFlowerReach && p->position.y > tw->position.y + 19.0f &&
            p->position.y < tw->position.y + 95.0f) {
            tw->mode = kFlowerPressed;
            tw->subMode = static_cast<uint8_t>(slot);
            break;
        }
    }
    // Waiting is the one mode that registers the cylinder; it is absent while the player is
    // pressed down into the flower.
    if (tw->collision != nullptr) RegisterCollision(tw);
}

// Called while slot 1 holds the flower. When player 0 is above it the chain is dropped, and the
// waiting mode, which tests slot 0 first, can hand the flower over.
void BounceFlowerHoldGuard(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (p0 != nullptr && Horizontal(p0->position, tw->position) < kFlowerReach &&
        p0->position.y > tw->position.y + 19.0f)
        ResetFlower(tw, kFlowerWaiting);
}

void BounceFlowerPress(Task* task) {
    TaskWork* tw = task->work;
    TaskWork* p = Carried(tw);
    if (p == nullptr || Horizontal(p->position, tw->position) >= kFlowerLetGo) {
        tw->mode = kFlowerWaiting;
        tw->spareWord = 0;
        return;
    }
    // Counts above 2 stay on the last row, which keeps the index inside the table however long the
    // chain gets.
    const PressStep& step = kPress[BounceCount(tw) < 2 ? BounceCount(tw) : 2];
    // The player is still coming down, so the mode stays. On the first bounce, a flower at y = 100
    // catches the player at 119 or lower and holds them at 119.
    if (p->position.y > tw->position.y + step.landing) return;
    RequestPlayerActionByKind(tw->subMode, step.kind);
    tw->workFloatA = tw->position.y + step.carried;
    p->position.y = tw->workFloatA;
    tw->mode = kFlowerThrowing;
}

void BounceFlowerThrow(Task* task) {
    TaskWork* tw = task->work;
    TaskWork* p = Carried(tw);
    const uint16_t frame = ++tw->spareWord;
    const uint16_t count = BounceCount(tw);
    const uint8_t slot = tw->subMode;
    // Six frames of sinking: 6 * 1.2 = 7.2 units on the first bounce, 6 * 1.4 = 8.4 on later ones,
    // while the stretch grows to 0.6. The height is kept in work word A and written over the
    // player's own on each call.
    if (frame <= 6) {
        tw->workFloatA -= count == 0 ? 1.2f : 1.4f;
        if (p != nullptr) {
            p->position.y = tw->workFloatA;
            const float dx = tw->position.x - p->position.x, dz = tw->position.z - p->position.z;
            const float d = std::sqrt(dx * dx + dz * dz);
            // The pull of 1.5 starts beyond 3 units, so a step cannot overshoot the middle.
            if (d > 3.0f) {
                p->position.x += dx / d * 1.5f;
                p->position.z += dz / d * 1.5f;
            }
        }
        tw->scale.y += 0.1f;
        return;
    }
    if (frame == 7) {
        // The first bounce spends this frame rising by 2 and launches on frame 8 at speed 3. Later
        // bounces launch now, at 5 for the second and 7 from the third on.
        if (count == 0) {
            tw->workFloatA += 2.0f;
            if (p != nullptr) p->position.y = tw->workFloatA;
        } else {
            PlaySound(kBounceSound, nullptr, 0, 0);
            if (count == 1) RequestPlayerLaunchByKind(slot, 2, 0.0f, 5.0f, 0.0f);
            else RequestPlayerLaunchByKind(slot, 3, 0.0f, 7.0f, 0.0f);
        }
    } else if (frame == 8 && count == 0) {
        PlaySound(kBounceSound, nullptr, 0, 0);
        RequestPlayerLaunchByKind(slot, 1, 0.0f, 3.0f, 0.0f);
    }
    tw->rotation.z += 8192;
    // The rotation is the phase of the wobble, 45 degrees a frame, and does not turn the model.
    // Frame 7 gives 0.707 * 53 * 0.02 = 0.75, frame 9 gives -0.72, and frame 41 sets the spring
    // back to rest.
    tw->scale.y = kvCos(tw->rotation.z) * static_cast<float>(60 - frame) * 0.02f;
    if (frame > 40) {
        tw->scale.y = 0.0f;
        tw->rotation.z = 0;
        tw->mode = kFlowerRearm;
        tw->spareWord = 0;
    }
}

void BounceFlowerRearm(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* p = Carried(tw);
    if (p == nullptr) {
        ResetFlower(tw, kFlowerWaiting);
        return;
    }
    // Either of the player's two low flag bits ends the chain. Otherwise the flower stays in this
    // mode until the player is down to 39 units above it, then counts a bounce; the sideways
    // distance is checked in BounceFlowerPress.
    if ((p->flags & 0x0003) != 0) {
        ResetFlower(tw, kFlowerWaiting);
    } else if (p->position.y <= tw->position.y + 39.0f) {
        ++BounceCount(tw);
        tw->mode = kFlowerPressed;
    }
}

void DrawBounceFlower(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || GusterynPlants.flowerBase == nullptr) return;
    const float s = tw->scale.y;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    const Vec3& off = GusterynPlants.springOffset;
    // The sign of the stretch picks the spring, and the second one is lengthened by 1.8: s = -0.72
    // is drawn at about 1.3 in y. The largest axis scale goes to the culled draw and is at least
    // 1, because x and z are not scaled.
    Model* spring = GusterynPlants.springs[s >= 0.0f ? 0 : 1];
    if (spring != nullptr) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, off.x, off.y, off.z);
        const float stretch = std::fabs(s);
        kvScale(nullptr, 1.0f, stretch, 1.0f);
        float largest = stretch > 1.0f ? stretch : 1.0f;
        if (s < 0.0f) {
            kvScale(nullptr, 1.0f, 1.8f, 1.0f);
            largest = stretch * 1.8f > 1.0f ? stretch * 1.8f : 1.0f;
        }
        LateDrawModelCulled(spring, 1, largest);
        kvPopMatrix1();
    }
    DrawModel(GusterynPlants.flowerBase);
    kvPopMatrix1();
}

// ---- swaying plants, flowers ----

namespace {

void SwayStep(Task* task, TaskFunc display) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        task->display = display;
        task->destructor = NullFunction;
        tw->mode = 1;
    }
    tw->workFloatA += tw->scale.x;
}

void DrawSway(Task* task, const Action* action, bool sorted) {
    TaskWork* tw = task->work;
    if (action == nullptr || LogicPassesLeft != 0) return;
    const float last = action->motion != nullptr ? static_cast<float>(action->motion->frameCount) - 1.0f : 0.0f;
    // The frame goes back to 0 and not to the remainder: with 30 frames, 29.5 becomes 0. SwayStep
    // just adds to it, so the wrap depends on this draw.
    if (tw->workFloatA > last) tw->workFloatA = 0.0f;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    if (sorted) DrawActionSorted(action, tw->workFloatA, 1);
    else DrawAction(action, tw->workFloatA);
    kvPopMatrix1();
}

void FlowerExec(Task* task, ObjectNode* model) {
    task->work->objectPtr = model;
    SetTaskWorkFlag4000(task);
    ExecCommonObjectB(task);
}

} // namespace

void SwayPlantExec(Task* task) {
    SwayStep(task, DrawSwayPlant);
    DrawSwayPlant(task);
}
void DrawSwayPlant(Task* task) { DrawSway(task, GusterynPlants.swayPlant, false); }
void SwayTreeExec(Task* task) {
    SwayStep(task, DrawSwayTree);
    DrawSwayTree(task);
}
void DrawSwayTree(Task* task) { DrawSway(task, GusterynPlants.swayTree, true); }
void FlowerAExec(Task* task) { FlowerExec(task, GusterynPlants.flowerA); }
void FlowerBExec(Task* task) { FlowerExec(task, GusterynPlants.flowerB); }

// ---- flying rocks ----

void FlyingRocksSourceExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kFlyingRocksRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) tw->mode = 1;
    const uint16_t previous = tw->spareWord++;
    // The counter is compared as it was before this call: with scale.z = 20 the limit is 60, and
    // the 62nd call starts the first burst.
    if (tw->scale.z + 40.0f < static_cast<float>(previous)) {
        // The burst is a task of its own and not a child, so its rocks fly on when the source is
        // killed for range. It needs just the height, since x and z come from kWhirlwindAnchor.
        Task* burst = CreateTask(kTaskWork, 3, FlyingRocksBurstExec);
        if (burst != nullptr && burst->work != nullptr) burst->work->position.y = tw->position.y;
        tw->spareWord = 0;
    }
    if (GetGlobalStopFlags() != 0 && LogicPassesLeft == 0) DrawStageObjectInPose(tw, GusterynPlants.rockSourceMarker);
}

void FlyingRocksBurstExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->mode = 1;
        for (int i = 0; i < kFlyingRockModels; ++i) {
            Task* rock = CreateChildTask(kTaskWork, FlyingRockExec, task);
            if (rock == nullptr || rock->work == nullptr) continue;
            rock->work->position = {kWhirlwindAnchor.x, tw->position.y, kWhirlwindAnchor.z};
            rock->work->objectPtr = GusterynPlants.flyingRocks[i];
        }
        SetCameraFlag4(1);
        return;
    }
    if (++tw->spareWord > kBurstFrames) {
        DestroyChildTasks(task);
        FreeTask(task);
        return;
    }
    RunChildTasks(task);
}

void FlyingRockExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->position.x = kWhirlwindAnchor.x;
        tw->position.z = kWhirlwindAnchor.z;
        tw->workFloatA = Random01();
        tw->workFloatB = Random01() * 360.0f;
        task->display = DrawFlyingRock;
        tw->mode = 1;
        return;
    }
    const TaskWork* p = PlayerTaskWorks[0];
    // Outside these limits the rock stays where it is and is not drawn from here; it goes on once
    // it is in view, less than 70 below player 0 and under the camera again.
    if (!CheckObjectVisible(&tw->position, kFlyingRockMoveRadius) || p == nullptr ||
        !(tw->position.y > p->position.y - 70.0f) || !(tw->position.y < CameraData.position.y))
        return;
    const float k = tw->workFloatA;
    // Whole degrees a call: with k from 0 to 1 this is 8 below two thirds and 9 from there on, so
    // the rocks slowly spread round the circle.
    tw->workFloatB += std::trunc(k * 1.5f + 8.0f);
    tw->position.x = kWhirlwindAnchor.x + std::cos(-tw->workFloatB * kRadians) * kFlyingRockCircle;
    tw->position.z = kWhirlwindAnchor.z + std::sin(-tw->workFloatB * kRadians) * kFlyingRockCircle;
    tw->position.y += k * 1.3f + Random01() * 3.4f;
    // Degrees become units of 65536 to the turn: k = 0.5 gives 1 degree or 182 units about x and
    // z, and 2.5 degrees or 455 units about y.
    const Angle tumble = static_cast<Angle>(std::trunc(2.0f * k * 65536.0f / 360.0f));
    tw->rotation.x += tumble;
    tw->rotation.z += tumble;
    tw->rotation.y += static_cast<Angle>(std::trunc(5.0f * k * 65536.0f / 360.0f));
    DrawFlyingRock(task);
}

void DrawFlyingRock(Task* task) {
    const TaskWork* tw = task->work;
    Model* rock = static_cast<Model*>(tw->objectPtr);
    if (rock == nullptr || LogicPassesLeft != 0 || !CheckObjectVisible(&tw->position, kFlyingRockDrawRadius)) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    LateDrawModelCulled(rock, 0, 1.0f);
    kvPopMatrix1();
}
