#pragma once
// Texel converters of the texture images: twiddled, VQ, small-codebook VQ,
// palettised, rectangle and bump-map layouts, each writing one level in row
// order into a destination surface. The converters trust their sizes; the
// loader checks every image against kvPvrPixelDataSize before calling them.
#include <cstdint>

// One locked level: rows `pitch` bytes apart.
struct KvSurface {
    uint8_t* bits;
    int32_t pitch;
};

// Position of texel (x, y) in a twiddled square: the bits of x and y
// interleaved, y's bit in the lower place.
uint32_t kvTwiddleIndex(uint32_t x, uint32_t y);

bool kvIsPowerOfTwo(uint32_t n);
// Side 2^k -> k; only meaningful for powers of two.
uint32_t kvLog2(uint32_t n);

// Single-level converters: converter(destination, pixels, width, height, bytes per texel).
using KvConverter = void (*)(KvSurface dst, const uint8_t* src, uint32_t w, uint32_t h, uint32_t s);
// Mipmap converters fill level k (side 2^k) of an image of width w.
using KvMipConverter = void (*)(KvSurface dst, const uint8_t* src, uint32_t w, uint32_t s, uint32_t k);

void kvDetwiddle(KvSurface dst, const uint8_t* src, uint32_t n, uint32_t h, uint32_t s);
void kvDetwiddlePalette4(KvSurface dst, const uint8_t* src, uint32_t n, uint32_t h, uint32_t s);
void kvDecodeVq(KvSurface dst, const uint8_t* src, uint32_t n, uint32_t h, uint32_t s);
void kvDecodeSmallVq(KvSurface dst, const uint8_t* src, uint32_t n, uint32_t h, uint32_t s);
void kvCopyRectangle(KvSurface dst, const uint8_t* src, uint32_t w, uint32_t h, uint32_t s);
void kvDecodeBumpMap(KvSurface dst, const uint8_t* src, uint32_t n, uint32_t h, uint32_t s);
void kvClearConverter(KvSurface dst, const uint8_t* src, uint32_t w, uint32_t h, uint32_t s);
// Bump maps in layouts the library draws flat: the level keeps its contents.
void kvSkipConverter(KvSurface dst, const uint8_t* src, uint32_t w, uint32_t h, uint32_t s);

void kvDetwiddleMipLevel(KvSurface dst, const uint8_t* src, uint32_t w, uint32_t s, uint32_t k);
void kvDetwiddleMipLevelAlt(KvSurface dst, const uint8_t* src, uint32_t w, uint32_t s, uint32_t k);
void kvDecodeVqMipLevel(KvSurface dst, const uint8_t* src, uint32_t w, uint32_t s, uint32_t k);
void kvDecodeSmallVqMipLevel(KvSurface dst, const uint8_t* src, uint32_t w, uint32_t s, uint32_t k);

// Codebook bytes of a small-codebook VQ image of width n (0: width not handled).
uint32_t kvSmallVqCodebookSize(uint32_t n, bool mipmapped);

// Bytes of pixel data that a data format needs for an image of w x h with
// s-byte texels; 0 when the format or the size cannot be decoded
// (unknown layout, a twiddled image that is not a power-of-two square, a
// small-codebook width without codebook).
uint64_t kvPvrPixelDataSize(uint32_t dataFormat, uint32_t w, uint32_t h, uint32_t s);
