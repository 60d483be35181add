#pragma once
// The library's callback tables: the first per-frame list (packed, 32
// slots) with its frame-end hook, the second per-frame table (16 slots, no
// duplicates), and the 32 exit callbacks.
#include <cstdint>

using KvCallback = void (*)();

// The library's shared empty callback: fills unused slots of its fixed
// callback tables and stands as the idle callback.
void kvNullCallback();

void kvRegisterFrameCallback(KvCallback fn);
void kvUnregisterFrameCallback(KvCallback fn);
void kvClearFrameCallbacks();
KvCallback kvSetFrameEndHook(KvCallback fn);
void kvRunFrameCallbackList();
// The second table: a function it already holds is not added again, so the
// message pump and the file reads can be registered from anywhere.
void kvRegisterFrameCallback2(KvCallback fn);
void kvUnregisterFrameCallback2(KvCallback fn);
void kvClearFrameCallbacks2();
void kvRunFrameCallbackList2();
void kvRegisterIdleCallback();
void kvUnregisterIdleCallback();
// The first list with the frame-end hook, then the second table.
void kvRunFrameCallbacks();
int32_t kvFrameCallbackCount();

// Exit callbacks: 32 slots, run in slot order by kvExit.
void kvClearExitCallbacks();
int32_t kvRegisterExitCallback(KvCallback fn); // 1 stored, 0 table full
int32_t kvAddExitCallback(KvCallback fn);
void kvRunExitCallbacks();

// Always 0: the getter that stands for an absent motion key kind, and the
// game's edit-mode query.
int32_t ReturnZero();
