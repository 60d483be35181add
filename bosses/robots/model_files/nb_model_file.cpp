/*
 * Turns a relocated model image into native nodes, models, meshes and motions on demand.
 * OpenNbModelFile walks the chunks once and notes where whole records start. A lookup by offset
 * accepts a reference only if that index knows it, checks the arrays it names against the image
 * size, and caches the finished record. The records live in the file's deques, while vertex,
 * polygon and key arrays stay in the image and are pointed at. A failed lookup gives null and
 * leaves the first reason in the error string.
 */
#include "bosses/robots/model_files/nb_model_file.h"

#include <algorithm>
#include <cstring>

#include "core/bind/data_library.h"
#include "enemies/misc/model_file_relocation.h"

namespace {

constexpr uint32_t kFileHeader = 8;
constexpr uint32_t kChunkHeader = 8;
constexpr uint32_t kMotionRecordSize = 12;
constexpr uint32_t kMaterialSize = 20;
constexpr uint32_t kMaxKeysPerList = 0x10000;

enum ChunkType : uint16_t { kChunkEnd = 0, kChunkObjects = 1, kChunkMotions = 3, kChunkMotionsWithList = 4 };
enum SubChunkType : uint16_t { kSubKeyBlocks = 3, kSubMotions = 4, kSubMeshes = 5, kSubModels = 6, kSubNodes = 7 };

// Bytes are joined low byte first, whatever the host's byte order or the word's alignment. The
// caller must know that they lie inside the image.
uint16_t Read16(const NbModelFile& f, uint32_t at) { return static_cast<uint16_t>(f.image[at] | f.image[at + 1] << 8); }
uint32_t Read32(const NbModelFile& f, uint32_t at) {
    return static_cast<uint32_t>(f.image[at]) | static_cast<uint32_t>(f.image[at + 1]) << 8 |
           static_cast<uint32_t>(f.image[at + 2]) << 16 | static_cast<uint32_t>(f.image[at + 3]) << 24;
}
float ReadFloat(const NbModelFile& f, uint32_t at) {
    const uint32_t bits = Read32(f, at);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
Vec3 ReadVec(const NbModelFile& f, uint32_t at) { return {ReadFloat(f, at), ReadFloat(f, at + 4), ReadFloat(f, at + 8)}; }

// The first reason wins, so the innermost cause survives when a caller reports the same failure in
// broader words, as NbMotionAt does after PlainAt.
bool Fail(NbModelFile& f, const char* why, uint32_t at) {
    if (f.error.empty()) f.error = std::string(why) + " at byte " + std::to_string(at);
    return false;
}

// The headers the walk reads: a chunk's or sub-chunk's type and size, and a
// key-table group's word count and kinds.
struct NbChunk {
    uint16_t type;
    uint32_t size;
};
using NbSubChunk = NbChunk;
struct NbKeyTableGroup {
    int32_t n;
    uint32_t k;
};

// Maps each whole record's offset to the number of records from it to the end, itself included:
// three records give 3, 2, 1. A remainder shorter than a record is not indexed.
void IndexRecords(std::unordered_map<uint32_t, uint32_t>& into, uint32_t first, uint32_t end,
                  uint32_t size) {
    const uint32_t count = (end - first) / size;
    for (uint32_t r = 0; r < count; ++r) into[first + r * size] = count - r;
}

void IndexKeyGroups(NbModelFile& f, uint32_t first, uint32_t end) {
    uint32_t at = first;
    while (at + 8 <= end) {
        const NbKeyTableGroup g{static_cast<int32_t>(Read32(f, at)), Read32(f, at + 4)};
        const uint32_t k = g.k;
        at += 8;
        // A header without a usable kind count or word count is stepped over by its 8 bytes alone,
        // and the next 8 are tried as a header.
        if (k < 1 || k > 4 || g.n <= 0) continue;
        // A record is k list words followed by k key counts, so n words make n / 2k records,
        // rounded up: n = 10 with k = 2 gives (10 + 3) / 4 = 3 records of 16 bytes. The group is
        // filed under its first record, behind the header, because a motion's key word points
        // there.
        const uint32_t records = (static_cast<uint32_t>(g.n) + 2 * k - 1) / (2 * k);
        f.keyGroups[at] = {k, records};
        at += records * 8 * k;
    }
}

// Walks a relocated image (whose layout relocation has checked) and notes
// where each kind of record starts.
void IndexFile(NbModelFile& f) {
    uint32_t at = kFileHeader;
    while (at + 2 <= f.size && Read16(f, at) != kChunkEnd) {
        const NbChunk chunk{Read16(f, at), Read32(f, at + 4)};
        const uint16_t type = chunk.type;
        const uint32_t size = chunk.size;
        const uint32_t base = at + kChunkHeader;
        // The 8-byte header plus the data rounded up to 4: a size of 10 gives 21 & ~3 = 20, that
        // is 8 + 12.
        const uint32_t next = at + ((size + 11) & ~3u);
        if (type == kChunkObjects || type == kChunkMotions || type == kChunkMotionsWithList) {
            uint32_t sub = base;
            do {
                const NbSubChunk header{Read16(f, sub), Read32(f, sub + 4)};
                const uint16_t subType = header.type;
                const uint32_t first = sub + kChunkHeader;
                const uint32_t end = first + ((header.size + 3) & ~3u);
                if (type == kChunkObjects && subType == kSubMeshes) IndexRecords(f.meshRecords, first, end, kNbMeshRecordSize);
                if (type == kChunkObjects && subType == kSubModels) IndexRecords(f.modelRecords, first, end, kNbModelRecordSize);
                if (type == kChunkObjects && subType == kSubNodes) IndexRecords(f.nodeRecords, first, end, kNbNodeRecordSize);
                if (type != kChunkObjects && subType == kSubMotions) IndexRecords(f.motionRecords, first, end, kMotionRecordSize);
                if (type != kChunkObjects && subType == kSubKeyBlocks) IndexKeyGroups(f, first, end);
                sub = end;
            } while (sub < next && sub + kChunkHeader <= base + size);
        }
        at = next;
    }
}

// Plain data of `bytes` bytes at a relocated word; null for 0. Arrays of
// floats and words must start on a 4-byte boundary (the image does).
template <class T>
T* PlainAt(NbModelFile& f, uint32_t word, uint64_t bytes, bool& ok, uint32_t from) {
    // An absent array is no error and leaves ok alone. ok is lowered here but never raised, so a
    // caller can pass several arrays through one flag and test it once. The 64-bit byte count
    // keeps the sum from wrapping past the size check.
    if (word == 0) return nullptr;
    if (word % alignof(T) != 0 || word >= f.size || word + bytes > f.size) {
        ok = Fail(f, "an array runs outside the file or is misaligned", from);
        return nullptr;
    }
    return reinterpret_cast<T*>(f.image + word);
}

// Indices a mesh's polygon list holds, or -1 when it runs past `limit`
// bytes or a strip header is bad.
int64_t MeshIndexCount(const int16_t* polygons, const ModelMesh& m, uint64_t limitBytes) {
    const uint64_t limit = limitBytes / 2;
    switch (meshPolygonType(&m)) {
    case kMeshTriangles: return 3 * m.polygonCount <= limit ? 3 * m.polygonCount : -1;
    case kMeshQuads: return 4 * m.polygonCount <= limit ? 4 * m.polygonCount : -1;
    case kMeshStrips: {
        uint64_t at = 0, indices = 0;
        // Each strip is a length word followed by that many indices: strips of 4 and 5 take 1 + 4
        // + 1 + 5 = 11 words and yield 9 indices. The limit is tested before a length is read and
        // again after its strip.
        for (uint32_t s = 0; s < m.polygonCount; ++s) {
            if (at >= limit) return -1;
            const uint32_t n = static_cast<uint16_t>(polygons[at]) & kStripLengthMask;
            at += 1 + n;
            indices += n;
            if (at > limit) return -1;
        }
        return static_cast<int64_t>(indices);
    }
    default: return 0;
    }
}

// The model must already hold its vertex and material counts, which the mesh is checked against. A
// failure can leave m half filled; NbModelAt then gives up the whole model.
bool ReadMesh(NbModelFile& f, uint32_t at, const Model& model, ModelMesh& m) {
    bool ok = true;
    m.typeMaterial = Read16(f, at);
    m.polygonCount = Read16(f, at + 2);
    const uint32_t polygonWord = Read32(f, at + 4);
    if (polygonWord == 0 || polygonWord % 2 != 0 || polygonWord >= f.size) return Fail(f, "a mesh without its polygons", at);
    m.polygons = reinterpret_cast<int16_t*>(f.image + polygonWord);
    const int64_t indices = MeshIndexCount(m.polygons, m, f.size - polygonWord);
    if (indices < 0) return Fail(f, "a mesh's polygons run past the file", at);
    const bool strips = meshPolygonType(&m) == kMeshStrips;
    // Every index must name a vertex.
    uint64_t pos = 0;
    // MeshIndexCount has shown that the strips fit in the image, so this second walk needs no
    // range test. pos also steps over the length words, which are not vertex indices.
    for (uint32_t s = 0; strips && s < m.polygonCount; ++s) {
        const uint32_t n = static_cast<uint16_t>(m.polygons[pos++]) & kStripLengthMask;
        for (uint32_t j = 0; j < n; ++j, ++pos) {
            if (m.polygons[pos] < 0 || static_cast<uint32_t>(m.polygons[pos]) >= model.vertexCount)
                return Fail(f, "a polygon names a vertex the model lacks", at);
        }
    }
    for (int64_t i = 0; !strips && i < indices; ++i) {
        if (m.polygons[i] < 0 || static_cast<uint32_t>(m.polygons[i]) >= model.vertexCount)
            return Fail(f, "a polygon names a vertex the model lacks", at);
    }
    if (meshMaterialIndex(&m) >= model.materialCount && meshPolygonType(&m) != kMeshNone)
        return Fail(f, "a mesh names a material the model lacks", at);
    m.reserved0 = PlainAt<uint8_t>(f, Read32(f, at + 8), 1, ok, at);
    m.reserved1 = PlainAt<uint8_t>(f, Read32(f, at + 12), 1, ok, at);
    // Colors and uvs are stored per index, not per vertex, at 4 bytes each: 9 strip indices need
    // 36 bytes, and the length words have no entry.
    m.colors = PlainAt<uint32_t>(f, Read32(f, at + 16), 4 * static_cast<uint64_t>(indices), ok, at);
    m.uvs = PlainAt<int16_t>(f, Read32(f, at + 20), 4 * static_cast<uint64_t>(indices), ok, at);
    m.buffers = nullptr;
    return ok;
}

// The key size a motion's i-th list holds (the largest form its kind takes).
uint32_t KeySize(const Motion& m, uint32_t i) {
    uint16_t kinds[4];
    uint32_t n = 0;
    // Lists follow a fixed order: position, then angles or quaternion, then scale. With both
    // rotation bits set, angles win. For position plus quaternion, list 0 has vector-sized keys
    // and list 1 quaternion-sized ones.
    if (m.kindMask & kKeyPosition) kinds[n++] = kKeyPosition;
    if (m.kindMask & kKeyAngles) kinds[n++] = kKeyAngles;
    else if (m.kindMask & kKeyQuaternion) kinds[n++] = kKeyQuaternion;
    if (m.kindMask & kKeyScale) kinds[n++] = kKeyScale;
    return i < n && kinds[i] == kKeyQuaternion ? sizeof(MotionKeyQuaternion) : sizeof(MotionKeyVector);
}

ObjectNode* ReadNode(NbModelFile& f, uint32_t offset, std::unordered_map<uint32_t, int>& open);

// A zero word leaves the link null. Any other word has to resolve, or the failure travels up and
// the whole tree being read is refused.
bool ReadNodeLinks(NbModelFile& f, uint32_t offset, ObjectNode& n, std::unordered_map<uint32_t, int>& open) {
    const uint32_t modelWord = Read32(f, offset + 4);
    const uint32_t childWord = Read32(f, offset + 44);
    const uint32_t siblingWord = Read32(f, offset + 48);
    if (modelWord != 0 && (n.model = NbModelAt(f, modelWord)) == nullptr) return false;
    if (childWord != 0 && (n.child = ReadNode(f, childWord, open)) == nullptr) return false;
    if (siblingWord != 0 && (n.sibling = ReadNode(f, siblingWord, open)) == nullptr) return false;
    return true;
}

ObjectNode* ReadNode(NbModelFile& f, uint32_t offset, std::unordered_map<uint32_t, int>& open) {
    if (auto it = f.nodes.find(offset); it != f.nodes.end()) return it->second;
    if (!f.nodeRecords.contains(offset)) {
        Fail(f, "a node reference names no object node", offset);
        return nullptr;
    }
    // A node met again while its own links are read would make the walkers
    // loop for ever.
    if (open[offset]++ != 0) {
        Fail(f, "an object tree leads back into itself", offset);
        return nullptr;
    }
    // The deque keeps this reference valid while the nested reads below append more nodes; a
    // vector could move the node away.
    ObjectNode& n = f.nodeStore.emplace_back();
    n.flags = Read32(f, offset);
    n.position = ReadVec(f, offset + 8);
    for (int a = 0; a < 3; ++a) n.rotation[a] = static_cast<Angle>(Read32(f, offset + 20 + 4 * a));
    n.scale = ReadVec(f, offset + 32);
    if (!ReadNodeLinks(f, offset, n, open)) return nullptr;
    open[offset] = 0;
    // Cached only once all its links are read, so a later lookup can't pick up a node from a tree
    // that failed halfway.
    f.nodes[offset] = &n;
    return &n;
}

} // namespace

bool OpenNbModelFile(NbModelFile& file, uint8_t* image, uint32_t size) {
    CloseNbModelFile(file);
    // CloseNbModelFile carries the old reason over; left in place, it would keep Fail from
    // recording a new one.
    file.error.clear();
    if (image == nullptr) return Fail(file, "no file", 0);
    if (!RelocateNbFile(std::span<uint8_t>(image, size), &file.error)) return false;
    // Set after relocation has succeeded: the lookups take a null image to mean that no file is
    // open and return null.
    file.image = image;
    file.size = size;
    IndexFile(file);
    return true;
}

void CloseNbModelFile(NbModelFile& file) {
    // The reason outlives the reset, so it can still be read after a refused file is closed.
    // Pointers to native records handed out earlier dangle from here on.
    std::string error = std::move(file.error);
    file = NbModelFile{};
    file.error = std::move(error);
}

ObjectNode* NbObjectAt(NbModelFile& file, uint32_t offset) {
    if (file.image == nullptr) return nullptr;
    std::unordered_map<uint32_t, int> open;
    return ReadNode(file, offset, open);
}

Model* NbModelAt(NbModelFile& f, uint32_t offset) {
    if (f.image == nullptr) return nullptr;
    if (auto it = f.models.find(offset); it != f.models.end()) return it->second;
    if (!f.modelRecords.contains(offset)) {
        Fail(f, "a model reference names no model", offset);
        return nullptr;
    }
    bool ok = true;
    Model m{};
    m.vertexCount = Read32(f, offset + 8);
    m.meshCount = Read16(f, offset + 20);
    m.materialCount = Read16(f, offset + 22);
    m.center = ReadVec(f, offset + 24);
    m.radius = ReadFloat(f, offset + 36);
    // The factor is 64-bit on purpose: 357,913,942 vertices need 4,294,967,304 bytes, which would
    // wrap to 8 in 32 bits and pass the size check.
    m.points = PlainAt<Vec3>(f, Read32(f, offset), 12ull * m.vertexCount, ok, offset);
    m.normals = PlainAt<Vec3>(f, Read32(f, offset + 4), 12ull * m.vertexCount, ok, offset);
    m.materials = PlainAt<ModelMaterial>(f, Read32(f, offset + 16), uint64_t{kMaterialSize} * m.materialCount, ok, offset);
    if (!ok) return nullptr;
    if (m.vertexCount != 0 && m.points == nullptr) {
        Fail(f, "a model without its vertices", offset);
        return nullptr;
    }
    const uint32_t meshWord = Read32(f, offset + 12);
    if (m.meshCount != 0) {
        auto it = f.meshRecords.find(meshWord);
        // The meshes are read as consecutive records, so enough must be left in the same
        // sub-chunk: in a run of 5, the fourth has 2 left, and a model of 3 meshes starting there
        // is refused.
        if (it == f.meshRecords.end() || it->second < m.meshCount) {
            Fail(f, "a model's meshes are not whole mesh records", offset);
            return nullptr;
        }
        // The vector is sized once and the deque does not move it, so the data pointer kept in the
        // model holds until the file is closed.
        std::vector<ModelMesh>& meshes = f.meshStore.emplace_back(m.meshCount);
        for (uint32_t i = 0; i < m.meshCount; ++i) {
            if (!ReadMesh(f, meshWord + i * kNbMeshRecordSize, m, meshes[i])) return nullptr;
        }
        m.meshes = meshes.data();
    }
    Model& stored = f.modelStore.emplace_back(m);
    f.models[offset] = &stored;
    f.modelOffsets[&stored] = offset;
    return &stored;
}

Motion* NbMotionAt(NbModelFile& f, uint32_t offset) {
    if (f.image == nullptr) return nullptr;
    if (auto it = f.motions.find(offset); it != f.motions.end()) return it->second;
    if (!f.motionRecords.contains(offset)) {
        Fail(f, "a motion reference names no motion", offset);
        return nullptr;
    }
    Motion m{};
    m.frameCount = Read32(f, offset + 4);
    m.kindMask = Read16(f, offset + 8);
    m.listWord = Read16(f, offset + 10);
    const uint32_t k = motionListCount(&m);
    if (const uint32_t keysWord = Read32(f, offset); keysWord != 0) {
        auto it = f.keyGroups.find(keysWord);
        // The bound on records keeps the fill loop inside the table, which has room for
        // kMotionKeyRecords of them.
        if (it == f.keyGroups.end() || it->second.kinds != k || it->second.records > kMotionKeyRecords) {
            Fail(f, "a motion's key table is not a key group of its kind", offset);
            return nullptr;
        }
        // The walkers read one record per animated node without knowing how
        // many there are: records past the group's are empty.
        std::vector<MotionKeyEntry>& keys = f.keyStore.emplace_back(2 * k * kMotionKeyRecords, MotionKeyEntry{nullptr});
        for (uint32_t r = 0; r < it->second.records; ++r) {
            // Lists come first, then counts, in the file as in the native table: with k = 2,
            // record 1 fills entries 4 and 5 with lists and 6 and 7 with their counts.
            const uint32_t record = keysWord + r * 8 * k;
            for (uint32_t i = 0; i < k; ++i) {
                const uint32_t count = Read32(f, record + 4 * (k + i));
                bool ok = count <= kMaxKeysPerList;
                const void* list = ok ? PlainAt<uint32_t>(f, Read32(f, record + 4 * i), uint64_t{count} * KeySize(m, i), ok, record)
                                      : nullptr;
                if (!ok) {
                    Fail(f, "a key list runs outside the file", record);
                    return nullptr;
                }
                keys[r * 2 * k + i].list = list;
                // A missing list gets a count of 0 whatever the file says, so a walker that goes
                // by the count does not read through null.
                keys[r * 2 * k + k + i].count = list != nullptr ? count : 0;
            }
        }
        m.keys = keys.data();
    }
    Motion& stored = f.motionStore.emplace_back(m);
    f.motions[offset] = &stored;
    return &stored;
}

int64_t NbModelOffset(const NbModelFile& file, const Model* model) {
    auto it = file.modelOffsets.find(model);
    return it == file.modelOffsets.end() ? -1 : it->second;
}
