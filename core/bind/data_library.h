#pragma once
// A model-data library read from its 32-bit DLL image: each typed export is
// an array of 32-bit pointers, and its elements are converted on demand into
// native records (object trees, basic and chunk models, meshes, materials,
// actions, motions, points, camera actions, texture lists, land tables).
// Records reached twice are converted once, so shared sub-trees stay shared;
// the converted records are writable and live as long as the library.
// The drawers trust what comes out: vertex indices lie inside their model,
// arrays with a count are there, trees end, and every motion holds key
// records for kMotionKeyRecords animated nodes (the data's, then empty ones),
// so it may drive any tree of up to that many nodes without the kNodeNoMotion
// flag.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/os/pe_image.h"
#include "platform/kv/chunk_model.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "core/bind/land_records.h"

constexpr uint32_t kMotionKeyRecords = 256;

// A camera motion with the camera record it starts from.
struct CameraAction {
    ViewRecord* camera;
    Motion* motion;
};

// What an export's elements point to, chosen by the export's name.
enum class DataRecordKind : uint8_t {
    ObjectTree,
    Model,
    Action,
    Motion,
    Materials,
    Points,
    CameraAction,
    Texlist,
    LandTable,
    UvPairs,
};

// One texture coordinate of a data export's coordinate arrays: two 16-bit
// values, as the water meshes scroll them.
struct UvPair {
    int16_t u, v;
};
static_assert(sizeof(UvPair) == 4);

// Name ending (or, for land tables, name start) → record kind; one row per
// kind.
struct DataExportKind {
    std::string_view pattern;
    bool prefix;
    DataRecordKind kind;
};

// The format of the models that an object tree, model or action export
// holds. Nothing in the 32-bit data tells the two apart (a chunk model is
// the first 24 bytes of what a basic one would be), so the reader says which
// it draws with: the basic drawers and the land code read basic models, the
// chunk drawers chunk models. Land tables always hold basic trees.
enum class ModelFormat : uint8_t { Basic, Chunk };
const DataExportKind* FindDataExportKind(std::string_view exportName);

class DataLibrary {
public:
    DataLibrary(host::os::PeImage image, std::string name);
    ~DataLibrary();
    DataLibrary(const DataLibrary&) = delete;
    DataLibrary& operator=(const DataLibrary&) = delete;

    // Reads the named library (Windows-style name); null with error set
    // when the file is missing or is not a sound PE32 image.
    static std::unique_ptr<DataLibrary> open(std::string_view fileName, std::string& error);

    const std::string& name() const { return name_; }
    const host::os::PeImage& image() const { return image_; }
    bool hasExport(std::string_view exportName) const;

    // Element k of the named export as a native record of the export's
    // kind. Null with error set (naming the library, the export and the
    // element) when the export is missing, the element lies outside the
    // export's array or is null, or a record it reaches is damaged.
    // Object trees, models and actions are read in the given model format;
    // the same element read in both formats gives two separate records.
    void* element(std::string_view exportName, uint32_t k, std::string& error,
                  ModelFormat format = ModelFormat::Basic);
    template <class T>
    T* element(std::string_view exportName, uint32_t k, std::string& error,
               ModelFormat format = ModelFormat::Basic) {
        return static_cast<T*>(element(exportName, k, error, format));
    }

    // Native records made so far (for tests and the benchmark).
    size_t recordCount() const { return memo_.size(); }

private:
    class Converter;
    friend class Converter;

    void* allocate(size_t bytes);
    uint32_t exportExtent(uint32_t rva) const;

    host::os::PeImage image_;
    std::string name_;
    std::vector<uint32_t> exportStarts_; // sorted export addresses (image offsets)
    struct MemoEntry {
        void* native = nullptr;
        uint32_t count = 0; // elements of an array
    };
    std::unordered_map<uint64_t, MemoEntry> memo_; // by kind and image offset
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
    size_t blockUsed_ = 0;
    size_t blockSize_ = 0;
    std::string failure_; // once set, every later request is refused with it
};
