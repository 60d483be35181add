/*
 * Feeds small ini files to ReadSettingsFile and checks the GameSettings that comes back. A test
 * writes the file into a temporary folder, enters that folder and then reads by the bare name, so
 * the write, enter and read steps share one TempFolder. The cases cover defaults, ranges, the link
 * between volumes and their switches, and the values derived from the screen size. They also pin
 * how missing, negative and non-numeric values read.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/settings.h"
#include "support/test_temp_folder.h"

namespace {

// Puts the section header in front of the body, so callers pass bare key lines joined by \r\n. The
// folder belongs to the caller and must still be alive during the read.
GameSettings readWith(TempFolder& folder, const std::string& body) {
    folder.write("zibexDX.ini", "[zibexDX]\r\n" + body);
    folder.enter();
    return ReadSettingsFile(kSettingsFile);
}

} // namespace

TEST(Settings, EmptyOrMissingFileGivesTheDefaults) {
    TempFolder folder;
    folder.enter();
    // The pass without a file has to come first: both passes share the folder, and the second
    // leaves an empty file in it.
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "empty file" : "no file");
        if (present) folder.write("zibexDX.ini", "");
        const GameSettings s = ReadSettingsFile(kSettingsFile);
        EXPECT_EQ(s.frameRate, 2); // 30 frames per second
        EXPECT_EQ(s.fogEmulation, 0);
        EXPECT_EQ(s.sound3d, 1);
        EXPECT_EQ(s.clipLevel, 1);
        EXPECT_EQ(s.seVoice, 1);
        EXPECT_EQ(s.voiceAttenuation, -300);
        EXPECT_EQ(s.bgm, 1);
        EXPECT_EQ(s.bgmAttenuation, -2100);
        EXPECT_EQ(s.windowed, 0); // full screen
        EXPECT_EQ(s.screenWidth, 640u);
        EXPECT_EQ(s.screenHeight, 480u);
        EXPECT_STREQ(s.padConfig, "pad_default");
        EXPECT_EQ(s.mouseMode, 0);
        for (int32_t command : s.commands) EXPECT_EQ(command, 0);
    }
}

TEST(Settings, EachKeyIsBroughtIntoItsRange) {
    struct Case {
        const char* body;
        // A pointer to member lets one table check different int32_t fields of the settings.
        int32_t GameSettings::*field;
        int32_t expected;
    };
    // Most keys clamp to the nearest end, as framerate=9 gives 3, but a screensize outside the
    // table falls back to 0, so 7 gives 0 and not the last entry. The screen key is inverted: 0 or
    // less means windowed.
    const Case cases[] = {
        {"framerate=0", &GameSettings::frameRate, 1},       {"framerate=-4", &GameSettings::frameRate, 1},
        {"framerate=1", &GameSettings::frameRate, 1},       {"framerate=3", &GameSettings::frameRate, 3},
        {"framerate=9", &GameSettings::frameRate, 3},       {"fogemulation=5", &GameSettings::fogEmulation, 1},
        {"fogemulation=-1", &GameSettings::fogEmulation, 0}, {"sound3d=0", &GameSettings::sound3d, 0},
        {"sound3d=2", &GameSettings::sound3d, 1},           {"cliplevel=5", &GameSettings::clipLevel, 2},
        {"cliplevel=-1", &GameSettings::clipLevel, 0},      {"cliplevel=0", &GameSettings::clipLevel, 0},
        {"sevoice=0", &GameSettings::seVoice, 0},           {"sevoice=7", &GameSettings::seVoice, 1},
        {"screen=-3", &GameSettings::windowed, 1},          {"screen=0", &GameSettings::windowed, 1},
        {"screen=2", &GameSettings::windowed, 0},           {"screensize=7", &GameSettings::screenSize, 0},
        {"screensize=-1", &GameSettings::screenSize, 0},    {"screensize=4", &GameSettings::screenSize, 4},
        {"mousemode=3", &GameSettings::mouseMode, 1},       {"mousemode=-3", &GameSettings::mouseMode, 0},
        {"framerate=abc", &GameSettings::frameRate, 1},     // no digits reads as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        TempFolder folder;
        EXPECT_EQ(readWith(folder, std::string(c.body) + "\r\n").*c.field, c.expected);
    }
}

TEST(Settings, VolumesAndTheirSwitches) {
    struct Case {
        const char* body;
        int32_t seVoice, voiceAttenuation, bgm, bgmAttenuation;
    };
    // The expected attenuations fit (scaled volume - 100) x 100, with voices scaled by 97 percent
    // and music by 89. For example voicev=50 scales to 48 and gives -5200, and bgmv=89 scales to
    // 79 and gives -2100. The switch follows the volume before scaling: bgmv=1 scales to 0 and is
    // silent at -10000, yet bgm stays 1.
    const Case cases[] = {
        {"voicev=100\r\nbgmv=89", 1, -300, 1, -2100},
        {"voicev=0", 0, -10000, 1, -2100},     // a silent voice also switches effects and voices off
        {"voicev=-5", 0, -10000, 1, -2100},
        {"voicev=150", 1, -300, 1, -2100},
        {"voicev=50", 1, -5200, 1, -2100},     // 50 x 97 / 100 = 48
        {"bgmv=0", 1, -300, 0, -10000},        // silent music switches music off
        {"bgm=0\r\nbgmv=100", 1, -300, 0, -10000},
        {"bgmv=100", 1, -300, 1, -1100},
        {"bgmv=1", 1, -300, 1, -10000},        // 1 x 89 / 100 = 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        TempFolder folder;
        const GameSettings s = readWith(folder, std::string(c.body) + "\r\n");
        EXPECT_EQ(s.seVoice, c.seVoice);
        EXPECT_EQ(s.voiceAttenuation, c.voiceAttenuation);
        EXPECT_EQ(s.bgm, c.bgm);
        EXPECT_EQ(s.bgmAttenuation, c.bgmAttenuation);
    }
}

TEST(Settings, ScreenSizesCommandsAndButtonMapSection) {
    TempFolder folder;
    const GameSettings s = readWith(folder,
                                    "screensize=4\r\ncmd0=12\r\ncmd2=-1\r\ncmd4=30\r\n"
                                    "padconfig=pad_user_with_a_name_longer_than_thirty_one\r\n");
    EXPECT_EQ(s.screenWidth, 1280u);
    EXPECT_EQ(s.screenHeight, 1024u);
    EXPECT_FLOAT_EQ(s.scaleX, 2.0f);
    EXPECT_FLOAT_EQ(s.scaleY, 2.1333334f);
    EXPECT_EQ(s.commands[0], 12);
    // cmd1 is not in the file, so the gap between cmd0 and cmd2 keeps its default.
    EXPECT_EQ(s.commands[1], 0);
    EXPECT_EQ(s.commands[2], -1); // 0 or less: no binding
    EXPECT_EQ(s.commands[4], 30);
    EXPECT_EQ(std::string(s.padConfig), "pad_user_with_a_name_longer_tha"); // 31 characters kept

    // Scales are relative to 640 x 480, so a row whose size is edited without its scale fails
    // here; 1024 / 480 gives the 2.1333 above.
    for (const ScreenSizeEntry& size : ScreenSizeTable) {
        EXPECT_FLOAT_EQ(size.scaleX, static_cast<float>(size.width) / 640.0f);
        EXPECT_FLOAT_EQ(size.scaleY, static_cast<float>(size.height) / 480.0f);
    }
}
