// The hint reader as a hint object in the first garden opens it: the list
// of topics with its cursor, the pages of a topic, stepping between topics
// and leaving, through the first controller's presses.
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/frame.h"
#include "garden/core/stages.h"
#include "garden/ui/hint_reader.h"
#include "garden/ui/message_window.h"
#include "garden_fixture.h"
#include "garden_message_file.h"
#include "core/input/game_input.h"
#include "garden/ui/text.h"
#include "platform/kv/controller_ports.h"
#include "platform/kv/file_system.h"
#include "platform/kv/texture_manager.h"
#include "platform/kv_texture_fixtures.h"
#include "platform/sound/sound_effects.h"
#include "support/colour_recorder.h"

namespace {

constexpr uint32_t kDown = 0x20, kRight = 0x80, kConfirm = 0x04, kCancel = 0x02;
constexpr int32_t kMessages = 96;

// The hint set: message n reads "HINT n"; message 33 is empty (a page the
// reader skips).
std::string HintFile() {
    std::vector<std::string> texts;
    for (int32_t n = 0; n < kMessages; ++n) texts.push_back(n == 33 ? "" : "HINT " + std::to_string(n));
    return GardenMessageFileBytes(texts);
}

class GardenHintReaderTest : public GardenVisitTest {
protected:
    void SetUp() override {
        GardenVisitTest::SetUp();
        for (char letter : std::string("jefsg")) {
            folder_.write(std::string("SYSTEM/MopiDX_Message_Hint_") + letter + ".bin", HintFile());
        }
        BeforeEnter();
        Enter(39);
        ASSERT_NE(AL_GetGardenHintMessages(), nullptr);
        pad_ = GamePortPointers[0];
        ASSERT_NE(pad_, nullptr);
        reader_ = CreateTask(kTaskSmallWork, 3, AL_HintReaderTask);
        ASSERT_NE(reader_, nullptr);
        Frame(0);
    }
    virtual void BeforeEnter() {}
    void Frame(uint32_t pressed) {
        pad_->pressed = pressed;
        RunAllTasks();
        pad_->pressed = 0;
    }
    // Frames until the page waits for a choice (the body typed out).
    void ReadPage() {
        for (int i = 0; i < 400 && Reader().pageState != 3; ++i) Frame(Reader().pageState == 2 ? kConfirm : 0);
        ASSERT_EQ(Reader().pageState, 3);
    }
    const HintReader& Reader() const { return *AL_GetHintReader(reader_); }
    int32_t Topic() const { return Reader().cursor.row + Reader().cursor.scroll; }

    PadState* pad_ = nullptr;
    Task* reader_ = nullptr;
};

TEST_F(GardenHintReaderTest, TheListScrollsItsFourteenTopicsAndCancelTwiceLeaves) {
    EXPECT_EQ(Reader().state, kHintList);
    EXPECT_EQ(Reader().listShown, 1);
    EXPECT_NE(GardenMenuBusy & kMenuBusyHintReader, 0u);
    for (int i = 0; i < 7; ++i) Frame(kDown);
    EXPECT_EQ(Reader().cursor.row, 5);
    EXPECT_EQ(Reader().cursor.scroll, 2);
    EXPECT_TRUE(SoundPlaying(1));
    // Cancel jumps to the exit entry; cancel on it confirms the exit.
    Frame(kCancel);
    EXPECT_EQ(Topic(), kHintExitTopic);
    EXPECT_EQ(Reader().state, kHintList);
    EXPECT_TRUE(SoundPlaying(610));
    Frame(kCancel);
    EXPECT_EQ(Reader().state, kHintFinished);
    EXPECT_EQ(AL_IsHintReaderDone(reader_), 1);
    FreeTask(reader_);
    RunAllTasks();
    EXPECT_EQ(GardenMenuBusy & kMenuBusyHintReader, 0u);
}

TEST_F(GardenHintReaderTest, ATopicShowsItsTitleAndItsNonEmptyPagesUpToTheNextTopic) {
    // Topic 8 (row 5, scroll 3): title 31, pages 32 and 33 (empty) - it
    // ends before 34 however far the next topic starts.
    for (int i = 0; i < 8; ++i) Frame(kDown);
    ASSERT_EQ(Topic(), 8);
    GardenStatusPanelHidden = 0;
    Frame(kConfirm);
    EXPECT_EQ(Reader().state, kHintReading);
    EXPECT_EQ(Reader().listShown, 0);
    EXPECT_EQ(GardenStatusPanelHidden, 1);
    Frame(0);
    ASSERT_NE(Reader().title, nullptr);
    ASSERT_NE(Reader().titleShadow, nullptr);
    ReadPage();
    ASSERT_NE(Reader().body, nullptr);
    // One page typed: the empty one queued nothing. A space takes no glyph.
    ASSERT_EQ(Reader().body->lineCount, 1);
    EXPECT_EQ(Reader().body->lines[0].text.glyphCount, static_cast<int16_t>(std::strlen("HINT32")));
    EXPECT_EQ(Reader().title->lines[0].text.glyphCount, static_cast<int16_t>(std::strlen("HINT31")));
    EXPECT_EQ(Reader().choice, kHintExit);
    EXPECT_EQ(AL_HintTopicEnd(8), 34);
    EXPECT_EQ(AL_HintTopicEnd(11), 86);
    EXPECT_EQ(AL_HintTopicEnd(4), 20);
}

TEST_F(GardenHintReaderTest, NextAndBackStepBetweenTopicsButNotPastTheEnds) {
    // Topic 12 (row 5, scroll 7): next does nothing but sound.
    for (int i = 0; i < 12; ++i) Frame(kDown);
    ASSERT_EQ(Topic(), 12);
    Frame(kConfirm);
    ReadPage();
    Frame(0x40);  // left: exit -> next
    Frame(0x40);  // next -> back
    Frame(kRight); // back -> next
    ASSERT_EQ(Reader().choice, kHintNext);
    StopAllSounds();
    Frame(kConfirm);
    EXPECT_TRUE(SoundPlaying(607));
    EXPECT_EQ(Topic(), 12);
    EXPECT_EQ(Reader().pageState, 3);
    // Back goes to topic 11 and its title opens at once.
    Frame(0x40);
    ASSERT_EQ(Reader().choice, kHintBack);
    Frame(kConfirm);
    EXPECT_EQ(Topic(), 11);
    EXPECT_EQ(Reader().pageState, 4);
    Frame(0);
    EXPECT_EQ(Reader().title, nullptr);
    Frame(0);
    ASSERT_NE(Reader().title, nullptr);
    // Exit closes the page: the list again, the status panel hidden again.
    ReadPage();
    GardenStatusPanelHidden = 0;
    Frame(kConfirm);
    EXPECT_EQ(Reader().title, nullptr);
    Frame(0);
    EXPECT_EQ(Reader().state, kHintList);
    EXPECT_EQ(Reader().listShown, 1);
    EXPECT_EQ(Reader().confirmed, 0);
    EXPECT_EQ(GardenStatusPanelHidden, 1);
}

TEST_F(GardenHintReaderTest, BackOnTheFirstTopicOnlySounds) {
    Frame(kConfirm);
    ASSERT_EQ(Topic(), 0);
    ReadPage();
    Frame(0x40);
    Frame(0x40);
    ASSERT_EQ(Reader().choice, kHintBack);
    Frame(kConfirm);
    EXPECT_EQ(Topic(), 0);
    EXPECT_EQ(Reader().pageState, 3);
    // Cancel off the exit moves the choice there; on it, it closes the page.
    Frame(kCancel);
    EXPECT_EQ(Reader().choice, kHintExit);
    Frame(kCancel);
    EXPECT_EQ(Reader().body, nullptr);
}

// The reader on a device, with the first garden's 2D pack and the menus'
// pack both loaded, each texture in a colour of its own.
class HintPageDrawTest : public GardenHintReaderTest {
protected:
    void BeforeEnter() override {
        recorder_ = std::make_unique<test_support::ColourRecorder>();
        textures_.assign(kManagedTextureCount, ManagedTexture{});
        kvInitTextureManager(textures_.data(), static_cast<uint32_t>(textures_.size()));
        kvFileSystemInit(8, &files_, 0, nullptr);
        WritePack("al_garden00vg_2d", 0x3D0000, 0x07E0);
        WritePack("al_stg_kinder_ad_tex", 0x3CF000, 0xF81F);
    }
    // The texture table goes after the reader, with the device still there
    // to let go of its images; no later test finds it installed.
    void TearDown() override {
        GardenHintReaderTest::TearDown();
        kvFileSystemExit();
        for (ManagedTexture& t : textures_)
            if (t.referenceCount) kvReleaseTextureImage(&t);
        kvInitTextureManager(nullptr, 0);
    }
    void WritePack(const std::string& name, uint32_t firstIndex, uint16_t colour) {
        std::vector<texfix::PackTexture> pack;
        for (uint32_t k = 0; k < 4; ++k) pack.push_back(texfix::solidTexture(name, firstIndex + k, colour));
        const texfix::Bytes bytes = texfix::pvm(pack);
        folder_.write("SYSTEM/" + name + ".PVM", std::string(bytes.begin(), bytes.end()));
    }
    // The device textures bound over one frame.
    std::set<const void*> BoundInAFrame() {
        recorder_->dev.clearCalls();
        Frame(0);
        std::set<const void*> bound;
        for (const host::gfx::RecordedCall& call : recorder_->dev.calls()) {
            if (call.kind == host::gfx::CallKind::SetTexture && call.object != nullptr) bound.insert(call.object);
        }
        return bound;
    }
    static const void* DeviceTexture(TexList* list, uint32_t n) { return list->entries[n].texture->deviceTexture; }

    std::vector<ManagedTexture> textures_;
    FileSystemBlock files_{};
    std::unique_ptr<test_support::ColourRecorder> recorder_;
};

// The page's frame is drawn from the hint screen's own pack, as its list
// plates are, whatever other pack the garden's menus have loaded.
TEST_F(HintPageDrawTest, ThePageFrameDrawsFromTheHintScreensPack) {
    TexList* hints = AL_GardenTexList("al_garden00vg_2d");
    ASSERT_FALSE(IsTexlistNotLoaded(hints));
    AL_LoadMenuTexturePack();
    TexList* menu = AL_GetMenuTexList();
    ASSERT_FALSE(IsTexlistNotLoaded(menu));
    Frame(kConfirm);
    ReadPage();
    const std::set<const void*> bound = BoundInAFrame();
    // Texture 0 is the frame's; the marker under the choice takes 2.
    EXPECT_TRUE(bound.count(DeviceTexture(hints, 0)));
    EXPECT_TRUE(bound.count(DeviceTexture(hints, 2)));
    for (uint32_t n = 0; n < menu->count; ++n) EXPECT_FALSE(bound.count(DeviceTexture(menu, n))) << n;
    AL_ReleaseMenuTexturePack();
}

} // namespace
