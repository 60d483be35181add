// Fuzz target: the third garden's time-of-day libraries (daytime, evening,
// night), read as the garden's prolog reads them: its objects, the time's
// texture list and land table, and the three arrays of the flowing water's
// coordinates, each scrolled for a frame over the garden's 24 pairs. The
// land table is then drawn as the land display draws it: every piece's tree
// and every animated piece's action at its first and middle frame. The
// first byte picks the time of day, the rest is the library. No input may
// lead the reader past the file, nor the scroller or a drawer past the
// records the reader made (they share blocks: only a step past a whole
// block is caught).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/bind/data_library.h"
#include "core/bind/land_records.h"
#include "core/heap.h"
#include "core/task.h"
#include "garden/core/stages.h"
#include "garden/ui/menu_widgets.h"
#include "host/gfx/recording_device.h"
#include "host/os/pe_image.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/object_walk.h"
#include "platform/kv/polygon_buffers.h"

namespace {

void DrawLand(const LandTable& land) {
    for (int32_t i = 0; i < land.entryCount; ++i) {
        if (land.entries[i].object != nullptr) kvDrawObject(land.entries[i].object);
    }
    for (int32_t i = 0; i < land.animCount; ++i) {
        const Action* action = land.animEntries[i].action;
        if (action == nullptr) continue;
        const float middle = action->motion != nullptr ? static_cast<float>(action->motion->frameCount) / 2 : 0.0f;
        for (float frame : {0.0f, middle}) kvDrawAction(action, frame);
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
        InitGameHeap();
        InitTaskSystem();
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    static const char* const kTexlists[3] = {"texlist_garden02ol_daytime", "texlist_garden02ol_evening",
                                             "texlist_garden02ol_night"};
    static const char* const kLands[3] = {"objLandTableGarden02_Daytime", "objLandTableGarden02_Evening",
                                          "objLandTableGarden02_Night"};
    const int32_t t = data[0] % 3;
    // Exact-size copy so reads past the input are caught.
    const std::vector<uint8_t> file(data + 1, data + size);
    std::string error;
    auto image = host::os::PeImage::read(file, "garden02.dll", std::nullopt, error);
    if (!image) return 0;
    DataLibrary library(std::move(*image), "garden02.dll");
    library.element("stg_garden02_ol_objects", 0, error);
    library.element<TexList>(kTexlists[t], 0, error);
    for (int32_t k = 0; k < 3; ++k) {
        if (UvPair* uvs = library.element<UvPair>("stg_garden02_ol_vertuvs", k, error)) {
            AL_CreateUvScroller(uvs, kGarden02UvPairs);
        }
    }
    RunAllTasks();
    DestroyAllTasks();
    if (const LandTable* land = library.element<LandTable>(kLands[t], 0, error)) DrawLand(*land);
    device.clearCalls();
    return 0;
}
