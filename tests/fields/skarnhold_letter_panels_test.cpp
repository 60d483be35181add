// The castle interior's letter-panel puzzle: the deal, the order that sets
// flag 40 (and so opens the villain's doors of variant 3), a wrong panel's
// washbasin and the new deal after it, panels left early or pressed again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/task.h"
#include "fields/skarnhold/interior_mechanisms.h"
#include "fields/skarnhold/letter_panels.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

namespace {

// Values of a panel's mode. A press ends in 13 while the player still stands on the panel, and the
// first frame without contact turns it into 12 for a panel that was right.
constexpr int8_t kPanelUp = 0, kPanelRising = 10, kPanelDown = 13, kPanelDoneDown = 12;
constexpr int8_t kPuzzlePlaying = 1, kPuzzleSolved = 7;

// Drives the puzzle alone, without the frame loop: the tests call its exec directly, which also
// moves its panels and the basin. The player is a bare task that does nothing by itself, so the
// changes the tests see in its subMode come from the puzzle.
class LetterPanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        ResetGameProgress();
        // Seeded before the puzzle is made, so a second SetUp within one test begins from the same
        // random state.
        crt_srand(kGameRandomSeed);
        CurrentLevel = Level::SkarnholdIn;
        CurrentAct = 0;
        SetCurrentCharacterOnly(Character::Zibex);
        LogicPassesLeft = 1; // logic only
        player_ = CreateTask(kTaskWork, 1, NullFunction);
        PlayerTasks[0] = player_;
        PlayerTaskWorks[0] = player_->work;
        player_->work->objectBytes[1] = Character::Zibex;
        // Some tests call TearDown and SetUp again on the same fixture object, so the member is
        // cleared here and not only by its initializer.
        playerWork_ = PlayerWork{};
        playerWork_.physics[29] = 10.0f; // body height
        PlayerWorks[0] = &playerWork_;
        RecordPlayerHistory(0);
        puzzle_ = CreateTask(kTaskWork | kTaskExtWork, 3, ObjTaraiMain);
        puzzle_->work->position = {0.0f, 0.0f, 0.0f};
        // This first run makes the six panels and their deal, so Panels() and PanelShowing() can
        // be used as soon as SetUp returns.
        ObjTaraiMain(puzzle_);
    }
    void TearDown() override {
        DestroyAllTasks();
        ClearPlayerSlotTables();
        LogicPassesLeft = 0;
    }

    // The six panels by their index 0-5 (children are created in table order).
    std::array<Task*, kLetterPanelCount> Panels() const {
        // Filled by each panel's own index, so that entry i belongs to LetterPanelSymbols[i]. An
        // index that no child claims stays null, and the pointers are of no use after TearDown.
        std::array<Task*, kLetterPanelCount> out{};
        for (Task* c = puzzle_->firstChild; c != nullptr; c = c->next)
            if (c->exec != nullptr && c->work->collision != nullptr && c->work->spareByteA < kLetterPanelCount)
                out[c->work->spareByteA] = c;
        return out;
    }
    // Gives the lowest panel index that shows the symbol, or -1. Symbol 1 is dealt twice, so its
    // second panel is found by skipping the first: with 1 0 1 2 3 4 dealt, PanelShowing(1) is 0
    // and PanelShowing(1, {0}) is 2.
    int PanelShowing(uint8_t symbol, const std::set<int>& skip = {}) const {
        for (int i = 0; i < kLetterPanelCount; ++i)
            if (LetterPanelSymbols[i] == symbol && skip.count(i) == 0) return i;
        return -1;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) puzzle_->exec(puzzle_);
    }
    // Stands on a panel, as the collision pass marks it each frame, until it
    // is judged; returns the frames it took (0: never judged).
    int Press(Task* panel, int limit = 60) {
        for (int frame = 1; frame <= limit; ++frame) {
            // Set again before every step, because a single frame without it counts as stepping
            // off and the panel starts to rise.
            panel->work->flags |= kWorkCarrying;
            Step();
            // Returns with the player still on the panel. Callers step once more, without the
            // flag, before they read the score.
            if (panel->work->mode == kPanelDown) return frame;
        }
        return 0;
    }
    Task* player_ = nullptr;
    PlayerWork playerWork_{};
    Task* puzzle_ = nullptr;
};

TEST(LetterPanelDeal, EveryShuffleIsAnArrangementOfTheSequence) {
    crt_srand(12345);
    std::multiset<uint8_t> sequence(kLetterPanelSequence, kLetterPanelSequence + kLetterPanelCount);
    EXPECT_EQ(sequence, (std::multiset<uint8_t>{0, 1, 1, 2, 3, 4}));
    // Six panels with one symbol doubled give 6!/2! = 360 different deals, so the 100 asked for
    // below leaves wide room for repeats in 400 rounds.
    std::set<std::array<uint8_t, kLetterPanelCount>> seen;
    std::set<int> firstSymbolPlaces;
    for (int round = 0; round < 400; ++round) {
        ShuffleLetterPanels();
        std::multiset<uint8_t> dealt(LetterPanelSymbols, LetterPanelSymbols + kLetterPanelCount);
        ASSERT_EQ(dealt, sequence) << "round " << round;
        std::array<uint8_t, kLetterPanelCount> a{};
        std::copy(LetterPanelSymbols, LetterPanelSymbols + kLetterPanelCount, a.begin());
        seen.insert(a);
        firstSymbolPlaces.insert(static_cast<int>(std::find(a.begin(), a.end(), 0) - a.begin()));
    }
    // 360 arrangements exist; a fair deal shows many of them and puts the
    // first symbol on every panel.
    EXPECT_GT(seen.size(), 100u);
    EXPECT_EQ(firstSymbolPlaces.size(), static_cast<size_t>(kLetterPanelCount));
}

// Both limits belong to the kind above them. For an even roll from 0 to 1 that makes 70% tumbling,
// 25% rocking and 5% large basins.
TEST(LetterPanelDeal, BasinKindsAndHeadHeights) {
    EXPECT_EQ(BasinKindFor(0.0f), BasinKind::Tumbling);
    EXPECT_EQ(BasinKindFor(0.6999f), BasinKind::Tumbling);
    EXPECT_EQ(BasinKindFor(0.7f), BasinKind::Rocking);
    EXPECT_EQ(BasinKindFor(0.9499f), BasinKind::Rocking);
    EXPECT_EQ(BasinKindFor(0.95f), BasinKind::Large);
    struct Row {
        uint32_t character;
        float head; // feet at 10, body height 8
    };
    // 18.2 is feet 10 + body 8 + 0.2. The 20.0 rows lie 10 above the feet, and the 10.0 rows are
    // the feet height itself.
    const Row rows[] = {{Character::Zibex, 18.2f}, {Character::Torvy, 18.2f}, {Character::Brakklod, 18.2f},
                        {Character::Ryn, 18.2f},   {Character::Q702, 20.0f},  {Character::Gub, 20.0f},
                        {Character::Graxol, 10.0f}, {Character::Ossra, 10.0f}};
    for (const Row& r : rows) EXPECT_FLOAT_EQ(BasinHeadHeight(10.0f, r.character, 8.0f), r.head) << r.character;
}

// Each panel is a cylinder of radius 9 reaching 3 above and below its
// centre: a row's height is the cylinder's half height b, as the ball's
// "height 4" and the egg's "half height 4" rows agree.
TEST_F(LetterPanelsTest, EveryPanelIsACylinderOfRadiusNineAndHalfHeightThree) {
    for (Task* panel : Panels()) {
        ASSERT_NE(panel, nullptr);
        const CollisionInfo* c = panel->work->collision;
        ASSERT_EQ(c->entryCount, 1);
        EXPECT_EQ(c->entries[0].shape, kShapeUprightCylinder);
        EXPECT_FLOAT_EQ(c->entries[0].a, 9.0f);
        EXPECT_FLOAT_EQ(c->entries[0].b, 3.0f);
    }
}

TEST_F(LetterPanelsTest, TheRightOrderSetsFlagFortyWithEitherOnePanelFirst) {
    for (bool secondOneFirst : {false, true}) {
        SCOPED_TRACE(secondOneFirst ? "the other '1' panel first" : "the first '1' panel first");
        // gtest has already run SetUp once; starting over gives each order an unsolved puzzle with
        // flag 40 clear.
        TearDown();
        SetUp();
        Task* door = CreateTask(kTaskWork, 3, ObjGraxDoorMain);
        door->work->position = {0.0f, 0.0f, 30.0f};
        // Selects door variant 3, and is set before the door's first run below. The door is no
        // child of the puzzle, so Step() does not move it and the test runs it by hand.
        door->work->rotation.z = 3;
        ObjGraxDoorMain(door);
        const int8_t doorClosed = door->work->mode;
        door->exec(door);
        EXPECT_EQ(door->work->mode, doorClosed) << "shut before the puzzle is solved";

        const auto panels = Panels();
        const int first1 = PanelShowing(1), second1 = PanelShowing(1, {first1});
        ASSERT_GE(second1, 0);
        // The sequence is 0 1 1 2 3 4, so only the two panels showing 1 may change places.
        const int order[kLetterPanelCount] = {PanelShowing(0), secondOneFirst ? second1 : first1,
                                              secondOneFirst ? first1 : second1, PanelShowing(2), PanelShowing(3),
                                              PanelShowing(4)};
        for (int i = 0; i < kLetterPanelCount; ++i) {
            Task* panel = panels[order[i]];
            const int frames = Press(panel);
            // Six frames of contact, then 3.0 down at 0.2 a frame (the last
            // step may land a frame late in single precision).
            EXPECT_GE(frames, 6 + 15) << "press " << i;
            EXPECT_LE(frames, 6 + 16) << "press " << i;
            Step(); // stepped off
            EXPECT_EQ(panel->work->mode, kPanelDoneDown);
            EXPECT_EQ(puzzle_->work->workIntA, i + 1) << "score after press " << i;
        }
        EXPECT_EQ(GetEventFlag(kLetterPanelsSolvedFlag), 1);
        EXPECT_EQ(puzzle_->work->mode, kPuzzleSolved);
        door->exec(door);
        EXPECT_NE(door->work->mode, doorClosed) << "the variant-3 door opens";
    }
}

TEST_F(LetterPanelsTest, AWrongPanelDropsABasinOnTheHeadAndDealsAnewOnlyOnceItHasFallen) {
    const auto panels = Panels();
    // Symbol 4 comes last in the sequence, so it is a miss after one right press. That right press
    // comes first so that there is a count to lose.
    const int wrong = PanelShowing(4);
    const int right = PanelShowing(0);
    ASSERT_GT(Press(panels[right]), 0);
    Step();
    ASSERT_EQ(puzzle_->work->workIntA, 1);
    ASSERT_GT(Press(panels[wrong]), 0);
    Step(); // the puzzle sees the miss: the player is hit
    EXPECT_EQ(player_->work->subMode, 12);
    EXPECT_EQ(puzzle_->work->workIntA, 0) << "the count starts again";
    Step(); // the basin is made
    Task* basin = nullptr;
    // Among the puzzle's children the basin is told from the panels by its motionWork.
    for (Task* c = puzzle_->firstChild; c != nullptr; c = c->next)
        if (c->motionWork != nullptr) basin = c;
    ASSERT_NE(basin, nullptr);
    uint8_t dealt[kLetterPanelCount];
    std::copy(LetterPanelSymbols, LetterPanelSymbols + kLetterPanelCount, dealt);
    // It waits 21 frames, then starts 195 above the head (feet 0 + body 10
    // + 0.2 for Zibex).
    Step(21);
    const float head = 10.2f;
    // With the head at 10.2 the start is 205.2, so the basin must now be above 203.2 and no higher
    // than 205.2.
    EXPECT_LE(basin->work->position.y, head + 195.0f);
    EXPECT_GT(basin->work->position.y, head + 195.0f - 2.0f) << "about one frame of fall below its start";
    int frames = 21;
    float lowest = basin->work->position.y;
    while (puzzle_->work->mode != kPuzzlePlaying && frames < 2000) {
        ASSERT_TRUE(std::equal(dealt, dealt + kLetterPanelCount, LetterPanelSymbols)) << "dealt anew while falling";
        // The height counts only while the basin lives and is in mode 1, so its other modes cannot
        // lower the minimum.
        if (IsTaskLive(basin) && basin->work->mode == 1) lowest = std::min(lowest, basin->work->position.y);
        // Leaves before another step, so that the Step() after the loop is the one that shows the
        // new deal.
        if (player_->work->subMode == 24) break;
        Step();
        ++frames;
    }
    EXPECT_EQ(player_->work->subMode, 24) << "shaken off once the basin is done";
    EXPECT_GE(lowest, head - 1e-3f) << "it lands on the head, not below it";
    Step(); // the new deal raises the panels that were down
    EXPECT_EQ(panels[wrong]->work->mode, kPanelRising);
    EXPECT_EQ(panels[right]->work->mode, kPanelRising);
    Step(40);
    for (Task* p : panels) EXPECT_EQ(p->work->mode, kPanelUp);
    EXPECT_EQ(puzzle_->work->mode, kPuzzlePlaying);
    EXPECT_EQ(puzzle_->work->workIntA, 0);
}

TEST_F(LetterPanelsTest, EveryBasinEndsAndHandsTheGameBack) {
    // Seeds until each of the three basins has fallen once.
    std::set<uint8_t> kinds;
    // The large basin comes about once in 20 even rolls, so 399 seeds leave ample margin; the loop
    // stops as soon as all three kinds were seen.
    for (uint32_t seed = 1; kinds.size() < 3 && seed < 400; ++seed) {
        TearDown();
        SetUp();
        // Must follow SetUp, which seeds the generator itself. The product wraps at 32 bits and
        // puts neighbouring seeds far apart: seed 2 becomes 1013904226.
        crt_srand(seed * 2654435761u);
        const auto panels = Panels();
        // The sequence starts with 0, so symbol 3 as the first press is a miss. Of the two steps
        // after it, the first notices the miss and the second makes the basin.
        ASSERT_GT(Press(panels[PanelShowing(3)]), 0);
        Step(2);
        Task* basin = nullptr;
        for (Task* c = puzzle_->firstChild; c != nullptr; c = c->next)
            if (c->motionWork != nullptr) basin = c;
        ASSERT_NE(basin, nullptr);
        kinds.insert(basin->work->subMode);
        int frames = 0;
        while (player_->work->subMode != 24 && frames < 3000) {
            Step();
            ++frames;
        }
        ASSERT_EQ(player_->work->subMode, 24) << "basin kind " << int(basin->work->subMode) << " never ended";
    }
    EXPECT_EQ(kinds.size(), 3u);
}

TEST_F(LetterPanelsTest, APanelLeftEarlyRisesUnjudgedAndAJudgedOneCannotBePressedAgain) {
    const auto panels = Panels();
    // Symbol 2 would be a miss if it were judged at this point, so a miss count of 0 shows that
    // the early exit was not judged.
    Task* wrong = panels[PanelShowing(2)];
    const float rest = wrong->work->position.y;
    // Six frames of contact and five of sinking at 0.2 bring the panel about 1.0 down, well short
    // of the 3.0 where it is judged.
    for (int i = 0; i < 6 + 5; ++i) {
        wrong->work->flags |= kWorkCarrying;
        Step();
    }
    EXPECT_LT(wrong->work->position.y, rest);
    Step(); // left before the bottom
    EXPECT_EQ(wrong->work->mode, kPanelRising);
    Step(10);
    EXPECT_EQ(wrong->work->mode, kPanelUp);
    EXPECT_FLOAT_EQ(wrong->work->position.y, rest);
    EXPECT_EQ(puzzle_->work->workIntB, 0) << "no miss";

    Task* right = panels[PanelShowing(0)];
    ASSERT_GT(Press(right), 0);
    Step();
    // Sixty frames are far more than the 21 or 22 a full press takes, so a panel that could be
    // judged twice would change the score here.
    for (int i = 0; i < 60; ++i) {
        right->work->flags |= kWorkCarrying;
        Step();
    }
    EXPECT_EQ(puzzle_->work->workIntA, 1) << "judged once";
    EXPECT_NE(right->work->mode, kPanelUp);
}

} // namespace
