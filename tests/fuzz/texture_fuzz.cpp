// Fuzz target: texture packs and single texture images through the loader
// into a recording device. Every input must load or be refused cleanly.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/texture_formats.h"
#include "platform/kv/texture_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static host::gfx::RecordingDevice device;
    static std::vector<ManagedTexture> table(64);
    static bool ready = [] {
        kvSetDevice(&device);
        kvInitTextureManager(table.data(), static_cast<uint32_t>(table.size()));
        kvInitPaletteBanks();
        return true;
    }();
    (void)ready;
    // Exact-size copy so reads past the input are caught.
    std::vector<uint8_t> image(data, data + size);
    TexListEntry entries[16] = {};
    TexList list{entries, 16};
    kvParsePvmImage(image.data(), image.size(), &list);
    kvLoadPvrImage(image.data(), image.size(), kNoGlobalIndex);
    // Bind what loaded, as drawing would.
    for (auto& t : table) {
        if (t.referenceCount) {
            t.paletteBank = 0;
            kvBindTexture(&t);
        }
    }
    if (size >= 2 + 64) kvStoreTexturePalette(data[0] & 0x7F, 16, data[1] & 7, image.data() + 2);
    for (auto& t : table) {
        if (t.referenceCount) kvReleaseTextureImage(&t);
    }
    kvClearTextureStatus();
    device.clearCalls();
    return 0;
}
