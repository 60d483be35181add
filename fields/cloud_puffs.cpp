// Provisional: see cloud_puffs.h.
#include "fields/cloud_puffs.h"

#include <cmath>

#include "player/camera/camera.h"

namespace {

// The tile's centre: puffs are laid out from the camera minus this.
constexpr Vec3 kTileCentre{400.0f, 100.0f, 400.0f};
constexpr int32_t kFlickerStep = 0x400;

// Wraps once at most, so t must lie within one tile of the range: with a tile of 800, 950 becomes
// 150 and -30 becomes 770.
float IntoTile(float t, float tile) {
    if (t > tile) return t - tile;
    if (t < 0.0f) return t + tile;
    return t;
}

} // namespace

// Ramps up over 40 to 80 and down over 200 to 400: 60 gives 0.5, and 300 gives 0.5.
float CloudPuffDistanceAlpha(float d) {
    if (d < 40.0f) return 0.0f;
    if (d < 80.0f) return (d - 40.0f) * 0.025f;
    if (d <= 200.0f) return 1.0f;
    if (d <= 400.0f) return (400.0f - d) * 0.005f;
    return 0.0f;
}

void UpdateCloudPuffs(CloudPuffField* field) {
    if (field == nullptr || field->puffs == nullptr) return;
    const Vec3& camera = CameraData.position;
    for (int32_t i = 0; i < field->puffCount; ++i) {
        CloudPuff& p = field->puffs[i];
        const Vec3 t{IntoTile(p.local.x + field->offset.x, field->tile.x) - kTileCentre.x,
                     IntoTile(p.local.y + field->offset.y, field->tile.y) - kTileCentre.y,
                     IntoTile(p.local.z + field->offset.z, field->tile.z) - kTileCentre.z};
        p.world = {t.x + camera.x, t.y + camera.y, t.z + camera.z};
        const float d = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
        // The sine's absolute value peaks twice a turn; a turn takes 64 passes at 0x400 each, so a
        // puff pulses every 32.
        p.alpha = std::fabs(kvSin(p.flicker)) * CloudPuffDistanceAlpha(d);
        p.flicker += kFlickerStep;
    }
}
