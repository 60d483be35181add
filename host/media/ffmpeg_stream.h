#pragma once
// A demuxed file with one decoder per stream kind, and the audio converter
// to the readers' PCM. Private to host/media.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host::media {

// Keeps FFmpeg quiet: a damaged file is reported through results, not logs.
void quietLogs();

// What a reader may open: one container and the codecs the game's files use.
// Anything else (FFmpeg knows hundreds of formats, some of them slow or
// memory-hungry on hostile input) is refused before it is probed.
struct MediaKind {
    const char* container;  // FFmpeg demuxer name
    const char* codecs;     // decoder names, comma-separated
};
// Music and voices: Windows Media Audio in ASF.
inline constexpr MediaKind kMusicFile{"asf", "wmav1,wmav2,wmapro,wmavoice,wmalossless"};
// Movies: MPEG-1/2 video with MPEG audio in an MPEG program stream.
inline constexpr MediaKind kMovieFile{"mpeg", "mpeg1video,mpeg2video,mpegvideo,mp1,mp1float,mp2,mp2float,mp3,mp3float"};

// Limits on the work one file may cause.
// Bytes and stream time read while looking for the streams.
constexpr int64_t kProbeBytes = 2 * 1024 * 1024;
constexpr int64_t kProbeMicroseconds = 5'000'000;
// Opening (probing included) gives up after this long.
constexpr auto kOpenTimeLimit = std::chrono::seconds(5);
// The largest picture a decoder may allocate.
constexpr int64_t kMaxPicturePixels = 1920 * 1088;
// The most PCM one decoded frame may give (4 s at 44100 Hz stereo); a frame
// that claims more is treated as damage.
constexpr size_t kMaxPcmPerPacket = 44100 * 4 * 4;

struct Decoder {
    AVCodecContext* codec = nullptr;
    int stream = -1;
    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder();
    void reset();
    // Opens the best stream of the type with a decoder of the kind's list.
    bool open(AVFormatContext* format, AVMediaType type, const MediaKind& kind);
    bool valid() const { return codec != nullptr; }
};

// A demuxed file. Every blocking FFmpeg call on it (open, probe, read)
// returns early once abort answers true, or once opening has run past its
// time limit.
struct InputFile {
    AVFormatContext* format = nullptr;
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();
    bool open(const std::string& nativePath, const MediaKind& kind, std::function<bool()> abort = {});
    // True when the last blocking call ended through abort or the limit.
    bool interrupted() const { return interrupted_; }

private:
    static int interruptCallback(void* self);
    std::function<bool()> abort_;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
    bool interrupted_ = false;
};

// Converts decoded audio frames to interleaved 16-bit stereo at kPcmRate.
class PcmConverter {
public:
    ~PcmConverter();
    bool init(const AVCodecContext* codec);
    // Appends the converted samples of frame (null flushes) to out; false
    // (and nothing appended) for a frame past kMaxPcmPerPacket.
    bool convert(const AVFrame* frame, std::vector<uint8_t>& out);

private:
    SwrContext* swr_ = nullptr;
};

// Frame and packet owned for the life of a scope.
struct FramePacket {
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    ~FramePacket() {
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
    bool ok() const { return frame != nullptr && packet != nullptr; }
};

} // namespace host::media
