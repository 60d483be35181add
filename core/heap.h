#pragma once
// The game heap: one 16 MB first-fit arena for everything that lives as long
// as a stage or a game mode (the task pool and work blocks, thread stacks,
// per-stage buffers). It is rebuilt from scratch at every stage change, so a
// stage never inherits the previous stage's fragmentation.
#include <cstdint>

constexpr uint32_t kGameHeapSize = 0x1000000;   // 16 MB, the terminator header sits right after
constexpr uint32_t kGameHeapHeaderSize = 32;    // every block starts with one header
constexpr uint32_t kGameHeapAlignment = 32;

// Test builds put a guard after every block: canary bytes from the end of the
// request, then the request size and its check word in the block's last 8
// bytes. A write past a block is caught when the block is freed and by
// CheckGameHeap. The heap is our own arena, so the sanitizers cannot see it.
// Bytes a block's guard adds to its request: 16 in test builds, else 0.
uint32_t GameHeapGuardSize();

// Rebuilds the heap as one free block. Every earlier allocation is forgotten.
void InitGameHeap();
// Run by every rebuild before the blocks are forgotten: game tables that
// point into the heap. The game sets it at start-up (InstallTaskGameLink,
// core/flow/startup.cpp); null runs nothing.
void SetGameHeapRebuildHook(void (*hook)());

// size bytes, 32-byte aligned, not cleared (0xFF after a rebuild); 0 when the
// heap cannot serve the request.
void* AllocMemory(uint32_t size);

// count x size bytes (size rounded up to a multiple of 4), zeroed; or 0.
void* AllocMemoryZero(uint32_t count, uint32_t size);

// Returns a block; 0 is accepted. A pointer that is not a used block of the
// heap (a second free, a pointer from elsewhere) is refused and counted.
void FreeMemory(void* p);

// Counts the rebuilds: a block taken under another count is gone.
uint32_t GameHeapGeneration();

// Number of frees refused since start-up; each one is also reported on stderr.
uint32_t GameHeapRejectedFrees();

// True when p points into the heap's storage.
bool IsInGameHeap(const void* p);

// Walks every block and checks the guard of each used one; returns the number
// of damaged blocks (always 0 without guards). Every damaged block found here
// or by FreeMemory is reported on stderr and goes to the guard handler.
uint32_t CheckGameHeap();

// Damaged guards found since start-up.
uint32_t GameHeapGuardFaults();

// What a damaged guard does after it is reported: the default aborts, so a
// write past a block fails the test that made it. Null restores the default.
using GameHeapGuardHandler = void (*)(const void* block);
void SetGameHeapGuardHandler(GameHeapGuardHandler handler);
