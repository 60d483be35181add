#include "objects/effects/draw_helpers.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/main_loop.h"
#include "objects/ground_query.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"

namespace {

constexpr float kDigitDepths[5] = {22046.5f, 22046.498f, 22046.498f, 22046.496f, 22046.496f};
constexpr uint32_t kDigitAttributes = 0x20;
constexpr uint32_t kDigitQueueFlags = 4;

// The common digit sprites; their texture list comes with the common data.
Sprite DigitSprite = {{0, 0, 0}, 1.0f, 1.0f, 0, nullptr, nullptr};

void ApplyNodeTransform(const ObjectNode* n) {
    kvTranslate(nullptr, n->position.x, n->position.y, n->position.z);
    if (n->rotation[2]) kvRotateZ(nullptr, n->rotation[2]);
    if (n->rotation[0]) kvRotateX(nullptr, n->rotation[0]);
    if (n->rotation[1]) kvRotateY(nullptr, n->rotation[1]);
    kvScale(nullptr, n->scale.x, n->scale.y, n->scale.z);
}

const NodeHook* FindHook(const NodeHook* hooks, const ObjectNode* node) {
    for (const NodeHook* h = hooks; h != nullptr && h->node != nullptr; ++h) {
        if (h->node == node) return h;
    }
    return nullptr;
}

void DrawHooked(ObjectNode* node, const NodeHook* hooks, bool sorted) {
    for (ObjectNode* n = node; n != nullptr; n = n->sibling) {
        kvPushMatrix(nullptr);
        if (n->model == nullptr) {
            ApplyNodeTransform(n);
        } else if (const NodeHook* h = FindHook(hooks, n)) {
            if (h->hook != nullptr) h->hook(n);
        } else {
            ApplyNodeTransform(n);
            if (sorted) {
                const float s = std::fmax(std::fabs(n->scale.x), std::fmax(std::fabs(n->scale.y), std::fabs(n->scale.z)));
                LateDrawModelCulled(static_cast<Model*>(n->model), 1, s);
            } else {
                DrawModelDirect(static_cast<Model*>(n->model));
            }
        }
        if (n->child != nullptr) {
            kvPushMatrix(nullptr);
            DrawHooked(n->child, hooks, sorted);
            kvPopMatrix1();
        }
        kvPopMatrix1();
    }
}

} // namespace

void DrawModelWithNodeHooks(ObjectNode* root, const NodeHook* hooks) {
    if (LogicPassesLeft != 0 || root == nullptr) return;
    DrawHooked(root, hooks, false);
}

void DrawMotionModelWithNodeHooks(ObjectNode* root, const NodeHook* hooks) {
    if (LogicPassesLeft != 0 || root == nullptr) return;
    DrawHooked(root, hooks, true);
}

void NumberDigitFrames(int32_t value, int32_t digits, int32_t* frames) {
    if (digits < 1) return;
    if (digits > 5) digits = 5;
    int32_t limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    value = value < 0 ? 0 : (value > 99999 ? 99999 : value);
    if (value > limit - 1) value = limit - 1;
    for (int i = digits - 1; i >= 0; --i) {
        frames[i] = value % 10;
        value /= 10;
    }
}

void DrawNumberDigits(const NumberLayout* layout, int32_t value, int32_t digits) {
    if (LogicPassesLeft != 0 || digits < 1) return;
    if (digits > 5) digits = 5;
    int32_t frames[5];
    NumberDigitFrames(value, digits, frames);
    Sprite s = DigitSprite;
    s.position = {layout->x, layout->y, 0.0f};
    s.scaleX = layout->width;
    s.scaleY = layout->height;
    for (int i = 0; i < digits; ++i) {
        LateDrawScreenSprite(&s, frames[i], kDigitDepths[5 - digits + i], kDigitAttributes, kDigitQueueFlags);
        s.position.x += layout->stepX;
        s.position.y += layout->stepY;
    }
}

void DrawNumberDigitsB(const NumberLayout* layout, int32_t a, int32_t b) {
    if (LogicPassesLeft != 0) return;
    SetBlendMode(0, 8);
    SetBlendMode(1, 6);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    DrawNumberDigits(layout, a, 2);
    NumberLayout at = *layout;
    at.x += 2.0f * layout->stepX;
    at.y += 2.0f * layout->stepY;
    Sprite s = DigitSprite;
    s.position = {at.x, at.y, 0.0f};
    s.scaleX = layout->width;
    s.scaleY = layout->height;
    LateDrawScreenSprite(&s, kDigitSeparatorFrame, kDigitDepths[4], kDigitAttributes, kDigitQueueFlags);
    at.x += layout->stepX;
    at.y += layout->stepY;
    DrawNumberDigits(&at, b, 2);
    ResetMaterial();
}

void GetItemFloatPose(RopeWork* rope, const Vec3* start, const Vec3*) {
    for (int i = 0; i < 12; ++i) {
        rope->point[i] = *start;
        rope->velocity[i] = {};
        rope->force[i] = {};
    }
}

void SetItemBoxAirPose(RopeWork* rope, const Vec3* first, const Vec3* last, int32_t taut) {
    rope->point[0] = *first;
    rope->point[11] = *last;
    const float minD = taut ? 0.0f : 10.0f, maxD = taut ? 0.0f : 20.0f;
    for (int i = 1; i <= 10; ++i) {
        for (int j : {i - 1, i + 1}) {
            const Vec3 d = {rope->point[j].x - rope->point[i].x, rope->point[j].y - rope->point[i].y,
                            rope->point[j].z - rope->point[i].z};
            const float s = d.x * d.x + d.y * d.y + d.z * d.z;
            const float k = s > maxD * maxD ? 0.24f : (s > minD * minD ? 0.08f : 0.0f);
            rope->force[i].x += d.x * k;
            rope->force[i].y += d.y * k;
            rope->force[i].z += d.z * k;
        }
        rope->force[i].y -= 0.05f;
    }
    for (int i = 1; i <= 10; ++i) {
        Vec3& v = rope->velocity[i];
        Vec3& p = rope->point[i];
        const float k = (rope->mask >> i & 1) != 0 ? 0.2f : 0.1f;
        v.x += rope->force[i].x;
        v.y += rope->force[i].y;
        v.z += rope->force[i].z;
        v.x -= v.x * k;
        v.y -= v.y * k;
        v.z -= v.z * k;
        p.x += v.x;
        p.y += v.y;
        p.z += v.z;
        rope->force[i] = {};
        const float ground = GetGroundHeightAt(p.x, p.y + 2.0f, p.z, nullptr);
        if (p.y < ground + 2.0f) p.y = ground + 2.0f;
    }
}

void LerpPoint(const Vec3* a, const Vec3* b, float t, Vec3* out) {
    const Vec3 d = {b->x - a->x, b->y - a->y, b->z - a->z};
    if (d.x * d.x + d.y * d.y + d.z * d.z == 0.0f) {
        *out = *a;
        return;
    }
    *out = {a->x + d.x * t, a->y + d.y * t, a->z + d.z * t};
}

int32_t SpheresOverlap(const Vec3* a, float ra, const Vec3* b, float rb) {
    const float dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
    const float r = ra + rb;
    return dx * dx + dy * dy + dz * dz < r * r ? 1 : 0;
}

int32_t StepAngleToward(int32_t angle, int32_t target, int32_t step) {
    const uint32_t diff = static_cast<uint32_t>(target - angle) & 0xFFFF;
    if (diff == 0) return angle;
    if (diff <= 32768) {
        return static_cast<int32_t>(diff) <= step ? target : angle + step;
    }
    return static_cast<int32_t>(65536 - diff) <= step ? target : angle - step;
}

void NormalToAngles(float a, float b, float c, int32_t* pitch, int32_t* yaw) {
    const bool small = std::fabs(a) < 0.002f && std::fabs(b) < 0.002f;
    if (c > 0.99996f || (small && c > 0.0f)) {
        *pitch = 16384;
        *yaw = 0;
    } else if (c < -0.99996f || (small && c < 0.0f)) {
        *pitch = 49152;
        *yaw = 0;
    } else {
        *pitch = static_cast<int32_t>(std::asin(c) * 65536.0f / 6.2831855f);
        *yaw = static_cast<int32_t>(-std::atan2(a, b) * 65536.0f / 6.2831855f);
    }
}
