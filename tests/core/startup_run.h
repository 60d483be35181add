#pragma once
// Runs the whole program from start-up to shut-down in a scratch working
// folder: its own instance lock, no optical drives, headless graphics, and a
// frame limit that closes the window like a user would.
#include <string>

#include "core/flow/startup.h"
#include "host/env.h"
#include "host/os/instance_lock.h"
#include "host/os/drives.h"
#include "platform/kv/entry.h"
#include "support/test_temp_folder.h"

class StartupRun {
public:
    StartupRun() {
        QuitFlag = 0;
        WindowActiveFlag = 1;
        host::os::setInstanceLockFolder(folder.path().string());
        host::os::setMountTable((folder.path() / "mounts").string());
        host::env::setRecordingGraphicsForTest(true);
    }
    ~StartupRun() {
        host::env::setFrameLimitForTest(0);
        host::env::setRecordingGraphicsForTest(false);
        host::os::setMountTable("/proc/mounts");
        host::os::setInstanceLockFolder("");
    }
    StartupRun(const StartupRun&) = delete;
    StartupRun& operator=(const StartupRun&) = delete;

    // The settings file of the working folder, as the player would edit it.
    void writeSettings(const std::string& keys) { folder.write("zibexDX.ini", "[zibexDX]\r\n" + keys); }

    // Enters the folder and runs the program for the given frames; its exit code.
    int run(uint64_t frames) {
        folder.enter();
        host::env::setFrameLimitForTest(frames);
        return WinMain(nullptr, nullptr, "", SW_SHOWNORMAL);
    }

    TempFolder folder;
};
