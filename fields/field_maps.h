#pragma once
// The hub fields' maps for the pause menu's map screen: each field loads
// the act's pack of map pictures, draws the picture (six 256 x 256 tiles,
// centred on the screen) and the marker where player 0 stands, and releases
// the pack.
#include <cstdint>

#include "platform/kv/math.h"

struct TexList;

// Load hooks: 1 when the act has a map (its pack is loaded), else 0.
int32_t LoadVellgroveMapTexture(int32_t act);
int32_t LoadSkarnholdMapTexture(int32_t act);
int32_t LoadSkarnholdInMapTexture(int32_t act);
int32_t LoadOrlumbraMapTexture(int32_t act);
int32_t LoadPastMapTextures(int32_t act);

// Draw hooks: nothing for an act without a map.
void DrawVellgroveMap(int32_t act, const Vec3* position);
void DrawSkarnholdMap(int32_t act, const Vec3* position);
void DrawSkarnholdInMap(int32_t act, const Vec3* position);
void DrawOrlumbraMap(int32_t act, const Vec3* position);
void DrawPastMap(int32_t act, const Vec3* position);

void ReleaseVellgroveMapTexture(int32_t act);
void ReleaseSkarnholdMapTexture(int32_t act);
void ReleaseSkarnholdInMapTexture(int32_t act);
void ReleaseOrlumbraMapTexture(int32_t act);
void ReleasePastMapTextures(int32_t act);

// Where the marker stands on the 640 x 480 map for a field's act and a
// player position, before the centring; false when the act has no map.
enum class MapField : uint8_t { Vellgrove, SkarnholdOut, SkarnholdIn, Orlumbra, Past };
bool FieldMapMarkerPosition(MapField field, int32_t act, const Vec3& p, float* mx, float* my);
// The pack a field's act loads; null: no map.
const char* FieldMapPackName(MapField field, int32_t act);
