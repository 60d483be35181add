// The scenes' rows against the code that starts and plays them: the stage
// tables, the attract demo and the event table.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/flow/story/stage_event_tables.h"
#include "core/ids.h"
#include "events/scripts/event_index.h"
#include "frontend/screens/demo_table.h"

namespace {

int32_t CharacterOf(EventStory story) {
    switch (story) {
    case EventStory::Zibex: return Character::Zibex;
    case EventStory::Torvy: return Character::Torvy;
    case EventStory::Ryn: return Character::Ryn;
    case EventStory::Brakklod: return Character::Brakklod;
    case EventStory::Q702: return Character::Q702;
    case EventStory::Gub: return Character::Gub;
    default: return -1;
    }
}

bool InTable(std::span<const StageEventEntry> table, const EventIndexRow& row) {
    return std::any_of(table.begin(), table.end(), [&](const StageEventEntry& e) {
        return e.event == row.event && e.level == row.level && e.act == row.act &&
               e.character == CharacterOf(row.story);
    });
}

TEST(EventIndex, StageRowsAreTheStageTablesRows) {
    int checked = 0;
    for (const EventIndexRow& row : EventIndex) {
        if (row.start == EventStart::StageStart) {
            EXPECT_TRUE(InTable(StageEntryEvents(), row)) << EventNumber(row.event);
            EXPECT_FALSE(InTable(StageExitEvents(), row)) << EventNumber(row.event);
            ++checked;
        } else if (row.start == EventStart::LevelExit) {
            EXPECT_TRUE(InTable(StageExitEvents(), row)) << EventNumber(row.event);
            ++checked;
        }
    }
    EXPECT_GE(checked, 5); // Zibex's alone has five
    // Every table row of a story the index holds has its row, started the same way.
    for (const auto& [table, start] : {std::pair{StageEntryEvents(), EventStart::StageStart},
                                       std::pair{StageExitEvents(), EventStart::LevelExit}}) {
        for (const StageEventEntry& e : table) {
            const auto row = FindEventRow(e.event);
            if (!row) continue;
            EXPECT_EQ(row->start, start) << EventNumber(e.event);
        }
    }
}

TEST(EventIndex, TheIndexKnowsZibexsTableRowsFromTheirNumbers) {
    // The rows the stage tables hold for Zibex, by their numbers.
    struct Case {
        int level, act, event;
        EventStart start;
    };
    const Case cases[] = {
        {15, 0, 0x02B, EventStart::StageStart}, {18, 0, 0x01C, EventStart::StageStart},
        {15, 0, 0x002, EventStart::LevelExit},  {5, 1, 0x017, EventStart::LevelExit},
        {7, 2, 0x020, EventStart::LevelExit},
    };
    for (const Case& c : cases) {
        const auto row = FindEventRow(c.event);
        ASSERT_TRUE(row) << c.event;
        EXPECT_EQ(row->level, c.level) << c.event;
        EXPECT_EQ(row->act, c.act) << c.event;
        EXPECT_EQ(row->start, c.start) << c.event;
    }
}

TEST(EventIndex, DemoRowsAreTheDemosScenes) {
    std::set<int32_t> demo;
    for (const DemoTableEntry& e : DemoEvents()) demo.insert(EventNumber(e.event));
    EXPECT_EQ(demo, (std::set<int32_t>{0x1B, 0x0D, 0x28, 0x12, 0xB7, 0xD4}));
    for (const EventIndexRow& row : EventIndex) {
        EXPECT_EQ(row.demo, demo.count(EventNumber(row.event)) == 1) << EventNumber(row.event);
    }
    // The demo plays each scene with its story's character where the row places it.
    for (const DemoTableEntry& e : DemoEvents()) {
        const auto row = FindEventRow(e.event);
        if (!row) continue;
        EXPECT_EQ(static_cast<int32_t>(e.character), CharacterOf(row->story)) << EventNumber(e.event);
        EXPECT_EQ(static_cast<int32_t>(e.level), row->level) << EventNumber(e.event);
        if (row->act != kAnyAct) EXPECT_EQ(static_cast<int32_t>(e.act), row->act) << EventNumber(e.event);
    }
}

TEST(EventIndex, RowsCountTheirVoicesAndMusic) {
    struct Case {
        int event;
        int voices;
        int firstMusic;
        int slots;
    };
    const Case cases[] = {
        {0x001, 4, 76, 6}, {0x003, 4, 76, 3}, {0x006, 14, 93, 0}, {0x013, 9, 35, 5}, {0x026, 0, 83, 0},
        // Ryn's: the daydream's 12 lines share a voice once; the prisoner's
        // 29 lines have a voice each; the balloon's one voice has no line.
        {0x060, 11, 89, 5}, {0x065, 29, 27, 0}, {0x066, 1, 95, 1}, {0x06B, 0, -1, 0},
    };
    for (const Case& c : cases) {
        const auto row = FindEventRow(c.event);
        ASSERT_TRUE(row) << c.event;
        EXPECT_EQ(row->VoiceCount(), c.voices) << c.event;
        EXPECT_EQ(row->music[0], c.firstMusic) << c.event;
        EXPECT_EQ(row->slots, c.slots) << c.event;
    }
    const auto beach = FindEventRow(EventId::TorvysPlaneOverTheBeach);
    ASSERT_TRUE(beach);
    EXPECT_TRUE(beach->PlaysVoice(402));
    EXPECT_FALSE(beach->PlaysVoice(403));
    EXPECT_TRUE(beach->StartsMusic(25));
    EXPECT_FALSE(FindEventRow(0x004)); // no scene
}

TEST(EventIndex, CleanUpsThatPlaceThePlayerAndLeaveControl) {
    // Per story: how many clean-ups place the player, and the one scene
    // whose clean-up leaves the controls off.
    struct Case {
        EventStory story;
        int placing;
        EventId controlOff;
    };
    const Case cases[] = {
        {EventStory::Zibex, 22, EventId::ZibexAndTorvyTakeToTheSky},
        // 0x061 to 0x063, 0x065, 0x06D (no facing), 0x06E, 0x06F and 0x070.
        {EventStory::Ryn, 8, EventId::RynEnding},
    };
    for (const Case& c : cases) {
        int placing = 0;
        for (const EventIndexRow& row : EventIndex) {
            if (row.story != c.story) continue;
            if (row.placing != EventPlacing::None) ++placing;
            EXPECT_EQ(row.controlOff, row.event == c.controlOff) << EventNumber(row.event);
        }
        EXPECT_EQ(placing, c.placing) << static_cast<int>(c.story);
    }
    EXPECT_EQ(FindEventRow(EventId::RynBackWithThePendant)->placing, EventPlacing::Position);
}

} // namespace
