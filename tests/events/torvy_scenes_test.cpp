// Torvy's scenes played through and skipped: where they leave him, what
// they free and what their lines show in each language.
#include <cmath>
#include <string>

#include "event_fixture.h"
#include "core/math/angles.h"
#include "events/scripts/event_index.h"
#include "core/draw/sprites.h"
#include "events/objects/effects/light_effects.h"
#include "events/scripts/torvy/ev0032.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_system.h"

namespace {

using evtest::BoundEventTest;

class TorvySceneTest : public BoundEventTest {
protected:
    void SetUp() override {
        BoundEventTest::SetUp();
        torvy = CreateTask(kTaskWork, 1, NullFunction);
        torvy->work->position = {-470.0f, 0.0f, 2020.0f};
        PlayerTasks[0] = torvy;
        PlayerTaskWorks[0] = torvy->work;
        baseline = LiveTaskCount();
    }

    // Plays the scene at `n`; with skipAt > 0 the skip button goes down on
    // that waited frame. Returns the frames waited.
    int Play(EventId event, const EventHeader* header, int skipAt) {
        StartScript(EventNumber(event), header);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 6000) {
            if (++waited == skipAt) Press(kSkipButton);
            Pass();
        }
        Passes(12);
        return waited;
    }

    // Plays it again and again with the press one waited frame later each
    // time, from `from`, until a press is taken (a press counts only while
    // the scene waits, not while its window animates); the frame taken.
    int PlaySkipped(EventId event, const EventHeader* header, int from, int full) {
        for (int k = from; k < from + 60; ++k) {
            torvy->work->position = {-470.0f, 0.0f, 2020.0f};
            if (Play(event, header, k) < full) return k;
        }
        return 0;
    }

    Task* torvy = nullptr;
    int baseline = 0;
};

TEST_F(TorvySceneTest, TheTalkInVellgroveLeavesTorvyAtTheEndOfHisWalkPlayedOrSkipped) {
    const int length = Play(EventId::TorvyAndZibexSetOff, &Ev0032Header, 0);
    ASSERT_LT(length, 6000);
    // Played, then skipped as soon as it can be, half-way and near the end.
    for (int from : {0, 61, length / 2, length - 40}) {
        SCOPED_TRACE(from);
        if (from) ASSERT_GT(PlaySkipped(EventId::TorvyAndZibexSetOff, &Ev0032Header, from, length), 0);
        EXPECT_FLOAT_EQ(torvy->work->position.x, kEv0032EndX);
        EXPECT_FLOAT_EQ(torvy->work->position.y, kEv0032EndY);
        EXPECT_FLOAT_EQ(torvy->work->position.z, kEv0032EndZ);
        EXPECT_EQ(torvy->work->rotation.y & 0xFFFF, PlayerYaw::FromHeading(Heading(kEv0032EndFacing)).Units() & 0xFFFF);
        EXPECT_EQ(EV_GetPlayer(kEv0032ZibexSlot), nullptr);
        EXPECT_EQ(Ev0032.gem.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

TEST_F(TorvySceneTest, ASkipBeforeTheSixtiethWaitedFrameIsDropped) {
    const int full = Play(EventId::TorvyAndZibexSetOff, &Ev0032Header, 0);
    EXPECT_EQ(Play(EventId::TorvyAndZibexSetOff, &Ev0032Header, 60), full);
    EXPECT_EQ(PlaySkipped(EventId::TorvyAndZibexSetOff, &Ev0032Header, 61, full), 61);
}

// The crash's puff emitter: countdown and interval set together, so a
// second of play gives 60 / period puffs, and 0 stops it at once.
TEST_F(TorvySceneTest, ThePuffEmitterPuffsOncePerPeriod) {
    InitSpritePool(SpritePool, kSpritePoolSize);
    CreateStageSpriteGroups();
    SpriteGroup* puffs = SpriteFxGroupEntries[kFxSpin].group;
    ASSERT_NE(puffs, nullptr);
    Task* emitter = EV_CreateSpinFxEmitter();
    ASSERT_NE(emitter, nullptr);
    Passes(7); // idle as made: no puff
    EXPECT_EQ(puffs->count, 0);
    for (const auto& [period, perSecond] : {std::pair{6, 10}, std::pair{3, 20}, std::pair{2, 30}, std::pair{1, 60},
                                            std::pair{0, 0}, std::pair{6, 10}}) {
        SCOPED_TRACE(period);
        SetSpinFxEmitterPeriod(emitter, period);
        const int32_t before = puffs->count;
        Passes(60); // the sprites are not stepped here, so none goes
        EXPECT_EQ(puffs->count - before, perSecond);
    }
    FreeTask(emitter);
    ResetSpritePool();
}

TEST(TorvyScenes, TheTalksLinesLeaveTheSplitLinesNullInSlotZero) {
    // Slot 0 joins lines 3-4, 6-7, 13-14 and 15-16: the second of each is
    // null there and shows nothing, so the window keeps the first.
    for (std::size_t k = 0; k < Ev0032Lines.kLines; ++k) {
        const bool split = k == 4 || k == 7 || k == 14 || k == 16;
        EXPECT_EQ(Ev0032Lines.slots[0][k] == nullptr, split) << k;
        for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
            ASSERT_NE(Ev0032Lines.slots[slot][k], nullptr) << slot << " " << k;
            EXPECT_EQ(Ev0032Lines.slots[slot][k][0], kCentredBlock);
        }
    }
    const uint32_t saved = TextLanguage;
    TextLanguage = 0;
    EXPECT_EQ(Ev0032Lines.Line(4), nullptr);
    TextLanguage = 1;
    EXPECT_NE(Ev0032Lines.Line(4), nullptr);
    TextLanguage = saved;
}

TEST(TorvyScenes, TheOpeningRowsSayWhatTheirScenesUse) {
    struct Case {
        EventId event;
        EventStart start;
        int level, act, voices, music;
        EventPlacing placing;
    } cases[] = {
        {EventId::TorvysPlaneComesDown, EventStart::StoryStep, 26, 3, 9, 25, EventPlacing::None},
        {EventId::ZibexFindsTorvyOnTheBeach, EventStart::LevelExit, 1, 1, 0, 94, EventPlacing::None},
        {EventId::TorvyAndZibexSetOff, EventStart::StoryStep, 26, 4, 13, 94, EventPlacing::PositionAndFacing},
    };
    for (const Case& c : cases) {
        const auto row = FindEventRow(c.event);
        ASSERT_TRUE(row) << EventNumber(c.event);
        EXPECT_EQ(row->story, EventStory::Torvy);
        EXPECT_EQ(row->start, c.start);
        EXPECT_EQ(row->level, c.level);
        EXPECT_EQ(row->act, c.act);
        EXPECT_EQ(row->VoiceCount(), c.voices);
        EXPECT_TRUE(row->StartsMusic(c.music));
        EXPECT_EQ(row->placing, c.placing);
    }
}

} // namespace
