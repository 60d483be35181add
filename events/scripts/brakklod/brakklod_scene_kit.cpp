#include "events/scripts/brakklod/brakklod_scene_kit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/player_control.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "player/player_motion.h"
#include "player/player_slots.h"

namespace {
constexpr int32_t kStanding = 82;
TexList* Texlist = nullptr;
const Action* Standing = nullptr;
} // namespace

Task* BrakklodPlayer() { return EV_GetPlayer(0); }
TexList* BrakklodSceneTexlist() { return Texlist; }
const Action* BrakklodStandingAction() { return Standing; }

void BindBrakklodSceneKit() {
    Texlist = ProgramTexlist("BRAKKLOD");
    Standing = AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___BRAKKLOD_ACTIONS", kStanding) : nullptr;
}

const Action* BrakklodLibraryAction(int32_t entry) {
    return AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___BRAKKLOD_ACTIONS", entry) : nullptr;
}

namespace {
ObjectNode* BodyInSlot(int32_t slot) {
    const PlayerWork* pw = PlayerWorks[slot];
    return pw && pw->motion.table && pw->motion.table[0].action ? pw->motion.table[0].action->object : nullptr;
}
} // namespace

void BindGraxolSceneRecords(std::span<SceneMotionRecord> records, int32_t slot) {
    ObjectNode* body = BodyInSlot(slot);
    for (SceneMotionRecord& g : records) g.Bind(body, 30);
}

void BindSlotSceneRecords(std::span<SceneMotionRecord> records, int32_t slot, std::span<const uint32_t> frames) {
    ObjectNode* body = BodyInSlot(slot);
    for (std::size_t k = 0; k < records.size() && k < frames.size(); ++k) records[k].Bind(body, frames[k]);
}

void LayPathEvenly(std::span<const Vec3> fine, std::span<ActorPathPoint> points) {
    if (fine.size() < 2 || points.empty()) return;
    std::vector<float> along(fine.size(), 0.0f);
    for (std::size_t k = 1; k < fine.size(); ++k) {
        const Vec3 a = fine[k - 1], b = fine[k];
        along[k] = along[k - 1] + std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
    }
    const std::size_t last = points.size() - 1;
    std::size_t j = 0;
    for (std::size_t k = 0; k <= last; ++k) {
        const float want = last > 0 ? along.back() * static_cast<float>(k) / static_cast<float>(last) : 0.0f;
        while (j + 2 < fine.size() && along[j + 1] < want) ++j;
        const float span = along[j + 1] - along[j];
        const float f = span > 0.0f ? std::clamp((want - along[j]) / span, 0.0f, 1.0f) : 0.0f;
        const Vec3 a = fine[j], b = fine[j + 1];
        points[k] = {0, 0, 0, 0, a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
    }
}

Vec3 BesideBrakklod(Vec3 offset, Vec3 fallback) {
    const Task* b = BrakklodPlayer();
    const Vec3 at = b && b->work ? b->work->position : fallback;
    return {at.x + offset.x, at.y + offset.y, at.z + offset.z};
}

void WaitBrakklodsWalk(Vec3 to, int32_t frames) {
    Task* b = BrakklodPlayer();
    for (int32_t k = 0; k < frames; ++k) {
        const PlayerControlWork* c = b && b->work ? b->work->control : nullptr;
        if (c == nullptr || c->autoMoveMode == 0) return;
        EV_Wait(1);
    }
    EV_MoveOff(b);
    EV_SetPosition(b, to.x, to.y, to.z);
}

void PlaceBrakklod(Vec3 at, int32_t heading) {
    EV_SetPosition(BrakklodPlayer(), at.x, at.y, at.z);
    EV_SetAngle(BrakklodPlayer(), 0, heading, 0);
}

void PlaceTask(Task* task, Vec3 at, int32_t ax, int32_t ay, int32_t az) {
    EV_SetPosition(task, at.x, at.y, at.z);
    EV_SetAngle(task, ax, ay, az);
}

void CameraShot(uint8_t curve, int32_t frames, Vec3 at, int32_t ax, int32_t ay, int32_t az) {
    EV_CameraMoveA(curve, frames, at.x, at.y, at.z);
    EV_CameraMoveB(curve, frames, ax, ay, az);
}

void OpenSlotsFirst(int32_t slots) {
    if (slots > 0) InitEventSoundSlots(slots);
    EV_StopPlayer(0);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
}

void HandBackControl() {
    EV_CameraOff();
    EV_EnableControl();
}
