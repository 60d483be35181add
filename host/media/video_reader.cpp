// The video reader: a thread that demuxes the clip and decodes ahead, and
// either a second thread that hands each picture over at its time or the
// caller, who asks for the pictures of its own clock's time. The clip's
// sound goes into a looping mixer buffer that plays from the moment the
// pictures start.
extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "host/audio/audio.h"
#include "host/media/ffmpeg_stream.h"
#include "host/media/media.h"
#include "host/os/files.h"

namespace host::media {

namespace {

using Clock = std::chrono::steady_clock;

// Four seconds of sound in the ring; what lies a second past the newest
// samples is kept silent, so a clip that ends early goes quiet.
constexpr uint32_t kSoundRingBytes = kPcmRate * kPcmBlockAlign * 4;
constexpr uint32_t kSilenceAhead = kPcmRate * kPcmBlockAlign;
// Pictures decoded ahead of their time: about a second of a 25 or 30 per
// second movie.
constexpr size_t kQueuedPictures = 32;
// The longest a caller waits for the decoder in one presentUntil().
constexpr auto kDecoderWait = std::chrono::seconds(5);
// A picture due within this of the caller's time is due: the caller's clock
// counts whole ticks, the clip's times are exact fractions.
constexpr double kDueSlack = 0.0005;
// How far past the caller's time the clip's sound is in the ring when
// presentUntil() returns: more than a frame, so the mix that follows has it.
constexpr double kSoundLead = 0.1;
// Sound a real-time start has in the ring before its clock starts: the
// decoder's thread may be slow to get going, and the mixer would otherwise
// play past the opening sound before it arrives.
constexpr double kPreRoll = 0.3;

// A decoded picture and its time from the clip's start.
struct Picture {
    AVFrame* frame = nullptr;
    double time = 0.0;
};

} // namespace

struct VideoReaderImpl {
    InputFile file;
    Decoder video;
    Decoder audio;
    PcmConverter converter;
    SwsContext* scaler = nullptr;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> pcm;
    int32_t width = 0;
    int32_t height = 0;
    double clipStart = -1.0;
    int64_t frameNumber = 0;
    double lastTime = 0.0;

    // The decoder runs ahead of the pictures' times, so that the sound,
    // which a file may store well after the pictures it goes with, is in
    // the ring before it is due. Decoded pictures wait in the queue.
    std::thread decoder;
    std::thread presenter;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Picture> queue;
    bool decodingDone = false;
    bool stopping = false;
    std::atomic<bool> abandon{false}; // stopping, readable without the lock: ends FFmpeg's reads at once
    std::atomic<bool> done{false};
    Pacing pacing = Pacing::RealTime;
    Clock::time_point started;
    VideoReader::FrameSink sink;
    std::shared_ptr<host::audio::Buffer> sound;
    uint32_t soundWrite = 0;
    double soundEnd = 0.0; // seconds of the clip the ring has sound for (under the lock)

    ~VideoReaderImpl() {
        stop();
        sws_freeContext(scaler);
    }

    void stop() {
        {
            std::lock_guard guard(lock);
            stopping = true;
            abandon = true;
        }
        wake.notify_all();
        if (decoder.joinable()) decoder.join();
        if (presenter.joinable()) presenter.join();
        for (Picture& p : queue) av_frame_free(&p.frame);
        queue.clear();
        if (sound) sound->stop();
        sound.reset();
    }

    // Seconds from the start of the clip, on the clock both streams share
    // (the frame must carry a time).
    double streamTime(int stream, const AVFrame* f) {
        if (clipStart < 0) {
            clipStart = file.format->start_time != AV_NOPTS_VALUE
                            ? static_cast<double>(file.format->start_time) / AV_TIME_BASE
                            : 0.0;
        }
        return static_cast<double>(f->best_effort_timestamp) * av_q2d(file.format->streams[stream]->time_base) -
               clipStart;
    }

    // ---- handing pictures over ----

    // Waits until the frame's time has come; false when stopped meanwhile.
    bool waitFor(double seconds) {
        const auto due = started + std::chrono::microseconds(static_cast<int64_t>(seconds * 1e6));
        std::unique_lock guard(lock);
        wake.wait_until(guard, due, [&] { return stopping; });
        return !stopping;
    }

    // Converts the picture and hands it over (at its time when paced by
    // the steady clock); false when stopped meanwhile.
    bool present(const AVFrame* f, double t) {
        if (f->width <= 0 || f->height <= 0) return true;
        scaler = sws_getCachedContext(scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                                      f->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (scaler == nullptr) return true;
        const int pitch = f->width * 4;
        pixels.resize(static_cast<size_t>(pitch) * static_cast<size_t>(f->height));
        uint8_t* dst[4] = {pixels.data(), nullptr, nullptr, nullptr};
        const int dstPitch[4] = {pitch, 0, 0, 0};
        if (sws_scale(scaler, f->data, f->linesize, 0, f->height, dst, dstPitch) != f->height) return true;
        if (pacing == Pacing::RealTime && !waitFor(t)) return false;
        sink(VideoFrame{pixels.data(), f->width, f->height, pitch, t});
        return true;
    }

    void presentAll() {
        for (;;) {
            Picture p;
            {
                std::unique_lock guard(lock);
                wake.wait(guard, [&] { return stopping || !queue.empty() || decodingDone; });
                if (stopping || queue.empty()) break;
                p = queue.front();
                queue.pop_front();
            }
            wake.notify_all();
            const bool go = present(p.frame, p.time);
            av_frame_free(&p.frame);
            if (!go) break;
        }
        if (sound) sound->stop();
        done = true;
    }

    // Waits until the opening sound is in the ring (or no more will come
    // before pictures are taken), so that the clock and the ring start
    // together with the sound ahead of both.
    void preRoll() {
        const auto deadline = Clock::now() + kDecoderWait;
        std::unique_lock guard(lock);
        wake.wait_until(guard, deadline, [&] {
            return stopping || decodingDone || soundEnd >= kPreRoll || queue.size() >= kQueuedPictures;
        });
    }

    // The caller's side of Pacing::ByCaller.
    int32_t presentUntil(double seconds) {
        if (pacing != Pacing::ByCaller || done) return 0;
        const double upTo = seconds + kDueSlack;
        const auto deadline = Clock::now() + kDecoderWait;
        int32_t handed = 0;
        for (;;) {
            Picture p;
            {
                // Whether more pictures are due is known once the next one
                // is decoded, or the clip has ended.
                std::unique_lock guard(lock);
                wake.wait_until(guard, deadline, [&] { return stopping || !queue.empty() || decodingDone; });
                if (stopping) break;
                if (queue.empty()) {
                    // Ended; or, past the time-out, a decoder stuck for good
                    // leaves the picture as it is until the next call.
                    if (decodingDone) done = true;
                    break;
                }
                if (queue.front().time > upTo) break;
                p = queue.front();
                queue.pop_front();
            }
            wake.notify_all();
            present(p.frame, p.time);
            av_frame_free(&p.frame);
            ++handed;
        }
        if (sound) {
            // The sound just after the caller's time must be in the ring
            // too, so that what is mixed next does not depend on the
            // decoder's speed either; a full queue means the decoder will
            // get no further before more pictures are taken.
            std::unique_lock guard(lock);
            wake.wait_until(guard, deadline, [&] {
                return stopping || decodingDone || soundEnd >= seconds + kSoundLead || queue.size() >= kQueuedPictures;
            });
        }
        if (sound) {
            if (done) {
                sound->stop();
            } else {
                // The sound plays from the caller's time, not from however
                // far the mixer has got by its own clock.
                const auto frame = static_cast<uint64_t>(std::max(seconds, 0.0) * kPcmRate);
                sound->setCurrentPosition(static_cast<uint32_t>(frame * kPcmBlockAlign % kSoundRingBytes));
            }
        }
        return handed;
    }

    // ---- the decoding thread ----

    double frameTime(const AVFrame* f) {
        const int64_t n = frameNumber++;
        if (f->best_effort_timestamp != AV_NOPTS_VALUE) return lastTime = streamTime(video.stream, f);
        // A picture without a time follows the one before.
        const AVStream* s = file.format->streams[video.stream];
        const AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : AVRational{25, 1};
        return lastTime = n == 0 ? 0.0 : lastTime + av_q2d(av_inv_q(rate));
    }

    // Writes the converted samples where the ring will play them: at their
    // time since the start when they carry one, else after the last ones.
    void writeSound(double time) {
        if (!sound || pcm.empty()) {
            pcm.clear();
            return;
        }
        double end = soundEnd;
        if (time >= 0) {
            const auto frame = static_cast<uint64_t>(time * kPcmRate);
            soundWrite = static_cast<uint32_t>(frame * kPcmBlockAlign % kSoundRingBytes);
            end = time;
        }
        end += static_cast<double>(pcm.size()) / (kPcmRate * kPcmBlockAlign);
        auto put = [&](const uint8_t* src, uint32_t n, uint32_t at) {
            void *p1 = nullptr, *p2 = nullptr;
            uint32_t n1 = 0, n2 = 0;
            if (!sound->lock(at, n, &p1, &n1, &p2, &n2)) return;
            if (src != nullptr) {
                std::memcpy(p1, src, n1);
                if (p2 != nullptr) std::memcpy(p2, src + n1, n2);
            } else {
                std::memset(p1, 0, n1);
                if (p2 != nullptr) std::memset(p2, 0, n2);
            }
            sound->unlock();
        };
        size_t offset = 0;
        while (offset < pcm.size()) {
            const uint32_t n = static_cast<uint32_t>(std::min<size_t>(pcm.size() - offset, kSoundRingBytes - kSilenceAhead));
            put(pcm.data() + offset, n, soundWrite);
            soundWrite = (soundWrite + n) % kSoundRingBytes;
            offset += n;
        }
        put(nullptr, kSilenceAhead, soundWrite);
        pcm.clear();
        {
            std::lock_guard guard(lock);
            soundEnd = end;
        }
        wake.notify_all();
    }

    // Queues a picture once there is room; false when stopped.
    bool enqueue(AVFrame* f) {
        const double t = frameTime(f);
        AVFrame* copy = av_frame_clone(f);
        if (copy == nullptr) return true;
        std::unique_lock guard(lock);
        wake.wait(guard, [&] { return stopping || queue.size() < kQueuedPictures; });
        if (stopping) {
            av_frame_free(&copy);
            return false;
        }
        queue.push_back({copy, t});
        wake.notify_all();
        return true;
    }

    // Returns false when decoding is to end.
    bool drain(Decoder& d, FramePacket& fp) {
        while (avcodec_receive_frame(d.codec, fp.frame) == 0) {
            bool go = true;
            if (&d == &video) {
                go = enqueue(fp.frame);
            } else {
                // The converter may hold back a few samples; the time is near enough.
                const double t = fp.frame->best_effort_timestamp != AV_NOPTS_VALUE
                                     ? std::max(0.0, streamTime(audio.stream, fp.frame))
                                     : -1.0;
                converter.convert(fp.frame, pcm);
                writeSound(t);
            }
            av_frame_unref(fp.frame);
            if (!go) return false;
        }
        return true;
    }

    void decodeAll() {
        FramePacket fp;
        bool going = fp.ok();
        while (going) {
            {
                std::lock_guard guard(lock);
                if (stopping) break;
            }
            const int r = av_read_frame(file.format, fp.packet);
            if (r < 0) {
                avcodec_send_packet(video.codec, nullptr);
                drain(video, fp);
                break;
            }
            Decoder* d = fp.packet->stream_index == video.stream ? &video
                         : (audio.valid() && fp.packet->stream_index == audio.stream) ? &audio
                                                                                      : nullptr;
            if (d != nullptr) {
                // A damaged packet is skipped; the decoder resynchronises.
                avcodec_send_packet(d->codec, fp.packet);
                going = drain(*d, fp);
            }
            av_packet_unref(fp.packet);
        }
        {
            std::lock_guard guard(lock);
            decodingDone = true;
        }
        wake.notify_all();
    }
};

VideoReader::VideoReader() : impl_(std::make_unique<VideoReaderImpl>()) {}
VideoReader::~VideoReader() = default;

bool VideoReader::open(std::string_view windowsPath) {
    if (impl_->decoder.joinable() || impl_->file.format != nullptr) return false;
    VideoReaderImpl* impl = impl_.get();
    if (!impl->file.open(host::os::resolvePath(windowsPath).string(), kMovieFile, [impl] { return impl->abandon.load(); }))
        return false;
    if (!impl_->video.open(impl_->file.format, AVMEDIA_TYPE_VIDEO, kMovieFile)) return false;
    impl_->width = impl_->video.codec->width;
    impl_->height = impl_->video.codec->height;
    if (impl_->width <= 0 || impl_->height <= 0) return false;
    // A clip without usable sound still plays its pictures.
    if (impl_->audio.open(impl_->file.format, AVMEDIA_TYPE_AUDIO, kMovieFile) &&
        !impl_->converter.init(impl_->audio.codec)) {
        impl_->audio.reset();
    }
    return true;
}

int32_t VideoReader::width() const { return impl_->width; }
int32_t VideoReader::height() const { return impl_->height; }

bool VideoReader::start(FrameSink sink, Pacing pacing, host::audio::Device* device, int32_t volume) {
    if (impl_->decoder.joinable() || !impl_->video.valid() || !sink) return false;
    impl_->sink = std::move(sink);
    impl_->pacing = pacing;
    if (pacing != Pacing::AsDecoded && device != nullptr && impl_->audio.valid()) {
        host::audio::WaveFormat f;
        f.channels = kPcmChannels;
        f.samplesPerSec = kPcmRate;
        f.bitsPerSample = 16;
        f.blockAlign = kPcmBlockAlign;
        f.avgBytesPerSec = kPcmRate * kPcmBlockAlign;
        impl_->sound = device->createBuffer(f, kSoundRingBytes, host::audio::kCtrlVolume);
        if (impl_->sound) impl_->sound->setVolume(volume);
    }
    impl_->decoder = std::thread([this] { impl_->decodeAll(); });
    if (impl_->sound && pacing == Pacing::RealTime) impl_->preRoll();
    impl_->started = Clock::now();
    if (impl_->sound) impl_->sound->play(true);
    if (pacing != Pacing::ByCaller) impl_->presenter = std::thread([this] { impl_->presentAll(); });
    return true;
}

int32_t VideoReader::presentUntil(double seconds) { return impl_->presentUntil(seconds); }

bool VideoReader::completed() const { return impl_->done; }

void VideoReader::stop() { impl_->stop(); }

} // namespace host::media
