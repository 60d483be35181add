/*
 * Streams music and voice files through a reader that decodes on a thread of its own, with a
 * separate output ring for each player. The reader delivers blocks to onSample and state changes
 * to onStatus, while the control functions send it requests and wait for the answers. outputLock_
 * guards the ring and write position shared with the callbacks, and eventLock_ guards the answer
 * flag. InitWmaPlayers must come before any playing. PollMusicEnd must be called repeatedly,
 * because it restarts loops, marks a finished track and passes volume changes to the ring.
 */
#include "platform/sound/music_player.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "host/os/clock.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_game_link.h"

using host::media::Status;

WmaReaderCallback* MusicPlayer = nullptr;
WmaReaderCallback* VoicePlayer = nullptr;
int32_t MusicPlaying = 0;
int32_t MusicLoop = 0;
// PollMusicEnd sets finished when a track without a loop ends; a stop or a failed open sets idle,
// so a caller can tell the two apart.
int32_t MusicPlayerStatus = kMusicIdle;
int32_t MusicPauseCount = 0;
int32_t MusicVolume = -1100;
int32_t VoiceVolume = -300;
static int32_t SavedVoiceVolume = -300;

namespace {

bool RealTimeReaders = true;

using Clock = std::chrono::steady_clock;

// Lets the reader's thread run until pred holds or the time is up.
template <class Pred>
bool waitUntil(Pred pred, uint32_t timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (Clock::now() >= end) return false;
        std::this_thread::yield();
    }
    return true;
}

bool settingOn(int32_t (*query)()) { return query == nullptr || query() != 0; }

WmaReaderCallback* createPlayer() {
    auto* p = new WmaReaderCallback;
    if (p->WmaInit() < 0) {
        delete p;
        return nullptr;
    }
    return p;
}

} // namespace

// ---- the player object ----

WmaReaderCallback::~WmaReaderCallback() { WmaReleaseInterfaces(); }

int32_t WmaReaderCallback::WmaInit() {
    if (!host::media::readerAvailable()) return -1;
    reader_ = std::make_unique<host::media::AudioReader>(*this, RealTimeReaders);
    state_ = kWmaStopped;
    return 0;
}

bool WmaReaderCallback::waitEvent() {
    std::unique_lock guard(eventLock_);
    // The predicate catches an answer that came before the wait began. The flag is cleared on
    // leaving, so one answer ends one wait.
    const bool ok = event_.wait_for(guard, std::chrono::milliseconds(kWmaEventTimeoutMs), [&] { return signalled_; });
    signalled_ = false;
    return ok;
}

void WmaReaderCallback::releaseOutput() {
    std::lock_guard guard(outputLock_);
    if (output_) output_->stop();
    output_.reset();
    writePosition_ = 0;
}

std::shared_ptr<host::audio::Buffer> WmaReaderCallback::output() const {
    std::lock_guard guard(outputLock_);
    return output_;
}

int32_t WmaReaderCallback::WmaOpen(const std::string& fileName) {
    if (!reader_) return -1;
    {
        std::lock_guard guard(eventLock_);
        // An answer left over from a request that timed out must not be taken for the answer to
        // this one.
        signalled_ = false;
    }
    if (fileOpen_) {
        reader_->close();
        waitEvent();
        releaseOutput();
        fileOpen_ = false;
    }
    fileName_ = fileName;
    reader_->open(fileName_);
    fileOpen_ = true;
    // A timeout and a negative result both end in WmaClose, so a failed open leaves no file marked
    // as open.
    if (!waitEvent() || result_ < 0 || WmaSelectAudioOutput() < 0) {
        WmaClose();
        return -1;
    }
    return 0;
}

int32_t WmaReaderCallback::WmaSelectAudioOutput() {
    // The reader has one output, the file's sound, always in this format.
    outputNumber_ = 0;
    format_ = {};
    format_.channels = host::media::kPcmChannels;
    format_.samplesPerSec = host::media::kPcmRate;
    format_.bitsPerSample = 16;
    format_.blockAlign = host::media::kPcmBlockAlign;
    format_.avgBytesPerSec = host::media::kPcmRate * host::media::kPcmBlockAlign;
    return 0;
}

// Callers hold outputLock_, since output_ is used here without locking. The wrapped part counts
// from ring offset 0 again, so the pattern follows positions in the ring.
void WmaReaderCallback::fillLead(uint32_t offset, uint32_t bytes) {
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (!output_ || !output_->lock(offset, bytes, &p1, &n1, &p2, &n2)) return;
    // Zero bytes with 0x80 at every even offset, as the lead always was.
    auto fill = [](void* p, uint32_t n, uint32_t start) {
        auto* b = static_cast<uint8_t*>(p);
        for (uint32_t i = 0; i < n; ++i) b[i] = ((start + i) & 1) == 0 ? 0x80 : 0;
    };
    fill(p1, n1, offset);
    if (p2 != nullptr) fill(p2, n2, 0);
    output_->unlock();
}

// The first parameter is unused. Without a device there is no buffer, yet the reader still runs:
// onSample drops its blocks, and onStatus still receives the end of the file.
int32_t WmaReaderCallback::WmaStart(int64_t, int32_t volume) {
    if (!reader_) return -1;
    host::audio::Device* device = SoundOutputDevice();
    {
        std::lock_guard guard(outputLock_);
        if (output_) output_->stop();
        output_.reset();
        if (device != nullptr) output_ = device->createBuffer(format_, kWmaRingBytes, host::audio::kCtrlVolume);
        fillLead(0, kWmaLeadBytes);
        if (output_) output_->setVolume(std::min(volume, 0));
        writePosition_ = 0;
    }
    blocksWritten_ = 0;
    // Counted as buffering from here, so that no one mistakes the state
    // before the reader's first answer for the end of the file.
    state_ = kWmaBuffering;
    reader_->start();
    return 0;
}

int32_t WmaReaderCallback::WmaPause() {
    if (auto out = output()) out->stop();
    if (reader_) reader_->pause();
    return 0;
}

int32_t WmaReaderCallback::WmaResume() {
    // WmaPause stopped the ring, and onSample starts it when this count is 1. Without the reset
    // the count would already be past 1 and the ring could stay silent.
    blocksWritten_ = 0;
    if (reader_) reader_->resume();
    return 0;
}

int32_t WmaReaderCallback::WmaStop() {
    // The ring is silenced before the request, so the sound does not run on while the reader takes
    // up to 2000 ms to answer.
    if (auto out = output()) out->stop();
    if (!reader_) return -1;
    {
        std::lock_guard guard(eventLock_);
        signalled_ = false;
    }
    reader_->stop();
    waitEvent();
    releaseOutput();
    return 0;
}

int32_t WmaReaderCallback::WmaClose() {
    if (!reader_) return -1;
    {
        std::lock_guard guard(eventLock_);
        signalled_ = false;
    }
    reader_->close();
    waitEvent();
    releaseOutput();
    fileOpen_ = false;
    return 0;
}

void WmaReaderCallback::WmaReleaseInterfaces() {
    // Ending the reader joins its thread, so no callback comes after this.
    reader_.reset();
    releaseOutput();
    fileName_.clear();
}

void WmaReaderCallback::onSample(const uint8_t* data, uint32_t bytes) {
    std::lock_guard guard(outputLock_);
    if (!output_ || bytes == 0) return;
    uint32_t play = 0, write = 0;
    // The writer may lead the player by up to half the ring. With play at 0 and the writer at
    // 44100 the test below gives 661500, not under 352800, so the block simply follows on. With
    // the writer at 400000 it gives 305600 and the ring restarts. Equal positions, as at the first
    // block, restart it too.
    output_->getPosition(&play, &write);
    // The writer has fallen behind the player: start again from the play
    // position.
    if ((play + kWmaRingBytes - writePosition_) % kWmaRingBytes < kWmaRingBytes / 2) {
        output_->stop();
        blocksWritten_ = 0;
        writePosition_ = play;
    }
    bytes = std::min(bytes, kWmaRingBytes);
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // A block that crosses the end of the ring comes back as two parts: 17640 bytes at 700000 put
    // 5600 at the end and 12040 at the front, and the next write position is 12040.
    if (!output_->lock(writePosition_, bytes, &p1, &n1, &p2, &n2)) return;
    std::memcpy(p1, data, n1);
    if (p2 != nullptr) std::memcpy(p2, data + n1, n2);
    output_->unlock();
    lastSize_ = n1 + n2;
    writePosition_ = (writePosition_ + lastSize_) % kWmaRingBytes;
    // The second block starts the ring, so a whole block is already waiting when playback begins.
    if (blocksWritten_ == 1) output_->play(true);
    ++blocksWritten_;
}

void WmaReaderCallback::onStatus(Status status, int32_t result) {
    switch (status) {
    case Status::Error:
    case Status::EndOfFile:
    case Status::MissingCodec: {
        uint32_t tailMs = 0;
        {
            std::lock_guard guard(outputLock_);
            fillLead(writePosition_, kWmaTailBytes);
            tailMs = lastSize_ / kWmaTailBytes + 500;
        }
        // Let what is still in the ring play out before reporting the end.
        // On the virtual clock the reader reports the end only once its
        // time has come.
        if (RealTimeReaders && !host::os::clockIsVirtual())
            std::this_thread::sleep_for(std::chrono::milliseconds(tailMs));
        if (auto out = output()) out->stop();
        // Set after the wait, so that PollMusicEnd does not see the end and close the file while
        // the tail still sounds.
        state_ = kWmaStopped;
        break;
    }
    case Status::Opened:
    case Status::Closed: {
        std::lock_guard guard(eventLock_);
        result_ = result;
        signalled_ = true;
        event_.notify_all();
        break;
    }
    case Status::BufferingStarted: state_ = kWmaBuffering; break;
    case Status::BufferingStopped:
    case Status::Started: state_ = kWmaPlaying; break;
    case Status::Stopped: {
        // The state must change before the event is signalled. A looping restart calls WmaStart as
        // soon as WmaStop returns, and a late write here would replace its buffering state and
        // make the new pass look finished.
        state_ = kWmaStopped;
        if (auto out = output()) out->stop();
        std::lock_guard guard(eventLock_);
        result_ = result;
        signalled_ = true;
        event_.notify_all();
        break;
    }
    }
}

// ---- player control ----

void SetWmaRealTimeForTest(bool realTime) { RealTimeReaders = realTime; }

int32_t IsWmaReaderLoaded() { return host::media::readerAvailable() ? 1 : 0; }

void InitWmaPlayers() {
    const SoundGameLink& link = GetSoundGameLink();
    // A player that exists already is kept, so a repeated call does not leak it.
    if (IsSoundReady() && settingOn(link.musicSetting) && MusicPlayer == nullptr) MusicPlayer = createPlayer();
    MusicPlaying = 0;
    MusicLoop = 0;
    MusicPlayerStatus = kMusicIdle;
    MusicPauseCount = 0;
    if (IsSoundReady() && settingOn(link.seVoiceSetting) && VoicePlayer == nullptr) VoicePlayer = createPlayer();
}

void InitMusicSystem() { InitWmaPlayers(); }

void ReleaseWmaPlayers() {
    if (MusicPlayer != nullptr) {
        if (MusicPlaying) {
            MusicPlayer->WmaStop();
            MusicPlayer->WmaClose();
        }
        delete MusicPlayer;
        MusicPlayer = nullptr;
    }
    if (VoicePlayer != nullptr) {
        VoicePlayer->WmaStop();
        VoicePlayer->WmaClose();
        delete VoicePlayer;
        VoicePlayer = nullptr;
    }
    MusicPlaying = 0;
    MusicPlayerStatus = kMusicIdle;
}

namespace {

int32_t openAndStart(WmaReaderCallback* p, const char* path, int32_t volume) {
    if (p == nullptr || path == nullptr) return 0;
    // The names are short table texts; a longer one is not a file we have.
    if (std::strlen(path) >= 260) return 0;
    p->WmaStop();
    p->WmaClose();
    if (p->WmaOpen(path) < 0) return 0;
    p->WmaStart(0, volume);
    return 1;
}

} // namespace

int32_t PlayMusicFile(const char* path, int32_t loop) {
    // These checks come before openAndStart so that a bad argument leaves the current track and
    // its status untouched. Past them, a failure means the old track has already been stopped.
    if (MusicPlayer == nullptr || path == nullptr || std::strlen(path) >= 260) return 0;
    if (!openAndStart(MusicPlayer, path, MusicVolume)) {
        // The old track is stopped already: nothing plays, and whoever waits
        // for the track to end is not kept waiting.
        MusicPlaying = 0;
        MusicPlayerStatus = kMusicIdle;
        return 0;
    }
    MusicLoop = loop;
    MusicPlaying = 1;
    MusicPlayerStatus = kMusicPlaying;
    // Buffering is enough here, and WmaStart has already set it; PlayVoiceFile waits for the
    // playing state instead.
    waitUntil([] { return MusicPlayer->WmaGetState() != kWmaStopped; }, kWmaStateTimeoutMs);
    return 1;
}

int32_t PlayVoiceFile(const char* path) {
    if (!openAndStart(VoicePlayer, path, VoiceVolume)) return 0;
    waitUntil([] { return VoicePlayer->WmaGetState() == kWmaPlaying; }, kWmaStateTimeoutMs);
    return 1;
}

int32_t PollMusicEnd() {
    if (MusicPlayer == nullptr || !MusicPlaying) return MusicPlaying;
    const int32_t state = MusicPlayer->WmaGetState();
    if (state == kWmaStopped && !MusicLoop) {
        MusicPlaying = 0;
        MusicPlayerStatus = kMusicFinished;
        MusicPlayer->WmaStop();
        MusicPlayer->WmaClose();
    } else if (state == kWmaStopped) {
        // The file stays open across a loop: a stop and a new start play it again on a fresh ring,
        // and the status word stays at playing.
        MusicPlayer->WmaStop();
        MusicPlayer->WmaStart(0, MusicVolume);
    } else if (auto out = MusicPlayer->output()) {
        out->setVolume(std::min(MusicVolume, 0));
    }
    return MusicPlaying;
}

int32_t PollVoiceStatus() {
    // Buffering counts as playing, so a voice is not taken for finished before it sounds. With no
    // player the answer is finished, so nobody waits for a voice that cannot come.
    if (VoicePlayer == nullptr || VoicePlayer->WmaGetState() == kWmaStopped) return kMusicFinished;
    return kMusicPlaying;
}

int32_t GetMusicPlayerState() { return MusicPlayerStatus; }

void StopWmaPlayer(int32_t which) {
    if (which == 0) {
        if (MusicPlayer != nullptr && MusicPlaying) {
            MusicPlayer->WmaStop();
            MusicPlayer->WmaClose();
            MusicPlaying = 0;
            MusicPlayerStatus = kMusicIdle;
        }
    } else if (VoicePlayer != nullptr) {
        VoicePlayer->WmaStop();
        VoicePlayer->WmaClose();
    }
    MusicPauseCount = 0;
}

void PauseMusic() {
    if (MusicPlayer != nullptr && MusicPlaying) {
        ++MusicPauseCount;
        MusicPlayer->WmaPause();
    }
    // A voice does not resume.
    if (VoicePlayer != nullptr) {
        VoicePlayer->WmaStop();
        VoicePlayer->WmaClose();
    }
}

void ResumeMusic() {
    if (MusicPlayer == nullptr || !MusicPlaying) return;
    // Pauses nest: after two calls to PauseMusic the first resume leaves the count at 1 and stays
    // paused, and the second brings it to 0 and resumes. A resume without a pause gives -1, which
    // is set back to 0 below.
    if (--MusicPauseCount < 1) {
        MusicPlayer->WmaResume();
        MusicPauseCount = 0;
    }
}

void SaveAndAdjustVoiceVolume(int32_t amount) {
    // One value is kept, so a second call before RestoreVoiceVolume overwrites the first. A voice
    // already sounding is not changed, because VoiceVolume is read when a voice starts.
    SavedVoiceVolume = VoiceVolume;
    // A raise past full volume stops at full volume.
    if (amount < VoiceVolume) VoiceVolume = std::min(VoiceVolume - amount, 0);
}

void RestoreVoiceVolume() { VoiceVolume = SavedVoiceVolume; }
