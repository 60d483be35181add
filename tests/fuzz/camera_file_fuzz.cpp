// Camera files are outside data: the reader must refuse anything whose
// count, mode or adjust numbers do not fit, and never read past the image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "player/camera/camera.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> copy(data, data + size); // exact bounds for the sanitizer
    CameraFile file{};
    if (ReadCameraFile(copy.data(), static_cast<uint32_t>(copy.size()), &file)) {
        for (uint32_t i = 0; i < file.count; ++i) {
            const CameraZoneEntry& e = file.entries[i];
            if (e.mode < 0 || e.mode >= kCameraModeCount || e.adjust < 0 || e.adjust >= kCameraAdjustCount) abort();
            if (CameraModeTable[e.mode].func == nullptr || CameraAdjustTable[e.adjust].func == nullptr) abort();
        }
    }
    FreeCameraFile(&file);
    return 0;
}
