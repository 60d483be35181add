// The event models and actors as the scenes drive them: the boss pose
// families, the hover pod, the water creature's forms, the frog, the robot
// and figure actors, and what a skip leaves behind. The models are the ones
// the start-up binds.
#include <algorithm>
#include <cmath>
#include <vector>

#include "bosses/common/boss_actions.h"
#include "bosses/murko/murko_flags.h"
#include "core/bind/slot_binding.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/game_binding.h"
#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/actors/boss_pose_calls.h"
#include "events/objects/actors/event_actors.h"
#include "events/objects/actors/graxol_pod.h"
#include "events/objects/actors/hover_pod.h"
#include "events/objects/actors/joined_actors.h"
#include "events/objects/actors/murko_forms.h"
#include "events/objects/actors/seam_join.h"
#include "events/objects/actors/shape_frog.h"
#include "events/event_calls.h"
#include "events/player_control.h"
#include "objects/effects/murko_bits.h"
#include "objects/ground_query.h"
#include "objects/small_work_block.h"
#include "platform/kv/model.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "support/colour_recorder.h"
#include "tests/player/land_fixture.h"

namespace {

using evtest::EventTest;

class EventModelsTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        InstallGameBinding();
        RunStandInSlotBinders();
        MurkoFlagB = 0;
    }
    void TearDown() override {
        CurrentBossWork = nullptr;
        EventTest::TearDown();
    }
};

// ---- collision ----

// A kind-3 sphere of radius 5 standing at a place, registered every pass.
void RegisterProbe(Task* t) { RegisterCollision(t->work); }
constexpr CollisionEntry kProbeSphere = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};

// Once a script sizes them, the actors that carry a sphere meet what they
// touch: both sides of the pair record the hit.
TEST_F(EventModelsTest, SizedActorsAndAKindThreeSphereHitEachOther) {
    const evtest::FlatFloor floor(0.0f, 100.0f, 100.0f);
    const struct {
        const char* name;
        Task* (*create)();
    } actors[] = {{"face actor", EV_CreateFaceActor},
                  {"path actor", EV_CreatePathActor},
                  {"joined actor A", EV_CreateJoinedActorA},
                  {"shape frog", EV_CreateShapeFrog}};
    for (const auto& a : actors) {
        SCOPED_TRACE(a.name);
        ResetCollisionLists();
        Task* actor = a.create();
        ASSERT_NE(actor, nullptr);
        actor->work->position = {0.0f, 4.0f, 0.0f};
        // As a scene has them: a motion playing, then a size.
        EV_QueueAction(actor, EventActorModelSlots.headRows[0].body, nullptr, 1.0f, kControlMotionLoop, 0);
        EV_SetCollisionSize(actor, 5.0f);
        Task* probe = CreateTask(kTaskWork, 3, RegisterProbe);
        probe->work->position = {2.0f, 4.0f, 0.0f};
        InitCollision(probe, &kProbeSphere, 1, 3);
        bool actorHit = false, probeHit = false;
        for (int pass = 0; pass < 3; ++pass) {
            Pass();
            ClearNearbyTargetLists();
            RunCollisionChecks();
            actorHit = actorHit || actor->work->collision->hitCount > 0;
            probeHit = probeHit || probe->work->collision->hitCount > 0;
        }
        EXPECT_TRUE(actorHit);
        EXPECT_TRUE(probeHit);
        FreeTask(actor);
        FreeTask(probe);
        Pass();
    }
}

// The scenes' attribute bits go into the entries' attribute byte and leave
// the flags word alone, so the entries stay live.
TEST_F(EventModelsTest, EntryBitsSetAndClearTheAttributeByte) {
    Task* actor = EV_CreateFaceActor();
    ASSERT_NE(actor, nullptr);
    const CollisionEntry& e = actor->work->collision->entries[0];
    EXPECT_EQ(e.push, 0x71);
    EXPECT_EQ(e.damage, 0xE0);
    EXPECT_EQ(e.flags, 0u);
    EV_SetCollisionEntryBits(actor);
    EXPECT_EQ(e.push, 0x71 | 0x30);
    EXPECT_EQ(e.flags, 0u);
    EV_ClearCollisionEntryBit(actor);
    EXPECT_EQ(e.push, 0x61);
    EXPECT_EQ(e.flags, 0u);
}

// ---- boss poses ----

TEST_F(EventModelsTest, PoseAGivesTheBossBackAndSetsFlagBOnlyWhenAsked) {
    TaskWork boss{};
    boss.position = {5, 6, 7};
    boss.rotation = {1, 2, 3};
    CurrentBossWork = &boss;
    for (const void* flag : {static_cast<const void*>(nullptr), static_cast<const void*>(&boss)}) {
        MurkoFlagB = 0;
        EV_CreateBossPoseA(0, 0, 0, 0, 0x4000, 0, 9);
        EXPECT_EQ(boss.position.x, 0.0f);
        EXPECT_EQ(boss.rotation.y, 0x4000);
        EV_SetBossPoseAPos(10, 0, 0);
        EXPECT_EQ(boss.position.x, 10.0f);
        EV_FreeBossPoseA(flag);
        EXPECT_EQ(boss.position.x, 5.0f);
        EXPECT_EQ(boss.position.z, 7.0f);
        EXPECT_EQ(boss.rotation.y, 2);
        EXPECT_EQ(BossPoseTaskA, nullptr);
        EXPECT_EQ(MurkoFlagB, flag != nullptr ? 1 : 0);
    }
    // Family B always sets the flag.
    MurkoFlagB = 0;
    EV_CreateBossPoseB(1, 1, 1, 0, 0, 0, 0);
    EV_FreeBossPoseB();
    EXPECT_EQ(MurkoFlagB, 1);
}

TEST_F(EventModelsTest, ASecondPoseCSavesTheMovedBossAndFreeingNothingKeepsTheFlag) {
    TaskWork boss{};
    boss.position = {1, 2, 3};
    CurrentBossWork = &boss;
    EV_CreateBossPoseC(10, 0, 0, 0, 0, 0, 4);
    EV_CreateBossPoseC(20, 0, 0, 0, 0, 0, 4);
    EV_FreeBossPoseC();
    EXPECT_EQ(boss.position.x, 10.0f) << "the pose the first C set";
    EXPECT_EQ(MurkoFlagB, 1);
    MurkoFlagB = 0;
    EV_FreeBossPoseC();
    EV_FreeBossPoseD();
    EXPECT_EQ(MurkoFlagB, 0);
}

TEST_F(EventModelsTest, PosesInAFieldWithoutABossHoldOnlyTheirOwnTask) {
    CurrentBossWork = nullptr;
    EV_CreateBossPoseD(3, 4, 5, 0, 0, 0, 0);
    ASSERT_NE(BossPoseTaskD, nullptr);
    EV_SetBossPoseDPos(6, 7, 8);
    EV_SetBossPoseDAng(1, 1, 1);
    EXPECT_EQ(BossPoseTaskD->work->position.x, 6.0f);
    EV_FreeBossPoseD();
    EXPECT_EQ(BossPoseTaskD, nullptr);
    // Setters after the free find no task.
    EV_SetBossPoseDPos(0, 0, 0);
    EV_SetBossPoseAAng(0, 0, 0);
}

// ---- the hover pod ----

TEST_F(EventModelsTest, APodLeftHoveringBobsTwoEitherWayOverTwoHundredAndFiftySixFrames) {
    Task* pod = EV_CreateHoverPod(0, 50, 0, 0, 0, 0);
    ASSERT_EQ(EV_GetHoverPod(), pod);
    float lo = 0, hi = 0;
    for (int i = 0; i < 256; ++i) {
        Pass();
        lo = std::min(lo, HoverPodRecordOf(pod)->bobOffset);
        hi = std::max(hi, HoverPodRecordOf(pod)->bobOffset);
    }
    EXPECT_NEAR(hi, 2.0f, 1e-3f);
    EXPECT_NEAR(lo, -2.0f, 1e-3f);
    EXPECT_EQ(HoverPodRecordOf(pod)->bobAngle, 0) << "a whole period";
    EXPECT_EQ(pod->work->position.y, 50.0f) << "the bob is drawn, not moved";
    EV_SetHoverPodBob(-1.0f, 512);
    EXPECT_EQ(HoverPodRecordOf(pod)->bobAmplitude, 2.0f);
    EXPECT_EQ(HoverPodRecordOf(pod)->bobSpeed, 512);
    EV_FreeHoverPod();
    EXPECT_EQ(EV_GetHoverPod(), nullptr);
}

TEST_F(EventModelsTest, APodTurnStepsByWholeDivisionAndPuffsByItsWay) {
    const struct Case {
        int32_t dy;
        uint8_t quiet;
        uint8_t jet;
        int32_t step;
    } cases[] = {
        {16384, 0, HoverPodJet::PuffUp, 546},
        {-16384, 0, HoverPodJet::PuffDown, -546},
        {16384, 1, HoverPodJet::None, 546},
    };
    for (const Case& c : cases) {
        Task* pod = EV_CreateHoverPod(0, 0, 0, 0, 0, 0);
        Pass();
        EV_TurnHoverPod(0, c.dy, 0, 30, c.quiet);
        EXPECT_EQ(pod->work->subMode, c.jet);
        Pass();
        EXPECT_EQ(pod->work->rotation.y, c.step);
        Passes(29);
        EXPECT_EQ(pod->work->rotation.y, 30 * c.step);
        EXPECT_EQ(pod->work->mode, HoverPodMode::Hover);
        EXPECT_EQ(pod->work->subMode, HoverPodJet::None) << "the jet ends with the turn";
        EV_FreeHoverPod();
        Pass();
    }
}

TEST_F(EventModelsTest, APodsSparkJetFiresSixTimesFiveFramesApart) {
    Task* pod = EV_CreateHoverPod(0, 0, 0, 0, 0, 0);
    Pass();
    EV_SetHoverPodJet(HoverPodJet::Sparks);
    std::vector<int> shots;
    uint16_t last = 0;
    for (int frame = 1; frame <= 40; ++frame) {
        Pass();
        if (pod->work->spareWord != last) {
            if (pod->work->spareWord > last) shots.push_back(frame);
            last = pod->work->spareWord;
        }
        if (pod->work->subMode != HoverPodJet::Sparks) {
            shots.push_back(frame); // the sixth spark also ends the jet
            break;
        }
    }
    EXPECT_EQ(shots, (std::vector<int>{5, 10, 15, 20, 25, 30}));
    EXPECT_EQ(pod->work->spareWord, 0);
}

TEST_F(EventModelsTest, APodMoveOrTurnOfNoFramesTakesOne) {
    Task* pod = EV_CreateHoverPod(0, 0, 0, 0, 0, 0);
    EV_MoveHoverPodNoBob(30, 6, -9, 0);
    Pass();
    EXPECT_EQ(pod->work->position.x, 30.0f);
    EXPECT_EQ(pod->work->position.z, -9.0f);
    EXPECT_EQ(pod->work->mode, HoverPodMode::Hover);
    // A turn of no frames is a turn of one: the whole turn in one step.
    EV_TurnHoverPod(0, 100, -7, 0, 1);
    Pass();
    EXPECT_EQ(pod->work->rotation.y, 100);
    EXPECT_EQ(pod->work->rotation.z, -7);
    EXPECT_EQ(pod->work->mode, HoverPodMode::Hover);
    // Calls without a pod do nothing.
    EV_FreeHoverPod();
    Pass();
    EV_MoveHoverPod(1, 1, 1, 10);
    EV_TurnHoverPod(0, 100, 0, 0, 0);
    EV_SetHoverPodMode(1);
    EV_SetHoverPodJet(1);
}

// ---- the villain in his pod ----

TEST_F(EventModelsTest, TheFloatingPodTurnsAndBanksTowardATargetOnItsSide) {
    EV_CreateGraxolPod(0, 0, 0, 0, 0, 0);
    Task* pod = GraxolPodTask;
    ASSERT_NE(pod, nullptr);
    ASSERT_NE(GraxolJetTask, nullptr);
    Pass();
    const auto* b = static_cast<const GraxolPodBlock*>(pod->work->workPtrB);
    // Straight along the pod's x axis: a right angle from ahead, on its side.
    EV_MoveGraxolPod(200, 0, 0);
    for (int i = 1; i <= 3; ++i) {
        Pass();
        EXPECT_EQ(pod->work->rotation.y, 182 * i);
        EXPECT_EQ(b->bank, -91 * i);
    }
    // Its own position: the glide ends on the first frame.
    EV_MoveGraxolPod(pod->work->position.x, pod->work->position.y, pod->work->position.z);
    Pass();
    EXPECT_EQ(pod->work->mode, GraxolPodMode::Hover);
    EV_FreeGraxolPod();
    Pass();
    EXPECT_EQ(GraxolPodTask, nullptr);
    EXPECT_EQ(GraxolJetTask, nullptr) << "the jets go with their pod";
}

TEST_F(EventModelsTest, AFloatingPodTurnsRoundToATargetStraightBehind) {
    EV_CreateGraxolPod(0, 0, 0, 0, 0, 0);
    Task* pod = GraxolPodTask;
    Pass();
    EV_MoveGraxolPod(0, 0, -300);
    Pass();
    EXPECT_EQ(std::abs(pod->work->rotation.y), 182) << "a degree, not straight on away from it";
    EV_FreeGraxolPod();
}

// Sent to a point, the pod turns the shorter way toward it, comes round and
// glides onto it, whichever way it faced to begin with: slow, to points
// ahead and to the right, abeam to the left and behind; at the scenes'
// speeds, climbing steeply to a point close ahead and close behind (as the
// pods rise before their villain's demand), and diving fast at a point
// close off its nose (the charge at the heroes' heads) and far behind it.
TEST_F(EventModelsTest, AFloatingPodSentToAPointArrivesOnItAtFourHeadings) {
    struct Case {
        int32_t bearing; // from the way the pod faces
        float distance, climb, speed;
        int firstTurn;   // the sign of its first turn
        int frames;      // by when it is on the point
    };
    const Case cases[] = {{0x2000, 300.0f, 40.0f, 0.1f, 1, 700},   {-0x4000, 300.0f, 40.0f, 0.1f, -1, 700},
                          {0x6000, 300.0f, 40.0f, 0.1f, 1, 700},   {0x1600, 124.0f, 143.0f, 0.8f, 1, 150},
                          {-0x5000, 124.0f, 143.0f, 0.8f, -1, 400}, {0x1200, 145.0f, -26.0f, 6.0f, 1, 100},
                          {0x7000, 200.0f, -30.0f, 6.0f, 1, 400}};
    for (const int32_t start : {0x0000, 0x4000, 0x8000, 0xC000}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "heading " << std::hex << start << " bearing " << c.bearing
                                              << " speed " << c.speed);
            const Heading faces(start);
            const Vec3 at = {-120.0f, 30.0f, 75.0f};
            const Vec3 way = faces.Turned(c.bearing).Direction();
            const Vec3 target = {at.x + way.x * c.distance, at.y + c.climb, at.z + way.z * c.distance};
            EV_CreateGraxolPod(at.x, at.y, at.z, 0, ObjectYaw::ZAlong(faces).Units(), 0);
            Task* pod = GraxolPodTask;
            ASSERT_NE(pod, nullptr);
            EV_SetGraxolPodParam(c.speed);
            Pass();
            EV_MoveGraxolPod(target.x, target.y, target.z);
            Pass();
            const int32_t first = TurnBetween(faces, Heading::OfObjectZ(ObjectYaw(pod->work->rotation.y)));
            EXPECT_EQ(first, c.firstTurn * 182) << "a degree the shorter way round";
            int arrivedAt = -1;
            for (int frame = 1; frame <= 2000 && arrivedAt < 0; ++frame) {
                if (pod->work->mode == GraxolPodMode::Hover) arrivedAt = frame;
                else Pass();
            }
            EXPECT_GT(arrivedAt, 0) << "it never came onto the point";
            EXPECT_LE(arrivedAt, c.frames);
            EXPECT_EQ(pod->work->position.x, target.x);
            EXPECT_EQ(pod->work->position.y, target.y);
            EXPECT_EQ(pod->work->position.z, target.z);
            EV_FreeGraxolPod();
            Pass();
        }
    }
}

TEST_F(EventModelsTest, FullJetsThenOffDrainTheFlameBeforeShrinking) {
    EV_CreateGraxolPod(0, 0, 0, 0, 0, 0);
    Pass();
    const GraxolJetBlock* j = SmallWorkRecord<GraxolJetBlock>(GraxolJetTask);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->mode, GraxolJetMode::Hold);
    EV_GraxolPodJet2();
    Passes(20);
    EXPECT_NEAR(j->flameBlend, 1.0f, 1e-4f);
    EXPECT_EQ(j->scale, 1.0f);
    EV_GraxolPodJet0();
    Passes(10);
    EXPECT_NEAR(j->flameBlend, 0.5f, 1e-4f);
    EXPECT_EQ(j->scale, 1.0f) << "the flame drains first";
    Passes(15);
    EXPECT_EQ(j->flameBlend, 0.0f);
    EXPECT_LT(j->scale, 1.0f);
    EV_FreeGraxolPod();
}

TEST_F(EventModelsTest, ALandingPodOverEmptySpaceFreesItself) {
    Task* pod = EV_CreateGraxolPodB(0, 100, 0, 0, 0, 0);
    ASSERT_EQ(GraxolPodBTask, pod);
    Pass(); // finds no ground within reach and frees itself
    Pass();
    EXPECT_EQ(GraxolPodBTask, nullptr);
    EXPECT_EQ(IsTaskLive(pod), 0);
}

// ---- the water creature ----

TEST_F(EventModelsTest, FormZeroRidesItsWaveAndFacesItsWay) {
    EV_CreateMurko0(0, 10, 0, 0, 0, 0, 30);
    Task* form = EV_GetMurko0();
    ASSERT_NE(form, nullptr);
    EV_MoveMurko0Wave(60, 10, 0, 8.0f, 60);
    EXPECT_EQ(form->work->rotation.y, 32768) << "gliding along +x";
    // Pass k shows the wave at 3 (k - 1) degrees.
    Passes(31);
    EXPECT_NEAR(form->work->position.y, 10.0f + 8.0f, 1e-3f);
    EXPECT_NEAR(form->work->position.x, 31.0f, 1e-3f);
    Passes(30);
    EXPECT_NEAR(form->work->position.y, 10.0f, 1e-3f);
    EXPECT_EQ(form->work->mode, Murko0State::Idle);
    EV_MoveMurko0WaveB(form->work->position.x, 10, 30, 4.0f, 30);
    EXPECT_EQ(form->work->rotation.y, 16384) << "gliding along +z";
    EV_FreeMurko0();
    EXPECT_EQ(EV_GetMurko0(), nullptr);
}

TEST_F(EventModelsTest, FormZeroGrowsIntoTheSpinningColumn) {
    EV_CreateMurko0(0, 0, 0, 0, 0, 0, 30);
    Task* form = EV_GetMurko0();
    const auto* r = static_cast<const Murko0EventRecord*>(form->work->workPtrB);
    EV_GrowMurko0();
    Passes(30);
    EXPECT_NEAR(r->heightOffset, -25.0f, 1e-3f);
    EXPECT_EQ(form->work->mode, Murko0State::Grow);
    Pass();
    EXPECT_EQ(form->work->mode, Murko0State::Spin);
    EXPECT_EQ(r->glowScale.y, 1.0f);
    const int32_t spin = r->spinAngle;
    Pass();
    EXPECT_EQ(r->spinAngle - spin, 182);
    EV_FreeMurko0();
}

TEST_F(EventModelsTest, FormsOneAndTwoRiseInTwoFramesForALengthOfOneOrLess) {
    for (int32_t n : {1, 0, -3}) {
        EV_CreateMurko1(0, 0, 0, 0, 0, 0, n);
        Task* form = Murko1Task;
        ASSERT_NE(form, nullptr);
        EV_Murko1State1();
        Pass();
        EXPECT_EQ(form->work->mode, MurkoFormMode::Rise) << n;
        Pass();
        EXPECT_EQ(form->work->mode, MurkoFormMode::Puddle) << n;
        const auto* b = static_cast<const MurkoFormBlock*>(form->work->workPtrB);
        EXPECT_EQ(b->heightOffset, -30.0f) << n;
        EV_FreeMurko1();
        Pass();
    }
    // Sinking again restarts the counter.
    EV_CreateMurko2(0, 0, 0, 0, 0, 0, 10);
    EV_Murko2State2();
    Passes(5);
    EV_Murko2State2();
    EXPECT_EQ(Murko2Task->work->workIntA, 0);
    EV_FreeMurko2();
}

// ---- the frog ----

TEST_F(EventModelsTest, TheFrogBlendsToItsShapeAndActionSevenRestoresAtOnce) {
    Task* frog = EV_CreateShapeFrog();
    ASSERT_EQ(ShapeFrogTask, frog);
    const FrogMeshPart& part = EventActorModelSlots.frogParts[0];
    const Vec3 base = part.base[2];
    const Vec3 swelled = part.shapes[1][2];
    ASSERT_NE(base.y, swelled.y);
    EV_SetShapeFrogAction(0); // 20 frames toward shape 1
    Passes(21);
    EXPECT_NEAR(part.model->points[2].y, swelled.y, 1e-4f);
    EV_SetShapeFrogAction(7);
    Pass();
    EXPECT_EQ(part.model->points[2].y, base.y);
    EXPECT_EQ(static_cast<FrogShapeRecord*>(frog->work->objectPtr)->state, FrogShapeState::Still);
}

// A step starts from the shape the frog has, not from its base: an action
// begun again half way on goes on from there toward its shape.
TEST_F(EventModelsTest, AFrogStepBlendsOnFromTheShapeItHas) {
    EV_CreateShapeFrog();
    const FrogMeshPart& part = EventActorModelSlots.frogParts[0];
    const float base = part.base[2].y, swelled = part.shapes[1][2].y;
    ASSERT_NE(base, swelled);
    EV_SetShapeFrogAction(0); // 20 frames toward shape 1
    Passes(11);
    const float halfWay = part.model->points[2].y;
    ASSERT_GT(std::fabs(halfWay - base), 0.3f * std::fabs(swelled - base));
    EV_SetShapeFrogAction(0);
    Passes(3);
    const float after = part.model->points[2].y;
    // Between where it was and the shape, never back toward the base.
    EXPECT_LE(std::fabs(swelled - after), std::fabs(swelled - halfWay) + 1e-4f);
    Passes(18); // the step's 20 frames and the pass that takes it
    EXPECT_NEAR(part.model->points[2].y, swelled, 1e-4f);
}

// ---- actors ----

TEST_F(EventModelsTest, RobotsStandOnTheGroundAndTheLatestFigureHoldsItsSlot) {
    for (Task* (*create)() : {EV_CreateQ703Actor, EV_CreateQ704Actor, EV_CreateQ705Actor, EV_CreateQ701Actor}) {
        Task* robot = create();
        ASSERT_NE(robot, nullptr);
        robot->work->position = {10, 40, 10};
        Pass();
        ASSERT_NE(robot->work->control, nullptr);
        int32_t ground[3];
        EXPECT_EQ(robot->work->position.y, GetGroundHeightAt(10, 40, 10, ground)) << "no offset";
        FreeTask(robot);
    }
    Task* first = EV_CreateHeadActor();
    Task* second = EV_CreateHeadActor();
    EXPECT_EQ(HeadActorTask, second);
    EV_SetHeadActorMotion(1, 1.0f);
    const Action* talk = EventActorModelSlots.headRows[1].body;
    Passes(static_cast<int>(talk->motion->frameCount));
    EXPECT_EQ(second->work->workWordB, 2u) << "row 1 leads to row 2";
    EXPECT_EQ(first->work->workWordB, 0u) << "the first keeps running its own row";
    FreeTask(second);
    Pass();
    EXPECT_EQ(HeadActorTask, nullptr);
    FreeTask(first);
}

// The robots, Q-701 and the frog draw with their material colour replaced by
// white, the pursuer with 0.8 added to it: each still shows a colour of its
// own, so a frame tells them apart.
TEST_F(EventModelsTest, ActorsDrawnWithAReplacedOrAddedColourStillShowTheirOwn) {
    test_support::ColourRecorder r;
    auto colourOf = [](const ObjectNode* n) { return static_cast<const Model*>(n->model)->materials[0].diffuse; };
    auto brightened = [](uint32_t c) {
        uint32_t out = c & 0xFF000000u;
        for (int shift : {16, 8, 0}) out |= std::min<uint32_t>(255, (c >> shift & 0xFF) + 204) << shift;
        return out;
    };
    EventActorModels& m = EventActorModelSlots;
    // The pursuer's motion draws only with its texture list loaded, as the
    // scene's start loads it: a list that counts as loaded stands in.
    TexList* const pursuerList = m.pursuerTexlist;
    m.pursuerTexlist = stand_in::NoTextures();
    struct Case {
        const char* name;
        Task* (*create)();
        uint32_t colour;
    };
    const Case cases[] = {
        {"Q-703", EV_CreateQ703Actor, colourOf(m.q703.body)},
        {"Q-704", EV_CreateQ704Actor, colourOf(m.q704.body)},
        {"Q-705", EV_CreateQ705Actor, colourOf(m.q705.body)},
        {"Q-701", EV_CreateQ701Actor, colourOf(m.q701Body)},
        {"frog", EV_CreateShapeFrog, colourOf(m.frogTree->child)},
        {"pursuer", EV_CreateRynRobot, brightened(colourOf(m.pursuerRows[0].node->object))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Task* actor = c.create();
        ASSERT_NE(actor, nullptr);
        actor->work->position = {0, 0, 30};
        r.dev.clearCalls();
        Pass();
        EXPECT_TRUE(r.drew(c.colour));
        EXPECT_FALSE(r.drew(0xFFFFFFFFu)) << "drawn white";
        FreeTask(actor);
        Pass();
    }
    m.pursuerTexlist = pursuerList;
    // The villain sits on both pods, not inside them: his body starts at the
    // top of a pod's boxes.
    auto lowest = [](const Model* model) {
        float y = model->points[0].y;
        for (uint32_t v = 0; v < model->vertexCount; ++v) y = std::min(y, model->points[v].y);
        return y;
    };
    auto highest = [](const ObjectNode* root) {
        float y = 0.0f;
        for (const ObjectNode* n = root; n != nullptr; n = n == root ? n->child : n->sibling) {
            const auto* box = static_cast<const Model*>(n->model);
            for (uint32_t v = 0; v < box->vertexCount; ++v) y = std::max(y, box->points[v].y);
        }
        return y;
    };
    const float seat = lowest(static_cast<const Model*>(m.graxolBody->model));
    EXPECT_GE(seat, highest(m.graxolPodAction->object));
    EXPECT_GE(seat, highest(m.graxolPodBAction->object));
}

// A queued motion draws with its own texture list current, whatever list
// was current before: the motion's drawing needs its list loaded.
TEST_F(EventModelsTest, AQueuedMotionDrawsWithItsOwnTextureList) {
    test_support::ColourRecorder r;
    const Action* motion = EventActorModelSlots.pursuerRows[0].node;
    const uint32_t colour = static_cast<const Model*>(motion->object->model)->materials[0].diffuse;
    Task* robot = EV_CreateQ703Actor();
    ASSERT_NE(robot, nullptr);
    robot->work->position = {0, 0, 30};
    QueueControlMotion(robot->work, motion, stand_in::NoTextures(), 1.0f, 0, 0);
    // The robot's body list, which no scene has loaded here, is current.
    SetTexlist(EventActorModelSlots.q703.texlist);
    r.dev.clearCalls();
    Pass();
    EXPECT_TRUE(r.drew(colour));
    FreeTask(robot);
}

// The water creature's sprayed bits draw on every pass of their life, in
// their own colour, and are gone when it ends.
TEST_F(EventModelsTest, SprayedBitsDrawOnEveryPassOfTheirLife) {
    test_support::ColourRecorder r;
    ASSERT_NE(MurkoBitPieceObject, nullptr);
    const uint32_t colour = static_cast<const Model*>(MurkoBitPieceObject->model)->materials[0].diffuse;
    constexpr int kLife = 6;
    const MurkoBitEmitterRecord record = {kLife, 0, 0, 0, 0, 91, 100.0f, 1.3f, 1};
    const Vec3 at = {0, 10, 30};
    ASSERT_NE(SpawnMurkoBitPiece(&at, &record), nullptr);
    for (int pass = 1; pass < kLife; ++pass) {
        r.dev.clearCalls();
        Pass();
        EXPECT_TRUE(r.drew(colour)) << "pass " << pass;
    }
    r.dev.clearCalls();
    Pass();
    EXPECT_FALSE(r.drew(colour)) << "its life is over";
}

const ActorPathPoint kGroundPoints[] = {{0, 0, 0, 0, 0.0f, 0.0f, 0.0f}, {0, 0, 0, 0, 0.0f, 0.0f, 20.0f}};
const ActorPath kWalkOnTheGround = {2, kGroundPoints};

// An actor snapped to the ground keeps standing there pass after pass, also
// while it walks a path laid on the ground: a
// floor at the probe's own height is not found, which must not drop an
// actor resting on it to the no-ground height.
TEST_F(EventModelsTest, SnappedActorsKeepTheirGroundPassAfterPass) {
    constexpr float ground = 2.0f;
    const evtest::FlatFloor floor(ground, 10, 10);
    struct Case {
        const char* name;
        Task* (*create)();
        float rest; // above the ground
    };
    const Case cases[] = {
        {"Q-703", EV_CreateQ703Actor, 0.0f}, {"Q-704", EV_CreateQ704Actor, 0.0f},
        {"Q-705", EV_CreateQ705Actor, 0.0f}, {"Q-701", EV_CreateQ701Actor, 0.0f},
        {"pursuer", EV_CreateRynRobot, 0.0f}, {"car", EV_CreatePathActor, -3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Task* actor = c.create();
        ASSERT_NE(actor, nullptr);
        actor->work->position = {10, 40, 10};
        for (int pass = 1; pass <= 4; ++pass) {
            Pass();
            EXPECT_EQ(actor->work->position.y, ground + c.rest) << "pass " << pass;
        }
        // A walk along a path laid on the ground where it stands (the car,
        // which rests below the ground, is driven along paths at the road's
        // height instead).
        if (c.rest != 0.0f) {
            FreeTask(actor);
            continue;
        }
        EV_MoveAlongPath(actor, &kWalkOnTheGround, 0.1f, kControlPathRelative);
        for (int pass = 1; pass <= 4; ++pass) {
            Pass();
            EXPECT_EQ(actor->work->position.y, ground + c.rest) << "walking, pass " << pass;
        }
        EXPECT_GT(actor->work->position.z, 10.0f) << "it walks";
        FreeTask(actor);
    }
}

// ---- a skip ----

void EveryKindScript(int32_t mode) {
    if (mode != EventMode::Play) return;
    EV_SetRunning();
    EV_CreateHoverPod(0, 20, 0, 0, 0, 0);
    EV_CreateMurko0(20, 0, 0, 0, 0, 0, 30);
    EV_CreateMurkoBitEmitter(0, 0, 0, 1, 10, 0, 0, 0, 0);
    EV_CreateMurko1(40, 0, 0, 0, 0, 0, 20);
    EV_CreateMurko2(60, 0, 0, 0, 0, 0, 20);
    EV_CreateMurko4(80, 0, 0, 0, 0, 0, 20);
    EV_CreateShapeFrog();
    EV_CreateRynRobot();
    EV_CreateHeadActor();
    EV_CreateGraxolPod(0, 40, 0, 0, 0, 0);
    EV_GraxolPodJet2();
    EV_CreateBossPoseA(0, 0, 0, 0, 0, 0, 0);
    EV_CreateBossPoseB(0, 0, 0, 0, 0, 0, 0);
    EV_CreateBossPoseC(0, 0, 0, 0, 0, 0, 0);
    EV_CreateBossPoseD(0, 0, 0, 0, 0, 0, 0);
    EV_SetShapeFrogAction(2);
    EV_Murko1State1();
    EV_MoveMurko0Wave(40, 0, 0, 5.0f, 40);
    for (int i = 0; i < 120; ++i) EV_Wait(1);
}
const EventHeader kEveryKindEvent = {EveryKindScript, nullptr};

TEST_F(EventModelsTest, ASkipAtAnyWaitedFrameLeavesNoGlobalAndTheModelsAsLoaded) {
    auto points = [](ObjectNode* root) {
        std::vector<Vec3> all;
        for (ObjectNode* n = root; n != nullptr; n = n == root ? root->child : n->sibling) {
            const auto* m = static_cast<const Model*>(n->model);
            for (uint32_t v = 0; m && v < m->vertexCount; ++v) all.push_back(m->points[v]);
        }
        return all;
    };
    auto same = [](const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](Vec3 p, Vec3 q) {
                   return p.x == q.x && p.y == q.y && p.z == q.z;
               });
    };
    const EventActorModels& m = EventActorModelSlots;
    const std::vector<Vec3> form0 = points(m.murko0Base->object), form1 = points(m.murko1Body->object),
                            pod = points(m.hoverPodMotions[0].action->object);
    for (int skipAt : {61, 75, 100}) {
        SCOPED_TRACE(skipAt);
        passes = 0;
        StartScript(0x51, &kEveryKindEvent);
        bool joined = false;
        for (int i = 0; i < skipAt; ++i) {
            Pass();
            joined = joined || !same(points(m.murko0Base->object), form0);
        }
        EXPECT_NE(HoverPodTask, nullptr);
        EXPECT_TRUE(joined) << "the seams are rewritten while the scene plays";
        Press(kSkipButton);
        Pass();
        ASSERT_TRUE(FinishScene());
        for (Task* global : {HoverPodTask, Murko0Task, MurkoBitEmitterTask, Murko1Task, Murko2Task, Murko4Task,
                             ShapeFrogTask, RynRobotTask, HeadActorTask, BossPoseTaskA, BossPoseTaskB, BossPoseTaskC,
                             BossPoseTaskD, GraxolPodTask, GraxolJetTask}) {
            EXPECT_EQ(global, nullptr);
        }
        EXPECT_TRUE(same(points(m.murko0Base->object), form0));
        EXPECT_TRUE(same(points(m.murko1Body->object), form1));
        EXPECT_TRUE(same(points(m.hoverPodMotions[0].action->object), pod));
        for (const FrogMeshPart& part : m.frogParts) {
            for (uint32_t v = 0; v < part.model->vertexCount; ++v) EXPECT_EQ(part.model->points[v].y, part.base[v].y);
        }
    }
}

} // namespace
