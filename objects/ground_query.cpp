/*
 * Answers how high the ground is under or around a point, and draws the drop shadow there. A query
 * gathers the land near its point into the shared GroundList, probes the entries one by one and
 * keeps the best hit; the list is filled anew by each gather, so it is walked at once. The drawing
 * functions scale and tilt one shared square from such an answer and queue it only when
 * LogicPassesLeft is 0. For the player, the answer is kept in a ShadowGroundRecord between passes,
 * and last pass's values drive the surface effects before new ones are gathered.
 */
#include "objects/ground_query.h"

#include <algorithm>
#include <cmath>

#include "core/draw/late_draw.h"
#include "core/load/texture_packs.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/kv/matrix_stack.h"
#include "player/land/ground_cache.h"
#include "player/land/probes.h"
#include "player/player_helpers.h"
#include "player/player_slots.h"

namespace {

// The shadow square: 10 x 10 on the ground plane, its texture stretched
// over it once, blended over the ground without lighting.
Vec3 g_shadowPoints[4] = {{-5.0f, 0.0f, -5.0f}, {-5.0f, 0.0f, 5.0f}, {5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}};
Vec3 g_shadowNormals[4] = {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
int16_t g_shadowQuad[4] = {0, 1, 2, 3};
int16_t g_shadowUvs[8] = {0, 0, 0, 255, 255, 0, 255, 255};
ModelMesh g_shadowMesh = {static_cast<uint16_t>(kMeshQuads << 14), 1, g_shadowQuad, nullptr, nullptr, nullptr,
                          g_shadowUvs, nullptr};
constexpr uint32_t kBlendSrcAlpha = 4, kBlendInvSrcAlpha = 5;
ModelMaterial g_shadowMaterial = {0xFFFFFFFF, 0, 0.0f, kDropShadowTexture,
                                  kBlendSrcAlpha << kMatSrcBlendShift | kBlendInvSrcAlpha << kMatDstBlendShift |
                                      kMatNoLighting | kMatTextured | kMatAlphaBlend | kMatClampU | kMatClampV};

} // namespace

// The radius 7.07 reaches the square's corners: a corner at (5, 5) lies sqrt(50), about 7.07, from
// the centre.
Model DropShadowModel = {g_shadowPoints, g_shadowNormals, 4, &g_shadowMesh, &g_shadowMaterial, 1, 1, {0.0f, 0.0f, 0.0f},
                         7.07f, 0};
ObjectNode DropShadowObject = {kNodeNoTransform | kNodeNoChildren, &DropShadowModel, {0.0f, 0.0f, 0.0f}, {0, 0, 0},
                               {1.0f, 1.0f, 1.0f}, nullptr, nullptr};

namespace {

// Dynamic objects are probed only when the point lies within their reach
// in x and z; land pieces always.
bool withinReach(const GroundListEntry& e, float x, float z) {
    if (!e.owner) return true;
    const ObjectNode* o = e.object;
    // The largest of the three scales is used, so an unevenly stretched object is not passed over:
    // radius 10 with scale (1, 2, 1) reaches 20 units. An object without a model has reach 0.
    const float s = std::max({o->scale.x, o->scale.y, o->scale.z});
    const float radius = o->model ? static_cast<const Model*>(o->model)->radius : 0.0f;
    const float dx = o->position.x - x, dz = o->position.z - z;
    return std::sqrt(dx * dx + dz * dz) <= s * radius;
}

// Added to a hit so that the height answered includes the owner's movement. Land without an owner,
// and an owner without extWork, count as standing still.
float ownerDisplacement(const GroundListEntry& e) {
    // The y displacement of this pass, from the carry record for slot 0.
    return (e.owner && e.owner->extWork) ? e.owner->extWork->Carry(0).displacement.y : 0.0f;
}

// Null is allowed for callers that need no tilt. The middle word is left as the caller had it.
void writeAngles(int32_t* angles, int32_t ax, int32_t az) {
    if (!angles) return;
    angles[0] = ax;
    angles[2] = az;
}

// Takes the hit closest to y on either side, where GetGroundHeightAt takes the highest floor not
// above y. With y = 10 and hits at 4 and 13, 13 wins, being 3 away against 6. When nothing is hit
// the result is kNoFloorHeight and both angles are 0.
float nearestHeight(float x, float y, float z, int32_t* angles, bool landOnly) {
    GatherGroundNearPoint(x, y, z, 5.0f);
    float best = kNoFloorHeight;
    int32_t ax = 0, az = 0;
    for (int i = 0; i < GroundList.count; ++i) {
        const GroundListEntry& e = GroundList.entries[i];
        // The two modes filter differently: landOnly drops owned entries and kLandNotFloorMask
        // pieces, the other mode drops only owned objects out of reach and keeps the masked
        // pieces.
        if (landOnly ? (e.owner || (e.flags & kLandNotFloorMask)) : !withinReach(e, x, z)) continue;
        LandProbe probe{x, y, z, {}};
        if (!ProbeObjectGround(&probe, e.object)) continue;
        const float h = probe.hit.coordinate;
        // Written as a negated "less than" so that a tie keeps the earlier hit and a height that
        // is not a number is refused.
        if (!(std::fabs(y - h) < std::fabs(y - best))) continue;
        best = landOnly ? h : h + ownerDisplacement(e);
        ax = probe.hit.angleX;
        az = probe.hit.angleZ;
    }
    writeAngles(angles, ax, az);
    return best;
}

// Fills the nearest hit for each axis and side. The result means different things: without all it
// is 1 when a probed piece reported hits; with all it is 1 when a kLandNotFloorMask piece became
// the nearest kAxisYBelow hit during the walk, and it stays 1 if a later piece takes that place.
int32_t queryAxes(AxisProbe* probe, bool all) {
    for (int k = 0; k < kAxisHitCount; ++k) {
        probe->hits[k].found = 0;
        // Even entries start at the far negative value and odd ones at the far positive value, so
        // the first real hit on either side is nearer and replaces them.
        probe->hits[k].coordinate = (k & 1) ? kNoCeilingHeight : kNoFloorHeight;
    }
    const float coords[3] = {probe->x, probe->y, probe->z};
    GatherGroundNearPoint(probe->x, probe->y, probe->z, 1.0f);
    int32_t result = 0;
    for (int i = 0; i < GroundList.count; ++i) {
        const GroundListEntry& e = GroundList.entries[i];
        if (!withinReach(e, probe->x, probe->z)) continue;
        if (!all && (e.flags & kLandNotFloorMask)) continue;
        AxisProbe p{probe->x, probe->y, probe->z, {}};
        if (!ProbeVerticalHits(&p, e.object)) continue;
        if (!all) result = 1;
        for (int k = 0; k < kAxisHitCount; ++k) {
            if (!p.hits[k].found) continue;
            // Hits come in pairs per axis, so k / 2 picks the coordinate to measure from: 0 and 1
            // use x, 2 and 3 use y, 4 and 5 use z.
            const float c = coords[k / 2];
            if (!(std::fabs(p.hits[k].coordinate - c) < std::fabs(probe->hits[k].coordinate - c))) continue;
            probe->hits[k] = p.hits[k];
            if (all && k == kAxisYBelow && (e.flags & kLandNotFloorMask)) result = 1;
        }
    }
    return result;
}

// Shrinks the shadow with the height above (or below) the ground: size 1 stays 1 at difference 0
// and becomes 1 / (1 + 3) = 0.25 at 100 units. At kNoFloorHeight it comes to about 0.00003, too
// small to see.
float shadowScale(float size, float difference) { return size / (1.0f + 0.03f * std::fabs(difference)); }

// Pushes the shadow's transform; the caller queues the object and pops.
void pushShadowMatrix(float x, float y, float z, int32_t ax, int32_t az, int32_t ay, Vec3 scale) {
    kvPushMatrix(nullptr);
    // The move comes before the turns and the scale, so these act about the shadow's own centre
    // and not about the world's origin.
    kvTranslate(nullptr, x, y, z);
    if (az) kvRotateZ(nullptr, az);
    if (ax) kvRotateX(nullptr, ax);
    if (ay) kvRotateY(nullptr, ay);
    kvScale(nullptr, scale.x, scale.y, scale.z);
}

} // namespace

// The highest floor at or below y: with y = 10 and floors at 3, 8 and 12 the answer is 8. Pieces
// flagged kLandNotFloorMask never count as ground here.
float GetGroundHeightAt(float x, float y, float z, int32_t* angles) {
    GatherGroundNearPoint(x, y, z, 10.0f);
    float best = kNoFloorHeight;
    int32_t ax = 0, az = 0;
    for (int i = 0; i < GroundList.count; ++i) {
        const GroundListEntry& e = GroundList.entries[i];
        if (!withinReach(e, x, z) || (e.flags & kLandNotFloorMask)) continue;
        FloorCeilingProbe probe{x, y, z, {}, {}};
        if (!GetFloorOnLandObject(&probe, e.object)) continue;
        const float d = ownerDisplacement(e);
        // The displacement goes in before the comparison with y, so a moving platform is judged at
        // its displaced height.
        probe.floor.coordinate += d;
        probe.ceiling.coordinate += d;
        if (probe.floor.found && probe.floor.coordinate <= y && probe.floor.coordinate > best) {
            best = probe.floor.coordinate;
            ax = probe.floor.angleX;
            az = probe.floor.angleZ;
        }
    }
    writeAngles(angles, ax, az);
    return best;
}

// Takes kLandNotFloorMask pieces and moving objects too, the latter with their displacement added.
float GetGroundHeightAtEx(float x, float y, float z, int32_t* angles) { return nearestHeight(x, y, z, angles, false); }

// Fixed land alone: pieces with an owner or a kLandNotFloorMask flag are passed over.
float GetGroundHeightAtR5(float x, float y, float z, int32_t* angles) { return nearestHeight(x, y, z, angles, true); }

int32_t QueryGroundAndWalls(AxisProbe* probe) { return queryAxes(probe, false); }

int32_t QueryGroundAndWallsEx(AxisProbe* probe) { return queryAxes(probe, true); }

float DrawDropShadow(TaskWork* work, float size) {
    int32_t angles[3] = {0, 0, 0};
    const Vec3 p = work->position;
    // The query starts 4 units higher, so an object sunk slightly into the ground still finds the
    // floor it stands on.
    const float h = GetGroundHeightAt(p.x, p.y + 4.0f, p.z, angles);
    if (LogicPassesLeft == 0) {
        const float s = shadowScale(size, p.y - h);
        SetLevelTexlist();
        // Lifted 0.3 above the ground so that the square does not lie in the same plane as the
        // surface and flicker. The z scale of 0.8 makes the shadow a little narrower one way.
        pushShadowMatrix(p.x, h + 0.3f, p.z, angles[0], angles[2], -work->rotation.y, {s, s, 0.8f * s});
        LateDrawObjectEarly(&DropShadowObject, s);
        kvPopMatrix1();
    }
    return h;
}

// Unlike DrawDropShadow it searches from the position itself and turns by the yaw without changing
// its sign. With null angles the shadow lies flat.
float DrawEnemyDropShadow(TaskWork* work, float size, int32_t* angles) {
    const Vec3 p = work->position;
    const float h = GetGroundHeightAt(p.x, p.y, p.z, angles);
    if (LogicPassesLeft == 0) {
        const float s = shadowScale(size, p.y - h);
        SetLevelTexlist();
        pushShadowMatrix(p.x, h + 0.3f, p.z, angles ? angles[0] : 0, angles ? angles[2] : 0, work->rotation.y,
                         {s, s, 0.8f * s});
        LateDrawObjectEarly(&DropShadowObject, s);
        kvPopMatrix1();
    }
    return h;
}

// Makes no ground query: the caller gives the height, and the tilt is taken from the object's own
// rotation.
void DrawDropShadowSimple(TaskWork* work, float ground) {
    if (LogicPassesLeft != 0) return;
    const Vec3 p = work->position;
    const float s = shadowScale(1.0f, p.y - ground);
    SetLevelTexlist();
    pushShadowMatrix(p.x, ground + 0.2f, p.z, work->rotation.x, work->rotation.z, 0, {s, s, 0.8f * s});
    LateDrawModelEarly(&DropShadowModel, s);
    kvPopMatrix1();
}

void DrawDropShadowAt(const int32_t* angles, const float* position, float size) {
    if (LogicPassesLeft != 0) return;
    SetLevelTexlist();
    pushShadowMatrix(position[0], position[1], position[2], angles[0], angles[2], 0, {size, size, size});
    // A second scale on top of the one already pushed, so size counts twice: size 2 gives 4 in x
    // and 3.2 in z. That is why the queue is given size * size.
    kvScale(nullptr, size, size, 0.8f * size);
    LateDrawObjectEarly(&DropShadowObject, size * size);
    kvPopMatrix1();
}

// The record still holds last pass's result on entry. The effects must read it before the flags
// are moved to the previous fields and cleared.
void UpdatePlayerShadowGround(TaskWork* work, ShadowGroundRecord* record) {
    const Vec3 pos = work->position;
    if (record->aboveFlags & kLandNotFloorMask) {
        // The burst comes once, when a kLandNotFloorMask surface first appears above the player;
        // the ring call is repeated each pass while it stays there.
        if (!(record->previousAboveFlags & kLandNotFloorMask)) {
            PlayerBurstEffect(work);
        }
        const Vec3 surface{pos.x, record->aboveHeight, pos.z};
        SpawnPlayerSurfaceRing(PlayerSlotOf(work), &surface, record);
    }
    record->previousAboveFlags = record->aboveFlags;
    record->previousFloorFlags = record->floorFlags;
    record->aboveFlags = 0;
    record->floorFlags = 0;

    // Raised by 1 so that a floor level with the feet, or just above them, still counts as below.
    const Vec3 p{pos.x, pos.y + 1.0f, pos.z};
    GatherGroundNearPoint(pos.x, pos.y, pos.z, 200.0f);
    record->aboveHeight = kNoCeilingHeight;
    record->floorHeight = kNoFloorHeight;
    for (int i = 0; i < GroundList.count; ++i) {
        const GroundListEntry& e = GroundList.entries[i];
        // These pieces skip the reach test and get an extra probe for a surface above. They then
        // go through the ordinary probe too, and the lowest surface above wins between both.
        if (e.flags & kLandNotFloorMask) {
            FloorCeilingProbe water{p.x, p.y, p.z, {}, {}};
            SphereHitsLandObject(&water, e.object);
            if (water.ceiling.found && water.ceiling.coordinate > p.y && water.ceiling.coordinate < record->aboveHeight) {
                record->aboveHeight = water.ceiling.coordinate;
                record->aboveFlags = e.flags;
            }
        } else if (e.owner && !withinReach(e, pos.x, pos.z)) {
            continue;
        }
        FloorCeilingProbe probe{p.x, p.y, p.z, {}, {}};
        if (!GetFloorOnLandObject(&probe, e.object)) continue;
        const float d = ownerDisplacement(e);
        probe.floor.coordinate += d;
        probe.ceiling.coordinate += d;
        if (probe.ceiling.found && probe.ceiling.coordinate > p.y && probe.ceiling.coordinate < record->aboveHeight) {
            record->aboveHeight = probe.ceiling.coordinate;
            record->aboveFlags = e.flags;
        }
        if (probe.floor.found && probe.floor.coordinate <= p.y && probe.floor.coordinate > record->floorHeight) {
            record->floorHeight = probe.floor.coordinate;
            record->floorFlags = e.flags;
            record->angleX = probe.floor.angleX;
            record->angleZ = probe.floor.angleZ;
        }
    }
    DrawPlayerShadow(work, record);
}

void DrawPlayerShadow(TaskWork* work, ShadowGroundRecord* record) {
    const Vec3 p = work->position;
    // Also covers the case of no floor: at kNoFloorHeight the test fails unless the player is
    // below -980000.
    if (LogicPassesLeft != 0 || !(p.y - 20000.0f < record->floorHeight)) return;
    const float s = shadowScale(record->size, p.y - record->floorHeight + 1.0f);
    pushShadowMatrix(p.x, record->floorHeight + 0.3f, p.z, record->angleX, record->angleZ, -work->rotation.y,
                     {s, s, 0.8f * s});
    LateDrawObjectEarly(&DropShadowObject, s);
    kvPopMatrix1();
}
