#pragma once
// The air around the fortress: clouds streaming past the deck, the act-0
// gust fronts, the smoke trails of the "TRAIL" emitters and the wind areas
// ("T_COLLI" objects and player 0) they bend around, and the "HOMING" marker.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;

constexpr int kWindAreaCount = 20;
constexpr int kSmokeEmitterCount = 32;
constexpr int kSmokePuffCount = 5;
constexpr int kCloudEntryCount = 32;
constexpr int kGustCount = 10;

enum WindAreaKind : int32_t { kWindAreaFree = -1, kWindAreaUpright = 0, kWindAreaFlat = 1, kWindAreaBall = 2 };

struct WindArea {
    TaskWork* owner;
    int32_t kind;
    Vec3 position;
    float radiusSq;
    float radius;
    float halfHeight;
};
struct SmokePuff {
    int32_t delay;
    Vec3 position;
    Vec3 velocity;
};
struct SmokeEmitter {
    int32_t timer; // -1 free
    SmokePuff puffs[kSmokePuffCount];
};
struct CloudEntry {
    Task* owner; // null: free
    float x, z;
    float radius;
};
struct Gust {
    int32_t framesLeft;
    float front;
    float speed;
    float width;
    float amplitude;
};

extern CloudEntry CloudEntries[kCloudEntryCount];
extern Gust Gusts[kGustCount];
extern int32_t AeroluneCloudCount;

void ResetAeroluneWindAndSmoke();
// Player 0 as a ball the smoke flows round, owned by the given work.
void RegisterPlayerWindArea(TaskWork* owner);

void CloudTask(Task* task);
void DrawCloud(Task* task);
void CloudDestructor(Task* task);
void RegisterCloudEntry(Task* task);
void ReleaseCloudEntry(Task* task);

void GustManagerTask(Task* task);
void StartGust(int32_t i);
float GetGustStrength(float x, float z);

void UpdateSmokePuffs();
void DrawSmokeTrails();

void TrailMain(Task* task);
void WindAreaMain(Task* task);
void RegisterWindArea(Task* task);
void DrawWindAreaMarker(Task* task);
void ReleaseWindArea(Task* task);
void HomingMarkerMain(Task* task);
