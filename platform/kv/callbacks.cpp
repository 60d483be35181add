/*
 * Holds plain function pointers in fixed tables and calls them in index order. The first frame
 * list is packed behind a count and accepts duplicates. The second frame table and the exit table
 * mark a free slot with null, so their entries stay where they were put. The tables are file-level
 * state without locking, and a registration that finds no room is dropped; the exit table alone
 * reports this.
 */
#include "platform/kv/callbacks.h"

#include "platform/kv/device.h"

namespace {

constexpr int kFrameListSize = 32;
constexpr int kFrameTable2Size = 16;
constexpr int kExitTableSize = 32;

KvCallback frameList[kFrameListSize];
int32_t frameListCount = 0;
KvCallback frameEndHook = nullptr;
KvCallback frameTable2[kFrameTable2Size];
KvCallback exitTable[kExitTableSize];

} // namespace

void kvRegisterFrameCallback(KvCallback fn) {
    // Room for 32; the library itself registers at most six.
    if (frameListCount >= kFrameListSize) return;
    frameList[frameListCount++] = fn;
}

void kvUnregisterFrameCallback(KvCallback fn) {
    for (int32_t i = 0; i < frameListCount; ++i) {
        if (frameList[i] == fn) {
            // Fills the gap with the last entry, so order is not kept: removing A from A, B, C
            // leaves C, B. One registration goes per call.
            frameList[i] = frameList[frameListCount - 1];
            frameList[--frameListCount] = nullptr;
            return;
        }
    }
}

void kvClearFrameCallbacks() {
    for (KvCallback& slot : frameList) slot = nullptr;
    frameListCount = 0;
}

KvCallback kvSetFrameEndHook(KvCallback fn) {
    frameEndHook = fn;
    return fn;
}

void kvRunFrameCallbackList() {
    // The count is read again each round, so a callback registered during the run is still called
    // in it.
    for (int32_t i = 0; i < frameListCount; ++i) {
        if (frameList[i] != nullptr) frameList[i]();
    }
    if (frameEndHook != nullptr) frameEndHook();
}

// A null function changes nothing: it matches a free slot in the first loop, and a full table has
// none to fill.
void kvRegisterFrameCallback2(KvCallback fn) {
    for (KvCallback slot : frameTable2) {
        if (slot == fn) return;
    }
    for (KvCallback& slot : frameTable2) {
        if (slot == nullptr) {
            slot = fn;
            return;
        }
    }
}

void kvUnregisterFrameCallback2(KvCallback fn) {
    for (KvCallback& slot : frameTable2) {
        if (slot == fn) slot = nullptr;
    }
}

void kvClearFrameCallbacks2() {
    for (KvCallback& slot : frameTable2) slot = nullptr;
}

void kvRunFrameCallbackList2() {
    for (KvCallback slot : frameTable2) {
        if (slot != nullptr) slot();
    }
}

void kvNullCallback() {}

void kvRegisterIdleCallback() { kvRegisterFrameCallback(kvNullCallback); }
void kvUnregisterIdleCallback() { kvUnregisterFrameCallback(kvNullCallback); }

void kvRunFrameCallbacks() { kvDevRunFrameCallbacks(); }

int32_t kvFrameCallbackCount() { return frameListCount; }

void kvClearExitCallbacks() {
    for (KvCallback& slot : exitTable) slot = nullptr;
}

int32_t kvRegisterExitCallback(KvCallback fn) {
    for (KvCallback& slot : exitTable) {
        if (slot == nullptr) {
            slot = fn;
            return 1;
        }
    }
    return 0;
}

int32_t kvAddExitCallback(KvCallback fn) { return kvRegisterExitCallback(fn); }

void kvRunExitCallbacks() {
    for (KvCallback slot : exitTable) {
        if (slot != nullptr) slot();
    }
}

int32_t ReturnZero() { return 0; }
