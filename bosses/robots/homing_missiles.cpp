// The parts of a robot's homing missile that Q-705 and Q701R share.
#include "bosses/robots/homing_missiles.h"

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/common/target_marker.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

namespace {

constexpr uint16_t kHitBit = 0x04;

} // namespace

// The order of the tests ranks the causes: a negative liveCount beats a locked shot, that beats
// touching the player, and used-up life comes last. A life of 1 still gives None, 0 gives Life.
MissileEnd HomingMissileEnd(Task* task, int32_t liveCount, int32_t life) {
    TaskWork* tw = task->work;
    const CollisionInfo* c = tw->collision;
    if (liveCount < 0) return MissileEnd::Defeat;
    if ((tw->flags & kHitBit) && GetLinkedMarker(task) != nullptr) {
        // A locked shot destroys it; a hit without the link spares it.
        DetachLinkedObject(task);
        return MissileEnd::LockedShot;
    }
    if (c != nullptr && (c->flags & kCollisionHit) && c->lastOther != nullptr && c->lastOther->kind == 0)
        return MissileEnd::Player;
    return life > 0 ? MissileEnd::None : MissileEnd::Life;
}

// Returns false and leaves *height alone if there is no player. Without motion data the offset
// stays 0, so the plain position is used.
bool HomingMissileTargetHeight(float* height) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return false;
    float offset = 0.0f;
    if (const PlayerMotionWork* pm = PlayerMotion(PlayerMotionWorks[0]); pm != nullptr && pm->player != nullptr)
        offset = pm->player->physics[kPhysicsParamCount - 1];
    *height = p->position.y + offset;
    return true;
}

void SpawnHomingMissileTrail(const TaskWork* tw) {
    Matrix m;
    kvLoadIdentity(&m);
    if (tw->rotation.y + 16384 != 0) kvRotateY(&m, tw->rotation.y + 16384);
    if (tw->rotation.x != 0) kvRotateX(&m, tw->rotation.x);
    // The puff starts two units behind the missile, turned by the same yaw and pitch as in
    // DrawHomingMissile. Roll is left out because it cannot move a point lying on the z axis.
    const Vec3 back{0.0f, 0.0f, -2.0f};
    Vec3 o;
    kvTransformPoint(&m, &back, &o);
    SpriteFxParams p{0.7f, 0.03f, 0.19f, 0.05f, 0.025f,
                     {tw->position.x + o.x, tw->position.y + o.y, tw->position.z + o.z}, {0.0f, 0.0f, 0.0f},
                     1.0f, 1.0f, 1.0f, 1.0f};
    SpawnSpriteFxSpinB(&p);
}

void DrawHomingMissile(const TaskWork* tw, TexList* texlist, ObjectNode* tree, Motion* motion, float frame, bool flash) {
    SetTexlist(texlist);
    if (flash) {
        SaveDrawControl();
        kvSetDrawControl(20);
        SetMaterial(0.0f, 1.0f, 1.0f, 1.0f);
        SaveAttrMasks();
        SetAttrMaskBits(~0x200000u, 0x2000000);
    }
    kvPushMatrix(nullptr);
    // Moving comes before turning, so the missile turns about its own position and not about the
    // world's origin.
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    const int32_t yaw = (tw->rotation.y + 16384) & 0xFFFF;
    if (yaw != 0) kvRotateY(nullptr, yaw);
    if (tw->rotation.x != 0) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.z != 0) kvRotateZ(nullptr, tw->rotation.z);
    DrawMotion(tree, motion, frame);
    kvPopMatrix1();
    // Must mirror the first flash block: each save there needs its restore here, or the flash look
    // would carry over to whatever is drawn next.
    if (flash) {
        RestoreAttrMasks();
        RestoreDrawControl();
        ResetMaterial();
    }
}
