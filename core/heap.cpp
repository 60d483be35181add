/*
 * Serves first-fit allocations from one fixed storage area that is obtained once and laid out anew
 * at each rebuild. Every block starts with a header that ties it into a list in address order;
 * free blocks are also on a second list, which AllocMemory searches from its head. FreeMemory
 * checks the header before using it and joins the block with free neighbours, so two free blocks
 * never lie side by side, the terminator aside. InitGameHeap has to run before the first
 * allocation.
 */
#include "core/heap.h"
#include "core/heap_blocks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/draw/sprites.h"
#include "core/sanitizer.h"

namespace {

#ifdef ZX_HEAP_GUARDS
constexpr uint32_t kGameHeapGuardSize = 16;     // at least 8 canary bytes, then size and check
#else
constexpr uint32_t kGameHeapGuardSize = 0;
#endif

// Block header. Four links fill the 32 bytes on a 64-bit build; on a 32-bit
// one the second half is unused. A block is free while either free link is
// set; the terminator at the very end stays the free list's last member.
struct HeapBlock {
    HeapBlock* freeNext;
    HeapBlock* freePrev;
    HeapBlock* memoryNext;
    HeapBlock* memoryPrev;
};
static_assert(sizeof(HeapBlock) <= kGameHeapHeaderSize);

constexpr size_t kStorageSize = size_t{kGameHeapSize} + kGameHeapHeaderSize;

unsigned char* HeapStorage = nullptr;
HeapBlock* FreeListHead = nullptr;
uint32_t RejectedFrees = 0;
uint32_t GuardFaults = 0;
uint32_t Generation = 0;
GameHeapGuardHandler GuardHandler = nullptr;
void (*RebuildHook)() = nullptr;

HeapBlock* Terminator() { return reinterpret_cast<HeapBlock*>(HeapStorage + kGameHeapSize); }

// The head test covers the terminator when it is alone in the list and has both links null.
bool IsFree(const HeapBlock* b) { return b->freeNext != nullptr || b->freePrev != nullptr || b == FreeListHead; }

// The caller must clear old's links afterwards, as old keeps them here and would still look free.
void Replace(HeapBlock* old, HeapBlock* with) {
    // with takes old's place in the free list
    with->freeNext = old->freeNext;
    with->freePrev = old->freePrev;
    if (with->freeNext) with->freeNext->freePrev = with;
    if (with->freePrev) with->freePrev->freeNext = with;
    else FreeListHead = with;
}

// Clearing both links is what marks b as used. Taking out the only free block makes the terminator
// the head.
void Unlink(HeapBlock* b) {
    if (b->freeNext) b->freeNext->freePrev = b->freePrev;
    if (b->freePrev) b->freePrev->freeNext = b->freeNext;
    else FreeListHead = b->freeNext;
    b->freeNext = nullptr;
    b->freePrev = nullptr;
}

void RejectFree(const void* p, const char* why) {
    ++RejectedFrees;
    std::fprintf(stderr, "game heap: free of %p refused (%s)\n", p, why);
}

// h must be the header of a block in use: inside the storage, on a block
// boundary, and tied to its memory neighbours.
const char* CheckUsedBlock(const HeapBlock* h) {
    auto* bytes = reinterpret_cast<const unsigned char*>(h);
    if (!HeapStorage || bytes < HeapStorage || bytes >= HeapStorage + kGameHeapSize ||
        (bytes - HeapStorage) % kGameHeapAlignment != 0)
        return "not a game-heap block";
    // The next link is range-checked as an address before it is followed, since h may be arbitrary
    // bytes.
    auto* next = reinterpret_cast<const unsigned char*>(h->memoryNext);
    if (next <= bytes || next > HeapStorage + kGameHeapSize || h->memoryNext->memoryPrev != h ||
        (h->memoryPrev && h->memoryPrev->memoryNext != h))
        return "not a game-heap block";
    if (IsFree(h)) return "block already free";
    return nullptr;
}

// ---- guards ----

constexpr unsigned char kCanaryByte = 0xCB;
constexpr uint32_t kGuardCheck = 0x9A3C5E71;

unsigned char* BlockEnd(HeapBlock* h) { return reinterpret_cast<unsigned char*>(h->memoryNext); }
unsigned char* Payload(HeapBlock* h) { return reinterpret_cast<unsigned char*>(h) + kGameHeapHeaderSize; }

// Fills the rounding slack too: a 100-byte request gets a 160-byte block with 128 payload bytes,
// so 20 canary bytes and the two words follow the request.
void WriteGuard(HeapBlock* h, uint32_t size) {
    if constexpr (kGameHeapGuardSize != 0) {
        unsigned char* end = BlockEnd(h);
        unsigned char* canary = Payload(h) + size;
        std::memset(canary, kCanaryByte, static_cast<size_t>(end - 8 - canary));
        const uint32_t words[2] = {size, size ^ kGuardCheck};
        std::memcpy(end - 8, words, sizeof words);
    }
}

// True when the used block's guard is whole.
bool GuardIntact(HeapBlock* h) {
    if constexpr (kGameHeapGuardSize == 0) return true;
    unsigned char* end = BlockEnd(h);
    uint32_t words[2];
    std::memcpy(words, end - 8, sizeof words);
    const uint64_t room = static_cast<uint64_t>(end - Payload(h));
    // The stored size is checked first, by its check word and against the block's room, because
    // the canary loop starts from it.
    if ((words[0] ^ kGuardCheck) != words[1] || uint64_t{words[0]} + kGameHeapGuardSize > room) return false;
    for (unsigned char* c = Payload(h) + words[0]; c < end - 8; ++c)
        if (*c != kCanaryByte) return false;
    return true;
}

void ReportGuardFault(HeapBlock* h) {
    ++GuardFaults;
    std::fprintf(stderr, "game heap: the guard after block %p is overwritten (a write past its end)\n",
                 static_cast<void*>(Payload(h)));
    if (GuardHandler != nullptr) {
        GuardHandler(Payload(h));
        return;
    }
    std::abort();
}

}  // namespace

uint32_t CheckGameHeap() {
    if constexpr (kGameHeapGuardSize == 0) return 0;
    if (!HeapStorage || !FreeListHead) return 0;
    uint32_t damaged = 0;
    HeapBlock* end = Terminator();
    auto* first = reinterpret_cast<HeapBlock*>(HeapStorage);
    for (HeapBlock* b = first; b != nullptr && b != end; b = b->memoryNext) {
        // Each next link must lie higher up and within the storage, so the walk ends even when a
        // link is corrupt.
        auto* next = reinterpret_cast<unsigned char*>(b->memoryNext);
        if (next <= reinterpret_cast<unsigned char*>(b) || next > HeapStorage + kGameHeapSize) {
            // A header itself is damaged; the walk cannot go on.
            std::fprintf(stderr, "game heap: block header at %p is damaged\n", static_cast<void*>(b));
            ++damaged;
            ReportGuardFault(b);
            break;
        }
        if (IsFree(b) || GuardIntact(b)) continue;
        ++damaged;
        ReportGuardFault(b);
    }
    return damaged;
}

uint32_t GameHeapGeneration() { return Generation; }

uint32_t GameHeapGuardSize() { return kGameHeapGuardSize; }

uint32_t GameHeapGuardFaults() { return GuardFaults; }

void SetGameHeapGuardHandler(GameHeapGuardHandler handler) { GuardHandler = handler; }

void SetGameHeapRebuildHook(void (*hook)()) { RebuildHook = hook; }

void InitGameHeap() {
    // The stage that ends may have written past a block: look before forgetting them all.
    CheckGameHeap();
    ++Generation;
    // The hook and DropSpriteGroups run while the old blocks still hold their contents; the fill
    // below wipes them.
    if (RebuildHook != nullptr) RebuildHook();
    // The sprite groups live in the heap: a list left pointing into the old
    // one would hand its stale blocks to the next stage.
    DropSpriteGroups();
    // The storage is kept across rebuilds. If it cannot be obtained, AllocMemory returns null
    // until a later rebuild gets it.
    if (!HeapStorage) {
        HeapStorage = static_cast<unsigned char*>(std::aligned_alloc(kGameHeapAlignment, kStorageSize));
        if (!HeapStorage) return;
        std::memset(HeapStorage, 0, kStorageSize);
    }
    // Thread stacks of the previous stage may have left sanitizer marks here.
    ZX_UNPOISON(HeapStorage, kStorageSize);
    std::memset(HeapStorage, 0xFF, kGameHeapSize);

    auto* first = reinterpret_cast<HeapBlock*>(HeapStorage);
    HeapBlock* end = Terminator();
    first->freeNext = end;
    first->freePrev = nullptr;
    first->memoryNext = end;
    first->memoryPrev = nullptr;
    end->freeNext = nullptr;
    end->freePrev = first;
    end->memoryNext = nullptr;
    end->memoryPrev = first;
    FreeListHead = first;
}

void* AllocMemory(uint32_t size) {
    if (size == 0 || !HeapStorage || FreeListHead == Terminator()) return nullptr;
    // The sum is taken in 64 bits so that a size near 4 GB cannot wrap to a small one. Size 100
    // gives 100 + 32 + 31 = 163, cut to 160; with a guard it is 179, again cut to 160.
    uint64_t need = (uint64_t{size} + kGameHeapHeaderSize + kGameHeapGuardSize + kGameHeapAlignment - 1) &
                    ~uint64_t{kGameHeapAlignment - 1};

    HeapBlock* end = Terminator();
    for (HeapBlock* b = FreeListHead; b && b != end; b = b->freeNext) {
        uint64_t have = static_cast<uint64_t>(reinterpret_cast<unsigned char*>(b->memoryNext) -
                                              reinterpret_cast<unsigned char*>(b));
        if (have == need) {
            Unlink(b);
            WriteGuard(b, size);
            return Payload(b);
        }
        // Block lengths are multiples of 32, so the rest has room for at least a header. A rest of
        // exactly 32 bytes has no payload and serves nothing until a freed neighbour joins it.
        if (have > need) {
            auto* n = reinterpret_cast<HeapBlock*>(reinterpret_cast<unsigned char*>(b) + need);
            // Replace copies b's free links, so it must run before they are cleared below.
            Replace(b, n);
            n->memoryNext = b->memoryNext;
            n->memoryPrev = b;
            n->memoryNext->memoryPrev = n;
            b->memoryNext = n;
            b->freeNext = nullptr;
            b->freePrev = nullptr;
            WriteGuard(b, size);
            return Payload(b);
        }
    }
    return nullptr;
}

// Three elements of 5 bytes take 3 * 8 = 24 bytes. A product of 0 or beyond 32 bits gives null.
void* AllocMemoryZero(uint32_t count, uint32_t size) {
    uint64_t n = uint64_t{count} * ((uint64_t{size} + 3) & ~uint64_t{3});
    if (n > UINT32_MAX) return nullptr;
    void* p = AllocMemory(static_cast<uint32_t>(n));
    if (p) std::memset(p, 0, static_cast<size_t>(n));
    return p;
}

void FreeMemory(void* p) {
    if (!p) return;
    auto* h = reinterpret_cast<HeapBlock*>(static_cast<unsigned char*>(p) - kGameHeapHeaderSize);
    if (const char* why = CheckUsedBlock(h)) {
        RejectFree(p, why);
        return;
    }
    if (!GuardIntact(h)) ReportGuardFault(h);
    HeapBlock* prev = h->memoryPrev;
    HeapBlock* next = h->memoryNext;
    bool prevFree = prev && IsFree(prev);
    bool nextFree = next != Terminator() && IsFree(next);

    // Both neighbours are free: prev keeps its place in the free list and swallows h and next, so
    // next has to leave the list.
    if (prevFree && nextFree) {
        prev->memoryNext = next->memoryNext;
        next->memoryNext->memoryPrev = prev;
        Unlink(next);
    } else if (prevFree) {
        // prev only grows. The neighbour links now skip h, so a second free of p fails
        // CheckUsedBlock.
        prev->memoryNext = next;
        next->memoryPrev = prev;
    } else if (nextFree) {
        // h takes over next's place in the list and its memory, and next's header becomes plain
        // payload of h.
        Replace(next, h);
        next->freeNext = nullptr;
        next->freePrev = nullptr;
        h->memoryNext = next->memoryNext;
        h->memoryNext->memoryPrev = h;
    } else {
        // No neighbour is free, so h goes to the front. The list holds at least the terminator, so
        // FreeListHead can be followed.
        h->freeNext = FreeListHead;
        h->freePrev = nullptr;
        FreeListHead->freePrev = h;
        FreeListHead = h;
    }
}

uint32_t GameHeapRejectedFrees() { return RejectedFrees; }

// The result includes rounding and guard bytes: a block of 100 requested bytes reports 128.
uint32_t GameHeapBlockCapacity(const void* p) {
    if (p == nullptr || !IsInGameHeap(p)) return 0;
    auto* bytes = static_cast<const unsigned char*>(p);
    if (bytes < HeapStorage + kGameHeapHeaderSize) return 0;
    auto* h = reinterpret_cast<const HeapBlock*>(bytes - kGameHeapHeaderSize);
    if (CheckUsedBlock(h) != nullptr) return 0;
    return static_cast<uint32_t>(reinterpret_cast<const unsigned char*>(h->memoryNext) - bytes);
}

bool IsInGameHeap(const void* p) {
    auto* bytes = static_cast<const unsigned char*>(p);
    return HeapStorage && bytes >= HeapStorage && bytes < HeapStorage + kStorageSize;
}
