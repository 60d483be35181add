// Event sound slots (ramps, slot ownership) and the one-shot owners, and the
// shared particle-burst emitter.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "event_fixture.h"
#include "events/event_sound.h"
#include "events/particle_bursts.h"
#include "objects/effects/particles.h"
#include "platform/sound/sound_effects.h"

namespace {

using evtest::EventTest;

constexpr int32_t kEngine = 40;
constexpr int32_t kWind = 41;

class EventSoundTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        StopAllSounds();
        FreeEventSoundSlots();
        EventOneShotIndex = 0;
    }
    void TearDown() override {
        FreeEventSoundSlots();
        StopAllSounds();
        EventTest::TearDown();
    }
    static const SoundEffectSlot* SlotOf(const void* owner, int32_t sound) {
        const int32_t i = FindSoundSlot(owner, sound);
        return i < 0 ? nullptr : &SoundEffectSlots[i];
    }
    // A stopped request keeps its slot until the sound update, with no frames left.
    static bool Sounding(const void* owner, int32_t sound) {
        const SoundEffectSlot* s = SlotOf(owner, sound);
        return s != nullptr && s->framesLeft != 0;
    }
};

TEST_F(EventSoundTest, AVolumeRampReachesItsTargetExactlyOnTheLastFrame) {
    InitEventSoundSlots(4);
    StartEventSound(1, kEngine, 1000);
    Task* t = EventSoundSlots.slots[1];
    ASSERT_NE(t, nullptr);
    const SoundEffectSlot* s = SlotOf(t, kEngine);
    ASSERT_NE(s, nullptr);

    SetEventSoundParamA(1, -1000, 0);
    EXPECT_EQ(s->volume, -1000);
    SetEventSoundParamA(1, -7, 10);
    // ((n - 1) x current + target) / n, integer division, n counting down from 10.
    int32_t want = -1000;
    for (int n = 10; n >= 1; --n) {
        Pass();
        want = ((n - 1) * want + -7) / n;
        EXPECT_EQ(s->volume, want) << n;
        if (n > 1) {
            EXPECT_NE(s->volume, -7) << "reached early at " << n;
        }
    }
    EXPECT_EQ(s->volume, -7);
    Passes(3);
    EXPECT_EQ(s->volume, -7);

    // Pan and pitch ramp independently of the volume.
    SetEventSoundParamB(1, 64, 2);
    SetEventSoundParamC(1, 300, 0);
    EXPECT_EQ(s->pitch, 300);
    Passes(2);
    EXPECT_EQ(s->pan, 64);
    EXPECT_EQ(s->volume, -7);
}

TEST_F(EventSoundTest, SlotsKeepTheirFirstSoundIgnoreNumbersOutOfRangeAndStopWithTheirTask) {
    InitEventSoundSlots(2);
    InitEventSoundSlots(8);  // a table exists: the count stays
    EXPECT_EQ(EventSoundSlots.count, 2);
    StartEventSound(0, kEngine, 1000);
    Task* first = EventSoundSlots.slots[0];
    StartEventSound(0, kWind, 1000);
    EXPECT_EQ(EventSoundSlots.slots[0], first);
    EXPECT_EQ(SlotOf(first, kWind), nullptr);
    ASSERT_TRUE(Sounding(first, kEngine));

    StartEventSound(2, kWind, 1000);
    StartEventSound(-1, kWind, 1000);
    SetEventSoundParamA(5, 0, 0);
    StopEventSound(7);
    EXPECT_EQ(FindSoundSlot(nullptr, kWind), -1);
    for (int i = 0; i < kSoundSlotCount; ++i) EXPECT_NE(SoundEffectSlots[i].sound, kWind) << i;

    StopEventSound(0);
    EXPECT_EQ(EventSoundSlots.slots[0], nullptr);
    EXPECT_TRUE(Sounding(first, kEngine));
    Pass();  // the marked task dies and its destructor stops the sound
    EXPECT_FALSE(Sounding(first, kEngine));

    StartEventSound(1, kWind, 1000);
    Task* second = EventSoundSlots.slots[1];
    ASSERT_TRUE(Sounding(second, kWind));
    FreeEventSoundSlots();
    EXPECT_EQ(EventSoundSlots.slots, nullptr);
    EXPECT_EQ(EventSoundSlots.count, 0);
    Pass();
    EXPECT_FALSE(Sounding(second, kWind));
}

TEST_F(EventSoundTest, TheThirtyThirdOneShotOfAnEventReusesTheFirstOwner) {
    static std::vector<const void*> owners;
    static std::vector<int32_t> volumes;
    owners.clear();
    volumes.clear();
    static const EventHeader header = {[](int32_t mode) {
        if (mode != EventMode::Play) return;
        for (int i = 0; i < 33; ++i) {
            PlayEventSoundOneShot(100 + i, -i, 0, 0);
            owners.push_back(EventOneShotOwner((EventOneShotIndex + 31) % 32));
            const int32_t slot = FindSoundSlot(owners.back(), 100 + i);
            volumes.push_back(slot < 0 ? 1 : SoundEffectSlots[slot].volume);
            if (i % 8 == 7) EV_Wait(1);
        }
    }, nullptr};
    StartScript(7, &header);
    ASSERT_TRUE(FinishScene());
    ASSERT_EQ(owners.size(), 33u);
    EXPECT_EQ(owners[32], owners[0]);
    for (int i = 1; i < 32; ++i) EXPECT_NE(owners[i], owners[0]) << i;
    // The owners lie inside the event thread's own area, one byte apart.
    EXPECT_EQ(static_cast<const unsigned char*>(owners[31]) - static_cast<const unsigned char*>(owners[0]), 31);
    for (int i = 0; i < 33; ++i) EXPECT_EQ(volumes[i], -i) << i;
}

TEST_F(EventSoundTest, ABurstNeedsTheEmitterAndIsBoundedByItsForty) {
    const Vec3 at = {10.0f, 20.0f, 30.0f};
    DeleteParticleBurstSystem();
    EmitParticleBurst(-15.0f, &at);  // no emitter: nothing, and no crash

    Task* emitter = CreateParticleBurstSystem();
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(CreateParticleBurstSystem(), emitter);
    ParticleGroup* g = GetParticleGroup(emitter);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->capacity, kParticleBurstCapacity);
    EXPECT_FLOAT_EQ(g->physics.drag, 0.03f);

    EmitParticleBurst(-15.0f, &at);
    ASSERT_EQ(g->count, 20);
    for (int i = 0; i < g->count; ++i) {
        const Particle& p = g->particles[g->live[i]];
        EXPECT_EQ(p.motion.position.x, at.x);
        for (float v : {p.motion.velocity.x, p.motion.velocity.y, p.motion.velocity.z}) {
            EXPECT_GE(v, -2.0f);
            EXPECT_LT(v, 2.0f);
        }
        float value;
        std::memcpy(&value, &p.motion.user, sizeof value);
        EXPECT_EQ(value, -15.0f);
    }
    EmitParticleBurst(-15.0f, &at);
    EmitParticleBurst(-15.0f, &at);
    EXPECT_EQ(g->count, kParticleBurstCapacity);

    DeleteParticleBurstSystem();
    EXPECT_EQ(ParticleBurstEmitter, nullptr);
    Pass();
    // After the delete the flash still plays but no particle is emitted.
    const int before = LiveTaskCount();
    Vec3 where = at;
    SpawnParticleBurstAt(&where, -15.0f);
    EXPECT_EQ(LiveTaskCount(), before + 1);
    EXPECT_EQ(ParticleBurstEmitter, nullptr);
}

} // namespace
