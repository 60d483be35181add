// Fuzz target: data-library images through the PE32 reader, at their own
// base and at another, and every element of every export through the
// record converter, in both model formats. Every input must convert or be refused cleanly.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/bind/data_library.h"
#include "host/os/pe_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exact-size copy so reads past the input are caught.
    std::vector<uint8_t> file(data, data + size);
    for (auto base : {std::optional<uint32_t>{}, std::optional<uint32_t>{0x10000000u}}) {
        std::string error;
        auto image = host::os::PeImage::read(file, "fuzz.dll", base, error);
        if (!image) {
            if (error.rfind("fuzz.dll: ", 0) != 0) __builtin_trap();
            continue;
        }
        // Every export must be findable by name and lie inside the image.
        for (const auto& e : image->exports()) {
            if (image->findExport(e.name) == nullptr || e.rva >= image->size()) __builtin_trap();
        }
        DataLibrary library(std::move(*image), "fuzz.dll");
        for (const auto& e : library.image().exports()) {
            // Export names are fuzzed too; a model-data ending picks the kind.
            for (uint32_t k = 0; k < 4; ++k) {
                for (ModelFormat format : {ModelFormat::Basic, ModelFormat::Chunk}) {
                    std::string why;
                    if (library.element(e.name, k, why, format) == nullptr && why.empty()) __builtin_trap();
                }
            }
        }
    }
    return 0;
}
