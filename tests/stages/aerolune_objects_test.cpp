// The fortress's walkways that give way, the lesser interior objects (vents,
// decals, signal lights, machines) and the poles beside the hang pole.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <algorithm>

#include "characters/frame/character_frame.h"
#include "core/draw/stand_in_models.h"
#include "core/task.h"
#include "enemies/kinds/aclift.h"
#include "platform/kv/math.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"
#include "aerolune_player.h"
#include "stage_object_fixture.h"
#include "stages/aerolune/aerolune.h"
#include "stages/aerolune/air.h"
#include "stages/aerolune/decoration.h"
#include "stages/aerolune/deck_parts.h"
#include "stages/aerolune/stage_data.h"
#include "objects/object_lists.h"
#include "objects/set_manager.h"
#include "stages/aerolune/poles.h"
#include "stages/aerolune/walkways.h"

namespace {

// Runs the fortress's lesser objects by hand, one pass at a time, and checks their state after a
// counted number of passes. A test fills the global tables its object reads, places the object
// with its parameters in `scale`, puts player 0 where he matters, then calls the object's current
// exec directly, so the rest of the task list stands still. Tables and parameters have to be in
// place before the first pass, because objects set themselves up and make their children there.
// Angles count 65536 to a turn, so a backward spin is read through 16 bits with its sign: 65354
// and -182 both give -182.
int32_t Signed(int32_t a) { return static_cast<int16_t>(static_cast<uint16_t>(a)); }

class AeroluneObjectsTest : public StageObjectTest {
protected:
    // The base goes first because it makes the bare player that MakeDeckPlayer0 destroys and
    // replaces. The gust and walkway tables are globals, so they are emptied here to keep one
    // test's entries from reaching the next.
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Aerolune;
        StopAllSounds();
        for (Gust& g : Gusts) g = {};
        for (WalkwayVariant& v : WalkwayVariants) v = {};
        for (RailingList& l : WalkwayRailingLists) l = {};
        player_ = MakeDeckPlayer0(player_, pw_);
    }
    // The slot is cleared because `pw_` frees the player record when the fixture goes, which would
    // leave PlayerWorks[0] pointing at freed memory.
    void TearDown() override {
        StageObjectTest::TearDown();
        PlayerWorks[0] = nullptr;
    }
    // Makes the object without running it. `flags` must include kTaskWork, since position and
    // scale are written into the work at once.
    Task* Placed(TaskFunc main, uint8_t flags, Vec3 at, Vec3 scale = {0.0f, 0.0f, 0.0f}) {
        Task* t = CreateTask(flags, 3, main);
        t->work->position = at;
        t->work->scale = scale;
        return t;
    }
    // Goes through the exec pointer, which an object may change during its own pass. A task whose
    // exec has become DestroyTask is destroyed by the next Pass, not by the one that set it.
    void Pass(Task* t) { t->exec(t); }
    // Owns the player record; PlayerWorks[0] and the player's motion record hold plain pointers to
    // it.
    std::unique_ptr<PlayerWork> pw_;
};

// ---- walkways ----

TEST_F(AeroluneObjectsTest, AWalkwayGivesWayThirtyOnePassesAfterThePlayerNearsWhateverHeDoesNext) {
    // The second parameter, scale.y, must be negative for a section to give way.
    Task* walkway = Placed(WalkwayEntry<0>, kTaskWork, {0.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    player_->work->position = {0.0f, 0.0f, 400.0f};
    for (int i = 0; i < 20; ++i) Pass(walkway);
    ASSERT_EQ(walkway->work->mode, kWalkwayStill) << "nothing happens while he is 400 away";
    player_->work->position = {0.0f, 0.0f, 290.0f};
    Pass(walkway);
    EXPECT_EQ(walkway->work->mode, kWalkwayShuddering);
    // He runs off at once; the section goes on giving way.
    player_->work->position = {0.0f, 0.0f, 2000.0f};
    // The pass that started the shudder is not counted, but the one that ends it is.
    int passes = 0;
    while (walkway->work->mode == kWalkwayShuddering && passes < 100) {
        Pass(walkway);
        ++passes;
    }
    EXPECT_EQ(passes, 31);
    for (int i = 0; i < 10; ++i) Pass(walkway);
    EXPECT_EQ(walkway->work->mode, kWalkwayHanging);
    EXPECT_FLOAT_EQ(walkway->work->position.y, -20.0f) << "it drops 2 a pass for 10 passes";
    for (int i = 0; i < 61; ++i) Pass(walkway);
    EXPECT_EQ(walkway->work->mode, kWalkwayFalling);
    // Slowly to 80 below, then fast; past 350 below it blows up and is gone.
    Pass(walkway);
    // The first falling pass takes 0.5 from the -20 where it hung.
    EXPECT_FLOAT_EQ(walkway->work->position.y, -20.5f);
    float lowest = 0.0f;
    // The loop must stop as soon as exec is DestroyTask, because one more pass would destroy the
    // task that is read below. At 0.5 a pass, the slow stretch from -20.5 to -80 alone takes 119
    // passes, hence the generous limit.
    for (int i = 0; i < 400 && walkway->exec != DestroyTask; ++i) {
        Pass(walkway);
        lowest = walkway->work->position.y;
    }
    EXPECT_EQ(walkway->exec, DestroyTask);
    EXPECT_LT(lowest, -350.0f);
    // The last step overshoots -350 by no more than 4; the 0.001 allows for float rounding.
    EXPECT_GT(lowest, -350.0f - 4.0f - 0.001f);
}

// Zero holds as well as a positive value. The 300 passes outlast the 31 of shuddering, 10 of
// dropping and 61 of hanging that a section giving way goes through.
TEST_F(AeroluneObjectsTest, AWalkwayWithAPositiveSecondParameterNeverFalls) {
    for (float second : {0.0f, 1.0f}) {
        SCOPED_TRACE(second);
        Task* walkway = Placed(WalkwayEntry<2>, kTaskWork, {0.0f, 0.0f, 0.0f}, {0.0f, second, 0.0f});
        player_->work->position = {0.0f, 0.0f, 10.0f};
        for (int i = 0; i < 300; ++i) Pass(walkway);
        EXPECT_EQ(walkway->work->mode, kWalkwayStill);
        EXPECT_FLOAT_EQ(walkway->work->position.y, 0.0f);
        DestroyTask(walkway);
    }
}

TEST_F(AeroluneObjectsTest, TheLiftWalkwayCarriesALaunchLiftFacingBackAndTakesItAlongWhenItGoes) {
    // The 1 asks for a lift, and the -1 selects no railing list, so the lift is the first child.
    WalkwayVariants[5] = {nullptr, 1, -1};
    Task* walkway = Placed(WalkwayEntry<5>, kTaskWork, {10.0f, 20.0f, 30.0f}, {0.0f, 1.0f, -12.0f});
    walkway->work->rotation.y = 0x1000;
    player_->work->position = {0.0f, 0.0f, 2500.0f};
    Pass(walkway);
    Task* lift = walkway->firstChild;
    ASSERT_NE(lift, nullptr);
    EXPECT_EQ(lift->exec, AcliftExec) << "the lift set itself up among the walkway's children";
    // Half a turn from the walkway's own yaw: 0x1000 + 0x8000 = 0x9000.
    EXPECT_EQ(lift->work->rotation.y, 0x9000);
    EXPECT_FLOAT_EQ(lift->work->scale.z, -12.0f);
    EXPECT_FLOAT_EQ(lift->work->position.x, 10.0f);
    // A variant without the flag carries none.
    Task* plain = Placed(WalkwayEntry<1>, kTaskWork, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    // Variant 1 is still zeroed from SetUp and railing list 0 is empty, so no child of either sort
    // is made.
    Pass(plain);
    EXPECT_EQ(plain->firstChild, nullptr);
    DestroyTask(walkway);
    EXPECT_FALSE(IsTaskLive(lift));
}

TEST_F(AeroluneObjectsTest, RailingsTurnAndSinkWithTheirSectionAsItGivesWay) {
    WalkwayVariants[0] = {nullptr, 0, 0};
    WalkwayRailingLists[0] = {2, {{{50.0f, 0.0f, 0.0f}, 0}, {{-50.0f, 0.0f, 0.0f}, 0}}};
    Task* walkway = Placed(WalkwayEntry<0>, kTaskWork, {0.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    player_->work->position = {0.0f, 0.0f, 1000.0f};
    Pass(walkway);
    Task* railing = walkway->firstChild;
    ASSERT_NE(railing, nullptr);
    ASSERT_NE(railing->next, nullptr);
    // The sum and the absolute value together prove one railing at 50 and one at -50 without
    // relying on the order of the children.
    EXPECT_FLOAT_EQ(railing->work->position.x + railing->next->work->position.x, 0.0f) << "one each side";
    EXPECT_FLOAT_EQ(std::fabs(railing->work->position.x), 50.0f);
    player_->work->position = {0.0f, 0.0f, 100.0f};
    for (int i = 0; i < 31; ++i) Pass(walkway);
    // From the pass that started the shudder, 31 passes turned it toward
    // 0x4000 by 0x111 a pass and sank it 0.1 each.
    EXPECT_EQ(railing->work->rotation.y, 31 * 0x111);
    // Adding 0.1 over and over gathers rounding error, hence the tolerance.
    EXPECT_NEAR(railing->work->position.y, -3.1f, 0.01f);
    // The starting pass is among these 31, so the section is one pass short of leaving the
    // shudder.
    EXPECT_EQ(railing->work->mode, kWalkwayShuddering);
}

// ---- decoration ----

TEST_F(AeroluneObjectsTest, DecalNumbersPastEitherEndTakeTheEndsDecal) {
    // 5.7 gives 5, so the fraction is dropped, not rounded. 17 and 18 lie on either side of the
    // upper end.
    const struct {
        float parameter;
        int32_t decal;
    } cases[] = {{-3.0f, 0}, {0.0f, 0}, {5.7f, 5}, {17.0f, 17}, {18.0f, 17}, {99.0f, 17}};
    for (const auto& c : cases) EXPECT_EQ(DecalNumber(c.parameter), c.decal) << c.parameter;
}

TEST_F(AeroluneObjectsTest, AGustOpensAVentThatNeverPassesItsStops) {
    Gusts[0] = {200, -1.0e6f, 0.0f, 2.0e6f, 100.0f};  // a gust front wider than the deck
    Task* vent = Placed(VentMain, kTaskWork, {0.0f, 0.0f, 0.0f}, {8.0f, 64.0f, 0.0f});
    player_->work->position = {0.0f, 0.0f, 0.0f};
    // Measured at the vent's own spot, so the bound at the end follows the gust's real strength
    // instead of a fixed number.
    const float strength = GetGustStrength(0.0f, 0.0f);
    ASSERT_GT(strength, 0.0f);
    int32_t widest = 0;
    for (int i = 0; i < 400; ++i) {
        Pass(vent);
        const int32_t a = vent->work->rotation.z;
        ASSERT_LE(a, kVentOpenLimit);
        ASSERT_GE(a, kVentShutLimit);
        // The widest angle is kept because the flap may have swung back by the last pass.
        widest = std::max(widest, a);
    }
    EXPECT_GE(widest, static_cast<int32_t>(strength * 32.0f)) << "the flap swings open past the gust's angle";
}

TEST_F(AeroluneObjectsTest, SignalLightsFadeInOnlyBelowTheCloudSea) {
    // Heights are set relative to the deck's origin: the low light is 1450 beneath it and the high
    // one 1300, on either side of the limit.
    DeckOrigin = {0.0f, 600.0f, 0.0f};
    Task* low = Placed(SignalMain, kTaskWork, {0.0f, 600.0f - 1450.0f, 0.0f}, {1.0f, 0.2f, 0.2f});
    Task* high = Placed(SignalMain, kTaskWork, {0.0f, 600.0f - 1300.0f, 0.0f}, {1.0f, 0.2f, 0.2f});
    player_->work->position = {0.0f, -800.0f, 0.0f};
    for (int i = 0; i < 20; ++i) Pass(low), Pass(high);
    EXPECT_NEAR(low->work->workFloatB, 0.5f, 1e-4f) << "0.025 a pass";
    EXPECT_FLOAT_EQ(high->work->workFloatB, 0.0f);
    // Forty more passes would add a full 1.0 to the 0.5, so this shows the brightness stopping at
    // 1.
    for (int i = 0; i < 40; ++i) Pass(low);
    EXPECT_FLOAT_EQ(low->work->workFloatB, 1.0f);
    // Now 600 beneath the origin, above the limit, it fades at the same rate: 10 passes of 0.025
    // take off 0.25.
    low->work->position.y = 0.0f;
    for (int i = 0; i < 10; ++i) Pass(low);
    EXPECT_NEAR(low->work->workFloatB, 0.75f, 1e-4f);
}

TEST_F(AeroluneObjectsTest, MachinesLoopTheirMotionAndABackwardMekaStartsAtFrameFifteen) {
    ObjectNode* box = stand_in::BoxNode(stand_in::Extent{{0, 0, 0}, {5, 5, 5}}, 0xFF808080);
    // The held lengths, 30 and 20 frames, decide where the frame counters wrap.
    AeroluneDecor.meka = stand_in::Held(box, 30);
    AeroluneDecor.tutu = stand_in::Held(box, 20);
    player_->work->position = {0.0f, 0.0f, 0.0f};
    Task* backward = Placed(MachineEntry<kMachineMeka>, kTaskWork, {0, 0, 0}, {-1.0f, 0.0f, 0.0f});
    Task* meka = Placed(MachineEntry<kMachineMeka>, kTaskWork, {0, 0, 0}, {1.0f, 0.0f, 0.0f});
    Task* tutu = Placed(MachineEntry<kMachineTutu>, kTaskWork, {0, 0, 0});
    Pass(backward), Pass(meka), Pass(tutu);
    EXPECT_FLOAT_EQ(backward->work->workFloatA, 16.0f) << "drawn at 15, then on by one";
    EXPECT_FLOAT_EQ(meka->work->workFloatA, 1.0f);
    for (int i = 0; i < 19; ++i) Pass(tutu);
    EXPECT_FLOAT_EQ(tutu->work->workFloatA, 0.0f) << "the tutu's 20 frames wrap";
    // 16 + 14 = 30, which is the motion's length and so wraps to 0.
    for (int i = 0; i < 14; ++i) Pass(backward);
    EXPECT_FLOAT_EQ(backward->work->workFloatA, 0.0f) << "the meka's 30 frames wrap";
}

// ---- animated parts ----

// The fan, the control tower and the hose each play their own motion once
// and hold its last frame as long again: the counter runs to twice the
// row's frame count less one (the fan 30 frames, the tower and hose 20).
TEST_F(AeroluneObjectsTest, AnimatedPartsPlayTheirOwnMotionRows) {
    BindAeroluneStageData();
    RecordedView view;
    struct Case {
        const char* name;
        int32_t part;
        float peak;
    } const cases[] = {{"COLD FAN", 50, 59.0f}, {"CTRLTOWER", 65, 39.0f}, {"TANK_H", 46, 39.0f}};
    const ObjectList* list = AeroluneObjectLists.acts[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectListEntry* entry = nullptr;
        // Entries without a name are skipped, since a string cannot be built from a null pointer.
        for (uint32_t i = 0; i < list->count; ++i)
            if (list->entries[i].name != nullptr && std::string(list->entries[i].name) == c.name) entry = &list->entries[i];
        ASSERT_NE(entry, nullptr);
        player_->work->position = {200.0f, 0.0f, 0.0f}; // near, not on it
        // The list entry's own flags are used, so the task gets the work records its main expects.
        Task* t = Placed(entry->main, entry->createFlags, {0.0f, 0.0f, 0.0f});
        float peak = 0.0f;
        for (int pass = 0; pass < 200; ++pass) {
            Pass(t);
            // scale.z holds the running counter; its peak is kept because 200 passes go well
            // beyond the longest count, 59.
            peak = std::max(peak, t->work->scale.z);
        }
        EXPECT_FLOAT_EQ(peak, c.peak);
        // The part notes its row of the motion table here; the row is checked against the table's
        // size before it is used as an index.
        const uint8_t row = t->work->spareByteB;
        ASSERT_LT(row, kDeckMotionCount);
        ASSERT_NE(DeckMotionTable[row].action, nullptr);
        EXPECT_EQ(DeckMotionTable[row].action->object, DeckPartTable[c.part].draw) << "another part's motion";
        DestroyTask(t);
    }
}

// ---- the other poles ----

TEST_F(AeroluneObjectsTest, TheSpinningPoleTurnsByItsPlacedSpinOrMinus182AndCarriesItsRider) {
    Task* still = Placed(SpinningPoleMain, kTaskMotionWork | kTaskWork | kTaskSmallWork, {0, 0, 0});
    Task* placed = Placed(SpinningPoleMain, kTaskMotionWork | kTaskWork | kTaskSmallWork, {0, 0, 0});
    // The spin is read from rotation.z. The other pole leaves it at 0 and so gets the default of
    // -182.
    placed->work->rotation.z = 400;
    player_->work->position = {0.0f, 70.0f, 30.0f};  // inside the cylinder (r 38 at y 70)
    // He is at +z moving toward -z, so he is running at the pole.
    PlayerMotion(player_->motionWork)->velocity = {0.0f, 0.0f, -3.0f};
    // Both poles stand on the same spot, so the order of these two passes decides which one ends
    // up holding him.
    Pass(still);
    Pass(placed);
    EXPECT_EQ(Signed(still->work->rotation.y), -182);
    EXPECT_EQ(placed->work->rotation.y, 400);
    ASSERT_EQ(pw_->heldObject, placed) << "the last pole he ran at holds him";
    EXPECT_FLOAT_EQ(HeldObjectRadius(placed), 32.0f);
    // Held, he is carried round by the spin at his distance from the pole.
    DestroyTask(still);
    const float before = std::atan2(player_->work->position.x, player_->work->position.z);
    Pass(placed);
    const float after = std::atan2(player_->work->position.x, player_->work->position.z);
    // 400 of 65536 units is about 0.038 radians. atan2(x, z) measures from +z, so a positive spin
    // raises the angle.
    EXPECT_NEAR(after - before, 400.0f * 2.0f * 3.14159265f / 65536.0f, 1e-3f);
    // He keeps the 30 at which he was caught and is not moved out to the pole's held radius of 32.
    EXPECT_NEAR(std::hypot(player_->work->position.x, player_->work->position.z), 30.0f, 1e-3f);
}

TEST_F(AeroluneObjectsTest, TheLargePoleWorksOnlyWhileTheOuterDeckIsShown) {
    player_->work->position = {60.0f, 0.0f, 0.0f};
    PlayerMotion(player_->motionWork)->velocity = {-3.0f, 0.0f, 0.0f};
    LandGroupMask = 0;
    Task* top = Placed(TopPoleMain, kTaskMotionWork | kTaskWork | kTaskSmallWork, {0, 0, 0});
    Pass(top);
    EXPECT_EQ(pw_->heldObject, nullptr) << "inside the fortress it does nothing";
    // Nothing else changes between the two passes, so the mask alone decides whether the pole
    // takes him.
    LandGroupMask = 1;
    Pass(top);
    ASSERT_EQ(pw_->heldObject, top);
    EXPECT_FLOAT_EQ(HeldObjectRadius(top), 105.0f);
    // The body that catches him is wider than the radius he is held at, 150 against 105.
    EXPECT_FLOAT_EQ(top->work->collision->radius, 150.0f);
    LandGroupMask = 0;
}

} // namespace
