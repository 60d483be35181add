#pragma once
// The race's party effects and the small garden queries beside them:
//
//   race_effects.cpp  the confetti pool, the paper streamers, the burst
//                     style, the race voices and what the player is doing
//   crackers.cpp      the party crackers that fire the bursts
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct ObjectNode;

constexpr int32_t kConfettiCapacity = 1024;
constexpr int32_t kStreamerLinks = 10;

struct ConfettiPiece {
    int32_t state;  // 0 new, 1 rising, 2 falling
    ObjectNode* shape;
    Vec3 position;
    Vec3 velocity;
    Vec3 drift;
    int32_t angleA, angleB, angleC;
};

// The pool's header: the pieces and their free and live index lists, all
// taken from the game heap when the pool is made.
struct ConfettiPool {
    int16_t liveCount;
    int16_t* freeIndices;
    int16_t* liveIndices;
    ConfettiPiece* pieces;
};

struct StreamerLink {
    Vec3 position;
    Vec3 velocity;
    Vec3 pull;
    Vec3 side;  // only x and z are used
};

struct Streamer {
    int32_t frame;
    int32_t colour;
    Vec3 launch;
    Vec3 headPosition;
    Vec3 headVelocity;
    StreamerLink links[kStreamerLinks];
};

// The live pool and its task; null while none exists.
extern ConfettiPool* Confetti;
extern Task* ConfettiTask;

void AL_CreateConfettiPool();
void AL_FreeConfettiPool(Task* task);
void AL_ConfettiExec(Task* task);
void AL_ConfettiBurst(const Vec3& position, const Vec3& velocity, int32_t count);
void AL_AddConfetti(const Vec3& position, const Vec3& velocity);
Task* AL_LaunchStreamer(const Vec3& position, const Vec3& direction);
void AL_StreamerExec(Task* task);
Streamer* AL_StreamerOf(Task* task);
uint32_t AL_StreamerColour(int32_t index);
int32_t AL_GetCrackerStyle();
void AL_PlayRaceVoice(int32_t category, int32_t group);
int32_t AL_GetPlayerActionClass();

// ---- crackers.cpp ----
void AL_CreateCrackers();
void AL_StartCrackers();
int32_t AL_GetCrackersOn();
void CrackerMain(Task* task);
// The four crackers the race made; null once freed.
Task* AL_RaceCracker(int32_t index);
