#include "core/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "tests/core/game_heap_probe.h"

namespace {

class GameHeapTest : public ::testing::Test {
protected:
    void SetUp() override { InitGameHeap(); }
    void TearDown() override { InitGameHeap(); }
};

TEST_F(GameHeapTest, WholeHeapIsOneExactFit) {
    EXPECT_EQ(AllocMemory(kWholeGameHeap + 1), nullptr);
    void* all = AllocMemory(kWholeGameHeap);
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(IsInGameHeap(all));
    EXPECT_EQ(AllocMemory(1), nullptr);
    EXPECT_EQ(AllocMemoryZero(1, 1), nullptr);
    // Its memory neighbour is the terminator: freeing must not merge with it.
    FreeMemory(all);
    EXPECT_EQ(AllocMemory(kWholeGameHeap), all);
}

TEST_F(GameHeapTest, SizesRoundToHeaderPlus32ByteSteps) {
    // Blocks taken without and with the 16-byte guard of test builds.
    struct Case { uint32_t size, plain, guarded; };
    for (Case k : {Case{1, 64, 64}, Case{16, 64, 64}, Case{17, 64, 96}, Case{31, 64, 96}, Case{32, 64, 96},
                   Case{33, 96, 96}, Case{64, 96, 128}, Case{65, 128, 128}, Case{1000, 1056, 1056}}) {
        struct { uint32_t size, taken; } c = {k.size, GameHeapGuardSize() == 0 ? k.plain : k.guarded};
        InitGameHeap();
        auto* a = static_cast<unsigned char*>(AllocMemory(c.size));
        auto* b = static_cast<unsigned char*>(AllocMemory(1));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(static_cast<uint32_t>(b - a), c.taken) << "size " << c.size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 32, 0u);
        EXPECT_EQ(HeapBlockBytes(c.size), c.taken);
    }
    EXPECT_EQ(AllocMemory(0), nullptr);
}

TEST_F(GameHeapTest, FreeingInEveryOrderCoalesces) {
    const std::array<uint32_t, 3> sizes = {100, 2000, 40};
    const uint32_t spanned = HeapBlockBytes(sizes[0]) + HeapBlockBytes(sizes[1]) + HeapBlockBytes(sizes[2]);
    std::array<int, 3> order = {0, 1, 2};
    do {
        InitGameHeap();
        std::array<void*, 3> blocks{};
        for (int i = 0; i < 3; ++i) blocks[i] = AllocMemory(sizes[i]);
        // A fourth block takes the rest, so only A, B and C can be merged.
        void* rest = AllocMemory(kWholeGameHeap - spanned);
        ASSERT_NE(rest, nullptr);
        ASSERT_EQ(AllocMemory(1), nullptr);

        for (int i : order) FreeMemory(blocks[i]);
        void* merged = AllocMemory(LargestRequestIn(spanned));
        EXPECT_EQ(merged, blocks[0]) << order[0] << order[1] << order[2];
        EXPECT_EQ(AllocMemory(1), nullptr);

        FreeMemory(merged);
        FreeMemory(rest);
        EXPECT_TRUE(WholeGameHeapFree());
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(GameHeapTest, FirstFitTakesTheFirstLargeEnoughFreeBlock) {
    void* a = AllocMemory(100);
    void* guard1 = AllocMemory(1);
    void* b = AllocMemory(500);
    void* guard2 = AllocMemory(1);
    ASSERT_TRUE(a && guard1 && b && guard2);
    FreeMemory(b);  // front of the free list
    FreeMemory(a);  // now in front of b
    EXPECT_EQ(AllocMemory(200), b);  // a is too small
    EXPECT_EQ(AllocMemory(50), a);
}

TEST_F(GameHeapTest, AllocMemoryZeroClearsCountTimesRoundedSize) {
    auto* p = static_cast<unsigned char*>(AllocMemoryZero(3, 5));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(p[i], 0) << i;
    // The rest of the block is untouched heap fill, or the guard in test builds.
    if (GameHeapGuardSize() == 0) EXPECT_EQ(p[24], 0xFF);
    else EXPECT_NE(p[24], 0);
    EXPECT_EQ(AllocMemoryZero(0x10000, 0x10000), nullptr);
}

TEST_F(GameHeapTest, RebuildForgetsBlocksAndRefills) {
    auto* p = static_cast<unsigned char*>(AllocMemory(256));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(p[i], 0xFF);
    std::memset(p, 0x12, 256);
    AllocMemory(kWholeGameHeap / 2);
    InitGameHeap();
    auto* q = static_cast<unsigned char*>(AllocMemory(256));
    EXPECT_EQ(q, p);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(q[i], 0xFF);
    EXPECT_FALSE(WholeGameHeapFree());  // q is still held
    FreeMemory(q);
    EXPECT_TRUE(WholeGameHeapFree());
}

TEST_F(GameHeapTest, BadFreesAreRefusedAndLeaveTheHeapIntact) {
    void* a = AllocMemory(64);
    void* b = AllocMemory(64);
    void* c = AllocMemory(64);
    void* d = AllocMemory(64);
    int onStack = 0;
    uint32_t before = GameHeapRejectedFrees();

    FreeMemory(a);
    FreeMemory(c);   // c heads the free list, a follows it
    FreeMemory(a);   // a free block inside the list
    FreeMemory(c);   // the free-list head
    FreeMemory(&onStack);
    FreeMemory(static_cast<unsigned char*>(b) + 32);  // inside a used block
    EXPECT_EQ(GameHeapRejectedFrees() - before, 4u);

    FreeMemory(b);
    FreeMemory(d);
    FreeMemory(nullptr);
    EXPECT_EQ(GameHeapRejectedFrees() - before, 4u);
    EXPECT_TRUE(WholeGameHeapFree());
}

TEST_F(GameHeapTest, MixedTrafficKeepsContentsAndEndsAsOneBlock) {
    struct Live { unsigned char* p; uint32_t size; unsigned char fill; };
    std::vector<Live> live;
    uint32_t seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int step = 0; step < 4000; ++step) {
        if (live.empty() || next() % 3 != 0) {
            uint32_t size = 1 + next() % 5000;
            auto* p = static_cast<unsigned char*>(AllocMemory(size));
            ASSERT_NE(p, nullptr);
            auto fill = static_cast<unsigned char>(step);
            std::memset(p, fill, size);
            live.push_back({p, size, fill});
        } else {
            size_t i = next() % live.size();
            Live l = live[i];
            for (uint32_t k = 0; k < l.size; ++k) ASSERT_EQ(l.p[k], l.fill);
            FreeMemory(l.p);
            live.erase(live.begin() + static_cast<long>(i));
        }
    }
    for (const Live& l : live) {
        for (uint32_t k = 0; k < l.size; ++k) ASSERT_EQ(l.p[k], l.fill);
        FreeMemory(l.p);
    }
    EXPECT_TRUE(WholeGameHeapFree());
}

// Guard faults go to a recorder instead of aborting the test run.
std::vector<const void*> DamagedBlocks;
void RecordDamage(const void* block) { DamagedBlocks.push_back(block); }

class GameHeapGuardTest : public GameHeapTest {
protected:
    void SetUp() override {
        if (GameHeapGuardSize() == 0) GTEST_SKIP() << "built without heap guards";
        GameHeapTest::SetUp();
        DamagedBlocks.clear();
        SetGameHeapGuardHandler(RecordDamage);
    }
    void TearDown() override {
        // The damaged blocks of a case are forgotten with the heap.
        InitGameHeap();
        SetGameHeapGuardHandler(nullptr);
        DamagedBlocks.clear();
    }
};

TEST_F(GameHeapGuardTest, AWritePastABlockIsCaughtOnFreeAndByTheWalk) {
    // Requests that fill their 32-byte step exactly and ones that leave slack:
    // a write one byte past the request is caught in both.
    for (uint32_t size : {1u, 16u, 24u, 64u, 100u, 4096u}) {
        InitGameHeap();
        DamagedBlocks.clear();
        auto* a = static_cast<unsigned char*>(AllocMemory(size));
        auto* b = static_cast<unsigned char*>(AllocMemory(size));
        ASSERT_TRUE(a && b);
        std::memset(a, 0x5A, size);  // the whole request is the caller's
        EXPECT_EQ(CheckGameHeap(), 0u) << size;
        a[size] = 0x5A;
        uint32_t faultsBefore = GameHeapGuardFaults();
        EXPECT_EQ(CheckGameHeap(), 1u) << size;
        FreeMemory(b);  // an intact neighbour frees quietly
        FreeMemory(a);
        EXPECT_EQ(GameHeapGuardFaults() - faultsBefore, 2u) << size;
        ASSERT_EQ(DamagedBlocks.size(), 2u) << size;
        EXPECT_EQ(DamagedBlocks[0], a);
        EXPECT_EQ(DamagedBlocks[1], a);
    }
}

TEST_F(GameHeapGuardTest, AFarWriteIntoTheGuardIsCaughtBeforeItReachesTheNextHeader) {
    // A 64-byte block written at byte 78, as a record of another size would be.
    auto* a = static_cast<unsigned char*>(AllocMemoryZero(1, 64));
    void* b = AllocMemory(64);
    ASSERT_TRUE(a && b);
    ASSERT_LT(a + 78, static_cast<unsigned char*>(b) - kGameHeapHeaderSize);
    a[78] = 1;
    FreeMemory(a);
    ASSERT_EQ(DamagedBlocks.size(), 1u);
    EXPECT_EQ(DamagedBlocks[0], a);
    uint32_t refused = GameHeapRejectedFrees();
    FreeMemory(b);
    EXPECT_EQ(GameHeapRejectedFrees(), refused);
    EXPECT_TRUE(WholeGameHeapFree());
}

TEST_F(GameHeapGuardTest, ARebuildWalksTheHeapFirst) {
    auto* a = static_cast<unsigned char*>(AllocMemory(40));
    ASSERT_NE(a, nullptr);
    a[41] = 0;
    InitGameHeap();
    ASSERT_EQ(DamagedBlocks.size(), 1u);
    EXPECT_EQ(DamagedBlocks[0], a);
    // Free blocks and the heap fill are not guards.
    DamagedBlocks.clear();
    void* c = AllocMemory(500);
    FreeMemory(c);
    EXPECT_EQ(CheckGameHeap(), 0u);
    EXPECT_TRUE(DamagedBlocks.empty());
}

using GameHeapGuardDeathTest = GameHeapGuardTest;

TEST_F(GameHeapGuardDeathTest, WithoutAHandlerADamagedGuardStopsTheProgram) {
    SetGameHeapGuardHandler(nullptr);
    auto* a = static_cast<unsigned char*>(AllocMemory(32));
    ASSERT_NE(a, nullptr);
    a[32] = 7;
    EXPECT_DEATH(FreeMemory(a), "guard after block");
    SetGameHeapGuardHandler(RecordDamage);  // the rebuild in TearDown finds it again
}

}  // namespace
