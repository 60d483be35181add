/*
 * Eases a ground marker toward player 0 and draws it there. The first pass installs the
 * destructor, the display and the marker object; each pass then updates position and slope
 * according to the flags in spareByteB and ends with a draw, which reads the same flags.
 */
#include "stages/common/follow_shadow.h"

#include <algorithm>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "objects/common_routines.h"
#include "objects/ground_query.h"
#include "platform/kv/matrix_stack.h"
#include "player/player_slots.h"

static ObjectNode* FollowShadowMarkerObject = nullptr;

void FollowPlayerShadowExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->mode = 1;
        task->destructor = FreeTaskThunk;
        task->display = DrawFollowShadow;
        tw->objectPtr = FollowShadowMarkerObject;
    }
    if (const TaskWork* p = PlayerTaskWorks[0]) {
        if (tw->spareByteB & kFollowPlayer) {
            // A quarter of the remaining gap is closed each pass, so a gap of 8 becomes 6, then
            // 4.5, and the marker lags behind a moving player.
            tw->position.x += (p->position.x - tw->position.x) * 0.25f;
            tw->position.z += (p->position.z - tw->position.z) * 0.25f;
        }
        // Over no ground it keeps its last height.
        const PlayerWork* pw = GetPlayerWork(0);
        if (pw != nullptr && pw->groundQuery.floorHeight != kNoFloorHeight) {
            // This is the floor under the player, not under the marker, so while the marker trails
            // it may take a height from ground it has not reached yet.
            tw->position.y = pw->groundQuery.floorHeight;
            if (tw->spareByteB & kFollowGroundAngles) {
                tw->rotation.x = pw->groundQuery.angleX;
                tw->rotation.z = pw->groundQuery.angleZ;
            }
        }
    }
    DrawFollowShadow(task);
}

void DrawFollowShadow(Task* task) {
    const TaskWork* tw = task->work;
    auto* object = static_cast<ObjectNode*>(tw->objectPtr);
    // Both early returns must stay ahead of the matrix push, or the push would lack its pop.
    if (LogicPassesLeft != 0 || object == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + 0.5f, tw->position.z);
    // Only the turn about y reaches the matrix; the slope angles in rotation x and z stay in the
    // work.
    if ((tw->spareByteB & kFollowGroundAngles) && tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->spareByteB & kFollowScaled) {
        kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
        // The culled draw takes a single factor, so it gets the largest axis: a scale of 1, 3, 2
        // passes 3.
        DrawObjectCulled(object, std::max({tw->scale.x, tw->scale.y, tw->scale.z}));
    } else {
        DrawObjectCulled(object, 1.0f);
    }
    kvPopMatrix1();
}
