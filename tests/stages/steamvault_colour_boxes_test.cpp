// Act 1's colour boxes and their holes, on the act's own land.
#include <gtest/gtest.h>

#include <cmath>

#include "core/task.h"
#include "core/work.h"
#include "objects/common/switches.h"
#include "objects/object_movement.h"
#include "player/land/land_table.h"
#include "stages/steamvault/colour_boxes.h"
#include "stages/steamvault/steamvault.h"
#include "tests/player/land_fixture.h"
#include "tests/stages/steamvault_fixture.h"

namespace {

class SteamvaultColourBoxTest : public SteamvaultObjectTest {
  protected:
    void SetUp() override {
        SteamvaultObjectTest::SetUp();
        CurrentAct = 1;
        ClearBoxSlotFlags();
        for (ObjectNode* lid : SteamvaultBoxes.lids)
            lid->position.y = 0.0f;
        world_ = std::make_unique<LandWorld>();
        world_->Use(LandTableSlots[Level::Steamvault * kLandActCount + 1]);
    }
    void TearDown() override {
        world_.reset();
        ClearBoxSlotFlags();
        for (ObjectNode* lid : SteamvaultBoxes.lids)
            lid->position.y = 0.0f;
        SteamvaultObjectTest::TearDown();
    }
    // A box of the colour set down 6 over `at` with player 0 beside it.
    Task* Drop(int32_t colour, Vec3 at) {
        world_->PlayerAt(at);
        world_->Update();
        Task* t = Place(ColourBoxMain, kTaskWork | kTaskMotionWork, {at.x, at.y + 6.0f, at.z}, 0,
                        {static_cast<float>(colour), 0.0f, 0.0f});
        ColourBoxMain(t);
        return t;
    }
    // Passes until the box leaves the mode (or the pass limit).
    static int PassesIn(Task* t, int8_t mode) {
        int n = 0;
        while (t->exec != DestroyTask && t->work->mode == mode && n < 500) {
            t->exec(t);
            ++n;
        }
        return n;
    }
    std::unique_ptr<LandWorld> world_;
};

// Set down within 5 of its own hole, a box slides in over 45 passes, turns
// a quarter over 16, waits 5 and sinks 5 over 90, lowering its lid with it,
// and marks its slot; then the hole group turns switch 4 on once all four
// of its colours are in, not before.
TEST_F(SteamvaultColourBoxTest, ABoxAtItsHoleSinksInAndTheGroupSetsItsSwitch) {
    world_->PlayerAt({540.2f, 150.0f, -2605.0f});
    Task* hole = Place(BoxHoleMain, kTaskWork | kTaskExtWork, {540.2f, 150.0f, -2605.0f}, 0, {});
    BoxHoleMain(hole);
    ASSERT_NE(hole->exec, DestroyTask);
    for (int32_t colour = 0; colour < 4; ++colour) {
        SCOPED_TRACE(colour);
        const Vec3 at = kBoxHoles[colour].position;
        Task* box = Drop(colour, {at.x + 3.0f, at.y, at.z - 2.0f});
        PassesIn(box, kBoxFree);
        ASSERT_EQ(box->work->mode, kBoxSliding);
        EXPECT_EQ(PassesIn(box, kBoxSliding), 45);
        EXPECT_NEAR(box->work->position.x, at.x, 0.01f);
        EXPECT_NEAR(box->work->position.z, at.z, 0.01f);
        EXPECT_EQ(PassesIn(box, kBoxTurning), 16);
        EXPECT_EQ(box->work->rotation.y & 0xFFFF, 0x4000);
        EXPECT_EQ(PassesIn(box, kBoxWaiting), 5);
        EXPECT_EQ(GetBoxSlotFlag(colour), 0);
        EXPECT_EQ(PassesIn(box, kBoxSinking), 90);
        EXPECT_EQ(box->work->mode, kBoxPlaced);
        EXPECT_EQ(GetBoxSlotFlag(colour), 1);
        EXPECT_NEAR(box->work->position.y, at.y - 5.0f, 0.01f);
        EXPECT_NEAR(SteamvaultBoxes.lids[colour]->position.y, -5.0f, 0.01f);
        hole->exec(hole);
        EXPECT_EQ(GetSwitchFlag(4), colour == 3 ? 1 : 0);
        EXPECT_EQ(GetSwitchFlag(17), 0);
    }
}

// Only the box's own hole takes it, not another colour's; a box that lands
// more than 1 below its hole's height breaks.
TEST_F(SteamvaultColourBoxTest, OnlyItsOwnHoleAtItsHeightTakesABox) {
    const Vec3 hole0 = kBoxHoles[0].position;
    Task* wrong = Drop(1, hole0);
    for (int i = 0; i < 120; ++i)
        wrong->exec(wrong);
    EXPECT_EQ(wrong->work->mode, kBoxFree) << "taken at another colour's hole";
    EXPECT_NEAR(wrong->work->position.y, hole0.y, 0.5f) << "it lies on the level";
    // Colour 4's hole at 370, set down on the level at 150: it breaks.
    Task* low = Drop(4, {hole0.x, hole0.y, hole0.z - 30.0f});
    for (int i = 0; i < 120 && low->exec != DestroyTask; ++i)
        low->exec(low);
    EXPECT_EQ(low->exec, DestroyTask);
}

// Box 4 sinking into its hole of group 1 lowers lid A, the lid hole 0
// shows too; a box placed before comes back sunk in its hole, turned.
TEST_F(SteamvaultColourBoxTest, BoxFourLowersTheLidHoleZeroSharesAndComesBackPlaced) {
    const Vec3 at = kBoxHoles[4].position;
    Task* box = Drop(4, {at.x, at.y, at.z + 2.0f});
    for (int i = 0; i < 400 && box->work->mode != kBoxPlaced; ++i)
        box->exec(box);
    ASSERT_EQ(box->work->mode, kBoxPlaced);
    EXPECT_NEAR(SteamvaultBoxes.lids[0]->position.y, -5.0f, 0.01f);
    FreeTask(box);
    Task* again = Place(ColourBoxMain, kTaskWork | kTaskMotionWork, {0.0f, 300.0f, 0.0f}, 0, {-4.0f, 0.0f, 0.0f});
    world_->PlayerAt(at);
    ColourBoxMain(again);
    EXPECT_EQ(ColourBoxColour(again), 4) << "a negative colour counts as its size";
    EXPECT_EQ(again->work->mode, kBoxPlaced);
    EXPECT_NEAR(again->work->position.y, at.y - 5.0f, 0.01f);
    EXPECT_EQ(again->work->rotation.y, 0x4000);
}

} // namespace
