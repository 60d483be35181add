#pragma once
// Ground pictures a bored creature draws, the ring of flowers that grows
// round a creature breeding alone, and the free spots by the garden's two
// music objects.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;

constexpr int32_t kMaxPictures = 100;
constexpr int32_t kFlowersPerRing = 10;

// 1 when a drawing started.
int32_t AL_ChoosePlayBehavior(Task* creature);
int32_t AL_BehaviorDrawPicture(Task* creature);
int32_t AL_ChoosePortrait(Task* creature);

Task* AL_CreatePicture(int32_t kind, int32_t heading, const Vec3& at);
int32_t AL_GetPictureCount();
int32_t AL_GetPictureStrokes(Task* picture);
int32_t AL_GetPictureKind(Task* picture);

// The ring under a creature; it stays while the creature's flower keep
// flag is set each frame.
Task* AL_StartFlowerRing(Task* creature);
void AL_KeepFlowerRing(Task* creature);
int32_t AL_GetFlowerCount(Task* spawner);

// The music objects: none in the gardens as built.
extern Task* MusicObjectA;
extern Task* MusicObjectB;
int32_t AL_FindMusicSpotA(Vec3* out);
int32_t AL_FindMusicSpotB(Vec3* out);
