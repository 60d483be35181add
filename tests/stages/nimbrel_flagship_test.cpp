// The flagship's fight on the boss rail: its weak point, the time bonus and
// the end of the fight.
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
            if (Open() && NimbrelStage.flagshipLife > 0.0f && n - lastShot > 22) {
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

TEST_F(NimbrelFlagshipTest, SixHitsInUnder1800FramesScoreTheChainAndTheBonus) {
    ASSERT_NE(WeakPoint(), nullptr);
    const int passes = FightToTheEnd(3000);
    EXPECT_EQ(NimbrelStage.flagshipFlag, -1);
    EXPECT_LT(passes, 3000);
    EXPECT_FLOAT_EQ(NimbrelStage.flagshipLife, 0.0f);
    // 100 points a hit at chain 1..6, then +2000 for the quick kill.
    EXPECT_EQ(NimbrelStage.score, 100 * (1 + 2 + 3 + 4 + 5 + 6) + 2000);
    EXPECT_EQ(ResultPoints, static_cast<uint32_t>(NimbrelStage.score));
    EXPECT_EQ(WeakPoint(), nullptr);
}

TEST_F(NimbrelFlagshipTest, ClosedHatchAndTheHitFlashKeepShotsFromCounting) {
    while (Mode() != 9) Frame();
    Shoot();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FLOAT_EQ(NimbrelStage.flagshipLife, 6.0f);
    while (!Open()) Frame();
    // Two shots a pass apart: the second lands inside the 20-frame flash.
    Shoot();
    Frame();
    Shoot();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FLOAT_EQ(NimbrelStage.flagshipLife, 5.0f);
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
    EXPECT_FLOAT_EQ(NimbrelStage.flagshipLife, 0.0f);
    EXPECT_EQ(NimbrelStage.score, 0);
}

TEST_F(NimbrelFlagshipTest, AKillJustBeforeTheTimeoutSinksToTheEndPast5400) {
    NimbrelStage.flagshipLife = 1.0f;
    while (Mode() != 3) Frame();
    NimbrelStage.fightTimer = 5396;
    Shoot();
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_FLOAT_EQ(NimbrelStage.flagshipLife, 0.0f);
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
