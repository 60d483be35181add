// The scenes' movers, slots, screen effects and props, driven logic pass by
// logic pass as the main loop drives them.
#include <cmath>
#include <memory>
#include <vector>

#include "event_fixture.h"
#include "core/draw/stage_lights.h"
#include "core/game_random.h"
#include "core/bind/startup_binding.h"
#include "core/ids.h"
#include "player/land/ground_cache.h"
#include "core/draw/sprites.h"
#include "events/objects/effects/effect_models.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/matrix_stack.h"
#include "player/land/land_math.h"

namespace {

using evtest::EventTest;

class EffectsTest : public EventTest {
protected:
    static Task* NewTask(Vec3 at = {0.0f, 0.0f, 0.0f}) {
        Task* t = CreateTask(kTaskWork, 1, NullFunction);
        t->work->position = at;
        return t;
    }
    static bool AnyMover() {
        for (Task* t : MoverSlots)
            if (t != nullptr) return true;
        return false;
    }
};

// ---- movers ----

// A scene sets a line mover on a pass of its own: the mover sets itself up
// on that pass and the next, and moves from the third.
Task* MovedByScene = nullptr;
void LineMoverScene(int32_t mode) {
    if (mode != EventMode::Play) return;
    EV_SetRunning();
    EV_SetMoveObj(MovedByScene, 0.0f, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 10);
    EV_Wait(30);
}
const EventHeader LineMoverHeader = {LineMoverScene, nullptr};

TEST_F(EffectsTest, LineMoverSetOnPassOneMovesFromPassThreeAndEndsOnTheLast) {
    MovedByScene = NewTask();
    StartScript(0x1F3, &LineMoverHeader);
    ASSERT_TRUE(PassUntil([] { return AnyMover(); }, 5)) << "the scene set no mover";
    // The pass that set it has run: it is pass 1.
    Pass();
    EXPECT_EQ(MovedByScene->work->position.x, 0.0f) << "pass 2 only takes the start state";
    for (int step = 1; step <= 10; ++step) {
        Pass();
        EXPECT_FLOAT_EQ(MovedByScene->work->position.x, static_cast<float>(step)) << "pass " << step + 2;
    }
    EXPECT_TRUE(AnyMover()) << "the slot is held through the tenth step";
    Pass();
    EXPECT_FALSE(AnyMover());
    EXPECT_FLOAT_EQ(MovedByScene->work->position.x, 10.0f);
}

TEST_F(EffectsTest, TurningMoversTakeThePlainDifferenceAndRoundDegrees) {
    struct Row {
        bool degrees;
        float from, to;
        int32_t frames, step, end;
    };
    // 0 to 0xF000 goes the long way, +0x3C00 a frame; 90 degrees in three
    // steps of trunc(30 x 182.04 + 0.5) end at 16383.
    const Row rows[] = {{false, 0.0f, 0xF000, 4, 0x3C00, 0xF000}, {true, 0.0f, 90.0f, 3, 5461, 16383}};
    for (const Row& r : rows) {
        Task* t = NewTask();
        if (r.degrees) EV_SetMoveObjRotDeg(t, 0, 0, 0, 0, 0, 0, 0, r.from, 0, 0, r.to, 0, r.frames);
        else EV_SetMoveObjRot(t, 0, 0, 0, 0, 0, 0, 0, static_cast<int32_t>(r.from), 0, 0, static_cast<int32_t>(r.to), 0, r.frames);
        Passes(3); // set up, started, the first step
        EXPECT_EQ(t->work->rotation.y, r.step);
        Passes(r.frames - 1);
        EXPECT_EQ(t->work->rotation.y, r.end);
        Passes(2);
        EXPECT_FALSE(AnyMover());
    }
}

TEST_F(EffectsTest, AnEleventhMoverIsIgnored) {
    for (int i = 0; i < kMoverSlotCount; ++i) EV_SetMoveObj(NewTask(), 0, 0, 0, 1, 1, 1, 100);
    Task* late = NewTask({5.0f, 5.0f, 5.0f});
    EV_SetMoveObj(late, 0, 0, 0, 50, 50, 50, 5);
    Passes(4);
    EXPECT_FLOAT_EQ(late->work->position.x, 5.0f);
    EV_ClearMoveObjAll();
    EXPECT_FALSE(AnyMover());
}

TEST_F(EffectsTest, AFollowerEndsWhenItsTargetGoesOrItsPoolEntryHoldsANewTask) {
    for (bool reused : {false, true}) {
        Task* t = NewTask();
        Task* target = NewTask({1.0f, 2.0f, 3.0f});
        EV_SetMoveObjFollow(t, 10.0f, 0.0f, 0.0f, kMoverEndless, target);
        Passes(3);
        EXPECT_FLOAT_EQ(t->work->position.x, 11.0f);
        target->work->position.x = 4.0f;
        Pass();
        EXPECT_FLOAT_EQ(t->work->position.x, 14.0f);
        if (reused) {
            DestroyTask(target);
            Task* again = NewTask({100.0f, 0.0f, 0.0f});
            ASSERT_EQ(again, target) << "the pool hands the freed entry out again";
        } else {
            FreeTask(target);
        }
        Passes(2);
        EXPECT_FALSE(AnyMover()) << reused;
        EXPECT_FLOAT_EQ(t->work->position.x, 14.0f) << "the moved task stays where it was left";
        if (reused) FreeTask(target);
        Pass();
    }
}

TEST_F(EffectsTest, KindFiveKeepsItsOffsetUnturnedAndTurnsWithTheTarget) {
    Task* t = NewTask();
    Task* target = NewTask({0.0f, 0.0f, 0.0f});
    // An offset along +z faces a quarter turn: atan2(10, 0).
    EV_SetMoveObjFollowTurn(t, 0.0f, 0.0f, 10.0f, 100, target);
    Passes(3);
    EXPECT_EQ(t->work->rotation.y, 0x4000);
    target->work->rotation.y = 0x1000;
    Pass();
    EXPECT_EQ(t->work->rotation.y, 0x5000);
    EXPECT_FLOAT_EQ(t->work->position.z, 10.0f);
    EXPECT_FLOAT_EQ(t->work->position.x, 0.0f);
}

TEST_F(EffectsTest, KindSevenTurnsItsOffsetWithThePlayer) {
    auto pw = std::make_unique<PlayerWork>();
    pw->physics[PhysParam::DisplayHeightOffset] = 6.0f;
    Task* player = NewTask({100.0f, 0.0f, 0.0f});
    PlayerTasks[0] = player;
    PlayerTaskWorks[0] = player->work;
    PlayerWorks[0] = pw.get();
    // The offset is turned about y by 0x8000 - yaw: a half turn for yaw 0,
    // none for yaw 0x8000.
    for (auto [yaw, x] : {std::pair{0, 95.0f}, std::pair{0x8000, 105.0f}}) {
        player->work->rotation.y = yaw;
        Task* t = NewTask();
        EV_SetMoveObjOnPlayer(t, 0, 5.0f, 1.0f, 0.0f, 3);
        Passes(3);
        EXPECT_NEAR(t->work->position.x, x, 1e-3f) << yaw;
        EXPECT_NEAR(t->work->position.y, 7.0f, 1e-3f);
        EXPECT_NEAR(t->work->position.z, 0.0f, 1e-3f);
        Passes(3);
    }
    PlayerWorks[0] = nullptr;
}

TEST_F(EffectsTest, NoFramesTakeOneAndTheClearsFreeEveryMover) {
    Task* t = NewTask();
    EV_SetMoveObj(t, 0, 0, 0, 8, 0, 0, 0);
    Passes(3);
    EXPECT_FLOAT_EQ(t->work->position.x, 8.0f);
    EV_SetMoveObjFollow(t, 1, 0, 0, kMoverEndless, NewTask());
    EV_SetMoveObjFollow(NewTask(), 1, 0, 0, kMoverEndless, t);
    EV_ClearMoveObj(t);
    int held = 0;
    for (Task* m : MoverSlots) held += m != nullptr;
    EXPECT_EQ(held, 1) << "only the mover of the other task is left";
    EV_ClearMoveObjAll();
    EXPECT_FALSE(AnyMover());
}

// ---- slots ----

TEST_F(EffectsTest, AModelSlotPlaysItsMotionTwiceThenHoldsFrameZero) {
    Motion motion{nullptr, 30, 0, 0};
    ObjectNode node{};
    Action action{&node, &motion};
    EV_CreateModelSlot(0, 0, 0, 0, 0, 0, 1, 1, 1, &node, nullptr, 3);
    EV_SetModelSlotParam(3, &action, 2);
    EV_SetModelSlotMotion(3, 2, 1.0f, 2);
    Task* slot = EV_GetModelSlot(3);
    ASSERT_NE(slot, nullptr);
    Passes(59);
    EXPECT_EQ(slot->work->mode, ModelSlotMode::Playing);
    Pass();
    EXPECT_EQ(slot->work->mode, ModelSlotMode::Still);
    EXPECT_EQ(slot->work->objectFloat, 0.0f);
    Passes(5);
    EXPECT_EQ(slot->work->objectFloat, 0.0f);
    EV_DeleteModelSlot(3);
    EXPECT_EQ(EV_GetModelSlot(3), nullptr);
}

TEST_F(EffectsTest, SlotNumbersOutsideTheirTablesAreIgnoredAndABusySlotFreesItsTask) {
    ObjectNode node{};
    EV_CreateModelSlot(0, 0, 0, 0, 0, 0, 1, 1, 1, &node, nullptr, kModelSlotCount);
    EV_CreateModelSlot(0, 0, 0, 0, 0, 0, 1, 1, 1, &node, nullptr, -1);
    EV_CreateSpriteOnTask(nullptr, kSpriteSlotCountA, 0, 0, 0, nullptr);
    EV_CreateSpriteOnTaskB(nullptr, kSpriteSlotCountB, 0, 0, 0, nullptr, 0);
    EXPECT_EQ(EV_CreateWaveEmitter(0, 0, 0, 1, 1, 1, 1, kWaveEmitterCount), nullptr);
    Pass();
    EXPECT_EQ(LiveTaskCount(), 0);
    EV_CreateModelSlot(0, 0, 0, 0, 0, 0, 1, 1, 1, &node, nullptr, 0);
    Task* first = EV_GetModelSlot(0);
    EV_CreateModelSlot(0, 0, 0, 0, 0, 0, 1, 1, 1, &node, nullptr, 0);
    Pass();
    EXPECT_EQ(LiveTaskCount(), 1);
    EXPECT_NE(EV_GetModelSlot(0), nullptr);
    (void)first;
}

TEST_F(EffectsTest, APointSpriteBlanksEveryNinthPass) {
    EV_CreateSpriteAt(nullptr, 4, 1.0f, 2.0f, 3.0f, nullptr);
    Task* s = SpriteSlotsA[4];
    ASSERT_NE(s, nullptr);
    int blanks = 0;
    for (int i = 0; i < 27; ++i) {
        Pass();
        blanks += s->work->spareWord == 0;
    }
    EXPECT_EQ(blanks, 3);
    EXPECT_FLOAT_EQ(s->work->position.y, 2.0f);
}

TEST_F(EffectsTest, FollowingSpritesGrowToOneHundredAndTurnTheirOffsetWithTheCarrier) {
    Task* carrier = NewTask({10.0f, 0.0f, 0.0f});
    EV_CreateSpriteOnTaskB(carrier, 2, 5.0f, 0.0f, 0.0f, nullptr, 0);
    EV_SetSpriteSlotBSize(2, 99.5f, 50.0f);
    EV_SetSpriteSlotBGrowth(2, 1.0f, 1.0f);
    Passes(3);
    Task* s = SpriteSlotsB[2];
    EXPECT_FLOAT_EQ(s->work->scale.x, 100.5f) << "one step past 99.5, then no more";
    EXPECT_FLOAT_EQ(s->work->scale.y, 51.0f);
    // A quarter turn about y: the sprite turns its offset about minus y.
    carrier->work->rotation.y = 0x4000;
    Pass();
    Matrix m;
    kvLoadIdentity(&m);
    kvRotateY(&m, -0x4000);
    const Vec3 turned = land::TransformVector(m, {5.0f, 0.0f, 0.0f});
    EXPECT_NEAR(s->work->position.x, 10.0f + turned.x, 1e-4f);
    EXPECT_NEAR(s->work->position.z, turned.z, 1e-4f);
    EXPECT_NEAR(std::fabs(turned.z), 5.0f, 1e-4f) << "the offset is turned off the x axis";
}

// ---- screen effects ----

TEST_F(EffectsTest, AFadeIsGoneAfterTwentyPasses) {
    Task* fade = EV_CreateScreenFade(-0.05f, 1.0f, 0.0f, 0.0f, 0.0f);
    Passes(19);
    EXPECT_GT(fade->work->scale.x, 0.0f);
    Pass();
    EXPECT_LE(fade->work->scale.x, 0.0f + 1e-6f);
    EXPECT_EQ(ScreenFadeDrawDepth(fade), 22047.0f) << "the default depth -1";
    EV_SetScreenFadeDepth(fade, -2.0f);
    EXPECT_EQ(ScreenFadeDrawDepth(fade), -2.0f);
}

TEST_F(EffectsTest, AScreenSpriteReachesItsTargetOnTheLastFadeFrame) {
    Task* s = EV_CreateScreenSprite(nullptr, 1);
    EV_FadeScreenSprite(s, 1.0f, 4);
    for (float want : {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}) {
        Pass();
        EXPECT_FLOAT_EQ(s->work->position.x, want);
    }
}

TEST_F(EffectsTest, ScanLinesStepTheirOffsetByTheSpacing) {
    EV_CreateScanlineFx(0xFF, 0, 0, 0, 3);
    ScanlineOffset = 0;
    int seen[4];
    for (int& v : seen) {
        Pass();
        v = ScanlineOffset;
    }
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[1], 2);
    EXPECT_EQ(seen[2], 0);
    EXPECT_EQ(seen[3], 1);
    EV_FreeScanlineFx();
    Pass();
    EXPECT_EQ(LiveTaskCount(), 0);
}

TEST_F(EffectsTest, ScreenNoiseFlickersOnFramesFifteenToTwentyAndFiftyToFiftyThree) {
    EV_CreateScreenNoise(1, 200, 10, 10);
    Pass(); // mode 0 runs its one frame, on the black screen
    ASSERT_EQ(ScreenNoiseTask->work->mode, ScreenNoiseMode::Flicker);
    // The frames of mode 1 that show noise, over two 60-frame cycles.
    std::vector<int> noisy;
    for (int frame = 1; frame <= 120; ++frame) {
        Pass();
        if (ScreenNoiseShowsNoise(ScreenNoiseTask)) noisy.push_back(frame);
    }
    const std::vector<int> want = {15, 16, 17, 18, 19, 20, 50, 51, 52, 53, 75, 76, 77, 78, 79, 80, 110, 111, 112, 113};
    EXPECT_EQ(noisy, want);
    EV_FreeScreenNoise();
    EXPECT_EQ(ScreenNoiseTask, nullptr);
}

TEST_F(EffectsTest, NoiseStepAndFlashStepsCountNoFramesAsOne) {
    EV_CreateScreenNoise(1, 1, 0, 1);
    ASSERT_NE(ScreenNoiseTask, nullptr);
    // 1 + trunc(112 / 1).
    EXPECT_EQ(static_cast<ScreenNoiseRecord*>(ScreenNoiseTask->work->workPtrB)->step, 113);
    EV_FreeScreenNoise();
}

// A scene that runs the flash: the flash waits a pass inside its start.
int32_t FlashIn = 5, FlashHold = 0, FlashOut = 5;
void FlashScene(int32_t mode) {
    if (mode != EventMode::Play) return;
    EV_SetRunning();
    EV_StartWhiteFlashHold(FlashIn, FlashHold, FlashOut);
    EV_Wait(100);
}
const EventHeader FlashHeader = {FlashScene, nullptr};

TEST_F(EffectsTest, AWhiteFlashOfFiveFramesStepsByFiftyOneAndHoldsFromItsFifthFrame) {
    StartScript(0x1F0, &FlashHeader);
    // The pass the flash is made in is its first frame; it makes its block.
    ASSERT_TRUE(PassUntil([] { return WhiteFlashTask != nullptr; }, 10));
    int frame = 1;
    while (WhiteFlashTask->work->mode != WhiteFlashMode::Hold && frame < 10) {
        Pass();
        ++frame;
    }
    auto* r = static_cast<WhiteFlashRecord*>(WhiteFlashTask->work->workPtrB);
    EXPECT_EQ(r->stepIn, 51);
    EXPECT_EQ(frame, 5) << "four steps of 51, the last to 255";
    EXPECT_EQ(r->color >> 24, 255u);
    ASSERT_TRUE(PassUntil([] { return WhiteFlashTask == nullptr; }, 40)) << "the flash frees itself and its global";
}

// ---- props ----

TEST_F(EffectsTest, AGemRingGoesRoundInTwoHundredFiftySixPassesAndScattersOutward) {
    Task* gems[kGemRingMembers];
    for (Task*& g : gems) g = NewTask();
    EV_CreateGemRing(0, 5, 0, 10.0f, 0x100, gems[0], gems[1], gems[2], gems[3], gems[4], gems[5], gems[6]);
    Pass(); // mode 0 becomes 1
    Pass();
    const Vec3 first = gems[0]->work->position;
    Passes(128);
    EXPECT_NEAR(gems[0]->work->position.x, -first.x, 1e-3f) << "half way round";
    Passes(128);
    EXPECT_NEAR(gems[0]->work->position.x, first.x, 1e-3f);
    EXPECT_NEAR(gems[0]->work->position.z, first.z, 1e-3f);
    Passes(64);
    const Vec3 before = gems[2]->work->position;
    EV_ScatterGemRing(2.0f);
    Pass();
    const Vec3 d = land::Sub(gems[2]->work->position, before);
    EXPECT_NEAR(land::Length(d), 2.0f, 1e-4f);
    EXPECT_EQ(d.y, 0.0f);
    EXPECT_GT(land::Dot(d, {before.x, 0.0f, before.z}), 0.0f) << "away from the centre";
    EV_FreeGemRing();
    EXPECT_EQ(GemRingTask, nullptr);
}

TEST_F(EffectsTest, ASplashAtSpeedOneShowsItsColumnAtEightRingsFromTwentyAndEndsAtSixty) {
    EV_CreateSplashEmitter(0, 0, 0, 1.0f, 1.0f);
    Pass(); // mode 0 becomes 1
    int columnAt = 0, rings = 0, endedAt = 0;
    for (int frame = 1; frame <= 62 && endedAt == 0; ++frame) {
        const int before = LiveTaskCount();
        const bool hadColumn = SplashColumnTask != nullptr;
        Pass();
        if (!hadColumn && SplashColumnTask != nullptr) columnAt = frame;
        if (LiveTaskCount() > before + (SplashColumnTask != nullptr && !hadColumn)) ++rings;
        if (SplashMasterTask != nullptr && SplashMasterTask->work->mode == 2 && endedAt == 0) endedAt = frame;
    }
    EXPECT_EQ(columnAt, 8);
    EXPECT_EQ(rings, 9) << "frames 20, 25, ... 60";
    EXPECT_EQ(endedAt, 60);
    const SplashTimes tiny = SplashTimesFor(10.0f);
    EXPECT_EQ(tiny.ringEvery, 1) << "trunc(5 / 10) would divide by nothing";
}

TEST_F(EffectsTest, AWaveEmitterEveryTwentyForAHundredSpawnsFiveRings) {
    ASSERT_NE(EV_CreateWaveEmitter(0, 0, 0, 100.0f, 1.0f, 20, 100, 4), nullptr);
    int spawned = 0;
    for (int i = 0; i < 110; ++i) {
        const int before = LiveTaskCount();
        Pass();
        spawned += LiveTaskCount() > before;
    }
    EXPECT_EQ(spawned, 5);
    EXPECT_EQ(WaveEmitterSlots[4], nullptr) << "the emitter freed itself and its slot";
}

TEST_F(EffectsTest, ABoltFadesOverItsLastThirtyFramesAndStopsAtItsEnd) {
    Task* bolt = EV_CreateLightningBolt(0, 0, 0, 100, 0.5f, 3.0f);
    EV_SetTaskMode(bolt, BoltMode::Running);
    Passes(70);
    EXPECT_FLOAT_EQ(bolt->work->scale.z, 1.0f);
    Passes(30);
    EXPECT_EQ(bolt->work->mode, BoltMode::Done);
    EXPECT_NEAR(bolt->work->scale.z, 1.0f - 30 * 0.033f, 1e-4f);
    EV_SetLightningBoltParams(bolt, 0.1f, 99.0f, 1.0f);
    EXPECT_EQ(bolt->motionWork->As<LightningBoltWork>()->phaseStep, 10) << "a bolt under way keeps its parameters";
}

TEST_F(EffectsTest, ACaptureBeamWidensByItsStepsAndHoldsAtItsMaximum) {
    Task* beam = EV_CreateCaptureBeam(0, 0, 0, 0, 0, 0);
    EV_SetCaptureBeamParams(beam, 0.3f, -1.0f, -1.0f, -1.0f, -1.0f, 0);
    EXPECT_EQ(beam->work->scale.y, 1.0f) << "-1 leaves the length";
    EXPECT_FLOAT_EQ(beam->motionWork->As<CaptureBeamWork>()->spinStep, 768.0f);
    EV_SetCaptureBeamMode(beam, CaptureBeamMode::Widen);
    Passes(4);
    EXPECT_NEAR(beam->work->scale.x, 0.1f, 1e-6f);
    Passes(10);
    EXPECT_FLOAT_EQ(beam->work->scale.x, 0.3f);
}

// As the scenes call it: 0 keeps a value, so a beam given only its two
// maxima still widens by its own step, and the closing all-zero call keeps
// everything.
TEST_F(EffectsTest, ACaptureBeamGivenItsMaximaWithZerosForTheRestWidens) {
    Task* beam = EV_CreateCaptureBeam(0, 0, 0, 0, 0, 0);
    EV_SetCaptureBeamParams(beam, 0.15f, 0.0f, 0.15f, 0.0f, 0.0f, 0);
    EXPECT_EQ(beam->work->scale.y, 1.0f) << "0 leaves the length";
    EV_SetCaptureBeamMode(beam, CaptureBeamMode::Widen);
    Passes(10);
    EXPECT_GT(beam->work->scale.x, 0.0f);
    EXPECT_LE(beam->work->scale.x, 0.15f);
    Passes(20);
    EXPECT_FLOAT_EQ(beam->work->scale.x, 0.15f);
    EV_SetCaptureBeamParams(beam, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    EXPECT_FLOAT_EQ(beam->motionWork->As<CaptureBeamWork>()->maxWidth, 0.15f);
    EXPECT_FLOAT_EQ(beam->motionWork->As<CaptureBeamWork>()->maxDepth, 0.15f);
    EXPECT_EQ(beam->work->scale.y, 1.0f);
}

TEST_F(EffectsTest, ASpotlightAimedAtAPointFacesItInOnePass) {
    Task* spot = EV_CreateSpotlight(0, 0, 0);
    Pass();
    const Vec3 target = {30.0f, 20.0f, 40.0f};
    EV_SetSpotlight(spot, target.x, target.y, target.z);
    Pass();
    EXPECT_EQ(spot->work->mode, SpotlightMode::Held);
    // The cone reaches along its model's -x, turned as it is drawn.
    const TaskWork* tw = spot->work;
    Matrix m;
    kvLoadIdentity(&m);
    kvRotateY(&m, tw->rotation.y + 0x8000);
    kvRotateZ(&m, tw->rotation.z);
    Vec3 axis = land::TransformVector(m, {-1.0f, 0.0f, 0.0f});
    const Vec3 d = land::Scale(target, 1.0f / land::Length(target));
    EXPECT_NEAR(land::Dot(axis, d), 1.0f, 1e-3f);
    Passes(3);
    EXPECT_EQ(spot->work->rotation.y, tw->rotation.y) << "held";
}

TEST_F(EffectsTest, AGlintShinesAtMostEightTimesABurstThenRests) {
    EV_CreateGlints(0, 0, 0, 1);
    Pass();
    Task* glint = GlintParentTask->firstChild;
    ASSERT_NE(glint, nullptr);
    ASSERT_TRUE(PassUntil([&] { return glint->work->mode == GlintMode::Shining; }, 200));
    uint32_t most = 0;
    ASSERT_TRUE(PassUntil([&] {
        most = std::max(most, glint->work->workWordA);
        return glint->work->mode == GlintMode::Resting;
    }, 300));
    EXPECT_EQ(most, 7u);
    Pass();
    EXPECT_GE(glint->work->objectInt, 60);
    EXPECT_LE(glint->work->objectInt, 139);
    EV_FreeGlints();
}

TEST_F(EffectsTest, TheGatheringLayoutIsFixedAndLeavesTheSharedGeneratorAlone) {
    crt_srand(12345);
    const int32_t expected = crt_rand();
    crt_srand(12345);
    EV_CreateStageObjTask(4);
    EXPECT_EQ(crt_rand(), expected);
    int32_t n = 0;
    const GatherPiece* a = GatherPieces(&n);
    ASSERT_EQ(n, 4);
    const GatherPiece first = a[0];
    EXPECT_GE(first.radius, 10.0f);
    EXPECT_LE(first.radius, 50.0f);
    EXPECT_EQ(a[1].angle, 65536 * 3 / 4);
    EV_CreateStageObjTask(9);
    GatherPieces(&n);
    EXPECT_EQ(n, 4) << "a second create does nothing";
    EV_FreeStageObjTask();
    Pass();
    EV_CreateStageObjTask(4);
    EXPECT_EQ(GatherPieces(&n)[0].radius, first.radius);
    EV_FreeStageObjTask();
}

TEST_F(EffectsTest, AHandToldToCloseWhileOpeningKeepsOpening) {
    Task* hand = EV_CreateGrabHand(0, 0, 0, 0, 0, 0);
    EV_SetTaskModeIfIdle(hand, GrabHandMode::Close);
    ASSERT_TRUE(PassUntil([&] { return hand->work->mode == GrabHandMode::Rest; }, 1000));
    EXPECT_EQ(hand->work->objectInt, kGrabHandClosed);
    EV_SetTaskModeIfIdle(hand, GrabHandMode::Open);
    Pass();
    EV_SetTaskModeIfIdle(hand, GrabHandMode::Close);
    EXPECT_EQ(hand->work->mode, GrabHandMode::Open);
    ASSERT_TRUE(PassUntil([&] { return hand->work->mode == GrabHandMode::Rest; }, 100));
    EXPECT_EQ(hand->work->objectInt, 0);
}

TEST_F(EffectsTest, CloudsAreUnseenWithinFortyAndBeyondFourHundred) {
    struct Row {
        float d, fade;
    };
    const Row rows[] = {{39.9f, 0.0f}, {60.0f, 0.5f}, {100.0f, 1.0f}, {300.0f, 0.5f}, {400.1f, 0.0f}};
    for (const Row& r : rows) EXPECT_NEAR(CameraParticleFade(r.d), r.fade, 1e-3f) << r.d;
}

TEST_F(EffectsTest, APolygonEasesItsAlphaAndScalesACopyOfThePoints) {
    float points[6] = {10, 20, 30, 40, 50, 60};
    ScreenScaleX = 2.0f;
    ScreenScaleY = 3.0f;
    Task* p = EV_CreateScreenPolygon(0x00102030, points, 3);
    Task* again = EV_CreateScreenPolygon(0x00102030, points, 3);
    ScreenScaleX = ScreenScaleY = 1.0f;
    EXPECT_EQ(points[0], 10.0f) << "the script's list is left as it was";
    EXPECT_EQ(static_cast<const float*>(again->work->workPtrB)[1], 60.0f);
    EV_FadeScreenPolygon(p, 255, 4);
    const int want[] = {63, 111, 147, 174};
    for (int w : want) {
        Pass();
        EXPECT_EQ(ScreenPolygonAlpha(p), w);
    }
    Passes(60);
    EXPECT_EQ(ScreenPolygonAlpha(p), 252) << "the integer step runs out short of 255";
    EV_FadeScreenPolygon(p, 9, 0);
    EXPECT_EQ(ScreenPolygonAlpha(p), 9);
}

TEST_F(EffectsTest, ASpawnerOfIntervalZeroThrowsEveryOtherPass) {
    Task* s = EV_CreateRandomSpawner(0, 1000, 0, 0.0f, 1.0f, 0.0f, 0);
    Pass(); // its first run makes the description
    int thrown = 0;
    for (int i = 0; i < 10; ++i) {
        const int before = LiveTaskCount();
        Pass();
        thrown += LiveTaskCount() > before;
    }
    EXPECT_EQ(thrown, 5);
    FreeTask(s);
}

TEST_F(EffectsTest, DebrisGoesAfterOneHundredSeventyFrames) {
    // The first piece comes after the interval and the throwing pass.
    Task* s = EV_CreateRandomSpawner(0, 50, 0, 0.0f, 1.0f, 0.0f, 20);
    Task* piece = nullptr;
    ASSERT_TRUE(PassUntil([&] {
        for (Task* t = TaskListHeads[3]; t; t = t->next)
            if (t != s) piece = t;
        return piece != nullptr;
    }, 30));
    FreeTask(s);
    // It falls under gravity every frame it lives.
    int moved = 0;
    for (int i = 0; i < 400 && IsTaskLive(piece) && piece->work != nullptr; ++i) {
        const float y = piece->work->position.y;
        Pass();
        moved += IsTaskLive(piece) && piece->work != nullptr && piece->work->position.y != y;
    }
    EXPECT_EQ(moved, 170);
    EXPECT_FALSE(IsTaskLive(piece) && piece->work != nullptr) << "then it frees itself";
}

// Each piece spins about each axis one way or the other, not all the same way.
TEST_F(EffectsTest, DebrisSpinsEitherWay) {
    Task* s = EV_CreateRandomSpawner(0, 1000, 0, 0.0f, 1.0f, 0.0f, 0);
    Passes(41); // twenty pieces
    int positive[3] = {}, negative[3] = {}, pieces = 0;
    for (Task* t = TaskListHeads[3]; t; t = t->next) {
        if (t == s || t->motionWork == nullptr) continue;
        ++pieces;
        const DebrisWork* d = ViewOf<DebrisWork>(t->motionWork);
        for (int i = 0; i < 3; ++i) {
            positive[i] += d->spin[i] > 0;
            negative[i] += d->spin[i] < 0;
        }
    }
    ASSERT_GE(pieces, 15);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(positive[i], 0) << "axis " << i;
        EXPECT_GT(negative[i], 0) << "axis " << i;
    }
    FreeTask(s);
}

TEST_F(EffectsTest, DebrisBouncesUpOffTheFloorAtHalfItsFallSpeed) {
    const evtest::FlatFloor floor(0.0f, 0, 0);
    // No push and no spread: the piece drops straight down from 20 up.
    Task* s = EV_CreateRandomSpawner(0, 20, 0, 0.0f, 1.0f, 0.0f, 0);
    Task* piece = nullptr;
    ASSERT_TRUE(PassUntil([&] {
        for (Task* t = TaskListHeads[3]; t; t = t->next)
            if (t != s) piece = t;
        return piece != nullptr;
    }, 5));
    FreeTask(s);
    auto velocity = [&] { return ViewOf<DebrisWork>(piece->motionWork)->velocity.y; };
    int bounces = 0;
    for (int i = 0; i < 120 && bounces < 2; ++i) {
        const float fallingAt = velocity();
        Pass();
        ASSERT_GE(piece->work->position.y, 0.0f) << "it never sinks into the floor";
        if (!(ViewOf<DebrisWork>(piece->motionWork)->stateBits & DebrisState::Bounced)) continue;
        ++bounces;
        SCOPED_TRACE(bounces);
        // This pass's fall: the drag and gravity step before the floor stops it.
        const float fall = fallingAt - (0.01f * fallingAt + 0.1f);
        ASSERT_LT(fall, 0.0f);
        EXPECT_EQ(piece->work->position.y, 0.0f) << "it lands on the floor";
        EXPECT_FLOAT_EQ(velocity(), -0.5f * fall) << "and leaves it upward at half the speed it fell";
        Pass();
        EXPECT_GT(piece->work->position.y, 0.0f) << "the next pass takes it up off the floor";
    }
    EXPECT_EQ(bounces, 2);
    FreeTask(piece);
}

TEST_F(EffectsTest, APastPersonStandsAboveTheGroundAndWearsItsFaceWhileItLives) {
    RunStartupInitialisers(); // binds the person's models, as the program's start-up does
    constexpr float ground = 2.0f;
    const evtest::FlatFloor floor(ground, 10, 10);
    auto faces = [] {
        std::vector<uint32_t> out;
        for (const Model* face : EffectModelSlots.pastPersonFaces) out.push_back(face->materials[0].texture & 0xFFFFu);
        return out;
    };
    Task* person = EV_CreatePastPerson();
    ASSERT_NE(person, nullptr);
    ASSERT_NE(person->work->control, nullptr) << "scripts drive it through a control record";
    person->work->position = {10, 40, 10};
    EV_SetGroundFlags(person, kControlSnapToGround);
    for (int pass = 1; pass <= 3; ++pass) {
        Pass();
        EXPECT_FLOAT_EQ(person->work->position.y, ground + 1.4f) << "pass " << pass;
    }
    EXPECT_EQ(faces(), (std::vector<uint32_t>{2, 2})) << "it starts with the rest face";
    EV_SetPastPersonTexture(person, 3);
    Pass();
    EXPECT_EQ(faces(), (std::vector<uint32_t>{3, 3}));
    EV_SetPastPersonTexture(nullptr, 1); // ignored
    DestroyTask(person);
    EXPECT_EQ(faces(), (std::vector<uint32_t>{2, 2})) << "the faces are shared: the rest face goes back";
}

TEST_F(EffectsTest, APastPersonsHeadTurnsByTheCameraAnglesAndNoOtherNodeDoes) {
    RunStartupInitialisers();
    const EventEffectModels& m = EffectModelSlots;
    ASSERT_NE(m.pastPersonHead, nullptr);
    // Where the node's +z (its face) points after the callback.
    auto facing = [](ObjectNode* node) {
        kvPushMatrix(nullptr);
        kvLoadIdentity(nullptr);
        TurnPastPersonHead(node);
        Matrix here;
        kvGetMatrix(&here);
        kvPopMatrix1();
        return land::TransformVector(here, {0.0f, 0.0f, 1.0f});
    };
    auto near = [](Vec3 a, Vec3 b) { return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f; };
    const Vec3 ahead = {0.0f, 0.0f, 1.0f};
    PastPersonHeadTurn = {0, 0};
    EXPECT_TRUE(near(facing(m.pastPersonHead), ahead)) << "0 unless a scene sets them";
    PastPersonHeadTurn = {0x4000, 0};
    const Vec3 turned = facing(m.pastPersonHead);
    EXPECT_NEAR(std::fabs(turned.x), 1.0f, 1e-4f) << "a quarter turn about y faces it sideways";
    EXPECT_NEAR(turned.y, 0.0f, 1e-4f);
    EXPECT_TRUE(near(facing(m.pastPerson), ahead)) << "the body is not the head";
    PastPersonHeadTurn = {0, 0x4000};
    EXPECT_NEAR(std::fabs(facing(m.pastPersonHead).y), 1.0f, 1e-4f) << "a quarter turn about x faces it up or down";
    PastPersonHeadTurn = {0, 0};
}

// ---- pooled sprites ----

class EffectSpritesTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        RunStartupInitialisers();
        InitSpritePool(SpritePool, kSpritePoolSize);
    }
    void TearDown() override {
        ResetSpritePool();
        EffectsTest::TearDown();
    }
    // A pass as the main loop runs it: the tasks, then the sprite groups.
    void SpritePass() {
        Pass();
        UpdateSpriteGroups();
    }
    static SpriteNode* Only(SpriteGroup* g) { return g != nullptr && g->count == 1 ? g->nodes : nullptr; }
};

TEST_F(EffectSpritesTest, ASparkSpreadsAndSlowsItsRiseUntilItsAnimationEnds) {
    const Vec3 at = {1, 2, 3}, v = {1.0f, 1.0f, -2.0f};
    EV_SpawnSparkParticle(&at, &v, 2.0f, 0.5f);
    SpriteNode* n = Only(SparkSpriteGroup());
    ASSERT_NE(n, nullptr);
    SpritePass();
    EXPECT_FLOAT_EQ(n->position.x, 1 + 1.02f);
    EXPECT_FLOAT_EQ(n->position.y, 2 + 0.98f);
    EXPECT_FLOAT_EQ(n->position.z, 3 - 2.04f);
    EXPECT_FLOAT_EQ(n->scale, 1.0f) << "its size takes the factor every frame";
    // One texture in the spark list: its counter reaches 1 after 100 frames
    // of 0.01 (101 as the float sum falls short), the update after ends it
    // and the pool takes the node back on the next.
    const uint32_t textures = EffectModelSlots.sparkTexlist->count;
    ASSERT_EQ(textures, 1u);
    int lived = 1;
    while (SparkSpriteGroup()->count > 0 && lived < 300) {
        SpritePass();
        ++lived;
    }
    EXPECT_GE(lived, 100);
    EXPECT_LE(lived, 103);
    // An empty pool drops the spark.
    while (AllocSprite(SparkSpriteGroup(), nullptr) != nullptr) {
    }
    const uint32_t free = SpriteFreeCount;
    EV_SpawnSparkParticle(&at, &v, 1.0f, 1.0f);
    EXPECT_EQ(SpriteFreeCount, free);
}

TEST_F(EffectSpritesTest, TheMissileSmokesEveryFifthFrameFromItsExhaustUntilTheFlagIsCleared) {
    Task* missile = EV_CreateMissile();
    ASSERT_NE(missile, nullptr);
    missile->work->position = {0, 100, 0};
    EV_SetTaskByte3(missile, MissileFlag::Smoke);
    int puffs = 0;
    for (int i = 0; i < 20; ++i) {
        const int32_t before = SmokeSpriteGroup() != nullptr ? SmokeSpriteGroup()->count : 0;
        Pass();
        const int32_t after = SmokeSpriteGroup() != nullptr ? SmokeSpriteGroup()->count : 0;
        if (after > before) {
            ++puffs;
            // Upright, the missile points down: the puff starts 30 above the
            // exhaust 350 below it and falls along the axis.
            SpriteNode* n = SmokeSpriteGroup()->nodes;
            EXPECT_FLOAT_EQ(n->position.y, 100 - 350 + 30) << i;
            EXPECT_FLOAT_EQ(SpriteVelocity(n).y, -1.0f);
            EXPECT_FLOAT_EQ(n->scale, 1.0f);
        }
    }
    EXPECT_EQ(puffs, 4) << "a puff when the timer of 4 runs out, every fifth frame";
    // Each puff grows by 0.01 a frame and goes at its animation's last frame.
    SpriteNode* n = SmokeSpriteGroup()->nodes;
    const float size = n->scale;
    UpdateSpriteGroups();
    EXPECT_FLOAT_EQ(n->scale, size + 0.01f);
    EV_SetTaskByte3(missile, 0);
    for (int i = 0; i < 40; ++i) SpritePass();
    EXPECT_EQ(SmokeSpriteGroup()->count, 0) << "no flag, no smoke; the last puffs are gone";
    FreeTask(missile);
}

TEST_F(EffectsTest, TheLightLendsPaletteZeroBackWhenItGoes) {
    LightPalettes[0][0].color = 0xFF808080;
    Task* light = EV_CreateEventLight();
    Pass();
    EXPECT_EQ(LightPalettes[0][0].color, 0xFF404040u);
    DestroyTask(light);
    EXPECT_EQ(LightPalettes[0][0].color, 0xFF808080u);
    EXPECT_EQ(EventLightTask, nullptr);
}

TEST_F(EffectsTest, AMovingFloorKeepsUnderItsTaskAndAFullPoolLeavesItOut) {
    RunStartupInitialisers(); // binds the floor's node, as the program's start-up does
    FreeAllDynamicObjects();
    Task* rider = NewTask({5.0f, 0.0f, 7.0f});
    Task* floor = EV_AttachDynamicCollision(rider, 3.0f);
    Pass();
    auto* node = static_cast<ObjectNode*>(floor->work->objectPtr);
    ASSERT_NE(node, nullptr);
    rider->work->position = {-4.0f, 50.0f, 9.0f};
    Pass();
    EXPECT_EQ(node->position.x, -4.0f);
    EXPECT_EQ(node->position.y, 3.0f) << "the height stays";
    EXPECT_EQ(node->position.z, 9.0f);
    DestroyTask(floor);
    // With every node taken the floor stands without one.
    while (AllocDynamicObject() != nullptr) {
    }
    Task* bare = EV_AttachDynamicCollision(rider, 3.0f);
    Passes(2);
    EXPECT_EQ(bare->work->objectPtr, nullptr);
    DestroyTask(bare);
    FreeAllDynamicObjects();
}

// ---- a skipped scene ----

// A scene that makes its ring again in one step: the new ring keeps the
// sprite it was given, though the old ring goes only at the end of the pass.
void RingAgainScene(int32_t mode) {
    if (mode != EventMode::Play) return;
    EV_SetRunning();
    Task* point = EV_CreatePointTask(0, 0, 0);
    EV_CreateGemRing(0, 0, 0, 5, 0x100, point, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EV_AttachGemRingSprite(1, nullptr, 1, 1, 1, 1, 1);
    EV_Wait(2);
    EV_CreateGemRing(0, 0, 0, 8, 0x100, point, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EV_AttachGemRingSprite(1, nullptr, 1, 1, 1, 1, 1);
    EV_Wait(10);
}
const EventHeader RingAgainHeader = {RingAgainScene, nullptr};

TEST_F(EffectsTest, AGemRingMadeAgainInOneStepKeepsItsSprite) {
    StartScript(0x1F2, &RingAgainHeader);
    ASSERT_TRUE(PassUntil([] { return GemRingTask != nullptr && SpriteSlotsA[0] != nullptr; }, 10));
    Task* first = GemRingTask;
    ASSERT_TRUE(PassUntil([first] { return GemRingTask != nullptr && GemRingTask != first; }, 10));
    Passes(4);
    EXPECT_NE(SpriteSlotsA[0], nullptr) << "the new ring's sprite";
    EXPECT_NE(GemRingTask, nullptr);
}

// A scene that makes every kind with a slot or a global and leaves them all
// to the runtime, which deletes its thread's tasks: their destructors must
// let go of the slots and globals, and the light must give palette 0 back.
ObjectNode SkipNode{};
void EverythingScene(int32_t mode) {
    if (mode != EventMode::Play) return;
    EV_SetRunning();
    Task* point = EV_CreatePointTask(0, 0, 0);
    EV_CreateModelSlot(0, 0, 0, 0, 0, 0, 1, 1, 1, &SkipNode, nullptr, 2);
    EV_SetMoveObj(EV_GetModelSlot(2), 0, 0, 0, 10, 0, 0, 100);
    EV_SetMoveObjFollow(point, 0, 1, 0, kMoverEndless, EV_GetModelSlot(2));
    EV_CreateSpriteOnTask(point, 3, 0, 0, 0, nullptr);
    EV_CreateSpriteOnTaskB(point, 4, 0, 0, 0, nullptr, 0);
    EV_CreateScanlineFx(0x80, 0, 0, 0, 2);
    EV_Wait(2);
    EV_StartWhiteFlash(3, 30);
    EV_CreateScreenNoise(2, 2, 2, 50);
    EV_CreateGemRing(0, 0, 0, 5, 0x100, point, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EV_AttachGemRingSprite(1, nullptr, 1, 1, 1, 1, 1);
    EV_Wait(2);
    EV_CreateSplashEmitter(0, 0, 0, 1, 1);
    EV_CreateWaveEmitter(0, 0, 0, 1, 1, 2, 50, 6);
    EV_CreateGlints(0, 0, 0, 3);
    EV_CreateSpinFxSource(0, 0, 0);
    EV_CreateFactoryScenery();
    EV_CreateRushvaneModel();
    EV_Wait(10);
    EV_CreateFrog();
    EV_CreateEventLight();
    EV_CreateStageObjTask(5);
    EV_CreateCameraParticles(2, 4);
    EV_Wait(20);
}
const EventHeader EverythingHeader = {EverythingScene, nullptr};

bool NoSlotOrGlobalHeld() {
    auto empty = [](auto& table) {
        for (Task* t : table)
            if (t != nullptr) return false;
        return true;
    };
    return empty(MoverSlots) && empty(ModelSlots) && empty(SpriteSlotsA) && empty(SpriteSlotsB) &&
           empty(WaveEmitterSlots) && ScanlineTask == nullptr && WhiteFlashTask == nullptr &&
           ScreenNoiseTask == nullptr && GemRingTask == nullptr && SplashMasterTask == nullptr &&
           SplashColumnTask == nullptr && GlintParentTask == nullptr && SpinFxSourceTask == nullptr &&
           FactorySceneryTask == nullptr && RushvaneSceneryTask == nullptr && FrogTask == nullptr &&
           EventLightTask == nullptr && GatherTask == nullptr && CameraParticleTask == nullptr &&
           CameraParticleLayers[0].particles == nullptr;
}

TEST_F(EffectsTest, ASkipAtEveryWaitedFrameLeavesNoSlotOrGlobalAndPaletteZeroAsBefore) {
    LightPalettes[0][5].color = 0xFF6080A0;
    for (int skipAt = 1; skipAt <= 40; ++skipAt) {
        SCOPED_TRACE(skipAt);
        SkipLockFrames = 0;
        StartScript(0x1F1, &EverythingHeader);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 200) {
            if (++waited == skipAt) Press(kSkipButton);
            Pass();
        }
        Passes(12);
        ASSERT_TRUE(NoSlotOrGlobalHeld());
        ASSERT_EQ(LightPalettes[0][5].color, 0xFF6080A0u);
        ASSERT_EQ(LiveTaskCount(), 0);
    }
}

} // namespace
