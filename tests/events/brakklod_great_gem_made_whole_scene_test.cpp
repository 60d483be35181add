// The great gem made whole and Brakklod's closing words: the gem's look
// through each, and what each leaves, played or skipped; after the last
// the controls stay off and the event camera is off.
#include <gtest/gtest.h>

#include <vector>

#include "core/flow/game_state.h"
#include "core/task.h"
#include "core/work.h"
#include "event_fixture.h"
#include "events/event_camera.h"
#include "events/objects/actors/murko_forms.h"
#include "events/objects/effects/event_props.h"
#include "events/objects/effects/slots.h"
#include "events/scripts/brakklod/ev009D.h"
#include "events/scripts/brakklod/ev009F.h"
#include "events/scripts/event_index.h"
#include "fields/orlumbra/story_flags.h"

namespace {

using evtest::PlayerSceneTest;

class BrakklodGreatGemSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv009D();
        BindEv009F();
        baseline = LiveTaskCount();
    }
    int Play(EventId event, const EventHeader* header, int skipAt) {
        player->work->position = {-3.0f, -157.08f, 2240.0f};
        SetEventFlagByte(kMasterGemStoryFlag, 1);
        looks.clear();
        ringPieces = 0;
        sawGlint = false;
        return PlaySkippingFrom(EventNumber(event), header, skipAt, [&] {
            const uint8_t look = GetEventFlagByte(kMasterGemStoryFlag);
            if (looks.empty() || looks.back() != look) looks.push_back(look);
            int32_t count = 0;
            if (GatherPieces(&count)) ringPieces = count;
            sawGlint = sawGlint || SpriteSlotsA[kEv009FGlintSlot] != nullptr;
        });
    }
    int baseline = 0;
    std::vector<uint8_t> looks;
    int32_t ringPieces = 0;
    bool sawGlint = false;
};

// Partly whole from the scene's first pass, whole once the last three
// pieces are set.
TEST_F(BrakklodGreatGemSceneTest, TheLastThreePiecesMakeTheGemWhole) {
    const int length = Play(EventId::GreatGemMadeWhole, &Ev009DHeader, 0);
    ASSERT_LT(length, 5000);
    EXPECT_EQ(looks, (std::vector<uint8_t>{kEv009DGemPartlyWhole, kEv009DGemWhole}));
    EXPECT_EQ(ringPieces, kEv009DPieces);
}

// Played or skipped (even before the gem is whole) the gem is left whole
// and the ring, the glow and the green are gone.
TEST_F(BrakklodGreatGemSceneTest, PlayedOrSkippedTheGemIsWholeAndNothingIsLeft) {
    const int length = Play(EventId::GreatGemMadeWhole, &Ev009DHeader, 0);
    for (int skipAt : {0, 60, length / 2, length - 30}) {
        SCOPED_TRACE(skipAt);
        const int frames = Play(EventId::GreatGemMadeWhole, &Ev009DHeader, skipAt);
        if (skipAt) EXPECT_LT(frames, skipAt + 80);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(GetEventFlagByte(kMasterGemStoryFlag), kEv009DGemWhole);
        int32_t count = 0;
        EXPECT_EQ(GatherPieces(&count), nullptr);
        EXPECT_EQ(MurkoBitEmitterTask, nullptr);
        EXPECT_EQ(Ev009D.fade.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

// His closing words: the gem whole, the glint gone, the event camera off
// and the controls left off for the story's end, played or skipped during
// the glint.
TEST_F(BrakklodGreatGemSceneTest, TheClosingWordsLeaveTheControlsOffAndTheCameraOff) {
    int glintAt = -1;
    const int length = Play(EventId::BrakklodEnding, &Ev009FHeader, 0);
    ASSERT_LT(length, 3000);
    EXPECT_TRUE(sawGlint);
    int pass = 0;
    PlaySkippingFrom(EventNumber(EventId::BrakklodEnding), &Ev009FHeader, 0, [&] {
        ++pass;
        if (glintAt < 0 && SpriteSlotsA[kEv009FGlintSlot] != nullptr) glintAt = pass;
    });
    for (int skipAt : {0, 60, glintAt > 0 ? glintAt + 2 : length / 2}) {
        SCOPED_TRACE(skipAt);
        Play(EventId::BrakklodEnding, &Ev009FHeader, skipAt);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(GetEventFlagByte(kMasterGemStoryFlag), kEv009FGemWhole);
        EXPECT_EQ(SpriteSlotsA[kEv009FGlintSlot], nullptr);
        EXPECT_EQ(EventCamera.owner, nullptr);
        EXPECT_EQ(IsControlEnabled(), 0);
        EV_EnableControl();
    }
}

} // namespace
