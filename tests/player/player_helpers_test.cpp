// The unlock announcement, the stage's fall heights and kill zones, the
// story tables per character and pushing a touched object out of the body.
#include <gtest/gtest.h>

#include "core/thread.h"

#include <cstring>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/task.h"
#include "player/collision/collision_info.h"
#include "player/player_helpers.h"
#include "player_fixture.h"

namespace {

int CountTasks(int list, TaskFunc exec) {
    int n = 0;
    for (Task* t = TaskListHeads[list]; t; t = t->next)
        if (t->exec == exec) ++n;
    return n;
}

TEST(PlayerHelpersTest, UnlockingGivesOneThenZero) {
    PlayerWorld world;
    // EventFlags is global and outlives a test. An unlock left set by an earlier one would make
    // the first call below return 0.
    std::memset(EventFlags, 0, sizeof EventFlags);
    for (const int32_t character : {0, 2, 3, 5, 6, 7}) {
        EXPECT_EQ(UnlockCharacter(character), 1) << character;
        EXPECT_EQ(UnlockCharacter(character), 0) << character;
        EXPECT_TRUE(IsCharacterUnlocked(character));
    }
    // Characters 1 and 4 and an index out of range are refused with the same 0 as a repeated
    // unlock.
    EXPECT_EQ(UnlockCharacter(1), 0);
    EXPECT_EQ(UnlockCharacter(4), 0);
    EXPECT_EQ(UnlockCharacter(-3), 0);
    // Six successful unlocks leave six tasks; the repeated and refused calls added none. No pass
    // has run yet, so none could have ended.
    EXPECT_EQ(CountTasks(5, CharacterUnlockTask), 6);
    EXPECT_EQ(GetUnlockAnnouncementFlag(), 1u);
}

TEST(PlayerHelpersTest, AnnouncementWaitsItsDelayThenEndsAndClearsTheBusyFlag) {
    PlayerWorld world;
    std::memset(EventFlags, 0, sizeof EventFlags);
    ASSERT_EQ(UnlockCharacter(3), 1);
    Task* t = TaskListHeads[5];
    ASSERT_NE(t, nullptr);
    // The mode stays 0 through 19 passes and changes on the 20th, so this bound and the single
    // pass after the loop pin the delay exactly.
    for (int pass = 0; pass < 19; ++pass) {
        RunAllTasks();
        ASSERT_EQ(t->work->mode, 0) << pass;
    }
    RunAllTasks();
    EXPECT_EQ(t->work->mode, 1);
    // The announcement lasts while its message box shows (a thread of its own).
    for (int pass = 0; pass < 400 && GetUnlockAnnouncementFlag() != 0; ++pass) {
        // Gives the message box's thread a turn before the next task pass. The cap of 400 rounds
        // makes a box that never closes fail the check below instead of hanging the test.
        ThreadYield();
        RunAllTasks();
    }
    EXPECT_EQ(GetUnlockAnnouncementFlag(), 0u);
}

TEST(PlayerHelpersTest, EveryAnnouncementTextFitsItsBufferAndStartsWithATab) {
    for (int c = 0; c < 8; ++c)
        for (int lang = 0; lang < 5; ++lang) {
            // The table is flat, five languages to a character: character 6, language 1 is entry 6
            // * 5 + 1 = 31. Characters 1 and 4 keep rows of empty strings so that this index holds
            // for the others.
            const char* text = UnlockMessageTable[c * 5 + lang];
            if (c == 1 || c == 4) {
                EXPECT_STREQ(text, "");
                continue;
            }
            EXPECT_EQ(text[0], '\t');
            // Strictly less, which leaves a byte for the terminating zero.
            EXPECT_LT(std::strlen(text), kUnlockBufferSize);
        }
    EXPECT_STREQ(UnlockMessageTable[6 * 5 + 1], "\tNow, you can play with Q702!");
    EXPECT_STREQ(UnlockMessageTable[6 * 5 + 2], "\tOn peut jouer avec Q-702 d'ici");
}

TEST(PlayerHelpersTest, FallHeightStartsAMissOnlyBelowIt) {
    struct Case {
        int level, act;
        float y;
        bool miss;
    };
    for (const Case c : {Case{4, 0, -3176.0f, false}, Case{4, 0, -3176.5f, true}, Case{33, 0, -433.0f, true},
                         Case{2, 2, -11000.0f, false}, Case{4, 2, -100.5f, true}, Case{1, 0, -99999.0f, false}}) {
        PlayerWorld world;
        // Set after the world is built, because its constructor puts level 1 and act 0 back.
        CurrentLevel = static_cast<int16_t>(c.level);
        CurrentAct = static_cast<int16_t>(c.act);
        ASSERT_NE(world.Spawn(0, 0, {0, c.y, 0}), nullptr);
        Task* zone = CreateTask(kTaskWork, 1, PlayerStageZoneCheck);
        RunAllTasks();
        // A started miss shows as a child of the zone task after one pass. At level 4, act 0, y =
        // -3176 lies on the limit and starts none; -3176.5 does.
        EXPECT_EQ(zone->firstChild != nullptr, c.miss) << c.level << " " << c.y;
    }
}

TEST(PlayerHelpersTest, StoryTablesFollowTheCharacter) {
    struct Case {
        int32_t character;
        uint32_t count;
    };
    for (const Case c : {Case{0, 16}, Case{2, 12}, Case{3, 12}, Case{5, 9}, Case{6, 9}, Case{7, 8}, Case{1, 0},
                         Case{4, 0}}) {
        EXPECT_EQ(GetCharacterSoundCount(c.character), c.count) << c.character;
        EXPECT_EQ(GetCharacterSoundTable(c.character) != nullptr, c.count != 0) << c.character;
    }
}

TEST(PlayerHelpersTest, TouchedObjectIsPushedOutToTheRidingDistance) {
    PlayerWorld world;
    ASSERT_NE(world.Spawn(0, 0, {0, 0, 0}), nullptr);
    CollisionEntry entries[2]{};
    entries[0].a = 3.0f;
    entries[1].a = 1.0f;
    CollisionInfo info{};
    info.entries = entries;
    info.entryCount = 2;
    TaskWork object{};
    object.collision = &info;
    object.position = {2.0f, 1.0f, 0.0f};
    // Moves the object in spite of its name: x grows from 2 to h while y stays 1, so the push is
    // horizontal.
    GetRidingSurfaceHeight(PlayerTaskWorks[0], &object, PlayerWorks[0]);
    const float h = 2.5f + PlayerWorks[0]->physics[PhysParam::BodyRadius];
    EXPECT_FLOAT_EQ(object.position.x, h);
    EXPECT_FLOAT_EQ(object.position.y, 1.0f);
    EXPECT_FLOAT_EQ(object.position.z, 0.0f);
}

} // namespace
