// The bird's family in Ryn's last two scenes on Skarnhold's deck.
#include "events/scripts/ryn/bird_family.h"

#include "core/flow/sound_sets.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/actors/ryn_scene_figures.h"
#include "events/objects/effects/movers.h"
#include "events/player_control.h"

namespace ryn_scene {

// Prepares the packs, sound and opening state of the two deck scenes and sets their birds flying
// and moving. The pack table keeps pointers into the caller's BirdFamilyLists, so that object must
// live as long as the table is used, and FamilyFlies hands the same lists to the queued motions.
void BindBirdFamilyPacks(TexPackTableEntry* packs, std::size_t count, BirdFamilyLists& lists,
                         std::initializer_list<TexPackTableEntry> own) {
    // The 4 are the family's three packs and the end row: two own packs need 6 rows. A shorter
    // table is left wholly unwritten.
    if (count < own.size() + 4) return;
    std::size_t i = 0;
    packs[i++] = {"VER2_WING", &lists.bird};
    for (const TexPackTableEntry& entry : own) packs[i++] = entry;
    packs[i++] = {"WING_P", &lists.pink};
    packs[i++] = {"WING_T", &lists.grey};
    packs[i] = {nullptr, nullptr};
}

void OpenBirdFamilyScene(int32_t soundSet, int32_t slots) {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    LoadSoundBank(soundSet);
    InitEventSoundSlots(slots);
}

void FamilyFlies(BirdFamilyLists& lists, Task* pink, Task* grey, float speed, uint8_t blend) {
    EV_QueueAction(pink, RynSceneFigureSlots.pinkBirdFlies, &lists.pink, speed, kControlMotionLoop, blend);
    EV_QueueAction(grey, RynSceneFigureSlots.greyBirdFlies, &lists.grey, speed, kControlMotionLoop, blend);
}

void SetTurned(Task* t, Vec3 at, int32_t ax, int32_t heading, int32_t az) {
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, ax, heading, az);
}

void MoveBetween(Task* t, Vec3 from, Vec3 to, int32_t frames) {
    EV_SetMoveObj(t, from.x, from.y, from.z, to.x, to.y, to.z, frames);
}

} // namespace ryn_scene
