// The gems return to Zibex.
#include "events/scripts/final/ev00FF.h"

#include <cstddef>

#include "characters/brakklod/brakklod.h"
#include "characters/gub/gub.h"
#include "characters/ryn/ryn.h"
#include "characters/torvy/torvy.h"
#include "core/bind/program_data.h"
#include "core/flow/sound_sets.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_camera.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/event_trace.h"
#include "events/objects/actors/boss_pose_calls.h"
#include "events/objects/actors/joined_actors.h"
#include "events/objects/actors/murko_forms.h"
#include "events/objects/actors/ryn_scene_figures.h"
#include "events/objects/effects/movers.h"
#include "events/objects/effects/screen_effects.h"
#include "events/objects/effects/small_props.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "events/scripts/final/final_scene_kit.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/zibex_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/music_player.h"
#include "player/player_requests.h"

// Plays one cutscene as a straight run of timed beats, in which each beat function places actors,
// queues motions, cuts the camera, starts voices and then waits. Actors are reached through player
// slots and through the references in Ev00FF, which outlive the beat that filled them, so a later
// beat or CleanUp can free them. Ev00FFMain clears Ev00FF and runs the beats in order, as they
// count on the places, looping motions and sounds left by the beats before. CleanUp is a separate
// mode that has to cope with wherever the play stopped. BindEv00FF fills Packs in the order the
// list functions index it.
Ev00FFWork Ev00FF;

// Say takes an index into this table and a voice number as separate arguments, so a line added or
// moved here means changing the calls that name it.
constexpr EventMessageTable<10> Ev00FFLines = EnglishInEverySlot<10>({
    "\x07" "Zibex!",                                              // 0 Ryn, voice 1491
    "\x07" "Ryn!",                                                // 1 Zibex, voice 1492
    "\x07" "Here. You'll need this.",                             // 2 Ryn, voice 1493
    "\x07" "Sorry we're late!",                                   // 3 Torvy, voice 1494
    "\x07" "The creature only used the gems' dark side.",         // 4 Torvy, voice 1495
    "\x07" "You can bring out their true power, Zibex!",          // 5 Torvy, voice 1496
    "\x07" "Hmph. For once he's right.",                          // 6 Brakklod, voice 1497
    "\x07" "It isn't only anger that can wake the gems...",       // 7 Ryn, voice 1502
    "\x07" "what we feel for each other can do it too!",          // 8 Torvy, voice 1503
    "\x07" "Together our hearts make a great power!",             // 9 Zibex, voice 1504
});
static_assert(Ev00FFLines.AllCentred());

namespace {

// The slots in use are 0 to 3, one for each sound below. kSoundFrames outlasts the uses here: the
// longest, kGather, is stopped after 526 frames of waits, so the stops in the script end the
// sounds.
constexpr int32_t kSoundSet = 121, kSoundSlots = 4, kMusic = 86, kSoundFrames = 1800;
constexpr int32_t kGather = 1344, kRush = 1340, kRise = 1341, kFlash = 1342;
constexpr int32_t kRynWalks = 45, kRynStands = 69, kZibexStands = 1, kTorvyStands = 79, kBrakklodStands = 82;
constexpr float kGround = 150.0f;
// Angles count 65536 to a full turn: 35 degrees is 35 * 65536 / 360 = 6371.6, rounded to 6372.
constexpr int32_t kLens35 = 6372, kLens40 = 7282, kLens50 = 9102, kLens80 = 14564;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr uint8_t Lin = EventCurve::Linear, Ease = EventCurve::Cosine;
constexpr Vec3 kZibexAt = {kEv00FFTopX, kGround, kEv00FFTopZ};
constexpr Vec3 kBossAway = {270.0f, 0.0f, -8500.0f};

// Seven packs and a closing empty entry, written by BindEv00FF.
TexPackTableEntry Packs[8];
// The friends' motions of the scene on their bodies, bound once each is made.
SceneMotionRecord GemReturnZibexMotionA, GemReturnZibexMotionB, GemReturnZibexMotionC;
SceneMotionRecord GemReturnRynMotionA, GemReturnRynMotionB;
SceneMotionRecord GemReturnGubMotion, GemReturnTorvyMotion, GemReturnBrakklodMotion;

Task* Zibex() { return ZibexInScene(); }
Task* Ryn() { return EV_GetPlayer(kEv00FFRynSlot); }
Task* Torvy() { return EV_GetPlayer(kEv00FFTorvySlot); }
Task* Brakklod() { return EV_GetPlayer(kEv00FFBrakklodSlot); }
Task* Gub() { return EV_GetPlayer(kEv00FFGubSlot); }
// The indices here and in the direct uses of Packs[2] (Torvy) and Packs[3] (Brakklod) follow the
// order of names in BindEv00FF; reordering those names would dress the actors in each other's
// textures.
TexList* BlackGemList() { return Packs[1].list; }
TexList* BirdList() { return Packs[4].list; }
TexList* GubList() { return Packs[5].list; }
TexList* RynList() { return Packs[6].list; }
// Ryn's pink bird flying at her shoulder.
const Action* BirdPinkA() { return RynSceneFigureSlots.birdFollows; }

void Plays(Task* t, const Action* action, TexList* list, float speed, uint8_t mode, uint8_t blend = 0) {
    EV_QueueAction(t, action, list, speed, mode, blend);
}
void Plays(Task* t, const SceneMotionRecord& r, TexList* list, float speed, uint8_t mode, uint8_t blend = 0) {
    EV_QueueAction(t, r.get(), list, speed, mode, blend);
}
// An absent actor counts as standing at Zibex's mark, so shots and offsets worked out from it
// still land in the scene.
Vec3 At(Task* t) { return t && t->work ? t->work->position : kZibexAt; }
void Place(Task* t, Vec3 p, int32_t heading) {
    EV_SetPosition(t, p.x, p.y, p.z);
    EV_SetAngle(t, 0, heading, 0);
}
void Lens(uint8_t curve, int32_t angle) { EV_CameraPerspective(curve, 1, angle); }
// Returns at once, with the text left up: the caller does the waiting, and the text stays until
// another line replaces it or EV_MsgClose is called.
void Say(int32_t voice, int32_t line) {
    EV_PlayVoiceAfter(voice);
    EV_MsgShow(Ev00FFLines.Line(static_cast<std::size_t>(line)));
}
// Holds the script until the voice is over, so its length depends on the recording. The text is
// still up on return, so the last speaker of an exchange has to be followed by EV_MsgClose.
void FaceSay(Task* who, const char* face, int32_t voice, int32_t line) {
    NewFace(who, face);
    EV_Wait(5);
    Say(voice, line);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(who);
}
void GemIdles(Task* gem) { Plays(gem, BlackGemIdleAction, BlackGemList(), 1.0f, kLoop); }

// BodyInSlot reads each body from the motion table of the character in that slot and gives null
// without one, so this runs after the friends are created and a frame has passed.
void BindFriendsMotions() {
    ObjectNode* zibex = BodyInSlot(0);
    for (SceneMotionRecord* m : {&GemReturnZibexMotionA, &GemReturnZibexMotionB, &GemReturnZibexMotionC})
        m->Bind(zibex, 30);
    GemReturnRynMotionA.Bind(BodyInSlot(kEv00FFRynSlot), 31);
    GemReturnRynMotionB.Bind(BodyInSlot(kEv00FFRynSlot), 31);
    GemReturnGubMotion.Bind(BodyInSlot(kEv00FFGubSlot), 30);
    GemReturnTorvyMotion.Bind(BodyInSlot(kEv00FFTorvySlot), 30);
    GemReturnBrakklodMotion.Bind(BodyInSlot(kEv00FFBrakklodSlot), 30);
}

// Beats 1 to 3: the city, the creature held far off, the friends, the bird
// and the gems.
void TheFriendsGather() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(1);
    EV_StopPlayer(0);
    InitEventSoundSlots(kSoundSlots);
    LoadSoundBank(kSoundSet);
    EV_CreateRushvaneModel();
    BindFinalStoryProps();
    Place(Zibex(), kZibexAt, 0x2000);
    EV_CreateBossPoseA(kBossAway.x, kBossAway.y, kBossAway.z, 0, 0xA000, 0, 910);
    EV_CreatePlayer(kEv00FFRynSlot, RynMain, 736.23f, 150.0f, -391.75f, 0, 0x3000, 0);
    EV_CreatePlayer(kEv00FFTorvySlot, TorvyMain, 867.89f, 150.0f, -404.22f, 0, 0x9000, 0);
    EV_CreatePlayer(kEv00FFBrakklodSlot, BrakklodMain, 901.04f, 150.0f, -418.0f, 0, 0x8B00, 0);
    EV_CreatePlayer(kEv00FFGubSlot, GubMain, 705.68f, 150.0f, -372.72f, 0, 0x4000, 0);
    Ev00FF.bird = EV_CreateJoinedActorB();
    TraceSceneMade(Ev00FF.bird, SceneMade::Named, nullptr, "bird");
    Place(Ev00FF.bird, {746.23f, 150.0f, -391.72f}, 0x3000);
    for (EventTaskRef& gem : Ev00FF.gems) EV_CreateActorRef(gem.Into(), 0.0f, 0.0f, 0.0f, 0, 0, 0);
    EV_CreateActorRef(Ev00FF.montageGem.Into(), 0.0f, 0.0f, 0.0f, 0, 0, 0);
    // Gives the new actors a frame to run before their bodies are looked up and their places,
    // queues and floors are set.
    EV_Wait(1);
    BindFriendsMotions();
    Place(Gub(), {705.68f, 150.0f, -372.72f}, 0x4000);
    EV_SetPosition(Torvy(), 756.09f, 160.0f, -394.66f);
    EV_SetPosition(Brakklod(), 687.97f, 160.0f, -537.43f);
    Place(Ryn(), {736.23f, 150.0f, -391.75f}, 0x3000);
    // Queued motions follow one another, so whatever the actors started with is dropped first to
    // let the scene's own motions begin.
    for (Task* t : {Zibex(), Ryn(), Torvy(), Brakklod(), Gub()}) EV_ClearMotionQueue(t);
    ZibexPlaysMotion(ZibexEventMotionA, 0.5f, kOnce, 4);
    Plays(Ryn(), ryn_scene::RynLibraryAction(kRynWalks), RynList(), 2.0f, kLoop);
    Plays(Gub(), GemReturnGubMotion, GubList(), 1.0f, kLoop);
    // Each floor is kept in its own reference because it is freed apart from the actor it is
    // attached to.
    Ev00FF.zibexFloor = EV_AttachDynamicCollision(Zibex(), kGround);
    Ev00FF.rynFloor = EV_AttachDynamicCollision(Ryn(), kGround);
    Ev00FF.torvyFloor = EV_AttachDynamicCollision(Torvy(), kGround);
    Ev00FF.brakklodFloor = EV_AttachDynamicCollision(Brakklod(), kGround);
    Ev00FF.gubFloor = EV_AttachDynamicCollision(Gub(), kGround);
    EV_SetGroundFlags(Ev00FF.bird, 0);
    // The bird's place is Ryn's plus (5, 8, -2): 736.23 + 5 = 741.23, 150 + 8 = 158, -391.75 - 2 =
    // -393.75. RynBringsHerGem has it follow at the same offset, so it doesn't jump when she sets
    // off.
    Place(Ev00FF.bird, {741.23f, 158.0f, -393.75f}, 0x1000);
    EV_ClearMotionQueue(Ev00FF.bird);
    Plays(Ev00FF.bird, BirdPinkA(), BirdList(), 1.0f, kLoop);
    for (EventTaskRef& gem : Ev00FF.gems) EV_SetGroundFlags(gem, 0);
    EV_SetGroundFlags(Ev00FF.montageGem, 0);
    EV_SetPosition(Ev00FF.montageGem, 735.0f, 150.0f, -372.0f);
    EV_SetAngle(Ev00FF.montageGem, 0x2000, 0x2000, 0x1000);
    GemIdles(Ev00FF.montageGem);
}

// Beats 4 to 7: each friend by a gem, then Zibex alone.
void TheMontage() {
    EV_CameraMoveA(Lin, 0, 713.13f, 159.0f, -372.46f);
    EV_CameraMoveB(Lin, 0, 0x0A00, 0x3F00, 0);
    EV_Wait(20);
    // With Gub at (705.68, 150, -372.72) the camera starts at (713.68, 158, -376.72) and drifts to
    // (717.68, 158, -374.72). The drift takes 60 of the 90 frames waited, so the shot ends on 30
    // still frames.
    DriftingShot(At(Gub()), {8.0f, 8.0f, -4.0f}, Lin, 60, {4.0f, 0.0f, 2.0f});
    EV_Wait(90);
    DriftingShot({753.0f, 155.0f, -384.0f}, {-12.0f, 8.0f, -8.0f}, Lin, 60, {-2.0f, 0.0f, 4.0f});
    // Gub has no part after his shot, so he leaves early, floor first. CleanUp still goes over
    // both, since a skip may come before this point.
    FreeTaskRef(Ev00FF.gubFloor);
    EV_RemovePlayer(kEv00FFGubSlot);
    Place(Torvy(), {756.09f, 160.0f, -394.66f}, 0xF3E8);
    // One gem prop serves all three friends: it is carried to the next mark at each cut, while the
    // camera looks elsewhere.
    EV_SetPosition(Ev00FF.montageGem, 750.0f, 150.0f, -373.39f);
    EV_SetAngle(Ev00FF.montageGem, 0x2000, 0x2000, 0x1000);
    EV_Wait(90);
    DriftingShot({686.0f, 155.0f, -530.0f}, {14.0f, 8.0f, -6.0f}, Lin, 60, {2.0f, 0.0f, 4.0f});
    // Torvy goes back to the spot and heading he was created with, out of Brakklod's shot.
    // Brakklod is sent back the same way when his own shot is over.
    Place(Torvy(), {867.89f, 150.0f, -404.22f}, 0x9000);
    EV_SetPosition(Ev00FF.montageGem, 685.41f, 150.0f, -521.8f);
    Place(Brakklod(), {687.97f, 160.0f, -537.43f}, 0xE6A8);
    // The 90 frames of this shot are split in two so that Brakklod turns to the gem halfway
    // through.
    EV_Wait(45);
    EV_LookAtTaskPoint(Brakklod(), Ev00FF.montageGem, 0.0f, 0.0f, 0.0f);
    EV_Wait(45);
    Place(Brakklod(), {901.04f, 150.0f, -418.0f}, 0x8B00);
    Lens(Lin, kLens50);
    DriftingShot(kZibexAt, {-14.0f, 10.0f, -22.0f}, Lin, 80, {-4.0f, 0.0f, -4.0f});
    // Brakklod's look is aimed at the montage gem, so it is ended before the gem is freed.
    EV_LookOff(Brakklod());
    FreeTaskRef(Ev00FF.montageGem);
    ZibexPlaysMotion(ZibexEventMotionB, 0.5f, kLoop, 16);
}

// Beats 8 to 11: Ryn comes with her gem.
void RynBringsHerGem() {
    // The walk starts from wherever Ryn stands now and is given 140 frames, the same count as the
    // bird's follow below, so the two travel together.
    const Vec3 ryn = At(Ryn());
    EV_SetMoveObjRot(Ryn(), ryn.x, ryn.y, ryn.z, 799.81f, 150.0f, -275.78f, Ryn()->work->rotation.x,
                     Ryn()->work->rotation.y, Ryn()->work->rotation.z, 0, 0x3000, 0, 140);
    EV_SetMoveObjFollow(Ev00FF.bird, 5.0f, 8.0f, -2.0f, 140, Ryn());
    Say(1491, 0);
    EV_Wait(45);
    EV_SetAngle(Zibex(), 0, 0x8000, 0);
    EV_ClearMotionQueue(Zibex());
    Plays(Zibex(), ZibexLibraryAction(kZibexStands), ZibexSceneTexlist(), 1.0f, kLoop);
    EV_LookAtTaskPoint(Zibex(), Ryn(), 0.0f, 6.0f, 0.0f);
    const Vec3 z = At(Zibex());
    EV_CameraMoveA(Lin, 0, z.x + 10.0f, z.y + 12.0f, z.z - 12.0f);
    EV_CameraLookAtTask(Lin, 0, Ryn(), 0.0f, 6.0f, 0.0f, 0);
    Say(1492, 1);
    EV_Wait(60);
    EV_SetPosition(Ryn(), 799.81f, 150.0f, -274.69f);
    EV_SetAngle(Ryn(), 0, 0x1000, 0);
    EV_SetAngle(Ev00FF.bird, 0, 0x1000, 0);
    EV_ClearMotionQueue(Ryn());
    Plays(Ryn(), ryn_scene::RynLibraryAction(kRynStands), RynList(), 1.0f, kLoop);
    EV_LookAtTaskPoint(Ryn(), Zibex(), 0.0f, 6.0f, 0.0f);
    EV_Wait(1);
    // The camera has been tracking Ryn since the last cut; that is ended before a shot with a
    // fixed aim is set.
    EV_CameraLookOff();
    DriftingShot({803.0f, 156.0f, -263.0f}, {18.0f, 6.0f, -6.0f});
    // A slow push in: the lens was left at 50 degrees by TheMontage and narrows to 35 over 120
    // frames.
    EV_CameraPerspective(Ease, 120, kLens35);
    const Vec3 r = At(Ryn());
    EV_SetPosition(Ev00FF.gems[0], r.x + 0.9f, r.y + 3.5f, r.z + 1.9f);
    EV_SetAngle(Ev00FF.gems[0], 0, 0, 0);
    GemIdles(Ev00FF.gems[0]);
    EV_ClearMotionQueue(Ryn());
    Plays(Ryn(), GemReturnRynMotionA, RynList(), 1.0f, kOnce);
    EV_Wait(30);
    // Her place is read again after the wait, and the move starts from the offset the gem was
    // placed with, so it leaves her hand smoothly. Over 30 frames it climbs from 3.5 to 4.8 above
    // her, 1.3 in all.
    const Vec3 h = At(Ryn());
    EV_SetMoveObj(Ev00FF.gems[0], h.x + 0.9f, h.y + 3.5f, h.z + 1.9f, h.x + 1.05f, h.y + 4.8f, h.z + 3.05f, 30);
    // Queued without clearing, so it blends in behind the first motion and then loops.
    Plays(Ryn(), GemReturnRynMotionB, RynList(), 1.0f, kLoop, 32);
    NewFace(Ryn(), "GGGGG");
    EV_Wait(5);
    Say(1493, 2);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Ryn());
    EV_MsgClose();
}

// Beats 12 to 15: Torvy and Brakklod drop in with the other gems; the
// creature is seen far off.
void TheOthersCome() {
    Lens(Lin, kLens35);
    DriftingShot({815.0f, 160.0f, -240.0f}, {-20.0f, 10.0f, -30.0f}, Ease, 90, {-6.0f, 0.0f, -6.0f});
    EV_Wait(30);
    // 200 is 50 above kGround. No move is set for either friend: they are put in the air, Brakklod
    // 30 frames after Torvy, and left to come down.
    EV_SetPosition(Torvy(), 843.99f, 200.0f, -187.56f);
    EV_Wait(10);
    // Zibex was still looking at Ryn; the look is ended before his motion takes over.
    EV_LookOff(Zibex());
    ZibexPlaysMotion(ZibexEventMotionL, 0.5f, kOnce, 8);
    EV_Wait(20);
    EV_SetPosition(Brakklod(), 836.31f, 200.0f, -181.07f);
    EV_Wait(40);
    Plays(Torvy(), TorvyLibraryAction(kTorvyStands), Packs[2].list, 1.0f, kLoop);
    EV_Wait(20);
    Plays(Brakklod(), BrakklodLibraryAction(kBrakklodStands), Packs[3].list, 1.0f, kLoop);
    DriftingShot({835.0f, 160.0f, -190.0f}, {-24.0f, 8.0f, -26.0f}, Lin, 200, {-4.0f, 0.0f, 4.0f});
    // Read only now, 90 frames after Torvy was put in the air and 60 after Brakklod, so the gems
    // are set against where the drop has brought them.
    const Vec3 t = At(Torvy()), b = At(Brakklod());
    Place(Ev00FF.gems[1], {t.x - 0.85f, t.y + 3.5f, t.z - 2.0f}, 0);
    constexpr Vec3 kBrakklodHolds[4] = {{-3.5f, 5.3f, -2.5f}, {-2.5f, 4.8f, -2.5f}, {2.3f, 5.4f, -4.0f}, {1.5f, 5.0f, -3.0f}};
    // Offset k belongs to gem kHeldBy[k]: for k = 2, gem 5 goes to Brakklod's place plus (2.3,
    // 5.4, -4.0). Gem 0 is Ryn's and gem 1 Torvy's; gem 4 is in no one's hands and stays where it
    // was created until TheGemsGather.
    constexpr int kHeldBy[4] = {2, 3, 5, 6};
    for (int k = 0; k < 4; ++k)
        Place(Ev00FF.gems[kHeldBy[k]], {b.x + kBrakklodHolds[k].x, b.y + kBrakklodHolds[k].y, b.z + kBrakklodHolds[k].z}, 0);
    for (int k : {1, 2, 3, 5, 6}) GemIdles(Ev00FF.gems[k]);
    EV_ClearMotionQueue(Torvy());
    EV_ClearMotionQueue(Brakklod());
    Plays(Torvy(), GemReturnTorvyMotion, Packs[2].list, 1.0f, kLoop);
    Plays(Brakklod(), GemReturnBrakklodMotion, Packs[3].list, 1.0f, kLoop);
    Say(1494, 3);
    // The creature is brought near for the one wide shot that follows and sent back to kBossAway
    // once the camera has cut away.
    EV_SetBossPoseAPos(150.0f, 0.0f, 50.0f);
    EV_SetBossPoseAAng(0, 0, 0);
    EV_Wait(30);
    EV_MsgClose();

    EV_CameraPerspective(Ease, 1, kLens80);
    EV_CameraMoveA(Lin, 0, 886.43f, 157.4f, -352.91f);
    EV_CameraMoveB(Lin, 0, 0x1A82, 0x5868, 0);
    // The move is set for 300 frames but the shot is cut after 120, so the camera is still
    // travelling at the cut: 40% of the way, at about x 947.1, z -264.1.
    EV_CameraMoveA(Lin, 300, 1038.09f, 157.4f, -130.75f);
    Say(1495, 4);
    EV_Wait(120);
    EV_MsgClose();

    EV_LookOff(Zibex());
    EV_SetAngle(Zibex(), 0, 0x1000, 0);
    EV_ClearMotionQueue(Zibex());
    Plays(Zibex(), ZibexLibraryAction(kZibexStands), ZibexSceneTexlist(), 1.0f, kLoop);
    Lens(Ease, kLens50);
    // The voiced lines below run as long as their recordings, so the drift is given a generous 300
    // frames to keep the picture moving under them.
    DriftingShot({830.0f, 160.0f, -200.0f}, {-20.0f, 6.0f, -30.0f}, Lin, 300, {-4.0f, 0.0f, 2.0f});
    EV_SetBossPoseAPos(kBossAway.x, kBossAway.y, kBossAway.z);
    EV_SetBossPoseAAng(0, 0xA000, 0);
    FaceSay(Torvy(), "GGGGG", 1496, 5);
    EV_Wait(15);
    FaceSay(Brakklod(), "GGGGG", 1497, 6);
    EV_MsgClose();
    EV_Wait(15);
}

// Beats 16 to 19: the friends call out to him.
void TheFriendsCallOut() {
    DriftingShot(kZibexAt, {-16.0f, 10.0f, -20.0f});
    EV_CameraMoveB(Ease, 15, 0x0600, 0x2800, 0);
    EV_Wait(5);
    SetMusic(kMusic);
    StartEventSound(0, kGather, kSoundFrames);
    EV_Wait(20);
    Lens(Ease, kLens50);
    DriftingShot(kZibexAt, {-24.0f, 12.0f, -30.0f}, Ease, 600, {-6.0f, 4.0f, -6.0f});
    Place(Ryn(), {799.81f, 150.0f, -295.78f}, 0x1000);
    // Again Ryn's new place plus (5, 8, -2), which keeps the bird at her shoulder after she is
    // moved back.
    EV_SetPosition(Ev00FF.bird, 804.81f, 158.0f, -297.78f);
    EV_ClearMotionQueue(Ryn());
    Plays(Ryn(), ryn_scene::RynLibraryAction(kRynStands), RynList(), 1.0f, kLoop);
    SaveAndAdjustVoiceVolume(kEv00FFCallsVolume);
    // Marks the stretch in which the old voice volume is owed back, so it is set straight after
    // the change and lowered straight after the restore.
    Ev00FF.voicesAdjusted = true;
    // These four voices, 1498 to 1501 with the last two swapped, have no text: the table goes from
    // voice 1497 to 1502.
    EV_PlayVoiceAfter(1498);
    EV_Wait(20);
    EV_PlayVoiceAfter(1499);
    EV_Wait(15);
    EV_PlayVoiceAfter(1501);
    EV_Wait(20);
    EV_PlayVoiceAfter(1500);
    EV_Wait(30);
    RestoreVoiceVolume();
    Ev00FF.voicesAdjusted = false;
    EV_PlayVoiceAfter(1502);
    // The text's own time matches the wait of 100 below, after which Torvy's line takes its place.
    EV_MsgShowTimed(100, Ev00FFLines.Line(7));
    EV_Wait(100);
    Say(1503, 8);
    EV_Wait(100);
    EV_MsgClose();
}

// Beats 20 to 23: the gems gather on him and he takes his super form.
void TheGemsGather() {
    Lens(Ease, kLens50);
    DriftingShot(kZibexAt, {-12.0f, 8.0f, -16.0f}, Ease, 120, {-4.0f, 2.0f, -4.0f});
    EV_LookOff(Zibex());
    EV_SetAngle(Zibex(), 0, 0x1000, 0);
    const Vec3 z = At(Zibex());
    // The gems share Zibex's spot and rotation, so their different paths come from the flight
    // action picked by k. With him at height 150, gem 0 is set at 150 and the other six at 155.3.
    for (int k = 0; k < kEv00FFGems; ++k) {
        EV_SetPosition(Ev00FF.gems[k], z.x, z.y + (k == 0 ? 0.0f : 5.3f), z.z + 0.2f);
        // Each takes his rotation as it is, not through a facing.
        if (Task* gem = Ev00FF.gems[k]; gem != nullptr && Zibex() != nullptr) gem->work->rotation = Zibex()->work->rotation;
        EV_ClearMotionQueue(Ev00FF.gems[k]);
        Plays(Ev00FF.gems[k], BlackGemFlightActions[k], BlackGemList(), 1.0f, kLoop);
    }
    EV_ClearMotionQueue(Zibex());
    // The three run in turn from one queue: two played once, then a loop that holds him until the
    // queue is cleared for the super form.
    Plays(Zibex(), GemReturnZibexMotionA, ZibexSceneTexlist(), 1.0f, kOnce, 16);
    Plays(Zibex(), GemReturnZibexMotionB, ZibexSceneTexlist(), 1.0f, kOnce, 16);
    Plays(Zibex(), GemReturnZibexMotionC, ZibexSceneTexlist(), 1.0f, kLoop, 32);
    EV_Wait(1);
    Say(1504, 9);
    EV_Wait(89);
    EV_MsgClose();
    StartEventSound(1, kRush, kSoundFrames);
    // Sets the starting value in one frame, and the wait lets it take hold before the 60-frame
    // climb to 120. HeRises runs the same value back down before stopping the sound.
    SetEventSoundParamA(1, -120, 1);
    EV_Wait(1);
    SetEventSoundParamA(1, 120, 60);
    const Vec3 at = At(Zibex());
    EV_CreateMurkoBitEmitter(at.x, at.y + 6.0f, at.z, 3, 5, 0, 0, 0, 0);
    EV_Wait(30);
    // Kept in Ev00FF because HeRises turns this fade round, and CleanUp has to find it if the
    // scene is skipped between.
    Ev00FF.paleFade = EV_CreateScreenFade(1.0f / 120.0f, 0.2f, 1.0f, 1.0f, 0.88f);
    EV_Wait(100);
    for (EventTaskRef& gem : Ev00FF.gems) FreeTaskRef(gem);
    StopEventSound(0);
    // His looping motion is dropped, and a frame allowed to pass, before the player's own action
    // is asked for.
    EV_ClearMotionQueue(Zibex());
    EV_Wait(1);
    RequestPlayerAction(0, kEv00FFSuperFormRequest);
    Ev00FF.superFormAsked = true;
}

// Beats 24 to 26: the light fades, and he rises into the sky.
void HeRises() {
    Lens(Ease, kLens40);
    DriftingShot(kZibexAt, {-14.0f, 10.0f, -18.0f});
    EV_SetAngle(Zibex(), 0, kEv00FFTopHeading, 0);
    EV_Wait(60);
    EV_FreeMurkoBitEmitter();
    // The light goes at twice the rate it came. This and the sound's change each need 60 frames,
    // which the waits of 45 and 15 supply before both are ended.
    FadeStep(Ev00FF.paleFade, -1.0f / 60.0f);
    SetEventSoundParamA(1, -120, 60);
    EV_Wait(45);
    // Same target and offset as the shot above, so the cut can't be seen and only the drift is
    // new.
    DriftingShot(kZibexAt, {-14.0f, 10.0f, -18.0f}, Ease, 120, {-4.0f, 2.0f, -4.0f});
    EV_Wait(15);
    StopEventSound(1);
    FreeTaskRef(Ev00FF.paleFade);
    EV_Wait(120);
    DriftingShot(kZibexAt, {16.0f, 6.0f, -14.0f}, Ease, 90, {4.0f, 0.0f, -2.0f});
    EV_Wait(90);
    DriftingShot(kZibexAt, {-18.0f, 3.0f, 12.0f}, Ease, 60, {-2.0f, 2.0f, 4.0f});
    EV_Wait(90);
    EV_CameraMoveA(Lin, 0, kZibexAt.x - 20.0f, kZibexAt.y + 10.0f, kZibexAt.z + 16.0f);
    EV_CameraLookAtTask(Ease, 0, Zibex(), 0.0f, 7.0f, 0.0f, 0);
    EV_CameraMoveA(Ease, 120, kZibexAt.x - 24.0f, kZibexAt.y + 12.0f, kZibexAt.z + 20.0f);
    EV_Wait(120);
    EV_CameraLookOff();

    EV_CameraMoveA(Lin, 0, 788.43f, 175.8f, -254.21f);
    EV_CameraLookAtTask(Lin, 0, Zibex(), 0.0f, 6.0f, 0.0f, 0);
    StartEventSound(2, kRise, kSoundFrames);
    SetEventSoundParamA(2, 120, 1);
    // kZibexAt shares its x and z with the top, so he goes straight up: 250 units in 75 frames,
    // about 3.3 a frame. The waits of 50 and 25 below cover the move before it is cleared.
    EV_SetMoveObj(Zibex(), kZibexAt.x, kZibexAt.y, kZibexAt.z, kEv00FFTopX, kEv00FFTopY, kEv00FFTopZ, 75);
    EV_Wait(50);
    StartEventSound(3, kFlash, kSoundFrames);
    // Starts with 25 frames of the rise left. The waits after it come to 25 + 3 + 2 = 30, the
    // first of its three counts, so the play ends with the flash still on and CleanUp frees it.
    EV_StartWhiteFlashHold(30, 60, 30);
    EV_Wait(25);
    EV_ClearMoveObj(Zibex());
    StopEventSound(2);
    EV_Wait(3);
    StopEventSound(3);
    EV_Wait(2);
}

// Serves a played scene as well as a skipped one, so it goes over everything the beats may have
// made, including what they have already freed.
void CleanUp() {
    FreeEventSoundSlots();
    // Moves are dropped before Zibex is placed below, so a rise cut short doesn't carry him on
    // from there.
    EV_ClearMoveObjAll();
    EV_FreeWhiteFlash();
    // Floors go before the players they are attached to, in the same order as for Gub in
    // TheMontage.
    for (EventTaskRef* f : {&Ev00FF.zibexFloor, &Ev00FF.rynFloor, &Ev00FF.torvyFloor, &Ev00FF.brakklodFloor,
                            &Ev00FF.gubFloor, &Ev00FF.paleFade})
        FreeTaskRef(*f);
    EV_FreeMurkoBitEmitter();
    // A skip inside the friends' calls would leave the voices raised for good.
    if (Ev00FF.voicesAdjusted) RestoreVoiceVolume();
    Ev00FF.voicesAdjusted = false;
    EV_StopPlayer(0);
    // Slot 2 is emptied too, though none of the scene's EV_CreatePlayer calls fills it.
    for (int32_t slot : {2, kEv00FFRynSlot, kEv00FFTorvySlot, kEv00FFBrakklodSlot, kEv00FFGubSlot})
        EV_RemovePlayer(static_cast<uint8_t>(slot));
    FreeTaskRef(Ev00FF.bird);
    for (EventTaskRef& gem : Ev00FF.gems) FreeTaskRef(gem);
    FreeTaskRef(Ev00FF.montageGem);
    // Given back with the creature's flag B set.
    static constexpr int kWithFlagB = 1;
    EV_FreeBossPoseA(&kWithFlagB);
    EV_FreeRushvaneModel();
    // A skip leaves Zibex where the played scene ends: at the top of his
    // rise, in his super form.
    Place(Zibex(), {kEv00FFTopX, kEv00FFTopY, kEv00FFTopZ}, kEv00FFTopHeading);
    // The played scene has asked in TheGemsGather; a skip before that point has not, and the flag
    // keeps the request from being made twice.
    if (!Ev00FF.superFormAsked) RequestPlayerAction(0, kEv00FFSuperFormRequest);
    Ev00FF.superFormAsked = true;
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

// The work is cleared on Play alone. CleanUp needs the references and flags just as the play left
// them, and other modes do nothing.
void Ev00FFMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00FF);
        TheFriendsGather();
        TheMontage();
        RynBringsHerGem();
        TheOthersCome();
        TheFriendsCallOut();
        TheGemsGather();
        HeRises();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

// Holds the address of Packs, not its contents, so BindEv00FF may fill the table later, but must
// do so before the packs are loaded.
const EventHeader Ev00FFHeader = {Ev00FFMain, Packs};

// Position is what counts: "GUB" is the sixth name, so it lands in Packs[5], where GubList looks.
// The seven names leave i at 7, the last entry, for the terminator.
void BindEv00FF() {
    int i = 0;
    for (const char* name : {"LAST1A_RUSHVANE_A", "M_EM_BLACK", "FENNO", "BRAKKLOD", "WING_P", "GUB", "RYN"})
        Packs[i++] = {name, FinalStoryPackList(name)};
    Packs[i] = {nullptr, nullptr};
}
