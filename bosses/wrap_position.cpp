#include "bosses/wrap_position.h"

#include <cmath>

#include "player/camera/camera.h"

namespace {
// The tile's reciprocals, as the layers are laid out: 1/800 and 1/200.
constexpr float kAcross = 0.00125f, kUp = 0.005f;
constexpr float kTileAcross = 800.0f, kTileUp = 200.0f;

// floor, not truncation: a base behind the camera still lands in the tile.
float Reduce(float d, float reciprocal, float tile) { return d - std::floor(d * reciprocal) * tile; }
} // namespace

void WrapPositionAroundCamera(const Vec3* base, Vec3* offset) {
    if (base == nullptr || offset == nullptr) return;
    const Vec3& c = CameraData.position;
    offset->x = Reduce(base->x - c.x, kAcross, kTileAcross);
    offset->y = Reduce(base->y - c.y, kUp, kTileUp);
    offset->z = Reduce(base->z - c.z, kAcross, kTileAcross);
}
