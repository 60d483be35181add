// The two models his effects draw, built once for the program's life: the
// dash ring, a band of radius 1 and width 1 round the x axis, and the
// full-charge glow, a ball of radius 1. Both carry the glow texture of his
// effect list and blend additively.
#include <cmath>
#include <vector>

#include "characters/brakklod/brakklod_local.h"
#include "platform/kv/model.h"

namespace brakklod {

namespace {

constexpr uint32_t kGlowTexture = 3;
constexpr int16_t kUvOne = 255;
constexpr uint32_t kAdditive = kMatTextured | kMatNoLighting | kMatAlphaBlend | 4u << kMatSrcBlendShift |
                               1u << kMatDstBlendShift;

// A (rows + 1) x (cols + 1) grid of points bent into a closed shape; its
// quads run v, v + 1, v + row, v + row + 1 with the texture laid once over
// the whole grid.
struct BentGrid {
    std::vector<Vec3> points;
    std::vector<int16_t> polygons;
    std::vector<int16_t> uvs;
    ModelMesh mesh{};
    ModelMaterial material{};
    Model model{};

    BentGrid(const BentGrid&) = delete;
    BentGrid& operator=(const BentGrid&) = delete;
    BentGrid(int rows, int cols, uint32_t diffuse, Vec3 (*at)(int i, int k, int rows, int cols)) {
        for (int i = 0; i <= rows; ++i)
            for (int k = 0; k <= cols; ++k) points.push_back(at(i, k, rows, cols));
        const int row = cols + 1;
        auto u = [cols](int k) { return static_cast<int16_t>(kUvOne * k / cols); };
        auto v = [rows](int i) { return static_cast<int16_t>(kUvOne * i / rows); };
        for (int i = 0; i < rows; ++i) {
            for (int k = 0; k < cols; ++k) {
                const int n = i * row + k;
                polygons.insert(polygons.end(), {static_cast<int16_t>(n), static_cast<int16_t>(n + 1),
                                                 static_cast<int16_t>(n + row), static_cast<int16_t>(n + row + 1)});
                uvs.insert(uvs.end(), {u(k), v(i), u(k + 1), v(i), u(k), v(i + 1), u(k + 1), v(i + 1)});
            }
        }
        material = {diffuse, 0, 0.0f, kGlowTexture, kAdditive};
        mesh.typeMaterial = static_cast<uint16_t>(kMeshQuads << 14);
        mesh.polygonCount = static_cast<uint16_t>(polygons.size() / 4);
        mesh.polygons = polygons.data();
        mesh.uvs = uvs.data();
        model.points = points.data();
        model.vertexCount = static_cast<uint32_t>(points.size());
        model.meshes = &mesh;
        model.meshCount = 1;
        model.materials = &material;
        model.materialCount = 1;
        model.center = {0.0f, 0.0f, 0.0f};
        model.radius = 1.2f;
    }
};

constexpr float kPi = 3.14159265358979f;

Vec3 ringPoint(int i, int k, int rows, int cols) {
    const float a = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(cols);
    return {static_cast<float>(i) / static_cast<float>(rows) - 0.5f, std::sin(a), std::cos(a)};
}

Vec3 ballPoint(int i, int k, int rows, int cols) {
    const float lat = kPi * static_cast<float>(i) / static_cast<float>(rows);
    const float lon = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(cols);
    const float r = std::sin(lat);
    return {r * std::cos(lon), std::cos(lat), r * std::sin(lon)};
}

} // namespace

// The ring is clear until its material alpha lifts it; the glow is whole
// until its material alpha fades it.
Model* DashRingModel() {
    static BentGrid ring(1, 16, 0x00FFFFFFu, ringPoint);
    return &ring.model;
}

Model* ChargeGlowModel() {
    static BentGrid ball(6, 12, 0xFFFFFFFFu, ballPoint);
    return &ball.model;
}

} // namespace brakklod
