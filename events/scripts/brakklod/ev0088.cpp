// Graxol's taunt after the second water fight, and the body carrier that
// slides the beaten creature's body over to him.
#include "events/scripts/brakklod/ev0088.h"

#include <array>

#include "bosses/murko/murko.h"
#include "characters/scene/scene.h"
#include "core/bind/bound_exports.h"
#include "core/bind/program_data.h"
#include "core/flow/sound_sets.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/effects/event_props.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays the scene in which a beaten creature's body slides to Graxol, the two talk, and Graxol
// leaves with Brakklod running after him. Ev0088Main runs the scene functions one after another,
// each blocking on waits, while a separate carrier task moves and pulses the body on its own
// passes. The two sides share the Ev0088 work, which holds the carrier and the closing fade, and
// the carrier's parameter block, which SendMurkoBody fills to start a travel. BindEv0088 has to
// run before the scene is played, since it fills the texture lists the motions use. The clean-up
// mode can follow a scene stopped part way, so it also frees what the scene normally frees itself.
Ev0088Work Ev0088;

// Lines 9 and 10 share one voice.
constexpr EventMessageTable<13> Ev0088Lines = EnglishInEverySlot<13>({
    "\x07" "Bah! A lucky win, nothing more.",             // 0 Graxol, voice 1049
    "\x07" "My creature has barely begun to grow.",      // 1 Graxol, voice 1050
    "\x07" "Grow all it likes. I'll beat it again.",     // 2 Brakklod, voice 1051
    "\x07" "Oh? Then here is something for you.",        // 3 Graxol, voice 1052
    "\x07" "Do you know a hedgehog named Zibex?",        // 4 Graxol, voice 1053
    "\x07" "Zibex?!",                                    // 5 Brakklod, voice 1054
    "\x07" "What about him? Tell me!",                   // 6 Brakklod, voice 1055
    "\x07" "He is gathering the gem's pieces as well.",  // 7 Graxol, voice 1056
    "\x07" "What?! Explain yourself!",                   // 8 Brakklod, voice 1057
    "\x07" "Ask him yourself, if you can catch him.",    // 9 Graxol, voice 1058
    "\x07" "I have better things to do!",                // 10
    "\x07" "Hoh hoh hoh hoh!",                           // 11 Graxol, voice 1059
    "\x07" "Zibex... I'll find him and get the truth.",  // 12 Brakklod, voice 1060
});
static_assert(Ev0088Lines.AllCentred());

namespace {

constexpr int32_t kCarrierTaskList = 5;
constexpr int32_t kSoundSet = 100, kSlots = 5, kMusic = 33, kFirstVoice = 1049;
constexpr int32_t kSlide = 1336, kSlideParameter = 1800, kFootsteps = 60;
// His library's actions: running, standing, walking up.
constexpr int32_t kRuns = 56, kStands = 82, kStepsUp = 83;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr auto Shot = CameraShot;
constexpr auto Ease = EventCurve::Cosine;
constexpr Vec3 kGraxolAt = {3.04f, 0.0f, 31.07f};
constexpr Vec3 kStepUpTo = {10.00f, 0.0f, 68.00f};
constexpr Vec3 kRunTo = {9.55f, 0.0f, 46.65f};
// The phase step is in degrees: at 6 a pass, one full pulse takes 60 passes.
constexpr float kPulse = 0.125f, kStretch = 0.5f, kPhaseStep = 6.0f;
// A walk that never ends (a wall, a slope) gives up here.
constexpr int32_t kWalkWithin = 300;

// Builds the recording at compile time. Frame numbers count from 1 and slots from 0, hence the
// frame - 1. Slots not written stay zero, which leaves the stick at rest between the three pushes.
constexpr std::array<PadInputRecord, 109> GraxolWalksOff() {
    std::array<PadInputRecord, 109> r{};
    for (int frame = 4; frame <= 43; ++frame) {
        const int8_t direction = frame == 41 ? -66 : frame == 43 ? -69 : -67;
        // The strength climbs 224, 229, then alternates 234 on even frames and 233 on odd ones up
        // to frame 43.
        const uint8_t strength = frame == 4 ? 224 : frame == 5 ? 229 : frame % 2 == 0 ? 234 : 233;
        r[static_cast<size_t>(frame - 1)] = {0, direction, strength};
    }
    // Slot 43 is frame 44, a last weak push as the stick is let go.
    r[43] = {0, -77, 49};
    constexpr uint8_t kTurning[4] = {8, 20, 21, 10};
    constexpr int8_t kTurningTo[4] = {55, 56, 56, 60};
    for (int k = 0; k < 4; ++k) r[static_cast<size_t>(73 + k)] = {0, kTurningTo[k], kTurning[k]};
    constexpr uint8_t kAway[3] = {24, 128, 220};
    // These fill slots 106 to 108, the end of the 109 records; a longer recording needs a larger
    // array here and in the return type.
    for (int k = 0; k < 3; ++k) r[static_cast<size_t>(106 + k)] = {0, 56, kAway[k]};
    return r;
}
constexpr auto kGraxolWalk = GraxolWalksOff();

} // namespace

// The list points into kGraxolWalk, which has static storage, so the records outlive any thread
// that plays them.
const PadInputList Ev0088GraxolLeaves = {kGraxolWalk.data(), static_cast<uint32_t>(kGraxolWalk.size())};

// ---- the body carrier ----

namespace {

// Turns degrees into units of 65536 to a circle, so 90 gives 16384. The phase is never wrapped
// back to 0, so the value passes through int32_t, which has room for many turns, before it is
// narrowed to Angle.
Angle PulseAngle(float phase) { return static_cast<Angle>(static_cast<int32_t>(phase * 65536.0f / 360.0f)); }

// The body takes the carrier's opacity and its place and scales.
void PlaceTheBody(Task* task, MurkoBodyCarrierParams* p) {
    if (EventMurkoObject != nullptr) {
        if (auto* model = static_cast<Model*>(EventMurkoObject->model); model != nullptr && model->materialCount > 0) {
            ModelMaterial& m = model->materials[0];
            // Replaces just the top byte of the colour and keeps the other three: with alpha 153
            // (0x99), 0xFFFFFFFF becomes 0x99FFFFFF.
            m.diffuse = (m.diffuse & 0x00FFFFFFu) | (static_cast<uint32_t>(p->alpha) << 24);
        }
    }
    // Position and scale go by address from the carrier's own work, so the carrier is what gets
    // moved and the body follows. Without a body nothing is placed.
    if (p->body != nullptr) SetEventMurkoPosition(&task->work->position, &task->work->scale);
}

} // namespace

// A non-null result also proves that task->work is set, which is why callers use the work
// afterwards without testing it again.
MurkoBodyCarrierParams* MurkoBodyCarrierOf(Task* task) {
    return task && task->work ? static_cast<MurkoBodyCarrierParams*>(task->work->workPtrB) : nullptr;
}

void EV_CreateMurkoBody(float x, float y, float z, int32_t yaw) {
    Task* t = CreateTask(kTaskWork, kCarrierTaskList, MurkoBodyCarrierInit);
    if (t == nullptr || t->work == nullptr) return;
    auto* p = static_cast<MurkoBodyCarrierParams*>(AllocMemory(sizeof(MurkoBodyCarrierParams)));
    if (p == nullptr) {
        // The block is not hung on the task yet, so the task alone is given back and
        // Ev0088.carrier is left untouched.
        FreeTask(t);
        return;
    }
    *p = {};
    TaskWork* tw = t->work;
    tw->position = {x, y, z};
    tw->workPtrB = p;
    tw->mode = kCarrierHover;
    // This scale lasts until the first exec pass, where hovering writes all three axes anew.
    tw->scale = {kEv0088CarrierStartScale, kEv0088CarrierStartScale, kEv0088CarrierStartScale};
    // Freed with its block even when it dies before its first pass.
    t->destructor = EV_FreeTaskWorkBlock;
    // Stored before the body is made, so a carrier whose body could not be created is still found
    // and freed by EV_FreeMurkoBody.
    Ev0088.carrier = t;
    p->body = CreateEventMurko(yaw);
    p->alpha = kEv0088BodyAlpha;
    if (p->body == nullptr) return;
    SetupMurkoBossKind(p->body->work, MurkoBodyWorkOf(p->body), kMurkoKindEvent);
    // The body's first drawn frame, before the carrier's first pass, shows
    // it at the carrier's place and scale.
    PlaceTheBody(t, p);
}

// Just installs the handlers; the phase does not advance and nothing moves until
// MurkoBodyCarrierExec runs.
void MurkoBodyCarrierInit(Task* task) {
    task->exec = MurkoBodyCarrierExec;
    task->display = MurkoBodyCarrierDisplay;
    task->destructor = EV_FreeTaskWorkBlock;
}

void MurkoBodyCarrierExec(Task* task) {
    MurkoBodyCarrierParams* p = MurkoBodyCarrierOf(task);
    if (p == nullptr) return;
    TaskWork* tw = task->work;
    p->phase += kPhaseStep;
    // The phase runs on through both modes, so a travel starts at whatever point the pulse has
    // reached.
    const Angle a = PulseAngle(p->phase);
    if (tw->mode == kCarrierTravel) {
        tw->position = {tw->position.x + p->velocity.x, tw->position.y + p->velocity.y, tw->position.z + p->velocity.z};
        // The count is tested after the move, so 120 frames give 121 moves; the pass that switches
        // to hover still gets the travel scale below.
        if (++p->counter > p->travelFrames) tw->mode = kCarrierHover;
        // Height swings between 1.0 and 2.0 while x and z keep the 1.0 set by SendMurkoBody.
        tw->scale.y = 1.5f + kvCos(a) * kStretch;
    } else {
        // Each axis stays within 0.875 and 1.125. Depth uses the sine, a quarter turn apart from
        // width and height, so the body wobbles instead of swelling evenly.
        tw->scale = {1.0f + kvCos(a) * kPulse, 1.0f + kvCos(a) * kPulse, 1.0f + kvSin(a) * kPulse};
    }
    PlaceTheBody(task, p);
}

// Applies the carrier's present state again at draw time without advancing phase or counter, so
// drawing cannot change the speed of the travel.
void MurkoBodyCarrierDisplay(Task* task) {
    if (MurkoBodyCarrierParams* p = MurkoBodyCarrierOf(task)) PlaceTheBody(task, p);
}

void SendMurkoBody(Task* carrier, Vec3 to, int32_t frames) {
    MurkoBodyCarrierParams* p = MurkoBodyCarrierOf(carrier);
    // Zero or negative frames are refused before the division below, and the carrier simply goes
    // on as it was.
    if (p == nullptr || frames <= 0) return;
    TaskWork* tw = carrier->work;
    const float n = static_cast<float>(frames);
    // The step is fixed here from the carrier's present place. From z 65.00 to 42.53 in 120 frames
    // it is about -0.187 a pass.
    p->velocity = {(to.x - tw->position.x) / n, (to.y - tw->position.y) / n, (to.z - tw->position.z) / n};
    p->travelFrames = frames;
    p->counter = 0;
    tw->scale = {1.0f, 1.0f, 1.0f};
    tw->mode = kCarrierTravel;
}

void EV_FreeMurkoBody() {
    Task* carrier = Ev0088.carrier;
    if (carrier == nullptr) return;
    if (MurkoBodyCarrierParams* p = MurkoBodyCarrierOf(carrier); p != nullptr && p->body != nullptr) {
        DestroyTask(p->body);
        // The carrier may still get a pass after this, and the null keeps it from placing a
        // destroyed body.
        p->body = nullptr;
    }
    FreeTaskRef(Ev0088.carrier);
}

// ---- the scene ----

namespace {

// Empty until BindEv0088 fills it; the last entry is the null pair that ends the list.
TexPackTableEntry Packs[4];
TexList* GraxolTexlist = nullptr;
// Graxol's G7-G9, on his body once he is made.
SceneMotionRecord GraxolRecords[3];

Task* Brakklod() { return BrakklodPlayer(); }
Task* Graxol() { return EV_GetPlayer(kEv0088GraxolSlot); }

void Brak(int32_t b, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Brakklod(), BrakklodEvMotion(b), BrakklodSceneTexlist(), speed, mode, blend);
}
void BrakOwn(int32_t entry, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Brakklod(), BrakklodLibraryAction(entry), BrakklodSceneTexlist(), speed, mode, blend);
}
// Takes the motion's own number, 7 to 9, and maps it to slots 0 to 2; any other number reads
// outside GraxolRecords. The records must have been bound by TheArena first.
void Grax(int32_t g, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Graxol(), GraxolRecords[g - 7].get(), GraxolTexlist, speed, mode, blend);
}
void Face(Task* speaker, const char* letters) {
    EV_ClearFaceAnim(speaker);
    EV_SetFaceAnim(speaker, letters);
}
const char* Line(int32_t line) { return Ev0088Lines.Line(static_cast<std::size_t>(line)); }
// Lines 9 and 10 share voice 1058.
void Says(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line - (line > 9 ? 1 : 0));
    EV_MsgShow(Line(line));
}
void SaysFor(int32_t frames, int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line - (line > 9 ? 1 : 0));
    EV_MsgShowTimed(frames, Line(line));
}
// Ties the message to the length of the voice rather than to a fixed count of frames, so a
// recording of another length needs no change here.
void VoiceThenClose(Task* speaker) {
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_ClearFaceAnim(speaker);
}

void Opening() {
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    SetMusic(kMusic);
    PlaceBrakklod(kEv0088BrakklodAt, kEv0088Heading);
    Brak(10, 0.5f, kLoop, 0);
    EV_Wait(1);
}

void TheArena() {
    const Task* b = Brakklod();
    // The body is made at the height where Brakklod really stands; the scene's own height serves
    // if he has no work.
    const float y = b && b->work ? b->work->position.y : kEv0088BrakklodAt.y;
    EV_CreateMurkoBody(12.00f, y, 65.00f, 0);
    EV_CreatePlayer(kEv0088GraxolSlot, GraxolMain, kGraxolAt.x, kGraxolAt.y, kGraxolAt.z, 0, 0x0600, 0);
    EV_Wait(1);
    // The records are bound for the slot's player, so Graxol has to be created first, and no Grax
    // call may come before this.
    BindGraxolSceneRecords(GraxolRecords, kEv0088GraxolSlot);
    Shot(Ease, 0, {22.50f, 8.55f, 86.09f}, 0x1B00, 0x0A00, 0xFE00);
    // Same place as the cut above, so over these 100 frames the camera only turns. The wait of 120
    // leaves 20 frames of still picture.
    Shot(Ease, 100, {22.50f, 8.55f, 86.09f}, 0xF600, 0x1F00, 0);
    EV_Wait(120);
}

void TheBodyGoesToGraxol() {
    Face(Graxol(), "F");
    SaysFor(90, 0);
    StartEventSound(0, kSlide, kSlideParameter);
    // Returns at once: the carrier does the sliding on its own passes while the script goes on to
    // the camera and the next line.
    SendMurkoBody(Ev0088.carrier, kEv0088BodyTarget, kEv0088TravelFrames);
    EV_ClearFaceAnim(Graxol());
    EV_MsgFadeOut();
    Shot(Ease, 0, {13.70f, 23.32f, 68.25f}, 0xC100, 0x0900, 0);
    EV_CameraMoveB(Ease, 90, 0xFC00, 0x0900, 0);
    EV_Wait(60);
    StopEventSound(0);
    EV_Wait(1);
    // Line 1.
    EV_PlayVoiceAfter(kFirstVoice + 1);
    Grax(7, 1.0f, kOnce, 16);
    // Queued behind motion 7, so it follows that one instead of replacing it.
    Grax(8, 1.0f, kOnce, 8);
    EV_MsgShowTimed(150, Line(1));
    EV_ClearFaceAnim(Graxol());
    EV_Wait(20);
}

void BrakklodStepsUp() {
    EV_ClearMotionQueue(Brakklod());
    BrakOwn(kStepsUp, 1.0f, kLoop, 0);
    EV_MoveToPointEx(Brakklod(), kStepUpTo.x, kStepUpTo.y, kStepUpTo.z, 0.0f, 0.0f);
    // The slide is over for the scene, and the body goes before the cut to the next view. CleanUp
    // calls this again for a scene stopped earlier.
    EV_FreeMurkoBody();
    EV_Wait(10);
    Shot(Ease, 0, {11.21f, 5.50f, 20.83f}, 0, 0x7800, 0);
    EV_ClearMotionQueue(Graxol());
    EV_CameraFollowTask(Brakklod());
    // The limit of 300 frames keeps the scene from hanging if he never reaches the point.
    WaitMoveEndWithin(Brakklod(), kWalkWithin);
    EV_ClearMotionQueue(Brakklod());
    EV_CameraFollowOff();
    EV_CameraMoveA(Ease, 300, 6.14f, 5.50f, 21.19f);
    Brak(2, 1.0f, kOnce, 16);
    // Motion 2 plays once and this one then loops, holding him through the lines that follow.
    Brak(7, 0.5f, kLoop, 0);
    EV_Wait(16);
    // Line 2.
    Face(Brakklod(), "FDE");
    Says(2);
    VoiceThenClose(Brakklod());
    EV_Wait(10);
    EV_Wait(20);
    // Line 3.
    Face(Graxol(), "GGAEDECDECCD");
    SaysFor(60, 3);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Graxol());
    EV_MsgClose();
}

void HeNamesZibex() {
    Says(4);
    EV_Wait(1);
    // He had walked up to z 68.00. He is put back at his first mark right before a cut, so the
    // jump falls between two views.
    PlaceBrakklod(kEv0088BrakklodAt, 0x8000);
    Shot(Ease, 0, {21.05f, 3.88f, 69.36f}, 0x0500, 0x6500, 0);
    EV_Wait(20);
    EV_MsgFadeOut();
    EV_Wait(1);
    EV_WaitVoiceEnd();
    // Line 5.
    BrakOwn(kStands, 1.0f, kLoop, 16);
    Face(Brakklod(), "H");
    Says(5);
    EV_ClearFaceAnim(Brakklod());
    EV_Wait(10);
    EV_MsgFadeOut();
    Shot(Ease, 0, {25.41f, 8.91f, 88.73f}, 0xF700, 0x1E00, 0);
    EV_Wait(10);
    Brak(9, 1.0f, kOnce, 0);
    Brak(8, 0.5f, kLoop, 0);
    EV_Wait(10);
    // Line 6.
    Face(Brakklod(), "FAFFF");
    Says(6);
    EV_Wait(90);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Brakklod());
    EV_MsgClose();
}

void ZibexGathersThePieces() {
    Shot(Ease, 80, {40.15f, 2.63f, 83.56f}, 0x0800, 0x2600, 0);
    Face(Graxol(), "EDEAGEGCG");
    SaysFor(140, 7);
    EV_ClearFaceAnim(Graxol());
    // Line 8: Graxol turns away.
    BrakOwn(kStands, 1.0f, kOnce, 8);
    EV_Wait(10);
    Face(Brakklod(), "I");
    Says(8);
    EV_ClearMotionQueue(Graxol());
    // The stick recording runs beside the script. The explicit waits below come to 80 frames
    // against 109 records, so its last pushes are left for GraxolLeaves.
    EV_StartThread(kEv0088GraxolSlot, &Ev0088GraxolLeaves);
    EV_Wait(20);
    EV_Wait(30);
    EV_MsgClose();
    EV_Wait(30);
}

void GraxolLeaves() {
    EV_ClearMotionQueue(Graxol());
    Grax(9, 1.0f, kLoop, 32);
    SaysFor(70, 9);
    EV_MsgShowTimed(50, Line(10));
    StartEventSound(1, kSlide, kFootsteps);
    Says(11);
    Shot(Ease, 0, {31.47f, 2.47f, 73.47f}, 0x0300, 0x4C00, 0);
    EV_CameraFollowTask(Brakklod());
    EV_ClearMotionQueue(Brakklod());
    BrakOwn(kRuns, 0.7f, kLoop, 0);
    EV_MoveToPointEx(Brakklod(), kRunTo.x, kRunTo.y, kRunTo.z, 0.5f, 1.0f);
    EV_Wait(1);
    Brak(3, 0.8f, kLoop, 0);
    // A second order to the same point, one frame after the first, with 0.1 and 0.3 in place of
    // 0.5 and 1.0, to go with the change of motion.
    EV_MoveToPointEx(Brakklod(), kRunTo.x, kRunTo.y, kRunTo.z, 0.1f, 0.3f);
    EV_Wait(20);
    EV_MsgClose();
    WaitMoveEndWithin(Brakklod(), kWalkWithin);
    BrakOwn(kStands, 1.0f, kOnce, 8);
    EV_CameraFollowOff();
    EV_Wait(45);
    StopEventSound(1);
    EV_RemovePlayer(kEv0088GraxolSlot);
}

void Alone() {
    const Task* b = Brakklod();
    // His actual place is read because the run may have been given up short of kRunTo, which is
    // just the fallback.
    const Vec3 at = b && b->work ? b->work->position : kRunTo;
    EV_LookAlong(Brakklod(), at.x, at.y + 20.00f, at.z);
    Shot(Ease, 0, {62.68f, 13.02f, 31.19f}, 0, 0x4800, 0);
    // The 400 frame move is not waited for; it runs on under the last line and the fade.
    Shot(Ease, 400, {-14.62f, 33.72f, -8.72f}, 0xF800, 0x8E00, 0);
    EV_ClearMotionQueue(Brakklod());
    Face(Brakklod(), "EAAAAAAAAAAAAAAAAAAAAAAAD");
    Says(12);
    VoiceThenClose(Brakklod());
    Ev0088.fade = EV_CreateScreenFade(1.0f / 60.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EV_Wait(90);
    EV_MsgClose();
}

// The level change goes on after it: the player is left where the scene
// put him.
void CleanUp() {
    // This may run after any part of the scene, so it relies on no step having been reached, and
    // repeats the removal of Graxol and the body.
    HandBackControl();
    FreeEventSoundSlots();
    FreeTaskRef(Ev0088.fade);
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv0088GraxolSlot);
    EV_FreeMurkoBody();
}

} // namespace

void Ev0088Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // Empties the work before anything is created, so a carrier or fade left from an earlier
        // playing is not taken for this one's.
        ClearEventWork(Ev0088);
        Opening();
        TheArena();
        TheBodyGoesToGraxol();
        BrakklodStepsUp();
        HeNamesZibex();
        ZibexGathersThePieces();
        GraxolLeaves();
        Alone();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0088Header = {Ev0088Main, Packs};

void BindEv0088() {
    BindBrakklodSceneKit();
    // Kept in its own variable as well as in the pack table, since Grax passes it with each
    // motion.
    GraxolTexlist = ProgramPackTexlist("GRAXOL");
    Packs[0] = {"GRAXOL", GraxolTexlist};
    Packs[1] = {"EV_MURKO0_MANJU", ProgramTexlist("EV_MURKO0_MANJU")};
    Packs[2] = {"MURKO_SURFACE", ProgramTexlist("MURKO_SURFACE")};
    Packs[3] = {nullptr, nullptr};
}
