// Bank archives (read from files the test writes), member lookup, the sound
// sets of named files, and the private heap.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sound/sound_banks.h"
#include "platform/sound/sound_game_link.h"
#include "sound_fixtures.h"

namespace {

using namespace soundtest;

// Writes small sound archives into a temporary folder, loads them and compares what comes back
// with the bytes that went in. The archive tests call the loader directly, on well-formed files
// and on damaged ones. The bank set tests go one level up: they name files by slot, let the set
// loader find them on disk, and look at the global slot table, which outlives a single test and so
// is emptied in TearDown. The private heap test stands apart and swaps in a record of its own for
// its duration.
const std::vector<uint8_t> kTinyWave = [] {
    std::vector<uint8_t> w = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                              1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0,
                              1, 2, 3, 4};
    // The size at byte 4 leaves out the tag and itself: 48 bytes in all less 8 gives 40.
    put32(w, 4, static_cast<uint32_t>(w.size() - 8));
    return w;
}();

struct Archives : ::testing::Test {
    TempFolder folder;
    std::string path(const char* name) { return (folder.path() / name).string(); }
};

// Loads one file twice, with its data (1) and with the directory alone (0). Both must give the
// same count, names and offsets; the second leaves the data pointers null.
TEST_F(Archives, WholeAndNamesOnlyLoadsAgree) {
    const auto bytes = buildArchive({{"B01_00_00.wav", kTinyWave}, {"b77_00_01.WAV", {9, 9}}});
    writeFile(folder.path() / "bank.dat", bytes);
    SeArchive* whole = LoadSeArchive(path("bank.dat").c_str(), 1);
    SeArchive* names = LoadSeArchive(path("bank.dat").c_str(), 0);
    ASSERT_TRUE(whole && names);
    ASSERT_EQ(whole->count, 2u);
    ASSERT_EQ(names->count, 2u);
    // Compares 11 characters and no ending zero, since the tag in the file need not have one.
    EXPECT_EQ(std::memcmp(whole->magic, "archive  V2", 11), 0);
    EXPECT_STREQ(whole->path, path("bank.dat").c_str());
    EXPECT_EQ(std::memcmp(whole->entries[0].data, kTinyWave.data(), kTinyWave.size()), 0);
    EXPECT_EQ(whole->entries[0].size, kTinyWave.size());
    EXPECT_EQ(names->entries[1].data, nullptr);
    EXPECT_EQ(names->entries[1].offset, whole->entries[1].offset);
    for (uint32_t i = 0; i < 2; ++i) EXPECT_STREQ(whole->entries[i].name, names->entries[i].name);
    // Names match from their fourth character, without regard to case.
    EXPECT_EQ(FindBankMember(whole, "B01_00_01.wav"), 1);
    // B05 finds the member stored as B01_00_00.wav: the first three characters are skipped and
    // only _00_00.wav is compared.
    EXPECT_EQ(FindBankMember(whole, "B05_00_00.WAV"), 0);
    EXPECT_EQ(FindBankMember(whole, "B01_00_02.wav"), -1);
    FreeSeArchive(whole);
    FreeSeArchive(names);
    EXPECT_EQ(LoadSeArchive(path("missing.dat").c_str(), 1), nullptr);
}

// Each case spoils one field of a good archive. The count stands at byte 16 and the first entry at
// 20: name offset, then data offset at 24 and size at 28.
TEST_F(Archives, LyingOrTruncatedArchivesAreRefused) {
    const auto good = buildArchive({{"B01_00_00.wav", kTinyWave}, {"B01_00_01.wav", kTinyWave}});
    auto patched = [&](size_t at, uint32_t v) {
        auto a = good;
        put32(a, at, v);
        return a;
    };
    std::vector<uint8_t> longName = good;
    // Keeps the 20 byte head and one 12 byte entry, so name offset 32 points right behind the
    // entry, at 300 characters with their ending zero. Data offset 0 with size 0 stays inside the
    // file, which leaves the name's length as the reason to refuse.
    longName.resize(20 + 12);
    put32(longName, 16, 1);
    put32(longName, 20, 32);
    put32(longName, 24, 0);
    put32(longName, 28, 0);
    longName.insert(longName.end(), 300, 'x');
    longName.push_back(0);
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {"magic", [&] { auto a = good; a[8] = 'v'; return a; }()},
        {"count past the end", patched(16, 1000)},
        {"count huge", patched(16, 0x20000000)},
        {"name offset past the end", patched(20, static_cast<uint32_t>(good.size()))},
        {"name not ended", patched(20, static_cast<uint32_t>(good.size() - 1))},
        {"data past the end", patched(24, static_cast<uint32_t>(good.size() - 2))},
        {"size past the end", patched(28, 0xFFFFFFFF)},
        {"name longer than 260", longName},
    };
    for (const Case& c : cases) {
        writeFile(folder.path() / "bad.dat", c.bytes);
        // Loading names only must refuse the same files, bad data ranges included, even though it
        // keeps no data.
        for (int whole : {1, 0}) EXPECT_EQ(LoadSeArchive(path("bad.dat").c_str(), whole), nullptr) << c.what;
    }
    // Cuts at every third length, from the empty file up to just short of the whole one.
    for (size_t n = 0; n < good.size(); n += 3) {
        writeFile(folder.path() / "cut.dat", {good.begin(), good.begin() + static_cast<long>(n)});
        for (int whole : {1, 0}) EXPECT_EQ(LoadSeArchive(path("cut.dat").c_str(), whole), nullptr) << n;
    }
}

// The record makes its heap for the first block and drops it with the last one, so liveCount and
// heap must move together.
TEST(PrivateHeap, CountsLiveBlocksAndSwitchesRecords) {
    PrivateHeapRecord own = {};
    PrivateHeapRecord* previous = SetPrivateHeap(&own);
    void* a = PrivateHeapAlloc(10);
    void* b = PrivateHeapAlloc(20);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(static_cast<uint8_t*>(b)[19], 0);
    EXPECT_EQ(own.liveCount, 2);
    EXPECT_NE(own.heap, nullptr);
    // Freeing null must not count: with two blocks live it would bring the count to 0 one free too
    // early.
    PrivateHeapFree(nullptr);
    PrivateHeapFree(a);
    PrivateHeapFree(b);
    EXPECT_EQ(own.liveCount, 0);
    EXPECT_EQ(own.heap, nullptr);
    PrivateHeapFree(a); // nothing live: ignored
    EXPECT_EQ(own.liveCount, 0);
    // Null switches nothing and only returns the record in use, which is why the next call still
    // gets own back.
    EXPECT_EQ(SetPrivateHeap(nullptr), &own);
    EXPECT_EQ(SetPrivateHeap(previous), &own);
}

// ---- bank sets ----

struct LinkState {
    int32_t seVoice = 1;
    std::string root;
};
// The link's lambdas capture nothing and read this global, so a test changes what the sound code
// is told by writing to it.
LinkState Link;

struct BankSets : MemorySound {
    TempFolder folder;
    void SetUp() override {
        MemorySound::SetUp();
        folder.enter();
        // Undoes what an earlier test left in the setting or the root.
        Link = {};
        SoundGameLink link;
        link.seVoiceSetting = [] { return Link.seVoice; };
        // The pointer leads into Link.root and holds only until that string is next changed.
        link.soundDataRoot = [] { return Link.root.c_str(); };
        SetSoundGameLink(link);
    }
    void TearDown() override {
        FreeAllSoundBanks();
        SetSoundGameLink({});
        MemorySound::TearDown();
    }
    // Writes a one-member archive where the set loader looks for it, below SYSTEM unless another
    // folder is named.
    void bank(const std::string& stem, const std::string& folderName = "SYSTEM") {
        writeFile(folder.path() / folderName / "SoundData" / "SE" / (stem + ".dat"),
                  buildArchive({{"B00_00_00.wav", kTinyWave}}));
    }
    std::string loaded(int slot) {
        if (!SeBankSlots[slot]) return "";
        std::string p = SeBankSlots[slot]->path;
        // Without a backslash rfind gives npos, and npos + 1 wraps to 0, so the whole path is
        // returned.
        return p.substr(p.rfind('\\') + 1);
    }
};

TEST_F(BankSets, EachNamedFileLoadsIntoItsSlotAndStaysWhileNamedAgain) {
    bank("FIRST_BANK00");
    bank("SECOND_BANK03");
    bank("THIRD_BANK03");
    const SeBankEntry entries[] = {{0, "FIRST_BANK00"}, {3, "SECOND_BANK03"}};
    LoadSoundBankSet({2, entries});
    EXPECT_EQ(loaded(0), "FIRST_BANK00.dat");
    EXPECT_EQ(loaded(3), "SECOND_BANK03.dat");
    for (int s : {1, 2, 4, 5, 6, 7, 8}) EXPECT_EQ(loaded(s), "") << s;

    // Named again, the loaded archive is kept; another file replaces it.
    SeArchive* first = SeBankSlots[0];
    // The lower-case stem counts as the same file, so slot 0 must hold the very same archive,
    // checked by pointer and not just by name.
    const SeBankEntry again[] = {{0, "first_bank00"}, {3, "THIRD_BANK03"}};
    LoadSoundBankSet({2, again});
    EXPECT_EQ(SeBankSlots[0], first);
    EXPECT_EQ(loaded(3), "THIRD_BANK03.dat");
}

TEST_F(BankSets, EmptyStemEmptiesItsSlotAndTheDriveIsTheSecondPlace) {
    bank("COMMON_BANK00");
    bank("AREA24_BANK01", "cd");
    // AREA24_BANK01 exists only below this root, so slot 1 can be filled only if the loader goes
    // on to the second place.
    Link.root = (folder.path() / "cd").string() + "/";
    // Slot 7 is filled by hand first; the null found there later then shows that the set emptied
    // it.
    SeBankSlots[7] = LoadSeArchive("SYSTEM\\SoundData\\SE\\COMMON_BANK00.dat", 1);
    ASSERT_NE(SeBankSlots[7], nullptr);
    const SeBankEntry entries[] = {{0, "COMMON_BANK00"}, {1, "AREA24_BANK01"}, {7, ""}};
    LoadSoundBankSet({3, entries});
    EXPECT_EQ(SeBankSlots[7], nullptr);
    EXPECT_EQ(loaded(0), "COMMON_BANK00.dat");
    ASSERT_NE(SeBankSlots[1], nullptr);
    EXPECT_NE(std::string(SeBankSlots[1]->path).find("cd"), std::string::npos);
}

TEST_F(BankSets, NothingLoadsWithSoundSwitchedOffOrForSlotsThatDoNotExist) {
    bank("COMMON_BANK00");
    const SeBankEntry common[] = {{0, "COMMON_BANK00"}};
    Link.seVoice = 0;
    LoadSoundBankSet({1, common});
    EXPECT_EQ(SeBankSlots[0], nullptr);
    Link.seVoice = 1;
    // kBankSlotCount is the first index past the table, and the other entry has a valid slot but a
    // null stem. Both must be passed over.
    const SeBankEntry outside[] = {{kBankSlotCount, "COMMON_BANK00"}, {0, nullptr}};
    LoadSoundBankSet({2, outside});
    for (int s = 0; s < kBankSlotCount; ++s) EXPECT_EQ(SeBankSlots[s], nullptr) << s;
    // The setting is back at 1 and the file exists, so only the shutdown can keep the slot empty
    // now.
    ShutdownSound();
    LoadSoundBankSet({1, common});
    EXPECT_EQ(SeBankSlots[0], nullptr);
}

} // namespace
