#include "support/kit_event.h"

#include <iterator>

#include "core/bind/program_data.h"
#include "core/task.h"
#include "events/event_api.h"
#include "platform/kv/texture_manager.h"

KitEventWork KitEvent;
// Two centred lines: the kit's letters are wide, and one line of this would
// not fit the 500-texel event window.
const char* const KitEventText = "\x07" "The kit's scene:\n" "walking the path.";

namespace {

// Angles are 16-bit angles divided by 256: the walker faces along +x.
const ActorPathPoint kWalkPoints[] = {
    {0, 64, 0, 0, 0.0f, 0.0f, 0.0f},
    {0, 64, 0, 0, 20.0f, 0.0f, 0.0f},
    {0, 32, 0, 0, 40.0f, 0.0f, 20.0f},
};
const ActorPath kWalkPath = {3, kWalkPoints};
constexpr float kWalkSpeed = 0.01f; // path points per frame: 200 frames to the end

// A scene's first steps: the event camera on, the player's control off.
// Returns the player.
Task* TakeTheScene() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    return EV_GetPlayer(0);
}

} // namespace

void KitEventMain(int32_t mode) {
    switch (mode) {
    case EventMode::Load: KitEvent = {}; break;
    case EventMode::Play: {
        Task* player = TakeTheScene();
        const Vec3 at = player && player->work ? player->work->position : Vec3{0.0f, 0.0f, 0.0f};
        EV_CreateEffect(&KitEvent.actor, at.x, at.y, at.z, 0, 0, 0);
        EV_SetGroundFlags(KitEvent.actor, 0);
        EV_MoveAlongPath(KitEvent.actor, &kWalkPath, kWalkSpeed, kControlPathRelative);
        EV_CameraMoveA(EventCurve::Cosine, 60, at.x - 30.0f, at.y + 25.0f, at.z + 60.0f);
        EV_CameraLookAtTask(EventCurve::Linear, 30, KitEvent.actor, 0.0f, 5.0f, 0.0f, 0);
        EV_PlayVoiceAfter(kKitEventVoice);
        EV_MsgShowTimed(90, KitEventText);
        // The walk outlasts the 1.5-second line.
        EV_WaitPathQueue(KitEvent.actor);
        EV_MsgClose();
        break;
    }
    case EventMode::CleanUp:
        FreeTaskRef(&KitEvent.actor);
        EV_CameraOff();
        EV_EnableControl();
        break;
    default: break;
    }
}

const EventHeader KitEventHeader = {KitEventMain, nullptr};

// ---- the actors scene ----

KitActorsEventWork KitActorsEvent;

namespace {

// Offsets from the player: the pod hovers ahead of him, the water forms
// stand in a row behind it, the robots, the frog and the figures between.
constexpr Vec3 kPodFrom = {0.0f, 30.0f, 60.0f};
constexpr Vec3 kPodTo = {30.0f, 35.0f, 60.0f};
// The robots walk 20 units along +z.
const ActorPathPoint kRobotPoints[] = {
    {0, 0, 0, 0, 0.0f, 0.0f, 0.0f},
    {0, 0, 0, 0, 0.0f, 0.0f, 20.0f},
};
const ActorPath kRobotPath = {2, kRobotPoints};

void FreeKitActors() {
    for (Task*& robot : KitActorsEvent.robots) FreeTaskRef(&robot);
    FreeTaskRef(&KitActorsEvent.pursuer);
    FreeTaskRef(&KitActorsEvent.head);
    if (ShapeFrogTask != nullptr) FreeTask(ShapeFrogTask);
    EV_FreeHoverPod();
    EV_FreeMurko0();
    EV_FreeMurkoBitEmitter();
    EV_FreeMurko1();
    EV_FreeMurko2();
    EV_FreeMurko4();
    EV_FreeGraxolPod();
    EV_FreeGraxolPodB();
}

} // namespace

void KitActorsEventMain(int32_t mode) {
    switch (mode) {
    case EventMode::Load: KitActorsEvent = {}; break;
    case EventMode::Play: {
        Task* player = TakeTheScene();
        const Vec3 at = player && player->work ? player->work->position : Vec3{0.0f, 0.0f, 0.0f};
        auto from = [&](Vec3 d) { return Vec3{at.x + d.x, at.y + d.y, at.z + d.z}; };
        const Vec3 pod = from(kPodFrom);
        EV_CreateHoverPod(pod.x, pod.y, pod.z, 0, 0, 0);
        EV_SetHoverPodJet(HoverPodJet::ThreePuffs);
        EV_CreateMurko0(at.x - 40.0f, at.y, at.z + 100.0f, 0, 0, 0, 30);
        EV_CreateMurko1(at.x - 15.0f, at.y, at.z + 100.0f, 0, 0, 0, 20);
        EV_CreateMurko2(at.x + 10.0f, at.y, at.z + 100.0f, 0, 0, 0, 20);
        EV_CreateMurko4(at.x + 35.0f, at.y, at.z + 100.0f, 0, 0, 0, 20);
        // Bits sprayed between the player and the pod, each living 30 frames.
        EV_CreateMurkoBitEmitter(at.x - 20.0f, at.y + 15.0f, at.z + 40.0f, 1, 30, 0, 0, 0, 0);
        EV_CreateGraxolPod(at.x + 40.0f, at.y + 50.0f, at.z + 40.0f, 0, 0, 0);
        EV_GraxolPodJet2();
        EV_CreateGraxolPodB(at.x - 40.0f, at.y + 40.0f, at.z + 40.0f, 0, 0, 0);
        Task* frog = EV_CreateShapeFrog();
        if (frog != nullptr) frog->work->position = from({-12.0f, 5.0f, 12.0f});
        Task* (*const robots[])() = {EV_CreateQ703Actor, EV_CreateQ704Actor, EV_CreateQ705Actor, EV_CreateQ701Actor};
        for (int i = 0; i < 4; ++i) {
            Task* robot = robots[i]();
            KitActorsEvent.robots[i] = robot;
            if (robot != nullptr) robot->work->position = from({-34.0f + 11.0f * static_cast<float>(i), 5.0f, 30.0f});
        }
        KitActorsEvent.pursuer = EV_CreateRynRobot();
        if (KitActorsEvent.pursuer != nullptr) KitActorsEvent.pursuer->work->position = from({14.0f, 5.0f, 24.0f});
        KitActorsEvent.head = EV_CreateHeadActor();
        if (KitActorsEvent.head != nullptr) KitActorsEvent.head->work->position = from({28.0f, 0.0f, 16.0f});
        EV_SetHeadActorMotion(1, 1.0f);
        EV_CameraMoveA(EventCurve::Cosine, 60, at.x, at.y + 40.0f, at.z - 60.0f);
        EV_CameraLookAtPoint(EventCurve::Linear, 30, at.x, at.y + 20.0f, at.z + 60.0f, 0);
        EV_Wait(60);

        // Everything moves: the pod glides aside with its jets, the water
        // creature's first form rides a wave, the frog puffs up, the robots
        // walk forward and the player turns his head toward the pod.
        const Vec3 podTo = from(kPodTo);
        KitActorsEvent.podAt = podTo;
        EV_MoveHoverPod(podTo.x, podTo.y, podTo.z, 90);
        EV_SetHoverPodJet(HoverPodJet::Flare);
        EV_LookAtPos(player, podTo.x, podTo.y, podTo.z);
        EV_MoveMurko0Wave(at.x - 40.0f, at.y, at.z + 120.0f, 5.0f, 60);
        EV_Murko1State1();
        EV_SetShapeFrogAction(2);
        EV_MoveGraxolPod(at.x + 60.0f, at.y + 50.0f, at.z + 40.0f);
        for (int i = 0; i < 4; ++i) {
            if (Task* robot = KitActorsEvent.robots[i]) EV_MoveAlongPath(robot, &kRobotPath, 0.01f, kControlPathRelative);
        }
        EV_Wait(120);
        EV_LookOff(player);
        FreeKitActors();
        EV_Wait(10);
        break;
    }
    case EventMode::CleanUp:
        FreeKitActors();
        EV_CameraOff();
        EV_EnableControl();
        break;
    default: break;
    }
}

namespace {

// The packs of every kind the scene makes, bound to the models' own lists
// when the scene is put into the table.
const char* const kKitActorsPacks[] = {
    "EV_GRAXMOBLE0", "EV_MURKO0_MANJU", "EV_MURKO1", "MURKO2",       "SHAPE_FROG",   "EV_GRAXOL_BODY",
    "EV_GRAXMOBLE1", "EV_GRAXMOBLE2",   "gxm1jet",   "gxm1jetb",     "EV_Q701_BODY", "EV_Q701_FUN",
    "EV_Q703_BODY",  "EV_Q704_BODY",    "EV_Q705_BODY", "RYN_GRAXROBO", "M_TR_P",      "M_HEAD_1",
};
TexPackTableEntry KitActorsPacks[std::size(kKitActorsPacks) + 1];

} // namespace

const EventHeader KitActorsEventHeader = {KitActorsEventMain, KitActorsPacks};

void InstallKitActorsEvent() {
    for (size_t i = 0; i < std::size(kKitActorsPacks); ++i)
        KitActorsPacks[i] = {kKitActorsPacks[i], ProgramTexlist(kKitActorsPacks[i])};
    KitActorsPacks[std::size(kKitActorsPacks)] = {nullptr, nullptr};
    EventTable[kKitActorsEventNumber] = &KitActorsEventHeader;
}
