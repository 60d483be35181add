#pragma once
// The two compressed-audio players, one for music and one for voices. Each
// drives its own reader, which decodes on its own thread and hands blocks of
// PCM to the player; the player copies them into its own 4-second looping
// mixer buffer (outside the 36 effect channels) and starts it one block
// behind the writer. Game code reaches the players through the control
// functions below, which do nothing while a player is absent.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "host/audio/audio.h"
#include "host/media/media.h"

// Player states.
constexpr int32_t kWmaBuffering = 0;
constexpr int32_t kWmaPlaying = 1;
constexpr int32_t kWmaStopped = 2;

// Music player status (and the manager's music status word).
constexpr int32_t kMusicIdle = 0;
constexpr int32_t kMusicPlaying = 3;
constexpr int32_t kMusicFinished = 5;

// The output ring: 4 seconds of 44.1 kHz 16-bit stereo.
constexpr uint32_t kWmaRingBytes = 705600;
constexpr uint32_t kWmaLeadBytes = 44100;
constexpr uint32_t kWmaTailBytes = 88200;

// Longest wait on the reader's answer to open, stop or close, and on the
// state a start leads to. A reader that does not answer in time counts as
// failed; the main thread never waits longer.
constexpr uint32_t kWmaEventTimeoutMs = 2000;
constexpr uint32_t kWmaStateTimeoutMs = 1000;

class WmaReaderCallback : public host::media::AudioListener {
public:
    WmaReaderCallback() = default;
    ~WmaReaderCallback() override;

    int32_t WmaInit();
    int32_t WmaOpen(const std::string& fileName);
    int32_t WmaSelectAudioOutput();
    int32_t WmaStart(int64_t startTime, int32_t volume);
    int32_t WmaPause();
    int32_t WmaResume();
    int32_t WmaStop();
    int32_t WmaClose();
    int32_t WmaGetState() const { return state_; }
    void WmaReleaseInterfaces();

    // The output buffer (null before a start); for the volume and tests.
    std::shared_ptr<host::audio::Buffer> output() const;

    void onStatus(host::media::Status status, int32_t result) override;
    void onSample(const uint8_t* data, uint32_t bytes) override;

private:
    bool waitEvent();
    void releaseOutput();
    void fillLead(uint32_t offset, uint32_t bytes);

    mutable std::mutex outputLock_; // the output buffer and write position
    std::shared_ptr<host::audio::Buffer> output_;
    uint32_t writePosition_ = 0;
    uint32_t lastSize_ = 0;
    int32_t outputNumber_ = -1;
    std::mutex eventLock_;
    std::condition_variable event_;
    bool signalled_ = false;
    int32_t result_ = 0;
    std::unique_ptr<host::media::AudioReader> reader_;
    std::string fileName_;
    host::audio::WaveFormat format_;
    std::atomic<int32_t> state_{kWmaStopped};
    std::atomic<int32_t> blocksWritten_{0};
    bool fileOpen_ = false;
};

// Exported for tests.
extern WmaReaderCallback* MusicPlayer;
extern WmaReaderCallback* VoicePlayer;
extern int32_t MusicPlaying;
extern int32_t MusicLoop;

extern int32_t MusicPlayerStatus;

// Exported for tests.
extern int32_t MusicPauseCount;

extern int32_t MusicVolume;      // hundredths of a dB, at most 0
extern int32_t VoiceVolume;      // hundredths of a dB, at most 0

// Tests: the readers of new players decode as fast as they can.
void SetWmaRealTimeForTest(bool realTime);

// Whether the music reader could be loaded at program start.
int32_t IsWmaReaderLoaded();

void InitWmaPlayers();
void InitMusicSystem();
void ReleaseWmaPlayers();
int32_t PlayMusicFile(const char* path, int32_t loop);
int32_t PlayVoiceFile(const char* path);
int32_t PollMusicEnd();
int32_t PollVoiceStatus();
int32_t GetMusicPlayerState();
void StopWmaPlayer(int32_t which); // 0 music, 1 voice
void PauseMusic();
void ResumeMusic();
void SaveAndAdjustVoiceVolume(int32_t amount);
void RestoreVoiceVolume();
