// Fuzz target: the robots' model files as their fights take them: the
// file written into the data folder, the fight's module set up, the file
// loaded (relocated, read, every table entry the fight names looked up, the
// models copied to the fight's heap and their device buffers prepared),
// then each action of the fight's table drawn at its first and middle
// frame, and the file released with the stage's files. The first byte picks
// the robot (even ZERO, odd Q701R), the rest is the file. Each run works in
// a folder of its own under TMPDIR. No input may lead the loader, the copy
// pass or a drawer past the file or a record.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "bosses/robots/model_files/zero_model_file.h"
#include "bosses/robots/q701r/q701r.h"
#include "core/load/files.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/object_walk.h"
#include "platform/kv/polygon_buffers.h"

namespace {

struct Robot {
    const char* file;
    void (*setUp)();
    bool (*load)();
    std::span<const Action> actions;
};

const Robot kRobots[2] = {
    {"SYSTEM/zmech_GC.nb", InstallZeroFightHooks, LoadZeroModelFile, ZeroActionTable},
    {"SYSTEM/q701r_GC.nb", Q701RModulePrologue, LoadQ701rModelFile, Q701RActionTable},
};

// A working folder of this process's own, with its data folder.
bool EnterFolder() {
    const char* dir = std::getenv("TMPDIR");
    const std::string path =
        std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/zx-robot-fuzz-" + std::to_string(getpid());
    mkdir(path.c_str(), 0755);
    if (chdir(path.c_str()) != 0) return false;
    mkdir("SYSTEM", 0755);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static host::gfx::RecordingDevice device;
    static Matrix stack[32];
    static const bool ready = [] {
        device.setCopyDrawData(false);
        kvSetDevice(&device);
        kvDevCreatePolyBuffers(nullptr, 4096);
        kvInitMatrixStack(stack, 32, 0);
        if (!kvHeapExists()) kvCreateHeap();
        return EnterFolder();
    }();
    if (!ready || size < 1) return 0;
    const Robot& robot = kRobots[data[0] & 1];
    FILE* f = std::fopen(robot.file, "wb");
    if (f == nullptr) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    robot.setUp();
    if (robot.load()) {
        for (const Action& action : robot.actions) {
            const float middle = action.motion != nullptr ? static_cast<float>(action.motion->frameCount) / 2 : 0.0f;
            for (float frame : {0.0f, middle}) kvDrawAction(&action, frame);
        }
    }
    ReleaseStageFiles(0);
    std::remove(robot.file);
    device.clearCalls();
    return 0;
}
