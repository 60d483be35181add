// The ice stage's ice and snow: how a row of ice bars builds from its
// switch, cracks in a wave and gives the switch back; how the giant icicle
// waits for the third lit jump panel and the snow door for the icicle; the
// stage's effects and streak bursts; the snowfall on the lower slope; the
// runners beside the board; and snow rocks past the table.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "core/draw/late_draw.h"
#include "core/flow/main_loop.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/task.h"
#include "objects/common/jump_panels.h"
#include "objects/common/switches.h"
#include "platform/kv/math.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/player_move_steps.h"
#include "player/player_slots.h"
#include "stages/glacimor/giant_icicle.h"
#include "stages/glacimor/ice_blocks.h"
#include "stages/glacimor/lids.h"
#include "stages/glacimor/ice_bars.h"
#include "stages/glacimor/slope_runners.h"
#include "stages/glacimor/snow_door.h"
#include "stages/glacimor/snow_rocks.h"
#include "stages/glacimor/snowfall.h"
#include "stages/glacimor/stage_data.h"
#include "stages/glacimor/stage_effects.h"
#include "tests/stages/glacimor_fixture.h"

namespace {

class GlacimorIceTest : public GlacimorStageTest {
protected:
    void SetUp() override {
        GlacimorStageTest::SetUp();
        for (int i = 0; i < 8; ++i) SetSwitchFlag(i, 0);
        ResetJumpPanelTable();
        GameState = PlayState::Play;
    }
    void TearDown() override {
        for (int i = 0; i < 8; ++i) SetSwitchFlag(i, 0);
        GlacimorStageTest::TearDown();
        GiantIcicleTask = nullptr;
        StreakList = nullptr;
        StreakManager = nullptr;
    }
    Task* Placed(TaskFunc main, Vec3 at, Vec3 parameters = {0, 0, 0}, uint8_t flags = kTaskWork) {
        Task* t = CreateTask(flags, 3, main);
        t->work->position = at;
        t->work->scale = parameters;
        main(t);
        return t;
    }
    static void Run(Task* t, int frames) {
        for (int i = 0; i < frames; ++i) t->exec(t);
    }
};

Task** BlocksOf(Task* bar) { return static_cast<Task**>(bar->work->objectPtr); }

int PresentBlocks(Task* bar, int n) {
    int present = 0;
    for (int i = 0; i < n; ++i) present += BlocksOf(bar)[i] != nullptr;
    return present;
}

TEST_F(GlacimorIceTest, IceBarBuildsItsRowEverySecondFrameFromEightAndSettlesAt2nPlus50) {
    constexpr int n = 5;
    Task* bar = Placed(IceBarMain1, {0, 0, 0}, {n + 0.7f, 0, 0});
    ASSERT_EQ(bar->work->workHalvesB[0], n);
    Run(bar, 3);
    EXPECT_EQ(PresentBlocks(bar, n), 0) << "no row without its switch";
    SetSwitchFlag(0, 1);
    // The switch is seen on the first pass: the row's frame counts from 0.
    for (int frame = 0; frame < 2 * n + 60; ++frame) {
        const int expected = frame < 8 ? 0 : std::min(n, (frame - 8) / 2 + 1);
        bar->exec(bar);
        ASSERT_EQ(PresentBlocks(bar, n), expected) << "frame " << frame;
    }
    EXPECT_EQ(bar->work->spareWord, 2 * n + 50);
    // Blocks stand every 30 along the bar.
    for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(BlocksOf(bar)[i]->work->position.x, 30.0f * i);
    // Releasing the switch takes the whole row away at once.
    SetSwitchFlag(0, 0);
    bar->exec(bar);
    EXPECT_EQ(PresentBlocks(bar, n), 0);
    EXPECT_EQ(bar->work->subMode, 0);
}

TEST_F(GlacimorIceTest, IceBarsOfTheSecondKindAnswerTheSecondSwitchOnly) {
    Task* bar = Placed(IceBarMain2, {0, 0, 0}, {2.0f, 0, 0});
    SetSwitchFlag(0, 1);
    Run(bar, 30);
    EXPECT_EQ(PresentBlocks(bar, 2), 0);
    SetSwitchFlag(1, 1);
    Run(bar, 30);
    EXPECT_EQ(PresentBlocks(bar, 2), 2);
}

TEST_F(GlacimorIceTest, UntouchedBlocksCrackAfter900AndTheRowFallsInAWaveThenFreesTheSwitch) {
    constexpr int n = 3;
    Task* bar = Placed(IceBarMain1, {0, 0, 0}, {n, 0, 0});
    SetSwitchFlag(0, 1);
    Run(bar, 2 * n + 50);
    for (int i = 0; i < n; ++i) ASSERT_NE(BlocksOf(bar)[i], nullptr);
    // Each block's first frame sets it up; all stand a while.
    int crackedAt[n] = {-1, -1, -1};
    int firstGone = -1;
    for (int frame = 0; frame < 2000 && GetSwitchFlag(0) != 0; ++frame) {
        bar->exec(bar);
        for (int i = 0; i < n; ++i) {
            Task* b = BlocksOf(bar)[i];
            if (b != nullptr && crackedAt[i] < 0 && b->work->subMode == kBlockBreaking) crackedAt[i] = frame;
            if (b != nullptr && b->work->mode == kBlockGone && firstGone < 0) firstGone = frame;
        }
    }
    EXPECT_EQ(GetSwitchFlag(0), 0) << "the switch is given back once every block has fallen";
    // Block 0 was made first and cracks first, of age; its neighbour follows
    // 131 frames into its crack unless its own age came first.
    ASSERT_GE(crackedAt[0], 0);
    for (int i = 1; i < n; ++i) {
        ASSERT_GE(crackedAt[i], 0);
        EXPECT_LE(crackedAt[i] - crackedAt[i - 1], 2 + 1) << "blocks made two frames apart crack of age, in turn";
    }
    EXPECT_EQ(firstGone - crackedAt[0], 200) << "a cracked block is gone 200 frames later";
}

TEST_F(GlacimorIceTest, ATouchedBlockMakesItsNeighboursCrack131FramesLater) {
    constexpr int n = 3;
    Task* bar = Placed(IceBarMain1, {0, 0, 0}, {n, 0, 0});
    SetSwitchFlag(0, 1);
    Run(bar, 2 * n + 50);
    // A player lands on the middle block: the collision marks it hit.
    Task* middle = BlocksOf(bar)[1];
    middle->work->flags |= kWorkHit;
    bar->exec(bar);
    ASSERT_EQ(middle->work->subMode, kBlockBreaking);
    int frames = 0;
    while (BlocksOf(bar)[0]->work->subMode != kBlockBreaking && frames < 400) {
        bar->exec(bar);
        ++frames;
    }
    EXPECT_EQ(BlocksOf(bar)[0]->work->subMode, kBlockBreaking);
    EXPECT_EQ(BlocksOf(bar)[2]->work->subMode, kBlockBreaking);
    EXPECT_EQ(frames, kIceBarChainDelay);
}

TEST_F(GlacimorIceTest, EffectALastsThirtySevenFramesAndHoldsWhilePaused) {
    const Vec3 at{0, 0, 0};
    GlacimorEffectA(&at);
    Task* effect = TaskListHeads[6];
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->exec, GlacimorEffectAExec);
    GameState = PlayState::Pause;
    Run(effect, 10);
    EXPECT_FLOAT_EQ(effect->work->workFloatA, 0.0f);
    GameState = PlayState::Play;
    int frames = 0;
    while (effect->exec == GlacimorEffectAExec && frames < 100) {
        effect->exec(effect);
        ++frames;
    }
    // 0 to 9 by quarters is 36 steps; the 36th marks it.
    EXPECT_EQ(frames, 36);
}

// Every pass of pictures 1 to 7 draws the burst stretched for its picture,
// the quarter steps between whole frames as well: no flicker.
TEST_F(GlacimorIceTest, EffectAStretchesEachPassOfItsPicturesOneToSeven) {
    RecordedView view;
    InitLateDraw();
    const Vec3 at{0, 0, 0};
    GlacimorEffectA(&at);
    Task* effect = TaskListHeads[6];
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(GlacimorEffectSprites.burst, nullptr);
    int stretched = 0;
    while (effect->exec == GlacimorEffectAExec) {
        ResetLateDraw();
        kvLoadIdentity(nullptr);
        effect->exec(effect);
        if (effect->exec != GlacimorEffectAExec) break;
        const float frame = effect->work->workFloatA;
        const int picture = static_cast<int>(frame);
        const float expected = picture >= 1 && picture <= 7 ? 2.6f - 0.2f * static_cast<float>(picture) : 1.0f;
        const Matrix* m = nullptr;
        for (int32_t b = 0; b < kLateBucketCount && m == nullptr; ++b)
            for (const LateDrawEntry* e = LateBucketFirst(b); e != nullptr && m == nullptr; e = e->next)
                if ((e->kind & kLateKindMask) == kLateWorldSprite) m = LateEntryMatrix(e);
        ASSERT_NE(m, nullptr) << "frame " << frame;
        EXPECT_NEAR(m->m[5], expected, 1e-5f) << "frame " << frame;
        stretched += expected != 1.0f;
    }
    EXPECT_EQ(stretched, 7 * 4) << "four passes for each of pictures 1 to 7";
    ReleaseLateDraw();
}

TEST_F(GlacimorIceTest, EffectCIsClearFromItsThirdFadingFrameAndGoneTwentyFramesIntoTheFade) {
    const Vec3 at{0, 0, 0};
    GlacimorEffectC(&at, 0, 4.0f);
    Task* effect = TaskListHeads[6];
    ASSERT_NE(effect, nullptr);
    int frames = 0;
    while (effect->work->mode != 4 && frames < 100) {
        effect->exec(effect);
        ++frames;
    }
    ASSERT_EQ(effect->work->mode, 4);
    float alphas[3];
    for (float& a : alphas) {
        effect->exec(effect);
        a = effect->work->objectFloat;
    }
    EXPECT_FLOAT_EQ(alphas[0], 1.0f);
    EXPECT_FLOAT_EQ(alphas[1], 0.5f);
    EXPECT_LE(alphas[2], 0.0f);
    Run(effect, 17);
    EXPECT_EQ(effect->work->mode, 5);
    effect->exec(effect);
    EXPECT_NE(effect->exec, GlacimorEffectCExec);
}

TEST_F(GlacimorIceTest, AStreakBurstLives71FramesAndItsManagerLeavesWhenTheListIsEmpty) {
    const Vec3 centre{0, 100, 0}, base{0, 2, 0};
    ASSERT_EQ(CreateStreakBurst(&centre, &base, 1.0f, 70, 15.0f), 1);
    ASSERT_NE(StreakManager, nullptr);
    ASSERT_NE(StreakList, nullptr);
    // Every streak starts on the ring round the centre.
    for (int i = 0; i < StreakList->count; ++i) {
        const float* p = StreakList->points + 6 * i;
        EXPECT_NEAR(std::hypot(p[0], p[2]), 15.0f, 0.01f);
        EXPECT_FLOAT_EQ(p[1], 100.0f);
    }
    Task* manager = StreakManager;
    RunTaskList(3); // the manager's set-up
    int frames = 0;
    while (StreakList != nullptr && frames < 200) {
        RunTaskList(3);
        ++frames;
    }
    EXPECT_EQ(frames, 71);
    EXPECT_EQ(manager->exec, StreakManagerExec) << "the manager stays while it still found a record";
    RunTaskList(3);
    RunTaskList(3);
    EXPECT_EQ(StreakManager, nullptr);
}

TEST_F(GlacimorIceTest, SnowfallWaitsAboveItsHeightAndThinsOutAndEndsBelowTheEnd) {
    player_->work->position = {0, -6000, 0};
    Task* snow = Placed(SnowfallMain, {0, 0, 0});
    Run(snow, 5);
    EXPECT_EQ(snow->exec, SnowfallMain);
    EXPECT_EQ(snow->firstChild, nullptr);
    player_->work->position = {0, -6650, 0};
    snow->exec(snow);
    ASSERT_EQ(snow->exec, SnowfallExec);
    Run(snow, 300);
    int flakes = 0;
    for (Task* c = snow->firstChild; c != nullptr; c = c->next) ++flakes;
    EXPECT_EQ(flakes, kSnowfallFlakes);
    player_->work->position = {0, -11801, 0};
    int frames = 0;
    while (snow->exec == SnowfallExec && frames < 400) {
        snow->exec(snow);
        ++frames;
    }
    EXPECT_LE(frames, kSnowfallFlakes + 1);
    EXPECT_NE(snow->exec, SnowfallExec);
}

// With the camera 100 behind the player looking at him, as the camera
// leaves its view each pass, the flakes laid ahead of him are in view and
// keep falling: over ten passes two thirds of the 300 and more are kept
// (the flake box reaches past the sides of the view), whichever way the
// player faces down the slope.
TEST_F(GlacimorIceTest, SnowfallKeepsTheFlakesInViewFalling) {
    TaskWork camera{};
    CameraView = &camera;
    for (const int32_t heading : {0x0000, 0x4000, 0x8000, 0xC000}) {
        SCOPED_TRACE(heading);
        const Vec3 player{1000.0f, -7000.0f, -500.0f};
        player_->work->position = player;
        // Behind him, 100 back along the heading, and looking at him.
        camera.position = {player.x - 100.0f * kvSin(heading), player.y + 20.0f, player.z - 100.0f * kvCos(heading)};
        camera.rotation.y = static_cast<int32_t>(
            std::atan2(camera.position.x - player.x, camera.position.z - player.z) * (32768.0f / 3.14159265f));
        Task* snow = Placed(SnowfallMain, {0, 0, 0});
        Run(snow, kSnowfallFlakes);
        std::vector<std::pair<Task*, Vec3>> laid;
        for (Task* c = snow->firstChild; c != nullptr; c = c->next) laid.push_back({c, c->work->position});
        ASSERT_EQ(laid.size(), static_cast<size_t>(kSnowfallFlakes));
        Run(snow, 10);
        int kept = 0;
        for (const auto& [flake, at] : laid) {
            const Vec3& now = flake->work->position;
            kept += now.x == at.x && now.z == at.z && std::fabs(now.y - (at.y - 10.0f * kFlakeSink)) < 0.01f;
        }
        EXPECT_GE(kept, 200) << "flakes in view fall; only those outside it are laid again";
        DestroyTask(snow);
    }
    CameraView = nullptr;
}

TEST_F(GlacimorIceTest, RunnersGainTheirBonusOverThePlayersForwardSpeedEachFrame) {
    PlayerWork pw{};
    pw.localSpeed.x = 6.0f;
    PlayerWorks[0] = &pw;
    player_->work->position = {0, -14000, 0};
    Task* start = CreateTask(kTaskWork, 2, SlopeRunnerStart);
    start->exec(start);
    EXPECT_EQ(SlopeRunnerCounter, 1);
    start->exec(start);
    start->exec(start);
    int runners = 0;
    for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next) {
        if (t->exec != SlopeRunnerExecA && t->exec != SlopeRunnerExecB) continue;
        ++runners;
        const uint8_t row = t->work->spareByteB;
        const float before = t->work->objectFloat;
        t->exec(t);
        EXPECT_FLOAT_EQ(t->work->objectFloat - before, 6.0f + (row < kSlopeRunnersA ? 8.0f : 5.0f)) << int(row);
        // It runs on its path, down the slope toward the foot.
        EXPECT_LT(t->work->position.y, -3385.0f);
    }
    EXPECT_EQ(runners, kSlopeRunners);
    PlayerWorks[0] = nullptr;
}

TEST_F(GlacimorIceTest, ASnowRockPastTheTableRegistersNoLand) {
    Task* known = CreateTask(kTaskWork | kTaskExtWork, 3, SnowRockMain14);
    known->work->scale = {1, 1, 1};
    InitSnowRock(14, known);
    EXPECT_NE(known->work->objectPtr, nullptr);
    Task* past = CreateTask(kTaskWork | kTaskExtWork, 3, SnowRockMain14);
    InitSnowRock(15, past);
    EXPECT_EQ(past->work->objectPtr, nullptr);
    EXPECT_EQ(past->exec, SnowRockExec);
    past->exec(past);
}

// A player 0 with its records and a body, as a character keeps them.
class GlacimorPlayerTest : public GlacimorIceTest {
protected:
    void SetUp() override {
        GlacimorIceTest::SetUp();
        ResetCollisionLists();
        DestroyTask(player_);
        player_ = CreateTask(kTaskMotionWork | kTaskWork, 1, NullFunction);
        PlayerTasks[0] = player_;
        PlayerTaskWorks[0] = player_->work;
        PlayerMotionWorks[0] = player_->motionWork;
        record_ = std::make_unique<PlayerWork>();
        PlayerWorks[0] = record_.get();
        PlayerMotion(player_->motionWork)->player = record_.get();
        CollisionEntry body{};
        body.shape = kShapeSphere;
        body.a = 8.0f;
        InitCollision(player_, &body, 1, 0);
    }
    void TearDown() override {
        ResetCollisionLists();
        GlacimorIceTest::TearDown();
        PlayerWorks[0] = nullptr;
    }
    void Be(int character, Vec3 at, Vec3 velocity) {
        player_->work->objectBytes[1] = static_cast<uint8_t>(character);
        player_->work->position = at;
        PlayerMotion(player_->motionWork)->velocity = velocity;
    }
    // One pass: the object runs and registers, the player registers, the
    // checks find their meetings.
    void Pass(Task* object) {
        object->exec(object);
        RegisterCollision(player_->work);
        RunCollisionChecks();
    }
    std::unique_ptr<PlayerWork> record_;
};

TEST_F(GlacimorPlayerTest, ZibexFallingOntoTheIciclesTipTakesHoldAndIsTurnedToFaceIt) {
    const Vec3 icicle{100.0f, 200.0f, -50.0f};
    struct Case {
        Vec3 offset;
    };
    // From each side of the tip, its grab point.
    const Case cases[] = {{{12.0f, 3.0f, 0.0f}}, {{-9.0f, 6.0f, 6.0f}}, {{0.0f, 1.0f, -13.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset.x);
        Task* t = Placed(IcicleMain, icicle);
        record_->heldObject = nullptr;
        player_->work->flags = 0;
        Be(Character::Zibex, {icicle.x + c.offset.x, icicle.y + c.offset.y, icicle.z + c.offset.z}, {0, -2.0f, 0});
        Pass(t);
        t->exec(t);
        ASSERT_EQ(record_->heldObject, t);
        // He faces the icicle: his forward, turned as his moves are, points
        // from him to it.
        Vec3 forward{1.0f, 0.0f, 0.0f};
        SetupObjectMatrix(player_->work, &forward);
        const float dx = icicle.x - player_->work->position.x, dz = icicle.z - player_->work->position.z;
        const float length = std::hypot(dx, dz);
        EXPECT_NEAR(forward.x, dx / length, 0.01f);
        EXPECT_NEAR(forward.z, dz / length, 0.01f);
        DestroyTask(t);
        ResetCollisionLists();
    }
}

TEST_F(GlacimorPlayerTest, OnlyZibexAndOnlyFallingTakesTheIcicle) {
    const Vec3 icicle{0.0f, 200.0f, 0.0f};
    const struct {
        int character;
        float vy;
        bool holds;
    } cases[] = {{Character::Zibex, -2.0f, true}, {Character::Graxol, -2.0f, false}, {Character::Zibex, 3.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character);
        Task* t = Placed(IcicleMain, icicle);
        record_->heldObject = nullptr;
        Be(c.character, {10.0f, 204.0f, 0.0f}, {0, c.vy, 0});
        Pass(t);
        t->exec(t);
        EXPECT_EQ(record_->heldObject == t, c.holds);
        DestroyTask(t);
        ResetCollisionLists();
    }
}

TEST_F(GlacimorPlayerTest, GubBreaksALidDroppingFasterThanOneAndAHalfNotStandingOrOthers) {
    const struct {
        int character;
        float vy;
        bool breaks;
    } cases[] = {
        {Character::Gub, -1.6f, true}, {Character::Gub, -1.4f, false}, {Character::Gub, 0.0f, false},
        {Character::Zibex, -3.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.character << " " << c.vy);
        Task* lid = Placed(LidMainM, {0, 0, 0}, {0, 0, 0}, kTaskWork | kTaskExtWork);
        ASSERT_EQ(lid->exec, LidExec);
        Be(c.character, {3.0f, 2.0f, 1.0f}, {0, c.vy, 0});
        Pass(lid);
        lid->exec(lid);
        EXPECT_EQ(lid->work->mode != kLidIntact, c.breaks);
        if (c.breaks) {
            // The pieces fly off; the lid's own collision goes once the
            // break stops holding, the rim stays as land.
            Be(c.character, {300.0f, 2.0f, 1.0f}, {0, 0, 0});
            for (int i = 0; i < 12; ++i) lid->exec(lid);
            EXPECT_NE(lid->work->objectPtr, nullptr);
            EXPECT_NE(GetCollisionEntry(lid->work, 0)->flags & kEntryDisabled, 0u);
        }
        DestroyTask(lid);
        ResetCollisionLists();
    }
}

TEST_F(GlacimorPlayerTest, TheGiantIcicleWaitsForTheThirdPanelAndTheDoorOpensIn128FramesAfterItFalls) {
    Task* panels[4];
    for (int i = 0; i < 4; ++i) {
        panels[i] = Placed(InitJumpPanel, {0.0f, 0.0f, 50.0f * i}, {i < 3 ? i + 1.0f : 0.0f, 0, 0}, kTaskWork | kTaskExtWork);
    }
    Task* icicle = Placed(GiantIcicleMain, {0, 500, 0}, {0, 0, 0}, kTaskWork | kTaskExtWork);
    ASSERT_EQ(GiantIcicleTask, icicle);
    Task* door = Placed(SnowDoorMain, {100, 0, 0});
    const IcicleBlock* b = GiantIcicleBlockOf(icicle);
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 300; ++i) {
        icicle->exec(icicle);
        door->exec(door);
    }
    EXPECT_EQ(b->triggered, 0);
    EXPECT_EQ(b->pieces[0].state, kIcicleWait);
    EXPECT_EQ(door->work->mode, kDoorShut) << "the door stays shut while the icicle hangs";
    // Zibex lands on the panels in turn, as the jumping character does.
    for (int i = 0; i < 3; ++i) {
        Be(Character::Zibex, panels[i]->work->position, {0, 0, 0});
        Pass(panels[i]);
        LightNextJumpPanel(player_->work);
        ResetCollisionLists();
    }
    ASSERT_EQ(GetLitJumpPanelIndex(), 3);
    icicle->exec(icicle);
    EXPECT_EQ(b->triggered, 1);
    icicle->exec(icicle);
    EXPECT_EQ(b->pieces[0].state, kIcicleFalling) << "the first piece breaks off at once";
    EXPECT_EQ(b->mainState, kIcicleWait);
    int openedAt = -1, frame = 0;
    for (; frame < 5000 && door->work->mode != kDoorDone; ++frame) {
        icicle->exec(icicle);
        if (b->mainState == kIcicleWait) {
            // While the icicle waits to come down whole, its pieces hold
            // one of their four states and the first has broken off.
            for (const IciclePiece& p : b->pieces) ASSERT_LE(p.state, kIcicleResting);
            ASSERT_NE(b->pieces[0].state, kIcicleWait);
        }
        const int8_t before = door->work->mode;
        door->exec(door);
        if (before == kDoorShut && door->work->mode == kDoorOpening) {
            openedAt = frame;
            // The icicle has come down before the door moves.
            EXPECT_GE(b->mainState, kIcicleBouncing);
            for (const IciclePiece& p : b->pieces) EXPECT_GE(p.state, kIcicleBouncing);
        }
        if (before == kDoorOpening && door->work->mode == kDoorOpen) {
            EXPECT_EQ(frame - openedAt, 128);
            EXPECT_EQ(door->work->rotation.z, -16384);
        }
    }
    EXPECT_EQ(door->work->mode, kDoorDone);
    // The icicle rests on its floor and the shake dies away 200 frames on.
    Run(icicle, 10);
    EXPECT_EQ(b->sequence, 0);
    EXPECT_FLOAT_EQ(b->mainHeight, b->mainRest);
}

} // namespace
