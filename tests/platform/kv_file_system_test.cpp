// The library file layer over a scratch data folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "support/test_temp_folder.h"
#include "platform/kv/file_system.h"
#include "platform/kv/callbacks.h"

namespace fs = std::filesystem;

namespace {

// Gives a test a scratch folder with lower-case system/sub and a file system started in it. The
// block and directory records belong to the fixture and are lent to the library until exit, which
// TearDown runs before the members go.
class KvFileSystem : public ::testing::Test {
protected:
    void SetUp() override {
        // Lower case on disk: names are matched without regard to case.
        fs::create_directories(folder.path() / "system" / "sub");
        // Must come before the init, which starts from a relative path.
        folder.enter();
        dirs.resize(712);
        ASSERT_EQ(kvFileSystemInit(8, &block, 712, dirs.data()), 0);
    }
    void TearDown() override { kvFileSystemExit(); }
    // Byte i holds the low 8 bits of i * 7, for example 73 at 29999 (209993 - 820 x 256), so a
    // wrong offset mostly shows up.
    void write(const fs::path& rel, size_t size) {
        std::ofstream f(folder.path() / rel, std::ios::binary);
        for (size_t i = 0; i < size; ++i) f.put(static_cast<char>(i * 7));
    }
    TempFolder folder;
    FileSystemBlock block;
    std::vector<DirectoryRecord> dirs;
};

} // namespace

TEST_F(KvFileSystem, StartsInTheDataFolderWithItsBackslash) {
    EXPECT_STREQ(kvGetCurrentFolder(), ".\\SYSTEM\\");
    kvChangeFolder("..");
    EXPECT_STREQ(kvGetCurrentFolder(), ".\\");
    kvChangeFolder("SYSTEM");
    EXPECT_STREQ(kvGetCurrentFolder(), ".\\SYSTEM\\");
    // A leading backslash does not go back to the top: the name is still taken from the current
    // folder.
    kvChangeFolder("\\sub");
    EXPECT_STREQ(kvGetCurrentFolder(), ".\\SYSTEM\\sub\\");
    kvChangeFolder("nowhere"); // a folder that does not exist changes nothing
    kvChangeFolder("");
    kvChangeFolder(nullptr);
    EXPECT_STREQ(kvGetCurrentFolder(), ".\\SYSTEM\\sub\\");
}

TEST_F(KvFileSystem, WholeFileReadsRoundUpToSectors) {
    // One byte more than 2048, so the file needs a second sector.
    write("system/TEX.bin", 2049);
    LibraryFile* f = kvFileOpen("tex.BIN", 0);
    ASSERT_NE(f, nullptr);
    uint32_t sectors = 0;
    EXPECT_EQ(kvFileGetSectorCount(f, &sectors), 1);
    EXPECT_EQ(sectors, 2u);
    std::vector<uint8_t> buf(2 * kFileSectorSize + 8);
    EXPECT_EQ(kvFileRead(f, sectors, buf.data()), 0);
    // The position counts the bytes of the file, not the two whole sectors asked for.
    EXPECT_EQ(f->position, 2049u);
    EXPECT_EQ(buf[2048], static_cast<uint8_t>(2048 * 7));
    kvFileClose(f);
    EXPECT_EQ(f->status, kFileStatusFree);
    // The record can still be looked at after the close, but the calls now refuse it. Mind the
    // results: 0 means failure from the sector count and success from a read.
    EXPECT_EQ(kvFileGetSectorCount(f, &sectors), 0);
    EXPECT_EQ(kvFileRead(f, 1, buf.data()), kFileErrorBadRecord);
    EXPECT_EQ(kvFileRead(nullptr, 1, buf.data()), kFileErrorBadRecord);

    uint32_t size = 0;
    auto* whole = static_cast<uint8_t*>(kvReadWholeFile("TEX.BIN", &size));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(size, 2049u);
    EXPECT_EQ(whole[2048], static_cast<uint8_t>(2048 * 7));
    kvFreeWholeFile(whole);
    EXPECT_EQ(kvReadWholeFile("absent.bin"), nullptr);
}

TEST_F(KvFileSystem, EmptyFileAndTheNinthOpen) {
    write("system/empty", 0);
    // Preset to 99, so the zero must have been written. An empty file gives a real pointer; null
    // is kept for failure.
    uint32_t size = 99;
    void* p = kvReadWholeFile("EMPTY", &size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(size, 0u);
    kvFreeWholeFile(p);

    write("system/a", 10);
    LibraryFile* open[8];
    for (auto& f : open) ASSERT_NE(f = kvFileOpen("a", 0), nullptr);
    // The init asked for 8 files, so a ninth open fails until a record is closed, even for the
    // same file.
    EXPECT_EQ(kvFileOpen("a", 0), nullptr);
    for (auto* f : open) kvFileClose(f);
    LibraryFile* again = kvFileOpen("a", 0);
    EXPECT_NE(again, nullptr);
    kvFileClose(again);
}

TEST_F(KvFileSystem, FullPathsAndExistence) {
    write("system/here.txt", 3);
    char out[kFolderPathSize];
    EXPECT_EQ(kvFileExists(out, "HERE.TXT"), 1);
    EXPECT_STREQ(out, ".\\SYSTEM\\HERE.TXT");
    // The full path is written out even when the file is not there.
    EXPECT_EQ(kvFileExists(out, "C:\\nothing\\here.txt"), 0);
    EXPECT_STREQ(out, "C:\\nothing\\here.txt"); // a drive name ignores the current folder
    EXPECT_EQ(kvFileExists(out, "gone.txt"), 0);
    // Without an out buffer the answer is 0, though the file is there.
    EXPECT_EQ(kvFileExists(nullptr, "here.txt"), 0);
    EXPECT_EQ(kvFileOpen("sub", 0), nullptr); // a folder is not a file
    EXPECT_EQ(kvFileExists(out, "sub"), 0);
}

TEST_F(KvFileSystem, PumpedReadsCompleteInPieces) {
    write("system/big", 30000);
    FileHandleRecord* h = kvOpenFileHandle("BIG");
    ASSERT_NE(h, nullptr);
    std::vector<uint8_t> buf(30000);
    kvStartFileRead(h, buf.data(), 0, 30000);
    EXPECT_EQ(h->readState, 1u);
    kvPumpFileReads();
    // One pump moves at most 12288 bytes here: 12288, 24576, then 30000 after the third, when the
    // read state falls to 0.
    EXPECT_EQ(h->bytesDone, 12288u);
    kvPumpFileReads();
    kvPumpFileReads();
    EXPECT_EQ(h->readState, 0u);
    EXPECT_EQ(buf[29999], static_cast<uint8_t>(29999 * 7));
    kvCloseFileHandle(h);
    EXPECT_EQ(h->handle, -1);
}

TEST(KvChunkWalker, StepsBySizeAndStopsAtTheEnd) {
    // A zero-size chunk, a 4-byte chunk, then one that claims more than is left.
    const uint8_t image[] = {'A', 'A', 'A', 'A', 0, 0, 0, 0,                     //
                             'B', 'B', 'B', 'B', 4, 0, 0, 0, 1, 2, 3, 4,         //
                             'C', 'C', 'C', 'C', 9, 0, 0, 0, 1, 2};
    ChunkIterator it;
    kvChunkIterInit(&it, image, sizeof image);
    const uint8_t* a = kvChunkIterNext(&it);
    ASSERT_EQ(a, image);
    EXPECT_EQ(kvChunkTag(a), kvMakeTag('A', 'A', 'A', 'A'));
    const uint8_t* b = kvChunkIterNext(&it);
    // A chunk is an 8-byte head, tag and little-endian size, plus its data: the empty one ends at
    // 8, the next at 8 + 12 = 20.
    ASSERT_EQ(b, image + 8);
    EXPECT_EQ(kvChunkSize(b), 4u);
    EXPECT_EQ(kvChunkBytes(&it, b), 12u);
    // The last chunk claims more than is left: returned with what there is, then the end.
    const uint8_t* c = kvChunkIterNext(&it);
    ASSERT_EQ(c, image + 20);
    // It claims 9 bytes but 2 are left, so 8 + 2 = 10.
    EXPECT_EQ(kvChunkBytes(&it, c), 10u);
    EXPECT_EQ(kvChunkIterNext(&it), nullptr);
    EXPECT_EQ(kvChunkIterNext(&it), nullptr);

    kvChunkIterInit(&it, image, 7); // shorter than a chunk head
    EXPECT_EQ(kvChunkIterNext(&it), nullptr);
    kvChunkIterInit(&it, nullptr, 0);
    EXPECT_EQ(kvChunkIterNext(&it), nullptr);
}

TEST(KvFileSystemSetUp, RegistersItsFrameTickUntilExit) {
    // Emptied first so that the counts below belong to the file system alone.
    kvClearFrameCallbacks();
    FileSystemBlock block;
    std::vector<DirectoryRecord> dirs(712);
    ASSERT_EQ(kvFileSystemInit(8, &block, 712, dirs.data()), 0);
    EXPECT_EQ(kvFrameCallbackCount(), 1);
    kvFileSystemExit();
    EXPECT_EQ(kvFrameCallbackCount(), 0);
}
