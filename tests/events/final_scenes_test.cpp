// The final story's opening scenes: the wreck drawn and taken away, the
// creature's driver pulsing the event body in place, and what each scene's
// clean-up leaves, played or skipped before and after what it makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "bosses/murko/final/perfect_murko.h"
#include "bosses/murko/murko.h"
#include "core/draw/stage_fog.h"
#include "core/level_state.h"
#include "core/flow/game_state.h"
#include "core/settings.h"
#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/objects/effects/slots.h"
#include "events/objects/actors/hover_pod.h"
#include "events/objects/effects/small_props.h"
#include "events/objects/effects/water_effects.h"
#include "events/player_control.h"
#include "platform/sound/music_player.h"
#include "events/scripts/event_index.h"
#include "events/scripts/final/ev00F0.h"
#include "events/scripts/final/ev00F2.h"
#include "events/scripts/final/ev00F3.h"
#include "events/scripts/final/ev00F4.h"
#include "events/scripts/final/ev00F5.h"
#include "events/scripts/final/ev00F6.h"
#include "events/scripts/final/ev00F8.h"
#include "events/scripts/final/ev00F9.h"
#include "events/scripts/final/ev00FA.h"
#include "events/scripts/final/ev00FB.h"
#include "events/scripts/final/ev00FD.h"
#include "events/scripts/final/ev00FE.h"
#include "events/scripts/final/ev00FF.h"
#include "events/scripts/final/final_scene_kit.h"
#include "events/scripts/final/murko_driver.h"
#include "core/load/texture_packs.h"
#include "characters/zibex/zibex.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "events/objects/actors/murko_forms.h"
#include "player/player_slots.h"
#include "support/pack_folder.h"

namespace {

using evtest::PlayerSceneTest;

template <std::size_t N>
void ExpectEnglishInEverySlot(const EventMessageTable<N>& lines, EventId event, int sharedVoices = 0) {
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < N; ++k) EXPECT_STREQ(lines.slots[slot][k], lines.slots[0][k]);
    }
    const auto row = FindEventRow(event);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), static_cast<int>(N) - sharedVoices);
}

TEST(FinalScenes, EachSceneHasALineForEachVoiceOfItsRow) {
    static_assert(Ev00F2Lines.kLines == 4);
    ExpectEnglishInEverySlot(Ev00F2Lines, EventId::FinalGraxolBeforeMurko);
    static_assert(Ev00F3Lines.kLines == 10);
    ExpectEnglishInEverySlot(Ev00F3Lines, EventId::FinalBrakklodTakesTheGems);
    // Zibex's two musings share one voice.
    static_assert(Ev00F4Lines.kLines == 10);
    ExpectEnglishInEverySlot(Ev00F4Lines, EventId::FinalSerapholmIsFalling, 1);
    static_assert(Ev00F5Lines.kLines == 14);
    ExpectEnglishInEverySlot(Ev00F5Lines, EventId::FinalNewsAtTheShrine);
    static_assert(Ev00F6Lines.kLines == 2);
    ExpectEnglishInEverySlot(Ev00F6Lines, EventId::FinalNoDream);
    static_assert(Ev00F8Lines.kLines == 6);
    ExpectEnglishInEverySlot(Ev00F8Lines, EventId::FinalOssraAtTheAltar);
    static_assert(Ev00F9Lines.kLines == 8);
    ExpectEnglishInEverySlot(Ev00F9Lines, EventId::FinalZibexWakes);
    static_assert(Ev00FALines.kLines == 5);
    ExpectEnglishInEverySlot(Ev00FALines, EventId::FinalWreckedAeroplane);
    static_assert(Ev00FBLines.kLines == 6);
    ExpectEnglishInEverySlot(Ev00FBLines, EventId::FinalOssraFound);
    static_assert(Ev00FDLines.kLines == 21);
    ExpectEnglishInEverySlot(Ev00FDLines, EventId::FinalFortressFalls);
    // The friends' four calls have no line.
    static_assert(Ev00FFLines.kLines == 10);
    ExpectEnglishInEverySlot(Ev00FFLines, EventId::FinalGemsReturn, -4);
    static_assert(Ev00FELines.kLines == 8);
    ExpectEnglishInEverySlot(Ev00FELines, EventId::FinalEnding);
    // The past's scene loads no pack: its table ends at once.
    EXPECT_EQ(Ev00F6Header.texPacks[0].list, nullptr);
    const auto wreck = FindEventRow(EventId::FinalWreckOfTheVortalk);
    ASSERT_TRUE(wreck);
    EXPECT_EQ(wreck->VoiceCount(), 0);
}

class FinalSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv00F0();
        BindEv00F2();
        BindEv00F3();
        BindEv00F4();
        BindEv00F5();
        BindEv00F6();
        BindEv00F8();
        BindEv00F9();
        BindEv00FA();
        BindEv00FB();
        BindEv00FD();
        BindEv00FE();
        BindEv00FF();
        baseline = LiveTaskCount();
    }

    // Plays the scene; the skip is pressed on every frame from `skipAt` on
    // (when not 0). `eachPass` runs after every pass with its number.
    int Play(EventId event, const EventHeader* header, int skipAt,
             const std::function<void(int)>& eachPass = nullptr) {
        StartScript(EventNumber(event), header);
        int pass = 0;
        while (EV_IsThreadActive() && pass < 8000) {
            ++pass;
            if (skipAt > 0 && pass >= skipAt) Press(kSkipButton);
            Pass();
            if (eachPass) eachPass(pass);
        }
        Passes(12);
        return pass;
    }

    int baseline = 0;
};

TEST_F(FinalSceneTest, TheWreckIsDrawnInItsSlotUntilTheBlackoutAndGonePlayedOrSkipped) {
    for (int skipAt : {0, 60, 300}) {
        SCOPED_TRACE(skipAt);
        Task* wreck = nullptr;
        bool drawnWithItsList = false;
        const int length = Play(EventId::FinalWreckOfTheVortalk, &Ev00F0Header, skipAt, [&](int) {
            if (Task* t = EV_GetModelSlot(kEv00F0WreckSlot)) {
                wreck = t;
                drawnWithItsList = t->work != nullptr && t->work->position.x == 1226.0f;
            }
        });
        if (skipAt == 0) {
            // 1 + 120 + 60 + 80 + 20 + 1 + 60 frames waited.
            EXPECT_GT(length, 340);
            EXPECT_LT(length, 400);
        }
        EXPECT_NE(wreck, nullptr);
        EXPECT_TRUE(drawnWithItsList);
        EXPECT_EQ(EV_GetModelSlot(kEv00F0WreckSlot), nullptr);
        EXPECT_EQ(Ev00F0.fade.get(), nullptr);
        EXPECT_NE(IsControlEnabled(), 0);
        EXPECT_EQ(LiveTaskCount(), baseline);
    }
}

// Zibex's node 6 and node 5 as his objects hold them: 5 follows 6.
struct ZibexNodesSixAndFive {
    ObjectNode six{}, five{};
    ZibexNodesSixAndFive() {
        six.sibling = &five;
        BindEv00F5Nodes(&six, &five);
    }
    ~ZibexNodesSixAndFive() { BindEv00F5(); }
};

TEST_F(FinalSceneTest, TheShrineSceneGivesZibexNodeFiveBackAndLeavesHimWhereHisRunEnds) {
    // Played; skipped before the swap; skipped while it holds.
    for (int skip : {0, -1, 1}) {
        SCOPED_TRACE(skip);
        ZibexNodesSixAndFive nodes;
        player->work->position = {0.0f, 0.0f, 0.0f};
        int swappedAt = 0;
        bool pressing = false, pod = false, others = false, light = false;
        Play(EventId::FinalNewsAtTheShrine, &Ev00F5Header, 0, [&](int pass) {
            if (EV_IsThreadActive() && ScenePlays() && nodes.six.sibling != &nodes.five && swappedAt == 0)
                swappedAt = pass;
            pod = pod || EV_GetHoverPod() != nullptr;
            light = light || Ev00F5.light.get() != nullptr;
            others = others || (EV_GetPlayer(kEv00F5TorvySlot) != nullptr && EV_GetPlayer(kEv00F5GraxolSlot) != nullptr &&
                                EV_GetPlayer(kEv00F5BrakklodSlot) != nullptr);
            if ((skip < 0 && pass == 100) || (skip > 0 && swappedAt > 0 && pass == swappedAt + 3)) pressing = true;
            if (pressing) Press(kSkipButton);
        });
        EXPECT_EQ(swappedAt > 0, skip >= 0);
        EXPECT_TRUE(pod);
        EXPECT_TRUE(light);
        EXPECT_TRUE(others);
        EXPECT_EQ(nodes.six.sibling, &nodes.five);
        EXPECT_EQ(player->work->position.x, kEv00F5EndX);
        EXPECT_EQ(player->work->position.y, kEv00F5EndY);
        EXPECT_EQ(player->work->position.z, kEv00F5EndZ);
        EXPECT_EQ(player->work->rotation.y, PlayerYaw::FromHeading(Heading(kEv00F5EndAngles[1])).Units());
        for (int32_t slot : {kEv00F5TorvySlot, kEv00F5GraxolSlot, kEv00F5BrakklodSlot})
            EXPECT_EQ(EV_GetPlayer(slot), nullptr) << slot;
        EXPECT_EQ(EV_GetHoverPod(), nullptr);
        EXPECT_EQ(Ev00F5.light.get(), nullptr);
        EXPECT_EQ(Ev00F5.white.get(), nullptr);
        EXPECT_EQ(Ev00F5.black.get(), nullptr);
        EXPECT_NE(IsControlEnabled(), 0);
        EXPECT_EQ(LiveTaskCount(), baseline);
    }
}

TEST(FinalScenes, TheShrinesLightComesDownToItsLowestPointBeforeZibexAndRisesALittle) {
    const ActorPath& path = Ev00F5LightPath;
    ASSERT_EQ(path.count, 123);
    const ActorPathPoint& first = path.points[0];
    const ActorPathPoint& low = path.points[55];
    const ActorPathPoint& last = path.points[122];
    EXPECT_FLOAT_EQ(first.x, -41.694f);
    EXPECT_FLOAT_EQ(first.y, -247.3f);
    EXPECT_FLOAT_EQ(first.z, 2621.178f);
    EXPECT_EQ(first.angleY, -34);
    EXPECT_FLOAT_EQ(low.x, -45.686f);
    EXPECT_FLOAT_EQ(low.y, -260.297f);
    EXPECT_FLOAT_EQ(last.x, -46.843f);
    EXPECT_FLOAT_EQ(last.y, -257.3f);
    EXPECT_FLOAT_EQ(last.z, 2630.551f);
    EXPECT_EQ(last.angleY, 54);
    for (int k = 0; k < path.count; ++k) EXPECT_GE(path.points[k].y, low.y) << k;
    // No jump between neighbours: a step of at most a unit.
    for (int k = 1; k < path.count; ++k) {
        const ActorPathPoint& a = path.points[k - 1];
        const ActorPathPoint& b = path.points[k];
        EXPECT_LT(std::hypot(b.x - a.x, b.y - a.y, b.z - a.z), 1.0f) << k;
    }
}

bool SameFog(const StageFog& a, const PerfectMurkoActRow& row) {
    return a.nearZ == row.fogNear && a.farZ == row.fogFar && a.color == row.fogColour;
}

// The stage's table holds one fog for all three clip rows of an act, so the
// rows cannot be told apart here: what is seen is that the scene puts the
// stage's fog in force from its first pass and the clean-up leaves it so.
TEST_F(FinalSceneTest, TheFortressSceneHoldsTheStagesFogAtClipLevelTwo) {
    const int32_t saved = Settings.clipLevel;
    Settings.clipLevel = 2;
    const int act = CurrentAct > 0 ? 1 : 0;
    CurrentStageFog = StageFog{};
    int rowZeroPasses = 0, otherPasses = 0;
    Play(EventId::FinalFortressFalls, &Ev00FDHeader, 0, [&](int) {
        if (!EV_IsThreadActive() || !ScenePlays()) return;
        (SameFog(CurrentStageFog, PerfectMurkoActRows[act][0]) ? rowZeroPasses : otherPasses) += 1;
    });
    EXPECT_GT(rowZeroPasses, 4000);
    EXPECT_EQ(otherPasses, 0);
    EXPECT_TRUE(SameFog(CurrentStageFog, PerfectMurkoActRows[act][2]));
    Settings.clipLevel = saved;
}

TEST_F(FinalSceneTest, TheBoltWaitsForTheFortressToBeHitThenRunsItsTwoHundredFrames) {
    int hitAt = 0, runAt = 0, doneAt = 0;
    Play(EventId::FinalFortressFalls, &Ev00FDHeader, 0, [&](int pass) {
        if (hitAt == 0 && SpriteSlotsA[kEv00FDFirstHitSprite] != nullptr) hitAt = pass;
        const Task* bolt = Ev00FD.bolt;
        if (bolt == nullptr) return;
        if (runAt == 0 && bolt->work->mode == BoltMode::Running) runAt = pass;
        if (doneAt == 0 && bolt->work->mode == BoltMode::Done) doneAt = pass;
    });
    ASSERT_GT(hitAt, 0);
    EXPECT_GT(runAt, hitAt);
    // Started by the scene within a pass, it runs its frames by itself.
    EXPECT_NEAR(doneAt - runAt, kEv00FDBoltFrames, 1);
    EXPECT_EQ(Ev00FD.bolt.get(), nullptr);
}

TEST_F(FinalSceneTest, OssrasLightComesDownHerPathInTheWorldWhereverItIsMade) {
    // Zibex stands where the scene puts him, and elsewhere: the path is the
    // same in the world.
    const Vec3 first = {OssraLightPath.points[0].x, OssraLightPath.points[0].y, OssraLightPath.points[0].z};
    Vec3 seen{};
    bool found = false;
    Play(EventId::FinalFortressFalls, &Ev00FDHeader, 0, [&](int) {
        const Task* light = Ev00FD.light;
        if (found || light == nullptr) return;
        found = true;
        seen = light->work->position;
    });
    ASSERT_TRUE(found);
    const Vec3 made = {kEv00FDAtX + 4.0f, kEv00FDAtY + 9.0f, kEv00FDAtZ - 200.0f};
    EXPECT_LT(std::hypot(seen.x - first.x, seen.y - first.y, seen.z - first.z), 2.0f);
    EXPECT_GT(std::hypot(seen.x - made.x, seen.y - made.y, seen.z - made.z), 100.0f);
}

TEST_F(FinalSceneTest, TheFortressSceneSkippedAnywhereFreesAllAndLeavesZibexOnHisSpot) {
    // Skipped at once, as the fortress is hit, while the ring turns; played.
    for (int skip : {1, -1, -2, 0}) {
        SCOPED_TRACE(skip);
        bool pressing = skip == 1;
        bool ossra = false;
        Play(EventId::FinalFortressFalls, &Ev00FDHeader, 0, [&](int) {
            ossra = ossra || EV_GetPlayer(kEv00FDOssraSlot) != nullptr;
            if (skip == -1 && SpriteSlotsA[kEv00FDLastHitSprite] != nullptr) pressing = true;
            if (skip == -2 && GemRingTask != nullptr) pressing = true;
            if (pressing) Press(kSkipButton);
        });
        EXPECT_EQ(ossra, skip == 0 || skip == -2);
        for (const EventTaskRef& gem : Ev00FD.gems) EXPECT_EQ(gem.get(), nullptr);
        for (int16_t slot = kEv00FDFirstHitSprite; slot <= kEv00FDFlareSprite; ++slot)
            EXPECT_EQ(SpriteSlotsA[slot], nullptr) << slot;
        EXPECT_EQ(GemRingTask, nullptr);
        EXPECT_EQ(Ev00FD.bolt.get(), nullptr);
        EXPECT_EQ(Ev00FD.light.get(), nullptr);
        EXPECT_EQ(Ev00FD.fade.get(), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv00FDOssraSlot), nullptr);
        EXPECT_EQ(EV_GetHoverPod(), nullptr);
        EXPECT_EQ(EV_GetModelSlot(kEv00FDFortressSlot), nullptr);
        EXPECT_EQ(player->work->position.x, kEv00FDAtX);
        EXPECT_EQ(player->work->position.z, kEv00FDAtZ);
        EXPECT_EQ(player->work->rotation.y, PlayerYaw::FromHeading(Heading(kEv00FDHeading)).Units());
        EXPECT_NE(IsControlEnabled(), 0);
        EXPECT_EQ(LiveTaskCount(), baseline);
    }
}

TEST_F(FinalSceneTest, TheGemsReturnGivesTheVoicesBackAndLeavesZibexAtTheTopOfHisRise) {
    // Played; skipped while the friends' calls have the voices raised;
    // skipped at once.
    for (int skip : {0, -1, 1}) {
        SCOPED_TRACE(skip);
        // Raised by the calls to full volume, then given back.
        VoiceVolume = -300;
        bool pressing = skip == 1, adjusted = false;
        Play(EventId::FinalGemsReturn, &Ev00FFHeader, 0, [&](int) {
            if (Ev00FF.voicesAdjusted && EV_IsThreadActive()) {
                adjusted = true;
                EXPECT_EQ(VoiceVolume, 0);
                if (skip < 0) pressing = true;
            }
            if (pressing) Press(kSkipButton);
        });
        EXPECT_EQ(adjusted, skip <= 0);
        EXPECT_EQ(VoiceVolume, -300);
        EXPECT_EQ(player->work->position.x, kEv00FFTopX);
        EXPECT_EQ(player->work->position.z, kEv00FFTopZ);
        EXPECT_EQ(player->work->rotation.y, PlayerYaw::FromHeading(Heading(kEv00FFTopHeading)).Units());
        for (int32_t slot : {kEv00FFRynSlot, kEv00FFTorvySlot, kEv00FFBrakklodSlot, kEv00FFGubSlot})
            EXPECT_EQ(EV_GetPlayer(slot), nullptr) << slot;
        for (const EventTaskRef& gem : Ev00FF.gems) EXPECT_EQ(gem.get(), nullptr);
        EXPECT_EQ(Ev00FF.bird.get(), nullptr);
        EXPECT_EQ(Ev00FF.paleFade.get(), nullptr);
        EXPECT_NE(IsControlEnabled(), 0);
        EXPECT_EQ(LiveTaskCount(), baseline);
    }
    VoiceVolume = 0;
}

TEST_F(FinalSceneTest, TheFifthGemIsFirstShownWhenItFliesToZibex) {
    int firstShown = 0, othersShown = 0;
    Vec3 at{}, zibex{};
    Play(EventId::FinalGemsReturn, &Ev00FFHeader, 0, [&](int pass) {
        const Task* fifth = Ev00FF.gems[4];
        const Task* third = Ev00FF.gems[2];
        if (othersShown == 0 && third && third->work->control && third->work->control->motionQueue) othersShown = pass;
        if (firstShown || !fifth || !fifth->work->control || !fifth->work->control->motionQueue) return;
        firstShown = pass;
        at = fifth->work->position;
        zibex = player->work->position;
    });
    ASSERT_GT(othersShown, 0);
    EXPECT_GT(firstShown, othersShown);
    EXPECT_NEAR(at.x, zibex.x, 0.01f);
    EXPECT_NEAR(at.y, zibex.y + 5.3f, 0.01f);
    EXPECT_NEAR(at.z, zibex.z + 0.2f, 0.01f);
}

// The driver's record and its body's place, yaw and scale after a pass.
struct DriverSeen {
    MurkoDriver driver{};
    uint8_t alpha = 0;
    Vec3 bodyAt{};
    int32_t bodyYaw = -1;
    Vec3 bodyScale{};
};

TEST_F(FinalSceneTest, TheCreaturePulsesInPlaceWithItsBodyFollowingTheDriver) {
    std::vector<DriverSeen> seen;
    Play(EventId::FinalGraxolBeforeMurko, &Ev00F2Header, 0, [&](int) {
        Task* t = Ev00F2.driver;
        const MurkoDriver* w = Ev002BlobOf(t);
        if (w == nullptr) return;
        DriverSeen s{*w, w->block->alpha};
        if (Task* body = w->block->body; body != nullptr && body->work != nullptr) {
            s.bodyAt = body->work->position;
            s.bodyYaw = body->work->rotation.y;
            if (const MurkoBodyWork* bw = MurkoBodyWorkOf(body)) s.bodyScale = bw->bodyScale;
        }
        seen.push_back(s);
    });
    ASSERT_GT(seen.size(), 600u);
    // The first pass installs the exec; the tenth pass of the exec after it
    // is at phase 60: (1 + cos 60 / 8, 1 + cos 60 / 8, 1 + sin 60 / 8).
    EXPECT_EQ(seen[0].driver.phase, 0.0f);
    EXPECT_FLOAT_EQ(seen[0].driver.scale.x, 0.8f);
    const DriverSeen& tenth = seen[10];
    EXPECT_EQ(tenth.driver.phase, 60.0f);
    EXPECT_NEAR(tenth.driver.scale.x, 1.0625f, 1e-4f);
    EXPECT_NEAR(tenth.driver.scale.y, 1.0625f, 1e-4f);
    EXPECT_NEAR(tenth.driver.scale.z, 1.10825f, 1e-4f);
    for (const DriverSeen& s : seen) {
        // In place, pulsing, whole, and the body where the driver is.
        EXPECT_EQ(s.driver.state, Ev002BlobState::Wobble);
        EXPECT_EQ(s.driver.position.x, kEv00F2CreatureX);
        EXPECT_EQ(s.driver.position.z, kEv00F2CreatureZ);
        EXPECT_EQ(s.alpha, 153);
    }
    // The body is made at the origin: its first move to the driver turns it
    // one step toward that way; standing there after, it turns back to 0.
    EXPECT_EQ(seen[1].bodyYaw, 0x10000 - 910);
    for (std::size_t k = 1; k < seen.size(); ++k) {
        const DriverSeen& s = seen[k];
        EXPECT_EQ(s.bodyAt.x, kEv00F2CreatureX);
        EXPECT_EQ(s.bodyAt.y, kEv00F2CreatureY);
        EXPECT_EQ(s.bodyAt.z, kEv00F2CreatureZ);
        if (k >= 2) EXPECT_EQ(s.bodyYaw, 0) << k;
        EXPECT_EQ(s.bodyScale.x, s.driver.scale.x) << k;
        EXPECT_EQ(s.bodyScale.z, s.driver.scale.z) << k;
    }
    EXPECT_EQ(Ev00F2.driver.get(), nullptr);
    EXPECT_EQ(LiveTaskCount(), baseline);
}

TEST_F(FinalSceneTest, GraxolsScenePlayedOrSkippedBeforeOrAfterTheCreatureLeavesNothing) {
    for (int skipAt : {1, 2, 200, 700}) {
        SCOPED_TRACE(skipAt);
        bool madeBeforeTheSkip = false;
        Play(EventId::FinalGraxolBeforeMurko, &Ev00F2Header, skipAt, [&](int pass) {
            if (pass < skipAt && Ev00F2.driver.get() != nullptr) madeBeforeTheSkip = true;
        });
        EXPECT_EQ(madeBeforeTheSkip, skipAt > 10);
        EXPECT_EQ(Ev00F2.driver.get(), nullptr);
        EXPECT_EQ(Ev00F2.fade.get(), nullptr);
        EXPECT_EQ(EV_GetHoverPod(), nullptr);
        EXPECT_NE(IsControlEnabled(), 0);
        EXPECT_EQ(LiveTaskCount(), baseline);
    }
}

TEST_F(FinalSceneTest, BrakklodsSceneWritesItsFlagPlayedOrSkippedAndFreesWhatItMade) {
    // Skipped before the flag is written, just after it, before the
    // creature is made and after it, and played.
    for (int skipAt : {1, 4, 60, 0}) {
        SCOPED_TRACE(skipAt);
        EventFlags[kEv00F3Flag] = 0;
        int gemsSeen = 0;
        bool creature = false;
        Play(EventId::FinalBrakklodTakesTheGems, &Ev00F3Header, skipAt, [&](int) {
            int gems = 0;
            for (int k = 0; k < kEv00F3GemSlots; ++k) gems += EV_GetModelSlot(k) != nullptr;
            gemsSeen = std::max(gemsSeen, gems);
            creature = creature || Ev00F3.driver.get() != nullptr;
        });
        EXPECT_EQ(EventFlags[kEv00F3Flag], kEv00F3FlagValue);
        if (skipAt == 0) {
            EXPECT_EQ(gemsSeen, kEv00F3GemSlots);
            EXPECT_TRUE(creature);
        }
        for (int k = 0; k < kEv00F3GemSlots; ++k) EXPECT_EQ(EV_GetModelSlot(k), nullptr);
        EXPECT_EQ(Ev00F3.driver.get(), nullptr);
        EXPECT_EQ(Ev00F3.fade.get(), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv00F3BrakklodSlot), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv00F3GraxolSlot), nullptr);
        EXPECT_EQ(EV_GetHoverPod(), nullptr);
        EXPECT_NE(IsControlEnabled(), 0);
        EXPECT_EQ(LiveTaskCount(), baseline);
    }
}

TEST_F(FinalSceneTest, TorvysNewsLeavesZibexOnHisSpotWithoutTorvyOrTheFloorPlayedOrSkipped) {
    for (int skipAt : {10, 400, 0}) {
        SCOPED_TRACE(skipAt);
        bool torvy = false, floor = false;
        const int length = Play(EventId::FinalSerapholmIsFalling, &Ev00F4Header, skipAt, [&](int) {
            torvy = torvy || EV_GetPlayer(kEv00F4TorvySlot) != nullptr;
            floor = floor || Ev00F4.floor.get() != nullptr;
        });
        if (skipAt == 0) EXPECT_GT(length, 900);
        EXPECT_TRUE(torvy);
        EXPECT_TRUE(floor);
        EXPECT_EQ(player->work->position.x, kEv00F4AtX);
        EXPECT_EQ(player->work->position.z, kEv00F4AtZ);
        EXPECT_EQ(EV_GetPlayer(kEv00F4TorvySlot), nullptr);
        EXPECT_EQ(Ev00F4.floor.get(), nullptr);
        EXPECT_NE(IsControlEnabled(), 0);
        EXPECT_EQ(LiveTaskCount(), baseline);
    }
}

TEST_F(FinalSceneTest, PlayedOrSkippedZibexEndsInThePastWhereHeWokeAndTheWhiteIsGone) {
    for (int skipAt : {1, 20, 150, 0}) {
        SCOPED_TRACE(skipAt);
        player->work->position = {0.0f, 0.0f, 0.0f};
        player->work->rotation = {0, 0, 0};
        bool white = false;
        Play(EventId::FinalNoDream, &Ev00F6Header, skipAt,
             [&](int) { white = white || Ev00F6.white.get() != nullptr; });
        EXPECT_TRUE(white);
        EXPECT_EQ(Ev00F6.white.get(), nullptr);
        EXPECT_EQ(player->work->position.x, kEv00F6AtX);
        EXPECT_EQ(player->work->position.y, kEv00F6AtY);
        EXPECT_EQ(player->work->position.z, kEv00F6AtZ);
        EXPECT_EQ(player->work->rotation.x, kEv00F6Angles[0]);
        EXPECT_EQ(player->work->rotation.z, kEv00F6Angles[2]);
        EXPECT_NE(IsControlEnabled(), 0);
        EXPECT_EQ(LiveTaskCount(), baseline);
    }
}

TEST_F(FinalSceneTest, OssraRunsOffAndZibexEndsWhereTheSceneLeftHimPlayedOrSkipped) {
    for (int skipAt : {1, 200, 0}) {
        SCOPED_TRACE(skipAt);
        player->work->position = {0.0f, 0.0f, 0.0f};
        bool ossra = false;
        Play(EventId::FinalOssraFound, &Ev00FBHeader, skipAt,
             [&](int) { ossra = ossra || EV_GetPlayer(kEv00FBOssraSlot) != nullptr; });
        EXPECT_EQ(ossra, skipAt != 1);
        EXPECT_EQ(player->work->position.x, kEv00FBEndX);
        EXPECT_EQ(player->work->position.y, kEv00FBEndY);
        EXPECT_EQ(player->work->position.z, kEv00FBEndZ);
        EXPECT_EQ(EV_GetPlayer(kEv00FBOssraSlot), nullptr);
        EXPECT_NE(IsControlEnabled(), 0);
        EXPECT_EQ(LiveTaskCount(), baseline);
    }
}

TEST_F(FinalSceneTest, TheAltarsGlowsPiecesAndVeilAreGonePlayedOrSkippedWhileTheyShow) {
    // Played, and skipped while the pieces rise and the glows grow.
    for (int skipAt : {0, -1}) {
        SCOPED_TRACE(skipAt);
        int skipFrom = 0;
        bool glows = false, veil = false;
        Play(EventId::FinalOssraAtTheAltar, &Ev00F8Header, 0, [&](int pass) {
            const bool glowing = SpriteSlotsB[kEv00F8GlowA] != nullptr && SpriteSlotsB[kEv00F8GlowB] != nullptr;
            glows = glows || glowing;
            veil = veil || Ev00F8.fade.get() != nullptr;
            if (skipAt < 0 && glowing && MurkoBitEmitterTask != nullptr && skipFrom == 0) skipFrom = pass;
            if (skipFrom > 0) Press(kSkipButton);
        });
        EXPECT_TRUE(glows);
        EXPECT_EQ(veil, skipAt == 0);
        if (skipAt < 0) EXPECT_GT(skipFrom, 0);
        EXPECT_EQ(SpriteSlotsB[kEv00F8GlowA], nullptr);
        EXPECT_EQ(SpriteSlotsB[kEv00F8GlowB], nullptr);
        EXPECT_EQ(MurkoBitEmitterTask, nullptr);
        EXPECT_EQ(Ev00F8.fade.get(), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv00F8OssraSlot), nullptr);
        EXPECT_NE(IsControlEnabled(), 0);
        EXPECT_EQ(LiveTaskCount(), baseline);
    }
}

// How far a player's facing is from the way to `to`, in degrees.
double DegreesOffTheWayTo(const TaskWork* from, const Vec3& to) {
    const Heading facing = Heading::FromPlayerYaw(PlayerYaw(from->rotation.y));
    const Heading way = Heading::FromDirection(to.x - from->position.x, to.z - from->position.z);
    return std::abs(TurnBetween(facing, way)) * 360.0 / 65536.0;
}

TEST_F(FinalSceneTest, TorvyAndZibexFaceEachOtherAsHeWakes) {
    bool looked = false;
    Play(EventId::FinalZibexWakes, &Ev00F9Header, 0, [&](int pass) {
        Task* torvy = EV_GetPlayer(kEv00F9TorvySlot);
        if (looked || pass < 3 || torvy == nullptr) return;
        looked = true;
        EXPECT_LE(DegreesOffTheWayTo(player->work, torvy->work->position), 12.0);
        EXPECT_LE(DegreesOffTheWayTo(torvy->work, player->work->position), 12.0);
        // And neither faces away: the check is not met by any facing.
        EXPECT_GT(DegreesOffTheWayTo(player->work, {2.0f * player->work->position.x - torvy->work->position.x, 0.0f,
                                                    2.0f * player->work->position.z - torvy->work->position.z}),
                  150.0);
    });
    EXPECT_TRUE(looked);
    EXPECT_EQ(player->work->position.x, kEv00F9ZibexX);
    EXPECT_EQ(player->work->position.z, kEv00F9ZibexZ);
    EXPECT_EQ(Ev00F9.white.get(), nullptr);
    EXPECT_EQ(Ev00F9.flash.get(), nullptr);
    EXPECT_EQ(EV_GetPlayer(kEv00F9TorvySlot), nullptr);
    EXPECT_EQ(LiveTaskCount(), baseline);
}

// The wreck's top-level parts as it would draw them now.
int WreckParts() {
    const ObjectNode* root = CrashedPlaneModel();
    int n = 0;
    for (const ObjectNode* part = root ? root->child : nullptr; part != nullptr; part = part->sibling) ++n;
    return n;
}

TEST_F(FinalSceneTest, TheWreckLosesItsHoldWhenTheGemIsFoundGoneAndIsWholeAfterward) {
    ASSERT_EQ(WreckParts(), 3);
    // Played; skipped before the gem is found gone; skipped after.
    for (int skip : {0, -1, 1}) {
        SCOPED_TRACE(skip);
        int most = 3, least = 3, cutAt = 0;
        bool pressing = false;
        Play(EventId::FinalWreckedAeroplane, &Ev00FAHeader, 0, [&](int pass) {
            const int parts = EV_IsThreadActive() && ScenePlays() ? WreckParts() : 3;
            most = std::max(most, parts);
            least = std::min(least, parts);
            if (parts == 2 && cutAt == 0) cutAt = pass;
            if ((skip < 0 && pass == 400) || (skip > 0 && cutAt > 0 && pass == cutAt + 5)) pressing = true;
            if (pressing) Press(kSkipButton);
        });
        EXPECT_EQ(most, 3);
        EXPECT_EQ(least, skip < 0 ? 3 : 2);
        EXPECT_EQ(WreckParts(), 3);
        EXPECT_EQ(Ev00FA.planeCut, false);
        EXPECT_EQ(EV_GetModelSlot(kEv00FAWreckSlot), nullptr);
        EXPECT_EQ(player->work->position.x, kEv00FAEndX);
        EXPECT_EQ(player->work->position.z, kEv00FAEndZ);
        EXPECT_EQ(EV_GetPlayer(kEv00FATorvySlot), nullptr);
        EXPECT_EQ(Ev00FA.fade.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
    }
}


// A scene's pack table ends at its first entry without a list, so every pack
// it names before its end must come with one: else the packs after it never
// load and the scene draws without them.
TEST_F(FinalSceneTest, EveryPackASceneNamesLoadsWithTheScene) {
    const std::pair<const char*, const EventHeader*> scenes[] = {
        {"0F0", &Ev00F0Header}, {"0F2", &Ev00F2Header}, {"0F3", &Ev00F3Header}, {"0F4", &Ev00F4Header},
        {"0F5", &Ev00F5Header}, {"0F6", &Ev00F6Header}, {"0F8", &Ev00F8Header}, {"0F9", &Ev00F9Header},
        {"0FA", &Ev00FAHeader}, {"0FB", &Ev00FBHeader}, {"0FD", &Ev00FDHeader}, {"0FE", &Ev00FEHeader},
        {"0FF", &Ev00FFHeader}};
    for (const auto& [number, header] : scenes) {
        SCOPED_TRACE(number);
        PackFolder packs;
        std::vector<TexList*> named;
        for (const TexPackTableEntry* e = header->texPacks; e->packName != nullptr; ++e) {
            EXPECT_NE(e->list, nullptr) << e->packName;
            packs.WritePack(e->packName, 2);
            named.push_back(e->list);
        }
        EV_LoadPvm(header->texPacks);
        for (TexList* list : named) {
            if (list != nullptr) EXPECT_EQ(IsTexlistNotLoaded(list), 0);
        }
        for (TexList* list : named) ReleaseTexlistSafe(list);
    }
}

TEST(FinalScenes, TheLeapHoldsTheJumpButtonTwiceForEightFrames) {
    ASSERT_EQ(Ev00FELeap.count, 61u);
    for (uint32_t f = 0; f < Ev00FELeap.count; ++f) {
        const PadInputRecord& step = Ev00FELeap.records[f];
        const bool held = f < 8 || (f >= 16 && f < 24);
        EXPECT_EQ(step.buttons, held ? 0x04 : 0x00) << f;
        EXPECT_EQ(step.direction, 0) << f;
        EXPECT_EQ(step.strength, 0) << f;
    }
}

// Zibex's player work for the ending's tests: the scene takes his super
// form's bit from it.
struct ZibexWorkInSlot0 {
    PlayerWork zibex{};
    PlayerWork* saved = PlayerWorks[0];
    ZibexWorkInSlot0() { PlayerWorks[0] = &zibex; }
    ~ZibexWorkInSlot0() { PlayerWorks[0] = saved; }
};

// What the ending leaves, played or skipped: Zibex out of his super form
// on his end spot, facing 0, with the controls; nothing of the scene left.
void ExpectTheEndingsEnd(const Task* player, int liveTasks, int baseline) {
    EXPECT_EQ(player->work->position.x, kEv00FEEndX);
    EXPECT_EQ(player->work->position.y, kEv00FEEndY);
    EXPECT_EQ(player->work->position.z, kEv00FEEndZ);
    EXPECT_EQ(player->work->rotation.y, PlayerYaw::FromHeading(Heading(0)).Units());
    EXPECT_EQ(PlayerWorks[0]->upgradeBits & kUpgradeSuper, 0);
    for (int32_t slot : {kEv00FEOssraSlot, kEv00FETorvySlot, kEv00FEBrakklodSlot, kEv00FERynSlot, kEv00FEGubSlot})
        EXPECT_EQ(EV_GetPlayer(slot), nullptr) << slot;
    EXPECT_EQ(EV_GetMurko0(), nullptr);
    EXPECT_EQ(EV_GetHoverPod(), nullptr);
    for (const EventTaskRef& m : Ev00FE.mopi) EXPECT_EQ(m.get(), nullptr);
    for (const EventTaskRef* f : {&Ev00FE.openingFade, &Ev00FE.whiteFade, &Ev00FE.closingFade, &Ev00FE.bird,
                                  &Ev00FE.zibexFloor, &Ev00FE.zibexFarFloor, &Ev00FE.ossraFloor})
        EXPECT_EQ(f->get(), nullptr);
    EXPECT_NE(IsControlEnabled(), 0);
    EXPECT_EQ(liveTasks, baseline);
}

// What one played ending shows: the pod's stop, the leap's presses and the
// Mopi's places.
struct EndingSeen {
    int podStoppedAt = 0, podFreedAt = 0, podFlightFrames = 0, podFlown = -1;
    Vec3 podAt{};
    std::vector<int> jumpPresses;
    int pressesWithControlsOff = 0;
    std::vector<Vec3> mopiGathered, mopiLast = std::vector<Vec3>(kEv00FEMopi);

    void Watch(int pass) {
        WatchThePod(pass);
        if ((PlayerPads[0].pressed & ButtonRoleMasks[ButtonRole::Jump]) != 0) {
            jumpPresses.push_back(pass);
            if (IsControlEnabled() == 0) ++pressesWithControlsOff;
        }
        WatchTheMopi();
    }
    void WatchThePod(int pass) {
        Task* pod = EV_GetHoverPod();
        if (pod == nullptr) {
            if (podStoppedAt > 0 && podFreedAt == 0) podFreedAt = pass;
            return;
        }
        const auto* r = static_cast<const HoverPodRecord*>(pod->work->objectPtr);
        if (podStoppedAt > 0 || pod->work->mode != HoverPodMode::Still) return;
        podStoppedAt = pass;
        podFlightFrames = r->frames;
        podFlown = r->counter;
        podAt = pod->work->position;
    }
    // The Mopi have gathered once the first stands by the creature.
    void WatchTheMopi() {
        for (int m = 0; m < kEv00FEMopi; ++m) {
            if (const Task* t = Ev00FE.mopi[m]) mopiLast[static_cast<std::size_t>(m)] = t->work->position;
        }
        const Task* first = Ev00FE.mopi[0];
        if (!mopiGathered.empty() || !first || first->work->position.z < -900.0f || first->work->position.x > 735.0f)
            return;
        for (int m = 0; m < kEv00FEMopi; ++m) mopiGathered.push_back(Ev00FE.mopi[m].get()->work->position);
    }
};

TEST_F(FinalSceneTest, TheEndingPlayedThroughStopsThePodLeapsAndLeavesZibexOutOfHisSuperForm) {
    ZibexWorkInSlot0 work;
    work.zibex.upgradeBits = kUpgradeSuper | 0x01;
    EndingSeen seen;
    Play(EventId::FinalEnding, &Ev00FEHeader, 0, [&](int pass) { seen.Watch(pass); });
    ExpectTheEndingsEnd(player, LiveTaskCount(), baseline);
    // Only the super form's bit is taken.
    EXPECT_EQ(work.zibex.upgradeBits, 0x01);

    // The pod stops 61 of its flight's 300 even steps from above its start,
    // and is freed 10 frames later.
    ASSERT_GT(seen.podStoppedAt, 0);
    EXPECT_EQ(seen.podFlightFrames, kEv00FEPodFlightFrames);
    EXPECT_EQ(seen.podFlown, 61);
    const Vec3 from = kEv00FEPodFlightFrom, to = kEv00FEPodFlightTo;
    EXPECT_NEAR(seen.podAt.x, from.x + (to.x - from.x) * 61.0f / 300.0f, 0.05f);
    EXPECT_NEAR(seen.podAt.z, from.z + (to.z - from.z) * 61.0f / 300.0f, 0.05f);
    EXPECT_EQ(seen.podFreedAt - seen.podStoppedAt, 10);

    // The leap's held jump is pressed on the script's frames 0 and 16 only,
    // with the real controllers off.
    ASSERT_EQ(seen.jumpPresses.size(), 2u);
    EXPECT_EQ(seen.jumpPresses[1] - seen.jumpPresses[0], 16);
    EXPECT_EQ(seen.pressesWithControlsOff, 2);

    // The Mopi gather where beat 8 puts them; only Mopi 1, 6 and 7 move
    // again (by Ossra as she comes down).
    const auto& gathered = seen.mopiGathered;
    const auto& last = seen.mopiLast;
    ASSERT_EQ(gathered.size(), 7u);
    EXPECT_FLOAT_EQ(gathered[1].x, 736.0f);
    EXPECT_FLOAT_EQ(gathered[1].z, -838.0f);
    EXPECT_FLOAT_EQ(gathered[4].x, 716.0f);
    EXPECT_FLOAT_EQ(gathered[4].z, -848.5f);
    for (std::size_t m : {1u, 2u, 3u, 4u}) {
        EXPECT_EQ(last[m].x, gathered[m].x) << m;
        EXPECT_EQ(last[m].z, gathered[m].z) << m;
    }
    EXPECT_FLOAT_EQ(last[0].x, 722.0f);
    EXPECT_FLOAT_EQ(last[0].z, -835.0f);
    EXPECT_FLOAT_EQ(last[5].x, 720.0f);
    EXPECT_FLOAT_EQ(last[5].z, -858.0f);
    EXPECT_FLOAT_EQ(last[6].x, 731.0f);
    EXPECT_FLOAT_EQ(last[6].z, -837.0f);
}

TEST_F(FinalSceneTest, TheEndingSkippedLeavesZibexOutOfHisSuperFormOnHisEndSpot) {
    ZibexWorkInSlot0 work;
    // Skipped while the black lifts (the opening fade still held), and while
    // the pod flies off.
    for (int skip : {1, 2}) {
        SCOPED_TRACE(skip);
        work.zibex.upgradeBits = kUpgradeSuper;
        player->work->position = {0.0f, 0.0f, 0.0f};
        bool pressing = false, fadeHeld = false, podFlying = false;
        Play(EventId::FinalEnding, &Ev00FEHeader, 0, [&](int pass) {
            if (!EV_IsThreadActive()) return;
            if (skip == 1 && pass >= 100 && Ev00FE.openingFade.get() != nullptr) fadeHeld = pressing = true;
            if (skip == 2 && EV_GetHoverPod() != nullptr && EV_GetHoverPod()->work->position.y > 400.0f)
                podFlying = pressing = true;
            if (pressing) Press(kSkipButton);
        });
        EXPECT_EQ(fadeHeld, skip == 1);
        EXPECT_EQ(podFlying, skip == 2);
        EXPECT_EQ(work.zibex.upgradeBits, 0);
        ExpectTheEndingsEnd(player, LiveTaskCount(), baseline);
    }
}

} // namespace
