#pragma once
// The game heap: one 16 MB first-fit arena for everything that lives as long
// as a stage or a game mode (the task pool and work blocks, thread stacks,
// per-stage buffers). It is rebuilt from scratch at every stage change, so a
// stage never inherits the previous stage's fragmentation.
#include <cstdint>

constexpr uint32_t kGameHeapSize = 0x1000000;   // 16 MB, the terminator header sits right after
constexpr uint32_t kGameHeapHeaderSize = 32;    // every block starts with one header
constexpr uint32_t kGameHeapAlignment = 32;

// Rebuilds the heap as one free block. Every earlier allocation is forgotten.
void InitGameHeap();

// size bytes, 32-byte aligned, not cleared (0xFF after a rebuild); 0 when the
// heap cannot serve the request.
void* AllocMemory(uint32_t size);

// count x size bytes (size rounded up to a multiple of 4), zeroed; or 0.
void* AllocMemoryZero(uint32_t count, uint32_t size);

// Returns a block; 0 is accepted. A pointer that is not a used block of the
// heap (a second free, a pointer from elsewhere) is refused and counted.
void FreeMemory(void* p);

// Number of frees refused since start-up; each one is also reported on stderr.
uint32_t GameHeapRejectedFrees();

// True when p points into the heap's storage.
bool IsInGameHeap(const void* p);
