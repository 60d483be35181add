// Zibex's opening in Vellgrove: the town's flag while the town is shown, and
// what its clean-up leaves, played or skipped.
#include <gtest/gtest.h>

#include "characters/effects/character_effects.h"
#include "event_fixture.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev0001.h"

namespace {

using evtest::PlayerSceneTest;

class OpeningSceneTest : public PlayerSceneTest {
  protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0001();
        player->work->position = {62.7f, 0.0f, 1454.3f};
    }

    // Plays the scene, pressing skip on every frame from `skipAt` on (0:
    // never); notes the flag while the town is shown.
    void Play(int skipAt) {
        StartScript(EventNumber(EventId::ZibexOpening), &Ev0001Header);
        flagSeen = false;
        pictureMade = false;
        frames = 0;
        for (int waited = 1; waited < 4000 && EV_IsThreadActive(); ++waited, ++frames) {
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            if (EventFlags[kEv0001TownFlag] == 1) flagSeen = true;
            if (Ev0001.picture) pictureMade = true;
        }
        Passes(12);
    }

    bool flagSeen = false;
    bool pictureMade = false;
    int frames = 0;
};

TEST_F(OpeningSceneTest, TheTownsFlagIsDownAndNothingIsLeftPlayedOrSkipped) {
    // Played through, skipped at the first frame a skip is taken, while the
    // helicopter flies (the town still shown) and after the picture.
    for (int skipAt : {0, 60, 390, 700}) {
        SCOPED_TRACE(skipAt);
        EventFlags[kEv0001TownFlag] = 0;
        Play(skipAt);
        EXPECT_TRUE(flagSeen) << "the flag goes up while the town is shown";
        EXPECT_TRUE(pictureMade);
        if (skipAt == 0)
            EXPECT_GT(frames, 1300); // its waits alone come to over 1300 frames
        else
            EXPECT_LT(frames, skipAt + 60);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(EventFlags[kEv0001TownFlag], 0);
        EXPECT_EQ(EffectDrawMode, 1);
        for (const EventTaskRef& car : Ev0001.cars)
            EXPECT_EQ(car.get(), nullptr);
        for (const EventTaskRef& person : Ev0001.people)
            EXPECT_EQ(person.get(), nullptr);
        EXPECT_EQ(Ev0001.helicopter.get(), nullptr);
        EXPECT_EQ(Ev0001.light.get(), nullptr);
        EXPECT_EQ(Ev0001.picture.get(), nullptr);
        EXPECT_EQ(Ev0001.floors[0].get(), nullptr);
        EXPECT_EQ(Ev0001.floors[1].get(), nullptr);
        EXPECT_EQ(Ev0001.fade.get(), nullptr);
        EXPECT_NE(IsControlEnabled(), 0);
    }
    const auto row = FindEventRow(EventId::ZibexOpening);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 4); // 400-403: two lines, 402 without one
}

TEST(OpeningScene, TheRecordedJumpsAndRunAreThePadsOfTheirCounts) {
    ASSERT_EQ(Ev0001Jumps.count, 61u);
    int held = 0;
    for (uint32_t i = 0; i < Ev0001Jumps.count; ++i) {
        const PadInputRecord& r = Ev0001Jumps.records[i];
        EXPECT_EQ(r.strength, 0) << i;
        if (r.buttons == 4)
            ++held;
        else
            EXPECT_EQ(r.buttons, 0) << i;
        if (i >= 24) EXPECT_EQ(r.buttons, 0) << i;
    }
    EXPECT_EQ(held, 16);
    ASSERT_EQ(Ev0001RunOff.count, 98u);
    EXPECT_EQ(Ev0001RunOff.records[0].strength, 0);
    int action = 0;
    for (uint32_t i = 1; i < Ev0001RunOff.count; ++i) {
        const PadInputRecord& r = Ev0001RunOff.records[i];
        EXPECT_GE(r.direction, -45) << i;
        EXPECT_LE(r.direction, -43) << i;
        if (r.buttons == 2) {
            ++action;
            EXPECT_GE(r.strength, 249) << i;
        }
    }
    EXPECT_EQ(action, 12);
    EXPECT_EQ(Ev0001RunOff.records[8].strength, 251);
}

} // namespace
