#pragma once
// Questions about a block of the game heap that only a few callers ask
// (core/heap.cpp).
#include <cstdint>

// The bytes a used block of the heap holds from p on (at least what was
// asked for); 0 when p is not the start of a used block. Lets a caller that
// reads a record of one size out of a block of unknown kind refuse a short
// one.
uint32_t GameHeapBlockCapacity(const void* p);
