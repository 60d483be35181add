#pragma once
// The hall's object kinds: most of the hall's placed objects are a model
// with a collision shape and at most one simple motion (a spin, a looped
// animation, scrolled or stepped texture pairs, a swapped texture). An
// object's main routine calls one kind's init once; the kind keeps the
// object's model and data in its work and takes over its exec, display and
// destructor. Beside them, the small operations the hall's objects share.
#include <cstdint>

#include "platform/kv/math.h"

struct Action;
struct CollisionEntry;
struct ModelMaterial;
struct ModelMesh;
struct ObjectNode;
struct Task;
struct TaskWork;

// The kinds' squared range when an object gives none.
constexpr float kHallKindRange = 360010.0f;
// Bit of the work's flags set while a player is near a land-collision object.
constexpr uint16_t kHallPlayerNear = 0x0100;

// One mesh's texture pairs in one frame: the mesh, its pair count, the
// shift of the frame (1/255 of a texture width), how many objects use the
// shifted copy, the copy and the mesh's own pairs.
struct UvFrameEntry {
    ModelMesh* mesh;
    int16_t count;
    uint16_t uOffset, vOffset;
    uint16_t users;
    int16_t* shifted;
    int16_t* own;
};
static_assert(sizeof(UvFrameEntry) == 32);

// One mesh scrolled by a step per count of the scrolling kind's counter.
struct UvScrollEntry {
    ModelMesh* mesh;
    int16_t count;
    uint16_t uStep, vStep;
    int16_t* own;
};
static_assert(sizeof(UvScrollEntry) == 24);

// One material's texture number in one frame, and the number it had.
struct TextureFrameEntry {
    ModelMaterial* material;
    uint32_t texture;
    uint32_t saved;
};
static_assert(sizeof(TextureFrameEntry) == 16);

// The scrolling kind's buffer: all its entries' pairs together.
constexpr int kUvScrollPairs = 416;

// ---- shared operations ----

// 1 when player 0, player 1 or the camera (each when there) is at the
// height or above.
int32_t IsPlayerOrCameraAtHeight(float height);
// A dynamic-pool node of the tree at the task's place, turned by its yaw
// only, registered with the flags and a size class from radius + 16; the
// node in the work's object word (null when the pool is spent).
void RegisterObjectDynamicCollision(Task* task, ObjectNode* tree, float radius, uint32_t flags);
uint32_t DynamicSizeClass(float radius);
// The node follows the task; the near bit says whether a player is within
// radius + 16 of the model's turned centre.
void UpdateDynamicCollisionNode(Task* task, float radius);
// As above, the node first taking the model (null: no shape) and the yaw.
void UpdateDynamicCollisionModel(Task* task, float radius, void* model);
// Turns the object to the new yaw and hands player 0 the move and turn that
// keep it where it stands on the object (in the carry record of slot 0).
void TurnObjectWithRider(Task* task, const Vec3* offset, int32_t newYaw);
// Draws the model with the hall's textures at the object's place, turned
// by its yaw (nothing on extra logic passes or without a model).
void DrawHallModelAt(const TaskWork* tw, ObjectNode* model);
// Writes `count` pairs shifted by the offsets (masked to 12 bits); returns
// the end of the source.
const int16_t* CopyShiftedUvs(const int16_t* source, uint16_t vOffset, int16_t* destination, uint16_t uOffset,
                              int32_t count);
void InitUvFrameEntries(UvFrameEntry* entries, int32_t count);
void ReleaseUvFrameEntries(UvFrameEntry* entries, int32_t count);
void ApplyUvFrameEntries(UvFrameEntry* entries, int32_t count);
void RestoreUvFrameEntries(UvFrameEntry* entries, int32_t count);
void SaveUvScrollOriginals(UvScrollEntry* entries, int32_t count);
// False when the entries would overrun the buffer of `capacity` pairs: the
// meshes are then left as they are.
bool ApplyUvScroll(UvScrollEntry* entries, int32_t count, int16_t* buffer, int32_t capacity, uint32_t counter);
void RestoreUvScroll(UvScrollEntry* entries, int32_t count);
void SaveTextureFrames(TextureFrameEntry* entries, int32_t count);
void ApplyTextureFrame(TextureFrameEntry* entries, int32_t count);
void RestoreTextureFrame(TextureFrameEntry* entries, int32_t count);
// 1 during extra logic passes or when the sphere is outside the view.
int32_t IsPointHiddenFromView(const Vec3& point, float radius);
// When player 0 is the player nearest the object: turns it away from the
// object, pushes it off (1.0 or 1.5) with 60 frames without control and
// lifts it by 1.
void PushPlayerAway(TaskWork* tw);
void PushPlayerAwayStrong(TaskWork* tw);

// The shapes a maintainer draws to see an object's reach: a sphere, or an
// upright cylinder standing round its centre (radius and half height).
void DrawDebugSphere(const Vec3& position, float radius);
void DrawDebugCylinder(const Vec3& position, float radius, float halfHeight);

// ---- the kinds ----

void InitModelObject(Task* task, float range, ObjectNode* model, const CollisionEntry* shapes, int32_t count);
void InitScaledModelObject(Task* task, float range, ObjectNode* model, const CollisionEntry* shapes, int32_t count);
void InitLightSwitchModelObject(Task* task, float range, ObjectNode* model, const CollisionEntry* shapes,
                                int32_t count);
void InitSortedModelObject(Task* task, ObjectNode* model);
void InitDynamicModelObject(Task* task, ObjectNode* model);
void InitSpinningModelObject(Task* task, ObjectNode* model, uint16_t spinSpeed);
void InitBumpAnimatedObject(Task* task, ObjectNode* model, const CollisionEntry* shape, Action* action);
void InitUvScrollObject(Task* task, ObjectNode* model, UvScrollEntry* entries, int32_t count, int32_t sound);
void InitUvFrameObject(Task* task, ObjectNode* model, UvFrameEntry* entries, uint8_t meshes, uint8_t frames);
void InitUvFrameObjectWithCollision(Task* task, ObjectNode* model, const CollisionEntry* shapes, int32_t count,
                                    UvFrameEntry* entries, uint8_t meshes, uint8_t frames);
void InitLateUvFrameObject(Task* task, ObjectNode* model, UvFrameEntry* entries, uint8_t meshes, uint8_t frames);
void InitDynamicUvFrameObject(Task* task, ObjectNode* tree, UvFrameEntry* entries, uint8_t meshes, uint8_t frames);
void InitTurningTextureFrameObject(Task* task, ObjectNode* tree, TextureFrameEntry* entries, uint8_t frames,
                                   uint8_t materials);

// The frame-stepping rule: one pass of the counter against the pitch; the
// frame wraps to 0 past `last` (UV kinds: frames 0..n) or at it (the
// texture kind: 0..n-1).
struct FrameStep {
    uint8_t frame;
    uint16_t counter;
};
FrameStep StepFrame(FrameStep now, int16_t pitch, uint8_t wrapAbove);
// The spinning kind's step per pass: its speed plus parameter 1 degrees.
uint16_t SpinStep(uint16_t speed, float degrees);
// The light switch taken from parameter 1.
uint8_t LightSwitchOf(float parameter);
// The scaled kind's factor for a parameter (never below 0).
float ScaleFactorOf(float parameter);
// Whether a resting animated object starts this pass: hit by player 0,
// player 0 on the ground or not in the air, and at least 0.2 nearer than
// two passes before.
bool BumpStarts(bool hitByPlayer0, uint16_t playerFlags, float distanceNow, float distanceBefore);
