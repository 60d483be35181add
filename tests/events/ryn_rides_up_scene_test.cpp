// Ryn pulling Zibex along and riding the elevator up: its lines and voices,
// her recorded run, the two field bytes it writes, how it turns the bird
// beside her, and where the clean-up leaves her, played or skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "core/flow/game_state.h"
#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/scripts/event_index.h"
#include "events/scripts/ryn/ev0063.h"
#include "fields/vellgrove/lifts.h"
#include "objects/common/hints.h"

namespace {

using evtest::PlayerSceneTest;

int32_t YawOf(int32_t heading) { return PlayerYaw::FromHeading(Heading(heading)).Units() & 0xFFFF; }

TEST(RynRidesUpScene, ElevenLinesTheSameInEverySlotAndElevenVoices) {
    static_assert(Ev0063Lines.kLines == 11);
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < Ev0063Lines.kLines; ++k) EXPECT_STREQ(Ev0063Lines.slots[slot][k], Ev0063Lines.slots[0][k]);
    }
    const auto row = FindEventRow(EventId::RynRidesUpToLumifair);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 11);
    EXPECT_EQ(row->placing, EventPlacing::PositionAndFacing);
}

TEST(RynRidesUpScene, HerRunHoldsTheStickOneWayTurnsAboutAndRests) {
    ASSERT_EQ(Ev0063RynRuns.count, 168u);
    const auto dir = [](uint32_t i) { return static_cast<uint8_t>(Ev0063RynRuns.records[i].direction); };
    const auto strength = [](uint32_t i) { return Ev0063RynRuns.records[i].strength; };
    for (uint32_t i = 0; i < Ev0063RynRuns.count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Ev0063RynRuns.records[i].buttons, 0);
        // Nearly full stick one way (0x04-0x08) from pass 2 to 84, the
        // other way (0x83-0x87) from 88 to 101, at rest from 103.
        if (i >= 2 && i <= 84) {
            EXPECT_GE(dir(i), 0x04);
            EXPECT_LE(dir(i), 0x08);
            EXPECT_GE(strength(i), 0xF5);
        } else if (i >= 88 && i <= 101) {
            EXPECT_GE(dir(i), 0x83);
            EXPECT_LE(dir(i), 0x87);
            EXPECT_GE(strength(i), 0xEB);
        } else if (i >= 103) {
            EXPECT_EQ(strength(i), 0);
            EXPECT_EQ(dir(i), 0);
        }
    }
    EXPECT_EQ(dir(0), 0x07);
    EXPECT_EQ(strength(0), 0x7C);
    EXPECT_EQ(dir(85), 0xFC);
    EXPECT_EQ(strength(86), 0);
    EXPECT_EQ(dir(102), 0x7B);
}

class RynRidesUpSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0063();
        baseline = LiveTaskCount();
    }

    // Plays the scene with the hint byte at `hint` before it, the skip
    // pressed from the first pass Ryn faces the robot's walk-up (beat 5)
    // when `inBeat5`, or from waited frame `skipAt` (0: played). Notes the
    // elevator's command and the hint byte on every pass, and the bird's
    // turns.
    int Play(uint8_t hint, int skipAt, bool inBeat5 = false) {
        EventFlags[kHintBoxEventFlag] = hint;
        EventFlags[kElevatorCommandFlag] = kCommandNone;
        player->work->position = {333.5f, 0.0f, 1545.8f};
        commands.clear();
        hintBytes.clear();
        birdYaws.clear();
        StartScript(EventNumber(EventId::RynRidesUpToLumifair), &Ev0063Header);
        int waited = 0;
        bool skipping = false;
        while (EV_IsThreadActive() && waited < 6000) {
            ++waited;
            if (inBeat5 && (player->work->rotation.y & 0xFFFF) == YawOf(0x9200)) skipping = true;
            if (skipAt > 0 && waited >= skipAt) skipping = true;
            if (skipping) Press(kSkipButton);
            Pass();
            if (EV_IsThreadActive()) {
                commands.push_back(EventFlags[kElevatorCommandFlag]);
                hintBytes.push_back(EventFlags[kHintBoxEventFlag]);
                if (Task* bird = Ev0063.bird.get()) birdYaws.insert(bird->work->rotation.y & 0xFFFF);
            }
        }
        // What the clean-up wrote on its last passes: the car given back.
        while (!commands.empty() && commands.back() == kCommandNone) {
            commands.pop_back();
            hintBytes.pop_back();
        }
        // From the setup's hold on.
        const auto held = std::find(commands.begin(), commands.end(), kCommandBottom);
        const auto from = held - commands.begin();
        EXPECT_LT(from, 10);
        commands.erase(commands.begin(), held);
        hintBytes.erase(hintBytes.begin(), hintBytes.begin() + from);
        Passes(12);
        return waited;
    }

    void ExpectLeftAtTheTop(uint8_t hint) {
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(EventFlags[kHintBoxEventFlag], hint);
        EXPECT_EQ(EventFlags[kElevatorCommandFlag], kCommandNone);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0063EndX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv0063EndY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0063EndZ);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF, YawOf(kEv0063EndHeading));
        EXPECT_EQ(EV_GetPlayer(kEv0063ZibexSlot), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv0063RobotSlot), nullptr);
        EXPECT_EQ(Ev0063.bird.get(), nullptr);
        EXPECT_EQ(Ev0063.fade.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }

    int baseline = 0;
    std::vector<uint8_t> commands;
    std::vector<uint8_t> hintBytes;
    std::set<int32_t> birdYaws;
};

TEST_F(RynRidesUpSceneTest, TheCarWaitsBelowThenDepartsAndIsGivenBackPlayedOrSkipped) {
    for (uint8_t hint : {0, 1}) {
        SCOPED_TRACE(hint);
        const int length = Play(hint, 0);
        ASSERT_LT(length, 6000);
        EXPECT_GT(length, 1500);
        // Held below from the setup, departing from beat 12 to the end.
        ASSERT_FALSE(commands.empty());
        const auto firstDepart = std::find(commands.begin(), commands.end(), kCommandShuttle);
        ASSERT_NE(firstDepart, commands.end());
        EXPECT_GT(firstDepart - commands.begin(), length / 2);
        for (auto it = commands.begin(); it != firstDepart; ++it) EXPECT_EQ(*it, kCommandBottom);
        for (auto it = firstDepart; it != commands.end(); ++it) EXPECT_EQ(*it, kCommandShuttle);
        // The hint boxes run while it plays, whatever they were before.
        EXPECT_EQ(std::count(hintBytes.begin(), hintBytes.end(), 1), static_cast<long>(hintBytes.size()));
        ExpectLeftAtTheTop(hint);

        Play(hint, 0, true);
        EXPECT_EQ(std::count(commands.begin(), commands.end(), kCommandShuttle), 0);
        EXPECT_EQ(commands.back(), kCommandBottom);
        ExpectLeftAtTheTop(hint);
    }
    for (int skipAt : {61, 2000}) {
        SCOPED_TRACE(skipAt);
        Play(0, skipAt);
        ExpectLeftAtTheTop(0);
    }
}

TEST_F(RynRidesUpSceneTest, TheBirdBesideHerIsTurnedAsSheFacesPlusEachBeatsTerm) {
    Play(0, 0);
    // Her heading when the bird is set beside her, and the beat's term: the
    // setup's copy (0, 0), beat 4 (0xD000, 0x9000), beat 5 (0xD000, 0xA000),
    // beat 6 (0x9200, 0x4000), beat 9 (0x454C, 0x4000) and beat 11 (0xDB00,
    // 0xC000). (Its later turns are taken over in the same pass by the
    // follow that keeps it at her side.)
    const std::pair<int32_t, int32_t> turns[] = {{0, 0},          {0xD000, 0x9000}, {0xD000, 0xA000},
                                                 {0x9200, 0x4000}, {0x454C, 0x4000}, {0xDB00, 0xC000}};
    for (const auto& [heading, term] : turns) {
        SCOPED_TRACE(heading);
        EXPECT_TRUE(birdYaws.count(YawOf((heading + term) & 0xFFFF))) << std::hex << term;
    }
}

} // namespace
