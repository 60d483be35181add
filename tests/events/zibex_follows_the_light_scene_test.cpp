// Zibex running after the light to the mural: what the scene leaves when it
// ends or is skipped while the water rings run, and the white it ends on.
#include <gtest/gtest.h>

#include "core/flow/game_state.h"
#include "event_fixture.h"
#include "events/objects/effects/screen_effects.h"
#include "events/objects/effects/water_effects.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev0020.h"

namespace {

using evtest::PlayerSceneTest;

class ZibexFollowsTheLightSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        AllocPlayerControlWork(player->work);
        CurrentLevel = Level::Vinecrypt;
        CurrentAct = 2;
        baseline = LiveTaskCount();
    }

    // Plays the scene (skipped from `skipAt`, 0: not), noting after every
    // pass whether the water's emitter runs; on the first pass after the
    // scene's thread has ended, what it left.
    int Play(int skipAt) {
        wavesRan = false;
        leftLight = leftWaves = leftFlash = true;
        bool ended = false;
        return PlaySkippingFrom(EventNumber(EventId::ZibexFollowsTheLight), &Ev0020Header, skipAt, [&] {
            if (EV_IsThreadActive()) {
                wavesRan = wavesRan || WaveEmitterSlots[kEv0020WaveSlot] != nullptr;
                return;
            }
            if (ended) return;
            ended = true;
            leftLight = Ev0020.light.get() != nullptr;
            leftWaves = WaveEmitterSlots[kEv0020WaveSlot] != nullptr;
            leftFlash = WhiteFlashTask != nullptr;
        });
    }

    int baseline = 0;
    bool wavesRan = false, leftLight = true, leftWaves = true, leftFlash = true;
};

TEST(ZibexFollowsTheLightScene, TwoLinesTwoVoicesAndTheRuinsMusic) {
    static_assert(Ev0020Lines.kLines == 2);
    const auto row = FindEventRow(EventId::ZibexFollowsTheLight);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 2);
    EXPECT_TRUE(row->StartsMusic(40));
}

// Beats 10 to 12 start the water's rings twice (frames 307 and 337 of the
// scene) and free them at 377. Played, or skipped while the first or the
// second rings run: the frame the scene ends no light, emitter or white
// is left, and once the rings made have played out no task either. The
// clean-up runs at the end of the scene and again as mode 2.
TEST_F(ZibexFollowsTheLightSceneTest, PlayedOrSkippedInTheWaterNothingIsLeftTheNextFrame) {
    for (int skipAt : {0, 309, 340, 370}) {
        SCOPED_TRACE(skipAt);
        const int length = Play(skipAt);
        ASSERT_LT(length, 6000);
        if (skipAt) {
            EXPECT_LT(length, skipAt + 60);
        } else {
            EXPECT_GT(length, 1000);
        }
        EXPECT_TRUE(wavesRan);
        EXPECT_FALSE(leftLight);
        EXPECT_FALSE(leftWaves) << "the skip's clean-up frees the water's emitter";
        EXPECT_FALSE(leftFlash);
        EXPECT_TRUE(PassUntil([&] { return LiveTaskCount() == baseline; }, 120));
        EXPECT_TRUE(IsControlEnabled());
    }
}

// Out count 0: once full, the white stays full every frame until the clean-up
// frees it; on its own it would have gone out 32 frames after it came full,
// and the scene ends before that.
TEST_F(ZibexFollowsTheLightSceneTest, TheWhiteHoldsFullUntilTheCleanUpFreesIt) {
    int pass = 0, full = 0, gone = 0, dimmedAfterFull = 0, endPass = 0;
    PlaySkippingFrom(EventNumber(EventId::ZibexFollowsTheLight), &Ev0020Header, 0, [&] {
        ++pass;
        if (!EV_IsThreadActive() && endPass == 0) endPass = pass;
        if (WhiteFlashTask == nullptr) {
            if (full != 0 && gone == 0) gone = pass;
            return;
        }
        const auto* r = static_cast<const WhiteFlashRecord*>(WhiteFlashTask->work->workPtrB);
        if (r == nullptr) return;
        if (r->color >> 24 == 255) {
            if (full == 0) full = pass;
        } else if (full != 0) {
            ++dimmedAfterFull;
        }
    });
    ASSERT_GT(full, 0) << "the white never came full";
    ASSERT_GT(gone, 0);
    EXPECT_EQ(dimmedAfterFull, 0);
    EXPECT_LT(gone - full, 31) << "freed while it held, not gone out by itself";
    EXPECT_GT(gone - full, 20);
    EXPECT_LE(endPass - gone, 4) << "freed by the scene's end";
}

// Skipped the frame after a splash starts the water's rings (frames 308
// and 338), the skip's hold ends and the clean-up runs in the emitter's
// twelfth frame, the last it runs before it ends on its own: the clean-up
// frees it itself, in the pass it runs.
TEST_F(ZibexFollowsTheLightSceneTest, TheCleanUpFreesTheWatersEmitterWhileItStillRuns) {
    for (int skipAt : {309, 339}) {
        SCOPED_TRACE(skipAt);
        bool ranBefore = false, leftAtCleanUp = true, cleanedUp = false;
        afterThreads = [&] {
            if (cleanedUp || !IsControlEnabled()) return;
            cleanedUp = true;
            leftAtCleanUp = WaveEmitterSlots[kEv0020WaveSlot] != nullptr;
        };
        PlaySkippingFrom(EventNumber(EventId::ZibexFollowsTheLight), &Ev0020Header, skipAt, [&] {
            if (!cleanedUp) ranBefore = WaveEmitterSlots[kEv0020WaveSlot] != nullptr;
        });
        afterThreads = nullptr;
        ASSERT_TRUE(cleanedUp);
        EXPECT_TRUE(ranBefore) << "the emitter ran until the pass the clean-up came";
        EXPECT_FALSE(leftAtCleanUp) << "the clean-up left the water's emitter running";
    }
}

} // namespace
