#pragma once
// Words the device set-up reads; kvInit copies them from the settings record.
#include <cstdint>

struct KvDeviceSetup {
    uint32_t windowed = 1;
    uint32_t backBufferWidth = 640;
    uint32_t backBufferHeight = 480;
};

extern KvDeviceSetup kvDeviceSetup;
