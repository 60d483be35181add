// Sound-effect requests through the slots and UpdateSound, heard through the
// memory back end: the number space, the limiter, priorities, the level,
// pan and pitch formulas, positional sounds and pausing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/sound/sound_banks.h"
#include "platform/sound/sound_effects.h"
#include "platform/sound/sound_game_link.h"
#include "sound_fixtures.h"

namespace {

using namespace soundtest;

// The tests here ask for sounds through the request calls, step UpdateSound by hand as the frame
// clock, then read the slots, the channel buffers or the rendered samples. Requests only fill a
// slot; its channel starts at a later UpdateSound, so nearly every check of a channel follows one.
// The game side is replaced by the global W, which the link's callbacks read at each call, so a
// test can move the player or drop the camera halfway. The Effects fixture resets W and loads
// small banks of one noise wave before each test.
struct World {
    SoundCamera camera{0, 0, 0, 0};
    bool haveCamera = false;
    float player0[3] = {0, 0, 0};
    int32_t sceneSet = -1;
    bool player1 = false;
};
World W;

// The tests have no real TaskWork: a pointer to three floats stands for one, and the link's
// workPosition casts it back. This holds only while the sound code reads a work through the link,
// and the array must outlive the sounds bound to it.
const TaskWork* asWork(const float* position) { return reinterpret_cast<const TaskWork*>(position); }

struct Effects : MemorySound {
    std::vector<uint8_t> bank1, bank0, bank4;
    std::vector<uint8_t> member; // B01_00_00: 0.2 s of noise

    // The order matters: the base opens the memory device first, the link and the banks are put in
    // place next, and InitSound then starts the slots afresh.
    void SetUp() override {
        MemorySound::SetUp();
        W = {};
        SoundGameLink link;
        link.camera = []() -> const SoundCamera* { return W.haveCamera ? &W.camera : nullptr; };
        link.player0Position = [](float out[3]) {
            std::memcpy(out, W.player0, sizeof W.player0);
            return true;
        };
        link.playerPresent = [](int32_t slot) { return slot == 1 && W.player1; };
        link.workPosition = [](const TaskWork* w) { return reinterpret_cast<const float*>(w); };
        link.sceneSequenceSet = [] { return W.sceneSet; };
        SetSoundGameLink(link);
        // 0.2 s at 22050 Hz gives 4410 samples, enough for two renders of 1000 in a row. Noise
        // does not repeat, so a comparison by sample also proves where in the wave playback
        // stands.
        member = noiseWave(0.2);
        std::vector<Member> members{{"B01_00_00.wav", member}};
        // Together with member 0 above, bank 1 holds members 0 to 24, which covers the member 20
        // that several tests play.
        for (int m = 1; m < 25; ++m) {
            char name[32];
            std::snprintf(name, sizeof name, "B01_00_%02d.wav", m);
            members.push_back({name, member});
        }
        bank1 = buildArchive(members);
        // Bank 0 is deliberately sparse: with just members 39 and 1, a sound such as 38 maps to a
        // valid slot but finds no wave.
        bank0 = buildArchive({{"B00_00_39.wav", member}, {"B00_00_01.wav", member}});
        bank4 = buildArchive({{"B04_00_05.wav", member}});
        SeBankSlots[1] = parse(bank1);
        SeBankSlots[0] = parse(bank0);
        SeBankSlots[4] = parse(bank4);
        InitSound();
    }
    // Gives ParseSeArchive an image on the private heap instead of the vector's own memory, which
    // the vector keeps and releases itself.
    static SeArchive* parse(const std::vector<uint8_t>& bytes) {
        auto* image = static_cast<uint8_t*>(PrivateHeapAlloc(static_cast<uint32_t>(bytes.size())));
        std::memcpy(image, bytes.data(), bytes.size());
        return ParseSeArchive("test", image, static_cast<uint32_t>(bytes.size()));
    }
    // Channels read their waves out of the banks, so the sounds are stopped before the banks are
    // freed. The link is cleared so that no callback into W outlives the test, and the device goes
    // last.
    void TearDown() override {
        StopAllSounds();
        UpdateSound();
        FreeAllSoundBanks();
        SetSoundGameLink({});
        MemorySound::TearDown();
    }
    int startedChannels() {
        int n = 0;
        for (int c = 0; c < kSoundChannelCount; ++c) n += GetChannelKind(c) != 0;
        return n;
    }
};

// Several numbers may name the same member: 40 and 729 both give member 0 of slot 1. The table
// therefore checks both sides of the borders, such as 39 and 40, or 728 and 729.
TEST_F(Effects, SoundNumbersSelectBankSlotAndMember) {
    struct Case { int32_t sound; int32_t slot, member; };
    for (const Case c : {Case{40, 1, 0}, Case{39, 0, 39}, Case{0, 0, 0}, Case{785, 3, 5}, Case{1383, 8, 0},
                         Case{1384, 8, 1}, Case{1222, 6, 0}, Case{729, 1, 0}, Case{728, 1, 22}}) {
        // Both start at -1, which no case expects, so an output left unwritten fails.
        int32_t slot = -1, m = -1;
        SoundIdToBankMember(c.sound, &slot, &m);
        EXPECT_EQ(slot, c.slot) << c.sound;
        EXPECT_EQ(m, c.member) << c.sound;
    }
    // Sound 40 plays member 0 of bank slot 1 at level 0 (-1280).
    ASSERT_EQ(PlaySound(40, nullptr, 0, 0), 1);
    UpdateSound();
    ASSERT_EQ(GetChannelKind(0), 1);
    const auto s = samples16(member);
    const auto out = renderLeft(1000);
    // Volumes are in hundredths of a decibel, so the amplitude factor is 10^(volume / 2000): -1280
    // is -12.8 dB, about 0.229.
    const double gain = std::pow(10.0, -1280.0 / 2000.0);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], s[i] * gain, 1.0) << i;
    // Sound 39 is member 39 of slot 0.
    ASSERT_EQ(PlaySound(39, nullptr, 0, 0), 1);
    UpdateSound();
    // Sound 40 has played only 1000 of its 4410 samples and still holds slot 0, so this one lands
    // in slot and channel 1.
    EXPECT_EQ(GetChannelKind(1), 1);
    EXPECT_EQ(SoundEffectSlots[1].bankSlot, 0);
}

// By number alone 785 maps to slot 3, member 5. With player 1 present and scene set 3 it counts as
// voice-like and is taken from slot 4 instead, where the fixture has put a member 5. Taking away
// either condition ends this for 785, while 1222 stays voice-like even with set 0.
TEST_F(Effects, VoiceLikeSoundsComeFromTheSceneBanks) {
    W.sceneSet = 3;
    W.player1 = true;
    EXPECT_EQ(IsVoiceLikeSoundId(785), 1);
    ASSERT_EQ(PlaySound(785, nullptr, 0, 0), 1);
    UpdateSound();
    EXPECT_EQ(SoundEffectSlots[0].bankSlot, 4);
    EXPECT_EQ(GetChannelKind(0), 1);
    W.player1 = false;
    EXPECT_EQ(IsVoiceLikeSoundId(785), 0);
    W.player1 = true;
    W.sceneSet = 0;
    EXPECT_EQ(IsVoiceLikeSoundId(785), 0);
    EXPECT_EQ(IsVoiceLikeSoundId(1222), 1);
}

// A voice request starts no effect channel. The first update brings its frame count to zero, and
// the second one releases the slot, which then reads sound -1.
TEST_F(Effects, VoiceRequestsFreeTheirSlot) {
    ASSERT_EQ(PlaySound(1385, nullptr, 0, 0), 1);
    UpdateSound();
    EXPECT_EQ(GetChannelKind(0), 0);
    EXPECT_EQ(SoundEffectSlots[0].framesLeft, 0);
    UpdateSound();
    EXPECT_EQ(SoundEffectSlots[0].sound, -1);
}

TEST_F(Effects, LimiterAllowsThreeStartsPerFiveFrames) {
    for (int32_t sound : {40, 300}) { // 300 is member 20 of slot 1: above a byte
        // Four requests every frame: three start in a window's first frame,
        // none in its other four.
        std::vector<int> windowStarts;
        for (int frame = 0; frame < 16; ++frame) {
            // Clears the channels left from the frame before, so that startedChannels counts this
            // frame's starts alone.
            StopSoundChannel(-1);
            for (int n = 0; n < 4; ++n) PlaySound(sound, nullptr, 0, 0);
            UpdateSound();
            const int started = startedChannels();
            if (frame == 0) continue; // the window may have begun earlier
            ASSERT_TRUE(started == 0 || started == 3) << sound << " frame " << frame << ": " << started;
            if (started == 3) windowStarts.push_back(frame);
        }
        // Frames 1 to 15 are counted, and any 15 frames in a row hold exactly three starts of a
        // five-frame window, wherever the first one falls.
        ASSERT_EQ(windowStarts.size(), 3u) << sound;
        EXPECT_EQ(windowStarts[1] - windowStarts[0], 5);
        EXPECT_EQ(windowStarts[2] - windowStarts[1], 5);
    }
}

TEST_F(Effects, PriorityDecidesTakeover) {
    for (int i = 0; i < 35; ++i) ASSERT_EQ(PlaySoundVolume(41, nullptr, 6, 0), 1);
    EXPECT_EQ(PlaySoundVolume(41, nullptr, 5, 0), 1);  // slot 35, idle
    EXPECT_EQ(SoundEffectSlots[35].priority, 5);
    EXPECT_EQ(PlaySoundVolume(42, nullptr, 5, 0), -1); // 0..34 hold priority 6
    EXPECT_EQ(PlaySoundVolume(42, nullptr, 6, 0), 1);  // equal priority takes over
    EXPECT_EQ(SoundEffectSlots[0].sound, 42);
    // PlaySound slots (priority -1) give way to anything of -1 or more.
    InitSound();
    // 36 requests fill every slot, so the next one can only succeed by taking a slot over.
    for (int i = 0; i < 36; ++i) PlaySound(40, nullptr, 0, 0);
    EXPECT_EQ(PlaySound(43, nullptr, -1, 0), 1);
}

TEST_F(Effects, LevelPanAndPitchFormulas) {
    // The setters act on a channel's buffer, so a wave is played straight on channel 2 to give
    // them one, without using a slot.
    ASSERT_EQ(PlayChannelWave(2, member.data(), static_cast<uint32_t>(member.size()), kPlayOnce), 1);
    host::audio::Buffer* b = GetChannelBuffer(2);
    ASSERT_NE(b, nullptr);
    struct V { int32_t level, hundredths; };
    // From -99 up the volume is (level * 5 - 640) * 2: level 64 gives (320 - 640) * 2 = -640. One
    // step lower, at -100, it drops from -2270 straight to silence at -10000.
    for (const V v : {V{0, -1280}, V{127, -10}, V{-99, -2270}, V{-100, -10000}, V{64, -640}}) {
        SetSlotVolume(v.level, 2);
        EXPECT_EQ(b->volume(), v.hundredths) << v.level;
    }
    struct P { int32_t pan, value; };
    // The values fit 79 per pan step, limited to 10000 either way: 8 * 79 = 632, while 127 * 79 =
    // 10033 is cut to 10000.
    for (const P p : {P{8, 632}, P{-8, -632}, P{127, 10000}, P{-127, -10000}}) {
        SetSlotPan(p.pan, 2);
        EXPECT_EQ(b->pan(), p.value) << p.pan;
    }
    struct F { int32_t pitch; uint32_t hz; };
    // The values fit the wave's 22050 Hz plus one and a half times the pitch, cut to a whole
    // number: 101 adds 151. The result is held between 100 and 100000 Hz.
    for (const F f : {F{0, 22050}, F{101, 22201}, F{-20000, 100}, F{100000, 100000}}) {
        SetSlotPitch(f.pitch, 2);
        EXPECT_EQ(b->frequency(), f.hz) << f.pitch;
    }
}

TEST_F(Effects, DistanceLevel) {
    W.haveCamera = true;
    struct Case { float distance; int32_t volume, maximum, level; };
    // Distance takes 10 off the level at 70 and nothing at 20. The slot's volume is added, so 30 -
    // 10 = 20. The result is capped at the slot's maximum (30 becomes 10) and never falls below
    // -127.
    for (const Case c : {Case{0, 0, 0, 0}, Case{20, 0, 0, 0}, Case{70, 0, 0, -10}, Case{600, 0, 0, -127},
                         Case{39999, 0, 0, -127}, Case{70, 30, 100, 20}, Case{0, 30, 10, 10}, Case{600, -50, 0, -127}}) {
        SoundEffectSlot s{};
        s.x = c.distance;
        s.volume = c.volume;
        s.maxVolume = c.maximum;
        EXPECT_EQ(ComputeSlotVolume(&s), c.level) << c.distance << " " << c.volume;
    }
    // Without a camera distance is not applied: 1000 units away would otherwise give -127.
    W.haveCamera = false;
    SoundEffectSlot far{};
    far.x = 1000;
    far.maxVolume = 5;
    EXPECT_EQ(ComputeSlotVolume(&far), 0);
}

TEST_F(Effects, PositionalRequestsCullReuseAndFollowDistance) {
    W.haveCamera = true;
    int owner = 0;
    EXPECT_EQ(PlaySoundAt(40, &owner, 0, 0, 30, 40001, 0, 0), -1);
    EXPECT_EQ(PlaySoundAt(40, &owner, 0, 0, 30, 39999, 0, 0), 0); // a slot taken answers 0
    EXPECT_EQ(PlaySoundAt(40, &owner, 0, 0, 30, 39999, 0, 0), 0); // same owner and sound: one slot
    UpdateSound();
    EXPECT_EQ(startedChannels(), 1);
    // At this distance the level is -127, below -99, so the channel runs but is silent. It has to
    // keep running for the level to come back when the point moves closer.
    EXPECT_EQ(GetChannelBuffer(0)->volume(), -10000);
    // Moving the point in: the level follows at the next update.
    SoundEffectSlots[0].x = 70;
    UpdateSound();
    EXPECT_EQ(GetChannelAppliedLevel(0), -10);
    EXPECT_EQ(GetChannelBuffer(0)->volume(), (-10 * 5 - 640) * 2);
    // The point lies 100 units out, so a radius of 99 refuses the request and 101 accepts it.
    // Success answers 1 here, unlike the 0 of PlaySoundAt.
    EXPECT_EQ(PlaySoundAtPointWithinRadius(41, &owner, 0, 0, 5, 100, 0, 0, 99), -1);
    EXPECT_EQ(PlaySoundAtPointWithinRadius(41, &owner, 0, 0, 5, 100, 0, 0, 101), 1);
    EXPECT_EQ(PlaySoundAtPos(41, &owner, 0, 0, 50000, 0, 0), -1);
    const float work[3] = {10, 0, 0};
    // The work is 10 units away: radius 5 must leave no slot behind, radius 50 must take one. The
    // slot search shows which happened.
    PlaySoundWithinRadius(42, &owner, 0, 0, 5, 5, asWork(work));
    EXPECT_EQ(FindSoundSlot(&owner, 42), -1);
    PlaySoundWithinRadius(42, &owner, 0, 0, 5, 50, asWork(work));
    EXPECT_GE(FindSoundSlot(&owner, 42), 0);
    PlaySoundEx(43, &owner, 0, 0, 5, nullptr);
    EXPECT_EQ(FindSoundSlot(&owner, 43), -1);
}

TEST_F(Effects, ThreeDimensionalSoundsFollowTheirWork) {
    SetSound3DMode(1);
    W.haveCamera = true;
    W.camera.rotY = 0x4000; // a quarter turn
    float work[3] = {0, 0, 100};
    PlaySoundAtTask(40, work, 0, 0, 60, asWork(work));
    const int32_t slot = FindSoundSlot(work, 40);
    ASSERT_GE(slot, 0);
    EXPECT_TRUE(SoundEffectSlots[slot].flags & kSlot3D);
    UpdateSound();
    host::audio::Buffer* b = GetChannelBuffer(slot);
    ASSERT_TRUE(b && (b->caps() & host::audio::kCtrl3D));
    EXPECT_EQ(b->minDistance(), 10.0f);
    EXPECT_EQ(b->maxDistance(), 500.0f);
    float p[3];
    b->get3DPosition(p);
    // (0, 0, -100) from the work to the player, turned a quarter and scaled.
    EXPECT_NEAR(std::fabs(p[0]) + std::fabs(p[2]), 10.0f, 1e-3f);
    // The sum of both axes is 10 as well, so the quarter turn has moved the whole offset from z to
    // x.
    EXPECT_NEAR(std::fabs(p[0]), 10.0f, 1e-3f);
    // The slot keeps the work, not a copy of its position, so changing the array is enough: the
    // next update reads 50 and places the sound at 5.
    work[2] = 50;
    UpdateSound();
    b->get3DPosition(p);
    EXPECT_NEAR(std::fabs(p[0]), 5.0f, 1e-3f);
    StopSoundsBoundToWork(asWork(work));
    EXPECT_EQ(GetChannelKind(slot), 0);
}

// With the camera unturned the channel's position is a tenth of the vector
// from the sound to player 0, with x negated: each axis keeps its own sign.
TEST_F(Effects, ThreeDimensionalPositionsKeepTheirSides) {
    SetSound3DMode(1);
    W.haveCamera = true;
    W.camera.rotY = 0;
    W.player0[0] = 10.0f;
    W.player0[1] = 5.0f;
    W.player0[2] = -20.0f;
    struct Row {
        float work[3];
        float expected[3];
    };
    // Each of the first four rows moves along one axis, the last along all three: player minus
    // work is (10 - 30, 5 + 5, -20 - 0) = (-20, 10, -20), which becomes (2, 1, -2).
    const Row rows[] = {
        {{40, 5, -20}, {3.0f, 0.0f, 0.0f}},     // 30 to the right
        {{-20, 5, -20}, {-3.0f, 0.0f, 0.0f}},   // 30 to the left
        {{10, 25, -20}, {0.0f, -2.0f, 0.0f}},   // 20 above: the vector points down to the player
        {{10, 5, 20}, {0.0f, 0.0f, -4.0f}},     // 40 ahead
        {{30, -5, 0}, {2.0f, 1.0f, -2.0f}},
    };
    float works[std::size(rows)][3];
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(testing::Message() << row.work[0] << ", " << row.work[1] << ", " << row.work[2]);
        float* work = works[i]; // a work of its own: another sound, not the last one's again
        std::copy(std::begin(row.work), std::end(row.work), work);
        PlaySoundAtTask(40, work, 0, 0, 60, asWork(work));
        const int32_t slot = FindSoundSlot(work, 40);
        ASSERT_GE(slot, 0);
        UpdateSound();
        host::audio::Buffer* b = GetChannelBuffer(slot);
        ASSERT_NE(b, nullptr);
        float p[3];
        b->get3DPosition(p);
        EXPECT_NEAR(p[0], row.expected[0], 1e-4f);
        EXPECT_NEAR(p[1], row.expected[1], 1e-4f);
        EXPECT_NEAR(p[2], row.expected[2], 1e-4f);
        StopSoundsBoundToWork(asWork(work));
        for (int frame = 0; frame < 5; ++frame) UpdateSound(); // past the start limiter
    }
}

TEST_F(Effects, PauseSilencesAndResumeRestoresLevels) {
    int owner = 0;
    PlaySoundVolume(40, &owner, 0, 0);
    PlaySoundVolume(1, &owner, 0, 0);
    SetSoundVolumeByOwner(&owner, 100);
    UpdateSound();
    // Level 100 gives (500 - 640) * 2 = -280, a value distinct from both silence and the default
    // -1280, so a wrong restore shows.
    ASSERT_EQ(GetChannelBuffer(0)->volume(), (100 * 5 - 640) * 2);
    SilenceGameSounds(); // menu sounds 1-3 stay
    EXPECT_EQ(GetChannelBuffer(0)->volume(), -10000);
    EXPECT_EQ(GetChannelBuffer(1)->volume(), (100 * 5 - 640) * 2);
    ResumeAllSounds();
    PauseAllSounds();
    EXPECT_EQ(GetChannelBuffer(1)->volume(), -10000);
    const int32_t frames = SoundEffectSlots[0].framesLeft;
    PlaySound(41, nullptr, 0, 0);
    UpdateSound(); // paused: nothing starts, nothing counts
    EXPECT_EQ(GetChannelKind(2), 0);
    EXPECT_EQ(SoundEffectSlots[0].framesLeft, frames);
    ResumeAllSounds();
    EXPECT_EQ(GetChannelBuffer(0)->volume(), (100 * 5 - 640) * 2);
    // An applied level below -99 stays silent.
    int quiet = 0;
    PlaySound3D(42, &quiet, 0, 0, 100);
    SetSoundVolumeByOwner(&quiet, -120);
    UpdateSound();
    const int32_t slot = FindSoundSlot(&quiet, 42);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(GetChannelAppliedLevel(slot), -120);
    EXPECT_EQ(GetChannelBuffer(slot)->volume(), -10000);
    PauseAllSounds();
    ResumeAllSounds();
    // Resuming applies each slot's own level again, with the same cut below -99, so this sound
    // stays silent while channel 0 returns to its level.
    EXPECT_EQ(GetChannelBuffer(slot)->volume(), -10000);
    EXPECT_EQ(GetChannelBuffer(0)->volume(), (100 * 5 - 640) * 2);
}

// A stop that comes before the first update does not cancel the request. The sound still counts as
// active until that update, which starts the channel yet already reports it inactive; the next
// update ends it and frees the slot.
TEST_F(Effects, StopBeforeStartStillStartsThenEnds) {
    int owner = 0;
    PlaySound3D(40, &owner, 0, 0, 100);
    StopSoundByOwner(&owner);
    EXPECT_EQ(IsSoundActiveByOwner(40, &owner), 1);
    UpdateSound();
    EXPECT_EQ(GetChannelKind(0), 1);
    EXPECT_EQ(IsSoundActiveByOwner(40, &owner), 0);
    UpdateSound();
    EXPECT_EQ(GetChannelKind(0), 0);
    EXPECT_EQ(SoundEffectSlots[0].sound, -1);
    // A timed sound ends by itself and stops its channel.
    PlaySound3D(40, &owner, 0, 0, 2);
    const int32_t slot = FindSoundSlot(&owner, 40);
    ASSERT_GE(slot, 0);
    // With a length of 2 frames the channel still plays after four updates and is stopped by the
    // fifth.
    for (int i = 0; i < 4; ++i) UpdateSound();
    EXPECT_EQ(GetChannelKind(slot), 1);
    UpdateSound();
    EXPECT_EQ(GetChannelKind(slot), 0);
}

// A robot stops its sounds when hit and asks for its hit sound in the same
// frame: the sound starts again from its first sample; asked for again
// without a stop it carries on where it is.
TEST_F(Effects, ASoundStoppedAndAskedForAgainStartsAnew) {
    W.haveCamera = true;
    int owner = 0;
    const auto s = samples16(member);
    const double gain = std::pow(10.0, -1280.0 / 2000.0);
    const uint32_t heard = 1000;
    // The field from is the sample at which the second render must begin: 1000 if the sound
    // carried on, 0 if it started anew.
    struct Case { const char* what; bool stop; size_t from; };
    for (const Case c : {Case{"asked again", false, heard}, Case{"stopped, then asked again", true, 0}}) {
        ASSERT_GE(PlaySoundAtPos(40, &owner, 1, 0, 0, 0, 0), 0);
        UpdateSound();
        renderLeft(heard);
        // The stop and the new request both come before the next update, so the update has to see
        // that a stop lay between them.
        if (c.stop) StopSoundByOwner(&owner);
        ASSERT_GE(PlaySoundAtPos(40, &owner, 1, 0, 0, 0, 0), 0) << c.what;
        UpdateSound();
        EXPECT_EQ(startedChannels(), 1) << c.what;
        const auto out = renderLeft(heard);
        for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], s[c.from + i] * gain, 1.0) << c.what << " " << i;
        StopAllSounds();
        UpdateSound();
    }
}

// A member played straight on a channel, outside the slots, stops with its
// bank (the channel would read the released bank otherwise), and only then.
TEST_F(Effects, AChannelPlayingABankDirectlyStopsWithThatBank) {
    PlaySoundOnChannel(1, 20, 0, 31);
    ASSERT_EQ(GetChannelKind(31), 1);
    // Stopping another bank must leave channel 31 alone; stopping its own silences it at once,
    // with no UpdateSound in between.
    StopSoundsOfBank(0);
    EXPECT_EQ(GetChannelKind(31), 1);
    StopSoundsOfBank(1);
    EXPECT_EQ(GetChannelKind(31), 0);
}

TEST_F(Effects, MissingMembersAndReplacedBanksPlayNothing) {
    PlaySound(60, nullptr, 0, 0); // member 20 of slot 1
    UpdateSound();
    ASSERT_EQ(GetChannelKind(0), 1);
    StopSoundsOfBank(1);
    EXPECT_EQ(GetChannelKind(0), 0);
    // Stopping the bank also frees the slot, so a later update cannot start the sound again from a
    // bank that has been replaced.
    EXPECT_EQ(SoundEffectSlots[0].sound, -1);
    PlaySound(38, nullptr, 0, 0); // slot 0 holds no member 38
    UpdateSound();
    EXPECT_EQ(startedChannels(), 0);
    // Sound 7 alternates right and left.
    PlaySound(7, nullptr, 0, 0);
    PlaySound(7, nullptr, 0, 0);
    // The pan is chosen when the sound is requested: it is read here before any update, and bank 0
    // holds no member 7.
    EXPECT_EQ(SoundEffectSlots[2].pan, 8);
    EXPECT_EQ(SoundEffectSlots[3].pan, -8);
}

} // namespace
