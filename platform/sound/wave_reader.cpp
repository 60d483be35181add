/*
 * Parses a RIFF/WAVE image in place and hands out its sample data piece by piece. Opening runs the
 * header parse: the format comes first, then a rewind finds the data chunk, then the loop is
 * worked out from both. Reads move position and remaining together and stop at the loop end, so a
 * looping caller rewinds, skips to the loop start and reads on. A failed parse leaves openMode at
 * 0, which makes rewind, read and skip refuse.
 */
#include "platform/sound/wave_reader.h"

#include <algorithm>
#include <cstring>

namespace {

// Packs the first character into the lowest byte, the order in which read32 loads the image;
// "RIFF" becomes 0x46464952.
constexpr uint32_t fourCc(const char (&s)[5]) {
    return static_cast<uint32_t>(s[0]) | static_cast<uint32_t>(s[1]) << 8 | static_cast<uint32_t>(s[2]) << 16 |
           static_cast<uint32_t>(s[3]) << 24;
}

constexpr uint32_t kRiff = fourCc("RIFF");
constexpr uint32_t kWave = fourCc("WAVE");
constexpr uint32_t kFmt = fourCc("fmt ");
constexpr uint32_t kData = fourCc("data");
constexpr uint32_t kSmpl = fourCc("smpl");
constexpr uint16_t kFormatPcm = 1;

// Offsets count from the chunk's data. The loop record follows the 36-byte header, so readLoop
// takes the start at 36 + 8 = 44 and the end at 48.
constexpr uint32_t kSmplHeaderSize = 36;
constexpr uint32_t kSmplLoopCountOffset = 28;
constexpr uint32_t kSmplLoopSize = 24;
constexpr uint32_t kSmplLoopStartOffset = 8; // within a loop record
constexpr uint32_t kSmplLoopEndOffset = 12;

uint32_t read32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Only readLoop tells Absent from Broken: a missing loop chunk is fine, a broken chunk list fails
// the open.
enum class Find { Found, Absent, Broken };

// Finds a chunk among the RIFF chunk's children. A child whose size runs
// past its parent makes the image broken.
Find findChunk(const WaveReader& r, uint32_t id, WaveChunk* out) {
    const uint64_t end = uint64_t{r.riff.offset} + r.riff.size;
    uint64_t at = uint64_t{r.riff.offset} + 4; // after the form type
    while (at + 8 <= end) {
        const uint32_t chunkId = read32(r.image + at);
        const uint32_t size = read32(r.image + at + 4);
        if (at + 8 + size > end) return Find::Broken;
        if (chunkId == id) {
            *out = {chunkId, size, static_cast<uint32_t>(at + 8)};
            return Find::Found;
        }
        // An odd-sized chunk is followed by a pad byte: 5 bytes of data take 8 + 5 + 1 = 14.
        at += 8 + uint64_t{size} + (size & 1);
    }
    return Find::Absent;
}

int32_t fail(WaveReader* r) {
    r->format.reset();
    r->openMode = 0;
    return kWaveFail;
}

int32_t readFormat(WaveReader* r) {
    WaveChunk fmt;
    if (findChunk(*r, kFmt, &fmt) != Find::Found || fmt.size < 16) return kWaveFail;
    const uint8_t* p = r->image + fmt.offset;
    auto block = std::make_unique<WaveFormatBlock>();
    host::audio::WaveFormat& f = block->format;
    f.formatTag = read16(p);
    f.channels = read16(p + 2);
    f.samplesPerSec = read32(p + 4);
    f.avgBytesPerSec = read32(p + 8);
    f.blockAlign = read16(p + 12);
    f.bitsPerSample = read16(p + 14);
    // Every length below is counted in blocks.
    if (f.blockAlign == 0 || f.channels == 0) return kWaveFail;
    // A non-PCM header has a count at byte 16 and that many bytes from byte 18 on; 32 extra bytes
    // need a chunk of at least 50.
    if (f.formatTag != kFormatPcm) {
        if (fmt.size < 18) return kWaveFail;
        block->extraSize = read16(p + 16);
        if (uint32_t{block->extraSize} + 18 > fmt.size) return kWaveFail;
        block->extra.assign(p + 18, p + 18 + block->extraSize);
    }
    r->format = std::move(block);
    return kWaveOk;
}

int32_t readLoop(WaveReader* r) {
    r->loop = 0;
    r->loopStart = r->loopEnd = 0;
    WaveChunk smpl;
    const Find found = findChunk(*r, kSmpl, &smpl);
    if (found != Find::Found) return found == Find::Absent ? kWaveOk : kWaveFail;
    if (smpl.size < kSmplHeaderSize) return kWaveFail;
    const uint8_t* p = r->image + smpl.offset;
    const uint32_t loops = read32(p + kSmplLoopCountOffset);
    if (loops == 0) return kWaveOk;
    if (loops > 1) return kWaveFail;
    // A chunk that announces a loop but is too short to hold its record counts as having no loop.
    if (smpl.size < kSmplHeaderSize + kSmplLoopSize) return kWaveOk;
    // Loop points become byte offsets: with 4-byte blocks, point 100 is byte 400. The products
    // need 64 bits; once the end is clamped to the data and start < end holds, both fit in 32.
    const uint64_t align = r->format->format.blockAlign;
    uint64_t start = align * read32(p + kSmplHeaderSize + kSmplLoopStartOffset);
    uint64_t end = align * read32(p + kSmplHeaderSize + kSmplLoopEndOffset);
    // A loop end past the data is taken as the end of the data.
    end = std::min<uint64_t>(end, r->data.size - r->data.size % align);
    if (start < end) {
        r->loop = 1;
        r->loopStart = static_cast<uint32_t>(start);
        r->loopEnd = static_cast<uint32_t>(end);
    }
    return kWaveOk;
}

} // namespace

int32_t WaveReaderOpenMemory(WaveReader* r, const void* image, uint32_t size) {
    if (r == nullptr) return kWaveFail;
    WaveReaderClose(r);
    if (image == nullptr) return kWaveOutOfMemory;
    r->image = static_cast<const uint8_t*>(image);
    r->imageSize = size;
    // Set before the parse, because the WaveReaderRewind inside it refuses any other mode.
    r->openMode = 1;
    return WaveReaderParseHeader(r);
}

int32_t WaveReaderParseHeader(WaveReader* r) {
    if (r->image == nullptr || r->imageSize < 12) return fail(r);
    if (read32(r->image) != kRiff || read32(r->image + 8) != kWave) return fail(r);
    const uint32_t riffSize = read32(r->image + 4);
    if (riffSize < 4 || uint64_t{riffSize} + 8 > r->imageSize) return fail(r);
    r->riff = {kRiff, riffSize, 8};
    if (readFormat(r) != kWaveOk) return fail(r);
    // The loop is checked against the data, so find the data first.
    if (WaveReaderRewind(r) != kWaveOk) return fail(r);
    if (readLoop(r) != kWaveOk) return fail(r);
    r->dataSize = r->data.size;
    return kWaveOk;
}

int32_t WaveReaderRewind(WaveReader* r) {
    if (r == nullptr || r->openMode != 1) return kWaveFail;
    if (findChunk(*r, kData, &r->data) != Find::Found) return kWaveFail;
    r->remaining = r->data.size;
    r->position = 0;
    return kWaveOk;
}

int32_t WaveReaderRead(WaveReader* r, void* out, uint32_t size, uint32_t* read) {
    if (read != nullptr) *read = 0;
    if (r == nullptr || r->openMode != 1 || (out == nullptr && size != 0)) return kWaveFail;
    uint32_t n = std::min(size, r->remaining);
    // The position <= loopEnd test keeps the subtraction from wrapping. At position 900 with a
    // loop end of 1000, a request for 200 gives 100; the next one gives 0 bytes and still kWaveOk.
    if (r->loop && r->position <= r->loopEnd && r->position + uint64_t{n} >= r->loopEnd) n = r->loopEnd - r->position;
    if (n != 0) std::memcpy(out, r->image + r->data.offset + r->position, n);
    r->position += n;
    r->remaining -= n;
    if (read != nullptr) *read = n;
    return kWaveOk;
}

int32_t WaveReaderSkip(WaveReader* r) {
    if (r == nullptr || r->openMode != 1) return kWaveFail;
    const uint32_t n = std::min(r->loopStart, r->remaining);
    r->position += n;
    r->remaining -= n;
    return kWaveOk;
}

uint32_t WaveReaderDataSize(const WaveReader* r) { return r != nullptr ? r->dataSize : 0; }

// The format and dataSize outlast a close; WaveReaderDestroy frees the format as well.
void WaveReaderClose(WaveReader* r) {
    if (r == nullptr) return;
    r->openMode = 0;
    r->image = nullptr;
    r->imageSize = 0;
}

void WaveReaderDestroy(WaveReader* r) {
    if (r == nullptr) return;
    WaveReaderClose(r);
    r->format.reset();
}
