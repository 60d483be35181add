#pragma once
// RIFF/WAVE images held in memory: the format, the "data" chunk and an
// optional "smpl" loop. The image is read in place and never copied, so it
// must outlive the reader. Every size and offset is checked against the
// image; a truncated or lying image fails to open.
#include <cstdint>
#include <memory>
#include <vector>

#include "host/audio/audio.h"

constexpr int32_t kWaveOk = 0;
constexpr int32_t kWaveFail = -1;        // bad or unsupported image
constexpr int32_t kWaveOutOfMemory = -2;

struct WaveFormatBlock {
    host::audio::WaveFormat format;
    uint16_t extraSize = 0;
    std::vector<uint8_t> extra; // the bytes after the 18-byte header of a non-PCM format
};

struct WaveChunk {
    uint32_t id = 0;
    uint32_t size = 0;
    uint32_t offset = 0; // of the chunk's data within the image
};

struct WaveReader {
    std::unique_ptr<WaveFormatBlock> format;
    const uint8_t* image = nullptr; // the memory file
    uint32_t imageSize = 0;
    WaveChunk data;                 // the current "data" chunk
    uint32_t remaining = 0;         // data bytes left to read
    WaveChunk riff;
    uint32_t dataSize = 0;
    int32_t openMode = 0;           // 1 = reading
    uint32_t position = 0;          // read position within the data
    int32_t loop = 0;
    uint32_t loopStart = 0;         // bytes
    uint32_t loopEnd = 0;
};

// Opens the image and parses its header (kWaveOk or a failure code).
int32_t WaveReaderOpenMemory(WaveReader* r, const void* image, uint32_t size);
int32_t WaveReaderParseHeader(WaveReader* r);
// Back to the start of the data.
int32_t WaveReaderRewind(WaveReader* r);
// Reads up to size bytes, never past a loop end; *read gets the count.
int32_t WaveReaderRead(WaveReader* r, void* out, uint32_t size, uint32_t* read);
// Moves forward by the loop start (after a rewind: to the loop start).
int32_t WaveReaderSkip(WaveReader* r);
uint32_t WaveReaderDataSize(const WaveReader* r);
void WaveReaderClose(WaveReader* r);
void WaveReaderDestroy(WaveReader* r);
