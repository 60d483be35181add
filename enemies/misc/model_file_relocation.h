#pragma once
// Relocation of the robot model files. Such a file is a chain of chunks from
// byte 8, each an 8-byte header {u16 type, u16, u32 size} and its payload;
// type 0 ends the chain. The records of object chunks (type 1) and motion
// chunks (types 3 and 4) refer to one another by 32-bit offsets from their
// chunk's base, the first byte after the chunk's header; 0 means none.
// Relocation turns every such offset into the image offset it names (base +
// offset), in place, so that a reader resolves a reference as image + word.
// The files come from outside: RelocateNbFile checks every chunk, sub-chunk,
// count and offset against the image before it changes a byte, and refuses a
// bad file whole, leaving it as it was.
//
// The record operations below trust their arguments (image offsets of a
// payload that RelocateNbFile has checked): first is the payload's first
// byte, end the start of the next sub-chunk, base the chunk base.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Record sizes of the record sub-chunks.
constexpr uint32_t kNbMeshRecordSize = 24;
constexpr uint32_t kNbModelRecordSize = 40;
constexpr uint32_t kNbNodeRecordSize = 52;

void RelocateMeshRecords(std::span<uint8_t> image, uint32_t first, uint32_t end, uint32_t base);
void RelocateModelRecords(std::span<uint8_t> image, uint32_t first, uint32_t end, uint32_t base);
void RelocateObjectNodeRecords(std::span<uint8_t> image, uint32_t first, uint32_t end, uint32_t base);
void RelocateKeyRecordBlocks(std::span<uint8_t> image, uint32_t first, uint32_t end, uint32_t base);
// Both return the offset just past the last record visited.
uint32_t RelocateKeyRecords3(std::span<uint8_t> image, uint32_t first, int32_t count, uint32_t base);
uint32_t RelocateKeyRecords4(std::span<uint8_t> image, uint32_t first, int32_t count, uint32_t base);

// A word that relocation rebased, and the bytes of the record it names
// (1 where only the data's own reader knows its size).
struct NbRebasedWord {
    uint32_t at;
    uint32_t namedSize;
};

// Checks the whole image and relocates it; on a bad file returns false with
// the reason in *error (when given) and changes nothing. An offset is added
// to its base modulo 2^32, so one that reaches back before its chunk is
// good when it lands inside the image. When `rebased` is given it receives
// every non-zero word that was rebased.
bool RelocateNbFile(std::span<uint8_t> image, std::string* error, std::vector<NbRebasedWord>* rebased = nullptr);
