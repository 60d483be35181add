// The audio reader: one thread per reader runs the posted commands in order
// and, while a file plays, decodes it block by block. Stop, close and the
// reader's end interrupt whatever FFmpeg call is under way at once.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "host/media/ffmpeg_stream.h"
#include "host/media/media.h"
#include "host/os/files.h"

namespace host::media {

namespace {

using Clock = std::chrono::steady_clock;

enum class Op { Open, Start, Pause, Resume, Stop, Close };

struct Command {
    Op op;
    std::string path;
    uint64_t cancels = 0; // stops and closes posted up to this one
};

// A tenth of a second of PCM per block; samples run this far ahead of play.
constexpr uint32_t kBlockBytes = kPcmRate * kPcmBlockAlign / 10;
constexpr auto kLead = std::chrono::milliseconds(500);

} // namespace

struct AudioReaderImpl {
    AudioListener& listener;
    const bool realTime;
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

    AudioReaderImpl(AudioListener& l, bool rt) : listener(l), realTime(rt) { thread = std::thread([this] { run(); }); }

    ~AudioReaderImpl() {
        {
            std::lock_guard guard(lock);
            quit = true;
            ++cancels;
        }
        wake.notify_all();
        thread.join();
    }

    void post(Op op, std::string path = {}) {
        {
            std::lock_guard guard(lock);
            if (op == Op::Stop || op == Op::Close) ++cancels;
            commands.push_back({op, std::move(path), cancels.load()});
        }
        wake.notify_all();
    }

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
            if (!rewind()) {
                listener.onStatus(Status::Error, kResultFail);
                break;
            }
            playing = true;
            paused = false;
            started = Clock::now();
            delivered = 0;
            listener.onStatus(Status::Started, kResultOk);
            break;
        case Op::Pause:
            if (playing && !paused) {
                paused = true;
                pausedAt = Clock::now();
            }
            break;
        case Op::Resume:
            if (playing && paused) {
                paused = false;
                started += Clock::now() - pausedAt;
                listener.onStatus(Status::Started, kResultOk);
            }
            break;
        case Op::Stop:
            playing = false;
            listener.onStatus(Status::Stopped, kResultOk);
            break;
        case Op::Close:
            playing = false;
            closeFile();
            listener.onStatus(Status::Closed, kResultOk);
            break;
        }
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
            playing = false;
            listener.onStatus(failed ? Status::Error : Status::EndOfFile, failed ? kResultFail : kResultOk);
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
