#pragma once
// Cartridge images: PRS-compressed files in the data folder, unpacked into the
// shell's cartridge buffer.

#include <cstddef>
#include <cstdint>

constexpr uint32_t kCartridgeBufferSize = 0x100200;

extern uint8_t CartridgeBuffer[kCartridgeBufferSize];

// Unpacks a PRS stream. Returns the number of bytes written, or -1 when the
// stream runs past its end, a copy reaches before the start of the output, or
// the output would not fit in dstCapacity.
int32_t PrsDecompress(const uint8_t* src, size_t srcLength, uint8_t* dst, size_t dstCapacity);

// Reads "SYSTEM/<name>" under the working directory and unpacks it into
// CartridgeBuffer. Returns CartridgeBuffer with *size set, or null with *size
// 0 when the file is missing, empty, unreadable or not a valid stream.
uint8_t* HxLoadPrsFile(const char* name, uint32_t* size);

// The same for a file given by its full path.
uint8_t* HxLoadPrsPath(const char* path, uint32_t* size);
