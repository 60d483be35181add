#include "core/bind/data_library.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <type_traits>
#include <unordered_map>

#include "platform/kv/chunk_reader.h"

namespace {

// The 32-bit program treated pointers below this as absent; here they are null.
constexpr uint32_t kSmallPointerLimit = 0x100000;
// Bounds on counts that no model data comes near; larger ones are damage.
constexpr uint32_t kMaxVertices = 0x100000;
constexpr uint32_t kMaxTexlistEntries = 4096;
constexpr uint32_t kMaxKeyListsPerNode = 64;
constexpr uint32_t kMaxMotionNodes = kMotionKeyRecords;
// Nodes one walk of a tree may visit (a node shared by two parents counts
// twice, as the drawers walk it twice).
constexpr uint32_t kMaxTreeVisits = 0x10000;
constexpr uint32_t kMaxKeys = 0x100000;
constexpr uint32_t kMaxPoints = 4096;
constexpr uint32_t kMaxUvPairs = 4096;
constexpr uint32_t kMaxNameLength = 256;
constexpr int16_t kMaxLandEntries = 0x4000;
constexpr uint32_t kMaxChunkListWords = 0x400000;
// The largest key (quaternion) and the smallest (short rotation, single angle).
constexpr uint32_t kLargestKey = 20;
constexpr uint32_t kSmallestKey = 8;

// 32-bit record sizes.
constexpr uint32_t kNodeSize = 52;
constexpr uint32_t kModelSize = 44;
constexpr uint32_t kMeshSize = 28;
constexpr uint32_t kMaterialSize = 20;
constexpr uint32_t kMotionSize = 12;
constexpr uint32_t kActionSize = 8;
constexpr uint32_t kCameraActionSize = 8;
constexpr uint32_t kTexlistSize = 8;
constexpr uint32_t kTexlistEntrySize = 12;
constexpr uint32_t kChunkModelSize = 24;
constexpr uint32_t kLandTableSize = 32;
constexpr uint32_t kLandEntrySize = 36;
constexpr uint32_t kLandAnimEntrySize = 24;

// What a memo key names besides the address.
enum Tag : uint64_t {
    kTagNode = 1,
    kTagModel,
    kTagMotion,
    kTagAction,
    kTagCameraAction,
    kTagTexlist,
    kTagChunkNode, // nodes, models and actions of chunk-model trees
    kTagChunkModel,
    kTagChunkAction,
    kTagLandTable,
    // Arrays of records that hold pointers, each kind its own tag so that
    // one address read as two kinds never hands one kind's record out as
    // the other's.
    kTagMeshes,
    kTagTexEntries,
    kTagLandEntries,
    kTagLandAnims,
    kTagArray, // pointer-free arrays (points, polygons, colours, key lists, names, ...)
    kTagMotionKeys, // a motion's key records, per list count: the record size depends on it
};

const DataExportKind kExportKinds[] = {
    {"___LANDTABLE", true, DataRecordKind::LandTable},
    {"_OBJECTS", false, DataRecordKind::ObjectTree},
    {"_MODELS", false, DataRecordKind::Model},
    {"_ACTIONS", false, DataRecordKind::Action},
    {"_CACTIONS", false, DataRecordKind::CameraAction},
    {"_MOTIONS", false, DataRecordKind::Motion},
    {"_MATERIALS", false, DataRecordKind::Materials},
    {"_POINTS", false, DataRecordKind::Points},
    {"_TEXLISTS", false, DataRecordKind::Texlist},
    // The garden's time-of-day libraries name their exports their own way.
    {"objLandTableGarden02_", true, DataRecordKind::LandTable},
    {"texlist_garden02ol_", true, DataRecordKind::Texlist},
    {"stg_garden02_ol_objects", false, DataRecordKind::ObjectTree},
    {"_vertuvs", false, DataRecordKind::UvPairs},
};

bool matches(const DataExportKind& k, std::string_view name) {
    if (k.prefix) return name.starts_with(k.pattern);
    return name.ends_with(k.pattern);
}

uint64_t key(Tag tag, uint32_t offset, uint64_t elementSize = 0) {
    return elementSize << 48 | uint64_t{tag} << 32 | offset;
}

} // namespace

const DataExportKind* FindDataExportKind(std::string_view exportName) {
    // "_CACTIONS" also ends in "_ACTIONS": the longer ending wins.
    const DataExportKind* best = nullptr;
    for (const DataExportKind& k : kExportKinds) {
        if (matches(k, exportName) && (best == nullptr || k.pattern.size() > best->pattern.size())) best = &k;
    }
    return best;
}

// Walks the 32-bit records from one element and builds native ones. Records
// are made when first reached and filled from a work list, so deep or
// cyclic trees never recurse.
class DataLibrary::Converter {
public:
    explicit Converter(DataLibrary& library) : lib_(library), image_(library.image_) {}

    void* convert(DataRecordKind kind, ModelFormat format, uint32_t va) {
        const bool chunk = format == ModelFormat::Chunk;
        void* root = nullptr;
        switch (kind) {
        case DataRecordKind::ObjectTree: root = node(va, chunk, true); break;
        case DataRecordKind::Model:
            root = chunk ? static_cast<void*>(chunkModel(va, true)) : static_cast<void*>(model(va, true));
            break;
        case DataRecordKind::Action:
            root = record<Action>(chunk ? kTagChunkAction : kTagAction, va, kActionSize, true);
            break;
        case DataRecordKind::Motion: root = motion(va, true); break;
        case DataRecordKind::CameraAction:
            root = record<CameraAction>(kTagCameraAction, va, kCameraActionSize, true);
            break;
        case DataRecordKind::Texlist: root = record<TexList>(kTagTexlist, va, kTexlistSize, true); break;
        case DataRecordKind::Materials: root = materialsRun(va); break;
        case DataRecordKind::Points: root = pointsRun(va); break;
        case DataRecordKind::UvPairs: root = uvRun(va); break;
        case DataRecordKind::LandTable: root = record<LandTable>(kTagLandTable, va, kLandTableSize, true); break;
        }
        while (error_.empty() && !pending_.empty()) {
            const Pending p = pending_.back();
            pending_.pop_back();
            fill(p);
        }
        if (error_.empty()) checkTrees();
        return error_.empty() ? root : nullptr;
    }

    const std::string& error() const { return error_; }

private:
    struct Pending {
        Tag tag;
        uint32_t offset;
        void* native;
    };

    void* fail(const char* why, uint32_t va) {
        if (error_.empty()) {
            char text[160];
            std::snprintf(text, sizeof text, "%s (at 0x%08X)", why, va);
            error_ = text;
        }
        return nullptr;
    }

    uint32_t word(uint32_t offset, uint32_t at) const { return image_.word(offset + at); }
    uint16_t half(uint32_t offset, uint32_t at) const {
        const auto b = image_.bytes();
        return static_cast<uint16_t>(b[offset + at] | b[offset + at + 1] << 8);
    }
    float real(uint32_t offset, uint32_t at) const {
        const uint32_t w = word(offset, at);
        float f;
        std::memcpy(&f, &w, 4);
        return f;
    }
    Vec3 vec3(uint32_t offset, uint32_t at) const {
        return {real(offset, at), real(offset, at + 4), real(offset, at + 8)};
    }

    // The image offset of a pointer field's target of `length` bytes; no
    // value for null and small values (absent), and a refusal for a pointer
    // that leaves the image.
    std::optional<uint32_t> target(uint32_t va, uint64_t length, bool& bad) {
        bad = false;
        if (va < kSmallPointerLimit) return std::nullopt;
        auto offset = length <= image_.size() ? image_.offsetOf(va, static_cast<uint32_t>(length)) : std::nullopt;
        if (!offset) {
            bad = true;
            fail("a pointer leaves the image", va);
        }
        return offset;
    }

    template <class T>
    T* record(Tag tag, uint32_t va, uint32_t size, bool required) {
        bool bad;
        const auto offset = target(va, size, bad);
        if (!offset) {
            if (required && !bad) fail("a required record is null", va);
            return nullptr;
        }
        auto [it, fresh] = lib_.memo_.try_emplace(key(tag, *offset), MemoEntry{});
        if (fresh) {
            it->second = {new (lib_.allocate(sizeof(T))) T{}, 1};
            pending_.push_back({tag, *offset, it->second.native});
        }
        return static_cast<T*>(it->second.native);
    }

    ObjectNode* node(uint32_t va, bool chunk, bool required = false) {
        return record<ObjectNode>(chunk ? kTagChunkNode : kTagNode, va, kNodeSize, required);
    }
    Model* model(uint32_t va, bool required = false) { return record<Model>(kTagModel, va, kModelSize, required); }
    ChunkModel* chunkModel(uint32_t va, bool required = false) {
        return record<ChunkModel>(kTagChunkModel, va, kChunkModelSize, required);
    }
    Motion* motion(uint32_t va, bool required = false) {
        return record<Motion>(kTagMotion, va, kMotionSize, required);
    }

    // An array of `count` elements of `size` bytes each, converted once;
    // fill(offset, native) turns one 32-bit element into a native one. An
    // array reached again with a larger count is converted again at that
    // count, so no reader ever runs past its copy.
    template <class T, class Fill>
    T* array(Tag tag, uint32_t va, uint32_t count, uint32_t size, Fill fill) {
        if (count == 0) return nullptr;
        bool bad;
        const auto offset = target(va, uint64_t{count} * size, bad);
        if (!offset) return nullptr;
        MemoEntry& entry = lib_.memo_[key(tag, *offset, sizeof(T))];
        if (entry.native == nullptr || entry.count < count) {
            T* out = static_cast<T*>(lib_.allocate(sizeof(T) * count));
            for (uint32_t i = 0; i < count; ++i) fill(*offset + i * size, out[i]);
            entry = {out, count};
        }
        return static_cast<T*>(entry.native);
    }
    template <class T>
    T* plain(uint32_t va, uint32_t count) {
        static_assert(std::is_trivially_copyable_v<T>);
        return array<T>(kTagArray, va, count, sizeof(T),
                        [&](uint32_t at, T& out) { std::memcpy(&out, &image_.bytes()[at], sizeof(T)); });
    }
    Vec3* vectors(uint32_t va, uint32_t count) {
        return array<Vec3>(kTagArray, va, count, 12, [&](uint32_t at, Vec3& v) { v = vec3(at, 0); });
    }

    void fill(const Pending& p) {
        switch (p.tag) {
        case kTagNode:
        case kTagChunkNode: fillNode(p.offset, *static_cast<ObjectNode*>(p.native), p.tag == kTagChunkNode); break;
        case kTagModel: fillModel(p.offset, *static_cast<Model*>(p.native)); break;
        case kTagChunkModel: fillChunkModel(p.offset, *static_cast<ChunkModel*>(p.native)); break;
        case kTagMotion: fillMotion(p.offset, *static_cast<Motion*>(p.native)); break;
        case kTagAction:
        case kTagChunkAction: {
            auto& a = *static_cast<Action*>(p.native);
            a.object = node(word(p.offset, 0), p.tag == kTagChunkAction);
            a.motion = motion(word(p.offset, 4));
            filledActions_.push_back({&a, image_.base() + p.offset});
            break;
        }
        case kTagLandTable: fillLandTable(p.offset, *static_cast<LandTable*>(p.native)); break;
        case kTagCameraAction: {
            auto& c = *static_cast<CameraAction*>(p.native);
            c.camera = plain<ViewRecord>(word(p.offset, 0), 1);
            c.motion = motion(word(p.offset, 4));
            break;
        }
        case kTagTexlist: fillTexlist(p.offset, *static_cast<TexList*>(p.native)); break;
        case kTagMeshes:
        case kTagTexEntries:
        case kTagLandEntries:
        case kTagLandAnims:
        case kTagMotionKeys: // a memo key only, never a pending fill
        case kTagArray: break;
        }
    }

    // The drawers walk a tree through child and sibling without a bound, so
    // every tree made here must end, and within a walk they can afford. A
    // walk's visits are counted bottom-up: 1 + the child's + the sibling's.
    void checkTrees() {
        std::unordered_map<const ObjectNode*, uint32_t> visits; // 0: being counted
        for (const auto& [node, at] : filledNodes_) {
            if (!walkVisits(node, visits)) return void(fail("a node tree that loops or is too large to walk", at));
        }
        filledNodes_.clear();
        for (const auto& [action, at] : filledActions_) {
            if (action->motion != nullptr && animatedVisits(action->object) > kMaxMotionNodes)
                return void(fail("an action animates more nodes than a motion holds", at));
        }
        filledActions_.clear();
    }

    // Nodes of a walk that take a key record (the tree is known to end).
    static uint32_t animatedVisits(const ObjectNode* root) {
        uint32_t count = 0;
        std::vector<const ObjectNode*> stack;
        if (root != nullptr) stack.push_back(root);
        while (!stack.empty()) {
            const ObjectNode* n = stack.back();
            stack.pop_back();
            if (!(n->flags & kNodeNoMotion)) ++count;
            if (n->sibling != nullptr) stack.push_back(n->sibling);
            if (n->child != nullptr) stack.push_back(n->child);
        }
        return count;
    }

    bool walkVisits(const ObjectNode* root, std::unordered_map<const ObjectNode*, uint32_t>& visits) {
        struct Step {
            const ObjectNode* node;
            bool expanded;
        };
        std::vector<Step> stack{{root, false}};
        while (!stack.empty()) {
            Step& top = stack.back();
            const ObjectNode* n = top.node;
            if (!top.expanded) {
                const auto [it, fresh] = visits.try_emplace(n, 0);
                if (!fresh) {
                    if (it->second == 0) return false; // reached again while being counted: a loop
                    stack.pop_back();
                    continue;
                }
                top.expanded = true;
                for (const ObjectNode* next : {n->child, n->sibling}) {
                    if (next != nullptr && !visits.contains(next)) stack.push_back({next, false});
                    else if (next != nullptr && visits[next] == 0) return false;
                }
                continue;
            }
            uint64_t total = 1;
            for (const ObjectNode* next : {n->child, n->sibling}) {
                if (next != nullptr) total += visits[next];
            }
            if (total > kMaxTreeVisits) return false;
            visits[n] = static_cast<uint32_t>(total);
            stack.pop_back();
        }
        return true;
    }

    void fillNode(uint32_t at, ObjectNode& n, bool chunk) {
        filledNodes_.push_back({&n, image_.base() + at});
        n.flags = word(at, 0);
        n.model = chunk ? static_cast<void*>(chunkModel(word(at, 4))) : static_cast<void*>(model(word(at, 4)));
        n.position = vec3(at, 8);
        for (int i = 0; i < 3; ++i) n.rotation[i] = static_cast<Angle>(word(at, 20 + 4 * i));
        n.scale = vec3(at, 32);
        n.child = node(word(at, 44), chunk);
        n.sibling = node(word(at, 48), chunk);
    }

    void fillModel(uint32_t at, Model& m) {
        m.vertexCount = word(at, 8);
        m.meshCount = half(at, 20);
        m.materialCount = half(at, 22);
        m.center = vec3(at, 24);
        m.radius = real(at, 36);
        m.runtime = 0;
        if (m.vertexCount > kMaxVertices || !std::isfinite(m.radius)) {
            fail("a basic model with impossible counts", image_.base() + at);
            return;
        }
        m.points = vectors(word(at, 0), m.vertexCount);
        m.normals = vectors(word(at, 4), m.vertexCount);
        m.materials = plain<ModelMaterial>(word(at, 16), m.materialCount);
        m.meshes = array<ModelMesh>(kTagMeshes, word(at, 12), m.meshCount, kMeshSize,
                                    [&](uint32_t mesh, ModelMesh& out) { fillMesh(mesh, out); });
        if (m.vertexCount != 0 && m.points == nullptr) fail("a model without its vertices", image_.base() + at);
        if (m.meshCount != 0 && m.meshes == nullptr) fail("a model without its meshes", image_.base() + at);
        // The drawers index the vertices straight from the polygon data. A
        // mesh array may be shared by models of different sizes, so every
        // model checks its own.
        for (uint32_t i = 0; error_.empty() && m.meshes != nullptr && i < m.meshCount; ++i) {
            if (!indicesWithin(m.meshes[i], m.vertexCount))
                fail("a mesh names a vertex the model does not have", image_.base() + at);
        }
    }

    // Whether every vertex index of the mesh lies in [0, vertexCount).
    static bool indicesWithin(const ModelMesh& mesh, uint32_t vertexCount) {
        const int16_t* idx = mesh.polygons;
        auto inside = [&](int16_t i) { return i >= 0 && static_cast<uint32_t>(i) < vertexCount; };
        switch (meshPolygonType(&mesh)) {
        case kMeshTriangles:
        case kMeshQuads: {
            const uint32_t n = mesh.polygonCount * (meshPolygonType(&mesh) == kMeshTriangles ? 3u : 4u);
            for (uint32_t i = 0; i < n; ++i) {
                if (!inside(idx[i])) return false;
            }
            return true;
        }
        case kMeshStrips:
            for (uint32_t s = 0; s < mesh.polygonCount; ++s) {
                const uint32_t n = static_cast<uint16_t>(*idx++) & kStripLengthMask;
                for (uint32_t i = 0; i < n; ++i) {
                    if (!inside(idx[i])) return false;
                }
                idx += n;
            }
            return true;
        default: return true;
        }
    }

    void fillMesh(uint32_t at, ModelMesh& m) {
        m = ModelMesh{};
        m.typeMaterial = half(at, 0);
        m.polygonCount = half(at, 2);
        const uint32_t polygons = word(at, 4);
        const uint32_t indices = indexCount(meshPolygonType(&m), m.polygonCount, polygons);
        if (!error_.empty()) return;
        uint32_t words = indices;
        if (meshPolygonType(&m) == kMeshStrips) words += m.polygonCount; // one header per strip
        m.polygons = plain<int16_t>(polygons, words);
        if (words != 0 && m.polygons == nullptr) return void(fail("a mesh without its polygons", image_.base() + at));
        m.colors = plain<uint32_t>(word(at, 16), indices);
        m.uvs = plain<int16_t>(word(at, 20), indices * 2);
    }

    // Number of vertex indices a mesh's polygon data holds (strip headers not
    // counted); strip data is walked header by header inside the image.
    uint32_t indexCount(uint32_t type, uint32_t count, uint32_t va) {
        switch (type) {
        case kMeshTriangles: return count * 3;
        case kMeshQuads: return count * 4;
        case kMeshStrips: {
            uint32_t total = 0;
            uint32_t cursor = va;
            for (uint32_t s = 0; s < count; ++s) {
                const auto header = image_.offsetOf(cursor, 2);
                if (!header) return fail("strip data leaves the image", cursor), 0;
                const uint32_t n = half(*header, 0) & kStripLengthMask;
                total += n;
                cursor += 2 + 2 * n;
            }
            return total;
        }
        default: return 0;
        }
    }

    // The per-node key records run until a record that cannot be one: each
    // holds k list pointers (null with a zero count, or inside the image)
    // and k counts. The tree the motion animates is not known here.
    void fillMotion(uint32_t at, Motion& m) {
        m.frameCount = word(at, 4);
        m.kindMask = half(at, 8);
        m.listWord = half(at, 10);
        const uint32_t k = motionListCount(&m);
        const uint32_t keysVa = word(at, 0);
        if (keysVa < kSmallPointerLimit || k == 0) return;
        if (k > kMaxKeyListsPerNode) return void(fail("a motion with too many key lists", image_.base() + at));
        bool bad;
        const auto first = target(keysVa, 8 * k, bad);
        if (!first) return;
        auto [it, fresh] = lib_.memo_.try_emplace(key(kTagMotionKeys, *first, k), MemoEntry{});
        if (!fresh) {
            m.keys = static_cast<MotionKeyEntry*>(it->second.native);
            return;
        }
        uint32_t nodes = 0;
        uint32_t limit = image_.size(); // key lists usually follow the records
        while (nodes < kMaxMotionNodes && *first + (nodes + 1) * 8 * k <= limit && plausibleKeyRecord(*first + nodes * 8 * k, k, limit))
            ++nodes;
        if (nodes == 0) return void(fail("a motion without key records", keysVa));
        // The walkers take one record per animated node without knowing how
        // many there are, so every motion holds records for the most nodes
        // a tree may animate; those past the data are empty (no key lists,
        // so the node keeps its own pose).
        auto* keys = static_cast<MotionKeyEntry*>(lib_.allocate(sizeof(MotionKeyEntry) * 2 * k * kMaxMotionNodes));
        for (uint32_t n = 0; n < nodes; ++n) {
            const uint32_t rec = *first + n * 8 * k;
            for (uint32_t i = 0; i < k; ++i) {
                const uint32_t count = word(rec, 4 * (k + i));
                keys[n * 2 * k + i].list = keyList(word(rec, 4 * i), count);
                keys[n * 2 * k + k + i].count = count;
            }
        }
        it->second = {keys, kMaxMotionNodes};
        m.keys = keys;
    }

    bool plausibleKeyRecord(uint32_t rec, uint32_t k, uint32_t& limit) {
        for (uint32_t i = 0; i < k; ++i) {
            const uint32_t list = word(rec, 4 * i);
            const uint32_t count = word(rec, 4 * (k + i));
            if (list == 0) {
                if (count != 0) return false;
                continue;
            }
            if (count == 0 || count > kMaxKeys) return false;
            const auto offset = image_.offsetOf(list, count * kSmallestKey);
            if (!offset) return false;
            if (*offset > rec) limit = std::min(limit, *offset);
        }
        return true;
    }

    // Key lists hold no pointers; the key size depends on the list's kind and
    // on a drawing-time switch, so the largest key size that fits is copied.
    const void* keyList(uint32_t va, uint32_t count) {
        if (va == 0) return nullptr;
        const auto offset = image_.offsetOf(va, count * kSmallestKey);
        const uint32_t bytes = std::min(count * kLargestKey, image_.size() - *offset);
        return plain<uint8_t>(va, bytes);
    }

    void fillTexlist(uint32_t at, TexList& t) {
        t.count = word(at, 4);
        if (t.count > kMaxTexlistEntries) return void(fail("a texture list too long", image_.base() + at));
        t.entries = array<TexListEntry>(kTagTexEntries, word(at, 0), t.count, kTexlistEntrySize,
                                        [&](uint32_t e, TexListEntry& out) {
            out = TexListEntry{};
            out.attributes = word(e, 4);
            if (out.attributes & kTexAttrFromMemory) {
                fail("a texture image in the library (only named textures are read)", image_.base() + e);
                return;
            }
            out.name = text(word(e, 0));
        });
        if (t.count != 0 && t.entries == nullptr) fail("a texture list without its entries", image_.base() + at);
    }

    // A chunk model's two lists are copied up to and including their end
    // chunks; a list that leaves the image or has no end is refused. The
    // drawers check the chunks' contents again against these lengths.
    void fillChunkModel(uint32_t at, ChunkModel& m) {
        m.center = vec3(at, 8);
        m.radius = real(at, 20);
        const uint32_t vertices = word(at, 0);
        const uint32_t polygons = word(at, 4);
        m.vertexListWords = vertexListWords(vertices);
        m.polygonListWords = polygonListWords(polygons);
        if (!error_.empty()) return;
        m.vertexList = plain<uint32_t>(vertices, m.vertexListWords);
        m.polygonList = plain<uint16_t>(polygons, m.polygonListWords);
        if (m.vertexList != nullptr && !kvCheckVertexChunks(chunkVertexList(&m)))
            fail("a vertex chunk list that cannot be drawn", vertices);
    }

    // Length in words of the vertex chunk list at va, its end chunk
    // included; 0 for an absent list.
    uint32_t vertexListWords(uint32_t va) {
        if (va < kSmallPointerLimit) return 0;
        bool bad;
        const auto start = target(va, 4, bad);
        if (!start) return 0;
        const uint32_t available = std::min((image_.size() - *start) / 4, kMaxChunkListWords);
        for (uint32_t pos = 0; pos < available;) {
            const uint32_t header = word(*start, 4 * pos);
            if ((header & 0xFFFF) == kChunkEnd) return pos + 1;
            const int32_t size = static_cast<int16_t>(header >> 16);
            if (size < 0) return fail("a vertex chunk with a negative size", va + 4 * pos), 0;
            pos += 1 + static_cast<uint32_t>(size);
        }
        return fail("a vertex chunk list without its end", va), 0;
    }

    // Length in words of the polygon chunk list at va, its end chunk
    // included; 0 for an absent list. The list is read through a window
    // that doubles until the end chunk fits, so a long list costs its own
    // length and not the image's.
    uint32_t polygonListWords(uint32_t va) {
        if (va < kSmallPointerLimit) return 0;
        bool bad;
        const auto start = target(va, 2, bad);
        if (!start) return 0;
        const uint32_t available = std::min((image_.size() - *start) / 2, kMaxChunkListWords);
        std::vector<uint16_t> window;
        uint32_t pos = 0;
        while (true) {
            const uint32_t words = kvPolygonChunkWords(window, pos, ChunkPath::Direct);
            if (words == 0) {
                if (window.size() == available) return fail("a polygon chunk list that breaks off", va), 0;
                window.resize(std::min<uint32_t>(available, std::max<uint32_t>(256, 2 * window.size())));
                std::memcpy(window.data(), &image_.bytes()[*start], 2 * window.size());
                continue;
            }
            const uint32_t type = chunkType(window[pos]);
            pos += words;
            if (type == kChunkEnd) return pos;
        }
    }

    void fillLandTable(uint32_t at, LandTable& t) {
        t.entryCount = static_cast<int16_t>(half(at, 0));
        t.animCount = static_cast<int16_t>(half(at, 2));
        t.tableFlags = half(at, 4);
        t.loadCount = half(at, 6);
        t.distance = real(at, 8);
        t.reserved = word(at, 28);
        if (t.entryCount < 0 || t.animCount < 0 || t.entryCount > kMaxLandEntries || t.animCount > kMaxLandEntries)
            return void(fail("a land table with impossible counts", image_.base() + at));
        t.entries = array<LandEntry>(kTagLandEntries, word(at, 12), t.entryCount, kLandEntrySize,
                                     [&](uint32_t e, LandEntry& out) {
                                         out.x = real(e, 0);
                                         out.y = real(e, 4);
                                         out.z = real(e, 8);
                                         out.radius = real(e, 12);
                                         out.reserved0 = word(e, 16);
                                         out.reserved1 = word(e, 20);
                                         out.object = node(word(e, 24), false);
                                         out.groupBits = word(e, 28);
                                         out.flags = word(e, 32);
                                     });
        t.animEntries = array<LandAnimEntry>(kTagLandAnims, word(at, 16), t.animCount, kLandAnimEntrySize,
                                             [&](uint32_t e, LandAnimEntry& out) {
                                                 out.frame = real(e, 0);
                                                 out.frameStep = real(e, 4);
                                                 out.frameCount = real(e, 8);
                                                 out.object = node(word(e, 12), false);
                                                 out.action = record<Action>(kTagAction, word(e, 16), kActionSize, false);
                                                 out.texlist = record<TexList>(kTagTexlist, word(e, 20), kTexlistSize, false);
                                             });
        t.texPackName = text(word(at, 20));
        t.texlist = record<TexList>(kTagTexlist, word(at, 24), kTexlistSize, false);
        if ((t.entryCount != 0 && t.entries == nullptr) || (t.animCount != 0 && t.animEntries == nullptr))
            fail("a land table without its entries", image_.base() + at);
    }

    const char* text(uint32_t va) {
        bool bad;
        const auto offset = target(va, 1, bad);
        if (!offset) return nullptr;
        const auto* start = reinterpret_cast<const char*>(&image_.bytes()[*offset]);
        const size_t length = strnlen(start, std::min<size_t>(kMaxNameLength, image_.size() - *offset));
        if (length == image_.size() - *offset || length == kMaxNameLength) {
            return static_cast<const char*>(fail("a name without its end", va));
        }
        return plain<char>(va, static_cast<uint32_t>(length + 1));
    }

    // Materials and points have no count of their own: the array runs to
    // the next export, so one element is one run of the data.
    ModelMaterial* materialsRun(uint32_t va) {
        bool bad;
        const auto offset = target(va, kMaterialSize, bad);
        if (!offset) return static_cast<ModelMaterial*>(bad ? nullptr : fail("a required record is null", va));
        const uint32_t count = std::max<uint32_t>(1, (lib_.exportExtent(*offset) - *offset) / kMaterialSize);
        return plain<ModelMaterial>(va, count);
    }
    Vec3* pointsRun(uint32_t va) {
        bool bad;
        const auto offset = target(va, 12, bad);
        if (!offset) return static_cast<Vec3*>(bad ? nullptr : fail("a required record is null", va));
        const uint32_t count = std::clamp<uint32_t>((lib_.exportExtent(*offset) - *offset) / 12, 1, kMaxPoints);
        return vectors(va, count);
    }

    // The run of coordinates an element points to, up to the next export
    // or its section's end.
    UvPair* uvRun(uint32_t va) {
        bool bad;
        const auto offset = target(va, sizeof(UvPair), bad);
        if (!offset) return static_cast<UvPair*>(bad ? nullptr : fail("a required record is null", va));
        const uint32_t count =
            std::clamp<uint32_t>((lib_.exportExtent(*offset) - *offset) / sizeof(UvPair), 1, kMaxUvPairs);
        return plain<UvPair>(va, count);
    }

    DataLibrary& lib_;
    const host::os::PeImage& image_;
    std::vector<Pending> pending_;
    // Made in this conversion, with their addresses, for checkTrees.
    std::vector<std::pair<const ObjectNode*, uint32_t>> filledNodes_;
    std::vector<std::pair<const Action*, uint32_t>> filledActions_;
    std::string error_;
};

DataLibrary::DataLibrary(host::os::PeImage image, std::string name) : image_(std::move(image)), name_(std::move(name)) {
    for (const auto& e : image_.exports()) exportStarts_.push_back(e.rva);
    std::sort(exportStarts_.begin(), exportStarts_.end());
}

DataLibrary::~DataLibrary() = default;

std::unique_ptr<DataLibrary> DataLibrary::open(std::string_view fileName, std::string& error) {
    auto image = host::os::PeImage::load(fileName, std::nullopt, error);
    if (!image) return nullptr;
    return std::make_unique<DataLibrary>(std::move(*image), std::string(fileName));
}

bool DataLibrary::hasExport(std::string_view exportName) const { return image_.findExport(exportName) != nullptr; }

// Where the data starting at an image offset ends: at the next export or the
// end of its section.
uint32_t DataLibrary::exportExtent(uint32_t rva) const {
    uint32_t end = image_.size();
    if (const auto* s = image_.sectionAt(rva)) end = s->rva + s->size;
    auto next = std::upper_bound(exportStarts_.begin(), exportStarts_.end(), rva);
    if (next != exportStarts_.end()) end = std::min(end, *next);
    return end;
}

void* DataLibrary::element(std::string_view exportName, uint32_t k, std::string& error, ModelFormat format) {
    auto refuse = [&](const std::string& why) -> void* {
        error = name_ + ": " + std::string(exportName) + "[" + std::to_string(k) + "]: " + why;
        return nullptr;
    };
    if (!failure_.empty()) return refuse(failure_);
    const host::os::PeExport* e = image_.findExport(exportName);
    if (e == nullptr) {
        error = name_ + ": no export " + std::string(exportName);
        return nullptr;
    }
    const DataExportKind* kind = FindDataExportKind(exportName);
    if (kind == nullptr) return refuse("not a model-data export");
    if (e->code) return refuse("a function, not data");
    if (uint64_t{e->rva} + (uint64_t{k} + 1) * 4 > exportExtent(e->rva)) return refuse("past the end of the export");
    const uint32_t va = image_.word(e->rva + 4 * k);
    if (va < kSmallPointerLimit) return refuse("null");
    Converter converter(*this);
    void* native = converter.convert(kind->kind, format, va);
    if (native == nullptr) {
        // Records made before the damage was found may be half filled.
        failure_ = converter.error();
        return refuse(failure_);
    }
    return native;
}

void* DataLibrary::allocate(size_t bytes) {
    constexpr size_t kAlign = alignof(std::max_align_t);
    constexpr size_t kBlock = 256 * 1024;
    bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
    if (blocks_.empty() || blockUsed_ + bytes > blockSize_) {
        blockSize_ = std::max(kBlock, bytes);
        blocks_.emplace_back(new uint8_t[blockSize_]());
        blockUsed_ = 0;
    }
    void* p = blocks_.back().get() + blockUsed_;
    blockUsed_ += bytes;
    return p;
}
