#pragma once
// Cartridge images: PRS-compressed files in the data folder, unpacked into the
// shell's cartridge buffer.

#include <cstddef>
#include <cstdint>

constexpr uint32_t kCartridgeBufferSize = 0x100200;

// The shell's block of kCartridgeBufferSize bytes, allocated while the shell
// is open; null otherwise.
extern uint8_t* CartridgeBuffer;

// Unpacks a PRS stream. Returns the number of bytes written, or -1 when the
// stream runs past its end, a copy reaches before the start of the output, or
// the output would not fit in dstCapacity.
int32_t PrsDecompress(const uint8_t* src, size_t srcLength, uint8_t* dst, size_t dstCapacity);

// Reads "SYSTEM/<name>" under the working directory and unpacks it into
// CartridgeBuffer. Returns CartridgeBuffer with *size set, or null with *size
// 0 when the file is missing, empty, unreadable or not a valid stream, or the
// shell holds no buffer.
uint8_t* HxLoadPrsFile(const char* name, uint32_t* size);

// The same for a file given by its full path.
uint8_t* HxLoadPrsPath(const char* path, uint32_t* size);

// The cartridge file names by menu index (0..11) for the shell's language;
// null outside the table.
const char* CartridgeFileName(int32_t index);
// Two-player cartridges, played on two linked consoles.
bool IsLinkCartridge(int32_t index);
// The cartridge shown under a dimming overlay.
bool IsExtraOverlayCartridge(int32_t index);
// Cartridges whose renderer keeps colours across frames.
bool IsPersistenceCartridge(int32_t index);
// 1 or 2 for the cartridges with their own colour-persistence values, else 0.
int32_t IsPaletteFilterCartridge(int32_t index);
