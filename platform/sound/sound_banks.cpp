/*
 * Loads sound bank files into numbered slots and finds the sounds in them by name.
 * LoadSoundBankSet tries the data folder and then the drive, and keeps the archive in SeBankSlots,
 * where FindBankSound looks members up. An archive holds either the whole file, with entries
 * pointing into it, or names and offsets alone. Its memory comes from the private heap that is
 * current at the time, so the same heap must be current when the archive is freed.
 */
#include "platform/sound/sound_banks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>
#include <span>

#include "host/os/files.h"
#include "host/trace.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_effects.h"
#include "platform/sound/sound_game_link.h"

SeArchive* SeBankSlots[kBankSlotCount];

namespace {

constexpr char kArchiveMagic[] = "archive  V2";
// A bank file: a 16-byte magic area, a u32 entry count, the entry table
// and then the member names and data the entries point at.
namespace SeBankFile {
constexpr uint32_t kMagicSize = 16;
constexpr uint32_t kHeaderSize = 20; // magic and entry count
// Entry i starts at 20 + 12 * i, so entry 2 is at byte 44.
constexpr uint32_t kEntrySize = 12;
struct Entry {
    uint32_t nameOffset, dataOffset, size; // offsets from the start of the file
};
} // namespace SeBankFile
using SeBankFile::kEntrySize;
using SeBankFile::kHeaderSize;
using SeBankFile::kMagicSize;
constexpr const char* kDataFolder = "SYSTEM\\";

// ---- private heap ----

PrivateHeapRecord DefaultHeap;
// Not null at any time: it starts at the default record, and SetPrivateHeap ignores a null one.
PrivateHeapRecord* CurrentHeap = &DefaultHeap;

// Little-endian and free of alignment needs. The top byte is widened to unsigned first, so that a
// value of 0x80 or more is not shifted into the sign bit of an int.
uint32_t read32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// Entry i of a bank file's table (the table given from its first entry).
SeBankFile::Entry readBankEntry(const uint8_t* table, uint32_t i) {
    const uint8_t* e = table + size_t{i} * kEntrySize;
    return {read32(e), read32(e + 4), read32(e + 8)};
}

bool magicMatches(const uint8_t* head) {
    char text[kMagicSize];
    std::memcpy(text, head, kMagicSize);
    // The magic text is 11 characters long, so the cut here leaves bytes 11 to 15 of the area out
    // of the comparison.
    text[11] = '\0';
    return std::strcmp(text, kArchiveMagic) == 0;
}

char* copyString(const char* text, size_t length) {
    // The extra byte is the terminator; it is already zero because PrivateHeapAlloc clears its
    // blocks.
    auto* s = static_cast<char*>(PrivateHeapAlloc(static_cast<uint32_t>(length + 1)));
    if (s != nullptr) std::memcpy(s, text, length);
    return s;
}

// The archive record with room for its entries, the magic and the path.
SeArchive* newArchive(const char* path, const uint8_t* head, uint32_t count) {
    const size_t bytes = sizeof(SeArchive) + size_t{count} * sizeof(SeArchiveEntry);
    if (bytes > 0xFFFFFFFFu) return nullptr;
    // The record and its entries share one block, which starts zeroed. FreeSeArchive relies on
    // that when loading stops halfway: entries not yet filled have null names, which
    // PrivateHeapFree ignores.
    auto* a = static_cast<SeArchive*>(PrivateHeapAlloc(static_cast<uint32_t>(bytes)));
    if (a == nullptr) return nullptr;
    std::memcpy(a->magic, head, kMagicSize);
    a->entries = reinterpret_cast<SeArchiveEntry*>(a + 1);
    a->count = count;
    a->path = copyString(path, std::strlen(path));
    if (a->path == nullptr) {
        FreeSeArchive(a);
        return nullptr;
    }
    return a;
}

// The entry table must lie inside the file; so must every member.
bool tableFits(uint32_t count, uint64_t fileSize) {
    // The sum is done in 64 bits so that a huge count cannot wrap round and seem to fit. Three
    // entries need 20 + 36 = 56 bytes.
    return kHeaderSize + uint64_t{count} * kEntrySize <= fileSize;
}

// In 32 bits, offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 and pass.
bool memberFits(uint32_t offset, uint32_t size, uint64_t fileSize) { return uint64_t{offset} + size <= fileSize; }

// Length of the zero-terminated name at offset, or -1 when it does not end
// within the file or the longest name.
int64_t nameLength(const uint8_t* file, uint64_t fileSize, uint32_t offset) {
    if (offset >= fileSize) return -1;
    const uint64_t room = std::min<uint64_t>(fileSize - offset, kSeMemberNameMax);
    const void* end = std::memchr(file + offset, 0, room);
    return end != nullptr ? static_cast<const uint8_t*>(end) - (file + offset) : -1;
}

SeArchive* loadNamesOnly(const char* path, host::os::File& file, const uint8_t* head, uint32_t count) {
    const int64_t fileSize = file.size();
    if (fileSize < 0 || !tableFits(count, static_cast<uint64_t>(fileSize))) return nullptr;
    // The count was checked against the file size above, which bounds this allocation.
    std::vector<uint8_t> table(size_t{count} * kEntrySize);
    if (file.readAt(kHeaderSize, table) != static_cast<int64_t>(table.size())) return nullptr;
    SeArchive* a = newArchive(path, head, count);
    if (a == nullptr) return nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        const auto [nameOffset, dataOffset, size] = readBankEntry(table.data(), i);
        uint8_t name[kSeMemberNameMax];
        const int64_t got = file.readAt(nameOffset, name);
        // Near the end of the file the read may come back short, so the terminator is looked for
        // in the bytes actually read.
        const int64_t length = got > 0 ? nameLength(name, static_cast<uint64_t>(got), 0) : -1;
        if (length < 0 || !memberFits(dataOffset, size, static_cast<uint64_t>(fileSize))) {
            FreeSeArchive(a);
            return nullptr;
        }
        // The names are copies owned by the archive. The null data pointer marks a member that is
        // not in memory, which FindBankSound refuses.
        a->entries[i] = {copyString(reinterpret_cast<char*>(name), static_cast<size_t>(length)), nullptr, dataOffset,
                         size};
        if (a->entries[i].name == nullptr) {
            FreeSeArchive(a);
            return nullptr;
        }
    }
    return a;
}

void formBankPath(char* out, size_t size, const char* base, const char* stem) {
    std::snprintf(out, size, "%sSoundData\\SE\\%s.dat", base, stem);
}

const char* soundDataRoot() {
    const auto& link = GetSoundGameLink();
    const char* root = link.soundDataRoot ? link.soundDataRoot() : nullptr;
    return root != nullptr ? root : "";
}

int32_t query(int32_t (*fn)(), int32_t none) { return fn ? fn() : none; }

} // namespace

// ---- private heap ----

PrivateHeapRecord* SetPrivateHeap(PrivateHeapRecord* record) {
    // The old record is returned so that the caller can switch back. A null argument changes
    // nothing and just reports the current heap.
    PrivateHeapRecord* previous = CurrentHeap;
    if (record != nullptr) CurrentHeap = record;
    return previous;
}

namespace {

// The blocks of one private heap, so that destroying the heap frees them all.
struct PrivateHeapBlocks {
    std::unordered_set<void*> blocks;
};

PrivateHeapBlocks* HeapBlocks(PrivateHeapRecord* h) { return static_cast<PrivateHeapBlocks*>(h->heap); }

} // namespace

void* PrivateHeapAlloc(uint32_t size) {
    PrivateHeapRecord* h = CurrentHeap;
    // The heap exists while it holds a block.
    if (h->heap == nullptr) {
        h->heap = new (std::nothrow) PrivateHeapBlocks;
        h->liveCount = 0;
        if (h->heap == nullptr) return nullptr;
    }
    // Callers depend on the zero fill. A request for 0 bytes gets 1, since calloc may return null
    // for an empty block.
    void* block = std::calloc(1, size != 0 ? size : 1);
    if (block != nullptr) {
        HeapBlocks(h)->blocks.insert(block);
        ++h->liveCount;
    }
    return block;
}

void PrivateHeapFree(void* block) {
    PrivateHeapRecord* h = CurrentHeap;
    // A block that is unknown to the current heap, or already freed, is ignored. Freeing with
    // another heap selected therefore leaves the block allocated.
    if (h->heap == nullptr || block == nullptr || HeapBlocks(h)->blocks.erase(block) == 0) return;
    std::free(block);
    if (--h->liveCount == 0) PrivateHeapDestroy(h);
}

void PrivateHeapDestroy(PrivateHeapRecord* record) {
    if (record == nullptr || record->heap == nullptr) return;
    PrivateHeapBlocks* blocks = HeapBlocks(record);
    // Blocks still in use are freed as well, so no pointer into this heap may be used afterwards.
    for (void* block : blocks->blocks) std::free(block);
    delete blocks;
    record->heap = nullptr;
    record->liveCount = 0;
}

PrivateHeapRecord* PrivateHeapAllocHeader(PrivateHeapRecord* record) {
    if (record == nullptr) record = static_cast<PrivateHeapRecord*>(PrivateHeapAlloc(sizeof(PrivateHeapRecord)));
    // Clearing drops the pointer to the block list, so a record passed in must not hold a live
    // heap.
    if (record != nullptr) *record = {};
    return record;
}

// ---- archives ----

SeArchive* ParseSeArchive(const char* path, uint8_t* image, uint32_t size) {
    if (image == nullptr) return nullptr;
    // The image belongs to this function from here on and is freed on each failure. The size test
    // comes first, because the magic and the count are read from the first 20 bytes.
    if (size < kHeaderSize || !magicMatches(image) || !tableFits(read32(image + kMagicSize), size)) {
        PrivateHeapFree(image);
        return nullptr;
    }
    const uint32_t count = read32(image + kMagicSize);
    SeArchive* a = newArchive(path, image, count);
    if (a == nullptr) {
        PrivateHeapFree(image);
        return nullptr;
    }
    // From here FreeSeArchive releases the image too, so the failure path in the loop needs no
    // separate free.
    a->image = image;
    for (uint32_t i = 0; i < count; ++i) {
        const auto [nameOffset, dataOffset, memberSize] = readBankEntry(image + kHeaderSize, i);
        if (nameLength(image, size, nameOffset) < 0 || !memberFits(dataOffset, memberSize, size)) {
            FreeSeArchive(a);
            return nullptr;
        }
        a->entries[i] = {reinterpret_cast<const char*>(image + nameOffset), image + dataOffset, dataOffset, memberSize};
    }
    return a;
}

SeArchive* LoadSeArchive(const char* path, int32_t whole) {
    if (path == nullptr) return nullptr;
    host::os::File file;
    if (!file.open(path)) return nullptr;
    uint8_t head[kHeaderSize];
    if (file.readAt(0, head) != static_cast<int64_t>(sizeof head) || !magicMatches(head)) return nullptr;
    const int64_t fileSize = file.size();
    // A file too large for a 32-bit size, or one whose image cannot be allocated, falls through to
    // the names-only form. A short read or a bad table in a whole load fails outright.
    if (whole && fileSize > 0 && fileSize <= 0xFFFFFFFF) {
        auto* image = static_cast<uint8_t*>(PrivateHeapAlloc(static_cast<uint32_t>(fileSize)));
        if (image != nullptr) {
            if (file.readAt(0, std::span(image, static_cast<size_t>(fileSize))) != fileSize) {
                PrivateHeapFree(image);
                return nullptr;
            }
            return ParseSeArchive(path, image, static_cast<uint32_t>(fileSize));
        }
    }
    return loadNamesOnly(path, file, head, read32(head + kMagicSize));
}

void FreeSeArchive(SeArchive* a) {
    if (a == nullptr) return;
    // With an image the names lie inside it and must not be freed one by one; otherwise they are
    // separate copies. The record goes last because the entries are part of its block.
    if (a->image != nullptr) {
        PrivateHeapFree(a->image);
    } else {
        for (uint32_t i = 0; i < a->count; ++i) PrivateHeapFree(const_cast<char*>(a->entries[i].name));
    }
    PrivateHeapFree(a->path);
    PrivateHeapFree(a);
}

int32_t FindBankMember(const SeArchive* a, const char* name) {
    if (a == nullptr || name == nullptr || std::strlen(name) < 3) return -1;
    for (uint32_t i = 0; i < a->count; ++i) {
        const char* entry = a->entries[i].name;
        // The first three characters are skipped and case is ignored, so B05_00_12.wav also finds
        // B17_00_12.wav, and a bank works in a slot other than the one its names carry. The first
        // match wins.
        if (entry != nullptr && std::strlen(entry) >= 3 && host::os::equalsIgnoreCase(entry + 3, name + 3))
            return static_cast<int32_t>(i);
    }
    return -1;
}

const uint8_t* FindBankSound(int32_t slot, int32_t member, uint32_t* size) {
    if (size != nullptr) *size = 0;
    if (slot < 0 || slot >= kBankSlotCount || SeBankSlots[slot] == nullptr) return nullptr;
    char name[32];
    // Slot 5 and member 12 give B05_00_12.wav.
    std::snprintf(name, sizeof name, "B%02d_00_%02d.wav", slot, member);
    const SeArchive* a = SeBankSlots[slot];
    const int32_t i = FindBankMember(a, name);
    // A names-only archive has no member in memory to play.
    if (i < 0 || a->entries[i].data == nullptr) return nullptr;
    if (size != nullptr) *size = a->entries[i].size;
    // The pointer leads into the bank's image and is valid until the slot is freed or reloaded.
    return a->entries[i].data;
}

// ---- sound sets ----

void LoadSoundBankSet(const SeBankSet& s) {
    if (!IsSoundReady() || query(GetSoundGameLink().seVoiceSetting, 1) == 0) return;
    const char* root = soundDataRoot();
    for (int i = 0; i < s.count; ++i) {
        const SeBankEntry& e = s.entries[i];
        if (e.slot >= kBankSlotCount || e.stem == nullptr) continue; // no such slot or no file named
        char inFolder[300], onDrive[300];
        formBankPath(inFolder, sizeof inFolder, kDataFolder, e.stem);
        formBankPath(onDrive, sizeof onDrive, root, e.stem);
        SeArchive*& bank = SeBankSlots[e.slot];
        if (bank != nullptr) {
            // The bank may have come from either place, so both paths are compared. A match keeps
            // it loaded and its sounds playing.
            if (host::os::equalsIgnoreCase(bank->path, inFolder) || host::os::equalsIgnoreCase(bank->path, onDrive))
                continue;
            // Sounds are stopped while the bank still exists, as FindBankSound gives out pointers
            // into the memory freed next.
            StopSoundsOfBank(e.slot);
            FreeSeArchive(bank);
            bank = nullptr;
        }
        bank = LoadSeArchive(inFolder, 1);
        // If this fails too, the slot stays null and lookups in it find nothing.
        if (bank == nullptr) bank = LoadSeArchive(onDrive, 1);
        if (bank != nullptr) host::trace::event("load", bank->path);
    }
}

void FreeAllSoundBanks() {
    for (int slot = 0; slot < kBankSlotCount; ++slot) {
        if (SeBankSlots[slot] == nullptr) continue;
        StopSoundsOfBank(slot);
        FreeSeArchive(SeBankSlots[slot]);
        // Cleared so that later lookups and a second call skip the slot.
        SeBankSlots[slot] = nullptr;
    }
}
