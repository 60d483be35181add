#pragma once
// The garden save file: its 51232-byte image (creature records, items lying
// in the gardens, trees, race progress, shop stock and a check value), the
// current and spare images in memory, a new garden, the check, reading and
// writing the image field by field, the visit block the race works on and
// the record of the item the player carries through a stage change.
#include <cstddef>
#include <cstdint>
#include <span>

#include "garden/creature/mopi_record.h"

struct Task;

// ---- records of the file (pointer-free; their sizes are the file's) ----

// An item lying in a garden: fruit, hats and small animals.
struct SavedItemEntry {
    int16_t kind;    // negative = free (a free entry holds -1)
    int16_t garden;  // 4-6; -1 when free
    uint16_t bites;  // fruit: bites left
    uint16_t age;    // fruit: stage changes survived
    float x, y, z;
};
static_assert(sizeof(SavedItemEntry) == 20);

struct GardenTreeRecord {
    uint8_t kind;
    uint8_t state;        // 0-5
    uint8_t growth;       // growth x 100, or life / 100
    uint8_t water;        // water / 100
    int8_t fruitSize[3];  // size of each fruit x 50; above 40 is ripe
    uint8_t yawNibble;    // high nibble: the top four bits of the yaw
};
static_assert(sizeof(GardenTreeRecord) == 8);

struct RaceCourseRecord {
    uint8_t valid;
    uint8_t minutes;
    uint8_t seconds;
    uint8_t frames;
    uint8_t more[52];
};
static_assert(sizeof(RaceCourseRecord) == 56);

struct RaceProgressBlock {
    uint8_t unlock[3];       // 0 locked, 1 open, 2 newly opened, 3 seen
    int8_t courseMark[5];
    int8_t courseLevel[5];
    uint8_t zero13;
    RaceCourseRecord course[5];
};
static_assert(sizeof(RaceProgressBlock) == 294);

// One creature slot of the file: the creature record and its unused tail.
struct MopiSaveRecord : MopiRecord {
    uint8_t unused[736];
};
static_assert(sizeof(MopiSaveRecord) == 2048);

constexpr int kMopiRecordCount = 24;
constexpr int kFruitListSize = 40;
constexpr int kHatListSize = 24;
constexpr int kAnimalListSize = 10;
constexpr int kShopStockSize = 32;
constexpr int kGardenTreeCount = 15;   // five per garden
constexpr int kCreatureTypeLast = 22;  // the last adult type
constexpr int kCreationCodeLast = 68;
constexpr int kFruitKindCount = 25, kHatKindCount = 85, kAnimalKindCount = 15;

// World kinds of the registry that the item lists hold.
constexpr int kWorldAnimal = 2, kWorldFruit = 3, kWorldHat = 9;

struct ShopStockEntry {
    int8_t category;
    int8_t index;
};

struct MopiSaveFile {
    uint32_t creationClock;
    uint32_t creationRandom;
    uint32_t flagBits;
    uint8_t zero12[12];
    uint32_t creatureSerial;  // the next creature's serial number
    GardenTreeRecord trees[kGardenTreeCount];
    SavedItemEntry fruit[kFruitListSize];
    SavedItemEntry hats[kHatListSize];
    SavedItemEntry animals[kAnimalListSize];
    RaceProgressBlock race;
    uint8_t zero1922[62];
    uint32_t shopRestockTime;
    int32_t shopStockCount;  // 0-32
    uint8_t zero1992[4];
    ShopStockEntry shopStock[kShopStockSize];
    uint8_t storeCleared[10];  // zeroed at every store
    uint8_t zero2070[2];
    MopiSaveRecord records[kMopiRecordCount];
    uint8_t check[8];
};
static_assert(sizeof(MopiSaveFile) == 51232);

constexpr size_t kMopiSaveFileSize = sizeof(MopiSaveFile);

// ---- the file's bytes ----

// Where the check area keeps the value's bytes (low byte first) and the
// random fillers, as offsets into the area.
constexpr int kCheckValueBytes[4] = {1, 6, 3, 4};
constexpr int kCheckEarlyFillers[3] = {0, 2, 5};
constexpr int kCheckLateFiller = 7;

// The image's bytes as the file holds them, and back. Reading never fails
// on content: out-of-range fields are brought back into range (see
// AL_ClampLoadedImage).
void AL_WriteImageBytes(const MopiSaveFile& image, std::span<uint8_t, kMopiSaveFileSize> out);
void AL_ReadImageBytes(std::span<const uint8_t, kMopiSaveFileSize> in, MopiSaveFile& image);
// A file that passed its check may still hold what play never writes:
// items of unknown kinds or at positions that are not numbers, a shop count
// outside 0-32, trees in unknown states, creature types and creation codes
// beyond the tables. Each is put back into range or freed.
void AL_ClampLoadedImage(MopiSaveFile& image);

// ---- check value ----

// Reflected 32-bit CRC (polynomial 0xEDB88320) from the initial word, the
// result XORed with the final word.
uint32_t AL_CalcCrc(const uint8_t* data, size_t length, uint32_t initial, uint32_t final);
constexpr uint32_t kGardenCrcInitial = 0xFFFFFFFFu, kGardenCrcFinal = 0xFFFFFFFFu;

void AL_StoreSaveCheck();
// 1 when the image's check holds. The image is left as it was.
int32_t AL_VerifySaveCheck(const MopiSaveFile& image);
// The same on the file's bytes as read.
int32_t AL_VerifySaveBytes(std::span<const uint8_t, kMopiSaveFileSize> bytes);
int32_t AL_VerifyCurrentImage();
int32_t AL_VerifySpareImage();

// ---- the two images ----

int32_t AL_GetSaveSlot();
MopiSaveFile* AL_GetSaveBuffer();
MopiSaveFile* AL_GetSpareBuffer();
RaceProgressBlock* AL_GetSavedRaceBlock();
int32_t AL_IsSpareValid();
void AL_MarkSpareValid();
int32_t AL_ReadSpareImage();

void AL_NewGardenImage();
void AL_InitGardenSave();
void AL_SetSaveFlagBits(uint32_t bits);

// ---- state written back at a stage change ----

void AL_StoreGardenState();
void AL_LoadShopBlock();
struct GardenShopState {
    uint32_t restockTime;
    int32_t count;
    ShopStockEntry stock[kShopStockSize];
};
extern GardenShopState GardenShop;

// ---- item lists ----

SavedItemEntry* AL_GetItemList(int32_t kind, int32_t* count);
void AL_InitHeldItemRecord(SavedItemEntry* entry);
void AL_ResetItemList(int32_t kind);
SavedItemEntry* AL_FindFreeSavedItemSlot(int32_t kind);
int32_t AL_GetItemListLimit(int32_t kind);
int32_t AL_CountSavedItems(int32_t kind);
int32_t AL_CountWorldKind3();
SavedItemEntry* AL_GetEntryPointer8(Task* task);
void AL_ClearEntryPointer8(Task* task);
void AL_CreateGardenItems();
void AL_CreateCarriedItem();

// The item player 1 carries through a stage change.
void AL_ClearCarriedItem();
void AL_SetCarriedItem(int32_t kind, SavedItemEntry* entry);
int32_t AL_GetCarriedItemKind();
SavedItemEntry* AL_GetCarriedItemEntry();
int32_t AL_GetCarriedItemId();

// ---- the visit block (race progress while the garden runs) ----

struct GardenVisitBlock {
    RaceProgressBlock race;
    uint8_t spare[2];
    int8_t raceMode;
    int8_t raceCourse;
    int8_t raceExtra;
    int8_t finisherCount;
};

void AL_ResetVisitBlock();
RaceProgressBlock* AL_GetRaceBlock();
void AL_MarkRaceUnlock(int32_t i);
void AL_MarkRaceUnlockSeen(int32_t i);
int32_t AL_GetRaceUnlock(int32_t i);
void AL_RaiseBestRank(int32_t i, int32_t v);
int32_t AL_GetCourseLevel(int32_t i);
void AL_RaiseCourseLevel(int32_t i);
void AL_GetCourseRecord(int32_t i, RaceCourseRecord* out);
void AL_SetCourseRecord(int32_t i, const RaceCourseRecord* in);
void AL_SetRaceMode(int32_t v);
int32_t AL_GetRaceMode();
void AL_SetRaceCourse(int32_t v);
int32_t AL_GetRaceCourse();
void AL_SetRaceExtraByte(int32_t v);
int32_t AL_GetRaceExtraByte();
void AL_ResetRaceFinisherCount();
int32_t AL_StepRaceFinisherCount();
int32_t AL_GetRaceFinisherCount();
