#pragma once
// Sound fixtures: PCM waves made by ffmpeg at test time, "smpl" loops added
// here, bank archives built here, and the memory audio back end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/audio/audio.h"
#include "platform/sound/sound_device.h"
#include "support/test_temp_folder.h"

namespace soundtest {

inline void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}
inline void append32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
inline uint32_t get32(const std::vector<uint8_t>& v, size_t at) {
    return v[at] | v[at + 1] << 8 | v[at + 2] << 16 | static_cast<uint32_t>(v[at + 3]) << 24;
}

// Runs ffmpeg on a lavfi source and returns the WAV file's bytes.
inline std::vector<uint8_t> ffmpegWave(const std::string& source, int channels, const std::string& codec = "pcm_s16le") {
    TempFolder folder;
    const auto file = folder.path() / "out.wav";
    const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i \"" + source + "\" -ac " +
                                std::to_string(channels) + " -c:a " + codec + " -bitexact \"" + file.string() + "\"";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Deterministic white noise: every stretch of it is unlike every other.
inline std::vector<uint8_t> noiseWave(double seconds, int channels = 1, uint32_t rate = 22050) {
    return ffmpegWave("anoisesrc=c=white:a=0.5:s=7:r=" + std::to_string(rate) + ":d=" + std::to_string(seconds),
                      channels);
}

// Offset and size of the "data" chunk's contents.
inline std::pair<size_t, size_t> dataChunk(const std::vector<uint8_t>& wave) {
    size_t at = 12;
    while (at + 8 <= wave.size()) {
        const uint32_t size = get32(wave, at + 4);
        if (std::memcmp(&wave[at], "data", 4) == 0) return {at + 8, size};
        at += 8 + size + (size & 1);
    }
    ADD_FAILURE() << "no data chunk";
    return {0, 0};
}

inline std::vector<int16_t> samples16(const std::vector<uint8_t>& wave) {
    const auto [offset, size] = dataChunk(wave);
    std::vector<int16_t> s(size / 2);
    std::memcpy(s.data(), wave.data() + offset, s.size() * 2);
    return s;
}

// Appends a "smpl" chunk with the given loops (start, end in samples).
inline std::vector<uint8_t> withLoop(std::vector<uint8_t> wave, std::vector<std::pair<uint32_t, uint32_t>> loops) {
    wave.insert(wave.end(), {'s', 'm', 'p', 'l'});
    append32(wave, static_cast<uint32_t>(36 + 24 * loops.size()));
    for (int i = 0; i < 7; ++i) append32(wave, 0);
    append32(wave, static_cast<uint32_t>(loops.size()));
    append32(wave, 0);
    for (auto [start, end] : loops) {
        for (uint32_t x : {0u, 0u, start, end, 0u, 0u}) append32(wave, x);
    }
    put32(wave, 4, static_cast<uint32_t>(wave.size() - 8));
    return wave;
}

// A sound device on the memory back end for the length of a test.
struct MemorySound : ::testing::Test {
    void SetUp() override {
        ::setenv("ZX_AUDIO", "memory", 1);
        ASSERT_EQ(InitSoundChannels(), 1);
        device = SoundOutputDevice();
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override {
        ShutdownSound();
        SetSound3DMode(0);
    }
    // Left channel of the next frames, handing each step's stream signals to
    // the stream thread before going on, as a real device's pace would.
    std::vector<int16_t> renderLeft(uint32_t frames, std::vector<int16_t>* right = nullptr) {
        std::vector<int16_t> left;
        std::vector<int16_t> block;
        constexpr uint32_t kStep = 735;
        for (uint32_t done = 0; done < frames;) {
            const uint32_t n = std::min(kStep, frames - done);
            block.resize(n * 2);
            device->render(block.data(), n);
            SoundStreamWaitIdle();
            for (uint32_t i = 0; i < n; ++i) {
                left.push_back(block[2 * i]);
                if (right) right->push_back(block[2 * i + 1]);
            }
            done += n;
        }
        return left;
    }
    host::audio::Device* device = nullptr;
};

} // namespace soundtest

namespace soundtest {

struct Member {
    std::string name;
    std::vector<uint8_t> data;
};

// An "archive  V2" file: header, entry table, names, then the members.
inline std::vector<uint8_t> buildArchive(const std::vector<Member>& members) {
    std::vector<uint8_t> out(16, 0);
    std::memcpy(out.data(), "archive  V2", 11);
    append32(out, static_cast<uint32_t>(members.size()));
    const size_t table = out.size();
    out.resize(table + 12 * members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        put32(out, table + 12 * i, static_cast<uint32_t>(out.size()));
        out.insert(out.end(), members[i].name.begin(), members[i].name.end());
        out.push_back(0);
    }
    for (size_t i = 0; i < members.size(); ++i) {
        put32(out, table + 12 * i + 4, static_cast<uint32_t>(out.size()));
        put32(out, table + 12 * i + 8, static_cast<uint32_t>(members[i].data.size()));
        out.insert(out.end(), members[i].data.begin(), members[i].data.end());
    }
    return out;
}

inline void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

} // namespace soundtest
