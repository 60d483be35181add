#pragma once
// The game's texture packs: loading a pack by name into a list, lists from
// their own file names, and the fixed pack groups loaded and released
// together (character sets, level sets, stage-object lists, act groups).
#include <cstdint>

#include "platform/kv/texture_manager.h"

constexpr uint32_t kScratchPackListSize = 300;
constexpr uint32_t kCharacterTexSetCount = 9;
constexpr uint32_t kStageObjectLevelCount = 44;
constexpr uint32_t kStageObjectSlotCount = 4;

struct TexlistGroup {
    int16_t id; // level x 256 + act
    int8_t packCount;
    uint8_t useCount;
    TexPackTableEntry* packs;
};

struct TexNameReplacement {
    uint32_t textLanguage;
    const char* fileName;
    const char* replacement;
};

// What the packs need of other parts of the game; each is optional until
// that part is running (null: the step is skipped).
struct TexPackServices {
    void (*loadCompanionTextures)();                 // the robot companion's set (character set 5)
    void (*suspendLateDraw)();
    const TexPackTableEntry* (*missionTexPacks)();   // the mission's packs; null outside mission mode
    int32_t (*characterKeyEventFlag)();              // Skarnhold outside takes its other table once set
};
extern TexPackServices TexPackHooks;

// Pack tables. The lists the tables name are program or library data; the
// tables may be completed at start-up.
extern TexPackTableEntry* CharacterTexSetTable[kCharacterTexSetCount];
extern uint8_t CharacterTexSetUseCount[kCharacterTexSetCount];
extern TexPackTableEntry* StageObjectTexTable[kStageObjectLevelCount];
extern TexlistGroup** TexlistGroupTable;          // null-terminated

// Level and stage-object state.
extern TexList* LevelFirstTexlist;

// Exported for tests.
extern TexList* LevelTexlists[16];          // null-terminated
extern TexList* StageObjectTexlists[kStageObjectSlotCount];
extern TexList* StageObjectExtraTexlists[64]; // null-terminated

void LoadPvm(const char* name, TexList* list);
int32_t LoadPvmFile(const char* name, TexList* list);
void LoadPvmMEM2(const char* name, TexList* list);
int32_t LoadTexlist(TexList* list);
void LoadTexlistFiles(TexList* list);
void LoadTexPackEntry(const TexPackTableEntry* entry);
// A list made of textures named in other lists: each entry of `list` takes
// the texture and attributes of the first entry of the same name in the
// null-terminated `sources` (program lists that name their entries, filled
// by a pack); an entry named in none of them, or found but not loaded, is
// left without a texture (so the list counts as not loaded). Returns how
// many entries took a texture.
uint32_t ShareTexturesByName(TexList* list, TexList* const* sources);
// kvReleaseTexlist for a fully loaded list; others are left alone.
void ReleaseTexlistSafe(TexList* list);

// The program lists of the common level set, in pack order (0 OBJ_REGULAR,
// 1 EFF_REGULAR, 2 CON_REGULAR, ...); null past them.
TexList* GetLevelSetTexlist(uint32_t n);

void LoadTexlistSet(uint32_t n);
void ReleaseTexlistSet(uint32_t n);
void ReleaseAllTexlistSets();
void LoadLevelTexlists(uint32_t n);
void ReleaseLevelTexlists();
int32_t SetLevelTexlist();
void LoadStageObjectTexlists();
void ReleaseStageObjectTexlists();
bool IsStageObjectTexlistLoaded();
int32_t SetStageObjectTexlist();
int32_t LoadTexlistGroup(int16_t id);
int32_t ReleaseTexlistGroup(int16_t id);

// Ends the program when a load met a texture format the library does not
// convert; the loaders above take this step after every pack.
void EndIfTextureUnhandled();
