// A creature's moods: a sad cycle wears SORROW down by 10 and ends below
// 10; the approach to the player ends at once, easing LONELY by 6000, when
// PLEASURE is already above 180; a meeting counted raises the meeting count
// and takes a third off the first relation word (kept even).
#include "creature_fixture.h"
#include "garden/creature/emotions.h"
#include "garden/creature/moods.h"

namespace {

using MoodsTest = CreatureTest;

int FramesOf(Task* c, MopiBehavior routine, int most) {
    AL_SetBehavior(c, routine);
    int n = 0;
    while (AL_GetCurrentBehavior(c) == routine && n < most) {
        RunAllTasks();
        ++n;
    }
    return n;
}

TEST_F(MoodsTest, ASadCycleWearsSorrowDownAndEndsBelowTen) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* child = Creatures().at(0);
    struct Case {
        int32_t sorrow;
        int cycles;
    };
    // 15 - 10 = 5 ends after one cycle; 25 takes two (15, then 5).
    for (const Case& k : {Case{15, 1}, Case{25, 2}}) {
        AL_SetEmotion(child, kEmotionSorrow, k.sorrow);
        const int frames = FramesOf(child, AL_BehaviorSorrowB, 2000);
        EXPECT_GE(frames, 101 * k.cycles) << k.sorrow;
        EXPECT_LE(frames, 202 * k.cycles) << k.sorrow;
        EXPECT_EQ(AL_GetEmotion(child, kEmotionSorrow), k.sorrow - 10 * k.cycles);
    }
}

TEST_F(MoodsTest, AnApproachWhenAlreadyPleasedEndsAtOnceAndEasesLoneliness) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* child = Creatures().at(0);
    AL_SetEmotion(child, kEmotionPleasure, 181);
    AL_SetEmotion(child, kNeedLonely, 9000);
    EXPECT_EQ(FramesOf(child, AL_BehaviorApproachPlayer, 50), 1);
    EXPECT_EQ(AL_GetEmotion(child, kNeedLonely), 3000);
    AL_SetEmotion(child, kEmotionPleasure, 180);
    EXPECT_GT(FramesOf(child, AL_BehaviorApproachPlayer, 50), 1);
}

TEST_F(MoodsTest, ACountedMeetingRaisesTheCountAndTakesAThirdOffTheFirstWord) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* child = Creatures().at(0);
    MopiCharacterRecord& ch = AL_GetMopiRecord(child)->characters[AL_GardenCharacterIndex()];
    struct Case {
        uint16_t first, count, firstAfter, countAfter;
    };
    for (const Case& k : {Case{300, 1, 200, 2}, Case{301, 5, 200, 6}, Case{7, 65535, 4, 65535}, Case{0, 0, 0, 1}}) {
        ch.relationWords[0] = k.first;
        ch.relationWords[1] = k.count;
        AL_CountCharacterMeeting(child);
        EXPECT_EQ(ch.relationWords[0], k.firstAfter) << k.first;
        EXPECT_EQ(ch.relationWords[1], k.countAfter) << k.count;
    }
}

} // namespace
