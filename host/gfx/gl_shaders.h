#pragma once
// The fixed-function pipeline as one shader pair. Every stage is selected by
// uniforms that mirror the device states; matrices arrive in the device's
// row order, so `M * v` below is the row-vector product v * M.

namespace host::gfx::shaders {

inline constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec4 aPosition;  // xyz, or xyz rhw when pre-transformed
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;
layout(location = 4) in vec2 aTex0;
layout(location = 5) in vec2 aTex1;

uniform bool uPretransformed;
uniform vec4 uViewport;          // x, y, width, height in pixels
uniform mat4 uWorldView;
uniform mat4 uProjection;
uniform bool uHasNormal, uHasDiffuse, uHasSpecular;

// Lighting.
uniform bool uLighting, uNormalize, uLocalViewer, uColorVertex;
uniform int uAmbientSrc, uDiffuseSrc, uSpecularSrc, uEmissiveSrc; // 0 material, 1 colour 1, 2 colour 2
uniform vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive;
uniform float uMatPower;
uniform vec4 uGlobalAmbient;
uniform int uLightType[8];        // 0 off, 1 point, 2 spot, 3 directional
uniform vec4 uLightDiffuse[8], uLightSpecular[8], uLightAmbient[8];
uniform vec3 uLightPos[8];        // camera space
uniform vec3 uLightDir[8];        // camera space, unit
uniform float uLightRange[8];
uniform vec3 uLightAtt[8];
uniform vec3 uLightSpot[8];       // falloff, cos(theta/2), cos(phi/2)
uniform bool uSpecularEnable;

// Vertex fog: 0 none, 1 exp, 2 exp2, 3 linear.
uniform int uVertexFog;
uniform bool uRangeFog;
uniform float uFogStart, uFogEnd, uFogDensity;

// Texture coordinates per stage.
uniform int uTexGen[2];           // 0 from the vertex, 1 camera normal, 2 camera position, 3 reflection
uniform int uTexIndex[2];
uniform int uTexTransform[2];     // count, +256 projected; 0 none
uniform mat4 uTexMatrix[2];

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

vec4 texCoord(int stage, vec3 eyePos, vec3 eyeNormal) {
    vec4 t;
    int gen = uTexGen[stage];
    if (gen == 1) t = vec4(eyeNormal, 1.0);
    else if (gen == 2) t = vec4(eyePos, 1.0);
    else if (gen == 3) {
        vec3 e = normalize(eyePos);
        t = vec4(e - 2.0 * dot(eyeNormal, e) * eyeNormal, 1.0);
    } else {
        // Two supplied coordinates; the first missing one is 1.
        t = vec4(uTexIndex[stage] == 1 ? aTex1 : aTex0, 1.0, 0.0);
    }
    int flags = uTexTransform[stage];
    if (flags != 0) {
        t = uTexMatrix[stage] * t;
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
            int type = uLightType[i];
            if (type == 0) continue;
            vec3 L;
            float atten = 1.0;
            float spot = 1.0;
            if (type == 3) {
                L = -uLightDir[i];
            } else {
                vec3 toLight = uLightPos[i] - eyePos;
                float d = length(toLight);
                if (d > uLightRange[i]) continue;
                L = d > 0.0 ? toLight / d : vec3(0.0, 0.0, 1.0);
                float k = uLightAtt[i].x + uLightAtt[i].y * d + uLightAtt[i].z * d * d;
                atten = k > 0.0 ? 1.0 / k : 1.0;
                if (type == 2) {
                    float rho = dot(-L, uLightDir[i]);
                    float cosTheta = uLightSpot[i].y, cosPhi = uLightSpot[i].z;
                    if (rho <= cosPhi) spot = 0.0;
                    else if (rho <= cosTheta)
                        spot = pow((rho - cosPhi) / (cosTheta - cosPhi), uLightSpot[i].x);
                }
            }
            float s = atten * spot;
            ambient += uLightAmbient[i].rgb * s;
            float nl = dot(eyeNormal, L);
            if (nl > 0.0) {
                diffuse += uLightDiffuse[i].rgb * nl * s;
                if (uSpecularEnable) {
                    vec3 V = uLocalViewer ? normalize(-eyePos) : vec3(0.0, 0.0, 1.0);
                    vec3 H = normalize(L + V);
                    float nh = max(dot(eyeNormal, H), 0.0);
                    specular += uLightSpecular[i].rgb * pow(nh, uMatPower) * s;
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

inline constexpr const char* kFragment = R"(#version 330 core
in vec4 vDiffuse;
in vec4 vSpecular;
in vec4 vTex0;
in vec4 vTex1;
in float vFog;
in float vEyeDepth;

uniform sampler2D uTexture0;
uniform sampler2D uTexture1;
uniform bool uTextureBound[2];
uniform int uColorOp[2], uColorArg1[2], uColorArg2[2];
uniform int uAlphaOp[2], uAlphaArg1[2], uAlphaArg2[2];
uniform vec4 uTextureFactor;
uniform bool uSpecularEnable;

uniform bool uFogEnable;
uniform int uTableFog;            // 0 none, 1 exp, 2 exp2, 3 linear
uniform float uFogStart, uFogEnd, uFogDensity;
uniform vec3 uFogColor;

uniform bool uAlphaTest;
uniform int uAlphaFunc;           // device compare numbering
uniform int uAlphaRef;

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
        if (uColorOp[s] == 1) break;
        vec4 tex = vec4(1.0);
        if (uTextureBound[s]) tex = s == 0 ? texture(uTexture0, vTex0.xy) : texture(uTexture1, vTex1.xy);
        vec4 c = operation(uColorOp[s], argument(uColorArg1[s], current, tex),
                           argument(uColorArg2[s], current, tex), current, tex);
        vec4 a = operation(uAlphaOp[s], argument(uAlphaArg1[s], current, tex),
                           argument(uAlphaArg2[s], current, tex), current, tex);
        current = vec4(c.rgb, uAlphaOp[s] == 1 ? current.a : a.a);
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
