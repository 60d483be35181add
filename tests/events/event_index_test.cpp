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
    case EventStory::Final: return Character::Zibex; // the final story is played with Zibex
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
        {7, 2, 0x020, EventStart::LevelExit},   {5, 0, 0x180, EventStart::StageStart},
        // Torvy's: the black screen into Jackorra's act 1, the pick-up at
        // Cindrel and the frog at the end of the sandboard run.
        {9, 1, 0x058, EventStart::StageStart},  {5, 1, 0x048, EventStart::LevelExit},
        {38, 0, 0x055, EventStart::LevelExit},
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
        // Brakklod's: the capture beam's two cries of Zibex's beside its own
        // run; the last piece's awe is a voice apart.
        {0x08B, 18, 33, 0}, {0x09A, 4, 31, 5}, {0x082, 3, 76, 0},
        // Gub's: the fortress's one voice twice without a line; the walk
        // with the crashed aeroplane has none.
        {0x0D8, 5, 31, 0}, {0x0DE, 16, 40, 4}, {0x0E2, 0, 7, 0},
        // The final story's: the chief's charge skips two voices; the news
        // at the shrine ends on a cry of Zibex's from his own story.
        {0x0F7, 13, 95, 5}, {0x0F5, 14, 40, 2}, {0x0F0, 0, 40, 2},
        // Q-702's: the line-up's 16 voices; the freed birds have none.
        {0x0BB, 16, 91, 2}, {0x0C7, 0, 27, 5}, {0x0BA, 10, 95, 9},
        // An upgrade item's scene: the common fanfare voice, then the item's
        // own; the gloves speak four lines with a voice each.
        {0x165, 2, -1, 1}, {0x16A, 5, -1, 1},
        // Reaching Skarnhold: Torvy's telling of the change splits the
        // villain's claim over two lines under one voice, eight either way.
        {0x102, 8, 31, 0}, {0x112, 8, 31, 0}, {0x111, 3, 34, 0},
        // Torvy's: the villain's confrontation plays three voices without a
        // line and starts no music; the missile's line 2 shares line 1's
        // voice and two voices are skipped; the dream is wordless.
        {0x050, 8, -1, 2}, {0x04D, 10, 76, 4}, {0x051, 6, 93, 1}, {0x03E, 0, 36, 0}, {0x046, 6, 90, 8},
        // The later short scenes: the landing speaks two lines, the
        // announcement one in two stories; the views are music alone; the
        // report's music comes in its middle.
        {0x104, 2, -1, 0}, {0x107, 1, -1, 0}, {0x150, 1, 31, 0}, {0x176, 0, 56, 0}, {0x142, 4, 9, 5},
        {0x180, 0, -1, 4}, {0x160, 2, 40, 5},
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
    // Per story: how many clean-ups place the player, and the scenes whose
    // clean-up leaves the controls off.
    struct Case {
        EventStory story;
        int placing;
        std::set<EventId> controlOff;
    };
    const Case cases[] = {
        // With the fly-over above Cindrel, which leaves him on the slope, and
        // Ryn catching up, which leaves him where its play ends, and the
        // meeting with Gub before the sixth water fight, which puts him back
        // on his spot as the fight goes on. The police round the water
        // creature and that meeting hand the controls to the fight's
        // opening; the flight among the clouds to the story's end.
        {EventStory::Zibex, 25,
         {EventId::PoliceSurroundTheCreature, EventId::ZibexBeforeMurko6, EventId::ZibexAndTorvyTakeToTheSky}},
        // 0x032, 0x034, 0x038, 0x03A, 0x040, 0x042, 0x046, 0x048 (no facing),
        // 0x04B, 0x04C, 0x052 (no facing), 0x054, 0x056 and 0x058; the
        // flight among the clouds ends his story with the controls off.
        {EventStory::Torvy, 14, {EventId::TorvyEnding}},
        // 0x061 to 0x063, 0x065, 0x067 (where play goes on in the past),
        // 0x06D (no facing), 0x06E, 0x06F and 0x070.
        {EventStory::Ryn, 9, {EventId::RynEnding}},
        // The fights' openings (the second and the sixth) hand the controls
        // to the fights; the ending to the story's end.
        {EventStory::Brakklod, 12,
         {EventId::GraxolCallsMurkoOnBrakklod, EventId::BrakklodBeforeMurko6, EventId::BrakklodEnding}},
        // 0x0D1 to 0x0D3 and 0x0D9; the fight's opening and his last scene.
        {EventStory::Gub, 4, {EventId::GubBeforeMurko6, EventId::GubEnding}},
        // 0x0F6, 0x0F9, 0x0FA, 0x0FB, 0x0FD and 0x0FE; every clean-up hands
        // the controls back.
        {EventStory::Final, 6, {}},
        // 0x0B2, 0x0BD, 0x0BF, 0x0C1, 0x0C3 and 0x0C5; the freed birds end
        // the story with the controls off.
        {EventStory::Q702, 6, {EventId::Q702FreesTheBirds}},
    };
    for (const Case& c : cases) {
        int placing = 0;
        for (const EventIndexRow& row : EventIndex) {
            if (row.story != c.story) continue;
            if (row.placing != EventPlacing::None) ++placing;
            EXPECT_EQ(row.controlOff, c.controlOff.count(row.event) == 1) << EventNumber(row.event);
        }
        EXPECT_EQ(placing, c.placing) << static_cast<int>(c.story);
    }
    // Their walks' ends keep the facing they walked with.
    EXPECT_EQ(FindEventRow(EventId::RynBackWithThePendant)->placing, EventPlacing::Position);
    EXPECT_EQ(FindEventRow(EventId::BrakklodWondersAboutZibex)->placing, EventPlacing::Position);
}

TEST(EventIndex, TheIndexHoldsEveryEventOfTheFourTables) {
    // 206 scenes: every story's own, the short ones, the items' and the
    // field views; only the program's own scenes (0x1FD-0x1FF) have none.
    EXPECT_EQ(EventIndex.size(), 206u);
    for (int32_t n : {0x035, 0x058, 0x103, 0x150, 0x160, 0x176, 0x17C, 0x180}) EXPECT_TRUE(FindEventRow(n)) << n;
    for (int32_t n : {0x036, 0x105, 0x17D, 0x1FD, 0x1FF}) EXPECT_FALSE(FindEventRow(n)) << n;
}

TEST(EventIndex, RowsNameTheFlagBytesTheirScenesWrite) {
    struct Case {
        int event;
        std::set<int> flags;
    };
    const Case cases[] = {
        // The workshop's two command bytes; the Orlumbra part's byte; the
        // deck's lift flag and two one-shot command bytes; the street's
        // sound switch; the flag the lone resolve sets.
        {0x03B, {33, 34}}, {0x047, {35}}, {0x04B, {207, 44, 43}}, {0x04D, {1}}, {0x04E, {198}},
        {0x03A, {}}, {0x052, {}}, {0x160, {}}, {0x176, {}},
    };
    for (const Case& c : cases) {
        const auto row = FindEventRow(c.event);
        ASSERT_TRUE(row) << c.event;
        std::set<int> flags;
        for (int16_t f : row->flags) {
            if (f != kNone) flags.insert(f);
        }
        EXPECT_EQ(flags, c.flags) << c.event;
    }
}

TEST(EventIndex, EachUpgradeItemStartsItsOwnScene) {
    // Item kind k starts scene 0x165 + k, which plays the common voice
    // before the item's own; its clean-up does not move the player.
    for (int32_t k = 0; k < 13; ++k) {
        const auto row = FindEventRow(0x165 + k);
        ASSERT_TRUE(row) << k;
        EXPECT_EQ(row->start, EventStart::Item) << k;
        EXPECT_TRUE(row->PlaysVoice(1718)) << k;
        EXPECT_EQ(row->placing, EventPlacing::None) << k;
        EXPECT_EQ(row->slots, 1) << k;
        EXPECT_EQ(row->work, k == 1 ? 2 : 1) << k; // the shoes' scene has two lights
    }
    EXPECT_EQ(FindEventRow(EventId::ItemShovelClaw)->banks[0], 78);
}

TEST(EventIndex, EveryRowsStarterIsReachedByTheGame) {
    // The frog rising in Steamvault was the last: its starter is the
    // stage's own task once the switch 20 on Gub's way is on.
    for (const EventIndexRow& row : EventIndex) {
        EXPECT_TRUE(row.starterBuilt) << EventNumber(row.event);
    }
    const auto rising = FindEventRow(EventId::GubSeesHisFrogRising);
    ASSERT_TRUE(rising);
    EXPECT_EQ(rising->start, EventStart::LevelTask);
    EXPECT_EQ(rising->level, Level::Steamvault);
}

} // namespace
