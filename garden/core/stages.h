#pragma once
// The garden stages: the stage table (prolog and epilog of each stage), the
// texture-pack groups the stages load into, the stage-library slots (the
// third garden's time-of-day library in slot 2, the current stage's epilog
// in slot 1), the creature palettes, the gardens' own land and what each
// stage builds when its task first runs.
#include <cstdint>
#include <span>

#include "platform/kv/math.h"

struct GardenMessageFile;
struct UvPair;

struct LandTable;
struct Task;
struct TexList;

constexpr int32_t kTexPackGroups = 4;
constexpr int32_t kTexPackGroupSize = 256;
constexpr int32_t kStageDllSlots = 4;
constexpr int32_t kMopiPaletteCount = 39;
constexpr int32_t kMopiPaletteColours = 48;
constexpr int32_t kGarden02UvPairs = 24;

struct TexPackEntry {
    const char* name;
    TexList* list;  // null: free
};
extern TexPackEntry GardenTexPacks[kTexPackGroups][kTexPackGroupSize];

// The creature palettes, colours as (blue, green, red, alpha).
extern uint8_t MopiPalettes[kMopiPaletteCount][kMopiPaletteColours][4];
// The palette files in table order.
extern const char* const MopiPaletteFiles[kMopiPaletteCount];

// The first garden's hint messages while it stands; null elsewhere.
const GardenMessageFile* AL_GetGardenHintMessages();
// The list a garden pack loads into, one per pack name for the program's life.
TexList* AL_GardenTexList(const char* pack);
// Loads the pack into the list and records it in the group; 0 (nothing
// loaded) when the group is full or does not exist.
int32_t AL_LoadTexturePack(const char* name, TexList* list, int32_t group);
void AL_ReleaseTexturePacks(int32_t group);
void AL_ReleaseAllTexturePacks();
void AL_ClearTexturePackTable();
void AL_ClearStageDllTable();
void AL_LoadStageDll(const char* name, int32_t slot);
void AL_FreeStageDll(int32_t slot);
void AL_SetStageRelease(int32_t slot, void (*release)());
int32_t AL_IsStageDllLoaded(int32_t slot);
void AL_LoadMopiPalettes();
// Converts one palette file's 48 colours by its colour format (0 ARGB 1555,
// 1 RGB 565, 2 ARGB 4444, 6 as they stand) into (blue, green, red, alpha);
// false, the palette untouched, for other formats or too few bytes.
bool AL_ConvertMopiPalette(uint32_t format, std::span<const uint8_t> colours,
                           uint8_t (&out)[kMopiPaletteColours][4]);

// Runs the stage's prolog (stages 1-7) and keeps its epilog in slot 1.
void AL_RunStageProlog(int32_t stage);

// The third garden's time of day, from the game core's (0 day, 1 evening,
// 2 night; anything else is day), and what its library gave.
int32_t AL_Garden02TimeOfDay();
struct Garden02Data {
    void* objects;
    TexList* texlist;
    LandTable* land;
    UvPair* uvs[3];  // the flowing water's three arrays of 24 coordinates
};
extern Garden02Data Garden02;

// The gardens' own land (stages 1, 2, 4, 5 and 7); null for stage 6, whose
// land comes from its library.
LandTable* AL_GetStageLand(int32_t stage);

// What the gardens' exec does with player 1's position each frame.
void AL_GardenWalkOutCheck(int32_t stage, Vec3& position);

// Second garden's sea: the angle and the offset last added to the sea's
// texture coordinates.
constexpr int32_t kSeaUvPairs = 522;
int16_t* AL_GetSeaUvs();
void AL_SeaSurfaceExec(Task* task);
