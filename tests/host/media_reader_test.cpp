// The FFmpeg readers against ffmpeg's own decoding of the same files, and
// damaged files that must end cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "host/audio/audio.h"
#include "host/media/ffmpeg_stream.h"
#include "host/media/media.h"
#include "support/media_fixtures.h"
#include "support/test_temp_folder.h"
#include "support/test_paths.h"

namespace {

using host::media::Status;

// Collects what a reader reports.
struct Recorder : host::media::AudioListener {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<Status, int32_t>> statuses;
    std::vector<int16_t> samples;

    void onStatus(Status s, int32_t result) override {
        std::lock_guard g(lock);
        statuses.push_back({s, result});
        changed.notify_all();
    }
    void onSample(const uint8_t* data, uint32_t bytes) override {
        std::lock_guard g(lock);
        const size_t at = samples.size();
        samples.resize(at + bytes / 2);
        std::memcpy(samples.data() + at, data, bytes / 2 * 2);
    }
    // Waits for a status; the result it came with, or nullopt on time-out.
    std::optional<int32_t> wait(Status s, int seconds = 10) {
        std::unique_lock g(lock);
        std::optional<int32_t> found;
        changed.wait_for(g, std::chrono::seconds(seconds), [&] {
            for (auto& [st, r] : statuses)
                if (st == s) found = r;
            return found.has_value();
        });
        return found;
    }
    bool ended() {
        std::lock_guard g(lock);
        for (auto& [st, r] : statuses)
            if (st == Status::EndOfFile || st == Status::Error) return true;
        return false;
    }
};

// Plays a file to its end through a fast reader; false when it did not open.
bool decodeAll(const std::string& path, Recorder& rec) {
    host::media::AudioReader reader(rec, false);
    reader.open(path);
    const auto opened = rec.wait(Status::Opened);
    if (!opened.has_value() || *opened < 0) return false;
    reader.start();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!rec.ended() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(rec.ended());
    reader.close();
    EXPECT_TRUE(rec.wait(Status::Closed).has_value());
    return true;
}

TEST(MediaReader, AudioMatchesFfmpegsOwnDecoding) {
    const auto tone = mediafix::tone();
    ASSERT_FALSE(tone.empty());
    const auto reference = mediafix::referencePcm(tone);
    ASSERT_GT(reference.size(), 2u * 44100u);
    Recorder rec;
    ASSERT_TRUE(decodeAll(tone.string(), rec));
    EXPECT_EQ(rec.statuses.front().first, Status::Opened);
    EXPECT_EQ(rec.statuses.back().first, Status::Closed);
    // Same length within a codec frame, and the same samples.
    ASSERT_NEAR(static_cast<double>(rec.samples.size()), static_cast<double>(reference.size()), 2.0 * 2048);
    const size_t n = std::min(rec.samples.size(), reference.size());
    int worst = 0;
    double energy = 0;
    for (size_t i = 0; i < n; ++i) {
        worst = std::max(worst, std::abs(rec.samples[i] - reference[i]));
        energy += std::abs(rec.samples[i]);
    }
    EXPECT_LE(worst, 1);
    EXPECT_GT(energy / static_cast<double>(n), 1000.0); // a tone, not silence
}

TEST(MediaReader, StartAgainPlaysFromTheBeginning) {
    const auto tone = mediafix::tone();
    ASSERT_FALSE(tone.empty());
    Recorder rec;
    host::media::AudioReader reader(rec, false);
    reader.open(tone.string());
    ASSERT_EQ(rec.wait(Status::Opened), 0);
    for (int round = 0; round < 2; ++round) {
        reader.start();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!rec.ended() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
        std::lock_guard g(rec.lock);
        ASSERT_TRUE(std::any_of(rec.statuses.begin(), rec.statuses.end(), [](auto& s) { return s.first == Status::EndOfFile; }));
        if (round == 0) {
            rec.statuses.clear();
            rec.samples.clear();
        }
    }
    const auto reference = mediafix::referencePcm(tone);
    std::lock_guard g(rec.lock);
    ASSERT_GT(rec.samples.size(), 1000u);
    for (size_t i = 0; i < 1000; ++i) ASSERT_NEAR(rec.samples[i], reference[i], 2) << i;
}

constexpr size_t kClipFrameBytes = 320 * 240 * 4;

// The test clip and ffmpeg's own decoding of its 64 pictures; empty when
// either could not be made.
std::pair<std::filesystem::path, std::vector<uint8_t>> clipWithReference() {
    auto clip = mediafix::clip();
    if (clip.empty()) return {};
    auto frames = mediafix::referenceFrames(clip);
    if (frames.size() != 64 * kClipFrameBytes) return {};
    return {clip, frames};
}

TEST(MediaReader, VideoFramesMatchFfmpegsOwnDecoding) {
    const auto [clip, reference] = clipWithReference();
    ASSERT_FALSE(reference.empty());

    host::media::VideoReader reader;
    ASSERT_TRUE(reader.open(clip.string()));
    EXPECT_EQ(reader.width(), 320);
    EXPECT_EQ(reader.height(), 240);
    std::vector<uint8_t> frames;
    std::vector<double> times;
    ASSERT_TRUE(reader.start(
        [&](const host::media::VideoFrame& f) {
            ASSERT_EQ(f.width, 320);
            for (int y = 0; y < f.height; ++y)
                frames.insert(frames.end(), f.pixels + y * f.pitch, f.pixels + y * f.pitch + f.width * 4);
            times.push_back(f.time);
        },
        host::media::Pacing::AsDecoded, nullptr, 0));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!reader.completed() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(reader.completed());
    reader.stop();
    ASSERT_EQ(frames.size(), reference.size());
    int worst = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (i % 4 == 3) {
            ASSERT_EQ(frames[i], 255);
            continue;
        }
        worst = std::max(worst, std::abs(frames[i] - reference[i]));
    }
    // Both convert the same decoded pictures; only the colour conversion's
    // rounding may differ.
    EXPECT_LE(worst, 2);
    ASSERT_EQ(times.size(), 64u);
    EXPECT_NEAR(times[63] - times[0], 63 / 25.0, 0.01);
}

TEST(MediaReader, VideoInRealTimeKeepsThePace) {
    const auto clip = mediafix::clip();
    ASSERT_FALSE(clip.empty());
    host::media::VideoReader reader;
    ASSERT_TRUE(reader.open(clip.string()));
    int frames = 0;
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(reader.start([&](const host::media::VideoFrame&) { ++frames; }, host::media::Pacing::RealTime, nullptr, 0));
    while (!reader.completed() && std::chrono::steady_clock::now() - begin < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    reader.stop();
    EXPECT_EQ(frames, 64);
    EXPECT_GE(seconds, 63 / 25.0 - 0.05); // 64 frames at 25 per second
}

// Damaged and foreign files: the reader refuses them or plays to an end.
TEST(MediaReader, DamagedFilesEndCleanly) {
    TempFolder dir;
    const auto tone = mediafix::readAll(mediafix::tone());
    const auto clip = mediafix::readAll(mediafix::clip());
    ASSERT_GT(tone.size(), 4000u);
    ASSERT_GT(clip.size(), 4000u);
    std::string garbage(5000, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919u) >> 3);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty.wma", ""},
        {"garbage.wma", garbage},
        {"half.wma", std::string(tone.begin(), tone.begin() + static_cast<long>(tone.size() / 2))},
        {"head.wma", std::string(tone.begin(), tone.begin() + 3000)},
        {"half.mpg", std::string(clip.begin(), clip.begin() + static_cast<long>(clip.size() / 2))},
        {"garbage.mpg", garbage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.write(c.name, c.bytes).string();
        Recorder rec;
        decodeAll(path, rec);
        host::media::VideoReader video;
        if (video.open(path)) {
            ASSERT_TRUE(video.start([](const host::media::VideoFrame&) {}, host::media::Pacing::AsDecoded, nullptr, 0));
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!video.completed() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
            EXPECT_TRUE(video.completed());
        }
    }
    Recorder missing;
    EXPECT_FALSE(decodeAll((dir.path() / "none.wma").string(), missing));
    host::media::VideoReader none;
    EXPECT_FALSE(none.open((dir.path() / "none.mpg").string()));
}

TEST(MediaReader, ReaderCanBeReportedMissing) {
    EXPECT_TRUE(host::media::readerAvailable());
    host::media::setReaderAvailableForTest(0);
    EXPECT_FALSE(host::media::readerAvailable());
    host::media::setReaderAvailableForTest(-1);
    EXPECT_TRUE(host::media::readerAvailable());
}

} // namespace

namespace {

// The clip stores its sound behind its pictures; the sound must still be
// in the ring before it is due, all through the clip.
TEST(MediaReader, VideoSoundPlaysAlongThePictures) {
    const auto clip = mediafix::clip();
    ASSERT_FALSE(clip.empty());
    auto device = host::audio::openDevice(host::audio::Backend::Memory, 22050);
    ASSERT_NE(device, nullptr);
    host::media::VideoReader reader;
    ASSERT_TRUE(reader.open(clip.string()));
    ASSERT_TRUE(reader.start([](const host::media::VideoFrame&) {}, host::media::Pacing::RealTime, device.get(), 0));
    const auto begin = std::chrono::steady_clock::now();
    std::vector<int16_t> out(2205 * 2);
    // Mix a tenth of a second each tenth of a second, as a device would; the
    // clip sounds from its start.
    for (int tenth = 1; tenth <= 22; ++tenth) {
        std::this_thread::sleep_until(begin + std::chrono::milliseconds(100 * tenth));
        device->render(out.data(), 2205);
        double energy = 0;
        for (int i = 0; i < 2205; ++i) energy += std::abs(out[2 * i]);
        if (energy / 2205 < 100) ADD_FAILURE() << "silence in tenth " << tenth;
    }
    reader.stop();
}

} // namespace

namespace {

// The caller's clock paces the pictures: after each step of its time it
// holds exactly the pictures due by then, each once and in order, whatever
// the step and however fast the decoder went.
TEST(MediaReader, VideoByCallerHandsOverThePicturesOfEachTime) {
    const auto fixture = clipWithReference();
    const auto& clip = fixture.first;
    const auto& reference = fixture.second;
    ASSERT_FALSE(reference.empty());
    struct Case {
        const char* name;
        double step; // seconds of the caller's clock per call
    } cases[] = {
        {"60 frames a second", 1 / 60.0},
        {"30 frames a second", 1 / 30.0},
        {"the clip's own rate", 1 / 25.0},
        {"three frames a second", 1 / 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::media::VideoReader reader;
        ASSERT_TRUE(reader.open(clip.string()));
        std::vector<double> times;
        int worst = 0;
        ASSERT_TRUE(reader.start(
            [&](const host::media::VideoFrame& f) {
                const size_t i = times.size();
                times.push_back(f.time);
                if (i >= 64) return;
                const uint8_t* want = reference.data() + i * kClipFrameBytes;
                for (int y = 0; y < f.height; ++y)
                    for (int x = 0; x < f.width * 4; ++x)
                        if (x % 4 != 3) worst = std::max(worst, std::abs(f.pixels[y * f.pitch + x] - want[(y * 320) * 4 + x]));
            },
            host::media::Pacing::ByCaller, nullptr, 0));
        // The reader's thread decodes ahead, but hands nothing over unasked.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(times.empty());
        std::vector<std::pair<double, size_t>> held; // the caller's time, pictures held then
        for (int step = 0; !reader.completed() && step < 2000; ++step) {
            const double now = step * c.step;
            const int32_t handed = reader.presentUntil(now);
            EXPECT_EQ(static_cast<size_t>(handed), times.size() - (held.empty() ? 0 : held.back().second));
            held.push_back({now, times.size()});
        }
        reader.stop();
        EXPECT_TRUE(reader.completed());
        ASSERT_EQ(times.size(), 64u);
        // Every picture once, in order, at the clip's rate.
        for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], times[0] + static_cast<double>(i) / 25, 1e-3) << i;
        EXPECT_LE(worst, 2);
        // Each call handed over exactly the pictures due by its time.
        for (const auto& [now, count] : held) {
            const auto due = static_cast<size_t>(
                std::count_if(times.begin(), times.end(), [&, now = now](double t) { return t <= now + 5e-4; }));
            EXPECT_EQ(count, due) << "at " << now << " s";
        }
    }
}

// The clip's sound plays from the caller's time, not from where the
// mixer's own clock has got: this clip's sound swells in proportion to its
// time, so the loudness of a mix just after each step tells where the sound
// stands.
TEST(MediaReader, VideoByCallerSoundFollowsTheCallersTime) {
    const auto clip = mediafix::make("swell.mpg",
                                     "-f lavfi -i testsrc=size=320x240:rate=25 "
                                     "-f lavfi -i aevalsrc=exprs='0.9*t/2.56*sin(2*PI*300*t)':s=44100:d=2.56 "
                                     "-frames:v 64 -c:v mpeg1video -q:v 2 -c:a mp2 -b:a 192k -f mpeg {out}");
    ASSERT_FALSE(clip.empty());
    auto device = host::audio::openDevice(host::audio::Backend::Memory, 44100);
    ASSERT_NE(device, nullptr);
    host::media::VideoReader reader;
    ASSERT_TRUE(reader.open(clip.string()));
    ASSERT_TRUE(reader.start([](const host::media::VideoFrame&) {}, host::media::Pacing::ByCaller, device.get(), 0));
    std::vector<int16_t> out(441 * 2);
    std::vector<std::pair<double, int>> peaks; // the caller's time, the mix's loudest sample
    for (int frame = 0; frame <= 66; ++frame) {
        const double now = frame / 30.0;
        reader.presentUntil(now);
        if (frame % 15 != 0 || frame == 0) continue;
        // Ten milliseconds of mix: three periods of the tone.
        ASSERT_TRUE(device->render(out.data(), 441));
        int peak = 0;
        for (int16_t v : out) peak = std::max(peak, std::abs(static_cast<int>(v)));
        peaks.push_back({now + 0.005, peak});
    }
    reader.stop();
    ASSERT_EQ(peaks.size(), 4u);
    // The mixer's level for a centred sound is its own business; the
    // loudness against the time is not.
    const double perSecond = peaks[0].second / peaks[0].first;
    EXPECT_GT(perSecond, 0.5 * 0.9 / 2.56 * 32767);
    for (const auto& [time, peak] : peaks) EXPECT_NEAR(peak, perSecond * time, 0.03 * perSecond * time) << "at " << time << " s";
}

} // namespace

namespace {

// Whether the audio reader opens the file, and how long it took to answer.
std::pair<std::optional<int32_t>, double> audioOpenResult(const std::string& path) {
    Recorder rec;
    host::media::AudioReader reader(rec, false);
    const auto begin = std::chrono::steady_clock::now();
    reader.open(path);
    const auto result = rec.wait(Status::Opened, 60);
    return {result, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count()};
}

// Files in containers or codecs the game does not play are refused at open,
// whatever FFmpeg could make of them: the music reader takes WMA in ASF, the
// movie reader MPEG video and audio in a program stream.
TEST(MediaReader, OnlyTheGamesContainersAndCodecsOpen) {
    struct Case {
        const char* name;
        std::string args;
        bool music, movie;
    } cases[] = {
        {"pcm.wav", "-f lavfi -i sine=duration=0.5 -c:a pcm_s16le -f wav {out}", false, false},
        {"adpcm.asf", "-f lavfi -i sine=duration=0.5 -c:a adpcm_ima_wav -f asf {out}", false, false},
        {"mp2.asf", "-f lavfi -i sine=duration=0.5 -c:a mp2 -f asf {out}", false, false},
        {"mpeg4.mpg", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 4 -c:v mpeg4 -an -f mpeg {out}", false, false},
        {"mpeg2.mpg", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 4 -c:v mpeg2video -an -f mpeg {out}", false, true},
        {"mpeg1.avi", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 4 -c:v mpeg1video -an -f avi {out}", false, false},
        {"wmav1.asf", "-f lavfi -i sine=duration=0.5 -c:a wmav1 -f asf {out}", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = mediafix::make(c.name, c.args);
        ASSERT_FALSE(path.empty());
        const auto [opened, seconds] = audioOpenResult(path.string());
        ASSERT_TRUE(opened.has_value());
        EXPECT_EQ(*opened == host::media::kResultOk, c.music);
        host::media::VideoReader video;
        EXPECT_EQ(video.open(path.string()), c.movie);
    }
}

// A small file that kept FFmpeg busy for half a minute and a gigabyte when
// every format was probed (its first bytes name another container, an MPEG
// clip follows): the music reader refuses it at once, the movie reader reads
// it as the MPEG clip it holds and is done as fast.
TEST(MediaReader, HostileFileIsDoneWithAtOnce) {
    const std::string path = (test_paths::testData() / "fuzz" / "media-slow-cryo-apc.bin").string();
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
    const auto [opened, seconds] = audioOpenResult(path);
    ASSERT_TRUE(opened.has_value());
    EXPECT_LT(*opened, 0);
    EXPECT_LT(seconds, 2.0);
    const auto begin = std::chrono::steady_clock::now();
    host::media::VideoReader video;
    if (video.open(path)) {
        ASSERT_TRUE(video.start([](const host::media::VideoFrame&) {}, host::media::Pacing::AsDecoded, nullptr, 0));
        const auto end = begin + std::chrono::seconds(10);
        while (!video.completed() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
        EXPECT_TRUE(video.completed());
    }
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), 2.0);
}

// The interrupt answers every blocking call: a file whose abort is already
// raised does not open, the same file opens without it.
TEST(MediaReader, AbortEndsOpening) {
    const auto tone = mediafix::tone();
    ASSERT_FALSE(tone.empty());
    host::media::InputFile aborted;
    EXPECT_FALSE(aborted.open(tone.string(), host::media::kMusicFile, [] { return true; }));
    EXPECT_TRUE(aborted.interrupted());
    host::media::InputFile file;
    EXPECT_TRUE(file.open(tone.string(), host::media::kMusicFile, [] { return false; }));
    EXPECT_FALSE(file.interrupted());
}

// Stop during fast decoding ends it at once, and a start after it plays
// the file again from its beginning.
TEST(MediaReader, StopInterruptsDecodingAndStartPlaysAgain) {
    const auto tone = mediafix::tone();
    ASSERT_FALSE(tone.empty());
    const auto reference = mediafix::referencePcm(tone);
    ASSERT_GT(reference.size(), 8820u);
    Recorder rec;
    host::media::AudioReader reader(rec, false);
    reader.open(tone.string());
    ASSERT_EQ(rec.wait(Status::Opened), host::media::kResultOk);
    for (int round = 0; round < 20; ++round) {
        {
            std::lock_guard g(rec.lock);
            rec.statuses.clear();
            rec.samples.clear();
        }
        reader.start();
        ASSERT_TRUE(rec.wait(Status::Started).has_value());
        if (round % 2 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200 * round));
        reader.stop();
        ASSERT_TRUE(rec.wait(Status::Stopped).has_value()) << round;
    }
    {
        std::lock_guard g(rec.lock);
        rec.statuses.clear();
        rec.samples.clear();
    }
    reader.start();
    ASSERT_TRUE(rec.wait(Status::EndOfFile).has_value());
    std::lock_guard g(rec.lock);
    ASSERT_GE(rec.samples.size(), 8820u);
    for (size_t i = 0; i < 8820; ++i) ASSERT_NEAR(rec.samples[i], reference[i], 2) << i;
}

} // namespace
