// The garden file: its check, a new garden, reading it at entry (missing,
// good, damaged, set aside as ".bad"), writing it on leaving, and what a
// read file may not bring in.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/game_random.h"
#include "garden/core/world_registry.h"
#include "garden_fixture.h"

namespace {

using GardenSaveTest = GardenTest;

TEST(GardenCheckTest, IsTheReflectedCrc32) {
    const char* text = "123456789";
    // 0xCBF43926 is the published CRC-32 check value for the text "123456789", so the polynomial,
    // the bit order and both constants must all be right to reach it.
    EXPECT_EQ(AL_CalcCrc(reinterpret_cast<const uint8_t*>(text), 9, kGardenCrcInitial, kGardenCrcFinal), 0xCBF43926u);
    // With a length of 0 no byte is read and the result is the initial value XOR the final one,
    // here 0xEDCBA987.
    EXPECT_EQ(AL_CalcCrc(nullptr, 0, 0x12345678u, 0xFFFFFFFFu), 0x12345678u ^ 0xFFFFFFFFu);
}

TEST_F(GardenSaveTest, NewGardenHoldsSixEggsTwoPerGardenAndFreeLists) {
    // Seeds the generator so that whatever the new garden draws at random is the same on each run;
    // the fruit sizes below are still checked as a range, not as exact values.
    crt_srand(7);
    AL_NewGardenImage();
    const MopiSaveFile& f = *AL_GetSaveBuffer();
    // The garden numbers are 4 to 6, so the six eggs in records 0 to 5 fall two to a garden; the
    // records after them have type 0, which marks a free one.
    const uint8_t gardens[6] = {4, 4, 5, 5, 6, 6};
    for (int i = 0; i < kMopiRecordCount; ++i) {
        EXPECT_EQ(f.records[i].type, i < 6 ? 1 : 0) << i;
        if (i < 6) EXPECT_EQ(f.records[i].garden, gardens[i]) << i;
    }
    EXPECT_EQ(AL_CountUsedMopiRecords(), 6);
    for (const SavedItemEntry& e : f.fruit) EXPECT_EQ(e.kind, -1);
    // A free hat entry is recognised here by its garden, while fruit and animals are recognised by
    // their kind.
    for (const SavedItemEntry& e : f.hats) EXPECT_EQ(e.garden, -1);
    for (const SavedItemEntry& e : f.animals) EXPECT_EQ(e.kind, -1);
    for (const GardenTreeRecord& t : f.trees) {
        EXPECT_EQ(t.kind, 8);
        EXPECT_EQ(t.water, 112);
        EXPECT_LT(t.fruitSize[0], 80);
        EXPECT_GE(t.fruitSize[0], 0);
        // The cast compares the byte as unsigned: a signed byte of -10 reads as 246.
        EXPECT_EQ(static_cast<uint8_t>(t.fruitSize[2]), 246);
    }
    EXPECT_EQ(f.race.unlock[0], 1);
    EXPECT_EQ(f.race.unlock[1], 0);
    EXPECT_EQ(f.race.courseLevel[4], -1);
}

TEST_F(GardenSaveTest, CheckHoldsOnTheStoredImageAndFailsForAnyChangedByte) {
    AL_NewGardenImage();
    const std::vector<uint8_t> good = CheckedImageBytes();
    // The span has a fixed extent, so the vector must be exactly kMopiSaveFileSize long; it only
    // points into the vector, which has to outlive it.
    const auto span = [](const std::vector<uint8_t>& b) {
        return std::span<const uint8_t, kMopiSaveFileSize>(b.data(), kMopiSaveFileSize);
    };
    ASSERT_EQ(AL_VerifySaveBytes(span(good)), 1);
    ASSERT_EQ(AL_VerifyCurrentImage(), 1);
    // The check sits in its area at the file's end, value bytes low first.
    const uint32_t value = good[51224 + 1] | good[51224 + 6] << 8 | good[51224 + 3] << 16 |
                           static_cast<uint32_t>(good[51224 + 4]) << 24;
    std::vector<uint8_t> zeroed = good;
    // The value is computed with its own four bytes and the filler at 7 set to zero, so those five
    // are cleared before recomputing it. Bytes 0, 2 and 5 of the area keep their contents and do
    // count. A value of 0xAABBCCDD would lie as DD at 1, CC at 6, BB at 3 and AA at 4.
    for (int at : {1, 6, 3, 4, 7}) zeroed[51224 + at] = 0;
    EXPECT_EQ(AL_CalcCrc(zeroed.data(), zeroed.size(), 0xFFFFFFFFu, 0xFFFFFFFFu), value);

    // The offsets are the file's first byte, the first byte of the first record, the last byte of
    // record 23 (2072 + 24 * 2048 - 1 = 51223), and two bytes of the check area that hold no part
    // of the value. A CRC catches every single-bit change, so each flip must fail.
    for (size_t at : {size_t{0}, size_t{2072}, size_t{51223}, size_t{51224}, size_t{51226}}) {
        std::vector<uint8_t> bad = good;
        bad[at] ^= 0x01;
        EXPECT_EQ(AL_VerifySaveBytes(span(bad)), 0) << at;
    }
    std::vector<uint8_t> late = good;
    late[51224 + 7] ^= 0xFF; // the late filler is outside the check
    EXPECT_EQ(AL_VerifySaveBytes(span(late)), 1);
}

// The check is computed with its own bytes at zero, so a verification working in the live buffer
// has to put them back. If it did not, the stored check would be lost and the second look would
// fail.
TEST_F(GardenSaveTest, VerifyingLeavesTheImageAsItWas) {
    AL_NewGardenImage();
    // The check has to be stored after the image is filled, since a later change to a covered byte
    // makes it fail.
    AL_StoreSaveCheck();
    uint8_t before[8];
    std::memcpy(before, AL_GetSaveBuffer()->check, 8);
    ASSERT_EQ(AL_VerifyCurrentImage(), 1);
    EXPECT_EQ(std::memcmp(before, AL_GetSaveBuffer()->check, 8), 0);
    EXPECT_EQ(AL_VerifyCurrentImage(), 1); // a second look still holds
}

// Pins the file layout byte by byte: values are set near the ends of the arrays, so a wrong
// element size or start moves them off the expected offset. Changing an offset here means that
// existing garden files no longer read correctly.
TEST_F(GardenSaveTest, ImageBytesSitAtTheFileOffsets) {
    MopiSaveFile& f = *AL_GetSaveBuffer();
    f.creationClock = 0x11223344;
    f.trees[14].yawNibble = 0xB0;
    f.fruit[0] = {5, 4, 3, 2, 1.5f, 2.5f, -3.0f};
    f.animals[9].kind = 14;
    f.race.course[4].frames = 59;
    f.shopStockCount = 3;
    f.shopStock[31] = {9, 84};
    f.records[23].garden = 6;
    f.records[23].gene.creationCode = 68;
    f.records[23].gene.stats[7][1] = 5;
    f.records[23].gene.life[1] = 9;
    f.records[23].gene.body[2][0] = -3;
    f.records[23].gene.traits[12][1] = 4;
    f.records[23].gene.preferences[0][0] = 2;
    f.records[23].gene.tone[1] = 1;
    f.records[23].bodyValues[2] = -1.0f;
    // The needs array starts at kNeedSleepy, so a need's index is its number less that one.
    f.records[23].emotion.needs[kNeedThirsty - kNeedSleepy] = 8999;
    f.records[23].knowledge.toys = 1 << 9;
    f.records[23].characters[5].relationWords[1] = 0x1234;
    std::vector<uint8_t> b(kMopiSaveFileSize);
    AL_WriteImageBytes(f, std::span<uint8_t, kMopiSaveFileSize>(b.data(), kMopiSaveFileSize));
    EXPECT_EQ(b[0], 0x44);
    EXPECT_EQ(b[3], 0x11);
    // Tree 14 ends at 28 + 14 * 8 + 7 = 147, directly before the first fruit entry at 148.
    EXPECT_EQ(b[28 + 14 * 8 + 7], 0xB0);
    EXPECT_EQ(b[148], 5);
    EXPECT_EQ(b[150], 4);
    float x;
    std::memcpy(&x, &b[156], 4);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(b[1428 + 9 * 20], 14);
    // The race block starts at 1628 and its courses 14 bytes in, 56 bytes each; course 4's frames
    // are at byte 3 of its entry, which gives 1869.
    EXPECT_EQ(b[1628 + 14 + 4 * 56 + 3], 59);
    EXPECT_EQ(b[1988], 3);
    EXPECT_EQ(b[1996 + 62], 9);
    EXPECT_EQ(b[1996 + 63], 84);
    EXPECT_EQ(b[2072 + 23 * 2048 + 129], 6);
    EXPECT_EQ(b[2072 + 23 * 2048 + 1081], 68);
    // The gene's items at the gene's own offsets (record byte 1080 on).
    const size_t gene = 2072 + 23 * 2048 + 1080;
    // Each gene item is a pair of one-byte alleles, so item i, allele j lies at the array's start
    // + 2 * i + j. The stats start at gene byte 92: 92 + 2 * 7 + 1 = 107, and life follows at 108.
    EXPECT_EQ(b[gene + 107], 5);    // eighth stat, allele 1
    EXPECT_EQ(b[gene + 109], 9);    // life, allele 1
    EXPECT_EQ(b[gene + 114], 0xFD); // body value 3, allele 0
    EXPECT_EQ(b[gene + 141], 4);    // FICKLE, allele 1
    EXPECT_EQ(b[gene + 142], 2);    // first preference, allele 0
    EXPECT_EQ(b[gene + 155], 1);    // tone, allele 1
    // The record's own fields.
    const size_t record = 2072 + 23 * 2048;
    float alignment;
    std::memcpy(&alignment, &b[record + 176], 4);
    EXPECT_EQ(alignment, -1.0f);
    EXPECT_EQ(b[record + 292 + 16 + 20] | b[record + 292 + 16 + 21] << 8, 8999);
    EXPECT_EQ(b[record + 357], 0x02);  // toy bit 9 in the high byte at 356
    // Character entries take 6 bytes, so entry 5 starts 30 bytes in; its second relation word is
    // at byte 4 of the entry, low byte first.
    EXPECT_EQ(b[record + 1276 + 30 + 4], 0x34);
    EXPECT_EQ(b[record + 1276 + 30 + 5], 0x12);
    MopiSaveFile back{};
    AL_ReadImageBytes(std::span<const uint8_t, kMopiSaveFileSize>(b.data(), kMopiSaveFileSize), back);
    // The comparison covers the whole structure, so a value dropped in either direction shows up.
    // A field added to the file needs a nonzero value set above, because one left at zero would
    // match even if it were never carried over.
    EXPECT_EQ(std::memcmp(&back, &f, sizeof f), 0);
}

TEST_F(GardenSaveTest, FirstEntryWithoutAFileWritesANewGardenThatReadsBack) {
    RunLoadDialog();
    EXPECT_EQ(AL_IsGardenFileLoaded(), 1);
    const std::vector<uint8_t> written = Read(GardenFile());
    ASSERT_EQ(written.size(), kMopiSaveFileSize);
    EXPECT_EQ(AL_VerifySaveBytes(std::span<const uint8_t, kMopiSaveFileSize>(written.data(), kMopiSaveFileSize)), 1);
    // The temporary file must be gone once the garden is in place.
    EXPECT_FALSE(std::filesystem::exists(GardenFile().string() + ".tmp"));

    // The next visit reads that garden back.
    const MopiSaveFile first = *AL_GetSaveBuffer();
    *AL_GetSaveBuffer() = MopiSaveFile{};
    // The buffer was cleared, so what it holds now comes from this visit. A newly made garden
    // would have six used records too, which is why the creation clock is compared as well.
    RunLoadDialog();
    EXPECT_EQ(AL_IsGardenFileLoaded(), 1);
    EXPECT_EQ(AL_GetSaveBuffer()->creationClock, first.creationClock);
    EXPECT_EQ(AL_CountUsedMopiRecords(), 6);
}

TEST_F(GardenSaveTest, ShortLongOrDamagedFilesAreKeptAsBadAndANewGardenIsWritten) {
    AL_NewGardenImage();
    // A clock value to recognise: finding it after a load would mean that a damaged file's
    // contents, or the old buffer, had been taken over.
    AL_GetSaveBuffer()->creationClock = 0xABCD;
    const std::vector<uint8_t> good = CheckedImageBytes();
    std::vector<uint8_t> flipped = good;
    // Byte 129 of a record is its garden, so record 0's 4 becomes 0x44. The length stays right and
    // only the check can reject this file.
    flipped[2072 + 129] ^= 0x40;
    const std::vector<std::vector<uint8_t>> cases = {
        std::vector<uint8_t>(good.begin(), good.end() - 1),
        [&] {
            auto b = good;
            b.push_back(0);
            return b;
        }(),
        flipped,
        {},
    };
    for (const std::vector<uint8_t>& file : cases) {
        // The name has to be free again for each case; otherwise the next damaged file would be
        // kept under a numbered name and BadFile() would still hold the previous one.
        std::filesystem::remove(BadFile());
        Write(GardenFile(), file);
        RunLoadDialog();
        EXPECT_EQ(Read(BadFile()), file) << file.size();
        EXPECT_EQ(AL_IsGardenFileLoaded(), 1);
        const std::vector<uint8_t> now = Read(GardenFile());
        ASSERT_EQ(now.size(), kMopiSaveFileSize);
        EXPECT_EQ(AL_VerifySaveBytes(std::span<const uint8_t, kMopiSaveFileSize>(now.data(), kMopiSaveFileSize)), 1);
        EXPECT_NE(AL_GetSaveBuffer()->creationClock, 0xABCDu);
    }
}

// Two visits, each on a file damaged since the last: both damaged files
// are kept under names of their own and both visits' gardens are written.
TEST_F(GardenVisitTest, EveryDamagedFileIsKeptAndEveryVisitAfterOneIsWritten) {
    // The first file is refused for its length; the second has the right length and is refused by
    // its check.
    const std::vector<std::vector<uint8_t>> damaged = {std::vector<uint8_t>(100, 0x77),
                                                       std::vector<uint8_t>(kMopiSaveFileSize, 0x55)};
    for (size_t visit = 0; visit < damaged.size(); ++visit) {
        Write(GardenFile(), damaged[visit]);
        Enter(39);
        EXPECT_EQ(AL_IsGardenFileLoaded(), 1) << visit;
        const uint32_t created = AL_GetSaveBuffer()->creationClock;
        AL_LeaveGarden();
        // Leaving carries on after the call returns, so the file is read only once the level task
        // is idle again.
        RunWhile([] { return LevelTask->work->mode != kMopiMainIdle; }, 40);
        const std::vector<uint8_t> written = Read(GardenFile());
        ASSERT_EQ(written.size(), kMopiSaveFileSize) << visit;
        EXPECT_EQ(AL_VerifySaveBytes(std::span<const uint8_t, kMopiSaveFileSize>(written.data(), kMopiSaveFileSize)),
                  1);
        MopiSaveFile read{};
        AL_ReadImageBytes(std::span<const uint8_t, kMopiSaveFileSize>(written.data(), kMopiSaveFileSize), read);
        EXPECT_EQ(read.creationClock, created) << "visit " << visit << "'s garden was not the one written";
        DestroyAllTasks();
        ReleaseStageFiles(0);
    }
    EXPECT_EQ(Read(BadFile()), damaged[0]);
    EXPECT_EQ(Read(BadFile().string() + "1"), damaged[1]);
}

// With all ten names taken the oldest kept file goes: every one is kept
// until nine newer ones have come.
TEST_F(GardenSaveTest, PastTenDamagedFilesTheOldestIsReplaced) {
    const auto now = std::filesystem::file_time_type::clock::now();
    // Slot 3 is neither the first nor the last name, so a choice made by name order would not
    // pass.
    constexpr int kOldest = 3;
    for (int n = 0; n < kGardenBadFileCount; ++n) {
        const std::filesystem::path kept = BadFile().string() + (n > 0 ? std::to_string(n) : "");
        Write(kept, std::vector<uint8_t>(10, static_cast<uint8_t>(n)));
        const int age = n == kOldest ? 100 : n;
        // The time is set after the write, which would otherwise reset it. Slot 0 is the newest,
        // slot 9 is nine hours old and slot 3 is a hundred, so the order of age after slot 3 is 9,
        // 8, 7 and so on.
        std::filesystem::last_write_time(kept, now - std::chrono::hours(age));
    }
    const std::vector<uint8_t> damaged(300, 0x33);
    Write(GardenFile(), damaged);
    RunLoadDialog();
    EXPECT_EQ(AL_IsGardenFileLoaded(), 1);
    for (int n = 0; n < kGardenBadFileCount; ++n) {
        const std::filesystem::path kept = BadFile().string() + (n > 0 ? std::to_string(n) : "");
        EXPECT_EQ(Read(kept), n == kOldest ? damaged : std::vector<uint8_t>(10, static_cast<uint8_t>(n))) << n;
    }
    // The one just kept is now the newest: the next goes over the next oldest.
    EXPECT_EQ(AL_ChooseDamagedFileSlot(), kGardenBadFileCount - 1);
}

TEST_F(GardenSaveTest, AReadOnlyFolderKeepsTheFileAndReportsNothingWritten) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
    const std::vector<uint8_t> damaged(300, 0x33);
    Write(GardenFile(), damaged);
    // Without write permission on the folder the file can still be read, but nothing in it can be
    // renamed, created or removed. The damaged file therefore cannot be set aside, and it must not
    // be overwritten either.
    std::filesystem::permissions(GardenFile().parent_path(), std::filesystem::perms::owner_read |
                                                                 std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::replace);
    RunLoadDialog();
    EXPECT_EQ(Read(GardenFile()), damaged);
    EXPECT_EQ(AL_IsGardenFileLoaded(), 0);
}

TEST_F(GardenSaveTest, AFailedWriteLeavesTheOldFileAndIsNotCountedAsLoaded) {
    // SAVEDATA is a plain file here: nothing can be made inside it.
    Write(folder_.path() / "SAVEDATA", {9, 9});
    RunLoadDialog();
    EXPECT_EQ(AL_IsGardenFileLoaded(), 0);
    EXPECT_EQ(Read(folder_.path() / "SAVEDATA"), (std::vector<uint8_t>{9, 9}));
}

TEST_F(GardenSaveTest, LeavingWritesTheGardenAsItIsNow) {
    RunLoadDialog();
    ASSERT_EQ(AL_IsGardenFileLoaded(), 1);
    // The flag is set after loading, so finding it at file byte 8 shows that leaving wrote the
    // image in memory and did not just keep the loaded file.
    AL_SetSaveFlagBits(0x40);
    RunSaveDialog();
    const std::vector<uint8_t> now = Read(GardenFile());
    ASSERT_EQ(now.size(), kMopiSaveFileSize);
    EXPECT_EQ(now[8], 0x40);
    EXPECT_EQ(AL_VerifySaveBytes(std::span<const uint8_t, kMopiSaveFileSize>(now.data(), kMopiSaveFileSize)), 1);
}

TEST_F(GardenSaveTest, ReadFieldsOutsideTheirRangesAreBroughtBack) {
    AL_NewGardenImage();
    MopiSaveFile& f = *AL_GetSaveBuffer();
    f.shopStockCount = 99;
    f.fruit[0] = {200, 4, 3, 0, 1, 2, 3};                                      // no such fruit
    f.fruit[1] = {5, 5, 3, 0, std::numeric_limits<float>::quiet_NaN(), 0, 0}; // lost position
    f.fruit[2] = {5, 9, 3, 0, 0, std::numeric_limits<float>::infinity(), 0};   // and no garden
    f.hats[0] = {85, 4, 0, 0, 0, 0, 0};
    f.animals[0] = {15, 4, 0, 0, 0, 0, 0};
    f.trees[3].state = 200;
    f.records[7].type = 40;
    f.records[7].gene.creationCode = 69;
    f.records[6].type = 22;
    // The check is computed over the altered values, so the file verifies and is accepted; only
    // the range checks made on reading can correct them.
    Write(GardenFile(), CheckedImageBytes());
    *AL_GetSaveBuffer() = MopiSaveFile{};
    RunLoadDialog();
    ASSERT_EQ(AL_IsGardenFileLoaded(), 1);
    const MopiSaveFile& r = *AL_GetSaveBuffer();
    // The stock list has 32 entries, so a count of 99 is cut to 32 and loops over it stay inside
    // the array.
    EXPECT_EQ(r.shopStockCount, 32);
    EXPECT_EQ(r.fruit[0].kind, -1);
    EXPECT_EQ(r.fruit[1].kind, 5);
    // A fruit with a valid garden but an unusable position is kept and moved to that garden's
    // first start point; gardens count from 4, so garden 5 uses row 1. Fruit 2 names garden 9,
    // which has no row, and is freed.
    EXPECT_EQ(r.fruit[1].x, GardenMopiStartPoints[1][0].x);
    EXPECT_EQ(r.fruit[2].kind, -1);
    EXPECT_EQ(r.hats[0].kind, -1);
    EXPECT_EQ(r.animals[0].kind, -1);
    EXPECT_LE(r.trees[3].state, 5);
    EXPECT_EQ(r.records[7].type, 0);
    EXPECT_EQ(r.records[7].gene.creationCode, 0);
    // A type within range passes through unchanged, so the correction does not simply clear
    // records.
    EXPECT_EQ(r.records[6].type, 22);
}

TEST_F(GardenSaveTest, SavingSwitchedOffTouchesNoFile) {
    SaveFiles.noFile = 1;
    RunLoadDialog();
    EXPECT_FALSE(std::filesystem::exists(GardenFile()));
    // The flag tells whether the garden is backed by a file, not whether there is one in memory.
    EXPECT_EQ(AL_IsGardenFileLoaded(), 0);
    EXPECT_EQ(AL_CountUsedMopiRecords(), 6); // a new garden in memory
}

TEST_F(GardenSaveTest, TheSpareImageIsReadWholeOrNotAtAll) {
    EXPECT_EQ(AL_ReadSpareImage(), 0);
    EXPECT_EQ(CardSlots[1].noFile, 1u);
    EXPECT_EQ(AL_IsCardMounted(1), 0);
    AL_NewGardenImage();
    const std::vector<uint8_t> good = CheckedImageBytes();
    Write(GardenFile(), good);
    EXPECT_EQ(AL_ReadSpareImage(), 1);
    EXPECT_EQ(AL_VerifySpareImage(), 1);
    Write(GardenFile(), std::vector<uint8_t>(good.begin(), good.begin() + 5000));
    EXPECT_EQ(AL_ReadSpareImage(), 0);
    // The clock is the file's first four bytes and so was among the 5000 present. Zero here means
    // that neither the partial read nor the full image read before it was left in the spare
    // buffer.
    EXPECT_EQ(AL_GetSpareBuffer()->creationClock, 0u);
}

} // namespace
