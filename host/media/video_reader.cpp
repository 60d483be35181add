// The video reader: a thread that demuxes the clip, hands each picture over
// at its time and writes the clip's sound into a looping mixer buffer that
// plays from the moment the pictures start.
extern "C" {
#include <libswscale/swscale.h>
}

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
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
    int64_t firstPts = AV_NOPTS_VALUE;
    int64_t frameNumber = 0;

    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    std::atomic<bool> done{false};
    bool realTime = true;
    Clock::time_point started;
    VideoReader::FrameSink sink;
    std::shared_ptr<host::audio::Buffer> sound;
    uint32_t soundWrite = 0;

    ~VideoReaderImpl() {
        stop();
        sws_freeContext(scaler);
    }

    void stop() {
        {
            std::lock_guard guard(lock);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
        if (sound) sound->stop();
        sound.reset();
    }

    bool stopRequested() {
        std::lock_guard guard(lock);
        return stopping;
    }

    // Waits until the frame's time has come; false when stopped meanwhile.
    bool waitFor(double seconds) {
        const auto due = started + std::chrono::microseconds(static_cast<int64_t>(seconds * 1e6));
        std::unique_lock guard(lock);
        wake.wait_until(guard, due, [&] { return stopping; });
        return !stopping;
    }

    double frameTime(const AVFrame* f) {
        const AVStream* s = file.format->streams[video.stream];
        int64_t pts = f->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) {
            const AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : AVRational{25, 1};
            return static_cast<double>(frameNumber) * av_q2d(av_inv_q(rate));
        }
        if (firstPts == AV_NOPTS_VALUE) firstPts = s->start_time != AV_NOPTS_VALUE ? std::min(s->start_time, pts) : pts;
        return std::max(0.0, static_cast<double>(pts - firstPts) * av_q2d(s->time_base));
    }

    bool deliverPicture(const AVFrame* f) {
        if (f->width <= 0 || f->height <= 0) return true;
        scaler = sws_getCachedContext(scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                                      f->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (scaler == nullptr) return true;
        const int pitch = f->width * 4;
        pixels.resize(static_cast<size_t>(pitch) * static_cast<size_t>(f->height));
        uint8_t* dst[4] = {pixels.data(), nullptr, nullptr, nullptr};
        const int dstPitch[4] = {pitch, 0, 0, 0};
        if (sws_scale(scaler, f->data, f->linesize, 0, f->height, dst, dstPitch) != f->height) return true;
        const double t = frameTime(f);
        ++frameNumber;
        if (realTime && !waitFor(t)) return false;
        sink(VideoFrame{pixels.data(), f->width, f->height, pitch, t});
        return true;
    }

    void writeSound() {
        if (!sound || pcm.empty()) {
            pcm.clear();
            return;
        }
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
    }

    // Returns false when decoding is to end.
    bool drain(Decoder& d, FramePacket& fp) {
        while (avcodec_receive_frame(d.codec, fp.frame) == 0) {
            bool go = true;
            if (&d == &video) {
                go = deliverPicture(fp.frame);
            } else {
                converter.convert(fp.frame, pcm);
                writeSound();
            }
            av_frame_unref(fp.frame);
            if (!go) return false;
        }
        return true;
    }

    void run() {
        FramePacket fp;
        bool going = fp.ok();
        while (going && !stopRequested()) {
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
        if (sound) sound->stop();
        done = true;
    }
};

VideoReader::VideoReader() : impl_(std::make_unique<VideoReaderImpl>()) {}
VideoReader::~VideoReader() = default;

bool VideoReader::open(std::string_view windowsPath) {
    if (impl_->thread.joinable() || impl_->file.format != nullptr) return false;
    if (!impl_->file.open(host::os::resolvePath(windowsPath).string())) return false;
    if (!impl_->video.open(impl_->file.format, AVMEDIA_TYPE_VIDEO)) return false;
    impl_->width = impl_->video.codec->width;
    impl_->height = impl_->video.codec->height;
    if (impl_->width <= 0 || impl_->height <= 0) return false;
    // A clip without usable sound still plays its pictures.
    if (impl_->audio.open(impl_->file.format, AVMEDIA_TYPE_AUDIO) && !impl_->converter.init(impl_->audio.codec)) {
        impl_->audio.reset();
    }
    return true;
}

int32_t VideoReader::width() const { return impl_->width; }
int32_t VideoReader::height() const { return impl_->height; }

bool VideoReader::start(FrameSink sink, bool realTime, host::audio::Device* device, int32_t volume) {
    if (impl_->thread.joinable() || !impl_->video.valid() || !sink) return false;
    impl_->sink = std::move(sink);
    impl_->realTime = realTime;
    if (realTime && device != nullptr && impl_->audio.valid()) {
        host::audio::WaveFormat f;
        f.channels = kPcmChannels;
        f.samplesPerSec = kPcmRate;
        f.bitsPerSample = 16;
        f.blockAlign = kPcmBlockAlign;
        f.avgBytesPerSec = kPcmRate * kPcmBlockAlign;
        impl_->sound = device->createBuffer(f, kSoundRingBytes, host::audio::kCtrlVolume);
        if (impl_->sound) {
            impl_->sound->setVolume(volume);
            impl_->sound->play(true);
        }
    }
    impl_->started = Clock::now();
    impl_->thread = std::thread([this] { impl_->run(); });
    return true;
}

bool VideoReader::completed() const { return impl_->done; }

void VideoReader::stop() { impl_->stop(); }

} // namespace host::media
