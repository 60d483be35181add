#pragma once
// The save record (1392 bytes, the file image) with its CRC, the copies of
// the game state into it and back, a new record's defaults, and the save
// files ./SAVEDATA/ZibexDXnn.zbx (01-99).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kSaveRecordSize = 1392;
constexpr int kMaxSaveFiles = 99;
constexpr const char* kSaveFolder = "./SAVEDATA/";

// Offsets of the record's fields; each is part of the file format.
namespace SaveOffset {
enum : uint32_t {
    Crc = 0,                // u16 CRC of bytes 4..1391, stored as a u32
    PlayTime = 4,           // u32 logic passes
    ClearTimes = 136,       // 23 times {minutes, seconds, fraction}
    FishingScores = 220,    // four groups of three i16 catch scores, descending (the trial select's weights)
    FishingBest = 244,      // four {i16 best weight, i16 kind}, up to the ring records at 260
    BestValues = 324,       // four tables of three u32
    TimesA = 372,           // two tables of three u32
    TimesC = 396,           // two tables of three u32
    ThreeValues = 420,      // three u32
    RacesA = 432,           // six 15-byte race records
    TimeRecords = 522,      // six records of three times
    MessageOption = 593,    // u8: bit 1 hides the event message windows
    Lives = 594,            // seven u8: one per playable character, then the second form
    SecondFormLives = 600,
    LastCharacter = 601,    // 0-7, 8 second form, 9 final story
    VibrationOption = 602,
    RingBankHigh = 603,     // u8: bits 16-23 of the ring bank
    LastLevelCleared = 604, // u16
    RingBankLow = 606,      // u16: bits 0-15 of the ring bank (at most 9,999,999: 24 bits)
    EventFlags = 608,       // 512 bits
    EventSeenFlags = 672,   // 512 bits
    ProgressBytes = 736,    // 8 bytes
    StoryStates = 744,      // eight 12-byte records
    StageClearCounts = 840, // 8 characters x 43 levels
    MissionBytes = 1184,    // 60 bytes
    EventThreadWord = 1244, // u32
    ExtraTimes = 1288,      // 10 times {minutes, seconds, fraction}
    TimesB = 1340,          // three u32
    TimesD = 1352,          // three u32
    RacesB = 1364,          // one race record
    TimeRecordB = 1379,     // one record of three times
};
} // namespace SaveOffset

// The highest value the last-character byte holds (the final story).
constexpr uint8_t kLastCharacterFinalStory = 9;
constexpr uint8_t kLastCharacterSecondForm = 8;

struct SaveRecord {
    uint8_t bytes[kSaveRecordSize];
};

// The save buffer and the state of the save files.
extern SaveRecord SaveBuffer;
struct SaveFileState {
    // The save list (SaveFileList): position 0 stands for "Create New File",
    // positions 1..fileCount for the listed files; a file's node
    // (SaveFileNode) is its name and its last-write time at the same index.
    std::vector<std::string> files; // the listed save files, in list order
    std::vector<int64_t> fileTimes; // their last-write times (seconds since 1970, UTC)
    uint8_t selected = 1;           // 1 = the first file of the list
    uint8_t fileCount = 0;
    std::string currentName;        // "ZibexDXnn.zbx"; empty: none
    uint8_t newFileRequest = 0;
    uint8_t noFile = 0;             // the record lives in memory only
    uint8_t saved = 0;              // 1 after a successful write
    uint8_t saveRequest = 0;        // the main loop writes the save after the frame
};
extern SaveFileState SaveFiles;

// Index of a character's lives byte among the seven.
int SaveLivesIndex(int character);

// CRC-16/X-25 of a byte range.
uint16_t Crc16X25(const uint8_t* data, size_t size);
uint16_t CalcSaveCrc(const SaveRecord* r);
bool CheckSaveCrc(const SaveRecord* r);
void StoreSaveCrc(SaveRecord* r);

// A new record: the defaults of every field and its CRC.
SaveRecord NewSaveRecord();
void CreateNewSaveData();
void InitSaveRecordDefaults(SaveRecord* r);
void UpdateSaveBuffer();
void LoadProgressFromSave();

// The steps of the two copies.
void PackEventFlags(SaveRecord* r);
void PackEventSeenFlags(SaveRecord* r);
void SaveProgressToBuffer(SaveRecord* r);
void PackStoryStates(SaveRecord* r);
void UnpackSaveMiscBytes(const SaveRecord* r);
void UnpackStoryStates(const SaveRecord* r);

// Reads the selected (or current) file into the save buffer. -1 when saving
// is off, the file cannot be read, or its CRC does not hold (the buffer then
// keeps a fresh record); 0 otherwise. What a read record may hold is brought
// into range.
int32_t ReadSaveFile();
// Writes the save buffer, through a temporary file renamed over the old one.
// -1 when saving is off, no number is free or the write failed ("saved"
// stays 0); 0 when written. A new file joins the list only once written; a
// failed one keeps its request for the next try.
int32_t WriteSaveFile();
int32_t WriteSaveFileNow();
void DeleteSaveFile();
// Lists the save files of the folder: "ZibexDXnn.zbx" with nn 01-99 (the
// name rewritten from its number), one whole record whose CRC holds; at most
// 99, in name order. Returns the count; bad files are skipped, never touched.
uint8_t ScanSaveFiles();
uint32_t GetSaveSlotCount();
void ResetSaveFileSelection();
void FreeSaveFileState();
// Asks the main loop to write the save after the frame; with saving off,
// only the buffer is rebuilt.
void RequestSave();
void ClearSaveRequest();

// ---- the labels of the file screens' save prompts ----
namespace SavePromptLabel {
enum : uint8_t { Retry = 0, Continue = 1, Manage = 2, Format = 3, Yes = 4, No = 5 };
}
constexpr uint32_t kSavePromptLabelCount = 6;
constexpr uint32_t kSavePromptCount = 5;
constexpr uint32_t kSavePromptItems = 3;
// The label a prompt's item shows in a text language; "" for none.
const char* SavePromptLabelText(uint32_t prompt, uint32_t item, uint32_t language);
// Draw callback of a prompt's item: the notice window, created once, shows
// the item's label in the current text language.
void DrawSavePromptLabel(uint32_t prompt, uint32_t item);
