// The audio reader: one thread per reader runs the posted commands in order
// and, while a file plays, decodes it block by block, keeping its samples
// half a second ahead of the steady clock. Stop, close and the reader's end
// interrupt whatever FFmpeg call is under way at once.
//
// On the virtual clock the reader keeps its samples ahead of that clock and
// delivers only when the clock moves on, so that scripted runs mix the same
// samples at the same time on every run. Nothing then runs beside the game:
// the calling thread serves each command as it is posted and each clock
// move as it comes, in the order a reader thread would, without the two
// thread switches a clock move would cost (several a frame, each one a
// scheduler's time slice on a busy machine).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "host/media/ffmpeg_stream.h"
#include "host/media/media.h"
#include "host/os/clock.h"
#include "host/os/files.h"

namespace host::media {

namespace {

using Clock = std::chrono::steady_clock;

enum class Op { Open, Start, Pause, Resume, Stop, Close };

struct Command {
    Op op;
    std::string path;
    uint64_t at = 0;      // the virtual clock when posted
    uint64_t cancels = 0; // stops and closes posted up to this one
};

// A tenth of a second of PCM per block; samples run this far ahead of play.
constexpr uint32_t kBlockBytes = kPcmRate * kPcmBlockAlign / 10;
constexpr auto kLead = std::chrono::milliseconds(500);
constexpr uint64_t kLeadTicks = host::os::kCounterFrequency / 2;
constexpr uint64_t kPcmBytesPerSecond = uint64_t{kPcmRate} * kPcmBlockAlign;

} // namespace

struct AudioReaderImpl {
    AudioListener& listener;
    const bool realTime;
    const bool byVirtualClock;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Command> commands;
    bool quit = false;
    std::thread thread;
    // Counts the stops and closes posted; the call under way is abandoned
    // once one is posted after the command it serves.
    std::atomic<uint64_t> cancels{0};

    // Owned by the reader's thread.
    std::unique_ptr<InputFile> file;
    std::unique_ptr<Decoder> decoder;
    PcmConverter converter;
    std::vector<uint8_t> pending;
    size_t pendingStart = 0;
    bool playing = false;
    bool paused = false;
    bool endOfData = false;
    bool failed = false;
    Clock::time_point started;
    Clock::time_point pausedAt;
    uint64_t delivered = 0;
    uint64_t serving = 0;      // cancels as of the command being served
    std::string openPath;      // the file open, for reopening after an interrupted read
    bool reopen = false;       // a read was interrupted: the demuxer's state is unknown

    // On the virtual clock: the start and pause times in counter ticks, the
    // end of the data waiting for its time, and the clock's follower.
    uint64_t startedTicks = 0;
    uint64_t pausedTicks = 0;
    bool endPending = false;
    int follower = -1;

    AudioReaderImpl(AudioListener& l, bool rt)
        : listener(l), realTime(rt), byVirtualClock(rt && host::os::clockIsVirtual()) {
        if (byVirtualClock) {
            follower = host::os::addClockFollower(host::os::ClockStage::Feed, [this](uint64_t now) { advanceTo(now); });
        } else {
            thread = std::thread([this] { run(); });
        }
    }

    ~AudioReaderImpl() {
        if (follower >= 0) host::os::removeClockFollower(follower);
        {
            std::lock_guard guard(lock);
            quit = true;
            ++cancels;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }

    void post(Op op, std::string path = {}) {
        if (byVirtualClock) {
            // Served at once, with nothing cancelled under way.
            if (op == Op::Stop || op == Op::Close) ++cancels;
            serving = cancels.load();
            handle({op, std::move(path), host::os::virtualClockNow(), serving});
            return;
        }
        {
            std::lock_guard guard(lock);
            if (op == Op::Stop || op == Op::Close) ++cancels;
            commands.push_back({op, std::move(path), host::os::virtualClockNow(), cancels.load()});
        }
        wake.notify_all();
    }

    // The clock moved to now: delivers what is due by then, after every
    // command posted before (each was served as it was posted).
    void advanceTo(uint64_t now) { deliverDueBy(now); }

    static uint64_t ticksOf(uint64_t bytes) { return bytes * host::os::kCounterFrequency / kPcmBytesPerSecond; }

    bool cancelled() const { return cancels.load() != serving; }

    Clock::time_point nextDue() const {
        const auto ahead = std::chrono::microseconds(delivered * 1'000'000 / (kPcmRate * kPcmBlockAlign));
        return started + ahead - kLead;
    }

    void run() {
        for (;;) {
            Command c{};
            bool haveCommand = false;
            {
                std::unique_lock guard(lock);
                const bool decoding = playing && !paused;
                auto ready = [&] { return quit || !commands.empty(); };
                if (!decoding) {
                    wake.wait(guard, ready);
                } else if (realTime) {
                    wake.wait_until(guard, nextDue(), ready);
                }
                if (quit) return;
                if (!commands.empty()) {
                    c = std::move(commands.front());
                    commands.pop_front();
                    haveCommand = true;
                    serving = c.cancels;
                }
            }
            if (haveCommand) {
                handle(c);
            } else if (playing && !paused && (!realTime || Clock::now() >= nextDue())) {
                deliverBlock();
            }
        }
    }

    void handle(const Command& c) {
        switch (c.op) {
        case Op::Open:
            closeFile();
            listener.onStatus(Status::Opened, openFile(c.path));
            break;
        case Op::Start:
            endPending = false;
            if (!rewind()) {
                listener.onStatus(Status::Error, kResultFail);
                break;
            }
            playing = true;
            paused = false;
            started = Clock::now();
            startedTicks = c.at;
            delivered = 0;
            listener.onStatus(Status::Started, kResultOk);
            break;
        case Op::Pause:
            if (playing && !paused) {
                paused = true;
                pausedAt = Clock::now();
                pausedTicks = c.at;
            }
            break;
        case Op::Resume:
            if (playing && paused) {
                paused = false;
                started += Clock::now() - pausedAt;
                startedTicks += c.at - pausedTicks;
                listener.onStatus(Status::Started, kResultOk);
            }
            break;
        case Op::Stop:
            playing = false;
            endPending = false;
            listener.onStatus(Status::Stopped, kResultOk);
            break;
        case Op::Close:
            playing = false;
            endPending = false;
            closeFile();
            listener.onStatus(Status::Closed, kResultOk);
            break;
        }
    }

    // Virtual clock: every block due by now, each half a second ahead of
    // its time; the end is reported once the last sample's time has come,
    // as the real-time player waits for the ring to play out.
    void deliverDueBy(uint64_t now) {
        while (playing && !paused) {
            if (endPending) {
                if (now < startedTicks + ticksOf(delivered)) return;
                endPending = false;
                reportEnd();
                return;
            }
            if (startedTicks + ticksOf(delivered) > now + kLeadTicks) return;
            deliverBlock();
        }
    }

    void reportEnd() {
        playing = false;
        listener.onStatus(failed ? Status::Error : Status::EndOfFile, failed ? kResultFail : kResultOk);
    }

    int32_t openFile(const std::string& windowsPath) {
        auto f = std::make_unique<InputFile>();
        if (!f->open(host::os::resolvePath(windowsPath).string(), kMusicFile, [this] { return cancelled(); }))
            return kResultFail;
        auto d = std::make_unique<Decoder>();
        if (!d->open(f->format, AVMEDIA_TYPE_AUDIO, kMusicFile) || !converter.init(d->codec)) return kResultNoAudio;
        file = std::move(f);
        decoder = std::move(d);
        openPath = windowsPath;
        reopen = false;
        return kResultOk;
    }

    void closeFile() {
        decoder.reset();
        file.reset();
        playing = false;
        reopen = false;
    }

    bool rewind() {
        if (reopen) {
            const std::string path = openPath;
            closeFile();
            if (openFile(path) != kResultOk) return false;
        }
        if (file == nullptr || decoder == nullptr) return false;
        if (av_seek_frame(file->format, -1, 0, AVSEEK_FLAG_BACKWARD) < 0) {
            // A stream that cannot seek plays on from where it is.
        }
        avcodec_flush_buffers(decoder->codec);
        if (!converter.init(decoder->codec)) return false;
        pending.clear();
        pendingStart = 0;
        endOfData = false;
        failed = false;
        return true;
    }

    // Decodes one more packet of the audio stream into pending.
    void decodeMore(FramePacket& fp) {
        const int r = av_read_frame(file->format, fp.packet);
        if (r < 0) {
            avcodec_send_packet(decoder->codec, nullptr);
            receiveAll(fp);
            converter.convert(nullptr, pending);
            endOfData = true;
            failed = r != AVERROR_EOF;
            return;
        }
        if (fp.packet->stream_index == decoder->stream) {
            if (avcodec_send_packet(decoder->codec, fp.packet) < 0) {
                // A damaged packet is skipped, as players do.
            }
            receiveAll(fp);
        }
        av_packet_unref(fp.packet);
    }

    void receiveAll(FramePacket& fp) {
        while (avcodec_receive_frame(decoder->codec, fp.frame) == 0) {
            if (!converter.convert(fp.frame, pending)) failed = true;
            av_frame_unref(fp.frame);
        }
    }

    void deliverBlock() {
        FramePacket fp;
        if (!fp.ok()) failed = endOfData = true;
        while (!endOfData && pending.size() - pendingStart < kBlockBytes) decodeMore(fp);
        if (file->interrupted()) {
            // A stop or close is waiting: it answers, not this block.
            reopen = true;
            endOfData = true;
            playing = false;
            return;
        }
        const size_t available = pending.size() - pendingStart;
        if (available == 0) {
            if (byVirtualClock) {
                endPending = true;
            } else {
                reportEnd();
            }
            return;
        }
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(available, kBlockBytes));
        listener.onSample(pending.data() + pendingStart, n);
        pendingStart += n;
        delivered += n;
        if (pendingStart == pending.size()) {
            pending.clear();
            pendingStart = 0;
        }
    }
};

AudioReader::AudioReader(AudioListener& listener, bool realTime)
    : impl_(std::make_unique<AudioReaderImpl>(listener, realTime)) {}
AudioReader::~AudioReader() = default;

void AudioReader::open(std::string_view windowsPath) { impl_->post(Op::Open, std::string(windowsPath)); }
void AudioReader::start() { impl_->post(Op::Start); }
void AudioReader::pause() { impl_->post(Op::Pause); }
void AudioReader::resume() { impl_->post(Op::Resume); }
void AudioReader::stop() { impl_->post(Op::Stop); }
void AudioReader::close() { impl_->post(Op::Close); }

} // namespace host::media
