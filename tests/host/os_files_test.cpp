/*
 * Runs the host's Windows-style file, module and registry calls against real files in a temporary
 * folder. Each test fills its TempFolder where it needs files, then calls enter(), after which
 * relative names resolve inside that folder. Names are deliberately spelled with other case or
 * separators than on disk, so a call passes only if it maps the Windows name to the real one. The
 * registry test also uses a table that outlives a single call, so it clears that table before and
 * after.
 */
#include <gtest/gtest.h>

#include "host/os/files.h"
#include "host/os/module.h"
#include "host/os/registry.h"
#include "support/test_temp_folder.h"

namespace fs = std::filesystem;
using namespace host::os;

// Both separators, a doubled separator and a "." part must all lead to the one file. The SYSTEMX
// case shows that every folder must match, not just the last name.
TEST(HostFiles, WindowsNamesFindFilesWhateverTheirCase) {
    TempFolder folder;
    folder.write("System/SoundData/SE/V_Ryn_J_Bank06.DAT", "bank");
    folder.enter();

    struct Case {
        const char* name;
        bool found;
    };
    const Case cases[] = {
        {".\\SYSTEM\\sounddata\\se\\v_ryn_j_bank06.dat", true},
        {"system/SOUNDDATA/Se/V_RYN_J_BANK06.DAT", true},
        {"SYSTEM\\\\SoundData\\.\\SE\\V_RYN_J_BANK06.dat", true},
        {"SYSTEM\\SoundData\\SE\\missing.dat", false},
        {"SYSTEMX\\SoundData\\SE\\V_RYN_J_BANK06.dat", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileExists(c.name), c.found);
    }
    // Comparing the path rather than opening it shows that the result carries the spelling found
    // on disk, not the caller's.
    EXPECT_EQ(resolvePath("system\\sounddata\\se\\v_ryn_j_bank06.dat"),
              fs::path("System/SoundData/SE/V_Ryn_J_Bank06.DAT"));
    // The part that does not exist is kept as written, for creating it.
    EXPECT_EQ(resolvePath("SYSTEM\\SAVEDATA\\New.bin"), fs::path("System/SAVEDATA/New.bin"));
    // Absolute names start at the root.
    const std::string absolute = (folder.path() / "SYSTEM" / "sounddata").string();
    EXPECT_EQ(findPath(absolute), folder.path() / "System" / "SoundData");
}

TEST(HostFiles, WholeAndPositionedReads) {
    TempFolder folder;
    folder.write("Data/Blob.bin", "0123456789");
    folder.enter();

    FileData whole = readWholeFile("DATA\\blob.BIN");
    ASSERT_TRUE(whole.ok) << whole.error;
    EXPECT_EQ(std::string(whole.data.begin(), whole.data.end()), "0123456789");

    FileData missing = readWholeFile("Data\\none.bin");
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.data.empty());
    EXPECT_NE(missing.error.find("none.bin"), std::string::npos);

    // A folder is not a file.
    EXPECT_FALSE(readWholeFile("Data").ok);

    std::vector<uint8_t> buffer(4);
    // The buffer's size sets how much is asked for: 4 bytes from offset 3 of "0123456789" are
    // "3456".
    EXPECT_EQ(readFileAt("data\\blob.bin", 3, buffer), 4);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "3456");
    EXPECT_EQ(readFileAt("data\\blob.bin", 8, buffer), 2); // short at the end
    // An offset past the end is an empty read and gives 0, while -1 is kept for a file that cannot
    // be opened.
    EXPECT_EQ(readFileAt("data\\blob.bin", 20, buffer), 0);
    EXPECT_EQ(readFileAt("data\\nothing.bin", 0, buffer), -1);

    File file;
    ASSERT_TRUE(file.open("DATA/BLOB.BIN"));
    EXPECT_EQ(file.size(), 10);
    // Moving hands the open file over: the source must report closed, and the target must still
    // read.
    File moved = std::move(file);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(moved.readAt(0, buffer), 4);
}

TEST(HostFiles, AtomicWriteReplacesAndFoldersAreMade) {
    TempFolder folder;
    folder.write("SaveData/Slot.bin", "old contents");
    folder.enter();

    const std::string text = "new";
    // The span covers text.size() bytes without the terminating null, so the file must end up
    // exactly three bytes long. The differently cased name has to replace Slot.bin, not create a
    // second file beside it.
    ASSERT_TRUE(writeFileAtomic("SAVEDATA\\slot.bin", std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
    EXPECT_EQ(folder.read("SaveData/Slot.bin"), "new");
    EXPECT_FALSE(fs::exists(folder.path() / "SaveData/Slot.bin.tmp"));
    // Writing into a folder that does not exist fails and leaves nothing.
    EXPECT_FALSE(writeFileAtomic("NoFolder\\x.bin", std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));

    EXPECT_TRUE(createDirectory("Made"));
    EXPECT_FALSE(createDirectory("MADE")); // already there, whatever the case
    EXPECT_TRUE(fs::is_directory(folder.path() / "Made"));
    EXPECT_TRUE(deleteFile("savedata\\SLOT.BIN"));
    // The first call removed the file, so a second delete has nothing to find and reports failure.
    EXPECT_FALSE(deleteFile("savedata\\SLOT.BIN"));
}

TEST(HostFiles, SearchMatchesWildcardsWithoutCase) {
    TempFolder folder;
    folder.write("SaveData/ZibexDX01.zbx", "a");
    folder.write("SaveData/zibexdx07.ZBX", "bb");
    folder.write("SaveData/other.txt", "c");
    fs::create_directories(folder.path() / "SaveData/Sub");
    folder.enter();

    std::vector<FoundFile> found = findFiles("savedata\\ZibexDX??.zbx");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "ZibexDX01.zbx");
    EXPECT_EQ(found[1].name, "zibexdx07.ZBX");
    EXPECT_EQ(found[1].size, 2u);
    // Three files and the folder Sub make 4, so "." and ".." are not among the results.
    EXPECT_EQ(findFiles("SAVEDATA\\*").size(), 4u);
    EXPECT_TRUE(findFiles("SAVEDATA\\sub")[0].isDirectory);
    EXPECT_TRUE(findFiles("Nowhere\\*").empty());

    EXPECT_TRUE(matchWildcard("*.dat", "BANK.DAT"));
    // The first star takes "XX" and the second "YY", leaving the final c to match; without that c,
    // the next check must fail.
    EXPECT_TRUE(matchWildcard("a*b*c", "aXXbYYc"));
    EXPECT_FALSE(matchWildcard("a*b*c", "aXXbYY"));
    EXPECT_FALSE(matchWildcard("?", ""));
}

TEST(HostModules, LoadingLooksForTheHostSuffixAndNeverTheWorkingFolderForBareNames) {
    TempFolder folder;
    folder.enter();
    EXPECT_EQ(LoadLibraryA("imm32.dll"), nullptr);
    EXPECT_EQ(LoadLibraryA("SYSTEM\\chrmodels.dll"), nullptr);
    // A bare name goes to the system loader: the C library is found, and
    // its symbols through GetProcAddress.
    HMODULE libc = LoadLibraryA("libc.so.6");
    ASSERT_NE(libc, nullptr);
    EXPECT_NE(GetProcAddress(libc, "strlen"), nullptr);
    EXPECT_EQ(GetProcAddress(libc, "no_such_symbol_here"), nullptr);
    EXPECT_TRUE(FreeLibrary(libc));
    // With glibc a null handle passed to dlsym means the default search, which would find strlen,
    // so null has to be turned away before that.
    EXPECT_EQ(GetProcAddress(nullptr, "strlen"), nullptr);
}

TEST(HostRegistry, ValuesComeFromTheTableOrTheWorkingFolderFile) {
    TempFolder folder;
    folder.write("registry.ini", "[Software\\KESTROVAN\\ZibexiaDXPC]\nCTRLFLAG1=48\n");
    folder.enter();
    registryClear();
    // One value is set in the table and the other stands in registry.ini, under differently cased
    // spellings of the same key.
    registrySetDword("software\\kestrovan\\zibexiadxpc", "CTRLFLAG0", 0x10);

    HKEY software = nullptr, studio = nullptr, product = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &software), ERROR_SUCCESS);
    // Each open is relative to the handle before it, so the three steps together spell the full
    // key path.
    ASSERT_EQ(RegOpenKeyExA(software, "KESTROVAN", 0, KEY_READ, &studio), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExA(studio, "ZibexiaDXPC", 0, KEY_READ, &product), ERROR_SUCCESS);

    struct Case {
        const char* name;
        LONG result;
        uint32_t value;
    };
    for (const Case& c : {Case {"CTRLFLAG0", ERROR_SUCCESS, 0x10}, Case {"ctrlflag1", ERROR_SUCCESS, 48},
                          Case {"CTRLFLAG2", ERROR_FILE_NOT_FOUND, 0}}) {
        SCOPED_TRACE(c.name);
        DWORD size = 0;
        // A null data pointer asks only for the size, and must give the same result code as a real
        // read.
        EXPECT_EQ(RegQueryValueExA(product, c.name, nullptr, nullptr, nullptr, &size), c.result);
        uint32_t value = 0;
        // The size is both input and output: it must hold the buffer's capacity again before the
        // second query.
        size = sizeof value;
        EXPECT_EQ(RegQueryValueExA(product, c.name, nullptr, nullptr, reinterpret_cast<uint8_t*>(&value), &size),
                  c.result);
        EXPECT_EQ(value, c.value);
    }
    uint8_t small[2];
    DWORD size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(product, "CTRLFLAG0", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    // A buffer that is too small still learns the size it needs, the 4 bytes of a DWORD.
    EXPECT_EQ(size, 4u);
    RegCloseKey(product);
    RegCloseKey(studio);
    RegCloseKey(software);
    registryClear();
}
