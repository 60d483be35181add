#include "events/scripts/stand_in_scenes.h"

#include <iterator>

#include "core/bind/bound_exports.h"
#include "core/bind/program_data.h"
#include "core/bind/slot_binding.h"
#include "core/draw/scene_state.h"
#include "core/task.h"
#include "events/event_api.h"
#include "events/objects/actors/actor_models.h"
#include "events/player_control.h"
#include "events/scripts/event_table.h"
#include "events/objects/effects/effect_models.h"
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

namespace {

// The walker starts along its path from the player's feet.
Vec3 StartTheWalk(Task* player) {
    const Vec3 at = player && player->work ? player->work->position : Vec3{0.0f, 0.0f, 0.0f};
    EV_CreateEffect(&KitEvent.actor, at.x, at.y, at.z, 0, 0, 0);
    EV_SetGroundFlags(KitEvent.actor, 0);
    // An event actor shows only what its motion queue plays: the walker
    // swings along as the figure of the actors scene does.
    if (const HeadActorRow* rows = EventActorModelSlots.headRows) {
        EV_QueueAction(KitEvent.actor, rows[0].body, EventActorModelSlots.headBodyTexlist, 1.0f, kControlMotionLoop, 0);
    }
    EV_MoveAlongPath(KitEvent.actor, &kWalkPath, kWalkSpeed, kControlPathRelative);
    return at;
}

// The voiced line shows while the walker goes on; the walk outlasts the
// 1.5-second line.
void SayTheLineUntilTheWalkEnds() {
    EV_PlayVoiceAfter(kKitEventVoice);
    EV_MsgShowTimed(90, KitEventText);
    EV_WaitPathQueue(KitEvent.actor);
    EV_MsgClose();
}

} // namespace

void KitEventMain(int32_t mode) {
    switch (mode) {
    case EventMode::Load: KitEvent = {}; break;
    case EventMode::Play: {
        const Vec3 at = StartTheWalk(TakeTheScene());
        EV_CameraMoveA(EventCurve::Cosine, 60, at.x - 30.0f, at.y + 25.0f, at.z + 60.0f);
        EV_CameraLookAtTask(EventCurve::Linear, 30, KitEvent.actor, 0.0f, 5.0f, 0.0f, 0);
        SayTheLineUntilTheWalkEnds();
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
        // The scene faces the player along +x, whichever way the field's
        // entrance turned him: the pod starts at his side.
        if (player != nullptr) EV_SetAngle(player, 0, 0, 0);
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
    "EV_Q703_BODY",  "EV_Q704_BODY",    "EV_Q705_BODY", "RYN_GRAXROBO", "M_VT_P",      "M_HEAD_1",
};
TexPackTableEntry KitActorsPacks[std::size(kKitActorsPacks) + 1];

} // namespace

const EventHeader KitActorsEventHeader = {KitActorsEventMain, KitActorsPacks};

void InstallKitActorsEvent() {
    for (size_t i = 0; i < std::size(kKitActorsPacks); ++i)
        KitActorsPacks[i] = {kKitActorsPacks[i], ProgramTexlist(kKitActorsPacks[i])};
    KitActorsPacks[std::size(kKitActorsPacks)] = {nullptr, nullptr};
    FillEventTable();
}

// ---- the effects scene ----

static KitEffectsEventWork KitEffectsEvent;

namespace {

// The ring's seven gems are model slots 1-7; slot 0 rides a mover.
constexpr int32_t kCarriedSlot = 0;
constexpr int kRingGems = 7;
constexpr int16_t kPointSprite = 10;
constexpr float kGemSize = 2.0f;

Task* RingGem(int k) { return EV_GetModelSlot(1 + k); }

void FreeKitEffects() {
    KitEffectsEventWork& w = KitEffectsEvent;
    EV_ClearMoveObjAll();
    EV_FreeGemRing();
    for (int32_t slot = 0; slot <= kRingGems; ++slot) EV_DeleteModelSlot(slot);
    EV_DeleteSpriteSlot(kPointSprite);
    for (Task** t : {&w.point, &w.bolt, &w.beam, &w.spotlight, &w.missile, &w.spawner, &w.fade}) FreeTaskRef(t);
    EV_FreeScanlineFx();
    EV_FreeWhiteFlash();
    EV_FreeScreenNoise();
    EV_FreeSplashEmitter();
    EV_FreeWaveEmitter(0);
    EV_FreeCameraParticles();
    for (Task** t : {&w.person, &w.hand, &w.bar}) FreeTaskRef(t);
    PastPersonHeadTurn = {0, 0};
    EV_FreeGlints();
    EV_FreeSpinFxSource();
    EV_FreeStageObjTask();
    EV_FreeEventLight();
    EV_FreeRushvaneModel();
    EV_FreeFactoryScenery();
    EV_FreeFrog();
}

// A bar across the top of the screen, in the scripts' 640 x 480 space, its
// corners in strip order.
constexpr float kBarPoints[] = {0.0f, 20.0f, 640.0f, 20.0f, 0.0f, 60.0f, 640.0f, 60.0f};
constexpr uint32_t kBarColour = 0xFF2040C0;
constexpr int32_t kPastFace = 1;
constexpr int32_t kHeadTurn = 0x2000;
constexpr int kSparkEvery = 3;

// Sparks thrown up from a point, one every few frames, while the scene waits.
void WaitThrowingSparks(int32_t frames, const Vec3& at) {
    for (int32_t i = 0; i < frames; ++i) {
        if (i % kSparkEvery == 0) {
            const Vec3 velocity = {0.3f * static_cast<float>(i % 7 - 3), 0.8f, 0.3f * static_cast<float>(i % 5 - 2)};
            EV_SpawnSparkParticle(&at, &velocity, 0.2f, 1.0f);
        }
        EV_Wait(1);
    }
}

} // namespace

void KitEffectsEventMain(int32_t mode) {
    KitEffectsEventWork& w = KitEffectsEvent;
    switch (mode) {
    case EventMode::Load: w = {}; break;
    case EventMode::Play: {
        Task* player = TakeTheScene();
        const Vec3 at = player && player->work ? player->work->position : Vec3{0.0f, 0.0f, 0.0f};
        auto from = [&](float x, float y, float z) { return Vec3{at.x + x, at.y + y, at.z + z}; };
        const EventEffectModels& m = EffectModelSlots;
        EV_CameraMoveA(EventCurve::Cosine, 40, at.x, at.y + 35.0f, at.z - 70.0f);
        EV_CameraLookAtPoint(EventCurve::Linear, 30, at.x, at.y + 20.0f, at.z + 60.0f, 0);
        w.fade = EV_CreateScreenFade(-0.05f, 1.0f, 0.0f, 0.0f, 0.0f);
        EV_CreateScanlineFx(0x60, 0x00, 0x40, 0x00, 3);

        // A model carried across on a mover, a glowing point kept on the
        // player's body point, and the gem ring circling ahead of him.
        const Vec3 carryFrom = from(-40.0f, 15.0f, 50.0f), carryTo = from(40.0f, 15.0f, 50.0f);
        EV_CreateModelSlot(carryFrom.x, carryFrom.y, carryFrom.z, 0, 0, 0, 4.0f, 4.0f, 4.0f, m.gatherPiece,
                           m.gatherTexlist, kCarriedSlot);
        EV_SetMoveObj(EV_GetModelSlot(kCarriedSlot), carryFrom.x, carryFrom.y, carryFrom.z, carryTo.x, carryTo.y,
                      carryTo.z, 200);
        w.point = EV_CreatePointTask(at.x, at.y, at.z);
        EV_SetMoveObjOnPlayer(w.point, 0, 0.0f, 12.0f, 0.0f, 400);
        EV_CreateSpriteOnTask(w.point, kPointSprite, 0.0f, 0.0f, 0.0f, m.cloudTexlist);
        EV_SetSpriteSlotSize(kPointSprite, 3.0f, 3.0f);
        const Vec3 ring = from(0.0f, 25.0f, 40.0f);
        for (int k = 0; k < kRingGems; ++k)
            EV_CreateModelSlotB(ring.x, ring.y, ring.z, 0, 0, 0, 1.5f, 1.5f, 1.5f, m.gatherPiece, m.gatherTexlist, 1 + k);
        EV_CreateGemRing(ring.x, ring.y, ring.z, 18.0f, 0x200, RingGem(0), RingGem(1), RingGem(2), RingGem(3),
                         RingGem(4), RingGem(5), RingGem(6));
        for (int32_t i = 1; i <= kRingGems; ++i) EV_AttachGemRingSprite(i, m.cloudTexlist, kGemSize, 1.0f, 1.0f, 0.9f, 0.4f);
        EV_Wait(40);

        // A white flash over television noise.
        EV_CreateScreenNoiseB();
        EV_SetScreenNoise(50, 0xFF);
        EV_StartWhiteFlashHold(5, 10, 40);
        EV_Wait(50);
        EV_FreeScreenNoise();
        EV_FreeScanlineFx();

        // The bolt, the splash and its waves, the beam under the spotlight.
        const Vec3 bolt = from(-25.0f, 40.0f, 60.0f), splash = from(35.0f, 0.0f, 70.0f), beam = from(0.0f, 0.0f, 80.0f);
        w.bolt = EV_CreateLightningBolt(bolt.x, bolt.y, bolt.z, 100, 0.5f, 3.0f);
        EV_SetTaskMode(w.bolt, BoltMode::Running);
        EV_CreateSplashEmitter(splash.x, splash.y, splash.z, 1.0f, 2.0f);
        EV_CreateWaveEmitter(splash.x, splash.y, splash.z, 0.5f, 2.0f, 20, 100, 0);
        w.beam = EV_CreateCaptureBeam(beam.x, beam.y, beam.z, 0, 0, 0);
        EV_SetCaptureBeamParams(w.beam, 1.0f, 50.0f, 1.0f, 0.01f, -1.0f, 0);
        EV_SetCaptureBeamMode(w.beam, CaptureBeamMode::Widen);
        w.spotlight = EV_CreateSpotlight(beam.x + 30.0f, beam.y + 60.0f, beam.z);
        EV_Wait(30);
        EV_SetSpotlight(w.spotlight, beam.x, beam.y, beam.z);
        EV_Wait(60);

        // The ring flies apart under the clouds, the missile hangs above,
        // and wreckage rains down round the ring.
        EV_ScatterGemRing(0.5f);
        EV_CreateCameraParticles(10.0f, 60);
        w.missile = EV_CreateMissile();
        if (w.missile != nullptr) {
            w.missile->work->position = from(-50.0f, 75.0f, 110.0f);
            EV_SetTaskScale(w.missile, 0.12f);
        }
        w.spawner = EV_CreateRandomSpawner(ring.x, ring.y + 30.0f, ring.z, 0.6f, 2.0f, 25.0f, 4);
        WaitThrowingSparks(90, from(0.0f, 5.0f, 40.0f));
        FreeTaskRef(&w.spawner);
        EV_FreeCameraParticles();
        EV_DeleteSpriteSlot(kPointSprite); // the camera comes up behind the player's glow

        // Under a clear sky behind the player, away from the wreckage: a
        // person of the past with his head turned, the hand closing beside
        // him, glints and spinning bursts between them and a tinted bar
        // across the screen.
        const Vec3 person = from(-10.0f, 10.0f, -35.0f);
        EV_CreateObjectFunc(&w.person, EV_CreatePastPerson, person.x, person.y, person.z, 0, 0, 0);
        EV_SetGroundFlags(w.person, kControlSnapToGround);
        PastPersonHeadTurn = {kHeadTurn, 0};
        const Vec3 hand = from(10.0f, 25.0f, -35.0f), sparkle = from(0.0f, 5.0f, -45.0f);
        w.hand = EV_CreateGrabHand(hand.x, hand.y, hand.z, 0, 0, 0);
        EV_SetTaskModeIfIdle(w.hand, GrabHandMode::Close);
        EV_CreateGlints(sparkle.x, sparkle.y, sparkle.z, 8);
        EV_CreateSpinFxSource(sparkle.x, sparkle.y, sparkle.z);
        EV_SetSpinFxSourceMode(1);
        w.bar = EV_CreateScreenPolygon(kBarColour, kBarPoints, 4);
        EV_FadeScreenPolygon(w.bar, 0xFF, 1);
        EV_CameraMoveA(EventCurve::Cosine, 20, at.x, at.y + 18.0f, at.z + 5.0f);
        EV_CameraLookAtPoint(EventCurve::Linear, 20, at.x, at.y + 8.0f, at.z - 40.0f, 0);
        EV_Wait(1); // the person's first run puts on its rest face
        EV_SetPastPersonTexture(w.person, kPastFace);
        WaitThrowingSparks(59, sparkle);

        // Where they stand in the world: the city's scenery and the factory
        // about the origin, the big frog beyond; the gathering's glow on the
        // player under the scene's light.
        EV_CreateStageObjTask(12);
        EV_CreateEventLight();
        EV_CreateRushvaneModel();
        EV_CreateFactoryScenery();
        EV_CreateFrog();
        EV_CameraMoveA(EventCurve::Linear, 1, 0.0f, 120.0f, -150.0f);
        EV_CameraLookAtPoint(EventCurve::Linear, 1, 0.0f, 20.0f, 100.0f, 0);
        EV_Wait(40);
        EV_CameraMoveA(EventCurve::Linear, 1, 0.0f, 200.0f, -200.0f);
        EV_CameraLookAtPoint(EventCurve::Linear, 1, 0.0f, 140.0f, -430.0f, 0);
        EV_Wait(40);
        FreeKitEffects();
        EV_Wait(10);
        break;
    }
    case EventMode::CleanUp:
        FreeKitEffects();
        EV_CameraOff();
        EV_EnableControl();
        break;
    default: break;
    }
}

namespace {

// The packs and named lists of the kinds the scene draws.
const char* const kKitEffectsPacks[] = {"CAPTUREBEAM", "EV_SPOTLIGHT", "GRAX_MISSILE",      "F_GRAX_ZANGAI",
                                        "EV_SKCLOUD",  "MGHAND",       "LAST1A_RUSHVANE_A", "PVMQ701FACTORY",
                                        "FROG"};
TexPackTableEntry KitEffectsPacks[std::size(kKitEffectsPacks) + 4];

} // namespace

const EventHeader KitEffectsEventHeader = {KitEffectsEventMain, KitEffectsPacks};

void InstallKitEffectsEvent() {
    size_t n = 0;
    for (const char* pack : kKitEffectsPacks) KitEffectsPacks[n++] = {pack, ProgramTexlist(pack)};
    KitEffectsPacks[n++] = {nullptr, ProgramNamedTexlist("620000")};
    KitEffectsPacks[n++] = {"WAVE7_WA", ProgramTexlist("WAVE7_WA")};
    // The past people's list, from the library, loads from its own texture names.
    if (AreDataModulesLoaded())
        KitEffectsPacks[n++] = {nullptr, BoundExport<TexList>(DataModule::Div03, "___DIV03_TEXLISTS", 3)};
    KitEffectsPacks[n] = {nullptr, nullptr};
    FillEventTable();
}

void InstallStandInScenes() {
    InstallKitActorsEvent();
    InstallKitEffectsEvent();
}

void RegisterStandInSceneBinding() {
    RegisterSlotBinder(SlotSource::StandIn, InstallStandInScenes);
    RegisterSceneModuleBinding();
}
