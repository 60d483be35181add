// The sixth water fight, started as a stage start starts level 18, on the
// body and assists the program builds: the opening, the attack choices, the
// suction's cone, the frozen shell, the bombs, the circling legs, the leap
// home and the frog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/murko/form6/murko6.h"
#include "bosses/murko/form6/murko6_level.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/small_work_block.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "core/bind/land_records.h"
#include "core/draw/scene_state.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"
#include "player_fixture.h"
#include "support/startup_drawing.h"

namespace {

int32_t Bearing(float x, float z) { return static_cast<int32_t>(std::atan2(z, x) * 65536.0f / 6.2831855f); }
const Vec3 kCentre{0.0f, 744.0f, -385.0f};

class Murko6FightTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartBossTest(Level::Murko6, 0, Character::Zibex);
        BindMurko6StageData();
        StageRetryCount = 0;
        CameraData.position = {0.0f, 800.0f, -235.0f};
    }
    void TearDown() override { EndBossTest(); }
    static TaskWork* Boss() { return Murko6Boss != nullptr ? Murko6Boss->work : nullptr; }
    Murko6BodyWork* Work() const { return Murko6Work(Murko6Boss); }
    void Pass() { RunBossPass(); }
    int PassesUntil(int action, int limit) { return RunBossPassesUntil(Boss, action, limit); }
    // The level task as the stage start makes it, then the opening to the
    // first walk.
    TaskWork* StartToWalk() {
        CreateLevelTask();
        EXPECT_NE(LevelTask, nullptr);
        Pass();
        EXPECT_LT(PassesUntil(kMurko6Walk, 3000), 3000);
        return Boss();
    }
    // The walking boss held at the centre while the player stands 120 away
    // on `bearing`, until it has turned to him.
    void FaceBearing(TaskWork* player, int32_t bearing) {
        TaskWork* boss = Boss();
        for (int i = 0; i < 300; ++i) {
            boss->position = kCentre;
            player->position = {boss->position.x + kvCos(bearing) * 120.0f, 747.0f,
                                boss->position.z + kvSin(bearing) * 120.0f};
            Work()->body.idleTimer = 500;
            Pass();
        }
    }
    // Where `point` lies from the boss: its horizontal reach, its bearing and
    // its height over the boss's feet.
    struct Offset {
        float reach;
        int32_t bearing;
        float height;
    };
    static Offset OffsetFromBoss(const Vec3& point) {
        const TaskWork* boss = Boss();
        const float dx = point.x - boss->position.x, dz = point.z - boss->position.z;
        return {std::hypot(dx, dz), Bearing(dx, dz), point.y - boss->position.y};
    }
};

TEST_F(Murko6FightTest, OpeningBringsEachCharactersHelpersThenWalks) {
    struct Row {
        int character;
        bool villain, ring, frog;
    };
    for (const Row& row : {Row{Character::Zibex, true, false, false}, Row{Character::Brakklod, false, true, false},
                           Row{Character::Gub, false, false, true}}) {
        SCOPED_TRACE(row.character);
        TearDown();
        SetUp();
        CurrentCharacter = row.character;
        CurrentAct = row.character == Character::Brakklod ? 1 : 0;
        AddTestPlayer({0.0f, 747.0f, -235.0f});
        CreateLevelTask();
        Pass();
        ASSERT_NE(Boss(), nullptr);
        EXPECT_EQ(CurrentBossWork, Boss());
        for (int i = 0; i < 10 && MurkoIntroPending; ++i) Pass();
        ASSERT_EQ(MurkoIntroPending, 0) << "the opening ran";
        EXPECT_EQ(Boss()->mode, kMurko6Start);
        EXPECT_EQ(Murko6Fight.villain != nullptr, row.villain);
        EXPECT_EQ(Murko6Fight.ring != nullptr, row.ring);
        EXPECT_EQ(Murko6Fight.frog != nullptr, row.frog);
        EXPECT_EQ(Murko6Fight.leash != nullptr, true);
        EXPECT_GT(PassesUntil(kMurko6Walk, 600), 100) << "the orbit turns its quarter first";
        EXPECT_EQ(Boss()->mode, kMurko6Walk);
        EXPECT_EQ(BossHitPoints, 4.0f);
        EXPECT_EQ(Murko6Chance, 1);
    }
}

// The first choice with the chance set is the suction: always at 3-5 hit
// points, below 0.65 at 1-2; after it, the band's table.
TEST_F(Murko6FightTest, FirstAttackIsTheSuctionThenByDistance) {
    AddTestPlayer({0.0f, 747.0f, -235.0f});
    ASSERT_NE(StartToWalk(), nullptr);
    for (int hp = 1; hp <= 5; ++hp)
        for (int i = 0; i < 100; ++i) {
            const float r = static_cast<float>(i) / 100.0f;
            Murko6Chance = 1;
            BossNextAction = kMurko6Walk;
            ChooseMurko6AttackFor(hp, 2, r);
            const bool suction = hp >= 3 || r < 0.65f;
            EXPECT_EQ(BossNextAction, suction ? kMurko6Suction : kMurko6Walk) << hp << " " << r;
            EXPECT_EQ(Murko6Chance, 0);
        }
    struct Band {
        int band;
        float roarBelow, leapBelow;
    };
    for (const Band& b : {Band{0, 0.7f, 0.8f}, Band{1, 0.0f, 0.7f}, Band{2, 0.0f, 0.3f}}) {
        for (int i = 0; i < 100; ++i) {
            const float r = static_cast<float>(i) / 100.0f;
            Murko6Chance = 0;
            BossNextAction = kMurko6Walk;
            ChooseMurko6AttackFor(4, b.band, r);
            const int want = r < b.roarBelow ? kMurko6Roar : r < b.leapBelow ? kMurko6LeapToCentre : kMurko6Slam;
            EXPECT_EQ(BossNextAction, want) << "band " << b.band << " r " << r;
            EXPECT_EQ(BossFollowUpAction, want == kMurko6LeapToCentre ? kMurko6Collapse : kMurko6Walk);
            EXPECT_EQ(Murko6Chance, 1) << "the suction follows";
        }
    }
    // Gub's: near, the roar above 0.8, the lunge above 0.3, else circling;
    // far, the slams above 0.8, else circling.
    EXPECT_EQ(ChooseMurko6AttackGubFor(99.0f, 0.81f), kMurko6Roar);
    EXPECT_EQ(ChooseMurko6AttackGubFor(99.0f, 0.5f), kMurko6Lunge);
    EXPECT_EQ(ChooseMurko6AttackGubFor(99.0f, 0.3f), kMurko6Circle);
    EXPECT_EQ(ChooseMurko6AttackGubFor(100.0f, 0.81f), kMurko6Slam);
    EXPECT_EQ(ChooseMurko6AttackGubFor(100.0f, 0.5f), kMurko6Circle);
}

TEST_F(Murko6FightTest, WanderedTooFarLeapsBackToTheCentreAtOnce) {
    TaskWork* player = AddTestPlayer({0.0f, 747.0f, -235.0f});
    TaskWork* boss = StartToWalk();
    ASSERT_NE(boss, nullptr);
    Work()->body.idleTimer = 500;
    for (float d : {209.0f, 210.0f}) {
        boss->position = {kCentre.x + d, 744.0f, kCentre.z};
        player->position = {kCentre.x + d + 40.0f, 747.0f, kCentre.z};
        BossNextAction = kMurko6Walk;
        Pass();
        EXPECT_EQ(BossNextAction == kMurko6LeapToCentre, d >= 210.0f) << d;
    }
    EXPECT_GT(Work()->body.idleTimer, 400) << "without waiting for the idle timer";
    EXPECT_EQ(BossFollowUpAction, kMurko6Walk);
    // The leap lands at the centre, 147 passes of flight away.
    ASSERT_LT(PassesUntil(kMurko6LeapToCentre, 5), 5);
    const Vec3 from = boss->position;
    ASSERT_LT(PassesUntil(kMurko6Walk, 400), 400);
    const float dx = boss->position.x - kCentre.x, dz = boss->position.z - kCentre.z;
    EXPECT_LT(std::sqrt(dx * dx + dz * dz), 0.1f * std::fabs(from.x - kCentre.x)) << "from " << from.x;
    EXPECT_NEAR(boss->position.y, 744.0f, 0.01f);
}

// The mouth is on the side the boss faces: walking at a player at any
// bearing, and collapsed too, with the frog's place low in front under it;
// the suction's cone starts there.
TEST_F(Murko6FightTest, TheMouthIsOnTheSideTheBossFaces) {
    TaskWork* player = AddTestPlayer({0.0f, 747.0f, -235.0f});
    TaskWork* boss = StartToWalk();
    ASSERT_NE(boss, nullptr);
    auto check = [](const Offset& at, int32_t facing, float reach, float height, const char* what) {
        EXPECT_NEAR(at.reach, reach, 3.0f) << what << " facing " << facing;
        EXPECT_LT(AngleAbsDiff(at.bearing, facing), 1000) << what << " facing " << facing << " is at " << at.bearing;
        EXPECT_NEAR(at.height, height, 3.0f) << what << " facing " << facing;
    };
    for (int32_t bearing : {0, 0x2000, 0x4000, 0x8000, -0x4000, -0x6000}) {
        FaceBearing(player, bearing);
        check(OffsetFromBoss(Murko6MouthPoint()), bearing, 28.0f, 25.0f, "the mouth");
    }
    // Collapsed, in its shock field: the low mouth, still in front.
    RequestBossAction(kMurko6Collapse);
    BossFollowUpAction = kMurko6Walk;
    for (int i = 0; i < 400 && !(Work()->body.flagsB & kMurko6Collapsed); ++i) Pass();
    ASSERT_TRUE(Work()->body.flagsB & kMurko6Collapsed);
    Pass();
    check(OffsetFromBoss(Murko6MouthPoint()), boss->rotation.y, 30.0f, 14.0f, "the collapsed mouth");
    check(OffsetFromBoss(MurkoPartPoints[kMurko6FrogPoint].position), boss->rotation.y, 24.0f, 4.0f,
          "the collapsed frog's place");
}

// Gub's frog sits where the boss faces him, in whichever way it turns.
TEST_F(Murko6FightTest, GubsFrogSitsInFrontOfTheBoss) {
    CurrentCharacter = Character::Gub;
    TaskWork* player = AddTestPlayer({0.0f, 747.0f, -235.0f});
    ASSERT_NE(StartToWalk(), nullptr);
    ASSERT_NE(Murko6Fight.frog, nullptr);
    for (int32_t bearing : {0x1000, 0x5000, -0x3000, 0x7000}) {
        FaceBearing(player, bearing);
        const Offset frog = OffsetFromBoss(Murko6Fight.frog->work->position);
        EXPECT_NEAR(frog.reach, 24.0f, 3.0f) << bearing;
        EXPECT_LT(AngleAbsDiff(frog.bearing, bearing), 1000) << bearing << ": the frog is at " << frog.bearing;
        EXPECT_NEAR(frog.height, 4.0f, 3.0f) << bearing;
    }
}

// The cone of the suction: under 250 away and within 60 degrees of the
// boss's facing, on either side; caught at 30 or nearer.
TEST_F(Murko6FightTest, SuctionPullsOnlyInsideItsCone) {
    TaskWork* player = AddTestPlayer({0.0f, 747.0f, -235.0f});
    TaskWork* boss = StartToWalk();
    ASSERT_NE(boss, nullptr);
    BossNextAction = kMurko6Suction;
    ASSERT_LT(PassesUntil(kMurko6Suction, 3), 3);
    for (int i = 0; i < 100 && CurrentBossMotionControl->current != 12; ++i) {
        player->position = {boss->position.x, 747.0f, boss->position.z + 400.0f};
        Pass();
    }
    ASSERT_EQ(CurrentBossMotionControl->current, 12);
    boss->rotation.y = 0;
    struct Row {
        float distance;
        int32_t off;
        bool pulled;
    };
    const Row rows[] = {{100.0f, 0, true},       {249.0f, 0, true},          {250.0f, 0, false},
                        {100.0f, 10000, true},   {100.0f, -10000, true},     {100.0f, 11500, false},
                        {100.0f, -11500, false}, {100.0f, 0x8000, false}};
    for (const Row& row : rows) {
        const Vec3 mouth = Murko6MouthPoint();
        TaskWork target{};
        target.position = {mouth.x + kvCos(row.off) * row.distance, mouth.y - 5.0f, mouth.z + kvSin(row.off) * row.distance};
        const Vec3 before = target.position;
        EXPECT_FALSE(Murko6SuctionPull(&target));
        const float moved = std::hypot(target.position.x - before.x, target.position.z - before.z);
        EXPECT_EQ(moved > 0.0f, row.pulled) << row.distance << " " << row.off;
        if (row.pulled) {
            // Toward the mouth, 1.8 a pass.
            const float d0 = std::hypot(before.x - mouth.x, before.z - mouth.z);
            const float d1 = std::hypot(target.position.x - mouth.x, target.position.z - mouth.z);
            EXPECT_NEAR(d0 - d1, 1.8f, 0.05f);
        }
    }
    // A player standing on the platform in front of it is within the mouth's reach.
    TaskWork standing{};
    standing.position = {boss->position.x + 100.0f, 747.0f, boss->position.z};
    Murko6SuctionPull(&standing);
    EXPECT_LT(standing.position.x, boss->position.x + 100.0f) << "pulled from the floor";
    TaskWork near{};
    const Vec3 mouth = Murko6MouthPoint();
    near.position = {mouth.x + 30.0f, mouth.y, mouth.z};
    EXPECT_TRUE(Murko6SuctionPull(&near));
}

// A player the suction swallowed is spat out facing the body and pushed
// back: away from it, whichever way the boss faces.
TEST_F(Murko6FightTest, TheSuctionSpitsThePlayerAwayFromTheBody) {
    TaskWork* player = AddTestPlayer({0.0f, 747.0f, -235.0f});
    TaskWork* boss = StartToWalk();
    ASSERT_NE(boss, nullptr);
    const Vec3 sides[] = {{1, 0, 0}, {0.7071f, 0, 0.7071f}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    for (const Vec3& side : sides) {
        SCOPED_TRACE(testing::Message() << "player on (" << side.x << ", " << side.z << ")");
        FaceBearing(player, Bearing(side.x, side.z));
        RequestBossAction(kMurko6Suction);
        ASSERT_LT(PassesUntil(kMurko6Suction, 3), 3);
        PlayerMotion(PlayerMotionWorks[0])->velocity = {0.0f, 0.0f, 0.0f};
        // He stands just in front of the mouth until it has swallowed him and
        // spits him out.
        for (int passes = 0; passes < 600 && boss->subMode != 4; ++passes) {
            if (boss->subMode < 3) {
                const Vec3 mouth = Murko6MouthPoint();
                player->position = {mouth.x + 10.0f * kvCos(boss->rotation.y), mouth.y,
                                    mouth.z + 10.0f * kvSin(boss->rotation.y)};
            }
            Pass();
        }
        ASSERT_EQ(boss->subMode, 4) << "never spat out";
        ASSERT_EQ(Work()->caught, 1) << "never swallowed";
        const Vec3 v = PlayerMotion(PlayerMotionWorks[0])->velocity;
        const Vec3 mouth = Murko6MouthPoint();
        const float mx = mouth.x - boss->position.x, mz = mouth.z - boss->position.z;
        const float cosine = (v.x * mx + v.z * mz) / (std::hypot(v.x, v.z) * std::hypot(mx, mz));
        EXPECT_GT(cosine, 0.99f) << "out of the mouth, away from the body";
        EXPECT_GT(v.y, 0.0f);
        RequestBossAction(kMurko6Walk);
        ASSERT_LT(PassesUntil(kMurko6Walk, 600), 600);
    }
}

TEST_F(Murko6FightTest, FrozenThawsAfter300PassesAndATwoPointHitAtOneEndsIt) {
    TaskWork* player = AddTestPlayer({0.0f, 747.0f, -235.0f});
    TaskWork* boss = StartToWalk();
    ASSERT_NE(boss, nullptr);
    RequestBossAction(kMurko6Frozen);
    ASSERT_LT(PassesUntil(kMurko6Frozen, 3), 3);
    int frozen = 0;
    while (boss->mode == kMurko6Frozen && frozen < 1000) {
        player->position = {0.0f, 747.0f, -235.0f};
        Pass();
        if (Work()->body.flagsB & kMurko6FrostShell) ++frozen;
    }
    EXPECT_EQ(boss->mode, kMurko6Walk) << "thawed";
    EXPECT_GT(frozen, 300);
    EXPECT_LT(frozen, 300 + 30 + 30 + 40);
    EXPECT_EQ(Work()->body.hitPoints, 4.0f) << "no hit, no loss";

    // Frozen again at 1 point; a strong hit of 2 ends the fight.
    Work()->body.hitPoints = 1.0f;
    RequestBossAction(kMurko6Frozen);
    ASSERT_LT(PassesUntil(kMurko6Frozen, 3), 3);
    for (int i = 0; i < 200 && !(Work()->body.flagsB & kMurko6FrostShell); ++i) Pass();
    ASSERT_TRUE(Work()->body.flagsB & kMurko6FrostShell);
    static CollisionEntry strong{0, kShapeSphere, 0, 0x02, 0, {}, 5.0f, 0, 0, 0, {0, 0, 0}};
    static CollisionInfo info{};
    info.entries = &strong;
    info.entryCount = 1;
    player->collision = &info;
    boss->flags |= kMurko6Struck;
    Pass();
    player->collision = nullptr;
    EXPECT_EQ(Work()->body.hitPoints, 0.0f) << "below 0 counts as 0";
    EXPECT_FALSE(Work()->body.flagsB & kMurkoDrawBody) << "the body breaks";
    EXPECT_LT(PassesUntil(kMurko6Defeated, 200), 200);
    EXPECT_EQ(Murko6HitPointsAfter(1.0f, 2), 0.0f);
    EXPECT_EQ(Murko6HitPointsAfter(3.0f, 1), 2.0f);
}

// Bombs: the villain never has more than six out; each one freed makes room.
TEST_F(Murko6FightTest, VillainDropsAtMostSixBombs) {
    AddTestPlayer({0.0f, 747.0f, -235.0f});
    TaskWork* boss = StartToWalk();
    ASSERT_NE(boss, nullptr);
    ASSERT_NE(Murko6Fight.villain, nullptr);
    std::vector<Task*> bombs;
    for (int i = 0; i < 8; ++i)
        if (Task* b = DropMurko6Bomb()) bombs.push_back(b);
    EXPECT_EQ(bombs.size(), 6u);
    EXPECT_EQ(Murko6BombCount, 6);
    for (Task* b : bombs) FreeTask(b);
    Pass();
    EXPECT_EQ(Murko6BombCount, 0);
    EXPECT_NE(DropMurko6Bomb(), nullptr) << "room again";
}

TEST_F(Murko6FightTest, CirclingLegsAndTheLungeTurnAsTheyShould) {
    CurrentCharacter = Character::Gub;
    TaskWork* player = AddTestPlayer({0.0f, 747.0f, -235.0f});
    TaskWork* boss = StartToWalk();
    ASSERT_NE(boss, nullptr);
    // The leg's world direction, seen from where the boss stands: its share
    // toward Gub and its share across the line from the boss to him (the
    // sign tells the hand).
    auto legAgainstGub = [&](float* toward, float* hand) {
        const Vec3 v = Work()->velocity;
        const float gx = player->position.x - boss->position.x, gz = player->position.z - boss->position.z;
        const float g = std::hypot(gx, gz);
        *toward = (v.x * gx + v.z * gz) / (0.8f * g);
        *hand = (gz * v.x - gx * v.z) / (0.8f * g);
        EXPECT_NEAR(std::hypot(v.x, v.z), 0.8f, 1e-3f);
    };
    // Whichever side of the boss Gub stands, the first leg (four left) leads
    // in toward him 45 degrees off to one hand, and the next (three left)
    // 45 degrees off to the other, so the legs zigzag in on him.
    const Vec3 sides[] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    for (const Vec3& side : sides) {
        SCOPED_TRACE(testing::Message() << "Gub on (" << side.x << ", " << side.z << ")");
        boss->position = kCentre;
        player->position = {kCentre.x + 120.0f * side.x, 747.0f, kCentre.z + 120.0f * side.z};
        RequestBossAction(kMurko6Circle);
        ASSERT_LT(PassesUntil(kMurko6Circle, 3), 3);
        Pass();
        ASSERT_EQ(Work()->count, 4);
        float toward = 0.0f, hand = 0.0f;
        legAgainstGub(&toward, &hand);
        EXPECT_NEAR(toward, 0.7071f, 1e-2f) << "first leg toward him";
        EXPECT_NEAR(hand, 0.7071f, 1e-2f) << "first leg to one hand";
        const Vec3 to = Work()->legTarget;
        EXPECT_NEAR((to.x - kCentre.x) * side.x + (to.z - kCentre.z) * side.z, 150.0f * 0.7071f, 1.0f);
        int passes = 0;
        for (; passes < 400 && (Work()->count == 4 || boss->subMode != 2); ++passes) Pass();
        ASSERT_EQ(Work()->count, 3) << "the first leg never ended";
        ASSERT_EQ(boss->subMode, 2) << "the second leg never started";
        legAgainstGub(&toward, &hand);
        EXPECT_NEAR(toward, 0.7071f, 1e-2f) << "second leg toward him";
        EXPECT_NEAR(hand, -0.7071f, 1e-2f) << "second leg to the other";
        RequestBossAction(kMurko6Walk);
        ASSERT_LT(PassesUntil(kMurko6Walk, 3), 3);
    }
    // The lunge backs the boss away from Gub until it is 150 from the centre.
    boss->position = kCentre;
    player->position = {kCentre.x + 30.0f, 747.0f, kCentre.z};
    RequestBossAction(kMurko6Lunge);
    ASSERT_LT(PassesUntil(kMurko6Lunge, 3), 3);
    ASSERT_LT(PassesUntil(kMurko6Walk, 400), 400);
    EXPECT_LT(boss->position.x, kCentre.x) << "away from the player on +x";
    EXPECT_GT(std::hypot(boss->position.x - kCentre.x, boss->position.z - kCentre.z), 150.0f);
}

// The frog: no hook in mood 0; a near lure grows it 1, 1.5, 2, once per 120
// passes; a lure on it in another mood hooks it.
TEST_F(Murko6FightTest, FrogGrowsWithNearLuresAndHooksOnlyOutOfMoodZero) {
    CurrentCharacter = Character::Gub;
    AddTestPlayer({0.0f, 747.0f, -235.0f});
    ASSERT_NE(StartToWalk(), nullptr);
    Task* frog = Murko6Fight.frog;
    ASSERT_NE(frog, nullptr);
    const Vec3 at = frog->work->position;
    EXPECT_EQ(Murko6FrogNow.mood, 0);
    EXPECT_FALSE(Murko6FrogLureCheck(frog, at)) << "mood 0";
    EXPECT_EQ(Murko6FrogNow.scale, 1.0f);
    Murko6FrogNow.moodTimer = 0;
    StepMurko6FrogMood();
    EXPECT_EQ(Murko6FrogNow.mood, 1);
    EXPECT_EQ(Murko6FrogNow.moodTimer, Murko6FrogMoodTimes[1]);
    const Vec3 near{at.x + 8.0f, at.y, at.z};
    std::vector<float> scales;
    for (int i = 0; i < 400; ++i) {
        EXPECT_FALSE(Murko6FrogLureCheck(frog, near));
        if (scales.empty() || scales.back() != Murko6FrogNow.scale) scales.push_back(Murko6FrogNow.scale);
    }
    EXPECT_EQ(scales, (std::vector<float>{1.5f, 2.0f}));
    const Vec3 far{at.x + 25.0f, at.y, at.z};
    Murko6FrogNow.cooldown = 0;
    EXPECT_FALSE(Murko6FrogLureCheck(frog, far));
    EXPECT_EQ(Murko6FrogNow.interest, 2) << "at most 2";
    EXPECT_TRUE(Murko6FrogLureCheck(frog, {at.x + 4.0f, at.y + 9.0f, at.z}));
    EXPECT_EQ(BossNextAction, kMurko6FrogIdle);
}

TEST_F(Murko6FightTest, InhaleStreamsWrapAsSixteenBitValues) {
    EXPECT_EQ(StepMurko6InhaleScroll(32760, 25), static_cast<int16_t>(32785 - 65536));
    EXPECT_EQ(StepMurko6InhaleScroll(-1, 15), 14);
    int16_t v = 0;
    for (int i = 0; i < 65536; ++i) v = StepMurko6InhaleScroll(v, 25);
    EXPECT_EQ(v, 0) << "a whole cycle returns home";
}

// The leap home with the collapse to follow: the body falls into its low
// form, the shock field sends its forty beams, and the body stands again.
TEST_F(Murko6FightTest, CollapseRunsTheShockFieldThenReforms) {
    TaskWork* player = AddTestPlayer({0.0f, 747.0f, -235.0f});
    TaskWork* boss = StartToWalk();
    ASSERT_NE(boss, nullptr);
    RequestBossAction(kMurko6LeapToCentre);
    BossFollowUpAction = kMurko6Collapse;
    ASSERT_LT(PassesUntil(kMurko6Collapse, 400), 400);
    EXPECT_EQ(CurrentMurkoKindRecord->drawHeight, 10.0f);
    ASSERT_LT(PassesUntil(kMurko6ShockField, 400), 400);
    EXPECT_EQ(CurrentMurkoKindRecord->drawHeight, 2.0f) << "the collapsed form";
    EXPECT_TRUE(Work()->body.flagsB & kMurkoArmThrown) << "its own point list";
    int most = 0;
    for (int i = 0; i < 1200 && boss->mode == kMurko6ShockField; ++i) {
        player->position = {0.0f, 747.0f, -235.0f};
        Pass();
        int beams = 0;
        if (Task* field = Murko6Fight.shockField; field != nullptr)
            for (Task* c = field->firstChild; c != nullptr; c = c->next) ++beams;
        most = std::max(most, beams);
    }
    EXPECT_EQ(most, 40);
    ASSERT_EQ(boss->mode, kMurko6ReForm);
    ASSERT_LT(PassesUntil(kMurko6Walk, 600), 600);
    EXPECT_EQ(CurrentMurkoKindRecord->drawHeight, 10.0f);
    EXPECT_FALSE(Work()->body.flagsB & kMurkoArmThrown);
    EXPECT_FALSE(BossMotionStatus & kBossMotionHold) << "the hold ends with the re-form";
    // Faded back in, the body is whole and blends over what is behind it by
    // its alpha: factors of zero would draw it black.
    for (int i = 0; i < 40; ++i) {
        Work()->body.idleTimer = 500;
        Pass();
    }
    int materials = 0;
    for (ObjectNode** n = Murko6Drawing.outerNodes; *n != nullptr; ++n) {
        const auto* model = static_cast<const Model*>((*n)->model);
        for (uint32_t i = 0; i < model->materialCount; ++i, ++materials) {
            const uint32_t a = model->materials[i].attributes;
            EXPECT_EQ(model->materials[i].diffuse >> 24, 0xFFu);
            ASSERT_TRUE(a & kMatAlphaBlend);
            EXPECT_EQ((a >> kMatSrcBlendShift) & 7, 4u) << "the source by its alpha";
            EXPECT_EQ((a >> kMatDstBlendShift) & 7, 5u) << "what is behind by the rest";
        }
    }
    EXPECT_GE(materials, 2);
}

// The shock field lights the mouth; a drawn pass draws the glow with the
// mouth's matrix on top of the current one and leaves the stack as it was.
TEST_F(Murko6FightTest, TheMouthGlowDrawsOnADrawnPass) {
    AddTestPlayer({0.0f, 747.0f, -235.0f});
    TaskWork* boss = StartToWalk();
    ASSERT_NE(boss, nullptr);
    RequestBossAction(kMurko6LeapToCentre);
    BossFollowUpAction = kMurko6Collapse;
    ASSERT_LT(PassesUntil(kMurko6ShockField, 800), 800);
    Pass();
    ASSERT_NE(Murko6Fight.glow, nullptr) << "the shock field lights the mouth";
    ASSERT_NE(Murko6Drawing.mouth, nullptr);
    const Matrix* before = kvMatrixStack.current;
    LogicPassesLeft = 0;
    DrawMurko6MouthGlow(Murko6Fight.glow);
    LogicPassesLeft = 1;
    EXPECT_EQ(kvMatrixStack.current, before);
}

// Brakklod's ring: six bombs, one a slot, 125 from the boss and 60 degrees apart.
TEST_F(Murko6FightTest, BrakklodsRingHoldsSixBombsRoundTheBoss) {
    CurrentCharacter = Character::Brakklod;
    CurrentAct = 1;
    AddTestPlayer({0.0f, 747.0f, -165.0f});
    TaskWork* boss = StartToWalk();
    ASSERT_NE(boss, nullptr);
    ASSERT_NE(Murko6Fight.ring, nullptr);
    for (int i = 0; i < 100; ++i) Pass();
    EXPECT_EQ(Murko6BombCount, 6);
    for (int k = 0; k < kMurko6MaxBombs; ++k) {
        const Murko6RingSlot& s = Murko6Fight.slots[k];
        ASSERT_NE(s.bomb, nullptr) << k;
        EXPECT_EQ(Murko6BombSlot(s.bomb->work), k);
        EXPECT_NEAR(std::hypot(s.position.x - boss->position.x, s.position.z - boss->position.z), 125.0f, 0.01f);
        const Murko6RingSlot& n = Murko6Fight.slots[(k + 1) % kMurko6MaxBombs];
        const int32_t a = Bearing(s.position.x - boss->position.x, s.position.z - boss->position.z);
        const int32_t b = Bearing(n.position.x - boss->position.x, n.position.z - boss->position.z);
        EXPECT_NEAR(static_cast<int16_t>(b - a), 0x2AAA, 8) << k;
        if (s.bomb->work->mode == kBombHopping) {
            EXPECT_EQ(s.bomb->work->position.x, s.position.x);
            EXPECT_EQ(s.bomb->work->position.z, s.position.z);
        }
    }
}

// The platform as the current land, gathered round a camera over it, and
// the end of a pass as the game core runs it; and a bomb of the villain's
// knocked by the player's attack (the collision pass marks it, as in play),
// let go where it was taken and lying on the floor.
class Murko6BombTest : public Murko6FightTest {
protected:
    void SetUp() override {
        Murko6FightTest::SetUp();
        player = AddTestPlayer({0.0f, 747.0f, -235.0f});
        boss = StartToWalk();
        ResetLandState();
        ResetGroundCollisionCache();
        ResetGroundGatherRadius();
        ResetCollisionLists();
        camera.position = {0.0f, 800.0f, -385.0f};
        CameraView = &camera;
        LandManager.current = LandTableSlots[Level::Murko6 * kLandActCount];
        LandManager.collisionSwitch = 1;
    }
    void TearDown() override {
        CameraView = nullptr;
        ResetLandState();
        ResetGroundCollisionCache();
        Murko6FightTest::TearDown();
    }
    void FullPass() {
        Pass();
        RunCollisionChecks();
        UpdateGroundCollisionCache();
    }
    // The boss waits its idle time (no attack) while this runs.
    Task* LyingBomb() {
        static const CollisionEntry attack = {0, kShapeSphere, 0x77, 0x41, 0, {0, 0, 0}, 6.0f, 0, 0, 0, {0, 0, 0}};
        EXPECT_NE(InitCollision(TestPlayerTask(), &attack, 1, 0), 0u);
        TestPlayerTask()->exec = [](Task* t) { RegisterCollision(t->work); };
        Task* bomb = DropMurko6Bomb();
        if (bomb == nullptr) return nullptr;
        for (int i = 0; i < 200 && bomb->exec == Murko6BombExec; ++i) {
            player->position = {bomb->work->position.x, bomb->work->position.y + 2.0f, bomb->work->position.z};
            Work()->body.idleTimer = 500;
            FullPass();
        }
        EXPECT_EQ(bomb->exec, Murko6BombFlight) << "taken";
        player->position = {boss->position.x + 150.0f, 747.0f, boss->position.z};
        for (int i = 0; i < 300 && bomb->work->mode != kBombLying; ++i) {
            Work()->body.idleTimer = 500;
            FullPass();
        }
        EXPECT_EQ(bomb->work->mode, kBombLying);
        EXPECT_NEAR(bomb->work->position.y, 744.0f, 2.0f);
        return bomb;
    }
    TaskWork* player = nullptr;
    TaskWork* boss = nullptr;
    TaskWork camera{};
};

// A thrown bomb lying on the platform blows in the pass in which a slam
// lands, away from where it lands.
TEST_F(Murko6BombTest, FloorBombBlowsOnTheSlamPass) {
    ASSERT_NE(boss, nullptr);
    Task* bomb = LyingBomb();
    ASSERT_NE(bomb, nullptr);
    ASSERT_EQ(bomb->work->mode, kBombLying);
    const int16_t before = Murko6BombCount;
    RequestBossAction(kMurko6Slam);
    BossFollowUpAction = kMurko6Walk;
    bool landed = false;
    for (int i = 0; i < 800 && !landed; ++i) {
        player->position = {boss->position.x + 150.0f, 747.0f, boss->position.z};
        FullPass();
        landed = Murko6SlamLanded != 0;
        if (!landed) ASSERT_EQ(bomb->exec, Murko6BombFlight) << "still lying at pass " << i;
    }
    ASSERT_TRUE(landed);
    EXPECT_GT(std::hypot(bomb->work->position.x - boss->position.x, bomb->work->position.z - boss->position.z), 30.0f)
        << "not by the boss's nearness";
    EXPECT_EQ(bomb->exec, DestroyTask) << "blown in the landing's pass";
    FullPass();
    EXPECT_EQ(Murko6BombCount, before - 1);
}

// The suction pulls a lying bomb in front of the boss into its mouth: the
// boss freezes, and the player's attack on its frost shell takes a point.
// Only the frozen boss is among the targets the homing jump looks for near
// an empty-handed player; walking again, it is not.
TEST_F(Murko6BombTest, SuctionSwallowsALyingBombFreezesAndAStrikeHurts) {
    auto listed = [&] {
        for (const NearbyTarget* t = NearbyTargetLists[0].main; t->work != nullptr; ++t)
            if (t->work == boss) return true;
        return false;
    };
    ASSERT_NE(boss, nullptr);
    Task* bomb = LyingBomb();
    ASSERT_NE(bomb, nullptr);
    ASSERT_EQ(bomb->work->mode, kBombLying);
    // The player stands beyond the bomb on the boss's line to it: the boss
    // turns to him and so faces the bomb, which is nearer its mouth.
    const Vec3 at = bomb->work->position;
    const float dx = at.x - boss->position.x, dz = at.z - boss->position.z;
    const float d = std::hypot(dx, dz);
    ASSERT_LT(d, 200.0f);
    ASSERT_GT(d, 60.0f);
    const Vec3 beyond{at.x + dx / d * 120.0f, 747.0f, at.z + dz / d * 120.0f};
    player->position = beyond;
    RequestBossAction(kMurko6Suction);
    ASSERT_LT(PassesUntil(kMurko6Suction, 3), 3);
    int frozen = -1;
    for (int i = 0; i < 400 && frozen < 0; ++i) {
        FullPass();
        if (boss->mode == kMurko6Frozen) frozen = i;
    }
    ASSERT_GE(frozen, 0) << "the bomb froze the boss";
    EXPECT_NE(bomb->exec, Murko6BombFlight) << "the bomb is gone into the mouth";
    // Struck in its frost shell by the player's attack: one point.
    for (int i = 0; i < 200 && !(Work()->body.flagsB & kMurko6FrostShell); ++i) FullPass();
    ASSERT_TRUE(Work()->body.flagsB & kMurko6FrostShell);
    EXPECT_EQ(Work()->body.hitPoints, 4.0f);
    player->position = {boss->position.x + 60.0f, boss->position.y + 30.0f, boss->position.z};
    FullPass();
    EXPECT_TRUE(listed()) << "the frozen boss is a homing target";
    EXPECT_EQ(Work()->body.hitPoints, 4.0f) << "not struck from 60 away";
    player->position = {boss->position.x + 45.0f, boss->position.y + 30.0f, boss->position.z};
    for (int i = 0; i < 3 && Work()->body.hitPoints == 4.0f; ++i) FullPass();
    EXPECT_EQ(Work()->body.hitPoints, 3.0f);
    EXPECT_FALSE(Work()->body.flagsB & kMurko6FrostShell) << "the shell breaks";
    player->position = {boss->position.x + 150.0f, 747.0f, boss->position.z};
    EXPECT_LT(PassesUntil(kMurko6Walk, 300), 300) << "hurt, then walking again";
    player->position = {boss->position.x + 60.0f, boss->position.y + 30.0f, boss->position.z};
    FullPass();
    EXPECT_FALSE(listed()) << "the walking boss is no homing target for empty hands";
}

} // namespace
