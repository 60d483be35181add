#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/input/game_input.h"
#include "core/settings.h"
#include "events/menu_dialog.h"
#include "frontend/menus/menus.h"
#include "frontend/screens/pad_config.h"
#include "host/input/input.h"
#include "host/os/profile.h"
#include "platform/kv/controller_ports.h"
#include "screen_fixture.h"
#include "support/test_temp_folder.h"

namespace {

constexpr uint32_t kConfirm = 0x4, kCancel = 0x2, kDown = 32;

std::vector<int16_t> Map() { return {ButtonRemapTable, ButtonRemapTable + kButtonSlotCount}; }
std::vector<int16_t> DefaultMap() { return {DefaultButtonRemapTable, DefaultButtonRemapTable + kButtonSlotCount}; }

class PadConfigTest : public test_support::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        std::memcpy(ButtonRemapTable, DefaultButtonRemapTable, sizeof ButtonRemapTable);
        pad = input.script.addPad();
        kvInitJoystickPorts();
        folder.enter();
    }
    void TearDown() override {
        PadConfigScreen(2);
        kvReleaseJoysticks();
        std::memcpy(ButtonRemapTable, DefaultButtonRemapTable, sizeof ButtonRemapTable);
        PortRepeatPressed[0] = 0;
        DirectionPressed[0] = 0;
        ScreenFixture::TearDown();
    }
    // One frame of the screen with these game-port buttons pressed (and held)
    // and this raw pad button down (-1 none).
    uint32_t Frame(uint32_t pressed, int32_t rawButton = -1, uint32_t repeat = 0) {
        GamePorts[0].pressed = pressed;
        GamePorts[0].held = pressed;
        DirectionPressed[0] = pressed | repeat; // what the dialog reads
        PortRepeatPressed[0] = repeat;
        auto& buttons = input.script.pad(pad).state.buttons;
        std::memset(buttons, 0, sizeof buttons);
        if (rawButton >= 0) buttons[rawButton] = 0x80;
        return PadConfigScreen(0);
    }
    // Answers the open yes/no dialog: the first entry is yes.
    void Answer(bool yes) {
        auto open = [] {
            const MenuDialogWork* w = GetMenuDialogWork();
            return w != nullptr && w->state == MenuDialogState::Open;
        };
        for (int i = 0; i < 40 && !open(); ++i) Frame(0);
        ASSERT_TRUE(open());
        if (!yes) Frame(0, -1, 128); // over to "no"
        Frame(kConfirm);
        for (int i = 0; i < 60 && PadConfig.step != 0; ++i) Frame(0);
        ASSERT_EQ(PadConfig.step, 0u);
        EXPECT_EQ(MenuDialogFlag, 0);
    }
    void MoveTo(uint32_t item) {
        for (int i = 0; i < 8 && PadConfig.item != item; ++i) Frame(0, -1, kDown);
        ASSERT_EQ(PadConfig.item, item);
    }
    host::input::ScopedScriptedInput input;
    TempFolder folder;
    int pad = 0;
};

// Item 4 is the jump (slot 0); button 5 already starts the game's slot 9.
TEST_F(PadConfigTest, CapturedButtonMovesToTheFunctionAndIsSaved) {
    ASSERT_EQ(ButtonRemapTable[9], 5);
    PadConfigScreen(1);
    MoveTo(4);
    Frame(kConfirm);                 // to the press prompt
    Frame(0, -1);                    // the prompt up
    // Buttons of the confirm press still held are not captured.
    GamePorts[0].held = kConfirm;
    input.script.pad(pad).state.buttons[5] = 0x80;
    PadConfigScreen(0);
    EXPECT_EQ(PadConfig.captured, -2);
    Frame(0, 5);                     // released: button 5 is taken
    EXPECT_EQ(PadConfig.captured, 5);
    Answer(true);
    std::vector<int16_t> expected = DefaultMap();
    expected[9] = -1; // taken away from its old function
    expected[0] = 5;
    EXPECT_EQ(Map(), expected);
    // Saved: start-up reads the same map back.
    std::memcpy(ButtonRemapTable, DefaultButtonRemapTable, sizeof ButtonRemapTable);
    const GameSettings s = ReadSettingsFile(kSettingsFile);
    EXPECT_STREQ(s.padConfig, "pad_user");
    EXPECT_EQ(Map(), expected);
}

TEST_F(PadConfigTest, NoEscapeAndDefaultsEachDoWhatTheyAsk) {
    ButtonRemapTable[0] = 11;
    PadConfigScreen(1);
    // "No" keeps the map and writes nothing.
    Frame(kConfirm);
    Frame(0);
    Frame(0);
    Frame(0, 3);
    Answer(false);
    EXPECT_EQ(Map()[0], 11);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "zibexDX.ini"));
    // Escape while the prompt waits goes back to the list.
    Frame(kConfirm);
    Frame(0);
    Frame(0);
    KeyStateTable.keys[0x29].pressed = 1; // Escape
    Frame(0);
    KeyStateTable.keys[0x29].pressed = 0;
    Frame(0, 6); // a button now is not taken any more
    EXPECT_EQ(PadConfig.step, 0u);
    EXPECT_EQ(Map()[0], 11);
    // The defaults item restores the built-in map, in the file as well.
    MoveTo(7);
    Frame(kConfirm);
    Frame(0);
    Answer(true);
    EXPECT_EQ(Map(), DefaultMap());
    EXPECT_EQ(host::os::profileReadInt("zibexDX.ini", "pad_user", "pad0", 0), 2);
    // Cancel closes the screen.
    EXPECT_EQ(Frame(kCancel), 1u);
    EXPECT_EQ(PadConfigScreen(0), 0u);
}

// Buttons 0, 1 and 5 drive functions 2 (jump), 1 and 10; nothing above.
TEST_F(PadConfigTest, SavedSectionListsEveryButtonUpToTheHighestInDecimal) {
    for (int16_t& slot : ButtonRemapTable) slot = -1;
    ButtonRemapTable[0] = 0;
    ButtonRemapTable[1] = 1;
    ButtonRemapTable[3] = 5;
    folder.write("zibexDX.ini", "[zibexDX]\r\nframerate=1\r\n");
    ASSERT_TRUE(WritePadConfig(kSettingsFile));
    struct Key {
        const char* section;
        const char* key;
        const char* value;
    };
    for (const Key& k : {Key {"zibexDX", "padconfig", "pad_user"}, Key {"zibexDX", "framerate", "1"},
                         Key {"pad_user", "buttons", "6"}, Key {"pad_user", "pad0", "2"},
                         Key {"pad_user", "pad1", "1"}, Key {"pad_user", "pad2", "-1"},
                         Key {"pad_user", "pad3", "-1"}, Key {"pad_user", "pad4", "-1"},
                         Key {"pad_user", "pad5", "10"}, Key {"pad_user", "pad6", ""}})
        EXPECT_EQ(host::os::profileReadString("zibexDX.ini", k.section, k.key, ""), k.value) << k.key;
    const std::vector<int16_t> saved = Map();
    std::memcpy(ButtonRemapTable, DefaultButtonRemapTable, sizeof ButtonRemapTable);
    ReadSettingsFile(kSettingsFile);
    EXPECT_EQ(Map(), saved);
}

TEST_F(PadConfigTest, DamagedUserSectionFallsBackToTheDefaultMap) {
    const char* const sections[] = {
        "",                                                       // named but missing
        "[pad_user]\r\nbuttons=two\r\npad0=2\r\n",                // not a number
        "[pad_user]\r\nbuttons=40\r\n",                           // more buttons than a pad has
        "[pad_user]\r\nbuttons=3\r\npad0=2\r\npad1=jump\r\npad2=1\r\n",
        "[pad_user]\r\nbuttons=3\r\npad0=2\r\npad2=1\r\n",        // a button left out
        "[pad_user]\r\nbuttons=2\r\npad0=2\r\npad1=18\r\n",       // no such function
        "[pad_user]\r\nbuttons=2\r\npad0=2\r\npad1=1x\r\n",
    };
    for (const char* section : sections) {
        folder.write("zibexDX.ini", std::string("[zibexDX]\r\npadconfig=pad_user\r\n") + section);
        for (int16_t& slot : ButtonRemapTable) slot = 12;
        ReadSettingsFile(kSettingsFile);
        EXPECT_EQ(Map(), DefaultMap()) << section;
    }
    // A sound section with -1 for a button without a function is taken.
    folder.write("zibexDX.ini", "[zibexDX]\r\npadconfig=pad_user\r\n[pad_user]\r\nbuttons=2\r\npad0=-1\r\npad1=2\r\n");
    ReadSettingsFile(kSettingsFile);
    EXPECT_EQ(Map()[0], 1);
}

} // namespace
