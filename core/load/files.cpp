/*
 * Loads whole files from the SYSTEM folder into caller buffers or heap blocks, and fills the set
 * and camera slots for the current level. LoadStageFiles looks up the level's row, runs its
 * prologue, then passes each stem to LoadSetFile or LoadCamFile, which add the character's code,
 * check the record count and store the block in a slot. The slots own their blocks until a release
 * or a reload frees them. Hooks in GameLink supply the game's answers, and PendingStageRelease
 * carries one deferred clean-up to ReleaseStageFiles.
 */
#include "core/load/files.h"

#include <cstdio>
#include <cstring>

#include "core/frame.h"
#include "core/level_state.h"
#include "host/os/files.h"
#include "platform/kv/library_heap.h"

const char* const CharacterFileSuffixTable[9] = {"Z", "GX", "F", "D", "OS", "R", "Q", "G", "L"};

StageFile SetFileSlots[kStageFileSlotCount];
StageFile CamFileSlots[kStageFileSlotCount];
void* FieldMessageBuffer;
const LevelFiles* LevelFileTable[kLevelCount];
void (*PendingStageRelease)();

static FilesGameLink GameLink;

void SetFilesGameLink(const FilesGameLink& link) { GameLink = link; }

namespace {

constexpr size_t kPathSize = 300;

void SystemPath(char (&path)[kPathSize], const char* name) { std::snprintf(path, sizeof path, "SYSTEM\\%s", name); }

// Opens "SYSTEM\name" and takes its size; false when it cannot be opened or
// is too large for a 32-bit size.
bool OpenSystemFile(const char* name, host::os::File& file, uint32_t& size) {
    if (name == nullptr) return false;
    char path[kPathSize];
    SystemPath(path, name);
    if (!file.open(path)) return false;
    // The length is taken as 64 bits so that a negative result or one above 0xFFFFFFFF is refused
    // before the narrowing cast could wrap it.
    const int64_t length = file.size();
    if (length < 0 || length > 0xFFFFFFFFll) return false;
    size = static_cast<uint32_t>(length);
    return true;
}

// Reads the whole open file into buffer; reports a failure on the debug print.
bool ReadWhole(const host::os::File& file, const char* name, void* buffer, uint32_t size) {
    const int64_t got = file.readAt(0, {static_cast<uint8_t*>(buffer), size});
    if (got == static_cast<int64_t>(size)) return true;
    std::fprintf(stderr, "file read error : %s\n", name);
    return false;
}

void FreeStageFile(StageFile& slot) {
    kvFree(slot.data);
    slot = {};
}

using FileCheck = bool (*)(const uint8_t*, uint32_t);

// Loads kind + stem + code + ".bin" into slot when the file is there and its
// count fits its size; the slot's earlier file goes either way.
bool LoadCheckedFile(StageFile& slot, const char* kind, const char* stem, const char* code, FileCheck check) {
    FreeStageFile(slot);
    char name[kPathSize];
    std::snprintf(name, sizeof name, "%s%s%s.bin", kind, stem, code);
    void* block = nullptr;
    uint32_t size = 0;
    if (LoadFileWithMalloc(name, &block, &size) != 0) return false;
    if (!check(static_cast<const uint8_t*>(block), size)) {
        std::fprintf(stderr, "%s: its record count does not fit its %u bytes\n", name, size);
        kvFree(block);
        return false;
    }
    // The slot takes ownership of the block here; until then a failed check has to free it.
    slot = {static_cast<uint8_t*>(block), size};
    return true;
}

// A character's own file, or the first character's when it has none.
void LoadWithFallback(StageFile& slot, const char* kind, const char* stem, const char* code, FileCheck check) {
    // A file that fails its check falls back just as a missing one does: kind "set", stem "0100"
    // and code "GX" try set0100GX.bin, then set0100Z.bin.
    if (!LoadCheckedFile(slot, kind, stem, code, check)) {
        LoadCheckedFile(slot, kind, stem, CharacterFileSuffixTable[0], check);
    }
}

const char* CharacterCode(uint32_t character) {
    // Numbers from 8 up take entry 0, so this never yields entry 8, the final story's.
    return character < kCharacterCount ? CharacterFileSuffixTable[character] : CharacterFileSuffixTable[0];
}

// ---- the files of each level ----

void LoadRun(const StemRun& run, void (*load)(const char*, uint32_t)) {
    for (uint32_t slot = 0; slot < run.count; ++slot) {
        char stem[32];
        if (run.first < 0) {
            std::snprintf(stem, sizeof stem, "%s", run.prefix);
        } else {
            // Slots count from 0 whatever the first number: prefix "01", first 2 and count 3 put
            // stems 0102, 0103 and 0104 in slots 0, 1 and 2.
            std::snprintf(stem, sizeof stem, "%s%02u", run.prefix, static_cast<unsigned>(run.first + slot));
        }
        load(stem, slot);
    }
}

} // namespace

// ---- whole-file loaders ----

int32_t LoadFile(const char* name, void* buffer, uint32_t bufferSize) {
    LoadingFrameFlag = 1;
    host::os::File file;
    uint32_t size = 0;
    if (!OpenSystemFile(name, file, size)) return -1;
    // A null buffer passes only for an empty file. The test comes before the read, so a file that
    // is too large leaves the buffer untouched.
    if (size > bufferSize || (size > 0 && buffer == nullptr)) {
        std::fprintf(stderr, "file read error : %s does not fit its %u-byte buffer\n", name, bufferSize);
        return -1;
    }
    return ReadWhole(file, name, buffer, size) ? 0 : -1;
}

int32_t LoadFileWithMalloc(const char* name, void** out, uint32_t* outSize) {
    LoadingFrameFlag = 1;
    host::os::File file;
    uint32_t size = 0;
    if (out == nullptr || !OpenSystemFile(name, file, size)) return -1;
    void* block = kvMalloc(size);
    if (block == nullptr) return -1;
    if (!ReadWhole(file, name, block, size)) {
        kvFree(block);
        return -1;
    }
    *out = block;
    if (outSize) *outSize = size;
    return 0;
}

void* fcLoadFileToMallocMemory(const char* name) {
    void* block = nullptr;
    return LoadFileWithMalloc(name, &block) == 0 ? block : nullptr;
}

uint32_t GetSystemFileSize(const char* name) {
    host::os::File file;
    uint32_t size = 0;
    return OpenSystemFile(name, file, size) ? size : 0;
}

int32_t fcLoadFileModule(const char*) { return 0; }

void LoadCharacterMotionModule(uint32_t character) {
    // The modules are the game's: it knows which character has one.
    if (GameLink.fillCharacterMotionSlots) GameLink.fillCharacterMotionSlots(character);
}

const char* GetCharacterFileCode() {
    const bool finalStory = GameLink.finalStory && GameLink.finalStory();
    return finalStory ? CharacterFileSuffixTable[kFinalStoryFileCode] : CharacterCode(CurrentCharacter);
}

// ---- set and camera files ----

void LoadSetFile(const char* stem, uint32_t slot) {
    if (slot >= kStageFileSlotCount) return;
    // Slot 0 starts a new set: emptying all six slots here keeps files of a longer earlier run
    // from staying behind, so slot 0 must be loaded first, as LoadRun does.
    if (slot == 0) ReleaseSetFile();
    LoadWithFallback(SetFileSlots[slot], "set", stem, GetCharacterFileCode(), CheckSetFile);
}

void LoadCamFile(const char* stem, uint32_t slot) {
    if (slot >= kStageFileSlotCount) return;
    if (slot == 0) ReleaseCamFile();
    // Camera files are the character's own even in the final story.
    LoadWithFallback(CamFileSlots[slot], "cam", stem, CharacterCode(CurrentCharacter), CheckCamFile);
}

void ReleaseSetFile() {
    for (StageFile& slot : SetFileSlots) FreeStageFile(slot);
    // Called after the slots are emptied, so the hook already finds null data in them.
    if (GameLink.setFilesReleased) GameLink.setFilesReleased();
}

void ReleaseCamFile() {
    for (StageFile& slot : CamFileSlots) FreeStageFile(slot);
}

// Kind 0 also empties the slots; other kinds only run the pending release, except that kind 5
// leaves a mission's in place.
void ReleaseStageFiles(uint32_t kind) {
    if (kind == 0) {
        ReleaseSetFile();
        ReleaseCamFile();
    }
    // A mission keeps its set over the stage's own resets.
    if (kind == 5 && PendingStageRelease != nullptr && PendingStageRelease == GameLink.missionSetRelease) return;
    if (PendingStageRelease) {
        void (*release)() = PendingStageRelease;
        // Cleared before the call, so the release runs once and may itself store a new one without
        // it being wiped.
        PendingStageRelease = nullptr;
        release();
    }
}

void LoadStageFiles() {
    // Done before the level check and the prologue: the release is registered even for a level
    // without files, and a prologue that stores its own replaces it.
    if (GameLink.missionMode && GameLink.missionMode()) PendingStageRelease = GameLink.missionSetRelease;
    const int level = CurrentLevel;
    if (level < 0 || level >= kLevelCount) return;
    const LevelFiles* row = LevelFileTable[level];
    if (row == nullptr || (row->set.count == 0 && row->cam.count == 0)) {
        // No such level: nothing of the previous level may stay mapped.
        ReleaseSetFile();
        ReleaseCamFile();
        return;
    }
    if (row->prologue != nullptr) row->prologue();
    LoadRun(row->set, LoadSetFile);
    LoadRun(row->cam, LoadCamFile);
    if (row->loaded != nullptr) row->loaded();
    if (GameLink.mapActFiles) GameLink.mapActFiles(static_cast<uint32_t>(level));
    LoadingFrameFlag = 1;
}

void AllocateFieldMessageBuffer() {
    // A repeated call keeps the existing block; after a failed allocation the pointer stays null
    // and the next call tries again.
    if (FieldMessageBuffer == nullptr) FieldMessageBuffer = kvMalloc(kFieldMessageBufferSize);
}

void FreeFieldMessageBuffer() {
    kvFree(FieldMessageBuffer);
    FieldMessageBuffer = nullptr;
}
