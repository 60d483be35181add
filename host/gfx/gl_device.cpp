#include "host/gfx/gl_device.h"

#include <SDL.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "host/env.h"
#include "host/gfx/gl_shaders.h"
#include "host/shot.h"
#include "host/trace.h"
#include "host/window/window.h"

namespace host::gfx {

namespace {

namespace slot = shaders::slot;

constexpr uint32_t kUnknown = ~0u;
// A batch is sent once its vertices and indices reach this size.
constexpr size_t kBatchBytes = size_t(8) << 20;

// The GL state one draw needs. kUnknown (NaN for floats) in the shadow means
// "not known to OpenGL's value", so the next draw sends it.
struct GlState {
    uint32_t program = kUnknown, fbo = kUnknown, vao = kUnknown;
    uint32_t viewport[4] = {kUnknown, kUnknown, kUnknown, kUnknown};
    float depthRange[2] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
    uint32_t blend = kUnknown, srcBlend = kUnknown, dstBlend = kUnknown;
    uint32_t depthTest = kUnknown, depthFunc = kUnknown, depthMask = kUnknown;
    uint32_t cull = kUnknown, frontFace = kUnknown;
    uint32_t texture[2] = {kUnknown, kUnknown}; // wanted: 0 when the stage reads no texture
    uint32_t sampler[2] = {kUnknown, kUnknown};
    uint32_t activeUnit = kUnknown;              // shadow only
};

// Every draw's vertices go into the batch in this one layout, whatever the
// caller's format, so one vertex array object with fixed attribute pointers
// reads them all and a change of format costs no GL call. Fields the caller's
// format lacks hold what OpenGL reads for an attribute that is not supplied:
// 0 for normal and texture coordinates, opaque black for the colours.
struct BatchVertex {
    float position[4]; // xyz and 1, or xyz rhw when pre-transformed
    float normal[3];
    uint32_t diffuse, specular; // BGRA bytes
    float tex[2][2];
};
static_assert(sizeof(BatchVertex) == 52);
constexpr uint32_t kNoField = ~0u;

// Where each attribute sits in one caller vertex (kNoField: absent), in the
// device's field order: position, normal, diffuse, specular, texture pairs.
// An attribute that does not fit in the stride is left out.
struct SourceLayout {
    uint32_t stride = 0;
    uint32_t positionBytes = 12; // 16 when pre-transformed
    uint32_t normal = kNoField, diffuse = kNoField, specular = kNoField;
    uint32_t tex[2] = {kNoField, kNoField};

    SourceLayout(uint32_t fvfCode, uint32_t vertexBytes) : stride(vertexBytes) {
        if ((fvfCode & fvf::PositionMask) == fvf::XyzRhw) positionBytes = 16;
        uint32_t off = positionBytes;
        auto field = [&](uint32_t& at, bool present, uint32_t bytes) {
            if (!present || off + bytes > stride) return;
            at = off;
            off += bytes;
        };
        field(normal, fvfCode & fvf::Normal, 12);
        field(diffuse, fvfCode & fvf::Diffuse, 4);
        field(specular, fvfCode & fvf::Specular, 4);
        uint32_t texCount = (fvfCode & fvf::TexCountMask) >> fvf::TexCountShift;
        field(tex[0], texCount >= 1, 8);
        field(tex[1], texCount >= 2, 8);
    }

    void convert(const uint8_t* from, uint32_t count, uint8_t* to) const {
        const uint32_t posBytes = std::min(positionBytes, stride);
        for (uint32_t i = 0; i < count; ++i, from += stride, to += sizeof(BatchVertex)) {
            BatchVertex v{{0, 0, 0, 1}, {0, 0, 0}, 0xFF000000u, 0xFF000000u, {{0, 0}, {0, 0}}};
            std::memcpy(v.position, from, posBytes);
            if (normal != kNoField) std::memcpy(v.normal, from + normal, 12);
            if (diffuse != kNoField) std::memcpy(&v.diffuse, from + diffuse, 4);
            if (specular != kNoField) std::memcpy(&v.specular, from + specular, 4);
            for (int t = 0; t < 2; ++t)
                if (tex[t] != kNoField) std::memcpy(v.tex[t], from + tex[t], 8);
            std::memcpy(to, &v, sizeof v);
        }
    }
};

// One queued draw.
struct Packet {
    GlState state;
    GLenum mode = GL_TRIANGLES;
    GLint first = 0;     // first vertex of the draw's copy in the batch
    GLsizei count = 0;
    GLenum indexType = 0; // 0: not indexed
    size_t indexOffset = 0;
    uint32_t valuesFirst = 0, valuesCount = 0; // changed state-value slots
    size_t valuesOffset = 0;                   // in floats, into the batch's value copies
};

// State-value groups, computed again only when a setter changed them.
namespace dirty {
constexpr uint32_t Viewport = 1, Transforms = 2, Lights = 4, Material = 8, RenderStates = 16, Stages = 32;
}

size_t roundUp(size_t v, size_t to) { return (v + to - 1) / to * to; }

} // namespace

struct GlDevice::Gl {
    GLuint program = 0, vbo = 0, vao = 0;
    GLuint fbo = 0, colourRb = 0, depthRb = 0;
    GLint stateLoc[slot::Count]{};
    std::map<uint32_t, GLuint> samplers; // by packed stage sampler states

    // The state values as they stand once every queued draw is sent, and the
    // range of slots changed since the last queued draw.
    float values[slot::Count][4]{};
    int changedLo = slot::Count, changedHi = -1;
    bool sendAllValues = true;

    std::vector<uint8_t> staging; // the batch's vertices and indices
    std::vector<float> valueCopies;
    std::vector<Packet> queue;

    GlState shadow; // what OpenGL holds
    FrameStats* stats = nullptr;

    // Every GL call the device makes per frame goes through here.
    template <class F, class... A>
    auto send(F f, A... a) {
        ++stats->glCalls;
        return f(a...);
    }

    void put(int s, float x, float y, float z, float w) {
        float* v = values[s];
        if (v[0] == x && v[1] == y && v[2] == z && v[3] == w) return;
        v[0] = x, v[1] = y, v[2] = z, v[3] = w;
        changedLo = std::min(changedLo, s);
        changedHi = std::max(changedHi, s);
    }
    void put(int s, const ColorValue& c) { put(s, c.r, c.g, c.b, c.a); }
    void putMatrix(int s, const Mat4& m) {
        for (int c = 0; c < 4; ++c) put(s + c, m.m[4 * c], m.m[4 * c + 1], m.m[4 * c + 2], m.m[4 * c + 3]);
    }

    void bindUnitTexture(uint32_t unit, GLuint name) {
        if (shadow.activeUnit != GL_TEXTURE0 + unit) {
            send(glActiveTexture, GLenum(GL_TEXTURE0 + unit));
            shadow.activeUnit = GL_TEXTURE0 + unit;
        }
        if (shadow.texture[unit] != name) {
            send(glBindTexture, GLenum(GL_TEXTURE_2D), name);
            shadow.texture[unit] = name;
        }
    }

    void apply(const GlState& want);
};

namespace {

// Compiles the version line, the slot numbers and the body as one shader.
GLuint compile(GLenum kind, const char* body) {
    const std::string defines = shaders::slotDefines();
    const char* parts[3] = {shaders::kVersion, defines.c_str(), body};
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "gfx: shader compile failed: %s\n", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// A packed ARGB word as 0..1 channels.
ColorValue unpackArgb(uint32_t argb) {
    return {((argb >> 16) & 255) / 255.0f, ((argb >> 8) & 255) / 255.0f, (argb & 255) / 255.0f,
            (argb >> 24) / 255.0f};
}

// Row-vector product r = a * b of device matrices.
Mat4 product(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[4 * i + k] * b.m[4 * k + j];
            r.m[4 * i + j] = s;
        }
    return r;
}

GLenum blendFactor(uint32_t b) {
    switch (b) {
    case blend::Zero: return GL_ZERO;
    case blend::One: return GL_ONE;
    case blend::SrcColor: return GL_SRC_COLOR;
    case blend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case blend::SrcAlpha: return GL_SRC_ALPHA;
    case blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case blend::DestAlpha: return GL_DST_ALPHA;
    case blend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case blend::DestColor: return GL_DST_COLOR;
    case blend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
    }
}

GLenum compareFunc(uint32_t c) {
    switch (c) {
    case cmp::Never: return GL_NEVER;
    case cmp::Less: return GL_LESS;
    case cmp::Equal: return GL_EQUAL;
    case cmp::LessEqual: return GL_LEQUAL;
    case cmp::Greater: return GL_GREATER;
    case cmp::NotEqual: return GL_NOTEQUAL;
    case cmp::GreaterEqual: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

GLenum primitiveMode(PrimitiveType t) {
    switch (t) {
    case PrimitiveType::PointList: return GL_POINTS;
    case PrimitiveType::LineList: return GL_LINES;
    case PrimitiveType::LineStrip: return GL_LINE_STRIP;
    case PrimitiveType::TriangleList: return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan: return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

GLenum addressMode(uint32_t a) {
    if (a == taddress::Clamp) return GL_CLAMP_TO_EDGE;
    if (a == taddress::Mirror) return GL_MIRRORED_REPEAT;
    return GL_REPEAT;
}

struct PixelTransfer {
    GLenum format, type;
    bool opaque; // the format has no alpha: read alpha as 1
};

bool transferOf(Format f, PixelTransfer* out) {
    switch (f) {
    case Format::A8R8G8B8: *out = {GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false}; return true;
    case Format::X8R8G8B8: *out = {GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, true}; return true;
    case Format::R5G6B5: *out = {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true}; return true;
    case Format::A1R5G5B5: *out = {GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false}; return true;
    case Format::X1R5G5B5: *out = {GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true}; return true;
    case Format::A4R4G4B4: *out = {GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false}; return true;
    case Format::X4R4G4B4: *out = {GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, true}; return true;
    default: return false;
    }
}

} // namespace

// Sends what differs between the shadow and the draw's state.
void GlDevice::Gl::apply(const GlState& want) {
    GlState& sh = shadow;
    auto differs = [](uint32_t& have, uint32_t w) {
        if (have == w) return false;
        have = w;
        return true;
    };
    if (differs(sh.program, want.program)) send(glUseProgram, GLuint(want.program));
    if (differs(sh.fbo, want.fbo)) send(glBindFramebuffer, GLenum(GL_FRAMEBUFFER), GLuint(want.fbo));
    if (differs(sh.vao, want.vao)) send(glBindVertexArray, GLuint(want.vao));
    if (std::memcmp(sh.viewport, want.viewport, sizeof sh.viewport) != 0) {
        std::memcpy(sh.viewport, want.viewport, sizeof sh.viewport);
        send(glViewport, GLint(want.viewport[0]), GLint(want.viewport[1]), GLsizei(want.viewport[2]),
             GLsizei(want.viewport[3]));
    }
    if (!(sh.depthRange[0] == want.depthRange[0] && sh.depthRange[1] == want.depthRange[1])) {
        sh.depthRange[0] = want.depthRange[0];
        sh.depthRange[1] = want.depthRange[1];
        send(glDepthRange, double(want.depthRange[0]), double(want.depthRange[1]));
    }
    auto toggle = [&](uint32_t& have, uint32_t on, GLenum cap) {
        if (differs(have, on)) send(on ? glEnable : glDisable, cap);
    };
    // Factors and compare functions only matter while their test is on.
    toggle(sh.blend, want.blend, GL_BLEND);
    if (want.blend && (sh.srcBlend != want.srcBlend || sh.dstBlend != want.dstBlend)) {
        sh.srcBlend = want.srcBlend;
        sh.dstBlend = want.dstBlend;
        send(glBlendFunc, GLenum(want.srcBlend), GLenum(want.dstBlend));
    }
    toggle(sh.depthTest, want.depthTest, GL_DEPTH_TEST);
    if (want.depthTest && differs(sh.depthFunc, want.depthFunc)) send(glDepthFunc, GLenum(want.depthFunc));
    if (differs(sh.depthMask, want.depthMask)) send(glDepthMask, GLboolean(want.depthMask));
    toggle(sh.cull, want.cull, GL_CULL_FACE);
    if (want.cull && differs(sh.frontFace, want.frontFace)) send(glFrontFace, GLenum(want.frontFace));
    for (uint32_t u = 0; u < 2; ++u) {
        if (!want.texture[u]) continue; // the stage reads no texture: leave the unit as it is
        bindUnitTexture(u, want.texture[u]);
        if (differs(sh.sampler[u], want.sampler[u])) send(glBindSampler, u, GLuint(want.sampler[u]));
    }
}

std::unique_ptr<GlDevice> GlDevice::create(SDL_Window* window, uint32_t w, uint32_t h) {
    if (!window || w == 0 || h == 0) return nullptr;
    std::unique_ptr<GlDevice> d(new GlDevice());
    if (!d->init(window, w, h)) return nullptr;
    return d;
}

bool GlDevice::init(SDL_Window* window, uint32_t w, uint32_t h) {
    window_ = window;
    width_ = w;
    height_ = h;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    context_ = SDL_GL_CreateContext(window);
    if (!context_) {
        std::fprintf(stderr, "gfx: no OpenGL 3.3 context: %s\n", SDL_GetError());
        return false;
    }
    hostKeepGraphicsDriverLoaded();
    SDL_GL_MakeCurrent(window, context_);
    SDL_GL_SetSwapInterval(0);
    gl_ = std::make_unique<Gl>();
    Gl& g = *gl_;
    g.stats = &current_;

    GLuint vs = compile(GL_VERTEX_SHADER, shaders::kVertex);
    GLuint fs = compile(GL_FRAGMENT_SHADER, shaders::kFragment);
    if (!vs || !fs) return false;
    g.program = glCreateProgram();
    glAttachShader(g.program, vs);
    glAttachShader(g.program, fs);
    glLinkProgram(g.program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(g.program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(g.program, sizeof log, nullptr, log);
        std::fprintf(stderr, "gfx: shader link failed: %s\n", log);
        return false;
    }
    glUseProgram(g.program);
    // Each element's own location: an upload starting at element i sets the
    // elements from i on.
    for (int i = 0; i < slot::Count; ++i)
        g.stateLoc[i] = glGetUniformLocation(g.program, ("uState[" + std::to_string(i) + "]").c_str());
    glUniform1i(glGetUniformLocation(g.program, "uTexture0"), 0);
    glUniform1i(glGetUniformLocation(g.program, "uTexture1"), 1);

    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo); // stays bound: the batch buffer
    // The batch's one vertex layout; draws pick their first vertex, indices
    // come from the same buffer.
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.vbo);
    auto attrib = [](GLuint idx, GLint size, GLenum kind, GLboolean norm, size_t offset) {
        glEnableVertexAttribArray(idx);
        glVertexAttribPointer(idx, size, kind, norm, GLsizei(sizeof(BatchVertex)), reinterpret_cast<const void*>(offset));
    };
    attrib(0, 4, GL_FLOAT, GL_FALSE, offsetof(BatchVertex, position));
    attrib(1, 3, GL_FLOAT, GL_FALSE, offsetof(BatchVertex, normal));
    attrib(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(BatchVertex, diffuse));
    attrib(3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(BatchVertex, specular));
    attrib(4, 2, GL_FLOAT, GL_FALSE, offsetof(BatchVertex, tex[0]));
    attrib(5, 2, GL_FLOAT, GL_FALSE, offsetof(BatchVertex, tex[1]));
    glCullFace(GL_BACK);                  // front faces are chosen by winding instead
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // The back buffer.
    glGenFramebuffers(1, &g.fbo);
    glGenRenderbuffers(1, &g.colourRb);
    glGenRenderbuffers(1, &g.depthRb);
    glBindRenderbuffer(GL_RENDERBUFFER, g.colourRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, GLsizei(w), GLsizei(h));
    glBindRenderbuffer(GL_RENDERBUFFER, g.depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(w), GLsizei(h));
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g.colourRb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, g.depthRb);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "gfx: back buffer incomplete\n");
        return false;
    }
    viewport_ = {0, 0, w, h, 0.0f, 1.0f};
    caps_.maxTextureWidth = caps_.maxTextureHeight = 2048;
    keepUnseenFrames_ = !env::headless();
    invalidateStateCache();
    return glGetError() == GL_NO_ERROR;
}

GlDevice::~GlDevice() {
    if (context_) {
        SDL_GL_MakeCurrent(window_, context_);
        if (gl_) flush();
        freeAllResources(); // textures first, while the context lives
        if (gl_) {
            Gl& g = *gl_;
            glDeleteFramebuffers(1, &g.fbo);
            glDeleteRenderbuffers(1, &g.colourRb);
            glDeleteRenderbuffers(1, &g.depthRb);
            glDeleteBuffers(1, &g.vbo);
            glDeleteVertexArrays(1, &g.vao);
            for (auto& [key, sampler] : g.samplers) glDeleteSamplers(1, &sampler);
            if (g.program) glDeleteProgram(g.program);
        }
        SDL_GL_DeleteContext(context_);
    }
}

void GlDevice::makeCurrent() {
    if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
}

void GlDevice::invalidateStateCache() {
    if (!gl_) return;
    gl_->shadow = GlState{};
    gl_->sendAllValues = true;
    dirty_ = ~0u;
}

void GlDevice::onTextureFreed(MemoryTexture* t) {
    if (!t->rendererHandle || !gl_) return;
    makeCurrent();
    flush(); // queued draws may still read it
    GLuint name = t->rendererHandle;
    gl_->send(glDeleteTextures, 1, &name);
    // Deleting unbinds it from every unit.
    for (auto& bound : gl_->shadow.texture)
        if (bound == name) bound = 0;
    t->rendererHandle = 0;
}

// ---- State setters: note which state values must be computed again --------

void GlDevice::setRenderState(RenderState state, uint32_t value) {
    if (getRenderState(state) == value) return;
    StateDevice::setRenderState(state, value);
    dirty_ |= dirty::RenderStates;
}

void GlDevice::setTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) {
    if (getTextureStageState(stage, state) == value) return;
    StateDevice::setTextureStageState(stage, state, value);
    dirty_ |= dirty::Stages;
}

void GlDevice::setTransform(TransformType type, const Mat4& m) {
    if (getTransform(type) == m) return;
    StateDevice::setTransform(type, m);
    dirty_ |= dirty::Transforms;
    if (type == TransformType::View) dirty_ |= dirty::Lights; // lights are sent in camera space
}

void GlDevice::setLight(uint32_t index, const Light& l) {
    if (index >= kMaxLights || std::memcmp(&lights_[index], &l, sizeof l) == 0) return;
    StateDevice::setLight(index, l);
    dirty_ |= dirty::Lights;
}

void GlDevice::lightEnable(uint32_t index, bool enable) {
    if (getLightEnable(index) == enable) return;
    StateDevice::lightEnable(index, enable);
    dirty_ |= dirty::Lights;
}

void GlDevice::setMaterial(const Material& m) {
    if (std::memcmp(&material_, &m, sizeof m) == 0) return;
    StateDevice::setMaterial(m);
    dirty_ |= dirty::Material;
}

void GlDevice::setViewport(const Viewport& vp) {
    StateDevice::setViewport(vp);
    dirty_ |= dirty::Viewport;
}

// ---- Draws -----------------------------------------------------------------

// A stage reads its texture when it and every stage before it are enabled.
static bool stageReadsTexture(const std::vector<std::vector<uint32_t>>& stages, uint32_t stage) {
    for (uint32_t s = 0; s <= stage; ++s)
        if (stages[s][uint32_t(TextureStageState::ColorOp)] == top::Disable) return false;
    return true;
}

// The GL name of the stage's texture, uploaded if its texels changed; 0 for
// none or a format OpenGL cannot take.
uint32_t GlDevice::prepareTexture(uint32_t stage) {
    auto* t = dynamic_cast<MemoryTexture*>(stageTextures_[stage]);
    PixelTransfer px{};
    if (!t || !transferOf(t->format(), &px)) return 0;
    Gl& g = *gl_;
    if (!t->rendererHandle) {
        GLuint name = 0;
        g.send(glGenTextures, 1, &name);
        t->rendererHandle = name;
    }
    if (t->uploadedRevision != t->revision()) {
        flush(); // queued draws read the texels they were queued with
        g.bindUnitTexture(stage, t->rendererHandle);
        for (uint32_t l = 0; l < t->levelCount(); ++l)
            g.send(glTexImage2D, GLenum(GL_TEXTURE_2D), GLint(l), GLint(GL_RGBA8), GLsizei(t->levelWidth(l)),
                   GLsizei(t->levelHeight(l)), 0, px.format, px.type,
                   static_cast<const void*>(t->levelBytes(l).data()));
        g.send(glTexParameteri, GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_MAX_LEVEL), GLint(t->levelCount() - 1));
        g.send(glTexParameteri, GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_SWIZZLE_A),
               GLint(px.opaque ? GL_ONE : GL_ALPHA));
        t->uploadedRevision = t->revision();
    }
    return t->rendererHandle;
}

// Filtering and addressing belong to the stage, not to the texture: one
// sampler object per combination, bound to the stage's unit.
uint32_t GlDevice::samplerFor(uint32_t stage) {
    const auto& st = stageStates_[stage];
    uint32_t mag = st[uint32_t(TextureStageState::MagFilter)] >= texf::Linear ? 1 : 0;
    uint32_t min = std::min<uint32_t>(st[uint32_t(TextureStageState::MinFilter)], texf::Linear);
    uint32_t mip = std::min<uint32_t>(st[uint32_t(TextureStageState::MipFilter)], texf::Linear);
    uint32_t u = st[uint32_t(TextureStageState::AddressU)] & 0xFF;
    uint32_t v = st[uint32_t(TextureStageState::AddressV)] & 0xFF;
    uint32_t key = mag | min << 1 | mip << 3 | u << 8 | v << 16;
    Gl& g = *gl_;
    auto found = g.samplers.find(key);
    if (found != g.samplers.end()) return found->second;
    bool linMin = min >= texf::Linear;
    GLenum minMode = linMin ? GL_LINEAR : GL_NEAREST;
    if (mip == texf::Point) minMode = linMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (mip >= texf::Linear) minMode = linMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    GLuint s = 0;
    g.send(glGenSamplers, 1, &s);
    g.send(glSamplerParameteri, s, GLenum(GL_TEXTURE_MAG_FILTER), GLint(mag ? GL_LINEAR : GL_NEAREST));
    g.send(glSamplerParameteri, s, GLenum(GL_TEXTURE_MIN_FILTER), GLint(minMode));
    g.send(glSamplerParameteri, s, GLenum(GL_TEXTURE_WRAP_S), GLint(addressMode(u)));
    g.send(glSamplerParameteri, s, GLenum(GL_TEXTURE_WRAP_T), GLint(addressMode(v)));
    g.samplers.emplace(key, s);
    return s;
}

// Brings the state values up to date with the device states; only groups a
// setter touched are computed again, and only slots whose value differs are
// marked for sending.
void GlDevice::refreshStateValues(uint32_t fvfCode, const uint32_t (&textures)[2]) {
    Gl& g = *gl_;
    auto R = [&](RenderState s) { return float(renderStates_[uint32_t(s)]); };
    auto on = [&](RenderState s) { return renderStates_[uint32_t(s)] != 0 ? 1.0f : 0.0f; };
    auto flag = [](bool b) { return b ? 1.0f : 0.0f; };
    g.put(slot::Flags, flag((fvfCode & fvf::PositionMask) == fvf::XyzRhw), flag(fvfCode & fvf::Normal),
          flag(fvfCode & fvf::Diffuse), flag(fvfCode & fvf::Specular));
    if (dirty_ & dirty::Viewport)
        g.put(slot::Viewport, float(viewport_.x), float(viewport_.y), float(viewport_.width),
              float(viewport_.height));
    if (dirty_ & dirty::Transforms) {
        g.putMatrix(slot::WorldView, product(world_, view_));
        g.putMatrix(slot::Projection, projection_);
        for (int s = 0; s < 2; ++s) g.putMatrix(slot::TexMatrix + 4 * s, textureTransforms_[s]);
    }
    if (dirty_ & dirty::Material) {
        g.put(slot::MatDiffuse, material_.diffuse);
        g.put(slot::MatAmbient, material_.ambient);
        g.put(slot::MatSpecular, material_.specular);
        g.put(slot::MatEmissive, material_.emissive);
    }
    if (dirty_ & (dirty::Material | dirty::RenderStates)) {
        bool fogOn = renderStates_[uint32_t(RenderState::FogEnable)] != 0;
        uint32_t table = fogOn ? renderStates_[uint32_t(RenderState::FogTableMode)] : 0;
        g.put(slot::PowerAndFog, material_.power, on(RenderState::SpecularEnable),
              fogOn && table == 0 ? R(RenderState::FogVertexMode) : 0.0f, on(RenderState::RangeFogEnable));
        g.put(slot::Lighting, on(RenderState::Lighting), on(RenderState::NormalizeNormals),
              on(RenderState::LocalViewer), on(RenderState::ColorVertex));
        g.put(slot::MaterialSources, R(RenderState::AmbientMaterialSource), R(RenderState::DiffuseMaterialSource),
              R(RenderState::SpecularMaterialSource), R(RenderState::EmissiveMaterialSource));
        g.put(slot::GlobalAmbient, unpackArgb(renderStates_[uint32_t(RenderState::Ambient)]));
        g.put(slot::Fog, bitsFloat(renderStates_[uint32_t(RenderState::FogStart)]),
              bitsFloat(renderStates_[uint32_t(RenderState::FogEnd)]),
              bitsFloat(renderStates_[uint32_t(RenderState::FogDensity)]), flag(fogOn));
        ColorValue fc = unpackArgb(renderStates_[uint32_t(RenderState::FogColor)]);
        g.put(slot::FogColour, fc.r, fc.g, fc.b, float(table));
        g.put(slot::TextureFactor, unpackArgb(renderStates_[uint32_t(RenderState::TextureFactor)]));
        g.put(slot::AlphaTest, on(RenderState::AlphaTestEnable), R(RenderState::AlphaFunc),
              float(renderStates_[uint32_t(RenderState::AlphaRef)] & 0xFF), 0.0f);
    }
    for (uint32_t s = 0; s < 2; ++s) {
        const auto& st = stageStates_[s];
        auto S = [&](TextureStageState k) { return float(st[uint32_t(k)]); };
        uint32_t tci = st[uint32_t(TextureStageState::TexCoordIndex)];
        g.put(slot::StageCoords + int(s), float(tci >> 16), float(tci & 0xFFFF),
              S(TextureStageState::TextureTransformFlags), flag(textures[s] != 0));
        if (dirty_ & dirty::Stages) {
            g.put(slot::StageOps + 2 * int(s), S(TextureStageState::ColorOp), S(TextureStageState::ColorArg1),
                  S(TextureStageState::ColorArg2), S(TextureStageState::AlphaOp));
            g.put(slot::StageOps + 2 * int(s) + 1, S(TextureStageState::AlphaArg1), S(TextureStageState::AlphaArg2),
                  0.0f, 0.0f);
        }
    }
    if (dirty_ & dirty::Lights) {
        for (uint32_t i = 0; i < kMaxLights; ++i) {
            const Light& l = lights_[i];
            const int base = slot::Lights + int(i) * slot::kLightSlots;
            g.put(base + slot::LightTypeRange, lightEnabled_[i] ? float(l.type) : 0.0f, l.range, 0.0f, 0.0f);
            if (!lightEnabled_[i]) continue; // the rest is not read
            g.put(base + slot::LightDiffuse, l.diffuse);
            g.put(base + slot::LightSpecular, l.specular);
            g.put(base + slot::LightAmbient, l.ambient);
            // World to camera space through the view matrix.
            const auto& v = view_.m;
            const Vector3& p = l.position;
            const Vector3& d = l.direction;
            float pos[3], dir[3];
            for (int k = 0; k < 3; ++k) {
                pos[k] = p.x * v[k] + p.y * v[4 + k] + p.z * v[8 + k] + v[12 + k];
                dir[k] = d.x * v[k] + d.y * v[4 + k] + d.z * v[8 + k];
            }
            float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
            if (len > 0)
                for (float& c : dir) c /= len;
            g.put(base + slot::LightPos, pos[0], pos[1], pos[2], 0.0f);
            g.put(base + slot::LightDir, dir[0], dir[1], dir[2], 0.0f);
            g.put(base + slot::LightAtt, l.attenuation0, l.attenuation1, l.attenuation2, 0.0f);
            g.put(base + slot::LightSpot, l.falloff, std::cos(l.theta / 2), std::cos(l.phi / 2), 0.0f);
        }
    }
    dirty_ = 0;
}

void GlDevice::draw(PrimitiveType type, const DrawSource& src, uint32_t primitiveCount) {
    if (!gl_ || src.stride == 0) return;
    if (frameUnseen()) {
        // Counted as drawn, so the frame's figures stay those of a drawn one.
        ++current_.draws;
        ++drawCalls_;
        if (type >= PrimitiveType::TriangleList) triangles_ += primitiveCount;
        return;
    }
    makeCurrent();
    Gl& g = *gl_;

    // The vertices the draw reads: all of them, or the span its indices name.
    uint32_t lo = 0, hi = src.vertexCount;
    const uint32_t isize = indexBytes(src.indexFormat);
    if (src.indices) {
        lo = ~0u, hi = 0;
        auto* ip = static_cast<const uint8_t*>(src.indices);
        for (uint32_t i = 0; i < src.indexCount; ++i) {
            uint32_t v;
            if (isize == 2) {
                uint16_t s;
                std::memcpy(&s, ip + 2 * size_t(i), 2);
                v = s;
            } else {
                std::memcpy(&v, ip + 4 * size_t(i), 4);
            }
            lo = std::min(lo, v);
            hi = std::max(hi, v + 1);
        }
    }
    const size_t vertexBytes = size_t(hi - lo) * sizeof(BatchVertex);
    const size_t indexBytesTotal = size_t(src.indexCount) * isize;
    if (g.staging.size() + vertexBytes + indexBytesTotal + sizeof(BatchVertex) + 4 > kBatchBytes) flush();

    if (!caching_) {
        dirty_ = ~0u;
        g.sendAllValues = true;
    }
    uint32_t textures[2] = {0, 0};
    Packet p;
    for (uint32_t s = 0; s < 2; ++s) {
        p.state.texture[s] = p.state.sampler[s] = 0;
        if (!stageReadsTexture(stageStates_, s)) continue;
        textures[s] = prepareTexture(s);
        p.state.texture[s] = textures[s];
        p.state.sampler[s] = textures[s] ? samplerFor(s) : 0;
    }
    refreshStateValues(src.fvf, textures);
    if (g.sendAllValues) {
        g.changedLo = 0;
        g.changedHi = slot::Count - 1;
        g.sendAllValues = false;
    }
    if (g.changedHi >= g.changedLo) {
        p.valuesFirst = uint32_t(g.changedLo);
        p.valuesCount = uint32_t(g.changedHi - g.changedLo + 1);
        p.valuesOffset = g.valueCopies.size();
        const float* from = g.values[g.changedLo];
        g.valueCopies.insert(g.valueCopies.end(), from, from + 4 * p.valuesCount);
        g.changedLo = slot::Count;
        g.changedHi = -1;
    }

    // GL states.
    auto R = [&](RenderState s) { return renderStates_[uint32_t(s)]; };
    GlState& st = p.state;
    st.program = g.program;
    st.fbo = g.fbo;
    st.vao = g.vao;
    st.viewport[0] = viewport_.x;
    st.viewport[1] = uint32_t(int32_t(height_) - int32_t(viewport_.y + viewport_.height));
    st.viewport[2] = viewport_.width;
    st.viewport[3] = viewport_.height;
    st.depthRange[0] = viewport_.minZ;
    st.depthRange[1] = viewport_.maxZ;
    st.blend = R(RenderState::AlphaBlendEnable) != 0;
    st.srcBlend = blendFactor(R(RenderState::SrcBlend));
    st.dstBlend = blendFactor(R(RenderState::DestBlend));
    st.depthTest = R(RenderState::ZEnable) != 0;
    st.depthFunc = compareFunc(R(RenderState::ZFunc));
    st.depthMask = R(RenderState::ZWriteEnable) != 0;
    uint32_t c = R(RenderState::CullMode);
    st.cull = c == cull::CW || c == cull::CCW;
    // The device culls triangles wound that way on screen.
    st.frontFace = c == cull::CCW ? GL_CW : GL_CCW;

    // The draw's vertices in the batch layout (first vertex at a whole
    // multiple of its size) and its indices into the batch.
    p.mode = primitiveMode(type);
    size_t at = roundUp(g.staging.size(), sizeof(BatchVertex));
    p.first = GLint(at / sizeof(BatchVertex));
    g.staging.resize(at + vertexBytes);
    SourceLayout(src.fvf, src.stride)
        .convert(src.vertices + size_t(lo) * src.stride, hi - lo,
                 g.staging.data() + at);
    if (src.indices) {
        p.first -= GLint(lo); // indices name vertices from the span's start
        p.count = GLsizei(src.indexCount);
        p.indexType = isize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        p.indexOffset = roundUp(g.staging.size(), 4);
        g.staging.resize(p.indexOffset + indexBytesTotal);
        std::memcpy(g.staging.data() + p.indexOffset, src.indices, indexBytesTotal);
    } else {
        p.count = GLsizei(src.vertexCount);
    }
    g.queue.push_back(p);
    ++drawCalls_;
    if (type >= PrimitiveType::TriangleList) triangles_ += primitiveCount;
}

void GlDevice::flush() {
    if (!gl_ || gl_->queue.empty()) return;
    makeCurrent();
    Gl& g = *gl_;
    // One upload for the whole batch; a new store each time, so OpenGL never
    // waits for draws still reading the last one.
    g.send(glBufferData, GLenum(GL_ARRAY_BUFFER), GLsizeiptr(g.staging.size()),
           static_cast<const void*>(g.staging.data()), GLenum(GL_STREAM_DRAW));
    for (const Packet& p : g.queue) {
        if (!caching_) g.shadow = GlState{};
        g.apply(p.state);
        if (p.valuesCount)
            g.send(glUniform4fv, g.stateLoc[p.valuesFirst], GLsizei(p.valuesCount), g.valueCopies.data() + p.valuesOffset);
        if (p.indexType)
            g.send(glDrawElementsBaseVertex, p.mode, p.count, p.indexType,
                   reinterpret_cast<const void*>(p.indexOffset), p.first);
        else
            g.send(glDrawArrays, p.mode, p.first, p.count);
    }
    current_.draws += g.queue.size() - heldDraws_;
    heldDraws_ = 0;
    g.queue.clear();
    g.staging.clear();
    g.valueCopies.clear();
}

void GlDevice::dropHeldFrame() {
    Gl& g = *gl_;
    g.queue.clear();
    g.staging.clear();
    g.valueCopies.clear();
    heldDraws_ = 0;
    // The dropped draws carried state values OpenGL never got: the next
    // draw sends them all.
    g.sendAllValues = true;
}

void GlDevice::finish() {
    if (!gl_) return;
    makeCurrent();
    flush();
    gl_->send(glFinish);
}

void GlDevice::drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    DrawSource src;
    if (resolveDraw(type, startVertex, primitiveCount, &src)) draw(type, src, primitiveCount);
}

void GlDevice::drawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                    uint32_t startIndex, uint32_t primitiveCount) {
    DrawSource src;
    if (resolveIndexedDraw(type, minIndex, numVertices, startIndex, primitiveCount, &src))
        draw(type, src, primitiveCount);
}

void GlDevice::drawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices, uint32_t stride) {
    DrawSource src;
    if (resolveUserDraw(type, primitiveCount, vertices, stride, fvf_, &src)) draw(type, src, primitiveCount);
}

void GlDevice::drawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                      uint32_t primitiveCount, const void* indices, Format indexFormat,
                                      const void* vertices, uint32_t stride) {
    DrawSource src;
    if (resolveIndexedUserDraw(type, minIndex, numVertices, primitiveCount, indices, indexFormat, vertices, stride,
                               fvf_, &src))
        draw(type, src, primitiveCount);
}

// ---- Frame -----------------------------------------------------------------

void GlDevice::clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
    if (!gl_ || frameUnseen()) return;
    makeCurrent();
    // A clear of the whole back buffer's colour and depth, before anything
    // else was drawn after the last present, hides the held frame entirely
    // (draws use no stencil).
    const bool whole = viewport_.x == 0 && viewport_.y == 0 && viewport_.width == width_ &&
                       viewport_.height == height_;
    if (heldDraws_ != 0 && heldDraws_ == gl_->queue.size() && whole &&
        (flags & (clearflag::Target | clearflag::ZBuffer)) == (clearflag::Target | clearflag::ZBuffer))
        dropHeldFrame();
    flush();
    Gl& g = *gl_;
    // A clear covers the viewport.
    g.send(glEnable, GLenum(GL_SCISSOR_TEST));
    g.send(glScissor, GLint(viewport_.x), GLint(height_) - GLint(viewport_.y + viewport_.height),
           GLsizei(viewport_.width), GLsizei(viewport_.height));
    GLbitfield mask = 0;
    if (flags & clearflag::Target) {
        const ColorValue c = unpackArgb(argb);
        g.send(glClearColor, c.r, c.g, c.b, c.a);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & clearflag::ZBuffer) {
        g.send(glClearDepth, double(z));
        if (g.shadow.depthMask != GL_TRUE) g.send(glDepthMask, GLboolean(GL_TRUE));
        g.shadow.depthMask = GL_TRUE;
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & clearflag::Stencil) {
        g.send(glClearStencil, GLint(stencil));
        g.send(glStencilMask, 0xFFu);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    g.send(glClear, mask);
    g.send(glDisable, GLenum(GL_SCISSOR_TEST));
}

bool GlDevice::present() {
    if (!gl_) return false;
    makeCurrent();
    Gl& g = *gl_;
    if (keepUnseenFrames_ || shot::wanted(current_.frame + 1)) {
        flush();
        saveShotIfAsked();
    } else {
        // A headless frame nobody saves is held unrasterised: the next
        // frame's clear drops it when it hides all of it, and anything else
        // (a draw, a texture change, reading the pixels) sends it first.
        // Its draws count in this frame.
        current_.draws += g.queue.size() - heldDraws_;
        heldDraws_ = g.queue.size();
    }
    // A headless window is never seen: the frame stays in the back buffer,
    // where saved frames and readPixels find it, and the copy to the window
    // (a full-screen pass on a software driver) is left out.
    if (!env::headless()) {
        int ww = 0, wh = 0;
        SDL_GL_GetDrawableSize(window_, &ww, &wh);
        g.send(glBindFramebuffer, GLenum(GL_READ_FRAMEBUFFER), g.fbo);
        g.send(glBindFramebuffer, GLenum(GL_DRAW_FRAMEBUFFER), 0u);
        g.send(glBlitFramebuffer, 0, 0, GLint(width_), GLint(height_), 0, 0, ww, wh, GLbitfield(GL_COLOR_BUFFER_BIT),
               GLenum((ww == GLint(width_) && wh == GLint(height_)) ? GL_NEAREST : GL_LINEAR));
        SDL_GL_SwapWindow(window_);
        g.send(glBindFramebuffer, GLenum(GL_FRAMEBUFFER), g.fbo);
    }

    last_ = current_;
    if (trace::enabled())
        trace::write(last_.frame, "gfx",
                     "draws=" + std::to_string(last_.draws) + " gl_calls=" + std::to_string(last_.glCalls));
    current_ = FrameStats{last_.frame + 1, 0, 0};
    return true;
}

bool GlDevice::frameUnseen() const {
    if (keepUnseenFrames_) return false;
    const int64_t lead = env::shotLead();
    return lead >= 0 && !shot::wantedWithin(current_.frame + 1, uint64_t(lead));
}

void GlDevice::saveShotIfAsked() {
    const uint64_t presented = current_.frame + 1;
    if (!shot::wanted(presented)) return;
    std::vector<uint32_t> pixels(size_t(width_) * height_);
    if (readPixels(0, 0, width_, height_, pixels.data())) {
        const std::string path = shot::pathFor(presented);
        if (shot::writePng(path, pixels.data(), width_, height_) && trace::enabled())
            trace::write(current_.frame, "shot", path);
    }
}

bool GlDevice::readPixels(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t* argbOut) {
    if (!gl_ || !argbOut || w == 0 || h == 0 || x >= width_ || y >= height_ || w > width_ - x ||
        h > height_ - y)
        return false;
    makeCurrent();
    flush();
    Gl& g = *gl_;
    g.send(glPixelStorei, GLenum(GL_PACK_ALIGNMENT), 4);
    std::vector<uint32_t> rows(size_t(w) * h);
    g.send(glReadPixels, GLint(x), GLint(height_ - y - h), GLsizei(w), GLsizei(h), GLenum(GL_BGRA),
           GLenum(GL_UNSIGNED_INT_8_8_8_8_REV), static_cast<void*>(rows.data()));
    // OpenGL rows run bottom up.
    for (uint32_t r = 0; r < h; ++r) std::memcpy(argbOut + size_t(r) * w, rows.data() + size_t(h - 1 - r) * w, 4 * w);
    return g.send(glGetError) == GL_NO_ERROR;
}

} // namespace host::gfx
