/*
 * Registering a task claims the first free slot of its kind and stores the entry's address in the
 * task's worldEntry; later lookups, links and commands start from that pointer through EntryOf. A
 * null owner marks a slot as free, and Counts follows registrations and removals, so both must
 * change together. The ground-cell half derives per-attribute cell lists from the current stage's
 * grid, so AL_BuildAreaCellLists has to run for a stage before random points can be drawn there.
 * The registry task spends one frame waiting, decides once whether the stage is a garden, and from
 * then on drives the parameter rotation.
 */
#include "garden/core/world_registry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/game_random.h"
#include "core/task.h"
#include "garden/core/main_task.h"
#include "garden/creature/emotions.h"
#include "garden/creature/mopi_task.h"
#include "garden/ui/debug_pages.h"

// The largest limit, 48, stays under the 64 slots a kind has in the table, so scans bounded by a
// limit stay inside it. The last kind has limit 0, which makes registration under it fail.
const int32_t WorldKindLimit[kWorldKindCount] = {32, 16, 10, 48, 10, 16, 32, 16, 16, 32, 0};

namespace {

GardenWorldEntry Entries[kWorldKindCount][kWorldSlotsPerKind];
int32_t Counts[kWorldKindCount];
// Runs from 0 to 255, so an id can't equal kWorldNoLink (0xFFFF).
uint16_t NextLinkId;
int32_t MopiUpdateSwitch;
Task* RegistryTask;
int32_t RotationFrame;
int32_t RotationSlot;

struct AreaList {
    uint32_t count;
    struct {
        uint32_t column, row;
    } cells[kGardenAreaListSize];
};
// Indexed by cell attribute; list 0 stays empty because AL_BuildAreaCellLists skips bare cells.
AreaList AreaLists[kGardenAreaCount];

// A null task and a task without an entry give the same null, which callers treat as not
// registered.
GardenWorldEntry* EntryOf(Task* task) { return task != nullptr ? task->worldEntry : nullptr; }

bool KindOk(int32_t kind) { return kind >= 0 && kind < kWorldKindCount; }

// Hands out the current id, then steps on; 255 is followed by 0, so ids repeat after 256 links.
// The link pointers, not the ids, decide who is linked to whom here.
uint16_t TakeLinkId() {
    const uint16_t id = NextLinkId;
    NextLinkId = static_cast<uint16_t>(NextLinkId + 1 >= 256 ? 0 : NextLinkId + 1);
    return id;
}

// Clears the whole entry and then restores its own coordinates, because AL_RemoveWorldEntry later
// finds the right counter through e->kind.
void ResetEntry(GardenWorldEntry& e, int32_t kind, int32_t slot) {
    e = GardenWorldEntry{};
    e.kind = static_cast<uint16_t>(kind);
    e.slot = static_cast<uint16_t>(slot);
    e.linkId = kWorldNoLink;
    e.spareLinkWord = 0xFFFF;
    e.spareWord = 0xFFFF;
}

// The gardens' ground-cell grids are our own: each garden is walkable ground
// (attribute 1) around its middle, with a band of attribute 9 outside it and
// bare cells (0) at the rim, in the counts the gardens are made with. Cells
// are ranked by their distance from the grid's middle, ties by index.
struct CellCounts {
    int32_t ones, nines;
};
// Ranks the 1600 cells from the middle outwards and deals attributes by rank. With counts {765,
// 161}, ranks 0-764 become 1, ranks 765-925 become 9 and the remaining 674 stay 0.
std::array<int32_t, kGardenCellGridSide * kGardenCellGridSide> MakeGrid(CellCounts counts) {
    constexpr int n = kGardenCellGridSide * kGardenCellGridSide;
    std::array<int32_t, n> order{};
    for (int i = 0; i < n; ++i) order[i] = i;
    auto distance = [](int i) {
        // The middle of a 40-cell side lies between cells 19 and 20, so offsets are doubled to
        // stay whole: 19 gives -1, 20 gives 1 and 39 gives 39. Comparing them needs no floating
        // point.
        const int dc = 2 * (i % kGardenCellGridSide) - (kGardenCellGridSide - 1);
        const int dr = 2 * (i / kGardenCellGridSide) - (kGardenCellGridSide - 1);
        return dc * dc + dr * dr;
    };
    // Many cells share a distance; the stable sort keeps those in index order, so the grid comes
    // out the same wherever it is built.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return distance(a) < distance(b); });
    std::array<int32_t, n> grid{};
    for (int k = 0; k < n; ++k) grid[order[k]] = k < counts.ones ? 1 : k < counts.ones + counts.nines ? 9 : 0;
    return grid;
}

const auto& Grids() {
    // Built on the first call and kept for the life of the program, so pointers into a grid stay
    // valid. The order follows the garden stages, starting at kStageGarden1.
    static const std::array<std::array<int32_t, kGardenCellGridSide * kGardenCellGridSide>, 3> grids = {
        MakeGrid({765, 161}), MakeGrid({576, 75}), MakeGrid({868, 242})};
    return grids;
}

void RegistryFree(Task*) {
    // Forgetting the task here keeps AL_CreateWorldRegistryTask from destroying one that is
    // already gone.
    RegistryTask = nullptr;
    AL_ResetWorldRegistry();
}

} // namespace

// ---- entries ----

void AL_ResetWorldRegistry() {
    // Covers the full 64 slots of a kind, beyond its limit as well. The tasks' own worldEntry
    // pointers are not touched, so a task registered earlier still points at its slot, now without
    // an owner.
    for (int32_t k = 0; k < kWorldKindCount; ++k) {
        Counts[k] = 0;
        for (int32_t s = 0; s < kWorldSlotsPerKind; ++s) ResetEntry(Entries[k][s], k, s);
    }
}

void AL_CreateWorldRegistryTask() {
    if (RegistryTask != nullptr) DestroyTask(RegistryTask);
    RegistryTask = CreateTask(kTaskWork, 2, AL_WorldRegistryExec);
    if (RegistryTask != nullptr) {
        RegistryTask->display = NullFunction; // the view capture is drawn by the screens that project
        RegistryTask->destructor = RegistryFree;
    }
    // Runs even when no task could be created: the table can then still be used, but nothing
    // drives the rotation.
    AL_ResetWorldRegistry();
    AL_BuildDebugPageTable();
    AL_ResetParamScheduler();
    AL_EnableMopiUpdate();
}

void AL_ResetParamScheduler() {
    // From zero, the first update comes on the third frame and goes to creature slot 0.
    RotationFrame = 0;
    RotationSlot = 0;
}

void AL_EnableMopiUpdate() { MopiUpdateSwitch = 1; }
void AL_DisableMopiUpdate() { MopiUpdateSwitch = 0; }
int32_t AL_IsMopiUpdateEnabled() { return MopiUpdateSwitch; }

// Returns 0 for a bad kind, a null task or a full kind. The task must not hold an entry yet: its
// worldEntry is overwritten, and the earlier slot would stay owned and counted.
int32_t AL_RegisterWorldEntry(int32_t kind, Task* task, uint16_t word, void* pointer) {
    if (!KindOk(kind) || task == nullptr) return 0;
    for (int32_t s = 0; s < WorldKindLimit[kind]; ++s) {
        GardenWorldEntry& e = Entries[kind][s];
        if (e.owner != nullptr) continue;
        // Just these three fields are written; the others keep what the last reset or removal left
        // in them.
        e.word = word;
        e.saved = pointer;
        e.owner = task;
        ++Counts[kind];
        task->worldEntry = &e;
        // Creatures and eggs use their slot number as palette bank, so a creature in slot 3 gets
        // bank 3. The limits of 32 and 16 fit the 8-bit bank.
        if ((kind == kWorldKindCreature || kind == kWorldKindEgg) && task->work != nullptr)
            AL_SetPaletteBank(task->work, static_cast<uint8_t>(s));
        return 1;
    }
    return 0;
}

int32_t AL_RegisterWorldEntrySimple(int32_t kind, Task* task, uint16_t word) {
    return AL_RegisterWorldEntry(kind, task, word, nullptr);
}

// Succeeds for a task without an entry too, so a second removal does no harm.
int32_t AL_RemoveWorldEntry(Task* task) {
    GardenWorldEntry* e = EntryOf(task);
    if (e == nullptr) return 1;
    // Must come before the fields are cleared, since the partner is reached through e->link.
    AL_UnlinkWorldEntry(task);
    // After a registry reset the slot may be free or belong to another task. The stale task then
    // gives up just its pointer, and the count isn't lowered for an entry it no longer owns.
    if (e->owner == task) {
        e->word = 0;
        e->flags = 0;
        e->command = 0;
        e->spareWord = 0xFFFF;
        e->spareLong = 0;
        e->owner = nullptr;
        e->link = nullptr;
        e->saved = nullptr;
        e->linkId = kWorldNoLink;
        --Counts[e->kind];
    }
    task->worldEntry = nullptr;
    return 1;
}

int32_t AL_GetWorldKind(Task* task) {
    const GardenWorldEntry* e = EntryOf(task);
    // -1 stands for no entry because 0 is the creature kind.
    return e != nullptr ? e->kind : -1;
}

int32_t AL_GetWorldEntryCount(int32_t kind) { return KindOk(kind) ? Counts[kind] : 0; }

Task* AL_GetWorldEntryByIndex(int32_t kind, int32_t slot) {
    if (!KindOk(kind) || slot < 0 || slot >= WorldKindLimit[kind]) return nullptr;
    // Addresses the slot itself, so a free slot gives null, whereas AL_GetWorldEntry counts used
    // slots.
    return Entries[kind][slot].owner;
}

// The n-th used slot, scanning only as many slots as the kind holds
// entries: a gap below the count hides the entries above it.
GardenWorldEntry* AL_GetWorldEntryRaw(int32_t kind, int32_t n) {
    if (!KindOk(kind) || n < 0 || n >= WorldKindLimit[kind] || Counts[kind] == 0) return nullptr;
    int32_t met = 0;
    // With entries in slots 0, 1 and 4 the count is 3 and slots 0-2 are scanned: n = 1 finds slot
    // 1, while n = 2 gives null.
    for (int32_t s = 0; s < Counts[kind] && s < kWorldSlotsPerKind; ++s) {
        GardenWorldEntry& e = Entries[kind][s];
        if (e.owner == nullptr) continue;
        if (met == n) return &e;
        ++met;
    }
    return nullptr;
}

Task* AL_GetWorldEntry(int32_t kind, int32_t n) {
    GardenWorldEntry* e = AL_GetWorldEntryRaw(kind, n);
    return e != nullptr ? e->owner : nullptr;
}

int32_t AL_SetWorldTakenFlag(GardenWorldEntry* entry) {
    if (entry == nullptr) return 0;
    // Leaves the other bits alone. Unlinking, clearing the link or removing the entry zeroes the
    // whole word and so ends the taken state too.
    entry->flags |= kWorldTakenFlag;
    return 1;
}
int32_t AL_ClearWorldTakenFlag(GardenWorldEntry* entry) {
    if (entry == nullptr) return 0;
    entry->flags &= static_cast<uint16_t>(~kWorldTakenFlag);
    return 1;
}
int32_t AL_IsWorldTakenFlag(Task* task) {
    const GardenWorldEntry* e = EntryOf(task);
    return e != nullptr && (e->flags & kWorldTakenFlag) ? 1 : 0;
}

int32_t AL_SetWorldHoldDistance(Task* task, float value) {
    GardenWorldEntry* e = EntryOf(task);
    if (e == nullptr) return 0;
    e->holdDistance = value;
    return 1;
}
int32_t AL_SetWorldHoldDrop(Task* task, float value) {
    GardenWorldEntry* e = EntryOf(task);
    if (e == nullptr) return 0;
    e->holdDrop = value;
    return 1;
}

// Watching is one-sided and separate from the link. The entry is stored, not the task, so
// AL_GetWorldTargetTask reports whoever owns that slot when asked, or null once it is free.
int32_t AL_SetWorldTarget(Task* task, Task* other) {
    GardenWorldEntry* e = EntryOf(task);
    GardenWorldEntry* o = EntryOf(other);
    if (e == nullptr || o == nullptr) return 0;
    e->watched = o;
    return 1;
}

Task* AL_GetWorldTargetTask(Task* task) {
    const GardenWorldEntry* e = EntryOf(task);
    return e != nullptr && e->watched != nullptr ? e->watched->owner : nullptr;
}

// Both sides point at each other and share one id. A former partner of either side keeps its own
// pointer, but AL_GetMutualLink no longer accepts it because nothing points back.
int32_t AL_LinkWorldEntries(Task* task, Task* other) {
    GardenWorldEntry* e = EntryOf(task);
    GardenWorldEntry* o = EntryOf(other);
    if (e == nullptr || o == nullptr) return 0;
    const uint16_t id = TakeLinkId();
    e->link = o;
    o->link = e;
    e->linkId = id;
    o->linkId = id;
    return 1;
}

// The other side is left unchanged, so commands don't get through unless it already links back.
int32_t AL_LinkWorldEntryOneWay(Task* task, Task* other) {
    GardenWorldEntry* e = EntryOf(task);
    GardenWorldEntry* o = EntryOf(other);
    if (e == nullptr || o == nullptr) return 0;
    e->link = o;
    e->linkId = TakeLinkId();
    return 1;
}

GardenWorldEntry* AL_GetWorldLink(Task* task) {
    const GardenWorldEntry* e = EntryOf(task);
    return e != nullptr ? e->link : nullptr;
}

// An unlinked or unregistered other counts as available (0). A task without an entry gets 1 for a
// linked other, since its null entry can't match the link.
int32_t AL_IsLinkedElsewhere(Task* task, Task* other) {
    const GardenWorldEntry* o = EntryOf(other);
    if (o == nullptr || o->link == nullptr) return 0;
    return o->link != EntryOf(task) ? 1 : 0;
}

GardenWorldEntry* AL_GetMutualLink(Task* task) {
    GardenWorldEntry* e = EntryOf(task);
    if (e == nullptr || e->link == nullptr) return nullptr;
    return e->link->link == e ? e->link : nullptr;
}

GardenWorldEntry* AL_GetMutualLinkOfKind(Task* task, int32_t kind) {
    GardenWorldEntry* m = AL_GetMutualLink(task);
    return m != nullptr && m->kind == kind ? m : nullptr;
}

int32_t AL_UnlinkWorldEntry(Task* task) {
    GardenWorldEntry* e = EntryOf(task);
    if (e == nullptr) return 1;
    GardenWorldEntry* partner = e->link;
    if (partner != nullptr) {
        // A partner that has meanwhile linked to a third entry keeps that link and its flags.
        if (partner->link == e) {
            partner->flags = 0;
            partner->link = nullptr;
        }
        partner->linkId = kWorldNoLink;
    }
    e->flags = 0;
    e->link = nullptr;
    e->linkId = kWorldNoLink;
    return 1;
}

// Drops this side alone, unlike AL_UnlinkWorldEntry; the partner goes on pointing here.
int32_t AL_ClearWorldLink(Task* task) {
    GardenWorldEntry* e = EntryOf(task);
    if (e == nullptr) return 0;
    e->flags = 0;
    e->link = nullptr;
    e->linkId = kWorldNoLink;
    return 1;
}

// The command goes to a mutual partner and is held in a single word, so a second one sent before
// it is taken replaces the first.
int32_t AL_SendWorldCommand(Task* task, uint16_t word) {
    GardenWorldEntry* m = AL_GetMutualLink(task);
    if (m == nullptr) return 0;
    m->command = word;
    return 1;
}

uint16_t AL_TakeWorldCommand(Task* task) {
    GardenWorldEntry* e = EntryOf(task);
    if (e == nullptr) return 0;
    const uint16_t word = e->command;
    // Reading empties the word, so a command is acted on once. 0 means no command and therefore
    // can't serve as one.
    e->command = 0;
    return word;
}

// ---- ground cells ----

const int32_t* AL_GetGardenCellGrid(int32_t stage) {
    if (!IsGardenProper(stage)) return nullptr;
    return Grids()[stage - kStageGarden1].data();
}

// The 40-cell grids are centred on the origin: size 10 spans -200 to 200, and size 20 spans -400
// to 400.
float AL_GetGardenCellSize(int32_t stage) { return stage == kStageGarden2 ? 20.0f : 10.0f; }

void AL_BuildAreaCellLists() {
    // Emptied before the stage is tested, so outside the gardens no cells of an earlier stage
    // remain.
    for (AreaList& list : AreaLists) list.count = 0;
    const int32_t* grid = AL_GetGardenCellGrid(AL_GetCurrentStage());
    if (grid == nullptr) return;
    for (uint32_t row = 0; row < kGardenCellGridSide; ++row) {
        for (uint32_t column = 0; column < kGardenCellGridSide; ++column) {
            const int32_t a = grid[row * kGardenCellGridSide + column];
            if (a < 1 || a > 15) continue;
            AreaList& list = AreaLists[a];
            // The largest single count among the grids is 868, which fits the 1024 places.
            if (list.count >= kGardenAreaListSize) continue;
            list.cells[list.count++] = {column, row};
        }
    }
}

int32_t AL_GetAreaCellCount(int32_t attribute) {
    return attribute >= 0 && attribute < kGardenAreaCount ? static_cast<int32_t>(AreaLists[attribute].count) : 0;
}

// Picks a listed cell evenly, then a point within it. The lists date from the last build while the
// cell size follows the current stage, so the two must belong to the same stage. The height in out
// is left as it was.
int32_t AL_RandomPointInArea(int32_t attribute, Vec3* out) {
    const int32_t n = AL_GetAreaCellCount(attribute);
    if (n < 1 || out == nullptr) return 0;
    // With 765 cells the 0.00001 is smaller than a float can resolve at that size, so the clamp is
    // what keeps the index at 764 or below.
    const auto i = static_cast<int32_t>(Random01() * (static_cast<float>(n) - 0.00001f));
    const auto& cell = AreaLists[attribute].cells[std::clamp(i, 0, n - 1)];
    const float s = AL_GetGardenCellSize(AL_GetCurrentStage());
    // Drawn in separate statements so that x takes the first random number and z the second.
    const float r1 = Random01();
    const float r2 = Random01();
    // With size 10, column 20 and r1 = 0.5 give x = 5, and column 0 covers -200 to -190.
    out->x = (r1 + (static_cast<float>(cell.column) - 20.0f)) * s;
    out->z = (r2 + (static_cast<float>(cell.row) - 20.0f)) * s;
    return 1;
}

int32_t AL_GetGroundCellAttr(const Vec3* point) {
    const int32_t stage = AL_GetCurrentStage();
    const int32_t* grid = AL_GetGardenCellGrid(stage);
    if (grid == nullptr || point == nullptr) return 0;
    const float s = AL_GetGardenCellSize(stage);
    // The range is tested before the conversions below, because turning a float that doesn't fit
    // into an integer is undefined.
    const float half = 20.0f * s;
    // Not-a-number compares false both ways and is outside as well.
    if (!(point->x >= -half && point->x <= half && point->z >= -half && point->z <= half)) return 0;
    const int32_t column = static_cast<int32_t>(point->x / s) + 20;
    const int32_t row = static_cast<int32_t>(point->z / s) + 20;
    // A point exactly on the upper edge passes the range test but gives 20 + 20 = 40, one past the
    // last cell.
    if (column < 0 || column >= kGardenCellGridSide || row < 0 || row >= kGardenCellGridSide) return 0;
    return grid[row * kGardenCellGridSide + column];
}

// ---- the registry task ----

void AL_MopiParamRotation() {
    // One creature slot gets its turn every third frame, so a round of 32 slots takes 96 frames.
    // Empty slots use up their turn as well, which keeps a creature's interval the same however
    // many there are.
    if (++RotationFrame < 3) return;
    RotationFrame = 0;
    Task* creature = AL_GetWorldEntryByIndex(kWorldKindCreature, RotationSlot % 32);
    if (creature != nullptr) AL_UpdateMopiParams(creature);
    ++RotationSlot;
}

void AL_WorldRegistryExec(Task* task) {
    TaskWork* w = task->work;
    // The stage is looked at once, in mode 1. Mode 3, for stages that aren't gardens, falls to the
    // default and stays there, so entering a garden later needs a newly created registry task.
    switch (w->mode) {
    case 0:
        w->mode = 1;
        break;
    case 1:
        w->mode = IsGardenProper(AL_GetCurrentStage()) ? 2 : 3;
        break;
    case 2:
        AL_MopiParamRotation();
        break;
    default:
        break;
    }
    AL_ResetDisplayFlags();
}
