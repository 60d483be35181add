/*
 * Works out texel, vertex and mip level sizes from plain arguments or a texture's base size,
 * keeping no state.
 */
#include "host/gfx/device.h"

namespace host::gfx {

uint32_t formatBytesPerTexel(Format f) {
    switch (f) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
        return 4;
    case Format::R8G8B8:
        return 3;
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4:
    case Format::X4R4G4B4:
        return 2;
    case Format::A8:
    case Format::L8:
        return 1;
    default:
        return 0;
    }
}

uint32_t primitiveVertexCount(PrimitiveType type, uint32_t n) {
    // Strips and fans add 1 or 2 to the count, so zero primitives would otherwise yield vertices.
    if (n == 0) return 0;
    switch (type) {
    case PrimitiveType::PointList: return n;
    case PrimitiveType::LineList: return n * 2;
    case PrimitiveType::LineStrip: return n + 1;
    case PrimitiveType::TriangleList: return n * 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan: return n + 2;
    }
    return 0;
}

uint32_t fvfStride(uint32_t code) {
    uint32_t s = 0;
    switch (code & fvf::PositionMask) {
    case fvf::Xyz: s += 12; break;
    case fvf::XyzRhw: s += 16; break;
    default: break;
    }
    if (code & fvf::Normal) s += 12;
    if (code & fvf::Diffuse) s += 4;
    if (code & fvf::Specular) s += 4;
    // Each texture coordinate set is two floats; code 0x112 (Xyz, Normal, Tex1) gives 12 + 12 + 8
    // = 32.
    s += 8 * ((code & fvf::TexCountMask) >> fvf::TexCountShift);
    return s;
}

uint32_t Texture::levelWidth(uint32_t level) const {
    // Shifting a 32-bit value by 32 or more is undefined, hence the guard; width 256 at level 9
    // shifts to 0 and returns 1.
    uint32_t w = level < 32 ? width() >> level : 0;
    return w ? w : 1;
}

uint32_t Texture::levelHeight(uint32_t level) const {
    uint32_t h = level < 32 ? height() >> level : 0;
    return h ? h : 1;
}

} // namespace host::gfx
