/*
 * Stores drawing settings in globals for other code to read; setting them draws nothing.
 */
#include "platform/kv/draw_state.h"

#include "platform/kv/texture_formats.h"

uint32_t kvDrawControl;
uint32_t kvAttrAndMask = 0xFFFFFFFFu;
uint32_t kvAttrOrMask;
ColorF kvMaterialColor;
uint32_t kvStripVertexColor;
static void* kvAuxWorkArea;

void kvSetDrawControl(uint32_t control) { kvDrawControl = control; }

void kvSetAttrMasks(uint32_t andMask, uint32_t orMask) {
    kvAttrAndMask = andMask;
    kvAttrOrMask = orMask;
}

void kvSetMaterialColor(const ColorF* color) {
    // Null keeps the previous colour.
    if (color != nullptr) kvMaterialColor = *color;
}

void kvSetStripVertexColor(uint32_t argb) { kvStripVertexColor = argb; }

void kvSetAuxWorkArea(void* area) { kvAuxWorkArea = area; }

void kvMakeTextureDesc(TextureDesc* desc, const void* image, uint32_t format, uint32_t width, uint32_t height) {
    if (desc == nullptr) return;
    desc->pixels = image;
    // The format goes in the upper half: 3 becomes 0x30000, and bits above the low 16 are lost.
    desc->formatWord = format << 16;
    desc->width = width;
    desc->height = height;
}
