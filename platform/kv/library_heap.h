#pragma once
// The library heap: a private heap for the library's own records and the
// game's long-lived data. Destroying it frees every block it handed out.
#include <cstdint>

void kvCreateHeap();
void* kvMalloc(uint32_t size);
void* kvCalloc(uint32_t count, uint32_t size); // null when no heap exists
void kvFree(void* p);
void kvDestroyHeap();
bool kvHeapExists();
