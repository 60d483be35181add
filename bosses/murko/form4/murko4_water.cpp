// The pond's surface: one mesh drawn and stood on, its points raised and
// lowered by up to sixteen spreading ripples on every drawn pass. While the
// player stands on it the surface slowly gives way; it fades in when the
// creature first splashes into the pond and out when it is beaten. Its
// pictures step through the fourteen of "MURKO4_NUMA".
#include <cmath>

#include "bosses/common/life_gauge.h"
#include "bosses/murko/form4/murko4.h"
#include "bosses/murko/murko_players.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "objects/common/object_helpers.h"
#include "objects/small_work_block.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"

// Keeps the pond's surface, its pictures and its fades running as three kinds of task. The surface
// task owns one copied mesh shared by a walked and a drawn node; its exec pushes the points with
// the ripples, ages the ripples, lets the walked node sink and then draws. AddWaterRipple writes
// into that task's slots through MurkoForm4Ripples, which is null while no surface exists. The
// picture task points a one-entry texture list at the current picture, and the fade task moves the
// two shared alphas that the display methods read, where -1 or less skips the drawing.
MurkoForm4WaterWork* MurkoForm4Water = nullptr;
static WaterRipple* MurkoForm4Ripples = nullptr;
float WaterSurfaceAlpha = -1.0f;
float WaterTextureAlpha = 0.0f;
static uint32_t WaterTextureFrame = 0;
static TexList MurkoForm4PondTexlist;

namespace {

constexpr uint32_t kWalkFlags = 0x68000000, kDrawFlags = 0x8400000;
constexpr float kDrawRaise = 0.1f;
constexpr float kRippleReach = 50.0f, kRippleGrowth = 0.9f, kRippleFade = 0.005f;
constexpr float kSinkStep = 0.04f, kIdleHeight = -5.0f, kRumbleHeight = 11.0f;
constexpr float kWaterDepthBias = -17952.0f;
constexpr int32_t kNoRipplesCharacter = 3;
// Each fade phase runs 16 passes, because the counter starts at 15 and must fall below 0. Both
// phases together move an alpha by 16 * 0.02 + 16 * 0.046666667, about 1.067, slightly more than
// the full distance of 1.
constexpr float kFadeStepA = 0.02f, kFadeStepB = 0.046666667f;
constexpr int32_t kFadeCounter = 15;
enum FadeMode : int8_t { kFadeStart = 0, kFadeInA = 1, kFadeInB = 2, kFadeOutA = 3, kFadeOutB = 4, kFadeEnd = 5 };

MurkoForm4WaterWork* WaterWorkOf(Task* task) { return SmallWorkRecord<MurkoForm4WaterWork>(task); }
int32_t& FadeCounter(TaskWork* tw) { return tw->workIntA; }
uint32_t& FadeDirection(TaskWork* tw) { return tw->objectWord; }

void FreeWaterArrays(MurkoForm4WaterWork* w) {
    FreeMemory(w->velocities);
    FreeMemory(w->offsets);
    FreeMemory(w->bases);
    w->velocities = w->offsets = w->bases = nullptr;
}

// The pond's mesh copied for the surface to move: the model and its points.
Model* CopyPondModel(const Model* source) {
    // The struct copy is shallow: the copy shares the source's other pointers and owns only its
    // point array. Moving the surface leaves the source pond as it was, and FreePondModel must
    // free nothing beyond the points and the struct.
    auto* copy = static_cast<Model*>(AllocMemory(sizeof(Model)));
    if (copy == nullptr) return nullptr;
    *copy = *source;
    copy->points = static_cast<Vec3*>(AllocMemory(source->vertexCount * sizeof(Vec3)));
    if (copy->points == nullptr) {
        FreeMemory(copy);
        return nullptr;
    }
    for (uint32_t i = 0; i < source->vertexCount; ++i) copy->points[i] = source->points[i];
    return copy;
}

void FreePondModel(Model* model) {
    if (model == nullptr) return;
    FreeMemory(model->points);
    FreeMemory(model);
}

} // namespace

Task* CreateMurkoForm4Water() {
    // Cleared first, so a failed creation leaves no pointer to an earlier surface and
    // AddWaterRipple does nothing.
    MurkoForm4Water = nullptr;
    MurkoForm4Ripples = nullptr;
    const ObjectNode* pond = MurkoForm4Data.pond;
    const auto* source = pond != nullptr ? static_cast<const Model*>(pond->model) : nullptr;
    Task* t = source != nullptr ? CreateTask(kTaskWork | kTaskExtWork | kTaskSmallWork, 3, MurkoForm4WaterExec) : nullptr;
    if (t != nullptr && AllocEnemyWork(t, t->work) == nullptr) t = nullptr;
    auto* w = t != nullptr ? static_cast<MurkoForm4WaterWork*>(AllocMemoryZero(1, sizeof(MurkoForm4WaterWork))) : nullptr;
    if (w != nullptr) {
        const uint32_t n = source->vertexCount;
        w->vertexCount = n;
        w->velocities = static_cast<float*>(AllocMemoryZero(n, sizeof(float)));
        w->offsets = static_cast<float*>(AllocMemoryZero(n, sizeof(float)));
        w->bases = static_cast<float*>(AllocMemoryZero(n, sizeof(float)));
        if (w->velocities == nullptr || w->offsets == nullptr || w->bases == nullptr) {
            FreeWaterArrays(w);
            FreeMemory(w);
            w = nullptr;
        }
    }
    if (w != nullptr) SetSmallWorkRecord(t, w);
    if (w != nullptr && CreateWaterCollision(w, t) != 0) {
        // The resting heights come from the unmoved source; UpdateWaterHeights adds its offsets to
        // them, so with all offsets at zero the surface has the pond's own shape.
        for (uint32_t i = 0; i < w->vertexCount; ++i) w->bases[i] = source->points[i].y;
        MurkoForm4Water = w;
        MurkoForm4Ripples = w->ripples;
        w->colour = {WaterSurfaceAlpha, 1.0f, 0.474f, 0.0f};
        t->work->workWordB = 0;
        t->display = MurkoForm4WaterDisplay;
        t->destructor = MurkoForm4WaterDestructor;
    } else if (t != nullptr) {
        // Without its surface the fight goes on; nothing of it is kept.
        if (w != nullptr) {
            // The destructor is assigned only on success, so this path has to release the arrays
            // and the record itself.
            FreeWaterArrays(w);
            FreeMemory(w);
            SetSmallWorkRecord(t, nullptr);
        }
        FreeTask(t);
        t = nullptr;
    }
    CreateWaterTextureAnimator();
    WaterTextureAlpha = 0.0f;
    WaterSurfaceAlpha = -1.0f;
    return t;
}

// 1 when both nodes are built and registered.
int CreateWaterCollision(MurkoForm4WaterWork* work, Task* task) {
    const ObjectNode* pond = MurkoForm4Data.pond;
    ObjectNode* walk = AllocDynamicObject();
    ObjectNode* draw = walk != nullptr ? AllocDynamicObject() : nullptr;
    Model* copy = draw != nullptr ? CopyPondModel(static_cast<const Model*>(pond->model)) : nullptr;
    if (copy == nullptr) {
        if (draw != nullptr) FreeDynamicObject(draw);
        if (walk != nullptr) FreeDynamicObject(walk);
        return 0;
    }
    *walk = *pond;
    walk->flags &= ~3u;
    // Both nodes point at the same copied mesh, so one update of the points reshapes the walked
    // and the drawn surface alike. Sinking later changes the height of the walked node only.
    walk->model = copy;
    task->work->flags |= 0x0100;
    RegisterDynamicCollision(kWalkFlags, task, walk);
    *draw = *pond;
    draw->position.y += kDrawRaise;
    draw->model = copy;
    RegisterDynamicCollision(kDrawFlags, task, draw);
    work->walkNode = walk;
    work->drawNode = draw;
    return 1;
}

void AddWaterRipple(const float* point) {
    if (MurkoForm4Ripples == nullptr) return;
    for (int i = 0; i < kWaterRippleCount; ++i) {
        WaterRipple& r = MurkoForm4Ripples[i];
        // A slot is free once its strength is 0 or less; with every slot running, the new ripple
        // is dropped. From strength 1 and radius 0 a ripple lasts about 200 updates and spreads to
        // about 180.
        if (r.strength > 0.0f) continue;
        r = {{point[0], point[1], point[2]}, 0.0f, 1.0f};
        return;
    }
}

void MurkoForm4WaterExec(Task* task) {
    TaskWork* tw = task->work;
    MurkoForm4WaterWork* w = WaterWorkOf(task);
    tw->flags |= 0x0100;
    if (w == nullptr || w->walkNode == nullptr) return;
    // The points move once per drawn pass, while the sinking below runs on every pass. For
    // character 3 the points keep their resting heights.
    if (LogicPassesLeft == 0 && CurrentCharacter != kNoRipplesCharacter) {
        UpdateWaterHeights(w);
        UpdateWaterRipples(w);
    }
    // Kept so that the carry records get the exact change of this pass, including the jump back to
    // -5 when the sinking ends.
    const float before = w->walkNode->position.y;
    const PlayerWork* pw = PlayerWorks[0];
    if (pw != nullptr && pw->standingOn != nullptr && BossHitPoints > 0.0f) {
        w->walkNode->position.y -= kSinkStep;
        const TaskWork* p = MurkoPlayerWork(0);
        if (p != nullptr && p->position.y <= kRumbleHeight) StartRumbleTimed(0, 1);
    } else {
        w->walkNode->position.y = kIdleHeight;
    }
    if (task->extWork != nullptr) {
        for (PlayerCarryRecord& c : task->extWork->Carries()) c.displacement = {0.0f, w->walkNode->position.y - before, 0.0f};
    }
    MurkoForm4WaterDisplay(task);
}

void UpdateWaterHeights(MurkoForm4WaterWork* work) {
    auto* model = static_cast<Model*>(work->walkNode->model);
    const Vec3 at = work->walkNode->position;
    for (uint32_t i = 0; i < work->vertexCount && i < model->vertexCount; ++i) {
        Vec3& p = model->points[i];
        for (const WaterRipple& r : work->ripples) {
            if (r.strength <= 0.0f) continue;
            // Points are relative to the node, so its position is added before comparing them with
            // the ripple centres. Only x and z count, and neither is changed here.
            const float dx = p.x + at.x - r.centre.x, dz = p.z + at.z - r.centre.z;
            const float d = std::fabs(std::sqrt(dx * dx + dz * dz) - r.radius);
            // d is the distance from the ripple's ring, and d * 0.02 brings the reach of 50 to a
            // range of 0 to 1. At strength 1, d = 25 adds 25 * 0.02 * 0.025 = 0.0125 to the
            // velocity. Overlapping ripples add up.
            if (d < kRippleReach) work->velocities[i] += d * 0.02f * r.strength * 0.025f;
        }
        // A damped spring: the velocity loses 1 percent and is pulled back by 0.5 percent of the
        // offset. An offset of 2 at rest gives a velocity of -0.01 and then an offset of 1.99.
        work->velocities[i] = work->velocities[i] * 0.99f - work->offsets[i] * 0.005f;
        work->offsets[i] += work->velocities[i];
        p.y = work->offsets[i] + work->bases[i];
    }
}

void UpdateWaterRipples(MurkoForm4WaterWork* work) {
    for (WaterRipple& r : work->ripples) {
        if (r.strength <= 0.0f) continue;
        r.radius += kRippleGrowth;
        r.strength -= kRippleFade;
    }
}

void MurkoForm4WaterDisplay(Task* task) {
    if (LogicPassesLeft != 0 || WaterSurfaceAlpha <= -1.0f) return;
    MurkoForm4WaterWork* w = WaterWorkOf(task);
    if (w == nullptr || w->drawNode == nullptr) return;
    const TaskWork* tw = task->work;
    w->colour = {WaterSurfaceAlpha, 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&w->colour);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    // The pond takes the animated list's one picture.
    SetTexlist(&MurkoForm4PondTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (PresetBiasOn != 0) SetLateDepthBias(kWaterDepthBias);
    DrawObjectCulledMesh(w->drawNode, 0, 1.0f);
    // Depth bias, matrix, blending and material are shared drawing state, so each is put back
    // before anything else draws.
    SetLateDepthBias(0.0f);
    kvPopMatrix1();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ResetMaterial();
}

void MurkoForm4WaterDestructor(Task* task) {
    MurkoForm4WaterWork* w = WaterWorkOf(task);
    if (w == nullptr) return;
    if (w->walkNode != nullptr) {
        // The drawn node's model is this same mesh, so it is freed here and not again below.
        FreePondModel(static_cast<Model*>(w->walkNode->model));
        UnregisterDynamicCollision(task, w->walkNode);
        FreeDynamicObject(w->walkNode);
    }
    if (w->drawNode != nullptr) {
        UnregisterDynamicCollision(task, w->drawNode);
        FreeDynamicObject(w->drawNode);
    }
    FreeWaterArrays(w);
    FreeMemory(w);
    SetSmallWorkRecord(task, nullptr);
    MurkoForm4Ripples = nullptr;
    MurkoForm4Water = nullptr;
}

// ---- the pictures ----

namespace {

void PointPondAt(uint32_t frame) {
    TexList* numa = MurkoForm4Data.numaTexlist;
    if (numa == nullptr || numa->entries == nullptr || numa->count == 0) return;
    // The list points into the loaded one, which must therefore outlive it. The remainder keeps
    // the index inside: frame 15 of 14 pictures gives picture 1.
    MurkoForm4PondTexlist.entries = &numa->entries[frame % numa->count];
    MurkoForm4PondTexlist.count = 1;
}

} // namespace

Task* CreateWaterTextureAnimator() {
    Task* t = MurkoForm4EffectTask(kTaskWork, WaterTextureAnimatorExec);
    if (t == nullptr) return nullptr;
    t->display = WaterTextureAnimatorDisplay;
    PointPondAt(0);
    WaterTextureFrame = 0;
    return t;
}

void WaterTextureAnimatorExec(Task* task) {
    WaterTextureAnimatorDisplay(task);
    if (LogicPassesLeft != 0) return;
    PointPondAt(WaterTextureFrame);
    if (++WaterTextureFrame >= kWaterTextureFrames) WaterTextureFrame = 0;
}

// Makes the animated list current at the pictures' alpha; draws nothing.
void WaterTextureAnimatorDisplay(Task*) {
    if (WaterTextureAlpha <= -1.0f || LogicPassesLeft != 0) return;
    SetTexlist(&MurkoForm4PondTexlist);
    const ColorF c{WaterTextureAlpha, 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&c);
    ResetMaterial();
}

// ---- fades ----

Task* StartWaterFade(int direction) {
    Task* t = MurkoForm4EffectTask(kTaskWork, WaterFadeExec);
    if (t == nullptr) return nullptr;
    FadeDirection(t->work) = direction != 0 ? 1u : 0u;
    return t;
}

void WaterFadeExec(Task* task) {
    TaskWork* tw = task->work;
    const bool in = FadeDirection(tw) != 0;
    switch (tw->mode) {
    case kFadeStart:
        // The start values are set outright, so a fade does not continue from where an earlier one
        // stood. Surface and pictures move in opposite directions: fading in takes the surface
        // from -1 to 0 and the pictures from 0 to -1.
        WaterTextureAlpha = in ? 0.0f : -1.0f;
        WaterSurfaceAlpha = in ? -1.0f : 0.0f;
        FadeCounter(tw) = kFadeCounter;
        tw->mode = in ? kFadeInA : kFadeOutA;
        break;
    case kFadeInA:
    case kFadeInB:
        WaterTextureAlpha -= tw->mode == kFadeInA ? kFadeStepA : kFadeStepB;
        WaterSurfaceAlpha += tw->mode == kFadeInA ? kFadeStepB : kFadeStepA;
        if (--FadeCounter(tw) < 0) {
            FadeCounter(tw) = kFadeCounter;
            tw->mode = tw->mode == kFadeInA ? kFadeInB : kFadeEnd;
        }
        break;
    case kFadeOutA:
    case kFadeOutB:
        WaterSurfaceAlpha -= tw->mode == kFadeOutA ? kFadeStepA : kFadeStepB;
        WaterTextureAlpha += tw->mode == kFadeOutA ? kFadeStepB : kFadeStepA;
        if (--FadeCounter(tw) < 0) {
            FadeCounter(tw) = kFadeCounter;
            tw->mode = tw->mode == kFadeOutA ? kFadeOutB : kFadeEnd;
        }
        break;
    default:
        // The phases overshoot to about 0.067 and -1.067, so the exact end values are set here
        // before the task frees itself.
        WaterTextureAlpha = in ? -1.0f : 0.0f;
        WaterSurfaceAlpha = in ? 0.0f : -1.0f;
        FreeTask(task);
        break;
    }
}
