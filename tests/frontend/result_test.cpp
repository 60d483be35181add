/*
 * Plays the result sequence of a cleared stage on a fresh game and checks what it leaves in the
 * globals and the save buffer. The task tests set score, rings, enemy bonus and time, create the
 * task and step it with RunResult, whose callback watches Result along the way. The rule tests
 * call the helpers for banking, record slots, bonus, missions and screen choice directly. A second
 * group reads the late-draw queue to see where the panel and its labels land. The inputs are
 * globals, so they must be set before the call that reads them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/flow/stage.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "frontend/progress/emblems.h"
#include "frontend/screens/result.h"
#include "frontend/screens/result_parts.h"
#include "core/draw/late_draw.h"
#include "core/load/texture_packs.h"
#include "platform/kv/texture_manager.h"
#include "host/gfx/recording_device.h"
#include "support/fresh_game.h"
#include "support/late_draw_fixture.h"
#include "frontend/menus/trial_select.h"
#include "result_fixture.h"

namespace {

using test_support::ReadI32;
using test_support::ResultTask;

// Zibex clears Tidemarl in 1:05.30 with 37 rings and 300 points of enemy
// bonus, none of his three emblems earned yet.
TEST_F(ResultTask, StageClearTalliesBanksRingsStoresRecordsAndLeaves) {
    Score = 1000;
    AddRings(37);
    AddEnemyBonus(300);
    SetTime(1, 5, 30);
    StageClear();
    // Zibex waits to land before the result; the test places the task itself.
    DestroyAllTasks();
    Task* t = CreateResultTask();
    ASSERT_NE(t, nullptr);

    // Below zero means "not seen yet": the callback keeps the first total shown in mode 10, and
    // later passes leave it alone.
    float totalOnScoreLine = -1.0f;
    uint32_t scoreShownMax = 0;
    const int32_t passes = RunResult(t, [&](int32_t) {
        if (Result.mode == 10 && totalOnScoreLine < 0.0f) totalOnScoreLine = Result.shownTotal;
        scoreShownMax = std::max(scoreShownMax, Result.scoreShown);
    });
    // The mission-2 emblem was missing: 10 seconds are added before the
    // time bonus, 5000 - 75 s x 10.
    const int32_t timeBonus = 5000 - 75 * 10;
    // 300 enemy bonus + 4250 time bonus + 370 for the rings = 4920. A ring is worth 10 points here
    // but only 1 when banked into Score.
    const int32_t total = 300 + timeBonus + 37 * 10;
    EXPECT_EQ(static_cast<int32_t>(ResultPoints), total);
    EXPECT_FLOAT_EQ(totalOnScoreLine, static_cast<float>(total));
    EXPECT_EQ(Score, 1037u);        // the rings are banked into the score
    EXPECT_EQ(scoreShownMax, 1037u); // and counted up on the score line
    EXPECT_EQ(LevelChangeKind, 1);
    EXPECT_EQ(GetRings(), 0);
    // The task slot may be free or already taken by another task, so a live task counts as a
    // failure only if it still runs the result code.
    EXPECT_FALSE(IsTaskLive(t) && t->exec == ResultTaskExec);
    // Zibex's first record slot: the score and the time (1:15.30).
    EXPECT_EQ(ReadI32(8), total);
    // The time is stored as three single bytes: minutes, seconds, frames. The 10 added seconds are
    // part of the record, so 1:05.30 is kept as 1:15.30.
    EXPECT_EQ(SaveBuffer.bytes[136], 1);
    EXPECT_EQ(SaveBuffer.bytes[137], 15);
    EXPECT_EQ(SaveBuffer.bytes[138], 30);
    EXPECT_FLOAT_EQ(Result.newRecord, 1.0f);
    // The most rings, and the trial select shows it in the rings row.
    int16_t rings = 0;
    // The ring record is a 16-bit value inside a byte array; copying its two bytes avoids reading
    // through a cast pointer.
    std::memcpy(&rings, SaveBuffer.bytes + 260, 2);
    EXPECT_EQ(rings, 37);
    TrialStageRecord shown{};
    ASSERT_TRUE(ReadTrialStageRecord(0, Level::Tidemarl, &shown));
    EXPECT_EQ(shown.rings, 37);
    // The highest open mission (2) is always cleared.
    EXPECT_EQ(TestEmblem(&SaveBuffer, Character::Zibex, Level::Tidemarl, 2), 1);
    // 37 rings fall short of the 50 that mission 1 asks of Zibex, so its emblem must stay unset.
    EXPECT_EQ(TestEmblem(&SaveBuffer, Character::Zibex, Level::Tidemarl, 1), 0);
    // 180 + 60 + 20 x 5 rows, the tally, the score line, the evaluation.
    EXPECT_GT(passes, 180 + 60 + 100 + 180);
}

TEST_F(ResultTask, HoldingConfirmSkipsTheTallyAndFinishesEarlier) {
    AddRings(10);
    AddEnemyBonus(5000);
    SetTime(0, 40, 0);
    // With all three emblems set beforehand both runs start from the same save. Otherwise the
    // first run would earn the mission-2 emblem and the second would start without that step.
    for (int m = 0; m < 3; ++m) SetEmblem(&SaveBuffer, Character::Zibex, Level::Tidemarl, m);
    Task* t = CreateResultTask();
    const int32_t normal = RunResult(t);
    const uint32_t points = ResultPoints;

    // The first run used up the rings and filled the counters, so both are cleared and the same
    // input is entered again. Score keeps what was banked; only ResultPoints is compared.
    ResetRingsAndCounter();
    ResetResultCounters();
    AddRings(10);
    AddEnemyBonus(5000);
    SetTime(0, 40, 0);
    t = CreateResultTask();
    int32_t tallyPasses = 0;
    const int32_t skipped = RunResult(t, [&](int32_t) {
        // Confirm is held only from mode 3 on, so the skip is tried on the sequence itself and not
        // on its opening modes. Mode 9 is the tally, which may then take one pass at most.
        GamePorts[0].held = Result.mode >= 3 ? 0x4u : 0u;
        if (Result.mode == 9) ++tallyPasses;
    });
    EXPECT_EQ(ResultPoints, points);
    EXPECT_LE(tallyPasses, 1);
    EXPECT_LT(skipped, normal);
    EXPECT_EQ(LevelChangeKind, 1);
}

TEST_F(ResultTask, RingsBankUpToTheScoreCapAndNotInJackorra) {
    struct Case {
        int level;
        uint32_t score;
        int16_t rings;
        uint32_t banked, after;
    };
    // The score stops at 9999999: from 9999990 only 9 of the 50 rings fit. Jackorra banks none, so
    // 100 stays 100, and the last case banks all 50 to give 150.
    for (const Case& c : {Case {Level::Tidemarl, 9999990, 50, 9, 9999999}, Case {Level::Jackorra, 100, 50, 0, 100},
                          Case {Level::Tidemarl, 100, 50, 50, 150}}) {
        CurrentLevel = static_cast<int16_t>(c.level);
        Score = c.score;
        // AddRings adds to what is there, so the rings of the previous case must go first.
        ResetRings();
        AddRings(c.rings);
        BankRingsIntoScore(nullptr);
        // Score takes the banked rings at once, while scoreShown stays at the old value and
        // ringsToBank holds the amount still to be counted up on screen.
        EXPECT_EQ(Result.scoreShown, c.score) << c.level;
        EXPECT_EQ(Result.ringsToBank, c.banked) << c.level;
        EXPECT_EQ(Score, c.after) << c.level;
    }
}

TEST_F(ResultTask, RecordIndexCountsTheLevelsOfEachCharacter) {
    struct Case {
        int character, level, index;
    };
    // The slots of one character follow those of the one before: Zibex ends at 9 and Torvy starts
    // at 10. Levels a character does not have take no slot, so Torvy's levels 2 and 9 are only
    // four slots apart.
    for (const Case& c : {Case {Character::Zibex, 1, 0}, Case {Character::Zibex, 10, 9}, Case {Character::Torvy, 2, 10},
                          Case {Character::Torvy, 9, 14}, Case {Character::Brakklod, 4, 15},
                          Case {Character::Ryn, 3, 20}, Case {Character::Q702, 1, 23}, Case {Character::Gub, 12, 31}})
        EXPECT_EQ(StageRecordIndex(c.character, c.level), c.index) << c.character << "/" << c.level;
}

TEST_F(ResultTask, TimeBonusAndMissionChecks) {
    struct Bonus {
        int character;
        uint8_t minutes, seconds;
        float bonus;
    };
    // Zibex gets the full 5000 below one minute, then loses 10 per second: 1:00 gives 5000 - 60 x
    // 10 = 4400, 8:20 is 500 s and gives 0, and 9:00 stays at 0 instead of going negative. Q702
    // gains 25 per second, 179 x 25 = 4475 at 2:59, up to 5000 from 3:00.
    for (const Bonus& b : {Bonus {Character::Zibex, 0, 59, 5000}, Bonus {Character::Zibex, 1, 0, 4400},
                           Bonus {Character::Zibex, 8, 20, 0}, Bonus {Character::Zibex, 9, 0, 0},
                           Bonus {Character::Q702, 2, 59, 179 * 25}, Bonus {Character::Q702, 3, 0, 5000}}) {
        // GetTimeBonus takes no arguments; it works from the current character and the game clock.
        SetCurrentCharacterOnly(static_cast<uint16_t>(b.character));
        SetTime(b.minutes, b.seconds, 0);
        EXPECT_FLOAT_EQ(GetTimeBonus(), b.bonus) << b.character << " " << int(b.minutes) << ":" << int(b.seconds);
    }
    struct Mission {
        int mission, character, level;
        uint32_t frames;
        int32_t cleared;
    };
    // The limits are checked one frame to each side, at 60 frames per second. Zibex must stay
    // under 7200 frames (2:00), Brakklod may still use frame 3600 (1:00), and Q702 has to last
    // beyond 10800 (3:00). Mission 3 does not exist and counts as not cleared.
    for (const Mission& m : {Mission {0, Character::Zibex, 1, 7199, 1}, Mission {0, Character::Zibex, 1, 7200, 0},
                             Mission {0, Character::Brakklod, 4, 3600, 1}, Mission {0, Character::Brakklod, 4, 3601, 0},
                             Mission {0, Character::Q702, 1, 10801, 1}, Mission {0, Character::Q702, 1, 10800, 0},
                             Mission {0, Character::Ryn, 12, 23400, 1}, Mission {0, Character::Torvy, 2, 99999, 1},
                             Mission {2, Character::Ryn, 3, 99999, 1}, Mission {3, Character::Zibex, 1, 0, 0}}) {
        // Splits the frame count into clock fields: 7199 becomes 1:59.59, and 99999 becomes
        // 27:46.39.
        SetTime(static_cast<uint8_t>(m.frames / 3600), static_cast<uint8_t>(m.frames / 60 % 60),
                static_cast<uint8_t>(m.frames % 60));
        EXPECT_EQ(CheckStageMission(m.mission, m.character, m.level), m.cleared)
            << m.mission << " " << m.character << " " << m.frames;
    }
    // Brakklod's second mission: no hint of the guide orb taken.
    StageHintUseCount = 0;
    EXPECT_EQ(CheckStageMission(1, Character::Brakklod, 4), 1);
    StageHintUseCount = 3; // three times the orb gave its hint
    EXPECT_EQ(CheckStageMission(1, Character::Brakklod, 4), 0);
    // The hint count is a global, so it goes back to 0 before the ring checks.
    StageHintUseCount = 0;
    ResetRings();
    AddRings(50);
    EXPECT_EQ(CheckStageMission(1, Character::Zibex, 1), 1);
    ResetRings();
    AddRings(49);
    EXPECT_EQ(CheckStageMission(1, Character::Zibex, 1), 0);
    // Mini-games: mission 1 always, mission 0 by the level's points.
    ResultPoints = 8999;
    // The same 8999 points clear mission 0 in NimbrelA and HammerGame but not in NimbrelB and
    // Dunmarro, so the limit belongs to the level. Ryn in Dunmarro is the exception to mission 1
    // being given.
    EXPECT_EQ(CheckMiniGameMission(Level::NimbrelA, 1, Character::Zibex), 1);
    EXPECT_EQ(CheckMiniGameMission(Level::NimbrelA, 0, Character::Zibex), 1);
    EXPECT_EQ(CheckMiniGameMission(Level::NimbrelB, 0, Character::Zibex), 0);
    EXPECT_EQ(CheckMiniGameMission(Level::HammerGame, 0, Character::Zibex), 1);
    EXPECT_EQ(CheckMiniGameMission(Level::Dunmarro, 0, Character::Zibex), 0);
    EXPECT_EQ(CheckMiniGameMission(Level::Dunmarro, 1, Character::Ryn), 0);
}

TEST_F(ResultTask, ScreenChosenByLevelActAndMode) {
    struct Case {
        GameModeId mode;
        int level, act;
        ResultScreen screen;
    };
    // Level 15 appears twice with the same act: a trial gives the boss screen, a story stage the
    // action screen, so the level alone does not decide.
    for (const Case& c : {Case {GameModeId::StoryStage, 0, 0, ResultScreen::Mole},
                          Case {GameModeId::StoryStage, 1, 2, ResultScreen::Action},
                          Case {GameModeId::Trial, 15, 0, ResultScreen::Boss},
                          Case {GameModeId::StoryStage, 15, 0, ResultScreen::Action},
                          Case {GameModeId::Trial, 18, 1, ResultScreen::Boss},
                          Case {GameModeId::Trial, 35, 3, ResultScreen::Cart},
                          Case {GameModeId::Trial, 37, 0, ResultScreen::Shoot},
                          Case {GameModeId::Trial, 38, 0, ResultScreen::Board}}) {
        GameMode = c.mode;
        EXPECT_EQ(ChooseResultScreen(c.level, c.act), c.screen) << c.level << "/" << c.act;
    }
}

} // namespace

namespace panels {

// A plain copy of one queued sprite, so a test can search and erase its list without touching the
// queue. The depth comes from the queue entry, the texture, width and origin from the sprite's
// frame, the rest from the sprite.
struct Queued {
    int32_t texture;
    float x, y, scaleX, scaleY, depth;
    int32_t angle;
    int32_t width, originX;
};

// Every screen sprite queued so far, in the queue's order.
std::vector<Queued> QueuedPictures() {
    std::vector<Queued> out;
    // Walks the buckets in rising order and each bucket's list from its head. Entries that hold no
    // sprite are left out.
    for (int32_t b = 0; b < kLateBucketCount; ++b)
        for (const LateDrawEntry* e = LateBucketFirst(b); e; e = e->next)
            if (const Sprite* s = LateEntrySprite(e)) {
                // The low 15 bits are the frame number; anything above them must be masked off
                // before it is used as an index.
                const SpriteFrame& f = s->frames[e->countOrFrame & 0x7FFF];
                out.push_back({f.texture, s->position.x, s->position.y, s->scaleX, s->scaleY, e->depth, s->angle,
                               f.width, f.originX});
            }
    return out;
}

// The result pictures over a stage: queued to be drawn after it, never
// drawn at once at the panel's depth, where the stage hides them.
class ResultPictures : public test_support::LateDrawFixture {
protected:
    void SetUp() override {
        LateDrawFixture::SetUp();
        texture.width = 32;
        texture.height = 16;
        // All entries share one 32 x 16 texture, so a picture centred on its place has originX 16.
        for (auto& e : entries) e = {"score", 0, &texture};
        saved = result_parts::ScoreBackTexlist;
        // The list points into this fixture's own array, so TearDown has to put the saved list
        // back before the fixture goes away. It counts four entries, which makes index 3 the last
        // valid one.
        result_parts::ScoreBackTexlist = {entries, 4};
    }
    void TearDown() override {
        result_parts::ScoreBackTexlist = saved;
        LateDrawFixture::TearDown();
    }
    ManagedTexture texture{};
    TexListEntry entries[7];
    TexList saved{};
};

TEST_F(ResultPictures, PanelIsQueuedAsNinePartsAroundItsCentre) {
    DrawResultPanel(320.0f, 240.0f, 10.0f, 7.0f);
    EXPECT_TRUE(dev.callsOf(host::gfx::CallKind::DrawPrimitiveUP).empty()); // nothing drawn before the queue
    auto q = QueuedPictures();
    ASSERT_EQ(q.size(), 9u);
    // W = (10 + 1) x 16 = 176, H = (7 + 1) x 16 = 128.
    struct Want {
        int32_t texture;
        float x, y, scaleX, scaleY;
        int32_t angle;
    };
    // The corners lie W and H from the centre: 320 ± 176 gives 144 and 496, 240 ± 128 gives 112
    // and 368. One corner and one edge picture serve all sides, turned by quarter turns of 0x4000.
    // The side edges are turned too, so their length of 7 is still in scaleX.
    const Want want[] = {
        {0, 320, 240, 40, 28, 0},                                          // the middle, scaled (4w, 4h)
        {1, 496, 368, 1, 1, 0},      {1, 144, 368, 1, 1, 0x4000},          // corners: right-bottom, left-bottom,
        {1, 144, 112, 1, 1, 0x8000}, {1, 496, 112, 1, 1, 0xC000},          // left-top, right-top
        {2, 320, 368, 10, 1, 0},     {2, 144, 240, 7, 1, 0x4000},          // edges: bottom, left,
        {2, 320, 112, 10, 1, 0x8000}, {2, 496, 240, 7, 1, 0xC000},         // top, right
    };
    for (const Want& w : want) {
        const auto it = std::find_if(q.begin(), q.end(), [&](const Queued& e) {
            return e.texture == w.texture && e.x == w.x && e.y == w.y && e.angle == w.angle;
        });
        // Must stop the test here: the checks below read through the iterator.
        ASSERT_NE(it, q.end()) << w.texture << " at " << w.x << ", " << w.y;
        EXPECT_FLOAT_EQ(it->scaleX, w.scaleX);
        EXPECT_FLOAT_EQ(it->scaleY, w.scaleY);
        EXPECT_FLOAT_EQ(it->depth, result_parts::kPanelDepth);
        EXPECT_EQ(it->originX, 16); // centred on its place
        // A matched part is removed so that it cannot serve a second row; nine rows against nine
        // parts then leave none over.
        q.erase(it);
    }

    // Drawn with the queue, inside the depth range.
    FlushLateDraw();
    const auto draws = dev.callsOf(host::gfx::CallKind::DrawPrimitiveUP);
    ASSERT_EQ(draws.size(), 9u);
    for (const auto& d : draws) {
        float z;
        // z is the third float of the vertex, 8 bytes in. Only the first vertex of each draw is
        // looked at.
        std::memcpy(&z, d.vertices.data() + 8, 4);
        EXPECT_GE(z, 0.0f);
        EXPECT_LE(z, 1.0f);
    }

    // Nothing on a pass that is not drawn.
    InitLateDraw();
    // A nonzero count marks a logic pass without drawing. It is a global and has to return to 0
    // for the tests that follow.
    LogicPassesLeft = 1;
    DrawResultPanel(320.0f, 240.0f, 10.0f, 7.0f);
    EXPECT_TRUE(QueuedPictures().empty());
    LogicPassesLeft = 0;
}

TEST_F(ResultPictures, LabelsSitOverThePanelByTheirTopLeftCorner) {
    // A height of 0 still queues all nine parts, so the label is the tenth entry.
    DrawResultPanel(320.0f, 240.0f, 15.0f, 0.0f);
    result_parts::DrawLabel(&result_parts::ScoreBackTexlist, 3, 96.0f, 384.0f);
    const auto q = QueuedPictures();
    ASSERT_EQ(q.size(), 10u);
    const Queued& label = q.back(); // drawn last: over the panel
    EXPECT_EQ(label.texture, 3);
    EXPECT_FLOAT_EQ(label.x, 96.0f);
    EXPECT_FLOAT_EQ(label.y, 384.0f);
    // Origin 0 puts the given point at the label's top left corner, unlike the panel parts, which
    // are centred.
    EXPECT_EQ(label.originX, 0);
    EXPECT_EQ(label.width, 32);
    EXPECT_GT(label.depth, result_parts::kPanelDepth);

    // A list not loaded queues nothing.
    InitLateDraw();
    TexList empty{};
    result_parts::DrawLabel(&empty, 0, 96.0f, 384.0f);
    EXPECT_TRUE(QueuedPictures().empty());
}

} // namespace panels
