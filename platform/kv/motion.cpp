/*
 * Turns a motion's key lists into a position, rotation and scale for the nodes of an object tree,
 * then applies them to the current matrix or writes them to arrays. Loading a motion fills one of
 * two contexts with record pointers, readers and getters; reading a node's pose calls those
 * getters in a fixed order and steps to the next record. Records carry no node identity, so the
 * walk must go node, children, siblings and read each node once. Blending steps both contexts side
 * by side, while a camera motion is read as a single record by its own sequence.
 */
#include "platform/kv/motion.h"

#include <cmath>
#include <cstring>

// The blend setter puts motion A in context 0 and motion B in context 1; kvSetMotion itself fills
// whichever context is selected.
static MotionContext kvMotionContexts[2];
static MotionContext* kvCurrentMotion = &kvMotionContexts[0];
// The array pointers in here are cursors: evaluating a tree moves them forward, so afterwards they
// no longer point at the start of the arrays.
PoseRecord kvPoseRecord;

namespace {

float blendRatio = 0.0f;
// Read only while a motion is loaded, so a change does not affect a context that is already set
// up.
bool shortAngleKeys = false;
// Stands in for a null motion: with a zero mask and no records, every getter stays at noKeys and
// nodes keep their own pose.
Motion emptyMotion{};

uint32_t keyFrame(const void* key) {
    uint32_t f;
    // Copying the bytes lets a key of any format be read through an untyped pointer, whatever its
    // alignment.
    std::memcpy(&f, key, sizeof f);
    return f;
}

uint16_t keyFrame16(const void* key) {
    uint16_t f;
    std::memcpy(&f, key, sizeof f);
    return f;
}

const uint8_t* keyAt(const void* keys, uint32_t stride, uint32_t i) {
    return static_cast<const uint8_t*>(keys) + static_cast<size_t>(stride) * i;
}

// The rate between two key frames; a pair that does not move forward (the
// wrap from the last key to key 0) gives the raw distance in frames.
float rateBetween(float frame, int32_t f0, int32_t f1) {
    // Key frames 10 and 20 at frame 12.5 give 2.5 / 10 = 0.25. The signed difference lets the wrap
    // show up as a negative distance instead of a huge unsigned one.
    int32_t d = f1 - f0;
    float t = frame - static_cast<float>(f0);
    return d >= 1 ? t / static_cast<float>(d) : t;
}

// a0 + t * D with D the short way round the 16-bit circle. A corrupt key
// frame can ask for a rate far past its keys (a motion file's frame of 1e11):
// an angle past what a word holds stays at the first key's.
int32_t interpolateAngle(int32_t a0, int32_t a1, float t) {
    // Keeping the low 16 bits as a signed value picks the short way: from 0xFF00 to 0x0100 the
    // difference becomes +0x200, not -0xFE00. At t = 0.5 the result is 0x10000, so angles may
    // leave the 16-bit range.
    int32_t d = static_cast<int16_t>(static_cast<uint16_t>(a1 - a0));
    const double angle = static_cast<double>(a0) + static_cast<double>(t) * d;
    // The test is written as a negated range so that a NaN also fails it; converting such a value
    // to an integer would be undefined.
    if (!(angle >= -2147483648.0 && angle < 2147483648.0)) return a0;
    return static_cast<int32_t>(angle);
}

// The two keys around a frame, copied out, and the rate between them.
template <typename Key>
float readKeyPair(const void* keys, uint32_t count, float frame, Key* a, Key* b) {
    const void *p0, *p1;
    float t = kvGetKeyPairAndRate(keys, sizeof(Key), count, frame, &p0, &p1);
    std::memcpy(a, p0, sizeof *a);
    std::memcpy(b, p1, sizeof *b);
    return t;
}

// Does not advance the kind index, because a kind missing from the mask has no list in the record.
// readPose also compares against this function to tell whether angle keys are in use.
int32_t noKeys(MotionContext*, void*) { return 0; }

// The getter body: reads the current kind's list with a reader.
int32_t readKind(MotionContext* c, MotionKeyReader reader, void* out) {
    // Records shorter than their key kinds, or a motion without records,
    // read as nodes without keys.
    if (!c->lists || c->kind >= c->pointerHalf) return 0;
    const void* list = c->lists[c->kind].list;
    uint32_t count = static_cast<uint32_t>(c->counts[c->kind].count);
    // Advanced before the empty test, so that a list without keys still uses up its slot and the
    // next getter reads its own list.
    ++c->kind;
    if (!list || count == 0) return 0;
    reader(list, count, c->frame, out);
    return 1;
}

int32_t getVector(MotionContext* c, void* out) { return readKind(c, c->vectorReader, out); }
int32_t getRotation(MotionContext* c, void* out) { return readKind(c, c->rotationReader, out); }
int32_t getQuaternion(MotionContext* c, void* out) { return readKind(c, kvReadQuaternion, out); }
int32_t getSingleAngle(MotionContext* c, void* out) { return readKind(c, c->angleReader, out); }

// Skips one list of the current node.
void skipKind(MotionContext* c) {
    // Must keep the same bounds test as readKind, so that both move through a record in step.
    if (c->lists && c->kind < c->pointerHalf) ++c->kind;
}

void stepRecord(MotionContext* c) {
    if (!c->record) return;
    // With k = 3 a record has six entries: the second node's lists are entries 6 to 8 and its
    // counts 9 to 11. After the last node the pointers rest just past its record, which is why a
    // walk must not read more nodes than the motion has records.
    c->record += c->wholeRecord;
    c->lists = c->record;
    c->counts = c->record + c->pointerHalf;
    c->kind = 0;
}

// Fills either rotation or q, as the result says: q is valid only for 2, rotation only for 0 and
// 1. The getters share one kind index, so the order position, rotation, scale has to match the
// order of the lists in a record.
int32_t readPose(MotionContext* c, const ObjectNode* node, Vec3* position, Angle* rotation, Vec3* scale,
                 Quaternion* q) {
    int32_t order = (node->flags & kNodeRotateZXY) ? 1 : 0;
    // Returns without stepping the record, since such a node has none; stepping here would shift
    // the keys of all later nodes.
    if (node->flags & kNodeNoMotion) {
        *position = node->position;
        std::memcpy(rotation, node->rotation, sizeof node->rotation);
        *scale = node->scale;
        return order;
    }
    // Becomes 2 only when quaternion keys were really read. A node whose quaternion list is empty
    // falls back to its own angles in its own order.
    int32_t result = order;
    if (!c->positionGetter(c, position)) *position = node->position;
    if (c->angleGetter != noKeys) {
        if (!c->angleGetter(c, rotation)) std::memcpy(rotation, node->rotation, sizeof node->rotation);
    } else if (c->quaternionGetter(c, q)) {
        result = 2;
    } else {
        std::memcpy(rotation, node->rotation, sizeof node->rotation);
    }
    if (!c->scaleGetter(c, scale)) *scale = node->scale;
    stepRecord(c);
    return result;
}

// Brings either rotation form to a quaternion, so that two motions with different key kinds can
// still be blended.
void poseToQuaternion(int32_t result, const Angle* rotation, const Quaternion& read, Quaternion* out) {
    if (result == 2)
        *out = read;
    else if (result == 1)
        kvEulerZXYToQuaternion(rotation, out);
    else
        kvEulerXYZToQuaternion(rotation, out);
}

void evalTree(const ObjectNode* node) {
    for (; node; node = node->sibling) {
        Vec3 position, scale;
        Angle rotation[3];
        Quaternion q{};
        // Read even when no output array is wanted, because this call is what moves the context to
        // the next node's record.
        int32_t result = kvReadNodePose(node, &position, rotation, &scale, &q);
        PoseRecord& p = kvPoseRecord;
        if (p.positions) *p.positions++ = position;
        if (p.scales) *p.scales++ = scale;
        if (p.rotations) {
            if (result == 2) {
                // The floats are stored bit for bit in the integer words, so a caller has to know
                // from the motion's key kind how to interpret them.
                std::memcpy(p.rotations, &q.x, sizeof(float) * 3);
            } else {
                std::memcpy(p.rotations, rotation, sizeof rotation);
            }
            p.rotations += 3;
        }
        // The children come before the next sibling, which fixes both the record order and the
        // order of the output entries.
        evalTree(node->child);
    }
}

} // namespace

void kvEnableShortAngleKeys() { shortAngleKeys = true; }
void kvDisableShortAngleKeys() { shortAngleKeys = false; }

// Only the lowest bit counts, so any number selects one of the two contexts.
void kvSelectMotionContext(int32_t n) { kvCurrentMotion = &kvMotionContexts[n & 1]; }

void kvSetKeyListCount(uint32_t k) {
    kvCurrentMotion->pointerHalf = k;
    kvCurrentMotion->wholeRecord = 2 * k;
}

// Rewinds the selected context to the first node. It leaves all getters at noKeys; kvSetMotion
// enables those in the mask, whereas the camera reader calls the getters directly.
void kvLoadMotion(Motion* motion, float frame) {
    if (!motion) motion = &emptyMotion;
    MotionContext* c = kvCurrentMotion;
    c->record = motion->keys;
    c->frameCount = motion->frameCount;
    c->mask = motion->kindMask;
    c->frame = frame;
    c->kind = 0;
    // Must come before the counts pointer is formed below, which lies pointerHalf entries into the
    // record.
    kvSetKeyListCount(motionListCount(motion));
    c->lists = c->record;
    c->counts = c->record ? c->record + c->pointerHalf : nullptr;
    // The mode affects vector keys alone, which covers both position and scale; the unnamed mode 3
    // is read as linear.
    switch (motionInterpolation(motion)) {
    case kMotionSpline: c->vectorReader = kvReadVectorSpline; break;
    case kMotionPlanar: c->vectorReader = kvReadVectorPlanar; break;
    default: c->vectorReader = kvReadVectorLinear; break;
    }
    c->rotationReader = shortAngleKeys ? kvReadShortAngles : kvReadAngles;
    c->angleReader = kvReadSingleAngle;
    c->positionGetter = c->angleGetter = c->scaleGetter = c->quaternionGetter = noKeys;
}

// When the mask holds both angle and quaternion bits, the angles win and the quaternion getter
// stays off.
void kvSetMotion(Motion* motion, float frame) {
    kvLoadMotion(motion, frame);
    MotionContext* c = kvCurrentMotion;
    if (c->mask & kKeyPosition) c->positionGetter = getVector;
    if (c->mask & kKeyScale) c->scaleGetter = getVector;
    if (c->mask & kKeyAngles)
        c->angleGetter = getRotation;
    else if (c->mask & kKeyQuaternion)
        c->quaternionGetter = getQuaternion;
}

void kvSetMotion0(Motion* motion, float frame) {
    kvSelectMotionContext(0);
    kvSetMotion(motion, frame);
}

void kvSetMotionBlend(const MotionBlend* blend, float ratio) {
    // Motion B is loaded first so that context 0 is the selected one on return.
    kvSelectMotionContext(1);
    kvSetMotion(blend->motionB, blend->frameB);
    kvSelectMotionContext(0);
    kvSetMotion(blend->motionA, blend->frameA);
    blendRatio = ratio;
}

float kvGetMotionBlendRatio() { return blendRatio; }

int32_t kvReadNodePose(const ObjectNode* node, Vec3* position, Angle* rotation, Vec3* scale, Quaternion* q) {
    return readPose(kvCurrentMotion, node, position, rotation, scale, q);
}

// Multiplies onto the current matrix, so a caller that needs the parent's matrix again pushes a
// level first. Translation, rotation and scale must stay in this order to match the unanimated
// node transform.
void kvApplyNodeMotion(const ObjectNode* node) {
    Vec3 position, scale;
    Angle rotation[3];
    Quaternion q{};
    int32_t result = kvReadNodePose(node, &position, rotation, &scale, &q);
    kvTranslateCurrentByVector(&position);
    if (result == 2)
        kvRotateQuaternion(&q);
    else
        kvRotateNode(rotation, result);
    kvScaleCurrentByVector(&scale);
}

void kvApplyNodeBlendedMotion(const ObjectNode* node) {
    Vec3 pa, pb, sa, sb;
    Angle ra[3], rb[3];
    Quaternion qa{}, qb{};
    // Both contexts are read for each node, which keeps their records in step with the walk; the
    // selected context plays no part here.
    int32_t resultB = readPose(&kvMotionContexts[1], node, &pb, rb, &sb, &qb);
    int32_t resultA = readPose(&kvMotionContexts[0], node, &pa, ra, &sa, &qa);
    Quaternion a, b, q;
    poseToQuaternion(resultA, ra, qa, &a);
    poseToQuaternion(resultB, rb, qb, &b);
    // Ratio 0 gives motion A and 1 gives motion B: x positions 0 and 10 at ratio 0.25 blend to
    // 2.5.
    float r = blendRatio, s = 1.0f - blendRatio;
    Vec3 position{pa.x * s + pb.x * r, pa.y * s + pb.y * r, pa.z * s + pb.z * r};
    Vec3 scale{sa.x * s + sb.x * r, sa.y * s + sb.y * r, sa.z * s + sb.z * r};
    kvBlendQuaternions(&a, &b, r, &q);
    kvTranslateCurrentByVector(&position);
    kvRotateQuaternion(&q);
    kvScaleCurrentByVector(&scale);
}

void kvEvalTreePose(const ObjectNode* node) { evalTree(node); }

// The pointers are copied, so the caller's arrays struct is unchanged. Each non-null array needs
// room for every node of the tree, including nodes that are not drawn.
void kvEvalMotionPose(const ObjectNode* tree, Motion* motion, const MotionPoseArrays* arrays, float frame) {
    kvSetMotion0(motion, frame);
    kvPoseRecord.positions = arrays->positions;
    kvPoseRecord.rotations = arrays->rotations;
    kvPoseRecord.scales = arrays->scales;
    kvEvalTreePose(tree);
}

void kvEvalActionPose(const Action* action, const MotionPoseArrays* arrays, float frame) {
    kvEvalMotionPose(action->object, action->motion, arrays, frame);
}

void kvEvalCameraMotion(const ViewRecord* defaults, Motion* motion, const CameraMotionOutputs* out, float frame) {
    kvSelectMotionContext(0);
    kvLoadMotion(motion, frame);
    MotionContext* c = kvCurrentMotion;
    uint16_t m = c->mask;
    // Settled before the direction, because a target key is turned into a direction relative to
    // this position.
    Vec3 position = defaults->position;
    if (!((m & kKeyPosition) && getVector(c, &position))) position = defaults->position;
    *out->position = position;
    // The camera makes no use of these kinds, but their lists still occupy slots. With mask bits
    // 0x1, 0x2 and 0x8, the position is list 0 and the direction list 2, reached only by skipping
    // list 1.
    if (m & 0x0002) skipKind(c);
    if (m & 0x0004) skipKind(c);
    Vec3 direction = defaults->direction;
    if (!(m & kKeyCameraTarget)) {
        if (!((m & kKeyCameraDirection) && getVector(c, &direction))) direction = defaults->direction;
    } else {
        Vec3 target;
        // An empty target list leaves the default direction in place. The difference is not
        // normalised, so its length is the distance to the target.
        if (getVector(c, &target))
            direction = {target.x - position.x, target.y - position.y, target.z - position.z};
    }
    *out->direction = direction;
    if (m & 0x0010) skipKind(c);
    if (m & 0x0020) skipKind(c);
    // Without the roll bit the caller's roll is left untouched, while the field of view below is
    // written in any case.
    if (m & kKeyCameraRoll) {
        Angle roll;
        *out->roll = getSingleAngle(c, &roll) ? roll : defaults->roll;
    }
    Angle fov;
    *out->fov = ((m & kKeyCameraFov) && getSingleAngle(c, &fov)) ? fov : defaults->fov;
}

// Returns the last key whose frame is not after the given one, or 0 when the frame precedes all
// keys. The keys must be in ascending frame order; among equal frames the last is chosen.
uint32_t kvFindKeyByFrame(const void* keys, uint32_t stride, uint32_t count, float frame) {
    if (count < 2) return 0;
    int32_t f = static_cast<int32_t>(frame);
    uint32_t lo = 0, hi = count;
    // Key lo is key 0 or not after f, and hi is count or a key after f. For keys 0, 10, 20, 30 and
    // frame 12.5, mid 2 lowers hi to 2, mid 1 raises lo to 1, and the search ends at 1.
    while (hi - lo > 1) {
        uint32_t mid = (lo + hi) / 2;
        if (f >= static_cast<int32_t>(keyFrame(keyAt(keys, stride, mid))))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// The same search for keys with a 16-bit frame; the stride of 8 used with it is the size of
// MotionKeyRotationShort.
uint32_t kvFindKeyByFrame16(const void* keys, uint32_t count, float frame) {
    if (count < 2) return 0;
    uint16_t f = static_cast<uint16_t>(static_cast<int32_t>(frame));
    uint32_t lo = 0, hi = count;
    while (hi - lo > 1) {
        uint32_t mid = (lo + hi) / 2;
        if (f >= keyFrame16(keyAt(keys, 8, mid)))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

float kvGetKeyPairAndRate(const void* keys, uint32_t stride, uint32_t count, float frame, const void** k0,
                          const void** k1) {
    uint32_t lo = kvFindKeyByFrame(keys, stride, count, frame);
    *k0 = keyAt(keys, stride, lo);
    *k1 = keyAt(keys, stride, lo + 1 < count ? lo + 1 : 0);
    // A list with one key returns it as both neighbours, so the readers get its value whatever the
    // rate. At least one key must exist, since key 0 is read regardless of count.
    return rateBetween(frame, static_cast<int32_t>(keyFrame(*k0)), static_cast<int32_t>(keyFrame(*k1)));
}

float kvGetKeyPairAndRate16(const void* keys, uint32_t count, float frame, const void** k0, const void** k1) {
    uint32_t lo = kvFindKeyByFrame16(keys, count, frame);
    *k0 = keyAt(keys, 8, lo);
    *k1 = keyAt(keys, 8, lo + 1 < count ? lo + 1 : 0);
    return rateBetween(frame, keyFrame16(*k0), keyFrame16(*k1));
}

void kvReadVectorLinear(const void* keys, uint32_t count, float frame, void* out) {
    MotionKeyVector a, b;
    float t = readKeyPair(keys, count, frame, &a, &b);
    Vec3 v{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    std::memcpy(out, &v, sizeof v);
}

void kvReadVectorPlanar(const void* keys, uint32_t count, float frame, void* out) {
    kvReadVectorLinear(keys, count, frame, out);
    static_cast<Vec3*>(out)->z = 0.0f;
}

// Catmull-Rom interpolation through four neighbouring keys, so the curve passes through each key.
// Unlike the other readers it uses the keys in place, and count must not be 0 because of the
// modulo.
void kvReadVectorSpline(const void* keys, uint32_t count, float frame, void* out) {
    const auto* k = static_cast<const MotionKeyVector*>(keys);
    uint32_t n = count;
    uint32_t i = kvFindKeyByFrame(keys, sizeof(MotionKeyVector), count, frame);
    // Neighbours wrap round the list; adding n before subtracting 1 keeps the unsigned index from
    // underflowing, so i = 0 with n = 4 gives 3.
    uint32_t im1 = (i + n - 1) % n, ip1 = (i + 1) % n, ip2 = (i + 2) % n;
    int32_t d = static_cast<int32_t>(k[ip1].frame) - static_cast<int32_t>(k[i].frame);
    // On the wrap from the last key to key 0 the distance is not positive; using 1 makes u the raw
    // number of frames, as in rateBetween.
    if (d < 1) d = 1;
    float u = (frame - static_cast<float>(static_cast<int32_t>(k[i].frame))) / static_cast<float>(d);
    float u2 = u * u, u3 = u2 * u;
    // The four weights sum to 1. At u = 0 only w1 is left, and at u = 0.5 they are -0.0625,
    // 0.5625, 0.5625 and -0.0625.
    float w0 = (-u3 + 2.0f * u2 - u) * 0.5f;
    float w1 = 1.5f * u3 - 2.5f * u2 + 1.0f;
    float w2 = -1.5f * u3 + 2.0f * u2 + 0.5f * u;
    float w3 = (u3 - u2) * 0.5f;
    Vec3 v{w0 * k[im1].x + w1 * k[i].x + w2 * k[ip1].x + w3 * k[ip2].x,
           w0 * k[im1].y + w1 * k[i].y + w2 * k[ip1].y + w3 * k[ip2].y,
           w0 * k[im1].z + w1 * k[i].z + w2 * k[ip1].z + w3 * k[ip2].z};
    std::memcpy(out, &v, sizeof v);
}

void kvReadAngles(const void* keys, uint32_t count, float frame, void* out) {
    MotionKeyRotation a, b;
    float t = readKeyPair(keys, count, frame, &a, &b);
    // Each axis takes its own short way round, independently of the other two.
    Angle r[3] = {interpolateAngle(a.x, b.x, t), interpolateAngle(a.y, b.y, t), interpolateAngle(a.z, b.z, t)};
    std::memcpy(out, r, sizeof r);
}

void kvReadShortAngles(const void* keys, uint32_t count, float frame, void* out) {
    const void *p0, *p1;
    float t = kvGetKeyPairAndRate16(keys, count, frame, &p0, &p1);
    MotionKeyRotationShort a, b;
    std::memcpy(&a, p0, sizeof a);
    std::memcpy(&b, p1, sizeof b);
    Angle r[3] = {interpolateAngle(a.x, b.x, t), interpolateAngle(a.y, b.y, t), interpolateAngle(a.z, b.z, t)};
    std::memcpy(out, r, sizeof r);
}

void kvReadSingleAngle(const void* keys, uint32_t count, float frame, void* out) {
    MotionKeyAngle a, b;
    float t = readKeyPair(keys, count, frame, &a, &b);
    Angle r = interpolateAngle(a.angle, b.angle, t);
    std::memcpy(out, &r, sizeof r);
}

void kvReadQuaternion(const void* keys, uint32_t count, float frame, void* out) {
    MotionKeyQuaternion a, b;
    float t = readKeyPair(keys, count, frame, &a, &b);
    Quaternion qa{a.w, a.x, a.y, a.z}, qb{b.w, b.x, b.y, b.z}, q;
    // A normalised linear blend rather than a spherical one, so the turning speed between two keys
    // is not quite even.
    kvBlendQuaternions(&qa, &qb, t, &q);
    std::memcpy(out, &q, sizeof q);
}

void kvRotateNode(const Angle* angles, int32_t zxy) {
    if (zxy)
        kvRotateZXY(nullptr, angles[0], angles[1], angles[2]);
    else
        kvRotateXYZ(nullptr, angles[0], angles[1], angles[2]);
}

// Expects a unit quaternion: the sine of the half angle is derived from w alone and then used to
// scale x, y, z to a unit axis.
void kvRotateQuaternion(const Quaternion* q) {
    float w = q->w;
    float w2 = w * w;
    float s, inv;
    // A half turn: the sine is 1 and x, y, z already form the axis.
    if (w2 == 0.0f) {
        s = 1.0f;
        inv = 1.0f;
    } else if (w2 < 1.0f) {
        s = std::sqrt(1.0f - w2);
        inv = 1.0f / s;
    } else {
        // No rotation, or w rounded past 1. A zero axis with c = 1 yields the identity and avoids
        // both a negative root and a division by zero.
        s = 0.0f;
        inv = 0.0f;
        w2 = 1.0f;
    }
    float x = q->x * inv, y = q->y * inv, z = q->z * inv;
    // Double-angle formulas give the cosine and sine of the full angle. For w = z = 0.7071, w2 is
    // 0.5, so c = 0 and n = 1: a quarter turn about z, whose first matrix row is 0, 1, 0, 0.
    float c = 2.0f * w2 - 1.0f;
    float n = 2.0f * s * w;
    float t = 1.0f - c;
    Matrix r = {{x * x * t + c, x * y * t + n * z, x * z * t - n * y, 0.0f,
                 x * y * t - n * z, y * y * t + c, y * z * t + n * x, 0.0f,
                 x * z * t + n * y, y * z * t - n * x, z * z * t + c, 0.0f,
                 0.0f, 0.0f, 0.0f, 1.0f}};
    kvMultMatrix(nullptr, &r);
}

void kvBlendQuaternions(const Quaternion* q0, const Quaternion* q1, float t, Quaternion* out) {
    float dot = q0->w * q1->w + q0->x * q1->x + q0->y * q1->y + q0->z * q1->z;
    // q and -q are the same rotation, so a negative dot product flips the second one to blend the
    // short way round.
    float a = 1.0f - t, b = dot > 0.0f ? t : -t;
    Quaternion q{a * q0->w + b * q1->w, a * q0->x + b * q1->x, a * q0->y + b * q1->y, a * q0->z + b * q1->z};
    // The blend is shorter than unit length between differing rotations, and kvRotateQuaternion
    // relies on unit length.
    float len = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    // Opposite keys blended halfway cancel out; keep the first rather than divide by zero.
    if (len == 0.0f) {
        *out = *q0;
        return;
    }
    *out = {q.w / len, q.x / len, q.y / len, q.z / len};
}

namespace {
struct HalfAngles {
    float sx, cx, sy, cy, sz, cz;
};
HalfAngles halfAngles(const Angle* a) {
    // Quaternions are built from half angles; a quarter turn of 0x4000 becomes 0x2000.
    Angle hx = a[0] >> 1, hy = a[1] >> 1, hz = a[2] >> 1;
    return {kvSin(hx), kvCos(hx), kvSin(hy), kvCos(hy), kvSin(hz), kvCos(hz)};
}
} // namespace

// The product of the three single-axis quaternions. With only an x angle it reduces to w = cx, x =
// sx and zeros.
void kvEulerXYZToQuaternion(const Angle* angles, Quaternion* out) {
    HalfAngles h = halfAngles(angles);
    out->w = h.cx * h.cy * h.cz + h.sx * h.sy * h.sz;
    out->x = h.sx * h.cy * h.cz - h.cx * h.sy * h.sz;
    out->y = h.cx * h.sy * h.cz + h.sx * h.cy * h.sz;
    out->z = h.cx * h.cy * h.sz - h.sx * h.sy * h.cz;
}

// Differs from the XYZ order only in the sign of the second term of x and y.
void kvEulerZXYToQuaternion(const Angle* angles, Quaternion* out) {
    HalfAngles h = halfAngles(angles);
    out->w = h.cx * h.cy * h.cz + h.sx * h.sy * h.sz;
    out->x = h.sx * h.cy * h.cz + h.cx * h.sy * h.sz;
    out->y = h.cx * h.sy * h.cz - h.sx * h.cy * h.sz;
    out->z = h.cx * h.cy * h.sz - h.sx * h.sy * h.cz;
}
