// Fuzz target: the hub fields' walkway files, read as the walkers' loaders
// read them. The first byte picks the reader: even, a walkway of points
// ("vg_path_?.bin", "past_path.bin"), its point count the second byte; odd,
// Orlumbra's list of centre lines ("path_ol.bin"). The rest is the file. A
// walkway that is taken is then asked where a walker stands at every
// distance along it and past its ends, on every lane, as the walkers ask;
// every centre line taken is walked point by point. No input may lead a
// reader or a query past the file or the points it was given.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fields/people/pedestrians.h"

namespace {

constexpr uint32_t kOrlumbraPointBytes = 12; // three floats a point

float Sum(Vec3 v) { return v.x + v.y + v.z; }

float Walkway(std::span<const uint8_t> file, uint32_t count) {
    std::vector<PedestrianPathPoint> points(count); // exactly as many as asked for
    if (!ReadPedestrianPath(file, count, points.data())) return 0.0f;
    int32_t lo = points.front().distance, hi = lo;
    for (const PedestrianPathPoint& p : points) {
        lo = std::min(lo, p.distance);
        hi = std::max(hi, p.distance);
    }
    float sum = 0.0f;
    const float from = static_cast<float>(lo) - 10.0f, to = static_cast<float>(hi) + 10.0f;
    for (int step = 0; step <= 64; ++step) {
        const float distance = from + (to - from) * static_cast<float>(step) / 64.0f;
        const int32_t index = PedestrianPath_PointAt(points.data(), count, distance);
        for (int32_t lane = 0; lane < kPedestrianLanes; ++lane) {
            sum += Sum(PedestrianPath_Interpolate(points.data(), index, distance, lane));
        }
    }
    return sum;
}

float CentreLines(std::span<const uint8_t> file) {
    // The loader's storage: as many points as the file could hold.
    const uint32_t most = static_cast<uint32_t>(file.size() / kOrlumbraPointBytes);
    std::vector<Vec3> storage(most > 0 ? most : 1);
    OrlumbraPath paths[kOrlumbraPaths] = {};
    const int32_t n = ReadOrlumbraPaths(file, paths, storage.data(), most);
    float sum = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        for (uint32_t k = 0; k < paths[i].count; ++k) sum += Sum(paths[i].points[k]);
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const bool walkway = data[0] % 2 == 0;
    // A copy of exactly the file's length, so a read past it is caught.
    const std::vector<uint8_t> file(data + (walkway ? 2 : 1), data + size);
    const float sum = walkway ? Walkway(file, data[1]) : CentreLines(file);
    volatile float sink = sum;
    (void)sink;
    return 0;
}
