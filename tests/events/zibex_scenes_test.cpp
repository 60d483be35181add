// Zibex's scenes' own data: their lines and the turns they script.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/message/fonts.h"
#include "core/message/message_window.h"
#include "event_fixture.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev0001.h"
#include "events/scripts/zibex/ev0002.h"
#include "events/scripts/zibex/ev0003.h"
#include "events/scripts/zibex/ev0006.h"
#include "events/scripts/zibex/ev0007.h"
#include "events/scripts/zibex/ev0008.h"
#include "events/scripts/zibex/ev0009.h"
#include "events/scripts/zibex/ev000B.h"
#include "events/scripts/zibex/ev000C.h"
#include "events/scripts/zibex/ev000D.h"
#include "events/scripts/zibex/ev0011.h"
#include "events/scripts/zibex/ev0012.h"
#include "events/scripts/zibex/ev0013.h"
#include "events/scripts/zibex/ev0014.h"
#include "events/scripts/zibex/ev0015.h"
#include "events/scripts/zibex/ev0016.h"
#include "events/scripts/zibex/ev0017.h"
#include "events/scripts/zibex/ev001A.h"
#include "events/scripts/zibex/ev001B.h"
#include "events/scripts/zibex/ev001C.h"
#include "events/scripts/zibex/ev001D.h"
#include "events/scripts/zibex/ev001E.h"
#include "events/scripts/zibex/ev0020.h"
#include "events/scripts/zibex/ev0021.h"
#include "events/scripts/zibex/ev0022.h"
#include "events/scripts/zibex/ev0023.h"
#include "events/scripts/zibex/ev0024.h"
#include "events/scripts/zibex/ev0028.h"
#include "events/scripts/zibex/ev0029.h"
#include "events/scripts/zibex/ev002A.h"
#include "events/scripts/zibex/ev002B.h"
#include "support/test_paths.h"

namespace {

// Lays `line` out in the scenes' message window in the text language of
// the moment; true when it takes only the rows its own line breaks ask for
// and they all fit in the window's 500 x 52.
bool FitsTheSceneWindow(const char* line) {
    MessageWindow w{};
    if (OpenEventMessageWindow(&w) == nullptr) return false;
    SetMessageWindowText(&w, line);
    int breaks = 0;
    for (const char* p = line; *p; ++p) breaks += *p == '\n';
    const int rowHeight = 24 + w.lineSpacing;
    const bool fits = w.cursorY == breaks * rowHeight && w.cursorY + 24 <= w.height && w.cursorX <= w.width;
    CloseMessageWindow(&w);
    return fits;
}

template <std::size_t N>
void ExpectEveryLineFits(const EventMessageTable<N>& table, const char* scene) {
    for (uint32_t language = 0; language < kTextLanguageCount; ++language) {
        TextLanguage = language;
        for (std::size_t k = 0; k < N; ++k) {
            // A slot's null line shows nothing: the line before holds both halves.
            const char* line = table.Line(k);
            if (line == nullptr) continue;
            EXPECT_TRUE(FitsTheSceneWindow(line)) << scene << " language " << language << " line " << k << ": " << line;
        }
    }
    TextLanguage = 1;
}

std::vector<uint8_t> KitFontFile(const char* name) {
    std::ifstream in(test_paths::testsBuild() / "fixtures" / "kit_fonts" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The message window with the kit's fonts installed, as the game loads them.
class ZibexSceneLinesTest : public evtest::EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        single = KitFontFile("fontdata1.bin");
        wide = KitFontFile("fontdata0.bin");
        ASSERT_TRUE(InstallFonts(single.data(), single.size(), wide.data(), wide.size()));
    }
    void TearDown() override {
        InstallFonts(nullptr, 0, nullptr, 0);
        EventTest::TearDown();
    }
    std::vector<uint8_t> single, wide;
};

// Every line of Zibex's scenes fits the 500 x 52 window in each text
// language (slot 0 lays its letters out wide), in the rows its own line
// breaks ask for; a line past the width does not.
TEST_F(ZibexSceneLinesTest, EveryLineFitsTheWindowInEveryLanguage) {
    ExpectEveryLineFits(Ev0001Lines, "0x001");
    ExpectEveryLineFits(Ev0002Lines, "0x002");
    ExpectEveryLineFits(Ev0003Lines, "0x003");
    ExpectEveryLineFits(Ev0006Lines, "0x006");
    ExpectEveryLineFits(Ev0007Lines, "0x007");
    ExpectEveryLineFits(Ev0008Lines, "0x008");
    ExpectEveryLineFits(Ev0009Lines, "0x009");
    ExpectEveryLineFits(Ev000BLines, "0x00B");
    ExpectEveryLineFits(Ev000CLines, "0x00C");
    ExpectEveryLineFits(Ev000DLines, "0x00D");
    ExpectEveryLineFits(Ev0011Lines, "0x011");
    ExpectEveryLineFits(Ev0012Lines, "0x012");
    ExpectEveryLineFits(Ev0013Lines, "0x013");
    ExpectEveryLineFits(Ev0014Lines, "0x014");
    ExpectEveryLineFits(Ev0015Lines, "0x015");
    ExpectEveryLineFits(Ev0016Lines, "0x016");
    ExpectEveryLineFits(Ev0017Lines, "0x017");
    ExpectEveryLineFits(Ev001ALines, "0x01A");
    ExpectEveryLineFits(Ev001BLines, "0x01B");
    ExpectEveryLineFits(Ev001CLines, "0x01C");
    ExpectEveryLineFits(Ev001DLines, "0x01D");
    ExpectEveryLineFits(Ev001ELines, "0x01E");
    ExpectEveryLineFits(Ev0020Lines, "0x020");
    ExpectEveryLineFits(Ev0021Lines, "0x021");
    ExpectEveryLineFits(Ev0022Lines, "0x022");
    ExpectEveryLineFits(Ev0023Lines, "0x023");
    ExpectEveryLineFits(Ev0024Lines, "0x024");
    ExpectEveryLineFits(Ev0028Lines, "0x028");
    ExpectEveryLineFits(Ev0029Lines, "0x029");
    ExpectEveryLineFits(Ev002ALines, "0x02A");
    ExpectEveryLineFits(Ev002BLines, "0x02B");
    const std::string tooLong = "\x07" + std::string(60, 'W');
    for (uint32_t language : {0u, 1u}) {
        TextLanguage = language;
        EXPECT_FALSE(FitsTheSceneWindow(tooLong.c_str())) << language;
    }
    TextLanguage = 1;
}

TEST(ZibexScenes, TheBeachSceneHasEighteenLinesTheSameInEverySlot) {
    static_assert(Ev0006Lines.kLines == 18);
    EXPECT_TRUE(Ev0006Lines.AllCentred());
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < Ev0006Lines.kLines; ++k) {
            EXPECT_EQ(std::string(Ev0006Lines.slots[slot][k]), std::string(Ev0006Lines.slots[0][k])) << slot << " " << k;
        }
    }
}

TEST(ZibexScenes, ZibexTurnsAfterTorvyInSteps) {
    // 25 facings, a frame apart: 0x200 a step but one of 0x400 (from 0xB800
    // to 0xB400), ending where the clean-up leaves him.
    ASSERT_EQ(std::size(kEv0006Turn), 25u);
    int wide = 0;
    for (std::size_t i = 1; i < std::size(kEv0006Turn); ++i) {
        const int32_t step = kEv0006Turn[i - 1] - kEv0006Turn[i];
        if (step == 0x400) {
            ++wide;
            EXPECT_EQ(kEv0006Turn[i - 1], 0xB800);
        } else {
            EXPECT_EQ(step, 0x200) << i;
        }
    }
    EXPECT_EQ(wide, 1);
    EXPECT_EQ(kEv0006Turn[std::size(kEv0006Turn) - 1], kEv0006EndFacing);
    // A facing is stored as 0x4000 less it: his rotation y ends 0xA800.
    EXPECT_EQ((0x4000 - kEv0006EndFacing) & 0xFFFF, 0xA800);
}

TEST(ZibexScenes, TheBeachScenesRowMatchesItsLines) {
    const auto row = FindEventRow(EventId::ZibexAndTorvyAfterTidemarl);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 14); // 18 lines, four voices carry two lines each
    EXPECT_TRUE(row->StartsMusic(93));
    EXPECT_EQ(row->placing, EventPlacing::PositionAndFacing);
    EXPECT_EQ(row->slots, 0);
}

} // namespace
