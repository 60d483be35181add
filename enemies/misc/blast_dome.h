#pragma once
// Small tasks that live beside the enemies: the blast dome a homing shot
// leaves where it bursts (a striped sphere that swells, hurts for 30 frames
// and breaks into thinning rings), the flashing marker above a dynamite
// object, the scripted start of a player's fast travel, and the display of
// the water-creature boss's effect tasks.
#include <cstdint>

#include "platform/kv/math.h"

struct Sprite;
struct Task;
struct TexList;

// The dome's fixed shape: 8 bands by 8 sectors, one strip of 18 vertices a
// band, built at unit size.
constexpr int32_t kDomeBands = 8;
constexpr int32_t kDomeSectors = 8;
constexpr int32_t kDomeStripVertices = 2 * (kDomeSectors + 1);
constexpr int32_t kDomeVertices = kDomeBands * kDomeSectors * 2;
constexpr float kDomeMaxRadius = 20.0f;


void Q702EffectObjectExec(Task* task);
void Q702DomeDraw(Task* task);
void Q702DomeBuildTables();
// The vertex pair of sector j (0..8, 8 closing the strip) of band k at fade
// f: the upper point P first, the lower point Q second.
void Q702DomeVertexPair(int32_t band, int32_t sector, float fade, Vec3* p, Vec3* q);

void InitDynamiteBlastTask(Task* task);
void DynamiteMarkerExec(Task* task);
void DynamiteMarkerDisplay(Task* task);
extern TexList DynamiteMarkerTexlist;

void SetObjectMode45(Task* player);
void MurkoEffectDisplay(Task* task);
// The gems' sprite; the water creature's fights give it its list and frames.
extern Sprite MurkoEffectSprite;
