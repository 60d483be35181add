/*
 * Gives the Brakklod scenes short calls for his motions, face, placing, camera and sound, so that
 * a script reads as a list of steps. BindBrakklodSceneKit has to run first, because the motion
 * calls pass on the texture list it looks up. Scenes open with OpenSlotsFirst and give the game
 * back through LeaveHimWhereHeCameTo or HandBackControl. The functions that wait hold up the
 * calling script for that many frames.
 */
#include "events/scripts/brakklod/brakklod_scene_kit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/actors/murko_forms.h"
#include "events/objects/effects/event_props.h"
#include "events/player_control.h"
#include "events/event_tables.h"
#include "events/scripts/event_frame.h"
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
    // Stays null while the data modules are not loaded, so users of BrakklodStandingAction have to
    // allow for that.
    Standing = AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___BRAKKLOD_ACTIONS", kStanding) : nullptr;
}

void BindBrakklodScenePacks(std::span<TexPackTableEntry> packs, std::initializer_list<const char*> names) {
    BindBrakklodSceneKit();
    if (packs.empty()) return;
    std::size_t n = 0;
    for (const char* name : names) {
        // Keeps the last slot for the null entry that ends the table: 4 slots take at most 3
        // names, and further names are dropped.
        if (n + 1 >= packs.size()) break;
        packs[n++] = {name, ProgramTexlist(name)};
    }
    packs[n] = {nullptr, nullptr};
}

const Action* BrakklodLibraryAction(int32_t entry) {
    return AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___BRAKKLOD_ACTIONS", entry) : nullptr;
}

void BrakklodPlaysMotion(int32_t n, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(BrakklodPlayer(), BrakklodEvMotion(n), Texlist, speed, mode, blend);
}

void BrakklodDoesAction(int32_t entry, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(BrakklodPlayer(), BrakklodLibraryAction(entry), Texlist, speed, mode, blend);
}

// Null letters just clear the running face.
void BrakklodNewFace(const char* letters) {
    EV_ClearFaceAnim(BrakklodPlayer());
    if (letters) EV_SetFaceAnim(BrakklodPlayer(), letters);
}

namespace {
// Gives null when the slot has no player, no motion table or no action in its first entry. The
// slot number itself is not checked.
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
    // Stops at the shorter of the two spans; records without a frame count stay unbound.
    for (std::size_t k = 0; k < records.size() && k < frames.size(); ++k) records[k].Bind(body, frames[k]);
}

// Spaces the points evenly by distance along the fine line. FollowControlPath advances by point
// index, so even spacing gives a steady walking speed.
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
        // For fine points at x = 0, 1 and 4 and three path points, the wanted distances are 0, 2
        // and 4. The middle one lies a third into the second segment: 1 + 3 / 3 = 2.
        const float want = last > 0 ? along.back() * static_cast<float>(k) / static_cast<float>(last) : 0.0f;
        while (j + 2 < fine.size() && along[j + 1] < want) ++j;
        const float span = along[j + 1] - along[j];
        // Repeated points make a segment of length 0, which would otherwise divide by zero.
        const float f = span > 0.0f ? std::clamp((want - along[j]) / span, 0.0f, 1.0f) : 0.0f;
        const Vec3 a = fine[j], b = fine[j + 1];
        points[k] = {0, 0, 0, 0, a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
    }
}

// The offset follows the world axes, not his heading, and is added to the fallback as well.
Vec3 BesideBrakklod(Vec3 offset, Vec3 fallback) {
    const Task* b = BrakklodPlayer();
    const Vec3 at = b && b->work ? b->work->position : fallback;
    return {at.x + offset.x, at.y + offset.y, at.z + offset.z};
}

void WaitBrakklodsWalk(Vec3 to, int32_t frames) {
    Task* b = BrakklodPlayer();
    for (int32_t k = 0; k < frames; ++k) {
        // The record is fetched anew after each wait, since it can change or vanish while the
        // script sleeps. No record counts as arrived.
        const PlayerControlWork* c = b && b->work ? b->work->control : nullptr;
        if (c == nullptr || c->autoMoveMode == 0) return;
        EV_Wait(1);
    }
    // Reached only when time runs out: the walk is switched off and he is put at its goal, so the
    // scene goes on from a known place.
    EV_MoveOff(b);
    EV_SetPosition(b, to.x, to.y, to.z);
}

void PlaceBrakklod(Vec3 at, int32_t heading) {
    EV_SetPosition(BrakklodPlayer(), at.x, at.y, at.z);
    EV_SetAngle(BrakklodPlayer(), 0, heading, 0);
}

void TurnBrakklodToward(Vec3 target) {
    const Task* b = BrakklodPlayer();
    if (b == nullptr || b->work == nullptr) return;
    const Vec3 at = b->work->position;
    // Only x and z count; a target above or below him does not tilt him.
    EV_SetAngle(BrakklodPlayer(), 0, Heading::FromDirection(target.x - at.x, target.z - at.z).Units(), 0);
}

void PlaceTask(Task* task, Vec3 at, int32_t ax, int32_t ay, int32_t az) {
    EV_SetPosition(task, at.x, at.y, at.z);
    EV_SetAngle(task, ax, ay, az);
}

// Starts both moves with the same curve and length and returns at once; the caller waits for the
// shot itself.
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

// Control comes back last, after he stands in place and the scene's task is released.
void LeaveHimWhereHeCameTo(EventTaskRef& white, Vec3 at, int32_t heading) {
    FreeEventSoundSlots();
    EV_StopPlayer(0);
    PlaceBrakklod(at, heading);
    FreeTaskRef(white);
    HandBackControl();
}

void EmitBits(Vec3 at, int32_t perFrame, int32_t size, float speed, float spread, uint32_t bright, uint32_t dim) {
    // Speed and spread go through integer parameters as raw float bits; a plain cast would turn
    // 0.4 into 0.
    EV_CreateMurkoBitEmitter(at.x, at.y, at.z, perFrame, size, std::bit_cast<int32_t>(speed),
                             std::bit_cast<int32_t>(spread), static_cast<int32_t>(bright), static_cast<int32_t>(dim));
}

void SetsThePiecesAtTheAltar(int32_t pieces) {
    constexpr auto Lin = EventCurve::Linear;
    constexpr uint32_t kGlowBright = 0xFF50DC50u, kGlowDim = 0x00325A32u;
    constexpr int32_t kChime = 1334, kBurst = 1335, kLongSound = 1800;
    EV_CreateStageObjTask(pieces);
    EV_Wait(15);
    EmitBits({-2.87f, -151.00f, 2197.90f}, 1, 10, 0.4f, 1.2f, kGlowBright, kGlowDim);
    EV_Wait(45);
    PlayEventSoundOneShot(kBurst, 128, 0, 0);
    EV_Wait(20);
    BrakklodPlaysMotion(11, 1.0f, 0, 16);
    // Queued behind motion 11, so it takes over when that ends and loops until something else is
    // queued.
    BrakklodPlaysMotion(12, 1.0f, kControlMotionLoop, 0);
    EV_Wait(25);
    // Ends the emitter 90 frames after EmitBits started it: 45 + 20 + 25.
    EV_FreeMurkoBitEmitter();
    EV_Wait(20);

    StartEventSound(2, kChime, kLongSound);
    SetEventSoundParamA(2, -10, 1);
    EV_Wait(1);
    SetEventSoundParamA(2, 90, 220);
    CameraShot(Lin, 40, {-34.60f, -147.60f, 2162.50f}, 0x084F, 0xAA7A, 0);
    EV_Wait(40);
    // Begins when the 40-frame shot is done. Its own 60 frames are not waited for, so the caller
    // resumes while the camera still moves.
    CameraShot(Lin, 60, {-55.57f, -155.60f, 2156.50f}, 0x284F, 0xB17A, 0x0E00);
}
