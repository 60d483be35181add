#pragma once
// Builders of small chunk-format models for tests, the fuzz seeds and the
// benchmarks: vertex lists of 32-bit words and polygon lists of 16-bit words
// written from the chunk layout.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/kv/chunk_model.h"

namespace chunkfix {

inline uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

struct VertexList {
    std::vector<uint32_t> words;

    // One chunk: type, flags, first index and the vertices' words.
    VertexList& chunk(uint32_t type, uint32_t flags, uint32_t first, uint32_t count, const std::vector<uint32_t>& data) {
        const uint32_t size = 1 + static_cast<uint32_t>(data.size());
        words.push_back(type | flags << 8 | size << 16);
        words.push_back(first | count << 16);
        words.insert(words.end(), data.begin(), data.end());
        return *this;
    }
    VertexList& end() {
        words.push_back(kChunkEnd);
        return *this;
    }
};

// Vertex words.
inline void point(std::vector<uint32_t>& out, Vec3 p) {
    out.push_back(bits(p.x));
    out.push_back(bits(p.y));
    out.push_back(bits(p.z));
}
inline std::vector<uint32_t> vn(std::initializer_list<std::pair<Vec3, Vec3>> vertices) {
    std::vector<uint32_t> out;
    for (auto& [p, n] : vertices) {
        point(out, p);
        point(out, n);
    }
    return out;
}
inline std::vector<uint32_t> d8(std::initializer_list<std::pair<Vec3, uint32_t>> vertices) {
    std::vector<uint32_t> out;
    for (auto& [p, c] : vertices) {
        point(out, p);
        out.push_back(c);
    }
    return out;
}
struct Weighted {
    Vec3 p, n;
    uint16_t target;
    uint16_t weight;
};
inline std::vector<uint32_t> weighted(std::initializer_list<Weighted> vertices) {
    std::vector<uint32_t> out;
    for (const Weighted& v : vertices) {
        point(out, v.p);
        point(out, v.n);
        out.push_back(v.target | uint32_t{v.weight} << 16);
    }
    return out;
}

// A strip vertex: cache index and, for strip types 65 and 66, u and v.
struct StripVertex {
    uint16_t index;
    int16_t u = 0, v = 0;
};

struct PolygonList {
    std::vector<uint16_t> words;

    PolygonList& header(uint32_t type, uint32_t flags) {
        words.push_back(static_cast<uint16_t>(type | flags << 8));
        return *this;
    }
    PolygonList& texture(uint32_t n, uint32_t flags = 0) {
        header(kChunkTexture, flags);
        words.push_back(static_cast<uint16_t>(n));
        return *this;
    }
    PolygonList& material(uint32_t type, uint32_t flags, std::initializer_list<uint32_t> colours) {
        header(type, flags);
        words.push_back(static_cast<uint16_t>(2 * colours.size()));
        for (uint32_t c : colours) words.insert(words.end(), {static_cast<uint16_t>(c), static_cast<uint16_t>(c >> 16)});
        return *this;
    }
    // Strips of one chunk; a negative length reverses the winding. userWords
    // extra words follow every vertex from the third of a strip on.
    PolygonList& strips(uint32_t type, uint32_t flags, const std::vector<std::pair<int, std::vector<StripVertex>>>& list,
                        uint32_t userWords = 0) {
        header(type, flags);
        const size_t sizeAt = words.size();
        words.push_back(0);
        words.push_back(static_cast<uint16_t>(list.size() | userWords << 14));
        for (auto& [length, vertices] : list) {
            words.push_back(static_cast<uint16_t>(static_cast<int16_t>(length)));
            for (size_t i = 0; i < vertices.size(); ++i) {
                words.push_back(vertices[i].index);
                if (type != kChunkStrip)
                    words.insert(words.end(), {static_cast<uint16_t>(vertices[i].u), static_cast<uint16_t>(vertices[i].v)});
                if (i >= 2)
                    for (uint32_t k = 0; k < userWords; ++k) words.push_back(0xABCD);
            }
        }
        words[sizeAt] = static_cast<uint16_t>(words.size() - sizeAt - 1);
        return *this;
    }
    PolygonList& end() {
        words.push_back(kChunkEnd);
        return *this;
    }
};

inline ChunkModel modelOf(const VertexList& v, const PolygonList& p) {
    return ChunkModel{v.words.empty() ? nullptr : v.words.data(),
                      p.words.empty() ? nullptr : p.words.data(),
                      {0, 0, 0},
                      1.0f,
                      static_cast<uint32_t>(v.words.size()),
                      static_cast<uint32_t>(p.words.size())};
}

// A quad as one four-vertex strip over cache entries first..first+3.
inline std::vector<std::pair<int, std::vector<StripVertex>>> quadStrip(uint16_t first, int length = 4) {
    return {{length, {{first, 0, 0}, {uint16_t(first + 1), 255, 0}, {uint16_t(first + 2), 0, 255}, {uint16_t(first + 3), 255, 255}}}};
}

} // namespace chunkfix
