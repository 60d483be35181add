// What Torvy's scenes share.
#include "events/scripts/torvy/torvy_scene_kit.h"

#include <algorithm>
#include <cstddef>

#include "core/bind/bound_exports.h"
#include "core/bind/program_data.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/flow/sound_sets.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_camera.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/player_control.h"
#include "player/collision/collision_info.h"

// Without the libraries loaded there is no table: the actor keeps its pose.
const Action* TorvyLibraryAction(int32_t entry) {
    return AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___FENNO_ACTIONS", entry) : nullptr;
}
const Action* ZibexLibraryAction(int32_t entry) {
    return AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___ZIBEX_ACTIONS", entry) : nullptr;
}

TexList* TorvyTexlist() { return ProgramTexlist("FENNO"); }
TexList* ZibexTexlist() { return ProgramTexlist("ZIBEX"); }

void EventShot(uint8_t curve, int32_t frames, float x, float y, float z, int32_t ax, int32_t ay, int32_t az) {
    // Channel A takes the position and B the angles; the same curve and frame count keep the two
    // in step.
    EV_CameraMoveA(curve, frames, x, y, z);
    EV_CameraMoveB(curve, frames, ax, ay, az);
}

void StartTorvyScene(int32_t soundSet, int32_t soundSlots) {
    LoadSoundBank(soundSet);
    InitEventSoundSlots(soundSlots);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
}

void CopyBoundEventPacks(std::span<TexPackTableEntry> packs, uint16_t event) {
    // An empty span has no room even for the ending entry.
    if (packs.empty()) return;
    std::size_t n = 0;
    if (const TexPackTableEntry* bound = FindBoundEventTexPacks(event)) {
        // Stopping at n + 1 keeps a slot for the ending entry: a span of 4 takes at most 3 packs,
        // and n is then 3. An entry with both fields null ends the bound list.
        for (; n + 1 < packs.size() && (bound[n].packName != nullptr || bound[n].list != nullptr); ++n)
            packs[n] = bound[n];
    }
    packs[n] = {nullptr, nullptr};
}

void TorvyPlays(const Action* action, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(EV_GetPlayer(0), action, TorvyTexlist(), speed, mode, blend);
}
void ZibexPlays(Task* zibex, const Action* action, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(zibex, action, ZibexTexlist(), speed, mode, blend);
}
void NewFace(Task* speaker, const char* letters) {
    EV_ClearFaceAnim(speaker);
    EV_SetFaceAnim(speaker, letters);
}

namespace {
// The single test both functions below rely on: a null result means there are no entries to read
// or write.
CollisionInfo* EntriesOf(Task* task) {
    if (task == nullptr || task->work == nullptr) return nullptr;
    CollisionInfo* info = task->work->collision;
    return info != nullptr && info->entries != nullptr ? info : nullptr;
}
} // namespace

void SaveCollisionBytes(Task* task, SavedCollisionBytes& saved) {
    // Reset first, so a save that finds no entries leaves held false and the restore does nothing.
    saved = {};
    CollisionInfo* info = EntriesOf(task);
    if (info == nullptr) return;
    // Entries past the sixteenth are not saved, so the restore leaves them as they are.
    saved.count = std::min<uint16_t>(info->entryCount, SavedCollisionBytes::kMost);
    for (uint16_t i = 0; i < saved.count; ++i) saved.push[i] = info->entries[i].push;
    saved.held = true;
}

void RestoreCollisionBytes(Task* task, SavedCollisionBytes& saved) {
    CollisionInfo* info = EntriesOf(task);
    if (!saved.held || info == nullptr) return;
    // Checked against the present count too, in case the character has fewer entries than when
    // saved.
    for (uint16_t i = 0; i < saved.count && i < info->entryCount; ++i) info->entries[i].push = saved.push[i];
    // A second restore then does nothing; when the entries were absent the early return keeps held
    // true, so a later try can still succeed.
    saved.held = false;
}

void SetUpCaptureBeam(Task* beam, float width, float length, float widenStep, float narrowStep) {
    EV_SetCaptureBeamParams(beam, width, 0.0f, width, 0.0f, 0.0f, 0);
    EV_SetCaptureBeamParams(beam, 0.0f, length, 0.0f, 0.0f, 0.0f, 0);
    EV_SetCaptureBeamParams(beam, 0.0f, 0.0f, 0.0f, widenStep, 0.0f, 0);
    EV_SetCaptureBeamParams(beam, 0.0f, 0.0f, 0.0f, 0.0f, narrowStep, 0);
    EV_SetCaptureBeamParams(beam, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
}

void LayWay(std::span<ActorPathPoint> points, Vec3 from, Vec3 to, float (*rise)(float t)) {
    const ObjectYaw yaw = ObjectYaw::ZAlong(Heading::FromDirection(to.x - from.x, to.z - from.z));
    // The yaw's upper byte, kept signed: 0x4000 gives 64 and 0xC000 gives -64.
    const auto nose = static_cast<int8_t>((yaw.Units() >> 8) & 0xFF);
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Five points get t = 0, 0.25, 0.5, 0.75 and 1. A lone point takes 1, which avoids
        // dividing by zero.
        const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 1.0f;
        // Only the height goes through rise, so it must give 0 at 0 and 1 at 1 for the ends to
        // meet from and to.
        points[i] = {0, nose, 0, 0, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * rise(t),
                     from.z + (to.z - from.z) * t};
    }
}
