#pragma once
// A demuxed file with one decoder per stream kind, and the audio converter
// to the readers' PCM. Private to host/media.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <cstdint>
#include <string>
#include <vector>

namespace host::media {

// Keeps FFmpeg quiet: a damaged file is reported through results, not logs.
void quietLogs();

struct Decoder {
    AVCodecContext* codec = nullptr;
    int stream = -1;
    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder();
    void reset();
    bool open(AVFormatContext* format, AVMediaType type);
    bool valid() const { return codec != nullptr; }
};

struct InputFile {
    AVFormatContext* format = nullptr;
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();
    bool open(const std::string& nativePath);
};

// Converts decoded audio frames to interleaved 16-bit stereo at kPcmRate.
class PcmConverter {
public:
    ~PcmConverter();
    bool init(const AVCodecContext* codec);
    // Appends the converted samples of frame (null flushes) to out.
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
