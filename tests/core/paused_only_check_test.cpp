// The test build's watch for tasks that draw only while paused: a task
// whose display draws but whose exec never does is named once it has gone
// kUndrawnPasses drawing passes unseen; a task whose exec calls its display,
// one drawn by a display walk, and one whose display draws nothing are not.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "core/draw/late_draw.h"
#include "core/heap.h"
#include "core/paused_only_check.h"
#include "core/task.h"
#include "platform/kv/matrix_stack.h"
#include "support/late_draw_fixture.h"

namespace {

void DrawProbePanel(Task*) { LateDrawRect2D(10.0f, 10.0f, 50.0f, 50.0f, -2.0f, 0xFF00FF00u, 0); }
void DrawNothing(Task*) {}
// A display that moves what it animates, as a character's display steps its
// motion: the look must leave the game's copy of it alone.
int32_t AnimatedFrames = 0;
void DrawAndAnimate(Task* t) {
    ++AnimatedFrames;
    DrawProbePanel(t);
}
void DrawThenHang(Task* t) {
    DrawProbePanel(t);
    for (;;) pause();
}
void DieWhileDrawing(Task*) { std::abort(); }
// A display that culls what lies behind the view, as the model drawers do.
void DrawWhenInView(Task* t) {
    Matrix m{};
    kvGetMatrix(&m);
    const Vec3 origin{0.0f, 0.0f, 0.0f};
    Vec3 seen{};
    kvTransformPoint(&m, &origin, &seen);
    if (seen.z > 0.0f) DrawProbePanel(t);
}
void ExecWithoutDrawing(Task*) {}
void ExecDrawingItself(Task* t) { DrawProbePanel(t); }

class PausedOnlyCheck : public test_support::LateDrawFixture {
protected:
    void SetUp() override {
        LateDrawFixture::SetUp();
        InitGameHeap();
        InitTaskSystem();
        ResetPausedOnlyCheck();
    }
    void TearDown() override {
        PausedOnlyTimeLimitMs = 5000;
        DestroyAllTasks();
        InitGameHeap();
        ResetPausedOnlyCheck();
        LateDrawFixture::TearDown();
    }
    // Frames as the main loop runs them unpaused: one pass, the drawing one,
    // then the frame's end. With `walk` every display runs too (a screen
    // that draws through the display walk each frame).
    static void Frames(int count, bool walk = false) {
        for (int i = 0; i < count; ++i) {
            ResetLateDraw();
            LogicPassesLeft = 0;
            RunAllTasks();
            if (walk) DisplayAllTasks();
            ProbePausedOnlyDisplays();
        }
    }
    static Task* Make(TaskFunc exec, TaskFunc display) {
        Task* t = CreateTask(kTaskWork, 2, exec);
        t->display = display;
        return t;
    }
};

bool NamesTheProbe(const std::string& name) {
    // Named by the symbolizer where the build has one, else by its place.
    return name.find("DrawProbePanel") != std::string::npos || name.rfind("display@+0x", 0) == 0;
}

TEST_F(PausedOnlyCheck, ADisplayOnlyTaskIsNamedAfterSixtyUnseenPasses) {
    Make(ExecWithoutDrawing, DrawProbePanel);
    Frames(kUndrawnPasses - 1);
    EXPECT_TRUE(UndrawnDisplayNames().empty()) << "named before its passes were up";
    Frames(1);
    ASSERT_EQ(UndrawnDisplayNames().size(), 1u);
    EXPECT_TRUE(NamesTheProbe(UndrawnDisplayNames()[0])) << UndrawnDisplayNames()[0];
    // Named once, however long it goes on.
    Frames(2 * kUndrawnPasses);
    EXPECT_EQ(UndrawnDisplayNames().size(), 1u);
    EXPECT_EQ(FailOnUndrawn(0), 1);
}

TEST_F(PausedOnlyCheck, TheLookLeavesThePlayedGameUntouched) {
    AnimatedFrames = 0;
    Make(ExecWithoutDrawing, DrawAndAnimate);
    const void* queueTop = LateQueueTop();
    Frames(kUndrawnPasses);
    ASSERT_EQ(UndrawnDisplayNames().size(), 1u) << "the animating display was not looked at";
    EXPECT_NE(UndrawnDisplayNames()[0].find("DrawAndAnimate"), std::string::npos) << UndrawnDisplayNames()[0];
    // The display ran in the copy only: its counter and the late queue here
    // are as the frame left them.
    EXPECT_EQ(AnimatedFrames, 0);
    EXPECT_EQ(LateQueueTop(), queueTop);
}

TEST_F(PausedOnlyCheck, ALookThatHangsOrDiesIsCutOffAndTheRestAreStillLookedAt) {
    PausedOnlyTimeLimitMs = 300;
    struct Case {
        const char* what;
        TaskFunc stuck;
    };
    for (const Case& c : {Case{"hangs", DrawThenHang}, Case{"dies", DieWhileDrawing}}) {
        SCOPED_TRACE(c.what);
        ResetPausedOnlyCheck();
        DestroyAllTasks();
        Make(ExecWithoutDrawing, c.stuck);
        Make(ExecWithoutDrawing, DrawProbePanel);
        // Two looks: should the copy reach the stuck display first, the
        // second look skips it and reaches the other.
        const auto start = std::chrono::steady_clock::now();
        Frames(2 * kUndrawnPasses);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << "the look was not cut off";
        // What the hanging display drew before it hung never counts: a copy
        // that does not finish answers nothing for it.
        ASSERT_EQ(UndrawnDisplayNames().size(), 1u);
        EXPECT_TRUE(NamesTheProbe(UndrawnDisplayNames()[0])) << UndrawnDisplayNames()[0];
    }
}

// The exec walk runs under the camera's view; the frame's end, where the
// look is, under whatever the screen's last drawing left there. A task culled in
// play is looked at under the view its exec had, as a paused frame's
// display walk would draw it.
TEST_F(PausedOnlyCheck, ATaskCulledInPlayIsLookedAtUnderItsExecsView) {
    Make([](Task* t) { DrawWhenInView(t); }, DrawWhenInView);
    for (int i = 0; i < 3 * kUndrawnPasses; ++i) {
        ResetLateDraw();
        LogicPassesLeft = 0;
        kvLoadIdentity(nullptr);
        kvTranslate(nullptr, 0.0f, 0.0f, -100.0f); // the task lies behind the camera
        RunAllTasks();
        // The frame's last drawing leaves a view that has the task in front.
        kvLoadIdentity(nullptr);
        kvTranslate(nullptr, 0.0f, 0.0f, 100.0f);
        ProbePausedOnlyDisplays();
    }
    EXPECT_TRUE(UndrawnDisplayNames().empty()) << UndrawnDisplayNames()[0];
}

TEST_F(PausedOnlyCheck, ATaskSeenInPlayIsNotNamed) {
    Make(ExecDrawingItself, DrawProbePanel);  // its exec draws it every pass
    Make(ExecWithoutDrawing, DrawNothing);    // draws nothing either way
    Make(ExecWithoutDrawing, nullptr);        // no display at all
    Frames(3 * kUndrawnPasses);
    EXPECT_TRUE(UndrawnDisplayNames().empty());
    EXPECT_EQ(FailOnUndrawn(0), 0);
}

TEST_F(PausedOnlyCheck, AScreenDrawnByTheDisplayWalkEveryFrameIsSeen) {
    Make(ExecWithoutDrawing, DrawProbePanel);
    Frames(3 * kUndrawnPasses, true);
    EXPECT_TRUE(UndrawnDisplayNames().empty());
}

TEST_F(PausedOnlyCheck, AChildsExecDrawingDoesNotHideItsParentsDisplayOnlyDrawing) {
    Task* parent = Make([](Task* t) { RunChildTasks(t); }, DrawProbePanel);
    CreateChildTask(kTaskWork, ExecDrawingItself, parent);
    Frames(kUndrawnPasses);
    EXPECT_EQ(UndrawnDisplayNames().size(), 1u);
}

// A group whose members draw themselves: its exec and its display both run
// the members (the display to show them still while paused). The members'
// draws are theirs when they draw in play; a group whose exec never runs
// them shows them only while paused, and its display is named.
TEST_F(PausedOnlyCheck, AGroupsDisplayRunningItsMembersIsNamedOnlyWhenPlayNeverRunsThem) {
    const struct {
        const char* what;
        TaskFunc exec;
        size_t named;
    } cases[] = {
        {"its exec runs them", [](Task* t) { RunChildTasks(t); }, 0u},
        {"its exec never runs them", ExecWithoutDrawing, 1u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetPausedOnlyCheck();
        DestroyAllTasks();
        Task* group = Make(c.exec, [](Task* t) { RunChildTasks(t); });
        for (int i = 0; i < 3; ++i) CreateChildTask(kTaskWork, ExecDrawingItself, group);
        Frames(3 * kUndrawnPasses);
        EXPECT_EQ(UndrawnDisplayNames().size(), c.named);
    }
}

TEST_F(PausedOnlyCheck, PassesThatAreNotTheFramesLastDoNotCount) {
    Make(ExecWithoutDrawing, DrawProbePanel);
    for (int i = 0; i < 3 * kUndrawnPasses; ++i) {
        LogicPassesLeft = 1;
        RunAllTasks();
        ProbePausedOnlyDisplays();
    }
    EXPECT_TRUE(UndrawnDisplayNames().empty());
}

} // namespace
