#include "player/land/ground_cache.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "core/task.h"
#include "core/work.h"
#include "platform/kv/matrix_stack.h"
#include "player/camera/camera.h"
#include "player/land/ground_index.h"
#include "player/land/land_math.h"
#include "player/land/probes.h"
#include "player/player_slots.h"

GroundListData GroundList;
DynamicCollisionData DynamicCollisionList;
GroundCandidateData GroundCandidates;
GroundCollisionListData GroundCollisionList;
float GroundGatherRadius = kDefaultGroundGatherRadius;

namespace {

constexpr float kFurtherCentreReach = 40.0f;
constexpr float kGatherMargin = 30.0f;
constexpr int kMaxChosenPieces = 256;

ObjectNode DynamicObjectPool[kDynamicObjectPoolSize];
uint8_t DynamicObjectTaken[kDynamicObjectPoolSize];

GroundCacheRecord Records[kGroundCacheRecordCount];
GroundTriangleIndex RecordIndexes[kGroundCacheRecordCount]; // by record slot
GroundTriangle Triangles[kGroundTriangleCount];
GroundCacheRecord* FreeRecords = nullptr;
GroundCacheRecord* UsedRecords = nullptr; // first of the used list
GroundCacheRecord* UsedLast = nullptr;
GroundTriangle* FreeTriangles = nullptr;
int32_t RecordsUsed = 0;
int32_t TrianglesUsed = 0;
bool CacheDirty = false;
bool PoolsChained = false;

// Building state of the piece being prepared.
GroundTriangle* BucketFirst[kGroundBucketCount];
GroundTriangle* BucketLast[kGroundBucketCount];
float BucketBase = 0.0f;
float BuildExtent = 0.0f;
GroundTriangle* SortScratch[kGroundTriangleCount];

void chainPools() {
    for (int i = 0; i < kGroundCacheRecordCount; ++i) {
        Records[i] = GroundCacheRecord{};
        RecordIndexes[i].Clear();
        Records[i].next = i + 1 < kGroundCacheRecordCount ? &Records[i + 1] : nullptr;
    }
    for (int i = 0; i < kGroundTriangleCount; ++i) {
        Triangles[i].next = i + 1 < kGroundTriangleCount ? &Triangles[i + 1] : nullptr;
        Triangles[i].prev = nullptr;
    }
    FreeRecords = &Records[0];
    FreeTriangles = &Triangles[0];
    UsedRecords = UsedLast = nullptr;
    RecordsUsed = TrianglesUsed = 0;
    PoolsChained = true;
}

void ensurePools() {
    if (!PoolsChained) chainPools();
}

// The last free element is never handed out.
GroundCacheRecord* TakeGroundCacheRecord() {
    GroundCacheRecord* r = FreeRecords;
    if (!r || !r->next) return nullptr;
    FreeRecords = r->next;
    r->prev = UsedLast;
    r->next = nullptr;
    if (UsedLast) UsedLast->next = r;
    else UsedRecords = r;
    UsedLast = r;
    ++RecordsUsed;
    return r;
}

GroundTriangle* TakeTriangleNode() {
    GroundTriangle* t = FreeTriangles;
    if (!t || !t->next) return nullptr;
    FreeTriangles = t->next;
    ++TrianglesUsed;
    return t;
}

void ReleaseGroundCacheRecord(GroundCacheRecord* r) {
    if (r->first) {
        int n = 0;
        for (GroundTriangle* t = r->first; t; t = t->next) ++n;
        r->last->next = FreeTriangles;
        FreeTriangles = r->first;
        TrianglesUsed -= n;
    }
    if (r->prev) r->prev->next = r->next;
    else UsedRecords = r->next;
    if (r->next) r->next->prev = r->prev;
    else UsedLast = r->prev;
    RecordIndexes[r - Records].Clear();
    ForgetPlacedRootModel(r->key);
    *r = GroundCacheRecord{};
    r->next = FreeRecords;
    FreeRecords = r;
    --RecordsUsed;
}

bool ownerSwitchedOn(const Task* owner) {
    return !owner || !owner->work || (owner->work->flags & kTaskDynamicCollision) != 0;
}

bool listHasObject(const ObjectNode* o) {
    for (int i = 0; i < GroundList.count; ++i) {
        if (GroundList.entries[i].object == o) return true;
    }
    return false;
}

void appendGround(const GroundListEntry& e) {
    if (GroundList.count < kGroundListSize) GroundList.entries[GroundList.count++] = e;
}

// ---- triangle building ----

// Takes a node for the triangle into the bucket of its centroid's depth, at
// the bucket's front; false when the pool is empty.
bool TakeTriangleForZ(Vec3 a, Vec3 b, Vec3 c, uint32_t material, float extent) {
    const Vec3 g = land::Scale(land::Add(land::Add(a, b), c), 0.3333f);
    const float rel = g.z - BucketBase;
    // Far centroids fall into the end buckets; the chain is sorted afterwards.
    int bucket = std::isfinite(rel) ? static_cast<int>(std::clamp(rel, -4096.0f, 4096.0f)) : 0;
    bucket = std::clamp((bucket >> 4) + 64, 0, kGroundBucketCount - 1);
    GroundTriangle* t = TakeTriangleNode();
    if (!t) return false;
    t->a = a;
    t->b = b;
    t->c = c;
    t->centroid = g;
    t->radiusSq = std::max({land::LengthSq(land::Sub(a, g)), land::LengthSq(land::Sub(b, g)), land::LengthSq(land::Sub(c, g))});
    t->material = material;
    t->prev = nullptr;
    t->next = BucketFirst[bucket];
    if (BucketFirst[bucket]) BucketFirst[bucket]->prev = t;
    else BucketLast[bucket] = t;
    BucketFirst[bucket] = t;
    BuildExtent = std::max(BuildExtent, extent);
    return true;
}

// Reads the next polygon's vertices and puts them, moved by the matrix, in
// out (room for the reader's vertex limit); its winding bit.
int32_t ReadPolygonVertices(PolygonReader* reader, const Matrix& m, Vec3* out) {
    const int32_t winding = ReadPolygonVerticesRaw(reader);
    for (int32_t i = 0; i < reader->vertexCount; ++i) out[i] = land::TransformPoint(m, reader->vertices[i]);
    return winding;
}

// Adds the model's triangles under the current matrix; false when the pool ran dry.
bool AddModelTriangles(const Model* model) {
    if (!model || !model->meshes || !model->points) return true;
    Matrix m;
    kvGetMatrix(&m);
    static Vec3 verts[kPolygonVertexLimit];
    for (uint32_t k = 0; k < model->meshCount; ++k) {
        const ModelMesh* mesh = &model->meshes[k];
        const uint32_t materialIndex = mesh->typeMaterial & kMeshMaterialMask;
        const uint32_t material = (model->materials && materialIndex < model->materialCount)
                                      ? model->materials[materialIndex].attributes
                                      : 0;
        PolygonReader reader;
        StartPolygonReader(&reader, model, mesh);
        while (reader.polygonsLeft > 0) {
            const int32_t winding = ReadPolygonVertices(&reader, m, verts);
            if (!reader.valid) continue;
            for (int32_t i = 0; i + 2 < reader.vertexCount; ++i) {
                Vec3 a = verts[i], b = verts[i + 1], c = verts[i + 2];
                const float extent = std::max({std::fabs(b.z - a.z), std::fabs(c.z - b.z), std::fabs(a.z - c.z)});
                if ((i + winding) & 1) std::swap(b, c);
                if (!TakeTriangleForZ(a, b, c, material, extent)) return false;
            }
        }
    }
    return true;
}

// A node, then its children, then its own model. A node without a model
// still has its children walked.
bool AddNodeTreeTriangles(const ObjectNode* node) {
    kvPushMatrixDup();
    kvTranslate(nullptr, node->position.x, node->position.y, node->position.z);
    if (node->rotation[2]) kvRotateZ(nullptr, node->rotation[2]);
    if (node->rotation[1]) kvRotateY(nullptr, node->rotation[1]);
    if (node->rotation[0]) kvRotateX(nullptr, node->rotation[0]);
    kvScale(nullptr, node->scale.x, node->scale.y, node->scale.z);
    bool ok = true;
    for (const ObjectNode* c = node->child; c && ok; c = c->sibling)
        ok = AddNodeTreeTriangles(c);
    if (ok) ok = AddModelTriangles(static_cast<const Model*>(node->model));
    kvPopMatrix1();
    return ok;
}

// Joins the buckets into one chain in ascending centroid z. Triangles of
// one bucket are not ordered among themselves, and the end buckets hold
// everything beyond them; a stable sort keeps the window walks exact.
void JoinTriangleBuckets(GroundCacheRecord* r) {
    int n = 0;
    for (int b = 0; b < kGroundBucketCount; ++b) {
        for (GroundTriangle* t = BucketFirst[b]; t; t = t->next) SortScratch[n++] = t;
    }
    std::stable_sort(SortScratch, SortScratch + n,
                     [](const GroundTriangle* x, const GroundTriangle* y) { return x->centroid.z < y->centroid.z; });
    r->first = n ? SortScratch[0] : nullptr;
    r->last = n ? SortScratch[n - 1] : nullptr;
    for (int i = 0; i < n; ++i) {
        SortScratch[i]->prev = i > 0 ? SortScratch[i - 1] : nullptr;
        SortScratch[i]->next = i + 1 < n ? SortScratch[i + 1] : nullptr;
    }
}

bool preparePiece(const GroundListEntry& e) {
    GroundCacheRecord* r = TakeGroundCacheRecord();
    if (!r) return false;
    std::fill(std::begin(BucketFirst), std::end(BucketFirst), nullptr);
    std::fill(std::begin(BucketLast), std::end(BucketLast), nullptr);
    const ObjectNode* root = e.object;
    Matrix base;
    kvLoadIdentity(&base);
    kvTranslate(&base, root->position.x, root->position.y, root->position.z);
    if (root->rotation[2]) kvRotateZ(&base, root->rotation[2]);
    if (root->rotation[1]) kvRotateY(&base, root->rotation[1]);
    if (root->rotation[0]) kvRotateX(&base, root->rotation[0]);
    kvScale(&base, root->scale.x, root->scale.y, root->scale.z);
    const Model* model = static_cast<const Model*>(root->model);
    r->centre = land::TransformPoint(base, model ? model->center : Vec3{0.0f, 0.0f, 0.0f});
    BucketBase = r->centre.z;
    BuildExtent = 0.0f;
    r->key = e.object;
    r->flags = e.flags;
    r->first = r->last = nullptr;
    r->listedFirst = nullptr;
    r->listedCount = 0;
    Matrix identity;
    kvLoadIdentity(&identity);
    kvPushMatrix(&identity);
    AddNodeTreeTriangles(root);
    kvPopMatrix1();
    JoinTriangleBuckets(r);
    r->windowExtent = BuildExtent;
    RecordIndexes[r - Records].Build(r->first);
    return true;
}

// Land entries that take part in collision, near one of the centres (with
// no centres: all of them), up to the candidate limit.
void addLandCandidates(const Vec3* centres, int centreCount) {
    GroundCandidates.landCount = 0;
    const LandTable* t = LandManager.current;
    if (LandManager.collisionSwitch != 1 || !t) return;
    for (int i = 0; i < t->entryCount && GroundCandidates.landCount < kGroundCandidateSize; ++i) {
        const LandEntry& e = t->entries[i];
        if (!(e.flags & kLandCollisionMask) || !e.object) continue;
        bool taken = centreCount == 0;
        for (int c = 0; c < centreCount && !taken; ++c) {
            const float d = land::Length(land::Sub({e.x, e.y, e.z}, centres[c]));
            taken = d - (c == 0 ? GroundGatherRadius : kFurtherCentreReach) < e.radius;
        }
        if (!taken) continue;
        GroundCandidates.land[GroundCandidates.landCount++] = e;
        appendGround({e.flags, e.object, nullptr});
    }
}

} // namespace

// ---- dynamic objects ----

Vec3 DynamicObjectCentre(uint32_t flags, const ObjectNode* node, float* radius) {
    const Model* model = static_cast<const Model*>(node->model);
    if (!model) {
        *radius = 0.0f;
        return {0.0f, 0.0f, 0.0f};
    }
    *radius = model->radius;
    if (!(flags & kLandRotateCentre)) return model->center;
    Matrix m;
    kvLoadIdentity(&m);
    if (node->rotation[2]) kvRotateZ(&m, node->rotation[2]);
    if (node->rotation[0]) kvRotateX(&m, node->rotation[0]);
    if (node->rotation[1]) kvRotateY(&m, node->rotation[1]);
    return land::TransformVector(m, model->center);
}

void RegisterDynamicCollision(uint32_t flags, Task* owner, ObjectNode* object) {
    if (DynamicCollisionList.count >= kDynamicCollisionSize || !object) return;
    if (const Model* model = static_cast<const Model*>(object->model)) {
        const bool turned = ((object->rotation[0] | object->rotation[1] | object->rotation[2]) & 0xFFF0) != 0;
        if (land::LengthSq(model->center) >= 225.0f && turned) flags |= kLandRotateCentre;
    }
    DynamicCollisionList.entries[DynamicCollisionList.count++] = {flags, object, owner};
    if (owner && owner->work) owner->work->flags |= kTaskDynamicCollision;
}

void UnregisterDynamicCollision(Task* owner, ObjectNode* object) {
    DynamicCollisionData& d = DynamicCollisionList;
    for (int i = d.count - 1; i >= 0; --i) {
        if (d.entries[i].owner != owner) continue;
        std::copy(d.entries + i + 1, d.entries + d.count, d.entries + i);
        --d.count;
        ForgetGroundEntry(object);
        return;
    }
}

ObjectNode* AllocDynamicObject() {
    for (int i = kDynamicObjectPoolSize - 1; i >= 0; --i) {
        if (DynamicObjectTaken[i]) continue;
        DynamicObjectTaken[i] = 1;
        ObjectNode* n = &DynamicObjectPool[i];
        n->model = nullptr;
        n->child = nullptr;
        n->sibling = nullptr;
        return n;
    }
    return nullptr;
}

void FreeDynamicObject(ObjectNode* node) {
    if (node < DynamicObjectPool || node >= DynamicObjectPool + kDynamicObjectPoolSize) return;
    DynamicObjectTaken[node - DynamicObjectPool] = 0;
}

void FreeAllDynamicObjects() { std::fill(std::begin(DynamicObjectTaken), std::end(DynamicObjectTaken), 0); }

void SetGroundGatherRadius(float r) { GroundGatherRadius = r; }
void ResetGroundGatherRadius() { GroundGatherRadius = kDefaultGroundGatherRadius; }

void ClearGroundCandidates() {
    GroundCandidates.dynamicCount = 0;
    GroundCandidates.landCount = 0;
}

// ---- candidates and gathering ----

void BuildGroundCandidates() {
    if (!CameraView) return;
    Vec3 centres[2];
    int centreCount = 0;
    const TaskWork* p0 = PlayerTaskWorks[0];
    const TaskWork* p1 = PlayerTaskWorks[1];
    if (p0) centres[centreCount++] = p0->position;
    if (p1) centres[centreCount++] = p1->position;
    if (centreCount == 0) centres[centreCount++] = CameraView->position;

    GroundList.count = 0;
    GroundCandidates.dynamicCount = 0;
    for (int i = DynamicCollisionList.count - 1; i >= 0; --i) {
        const DynamicCollisionEntry& e = DynamicCollisionList.entries[i];
        if (!e.object || !ownerSwitchedOn(e.owner)) continue;
        float radius;
        const Vec3 centre = land::Add(e.object->position, DynamicObjectCentre(e.flags, e.object, &radius));
        bool taken = false;
        for (int c = 0; c < centreCount && !taken; ++c) {
            const float reach = (c == 0 ? GroundGatherRadius : kFurtherCentreReach) + radius;
            taken = land::LengthSq(land::Sub(centre, centres[c])) < reach * reach;
        }
        if (!taken) continue;
        GroundCandidates.dynamic[GroundCandidates.dynamicCount++] = e;
        appendGround(e);
        if (GroundCandidates.dynamicCount >= kGroundCandidateSize) break; // overflow: the rest waits
    }

    addLandCandidates(centres, centreCount);
}

void BuildAllGroundCandidates() {
    GroundList.count = 0;
    GroundCandidates.dynamicCount = 0;
    for (int i = DynamicCollisionList.count - 1; i >= 0 && GroundCandidates.dynamicCount < kGroundCandidateSize; --i) {
        const DynamicCollisionEntry& e = DynamicCollisionList.entries[i];
        if (!e.object) continue;
        GroundCandidates.dynamic[GroundCandidates.dynamicCount++] = e;
        appendGround(e);
    }
    addLandCandidates(nullptr, 0);
}

void GatherGroundNearPoint(float x, float y, float z, float radius) {
    GroundList.count = 0;
    const Vec3 p{x, y, z};
    for (int i = GroundCandidates.dynamicCount - 1; i >= 0; --i) {
        const GroundListEntry& e = GroundCandidates.dynamic[i];
        float modelRadius;
        const Vec3 centre = land::Add(e.object->position, DynamicObjectCentre(e.flags, e.object, &modelRadius));
        const float reach = radius + modelRadius + kGatherMargin;
        if (land::LengthSq(land::Sub(centre, p)) < reach * reach) {
            appendGround(e);
            if (GroundList.count >= kGroundListSize) return;
        }
    }
    if (LandManager.collisionSwitch != 1 || !LandManager.current) return;
    for (int i = 0; i < GroundCandidates.landCount; ++i) {
        const LandEntry& e = GroundCandidates.land[i];
        if (land::Length(land::Sub({e.x, e.y, e.z}, p)) - radius < e.radius) {
            appendGround({e.flags, e.object, nullptr});
            if (GroundList.count >= kGroundListSize) return;
        }
    }
}

// ---- the cache ----

int32_t ResetGroundCollisionCache() {
    GroundCollisionList.count = 0;
    ResetSweepHitCount();
    ForgetPlacedRootModels();
    chainPools();
    return 1;
}

void SetGroundCacheDirty() { CacheDirty = true; }

GroundCacheRecord* FindGroundCacheRecord(const ObjectNode* key) {
    if (!key) return nullptr;
    for (GroundCacheRecord* r = UsedRecords; r; r = r->next) {
        if (r->key == key) return r;
    }
    return nullptr;
}

const GroundTriangleIndex* GroundIndexOfRecord(const GroundCacheRecord* r) {
    if (!r || r < Records || r >= Records + kGroundCacheRecordCount) return nullptr;
    const GroundTriangleIndex& index = RecordIndexes[r - Records];
    return index.built ? &index : nullptr;
}

int32_t GroundCacheRecordsInUse() { return RecordsUsed; }
int32_t GroundTrianglesInUse() { return TrianglesUsed; }

int32_t UpdateGroundCollisionCache() {
    ensurePools();
    if (CacheDirty) {
        BuildAllGroundCandidates();
        CacheDirty = false;
    } else {
        BuildGroundCandidates();
    }

    static const GroundListEntry* chosen[kMaxChosenPieces];
    int chosenCount = 0;
    const int walk = std::min<int>(GroundList.count, kMaxChosenPieces);
    for (int i = 0; i < walk && chosenCount < kMaxChosenPieces; ++i) {
        const GroundListEntry& e = GroundList.entries[i];
        if (!e.object) continue;
        if ((e.flags & kLandRebuild) || !FindGroundCacheRecord(e.object)) chosen[chosenCount++] = &e;
    }

    if (chosenCount < kMaxChosenPieces) {
        for (GroundCacheRecord* r = UsedRecords; r;) {
            GroundCacheRecord* next = r->next;
            const GroundListEntry* decider = nullptr;
            for (int i = 0; i < GroundList.count && !decider; ++i) {
                if (GroundList.entries[i].object == r->key) decider = &GroundList.entries[i];
            }
            if (!decider || (decider->flags & kLandRebuild)) ReleaseGroundCacheRecord(r);
            r = next;
        }
    }

    for (int i = 0; i < chosenCount; ++i) {
        if (!preparePiece(*chosen[i])) break;
    }
    return 1;
}

namespace {

// The same window as WalkGroundWindow, through the record's index: the
// triangles with a centroid within (xmin, xmax) are visited in the walk's
// order; the others the caller's own test must turn down. Returns false
// when there is no index or the bounds are not finite (the caller
// walks the chain instead).
template <typename Visit>
bool WalkIndexedGroundWindow(const GroundCacheRecord* r, const GroundTriangleIndex* ix, float zmin, float zmax,
                             float xmin, float xmax, std::vector<uint32_t>& scratch, Visit visit) {
    if (!ix || !GroundTriangleIndexInUse() || !std::isfinite(zmin) || !std::isfinite(zmax) || !std::isfinite(xmin) ||
        !std::isfinite(xmax)) {
        return false;
    }
    // Forward over (zmin, zmax), or else backward from the last triangle
    // over everything above zmin.
    const float first = r->first->centroid.z, last = r->last->centroid.z;
    const bool forward = (first < zmin && last > zmax) || first > zmin;
    const float upper = forward ? zmax : INFINITY;
    uint32_t lo, hi;
    ix->CentroidRange(zmin, upper, &lo, &hi);
    if (lo >= hi) return true;
    scratch.clear();
    ix->centroids.Collect(xmin, xmax, ix->centroidZ[lo], ix->centroidZ[hi - 1], scratch);
    std::erase_if(scratch, [lo, hi](uint32_t k) { return k < lo || k >= hi; });
    if (scratch.size() * 16 < hi - lo) {
        std::sort(scratch.begin(), scratch.end());
    } else {
        // Most of the window: marking the ranks and reading them back in
        // order beats sorting them.
        static std::vector<uint8_t> marks;
        marks.assign(hi - lo, 0);
        for (uint32_t k : scratch) marks[k - lo] = 1;
        scratch.clear();
        for (uint32_t k = lo; k < hi; ++k) {
            if (marks[k - lo]) scratch.push_back(k);
        }
    }
    if (forward) {
        for (uint32_t k : scratch) {
            if (!visit(ix->byRank[k])) return true;
        }
    } else {
        for (auto k = scratch.rbegin(); k != scratch.rend(); ++k) {
            if (!visit(ix->byRank[*k])) return true;
        }
    }
    return true;
}

// Every triangle within reach of a sweep, by how far its bounding sphere
// lies from the sweep's start (negative inside it).
std::vector<float> CollisionCandidateGaps;
std::vector<uint32_t> CandidateScratch;

// Visits the triangles of the cache whose bounding sphere the sweep can
// reach: the centroid within the sweep's reach plus the triangle's radius
// (the older bound, 1.3 x (reach^2 + radius^2), where it is wider).
template <typename Visit>
void forEachGroundCandidate(const SphereSweepRecord* sweep, Visit visit) {
    const float reach = land::Length(sweep->move) + sweep->radius;
    const Vec3 p = sweep->position;
    for (GroundCacheRecord* r = UsedRecords; r; r = r->next) {
        r->listedFirst = nullptr;
        r->listedCount = 0;
        if (!r->first || !listHasObject(r->key)) continue;
        const float zmin = p.z - r->windowExtent - reach;
        const float zmax = p.z + r->windowExtent + reach;
        bool go = true;
        auto consider = [&](GroundTriangle* t) {
            const float dx = p.x - t->centroid.x, dy = p.y - t->centroid.y, dz = p.z - t->centroid.z;
            const float d2 = dx * dx + dy * dy + dz * dz;
            const float rho = std::sqrt(t->radiusSq);
            const float limit = std::max((reach + rho) * (reach + rho), (reach * reach + t->radiusSq) * 1.3f);
            if (d2 <= limit) go = visit(r, t, std::sqrt(d2) - rho);
            return go;
        };
        // No triangle of the record passes the test above with its centroid
        // farther than this along x (a margin over the bound for rounding).
        float across = INFINITY;
        const GroundTriangleIndex* ix = GroundIndexOfRecord(r);
        if (ix) {
            const float rho = ix->largestRadius;
            const float limit = std::max((reach + rho) * (reach + rho), (reach * reach + rho * rho) * 1.3f);
            across = std::sqrt(limit) * 1.001f + 1e-3f + std::fabs(p.x) * 1e-6f;
        }
        if (!WalkIndexedGroundWindow(r, ix, zmin, zmax, p.x - across, p.x + across, CandidateScratch, consider)) {
            WalkGroundWindow(r, zmin, zmax, consider);
        }
        if (!go) return;
    }
}

} // namespace

// The list is filled in the cache's walk order. When more triangles are
// within reach than the list holds, the nearest ones are kept: filling it in
// walk order alone would drop the floor right under a sphere on finely cut
// ground, and the player would fall through. A triangle is within reach when
// the sweep's reach and the triangle's radius together span the distance to
// its centre; the tighter bound of 1.3 x (reach^2 + radius^2) let a small
// fast sphere miss a large triangle.
int32_t ListGroundForCollision(SphereSweepRecord* sweep) {
    // Pieces are gathered within the sweep's whole reach, not its radius
    // alone: a small sphere moving fast would miss a large floor whose
    // bounding sphere it reaches only by its move.
    const float reach = land::Length(sweep->move) + sweep->radius;
    GatherGroundNearPoint(sweep->position.x, sweep->position.y, sweep->position.z, reach);
    GroundCollisionList.count = 0;
    CollisionCandidateGaps.clear();
    forEachGroundCandidate(sweep, [](GroundCacheRecord*, GroundTriangle*, float gap) {
        CollisionCandidateGaps.push_back(gap);
        return true;
    });
    float cut = INFINITY;
    if (CollisionCandidateGaps.size() > static_cast<size_t>(kGroundCollisionListSize)) {
        const auto nth = CollisionCandidateGaps.begin() + (kGroundCollisionListSize - 1);
        std::nth_element(CollisionCandidateGaps.begin(), nth, CollisionCandidateGaps.end());
        cut = *nth;
    }
    forEachGroundCandidate(sweep, [cut](GroundCacheRecord* r, GroundTriangle* t, float gap) {
        if (gap > cut) return true;
        GroundTriangle** slot = &GroundCollisionList.entries[GroundCollisionList.count++];
        *slot = t;
        if (!r->listedFirst) r->listedFirst = slot;
        ++r->listedCount;
        return GroundCollisionList.count < kGroundCollisionListSize;
    });
    return GroundCollisionList.count;
}

void ForgetGroundEntry(ObjectNode* object) {
    for (GroundCacheRecord* r = UsedRecords; r; r = r->next) {
        if (r->key == object) {
            r->key = nullptr;
            return;
        }
    }
}
