// A creature's moods: a sad cycle wears SORROW down by 10 and ends below
// 10; the approach to the player ends at once, easing LONELY by 6000, when
// PLEASURE is already above 180; a meeting counted raises the meeting count
// and takes a third off the first relation word (kept even). Afraid of the
// player it runs off directly away from him; angry it charges him and
// threatens him once it reaches him. Made while Zibex, Torvy or Brakklod
// plays, it takes that character's affection pair back from its knowledge
// block's copy, which a change of affection keeps up to date.
#include <cmath>

#include "core/ids.h"
#include "core/math/game_math.h"
#include "creature_fixture.h"
#include "garden/creature/held.h"
#include "garden/creature/movement.h"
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

// The file's first record carries its own affection pair for each of the six
// garden characters and, in its knowledge block, another pair for 0-2.
constexpr int8_t kRecordAffection[kMopiCharacters] = {11, -12, 13, 14, -15, 16};
constexpr int8_t kMirrorAffection[kMopiMirroredCharacters] = {-70, 65, 90};
constexpr uint8_t kRecordRelation = 20, kMirrorRelation = 150;

void TwoAffectionPairs(MopiSaveFile& f) {
    MopiSaveRecord& r = f.records[0];
    for (int i = 0; i < kMopiCharacters; ++i) {
        r.characters[i].affection = kRecordAffection[i];
        r.characters[i].relation = static_cast<uint8_t>(kRecordRelation + i);
    }
    for (int i = 0; i < kMopiMirroredCharacters; ++i) {
        r.knowledge.mirrors[i].affection = kMirrorAffection[i];
        r.knowledge.mirrors[i].relation = static_cast<uint8_t>(kMirrorRelation + i);
    }
}

TEST_F(MoodsTest, MadeForTheFirstThreeCharactersItTakesBackTheMirroredAffection) {
    struct Case {
        uint16_t character;
        int index;  // its garden character index
    };
    for (const Case& k : {Case{Character::Zibex, 0}, Case{Character::Torvy, 1}, Case{Character::Brakklod, 2},
                          Case{Character::Ryn, 3}, Case{Character::Q702, 4}, Case{Character::Gub, 5}}) {
        SetCurrentCharacterOnly(k.character);
        EnterWith({{2, -1, {0, 0, 0}, 0}}, TwoAffectionPairs);
        ASSERT_EQ(Creatures().size(), 1u) << k.index;
        const MopiRecord* r = AL_GetMopiRecord(Creatures()[0]);
        for (int i = 0; i < kMopiCharacters; ++i) {
            const bool restored = i == k.index && i < kMopiMirroredCharacters;
            EXPECT_EQ(r->characters[i].affection, restored ? kMirrorAffection[i] : kRecordAffection[i])
                << "playing " << k.index << ", record " << i;
            EXPECT_EQ(r->characters[i].relation, restored ? kMirrorRelation + i : kRecordRelation + i)
                << "playing " << k.index << ", record " << i;
        }
        DestroyAllTasks();
        MopiMainEpilog();
    }
    SetCurrentCharacterOnly(Character::Zibex);
}

// Affection won in one visit is still there when the creature is made again
// from its slot: the change goes to the record and its mirror alike, and
// the mirror reaches the file at the knowledge block's bytes.
void CloseToZibex(MopiSaveFile& f) {
    f.records[0].characters[0].relation = 100;
    f.records[0].knowledge.mirrors[0].relation = 100;
}

TEST_F(MoodsTest, AffectionWonIsKeptWhenTheCreatureIsMadeAgainAndInTheFile) {
    EnterWith({{2, -1, {0, 0, 0}, 0}}, CloseToZibex);
    Task* child = Creatures().at(0);
    MopiSaveRecord* slot = &AL_GetSaveBuffer()->records[0];
    ASSERT_EQ(AL_GetMopiRecord(child), slot);
    AL_ChangeAffection(child, 30, 0);
    AL_ChangeAffection(child, -5, 0);
    // Kindness and calm at 0: the raise takes 10 + 10 off the relation; the
    // fall leaves it.
    EXPECT_EQ(slot->characters[0].affection, 25);
    EXPECT_EQ(slot->characters[0].relation, 80);
    const std::vector<uint8_t> bytes = CheckedImageBytes();
    const size_t mirror = 2072 + 364;  // the first record's copy of character 0's pair
    EXPECT_EQ(static_cast<int8_t>(bytes[mirror]), 25);
    EXPECT_EQ(bytes[mirror + 1], 80);
    FreeTask(child);
    Task* again = CreateMopi(slot, 0, nullptr, nullptr, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(AL_GetMopiRecord(again)->characters[0].affection, 25);
    EXPECT_EQ(AL_GetMopiRecord(again)->characters[0].relation, 80);
}

// A creature `distance` before the player, on his line of sight.
Task* BeforeThePlayer(float distance) {
    const TaskWork* p = PlayerTasks[0]->work;
    const Vec3 at{p->position.x + distance * kvCos(p->rotation.y), p->position.y + 1.0f,
                  p->position.z + distance * kvSin(p->rotation.y)};
    return CreateMopi(nullptr, 0, nullptr, &at, 0);
}

float FromPlayer(Task* c) { return std::sqrt(AL_GetPlayerDistanceSq(c, 0)); }

TEST_F(MoodsTest, AfraidItRunsOffDirectlyAwayFromThePlayerUntilFiftyAway) {
    EnterWith({});
    for (int n = 0; n < 30; ++n) Frame();
    Task* c = BeforeThePlayer(8.0f);
    ASSERT_NE(c, nullptr);
    for (int n = 0; n < 30; ++n) Frame();
    const float start = FromPlayer(c);
    AL_SetBehavior(c, AL_BehaviorFlee);
    Frame();
    // Its point lies 10 off, directly away from him (the ground there is the
    // garden's floor as under it).
    const Vec3 t = AL_GetMoveWork(c)->target;
    const Vec3& at = c->work->position;
    EXPECT_NEAR(std::hypot(t.x - at.x, t.z - at.z), 10.0f, 1.0f);
    EXPECT_LT(AngleAbsDiff(AL_YawToward(at, t), AL_GetPlayerYaw(c, 0) + 32768), 1024u);
    // A stumble now and then rests it a while before it runs on.
    int frames = 0;
    while ((AL_GetCurrentBehavior(c) == AL_BehaviorFlee || AL_GetCurrentBehavior(c) == AL_BehaviorFollowRest) &&
           frames < 3000) {
        Frame();
        ++frames;
    }
    EXPECT_LT(frames, 3000);
    EXPECT_GE(FromPlayer(c), 40.0f) << start;
}

TEST_F(MoodsTest, AngryItChargesThePlayerAndThreatensHimOnceWithinFive) {
    EnterWith({});
    for (int n = 0; n < 30; ++n) Frame();
    Task* c = BeforeThePlayer(8.0f);
    ASSERT_NE(c, nullptr);
    for (int n = 0; n < 5; ++n) Frame();
    ASSERT_LT(FromPlayer(c), 9.5f);
    // Facing 40 degrees aside of him (a turn further round would carry it
    // past 10 away as it turns, and it would sulk instead).
    c->work->rotation.y = AL_GetPlayerYaw(c, 0) + 7282;
    AL_SetEmotion(c, kEmotionAnger, 150);
    AL_SetBehavior(c, AL_BehaviorCharge);
    int frames = 0;
    while (AL_GetCurrentBehavior(c) == AL_BehaviorCharge && frames < 1000) {
        Frame();
        ++frames;
    }
    ASSERT_LT(frames, 1000);
    // Turned to him and came within 5: a threat, then the charge again.
    EXPECT_LT(AngleAbsDiff(c->work->rotation.y, AL_GetPlayerYaw(c, 0)), 2048u);
    EXPECT_LT(FromPlayer(c), 5.5f);
    const MopiBehavior now = AL_GetCurrentBehavior(c);
    EXPECT_TRUE(now == AL_BehaviorThreatA || now == AL_BehaviorThreatB || now == AL_BehaviorThreatC ||
                now == AL_BehaviorThreatD);
    const MopiWork* w = AL_GetMopiWork(c);
    ASSERT_GT(w->queueCount, 1);
    EXPECT_EQ(w->routines[w->queueIndex + 1], AL_BehaviorCharge);
    // ANGER eased by 10 as it reached him.
    EXPECT_LE(AL_GetEmotion(c, kEmotionAnger), 140);
}

} // namespace
