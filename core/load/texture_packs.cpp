/*
 * Loads texture packs into program lists and keeps track of the sets in use so that they can be
 * released together. LoadPvm puts a pack into one shared scratch list and copies the result to the
 * target, while lists without a pack name load from their own file names. Character sets and
 * groups are use-counted, so each load needs its release. Level and stage-object loads instead
 * record their lists in global arrays, which the release functions walk. A new load overwrites
 * those arrays without releasing, so the old lists have to be released first.
 */
#include "core/load/texture_packs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

#include "core/draw/drawing.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/message/fonts.h"
#include "host/os/files.h"
#include "host/trace.h"
#include "platform/kv/texture_formats.h"
#include "platform/kv/window.h"

TexPackServices TexPackHooks = {};

namespace {

// Program texture lists of the fixed sets; each takes the size of the pack
// loaded into it.
TexList g_characterLists[kCharacterTexSetCount][5];
TexList g_levelSetLists[7];
TexList g_levelSet2Lists[2];

TexPackTableEntry g_set0[] = {{"ZIBEX", &g_characterLists[0][0]}, {"ZIB_EFF", &g_characterLists[0][1]}, {nullptr, nullptr}};
TexPackTableEntry g_set1[] = {{"GRAXOL", &g_characterLists[1][0]}, {nullptr, nullptr}};
TexPackTableEntry g_set2[] = {{"FENNO", &g_characterLists[2][0]}, {nullptr, nullptr}};
TexPackTableEntry g_set3[] = {{"BRK_EFF", &g_characterLists[3][0]}, {"BRAKKLOD", &g_characterLists[3][1]}, {nullptr, nullptr}};
TexPackTableEntry g_set4[] = {{"OSSRA", &g_characterLists[4][0]}, {nullptr, nullptr}};
TexPackTableEntry g_set5[] = {{"RYN", &g_characterLists[5][0]}, {"RYN_EFF", &g_characterLists[5][1]}, {nullptr, nullptr}};
TexPackTableEntry g_set6[] = {{"Q702", &g_characterLists[6][0]},     {"Q702BEAM", &g_characterLists[6][1]},
                              {"Q702EFFECT", &g_characterLists[6][2]}, {"Q702TIME", &g_characterLists[6][3]},
                              {"Q702HIT", &g_characterLists[6][4]},  {nullptr, nullptr}};
TexPackTableEntry g_set7[] = {{"FISHING", &g_characterLists[7][0]}, {"GUB", &g_characterLists[7][1]},
                              {"GUB_KAERU", &g_characterLists[7][2]}, {nullptr, nullptr}};
TexPackTableEntry g_set8[] = {{"METALZIBEX", &g_characterLists[8][0]}, {nullptr, nullptr}};

// The seventh entry has a list but no pack name, so it loads from the list's own file names. A
// null list, not a null name, ends the table.
TexPackTableEntry g_levelSet01[] = {
    {"OBJ_REGULAR", &g_levelSetLists[0]}, {"EFF_REGULAR", &g_levelSetLists[1]}, {"CON_REGULAR", &g_levelSetLists[2]},
    {"HINT", &g_levelSetLists[3]},        {"EXTRA", &g_levelSetLists[4]},       {"EME_KIRAN", &g_levelSetLists[5]},
    {nullptr, &g_levelSetLists[6]},       {nullptr, nullptr}};
TexPackTableEntry g_levelSet2[] = {
    {"EFF_REGULAR", &g_levelSet2Lists[0]}, {"CON_REGULAR", &g_levelSet2Lists[1]}, {nullptr, nullptr}};

TexlistGroup* g_noGroups[] = {nullptr};

// Entry arrays of the program lists that name no textures of their own:
// such a list takes the size of the pack loaded into it.
std::map<const TexList*, std::vector<TexListEntry>> g_packSizedEntries;

// Gives a list without entries (or with entries sized here before) room
// for exactly the pack's textures; lists with their own entries keep them.
void sizeFromPack(TexList* list, uint32_t packCount) {
    auto found = g_packSizedEntries.find(list);
    // Being in the map is not enough: the list must still point at the vector kept here. A list
    // that was given other entries since then counts as having its own and is left as it is.
    const bool sizedHere = found != g_packSizedEntries.end() && list->entries == found->second.data();
    if (list->entries != nullptr && !sizedHere) return;
    // Map nodes stay in place when others are added, so the entries of lists sized earlier remain
    // valid. Assigning may move this vector's data, which is why the list is pointed at it again.
    std::vector<TexListEntry>& storage = g_packSizedEntries[list];
    storage.assign(packCount, TexListEntry{});
    list->entries = storage.data();
    list->count = packCount;
}

// The scratch list every pack goes through.
TexListEntry g_scratchEntries[kScratchPackListSize];
char g_scratchNames[kScratchPackListSize][28];
TexList g_scratchList;

uint32_t textLanguage() { return TextLanguage; }

// The pack under its language variant; exact, case-sensitive names.
const char* languagePackName(const char* name) {
    static const char* const kMopi[5] = {"MOPI_HYOUJI", "MOPI_HYOUJI_E", "MOPI_HYOUJI_F", "MOPI_HYOUJI_S", "MOPI_HYOUJI_G"};
    if (name == nullptr) return nullptr;
    const uint32_t lang = textLanguage();
    if (std::strcmp(name, "CON_REGULAR") == 0 && lang != 0) return "CON_REGULAR_E";
    if (std::strcmp(name, "OBJ_AL_RACE") == 0 && lang != 0) return "OBJ_AL_RACE_E";
    // The text language is the index, so 3 gives MOPI_HYOUJI_S. From 5 up the plain name is kept,
    // while the two packs above have a single variant for every nonzero language.
    if (std::strcmp(name, "MOPI_HYOUJI") == 0 && lang < 5) return kMopi[lang];
    return name;
}

// The name is passed apart from the entry so that a caller can put in a language variant. The list
// is not checked here; callers pass entries that have one.
void loadEntryAs(const TexPackTableEntry& e, const char* name) {
    if (name != nullptr) {
        LoadPvm(name, e.list);
    } else {
        LoadTexlistFiles(e.list);
    }
}

TexlistGroup* findGroup(int16_t id) {
    // Both the table pointer and its terminator may be null. With duplicate ids the first group
    // wins.
    for (TexlistGroup** g = TexlistGroupTable; g != nullptr && *g != nullptr; ++g) {
        if ((*g)->id == id) return *g;
    }
    return nullptr;
}

// Lists whose first texture never loaded are passed over on release.
bool firstTextureManaged(const TexList* list) {
    // Only the first texture is asked about, and count and entries are tested before it so that an
    // unfilled list is not indexed.
    return list != nullptr && list->count > 0 && list->entries && kvIsManagedTexture(list->entries[0].texture);
}

void setLoadingFrame() {
    LoadingFrameFlag = 1;
}

} // namespace

TexPackTableEntry* CharacterTexSetTable[kCharacterTexSetCount] = {g_set0, g_set1, g_set2, g_set3, g_set4,
                                                                   g_set5, g_set6, g_set7, g_set8};
uint8_t CharacterTexSetUseCount[kCharacterTexSetCount];
// Level sets 0 and 1 share one table and therefore the same lists.
static TexPackTableEntry* LevelTexSetTable[3] = {g_levelSet01, g_levelSet01, g_levelSet2};
TexPackTableEntry* StageObjectTexTable[kStageObjectLevelCount];
static TexPackTableEntry* StageObjectTexTableAlt29;  // Skarnhold outside once the key event flag is set
// Starts at an empty table, so group loads and releases return 0 until another table is put in.
TexlistGroup** TexlistGroupTable = g_noGroups;
static const TexNameReplacement TexNameReplacements[1] = {{0, "b32ascii", "b32ascii_j"}};

TexList* LevelFirstTexlist;
TexList* LevelTexlists[16];
TexList* StageObjectTexlists[kStageObjectSlotCount];
TexList* StageObjectExtraTexlists[64];

void EndIfTextureUnhandled() {
    if (kvTextureFormatUnhandled()) {
        kvClearTextureStatus();
        kvExitProgram("a texture format the library does not handle");
    }
}

// Accepts a name with or without its extension: "ZIBEX" is tried as SYSTEM\ZIBEX, then as
// SYSTEM\ZIBEX.PVM. The path serves only to test for the file; the library gets the name as
// passed. A null name or a missing file gives -1, though the loading flag is already raised by
// then.
int32_t LoadPvmFile(const char* name, TexList* list) {
    setLoadingFrame();
    if (name == nullptr) return -1;
    char path[300];
    std::snprintf(path, sizeof path, "SYSTEM\\%s", name);
    bool found = host::os::fileExists(path);
    if (!found) {
        std::snprintf(path, sizeof path, "SYSTEM\\%s.PVM", name);
        found = host::os::fileExists(path);
    }
    if (!found) return -1;
    host::trace::event("load", name);
    return kvLoadPvmFile(name, list);
}

void LoadPvm(const char* name, TexList* list) {
    if (list == nullptr) return;
    // The scratch list is shared by all packs, so it is rebuilt and its attributes and textures
    // are cleared before each load. Otherwise entries of the previous pack could be copied into
    // this list.
    kvBuildTexlistFromNames(&g_scratchList, g_scratchEntries, g_scratchNames, kScratchPackListSize);
    g_scratchList.count = kScratchPackListSize;
    for (TexListEntry& e : g_scratchEntries) {
        e.attributes = 0;
        e.texture = nullptr;
    }
    const int32_t r = LoadPvmFile(name, &g_scratchList);
    EndIfTextureUnhandled();
    // A failed load returns before the target is touched, so the list keeps what it held. The
    // format check comes first and ends the program whatever the result was.
    if (r == -1) return;
    sizeFromPack(list, g_scratchList.count);
    if (list->entries == nullptr) return;
    // The list takes the pack's textures up to its own count; entries the
    // pack does not reach are cleared rather than left with another pack's.
    const uint32_t n = std::min(list->count, g_scratchList.count);
    // With a list of 5 and a pack of 3, entries 0 to 2 are filled and 3 and 4 are cleared; a pack
    // of 8 gives only its first 5. Names are not written, so a list that names its entries can
    // still be searched by ShareTexturesByName.
    for (uint32_t i = 0; i < list->count; ++i) {
        list->entries[i].attributes = i < n ? g_scratchEntries[i].attributes : 0;
        list->entries[i].texture = i < n ? g_scratchEntries[i].texture : nullptr;
    }
}

// Loads straight into the caller's list: this path has no scratch copy, file test, format check or
// loading flag, and it does not size the list.
void LoadPvmMEM2(const char* name, TexList* list) {
    kvLoadPvmFile(name, list);
}

int32_t LoadTexlist(TexList* list) {
    setLoadingFrame();
    const int32_t r = kvLoadTexlist(list);
    EndIfTextureUnhandled();
    return r;
}

// Swaps in the file names of the current text language for the length of one load, then puts the
// old ones back. In language 0, for example, "b32ascii" is loaded as "b32ascii_j".
void LoadTexlistFiles(TexList* list) {
    if (list == nullptr) return;
    struct Swap {
        uint32_t index;
        const void* name;
    } swapped[63];
    uint32_t swaps = 0;
    const uint32_t lang = textLanguage();
    for (uint32_t i = 0; list->entries != nullptr && i < list->count && swaps < 63; ++i) {
        TexListEntry& e = list->entries[i];
        // The name of an entry flagged as coming from memory is not compared as a file name.
        if (e.name == nullptr || (e.attributes & kTexAttrFromMemory)) continue;
        for (const TexNameReplacement& r : TexNameReplacements) {
            if (r.textLanguage == lang && std::strcmp(static_cast<const char*>(e.name), r.fileName) == 0) {
                swapped[swaps++] = {i, e.name};
                e.name = r.replacement;
                break;
            }
        }
    }
    LoadTexlist(list);
    // Restoring the names lets a later load under another text language start from the base names
    // again.
    for (uint32_t i = 0; i < swaps; ++i) list->entries[swapped[i].index].name = swapped[i].name;
    setLoadingFrame();
}

void LoadTexPackEntry(const TexPackTableEntry* entry) {
    // Uses the pack name as it stands; callers that want a language variant go through
    // languagePackName and loadEntryAs instead.
    if (entry != nullptr && entry->list != nullptr) loadEntryAs(*entry, entry->packName);
}

uint32_t ShareTexturesByName(TexList* list, TexList* const* sources) {
    if (list == nullptr || list->entries == nullptr) return 0;
    uint32_t found = 0;
    for (uint32_t i = 0; i < list->count; ++i) {
        TexListEntry& e = list->entries[i];
        const TexListEntry* match = nullptr;
        const auto* name = static_cast<const char*>(e.name);
        // Sources are searched in order, and the first match ends both loops, so an earlier source
        // wins over a later one even when its entry has no texture.
        for (TexList* const* s = sources; name != nullptr && s != nullptr && *s != nullptr && match == nullptr; ++s) {
            const TexList& source = **s;
            for (uint32_t k = 0; source.entries != nullptr && k < source.count; ++k) {
                const TexListEntry& candidate = source.entries[k];
                if ((candidate.attributes & kTexAttrFromMemory) == 0 && candidate.name != nullptr &&
                    std::strcmp(static_cast<const char*>(candidate.name), name) == 0) {
                    match = &candidate;
                    break;
                }
            }
        }
        e.attributes = match != nullptr ? match->attributes : 0;
        // Only the pointer is copied and no use count is raised here, so both lists then refer to
        // the same texture.
        e.texture = match != nullptr ? match->texture : nullptr;
        if (e.texture != nullptr) ++found;
    }
    return found;
}

void ReleaseTexlistSafe(TexList* list) {
    if (kvIsTexlistLoaded(list)) kvReleaseTexlist(list);
}

TexList* GetLevelSetTexlist(uint32_t n) { return n < std::size(g_levelSetLists) ? &g_levelSetLists[n] : nullptr; }

void LoadTexlistSet(uint32_t n) {
    if (n >= kCharacterTexSetCount) return;
    // The first user loads the packs and later ones only raise the count. The count goes up even
    // if a pack was not found.
    if (CharacterTexSetUseCount[n] == 0) {
        for (TexPackTableEntry* e = CharacterTexSetTable[n]; e != nullptr && e->list != nullptr; ++e) {
            LoadTexPackEntry(e);
        }
        if (n == 5 && TexPackHooks.loadCompanionTextures) TexPackHooks.loadCompanionTextures();
    }
    ++CharacterTexSetUseCount[n];
}

void ReleaseTexlistSet(uint32_t n) {
    if (n >= kCharacterTexSetCount) return;
    // Textures go when the last user leaves, so the test comes before the count drops. The guard
    // below keeps a surplus release from wrapping 0 to 255.
    if (CharacterTexSetUseCount[n] == 1) {
        for (TexPackTableEntry* e = CharacterTexSetTable[n]; e != nullptr && e->list != nullptr; ++e) {
            if (firstTextureManaged(e->list)) ReleaseTexlistSafe(e->list);
        }
    }
    if (CharacterTexSetUseCount[n] > 0) --CharacterTexSetUseCount[n];
}

void ReleaseAllTexlistSets() {
    for (uint32_t n = 0; n < kCharacterTexSetCount; ++n) {
        if (CharacterTexSetUseCount[n] == 0) continue;
        for (TexPackTableEntry* e = CharacterTexSetTable[n]; e != nullptr && e->list != nullptr; ++e) {
            ReleaseTexlistSafe(e->list);
        }
        // The count is dropped whatever its value: a set used three times is released once, and
        // releases still to come find 0 and do nothing.
        CharacterTexSetUseCount[n] = 0;
    }
}

void LoadLevelTexlists(uint32_t n) {
    LevelFirstTexlist = nullptr;
    LevelTexlists[0] = nullptr;
    const TexPackTableEntry* set = n < 3 ? LevelTexSetTable[n] : nullptr;
    if (set == nullptr) return;
    // The first list is kept apart because SetLevelTexlist makes it current; the others fill
    // LevelTexlists from index 0.
    LevelFirstTexlist = set[0].list;
    if (set[0].list == nullptr) return;
    LoadTexPackEntry(&set[0]);
    uint32_t k = 0;
    // Stopping at 15 lists leaves a place for the terminator. Sets 0 and 1 put six lists at 0 to 5
    // and the null at 6.
    for (const TexPackTableEntry* e = set + 1; e->list != nullptr && k + 1 < std::size(LevelTexlists); ++e) {
        loadEntryAs(*e, languagePackName(e->packName));
        LevelTexlists[k++] = e->list;
    }
    LevelTexlists[k] = nullptr;
}

void ReleaseLevelTexlists() {
    ReleaseTexlistSafe(LevelFirstTexlist);
    for (TexList** l = LevelTexlists; *l != nullptr; ++l) ReleaseTexlistSafe(*l);
    LevelFirstTexlist = nullptr;
    LevelTexlists[0] = nullptr;
}

int32_t SetLevelTexlist() {
    if (LevelFirstTexlist == nullptr) return 0;
    SetTexlist(LevelFirstTexlist);
    return 1;
}

void LoadStageObjectTexlists() {
    const TexPackTableEntry* table = nullptr;
    if (CurrentLevel >= 0 && CurrentLevel < static_cast<int16_t>(kStageObjectLevelCount)) {
        table = StageObjectTexTable[CurrentLevel];
        // The other table is taken only if it exists, the hook is present and the flag is nonzero;
        // otherwise the level's normal table stays.
        if (CurrentLevel == Level::SkarnholdOut && StageObjectTexTableAlt29 != nullptr &&
            TexPackHooks.characterKeyEventFlag && TexPackHooks.characterKeyEventFlag()) {
            table = StageObjectTexTableAlt29;
        }
    }
    // Emptied before the null-table return, so a level without a table does not show the lists of
    // the one before it.
    std::fill(std::begin(StageObjectTexlists), std::end(StageObjectTexlists), nullptr);
    StageObjectExtraTexlists[0] = nullptr;
    if (table == nullptr) return;
    // The first four entries are the slots, always four of them: an entry
    // without a list leaves its slot empty. The extra lists follow up to the
    // first entry without a list.
    for (uint32_t i = 0; i < kStageObjectSlotCount; ++i) {
        StageObjectTexlists[i] = table[i].list;
        if (table[i].list != nullptr) loadEntryAs(table[i], languagePackName(table[i].packName));
    }
    uint32_t k = 0;
    // One of the 64 places is held back for the closing null, which leaves 63 for extra lists.
    const uint32_t room = std::size(StageObjectExtraTexlists) - 1;
    for (const TexPackTableEntry* e = table + kStageObjectSlotCount; e->list != nullptr && k < room; ++e) {
        loadEntryAs(*e, languagePackName(e->packName));
        StageObjectExtraTexlists[k++] = e->list;
    }
    if (TexPackHooks.missionTexPacks) {
        // Mission packs go on from the same k, so they share the 63 places with the table's extra
        // lists and come after them. Their names get no language variant.
        for (const TexPackTableEntry* e = TexPackHooks.missionTexPacks(); e && e->list != nullptr && k < room; ++e) {
            LoadTexPackEntry(e);
            StageObjectExtraTexlists[k++] = e->list;
        }
    }
    StageObjectExtraTexlists[k] = nullptr;
}

void ReleaseStageObjectTexlists() {
    for (TexList*& slot : StageObjectTexlists) {
        if (firstTextureManaged(slot)) ReleaseTexlistSafe(slot);
        slot = nullptr;
    }
    // Every extra list the stage loaded goes with it (a second gauge, the
    // mission's packs): one left behind would hold its textures for good.
    for (TexList*& extra : StageObjectExtraTexlists) {
        // The first null ends the list, so the loader must leave no gaps before its terminator.
        if (extra == nullptr) break;
        ReleaseTexlistSafe(extra);
        extra = nullptr;
    }
    // Runs after the lists are released, even when there were none.
    if (TexPackHooks.suspendLateDraw) TexPackHooks.suspendLateDraw();
}

bool IsStageObjectTexlistLoaded() {
    // A list in slot 0 shows that the table named one there, not that its textures loaded. A table
    // whose first slot is empty counts as not loaded, even if other slots are filled.
    return StageObjectTexlists[0] != nullptr;
}

int32_t SetStageObjectTexlist() {
    if (StageObjectTexlists[0] == nullptr) return 0;
    SetTexlist(StageObjectTexlists[0]);
    return 1;
}

int32_t LoadTexlistGroup(int16_t id) {
    TexlistGroup* g = findGroup(id);
    if (g == nullptr) return 0;
    if (g->useCount == 0) {
        // A group's length comes from packCount, not from a closing entry, so an entry without a
        // list is skipped and the walk goes on. A null pack name loads nothing here, unlike in the
        // other tables, because LoadPvm does not turn to the list's own file names.
        for (int i = 0; i < g->packCount; ++i) {
            if (g->packs[i].list != nullptr) LoadPvm(g->packs[i].packName, g->packs[i].list);
        }
    }
    ++g->useCount;
    return 1;
}

int32_t ReleaseTexlistGroup(int16_t id) {
    TexlistGroup* g = findGroup(id);
    if (g == nullptr) return 0;
    // Only the last use releases; a group that is not in use has nothing to
    // give back (its lists may meanwhile hold another group's textures).
    if (g->useCount == 0) return 1;
    // Going from 2 to 1 keeps the textures; going from 1 to 0 releases them.
    if (--g->useCount == 0) {
        for (int i = 0; i < g->packCount; ++i) {
            if (g->packs[i].list != nullptr) ReleaseTexlistSafe(g->packs[i].list);
        }
    }
    return 1;
}
