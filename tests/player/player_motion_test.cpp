// The motion state: one-shot ends, follow-ups, the blend fallback, release.
#include <gtest/gtest.h>

#include "player_fixture.h"

namespace {

struct Motions {
    Motion shortMotion{nullptr, 1, 0, 0};
    Motion longMotion{nullptr, 10, 0, 0};
    ObjectNode treeA{}, treeB{};
    Action a0{&treeA, &shortMotion};
    Action a1{&treeA, &longMotion};
    Action b1{&treeB, &longMotion};
};

TEST(PlayerMotionTest, OneShotOfOneFrameGoesToItsFollowUpAtOnce) {
    Motions m;
    const PlayerMotionEntry table[] = {
        {&m.a0, 1, kMotionOnceThenFollow, 1, 1.0f, 1.0f},
        {&m.a1, 1, kMotionLoop, 1, 1.0f, 1.0f},
    };
    MotionStateRecord s{};
    s.table = table;
    s.mode = kMotionOnceThenFollow;
    UpdatePlayerMotionState(&s);
    EXPECT_EQ(s.current, 1);
    EXPECT_EQ(s.requested, 1);
    EXPECT_EQ(s.mode, kMotionLoop);
    EXPECT_EQ(s.endFlag & 1, 1);
}

TEST(PlayerMotionTest, BlendModeFallsBackToItsOwnMotion) {
    Motions m;
    struct Case { Action* followAction; float blend; };
    // Another tree, or no blend: the motion starts over instead.
    const Case cases[] = {{&m.b1, 0.5f}, {&m.a1, 1.0f}};
    for (const Case& c : cases) {
        const PlayerMotionEntry table[] = {
            {&m.a1, 1, kMotionOnceThenBlend, 1, c.blend, 3.0f},
            {c.followAction, 1, kMotionLoop, 1, 1.0f, 1.0f},
        };
        MotionStateRecord s{};
        s.table = table;
        s.mode = kMotionOnceThenBlend;
        s.frame = 7.0f;
        UpdatePlayerMotionState(&s);
        EXPECT_EQ(s.current, 0);
        EXPECT_EQ(s.requested, 0);
        EXPECT_EQ(s.frameCounter, 0);
        EXPECT_EQ(s.followUp, 1);
        // The restart begins at frame 1.0, so its blend is through at once.
        EXPECT_EQ(s.mode, kMotionOnceThenBlend);
        EXPECT_EQ(s.frame, 0.0f);
    }
}

TEST(PlayerMotionTest, SetUpStartAndReleaseOnTheHeap) {
    PlayerWorld world;
    Motions m;
    const PlayerMotionEntry table[] = {
        {&m.a1, 1, kMotionLoop, 0, 1.0f, 2.0f},
        {&m.a1, 1, kMotionOnceHold, 0, 0.5f, 4.0f},
    };
    MotionStateRecord s{};
    s.table = table;
    UpdatePlayerMotionState(&s);          // set-up
    ASSERT_NE(s.transition, nullptr);
    EXPECT_EQ(s.mode, kMotionStart);
    UpdatePlayerMotionState(&s);          // start without a blend: the loop runs at once
    EXPECT_EQ(s.mode, kMotionLoop);
    for (int i = 0; i < 6; ++i) UpdatePlayerMotionState(&s);
    EXPECT_FLOAT_EQ(s.frame, 2.0f);       // 12 wrapped into 10 frames
    s.requested = 1;
    UpdatePlayerMotionState(&s);          // the blend into the new motion starts
    EXPECT_EQ(s.mode, kMotionTransition);
    s.requested = 0;                      // a request during the blend waits
    UpdatePlayerMotionState(&s);
    EXPECT_EQ(s.mode, kMotionOnceHold);
    EXPECT_EQ(s.current, 1);
    for (int i = 0; i < 3; ++i) UpdatePlayerMotionState(&s);
    EXPECT_EQ(s.current, 0);              // the waiting request took over
    s.mode = kMotionRelease;
    UpdatePlayerMotionState(&s);
    EXPECT_EQ(s.transition, nullptr);
    EXPECT_EQ(GameHeapRejectedFrees(), 0u);
}

TEST(PlayerMotionTest, ReverseModesEndBelowZero) {
    Motions m;
    const PlayerMotionEntry table[] = {{&m.a1, 1, kMotionReverseHold, 0, 1.0f, 1.0f}};
    MotionStateRecord s{};
    s.table = table;
    s.mode = kMotionReverseHold;
    s.frame = 1.0f;
    UpdatePlayerMotionState(&s);
    EXPECT_EQ(s.frame, 0.0f);
    EXPECT_EQ(s.endFlag, 0);
    UpdatePlayerMotionState(&s);
    EXPECT_EQ(s.endFlag, 1);
}

TEST(PlayerMotionTest, HeadTurnsByStepsWithinItsLimits) {
    PlayerLookRecord look{};
    ObjectNode head{};
    look.headNode = &head;
    look.headTargetYaw = 20000;
    look.headYawMax = 6000;
    look.headYawMin = -6000;
    look.headPitchMax = 100;
    look.headPitchMin = -100;
    ClampHeadAngles(&look);
    EXPECT_EQ(look.headYaw, 4096);
    ClampHeadAngles(&look);
    EXPECT_EQ(look.headYaw, 6000);
    EXPECT_EQ(head.rotation[1], 6000);
    look.headTargetYaw = 0x10000 - 20000;   // the other way: negative
    for (int i = 0; i < 8; ++i) ClampHeadAngles(&look);
    EXPECT_EQ(look.headYaw, -6000);
}

} // namespace
