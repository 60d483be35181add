// Zibex's frame and action state machine, replayed pass by pass with pad
// scripts on a small course.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "zibex_fixture.h"
#include "moving_deck.h"
#include "bosses/murko/final/super_form_effects.h"
#include "core/math/angles.h"
#include "events/event_calls.h"
#include "events/player_control.h"
#include "frontend/hud/hud.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"

using namespace zibex;

namespace {

constexpr uint16_t kAttackBit = 0x0100;
constexpr uint16_t kBallBit = 0x0400;
constexpr uint16_t kArmedBit = 0x0200;
constexpr uint16_t kRidingBit = 0x2000;

TEST(ZibexFrame, SetsUpAndStandsOnTheFloor) {
    ZibexCourse c;
    ASSERT_NE(c.tw(), nullptr);
    EXPECT_EQ(PlayerCharacterOf(c.tw()), Character::Zibex);
    EXPECT_EQ(c.mode(), kStand);
    EXPECT_TRUE(c.tw()->flags & kPlayerGroundAny);
    EXPECT_NEAR(c.tw()->position.y, 0.0f, 0.5f);
    ASSERT_NE(c.tw()->collision, nullptr);
    EXPECT_EQ(c.tw()->collision->entryCount, 2);
    EXPECT_FLOAT_EQ(c.tw()->collision->entries[0].a, 4.0f);
    EXPECT_EQ(c.task->display, ZibexDisplay);
    EXPECT_EQ(c.task->destructor, ZibexDestructor);
}

TEST(ZibexFrame, RunsWithTheStickAndJumpsCurled) {
    ZibexCourse c;
    for (int i = 0; i < 60; ++i) c.Pass({0, 0, 0, 0, 1.0f});
    EXPECT_EQ(c.mode(), kRun);
    EXPECT_GT(c.pw()->localSpeed.x, 1.0f);
    EXPECT_GE(c.motion(), 9);
    EXPECT_LE(c.motion(), 13);
    c.Press(kJumpButton);
    EXPECT_EQ(c.mode(), kBallJump);
    EXPECT_EQ(c.motion(), 14);
    EXPECT_EQ(c.tw()->flags & (kAttackBit | kBallBit), kAttackBit | kBallBit);
    // The curled body strikes at level 1 and defends at level 1.
    EXPECT_EQ(c.tw()->collision->entries[0].damage & 0x0F, 0x05);
    float top = c.tw()->position.y;
    int passes = 0;
    while (c.mode() == kBallJump && passes < 200) {
        c.Pass();
        top = std::fmax(top, c.tw()->position.y);
        ++passes;
    }
    EXPECT_GT(top, 10.0f);
    EXPECT_NE(c.mode(), kBallJump);
    EXPECT_FALSE(c.tw()->flags & kAttackBit) << "landing uncurls";
}

// The charge arms the light dash after 119 passes with both upgrade bits,
// after 209 with bit 0x02 alone, and without them ends by itself at 300.
TEST(ZibexSpinDash, ChargeArmsTheLightDashByUpgrade) {
    struct Case {
        uint16_t bits;
        int passes;   // in the charge after the pass that starts it
        bool armed;
    };
    for (const Case k : {Case{0x03, 120, true}, Case{0x02, 210, true}, Case{0x01, 300, false},
                         Case{0x00, 300, false}}) {
        SCOPED_TRACE(k.bits);
        ZibexCourse c(k.bits);
        c.Press(kAttackButton);
        ASSERT_EQ(c.mode(), kCharge);
        int n = 0;
        while (c.mode() == kCharge && n < 400) {
            c.Pass({kAttackButton});
            ++n;
        }
        EXPECT_EQ(n, k.passes);
        EXPECT_EQ(c.motion(), 29);
        EXPECT_EQ(bool(c.tw()->flags & kArmedBit), k.armed);
        EXPECT_FLOAT_EQ(c.pw()->physics[PhysParam::DragThresholdSpeed], k.armed ? 0.5f : 3.0f);
        // Letting go starts the straight dash when armed; the watch task
        // then dies and gives the parameter back.
        c.Pass({0, 0, kAttackButton});
        EXPECT_EQ(c.mode(), k.armed ? kStraightDash : c.mode());
        c.Pass();
        c.Pass();
        EXPECT_FLOAT_EQ(c.pw()->physics[PhysParam::DragThresholdSpeed], 3.0f);
    }
}

TEST(ZibexSpinDash, ReleaseRollsAtTheChargedSpeed) {
    ZibexCourse c;
    c.Press(kAttackButton);
    ASSERT_EQ(c.mode(), kCharge);
    EXPECT_FLOAT_EQ(c.state().chargeSpeed, 2.0f) << "a slow start charges from 2.0";
    c.Pass(); // released during the first pass of the charge
    EXPECT_EQ(c.mode(), kRoll);
    EXPECT_EQ(c.motion(), 15);
}

// With nothing to home in on he flies straight on and uncurls in the sixth
// pass of the attack.
TEST(ZibexHoming, NoTargetUncurlsAfterSixPasses) {
    ZibexCourse c;
    c.Press(kJumpButton);
    ASSERT_EQ(c.mode(), kBallJump);
    c.Pass({kJumpButton});
    c.Press(kJumpButton);
    ASSERT_EQ(c.mode(), kHoming);
    std::vector<Mode> modes;
    for (int i = 0; i < 5; ++i) {
        c.Pass();
        modes.push_back(c.mode());
    }
    EXPECT_EQ(modes, (std::vector<Mode>{kHoming, kHoming, kHoming, kHoming, kFall}));
    EXPECT_EQ(c.motion(), 18);
}

// Code 26 only marks him riding when he runs, rolls or is fast; the mode
// stays in every case.
TEST(ZibexRequests, Code26NeverChangesTheMode) {
    struct Case {
        Mode mode;
        float speed;
        bool riding;
    };
    for (const Case k : {Case{kStand, 0.0f, false}, Case{kRun, 0.5f, true}, Case{kSlide, 2.0f, true},
                         Case{kSlide, 0.5f, false}}) {
        SCOPED_TRACE(int(k.mode));
        ZibexCourse c;
        Enter(c.tw(), k.mode);
        c.pw()->localSpeed.x = k.speed;
        c.tw()->flags &= ~kRidingBit;
        TaskWork* tw = c.tw();
        MotionWork* mw = c.mw();
        PlayerWork* pw = c.pw();
        RequestPlayerAction(0, 26);
        EXPECT_EQ(ZibexHandleRequest(tw, mw, pw), 0u);
        EXPECT_EQ(ModeOf(tw), k.mode);
        EXPECT_EQ(bool(tw->flags & kRidingBit), k.riding);
    }
}

// The normal table's answers (mode, motion, and the bits some rows set).
TEST(ZibexRequests, NormalTableRows) {
    struct Row {
        uint8_t code;
        Mode mode;
        uint16_t motion;
        uint16_t bits;
    };
    const Row rows[] = {
        {3, kLaunched, 16, 0},       {4, kDashed, 16, 0},       {5, kThrown, 70, 0},
        {6, kLaunched, 39, 0},       {7, kLaunched, 41, 0},     {8, kLaunched, 16, 0},
        {9, kHeld, 44, 0},           {11, kFall, 26, 0},        {12, kHeld, 0, 0},
        {13, kHeld, 14, kAttackBit | kBallBit}, {18, kLauncher, 65, 0}, {19, kHeld, 75, 0},
        {25, kRoll, 15, kAttackBit | kBallBit}, {34, kPosed, 3, 0}, {35, kCrash, 27, 0},
        {39, kOutOfAir, 85, 0},      {41, kPosed, 128, 0},      {43, kShaftFall, 18, 0},
        {44, kBoardFall, 105, 0},    {45, kPinball, 125, kAttackBit | kBallBit},
        {50, kMiss, 87, 0}, // the miss motion turns into 87 on the ground
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.code));
        ZibexCourse c;
        c.Request(r.code);
        c.Pass();
        EXPECT_EQ(c.mode(), r.mode);
        EXPECT_EQ(c.motion(), r.motion);
        EXPECT_EQ(c.tw()->flags & r.bits, r.bits);
        EXPECT_FALSE(c.tw()->flags & kPlayerRequestPending);
    }
}

// Codes Zibex does not take leave his mode alone, and the pending flag is
// gone at the end of the pass.
TEST(ZibexRequests, UnhandledCodesLeaveTheMode) {
    for (uint8_t code : {27, 28, 47, 48, 49}) {
        SCOPED_TRACE(int(code));
        ZibexCourse c;
        c.Request(code);
        c.Pass();
        EXPECT_EQ(c.mode(), kStand);
        EXPECT_FALSE(c.tw()->flags & kPlayerRequestPending);
    }
}

// A request sent while his mode does not ask for requests is dropped at
// the end of that pass; it does not act later.
TEST(ZibexRequests, DroppedInModesWithoutTheHandler) {
    for (Mode mode : {kMiss, kOutOfAir}) {
        SCOPED_TRACE(int(mode));
        ZibexCourse c;
        Enter(c.tw(), mode);
        c.Request(12);
        c.Pass();
        EXPECT_FALSE(c.tw()->flags & kPlayerRequestPending);
        EXPECT_EQ(c.mode(), mode);
        Enter(c.tw(), kStand);
        c.Pass();
        EXPECT_EQ(c.mode(), kStand) << "the lost request does not come back";
    }
}

TEST(ZibexRequests, LauncherTakesOnlyLaunchAndMiss) {
    ZibexCourse c;
    c.Request(18);
    c.Pass();
    ASSERT_EQ(c.mode(), kLauncher);
    EXPECT_EQ(c.tw()->collision->entries[0].damage & 0x0F, 0x04) << "attack 0, defence 1";
    c.Request(12);
    c.Pass();
    EXPECT_EQ(c.mode(), kLauncher);
    c.Request(28);
    c.Pass();
    EXPECT_EQ(c.mode(), kLaunched);
    EXPECT_EQ(c.motion(), 16);
}

// Hanging from a bar without input: fidgets at 300 and 420, lets go after
// 479 passes.
TEST(ZibexBar, HangDropsAfter480PassesWithoutInput) {
    ZibexCourse c;
    Task* bar = CreateTask(kTaskWork, 2, NullFunction);
    bar->work->position = {c.tw()->position.x, c.tw()->position.y + 12.0f, c.tw()->position.z};
    RequestPlayerGrab(0, bar);
    c.Pass();
    ASSERT_EQ(c.mode(), kBarHang);
    ASSERT_EQ(c.pw()->heldObject, bar);
    int n = 0;
    bool fidgeted = false;
    while (c.mode() >= kBarHang && c.mode() <= kBarRight && n < 600) {
        c.Pass();
        ++n;
        if (c.mode() == kBarFidget) fidgeted = true;
        if (n == 300) {
            EXPECT_EQ(c.motion(), 95);
        }
    }
    EXPECT_EQ(n, 480);
    EXPECT_TRUE(fidgeted);
    EXPECT_EQ(c.mode(), kFall);
    EXPECT_EQ(c.pw()->heldObject, nullptr);
}

// Request 47 in the super form clears the bit; the parameter task gives
// the four values back in the next pass.
TEST(ZibexSuperForm, Request47RestoresTheParametersNextPass) {
    ZibexCourse c;
    const float before[4] = {c.pw()->physics[21], c.pw()->physics[20], c.pw()->physics[16], c.pw()->physics[32]};
    c.Request(46);
    c.Pass();
    ASSERT_EQ(c.mode(), kSuperHover);
    EXPECT_TRUE(c.pw()->upgradeBits & kUpgradeSuper);
    EXPECT_FLOAT_EQ(c.pw()->physics[21], -0.001f);
    EXPECT_FLOAT_EQ(c.pw()->physics[20], -0.002f);
    EXPECT_FLOAT_EQ(c.pw()->physics[16], 0.05f);
    EXPECT_FLOAT_EQ(c.pw()->physics[32], 6.4f);
    EXPECT_EQ(c.tw()->collision->entries[0].damage & 0x0F, 0x0F) << "attack 3, defence 3";
    c.Request(47);
    c.Pass();
    EXPECT_FALSE(c.pw()->upgradeBits & kUpgradeSuper);
    EXPECT_EQ(c.mode(), kStand);
    EXPECT_FLOAT_EQ(c.pw()->physics[32], 6.4f) << "not before the task's next pass";
    c.Pass();
    EXPECT_FLOAT_EQ(c.pw()->physics[21], before[0]);
    EXPECT_FLOAT_EQ(c.pw()->physics[20], before[1]);
    EXPECT_FLOAT_EQ(c.pw()->physics[16], before[2]);
    EXPECT_FLOAT_EQ(c.pw()->physics[32], 5.4f);
}

// Flying fast in the super form leaves the short glows ahead of him (list
// 5), each living ten passes; hovering, and running fast outside the form,
// leave none.
TEST(ZibexSuperForm, FlyingFastLeavesGlowsOnlyInTheForm) {
    const auto glows = [] {
        int n = 0;
        for (Task* t = TaskListHeads[5]; t != nullptr; t = t->next) n += t->exec == GlowExec;
        return n;
    };
    ZibexCourse c;
    for (int i = 0; i < 150; ++i) c.Pass({0, 0, 0, 0, 1.0f});
    ASSERT_GE(c.pw()->localSpeed.x, JogThreshold(c.pw()));
    EXPECT_EQ(glows(), 0) << "running outside the form";
    c.Request(46);
    c.Pass();
    ASSERT_EQ(c.mode(), kSuperHover);
    EXPECT_EQ(glows(), 0) << "hovering";
    int most = 0;
    for (int i = 0; i < 120; ++i) {
        c.Pass({0, 0, 0, 0, 1.0f});
        most = std::max(most, glows());
    }
    ASSERT_EQ(c.mode(), kSuperFly);
    EXPECT_GE(c.pw()->localSpeed.x, JogThreshold(c.pw()));
    EXPECT_GT(most, 0) << "the glows follow him at speed";
    EXPECT_LE(most, 11) << "each lives ten passes";
}

TEST(ZibexSuperForm, DamageOnlyHalvesTheSpeed) {
    ZibexCourse c;
    c.Request(46);
    c.Pass();
    c.pw()->localSpeed.x = 4.0f;
    c.tw()->flags |= kPlayerDamaged;
    ZibexRunActions(c.tw(), c.mw(), c.pw());
    EXPECT_FLOAT_EQ(c.pw()->localSpeed.x, 2.0f);
    EXPECT_NE(c.mode(), kHurt);
    EXPECT_EQ(PlayerBlinkTimer(c.tw()), 0);
}

TEST(ZibexDamage, HurtSetsBlinkAndKnocksBack) {
    ZibexCourse c;
    RingCount = 5; // with rings a hit scatters them instead of a miss
    c.tw()->flags |= kPlayerDamaged;
    ZibexRunActions(c.tw(), c.mw(), c.pw());
    EXPECT_EQ(c.mode(), kHurt);
    EXPECT_EQ(c.motion(), 23);
    EXPECT_EQ(PlayerBlinkTimer(c.tw()), 120);
    EXPECT_FLOAT_EQ(c.pw()->localSpeed.x, -1.39f);
    EXPECT_FLOAT_EQ(c.pw()->localSpeed.y, 1.66f);
    EXPECT_TRUE(c.tw()->flags & kPlayerDamageTaken);
    // While the timer runs a further hit is ignored and the timer counts down.
    c.tw()->flags |= kPlayerDamaged;
    ZibexRunActions(c.tw(), c.mw(), c.pw());
    EXPECT_EQ(PlayerBlinkTimer(c.tw()), 119);
}

// The top-run morph weights follow the frame counter and drop to 0 in the
// same pass the motion changes.
TEST(ZibexDisplay, LegMorphWeightsAndRestore) {
    ZibexCourse c;
    struct Case {
        uint16_t frame;
        float w21, w16;
    };
    SetMotion(c.pw(), 13);
    for (const Case k : {Case{4, 0.75f, 0.0f}, Case{12, 0.25f, 0.5f}, Case{20, 0.0f, 0.75f}, Case{28, 0.5f, 0.25f},
                         Case{16, 0.0f, 0.0f}}) {
        SCOPED_TRACE(k.frame);
        c.pw()->motion.frameCounter = k.frame;
        ZibexLegMorph(c.pw(), false);
        EXPECT_FLOAT_EQ(c.state().morphWeights[0], k.w21);
        EXPECT_FLOAT_EQ(c.state().morphWeights[1], k.w16);
    }
    c.pw()->motion.frameCounter = 12;
    ZibexLegMorph(c.pw(), false);
    SetMotion(c.pw(), 12);
    ZibexLegMorph(c.pw(), false);
    EXPECT_EQ(c.state().morphWeights[0], 0.0f);
    EXPECT_EQ(c.state().morphWeights[1], 0.0f);
}

// A morphed node shows its first source at weight 0 and the eased blend of
// its two sources written into the result mesh otherwise; a list whose
// second source has fewer vertices, or no result, leaves the first source.
TEST(ZibexDisplay, MorphedMeshBlendsTheTwoSources) {
    Vec3 firstPoints[2] = {{0, 0, 0}, {0, -2, 0}};
    Vec3 secondPoints[2] = {{0, 0, 0}, {0, -4, 2}};
    Vec3 outPoints[2] = {};
    Model first{}, second{}, out{};
    first.points = firstPoints;
    second.points = secondPoints;
    out.points = outPoints;
    first.vertexCount = second.vertexCount = out.vertexCount = 2;
    ObjectNode node{};
    Model* list[4] = {&first, &second, &out, nullptr};

    ShowMorphedMesh(&node, list, 0.0f);
    EXPECT_EQ(node.model, &first);
    for (const float w : {0.25f, 0.5f, 1.0f}) {
        SCOPED_TRACE(w);
        ShowMorphedMesh(&node, list, w);
        ASSERT_EQ(node.model, &out);
        // Eased: the second source's share is the sine of a quarter turn times w.
        const float share = std::sin(w * 3.14159265f / 2.0f);
        EXPECT_NEAR(outPoints[1].y, -2.0f - 2.0f * share, 2e-3f);
        EXPECT_NEAR(outPoints[1].z, 2.0f * share, 2e-3f);
        EXPECT_EQ(firstPoints[1].y, -2.0f); // the sources are left as they are
        EXPECT_EQ(secondPoints[1].y, -4.0f);
    }
    second.vertexCount = 1;
    ShowMorphedMesh(&node, list, 0.5f);
    EXPECT_EQ(node.model, &first);
    second.vertexCount = 2;
    Model* noResult[4] = {&first, &second, nullptr, nullptr};
    ShowMorphedMesh(&node, noResult, 0.5f);
    EXPECT_EQ(node.model, &first);
}

// Running and then coasting to a stop, his run motion follows his forward
// speed and this pass's push alone: the motion speed is the forward speed
// plus 20 times the push, and the motion is the one the thresholds name for
// the forward speed plus 5 times the push. The stick's acceleration adds
// nothing to either, so coasting slowly he walks, and stopped he stands.
TEST(ZibexFrame, TheRunMotionFollowsHisSpeedAndThisPasssPush) {
    ZibexCourse c;
    const float* p = c.pw()->physics;
    const auto motionFor = [&](float s) -> uint16_t {
        if (s > p[PhysParam::PathRideSpeed]) return 13;
        if (s > p[PhysParam::SpeedThreshold11]) return 12;
        if (s > p[PhysParam::SpeedThreshold10]) return 11;
        if (s > p[PhysParam::SpeedThreshold9]) return 10;
        return 9;
    };
    int checked = 0, slow = 0, pushed = 0;
    const auto checkMotion = [&](float fwd, float push) {
        if (c.motion() < 9 || c.motion() > 13 || (c.pw()->surfaceBits & 0x4)) return;
        EXPECT_EQ(c.motion(), motionFor(fwd + 5.0f * push));
        ++checked;
        if (fwd + 5.0f * push <= p[PhysParam::SpeedThreshold10]) ++slow;
    };
    // Pushing off, the ground's grip passes on only part of the stick's
    // acceleration each pass; the push is the rest, which the motion speed
    // shows as 20 times what the forward speed did not gain.
    for (int i = 0; i < 60; ++i) {
        const float before = c.pw()->localSpeed.x;
        c.Pass({0, 0, 0, 0, 1.0f});
        if (c.mode() != kRun || c.motion() < 9 || c.motion() > 13) continue;
        const float fwd = c.pw()->localSpeed.x;
        const float stick = PlayerMotion(c.mw())->inputAcceleration;
        const float push = (c.pw()->motionFrameStep - fwd) / 20.0f;
        SCOPED_TRACE(::testing::Message() << "stick held, pass " << i << " speed " << fwd << " stick " << stick);
        EXPECT_NEAR(push, stick - (fwd - before), 1.0e-4f);
        if (push > 1.0e-4f) ++pushed;
        checkMotion(fwd, push);
    }
    ASSERT_EQ(c.mode(), kRun);
    ASSERT_GT(pushed, 5) << "the ground's grip took the whole push on every pass";
    // Coasting, nothing pushes.
    for (int i = 0; i < 200 && c.mode() == kRun; ++i) {
        c.Pass();
        if (c.mode() != kRun) break;
        const float fwd = c.pw()->localSpeed.x;
        SCOPED_TRACE(::testing::Message() << "coasting, pass " << i << " speed " << fwd);
        EXPECT_FLOAT_EQ(c.pw()->motionFrameStep, fwd);
        checkMotion(fwd, 0.0f);
    }
    EXPECT_GT(checked, 5);
    EXPECT_GT(slow, 0) << "coasted below the jog";
}

TEST(ZibexFrame, StandingStillPlaysTheBoredMotionOnce) {
    ZibexCourse c;
    c.pw()->idleFrames = 1790;
    int bored = 0;
    for (int i = 0; i < 20; ++i) {
        c.Pass();
        if (c.motion() == 4) ++bored;
    }
    EXPECT_GE(bored, 1);
    EXPECT_LT(c.pw()->idleFrames, 30) << "the count starts again";
}

TEST(ZibexFrame, ObjectSupportSetsGroundOnlyWhenNotRising) {
    ZibexCourse c;
    Enter(c.tw(), kHeld);
    c.tw()->flags |= 0x0020;
    PlayerMotion(c.mw())->velocity.y = 0.5f;
    c.tw()->flags |= kPlayerGroundHeld;
    ZibexMain(c.task);
    // The pass's reset keeps the ground bits; rising under support clears 0x0002.
    EXPECT_FALSE(c.tw()->flags & kPlayerGroundHeld);
}

TEST(ZibexPredicates, Action74AndStopMode) {
    ZibexCourse c;
    Enter(c.tw(), kGarden74);
    EXPECT_EQ(IsZibexInAction74(c.tw()), 1u);
    Enter(c.tw(), kRun);
    EXPECT_EQ(IsZibexInAction74(c.tw()), 0u);
    c.tw()->flags |= kAttackBit | kBallBit;
    Enter(c.tw(), kRoll);
    ZibexStopMode(c.tw(), c.pw());
    EXPECT_EQ(c.mode(), kRun);
    EXPECT_EQ(c.motion(), 29);
    EXPECT_FALSE(c.tw()->flags & (kAttackBit | kBallBit));
}

// His task ends cleanly: the slot, its records and his child tasks go.
TEST(ZibexFrame, DestructionLeavesNothingBehind) {
    ZibexCourse c;
    FreeTask(c.task);
    c.Pass();
    EXPECT_EQ(PlayerTaskWorks[0], nullptr);
    c.Pass();
    c.Pass();
    EXPECT_EQ(ZibexCourse::LiveTasks(), 0);
}

// 3,000 passes of a random pad on the course: he never sinks through the
// floor, and once his task ends no task or heap block of his is left.
TEST(ZibexFrame, RandomPadRunKeepsToTheFloorAndCleansUp) {
    ZibexCourse c;
    c.Remove();
    ASSERT_EQ(ZibexCourse::LiveTasks(), 0);
    const uint32_t freeBefore = FreeHeapBytes();
    c.Spawn(0x07);
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    const uint32_t buttons[] = {kJumpButton, kAttackButton, 0x0200, 0x0400};
    uint32_t held = 0;
    int lowest = 0;
    for (int i = 0; i < 3000; ++i) {
        Pad pad;
        if (next() % 8 == 0) {
            const uint32_t b = buttons[next() % 4];
            pad.pressed = b & ~held;
            held ^= b;
        }
        pad.held = held;
        pad.stickAngle = static_cast<int32_t>(next() * 2);
        pad.stickStrength = (next() % 3 == 0) ? 0.0f : static_cast<float>(next()) / 32768.0f;
        c.Pass(pad);
        ASSERT_NE(c.tw(), nullptr);
        const Vec3 p = c.tw()->position;
        if (std::fabs(p.x) < 390.0f && std::fabs(p.z) < 390.0f && p.y < -1.0f) {
            ++lowest;
            ADD_FAILURE() << "below the floor at pass " << i << ": y " << p.y << " mode " << int(c.mode());
            break;
        }
        if (std::fabs(p.x) > 390.0f || std::fabs(p.z) > 390.0f) {
            // Brought back onto the course, as a restart would.
            c.tw()->position = {0.0f, 2.0f, 0.0f};
            ClearObjectMotion(c.mw(), c.pw());
        }
    }
    EXPECT_EQ(lowest, 0);
    c.Remove();
    EXPECT_EQ(ZibexCourse::LiveTasks(), 0);
    EXPECT_EQ(FreeHeapBytes(), freeBefore);
}

// A scene's walk (EV_MoveToPointEx) heads him for its point whichever way
// it lies, and ends where he reaches it, so a scene waiting for the walk
// goes on; he then stands on the spot.
TEST(ZibexEvents, AWalkToAPointHeadsForItAndEndsThere) {
    ZibexCourse c;
    const float points[][2] = {{60.0f, 0.0f}, {60.0f, 70.0f}, {-50.0f, 70.0f}, {-50.0f, -40.0f}};
    for (const auto& p : points) {
        SCOPED_TRACE(p[0] * 1000.0f + p[1]);
        EV_MoveToPointEx(c.task, p[0], 0.0f, p[1], 0.0f, 0.0f);
        PlayerControlWork* control = c.tw()->control;
        ASSERT_NE(control, nullptr);
        int passes = 0;
        bool checkedWay = false;
        while (passes < 600 && control->autoMoveMode != 0) {
            c.Pass();
            ++passes;
            const float dx = p[0] - c.tw()->position.x, dz = p[1] - c.tw()->position.z;
            const float left = std::hypot(dx, dz);
            if (!checkedWay && left < 30.0f && left > 10.0f) {
                // Half-way he faces the point (within 30 degrees).
                const Vec3 forward = PlayerYaw(c.tw()->rotation.y).Direction();
                EXPECT_GT((forward.x * dx + forward.z * dz) / left, std::cos(3.14159265f / 6.0f));
                checkedWay = true;
            }
        }
        ASSERT_EQ(control->autoMoveMode, 0) << "the walk never ended";
        EXPECT_TRUE(checkedWay);
        EXPECT_FALSE(c.tw()->flags & kPlayerAutoMove);
        EXPECT_LE(std::hypot(c.tw()->position.x - p[0], c.tw()->position.z - p[1]), 1.5f);
        for (int i = 0; i < 30; ++i) c.Pass();
        EXPECT_EQ(c.mode(), kStand);
        EXPECT_LE(std::hypot(c.tw()->position.x - p[0], c.tw()->position.z - p[1]), 2.0f);
    }
}

// A scene's turn (EV_TurnTo) turns the way he faces by its angle, from where
// he faces now, and acts once.
TEST(ZibexEvents, ATurnTurnsHisFacingByTheAngle) {
    ZibexCourse c;
    for (int32_t start : {0x0000, 0x4000, 0x8000, 0xC000}) {
        for (int32_t by : {0xEB00, 0x4000}) {
            SCOPED_TRACE(testing::Message() << std::hex << "from " << start << " by " << by);
            EV_SetAngle(c.task, 0, start, 0);
            c.Pass();
            const int32_t before = c.tw()->rotation.y;
            EV_TurnTo(c.task, 0, by, 0);
            c.Pass();
            EXPECT_EQ(c.tw()->control->autoMoveMode, 0) << "a turn acts once";
            if (by == 0xEB00) EXPECT_EQ(static_cast<uint16_t>(c.tw()->rotation.y - before), 0x1500);
            const Vec3 forward = PlayerYaw(c.tw()->rotation.y).Direction();
            const Vec3 want = Heading(start).Turned(by).Direction();
            EXPECT_NEAR(forward.x, want.x, 0.01f);
            EXPECT_NEAR(forward.z, want.z, 0.01f);
        }
    }
}

} // namespace

namespace {

// A trick ramp: a deck turned and tipped as it lies, whose byte 2 starts a
// board rider's ramp jump. The launch is a push of 3 out of the ramp's face,
// so he leaves leaning the way the face leans, at a rider's speed, whichever
// way the ramp is turned.
TEST(ZibexBoard, ARampJumpLeavesOutOfTheRampsFaceAtAnyTurn) {
    for (const int32_t yaw : {0, 0x4000, 0x8000, 0xC000}) {
        SCOPED_TRACE(testing::Message() << "ramp yaw " << yaw);
        ZibexCourse c;
        MovingDeck ramp(0.5f, 0.0f);
        ASSERT_TRUE(ramp.Made());
        ramp.platform->work->spareByteA = 9;
        ramp.platform->work->rotation = {0x0C00, yaw, 0};
        ramp.node->rotation[0] = 0x0C00;
        ramp.node->rotation[1] = yaw;
        c.Request(44);
        for (int i = 0; i < 60 && c.mode() != zibex::kBoardRun; ++i) c.Pass();
        ASSERT_EQ(c.mode(), zibex::kBoardRun);
        ASSERT_EQ(c.pw()->standingOn, ramp.platform);
        const Vec3 face = c.pw()->surfaceUp;
        ASSERT_GT(std::hypot(face.x, face.z), 0.2f) << "the ramp lies flat";
        c.Press(kJumpButton);
        ASSERT_EQ(c.mode(), zibex::kBoardTrick);
        const Vec3 v = PlayerMotion(c.mw())->velocity;
        EXPECT_LT(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 8.0f) << "launched far too fast";
        EXPECT_GT(v.y, 3.0f) << "not launched upward";
        const float lean = (v.x * face.x + v.z * face.z) / (std::hypot(v.x, v.z) * std::hypot(face.x, face.z));
        EXPECT_GT(lean, 0.5f) << "he leaves leaning away from the ramp's face";
    }
}

} // namespace
