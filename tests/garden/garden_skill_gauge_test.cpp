// The skill gauge: one at a time, it closes by itself 300 frames after it
// is told to keep, walks its pips up to the record's (a level-up at the
// eleventh pip, with the level-up jingle at most once in 240 frames), and
// goes with the creature it shows.
#include <vector>

#include "core/math/game_math.h"
#include "creature_fixture.h"
#include "garden/creature/skill_gauge.h"
#include "platform/sound/music.h"

namespace {

class SkillGaugeTest : public CreatureTest {
protected:
    // The gauge follows a creature the camera sees (one out of view takes
    // its gauge with it): the first creature, 15 before the player, kept
    // standing there.
    Task* InView(float ahead = 15.0f) {
        Task* c = Creatures().at(0);
        const TaskWork* p = PlayerTasks[0]->work;
        c->work->position = {p->position.x + ahead * kvCos(p->rotation.y), p->position.y + 1.0f,
                             p->position.z + ahead * kvSin(p->rotation.y)};
        AL_SetBehavior(c, CountingRoutine);
        Frame();
        return c;
    }
};

TEST_F(SkillGaugeTest, OpeningForAnotherCreatureClosesTheFirstOnesPanel) {
    EnterWith({{2, -1, {0, 0, 0}, 0}, {5, -1, {0, 0, 0}, 0.5f}});
    const std::vector<Task*> c = Creatures();
    ASSERT_EQ(c.size(), 2u);
    AL_OpenSkillGaugeInGarden(c[0]);
    Task* first = AL_GetSkillGauge();
    ASSERT_NE(first, nullptr);
    for (int n = 0; n < 30; ++n) Frame();
    EXPECT_EQ(AL_GetSkillGaugeWork(first)->state, kGaugeShown);
    EXPECT_FLOAT_EQ(AL_GetSkillGaugeWork(first)->alpha, 1.0f);
    AL_OpenSkillGaugeInGarden(c[1]);
    Task* second = AL_GetSkillGauge();
    ASSERT_NE(second, first);
    EXPECT_EQ(AL_GetSkillGaugeWork(first)->state, kGaugeFadingOut);
    EXPECT_EQ(AL_GetSkillGaugeWork(second)->creature, c[1]);
    // Closing for the first creature leaves the second one's panel.
    AL_CloseSkillGauge(c[0]);
    EXPECT_EQ(AL_GetSkillGauge(), second);
    // The first fades and shrinks away and frees itself.
    for (int n = 0; n < 30; ++n) Frame();
    EXPECT_FALSE(IsTaskLive(first) && first->exec == AL_SkillGaugeExec);
    EXPECT_EQ(AL_GetSkillGauge(), second);
}

// The camera trails the player: a creature before him stays in view and
// keeps its gauge; one far behind him (behind the camera) loses it once
// the gauge has been shown 100 frames.
TEST_F(SkillGaugeTest, AGaugeStaysWhileItsCreatureIsInViewAndClosesOnceItIsBehindTheCamera) {
    for (const float ahead : {15.0f, -80.0f}) {
        SCOPED_TRACE(ahead);
        EnterWith({{2, -1, {0, 0, 0}, 0}});
        Task* child = InView(ahead);
        AL_OpenSkillGaugeInGarden(child);
        Task* gauge = AL_GetSkillGauge();
        for (int n = 0; n < 200; ++n) Frame();
        ASSERT_NE(gauge, nullptr);
        // A closed gauge is no longer the current one (and soon frees itself).
        EXPECT_EQ(AL_GetSkillGauge() == gauge, ahead > 0.0f);
        DestroyAllTasks();
        MopiMainEpilog();
    }
}

TEST_F(SkillGaugeTest, AKeptGaugeClosesByItselfAfterThreeHundredFrames) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* child = InView();
    AL_OpenSkillGaugeInGarden(child);
    Task* gauge = AL_GetSkillGauge();
    for (int n = 0; n < 30; ++n) Frame();
    AL_KeepSkillGauge(child);
    int frames = 0;
    while (AL_GetSkillGaugeWork(gauge)->state != kGaugeFadingOut && frames < 400) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 301);
    EXPECT_EQ(AL_GetSkillGauge(), nullptr);
}

TEST_F(SkillGaugeTest, TwoLevelsGainedShowTwoLevelUpsElevenAdvancesApartWithOneJingle) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* child = InView();
    MopiRecord* r = AL_GetMopiRecord(child);
    r->statLevel[1] = 3;
    r->statProgress[1] = 14;   // one pip
    AL_OpenSkillGaugeInGarden(child);
    Task* gauge = AL_GetSkillGauge();
    SkillGaugeWork* g = AL_GetSkillGaugeWork(gauge);
    ASSERT_EQ(g->rows[1].pips, 1);
    // Two levels and some progress (26 gives three pips) since it opened.
    r->statLevel[1] = 5;
    r->statProgress[1] = 26;
    std::vector<int> levelUps;
    int jingles = 0;
    for (int frame = 0; frame < 1000; ++frame) {
        const uint8_t level = g->rows[1].level;
        RequestedTrack = 0;
        Frame();
        if (RequestedTrack == 112) ++jingles;
        if (g->rows[1].level != level) levelUps.push_back(frame);
    }
    ASSERT_EQ(levelUps.size(), 2u);
    // From 1 pip: ten advances to the level-up, the first 60 frames after
    // the change is seen, 20 apart after that; the next one eleven later.
    EXPECT_EQ(levelUps[1] - levelUps[0], 11 * 20);
    EXPECT_EQ(jingles, 1);
    EXPECT_EQ(g->rows[1].level, 5);
    EXPECT_EQ(g->rows[1].popupLevel, 5);
    // At the record's level the shown pips only ever step down: the meter
    // shows the record's three as its second count.
    EXPECT_EQ(g->rows[1].pips, 0);
}

TEST_F(SkillGaugeTest, ACreatureThatGoesTakesItsGaugeWithIt) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* child = Creatures().at(0);
    AL_OpenSkillGaugeInGarden(child);
    Task* gauge = AL_GetSkillGauge();
    AL_CloseSkillGauge(child);   // fading: it still reads the record
    FreeTask(child);
    Frame();
    Frame();
    EXPECT_FALSE(IsTaskLive(gauge) && gauge->exec == AL_SkillGaugeExec);
}

} // namespace
