#pragma once
// Sound effects: 36 request slots, one per output channel. Game code posts
// requests by global sound number with an owner, a priority and a volume;
// UpdateSound, once per drawn frame, starts them from the loaded banks,
// keeps positional sounds' level current and ends those whose time is up.
#include <cstdint>

struct TaskWork;

constexpr int kSoundSlotCount = 36;
constexpr int32_t kFirstVoiceSound = 1385;
constexpr int32_t kVoiceSoundOffset = 345;

// Slot flags.
constexpr uint32_t kSlotStartPending = 0x0001;
constexpr uint32_t kSlotStopAtEnd = 0x0010;
constexpr uint32_t kSlotPositional2D = 0x0020;
constexpr uint32_t kSlotDistanceVolume = 0x0100;
constexpr uint32_t kSlotExplicitVolume = 0x0200;
constexpr uint32_t kSlotPanChanged = 0x0800;
constexpr uint32_t kSlotPitchChanged = 0x2000;
constexpr uint32_t kSlot3D = 0x4000;

struct SoundEffectSlot {
    int32_t priority;
    int32_t framesLeft;   // 0 idle, -1 until stopped
    const void* owner;
    uint32_t flags;
    int32_t sound;        // -1 idle
    int32_t pan;
    int32_t volume;
    int32_t maxVolume;
    int32_t pitch;
    float x, y, z;
    int32_t bankSlot;
};

// Exported for tests.
extern SoundEffectSlot SoundEffectSlots[kSoundSlotCount];

struct SoundIdBankPair {
    int32_t first;
    int32_t slot;
};

// Requests.
int32_t PlaySound(int32_t sound, const void* owner, int32_t priority, int32_t volume);
int32_t PlaySoundVolume(int32_t sound, const void* owner, int32_t priority, int32_t volume);
int32_t PlaySound3D(int32_t sound, const void* owner, int32_t priority, int32_t volume, int32_t frames);
int32_t PlaySoundAt(int32_t sound, const void* owner, int32_t priority, int32_t volume, int32_t frames, float x,
                    float y, float z);
int32_t PlaySoundAtPointWithinRadius(int32_t sound, const void* owner, int32_t priority, int32_t volume,
                                     int32_t frames, float x, float y, float z, float radius);
int32_t PlaySoundAtPos(int32_t sound, const void* owner, int32_t priority, int32_t volume, float x, float y, float z);
void PlaySoundEx(int32_t sound, const void* owner, int32_t priority, int32_t volume, int32_t frames,
                 const TaskWork* work);
void PlaySoundAtTask(int32_t sound, const void* owner, int32_t priority, int32_t volume, int32_t frames,
                     const TaskWork* work);
void PlaySoundWithinRadius(int32_t sound, const void* owner, int32_t priority, int32_t volume, int32_t frames,
                           float radius, const TaskWork* work);

// Control of requests.
int32_t FindSoundSlot(const void* owner, int32_t sound);
int32_t FindFreeSoundSlot(int32_t priority);
int32_t IsSoundActiveByOwner(int32_t sound, const void* owner);
int32_t StopSoundById(int32_t sound);
int32_t StopSoundByOwner(const void* owner);
int32_t SetSoundVolumeByOwner(const void* owner, int32_t level);
int32_t SetSoundPanByOwner(const void* owner, int32_t pan);
int32_t SetSoundPitchByOwner(const void* owner, int32_t pitch);
void StopAllSounds();
void StopAllSoundsForRestart();
void StopSoundsBoundToWork(const TaskWork* work);
void StopSoundsOfBank(int32_t bankSlot);
void PauseAllSounds();
void ResumeAllSounds();
void SilenceGameSounds();
void ClearSoundPauseWords();
void ClearSoundEffectsPause(); // the first pause word only
void SetSoundBankEntry16(int32_t value);

// Channel helpers.
void SetSlotVolume(int32_t level, int32_t channel);
void SetSlotPan(int32_t pan, int32_t channel);
void SetSlotPitch(int32_t pitch, int32_t channel);
void PlaySoundOnChannel(int32_t bankSlot, int32_t member, int32_t unused, int32_t channel);
void StopOutputChannel(int32_t channel);
int32_t PlayChannelWave(int32_t channel, const void* image, uint32_t size, int32_t loopMode);
int32_t GetChannelAppliedLevel(int32_t channel);

// Number space and limiter.
// Bank slot and member of a sound number (before the voice-like rule).
void SoundIdToBankMember(int32_t sound, int32_t* slot, int32_t* member);
int32_t IsVoiceLikeSoundId(int32_t sound);
int32_t AllowSoundStart(int32_t sound);
int32_t ComputeSlotVolume(const SoundEffectSlot* slot);

// Life cycle.
void InitSound();
void UpdateSound();
void UpdateChannel3DPosition();
