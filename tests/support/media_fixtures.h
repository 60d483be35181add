#pragma once
// Media fixtures made at test time with the ffmpeg program, and ffmpeg's
// own decoding of them for comparison. Each file is made once per build
// folder (written under a temporary name and renamed, so parallel test
// processes never see half a file).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "support/test_paths.h"

namespace mediafix {

inline std::filesystem::path folder() {
    const auto dir = test_paths::output() / "media-fixtures";
    std::filesystem::create_directories(dir);
    return dir;
}

// Runs ffmpeg with "{out}" in args replaced by the output file; returns the
// path of name, or an empty path when ffmpeg failed.
inline std::filesystem::path make(const std::string& name, std::string args) {
    const auto out = folder() / name;
    if (std::filesystem::exists(out)) return out;
    const auto temp = folder() / (std::to_string(::getpid()) + "." + name);
    const auto at = args.find("{out}");
    // The extension-less temporary needs the container named in args.
    args.replace(at, 5, "'" + temp.string() + "'");
    const std::string command = "ffmpeg -nostdin -y -v error " + args;
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(temp)) return {};
    std::filesystem::rename(temp, out);
    return out;
}

// A 2-second 440 Hz stereo tone, wmav2 in ASF.
inline std::filesystem::path tone() {
    return make("tone.wma",
                "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 -ac 2 -c:a wmav2 -b:a 128k -f asf {out}");
}

// The test pattern, 64 frames of 320 x 240 at 25 per second, MPEG-1 with a tone.
inline std::filesystem::path clip() {
    return make("clip.mpg",
                "-f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=frequency=300:duration=2.56 "
                "-frames:v 64 -c:v mpeg1video -q:v 2 -c:a mp2 -b:a 128k -f mpeg {out}");
}

// 1280 x 720, 4 frames, no sound.
inline std::filesystem::path wideClip() {
    return make("wide.mpg",
                "-f lavfi -i testsrc=size=1280x720:rate=25 -frames:v 4 -c:v mpeg1video -q:v 2 -an -f mpeg {out}");
}

inline std::vector<uint8_t> readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ffmpeg's own decoding: 16-bit stereo at 44100 Hz.
inline std::vector<int16_t> referencePcm(const std::filesystem::path& media) {
    const auto raw = make(media.filename().string() + ".s16",
                          "-i '" + media.string() + "' -f s16le -ac 2 -ar 44100 {out}");
    const auto bytes = readAll(raw);
    std::vector<int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

// ffmpeg's own decoding: every frame as BGRA, one after another.
inline std::vector<uint8_t> referenceFrames(const std::filesystem::path& media) {
    return readAll(make(media.filename().string() + ".bgra",
                        "-i '" + media.string() + "' -f rawvideo -pix_fmt bgra {out}"));
}

} // namespace mediafix
