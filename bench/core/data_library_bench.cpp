// Converting a model-data library of 50,000 records (25,000 nodes, 12,500
// models, 12,500 meshes) built by the cross-compiler. Target: under 50 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/bind/data_library.h"

namespace {

// Each model brings one mesh and two nodes, so the library holds 4 * 12,500 = 50,000 records. The
// points, indices and material are shared by all models and are not in that figure.
constexpr int kModels = 12500;

// Writes the C source of the library as text. Nodes come in pairs over one model: nodes[6] and
// nodes[7] both point at models[3], and nodes[6] has nodes[7] as its child. The typedefs set the
// layout of the compiled records, so a change to a field here changes the bytes that DataLibrary
// reads.
std::string source() {
    std::string c = R"(
typedef struct { float x, y, z; } V3;
typedef struct { unsigned diffuse, specular; float exponent; unsigned texture, attributes; } Mat;
typedef struct { unsigned short typeMat, count; short* polys; void* r0; void* r1; unsigned* colors; short* uvs; void* buf; } Mesh;
typedef struct { V3* points; V3* normals; unsigned vcount; Mesh* meshes; Mat* mats; unsigned short meshCount, matCount; V3 center; float radius; unsigned rt; } Mdl;
typedef struct Node { unsigned flags; void* model; V3 pos; int rot[3]; V3 scale; struct Node* child; struct Node* sibling; } Node;
V3 points[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
short quads[4] = {0, 1, 2, 3};
Mat mat = {0xFFFFFFFF, 0, 8, 0, 0};
)";
    const std::string n = std::to_string(kModels);
    c += "extern Node nodes[" + std::to_string(2 * kModels) + "];\n";
    c += "Mesh meshes[" + n + "] = {";
    for (int i = 0; i < kModels; ++i) c += "{0x4000, 1, quads, 0, 0, 0, 0, 0},";
    c += "};\nMdl models[" + n + "] = {";
    for (int i = 0; i < kModels; ++i) c += "{points, points, 4, &meshes[" + std::to_string(i) + "], &mat, 1, 1, {0, 0, 0}, 1, 0},";
    c += "};\nNode nodes[" + std::to_string(2 * kModels) + "] = {";
    for (int i = 0; i < 2 * kModels; ++i) {
        c += "{0, &models[" + std::to_string(i / 2) + "], {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, " +
             (i % 2 == 0 ? "&nodes[" + std::to_string(i + 1) + "]" : std::string("0")) + ", 0},";
    }
    // The exported table names the even nodes alone; an odd node can be reached only through its
    // parent's child pointer. Element 3 is &nodes[6].
    c += "};\n__declspec(dllexport) Node* ___BENCH_OBJECTS[" + n + "] = {";
    for (int i = 0; i < kModels; ++i) c += "&nodes[" + std::to_string(2 * i) + "],";
    return c + "};\n";
}

// Compiles and loads the library on the first call and keeps it for later ones. A failed compile
// or load aborts the run, as there is nothing to measure without the image.
const host::os::PeImage& benchImage() {
    static const host::os::PeImage image = [] {
        const auto folder = std::filesystem::temp_directory_path() / "zx_data_library_bench";
        std::filesystem::create_directories(folder);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the compiler opens the file.
        std::ofstream(folder / "bench.c") << source();
        const std::string command = "i686-w64-mingw32-gcc -shared -s -O0 -o '" + (folder / "bench.dll").string() +
                                    "' '" + (folder / "bench.c").string() + "'";
        if (std::system(command.c_str()) != 0) std::abort();
        std::string error;
        auto read = host::os::PeImage::load((folder / "bench.dll").string(), std::nullopt, error);
        if (!read) std::abort();
        std::filesystem::remove_all(folder);
        return *read;
    }();
    return image;
}

// Times the element() calls alone. Each iteration takes a new DataLibrary, so no conversion is
// carried over from the last one, and building and freeing it happen with the timer paused.
void ConvertLibrary(benchmark::State& state) {
    const host::os::PeImage& image = benchImage();
    size_t records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto lib = std::make_unique<DataLibrary>(image, "bench.dll");
        state.ResumeTiming();
        std::string error;
        for (uint32_t k = 0; k < kModels; ++k) {
            if (lib->element("___BENCH_OBJECTS", k, error) == nullptr) state.SkipWithError(error.c_str());
        }
        // The count has to be read before reset() destroys the library.
        records = lib->recordCount();
        state.PauseTiming();
        lib.reset();
        state.ResumeTiming();
    }
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(ConvertLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
