/*
 * Builds a synthetic landscape entirely in memory, with no model file. The constructor walks a
 * square of pieces; for each it makes local vertices, quad indices, one mesh, one model, one node
 * and one land entry, each pointing at the one before. The finished entries are then published
 * through the table, which is valid only while this object lives, because the pointers lead into
 * its own containers.
 */
#pragma once
// A land table of rolling ground for the benchmarks: a square of pieces,
// each a grid of quads whose heights follow a wave, all solid and drawn.
#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

#include "player/land/land_table.h"

struct RollingLandShape {
    int piecesPerSide;
    // At most 180: the vertex indices are stored as int16_t, and 181 x 181 vertices end at index
    // 32760.
    int quadsPerSide;   // per piece side: 2 x quads^2 triangles a piece
    float pieceSize;
    float height;       // the wave's amplitude
    float waveX, waveZ; // its frequencies along x and z
};

struct RollingLand {
    // Deques, because push_back leaves their existing elements in place; the pointers taken with
    // back() below would dangle if these were growing vectors.
    std::deque<std::vector<Vec3>> points;
    std::deque<std::vector<int16_t>> polygons;
    std::deque<ModelMesh> meshes;
    std::deque<Model> models;
    std::deque<ObjectNode> nodes;
    std::vector<LandEntry> entries;
    LandTable table{};

    explicit RollingLand(const RollingLandShape& s) {
        const int n = s.piecesPerSide, quads = s.quadsPerSide;
        const float size = s.pieceSize, q = size / quads;
        for (int px = 0; px < n; ++px) {
            for (int pz = 0; pz < n; ++pz) {
                // The halving is integral: 4 pieces a side start at -2, 3 start at -1, so an odd
                // count reaches one piece further on the positive side.
                const float ox = (px - n / 2) * size, oz = (pz - n / 2) * size;
                std::vector<Vec3> pts;
                for (int i = 0; i <= quads; ++i) {
                    for (int k = 0; k <= quads; ++k) {
                        const float x = ox + i * q, z = oz + k * q;
                        // The height uses world x and z while the point is local, so neighbouring
                        // pieces meet along their shared edge.
                        pts.push_back({i * q, s.height * std::sin(x * s.waveX) * std::cos(z * s.waveZ), k * q});
                    }
                }
                std::vector<int16_t> polys;
                const int row = quads + 1;
                for (int i = 0; i < quads; ++i) {
                    for (int k = 0; k < quads; ++k) {
                        const int v = i * row + k;
                        polys.insert(polys.end(), {static_cast<int16_t>(v), static_cast<int16_t>(v + 1),
                                                   static_cast<int16_t>(v + row), static_cast<int16_t>(v + row + 1)});
                    }
                }
                points.push_back(std::move(pts));
                polygons.push_back(std::move(polys));
                ModelMesh mesh{};
                mesh.typeMaterial = static_cast<uint16_t>(kMeshQuads << 14);
                mesh.polygonCount = static_cast<uint16_t>(quads * quads);
                mesh.polygons = polygons.back().data();
                meshes.push_back(mesh);
                Model m{};
                m.points = points.back().data();
                m.vertexCount = static_cast<uint32_t>(points.back().size());
                m.meshes = &meshes.back();
                m.meshCount = 1;
                m.center = {size / 2, 0, size / 2};
                // Half the diagonal is about 0.707 of the size, so 0.75 also covers heights up to
                // a quarter of the size.
                m.radius = size * 0.75f;
                models.push_back(m);
                nodes.push_back(ObjectNode{0, &models.back(), {ox, 0, oz}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr});
                entries.push_back(LandEntry{ox + size / 2, 0, oz + size / 2, size * 0.75f, 0, 0, &nodes.back(), 0,
                                            kLandSolid | kLandDrawable});
            }
        }
        // Taken after the last push_back, since a growing vector moves its entries.
        table.entryCount = static_cast<int16_t>(entries.size());
        table.entries = entries.data();
    }
};
