// The Coilrax fight, started from level 22's level task on the panels, sea
// and machine the program builds: the panel queries, the spline, the attack
// choice, the cockpit strikes down to the defeat, the crawl, the pods, the
// flashes, the segments, the camera and the opening scene's hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "bosses/common/life_gauge.h"
#include "bosses/machines/coilrax/coilrax.h"
#include "bosses/machines/coilrax/coilrax_event.h"
#include "bosses/machines/coilrax/coilrax_opening_scene.h"
#include "core/thread.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "events/message_boxes.h"
#include "platform/kv/matrix_stack.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "player_fixture.h"

namespace {

constexpr Vec3 kPlayerStart{260.0f, 0.0f, -60.0f};

class CoilraxFightTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartBossTest(Level::Coilrax, 0, Character::Zibex);
        BindCoilraxStageData();
        ResetCollisionLists();
        StageRetryCount = 0;
        CoilraxHeadTask = nullptr;
    }
    void TearDown() override {
        FreeStrike();
        EndBossTest();
        CoilraxHeadTask = nullptr;
    }
    static Task* Head() { return CoilraxHeadTask; }
    static CoilraxWork& HeadWork() { return *CoilraxWorkOf(Head()); }
    static std::vector<Task*> TasksOf(TaskFunc exec, int list) {
        std::vector<Task*> out;
        for (Task* t = TaskListHeads[list]; t != nullptr; t = t->next)
            if (t->exec == exec) out.push_back(t);
        return out;
    }
    // One pass as the stage runs it: the tasks, camera mode 57 once the
    // opening has installed it, and the collision check.
    void Pass() {
        RunBossPass();
        if (Head() != nullptr && (Head()->work->mode > kCoilraxIntro || Head()->work->subMode >= 3))
            CoilraxCameraFunc();
        RunCollisionChecks();
    }
    int PassesUntil(int mode, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (Head() != nullptr && Head()->work->mode == mode) return i;
            Pass();
        }
        return limit;
    }
    TaskWork* player = nullptr;
    void StartFight() {
        player = AddTestPlayer(kPlayerStart);
        CreateLevelTask();
        ASSERT_NE(LevelTask, nullptr);
        for (int i = 0; i < 10 && Head() == nullptr; ++i) Pass();
        ASSERT_NE(Head(), nullptr) << "the level task builds the machine once the opening scene is over";
        ASSERT_LT(PassesUntil(kCoilraxPass, 2000), 2000) << "the opening ends in the first attack";
    }
    // A strike that follows a cockpit while one is out.
    Task* strike = nullptr;
    Task* struck = nullptr;
    void FreeStrike() {
        if (strike != nullptr) FreeTask(strike);
        strike = struck = nullptr;
    }
    void StrikeCockpits() {
        std::vector<Task*> cockpits = TasksOf(CoilraxCockpitExec, 2);
        for (Task* t : TasksOf(CoilraxCrawlCockpitExec, 2)) cockpits.push_back(t);
        Task* target = cockpits.empty() ? nullptr : cockpits.front();
        if (target != struck) FreeStrike();
        if (target != nullptr && strike == nullptr && target->work->mode == 1) {
            strike = StrikeBoss(target);
            struck = target;
        }
    }
};

// ---- panels ----

TEST_F(CoilraxFightTest, PanelLookupKeepsItsBoundsAndTruncatesTowardZero) {
    StartFight();
    struct Case {
        float x, z;
        int32_t found;
        int32_t row, column;
    };
    // Column k covers z = -480 + 120k to -360 + 120k; the truncation puts
    // -600 < z < -480 in column 0 too. Rows: -320 < x < -200 and 200 < x < 320.
    const Case cases[] = {
        {260.0f, -60.0f, 1, 1, 3},   {-260.0f, 470.0f, 1, 0, 7},  {201.0f, -479.0f, 1, 1, 0},
        {319.0f, 0.0f, 1, 1, 4},     {-590.0f + 850.0f, -590.0f, 1, 1, 0}, {260.0f, -599.0f, 1, 1, 0},
        {200.0f, 0.0f, 0, -1, -1},   {320.0f, 0.0f, 0, -1, -1},   {-200.0f, 0.0f, 0, -1, -1},
        {-320.0f, 0.0f, 0, -1, -1},  {260.0f, 480.0f, 0, -1, -1}, {260.0f, -600.0f, 0, -1, -1},
        {0.0f, 0.0f, 0, -1, -1},
    };
    for (const Case& c : cases) {
        CoilraxLastPanelRow = CoilraxLastPanelColumn = -1;
        EXPECT_EQ(IsCoilraxPanelAt(c.x, c.z), c.found) << c.x << ", " << c.z;
        if (c.found) {
            EXPECT_EQ(CoilraxLastPanelRow, c.row) << c.x << ", " << c.z;
            EXPECT_EQ(CoilraxLastPanelColumn, c.column) << c.x << ", " << c.z;
        }
    }
}

TEST_F(CoilraxFightTest, BrokenPanelsFallInPiecesAndLeaveTheMiddleToTheRest) {
    StartFight();
    EXPECT_EQ(FindCoilraxPanelMidZ(260.0f), (-480.0f + 420.0f) / 2) << "from the first panel's start to the last's middle";
    // Break the right-hand walkway's first two and last panel.
    for (float z : {-420.0f, -300.0f, 420.0f}) BreakCoilraxPanelAt(260.0f, z);
    EXPECT_EQ(FindCoilraxPanelMidZ(260.0f), (-240.0f + 300.0f) / 2) << "from the first standing to the last";
    BreakCoilraxPanelAt(260.0f, -420.0f); // a second request for a broken one does nothing
    Pass();
    Pass();
    EXPECT_EQ(TasksOf(CoilraxPanelDebrisExec, 3).size(), 12u) << "four pieces per broken panel";
    for (int k = 0; k < 8; ++k) BreakCoilraxPanelAt(260.0f, -420.0f + 120.0f * k);
    EXPECT_EQ(FindCoilraxPanelMidZ(260.0f), kCoilraxNoPanel) << "no panel left on the side";
    EXPECT_NE(FindCoilraxPanelMidZ(-260.0f), kCoilraxNoPanel);
    for (int i = 0; i < 400; ++i) Pass();
    EXPECT_TRUE(TasksOf(CoilraxPanelDebrisExec, 3).empty()) << "the pieces end below -200";
}

// A piece takes the angles of its node's matrix: a matrix built from known
// turns gives them back.
TEST_F(CoilraxFightTest, ADebrisPieceTakesTheAnglesOfItsNodeMatrix) {
    const int32_t turns[][3] = {{0, 0, 0}, {0x1000, 0, 0}, {0, 0x0800, 0}, {0, 0, 0x0C00}, {0x0400, 0x0600, 0x0200}};
    for (const auto& t : turns) {
        Matrix m;
        kvLoadIdentity(&m);
        kvRotateZ(&m, t[2]);
        kvRotateY(&m, t[1]);
        kvRotateX(&m, t[0]);
        int32_t angles[3];
        CoilraxMatrixAngles(m, angles);
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(angles[a], t[a], 24) << "axis " << a << " of " << t[0] << ", " << t[1] << ", " << t[2];
    }
}

// ---- motion ----

// An independent natural cubic spline over chord-length knots: second
// derivatives from the tridiagonal system by Gaussian elimination.
Vec3 ReferenceSpline(const std::vector<Vec3>& p, float t) {
    const size_t n = p.size();
    std::vector<double> k(n, 0.0);
    for (size_t i = 1; i < n; ++i)
        k[i] = k[i - 1] + std::sqrt(std::pow(p[i].x - p[i - 1].x, 2.0) + std::pow(p[i].y - p[i - 1].y, 2.0) +
                                    std::pow(p[i].z - p[i - 1].z, 2.0));
    for (size_t i = 1; i < n; ++i) k[i] /= k[n - 1];
    auto axis = [&](auto get) {
        std::vector<double> a(n, 0.0), b(n, 1.0), c(n, 0.0), d(n, 0.0), m(n, 0.0);
        for (size_t i = 1; i + 1 < n; ++i) {
            const double h0 = k[i] - k[i - 1], h1 = k[i + 1] - k[i];
            a[i] = h0;
            b[i] = 2.0 * (h0 + h1);
            c[i] = h1;
            d[i] = 6.0 * ((get(p[i + 1]) - get(p[i])) / h1 - (get(p[i]) - get(p[i - 1])) / h0);
        }
        for (size_t i = 1; i < n; ++i) {
            const double f = a[i] / b[i - 1];
            b[i] -= f * c[i - 1];
            d[i] -= f * d[i - 1];
        }
        m[n - 1] = d[n - 1] / b[n - 1];
        for (size_t i = n - 1; i-- > 0;) m[i] = (d[i] - c[i] * m[i + 1]) / b[i];
        size_t i = 0;
        while (i + 2 < n && k[i + 1] <= t) ++i;
        const double h = k[i + 1] - k[i], u = k[i + 1] - t, v = t - k[i];
        return m[i] * u * u * u / (6 * h) + m[i + 1] * v * v * v / (6 * h) + (get(p[i]) / h - m[i] * h / 6) * u +
               (get(p[i + 1]) / h - m[i + 1] * h / 6) * v;
    };
    return {static_cast<float>(axis([](const Vec3& q) { return static_cast<double>(q.x); })),
            static_cast<float>(axis([](const Vec3& q) { return static_cast<double>(q.y); })),
            static_cast<float>(axis([](const Vec3& q) { return static_cast<double>(q.z); }))};
}

TEST_F(CoilraxFightTest, TheSplineMatchesAnIndependentNaturalCubicSpline) {
    const std::vector<std::vector<Vec3>> paths = {
        {{0, 100, 0}, {0, 200, 100}, {0, 300, 0}, {0, 200, -100}, {0, -300, 0}},           // the opening
        {{100, 40, 50}, {80, 40, 50}, {0, 50, 50}, {-20, 60, 50}, {-90, 90, 50}},         // the blast
        {{260, -400, 840}, {260, 0, 600}, {260, 0, 480}, {260, 0, -480}, {260, 0, -600}, {260, -400, -840}},
    };
    for (const auto& path : paths) {
        CoilraxSpline s{};
        s.count = static_cast<int32_t>(path.size());
        for (size_t i = 0; i < path.size(); ++i) {
            s.x[i] = path[i].x;
            s.y[i] = path[i].y;
            s.z[i] = path[i].z;
        }
        InitCoilraxSpline(&s);
        EXPECT_EQ(s.knots[0], 0.0f);
        EXPECT_FLOAT_EQ(s.knots[path.size() - 1], 1.0f);
        for (float t = 0.0f; t <= 1.0f; t += 0.05f) {
            Vec3 got, want = ReferenceSpline(path, t);
            EvalCoilraxSpline(&s, t, &got);
            EXPECT_NEAR(got.x, want.x, 0.05f) << "t " << t;
            EXPECT_NEAR(got.y, want.y, 0.05f) << "t " << t;
            EXPECT_NEAR(got.z, want.z, 0.05f) << "t " << t;
        }
        Vec3 end;
        EvalCoilraxSpline(&s, 1.0f, &end);
        EXPECT_NEAR(end.y, path.back().y, 0.01f) << "t = 1 is the last point";
    }
}

// MoveTowardGoal turns the head toward a goal in each quadrant: its yaw
// ends at atan2(dx, dz) and its step carries it closer.
TEST_F(CoilraxFightTest, MoveTowardGoalTurnsTowardAGoalInEachQuadrant) {
    const Vec3 goals[] = {{300, 0, 400}, {-300, 0, 400}, {300, 0, -400}, {-300, 0, -400}, {0, -500, 1}};
    for (const Vec3& g : goals) {
        TaskWork tw{};
        CoilraxWork w{};
        for (int i = 0; i < 200; ++i) MoveTowardGoal(&tw, &w, &g, 1024, 0.001f);
        const int32_t yaw = static_cast<int32_t>(std::atan2(g.x, g.z) * 65536.0 / 6.283185307179586) & 0xFFFF;
        const int32_t diff = static_cast<int16_t>(static_cast<uint16_t>((tw.rotation.y & 0xFFFF) - yaw));
        if (g.x != 0.0f) EXPECT_LE(std::abs(diff), 2) << g.x << ", " << g.z;
        // Its moves now lead toward the goal.
        const float before = std::hypot(g.x - tw.position.x, g.y - tw.position.y, g.z - tw.position.z);
        MoveTowardGoal(&tw, &w, &g, 1024, 5.0f);
        const float after = std::hypot(g.x - tw.position.x, g.y - tw.position.y, g.z - tw.position.z);
        EXPECT_NEAR(before - after, 5.0f, 0.05f) << g.x << ", " << g.z;
    }
}

// ---- the fight ----

// The attacks run by phase: 2, 5 in phase 0; the phase moves on once per
// finished string after cockpit damage. Seven cockpit strikes beat the
// machine; the seventh switches the head to its defeat in the same pass,
// and the defeat ends in the stage clear.
TEST_F(CoilraxFightTest, SevenCockpitStrikesBeatItThroughThePhases) {
    StartFight();
    EXPECT_EQ(BossHitPoints, 7.0f);
    EXPECT_EQ(BossMaxHitPoints, 7);
    std::vector<int> modes{Head()->work->mode};
    std::vector<int> phaseAtHit;
    int defeatedAt = -1, lastPoints = 7;
    for (int i = 0; i < 60000 && Head() != nullptr; ++i) {
        StrikeCockpits();
        Pass();
        if (Head() == nullptr) break;
        const int mode = Head()->work->mode;
        if (mode != modes.back()) modes.push_back(mode);
        if (CoilraxHitPoints != lastPoints) {
            EXPECT_EQ(CoilraxHitPoints, lastPoints - 1) << "one point per strike";
            lastPoints = CoilraxHitPoints;
            phaseAtHit.push_back(HeadWork().attackPhase);
            modes.push_back(-1);
            if (CoilraxHitPoints == 0) {
                EXPECT_EQ(mode, kCoilraxDefeat) << "the seventh strike starts the defeat in its pass";
                defeatedAt = i;
                FreeStrike();
                break;
            }
        }
    }
    ASSERT_GE(defeatedAt, 0) << "not beaten; modes " << ::testing::PrintToString(modes);
    // Phases 0-3 end in the blast, so one strike each; from phase 4 on the
    // cockpit comes out in the crawl. However many strikes fall in one
    // string, the phase moves on once at its end: phase 5's circle comes
    // once, and moves the phase on by itself.
    ASSERT_EQ(phaseAtHit.size(), 7u);
    EXPECT_EQ(std::vector<int>(phaseAtHit.begin(), phaseAtHit.begin() + 4), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(std::is_sorted(phaseAtHit.begin(), phaseAtHit.end())) << ::testing::PrintToString(phaseAtHit);
    for (size_t k = 4; k < phaseAtHit.size(); ++k) EXPECT_TRUE(phaseAtHit[k] == 4 || phaseAtHit[k] >= 6) << k;
    EXPECT_EQ(std::count(modes.begin(), modes.end(), kCoilraxCircle), 1) << ::testing::PrintToString(modes);
    EXPECT_EQ(std::vector<int>(modes.begin(), modes.begin() + 2), (std::vector<int>{kCoilraxPass, kCoilraxBeam}));
    EXPECT_NE(std::find(modes.begin(), modes.end(), kCoilraxCircle), modes.end()) << "phase 5 circles";
    EXPECT_NE(std::find(modes.begin(), modes.end(), kCoilraxCrawl), modes.end());
    int passes = 0;
    while (Head() != nullptr && passes < 3000) {
        Pass();
        ++passes;
        if (Head() != nullptr && Head()->work->subMode == 14) break;
    }
    ASSERT_NE(Head(), nullptr);
    EXPECT_EQ(Head()->work->subMode, 14) << "the defeat ends in the stage clear";
    EXPECT_TRUE(HeadWork().flags & kCoilraxFinalFlash);
    EXPECT_EQ(TasksOf(CoilraxExplosionExec, 2).size(), 3u);
}

// A hit on the head's own spheres takes no point: it only shortens the
// mouth's open time to 10 and starts the after-hit pause.
TEST_F(CoilraxFightTest, AHeadSphereHitOnlyShortensTheOpenTime) {
    StartFight();
    ASSERT_EQ(CoilraxOpenTime, 240);
    // The head's own hit mark, as the collision leaves it.
    Head()->work->flags |= 0x04;
    Pass();
    EXPECT_FALSE(Head()->work->flags & 0x04) << "taken";
    EXPECT_EQ(CoilraxHitPoints, 7);
    EXPECT_EQ(CoilraxOpenTime, 10);
    EXPECT_GT(CoilraxHitPause, 0);
    EXPECT_EQ(CoilraxPhaseAdvance, 0) << "no damage, no phase";
}

// The blast's cockpit knocks its striker back: a little while the head still
// sits beside the walkway charging, and hard, back across the pit, once it
// has swum out over the pit to gather its energy (the charge flag gone).
TEST_F(CoilraxFightTest, TheBlastCockpitThrowsItsStrikerBackAcrossThePitOnceTheHeadSwimsOut) {
    for (bool swumOut : {false, true}) {
        SetUp();
        StartFight();
        ASSERT_LT(PassesUntil(kCoilraxBeam, 4000), 4000);
        int passes = 0;
        for (; passes < 3000; ++passes) {
            const std::vector<Task*> out = TasksOf(CoilraxCockpitExec, 2);
            if (!out.empty() && out.front()->work->mode == 1 && (!swumOut || !(HeadWork().flags & kCoilraxBeamCharge)))
                break;
            Pass();
        }
        ASSERT_LT(passes, 3000) << (swumOut ? "the head swims out with the cockpit" : "the cockpit comes out");
        const float side = CoilraxBoltSide;
        for (int i = 0; i < 10 && CoilraxHitPoints == 7; ++i) {
            StrikeCockpits();
            Pass();
        }
        ASSERT_EQ(CoilraxHitPoints, 6);
        const Vec3& v = PlayerMotion(PlayerMotionWorks[0])->velocity;
        EXPECT_EQ(v.x, swumOut ? -7.5f * side : 4.0f * side) << (swumOut ? "swum out" : "beside the walkway");
        EXPECT_EQ(v.y, swumOut ? 8.0f : 2.0f);
        TearDown();
    }
}

// In the crawl the pods deploy as spinning platforms; the crawl along the
// player's walkway stops at the first missing panel ahead, far from the
// player.
TEST_F(CoilraxFightTest, TheCrawlCarriesAPodRiderAndStopsAtAMissingPanel) {
    StartFight();
    // Phases 0-3 first: strike the cockpit of each blast.
    while (HeadWork().attackPhase < 4 && CoilraxHitPoints > 3) {
        StrikeCockpits();
        Pass();
    }
    FreeStrike();
    ASSERT_LT(PassesUntil(kCoilraxPeek, 20000), 20000);
    ASSERT_LT(PassesUntil(kCoilraxCrawl, 3000), 3000);
    for (int i = 0; i < 600 && Head()->work->subMode < 7; ++i) Pass();
    ASSERT_EQ(Head()->work->subMode, 7) << "both pods deployed, the cockpit out";
    // A player standing on a deployed pod's platform rides its spin: carried
    // round it and turned by minus the spin, and the head knows.
    std::vector<Task*> platforms;
    for (Task* pod : CoilraxPodTasks)
        for (Task* c = pod->firstChild; c != nullptr; c = c->next)
            if (c->exec == CoilraxPodPlatformExec) platforms.push_back(c);
    ASSERT_EQ(platforms.size(), 2u);
    // Either pod: the other pod's platform, run after the rider's, leaves
    // the mark alone.
    for (Task* platform : platforms) {
        const Vec3 saved = player->position;
        const int32_t spin = CoilraxWorkOf(platform->parent)->spinSpeed;
        EXPECT_EQ(std::abs(spin), 1024) << "a pod spins at full speed once deployed";
        Pass(); // the platform takes the pod's place
        const Vec3 centre = platform->work->position;
        player->position = {centre.x + 20.0f, centre.y + 10.0f, centre.z};
        player->rotation.y = 0x2000;
        platform->work->flags |= 0x10; // the collision's mark of a player on top
        const Vec3 before = player->position;
        RunBossPass();
        EXPECT_EQ(player->rotation.y, (0x2000 - spin) & 0xFFFF);
        // Round the platform where it stands this pass (a swooping pod moves).
        const Vec3& at = platform->work->position;
        const double ax = before.x - at.x, az = before.z - at.z;
        const double bx = player->position.x - at.x, bz = player->position.z - at.z;
        EXPECT_NEAR(std::hypot(bx, bz), std::hypot(ax, az), 0.01) << "carried round at its distance";
        const double turned = std::atan2(ax * bz - az * bx, ax * bx + az * bz); // from the old offset to the new
        EXPECT_NEAR(-turned, 2.0 * 3.141592653589793 * spin / 65536.0, 0.01) << "turned by the spin";
        EXPECT_TRUE(HeadWork().flags & kCoilraxPlayerOnPod);
        RunBossPass();
        EXPECT_FALSE(HeadWork().flags & kCoilraxPlayerOnPod) << "off again once the mark is gone";
        player->position = saved;
    }
    const float startZ = Head()->work->position.z;
    const float dir = startZ <= player->position.z ? 1.0f : -1.0f;
    // Break the panel two ahead of the head.
    const float gapZ = startZ + dir * 250.0f;
    BreakCoilraxPanelAt(Head()->work->position.x, gapZ);
    float stoppedAt = 0.0f;
    for (int i = 0; i < 3000; ++i) {
        Pass();
        if (Head()->work->mode != kCoilraxCrawl) break;
        if (Head()->work->subMode >= 12) {
            stoppedAt = Head()->work->position.z;
            break;
        }
    }
    ASSERT_NE(stoppedAt, 0.0f) << "the crawl went on";
    EXPECT_EQ(IsCoilraxPanelAt(Head()->work->position.x, stoppedAt + dir * 120.0f), 0);
    EXPECT_LT(std::fabs(stoppedAt - gapZ), 250.0f);
    EXPECT_GT(std::fabs(stoppedAt - player->position.z), 150.0f) << "far from the player";
}

// ---- parts ----

// Only the spiked segments bounce the player, once per 60 passes each.
TEST_F(CoilraxFightTest, OnlySpikedSegmentsBounceAndEachOncePerSixtyPasses) {
    StartFight();
    std::set<int> registered;
    for (int i = 0; i < kCoilraxSegments; ++i) {
        Task* t = CoilraxSegmentTasks[i];
        ASSERT_NE(t, nullptr);
        const bool spiked = i == 2 || i == 5 || i == 8 || i == 11;
        EXPECT_EQ((t->work->spareByteB & kCoilraxSpiked) != 0, spiked) << i;
        EXPECT_EQ(t->work->collision->kind, spiked ? 2 : 4) << i;
    }
    // A touch on every segment: only the four spiked ones answer.
    std::vector<Task*> strikes;
    for (Task* t : CoilraxSegmentTasks) strikes.push_back(StrikeBoss(t));
    Pass();
    Pass();
    int cooling = 0;
    for (int i = 0; i < kCoilraxSegments; ++i) {
        const CoilraxWork* w = CoilraxWorkOf(CoilraxSegmentTasks[i]);
        if (w->cooldown > 0) {
            ++cooling;
            EXPECT_EQ(CoilraxSegmentTasks[i]->work->collision->kind, 4) << "harmless while cooling";
        }
    }
    EXPECT_EQ(cooling, 4);
    const int first = CoilraxWorkOf(CoilraxSegmentTasks[2])->cooldown;
    for (int i = 0; i < 30; ++i) Pass();
    EXPECT_EQ(CoilraxWorkOf(CoilraxSegmentTasks[2])->cooldown, first - 30) << "no second bounce inside 60 passes";
    for (Task* s : strikes) FreeTask(s);
}

// A bolt aims where the player will be ten passes on while his run keeps him
// on the panels, else where he stands; one whose mark has no panel under it
// is gone at once, and the sweep's bolts land no farther than 300 along the
// pit from where they leave. The bolt lands its fifteenth pass after it
// leaves, so a runner is five passes' way past its mark.
TEST_F(CoilraxFightTest, BoltsLeadARunnerOnThePanelsAndVanishOverThePit) {
    StartFight();
    struct Case {
        int kind;
        Vec3 from, player, velocity;
        bool fires;
        Vec3 mark;
    };
    const Case cases[] = {
        // Running along the walkway: led ten passes.
        {0, {100.0f, 60.0f, 0.0f}, {260.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, true, {260.0f, 15.0f, 20.0f}},
        {1, {60.0f, 80.0f, 0.0f}, {-250.0f, 0.0f, 100.0f}, {0.0f, 0.0f, -3.0f}, true, {-250.0f, 15.0f, 70.0f}},
        // Twenty passes on he would be off the inner edge: aimed where he is.
        {0, {100.0f, 60.0f, 0.0f}, {260.0f, 0.0f, 0.0f}, {-3.0f, 0.0f, 0.0f}, true, {260.0f, 15.0f, 0.0f}},
        // ... or past the walkway's end.
        {0, {100.0f, 60.0f, 0.0f}, {260.0f, 0.0f, 470.0f}, {0.0f, 0.0f, 1.0f}, true, {260.0f, 15.0f, 470.0f}},
        // Over the pit: no panel under the mark.
        {0, {100.0f, 60.0f, 0.0f}, {150.0f, 40.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, {}},
        // The sweep's bolt: no lead, the mark kept within 300 of its start.
        {2, {260.0f, 70.0f, -100.0f}, {260.0f, 0.0f, 420.0f}, {0.0f, 0.0f, 2.0f}, true, {260.0f, 15.0f, 200.0f}},
    };
    for (const Case& c : cases) {
        player->position = c.player;
        PlayerMotion(PlayerMotionWorks[0])->velocity = c.velocity;
        Task* bolt = CreateCoilraxBolt(c.kind, &c.from);
        ASSERT_NE(bolt, nullptr);
        CoilraxBoltExec(bolt);
        const std::vector<Task*> live = TasksOf(CoilraxBoltExec, 2);
        const bool fired = std::find(live.begin(), live.end(), bolt) != live.end();
        ASSERT_EQ(fired, c.fires) << "kind " << c.kind << " at " << c.player.x << " " << c.player.z;
        if (!fired) continue;
        const CoilraxWork* w = CoilraxWorkOf(bolt);
        EXPECT_NEAR(w->goal.x, c.mark.x, 1e-3f) << c.kind;
        EXPECT_NEAR(w->goal.y, c.mark.y, 1e-3f) << c.kind;
        EXPECT_NEAR(w->goal.z, c.mark.z, 1e-3f) << c.kind;
        // Its tip reaches the mark on its fifteenth pass, where it turns.
        for (int i = 0; i < 15; ++i) CoilraxBoltExec(bolt);
        EXPECT_NEAR(w->point.x, c.mark.x, 1e-2f);
        EXPECT_NEAR(w->point.z, c.mark.z, 1e-2f);
        FreeTask(bolt);
    }
}

// A second hit flash ends at once while one runs, without touching the light.
TEST_F(CoilraxFightTest, ASecondHitFlashEndsAtOnceWhileOneRuns) {
    StartFight();
    Task* first = CreateCoilraxEffect(CoilraxHitFlashExec, {0, 0, 0});
    Pass();
    ASSERT_EQ(CoilraxFlashBusy, 1);
    Task* second = CreateCoilraxEffect(CoilraxHitFlashExec, {0, 0, 0});
    Pass();
    EXPECT_TRUE(second->exec == nullptr || second->exec == DestroyTask) << "the second ended";
    EXPECT_EQ(first->exec, CoilraxHitFlashExec);
    EXPECT_EQ(CoilraxFlashBusy, 1) << "the first still holds the light";
    for (int i = 0; i < 40; ++i) Pass();
    EXPECT_EQ(CoilraxFlashBusy, 0) << "released when the strength runs out";
}

// ---- the camera ----

TEST_F(CoilraxFightTest, AFallenPlayerSwitchesTheCameraToItsOwnRoutineAndBack) {
    StartFight();
    Pass();
    EXPECT_EQ(CoilraxCameraMode, kCoilraxPass);
    player->position.y = -50.0f;
    CoilraxCameraFunc();
    EXPECT_EQ(CoilraxCameraMode, 11);
    EXPECT_EQ(CoilraxCameraState, 1) << "the routine restarted";
    EXPECT_GE(CameraData.position.y, -100.0f);
    player->position.y = -49.0f;
    CoilraxCameraFunc();
    EXPECT_EQ(CoilraxCameraMode, kCoilraxPass);
}

// The eye comes round to the player's outer side from his far side too:
// pushed out to the goal's distance there, it stood exactly opposite its
// goal and never arrived, and the pass attack waited for it for ever.
TEST_F(CoilraxFightTest, TheEyeArrivesFromThePlayersFarSide) {
    StartFight();
    ASSERT_EQ(Head()->work->mode, kCoilraxPass);
    ResetCoilraxCamera();
    const Vec3 p = player->position;
    CameraData.position = {p.x - 80.0f, p.y + 120.0f, p.z}; // where the blast's high eye leaves it
    ResetCoilraxCamera();
    CoilraxCameraReady = 0;
    int passes = 0;
    for (; passes < 300 && !CoilraxCameraReady; ++passes) CoilraxCameraFunc();
    EXPECT_TRUE(CoilraxCameraReady) << "after " << passes << " passes the eye is at " << CameraData.position.x;
    EXPECT_GT(CameraData.position.x, p.x) << "outside the walkway";
}

// Each hint is its own one-page list in every language.
TEST_F(CoilraxFightTest, EachHintShowsOnlyItsOwnPage) {
    for (int hint = 0; hint < 5; ++hint)
        for (uint32_t language = 0; language < 5; ++language) {
            const HintPage* pages = CoilraxHintList(hint, language);
            ASSERT_NE(pages[0].text, nullptr);
            EXPECT_EQ(pages[1].text, nullptr) << "hint " << hint << " runs on";
            EXPECT_EQ(pages[0].frames, hint == 3 ? 300 : 120);
            if (hint > 0) EXPECT_STRNE(pages[0].text, CoilraxHintList(hint - 1, language)[0].text);
            // Each language shows its own text: none is another's.
            for (uint32_t other = 0; other < language; ++other)
                EXPECT_STRNE(pages[0].text, CoilraxHintList(hint, other)[0].text)
                    << "hint " << hint << " languages " << other << " and " << language;
        }
    EXPECT_STREQ(CoilraxHintList(2, 1)[0].text, "\x07" "Aim for the cockpit!") << "the English slot";
}

TEST_F(CoilraxFightTest, TheShakeAddsItsTableOnePassEachAndEndsBeforeItsZero) {
    StartFight();
    std::vector<float> offsets;
    // A still camera: the player and the head stand, the eye settles.
    ResetCoilraxCamera();
    player->position = kPlayerStart;
    for (int i = 0; i < 100; ++i) CoilraxCameraFunc(); // settle
    const float rest = CameraData.position.y;
    RequestCoilraxCameraShake();
    for (int i = 0; i < 30; ++i) {
        CoilraxCameraFunc();
        offsets.push_back(std::round(CameraData.position.y - rest));
    }
    const std::vector<float> table = {10, 10, -10, -10, 10, 10, -9, -9, 9, 9, -8, -8, 7,
                                      7,  -6, -6,  5,   5,   -4, -4, 3,  3,  -2, -2, 1, 1};
    EXPECT_EQ(std::vector<float>(offsets.begin(), offsets.begin() + 26), table);
    EXPECT_EQ(offsets[26], 0.0f) << "ended before the table's 0";
}

// ---- the opening scene's hooks ----

// Called in the scene's order, the hooks open the mouth, bring the cockpit
// out and back, close the mouth and lead the head away; the clean-up's
// second FreeAll meets nothing.
TEST_F(CoilraxFightTest, TheSceneHooksRunInTheirOrderAndFreeAllTwice) {
    player = AddTestPlayer(kPlayerStart);
    CoilraxEventStart(-65.99f, 120.0f, -0.467f, -16383);
    ASSERT_NE(CoilraxHeadTask, nullptr);
    Task* head = CoilraxHeadTask;
    Pass();
    EXPECT_EQ(head->work->rotation.y, -16383);
    EXPECT_EQ(head->work->mode, 1);
    CoilraxEventSetMode();
    CoilraxEventSetFlag();
    for (int i = 0; i < 200 && !(CoilraxEventFlags & kCoilraxEventMouthOpen); ++i) Pass();
    ASSERT_NE(CoilraxEventCockpit, nullptr) << "the open mouth made the cockpit";
    for (int i = 0; i < 100; ++i) Pass();
    EXPECT_EQ(CoilraxEventCockpit->work->mode, 4) << "out and swinging";
    CoilraxEventSetFlag2();
    for (int i = 0; i < 5; ++i) Pass();
    CoilraxEventSetMode3();
    for (int i = 0; i < 200 && CoilraxEventCockpit != nullptr; ++i) Pass();
    EXPECT_EQ(CoilraxEventCockpit, nullptr) << "back in and gone once the mouth closed";
    CoilraxEventSetMode4();
    const Vec3 start = head->work->position;
    for (int i = 0; i < 320; ++i) Pass();
    EXPECT_NEAR(head->work->position.y - start.y, 500.0f, 1.0f) << "at the leave path's last point";
    CoilraxEventFreeAll();
    EXPECT_EQ(CoilraxHeadTask, nullptr);
    for (Task* t : CoilraxSegmentTasks) EXPECT_EQ(t, nullptr);
    CoilraxEventFreeAll();
    Pass();
    EXPECT_TRUE(TasksOf(CoilraxSegmentExec, 1).empty());
    EXPECT_TRUE(TasksOf(CoilraxEventHeadExec, 1).empty());
}

// The opening scene, put at its number as the scene's module puts it: the
// fight's level task plays it before it builds the machine, and the scene
// builds the scene machine far below, opens it on the figure, closes it,
// flies it off and frees it, then drops the player into the arena, where
// the fight's own machine is built.
TEST_F(CoilraxFightTest, TheOpeningSceneCallsItsHooksInTurnBeforeTheFightIsBuilt) {
    const EventHeader* saved = EventTable[kCoilraxOpeningEvent];
    EventTable[kCoilraxOpeningEvent] = &CoilraxOpeningSceneHeader;
    EventSeenFlags[kCoilraxOpeningEvent] = 0;
    ResetThreadList();
    ResetEventState();
    const auto scenePass = [this] {
        ThreadYield();
        Pass();
    };
    player = AddTestPlayer(kPlayerStart);
    CreateLevelTask();
    ASSERT_NE(LevelTask, nullptr);
    Task* sceneHead = nullptr;
    bool cockpitSeen = false, flewUp = false;
    float headStartY = 0.0f;
    int passes = 0;
    for (; passes < 4000 && EV_IsThreadActive() + (passes < 5) > 0; ++passes) {
        scenePass();
        if (sceneHead == nullptr && CoilraxHeadTask != nullptr) {
            sceneHead = CoilraxHeadTask;
            headStartY = sceneHead->work->position.y;
        }
        if (CoilraxEventCockpit != nullptr) cockpitSeen = true;
        if (sceneHead != nullptr && CoilraxHeadTask == sceneHead && sceneHead->work->position.y > headStartY + 100.0f)
            flewUp = true;
    }
    ASSERT_NE(sceneHead, nullptr) << "the scene built its machine";
    EXPECT_NEAR(headStartY, kCoilraxOpeningMachineY, 1.0f) << "far below the arena";
    EXPECT_TRUE(cockpitSeen) << "the open mouth showed the figure";
    EXPECT_TRUE(flewUp) << "the machine rose away";
    EXPECT_EQ(CoilraxEventCockpit, nullptr);
    EXPECT_TRUE(TasksOf(CoilraxEventHeadExec, 1).empty()) << "the scene's machine is freed";
    EXPECT_EQ(GetEventSeenFlag(kCoilraxOpeningEvent), 1);
    EXPECT_FLOAT_EQ(player->position.x, 260.0f) << "dropped into the arena";
    ASSERT_LT(PassesUntil(kCoilraxPass, 3000), 3000) << "then the fight's machine is built and attacks";
    EXPECT_GT(Head()->work->position.y, -1000.0f);
    KillAllThreads();
    ResetThreadList();
    EventTable[kCoilraxOpeningEvent] = saved;
}

} // namespace
