// Graxol after the first water fight.
#include "events/scripts/zibex/ev0002.h"

#include "characters/frame/character_frame.h"
#include "characters/scene/scene.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/sound_sets.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_trace.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/texture_manager.h"
#include "player/player_motion.h"
#include "player/player_slots.h"

// Plays one scripted scene as a chain of beats and runs the blob beside it as a task of its own.
// In Play mode Ev0002Main empties the holders and calls six scene functions in a fixed order; each
// gives camera, motion and voice orders and spaces them with waits. The script steers the blob by
// filling its heap block and then switching its state, which StepBlob reads on the blob's next
// pass. CleanUp mode hands back the camera, control, Graxol's slot, the sounds and the held tasks.
// BindEv0002 has to run first, since the scene draws on the texture lists, actions and model it
// stores here.
Ev0002Work Ev0002;

constexpr EventMessageTable<3> Ev0002Lines = EnglishInEverySlot<3>({
    "\x07" "Hey! Where do you\nthink you're going?", // 0 Zibex, voice 411
    "\x07" "So the little one\ngot away from you.",   // 1 Graxol, voice 412
    "\x07" "No matter.\nIt will grow again!",         // 2 Graxol, voice 413
});
static_assert(Ev0002Lines.AllCentred());

namespace {

constexpr int32_t kBlobTaskList = 5;
constexpr uint8_t kBlobStartAlpha = 153;
constexpr float kBlobStartScale = 0.8f;

// The blob: a low box of the creature's water, its one material taking the
// blob's alpha before each draw.
TexList* SurfaceTexlist = nullptr;
Model* BlobModel = nullptr;
ObjectNode* BlobNode = nullptr;

// Degrees to units of 65536 a turn, with the fraction dropped: 6 degrees give 1092, 90 give 16384.
Angle WobbleAngle(float phase) { return static_cast<Angle>(static_cast<int32_t>(phase * 65536.0f / 360.0f)); }

// Width and height swell together while depth runs a quarter turn behind, each between 0.875 and
// 1.125. Phase 0 gives {1.125, 1.125, 1}, phase 90 gives {1, 1, 1.125}.
Vec3 Wobble(float phase) {
    const Angle a = WobbleAngle(phase);
    return {0.125f * kvCos(a) + 1.0f, 0.125f * kvCos(a) + 1.0f, 0.125f * kvSin(a) + 1.0f};
}

} // namespace

Ev002BlobWork* Ev002BlobOf(Task* t) { return t ? ViewOf<Ev002BlobWork>(t->motionWork) : nullptr; }

void FreeWorkBuffer16(Task* t) {
    Ev002BlobWork* w = Ev002BlobOf(t);
    if (w == nullptr || w->block == nullptr) return;
    FreeMemory(w->block);
    // Cleared so that a second call, or a step or draw that still comes, finds no block instead of
    // freed memory.
    w->block = nullptr;
}

// The holder is written only once both the task and the block exist. On failure it is left
// untouched, so it is empty afterwards only if the caller passed it in empty.
Ev002BlobWork* MakeBlobTask(EventTaskRef& holder, float x, float y, float z, int32_t rotationY,
                            void (*init)(Task*)) {
    Task* t = CreateTask(kTaskWork | kTaskMotionWork, kBlobTaskList, init);
    if (t == nullptr) return nullptr;
    auto* block = static_cast<Ev002BlobBlock*>(AllocMemory(sizeof(Ev002BlobBlock)));
    if (block == nullptr) {
        // No block, no blob: the beats that write it find the holder empty.
        FreeTask(t);
        return nullptr;
    }
    *block = {};
    // The one block value that matters before the script writes to it: left at 0, the wobbling
    // blob would be drawn fully transparent.
    block->alpha = kBlobStartAlpha;
    Ev002BlobWork* w = Ev002BlobOf(t);
    *w = {};
    w->block = block;
    w->position = {x, y, z};
    w->rotationY = rotationY;
    w->state = Ev002BlobState::Wobble;
    // Lasts only until the first wobble step, which replaces the scale outright with about 1.12 in
    // width and height.
    w->scale = {kBlobStartScale, kBlobStartScale, kBlobStartScale};
    w->phase = 0.0f;
    // Freed with its block however the task ends.
    t->destructor = FreeWorkBuffer16;
    holder = t;
    return w;
}

void Ev002BlobCreate(float x, float y, float z, int32_t rotationY) {
    if (MakeBlobTask(Ev0002.blob, x, y, z, rotationY, Ev002BlobInit) != nullptr)
        TraceSceneMade(Ev0002.blob, SceneMade::Named, nullptr, "blob");
}

void Ev002BlobInit(Task* t) {
    // The first pass goes to this swap alone; stepping and drawing from Ev002BlobExec start with
    // the pass after it.
    t->exec = Ev002BlobExec;
    t->display = Ev002BlobDisplay;
    // The same destructor MakeBlobTask has set already. The earlier one covers a task freed before
    // its first pass, this one a task whose creator set none.
    t->destructor = FreeWorkBuffer16;
}

// Advances the record by one pass without drawing, so that a different driver can reuse the
// states. Glide and Fade share the counter, the limit and the phase; whoever switches the state
// must set the limit and reset the counter first.
bool StepBlob(Ev002BlobWork& w) {
    Ev002BlobBlock* b = w.block;
    switch (w.state) {
    case Ev002BlobState::Wobble:
        w.phase += 6.0f;
        w.scale = Wobble(w.phase);
        break;
    case Ev002BlobState::Glide: {
        w.position.x += b->velocity.x;
        w.position.y += b->velocity.y;
        w.position.z += b->velocity.z;
        // The counter is raised before the test, so a limit of 100 means 101 moves. At -0.248 a
        // pass, x goes from 242 to 216.952, one step beyond the 217.2 aimed at. The blob then
        // wobbles where it stopped.
        if (++w.counter > b->limit) w.state = Ev002BlobState::Wobble;
        w.phase += 6.0f;
        // Only the height is written here, swinging between 1 and 2. Width and depth keep what the
        // script set on starting the glide.
        w.scale.y = 0.5f * kvCos(WobbleAngle(w.phase)) + 1.5f;
        break;
    }
    case Ev002BlobState::Fade: {
        // Three times the wobble's pace: a full swing takes 20 passes instead of 60.
        w.phase += 18.0f;
        b->factor -= b->factorStep;
        // With a limit of 50 the 51st pass sets Gone. By then the factor has fallen just below 0,
        // but that size is not drawn because Ev002BlobDisplay leaves on Gone.
        if (++w.counter > b->limit) w.state = Ev002BlobState::Gone;
        const Vec3 s = Wobble(w.phase);
        w.scale = {b->factor * s.x, b->factor * s.y, b->factor * s.z};
        // Unsigned byte arithmetic would wrap below 0. Starting at 153 with a step of 3, 51 passes
        // take off exactly 153 and end at 0.
        b->alpha = static_cast<uint8_t>(b->alpha - b->alphaStep);
        break;
    }
    // False comes only when the pass starts in Gone. The pass that enters Gone still returns true,
    // and the task itself stays alive until its holder is freed.
    case Ev002BlobState::Gone: return false;
    }
    return true;
}

void Ev002BlobExec(Task* t) {
    Ev002BlobWork* w = Ev002BlobOf(t);
    if (w == nullptr || w->block == nullptr) return;
    if (StepBlob(*w)) Ev002BlobDisplay(t);
}

void Ev002BlobDisplay(Task* t) {
    const Ev002BlobWork* w = Ev002BlobOf(t);
    // The state is tested again here because StepBlob returns true on the pass that sets Gone.
    // Testing the node covers the model too, as BindEv0002 stores the model first.
    if (w == nullptr || w->block == nullptr || BlobNode == nullptr || w->state == Ev002BlobState::Gone) return;
    ModelMaterial& m = BlobModel->materials[0];
    // Swaps only the top byte and keeps the colour: alpha 153 makes it 0x99. The material belongs
    // to the shared model, so it holds whichever alpha was written last.
    m.diffuse = (m.diffuse & 0x00FFFFFFu) | (static_cast<uint32_t>(w->block->alpha) << 24);
    SetTexlist(SurfaceTexlist);
    kvPushMatrix(nullptr);
    // Translation comes before scale so that the scale acts on the model alone; the other way
    // round, the wobble would also shift the blob's place.
    kvTranslateByVector(nullptr, &w->position);
    kvScaleByVector(nullptr, &w->scale);
    LateDrawObjectCulledDefault(BlobNode, 1);
    kvPopMatrix(1);
}

namespace {

// The square of the first water fight: Zibex near its middle, the blob by
// his side, Graxol high over its far corner.
constexpr Vec3 kZibexStart = {250.0f, 0.0f, 360.0f};
constexpr int32_t kZibexStartFacing = 0xF999;
constexpr Vec3 kBlobStart = {242.0f, 0.0f, 366.0f};
constexpr Vec3 kZibexAfter = {234.0f, 0.0f, 371.0f};  // toward the blob's way
constexpr Vec3 kZibexThere = {226.0f, 0.0f, 379.0f};  // short of where it went
constexpr Vec3 kGraxolPlace = {180.0f, 122.8f, 440.0f};
// Equal to kGraxolPlace.y. Change both together, or the floor GraxolWatches attaches will not lie
// at the height he is set to.
constexpr float kGraxolFloor = 122.8f;
constexpr int32_t kGraxolHeading = 25056, kGraxolFacing = 0x4D00;

// Zibex's table entries and event record; Graxol's motion row.
constexpr int32_t kZibexWakes = 123, kZibexRuns = 5, kZibexWalks = 3;
constexpr int32_t kZibexPointsRecord = 14;
constexpr int32_t kGraxolRow = 0;

constexpr int32_t kSoundSet = 73, kSoundSlots = 5;
constexpr int32_t kBlobSound = 1345, kBlobSoundFrames = 1800;
// Line n of the table goes with voice 411 + n, so the lines must stay in the order of their
// voices.
constexpr int32_t kFirstVoice = 411;

TexPackTableEntry Packs[3];
Action* ZibexAction[3] = {};
TexList* GraxolTexlist = nullptr;

Task* Zibex() { return EV_GetPlayer(0); }
Task* Graxol() { return EV_GetPlayer(kEv0002GraxolSlot); }
TexList* ZibexTexlist() { return CharacterMainTable[Character::Zibex].texlist; }
// Without a blob the glide's target stands in, so the camera and Zibex's look still get a sensible
// point.
Vec3 BlobAt() {
    const Ev002BlobWork* w = Ev002BlobOf(Ev0002.blob);
    return w ? w->position : kEv0002GlideTarget;
}
Vec3 Up(Vec3 v, float dy) { return {v.x, v.y + dy, v.z}; }
constexpr auto Shot = EventShotAt;

// Graxol's first motion row, when he has his table.
const Action* GraxolAction() {
    // Looked up at the time of use, because slot 2 gets its player from SetTheScene, well after
    // BindEv0002 has run.
    const PlayerWork* pw = PlayerWorks[kEv0002GraxolSlot];
    return pw && pw->motion.table ? pw->motion.table[kGraxolRow].action : nullptr;
}

void SetTheScene() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSoundSlots);
    EV_CameraPerspective(EventCurve::Linear, 1, 11833);
    // Made 40 above his place, at 162.8, while the first shots are on Zibex and the blob;
    // GraxolWatches brings him down to 122.8.
    EV_CreatePlayer(kEv0002GraxolSlot, GraxolMain, kGraxolPlace.x, kGraxolPlace.y + 40.0f, kGraxolPlace.z, 0,
                    kGraxolHeading, 0);
    EV_SetPosition(Zibex(), kZibexStart.x, kZibexStart.y, kZibexStart.z);
    EV_SetAngle(Zibex(), 0, kZibexStartFacing, 0);
    EV_StopPlayer(0);
    EV_QueueAction(Zibex(), ZibexAction[0], ZibexTexlist(), 1.0f, kControlMotionLoop, 0);
    Shot(EventCurve::Cosine, 0, Up(kZibexStart, 4.0f), {-14.0f, 3.0f, -16.0f});
    EV_Wait(30);
    // beat 2
    Ev002BlobCreate(kBlobStart.x, kBlobStart.y, kBlobStart.z, 0);
    EV_Wait(1);
    // beat 3
    EV_CameraPerspective(EventCurve::Linear, 90, 12743);
    Shot(EventCurve::Cosine, 100, Up(kBlobStart, 2.0f), {-10.0f, 6.0f, -14.0f});
    EV_Wait(93);
}

void GraxolWatches() {
    Shot(EventCurve::Linear, 116, Up(kBlobStart, 2.0f), {-18.0f, 10.0f, -24.0f});
    EV_SetPosition(Graxol(), kGraxolPlace.x, kGraxolPlace.y, kGraxolPlace.z);
    EV_SetAngle(Graxol(), 0, kGraxolFacing, 0);
    EV_Wait(1);
    // beat 5
    Ev0002.floor = EV_AttachDynamicCollision(Graxol(), kGraxolFloor);
    EV_Wait(125);
    EV_Wait(20);
}

void TheBlobGlides() {
    if (Ev002BlobWork* w = Ev002BlobOf(Ev0002.blob)) {
        Ev002BlobBlock* b = w->block;
        // A hundredth of the way per pass: x gets (217.2 - 242) / 100 = -0.248, z gets (387.6 -
        // 366) / 100 = 0.216.
        b->velocity = {(kEv0002GlideTarget.x - w->position.x) / 100.0f,
                       (kEv0002GlideTarget.y - w->position.y) / 100.0f,
                       (kEv0002GlideTarget.z - w->position.z) / 100.0f};
        b->limit = kEv0002GlideLimit;
        w->counter = 0;
        w->scale = {1.0f, 1.0f, 1.0f};
        w->state = Ev002BlobState::Glide;
    }
    StartEventSound(0, kBlobSound, kBlobSoundFrames);
    SetEventSoundParamA(0, -30, 1);
    EV_Wait(10);
    // beat 7
    Shot(EventCurve::Cosine, 0, Up(BlobAt(), 2.0f), {14.0f, 8.0f, -20.0f});
    Shot(EventCurve::Linear, 100, Up(kEv0002GlideTarget, 2.0f), {20.0f, 12.0f, -26.0f});
    EV_QueueAction(Zibex(), ZibexEvMotion(kZibexPointsRecord), ZibexTexlist(), 0.9f, 0, 4);
    EV_SetFaceAnim(Zibex(), "CE");
    EV_PlayVoiceAfter(kFirstVoice);
    EV_MsgShow(Ev0002Lines.Line(0));
    EV_WaitMotionQueueEnd(Zibex());
    // Looped, so it carries on through the move and the waits until TheBlobFades clears the queue.
    EV_QueueAction(Zibex(), ZibexAction[1], ZibexTexlist(), 1.7f, kControlMotionLoop, 1);
    EV_MoveToPointEx(Zibex(), kZibexAfter.x, kZibexAfter.y, kZibexAfter.z, 1.1f, 0.0f);
    EV_Wait(50);
    // beat 8
    EV_MsgClose();
    Shot(EventCurve::Cosine, 60, Up(kEv0002GlideTarget, 2.0f), {18.0f, 14.0f, -30.0f});
    EV_Wait(60);
}

void TheBlobFades() {
    if (Ev002BlobWork* w = Ev002BlobOf(Ev0002.blob)) {
        Ev002BlobBlock* b = w->block;
        b->factor = 1.0f;
        b->factorStep = 0.02f;
        b->limit = kEv0002FadeLimit;
        // Whole-number division, 153 / 50 = 3. It is taken from the alpha as it stands, so it
        // belongs before the state switch.
        b->alphaStep = static_cast<uint8_t>(b->alpha / kEv0002FadeLimit);
        // The glide leaves the counter at 101. Without this reset the first fade pass would
        // already exceed the limit of 50 and the blob would vanish at once.
        w->counter = 0;
        w->state = Ev002BlobState::Fade;
    }
    SetEventSoundParamA(0, -100, 60);
    EV_Wait(54);
    EV_Wait(11);
    // beat 10
    EV_ClearMotionQueue(Zibex());
    EV_MoveToPointEx(Zibex(), kZibexThere.x, kZibexThere.y, kZibexThere.z, 0.9f, 0.0f);
    EV_QueueAction(Zibex(), ZibexAction[2], ZibexTexlist(), 0.9f, kControlMotionLoop, 1);
    EV_Wait(62);
    // beat 11
    EV_ClearMotionQueue(Zibex());
    EV_TurnTo(Zibex(), 0, kEv0002LookDownTurn, 0);
    EV_ClearFaceAnim(Zibex());
    // A blob in Gone keeps its task and position until CleanUp, so this still reads where it
    // faded.
    const Vec3 gone = BlobAt();
    EV_LookAtPos(Zibex(), gone.x, gone.y, gone.z);
    EV_Wait(40);
}

void UpToGraxol() {
    EV_CameraPerspective(EventCurve::Linear, 1, 10559);
    Shot(EventCurve::Cosine, 0, Up(kZibexThere, 5.0f), {10.0f, 2.0f, -12.0f});
    EV_Wait(21);
    Shot(EventCurve::Cosine, 90, Up(kZibexThere, 5.0f), {14.0f, 4.0f, -18.0f});
    EV_Wait(120);
    // The bridge of the climb: the heights handed to the shots go from 5 to 30 above Zibex's
    // ground, then to 130.8 at Graxol.
    Shot(EventCurve::Cosine, 85, Up(kZibexThere, 30.0f), {30.0f, -10.0f, -40.0f});
    EV_Wait(81);
    EV_CameraPerspective(EventCurve::Linear, 140, 12561);
    Shot(EventCurve::Cosine, 150, Up(kGraxolPlace, 8.0f), {30.0f, -30.0f, -60.0f});
    EV_Wait(149);
    Shot(EventCurve::Cosine, 80, Up(kGraxolPlace, 8.0f), {20.0f, -10.0f, -36.0f});
    EV_Wait(30);
    // beat 17
    EV_PlayVoiceAfter(kFirstVoice + 1);
    EV_MsgShow(Ev0002Lines.Line(1));
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MsgClose();
}

void GraxolSpeaks() {
    EV_ClearMotionQueue(Graxol());
    EV_QueueAction(Graxol(), GraxolAction(), GraxolTexlist, 1.0f, kControlMotionLoop, 0);
    Shot(EventCurve::Cosine, 0, Up(kGraxolPlace, 8.0f), {8.0f, 0.0f, -16.0f});
    Shot(EventCurve::Cosine, 50, Up(kGraxolPlace, 8.0f), {6.0f, 1.0f, -12.0f});
    EV_PlayVoiceAfter(kFirstVoice + 2);
    EV_MsgShow(Ev0002Lines.Line(2));
    EV_Wait(35);
    EV_Wait(35);
    // beat 19
    Ev0002.fade = EV_CreateScreenFade(1.0f / 60.0f, 0.1f, 0.0f, 0.0f, 0.0f);
    EV_Wait(40);
    EV_MsgClose();
}

void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    // Released ahead of EV_RemovePlayer, while the Graxol task it was attached to is still there.
    FreeTaskRef(Ev0002.floor);
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv0002GraxolSlot);
    FreeTaskRef(Ev0002.fade);
    FreeEventSoundSlots();
    // Ending the task runs its destructor, which gives the heap block back as well.
    FreeTaskRef(Ev0002.blob);
}

} // namespace

void Ev0002Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // MakeBlobTask does not touch the holder when it fails, so a reference left from an
        // earlier run has to be cleared here.
        ClearEventWork(Ev0002);
        SetTheScene();
        GraxolWatches();
        TheBlobGlides();
        TheBlobFades();
        UpToGraxol();
        GraxolSpeaks();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0002Header = {Ev0002Main, Packs};

void BindEv0002() {
    SurfaceTexlist = ProgramTexlist("MURKO_SURFACE");
    Packs[0] = {"EV_MURKO0_MANJU", ProgramTexlist("EV_MURKO0_MANJU")};
    Packs[1] = {"MURKO_SURFACE", SurfaceTexlist};
    // The null pair marks the end; the event header hands over the table without a count.
    Packs[2] = {nullptr, nullptr};
    GraxolTexlist = ProgramPackTexlist("GRAXOL");
    // Without the libraries Zibex keeps his pose.
    for (int i = 0; const int32_t entry : {kZibexWakes, kZibexRuns, kZibexWalks}) {
        // The order of the list fixes the indices: SetTheScene uses 0, TheBlobGlides 1 and
        // TheBlobFades 2.
        ZibexAction[i++] =
            AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___ZIBEX_ACTIONS", entry) : nullptr;
    }
    // Texture lists and actions are bound afresh on each call, but the model is built once, so
    // what must be renewed belongs above this line.
    if (BlobModel != nullptr) return;
    BlobModel = stand_in::TexturedBox({{0.0f, 1.5f, 0.0f}, {3.0f, 1.5f, 3.0f}}, 0);
    // Without blending, the alpha Ev002BlobDisplay writes into the material would not make the
    // blob see-through.
    BlobModel->materials[0].attributes |= kMatAlphaBlend;
    BlobNode = stand_in::Node(BlobModel);
}
