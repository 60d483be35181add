#pragma once
// Compressed music, voices and movies, decoded by FFmpeg on threads of their
// own. An audio reader hands 16-bit stereo PCM at 44100 Hz to its listener in
// blocks and reports each open, start, stop, close and end as a status; a
// video reader hands every decoded picture over as 32-bit BGRA rows at its
// presentation time and plays the clip's sound through a mixer buffer.
// Every FFmpeg call of the program is in this folder.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace host::audio {
class Device;
}

namespace host::media {

// Whether the reader can decode the game's music at all (the container and
// the codec are there); false also when a test turned it off.
bool readerAvailable();
// Tests: -1 asks FFmpeg, 0 reports the reader missing, 1 present.
void setReaderAvailableForTest(int state);

// The reader's status codes, with the values the players switch on.
enum class Status : int32_t {
    Error = 0,
    Opened = 1,
    BufferingStarted = 2,
    BufferingStopped = 3,
    EndOfFile = 4,
    MissingCodec = 10,
    Started = 11,
    Stopped = 12,
    Closed = 13,
};

// Results reported with a status.
constexpr int32_t kResultOk = 0;
constexpr int32_t kResultFail = -1;
constexpr int32_t kResultNoAudio = -4; // the file holds no sound the reader can decode

// The PCM every audio reader delivers.
constexpr uint32_t kPcmRate = 44100;
constexpr uint32_t kPcmChannels = 2;
constexpr uint32_t kPcmBlockAlign = 4;

class AudioListener {
public:
    virtual ~AudioListener() = default;
    // Called on the reader's thread; on the virtual clock, on the thread that
    // posts the command or moves the clock.
    virtual void onStatus(Status status, int32_t result) = 0;
    virtual void onSample(const uint8_t* data, uint32_t bytes) = 0;
};

struct AudioReaderImpl;

// One reader per player. Every call only posts a command and returns (on the
// virtual clock it is served before the call returns); the reader answers
// through the listener: open with Opened (and its result),
// start and resume with Started, stop with Stopped, close with Closed, the
// end of the data with EndOfFile (Error when decoding failed half-way).
class AudioReader {
public:
    // realTime false decodes as fast as it can (tests, tools); otherwise the
    // samples come about half a second ahead of the time they play.
    explicit AudioReader(AudioListener& listener, bool realTime = true);
    ~AudioReader();
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    void open(std::string_view windowsPath);
    void start();
    void pause();
    void resume();
    void stop();
    void close();

private:
    std::unique_ptr<AudioReaderImpl> impl_;
};

// One decoded picture: top row first, 4 bytes per pixel (blue, green, red,
// 255), pitch bytes from row to row.
struct VideoFrame {
    const uint8_t* pixels;
    int32_t width;
    int32_t height;
    int32_t pitch;
    double time; // seconds from the clip's start
};

struct VideoReaderImpl;

// How a started video reader hands its pictures over.
enum class Pacing {
    // Its own thread hands each picture over at its time, by the steady
    // clock, from the start.
    RealTime,
    // Its own thread hands them over as fast as they are decoded (tests,
    // tools).
    AsDecoded,
    // The caller asks for them with presentUntil(), on its own thread and by
    // its own clock (scripted runs on the virtual clock), so that what a
    // frame shows never depends on how fast the decoder went.
    ByCaller,
};

class VideoReader {
public:
    using FrameSink = std::function<void(const VideoFrame&)>;
    VideoReader();
    ~VideoReader();
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;

    // Opens the clip and its decoders; false when it holds no decodable
    // picture stream.
    bool open(std::string_view windowsPath);
    int32_t width() const;
    int32_t height() const;

    // Starts decoding on the reader's thread. Unless pacing is AsDecoded,
    // the clip's sound (if any and when a device is given) plays at the
    // given level in hundredths of a dB.
    bool start(FrameSink sink, Pacing pacing, host::audio::Device* device, int32_t volume);
    // ByCaller only: hands over, in order and on the calling thread, every
    // picture not yet handed over whose time is at or before seconds from
    // the clip's start, waiting for the decoder when it is behind (at most
    // a few seconds in all, so a stuck decoder cannot hang the caller); and
    // moves the clip's sound to the same time. Returns how many pictures it
    // handed over.
    int32_t presentUntil(double seconds);
    // True once the last frame has been handed over, or decoding failed.
    bool completed() const;
    // Ends decoding and the sound; waits for the thread.
    void stop();

private:
    std::unique_ptr<VideoReaderImpl> impl_;
};

} // namespace host::media
