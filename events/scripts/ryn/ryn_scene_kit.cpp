// What Ryn's scenes share.
#include "events/scripts/ryn/ryn_scene_kit.h"

#include "characters/frame/character_frame.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/ids.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "player/player_requests.h"

namespace ryn_scene {

// Helpers that scenes call to place characters, move the event camera, set faces, read Ryn's
// heading and wait on a walker. Several pass straight on to event calls, while those that read a
// character's work check the task and its work first. The two waits share one pattern: fetch the
// control record, return if nothing is pending, give up a frame and try again up to a limit.
void Place(Task* t, Vec3 at, int32_t heading) {
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, 0, heading, 0);
}

void PlaceRynToStay(Vec3 at, int32_t heading) {
    Task* ryn = EV_GetPlayer(0);
    Place(ryn, at, heading);
    // Place has set only the task's angle; the yaw the player wants is separate and uses another
    // unit type, hence the conversion.
    if (ryn) SetPlayerYaw(0, PlayerYaw::FromHeading(Heading(heading)));
}

void Cut(Vec3 a, int32_t bx, int32_t by, int32_t bz, uint8_t curve) { Glide(0, a, bx, by, bz, curve); }

void Glide(int32_t frames, Vec3 a, int32_t bx, int32_t by, int32_t bz, uint8_t curve) {
    EV_CameraMoveA(curve, frames, a.x, a.y, a.z);
    EV_CameraMoveB(curve, frames, bx, by, bz);
}

void Face(Task* t, const char* letters) {
    EV_ClearFaceAnim(t);
    if (letters) EV_SetFaceAnim(t, letters);
}

namespace {
// A missing task or missing work gives null, which both waits take as finished, so a character
// removed during the wait does not hold up the scene.
const PlayerControlWork* ControlOf(Task* (*who)()) {
    Task* t = who();
    return t && t->work ? t->work->control : nullptr;
}
} // namespace

void TurnAsRyn(Task* t, int32_t term) {
    Task* r = EV_GetPlayer(0);
    if (!r || !r->work) return;
    const auto& rot = r->work->rotation;
    // The mask keeps the heading in 16 bits: 0xF000 turned by 0x2000 comes out as 0x1000.
    EV_SetAngle(t, rot.x, Heading::FromPlayerYaw(PlayerYaw(rot.y)).Turned(term).Units() & 0xFFFF, rot.z);
}

int32_t RynHeading() {
    Task* r = EV_GetPlayer(0);
    if (!r || !r->work) return 0;
    return Heading::FromPlayerYaw(PlayerYaw(r->work->rotation.y)).Units() & 0xFFFF;
}

void MoveEnds(Task* (*who)(), int32_t most) {
    // The test comes before the wait, so a walker already at rest costs no frame, and a limit of 0
    // returns at once.
    for (int32_t i = 0; i < most; ++i) {
        const PlayerControlWork* c = ControlOf(who);
        if (c == nullptr || c->autoMoveMode == 0) return;
        EV_Wait(1);
    }
}

void MotionsEnd(Task* (*who)(), int32_t most) {
    for (int32_t i = 0; i < most; ++i) {
        const PlayerControlWork* c = ControlOf(who);
        if (c == nullptr || c->motionQueue == nullptr) return;
        EV_Wait(1);
    }
}

const Action* RynLibraryAction(int32_t entry) {
    return AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___RYN_ACTIONS", entry) : nullptr;
}

const Action* Q702LibraryAction(int32_t entry) {
    return AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___Q702_ACTIONS", entry) : nullptr;
}

TexList* RynTexlist() { return CharacterMainTable[Character::Ryn].texlist; }

} // namespace ryn_scene
