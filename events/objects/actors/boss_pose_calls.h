#pragma once
// The boss pose families A-D: a scene takes the current boss over, places it
// and gives its own pose back when the family is freed. Each family keeps
// its one task in a global of its own. Also the calls that put the current
// boss or the event character into a scripted action.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;

// The pose task's block (object word 3): the boss's pose before the create,
// then the words of the moving families, of which only the turn step (the
// create call's last argument) is set.
struct BossPoseRecord {
    Vec3 savedPosition;
    int32_t savedRotation[3];
    Vec3 velocity;
    int32_t turnStep;
    int32_t targetAngle;
    int32_t moveFrames;
};

extern Task* BossPoseTaskA;
extern Task* BossPoseTaskB;
extern Task* BossPoseTaskC;
extern Task* BossPoseTaskD;

void EV_CreateBossPoseA(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz, int32_t parameter);
void EV_SetBossPoseAPos(float x, float y, float z);
void EV_SetBossPoseAAng(int32_t rx, int32_t ry, int32_t rz);
void EV_BossPoseAAction1();
void EV_BossPoseAAction2(uint32_t n);
// Gives the boss its pose back; a non-null flag also sets the water
// creature's flag B.
void EV_FreeBossPoseA(const void* flag);

void EV_CreateBossPoseB(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz, int32_t parameter);
void EV_SetBossPoseBPos(float x, float y, float z);
void EV_SetBossPoseBAng(int32_t rx, int32_t ry, int32_t rz);
void EV_BossPoseBAction1();
void EV_BossPoseBAction2();
void EV_FreeBossPoseB();

void EV_CreateBossPoseC(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz, int32_t step);
void EV_SetBossPoseCPos(float x, float y, float z);
void EV_SetBossPoseCAng(int32_t rx, int32_t ry, int32_t rz);
void EV_FreeBossPoseC();

void EV_CreateBossPoseD(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz, int32_t step);
void EV_SetBossPoseDPos(float x, float y, float z);
void EV_SetBossPoseDAng(int32_t rx, int32_t ry, int32_t rz);
void EV_FreeBossPoseD();

// The event character's scripted actions while a family-C pose holds the boss.
void EV_BossPoseCAction1();
void EV_BossPoseCAction2();
void EV_BossPoseCAction3(uint32_t value);
// The word the final events read.
void EV_SetMurkoEventWordEv(uint32_t value);
