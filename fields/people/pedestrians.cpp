/*
 * Turns an act's path file into a root task that makes and runs walkers. A loader reads the file
 * whole, copies its points into an array, frees the file and then creates the root, whose record
 * takes the array over; until then a failure is cleaned up by hand. PedestrianRootExec runs the
 * walkers and makes a fresh set after an event. The list functions keep nodes ordered by distance,
 * which lets the lane and crowd rules look only at neighbours, and the path functions turn a
 * distance and a lane into a position.
 */
#include "fields/people/pedestrians.h"

#include <cstdlib>
#include <cstring>

#include "core/game_random.h"
#include "core/heap.h"
#include "core/load/files.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "fields/people/past_people.h"

int32_t EventPedestriansActive;

namespace {

constexpr int32_t kRootTaskList = 3;
constexpr uint32_t kBufferGranule = 2048;
constexpr uint32_t kOrlumbraPointBytes = 12;
constexpr uint32_t kOrlumbraRecordBytes = 8;
constexpr float kNeighbourReach = 10.0f;
constexpr float kEndMargin = 5.0f;
constexpr int32_t kCrowd = 4;
constexpr int8_t kMissingLane = -5;

// Joins the bytes lowest first, whatever the host's byte order or the alignment of `at`. The
// caller must have checked that at + 3 lies inside the span.
uint32_t Word(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(b[at + 3]) << 24;
}
float Float(std::span<const uint8_t> b, size_t at) {
    const uint32_t w = Word(b, at);
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}

// Rounds up to whole granules: 1 gives 2048, 2048 stays 2048 and 2049 gives 4096.
uint32_t RoundedBuffer(uint32_t bytes) { return (bytes + kBufferGranule - 1) / kBufferGranule * kBufferGranule; }

// The whole of a system file in a buffer sized from the file; null when it
// is missing or does not load.
uint8_t* LoadWhole(const char* name, uint32_t& size) {
    size = GetSystemFileSize(name);
    if (size == 0) return nullptr;
    auto* buffer = static_cast<uint8_t*>(AllocMemory(RoundedBuffer(size)));
    if (buffer == nullptr) return nullptr;
    // The load is given the rounded size, but `size` keeps the file's own length, so the parsers
    // do not take the padding for data. On success the caller must free the buffer.
    if (LoadFile(name, buffer, RoundedBuffer(size)) != 0) {
        FreeMemory(buffer);
        return nullptr;
    }
    return buffer;
}

Task* CreateRoot(PedestrianField field) {
    Task* root = CreateTask(kTaskWork, kRootTaskList, PedestrianRootExec);
    if (root == nullptr) return nullptr;
    auto* r = static_cast<PedestrianRoot*>(AllocMemoryZero(1, sizeof(PedestrianRoot)));
    // A root that lacks its work or its record is destroyed before the destructor is set, so
    // FreeFieldPathBuffer does not run without a record to read.
    if (root->work == nullptr || r == nullptr) {
        FreeMemory(r);
        DestroyTask(root);
        return nullptr;
    }
    r->field = field;
    root->motionWork = HangRecord(r);
    root->destructor = FreeFieldPathBuffer;
    return root;
}

// A walkway of `count` points from the file; the root task with its
// walkers, or null.
Task* LoadWalkway(const char* name, uint32_t count, PedestrianField field, const WalkerTableEntry* walkers,
                  uint32_t walkerCount, void (*create)(Task*)) {
    uint32_t size = 0;
    uint8_t* file = LoadWhole(name, size);
    if (file == nullptr) return nullptr;
    auto* points = static_cast<PedestrianPathPoint*>(AllocMemory(count * sizeof(PedestrianPathPoint)));
    const bool read = points != nullptr && ReadPedestrianPath({file, size}, count, points);
    FreeMemory(file);
    Task* root = read ? CreateRoot(field) : nullptr;
    if (root == nullptr) {
        FreeMemory(points);
        return nullptr;
    }
    PedestrianRoot* r = PedestrianRootOf(root);
    r->points = points;
    r->pointCount = count;
    r->walkers = walkers;
    r->toCreate = static_cast<int16_t>(walkerCount);
    r->createWalkers = create;
    // The record must be filled by now, because the creator takes the points, the table and the
    // count from it.
    if (create != nullptr) create(root);
    return root;
}

} // namespace

// ---- path files ----

bool ReadPedestrianPath(std::span<const uint8_t> bytes, uint32_t count, PedestrianPathPoint* out) {
    // Interpolation needs two points. Dividing the size instead of multiplying the count avoids an
    // overflow; 59 points need 1180 bytes, and bytes after them are ignored.
    if (count < 2 || bytes.size() / kPathPointBytes < count) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(i) * kPathPointBytes;
        out[i] = {static_cast<int32_t>(Word(bytes, at)), Float(bytes, at + 4), Float(bytes, at + 8), Float(bytes, at + 12),
                  Float(bytes, at + 16)};
    }
    return true;
}

// Packs the points of the paths one after another into `storage`. The paths point into it, so it
// must outlive them, while `bytes` may be freed after the return.
int32_t ReadOrlumbraPaths(std::span<const uint8_t> bytes, OrlumbraPath* paths, Vec3* storage, uint32_t storageCount) {
    int32_t n = 0;
    uint32_t used = 0;
    for (size_t at = 0;; at += kOrlumbraRecordBytes) {
        // The closing 0 offset may be the file's last four bytes, so the record's count is
        // required only after the end test.
        if (at + 4 > bytes.size()) return -1; // the list runs off the file
        const uint32_t offset = Word(bytes, at);
        if (offset == 0) return n;
        if (at + kOrlumbraRecordBytes > bytes.size()) return -1;
        const uint32_t count = Word(bytes, at + 4);
        // Testing the offset first keeps the subtraction from wrapping. With 100 bytes and offset
        // 40, 60 bytes remain and a count of up to 5 passes.
        if (count == 0 || offset >= bytes.size() || count > (bytes.size() - offset) / kOrlumbraPointBytes) return -1;
        if (n == kOrlumbraPaths) continue; // one walker per path: later records have none
        // Records may name the same points twice, so their sum needs a check of its own. `used`
        // never passes storageCount, so the subtraction cannot wrap.
        if (count > storageCount - used) return -1;
        for (uint32_t i = 0; i < count; ++i) {
            const size_t p = offset + static_cast<size_t>(i) * kOrlumbraPointBytes;
            storage[used + i] = {Float(bytes, p), Float(bytes, p + 4), Float(bytes, p + 8)};
        }
        paths[n++] = {storage + used, count};
        used += count;
    }
}

// ---- the sorted list ----

void PedestrianList_Insert(PedestrianList* list, PedestrianNode* node) {
    // Stops at the first node farther along, so equal distances keep their order of arrival: a new
    // 5 in 3, 5, 8 lands between the old 5 and the 8.
    PedestrianNode* after = list->head;
    while (after != nullptr && !(after->distance > node->distance)) after = after->next;
    node->next = after;
    node->previous = after != nullptr ? after->previous : list->tail;
    if (node->previous != nullptr) node->previous->next = node;
    else list->head = node;
    if (after != nullptr) after->previous = node;
    else list->tail = node;
}

// A node that is already out has null links and is neither head nor tail, so removing it again
// changes nothing.
void PedestrianList_Remove(PedestrianList* list, PedestrianNode* node) {
    if (node->previous != nullptr) node->previous->next = node->next;
    else if (list->head == node) list->head = node->next;
    if (node->next != nullptr) node->next->previous = node->previous;
    else if (list->tail == node) list->tail = node->previous;
    node->previous = node->next = nullptr;
}

// Passes one neighbour at most, which is enough after a small move; a node that jumped past
// several needs more calls. In 4, 9, 7 the node at 7 goes in front of 9.
void PedestrianList_Resort(PedestrianList* list, PedestrianNode* node) {
    PedestrianNode* p = node->previous;
    PedestrianNode* n = node->next;
    if (p != nullptr && p->distance > node->distance) {
        PedestrianList_Remove(list, node);
        // In front of the previous node.
        node->next = p;
        node->previous = p->previous;
        if (p->previous != nullptr) p->previous->next = node;
        else list->head = node;
        p->previous = node;
    } else if (n != nullptr && n->distance < node->distance) {
        PedestrianList_Remove(list, node);
        node->previous = n;
        node->next = n->next;
        if (n->next != nullptr) n->next->previous = node;
        else list->tail = node;
        n->next = node;
    }
}

int32_t PedestrianList_CountAhead(const PedestrianNode* node) {
    int32_t n = 0;
    for (const PedestrianNode* o = node->direction > 0 ? node->next : node->previous; o != nullptr;
         o = node->direction > 0 ? o->next : o->previous) {
        const float d = o->distance - node->distance;
        // The list is sorted, so the first node out of reach ends the count. Walking back from 20
        // past 15, 12 and 9 gives -5, -8 and -11, so two are counted.
        if (!(d < kNeighbourReach && d > -kNeighbourReach)) break;
        ++n;
    }
    return n;
}

bool PedestrianList_TurnInCrowd(PedestrianNode* node, float length) {
    // With a length of 100 the walker must lie above 5 and below 95; on a path of 10 or less no
    // distance passes.
    if (!(node->distance > kEndMargin && node->distance < length - kEndMargin)) return false;
    if (PedestrianList_CountAhead(node) < kCrowd) return false;
    node->direction = static_cast<int8_t>(-node->direction);
    return true;
}

bool PedestrianList_KeepLane(PedestrianNode* node) {
    const PedestrianNode* ahead = node->direction > 0 ? node->next : node->previous;
    const int32_t lane = ahead != nullptr ? ahead->lane : kMissingLane;
    if (std::abs(lane - node->lane) >= 2) return false;
    // The neighbour's lane alone picks the side: from lane 2 with 1 ahead the walker goes to 3,
    // from lane 3 with 4 ahead to 2.
    const int32_t wanted = node->lane + (lane < 2 ? 1 : -1);
    if (wanted < 0 || wanted >= kPedestrianLanes) return false;
    node->lane = static_cast<int8_t>(wanted);
    return true;
}

// Finds the lane's spot at both ends of the segment, then blends the two by the distance. Lane 0
// is the second edge and lane 5 the first. Point `index + 1` must exist; a distance outside the
// segment is not clamped but carries on along its line.
Vec3 PedestrianPath_Interpolate(const PedestrianPathPoint* points, int32_t index, float distance, int32_t lane) {
    const PedestrianPathPoint& a = points[index];
    const PedestrianPathPoint& b = points[index + 1];
    // The difference in 64 bits: a file's distances may lie further apart
    // than an int holds.
    const float span = static_cast<float>(static_cast<int64_t>(b.distance) - a.distance);
    // Two points at one distance: the walker stands on the first.
    const float t = span > 0.0f ? (distance - static_cast<float>(a.distance)) / span : 0.0f;
    const float l = 0.2f * static_cast<float>(lane);
    const float ax = a.secondX + (a.firstX - a.secondX) * l, az = a.secondZ + (a.firstZ - a.secondZ) * l;
    const float bx = b.secondX + (b.firstX - b.secondX) * l, bz = b.secondZ + (b.firstZ - b.secondZ) * l;
    return {ax + (bx - ax) * t, 0.0f, az + (bz - az) * t};
}

// Looks at all the points, so among equal distances the last wins. The cap leaves a following
// point for PedestrianPath_Interpolate: with 4 points, a distance past the end finds 3 and returns
// 2. With 2 points the result is 0.
int32_t PedestrianPath_PointAt(const PedestrianPathPoint* points, uint32_t count, float distance) {
    int32_t i = 0;
    for (uint32_t k = 0; k < count; ++k) {
        if (static_cast<float>(points[k].distance) <= distance) i = static_cast<int32_t>(k);
    }
    const int32_t last = static_cast<int32_t>(count) - 2;
    if (i > last) i = last;
    if (i < 1 && last >= 1) i = 1;
    return i;
}

// ---- the root ----

PedestrianRoot* PedestrianRootOf(Task* root) { return HungRecord<PedestrianRoot>(root->motionWork); }

void PedestrianRootExec(Task* root) {
    PedestrianRoot* r = PedestrianRootOf(root);
    if (IsEventRunning()) {
        // Noted even when the walkers keep moving through the event, so the set is replaced
        // afterwards in both cases.
        r->eventSeen = 1;
        if (EventPedestriansActive != 0) RunChildTasks(root);
        return;
    }
    if (r->eventSeen != 0) {
        // One set at a time: the walkers of before the event go first.
        r->eventSeen = 0;
        DestroyChildTasks(root);
        r->created = 0;
        if (r->createWalkers != nullptr) r->createWalkers(root);
    }
    RunChildTasks(root);
}

void FreeFieldPathBuffer(Task* root) {
    // The walkers go first, while the root's record and the path they walk on still exist.
    DestroyChildTasks(root);
    PedestrianRoot* r = PedestrianRootOf(root);
    FreeMemory(r->points);
    FreeMemory(r->pathStorage);
    r->points = nullptr;
    r->pathStorage = nullptr;
}

// ---- the fields' tables ----

namespace {

// Vellgrove: act 0 kinds 19, 0, 7, 16; act 1 19, 0; act 3 9, 14, 7, 24 in
// turn; the message offsets run on over the acts, 0 to 35.
constexpr WalkerTableEntry kVellgrove0[15] = {
    {19, 0, 0, 0},  {0, 0, 1, 0},   {7, 0, 2, 0},   {16, 0, 3, 0},  {19, 0, 4, 0},  {0, 0, 5, 0},  {7, 0, 6, 0},
    {16, 0, 7, 0},  {19, 0, 8, 0},  {0, 0, 9, 0},   {7, 0, 10, 0},  {16, 0, 11, 0}, {19, 0, 12, 0}, {0, 0, 13, 0},
    {7, 0, 14, 0},
};
constexpr WalkerTableEntry kVellgrove1[6] = {
    {19, 0, 15, 0}, {0, 0, 16, 0}, {19, 0, 17, 0}, {0, 0, 18, 0}, {19, 0, 19, 0}, {0, 0, 20, 0},
};
constexpr WalkerTableEntry kVellgrove3[15] = {
    {9, 0, 21, 0},  {14, 0, 22, 0}, {7, 0, 23, 0},  {24, 0, 24, 0}, {9, 0, 25, 0},  {14, 0, 26, 0}, {7, 0, 27, 0},
    {24, 0, 28, 0}, {9, 0, 29, 0},  {14, 0, 30, 0}, {7, 0, 31, 0},  {24, 0, 32, 0}, {9, 0, 33, 0},  {14, 0, 34, 0},
    {7, 0, 35, 0},
};

} // namespace

// Indexed by act. A file must hold at least the stated points, and walkerCount must not exceed its
// table, since CreateVellgroveWalkers starts from the last entry.
const PedestrianPathTable VellgrovePathTables[6] = {
    {"vg_path_o.bin", 59, kVellgrove0, 15}, {"vg_path_c.bin", 31, kVellgrove1, 6}, {nullptr, 0, nullptr, 0},
    {"vg_path_s.bin", 66, kVellgrove3, 15}, {nullptr, 0, nullptr, 0},         {nullptr, 0, nullptr, 0},
};
const WalkerTableEntry OrlumbraWalkerTable[kOrlumbraPaths] = {
    {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 2, 0}, {1, 0, 3, 0}, {2, 0, 4, 0},
};

// ---- loaders ----

Task* LoadVellgrovePaths(int32_t act) {
    if (act < 0 || act >= 6 || VellgrovePathTables[act].file == nullptr) return nullptr;
    const PedestrianPathTable& t = VellgrovePathTables[act];
    return LoadWalkway(t.file, t.points, PedestrianField::Vellgrove, t.walkers, t.walkerCount, CreateVellgroveWalkers);
}

Task* LoadPastPaths(int32_t act) {
    constexpr uint32_t kPastPoints = 72;
    if (act != 0) return nullptr;
    return LoadWalkway("past_path.bin", kPastPoints, PedestrianField::Past, nullptr, kPastWalkers, CreatePastWalkers);
}

Task* LoadOrlumbraPaths(int32_t act) {
    constexpr int32_t kOrlumbraPathAct = 2;
    if (act != kOrlumbraPathAct) return nullptr;
    uint32_t size = 0;
    uint8_t* file = LoadWhole("path_ol.bin", size);
    if (file == nullptr) return nullptr;
    // The points of every path fit in what the file holds.
    const uint32_t most = size / kOrlumbraPointBytes;
    // A file under 12 bytes holds no point; asking for one anyway keeps the request from being for
    // zero bytes.
    auto* storage = static_cast<Vec3*>(AllocMemory((most > 0 ? most : 1) * sizeof(Vec3)));
    OrlumbraPath paths[kOrlumbraPaths] = {};
    const int32_t n = storage != nullptr ? ReadOrlumbraPaths({file, size}, paths, storage, most) : -1;
    FreeMemory(file);
    Task* root = n > 0 ? CreateRoot(PedestrianField::Orlumbra) : nullptr;
    if (root == nullptr) {
        FreeMemory(storage);
        return nullptr;
    }
    PedestrianRoot* r = PedestrianRootOf(root);
    r->pathStorage = storage;
    // Copying the records is enough: their pointers lead into `storage`, which the root now owns,
    // not into the freed file.
    for (int32_t i = 0; i < n; ++i) r->paths[i] = paths[i];
    r->toCreate = static_cast<int16_t>(n);
    r->walkers = OrlumbraWalkerTable;
    r->createWalkers = CreateOrlumbraWalkers;
    CreateOrlumbraWalkers(root);
    return root;
}

void CreateVellgroveWalkers(Task* root) {
    PedestrianRoot* r = PedestrianRootOf(root);
    if (r->pointCount < 2 || r->toCreate <= 0) return;
    const int32_t length = r->points[r->pointCount - 1].distance;
    // Gives each walker its own equal stretch and a random place in it, from the far end down.
    // With length 1500 and 15 walkers a stretch is 100, and for k = 15 a Random01() of 0.5 gives
    // 1450.
    const int32_t segment = length / r->toCreate;
    for (int32_t k = r->toCreate; k >= 1; --k) {
        const float start = (Random01() + static_cast<float>(k - 1)) * static_cast<float>(segment);
        if (CreateVellgroveWalker(root, r->walkers[k - 1], start) != nullptr) ++r->created;
    }
}

void CreateOrlumbraWalkers(Task* root) {
    PedestrianRoot* r = PedestrianRootOf(root);
    for (int32_t i = 0; i < r->toCreate && i < kOrlumbraPaths; ++i) {
        if (CreateOrlumbraWalker(root, OrlumbraWalkerTable[i], i) != nullptr) ++r->created;
    }
}
