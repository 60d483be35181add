#pragma once
// COM start and end for the thread. Nothing on this host needs the object
// runtime; the count only tells whether start and end were paired.
#include <cstdint>

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;

HRESULT CoInitialize(void* reserved);
void CoUninitialize();

namespace host::os {
int comInitCount();
}
