#pragma once
// The standing missile of the city scenery ("MISSILE"): its exhaust flame
// scrolls, its four nozzles glow with a flickering sprite and it puffs smoke
// every sixth frame.
#include <cstdint>

struct Model;
struct ObjectNode;
struct Task;
struct TexList;

struct MissileModels {
    ObjectNode* tree;
    Model* exhaust;        // its first mesh's first 40 texture pairs scroll
    TexList* glowTexlist;  // the "st_cornerlight" entry of "OBJ_RUSHVANE2"
};
extern MissileModels RushvaneMissile;
constexpr uint16_t kMissileSmokeEvery = 5;

void MissileMain(Task* task);
void InitMissile(Task* task);
void DrawMissile(Task* task);
void AnimateMissile(Task* task);
void ScrollMissileFlame(Task* task);
void DrawMissileGlow(Task* task);
void EmitMissileSmoke(Task* task);
// The scroll speed a first parameter gives (truncated, 16-bit wrap).
int16_t MissileScrollSpeed(float parameter);
