/*
 * Converts meshes into device vertex buffers once and keeps the prepared ones in a linked list, so
 * they can be released together. Preparing links a zeroed record to the mesh, picks a converter by
 * its data and polygon type, and fills a locked buffer. Releasing frees the device buffers, then
 * the record and node. A non-null mesh->buffers marks a mesh as prepared, so preparing it again
 * does nothing.
 */
#include "platform/kv/mesh_buffers.h"

#include "platform/kv/device.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/library_heap.h"

using namespace host::gfx;

namespace {

// The sentinel sits at the end of the list; its previous node is the oldest.
MeshListNode sentinel{nullptr, nullptr, nullptr};
// Never null: an empty list has the sentinel as head, so linking can write head->previous without
// a test.
MeshListNode* head = &sentinel;
uint32_t preparedCount = 0;

struct ConverterLayout {
    uint32_t fvf, stride, drawLayout; // drawLayout: texture bit 1, normal bit 4
};
// Strides add 12 bytes of position, 12 of normal, 4 of colour and 8 of texture coordinates, so the
// last row is 12 + 12 + 4 + 8 = 36. They must match what putVertex writes.
constexpr ConverterLayout kLayouts[4] = {
    {0x42, 16, 0},
    {0x142, 24, 1},
    {0x52, 28, 4},
    {0x152, 36, 5},
};

template <uint32_t Row, uint32_t Type>
void convertMesh(MeshBufferRecord* r, const Model* model, const ModelMesh* mesh) {
    const ConverterLayout& l = kLayouts[Row];
    r->vertexFormat = l.fvf;
    r->stride = l.stride;
    r->primitiveType = static_cast<uint32_t>(Type == kMeshStrips ? PrimitiveType::TriangleStrip
                                                                 : PrimitiveType::TriangleList);
    r->startVertex = 0;
    r->startIndex = 0;
    MeshExpansion e = kvMeshExpansion(mesh);
    r->vertexCount = e.vertices;
    r->primitiveCount = e.primitives;
    // Format and stride must be set by now, as the buffer is created from them. On failure the
    // record keeps its format but no buffer, and kvDrawModelCore expands the mesh at each draw.
    void* out = kvCreateMeshVertexBuffer(r, e.vertices);
    if (!out) return;
    kvWriteMeshVertices(mesh, model->points, model->normals, out, l.drawLayout, kvModelDraw.rawDiffuse);
    r->vertexBuffer->unlock();
}

void releaseRecordBuffers(MeshBufferRecord* r) {
    if (r->vertexBuffer) r->vertexBuffer->release();
    r->vertexBuffer = nullptr;
    if (r->indexBuffer) r->indexBuffer->release();
    r->indexBuffer = nullptr;
}

} // namespace

// A null entry leaves the record zeroed, and its vertexFormat of 0 makes kvDrawModelCore skip the
// mesh.
static const MeshConverter MeshConverterTable[4][4] = {
    {convertMesh<0, 0>, convertMesh<0, 1>, nullptr, convertMesh<0, 3>},
    {convertMesh<1, 0>, convertMesh<1, 1>, nullptr, convertMesh<1, 3>},
    {convertMesh<2, 0>, convertMesh<2, 1>, nullptr, convertMesh<2, 3>},
    {convertMesh<3, 0>, convertMesh<3, 1>, nullptr, convertMesh<3, 3>},
};

MeshListNode* kvMeshListHead() { return head; }
uint32_t kvPreparedMeshCount() { return preparedCount; }

void kvLinkMeshBuffers(ModelMesh* mesh) {
    if (!mesh || mesh->buffers) return;
    auto* node = static_cast<MeshListNode*>(kvCalloc(1, sizeof(MeshListNode)));
    auto* record = static_cast<MeshBufferRecord*>(kvCalloc(1, sizeof(MeshBufferRecord)));
    if (!node || !record) {
        kvFree(node);
        kvFree(record);
        return;
    }
    node->next = head;
    node->previous = nullptr;
    head->previous = node;
    head = node;
    node->mesh = mesh;
    record->mesh = mesh;
    record->node = node;
    mesh->buffers = record;
    ++preparedCount;
}

void kvUnlinkMeshBuffers(ModelMesh* mesh) {
    if (!mesh || !mesh->buffers) return;
    MeshBufferRecord* record = mesh->buffers;
    MeshListNode* node = record->node;
    // next is never null, because the sentinel ends the list.
    node->next->previous = node->previous;
    if (node->previous)
        node->previous->next = node->next;
    else
        head = node->next;
    kvFree(record);
    kvFree(node);
    mesh->buffers = nullptr;
    --preparedCount;
}

// Each release unlinks the oldest node, so sentinel.previous moves towards the head and ends at
// null. Nodes hold bare mesh pointers: release a mesh before its memory goes away.
void kvDevReleaseAllMeshBuffers() {
    while (sentinel.previous) kvReleaseMeshBuffers(sentinel.previous->mesh);
}

void kvReleaseAllMeshBuffers() { kvDevReleaseAllMeshBuffers(); }

void kvPrepareMeshBuffers(Model* model, ModelMesh* mesh) {
    if (!model || !mesh || mesh->buffers) return;
    kvLinkMeshBuffers(mesh);
    MeshBufferRecord* r = mesh->buffers;
    if (!r) return;
    // convertMesh gives this colour to meshes without colours of their own, so it is set before
    // converting.
    uint32_t index = meshMaterialIndex(mesh);
    if (index < kMeshMaterialMask && model->materials && index < model->materialCount)
        kvModelDraw.rawDiffuse = model->materials[index].diffuse;
    MeshConverter convert = MeshConverterTable[(mesh->uvs ? 1 : 0) + (model->normals ? 2 : 0)][meshPolygonType(mesh)];
    if (convert) convert(r, model, mesh);
}

// kNodeNoDraw skips only the node's own model; its children are still visited unless
// kNodeNoChildren is set.
void kvPrepareObjectBuffers(ObjectNode* node) {
    for (; node; node = node->sibling) {
        if (!(node->flags & kNodeNoDraw) && node->model) {
            auto* model = static_cast<Model*>(node->model);
            for (uint32_t i = 0; i < model->meshCount; ++i) kvPrepareMeshBuffers(model, &model->meshes[i]);
        }
        if (!(node->flags & kNodeNoChildren)) kvPrepareObjectBuffers(node->child);
    }
}

void kvReleaseObjectBuffers(ObjectNode* node) {
    for (; node; node = node->sibling) {
        if (!(node->flags & kNodeNoDraw)) kvReleaseModelBuffers(static_cast<Model*>(node->model));
        if (!(node->flags & kNodeNoChildren)) kvReleaseObjectBuffers(node->child);
    }
}

void kvReleaseModelBuffers(Model* model) {
    if (!model) return;
    for (uint32_t i = 0; i < model->meshCount; ++i) kvReleaseMeshBuffers(&model->meshes[i]);
}

void kvRefreshModelBuffers(Model* model) {
    if (!model) return;
    for (uint32_t i = 0; i < model->meshCount; ++i) {
        ModelMesh* mesh = &model->meshes[i];
        if (!mesh->buffers) continue;
        // Preparing returns at once while buffers is set, so the old record has to go first.
        kvReleaseMeshBuffers(mesh);
        kvPrepareMeshBuffers(model, mesh);
    }
}

void kvReleaseMeshBuffers(ModelMesh* mesh) {
    if (!mesh || !mesh->buffers) return;
    // Must come before unlinking, which frees the record holding these pointers.
    releaseRecordBuffers(mesh->buffers);
    kvUnlinkMeshBuffers(mesh);
}

// Returns the buffer still locked, for the caller to fill and unlock. Returns null, with the
// record unchanged, if it already has a buffer, if there is no device or vertex, or if creating or
// locking fails.
void* kvCreateMeshVertexBuffer(MeshBufferRecord* record, uint32_t vertices) {
    if (record->vertexBuffer) return nullptr;
    Device* d = kvGetDevice();
    if (!d || vertices == 0) return nullptr;
    VertexBuffer* vb = d->createVertexBuffer(vertices * record->stride, usage::WriteOnly | usage::Dynamic,
                                             record->vertexFormat, pool::Default);
    if (!vb) return nullptr;
    void* p = vb->lock(0, vertices * record->stride, lockflag::Discard);
    if (!p) {
        vb->release();
        return nullptr;
    }
    record->vertexBuffer = vb;
    return p;
}
