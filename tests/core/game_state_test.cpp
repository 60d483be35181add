/*
 * Exercises the global progress and level state: current, previous and next level, event flags,
 * unlocked characters, lives, entrances and the resets between games and stages. Because this
 * state is global, the fixture resets the shared part before each test, and tests that alter
 * further globals set them up or put them back themselves. Level changes pass through the next and
 * previous pairs, which the return to a field later reads.
 */
#include "core/flow/game_state.h"

#include <gtest/gtest.h>

#include "core/game_random.h"
#include "core/flow/main_loop.h"
#include "core/work.h"
#include "frontend/hud/hud.h"
#include "frontend/screens/screens.h"
#include "core/input/game_input.h"

namespace {

// The progress reset comes first and the level fields are then zeroed by hand, so that a test
// starts from known values whatever ran before it.
class GameStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameProgress();
        CurrentCharacter = 0;
        CurrentLevel = CurrentAct = PreviousLevel = PreviousAct = NextLevel = NextAct = 0;
        LevelChangeKind = 0;
    }
};

// Kind 1 covers the tested levels from 26 to 34 and from 39 up; 35 and 38 in between fall back to
// kind 2, as does -1. The garden test is narrower and takes only levels from 39.
TEST_F(GameStateTest, LevelKindByLevel) {
    struct Case {
        int16_t level;
        int32_t kind;
    };
    const Case cases[] = {{0, 2},  {15, 2}, {25, 2}, {35, 2}, {38, 2}, {-1, 2},
                          {26, 1}, {34, 1}, {39, 1}, {42, 1}, {32, 1}};
    for (const Case& c : cases) {
        CurrentLevel = c.level;
        EXPECT_EQ(GetLevelKind(), c.kind) << "level " << c.level;
        EXPECT_EQ(IsGardenLevel(), c.level >= 39 ? 1 : 0) << "level " << c.level;
    }
}

// Setting a level pushes the current pair into the previous one. The combined value holds the
// level in the high byte and the act in the low byte: level 26, act 3 gives 0x1A03.
TEST_F(GameStateTest, LevelAndActMoveThroughPreviousAndNext) {
    SetLevelAndAct(26, 3);
    SetLevelAndAct(29, 2);
    EXPECT_EQ(PreviousLevel, 26);
    EXPECT_EQ(PreviousAct, 3);
    EXPECT_EQ(GetPrevLevelAct(), 0x1A03u);
    EXPECT_EQ(GetLevelAct(), 0x1D02u);

    LevelChangeKind = 2;
    // The variant ending in Only stores the pair without touching the change kind, while the plain
    // one also sets the kind to 3.
    SetNextLevelAndActOnly(33, 4);
    EXPECT_EQ(LevelChangeKind, 2);
    EXPECT_EQ(GetNextLevelAct(), 0x2104u);
    SetNextLevelAndAct(1, 0);
    EXPECT_EQ(LevelChangeKind, 3);

    // The next pair becomes current and the old current pair becomes previous, so 0x1D02 moves
    // over.
    GoToNextLevelAndAct();
    EXPECT_EQ(GetLevelAct(), 0x0100u);
    EXPECT_EQ(GetPrevLevelAct(), 0x1D02u);

    RequestLevelChangeKind4();
    EXPECT_EQ(LevelChangeKind, 4);
    SetLevelChangeKind(2);
    EXPECT_EQ(LevelChangeKind, 2);
}

TEST_F(GameStateTest, EventFlagsSetClearAndRangeChecks) {
    // The setter returns its argument, even for a number it refuses to store.
    EXPECT_EQ(SetEventFlag(300), 300);
    EXPECT_EQ(GetEventFlag(300), 1);
    EXPECT_EQ(EventFlags[300], 1);
    ClearEventFlag(300);
    EXPECT_EQ(GetEventFlag(300), 0);

    // Out of range: ignored, read as clear, neighbours untouched.
    for (int32_t bad : {-1, 512, 600, 100000}) {
        EXPECT_EQ(SetEventFlag(bad), bad);
        EXPECT_EQ(GetEventFlag(bad), 0);
        ClearEventFlag(bad);
    }
    // 511 is the last valid flag, so it must work where 512 above was ignored.
    SetEventFlag(511);
    EXPECT_EQ(GetEventFlag(511), 1);
    EXPECT_EQ(CurrentCharacter, 0); // nothing after the array was written
}

TEST_F(GameStateTest, NewGameResetUnlocksOnlyTheFirstCharacter) {
    // Everything is unlocked first, so the reset has to clear the others and not merely set the
    // first.
    for (int c = 0; c < kCharacterCount; ++c) SetCharacterUnlocked(c);
    SetEventFlag(400);
    StageClearCounts[3][9] = 2;
    ResetGameProgress();
    for (int c = 0; c < kCharacterCount; ++c) EXPECT_EQ(IsCharacterUnlocked(c), c == 0 ? 1 : 0) << c;
    EXPECT_EQ(GetEventFlag(400), 0);
    EXPECT_EQ(StageClearCounts[3][9], 0);

    // Characters without a flag of their own never count as unlocked.
    for (int f = 64; f < 72; ++f) SetEventFlag(f);
    EXPECT_EQ(IsCharacterUnlocked(1), 0);
    EXPECT_EQ(IsCharacterUnlocked(4), 0);
    EXPECT_EQ(IsCharacterUnlocked(8), 0);
    EXPECT_EQ(IsCharacterUnlocked(7), 1);
}

TEST_F(GameStateTest, StageClearFlagsFollowTheCharactersList) {
    CurrentCharacter = 3;
    SetStageClearEventFlag(3); // not in character 3's list
    // The scan covers the whole array to show that a stage outside the list sets nothing. Flag 65
    // is already on from the progress reset in SetUp.
    for (int f = 0; f < kEventFlagCount; ++f) ASSERT_EQ(GetEventFlag(f), f == 65 ? 1 : 0) << f;
    SetStageClearEventFlag(6);
    EXPECT_EQ(GetEventFlag(294), 1);

    CurrentCharacter = 2;
    SetStageClearEventFlag(21);
    EXPECT_EQ(GetEventFlag(232), 1);

    CurrentCharacter = 4; // no list
    SetStageClearEventFlag(1);
    EXPECT_EQ(GetEventFlag(166), 0);
}

// The level flag is read from the clear counts in the current character's row, so the same level
// can differ between characters. A level of -1 reads as 0 instead of reaching the cell before the
// row.
TEST_F(GameStateTest, CharacterLevelFlagAndKeyFlag) {
    CurrentCharacter = 5;
    StageClearCounts[5][12] = 1;
    EXPECT_EQ(GetCharacterLevelFlag(12), 1);
    EXPECT_EQ(GetCharacterLevelFlag(10), 0);
    EXPECT_EQ(GetCharacterLevelFlag(43), 0);
    EXPECT_EQ(GetCharacterLevelFlag(-1), 0);

    EXPECT_EQ(GetCharacterKeyEventFlag(), 0);
    SetEventFlag(333);
    EXPECT_EQ(GetCharacterKeyEventFlag(), 1);
}

TEST_F(GameStateTest, FoldingGivesOneSlotPerPlayableCharacter) {
    // Characters 1 and 2 share slot 1, and 4 and 5 share slot 3, which folds eight characters into
    // slots 0 to 5.
    const int expected[kCharacterCount] = {0, 1, 1, 2, 3, 3, 4, 5};
    for (int c = 0; c < kCharacterCount; ++c) EXPECT_EQ(FoldCharacter(c), expected[c]) << c;
}

TEST_F(GameStateTest, FieldReturnFromLumifairLeadsToAct5) {
    CurrentCharacter = 0;
    // The first call sets the field the player comes from, the second the stage, which pushes that
    // field into the previous pair. The record then overrides the act: 5, not the 2 the player
    // left from.
    SetLevelAndAct(26, 2);
    SetLevelAndAct(3, 0);
    PrepareFieldReturn();
    EXPECT_EQ(NextLevel, 26);
    EXPECT_EQ(NextAct, 5);
    // The checks below read through the pointer, so a null must stop the test here.
    ASSERT_NE(FieldReturnPointer, nullptr);
    EXPECT_FLOAT_EQ(FieldReturnPointer->x, 785.3f);
    EXPECT_FLOAT_EQ(FieldReturnPointer->y, 50.0f);
    EXPECT_FLOAT_EQ(FieldReturnPointer->z, 1771.7f);
    EXPECT_EQ(FieldReturnPointer->yaw, 0x7AB7);
}

TEST_F(GameStateTest, FieldReturnWithoutRecord) {
    struct Case {
        uint16_t character;
        uint8_t level;
    };
    // Level 11 names no stage; character 1 has no list; character 2 never returns from level 1.
    for (const Case c : {Case{0, 11}, Case{1, 1}, Case{2, 1}}) {
        CurrentCharacter = c.character;
        SetLevelAndAct(33, 1);
        SetLevelAndAct(c.level, 0);
        // With no record the pointer is cleared and the previous level and act become the next
        // ones, so the player goes back to where they came from.
        PrepareFieldReturn();
        EXPECT_EQ(FieldReturnPointer, nullptr);
        EXPECT_EQ(NextLevel, 33);
        EXPECT_EQ(NextAct, 1);
    }
    // The character's own variant of a shared row.
    CurrentCharacter = 6;
    SetLevelAndAct(10, 0);
    PrepareFieldReturn();
    ASSERT_NE(FieldReturnPointer, nullptr);
    EXPECT_EQ(FieldReturnPointer->yaw, 0x4537);
}

TEST_F(GameStateTest, CharacterAndEntrance) {
    // Choosing a character raises the lives from 1 to 4.
    LifeCount = 1;
    SetCurrentCharacter(6);
    EXPECT_EQ(GetCurrentCharacter(), 6u);
    EXPECT_EQ(GetLives(), 4);
    SetCurrentCharacter(9); // no such character: ignored
    SetCurrentCharacterOnly(200);
    EXPECT_EQ(GetCurrentCharacter(), 6u);
    SetCurrentCharacterOnly(2);
    EXPECT_EQ(GetCurrentCharacter(), 2u);

    // The entrance is signed and is stored without a range check; SetEntrancePosition has to cope
    // with a negative one.
    SetEntrance(-3);
    EXPECT_EQ(Entrance, -3);
    EXPECT_EQ(GetEntrance(), -3);
}

TEST_F(GameStateTest, PlayStateReset) {
    LevelChangeKind = 5;
    PendingMovie = 7;
    GameState = PlayState::Pause;
    LifeCount = 2;
    CurrentLevel = 33;
    EXPECT_EQ(ResetPlayState(), 1);
    EXPECT_EQ(LevelChangeKind, 0);
    EXPECT_EQ(PendingMovie, 0u);
    EXPECT_EQ(GameState, PlayState::Entry);
    EXPECT_EQ(GetLives(), 4);
    // The reset only tops lives up to 4. A larger count such as 9 is kept.
    LifeCount = 9;
    ResetPlayState();
    EXPECT_EQ(GetLives(), 9);
}

TEST_F(GameStateTest, EntrancePositionInTheSkarnholdFields) {
    const EntrancePoint outside[2] = {{0.0f, 700.0f, -1000.0f, 0x8000}, {5.0f, 6.0f, 7.0f, 0x1234}};
    const EntrancePoint inside[1] = {{-1.0f, -2.0f, -3.0f, 0x4000}};
    // The tables are indexed by act and each entry holds a pointer and a count. Level 29 reads the
    // outer table and level 32 the inner one, both with act 1 here.
    SkarnholdOutEntrances[1] = {outside, 2};
    SkarnholdInEntrances[1] = {inside, 1};

    TaskWork work{};
    work.rotation = {11, 22, 33};
    CurrentLevel = 29;
    CurrentAct = 1;
    SetEntrance(1);
    SetEntrancePosition(&work);
    EXPECT_FLOAT_EQ(work.position.x, 5.0f);
    EXPECT_FLOAT_EQ(work.position.z, 7.0f);
    // Only the yaw comes from the entrance; the other two angles are zeroed, so the earlier 11 and
    // 33 must be gone.
    EXPECT_EQ(work.rotation.x, 0);
    EXPECT_EQ(work.rotation.y, 0x1234);
    EXPECT_EQ(work.rotation.z, 0);

    CurrentLevel = 32;
    SetEntrance(0);
    SetEntrancePosition(&work);
    EXPECT_FLOAT_EQ(work.position.y, -2.0f);
    EXPECT_EQ(work.rotation.y, 0x4000);

    // An entrance the act does not have, a negative one or an act without a
    // table leaves the work as it was.
    for (int8_t entrance : {int8_t{1}, int8_t{-1}}) {
        SetEntrance(entrance);
        SetEntrancePosition(&work);
        EXPECT_FLOAT_EQ(work.position.y, -2.0f);
    }
    SetEntrance(0);
    CurrentAct = 7;
    SetEntrancePosition(&work);
    EXPECT_FLOAT_EQ(work.position.y, -2.0f);

    // The entries point at arrays local to this test, so they are emptied before those go out of
    // scope.
    SkarnholdOutEntrances[1] = {};
    SkarnholdInEntrances[1] = {};
}

TEST_F(GameStateTest, DemoStageStartSeedsTheGeneratorWithZero) {
    auto firstDraw = [](uint32_t seed) {
        crt_srand(seed);
        return crt_rand();
    };
    const int32_t fromZero = firstDraw(0);
    const int32_t fromGameSeed = firstDraw(kGameRandomSeed);
    // If both seeds gave the same first number, the checks below could not tell them apart.
    ASSERT_NE(fromZero, fromGameSeed);
    AttractDemoFlag = 1;
    DemoStateWord = 2;
    // Another seed goes in first, so that the draw after the reset reflects the seed chosen there.
    crt_srand(12345);
    ResetStageStartState();
    EXPECT_EQ(crt_rand(), fromZero);
    EXPECT_EQ(DemoInputFlag, 1);
    EXPECT_EQ(DemoInputModeFlag, 1);

    // The attract flag alone is not enough: with the state word at 0 the normal game seed is used
    // and demo input is off.
    DemoStateWord = 0;
    crt_srand(12345);
    ResetStageStartState();
    EXPECT_EQ(crt_rand(), fromGameSeed);
    EXPECT_EQ(DemoInputFlag, 0);
    AttractDemoFlag = 0;
}

TEST_F(GameStateTest, StageStartHandsInputToBothPlayers) {
    // The argument 2 stands for both players, so both flags are off before the reset turns them
    // on.
    ClearPlayerInputFlag(2);
    ResetStageStartState();
    EXPECT_EQ(GetPlayerInputFlag(0), 1);
    EXPECT_EQ(GetPlayerInputFlag(1), 1);
}

} // namespace
