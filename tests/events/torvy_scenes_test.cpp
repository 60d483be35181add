// Torvy's scenes played through and skipped: where they leave him, what
// they free and what their lines show in each language.
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "event_fixture.h"
#include "orlumbra_look.h"
#include "core/math/angles.h"
#include "events/scripts/event_index.h"
#include "core/draw/sprites.h"
#include "events/objects/effects/light_effects.h"
#include "events/objects/effects/movers.h"
#include "events/player_control.h"
#include "events/scripts/torvy/ev0038.h"
#include "events/scripts/torvy/ev0039.h"
#include "events/scripts/torvy/ev003A.h"
#include "events/scripts/torvy/ev003B.h"
#include "events/scripts/torvy/ev003E.h"
#include "events/scripts/torvy/ev0040.h"
#include "events/scripts/torvy/ev0042.h"
#include "events/scripts/torvy/ev0044.h"
#include "events/scripts/torvy/ev0045.h"
#include "events/scripts/torvy/ev0046.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/torvy/ev0047.h"
#include "events/scripts/torvy/ev0048.h"
#include "events/scripts/torvy/ev004B.h"
#include "events/scripts/torvy/ev004C.h"
#include "events/scripts/torvy/ev004D.h"
#include "fields/vellgrove/traffic.h"
#include "core/bind/land_records.h"
#include "stages/dunmarro/dunmarro.h"
#include "stages/dunmarro/stage_data.h"
#include "events/scripts/torvy/ryn_rides.h"
#include "events/scripts/torvy/ev004E.h"
#include "events/scripts/torvy/ev0050.h"
#include "events/scripts/torvy/ev0051.h"
#include "events/scripts/torvy/ev0052.h"
#include "events/objects/effects/camera_particles.h"
#include "events/scripts/torvy/ev0053.h"
#include "events/scripts/torvy/ev0054.h"
#include "events/scripts/torvy/ev0055.h"
#include "events/scripts/torvy/ev0056.h"
#include "events/scripts/torvy/ev0058.h"
#include "events/event_runtime.h"
#include "events/event_camera.h"
#include "stages/cindrel/cindrel.h"
#include "events/scripts/zibex/ev0017.h"
#include "characters/torvy/torvy.h"
#include "player/player_slots.h"
#include "events/objects/actors/actor_models.h"
#include "core/flow/game_state.h"
#include "fields/orlumbra/fixed_objects.h"
#include "core/draw/stage_fog.h"
#include "events/objects/effects/slots.h"
#include "core/settings.h"
#include "fields/field_control.h"
#include "player/collision/collision_info.h"
#include "events/scripts/torvy/ev0030.h"
#include "events/objects/actors/graxol_pod.h"
#include "events/objects/actors/hover_pod.h"
#include "events/scripts/torvy/ev0031.h"
#include "events/scripts/torvy/ev0032.h"
#include "events/scripts/torvy/ev0033.h"
#include "events/scripts/torvy/ev0034.h"
#include "events/scripts/torvy/ev0035.h"
#include "events/objects/actors/murko_forms.h"
#include "platform/sound/music.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_system.h"

namespace {

using evtest::BoundEventTest;
using evtest::OrlumbraLook;

class TorvySceneTest : public BoundEventTest {
protected:
    void SetUp() override {
        BoundEventTest::SetUp();
        torvy = CreateTask(kTaskWork, 1, NullFunction);
        torvy->work->position = {-470.0f, 0.0f, 2020.0f};
        PlayerTasks[0] = torvy;
        PlayerTaskWorks[0] = torvy->work;
        baseline = LiveTaskCount();
    }

    // Plays the scene at `n`; with skipAt > 0 the skip button goes down on
    // that waited frame. Returns the frames waited.
    int Play(EventId event, const EventHeader* header, int skipAt) {
        StartScript(EventNumber(event), header);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 6000) {
            if (++waited == skipAt) Press(kSkipButton);
            Pass();
        }
        Passes(12);
        return waited;
    }

    // Plays it again and again with the press one waited frame later each
    // time, from `from`, until a press is taken (a press counts only while
    // the scene waits, not while its window animates); the frame taken.
    int PlaySkipped(EventId event, const EventHeader* header, int from, int full) {
        for (int k = from; k < from + 60; ++k) {
            torvy->work->position = {-470.0f, 0.0f, 2020.0f};
            if (Play(event, header, k) < full) return k;
        }
        return 0;
    }

    Task* torvy = nullptr;
    int baseline = 0;
};

TEST_F(TorvySceneTest, TheTalkInVellgroveLeavesTorvyAtTheEndOfHisWalkPlayedOrSkipped) {
    const int length = Play(EventId::TorvyAndZibexSetOff, &Ev0032Header, 0);
    ASSERT_LT(length, 6000);
    // Played, then skipped as soon as it can be, half-way and near the end.
    for (int from : {0, 61, length / 2, length - 40}) {
        SCOPED_TRACE(from);
        if (from) ASSERT_GT(PlaySkipped(EventId::TorvyAndZibexSetOff, &Ev0032Header, from, length), 0);
        EXPECT_FLOAT_EQ(torvy->work->position.x, kEv0032EndX);
        EXPECT_FLOAT_EQ(torvy->work->position.y, kEv0032EndY);
        EXPECT_FLOAT_EQ(torvy->work->position.z, kEv0032EndZ);
        EXPECT_EQ(torvy->work->rotation.y & 0xFFFF, PlayerYaw::FromHeading(Heading(kEv0032EndFacing)).Units() & 0xFFFF);
        EXPECT_EQ(EV_GetPlayer(kEv0032ZibexSlot), nullptr);
        EXPECT_EQ(Ev0032.gem.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

TEST_F(TorvySceneTest, TheBeachSceneFreesWhatItMadePlayedOrSkipped) {
    const int length = Play(EventId::ZibexFindsTorvyOnTheBeach, &Ev0031Header, 0);
    ASSERT_LT(length, 6000);
    // Skipped before the puffs are made, while they puff, and in the fade.
    for (int from : {0, 61, 200, length - 30}) {
        SCOPED_TRACE(from);
        if (from) ASSERT_GT(PlaySkipped(EventId::ZibexFindsTorvyOnTheBeach, &Ev0031Header, from, length), 0);
        EXPECT_EQ(EV_GetPlayer(kEv0031ZibexSlot), nullptr);
        EXPECT_EQ(Ev0031.scatter.get(), nullptr);
        EXPECT_EQ(Ev0031.puffs.get(), nullptr);
        EXPECT_EQ(Ev0031.fade.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

// The crash never moves Torvy: played or skipped in any of its flights it
// frees the plane, the puffs, the sky picture and the fade, and gives the
// pad back with Torvy where he stood.
TEST_F(TorvySceneTest, TheCrashFreesWhatItMadeAndLeavesTorvyWhereHeStood) {
    const Vec3 stood = torvy->work->position;
    const int32_t facing = torvy->work->rotation.y;
    const int length = Play(EventId::TorvysPlaneComesDown, &Ev0030Header, 0);
    ASSERT_LT(length, 6000);
    ASSERT_GT(length, 1300) << "the flight is some 23 seconds";
    // Across the sky, in the clouds, diving over the city and in the fade.
    for (int from : {0, 61, 400, length / 2, length - 30}) {
        SCOPED_TRACE(from);
        if (from) ASSERT_GT(PlaySkipped(EventId::TorvysPlaneComesDown, &Ev0030Header, from, length), 0);
        EXPECT_EQ(Ev0030.plane.get(), nullptr);
        EXPECT_EQ(Ev0030.puffs.get(), nullptr);
        EXPECT_EQ(Ev0030.sky.get(), nullptr);
        EXPECT_EQ(Ev0030.fade.get(), nullptr);
        EXPECT_EQ(HeadActorTask, nullptr);
        for (Task* mover : MoverSlots) EXPECT_EQ(mover, nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
        EXPECT_FLOAT_EQ(torvy->work->position.x, stood.x);
        EXPECT_FLOAT_EQ(torvy->work->position.z, stood.z);
        EXPECT_EQ(torvy->work->rotation.y, facing);
        torvy->work->position = stood;
    }
}

// The plane's flights: A from where it veers off, up some 139 and down to
// 23 over it, 123 toward -x; B and C between their ends, C over 330 at
// its top.
TEST(TorvyScenes, ThePlanesFlightsRunBetweenTheirEnds) {
    ASSERT_EQ(Ev0030PathA.count, 100);
    ASSERT_EQ(Ev0030PathB.count, 200);
    ASSERT_EQ(Ev0030PathC.count, 105);
    float topA = 0.0f, topC = 0.0f;
    for (int i = 0; i < Ev0030PathA.count; ++i) topA = std::max(topA, Ev0030PathA.points[i].y);
    for (int i = 0; i < Ev0030PathC.count; ++i) topC = std::max(topC, Ev0030PathC.points[i].y);
    EXPECT_NEAR(topA, 139.0f, 1.0f);
    EXPECT_NEAR(topC, 330.0f, 2.0f);
    const ActorPathPoint& a0 = Ev0030PathA.points[0];
    const ActorPathPoint& a1 = Ev0030PathA.points[99];
    EXPECT_FLOAT_EQ(a0.x, 0.0f);
    EXPECT_FLOAT_EQ(a0.y, 0.0f);
    EXPECT_NEAR(a1.x, -123.0f, 0.01f);
    EXPECT_NEAR(a1.y, 23.0f, 0.01f);
    const ActorPathPoint& b0 = Ev0030PathB.points[0];
    const ActorPathPoint& b1 = Ev0030PathB.points[199];
    EXPECT_NEAR(b0.x, 608.7f, 0.01f);
    EXPECT_NEAR(b0.y, 465.6f, 0.01f);
    EXPECT_NEAR(b1.y, 116.4f, 0.01f);
    EXPECT_NEAR(b1.z, 1041.1f, 0.01f);
    const ActorPathPoint& c1 = Ev0030PathC.points[104];
    EXPECT_NEAR(c1.x, -265.8f, 0.01f);
    EXPECT_NEAR(c1.y, 180.8f, 0.01f);
    EXPECT_NEAR(c1.z, 1617.2f, 0.01f);
}

// Graxol's demand leaves Torvy where the scene last put him, for the fight
// that follows: played or skipped it removes Zibex, frees the look target
// and both pods, and stops the music.
TEST_F(TorvySceneTest, GraxolsDemandFreesBothPodsAndStopsTheMusicPlayedOrSkipped) {
    bool jetPodMade = false, musicOn = false;
    StartScript(EventNumber(EventId::TorvyVillainDemandsTheGem), &Ev0033Header);
    int length = 0;
    while (EV_IsThreadActive() && length < 6000) {
        ++length;
        Pass();
        jetPodMade = jetPodMade || GraxolPodTask != nullptr;
        musicOn = musicOn || CurrentTrack == 33;
    }
    Passes(12);
    ASSERT_LT(length, 6000);
    EXPECT_GT(length, 1700);
    EXPECT_TRUE(jetPodMade);
    EXPECT_TRUE(musicOn);
    // Before the pods fly, while the hover pod flies off and in the dive.
    for (int from : {0, 61, 1300, length - 30}) {
        SCOPED_TRACE(from);
        if (from) ASSERT_GT(PlaySkipped(EventId::TorvyVillainDemandsTheGem, &Ev0033Header, from, length), 0);
        EXPECT_EQ(EV_GetPlayer(kEv0033ZibexSlot), nullptr);
        EXPECT_EQ(Ev0033.lookTarget.get(), nullptr);
        EXPECT_EQ(HoverPodTask, nullptr);
        EXPECT_EQ(GraxolPodTask, nullptr);
        EXPECT_EQ(CurrentTrack, -1) << "the music stopped";
        for (Task* mover : MoverSlots) EXPECT_EQ(mover, nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

TEST_F(TorvySceneTest, ASkipBeforeTheSixtiethWaitedFrameIsDropped) {
    const int full = Play(EventId::TorvyAndZibexSetOff, &Ev0032Header, 0);
    EXPECT_EQ(Play(EventId::TorvyAndZibexSetOff, &Ev0032Header, 60), full);
    EXPECT_EQ(PlaySkipped(EventId::TorvyAndZibexSetOff, &Ev0032Header, 61, full), 61);
}

// The crash's puff emitter: countdown and interval set together, so a
// second of play gives 60 / period puffs, and 0 stops it at once.
TEST_F(TorvySceneTest, ThePuffEmitterPuffsOncePerPeriod) {
    InitSpritePool(SpritePool, kSpritePoolSize);
    CreateStageSpriteGroups();
    SpriteGroup* puffs = SpriteFxGroupEntries[kFxSpin].group;
    ASSERT_NE(puffs, nullptr);
    Task* emitter = EV_CreateSpinFxEmitter();
    ASSERT_NE(emitter, nullptr);
    Passes(7); // idle as made: no puff
    EXPECT_EQ(puffs->count, 0);
    for (const auto& [period, perSecond] : {std::pair{6, 10}, std::pair{3, 20}, std::pair{2, 30}, std::pair{1, 60},
                                            std::pair{0, 0}, std::pair{6, 10}}) {
        SCOPED_TRACE(period);
        SetSpinFxEmitterPeriod(emitter, period);
        const int32_t before = puffs->count;
        Passes(60); // the sprites are not stepped here, so none goes
        EXPECT_EQ(puffs->count - before, perSecond);
    }
    FreeTask(emitter);
    ResetSpritePool();
    // The groups lived on the game heap the next test starts afresh: a
    // group left named here took sprites into whatever came to lie there
    // (a later scene's spinning sprites wrote over Torvy's control record).
    for (SpriteGroupListEntry& e : SpriteFxGroupEntries) e.group = nullptr;
}

TEST(TorvyScenes, TheTalksLinesLeaveTheSplitLinesNullInSlotZero) {
    // Slot 0 joins lines 3-4, 6-7, 13-14 and 15-16: the second of each is
    // null there and shows nothing, so the window keeps the first.
    for (std::size_t k = 0; k < Ev0032Lines.kLines; ++k) {
        const bool split = k == 4 || k == 7 || k == 14 || k == 16;
        EXPECT_EQ(Ev0032Lines.slots[0][k] == nullptr, split) << k;
        for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
            ASSERT_NE(Ev0032Lines.slots[slot][k], nullptr) << slot << " " << k;
            EXPECT_EQ(Ev0032Lines.slots[slot][k][0], kCentredBlock);
        }
    }
    const uint32_t saved = TextLanguage;
    TextLanguage = 0;
    EXPECT_EQ(Ev0032Lines.Line(4), nullptr);
    TextLanguage = 1;
    EXPECT_NE(Ev0032Lines.Line(4), nullptr);
    TextLanguage = saved;
}

// Torvy, as every character, has his record of queued motions and mouth
// strings, and his collision entries.
class TorvyWithControlsTest : public TorvySceneTest {
protected:
    void SetUp() override {
        TorvySceneTest::SetUp();
        AllocPlayerControlWork(torvy->work);
        static const CollisionEntry shapes[2] = {};
        ASSERT_NE(InitCollision(torvy, shapes, 2, 0), 0u);
        torvy->work->collision->entries[1].push = kOwnBit;
    }
    void TearDown() override {
        FreeTaskCollision(torvy);
        TorvySceneTest::TearDown();
    }

    // Plays the scene through, calling `each` after every pass and noting
    // Torvy's mouth strings as they start (a string that is the rest of the
    // one before it, with no clearing between, is that one).
    template <class Each>
    int PlayNoting(EventId event, const EventHeader* header, Each each) {
        faces.clear();
        std::string last;
        StartScript(EventNumber(event), header);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 6000) {
            ++waited;
            Pass();
            each();
            const PlayerControlWork* c = torvy->work->control;
            const std::string now = c && c->faceLetters ? c->faceLetters : "";
            if (!now.empty() && (last.size() < now.size() || last.compare(last.size() - now.size(), now.size(), now) != 0))
                faces.push_back(now);
            last = now;
        }
        Passes(12);
        return waited;
    }
    // How many times the mouth string started: noted whole, or its rest once
    // its first letter showed within the pass that started it.
    long Started(const std::string& face) const {
        return std::count_if(faces.begin(), faces.end(),
                             [&](const std::string& f) { return f == face || f == face.substr(1); });
    }
    uint8_t EntryBits(int k) const { return torvy->work->collision->entries[k].push; }

    static constexpr uint8_t kOwnBit = 0x01; // a bit of Torvy's own, not the scenes'
    std::vector<std::string> faces;
};

class GemTakenSceneTest : public TorvyWithControlsTest {
protected:
    int PlayNoting() {
        podMade = formOneMade = flashMade = musicOn = false;
        return TorvyWithControlsTest::PlayNoting(EventId::TorvyVillainFeedsTheGem, &Ev0034Header, [&] {
            podMade = podMade || HoverPodTask != nullptr;
            formOneMade = formOneMade || Murko1Task != nullptr;
            flashMade = flashMade || Ev0034.flash.get() != nullptr;
            musicOn = musicOn || CurrentTrack == 33;
        });
    }
    bool Noted(const std::string& face) const { return Started(face) > 0; }

    bool podMade = false, formOneMade = false, flashMade = false, musicOn = false;
};

// Played or skipped, before the claw, as it snatches the gem, half-way and
// near the end: Torvy stands where Orlumbra goes on, facing as he does for
// the last lines, and the pod, the gem, the hands, the puffs, the bands, the
// flash, the creature's forms and its glowing pieces are all gone.
TEST_F(GemTakenSceneTest, TorvyEndsWhereOrlumbraGoesOnAndAllTheSceneMadeIsGonePlayedOrSkipped) {
    const int length = PlayNoting();
    ASSERT_LT(length, 6000);
    EXPECT_GT(length, 2000);
    EXPECT_TRUE(podMade);
    EXPECT_TRUE(formOneMade);
    EXPECT_TRUE(flashMade);
    EXPECT_TRUE(musicOn);
    for (int from : {0, 61, 560, length / 2, length - 60}) {
        SCOPED_TRACE(from);
        if (from) ASSERT_GT(PlaySkipped(EventId::TorvyVillainFeedsTheGem, &Ev0034Header, from, length), 0);
        EXPECT_FLOAT_EQ(torvy->work->position.x, kEv0034EndX);
        EXPECT_FLOAT_EQ(torvy->work->position.y, kEv0034EndY);
        EXPECT_FLOAT_EQ(torvy->work->position.z, kEv0034EndZ);
        EXPECT_EQ(torvy->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv0034EndFacing)).Units() & 0xFFFF);
        EXPECT_EQ(EV_GetPlayer(kEv0034ZibexSlot), nullptr);
        for (const EventTaskRef* ref : {&Ev0034.gem, &Ev0034.flash, &Ev0034.bigPuffs, &Ev0034.greyPuffs, &Ev0034.hand1,
                                        &Ev0034.hand2, &Ev0034.hand3, &Ev0034.topBand, &Ev0034.bottomBand})
            EXPECT_EQ(ref->get(), nullptr);
        for (Task* global : {HoverPodTask, Murko0Task, Murko1Task, MurkoBitEmitterTask}) EXPECT_EQ(global, nullptr);
        for (Task* mover : MoverSlots) EXPECT_EQ(mover, nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

// Torvy wonders at the monster (line 6) and asks Zibex along (line 20) with
// the mouth of the voices playing: the Japanese string, the English one,
// none for any other voices.
TEST_F(GemTakenSceneTest, TorvysWonderAndLastLineTakeTheMouthOfTheVoicesPlaying) {
    const struct {
        uint32_t voices;
        bool japanese, english;
    } cases[] = {{0, true, false}, {1, false, true}, {2, false, false}};
    const uint32_t saved = SpeechLanguage;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voices);
        SpeechLanguage = c.voices;
        PlayNoting();
        EXPECT_TRUE(Noted("PCPDDP")) << "his first line, the same with any voices";
        EXPECT_EQ(Noted(kEv0034WonderFaceJapanese), c.japanese);
        EXPECT_EQ(Noted(kEv0034LastFaceJapanese), c.japanese);
        EXPECT_EQ(Noted(kEv0034WonderFaceEnglish), c.english);
        EXPECT_EQ(Noted(kEv0034LastFaceEnglish), c.english);
    }
    SpeechLanguage = saved;
}

TEST(TorvyScenes, TheGemScenesSplitLinesAreNullOnlyInSlotZero) {
    // Slot 0 holds lines 7-8, 14-15 and 20-21 in the first of each.
    for (std::size_t k = 0; k < Ev0034Lines.kLines; ++k) {
        const bool split = k == 8 || k == 15 || k == 21;
        EXPECT_EQ(Ev0034Lines.slots[0][k] == nullptr, split) << k;
        for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
            ASSERT_NE(Ev0034Lines.slots[slot][k], nullptr) << slot << " " << k;
            EXPECT_EQ(Ev0034Lines.slots[slot][k][0], kCentredBlock);
        }
    }
}

// The white gem: played, or skipped before the pod comes, as the flash
// strikes, after the beam has freed the gem and near the end, the pod, the
// beam, the white and Zibex are gone and the controls back; Torvy is left
// where he lies, as the field starts anew after it.
TEST_F(TorvySceneTest, TheWhiteGemSceneFreesWhatItMadePlayedOrSkipped) {
    bool podMade = false, beamMade = false, gemFreedInPlay = false, musicOn = false;
    StartScript(EventNumber(EventId::TorvyWhiteGemTaken), &Ev0035Header);
    int length = 0;
    while (EV_IsThreadActive() && length < 3000) {
        ++length;
        const bool hadGem = Ev0035.gem.get() != nullptr;
        Pass();
        podMade = podMade || HoverPodTask != nullptr;
        beamMade = beamMade || Ev0035.beam.get() != nullptr;
        gemFreedInPlay = gemFreedInPlay || (hadGem && Ev0035.gem.get() == nullptr && Ev0035.beam.get() != nullptr);
        musicOn = musicOn || CurrentTrack == 33;
    }
    Passes(12);
    ASSERT_LT(length, 3000);
    EXPECT_GT(length, 480); // the beats' own waits
    EXPECT_TRUE(podMade);
    EXPECT_TRUE(beamMade);
    EXPECT_TRUE(gemFreedInPlay) << "the pod takes the gem while its beam is still there";
    EXPECT_TRUE(musicOn);
    for (int from : {0, 61, 340, 440, length - 60}) {
        SCOPED_TRACE(from);
        if (from) ASSERT_GT(PlaySkipped(EventId::TorvyWhiteGemTaken, &Ev0035Header, from, length), 0);
        EXPECT_EQ(EV_GetPlayer(kEv0035ZibexSlot), nullptr);
        for (const EventTaskRef* ref : {&Ev0035.gem, &Ev0035.beam, &Ev0035.white}) EXPECT_EQ(ref->get(), nullptr);
        EXPECT_EQ(HoverPodTask, nullptr);
        for (Task* mover : MoverSlots) EXPECT_EQ(mover, nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

// Torvy's leap as the gem falls goes through his own controls: four steps
// with nothing held, the button held 22 with the stick at rest, 46 more.
TEST(TorvyScenes, TorvysLeapIsTwentyTwoStepsOfTheButtonAfterFourOfNothing) {
    ASSERT_EQ(Ev0035TorvyJumps.count, 72u);
    for (uint32_t k = 0; k < Ev0035TorvyJumps.count; ++k) {
        const PadInputRecord& r = Ev0035TorvyJumps.records[k];
        EXPECT_EQ(r.buttons, (k >= 4 && k < 26) ? 0x04 : 0x00) << k;
        EXPECT_EQ(r.strength, 0) << k;
    }
}

// Brakklod's demand: played or skipped as soon as it can be, between the
// punches, half-way and near the end, Torvy is put where the scripted fight
// goes on, facing 0x6400, Brakklod and Zibex are gone, and Torvy's entries
// have back the bytes they had: the scene gives them both its bits and
// takes back only one, which left them centred on the world.
TEST_F(TorvyWithControlsTest, BrakklodsDemandGivesTorvysCollisionBackAsItFoundItPlayedOrSkipped) {
    uint8_t bitsSeen = 0;
    bool musicOn = false;
    const int length = PlayNoting(EventId::BrakklodKnocksTorvyBack, &Ev0038Header, [&] {
        bitsSeen |= EntryBits(0) | EntryBits(1);
        musicOn = musicOn || CurrentTrack == 92;
    });
    ASSERT_LT(length, 6000);
    EXPECT_GT(length, 630); // the beats' own waits
    EXPECT_EQ(bitsSeen & kSceneCollisionBits, kSceneCollisionBits) << "the scene gave them";
    EXPECT_TRUE(musicOn);
    for (int from : {0, 61, 300, length / 2, length - 60}) {
        SCOPED_TRACE(from);
        if (from) ASSERT_GT(PlaySkipped(EventId::BrakklodKnocksTorvyBack, &Ev0038Header, from, length), 0);
        EXPECT_FLOAT_EQ(torvy->work->position.x, kEv0038EndX);
        EXPECT_FLOAT_EQ(torvy->work->position.y, kEv0038EndY);
        EXPECT_FLOAT_EQ(torvy->work->position.z, kEv0038EndZ);
        EXPECT_EQ(torvy->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv0038EndFacing)).Units() & 0xFFFF);
        EXPECT_EQ(EntryBits(0), 0);
        EXPECT_EQ(EntryBits(1), kOwnBit);
        EXPECT_EQ(EV_GetPlayer(kEv0038BrakklodSlot), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv0038ZibexSlot), nullptr);
        for (Task* mover : MoverSlots) EXPECT_EQ(mover, nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

// Torvy asks what Brakklod is doing with the mouth of the voices playing
// ("FFF" with the Japanese, "DE" with the English, none with others) and
// refuses him with "FFF" whatever they are.
TEST_F(TorvyWithControlsTest, TorvysQuestionToBrakklodTakesTheMouthOfTheVoicesPlaying) {
    const struct {
        uint32_t voices;
        long fff, de;
    } cases[] = {{0, 2, 0}, {1, 1, 1}, {2, 1, 0}};
    const uint32_t saved = SpeechLanguage;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voices);
        SpeechLanguage = c.voices;
        PlayNoting(EventId::BrakklodKnocksTorvyBack, &Ev0038Header, [] {});
        EXPECT_EQ(Started(kEv0038AskFaceJapanese), c.fff);
        EXPECT_EQ(Started(kEv0038AskFaceEnglish), c.de);
    }
    SpeechLanguage = saved;
}

// Brakklod's punches: button 2 in steps 1-7, 16-22 and 34-49, nothing else.
TEST(TorvyScenes, BrakklodsPunchesHoldTheButtonInThreeRuns) {
    ASSERT_EQ(Ev0038BrakklodPunches.count, 49u);
    for (uint32_t k = 0; k < Ev0038BrakklodPunches.count; ++k) {
        const bool held = k < 7 || (k >= 15 && k < 22) || k >= 33;
        EXPECT_EQ(Ev0038BrakklodPunches.records[k].buttons, held ? 0x02 : 0x00) << k;
    }
}

// The gems lost: played, or skipped as soon as it can be, as the beam lifts
// the gems and after the fourth form is made (the second freed twice), the
// pod, the beam, both gems, the sparkles, the glow, the black, the
// creature's forms and its glow are gone, Brakklod and Zibex too, and
// Torvy's entries have back the bytes they had.
TEST_F(TorvyWithControlsTest, TheGemsLostFreesAllItMadeAndGivesTorvysCollisionBackPlayedOrSkipped) {
    uint8_t bitsSeen = 0;
    bool formTwo = false, formFour = false, music37 = false;
    const int length = PlayNoting(EventId::TorvyMurkoTakesItsFourthForm, &Ev0039Header, [&] {
        bitsSeen |= EntryBits(0) | EntryBits(1);
        formTwo = formTwo || Murko2Task != nullptr;
        formFour = formFour || Murko4Task != nullptr;
        music37 = music37 || CurrentTrack == 37;
    });
    ASSERT_LT(length, 6000);
    EXPECT_GT(length, 2100); // its 2188 frames, voices aside
    EXPECT_EQ(bitsSeen & kSceneCollisionBits, kSceneCollisionBits);
    EXPECT_TRUE(formTwo);
    EXPECT_TRUE(formFour);
    EXPECT_TRUE(music37);
    for (int from : {0, 61, 420, length - 250}) {
        SCOPED_TRACE(from);
        if (from) ASSERT_GT(PlaySkipped(EventId::TorvyMurkoTakesItsFourthForm, &Ev0039Header, from, length), 0);
        for (const EventTaskRef* ref : {&Ev0039.blueGem, &Ev0039.greenGem, &Ev0039.sparkles1, &Ev0039.sparkles2,
                                        &Ev0039.beam, &Ev0039.glow, &Ev0039.endFade})
            EXPECT_EQ(ref->get(), nullptr);
        for (Task* global : {HoverPodTask, Murko2Task, Murko4Task, MurkoBitEmitterTask}) EXPECT_EQ(global, nullptr);
        EXPECT_EQ(EntryBits(0), 0);
        EXPECT_EQ(EntryBits(1), kOwnBit);
        EXPECT_EQ(EV_GetPlayer(kEv0039BrakklodSlot), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv0039ZibexSlot), nullptr);
        for (Task* mover : MoverSlots) EXPECT_EQ(mover, nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

// As Graxol calls them fools, Torvy turns half round to face the pod behind
// him: his forward after is his forward before reversed, and points along
// -z, where the pod hangs.
TEST_F(TorvyWithControlsTest, TorvyTurnsHalfRoundToThePodWhenGraxolMocksThem) {
    int32_t before = 0, after = 0;
    bool seen = false;
    int32_t last = torvy->work->rotation.y;
    PlayNoting(EventId::TorvyMurkoTakesItsFourthForm, &Ev0039Header, [&] {
        Task* zibex = EV_GetPlayer(kEv0039ZibexSlot);
        const bool placed = zibex && std::fabs(zibex->work->position.x - 37.3f) < 0.01f &&
                            std::fabs(zibex->work->position.z - 213.3f) < 0.01f;
        if (placed && !seen) {
            seen = true;
            before = last;
            after = torvy->work->rotation.y;
        }
        last = torvy->work->rotation.y;
    });
    ASSERT_TRUE(seen);
    const auto forward = [](int32_t yaw) {
        const float a = static_cast<float>(yaw & 0xFFFF) * 6.2831853f / 65536.0f;
        return std::pair{std::cos(a), std::sin(a)}; // a player's forward, (cos, sin) of his yaw
    };
    const auto [bx, bz] = forward(before);
    const auto [ax, az] = forward(after);
    EXPECT_NEAR(ax, -bx, 0.01f);
    EXPECT_NEAR(az, -bz, 0.01f);
    EXPECT_LT(az, -0.9f) << "he faces -z, the pod";
}

TEST(TorvyScenes, GraxolsLaughHasNoTextInSlotZero) {
    for (std::size_t k = 0; k < Ev0039Lines.kLines; ++k) {
        EXPECT_EQ(Ev0039Lines.slots[0][k] == nullptr, k == 1) << k;
        for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) EXPECT_NE(Ev0039Lines.slots[slot][k], nullptr);
    }
}

// Graxol leaving: while it plays Orlumbra looks as its first area does;
// played or skipped it looks as the clip level's area again after, Torvy is
// put on his spot and the pod, the beam, the fortress, Brakklod and Zibex
// are gone.
TEST_F(TorvySceneTest, GraxolLeavingShowsTheFirstAreasLookThenTheCurrentOnePlayedOrSkipped) {
    const int32_t savedClip = Settings.clipLevel;
    Settings.clipLevel = 2; // the least detail, as the options set it
    const OrlumbraLook first = OrlumbraLook::OfRow(0), current = OrlumbraLook::OfRow(2);
    ASSERT_FALSE(first == current) << "the two rows must differ for the test to tell them apart";
    bool firstDuring = true;
    StartScript(EventNumber(EventId::TorvyVillainLeavesForTheFortress), &Ev003AHeader);
    int length = 0;
    while (EV_IsThreadActive() && length < 6000) {
        ++length;
        Pass();
        if (EV_IsThreadActive() && length > 2 && length < 500) firstDuring = firstDuring && OrlumbraLook::Now() == first;
    }
    Passes(12);
    ASSERT_LT(length, 6000);
    EXPECT_TRUE(firstDuring);
    for (int from : {0, 61, length / 2}) {
        SCOPED_TRACE(from);
        if (from) ASSERT_GT(PlaySkipped(EventId::TorvyVillainLeavesForTheFortress, &Ev003AHeader, from, length), 0);
        EXPECT_TRUE(OrlumbraLook::Now() == current);
        EXPECT_FLOAT_EQ(torvy->work->position.x, kEv003AEndX);
        EXPECT_FLOAT_EQ(torvy->work->position.z, kEv003AEndZ);
        EXPECT_EQ(torvy->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv003AEndFacing)).Units() & 0xFFFF);
        EXPECT_EQ(Ev003A.beam.get(), nullptr);
        EXPECT_EQ(HoverPodTask, nullptr);
        EXPECT_EQ(EV_GetModelSlot(kEv003AFortressSlot), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv003ABrakklodSlot), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv003AZibexSlot), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
    Settings.clipLevel = savedClip;
}

// The nodes drawn under a model's root: every node its child and sibling
// links reach.
std::set<const ObjectNode*> DrawnNodes(const ObjectNode* root) {
    std::set<const ObjectNode*> seen;
    std::vector<const ObjectNode*> open = {root};
    while (!open.empty()) {
        const ObjectNode* n = open.back();
        open.pop_back();
        if (n == nullptr || !seen.insert(n).second) continue;
        open.push_back(n->child);
        open.push_back(n->sibling);
    }
    return seen;
}

// Every node's two links, by node.
std::vector<std::pair<const ObjectNode*, const ObjectNode*>> Links(const std::set<const ObjectNode*>& nodes) {
    std::vector<std::pair<const ObjectNode*, const ObjectNode*>> links;
    for (const ObjectNode* n : nodes) links.emplace_back(n->child, n->sibling);
    return links;
}

// The take-off: the Vortalk's model is shared, so played or skipped early,
// mid-way or late it is left with every link as it was, the workshop's two
// flags are clear again, and what the scene made is gone. While it plays
// both figures are hidden from its first frame, flag 33 goes up before 34,
// and the pilot shows before the rider; a second play hides them again.
TEST_F(TorvySceneTest, TheTakeOffLeavesThePlaneModelAndTheWorkshopFlagsAsItFoundThem) {
    const Action* plane = EventActorModelSlots.vortalkRiders;
    ASSERT_NE(plane, nullptr);
    const ObjectNode* root = plane->object;
    const std::set<const ObjectNode*> whole = DrawnNodes(root);
    const auto links = Links(whole);
    const ObjectNode* pilot = Ev003BPlane.pilot;
    const ObjectNode* rider = Ev003BPlane.rider;
    ASSERT_TRUE(pilot && rider && whole.count(pilot) && whole.count(rider));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        StartScript(EventNumber(EventId::TorvyTakesOffWithZibexOnTheWing), &Ev003BHeader);
        int length = 0, flag33At = 0, flag34At = 0, pilotAt = 0, riderAt = 0;
        bool hiddenAtFirst = false;
        while (EV_IsThreadActive() && length < 6000) {
            ++length;
            Pass();
            if (!EV_IsThreadActive()) break;
            const auto drawn = DrawnNodes(root);
            if (length == 2) hiddenAtFirst = !drawn.count(pilot) && !drawn.count(rider);
            if (!flag33At && EventFlags[kGateSetFlag]) flag33At = length;
            if (!flag34At && EventFlags[kSideGateFlag]) flag34At = length;
            if (!pilotAt && drawn.count(pilot)) pilotAt = length;
            if (!riderAt && drawn.count(rider)) riderAt = length;
        }
        Passes(12);
        ASSERT_LT(length, 6000);
        EXPECT_TRUE(hiddenAtFirst);
        EXPECT_GT(flag33At, 0);
        EXPECT_GT(flag34At, flag33At);
        EXPECT_GE(pilotAt, flag34At - 2);
        EXPECT_GT(riderAt, pilotAt);
        for (int from : {0, 61, 400, 900}) {
            SCOPED_TRACE(from);
            if (from) ASSERT_GT(PlaySkipped(EventId::TorvyTakesOffWithZibexOnTheWing, &Ev003BHeader, from, length), 0);
            EXPECT_EQ(DrawnNodes(root), whole);
            EXPECT_EQ(Links(whole), links);
            EXPECT_EQ(EventFlags[kGateSetFlag], 0);
            EXPECT_EQ(EventFlags[kSideGateFlag], 0);
            EXPECT_EQ(Ev003B.plane.get(), nullptr);
            EXPECT_EQ(Ev003B.fade.get(), nullptr);
            EXPECT_EQ(EV_GetPlayer(kEv003BZibexSlot), nullptr);
            for (Task* mover : MoverSlots) EXPECT_EQ(mover, nullptr);
            EXPECT_EQ(LiveTaskCount(), baseline);
            EXPECT_TRUE(IsControlEnabled());
        }
    }
}

// The dream's track turns Zibex along it wherever it bends: each point's
// path angle, an object's yaw, sends his local +z toward the next point.
// The track runs west-south-west, swings round through south and on to
// south-east: headings in two quarters either side of south.
TEST(TorvyScenes, TheDreamTrackTurnsZibexAlongItAtEveryHeadingItTakes) {
    BindEv003E(); // as start-up binds it
    ASSERT_EQ(Ev003EDreamTrack.count, 213);
    std::set<int> quarters;
    for (int i = 0; i + 1 < Ev003EDreamTrack.count; ++i) {
        SCOPED_TRACE(i);
        const ActorPathPoint& a = Ev003EDreamTrack.points[i];
        const ActorPathPoint& b = Ev003EDreamTrack.points[i + 1];
        const Vec3 facing = ObjectYaw(static_cast<uint8_t>(a.angleY) << 8).ZDirection();
        const float dx = b.x - a.x, dz = b.z - a.z, len = std::sqrt(dx * dx + dz * dz);
        ASSERT_GT(len, 0.0f);
        // Within 3 degrees: the angle keeps a 256th of a turn.
        EXPECT_GT((facing.x * dx + facing.z * dz) / len, std::cos(3.0f * 3.14159265f / 180.0f));
        quarters.insert((Heading::FromDirection(dx, dz).Units() & 0xFFFF) >> 14);
    }
    EXPECT_EQ(quarters, (std::set<int>{1, 2}));
}

// The dream takes from Torvy the upgrade flag 219 grants while it plays
// and gives his upgrade word back as it was, played or skipped early or
// late; the tint, the black and Zibex are gone.
TEST_F(TorvySceneTest, TheDreamGivesBackTorvysUpgradesPlayedOrSkipped) {
    PlayerWork work{};
    constexpr uint16_t kHeld = 0x0231; // the dream's upgrade among others
    work.upgradeBits = kHeld;
    PlayerWorks[0] = &work;
    StartScript(EventNumber(EventId::TorvysDream), &Ev003EHeader);
    int length = 0, firstTaken = 0, lastTaken = 0, takenFrames = 0;
    while (EV_IsThreadActive() && length < 6000) {
        ++length;
        Pass();
        if (work.upgradeBits != kHeld) {
            EXPECT_EQ(work.upgradeBits, kHeld & ~kEv003EDreamlessUpgrade);
            firstTaken = firstTaken ? firstTaken : length;
            lastTaken = length;
            ++takenFrames;
        }
    }
    Passes(12);
    ASSERT_LT(length, 6000);
    // Taken from the first pass to the clean-up, a few passes before the end.
    EXPECT_EQ(firstTaken, 1);
    EXPECT_GE(lastTaken, length - 5);
    EXPECT_EQ(takenFrames, lastTaken);
    for (int from : {0, 61, 900, length - 40}) {
        SCOPED_TRACE(from);
        if (from) ASSERT_GT(PlaySkipped(EventId::TorvysDream, &Ev003EHeader, from, length), 0);
        EXPECT_EQ(work.upgradeBits, kHeld);
        EXPECT_EQ(Ev003E.upgradesSaved, 0u);
        EXPECT_EQ(Ev003E.tint.get(), nullptr);
        EXPECT_EQ(Ev003E.black.get(), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv003EZibexSlot), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
    PlayerWorks[0] = nullptr;
}

// Torvy's waking: his tail lies still while he sleeps; played or skipped
// asleep, awake or at the end he stands where he got up, facing as he did,
// with both of the scene's display bits clear and the others as they were.
TEST_F(TorvySceneTest, WakingLeavesTorvyStandingWithHisDisplayBitsClearPlayedOrSkipped) {
    constexpr uint8_t kOther = 0x01;
    TorvyControlBits(torvy->work) = kOther;
    StartScript(EventNumber(EventId::TorvyWakes), &Ev0040Header);
    int length = 0;
    bool stillAsleep = true;
    while (EV_IsThreadActive() && length < 6000) {
        ++length;
        Pass();
        if (EV_IsThreadActive() && length > 1 && length < 400)
            stillAsleep = stillAsleep && (TorvyControlBits(torvy->work) & kTorvyEventNoMorph);
    }
    Passes(12);
    ASSERT_LT(length, 6000);
    EXPECT_TRUE(stillAsleep);
    for (int from : {0, 61, 400, length - 40}) {
        SCOPED_TRACE(from);
        if (from) {
            TorvyControlBits(torvy->work) = kOther;
            ASSERT_GT(PlaySkipped(EventId::TorvyWakes, &Ev0040Header, from, length), 0);
        }
        EXPECT_FLOAT_EQ(torvy->work->position.x, kEv0040EndX);
        EXPECT_FLOAT_EQ(torvy->work->position.y, kEv0040EndY);
        EXPECT_FLOAT_EQ(torvy->work->position.z, kEv0040EndZ);
        EXPECT_EQ(torvy->work->rotation.y & 0xFFFF, 0x4000);
        EXPECT_EQ(TorvyControlBits(torvy->work), kOther);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

// The new plane's take-off: the doors by the runway open on beat 18, shut
// and open again on beat 20; played, or skipped early or late, they are
// left open as the take-off leaves them. The rider is hidden while the plane
// climbs its ramp and the shared model's links are as they were after,
// played or skipped, a second time too.
TEST_F(TorvySceneTest, TheNewPlanesTakeOffLeavesTheDoorsOpenAndThePlaneWhole) {
    ASSERT_NE(Ev0047Rider.rider, nullptr);
    const ObjectNode* root = Ev0017PlaneModel();
    const std::set<const ObjectNode*> whole = DrawnNodes(root);
    const auto links = Links(whole);
    ASSERT_TRUE(whole.count(Ev0047Rider.rider));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EventFlags[kEv0047DoorsFlag] = 0;
        StartScript(EventNumber(EventId::TorvysNewPlaneTakesOff), &Ev0047Header);
        std::vector<uint8_t> doors;
        int length = 0;
        bool riderHidden = false;
        while (EV_IsThreadActive() && length < 6000) {
            ++length;
            Pass();
            const uint8_t now = EventFlags[kEv0047DoorsFlag];
            if (doors.empty() || doors.back() != now) doors.push_back(now);
            riderHidden = riderHidden || !DrawnNodes(root).count(Ev0047Rider.rider);
        }
        Passes(12);
        ASSERT_LT(length, 6000);
        EXPECT_EQ(doors, (std::vector<uint8_t>{0, kEv0047DoorsOpen, 0, kEv0047DoorsOpen}));
        EXPECT_TRUE(riderHidden);
        for (int from : {0, 61, 400, length - 40}) {
            SCOPED_TRACE(from);
            if (from) {
                EventFlags[kEv0047DoorsFlag] = 0;
                ASSERT_GT(PlaySkipped(EventId::TorvysNewPlaneTakesOff, &Ev0047Header, from, length), 0);
            }
            EXPECT_EQ(EventFlags[kEv0047DoorsFlag], kEv0047DoorsOpen);
            EXPECT_EQ(Links(whole), links);
            EXPECT_EQ(DrawnNodes(root), whole);
            EXPECT_EQ(Ev0047.plane.get(), nullptr);
            EXPECT_EQ(Ev0047.gem.get(), nullptr);
            EXPECT_EQ(Ev0047.fade.get(), nullptr);
            EXPECT_EQ(Ev0047.fadeOut.get(), nullptr);
            for (Task* mover : MoverSlots) EXPECT_EQ(mover, nullptr);
            EXPECT_EQ(LiveTaskCount(), baseline);
            EXPECT_TRUE(IsControlEnabled());
        }
    }
    EventFlags[kEv0047DoorsFlag] = 0;
}

// The frog takes the red gem: the gem goes while the frog is still there,
// and Torvy calls after it with the mouth of the voices playing ("I" with
// the Japanese, "II" with the English, none with others). Played, or
// skipped early, half-way or late, he is left running after it where the
// scene puts him, facing as it does, and the frog and gem are gone.
TEST_F(TorvyWithControlsTest, TheFrogTakesTheGemAndTorvyIsLeftGivingChase) {
    const struct {
        uint32_t voices;
        bool japanese, english;
    } cases[] = {{0, true, false}, {1, false, true}, {2, false, false}};
    const uint32_t saved = SpeechLanguage;
    int length = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voices);
        SpeechLanguage = c.voices;
        bool gemMade = false, takenFromUnderTheFrog = false;
        length = PlayNoting(EventId::FrogTakesTheRedGem, &Ev0042Header, [&] {
            gemMade = gemMade || Ev0042.gem.get() != nullptr;
            takenFromUnderTheFrog = takenFromUnderTheFrog || (gemMade && !Ev0042.gem.get() && Ev0042.frog.get());
        });
        ASSERT_LT(length, 6000);
        EXPECT_TRUE(takenFromUnderTheFrog);
        EXPECT_GT(Started("GE"), 0) << "his first line, the same with any voices";
        EXPECT_EQ(std::count(faces.begin(), faces.end(), "II") > 0, c.english);
        EXPECT_EQ(std::count(faces.begin(), faces.end(), "I") > 0, c.japanese);
    }
    SpeechLanguage = saved;
    for (int from : {0, 61, length / 2, length - 60}) {
        SCOPED_TRACE(from);
        if (from) ASSERT_GT(PlaySkipped(EventId::FrogTakesTheRedGem, &Ev0042Header, from, length), 0);
        EXPECT_FLOAT_EQ(torvy->work->position.x, kEv0042TorvyEnd.x);
        EXPECT_FLOAT_EQ(torvy->work->position.y, kEv0042TorvyEnd.y);
        EXPECT_FLOAT_EQ(torvy->work->position.z, kEv0042TorvyEnd.z);
        EXPECT_EQ(torvy->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv0042TorvyFacing)).Units() & 0xFFFF);
        EXPECT_EQ(Ev0042.frog.get(), nullptr);
        EXPECT_EQ(Ev0042.gem.get(), nullptr);
        for (Task* mover : MoverSlots) EXPECT_EQ(mover, nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

// Torvy comes out of the white in the past: the white is up from the
// scene's first frames and gone again, played or skipped early, half-way
// or late, with Torvy where he came out, facing as he did.
TEST_F(TorvySceneTest, TorvyComesOutOfTheWhiteInThePastAndTheWhiteIsGoneAfter) {
    StartScript(EventNumber(EventId::TorvyArrivesInThePast), &Ev0044Header);
    int length = 0;
    bool white = false;
    while (EV_IsThreadActive() && length < 6000) {
        ++length;
        Pass();
        white = white || (length < 10 && WhiteFlashTask != nullptr);
    }
    Passes(12);
    ASSERT_LT(length, 6000);
    EXPECT_TRUE(white);
    for (int from : {0, 61, length / 2, length - 60}) {
        SCOPED_TRACE(from);
        if (from) ASSERT_GT(PlaySkipped(EventId::TorvyArrivesInThePast, &Ev0044Header, from, length), 0);
        EXPECT_EQ(WhiteFlashTask, nullptr);
        EXPECT_FLOAT_EQ(torvy->work->position.x, kEv0044TorvyAt.x);
        EXPECT_FLOAT_EQ(torvy->work->position.z, kEv0044TorvyAt.z);
        EXPECT_EQ(torvy->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv0044TorvyFacing)).Units() & 0xFFFF);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

// The mouth strings a task starts over a run, each noted once as it starts
// (the rest of the one before it, with no clearing between, is that one).
class FaceNotes {
public:
    void Note(const Task* task) {
        const PlayerControlWork* c = task && task->work ? task->work->control : nullptr;
        const std::string now = c && c->faceLetters ? c->faceLetters : "";
        if (!now.empty() && (last_.size() < now.size() || last_.compare(last_.size() - now.size(), now.size(), now) != 0))
            started_.push_back(now);
        last_ = now;
    }
    // Whether the string started: noted whole, or its rest once its first
    // letter showed within the pass that started it.
    bool Started(const std::string& face) const {
        return std::any_of(started_.begin(), started_.end(),
                           [&](const std::string& f) { return f == face || f == face.substr(1); });
    }

private:
    std::string last_;
    std::vector<std::string> started_;
};

// Ossra's saying: her mouth follows the voices playing (a string some lines
// give only the Japanese or only the English voices, none with others); the
// white that ends it rises to full and is still held as the scene ends.
// Played, or skipped early, half-way or late, Ossra and the white are gone.
TEST_F(TorvySceneTest, OssrasSayingEndsInTheWhiteAndLeavesNoOssra) {
    const struct {
        uint32_t voices;
        bool japanese, english;
    } cases[] = {{0, true, false}, {1, false, true}, {2, false, false}};
    const uint32_t saved = SpeechLanguage;
    int length = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voices);
        SpeechLanguage = c.voices;
        FaceNotes ossra;
        StartScript(EventNumber(EventId::OssrasSayingToTorvy), &Ev0045Header);
        length = 0;
        int flashFrom = 0, fullAt = 0;
        uint32_t lastAlpha = 0;
        int8_t lastMode = -1;
        while (EV_IsThreadActive() && length < 6000) {
            ++length;
            Pass();
            ossra.Note(EV_GetPlayer(kEv0045OssraSlot));
            if (WhiteFlashTask == nullptr) continue;
            const auto* r = static_cast<const WhiteFlashRecord*>(WhiteFlashTask->work->workPtrB);
            lastAlpha = r->color >> 24;
            lastMode = WhiteFlashTask->work->mode;
            if (!flashFrom) flashFrom = length;
            if (!fullAt && lastAlpha == 0xFF) fullAt = length;
        }
        Passes(12);
        ASSERT_LT(length, 6000);
        // Rising by 4 a frame it is full some 63 frames after it starts, and
        // its 30-frame hold has not run out 90 frames after.
        ASSERT_GT(flashFrom, 0);
        EXPECT_NEAR(fullAt - flashFrom, 63, 1);
        EXPECT_GT(flashFrom, length - 95);
        EXPECT_EQ(lastAlpha, 0xFFu);
        EXPECT_EQ(lastMode, WhiteFlashMode::Hold);
        // Her greeting's mouth, one for each voices; the saying's first
        // line's only for the English; "DC" for any.
        EXPECT_EQ(ossra.Started("BAAGAG"), c.japanese);
        EXPECT_EQ(ossra.Started("GE"), c.english);
        EXPECT_EQ(ossra.Started("EDELDC"), c.english);
        EXPECT_EQ(ossra.Started("DCDCD"), c.english);
        EXPECT_TRUE(ossra.Started("DC"));
    }
    SpeechLanguage = saved;
    for (int from : {0, 61, length / 2, length - 60}) {
        SCOPED_TRACE(from);
        if (from) ASSERT_GT(PlaySkipped(EventId::OssrasSayingToTorvy, &Ev0045Header, from, length), 0);
        EXPECT_EQ(EV_GetPlayer(kEv0045OssraSlot), nullptr);
        EXPECT_EQ(WhiteFlashTask, nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

// The lines the saying's voice recites centre each line by itself, the
// others their block, in every language slot.
TEST(TorvyScenes, TheSayingsRecitedLinesOpenWithTheirOwnControlByte) {
    const uint32_t saved = TextLanguage;
    for (uint32_t language = 0; language < kTextLanguageCount; ++language) {
        TextLanguage = language;
        for (std::size_t k = 0; k < Ev0045Lines.kLines; ++k) {
            const bool recited = k == 0 || (k >= 6 && k <= 8);
            ASSERT_NE(Ev0045Lines.Line(k), nullptr);
            EXPECT_EQ(Ev0045Lines.Line(k)[0], recited ? '\t' : '\x07') << language << " " << k;
        }
    }
    TextLanguage = saved;
}

// Gub comes for the frog: the scene opens in white, which clears; the frog
// leaps out of Torvy's arms over Gub, who hops as it passes; Torvy wonders
// with the mouth of the voices playing ("D" with the Japanese, "DD" with
// the English, none with others) and finds the gem. Played, or skipped
// early, in the shaking, as Torvy backs off with the frog, half-way or
// late, he is left at the end of his walk toward the workshop facing as
// the scene leaves him, and Gub, the frog, the gem and the white are gone.
TEST_F(TorvyWithControlsTest, GubComesForTheFrogAndTorvyIsLeftWithTheGem) {
    const struct {
        uint32_t voices;
        bool japanese, english;
    } cases[] = {{0, true, false}, {1, false, true}, {2, false, false}};
    const uint32_t saved = SpeechLanguage;
    int length = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voices);
        SpeechLanguage = c.voices;
        bool whiteAtFirst = false, frogOverGub = false, gubHopped = false, gemInHands = false;
        int pass = 0;
        length = PlayNoting(EventId::TorvyGetsTheRedGem, &Ev0046Header, [&] {
            ++pass;
            const Task* fade = Ev0046.fade.get();
            if (pass == 2) whiteAtFirst = fade != nullptr;
            const Task* frog = Ev0046.frog.get();
            const Task* gub = EV_GetPlayer(kEv0046GubSlot);
            // The top of its leap, 84.7 over the ground at 72 where Gub stands.
            if (frog && frog->work->position.y > 84.0f && frog->work->position.z > 190.0f) frogOverGub = true;
            if (gub && gub->work->position.y > 73.5f && gub->work->position.z > 200.0f) gubHopped = true;
            const Task* gem = Ev0046.gem.get();
            if (gem && std::abs(gem->work->position.x - 26.0f) < 0.01f && std::abs(gem->work->position.z - 168.5f) < 0.01f)
                gemInHands = true;
        });
        ASSERT_LT(length, 6000);
        EXPECT_TRUE(whiteAtFirst);
        EXPECT_TRUE(frogOverGub);
        EXPECT_TRUE(gubHopped);
        EXPECT_TRUE(gemInHands);
        EXPECT_GT(Started("J"), 0) << "his yelp, the same with any voices";
        EXPECT_EQ(std::count(faces.begin(), faces.end(), "DD") > 0, c.english);
        EXPECT_EQ(std::count(faces.begin(), faces.end(), "D") > 0, c.japanese);
    }
    SpeechLanguage = saved;
    for (int from : {0, 61, 300, 500, length / 2, length - 60}) {
        SCOPED_TRACE(from);
        if (from) ASSERT_GT(PlaySkipped(EventId::TorvyGetsTheRedGem, &Ev0046Header, from, length), 0);
        EXPECT_FLOAT_EQ(torvy->work->position.x, kEv0046TorvyEnd.x);
        EXPECT_FLOAT_EQ(torvy->work->position.y, kEv0046TorvyEnd.y);
        EXPECT_FLOAT_EQ(torvy->work->position.z, kEv0046TorvyEnd.z);
        EXPECT_EQ(torvy->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv0046TorvyFacing)).Units() & 0xFFFF);
        EXPECT_EQ(EV_GetPlayer(kEv0046GubSlot), nullptr);
        EXPECT_EQ(Ev0046.frog.get(), nullptr);
        EXPECT_EQ(Ev0046.gem.get(), nullptr);
        EXPECT_EQ(Ev0046.fade.get(), nullptr);
        for (Task* mover : MoverSlots) EXPECT_EQ(mover, nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

// Torvy goes alone: the scene sets flag 198 as it starts; his sixth line's
// mouth is "CAED" with the Japanese voices (as his fifth's always is), "CE"
// with the English, none with others. Played, or skipped early, half-way or
// late, the pod, both puff emitters and the black are gone.
TEST_F(TorvyWithControlsTest, TorvyGoesAloneAndLeavesNoPodOrPuffs) {
    // His queued motions play as his own code plays them under a scene.
    torvy->exec = [](Task* t) { PlayControlMotionDefault(t->work); };
    const struct {
        uint32_t voices;
        long caed, ce;
    } cases[] = {{0, 2, 0}, {1, 1, 1}, {2, 1, 0}};
    const uint32_t saved = SpeechLanguage;
    int length = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voices);
        SpeechLanguage = c.voices;
        EventFlags[kEv004EFlag] = 0;
        bool podMade = false, puffsPlaced = false;
        length = PlayNoting(EventId::TorvyGoesAlone, &Ev004EHeader, [&] {
            podMade = podMade || HoverPodTask != nullptr;
            const Task* puffs = Ev004E.secondPuffs.get();
            puffsPlaced = puffsPlaced || (puffs && puffs->work->position.z > 1300.0f);
        });
        ASSERT_LT(length, 6000);
        EXPECT_TRUE(podMade);
        EXPECT_TRUE(puffsPlaced);
        EXPECT_EQ(EventFlags[kEv004EFlag], 1);
        EXPECT_EQ(std::count(faces.begin(), faces.end(), "CAED"), c.caed);
        EXPECT_EQ(std::count(faces.begin(), faces.end(), "CE"), c.ce);
        EXPECT_GT(Started("NAANON"), 0);
    }
    SpeechLanguage = saved;
    for (int from : {0, 61, length / 2, length - 60}) {
        SCOPED_TRACE(from);
        EventFlags[kEv004EFlag] = 0;
        if (from) ASSERT_GT(PlaySkipped(EventId::TorvyGoesAlone, &Ev004EHeader, from, length), 0);
        if (from) EXPECT_EQ(EventFlags[kEv004EFlag], 1);
        EXPECT_EQ(HoverPodTask, nullptr);
        EXPECT_EQ(Ev004E.firstPuffs.get(), nullptr);
        EXPECT_EQ(Ev004E.secondPuffs.get(), nullptr);
        EXPECT_EQ(Ev004E.fade.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
    EventFlags[kEv004EFlag] = 0;
}

// His run up the square: 165 steps; at rest on the first; the stick at full
// tilt toward 0xBA00-0xBF00 after its swing in from 0xDF00 and 0xC200 and
// let go to 185 on step 72; the jump held on 22-27 and 44-48 only; the look
// back on 88-92; 0xC100 untilted on the last three; at rest between.
TEST(TorvyScenes, TorvysRunUpTheSquareIsRecordedAsHeRunsIt) {
    ASSERT_EQ(Ev004ERunUpTheSquare.count, 165u);
    const PadInputRecord* r = Ev004ERunUpTheSquare.records;
    const auto at = [&](int f, int8_t direction, uint8_t tilt) {
        EXPECT_EQ(r[f].direction, direction) << f;
        EXPECT_EQ(r[f].strength, tilt) << f;
    };
    at(0, 0, 0);
    at(1, static_cast<int8_t>(0xDF), 5);
    at(2, static_cast<int8_t>(0xC2), 94);
    for (int f = 0; f < 165; ++f) {
        const bool jump = (f >= 22 && f <= 27) || (f >= 44 && f <= 48);
        EXPECT_EQ(r[f].buttons, jump ? 4 : 0) << f;
        if (f >= 3 && f <= 72) {
            EXPECT_GE(r[f].direction, static_cast<int8_t>(0xBA)) << f;
            EXPECT_LE(r[f].direction, static_cast<int8_t>(0xBF)) << f;
            EXPECT_GE(r[f].strength, f == 72 ? 185 : 250) << f;
        } else if ((f >= 73 && f <= 87) || (f >= 93 && f <= 161)) {
            at(f, 0, 0);
        }
    }
    EXPECT_EQ(r[72].strength, 185);
    const int8_t back[5] = {0x42, 0x3E, 0x3D, 0x3C, 0x39};
    const uint8_t backTilt[5] = {91, 171, 250, 246, 53};
    for (int k = 0; k < 5; ++k) at(88 + k, back[k], backTilt[k]);
    for (int f = 162; f <= 164; ++f) at(f, static_cast<int8_t>(0xC1), 0);
}

// The crash movie's notice and the black over Jackorra's start: neither
// takes the camera, and the skip button, held from the first frame the guard
// would let it count, changes nothing. The notice names its event and shows
// for its 90 frames; the black covers the start for its 50 and leaves Torvy
// placed facing 0. Both give the controls back and leave no task.
TEST_F(TorvySceneTest, TheNoticeAndTheBlackIgnoreTheSkipAndNeverTakeTheCamera) {
    EXPECT_NE(std::string(Ev0053Notice.Line(0)).find("ev0053"), std::string::npos);
    const struct {
        EventId event;
        const EventHeader* header;
        int frames;
    } cases[] = {{EventId::TorvyCrashPlaceholder, &Ev0053Header, kMovieNoteFrames},
                 {EventId::TorvyJackorraBlackScreen, &Ev0058Header, kEv0058BlackFrames}};
    for (const auto& c : cases) {
        SCOPED_TRACE(EventNumber(c.event));
        bool cameraTaken = false, black = false;
        const auto each = [&] {
            cameraTaken = cameraTaken || EventCamera.owner == &EventSlot;
            black = black || Ev0058.black.get() != nullptr;
        };
        const int played = PlaySkippingFrom(EventNumber(c.event), c.header, 0, each);
        const int skipped = PlaySkippingFrom(EventNumber(c.event), c.header, 1, each);
        EXPECT_GE(played, c.frames);
        EXPECT_LT(played, c.frames + 40);
        EXPECT_EQ(skipped, played);
        EXPECT_FALSE(cameraTaken);
        EXPECT_EQ(black, c.header == &Ev0058Header);
        EXPECT_EQ(Ev0058.black.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
    EXPECT_FLOAT_EQ(torvy->work->position.x, kEv0058TorvyAt.x);
    EXPECT_FLOAT_EQ(torvy->work->position.y, kEv0058TorvyAt.y);
    EXPECT_FLOAT_EQ(torvy->work->position.z, kEv0058TorvyAt.z);
    EXPECT_EQ(torvy->work->rotation.y & 0xFFFF, PlayerYaw::FromHeading(Heading(0)).Units() & 0xFFFF);
}

// The two count the gems: the scene opens in white; played, or skipped early, half-way or late, Torvy is left
// where he got up, facing as he lay, and Zibex and the white are gone.
TEST_F(TorvySceneTest, CountingTheGemsOpensInWhiteAndLeavesTorvyWhereHeGotUp) {
    StartScript(EventNumber(EventId::TorvyAndZibexCountTheGems), &Ev0056Header);
    int length = 0;
    bool whiteAtFirst = false, zibexThere = false;
    while (EV_IsThreadActive() && length < 6000) {
        ++length;
        Pass();
        if (length == 2) whiteAtFirst = Ev0056.white.get() != nullptr;
        zibexThere = zibexThere || EV_GetPlayer(kEv0056ZibexSlot) != nullptr;
    }
    Passes(12);
    ASSERT_LT(length, 6000);
    EXPECT_TRUE(whiteAtFirst);
    EXPECT_TRUE(zibexThere);
    for (int from : {0, 61, length / 2, length - 60}) {
        SCOPED_TRACE(from);
        if (from) ASSERT_GT(PlaySkipped(EventId::TorvyAndZibexCountTheGems, &Ev0056Header, from, length), 0);
        EXPECT_FLOAT_EQ(torvy->work->position.x, kEv0056TorvyEnd.x);
        EXPECT_FLOAT_EQ(torvy->work->position.y, kEv0056TorvyEnd.y);
        EXPECT_FLOAT_EQ(torvy->work->position.z, kEv0056TorvyEnd.z);
        EXPECT_EQ(torvy->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv0056TorvyFacing)).Units() & 0xFFFF);
        EXPECT_EQ(EV_GetPlayer(kEv0056ZibexSlot), nullptr);
        EXPECT_EQ(Ev0056.white.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

// The sandboard run's end: the frog is made turned as Torvy's rotation gives
// it, stored unchanged (so facing his heading), and two frames later takes
// his own facing; the glow runs its 459 points from above them down to the
// frog's feet. Mode 1 frees both; played, or skipped early, half-way or
// late, nothing of the scene is left, the white gone too.
TEST_F(TorvySceneTest, TheSandboardRunsEndFreesTheFrogTheGlowAndTheWhite) {
    BindEv0055();
    ASSERT_EQ(Ev0055GlowPath.count, 459);
    EXPECT_FLOAT_EQ(Ev0055GlowPath.points[0].x, 1339.7f);
    EXPECT_FLOAT_EQ(Ev0055GlowPath.points[0].y, -7322.0f);
    EXPECT_FLOAT_EQ(Ev0055GlowPath.points[458].x, 1360.0f);
    EXPECT_FLOAT_EQ(Ev0055GlowPath.points[458].z, -15518.0f);
    StartScript(EventNumber(EventId::TorvyWithTheFrogAfterDunmarro), &Ev0055Header);
    std::vector<int32_t> frogYaw;
    float glowLow = 0.0f;
    int length = 0;
    while (EV_IsThreadActive() && length < 6000) {
        ++length;
        Pass();
        if (const Task* frog = Ev0055.frog.get(); frog && frogYaw.size() < 4) frogYaw.push_back(frog->work->rotation.y & 0xFFFF);
        if (const Task* glow = Ev0055.glow.get()) glowLow = glow->work->position.y;
    }
    Passes(12);
    ASSERT_LT(length, 6000);
    const int32_t torvyYaw = PlayerYaw::FromHeading(Heading(kEv0055TorvyFacing)).Units() & 0xFFFF;
    ASSERT_GE(frogYaw.size(), 3u);
    EXPECT_EQ(frogYaw.front(), kEv0055TorvyFacing);
    EXPECT_EQ(frogYaw.back(), torvyYaw);
    EXPECT_LT(glowLow, -7360.0f) << "down by the frog's feet by the scene's end";
    for (int from : {0, 61, length / 2, length - 60}) {
        SCOPED_TRACE(from);
        if (from) ASSERT_GT(PlaySkipped(EventId::TorvyWithTheFrogAfterDunmarro, &Ev0055Header, from, length), 0);
        EXPECT_EQ(Ev0055.frog.get(), nullptr);
        EXPECT_EQ(Ev0055.glow.get(), nullptr);
        EXPECT_EQ(WhiteFlashTask, nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

// Picking up Zibex at Cindrel: the volcano's nearest view distance while it
// plays, the one of the player's clip level after it, played or skipped
// early or late, at clip levels 0 and 2; the rider hidden until Zibex leaps
// aboard and the shared model whole after, a second time too; Torvy left on
// the ledge and what the scene made gone.
TEST_F(TorvySceneTest, PickingUpZibexKeepsTheNearViewOnlyWhileItPlaysAndLeavesThePlaneWhole) {
    ASSERT_NE(Ev0048Rider.rider, nullptr);
    const ObjectNode* root = Ev0017PlaneModel();
    const std::set<const ObjectNode*> whole = DrawnNodes(root);
    const auto links = Links(whole);
    const int32_t savedClip = Settings.clipLevel;
    const int32_t savedAct = CurrentAct;
    CurrentAct = 1; // the act it plays in
    const CindrelActDraw& act = CindrelDrawTable[1];
    for (int32_t clip : {0, 2}) {
        SCOPED_TRACE(clip);
        Settings.clipLevel = clip;
        SetCindrelActFog(); // as the act starts
        StartScript(EventNumber(EventId::TorvyPicksUpZibexAtCindrel), &Ev0048Header);
        int length = 0, hiddenFor = 0;
        int farFrom = 0;
        bool shownAtTheEnd = false;
        while (EV_IsThreadActive() && length < 6000) {
            ++length;
            Pass();
            if (!EV_IsThreadActive()) break;
            if (FogEmulationRangeA[1] != act.rows[0].viewFar && !farFrom) farFrom = length;
            const bool shown = DrawnNodes(root).count(Ev0048Rider.rider) != 0;
            if (!shown) ++hiddenFor;
            shownAtTheEnd = shown;
        }
        Passes(12);
        ASSERT_LT(length, 6000);
        // Only the clean-up, in the scene's last passes, gives the far view back.
        if (clip != 0) EXPECT_GE(farFrom, length - 5);
        // Hidden from the plane's first frames to the leap, some 800 frames
        // with no voice taking any time, and aboard for the flight after it.
        EXPECT_GT(hiddenFor, 800);
        EXPECT_LT(hiddenFor, length - 300);
        EXPECT_TRUE(shownAtTheEnd);
        for (int from : {0, 61, 700, length - 40}) {
            SCOPED_TRACE(from);
            if (from) ASSERT_GT(PlaySkipped(EventId::TorvyPicksUpZibexAtCindrel, &Ev0048Header, from, length), 0);
            EXPECT_FLOAT_EQ(FogEmulationRangeA[1], act.rows[clip].viewFar);
            EXPECT_EQ(Links(whole), links);
            EXPECT_EQ(DrawnNodes(root), whole);
            EXPECT_FLOAT_EQ(torvy->work->position.x, kEv0048TorvyEnd.x);
            EXPECT_FLOAT_EQ(torvy->work->position.y, kEv0048TorvyEnd.y);
            EXPECT_FLOAT_EQ(torvy->work->position.z, kEv0048TorvyEnd.z);
            EXPECT_EQ(Ev0048.plane.get(), nullptr);
            EXPECT_EQ(Ev0048.fade.get(), nullptr);
            EXPECT_EQ(EV_GetPlayer(kEv0048ZibexSlot), nullptr);
            EXPECT_EQ(EV_GetModelSlot(kEv0048ShipSlot), nullptr);
            for (Task* mover : MoverSlots) EXPECT_EQ(mover, nullptr);
            EXPECT_EQ(LiveTaskCount(), baseline);
            EXPECT_TRUE(IsControlEnabled());
        }
    }
    Settings.clipLevel = savedClip;
    CurrentAct = savedAct;
}

// Zibex's leap: the stick swings from 0x0800 up to 0x1100, back down to
// 0xFC00 and off to 0xE000 at the last; the jump held in steps 54-59 and
// nothing else pressed; tilted 226-243 throughout. The plane's nose, its
// local +z, points along the approach at each of its points.
TEST(TorvyScenes, ZibexsLeapAndThePlanesApproachRunAsTheyShould) {
    BindEv0048(); // as start-up binds it
    ASSERT_EQ(Ev0048ZibexLeapsAboard.count, 108u);
    int highest = -128, lowestBeforeTheLast = 127;
    for (uint32_t i = 0; i < Ev0048ZibexLeapsAboard.count; ++i) {
        const PadInputRecord& r = Ev0048ZibexLeapsAboard.records[i];
        EXPECT_EQ(r.buttons, i >= 54 && i <= 59 ? 4 : 0) << i;
        EXPECT_GE(r.strength, 226) << i;
        EXPECT_LE(r.strength, 243) << i;
        highest = std::max<int>(highest, r.direction);
        if (i < 105) lowestBeforeTheLast = std::min<int>(lowestBeforeTheLast, r.direction);
    }
    EXPECT_EQ(Ev0048ZibexLeapsAboard.records[0].direction, 8);
    EXPECT_EQ(highest, 17);
    EXPECT_EQ(lowestBeforeTheLast, -4);
    EXPECT_EQ(Ev0048ZibexLeapsAboard.records[107].direction, -32);
    ASSERT_EQ(Ev0048Approach.count, 36);
    const ActorPathPoint* p = Ev0048Approach.points;
    EXPECT_FLOAT_EQ(p[0].x, -814.7f);
    EXPECT_FLOAT_EQ(p[35].z, 3162.2f);
    float low = p[0].y, high = p[0].y;
    for (int i = 0; i + 1 < Ev0048Approach.count; ++i) {
        low = std::min(low, p[i].y);
        high = std::max(high, p[i].y);
        const Heading along = Heading::FromDirection(p[i + 1].x - p[i].x, p[i + 1].z - p[i].z);
        const Heading nose = Heading::OfObjectZ(ObjectYaw(p[i].angleY * 0x100));
        EXPECT_LE(std::abs(TurnBetween(along, nose)), 0x100) << i;
    }
    EXPECT_NEAR(low, 1016.8f, 0.5f);
    EXPECT_NEAR(high, 1075.0f, 0.5f);
}

TEST(TorvyScenes, TheOpeningRowsSayWhatTheirScenesUse) {
    struct Case {
        EventId event;
        EventStart start;
        int level, act, voices, music;
        EventPlacing placing;
    } cases[] = {
        {EventId::TorvysPlaneComesDown, EventStart::StoryStep, 26, 3, 9, 25, EventPlacing::None},
        {EventId::ZibexFindsTorvyOnTheBeach, EventStart::LevelExit, 1, 1, 0, 94, EventPlacing::None},
        {EventId::TorvyAndZibexSetOff, EventStart::StoryStep, 26, 4, 13, 94, EventPlacing::PositionAndFacing},
        {EventId::TorvyVillainFeedsTheGem, EventStart::StoryStep, 33, 0, 19, 33, EventPlacing::PositionAndFacing},
        {EventId::TorvyWhiteGemTaken, EventStart::StoryStep, 26, 1, 6, 33, EventPlacing::None},
        {EventId::BrakklodKnocksTorvyBack, EventStart::StoryStep, 33, 0, 5, 92, EventPlacing::PositionAndFacing},
        {EventId::TorvyVillainLeavesForTheFortress, EventStart::StoryStep, 33, 0, 11, 31, EventPlacing::PositionAndFacing},
        {EventId::TorvyTakesOffWithZibexOnTheWing, EventStart::StoryStep, 33, 0, 3, 93, EventPlacing::None},
        {EventId::TorvysDream, EventStart::StoryStep, 33, 2, 0, 36, EventPlacing::None},
        {EventId::FrogTakesTheRedGem, EventStart::StoryStep, 33, 2, 3, 67, EventPlacing::PositionAndFacing},
        {EventId::TorvyArrivesInThePast, EventStart::StoryStep, 34, 0, 2, 95, EventPlacing::None},
        {EventId::OssrasSayingToTorvy, EventStart::StoryStep, 34, 0, 15, 95, EventPlacing::None},
        {EventId::TorvyGetsTheRedGem, EventStart::StoryStep, 33, 0, 6, 90, EventPlacing::PositionAndFacing},
        {EventId::TorvyGoesAlone, EventStart::StoryStep, 26, 3, 7, 37, EventPlacing::None},
        {EventId::TorvyWithTheFrogAfterDunmarro, EventStart::LevelExit, 38, 0, 1, 95, EventPlacing::None},
        {EventId::TorvysNewPlaneTakesOff, EventStart::StoryStep, 33, 0, 6, 93, EventPlacing::None},
        {EventId::TorvyPicksUpZibexAtCindrel, EventStart::LevelExit, 5, 1, 6, 93, EventPlacing::Position},
    };
    for (const Case& c : cases) {
        const auto row = FindEventRow(c.event);
        ASSERT_TRUE(row) << EventNumber(c.event);
        EXPECT_EQ(row->story, EventStory::Torvy);
        EXPECT_EQ(row->start, c.start);
        EXPECT_EQ(row->level, c.level);
        EXPECT_EQ(row->act, c.act);
        EXPECT_EQ(row->VoiceCount(), c.voices);
        EXPECT_TRUE(row->StartsMusic(c.music));
        EXPECT_EQ(row->placing, c.placing);
    }
}

} // namespace

namespace {

// Every one of the crowd stands at its spot of `spots` with rotation y
// `rotationY`.
bool CrowdStandsAt(const Vec3 (&spots)[kEv0051Crowd], int32_t rotationY) {
    for (int i = 0; i < kEv0051Crowd; ++i) {
        const Task* t = Ev0051.crowd[i].get();
        if (!t || !t->work) return false;
        const Vec3 p = t->work->position;
        if (std::fabs(p.x - spots[i].x) > 0.01f || std::fabs(p.y - spots[i].y) > 0.01f ||
            std::fabs(p.z - spots[i].z) > 0.01f || (t->work->rotation.y & 0xFFFF) != (rotationY & 0xFFFF))
            return false;
    }
    return true;
}

TEST_F(TorvyWithControlsTest, TorvyWinsOnHisOwnBeforeTheCrowdAndLeavesNothingPlayedOrSkipped) {
    torvy->exec = [](Task* t) { PlayControlMotionDefault(t->work); };
    // The first line's mouth: "M" with the Japanese voices, "FE" with the
    // English ones, none with any other; the second's "G" or "GE".
    const struct {
        uint32_t voices;
        long m, fe, g, ge;
    } cases[] = {{0, 1, 0, 1, 0}, {1, 0, 1, 0, 1}, {2, 0, 0, 0, 0}};
    const uint32_t saved = SpeechLanguage;
    int length = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voices);
        SpeechLanguage = c.voices;
        bool first = false, gathered = false, faded = false;
        length = PlayNoting(EventId::TorvyWinsOnHisOwn, &Ev0051Header, [&] {
            first = first || CrowdStandsAt(kEv0051CrowdFirst, 0x050F);
            // Made with their rotation as given; turned later by a heading.
            gathered = gathered ||
                       CrowdStandsAt(kEv0051CrowdGathered, PlayerYaw::FromHeading(Heading(kEv0051CrowdFacing)).Units());
            faded = faded || Ev0051.fade.get() != nullptr;
        });
        ASSERT_LT(length, 6000);
        EXPECT_TRUE(first);
        EXPECT_TRUE(gathered);
        EXPECT_TRUE(faded);
        EXPECT_EQ(Started("K"), 1);
        EXPECT_EQ(Started("M"), c.m);
        EXPECT_EQ(Started("FE"), c.fe);
        EXPECT_EQ(Started("G"), c.g);
        EXPECT_EQ(Started("GE"), c.ge);
        EXPECT_EQ(Started("bbbbb"), 1);
    }
    SpeechLanguage = saved;
    for (int from : {0, 61, length / 2, length - 60}) {
        SCOPED_TRACE(from);
        if (from) ASSERT_GT(PlaySkipped(EventId::TorvyWinsOnHisOwn, &Ev0051Header, from, length), 0);
        for (const EventTaskRef& person : Ev0051.crowd) EXPECT_EQ(person.get(), nullptr);
        EXPECT_EQ(Ev0051.fade.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

// His run off to the crowd: 235 steps, at rest on the first, the stick at
// full tilt on 1-229 and let go on the last five.
TEST(TorvyScenes, TorvysRunToTheCrowdIsRecordedAsHeRunsIt) {
    ASSERT_EQ(Ev0051RunToTheCrowd.count, 235u);
    for (uint32_t f = 0; f < Ev0051RunToTheCrowd.count; ++f) {
        SCOPED_TRACE(f);
        const bool running = f >= 1 && f <= 229;
        EXPECT_EQ(Ev0051RunToTheCrowd.records[f].strength, running ? 255 : 0);
        EXPECT_EQ(Ev0051RunToTheCrowd.records[f].buttons, 0);
    }
}

} // namespace

namespace {

// Each of `refs` stands at its spot of `spots` with its rotation y as given.
template <int N>
bool StandAsGiven(const EventTaskRef (&refs)[N], const Ev0050Spot (&spots)[N]) {
    for (int i = 0; i < N; ++i) {
        const Task* t = refs[i].get();
        if (!t || !t->work) return false;
        const Vec3 p = t->work->position;
        if (std::fabs(p.x - spots[i].at.x) > 0.01f || std::fabs(p.z - spots[i].at.z) > 0.01f ||
            (t->work->rotation.y & 0xFFFF) != (spots[i].rotationY & 0xFFFF))
            return false;
    }
    return true;
}

// Graxol at the missile: the crowd and the cars stand where they are put, the
// pod hovers and is gone before the walking machine drops from where it is
// made, Torvy takes his two mouths; played or skipped early, mid-way or late
// (the crowd already gone) nothing the scene made is left, the controls are
// back and Torvy stands where the scene put him.
TEST_F(TorvyWithControlsTest, GraxolAtTheMissileDropsHisMachineAndLeavesNothingPlayedOrSkipped) {
    torvy->exec = [](Task* t) { PlayControlMotionDefault(t->work); };
    bool crowd = false, cars = false, podAloneFirst = false, bothAtOnce = false, machineMade = false;
    float machineHighest = -1e9f, machineLowest = 1e9f;
    const int length = PlayNoting(EventId::GraxolConfrontsTorvyAtTheMissile, &Ev0050Header, [&] {
        crowd = crowd || StandAsGiven(Ev0050.crowd, kEv0050CrowdAt);
        // The cars' y goes to the ground once they snap to it; x and z stay.
        cars = cars || StandAsGiven(Ev0050.cars, kEv0050CarsAt);
        podAloneFirst = podAloneFirst || (HoverPodTask != nullptr && GraxolPodBTask == nullptr && !machineMade);
        bothAtOnce = bothAtOnce || (HoverPodTask != nullptr && GraxolPodBTask != nullptr);
        if (GraxolPodBTask != nullptr) {
            machineMade = true;
            machineHighest = std::max(machineHighest, GraxolPodBTask->work->position.y);
            machineLowest = std::min(machineLowest, GraxolPodBTask->work->position.y);
        }
    });
    ASSERT_LT(length, 6000);
    EXPECT_TRUE(crowd);
    EXPECT_TRUE(cars);
    EXPECT_TRUE(podAloneFirst);
    EXPECT_FALSE(bothAtOnce);
    EXPECT_TRUE(machineMade);
    // Made over the square; with no land under it here it frees itself
    // before it could fall (the kit's run sees it land).
    EXPECT_FLOAT_EQ(machineHighest, kEv0050MachineAt.y);
    EXPECT_FLOAT_EQ(machineLowest, kEv0050MachineAt.y);
    EXPECT_EQ(Started("EDU"), 1);
    EXPECT_EQ(Started("EAE"), 1);
    // Beats 1-17 and the cast's waits come to 982 waited frames, and the
    // windows' animations add a few.
    EXPECT_GE(length, 982);
    for (int from : {0, 61, 300, 500, length - 40}) {
        SCOPED_TRACE(from);
        if (from) ASSERT_GT(PlaySkipped(EventId::GraxolConfrontsTorvyAtTheMissile, &Ev0050Header, from, length), 0);
        for (const EventTaskRef& person : Ev0050.crowd) EXPECT_EQ(person.get(), nullptr);
        for (const EventTaskRef& car : Ev0050.cars) EXPECT_EQ(car.get(), nullptr);
        EXPECT_EQ(GraxolPodBTask, nullptr);
        EXPECT_EQ(HoverPodTask, nullptr);
        for (Task* mover : MoverSlots) EXPECT_EQ(mover, nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
        if (from) {
            EXPECT_FLOAT_EQ(torvy->work->position.x, kEv0050TorvyAt.x);
            EXPECT_FLOAT_EQ(torvy->work->position.z, kEv0050TorvyAt.z);
        }
    }
}

} // namespace

namespace {

// The landing on the fortress: the plane is made 12 over Torvy with its
// rotation as given, then turned and flown from the flight's first point; the
// touchdown's glow shows under it for the one pass the window takes to close;
// played or skipped (before and after the touchdown) the plane and the glow
// are gone and Torvy stands on the deck facing 0 with his controls back.
TEST_F(TorvySceneTest, TheLandingOnTheFortressLeavesTorvyOnTheDeckPlayedOrSkipped) {
    BindEv0054(); // as start-up binds it
    bool madeOverTorvy = false, flown = false, glowed = false;
    float lowest = 1e9f;
    StartScript(EventNumber(EventId::TorvyLandsOnTheFortress), &Ev0054Header);
    int length = 0;
    while (EV_IsThreadActive() && length < 6000) {
        ++length;
        Pass();
        const Task* plane = Ev0054.plane.get();
        if (!plane) continue;
        const Vec3 p = plane->work->position;
        madeOverTorvy = madeOverTorvy || (p.x == kEv0054TorvyAt.x && p.y == kEv0054TorvyAt.y + 12.0f &&
                                          (plane->work->rotation.y & 0xFFFF) == 0xD300);
        flown = flown || (std::fabs(p.x - kEv0054FlightFrom.x) < 5.0f && std::fabs(p.z - kEv0054FlightFrom.z) < 5.0f);
        lowest = std::min(lowest, p.y);
        glowed = glowed || SpriteSlotsA[0] != nullptr;
    }
    Passes(12);
    ASSERT_LT(length, 6000);
    EXPECT_TRUE(madeOverTorvy);
    EXPECT_TRUE(flown);
    EXPECT_TRUE(glowed);
    // Down to the deck, or near it: the flight ends at the deck's point.
    EXPECT_LT(lowest, kEv0054FlightTo.y + 40.0f);
    // The voices' waits count no waited frames toward the skip's guard: the
    // first skip taken comes well after the 61st pass.
    for (int from : {0, 200, length - 120, length - 40}) {
        SCOPED_TRACE(from);
        if (from) ASSERT_GT(PlaySkipped(EventId::TorvyLandsOnTheFortress, &Ev0054Header, from, length), 0);
        EXPECT_EQ(Ev0054.plane.get(), nullptr);
        EXPECT_EQ(SpriteSlotsA[0], nullptr);
        EXPECT_FLOAT_EQ(torvy->work->position.x, kEv0054TorvyEnd.x);
        EXPECT_FLOAT_EQ(torvy->work->position.y, kEv0054TorvyEnd.y);
        EXPECT_FLOAT_EQ(torvy->work->position.z, kEv0054TorvyEnd.z);
        EXPECT_EQ(torvy->work->rotation.y & 0xFFFF, PlayerYaw::FromHeading(Heading(0)).Units() & 0xFFFF);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

// The flight runs from its first point to the deck's, its nose, an object's
// +z, along the way at every point, and never climbs.
TEST(TorvyScenes, TheLandingsFlightRunsDownToTheDeckNoseFirst) {
    BindEv0054();
    ASSERT_EQ(Ev0054Flight.count, kEv0054PathPoints);
    const ActorPathPoint* p = Ev0054Flight.points;
    EXPECT_FLOAT_EQ(p[0].x, -1125.8f);
    EXPECT_FLOAT_EQ(p[0].y, 1232.1f);
    EXPECT_FLOAT_EQ(p[0].z, -2274.4f);
    EXPECT_FLOAT_EQ(p[95].x, -11.5f);
    EXPECT_FLOAT_EQ(p[95].y, 703.7f);
    EXPECT_FLOAT_EQ(p[95].z, -1062.3f);
    for (int i = 0; i + 1 < Ev0054Flight.count; ++i) {
        const Heading along = Heading::FromDirection(p[i + 1].x - p[i].x, p[i + 1].z - p[i].z);
        const Heading nose = Heading::OfObjectZ(ObjectYaw(p[i].angleY * 0x100));
        EXPECT_LE(std::abs(TurnBetween(along, nose)), 0x100) << i;
        EXPECT_LE(p[i + 1].y, p[i].y) << i;
    }
}

} // namespace

namespace {

// The close among the clouds, on both roads: Torvy is left on the height
// with his display bits and collision bytes as he had them (a bit of his own
// kept), Zibex, the fades and the clouds gone, and the controls still off for
// the story's end to take up. While it plays the event bits are on him, the
// scene's two collision bits on his entries, and Zibex flies beside him.
TEST_F(TorvyWithControlsTest, TheCloseAmongTheCloudsLeavesTorvyAsHeWasButForHisPlacePlayedOrSkipped) {
    BindEv0052(); // as start-up binds it
    constexpr uint8_t kOwnDisplayBit = kTorvyFlightCamera; // not one the scene touches
    const auto prepare = [&] {
        TorvyControlBits(torvy->work) = kOwnDisplayBit;
        torvy->work->collision->entries[1].push = kOwnBit;
        torvy->work->collision->entries[0].push = 0;
        EV_EnableControl();
    };
    prepare();
    bool bitsOn = false, entriesMarked = false, zibexMade = false, clouds = false, white = false;
    const int length = PlayNoting(EventId::TorvyEnding, &Ev0052Header, [&] {
        const uint8_t bits = TorvyControlBits(torvy->work);
        bitsOn = bitsOn || (bits & (kTorvyEventRotors | kTorvyEventPose)) == (kTorvyEventRotors | kTorvyEventPose);
        entriesMarked = entriesMarked || (EntryBits(0) & kSceneCollisionBits) == kSceneCollisionBits;
        zibexMade = zibexMade || EV_GetPlayer(kEv0052ZibexSlot) != nullptr;
        clouds = clouds || CameraParticleTask != nullptr;
        white = white || Ev0052.white.get() != nullptr;
    });
    ASSERT_LT(length, 6000);
    EXPECT_TRUE(bitsOn);
    EXPECT_TRUE(entriesMarked);
    EXPECT_TRUE(zibexMade);
    EXPECT_TRUE(clouds);
    EXPECT_TRUE(white);
    EXPECT_EQ(Started("PGAPGAPAG"), 1);
    for (int from : {0, 200, length / 2, length - 40}) {
        SCOPED_TRACE(from);
        if (from) {
            prepare();
            ASSERT_GT(PlaySkipped(EventId::TorvyEnding, &Ev0052Header, from, length), 0);
        }
        EXPECT_FLOAT_EQ(torvy->work->position.x, kEv0052TorvyEnd.x);
        EXPECT_FLOAT_EQ(torvy->work->position.y, kEv0052TorvyEnd.y);
        EXPECT_FLOAT_EQ(torvy->work->position.z, kEv0052TorvyEnd.z);
        EXPECT_EQ(TorvyControlBits(torvy->work), kOwnDisplayBit);
        EXPECT_EQ(EntryBits(0), 0);
        EXPECT_EQ(EntryBits(1), kOwnBit);
        EXPECT_EQ(EV_GetPlayer(kEv0052ZibexSlot), nullptr);
        EXPECT_EQ(Ev0052.black.get(), nullptr);
        EXPECT_EQ(Ev0052.white.get(), nullptr);
        EXPECT_EQ(Ev0052.closing.get(), nullptr);
        EXPECT_EQ(CameraParticleTask, nullptr);
        for (Task* mover : MoverSlots) EXPECT_EQ(mover, nullptr);
        EXPECT_FALSE(IsControlEnabled());
    }
    EV_EnableControl();
}

// The ways run between the ends the scene gives them, each of its count, and
// Torvy's few steps walk on 1-48 and stand after.
TEST(TorvyScenes, TheCloseAmongTheCloudsFliesItsWaysEndToEnd) {
    BindEv0052();
    struct Case {
        const ActorPath* path;
        int count;
        Vec3 from, to;
    } cases[] = {
        {&Ev0052Descent, 117, {929.5f, 318.2f, 1593.8f}, {904.2f, 172.2f, 1166.7f}},
        {&Ev0052Approach, 26, {885.3f, 131.7f, 1090.9f}, {832.0f, 133.3f, 1098.0f}},
        {&Ev0052TorvysFlight, 230, {988.8f, 128.2f, 762.7f}, {187.7f, 295.2f, 343.6f}},
        {&Ev0052ZibexsFlight, 201, {924.5f, 131.2f, 836.5f}, {234.8f, 16.0f, 526.2f}},
        {&Ev0052Hold, 2, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        ASSERT_EQ(c.path->count, c.count);
        const ActorPathPoint& a = c.path->points[0];
        const ActorPathPoint& b = c.path->points[c.count - 1];
        EXPECT_FLOAT_EQ(a.x, c.from.x);
        EXPECT_FLOAT_EQ(a.y, c.from.y);
        EXPECT_FLOAT_EQ(a.z, c.from.z);
        EXPECT_FLOAT_EQ(b.x, c.to.x);
        EXPECT_FLOAT_EQ(b.y, c.to.y);
        EXPECT_FLOAT_EQ(b.z, c.to.z);
    }
    ASSERT_EQ(Ev0052FewSteps.count, 91u);
    for (uint32_t f = 0; f < Ev0052FewSteps.count; ++f)
        EXPECT_EQ(Ev0052FewSteps.records[f].strength != 0, f >= 1 && f <= 48) << f;
}

} // namespace

namespace {

// Graxol takes the bird's gem: played, and skipped at the first waited frame
// a skip is taken after the 60th and far on, Torvy is left on the deck before
// the lift facing 0x8000, the three the scene made are gone and so are the
// pod, the hand, the bird, the gem and the floor under Q-702; flag 207 is 1,
// the deck's state byte 2 and its command byte 1, as the field's objects
// read them after it.
TEST_F(TorvyWithControlsTest, GraxolTakesTheBirdsGemLeavesTheDeckAsTheFieldReadsItPlayedOrSkipped) {
    BindEv004B(); // as start-up binds it
    torvy->exec = [](Task* t) { PlayControlMotionDefault(t->work); };
    bool allThree = false, hand = false, bird = false, floor = false;
    EventFlags[kEv004BLiftFlag] = 0;
    EventFlags[kEv004BDeckStateFlag] = 0;
    EventFlags[kEv004BDeckFlag] = 0;
    const int length = PlayNoting(EventId::TorvyGraxolTakesTheBirdsGem, &Ev004BHeader, [&] {
        allThree = allThree ||
                   (EV_GetPlayer(kEv004BZibexSlot) && EV_GetPlayer(kEv004BQ702Slot) && EV_GetPlayer(kEv004BRynSlot));
        hand = hand || Ev004B.hand.get() != nullptr;
        bird = bird || Ev004B.bird.get() != nullptr;
        floor = floor || Ev004B.floor.get() != nullptr;
    });
    ASSERT_LT(length, 6000);
    EXPECT_EQ(Started("F"), 1); // Torvy's mouth as he sees the gem
    EXPECT_TRUE(allThree);
    EXPECT_TRUE(hand);
    EXPECT_TRUE(bird);
    EXPECT_TRUE(floor);
    // The scene's own waits alone come to 1232 frames.
    EXPECT_GE(length, 1232);
    for (int from : {0, 61, 700, length - 40}) {
        SCOPED_TRACE(from);
        EventFlags[kEv004BLiftFlag] = 0;
        EventFlags[kEv004BDeckStateFlag] = 0;
        EventFlags[kEv004BDeckFlag] = 0;
        if (from) ASSERT_GT(PlaySkipped(EventId::TorvyGraxolTakesTheBirdsGem, &Ev004BHeader, from, length), 0);
        else Play(EventId::TorvyGraxolTakesTheBirdsGem, &Ev004BHeader, 0);
        EXPECT_FLOAT_EQ(torvy->work->position.x, kEv004BTorvyEnd.x);
        EXPECT_FLOAT_EQ(torvy->work->position.y, kEv004BTorvyEnd.y);
        EXPECT_FLOAT_EQ(torvy->work->position.z, kEv004BTorvyEnd.z);
        EXPECT_EQ(torvy->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv004BTorvyFacing)).Units() & 0xFFFF);
        EXPECT_EQ(EventFlags[kEv004BLiftFlag], 1);
        EXPECT_EQ(EventFlags[kEv004BDeckStateFlag], 2);
        EXPECT_EQ(EventFlags[kEv004BDeckFlag], 1);
        for (int32_t slot : {kEv004BZibexSlot, kEv004BQ702Slot, kEv004BRynSlot}) EXPECT_EQ(EV_GetPlayer(slot), nullptr);
        EXPECT_EQ(Ev004B.bird.get(), nullptr);
        EXPECT_EQ(Ev004B.hand.get(), nullptr);
        EXPECT_EQ(Ev004B.gem.get(), nullptr);
        EXPECT_EQ(Ev004B.floor.get(), nullptr);
        EXPECT_EQ(HoverPodTask, nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

// Torvy's jump and run: two idle steps, the jump held for eight along
// 0xC000 at full tilt, 34 more running, the stick let go and 53 at rest.
TEST(TorvyScenes, TorvysJumpAndRunUpTheDeckIsRecordedAsTheRunsGiveIt) {
    ASSERT_EQ(Ev004BJumpAndRun.count, 111u);
    int jumps = 0, running = 0;
    for (uint32_t f = 0; f < Ev004BJumpAndRun.count; ++f) {
        const PadInputRecord& r = Ev004BJumpAndRun.records[f];
        if (r.buttons == 4) ++jumps;
        if (r.strength == 255) ++running;
        if (f >= 58) EXPECT_EQ(r.strength, 0) << f;
    }
    EXPECT_EQ(jumps, 8);
    EXPECT_EQ(running, 41);
    EXPECT_EQ(Ev004BJumpAndRun.records[2].direction, -64);
    EXPECT_EQ(Ev004BJumpAndRun.records[57].direction, -69);
}

} // namespace

namespace {

// A stand-in Ryn in player slot 2 for the riding tasks to place.
Task* MakeRyn(Vec3 at, int32_t yaw) {
    Task* ryn = CreateTask(kTaskWork, 1, NullFunction);
    ryn->work->position = at;
    ryn->work->rotation.y = yaw;
    PlayerTasks[2] = ryn;
    PlayerTaskWorks[2] = ryn->work;
    return ryn;
}

// Ryn following Torvy down over Vellgrove: whichever way he faces she is 3
// above him and 3.5 toward -z, facing his way.
TEST_F(TorvySceneTest, RynFollowsTorvyAboveAndBehindFacingHisWay) {
    Task* ryn = MakeRyn({0.0f, 0.0f, 0.0f}, 0x1234);
    EventTaskRef follow;
    StartRynFollowTorvy(follow);
    ASSERT_NE(follow.get(), nullptr);
    for (int32_t heading : {0, 0x4000, 0xA000, 0xE000}) {
        SCOPED_TRACE(heading);
        torvy->work->position = {10.0f, 20.0f, 30.0f};
        torvy->work->rotation.y = PlayerYaw::FromHeading(Heading(heading)).Units();
        Pass();
        EXPECT_FLOAT_EQ(ryn->work->position.x, 10.0f);
        EXPECT_FLOAT_EQ(ryn->work->position.y, 23.0f);
        EXPECT_FLOAT_EQ(ryn->work->position.z, 26.5f);
        const Vec3 hers = PlayerYaw(ryn->work->rotation.y).Direction();
        const Vec3 his = Heading(heading).Direction();
        EXPECT_NEAR(hers.x, his.x, 1e-3f);
        EXPECT_NEAR(hers.z, his.z, 1e-3f);
    }
    FreeTaskRef(follow);
    PlayerTasks[2] = nullptr;
    PlayerTaskWorks[2] = nullptr;
}

// Ryn lifted with Torvy: six passes hanging 5 below him at his x and z with
// her own facing, then 3 above him facing as he does, at four headings.
TEST_F(TorvySceneTest, RynHangsBelowTorvyForSixPassesThenRidesAboveHim) {
    for (int32_t heading : {0, 0x4000, 0x8000, 0xC000}) {
        SCOPED_TRACE(heading);
        constexpr int32_t kHers = 0x2222;
        Task* ryn = MakeRyn({0.0f, 0.0f, 0.0f}, kHers);
        torvy->work->rotation.y = PlayerYaw::FromHeading(Heading(heading)).Units();
        EventTaskRef lift;
        StartRynLiftWithTorvy(lift);
        ASSERT_NE(lift.get(), nullptr);
        EXPECT_EQ(RynLiftView(lift).Passes(), 0);
        for (int pass = 1; pass <= 8; ++pass) {
            torvy->work->position = {5.0f * pass, 100.0f + pass, -3.0f * pass};
            Pass();
            const Vec3 at = torvy->work->position;
            EXPECT_FLOAT_EQ(ryn->work->position.x, at.x) << pass;
            EXPECT_FLOAT_EQ(ryn->work->position.z, at.z) << pass;
            if (pass <= 6) {
                EXPECT_FLOAT_EQ(ryn->work->position.y, at.y - 5.0f) << pass;
                EXPECT_EQ(ryn->work->rotation.y, kHers) << pass;
            } else {
                EXPECT_FLOAT_EQ(ryn->work->position.y, at.y + 3.0f) << pass;
                EXPECT_EQ(ryn->work->rotation.y, torvy->work->rotation.y) << pass;
            }
        }
        EXPECT_EQ(RynLiftView(lift).Passes(), kRynLiftHangingPasses);
        FreeTaskRef(lift);
        FreeTask(ryn);
        PlayerTasks[2] = nullptr;
        PlayerTaskWorks[2] = nullptr;
    }
}

// Q-702 is made across from Torvy, facing the way opposite to his: at
// heading 0, 122 along +z, he faces Torvy and Torvy him.
TEST(TorvyScenes, Q702IsMadeFacingAgainstTorvy) {
    for (int32_t heading : {0, 0x4000, 0x8000, 0xC000}) {
        const int32_t yaw = PlayerYaw::FromHeading(Heading(heading)).Units();
        EXPECT_EQ(Ev004CQ702Heading(yaw) & 0xFFFF, (heading + 0x8000) & 0xFFFF) << heading;
    }
}

// Ryn shields Q-702: played, and skipped just after the 60th waited frame,
// in the middle and near the end, Torvy is back on his spot facing 0 with his
// collision entries as he had them, Ryn, Zibex and Q-702 are gone and so are
// the lift, the fade and all else the scene made. Played, Q-702 is made
// facing Torvy within 2 degrees, and Torvy faces him.
TEST_F(TorvyWithControlsTest, RynShieldsQ702AndTheSceneLeavesTorvyOnHisSpotPlayedOrSkipped) {
    BindEv004C(); // as start-up binds it
    torvy->exec = [](Task* t) { PlayControlMotionDefault(t->work); };
    bool allThree = false, lift = false, fade = false, checkedFacing = false;
    const int length = PlayNoting(EventId::RynShieldsQ702FromTorvy, &Ev004CHeader, [&] {
        Task* q = EV_GetPlayer(kEv004CQ702Slot);
        allThree = allThree || (q && EV_GetPlayer(kEv004CRynSlot) && EV_GetPlayer(kEv004CZibexSlot));
        lift = lift || Ev004C.lift.get() != nullptr;
        fade = fade || Ev004C.fade.get() != nullptr;
        if (q && !checkedFacing) {
            checkedFacing = true;
            const Vec3 t = torvy->work->position, at = q->work->position;
            EXPECT_NEAR(at.z - t.z, kEv004CQ702Ahead, 0.01f);
            const int32_t toTorvy = Heading::FromDirection(t.x - at.x, t.z - at.z).Units();
            const int32_t his = Heading::FromPlayerYaw(PlayerYaw(q->work->rotation.y)).Units();
            EXPECT_LE(std::abs(static_cast<int16_t>(toTorvy - his)), 0x016C); // 2 degrees
            const int32_t toQ702 = Heading::FromDirection(at.x - t.x, at.z - t.z).Units();
            const int32_t torvys = Heading::FromPlayerYaw(PlayerYaw(torvy->work->rotation.y)).Units();
            EXPECT_LE(std::abs(static_cast<int16_t>(toQ702 - torvys)), 0x016C);
        }
    });
    ASSERT_LT(length, 6000);
    EXPECT_TRUE(allThree);
    EXPECT_TRUE(lift);
    EXPECT_TRUE(fade);
    EXPECT_TRUE(checkedFacing);
    EXPECT_GE(Started("FE"), 1);  // Torvy's "move aside"
    EXPECT_GE(Started("FED"), 1); // and his "the ship is sinking"
    for (int from : {0, 61, length / 2, length - 40}) {
        SCOPED_TRACE(from);
        torvy->work->collision->entries[1].push = kOwnBit;
        if (from) ASSERT_GT(PlaySkipped(EventId::RynShieldsQ702FromTorvy, &Ev004CHeader, from, length), 0);
        else Play(EventId::RynShieldsQ702FromTorvy, &Ev004CHeader, 0);
        EXPECT_FLOAT_EQ(torvy->work->position.x, kEv004CTorvyAt.x);
        EXPECT_FLOAT_EQ(torvy->work->position.y, kEv004CTorvyAt.y);
        EXPECT_FLOAT_EQ(torvy->work->position.z, kEv004CTorvyAt.z);
        EXPECT_EQ(torvy->work->rotation.y & 0xFFFF, PlayerYaw::FromHeading(Heading(0)).Units() & 0xFFFF);
        EXPECT_EQ(EntryBits(0), 0);
        EXPECT_EQ(EntryBits(1), kOwnBit);
        for (int32_t slot : {kEv004CRynSlot, kEv004CZibexSlot, kEv004CQ702Slot}) EXPECT_EQ(EV_GetPlayer(slot), nullptr);
        EXPECT_EQ(Ev004C.lift.get(), nullptr);
        EXPECT_EQ(Ev004C.fade.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

// Zibex's order and Ryn's question take the mouth string of the voices
// playing, and none for a voice language of neither. (Her refusal's string
// lasts while her plea's motions play, which the test's bodies have none
// of, so it is not seen here.)
TEST_F(TorvyWithControlsTest, RynShieldsQ702sMouthsFollowTheVoiceLanguage) {
    BindEv004C();
    torvy->exec = [](Task* t) { PlayControlMotionDefault(t->work); };
    const int32_t saved = SpeechLanguage;
    const char* wanted[2][2] = {{"FAEFD", "E"}, {"FEF", "EE"}};
    for (int32_t language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        SpeechLanguage = language;
        std::vector<std::string> rynFaces, zibexFaces;
        const char* rynSeen = nullptr;
        const char* zibexSeen = nullptr;
        afterThreads = [&] {
            evtest::NoteFaceStarted(EV_GetPlayer(kEv004CRynSlot), rynFaces, rynSeen);
            evtest::NoteFaceStarted(EV_GetPlayer(kEv004CZibexSlot), zibexFaces, zibexSeen);
        };
        PlayNoting(EventId::RynShieldsQ702FromTorvy, &Ev004CHeader, [] {});
        afterThreads = nullptr;
        auto has = [](const std::vector<std::string>& faces, const char* f) {
            return std::count(faces.begin(), faces.end(), std::string(f)) > 0;
        };
        if (language < 2) {
            EXPECT_TRUE(has(zibexFaces, wanted[language][0]));
            EXPECT_TRUE(has(rynFaces, wanted[language][1]));
        } else {
            for (const char* f : {"E", "EE"}) EXPECT_FALSE(has(rynFaces, f)) << f;
            for (const char* f : {"FAEFD", "FEF"}) EXPECT_FALSE(has(zibexFaces, f)) << f;
        }
        // Her plea's strings are hers in every language.
        EXPECT_TRUE(has(rynFaces, "ECDED"));
    }
    SpeechLanguage = saved;
}

} // namespace

namespace {

// The missile over the city: at clip levels 0 and 2, played and skipped just
// after the 60th waited frame, half-way and near the end, the sky's scale is
// the scene's own while it plays and Vellgrove's act-3 row for the clip
// level after; the traffic's flag stays down; Ryn, the bird, the pod, the
// missile and Ryn's follow task are gone.
TEST_F(TorvyWithControlsTest, TheMissileSceneGivesTheSkyBackAndLeavesNothingPlayedOrSkipped) {
    BindEv004D();
    torvy->exec = [](Task* t) { PlayControlMotionDefault(t->work); };
    const int32_t savedClip = Settings.clipLevel;
    CurrentLevel = Level::VellgroveFirst;
    CurrentAct = 3;
    for (int32_t clip : {0, 2}) {
        SCOPED_TRACE(clip);
        Settings.clipLevel = clip;
        const float* row = VellgroveEnvironment[3][clip].skyScale;
        StageColourScale[0] = StageColourScale[1] = StageColourScale[2] = 0.5f;
        EventFlags[kTrafficRunningFlag] = 1;
        bool ownSky = false, ryn = false, plane = false, missile = false, follow = false, pod = false;
        const int length = PlayNoting(EventId::MissileComesDownOnTheCity, &Ev004DHeader, [&] {
            ownSky = ownSky || (StageColourScale[0] == kEv004DSkyScale.x && StageColourScale[1] == kEv004DSkyScale.y &&
                                StageColourScale[2] == kEv004DSkyScale.z);
            ryn = ryn || EV_GetPlayer(kEv004DRynSlot) != nullptr;
            plane = plane || Ev004D.plane.get() != nullptr;
            missile = missile || Ev004D.missile.get() != nullptr;
            follow = follow || Ev004D.follow.get() != nullptr;
            pod = pod || HoverPodTask != nullptr;
        });
        ASSERT_LT(length, 6000);
        EXPECT_TRUE(ownSky && ryn && plane && missile && follow && pod);
        // The scene's own waits come to 3,445 frames: 3,285 in its beats' waits,
        // one as it sets up, and the crash's, the missile's and the fall's
        // shaking (53, 26 and 80).
        EXPECT_GE(length, 3445);
        EXPECT_GE(Started("DECDDDEEE"), 1); // Torvy's resolve, the last line
        for (int from : {0, 61, length / 2, length - 40}) {
            SCOPED_TRACE(from);
            StageColourScale[0] = StageColourScale[1] = StageColourScale[2] = 0.5f;
            EventFlags[kTrafficRunningFlag] = 1;
            if (from) ASSERT_GT(PlaySkipped(EventId::MissileComesDownOnTheCity, &Ev004DHeader, from, length), 0);
            else Play(EventId::MissileComesDownOnTheCity, &Ev004DHeader, 0);
            for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(StageColourScale[i], row[i]) << i;
            EXPECT_EQ(EventFlags[kTrafficRunningFlag], 0);
            EXPECT_EQ(EV_GetPlayer(kEv004DRynSlot), nullptr);
            EXPECT_EQ(Ev004D.plane.get(), nullptr);
            EXPECT_EQ(Ev004D.missile.get(), nullptr);
            EXPECT_EQ(Ev004D.follow.get(), nullptr);
            EXPECT_EQ(HoverPodTask, nullptr);
            EXPECT_EQ(LiveTaskCount(), baseline);
            EXPECT_TRUE(IsControlEnabled());
        }
    }
    Settings.clipLevel = savedClip;
}

// The way down runs from high over the square's edge down onto it, its nose
// bytes as given at its ends.
TEST(TorvyScenes, TheWayDownOverTheCityEndsOnTheSquare) {
    BindEv004D();
    ASSERT_EQ(Ev004DLanding.count, kEv004DLandingPoints);
    const ActorPathPoint& first = Ev004DLanding.points[0];
    const ActorPathPoint& last = Ev004DLanding.points[kEv004DLandingPoints - 1];
    EXPECT_FLOAT_EQ(first.x, kEv004DLandingFrom.x);
    EXPECT_FLOAT_EQ(first.y, kEv004DLandingFrom.y);
    EXPECT_FLOAT_EQ(first.z, kEv004DLandingFrom.z);
    EXPECT_FLOAT_EQ(last.x, kEv004DLandingTo.x);
    EXPECT_FLOAT_EQ(last.y, kEv004DLandingTo.y);
    EXPECT_FLOAT_EQ(last.z, kEv004DLandingTo.z);
    EXPECT_EQ(first.angleX, 127);
    EXPECT_EQ(first.angleY, -7);
    EXPECT_EQ(first.angleZ, -126);
    EXPECT_EQ(last.angleX, 126);
    EXPECT_EQ(last.angleY, 63);
    EXPECT_EQ(last.angleZ, -128);
    const ActorPathPoint& nearEnd = Ev004DLanding.points[kEv004DLandingPoints - 2];
    EXPECT_EQ(nearEnd.angleY, -52);
    for (int i = 1; i < kEv004DLandingPoints; ++i) EXPECT_LE(Ev004DLanding.points[i].y, Ev004DLanding.points[i - 1].y);
}

// Line 2 of the missile scene shows nothing in slot 0 (line 1 stays up)
// and its own line in the others.
TEST(TorvyScenes, TheMissileScenesSecondVillainLineIsNullOnlyInSlotZero) {
    const int32_t saved = TextLanguage;
    TextLanguage = 0;
    EXPECT_EQ(Ev004DLines.Line(2), nullptr);
    EXPECT_NE(Ev004DLines.Line(1), nullptr);
    TextLanguage = 1;
    EXPECT_NE(Ev004DLines.Line(2), nullptr);
    TextLanguage = saved;
}

} // namespace

namespace {

// The scene at the sandboard run's end stands Torvy on solid land of the
// run's own, above the height where the run counts a fall: a flat piece
// whose corners lie about his spot at its height.
TEST(TorvyScenes, TheSandboardRunsEndStandsTorvyOnTheRunsOwnLand) {
    BindDunmarroStageData();
    const LandTable* land = LandTableSlots[Level::Dunmarro * kLandActCount];
    ASSERT_NE(land, nullptr);
    const Vec3 at = kEv0055TorvyAt;
    EXPECT_GT(at.y, kDunmarroFallOutHeight);
    bool under = false;
    for (int i = 0; i < land->entryCount && !under; ++i) {
        if (!(land->entries[i].flags & kLandSolid)) continue;
        const auto* m = static_cast<const Model*>(land->entries[i].object->model);
        float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
        bool flat = true;
        for (uint32_t k = 0; k < m->vertexCount; ++k) {
            x0 = std::min(x0, m->points[k].x), x1 = std::max(x1, m->points[k].x);
            z0 = std::min(z0, m->points[k].z), z1 = std::max(z1, m->points[k].z);
            flat = flat && std::fabs(m->points[k].y - at.y) < 0.01f;
        }
        under = flat && at.x > x0 && at.x < x1 && at.z > z0 && at.z < z1;
    }
    EXPECT_TRUE(under);
}

} // namespace
