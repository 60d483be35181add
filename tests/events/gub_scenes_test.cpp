// Gub's scenes: their lines and voices, and what each leaves behind played
// to its end or skipped at the first waited frame a skip is taken and after
// the beats that free a prop of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bosses/common/boss_actions.h"
#include "core/flow/game_state.h"
#include "core/flow/region.h"
#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/event_camera.h"
#include "events/event_tables.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/actors/hover_pod.h"
#include "events/objects/actors/murko_forms.h"
#include "events/objects/actors/shape_frog.h"
#include "core/load/texture_packs.h"
#include "events/event_runtime.h"
#include "events/objects/effects/effect_models.h"
#include "events/objects/effects/screen_effects.h"
#include "events/objects/effects/water_effects.h"
#include "events/objects/effects/slots.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/gub/ev00D0.h"
#include "events/scripts/gub/ev00D1.h"
#include "events/scripts/gub/ev00D2.h"
#include "events/scripts/gub/ev00D3.h"
#include "events/scripts/gub/ev00D4.h"
#include "events/scripts/gub/ev00D8.h"
#include "events/scripts/gub/ev00D9.h"
#include "events/scripts/gub/ev00DA.h"
#include "events/scripts/gub/ev00DB.h"
#include "events/scripts/gub/ev00DC.h"
#include "events/scripts/gub/ev00DD.h"
#include "events/scripts/gub/ev00DE.h"
#include "events/scripts/gub/ev00DF.h"
#include "events/scripts/gub/ev00E0.h"
#include "events/scripts/gub/ev00E1.h"
#include "events/scripts/gub/ev00E2.h"
#include "events/scripts/gub/ev00E3.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "fields/vellgrove/traffic.h"
#include "platform/kv/polygon_buffers.h"
#include "support/pack_folder.h"

namespace {

using evtest::PlayerSceneTest;

template <std::size_t N>
void ExpectEnglishInEverySlot(const EventMessageTable<N>& lines, EventId event, int unspokenVoices = 0) {
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < N; ++k)
            EXPECT_STREQ(lines.slots[slot][k], lines.slots[0][k]);
    }
    const auto row = FindEventRow(event);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), static_cast<int>(N) + unspokenVoices);
}

TEST(GubScenes, EachSceneHasOneLineAVoiceInEverySlot) {
    static_assert(Ev00D0Lines.kLines == 8);
    ExpectEnglishInEverySlot(Ev00D0Lines, EventId::GubOpening);
    ExpectEnglishInEverySlot(Ev00D1Lines, EventId::GubCallsForHisFrog);
    ExpectEnglishInEverySlot(Ev00D2Lines, EventId::GubFindsTheFrog);
    ExpectEnglishInEverySlot(Ev00D3Lines, EventId::FrogLeapsFreeOfTorvy);
    ExpectEnglishInEverySlot(Ev00D4Lines, EventId::Q702CarriesTheFrogOff);
    EXPECT_EQ(Ev00D4RobotComes.count, 73u);
    EXPECT_EQ(Ev00D4RobotGoes.count, 143u);
    EXPECT_EQ(Ev00D4GubFollows.count, 209u);
    // Stick only: no button of the recordings.
    for (const PadInputList* list : {&Ev00D4RobotComes, &Ev00D4RobotGoes, &Ev00D4GubFollows}) {
        for (uint32_t i = 0; i < list->count; ++i)
            EXPECT_EQ(list->records[i].buttons, 0) << i;
    }
    // Gub sniffs about to a voice of its own, without a line.
    ExpectEnglishInEverySlot(Ev00D8Lines, EventId::GubSmellsHisFrog, 1);
    ExpectEnglishInEverySlot(Ev00D9Lines, EventId::GubSeesHisFrogRising);
    ExpectEnglishInEverySlot(Ev00DALines, EventId::GubHasHisFrogAgain);
    ExpectEnglishInEverySlot(Ev00DBLines, EventId::GubInThePast);
    ExpectEnglishInEverySlot(Ev00DCLines, EventId::GubAndOssraAtTheGems);
    ExpectEnglishInEverySlot(Ev00DDLines, EventId::GubFeelsTheFortressShake);
    ExpectEnglishInEverySlot(Ev00DELines, EventId::GubBeforeMurko6);
    ExpectEnglishInEverySlot(Ev00DFLines, EventId::GubAfterMurko6);
    EXPECT_EQ(Ev00DEYellowGemPath.count, 8);
    EXPECT_EQ(Ev00DESkyGemPath.count, 13);
    // Gub stammers first to a voice of its own, without a line.
    ExpectEnglishInEverySlot(Ev00E0Lines, EventId::GubFindsSomethingToUse, 1);
    EXPECT_EQ(Ev00D1Walk.count, 336u);
}

TEST(GubScenes, TheFrogScenesRecordsHaveTheirLengthsAndModels) {
    BindGubFrogSceneRecords();
    const auto& r = GubFrogSceneRecords;
    constexpr uint32_t kGub[10] = {30, 20, 400, 30, 30, 60, 90, 30, 30, 100};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(r.gub[k].Frames(), kGub[k]) << k;
    constexpr uint32_t kTailed[6] = {31, 30, 48, 30, 30, 70};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(r.tailedFrog[k].Frames(), kTailed[k]) << k;
    constexpr uint32_t kFrog[5] = {48, 30, 30, 32, 40};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(r.frog[k].Frames(), kFrog[k]) << k;
    EXPECT_EQ(r.gem.Frames(), 5u);
    EXPECT_EQ(RecordOf(r.gub, 'K'), nullptr);
}

// The frog's shared meshes are back in their loaded shapes.
void ExpectFrogMeshesAsLoaded() {
    for (const FrogMeshPart& part : EventActorModelSlots.frogParts) {
        if (part.model == nullptr || part.base == nullptr) continue;
        EXPECT_EQ(std::memcmp(part.model->points, part.base, part.model->vertexCount * sizeof(Vec3)), 0);
    }
}

class GubOpeningTest : public PlayerSceneTest {
  protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv00D0();
        baseline = LiveTaskCount();
    }

    // Plays the scene; once `skipNow` holds on a waited frame, the skip is
    // pressed on every one after. The frames waited.
    int Play(const std::function<bool(int)>& skipNow) {
        player->work->position = {1200.0f, 100.0f, -700.0f};
        StartScript(EventNumber(EventId::GubOpening), &Ev00D0Header);
        int waited = 0;
        bool skipping = false;
        madeGem = false;
        while (EV_IsThreadActive() && waited < 9000) {
            ++waited;
            if (Ev00D0.gem.get() != nullptr) madeGem = true;
            skipping = skipping || (skipNow && skipNow(waited));
            if (skipping) Press(kSkipButton);
            Pass();
        }
        Passes(12);
        return waited;
    }

    void ExpectAllGone() {
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(Ev00D0.gem.get(), nullptr);
        EXPECT_EQ(Ev00D0.floor.get(), nullptr);
        EXPECT_EQ(Ev00D0.frog.get(), nullptr);
        EXPECT_EQ(ShapeFrogTask, nullptr);
        EXPECT_EQ(EV_GetMurko0(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
        // The frog's shared meshes are back in their loaded shapes.
        ExpectFrogMeshesAsLoaded();
    }

    int baseline = 0;
    bool madeGem = false;
};

TEST_F(GubOpeningTest, PlayedToItsEndItLeavesNothing) {
    const int length = Play(nullptr);
    ASSERT_LT(length, 9000);
    // The beats' own waits alone come to 2481 frames; the voices and Gub's
    // two motions waited for to their ends add to them.
    EXPECT_GT(length, 2481 + 2 * 75);
    EXPECT_TRUE(madeGem);
    ExpectAllGone();
}

TEST_F(GubOpeningTest, SkippedAtTheFirstFrameOrAfterTheFloorOrTheGemIsFreedItLeavesNothing) {
    const struct {
        const char* when;
        std::function<bool(int)> skipNow;
    } cases[] = {
        {"waited frame 60", [](int waited) { return waited >= 60; }},
        // Beat 28 frees Gub's floor while the frog plays on.
        {"after the floor is freed",
         [](int) { return Ev00D0.frog.get() != nullptr && Ev00D0.floor.get() == nullptr; }},
        // Beat 33 frees the gem the frog swallowed.
        {"after the gem is freed", [this](int) { return madeGem && Ev00D0.gem.get() == nullptr; }},
    };
    const int played = Play(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        const int length = Play(c.skipNow);
        // The skip was taken: the scene ended well before its end.
        EXPECT_LT(length, played - 100);
        ExpectAllGone();
    }
}

// The scenes whose clean-up puts Gub down where the story goes on.
struct PlacingScene {
    EventId event;
    const EventHeader* header;
    void (*bind)();
    Vec3 end;
    int32_t facing; // a heading
};

class GubEndPlaceTest : public PlayerSceneTest {
  protected:
    // Plays the scene, the skip pressed on every waited frame from `skipAt`
    // on (when not 0); the frames waited.
    int Play(const PlacingScene& scene, int skipAt) {
        player->work->position = {0.0f, 0.0f, 0.0f};
        player->work->rotation.y = 0x1234;
        StartScript(EventNumber(scene.event), scene.header);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 6000) {
            ++waited;
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
        }
        Passes(12);
        return waited;
    }
};

void NoBinding() {}

TEST_F(GubEndPlaceTest, PlayedOrSkippedGubEndsOnTheSpotTheStoryGoesOnFrom) {
    const PlacingScene scenes[] = {
        {EventId::GubCallsForHisFrog, &Ev00D1Header, NoBinding, {78.4f, 0.0f, 1467.2f}, 0x0ADC},
        {EventId::GubFindsTheFrog, &Ev00D2Header, BindEv00D2, {369.7f, 0.0f, 1003.4f}, 0x838E},
        {EventId::FrogLeapsFreeOfTorvy, &Ev00D3Header, BindEv00D3, {23.5f, 72.0f, 203.2f}, 0x78A9},
        {EventId::GubSeesHisFrogRising, &Ev00D9Header, BindEv00D9, {717.1f, 2.0f, -648.0f}, 0x9B2E},
    };
    for (const PlacingScene& scene : scenes) {
        SCOPED_TRACE(EventNumber(scene.event));
        scene.bind();
        const int baseline = LiveTaskCount();
        const int length = Play(scene, 0);
        ASSERT_LT(length, 6000);
        for (int skipAt : {0, 60, length / 2}) {
            SCOPED_TRACE(skipAt);
            if (skipAt) EXPECT_LT(Play(scene, skipAt), skipAt + 60);
            EXPECT_FALSE(EV_IsThreadActive());
            EXPECT_FLOAT_EQ(player->work->position.x, scene.end.x);
            EXPECT_FLOAT_EQ(player->work->position.y, scene.end.y);
            EXPECT_FLOAT_EQ(player->work->position.z, scene.end.z);
            EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                      PlayerYaw::FromHeading(Heading(scene.facing)).Units() & 0xFFFF);
            EXPECT_EQ(EV_GetPlayer(kEv00D3TorvySlot), nullptr);
            EXPECT_EQ(Ev00D2.frog.get(), nullptr);
            EXPECT_EQ(Ev00D3.frog.get(), nullptr);
            EXPECT_EQ(Ev00D9.frog.get(), nullptr);
            EXPECT_EQ(LiveTaskCount(), baseline);
            EXPECT_NE(IsControlEnabled(), 0);
        }
    }
}

// The scenes that put Gub down where he stood: played or skipped at the first
// frame a skip is taken they leave no task, the controls on, and Gub where
// the scene stood him.
TEST_F(GubEndPlaceTest, TheScenesThatLeaveGubWhereHeStoodLeaveNothingElse) {
    const PlacingScene scenes[] = {
        {EventId::GubSmellsHisFrog, &Ev00D8Header, NoBinding, {kEv00D8GubX, kEv00D8GubY, kEv00D8GubZ}, 0},
        {EventId::GubInThePast, &Ev00DBHeader, NoBinding, {kEv00DBGubX, kEv00DBGubY, kEv00DBGubZ}, 0},
        {EventId::GubFeelsTheFortressShake,
         &Ev00DDHeader,
         BindEv00DD,
         {kEv00DDGubX, kEv00DDGubY, kEv00DDGubZ},
         0},
    };
    for (const PlacingScene& scene : scenes) {
        SCOPED_TRACE(EventNumber(scene.event));
        scene.bind();
        const int baseline = LiveTaskCount();
        const int length = Play(scene, 0);
        ASSERT_LT(length, 6000);
        for (int skipAt : {0, 60}) {
            SCOPED_TRACE(skipAt);
            if (skipAt) EXPECT_LT(Play(scene, skipAt), length);
            EXPECT_FALSE(EV_IsThreadActive());
            EXPECT_FLOAT_EQ(player->work->position.x, scene.end.x);
            EXPECT_FLOAT_EQ(player->work->position.y, scene.end.y);
            EXPECT_FLOAT_EQ(player->work->position.z, scene.end.z);
            EXPECT_EQ(WhiteFlashTask, nullptr);
            EXPECT_EQ(Ev00DD.frog.get(), nullptr);
            EXPECT_EQ(Ev00DD.white.get(), nullptr);
            EXPECT_EQ(LiveTaskCount(), baseline);
            EXPECT_NE(IsControlEnabled(), 0);
        }
    }
}

// Q-702 is made on the beach facing Gub, by the way the game takes a player's
// yaw to face; the frog leaves with the robot and nothing is left.
TEST_F(GubEndPlaceTest, TheRobotIsMadeFacingGubAndLeavesNothing) {
    BindEv00D4();
    const int baseline = LiveTaskCount();
    StartScript(EventNumber(EventId::Q702CarriesTheFrogOff), &Ev00D4Header);
    ASSERT_TRUE(PassUntil([] { return EV_GetPlayer(kEv00D4RobotSlot) != nullptr; }, 20));
    Passes(2);
    Task* robot = EV_GetPlayer(kEv00D4RobotSlot);
    ASSERT_NE(robot, nullptr);
    const Heading facing = Heading::FromPlayerYaw(PlayerYaw(robot->work->rotation.y));
    const Heading toGub = Heading::FromDirection(kEv00D4GubX - kEv00D4RobotX, kEv00D4GubZ - kEv00D4RobotZ);
    const int32_t off = static_cast<int16_t>(static_cast<uint16_t>(toGub.Units() - facing.Units()));
    EXPECT_LT(std::abs(off), 5 * 65536 / 360) << off;
    EXPECT_TRUE(FinishScene(3000));
    EXPECT_EQ(EV_GetPlayer(kEv00D4RobotSlot), nullptr);
    EXPECT_EQ(Ev00D4.frog.get(), nullptr);
    EXPECT_EQ(LiveTaskCount(), baseline);
}

// The glow's way after Steamvault runs from where the glow is made, dips
// about 19 below it, winds within about 18 of it and climbs to 15 above.
TEST(GubScenes, TheGlowWindsAwayFromWhereItIsMade) {
    BindEv00DA();
    const ActorPath& path = Ev00DAGlowPath;
    ASSERT_EQ(path.count, 662);
    EXPECT_FLOAT_EQ(path.points[0].x, 0.0f);
    EXPECT_FLOAT_EQ(path.points[0].y, 0.0f);
    EXPECT_FLOAT_EQ(path.points[0].z, 0.0f);
    float lowest = 0.0f, farthest = 0.0f;
    for (int i = 0; i < path.count; ++i) {
        const ActorPathPoint& p = path.points[i];
        lowest = std::min(lowest, p.y);
        farthest = std::max(farthest, std::hypot(p.x, p.z));
    }
    EXPECT_NEAR(lowest, -19.0f, 0.5f);
    EXPECT_NEAR(path.points[path.count - 1].y, 15.0f, 0.5f);
    EXPECT_LT(farthest, 37.0f);
}

TEST_F(GubEndPlaceTest, TheFrogAndTheBlackScreenAreGoneAfterTheFindPlayedOrSkipped) {
    BindEv00E0();
    const PlacingScene scene = {EventId::GubFindsSomethingToUse, &Ev00E0Header, BindEv00E0, {}, 0};
    const int baseline = LiveTaskCount();
    const int length = Play(scene, 0);
    ASSERT_LT(length, 6000);
    for (int skipAt : {0, 60, length / 2}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(scene, skipAt), length);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(Ev00E0.frog.get(), nullptr);
        EXPECT_EQ(Ev00E0.black.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

TEST_F(GubEndPlaceTest, GubsFrogAndTheGlowAreGoneAfterSteamvaultPlayedOrSkipped) {
    BindEv00DA();
    const PlacingScene scene = {EventId::GubHasHisFrogAgain, &Ev00DAHeader, BindEv00DA, {}, 0};
    const int baseline = LiveTaskCount();
    const int length = Play(scene, 0);
    ASSERT_LT(length, 6000);
    for (int skipAt : {0, 60, length / 2}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(scene, skipAt), length);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(Ev00DA.frog.get(), nullptr);
        EXPECT_EQ(Ev00DA.glow.get(), nullptr);
        EXPECT_EQ(WhiteFlashTask, nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

// Ossra speaks of the one gem with the mouth of the voices playing: the
// Japanese one, the English one, or none (she keeps the one she had).
TEST(GubScenes, OssraSpeaksOfTheOneGemWithTheMouthOfTheVoices) {
    const struct {
        uint32_t voices;
        const char* mouth;
    } cases[] = {{0, "CLLCE"}, {1, "CCE"}, {2, nullptr}};
    const uint32_t saved = SpeechLanguage;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voices);
        SpeechLanguage = c.voices;
        const char* mouth = FaceFor(kEv00DCOssraFaceJapanese, kEv00DCOssraFaceEnglish);
        if (c.mouth) {
            EXPECT_STREQ(mouth, c.mouth);
        } else {
            EXPECT_EQ(mouth, nullptr);
        }
    }
    SpeechLanguage = saved;
}

// The frog hopping away down the street: the traffic's loop is off from the
// 50th waited frame on and back on after the scene, played or skipped; Gub
// ends at the end of his walk facing along it.
TEST_F(GubEndPlaceTest, TheTrafficFallsSilentWhileTheFrogHopsAwayAndGubEndsAtHisWalksEnd) {
    BindEv00E3();
    const Vec3 start = {62.4f, 0.0f, 1458.1f}, end = {44.5f, 0.0f, 1492.4f};
    const int32_t along = Heading::FromDirection(end.x - start.x, end.z - start.z).Units();
    const PlacingScene scene = {EventId::FrogHopsAway, &Ev00E3Header, BindEv00E3, end, along};
    const int baseline = LiveTaskCount();
    for (int skipAt : {0, 100}) {
        SCOPED_TRACE(skipAt);
        EventFlags[kTrafficRunningFlag] = 1;
        player->work->position = {0.0f, 0.0f, 0.0f};
        StartScript(EventNumber(scene.event), scene.header);
        int waited = 0;
        // The passes at which the flag changed.
        std::vector<std::pair<int, int>> changes;
        int last = EventFlags[kTrafficRunningFlag];
        while (EV_IsThreadActive() && waited < 6000) {
            ++waited;
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            if (EventFlags[kTrafficRunningFlag] != last) {
                last = EventFlags[kTrafficRunningFlag];
                changes.emplace_back(waited, last);
            }
        }
        Passes(12);
        // Off once, after the scene's first 50 waited frames and its three
        // setting passes, and on again only as it ends.
        ASSERT_EQ(changes.size(), 2u);
        EXPECT_EQ(changes[0].second, 0);
        EXPECT_GE(changes[0].first, 50);
        EXPECT_LE(changes[0].first, 56);
        EXPECT_EQ(changes[1].second, 1);
        EXPECT_GE(changes[1].first, waited - 5);
        EXPECT_EQ(EventFlags[kTrafficRunningFlag], 1);
        EXPECT_FLOAT_EQ(player->work->position.x, end.x);
        EXPECT_FLOAT_EQ(player->work->position.z, end.z);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF, PlayerYaw::FromHeading(Heading(along)).Units() & 0xFFFF);
        EXPECT_EQ(Ev00E3.frog.get(), nullptr);
        EXPECT_EQ(Ev00E3.black.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
    }
}

// The last scene leaves nothing of its own, played or skipped: the frog, the
// aeroplane and the three screens are gone, and the controls stay off.
TEST_F(GubEndPlaceTest, TheLastSceneLeavesNothingOfItsOwnAndTheControlsOff) {
    BindEv00E2();
    EXPECT_EQ(Ev00E2Walk.count, 87u);
    // It loads the tailed frog's pack and the aeroplane's, whose list the
    // plane in slot 0 is drawn with.
    std::vector<std::string> loads;
    for (const TexPackTableEntry* p = Ev00E2Header.texPacks; p->list != nullptr; ++p) loads.emplace_back(p->packName);
    EXPECT_EQ(loads, (std::vector<std::string>{"SHAPE_FROG", "VT2CRASH"}));
    const PlacingScene scene = {EventId::GubEnding, &Ev00E2Header, BindEv00E2, {}, 0};
    const int baseline = LiveTaskCount();
    const int length = Play(scene, 0);
    ASSERT_LT(length, 6000);
    for (int skipAt : {0, 60, length / 2}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(scene, skipAt), length);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(Ev00E2.frog.get(), nullptr);
        EXPECT_EQ(Ev00E2.greyA.get(), nullptr);
        EXPECT_EQ(Ev00E2.greyB.get(), nullptr);
        EXPECT_EQ(Ev00E2.black.get(), nullptr);
        EXPECT_EQ(EV_GetModelSlot(0), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_EQ(IsControlEnabled(), 0);
        EV_EnableControl();
    }
}

// The crash movie's notice, played by number: it names its event, shows for
// its 90 frames and leaves no task.
// Gub and Ossra by the water: the rings spread on the pool draw with the
// scene's own packs loaded, and only while they live.
TEST_F(GubEndPlaceTest, TheRingsOnThePoolDrawWithTheScenesWavePack) {
    BindEv00DC();
    PackFolder packs;
    packs.WritePack("OSSRA", 18);
    packs.WritePack("WAVE7_WA", 1);
    EV_LoadPvm(Ev00DCHeader.texPacks);
    ASSERT_EQ(IsTexlistNotLoaded(EffectModelSlots.waveTexlist), 0) << "the rings' list is the scene's wave pack";
    host::gfx::RecordingDevice& device = packs.Device();
    struct PolyBuffers {
        PolyBuffers() { kvDevCreatePolyBuffers(nullptr, 4096); }
        ~PolyBuffers() { kvDevReleasePolyBuffers(); }
    } onTheDevice;
    const auto draws = [&device] {
        int n = 0;
        for (const host::gfx::RecordedCall& c : device.calls())
            n += c.kind == host::gfx::CallKind::DrawPrimitive || c.kind == host::gfx::CallKind::DrawIndexedPrimitive ||
                 c.kind == host::gfx::CallKind::DrawPrimitiveUP || c.kind == host::gfx::CallKind::DrawIndexedPrimitiveUP;
        return n;
    };
    const auto drawsOver = [&device, &draws, this](int passes) {
        device.clearCalls();
        Passes(passes);
        return draws();
    };
    const int without = drawsOver(20);
    // Beat 3's first emitter: a ring every 6 frames for 18, each living
    // 39 / 0.25 passes.
    ASSERT_NE(EV_CreateWaveEmitter(-46.8f, -3.0f, 245.6f, 0.25f, 1.0f, 6, 18, 1), nullptr);
    EXPECT_GT(drawsOver(20), without) << "no ring drawn";
    Passes(160);
    EXPECT_EQ(drawsOver(20), without) << "the rings are gone";
    for (const TexPackTableEntry* e = Ev00DCHeader.texPacks; e->list != nullptr; ++e) ReleaseTexlistSafe(e->list);
}

TEST_F(GubEndPlaceTest, TheCrashNoticeNamesItsEventAndPassesInNinetyFrames) {
    EXPECT_NE(std::string(Ev00E1Notice.Line(0)).find("ev00E1"), std::string::npos);
    const int baseline = LiveTaskCount();
    const PlacingScene scene = {EventId::GubCrashPlaceholder, &Ev00E1Header, NoBinding, {}, 0};
    const int length = Play(scene, 0);
    EXPECT_GE(length, kEv00E1NoticeFrames);
    EXPECT_LT(length, kEv00E1NoticeFrames + 60);
    EXPECT_EQ(LiveTaskCount(), baseline);
    // Loading it took the controls; its clean-up gives them back.
    EXPECT_NE(IsControlEnabled(), 0);
}

// After the cut of 0x0D2's second beat the frog stands where the camera
// looks: the game's own aim from the camera to the frog differs from the
// cut's angles by less than 30 pixels of the 640 x 480 screen at the
// camera's view angle.
TEST_F(GubEndPlaceTest, TheCutToTheFrogShowsItAtTheMiddleOfTheScreen) {
    BindEv00D2();
    StartScript(EventNumber(EventId::GubFindsTheFrog), &Ev00D2Header);
    const auto atTheCut = [] {
        return Ev00D2.frog.get() != nullptr && EventCamera.angles[0] == kEv00D2FrogShotPitch &&
               EventCamera.angles[1] == kEv00D2FrogShotYaw && EventCamera.position.x == kEv00D2FrogShotX &&
               EventCamera.position.z == kEv00D2FrogShotZ;
    };
    ASSERT_TRUE(PassUntil(atTheCut, 200));
    const Vec3 frog = Ev00D2.frog.get()->work->position;
    const int32_t projection = EventCamera.projection;
    // The aim the camera's look-at takes toward the frog.
    EV_CameraAimAngles(&frog);
    const auto off = [](int32_t a, int32_t b) {
        return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(a - b))) * 6.28318531f /
               65536.0f;
    };
    const float yawOff = off(EventCamera.endAngles[1], kEv00D2FrogShotYaw);
    const float pitchOff = off(EventCamera.endAngles[0], kEv00D2FrogShotPitch);
    // The wider of the two readings of the view angle: across the screen.
    const float halfView = static_cast<float>(projection) * 3.14159265f / 65536.0f;
    ASSERT_GT(halfView, 0.1f);
    const float focal = 320.0f / std::tan(halfView);
    const float dx = focal * std::tan(yawOff), dy = focal * std::tan(pitchOff);
    EXPECT_LT(std::sqrt(dx * dx + dy * dy), 30.0f) << "yaw off " << yawOff << " pitch off " << pitchOff;
    // The frog is made on the street, where the hop away starts.
    EXPECT_FLOAT_EQ(frog.x, 431.6f);
    EXPECT_FLOAT_EQ(frog.z, 926.7f);
    EXPECT_TRUE(FinishScene(3000));
}

// The sixth fight's scenes: the level's boss stands where its fight set it
// up, and the scenes take it over.
class GubSixthFightSceneTest : public PlayerSceneTest {
  protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv00D0();
        BindEv00DE();
        BindEv00DF();
        boss = CreateTask(kTaskWork, 1, NullFunction);
        boss->work->position = kBossAt;
        boss->work->rotation = {0, 0x2345, 0};
        CurrentBossWork = boss->work;
        baseline = LiveTaskCount();
    }
    void TearDown() override {
        CurrentBossWork = nullptr;
        PalSetting = 0;
        PlayerSceneTest::TearDown();
    }
    void ExpectTheBossBack() {
        EXPECT_FLOAT_EQ(boss->work->position.x, kBossAt.x);
        EXPECT_FLOAT_EQ(boss->work->position.z, kBossAt.z);
        EXPECT_EQ(boss->work->rotation.y, 0x2345);
    }

    static constexpr Vec3 kBossAt = {10.0f, 744.0f, -400.0f};
    Task* boss = nullptr;
    int baseline = 0;
};

// Graxol takes the frog before the sixth fight. The scene takes the boss
// over and asks it for its poses, and whenever a skip comes everything of
// the scene goes, the boss has its place back and Gub stands where the
// fight goes on from.
class GubBeforeTheSixthFightTest : public GubSixthFightSceneTest {
  protected:
    int Play(const std::function<bool(int)>& skipNow) {
        player->work->position = {0.0f, 747.0f, -235.0f};
        player->work->rotation = {0, 0x1111, 0};
        BossNextAction = 0;
        BossNextSubState = 0;
        StartScript(EventNumber(EventId::GubBeforeMurko6), &Ev00DEHeader);
        int waited = 0;
        bool skipping = false;
        madeGems = false;
        while (EV_IsThreadActive() && waited < 9000) {
            ++waited;
            if (Ev00DE.yellowGem.get() != nullptr && Ev00DE.skyGem.get() != nullptr) madeGems = true;
            skipping = skipping || (skipNow && skipNow(waited));
            if (skipping) Press(kSkipButton);
            Pass();
        }
        Passes(12);
        return waited;
    }

    void ExpectAllGoneAndGubOnHisSpot() {
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(Ev00DE.frog.get(), nullptr);
        EXPECT_EQ(Ev00DE.yellowGem.get(), nullptr);
        EXPECT_EQ(Ev00DE.skyGem.get(), nullptr);
        EXPECT_EQ(Ev00DE.fade.get(), nullptr);
        EXPECT_EQ(ShapeFrogTask, nullptr);
        EXPECT_EQ(EV_GetHoverPod(), nullptr);
        EXPECT_EQ(Murko4Task, nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv00DEZibexSlot), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        // The fight that follows hands the controls back.
        EXPECT_EQ(IsControlEnabled(), 0);
        ExpectTheBossBack();
        ExpectFrogMeshesAsLoaded();
        const TaskWork* gub = player->work;
        EXPECT_NEAR(gub->position.x, kEv00DEGubX, 0.01f);
        EXPECT_NEAR(gub->position.z, kEv00DEGubZ, 0.01f);
        EXPECT_EQ(gub->rotation.y & 0xFFFF, PlayerYaw::FromHeading(Heading(kEv00DEGubHeading)).Units() & 0xFFFF);
    }

    bool madeGems = false;
};

TEST_F(GubBeforeTheSixthFightTest, PlayedOrSkippedEverythingOfTheSceneGoesAndTheBossHasItsPlaceBack) {
    const int played = Play(nullptr);
    ASSERT_LT(played, 9000);
    // The beats' own waits come to more than 3000 frames, the voices aside.
    EXPECT_GT(played, 3000);
    EXPECT_TRUE(madeGems);
    ExpectAllGoneAndGubOnHisSpot();
    // After the change the boss was asked for its second pose.
    EXPECT_EQ(BossNextAction, 9);
    EXPECT_EQ(BossNextSubState, 17);
    const struct {
        const char* when;
        std::function<bool(int)> skipNow;
        bool beforeTheChange;
    } cases[] = {
        {"waited frame 60", [](int waited) { return waited >= 60; }, true},
        {"waited frame 900", [](int waited) { return waited >= 900; }, true},
        // Beat 19 frees both gems as the creature changes.
        {"after the gems are freed",
         [this](int) { return madeGems && Ev00DE.yellowGem.get() == nullptr; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        const int length = Play(c.skipNow);
        EXPECT_LT(length, played - 100);
        ExpectAllGoneAndGubOnHisSpot();
        EXPECT_EQ(BossNextAction, c.beforeTheChange ? 8 : 9);
        EXPECT_EQ(BossNextSubState, c.beforeTheChange ? 18 : 17);
    }
}

TEST(GubScenes, ZibexAsksAfterTheFrogWithTheMouthOfTheVoices) {
    const struct {
        uint32_t voices;
        const char* mouth;
    } cases[] = {{0, "CDAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}, {1, "D"}, {2, nullptr}};
    const uint32_t saved = SpeechLanguage;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voices);
        SpeechLanguage = c.voices;
        const char* mouth = FaceFor(kEv00DEZibexAsksJapanese, kEv00DEZibexAsksEnglish);
        if (c.mouth) {
            EXPECT_STREQ(mouth, c.mouth);
        } else {
            EXPECT_EQ(mouth, nullptr);
        }
    }
    SpeechLanguage = saved;
}

// Gub has his frog back after the fight. The region word paces the
// tailed frog's second motion (its blend) and third (its speed); played or
// skipped the boss has its place back and nothing of the scene stays.
class GubAfterTheSixthFightTest : public GubSixthFightSceneTest {
  protected:

    // Plays the scene, the skip pressed from waited frame `skipAt` on (when
    // not 0), noting the blend of the tailed frog's 30-frame motion and the
    // speed of its 40-frame one as they are queued.
    int Play(int skipAt) {
        settlesBlend = -1;
        hugSpeed = -1.0f;
        StartScript(EventNumber(EventId::GubAfterMurko6), &Ev00DFHeader);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 6000) {
            ++waited;
            if (Task* frog = Ev00DF.frog; frog && frog->work && frog->work->control) {
                for (const ControlMotionEntry* e = frog->work->control->motionQueue; e; e = e->next) {
                    if (e->object != EventActorModelSlots.frogTree || e->motion == nullptr) continue;
                    if (e->motion->frameCount == 30 && settlesBlend < 0) settlesBlend = e->blendFrames;
                    if (e->motion->frameCount == 40 && hugSpeed < 0.0f) hugSpeed = e->speed;
                }
            }
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
        }
        Passes(12);
        return waited;
    }

    void ExpectNothingLeft() {
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(Ev00DF.frog.get(), nullptr);
        EXPECT_EQ(Ev00DF.black.get(), nullptr);
        EXPECT_EQ(ShapeFrogTask, nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv00DFZibexSlot), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
        ExpectTheBossBack();
        ExpectFrogMeshesAsLoaded();
    }

    int settlesBlend = -1;
    float hugSpeed = -1.0f;
};

TEST_F(GubAfterTheSixthFightTest, TheRegionPacesTheFrogAndNothingOfTheSceneStays) {
    ASSERT_NE(EventActorModelSlots.frogTree, nullptr);
    const struct {
        int32_t region;
        int blend;
        float speed;
    } cases[] = {{0, 8, 1.0f}, {1, 0, 0.83f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.region);
        PalSetting = c.region;
        const int played = Play(0);
        ASSERT_LT(played, 6000);
        // The beats' own waits, the voices aside.
        EXPECT_GT(played, 200);
        EXPECT_EQ(settlesBlend, c.blend);
        EXPECT_FLOAT_EQ(hugSpeed, c.speed);
        ExpectNothingLeft();
        EXPECT_LT(Play(61), played);
        ExpectNothingLeft();
    }
}

} // namespace
