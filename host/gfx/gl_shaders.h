/*
 * Supplies the GLSL text for a vertex and a fragment shader that emulate fixed-function transform,
 * lighting, fog, texture stages and alpha test, plus the layout of the uniform array that drives
 * them. A shader's source is the version line, then slotDefines(), then one of the two bodies,
 * because the bodies use the S_ and L_ names without defining them. The vertex shader passes two
 * colours, two texture coordinates, a fog factor and an eye depth to the fragment shader, which
 * runs up to two texture stages on them. Both read the same uState, so a changed slot or component
 * must suit both bodies and whatever fills the array.
 */
#pragma once
// The fixed-function pipeline as one shader pair. Every stage is selected by
// state values that mirror the device states; matrices arrive in the device's
// row order, so `M * v` below is the row-vector product v * M.
//
// All those values live in one array of vec4 slots (`uState`), so that every
// change between two draws goes to OpenGL in a single upload of the changed
// range. The slot numbers are handed to both shaders as #defines.
#include <string>

namespace host::gfx::shaders {

namespace slot {
// Offsets into uState, counted in vec4 slots. Switches and modes travel as floats: the shaders
// compare switches with 0.0 and turn modes back with int(), which is exact for small whole
// numbers. The numbers are written by hand, so widening an entry means moving all that follow it;
// WorldView at 2 takes four slots, which puts Projection at 6.
enum : int {
    // The last three say what the vertex really carries. Without them the shader takes white for
    // diffuse, black with alpha 1 for specular, and a zero normal, which leaves a lit vertex with
    // just its emissive and ambient parts.
    Flags = 0,           // pre-transformed, has normal, has diffuse, has specular
    // Read for pre-transformed vertices, to turn pixels into clip space. Width and height are
    // divisors there, so they must not be 0.
    Viewport = 1,        // x, y, width, height in pixels
    // Each slot holds one device row but becomes a column of the GLSL mat4; that transposition is
    // what makes `M * v` the row-vector product. The shader also derives the normal matrix from
    // it, so it needs an invertible upper 3x3 part when normals are used.
    WorldView = 2,       // 4 slots
    // Expected to give depth in the device's range of 0 to w. The vertex shader remaps it with z *
    // 2 - w, so a matrix already converted to OpenGL's range would be converted twice.
    Projection = 6,      // 4 slots
    Lighting = 10,       // lighting, normalize, local viewer, colour vertex
    // A source of 1 or 2 counts only while the colour vertex switch is on and the vertex has that
    // colour; otherwise the material value is used. So a source of 2 on a vertex without specular
    // falls back to the material.
    MaterialSources = 11, // ambient, diffuse, specular, emissive: 0 material, 1 colour 1, 2 colour 2
    // The alpha of the chosen diffuse source becomes the alpha of the lit vertex; lights do not
    // change it.
    MatDiffuse = 12,
    MatAmbient = 13,
    MatSpecular = 14,
    MatEmissive = 15,
    // Specular enable is read twice: the vertex shader skips the highlight sums without it, and
    // the fragment shader uses it to decide whether to add the specular colour after the texture
    // stages. Range fog measures the distance from the eye instead of the depth along the view
    // axis.
    PowerAndFog = 16,    // material power, specular enable, vertex fog mode, range fog
    GlobalAmbient = 17,
    // Shared by vertex and table fog. The factor is the share of the pixel's own colour that
    // remains: with linear fog from 10 to 50, a distance of 20 gives (50 - 20) / (50 - 10) = 0.75,
    // so a quarter is fog colour.
    Fog = 18,            // start, end, density, enable
    // A table mode of 1 to 3 replaces the interpolated vertex factor with one worked out per pixel
    // from the eye depth; with 0 the vertex factor stands.
    FogColour = 19,      // rgb, table mode
    // Transform flags of 0 skip the matrix. Otherwise the low byte is the coordinate count and 256
    // asks for a divide: 259 is 3 + 256, so x and y are divided by the third coordinate. A stage
    // with no texture bound samples as opaque white.
    StageCoords = 20,    // per stage: generation, index, transform flags, texture bound
    // Supplied coordinates enter as (u, v, 1, 0), so a 2D translation belongs in the third row,
    // which is slot 24 for stage 0.
    TexMatrix = 22,      // 4 slots per stage
    // The low four bits of an argument select the source, 16 inverts it and 32 then spreads its
    // alpha over all channels. So 18 is 16 + 2, one minus the texture colour. A colour op of 1
    // ends the chain, later stage included, while an alpha op of 1 just keeps the current alpha.
    StageOps = 30,       // per stage two slots: colour op, arg1, arg2, alpha op | alpha arg1, arg2
    TextureFactor = 34,
    // The reference is on a 0-255 scale, because the shader rounds alpha to that scale before
    // comparing whole numbers: alpha 0.5 becomes int(127.5 + 0.5) = 128.
    AlphaTest = 35,      // enable, compare, reference
    // Part p of light i sits at 36 + i * 8 + p, so the diffuse colour of light 2 is slot 36 + 16 +
    // 1 = 53. A type of 0 makes the shader skip that light, whatever its other slots hold.
    Lights = 36,         // kLightSlots per light, below
    // Eight lights of eight slots each, 100 slots in all. The second 8 must equal kLightSlots, and
    // the first must match the bound of the light loop in the vertex shader; change them together.
    Count = 36 + 8 * 8,
};
// Within a light: type and range, diffuse, specular, ambient, camera-space
// position, camera-space unit direction, attenuation, spot (falloff,
// cos(theta/2), cos(phi/2)).
enum : int { LightTypeRange, LightDiffuse, LightSpecular, LightAmbient, LightPos, LightDir, LightAtt, LightSpot,
             // Must stay last, since its value is the number of parts before it and serves as the
             // stride between lights. For the spot part, with cosines 0.9 and 0.7 and an angle
             // cosine of 0.8, the shader gives (0.8 - 0.7) / (0.9 - 0.7) = 0.5 raised to the
             // falloff; at or below 0.7 the light adds nothing.
             kLightSlots };
} // namespace slot

// The lines both shaders start with after their version line.
inline std::string slotDefines() {
    // A slot the shaders are to use needs a def() line here as well as its enum entry; an
    // undefined name in a shader body is a compile error.
    std::string s;
    auto def = [&](const char* name, int v) { s += std::string("#define ") + name + " " + std::to_string(v) + "\n"; };
    // Sizes uState in both shaders. They must declare it with the same size, or the program does
    // not link.
    def("SLOT_COUNT", slot::Count);
    def("S_FLAGS", slot::Flags);
    def("S_VIEWPORT", slot::Viewport);
    def("S_WORLDVIEW", slot::WorldView);
    def("S_PROJECTION", slot::Projection);
    def("S_LIGHTING", slot::Lighting);
    def("S_MATSRC", slot::MaterialSources);
    def("S_MATDIFFUSE", slot::MatDiffuse);
    def("S_MATAMBIENT", slot::MatAmbient);
    def("S_MATSPECULAR", slot::MatSpecular);
    def("S_MATEMISSIVE", slot::MatEmissive);
    def("S_POWERFOG", slot::PowerAndFog);
    def("S_GLOBALAMBIENT", slot::GlobalAmbient);
    def("S_FOG", slot::Fog);
    def("S_FOGCOLOUR", slot::FogColour);
    // Just the first slot of each per-stage block is handed over. The steps between stages, 1
    // here, 4 for the matrices and 2 for the operations, are written into the shader macros and
    // must follow the enum.
    def("S_STAGECOORDS", slot::StageCoords);
    def("S_TEXMATRIX", slot::TexMatrix);
    def("S_STAGEOPS", slot::StageOps);
    def("S_TFACTOR", slot::TextureFactor);
    def("S_ALPHATEST", slot::AlphaTest);
    def("S_LIGHTS", slot::Lights);
    def("L_STRIDE", slot::kLightSlots);
    def("L_TYPERANGE", slot::LightTypeRange);
    def("L_DIFFUSE", slot::LightDiffuse);
    def("L_SPECULAR", slot::LightSpecular);
    def("L_AMBIENT", slot::LightAmbient);
    def("L_POS", slot::LightPos);
    def("L_DIR", slot::LightDir);
    def("L_ATT", slot::LightAtt);
    def("L_SPOT", slot::LightSpot);
    return s;
}

// Kept apart from the bodies because GLSL allows nothing but white space and comments before
// #version, and the slot defines have to come between it and the body.
inline constexpr const char* kVersion = "#version 330 core\n";

// Pre-transformed vertices skip matrices and lighting. Their position is multiplied by w = 1 / rhw
// so that OpenGL's divide restores the screen position while colours and coordinates still
// interpolate in perspective; an rhw of 0.5 gives w = 2, and 0 is taken as w = 1. For other
// vertices, lighting runs in camera space, so light positions and directions must be given there
// too. Point and spot lights beyond their range are skipped before they add even ambient light.
// With no vertex fog mode, the factor comes from the vertex's specular alpha, or is 1 when it has
// none.
inline constexpr const char* kVertex = R"(
layout(location = 0) in vec4 aPosition;  // xyz, or xyz rhw when pre-transformed
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;
layout(location = 4) in vec2 aTex0;
layout(location = 5) in vec2 aTex1;

uniform vec4 uState[SLOT_COUNT];

#define uPretransformed (uState[S_FLAGS].x != 0.0)
#define uHasNormal (uState[S_FLAGS].y != 0.0)
#define uHasDiffuse (uState[S_FLAGS].z != 0.0)
#define uHasSpecular (uState[S_FLAGS].w != 0.0)
#define uViewport uState[S_VIEWPORT]
#define uWorldView mat4(uState[S_WORLDVIEW], uState[S_WORLDVIEW + 1], uState[S_WORLDVIEW + 2], uState[S_WORLDVIEW + 3])
#define uProjection mat4(uState[S_PROJECTION], uState[S_PROJECTION + 1], uState[S_PROJECTION + 2], uState[S_PROJECTION + 3])

// Lighting.
#define uLighting (uState[S_LIGHTING].x != 0.0)
#define uNormalize (uState[S_LIGHTING].y != 0.0)
#define uLocalViewer (uState[S_LIGHTING].z != 0.0)
#define uColorVertex (uState[S_LIGHTING].w != 0.0)
#define uAmbientSrc int(uState[S_MATSRC].x)
#define uDiffuseSrc int(uState[S_MATSRC].y)
#define uSpecularSrc int(uState[S_MATSRC].z)
#define uEmissiveSrc int(uState[S_MATSRC].w)
#define uMatDiffuse uState[S_MATDIFFUSE]
#define uMatAmbient uState[S_MATAMBIENT]
#define uMatSpecular uState[S_MATSPECULAR]
#define uMatEmissive uState[S_MATEMISSIVE]
#define uMatPower uState[S_POWERFOG].x
#define uSpecularEnable (uState[S_POWERFOG].y != 0.0)
#define uGlobalAmbient uState[S_GLOBALAMBIENT]
#define LIGHT(i, part) uState[S_LIGHTS + (i) * L_STRIDE + part]
#define uLightType(i) int(LIGHT(i, L_TYPERANGE).x)        // 0 off, 1 point, 2 spot, 3 directional
#define uLightRange(i) LIGHT(i, L_TYPERANGE).y

// Vertex fog: 0 none, 1 exp, 2 exp2, 3 linear.
#define uVertexFog int(uState[S_POWERFOG].z)
#define uRangeFog (uState[S_POWERFOG].w != 0.0)
#define uFogStart uState[S_FOG].x
#define uFogEnd uState[S_FOG].y
#define uFogDensity uState[S_FOG].z

// Texture coordinates per stage: generation 0 from the vertex, 1 camera
// normal, 2 camera position, 3 reflection; transform count, +256 projected.
#define uTexGen(s) int(uState[S_STAGECOORDS + (s)].x)
#define uTexIndex(s) int(uState[S_STAGECOORDS + (s)].y)
#define uTexTransform(s) int(uState[S_STAGECOORDS + (s)].z)
#define uTexMatrix(s) mat4(uState[S_TEXMATRIX + 4 * (s)], uState[S_TEXMATRIX + 4 * (s) + 1], \
                           uState[S_TEXMATRIX + 4 * (s) + 2], uState[S_TEXMATRIX + 4 * (s) + 3])

out vec4 vDiffuse;
out vec4 vSpecular;
out vec4 vTex0;
out vec4 vTex1;
out float vFog;
out float vEyeDepth;

vec4 materialColour(int src, vec4 material) {
    if (uColorVertex && src == 1 && uHasDiffuse) return aDiffuse;
    if (uColorVertex && src == 2 && uHasSpecular) return aSpecular;
    return material;
}

float fogFactor(int mode, float d) {
    if (mode == 3) return clamp((uFogEnd - d) / (uFogEnd - uFogStart), 0.0, 1.0);
    if (mode == 1) return clamp(exp(-uFogDensity * d), 0.0, 1.0);
    if (mode == 2) return clamp(exp(-(uFogDensity * d) * (uFogDensity * d)), 0.0, 1.0);
    return 1.0;
}

// The highlight term (N.H)^power. A power of 0 lights the whole lit side
// fully, as the fixed-function pipeline does; GLSL leaves pow(0, 0)
// undefined. When the light comes from straight behind the viewer, L + V is
// zero and has no direction: no highlight.
float highlight(vec3 N, vec3 L, vec3 V, float power) {
    if (power <= 0.0) return 1.0;
    vec3 h = L + V;
    float len2 = dot(h, h);
    if (len2 <= 1e-12) return 0.0;
    float nh = max(dot(N, h * inversesqrt(len2)), 0.0);
    return pow(nh, power);
}

// A direction from a point that may sit at the eye itself, where it has
// none: there the fallback (along the view axis) is taken.
vec3 directionOr(vec3 v, vec3 fallback) {
    float len2 = dot(v, v);
    return len2 > 0.0 ? v * inversesqrt(len2) : fallback;
}

vec4 texCoord(int stage, vec3 eyePos, vec3 eyeNormal) {
    vec4 t;
    int gen = uTexGen(stage);
    if (gen == 1) t = vec4(eyeNormal, 1.0);
    else if (gen == 2) t = vec4(eyePos, 1.0);
    else if (gen == 3) {
        vec3 e = directionOr(eyePos, vec3(0.0, 0.0, 1.0));
        t = vec4(e - 2.0 * dot(eyeNormal, e) * eyeNormal, 1.0);
    } else {
        // Two supplied coordinates; the first missing one is 1.
        t = vec4(uTexIndex(stage) == 1 ? aTex1 : aTex0, 1.0, 0.0);
    }
    int flags = uTexTransform(stage);
    if (flags != 0) {
        t = uTexMatrix(stage) * t;
        int count = flags & 255;
        if ((flags & 256) != 0 && count >= 2) t.xy /= t[count - 1];
    }
    return t;
}

void main() {
    vec3 eyePos;
    vec3 eyeNormal = vec3(0.0, 0.0, 0.0);
    if (uPretransformed) {
        // Screen pixels, pixel centres on integer coordinates. The small
        // lift keeps edges on a pixel centre with the top-left fill rule,
        // where OpenGL's rows run bottom up.
        float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;
        vec2 ndc = vec2((aPosition.x + 0.5 - uViewport.x) / uViewport.z * 2.0 - 1.0,
                        1.0 - (aPosition.y + 0.5 - 1.0 / 64.0 - uViewport.y) / uViewport.w * 2.0);
        gl_Position = vec4(ndc * w, (aPosition.z * 2.0 - 1.0) * w, w);
        eyePos = vec3(0.0, 0.0, w);
    } else {
        vec4 pv = uWorldView * vec4(aPosition.xyz, 1.0);
        eyePos = pv.xyz;
        vec4 clip = uProjection * pv;
        clip.z = clip.z * 2.0 - clip.w; // depth 0..w to -w..w
        gl_Position = clip;
        if (uHasNormal) {
            eyeNormal = inverse(transpose(mat3(uWorldView))) * aNormal;
            if (uNormalize && dot(eyeNormal, eyeNormal) > 0.0) eyeNormal = normalize(eyeNormal);
        }
    }
    vEyeDepth = eyePos.z;

    vec4 vertexDiffuse = uHasDiffuse ? aDiffuse : vec4(1.0);
    vec4 vertexSpecular = uHasSpecular ? aSpecular : vec4(0.0, 0.0, 0.0, 1.0);
    if (uLighting && !uPretransformed) {
        vec4 md = materialColour(uDiffuseSrc, uMatDiffuse);
        vec4 ma = materialColour(uAmbientSrc, uMatAmbient);
        vec4 ms = materialColour(uSpecularSrc, uMatSpecular);
        vec4 me = materialColour(uEmissiveSrc, uMatEmissive);
        vec3 ambient = uGlobalAmbient.rgb;
        vec3 diffuse = vec3(0.0);
        vec3 specular = vec3(0.0);
        for (int i = 0; i < 8; ++i) {
            int type = uLightType(i);
            if (type == 0) continue;
            vec3 L;
            float atten = 1.0;
            float spot = 1.0;
            if (type == 3) {
                L = -LIGHT(i, L_DIR).xyz;
            } else {
                vec3 toLight = LIGHT(i, L_POS).xyz - eyePos;
                float d = length(toLight);
                if (d > uLightRange(i)) continue;
                L = d > 0.0 ? toLight / d : vec3(0.0, 0.0, 1.0);
                vec3 att = LIGHT(i, L_ATT).xyz;
                float k = att.x + att.y * d + att.z * d * d;
                atten = k > 0.0 ? 1.0 / k : 1.0;
                if (type == 2) {
                    float rho = dot(-L, LIGHT(i, L_DIR).xyz);
                    vec3 cone = LIGHT(i, L_SPOT).xyz;
                    float cosTheta = cone.y, cosPhi = cone.z;
                    if (rho <= cosPhi) spot = 0.0;
                    else if (rho <= cosTheta)
                        spot = pow((rho - cosPhi) / (cosTheta - cosPhi), cone.x);
                }
            }
            float s = atten * spot;
            ambient += LIGHT(i, L_AMBIENT).rgb * s;
            float nl = dot(eyeNormal, L);
            if (nl > 0.0) {
                diffuse += LIGHT(i, L_DIFFUSE).rgb * nl * s;
                if (uSpecularEnable) {
                    vec3 V = uLocalViewer ? directionOr(-eyePos, vec3(0.0, 0.0, 1.0)) : vec3(0.0, 0.0, 1.0);
                    specular += LIGHT(i, L_SPECULAR).rgb * highlight(eyeNormal, L, V, uMatPower) * s;
                }
            }
        }
        // Lit colours are clamped, alpha included: material channels may
        // come in 0-255 and must not make the vertex alpha exceed 1.
        vDiffuse = clamp(vec4(me.rgb + ma.rgb * ambient + md.rgb * diffuse, md.a), 0.0, 1.0);
        vSpecular = vec4(clamp(ms.rgb * specular, 0.0, 1.0), vertexSpecular.a);
    } else {
        vDiffuse = vertexDiffuse;
        vSpecular = vertexSpecular;
    }

    if (uVertexFog != 0) {
        float d = uRangeFog ? length(eyePos) : eyePos.z;
        vFog = fogFactor(uVertexFog, d);
    } else {
        vFog = uHasSpecular ? vertexSpecular.a : 1.0;
    }

    vTex0 = texCoord(0, eyePos, eyeNormal);
    vTex1 = texCoord(1, eyePos, eyeNormal);
}
)";

// The order matters: texture stages, then specular, then alpha test, then fog. Specular and fog
// change only rgb, so the alpha tested is the one the stages produced and is also the one written
// out. The first stage starts with the vertex diffuse as its current colour, and each stage passes
// its result to the next. Operations the list does not know return the current colour, and compare
// functions outside 1 to 7 let the pixel through. Operation 5 doubles a product: 0.6 * 0.5 * 2 =
// 0.6.
inline constexpr const char* kFragment = R"(
in vec4 vDiffuse;
in vec4 vSpecular;
in vec4 vTex0;
in vec4 vTex1;
in float vFog;
in float vEyeDepth;

uniform sampler2D uTexture0;
uniform sampler2D uTexture1;
uniform vec4 uState[SLOT_COUNT];

#define uTextureBound(s) (uState[S_STAGECOORDS + (s)].w != 0.0)
#define uColorOp(s) int(uState[S_STAGEOPS + 2 * (s)].x)
#define uColorArg1(s) int(uState[S_STAGEOPS + 2 * (s)].y)
#define uColorArg2(s) int(uState[S_STAGEOPS + 2 * (s)].z)
#define uAlphaOp(s) int(uState[S_STAGEOPS + 2 * (s)].w)
#define uAlphaArg1(s) int(uState[S_STAGEOPS + 2 * (s) + 1].x)
#define uAlphaArg2(s) int(uState[S_STAGEOPS + 2 * (s) + 1].y)
#define uTextureFactor uState[S_TFACTOR]
#define uSpecularEnable (uState[S_POWERFOG].y != 0.0)

#define uFogEnable (uState[S_FOG].w != 0.0)
#define uTableFog int(uState[S_FOGCOLOUR].w)   // 0 none, 1 exp, 2 exp2, 3 linear
#define uFogStart uState[S_FOG].x
#define uFogEnd uState[S_FOG].y
#define uFogDensity uState[S_FOG].z
#define uFogColor uState[S_FOGCOLOUR].rgb

#define uAlphaTest (uState[S_ALPHATEST].x != 0.0)
#define uAlphaFunc int(uState[S_ALPHATEST].y)  // device compare numbering
#define uAlphaRef int(uState[S_ALPHATEST].z)

out vec4 fragColour;

vec4 argument(int arg, vec4 current, vec4 tex) {
    vec4 v;
    int sel = arg & 15;
    if (sel == 0) v = vDiffuse;
    else if (sel == 1) v = current;
    else if (sel == 2) v = tex;
    else if (sel == 3) v = uTextureFactor;
    else if (sel == 4) v = vSpecular;
    else v = current;
    if ((arg & 16) != 0) v = vec4(1.0) - v;
    if ((arg & 32) != 0) v = vec4(v.a);
    return v;
}

vec4 operation(int op, vec4 a1, vec4 a2, vec4 current, vec4 tex) {
    if (op == 2) return a1;
    if (op == 3) return a2;
    if (op == 4) return a1 * a2;
    if (op == 5) return clamp(a1 * a2 * 2.0, 0.0, 1.0);
    if (op == 6) return clamp(a1 * a2 * 4.0, 0.0, 1.0);
    if (op == 7) return clamp(a1 + a2, 0.0, 1.0);
    if (op == 8) return clamp(a1 + a2 - 0.5, 0.0, 1.0);
    if (op == 9) return clamp((a1 + a2 - 0.5) * 2.0, 0.0, 1.0);
    if (op == 10) return clamp(a1 - a2, 0.0, 1.0);
    if (op == 11) return clamp(a1 + a2 - a1 * a2, 0.0, 1.0);
    if (op == 12) return mix(a2, a1, vDiffuse.a);
    if (op == 13) return mix(a2, a1, tex.a);
    return current;
}

bool compare(int func, int a, int ref) {
    if (func == 1) return false;
    if (func == 2) return a < ref;
    if (func == 3) return a == ref;
    if (func == 4) return a <= ref;
    if (func == 5) return a > ref;
    if (func == 6) return a != ref;
    if (func == 7) return a >= ref;
    return true;
}

void main() {
    vec4 current = vDiffuse;
    for (int s = 0; s < 2; ++s) {
        if (uColorOp(s) == 1) break;
        vec4 tex = vec4(1.0);
        if (uTextureBound(s)) tex = s == 0 ? texture(uTexture0, vTex0.xy) : texture(uTexture1, vTex1.xy);
        vec4 c = operation(uColorOp(s), argument(uColorArg1(s), current, tex),
                           argument(uColorArg2(s), current, tex), current, tex);
        vec4 a = operation(uAlphaOp(s), argument(uAlphaArg1(s), current, tex),
                           argument(uAlphaArg2(s), current, tex), current, tex);
        current = vec4(c.rgb, uAlphaOp(s) == 1 ? current.a : a.a);
    }
    if (uSpecularEnable) current.rgb = clamp(current.rgb + vSpecular.rgb, 0.0, 1.0);

    if (uAlphaTest && !compare(uAlphaFunc, int(current.a * 255.0 + 0.5), uAlphaRef)) discard;

    if (uFogEnable) {
        float f = vFog;
        float d = vEyeDepth;
        if (uTableFog == 3) f = clamp((uFogEnd - d) / (uFogEnd - uFogStart), 0.0, 1.0);
        else if (uTableFog == 1) f = clamp(exp(-uFogDensity * d), 0.0, 1.0);
        else if (uTableFog == 2) f = clamp(exp(-(uFogDensity * d) * (uFogDensity * d)), 0.0, 1.0);
        current.rgb = mix(uFogColor, current.rgb, f);
    }
    fragColour = current;
}
)";

} // namespace host::gfx::shaders
