/*
 * Rebuilds vertices and normals of models whose shape changes at run time. MorphModel blends two
 * vertex sets into a third model and then derives face and vertex normals from the blended points,
 * both through listPolygons, which decodes the mesh data. The join functions instead carry
 * vertices of one posed node into another node's space so that a seam closes; they need matrices
 * already computed for the current pose, and they write into node b's model.
 */
#include "core/math/morph.h"

#include <cmath>
#include <vector>

#include "core/math/game_math.h"
#include "platform/kv/matrix_stack.h"

namespace {

struct Polygon {
    uint16_t index[4];
    int count;  // 3, or 4 for quads
    Vec3 normal;
    ModelMesh* mesh;
    uint32_t face; // slot in the mesh's face-normal array
};

Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 normalised(Vec3 v) {
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector stays zero, so a degenerate triangle gets a zero normal instead of NaN.
    if (len == 0.0f) return {0.0f, 0.0f, 0.0f};
    return {v.x / len, v.y / len, v.z / len};
}

Vec3 faceNormal(const Vec3* p, int i0, int i1, int i2, bool reversed) {
    Vec3 e1 = normalised(sub(p[i1], p[i0]));
    Vec3 e2 = normalised(sub(p[i2], p[i0]));
    // Swapping the factors flips the normal, which makes up for a triangle with opposite winding.
    return normalised(reversed ? cross(e2, e1) : cross(e1, e2));
}

// Every polygon of the model up to the first mesh with no polygon type, with
// its face normal. Polygons naming a vertex the model does not have are left
// out.
std::vector<Polygon> listPolygons(Model* m) {
    std::vector<Polygon> out;
    if (!m || !m->points || !m->meshes) return out;
    const Vec3* p = m->points;
    auto valid = [&](const uint16_t* idx, int n) {
        for (int i = 0; i < n; ++i)
            if (idx[i] >= m->vertexCount) return false;
        return true;
    };
    for (uint32_t k = 0; k < m->meshCount; ++k) {
        ModelMesh* mesh = &m->meshes[k];
        const uint32_t type = meshPolygonType(mesh);
        if (type == kMeshNone) break;
        const auto* data = reinterpret_cast<const uint16_t*>(mesh->polygons);
        // A mesh without polygon data is skipped and the walk goes on, unlike a mesh with no
        // polygon type, which ends it.
        if (!data) continue;
        uint32_t face = 0;
        for (uint32_t n = 0; n < mesh->polygonCount; ++n) {
            if (type == kMeshStrips) {
                // Each strip starts with a header word: the top bit gives the winding of the first
                // triangle, the masked bits the number of indices that follow.
                const uint16_t header = *data++;
                const int c = header & kStripLengthMask;
                bool reversed = (header & 0x8000) != 0;
                // Neighbouring strip triangles share an edge and alternate in winding, so reversed
                // flips each time. Five indices give three triangles: 0-1-2, 1-2-3 and 2-3-4.
                for (int t = 0; t + 2 < c; ++t, reversed = !reversed) {
                    // face advances before the validity test, so a polygon left out still uses up
                    // its slot and later normals stay in line with the mesh's array.
                    Polygon q{{data[t], data[t + 1], data[t + 2], 0}, 3, {}, mesh, face++};
                    if (!valid(q.index, 3)) continue;
                    q.normal = faceNormal(p, q.index[0], q.index[1], q.index[2], reversed);
                    out.push_back(q);
                }
                // Moves past all the strip's indices, also when it is too short for a triangle, to
                // reach the next header.
                data += c;
                continue;
            }
            const int c = type == kMeshQuads ? 4 : 3;
            Polygon q{{data[0], data[1], data[2], c == 4 ? data[3] : uint16_t{0}}, c, {}, mesh, face++};
            data += c;
            if (!valid(q.index, c)) continue;
            // For a quad the two edges that meet at corner 0 lead to corners 1 and 3; the normal
            // does not depend on corner 2.
            q.normal = faceNormal(p, q.index[0], q.index[1], q.index[c == 4 ? 3 : 2], false);
            out.push_back(q);
        }
    }
    return out;
}

// Moves b's joined vertices onto a's; matrixOf gives a node's posed matrix
// (false when it was not posed).
template <typename MatrixOf>
void joinVertexes(ObjectNode* const* nodes, int32_t nodeCount, const JoinRecord* joins, MatrixOf matrixOf) {
    for (const JoinRecord* j = joins; j && j->pairCount != 0; ++j) {
        // A join that names an unknown node is skipped and the rest still run.
        if (j->nodeA < 0 || j->nodeB < 0 || j->nodeA >= nodeCount || j->nodeB >= nodeCount) continue;
        Matrix ma, mb;
        if (!matrixOf(j->nodeA, &ma) || !matrixOf(j->nodeB, &mb)) continue;
        const Model* a = static_cast<const Model*>(nodes[j->nodeA]->model);
        Model* b = static_cast<Model*>(nodes[j->nodeB]->model);
        if (!a || !b || !a->points || !b->points) continue;
        // m becomes the inverse of b's matrix times a's. It takes a point from a's model space
        // through the pose into b's model space, so that b's own matrix later puts it exactly
        // where a's vertex is.
        Matrix m = mb;
        kvInvertMatrix(&m);
        kvMultMatrix(&m, &ma);
        for (int16_t k = 0; k < j->pairCount; ++k) {
            // pairs is a flat list: pair k has a's vertex at 2k and b's at 2k + 1.
            const uint16_t va = j->pairs[2 * k], vb = j->pairs[2 * k + 1];
            if (va >= a->vertexCount || vb >= b->vertexCount) continue;
            kvTransformPoint(&m, &a->points[va], &b->points[vb]);
            if (a->normals && b->normals) kvTransformVector(&m, &a->normals[va], &b->normals[vb]);
        }
    }
}

bool uses(const Polygon& q, uint32_t v) {
    for (int i = 0; i < q.count; ++i)
        if (q.index[i] == v) return true;
    return false;
}

} // namespace

void MorphModel(const Model* a, const Model* b, Model* out, float t) {
    if (!a || !b || !out || !a->points || !b->points || !out->points) return;
    // a's vertex count governs the blend, so b and out need at least as many points. The points
    // must be written before the two normal passes, which read them from out.
    LerpFloatArrayEased(a->points, b->points, out->points, t, a->vertexCount);
    CalcMorphFaceNormals(out);
    CalcMorphVertexNormals(out);
}

void CalcMorphFaceNormals(Model* m) {
    for (const Polygon& q : listPolygons(m)) {
        // reserved0 serves as the mesh's face-normal array, indexed by the polygon's slot; a mesh
        // without one is passed over.
        auto* faces = static_cast<Vec3*>(q.mesh->reserved0);
        if (faces) faces[q.face] = q.normal;
    }
}

// Builds its own polygon list and does not read the stored face normals, so it also works for
// meshes without that array. Every vertex scans every polygon, so the cost grows with the product
// of the two counts.
void CalcMorphVertexNormals(Model* m) {
    if (!m || !m->normals) return;
    const std::vector<Polygon> polygons = listPolygons(m);
    for (uint32_t v = 0; v < m->vertexCount; ++v) {
        Vec3 sum{0.0f, 0.0f, 0.0f};
        int count = 0;
        for (const Polygon& q : polygons) {
            if (!uses(q, v)) continue;
            sum = {sum.x + q.normal.x, sum.y + q.normal.y, sum.z + q.normal.z};
            ++count;
        }
        // An unused vertex keeps a zero normal rather than dividing by zero.
        const float k = count ? 1.0f / static_cast<float>(count) : 0.0f;
        // The average is not brought back to unit length: two face normals at right angles give a
        // length of about 0.71.
        m->normals[v] = {sum.x * k, sum.y * k, sum.z * k};
    }
}

// CalcObjectNodeMatrices must have run on the same tree before, and nodes must be in its
// depth-first order, since the node number is also the slot number.
void JoinNodeVertexes(ObjectNode* const* nodes, int32_t nodeCount, const JoinRecord* joins) {
    joinVertexes(nodes, nodeCount, joins, [](int32_t n, Matrix* out) {
        // Slots from NodeMatrixCount on may hold matrices of an earlier tree, so a join that needs
        // one is skipped.
        if (static_cast<uint32_t>(n) >= NodeMatrixCount) return false;
        *out = ObjectNodeMatrixSlots[n];
        return true;
    });
}

void JoinPosedVertexes(ObjectNode* const* nodes, int32_t nodeCount, const JoinRecord* joins, PosedNodeMatrix matrixOf) {
    joinVertexes(nodes, nodeCount, joins, matrixOf);
}

void ListJoinNodes(const ObjectNode* node, ObjectNode** out, int32_t& n) {
    // The limit is tested before each write and n is shared with the recursion, so out never takes
    // an entry past kMaxJoinNodes however large the tree is.
    for (; node && n < kMaxJoinNodes; node = node->sibling) {
        out[n++] = const_cast<ObjectNode*>(node);
        ListJoinNodes(node->child, out, n);
    }
}

