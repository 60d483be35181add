#include "objects/object_movement.h"

#include <cmath>

#include "core/work.h"
#include "platform/kv/matrix_stack.h"

namespace {

struct Preset {
    float parameter;
    float fall;
    uint16_t flags;
};
constexpr Preset kPresets[4] = {{5.0f, 0.02f, 0x0240}, {20.0f, 0.1f, 0x0640}, {30.0f, 0.2f, 0x0640},
                                {5.0f, 1.0f, 0x0840}};
constexpr int kForceWord = 4;       // force vector: words 4-6, after the link and the velocity
constexpr int kPresetParamWord = 14;
constexpr int kFallWord = 15;
constexpr uint16_t kHitBits = 0x0038;

} // namespace

uint32_t SetCollisionPreset(TaskWork* work, MotionWork* motion, int32_t preset) {
    if (preset < 4 || preset > 7 || motion == nullptr) return 0;
    const Preset& p = kPresets[preset - 4];
    motion->floats[kPresetParamWord] = p.parameter;
    motion->floats[kFallWord] = p.fall;
    work->flags |= p.flags;
    work->spareByteA = static_cast<uint8_t>(preset);
    return 1;
}

void ClearObjectHitFlags(TaskWork* work, MotionWork* motion) {
    work->flags &= static_cast<uint16_t>(~kHitBits);
    if (motion != nullptr) {
        for (int i = 0; i < 3; ++i) motion->floats[kForceWord + i] = 0.0f;
    }
}

void RotateVectorByObjectAngles(const TaskWork* work, Vec3* vector) {
    Matrix m;
    kvLoadIdentity(&m);
    if (work->rotation.z) kvRotateZ(&m, work->rotation.z);
    if (work->rotation.x) kvRotateX(&m, work->rotation.x);
    if (work->rotation.y) kvRotateY(&m, work->rotation.y);
    kvTransformVector(&m, vector, vector);
}

float MaxAbsOfThreeFloats(float a, float b, float c) {
    return std::fmax(std::fabs(a), std::fmax(std::fabs(b), std::fabs(c)));
}

int32_t IsPointInExpandedBox(const Vec3* p, const Vec3* min, const Vec3* max, float margin) {
    return p->x >= min->x - margin && p->x <= max->x + margin && p->y >= min->y - margin && p->y <= max->y + margin &&
                   p->z >= min->z - margin && p->z <= max->z + margin
               ? 1
               : 0;
}
