// The fields' message files: built at a base address, parsed into a native
// hint table with every address checked; a bad file is a missing one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/flow/story/story_state.h"
#include "core/heap.h"
#include "platform/kv/library_heap.h"
#include "core/level_state.h"
#include "core/load/files.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "events/message_boxes.h"
#include "fields/field_control.h"
#include "fields/message_files.h"
#include "support/test_temp_folder.h"

namespace {

// A message file as the field tools lay it out: the count field, the table
// address, the table, then code strings, page lists and texts, every address
// absolute from the build base.
class MessageFileBuilder {
public:
    // The header stores only countField, while the table also holds the walker entries, which the
    // parser adds from the field's format. A count of 2 with 36 walkers makes 38 entries.
    MessageFileBuilder(uint32_t base, uint32_t countField, uint32_t walkers)
        : base_(base), countField_(countField), entries_(countField + walkers) {}

    struct Entry {
        std::vector<uint16_t> script; // empty: a 0 address
        // One inner list for each alternative of the script, so a script with n EndAlternative
        // codes needs n + 1 groups.
        std::vector<std::vector<std::string>> groups;
        // Leaves the page list address 0. Empty groups alone would still get an address, pointing
        // at a list with no words.
        bool noPages = false;
    };
    // The index covers the counted entries first and then the walkers, and must be below their
    // sum, since nothing checks it.
    void set(size_t i, Entry e) { entries_[i] = std::move(e); }

    // The header and the zeroed table are laid first, and the data is appended behind them. The
    // current size is thus the offset of whatever comes next, and base_ plus that size is its
    // address. With 38 entries the first data starts at offset 8 + 8 * 38 = 312.
    std::vector<uint8_t> build() const {
        std::vector<uint8_t> b(8 + 8 * entries_.size(), 0);
        put(b, 0, countField_);
        put(b, 4, base_ + 8);
        for (size_t i = 0; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            if (!e.script.empty()) {
                // The address has to be taken before the codes are pushed, while the size still
                // marks the script's start.
                put(b, 8 + 8 * i, base_ + static_cast<uint32_t>(b.size()));
                for (uint16_t code : e.script) {
                    b.push_back(static_cast<uint8_t>(code));
                    b.push_back(static_cast<uint8_t>(code >> 8));
                }
            }
            if (e.noPages) continue;
            // The texts first, then the list of their addresses.
            std::vector<uint32_t> words;
            for (const auto& group : e.groups) {
                for (const std::string& text : group) {
                    words.push_back(base_ + static_cast<uint32_t>(b.size()));
                    b.insert(b.end(), text.begin(), text.end());
                    b.push_back(0);
                }
                // A 0 word closes each group, and an empty group is that word alone: {a1, a2}, {},
                // {c1} becomes a1, a2, 0, 0, c1, 0.
                words.push_back(0);
            }
            while (b.size() % 4) b.push_back(0);
            // The texts can end at any byte, so the padding comes first and the list address is
            // read after it, on a multiple of 4.
            put(b, 8 + 8 * i + 4, base_ + static_cast<uint32_t>(b.size()));
            for (uint32_t w : words) {
                b.resize(b.size() + 4);
                put(b, b.size() - 4, w);
            }
        }
        return b;
    }
    // Writes a 32-bit value low byte first over bytes that must already exist; it never grows the
    // buffer. It is public and static so that tests can also spoil a finished file with it.
    static void put(std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }

private:
    uint32_t base_, countField_;
    std::vector<Entry> entries_;
};

constexpr uint16_t kEnd = HintCode::EndScript, kOr = HintCode::EndAlternative;

MessageFileBuilder::Entry Plain(const std::string& text) { return {{kEnd}, {{text}}}; }

// Copies n groups out of a parsed page list. The inner loop stops on a group's null and the outer
// ++p steps over it. Nothing marks the last group, so n must not exceed what the script's
// alternatives give, or the walk leaves the list.
std::vector<std::vector<std::string>> Groups(const HintTableEntry& e, int n) {
    std::vector<std::vector<std::string>> out;
    auto* p = static_cast<const char* const*>(e.pages);
    for (int g = 0; g < n; ++g, ++p) {
        out.emplace_back();
        for (; *p != nullptr; ++p) out.back().emplace_back(*p);
    }
    return out;
}

TEST(FieldMessageFile, TwoAlternativeCodesGiveThreeGroups) {
    MessageFileBuilder f(kVellgroveMessageBase, 2, kVellgroveWalkerEntries);
    f.set(0, Plain("first"));
    f.set(1, {{kOr, kOr, kEnd}, {{"a1", "a2"}, {}, {"c1"}}});
    for (uint32_t i = 2; i < 2 + kVellgroveWalkerEntries; ++i) f.set(i, Plain("walker " + std::to_string(i)));
    const std::vector<uint8_t> bytes = f.build();
    const HintTable* t = ParseFieldMessages(bytes, VellgroveMessageFormat);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->count, 2 + 36);
    using G = std::vector<std::vector<std::string>>;
    EXPECT_EQ(Groups(t->entries[1], 3), (G{{"a1", "a2"}, {}, {"c1"}}));
    EXPECT_EQ(t->entries[1].script[0], kOr);
    EXPECT_EQ(t->entries[1].script[2], kEnd);
    EXPECT_EQ(Groups(t->entries[0], 1), (G{{"first"}}));
    // Entry 37 is the last of 2 + 36, so its text shows that the walkers follow the counted
    // entries without a gap.
    EXPECT_EQ(Groups(t->entries[37], 1), (G{{"walker 37"}}));
}

TEST(FieldMessageFile, WalkerEntriesFollowACountOfZero) {
    MessageFileBuilder f(kVellgroveMessageBase, 0, kVellgroveWalkerEntries);
    for (uint32_t i = 0; i < kVellgroveWalkerEntries; ++i) f.set(i, Plain("w"));
    const std::vector<uint8_t> bytes = f.build();
    const HintTable* t = ParseFieldMessages(bytes, VellgroveMessageFormat);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->count, 36);
    // The same file read at the Orlumbra base is all stray addresses.
    EXPECT_EQ(ParseFieldMessages(bytes, OrlumbraMessageFormat), nullptr);
}

TEST(FieldMessageFile, ThePastMayLeaveEntriesEmpty) {
    MessageFileBuilder f(kPastMessageBase, 1, kPastWalkerEntries);
    // No script and no pages leave both address words 0, which this format turns into null
    // pointers.
    f.set(0, {{}, {}, true});
    for (uint32_t i = 1; i < 1 + kPastWalkerEntries; ++i) f.set(i, Plain("p"));
    const std::vector<uint8_t> bytes = f.build();
    const HintTable* t = ParseFieldMessages(bytes, PastMessageFormat);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->entries[0].script, nullptr);
    EXPECT_EQ(t->entries[0].pages, nullptr);
    // Elsewhere a 0 address points outside the file.
    MessageFileBuilder o(kOrlumbraMessageBase, 1, kOrlumbraWalkerEntries);
    o.set(0, {{}, {}, true});
    for (uint32_t i = 1; i < 1 + kOrlumbraWalkerEntries; ++i) o.set(i, Plain("o"));
    EXPECT_EQ(ParseFieldMessages(o.build(), OrlumbraMessageFormat), nullptr);
}

TEST(FieldMessageFile, AnyAddressOutsideTheFileOrAnUnendedStringRejectsIt) {
    MessageFileBuilder f(kOrlumbraMessageBase, 1, kOrlumbraWalkerEntries);
    for (uint32_t i = 0; i < 1 + kOrlumbraWalkerEntries; ++i) f.set(i, {{kOr, kEnd}, {{"x"}, {"y"}}});
    const std::vector<uint8_t> good = f.build();
    // The unspoiled file must parse, or the rejections below would prove nothing.
    ASSERT_NE(ParseFieldMessages(good, OrlumbraMessageFormat), nullptr);

    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&);
    };
    // Offsets 0 and 4 hold the count and the table address, 8 and 12 the first entry's script and
    // page list addresses. A count of 5000 would need a table of at least 40,000 bytes.
    const Case cases[] = {
        {"table address", [](std::vector<uint8_t>& b) { MessageFileBuilder::put(b, 4, kOrlumbraMessageBase + 0x10000); }},
        {"table runs off the end", [](std::vector<uint8_t>& b) { MessageFileBuilder::put(b, 0, 5000); }},
        {"script address", [](std::vector<uint8_t>& b) { MessageFileBuilder::put(b, 8, 12); }},
        {"page list address", [](std::vector<uint8_t>& b) { MessageFileBuilder::put(b, 12, kOrlumbraMessageBase + 99999); }},
        {"page text address", [](std::vector<uint8_t>& b) {
             // The last entry's list is x, 0, y, 0, so the word 8 bytes before the end is the
             // address of y. It is set to the first address past the file, the nearest one that
             // must be refused.
             MessageFileBuilder::put(b, b.size() - 8, kOrlumbraMessageBase + static_cast<uint32_t>(b.size()));
         }},
        {"page list without its end", [](std::vector<uint8_t>& b) {
             // The last entry's list loses its end: its groups run off the file.
             b.resize(b.size() - 4);
         }},
        {"truncated header", [](std::vector<uint8_t>& b) { b.resize(6); }},
    };
    for (const Case& c : cases) {
        // Each case spoils a fresh copy, so a rejection comes from that one change.
        std::vector<uint8_t> bad = good;
        c.spoil(bad);
        EXPECT_EQ(ParseFieldMessages(bad, OrlumbraMessageFormat), nullptr) << c.what;
    }
    // Larger than the field's buffer: not a message file.
    std::vector<uint8_t> large = good;
    large.resize(kFieldMessageBufferSize + 1);
    EXPECT_EQ(ParseFieldMessages(large, OrlumbraMessageFormat), nullptr);
    // The limit is inclusive: one byte over the buffer size is refused, the exact size is
    // accepted, and the zeros added behind the data do no harm.
    large.resize(kFieldMessageBufferSize);
    EXPECT_NE(ParseFieldMessages(large, OrlumbraMessageFormat), nullptr);
}

// The slot picks the letter after "mes" and the language the last one, so slot 2 with language 4
// gives f and g. A slot without a file in that field, or language 5, gives null.
TEST(FieldMessageFile, NamesBySlotAndLanguage) {
    EXPECT_STREQ(OrlumbraMessageFileName(0, 0), "ol_mes_z_j.bin");
    EXPECT_STREQ(VellgroveMessageFileName(1, 1), "vg_mes_l_e.bin");
    EXPECT_STREQ(VellgroveMessageFileName(2, 4), "vg_mes_f_g.bin");
    EXPECT_STREQ(PastMessageFileName(5, 0), "past_mes_r_j.bin");
    EXPECT_STREQ(OrlumbraMessageFileName(7, 3), "ol_mes_g_s.bin");
    EXPECT_EQ(PastMessageFileName(1, 0), nullptr);
    EXPECT_EQ(OrlumbraMessageFileName(4, 0), nullptr);
    EXPECT_EQ(OrlumbraMessageFileName(0, 5), nullptr);
}

// Through the field's loader: the file of the character and language, or no
// secondary table when it is missing, too large or broken; the default table
// and the area task in every case.
TEST(FieldMessageFile, TheLoaderInstallsBothTablesOrOnlyTheDefault) {
    TempFolder folder;
    folder.enter();
    // The heap comes before the task system, because tasks are taken from it.
    InitGameHeap();
    InitTaskSystem();
    MessageFileBuilder f(kVellgroveMessageBase, 1, kVellgroveWalkerEntries);
    for (uint32_t i = 0; i < 1 + kVellgroveWalkerEntries; ++i) f.set(i, Plain("hello"));
    const std::vector<uint8_t> good = f.build();
    std::vector<uint8_t> large = good;
    large.resize(kFieldMessageBufferSize + 1);
    std::vector<uint8_t> stray = good;
    // A table address of 0 lies outside the file, so this one has an acceptable size but fails in
    // the parser.
    MessageFileBuilder::put(stray, 4, 0);

    // The test supplies the buffer that the loader reads into and keeps its own pointer to free it
    // at the end.
    void* buffer = kvMalloc(kFieldMessageBufferSize);
    FieldMessageBuffer = buffer;
    CurrentCharacter = 0;
    TextLanguage = 1;
    FinalStorySwitch = 0;
    struct Case {
        const std::vector<uint8_t>* file; // null: none
        bool table;
    };
    const Case cases[] = {{&good, true}, {nullptr, false}, {&large, false}, {&stray, false}};
    for (const Case& c : cases) {
        // Removes the previous case's file, so the case without one really finds none. Removing a
        // file that is not there is no error.
        std::filesystem::remove(folder.path() / "SYSTEM" / "vg_mes_z_e.bin");
        if (c.file) folder.write("SYSTEM/vg_mes_z_e.bin", std::string(c.file->begin(), c.file->end()));
        // Both tables are cleared so that whatever is installed afterwards came from this load.
        SetHintTableB(nullptr);
        SetStageHintTable(nullptr);
        LoadVellgroveMessages();
        // The name is set even when the file is missing or refused.
        EXPECT_STREQ(FieldMessageFileName, "vg_mes_z_e.bin");
        EXPECT_EQ(MessageBoxData.secondaryTable != nullptr, c.table);
        EXPECT_EQ(MessageBoxData.defaultTable, FieldDefaultHintTable(static_cast<int>(Field::Vellgrove), 1));
        HintRecordB record{};
        // The return value tells whether a hint was found; the record is read only in the case
        // with a table.
        EXPECT_EQ(GetHintFromTableB(0, &record), c.table ? 1u : 0u);
        if (c.table) {
            ASSERT_NE(record.pages, nullptr);
            EXPECT_STREQ(record.pages[0], "hello");
        }
        // The loader makes the field's area task and runs it once.
        Task* area = TaskListHeads[1];
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->exec, FieldAreaTask);
        EXPECT_EQ(area->work->objectWord, 1u);
        // Empties the task lists, so the next case finds its own area task at the head of list 1.
        DestroyAllTasks();
    }
    // While the final story is played every character reads slot 1's file.
    FinalStorySwitch = 1;
    // No file of this name was written, so only the choice of name is checked.
    LoadVellgroveMessages();
    EXPECT_STREQ(FieldMessageFileName, "vg_mes_l_e.bin");
    FinalStorySwitch = 0;
    DestroyAllTasks();
    // The tables are taken down and the global pointer cleared before the buffer is freed, so
    // neither is left referring to released memory.
    SetHintTableB(nullptr);
    SetStageHintTable(nullptr);
    FreeFieldMessages();
    FieldMessageBuffer = nullptr;
    kvFree(buffer);
    TextLanguage = 0;
}

} // namespace
