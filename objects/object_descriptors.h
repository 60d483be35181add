#pragma once
// Objects described by a constant record (private work size, create flags
// and the four routines) and the small library such objects share: sound
// with distance fall-off, the mini-game music task, dynamic collision nodes
// sized by the model, drawing at a task's pose, the glow draw state and a
// bouncing point mass.
#include <cstdint>

#include "platform/kv/math.h"

struct PlayerCarryRecord;
struct Task;
struct TaskWork;
struct TexList;
struct ObjectNode;
struct CollisionEntry;

using DescriptorInit = void (*)(Task* task, void* argument);
using DescriptorFunc = void (*)(Task* task);

struct ObjectDescriptor {
    uint32_t workSize;          // private block on the MotionWork slot; 0 none
    uint32_t createFlags;       // bit 0 is cleared: the private block takes its place
    DescriptorInit init;        // may be null
    DescriptorFunc exec;
    DescriptorFunc display;
    DescriptorFunc destructor;
};

struct SoundLevelRecord {
    int16_t nearLevel;
    int16_t farLevel;
    float nearDistance;
    float farDistance;
};
extern const SoundLevelRecord DefaultSoundLevel; // 0, -127, 20, 600

struct CollisionRecord {
    const CollisionEntry* entries;
    uint32_t count;
};

Task* InitTaskFromDescriptor(Task* task, const ObjectDescriptor* descriptor, void* argument);
Task* CreateTaskFromDescriptor(int32_t level, const ObjectDescriptor* descriptor, void* argument);
Task* CreateChildTaskFromDescriptor(Task* parent, const ObjectDescriptor* descriptor, void* argument);
Task* CreateObjectAtPosition(const Vec3* position);
// A camera-facing flash at the point its argument gives (a Vec3).
extern const ObjectDescriptor* const FlashObjectDescriptor;
// The private block a descriptor gave the task; null when none.
void* GetDescriptorWork(Task* task);

Task* StartMiniGameSound(uint32_t music, int32_t delay);
void MiniGameSoundExec(Task* task);
void StopMiniGameSound();
void StopMiniGameSoundAndPlay(uint32_t music);
void ObjSetMusic(int32_t music);
void ObjStopMusic();
void ObjStopSounds(const void* owner);
int32_t SoundLevelByDistance(const Vec3* position, const SoundLevelRecord* levels);
void ObjPlaySound(int32_t sound, const Vec3* position, const SoundLevelRecord* levels);
void ObjPlaySound3D(int32_t sound, const void* owner, const Vec3* position, const SoundLevelRecord* levels);

uint32_t InitCollisionFromRecord(Task* task, const CollisionRecord* record, const uint8_t* kind);
void RegisterCollisionByRange(Task* task, ObjectNode* node, uint32_t flags, float scale);
void CopyTransformWithScale(ObjectNode* node, const TaskWork* work, float scale);
void ReleaseObjCollision(Task* task, ObjectNode* node);
uint32_t UpdatePlayerNearFlag(TaskWork* work, float radius);
// Zeroes the carry record's rotation step and displacement; its callback stays.
void ClearTransformRecord(PlayerCarryRecord* record);

void DrawModelAtTransform(ObjectNode* tree, const TaskWork* work, TexList* texlist);
void DrawModelAtTransformScaled(ObjectNode* tree, const TaskWork* work, float scale, TexList* texlist);
void SaveDrawState();
void RestoreDrawState();
void SetAttrMask(uint32_t clearBits, uint32_t setBits);
void SetGlowDrawState(float alpha);

constexpr float kBounceGravity = 0.027222224f; // 9.8 / 360 per pass
int32_t BounceOnGroundStep(float position[3], float velocity[3], float heightOffset, const float factors[3]);
