// Q701R's model file "q701r_GC.nb": the buffer set up when level 25's
// module loads, the load that relocates and reads it, the private-heap
// copies of its 82 trees, the hand roots and the release with the stage's
// files.
#include <array>
#include <cstdint>
#include <string>

#include "bosses/robots/q701r/q701r.h"
#include "core/load/files.h"
#include "host/trace.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/mesh_buffers.h"

namespace {

// Turns one model file into the node, motion and model pointers that the boss is drawn and
// animated from. The load drops whatever was open, reads the file into an aligned buffer, checks
// the offset tables, copies the models out, then fills the action table and the hand roots, and
// raises the loaded flag last. The lookups by offset answer only while that flag is up. The
// release drops the model copies first, then closes the file, and frees the buffer last, because
// the file's records lie inside it.
constexpr const char* kFileName = "q701r_GC.nb";

// The offsets come as 65 nodes 52 bytes apart from 30944 to 34272, six listed singly, and 11 trees
// 1336 bytes apart from 43724 to 57084: 65 + 6 + 11 = 82. The list is evaluated at compile time,
// so a run that outgrows the array stops the build.
constexpr std::array<uint32_t, kQ701RRootListCount> MakeRootList() {
    std::array<uint32_t, kQ701RRootListCount> list{};
    int n = 0;
    for (int k = 0; k < 65; ++k) list[n++] = 30944 + 52 * k;
    for (uint32_t v : {39244u, 39296u, 39348u, 39400u, 39452u, 41372u}) list[n++] = v;
    for (int k = 0; k < 11; ++k) list[n++] = 43724 + 1336 * k;
    return list;
}
constexpr std::array<uint32_t, kQ701RRootListCount> kRootList = MakeRootList();

void TraceLoad(const std::string& text) { host::trace::event("load", text); }

// Every table entry must name a record of its kind before anything is copied.
bool ReadQ701RTables() {
    NbModelFile& f = Q701RModelFile;
    for (uint32_t offset : kRootList) {
        if (NbObjectAt(f, offset) == nullptr) return false;
    }
    for (const Q701RHandTemplate& t : Q701RHandTemplates) {
        if (NbModelAt(f, t.model) == nullptr || NbObjectAt(f, t.child) == nullptr) return false;
    }
    for (const Q701RModelOffsets& a : Q701RActionOffsets) {
        if (NbObjectAt(f, a.object) == nullptr || NbMotionAt(f, a.motion) == nullptr) return false;
    }
    for (uint32_t offset : {kQ701RMissileObject, kQ701RShieldObject, kQ701RDomeObject, kQ701RHeadNode}) {
        if (NbObjectAt(f, offset) == nullptr) return false;
    }
    return NbMotionAt(f, kQ701RMissileMotion) != nullptr;
}

// The actions and hand roots point at file records and model copies, so both the load and the
// release wipe them once the file is closed.
void ForgetTables() {
    for (ObjectNode& n : Q701RHandRootNode) n = {};
    for (Action& a : Q701RActionTable) a = {};
}

} // namespace

// The nine actions animate one tree and differ in the motion alone: 0x85E0 is 34272, the last of
// the 65 body nodes.
const Q701RModelOffsets Q701RActionOffsets[kQ701RActionCount] = {
    {0x85E0, 0x1FF6C}, {0x85E0, 0x27688}, {0x85E0, 0x16318}, {0x85E0, 0x2AAF4}, {0x85E0, 0x10258},
    {0x85E0, 0x1258C}, {0x85E0, 0x19414}, {0x85E0, 0x1D6B0}, {0x85E0, 0x2BFA0},
};
// Each child is itself a body node in the root list: 0x7D8C is 32140, or 30944 + 52 * 23, and
// 0x7B50 is 31568, or 30944 + 52 * 12.
const Q701RHandTemplate Q701RHandTemplates[2] = {{0x7518, 0x7D8C}, {0x7428, 0x7B50}};
// The 82 trees whose models are copied, in this order: the body's node
// array (its last entry the body root), the missile's five, the shield and
// eleven effect trees.
const std::array<uint32_t, kQ701RRootListCount> Q701RModelRootList = kRootList;

uint8_t* Q701RModelBuffer = nullptr;
NbModelFile Q701RModelFile;
NbModelCopies Q701RModelCopies;
Action Q701RActionTable[kQ701RActionCount];
ObjectNode Q701RHandRootNode[2];
bool Q701RModelLoaded = false;

void ClearQ701RModelCopyFlag() { Q701RModelCopies.copiesFlag = 0; }

// A block that already exists is kept, so a repeated prologue does not leak it. A failed
// allocation is not reported here, because the load tries once more before it refuses.
void Q701RModulePrologue() {
    if (Q701RModelBuffer == nullptr) Q701RModelBuffer = static_cast<uint8_t*>(kvMalloc(kQ701RModelBufferSize));
    ClearQ701RModelCopyFlag();
    PendingStageRelease = UnloadQ701RModelFile;
}

ObjectNode* Q701RFileNode(uint32_t offset) { return Q701RModelLoaded ? NbObjectAt(Q701RModelFile, offset) : nullptr; }
Motion* Q701RFileMotion(uint32_t offset) { return Q701RModelLoaded ? NbMotionAt(Q701RModelFile, offset) : nullptr; }

void PrepareQ701RModelBuffers() {
    for (uint32_t offset : Q701RModelRootList) {
        if (ObjectNode* node = NbObjectAt(Q701RModelFile, offset)) kvPrepareObjectBuffers(node);
    }
}

void ReleaseQ701RModelBuffers() {
    for (uint32_t offset : Q701RModelRootList) {
        if (ObjectNode* node = NbObjectAt(Q701RModelFile, offset)) kvReleaseObjectBuffers(node);
    }
}

// This works on the open file and its root offsets, so both callers run it before
// CloseNbModelFile.
void ReleaseQ701RModelCopies() { ReleaseModelCopies(Q701RModelFile, Q701RModelCopies, Q701RModelRootList); }

namespace {

// The hand templates' models come from the copies of these file models.
std::array<NbTemplateModel, 2> HandTemplateModels() {
    return {NbTemplateModel{Q701RHandTemplates[0].model, &Q701RHandRootNode[0]},
            NbTemplateModel{Q701RHandTemplates[1].model, &Q701RHandRootNode[1]}};
}

} // namespace

std::vector<Model*>& Q701RModelCopyTable = Q701RModelCopies.table;

Model* CopyQ701RModelRecord(Model* model) {
    return CopyModelRecordToPrivateHeap(Q701RModelFile, Q701RModelCopies, model, HandTemplateModels());
}

void CopyQ701RTreeModels(ObjectNode* node) {
    CopyTreeModelsToPrivateHeap(Q701RModelFile, Q701RModelCopies, node, HandTemplateModels());
}

void CopyQ701RModelsToPrivateHeap() {
    PrivateHeapAllocHeader(&Q701RModelCopies.heap);
    Q701RModelCopyTable.clear();
    Q701RModelCopies.copiesFlag = 1;
    for (uint32_t offset : Q701RModelRootList) {
        ObjectNode* node = NbObjectAt(Q701RModelFile, offset);
        if (node == nullptr) continue;
        // The copy's address is written back into the file's own node, so later walks of the tree
        // reach the copy and not the record in the buffer.
        if (node->model != nullptr) node->model = CopyQ701RModelRecord(static_cast<Model*>(node->model));
        if (node->child != nullptr) CopyQ701RTreeModels(node->child);
        if (node->sibling != nullptr) CopyQ701RTreeModels(node->sibling);
    }
    // Buffers are prepared last, when the nodes already point to their copied models.
    PrepareQ701RModelBuffers();
}

// One load can follow another without a release between them, because the old state is torn down
// first. A refusal returns false with the flag down and the tables empty; the buffer stays for the
// next attempt until the release frees it.
bool LoadQ701rModelFile() {
    ReleaseQ701RModelCopies();
    Q701RModelLoaded = false;
    CloseNbModelFile(Q701RModelFile);
    ForgetTables();
    if (Q701RModelBuffer == nullptr) Q701RModelBuffer = static_cast<uint8_t*>(kvMalloc(kQ701RModelBufferSize));
    if (Q701RModelBuffer == nullptr) {
        TraceLoad(std::string(kFileName) + " refused: no buffer");
        return false;
    }
    // The file goes to the buffer's first 32-byte boundary.
    const auto address = reinterpret_cast<uintptr_t>(Q701RModelBuffer);
    // An address 8 past a boundary gets 24 bytes of padding. The outer remainder turns the 32 that
    // an aligned address would give into 0.
    const uint32_t pad = static_cast<uint32_t>((32 - address % 32) % 32);
    uint8_t* base = Q701RModelBuffer + pad;
    // The padding comes off the capacity, or a file as large as the whole block would run past its
    // end.
    const uint32_t room = kQ701RModelBufferSize - pad;
    const uint32_t size = GetSystemFileSize(kFileName);
    if (size == 0 || size > room) {
        TraceLoad(std::string(kFileName) + " refused: " +
                  (size == 0 ? std::string("missing or empty") : std::to_string(size) + " bytes, more than its buffer holds"));
        return false;
    }
    if (LoadFile(kFileName, base, room) != 0) {
        TraceLoad(std::string(kFileName) + " refused: unreadable");
        return false;
    }
    // The tables are read only if the open succeeded. The message is built before the close, since
    // it takes its text from the file object.
    if (!OpenNbModelFile(Q701RModelFile, base, size) || !ReadQ701RTables()) {
        TraceLoad(std::string(kFileName) + " refused: " + Q701RModelFile.error);
        CloseNbModelFile(Q701RModelFile);
        return false;
    }
    // The copy pass gives the hand roots their models: it runs before the
    // templates are laid into them.
    CopyQ701RModelsToPrivateHeap();
    NbModelFile& f = Q701RModelFile;
    // ReadQ701RTables has already found these offsets valid, so no action gets a null tree or
    // motion.
    for (int i = 0; i < kQ701RActionCount; ++i)
        Q701RActionTable[i] = {NbObjectAt(f, Q701RActionOffsets[i].object), NbMotionAt(f, Q701RActionOffsets[i].motion)};
    for (int i = 0; i < 2; ++i) {
        // The model set by the copy pass is saved first, because the assignment below replaces the
        // whole node.
        void* model = Q701RHandRootNode[i].model;
        Q701RHandRootNode[i] = {kNodeNoScale, model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1},
                                NbObjectAt(f, Q701RHandTemplates[i].child), nullptr};
    }
    Q701RModelLoaded = true;
    TraceLoad(std::string(kFileName) + " " + std::to_string(size) + " bytes, " +
              std::to_string(Q701RModelCopies.table.size()) + " models copied");
    return true;
}

void UnloadQ701RModelFile() {
    ReleaseQ701RModelCopies();
    Q701RModelLoaded = false;
    CloseNbModelFile(Q701RModelFile);
    ForgetTables();
    // The pointer is cleared with the block: a second release frees nothing.
    if (Q701RModelBuffer != nullptr) {
        kvFree(Q701RModelBuffer);
        Q701RModelBuffer = nullptr;
    }
}
