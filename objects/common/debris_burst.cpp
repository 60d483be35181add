/*
 * Throws a ring of tumbling sprites from one point, giving each its direction, speed and rise from
 * a shared record and fresh random numbers.
 */
#include "objects/common/debris_burst.h"

#include "core/game_random.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/math.h"

const DebrisBurstRecord kCommonDebrisBurst = {10, 2.2f, 1.6f, 0.35f, 1.1f, 0.04f, 0.03f, -0.09f, 1.0f, 0.75f, 0.65f, 0.55f};

void SpawnDebrisBurst(const Vec3& position, const DebrisBurstRecord& record) {
    if (record.count == 0) return;
    // 65536 is a full turn, and the early return keeps the count from being zero here; with ten
    // pieces a share is 6553.6, so piece 3 leaves between 19660 and 21299.
    const float step = 65536.0f / static_cast<float>(record.count);
    for (uint16_t i = 0; i < record.count; ++i) {
        // Evenly round, each piece turned by up to a quarter of its share.
        const auto angle = static_cast<int32_t>(step * (static_cast<float>(i) + 0.25f * Random01()));
        const float speed = record.speed * (1.0f - record.jitter * Random01());
        SpriteFxParams p{};
        p.size = record.size;
        p.growth = 0.0f;
        p.frameStep = record.frameStep;
        p.drag = record.drag;
        p.gravity = record.gravity;
        p.position = position;
        p.velocity = {kvCos(angle) * speed, record.rise * (1.0f - 0.5f * Random01()), kvSin(angle) * speed};
        p.a = record.a;
        p.r = record.r;
        p.g = record.g;
        p.b = record.b;
        SpawnSpriteFxTumbleFromDesc(&p);
    }
}
