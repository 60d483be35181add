/*
 * Turns a 128-entry fog table into the start and end depths of linear device fog. The density word
 * fixes the view depth of each table position in gDepth, the table gives the two entries that
 * bound its ramp, and kvDevApplyFog draws a line through them. Both setters end in that call, so
 * they may come in either order. kvDevInitFog has to run first, as it fills the scale the depths
 * are computed from.
 */
#include "platform/kv/fog.h"

#include <bit>
#include <cmath>

#include "host/gfx/device.h"
#include "platform/kv/device.h"
#include "platform/kv/registry.h"

using namespace host::gfx;

namespace {

constexpr uint32_t kNoDeviceFogFlag = 0x20;
constexpr float kFogDepthLimit = 65535.0f;

KvFogState gFog{0, 0, 0xFFFFFF, 127, 126, 0.0f, 0.0f, 0.0f, kFogDepthLimit};
float FogDepthScale[kFogTableSize];
float gDepth[kFogTableSize];

uint32_t floatBits(float f) { return std::bit_cast<uint32_t>(f); }

void setState(RenderState s, uint32_t v) {
    if (Device* d = kvGetDevice()) d->setRenderState(s, v);
}

// Entry i of the scale: each group of 16 doubles, its 16 steps linear.
float depthScale(int32_t i) {
    // Entry 0 gives 1, entry 16 gives 2, entry 24 gives 2 x 24 / 16 = 3 and entry 127 gives 248.
    return static_cast<float>(1u << (i >> 4)) * static_cast<float>(16 + (i & 15)) * 0.0625f;
}

} // namespace

const KvFogState& kvGetFogState() { return gFog; }

float kvFogDepth(int32_t i) { return i >= 0 && i < kFogTableSize ? gDepth[i] : 0.0f; }

void kvDevInitFog() {
    setState(RenderState::FogEnable, 0);
    gFog.enabled = 0;
    const Device* d = kvGetDevice();
    gFog.available = d && (d->caps().rasterCaps & caps::RasterWFog) && !kvTestCtrlFlag(kNoDeviceFogFlag) ? 1 : 0;
    if (gFog.available) {
        setState(RenderState::FogColor, 0xFFFFFF);
        setState(RenderState::FogTableMode, fog::Linear);
        setState(RenderState::FogStart, floatBits(0.0f));
        setState(RenderState::FogEnd, floatBits(kFogDepthLimit));
    }
    gFog.color = 0xFFFFFF;
    gFog.farIndex = 127;
    gFog.nearIndex = 126;
    gFog.farValue = gFog.nearValue = 0.0f;
    // The scale must be filled before the density call, which computes every depth from it and
    // then applies the values set above.
    for (int32_t i = 0; i < kFogTableSize; ++i) FogDepthScale[i] = depthScale(i);
    kvDevSetFogDensity(kFogDensityFar);
}

void kvDevEnableFog() {
    if (gFog.enabled) return;
    gFog.enabled = 1;
    if (gFog.available) setState(RenderState::FogEnable, 1);
}

void kvDevDisableFog() {
    if (!gFog.enabled) return;
    gFog.enabled = 0;
    if (gFog.available) setState(RenderState::FogEnable, 0);
}

void kvDevSetFogColor(uint32_t argb) {
    const uint32_t c = argb & 0xFFFFFF;
    if (c == gFog.color) return;
    gFog.color = c;
    if (gFog.available) setState(RenderState::FogColor, c);
}

void kvDevSetFogDensity(uint32_t word) {
    // The word holds the far distance as a mantissa in [0.5, 1) and its
    // exponent minus one (kvBuildFogTable). The scale is placed at
    // mantissa x 2^exponent, so that table entry 0 stands for the far
    // distance itself and the stage fogs between the depths it asked for
    // (near 100, far 1000: clear at 100, full at 1000). Taking 2^(exponent - 1)
    // would put every table at half its depths.
    const float s = std::ldexp(1.0f, static_cast<int>(word & 31) + 1);
    const float m = static_cast<float>(word & 0xFF00) / 65536.0f;
    for (int32_t i = 0; i < kFogTableSize; ++i) {
        // Depth is the far distance over the scale, so it falls as i grows: for far 1000, entry 0
        // is 1000 and entry 52 is 100.
        const float f = FogDepthScale[i] / (s * m);
        gDepth[i] = f <= 1.0f / 65536.0f ? 65536.0f : 1.0f / f;
    }
    kvDevApplyFog();
}

void kvDevSetFogTable(const float table[kFogTableSize]) {
    if (table == nullptr) return;
    int32_t far = 126;
    for (int32_t i = 0; i <= 125; ++i) {
        if (table[i] != 1.0f) {
            far = i;
            break;
        }
    }
    int32_t near = far + 1;
    // In the table kvBuildFogTable makes for planes -100 and -1000, far is 1 and entry 51 is the
    // last above 0, so near is 52.
    for (int32_t i = 126; i > far; --i) {
        if (table[i] != 0.0f) {
            near = i + 1;
            break;
        }
    }
    gFog.farIndex = far;
    gFog.nearIndex = near;
    gFog.farValue = table[far];
    gFog.nearValue = table[near];
    kvDevApplyFog();
}

void kvDevApplyFog() {
    if (!gFog.available) return;
    const float dN = gDepth[gFog.nearIndex], dF = gDepth[gFog.farIndex];
    const float vN = gFog.nearValue, vF = gFog.farValue;
    const float dd = dF - dN, dv = vF - vN;
    float start, end;
    // Extends the line to densities 0 and 1. With 0 at depth 100 and 0.9346 at 941.18 the slope is
    // 900, giving start 100 and end 1000.
    if (vF >= 0.9f && dv > 0.0f) {
        const float slope = dd / dv;
        start = dN - vN * slope;
        if (start < 0.0f) start = 0.0f;
        end = dF + (1.0f - vF) * slope;
        if (end > kFogDepthLimit) end = kFogDepthLimit;
    } else if (vN < 0.3f) {
        // Without a usable ramp the near density picks a fixed range; this one starts almost at
        // the depth limit, which is next to no fog.
        start = 65534.0f, end = kFogDepthLimit;
    } else if (vN > 0.3f && vN < 0.6f) {
        start = 0.0f, end = 32767.0f;
    } else {
        start = 0.0f, end = 100.0f;
    }
    gFog.start = start;
    gFog.end = end;
    setState(RenderState::FogTableMode, fog::Linear);
    setState(RenderState::FogStart, floatBits(start));
    setState(RenderState::FogEnd, floatBits(end));
}

void kvEnableFog() { kvDevEnableFog(); }
void kvDisableFog() { kvDevDisableFog(); }
void kvSetFogColor(uint32_t argb) { kvDevSetFogColor(argb); }
void kvSetFogTable(const float table[kFogTableSize]) { kvDevSetFogTable(table); }

uint32_t kvFogDensityWord(float nearZ, float farZ) {
    if (nearZ < -65535.0f) return kFogDensityFar;
    int e = 0;
    const float m = std::frexp(-farZ, &e);
    // For far -1000 frexp gives 0.9765625 and exponent 10, so the word is 0xFA09.
    return (static_cast<uint32_t>(static_cast<int32_t>(m * 65536.0f)) & 0xFF00) | (static_cast<uint32_t>(e - 1) & 0xFF);
}

void kvBuildFogTable(float table[kFogTableSize], float nearZ, float farZ) {
    kvDevSetFogDensity(kvFogDensityWord(nearZ, farZ));
    if (table == nullptr) return;
    // The scale only spans 1 to 248, so it cannot reach a near plane closer than 1/256 of the far
    // distance; the table then stays 1 / scale.
    const float k = farZ / 256.0f > nearZ ? -farZ : 1.0f;
    int32_t c = 0;
    for (int32_t i = 0; i < kFogTableSize; ++i) {
        table[i] = k / depthScale(i);
        if (table[i] > -nearZ) ++c;
    }
    if (k != -farZ) return;
    // c reaches 128 when near lies between 1/256 and 1/248 of far, hence the clamp.
    const float d = farZ + table[c < kFogTableSize ? c : kFogTableSize - 1];
    for (int32_t i = 0; i < kFogTableSize; ++i) table[i] = i < c ? 1.0f - (farZ + table[i]) / d : 0.0f;
}
