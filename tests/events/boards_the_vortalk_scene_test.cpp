// Zibex boarding the plane at Cindrel: the rider hidden by a blank node in
// his place, so the plane's tree keeps its count of nodes, from the start
// until he has leapt aboard; the link whole after the scene wherever a skip
// came; Zibex on his spot and the scene's things gone; the volcano's land
// under that spot, where play goes on.
#include <gtest/gtest.h>

#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "event_fixture.h"
#include "events/event_runtime.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev0017.h"
#include "objects/ground_query.h"
#include "platform/kv/model.h"
#include "player/land/land_table.h"
#include "stages/cindrel/stage_data.h"
#include "tests/player/land_fixture.h"

namespace {

using evtest::PlayerSceneTest;

// The nodes of a tree as a drawer walks it: each node, its children, its
// siblings.
int NodesOf(const ObjectNode* node) {
    int n = 0;
    for (; node != nullptr; node = node->sibling) n += 1 + NodesOf(node->child);
    return n;
}
// Whether the walk meets the rider's own node.
bool Meets(const ObjectNode* node, const ObjectNode* rider) {
    for (; node != nullptr; node = node->sibling) {
        if (node == rider || Meets(node->child, rider)) return true;
    }
    return false;
}

TEST(BoardsTheVortalkScene, FourLinesFourVoicesAndTheLeap) {
    static_assert(Ev0017Lines.kLines == 4);
    const auto row = FindEventRow(EventId::ZibexBoardsTheVortalk);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 4);
    EXPECT_TRUE(row->StartsMusic(93));
    ASSERT_EQ(Ev0017ZibexLeapsAboard.count, 108u);
    // The jump held in the 55th to 60th steps, nothing else pressed.
    for (uint32_t i = 0; i < Ev0017ZibexLeapsAboard.count; ++i) {
        EXPECT_EQ(Ev0017ZibexLeapsAboard.records[i].buttons, i >= 54 && i <= 59 ? 4 : 0) << i;
        EXPECT_GE(Ev0017ZibexLeapsAboard.records[i].strength, 227) << i;
    }
}

class BoardsTheVortalkSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0017();
        whole = NodesOf(Ev0017PlaneModel());
        baseline = LiveTaskCount();
    }
    // Plays the scene, the skip pressed from `skipAt` on (0: none); notes
    // the frames the rider was hidden and whether the tree ever changed its
    // count of nodes.
    int Play(int skipAt) {
        hidden = 0;
        countKept = true;
        StartScript(EventNumber(EventId::ZibexBoardsTheVortalk), &Ev0017Header);
        int frames = 0;
        while (EV_IsThreadActive() && frames < 6000) {
            ++frames;
            if (skipAt > 0 && frames >= skipAt) Press(kSkipButton);
            Pass();
            if (!Meets(Ev0017PlaneModel(), Ev0017Rider())) ++hidden;
            if (NodesOf(Ev0017PlaneModel()) != whole) countKept = false;
        }
        Passes(12);
        return frames;
    }
    int whole = 0, baseline = 0, hidden = 0;
    bool countKept = true;
};

TEST_F(BoardsTheVortalkSceneTest, TheRiderHidesUntilHeLeapsAboardAndTheLinkIsWholeWhereverASkipComes) {
    EXPECT_TRUE(Meets(Ev0017PlaneModel(), Ev0017Rider()));
    const int length = Play(0);
    ASSERT_LT(length, 6000);
    // Hidden from the plane's first frames to the leap, about 1000 of them
    // with no voice taking any time, and shown for the flight after it.
    EXPECT_GT(hidden, 900);
    EXPECT_LT(hidden, length - 200);
    EXPECT_TRUE(countKept) << "the blank node keeps the tree's order";
    // Before the rider is hidden, while he is, and after he is shown again.
    for (int skipAt : {0, 61, 500, length - 100, length - 20}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(skipAt), length);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_TRUE(Ev0017RiderShown());
        EXPECT_TRUE(Meets(Ev0017PlaneModel(), Ev0017Rider()));
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0017EndX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv0017EndY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0017EndZ);
        EXPECT_EQ(Ev0017.plane.get(), nullptr);
        EXPECT_EQ(Ev0017.fade.get(), nullptr);
        EXPECT_EQ(EV_GetModelSlot(kEv0017FortressSlot), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

// Play goes on with Zibex where the scene leaves him: the act's land has a
// floor just under his feet there, so he stands and does not fall away.
TEST(BoardsTheVortalkScene, TheActsLandHoldsZibexWhereTheSceneLeavesHim) {
    BindCindrelStageData();
    {
        LandWorld world;
        world.Use(LandTableSlots[Level::Cindrel * kLandActCount + 1]);
        world.PlayerAt({kEv0017EndX, kEv0017EndY, kEv0017EndZ});
        world.Update();
        const float floor = GetGroundHeightAt(kEv0017EndX, kEv0017EndY + 5.0f, kEv0017EndZ, nullptr);
        EXPECT_LE(floor, kEv0017EndY);
        EXPECT_GT(floor, kEv0017EndY - 8.0f);
    }
    for (int act = 0; act < 3; ++act) ClearLandTableSlot(Level::Cindrel, act);
    StageObjectTexTable[Level::Cindrel] = nullptr;
}

} // namespace
