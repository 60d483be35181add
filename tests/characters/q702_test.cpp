// the stick delay of the sweep, fast travel, the time-up, the beam
// test, the choice of candidates, the marks of a sweep, the time bonus of a
// destroyed target and the volley.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "characters/effects/time_bonus.h"
#include "characters/q702/q702.h"
#include "characters/q702/q702_local.h"
#include "core/bind/character_tables.h"
#include "node_row_body.h"
#include "core/input/game_input.h"
#include "core/level_state.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "enemies/base/enemy_work.h"
#include "events/event_runtime.h"
#include "frontend/hud/counters.h"
#include "objects/common/target_marker.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_fixture.h"
#include "player/player_move_steps.h"
#include "platform/sound/sound_effects.h"
#include "player/player_requests.h"

namespace {

constexpr uint32_t kAttack = 0x0002;

// A lock-on target: an object of collision kind 3 (or 2) with its enemy
// record, registering its sphere every pass.
void TargetExec(Task* t) {
    if (t->work && t->work->mode == 1) RegisterCollision(t->work);
}

class Q702Course {
public:
    Q702Course() {
        ButtonRoleMasks[ButtonRole::Attack] = 0x0402;
        ButtonRoleMasks[ButtonRole::Jump] = 0x0004;
        ButtonRoleMasks[ButtonRole::Grab] = 0x0402;
        ClearNearbyTargetLists();
        ResetCollisionLists();
        land_.Piece(land_.Node(land_.FloorQuad(-400, -400, 400, 400, 0.0f)), 0x1);
        world_.Use(land_.Table());
        CurrentLevel = 1;
        SetTime(3, 0, 0);
        TimerBonusPopup = nullptr;
        TimerBonusLiveCount = 0;
        task = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 1, Q702Main);
        task->work->objectWord = 0;
        task->work->spareByteA = 1; // an ordinary player: his countdown runs
        task->work->position = {0.0f, 2.0f, 0.0f};
        PlayerTasks[0] = task;
        PlayerTaskWorks[0] = task->work;
        PlayerMotionWorks[0] = task->motionWork;
        Pass();
        for (int i = 0; i < 20; ++i) Pass();
    }
    ~Q702Course() {
        DestroyAllTasks();
        TimerBonusPopup = nullptr;
    }

    TaskWork* tw() const { return PlayerTaskWorks[0]; }
    PlayerWork* pw() const { return PlayerWorks[0]; }
    MotionWork* mw() const { return PlayerMotionWorks[0]; }
    Q702Work* w() const { return Q702WorkOf(pw()); }

    void Pass(uint32_t held = 0, uint32_t pressed = 0, int32_t angle = 0, float strength = 0.0f) {
        PlayerPads[0].held = held;
        PlayerPads[0].pressed = pressed;
        GatedAnalogTable[0] = {static_cast<uint32_t>(angle), strength};
        ResetCollisionLists();
        for (int list = 0; list < kTaskOrdinaryLists; ++list) RunTaskList(list);
        ClearNearbyTargetLists();
        RunCollisionChecks();
        UpdateGroundCollisionCache();
    }

    Task* Target(Vec3 at, uint8_t kind = 3, uint8_t defence = 0) {
        Task* t = CreateTask(kTaskWork, 3, TargetExec);
        t->work->position = at;
        CollisionEntry e{};
        e.shape = kShapeSphere;
        e.a = 5.0f;
        e.damage = static_cast<uint8_t>(defence << 2);
        InitCollision(t, &e, 1, kind);
        AllocEnemyWork(t, t->work);
        t->work->mode = 1;
        return t;
    }

    LandBuilder land_;
    PlayerWorld world_;
    Task* task = nullptr;
};

TEST(Q702, StickInputLagsSevenPassesOnlyWhileSweeping) {
    Q702Work w{};
    for (int pass = 0; pass < 12; ++pass) {
        GatedAnalogTable[0] = {static_cast<uint32_t>(1000 * pass), 1.0f};
        DelayQ702StickInput(&w, 0, true);
        // The oldest of the last eight records: seven passes ago (zero before).
        const int seen = pass >= 7 ? 1000 * (pass - 7) : 0;
        EXPECT_EQ(GatedAnalogTable[0].angle, static_cast<uint32_t>(seen)) << pass;
        RestoreQ702StickInput(&w, 0);
        EXPECT_EQ(GatedAnalogTable[0].angle, static_cast<uint32_t>(1000 * pass)) << pass;
    }
    GatedAnalogTable[0] = {4242, 0.5f};
    DelayQ702StickInput(&w, 0, false);
    EXPECT_EQ(GatedAnalogTable[0].angle, 4242u);
    GatedAnalogTable[0] = {};
}

TEST(Q702, TheStickIsDelayedInHisPassAndRestoredAfterIt) {
    Q702Course c;
    ASSERT_NE(c.w(), nullptr);
    c.w()->aimState = 3;
    c.w()->lockTimer = 1000;
    c.Pass(kAttack, 0, 0x2000, 1.0f);
    // Other readers of the pad after his pass see the real stick.
    EXPECT_EQ(GatedAnalogTable[0].angle, 0x2000u);
    EXPECT_EQ(c.w()->stickHistory[7].angle, 0x2000);
}

TEST(Q702, FastTravelStartsOnThe133rdPassAtTopSpeed) {
    Q702Course c;
    ASSERT_EQ(q702::ModeOf(c.tw()), q702::kStand);
    q702::Enter(c.tw(), q702::kRun);
    const float top = c.pw()->physics[PhysParam::SpeedThreshold10];
    GatedAnalogTable[0] = {0, 1.0f};
    for (int pass = 1; pass <= 133; ++pass) {
        c.tw()->flags |= kPlayerOnGround;
        c.pw()->localSpeed.x = top;
        Q702ActionHandler(c.tw(), c.mw(), c.pw());
        if (pass < 133) ASSERT_EQ(q702::ModeOf(c.tw()), q702::kRun) << pass;
    }
    EXPECT_EQ(q702::ModeOf(c.tw()), q702::kFastTravel);
    EXPECT_EQ(c.pw()->motion.requested, 3);
    // A pass below top speed starts the count again.
    q702::Enter(c.tw(), q702::kRun);
    for (int pass = 1; pass <= 140; ++pass) {
        c.tw()->flags |= kPlayerOnGround;
        c.pw()->localSpeed.x = pass == 1 || pass == 100 ? top * 0.5f : top;
        Q702ActionHandler(c.tw(), c.mw(), c.pw());
        if (pass < 100 + 133) ASSERT_EQ(q702::ModeOf(c.tw()), q702::kRun) << pass;
    }
    GatedAnalogTable[0] = {};
}

// The modes other code writes only hand on to the next one, each to its own,
// in the movement of his next pass: the jet drop starts rising, the fast
// travel written from outside starts with its loop sound, the end of a hard
// turn plays its last motion.
TEST(Q702, WrittenModesHandOnToTheirNextModeInOnePass) {
    Q702Course c;
    struct Case {
        int8_t written, next;
        uint16_t motion;
    };
    for (const Case& k : {Case{41, 42, 6}, Case{46, 39, 47}}) {
        c.tw()->mode = k.written;
        q702::Move(c.tw(), c.mw(), c.pw(), c.w());
        EXPECT_EQ(c.tw()->mode, k.next) << int(k.written);
        EXPECT_EQ(c.pw()->motion.requested, k.motion) << int(k.written);
    }
    c.w()->fastSoundOn = 0;
    SetPlayerMode45(0);
    ASSERT_EQ(c.tw()->mode, 45);
    q702::Move(c.tw(), c.mw(), c.pw(), c.w());
    EXPECT_EQ(c.tw()->mode, 31);
    EXPECT_EQ(c.pw()->motion.requested, 3);
    EXPECT_EQ(c.w()->fastSoundOn & 1, 1);
}

TEST(Q702, TimeUpWaitsForTheShotsAndTheFirstSixtyPasses) {
    Q702Course c;
    Q702Work* w = c.w();
    SetTime(0, 0, 0);
    q702::TimeUpFlag = 1;
    q702::CountdownActive = 1;
    w->passCounter = 59;
    EXPECT_EQ(Q702CheckTimeUp(c.tw(), c.pw(), w), 0u);
    w->passCounter = 60;
    w->shotCount = 1;
    EXPECT_EQ(Q702CheckTimeUp(c.tw(), c.pw(), w), 0u);
    w->shotCount = 0;
    c.tw()->spareByteA = 3;
    EXPECT_EQ(Q702CheckTimeUp(c.tw(), c.pw(), w), 0u);
    c.tw()->spareByteA = 1;
    struct Case {
        q702::Mode mode;
        uint16_t motion;
    } cases[] = {{q702::kFastTravel, 70}, {q702::kSurface2, 71}, {q702::kStand, 69}};
    for (const Case& k : cases) {
        q702::Enter(c.tw(), k.mode);
        w->aimState = 3;
        EXPECT_EQ(Q702CheckTimeUp(c.tw(), c.pw(), w), 1u);
        EXPECT_EQ(q702::ModeOf(c.tw()), q702::kTimeUp);
        EXPECT_EQ(c.pw()->motion.requested, k.motion);
        EXPECT_EQ(w->aimState, 4);
        // Once in time-up it does not start again.
        EXPECT_EQ(Q702CheckTimeUp(c.tw(), c.pw(), w), 0u);
    }
}

TEST(Q702, TheClockRunningOutEndsHisPlayThroughTheMainPass) {
    Q702Course c;
    for (int i = 0; i < 60; ++i) c.Pass();
    SetTime(0, 0, 0);
    StopStageTimer();
    c.w()->shotCount = 0;
    c.Pass();
    EXPECT_EQ(q702::ModeOf(c.tw()), q702::kTimeUp);
}

class BeamTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        w.muzzlePos = {0.0f, 0.0f, 0.0f};
        w.aimDir = {1.0f, 0.0f, 0.0f};
        w.beamRangeSq = 62500.0f;
    }
    void TearDown() override { DestroyAllTasks(); }
    float Test(Vec3 at) {
        Task* t = CreateTask(kTaskWork, 3, NullFunction);
        t->work->position = at;
        CollisionEntry e{};
        e.a = 5.0f;
        InitCollision(t, &e, 1, 3);
        return Q702BeamHitTest(&w, t->work);
    }
    Q702Work w{};
};

TEST_F(BeamTest, TheWideConeReachesFiftyTheLineTestBeyond) {
    struct Case {
        Vec3 at;
        bool hit;
    } cases[] = {
        {{48.0f, 0.0f, 14.0f}, true},     // d2 = 2500, 16 degrees off: the wide cone
        {{48.0f, 0.0f, 14.01f}, false},   // just beyond: the narrow cone misses it
        {{20.0f, 0.0f, 11.0f}, true},     // near and 29 degrees off
        {{20.0f, 0.0f, 12.5f}, false},    // near and 32 degrees off
        {{200.0f, 60.0f, 0.0f}, true},    // 60 from the line, inclusive
        {{200.0f, 60.01f, 0.0f}, false},
        {{250.0f, 0.0f, 0.0f}, true},     // the end of the beam
        {{250.02f, 0.0f, 0.0f}, false},
        {{-100.0f, 0.0f, 0.0f}, false},   // behind
        {{0.0f, 0.0f, 0.0f}, false},      // at the muzzle
    };
    for (const Case& k : cases) {
        const float d = Test(k.at);
        EXPECT_EQ(d != 0.0f, k.hit) << k.at.x << "," << k.at.y << "," << k.at.z;
        if (k.hit) EXPECT_FLOAT_EQ(d, k.at.x * k.at.x + k.at.y * k.at.y + k.at.z * k.at.z);
    }
}

TEST(Q702, AKindThreeCandidateWinsOnlyWhenStrictlyNearer) {
    struct Case {
        float kind2, kind3;
        uint8_t winner;
    } cases[] = {{60.0f, 60.0f, 2}, {60.0f, 59.0f, 3}, {59.0f, 60.0f, 2}};
    for (const Case& k : cases) {
        Q702Course c;
        Task* a = c.Target({k.kind2, 0.0f, 5.0f}, 2);
        Task* b = c.Target({k.kind3, 0.0f, -5.0f}, 3);
        Q702Work* w = c.w();
        w->muzzlePos = {0.0f, 0.0f, 0.0f};
        w->aimDir = {1.0f, 0.0f, 0.0f};
        w->beamRangeSq = 62500.0f;
        w->trackFrames = 0;
        w->targetCount = 0;
        w->aimState = 3; // sweeping
        ResetCollisionLists();
        RunTaskList(3);
        Task* lock = CreateQ702LockOnTask(c.tw(), w);
        ASSERT_NE(lock, nullptr);
        Q702LockOnTask(lock);
        DestroyTask(lock);
        ASSERT_NE(w->trackTarget, nullptr) << k.kind2 << " " << k.kind3;
        const MarkerRecord* r = GetMarkerRecord(w->trackTarget);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->target, k.winner == 2 ? a : b) << k.kind2 << " " << k.kind3;
        EXPECT_EQ(w->trackFrames, 8);
    }
}

TEST(Q702, ASweepMarksOneTargetEveryEightPassesAtMost23) {
    Q702Course c;
    std::vector<Task*> targets;
    for (int i = 0; i < 30; ++i) targets.push_back(c.Target({30.0f + 6.0f * i, 14.0f, 0.0f}));
    c.Pass(kAttack, kAttack);
    int marked = 0;
    int lastMark = -100;
    int shortest = 1000;
    for (int pass = 0; pass < 200; ++pass) {
        Task* before = c.w()->trackTarget;
        c.Pass(kAttack);
        if (c.w()->trackTarget != nullptr && c.w()->trackTarget != before) {
            ++marked;
            if (lastMark >= 0) shortest = std::min(shortest, pass - lastMark);
            lastMark = pass;
        }
    }
    // Marks at the sweep's passes 1, 9, ..., 177 of its 180.
    EXPECT_EQ(shortest, 8);
    EXPECT_EQ(marked, 23);
    EXPECT_EQ(c.w()->aimState, 1);
    EXPECT_EQ(c.w()->fireState, 1) << "a sweep that runs out fires nothing";
    // Each marked target carries its marker; none is marked twice.
    int linked = 0;
    for (Task* t : targets) linked += GetLinkedMarker(t) != nullptr;
    EXPECT_EQ(linked, 0); // the sweep timed out: every mark was released
}

// A target his sweep marks turns his turret toward it, to its side of his
// facing, whichever way he faces; his aim then points at it.
TEST(Q702, TheTurretTurnsTowardTheMarkedTarget) {
    struct Facing {
        int32_t facing;
        int32_t offset;
    };
    for (const Facing k : {Facing{0, 0x600}, Facing{0x4000, -0x600}, Facing{0x8000, 0x600},
                           Facing{0xC000, -0x600}}) {
        SCOPED_TRACE(testing::Message() << "facing " << k.facing << " target at " << k.offset);
        Q702Course c;
        SetPlayerYaw(0, PlayerYaw(k.facing));
        c.Pass();
        ASSERT_EQ(AngleDiff(k.facing, c.tw()->rotation.y), 0);
        // The target 40 out along its heading, as his facing points (the
        // object matrix turns (1, 0, 0) into it).
        TaskWork heading{};
        heading.rotation.y = k.facing + k.offset;
        Vec3 d{40.0f, 0.0f, 0.0f};
        SetupObjectMatrix(&heading, &d);
        Task* target = c.Target({c.tw()->position.x + d.x, 14.0f, c.tw()->position.z + d.z});
        c.Pass(kAttack, kAttack);
        int passes = 0;
        while (c.w()->trackTarget == nullptr && passes < 30) {
            c.Pass(kAttack);
            ++passes;
        }
        ASSERT_NE(c.w()->trackTarget, nullptr) << "the sweep marked nothing";
        c.Pass(kAttack);
        // The turret's heading is his yaw less the turret's yaw.
        const int32_t turned = AngleDiff(c.tw()->rotation.y, c.tw()->rotation.y - c.w()->turretYaw);
        EXPECT_EQ(turned > 0, k.offset > 0) << "turned " << turned;
        EXPECT_NE(turned, 0);
        const Vec3& t = target->work->position;
        const Vec3& m = c.w()->muzzlePos;
        const Vec3 to{t.x - m.x, t.y - m.y, t.z - m.z};
        const float l = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
        const Vec3& a = c.w()->aimDir;
        EXPECT_GT((a.x * to.x + a.y * to.y + a.z * to.z) / l, 0.99f) << "he aims at it";
    }
}

// His body's turret mount (node 54) sits 4 ahead of the body centre and 9
// up; the beam hand (node 37) 2 ahead and 5 up, turned half round so that
// its x points forward (the model's forward is -x).
struct Q702PointsBody : NodeRowBody<std::size(Q702MotionTable), 55> {
    Q702PointsBody() : NodeRowBody(Q702MotionTable) {
        Node(54).position = {-4.0f, 9.0f, 0.0f};
        Node(37).position = {-2.0f, 5.0f, 0.0f};
        Node(37).rotation[1] = 0x8000;
    }
};

// However far a mark turns the turret, the muzzle stays on the turret's
// mount, and the beam leaves from the beam hand along the hand's own x,
// at each of four facings.
TEST(Q702, TheMuzzleStaysOnTheTurretMountAndTheBeamLeavesAlongTheHand) {
    Q702PointsBody body;
    for (const int32_t facing : {0, 0x4000, 0x8000, 0xC000}) {
        SCOPED_TRACE(testing::Message() << "facing " << facing);
        Q702Course c;
        SetPlayerYaw(0, PlayerYaw(facing));
        c.Pass();
        // A target 40 out, a sixteenth of a turn off his facing (the object
        // matrix turns (1, 0, 0) into his facing).
        TaskWork heading{};
        heading.rotation.y = facing + 0x1000;
        Vec3 d{40.0f, 0.0f, 0.0f};
        SetupObjectMatrix(&heading, &d);
        c.Target({c.tw()->position.x + d.x, 14.0f, c.tw()->position.z + d.z});
        c.Pass(kAttack, kAttack);
        for (int pass = 0; pass < 30 && c.w()->trackTarget == nullptr; ++pass) c.Pass(kAttack);
        ASSERT_NE(c.w()->trackTarget, nullptr) << "the sweep marked nothing";
        c.Pass(kAttack);
        ASSERT_GT(std::abs(c.w()->turretYaw), 0x800) << "the turret did not turn toward the mark";
        const Vec3 ahead = YawOfPlayer(c.tw()).Direction();
        const Vec3& centre = c.tw()->collision->entries[0].centre;
        const Vec3& muzzle = c.w()->muzzlePos;
        EXPECT_NEAR(muzzle.x, centre.x + 4.0f * ahead.x, 1e-3f);
        EXPECT_NEAR(muzzle.y, centre.y + 9.0f, 1e-3f);
        EXPECT_NEAR(muzzle.z, centre.z + 4.0f * ahead.z, 1e-3f);
        const Vec3& hand = c.w()->beamPos;
        EXPECT_NEAR(hand.x, centre.x + 2.0f * ahead.x, 1e-3f);
        EXPECT_NEAR(hand.y, centre.y + 5.0f, 1e-3f);
        EXPECT_NEAR(hand.z, centre.z + 2.0f * ahead.z, 1e-3f);
        const Vec3& beam = c.w()->beamDir;
        EXPECT_GT(beam.x * ahead.x + beam.z * ahead.z, 0.999f) << "the beam leaves forward";
    }
}

TEST(Q702, ReleasingFiresAtTheMarksAndADestroyedTargetPaysIntoThePopup) {
    Q702Course c;
    Task* a = c.Target({40.0f, 14.0f, 0.0f});
    Task* b = c.Target({90.0f, 14.0f, 0.0f});
    c.Pass(kAttack, kAttack);
    for (int pass = 0; pass < 20; ++pass) c.Pass(kAttack);
    ASSERT_NE(GetLinkedMarker(a), nullptr);
    ASSERT_NE(GetLinkedMarker(b), nullptr);
    // The lock-on and the marker's own code read one record in its small work.
    for (Task* t : {a, b}) {
        const MarkerRecord* r = GetMarkerRecord(GetLinkedMarker(t));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r, GetTargetMarkerBlock(GetLinkedMarker(t)));
        EXPECT_EQ(r->target, t);
    }
    c.Pass(); // released
    int shots = 0;
    for (int pass = 0; pass < 40; ++pass) {
        c.Pass();
        for (Task* t = TaskListHeads[6]; t; t = t->next) shots += t->exec == Q702HomingShotExec && t->work->mode == 1 &&
                                                                    t->work->spareWord == 1;
    }
    EXPECT_EQ(shots, 2);
    ASSERT_NE(TimerBonusPopup, nullptr);
    // A marked target destroyed pays a unit into the volley's pop-up.
    const int8_t shown = TimerBonusPopup->work->objectSignedBytes[1];
    HungRecord<EnemyWork>(a->motionWork)->flags |= kEnemyDead;
    FreeTask(a);
    c.Pass();
    ASSERT_NE(TimerBonusPopup, nullptr);
    EXPECT_EQ(TimerBonusPopup->work->objectSignedBytes[1], shown + 1);
}

// His homing shots are heard only while no event runs: a volley let go as
// a scene begins flies in silence, the same volley in play is heard.
TEST(Q702, HomingShotsAreSilentWhileAnEventRuns) {
    for (const bool event : {false, true}) {
        SCOPED_TRACE(event ? "as a scene begins" : "in play");
        StopAllSounds();
        Q702Course c;
        c.Target({40.0f, 14.0f, 0.0f});
        c.Target({90.0f, 14.0f, 0.0f});
        c.Pass(kAttack, kAttack);
        for (int pass = 0; pass < 20; ++pass) c.Pass(kAttack);
        EventThreadSlot scene{};
        if (event) EventRuntime.running = &scene; // as the runtime registers a started scene
        int shots = 0, heard = 0;
        for (int pass = 0; pass < 40; ++pass) {
            c.Pass();
            for (Task* t = TaskListHeads[6]; t; t = t->next) {
                shots += t->exec == Q702HomingShotExec && t->work->mode == 1 && t->work->spareWord == 1;
            }
            for (const SoundEffectSlot& s : SoundEffectSlots) {
                heard += s.framesLeft != 0 && (s.sound == 836 || s.sound == 837);
            }
        }
        EventRuntime.running = nullptr;
        EXPECT_EQ(shots, 2);
        EXPECT_EQ(heard > 0, !event) << "heard " << heard;
    }
}

// A marked target that lasts longer than its volley's pop-up pays into a
// new pop-up once it is destroyed, and leaves the task that took the old
// pop-up's place in the pool alone.
TEST(Q702, ATargetDestroyedAfterItsPopupEndedPaysIntoANewOneNotTheTaskInItsPlace) {
    Q702Course c;
    Task* a = c.Target({40.0f, 14.0f, 0.0f});
    c.Pass(kAttack, kAttack);
    for (int pass = 0; pass < 20; ++pass) c.Pass(kAttack);
    ASSERT_NE(GetLinkedMarker(a), nullptr);
    c.Pass(); // released
    for (int pass = 0; pass < 40; ++pass) c.Pass();
    Task* popup = TimerBonusPopup;
    ASSERT_NE(popup, nullptr);
    int passes = 0;
    while (TimeBonusPopupSerial(popup) != 0 && passes < 3000) {
        c.Pass();
        ++passes;
    }
    ASSERT_EQ(TimeBonusPopupSerial(popup), 0u) << "the pop-up never ended";
    c.Pass(); // its place goes back to the pool, and a task made since takes it
    for (int i = 0; i < 64 && !IsTaskLive(popup); ++i) CreateTask(kTaskWork, 2, [](Task*) {});
    ASSERT_TRUE(IsTaskLive(popup)) << "nothing took the pop-up's place";
    ASSERT_NE(popup->work, nullptr);
    const uint32_t word = popup->work->objectWord;
    ASSERT_NE(GetLinkedMarker(a), nullptr) << "the target lost its mark with the pop-up";
    // Destroyed as the task walk destroys a freed task.
    HungRecord<EnemyWork>(a->motionWork)->flags |= kEnemyDead;
    FreeTask(a);
    DestroyTask(a);
    EXPECT_EQ(popup->work->objectWord, word) << "the unit went into the task in the pop-up's place";
    ASSERT_NE(TimerBonusPopup, nullptr);
    EXPECT_NE(TimerBonusPopup, popup);
    EXPECT_EQ(TimerBonusPopup->work->objectSignedBytes[1], 1) << "the new pop-up shows the unit";
}

TEST(Q702, ADamagingHitKnocksHimBackAndBlinksFor120Passes) {
    Q702Course c;
    RingCount = 10; // with no rings a hit is a miss
    c.tw()->flags |= kPlayerDamaged;
    c.w()->counterA = 5;
    Q702ActionHandler(c.tw(), c.mw(), c.pw());
    EXPECT_EQ(q702::ModeOf(c.tw()), q702::kHit);
    EXPECT_FLOAT_EQ(c.pw()->localSpeed.x, -2.0f);
    EXPECT_FLOAT_EQ(c.pw()->localSpeed.y, 2.0f);
    EXPECT_EQ(PlayerBlinkTimer(c.tw()), 120);
    EXPECT_EQ(c.w()->counterA, 0);
    c.tw()->flags |= kPlayerDamaged;
    q702::Enter(c.tw(), q702::kStand);
    Q702ActionHandler(c.tw(), c.mw(), c.pw());
    EXPECT_EQ(q702::ModeOf(c.tw()), q702::kStand) << "no second hit while blinking";
    RingCount = 0;
}

TEST(Q702, RequestsThatDoNotApplyAreIgnored) {
    Q702Course c;
    // 26 while standing, 31 on the ground.
    for (uint8_t code : {26, 31}) {
        q702::Enter(c.tw(), q702::kStand);
        c.tw()->flags |= kPlayerOnGround | kPlayerRequestPending;
        c.tw()->subMode = code;
        EXPECT_EQ(q702::Q702TakeRequest(c.tw(), c.pw(), c.mw()), 0u) << int(code);
        EXPECT_EQ(q702::ModeOf(c.tw()), q702::kStand);
    }
    c.tw()->subMode = 19;
    EXPECT_EQ(q702::Q702TakeRequest(c.tw(), c.pw(), c.mw()), 1u);
    EXPECT_EQ(q702::ModeOf(c.tw()), q702::kClearShot);
}

TEST(Q702, AJumpPressedInTheAirStopsHimAndHeFalls) {
    Q702Course c;
    q702::Enter(c.tw(), q702::kJump);
    c.tw()->flags &= ~kPlayerGroundAny;
    c.pw()->localSpeed = {1.5f, 1.0f, 0.5f};
    PlayerPads[0].pressed = 0x0004;
    Q702ActionHandler(c.tw(), c.mw(), c.pw());
    PlayerPads[0].pressed = 0;
    EXPECT_EQ(q702::ModeOf(c.tw()), q702::kFall);
    EXPECT_FLOAT_EQ(c.pw()->localSpeed.x, 0.0f);
    EXPECT_FLOAT_EQ(c.pw()->localSpeed.y, 0.0f);
    EXPECT_FLOAT_EQ(c.pw()->localSpeed.z, 0.0f);
}

} // namespace
