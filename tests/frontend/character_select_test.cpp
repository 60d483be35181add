#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/draw/drawing.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "frontend/hud/counters.h"
#include "frontend/menus/character_select.h"
#include "frontend/menus/menu_progress.h"
#include "frontend/menus/trial_select.h"
#include "frontend/screens/tutorial.h"
#include "frontend/progress/emblem_displays.h"
#include "frontend/progress/emblems.h"
#include "menu_fixture.h"
#include "platform/kv/device.h"
#include "platform/kv/display.h"
#include "platform/kv/matrix_stack.h"
#include "player/player_effects.h"
#include "player/player_slots.h"

namespace {

class CharacterSelect : public MenuFixture {
protected:
    static MenuScreenWork* work() {
        CharacterSelectWork* w = GetCharacterSelectWork();
        return w != nullptr ? &w->head : nullptr;
    }
    static int32_t sub() { return GetCharacterSelectWork()->subState; }
    void openWith(uint8_t kind) {
        ModeSelectState.menuKind = kind;
        open(MenuScreen::CharacterSelect, work);
    }
    // Turns the ring one face; the frames the turn took.
    static int turn(uint32_t button) {
        press(button);
        return 1 + until([] { return sub() == CharacterSelectState::Browse; }, 60);
    }
    static void playAll() {
        for (int flag = 65; flag <= 70; ++flag) SetEventFlag(flag);
    }
};

// Each of the six characters is reached by turning right from the first and
// starts its story with the code of an adventure start; the choice leaves
// the menus with that character's number in the game state.
TEST_F(CharacterSelect, TurningRightReachesEachCharacterAndStartsItsStory) {
    static constexpr uint16_t kExpected[6] = {Character::Zibex, Character::Torvy, Character::Brakklod,
                                              Character::Ryn,   Character::Gub,   Character::Q702};
    for (uint32_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        TearDown();
        SetUp();
        playAll();
        openWith(MenuKind::Adventure);
        ASSERT_EQ(ModeSelectState.characterIndex, 0);
        for (uint32_t i = 0; i < k; ++i) {
            // 0.05 of a face a tick: twenty ticks, one more when the sum falls short.
            const int n = turn(MenuButton::Right);
            EXPECT_GE(n, 20);
            EXPECT_LE(n, 21);
        }
        EXPECT_EQ(ModeSelectState.characterIndex, k);
        frame(); // the cursor memory follows on the next frame
        EXPECT_EQ(ModeSelectState.cursorMemory, k);
        press(MenuButton::A);
        EXPECT_EQ(sub(), CharacterSelectState::Dialog7);
        answer(MenuButton::A); // the first item: start
        until([] { return sub() == CharacterSelectState::Chosen; }, 30);
        ASSERT_EQ(sub(), CharacterSelectState::Chosen);
        // Five seconds of voice and pose before the menus are left.
        const int waited = until([] { return sub() == CharacterSelectState::Leaving; });
        EXPECT_GE(waited, 298);
        EXPECT_LE(waited, 301);
        EXPECT_EQ(manager->resultCode, MenuResult::Story);
        until([&] { return manager->currentScreen == MenuScreen::Left; }, 60);
        ASSERT_EQ(manager->currentScreen, MenuScreen::Left);
        EXPECT_EQ(manager->gameModeRequest, MenuResult::Story);
        EXPECT_EQ(CurrentCharacter, kExpected[k]);
    }
}

// Q-702 stands on the carousel as a figure: the menus' timer stands at zero
// from start-up, yet his stage countdown must not run out there, or the life
// it costs would be taken when the chosen story's first field has begun.
TEST_F(CharacterSelect, Q702OnTheCarouselCostsNoLifeIntoTheStory) {
    StageTimer = StageTimerState{}; // the timer as the game boots
    CurrentLevel = 0;
    LevelChangeKind = 0;
    playAll();
    ModeSelectState.characterIndex = 5;
    openWith(MenuKind::Adventure);
    CarouselWork* c = GetCarouselWork();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->models[5], nullptr);
    ASSERT_NE(c->models[5]->work, nullptr);
    const uint8_t slot = static_cast<uint8_t>(c->models[5]->work->objectWord & 0xFF);
    // Well past the countdown's first 60 passes while he poses.
    for (int i = 0; i < 90; ++i) {
        frame();
        for (int s = 0; s < kPlayerSlotCount; ++s) {
            const PlayerWork* pw = PlayerWorks[s];
            if (pw != nullptr) ASSERT_EQ(pw->effectBits & kEffectMiss, 0) << "slot " << s << " pass " << i;
        }
    }
    ASSERT_NE(PlayerWorks[slot], nullptr); // he is still up, posing
    // Q-702's story is chosen and the menus are left for it.
    press(MenuButton::A);
    ASSERT_EQ(sub(), CharacterSelectState::Dialog7);
    answer(MenuButton::A);
    until([&] { return manager->currentScreen == MenuScreen::Left; }, 420);
    ASSERT_EQ(manager->currentScreen, MenuScreen::Left);
    EXPECT_EQ(manager->gameModeRequest, MenuResult::Story);
    EXPECT_EQ(CurrentCharacter, Character::Q702);
    // A miss started in the menus would ask for the lost life 121 passes on.
    frames(150);
    EXPECT_NE(LevelChangeKind, LevelChange::PlayerLost);
}

// Left from the first face wraps to the last: the last story's face when it
// is open in adventure, the sixth in mission mode which never shows it.
TEST_F(CharacterSelect, LeftFromTheFirstWrapsToTheLastFace) {
    playAll();
    SetEventFlag(71);
    openWith(MenuKind::Adventure);
    EXPECT_EQ(CharacterSelectCount(), 7);
    turn(MenuButton::Left);
    EXPECT_EQ(ModeSelectState.characterIndex, 6);
    EXPECT_EQ(CurrentCharacter, Character::Q702); // while index 5 or 6 is highlighted
    turn(MenuButton::Right);
    EXPECT_EQ(ModeSelectState.characterIndex, 0);
    EXPECT_EQ(CurrentCharacter, Character::Zibex);
}

TEST_F(CharacterSelect, ConfirmOnAnUnselectableCharacterDoesNothing) {
    SetEventFlag(65); // only the first story is open
    openWith(MenuKind::Adventure);
    turn(MenuButton::Right);
    ASSERT_EQ(ModeSelectState.characterIndex, 1);
    press(MenuButton::A);
    frames(3);
    EXPECT_EQ(sub(), CharacterSelectState::Browse);
    EXPECT_FALSE(dialogOpen());
}

// Cancelling the dialog leaves the ring where it was; a finished story
// offers the third item, which asks for the end screen.
TEST_F(CharacterSelect, DialogCancelKeepsTheRingAndTheThirdItemAsksForTheEnding) {
    playAll();
    SetEventFlag(CharacterClearedFlags[2]);
    openWith(MenuKind::Adventure);
    turn(MenuButton::Right);
    turn(MenuButton::Right);
    press(MenuButton::A);
    ASSERT_EQ(sub(), CharacterSelectState::Dialog8);
    answer(MenuButton::B);
    until([] { return sub() == CharacterSelectState::Browse; }, 30);
    EXPECT_EQ(sub(), CharacterSelectState::Browse);
    EXPECT_EQ(GetCharacterSelectWork()->choice, CharacterChoice::Cancelled);
    EXPECT_EQ(ModeSelectState.characterIndex, 2);

    frames(2);
    press(MenuButton::A);
    ASSERT_EQ(sub(), CharacterSelectState::Dialog8);
    until(dialogOpen, 60);
    frames(6);
    press(MenuButton::Right);
    press(MenuButton::Right);
    answer(MenuButton::A);
    until([] { return sub() == CharacterSelectState::Leaving; });
    EXPECT_EQ(GetCharacterSelectWork()->choice, CharacterChoice::Third);
    EXPECT_EQ(manager->resultCode, MenuResult::Ending);
}

// Mission mode starts a mission; trial goes on to the list of its kind.
TEST_F(CharacterSelect, MissionAndTrialChoices) {
    SetEventFlag(65);
    SetEventFlag(CharacterClearedFlags[0]);
    openWith(MenuKind::Mission);
    press(MenuButton::A);
    ASSERT_EQ(sub(), CharacterSelectState::Dialog7);
    answer(MenuButton::A);
    until([] { return sub() == CharacterSelectState::Leaving; });
    EXPECT_EQ(manager->resultCode, MenuResult::Mission);

    TearDown();
    SetUp();
    SetEventFlag(65);
    StageClearCounts[Character::Zibex][Level::Tidemarl] = 1;
    StageClearCounts[Character::Zibex][2] = 1;
    ModeSelectState.trialKind = TrialKind::SubGames;
    StageClearCounts[Character::Zibex][36] = 1;
    openWith(MenuKind::Trial);
    press(MenuButton::A);
    EXPECT_EQ(sub(), CharacterSelectState::TrialChosen);
    EXPECT_EQ(GetCarouselWork()->playWholeList, 1);
    until([] { return sub() == CharacterSelectState::Leaving; });
    until([&] { return manager->currentScreen == MenuScreen::TrialSubGameSelect; }, 20);
    EXPECT_EQ(manager->currentScreen, MenuScreen::TrialSubGameSelect);
}

// With all 130 emblems won the trial ring shows the robot double as its
// seventh face. Chosen and played, its trial keeps to its own records: the
// stage emblem it wins goes to its word of the save, no emblem display
// shows, its level-8 run ranks in its own table, and Zibex's emblems and
// tables stay as they were.
TEST_F(CharacterSelect, TheRobotDoublesTrialKeepsToItsOwnEmblemsAndRecords) {
    for (uint32_t bit = 0; bit < kEmblemCount; ++bit) SetEmblemBit(&SaveBuffer, bit);
    SetEventFlag(65);
    for (int level = Level::Tidemarl; level <= 10; ++level) StageClearCounts[Character::Zibex][level] = 1;
    ModeSelectState.trialKind = TrialKind::Stages;
    openWith(MenuKind::Trial);
    turn(MenuButton::Left); // from the first face back to the seventh
    ASSERT_EQ(ModeSelectState.characterIndex, 6);
    press(MenuButton::A);
    ASSERT_EQ(sub(), CharacterSelectState::TrialChosen);
    until([&] { return manager->currentScreen == MenuScreen::TrialStageSelect; });
    ASSERT_EQ(manager->currentScreen, MenuScreen::TrialStageSelect);
    until([] {
        const TrialSelectWork* w = GetTrialSelectWork(MenuScreen::TrialStageSelect);
        return w != nullptr && w->head.state == ScreenState::Active;
    });
    frames(2);
    press(MenuButton::A);
    answer(MenuButton::A); // "yes"
    until([&] { return manager->currentScreen == MenuScreen::Left; }, 80);
    ASSERT_EQ(manager->currentScreen, MenuScreen::Left);
    EXPECT_EQ(manager->gameModeRequest, MenuResult::TrialFromSave);
    EXPECT_EQ(ZibexSecondFormFlag, 1);
    EXPECT_EQ(CurrentCharacter, Character::Zibex);

    const SaveRecord before = SaveBuffer;
    const int32_t level = CurrentLevel;
    ASSERT_GE(level, Level::Tidemarl);
    SetEmblem(&SaveBuffer, CurrentCharacter, level, 1);
    const uint32_t bit = static_cast<uint32_t>((level - 1) * 3 + 1);
    const uint32_t robotWord = static_cast<uint32_t>(SaveBuffer.bytes[kRobotDoubleEmblemOffset]) |
                               static_cast<uint32_t>(SaveBuffer.bytes[kRobotDoubleEmblemOffset + 1]) << 8 |
                               static_cast<uint32_t>(SaveBuffer.bytes[kRobotDoubleEmblemOffset + 2]) << 16 |
                               static_cast<uint32_t>(SaveBuffer.bytes[kRobotDoubleEmblemOffset + 3]) << 24;
    EXPECT_EQ(robotWord, 1u << bit);
    EXPECT_EQ(CountEmblems(&SaveBuffer), kEmblemCount);
    EXPECT_EQ(CreateEmblemGetDisplay(), nullptr);
    // The level-8 run ranks 9500 points: the robot double's table takes it.
    ResultPoints = 9500;
    GetLevelRankA();
    for (uint32_t at = 0; at < kSaveRecordSize; ++at) {
        if (at >= SaveOffset::TimesB && at < SaveOffset::TimesB + 12) continue;
        if (at >= kRobotDoubleEmblemOffset && at < kRobotDoubleEmblemOffset + 4) continue;
        EXPECT_EQ(SaveBuffer.bytes[at], before.bytes[at]) << "byte " << at;
    }
    EXPECT_NE(std::memcmp(SaveBuffer.bytes + SaveOffset::TimesB, before.bytes + SaveOffset::TimesB, 12), 0);
    ResultPoints = 0;
}

// The mission menu's second item opens the tutorial in its mission form (no
// host voice), and its "yes" starts mission play, not the story.
TEST_F(CharacterSelect, TheMissionMenusTutorialLeadsToMissionPlay) {
    SetEventFlag(65);
    SetEventFlag(CharacterClearedFlags[0]);
    openWith(MenuKind::Mission);
    press(MenuButton::A);
    ASSERT_EQ(sub(), CharacterSelectState::Dialog7);
    answer(MenuButton::Right); // the second item
    answer(MenuButton::A);
    until([&] { return manager->currentScreen == MenuScreen::Left; }, 400);
    ASSERT_EQ(manager->currentScreen, MenuScreen::Left);
    ASSERT_EQ(manager->gameModeRequest, MenuResult::Tutorial);
    ApplyModeResult(GameModeId::Menus, manager->gameModeRequest);
    EXPECT_EQ(GameMode, GameModeId::TutorialSetUp);
    ApplyModeResult(GameModeId::TutorialSetUp, 1);
    EXPECT_EQ(GameMode, GameModeId::Tutorial);
    EXPECT_EQ(Tutorial.mission, 1);
    ApplyModeResult(GameModeId::Tutorial, ModeResult::Done);
    EXPECT_EQ(GameMode, GameModeId::Mission);
    GameMode = GameModeId::Start;
}

// The seventh face of the adventure ring (the last story) is a figure that
// its own task draws, turning in place.
TEST_F(CharacterSelect, TheLastStorysFigureIsDrawn) {
    playAll();
    SetEventFlag(71);
    ModeSelectState.characterIndex = 6;
    openWith(MenuKind::Adventure);
    CarouselWork* c = GetCarouselWork();
    ASSERT_NE(c, nullptr);
    frames(3);
    Task* figure = c->models[6];
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(figure->display, nullptr);
    const int32_t yaw = figure->work->rotation.y;
    frame();
    EXPECT_NE(figure->work->rotation.y, yaw);
    dev.clearCalls();
    LogicPassesLeft = 0;
    figure->display(figure);
    using host::gfx::CallKind;
    const size_t draws = dev.count(CallKind::DrawPrimitiveUP) + dev.count(CallKind::DrawIndexedPrimitiveUP) +
                         dev.count(CallKind::DrawPrimitive) + dev.count(CallKind::DrawIndexedPrimitive);
    EXPECT_GT(draws, 0u);
}

// The percentage is the last entry whose flag is set, whatever comes before.
TEST(StoryPercent, TheLastSetEntryCounts) {
    ClearMenuProgress();
    struct Case {
        uint32_t index;
        int32_t flag;
        bool seen;
        uint32_t percent;
    };
    const Case cases[] = {
        {0, 176, false, 5}, {0, 166, false, 10}, {0, 72, false, 100}, {1, 50, true, 5},
        {3, 109, true, 60}, {4, 473, false, 95}, {6, 78, false, 100},
    };
    for (const Case& c : cases) {
        ClearMenuProgress();
        EXPECT_EQ(GetStoryPercent(c.index), 0u);
        if (c.seen) EventSeenFlags[c.flag] = 1;
        else SetEventFlag(c.flag);
        EXPECT_EQ(GetStoryPercent(c.index), c.percent) << c.index << "/" << c.flag;
    }
    // A later flag set alone gives its own step, an earlier one added changes nothing.
    ClearMenuProgress();
    SetEventFlag(175);
    SetEventFlag(176);
    EXPECT_EQ(GetStoryPercent(0), 90u);
    // A seen flag is not an event flag of the same number.
    ClearMenuProgress();
    SetEventFlag(50);
    EXPECT_EQ(GetStoryPercent(1), 0u);
    ClearMenuProgress();
}

// The carousel parks every model but the highlighted one, which stands at its
// place from the third frame; a set the game holds keeps its count across.
TEST_F(CharacterSelect, CarouselPlacesTheHighlightedModelAndSharesTheSetCounts) {
    playAll();
    const uint8_t held = CharacterTexSetUseCount[Character::Torvy];
    ModeSelectState.characterIndex = 1;
    openWith(MenuKind::Adventure);
    CarouselWork* c = GetCarouselWork();
    ASSERT_NE(c, nullptr);
    // The carousel's own use; Torvy's main takes the set once more for itself.
    EXPECT_GE(CharacterTexSetUseCount[Character::Torvy], held + 1);
    frames(3);
    for (uint32_t i = 0; i < kMenuCharacterIndexCount; ++i) {
        if (c->models[i] == nullptr || c->models[i]->work == nullptr) continue;
        const Vec3 p = c->models[i]->work->position;
        // Placed before the models' own pass, which may let them settle.
        if (i == 1) {
            EXPECT_FLOAT_EQ(p.x, 0.0f);
            EXPECT_FLOAT_EQ(p.z, -20.0f * ScreenScaleX);
            EXPECT_NEAR(p.y, -4.0f, 2.0f);
        } else {
            EXPECT_FLOAT_EQ(p.x, 400.0f) << i;
            EXPECT_NEAR(p.y, -20.0f, 2.0f) << i;
        }
    }
    ASSERT_NE(c->models[6], nullptr); // the figure of the last story
    DestroyCharacterCarousel();
    EXPECT_EQ(GetCarouselWork(), nullptr);
    EXPECT_EQ(CharacterTexSetUseCount[Character::Torvy], held);
}

// Every character of the ring has a model on the carousel, and each one,
// highlighted, stands at its own place (the table of places: z scaled by the
// screen's factor).
TEST_F(CharacterSelect, EachCharacterHasAModelStandingAtItsPlace) {
    struct Place {
        float y, z;
    };
    const Place places[6] = {{-3.5f, -20.0f}, {-4.0f, -20.0f}, {-3.0f, -20.0f},
                             {-3.0f, -20.0f}, {-6.0f, -40.0f}, {-6.0f, -40.0f}};
    for (uint32_t i = 0; i < 6; ++i) {
        if (i > 0) {
            TearDown();
            SetUp();
        }
        playAll();
        ModeSelectState.characterIndex = static_cast<uint8_t>(i);
        openWith(MenuKind::Adventure);
        CarouselWork* c = GetCarouselWork();
        ASSERT_NE(c, nullptr);
        frames(3);
        ASSERT_NE(c->models[i], nullptr) << "no model for index " << i;
        ASSERT_NE(c->models[i]->work, nullptr) << i;
        const Vec3 p = c->models[i]->work->position;
        EXPECT_FLOAT_EQ(p.x, 0.0f) << i;
        EXPECT_FLOAT_EQ(p.z, places[i].z * ScreenScaleX) << i;
        EXPECT_NEAR(p.y, places[i].y, 2.0f) << i;
    }
}

} // namespace

namespace {

// The carousel is framed at its angle of 12743 (70 degrees across): once its
// view has been applied, both the library's scale and the device's
// projection are that angle's, so models and projected points agree.
TEST_F(CharacterSelect, TheCarouselViewProjectsAtItsOwnAngle) {
    playAll();
    openWith(MenuKind::Adventure);
    ASSERT_NE(GetCarouselWork(), nullptr);
    frames(3);
    const double halfAngle = 12743.0 / 2.0 * 2.0 * 3.14159265358979 / 65536.0;
    const double across = 1.0 / std::tan(halfAngle); // x factor of a 70-degree view
    EXPECT_NEAR(kvDevProjectionMatrix.m[0], across, 1e-3);
    EXPECT_NEAR(kvProjection.scale, kvDisplay.screenWidth / (2.0 * std::tan(halfAngle)), 0.5);
    // The device's pixels per unit at depth 1 match the library's scale.
    EXPECT_NEAR(kvDevProjectionMatrix.m[0] * kvDisplay.screenWidth / 2.0, kvProjection.scale, 0.5);
    // The view stays the carousel's camera.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(kvDevViewMatrix.m[i], kvSavedViewMatrix.m[i]) << i;
}

} // namespace
