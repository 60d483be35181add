#include "host/gfx/gl_device.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/gfx/gl_shaders.h"

namespace host::gfx {

struct GlDevice::Gl {
    GLuint program = 0, vao = 0, vbo = 0, ebo = 0;
    GLuint fbo = 0, colourRb = 0, depthRb = 0;
    std::vector<uint8_t> scratch;
    // Uniform locations by name, looked up once.
    struct {
        GLint pretransformed, viewport, worldView, projection, hasNormal, hasDiffuse, hasSpecular;
        GLint lighting, normalize, localViewer, colorVertex, ambientSrc, diffuseSrc, specularSrc, emissiveSrc;
        GLint matDiffuse, matAmbient, matSpecular, matEmissive, matPower, globalAmbient;
        GLint lightType, lightDiffuse, lightSpecular, lightAmbient, lightPos, lightDir, lightRange, lightAtt,
            lightSpot;
        GLint specularEnable, vertexFog, rangeFog, fogStart, fogEnd, fogDensity;
        GLint texGen, texIndex, texTransform, texMatrix;
        GLint texture0, texture1, textureBound, colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
        GLint textureFactor, fogEnable, tableFog, fogColor, alphaTest, alphaFunc, alphaRef;
    } u{};
};

namespace {

GLuint compile(GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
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

void colour(GLint loc, const ColorValue& c) { glUniform4f(loc, c.r, c.g, c.b, c.a); }

void colour(GLint loc, uint32_t argb) { colour(loc, unpackArgb(argb)); }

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
    SDL_GL_MakeCurrent(window, context_);
    SDL_GL_SetSwapInterval(0);
    gl_ = std::make_unique<Gl>();
    Gl& g = *gl_;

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
    auto loc = [&](const char* n) { return glGetUniformLocation(g.program, n); };
    auto& u = g.u;
    u.pretransformed = loc("uPretransformed");
    u.viewport = loc("uViewport");
    u.worldView = loc("uWorldView");
    u.projection = loc("uProjection");
    u.hasNormal = loc("uHasNormal");
    u.hasDiffuse = loc("uHasDiffuse");
    u.hasSpecular = loc("uHasSpecular");
    u.lighting = loc("uLighting");
    u.normalize = loc("uNormalize");
    u.localViewer = loc("uLocalViewer");
    u.colorVertex = loc("uColorVertex");
    u.ambientSrc = loc("uAmbientSrc");
    u.diffuseSrc = loc("uDiffuseSrc");
    u.specularSrc = loc("uSpecularSrc");
    u.emissiveSrc = loc("uEmissiveSrc");
    u.matDiffuse = loc("uMatDiffuse");
    u.matAmbient = loc("uMatAmbient");
    u.matSpecular = loc("uMatSpecular");
    u.matEmissive = loc("uMatEmissive");
    u.matPower = loc("uMatPower");
    u.globalAmbient = loc("uGlobalAmbient");
    u.lightType = loc("uLightType");
    u.lightDiffuse = loc("uLightDiffuse");
    u.lightSpecular = loc("uLightSpecular");
    u.lightAmbient = loc("uLightAmbient");
    u.lightPos = loc("uLightPos");
    u.lightDir = loc("uLightDir");
    u.lightRange = loc("uLightRange");
    u.lightAtt = loc("uLightAtt");
    u.lightSpot = loc("uLightSpot");
    u.specularEnable = loc("uSpecularEnable");
    u.vertexFog = loc("uVertexFog");
    u.rangeFog = loc("uRangeFog");
    u.fogStart = loc("uFogStart");
    u.fogEnd = loc("uFogEnd");
    u.fogDensity = loc("uFogDensity");
    u.texGen = loc("uTexGen");
    u.texIndex = loc("uTexIndex");
    u.texTransform = loc("uTexTransform");
    u.texMatrix = loc("uTexMatrix");
    u.texture0 = loc("uTexture0");
    u.texture1 = loc("uTexture1");
    u.textureBound = loc("uTextureBound");
    u.colorOp = loc("uColorOp");
    u.colorArg1 = loc("uColorArg1");
    u.colorArg2 = loc("uColorArg2");
    u.alphaOp = loc("uAlphaOp");
    u.alphaArg1 = loc("uAlphaArg1");
    u.alphaArg2 = loc("uAlphaArg2");
    u.textureFactor = loc("uTextureFactor");
    u.fogEnable = loc("uFogEnable");
    u.tableFog = loc("uTableFog");
    u.fogColor = loc("uFogColor");
    u.alphaTest = loc("uAlphaTest");
    u.alphaFunc = loc("uAlphaFunc");
    u.alphaRef = loc("uAlphaRef");
    glUniform1i(u.texture0, 0);
    glUniform1i(u.texture1, 1);

    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);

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
    return glGetError() == GL_NO_ERROR;
}

GlDevice::~GlDevice() {
    if (context_) {
        SDL_GL_MakeCurrent(window_, context_);
        freeAllResources(); // textures first, while the context lives
        if (gl_) {
            Gl& g = *gl_;
            glDeleteFramebuffers(1, &g.fbo);
            glDeleteRenderbuffers(1, &g.colourRb);
            glDeleteRenderbuffers(1, &g.depthRb);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ebo);
            glDeleteVertexArrays(1, &g.vao);
            if (g.program) glDeleteProgram(g.program);
        }
        SDL_GL_DeleteContext(context_);
    }
}

void GlDevice::onTextureFreed(MemoryTexture* t) {
    if (t->rendererHandle) {
        GLuint name = t->rendererHandle;
        glDeleteTextures(1, &name);
        t->rendererHandle = 0;
    }
}

void GlDevice::finish() { glFinish(); }

void GlDevice::bindTextures() {
    const auto& u = gl_->u;
    GLint bound[2] = {0, 0};
    for (uint32_t s = 0; s < 2; ++s) {
        glActiveTexture(GL_TEXTURE0 + s);
        auto* t = dynamic_cast<MemoryTexture*>(stageTextures_[s]);
        PixelTransfer px{};
        if (!t || !transferOf(t->format(), &px)) {
            glBindTexture(GL_TEXTURE_2D, 0);
            continue;
        }
        if (!t->rendererHandle) {
            GLuint name = 0;
            glGenTextures(1, &name);
            t->rendererHandle = name;
        }
        glBindTexture(GL_TEXTURE_2D, t->rendererHandle);
        if (t->uploadedRevision != t->revision()) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            for (uint32_t l = 0; l < t->levelCount(); ++l)
                glTexImage2D(GL_TEXTURE_2D, GLint(l), GL_RGBA8, GLsizei(t->levelWidth(l)), GLsizei(t->levelHeight(l)),
                             0, px.format, px.type, t->levelBytes(l).data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(t->levelCount() - 1));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, px.opaque ? GL_ONE : GL_ALPHA);
            t->uploadedRevision = t->revision();
        }
        const auto& st = stageStates_[s];
        uint32_t mag = st[uint32_t(TextureStageState::MagFilter)];
        uint32_t min = st[uint32_t(TextureStageState::MinFilter)];
        uint32_t mip = st[uint32_t(TextureStageState::MipFilter)];
        bool linMin = min >= texf::Linear;
        GLenum minMode = linMin ? GL_LINEAR : GL_NEAREST;
        if (mip == texf::Point) minMode = linMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (mip >= texf::Linear) minMode = linMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag >= texf::Linear ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(minMode));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(addressMode(st[uint32_t(TextureStageState::AddressU)])));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(addressMode(st[uint32_t(TextureStageState::AddressV)])));
        bound[s] = 1;
    }
    glUniform1iv(u.textureBound, 2, bound);
}

void GlDevice::applyStates(const DrawSource& src) {
    const auto& u = gl_->u;
    auto R = [&](RenderState s) { return renderStates_[uint32_t(s)]; };
    bool pre = (src.fvf & fvf::PositionMask) == fvf::XyzRhw;

    glViewport(GLint(viewport_.x), GLint(height_) - GLint(viewport_.y + viewport_.height), GLsizei(viewport_.width),
               GLsizei(viewport_.height));
    glDepthRange(viewport_.minZ, viewport_.maxZ);
    glUniform1i(u.pretransformed, pre);
    glUniform4f(u.viewport, float(viewport_.x), float(viewport_.y), float(viewport_.width), float(viewport_.height));
    Mat4 wv = product(world_, view_);
    glUniformMatrix4fv(u.worldView, 1, GL_FALSE, wv.m.data());
    glUniformMatrix4fv(u.projection, 1, GL_FALSE, projection_.m.data());
    glUniform1i(u.hasNormal, (src.fvf & fvf::Normal) != 0);
    glUniform1i(u.hasDiffuse, (src.fvf & fvf::Diffuse) != 0);
    glUniform1i(u.hasSpecular, (src.fvf & fvf::Specular) != 0);

    // Lighting.
    glUniform1i(u.lighting, R(RenderState::Lighting) != 0);
    glUniform1i(u.normalize, R(RenderState::NormalizeNormals) != 0);
    glUniform1i(u.localViewer, R(RenderState::LocalViewer) != 0);
    glUniform1i(u.colorVertex, R(RenderState::ColorVertex) != 0);
    glUniform1i(u.ambientSrc, GLint(R(RenderState::AmbientMaterialSource)));
    glUniform1i(u.diffuseSrc, GLint(R(RenderState::DiffuseMaterialSource)));
    glUniform1i(u.specularSrc, GLint(R(RenderState::SpecularMaterialSource)));
    glUniform1i(u.emissiveSrc, GLint(R(RenderState::EmissiveMaterialSource)));
    colour(u.matDiffuse, material_.diffuse);
    colour(u.matAmbient, material_.ambient);
    colour(u.matSpecular, material_.specular);
    colour(u.matEmissive, material_.emissive);
    glUniform1f(u.matPower, material_.power);
    colour(u.globalAmbient, R(RenderState::Ambient));
    GLint types[8];
    float diff[32], spec[32], amb[32], pos[24], dir[24], range[8], att[24], spot[24];
    for (uint32_t i = 0; i < 8; ++i) {
        const Light& l = lights_[i];
        types[i] = lightEnabled_[i] ? GLint(l.type) : 0;
        const ColorValue* cs[3] = {&l.diffuse, &l.specular, &l.ambient};
        float* outs[3] = {diff, spec, amb};
        for (int k = 0; k < 3; ++k) {
            outs[k][4 * i] = cs[k]->r;
            outs[k][4 * i + 1] = cs[k]->g;
            outs[k][4 * i + 2] = cs[k]->b;
            outs[k][4 * i + 3] = cs[k]->a;
        }
        // World to camera space through the view matrix.
        const auto& v = view_.m;
        const Vector3& p = l.position;
        const Vector3& d = l.direction;
        for (int k = 0; k < 3; ++k) {
            pos[3 * i + k] = p.x * v[k] + p.y * v[4 + k] + p.z * v[8 + k] + v[12 + k];
            dir[3 * i + k] = d.x * v[k] + d.y * v[4 + k] + d.z * v[8 + k];
        }
        float len = std::sqrt(dir[3 * i] * dir[3 * i] + dir[3 * i + 1] * dir[3 * i + 1] + dir[3 * i + 2] * dir[3 * i + 2]);
        if (len > 0)
            for (int k = 0; k < 3; ++k) dir[3 * i + k] /= len;
        range[i] = l.range;
        att[3 * i] = l.attenuation0;
        att[3 * i + 1] = l.attenuation1;
        att[3 * i + 2] = l.attenuation2;
        spot[3 * i] = l.falloff;
        spot[3 * i + 1] = std::cos(l.theta / 2);
        spot[3 * i + 2] = std::cos(l.phi / 2);
    }
    glUniform1iv(u.lightType, 8, types);
    glUniform4fv(u.lightDiffuse, 8, diff);
    glUniform4fv(u.lightSpecular, 8, spec);
    glUniform4fv(u.lightAmbient, 8, amb);
    glUniform3fv(u.lightPos, 8, pos);
    glUniform3fv(u.lightDir, 8, dir);
    glUniform1fv(u.lightRange, 8, range);
    glUniform3fv(u.lightAtt, 8, att);
    glUniform3fv(u.lightSpot, 8, spot);
    glUniform1i(u.specularEnable, R(RenderState::SpecularEnable) != 0);

    // Fog.
    bool fogOn = R(RenderState::FogEnable) != 0;
    uint32_t table = fogOn ? R(RenderState::FogTableMode) : 0;
    glUniform1i(u.fogEnable, fogOn);
    glUniform1i(u.tableFog, GLint(table));
    glUniform1i(u.vertexFog, fogOn && table == 0 ? GLint(R(RenderState::FogVertexMode)) : 0);
    glUniform1i(u.rangeFog, R(RenderState::RangeFogEnable) != 0);
    glUniform1f(u.fogStart, bitsFloat(R(RenderState::FogStart)));
    glUniform1f(u.fogEnd, bitsFloat(R(RenderState::FogEnd)));
    glUniform1f(u.fogDensity, bitsFloat(R(RenderState::FogDensity)));
    const ColorValue fc = unpackArgb(R(RenderState::FogColor));
    glUniform3f(u.fogColor, fc.r, fc.g, fc.b);

    // Texture stages.
    GLint gen[2], index[2], xf[2], cop[2], ca1[2], ca2[2], aop[2], aa1[2], aa2[2];
    float texm[32];
    for (uint32_t s = 0; s < 2; ++s) {
        const auto& st = stageStates_[s];
        uint32_t tci = st[uint32_t(TextureStageState::TexCoordIndex)];
        gen[s] = GLint(tci >> 16);
        index[s] = GLint(tci & 0xFFFF);
        xf[s] = GLint(st[uint32_t(TextureStageState::TextureTransformFlags)]);
        std::memcpy(texm + 16 * s, textureTransforms_[s].m.data(), 64);
        cop[s] = GLint(st[uint32_t(TextureStageState::ColorOp)]);
        ca1[s] = GLint(st[uint32_t(TextureStageState::ColorArg1)]);
        ca2[s] = GLint(st[uint32_t(TextureStageState::ColorArg2)]);
        aop[s] = GLint(st[uint32_t(TextureStageState::AlphaOp)]);
        aa1[s] = GLint(st[uint32_t(TextureStageState::AlphaArg1)]);
        aa2[s] = GLint(st[uint32_t(TextureStageState::AlphaArg2)]);
    }
    glUniform1iv(u.texGen, 2, gen);
    glUniform1iv(u.texIndex, 2, index);
    glUniform1iv(u.texTransform, 2, xf);
    glUniformMatrix4fv(u.texMatrix, 2, GL_FALSE, texm);
    glUniform1iv(u.colorOp, 2, cop);
    glUniform1iv(u.colorArg1, 2, ca1);
    glUniform1iv(u.colorArg2, 2, ca2);
    glUniform1iv(u.alphaOp, 2, aop);
    glUniform1iv(u.alphaArg1, 2, aa1);
    glUniform1iv(u.alphaArg2, 2, aa2);
    colour(u.textureFactor, R(RenderState::TextureFactor));
    bindTextures();

    // Alpha test, blending, depth and culling.
    glUniform1i(u.alphaTest, R(RenderState::AlphaTestEnable) != 0);
    glUniform1i(u.alphaFunc, GLint(R(RenderState::AlphaFunc)));
    glUniform1i(u.alphaRef, GLint(R(RenderState::AlphaRef) & 0xFF));
    if (R(RenderState::AlphaBlendEnable)) {
        glEnable(GL_BLEND);
        glBlendFunc(blendFactor(R(RenderState::SrcBlend)), blendFactor(R(RenderState::DestBlend)));
    } else {
        glDisable(GL_BLEND);
    }
    if (R(RenderState::ZEnable)) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(compareFunc(R(RenderState::ZFunc)));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(R(RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
    uint32_t c = R(RenderState::CullMode);
    if (c == cull::CW || c == cull::CCW) {
        // The device culls triangles wound that way on screen.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(c == cull::CCW ? GL_CW : GL_CCW);
    } else {
        glDisable(GL_CULL_FACE);
    }
}

void GlDevice::draw(PrimitiveType type, const DrawSource& src, uint32_t primitiveCount) {
    if (!gl_ || src.stride == 0) return;
    SDL_GL_MakeCurrent(window_, context_);
    Gl& g = *gl_;
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glUseProgram(g.program);
    glBindVertexArray(g.vao);
    applyStates(src);

    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(src.vertexCount) * src.stride), src.vertices, GL_STREAM_DRAW);
    // Attributes in the device's field order: position, normal, diffuse,
    // specular, texture pairs.
    uintptr_t off = 0;
    GLsizei stride = GLsizei(src.stride);
    bool rhw = (src.fvf & fvf::PositionMask) == fvf::XyzRhw;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, rhw ? 4 : 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(off));
    off += rhw ? 16 : 12;
    auto attrib = [&](GLuint idx, bool present, GLint size, GLenum kind, GLboolean norm, uint32_t bytes) {
        if (present && off + bytes <= src.stride) {
            glEnableVertexAttribArray(idx);
            glVertexAttribPointer(idx, size, kind, norm, stride, reinterpret_cast<void*>(off));
            off += bytes;
        } else {
            glDisableVertexAttribArray(idx);
        }
    };
    attrib(1, src.fvf & fvf::Normal, 3, GL_FLOAT, GL_FALSE, 12);
    attrib(2, src.fvf & fvf::Diffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
    attrib(3, src.fvf & fvf::Specular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
    uint32_t texCount = (src.fvf & fvf::TexCountMask) >> fvf::TexCountShift;
    attrib(4, texCount >= 1, 2, GL_FLOAT, GL_FALSE, 8);
    attrib(5, texCount >= 2, 2, GL_FLOAT, GL_FALSE, 8);

    GLenum mode = primitiveMode(type);
    if (src.indices) {
        bool wide = src.indexFormat == Format::Index32;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(size_t(src.indexCount) * indexBytes(src.indexFormat)),
                     src.indices, GL_STREAM_DRAW);
        glDrawElements(mode, GLsizei(src.indexCount), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
    } else {
        glDrawArrays(mode, 0, GLsizei(src.vertexCount));
    }
    ++drawCalls_;
    if (type >= PrimitiveType::TriangleList) triangles_ += primitiveCount;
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

void GlDevice::clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
    if (!gl_) return;
    SDL_GL_MakeCurrent(window_, context_);
    glBindFramebuffer(GL_FRAMEBUFFER, gl_->fbo);
    // A clear covers the viewport.
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(viewport_.x), GLint(height_) - GLint(viewport_.y + viewport_.height), GLsizei(viewport_.width),
              GLsizei(viewport_.height));
    GLbitfield mask = 0;
    if (flags & clearflag::Target) {
        const ColorValue c = unpackArgb(argb);
        glClearColor(c.r, c.g, c.b, c.a);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & clearflag::ZBuffer) {
        glClearDepth(z);
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & clearflag::Stencil) {
        glClearStencil(GLint(stencil));
        glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(mask);
    glDisable(GL_SCISSOR_TEST);
}

bool GlDevice::present() {
    if (!gl_) return false;
    SDL_GL_MakeCurrent(window_, context_);
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window_, &ww, &wh);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl_->fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, GLint(width_), GLint(height_), 0, 0, ww, wh, GL_COLOR_BUFFER_BIT,
                      (ww == GLint(width_) && wh == GLint(height_)) ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window_);
    glBindFramebuffer(GL_FRAMEBUFFER, gl_->fbo);
    return true;
}

bool GlDevice::readPixels(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t* argbOut) {
    if (!gl_ || !argbOut || w == 0 || h == 0 || x >= width_ || y >= height_ || w > width_ - x ||
        h > height_ - y)
        return false;
    SDL_GL_MakeCurrent(window_, context_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl_->fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    std::vector<uint32_t> rows(size_t(w) * h);
    glReadPixels(GLint(x), GLint(height_ - y - h), GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 rows.data());
    // OpenGL rows run bottom up.
    for (uint32_t r = 0; r < h; ++r) std::memcpy(argbOut + size_t(r) * w, rows.data() + size_t(h - 1 - r) * w, 4 * w);
    return glGetError() == GL_NO_ERROR;
}

} // namespace host::gfx
