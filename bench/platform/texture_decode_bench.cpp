// Texel conversion throughput per layout in megapixels per second, next to a
// plain memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/kv/pvr_decode.h"

namespace {

// A power of two, 2 to the 8th, so kvLog2 below yields exactly 8.
constexpr uint32_t kSide = 256;

// The step 131 is odd, so all 256 byte values come up before the pattern repeats: 7, 138, 13 and
// so on. The content is the same in each run.
std::vector<uint8_t> filled(size_t n) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 131 + 7);
    return b;
}

// Source and target sizes are separate because packed layouts take fewer bytes than they produce.
// The decoder is a plain function pointer, so the lambdas passed in cannot capture anything. It
// gets dst besides the surface only because the memcpy case needs its size.
void run(benchmark::State& state, size_t srcBytes, uint32_t dstTexelBytes,
         void (*decode)(KvSurface, const uint8_t*, std::vector<uint8_t>&)) {
    const std::vector<uint8_t> src = filled(srcBytes);
    std::vector<uint8_t> dst(size_t{kSide} * kSide * dstTexelBytes);
    for (auto _ : state) {
        // The pitch is in bytes: 512 for a row of 256 two-byte texels.
        decode({dst.data(), static_cast<int32_t>(kSide * dstTexelBytes)}, src.data(), dst);
        benchmark::DoNotOptimize(dst.data());
        // Together with the line above it makes the written texels count as read, so that no pass
        // can be dropped.
        benchmark::ClobberMemory();
    }
    // Counts the 65,536 texels put out, whatever the source size, which makes the layouts
    // comparable.
    state.counters["Mpix"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSide * kSide / 1e6,
                                                  benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(srcBytes));
}

// The baseline. Source and target are both 131,072 bytes, so copying dst.size() stays within the
// source.
void BM_Memcpy16(benchmark::State& s) {
    run(s, kSide * kSide * 2, 2, [](KvSurface d, const uint8_t* src, std::vector<uint8_t>& dst) {
        std::memcpy(d.bits, src, dst.size());
    });
}
void BM_Twiddled16(benchmark::State& s) {
    run(s, kSide * kSide * 2, 2, [](KvSurface d, const uint8_t* src, std::vector<uint8_t>&) {
        kvDetwiddle(d, src, kSide, kSide, 2);
    });
}
void BM_Twiddled32(benchmark::State& s) {
    run(s, kSide * kSide * 4, 4, [](KvSurface d, const uint8_t* src, std::vector<uint8_t>&) {
        kvDetwiddle(d, src, kSide, kSide, 4);
    });
}
// The source has room for the smaller levels too, but only the level of side 2 to the 8th = 256 is
// decoded.
void BM_TwiddledMipTop16(benchmark::State& s) {
    run(s, kvPvrPixelDataSize(2, kSide, kSide, 2), 2, [](KvSurface d, const uint8_t* src, std::vector<uint8_t>&) {
        kvDetwiddleMipLevel(d, src, kSide, 2, kvLog2(kSide));
    });
}
void BM_Vq(benchmark::State& s) {
    run(s, kvPvrPixelDataSize(3, kSide, kSide, 2), 2, [](KvSurface d, const uint8_t* src, std::vector<uint8_t>&) {
        kvDecodeVq(d, src, kSide, kSide, 2);
    });
}
// Two texels share a source byte, so 32,768 bytes are read. The output is one byte for each texel.
void BM_Palette4(benchmark::State& s) {
    run(s, kSide * kSide / 2, 1, [](KvSurface d, const uint8_t* src, std::vector<uint8_t>&) {
        kvDetwiddlePalette4(d, src, kSide, kSide, 1);
    });
}
void BM_Palette8(benchmark::State& s) {
    run(s, kSide * kSide, 1, [](KvSurface d, const uint8_t* src, std::vector<uint8_t>&) {
        kvDetwiddle(d, src, kSide, kSide, 1);
    });
}
void BM_Rectangle16(benchmark::State& s) {
    run(s, kSide * kSide * 2, 2, [](KvSurface d, const uint8_t* src, std::vector<uint8_t>&) {
        kvCopyRectangle(d, src, kSide, kSide, 2);
    });
}
void BM_BumpMap(benchmark::State& s) {
    run(s, kSide * kSide * 2, 2, [](KvSurface d, const uint8_t* src, std::vector<uint8_t>&) {
        kvDecodeBumpMap(d, src, kSide, kSide, 2);
    });
}
void BM_SmallVq64(benchmark::State& s) {
    // Small-codebook VQ exists only up to 64 texels a side: decode 16 of them per pass.
    run(s, kvPvrPixelDataSize(0x10, 64, 64, 2), 2, [](KvSurface d, const uint8_t* src, std::vector<uint8_t>&) {
        // Lays the blocks out 4 by 4, which fills the 256-texel square, so Mpix holds here as
        // well. A block is 128 bytes wide. Block 6 is in row 1, column 2, at byte 64 * 512 + 2 *
        // 128 = 33,024. Each keeps the pitch of the full surface, and all decode the same source.
        for (uint32_t i = 0; i < 16; ++i) {
            kvDecodeSmallVq({d.bits + (i / 4) * 64 * d.pitch + (i % 4) * 128, d.pitch}, src, 64, 64, 2);
        }
    });
}

} // namespace

BENCHMARK(BM_Memcpy16)->UseRealTime();
BENCHMARK(BM_Twiddled16)->UseRealTime();
BENCHMARK(BM_Twiddled32)->UseRealTime();
BENCHMARK(BM_TwiddledMipTop16)->UseRealTime();
BENCHMARK(BM_Vq)->UseRealTime();
BENCHMARK(BM_SmallVq64)->UseRealTime();
BENCHMARK(BM_Palette4)->UseRealTime();
BENCHMARK(BM_Palette8)->UseRealTime();
BENCHMARK(BM_Rectangle16)->UseRealTime();
BENCHMARK(BM_BumpMap)->UseRealTime();
