/*
 * Turns the live game state into a fixed-size byte record, keeps that record in SaveBuffer, and
 * moves it to and from numbered files. Saving runs from RequestSave, through a later WriteSaveFile
 * that calls UpdateSaveBuffer, to the file; loading runs from ReadSaveFile into SaveBuffer, then
 * LoadProgressFromSave copies the record into the game's globals. Fields are placed by byte offset
 * with explicit byte order, and a CRC guards everything after its own word. SaveFiles holds the
 * file list, the selection and the request flags these functions share. The end of the code picks
 * the label texts for the save prompts.
 */
#include "core/flow/save/save_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <span>

#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/flow/main_loop.h"
#include "core/message/fonts.h"
#include "core/flow/story/story_state.h"
#include "core/story_flags.h"
#include "events/event_runtime.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/menus.h"
#include "frontend/missions/missions.h"
#include "frontend/progress/emblems.h"
#include "host/os/files.h"

SaveFileState SaveFiles;

namespace {

// The CRC word takes bytes 0-3, so the sum starts after it; a sum that covered its own storage
// could not be checked.
constexpr uint32_t kCrcStart = 4;
constexpr uint32_t kStoryStateSize = 12;
// A resume point holds the level in its high byte and the act in its low byte, the layout
// validLevelAct takes apart.
constexpr uint16_t kDefaultResumePoint = Level::VellgroveFirst << 8 | 0; // Vellgrove, act 0
constexpr int kDefaultEventFlag = StoryFlag::ZibexUnlocked;
// Lies past the 43 levels that the stage clear counts cover, so it cannot be mistaken for one of
// them.
constexpr uint16_t kNoLastLevel = 100;
// A new game's record: its best values, times and lives (the data kit
// writes its new-game save from these rows).
constexpr int kNewClearTimes = 23, kNewExtraTimes = 10;
// Covers the six character bytes and the second form's byte: offset 594 + 6 is SecondFormLives at
// 600.
constexpr int kNewLivesCount = 7;
constexpr uint8_t kNewLives = 4;
// Twelve u32 values take 48 bytes, 324 to 371, and end right where TimesA begins; a longer list
// would run into it.
constexpr uint32_t kNewBestValues[] = {8000, 6000, 3000, 8000, 6000, 3000, 20000, 15000, 10000, 20000, 15000, 10000};
constexpr uint32_t kNewThreeValues[] = {2000, 1500, 1000};
constexpr uint8_t kNewTimeRecords[6][9] = {
    {12, 0, 0, 13, 30, 0, 15, 0, 0}, {5, 0, 0, 6, 30, 0, 8, 0, 0},   {6, 30, 0, 7, 30, 0, 8, 30, 0},
    {2, 30, 0, 3, 0, 0, 3, 30, 0},   {4, 0, 0, 3, 30, 0, 3, 0, 0},  {0, 15, 0, 0, 30, 0, 0, 45, 0},
};
constexpr uint8_t kNewTimeRecordB[9] = {12, 0, 0, 13, 30, 0, 15, 0, 0};

// Stores the low byte first whatever the host's byte order, so 0x1234 becomes 34 12. Going byte by
// byte also lets a field sit at an odd offset. The offset is not checked against the record's
// size.
void put16(SaveRecord* r, uint32_t at, uint16_t v) {
    r->bytes[at] = static_cast<uint8_t>(v);
    r->bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put32(SaveRecord* r, uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) r->bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t get16(const SaveRecord* r, uint32_t at) {
    return static_cast<uint16_t>(r->bytes[at] | r->bytes[at + 1] << 8);
}

uint32_t get32(const SaveRecord* r, uint32_t at) {
    uint32_t v = 0;
    // The byte is widened to 32 bits before the shift; shifting a promoted int by 24 could reach
    // its sign bit.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(r->bytes[at + i]) << (8 * i);
    return v;
}

void putValues(SaveRecord* r, uint32_t at, std::span<const uint32_t> values) {
    for (uint32_t v : values) {
        put32(r, at, v);
        at += 4;
    }
}

void putBytes(SaveRecord* r, uint32_t at, std::span<const uint8_t> values) {
    for (uint8_t v : values) r->bytes[at++] = v;
}

// n times {99 minutes, 59 seconds, 59}: no time recorded yet.
void putEmptyTimes(SaveRecord* r, uint32_t at, int n) {
    constexpr uint8_t kNoTime[] = {99, 59, 59};
    // Each time is three bytes, so entry i starts at 3 * i; 23 clear times from offset 136 fill
    // bytes 136 to 204.
    for (int i = 0; i < n; ++i) putBytes(r, at + 3 * i, kNoTime);
}

// 512 flag bytes as 512 bits: a flag is saved set only when its byte is 1.
template <typename Flag>
void packFlags(SaveRecord* r, uint32_t at, const Flag* flags) {
    // The bits below are only ever OR-ed in, so the 64 bytes are cleared first; otherwise a flag
    // saved earlier would stay set after the game cleared it.
    for (int i = 0; i < kEventFlagCount / 8; ++i) r->bytes[at + i] = 0;
    for (int i = 0; i < kEventFlagCount; ++i) {
        // Flag 10 goes to byte 1, bit 2 (10 / 8 and 10 % 8). A flag byte holding 2 or more is
        // saved as clear and comes back as 0.
        if (flags[i] == 1) r->bytes[at + i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    }
}

template <typename Flag>
void unpackFlags(const SaveRecord* r, uint32_t at, Flag* flags) {
    for (int i = 0; i < kEventFlagCount; ++i) flags[i] = static_cast<Flag>((r->bytes[at + i / 8] >> (i % 8)) & 1);
}

// Splits a level and act code: 0x0301 is level 3, act 1. Both halves must be below their counts.
bool validLevelAct(uint16_t code) { return (code >> 8) < kLevelCount && (code & 0xFF) < kActCount; }

// A record read from a file holds only what the game can use.
void clampReadRecord(SaveRecord* r) {
    if (r->bytes[SaveOffset::LastCharacter] > kLastCharacterFinalStory) r->bytes[SaveOffset::LastCharacter] = 0;
    for (int i = 0; i < kStoryStateCount; ++i) {
        const uint32_t at = SaveOffset::StoryStates + i * kStoryStateSize;
        if (static_cast<int8_t>(r->bytes[at]) < 0 || r->bytes[at] > 2) r->bytes[at] = 0;
        // These are the signed scene step and scene index. -1 is the lowest value kept, so 0xFFFE
        // (-2) becomes 0xFFFF (-1), while values from 0 up pass unchanged.
        for (uint32_t field : {2u, 4u}) {
            if (static_cast<int16_t>(get16(r, at + field)) < -1) put16(r, at + field, 0xFFFF);
        }
        if (!validLevelAct(get16(r, at + 8))) put16(r, at + 8, kDefaultResumePoint);
        const uint16_t target = get16(r, at + 10);
        // 0xFFFF is a legal target although it is no level and act, so it is let through, and it
        // also replaces a bad code.
        if (target != 0xFFFF && !validLevelAct(target)) put16(r, at + 10, 0xFFFF);
    }
}

// Pads to two digits, so 7 gives "ZibexDX07.zbx". For 1 to 99 the name is 13 characters long with
// its digits at indexes 7 and 8, which isSaveFileName and slotOfName rely on.
std::string numberedName(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "ZibexDX%02d.zbx", n);
    return name;
}

std::string savePath(const std::string& name) { return std::string(kSaveFolder) + name; }

// A listed or current name is one of ours: "ZibexDXnn.zbx" in any case.
bool isSaveFileName(const std::string& name) {
    return name.size() == 13 && host::os::matchWildcard("ZibexDX??.zbx", name) &&
           std::isdigit(static_cast<unsigned char>(name[7])) && std::isdigit(static_cast<unsigned char>(name[8]));
}

// The lowest number whose name is neither in the list (ignoring case) nor
// on the disk: a file left out of the list (damaged, unreadable) is the
// player's, and a new save never writes over it.
int lowestFreeNumber() {
    // With 01 and 03 listed and a damaged 02 on the disk, the result is 4. A result of 0 means
    // that no number is free.
    for (int n = 1; n <= kMaxSaveFiles; ++n) {
        const std::string name = numberedName(n);
        const bool taken = std::any_of(SaveFiles.files.begin(), SaveFiles.files.end(),
                                       [&](const std::string& f) { return host::os::equalsIgnoreCase(f, name); });
        if (!taken && !host::os::fileExists(savePath(name))) return n;
    }
    return 0;
}

// Keeps names and times at matching indexes. fileCount is left to the caller: ScanSaveFiles sets
// it once at the end, WriteSaveFile adds one.
void AppendSaveFileNode(const std::string& name, int64_t lastWrite) {
    SaveFiles.files.push_back(name);
    SaveFiles.fileTimes.push_back(lastWrite);
}

// The number in characters 7 and 8 of a found name, 0 when they are not digits.
int slotOfName(const std::string& name) {
    if (name.size() < 9) return 0;
    const unsigned char a = static_cast<unsigned char>(name[7]), b = static_cast<unsigned char>(name[8]);
    if (!std::isdigit(a) || !std::isdigit(b)) return 0;
    return (a - '0') * 10 + (b - '0');
}

// Turns the 1-based selection into a list entry. Position 0 ("Create New File") and a position
// past the end, as can remain after the last entry is deleted, give null. The pointer is into the
// vector, so it does not outlive a change to the list.
const std::string* selectedFileName() {
    const size_t index = SaveFiles.selected;
    if (index == 0 || index > SaveFiles.files.size()) return nullptr;
    return &SaveFiles.files[index - 1];
}

} // namespace

// Gives 0 to 5 only, with 0 for a character not named here. The seventh byte belongs to the second
// form and is reached through SecondFormLives instead.
int SaveLivesIndex(int character) {
    switch (character) {
    case Character::Torvy: return 1;
    case Character::Brakklod: return 2;
    case Character::Ryn: return 3;
    case Character::Q702: return 4;
    case Character::Gub: return 5;
    default: return 0;
    }
}

// Reflected 0x1021, initial 0xFFFF, bits least significant first, result
// inverted.
uint16_t Crc16X25(const uint8_t* data, size_t size) {
    // 0x8408 is 0x1021 with its bits reversed, which suits the right shift. The standard check for
    // this CRC is the ASCII text "123456789", which gives 0x906E; an empty range gives 0.
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : crc >> 1;
    }
    return static_cast<uint16_t>(~crc);
}

uint16_t CalcSaveCrc(const SaveRecord* r) { return Crc16X25(r->bytes + kCrcStart, kSaveRecordSize - kCrcStart); }

bool CheckSaveCrc(const SaveRecord* r) { return CalcSaveCrc(r) == get16(r, SaveOffset::Crc); }

// Stores the 16-bit sum as a u32, leaving bytes 2 and 3 zero. CheckSaveCrc compares only the low
// half. It must be the last step after any change to the record.
void StoreSaveCrc(SaveRecord* r) { put32(r, SaveOffset::Crc, CalcSaveCrc(r)); }

void InitSaveRecordDefaults(SaveRecord* r) {
    std::memcpy(&r->bytes[SaveOffset::TimeRecords], kNewTimeRecords, sizeof kNewTimeRecords);
}

SaveRecord NewSaveRecord() {
    // Zeroes the whole record first, so fields that no later step fills, such as the play time,
    // start at 0.
    SaveRecord r {};
    putEmptyTimes(&r, SaveOffset::ClearTimes, kNewClearTimes);
    putValues(&r, SaveOffset::BestValues, kNewBestValues);
    InitSaveRecordTimesA(&r);
    InitSaveRecordTimesC(&r);
    putValues(&r, SaveOffset::ThreeValues, kNewThreeValues);
    InitSaveRecordRacesA(&r);
    InitSaveRecordDefaults(&r);
    for (int i = 0; i < kNewLivesCount; ++i) r.bytes[SaveOffset::Lives + i] = kNewLives;
    put16(&r, SaveOffset::LastLevelCleared, kNoLastLevel);
    // Sets one flag bit directly, using the same byte and bit layout as packFlags.
    r.bytes[SaveOffset::EventFlags + kDefaultEventFlag / 8] |= 1u << (kDefaultEventFlag % 8);
    // Fills the resume point of story state 0 only; the other seven keep 0 there.
    put16(&r, SaveOffset::StoryStates + 8, kDefaultResumePoint);
    putEmptyTimes(&r, SaveOffset::ExtraTimes, kNewExtraTimes);
    InitSaveRecordTimesB(&r);
    InitSaveRecordTimesD(&r);
    InitSaveRecordRacesB(&r);
    putBytes(&r, SaveOffset::TimeRecordB, kNewTimeRecordB);
    // Comes after every default is in place, so that the new record passes CheckSaveCrc as it
    // stands.
    StoreSaveCrc(&r);
    return r;
}

// The game starts with a new record in the buffer.
SaveRecord SaveBuffer = NewSaveRecord();

void CreateNewSaveData() {
    SaveBuffer = NewSaveRecord();
    ResetRings();
}

void PackEventFlags(SaveRecord* r) { packFlags(r, SaveOffset::EventFlags, EventFlags); }
void PackEventSeenFlags(SaveRecord* r) { packFlags(r, SaveOffset::EventSeenFlags, EventSeenFlags); }

void SaveProgressToBuffer(SaveRecord* r) {
    std::memcpy(&r->bytes[SaveOffset::ProgressBytes], StoryProgressBytes, sizeof StoryProgressBytes);
    PackStoryStates(r);
    std::memcpy(&r->bytes[SaveOffset::StageClearCounts], StageClearCounts, sizeof StageClearCounts);
    std::memcpy(&r->bytes[SaveOffset::MissionBytes], MissionBytes, sizeof MissionBytes);
    put32(r, SaveOffset::EventThreadWord, EventThreadWord);
    r->bytes[SaveOffset::VibrationOption] = VibrationOption;
    // The ring bank the stages fill and the garden's market spends; capped
    // at 9,999,999, it fits the record's three spare bytes.
    const uint32_t bank = GetScore();
    // The bank is split over two fields: 9,999,999 is 0x98967F, so the low word gets 0x967F and
    // the high byte 0x98. UnpackSaveMiscBytes joins them again.
    put16(r, SaveOffset::RingBankLow, static_cast<uint16_t>(bank));
    r->bytes[SaveOffset::RingBankHigh] = static_cast<uint8_t>(bank >> 16);
}

void PackStoryStates(SaveRecord* r) {
    for (int i = 0; i < kStoryStateCount; ++i) {
        const StoryState& s = StoryStates[i];
        const uint32_t at = SaveOffset::StoryStates + i * kStoryStateSize;
        r->bytes[at] = static_cast<uint8_t>(s.timeOfDay);
        // This byte has no field in StoryState; writing 0 keeps the record's content, and so its
        // CRC, the same for the same state.
        r->bytes[at + 1] = 0;
        // The signed values are stored as their 16-bit patterns, -1 as 0xFFFF, and
        // UnpackStoryStates casts them back through int16_t to recover the sign.
        put16(r, at + 2, static_cast<uint16_t>(s.sceneStep));
        put16(r, at + 4, static_cast<uint16_t>(s.sceneIndex));
        put16(r, at + 6, s.entrance);
        put16(r, at + 8, s.resumePoint);
        put16(r, at + 10, s.target);
    }
}

void UnpackStoryStates(const SaveRecord* r) {
    for (int i = 0; i < kStoryStateCount; ++i) {
        StoryState& s = StoryStates[i];
        const uint32_t at = SaveOffset::StoryStates + i * kStoryStateSize;
        s.timeOfDay = static_cast<int8_t>(r->bytes[at]);
        s.sceneStep = static_cast<int16_t>(get16(r, at + 2));
        s.sceneIndex = static_cast<int16_t>(get16(r, at + 4));
        s.entrance = get16(r, at + 6);
        s.resumePoint = get16(r, at + 8);
        s.target = get16(r, at + 10);
    }
}

void UnpackSaveMiscBytes(const SaveRecord* r) {
    std::memcpy(StoryProgressBytes, &r->bytes[SaveOffset::ProgressBytes], sizeof StoryProgressBytes);
    std::memcpy(StageClearCounts, &r->bytes[SaveOffset::StageClearCounts], sizeof StageClearCounts);
    std::memcpy(MissionBytes, &r->bytes[SaveOffset::MissionBytes], sizeof MissionBytes);
    VibrationOption = r->bytes[SaveOffset::VibrationOption];
    EventThreadWord = get32(r, SaveOffset::EventThreadWord);
    // A bank past the cap (a hand-made file) is brought down to it.
    SetScore(get16(r, SaveOffset::RingBankLow) | static_cast<uint32_t>(r->bytes[SaveOffset::RingBankHigh]) << 16);
}

void UpdateSaveBuffer() {
    // Starts from the current buffer so that fields not gathered here, such as the clear times,
    // carry over. The work is done on a copy, and SaveBuffer is replaced only once the CRC is
    // stored.
    SaveRecord r = SaveBuffer;
    put32(&r, SaveOffset::PlayTime, PlayTime);
    if (ZibexSecondFormFlag) {
        r.bytes[SaveOffset::SecondFormLives] = static_cast<uint8_t>(LifeCount);
    } else {
        // Must stay ahead of the next line, which reads LifeCount after this call.
        SetTrialLives();
        r.bytes[SaveOffset::Lives + SaveLivesIndex(CurrentCharacter)] = static_cast<uint8_t>(LifeCount);
    }
    uint8_t last = static_cast<uint8_t>(CurrentCharacter);
    // Only character 0 can be saved as one of the two special codes. The second form is tested
    // first, so it wins over the final story when both are on.
    if (last == 0) {
        if (ZibexSecondFormFlag) {
            last = kLastCharacterSecondForm;
        } else if (FinalStorySwitch) {
            last = kLastCharacterFinalStory;
        }
    }
    r.bytes[SaveOffset::LastCharacter] = last;
    put16(&r, SaveOffset::LastLevelCleared, LastLevelCleared);
    PackEventFlags(&r);
    PackEventSeenFlags(&r);
    SaveProgressToBuffer(&r);
    StoreSaveCrc(&r);
    SaveBuffer = r;
}

void LoadProgressFromSave() {
    const SaveRecord* r = &SaveBuffer;
    PlayTime = get32(r, SaveOffset::PlayTime);
    // ZibexSecondFormFlag has to be set before this call: it picks which lives byte is read, and
    // when it is on, the current character is left as it is.
    if (ZibexSecondFormFlag) {
        LifeCount = static_cast<int8_t>(r->bytes[SaveOffset::SecondFormLives]);
    } else {
        const uint8_t last = r->bytes[SaveOffset::LastCharacter];
        // Codes 8 (second form) and 9 (final story) are not character numbers, so both load as
        // character 0. This precedes the lives lookup, which is indexed by CurrentCharacter.
        SetCurrentCharacterOnly(last > 7 ? 0 : last);
        LifeCount = static_cast<int8_t>(r->bytes[SaveOffset::Lives + SaveLivesIndex(CurrentCharacter)]);
    }
    LastLevelCleared = get16(r, SaveOffset::LastLevelCleared);
    unpackFlags(r, SaveOffset::EventFlags, EventFlags);
    unpackFlags(r, SaveOffset::EventSeenFlags, EventSeenFlags);
    UnpackStoryStates(r);
    UnpackSaveMiscBytes(r);
}

int32_t ReadSaveFile() {
    if (SaveFiles.noFile) return -1;
    // The buffer is reset before anything can fail, so each later -1 leaves a fresh record rather
    // than the previous game's. With noFile set, the return above comes first and the memory-only
    // record survives.
    CreateNewSaveData();
    // An empty list falls back to the current name; otherwise the selection decides, and position
    // 0 yields no name.
    const std::string* name = SaveFiles.files.empty() ? &SaveFiles.currentName : selectedFileName();
    if (name == nullptr || !isSaveFileName(*name)) return -1;
    // A short file replaces only the start of the fresh record (an empty one
    // replaces nothing); no more than a record is read of a longer one.
    SaveRecord r = SaveBuffer;
    if (host::os::readFileAt(savePath(*name), 0, r.bytes) < 0) {
        std::fprintf(stderr, "save: cannot read %s\n", name->c_str());
        return -1;
    }
    // The sum covers the file's bytes together with whatever the fresh record kept. An empty file
    // therefore passes, since the new record already carries a matching CRC.
    if (!CheckSaveCrc(&r)) {
        std::fprintf(stderr, "save: %s is damaged (its check sum does not match)\n", name->c_str());
        return -1;
    }
    clampReadRecord(&r);
    SaveBuffer = r;
    return 0;
}

int32_t WriteSaveFile() {
    SaveFiles.saved = 0;
    if (SaveFiles.noFile) return -1;
    // A save that cannot be written is tried in at most five frames.
    if (SaveFrameCounter > 4) ClearSaveRequest();
    host::os::createDirectory(kSaveFolder);
    // Done ahead of the name checks, so SaveBuffer holds the current state even when the write
    // then fails.
    UpdateSaveBuffer();

    std::string name = SaveFiles.currentName;
    const bool newFile = SaveFiles.newFileRequest != 0;
    if (newFile) {
        const int n = SaveFiles.fileCount >= kMaxSaveFiles ? 0 : lowestFreeNumber();
        if (n == 0) {
            SaveFiles.newFileRequest = 0;
            std::fprintf(stderr, "save: no free save file number\n");
            return -1;
        }
        name = numberedName(n);
    }
    // Catches an empty current name, the case where no file has been chosen and no new one was
    // asked for.
    if (!isSaveFileName(name)) {
        std::fprintf(stderr, "save: no save file chosen\n");
        return -1;
    }
    if (!host::os::writeFileAtomic(savePath(name), {SaveBuffer.bytes, kSaveRecordSize})) {
        // A new file is listed only once it exists; its request stays for the
        // next try.
        std::fprintf(stderr, "save: cannot write %s\n", name.c_str());
        return -1;
    }
    if (newFile) {
        // Reached only after the write succeeded. The new entry goes at the end of the list, so
        // its 1-based position equals the list's size.
        SaveFiles.newFileRequest = 0;
        SaveFiles.currentName = name;
        AppendSaveFileNode(name, static_cast<int64_t>(std::time(nullptr)));
        ++SaveFiles.fileCount;
        SaveFiles.selected = static_cast<uint8_t>(SaveFiles.files.size());
    }
    ClearSaveRequest();
    ClearKeyStates();
    SaveFiles.saved = 1;
    return 0;
}

int32_t WriteSaveFileNow() { return WriteSaveFile(); }

void DeleteSaveFile() {
    const std::string* name = selectedFileName();
    if (name == nullptr || !isSaveFileName(*name)) return;
    // The disk comes first: if the file cannot be deleted, its entry stays in the list.
    if (!host::os::deleteFile(savePath(*name))) return;
    // The selection itself is not moved, so it now points at the entry that followed, or past the
    // end if the last one was deleted.
    SaveFiles.files.erase(SaveFiles.files.begin() + (SaveFiles.selected - 1));
    if (SaveFiles.selected <= SaveFiles.fileTimes.size())
        SaveFiles.fileTimes.erase(SaveFiles.fileTimes.begin() + (SaveFiles.selected - 1));
    if (SaveFiles.fileCount > 0) --SaveFiles.fileCount;
}

uint8_t ScanSaveFiles() {
    SaveFiles.files.clear();
    SaveFiles.fileTimes.clear();
    for (const host::os::FoundFile& f : host::os::findFiles(std::string(kSaveFolder) + "ZibexDX??.zbx")) {
        if (SaveFiles.files.size() >= static_cast<size_t>(kMaxSaveFiles)) break;
        const int slot = slotOfName(f.name);
        // Number 00 and names without two digits both fail the lower bound, as slotOfName gives 0
        // for them.
        if (f.isDirectory || slot < 1 || slot > kMaxSaveFiles) continue;
        // Each number is listed once, under the name that reads, writes and
        // deletes resolve to, even where the disk holds its case twins.
        const std::string listed = numberedName(slot);
        if (std::find(SaveFiles.files.begin(), SaveFiles.files.end(), listed) != SaveFiles.files.end()) continue;
        // Only a record's worth is read, into a record of the scan's own: a
        // damaged file never reaches the buffer, which keeps the last good
        // record read.
        SaveRecord r;
        // Demands exactly 1392 bytes, so r is filled completely before it is used. This is
        // stricter than ReadSaveFile, which accepts a short file.
        if (host::os::readFileAt(savePath(listed), 0, r.bytes) != static_cast<int64_t>(kSaveRecordSize)) continue;
        if (!CheckSaveCrc(&r)) continue;
        // Each good file overwrites the one before, so after the scan the buffer holds the record
        // of the last file listed.
        SaveBuffer = r;
        AppendSaveFileNode(listed, f.lastWrite);
    }
    SaveFiles.fileCount = static_cast<uint8_t>(SaveFiles.files.size());
    return SaveFiles.fileCount;
}

uint32_t GetSaveSlotCount() { return 15; }

// Resets the selection, count and name but leaves the two vectors alone; FreeSaveFileState empties
// those and leaves these fields.
void ResetSaveFileSelection() {
    SaveFiles.selected = 1;
    SaveFiles.fileCount = 0;
    SaveFiles.currentName.clear();
}

void FreeSaveFileState() {
    SaveFiles.files.clear();
    SaveFiles.fileTimes.clear();
}

void RequestSave() {
    if (SaveFiles.noFile) {
        UpdateSaveBuffer();
        return;
    }
    SaveFiles.saveRequest = 1;
}

// The frame counter is reset together with the request, so the next request gets its full number
// of tries.
void ClearSaveRequest() {
    SaveFiles.saveRequest = 0;
    SaveFrameCounter = 0;
}

// ---- the labels of the file screens' save prompts ----

// Each label by text language (0 Japanese ... 4 German); "" shows nothing.
static const char* const SavePromptLabelTable[kSavePromptLabelCount][5] = {
    {"", "", "\aR\xE9" "essayer", "\aVolver a intentarlo", "\aWiederholen"},
    {"", "\aContinue without saving", "\aContinuer sans sauvegarder", "\aContinuar sin guardar",
     "\aOhne Speichern fortfahren"},
    {"", "", "\aG\xE9rer la Memory Card", "\aReorganizar el contenido de la Memory Card", "\aMemory Card verwalten"},
    {"", "", "\aFormater", "\aFormatear", "\aFormatieren"},
    {"", "", "\aOui", "\aS\xED", "\aJa"},
    {"", "", "\aNon", "\aNo", "\aNein"},
};

// The labels of each prompt's items; -1 past its list.
static const int8_t SavePromptItemTable[kSavePromptCount][kSavePromptItems] = {
    {SavePromptLabel::Retry, SavePromptLabel::Continue, -1},
    {SavePromptLabel::Retry, SavePromptLabel::Continue, SavePromptLabel::Manage},
    {SavePromptLabel::Retry, SavePromptLabel::Continue, SavePromptLabel::Format},
    {SavePromptLabel::Yes, SavePromptLabel::No, -1},
    {SavePromptLabel::Yes, SavePromptLabel::No, SavePromptLabel::Continue},
};

// Goes from prompt and item to a label number, then to the text. Prompt 1, item 1, language 4
// gives Continue in German; prompt 0, item 2 is -1 and gives "". In the label table, a string is
// split after \xE9 where a letter from a to f follows, because the escape would otherwise take
// that letter as another hex digit.
const char* SavePromptLabelText(uint32_t prompt, uint32_t item, uint32_t language) {
    // The arguments are unsigned, so a negative value passed in arrives as a huge one and is
    // turned away here too.
    if (prompt >= kSavePromptCount || item >= kSavePromptItems || language >= 5) return "";
    const int8_t label = SavePromptItemTable[prompt][item];
    return label < 0 ? "" : SavePromptLabelTable[label][language];
}

void DrawSavePromptLabel(uint32_t prompt, uint32_t item) {
    CreateNoticeWindow();
    ShowNotice(SavePromptLabelText(prompt, item, TextLanguage));
}
