#pragma once
// Chunk-format models: the records, the vertex cache that the vertex chunks
// are transformed into, and the cached drawer that walks the polygon chunks
// into the polygon buffers.
//
// A chunk model is two lists of tagged chunks. Both lists are arrays of
// native little-endian words (the vertex list of 32-bit words, the polygon
// list of 16-bit words) laid out as below; a converter of outside data writes
// exactly these words, and every walker checks them against the list lengths
// before it draws.
//
// Vertex chunk list (32-bit words):
//   word 0: bits 0-7 type, bits 8-15 flags, bits 16-31 size (i16): the number
//           of words after word 0. The next chunk starts 1 + size words on.
//           Header 0x000000FF (type 0xFF, flags 0) ends the list.
//   word 1: bits 0-15 first cache index written, bits 16-31 vertex count.
//   words 2...: the vertices (ChunkVertex* below).
//   Types 32-50 are vertex chunks; 35, 41, 42 and 44 are drawn, the others
//   are skipped. Flags bits 0-1: weight status of a type-44 chunk; bit 7:
//   continue (the cache high-water mark is kept).
//
// Polygon chunk list (16-bit words), every chunk opening with a header word
// whose bits 0-7 are the type and bits 8-15 the flags:
//   0-7   bits chunk, the header alone (one word): 1 blend (flags bits 5-3
//         source, 2-0 destination), 4 cache the rest of the list in slot
//         = flags, 5 draw the list cached in slot = flags.
//   8-15  texture: header, then bits 0-12 texture number (two words); header
//         bits 12-15 addressing.
//   17-31 material: header, size (i16), size words; 17-23 carry u32 colours
//         (low half first), 24-31 set only the blend (header bits 13-8).
//   64-66 strips: header, size, then size words: the strip word (bits 0-13
//         strip count, bits 14-15 user words per vertex u), then per strip an
//         i16 length L (negative: reversed winding) and |L| vertices: a cache
//         index, for 65 and 66 two i16 texture coordinates, and from the
//         third vertex on u user words.
//   67-254 skipped by their size word.
//   255   end of the list.
#include <cstdint>
#include <span>

#include "platform/kv/math.h"

struct ChunkModel {
    const uint32_t* vertexList;  // vertex chunks, or null
    const uint16_t* polygonList; // polygon chunks, or null
    Vec3 center;                 // for the callers' culling
    float radius;
    uint32_t vertexListWords;    // length of vertexList in 32-bit words
    uint32_t polygonListWords;   // length of polygonList in 16-bit words
};

inline std::span<const uint32_t> chunkVertexList(const ChunkModel* m) {
    return m->vertexList ? std::span<const uint32_t>(m->vertexList, m->vertexListWords)
                         : std::span<const uint32_t>();
}
inline std::span<const uint16_t> chunkPolygonList(const ChunkModel* m) {
    return m->polygonList ? std::span<const uint16_t>(m->polygonList, m->polygonListWords)
                          : std::span<const uint16_t>();
}

// Vertex chunk types.
constexpr uint32_t kChunkVertexFirst = 32;
constexpr uint32_t kChunkVertexLast = 50;
constexpr uint32_t kChunkVertexP = 34;       // position only (direct drawing)
constexpr uint32_t kChunkVertexD8 = 35;      // position, colour
constexpr uint32_t kChunkVertexVN = 41;      // position, normal
constexpr uint32_t kChunkVertexVND8 = 42;    // position, normal, colour
constexpr uint32_t kChunkVertexWeighted = 44; // position, normal, weight word
constexpr uint32_t kChunkEnd = 0xFF;

// Vertex chunk flags.
constexpr uint32_t kChunkWeightStatusMask = 0x03;
constexpr uint32_t kChunkWeightFirst = 0;
constexpr uint32_t kChunkWeightLast = 2;
constexpr uint32_t kChunkContinue = 0x80;

struct ChunkVertexHead {
    uint8_t type;
    uint8_t flags;
    int16_t size; // words after the first
    uint16_t firstIndex;
    uint16_t vertexCount;
};
static_assert(sizeof(ChunkVertexHead) == 8);

struct ChunkVertexD8 {
    Vec3 position;
    uint32_t color; // ARGB
};
struct ChunkVertexVN {
    Vec3 position;
    Vec3 normal;
};
struct ChunkVertexVND8 {
    Vec3 position;
    Vec3 normal;
    uint32_t color;
};
struct ChunkVertexWeighted {
    Vec3 position;
    Vec3 normal;
    uint32_t weight; // bits 0-15 target cache index, bits 16-31 weight (255 = 1.0)
};
static_assert(sizeof(ChunkVertexD8) == 16);
static_assert(sizeof(ChunkVertexVN) == 24);
static_assert(sizeof(ChunkVertexVND8) == 28);
static_assert(sizeof(ChunkVertexWeighted) == 28);

// Polygon chunk types.
constexpr uint32_t kChunkBits = 0;       // 0-7
constexpr uint32_t kChunkBlend = 1;
constexpr uint32_t kChunkCacheList = 4;
constexpr uint32_t kChunkDrawList = 5;
constexpr uint32_t kChunkTexture = 8;    // 8-15
constexpr uint32_t kChunkMaterial = 16;  // 16-31
constexpr uint32_t kChunkStrip = 64;     // 64 plain, 65 u, v / 255, 66 u, v / 1024
constexpr uint32_t kChunkStripUv255 = 65;
constexpr uint32_t kChunkStripUv1024 = 66;

// Strip chunk attribute bits (the header, after the constant masks).
constexpr uint32_t kStripNoLighting = 0x0100;
constexpr uint32_t kStripNoSpecular = 0x0200;
constexpr uint32_t kStripUseAlpha = 0x0800;
constexpr uint32_t kStripDoubleSided = 0x1000;
constexpr uint32_t kStripEnvironment = 0x4000;

// One vertex of the cache, in world space.
struct ChunkVertexCacheEntry {
    Vec3 position;
    float unused0;
    Vec3 normal;
    uint32_t flags; // kCacheConstColourAdded
    uint32_t color; // ARGB
    uint32_t unused1[3];
};
static_assert(sizeof(ChunkVertexCacheEntry) == 48);
constexpr uint32_t kCacheConstColourAdded = 0x8;

// As many entries as the 256 KB work area the game sets aside for them.
constexpr uint32_t kvChunkVertexCacheSize = 0x40000 / sizeof(ChunkVertexCacheEntry);

// Exported for tests.
extern ChunkVertexCacheEntry kvChunkVertexCacheArea[kvChunkVertexCacheSize];

// Highest first index + count written since the last reset.
// Exported for tests.
extern uint32_t kvChunkCacheHighWater;

// Results of the drawers.
constexpr int32_t kChunkDrawn = 0;
constexpr int32_t kChunkRefused = -1; // malformed data: nothing was drawn

// One chunk model with the current matrix. Either list may be empty.
int32_t kvDevDrawChunkLists(std::span<const uint32_t> vertices, std::span<const uint16_t> polygons);
int32_t kvDevDrawChunkModelLists(const ChunkModel* model);
int32_t kvWalkVertexChunks(std::span<const uint32_t> list);
int32_t kvDrawPolygonChunks(std::span<const uint16_t> list);
void kvFillCacheConstantColor();
void kvAddCacheConstantColor();
void kvSetChunkBlend(uint32_t attributes);
void kvSetChunkMaterial(uint32_t ambient, uint32_t diffuse, uint32_t specular);
void kvSetLighting(uint8_t on);

// Chooses the environment-mapped strip drawers: through camera-space normals
// when the device has cube textures, else the CPU fallbacks.
void kvDevUseEnvFallbacks();
void kvDevSelectEnvDrawers(bool cubeTextures);

// Forgets the cached polygon lists and resets the cache and its high-water
// mark (start of a test or a new device).
void kvResetChunkState();

// Structure checks of outside data, as the drawers apply them.
bool kvCheckVertexChunks(std::span<const uint32_t> list);
bool kvCheckPolygonChunks(std::span<const uint16_t> list);
