// Jump pads: numbering, the chain from pad to pad, the stand timer, the
// flight the characters run and the jump button's answer on a pad.
#include <cmath>

#include "core/ids.h"
#include "launcher_fixture.h"
#include "player/player_input.h"

namespace {

using objtest::LauncherTest;

class JumpPanelTest : public LauncherTest {
protected:
    Task* Panel(float number, Vec3 at) {
        Task* t = CreateTask(kTaskWork, 2, InitJumpPanel);
        t->work->scale.x = number;
        t->work->position = at;
        InitJumpPanel(t); // its set-up pass
        return t;
    }
    // Pads 0..last in a row along x, 100 apart, pad 0 at the far end.
    void Chain(int last) {
        for (int n = 1; n <= last; ++n) Panel(static_cast<float>(n), {100.0f * n, 0.0f, 0.0f});
        Panel(0.0f, {100.0f * (last + 1), 0.0f, 0.0f});
    }
    // Flies player 0 to the lit pad; the passes the flight took.
    int Fly(TaskWork* p, int limit = 200) {
        int passes = 0;
        int32_t last = 1 << 30;
        while (passes < limit) {
            const int32_t left = JumpPanelJump(p, PlayerMotionWorks[0], PlayerWorks[0]);
            ++passes;
            if (left == 0) break;
            EXPECT_LE(left, last) << "the distance left only shrinks";
            last = left;
        }
        return passes;
    }
};

TEST_F(JumpPanelTest, PanelNumberComesFromTheFirstParameter) {
    const std::pair<float, uint16_t> cases[] = {{-1.0f, 0}, {0.0f, 0}, {3.7f, 3}, {9.99f, 9}, {10.0f, 0}, {NAN, 0}};
    for (auto [parameter, want] : cases) EXPECT_EQ(JumpPanelNumber(parameter), want) << parameter;
    Task* t = Panel(4.2f, {0, 0, 0});
    EXPECT_EQ(t->work->spareWord, 4);
    EXPECT_EQ(t->work->spareByteA, kJumpPanelClass);
    EXPECT_EQ(JumpPanelTable[4], t);
    ASSERT_NE(t->work->collision, nullptr);
    EXPECT_EQ(t->work->collision->entryCount, 2);
    EXPECT_FLOAT_EQ(t->work->collision->radius, 10.3f);
    EXPECT_EQ(Panel(0.0f, {0, 0, 0})->work->collision->entryCount, 1);
    // A later pad of the same number takes the entry; the earlier one's end
    // leaves it alone.
    Task* later = Panel(4.0f, {0, 0, 0});
    EXPECT_EQ(JumpPanelTable[4], later);
    FreeTask(t);
    RunAllTasks();
    EXPECT_EQ(JumpPanelTable[4], later);
    FreeTask(later);
    RunAllTasks();
    EXPECT_EQ(JumpPanelTable[4], nullptr);
}

TEST_F(JumpPanelTest, ChainRunsOneToNineThenEndsOnPadZero) {
    Chain(9);
    TaskWork* p = AddPlayer(0, 0, {100.0f, 3.3f, 0.0f});
    for (int from = 1; from <= 9; ++from) {
        Task* pad = JumpPanelTable[from];
        Touch(p, pad, 1);
        ASSERT_EQ(CheckJumpPanelContact(p), 1) << from;
        LightNextJumpPanel(p);
        const int next = from == 9 ? 0 : from + 1;
        EXPECT_EQ(pad->work->mode, kJumpPanelUsed);
        EXPECT_EQ(JumpPanelTable[next]->work->mode, kJumpPanelLit) << from;
        EXPECT_EQ(GetLitJumpPanelIndex(), from);
        const int passes = Fly(p);
        EXPECT_LT(passes, 20) << from;
        // Landed on the next pad, 3.3 above it, and the chain is quiet again.
        const Vec3& at = JumpPanelTable[next]->work->position;
        EXPECT_NEAR(p->position.x, at.x, 1e-3f) << from;
        EXPECT_NEAR(p->position.y, at.y + 3.3f, 1e-3f) << from;
        EXPECT_NE(p->flags & kPlayerGroundHeld, 0);
        EXPECT_EQ(GetLitJumpPanelIndex(), 0);
        EXPECT_EQ(JumpPanelJump(p, PlayerMotionWorks[0], PlayerWorks[0]), 0);
    }
    // Pad 0 ends the chain.
    Touch(p, JumpPanelTable[0], 0);
    EXPECT_EQ(CheckJumpPanelContact(p), -1);
}

TEST_F(JumpPanelTest, MissingSuccessorFliesToPadZero) {
    Chain(3);
    TaskWork* p = AddPlayer(0, 0, {300.0f, 3.3f, 0.0f});
    struct Case {
        int from;
        int lit;
    };
    const Case cases[] = {{1, 2}, {2, 3}, {3, 0}};
    for (const Case& c : cases) {
        Touch(p, JumpPanelTable[c.from], 1);
        LightNextJumpPanel(p);
        for (int n = 0; n < kJumpPanelCount; ++n) {
            if (JumpPanelTable[n] == nullptr) continue;
            const int8_t want = n == c.lit ? kJumpPanelLit : n == c.from ? kJumpPanelUsed : kJumpPanelIdle;
            EXPECT_EQ(JumpPanelTable[n]->work->mode, want) << c.from << " -> " << n;
        }
    }
}

TEST_F(JumpPanelTest, FlightAimsAboveThePadAndTurnsTheLocalSpeed) {
    Chain(2);
    TaskWork* p = AddPlayer(0, 0, {100.0f, 3.3f, 0.0f});
    Touch(p, JumpPanelTable[1], 1);
    LightNextJumpPanel(p);
    const float h = PlayerWorks[0]->physics[PhysParam::DisplayHeightOffset];
    // 100 along x and h + 0.5 up: slow players fly at 9, faster ones a bit
    // faster, the fastest at their own speed.
    struct Case {
        float speed;
        float flight;
    };
    const Case cases[] = {{0.0f, 9.0f}, {10.0f, 10.5f}, {20.0f, 20.0f}};
    for (const Case& c : cases) {
        p->position = {100.0f, 3.3f, 0.0f};
        MotionOf(0)->velocity = {c.speed, 0.0f, 0.0f};
        const float dy = h + 3.8f - 3.3f;
        const float d = std::sqrt(100.0f * 100.0f + dy * dy);
        EXPECT_EQ(JumpPanelJump(p, PlayerMotionWorks[0], PlayerWorks[0]), static_cast<int32_t>(d / 9.0f));
        const Vec3& v = MotionOf(0)->velocity;
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), c.flight, 1e-3f) << c.speed;
        EXPECT_NEAR(p->position.x, 100.0f + v.x, 1e-3f);
        const Vec3& local = PlayerWorks[0]->localSpeed;
        EXPECT_NEAR(std::sqrt(local.x * local.x + local.y * local.y + local.z * local.z), c.flight, 1e-2f);
    }
    // Faster than the distance left: lands on this pass.
    p->position = {190.0f, 3.3f, 0.0f};
    MotionOf(0)->velocity = {20.0f, 0.0f, 0.0f};
    EXPECT_EQ(JumpPanelJump(p, PlayerMotionWorks[0], PlayerWorks[0]), 0);
    EXPECT_NEAR(p->position.x, 200.0f, 1e-4f);
    EXPECT_EQ(JumpPanelTable[2]->work->mode, kJumpPanelIdle);
    // Nothing lit: the player stays where it is.
    p->position = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(JumpPanelJump(p, PlayerMotionWorks[0], PlayerWorks[0]), 0);
    EXPECT_EQ(p->position.x, 0.0f);
}

TEST_F(JumpPanelTest, StandingTooLongOnPadsTwoToNineBreaksTheChain) {
    Chain(2);
    TaskWork* p = AddPlayer(0, 0, {0.0f, 0.0f, 0.0f});
    struct Case {
        int pad;
        int passes;
        int32_t contact;
    };
    const Case cases[] = {{2, 29, 1}, {2, 30, 0}, {1, 200, 1}};
    for (const Case& c : cases) {
        Task* pad = JumpPanelTable[c.pad];
        pad->work->workWordA = 0;
        for (int i = 0; i < c.passes; ++i) {
            Touch(p, pad, 1);
            JumpPanelExec(pad);
        }
        Touch(p, pad, 1);
        JumpPanelTable[0]->work->mode = kJumpPanelLit;
        EXPECT_EQ(CheckJumpPanelContact(p), c.contact) << c.pad << " after " << c.passes;
        // A broken chain puts every pad out.
        EXPECT_EQ(JumpPanelTable[0]->work->mode, c.contact == 1 ? kJumpPanelLit : kJumpPanelIdle);
    }
    // The outer ring is for landing, not for jumping off.
    Touch(p, JumpPanelTable[1], 0);
    EXPECT_EQ(CheckJumpPanelContact(p), 0);
    // A pad jumped from takes no landing until the chain resets.
    Task* one = JumpPanelTable[1];
    one->work->mode = kJumpPanelUsed;
    ResetCollisionLists();
    JumpPanelExec(one);
    EXPECT_EQ(CollisionKindCounts[4], 0);
    one->work->mode = kJumpPanelIdle;
    JumpPanelExec(one);
    EXPECT_EQ(CollisionKindCounts[4], 1);
}

TEST_F(JumpPanelTest, SecondPlayerNeverChangesPanelStates) {
    Chain(2);
    AddPlayer(0, 0, {0.0f, 0.0f, 0.0f});
    TaskWork* second = AddPlayer(1, 0, {100.0f, 3.3f, 0.0f});
    JumpPanelTable[2]->work->mode = kJumpPanelLit;
    for (int16_t entry : {0, 1}) {
        Touch(second, JumpPanelTable[1], entry);
        EXPECT_EQ(CheckJumpPanelContact(second), 0);
        EXPECT_EQ(IsOnJumpPanelStart(second), 0u);
        EXPECT_EQ(JumpPanelTable[2]->work->mode, kJumpPanelLit);
    }
    // Player 0's stand timer ignores the other player too.
    Task* pad = JumpPanelTable[2];
    Touch(second, pad, 1);
    JumpPanelExec(pad);
    EXPECT_EQ(pad->work->workWordA, 0u);
}

TEST_F(JumpPanelTest, JumpButtonAnswersTwoOnAPad) {
    Chain(2);
    TaskWork* p = AddPlayer(0, 0, {100.0f, 3.3f, 0.0f});
    struct Case {
        bool pressed;
        int16_t entry;
        int32_t want;
    };
    const Case cases[] = {{false, 1, 0}, {true, 1, 2}, {true, 0, 1}};
    for (const Case& c : cases) {
        PlayerPads[0].pressed = c.pressed ? ButtonRoleMasks[2] : 0;
        Touch(p, JumpPanelTable[1], c.entry);
        EXPECT_EQ(CheckJumpButton(p), c.want) << c.pressed << "," << c.entry;
    }
    EXPECT_EQ(IsOnJumpPanelStart(p), 1u);
}

TEST_F(JumpPanelTest, LandingLeavesAShortFlash) {
    Chain(1);
    TaskWork* p = AddPlayer(0, 0, {195.0f, 3.3f, 0.0f});
    JumpPanelTable[0]->work->mode = kJumpPanelLit;
    MotionOf(0)->velocity = {20.0f, 0.0f, 0.0f};
    ASSERT_EQ(JumpPanelJump(p, PlayerMotionWorks[0], PlayerWorks[0]), 0);
    Task* flash = TaskListHeads[6];
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->exec, JumpLandFlashStart);
    int passes = 0;
    while (TaskListHeads[6] != nullptr && passes < 20) {
        RunTaskList(6);
        ++passes;
    }
    // The set-up pass, eight drawn passes, the pass that frees it and the
    // pass it dies in.
    EXPECT_EQ(passes, 11);
}

} // namespace
