#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/flow/story/story_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/ids.h"
#include "core/message/fonts.h"
#include "core/settings.h"
#include "core/task.h"
#include "frontend/menus/file_select.h"
#include "frontend/menus/main_menu.h"
#include "frontend/menus/menu_progress.h"
#include "frontend/menus/menu_toolkit.h"
#include "frontend/menus/menus.h"
#include "frontend/menus/title_screen.h"
#include "frontend/missions/missions.h"
#include "frontend/progress/emblems.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/texture_manager.h"
#include "support/test_temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& p, const std::vector<uint8_t>& data) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                             static_cast<std::streamsize>(data.size()));
}

std::vector<uint8_t> ValidRecord(uint8_t marker) {
    SaveRecord r = NewSaveRecord();
    r.bytes[SaveOffset::PlayTime] = marker;
    StoreSaveCrc(&r);
    return {r.bytes, r.bytes + kSaveRecordSize};
}

void ClearProgress() {
    SaveFiles = SaveFileState{};
    CreateNewSaveData();
    std::memset(EventFlags, 0, sizeof EventFlags);
    std::memset(StageClearCounts, 0, sizeof StageClearCounts);
    std::memset(MissionBytes, 0, sizeof MissionBytes);
    ClearModeSelectState();
    ClearMenuLevelSelection();
    ZibexSecondFormFlag = 0;
    FinalStorySwitch = 0;
}

void SetEmblems(uint32_t n) {
    std::memset(&SaveBuffer.bytes[kEmblemFieldOffset], 0, kEmblemFieldBytes);
    for (uint32_t i = 0; i < n; ++i) SetEmblemBit(&SaveBuffer, i);
}

// ---- the save list ----

class SaveScan : public ::testing::Test {
protected:
    TempFolder folder;
    void SetUp() override {
        folder.enter();
        ClearProgress();
    }
    void TearDown() override { ClearProgress(); }
    fs::path saves() const { return folder.path() / "SAVEDATA"; }
    std::map<std::string, std::vector<uint8_t>> snapshot() const {
        std::map<std::string, std::vector<uint8_t>> files;
        for (const auto& e : fs::directory_iterator(saves())) files[e.path().filename().string()] = FileBytes(e.path());
        return files;
    }
};

// Only whole records under a number 01-99 whose check sum holds are listed,
// under the name rewritten from the number; the others stay as they were.
TEST_F(SaveScan, ListsOnlyNumberedWholeRecordsWithTheirCheckSum) {
    std::vector<uint8_t> damaged = ValidRecord(2);
    damaged[900] ^= 0x10;
    std::vector<uint8_t> shortRecord = ValidRecord(3);
    shortRecord.resize(1000);
    WriteBytes(saves() / "ZibexDX01.zbx", ValidRecord(1));
    WriteBytes(saves() / "ZibexDX02.zbx", damaged);
    WriteBytes(saves() / "ZibexDX03.zbx", shortRecord);
    WriteBytes(saves() / "ZibexDX00.zbx", ValidRecord(4));
    WriteBytes(saves() / "ZibexDXa1.zbx", ValidRecord(5));
    WriteBytes(saves() / "ZibexDX1a.zbx", ValidRecord(6));
    WriteBytes(saves() / "zibexdx07.ZBX", ValidRecord(7));
    const auto before = snapshot();

    EXPECT_EQ(ScanSaveFiles(), 2);
    EXPECT_EQ(SaveFiles.files, (std::vector<std::string>{"ZibexDX01.zbx", "ZibexDX07.zbx"}));
    EXPECT_EQ(SaveFiles.fileTimes.size(), 2u);
    EXPECT_GT(SaveFiles.fileTimes[0], 0);
    // The file listed under its rewritten name reads as itself.
    SaveFiles.selected = 2;
    ASSERT_EQ(ReadSaveFile(), 0);
    EXPECT_EQ(SaveBuffer.bytes[SaveOffset::PlayTime], 7);
    EXPECT_EQ(snapshot(), before);
}

// A damaged file, however whole, never reaches the game: with it the last
// file on the list, the scan leaves the record it had.
TEST_F(SaveScan, ADamagedFileNeverReachesTheSaveBuffer) {
    std::vector<uint8_t> damaged(kSaveRecordSize, 0xAB);
    WriteBytes(saves() / "ZibexDX05.zbx", damaged);
    CreateNewSaveData();
    const SaveRecord fresh = SaveBuffer;
    EXPECT_EQ(ScanSaveFiles(), 0);
    EXPECT_EQ(std::memcmp(SaveBuffer.bytes, fresh.bytes, kSaveRecordSize), 0);
    // A good file read before it stays the record the buffer holds.
    WriteBytes(saves() / "ZibexDX01.zbx", ValidRecord(9));
    EXPECT_EQ(ScanSaveFiles(), 1);
    EXPECT_EQ(SaveBuffer.bytes[SaveOffset::PlayTime], 9);
}

// Two files whose names differ only in case (a case-sensitive disk) are one
// save number: listed once, read and deleted as one file, the other left.
TEST_F(SaveScan, CaseTwinsListOnceAndADeleteTakesTheListedFileOnly) {
    WriteBytes(saves() / "ZibexDX01.zbx", ValidRecord(1));
    WriteBytes(saves() / "zibexdx01.zbx", ValidRecord(2));
    ASSERT_EQ(snapshot().size(), 2u);
    ASSERT_EQ(ScanSaveFiles(), 1);
    EXPECT_EQ(SaveFiles.files, (std::vector<std::string>{"ZibexDX01.zbx"}));
    SaveFiles.selected = 1;
    ASSERT_EQ(ReadSaveFile(), 0);
    const uint8_t listed = SaveBuffer.bytes[SaveOffset::PlayTime];
    DeleteSaveFile();
    const auto left = snapshot();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left.begin()->second[SaveOffset::PlayTime], listed);
    EXPECT_EQ(ScanSaveFiles(), 1);
}

// Hundredths of a record's frame byte: 0-59 as the clock shows them, any
// larger byte as 99.
TEST(MenuTimes, FrameBytesShowAsHundredthsUpToNinetyNine) {
    const struct {
        uint8_t frames, hundredths;
    } rows[] = {{0, 0}, {1, 1}, {30, 50}, {59, 98}, {60, 99}, {154, 99}, {200, 99}, {255, 99}};
    for (const auto& r : rows) EXPECT_EQ(MenuFramesToHundredths(r.frames), r.hundredths) << int{r.frames};
}

TEST_F(SaveScan, NoFolderListsNothing) {
    EXPECT_EQ(ScanSaveFiles(), 0);
    EXPECT_TRUE(SaveFiles.files.empty());
}

// A hundred files: at most 99 are listed, and no new file can be made.
TEST_F(SaveScan, AHundredFilesListNinetyNineAndTakeNoNewFile) {
    char name[32];
    for (int n = 0; n <= 99; ++n) {
        std::snprintf(name, sizeof name, "ZibexDX%02d.zbx", n);
        WriteBytes(saves() / name, ValidRecord(static_cast<uint8_t>(n)));
    }
    const auto before = snapshot();
    ASSERT_EQ(before.size(), 100u);
    EXPECT_EQ(ScanSaveFiles(), 99);
    EXPECT_EQ(SaveFiles.files.front(), "ZibexDX01.zbx");
    EXPECT_EQ(SaveFiles.files.back(), "ZibexDX99.zbx");
    SaveFiles.newFileRequest = 1;
    EXPECT_EQ(WriteSaveFile(), -1);
    EXPECT_EQ(SaveFiles.saved, 0);
    EXPECT_EQ(snapshot(), before);
}

// A new file takes the lowest number that neither the list nor the disk
// holds: a damaged file left out of the list is not written over.
TEST_F(SaveScan, ANewFileLeavesAnUnlistedFileAlone) {
    std::vector<uint8_t> damaged = ValidRecord(2);
    damaged[900] ^= 0x10;
    WriteBytes(saves() / "ZibexDX01.zbx", ValidRecord(1));
    WriteBytes(saves() / "ZibexDX02.zbx", damaged);
    ASSERT_EQ(ScanSaveFiles(), 1);
    SaveFiles.newFileRequest = 1;
    ASSERT_EQ(WriteSaveFile(), 0);
    EXPECT_EQ(SaveFiles.currentName, "ZibexDX03.zbx");
    EXPECT_EQ(FileBytes(saves() / "ZibexDX02.zbx"), damaged);
    SaveRecord written;
    const std::vector<uint8_t> bytes = FileBytes(saves() / "ZibexDX03.zbx");
    ASSERT_EQ(bytes.size(), kSaveRecordSize);
    std::memcpy(written.bytes, bytes.data(), kSaveRecordSize);
    EXPECT_TRUE(CheckSaveCrc(&written));
}

// ---- progress queries ----

class MenuProgress : public ::testing::Test {
protected:
    void SetUp() override { ClearProgress(); }
    void TearDown() override { ClearProgress(); }
    static void open(int character, int level) { StageClearCounts[character][level] = 1; }
};

TEST_F(MenuProgress, ANewSaveOffersNoTrialAndNoMissions) {
    SetEventFlag(65);
    EXPECT_EQ(IsTrialOpen(), 0);
    EXPECT_EQ(IsMissionModeOpen(), 0);
    EXPECT_EQ(CountAllTrialStages(), 0u);
    EXPECT_EQ(CountAllSubGames(), 0u);
    int8_t disabled[4];
    BuildMainMenuDisabled(disabled);
    EXPECT_EQ(disabled[0], MainMenuItem::Trial);
    EXPECT_EQ(disabled[1], MainMenuItem::Mission);
    EXPECT_EQ(disabled[2], -1);
}

// A stage is offered once the stage after it in story order is open.
TEST_F(MenuProgress, StageListsFollowTheNextOpenStage) {
    TrialListResult list{};
    ModeSelectState.characterIndex = 0;
    open(Character::Zibex, Level::Tidemarl);
    BuildTrialStageList(&list);
    EXPECT_EQ(list.count, 0); // only the first stage open: nothing yet
    open(Character::Zibex, Level::Gusteryn);
    BuildTrialStageList(&list);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.entries[0], Level::Tidemarl);
    for (const TrialListEntry* e = TrialStageLists[0].entries; e != TrialStageLists[0].entries + 10; ++e)
        open(Character::Zibex, e->level);
    BuildTrialStageList(&list);
    ASSERT_EQ(list.count, 10);
    EXPECT_EQ(list.entries[9], Level::Forgemaw);
    EXPECT_EQ(CountTrialStages(0), 10);
    EXPECT_EQ(CountTrialStages(6), 10); // the robot double walks Zibex's list

    // Torvy's list is his own ({2,2} first), read from his own row.
    ModeSelectState.characterIndex = 1;
    open(Character::Torvy, Level::Gusteryn);
    open(Character::Torvy, Level::Jackorra);
    BuildTrialStageList(&list);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.entries[0], Level::Gusteryn | 2 << 8);
}

TEST_F(MenuProgress, TrialNeedsAPlayableCharacterWithItsSecondStage) {
    open(Character::Ryn, Level::Lumifair);
    open(Character::Ryn, Level::Steamvault);
    EXPECT_EQ(IsTrialOpen(), 0); // Ryn's story cannot be started
    SetEventFlag(CharacterPlayableFlags[3]);
    EXPECT_EQ(IsTrialOpen(), 1);
    EXPECT_EQ(IsCharacterTrialPlayable(3), 1);
    ModeSelectState.trialKind = TrialKind::SubGames;
    EXPECT_EQ(IsCharacterTrialPlayable(3), 0); // no sub-game open for him
}

TEST_F(MenuProgress, SubGameListsTakeTheOpenEntries) {
    TrialListResult list{};
    ModeSelectState.characterIndex = 3; // Ryn: the hammer game first
    open(Character::Ryn, Level::HammerGame);
    open(Character::Ryn, Level::Zero);
    BuildSubGameList(&list);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.entries[0], Level::HammerGame);
    EXPECT_EQ(list.entries[1], Level::Zero);
    EXPECT_EQ(CountAllSubGames(), 2u);
}

TEST_F(MenuProgress, EmulatorOpensAtTwentyEmblemsOrTwentyMissions) {
    SetEmblems(19);
    EXPECT_EQ(IsEmulatorOpen(), 0);
    SetEmblems(20);
    EXPECT_EQ(IsEmulatorOpen(), 1);
    SetEmblems(0);
    for (int i = 0; i < 20; ++i) MissionBytes[i] = 0x80; // cleared
    EXPECT_EQ(IsEmulatorOpen(), 1);
    MissionBytes[0] = 0;
    EXPECT_EQ(IsEmulatorOpen(), 0);
}

TEST_F(MenuProgress, MetalZibexOpensAtTheHundredAndThirtiethEmblemForGood) {
    SetEmblems(129);
    EXPECT_EQ(IsMetalZibexOpen(), 0);
    EXPECT_EQ(GetEventFlag(89), 0);
    SetEmblems(130);
    EXPECT_EQ(IsMetalZibexOpen(), 1);
    EXPECT_EQ(GetEventFlag(89), 1);
    SetEmblems(0);
    EXPECT_EQ(IsMetalZibexOpen(), 1);
    ModeSelectState.menuKind = MenuKind::Trial;
    EXPECT_EQ(IsCharacterPlayable(6), 1);
    EXPECT_EQ(CharacterSelectCount(), 7);
    ModeSelectState.menuKind = MenuKind::Mission;
    EXPECT_EQ(CharacterSelectCount(), 6);
}

TEST_F(MenuProgress, OptionByteCodes) {
    uint8_t& option = SaveBuffer.bytes[SaveOffset::MessageOption];
    const uint32_t language = TextLanguage;
    TextLanguage = 3;
    for (uint8_t code : {0, 6, 7}) {
        option = static_cast<uint8_t>(code << 4);
        EXPECT_EQ(GetTextLanguageOption(), 3) << int{code}; // no choice: the language in force
    }
    SetTextLanguageOption(1);
    EXPECT_EQ(option & 0x70, 2 << 4);
    EXPECT_EQ(GetTextLanguageOption(), 1);
    SetVoiceLanguageOption(0);
    EXPECT_EQ(option & 0x0C, 1 << 2);
    EXPECT_EQ(GetVoiceLanguageOption(), 1); // the menus play English voices whatever is stored
    SetMessagesOff(1);
    EXPECT_EQ(option, (2 << 4) | (1 << 2) | 0x02);
    EXPECT_EQ(GetMessagesOff(), 1);
    TextLanguage = language;
}

TEST_F(MenuProgress, LastCharacterCodes) {
    struct Case {
        uint8_t last, menuNumber, index;
    };
    const Case cases[] = {{0, 1, 0}, {2, 2, 1}, {3, 3, 2}, {5, 4, 3}, {6, 5, 5}, {7, 6, 4},
                          {8, 7, 0}, {9, 8, 0}, {1, 0, 0}, {4, 0, 0}, {200, 0, 0}};
    for (const Case& c : cases) {
        SaveBuffer.bytes[SaveOffset::LastCharacter] = c.last;
        EXPECT_EQ(GetLastCharacterMenuNumber(), c.menuNumber) << int{c.last};
        EXPECT_EQ(GetLastCharacterIndex(), c.index) << int{c.last};
    }
}

// ---- leaving the menus ----

TEST_F(MenuProgress, TheChoiceReachesTheGameState) {
    struct Case {
        uint8_t index, menuKind, trialKind;
        uint16_t selection;
        uint16_t character;
        int level, act;
        uint8_t robotDouble, lastStory;
    };
    const Case cases[] = {
        {3, MenuKind::Adventure, 0, 0, Character::Ryn, 0, 0, 0, 0},
        {6, MenuKind::Trial, 0, Level::Tidemarl, Character::Zibex, Level::Tidemarl, 0, 1, 0},
        {6, MenuKind::Adventure, 0, 0, Character::Zibex, 0, 0, 0, 1},
        // Sub-games: a boss of the list starts at the first fight of its series.
        {0, MenuKind::Trial, 1, Level::Coilrax, Character::Zibex, Level::MurkoFirst, 0, 0, 0},
        {6, MenuKind::Trial, 1, Level::Coilrax, Character::Zibex, Level::MurkoFirst, 0, 1, 0},
        {1, MenuKind::Trial, 1, Level::Stompax, Character::Torvy, Level::Stingrax, 0, 0, 0},
        {2, MenuKind::Trial, 1, Level::MurkoLast | 1 << 8, Character::Brakklod, Level::MurkoFirst + 1, 0, 0, 0},
        {5, MenuKind::Trial, 1, Level::Q701R, Character::Q702, Level::Q701, 0, 0, 0},
        {4, MenuKind::Trial, 1, Level::MurkoLast, Character::Gub, Level::MurkoLast, 0, 0, 0},
        {2, MenuKind::Trial, 1, Level::Lumitrack, Character::Brakklod, Level::Lumitrack, 0, 0, 0},
        {1, MenuKind::Trial, 0, Level::Glacimor | 2 << 8, Character::Torvy, Level::Glacimor, 2, 0, 0},
    };
    for (const Case& c : cases) {
        ZibexSecondFormFlag = 1;
        FinalStorySwitch = 1;
        ModeSelectState.characterIndex = c.index;
        ModeSelectState.menuKind = c.menuKind;
        ModeSelectState.trialKind = c.trialKind;
        MenuLevelSelection = c.selection;
        ApplyMenuChoice();
        EXPECT_EQ(CurrentCharacter, c.character) << int{c.index};
        EXPECT_EQ(CurrentLevel, c.level) << int{c.index} << "/" << c.selection;
        EXPECT_EQ(CurrentAct, c.act) << int{c.index} << "/" << c.selection;
        EXPECT_EQ(ZibexSecondFormFlag, c.robotDouble) << int{c.index};
        EXPECT_EQ(FinalStorySwitch, c.lastStory) << int{c.index};
    }
}

// ---- the manager and the screens' life cycle ----

class MenuManager : public ::testing::Test {
protected:
    TempFolder folder;
    // A headless device: the character select's models draw.
    host::gfx::RecordingDevice dev;
    Matrix stack[16];
    ManagedTexture textures[64];
    void SetUp() override {
        kvSetDevice(&dev);
        kvDevCreatePolyBuffers(nullptr, 4096);
        kvInitMatrixStack(stack, 16, 0);
        kvLoadIdentity(nullptr);
        kvInitTextureManager(textures, 64);
        folder.enter();
        ClearProgress();
        InitGameHeap();
        InitTaskSystem();
        LogicPassCount = 1;
        ASSERT_NE(CreateMenuManager(), nullptr);
        frame(); // the first frame creates the screens
        manager = GetMenuManagerWork();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(GetTitleScreenWork(), nullptr);
        ASSERT_NE(GetFileSelectWork(), nullptr);
        // The title fades in at 0.1 a tick.
        int frames = 0;
        while (title().state != ScreenState::Active && frames < 30) {
            frame();
            ++frames;
        }
        EXPECT_EQ(frames, 10); // ten frames of fade, the first with the init
    }
    void TearDown() override {
        DestroyMenuManager();
        DestroyAllTasks();
        ClearProgress();
        kvSetTexlist(nullptr);
        kvInitTextureManager(nullptr, 0);
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
    }
    static void frame() { RunAllTasks(); }
    static MenuScreenWork& title() { return GetTitleScreenWork()->head; }
    static MenuScreenWork& files() { return GetFileSelectWork()->head; }
    // Frames until the manager's current screen becomes `screen` (at most 40).
    int framesUntilCurrent(int32_t screen) {
        int n = 0;
        while (manager->currentScreen != screen && n < 40) {
            frame();
            ++n;
        }
        return n;
    }
    MenuManagerWork* manager = nullptr;
};

TEST_F(MenuManager, ASwitchWaitsTenFramesThenCrossFades) {
    EXPECT_EQ(manager->currentScreen, MenuScreen::Title);
    EXPECT_EQ(manager->activeScreen, MenuScreen::Title);
    RequestMenuScreen(MenuScreen::FileSelect);
    EXPECT_EQ(framesUntilCurrent(MenuScreen::FileSelect), 10);
    EXPECT_EQ(manager->previousScreen, MenuScreen::Title);

    // The old screen fades out (0.1 a tick) while the new one fades in
    // (the file select at 0.05 a tick).
    std::vector<uint32_t> out, in;
    for (int i = 0; i < 25; ++i) {
        frame();
        if (title().state == ScreenState::FadeOut) out.push_back(title().alphaColour);
        if (files().state == ScreenState::FadeIn) in.push_back(files().alphaColour);
        if (i == 3) {
            EXPECT_EQ(title().state, ScreenState::FadeOut);
            EXPECT_EQ(files().state, ScreenState::FadeIn);
        }
    }
    // Ten frames each way; the tenth (twentieth) ends the fade.
    ASSERT_EQ(out.size(), 9u);
    EXPECT_EQ(out[0], 0xBFFFFFFFu);  // trunc(0.75 x 255) = 191
    EXPECT_EQ(out[1], 0xA5FFFFFFu);  // trunc(0.65 x 255) = 165
    EXPECT_EQ(out[8] >> 24, 0u);     // at 0.8: transparent
    ASSERT_EQ(in.size(), 19u);
    EXPECT_EQ(in[0], 0x00FFFFFFu);
    EXPECT_EQ(in[10] >> 24, 127u);   // half way
    EXPECT_EQ(title().state, ScreenState::Idle);
    EXPECT_EQ(files().state, ScreenState::Active);
    EXPECT_EQ(manager->activeScreen, MenuScreen::FileSelect);
    EXPECT_EQ(MenuPacksReady, 1);
}

TEST_F(MenuManager, TheLastOfTwoRequestsWinsAndTheCountdownRestarts) {
    RequestMenuScreen(MenuScreen::MainMenu);
    for (int i = 0; i < 5; ++i) frame();
    RequestMenuScreen(MenuScreen::FileSelect);
    EXPECT_EQ(framesUntilCurrent(MenuScreen::FileSelect), 10);
    EXPECT_EQ(manager->previousScreen, MenuScreen::Title);
}

TEST_F(MenuManager, ARequestForTheCurrentScreenChangesNothing) {
    RequestMenuScreen(MenuScreen::Title);
    for (int i = 0; i < 15; ++i) frame();
    EXPECT_EQ(manager->currentScreen, MenuScreen::Title);
    EXPECT_EQ(manager->previousScreen, 0);
    EXPECT_EQ(title().state, ScreenState::Active);
}

TEST_F(MenuManager, LeavingWithoutAResultGoesToTheTitleSequence) {
    RequestMenuScreen(MenuScreen::None);
    EXPECT_EQ(framesUntilCurrent(MenuScreen::Leaving), 10);
    EXPECT_EQ(framesUntilCurrent(MenuScreen::Left), 11); // the fade-out, then the request
    EXPECT_EQ(manager->gameModeRequest, ModeResult::Leave);
}

TEST_F(MenuManager, TheIdleDemoIsAGameModeRequest) {
    SetEntrance(3);
    SetMenuResultCode(MenuResult::AttractDemo);
    RequestMenuScreen(MenuScreen::None);
    framesUntilCurrent(MenuScreen::Left);
    EXPECT_EQ(manager->gameModeRequest, MenuResult::AttractDemo);
    EXPECT_EQ(GetEntrance(), 0);
}

// The file select lists the folder's saves and reads the first into the
// save buffer; "Create New File" writes a new file at the end of the frame.
TEST_F(MenuManager, TheFileSelectCreatesANewFile) {
    WriteBytes(folder.path() / "SAVEDATA" / "ZibexDX01.zbx", ValidRecord(42));
    RequestMenuScreen(MenuScreen::FileSelect);
    for (int i = 0; i < 40 && files().state != ScreenState::Active; ++i) frame();
    ASSERT_EQ(files().state, ScreenState::Active);
    EXPECT_EQ(SaveFiles.fileCount, 1);
    EXPECT_EQ(FileSelectCursor, 1);
    EXPECT_EQ(SaveBuffer.bytes[SaveOffset::PlayTime], 42); // the highlighted file is loaded
    EXPECT_EQ(SaveFiles.noFile, 0);

    frame();
    DirectionPressed[0] = MenuButton::Up;
    frame();
    EXPECT_EQ(FileSelectCursor, 0);
    DirectionPressed[0] = MenuButton::A;
    frame();
    DirectionPressed[0] = 0;
    EXPECT_EQ(GetFileSelectWork()->subState, FileSelectState::Creating);
    ASSERT_EQ(SaveFiles.saveRequest, 1);
    ASSERT_EQ(WriteSaveFile(), 0); // what the main loop does after the frame
    EXPECT_TRUE(fs::exists(folder.path() / "SAVEDATA" / "ZibexDX02.zbx"));
    // Five frames for the write, five more for the result, then on to the
    // main menu; the request's own frame counts down the first of its ten.
    int frames = 0;
    while (GetFileSelectWork()->subState != FileSelectState::Leaving && frames < 20) {
        frame();
        ++frames;
    }
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(framesUntilCurrent(MenuScreen::MainMenu), 9);
}

TEST_F(MenuManager, CancelOnTheFileSelectReturnsToTheTitleButNotFromTheOptions) {
    RequestMenuScreen(MenuScreen::FileSelect);
    for (int i = 0; i < 40 && files().state != ScreenState::Active; ++i) frame();
    frame();
    SetFileSelectReturnToOptions();
    DirectionPressed[0] = MenuButton::B;
    frame();
    frame();
    DirectionPressed[0] = 0;
    EXPECT_EQ(GetFileSelectWork()->subState, FileSelectState::Browse);
    GetFileSelectWork()->head.back = MenuScreen::Title;
    DirectionPressed[0] = MenuButton::B;
    frame();
    DirectionPressed[0] = 0;
    frame();
    EXPECT_EQ(framesUntilCurrent(MenuScreen::Title), 9);
}

} // namespace

namespace {

// Presses buttons for one frame, then runs frames until done() (at most 60).
template <typename Done>
int PressAndWait(uint32_t buttons, Done done) {
    DirectionPressed[0] = buttons;
    RunAllTasks();
    DirectionPressed[0] = 0;
    int n = 1;
    while (!done() && n < 60) {
        RunAllTasks();
        ++n;
    }
    return n;
}

class MenuScreens : public MenuManager {
protected:
    void open(int32_t screen, MenuScreenWork& (*work)()) {
        RequestMenuScreen(screen);
        for (int i = 0; i < 60 && work().state != ScreenState::Active; ++i) frame();
        ASSERT_EQ(work().state, ScreenState::Active);
        frame();
    }
    static MenuScreenWork& mainMenu() { return GetMainMenuWork()->head; }
    static bool dialogOpen() {
        const MenuDialogWork* d = GetMenuDialogWork();
        return d != nullptr && d->state == MenuDialogState::Open;
    }
};

// Deleting the last file of the list moves the cursor to the new last file
// and loads it; the other file stays on the disk as it was.
TEST_F(MenuScreens, DeletingTheLastFileLoadsTheOneAboveIt) {
    const fs::path saves = folder.path() / "SAVEDATA";
    WriteBytes(saves / "ZibexDX01.zbx", ValidRecord(11));
    WriteBytes(saves / "ZibexDX02.zbx", ValidRecord(22));
    open(MenuScreen::FileSelect, files);
    PressAndWait(MenuButton::Down, [] { return true; });
    EXPECT_EQ(FileSelectCursor, 2);
    EXPECT_EQ(SaveBuffer.bytes[SaveOffset::PlayTime], 22);

    PressAndWait(MenuButton::A, dialogOpen); // load / cancel / delete
    EXPECT_EQ(GetFileSelectWork()->subState, FileSelectState::FileChoice);
    PressAndWait(MenuButton::Right, [] { return true; });
    PressAndWait(MenuButton::Right, [] { return true; });
    PressAndWait(MenuButton::A, dialogOpen); // "delete": the question, on "no"
    ASSERT_EQ(GetFileSelectWork()->subState, FileSelectState::ConfirmDelete);
    EXPECT_EQ(GetMenuDialogWork()->cursor, 1);
    PressAndWait(MenuButton::Left, [] { return true; });
    PressAndWait(MenuButton::A, [] { return GetFileSelectWork()->subState == FileSelectState::Deleted; });
    ASSERT_EQ(GetFileSelectWork()->subState, FileSelectState::Deleted);

    EXPECT_FALSE(fs::exists(saves / "ZibexDX02.zbx"));
    EXPECT_EQ(FileBytes(saves / "ZibexDX01.zbx"), ValidRecord(11));
    EXPECT_EQ(SaveFiles.fileCount, 1);
    EXPECT_EQ(FileSelectCursor, 1);
    EXPECT_EQ(ModeSelectState.loadedFileIndex, 1);
    EXPECT_EQ(SaveBuffer.bytes[SaveOffset::PlayTime], 11);
    for (int i = 0; i < 5; ++i) frame(); // the pop-up takes confirm after five frames
    PressAndWait(MenuButton::A, [] { return GetFileSelectWork()->subState == FileSelectState::Browse; });
    EXPECT_EQ(GetFileSelectWork()->subState, FileSelectState::Browse);
}

// A fresh file: the short list without the console, trial and mission
// disabled; the cursor skips them, and options (short result 3) acts as 4.
TEST_F(MenuScreens, TheShortListMapsOptionsPastTheMissingConsole) {
    SetEventFlag(65);
    open(MenuScreen::MainMenu, mainMenu);
    const MenuDialogWork* d = GetMenuDialogWork();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->definition, MenuDialogTable[MenuDialogId::MainShort]);
    EXPECT_EQ(ModeSelectState.mainMenuVisits, 1);
    EXPECT_EQ(GetTitleScreenWork()->head.next, MenuScreen::MainMenu);
    PressAndWait(MenuButton::Down, [] { return true; });
    EXPECT_EQ(GetMenuDialogWork()->cursor, 3);
    PressAndWait(MenuButton::A, [] { return GetMainMenuWork()->subState == MainMenuState::Leaving; });
    EXPECT_EQ(ModeSelectState.menuKind, MenuKind::Options);
    EXPECT_EQ(framesUntilCurrent(MenuScreen::Options) < 10, true);
    EXPECT_EQ(manager->currentScreen, MenuScreen::Options);
}

// Adventure goes to the character select, whose cancel comes back.
TEST_F(MenuScreens, AdventureOpensTheCharacterSelectAndCancelReturns) {
    SetEventFlag(65);
    open(MenuScreen::MainMenu, mainMenu);
    PressAndWait(MenuButton::A, [] { return GetMainMenuWork()->subState == MainMenuState::Leaving; });
    EXPECT_EQ(ModeSelectState.menuKind, MenuKind::Adventure);
    framesUntilCurrent(MenuScreen::CharacterSelect);
    ASSERT_EQ(manager->currentScreen, MenuScreen::CharacterSelect);
    for (int i = 0; i < 12; ++i) frame();
    PressAndWait(MenuButton::B, [] { return true; });
    framesUntilCurrent(MenuScreen::MainMenu);
    EXPECT_EQ(manager->currentScreen, MenuScreen::MainMenu);
}

} // namespace

namespace {

// With the music off the idle demo starts after 300 ticks of idle title,
// counted across visits; input is ignored for the first 150 ticks.
TEST_F(MenuManager, TheIdleTitleStartsTheDemoAfterThreeHundredTicksWithoutMusic) {
    const int32_t music = Settings.bgm;
    Settings.bgm = 0;
    TitleIdleCounter = 250; // left by an earlier visit
    int frames = 0;
    while (GetTitleScreenWork()->frameCounter < kTitleIgnoreTicks && frames < 200) {
        frame();
        ++frames;
    }
    EXPECT_GE(frames, kTitleIgnoreTicks - 2);
    EXPECT_EQ(TitleIdleCounter, 250);
    frames = 0;
    while (manager->resultCode != MenuResult::AttractDemo && frames < 100) {
        frame();
        ++frames;
    }
    EXPECT_EQ(frames, 50);
    EXPECT_EQ(TitleIdleCounter, 0);
    EXPECT_EQ(framesUntilCurrent(MenuScreen::Left), 10 + 10); // the switch, the fade-out
    EXPECT_EQ(manager->gameModeRequest, MenuResult::AttractDemo);
    Settings.bgm = music;
}

} // namespace
