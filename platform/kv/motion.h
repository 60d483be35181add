#pragma once
// Motion evaluation: key search, interpolation by key kind, and the pose of
// each node of an object tree read in walk order from a motion.
#include <cstdint>

#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"

struct MotionContext;

// Reads an interpolated value from one key list at a frame.
using MotionKeyReader = void (*)(const void* keys, uint32_t count, float frame, void* out);
// Reads the current kind's list of the current node; 1 when it read keys.
using MotionKindGetter = int32_t (*)(MotionContext* ctx, void* out);

struct MotionContext {
    MotionKeyEntry* record;  // the current node's key record
    uint32_t pointerHalf;    // entries in the pointer half of a record (k)
    uint32_t wholeRecord;    // entries in a whole record (2k)
    MotionKeyEntry* lists;   // the current node's key lists
    MotionKeyEntry* counts;  // and their counts
    float frame;
    uint32_t frameCount; // stored, not read
    uint32_t kind;       // kind index within the current node
    uint16_t mask;
    MotionKeyReader vectorReader;
    MotionKeyReader rotationReader;
    MotionKeyReader angleReader;
    MotionKindGetter positionGetter;
    MotionKindGetter angleGetter;
    MotionKindGetter scaleGetter;
    MotionKindGetter quaternionGetter;
};


// The output arrays of a pose evaluation; each advances 12 bytes per node.
// A quaternion rotation is written as its x, y, z floats (w is dropped).
struct MotionPoseArrays {
    Vec3* positions;
    int32_t* rotations; // three words per node
    Vec3* scales;
};

struct PoseRecord {
    Vec3* positions;
    Vec3* scales;
    int32_t* rotations;
    void (*drawer)(Model*); // the model drawer of kvDrawAction
};
extern PoseRecord kvPoseRecord;

struct MotionBlend {
    Motion* motionA;
    Motion* motionB;
    float frameA;
    float frameB;
};

struct CameraMotionOutputs {
    Vec3* position;
    Vec3* direction;
    Angle* roll;
    Angle* fov;
};

// Quaternions are w, x, y, z.
struct Quaternion {
    float w, x, y, z;
};

void kvEnableShortAngleKeys();
void kvDisableShortAngleKeys();

void kvSelectMotionContext(int32_t n);
void kvSetKeyListCount(uint32_t k);
void kvLoadMotion(Motion* motion, float frame);
void kvSetMotion(Motion* motion, float frame);
void kvSetMotion0(Motion* motion, float frame);
void kvSetMotionBlend(const MotionBlend* blend, float ratio);
float kvGetMotionBlendRatio();

// 0 angles in XYZ order, 1 angles in ZXY order, 2 quaternion.
int32_t kvReadNodePose(const ObjectNode* node, Vec3* position, Angle* rotation, Vec3* scale, Quaternion* q);
void kvApplyNodeMotion(const ObjectNode* node);
void kvApplyNodeBlendedMotion(const ObjectNode* node);
void kvEvalTreePose(const ObjectNode* node);
void kvEvalMotionPose(const ObjectNode* tree, Motion* motion, const MotionPoseArrays* arrays, float frame);
void kvEvalActionPose(const Action* action, const MotionPoseArrays* arrays, float frame);
void kvEvalCameraMotion(const ViewRecord* defaults, Motion* motion, const CameraMotionOutputs* out, float frame);

// Key search over keys whose first word is the frame.
uint32_t kvFindKeyByFrame(const void* keys, uint32_t stride, uint32_t count, float frame);
uint32_t kvFindKeyByFrame16(const void* keys, uint32_t count, float frame);
// The keys around the frame (wrapping from the last key to key 0) and the rate.
float kvGetKeyPairAndRate(const void* keys, uint32_t stride, uint32_t count, float frame, const void** k0,
                          const void** k1);
float kvGetKeyPairAndRate16(const void* keys, uint32_t count, float frame, const void** k0, const void** k1);

// Key readers.
void kvReadVectorLinear(const void* keys, uint32_t count, float frame, void* out);
void kvReadVectorPlanar(const void* keys, uint32_t count, float frame, void* out);
void kvReadVectorSpline(const void* keys, uint32_t count, float frame, void* out);
void kvReadAngles(const void* keys, uint32_t count, float frame, void* out);
void kvReadShortAngles(const void* keys, uint32_t count, float frame, void* out);
void kvReadSingleAngle(const void* keys, uint32_t count, float frame, void* out);
void kvReadQuaternion(const void* keys, uint32_t count, float frame, void* out);

void kvRotateNode(const Angle* angles, int32_t zxy);
void kvRotateQuaternion(const Quaternion* q);
void kvBlendQuaternions(const Quaternion* q0, const Quaternion* q1, float t, Quaternion* out);
void kvEulerXYZToQuaternion(const Angle* angles, Quaternion* out);
void kvEulerZXYToQuaternion(const Angle* angles, Quaternion* out);
