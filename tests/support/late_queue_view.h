#pragma once
// What the late draw queue holds, seen as the screen will show it: the
// entries of one kind, and the pixel a world sprite's point or a model's
// origin lands on (a 640 x 480 screen at the default projection).
#include <cmath>
#include <utility>
#include <vector>

#include "core/draw/late_draw.h"
#include "platform/kv/matrix_stack.h"

namespace late_view {

inline std::vector<const LateDrawEntry*> Queued(uint8_t kind) {
    std::vector<const LateDrawEntry*> out;
    for (int32_t b = 0; b < kLateBucketCount; ++b)
        for (const LateDrawEntry* e = LateBucketFirst(b); e != nullptr; e = e->next)
            if ((e->kind & kLateKindMask) == kind) out.push_back(e);
    return out;
}

struct Pixel {
    float x, y;
    bool ahead; // in front of the camera
};

inline Pixel PixelOfView(const Vec3& v) {
    constexpr float kScale = 554.25626f; // pixels per unit at depth 1
    if (v.z <= 0.0f) return {0.0f, 0.0f, false};
    return {v.x * kScale / v.z + 320.0f, v.y * kScale / v.z + 240.0f, true};
}

// A world sprite entry: its point (the sprite's position) under its matrix.
inline Pixel SpritePixel(const LateDrawEntry* e) {
    Vec3 v{};
    kvTransformPoint(LateEntryMatrix(e), &LateEntrySprite(e)->position, &v);
    return PixelOfView(v);
}

// A model entry: the origin of its model space.
inline Pixel ModelPixel(const LateDrawEntry* e) {
    const Vec3 origin{0.0f, 0.0f, 0.0f};
    Vec3 v{};
    kvTransformPoint(LateEntryMatrix(e), &origin, &v);
    return PixelOfView(v);
}

// A world point seen through the camera's view.
inline Pixel WorldPixel(const Vec3& p) {
    Vec3 v{};
    kvTransformPoint(&kvSavedViewMatrix, &p, &v);
    return PixelOfView(v);
}

inline float PixelDistance(const Pixel& a, const Pixel& b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Puts the camera's view and projection back as they were when it was made
// (a fixture member: a test's camera stays with its test).
class SavedCamera {
public:
    SavedCamera() : view_(kvSavedViewMatrix), projection_(kvProjection) {}
    ~SavedCamera() {
        kvSavedViewMatrix = view_;
        kvProjection = projection_;
    }
    SavedCamera(const SavedCamera&) = delete;
    SavedCamera& operator=(const SavedCamera&) = delete;

private:
    Matrix view_;
    ProjectionState projection_;
};

// A camera at `eye` looking at `target`, as the game's camera applies it.
inline void LookFrom(const Vec3& eye, const Vec3& target) {
    ViewRecord view{};
    view.position = eye;
    view.direction = {target.x - eye.x, target.y - eye.y, target.z - eye.z};
    view.fov = 0x2AAA; // 60 degrees
    view.nearZ = -1.0f;
    view.farZ = -60000.0f;
    kvApplyCameraRecord(&view);
}

} // namespace late_view
