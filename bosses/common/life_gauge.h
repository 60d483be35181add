#pragma once
// The boss life gauge at the upper right: it fills up when a fight begins,
// then follows BossHitPoints, which the boss in play writes every pass, and
// ends by itself once the boss is beaten and the bar has drained. Every
// gauge shares these globals, so one gauge shows at a time.
#include <cstdint>

struct Task;
struct TexList;

extern float BossHitPoints;          // written by the boss, read by the gauge
extern int8_t BossMaxHitPoints;      // the gauge's length in hit points
extern float BossGaugeShown;         // what the bar shows
extern uint8_t BossHitPointsWhole;   // whole part of BossHitPoints
extern float BossGaugeFrameLength;   // the frame's length in hit points

// "target_hpbar" (label and frame pieces) and "target_hp" (the bar), from
// the pack "MURKO_LIFEGAUGE".
extern TexList BossLifeGaugeTexlist;

// Null when the pool is full.
Task* CreateBossLifeGauge(int32_t x, int32_t y, int32_t hitPoints);
Task* CreateBossLifeGaugeChild(int32_t x, int32_t y, int32_t hitPoints, Task* parent);
void BossLifeGaugeExec(Task* task);
void BossLifeGaugeDisplay(Task* task);
// The late-draw callback (the gauge draws from the shared globals).
void DrawBossLifeGauge(uint32_t argument);

// Writes "boss <name> state <state> hp <hp>" to the trace.
void TraceBossState(const char* name, int32_t state, float hitPoints);
// Writes "creature <name> released at <x> <y> <z>" to the trace where a
// beaten robot lets its creature go.
void TraceBossCreature(const char* name, float x, float y, float z);
// Writes "boss <what> at X Y Z player X Y Z camera X Z": a point of the
// fight with where player 0 and the camera stand, for scripted runs to aim.
void TraceBossPlace(const char* what, float x, float y, float z);
