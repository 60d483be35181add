#pragma once
// The fixed-function graphics device the library draws through. Every
// numeric value below is the device's own numbering, so that state words the
// game keeps in its tables can be handed over unchanged.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace host::gfx {

// ---- Numbering -------------------------------------------------------------

// Pixel formats.
enum class Format : uint32_t {
    Unknown = 0,
    R8G8B8 = 20,
    A8R8G8B8 = 21,
    X8R8G8B8 = 22,
    R5G6B5 = 23,
    X1R5G5B5 = 24,
    A1R5G5B5 = 25,
    A4R4G4B4 = 26,
    A8 = 28,
    X4R4G4B4 = 30,
    L8 = 50,
    D16Lockable = 70,
    D32 = 71,
    D15S1 = 73,
    D24S8 = 75,
    D24X8 = 77,
    D24X4S4 = 79,
    D16 = 80,
    Index16 = 101,
    Index32 = 102,
};

// Bytes per texel of a colour format (0 for depth and unknown formats).
uint32_t formatBytesPerTexel(Format f);

enum class RenderState : uint32_t {
    ZEnable = 7,
    FillMode = 8,
    ShadeMode = 9,
    ZWriteEnable = 14,
    AlphaTestEnable = 15,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    ZFunc = 23,
    AlphaRef = 24,
    AlphaFunc = 25,
    DitherEnable = 26,
    AlphaBlendEnable = 27,
    FogEnable = 28,
    SpecularEnable = 29,
    FogColor = 34,
    FogTableMode = 35,
    FogStart = 36, // float bits
    FogEnd = 37,   // float bits
    FogDensity = 38, // float bits
    RangeFogEnable = 48,
    TextureFactor = 60,
    Lighting = 137,
    Ambient = 139,
    FogVertexMode = 140,
    ColorVertex = 141,
    LocalViewer = 142,
    NormalizeNormals = 143,
    DiffuseMaterialSource = 145,
    SpecularMaterialSource = 146,
    AmbientMaterialSource = 147,
    EmissiveMaterialSource = 148,
};
constexpr uint32_t kRenderStateCount = 256;

enum class TextureStageState : uint32_t {
    ColorOp = 1,
    ColorArg1 = 2,
    ColorArg2 = 3,
    AlphaOp = 4,
    AlphaArg1 = 5,
    AlphaArg2 = 6,
    TexCoordIndex = 11,
    AddressU = 13,
    AddressV = 14,
    MagFilter = 16,
    MinFilter = 17,
    MipFilter = 18,
    TextureTransformFlags = 24,
};
constexpr uint32_t kTextureStageStateCount = 32;
constexpr uint32_t kMaxTextureStages = 8;
constexpr uint32_t kMaxLights = 8;

// Texture-stage operations.
namespace top {
constexpr uint32_t Disable = 1, SelectArg1 = 2, SelectArg2 = 3, Modulate = 4, Modulate2x = 5,
                   Modulate4x = 6, Add = 7, AddSigned = 8, AddSigned2x = 9, Subtract = 10,
                   AddSmooth = 11, BlendDiffuseAlpha = 12, BlendTextureAlpha = 13;
}
// Texture-stage arguments.
namespace ta {
constexpr uint32_t SelectMask = 0x0F, Diffuse = 0, Current = 1, Texture = 2, TFactor = 3,
                   Specular = 4, Complement = 0x10, AlphaReplicate = 0x20;
}
namespace texf {
constexpr uint32_t None = 0, Point = 1, Linear = 2;
}
namespace taddress {
constexpr uint32_t Wrap = 1, Mirror = 2, Clamp = 3;
}
// Texture transform flags and texture-coordinate sources.
namespace ttff {
constexpr uint32_t Disable = 0, Count1 = 1, Count2 = 2, Count3 = 3, Count4 = 4, Projected = 256;
}
namespace tci {
constexpr uint32_t PassThru = 0, CameraSpaceNormal = 0x10000, CameraSpacePosition = 0x20000,
                   CameraSpaceReflection = 0x30000;
}
namespace blend {
constexpr uint32_t Zero = 1, One = 2, SrcColor = 3, InvSrcColor = 4, SrcAlpha = 5, InvSrcAlpha = 6,
                   DestAlpha = 7, InvDestAlpha = 8, DestColor = 9, InvDestColor = 10;
}
namespace cmp {
constexpr uint32_t Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5, NotEqual = 6,
                   GreaterEqual = 7, Always = 8;
}
namespace cull {
constexpr uint32_t None = 1, CW = 2, CCW = 3;
}
namespace fog {
constexpr uint32_t None = 0, Exp = 1, Exp2 = 2, Linear = 3;
}
// Material colour sources.
namespace mcs {
constexpr uint32_t Material = 0, Color1 = 1, Color2 = 2;
}
namespace shade {
constexpr uint32_t Flat = 1, Gouraud = 2;
}
namespace light {
constexpr uint32_t Point = 1, Spot = 2, Directional = 3;
}
namespace clearflag {
constexpr uint32_t Target = 1, ZBuffer = 2, Stencil = 4;
}
namespace lockflag {
constexpr uint32_t ReadOnly = 0x10, NoOverwrite = 0x1000, Discard = 0x2000;
}
namespace usage {
constexpr uint32_t RenderTarget = 1, DepthStencil = 2, WriteOnly = 8, Dynamic = 0x200;
}
namespace pool {
constexpr uint32_t Default = 0, Managed = 1, SystemMem = 2;
}
// Flexible vertex-format bits.
namespace fvf {
constexpr uint32_t Xyz = 0x002, XyzRhw = 0x004, PositionMask = 0x00E, Normal = 0x010,
                   Diffuse = 0x040, Specular = 0x080, TexCountMask = 0xF00, TexCountShift = 8,
                   Tex1 = 0x100, Tex2 = 0x200;
}
// Capability bits.
namespace caps {
constexpr uint32_t TextureMipMap = 0x4000, TextureCubeMap = 0x800, RasterWFog = 0x100000;
}

enum class TransformType : uint32_t {
    View = 2,
    Projection = 3,
    Texture0 = 16,
    Texture7 = 23,
    World = 256,
};

enum class PrimitiveType : uint32_t {
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

// Vertices a primitive count covers.
uint32_t primitiveVertexCount(PrimitiveType type, uint32_t primitiveCount);
// Stride in bytes of a flexible vertex format.
uint32_t fvfStride(uint32_t fvfCode);

// ---- Records ---------------------------------------------------------------

struct ColorValue {
    float r = 0, g = 0, b = 0, a = 0;
};
struct Vector3 {
    float x = 0, y = 0, z = 0;
};
// Sixteen floats, row order; points are row vectors.
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Mat4 identity() { return Mat4{}; }
    bool operator==(const Mat4&) const = default;
};

struct Light {
    uint32_t type = light::Directional;
    ColorValue diffuse, specular, ambient;
    Vector3 position, direction;
    float range = 0, falloff = 0, attenuation0 = 0, attenuation1 = 0, attenuation2 = 0, theta = 0,
          phi = 0;
};

struct Material {
    ColorValue diffuse, ambient, specular, emissive;
    float power = 0;
};

struct Viewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0, maxZ = 1;
};

struct Caps {
    uint32_t textureCaps = 0;
    uint32_t rasterCaps = 0;
    uint32_t maxActiveLights = kMaxLights;
    uint32_t maxTextureWidth = 2048;
    uint32_t maxTextureHeight = 2048;
};

struct LockedRect {
    int32_t pitch = 0;
    void* bits = nullptr;
};

// ---- Resources -------------------------------------------------------------

class Device;

// A managed texture with its mip chain; owned by the caller until release().
class Texture {
public:
    virtual ~Texture() = default;
    virtual uint32_t width() const = 0;
    virtual uint32_t height() const = 0;
    virtual uint32_t levelCount() const = 0;
    virtual Format format() const = 0;
    // Size of a level (half the one above, at least 1).
    uint32_t levelWidth(uint32_t level) const;
    uint32_t levelHeight(uint32_t level) const;
    // Rows are pitch bytes apart. False for a level out of range or one
    // already locked.
    virtual bool lock(uint32_t level, LockedRect* out, uint32_t flags = 0) = 0;
    virtual bool unlock(uint32_t level) = 0;
    // Frees the texture; the device forgets it on every stage.
    virtual void release() = 0;
};

class VertexBuffer {
public:
    virtual ~VertexBuffer() = default;
    virtual uint32_t length() const = 0;
    virtual uint32_t fvf() const = 0;
    // Returns null for a range outside the buffer.
    virtual void* lock(uint32_t offset, uint32_t size, uint32_t flags) = 0;
    virtual void unlock() = 0;
    virtual void release() = 0;
};

class IndexBuffer {
public:
    virtual ~IndexBuffer() = default;
    virtual uint32_t length() const = 0;
    virtual Format format() const = 0;
    virtual void* lock(uint32_t offset, uint32_t size, uint32_t flags) = 0;
    virtual void unlock() = 0;
    virtual void release() = 0;
};

// ---- The device ------------------------------------------------------------

class Device {
public:
    virtual ~Device() = default;

    virtual const Caps& caps() const = 0;

    // Resources. Levels 0 means the full chain down to 1x1. Null on failure.
    virtual Texture* createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usageFlags,
                                   Format format, uint32_t poolKind) = 0;
    virtual VertexBuffer* createVertexBuffer(uint32_t length, uint32_t usageFlags, uint32_t fvfCode,
                                             uint32_t poolKind) = 0;
    virtual IndexBuffer* createIndexBuffer(uint32_t length, uint32_t usageFlags, Format format,
                                           uint32_t poolKind) = 0;

    // States.
    virtual void setRenderState(RenderState state, uint32_t value) = 0;
    virtual uint32_t getRenderState(RenderState state) const = 0;
    virtual void setTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) = 0;
    virtual uint32_t getTextureStageState(uint32_t stage, TextureStageState state) const = 0;
    virtual void setTexture(uint32_t stage, Texture* texture) = 0;
    virtual Texture* getTexture(uint32_t stage) const = 0;
    virtual void setTransform(TransformType type, const Mat4& m) = 0;
    virtual Mat4 getTransform(TransformType type) const = 0;
    virtual void setLight(uint32_t index, const Light& l) = 0;
    virtual Light getLight(uint32_t index) const = 0;
    virtual void lightEnable(uint32_t index, bool enable) = 0;
    virtual bool getLightEnable(uint32_t index) const = 0;
    virtual void setMaterial(const Material& m) = 0;
    virtual Material getMaterial() const = 0;
    virtual void setViewport(const Viewport& vp) = 0;
    virtual Viewport getViewport() const = 0;

    // Geometry.
    virtual void setVertexShader(uint32_t fvfCode) = 0; // the vertex layout
    virtual void setStreamSource(uint32_t stream, VertexBuffer* vb, uint32_t stride) = 0;
    virtual void setIndices(IndexBuffer* ib, uint32_t baseVertexIndex) = 0;
    virtual void drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    virtual void drawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                      uint32_t startIndex, uint32_t primitiveCount) = 0;
    virtual void drawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                 uint32_t stride) = 0;
    virtual void drawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                        uint32_t primitiveCount, const void* indices, Format indexFormat,
                                        const void* vertices, uint32_t stride) = 0;

    // Frame.
    virtual void clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) = 0;
    virtual bool beginScene() = 0;
    virtual bool endScene() = 0;
    // False when the device is lost.
    virtual bool present() = 0;

    // Reads the back buffer (rows top first, ARGB words); used by tests and
    // screenshots. False when the back end has no pixels.
    virtual bool readPixels(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t* argbOut) {
        (void)x, (void)y, (void)w, (void)h, (void)argbOut;
        return false;
    }
};

} // namespace host::gfx
