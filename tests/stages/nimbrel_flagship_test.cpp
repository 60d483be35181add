// The flagship's fight on the boss rail: its weak point, the time bonus and
// the end of the fight.
#include <algorithm>

#include "bosses/common/life_gauge.h"
#include "frontend/hud/counters.h"
#include "nimbrel_fixture.h"

namespace {

constexpr Vec3 kWeakPointAt = {0.0f, -324.0f, -1964.0f};

class NimbrelFlagshipTest : public NimbrelTest {
protected:
    void SetUp() override {
        NimbrelTest::SetUp();
        CurrentLevel = Level::NimbrelB;
        UseRail(NimbrelBossRail, kNimbrelBossRail);
        NimbrelStage.stageFrame = 15;
        NimbrelStage.chain = 1;
        NimbrelStage.stageMode = NimbrelMode::FlagshipFight;
        ship_ = CreateTask(kTaskWork, 5, NimbrelFlagshipMain);
        Frame();
        NimbrelStage.flagshipFlag = 1;
    }
    Task* Gauge() const {
        for (Task* c = ship_->firstChild; c; c = c->next)
            if (c->exec == BossLifeGaugeExec) return c;
        return nullptr;
    }
    Task* WeakPoint() const {
        for (Task* c = ship_->firstChild; c; c = c->next) {
            const CollisionInfo* ci = c->work ? c->work->collision : nullptr;
            if (ci && ci->entryCount == 1 && ci->entries[0].a == 70.0f) return c;
        }
        return nullptr;
    }
    // A shot where the weak point sits; it hits on its first move.
    void Shoot() {
        Task* s = CreateTask(kTaskWork, 1, NimbrelShotMain);
        s->work->position = kWeakPointAt;
    }
    bool Open() const { return Mode() == 3 || Mode() == 4 || Mode() == 8; }
    int8_t Mode() const { return ship_->work->mode; }
    // Shoots whenever the weak point can take a hit; passes until it is gone.
    int FightToTheEnd(int limit) {
        int n = 0;
        int lastShot = -100;
        while (NimbrelStage.flagshipFlag != -1 && n < limit) {
            if (Open() && BossHitPoints > 0.0f && n - lastShot > 22) {
                Shoot();
                lastShot = n;
            }
            Frame();
            ++n;
        }
        return n;
    }
    Task* ship_ = nullptr;
};

TEST_F(NimbrelFlagshipTest, TheFightOpensTheGaugeWhichFollowsTheShipsLifeAndDrainsAway) {
    EXPECT_EQ(Gauge(), nullptr) << "no gauge while the ship cruises";
    Frame();
    ASSERT_NE(Gauge(), nullptr) << "the fight opens with the gauge";
    EXPECT_EQ(BossMaxHitPoints, 6);
    EXPECT_FLOAT_EQ(BossHitPoints, 6.0f);
    // It fills up, then follows the life the weak point's hits lower.
    while (!Open()) Frame();
    Shoot();
    for (int i = 0; i < 5; ++i) Frame();
    ASSERT_FLOAT_EQ(BossHitPoints, 5.0f);
    float most = 0.0f;
    for (int i = 0; i < 600 && (most < 6.0f || BossGaugeShown > 5.0f); ++i) {
        Frame();
        most = std::max(most, BossGaugeShown);
    }
    EXPECT_FLOAT_EQ(most, 6.0f);
    EXPECT_FLOAT_EQ(BossGaugeShown, 5.0f);
    FightToTheEnd(3000);
    EXPECT_FLOAT_EQ(BossHitPoints, 0.0f);
    // Emptied, the gauge ends by itself.
    for (int i = 0; i < 6 * 60 + 2 && Gauge() != nullptr; ++i) Frame();
    EXPECT_EQ(Gauge(), nullptr);
}

TEST_F(NimbrelFlagshipTest, SixHitsInUnder1800FramesScoreTheChainAndTheBonus) {
    ASSERT_NE(WeakPoint(), nullptr);
    const int passes = FightToTheEnd(3000);
    EXPECT_EQ(NimbrelStage.flagshipFlag, -1);
    EXPECT_LT(passes, 3000);
    EXPECT_FLOAT_EQ(BossHitPoints, 0.0f);
    // 100 points a hit at chain 1..6, then +2000 for the quick kill.
    EXPECT_EQ(NimbrelStage.score, 100 * (1 + 2 + 3 + 4 + 5 + 6) + 2000);
    EXPECT_EQ(ResultPoints, static_cast<uint32_t>(NimbrelStage.score));
    EXPECT_EQ(WeakPoint(), nullptr);
}

TEST_F(NimbrelFlagshipTest, ClosedHatchAndTheHitFlashKeepShotsFromCounting) {
    while (Mode() != 9) Frame();
    Shoot();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FLOAT_EQ(BossHitPoints, 6.0f);
    while (!Open()) Frame();
    // Two shots a pass apart: the second lands inside the 20-frame flash.
    Shoot();
    Frame();
    Shoot();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FLOAT_EQ(BossHitPoints, 5.0f);
    EXPECT_EQ(NimbrelStage.score, 100);
}

TEST_F(NimbrelFlagshipTest, TimeOutDestroysItWithoutTheBonusAndTheFightStillEnds) {
    while (Mode() != 4) Frame();
    NimbrelStage.fightTimer = 5395;
    int passes = 0;
    while (NimbrelStage.flagshipFlag != -1 && passes < 2000) {
        Frame();
        ++passes;
    }
    EXPECT_EQ(NimbrelStage.flagshipFlag, -1);
    EXPECT_LT(passes, 2000);
    EXPECT_FLOAT_EQ(BossHitPoints, 0.0f);
    EXPECT_EQ(NimbrelStage.score, 0);
}

TEST_F(NimbrelFlagshipTest, AKillJustBeforeTheTimeoutSinksToTheEndPast5400) {
    while (Mode() != 3) Frame();
    BossHitPoints = 1.0f;  // the gauge opened the fight at six
    NimbrelStage.fightTimer = 5396;
    Shoot();
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_FLOAT_EQ(BossHitPoints, 0.0f);
    EXPECT_EQ(NimbrelStage.score, 100 + 500);
    // Sinking carries the fight timer past 5400; the ship must still finish.
    int n = 0;
    while (NimbrelStage.flagshipFlag != -1 && n < 2000) {
        Frame();
        ++n;
    }
    EXPECT_GT(NimbrelStage.fightTimer, 5400);
    EXPECT_EQ(NimbrelStage.flagshipFlag, -1);
    EXPECT_EQ(NimbrelStage.score, 600);
}

} // namespace
