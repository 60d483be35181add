#pragma once
// Direct drawing of chunk-format models whose vertex list is one vertex
// chunk: strips go to the device as user-pointer draws straight from that
// chunk, transformed by the model's world matrix. Surface overrides draw a
// model in one of 69 preset looks (plain colour, colour over its texture,
// added shine, texture by camera-space normals), and an alpha offset fades
// it.
#include <cstdint>

#include "platform/kv/chunk_model.h"
#include "platform/kv/model.h"
#include "platform/kv/motion.h"

struct TexList;

// Surface mode bits.
constexpr uint32_t kSurfacePlainColour = 0x1;  // texture chunks ignored
constexpr uint32_t kSurfaceShine = 0x2;        // shine texture added
constexpr uint32_t kSurfaceNormalMapped = 0x4; // texture by camera-space normals
constexpr uint32_t kSurfaceNoMaterials = 0x8;  // material chunks ignored

struct ChunkSurface {
    uint32_t enabled;
    uint32_t mode;           // kSurface*
    uint32_t surfaceTexture; // number in the current texture list
    uint32_t shineTexture;
    uint32_t color;          // ARGB
};

// Exported for tests.
extern ChunkSurface kvChunkSurface;

constexpr int32_t kvChunkSurfacePresetCount = 69;
constexpr uint32_t kvChunkShineTexture = 34;

// The creature body texture list: presets 27-68 make it current and bind
// its shine and surface textures. The garden hands it over when it loads it
// (null: those presets bind from the current list).
void kvSetChunkBodyTexList(TexList* list);

// Vertex layout of the direct path, taken from a model's vertex chunk.
struct ChunkVertexLayout {
    uint32_t type;     // 34, 35, 41 or 42; 0 before the first model
    uint32_t stride;   // bytes
    int32_t normalAt;  // byte offset, -1 when absent
    int32_t colourAt;
};

// Exported for tests.
extern ChunkVertexLayout kvChunkLayout;

void kvSetChunkVertexLayout(const uint32_t* vertexChunk);

// Drawing. The model forms return 1 when drawn, 0 for a null model or null
// lists, kChunkRefused for malformed data.
int32_t kvDrawChunkModel(const ChunkModel* model);
void kvDrawChunkObject(ObjectNode* root);
void kvDrawChunkMotion(ObjectNode* root, Motion* motion, float frame);
void kvDrawChunkModelSurface(const ChunkModel* model, int32_t preset);
void kvDrawChunkObjectSurface(ObjectNode* root, int32_t preset);
void kvDrawChunkMotionSurface(ObjectNode* root, int32_t preset, Motion* motion, float frame);
int32_t kvDevDrawChunkModel(const ChunkModel* model);
void kvWalkChunkObject(ObjectNode* node);
void kvBeginChunkDraw();
void kvEndChunkDraw();

// Surface overrides.
void kvSelectChunkSurface(const ChunkModel* model, int32_t preset);
void kvSetChunkSurfaceOverride(int32_t surface, int32_t colour, int32_t shine, int32_t plain, const ChunkModel* model);
void kvClearChunkSurfaceOverride();
void kvSetChunkAlphaOffset(float offset);
void kvSetChunkSurfaceMode(uint32_t mode);
void kvEnableChunkSurface();
void kvDisableChunkSurface();
void kvSetChunkSurfaceTexture(uint32_t n);
void kvSetChunkShineTexture(uint32_t n);
void kvSetChunkSurfaceColor(uint32_t argb);
uint32_t kvFindFirstChunkTexture(const ChunkModel* model);

// Node flags read only by the direct walker.
constexpr uint32_t kNodeSkipChildrenWhenDrawn = 0x100;
constexpr uint32_t kNodeNoRotation2 = 0x400;
