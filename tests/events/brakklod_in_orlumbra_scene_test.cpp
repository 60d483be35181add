// Brakklod's scenes in Orlumbra: back there after the city, going for
// Zibex over the green gem, Graxol's beam taking the gems and the fortress's
// departure. Played or skipped at any beat each leaves him where its
// clean-up says, frees all it made and hands control back; the departure
// shows the field's first fog and gives the clip setting's back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/math/angles.h"
#include "core/settings.h"
#include "event_fixture.h"
#include "events/objects/actors/hover_pod.h"
#include "events/objects/actors/murko_forms.h"
#include "events/scripts/brakklod/ev0089.h"
#include "events/scripts/brakklod/ev008A.h"
#include "events/scripts/brakklod/ev008B.h"
#include "events/scripts/brakklod/ev008C.h"
#include "events/scripts/event_index.h"
#include "orlumbra_look.h"

namespace {

using evtest::OrlumbraLook;
using evtest::PlayerSceneTest;

class BrakklodInOrlumbraSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        CurrentLevel = Level::Orlumbra;
        BindEv0089();
        BindEv008A();
        BindEv008B();
        BindEv008C();
        baseline = LiveTaskCount();
    }
    // Plays the scene (skipped from `skipAt` when above 0); the frames waited.
    int Play(EventId event, const EventHeader* header, int skipAt) {
        player->work->position = {0.0f, 0.0f, 0.0f};
        player->work->rotation.y = 0x1234;
        StartScript(EventNumber(event), header);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 6000) {
            ++waited;
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            if (during) during();
        }
        Passes(12);
        return waited;
    }
    // Played, then skipped at 60, half-way and 30 frames from the end: after
    // each the check holds, with nothing the scene made left and control back.
    void PlayedOrSkipped(EventId event, const EventHeader* header, int fixedWaits, const std::function<void()>& check) {
        const int length = Play(event, header, 0);
        ASSERT_LT(length, 6000);
        EXPECT_GE(length, fixedWaits);
        for (int skipAt : {0, 60, length / 2, length - 30}) {
            SCOPED_TRACE(skipAt);
            if (skipAt) EXPECT_LT(Play(event, header, skipAt), skipAt + 80);
            EXPECT_FALSE(EV_IsThreadActive());
            check();
            EXPECT_EQ(LiveTaskCount(), baseline);
            EXPECT_NE(IsControlEnabled(), 0);
        }
    }
    void ExpectHimAt(Vec3 at, int32_t heading) {
        EXPECT_FLOAT_EQ(player->work->position.x, at.x);
        EXPECT_FLOAT_EQ(player->work->position.y, at.y);
        EXPECT_FLOAT_EQ(player->work->position.z, at.z);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF, PlayerYaw::FromHeading(Heading(heading)).Units() & 0xFFFF);
    }
    std::function<void()> during;
    int baseline = 0;
};

TEST_F(BrakklodInOrlumbraSceneTest, BackInOrlumbraHeIsLeftAtTheEndOfHisWalkTurnedAlongIt) {
    PlayedOrSkipped(EventId::BrakklodWondersAboutZibex, &Ev0089Header, 322,
                    [&] { ExpectHimAt(kEv0089WalkTo, kEv0089EndHeading); });
}

TEST_F(BrakklodInOrlumbraSceneTest, GoingForZibexHeIsLeftWhereTheFightStartsAndTheOthersAreGone) {
    bool sawGem = false;
    during = [&] { sawGem = sawGem || Ev008A.gem.get() != nullptr; };
    PlayedOrSkipped(EventId::BrakklodGoesForZibex, &Ev008AHeader, 780, [&] {
        ExpectHimAt(kEv008AEndAt, kEv008AEndHeading);
        EXPECT_EQ(EV_GetPlayer(kEv008AZibexSlot), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv008ATorvySlot), nullptr);
        EXPECT_EQ(Ev008A.gem.get(), nullptr);
    });
    EXPECT_TRUE(sawGem);
}

TEST_F(BrakklodInOrlumbraSceneTest, TheBeamSceneLeavesNoPodBeamGemFormOrFadeBehind) {
    bool sawPod = false, sawForm2 = false, sawForm4 = false;
    during = [&] {
        sawPod = sawPod || HoverPodTask != nullptr;
        sawForm2 = sawForm2 || Murko2Task != nullptr;
        sawForm4 = sawForm4 || Murko4Task != nullptr;
    };
    PlayedOrSkipped(EventId::BrakklodCaptureBeam, &Ev008BHeader, 517 + 1717, [&] {
        EXPECT_EQ(HoverPodTask, nullptr);
        EXPECT_EQ(Murko2Task, nullptr);
        EXPECT_EQ(Murko4Task, nullptr);
        EXPECT_EQ(MurkoBitEmitterTask, nullptr);
        for (const EventTaskRef* ref : {&Ev008B.blueGem, &Ev008B.greenGem, &Ev008B.sparklesA, &Ev008B.sparklesB,
                                        &Ev008B.beam, &Ev008B.flash, &Ev008B.closing})
            EXPECT_EQ(ref->get(), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv008BZibexSlot), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv008BTorvySlot), nullptr);
    });
    EXPECT_TRUE(sawPod && sawForm2 && sawForm4);
}

TEST_F(BrakklodInOrlumbraSceneTest, TheDepartureShowsTheFirstFogThenTheClipSettingsPlayedOrSkipped) {
    const int32_t savedClip = Settings.clipLevel;
    Settings.clipLevel = 2; // the least detail, as the options set it
    const OrlumbraLook first = OrlumbraLook::OfRow(0), current = OrlumbraLook::OfRow(2);
    ASSERT_FALSE(first == current) << "the two rows must differ for the test to tell them apart";
    int frame = 0;
    bool firstDuring = true, played = false;
    // While the played run's scene goes on (its first 500 frames).
    during = [&] {
        if (!played && ScenePlays() && ++frame > 2 && frame < 500)
            firstDuring = firstDuring && OrlumbraLook::Now() == first;
    };
    PlayedOrSkipped(EventId::BrakklodFortressRises, &Ev008CHeader, 1245, [&] {
        EXPECT_TRUE(OrlumbraLook::Now() == current);
        ExpectHimAt(kEv008CEndAt, kEv008CEndHeading);
        EXPECT_EQ(HoverPodTask, nullptr);
        EXPECT_EQ(EV_GetModelSlot(kEv008CFortressSlot), nullptr);
        EXPECT_EQ(Ev008C.beam.get(), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv008CZibexSlot), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv008CTorvySlot), nullptr);
        played = true;
    });
    EXPECT_TRUE(firstDuring);
    Settings.clipLevel = savedClip;
}

// The heading the clean-up gives him is the walk's own way: +x and -z.
TEST(BrakklodWondersScene, TheEndHeadingPointsAlongTheWalk) {
    const Vec3 way = Heading(kEv0089EndHeading).Direction();
    const float dx = kEv0089WalkTo.x - kEv0089WalkFrom.x, dz = kEv0089WalkTo.z - kEv0089WalkFrom.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    EXPECT_GT(way.x, 0.0f);
    EXPECT_LT(way.z, 0.0f);
    EXPECT_NEAR(way.x, dx / length, 0.01f);
    EXPECT_NEAR(way.z, dz / length, 0.01f);
}

} // namespace
