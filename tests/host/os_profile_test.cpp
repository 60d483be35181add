#include <gtest/gtest.h>

#include "host/os/profile.h"
#include "support/test_temp_folder.h"

using namespace host::os;

TEST(HostProfile, ReadsIgnoreCaseAndTakeDefaults) {
    TempFolder folder;
    folder.write("Game.INI",
                 "; settings\r\n"
                 "[Other]\r\n"
                 "framerate=9\r\n"
                 "[ZIBEXDX]\r\n"
                 "  FrameRate = 3  \r\n"
                 "screen=-3\r\n"
                 "voicev=45abc\r\n"
                 "bgmv=\r\n"
                 "sound3d=on\r\n"
                 "padconfig=\"pad_user\"\r\n"
                 "cmd0=+7\r\n");
    folder.enter();
    const char* file = ".\\game.ini";

    struct Case {
        const char* key;
        int32_t expected;
    };
    const Case cases[] = {
        {"framerate", 3},  // section and key ignore case; blanks trimmed
        {"screen", -3},    // sign
        {"voicev", 45},    // leading digits only
        {"bgmv", 77},      // empty value: the default
        {"sound3d", 0},    // no digits: 0
        {"cmd0", 7},
        {"missing", 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(profileReadInt(file, "zibexDX", c.key, 77), c.expected);
    }
    EXPECT_EQ(profileReadInt(file, "nosection", "framerate", 5), 5);
    EXPECT_EQ(profileReadInt("nofile.ini", "zibexDX", "framerate", 5), 5);
    EXPECT_EQ(profileReadString(file, "zibexdx", "PADCONFIG", "pad_default"), "pad_user");

    char shortBuffer[5];
    EXPECT_EQ(GetPrivateProfileStringA("zibexDX", "padconfig", "x", shortBuffer, sizeof shortBuffer, file), 4u);
    EXPECT_STREQ(shortBuffer, "pad_");
    EXPECT_EQ(static_cast<int32_t>(GetPrivateProfileIntA("zibexDX", "screen", 1, file)), -3);
}

TEST(HostProfile, WritesKeepEveryOtherLine) {
    TempFolder folder;
    const std::string original =
        "; keep this comment\r\n"
        "[zibexDX]\r\n"
        "framerate=2\r\n"
        "padconfig=pad_default\r\n"
        "\r\n"
        "[pad_default]\r\n"
        "buttons=2\r\n"
        "odd line without equals\r\n";
    folder.write("zibexDX.ini", original);
    folder.enter();

    // Replace a key in place; the spelling of the section does not matter.
    ASSERT_EQ(WritePrivateProfileStringA("ZIBEXDX", "PadConfig", "pad_user", ".\\ZIBEXDX.INI"), 1);
    std::string expected = original;
    expected.replace(expected.find("padconfig=pad_default"), 21, "PadConfig=pad_user");
    EXPECT_EQ(folder.read("zibexDX.ini"), expected);

    // A new key goes after the section's last line, before the blank one.
    ASSERT_TRUE(profileWrite("zibexDX.ini", "zibexDX", "bgm", "0"));
    expected.insert(expected.find("\r\n\r\n[pad_default]") + 2, "bgm=0\r\n");
    EXPECT_EQ(folder.read("zibexDX.ini"), expected);

    // A new section goes at the end, in the file's own line endings.
    ASSERT_TRUE(profileWrite("zibexDX.ini", "pad_user", "buttons", "13"));
    expected += "[pad_user]\r\nbuttons=13\r\n";
    EXPECT_EQ(folder.read("zibexDX.ini"), expected);
    EXPECT_EQ(profileReadInt("zibexDX.ini", "pad_user", "buttons", 0), 13);

    // Removing a key, then a whole section.
    ASSERT_TRUE(profileWrite("zibexDX.ini", "zibexDX", "bgm", nullptr));
    ASSERT_TRUE(profileWrite("zibexDX.ini", "pad_user", nullptr, nullptr));
    expected = original;
    expected.replace(expected.find("padconfig=pad_default"), 21, "PadConfig=pad_user");
    EXPECT_EQ(folder.read("zibexDX.ini"), expected);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "zibexDX.ini.tmp"));
}

TEST(HostProfile, WritingCreatesAMissingFile) {
    TempFolder folder;
    folder.enter();
    ASSERT_TRUE(profileWrite("new.ini", "pad_user", "pad0", "2"));
    EXPECT_EQ(folder.read("new.ini"), "[pad_user]\r\npad0=2\r\n");
    // A last line without an ending gets one before the new line.
    folder.write("tail.ini", "[s]\na=1");
    ASSERT_TRUE(profileWrite("tail.ini", "s", "b", "2"));
    EXPECT_EQ(folder.read("tail.ini"), "[s]\na=1\nb=2\n");
}
