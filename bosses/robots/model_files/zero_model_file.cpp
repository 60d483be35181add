/*
 * Loads one model file into a fixed-size buffer and keeps the trees, motions and actions taken
 * from it in globals. LoadZeroModelFile drops what an earlier load left, reads the file, checks
 * the offsets in the compiled-in tables, copies the models of the root trees and then fills the
 * action and template tables. Those tables point to records of ZeroModelFile, which in turn point
 * into ZeroModelBuffer, so teardown runs the other way: copies and device buffers, then records,
 * then the buffer.
 */
#include "bosses/robots/model_files/zero_model_file.h"

#include <array>
#include <cstdint>
#include <string>

#include "core/load/files.h"
#include "host/trace.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/mesh_buffers.h"

namespace {

constexpr const char* kZeroFileName = "zmech_GC.nb";

// The groups add up to 4 + 45 + 3 + 54 + 4 + 8 + 2 = 120, the array's size. A group cut short
// would leave zeros at the end, and since offset 0 names no node, ReadZeroTables would refuse the
// file.
constexpr std::array<uint32_t, kZeroRootListCount> MakeRootList() {
    std::array<uint32_t, kZeroRootListCount> list{};
    int n = 0;
    for (uint32_t v : {3920u, 5104u, 5660u, 34440u}) list[n++] = v;
    for (int k = 0; k < 45; ++k) list[n++] = 34492 + 52 * k;
    for (uint32_t v : {36832u, 36884u, 69604u}) list[n++] = v;
    for (int k = 0; k < 54; ++k) list[n++] = 69656 + 52 * k;
    for (uint32_t v : {74608u, 74660u, 74712u, 77064u}) list[n++] = v;
    for (int k = 0; k < 8; ++k) list[n++] = 78400 + 1336 * k;
    for (uint32_t v : {89088u, 90424u}) list[n++] = v;
    return list;
}

void TraceLoad(const std::string& text) { host::trace::event("load", text); }

} // namespace

// Row i becomes ZeroActionTable[i]. Rows 16 to 18 use the second body, 0x11ADC, the others the
// first, 0x9014. Both are in the root list as well (72412 and 36884), so their models get copied.
const ZeroModelOffsets ZeroModelOffsetTable[kZeroActionCount] = {
    {0x9014, 0x17014}, {0x9014, 0x19FD8}, {0x9014, 0x1B4A4}, {0x9014, 0x1CA78}, {0x9014, 0x1D854},
    {0x9014, 0x21568}, {0x9014, 0x23AAC}, {0x9014, 0x29240}, {0x9014, 0x2B77C}, {0x9014, 0x2E368},
    {0x9014, 0x3283C}, {0x9014, 0x356C0}, {0x9014, 0x377B4}, {0x9014, 0x38E48}, {0x9014, 0x3A07C},
    {0x9014, 0x3AE28}, {0x11ADC, 0x3D9E4}, {0x11ADC, 0x40E78}, {0x11ADC, 0x45624}, {0x9014, 0x480E0},
};
// The children are the last nodes of the two kZeroHandNodes rows: 0x89C8 is 35272 and 0x8C38 is
// 35896.
const ZeroRootTemplate ZeroRootTemplates[2] = {{0x8428, 0x89C8}, {0x8540, 0x8C38}};
// The 120 trees whose models are copied, in this order.
const std::array<uint32_t, kZeroRootListCount> ZeroModelRootList = MakeRootList();

uint8_t* ZeroModelBuffer = nullptr;
NbModelFile ZeroModelFile;
NbModelCopies ZeroModelCopies;
// The copies made by the last copy pass (it grows past 256).
[[maybe_unused]] static std::vector<Model*>& ZeroModelCopyTable = ZeroModelCopies.table;
Action ZeroActionTable[kZeroActionCount];
ObjectNode ZeroRootNode[2];
bool ZeroModelLoaded = false;

void ClearZeroModelCopyFlag() { ZeroModelCopies.copiesFlag = 0; }

void InstallZeroFightHooks() {
    if (ZeroModelBuffer == nullptr) ZeroModelBuffer = static_cast<uint8_t*>(kvMalloc(kZeroModelBufferSize));
    // With the flag at 0, the release at the start of the next load leaves heap and device buffers
    // alone.
    ClearZeroModelCopyFlag();
    PendingStageRelease = UnloadZeroModelFile;
}

ObjectNode* ZeroFileNode(uint32_t offset) { return ZeroModelLoaded ? NbObjectAt(ZeroModelFile, offset) : nullptr; }

void PrepareZeroModelBuffers() {
    for (uint32_t offset : ZeroModelRootList) {
        if (ObjectNode* node = NbObjectAt(ZeroModelFile, offset)) kvPrepareObjectBuffers(node);
    }
}

void ReleaseZeroModelBuffers() {
    for (uint32_t offset : ZeroModelRootList) {
        if (ObjectNode* node = NbObjectAt(ZeroModelFile, offset)) kvReleaseObjectBuffers(node);
    }
}

// Has to run while the file is open and before ZeroModelLoaded is cleared, because the hand nodes
// and the root trees are looked up through the file.
void ReleaseZeroModelCopies() {
    // A hand away on its chain has its nodes hidden; the release walks
    // only nodes that draw, so they are shown again first.
    for (const auto& hand : kZeroHandNodes) {
        for (uint32_t offset : hand) {
            if (ObjectNode* n = ZeroModelLoaded ? NbObjectAt(ZeroModelFile, offset) : nullptr) n->flags &= ~kNodeNoDraw;
        }
    }
    ReleaseModelCopies(ZeroModelFile, ZeroModelCopies, ZeroModelRootList);
}

namespace {

// Every table entry must name a record of its kind before anything is copied.
bool ReadZeroTables() {
    NbModelFile& f = ZeroModelFile;
    // The lookups also read and cache the records, so the copy pass and FillZeroTables get these
    // same pointers back and no null.
    for (uint32_t offset : ZeroModelRootList) {
        if (NbObjectAt(f, offset) == nullptr) return false;
    }
    for (const ZeroRootTemplate& t : ZeroRootTemplates) {
        if (NbModelAt(f, t.model) == nullptr || NbObjectAt(f, t.child) == nullptr) return false;
    }
    for (const ZeroModelOffsets& a : ZeroModelOffsetTable) {
        if (NbObjectAt(f, a.object) == nullptr || NbMotionAt(f, a.motion) == nullptr) return false;
    }
    return true;
}

void FillZeroTables() {
    NbModelFile& f = ZeroModelFile;
    for (int i = 0; i < kZeroActionCount; ++i)
        ZeroActionTable[i] = {NbObjectAt(f, ZeroModelOffsetTable[i].object), NbMotionAt(f, ZeroModelOffsetTable[i].motion)};
    for (int i = 0; i < 2; ++i) {
        // The templates: no scale of their own, their models set by the copy pass.
        Model* model = ZeroRootNode[i].model != nullptr ? static_cast<Model*>(ZeroRootNode[i].model) : nullptr;
        // The copy pass has already stored a private-heap copy in model; it is fetched beforehand
        // because this assignment overwrites the whole node.
        ZeroRootNode[i] = {kNodeNoScale, model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, NbObjectAt(f, ZeroRootTemplates[i].child), nullptr};
    }
}

} // namespace

bool LoadZeroModelFile() {
    ReleaseZeroModelCopies();
    ZeroModelLoaded = false;
    CloseNbModelFile(ZeroModelFile);
    // FillZeroTables keeps a template's model pointer, so without this reset one from the
    // destroyed heap could survive into the new load.
    for (ObjectNode& n : ZeroRootNode) n = {};
    for (Action& a : ZeroActionTable) a = {};
    if (ZeroModelBuffer == nullptr) ZeroModelBuffer = static_cast<uint8_t*>(kvMalloc(kZeroModelBufferSize));
    if (ZeroModelBuffer == nullptr) {
        TraceLoad(std::string(kZeroFileName) + " refused: no buffer");
        return false;
    }
    // The file goes to the buffer's first 32-byte boundary; what is behind it is its room.
    const auto address = reinterpret_cast<uintptr_t>(ZeroModelBuffer);
    // An address 8 past a boundary gives 32 - 8 = 24 bytes of padding and leaves 302,056 of room;
    // the outer % 32 turns 32 into 0 when the address is already on a boundary.
    const uint32_t pad = static_cast<uint32_t>((32 - address % 32) % 32);
    uint8_t* base = ZeroModelBuffer + pad;
    const uint32_t room = kZeroModelBufferSize - pad;
    const uint32_t size = GetSystemFileSize(kZeroFileName);
    if (size == 0) {
        TraceLoad(std::string(kZeroFileName) + " refused: missing or empty");
        return false;
    }
    if (size > room) {
        TraceLoad(std::string(kZeroFileName) + " refused: " + std::to_string(size) + " bytes, more than the " +
                  std::to_string(room) + " its buffer holds");
        return false;
    }
    if (LoadFile(kZeroFileName, base, room) != 0) {
        TraceLoad(std::string(kZeroFileName) + " refused: unreadable");
        return false;
    }
    // The tables are read only if the file opened. On refusal the records read so far go, but the
    // buffer stays for the next try.
    if (!OpenNbModelFile(ZeroModelFile, base, size) || !ReadZeroTables()) {
        TraceLoad(std::string(kZeroFileName) + " refused: " + ZeroModelFile.error);
        CloseNbModelFile(ZeroModelFile);
        return false;
    }
    const NbTemplateModel templates[2] = {{ZeroRootTemplates[0].model, &ZeroRootNode[0]},
                                          {ZeroRootTemplates[1].model, &ZeroRootNode[1]}};
    // Copying swaps the model pointers inside the file's own nodes, so the trees the action table
    // points to use the copies too.
    CopyModelToPrivateHeap(ZeroModelFile, ZeroModelCopies, ZeroModelRootList, templates);
    FillZeroTables();
    ZeroModelLoaded = true;
    TraceLoad(std::string(kZeroFileName) + " " + std::to_string(size) + " bytes, " +
              std::to_string(ZeroModelCopies.table.size()) + " models copied");
    return true;
}

void UnloadZeroModelFile() {
    ReleaseZeroModelCopies();
    ZeroModelLoaded = false;
    CloseNbModelFile(ZeroModelFile);
    for (ObjectNode& n : ZeroRootNode) n = {};
    for (Action& a : ZeroActionTable) a = {};
    // Nulling the pointer lets a later load or InstallZeroFightHooks allocate a new buffer.
    if (ZeroModelBuffer != nullptr) {
        kvFree(ZeroModelBuffer);
        ZeroModelBuffer = nullptr;
    }
}
