// Q-702's scenes: their lines, and each played and skipped leaving the
// robot where its scene puts it with nothing of the scene left running.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "event_fixture.h"
#include "events/event_camera.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/event_index.h"
#include "core/math/angles.h"
#include "events/scripts/q702/ev00B0.h"
#include "events/scripts/q702/ev00B1.h"
#include "events/scripts/q702/ev00B2.h"
#include "events/scripts/q702/ev00B3.h"
#include "events/scripts/q702/ev00B4.h"
#include "events/scripts/q702/ev00B5.h"
#include "events/scripts/q702/ev00B7.h"
#include "events/scripts/q702/ev00B9.h"
#include "events/scripts/q702/ev00BA.h"
#include "events/scripts/q702/ev00BB.h"
#include "events/scripts/q702/ev00BC.h"
#include "events/scripts/q702/ev00BD.h"
#include "events/scripts/q702/ev00BE.h"
#include "events/scripts/q702/ev00BF.h"
#include "events/scripts/q702/ev00C0.h"
#include "events/scripts/q702/ev00C1.h"
#include "events/scripts/q702/ev00C2.h"
#include "events/scripts/q702/ev00C3.h"
#include "events/scripts/q702/ev00C5.h"
#include "events/scripts/q702/ev00C7.h"
#include "events/objects/actors/hover_pod.h"
#include "core/input/game_input.h"
#include "fields/skarnhold/interior_mechanisms.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/effects/effect_models.h"
#include "events/objects/effects/light_effects.h"
#include "platform/kv/model.h"
#include "core/flow/game_state.h"
#include "events/objects/effects/event_props.h"
#include "frontend/screens/demo.h"
#include "player/player_requests.h"
#include "characters/q702/q702.h"
#include "characters/ryn/ryn.h"
#include "characters/zibex/zibex.h"
#include "events/scripts/q702/q702_scene_kit.h"

namespace {

using evtest::PlayerSceneTest;

template <std::size_t N> void ExpectTheSameInEverySlot(const EventMessageTable<N>& lines) {
    EXPECT_TRUE(lines.AllCentred());
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < N; ++k) EXPECT_STREQ(lines.slots[slot][k], lines.slots[0][k]) << slot << " " << k;
    }
}

TEST(Q702Scenes, EachSceneHasALineForEveryVoiceOfItsRow) {
    struct Case {
        EventId event;
        std::size_t lines;
    };
    ExpectTheSameInEverySlot(Ev00B0Lines);
    ExpectTheSameInEverySlot(Ev00B1Lines);
    ExpectTheSameInEverySlot(Ev00B2Lines);
    ExpectTheSameInEverySlot(Ev00B3Lines);
    ExpectTheSameInEverySlot(Ev00B4Lines);
    ExpectTheSameInEverySlot(Ev00B5Lines);
    ExpectTheSameInEverySlot(Ev00B7Lines);
    ExpectTheSameInEverySlot(Ev00B9Lines);
    ExpectTheSameInEverySlot(Ev00BALines);
    ExpectTheSameInEverySlot(Ev00BBLines);
    ExpectTheSameInEverySlot(Ev00BELines);
    ExpectTheSameInEverySlot(Ev00BFLines);
    ExpectTheSameInEverySlot(Ev00C0Lines);
    ExpectTheSameInEverySlot(Ev00C1Lines);
    ExpectTheSameInEverySlot(Ev00C2Lines);
    ExpectTheSameInEverySlot(Ev00C3Lines);
    ExpectTheSameInEverySlot(Ev00C5Lines);
    for (const Case& c : {Case{EventId::Q702Activation, Ev00B0Lines.kLines},
                          Case{EventId::Q702ShootingRangeDoor, Ev00B1Lines.kLines},
                          Case{EventId::Q702ShootingRangePraise, Ev00B2Lines.kLines},
                          Case{EventId::Q702ShootingRangeReproach, Ev00B3Lines.kLines},
                          // two of the announcement's voices carry two lines each
                          Case{EventId::Q702MatchAnnounced, Ev00B4Lines.kLines - 2},
                          Case{EventId::Q702MatchVerdict, Ev00B5Lines.kLines},
                          // the call to attention has no voice
                          Case{EventId::Q702CrewBriefing, Ev00B7Lines.kLines - 1},
                          Case{EventId::Q702ArrivesInThePast, Ev00B9Lines.kLines},
                          Case{EventId::OssraAndTheLittleOnes, Ev00BALines.kLines},
                          // the line-up opens on three voices without a line
                          Case{EventId::Q702RobotLineUp, Ev00BBLines.kLines + 3},
                          // the silence before the wrong room has no voice
                          Case{EventId::Q702WrongRoom, Ev00BELines.kLines - 1},
                          Case{EventId::Q702RynAndTheBird, Ev00BFLines.kLines},
                          Case{EventId::Q702OrdersInside, Ev00C0Lines.kLines},
                          Case{EventId::Q702OrdersOnDeck, Ev00C1Lines.kLines},
                          // one voice carries two lines, one line two voices
                          Case{EventId::RynStandsUpForQ702, Ev00C2Lines.kLines},
                          Case{EventId::Q702DamagedMemory, Ev00C3Lines.kLines},
                          Case{EventId::Q702RescueReport, Ev00C5Lines.kLines}}) {
        SCOPED_TRACE(EventNumber(c.event));
        const auto row = FindEventRow(c.event);
        ASSERT_TRUE(row);
        EXPECT_EQ(static_cast<std::size_t>(row->VoiceCount()), c.lines);
        const int32_t music = c.event == EventId::Q702CrewBriefing          ? 41
                              : c.event == EventId::OssraAndTheLittleOnes ? 95
                              : c.event == EventId::Q702OrdersInside      ? 31
                              : c.event == EventId::Q702OrdersOnDeck      ? 31
                              : c.event == EventId::Q702RynAndTheBird     ? 27
                                                                          : 91;
        if (c.event != EventId::Q702ArrivesInThePast) EXPECT_TRUE(row->StartsMusic(music));
    }
}

TEST(Q702Scenes, TheRecordsHaveTheirLengths) {
    using namespace q702_scene;
    EXPECT_EQ(kSceneActionFrames[GraxolEventAction1], 60);
    EXPECT_EQ(kSceneActionFrames[GraxolEventAction14], 31);
    EXPECT_EQ(kSceneActionFrames[GraxolEventAction16], 45);
    EXPECT_EQ(kSceneActionFrames[Q702EventAction1], 60);
    EXPECT_EQ(kSceneActionFrames[Q702EventAction4], 15);
    EXPECT_EQ(kSceneActionFrames[Q702EventAction6], 60);
}

class Q702SceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv00B0();
        BindEv00B2();
        BindEv00B3();
        BindEv00B4();
        BindEv00B5();
        BindEv00B7();
        BindEv00BA();
        BindEv00BB();
        BindEv00BD();
        BindEv00BF();
        BindEv00C1();
        BindEv00C2();
        BindEv00C5();
        BindEv00C7();
        baseline = LiveTaskCount();
    }
    // Plays the scene, skipped from `skipAt` when above 0; notes the pass
    // the projection was put back and the pass the camera was handed back.
    int Play(EventId event, const EventHeader* header, int skipAt) {
        StartScript(EventNumber(event), header);
        int waited = 0;
        projectionBackAt = cameraBackAt = -1;
        noiseAtTheSkip = scanlinesAtTheSkip = sawGraxol = false;
        while (EV_IsThreadActive() && waited < 6000) {
            ++waited;
            if (skipAt > 0 && waited == skipAt) {
                noiseAtTheSkip = ScreenNoiseTask != nullptr;
                scanlinesAtTheSkip = ScanlineTask != nullptr;
            }
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            sawGraxol = sawGraxol || EV_GetPlayer(q702_scene::kGraxolSlot) != nullptr;
            if (projectionBackAt < 0 && EventCamera.projectionEnd == kEv00B0ProjectionAfter) projectionBackAt = waited;
            if (cameraBackAt < 0 && EventCamera.owner == nullptr) cameraBackAt = waited;
            if (watch) watch(waited);
        }
        Passes(12);
        return waited;
    }
    void ExpectNothingLeft() {
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(ScreenNoiseTask, nullptr);
        EXPECT_EQ(ScanlineTask, nullptr);
        EXPECT_EQ(EV_GetPlayer(q702_scene::kGraxolSlot), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
    void ExpectQ702At(Vec3 at, int32_t heading) {
        EXPECT_NEAR(player->work->position.x, at.x, 0.001f);
        EXPECT_NEAR(player->work->position.z, at.z, 0.001f);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF, PlayerYaw::FromHeading(Heading(heading)).Units() & 0xFFFF);
    }
    std::function<void(int)> watch;
    int baseline = 0, projectionBackAt = -1, cameraBackAt = -1;
    bool noiseAtTheSkip = false, scanlinesAtTheSkip = false, sawGraxol = false;
};

// Skipped as soon as it can be, in the long wait of the waking, the static
// and the scan lines still running go with the scene, and the projection is
// back a pass before the camera is.
TEST_F(Q702SceneTest, TheWakingPlayedOrSkippedLeavesNoStaticAndTheRobotOnItsStand) {
    const int length = Play(EventId::Q702Activation, &Ev00B0Header, 0);
    ASSERT_LT(length, 6000);
    EXPECT_GE(length, 1365); // the fixed waits alone
    EXPECT_TRUE(sawGraxol);
    for (int skipAt : {0, 60, length / 2, length - 30}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(EventId::Q702Activation, &Ev00B0Header, skipAt), skipAt + 80);
        if (skipAt == 60) {
            EXPECT_TRUE(noiseAtTheSkip);
            EXPECT_TRUE(scanlinesAtTheSkip);
        }
        ExpectNothingLeft();
        ASSERT_GT(projectionBackAt, 0);
        EXPECT_EQ(EventCamera.projectionEnd, kEv00B0ProjectionAfter);
        EXPECT_EQ(cameraBackAt, projectionBackAt + 1);
        ExpectQ702At({kEv00B0AtX, kEv00B0AtY, kEv00B0AtZ}, kEv00B0Heading);
    }
}

// The range's three scenes leave the robot where a played run does, skipped
// early (before the door scenes' closing fade is made), midway or late:
// at the door scenes' walk ends facing along them, in the lower room where
// the praise turns it.
TEST_F(Q702SceneTest, TheRangeScenesLeaveTheRobotWhereTheirPlayedEndsDo) {
    struct Case {
        EventId event;
        const EventHeader* header;
        Vec3 at;
        int32_t heading;
        EventTaskRef* fade;
        int fixedWaits;
    };
    const Heading toTheDoor = Heading::FromDirection(kEv00B1WalkTo.x - kEv00B1WalkFrom.x, kEv00B1WalkTo.z - kEv00B1WalkFrom.z);
    const Heading away = Heading::FromDirection(kEv00B3WalkTo.x - kEv00B3WalkFrom.x, kEv00B3WalkTo.z - kEv00B3WalkFrom.z);
    // Facing the door is facing -z, a touch toward -x.
    EXPECT_GT(toTheDoor.Units(), 0x8000);
    EXPECT_LT(toTheDoor.Units(), 0x8400);
    const Case cases[] = {
        {EventId::Q702ShootingRangeDoor, &Ev00B1Header, kEv00B1WalkTo, toTheDoor.Units(), &Ev00B1.fade, 468},
        {EventId::Q702ShootingRangePraise, &Ev00B2Header, kEv00B2At, kEv00B2Heading, nullptr, 133},
        {EventId::Q702ShootingRangeReproach, &Ev00B3Header, kEv00B3WalkTo, away.Units(), &Ev00B3.fade, 312},
        {EventId::Q702MatchAnnounced, &Ev00B4Header, kEv00B4At, kEv00B4Heading, &Ev00B4.puffs, 556},
        {EventId::Q702MatchVerdict, &Ev00B5Header, kEv00B5WalkTo,
         Heading::FromDirection(kEv00B5WalkTo.x - kEv00B5WalkFrom.x, kEv00B5WalkTo.z - kEv00B5WalkFrom.z).Units(),
         &Ev00B5.fade, 647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EventNumber(c.event));
        const int length = Play(c.event, c.header, 0);
        ASSERT_LT(length, 6000);
        EXPECT_GE(length, c.fixedWaits);
        EXPECT_TRUE(sawGraxol);
        for (int skipAt : {0, 60, length / 2, length - 30}) {
            SCOPED_TRACE(skipAt);
            if (skipAt) EXPECT_LT(Play(c.event, c.header, skipAt), skipAt + 80);
            ExpectNothingLeft();
            if (c.fade) EXPECT_EQ(c.fade->get(), nullptr);
            ExpectQ702At(c.at, c.heading);
        }
    }
}

} // namespace

namespace {

// Q-701 lands in puffs every frame; they stop as the camera's jolt ends, 9
// frames on, and the stopped emitter waits for the take-off, where it puffs
// every other frame.
TEST_F(Q702SceneTest, TheLandingPuffsStopNineFramesOnAndTheEmitterLivesToTheTakeOff) {
    int landedAt = -1, stoppedAt = -1, takeOffAt = -1, gapsWhileStopped = 0;
    Task* emitter = nullptr;
    watch = [&](int pass) {
        Task* puffs = Ev00B4.puffs.get();
        if (landedAt < 0) {
            if (puffs && puffs->work->rotation.y == 1) landedAt = pass, emitter = puffs;
            return;
        }
        if (takeOffAt >= 0) return;
        if (puffs != emitter) ++gapsWhileStopped;
        if (!puffs) return;
        if (stoppedAt < 0 && puffs->work->rotation.y == 0) stoppedAt = pass;
        if (stoppedAt >= 0 && puffs->work->rotation.y == 2) takeOffAt = pass;
    };
    const int length = Play(EventId::Q702MatchAnnounced, &Ev00B4Header, 0);
    ASSERT_LT(length, 6000);
    ASSERT_GT(landedAt, 0);
    EXPECT_EQ(stoppedAt - landedAt, 9);
    EXPECT_GT(takeOffAt, stoppedAt);
    EXPECT_EQ(gapsWhileStopped, 0);
    ExpectNothingLeft();
}

// As the announcement opens, the robot faces Graxol where he stands: the
// way its rotation points lies within 5 degrees of the way to him.
TEST_F(Q702SceneTest, AsTheAnnouncementOpensTheRobotFacesGraxol) {
    int measured = 0;
    float worst = 0.0f;
    watch = [&](int pass) {
        Task* graxol = EV_GetPlayer(q702_scene::kGraxolSlot);
        if (pass > 20 || !graxol || !graxol->work) return;
        const Vec3 at = player->work->position, him = graxol->work->position;
        if (std::abs(him.x - kEv00B4GraxolAt.x) > 0.01f) return;
        const Vec3 facing = PlayerYaw(player->work->rotation.y).Direction();
        const float dx = him.x - at.x, dz = him.z - at.z, d = std::sqrt(dx * dx + dz * dz);
        worst = std::fmax(worst, std::acos((facing.x * dx + facing.z * dz) / d) * 180.0f / 3.14159265f);
        ++measured;
    };
    Play(EventId::Q702MatchAnnounced, &Ev00B4Header, 60);
    EXPECT_GT(measured, 0);
    EXPECT_LE(worst, 5.0f);
}

} // namespace

namespace {

// The briefing: played, or skipped at any point, the lift's flag is down
// again, the interior's left at 2, and the robot stands at the march's end
// facing +z (the way the march went); the four marched along +z.
TEST_F(Q702SceneTest, TheBriefingLeavesTheRobotAtTheMarchsEndAndTheLiftsFlagDown) {
    bool liftFlagWhilePlaying = false;
    Vec3 marchStart[3] = {}, marchEnd[3] = {};
    watch = [&](int) {
        liftFlagWhilePlaying = liftFlagWhilePlaying || GetEventFlag(kEv00B7LiftFlag) != 0;
        for (int k = 0; k < 3; ++k) {
            Task* robot = Ev00B7.robots[k].get();
            if (!robot || robot->work->rotation.y != 0x4000) continue; // set to (0, 0, 0): facing +z
            if (marchStart[k].z == 0.0f) marchStart[k] = robot->work->position;
            marchEnd[k] = robot->work->position;
        }
    };
    const int length = Play(EventId::Q702CrewBriefing, &Ev00B7Header, 0);
    ASSERT_LT(length, 6000);
    EXPECT_GE(length, 1230);
    EXPECT_TRUE(liftFlagWhilePlaying);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // Each robot's rotation as set faces the way its march takes it.
        const Vec3 facing = Heading::FromPlayerYaw(PlayerYaw(0x4000)).Direction();
        const float dx = marchEnd[k].x - marchStart[k].x, dz = marchEnd[k].z - marchStart[k].z;
        EXPECT_GT(dz, 100.0f);
        EXPECT_GT((facing.x * dx + facing.z * dz) / std::sqrt(dx * dx + dz * dz), std::cos(5.0f * 3.14159265f / 180.0f));
    }
    for (int skipAt : {0, 60, 500, length - 30}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(EventId::Q702CrewBriefing, &Ev00B7Header, skipAt), skipAt + 80);
        ExpectNothingLeft();
        EXPECT_EQ(GetEventFlag(kEv00B7LiftFlag), 0);
        EXPECT_EQ(GetEventFlagByte(kEv00B7InteriorFlag), 2);
        EXPECT_EQ(EventLightTask, nullptr);
        ExpectQ702At(kEv00B7MarchEnd, 0);
    }
}

// As the idle title's demo the briefing reads no skip: pressed all through,
// it plays as long as it does untouched.
TEST_F(Q702SceneTest, AsTheDemoTheBriefingPlaysToItsEndWhateverIsPressed) {
    const int untouched = Play(EventId::Q702CrewBriefing, &Ev00B7Header, 0);
    DemoStateWord = 2;
    const int pressed = Play(EventId::Q702CrewBriefing, &Ev00B7Header, 60);
    DemoStateWord = 0;
    EXPECT_EQ(pressed, untouched);
    ExpectNothingLeft();
}

} // namespace

namespace {

// Through the scan the fade that brought the robot out of the white stands
// still as a green tint at 0.3; skipped amid the scan, the tint goes with
// the scene, and so do the scan lines.
TEST_F(Q702SceneTest, ThePastsScanTintsGreenAndASkipInItLeavesNoTint) {
    int scanFrames = 0, scanStart = -1, greenFrames = 0;
    watch = [&](int pass) {
        if (!ScanlineTask) return;
        if (scanStart < 0) scanStart = pass;
        ++scanFrames;
        const Task* fade = Ev00B9.fade.get();
        if (!fade) return;
        const Vec3 c = fade->work->position;
        if (c.x == kEv00B9TintR && c.y == kEv00B9TintG && c.z == kEv00B9TintB &&
            std::abs(fade->work->scale.x - kEv00B9TintAlpha) < 1.0e-6f)
            ++greenFrames;
    };
    const int length = Play(EventId::Q702ArrivesInThePast, &Ev00B9Header, 0);
    ASSERT_LT(length, 6000);
    EXPECT_GE(length, 1133);
    // The scan lines stay through the scan's waits.
    ASSERT_EQ(scanFrames, 30 + 34 + 7 + 7 + 15 + 60 + 40);
    EXPECT_EQ(greenFrames, scanFrames);
    ExpectNothingLeft();
    ExpectQ702At(kEv00B9At, kEv00B9Heading);
    const int skipAt = scanStart + 100;
    EXPECT_LT(Play(EventId::Q702ArrivesInThePast, &Ev00B9Header, skipAt), skipAt + 80);
    EXPECT_EQ(Ev00B9.fade.get(), nullptr);
    ExpectNothingLeft();
    ExpectQ702At(kEv00B9At, kEv00B9Heading);
}

} // namespace

namespace {

// The little ones' hum: 67 one-shots of the first song and 73 of the
// second, in the songs' volume and pan ranges, opening and closing as the
// scene's first and last do.
TEST(Q702Scenes, TheLittleOnesHumBothSongsWithinTheirRanges) {
    int first = 0, second = 0;
    for (const Ev00BAHum& h : Ev00BAHumTable) {
        first += h.sound == 1336, second += h.sound == 1337;
        EXPECT_GE(h.volume, -60);
        EXPECT_LE(h.volume, 80);
        EXPECT_GE(h.pan, -110);
        EXPECT_LE(h.pan, 120);
    }
    EXPECT_EQ(first, 67);
    EXPECT_EQ(second, 73);
    const Ev00BAHum& last = Ev00BAHumTable.back();
    EXPECT_EQ(last.sound, 1337);
    EXPECT_EQ(last.volume, -30);
    EXPECT_EQ(last.pan, -20);
    EXPECT_EQ(Ev00BAHumTable[0].sound, 1336);
    EXPECT_EQ(Ev00BAHumTable[1].sound, 1337);
}

// Played or skipped, the sixteen figures, Ossra and the white go with the
// scene and the robot stands where its walk up to them ends; until the
// robot walks up, Ossra waits out of the shots.
TEST_F(Q702SceneTest, OssraAndTheLittleOnesLeaveTheRobotAtItsWalksEnd) {
    int figuresSeen = 0;
    Vec3 ossraEarly{};
    watch = [&](int pass) {
        int alive = 0;
        for (const EventTaskRef& f : Ev00BA.figures) alive += f.get() != nullptr;
        figuresSeen = std::max(figuresSeen, alive);
        Task* ossra = EV_GetPlayer(kEv00BAOssraSlot);
        if (pass == 300 && ossra) ossraEarly = ossra->work->position;
    };
    const int length = Play(EventId::OssraAndTheLittleOnes, &Ev00BAHeader, 0);
    ASSERT_LT(length, 6000);
    EXPECT_GE(length, 2846);
    EXPECT_EQ(figuresSeen, kEv00BAFigures);
    EXPECT_FLOAT_EQ(ossraEarly.x, -80.0f);
    EXPECT_FLOAT_EQ(ossraEarly.z, 369.5f);
    for (int skipAt : {0, 60, length / 2, length - 30}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(EventId::OssraAndTheLittleOnes, &Ev00BAHeader, skipAt), skipAt + 80);
        ExpectNothingLeft();
        EXPECT_EQ(EV_GetPlayer(kEv00BAOssraSlot), nullptr);
        EXPECT_EQ(Ev00BA.fade.get(), nullptr);
        ExpectQ702At(kEv00BAWalkEnd, kEv00BAHeading);
    }
}

} // namespace

namespace {

// A floor 600 across about `at`, where `player` stands as player 0: the
// briefing hall's under the row and Graxol's way in from the back, by
// default.
class HallFloor {
public:
    explicit HallFloor(Task* player, Vec3 at = kEv00BBInTheRow) {
        land_.Piece(land_.Node(land_.FloorQuad(at.x - 300, at.z - 300, at.x + 300, at.z + 300, at.y)), kLandSolid);
        world_.Use(land_.Table());
        PlayerTasks[0] = player;
        PlayerTaskWorks[0] = player->work;
        player->work->position = at;
        world_.Update();
    }

private:
    LandWorld world_;
    LandBuilder land_;
};

// The line-up's stretches: Q-704's model root goes from scale 1 to the
// target in exactly 30 steps, the first two passes after the call; its
// robot is freed once the stretch, done and marked two passes after the
// last step, is deleted. Played, the scene leaves
// the model's root flagged unscaled at 1 and every robot, frog, beam and
// stretch gone, Q-702 in the row.
TEST_F(Q702SceneTest, TheLineUpsStretchTakesThirtyStepsThenFreesTheRobot) {
    const HallFloor floor(player);
    ObjectNode* node = EventActorModelSlots.q704.body ? EventActorModelSlots.q704.body : nullptr;
    ASSERT_NE(node, nullptr);
    int calledAt = -1, firstStepAt = -1, lastStepAt = -1, steps = 0, doneAt = -1, markedAt = -1, freedAt = -1;
    float lastY = 1.0f;
    Vec3 reached{};
    watch = [&](int pass) {
        if (calledAt < 0 && Ev00BB.stretch[0].get()) calledAt = pass, lastY = node->scale.y;
        if (calledAt < 0 || freedAt >= 0) return;
        if (Task* t = Ev00BB.stretch[0].get()) {
            if (doneAt < 0 && RobotStretchWork(t->work).Mode() == RobotStretchMode::Done) doneAt = pass;
        } else if (markedAt < 0) {
            markedAt = pass; // the slot holds no task marked for deletion
        }
        if (Ev00BB.robots[1].get() == nullptr) {
            freedAt = pass;
            return;
        }
        if (node->scale.y != lastY) {
            if (firstStepAt < 0) firstStepAt = pass;
            lastStepAt = pass;
            ++steps;
            lastY = node->scale.y;
            reached = node->scale;
        }
    };
    const int length = Play(EventId::Q702RobotLineUp, &Ev00BBHeader, 0);
    ASSERT_LT(length, 6000);
    EXPECT_GE(length, 1191); // the plain waits alone
    ASSERT_GT(calledAt, 0);
    EXPECT_EQ(firstStepAt - calledAt, 2);
    EXPECT_EQ(steps, kEv00BBStretchFrames);
    EXPECT_EQ(lastStepAt - firstStepAt, kEv00BBStretchFrames - 1);
    EXPECT_NEAR(reached.x, kEv00BBStretchTo.x, 1.0e-4f);
    EXPECT_NEAR(reached.y, kEv00BBStretchTo.y, 1.0e-4f);
    EXPECT_NEAR(reached.z, kEv00BBStretchTo.z, 1.0e-4f);
    // A run to finish, one to mark itself for deletion; deleted on the next,
    // it frees the robot and its slot.
    EXPECT_EQ(doneAt - lastStepAt, 1);
    EXPECT_EQ(markedAt - lastStepAt, 2);
    EXPECT_EQ(freedAt - markedAt, 1);
    EXPECT_EQ(Ev00BB.stretch[0].get(), nullptr);
    ExpectNothingLeft();
    EXPECT_NE(node->flags & kNodeNoScale, 0u);
    EXPECT_EQ(node->scale.y, 1.0f);
    for (const EventTaskRef& r : Ev00BB.robots) EXPECT_EQ(r.get(), nullptr);
    for (const EventTaskRef& s : Ev00BB.stretch) EXPECT_EQ(s.get(), nullptr);
    ExpectQ702At(kEv00BBInTheRow, kEv00BBEndHeading);
}

// Skipped before the stretches, amid each of them and after them, the scene
// leaves the robots' shared models flagged unscaled at (1, 1, 1), no
// stretch, robot, frog or beam, and Q-702 in the row turned as when played.
TEST_F(Q702SceneTest, TheLineUpSkippedAnywhereLeavesTheModelsAsTheyWere) {
    const HallFloor floor(player);
    int stretchAt[3] = {-1, -1, -1};
    watch = [&](int pass) {
        for (int k = 0; k < 3; ++k)
            if (stretchAt[k] < 0 && Ev00BB.stretch[k].get()) stretchAt[k] = pass;
    };
    const int length = Play(EventId::Q702RobotLineUp, &Ev00BBHeader, 0);
    ASSERT_GT(stretchAt[2], 0);
    watch = nullptr;
    ObjectNode* const nodes[3] = {EventActorModelSlots.q703.body, EventActorModelSlots.q704.body,
                                  EventActorModelSlots.q705.body};
    for (int skipAt : {60, stretchAt[0] + 10, stretchAt[1], stretchAt[2] + 20, length - 30}) {
        SCOPED_TRACE(skipAt);
        bool stretchingAtTheSkip = false;
        watch = [&](int pass) {
            if (pass == skipAt - 1)
                for (const EventTaskRef& s : Ev00BB.stretch) stretchingAtTheSkip |= s.get() != nullptr;
        };
        EXPECT_LT(Play(EventId::Q702RobotLineUp, &Ev00BBHeader, skipAt), skipAt + 80);
        if (skipAt == stretchAt[0] + 10 || skipAt == stretchAt[2] + 20) EXPECT_TRUE(stretchingAtTheSkip);
        ExpectNothingLeft();
        for (ObjectNode* node : nodes) {
            ASSERT_NE(node, nullptr);
            EXPECT_NE(node->flags & kNodeNoScale, 0u);
            EXPECT_EQ(node->scale.x, 1.0f);
            EXPECT_EQ(node->scale.y, 1.0f);
            EXPECT_EQ(node->scale.z, 1.0f);
        }
        for (const EventTaskRef& s : Ev00BB.stretch) EXPECT_EQ(s.get(), nullptr);
        for (const EventTaskRef& r : Ev00BB.robots) EXPECT_EQ(r.get(), nullptr);
        for (const EventTaskRef& f : Ev00BB.frogs) EXPECT_EQ(f.get(), nullptr);
        for (const EventTaskRef& b : Ev00BB.beams) EXPECT_EQ(b.get(), nullptr);
        EXPECT_EQ(Ev00BB.frog.get(), nullptr);
        ExpectQ702At(kEv00BBInTheRow, kEv00BBEndHeading);
    }
}

// Each beam widens to its full width in 5 passes once switched on and
// closes in 2 once switched off.
TEST_F(Q702SceneTest, TheLineUpsBeamsWidenInFiveFramesAndCloseInTwo) {
    const HallFloor floor(player);
    int onAt[3] = {-1, -1, -1}, fullAt[3] = {-1, -1, -1}, offAt[3] = {-1, -1, -1}, shutAt[3] = {-1, -1, -1};
    watch = [&](int pass) {
        for (int k = 0; k < 3; ++k) {
            Task* beam = Ev00BB.beams[k].get();
            if (!beam) continue;
            const int8_t mode = beam->work->mode;
            const float width = beam->work->scale.x;
            if (onAt[k] < 0 && mode == CaptureBeamMode::Widen) onAt[k] = pass;
            if (onAt[k] >= 0 && fullAt[k] < 0 && width >= 0.15f - 1.0e-5f) fullAt[k] = pass;
            if (offAt[k] < 0 && mode == CaptureBeamMode::Narrow) offAt[k] = pass;
            if (offAt[k] >= 0 && shutAt[k] < 0 && width <= 0.0f) shutAt[k] = pass;
        }
    };
    Play(EventId::Q702RobotLineUp, &Ev00BBHeader, 0);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_GT(onAt[k], 0);
        ASSERT_GT(offAt[k], 0);
        // The pass a beam is switched in takes its first step.
        EXPECT_EQ(fullAt[k] - onAt[k] + 1, 5);
        EXPECT_EQ(shutAt[k] - offAt[k] + 1, 2);
    }
    // Switched on one pass apart, off in the order of the stretches.
    EXPECT_EQ(onAt[1] - onAt[0], 1);
    EXPECT_EQ(onAt[2] - onAt[1], 1);
    EXPECT_LT(offAt[1], offAt[2]);
    EXPECT_LT(offAt[2], offAt[0]);
}

// Made raw at (0, 0x8000, 0) and placed by the angle call at (0, 0x8000,
// 0), each of the three robots faces -z, toward where Graxol stops before
// the row.
TEST_F(Q702SceneTest, TheLineUpsRobotsFaceGraxolBeforeTheRow) {
    const HallFloor floor(player);
    Vec3 facing[3] = {}, at[3] = {};
    int seen = 0;
    watch = [&](int pass) {
        if (pass != 5) return;
        for (int k = 0; k < 3; ++k) {
            Task* robot = Ev00BB.robots[k].get();
            if (!robot) continue;
            facing[k] = Heading::FromPlayerYaw(PlayerYaw(robot->work->rotation.y)).Direction();
            at[k] = robot->work->position;
            ++seen;
        }
    };
    Play(EventId::Q702RobotLineUp, &Ev00BBHeader, 0);
    ASSERT_EQ(seen, 3);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(facing[k].z, -1.0f, 1.0e-3f);
        EXPECT_NEAR(facing[k].x, 0.0f, 1.0e-3f);
        const Vec3 him = kEv00BBGraxolBeforeTheRow;
        const float dx = him.x - at[k].x, dz = him.z - at[k].z;
        // Graxol stands in front of each of them, within the row's width.
        EXPECT_GT((facing[k].x * dx + facing[k].z * dz) / std::sqrt(dx * dx + dz * dz), std::cos(65.0f * 3.14159265f / 180.0f));
    }
}

// The line-up's shapes: the row stands the other robots 13.15 over the
// floor Q-702 stands on (y 8.05 against -5.1), so their models hang from
// their roots to that floor; risen (roots at 15.05 under beams based at 23),
// each stretched to (0.1, 2.5, 0.1) reaches well up past the beams' base.
TEST_F(Q702SceneTest, TheLineUpsRobotsStandOnTheFloorAndStretchUpPastTheBeamsBase) {
    struct Span {
        float low, high;
    };
    auto spanOf = [](const ObjectNode* node) {
        const auto* m = static_cast<const Model*>(node->model);
        Span s{1.0e9f, -1.0e9f};
        for (uint32_t i = 0; i < m->vertexCount; ++i) {
            const Vec3 p = m->points[i];
            s.low = std::min(s.low, p.y), s.high = std::max(s.high, p.y);
        }
        return s;
    };
    constexpr float kRowY = 8.05f, kInTheBeamY = 15.05f, kBeamBaseY = 23.0f;
    for (ObjectNode* robot : {EventActorModelSlots.q703.body, EventActorModelSlots.q704.body, EventActorModelSlots.q705.body}) {
        ASSERT_NE(robot, nullptr);
        const Span r = spanOf(robot);
        EXPECT_NEAR(kRowY + r.low, kEv00BBInTheRow.y, 0.1f);
        // Stretched about its root: thin, and reaching up past the beam's base.
        EXPECT_GT(kInTheBeamY + r.high * kEv00BBStretchTo.y, kBeamBaseY + 10.0f);
        EXPECT_GT(kInTheBeamY + r.high, kBeamBaseY);
    }
}

// A stretch destroyed before its first run (a skip landing on the pass it
// is started) still puts the shared model back and frees its robot and its
// slot; a robot with no motion queued is not stretched and is left to the
// clean-up.
TEST_F(Q702SceneTest, AStretchDestroyedBeforeItsFirstRunStillPutsTheModelBack) {
    using namespace q702_scene;
    ObjectNode* node = EventActorModelSlots.q704.body;
    ASSERT_NE(node, nullptr);
    EventTaskRef robot;
    MakeCrewRobot(CrewRobot::Q704, robot, kEv00BBInTheRow, 0x8000);
    ASSERT_NE(robot.get(), nullptr);
    StartRobotStretch(0, robot, kEv00BBStretchTo, kEv00BBStretchFrames);
    EXPECT_EQ(Ev00BB.stretch[0].get(), nullptr); // nothing queued: no stretch
    EXPECT_NE(robot.get(), nullptr);
    EV_QueueAction(robot, CrewRecord(CrewRobot::Q704, 'F'), CrewTexlist(CrewRobot::Q704), 1.0f, kLoop, 0);
    StartRobotStretch(0, robot, kEv00BBStretchTo, kEv00BBStretchFrames);
    Task* stretch = Ev00BB.stretch[0].get();
    ASSERT_NE(stretch, nullptr);
    EXPECT_EQ(node->flags & kNodeNoScale, 0u);
    DestroyTask(stretch);
    EXPECT_NE(node->flags & kNodeNoScale, 0u);
    EXPECT_EQ(node->scale.y, 1.0f);
    EXPECT_EQ(Ev00BB.stretch[0].get(), nullptr);
    EXPECT_EQ(robot.get(), nullptr);
    Passes(3);
    EXPECT_EQ(LiveTaskCount(), baseline);
}

} // namespace

namespace {

// The rotary room: the walk reaches port 0 one record a pass, the skip
// button's bit added to its buttons, from the pass after the neutral record
// the start writes; its last nine records leave the stick at rest.
TEST_F(Q702SceneTest, TheRotaryRoomsWalkReachesPortZeroARecordAPass) {
    std::vector<PadInputRecord> fed;
    std::vector<uint32_t> held;
    watch = [&](int) {
        const AnalogEntry& a = GatedAnalogTable[0];
        fed.push_back({0, static_cast<int8_t>(static_cast<int32_t>(a.angle) / 256),
                       static_cast<uint8_t>(std::lround(a.magnitude * 255.0f))});
        held.push_back(PlayerPads[0].held);
    };
    const int length = Play(EventId::Q702RotaryRoom, &Ev00BCHeader, 0);
    ASSERT_LT(length, 6000);
    EXPECT_GE(length, 780 + 2); // the plain waits and the start's two
    // The first record of the walk, the pass it is fed.
    const PadInputRecord first = Ev00BCWalkRecords[0];
    std::size_t at = 0;
    while (at < fed.size() && !(fed[at].direction == first.direction && fed[at].strength == first.strength)) ++at;
    ASSERT_LT(at + kEv00BCWalkFrames, fed.size());
    EXPECT_EQ(fed[at - 1].strength, 0); // the neutral record before it
    for (int k = 0; k < kEv00BCWalkFrames; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(fed[at + k].direction, Ev00BCWalkRecords[k].direction);
        EXPECT_EQ(fed[at + k].strength, Ev00BCWalkRecords[k].strength);
        EXPECT_EQ(held[at + k], Ev00BCWalkRecords[k].buttons | kSkipButton);
    }
    for (int k = kEv00BCWalkFrames - 9; k < kEv00BCWalkFrames; ++k) EXPECT_EQ(Ev00BCWalkRecords[k].strength, 0);
    ExpectNothingLeft();
    ExpectQ702At(kEv00BCLeftAt, kEv00BCLeftHeading);
}

// The room's rotary turns a third, 0x5555, in 86 passes for each request
// that finds it at rest; the scene's requests made while it turns are
// dropped as the turn ends.
TEST_F(Q702SceneTest, TheRotaryRoomsTurnsTakeTheRequestsThatFindTheRotaryAtRest) {
    Task* rotary = CreateTask(kTaskWork | kTaskExtWork, 3, ObjRotaryMain);
    ASSERT_NE(rotary, nullptr);
    baseline = LiveTaskCount();
    int turnStart = -1, requestsWhileTurning = 0, turnsRightAfterATurn = 0, lastEnd = -10;
    int32_t angleAtStart = 0;
    std::vector<int> turnFrames;
    std::vector<int32_t> turnAngles;
    uint8_t before = 0;
    watch = [&](int pass) {
        const uint8_t flag = GetEventFlagByte(kEv00BCRotaryFlag);
        const bool turning = rotary->work->mode == 2;
        if (turning && turnStart < 0) {
            turnStart = pass, angleAtStart = rotary->work->workIntA;
            turnsRightAfterATurn += pass == lastEnd + 1;
        }
        if (turning && (flag & kEv00BCTurnRequest) && !(before & kEv00BCTurnRequest)) ++requestsWhileTurning;
        if (!turning && turnStart >= 0) {
            turnFrames.push_back(pass - turnStart);
            turnAngles.push_back(rotary->work->workIntA - angleAtStart);
            turnStart = -1, lastEnd = pass;
        }
        before = flag;
    };
    Play(EventId::Q702RotaryRoom, &Ev00BCHeader, 0);
    ASSERT_GE(turnFrames.size(), 3u);
    for (std::size_t k = 0; k < turnFrames.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(turnFrames[k], 86);
        EXPECT_EQ(turnAngles[k], 0x5555);
    }
    EXPECT_GT(requestsWhileTurning, 0);
    EXPECT_EQ(turnsRightAfterATurn, 0);
    FreeTask(rotary);
    Passes(2);
}

// Skipped early, amid the walk or late, the robot is left where the played
// scene puts it, the walk no longer fed, and the rotary's flag as the
// played scene leaves it: no turn asked, the last one done.
TEST_F(Q702SceneTest, TheRotaryRoomSkippedAnywhereLeavesTheRobotWherePlayed) {
    const int length = Play(EventId::Q702RotaryRoom, &Ev00BCHeader, 0);
    EXPECT_EQ(GetEventFlagByte(kEv00BCRotaryFlag), kEv00BCTurnDone);
    for (int skipAt : {60, 460, length - 30}) {
        SCOPED_TRACE(skipAt);
        EXPECT_LT(Play(EventId::Q702RotaryRoom, &Ev00BCHeader, skipAt), skipAt + 80);
        ExpectNothingLeft();
        EXPECT_EQ(GetEventFlagByte(kEv00BCRotaryFlag), kEv00BCTurnDone);
        ExpectQ702At(kEv00BCLeftAt, kEv00BCLeftHeading);
        const float fedAfter = GatedAnalogTable[0].magnitude;
        Passes(5);
        EXPECT_EQ(GatedAnalogTable[0].magnitude, fedAfter);
    }
}

} // namespace

namespace {

// The factory: the robot backs away placed 47 times, x from -77.6 to
// -86.8 by 0.2 at z 0, every second pass; played or skipped, the factory
// goes with the scene and the robot is left in the ship's interior.
TEST_F(Q702SceneTest, TheFactoryScenesRobotBacksAwayByStepsAndIsLeftInTheInterior) {
    std::vector<float> backing;
    watch = [&](int) {
        const Vec3 p = player->work->position;
        if (p.z != 0.0f || p.x > kEv00BDBackFromX + 1.0e-3f || p.x < -87.0f || p.y < 499.0f) return;
        if (backing.empty() || backing.back() != p.x) backing.push_back(p.x);
    };
    const int length = Play(EventId::Q702RobotFactory, &Ev00BDHeader, 0);
    ASSERT_LT(length, 6000);
    EXPECT_GE(length, 1237); // the plain waits alone
    ASSERT_EQ(backing.size(), static_cast<std::size_t>(kEv00BDBackSteps));
    for (int k = 0; k < kEv00BDBackSteps; ++k) EXPECT_NEAR(backing[k], -77.6f - 0.2f * static_cast<float>(k), 1.0e-4f) << k;
    EXPECT_NEAR(backing.back(), -86.8f, 1.0e-4f);
    watch = nullptr;
    for (int skipAt : {0, 60, 700, length - 30}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(EventId::Q702RobotFactory, &Ev00BDHeader, skipAt), skipAt + 80);
        ExpectNothingLeft();
        EXPECT_EQ(FactorySceneryTask, nullptr);
        EXPECT_EQ(Ev00BD.fade.get(), nullptr);
        EXPECT_EQ(Ev00BD.floor.get(), nullptr);
        ExpectQ702At(kEv00BDLeftAt, kEv00BDLeftHeading);
    }
}

} // namespace

namespace {

// The wrong room: the robot walks in to the walk's end and stands; played or
// skipped anywhere, amid the walk too, it is left there facing along the
// walk, -x and -z, with nothing of the scene left.
TEST_F(Q702SceneTest, TheWrongRoomLeavesTheRobotAtItsWalksEndFacingAlongIt) {
    const HallFloor floor(player, kEv00BEWalkFrom);
    const float dx = kEv00BEWalkTo.x - kEv00BEWalkFrom.x, dz = kEv00BEWalkTo.z - kEv00BEWalkFrom.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    int arrivedAt = -1;
    watch = [&](int pass) {
        const Vec3 p = player->work->position;
        if (arrivedAt < 0 && std::fabs(p.x - kEv00BEWalkTo.x) < 0.5f && std::fabs(p.z - kEv00BEWalkTo.z) < 0.5f) arrivedAt = pass;
    };
    const int played = Play(EventId::Q702WrongRoom, &Ev00BEHeader, 0);
    watch = nullptr;
    ASSERT_LT(played, 6000);
    EXPECT_GE(played, 60 + 100 + 30 + 80 + 90); // the plain waits and the lines' times
    ASSERT_GT(arrivedAt, 0); // the walk itself got there
    for (int skipAt : {0, 20, played / 2, played - 30}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(EventId::Q702WrongRoom, &Ev00BEHeader, skipAt), skipAt + 80);
        ExpectNothingLeft();
        const Vec3 facing = Heading::FromPlayerYaw(PlayerYaw(player->work->rotation.y)).Direction();
        EXPECT_NEAR(facing.x, dx / length, 2.0e-3f);
        EXPECT_NEAR(facing.z, dz / length, 2.0e-3f);
        EXPECT_NEAR(player->work->position.x, kEv00BEWalkTo.x, 0.01f);
        EXPECT_NEAR(player->work->position.z, kEv00BEWalkTo.z, 0.01f);
    }
}

} // namespace

namespace {

// Graxol's orders inside: the robot stands where the scene puts it, turned
// to +x, played or skipped anywhere, also on the scene's first pass, before
// the scene has placed it.
TEST_F(Q702SceneTest, TheOrdersInsideLeaveTheRobotWhereItStood) {
    const HallFloor floor(player, kEv00C0At);
    const int played = Play(EventId::Q702OrdersInside, &Ev00C0Header, 0);
    ASSERT_LT(played, 6000);
    EXPECT_GE(played, 1 + 80 + 5 + 60 + 130 + 80); // the plain waits alone
    ExpectNothingLeft();
    ExpectQ702At(kEv00C0At, kEv00C0Heading);
    for (int skipAt : {1, 60, played / 2, played - 30}) {
        SCOPED_TRACE(skipAt);
        player->work->position = {kEv00C0At.x + 40.0f, kEv00C0At.y, kEv00C0At.z + 40.0f};
        SetPlayerYaw(0, PlayerYaw::FromHeading(Heading(0x8000)));
        EXPECT_LT(Play(EventId::Q702OrdersInside, &Ev00C0Header, skipAt), skipAt + 80);
        ExpectNothingLeft();
        ExpectQ702At(kEv00C0At, kEv00C0Heading);
        const Vec3 facing = Heading::FromPlayerYaw(PlayerYaw(player->work->rotation.y)).Direction();
        EXPECT_NEAR(facing.x, 1.0f, 1.0e-3f); // heading 0x4000 faces +x
    }
}

} // namespace

namespace {

// Graxol's orders on the deck: played, or skipped early, amid the orders
// or late, the deck's flag ends at 2 (it is 1 while the orders are given)
// and the orders' flag at 1; the robot stands on the deck facing -z, Ryn,
// Torvy, Zibex and the pod gone.
TEST_F(Q702SceneTest, TheOrdersOnTheDeckLeaveTheDeckFlagsAsPlayedWhereverSkipped) {
    const HallFloor floor(player, kEv00C1LeftAt);
    bool deckAtOne = false, sawTheThree = false;
    watch = [&](int) {
        deckAtOne |= GetEventFlagByte(kEv00C1DeckFlag) == 1;
        sawTheThree |= EV_GetPlayer(kEv00C1TorvySlot) && EV_GetPlayer(kEv00C1ZibexSlot) && EV_GetPlayer(kEv00C1RynSlot) &&
                       HoverPodTask;
    };
    SetEventFlagByte(kEv00C1DeckFlag, 0);
    SetEventFlagByte(kEv00C1OrdersFlag, 0);
    const int played = Play(EventId::Q702OrdersOnDeck, &Ev00C1Header, 0);
    watch = nullptr;
    ASSERT_LT(played, 6000);
    EXPECT_GE(played, 700); // the fixed waits alone
    EXPECT_TRUE(deckAtOne);
    EXPECT_TRUE(sawTheThree);
    EXPECT_NE(GetEventFlag(kEv00C1LiftFlag), 0);
    for (int skipAt : {0, 60, played / 2, played - 30}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) {
            SetEventFlagByte(kEv00C1DeckFlag, 0);
            SetEventFlagByte(kEv00C1OrdersFlag, 0);
            // A press as a window opens or closes is read once it has.
            EXPECT_LT(Play(EventId::Q702OrdersOnDeck, &Ev00C1Header, skipAt), skipAt + 120);
        }
        ExpectNothingLeft();
        EXPECT_EQ(GetEventFlagByte(kEv00C1DeckFlag), kEv00C1DeckAfter);
        EXPECT_EQ(GetEventFlagByte(kEv00C1OrdersFlag), 1);
        for (int32_t slot : {kEv00C1TorvySlot, kEv00C1ZibexSlot, kEv00C1RynSlot}) EXPECT_EQ(EV_GetPlayer(slot), nullptr);
        EXPECT_EQ(HoverPodTask, nullptr);
        EXPECT_EQ(Ev00C1.fade.get(), nullptr);
        ExpectQ702At(kEv00C1LeftAt, kEv00C1LeftHeading);
    }
}

} // namespace

namespace {

// The rescue report: the memory picture shows under scan lines; played, or
// skipped before it, amid it or late, the picture and the lines are gone
// and the robot stands where the report ends, turned to 0x587D.
TEST_F(Q702SceneTest, TheRescueReportLeavesTheRobotWhereItEndsAndNoPicture) {
    const HallFloor floor(player, kEv00C5At);
    int pictureAt = -1, linesAt = -1;
    watch = [&](int pass) {
        if (pictureAt < 0 && Ev00C5.picture.get()) pictureAt = pass;
        if (pictureAt >= 0 && linesAt < 0 && ScanlineTask) linesAt = pass;
    };
    const int played = Play(EventId::Q702RescueReport, &Ev00C5Header, 0);
    watch = nullptr;
    ASSERT_LT(played, 6000);
    EXPECT_GE(played, 745); // the fixed waits alone
    ASSERT_GT(pictureAt, 0);
    EXPECT_EQ(linesAt, pictureAt); // the scan lines come with the picture
    for (int skipAt : {0, 60, pictureAt + 20, played - 30}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(EventId::Q702RescueReport, &Ev00C5Header, skipAt), skipAt + 80);
        ExpectNothingLeft();
        EXPECT_EQ(Ev00C5.picture.get(), nullptr);
        ExpectQ702At(kEv00C5LeftAt, kEv00C5LeftHeading);
    }
}

} // namespace

namespace {

// The damaged memory: every record of the walk holds button 0x04, a
// direction of 59-81 and a strength of 228-252, and reaches port 0 a record
// a pass with the skip button's bit added; the way down runs from high
// over the field to above the landing. Played, or skipped amid the walk,
// amid the flashes or late, nothing of the scene is left, the walk is no
// longer fed, and the robot stands where the played scene leaves it.
TEST_F(Q702SceneTest, TheDamagedMemorysWalkIsFedAndASkipLeavesTheRobotWherePlayed) {
    for (const PadInputRecord& r : Ev00C3WalkRecords) {
        EXPECT_EQ(r.buttons, 0x04);
        EXPECT_GE(r.direction, 59);
        EXPECT_LE(r.direction, 81);
        EXPECT_GE(r.strength, 228);
        EXPECT_LE(r.strength, 252);
    }
    ASSERT_EQ(Ev00C3Path.count, 195);
    EXPECT_FLOAT_EQ(Ev00C3Path.points[0].y, 667.0f);
    EXPECT_FLOAT_EQ(Ev00C3Path.points[194].x, -106.73f);
    EXPECT_FLOAT_EQ(Ev00C3Path.points[194].z, 906.38f);
    const HallFloor floor(player, kEv00C3High);
    std::vector<PadInputRecord> fed;
    std::vector<uint32_t> held;
    watch = [&](int) {
        const AnalogEntry& a = GatedAnalogTable[0];
        fed.push_back({0, static_cast<int8_t>(static_cast<int32_t>(a.angle) / 256),
                       static_cast<uint8_t>(std::lround(a.magnitude * 255.0f))});
        held.push_back(PlayerPads[0].held);
    };
    const int played = Play(EventId::Q702DamagedMemory, &Ev00C3Header, 0);
    watch = nullptr;
    ASSERT_LT(played, 6000);
    EXPECT_GE(played, 1105 + 2); // the fixed waits and the walk's start
    std::size_t at = 0;
    const PadInputRecord first = Ev00C3WalkRecords[0];
    while (at < fed.size() && !(fed[at].direction == first.direction && fed[at].strength == first.strength)) ++at;
    ASSERT_LT(at + kEv00C3WalkFrames, fed.size());
    for (int k = 0; k < kEv00C3WalkFrames; k += 37) {
        SCOPED_TRACE(k);
        EXPECT_EQ(fed[at + k].direction, Ev00C3WalkRecords[k].direction);
        EXPECT_EQ(fed[at + k].strength, Ev00C3WalkRecords[k].strength);
        EXPECT_EQ(held[at + k], 0x04u | kSkipButton);
    }
    ExpectNothingLeft();
    ExpectQ702At(kEv00C3LeftAt, kEv00C3LeftHeading);
    for (int skipAt : {60, 500, played - 30}) {
        SCOPED_TRACE(skipAt);
        // Skipped in the walk, the recording feeds pad 0 no more once the
        // robot has been put down at its place.
        bool placed = false;
        int fedWhilePlaced = 0;
        AnalogEntry last = GatedAnalogTable[0];
        watch = [&](int) {
            const AnalogEntry& a = GatedAnalogTable[0];
            if (placed && (a.angle != last.angle || a.magnitude != last.magnitude)) ++fedWhilePlaced;
            last = a;
            placed = placed || (std::abs(player->work->position.x - kEv00C3LeftAt.x) < 0.001f &&
                                std::abs(player->work->position.z - kEv00C3LeftAt.z) < 0.001f);
        };
        EXPECT_LT(Play(EventId::Q702DamagedMemory, &Ev00C3Header, skipAt), skipAt + 80);
        watch = nullptr;
        EXPECT_TRUE(placed);
        EXPECT_EQ(fedWhilePlaced, 0);
        ExpectNothingLeft();
        for (const EventTaskRef& p : Ev00C3.pictures) EXPECT_EQ(p.get(), nullptr);
        EXPECT_EQ(Ev00C3.redFlash.get(), nullptr);
        EXPECT_EQ(Ev00C3.blackCover.get(), nullptr);
        ExpectQ702At(kEv00C3LeftAt, kEv00C3LeftHeading);
        const float fedAfter = GatedAnalogTable[0].magnitude;
        Passes(5);
        EXPECT_EQ(GatedAnalogTable[0].magnitude, fedAfter);
    }
}

} // namespace

namespace {

// Ryn and the bird, played or skipped early, midway or late: the robot at
// its last walk's end facing -x, Ryn and the bird gone, and the door byte's
// bit 4 set (played, the scene sets it as it lets her go; a skip sets it
// too), its other bits as they were.
TEST_F(Q702SceneTest, RynAndTheBirdLeaveTheRobotAtItsWalksEndAndTheDoorBitSet) {
    constexpr uint8_t kOtherBits = 0x0B;
    EventFlags[kEv00BFDoorFlag] = kOtherBits;
    bool rynMade = false, birdMade = false;
    int bitSetAt = -1, backedOffAt = -1;
    watch = [&](int pass) {
        rynMade = rynMade || EV_GetPlayer(kEv00BFRynSlot) != nullptr;
        birdMade = birdMade || Ev00BF.bird.get() != nullptr;
        if (bitSetAt < 0 && (EventFlags[kEv00BFDoorFlag] & kEv00BFDoorBit)) bitSetAt = pass;
        const Vec3 at = player->work->position;
        if (backedOffAt < 0 && std::abs(at.x + 100.0f) < 0.001f && std::abs(at.z - 31.0f) < 0.001f) backedOffAt = pass;
    };
    const int length = Play(EventId::Q702RynAndTheBird, &Ev00BFHeader, 0);
    ASSERT_LT(length, 6000);
    EXPECT_GE(length, 2433); // the plain waits alone
    EXPECT_TRUE(rynMade);
    EXPECT_TRUE(birdMade);
    // The bit comes as the robot lets her go, long after it has backed off
    // from her (the bird's flight, its turn and its line come between).
    ASSERT_GT(backedOffAt, 0);
    EXPECT_GT(bitSetAt, backedOffAt + 1000);
    EXPECT_LT(bitSetAt, length);
    for (int skipAt : {0, 60, length / 2, length - 30}) {
        SCOPED_TRACE(skipAt);
        EventFlags[kEv00BFDoorFlag] = kOtherBits;
        if (skipAt) EXPECT_LT(Play(EventId::Q702RynAndTheBird, &Ev00BFHeader, skipAt), skipAt + 80);
        else Play(EventId::Q702RynAndTheBird, &Ev00BFHeader, 0);
        ExpectNothingLeft();
        EXPECT_EQ(Ev00BF.bird.get(), nullptr);
        EXPECT_EQ(EventFlags[kEv00BFDoorFlag], kOtherBits | kEv00BFDoorBit);
        ExpectQ702At(kEv00BFLeftAt, kEv00BFLeftHeading);
        EXPECT_NEAR(player->work->position.y, kEv00BFLeftAt.y, 0.001f);
    }
}

// Turned to (0, 0x8000, 0) the robot faces Ryn on its -z side; as she steps
// up it is set back from z 20 to 31, 0.5 every two frames, away from her:
// backwards.
TEST_F(Q702SceneTest, RynAndTheBirdsRobotFacesHerAndBacksAwayFromHer) {
    struct Step {
        int pass;
        float z;
    };
    std::vector<Step> steps;
    float worstToRyn = 0.0f, worstBackward = -1.0f;
    watch = [&](int pass) {
        Task* ryn = EV_GetPlayer(kEv00BFRynSlot);
        const Vec3 at = player->work->position;
        if (!ryn || std::abs(at.x + 100.0f) > 0.001f || at.z < 19.999f || at.z > 31.001f) return;
        if (!steps.empty() && steps.back().z == at.z) return;
        if (steps.empty() && std::abs(at.z - 20.0f) > 0.001f) return;
        steps.push_back({pass, at.z});
        const Vec3 facing = PlayerYaw(player->work->rotation.y).Direction();
        const Vec3 her = ryn->work->position;
        const float dx = her.x - at.x, dz = her.z - at.z, d = std::sqrt(dx * dx + dz * dz);
        worstToRyn = std::fmax(worstToRyn, std::acos((facing.x * dx + facing.z * dz) / d) * 180.0f / 3.14159265f);
        // The way it moves (+z) against the way it faces.
        worstBackward = std::fmax(worstBackward, facing.z);
    };
    Play(EventId::Q702RynAndTheBird, &Ev00BFHeader, 0);
    ASSERT_EQ(steps.size(), 23u);
    for (std::size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(steps[k].z, 20.0f + 0.5f * static_cast<float>(k), 0.001f);
        if (k) EXPECT_EQ(steps[k].pass - steps[k - 1].pass, 2);
    }
    // She stands within 5 degrees of straight ahead (-z) of it.
    EXPECT_LT(worstToRyn, 5.0f);
    EXPECT_LT(worstBackward, -0.9f);
}

} // namespace

namespace {

// The farewell on the deck: once the carry starts, the Ryn actor rides at
// Torvy's x, z and heading, at his height for the carry's first two frames
// and 5 above him from the third on.
TEST_F(Q702SceneTest, TheFarewellsCarryHoldsRynAtTorvysHeightTwoFramesThenFiveAbove) {
    const HallFloor floor(player, kEv00C2LeftAt);
    struct Seen {
        float dy, dx, dz;
    };
    std::vector<Seen> carried;
    bool sawTheThree = false;
    watch = [&](int) {
        sawTheThree |= EV_GetPlayer(kEv00C2RynSlot) && EV_GetPlayer(kEv00C2TorvySlot) && EV_GetPlayer(kEv00C2ZibexSlot);
        Task* torvy = EV_GetPlayer(kEv00C2TorvySlot);
        Task* ryn = Ev00C2.rynActor.get();
        if (!Ev00C2.carry.get() || !torvy || !ryn) return;
        const Vec3 t = torvy->work->position, r = ryn->work->position;
        carried.push_back({r.y - t.y, r.x - t.x, r.z - t.z});
    };
    SetEventFlagByte(kEv00C2DeckFlag, 1);
    const int played = Play(EventId::RynStandsUpForQ702, &Ev00C2Header, 0);
    watch = nullptr;
    ASSERT_LT(played, 6000);
    EXPECT_TRUE(sawTheThree);
    // The carry starts ten frames into the take-off and lives to its last
    // wait: more than 300 frames.
    ASSERT_GT(carried.size(), 300u);
    for (std::size_t k = 0; k < carried.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(carried[k].dy, k < 2 ? 0.0f : kEv00C2CarryHeight, 0.001f);
        EXPECT_NEAR(carried[k].dx, 0.0f, 0.001f);
        EXPECT_NEAR(carried[k].dz, 0.0f, 0.001f);
    }
    EXPECT_EQ(GetEventFlagByte(kEv00C2DeckFlag), kEv00C2DeckAfter);
}

// Turned by Zibex's heading and a half turn, the robot faces him across
// the deck as the scene opens (he stands 40 to its -z side).
TEST_F(Q702SceneTest, TheFarewellsRobotFacesZibexAsItOpens) {
    const HallFloor floor(player, kEv00C2LeftAt);
    float worst = -1.0f;
    watch = [&](int pass) {
        Task* zibex = EV_GetPlayer(kEv00C2ZibexSlot);
        if (pass < 4 || pass > 80 || !zibex) return;
        const Vec3 facing = PlayerYaw(player->work->rotation.y).Direction();
        const Vec3 at = player->work->position, him = zibex->work->position;
        const float dx = him.x - at.x, dz = him.z - at.z, d = std::sqrt(dx * dx + dz * dz);
        worst = std::fmax(worst, std::acos((facing.x * dx + facing.z * dz) / d) * 180.0f / 3.14159265f);
    };
    Play(EventId::RynStandsUpForQ702, &Ev00C2Header, 200);
    watch = nullptr;
    ASSERT_GE(worst, 0.0f);
    EXPECT_LT(worst, 5.0f);
}

// Zibex made as the farewell makes him, 40 from the robot toward the
// heading `ZibexToward` and facing it, and the robot turned by the scene's
// own call.
int32_t ZibexToward = 0;
constexpr float kZibexOff = 40.0f;
Vec3 ZibexAt() {
    const Vec3 d = Heading(ZibexToward).Direction();
    return {kEv00C2LeftAt.x + kZibexOff * d.x, kEv00C2LeftAt.y, kEv00C2LeftAt.z + kZibexOff * d.z};
}
void RobotFacesZibexMain(int32_t mode) {
    if (mode != EventMode::Play) {
        if (mode == EventMode::CleanUp) {
            EV_RemovePlayer(kEv00C2ZibexSlot);
            EV_CameraOff();
            EV_EnableControl();
        }
        return;
    }
    q702_scene::StartQ702Scene();
    const Vec3 z = ZibexAt();
    EV_CreatePlayer(kEv00C2ZibexSlot, ZibexMain, z.x, z.y, z.z, 0, 0, 0);
    EV_Wait(1);
    const Vec3 back = {kEv00C2LeftAt.x - z.x, 0.0f, kEv00C2LeftAt.z - z.z};
    q702_scene::Place(EV_GetPlayer(kEv00C2ZibexSlot), z, Heading::FromDirection(back.x, back.z).Units());
    EV_SetPosition(q702_scene::Q702(), kEv00C2LeftAt.x, kEv00C2LeftAt.y, kEv00C2LeftAt.z);
    Ev00C2TurnRobotToZibex();
    EV_Wait(60);
}
const EventHeader RobotFacesZibexHeader = {RobotFacesZibexMain, nullptr};

// With Zibex north, east, south (where the farewell puts him) and west of
// the robot, facing it, the robot faces him: its facing, read back through
// the player's yaw, is the heading from it to him.
TEST_F(Q702SceneTest, TheFarewellsRobotFacesZibexWhereverHeStands) {
    const HallFloor floor(player, kEv00C2LeftAt);
    for (int32_t toward : {0x0000, 0x4000, 0x8000, 0xC000}) {
        SCOPED_TRACE(toward);
        ZibexToward = toward;
        int checked = 0;
        watch = [&](int pass) {
            Task* zibex = EV_GetPlayer(kEv00C2ZibexSlot);
            if (pass < 4 || !zibex) return;
            const Vec3 at = player->work->position, him = zibex->work->position;
            const Heading way = Heading::FromDirection(him.x - at.x, him.z - at.z);
            const Heading facing = Heading::FromPlayerYaw(PlayerYaw(player->work->rotation.y));
            EXPECT_LE(std::abs(TurnBetween(facing, way)), 0x100) << "pass " << pass;
            ++checked;
        };
        Play(EventId::RynStandsUpForQ702, &RobotFacesZibexHeader, 0);
        watch = nullptr;
        EXPECT_GT(checked, 40);
        EXPECT_EQ(EV_GetPlayer(kEv00C2ZibexSlot), nullptr);
    }
}

// A point `by` from `from`, a quarter turn off the heading `heading`.
Vec3 QuarterTurnOff(Vec3 from, int32_t heading, float by) {
    const Vec3 d = Heading(heading).Turned(0x4000).Direction();
    return {from.x + by * d.x, from.y, from.z + by * d.z};
}

// Watches a walker sent to `goal`: from its tenth closing frame on, until it
// is all but there, its facing stays within 0x1000 of the way to the goal.
struct WayWatch {
    Vec3 goal;
    int closing = 0, checked = 0;
    float last = 1e9f, nearest = 1e9f;
    void See(const Task* t, int pass) {
        const PlayerControlWork* c = t && t->work ? t->work->control : nullptr;
        if (c == nullptr || c->autoMoveMode != 2) return;
        const Vec3 p = t->work->position;
        const float d = std::hypot(goal.x - p.x, goal.z - p.z);
        nearest = std::fmin(nearest, d);
        if (d < last && ++closing > 10 && d > 3.0f) {
            ++checked;
            const Heading forward = Heading::FromPlayerYaw(PlayerYaw(t->work->rotation.y));
            const Heading way = Heading::FromDirection(goal.x - p.x, goal.z - p.z);
            EXPECT_LE(std::abs(TurnBetween(forward, way)), 0x1000) << "pass " << pass << " at " << d;
        }
        last = d;
    }
};

// The robot put down facing `StaggerHeading` where the fallen robot's scene
// leaves it, and sent by the scene's own call on its stagger to a point 40
// off, a quarter turn from its facing.
int32_t StaggerHeading = 0;
Vec3 StaggerGoal() { return QuarterTurnOff(kEv00C7LeftAt, StaggerHeading, 40.0f); }
// The stagger scenes' start: true in play, once the robot stands where the
// fallen robot's scene leaves it, facing `heading`.
bool StaggerSceneStarts(int32_t mode, int32_t heading) {
    if (mode != EventMode::Play) {
        if (mode == EventMode::CleanUp) {
            EV_CameraOff();
            EV_EnableControl();
        }
        return false;
    }
    q702_scene::StartQ702Scene();
    q702_scene::PlaceQ702ToStay(kEv00C7LeftAt, heading);
    EV_Wait(2);
    return true;
}
void StaggersMain(int32_t mode) {
    if (!StaggerSceneStarts(mode, StaggerHeading)) return;
    Ev00C7Q702StaggersTo(StaggerGoal());
    EV_Wait(240);
}
const EventHeader StaggersHeader = {StaggersMain, nullptr};

// From four headings the staggering robot turns onto its way to the point
// and keeps within 0x1000 of it while it closes.
TEST_F(Q702SceneTest, TheStaggeringRobotTurnsOntoItsWayFromFourHeadings) {
    Task* const stand = player;
    for (int32_t heading : {0x0000, 0x4000, 0x8000, 0xC000}) {
        SCOPED_TRACE(heading);
        // The robot as play makes it, walking by its own pass.
        player = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 1, Q702Main);
        player->work->objectWord = 0;
        PlayerMotionWorks[0] = player->motionWork;
        const HallFloor floor(player, kEv00C7LeftAt);
        Passes(20);
        StaggerHeading = heading;
        WayWatch way{StaggerGoal()};
        watch = [&](int pass) { way.See(player, pass); };
        Play(EventId::Q702FreesTheBirds, &StaggersHeader, 0);
        watch = nullptr;
        EXPECT_GT(way.checked, 20);
        EXPECT_LT(way.nearest, 10.0f);
        DestroyTask(player);
        player = stand;
        PlayerTasks[0] = player;
        PlayerTaskWorks[0] = player->work;
        PlayerMotionWorks[0] = nullptr;
    }
}

// The robot as play makes it, walking by its own pass, standing in for
// `player` while it lives; the stand-in comes back after.
class RobotAsPlayer {
public:
    explicit RobotAsPlayer(Task*& player) : player_(player), stand_(player) {
        player = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 1, Q702Main);
        player->work->objectWord = 0;
        PlayerMotionWorks[0] = player->motionWork;
    }
    ~RobotAsPlayer() {
        DestroyTask(player_);
        player_ = stand_;
        PlayerTasks[0] = stand_;
        PlayerTaskWorks[0] = stand_->work;
        PlayerMotionWorks[0] = nullptr;
    }
    RobotAsPlayer(const RobotAsPlayer&) = delete;
    RobotAsPlayer& operator=(const RobotAsPlayer&) = delete;

private:
    Task*& player_;
    Task* const stand_;
};

// The robot sent on the stagger twice in turn, as the scene sends it: the
// first walk ends where the robot stops; the second then goes 30 off from
// there along the heading `SecondHeading`.
int32_t SecondHeading = 0;
bool SecondSent = false;
Vec3 SecondGoal{};
void StaggersTwiceMain(int32_t mode) {
    if (!StaggerSceneStarts(mode, 0)) return;
    Ev00C7Q702StaggersTo(QuarterTurnOff(kEv00C7LeftAt, 0, 40.0f));
    EV_Wait(240);
    const Vec3 d = Heading(SecondHeading).Direction();
    const Vec3 at = q702_scene::Q702()->work->position;
    SecondGoal = {at.x + 30.0f * d.x, at.y, at.z + 30.0f * d.z};
    SecondSent = true;
    Ev00C7Q702StaggersTo(SecondGoal);
    EV_Wait(240);
}
const EventHeader StaggersTwiceHeader = {StaggersTwiceMain, nullptr};

// One robot that has walked its first way and stopped takes its second walk
// too, whichever way that lies: it turns onto the way and closes on the point.
TEST_F(Q702SceneTest, TheStaggeringRobotTakesItsSecondWalkFromFourHeadings) {
    for (int32_t heading : {0x0000, 0x4000, 0x8000, 0xC000}) {
        SCOPED_TRACE(heading);
        const RobotAsPlayer robot(player);
        const HallFloor floor(player, kEv00C7LeftAt);
        Passes(20);
        SecondHeading = heading;
        SecondSent = false;
        WayWatch way{};
        float firstNearest = 1e9f;
        watch = [&](int pass) {
            if (!SecondSent) {
                const Vec3 goal = QuarterTurnOff(kEv00C7LeftAt, 0, 40.0f), p = player->work->position;
                firstNearest = std::fmin(firstNearest, std::hypot(goal.x - p.x, goal.z - p.z));
                return;
            }
            way.goal = SecondGoal;
            way.See(player, pass);
        };
        Play(EventId::Q702FreesTheBirds, &StaggersTwiceHeader, 0);
        watch = nullptr;
        EXPECT_TRUE(SecondSent);
        EXPECT_LT(firstNearest, 10.0f);
        EXPECT_GT(way.checked, 10);
        EXPECT_LT(way.nearest, 10.0f);
    }
}

// One of the farewell's runners made in its slot as the scene makes it,
// facing `RunnerHeading` on the deck, and sent running by the scene's call
// to a point 60 off, a quarter turn from its facing.
struct Runner {
    const char* name;
    uint8_t slot;
    EventCharacterMain main;
};
Runner RunnerNow{};
int32_t RunnerHeading = 0;
Vec3 RunnerGoal() { return QuarterTurnOff(kEv00C2LeftAt, RunnerHeading, 60.0f); }
void RunnerMain(int32_t mode) {
    if (mode != EventMode::Play) {
        if (mode == EventMode::CleanUp) {
            EV_RemovePlayer(RunnerNow.slot);
            EV_CameraOff();
            EV_EnableControl();
        }
        return;
    }
    q702_scene::StartQ702Scene();
    const Vec3 at = kEv00C2LeftAt;
    EV_CreatePlayer(RunnerNow.slot, RunnerNow.main, at.x, at.y, at.z, 0, 0, 0);
    EV_Wait(1);
    q702_scene::Place(EV_GetPlayer(RunnerNow.slot), at, RunnerHeading);
    EV_Wait(1);
    const Vec3 goal = RunnerGoal();
    EV_MoveToPoint(EV_GetPlayer(RunnerNow.slot), goal.x, goal.y, goal.z);
    EV_Wait(150);
}
const EventHeader RunnerHeader = {RunnerMain, nullptr};

// Ryn running in between and Zibex running off turn onto their ways from
// four headings and keep within 0x1000 of them while they close.
TEST_F(Q702SceneTest, TheFarewellsRunnersTurnOntoTheirWaysFromFourHeadings) {
    const HallFloor floor(player, kEv00C2LeftAt);
    for (const Runner& runner : {Runner{"Ryn", kEv00C2RynSlot, RynMain}, Runner{"Zibex", kEv00C2ZibexSlot, ZibexMain}}) {
        for (int32_t heading : {0x0000, 0x4000, 0x8000, 0xC000}) {
            SCOPED_TRACE(std::string(runner.name) + " " + std::to_string(heading));
            RunnerNow = runner;
            RunnerHeading = heading;
            WayWatch way{RunnerGoal()};
            watch = [&](int pass) { way.See(EV_GetPlayer(runner.slot), pass); };
            Play(EventId::RynStandsUpForQ702, &RunnerHeader, 0);
            watch = nullptr;
            EXPECT_GT(way.checked, 30);
            EXPECT_LT(way.nearest, 10.0f);
            EXPECT_EQ(EV_GetPlayer(runner.slot), nullptr);
        }
    }
}

// Played, or skipped early, in the quake, or once the carry has started:
// nothing of the scene is left (the carry freed before the actor it moves),
// the robot stands back on the deck where it let them go, facing -z, on
// its feet again, and the deck's byte is 2.
TEST_F(Q702SceneTest, TheFarewellLeavesTheRobotOnTheDeckAndTheDeckByteAtTwoWhereverSkipped) {
    const HallFloor floor(player, kEv00C2LeftAt);
    int carryAt = -1;
    watch = [&](int pass) {
        if (carryAt < 0 && Ev00C2.carry.get()) carryAt = pass;
    };
    SetEventFlagByte(kEv00C2DeckFlag, 1);
    const int played = Play(EventId::RynStandsUpForQ702, &Ev00C2Header, 0);
    watch = nullptr;
    ASSERT_LT(played, 6000);
    EXPECT_GE(played, 1400); // the waits before the take-off alone
    ASSERT_GT(carryAt, 0);
    for (int skipAt : {0, 60, played / 3, carryAt + 5, played - 30}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) {
            SetEventFlagByte(kEv00C2DeckFlag, 1);
            EXPECT_LT(Play(EventId::RynStandsUpForQ702, &Ev00C2Header, skipAt), skipAt + 120);
        }
        ExpectNothingLeft();
        EXPECT_EQ(Ev00C2.carry.get(), nullptr);
        EXPECT_EQ(Ev00C2.rynActor.get(), nullptr);
        EXPECT_EQ(Ev00C2.bird.get(), nullptr);
        EXPECT_EQ(Ev00C2.fade.get(), nullptr);
        for (int32_t slot : {kEv00C2RynSlot, kEv00C2TorvySlot, kEv00C2ZibexSlot}) EXPECT_EQ(EV_GetPlayer(slot), nullptr);
        EXPECT_EQ(GetEventFlagByte(kEv00C2DeckFlag), kEv00C2DeckAfter);
        ExpectQ702At(kEv00C2LeftAt, kEv00C2LeftHeading);
        EXPECT_NEAR(player->work->position.y, kEv00C2LeftAt.y, 0.01f);
    }
}

} // namespace

namespace {

// The grey bird's two flights run between the points the scene gives, the
// first one's first three points alike.
TEST(Q702Scenes, TheGreyBirdsFlightsRunBetweenTheirGivenPoints) {
    struct Case {
        const ActorPath* path;
        int32_t count;
        Vec3 first, last;
        int8_t firstHeading, lastHeading;
    };
    for (const Case& c : {Case{&Ev00C7GreyPath1, 32, {-38.26f, 789.38f, -282.2f}, {-48.52f, 798.84f, -335.43f}, 64, -59},
                          Case{&Ev00C7GreyPath2, 59, {-53.56f, 835.12f, -420.37f}, {-55.9f, 835.12f, -424.42f}, -58, 63}}) {
        ASSERT_EQ(c.path->count, c.count);
        const ActorPathPoint& a = c.path->points[0];
        const ActorPathPoint& b = c.path->points[c.count - 1];
        EXPECT_NEAR(a.x, c.first.x, 0.001f);
        EXPECT_NEAR(a.y, c.first.y, 0.001f);
        EXPECT_NEAR(a.z, c.first.z, 0.001f);
        EXPECT_NEAR(b.x, c.last.x, 0.001f);
        EXPECT_NEAR(b.y, c.last.y, 0.001f);
        EXPECT_NEAR(b.z, c.last.z, 0.001f);
        EXPECT_EQ(a.angleY, c.firstHeading);
        EXPECT_EQ(b.angleY, c.lastHeading);
    }
    for (int k = 1; k < 3; ++k) {
        EXPECT_EQ(Ev00C7GreyPath1.points[k].x, Ev00C7GreyPath1.points[0].x);
        EXPECT_EQ(Ev00C7GreyPath1.points[k].z, Ev00C7GreyPath1.points[0].z);
    }
}

// The fallen robot and the freed birds: played, or skipped early, amid the
// blast, amid the memories or late, nothing of the scene is left (the
// static and the scan lines go with it), the robot stands where its last
// carry ends with the carry's rotation, and the scene hands the controls
// back off (the story's end gives them back).
TEST_F(Q702SceneTest, TheFreedBirdsLeaveTheRobotWhereItsLastCarryEndsAndTheControlsOff) {
    const HallFloor floor(player, {0.0f, 745.0f, -220.0f});
    bool sawTheBirds = false, sawThePicture = false;
    int noiseAt = -1;
    int32_t controlAsItEnds = -1;
    std::function<void(int)> seen = [&](int pass) {
        sawTheBirds |= Ev00C7.grey.get() && Ev00C7.blue.get() && Ev00C7.pink.get() && Ev00C7.robot.get();
        sawThePicture |= Ev00C7.picture.get() != nullptr;
        if (noiseAt < 0 && Ev00C7.blackFade1.get()) noiseAt = pass;
    };
    // The last pass watched is the one the scene's thread ends in.
    watch = [&](int pass) {
        if (seen) seen(pass);
        controlAsItEnds = IsControlEnabled();
    };
    EnableControl();
    const int played = Play(EventId::Q702FreesTheBirds, &Ev00C7Header, 0);
    seen = nullptr;
    ASSERT_LT(played, 6000);
    EXPECT_GE(played, 484 + 2208); // the fixed waits alone
    EXPECT_TRUE(sawTheBirds);
    EXPECT_TRUE(sawThePicture);
    ASSERT_GT(noiseAt, 0);
    for (int skipAt : {0, 60, 470, noiseAt + 5, played - 30}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) {
            EnableControl();
            controlAsItEnds = -1;
            EXPECT_LT(Play(EventId::Q702FreesTheBirds, &Ev00C7Header, skipAt), skipAt + 80);
        }
        EXPECT_EQ(controlAsItEnds, 0);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(ScreenNoiseTask, nullptr);
        EXPECT_EQ(ScanlineTask, nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        for (EventTaskRef* r : {&Ev00C7.robot, &Ev00C7.grey, &Ev00C7.picture, &Ev00C7.sparks1, &Ev00C7.bolt2,
                                &Ev00C7.finalFade})
            EXPECT_EQ(r->get(), nullptr);
        EXPECT_NEAR(player->work->position.x, kEv00C7LeftAt.x, 0.001f);
        EXPECT_NEAR(player->work->position.z, kEv00C7LeftAt.z, 0.001f);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF, kEv00C7LeftYaw);
    }
    watch = nullptr;
}

} // namespace

namespace {

// The robot as play makes it, walking by its own pass, through the whole
// scene: it walks up to the wreck, and after the blast throws it back and it
// is set down, it staggers on to the bird; it stops within a step of each
// point.
TEST_F(Q702SceneTest, TheFreedBirdsRobotTakesBothItsWalks) {
    const RobotAsPlayer robot(player);
    const HallFloor floor(player, {0.0f, 745.0f, -220.0f});
    Passes(20);
    const Vec3 wreck{-72.7f, 745.6f, -276.3f}, bird{5.5f, 745.0f, -201.54f};
    float nearWreck = 1e9f, nearBird = 1e9f;
    int walks = 0;
    uint8_t last = 0;
    watch = [&](int) {
        const PlayerControlWork* c = player->work->control;
        const uint8_t mode = c ? c->autoMoveMode : 0;
        if (mode == 2 && last != 2) ++walks;
        last = mode;
        const Vec3 p = player->work->position;
        if (walks == 1) nearWreck = std::fmin(nearWreck, std::hypot(wreck.x - p.x, wreck.z - p.z));
        if (walks == 2) nearBird = std::fmin(nearBird, std::hypot(bird.x - p.x, bird.z - p.z));
    };
    Play(EventId::Q702FreesTheBirds, &Ev00C7Header, 0);
    watch = nullptr;
    EXPECT_EQ(walks, 2);
    EXPECT_LT(nearWreck, 1.5f);
    EXPECT_LT(nearBird, 1.5f);
}

} // namespace
