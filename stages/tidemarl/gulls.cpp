/*
 * Drives three kinds of beach object. A gull flies toward a control point that itself moves toward
 * a random target around the gull's home, so its path bends; the plain and the winged gull share
 * this flight and differ in how they are drawn. The waterfall is drawn from a temporary copy of
 * its model whose texture coordinates slide with a frame counter. The updraft box counts how long
 * each player has been inside and requests a lift for them. State lives in reused task work
 * fields, so the accessors here decide what a field means.
 */
#include "stages/tidemarl/gulls.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/rockets.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

GullModels GullData;

namespace {

constexpr int8_t kGullFlying = 3;
constexpr float kFlapFall = 0.01f;
constexpr float kStepMin = 0.09f, kStepMax = 0.3f;
constexpr float kShyDistance = 30.0f;
constexpr float kShyFactor = 2.2f;
// About one degree, with 65536 to the full turn.
constexpr int32_t kGullTurn = 182;
constexpr float kAimStep = 0.7f;
constexpr float kGullScale = 1.5f;
constexpr int32_t kFacingOffset = 16384;

constexpr float kWaterfallRangeSq = 1440000.0f;
constexpr uint32_t kWaterfallDrawControl = 16;
constexpr int32_t kScrollPerFrame = 18;

constexpr int8_t kBoxWatching = 2;
constexpr float kBoxMin = 10.0f, kBoxMax = 200.0f;
constexpr int32_t kPowerMin = 1, kPowerMax = 8;
constexpr uint8_t kBoxCounterMax = 32;
constexpr uint8_t kBoxDelay = 2;
constexpr float kLiftFactor = 0.1f;

// Control point in the three work words, waypoint in the small work.
Vec3 controlPoint(const TaskWork* tw) { return {tw->objectFloat, tw->workFloatA, tw->workFloatB}; }
void setControlPoint(TaskWork* tw, const Vec3& p) {
    tw->objectFloat = p.x;
    tw->workFloatA = p.y;
    tw->workFloatB = p.z;
}
Vec3 waypoint(const Task* task) { return task->smallWork->As<GullWaypointWork>()->waypoint; }
void setWaypoint(Task* task, const Vec3& p) { task->smallWork->As<GullWaypointWork>()->waypoint = p; }
Vec3 toVec(const float (&a)[3]) { return {a[0], a[1], a[2]}; }
// A gull's scale x is not a size but its animation frame, while scale y widens the ring of
// targets.
float& animationFrame(TaskWork* tw) { return tw->scale.x; }
uint16_t& wingCounter(TaskWork* tw) { return tw->spareWord; }

float distance(const Vec3& a, const Vec3& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A step of length t from a toward b; a when they coincide.
Vec3 stepToward(const Vec3& a, const Vec3& b, float t) {
    // The step is not shortened near b: with b 0.5 away and t 0.7 the point lands 0.2 past it. The
    // zero test avoids a division by zero.
    const float d = distance(a, b);
    if (d == 0.0f) return a;
    return {a.x + (b.x - a.x) / d * t, a.y + (b.y - a.y) / d * t, a.z + (b.z - a.z) / d * t};
}

void gullSetUp(Task* task, void (*display)(Task*)) {
    TaskWork* tw = task->work;
    tw->mode = kGullFlying;
    GullState* g = GullStateOf(task);
    g->home[0] = tw->position.x;
    g->home[1] = tw->position.y;
    g->home[2] = tw->position.z;
    setWaypoint(task, tw->position);
    // Home must be stored first, because the target is picked around it; the control point then
    // starts halfway between the gull and that target.
    ObjectScatterRandom(task);
    const Vec3 w = waypoint(task);
    setControlPoint(tw, {(w.x + g->target[0]) * 0.5f, (w.y + g->target[1]) * 0.5f, (w.z + g->target[2]) * 0.5f});
    task->display = display;
}

// The one exec of both gulls; the winged one counts its wing beat too.
void gullExec(Task* task, bool winged) {
    if (KillIfOutOfRange(task)) return;
    if (task->motionWork == nullptr || task->smallWork == nullptr) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) gullSetUp(task, winged ? DrawWingedGull : DrawGull);
    GullFly(task);
    GullAim(task);
    if (winged) {
        ++wingCounter(tw);
        DrawWingedGull(task);
    } else {
        DrawGull(task);
    }
}

void turnAndScale(const TaskWork* tw) {
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != kFacingOffset) kvRotateY(nullptr, tw->rotation.y - kFacingOffset);
    kvScale(nullptr, kGullScale, kGullScale, kGullScale);
}

void drawWing(ObjectNode* wing, int32_t angle) {
    if (wing == nullptr) return;
    kvPushMatrix(nullptr);
    if (angle != 0) kvRotateZ(nullptr, angle);
    DrawObjectCulled(wing, kGullScale);
    kvPopMatrix1();
}

} // namespace

GullState* GullStateOf(Task* task) { return task->motionWork->As<GullState>(); }

void GullExec(Task* task) { gullExec(task, false); }
void WingedGullExec(Task* task) { gullExec(task, true); }

void ObjectScatterRandom(Task* task) {
    TaskWork* tw = task->work;
    GullState* g = GullStateOf(task);
    // A random value of 8192 gives 16384, a quarter turn: the target is a full ring out on x,
    // level with home on z and kGullRing above it. The height uses the absolute value, so a target
    // is never below home.
    const Angle a = static_cast<Angle>(static_cast<float>(crt_rand()) / 32768.0f * 65536.0f);
    const float ring = kGullRing + tw->scale.y;
    g->target[0] = g->home[0] + kvSin(a) * ring;
    g->target[1] = g->home[1] + std::fabs(kvSin(a) * kGullRing);
    g->target[2] = g->home[2] + kvCos(a) * ring;
    g->flapSpeed = kGullFlapStart;
}

void GullFly(Task* task) {
    TaskWork* tw = task->work;
    GullState* g = GullStateOf(task);
    animationFrame(tw) += g->flapSpeed;
    // The step follows the flap speed within 0.09 to 0.3, so a gull slows as its flapping dies
    // down. The factor for a near first player comes after the clamp and can raise the step to 0.3
    // * 2.2 = 0.66.
    float step = std::clamp(g->flapSpeed, kStepMin, kStepMax);
    g->flapSpeed -= kFlapFall;
    if (g->flapSpeed < kGullFlapRest) g->flapSpeed = kGullFlapRest;
    if (PlayerTaskWorks[0] != nullptr && distance(PlayerTaskWorks[0]->position, tw->position) < kShyDistance) {
        step *= kShyFactor;
    }
    const Vec3 control = controlPoint(tw);
    tw->position = stepToward(tw->position, control, step);
    const Vec3 away = {tw->position.x - control.x, tw->position.y - control.y, tw->position.z - control.z};
    int32_t yaw = 0, pitch = 0;
    VectorToAnglesB(&away, &yaw, &pitch);
    tw->rotation.y = static_cast<Angle>(AngleApproach(tw->rotation.y, yaw, kGullTurn));
}

void GullAim(Task* task) {
    TaskWork* tw = task->work;
    GullState* g = GullStateOf(task);
    const Vec3 control = stepToward(controlPoint(tw), toVec(g->target), kAimStep);
    setControlPoint(tw, control);
    const Vec3 from = waypoint(task);
    // With the control point 40 from the waypoint, a new target is picked once the gull is more
    // than 20 from the waypoint. Right after that the two points are about 0.7 apart, so a gull
    // more than 0.35 away picks again on the next frame.
    if (distance(tw->position, from) > distance(from, control) * 0.5f) {
        setWaypoint(task, control);
        ObjectScatterRandom(task);
    }
}

void DrawGull(Task* task) {
    TaskWork* tw = task->work;
    const Action* gull = GullData.gull;
    if (gull == nullptr) return;
    if (LogicPassesLeft == 0) {
        SetStageObjectTexlist();
        kvPushMatrix(nullptr);
        turnAndScale(tw);
        DrawAction(gull, animationFrame(tw));
        kvPopMatrix1();
    }
    // The wrap stands outside the drawing test because GullFly advances the frame on undrawn
    // passes too. A motion of 30 frames restarts at 29.
    if (gull->motion != nullptr && animationFrame(tw) >= static_cast<float>(gull->motion->frameCount) - 1.0f) {
        animationFrame(tw) = 0.0f;
    }
}

void DrawWingedGull(Task* task) {
    if (LogicPassesLeft != 0 || GullData.body == nullptr || task->motionWork == nullptr) return;
    TaskWork* tw = task->work;
    // The swing is in degrees: at count 90 and flap speed 0.5 it is 1 * 0.5 * 10 = 5, and the
    // wings turn by 5 and -5.
    const float w = kvSin(DegreesToAngle(static_cast<float>(wingCounter(tw)))) * GullStateOf(task)->flapSpeed * 10.0f;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    turnAndScale(tw);
    DrawModelCulled(GullData.body, kGullScale);
    drawWing(GullData.wings[0], DegreesToAngle(w));
    drawWing(GullData.wings[1], DegreesToAngle(-w));
    kvPopMatrix1();
}

// ---- waterfall ----

void WaterfallInit(Task* task) {
    if (KillIfOutOfRangeSq(task, kWaterfallRangeSq)) return;
    task->display = DrawWaterfall;
    task->exec = WaterfallExec;
    task->destructor = NullFunction;
    task->work->spareWord = 0;
}

void WaterfallExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kWaterfallRangeSq)) return;
    DrawWaterfall(task);
    ++task->work->spareWord;
}

void DrawWaterfall(Task* task) {
    if (KillIfOutOfRangeSq(task, kWaterfallRangeSq)) return;
    Model* model = GullData.waterfall;
    if (LogicPassesLeft != 0 || model == nullptr) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    // Draw control, matrix and material are put back at the end, so a return added in between
    // would leak them into later drawing.
    SaveDrawControl();
    kvSetDrawControl(kWaterfallDrawControl);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    kvPushMatrix(nullptr);
    // Frame 10 gives 180, frame 15 gives 270 - 256 = 14. The counter's own wrap at 65536 causes no
    // jump, as 65536 is a multiple of 256.
    const int16_t scroll = static_cast<int16_t>((kScrollPerFrame * tw->spareWord) % 256);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, 1.0f + tw->scale.x, 1.0f + tw->scale.y, 1.0f + tw->scale.z);
    const float cull = MaxAbsComponent(&tw->scale) + 1.0f;
    // A copy of the model whose coordinates slide down; the shared model
    // stays as loaded. Only a model of the waterfall's shape is patched.
    constexpr uint32_t kUvBytes = kWaterfallUvPairs * 2 * sizeof(int16_t);
    constexpr uint32_t kBlock = sizeof(Model) + kWaterfallMeshes * (sizeof(ModelMesh) + kUvBytes);
    // Every mesh must hold kWaterfallUvPairs pairs, since the loop below copies that many. A model
    // that fails this test, or gets no block, is drawn without the slide.
    bool patchable = model->meshCount == kWaterfallMeshes && model->meshes != nullptr;
    for (int i = 0; patchable && i < kWaterfallMeshes; ++i) patchable = model->meshes[i].uvs != nullptr;
    void* block = patchable ? late_alloca(kBlock) : nullptr;
    if (block == nullptr) {
        LateDrawModelCulled(model, 0, cull);
    } else {
        auto* base = static_cast<unsigned char*>(block);
        auto* copy = reinterpret_cast<Model*>(base);
        auto* meshes = reinterpret_cast<ModelMesh*>(base + sizeof(Model));
        auto* uvs = reinterpret_cast<int16_t*>(base + sizeof(Model) + kWaterfallMeshes * sizeof(ModelMesh));
        *copy = *model;
        copy->meshes = meshes;
        for (int i = 0; i < kWaterfallMeshes; ++i) {
            meshes[i] = model->meshes[i];
            int16_t* out = uvs + i * kWaterfallUvPairs * 2;
            const int16_t* in = model->meshes[i].uvs;
            for (int k = 0; k < kWaterfallUvPairs; ++k) {
                out[2 * k] = in[2 * k];
                // Only the second coordinate slides; the cast back to 16 bits lets it wrap, so 10
                // less 18 becomes -8 and -32768 less 18 becomes 32750.
                out[2 * k + 1] = static_cast<int16_t>(static_cast<uint16_t>(in[2 * k + 1]) - static_cast<uint16_t>(scroll));
            }
            meshes[i].uvs = out;
        }
        LateDrawModelCulled(copy, 0, cull);
    }
    kvPopMatrix1();
    ResetMaterial();
    RestoreDrawControl();
}

// ---- updraft box ----

uint8_t WindBoxCounter(const Task* task, int slot) {
    return slot == 0 ? task->work->spareByteA : task->work->spareByteB;
}

void BeachWindBoxExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->scale.x = std::clamp(tw->scale.x, kBoxMin, kBoxMax);
        tw->scale.y = std::clamp(tw->scale.y, kBoxMin, kBoxMax);
        tw->scale.z = std::clamp(tw->scale.z, kBoxMin, kBoxMax);
        // Only the low byte is the power: 0 becomes 1 and 12 becomes 8. A value in range keeps its
        // upper bits, hence the mask again below.
        const int32_t power = tw->rotation.x & 0xFF;
        if (power < kPowerMin) tw->rotation.x = kPowerMin;
        else if (power > kPowerMax) tw->rotation.x = kPowerMax;
        tw->spareByteA = 0;
        tw->spareByteB = 0;
        tw->mode = kBoxWatching;
    }
    if (tw->mode != kBoxWatching) return;
    const float bottom = tw->position.y - tw->scale.y * 0.5f;
    const float top = tw->position.y + tw->scale.y * 0.5f;
    const float c = kvCos(tw->rotation.y), s = kvSin(tw->rotation.y);
    const float power = static_cast<float>(tw->rotation.x & 0xFF);
    for (int slot = 0; slot < 2; ++slot) {
        const TaskWork* player = PlayerTaskWorks[slot];
        if (player == nullptr) continue;
        uint8_t& counter = slot == 0 ? tw->spareByteA : tw->spareByteB;
        const float dx = player->position.x - tw->position.x, dz = player->position.z - tw->position.z;
        // The offset is turned into the box's own axes: at yaw 0 along is dx, at a quarter turn it
        // is dz. The scales are full sizes, so half of each is compared.
        const float along = dx * c + dz * s;
        const float across = -dx * s + dz * c;
        const bool inside = player->position.y >= bottom && player->position.y <= top &&
                            std::fabs(along) <= tw->scale.x * 0.5f && std::fabs(across) <= tw->scale.z * 0.5f;
        if (!inside) {
            counter = 0;
            continue;
        }
        // Stopping at 32 keeps the byte from wrapping to 0, which would interrupt the lift for a
        // player who stays inside.
        if (counter < kBoxCounterMax) ++counter;
        float lift = 0.0f;
        if (counter > kBoxDelay) {
            const float rising = PlayerWorks[slot] != nullptr ? PlayerWorks[slot]->localSpeed.y : 0.0f;
            // From the third frame inside, the lift is a tenth of the gap between power and rising
            // speed: at power 8 a rise of 3 gives 0.5, and a rise of 10 gives -0.2, a push down.
            lift = (power - rising) * kLiftFactor;
        }
        RequestPlayerAction11(static_cast<uint8_t>(slot), 0.0f, lift, 0.0f);
    }
}
