// Reading ZERO's model file as the kit writes it: relocating the 300 KB
// image and reading every tree, model and motion the fight's tables name,
// as the fight's load does each time level 23 starts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bosses/robots/model_files/nb_model_file.h"
#include "bosses/robots/model_files/zero_model_file.h"

namespace {

// The kit's writer makes the file once, in a folder of the bench's own.
const std::vector<uint8_t>& kitFile() {
    static const std::vector<uint8_t> bytes = [] {
        const auto folder = std::filesystem::temp_directory_path() / "zx_zero_model_file_bench";
        std::filesystem::create_directories(folder);
        const auto file = folder / "zmech_GC.nb";
        const std::string command = "python3 '" + std::string(ZX_SOURCE_DIR) + "/tools/datakit/bosszero.py' --write '" +
                                    file.string() + "'";
        if (std::system(command.c_str()) != 0) std::abort();
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> read{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::filesystem::remove_all(folder);
        if (read.empty() || read.size() > kZeroModelBufferSize) std::abort();
        return read;
    }();
    return bytes;
}

bool ReadTables(NbModelFile& file) {
    for (uint32_t offset : ZeroModelRootList)
        if (NbObjectAt(file, offset) == nullptr) return false;
    for (const ZeroRootTemplate& t : ZeroRootTemplates)
        if (NbModelAt(file, t.model) == nullptr || NbObjectAt(file, t.child) == nullptr) return false;
    for (const ZeroModelOffsets& a : ZeroModelOffsetTable)
        if (NbObjectAt(file, a.object) == nullptr || NbMotionAt(file, a.motion) == nullptr) return false;
    return true;
}

void ReadZeroModelFile(benchmark::State& state) {
    const std::vector<uint8_t>& kit = kitFile();
    std::vector<uint8_t> image(kZeroModelBufferSize);
    for (auto _ : state) {
        // Relocation rebases the image in place: each read starts from the file's bytes.
        std::copy(kit.begin(), kit.end(), image.begin());
        NbModelFile file;
        if (!OpenNbModelFile(file, image.data(), static_cast<uint32_t>(kit.size())) || !ReadTables(file)) {
            state.SkipWithError(("the kit's file was refused: " + file.error).c_str());
            break;
        }
        benchmark::DoNotOptimize(file.nodes.size());
        CloseNbModelFile(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kit.size()));
}
BENCHMARK(ReadZeroModelFile)->Unit(benchmark::kMillisecond);

} // namespace
