// Ryn floats away on the balloon.
#include "events/scripts/ryn/ev0066.h"

#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "objects/common/common_object_models.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays the balloon ascent and tears it down. Ev0066Main runs Rise in play mode and CleanUp in
// clean-up mode; Rise is one timed script whose EV_Wait calls pace motion, camera, light and
// sound. Both reach Ryn through player slot 0 and share the light reference in Ev0066. The control
// and camera that Rise takes over are given back in CleanUp, not at the end of Rise.
Ev0066Work Ev0066;

namespace {

using namespace ryn_scene;

constexpr int32_t kBalloonSlot = 0, kHangs = 66, kMusic = 95, kGlow = 760, kGlowFrames = 1800;
constexpr float kRiseSpeed = 0.0012f;
constexpr uint8_t kPathFromHere = 2;
constexpr ActorPathPoint kRisePoints[2] = {{0, 0, 0, 0, 0.0f, 0.0f, 0.0f}, {0, 0, 0, 0, 0.0f, 615.0f, 0.0f}};

TexPackTableEntry Packs[1];

Task* Ryn() { return EV_GetPlayer(0); }
// Adds the offset to her position at the moment of the call, so a point worked out earlier does
// not follow her up. With no task or work it falls back on the scene's start: RynPlus(0, 200, 0)
// then gives y 745.
Vec3 RynPlus(float x, float y, float z) {
    Task* r = Ryn();
    const Vec3 p = r && r->work ? r->work->position : Vec3{7.0f, 545.0f, -3613.0f};
    return {p.x + x, p.y + y, p.z + z};
}
void LightFromTo(Vec3 a, Vec3 b, int32_t frames) { EV_SetMoveObj(Ev0066.light, a.x, a.y, a.z, b.x, b.y, b.z, frames); }

void Rise() {
    InitEventSoundSlots(1);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    EV_CreateModelSlotB(0.0f, 0.0f, 0.0f, 0, 0, 0, 0.5f, 0.5f, 0.5f, BalloonModel, StageObjectTexlists[0], kBalloonSlot);
    Place(Ryn(), {7.0f, 545.0f, -3613.0f}, 0x38A6);
    EV_Wait(1);
    EV_ClearMotionQueue(Ryn());
    EV_SetGroundFlags(Ryn(), 0);
    EV_QueueAction(Ryn(), RynLibraryAction(kHangs), RynTexlist(), 0.5f, kControlMotionLoop, 8);
    // The 380 frames outlast the 318 frames of EV_Wait that follow, so the balloon's move is still
    // running when it is cleared below.
    EV_SetMoveObjOnPlayer(EV_GetModelSlot(kBalloonSlot), 0, -0.5f, -1.0f, -0.5f, 380);
    EV_ClearPathQueue(Ryn());
    EV_MoveAlongPath(Ryn(), &Ev0066Rise, kRiseSpeed, kPathFromHere);
    EV_Wait(1);
    SetMusic(kMusic);
    EV_CameraFollowOff();
    EV_CameraLookOff();
    EV_CameraLookAtTask(EventCurve::Cosine, 0, Ryn(), 5.0f, 5.0f, 0.0f, 0);
    EV_CameraOrbitTask(EventCurve::Linear, 1, Ryn(), 12.0f, 0, 0xB8E4, 0, 7.0f, 0, 0xB8E4, 0, 7.0f);
    EV_Wait(80);
    EV_CameraLookAtTask(EventCurve::Cosine, 0, Ryn(), 0.0f, 3.0f, 0.0f, 0);
    EV_CameraOrbitTask(EventCurve::Linear, 350, Ryn(), 0.0f, -9101, 0, 0, 70.0f, 1820, -41869, 0, 30.0f);
    const Vec3 high = RynPlus(-5.16f, 200.0f, 0.32f);
    Ev0066.light = EV_CreatePointTask(high.x, high.y, high.z);
    EV_SetGroundFlags(Ev0066.light, 0);
    EV_Wait(50);
    StartEventSound(0, kGlow, kGlowFrames);
    LightFromTo(RynPlus(-30.16f, 200.0f, -30.32f), RynPlus(-5.16f, 80.0f, 0.32f), 100);
    EV_Wait(95);
    LightFromTo(RynPlus(-5.16f, 5.0f, 0.32f), RynPlus(-5.16f, 180.0f, 0.32f), 230);
    EV_Wait(1);
    EV_PlayVoiceAfter(916);
    EV_Wait(1);
    Face(Ryn(), "I");
    EV_CameraLookAtTask(EventCurve::Cosine, 0, Ryn(), 0.0f, 6.0f, 0.0f, 0);
    EV_CameraOrbitTask(EventCurve::Linear, 200, Ryn(), 0.0f, -9101, 0, 0, 10.0f, -18203, 0, 0, 10.0f);
    EV_StartWhiteFlashHold(60, 30, 0);
    // Waits out the 60 and 30 given to the flash before the light and balloon are removed, so they
    // go behind the white.
    EV_Wait(90);
    EV_ClearMoveObjAll();
    EV_ClearPathQueue(Ryn());
    FreeTaskRef(Ev0066.light);
    EV_DeleteModelSlot(kBalloonSlot);
}

void CleanUp() {
    FreeEventSoundSlots();
    EV_ClearPathQueue(Ryn());
    EV_CameraFollowOff();
    EV_CameraLookOff();
    EV_ClearMoveObjAll();
    // Rise frees these too when it runs to its end; repeated here for a scene cut short.
    FreeTaskRef(Ev0066.light);
    EV_DeleteModelSlot(kBalloonSlot);
    EV_StopPlayer(0);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

const ActorPath Ev0066Rise = {2, kRisePoints};

void Ev0066Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0066);
        Rise();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0066Header = {Ev0066Main, Packs};

// The empty pair ends the list at once: the scene brings no packs.
void BindEv0066() { Packs[0] = {nullptr, nullptr}; }
