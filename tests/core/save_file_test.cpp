/*
 * Tests the save path in both directions: live progress globals are packed into SaveBuffer and
 * written to a file in SAVEDATA, then read into SaveBuffer and unpacked into the globals.
 * WriteSaveFile refreshes the buffer itself, but reading takes two calls, ReadSaveFile and then
 * LoadProgressFromSave. SaveFiles holds the shared state: the listed names, the selection, the
 * current name and the request flags that steer a write. Tests set these globals directly, often
 * wiping them between write and read so that a passing value can only have come from disk. The
 * byte offsets checked here pin the file layout.
 */
#include "core/flow/save/save_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/story/story_state.h"
#include "events/event_runtime.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/menus.h"
#include "frontend/missions/missions.h"
#include "support/test_temp_folder.h"

namespace {

uint16_t u16At(const SaveRecord& r, uint32_t at) { return static_cast<uint16_t>(r.bytes[at] | r.bytes[at + 1] << 8); }
// Reads little-endian like u16At. The top byte is widened before the shift because a byte promotes
// to int, where a value of 0x80 or more would land in the sign bit.
uint32_t u32At(const SaveRecord& r, uint32_t at) {
    return r.bytes[at] | r.bytes[at + 1] << 8 | r.bytes[at + 2] << 16 | static_cast<uint32_t>(r.bytes[at + 3]) << 24;
}

// Binary mode keeps the bytes untranslated on Windows. A file that cannot be opened gives an empty
// vector, not an error.
std::vector<uint8_t> fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening a stream does not create folders, so the parent is made first. The temporary stream
// closes at the end of its statement, so the file is complete on return; an existing file is
// replaced, and size 0 leaves an empty one.
void writeBytes(const std::filesystem::path& p, const uint8_t* data, size_t size) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Gives each test its own folder and cleared progress, since the save code works on globals that
// outlive a test.
class SaveFileTest : public ::testing::Test {
protected:
    TempFolder folder;
    void SetUp() override {
        folder.enter();
        clearProgress();
        // This flag, FinalStorySwitch and CurrentCharacter affect the stored character code and
        // which life byte is used, so tests start from plain character 0 unless they choose
        // otherwise.
        ZibexSecondFormFlag = 0;
        FinalStorySwitch = 0;
        GameMode = GameModeId::StoryField;
        CurrentCharacter = 0;
        SaveFrameCounter = 0;
    }
    void TearDown() override {
        clearProgress();
        GameMode = GameModeId::Start;
    }
    // No save state and no progress, whatever the tests before left.
    static void clearProgress() {
        SaveFiles = SaveFileState {};
        CreateNewSaveData();
        std::memset(EventFlags, 0, sizeof EventFlags);
        std::memset(EventSeenFlags, 0, sizeof EventSeenFlags);
        std::memset(StageClearCounts, 0, sizeof StageClearCounts);
        std::memset(MissionBytes, 0, sizeof MissionBytes);
        for (StoryState& s : StoryStates) s = StoryState {};
    }
    std::filesystem::path saveFile(const char* name) const { return folder.path() / "SAVEDATA" / name; }
};

TEST(SaveCrc, IsCrc16X25OverBytesFourOn) {
    // The customary CRC check string; length 9 leaves out the terminating null.
    const char* check = "123456789";
    EXPECT_EQ(Crc16X25(reinterpret_cast<const uint8_t*>(check), 9), 0x906E);

    SaveRecord r = NewSaveRecord();
    EXPECT_TRUE(CheckSaveCrc(&r));
    EXPECT_EQ(u32At(r, 0) >> 16, 0u); // stored as a u32 with the high half clear
    const uint16_t crc = CalcSaveCrc(&r);
    // Bytes 2 and 3 are the clear high half of the stored CRC. The sum skips bytes 0 to 3, so
    // storing the result does not change what it is computed over.
    r.bytes[2] = 0x55;
    r.bytes[3] = 0xAA;
    EXPECT_EQ(CalcSaveCrc(&r), crc);
    // Byte 4 is the first one covered, so flipping a single bit there must change the CRC.
    r.bytes[4] ^= 1;
    EXPECT_NE(CalcSaveCrc(&r), crc);
}

TEST(SaveRecordDefaults, NewRecordHoldsTheTableValues) {
    const SaveRecord r = NewSaveRecord();
    EXPECT_EQ(r.bytes[136], 99);
    EXPECT_EQ(r.bytes[137], 59);
    // Index 22 in steps of three bytes: 136 + 66 + 2 = 204. Byte 205, right after it, must still
    // be zero.
    EXPECT_EQ(r.bytes[136 + 3 * 22 + 2], 59);
    EXPECT_EQ(r.bytes[205], 0);
    EXPECT_EQ(u32At(r, 324), 8000u);
    EXPECT_EQ(u32At(r, 348), 20000u);
    EXPECT_EQ(u32At(r, 368), 10000u);
    EXPECT_EQ(u32At(r, 372), 9000u);
    EXPECT_EQ(u32At(r, 396), 10000u);
    EXPECT_EQ(u32At(r, 428), 1000u);
    EXPECT_EQ(r.bytes[432], 0x0A);
    EXPECT_EQ(r.bytes[432 + 15 * 5 + 12], 0x07);
    const uint8_t lastTimes[9] = {0, 15, 0, 0, 30, 0, 0, 45, 0};
    EXPECT_EQ(std::memcmp(&r.bytes[522 + 45], lastTimes, 9), 0);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(r.bytes[594 + i], 4);
    EXPECT_EQ(u16At(r, 604), 100);
    // Flags are packed eight to a byte, lowest bit first: 65 is byte 8, bit 1, so the flags begin
    // at 608 and the mask is 0x02.
    EXPECT_EQ(r.bytes[616], 0x02); // event flag 65
    // Level in the high byte, act in the low one: 0x1A00 is level 26, act 0. Story records are 12
    // bytes apart, which puts the next resume point at 764.
    EXPECT_EQ(u16At(r, 752), 0x1A00);
    EXPECT_EQ(u16At(r, 764), 0); // record 1's resume point
    EXPECT_EQ(r.bytes[1288 + 27], 99);
    EXPECT_EQ(u32At(r, 1352), 10000u);
    EXPECT_EQ(r.bytes[1364 + 6], 0x14);
    EXPECT_EQ(r.bytes[1379 + 4], 30);
}

TEST_F(SaveFileTest, WrittenSaveReadsBackFieldByField) {
    CurrentCharacter = 5;
    PlayTime = 123456;
    LifeCount = 9;
    LastLevelCleared = 12;
    VibrationOption = 1;
    EventThreadWord = 0xCAFEBABE;
    EventFlags[3] = 1;
    EventFlags[511] = 1;
    EventFlags[7] = 2; // only a byte of exactly 1 counts as set
    EventSeenFlags[100] = 1;
    StageClearCounts[5][3] = 7;
    MissionBytes[59] = 0x80;
    StoryProgressBytes[2] = 0x33;
    StoryStates[3] = {2, 0x77, 5, 4, 3, 0x2101, 0x1D02};
    // With nothing listed, a new-file request takes number 01.
    SaveFiles.newFileRequest = 1;
    ASSERT_EQ(WriteSaveFile(), 0);
    EXPECT_EQ(SaveFiles.saved, 1);
    EXPECT_EQ(SaveFiles.currentName, "ZibexDX01.zbx");
    const std::vector<uint8_t> bytes = fileBytes(saveFile("ZibexDX01.zbx"));
    // Must hold before the index below, which would otherwise run past a short file.
    ASSERT_EQ(bytes.size(), kSaveRecordSize);
    EXPECT_EQ(bytes[SaveOffset::Lives + 3], 9); // character 5's byte

    // Everything forgotten, then read back.
    PlayTime = 0;
    LifeCount = 0;
    LastLevelCleared = 0;
    VibrationOption = 0;
    EventThreadWord = 0;
    std::memset(EventFlags, 0, sizeof EventFlags);
    std::memset(EventSeenFlags, 0, sizeof EventSeenFlags);
    std::memset(StageClearCounts, 0, sizeof StageClearCounts);
    std::memset(MissionBytes, 0, sizeof MissionBytes);
    StoryProgressBytes[2] = 0;
    StoryStates[3] = {};
    CurrentCharacter = 0;
    SaveFiles = SaveFileState {};

    // The reset also emptied the current name, so this scan is what gives ReadSaveFile a file to
    // open.
    ScanSaveFiles();
    ASSERT_EQ(SaveFiles.files, std::vector<std::string> {"ZibexDX01.zbx"});
    ASSERT_EQ(ReadSaveFile(), 0);
    LoadProgressFromSave();
    EXPECT_EQ(CurrentCharacter, 5);
    EXPECT_EQ(PlayTime, 123456u);
    EXPECT_EQ(LifeCount, 9);
    EXPECT_EQ(LastLevelCleared, 12);
    EXPECT_EQ(VibrationOption, 1);
    EXPECT_EQ(EventThreadWord, 0xCAFEBABEu);
    EXPECT_EQ(EventFlags[3], 1);
    EXPECT_EQ(EventFlags[511], 1);
    EXPECT_EQ(EventFlags[7], 0);
    // A fresh record has flag 65 set, so zero here shows that the write packed the live flags over
    // the default.
    EXPECT_EQ(EventFlags[65], 0); // the saved state had it clear
    EXPECT_EQ(EventSeenFlags[100], 1);
    EXPECT_EQ(StageClearCounts[5][3], 7);
    EXPECT_EQ(MissionBytes[59], 0x80);
    EXPECT_EQ(StoryProgressBytes[2], 0x33);
    const StoryState& s = StoryStates[3];
    EXPECT_EQ(s.timeOfDay, 2);
    EXPECT_EQ(s.unused, 0); // not kept
    EXPECT_EQ(s.sceneStep, 5);
    EXPECT_EQ(s.sceneIndex, 4);
    EXPECT_EQ(s.entrance, 3);
    EXPECT_EQ(s.resumePoint, 0x2101);
    EXPECT_EQ(s.target, 0x1D02);
}

TEST_F(SaveFileTest, TheRingBankReadsBackFromTheFile) {
    // Banks below and above 16 bits and the cap: each written to a file and
    // read back after the counter was changed.
    for (const uint32_t bank : {0u, 5000u, 70000u, 1234567u, 9999999u}) {
        SCOPED_TRACE(bank);
        SaveFiles = SaveFileState {};
        SetScore(bank);
        // Naming the file without a new-file request writes to that name, so each pass replaces
        // the same file and the scan finds just one.
        SaveFiles.currentName = "ZibexDX03.zbx";
        ASSERT_EQ(WriteSaveFile(), 0);
        // The counter must differ from the bank before the load, or a load that did nothing would
        // pass; bank 0 therefore needs a nonzero value. The bank is stored as 16 low bits plus a
        // high byte: 70000 is 1 * 65536 + 4464.
        SetScore(bank == 0 ? 42 : 0);
        SaveFiles = SaveFileState {};
        ASSERT_EQ(ScanSaveFiles(), 1);
        ASSERT_EQ(ReadSaveFile(), 0);
        LoadProgressFromSave();
        EXPECT_EQ(GetScore(), bank);
    }
    // The bank leaves every neighbouring field as it was.
    SetScore(9999999);
    // Two different nonzero bytes, so an overwrite of either one or a swap would show.
    LastLevelCleared = 0x1234;
    VibrationOption = 1;
    UpdateSaveBuffer();
    EXPECT_EQ(u16At(SaveBuffer, SaveOffset::LastLevelCleared), 0x1234);
    EXPECT_EQ(SaveBuffer.bytes[SaveOffset::VibrationOption], 1);
    EXPECT_EQ(SaveBuffer.bytes[SaveOffset::LastCharacter], 0);
    SetScore(0);
}

TEST_F(SaveFileTest, AHandMadeBankPastTheCapLoadsAsTheCap) {
    SaveRecord r = NewSaveRecord();
    r.bytes[SaveOffset::RingBankLow] = 0xFF;
    r.bytes[SaveOffset::RingBankLow + 1] = 0xFF;
    r.bytes[SaveOffset::RingBankHigh] = 0xFF; // 16,777,215
    // Has to follow the edits: with a stale CRC the file would be refused and the cap never
    // reached.
    StoreSaveCrc(&r);
    writeBytes(saveFile("ZibexDX04.zbx"), r.bytes, kSaveRecordSize);
    SaveFiles.currentName = "ZibexDX04.zbx";
    ASSERT_EQ(ReadSaveFile(), 0);
    LoadProgressFromSave();
    EXPECT_EQ(GetScore(), 9999999u);
    SetScore(0);
}

TEST_F(SaveFileTest, LastCharacterCodes) {
    FinalStorySwitch = 1;
    LifeCount = 6;
    UpdateSaveBuffer();
    EXPECT_EQ(SaveBuffer.bytes[SaveOffset::Lives], 6);
    EXPECT_EQ(SaveBuffer.bytes[SaveOffset::LastCharacter], 9);
    // Moved off 0 first, so the expected 0 cannot be a leftover.
    CurrentCharacter = 3;
    LoadProgressFromSave();
    EXPECT_EQ(CurrentCharacter, 0); // 9 loads character 0
    // The second form has its own code, 8, and its own life byte: 11 goes there while the 6 stored
    // earlier stays in Lives.
    ZibexSecondFormFlag = 1;
    LifeCount = 11;
    UpdateSaveBuffer();
    EXPECT_EQ(SaveBuffer.bytes[SaveOffset::LastCharacter], 8);
    EXPECT_EQ(SaveBuffer.bytes[SaveOffset::SecondFormLives], 11);
    EXPECT_EQ(SaveBuffer.bytes[SaveOffset::Lives], 6); // character 0's own byte untouched
}

TEST_F(SaveFileTest, AFlippedByteIsRefused) {
    SaveFiles.newFileRequest = 1;
    // Makes the saved record differ from a fresh one, so the final comparison shows that the
    // buffer was reset and not left as written.
    PlayTime = 77;
    ASSERT_EQ(WriteSaveFile(), 0);
    std::vector<uint8_t> bytes = fileBytes(saveFile("ZibexDX01.zbx"));
    bytes[900] ^= 0x10;
    writeBytes(saveFile("ZibexDX01.zbx"), bytes.data(), bytes.size());

    SaveFiles = SaveFileState {};
    ScanSaveFiles();
    EXPECT_TRUE(SaveFiles.files.empty()); // the scan does not list it
    // Set by hand because the scan skipped the file; this reaches the CRC check in ReadSaveFile
    // itself, which returns -1 and leaves a fresh record in the buffer.
    SaveFiles.currentName = "ZibexDX01.zbx";
    EXPECT_EQ(ReadSaveFile(), -1);
    const SaveRecord fresh = NewSaveRecord();
    EXPECT_EQ(std::memcmp(SaveBuffer.bytes, fresh.bytes, kSaveRecordSize), 0);
}

TEST_F(SaveFileTest, AHostileSaveIsBroughtIntoRange) {
    SaveRecord r = NewSaveRecord();
    r.bytes[SaveOffset::LastCharacter] = 200;
    // Record 2 of the 12-byte story records. Its fields are little-endian, so 0xF0 then 0xFF is
    // 0xFFF0, or -16.
    const uint32_t at = SaveOffset::StoryStates + 12 * 2;
    r.bytes[at] = 0x80;                 // time of day -128
    r.bytes[at + 2] = 0xF0;             // scene step -16
    r.bytes[at + 3] = 0xFF;
    r.bytes[at + 4] = 0x00;             // scene index -32768
    r.bytes[at + 5] = 0x80;
    r.bytes[at + 8] = 0x09;             // resume: level 0xFF act 9
    r.bytes[at + 9] = 0xFF;
    r.bytes[at + 10] = 0x00;            // target: level 48
    r.bytes[at + 11] = 0x30;
    // A matching CRC gets the file accepted, so the range checks are what corrects these values.
    StoreSaveCrc(&r);
    writeBytes(saveFile("ZibexDX07.zbx"), r.bytes, kSaveRecordSize);

    SaveFiles.currentName = "ZibexDX07.zbx";
    ASSERT_EQ(ReadSaveFile(), 0);
    // Checked before LoadProgressFromSave: ReadSaveFile has already corrected this byte in the
    // buffer.
    EXPECT_EQ(SaveBuffer.bytes[SaveOffset::LastCharacter], 0);
    LoadProgressFromSave();
    const StoryState& s = StoryStates[2];
    EXPECT_EQ(s.timeOfDay, 0);
    EXPECT_EQ(s.sceneStep, -1);
    EXPECT_EQ(s.sceneIndex, -1);
    // Level 0xFF falls back to level 26, act 0, while the bad target below becomes 0xFFFF.
    EXPECT_EQ(s.resumePoint, 0x1A00);
    EXPECT_EQ(s.target, 0xFFFF);
}

TEST_F(SaveFileTest, AShortFileKeepsTheFreshTail) {
    // A short file whose bytes plus the fresh tail still check out is read.
    SaveRecord r = NewSaveRecord();
    // The CRC in the first four bytes was computed over the whole default record, so it matches
    // only if the missing bytes are filled with defaults.
    std::vector<uint8_t> head(r.bytes, r.bytes + 100);
    writeBytes(saveFile("ZibexDX02.zbx"), head.data(), head.size());
    SaveFiles.currentName = "ZibexDX02.zbx";
    EXPECT_EQ(ReadSaveFile(), 0);
    EXPECT_EQ(std::memcmp(SaveBuffer.bytes, r.bytes, kSaveRecordSize), 0);
}

TEST_F(SaveFileTest, AnEmptyFileReadsAsAFreshRecord) {
    writeBytes(saveFile("ZibexDX03.zbx"), nullptr, 0);
    SaveFiles.currentName = "ZibexDX03.zbx";
    PlayTime = 77;
    UpdateSaveBuffer(); // something other than a fresh record in the buffer
    // No bytes are read, so the whole record is the fresh one with its own valid CRC, and this
    // counts as success.
    EXPECT_EQ(ReadSaveFile(), 0);
    const SaveRecord fresh = NewSaveRecord();
    EXPECT_EQ(std::memcmp(SaveBuffer.bytes, fresh.bytes, kSaveRecordSize), 0);
}

TEST_F(SaveFileTest, AFailedNewFileIsNotListed) {
    // The name is only listed, not on disk; that is enough to make the next new file number 02.
    // The selection counts from 1.
    SaveFiles.files = {"ZibexDX01.zbx"};
    SaveFiles.fileCount = 1;
    SaveFiles.selected = 1;
    SaveFiles.currentName = "ZibexDX01.zbx";
    // The new file's temporary cannot be made.
    std::filesystem::create_directories(folder.path() / "SAVEDATA" / "ZibexDX02.zbx.tmp");
    SaveFiles.newFileRequest = 1;
    // A directory sitting on the temporary name blocks the write. List, count, selection and
    // current name must then all be as before, or the menu state would point at a file that does
    // not exist.
    EXPECT_EQ(WriteSaveFile(), -1);
    EXPECT_FALSE(std::filesystem::exists(saveFile("ZibexDX02.zbx")));
    EXPECT_EQ(SaveFiles.files, std::vector<std::string> {"ZibexDX01.zbx"});
    EXPECT_EQ(SaveFiles.fileCount, 1);
    EXPECT_EQ(SaveFiles.selected, 1);
    EXPECT_EQ(SaveFiles.currentName, "ZibexDX01.zbx");
    EXPECT_EQ(SaveFiles.newFileRequest, 1); // the next try makes the new file again

    std::filesystem::remove(folder.path() / "SAVEDATA" / "ZibexDX02.zbx.tmp");
    // The request is still pending from the failed try, so it is not set again; success clears it.
    EXPECT_EQ(WriteSaveFile(), 0);
    EXPECT_TRUE(std::filesystem::exists(saveFile("ZibexDX02.zbx")));
    EXPECT_EQ(SaveFiles.currentName, "ZibexDX02.zbx");
    EXPECT_EQ(SaveFiles.fileCount, 2);
    EXPECT_EQ(SaveFiles.selected, 2);
    EXPECT_EQ(SaveFiles.newFileRequest, 0);
}

TEST_F(SaveFileTest, NewFilesTakeTheLowestFreeNumber) {
    struct Case {
        std::vector<std::string> listed;
        const char* expected; // null: none free
    };
    std::vector<std::string> all;
    // Numbers have two digits, so 99 listed names use up the whole range.
    for (int n = 1; n <= 99; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "ZibexDX%02d.zbx", n);
        all.push_back(name);
    }
    const Case cases[] = {
        {{}, "ZibexDX01.zbx"},
        {{"ZibexDX01.zbx", "ZibexDX02.zbx", "ZibexDX04.zbx"}, "ZibexDX03.zbx"},
        {{"ZibexDX01.zbx", "ZibexDX02.zbx", "ZibexDX04.zbx", "zibexdx03.ZBX"}, "ZibexDX05.zbx"},
        {all, nullptr},
    };
    // The third case shows that names are matched without regard to case: zibexdx03.ZBX occupies
    // 03, so 05 is the first free number.
    for (const Case& c : cases) {
        SaveFiles = SaveFileState {};
        SaveFiles.files = c.listed;
        SaveFiles.fileCount = static_cast<uint8_t>(c.listed.size());
        SaveFiles.newFileRequest = 1;
        const int32_t result = WriteSaveFile();
        if (c.expected == nullptr) {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(SaveFiles.saved, 0); // a full set is not "saved"
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(SaveFiles.currentName, c.expected);
        EXPECT_EQ(SaveFiles.fileCount, c.listed.size() + 1);
        EXPECT_TRUE(std::filesystem::exists(saveFile(c.expected)));
        // Keeps one case's file from being there for the next.
        std::filesystem::remove(saveFile(c.expected));
    }
}

TEST_F(SaveFileTest, AFailedWriteLeavesTheOldSave) {
    SaveFiles.newFileRequest = 1;
    PlayTime = 1;
    ASSERT_EQ(WriteSaveFile(), 0);
    const std::vector<uint8_t> before = fileBytes(saveFile("ZibexDX01.zbx"));

    // The temporary file cannot be made: the write fails before the rename.
    std::filesystem::create_directories(folder.path() / "SAVEDATA" / "ZibexDX01.zbx.tmp");
    // The first write cleared the new-file request, so this one targets the same file. The changed
    // play time would show in the bytes if the old save had been touched.
    PlayTime = 2;
    EXPECT_EQ(WriteSaveFile(), -1);
    EXPECT_EQ(SaveFiles.saved, 0);
    EXPECT_EQ(fileBytes(saveFile("ZibexDX01.zbx")), before);
}

TEST_F(SaveFileTest, SavingOffTouchesNoFile) {
    // Overrides the new-file request: both calls return -1 before even the SAVEDATA folder is
    // made.
    SaveFiles.noFile = 1;
    SaveFiles.newFileRequest = 1;
    EXPECT_EQ(WriteSaveFile(), -1);
    EXPECT_EQ(ReadSaveFile(), -1);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "SAVEDATA"));
    PlayTime = 42;
    RequestSave(); // only rebuilds the buffer
    EXPECT_EQ(SaveFiles.saveRequest, 0);
    EXPECT_EQ(u32At(SaveBuffer, SaveOffset::PlayTime), 42u);
}

TEST_F(SaveFileTest, DeleteRemovesTheSelectedFile) {
    SaveFiles.newFileRequest = 1;
    ASSERT_EQ(WriteSaveFile(), 0);
    // Needed again because the first write cleared it; without it the second write would replace
    // 01 and there would be one file.
    SaveFiles.newFileRequest = 1;
    ASSERT_EQ(WriteSaveFile(), 0);
    ScanSaveFiles();
    ASSERT_EQ(SaveFiles.fileCount, 2);
    // Counted from 1, so this is the first listed file. Deleting removes it from disk and from the
    // list, with the count following.
    SaveFiles.selected = 1;
    DeleteSaveFile();
    EXPECT_FALSE(std::filesystem::exists(saveFile("ZibexDX01.zbx")));
    EXPECT_EQ(SaveFiles.files, std::vector<std::string> {"ZibexDX02.zbx"});
    EXPECT_EQ(SaveFiles.fileCount, 1);
}

} // namespace
