// The garden's framed panels as menu screens make them: child tasks of a
// screen's task; a selectable panel bounces while its selection byte names
// it and settles when the selection moves on.
#include <cmath>

#include "core/task.h"
#include "garden/ui/panels.h"
#include "garden_fixture.h"
#include "platform/kv/math.h"

namespace {

class GardenPanelTest : public GardenTest {
protected:
    void SetUp() override {
        GardenTest::SetUp();
        // A menu screen runs its panels as its children.
        screen_ = CreateTask(0, 3, [](Task* t) { RunChildTasks(t); });
        ASSERT_NE(screen_, nullptr);
    }
    GardenPanel Template() const {
        GardenPanel p{};
        p.x = 100.0f;
        p.y = 80.0f;
        p.depth = -2.0f;
        p.fillColour = 0xFF204080;
        p.width = 120.0f;
        p.height = 40.0f;
        p.flags = kPanelOrnaments;
        return p;
    }
    Task* screen_ = nullptr;
};

TEST_F(GardenPanelTest, TheSelectedPanelBouncesAndSettlesBackToItsSize) {
    uint8_t selection = kPanelNoSelection;
    Task* panel = AL_CreatePopPanel(screen_, 3, Template(), 0xFFFF0000, &selection);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(AL_PanelOf(panel)->highlightColour, 0xFFFF0000u);
    // Nothing selected (255): it never bounces.
    for (int i = 0; i < 5; ++i) RunAllTasks();
    EXPECT_EQ(AL_PopStateOf(panel)->popping, 0);
    EXPECT_EQ(AL_PopStateOf(panel)->scale, 1.0f);

    selection = 3;
    RunAllTasks();
    const GardenPopState* s = AL_PopStateOf(panel);
    EXPECT_EQ(s->popping, 1);
    // The first step: a quarter turn at amplitude 0.1, then damped.
    EXPECT_EQ(s->angle, 8192);
    EXPECT_NEAR(s->scale, 1.0f + kvSin(8192) * 0.1f, 1e-6f);
    EXPECT_NEAR(s->amplitude, 0.09f, 1e-6f);
    // 0.1 x 0.9^n falls to 0.01 or below on the 22nd step: it settles.
    for (int i = 1; i < 22; ++i) RunAllTasks();
    EXPECT_EQ(s->popping, 0);
    EXPECT_EQ(s->scale, 1.0f);
    EXPECT_EQ(s->angle, 0);

    // Selected again mid-bounce, then the selection moves: size and angle back.
    RunAllTasks();
    RunAllTasks();
    EXPECT_EQ(s->popping, 1);
    selection = 4;
    RunAllTasks();
    EXPECT_EQ(s->popping, 0);
    EXPECT_EQ(s->scale, 1.0f);
    EXPECT_EQ(s->angle, 0);
}

TEST_F(GardenPanelTest, APanelWithoutASelectionByteIsNeverSelectable) {
    Task* panel = AL_CreatePopPanel(screen_, 0, Template());
    ASSERT_NE(panel, nullptr);
    for (int i = 0; i < 3; ++i) RunAllTasks();
    EXPECT_EQ(AL_PopStateOf(panel)->popping, 0);
    EXPECT_EQ(AL_PanelOf(panel)->flags & kPanelOrnaments, 0u);
}

TEST_F(GardenPanelTest, PanelsNeedAParentAndKeepTheirOwnCopy) {
    GardenPanel t = Template();
    EXPECT_EQ(AL_CreatePopPanel(nullptr, 0, t), nullptr);
    EXPECT_EQ(AL_CreateOrnatePanel(nullptr, t, GardenOrnament{}), nullptr);
    const GardenOrnament o{kPieceOrnamentDefault, 0xFFFFD000, 0.5f, {10.0f, 200.0f}, {12.0f, 90.0f}};
    Task* panel = AL_CreateOrnatePanel(screen_, t, o);
    ASSERT_NE(panel, nullptr);
    t.width = 1.0f;  // the caller's template may change or go
    const GardenPanel* kept = AL_PanelOf(panel);
    EXPECT_EQ(kept->width, 120.0f);
    EXPECT_EQ(kept->ornamentPiece, kPieceOrnamentDefault);
    EXPECT_EQ(kept->ornamentColour, 0xFFFFD000u);
    EXPECT_EQ(kept->ornamentX[1], 200.0f);
    EXPECT_EQ(kept->ornamentY[1], 90.0f);
    // It goes with its parent.
    FreeTask(screen_);
    screen_ = nullptr;
}

} // namespace
