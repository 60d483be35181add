// Fuzz target: data-library images through the PE32 reader, at their own
// base and at another, and every element of every export through the
// record converter, in both model formats. Every input must convert or be
// refused cleanly, and whatever converts is drawn into a recording device
// by the drawers that trust the converter: trees and models, actions at
// their first and a middle frame, and each motion over each tree it can
// drive.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/bind/data_library.h"
#include "host/gfx/recording_device.h"
#include "host/os/pe_image.h"
#include "platform/kv/chunk_direct.h"
#include "platform/kv/chunk_model.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/object_walk.h"
#include "platform/kv/polygon_buffers.h"

namespace {

// Whether a motion may drive the tree: it holds key records for that many
// animated nodes (the tree is known to end: it converted).
bool motionFits(const ObjectNode* root) {
    uint32_t animated = 0;
    std::vector<const ObjectNode*> stack{root};
    while (!stack.empty()) {
        const ObjectNode* n = stack.back();
        stack.pop_back();
        if (n == nullptr) continue;
        if (!(n->flags & kNodeNoMotion) && ++animated > kMotionKeyRecords) return false;
        stack.push_back(n->sibling);
        stack.push_back(n->child);
    }
    return true;
}

struct Converted {
    std::vector<ObjectNode*> trees;
    std::vector<Motion*> motions;
};

void draw(DataRecordKind kind, ModelFormat format, void* record, Converted& seen) {
    const bool chunk = format == ModelFormat::Chunk;
    switch (kind) {
    case DataRecordKind::ObjectTree: {
        auto* tree = static_cast<ObjectNode*>(record);
        chunk ? kvDrawChunkObject(tree) : kvDrawObject(tree);
        seen.trees.push_back(tree);
        break;
    }
    case DataRecordKind::Model:
        if (chunk) kvDevDrawChunkModelLists(static_cast<ChunkModel*>(record));
        else kvDrawModel(static_cast<Model*>(record));
        break;
    case DataRecordKind::Action: {
        auto* action = static_cast<Action*>(record);
        const float middle = action->motion != nullptr ? static_cast<float>(action->motion->frameCount) / 2 : 0.0f;
        for (float frame : {0.0f, middle}) {
            if (chunk) kvDrawMotionVertexColored(action->object, action->motion, frame);
            else kvDrawAction(action, frame);
        }
        break;
    }
    case DataRecordKind::Motion: seen.motions.push_back(static_cast<Motion*>(record)); break;
    default: break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static host::gfx::RecordingDevice device;
    static Matrix stack[32];
    static bool ready = [] {
        device.setCopyDrawData(false);
        kvSetDevice(&device);
        kvDevCreatePolyBuffers(nullptr, 4096);
        kvInitMatrixStack(stack, 32, 0);
        return true;
    }();
    (void)ready;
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
        for (ModelFormat format : {ModelFormat::Basic, ModelFormat::Chunk}) {
            // One library per format: a record is read as one format only.
            DataLibrary library(*host::os::PeImage::read(file, "fuzz.dll", base, error), "fuzz.dll");
            Converted seen;
            for (const auto& e : library.image().exports()) {
                const DataExportKind* kind = FindDataExportKind(e.name);
                // Export names are fuzzed too; a model-data ending picks the kind.
                for (uint32_t k = 0; k < 4; ++k) {
                    std::string why;
                    void* record = library.element(e.name, k, why, format);
                    if (record == nullptr && why.empty()) __builtin_trap();
                    if (record != nullptr && kind != nullptr) draw(kind->kind, format, record, seen);
                }
            }
            for (Motion* motion : seen.motions) {
                for (ObjectNode* tree : seen.trees) {
                    if (!motionFits(tree)) continue;
                    if (format == ModelFormat::Chunk) kvDrawMotionVertexColored(tree, motion, 1.0f);
                    else kvWalkMotionObject(tree, motion, 1.0f, [](void* m) { kvDrawModel(static_cast<Model*>(m)); });
                }
            }
            kvResetChunkState();
            device.clearCalls();
        }
    }
    return 0;
}
