#pragma once
// AddressSanitizer hooks for code that switches stacks by hand or reuses
// stack memory as heap memory. Empty in builds without the sanitizer.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define ZX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZX_ASAN 1
#endif
#endif

#if defined(ZX_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#define ZX_UNPOISON(addr, size) __asan_unpoison_memory_region((addr), (size))
#else
#define ZX_UNPOISON(addr, size) ((void)(addr), (void)(size))
#endif
