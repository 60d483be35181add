#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/message/fonts.h"
#include "frontend/hud/counters.h"
#include "frontend/menus/file_select.h"
#include "frontend/menus/menu_progress.h"
#include "frontend/menus/options.h"
#include "host/trace.h"
#include "menu_fixture.h"

namespace {

namespace fs = std::filesystem;

class Options : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        VibrationOption = 0;
        TextLanguage = 1;
        SpeechLanguage = 1;
    }
    void TearDown() override {
        host::trace::setFileForTest("");
        MenuFixture::TearDown();
        TextLanguage = 0;
        SpeechLanguage = 0;
        VibrationOption = 0;
    }
    static MenuScreenWork* work() {
        OptionsWork* w = GetOptionsWork();
        return w != nullptr ? &w->head : nullptr;
    }
    static OptionsWork& options() { return *GetOptionsWork(); }
    void openOptions() {
        open(MenuScreen::Options, work);
        frame();
    }
    // Moves to the item through the grid and confirms it.
    static void choose(int32_t item) {
        static constexpr uint32_t kRoute[kOptionItemCount][2] = {
            {0, 0}, {MenuButton::Right, 0}, {MenuButton::Down, 0}, {MenuButton::Down, MenuButton::Down},
            {MenuButton::Right, MenuButton::Right}, {MenuButton::Right, MenuButton::Right}};
        for (uint32_t b : kRoute[item])
            if (b != 0) press(b);
        if (item == OptionItem::Vibration) press(MenuButton::Down);
        ASSERT_EQ(options().cursor, item);
        press(MenuButton::A);
    }
};

// The grid's links: no wrap-around, and only the listed neighbours.
TEST_F(Options, TheGridFollowsItsLinksWithoutWrapping) {
    openOptions();
    struct Case {
        int32_t from;
        uint32_t button;
        int32_t to;
    };
    const Case cases[] = {
        {0, MenuButton::Right, 1}, {1, MenuButton::Right, 4}, {4, MenuButton::Right, 4}, {4, MenuButton::Down, 5},
        {5, MenuButton::Down, 3},  {3, MenuButton::Down, 3},  {3, MenuButton::Up, 2},    {2, MenuButton::Right, 5},
        {5, MenuButton::Left, 2},  {2, MenuButton::Up, 0},    {0, MenuButton::Up, 0},    {0, MenuButton::Left, 0},
        {1, MenuButton::Down, 2},  {4, MenuButton::Left, 1},  {5, MenuButton::Up, 4},
    };
    for (const Case& c : cases) {
        options().cursor = c.from;
        press(c.button);
        EXPECT_EQ(options().cursor, c.to) << c.from << " " << c.button;
    }
}

// Message windows and vibration land in the save record's option and
// rumble bytes, and come back from the written file.
TEST_F(Options, MessagesAndVibrationAreKeptInTheSaveFile) {
    SaveFiles.noFile = 0;
    SaveFiles.newFileRequest = 1;
    ASSERT_EQ(WriteSaveFile(), 0);
    ASSERT_FALSE(SaveFiles.currentName.empty());
    openOptions();

    choose(OptionItem::Messages);
    answer(MenuButton::Right);
    answer(MenuButton::A);
    until([] { return options().subState == OptionsState::Browse; }, 30);
    EXPECT_EQ(GetMessagesOff(), 1);
    EXPECT_EQ(SaveBuffer.bytes[SaveOffset::MessageOption] & 0x02, 0x02);
    EXPECT_EQ(SaveFiles.saveRequest, 1);
    ASSERT_EQ(WriteSaveFile(), 0);

    press(MenuButton::Left); // back to the first item
    choose(OptionItem::Vibration);
    ASSERT_EQ(options().subState, OptionsState::Vibration);
    answer(MenuButton::Left); // "on" is the first item
    answer(MenuButton::A);
    until([] { return options().subState == OptionsState::Browse; }, 30);
    EXPECT_EQ(VibrationOption, 1);
    ASSERT_EQ(WriteSaveFile(), 0);

    // Another record in memory, then the file read back.
    CreateNewSaveData();
    VibrationOption = 0;
    ASSERT_EQ(GetMessagesOff(), 0);
    ASSERT_EQ(ReadSaveFile(), 0);
    LoadProgressFromSave();
    EXPECT_EQ(GetMessagesOff(), 1);
    EXPECT_EQ(VibrationOption, 1);
    EXPECT_EQ(SaveBuffer.bytes[SaveOffset::VibrationOption], 1);
}

TEST(OptionsLanguage, TheDialogOpensOnTheEntryOfTheLanguageInForce) {
    // English 0, Japanese 1; German, French and Spanish are hidden entries.
    EXPECT_EQ(LanguageDialogEntry(1), 0);
    EXPECT_EQ(LanguageDialogEntry(0), 1);
    EXPECT_EQ(LanguageDialogEntry(4), 2);
    EXPECT_EQ(LanguageDialogEntry(2), 3);
    EXPECT_EQ(LanguageDialogEntry(3), 4);
}

// Japanese to English: the option byte takes the language and English
// voices, the screen fades out, reloads its packs under their second names
// and fades back in with input allowed again.
TEST_F(Options, ATextLanguageChangeReloadsThePacksOfTheOtherScript) {
    // Empty packs are enough for the loader to name them in the trace.
    const fs::path system = folder.path() / "SYSTEM";
    fs::create_directories(system);
    for (const char* name : {"ava_option", "ava_option_e", "ava_back", "ava_square", "ava_csr", "ava_dlg", "ava_dlg_e"})
        std::ofstream(system / (std::string(name) + ".PVM")) << "";
    const fs::path trace = folder.path() / "trace.txt";
    TextLanguage = 0;
    SpeechLanguage = 0;
    openOptions();
    host::trace::setFileForTest(trace.string());
    choose(OptionItem::Language);
    ASSERT_EQ(options().subState, OptionsState::Language);
    answer(MenuButton::Left); // English
    answer(MenuButton::A);
    until([] { return options().subState != OptionsState::Language; }, 30);
    ASSERT_EQ(options().subState, OptionsState::ReloadOut);
    EXPECT_EQ(GetTextLanguageOption(), 1);
    EXPECT_EQ(SaveBuffer.bytes[SaveOffset::MessageOption] & 0x0C, 2 << 2); // English voices
    EXPECT_EQ(SpeechLanguage, 1u);
    EXPECT_EQ(TextLanguage, 1u);
    EXPECT_EQ(MenuPacksReady, 0);
    const int out = until([] { return options().subState == OptionsState::ReloadIn; }, 30);
    EXPECT_EQ(out, 10);
    const int in = until([] { return options().subState == OptionsState::Browse; }, 30);
    EXPECT_EQ(in, 10);
    EXPECT_EQ(MenuPacksReady, 1);
    EXPECT_EQ(work()->alphaColour, 0xFFFFFFFFu);
    host::trace::setFileForTest("");
    std::stringstream text;
    text << std::ifstream(trace).rdbuf();
    EXPECT_NE(text.str().find("load ava_option_e\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("load ava_dlg_e\n"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("load ava_option\n"), std::string::npos) << text.str();
}

// English to French keeps the script: nothing is reloaded. Confirming the
// hidden entry the dialog opened on keeps the language in force.
TEST_F(Options, AChangeWithinTheScriptReloadsNothing) {
    TextLanguage = 2;
    openOptions();
    choose(OptionItem::Language);
    answer(MenuButton::A);
    until([] { return options().subState != OptionsState::Language; }, 30);
    EXPECT_EQ(options().subState, OptionsState::Browse);
    EXPECT_EQ(GetTextLanguageOption(), 2);
    EXPECT_EQ(TextLanguage, 2u);
    EXPECT_EQ(MenuPacksReady, 1);
}

// Change file: the file select then returns to the options.
TEST_F(Options, ChangeFileOpensTheFileSelectThatReturnsHere) {
    openOptions();
    choose(OptionItem::ChangeFile);
    EXPECT_EQ(options().subState, OptionsState::ToFileSelect);
    until([&] { return manager->currentScreen == MenuScreen::FileSelect; }, 30);
    EXPECT_EQ(manager->currentScreen, MenuScreen::FileSelect);
    EXPECT_EQ(GetFileSelectWork()->head.next, MenuScreen::Options);
    EXPECT_EQ(GetFileSelectWork()->head.back, MenuScreen::Options);
}

} // namespace
