/*
 * Checks how files are loaded from a scratch SYSTEM folder: into a caller's buffer, into a fresh
 * heap block, and into the set and camera slots of a stage. A test writes small images with
 * SetImage and CamImage, sets global character, level, story switch or mode, runs the loader and
 * reads the slots back through the bounds-checked accessors. The tag byte at the start of a record
 * tells which of several candidate files was taken. Slots, pending release and message buffer are
 * globals that outlive a test, so the fixture resets the inputs beforehand and frees the results
 * afterwards.
 */
#include "core/load/files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/story/story_state.h"
#include "frontend/missions/missions.h"
#include "platform/kv/library_heap.h"
#include "support/test_temp_folder.h"

namespace {

// Lays the value out low byte first: 0x102 becomes 02 01 00 00. The braces build the string from a
// character list, so zero bytes stay in it instead of ending it.
std::string U32(uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// A set file announcing count records and holding `held` of them; each record
// starts with its tag byte.
std::string SetImage(uint32_t count, uint32_t held, char tag) {
    // The count fills the first four header bytes whatever `held` is, so a test can build a file
    // that announces more than it contains.
    std::string s = U32(count) + std::string(kSetFileHeaderSize - 4, '\0');
    for (uint32_t i = 0; i < held; ++i) s += std::string(1, tag) + std::string(kSetFileRecordSize - 1, '\0');
    return s;
}

std::string CamImage(uint16_t count, uint32_t held, char tag) {
    // The camera count is 16 bits wide, so only the two low bytes of the little-endian value are
    // kept.
    std::string s = U32(count).substr(0, 2) + std::string(kCamFileHeaderSize - 2, '\0');
    for (uint32_t i = 0; i < held; ++i) s += std::string(1, tag) + std::string(kCamFileEntrySize - 1, '\0');
    return s;
}

class FilesTest : public ::testing::Test {
protected:
    // Character 0 in a story stage is the starting point some tests rely on without setting it,
    // such as StageReleaseKinds with its Z file.
    void SetUp() override {
        folder_.enter();
        CurrentCharacter = 0;
        CurrentLevel = 0;
        CurrentAct = 0;
        FinalStorySwitch = 0;
        GameMode = GameModeId::StoryStage;
        PendingStageRelease = nullptr;
    }
    // The message buffer needs its own call because loading another stage keeps it, as
    // HubFieldsKeepOneMessageBuffer shows.
    void TearDown() override {
        ReleaseStageFiles(0);
        FreeFieldMessageBuffer();
        FinalStorySwitch = 0;
    }
    void Write(const std::string& name, const std::string& bytes) { folder_.write("SYSTEM/" + name, bytes); }

    TempFolder folder_;
};

// Gives '\0' when there is no first record, so a wrong slot fails the comparison instead of
// reading through null. An empty slot and a file with zero records look alike here; tests that
// must tell them apart check `data`.
char FirstTag(const StageFile& f) {
    const uint8_t* r = SetFileRecord(f, 0);
    return r ? static_cast<char>(r[0]) : '\0';
}

char FirstCamTag(const StageFile& f) {
    const uint8_t* e = CamFileEntry(f, 0);
    return e ? static_cast<char>(e[0]) : '\0';
}

TEST_F(FilesTest, LoadFileNeedsTheWholeFileInTheBuffer) {
    Write("data.bin", "abcdef");
    std::filesystem::create_directories(folder_.path() / "SYSTEM" / "folder.bin");
    struct Case {
        const char* name;
        uint32_t bufferSize;
        int32_t result;
    };
    const Case cases[] = {
        {"data.bin", 6, 0},    // fits exactly
        {"DATA.BIN", 16, 0},   // any case
        {"data.bin", 5, -1},   // one byte short: nothing is written
        {"missing.bin", 16, -1},
        {"folder.bin", 1 << 16, -1}, // opens but cannot be read
    };
    for (const Case& c : cases) {
        // As large as the biggest bufferSize in the table, so no case promises LoadFile more room
        // than there is.
        char buffer[1 << 16];
        std::memset(buffer, '#', sizeof buffer);
        // Cleared before each call to show that LoadFile sets the flag on failures as well as on
        // success.
        LoadingFrameFlag = 0;
        EXPECT_EQ(LoadFile(c.name, buffer, c.bufferSize), c.result) << c.name << " " << c.bufferSize;
        EXPECT_EQ(LoadingFrameFlag, 1);
        if (c.result == 0) {
            EXPECT_EQ(std::string(buffer, 6), "abcdef");
        } else if (std::string(c.name) == "data.bin") {
            EXPECT_EQ(buffer[0], '#') << "a refused load writes nothing";
        }
    }
}

TEST_F(FilesTest, MallocLoadersAndSize) {
    Write("data.bin", "abcdef");
    // A recognisable non-null value: it tells a pointer left alone by the failed load from one
    // that was set to null.
    void* out = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(LoadFileWithMalloc("missing.bin", &out), -1);
    EXPECT_EQ(out, reinterpret_cast<void*>(0x1234));
    uint32_t size = 0;
    ASSERT_EQ(LoadFileWithMalloc("data.bin", &out, &size), 0);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(std::memcmp(out, "abcdef", 6), 0);
    // The loaded block belongs to the caller, who gives it back with kvFree.
    kvFree(out);

    void* block = fcLoadFileToMallocMemory("data.bin");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, "abcdef", 6), 0);
    kvFree(block);
    EXPECT_EQ(fcLoadFileToMallocMemory("missing.bin"), nullptr);
    EXPECT_EQ(GetSystemFileSize("data.bin"), 6u);
    EXPECT_EQ(GetSystemFileSize("missing.bin"), 0u);
    // This test writes neither module to the folder, yet both calls report success.
    EXPECT_EQ(fcLoadFileModule("Advertise.rel"), 0);
    EXPECT_EQ(fcLoadFileModule("ev0001.rel"), 0);
}

TEST_F(FilesTest, FileCodes) {
    struct Case {
        uint16_t character;
        uint8_t finalStory;
        const char* code;
    };
    // The final story switch outranks the character: 3 gives D without it and L with it, and 0
    // gives L too.
    const Case cases[] = {{0, 0, "Z"}, {3, 0, "D"}, {6, 0, "Q"}, {7, 0, "G"}, {3, 1, "L"}, {0, 1, "L"}};
    for (const Case& c : cases) {
        CurrentCharacter = c.character;
        FinalStorySwitch = c.finalStory;
        EXPECT_STREQ(GetCharacterFileCode(), c.code) << c.character << "/" << int(c.finalStory);
    }
}

TEST_F(FilesTest, CharacterFilesFallBackToTheFirstCharactersFiles) {
    CurrentCharacter = 3;
    CurrentLevel = 1;
    Write("set0100D.bin", SetImage(1, 1, 'a'));
    Write("set0101Z.bin", SetImage(2, 2, 'z'));
    // Q is the code of character 6. With character 3 loading, slot 1 must skip it and take the Z
    // file.
    Write("set0101Q.bin", SetImage(1, 1, 'q'));
    Write("set0102D.bin", SetImage(0, 0, 'c'));
    Write("cam0100Z.bin", CamImage(1, 1, 'Z'));
    Write("cam0101D.bin", CamImage(1, 1, 'D'));
    LoadStageFiles();
    EXPECT_EQ(FirstTag(SetFileSlots[0]), 'a');
    EXPECT_EQ(FirstTag(SetFileSlots[1]), 'z');
    EXPECT_EQ(SetFileRecordCount(SetFileSlots[1]), 2u);
    // A file announcing zero records is valid and fills its slot, unlike slot 3, for which no file
    // exists.
    ASSERT_NE(SetFileSlots[2].data, nullptr);
    EXPECT_EQ(SetFileRecordCount(SetFileSlots[2]), 0u);
    EXPECT_EQ(SetFileSlots[3].data, nullptr);
    EXPECT_EQ(FirstCamTag(CamFileSlots[0]), 'Z');
    EXPECT_EQ(FirstCamTag(CamFileSlots[1]), 'D');
    EXPECT_EQ(CamFileSlots[2].data, nullptr) << "neither file: the slot stays empty";

    // The next level's first load releases every slot of the last one.
    CurrentLevel = 15;
    // Set files of level 15 carry its own number, while its camera comes from cam0000, here by the
    // Z fallback since no D file was written.
    Write("set1500D.bin", SetImage(1, 1, 'b'));
    Write("cam0000Z.bin", CamImage(1, 1, 'A'));
    LoadStageFiles();
    EXPECT_EQ(FirstTag(SetFileSlots[0]), 'b');
    // Slot 1 held the 'z' file of level 1, and level 15 has none for it, so null proves the
    // release.
    EXPECT_EQ(SetFileSlots[1].data, nullptr);
    EXPECT_EQ(FirstCamTag(CamFileSlots[0]), 'A') << "the arenas share cam0000";
    EXPECT_EQ(CamFileSlots[1].data, nullptr);
}

TEST_F(FilesTest, FinalStoryUsesItsOwnSetFilesButTheCharactersCameras) {
    CurrentCharacter = 3;
    CurrentLevel = 1;
    FinalStorySwitch = 1;
    // Both codes exist for both kinds of file, so the result shows a choice and not a fallback.
    Write("set0100L.bin", SetImage(1, 1, 'L'));
    Write("set0100D.bin", SetImage(1, 1, 'D'));
    Write("cam0100L.bin", CamImage(1, 1, 'L'));
    Write("cam0100D.bin", CamImage(1, 1, 'D'));
    LoadStageFiles();
    EXPECT_EQ(FirstTag(SetFileSlots[0]), 'L');
    EXPECT_EQ(FirstCamTag(CamFileSlots[0]), 'D');
}

TEST_F(FilesTest, AFileWhoseCountLiesAboutItsSizeIsRefused) {
    CurrentCharacter = 5;
    CurrentLevel = 2;
    Write("set0200R.bin", SetImage(3, 2, 'r'));      // three announced, two held
    Write("set0200Z.bin", SetImage(1, 1, 'z'));
    // Multiplying this count by the record size in 32 bits could wrap to a small number, so the
    // size check has to withstand it.
    Write("set0201R.bin", SetImage(0xFFFFFFFF, 1, 'r'));
    Write("set0202R.bin", std::string(20, '\0'));     // shorter than its header
    Write("cam0200R.bin", CamImage(2, 1, 'r'));
    Write("cam0201R.bin", CamImage(1, 1, 'r'));
    LoadStageFiles();
    EXPECT_EQ(FirstTag(SetFileSlots[0]), 'z') << "a lying file counts as missing";
    EXPECT_EQ(SetFileSlots[1].data, nullptr);
    EXPECT_EQ(SetFileSlots[2].data, nullptr);
    // This camera file announces two entries and holds one, and there is no Z file to fall back
    // on.
    EXPECT_EQ(CamFileSlots[0].data, nullptr);
    EXPECT_EQ(FirstCamTag(CamFileSlots[1]), 'r');

    // The accessors never reach past a file, whatever they are handed.
    std::string lie = SetImage(4, 1, 'x');
    // Built by hand to bypass the loader's own check. The string owns the bytes, and the struct
    // stays out of the slots, so no release touches it.
    StageFile raw{reinterpret_cast<uint8_t*>(lie.data()), static_cast<uint32_t>(lie.size())};
    // Four announced and one held counts as 0, not 1: a wrong count voids the whole file.
    EXPECT_EQ(SetFileRecordCount(raw), 0u);
    EXPECT_EQ(SetFileRecord(raw, 0), nullptr);
    std::string good = SetImage(2, 2, 'g');
    StageFile held{reinterpret_cast<uint8_t*>(good.data()), static_cast<uint32_t>(good.size())};
    EXPECT_NE(SetFileRecord(held, 1), nullptr);
    EXPECT_EQ(SetFileRecord(held, 2), nullptr);
}

int g_releases;
void CountingRelease() { ++g_releases; }

TEST_F(FilesTest, StageReleaseKinds) {
    // Kind 5 keeps a mission's set; every other kind runs the pending release once.
    GameMode = GameModeId::Mission;
    CurrentLevel = 1;
    Write("set0100Z.bin", SetImage(1, 1, 'a'));
    LoadStageFiles();
    // Loading in mission mode registers FreeMissionSet, which kind 5 leaves pending along with the
    // slots.
    EXPECT_EQ(PendingStageRelease, &FreeMissionSet);
    ReleaseStageFiles(5);
    EXPECT_EQ(PendingStageRelease, &FreeMissionSet);
    EXPECT_NE(SetFileSlots[0].data, nullptr);
    ReleaseStageFiles(0);
    EXPECT_EQ(PendingStageRelease, nullptr);
    EXPECT_EQ(SetFileSlots[0].data, nullptr);

    g_releases = 0;
    PendingStageRelease = CountingRelease;
    ReleaseStageFiles(5);
    ReleaseStageFiles(4);
    // Two releases in a row run the pending function once between them, since running it also
    // clears the pointer.
    EXPECT_EQ(g_releases, 1);
    EXPECT_EQ(PendingStageRelease, nullptr);
}

TEST_F(FilesTest, HubFieldsKeepOneMessageBuffer) {
    CurrentLevel = 26;
    // Level 26 fills slot 3 from a name built on VG instead of the level number.
    Write("setVG03Z.bin", SetImage(1, 1, 'v'));
    LoadStageFiles();
    void* buffer = FieldMessageBuffer;
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(FirstTag(SetFileSlots[3]), 'v');
    CurrentLevel = 33;
    LoadStageFiles();
    // The same address after a second field shows that the buffer is reused, not allocated again.
    EXPECT_EQ(FieldMessageBuffer, buffer);
    EXPECT_EQ(SetFileSlots[3].data, nullptr);
    CurrentLevel = 1;
    LoadStageFiles();
    EXPECT_EQ(FieldMessageBuffer, buffer) << "only mode changes free it";
}

} // namespace
