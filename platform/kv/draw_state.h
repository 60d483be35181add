#pragma once
// Library-wide drawing words that the drawing code reads, their setters,
// and the texture descriptor helper.
#include <cstdint>

#include "platform/kv/math.h"

struct TextureDesc;

extern uint32_t kvDrawControl;
extern uint32_t kvAttrAndMask;
extern uint32_t kvAttrOrMask;
extern ColorF kvMaterialColor;
extern uint32_t kvStripVertexColor;

void kvSetDrawControl(uint32_t control);
void kvSetAttrMasks(uint32_t andMask, uint32_t orMask);
void kvSetMaterialColor(const ColorF* color);
void kvSetStripVertexColor(uint32_t argb);
void kvSetAuxWorkArea(void* area);

// Fills a texture descriptor: image, format in the upper 16 bits, size.
void kvMakeTextureDesc(TextureDesc* desc, const void* image, uint32_t format, uint32_t width, uint32_t height);
