/*
 * Gives the hall's simple objects their behaviour: plain, scaled, light-switched, sorted, dynamic,
 * spinning, bump-started, scrolling and frame-stepping models. An Init function tests the range,
 * fills the work's words and installs the exec, display and, where something must be given back,
 * destructor of its kind. The exec updates state on each pass, while the drawing is skipped as
 * long as logic passes remain. Objects share meshes and materials, so a display that alters them
 * for its own frame puts them back after the draw. The shared operations lower down serve these
 * kinds and the hall's other objects.
 */
#include "stages/jackorra/hall_kinds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/math/angles.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/device.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/glacimor/placed.h"
#include "stages/jackorra/jackorra.h"

namespace {

constexpr uint8_t kKindCollision = 4;
constexpr float kNearMargin = 16.0f;
constexpr float kDynamicMargin = 20.0f;
constexpr uint16_t kPushNoControl = 60;
constexpr float kPushLift = 1.0f;
constexpr float kBumpApproach = 0.2f;
constexpr uint8_t kHistoryPasses = 2;
constexpr uint32_t kLoopSoundPriority = 1;
constexpr int32_t kLoopSoundVolume = -40, kLoopSoundFrames = 10;
constexpr uint32_t kSortedFlags = 4;

// ---- the work's words, by kind ----
ObjectNode* ModelOf(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->workPtrA); }
void SetModel(TaskWork* tw, ObjectNode* model) { tw->workPtrA = model; }
// Several of these accessors share one field: objectPtr is a land node or an action, and
// workFloatB a range or an animation frame. A kind can use just one meaning of each, so check its
// Init function before reusing a word.
ObjectNode* NodeOf(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }
float& RangeOf(TaskWork* tw) { return tw->workFloatB; }
UvFrameEntry* FrameEntriesOf(const TaskWork* tw) { return static_cast<UvFrameEntry*>(tw->workPtrB); }
UvScrollEntry* ScrollEntriesOf(const TaskWork* tw) { return static_cast<UvScrollEntry*>(tw->workPtrB); }
TextureFrameEntry* TextureEntriesOf(const TaskWork* tw) { return static_cast<TextureFrameEntry*>(tw->workPtrB); }
uint16_t& SpinAngle(TaskWork* tw) { return tw->objectHalves[0]; }
uint16_t& SpinSpeed(TaskWork* tw) { return tw->objectHalves[1]; }
Action* ActionOf(const TaskWork* tw) { return static_cast<Action*>(tw->objectPtr); }
float& AnimFrame(TaskWork* tw) { return tw->workFloatB; }
int32_t& SoundOf(TaskWork* tw) { return tw->objectInt; }
uint16_t& StepCounter(TaskWork* tw) { return tw->spareWord; }
uint8_t FrameCount(const TaskWork* tw) { return tw->subMode; }
uint8_t MeshesPerFrame(const TaskWork* tw) { return tw->spareByteB; }
uint8_t LightSwitch(const TaskWork* tw) { return tw->subMode; }
uint8_t EntryCount(const TaskWork* tw) { return tw->subMode; }

const Model* RootModelOf(const ObjectNode* node) {
    return node != nullptr ? static_cast<const Model*>(node->model) : nullptr;
}
float ModelRadius(const ObjectNode* node) {
    const Model* m = RootModelOf(node);
    return m != nullptr ? m->radius : 0.0f;
}
// The land radius of a dynamic kind: the model centre's length plus its
// radius and a margin.
float DynamicRadius(const ObjectNode* node) {
    const Model* m = RootModelOf(node);
    if (m == nullptr) return kDynamicMargin;
    const Vec3& c = m->center;
    // A centre at (0, 30, 40) is 50 long; with radius 10 and the margin of 20 the result is 80.
    // This holds at each yaw, since turning does not change the length.
    return std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z) + m->radius + kDynamicMargin;
}

// True means the task has been killed, so the callers return at once.
bool Gone(Task* task, float range) { return KillIfOutOfRangeSq(task, range) != 0; }
bool Drawing() { return LogicPassesLeft == 0; }

void PlaceYawed(const TaskWork* tw) {
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
}

// A null destructor leaves the one the task already has.
void Take(Task* task, TaskFunc exec, TaskFunc display, TaskFunc destructor = nullptr) {
    task->exec = exec;
    task->display = display;
    if (destructor != nullptr) task->destructor = destructor;
}

// Collision kinds keep only the placement's yaw.
void InitShapes(Task* task, const CollisionEntry* shapes, int32_t count) {
    TaskWork* tw = task->work;
    // Cleared even when there are no shapes to set.
    tw->rotation.x = 0;
    tw->rotation.z = 0;
    if (shapes != nullptr && count > 0) InitCollision(task, shapes, static_cast<uint32_t>(count), kKindCollision);
}

// ---- plain, scaled and light-switch models ----

void DrawModelObject(Task* task) {
    TaskWork* tw = task->work;
    // The limit is 1 above the one InitModelObject tested, so an object made right at the edge is
    // not killed by the next test.
    if (Gone(task, RangeOf(tw) + 1.0f) || !Drawing()) return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    PlaceYawed(tw);
    DrawObjectCulled(ModelOf(tw), 1.0f);
    kvPopMatrix1();
}
void ModelObjectExec(Task* task) {
    if (Gone(task, RangeOf(task->work) + 1.0f)) return;
    RegisterCollision(task->work);
    DrawModelObject(task);
}

// Factors for the collision shapes. They stop at 0, while the drawing below takes 1 + parameter as
// it is: a parameter of -3 gives 0 here and -2 there.
Vec3 ScaleOf(const TaskWork* tw) {
    return {ScaleFactorOf(tw->scale.x), ScaleFactorOf(tw->scale.y), ScaleFactorOf(tw->scale.z)};
}
void DrawScaledObject(Task* task) {
    TaskWork* tw = task->work;
    if (Gone(task, RangeOf(tw)) || !Drawing()) return;
    const Vec3 s{1.0f + tw->scale.x, 1.0f + tw->scale.y, 1.0f + tw->scale.z};
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    PlaceYawed(tw);
    kvScale(nullptr, s.x, s.y, s.z);
    // Culling gets the largest factor by size, so a stretched or mirrored model is not dropped too
    // early: factors 1.5, -2 and 1 give 2.
    DrawObjectCulled(ModelOf(tw), std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}));
    kvPopMatrix1();
}
void ScaledObjectExec(Task* task) {
    if (Gone(task, RangeOf(task->work))) return;
    RegisterCollision(task->work);
    DrawScaledObject(task);
}

void DrawLightSwitchObject(Task* task) {
    TaskWork* tw = task->work;
    if (Gone(task, RangeOf(tw) + 1.0f) || !Drawing()) return;
    Model* m = const_cast<Model*>(RootModelOf(ModelOf(tw)));
    if (m == nullptr) return;
    // The top model's materials lit or not for this draw, then as they were.
    uint32_t saved[64];
    // The saved list holds 64 attributes; materials past that are neither changed nor restored.
    const uint16_t n = std::min<uint16_t>(m->materialCount, 64);
    for (uint16_t i = 0; i < n; ++i) {
        saved[i] = m->materials[i].attributes;
        // A switch of 1 lights the model, and 0 draws it unlit.
        if (LightSwitch(tw) == 1) m->materials[i].attributes &= ~kMatNoLighting;
        else m->materials[i].attributes |= kMatNoLighting;
    }
    DrawModelObject(task);
    // The model is shared, so without this the next object drawn with it would take over this
    // one's lighting.
    for (uint16_t i = 0; i < n; ++i) m->materials[i].attributes = saved[i];
}
void LightSwitchObjectExec(Task* task) {
    if (Gone(task, RangeOf(task->work) + 1.0f)) return;
    RegisterCollision(task->work);
    DrawLightSwitchObject(task);
}

// ---- sorted, dynamic and spinning models ----

void SortedObjectExec(Task* task) {
    TaskWork* tw = task->work;
    // Serves as both exec and display, because this kind has no state to step and no collision to
    // register.
    if (Gone(task, kHallKindRange) || !Drawing()) return;
    const Vec3 s{1.0f + tw->scale.x, 1.0f + tw->scale.y, 1.0f + tw->scale.z};
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    PlaceTurnedZXY(tw);
    kvScale(nullptr, s.x, s.y, s.z);
    DrawObjectCulledSorted(ModelOf(tw), kSortedFlags, std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}));
    kvPopMatrix1();
}

void DrawYawedModel(Task* task) {
    TaskWork* tw = task->work;
    if (Gone(task, kHallKindRange) || !Drawing()) return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    PlaceYawed(tw);
    DrawObjectCulled(ModelOf(tw), 1.0f);
    kvPopMatrix1();
}
void DynamicObjectExec(Task* task) {
    if (Gone(task, kHallKindRange)) return;
    // Runs on every pass, as the land has to follow even when nothing is drawn.
    UpdateDynamicCollisionNode(task, DynamicRadius(ModelOf(task->work)));
    DrawYawedModel(task);
}

void DrawSpinningObject(Task* task) {
    TaskWork* tw = task->work;
    if (Gone(task, kHallKindRange) || !Drawing()) return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // The spin is added to the placement's yaw, which itself stays as placed.
    const int32_t yaw = tw->rotation.y + SpinAngle(tw);
    if (yaw) kvRotateY(nullptr, yaw);
    DrawObjectCulled(ModelOf(tw), 1.0f);
    kvPopMatrix1();
}
void SpinningObjectExec(Task* task) {
    TaskWork* tw = task->work;
    if (Gone(task, kHallKindRange)) return;
    // The angle is 16 bits wide, so it wraps at a full turn.
    SpinAngle(tw) = static_cast<uint16_t>(SpinAngle(tw) + SpinStep(SpinSpeed(tw), tw->scale.x));
    DrawSpinningObject(task);
}

// ---- the bump-animated kind ----

bool HitByPlayer0(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    const TaskWork* p = PlayerTaskWorks[0];
    if (c == nullptr || p == nullptr) return false;
    // The hits were left by earlier passes, since BumpObjectExec registers its collision last. A
    // negative otherEntry ends the list.
    for (const CollisionHitSlot& h : c->hits) {
        if (h.otherEntry < 0) break;
        if (h.other == p) return true;
    }
    return false;
}

float PlayerDistance(const Vec3& p, const Vec3& at) {
    const float dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void DrawBumpObject(Task* task) {
    TaskWork* tw = task->work;
    if (Gone(task, kHallKindRange) || !Drawing()) return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    PlaceYawed(tw);
    Action* a = ActionOf(tw);
    // Frame 0 means at rest and shows the plain model in place of the action.
    if (AnimFrame(tw) == 0.0f || a == nullptr) DrawObjectCulled(ModelOf(tw), 1.0f);
    else DrawAction(a, AnimFrame(tw));
    kvPopMatrix1();
}
void BumpObjectExec(Task* task) {
    TaskWork* tw = task->work;
    if (Gone(task, kHallKindRange)) return;
    const float speed = std::fabs(tw->scale.x);
    const Action* a = ActionOf(tw);
    const float last = a != nullptr && a->motion != nullptr && a->motion->frameCount > 0
                           ? static_cast<float>(a->motion->frameCount - 1)
                           : 0.0f;
    // A frame of exactly 0 is the resting state, and a running motion is not started again until
    // it gets back there. A speed of 0 therefore never leaves it.
    if (AnimFrame(tw) == 0.0f) {
        const TaskWork* p = PlayerTaskWorks[0];
        Vec3 before{};
        if (p != nullptr && GetPlayerHistory(0, kHistoryPasses, &before, nullptr) != 0 &&
            BumpStarts(HitByPlayer0(tw), p->flags, PlayerDistance(p->position, tw->position),
                       PlayerDistance(before, tw->position)))
            AnimFrame(tw) += speed;
    } else {
        AnimFrame(tw) += speed;
        // With 11 frames and a speed of 4 the frame goes 4, 8, 12, and 12 is past the last frame,
        // 10, so it becomes 0. Without an action the last frame is 0 and the motion ends on the
        // next pass.
        if (AnimFrame(tw) >= last) AnimFrame(tw) = 0.0f;
    }
    DrawBumpObject(task);
    RegisterCollision(tw);
}

// ---- the scrolling kind ----

int16_t ScrollBuffer[kUvScrollPairs * 2];

void DrawScrollObject(Task* task);

void ScrollObjectExec(Task* task) {
    TaskWork* tw = task->work;
    if (Gone(task, kHallKindRange)) return;
    // The 16-bit wrap does not show: ApplyUvScroll uses the low 10 bits, and 65536 is a whole
    // multiple of 1024.
    StepCounter(tw) = static_cast<uint16_t>(StepCounter(tw) + static_cast<int32_t>(tw->scale.z));
    PlaySoundAt(SoundOf(tw), tw, kLoopSoundPriority, kLoopSoundVolume, kLoopSoundFrames, tw->position.x,
                tw->position.y, tw->position.z);
    DrawScrollObject(task);
}
// Drawn at once with the scrolled pairs, then the meshes are put back: a
// mesh shared by several objects shows each one's own scroll.
void DrawScrollObject(Task* task) {
    TaskWork* tw = task->work;
    // The view test also covers passes that do not draw. The sphere is centred on the object's
    // position, with the margin added to the model's radius.
    if (Gone(task, kHallKindRange) || IsPointHiddenFromView(tw->position, ModelRadius(ModelOf(tw)) + kNearMargin))
        return;
    UvScrollEntry* entries = ScrollEntriesOf(tw);
    // ScrollBuffer is shared by all scrolling objects, so its content is good for this draw alone.
    // If the pairs do not fit, the object is not drawn at all.
    if (!ApplyUvScroll(entries, EntryCount(tw), ScrollBuffer, kUvScrollPairs, StepCounter(tw))) return;
    DrawYawedModel(task);
    RestoreUvScroll(entries, EntryCount(tw));
}

// ---- the frame-stepping kinds ----

// UV kinds run frames 0..n (frame 0 the model's own pairs), the texture
// kind 0..n-1.
void StepWorkFrame(TaskWork* tw, uint16_t& counter, uint8_t wrapAbove) {
    // The frame is kept in the signed mode byte and passes through an unsigned one on the way in
    // and out.
    const FrameStep next = StepFrame({static_cast<uint8_t>(tw->mode), counter}, static_cast<int16_t>(tw->scale.z),
                                     wrapAbove);
    tw->mode = static_cast<int8_t>(next.frame);
    counter = next.counter;
}

void DrawUvFrameObject(Task* task) {
    TaskWork* tw = task->work;
    if (Gone(task, kHallKindRange) || IsPointHiddenFromView(tw->position, ModelRadius(ModelOf(tw)) + kNearMargin))
        return;
    const uint8_t frame = static_cast<uint8_t>(tw->mode);
    // Frame 0 has no row, so frame 1 starts at entry 0: with 2 meshes a frame, frame 3 starts at
    // entry 4.
    UvFrameEntry* row = frame > 0 ? FrameEntriesOf(tw) + (frame - 1) * MeshesPerFrame(tw) : nullptr;
    if (row != nullptr) ApplyUvFrameEntries(row, MeshesPerFrame(tw));
    kvSetZCompare(3);
    DrawYawedModel(task);
    if (row != nullptr) RestoreUvFrameEntries(row, MeshesPerFrame(tw));
}
void UvFrameObjectExec(Task* task) {
    if (Gone(task, kHallKindRange)) return;
    StepWorkFrame(task->work, StepCounter(task->work), FrameCount(task->work));
    // Goes through the task's own display, because the plain and the late kind share this exec.
    task->display(task);
}
void UvFrameCollisionExec(Task* task) {
    if (Gone(task, kHallKindRange)) return;
    StepWorkFrame(task->work, StepCounter(task->work), FrameCount(task->work));
    RegisterCollision(task->work);
    DrawUvFrameObject(task);
}
void ReleaseUvFrameObject(Task* task) {
    const TaskWork* tw = task->work;
    // The product has to match the one SetFrames passed to InitUvFrameEntries, or the user counts
    // go out of step.
    ReleaseUvFrameEntries(FrameEntriesOf(tw), FrameCount(tw) * MeshesPerFrame(tw));
}

// The late kind draws with its frame applied and queues the copy for the
// late pass; the pairs it queued are the shifted buffers, which stay.
void DrawLateUvFrameObject(Task* task) {
    TaskWork* tw = task->work;
    // Tests the pass alone and leaves the culling to the late draw.
    if (Gone(task, kHallKindRange) || !Drawing()) return;
    const uint8_t frame = static_cast<uint8_t>(tw->mode);
    UvFrameEntry* row = frame > 0 ? FrameEntriesOf(tw) + (frame - 1) * MeshesPerFrame(tw) : nullptr;
    if (row != nullptr) ApplyUvFrameEntries(row, MeshesPerFrame(tw));
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    PlaceYawed(tw);
    LateDrawObjectCulled(ModelOf(tw), 1, 1.0f);
    kvPopMatrix1();
    if (row != nullptr) RestoreUvFrameEntries(row, MeshesPerFrame(tw));
}

void DynamicUvFrameExec(Task* task) {
    TaskWork* tw = task->work;
    if (Gone(task, kHallKindRange)) return;
    // This kind counts in rotation.x. The drawing uses only the yaw and the land node gets a fixed
    // 0 there, so the count does not tilt the object.
    uint16_t counter = static_cast<uint16_t>(tw->rotation.x);
    StepWorkFrame(tw, counter, FrameCount(tw));
    tw->rotation.x = counter;
    UpdateDynamicCollisionNode(task, DynamicRadius(ModelOf(tw)));
    DrawUvFrameObject(task);
}
void ReleaseDynamicUvFrameObject(Task* task) {
    // The frame entries are given back before the land node, while the work's words that name them
    // are still set.
    ReleaseUvFrameObject(task);
    ReleaseDynamicObjectClear(task);
}

// ---- the turning texture-frame kind ----

void DrawTurningTextureObject(Task* task);
void TurningTextureExec(Task* task) {
    TaskWork* tw = task->work;
    if (Gone(task, kHallKindRange)) return;
    // Texture frames have no built-in frame 0, so with 4 frames the last is 3 and the step wraps
    // above that.
    StepWorkFrame(tw, StepCounter(tw), static_cast<uint8_t>(FrameCount(tw) - 1));
    const int32_t turn = static_cast<int32_t>(tw->scale.x * 65536.0f / 360.0f);
    // The turn goes through this call so that a player carried by the object gets the matching
    // displacement.
    TurnObjectWithRider(task, nullptr, tw->rotation.y + turn);
    UpdateDynamicCollisionNode(task, DynamicRadius(ModelOf(tw)));
    DrawTurningTextureObject(task);
}
void DrawTurningTextureObject(Task* task) {
    TaskWork* tw = task->work;
    if (Gone(task, kHallKindRange) || IsPointHiddenFromView(tw->position, ModelRadius(ModelOf(tw)) + kNearMargin))
        return;
    // Frame 0 is the first row here, unlike the UV kinds, where it is the model's own.
    TextureFrameEntry* row = TextureEntriesOf(tw) + tw->mode * MeshesPerFrame(tw);
    ApplyTextureFrame(row, MeshesPerFrame(tw));
    DrawYawedModel(task);
    RestoreTextureFrame(row, MeshesPerFrame(tw));
}

void SetLand(Task* task, ObjectNode* tree) {
    RegisterObjectDynamicCollision(task, tree, DynamicRadius(tree), 0);
}

} // namespace

// ---- pure rules ----

FrameStep StepFrame(FrameStep now, int16_t pitch, uint8_t wrapAbove) {
    // A pitch of 2 counts 0, 1, 2 and steps on the fourth call, with the counter at 3. A negative
    // pitch steps on each call. Frame 3 with wrapAbove 3 goes back to 0.
    if (static_cast<int32_t>(now.counter) <= pitch) return {now.frame, static_cast<uint16_t>(now.counter + 1)};
    uint8_t frame = static_cast<uint8_t>(now.frame + 1);
    if (frame > wrapAbove) frame = 0;
    return {frame, 0};
}

// The degrees are turned into 65536ths of a turn and added to the fixed speed: 100 with 1 degree
// gives 282. A negative parameter slows the spin or reverses it.
uint16_t SpinStep(uint16_t speed, float degrees) {
    return static_cast<uint16_t>(speed + static_cast<int32_t>(degrees * 65536.0f / 360.0f));
}

// Just the lowest bit of the whole part counts: 3.7 gives 1 and 2 gives 0.
uint8_t LightSwitchOf(float parameter) { return static_cast<uint8_t>(static_cast<int32_t>(parameter) & 1); }

// A parameter of 0 leaves the size as it is, 0.5 gives 1.5, and at -1 or below the result is 0.
float ScaleFactorOf(float parameter) { return std::max(parameter, -1.0f) + 1.0f; }

bool BumpStarts(bool hitByPlayer0, uint16_t playerFlags, float distanceNow, float distanceBefore) {
    // Fails only when bit 0x0002 is set and bit 0x0001 is not. The player must also have come at
    // least 0.2 closer: from 12.5 to 12.2 starts the motion, from 12.5 to 12.4 does not.
    const bool footing = (playerFlags & 0x0001) != 0 || (playerFlags & 0x0002) == 0;
    return hitByPlayer0 && footing && distanceBefore - distanceNow >= kBumpApproach;
}

// ---- shared operations ----

int32_t IsPlayerOrCameraAtHeight(float height) {
    // One of the three being at the height or above it is enough; missing players and a missing
    // camera are passed over.
    for (const TaskWork* p : {PlayerTaskWorks[0], PlayerTaskWorks[1]})
        if (p != nullptr && p->position.y >= height) return 1;
    return CameraView != nullptr && CameraView->position.y >= height ? 1 : 0;
}

// The margin is added before the limits are tested: radius 10 counts as 26 and gets the first
// class, 20 counts as 36 and gets the second. Each limit belongs to the class below it.
uint32_t DynamicSizeClass(float radius) {
    const float r = radius + kNearMargin;
    if (r <= 30.0f) return 0x60000001u;
    if (r <= 100.0f) return 0x40000001u;
    if (r <= 200.0f) return 0x20000001u;
    return 0x00000001u;
}

void RegisterObjectDynamicCollision(Task* task, ObjectNode* tree, float radius, uint32_t flags) {
    TaskWork* tw = task->work;
    tw->flags &= ~kHallPlayerNear;
    // A spent pool leaves the object without land: it still draws.
    ObjectNode* node = tree != nullptr ? AllocDynamicObject() : nullptr;
    // Stored even when null, because the update functions read it to tell whether there is land.
    tw->objectPtr = node;
    if (node == nullptr) return;
    node->flags = 0;
    // The node borrows the tree's model and children and does not copy them, so the tree has to
    // outlive it. The sibling is cut so that nothing beside the tree becomes land.
    node->model = tree->model;
    node->child = tree->child;
    node->sibling = nullptr;
    node->position = tw->position;
    node->rotation[0] = 0;
    node->rotation[1] = tw->rotation.y;
    node->rotation[2] = 0;
    node->scale = {1.0f, 1.0f, 1.0f};
    RegisterDynamicCollision(flags | DynamicSizeClass(radius), task, node);
}

// Moves the land node to the object and works out afresh whether a player is near. The flag is
// cleared first, so it is true for this pass alone and stays clear on an object without land.
void UpdateDynamicCollisionNode(Task* task, float radius) {
    TaskWork* tw = task->work;
    ObjectNode* node = NodeOf(tw);
    tw->flags &= ~kHallPlayerNear;
    if (node == nullptr) return;
    const Model* m = static_cast<const Model*>(node->model);
    Vec3 centre = tw->position;
    if (m != nullptr) {
        const Vec3 x = ObjectYaw(tw->rotation.y).XDirection(), z = ObjectYaw(tw->rotation.y).ZDirection();
        // The model's centre is turned by the object's yaw, so the sphere lies round the model
        // even when that is built away from its origin. Height needs no turning.
        centre = {tw->position.x + x.x * m->center.x + z.x * m->center.z, tw->position.y + m->center.y,
                  tw->position.z + x.z * m->center.x + z.z * m->center.z};
    }
    node->position = tw->position;
    if (FindPlayerInSphere(&centre, radius + kNearMargin) != 0) tw->flags |= kHallPlayerNear;
}

void UpdateDynamicCollisionModel(Task* task, float radius, void* model) {
    TaskWork* tw = task->work;
    ObjectNode* node = NodeOf(tw);
    if (node == nullptr) {
        tw->flags &= ~kHallPlayerNear;
        return;
    }
    // Swaps the land's shape while keeping its node. With a null model the node stays but the near
    // flag is cleared, and its position is not brought up to date.
    node->model = model;
    node->rotation[1] = tw->rotation.y;
    if (model == nullptr) {
        tw->flags &= ~kHallPlayerNear;
        return;
    }
    UpdateDynamicCollisionNode(task, radius);
}

// Draws a model other than the one in the work at the work's place, and changes nothing in the
// work.
void DrawHallModelAt(const TaskWork* tw, ObjectNode* model) {
    if (LogicPassesLeft != 0 || model == nullptr) return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulled(model, 1.0f);
    kvPopMatrix1();
}

void TurnObjectWithRider(Task* task, const Vec3* offset, int32_t newYaw) {
    TaskWork* tw = task->work;
    // Taken before the yaw is overwritten below; the carry and the player's move both depend on
    // this difference.
    const int32_t d = newYaw - tw->rotation.y;
    Vec3 change{};
    if (const TaskWork* p = PlayerTaskWorks[0]) {
        // The player's place round the object turned as the object turns.
        const float vx = p->position.x - tw->position.x, vz = p->position.z - tw->position.z;
        const float c = kvCos(d), s = kvSin(d);
        // The turned offset less the old one is how far the player has to move. A player 10 along
        // x with a quarter turn, 16384, ends at z -10, so the change is -10 in both x and z.
        change = {vx * c + vz * s - vx, 0.0f, -vx * s + vz * c - vz};
    }
    if (offset != nullptr) change = {change.x + offset->x, change.y + offset->y, change.z + offset->z};
    if (task->extWork != nullptr) {
        PlayerCarryRecord& carry = task->extWork->Carry(0);
        // The record is written over, not added to, so it holds this pass's move alone. A task
        // without extWork turns but carries nobody.
        carry.rotationStep[1] = -d;
        carry.displacement = change;
    }
    tw->rotation.y = newYaw;
}

// Pairs are stored as u, then v, but the v offset comes before the u offset in the parameters. The
// result points just past the pairs read, so calls can be chained over one source.
const int16_t* CopyShiftedUvs(const int16_t* source, uint16_t vOffset, int16_t* destination, uint16_t uOffset,
                              int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        // The mask keeps an offset between 0 and 4095, so a step of -1 becomes 4095.
        destination[2 * i] = static_cast<int16_t>(source[2 * i] + (uOffset & 0xFFF));
        destination[2 * i + 1] = static_cast<int16_t>(source[2 * i + 1] + (vOffset & 0xFFF));
    }
    return source + 2 * count;
}

void InitUvFrameEntries(UvFrameEntry* entries, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        UvFrameEntry& e = entries[i];
        // The count goes up before the other tests, so entries without a mesh stay balanced with
        // their release too. Only the first user makes the shifted copy; later ones share it.
        if (e.users++ != 0 || e.mesh == nullptr || e.mesh->uvs == nullptr) continue;
        // This has to be read while no shifted or scrolled pairs are on the mesh, or those would
        // be taken for its own.
        e.own = e.mesh->uvs;
        // A heap without room leaves the entry unshifted: the mesh keeps its own pairs.
        e.shifted = static_cast<int16_t*>(AllocMemory(static_cast<uint32_t>((e.count + 1) * 2 * sizeof(int16_t))));
        if (e.shifted != nullptr) CopyShiftedUvs(e.own, e.vOffset, e.shifted, e.uOffset, e.count);
    }
}

void ReleaseUvFrameEntries(UvFrameEntry* entries, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        UvFrameEntry& e = entries[i];
        // An entry without users is passed over, so the count cannot drop below 0. The copy is
        // freed when the last user leaves.
        if (e.users == 0 || --e.users != 0) continue;
        if (e.shifted != nullptr) FreeMemory(e.shifted);
        // Cleared so that ApplyUvFrameEntries passes over the entry and a later first user can
        // make a new copy.
        e.shifted = nullptr;
    }
}

void ApplyUvFrameEntries(UvFrameEntry* entries, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].mesh != nullptr && entries[i].shifted != nullptr) entries[i].mesh->uvs = entries[i].shifted;
}

namespace {
// Points each entry's mesh back at its own pairs.
template <class Entry>
void RestoreOwnUvs(Entry* entries, int32_t count) {
    // Entries whose own pairs were never saved are left alone, so a mesh is not given a null
    // pointer.
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].mesh != nullptr && entries[i].own != nullptr) entries[i].mesh->uvs = entries[i].own;
}
} // namespace

void RestoreUvFrameEntries(UvFrameEntry* entries, int32_t count) { RestoreOwnUvs(entries, count); }

// Has to run while the meshes show their own pairs, since ApplyUvScroll reads from what is saved
// here on every draw.
void SaveUvScrollOriginals(UvScrollEntry* entries, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].mesh != nullptr) entries[i].own = entries[i].mesh->uvs;
}

bool ApplyUvScroll(UvScrollEntry* entries, int32_t count, int16_t* buffer, int32_t capacity, uint32_t counter) {
    int32_t pairs = 0;
    // The total is checked before any mesh is touched, so on false the meshes are unchanged and
    // need no restoring.
    for (int32_t i = 0; i < count; ++i) pairs += entries[i].count;
    if (pairs > capacity) return false;
    // The step runs from 0 to 1023. A quarter of a picture is 64 units, so 1024 is four whole
    // pictures and a whole-number step a count wraps without a jump.
    const uint32_t step = counter & 0x3FF;
    for (int32_t i = 0; i < count; ++i) {
        UvScrollEntry& e = entries[i];
        if (e.mesh == nullptr || e.own == nullptr) continue;
        CopyShiftedUvs(e.own, static_cast<uint16_t>(e.vStep * step), buffer, static_cast<uint16_t>(e.uStep * step),
                       e.count);
        e.mesh->uvs = buffer;
        // Each mesh gets its own stretch of the buffer, right after the pairs of the one before.
        buffer += 2 * e.count;
    }
    return true;
}

void RestoreUvScroll(UvScrollEntry* entries, int32_t count) { RestoreOwnUvs(entries, count); }

// Call this while no frame is applied: what the material shows now is what RestoreTextureFrame
// puts back.
void SaveTextureFrames(TextureFrameEntry* entries, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].material != nullptr) entries[i].saved = entries[i].material->texture;
}

void ApplyTextureFrame(TextureFrameEntry* entries, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].material != nullptr) entries[i].material->texture = entries[i].texture;
}

// Entries that share a material write the same saved picture in turn, so their order does not
// matter.
void RestoreTextureFrame(TextureFrameEntry* entries, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].material != nullptr) entries[i].material->texture = entries[i].saved;
}

int32_t IsPointHiddenFromView(const Vec3& point, float radius) {
    // A pass that does not draw counts as hidden, so displays that call this need no test of their
    // own.
    if (LogicPassesLeft != 0) return 1;
    return CheckPointVisible(point.x, point.y, point.z, radius) == 0 ? 1 : 0;
}

namespace {
void PushAway(TaskWork* tw, float speed) {
    TaskWork* p = PlayerTaskWorks[0];
    // Acts only when slot 0 is the nearest player; another player closer to the object stops the
    // push.
    if (p == nullptr || FindNearestPlayer(&tw->position) != 0) return;
    const Vec3 local{speed, speed, 0.0f};
    // The heading runs from the object to the player, so the push leads away from it.
    const PlayerTurn turn{0, Heading::FromDirection(p->position.x - tw->position.x, p->position.z - tw->position.z),
                          0};
    SetPlayerSpeedAndAngle(0, &local, turn, kPushNoControl);
    // Lifts the player directly, on top of the speed just set.
    p->position.y += kPushLift;
}
} // namespace

namespace {
// The common debug models: a sphere of radius 10, a cylinder of radius 10
// and half height 10.
constexpr float kDebugModelSize = 10.0f;
ObjectNode* DebugModel(bool sphere) {
    // Both models are made on the first call, whichever is asked for, and kept for the rest of the
    // run.
    static ObjectNode* const ball =
        stand_in::BoxNode(stand_in::Sphere({0, 0, 0}, kDebugModelSize), 0x80FFFFFF);
    static ObjectNode* const drum = stand_in::BoxNode(
        stand_in::Extent{{0, 0, 0}, {kDebugModelSize, kDebugModelSize, kDebugModelSize}}, 0x80FFFFFF);
    return sphere ? ball : drum;
}
void DrawDebugShape(const Vec3& at, const Vec3& scale, bool sphere) {
    if (LogicPassesLeft != 0) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    kvScale(nullptr, scale.x, scale.y, scale.z);
    // x and y are enough for the culling size, because both callers pass the same factor for z as
    // for x.
    DrawObjectCulled(DebugModel(sphere), std::max(scale.x, scale.y));
    kvPopMatrix1();
}
} // namespace

void DrawDebugSphere(const Vec3& position, float radius) {
    // The model has size 10, so a radius of 25 is drawn at a scale of 2.5.
    const float s = radius / kDebugModelSize;
    DrawDebugShape(position, {s, s, s}, true);
}

void DrawDebugCylinder(const Vec3& position, float radius, float halfHeight) {
    DrawDebugShape(position, {radius / kDebugModelSize, halfHeight / kDebugModelSize, radius / kDebugModelSize},
                   false);
}

void PushPlayerAway(TaskWork* tw) { PushAway(tw, 1.0f); }
void PushPlayerAwayStrong(TaskWork* tw) { PushAway(tw, 1.5f); }

// ---- the kinds ----

void InitModelObject(Task* task, float range, ObjectNode* model, const CollisionEntry* shapes, int32_t count) {
    // The range test comes first here and in the other Init functions, so nothing is set up for an
    // object that is already gone.
    if (Gone(task, range)) return;
    InitShapes(task, shapes, count);
    SetModel(task->work, model);
    RangeOf(task->work) = range;
    Take(task, ModelObjectExec, DrawModelObject);
}

void InitScaledModelObject(Task* task, float range, ObjectNode* model, const CollisionEntry* shapes, int32_t count) {
    if (Gone(task, range)) return;
    TaskWork* tw = task->work;
    InitShapes(task, shapes, count);
    // The shapes are scaled once, here, from the same parameters the drawing reads on each pass:
    // with scale.x at 1, an entry's a of 5 becomes 10.
    if (tw->collision != nullptr) {
        const Vec3 s = ScaleOf(tw);
        for (uint16_t i = 0; i < tw->collision->entryCount; ++i) {
            CollisionEntry& e = tw->collision->entries[i];
            e.centre = {e.centre.x * s.x, e.centre.y * s.y, e.centre.z * s.z};
            e.a *= s.x;
            e.b *= s.y;
            e.c *= s.z;
        }
        // The overall radius was worked out from the unscaled entries, so it has to be renewed
        // after the loop.
        UpdateCollisionRadius(tw);
    }
    SetModel(tw, model);
    RangeOf(tw) = range;
    Take(task, ScaledObjectExec, DrawScaledObject);
}

void InitLightSwitchModelObject(Task* task, float range, ObjectNode* model, const CollisionEntry* shapes,
                                int32_t count) {
    if (Gone(task, range)) return;
    InitShapes(task, shapes, count);
    TaskWork* tw = task->work;
    SetModel(tw, model);
    RangeOf(tw) = range;
    // Read once at the start; a later change to the parameter does not reach the lighting.
    tw->subMode = LightSwitchOf(tw->scale.x);
    Take(task, LightSwitchObjectExec, DrawLightSwitchObject);
}

void InitSortedModelObject(Task* task, ObjectNode* model) {
    if (Gone(task, kHallKindRange)) return;
    SetModel(task->work, model);
    // One function fills both places, so either call draws the object.
    Take(task, SortedObjectExec, SortedObjectExec);
}

void InitDynamicModelObject(Task* task, ObjectNode* model) {
    if (Gone(task, kHallKindRange)) return;
    SetModel(task->work, model);
    // The model is its own land, and the destructor installed below gives the node back.
    SetLand(task, model);
    Take(task, DynamicObjectExec, DrawYawedModel, ReleaseDynamicObjectClear);
}

void InitSpinningModelObject(Task* task, ObjectNode* model, uint16_t spinSpeed) {
    if (Gone(task, kHallKindRange)) return;
    TaskWork* tw = task->work;
    SetModel(tw, model);
    SpinAngle(tw) = 0;
    // A fixed speed; the parameter's degrees are added to it on each pass, not here.
    SpinSpeed(tw) = spinSpeed;
    Take(task, SpinningObjectExec, DrawSpinningObject);
}

void InitBumpAnimatedObject(Task* task, ObjectNode* model, const CollisionEntry* shape, Action* action) {
    if (Gone(task, kHallKindRange)) return;
    TaskWork* tw = task->work;
    InitShapes(task, shape, 1);
    SetModel(tw, model);
    // The object word holds the action here, so this kind cannot have a land node as well.
    tw->objectPtr = action;
    AnimFrame(tw) = 0.0f;
    Take(task, BumpObjectExec, DrawBumpObject);
}

void InitUvScrollObject(Task* task, ObjectNode* model, UvScrollEntry* entries, int32_t count, int32_t sound) {
    if (Gone(task, kHallKindRange)) return;
    TaskWork* tw = task->work;
    SetModel(tw, model);
    tw->workPtrB = entries;
    // The count is kept in 8 bits, so it must not go above 255.
    tw->subMode = static_cast<uint8_t>(count);
    SoundOf(tw) = sound;
    StepCounter(tw) = 0;
    // Done before the display is installed, because a draw needs the saved pairs.
    SaveUvScrollOriginals(entries, count);
    Take(task, ScrollObjectExec, DrawScrollObject);
}

namespace {
void SetFrames(Task* task, ObjectNode* model, UvFrameEntry* entries, uint8_t meshes, uint8_t frames) {
    TaskWork* tw = task->work;
    SetModel(tw, model);
    tw->workPtrB = entries;
    tw->spareByteB = meshes;
    tw->subMode = frames;
    tw->mode = 0;
    StepCounter(tw) = 0;
    // Entries for frames 1 and up, `meshes` of them a frame; frame 0 needs none. With 2 meshes and
    // 3 frames that is 6.
    InitUvFrameEntries(entries, meshes * frames);
}
} // namespace

void InitUvFrameObject(Task* task, ObjectNode* model, UvFrameEntry* entries, uint8_t meshes, uint8_t frames) {
    if (Gone(task, kHallKindRange)) return;
    // This takes a share in the entries, and ReleaseUvFrameObject, installed on the next line,
    // gives it back.
    SetFrames(task, model, entries, meshes, frames);
    Take(task, UvFrameObjectExec, DrawUvFrameObject, ReleaseUvFrameObject);
}

void InitUvFrameObjectWithCollision(Task* task, ObjectNode* model, const CollisionEntry* shapes, int32_t count,
                                    UvFrameEntry* entries, uint8_t meshes, uint8_t frames) {
    if (Gone(task, kHallKindRange)) return;
    InitShapes(task, shapes, count);
    SetFrames(task, model, entries, meshes, frames);
    Take(task, UvFrameCollisionExec, DrawUvFrameObject, ReleaseUvFrameObject);
}

void InitLateUvFrameObject(Task* task, ObjectNode* model, UvFrameEntry* entries, uint8_t meshes, uint8_t frames) {
    if (Gone(task, kHallKindRange)) return;
    SetFrames(task, model, entries, meshes, frames);
    // Differs from InitUvFrameObject in its display alone, which the shared exec reaches through
    // the task.
    Take(task, UvFrameObjectExec, DrawLateUvFrameObject, ReleaseUvFrameObject);
}

void InitDynamicUvFrameObject(Task* task, ObjectNode* tree, UvFrameEntry* entries, uint8_t meshes, uint8_t frames) {
    if (Gone(task, kHallKindRange)) return;
    SetFrames(task, tree, entries, meshes, frames);
    // Starts the pass counter that DynamicUvFrameExec keeps here, and throws away the placement's
    // tilt.
    task->work->rotation.x = 0;
    SetLand(task, tree);
    Take(task, DynamicUvFrameExec, DrawUvFrameObject, ReleaseDynamicUvFrameObject);
}

void InitTurningTextureFrameObject(Task* task, ObjectNode* tree, TextureFrameEntry* entries, uint8_t frames,
                                   uint8_t materials) {
    if (Gone(task, kHallKindRange)) return;
    TaskWork* tw = task->work;
    SetModel(tw, tree);
    tw->workPtrB = entries;
    tw->subMode = frames;
    tw->spareByteB = materials;
    tw->mode = 0;
    StepCounter(tw) = 0;
    // One row of `materials` entries for each frame, frame 0 included.
    SaveTextureFrames(entries, frames * materials);
    SetLand(task, tree);
    // Only the land node needs giving back: the texture entries take no memory, and each draw
    // restores the materials it changed.
    Take(task, TurningTextureExec, DrawTurningTextureObject, ReleaseDynamicObjectClear);
}
