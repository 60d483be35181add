/*
 * Turns descriptors into running tasks and gives objects shared helpers for sound, collision,
 * drawing and bouncing. Creation goes through InitTaskFromDescriptor, which hangs a zeroed work
 * block on the task, installs the callbacks and only then runs the descriptor's init with the
 * caller's argument. The delayed mini-game music is such a task, and one global pointer keeps it
 * to a single instance. The drawing helpers change global draw state or the matrix stack, so the
 * saving and restoring calls have to be paired around them.
 */
#include "objects/object_descriptors.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/frame.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/effects/draw_helpers.h"
#include "player/player_move_steps.h"
#include "objects/ground_query.h"
#include "objects/object_movement.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"

const SoundLevelRecord DefaultSoundLevel = {0, -127, 20.0f, 600.0f};

namespace {

constexpr uint32_t kGlowAttrBit = 0x100000;
constexpr BlendFactor kBlendSource = BlendFactor::SrcAlpha, kBlendNormal = BlendFactor::InvSrcAlpha;

// ---- the flash at a point ----

void ObjectFlashInit(Task* task, void* argument) {
    // The point is copied, so the caller's vector only has to live through the creation call.
    if (task->work != nullptr && argument != nullptr) task->work->position = *static_cast<const Vec3*>(argument);
}

void ObjectFlashExec(Task* task) {
    // Nothing is drawn while logic passes are still to come; the flash appears in the pass where
    // the count has reached zero.
    if (LogicPassesLeft != 0 || task->work == nullptr) return;
    DrawCameraFacingFlash(&task->work->position);
}

// The work size is zero because the position in the task's own work is all the flash keeps, so no
// extra block is allocated.
const ObjectDescriptor kFlashDescriptor = {0, kTaskWork, ObjectFlashInit, ObjectFlashExec, nullptr, nullptr};

// ---- the mini-game music ----

struct MiniGameSoundWork {
    uint32_t music;
    // Counted in calls of MiniGameSoundExec.
    int32_t delay;
};

// The waiting music task, or null. While it is set StartMiniGameSound refuses a second one, so
// each way a task ends has to clear it.
Task* MiniGameSoundTask;

void MiniGameSoundInit(Task* task, void* argument) {
    auto* w = static_cast<MiniGameSoundWork*>(GetDescriptorWork(task));
    if (w != nullptr && argument != nullptr) *w = *static_cast<const MiniGameSoundWork*>(argument);
}

void MiniGameSoundRelease(Task* task) {
    // Compared first, so that releasing an older task cannot clear the pointer to a newer one.
    if (MiniGameSoundTask == task) MiniGameSoundTask = nullptr;
}

const ObjectDescriptor kMiniGameSoundDescriptor = {sizeof(MiniGameSoundWork), kTaskWork, MiniGameSoundInit,
                                                   MiniGameSoundExec, MiniGameSoundExec, MiniGameSoundRelease};

void DestroyMiniGameSoundTask() {
    if (Task* t = MiniGameSoundTask) {
        // Cleared before the task is destroyed, so the pointer does not refer to a dying task
        // while its destructor runs.
        MiniGameSoundTask = nullptr;
        DestroyTask(t);
    }
}

// Drops the fraction and lifts negative distances to zero: 20.9 becomes 20 and -5 becomes 0.
float WholeDistance(float d) { return d < 0.0f ? 0.0f : std::trunc(d); }

void PushTaskPose(const TaskWork* work) {
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, work->position.x, work->position.y, work->position.z);
}

void UseTexlistOrStage(TexList* texlist) {
    if (texlist != nullptr) {
        SetTexlist(texlist);
    } else {
        SetStageObjectTexlist();
    }
}

} // namespace

const ObjectDescriptor* const FlashObjectDescriptor = &kFlashDescriptor;

// ---- descriptor tasks ----

void* GetDescriptorWork(Task* task) { return task != nullptr ? HungRecord<void>(task->motionWork) : nullptr; }

// Accepts a null task so that the creators below can pass on a failed creation unchecked; the
// result is then null as well.
Task* InitTaskFromDescriptor(Task* task, const ObjectDescriptor* descriptor, void* argument) {
    if (task == nullptr || descriptor == nullptr) return nullptr;
    if (descriptor->workSize != 0) {
        void* block = AllocMemoryZero(1, descriptor->workSize);
        // A task without its block is of no use to its callbacks, so it is destroyed here. The
        // caller gets null, and init has not run.
        if (block == nullptr) {
            DestroyTask(task);
            return nullptr;
        }
        task->motionWork = HangRecord(block);
    }
    // A descriptor may leave exec out; the task then gets a function that can still be called.
    // Display and destructor are passed on even when null.
    task->exec = descriptor->exec != nullptr ? descriptor->exec : static_cast<TaskFunc>(NullFunction);
    task->display = descriptor->display;
    task->destructor = descriptor->destructor;
    // Runs last, so init finds the work block in place and may replace the callbacks set above.
    if (descriptor->init != nullptr) descriptor->init(task, argument);
    return task;
}

Task* CreateTaskFromDescriptor(int32_t level, const ObjectDescriptor* descriptor, void* argument) {
    if (descriptor == nullptr) return nullptr;
    // The motionWork slot is filled from the descriptor's work size afterwards, so creation must
    // not be asked for motion work too.
    const auto flags = static_cast<uint8_t>(descriptor->createFlags & ~kTaskMotionWork);
    return InitTaskFromDescriptor(CreateTask(flags, level, descriptor->exec), descriptor, argument);
}

Task* CreateChildTaskFromDescriptor(Task* parent, const ObjectDescriptor* descriptor, void* argument) {
    if (descriptor == nullptr || parent == nullptr) return nullptr;
    const auto flags = static_cast<uint8_t>(descriptor->createFlags & ~kTaskMotionWork);
    return InitTaskFromDescriptor(CreateChildTask(flags, descriptor->exec, parent), descriptor, argument);
}

Task* CreateObjectAtPosition(const Vec3* position) {
    // The const_cast does not lead to a write: ObjectFlashInit only reads the vector.
    return CreateTaskFromDescriptor(4, &kFlashDescriptor, const_cast<Vec3*>(position));
}

// ---- music and sound ----

Task* StartMiniGameSound(uint32_t music, int32_t delay) {
    // Returns null while an earlier request is still waiting, and that request keeps its music and
    // delay.
    if (MiniGameSoundTask != nullptr) return nullptr;
    // A local is enough, because init copies it into the task's block before the creation call
    // returns.
    MiniGameSoundWork args = {music, delay};
    MiniGameSoundTask = CreateTaskFromDescriptor(0, &kMiniGameSoundDescriptor, &args);
    return MiniGameSoundTask;
}

void MiniGameSoundExec(Task* task) {
    auto* w = static_cast<MiniGameSoundWork*>(GetDescriptorWork(task));
    if (w == nullptr) return;
    // Counts down, then tests again, so a delay of 3 returns twice and starts the music on the
    // third call. Delays of 0 and 1 both start it on the first.
    if (w->delay > 0) --w->delay;
    if (w->delay > 0) return;
    if (MiniGameSoundTask == task) MiniGameSoundTask = nullptr;
    InitMusic();
    SetMusicIfChanged(static_cast<int32_t>(w->music));
    // Comes last because the work block read above belongs to the task.
    DestroyTask(task);
}

// The waiting task has to go as well as the music; left alive, it would start its own music once
// the delay ran out.
void StopMiniGameSound() {
    DestroyMusicTask();
    DestroyMiniGameSoundTask();
}

void StopMiniGameSoundAndPlay(uint32_t music) {
    InitMusic();
    SetMusicIfChanged(static_cast<int32_t>(music));
    // Drops a pending request, which would otherwise replace this music later.
    DestroyMiniGameSoundTask();
}

void ObjSetMusic(int32_t music) { SetMusicIfChanged(music); }
void ObjStopMusic() { StopMusic(); }

void ObjStopSounds(const void* owner) {
    if (owner != nullptr) StopSoundByOwner(owner);
}

// Gives the near level up to the near distance, the far level from the far distance on, and a
// straight line between them. With the default record, a distance of 310 is halfway from 20 to
// 600: 0 + 290 * -127 / 580 = -63.5, truncated to -63.
int32_t SoundLevelByDistance(const Vec3* position, const SoundLevelRecord* levels) {
    const SoundLevelRecord& r = levels != nullptr ? *levels : DefaultSoundLevel;
    const int32_t nearLevel = std::clamp<int32_t>(r.nearLevel, -128, 127), farLevel = std::clamp<int32_t>(r.farLevel, -128, 127);
    float nearD = WholeDistance(r.nearDistance), farD = WholeDistance(r.farDistance);
    // Only the distances are swapped, not the levels. Equal distances are harmless to the division
    // below, since one of the two early returns then catches the distance first.
    if (nearD > farD) std::swap(nearD, farD);
    const TaskWork* cam = CameraView;
    // Without a position or a camera there is no distance to measure, so the sound counts as near.
    if (position == nullptr || cam == nullptr) return nearLevel;
    const float dx = position->x - cam->position.x, dy = position->y - cam->position.y,
                dz = position->z - cam->position.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d <= nearD) return nearLevel;
    if (d >= farD) return farLevel;
    const float level = static_cast<float>(nearLevel) +
                        (d - nearD) * static_cast<float>(farLevel - nearLevel) / (farD - nearD);
    return std::clamp<int32_t>(static_cast<int32_t>(level), -128, 127);
}

void ObjPlaySound(int32_t sound, const Vec3* position, const SoundLevelRecord* levels) {
    const TaskWork* cam = CameraView;
    if (cam == nullptr) {
        PlaySound(sound, nullptr, 0, 0);
        return;
    }
    // The sound is placed at the camera, not at its source: the source's distance is already
    // expressed in the level.
    PlaySoundAtPos(sound, nullptr, 0, SoundLevelByDistance(position, levels), cam->position.x, cam->position.y,
                   cam->position.z);
}

void ObjPlaySound3D(int32_t sound, const void* owner, const Vec3* position, const SoundLevelRecord* levels) {
    if (owner == nullptr) return;
    const int32_t level = SoundLevelByDistance(position, levels);
    const TaskWork* cam = CameraView;
    if (cam == nullptr) {
        PlaySound3D(sound, owner, 1, 0, 2);
        // The level is set by owner, so the sound has to be started first. Without a camera this
        // is the near level, and 0 needs no call.
        if (level != 0) SetSoundVolumeByOwner(owner, level);
        return;
    }
    PlaySoundAt(sound, owner, 1, level, 2, cam->position.x, cam->position.y, cam->position.z);
}

// ---- collision and nodes ----

uint32_t InitCollisionFromRecord(Task* task, const CollisionRecord* record, const uint8_t* kind) {
    if (record == nullptr || kind == nullptr) return 0;
    return InitCollision(task, record->entries, record->count, *kind);
}

void RegisterCollisionByRange(Task* task, ObjectNode* node, uint32_t flags, float scale) {
    if (node == nullptr) return;
    const auto* model = static_cast<const Model*>(node->model);
    // The radius is scaled before the flags are chosen, so an enlarged object is classed by its
    // size in the world. A node without a model counts as radius 0.
    const float r = scale * (model != nullptr ? model->radius : 0.0f);
    RegisterDynamicCollision(flags | DynamicCollisionFlagsByRadius(r, 200.0f, 100.0f, 30.0f), task, node);
}

void CopyTransformWithScale(ObjectNode* node, const TaskWork* work, float scale) {
    if (node == nullptr || work == nullptr) return;
    node->position = work->position;
    node->rotation[0] = work->rotation.x;
    node->rotation[1] = work->rotation.y;
    node->rotation[2] = work->rotation.z;
    node->scale = {scale, scale, scale};
}

void ReleaseObjCollision(Task* task, ObjectNode* node) {
    if (node == nullptr) return;
    // Taken out of the collision registration before it is freed; the other order would leave a
    // freed node registered.
    UnregisterDynamicCollision(task, node);
    FreeDynamicObject(node);
}

// Keeps bit 0x0100 of the work flags equal to the returned answer. The bit is only as fresh as the
// last call.
uint32_t UpdatePlayerNearFlag(TaskWork* work, float radius) {
    if (work == nullptr) return 0;
    if (FindPlayerInSphere(&work->position, radius)) {
        work->flags |= 0x0100;
        return 1;
    }
    work->flags &= static_cast<uint16_t>(~0x0100);
    return 0;
}

void ClearTransformRecord(PlayerCarryRecord* record) {
    if (record == nullptr) return;
    // The record's first word is the callback pointer, which is wider than
    // one word here: clear the named fields, not six words after the first.
    for (int32_t& step : record->rotationStep) step = 0;
    record->displacement = {};
}

// ---- drawing ----

void DrawModelAtTransform(ObjectNode* tree, const TaskWork* work, TexList* texlist) {
    if (LogicPassesLeft != 0 || tree == nullptr || work == nullptr) return;
    PushTaskPose(work);
    // The turns go Z, X, Y here but Z, Y, X in DrawModelAtTransformScaled. With more than one
    // angle set the two give different poses, so one cannot stand in for the other even at scale
    // 1.
    if (work->rotation.z) kvRotateZ(nullptr, work->rotation.z);
    if (work->rotation.x) kvRotateX(nullptr, work->rotation.x);
    if (work->rotation.y) kvRotateY(nullptr, work->rotation.y);
    UseTexlistOrStage(texlist);
    DrawObject(tree);
    kvPopMatrix1();
}

void DrawModelAtTransformScaled(ObjectNode* tree, const TaskWork* work, float scale, TexList* texlist) {
    if (LogicPassesLeft != 0 || tree == nullptr || work == nullptr) return;
    PushTaskPose(work);
    if (work->rotation.z) kvRotateZ(nullptr, work->rotation.z);
    if (work->rotation.y) kvRotateY(nullptr, work->rotation.y);
    if (work->rotation.x) kvRotateX(nullptr, work->rotation.x);
    // Applied after the translation and the turns, so it sizes the model about its own origin and
    // leaves its position alone.
    kvScale(nullptr, scale, scale, scale);
    UseTexlistOrStage(texlist);
    DrawObject(tree);
    kvPopMatrix1();
}

void SaveDrawState() {
    SaveDrawControl();
    SaveAttrMasks();
}

// The blend modes go back to the fixed source-alpha pair, not to what was set before
// SaveDrawState. A caller that used another blend has to set it again.
void RestoreDrawState() {
    SetBlendMode(BlendSlot::Source, kBlendSource);
    SetBlendMode(BlendSlot::Destination, kBlendNormal);
    RestoreDrawControl();
    RestoreAttrMasks();
    ResetMaterial();
}

// Works on top of the current masks, so successive calls add up; bracket them with SaveDrawState
// and RestoreDrawState to undo them.
void SetAttrMask(uint32_t clearBits, uint32_t setBits) {
    kvSetDrawControl(kvDrawControl | kDrawControlAttrMasks);
    kvSetAttrMasks(kvAttrAndMask & ~clearBits, kvAttrOrMask | setBits);
}

void SetGlowDrawState(float alpha) {
    SetBlendMode(BlendSlot::Source, kBlendSource);
    SetBlendMode(BlendSlot::Destination, kBlendNormal);
    // The constant-add bit is removed as the constant-replace bit goes in, so the material colour
    // set below does not run with both modes on.
    kvSetDrawControl((kvDrawControl & ~kDrawControlConstAdd) | kDrawControlConstReplace | kDrawControlAttrMasks);
    kvSetAttrMasks(kvAttrAndMask & 0xFFFFFFFF, kvAttrOrMask | kGlowAttrBit);
    const ColorF c = {alpha, 1.0f, 1.0f, 1.0f};
    ApplyMaterialColor(&c);
}

// ---- bouncing point ----

int32_t BounceOnGroundStep(float position[3], float velocity[3], float heightOffset, const float factors[3]) {
    // Moves the point by one step and returns 0 once it lies on the ground without sideways
    // motion, otherwise 1. The ratio is the share of the step spent after touching the ground: 0
    // in free flight, 1 when lying or sliding.
    constexpr float g = kBounceGravity;
    // Compared with squared speeds, so a speed no greater than one step's gravity counts as rest.
    constexpr float rest = g * g;
    // The query starts 4 units above the point's foot. Adding the offset back makes this the
    // height at which the point itself rests.
    const float ground =
        GetGroundHeightAt(position[0], position[1] - heightOffset + 4.0f, position[2], nullptr) + heightOffset;
    // Taken from the speeds at the start of the step, so a point slowed below the limit now is
    // stopped by the next call.
    const bool moving = velocity[0] * velocity[0] + velocity[2] * velocity[2] > rest;
    float ratio;
    int32_t result = 1;
    if (position[1] - ground <= g && velocity[1] * velocity[1] <= rest) {
        velocity[1] = 0.0f;
        position[1] = ground;
        ratio = 1.0f;
        result = moving ? 1 : 0;
    } else {
        const float vy = velocity[1] - g;
        const float y = position[1] + vy;
        const float d = y - ground;
        if (d > 0.0f) {
            position[1] = y;
            velocity[1] = vy;
            ratio = 0.0f;
        } else {
            // A point 1 above the ground with vy = -4 would end 3 below it, so d = -3. With a
            // factor of 0.5 it ends 1.5 above and rises at 2, and the ratio is 3 / 4 = 0.75.
            position[1] = ground - d * factors[1];
            velocity[1] = -vy * factors[1];
            // The check keeps a tiny or zero vy out of the division; such a step counts wholly as
            // ground contact.
            ratio = vy * vy <= rest ? 1.0f : d / vy;
        }
    }
    // Sideways creep is cut to zero, yet the result may still be 1 while the point goes on
    // bouncing in place.
    if (!moving) {
        velocity[0] = 0.0f;
        velocity[2] = 0.0f;
        return result;
    }
    // The part of the step before contact runs at full speed, the rest at the reduced speed added
    // below.
    position[0] += (1.0f - ratio) * velocity[0];
    position[2] += (1.0f - ratio) * velocity[2];
    if (ratio > 0.0f) {
        position[0] += ratio * velocity[0] * factors[0];
        position[2] += ratio * velocity[2] * factors[2];
        // The speeds lose their full factor on a step with contact, however short the contact was.
        velocity[0] *= factors[0];
        velocity[2] *= factors[2];
    }
    return result;
}
