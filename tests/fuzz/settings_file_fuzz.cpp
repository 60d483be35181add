// Fuzz target: the settings file (zibexDX.ini), read as start-up reads it
// (every setting, the pad configuration it names and that configuration's
// button map), then written as the pad configuration screen writes it and
// read back. Each run gives its file a folder of its own through TMPDIR. No input may lead a reader past the file or a buffer, and a
// value written is the value read back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/settings.h"
#include "host/os/profile.h"
#include "platform/kv/controller_ports.h"

namespace {

std::string FilePath() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/zx-settings-fuzz-" +
           std::to_string(getpid()) + ".ini";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = FilePath();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    const GameSettings read = ReadSettingsFile(path.c_str());
    volatile int32_t sink = read.frameRate;
    (void)sink;
    // The pad configuration screen's save: the user's map and its name. It
    // writes the file a dozen times over, so only for inputs whose first
    // byte is odd: the rest go to the readers.
    if (size > 0 && (data[0] & 1) != 0 && kvWriteButtonMap(path.c_str(), kSettingsSection)) {
        char name[64] = {};
        GetPrivateProfileStringA(kSettingsSection, "padconfig", "", name, sizeof name, path.c_str());
        if (std::string(name) != "pad_user") {
            std::fprintf(stderr, "the saved pad configuration reads back as \"%s\"\n", name);
            std::abort();
        }
        // Read back, the map is the one saved (a slot the save could not
        // name, a button past 31, reads back unset).
        int16_t saved[kButtonSlotCount];
        for (int i = 0; i < kButtonSlotCount; ++i) {
            saved[i] = ButtonRemapTable[i] >= 0 && ButtonRemapTable[i] <= 31 ? ButtonRemapTable[i] : -1;
        }
        kvReadButtonMap(path.c_str(), name);
        for (int i = 0; i < kButtonSlotCount; ++i) {
            if (saved[i] >= 0 && ButtonRemapTable[i] != saved[i]) {
                std::fprintf(stderr, "slot %d saved on button %d reads back on %d\n", i, saved[i], ButtonRemapTable[i]);
                std::abort();
            }
        }
    }
    if (WritePrivateProfileStringA(kSettingsSection, "framerate", "2", path.c_str()) &&
        GetPrivateProfileIntA(kSettingsSection, "framerate", 7, path.c_str()) != 2) {
        std::fprintf(stderr, "framerate written as 2 reads back otherwise\n");
        std::abort();
    }
    std::remove(path.c_str());
    return 0;
}
