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
    slot = {static_cast<uint8_t*>(block), size};
    return true;
}

// A character's own file, or the first character's when it has none.
void LoadWithFallback(StageFile& slot, const char* kind, const char* stem, const char* code, FileCheck check) {
    if (!LoadCheckedFile(slot, kind, stem, code, check)) {
        LoadCheckedFile(slot, kind, stem, CharacterFileSuffixTable[0], check);
    }
}

const char* CharacterCode(uint32_t character) {
    return character < kCharacterCount ? CharacterFileSuffixTable[character] : CharacterFileSuffixTable[0];
}

// ---- the files of each level ----

// A run of stems: prefix followed by the numbers first.. as two digits, or
// the prefix alone when first is negative.
struct StemRun {
    const char* prefix;
    int8_t first;
    uint8_t count;
};

enum class LevelPrep : uint8_t { None, AdvScreen, Jackorra, Steamvault, ZeroBoss, Q701RBoss, HubField, Garden };

struct LevelFiles {
    StemRun set;
    StemRun cam;
    LevelPrep prep;
};

constexpr StemRun kNone = {nullptr, 0, 0};
constexpr StemRun kArena = {"00", 0, 1}; // the shared "0000" camera file of the boss arenas

constexpr LevelFiles Numbered(const char* level, uint8_t count, LevelPrep prep = LevelPrep::None) {
    return {{level, 0, count}, {level, 0, count}, prep};
}
constexpr LevelFiles Named(const char* prefix, int8_t first, uint8_t count, LevelPrep prep = LevelPrep::None) {
    return {{prefix, first, count}, {prefix, first, count}, prep};
}
constexpr LevelFiles Boss(StemRun set, LevelPrep prep = LevelPrep::None) { return {set, kArena, prep}; }

constexpr LevelFiles kNoFiles = {kNone, kNone, LevelPrep::None};

// By level number; levels 11, 13, 14, 30 and 31 name no level and have none.
constexpr LevelFiles kLevelFiles[kLevelCount] = {
    /* 0 */ {{"00", 0, 2}, {"00", 0, 1}, LevelPrep::None},
    /* 1 */ Numbered("01", 3),
    /* 2 */ Numbered("02", 3),
    /* 3 */ Numbered("03", 3),
    /* 4 */ Numbered("04", 3),
    /* 5 */ Numbered("05", 3),
    /* 6 */ Numbered("06", 3, LevelPrep::AdvScreen),
    /* 7 */ Numbered("07", 3),
    /* 8 */ Numbered("08", 4),
    /* 9 */ Numbered("09", 4, LevelPrep::Jackorra),
    /* 10 */ Numbered("10", 4),
    /* 11 */ kNoFiles,
    /* 12 */ Numbered("12", 4, LevelPrep::Steamvault),
    /* 13 */ kNoFiles,
    /* 14 */ kNoFiles,
    /* 15 */ Boss({"15", 0, 1}),
    /* 16 */ Boss({"16", 0, 1}),
    /* 17 */ Boss({"17", 0, 1}),
    /* 18 */ Boss({"18", 0, 2}),
    /* 19 */ Numbered("19", 1),
    /* 20 */ Boss({"gxm1", -1, 1}),
    /* 21 */ Boss({"gxm2", -1, 1}),
    /* 22 */ Boss({"gxm3", -1, 1}),
    /* 23 */ Boss({"zero", -1, 1}, LevelPrep::ZeroBoss),
    /* 24 */ Boss({"q701", -1, 1}),
    /* 25 */ Boss({"q701r", -1, 1}, LevelPrep::Q701RBoss),
    /* 26 */ Named("VG", 0, 6, LevelPrep::HubField),
    /* 27 */ Named("VG", 0, 6, LevelPrep::HubField),
    /* 28 */ Named("VG", 0, 6, LevelPrep::HubField),
    /* 29 */ Named("SK", 0, 6, LevelPrep::HubField),
    /* 30 */ kNoFiles,
    /* 31 */ kNoFiles,
    /* 32 */ Named("SK", 30, 6, LevelPrep::HubField),
    /* 33 */ Named("OL", 0, 4, LevelPrep::HubField),
    /* 34 */ Named("Past", 0, 3, LevelPrep::HubField),
    /* 35 */ Named("MCart", 0, 6),
    /* 36 */ Named("Sht1", -1, 1),
    /* 37 */ Named("Sht2", -1, 1),
    /* 38 */ Named("SBoard", 0, 2),
    /* 39 */ {kNone, {"Garden", 0, 1}, LevelPrep::Garden},
    /* 40 */ {kNone, {"Garden", 0, 1}, LevelPrep::Garden},
    /* 41 */ {kNone, {"Garden", 0, 1}, LevelPrep::Garden},
    /* 42 */ {{"42", 0, 1}, {"Garden", 0, 1}, LevelPrep::Garden}, // the race course's placements
};

void LoadRun(const StemRun& run, void (*load)(const char*, uint32_t)) {
    for (uint32_t slot = 0; slot < run.count; ++slot) {
        char stem[32];
        if (run.first < 0) {
            std::snprintf(stem, sizeof stem, "%s", run.prefix);
        } else {
            std::snprintf(stem, sizeof stem, "%s%02u", run.prefix, static_cast<unsigned>(run.first + slot));
        }
        load(stem, slot);
    }
}

void PrepareLevel(LevelPrep prep) {
    switch (prep) {
    case LevelPrep::AdvScreen:
        if (GameLink.clearAdvScreenRequest != nullptr) GameLink.clearAdvScreenRequest();
        break;
    case LevelPrep::Jackorra:
        // pending: ResetJackorraStageState()
        break;
    case LevelPrep::Steamvault:
        // pending: ResetSteamvaultState()
        break;
    case LevelPrep::ZeroBoss:
        // ZeroStagePrologue: the ZERO fight's module prologue.
        if (GameLink.zeroStagePrologue) GameLink.zeroStagePrologue();
        break;
    case LevelPrep::Q701RBoss:
        // Q701RModulePrologue: the Q701R fight's module prologue.
        if (GameLink.q701rModulePrologue) GameLink.q701rModulePrologue();
        break;
    case LevelPrep::HubField:
        if (FieldMessageBuffer == nullptr) FieldMessageBuffer = kvMalloc(kFieldMessageBufferSize);
        break;
    case LevelPrep::Garden:
        if (GameLink.drawNowLoading) GameLink.drawNowLoading();
        if (GameLink.gardenProlog) GameLink.gardenProlog();
        break;
    case LevelPrep::None:
        break;
    }
}

} // namespace

// ---- whole-file loaders ----

int32_t LoadFile(const char* name, void* buffer, uint32_t bufferSize) {
    LoadingFrameFlag = 1;
    host::os::File file;
    uint32_t size = 0;
    if (!OpenSystemFile(name, file, size)) return -1;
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
    if (GameLink.setFilesReleased) GameLink.setFilesReleased();
}

void ReleaseCamFile() {
    for (StageFile& slot : CamFileSlots) FreeStageFile(slot);
}

void ReleaseStageFiles(uint32_t kind) {
    if (kind == 0) {
        ReleaseSetFile();
        ReleaseCamFile();
    }
    // A mission keeps its set over the stage's own resets.
    if (kind == 5 && PendingStageRelease != nullptr && PendingStageRelease == GameLink.missionSetRelease) return;
    if (PendingStageRelease) {
        void (*release)() = PendingStageRelease;
        PendingStageRelease = nullptr;
        release();
    }
}

void LoadStageFiles() {
    if (GameLink.missionMode && GameLink.missionMode()) PendingStageRelease = GameLink.missionSetRelease;
    const int level = CurrentLevel;
    if (level < 0 || level >= kLevelCount) return;
    const LevelFiles& files = kLevelFiles[level];
    if (files.set.count == 0 && files.cam.count == 0) {
        // No such level: nothing of the previous level may stay mapped.
        ReleaseSetFile();
        ReleaseCamFile();
        return;
    }
    PrepareLevel(files.prep);
    LoadRun(files.set, LoadSetFile);
    LoadRun(files.cam, LoadCamFile);
    if (files.prep == LevelPrep::Garden && GameLink.releaseNowLoadingFont) GameLink.releaseNowLoadingFont();
    if (GameLink.mapActFiles) GameLink.mapActFiles(static_cast<uint32_t>(level));
    LoadingFrameFlag = 1;
}

void FreeFieldMessageBuffer() {
    kvFree(FieldMessageBuffer);
    FieldMessageBuffer = nullptr;
}
