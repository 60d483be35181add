/*
 * Checks the services around the frame loop: callback tables, heap, display mode, control flags,
 * names, file system start and texture descriptors. Nearly all of it works on global state, so the
 * fixture empties the callback tables and the hook before and after each test and destroys the
 * heap at the end. The callbacks add one letter each to a shared string, so a single comparison
 * shows which ran, how often and in what order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/task.h"
#include "host/os/registry.h"
#include "host/window/window.h"
#include "platform/kv/device_setup.h"
#include "platform/kv/display.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/callbacks.h"
#include "platform/kv/registry.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/texture_formats.h"
#include "platform/kv/timer.h"
#include "platform/kv/window.h"
#include "platform/kv/system.h"

namespace {

std::string calls;
void callA() { calls += 'A'; }
void callB() { calls += 'B'; }
void callC() { calls += 'C'; }
void hook() { calls += 'H'; }

struct SystemTest : ::testing::Test {
    void SetUp() override {
        calls.clear();
        kvClearFrameCallbacks();
        kvClearFrameCallbacks2();
        kvClearExitCallbacks();
        kvSetFrameEndHook(nullptr);
    }
    void TearDown() override {
        kvClearFrameCallbacks();
        kvClearFrameCallbacks2();
        kvClearExitCallbacks();
        kvSetFrameEndHook(nullptr);
        kvDestroyHeap();
    }
};

} // namespace

TEST_F(SystemTest, FirstListIsPackedAndRunsBeforeTheHookAndTheSecondTable) {
    kvRegisterFrameCallback(callA);
    kvRegisterFrameCallback(callB);
    kvRegisterFrameCallback(callA);
    kvRegisterFrameCallback(callC);
    kvSetFrameEndHook(hook);
    kvRegisterFrameCallback2(callC);
    kvRegisterFrameCallback2(callB);
    kvRegisterFrameCallback2(callC); // already there: ignored

    kvRunFrameCallbacks();
    // ABAC comes from the first list, which keeps duplicates, H from the hook, and CB from the
    // second table, which holds a function once.
    EXPECT_EQ(calls, "ABACHCB");

    // One copy goes; the last entry moves into its slot.
    calls.clear();
    kvUnregisterFrameCallback(callA);
    kvRunFrameCallbackList();
    // Slots A B A C lose their first A, and C moves from the end into slot 0. Removal therefore
    // changes the order in which the rest run.
    EXPECT_EQ(calls, "CBAH");
    EXPECT_EQ(kvFrameCallbackCount(), 3);

    kvUnregisterFrameCallback(callA);
    kvUnregisterFrameCallback(callB);
    kvUnregisterFrameCallback(callB); // absent: nothing changes
    kvUnregisterFrameCallback(callC);
    calls.clear();
    kvRunFrameCallbackList();
    EXPECT_EQ(calls, "H"); // an empty list runs only the hook

    // Still registered here, although callC was removed from the first list: the two tables are
    // independent.
    kvUnregisterFrameCallback2(callC);
    calls.clear();
    kvRunFrameCallbackList2();
    EXPECT_EQ(calls, "B");
}

TEST_F(SystemTest, TablesDropRegistrationsWhenFull) {
    for (int i = 0; i < 40; ++i) kvRegisterFrameCallback(callA);
    // The list has 32 slots; the last eight registrations are dropped without a report.
    EXPECT_EQ(kvFrameCallbackCount(), 32);
    kvRunFrameCallbackList();
    EXPECT_EQ(calls, std::string(32, 'A'));

    // The second table holds 16 different functions; with two candidates
    // only two slots fill.
    kvRegisterFrameCallback2(callA);
    kvRegisterFrameCallback2(callB);
    calls.clear();
    kvRunFrameCallbackList2();
    EXPECT_EQ(calls, "AB");
}

TEST_F(SystemTest, ExitTableRefusesThe33rdAndRunsInSlotOrder) {
    std::vector<int> order;
    // Only a lambda without captures converts to a plain function pointer, so the callbacks reach
    // the local vector through a static pointer.
    static std::vector<int>* sink = nullptr;
    sink = &order;
    // 32 distinct callbacks that record their slot.
    static const KvCallback slots[32] = {
#define ZX_SLOT(n) [] { sink->push_back(n); }
        ZX_SLOT(0),  ZX_SLOT(1),  ZX_SLOT(2),  ZX_SLOT(3),  ZX_SLOT(4),  ZX_SLOT(5),  ZX_SLOT(6),  ZX_SLOT(7),
        ZX_SLOT(8),  ZX_SLOT(9),  ZX_SLOT(10), ZX_SLOT(11), ZX_SLOT(12), ZX_SLOT(13), ZX_SLOT(14), ZX_SLOT(15),
        ZX_SLOT(16), ZX_SLOT(17), ZX_SLOT(18), ZX_SLOT(19), ZX_SLOT(20), ZX_SLOT(21), ZX_SLOT(22), ZX_SLOT(23),
        ZX_SLOT(24), ZX_SLOT(25), ZX_SLOT(26), ZX_SLOT(27), ZX_SLOT(28), ZX_SLOT(29), ZX_SLOT(30), ZX_SLOT(31),
#undef ZX_SLOT
    };
    for (KvCallback fn : slots) EXPECT_EQ(kvAddExitCallback(fn), 1);
    // Both registration functions fill the same table: 32 entries added through one leave no room
    // for the other, which reports 0.
    EXPECT_EQ(kvRegisterExitCallback(callA), 0);

    kvRunExitCallbacks();
    ASSERT_EQ(order.size(), 32u);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_EQ(calls, ""); // the refused one never runs

    kvClearExitCallbacks();
    EXPECT_EQ(kvRegisterExitCallback(callA), 1);
    order.clear();
    kvRunExitCallbacks();
    EXPECT_EQ(calls, "A");
    // Clearing removed the old entries as well as freeing their slots, so only the new callback
    // runs.
    EXPECT_TRUE(order.empty());
}

TEST_F(SystemTest, HeapIsCreatedOnDemandAndDestroyedWhole) {
    // Starts without a heap even if an earlier test left one, since the next check depends on its
    // absence.
    kvDestroyHeap();
    EXPECT_EQ(kvCalloc(4, 4), nullptr); // no heap yet
    // Unlike kvCalloc, kvMalloc creates the heap when there is none.
    auto* p = static_cast<uint8_t*>(kvMalloc(64));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(kvHeapExists());
    auto* z = static_cast<uint32_t*>(kvCalloc(8, 4));
    ASSERT_NE(z, nullptr);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(z[i], 0u);
    // 0x10000 x 0x10000 is 2 to the power of 32, which would wrap to 0 and pass as a tiny request.
    EXPECT_EQ(kvCalloc(0x10000, 0x10000), nullptr); // the product does not fit 32 bits
    kvFree(p);
    kvFree(nullptr);
    kvFree(p); // already freed: ignored
    kvDestroyHeap(); // frees z with the heap
    EXPECT_FALSE(kvHeapExists());

    kvSetVertexWorkSizes(-32, 0, 0x160000, 0, 0x38000);
    // The sizes count units of four bytes: 4 x (0x160000 + 0x38000) = 0x660000. The negative and
    // zero arguments add nothing.
    EXPECT_EQ(kvVertexWork.size, 4u * (0x160000 + 0x38000));
    EXPECT_NE(kvVertexWork.pointer, nullptr);
    kvFreeVertexWork();
    EXPECT_EQ(kvVertexWork.pointer, nullptr);
    EXPECT_EQ(kvVertexWork.size, 0u);
}

TEST_F(SystemTest, DisplayModeSetsTheScreenConstants) {
    // The pixel sizes must follow this back buffer, while the screen sizes follow the mode; 800 x
    // 600 matches none of the modes below, so the two cannot be confused.
    kvDeviceSetup.backBufferWidth = 800;
    kvDeviceSetup.backBufferHeight = 600;
    struct Case {
        uint32_t mode;
        float width, height;
    };
    for (const Case& c : {Case {0x31, 640, 480}, Case {0, 320, 240}, Case {0x10, 640, 240},
                          Case {0x10010, 1280, 480}, Case {0x10030, 1280, 480}}) {
        SCOPED_TRACE(c.mode);
        // Registered anew, with altered masks, for every mode, so each pass shows that setting the
        // mode resets both.
        kvRegisterFrameCallback(callA);
        kvSetAttrMasks(0, 5);
        kvSetDisplayMode(c.mode, 5, 2);
        EXPECT_EQ(kvDisplay.screenWidth, c.width);
        EXPECT_EQ(kvDisplay.screenHeight, c.height);
        EXPECT_EQ(kvDisplay.pixelWidth, 800.0f);
        EXPECT_EQ(kvDisplay.halfPixelHeight, 300.0f);
        EXPECT_EQ(kvFrameTimer.frameInterval, 2);
        EXPECT_EQ(kvFrameCallbackCount(), 0); // registrations before it are dropped
        // All ones for AND and zero for OR leave attributes unchanged.
        EXPECT_EQ(kvAttrAndMask, 0xFFFFFFFFu);
        EXPECT_EQ(kvAttrOrMask, 0u);
    }
    EXPECT_EQ(BackgroundQuad.corners[2].x, 800.0f);
    EXPECT_EQ(BackgroundQuad.corners[2].y, 600.0f);
    kvSetClearColor(1, 2, 3);
    EXPECT_EQ(BackgroundQuad.colors[0], 1u);
    EXPECT_EQ(BackgroundQuad.colors[1], 2u);
    EXPECT_EQ(BackgroundQuad.colors[2], 3u);
    // Three colours for four corners: the last one repeats the third.
    EXPECT_EQ(BackgroundQuad.colors[3], 3u);
    // The fixture does not restore the device set-up, so the test does.
    kvDeviceSetup = KvDeviceSetup {};
}

TEST_F(SystemTest, ControlFlagsComeFromTheProductKey) {
    const char* const names[4] = {"KESTROVAN", "ZibexiaDXPC", ".\\SYSTEM", "BUP\\"};
    kvSetRegistryNames(names);
    host::os::registryClear();
    // A leftover value shows that reading overwrites flags for which nothing is stored, instead of
    // skipping them.
    CtrlFlags[2] = 99;
    kvReadCtrlFlags();
    for (uint32_t word : CtrlFlags) EXPECT_EQ(word, 0u); // nothing stored: all zero
    EXPECT_EQ(kvTestCtrlFlag(0x10), 0);

    // The key is built from the first two names: Software, then the studio, then the product.
    host::os::registrySetDword("Software\\KESTROVAN\\ZibexiaDXPC", "CTRLFLAG0", 0x30);
    host::os::registrySetDword("Software\\KESTROVAN\\ZibexiaDXPC", "CTRLFLAG3", 7);
    // Same product under another studio: flag 1 must stay 0.
    host::os::registrySetDword("Software\\Other\\ZibexiaDXPC", "CTRLFLAG1", 5);
    // A value longer than a word would overrun the flag: it is refused.
    host::os::registrySetValue("Software\\KESTROVAN\\ZibexiaDXPC", "CTRLFLAG2", std::vector<uint8_t>(64, 0xAB));
    kvReadCtrlFlags();
    EXPECT_EQ(CtrlFlags[0], 0x30u);
    EXPECT_EQ(CtrlFlags[1], 0u);
    EXPECT_EQ(CtrlFlags[2], 0u);
    EXPECT_EQ(CtrlFlags[3], 7u);
    // 0x30 contains the bit 0x10, and the answer is 1, not the bit itself. It does not contain
    // 0x40.
    EXPECT_EQ(kvTestCtrlFlag(0x10), 1);
    EXPECT_EQ(kvTestCtrlFlag(0x40), 0);
    host::os::registryClear();
}

TEST_F(SystemTest, FileSystemSetUpRetries) {
    static std::vector<int32_t> results;
    static size_t next = 0;
    // Hands out the prepared results one by one, so next counts the tries. Both variables are
    // static because the lambda captures nothing.
    auto init = []() -> int32_t { return next < results.size() ? results[next++] : 0; };

    struct Case {
        std::vector<int32_t> results;
        int32_t expected;
        size_t tries;
    };
    // The third case holds eight failures and then a success. A ninth try would return 0, so the
    // expected -1 proves that the retries stop at eight.
    for (const Case& c : {Case {{0}, 0, 1}, Case {{-5, -23, 0}, 0, 3},
                          Case {{-1, -1, -1, -1, -1, -1, -1, -1, 0}, -1, 8}}) {
        results = c.results;
        next = 0;
        EXPECT_EQ(kvSetUpFileSystem(init), c.expected);
        EXPECT_EQ(next, c.tries);
    }
    hostShutdownWindows();
}

TEST_F(SystemTest, NamesAreCutToTheirBuffers) {
    const std::string longName(100, 'x');
    const char* const names[4] = {longName.c_str(), "ZibexiaDXPC", ".\\SYSTEM", nullptr};
    kvSetRegistryNames(names);
    // 63 characters and the terminator fill a buffer of 64; the other 37 are cut off.
    EXPECT_EQ(std::string(kvGetStudioName()), std::string(63, 'x'));
    EXPECT_STREQ(kvGetProductName(), "ZibexiaDXPC");
    EXPECT_STREQ(kvGetDataFolder(), ".\\SYSTEM");
    EXPECT_EQ(ReturnZero(), 0);
}

TEST_F(SystemTest, TextureDescriptorHoldsTheFormatInItsUpperHalf) {
    static const uint16_t pixels[4] = {};
    TextureDesc desc;
    kvMakeTextureDesc(&desc, pixels, 0x0301, 2, 2);
    // The descriptor refers to the caller's pixels by address, so they must outlive it.
    EXPECT_EQ(desc.pixels, pixels);
    // 0x0301 shifted up by 16 bits; the lower half stays zero.
    EXPECT_EQ(desc.formatWord, 0x03010000u);
    EXPECT_EQ(desc.width, 2u);
    EXPECT_EQ(desc.height, 2u);
}
