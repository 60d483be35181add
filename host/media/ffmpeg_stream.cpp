/*
 * Opens a media file through FFmpeg, decodes its streams and turns decoded audio into PCM.
 * InputFile::open must succeed first, since Decoder::open picks its stream from that format
 * context. PcmConverter::init then reads the layout, sample format and rate of an opened audio
 * codec. One MediaKind limits both the container and the decoders along this path.
 */
#include "host/media/ffmpeg_stream.h"

#include <cstring>
#include <mutex>
#include <string_view>

#include "host/media/media.h"

namespace host::media {

void quietLogs() {
    // The log level is global to the process, so it is set once, whichever thread comes first.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

Decoder::~Decoder() { reset(); }

void Decoder::reset() {
    avcodec_free_context(&codec);
    stream = -1;
}

namespace {

// Compares whole entries, so "mp2" does not match "mp2float". For "mp2,mp2float" and the name
// "mp2float", the first entry fails, four characters are dropped, and the rest, having no comma,
// is compared whole.
bool listed(std::string_view list, std::string_view name) {
    while (!list.empty()) {
        const size_t comma = list.find(',');
        if (list.substr(0, comma) == name) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

} // namespace

bool Decoder::open(AVFormatContext* format, AVMediaType type, const MediaKind& kind) {
    const AVCodec* found = nullptr;
    const int index = av_find_best_stream(format, type, -1, -1, &found, 0);
    if (index < 0 || found == nullptr || !listed(kind.codecs, found->name)) return false;
    codec = avcodec_alloc_context3(found);
    if (codec == nullptr) return false;
    // One decoding thread: the reader already runs on a thread of its own.
    codec->thread_count = 1;
    codec->max_pixels = kMaxPicturePixels;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "codec_whitelist", kind.codecs, 0);
    // The stream's parameters must be in the context before the codec opens.
    const bool opened = avcodec_parameters_to_context(codec, format->streams[index]->codecpar) >= 0 &&
                        avcodec_open2(codec, found, &options) >= 0;
    // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed on both
    // outcomes.
    av_dict_free(&options);
    if (!opened) {
        avcodec_free_context(&codec);
        return false;
    }
    stream = index;
    return true;
}

InputFile::~InputFile() { avformat_close_input(&format); }

int InputFile::interruptCallback(void* self) {
    auto* f = static_cast<InputFile*>(self);
    // FFmpeg polls this during blocking calls, and a nonzero answer ends the call. The flag then
    // stays set until the next open.
    if ((f->abort_ && f->abort_()) || std::chrono::steady_clock::now() > f->deadline_) {
        f->interrupted_ = true;
        return 1;
    }
    return 0;
}

bool InputFile::open(const std::string& nativePath, const MediaKind& kind, std::function<bool()> abort) {
    quietLogs();
    const AVInputFormat* container = av_find_input_format(kind.container);
    if (container == nullptr) return false;
    format = avformat_alloc_context();
    if (format == nullptr) return false;
    abort_ = std::move(abort);
    interrupted_ = false;
    deadline_ = std::chrono::steady_clock::now() + kOpenTimeLimit;
    // FFmpeg keeps this pointer, so the InputFile must stay at its address while format is open.
    format->interrupt_callback = {&InputFile::interruptCallback, this};
    // The container is named, not guessed; files only, so that a playlist
    // inside a data file reaches nothing else; bounded probing.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kind.container, 0);
    av_dict_set(&options, "codec_whitelist", kind.codecs, 0);
    av_dict_set_int(&options, "probesize", kProbeBytes, 0);
    av_dict_set_int(&options, "analyzeduration", kProbeMicroseconds, 0);
    // On failure avformat_open_input frees the context and nulls format.
    const int r = avformat_open_input(&format, nativePath.c_str(), container, &options);
    av_dict_free(&options);
    if (r < 0) return false;
    // Probing can be cut short and still report success with incomplete streams, hence the check
    // of the flag.
    const bool found = avformat_find_stream_info(format, nullptr) >= 0 && !interrupted_;
    // The time limit covers opening only; later reads end early through abort alone.
    deadline_ = std::chrono::steady_clock::time_point::max();
    if (!found) {
        avformat_close_input(&format);
        return false;
    }
    return true;
}

PcmConverter::~PcmConverter() { swr_free(&swr_); }

bool PcmConverter::init(const AVCodecContext* codec) {
    swr_free(&swr_);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout in{};
    // A stream may give a channel count without a layout; FFmpeg's default for that count is used
    // then.
    if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || codec->ch_layout.nb_channels <= 0) {
        if (codec->ch_layout.nb_channels <= 0) return false;
        av_channel_layout_default(&in, codec->ch_layout.nb_channels);
    } else if (av_channel_layout_copy(&in, &codec->ch_layout) < 0) {
        return false;
    }
    const int r = swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_S16, static_cast<int>(kPcmRate), &in,
                                      codec->sample_fmt, codec->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    if (r < 0 || codec->sample_rate <= 0 || swr_init(swr_) < 0) {
        swr_free(&swr_);
        return false;
    }
    return true;
}

bool PcmConverter::convert(const AVFrame* frame, std::vector<uint8_t>& out) {
    if (swr_ == nullptr) return false;
    const int inSamples = frame != nullptr ? frame->nb_samples : 0;
    // An upper bound that includes samples held back by earlier calls, so a null frame can still
    // yield output.
    const int room = swr_get_out_samples(swr_, inSamples);
    if (room < 0 || static_cast<size_t>(room) * kPcmBlockAlign > kMaxPcmPerPacket) return false;
    if (room == 0) return true;
    const size_t before = out.size();
    out.resize(before + static_cast<size_t>(room) * kPcmBlockAlign);
    uint8_t* dst = out.data() + before;
    const int n = swr_convert(swr_, &dst, room, frame != nullptr ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                              inSamples);
    if (n < 0) {
        out.resize(before);
        return false;
    }
    // Drops the unused part of the estimate: with room for 2048 and n of 2000, 8192 added bytes
    // shrink to 8000.
    out.resize(before + static_cast<size_t>(n) * kPcmBlockAlign);
    return true;
}

} // namespace host::media
