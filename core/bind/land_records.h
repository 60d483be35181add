#pragma once
// Land tables (the placed geometry of a level and act) and the 43 x 8 table
// slots. These records are what every source of land tables fills: the
// program's own stage tables and the converter of the model-data libraries;
// the land manager (player/land/land_table.cpp) loads and draws them.
#include <cstdint>

#include <span>

#include "core/ids.h"
#include "platform/kv/model.h"

struct TexList;
enum class DataModule : uint8_t; // core/bind/data_modules.h

// LandEntry flag bits.
constexpr uint32_t kLandSolid = 0x00000001;        // takes part in ground collision
constexpr uint32_t kLandWater = 0x00000002;        // collision; queued, depth bias -18000; not an object floor
constexpr uint32_t kLandFarClip = 0x00000020;      // never culled by distance; far clip range
constexpr uint32_t kLandDiggable = 0x00000100;     // soft ground a digger sinks into
constexpr uint32_t kLandQueuedTop = 0x00000400;    // queued and treated as kLandQueueFlag4
constexpr uint32_t kLandDeepBias = 0x00040000;     // queued, depth bias -38000
constexpr uint32_t kLandWaterLike = 0x00400000;    // collision; queued; not an object floor
constexpr uint32_t kLandQueueFlag4 = 0x01000000;   // queued with queue flag 4 instead of 1
constexpr uint32_t kLandNearDirect = 0x02000000;   // drawn at once within 120 units of the camera
constexpr uint32_t kLandNoBuffers = 0x04000000;    // no device buffers prepared at load
constexpr uint32_t kLandRebuild = 0x08000000;      // the ground cache rebuilds it every pass
constexpr uint32_t kLandRotateCentre = 0x10000000; // dynamic entries: the sphere centre turns with the node
constexpr uint32_t kLandSizeClassMask = 0x60000000;
constexpr uint32_t kLandSizeClassShift = 29;
constexpr uint32_t kLandDrawable = 0x80000000;
// Entries the ground collision considers, and those no object stands on.
constexpr uint32_t kLandCollisionMask = kLandSolid | kLandWater | kLandWaterLike;   // 0x400003
constexpr uint32_t kLandNotFloorMask = kLandWater | kLandWaterLike;                  // 0x400002
// Entries drawn through the deferred queue.
constexpr uint32_t kLandQueuedMask =
    kLandWater | kLandQueuedTop | kLandDeepBias | kLandWaterLike | kLandQueueFlag4 | kLandNearDirect; // 0x3440402

// LandTable flag bits.
constexpr uint16_t kLandTableAnimated = 0x0001;   // animated pieces are advanced and drawn
constexpr uint16_t kLandTableTexlist = 0x0002;    // the table's list loads by itself
constexpr uint16_t kLandTablePack = 0x0008;       // the named pack loads into the table's list
constexpr uint16_t kLandLoadCountMask = 0x0003;   // low bits of the load count

// One placed piece: a bounding sphere in world coordinates, its object tree,
// its draw group and its flags.
struct LandEntry {
    float x, y, z;        // bounding-sphere centre
    float radius;
    uint32_t reserved0;   // 0, not read
    uint32_t reserved1;   // 0, not read
    ObjectNode* object;   // the root node carries position, rotation and scale
    uint32_t groupBits;   // 0: always drawn; otherwise drawn when it meets LandGroupMask
    uint32_t flags;
};

// One animated piece of a table.
struct LandAnimEntry {
    float frame;          // current frame (run time)
    float frameStep;      // per drawn frame
    float frameCount;
    ObjectNode* object;   // its device buffers are prepared and released with the table
    Action* action;
    TexList* texlist;     // own texture list, or null
};

struct LandTable {
    int16_t entryCount;
    int16_t animCount;
    uint16_t tableFlags;
    uint16_t loadCount;     // low two bits: texture loads of the table (run time)
    float distance;         // not read by the land code
    LandEntry* entries;
    LandAnimEntry* animEntries; // null when none
    const char* texPackName;    // null when none
    TexList* texlist;
    uint32_t reserved;          // 0, not read
};

constexpr int kLandLevelCount = Level::ListEnd;
constexpr int kLandActCount = 8;

// slot = level x 8 + act; null: the level and act have no land.
extern LandTable* LandTableSlots[kLandLevelCount * kLandActCount];

// Where a level's land tables come from at start-up (BindLevelLandTables),
// act by act: the program's own tables by number, and for a level whose land
// the data libraries carry, the library export, one element per act.
struct LevelLand {
    std::span<const int8_t> program; // the program's table of each act from act 0; -1: none
    DataModule module{};
    const char* exportName = nullptr; // null: none from the libraries
    uint8_t libraryActs = 0;
};
// Each level's, by level number; filled from the level rows before the
// program starts (objects/level_rows.cpp); null where a level names none.
extern const LevelLand* LevelLandTable[kLandLevelCount];
