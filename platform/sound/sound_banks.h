#pragma once
// Sound-effect banks: "archive  V2" files of RIFF/WAVE members, loaded into
// nine bank slots by the sets of bank files the game names, and the private
// heap the archives live in. Members play from the archive
// image in place, so a bank is replaced only after its sounds are stopped.
#include <cstdint>

constexpr int kBankSlotCount = 9;
constexpr uint32_t kSeMemberNameMax = 260;

struct SeArchiveEntry {
    const char* name;    // into the image, or a string of its own
    const uint8_t* data; // into the image; null when only the names were read
    uint32_t offset;     // of the data in the file
    uint32_t size;
};

struct SeArchive {
    char magic[16];
    char* path;
    uint8_t* image;       // the whole file, or null
    uint32_t count;
    SeArchiveEntry* entries;
};

struct SeBankEntry {
    uint8_t slot;
    const char* stem; // empty: the slot is emptied
};

struct SeBankSet {
    uint8_t count;
    const SeBankEntry* entries;
};

extern SeArchive* SeBankSlots[kBankSlotCount];

struct PrivateHeapRecord {
    void* heap;
    int32_t liveCount;
};

// Archives.
SeArchive* LoadSeArchive(const char* path, int32_t whole);
// Parses a whole archive image taken from the private heap; the archive
// owns the image from then on (freed with it, also on failure).
SeArchive* ParseSeArchive(const char* path, uint8_t* image, uint32_t size);
void FreeSeArchive(SeArchive* archive);
int32_t FindBankMember(const SeArchive* archive, const char* name);
const uint8_t* FindBankSound(int32_t slot, int32_t member, uint32_t* size);

// Loads the banks a set names, each into its slot, from the data folder or
// else the drive root; a slot that already holds that file keeps it, and an
// empty stem empties its slot. Nothing loads while sound is off.
void LoadSoundBankSet(const SeBankSet& set);
// Empties every bank slot (program end).
void FreeAllSoundBanks();

// Private heap.
PrivateHeapRecord* SetPrivateHeap(PrivateHeapRecord* record);
void* PrivateHeapAlloc(uint32_t size);
void PrivateHeapFree(void* block);
PrivateHeapRecord* PrivateHeapAllocHeader(PrivateHeapRecord* record);
// Frees every block of the heap at once (the heap itself goes too).
void PrivateHeapDestroy(PrivateHeapRecord* record);
