/*
 * Turns the act's placement records into live objects. The manager task fills the status table in
 * mode 0, makes a spawn pass on each run in mode 1, and in mode 2 spends four runs swapping the
 * table for another act's. Flags in each entry carry the state between these steps: loaded entries
 * may spawn, and alive ones already have a task. Tasks point back at their entries, so an entry
 * may move only if its task is pointed at the new slot.
 */
#include "objects/set_manager.h"

#include "characters/gub/fishing/fishing_state.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>
#include <cstring>
#include <vector>

#include "core/heap.h"
#include "core/ids.h"
#include "core/load/files.h"
#include "core/settings.h"
#include "core/frame.h"
#include "frontend/act_file_maps.h"
#include "host/trace.h"
#include "objects/common/balloon.h"
#include "objects/common/goal_capsule.h"
#include "objects/common/grass.h"
#include "objects/common/invisible_colliders.h"
#include "objects/common/iron_balls.h"
#include "objects/common/item_boxes.h"
#include "objects/common/jump_panels.h"
#include "objects/common/rings.h"
#include "objects/common/rockets.h"
#include "objects/common/save_point.h"
#include "objects/common/spikes.h"
#include "objects/common/springs.h"
#include "objects/common/switches.h"
#include "platform/sound/music.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"

// ---- set-manager state ----

SetStatusEntry SetStatusTable[kSetStatusCapacity];
int16_t SetStatusCount;
const ObjectList* CurrentObjectList;
const SetFile* ActSetFiles[kSetManagerActSlots];
int8_t SetManagerLevel, SetManagerAct;
const SetFile* CurrentSetFile;
const SetFileEntry* CurrentSetRecords;
uint32_t SetActChangeRequest;
// Cleared when the manager starts and set after its first spawn pass. An act change leaves it set,
// so kinds that are free on the first pass are range tested there.
static uint32_t SetFirstPassDone;

namespace {

// The heap rebuild count under which the table's override blocks were taken.
uint32_t SetTableHeapGeneration = 0;

// Numbered placements: the standing item boxes of one hub act.
constexpr uint32_t kNumberedPlacementKey = (29u << 16) | (5u << 8) | 5u;
// Numbers run from 1 to 7 and, less one, index the character's row of flags. Further matching
// placements keep user byte 0.
constexpr int kNumberedPlacementMax = 7;

const ObjectList* ListFor(int level, int act) {
    const int i = level * kActCount + act;
    if (level < 0 || level >= kLevelCount || act < 0 || act >= kActCount) return nullptr;
    return ObjectListTable[i];
}

void SelectActFile(int act) {
    // An act outside the six slots, or a slot without a file, leaves both pointers null, and
    // building entries then adds nothing.
    CurrentSetFile = act >= 0 && act < kSetManagerActSlots ? ActSetFiles[act] : nullptr;
    CurrentSetRecords = CurrentSetFile != nullptr ? CurrentSetFile->records : nullptr;
}

void ReleaseOverride(SetStatusEntry& e) {
    // The flag marks ownership: a block is freed only while it is set. Clearing pointer and flag
    // together makes a second call harmless.
    if ((e.flags & kSetStatusOverride) != 0) FreeMemory(e.overrideBlock);
    e.overrideBlock = nullptr;
    e.flags &= static_cast<uint16_t>(~kSetStatusOverride);
}

bool PassesClipClass(uint16_t kind) {
    // Bits 12 to 14 of the kind hold the class and the low 12 bits the list index. Kind 0x1005 is
    // index 5 in class 1, placed only at clip level 0; classes from 2 up are also placed at level
    // 1.
    const uint32_t cls = (kind >> 12) & 7;
    const int32_t clip = GetClipLevelSetting();
    if (cls == 0) return true;
    if (cls == 1) return clip == 0;
    return clip < 2;
}

// Player 0's position, or the camera's; null with neither.
const Vec3* SpawnCentre(bool cameraFirst) {
    TaskWork* p0 = PlayerTaskWorks[0];
    if (p0 != nullptr && !cameraFirst) return &p0->position;
    // A camera-first call does not fall back to player 0: without a camera it gives null and the
    // caller skips the pass.
    if (CameraView != nullptr) return &CameraView->position;
    return nullptr;
}

// Walks the table once and creates a task for each loaded entry that has none, passes the clip
// class and lies in range. A null second point means only the centre is tested.
void SpawnPass(const Vec3* centre, const Vec3* second) {
    const ObjectList* list = CurrentObjectList;
    if (list == nullptr) return;
    const auto listCount = static_cast<int16_t>(list->count);
    for (int i = 0; i < SetStatusCount; ++i) {
        SetStatusEntry& e = SetStatusTable[i];
        // The alive flag stops a record from being created twice while its object exists.
        if ((e.flags & kSetStatusLoaded) == 0 || (e.flags & kSetStatusAlive) != 0 || e.record == nullptr) continue;
        const int index = e.record->kind & 0x0FFF;
        // A set file may name a kind beyond the end of this act's list; such a record is passed
        // over.
        if (index >= listCount) continue;
        if (!PassesClipClass(e.record->kind)) continue;
        const ObjectListEntry& kind = list->entries[index];
        if (kind.main == nullptr) continue;
        float range = kDefaultSpawnRangeSq;
        bool test = true;
        if ((kind.spawnFlags & kSpawnOwnRange) != 0) {
            range = kind.range;
        } else if ((kind.spawnFlags & kSpawnNoRangeTest) != 0) {
            // The negative range cancels the margin added in PlaceSetTask: -100 + 100 stores 0,
            // which the range-out test reads as never out.
            range = -kRangeOutMarginSq;
            test = false;
        }
        // On the first pass these kinds appear at any distance, but they keep their normal range,
        // so the range-out test can still remove them.
        if (test && (kind.spawnFlags & kSpawnFirstPassFree) != 0 && SetFirstPassDone == 0) test = false;
        if (test) {
            const bool override = (e.flags & kSetStatusOverride) != 0 && e.overrideBlock != nullptr;
            // An object with a pending override is looked for where it will appear, not where its
            // record first put it.
            const Vec3& p = override ? e.overrideBlock->position : e.record->position;
            const int32_t in = second != nullptr ? IsInSpawnRangeOfPair(centre, second, p.x, p.y, p.z, range)
                                                 : IsInSpawnRange(centre, p.x, p.y, p.z, range);
            if (!in) continue;
        }
        Task* t = CreateTask(kind.createFlags, kind.taskLevel, kind.main);
        if (t == nullptr) continue; // tried again next pass
        PlaceSetTask(&e, kind, t, range);
    }
}

} // namespace

void PlaceSetTask(SetStatusEntry* e, const ObjectListEntry& kind, Task* t, float range) {
    // "<frame> spawn <kind>": which placed kinds a scripted run met.
    if (host::trace::enabled() && kind.name != nullptr) {
        // Trailing spaces are trimmed from the name so that they do not reach the trace.
        std::string_view name = kind.name;
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        host::trace::event("spawn", name);
    }
    // The count is one byte and wraps from 255 to 0.
    e->spawnCount = static_cast<uint8_t>(e->spawnCount + 1);
    e->flags |= kSetStatusAlive;
    t->status = e;
    if (TaskWork* tw = t->work) {
        if ((e->flags & kSetStatusOverride) != 0 && e->overrideBlock != nullptr) {
            const SetOverrideBlock& b = *e->overrideBlock;
            tw->rotation = {b.rotation[0], b.rotation[1], b.rotation[2]};
            tw->position = b.position;
            tw->scale = b.scale;
            // An override serves one spawn. If the object is created again later, it starts from
            // the record's pose.
            ReleaseOverride(*e);
        } else {
            const SetFileEntry& r = *e->record;
            tw->position = r.position;
            tw->rotation = {r.rotation[0], r.rotation[1], r.rotation[2]};
            tw->scale = r.parameters;
        }
        tw->objectWord = kind.word;
    }
    e->task = t;
    // The margin keeps an object on the edge from being killed as soon as it appears. With the
    // default, it spawns within 160000 and goes out beyond 160100, both squared.
    e->rangeSq = range + kRangeOutMarginSq;
}

void ReleaseTaskSetStatus(SetStatusEntry* status) {
    status->task = nullptr;
    // The loaded flag stays as it was, so a record that still has it can spawn again when someone
    // comes near.
    status->flags &= static_cast<uint16_t>(~kSetStatusAlive);
}

// ---- set files ----

void ForgetSetFiles() {
    ForgetSetFileSlots();
    std::fill(std::begin(ActSetFiles), std::end(ActSetFiles), nullptr);
    CurrentSetFile = nullptr;
    CurrentSetRecords = nullptr;
    // Entries still in the table would point into the released records.
    for (SetStatusEntry& e : SetStatusTable) {
        // The whole array is swept, not just the used part. Clearing loaded as well keeps the
        // spawn pass away from these entries.
        e.record = nullptr;
        e.flags &= static_cast<uint16_t>(~kSetStatusLoaded);
    }
}

void MapActSetFiles(uint32_t level) {
    ReadSetFileSlots();
    SetActSetFileSlots(level);
}

// ---- the manager task ----

void SetManagerTask(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr) return;
    switch (tw->mode) {
    case 0:
        CurrentSetFile = nullptr;
        CurrentSetRecords = nullptr;
        SetManagerAct = 0;
        SetManagerLevel = 0;
        SetActChangeRequest = 0;
        LoadSetListForAct();
        tw->mode = 1;
        SetFirstPassDone = 0;
        break;
    case 1:
        SpawnSetObjectsNear();
        if (SetActChangeRequest != 0) {
            // The step counter must be back at 0 before mode 2 starts, since the last change left
            // it past its final step.
            tw->subMode = 0;
            tw->mode = 2;
            // The request is cleared before the change begins, so one raised during the change
            // stays pending until mode 1 runs again.
            SetActChangeRequest = 0;
        }
        break;
    case 2:
        ChangeActSetList(task);
        break;
    default:
        break;
    }
}

void LoadSetListForAct() {
    SetManagerLevel = static_cast<int8_t>(CurrentLevel & 0xFF);
    SetManagerAct = static_cast<int8_t>(CurrentAct);
    SetStatusCount = 0;
    // Remembered so that ResetSetEntryFlags can tell whether override blocks still belong to the
    // current heap.
    SetTableHeapGeneration = GameHeapGeneration();
    for (int i = 0; i < kSetStatusUsable; ++i) {
        SetStatusEntry& e = SetStatusTable[i];
        e.spawnCount = 0;
        e.userByte = 0;
        e.flags = 0;
        e.record = nullptr;
        e.rangeSq = 0.0f;
        e.overrideBlock = nullptr;
    }
    // The level is stored signed; going through uint8_t keeps values above 127 from turning
    // negative in the lookup.
    CurrentObjectList = ListFor(static_cast<uint8_t>(SetManagerLevel), SetManagerAct);
    if (CurrentObjectList == nullptr) {
        DebugPrint("\nBad STAGE-ACT Number!\n\n");
        // Only the object list falls back to act 0. The set file below is still chosen by the act
        // that was asked for.
        CurrentObjectList = ListFor(static_cast<uint8_t>(SetManagerLevel), 0);
    }
    SelectActFile(SetManagerAct);
    BuildSetStatusEntries();
}

// Appends the file's records after the entries already in the table: none after a fresh load, or
// the persistent ones kept through an act change.
void BuildSetStatusEntries() {
    if (CurrentSetRecords == nullptr || CurrentSetFile == nullptr) return;
    // The file's count is limited before the cast to int, and the sum after it. With 30 kept
    // entries and 1000 records the total stops at 1023, so the last 7 records get no entry.
    const int n = std::min<int>(static_cast<int>(std::min<uint32_t>(CurrentSetFile->count, kSetStatusUsable)) +
                                    SetStatusCount, kSetStatusUsable);
    const uint32_t base = static_cast<uint32_t>(static_cast<uint8_t>(SetManagerLevel)) << 16 |
                          static_cast<uint32_t>(static_cast<uint8_t>(SetManagerAct)) << 8;
    int numbered = 0;
    const SetFileEntry* r = CurrentSetRecords;
    for (int i = SetStatusCount; i < n; ++i, ++r) {
        SetStatusEntry& e = SetStatusTable[i];
        e.flags |= kSetStatusLoaded;
        e.userByte = 0;
        e.record = r;
        e.spawnCount = 0;
        // Matches kind index 5 on level 29, act 5, ignoring the clip class bits. The third match
        // gets user byte 3 and reads flag element 2.
        if (base + (r->kind & 0x0FFF) == kNumberedPlacementKey && numbered < kNumberedPlacementMax) {
            ++numbered;
            e.userByte = static_cast<uint8_t>(numbered);
            // The flags are merged in, so loaded stays set. The check keeps an out-of-range
            // character from indexing past the table.
            if (CurrentCharacter < kCharacterCount) e.flags |= HubItemBoxFlags[CurrentCharacter][numbered - 1];
        }
    }
    SetStatusCount = static_cast<int16_t>(n);
}

void SpawnSetObjectsNear() {
    TaskWork* p1 = PlayerTaskWorks[1];
    // Player 1 is left out when absent, while a global stop flag is set, or when the second byte
    // of its object word is 2.
    const bool one = p1 == nullptr || GetGlobalStopFlags() != 0 || ((p1->objectWord >> 8) & 0xFF) == 2;
    if (one) {
        SpawnSetObjectsNearOne();
    } else {
        SpawnSetObjectsNearPair();
    }
    SetFirstPassDone = 1;
}

void SpawnSetObjectsNearPair() {
    const Vec3* centre = SpawnCentre(false);
    if (centre == nullptr) return;
    TaskWork* p1 = PlayerTaskWorks[1];
    SpawnPass(centre, p1 != nullptr ? &p1->position : nullptr);
}

void SpawnSetObjectsNearOne() {
    // The creature race and the fishing line watch from the camera.
    bool camera = CurrentLevel == Level::GardenRace || SetManagerLevel == Level::GardenRace;
    if (CurrentCharacter == Character::Gub && (GubFishingState() & kGubLineOut)) camera = true;
    const Vec3* centre = SpawnCentre(camera);
    if (centre == nullptr) return;
    SpawnPass(centre, nullptr);
}

int32_t IsInSpawnRange(const Vec3* point, float x, float y, float z, float rangeSq) {
    const float dx = point->x - x, dy = point->y - y, dz = point->z - z;
    // The edge counts as inside, and a negative range is never met.
    return dx * dx + dy * dy + dz * dz <= rangeSq ? 1 : 0;
}

int32_t IsInSpawnRangeOfPair(const Vec3* point, const Vec3* second, float x, float y, float z, float rangeSq) {
    if (IsInSpawnRange(point, x, y, z, rangeSq)) return 1;
    if (second == nullptr) return 0;
    // Player 1 brings up only what it stands next to; measured against the
    // other player instead, a partner beside player 0 would spawn the whole act.
    const float dx = x - second->x, dy = y - second->y, dz = z - second->z;
    return dx * dx + dy * dy + dz * dz < kPartnerSpawnRangeSq ? 1 : 0;
}

// ---- act changes ----

void ChangeActSetList(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->subMode) {
    case 0:
        // No fallback here: an act without a list places nothing.
        CurrentObjectList = ListFor(static_cast<uint8_t>(SetManagerLevel), SetManagerAct);
        SelectActFile(SetManagerAct);
        RetireSetObjects();
        break;
    case 1:
        break; // retired tasks die on their next run
    case 2:
        KeepPersistentSetObjects();
        break;
    default:
        // The last step returns to spawning and adds the new act's records behind the kept
        // entries.
        tw->mode = 1;
        BuildSetStatusEntries();
        break;
    }
    tw->subMode = static_cast<uint8_t>(tw->subMode + 1);
}

void RetireSetObjects() {
    constexpr uint16_t kDropped = kSetStatusLoaded | kSetStatusKeepOnRestart | kSetStatusCleared;
    for (int i = 0; i < SetStatusCount; ++i) {
        SetStatusEntry& e = SetStatusTable[i];
        if ((e.flags & kSetStatusPersistent) != 0) continue;
        ReleaseOverride(e);
        // Alive is left set on purpose: it goes when the task is really destroyed, through
        // ReleaseTaskSetStatus.
        e.flags &= static_cast<uint16_t>(~kDropped);
        if ((e.flags & kSetStatusAlive) != 0 && e.task != nullptr) e.task->exec = DestroyTask;
    }
}

// Packs the persistent entries at the front of the table and empties the rest. If only entries 2
// and 5 persist, they move to slots 0 and 1 and the count becomes 2.
void KeepPersistentSetObjects() {
    int write = 0;
    for (int i = 0; i < SetStatusCount; ++i) {
        // A copy is needed because write can equal i: the slot is cleared first and then filled
        // again from the copy.
        SetStatusEntry e = SetStatusTable[i];
        SetStatusEntry& old = SetStatusTable[i];
        if ((e.flags & kSetStatusPersistent) != 0 && e.task != nullptr) {
            // The mark lasts for one act change; an object that should outlive the next one has to
            // be marked again.
            e.flags &= static_cast<uint16_t>(~kSetStatusPersistent);
            old.flags = 0;
            old.record = nullptr;
            // Any override block now belongs to the moved copy, so the old slot drops the pointer
            // without freeing it.
            old.overrideBlock = nullptr;
            SetStatusTable[write] = e;
            // The task must follow its entry, or its later flag changes would land in another
            // record's slot.
            e.task->status = &SetStatusTable[write];
            ++write;
            continue;
        }
        ReleaseOverride(old);
        old.flags = 0;
        old.record = nullptr;
    }
    SetStatusCount = static_cast<int16_t>(write);
}

// Prepares the same records for a restart of the act, keeping the table and its record pointers.
void ResetSetEntryFlags() {
    if (CurrentSetRecords == nullptr || CurrentSetFile == nullptr) return;
    const int n = static_cast<int>(std::min<uint32_t>(SetStatusCount + CurrentSetFile->count, kSetStatusUsable));
    const bool sameHeap = SetTableHeapGeneration == GameHeapGeneration();
    SetTableHeapGeneration = GameHeapGeneration();
    for (int i = 0; i < n; ++i) {
        SetStatusEntry& e = SetStatusTable[i];
        // A kept entry is skipped whole, so its cleared flag and user byte survive the restart.
        if ((e.flags & kSetStatusKeepOnRestart) != 0) continue;
        // A lost life restarts on the same heap, so a pending block goes back
        // to it; after a rebuild the block is gone with the old heap.
        if (sameHeap) ReleaseOverride(e);
        e.overrideBlock = nullptr;
        // A plain assignment drops alive, cleared, persistent and no-range-out at once, which lets
        // the record spawn again.
        e.flags = kSetStatusLoaded;
        e.userByte = 0;
    }
}
