#pragma once
// The game's own data files from the SYSTEM folder: whole-file loaders, the
// per-level set (placement) and camera files kept in six slots each, the
// release hook of the running stage, and the program modules, which are
// linked in.
#include <cstdint>

#include "core/load/camera_file.h" // the camera-file format
#include "core/load/set_file.h" // the set-file format
#include "core/level_state.h"

// A whole file held in a library-heap block.
struct StageFile {
    uint8_t* data; // null: the slot is empty
    uint32_t size;
};

constexpr int kStageFileSlotCount = 6;
constexpr uint32_t kFieldMessageBufferSize = 49152;

// File codes by character number; entry 8 is the final story's.
constexpr int kFinalStoryFileCode = 8;
// Exported for tests.
extern const char* const CharacterFileSuffixTable[9];

extern StageFile SetFileSlots[kStageFileSlotCount];
extern StageFile CamFileSlots[kStageFileSlotCount];
extern void* FieldMessageBuffer;        // 48 KB for the hub fields' message files

// Exported for tests.
extern void (*PendingStageRelease)();   // run by ReleaseStageFiles; null none

// The front end's screens forget their requests when a file is loaded
// (installed at start-up; null none).

// A run of stems: prefix followed by the numbers first.. as two digits, or
// the prefix alone when first is negative.
struct StemRun {
    const char* prefix = nullptr;
    int8_t first = 0;
    uint8_t count = 0;
};

// A level's set and camera files (LoadStageFiles), and what runs around their
// loading: the prologue of the level's module before them (it may leave its
// release in PendingStageRelease), and a step after them.
struct LevelFiles {
    StemRun set;
    StemRun cam;
    void (*prologue)() = nullptr;
    void (*loaded)() = nullptr;
};
// The boss arenas' shared "0000" camera file.
inline constexpr StemRun kArenaCamFiles = {"00", 0, 1};
constexpr LevelFiles NumberedFiles(const char* level, uint8_t count, void (*prologue)() = nullptr) {
    return {{level, 0, count}, {level, 0, count}, prologue};
}
constexpr LevelFiles NamedFiles(const char* prefix, int8_t first, uint8_t count, void (*prologue)() = nullptr) {
    return {{prefix, first, count}, {prefix, first, count}, prologue};
}
constexpr LevelFiles ArenaFiles(StemRun set, void (*prologue)() = nullptr) { return {set, kArenaCamFiles, prologue}; }

// Each level's files by level number, filled from the level rows before the
// program starts (objects/level_rows.cpp); null where a level has none.
extern const LevelFiles* LevelFileTable[kLevelCount];
// The hub fields' prologue: the buffer of their message files.
void AllocateFieldMessageBuffer();

// Loads "SYSTEM\name" whole into buffer, which holds bufferSize bytes. -1 when
// the file cannot be opened, does not fit or cannot be read; else 0.
int32_t LoadFile(const char* name, void* buffer, uint32_t bufferSize);
// Loads "SYSTEM\name" into a new library-heap block stored in *out (and its
// size in *outSize when given). -1 and *out untouched on failure; else 0.
int32_t LoadFileWithMalloc(const char* name, void** out, uint32_t* outSize = nullptr);
// The file in a new library-heap block, or null.
void* fcLoadFileToMallocMemory(const char* name);
// Size of "SYSTEM\name"; 0 when it cannot be opened.
uint32_t GetSystemFileSize(const char* name);
// Program modules are linked in: nothing to load, always 0.
int32_t fcLoadFileModule(const char* name);

void LoadCharacterMotionModule(uint32_t character);
const char* GetCharacterFileCode();

void LoadSetFile(const char* stem, uint32_t slot);
void LoadCamFile(const char* stem, uint32_t slot);
void ReleaseSetFile();
void ReleaseCamFile();
void ReleaseStageFiles(uint32_t kind);
void LoadStageFiles();
void FreeFieldMessageBuffer();

// What the loader asks of the game, filled at start-up (InstallTaskGameLink,
// core/flow/startup.cpp); a hook left null answers 0 and does nothing.
struct FilesGameLink {
    void (*fillCharacterMotionSlots)(uint32_t character) = nullptr; // the character's motion module
    int32_t (*finalStory)() = nullptr;           // the set files take the final story's code
    void (*setFilesReleased)() = nullptr;        // the set manager forgets the released files
    void (*mapActFiles)(uint32_t level) = nullptr; // a level's files loaded: the act's camera and set files
    int32_t (*missionMode)() = nullptr;          // a mission keeps its set over the stage's resets
    void (*missionSetRelease)() = nullptr;       // that set's release, run by ReleaseStageFiles
};
void SetFilesGameLink(const FilesGameLink& link);
