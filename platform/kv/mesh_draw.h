#pragma once
// Drawing of basic-format models: the material set-up and the mesh drawers
// that expand a mesh's polygons into the polygon buffers, and the device
// layer's model drawers built on them.
#include <cstdint>

#include "platform/kv/model.h"

// Model draw flags.
constexpr uint32_t kModelDrawEnvironment = 0x1;   // environment mapping is on
constexpr uint32_t kModelDrawConstReplace = 0x2;  // the constant colour replaces material colours
constexpr uint32_t kModelDrawConstAdd = 0x4;      // the constant colour is added to them

// Draw-control bits read here.
constexpr uint32_t kDrawControlAttrMasks = 0x04;
constexpr uint32_t kDrawControlConstReplace = 0x10;
constexpr uint32_t kDrawControlConstAdd = 0x20;

struct ModelDrawState {
    uint32_t flags;          // kModelDraw*
    uint32_t materialColor;  // given to vertices without a colour of their own
    uint32_t rawDiffuse;     // diffuse of the last applied material
    uint32_t constantColor;  // the constant colour packed to ARGB
    void (*meshCallback)();
    void (*nodeCallback)(ObjectNode*);
};
extern ModelDrawState kvModelDraw;

using MeshDrawer = void (*)(const ModelMesh* mesh, const Vec3* points, const Vec3* normals);

// Row of a mesh in the drawer table.
uint32_t kvMeshDrawerRow(const Model* model, const ModelMesh* mesh);

void kvBeginModelDraw();
void kvEndModelDraw();
void kvDrawModelMeshes(Model* model);
void kvSetModelMaterial(const ModelMaterial* material);
uint32_t kvAddConstantColor(const uint32_t* color);
void kvSetMeshDrawCallback(void (*fn)());
void kvSetNodeDrawCallback(void (*fn)(ObjectNode*));

// One model with the current matrix; meshes with prepared buffers are drawn
// from them.
void kvDrawModelCore(Model* model);
void kvDrawModel(Model* model);
void kvDrawObject(ObjectNode* root);

// Vertices and primitives a mesh expands to (for triangle lists and strips).
struct MeshExpansion {
    uint32_t vertices;
    uint32_t primitives;
};
MeshExpansion kvMeshExpansion(const ModelMesh* mesh);

// Writes a mesh's expanded vertices (as the drawers lay them out) into out:
// layout bit 0 texture coordinates, bit 2 normals. Vertices take the mesh's
// own colours when it has them, else the given colour.
void kvWriteMeshVertices(const ModelMesh* mesh, const Vec3* points, const Vec3* normals, void* out,
                         uint32_t layout, uint32_t color);

// Packs a colour of 0..1 floats to ARGB, each channel times 255 truncated.
uint32_t kvPackColorF(float a, float r, float g, float b);
