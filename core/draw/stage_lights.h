#pragma once
// Stage lights: per level and act, up to four directional light slots and
// one main light set with its specular power, programmed into the device by
// ApplyLightSet; the light task that lends slot 3 to level code; the mesh
// callback that fits each material to the light set; and the light
// palettes, kept for their callers though nothing here draws with them.
#include <cstdint>

#include <span>

#include "core/level_state.h"
#include "platform/kv/math.h"

struct Task;

constexpr int32_t kLightTableLimit = 255;
constexpr uint8_t kLightTableEnd = 255;
// The tables' rows of level 0 (the title's) are the lights every level
// without rows of its own falls back to.
constexpr uint8_t kDefaultLightLevel = 0;

struct LightSlotRecord {
    uint8_t level;  // 255 ends the table
    uint8_t act;    // 0 in the table: every act
    uint8_t slot;   // low 2 bits used
    uint8_t flags;  // bit 0: on
    Vec3 direction;
    float specular; // grey
    float diffuseScale;
    float color[3];
    float ambient[3];
};
static_assert(sizeof(LightSlotRecord) == 48);
constexpr uint8_t kLightOn = 0x1;

struct LightSetRecord {
    uint8_t level;  // 255 ends the table
    uint8_t act;
    uint8_t variant; // 0, 6 or 8
    uint8_t flags;
    Vec3 direction;
    float diffuse;   // grey
    float ambient[3];
    float unused1[4];
    float specularPower;
    float specular[3];
    float unused2[8];
};
static_assert(sizeof(LightSetRecord) == 96);
// Light-set flags.
constexpr uint8_t kLightSetOwnAct = 0x1;
constexpr uint8_t kLightSetOwnDirection = 0x2;
constexpr uint8_t kLightSetReverse = 0x4;
constexpr uint8_t kLightSetBackLight = 0x8;

// Slot type bits.
constexpr uint8_t kLightTypeAmbient = 0x1;
constexpr uint8_t kLightTypeOn = 0x2;
constexpr uint8_t kLightTypeDirection = 0x8;
constexpr uint8_t kLightTypeSpecular = 0x10;

// The light record of a light task: the type word, then specular, diffuse
// scale, ambient, a word not read, r, g, b, the offset from the parent and
// the direction.
struct LightTaskRecord {
    uint32_t type;
    float specular, diffuseScale, ambient, unused;
    float r, g, b;
    Vec3 offset;
    Vec3 direction;
};
static_assert(sizeof(LightTaskRecord) == 56);

// One palette entry: a colour and a second word.
struct LightPaletteEntry {
    uint32_t color;
    uint32_t second;
};
constexpr int32_t kLightPaletteSlots = 10;
constexpr int32_t kLightPaletteSize = 256;

// What a level's row says of its lights: its slot and set records (their
// level is its own), how it picks the records of an act, and how its lights
// are programmed.
struct LevelLights {
    std::span<const LightSlotRecord> slots;
    std::span<const LightSetRecord> sets;
    // The records to load for (level, act); may name another level's.
    void (*pick)(int32_t& level, int32_t& act) = nullptr;
    uint8_t flags = 0;
};
// Level-light flags.
constexpr uint8_t kLevelLightsTurning = 0x1;   // act 0's slot lights turn by the turning light's angles
constexpr uint8_t kLevelLightsSpecular = 0x2;  // the slot lights are specular
constexpr uint8_t kLevelLightsBackLight = 0x4; // a dim light opposite the main one, whatever the set's flags
constexpr uint8_t kLevelLightsKeepAtSet6 = 0x8; // ApplyLightSet(6) leaves its lights as they are

// A light-set record with grey ambient and specular.
constexpr LightSetRecord MakeLightSet(uint8_t level, uint8_t act, uint8_t variant, uint8_t flags, Vec3 direction,
                                      float diffuse, float ambient, float power, float specular) {
    return LightSetRecord{level, act, variant, flags, direction, diffuse, {ambient, ambient, ambient}, {},
                          power, {specular, specular, specular}, {}};
}

// Each level's lights by level number, filled from the level rows before the
// program starts (objects/level_rows.cpp); null where a level names none.
extern const LevelLights* LevelLightsTable[kLevelCount];
// Gathers the rows' records into the tables the loaders read.
void SetGameLightRecords(const LevelLights* const* levels, int32_t count);

// The tables the loaders read (the game's own by default; tests point them
// at fixtures). Each ends with level 255 or after 255 records.
extern LightSlotRecord* LightSlotTable;
extern LightSetRecord* LightSetTable;

extern LightSlotRecord CurrentLightSlots[4];

// Exported for tests.
extern LightSetRecord CurrentLightSet;

extern LightPaletteEntry LightPalettes[kLightPaletteSlots][kLightPaletteSize];

void InitLightTable();
const LightSlotRecord* FindLightRecord(int32_t level, int32_t act, int32_t slot);
void SetStageLight(int32_t level, int32_t act);
void LoadStageLights(int32_t level, int32_t act);
void LoadStageLightsKeep(int32_t level, int32_t act);
// The two angles (about Y, then Z) that turn slot 0's direction: Jackorra's
// first act always reads them; a level that sets them here has them read
// until LoadStageLights clears them.
void SetStageLightAngles(Angle y, Angle z);
void LoadCurrentStageLights();
void LoadDefaultLights();
void StageLightsTask(Task* task);
void ApplyLightSet(int32_t n);
void SetLightType(int32_t slot, uint8_t type);
void LightOff(int32_t slot);
void SetLightParams(int32_t slot, float specular, float diffuseScale, float ambient);
void SetLightColor(int32_t slot, float r, float g, float b);
void SetLightDirection(int32_t slot, float x, float y, float z);
Task* CreateLightTask(Task* parent, uint32_t label, const LightTaskRecord* record);
void MeshMaterialCallback();

void FillLightPalette(int32_t first, uint32_t value, int32_t end);
void CopyLightPalette(int32_t destination, int32_t source);
void BlendLightPalettes(int32_t destination, int32_t a, int32_t b, float t);
void DarkenLightPalette(int32_t slot);
void ScaleLightPaletteVector(float factor);
void RestoreLightPaletteVector();
void SetPaletteLight(const Vec3* vector, float p0, float p1, float p2, float p3, float p4, float p5);


