#pragma once
// Looks into the game heap from outside, for tests that count its blocks.
#include <cstdint>

#include "core/heap.h"

// The largest request that fills `bytes` of heap (a multiple of 32) exactly.
inline uint32_t LargestRequestIn(uint32_t bytes) { return bytes - kGameHeapHeaderSize - GameHeapGuardSize(); }

// The largest request the heap can serve when it is one free block.
inline const uint32_t kWholeGameHeap = LargestRequestIn(kGameHeapSize);

// Bytes of the heap a request of `size` takes: header and guard included, 32-byte steps.
inline uint32_t HeapBlockBytes(uint32_t size) { return (size + GameHeapGuardSize() + 63) & ~31u; }

// True when the whole heap is one free block again.
inline bool WholeGameHeapFree() {
    void* p = AllocMemory(kWholeGameHeap);
    if (p) FreeMemory(p);
    return p != nullptr;
}
