// The stage levels' hint tables: read from the level's file for the text
// language when the stage loads, every address checked, the previous stage's
// table dropped; a missing or bad file leaves the default table to answer.
#include <filesystem>
#include <string>
#include <vector>

#include "core/level_state.h"
#include "core/message/fonts.h"
#include "event_fixture.h"
#include "support/test_temp_folder.h"

namespace {

using evtest::EventTest;

// A hint file as the kit lays it out: the count, the table's offset, the
// table of {script, pages} offsets, then each hint's codes, texts and list.
struct HintFileEntry {
    std::vector<uint16_t> script;
    std::vector<std::vector<std::string>> groups;
};
std::string HintFile(const std::vector<HintFileEntry>& entries) {
    std::string b(8 + 8 * entries.size(), '\0');
    auto put = [&b](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    };
    put(0, static_cast<uint32_t>(entries.size()));
    put(4, 8);
    for (size_t i = 0; i < entries.size(); ++i) {
        put(8 + 8 * i, static_cast<uint32_t>(b.size()));
        for (uint16_t code : entries[i].script) {
            b += static_cast<char>(code & 0xFF);
            b += static_cast<char>(code >> 8);
        }
        std::vector<uint32_t> words;
        for (const auto& group : entries[i].groups) {
            for (const std::string& text : group) {
                words.push_back(static_cast<uint32_t>(b.size()));
                b += text;
                b += '\0';
            }
            words.push_back(0);
        }
        while (b.size() % 4) b += '\0';
        put(8 + 8 * i + 4, static_cast<uint32_t>(b.size()));
        for (uint32_t w : words) {
            b.append(4, '\0');
            put(b.size() - 4, w);
        }
    }
    return b;
}

constexpr uint16_t kEnd = HintCode::EndScript, kOr = HintCode::EndAlternative;

class StageHintFileTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        folder.enter();
        TextLanguage = 1;
        CurrentCharacter = 2;
        SetStageHintTable(&fieldDefaults);
    }
    void TearDown() override {
        FreeStageHintTable();
        SetStageHintTable(nullptr);
        TextLanguage = 0;
        EventTest::TearDown();
    }
    void Write(const char* name, const std::string& bytes) { folder.write(std::string("SYSTEM/") + name, bytes); }
    // The first page of hint n as the game finds it, or "" for no hint.
    static std::string FirstPage(int32_t n, int32_t* frames = nullptr, int32_t* voice = nullptr) {
        HintRecord record{};
        if (GetStageHint(n, &record) == 0 || record.pages == nullptr) return "";
        if (frames) *frames = record.pages[0].frames;
        if (voice) *voice = record.voice;
        return record.pages[0].text;
    }

    TempFolder folder;
    const HintPage defaultPages[2] = {{"the field's own", 0}, {nullptr, 0}};
    const HintTableEntry defaultEntries[1] = {{nullptr, defaultPages}};
    const HintTable fieldDefaults = {defaultEntries, 1};
};

TEST_F(StageHintFileTest, FileNamesByLevelAndLanguage) {
    EXPECT_STREQ(StageHintFileName(4, 1), "stg04_mes_e.bin");
    EXPECT_STREQ(StageHintFileName(1, 0), "stg01_mes_j.bin");
    EXPECT_STREQ(StageHintFileName(12, 4), "stg12_mes_g.bin");
    EXPECT_STREQ(StageHintFileName(10, 3), "stg10_mes_s.bin");
    // Levels without a table of their own, and a language out of range.
    for (int32_t level : {0, 11, 13, 26, 39, 42, -1}) EXPECT_EQ(StageHintFileName(level, 1), nullptr) << level;
    EXPECT_EQ(StageHintFileName(4, 5), nullptr);
}

// The level's hints, each alternative's pages in order, picked by the
// script; the copied table outlives the file's bytes and the field parse.
TEST_F(StageHintFileTest, TheLevelsFileAnswersItsHintsInTheCurrentLanguage) {
    Write("stg04_mes_e.bin",
          HintFile({{{kEnd}, {{"four e zero", "second page"}}},
                    // Not character 2 (Torvy): the second alternative.
                    {{0xFFFB, 0x0001, kOr, 0xFFFC, 77, kEnd}, {{"for Zibex"}, {"for the others"}}},
                    {{kOr, kEnd}, {{"first of two"}, {"never"}}}}));
    Write("stg04_mes_j.bin", HintFile({{{kEnd}, {{"four j zero"}}}}));
    CurrentLevel = 4;
    LoadStageHintTable();
    ASSERT_NE(StageHintTable[4][1], nullptr);
    EXPECT_EQ(StageHintTable[4][0], nullptr) << "only the current language is loaded";
    int32_t frames = -1, voice = 0;
    EXPECT_EQ(FirstPage(0, &frames), "four e zero");
    EXPECT_EQ(frames, 0) << "a page waits for a button";
    HintRecord record{};
    ASSERT_EQ(GetStageHint(0, &record), 1u);
    EXPECT_STREQ(record.pages[1].text, "second page");
    EXPECT_EQ(record.pages[2].text, nullptr);
    EXPECT_EQ(FirstPage(1, nullptr, &voice), "for the others");
    EXPECT_EQ(voice, 77);
    CurrentCharacter = 0;
    EXPECT_EQ(FirstPage(1), "for Zibex");
    EXPECT_EQ(FirstPage(2), "first of two");
    EXPECT_EQ(FirstPage(3), "") << "past the table";

    // Another language loads its own file.
    TextLanguage = 0;
    LoadStageHintTable();
    EXPECT_EQ(StageHintTable[4][1], nullptr);
    EXPECT_EQ(FirstPage(0), "four j zero");
}

// A level's table goes when the next stage loads; a file that is missing,
// empty, oversized or points outside itself installs none, and the field's
// default table answers as before.
TEST_F(StageHintFileTest, ABadOrMissingFileLeavesTheDefaultTable) {
    const std::string good = HintFile({{{kEnd}, {{"good"}}}});
    std::string stray = good;
    stray[4] = 0x40; // the table's offset past the end
    std::string unended = good;
    unended.resize(unended.size() - 2); // the page list runs off the end
    std::string large = good;
    large.resize(49152 + 1);
    const std::string empty;
    struct Case {
        const char* what;
        const std::string* file; // null: none
        const char* first;
    };
    const Case cases[] = {{"good", &good, "good"},
                          {"none", nullptr, "the field's own"},
                          {"empty", &empty, "the field's own"},
                          {"stray table", &stray, "the field's own"},
                          {"unended list", &unended, "the field's own"},
                          {"oversized", &large, "the field's own"}};
    CurrentLevel = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("stg02_mes_e.bin", good);
        LoadStageHintTable();
        ASSERT_EQ(FirstPage(0), "good");
        std::filesystem::remove(folder.path() / "SYSTEM" / "stg02_mes_e.bin");
        if (c.file) Write("stg02_mes_e.bin", *c.file);
        LoadStageHintTable();
        EXPECT_EQ(FirstPage(0), c.first);
        EXPECT_EQ(StageHintTable[2][1] != nullptr, c.file == &good);
    }
    // A level without a table of its own drops the stage's and reads nothing.
    Write("stg02_mes_e.bin", good);
    LoadStageHintTable();
    CurrentLevel = 11;
    LoadStageHintTable();
    EXPECT_EQ(StageHintTable[2][1], nullptr);
    EXPECT_EQ(FirstPage(0), "the field's own");
}

// A script that ends where a code's number should be (the character mask,
// the voice, the flag) is no hint, and the number is not read past the
// script's end; the file's other hints still answer.
TEST_F(StageHintFileTest, AScriptEndingBeforeItsCodesNumberIsNoHint) {
    // Each cut-off script is followed by a whole one, which a read past
    // its end would take for its own.
    Write("stg04_mes_e.bin", HintFile({{{kEnd}, {{"good"}}},
                                       {{0xFFFB, kEnd}, {{"mask"}}},
                                       {{kEnd}, {{"after the mask"}}},
                                       {{0xFFFC, kEnd}, {{"voice"}}},
                                       {{kEnd}, {{"after the voice"}}},
                                       {{0xFFFD, kEnd}, {{"flag"}}},
                                       {{kEnd}, {{"after the flag"}}}}));
    CurrentLevel = 4;
    LoadStageHintTable();
    ASSERT_NE(StageHintTable[4][1], nullptr);
    EXPECT_EQ(FirstPage(0), "good");
    for (int32_t n : {1, 3, 5}) {
        HintRecord record{};
        EXPECT_EQ(GetStageHint(n, &record), 0u) << n;
    }
    EXPECT_EQ(FirstPage(2), "after the mask");
    EXPECT_EQ(FirstPage(4), "after the voice");
    EXPECT_EQ(FirstPage(6), "after the flag");
}

} // namespace
