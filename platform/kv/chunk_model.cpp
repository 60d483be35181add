/*
 * Draws a chunk model in two passes that meet in one global vertex cache. The vertex pass
 * transforms positions and normals into kvChunkVertexCacheArea; the polygon pass picks entries by
 * index and copies them as strips into the polygon buffers. A list is checked from start to end
 * chunk before its first chunk acts, so the walkers index without further bounds tests. The vertex
 * pass tells the polygon pass through DeviceFlags whether normals and colours are valid, and these
 * flags choose the strip drawer from a table. Matrices must be updated before the vertex pass, and
 * a polygon list can also reuse entries left by an earlier call.
 */
#include "platform/kv/chunk_model.h"

#include <cstring>

#include "host/gfx/device.h"
#include "platform/kv/chunk_reader.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_count.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/texture_manager.h"

using namespace host::gfx;

// Entries outlive a call: weighted chunks build a vertex up over several chunks, and a polygon
// list drawn without a vertex list reads what is already here.
ChunkVertexCacheEntry kvChunkVertexCacheArea[kvChunkVertexCacheSize];
// Bounds the loops that put the constant colour into the cache; entries at or above it are not
// touched by them.
uint32_t kvChunkCacheHighWater = 0;
// Diffuse word of the last material chunk (0xFFFFFFFF at start).
static uint32_t kvChunkMaterialDiffuse = 0xFFFFFFFF;

namespace {

// DeviceFlags bit cleared at the end of every polygon list.
constexpr uint32_t kDevFlagListEnd = 0x400;
// Draw-control bit: the constant attribute masks apply to strip chunks.
constexpr uint32_t kDrawControlChunkMasks = 0x800;
// Cached lists may draw cached lists; a list that names itself must not
// recurse for ever.
constexpr int kMaxListDepth = 8;

// Indexed by three-bit fields, so the table needs its eight entries in this order.
constexpr uint32_t kChunkBlendFactors[8] = {blend::Zero,     blend::One,         blend::DestColor, blend::InvDestColor,
                                            blend::SrcAlpha, blend::InvSrcAlpha, blend::DestAlpha, blend::InvDestAlpha};

// Lengths of the lists cached by type-4 chunks, beside the slot pointers that
// the polygon buffers keep (and empty).
uint32_t gSlotWords[kvPolyListCacheSize];

// Without a device the state change is dropped, so callers need no test of their own.
void rs(RenderState s, uint32_t v) {
    if (Device* d = kvGetDevice()) d->setRenderState(s, v);
}

// The point is a row vector multiplied from the left, with the translation in elements 12 to 14.
Vec3 transformPoint(const Matrix& m, const Vec3& p) {
    const float* a = m.m;
    return {p.x * a[0] + p.y * a[4] + p.z * a[8] + a[12], p.x * a[1] + p.y * a[5] + p.z * a[9] + a[13],
            p.x * a[2] + p.y * a[6] + p.z * a[10] + a[14]};
}

// Leaves out the translation and does not renormalise, so a scale in the matrix also changes the
// length of the normal.
Vec3 transformNormal(const Matrix& m, const Vec3& n) {
    const float* a = m.m;
    return {n.x * a[0] + n.y * a[4] + n.z * a[8], n.x * a[1] + n.y * a[5] + n.z * a[9],
            n.x * a[2] + n.y * a[6] + n.z * a[10]};
}

Vec3 scaled(const Vec3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
void addTo(Vec3& a, const Vec3& b) {
    a.x += b.x;
    a.y += b.y;
    a.z += b.z;
}

// ---- Vertex chunks ---------------------------------------------------------

uint32_t vertexWords(uint32_t type) {
    // Counts 32-bit words per vertex, for example 28 / 4 = 7 for a weighted vertex. The result 0
    // tells vertexChunkWords to check the chunk's size alone.
    switch (type) {
    case kChunkVertexD8: return sizeof(ChunkVertexD8) / 4;
    case kChunkVertexVN: return sizeof(ChunkVertexVN) / 4;
    case kChunkVertexVND8: return sizeof(ChunkVertexVND8) / 4;
    case kChunkVertexWeighted: return sizeof(ChunkVertexWeighted) / 4;
    default: return 0; // accepted and skipped
    }
}

// Compares type and flags together. A header of type 0xFF with flags set is not an end, and
// vertexChunkWords refuses it because the type is above 50.
bool isVertexEnd(uint32_t header) { return (header & 0xFFFF) == kChunkEnd; }

// Reads two words, the header and the index/count word, so both must lie inside the list.
ChunkVertexHead vertexHead(const uint32_t* chunk) {
    ChunkVertexHead h;
    std::memcpy(&h, chunk, sizeof h);
    return h;
}

// Words of the chunk at pos, or 0 when it is malformed: a type outside the
// vertex range, a size past the list, vertices past the chunk or cache
// entries past the cache.
uint32_t vertexChunkWords(std::span<const uint32_t> list, uint32_t pos) {
    const uint32_t header = list[pos];
    const uint32_t type = header & 0xFF;
    if (type < kChunkVertexFirst || type > kChunkVertexLast) return 0;
    const int32_t size = static_cast<int16_t>(header >> 16);
    // The caller guarantees pos < list.size(), so the subtraction cannot wrap.
    if (size < 0 || static_cast<uint32_t>(size) > list.size() - pos - 1) return 0;
    const uint32_t per = vertexWords(type);
    if (per == 0) return 1 + static_cast<uint32_t>(size);
    if (size < 1) return 0;
    const ChunkVertexHead h = vertexHead(&list[pos]);
    // Counts the index/count word and the vertices: three vertices of type 41 need 1 + 3 * 6 = 19
    // words. Spare words after them are accepted.
    if (1 + uint32_t{h.vertexCount} * per > static_cast<uint32_t>(size)) return 0;
    if (uint32_t{h.firstIndex} + h.vertexCount > kvChunkVertexCacheSize) return 0;
    // Weighted vertices name their own cache entry in the low half of their last word, so the
    // range test on the chunk head does not cover their writes and each target is tested here.
    if (type == kChunkVertexWeighted) {
        for (uint32_t i = 0; i < h.vertexCount; ++i)
            if ((list[pos + 2 + i * per + per - 1] & 0xFFFF) >= kvChunkVertexCacheSize) return 0;
    }
    return 1 + static_cast<uint32_t>(size);
}

template <typename V>
V vertexAt(const uint32_t* chunk, uint32_t i) {
    // Vertices start after the header and the index/count word, hence the 2. The copy avoids
    // reading the word array through a pointer to another type.
    V v;
    std::memcpy(&v, chunk + 2 + i * (sizeof(V) / 4), sizeof v);
    return v;
}

// Raises the mark and does not lower it; kvWalkVertexChunks sets it back to 0 at a chunk without
// the continue flag.
void raiseHighWater(const ChunkVertexHead& h) {
    const uint32_t top = uint32_t{h.firstIndex} + h.vertexCount;
    if (top > kvChunkCacheHighWater) kvChunkCacheHighWater = top;
}

// The normal in the entry keeps its old value, so the no-normals flag set at the end is what makes
// stripChunk turn lighting off for these vertices.
void kvVertexChunkD8(const uint32_t* chunk) {
    const ChunkVertexHead h = vertexHead(chunk);
    raiseHighWater(h);
    for (uint32_t i = 0; i < h.vertexCount; ++i) {
        const auto v = vertexAt<ChunkVertexD8>(chunk, i);
        ChunkVertexCacheEntry& e = kvChunkVertexCacheArea[h.firstIndex + i];
        e.position = transformPoint(kvDevWorldMatrix, v.position);
        // Clears kCacheConstColourAdded, so that kvAddCacheConstantColor will add to the fresh
        // colour.
        e.flags = 0;
        e.color = v.color;
    }
    DeviceFlags |= kvDevFlagChunkColours | kvDevFlagNoNormals;
}

template <typename V>
void vertexChunkNormals(const uint32_t* chunk) {
    const ChunkVertexHead h = vertexHead(chunk);
    raiseHighWater(h);
    for (uint32_t i = 0; i < h.vertexCount; ++i) {
        const auto v = vertexAt<V>(chunk, i);
        ChunkVertexCacheEntry& e = kvChunkVertexCacheArea[h.firstIndex + i];
        e.position = transformPoint(kvDevWorldMatrix, v.position);
        e.normal = transformNormal(kvDevWorldMatrix, v.normal);
        e.flags = 0;
        // The size stands for the type: 28 bytes has a colour, 24 has none. Another vertex type of
        // 28 bytes would wrongly take the colour branch if it were passed to this template.
        if constexpr (sizeof(V) == sizeof(ChunkVertexVND8))
            e.color = v.color;
        else
            e.color = 0xFFFFFFFF;
    }
    // Both flags are written in both directions, because a value left by the previous vertex chunk
    // would select the wrong drawer class.
    DeviceFlags &= ~kvDevFlagNoNormals;
    if constexpr (sizeof(V) == sizeof(ChunkVertexVND8))
        DeviceFlags |= kvDevFlagChunkColours;
    else
        DeviceFlags &= ~kvDevFlagChunkColours;
}

// Positions and normals; the vertices take white.
void kvVertexChunkVN(const uint32_t* chunk) { vertexChunkNormals<ChunkVertexVN>(chunk); }
// Positions, normals and a colour per vertex.
void kvVertexChunkVND8(const uint32_t* chunk) { vertexChunkNormals<ChunkVertexVND8>(chunk); }

// Each bone's chunk adds its share of a vertex; the chunk with the last
// weight takes the sum out of the weight base into world space.
void kvVertexChunkWeighted(const uint32_t* chunk) {
    DeviceFlags &= ~kvDevFlagChunkColours;
    const ChunkVertexHead h = vertexHead(chunk);
    raiseHighWater(h);
    // Status 0 overwrites the entry, 2 adds and finishes it, and other values just add. The chunks
    // of a vertex must therefore come in the order first, any middle ones, last.
    const uint32_t status = h.flags & kChunkWeightStatusMask;
    for (uint32_t i = 0; i < h.vertexCount; ++i) {
        const auto v = vertexAt<ChunkVertexWeighted>(chunk, i);
        // 255 stands for 1.0, so two bones with weights 128 and 127 add up to exactly one whole
        // vertex.
        const float w = static_cast<float>(v.weight >> 16) / 255.0f;
        // The target comes from the vertex, while the high-water mark comes from the chunk head. A
        // target beyond the head's range is written but lies outside the constant colour loops
        // unless another chunk raised the mark.
        ChunkVertexCacheEntry& e = kvChunkVertexCacheArea[v.weight & 0xFFFF];
        const Vec3 p = scaled(transformPoint(kvDevWeightedMatrix, v.position), w);
        const Vec3 n = scaled(transformNormal(kvDevWeightedMatrix, v.normal), w);
        // Assigning instead of adding discards the sum left from an earlier draw. The entry stays
        // in the weight base space until a chunk with the last status reaches it.
        if (status == kChunkWeightFirst) {
            e.position = p;
            e.normal = n;
            continue;
        }
        addTo(e.position, p);
        addTo(e.normal, n);
        if (status == kChunkWeightLast) {
            // The output matrix goes on once, after the sum is complete. Applied to the partial
            // sums, its translation would be added once per bone.
            e.position = transformPoint(kvDevWeightedOutputMatrix, e.position);
            e.normal = transformNormal(kvDevWeightedOutputMatrix, e.normal);
            e.flags = 0;
            e.color = 0xFFFFFFFF;
        }
    }
    DeviceFlags &= ~kvDevFlagNoNormals;
}

// ---- Polygon chunks --------------------------------------------------------

bool slotFilled(uint32_t slot) {
    // The range test must come first, as the slot number is taken from list data and can be up to
    // 255.
    return slot < kvPolyListCacheSize && kvPolyListCache[slot] != nullptr;
}

// The caller must have seen slotFilled succeed; pointer and length are stored together by
// walkPolygonList.
std::span<const uint16_t> slotList(uint32_t slot) {
    return {static_cast<const uint16_t*>(kvPolyListCache[slot]), gSlotWords[slot]};
}

// Type minus 16 works as a bit set: 1 diffuse, 2 ambient, 4 specular, with the colours stored in
// that order. Type 21 is 16 + 1 + 4, so c(0) is diffuse and c(1) specular. A colour the chunk
// lacks is reset, to white for diffuse and ambient and to 0 for specular. Types outside 17 to 23
// leave the material alone.
void materialChunk(std::span<const uint16_t> list, uint32_t pos) {
    const uint32_t type = chunkType(list[pos]);
    constexpr uint32_t kNone = 0xFFFFFFFF;
    auto c = [&](uint32_t i) { return kvMaterialColour(list, pos, i); };
    switch (type) {
    case 17: kvSetChunkMaterial(kNone, c(0), 0); break;
    case 18: kvSetChunkMaterial(c(0), kNone, 0); break;
    case 19: kvSetChunkMaterial(c(1), c(0), 0); break;
    case 20: kvSetChunkMaterial(kNone, kNone, c(0)); break;
    case 21: kvSetChunkMaterial(kNone, c(0), c(1)); break;
    case 22: kvSetChunkMaterial(c(0), kNone, c(1)); break;
    case 23: kvSetChunkMaterial(c(1), c(0), c(2)); break;
    default: break;
    }
}

// ---- Strip drawers ---------------------------------------------------------

enum ColourFrom { NoColour, MaterialColour, VertexColour };
enum UvFrom { NoUv, ChunkUv, NormalUv };

// Describes one kind of output vertex at compile time. The chosen fields are written in the order
// position, normal, colour, texture coordinates, and must add up to the stride of the buffer,
// since writeStrip does not compare them.
struct StripLayout {
    KvPolyBuffIndex buffer;
    bool normal;
    ColourFrom colour;
    UvFrom uv;
    float uvScale;
    bool cameraNormals;  // texture coordinates from camera-space normals
    bool colourSource1;  // diffuse material source = vertex colour for the draw
};

using StripDrawer = void (*)(const ChunkStripReader& strips, uint32_t type);

// A write cursor without a bounds test; the room comes from the vertex count given to
// kvPolyBuffAppendStrip.
struct StripWriter {
    uint8_t* out;
    template <typename T>
    void put(const T& v) {
        std::memcpy(out, &v, sizeof v);
        out += sizeof v;
    }
};

template <StripLayout L>
void writeStrip(const ChunkStripReader& r, uint32_t first, uint32_t n, uint8_t* out) {
    StripWriter w{out};
    uint32_t at = first;
    for (uint32_t i = 0; i < n; ++i) {
        const ChunkVertexCacheEntry& e = kvChunkVertexCacheArea[r.body[at]];
        w.put(e.position);
        if constexpr (L.normal) w.put(e.normal);
        if constexpr (L.colour == MaterialColour) w.put(kvChunkMaterialDiffuse);
        if constexpr (L.colour == VertexColour) w.put(e.color);
        if constexpr (L.uv == ChunkUv) {
            // The signed cast keeps negative coordinates. With a scale of 1/255 a stored 510
            // becomes 2.0; with 1/1024 a stored 512 becomes 0.5.
            const float uv[2] = {static_cast<int16_t>(r.body[at + 1]) * L.uvScale,
                                 static_cast<int16_t>(r.body[at + 2]) * L.uvScale};
            w.put(uv);
        } else if constexpr (L.uv == NormalUv) {
            // Maps normal components from -1..1 to 0..1, for example 0.5 to 0.75. The normals are
            // those of the cache, in world space.
            const float uv[2] = {(e.normal.x + 1.0f) * 0.5f, (e.normal.y + 1.0f) * 0.5f};
            w.put(uv);
        }
        // The step depends on the vertex number because user words begin at the third vertex: type
        // 65 with one user word advances 3, 3, then 4 words.
        at += r.vertexWords(i);
    }
}

template <StripLayout L>
void drawStrips(const ChunkStripReader& r, uint32_t type) {
    PolyBuff* pb = &kvPolyBuffs[L.buffer];
    if (type == kChunkStrip) kvUnbindTexture();
    // The colour written into the vertices counts as the diffuse colour only when the material
    // source points at it.
    if constexpr (L.colourSource1) rs(RenderState::DiffuseMaterialSource, mcs::Color1);
    kvPolyBuffBind(pb);
    if constexpr (L.cameraNormals) kvEnableEnvTexCoords();
    // A strip must fit its buffer (its first slot is kept free each frame).
    const uint32_t slots = pb->stride ? pb->capacity / pb->stride : 0;
    // A buffer of 100 slots takes strips of up to 99 vertices. A stride of 0 gives no room, so no
    // strip is drawn.
    const uint32_t room = slots ? slots - 1 : 0;
    r.forEach(kvChunkVertexCacheSize, [&](int32_t length, uint32_t first) {
        const uint32_t n = static_cast<uint32_t>(length < 0 ? -length : length);
        // Fewer than three vertices make no triangle, and a strip longer than the buffer is
        // dropped, not split. The return leaves the callback for this strip, and the walk goes on
        // with the next.
        if (n < 3 || n > room) return;
        // The sign of the length gives the winding, so a reversed strip culls the other side. The
        // double-sided bit is set by stripChunk just before the drawer runs.
        const uint32_t cullMode = (DeviceFlags & kvDevFlagDoubleSided) ? cull::None : length > 0 ? cull::CW : cull::CCW;
        if (void* out = kvPolyBuffAppendStrip(pb, n, cullMode)) {
            // Runs between a successful append and its unlock; on a null result neither is done
            // and the strip is left out.
            writeStrip<L>(r, first, n, static_cast<uint8_t*>(out));
            kvPolyBuffUnlock(pb);
        }
    });
    // Must come before the camera-space coordinates are switched off, or the strips would be drawn
    // without them.
    kvPolyBuffDrawStrips(pb);
    if constexpr (L.cameraNormals) kvDisableEnvTexCoords();
}

constexpr float k255 = 1.0f / 255.0f;
constexpr float k1024 = 1.0f / 1024.0f;

// Class 0 unlit, 1 lit, 2-3 environment, 8-11 the same with vertex colours;
// columns strip types 64, 65, 66.
constexpr StripDrawer kUnlit[3] = {
    drawStrips<StripLayout{kvPolyBuffCS_D8, false, MaterialColour, NoUv, 0, false, false}>,
    drawStrips<StripLayout{kvPolyBuffCS_UVN_D8, false, MaterialColour, ChunkUv, k255, false, false}>,
    drawStrips<StripLayout{kvPolyBuffCS_UVN_D8, false, MaterialColour, ChunkUv, k1024, false, false}>};
// The middle entry copies the material's diffuse colour into the vertices and so needs the vertex
// colour as source. The other two carry no colour.
constexpr StripDrawer kLit[3] = {
    drawStrips<StripLayout{kvPolyBuffCS_N, true, NoColour, NoUv, 0, false, false}>,
    drawStrips<StripLayout{kvPolyBuffCS_UVN_N_D8, true, MaterialColour, ChunkUv, k255, false, true}>,
    drawStrips<StripLayout{kvPolyBuffCS_UVN_N, true, NoColour, ChunkUv, k1024, false, false}>};
// One drawer serves the three strip types: coordinates stored in the chunk are stepped over, not
// used.
constexpr StripDrawer kEnvironment = drawStrips<StripLayout{kvPolyBuffCS_N, true, NoColour, NoUv, 0, true, false}>;
// Computes the coordinates on the CPU and writes them into the vertex, where kEnvironment leaves
// that to the device.
constexpr StripDrawer kEnvironmentFallback =
    drawStrips<StripLayout{kvPolyBuffCS_UVN, false, NoColour, NormalUv, 0, false, false}>;
constexpr StripDrawer kColoured[3] = {
    drawStrips<StripLayout{kvPolyBuffCS_D8, false, VertexColour, NoUv, 0, false, false}>,
    drawStrips<StripLayout{kvPolyBuffCS_UVN_D8, false, VertexColour, ChunkUv, k255, false, false}>,
    drawStrips<StripLayout{kvPolyBuffCS_UVN_D8, false, VertexColour, ChunkUv, k1024, false, false}>};
constexpr StripDrawer kColouredLit[3] = {
    drawStrips<StripLayout{kvPolyBuffCS_N_D8, true, VertexColour, NoUv, 0, false, false}>,
    drawStrips<StripLayout{kvPolyBuffCS_UVN_N_D8, true, VertexColour, ChunkUv, k255, false, false}>,
    drawStrips<StripLayout{kvPolyBuffCS_UVN_N_D8, true, VertexColour, ChunkUv, k1024, false, false}>};
constexpr StripDrawer kColouredEnvironment =
    drawStrips<StripLayout{kvPolyBuffCS_N_D8, true, VertexColour, NoUv, 0, true, false}>;
constexpr StripDrawer kColouredEnvironmentFallback =
    drawStrips<StripLayout{kvPolyBuffCS_UVN_D8, false, VertexColour, NormalUv, 0, false, false}>;

// Classes with the alpha bit (4) use the drawers without it.
StripDrawer gStripDrawers[16][3];

// The row number is a sum of bits: 1 lit, 2 environment, 4 alpha, 8 colours from the cache. Row 6,
// environment with alpha, thus holds the same drawer as row 2.
void setDrawers(bool cubeTextures) {
    for (int type = 0; type < 3; ++type) {
        const StripDrawer env = cubeTextures ? kEnvironment : kEnvironmentFallback;
        const StripDrawer colouredEnv = cubeTextures ? kColouredEnvironment : kColouredEnvironmentFallback;
        const StripDrawer row[16] = {kUnlit[type], kLit[type], env, env, kUnlit[type], kLit[type], env, env,
                                     kColoured[type], kColouredLit[type], colouredEnv, colouredEnv,
                                     kColoured[type], kColouredLit[type], colouredEnv, colouredEnv};
        for (int c = 0; c < 16; ++c) gStripDrawers[c][type] = row[c];
    }
}

// Fills the table during static initialisation, so its pointers are not null even if no caller has
// chosen the environment drawers yet.
[[maybe_unused]] const bool gDrawersReady = (setDrawers(true), true);

struct AttributeMasks {
    uint32_t andMask;
    uint32_t orMask;
};

// Starts from masks that change nothing: AND with all ones, OR with zero. The caller takes them
// once per list.
AttributeMasks stripMasks() {
    AttributeMasks m{0xFFFFFFFF, 0};
    if (kvDrawControl & kDrawControlChunkMasks) m = {kvAttrAndMask, kvAttrOrMask};
    // A constant alpha other than 1 when replacing, or other than 0 when adding, can make opaque
    // strips translucent, so the alpha bit is forced on whatever the header says.
    if (((kvDrawControl & kDrawControlConstReplace) && kvMaterialColor.a != 1.0f) ||
        ((kvDrawControl & kDrawControlConstAdd) && kvMaterialColor.a != 0.0f))
        m.orMask |= kStripUseAlpha;
    return m;
}

void stripChunk(std::span<const uint16_t> list, uint32_t pos, uint32_t flagsCopy, const AttributeMasks& masks) {
    const uint32_t type = chunkType(list[pos]);
    if (type > kChunkStripUv1024) return; // strip types past 66 draw nothing
    // The header is sign-extended before masking, so bit 15 also fills the upper half: 0x8041
    // becomes 0xFFFF8041.
    const uint32_t attribute =
        (static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(list[pos]))) & masks.andMask) | masks.orMask;
    const uint32_t savedFlags = DeviceFlags;
    if (attribute & kStripNoSpecular) rs(RenderState::SpecularEnable, 0);
    if (attribute & kStripDoubleSided) DeviceFlags |= kvDevFlagDoubleSided;

    // Example: header 0x4841 has environment and alpha set and no-lighting clear, so with normals
    // present the class is 1 + 2 + 4 = 7, and with colours in the cache 15.
    uint32_t cls = 0;
    // Uses the list's copy of the flags, not DeviceFlags, because material chunks alter that copy.
    if (!(attribute & kStripNoLighting) && !(flagsCopy & kvDevFlagNoNormals)) {
        kvSetLighting(1);
        cls = 1;
    } else {
        kvSetLighting(0);
    }
    if (attribute & kStripEnvironment) cls += 2;
    if (attribute & kStripUseAlpha) {
        cls += 4;
        kvSetAlphaMode(2);
    } else {
        kvSetAlphaMode(0);
    }
    if (flagsCopy & (kvDevFlagChunkColours | kvDevFlagConstColourWritten)) cls += 8;

    // The column is the type minus 64. The test at the top keeps it at 2 or below, and the caller
    // passes no type under 64.
    gStripDrawers[cls][type - kChunkStrip](ChunkStripReader(list, pos, ChunkPath::Cached), type);

    if (attribute & kStripNoSpecular) rs(RenderState::SpecularEnable, 1);
    // Puts back just the double-sided bit, so other flags changed during the draw survive.
    DeviceFlags = (DeviceFlags & ~kvDevFlagDoubleSided) | (savedFlags & kvDevFlagDoubleSided);
}

// Vertex colours are the source when the cache holds colours from the chunks or from the constant
// colour.
uint32_t diffuseSource() {
    return (DeviceFlags & (kvDevFlagChunkColours | kvDevFlagConstColourWritten)) ? mcs::Color1 : mcs::Material;
}

// Declared ahead because this function and walkPolygonList call each other for cached lists.
int32_t drawPolygonList(std::span<const uint16_t> list, int depth);

// Expects a list that passed kvCheckPolygonChunks: the loop has no length test and relies on the
// end chunk and on nonzero chunk sizes.
void walkPolygonList(std::span<const uint16_t> list, int depth) {
    rs(RenderState::DiffuseMaterialSource, diffuseSource());
    uint32_t flagsCopy = DeviceFlags;
    const AttributeMasks masks = stripMasks();
    for (uint32_t pos = 0;;) {
        const uint16_t header = list[pos];
        const uint32_t type = chunkType(header);
        const uint32_t words = kvPolygonChunkWords(list, pos, ChunkPath::Cached);
        if (type == kChunkEnd) break;
        if (type == kChunkBlend) {
            kvSetChunkBlend(header);
        } else if (type == kChunkCacheList) {
            const uint32_t slot = chunkFlags(header);
            // The slot points into the caller's memory, which must stay in place and unchanged for
            // as long as the slot is used. In a list of 100 words with this chunk at word 10, the
            // slot gets word 11 and a length of 89.
            kvPolyListCache[slot] = const_cast<uint16_t*>(list.data() + pos + 1);
            gSlotWords[slot] = static_cast<uint32_t>(list.size()) - pos - 1;
            // The rest of the list is now cached, not drawn; it appears when a draw chunk names
            // the slot.
            return;
        } else if (type == kChunkDrawList) {
            // Beyond the limit the nested list is left out without an error. The result is ignored
            // too, so a refused nested list does not stop this one.
            if (depth < kMaxListDepth) drawPolygonList(slotList(chunkFlags(header)), depth + 1);
        } else if (type >= kChunkTexture && type < kChunkMaterial) {
            kvDevSelectTexture(list[pos + 1] & 0x1FFF);
            kvSetTextureAddressMode(header);
        } else if (type >= kChunkMaterial && type < 32) {
            kvSetChunkBlend(header);
            materialChunk(list, pos);
            // Later strips of this list go without the constant colour. DeviceFlags keeps the bit,
            // so the next list begins with it again.
            flagsCopy &= ~kvDevFlagConstColourWritten;
            rs(RenderState::DiffuseMaterialSource, mcs::Material);
        } else if (type >= kChunkStrip) {
            stripChunk(list, pos, flagsCopy, masks);
        }
        pos += words;
    }
    DeviceFlags &= ~kDevFlagListEnd;
}

int32_t drawPolygonList(std::span<const uint16_t> list, int depth) {
    // Nested lists are checked here as well, since the slots they name may have changed after they
    // were cached.
    if (!kvCheckPolygonChunks(list)) return kChunkRefused;
    walkPolygonList(list, depth);
    return kChunkDrawn;
}

} // namespace

// ---- Checks ----------------------------------------------------------------

bool kvCheckVertexChunks(std::span<const uint32_t> list) {
    // An empty list does not enter the loop and is refused, like one without an end chunk.
    for (uint32_t pos = 0; pos < list.size();) {
        if (isVertexEnd(list[pos])) return true;
        const uint32_t words = vertexChunkWords(list, pos);
        if (words == 0) return false;
        pos += words;
    }
    return false; // no end chunk
}

bool kvCheckPolygonChunks(std::span<const uint16_t> list) {
    for (uint32_t pos = 0; pos < list.size();) {
        const uint32_t words = kvPolygonChunkWords(list, pos, ChunkPath::Cached);
        if (words == 0) return false;
        const uint16_t header = list[pos];
        const uint32_t type = chunkType(header);
        if (type == kChunkEnd) return true;
        // The check continues past a cache chunk, so the part that will be stored is verified too.
        if (type == kChunkCacheList && chunkFlags(header) >= kvPolyListCacheSize) return false;
        // The slot must be filled at the time of the check. A remainder that draws its own slot is
        // refused while that slot is empty but passes once it is filled, which is why the walker
        // limits the depth.
        if (type == kChunkDrawList && !slotFilled(chunkFlags(header))) return false;
        // An empty callback walks the strips merely to test their lengths and cache indices. Types
        // above 66 are not drawn, so their size is enough.
        if (type >= kChunkStrip && type <= kChunkStripUv1024 &&
            !ChunkStripReader(list, pos, ChunkPath::Cached).forEach(kvChunkVertexCacheSize, [](int32_t, uint32_t) {}))
            return false;
        pos += words;
    }
    return false; // no end chunk
}

// ---- Drawing ---------------------------------------------------------------

int32_t kvWalkVertexChunks(std::span<const uint32_t> list) {
    if (!kvCheckVertexChunks(list)) return kChunkRefused;
    for (uint32_t pos = 0; !isVertexEnd(list[pos]);) {
        const uint32_t* chunk = &list[pos];
        // Reading two words is valid even for a skipped chunk of size 0, because an end chunk
        // follows it in a checked list.
        const ChunkVertexHead h = vertexHead(chunk);
        // Applies to skipped types too. If one chunk fills entries 0-99 and the next, without the
        // flag, fills 0-9, the mark ends at 10 and the constant colour reaches just those ten.
        if (!(h.flags & kChunkContinue)) kvChunkCacheHighWater = 0;
        switch (h.type) {
        case kChunkVertexD8:
            kvVertexChunkD8(chunk);
            break;
        case kChunkVertexVN: kvVertexChunkVN(chunk); break;
        case kChunkVertexVND8: kvVertexChunkVND8(chunk); break;
        case kChunkVertexWeighted:
            kvVertexChunkWeighted(chunk);
            break;
        default: break;
        }
        pos += 1 + static_cast<uint32_t>(h.size);
    }
    return kChunkDrawn;
}

int32_t kvDrawPolygonChunks(std::span<const uint16_t> list) { return drawPolygonList(list, 0); }

void kvFillCacheConstantColor() {
    const ColorF& c = kvMaterialColor;
    const uint32_t color = kvPackColorF(c.a, c.r, c.g, c.b);
    // Replaces the colour outright, so running it twice gives the same result and no entry flag is
    // needed.
    for (uint32_t i = 0; i < kvChunkCacheHighWater; ++i) kvChunkVertexCacheArea[i].color = color;
}

void kvAddCacheConstantColor() {
    const ColorF& c = kvMaterialColor;
    // Ordered blue, green, red, alpha to match the bytes of an ARGB word from the lowest up. The
    // cast drops the fraction, so 0.5 adds 127.
    const int32_t add[4] = {static_cast<int32_t>(c.b * 255.0f), static_cast<int32_t>(c.g * 255.0f),
                            static_cast<int32_t>(c.r * 255.0f), static_cast<int32_t>(c.a * 255.0f)};
    for (uint32_t i = 0; i < kvChunkCacheHighWater; ++i) {
        ChunkVertexCacheEntry& e = kvChunkVertexCacheArea[i];
        // An entry kept below the mark by a continued list may have had the constant added
        // already; a second pass would add it twice.
        if (e.flags & kCacheConstColourAdded) continue;
        uint32_t out = 0;
        for (int k = 0; k < 4; ++k) {
            int32_t v = static_cast<int32_t>((e.color >> (8 * k)) & 0xFF) + add[k];
            // Components can be negative, so both ends are clamped: 200 + 127 gives 255 and 100 -
            // 127 gives 0. This also keeps a channel from spilling into its neighbour.
            v = v < 0 ? 0 : v > 255 ? 255 : v;
            out |= static_cast<uint32_t>(v) << (8 * k);
        }
        e.color = out;
        e.flags |= kCacheConstColourAdded;
    }
}

int32_t kvDevDrawChunkLists(std::span<const uint32_t> vertices, std::span<const uint16_t> polygons) {
    kvDevUpdateWorldMatrices();
    // Without a vertex list the cache, its colours and the flags stay as the previous call left
    // them.
    if (vertices.data()) {
        if (kvWalkVertexChunks(vertices) == kChunkRefused) return kChunkRefused;
        // Replace takes precedence when both control bits are set. The colour goes in after the
        // vertex walk, which would otherwise overwrite it.
        if (kvDrawControl & kDrawControlConstReplace) {
            kvFillCacheConstantColor();
            DeviceFlags |= kvDevFlagConstColourWritten;
        } else if (kvDrawControl & kDrawControlConstAdd) {
            kvAddCacheConstantColor();
            DeviceFlags |= kvDevFlagConstColourWritten;
        } else {
            // Drops the bit left by an earlier model, whose constant colour does not belong to
            // these vertices.
            DeviceFlags &= ~kvDevFlagConstColourWritten;
        }
    }
    if (polygons.data()) return kvDrawPolygonChunks(polygons);
    return kChunkDrawn;
}

int32_t kvDevDrawChunkModelLists(const ChunkModel* model) {
    // The hook runs before the lists are checked, so it also hears of models that are then
    // refused.
    if (kvModelDrawnHook != nullptr && model != nullptr) kvModelDrawnHook(model);
    if (!model) return kChunkDrawn;
    return kvDevDrawChunkLists(chunkVertexList(model), chunkPolygonList(model));
}

// Takes a whole chunk header: bits 11-13 are the source and 8-10 the destination. 0x2500 gives
// indices 4 and 5, source alpha and inverse source alpha.
void kvSetChunkBlend(uint32_t attributes) {
    rs(RenderState::SrcBlend, kChunkBlendFactors[(attributes >> 11) & 7]);
    rs(RenderState::DestBlend, kChunkBlendFactors[(attributes >> 8) & 7]);
}

void kvSetChunkMaterial(uint32_t ambient, uint32_t diffuse, uint32_t specular) {
    // Channels stay in 0-255: the device clamps lit colours.
    auto colour = [](uint32_t argb) {
        return ColorValue{static_cast<float>((argb >> 16) & 0xFF), static_cast<float>((argb >> 8) & 0xFF),
                          static_cast<float>(argb & 0xFF), static_cast<float>(argb >> 24)};
    };
    Material m;
    m.diffuse = colour(diffuse);
    m.ambient = colour(ambient);
    m.specular = colour(specular);
    if (kvDrawControl & kDrawControlConstReplace) {
        const ColorF& c = kvMaterialColor;
        m.diffuse = ColorValue{c.r, c.g, c.b, c.a};
    }
    if (Device* d = kvGetDevice()) d->setMaterial(m);
    // Keeps the colour as passed in, not the constant that may have replaced it in the device
    // material; strip layouts with MaterialColour write this word into their vertices.
    kvChunkMaterialDiffuse = diffuse;
}

void kvSetLighting(uint8_t on) { rs(RenderState::Lighting, on); }

// Rewrites the whole table, so the choice holds from the next strip chunk on.
void kvDevSelectEnvDrawers(bool cubeTextures) { setDrawers(cubeTextures); }

void kvDevUseEnvFallbacks() { kvDevSelectEnvDrawers(kvDevCanCubeMap() != 0); }

void kvResetChunkState() {
    kvClearPolyListCache();
    // Cleared along with the slot pointers, so that no length remains for a list that is gone.
    for (auto& w : gSlotWords) w = 0;
    std::memset(kvChunkVertexCacheArea, 0, sizeof kvChunkVertexCacheArea);
    kvChunkCacheHighWater = 0;
    kvChunkMaterialDiffuse = 0xFFFFFFFF;
}
