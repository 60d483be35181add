/*
 * Decodes the mission placement and parameter files into a fixed record table, creates objects
 * from the records as the player or camera comes near, and answers the questions live objects ask
 * about their record. LoadMissionSet fetches both files and InstallMissionSet checks them through
 * ReadMissionSetFiles before it fills the table. SpawnMissionObjects then turns records that are
 * loaded but not alive into tasks. From there the address of a task's status is the link back,
 * which the lookup functions turn into a table index. Clearing the table destroys the tasks and
 * override blocks its records still hold, so it comes before every refill.
 */
#include "frontend/missions/mission_set.h"

#include "characters/gub/fishing/fishing_state.h"

#include <cstdio>
#include <cstring>

#include "core/draw/scene_state.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/load/files.h"
#include "core/task.h"
#include "frontend/missions/mission_display.h"
#include "frontend/missions/mission_objects.h"
#include "frontend/missions/missions.h"
#include "garden/core/main_task.h"
#include "objects/common/switches.h"
#include "platform/kv/library_heap.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"

// Records point into the two decoded arrays below by the same index, and tasks point at a record's
// status, so entries must not be moved or compacted while a task is alive.
MissionSetRecord MissionSetRecords[kMissionSetRecordCount];
int16_t MissionSetRecordCount;
const ObjectList* MissionObjectListSelect[2];

namespace {

constexpr float kMissionSpawnRangeSq = 640000.0f; // 800 units
// The low 12 bits of a placement's kind index the object list; ReadMissionSetFiles refuses a file
// that uses the upper four.
constexpr uint16_t kKindIndexMask = 0x0FFF;

// The loaded placements and their parameters, decoded from the files.
SetFileEntry MissionPlacements[kMissionSetRecordCount];
MissionParamEntry MissionParams[kMissionSetRecordCount];

// Returns false so that a check can report its reason and leave in one statement.
bool Refuse(const char* why) {
    std::fprintf(stderr, "mission set refused: %s\n", why);
    return false;
}

// The high byte comes first, unlike the placement count in the file header: bytes 0x80 0x05 give
// 0x8005, which LinkedStatus reads as mission record 5.
uint16_t LinkIndex(const MissionParamEntry& p) { return static_cast<uint16_t>(p.link[0] << 8 | p.link[1]); }

// The status a linked placement names, or null outside both tables.
SetStatusEntry* LinkedStatus(uint16_t index) {
    // 0xFFFF also has bit 15 set, so the "no link" value is told apart before that bit is taken as
    // the table choice.
    if (index == kMissionLinkNone) return nullptr;
    if (index & kMissionLinkMissionTable) {
        const int i = index & 0x7FFF;
        return i < kMissionSetRecordCount ? &MissionSetRecords[i].status : nullptr;
    }
    return index < kSetStatusCapacity ? &SetStatusTable[index] : nullptr;
}

// The point mission objects come near to: player 0, or the camera where
// the player does not lead.
const Vec3* MissionReferencePoint() {
    // Gives null only when the camera has to be used and there is none; the spawner then skips the
    // whole pass. A missing player 0 already forces the camera, so p0 is not null where its
    // position is returned.
    TaskWork* p0 = PlayerTaskWorks[0];
    bool camera = p0 == nullptr || CurrentLevel == Level::GardenRace;
    if (p0 != nullptr && CurrentCharacter == Character::Gub && (GubFishingState() & kGubLineOut)) camera = true;
    if (!camera) return &p0->position;
    return CameraView != nullptr ? &CameraView->position : nullptr;
}

float DistanceSq(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Frees the block only when flag and pointer agree, then drops both, so a second call on the same
// record finds nothing to free.
void ReleaseOverride(SetStatusEntry& e) {
    if ((e.flags & kSetStatusOverride) != 0 && e.overrideBlock != nullptr) FreeMemory(e.overrideBlock);
    e.overrideBlock = nullptr;
    e.flags &= static_cast<uint16_t>(~kSetStatusOverride);
}

void SpawnRecord(MissionSetRecord& m, const Vec3& from) {
    SetStatusEntry& e = m.status;
    const MissionParamEntry& p = *m.params;
    // Only bit 0 of both bytes counts: a placement with state 1, 3 or 5 spawns while its mission's
    // bit is set, one with state 0 while it is clear. IsMissionObjectEnabled makes the same
    // comparison for objects already alive.
    if ((MissionBytes[p.mission] & 1) != (p.state & 1)) return;
    const ObjectList* list = MissionObjectListSelect[p.listSelector & 1];
    const int index = e.record->kind & kKindIndexMask;
    // The file check knows nothing of the list's length, so the kind is held against it here; a
    // kind beyond the end, or a missing list, just leaves the record unplaced.
    if (list == nullptr || index >= static_cast<int>(list->count)) return;
    const ObjectListEntry& kind = list->entries[index];
    if (kind.main == nullptr) return;
    float range = kMissionSpawnRangeSq;
    // The kind's flags choose the distance rule. Its own range replaces the default and wins over
    // the no-range flag; kSpawnFirstPassFree skips the distance test yet still hands the chosen
    // range to PlaceSetTask. Ranges are squared, as DistanceSq takes no root.
    bool test = (kind.spawnFlags & kSpawnFirstPassFree) == 0;
    if (kind.spawnFlags & kSpawnOwnRange) {
        range = kind.range;
    } else if (kind.spawnFlags & kSpawnNoRangeTest) {
        range = -kRangeOutMarginSq;
        test = false;
    }
    if (test) {
        const bool override = (e.flags & kSetStatusOverride) != 0 && e.overrideBlock != nullptr;
        const Vec3& at = override ? e.overrideBlock->position : e.record->position;
        // An object exactly at the range does not spawn, and written this way a distance that is
        // not a number is turned away too.
        if (!(DistanceSq(from, at) < range)) return;
    }
    Task* t = CreateTask(kind.createFlags, kind.taskLevel, kind.main);
    if (t == nullptr) return; // tried again next pass
    PlaceSetTask(&e, kind, t, range);
}

} // namespace

// On a refusal the output arrays may already hold some decoded entries, so callers must go by the
// return value or *count, which is set only after the last entry has passed.
bool ReadMissionSetFiles(MissionSetFile set, MissionParamFile params, SetFileEntry* records,
                         MissionParamEntry* entries, int32_t* count) {
    *count = 0;
    // Both header checks come before the size subtractions below, which are unsigned and would
    // wrap to a huge value for a shorter file.
    if (set.data == nullptr || set.size < kMissionFileHeaderSize) return Refuse("placement file shorter than its header");
    if (params.data == nullptr || params.size < kMissionFileHeaderSize)
        return Refuse("parameter file shorter than its header");
    // The count is little-endian and signed: bytes FF FF mean -1 and are refused rather than read
    // as 65535.
    const int32_t n = static_cast<int16_t>(set.data[0] | set.data[1] << 8);
    if (n < 0 || n > kMissionSetRecordCount) return Refuse("placement count out of range");
    if ((set.size - kMissionFileHeaderSize) / kSetFileRecordSize < static_cast<uint32_t>(n))
        return Refuse("placement file shorter than its count");
    // Dividing the size avoids a product that could overflow. A 92-byte parameter file has room
    // for (92 - 32) / 12 = 5 records, so six placements are refused.
    if ((params.size - kMissionFileHeaderSize) / kMissionParamRecordSize < static_cast<uint32_t>(n))
        return Refuse("parameter file shorter than the placements");
    for (int32_t i = 0; i < n; ++i) {
        ReadSetFileEntry(set.data + kMissionFileHeaderSize + i * kSetFileRecordSize, &records[i]);
        if (records[i].kind & ~kKindIndexMask) return Refuse("placement kind with clip bits");
        const uint8_t* q = params.data + kMissionFileHeaderSize + i * kMissionParamRecordSize;
        MissionParamEntry& e = entries[i];
        e.mission = q[0];
        e.state = q[1];
        e.listSelector = q[2];
        e.reappearDelay = q[3];
        std::memcpy(e.argument, q + 4, 4);
        std::memcpy(e.link, q + 8, 2);
        e.switchOffset = q[10];
        e.unused = q[11];
        // SpawnRecord and IsMissionObjectEnabled index MissionBytes with this number without a
        // test of their own, so this check keeps them inside the table.
        if (e.mission >= kMissionCount) return Refuse("mission number out of range");
        if (e.listSelector > 1) return Refuse("object-list selector out of range");
    }
    *count = n;
    return true;
}

void LoadMissionSet() {
    int32_t level = CurrentLevel;
    const int32_t act = CurrentAct;
    ClearMissionSetRecords();
    // In the garden levels the next stage picks the file set: 4, 5 and 6 give the first, second
    // and third garden level, and -1 keeps the current level. With any other value the load ends
    // here, the table already empty.
    if (level >= Level::GardenFirst) {
        const int32_t next = AL_GetNextStage();
        if (next == 4 || next == 5 || next == 6) {
            level = Level::GardenFirst + (next - 4);
        } else if (next != -1) {
            return;
        }
    }
    // Where this is null, SpawnRecord passes over placements with selector 0, while those with
    // selector 1 can still spawn.
    MissionObjectListSelect[0] = level < kLevelCount && act >= 0 && act < kActCount ? ObjectListTable[level * kActCount + act]
                                                                        : nullptr;
    MissionObjectListSelect[1] = &MissionObjectList;
    // Comes before the placement files, whose absence ends the function, so an act without
    // placements still gets its camera file.
    LoadMissionCamera(level, act);

    const char* code = GetCharacterFileCode();
    char name[32];
    void* set = nullptr;
    void* params = nullptr;
    uint32_t setSize = 0, paramSize = 0;
    std::snprintf(name, sizeof name, "SetMi%02d%02d%s.bin", level, act, code);
    if (LoadFileWithMalloc(name, &set, &setSize) != 0) return;
    std::snprintf(name, sizeof name, "PrmMi%02d%02d%s.bin", level, act, code);
    if (LoadFileWithMalloc(name, &params, &paramSize) != 0) {
        // The placement image is already loaded at this point and has to be released on this way
        // out as well.
        kvFree(set);
        return;
    }
    InstallMissionSet({static_cast<const uint8_t*>(set), setSize}, {static_cast<const uint8_t*>(params), paramSize});
    // The records keep decoded copies; the images go at once.
    kvFree(params);
    kvFree(set);
}

// The old records are cleared before reading, because they and their live tasks lead into the very
// arrays that ReadMissionSetFiles overwrites.
bool InstallMissionSet(MissionSetFile set, MissionParamFile params) {
    ClearMissionSetRecords();
    int32_t n = 0;
    if (!ReadMissionSetFiles(set, params, MissionPlacements, MissionParams, &n)) return false;
    for (int32_t i = 0; i < n; ++i) {
        MissionSetRecord& m = MissionSetRecords[i];
        m.status = {};
        m.status.flags = kSetStatusLoaded;
        m.status.record = &MissionPlacements[i];
        m.params = &MissionParams[i];
    }
    // Set last; the spawner and KillMissionObjects go no further than this count.
    MissionSetRecordCount = static_cast<int16_t>(n);
    return true;
}

void ReloadMissionSet() {
    LoadMissionSet();
    ClearMissionTimer();
}

void FreeMissionSet() {
    ClearMissionSetRecords();
    FreeMissionCamera();
}

void ClearMissionSetRecords() {
    for (MissionSetRecord& m : MissionSetRecords) {
        // Only a task that still names this record is ours: after a pool
        // rebuild the slot may hold another task.
        Task* t = m.status.task;
        // Both links are cut before DestroyTask, so whatever runs during the destruction cannot
        // reach the record through the task.
        if ((m.status.flags & kSetStatusAlive) && t != nullptr && IsTaskLive(t) && t->status == &m.status) {
            m.status.task = nullptr;
            t->status = nullptr;
            DestroyTask(t);
        }
        ReleaseOverride(m.status);
        // Wiping the record also loses its override pointer, so ReleaseOverride has to come first.
        m = {};
    }
    MissionSetRecordCount = 0;
}

void LoadMissionCamera(int32_t level, int32_t act) {
    char name[32];
    // Level and act share one four-digit field: level 3, act 2 gives "CamMi0302" followed by the
    // character code.
    std::snprintf(name, sizeof name, "CamMi%04d%s.bin", level * 100 + act, GetCharacterFileCode());
    void* file = nullptr;
    uint32_t size = 0;
    if (LoadFileWithMalloc(name, &file, &size) != 0) return; // the stage's own zones stay
    if (!SetMissionCameraFile(static_cast<const uint8_t*>(file), size, MissionBytes))
        std::fprintf(stderr, "%s: refused\n", name);
    kvFree(file);
}

void FreeMissionCamera() { SetMissionCameraFile(nullptr, 0, nullptr); }

void SpawnMissionObjects() {
    const Vec3* from = MissionReferencePoint();
    if (from == nullptr) return;
    for (int i = 0; i < MissionSetRecordCount; ++i) {
        MissionSetRecord& m = MissionSetRecords[i];
        const uint16_t f = m.status.flags;
        // A record whose alive bit is still set is passed over even when its task pointer is null.
        // That is why MissionItemCollected resets the flags of items that are to come back.
        if (!(f & kSetStatusLoaded) || (f & kSetStatusAlive) || m.params == nullptr || m.status.record == nullptr)
            continue;
        SpawnRecord(m, *from);
    }
}

// Addresses are compared as integers because the pointer may belong to any object, and C++ gives
// no dependable order for unrelated pointers. The whole table counts, not just the records in use.
int32_t IsMissionSetRecord(const void* pointer) {
    const auto p = reinterpret_cast<uintptr_t>(pointer);
    const auto first = reinterpret_cast<uintptr_t>(&MissionSetRecords[0]);
    const auto end = reinterpret_cast<uintptr_t>(&MissionSetRecords[kMissionSetRecordCount]);
    return p >= first && p < end ? 1 : 0;
}

// The byte offset divided by the record size gives the index; the address is then compared again,
// so a pointer into the middle of a record is not accepted. Empty records have no parameters and
// give null.
MissionSetRecord* GetMissionSetRecord(const Task* task) {
    if (task == nullptr || !IsMissionSetRecord(task->status)) return nullptr;
    const auto offset = reinterpret_cast<uintptr_t>(task->status) - reinterpret_cast<uintptr_t>(&MissionSetRecords[0]);
    MissionSetRecord& m = MissionSetRecords[offset / sizeof(MissionSetRecord)];
    return &m.status == task->status && m.params != nullptr ? &m : nullptr;
}

const MissionParamEntry* GetMissionParams(const SetStatusEntry* status) {
    if (!IsMissionSetRecord(status)) return nullptr;
    const auto offset = reinterpret_cast<uintptr_t>(status) - reinterpret_cast<uintptr_t>(&MissionSetRecords[0]);
    const MissionSetRecord& record = MissionSetRecords[offset / sizeof(MissionSetRecord)];
    // Only the record's own status leads to its parameters.
    return &record.status == status ? record.params : nullptr;
}

// Tasks that were not placed from a mission record count as enabled, so shared object code can ask
// this for any task.
int32_t IsMissionObjectEnabled(const Task* task) {
    const MissionSetRecord* m = GetMissionSetRecord(task);
    if (m == nullptr) return 1;
    return (MissionBytes[m->params->mission] & 1) == (m->params->state & 1) ? 1 : 0;
}

int32_t IsMissionObjectReady(const Task* task) {
    MissionSetRecord* m = GetMissionSetRecord(task);
    if (m == nullptr) return 1;
    const MissionParamEntry& p = *m->params;
    if (p.state == kMissionStateWaitsSwitch && !GetSwitchFlag(kMissionSwitchBase + p.switchOffset)) return 0;
    // A placement that waits for a link but names none is let through. The linked record must be
    // loaded as well as carry the link bit, which KillMissionObjects takes away again.
    if (p.state == kMissionStateWaitsLink && LinkIndex(p) != kMissionLinkNone) {
        const SetStatusEntry* linked = LinkedStatus(LinkIndex(p));
        const uint16_t need = kSetStatusLoaded | kMissionRecordLinkState;
        if (linked == nullptr || (linked->flags & need) != need) return 0;
    }
    // The delay counts polls, not time: with userByte at 3, three calls return 0 and the fourth
    // returns 1. Polls stopped by the switch or link gate above do not count down.
    if (p.reappearDelay == 0 || m->status.userByte == 0) return 1;
    --m->status.userByte;
    return 0;
}

// Null covers a missing link, an index outside its table and a linked placement that has no task
// at the moment, so callers must test the result each time.
Task* GetPlacedTask(const Task*, uint16_t index) {
    const SetStatusEntry* s = LinkedStatus(index);
    return s != nullptr ? s->task : nullptr;
}

int32_t IsWithinSquaredRange(const Vec3* a, const Vec3* b, float r2) { return DistanceSq(*a, *b) < r2 ? 1 : 0; }
