#pragma once
// The ice stage's small effects: the placed cold-air generator "COLD" that
// breathes drifting mist, three animated sprites the stage's objects use (a
// snow burst, a growing cloud and a flash), and bursts of falling ice
// streaks drawn as short lines, kept in a list by one manager task.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct Sprite;
struct TexList;

// The three effects' sprite records, set up by each effect as it starts;
// their texture lists and frame tables are bound with the stage's data.
struct GlacimorEffectSpriteSet {
    Sprite* burst;   // effect A
    Sprite* cloud;   // effect B
    Sprite* flash;   // effect C
    TexList* burstTexlist;
    TexList* cloudTexlist;
    TexList* flashTexlist;
};
extern GlacimorEffectSpriteSet GlacimorEffectSprites;

constexpr float kEffectAEnd = 9.0f, kEffectAStep = 0.25f;
constexpr float kEffectBEnd = 7.0f;
constexpr float kEffectCEnd = 7.0f;
constexpr uint8_t kEffectCFadeFrames = 20;
constexpr int32_t kStreakLife = 70;
constexpr uint32_t kStreakStartColour = 0xFFEFDFDF, kStreakEndColour = 0xFFDFDFDF;

// One burst of streaks on the game heap, linked into the manager's list.
struct StreakRecord {
    float* points;      // per streak its start and end point, six floats
    float* velocities;  // three floats per streak
    uint32_t* colours;  // two per streak
    int32_t count;
    int32_t life;
    StreakRecord* prev;
    StreakRecord* next;
};
extern StreakRecord* StreakList;
extern Task* StreakManager;

void ColdMain(Task* task);
void ColdExec(Task* task);

void GlacimorEffectA(const Vec3* position);
void GlacimorEffectB(const Vec3* position, float baseSize, float frame, float extraWidth);
void GlacimorEffectC(const Vec3* position, int32_t rotationZ, float size);
void GlacimorEffectAExec(Task* task);
void GlacimorEffectBExec(Task* task);
void GlacimorEffectCExec(Task* task);

// 1 when the burst was added; 0 when the manager or the record could not be
// had.
int32_t CreateStreakBurst(const Vec3* centre, const Vec3* baseVelocity, float spread, int32_t count,
                          float radius);
void StreakManagerInit(Task* task);
void StreakManagerExec(Task* task);
void StreakManagerDestructor(Task* task);
