#pragma once
// Looks into the game heap from outside, for tests that count its blocks.
#include <cstdint>

#include "core/heap.h"

// The largest request the heap can serve when it is one free block.
constexpr uint32_t kWholeGameHeap = kGameHeapSize - kGameHeapHeaderSize;

// Bytes of the heap a request of `size` takes: header included, 32-byte steps.
inline uint32_t HeapBlockBytes(uint32_t size) { return (size + 63) & ~31u; }

// True when the whole heap is one free block again.
inline bool WholeGameHeapFree() {
    void* p = AllocMemory(kWholeGameHeap);
    if (p) FreeMemory(p);
    return p != nullptr;
}
