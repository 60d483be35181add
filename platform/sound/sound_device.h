#pragma once
// The sound device and its 36 output channels. Each channel plays one wave
// image held in memory: a short sound from a static buffer, a looping sound
// from a 4-second stream buffer whose two 2-second sections the stream
// thread refills as they are played. Every access to a stream object, on
// either thread, happens under the one stream lock.
#include <cstdint>
#include <memory>
#include <vector>

#include "host/audio/audio.h"
#include "platform/sound/wave_reader.h"

constexpr int kSoundChannelCount = 36;
constexpr uint32_t kSoundOutputRate = 22050;

// Results of the buffer layer.
constexpr int32_t kSoundOk = 0;
constexpr int32_t kSoundFail = -1;
constexpr int32_t kSoundNotInitialised = -3;
constexpr int32_t kSoundUnexpected = -4;

// Loop modes of the prepare calls.
constexpr int32_t kPlayOnce = 0;
constexpr int32_t kPlayLooped = 1;
constexpr int32_t kPlayLoopFromWave = 2; // loop when the wave has a "smpl" loop

// Capability sets of the channel buffers.
constexpr uint32_t kChannelCaps2D = host::audio::kCtrlPan | host::audio::kCtrlVolume | host::audio::kCtrlFrequency;
constexpr uint32_t kChannelCaps3D =
    host::audio::kCtrl3D | host::audio::kCtrlFrequency | host::audio::kMuteAt3DMaxDistance;

struct SoundDevice {
    std::unique_ptr<host::audio::Device> device; // null before creation
};

struct SoundBufferSet {
    virtual ~SoundBufferSet();
    int32_t count = 0;
    std::vector<std::shared_ptr<host::audio::Buffer>> buffers;
    uint32_t bufferSize = 0;
    WaveReader* reader = nullptr; // owned
};

struct StreamSoundBuffer : SoundBufferSet {
    uint32_t sectionSize = 0;
    uint32_t nextWriteOffset = 0;
};

// ---- channel layer (all do nothing and answer 0 while not ready) ----
int32_t InitSoundChannels();
int32_t ShutdownSound();
int32_t IsSoundReady();
void SetSound3DMode(int32_t mode);
int32_t IsSound3DEnabled();
int32_t PrepareChannelSound(int32_t channel, const void* image, uint32_t size, int32_t loopMode);
int32_t PrepareChannelSound2D(int32_t channel, const void* image, uint32_t size, int32_t loopMode);
int32_t StartSoundChannel(int32_t channel);
void StopSoundChannel(int32_t channel); // -1 stops all
void SetChannelVolume(int32_t channel, int32_t hundredthsOfDb);
void SetChannelFrequency(int32_t channel, uint32_t hz);
void SetChannelPan(int32_t channel, int32_t pan);
int32_t SetChannel3DPosition(int32_t channel, float x, float y, float z);
int32_t SetChannel3DDistances(int32_t channel, float minimum, float maximum);

// ---- device and buffer operations ----
void SoundDeviceInit(SoundDevice* d);
void SoundDeviceRelease(SoundDevice* d);
int32_t SoundDeviceCreate(SoundDevice* d, uint32_t channels, uint32_t samplesPerSec, uint32_t bitsPerSample);
int32_t SoundDeviceCreateBufferSet(SoundDevice* d, SoundBufferSet** out, const void* image, uint32_t size,
                                   uint32_t caps, int32_t count);
int32_t SoundDeviceCreateStreamBuffer(SoundDevice* d, StreamSoundBuffer** out, const void* image, uint32_t size,
                                      uint32_t caps, uint32_t sections, uint32_t sectionSize, int32_t channel);
host::audio::Buffer* SoundBufferSetPickIdle(SoundBufferSet* s);
int32_t SoundBufferSetPlay(SoundBufferSet* s, bool looping);
int32_t SoundBufferSetFill(SoundBufferSet* s, int32_t buffer, int32_t repeat);
int32_t SoundBufferSetRewindAll(SoundBufferSet* s);
int32_t SoundBufferSetIsPlaying(SoundBufferSet* s);
int32_t SoundBufferSetSetVolume(SoundBufferSet* s, int32_t level);
int32_t SoundBufferSetSetPan(SoundBufferSet* s, int32_t pan);
int32_t SoundBufferSetSetFrequency(SoundBufferSet* s, uint32_t hz);
host::audio::Buffer* SoundBufferSetGetBuffer(SoundBufferSet* s, int32_t n);
host::audio::Buffer* SoundBufferSetGet3DBuffer(SoundBufferSet* s, int32_t n);
int32_t SoundBufferSetGetPosition(SoundBufferSet* s, uint32_t* play, uint32_t* write);
int32_t StreamSoundBufferReset(StreamSoundBuffer* s);
int32_t StreamSoundBufferRefill(StreamSoundBuffer* s);

// The device of this run (null while not ready): the memory back end is
// mixed through it.
host::audio::Device* SoundOutputDevice();
// For back ends mixed on demand: waits until the stream thread has handled
// every channel signal given so far.
void SoundStreamWaitIdle();
// What a channel holds: 0 empty, 1 static, 2 stream (for the tools and tests).
int32_t GetChannelKind(int32_t channel);
host::audio::Buffer* GetChannelBuffer(int32_t channel);
