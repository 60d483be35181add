#include "platform/kv/library_heap.h"

#include <cstdlib>
#include <unordered_set>

namespace {

// The private heap: every block it handed out, so destroying it frees them.
bool heapExists = false;
std::unordered_set<void*>& heapBlocks() {
    static std::unordered_set<void*> blocks;
    return blocks;
}

void* heapAllocate(size_t size, bool zero) {
    void* p = zero ? std::calloc(size ? size : 1, 1) : std::malloc(size ? size : 1);
    if (p != nullptr) heapBlocks().insert(p);
    return p;
}

} // namespace

void kvCreateHeap() { heapExists = true; }

void* kvMalloc(uint32_t size) {
    if (!heapExists) kvCreateHeap();
    return heapAllocate(size, false);
}

void* kvCalloc(uint32_t count, uint32_t size) {
    if (!heapExists) return nullptr;
    const uint64_t total = static_cast<uint64_t>(count) * size;
    if (total > 0xFFFFFFFFull) return nullptr; // a wrapped product would under-allocate
    return heapAllocate(static_cast<size_t>(total), true);
}

void kvFree(void* p) {
    if (p == nullptr) return;
    // A block from elsewhere (or from a heap already destroyed) is left alone.
    if (heapBlocks().erase(p) != 0) std::free(p);
}

void kvDestroyHeap() {
    for (void* p : heapBlocks()) std::free(p);
    heapBlocks().clear();
    heapExists = false;
}

bool kvHeapExists() { return heapExists; }
