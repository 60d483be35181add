// The race entry set-up: descriptors from the player's creatures, computer
// opponents by race mode and course progress, their records, and the
// builder's skills.
#include <algorithm>
#include <cstring>

#include "core/game_random.h"
#include "garden/core/main_task.h"
#include "garden/core/save_file.h"
#include "garden/creature/mopi_record.h"
#include "garden/race/entrants.h"
#include "garden_fixture.h"

namespace {

class EntrantsTest : public GardenVisitTest {
protected:
    void SetUp() override {
        GardenVisitTest::SetUp();
        Enter(39);
        AL_ResetVisitBlock();
    }
    void TearDown() override {
        for (int i = 0; i < kRecordSlotCount; ++i) AL_SetRecordSlot(i, nullptr);
        GardenVisitTest::TearDown();
    }
    // A child of the first garden with the four skills' points (x 4 in the
    // race) as the entrance puts it into slot 0.
    MopiSaveRecord* Entered(uint16_t points) {
        MopiSaveRecord& r = AL_GetSaveBuffer()->records[0];
        r = MopiSaveRecord{};
        r.type = 2;
        r.garden = kStageGarden1;
        r.gene.expressed = 1;
        for (int s = 0; s < 4; ++s) r.statPoints[s] = points;
        // The entrance clears the eight slots before its choice fills slot 0.
        for (int i = 0; i < kRecordSlotCount; ++i) AL_SetRecordSlot(i, nullptr);
        AL_SetRecordSlot(0, &r);
        return &r;
    }
    static bool IsCopy(const RaceEntrantDesc& d) { return d.raceFlags == kEntrantCopy; }
};

// Mode 0: every opponent is a copy of the entered creature (its skills, at
// most 1000, within 1 %); with no creature entered there is nothing to copy
// and the opponents are the weakest of the ranked ones.
TEST_F(EntrantsTest, ModeZeroOpponentsCopyTheEnteredCreature) {
    Entered(600);  // 2400 in the race: copied as 1000 +- 1 %
    AL_SetRaceMode(0);
    AL_SetupRaceEntrants();
    EXPECT_EQ(RaceEntrantDescs[0].computer, 0);
    EXPECT_EQ(RaceEntrantDescs[0].swim, 2400);
    for (int lane = 1; lane < kRaceLanes; ++lane) {
        const RaceEntrantDesc& d = RaceEntrantDescs[lane];
        EXPECT_EQ(d.computer, 1);
        for (uint16_t s : {d.swim, d.fly, d.run, d.power}) {
            EXPECT_GE(s, 990);
            EXPECT_LE(s, 1010);
        }
        EXPECT_EQ(d.recordSlot, lane);
    }
}

// Mode 1 once course 4 has been passed: the first computer lane is the
// named copy, the others the middle kind; a strongest entrant above 27000
// gives every opponent the strong kinds instead.
TEST_F(EntrantsTest, ModeOneOpponentsByCourseFourAndTheStrongestEntrant) {
    struct Case {
        uint16_t points;
        int8_t course4;
        uint16_t firstFlags;  // the first computer lane's race flags
        uint16_t otherFlagsMask;
    } cases[] = {
        {100, 1, kEntrantCopy, kEntrantChanceMark},                       // middle kind: chance mark at most
        {1800, 1, kEntrantChanceMark | kEntrantTextureB, 0xFFFF},          // 7200 each: sum 28800, strong
        {1950, 1, kEntrantChanceMark | kEntrantTextureA, 0xFFFF},          // 7800 each: strongest
    };
    for (const Case& c : cases) {
        Entered(c.points);
        AL_GetRaceBlock()->courseLevel[4] = c.course4;
        AL_SetRaceMode(1);
        AL_SetupRaceEntrants();
        EXPECT_EQ(RaceEntrantDescs[1].raceFlags, c.firstFlags) << c.points;
        for (int lane = 2; lane < kRaceLanes; ++lane) {
            const RaceEntrantDesc& d = RaceEntrantDescs[lane];
            if (c.otherFlagsMask == 0xFFFF) {
                EXPECT_EQ(d.raceFlags, c.firstFlags) << c.points;
            } else {
                EXPECT_EQ(d.raceFlags & ~c.otherFlagsMask, 0) << c.points;
                for (uint16_t s : {d.swim, d.fly, d.run, d.power}) {
                    EXPECT_GE(s, 3000);
                    EXPECT_LT(s, 5000);
                }
            }
        }
    }
}

// Course 4 not passed: mode 1 opponents are all the weak kind.
TEST_F(EntrantsTest, ModeOneBeforeCourseFourHasOnlyWeakOpponents) {
    Entered(100);
    AL_SetRaceMode(1);
    AL_SetRaceCourse(0);
    AL_SetupRaceEntrants();
    for (int lane = 1; lane < kRaceLanes; ++lane) {
        const RaceEntrantDesc& d = RaceEntrantDescs[lane];
        EXPECT_FALSE(IsCopy(d));
        for (uint16_t s : {d.swim, d.fly, d.run, d.power}) {
            EXPECT_GE(s, 2000);
            EXPECT_LT(s, 4000);
        }
    }
}

// The named copy on course 3 runs at 9998, or with the 0.3 chance at
// 10000-10001, past the usual 9999 ceiling.
TEST(EntrantBuilder, TheNamedCopyOnCourseThreeRunsAtItsFixedSkills) {
    AL_ResetVisitBlock();
    AL_SetRaceCourse(3);
    int raised = 0;
    for (int i = 0; i < 200; ++i) {
        RaceEntrantDesc d{};
        AL_RaceMakeEntrantDesc(&d, &d, kEntrantNamedCopy, 1);
        EXPECT_EQ(d.raceFlags, kEntrantCopy);
        EXPECT_EQ(d.personalityA, 0);
        if (d.swim == 9998) continue;
        ++raised;
        EXPECT_GE(d.swim, 10000);
        EXPECT_LE(d.swim, 10001);
    }
    EXPECT_GT(raised, 20);
    EXPECT_LT(raised, 120);
}

// A copied creature keeps its class but its skills are held to 1000 (+-1 %)
// and a skill of 0 becomes 1.
TEST(EntrantBuilder, ACopyHoldsSkillsToAThousandWithinOnePercent) {
    for (int i = 0; i < 100; ++i) {
        RaceEntrantDesc source{};
        source.klass = 1;
        source.swim = 9000;
        source.fly = 500;
        source.run = 0;
        source.power = 1000;
        RaceEntrantDesc d{};
        AL_RaceMakeEntrantDesc(&d, &source, kEntrantCopyCreature, 1);
        EXPECT_GE(d.swim, 990);
        EXPECT_LE(d.swim, 1010);
        EXPECT_GE(d.fly, 495);
        EXPECT_LE(d.fly, 505);
        EXPECT_EQ(d.run, 1);
    }
}

// An opponent's record: a copy participant is a child of colour 13 without
// animal parts; others take the class's type family and the parts in the
// record's order.
TEST(EntrantBuilder, RecordsFromDescriptors) {
    RaceEntrantDesc d{};
    d.klass = 3;
    for (int i = 0; i < kEntrantParts; ++i) d.parts[i] = static_cast<uint8_t>(i + 1);
    MopiSaveRecord r;
    AL_MakeRecordFromEntrantDesc(&r, &d);
    EXPECT_GE(r.type, 11);
    EXPECT_LE(r.type, 13);
    EXPECT_EQ(r.gene.expressed, 1);
    const uint8_t expected[8] = {5, 3, 1, 2, 6, 7, 4, 0};  // slot k goes to part 2, 3, 1, 6, 0, 4, 5
    EXPECT_EQ(std::memcmp(r.animalParts, expected, 8), 0);
    d.raceFlags = kEntrantCopy;
    AL_MakeRecordFromEntrantDesc(&r, &d);
    EXPECT_EQ(r.type, 2);
    EXPECT_EQ(r.colour, 13);
    EXPECT_EQ(r.defaultEye, 9);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(r.animalParts[i], kNoPart);
}

TEST(EntrantBuilder, ClassesOfTypes) {
    const struct {
        int type, klass;
    } rows[] = {{2, 0}, {3, 0}, {4, 0}, {5, 1}, {7, 1}, {8, 2}, {11, 3}, {14, 4}, {17, 5}, {19, 5}, {20, 6}, {25, 6}, {26, 0}};
    for (const auto& row : rows) EXPECT_EQ(AL_EntrantClassOfType(row.type), row.klass) << row.type;
}

} // namespace
