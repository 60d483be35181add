// What Gub's scenes share.
#include "events/scripts/gub/gub_scene_kit.h"

#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/flow/sound_sets.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/effects/effect_models.h"

// Helpers that Gub's scenes draw on: lookups for Gub, his textures and his library actions, motion
// records tied to model trees, and the common scene opening and camera move. The binders read the
// model pointers at the moment they run and keep them in the global records, so a model made or
// replaced later is not picked up until its binder runs again. Scenes then reach a record through
// `RecordOf`, which gives null when no model was bound.
GubSceneModelSlots GubSceneModels;

Task* GubPlayer() {
    return EV_GetPlayer(0);
}

TexList* GubTexlist() {
    return ProgramTexlist("GUB");
}

ObjectNode* GubBody() {
    return AreDataModulesLoaded() ? CharacterBody("___GUB_OBJECTS") : nullptr;
}

const Action* GubLibraryAction(int32_t entry) {
    return AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___GUB_ACTIONS", entry) : nullptr;
}

// The action points at this record's own `motion_`, so a bound record must stay where it is: a
// copy's action would still lead to the first record's motion. A null object is accepted and makes
// `get()` return null, though `Frames()` still gives the length.
void SceneMotionRecord::Bind(ObjectNode* object, uint32_t frames, bool scaled) {
    const uint16_t kinds = static_cast<uint16_t>(kKeyPosition | kKeyAngles | (scaled ? kKeyScale : 0));
    motion_ = {nullptr, frames, kinds, 0};
    action_ = {object, &motion_};
}

GubFrogSceneRecordSet GubFrogSceneRecords;
SceneMotionRecord GubFrogReturnRecords[3];
SceneMotionRecord GubHeldFrogRecord;
SceneMotionRecord GubFrogHomeRecords[5];
SceneMotionRecord GubEvMotion36;

void BindGubFrogSceneRecords() {
    GubFrogSceneRecordSet& r = GubFrogSceneRecords;
    ObjectNode* gub = GubBody();
    constexpr uint32_t kGubFrames[10] = {30, 20, 400, 30, 30, 60, 90, 30, 30, 100};
    // Only the last of the ten, 100 frames long, is bound with scale keys.
    for (int k = 0; k < 10; ++k)
        r.gub[k].Bind(gub, kGubFrames[k], k == 9);
    ObjectNode* torvy = AreDataModulesLoaded() ? CharacterBody("___FENNO_OBJECTS") : nullptr;
    constexpr uint32_t kTorvyFrames[3] = {30, 32, 30};
    for (int k = 0; k < 3; ++k)
        r.torvy[k].Bind(torvy, kTorvyFrames[k]);
    ObjectNode* frog = EffectModelSlots.frog ? EffectModelSlots.frog->object : nullptr;
    constexpr uint32_t kFrogFrames[5] = {48, 30, 30, 32, 40};
    for (int k = 0; k < 5; ++k)
        r.frog[k].Bind(frog, kFrogFrames[k], k == 2 || k == 4);
    constexpr uint32_t kTailedFrames[6] = {31, 30, 48, 30, 30, 70};
    for (int k = 0; k < 6; ++k)
        r.tailedFrog[k].Bind(EventActorModelSlots.frogTree, kTailedFrames[k]);
    constexpr uint32_t kReturnFrames[3] = {30, 30, 31};
    for (int k = 0; k < 3; ++k)
        GubFrogReturnRecords[k].Bind(frog, kReturnFrames[k]);
    // These are lettered from C but stored from index 0, so a scene takes 2 off the letter before
    // `RecordOf`: 'E' becomes 'C', index 2, 30 frames long.
    constexpr uint32_t kHomeFrames[5] = {48, 30, 30, 30, 70};
    for (int k = 0; k < 5; ++k)
        GubFrogHomeRecords[k].Bind(frog, kHomeFrames[k]);
    GubEvMotion36.Bind(gub, 30);
    BindGubPropRecords();
}

void BindGubPropRecords() {
    GubFrogSceneRecords.gem.Bind(GubSceneModels.yellowGem, 5, true);
    GubHeldFrogRecord.Bind(GubSceneModels.heldFrog, 16);
}

void MakeFrogTurnedAsGub(Task** into) {
    Task* gub = GubPlayer();
    // With no player or no work, nothing is made and `into` is left untouched.
    if (gub == nullptr || gub->work == nullptr) return;
    const TaskWork* w = gub->work;
    // The y angle is not wrapped: 0x1000 gives 0x3000, while 0x5000 gives -0x1000.
    EV_CreateEffect(into, w->position.x, w->position.y, w->position.z, w->rotation.x, 0x4000 - w->rotation.y,
                    w->rotation.z);
}

void BindFrogPackList(TexPackTableEntry (&packs)[2]) {
    packs[0] = {"FROG", ProgramTexlist("FROG")};
    packs[1] = {nullptr, nullptr};
}

void StartGubScene(int32_t soundSet, int32_t soundSlots) {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    // Set 0 is a real set and gets loaded, but 0 slots means none; ev00E3 passes -1 and 0 and gets
    // neither.
    if (soundSet >= 0) LoadSoundBank(soundSet);
    if (soundSlots > 0) InitEventSoundSlots(soundSlots);
}

void GubShot(uint8_t curve, int32_t frames, float x, float y, float z, int32_t ax, int32_t ay, int32_t az) {
    EV_CameraMoveA(curve, frames, x, y, z);
    EV_CameraMoveB(curve, frames, ax, ay, az);
}
