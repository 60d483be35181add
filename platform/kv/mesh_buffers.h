#pragma once
// Prepared mesh buffers: basic-format meshes converted once into device
// vertex buffers and drawn from them, and the list of prepared meshes.
#include <cstdint>

#include "host/gfx/device.h"
#include "platform/kv/model.h"

struct MeshListNode {
    MeshListNode* next;
    MeshListNode* previous;
    ModelMesh* mesh;
};

struct MeshBufferRecord {
    ModelMesh* mesh;
    MeshListNode* node;
    uint32_t vertexFormat; // 0: the mesh is not drawn
    host::gfx::VertexBuffer* vertexBuffer;
    uint32_t stride;
    host::gfx::IndexBuffer* indexBuffer; // released here when present, never created here
    uint32_t primitiveType;
    uint32_t startVertex; // also the minimum index of an indexed draw
    uint32_t startIndex;
    uint32_t vertexCount;
    uint32_t primitiveCount;
};

// The list of prepared meshes: new nodes at the head; the sentinel's
// previous node is the oldest (null when the list is empty).
MeshListNode* kvMeshListHead();
uint32_t kvPreparedMeshCount();
void kvLinkMeshBuffers(ModelMesh* mesh);
void kvUnlinkMeshBuffers(ModelMesh* mesh);
void kvDevReleaseAllMeshBuffers();

void kvPrepareObjectBuffers(ObjectNode* node);
void kvPrepareMeshBuffers(Model* model, ModelMesh* mesh);
void kvReleaseObjectBuffers(ObjectNode* node);
void kvReleaseModelBuffers(Model* model);
void kvReleaseMeshBuffers(ModelMesh* mesh);
void kvReleaseAllMeshBuffers();
// Converts the prepared meshes of a model again from its vertices and normals
// as they are now (code that moves vertices after preparing calls it);
// meshes that were never prepared stay so.
void kvRefreshModelBuffers(Model* model);
void* kvCreateMeshVertexBuffer(MeshBufferRecord* record, uint32_t vertices);

// Rows: texture coordinates 1 + normals 2; columns: polygon type.
using MeshConverter = void (*)(MeshBufferRecord* record, const Model* model, const ModelMesh* mesh);
