// Fuzz target: the garden's save file as the garden reads it: checked, and
// when its check holds, read into the image, brought back into range and
// its shop block and item lists taken up. The fuzzer's bytes are the file;
// one not of an image's size is a damaged file the game never reads past,
// so the input is cut or padded to one image. The check is then also made
// to hold over the same bytes, so every byte of the file reaches the reader
// and the clamp: after it, every item in a list is of a known kind (or
// free) and lies at a place that is a number.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "garden/core/save_file.h"

namespace {

constexpr size_t kCheckArea = kMopiSaveFileSize - 8; // the file's last eight bytes

// Stores the file's check over its bytes as the game's writer does.
void MakeCheckHold(std::array<uint8_t, kMopiSaveFileSize>& bytes) {
    uint8_t* area = bytes.data() + kCheckArea;
    for (int i : kCheckValueBytes) area[i] = 0;
    area[kCheckLateFiller] = 0;
    const uint32_t value = AL_CalcCrc(bytes.data(), bytes.size(), kGardenCrcInitial, kGardenCrcFinal);
    for (int i = 0; i < 4; ++i) area[kCheckValueBytes[i]] = static_cast<uint8_t>(value >> (8 * i));
}

void ReadAndCheck(const std::array<uint8_t, kMopiSaveFileSize>& bytes) {
    MopiSaveFile& image = *AL_GetSaveBuffer();
    AL_ReadImageBytes(bytes, image);
    AL_ClampLoadedImage(image);
    AL_LoadShopBlock();
    if (image.shopStockCount < 0 || image.shopStockCount > kShopStockSize) abort();
    for (int32_t kind : {kWorldAnimal, kWorldFruit, kWorldHat}) {
        int32_t n = 0;
        const SavedItemEntry* list = AL_GetItemList(kind, &n);
        for (int32_t i = 0; i < n; ++i) {
            if (list[i].kind >= 0 && !(std::isfinite(list[i].x) && std::isfinite(list[i].y) &&
                                       std::isfinite(list[i].z))) {
                abort();
            }
        }
        AL_CountSavedItems(kind);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::array<uint8_t, kMopiSaveFileSize> bytes;
    bytes.fill(0);
    std::memcpy(bytes.data(), data, size < bytes.size() ? size : bytes.size());
    if (AL_VerifySaveBytes(bytes)) ReadAndCheck(bytes);
    MakeCheckHold(bytes);
    if (!AL_VerifySaveBytes(bytes)) abort(); // the check the writer stores must hold
    ReadAndCheck(bytes);
    return 0;
}
