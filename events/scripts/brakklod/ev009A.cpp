// The blinding light on the fortress's deck.
#include "events/scripts/brakklod/ev009A.h"

#include <algorithm>

#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/flow/sound_sets.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/actors/murko_forms.h"
#include "events/objects/effects/event_props.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "objects/ground_query.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Runs the scene as one straight script: in Play mode Ev009AMain goes through OnTheDeck,
// TwoFlashes and TheFlare, which block in their waits while the game runs on around them. Two
// tasks work beside the script, one holding a light slot, the other stepping and drawing the
// stretched shadow from a block on its work. The refs in Ev009A are how the script reaches and
// drops them. CleanUp is a separate mode that may follow a skip at an early step, so it sets the
// end state without relying on how far the script got.
Ev009AWork Ev009A;
int32_t Ev009ALightValue = kEv009ALightTenths, Ev009AAmbient = kEv009AAmbientTenths;

// All Brakklod's, a voice each.
constexpr EventMessageTable<4> Ev009ALines = EnglishInEverySlot<4>({
    "\x07" "That's every missing piece\nof the great gem.",  // 0 voice 1156
    "\x07" "But that creature...\nwhat is it, really?",      // 1 voice 1157
    "\x07" "Huh?! What's that?",                             // 2 voice 1158
    "\x07" "Whoa...!",                                       // 3 voice 1797
});
static_assert(Ev009ALines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 76, kSlots = 5, kMusic = 31, kFlareSound = 1338, kLongSound = 1800;
constexpr int32_t kStands = 82, kWalks = 57, kStartles = 64; // his library's actions
constexpr int32_t kLightTaskList = 1, kShadowTaskList = 5;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;
constexpr uint32_t kWhiteSparks = 0x88FFFFFFu;
constexpr Vec3 kStart = {-1.76f, 734.60f, 1044.35f};

TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

Task* Brakklod() { return BrakklodPlayer(); }
void A(uint8_t curve, int32_t frames, Vec3 at) { EV_CameraMoveA(curve, frames, at.x, at.y, at.z); }
constexpr auto Plays = BrakklodPlaysMotion;
constexpr auto Does = BrakklodDoesAction;
constexpr auto Face = BrakklodNewFace;
void Says(int32_t line, int32_t voice) {
    EV_PlayVoiceAfter(voice);
    EV_MsgShow(Ev009ALines.Line(static_cast<std::size_t>(line)));
}

// Null for a missing task, for a task without work and for one whose block is not made yet, so
// callers need to test just this one result.
LongShadowBlock* BlockOf(Task* task) {
    return task && task->work ? static_cast<LongShadowBlock*>(task->work->workPtrB) : nullptr;
}
// Destroying the task is what puts the light out, through FlashLightTaskDestruct. The ref is
// nulled afterwards, so a second call from CleanUp after a full play finds nothing to destroy.
void DestroyLight() {
    if (Task* light = Ev009A.light.get()) DestroyTask(light);
    Ev009A.light = nullptr;
}

// Steps 1 to 5: his thoughts on the pieces and the creature; the walk.
void OnTheDeck() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    SetMusic(kMusic);
    PlaceBrakklod(kStart, 0x8F00);
    EV_StopPlayer(0);
    EV_ClearMotionQueue(Brakklod());
    Does(kStands, 1.0f, kLoop, 8);
    CameraShot(Ease, 0, {-1.137f, 737.85f, 1039.17f}, 0x1100, 0x8B28, 0);
    CameraShot(Ease, 120, {-2.133f, 737.788f, 1039.23f}, 0x1700, 0x8128, 0xFD00);
    Face("EAAACD");
    Says(0, 1156);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    Face(nullptr);
    CameraShot(Ease, 50, {-11.55f, 738.27f, 1034.10f}, 0x0500, 0x9B28, 0);
    EV_Wait(10);
    // This lies about 0.03 off kEv009AWalkEnd in x and z. The shadow and CleanUp use that
    // constant, so moving one spot without the other would part him from his shadow or make him
    // jump at the end.
    constexpr Vec3 kTo = {-84.27f, 733.54f, 983.22f};
    EV_ClearMotionQueue(Brakklod());
    Does(kWalks, 1.4f, kLoop, 0);
    EV_MoveToPointEx(Brakklod(), kTo.x, kTo.y, kTo.z, 1.4f, 0.0f);
    EV_Wait(10);
    EV_CameraFollowTask(Brakklod());
    Face("EDC");
    Says(1, 1157);
    EV_Wait(1);
    WaitBrakklodsWalk(kTo, 180);
}

// Steps 6 to 8: two short flashes; he turns toward their source and asks.
void TwoFlashes() {
    EV_StartWhiteFlash(1, 1);
    EV_Wait(5);
    EV_ClearMotionQueue(Brakklod());
    Does(kStartles, 1.0f, kOnce, 8);
    EV_WaitMotionQueueEmpty(Brakklod());
    EV_LookAlong(Brakklod(), -90.475f, 740.284f, 971.889f);
    Plays(2, 1.5f, kOnce, 8);
    Plays(7, 1.0f, kLoop, 8);
    // He turns to face the light's source, wherever his walk ended.
    TurnBrakklodToward(kEv009AFlareAt);
    EV_StartWhiteFlash(1, 1);
    Face("B");
    EV_Wait(8);
    Says(2, 1158);
    CameraShot(Ease, 80, {-87.46f, 736.00f, 994.34f}, 0x0900, 0x0328, 0x0100);
    EV_Wait(100);
    // These moves take 95 frames but the wait after them is 90, so the flare breaks out while the
    // camera is still moving.
    A(Lin, 95, {-90.16f, 740.588f, 971.096f});
    EV_CameraPerspective(Lin, 95, 0x1555);
    EV_CameraMoveB(Ease, 95, 0x0400, 0x0328, 0x0100);
    EV_Wait(90);
}

// Steps 9 to 11: the flare, the light from its side and his long shadow.
void TheFlare() {
    EV_StartWhiteFlash(80, 80);
    EmitBits(kEv009AFlareAt, 4, 20, 3.0f, 1.0f, kWhiteSparks, kWhiteSparks);
    StartEventSound(0, kFlareSound, kLongSound);
    const Vec3 at = BesideBrakklod({}, kEv009AWalkEnd);
    CreateLongShadowTask(at.x, at.y, at.z, kEv009AShadowGrowFrames, kEv009AShadowShrinkFrames, kEv009AShadowLength);
    Plays(15, 1.5f, kOnce, 1);
    Ev009A.light = CreateTask(0, kLightTaskList, InitFlashLightTask);
    EV_CameraPerspective(Ease, 20, 0x31C7);
    CameraShot(Ease, 20, {-90.753f, 740.662f, 1004.09f}, 0xF900, 0xF528, -0x100);
    EV_Wait(20);
    Says(3, 1797);
    Plays(14, 1.5f, kLoop, 16);
    EV_MsgClose();
    EV_Wait(30);
    StopEventSound(0);
    EV_FreeMurkoBitEmitter();
    EV_Wait(60);
    Does(kStands, 1.0f, kLoop, 12);
    EV_Wait(50);
    // The waits since the shadow was made add up to 20 + 30 + 60 + 50 = 160 frames, the 80 it
    // grows plus the 80 it shrinks, so it goes once it is back near its resting length. Change the
    // frame constants and these waits together.
    FreeTaskRef(Ev009A.shadow);
    DestroyLight();
    EV_Wait(10);
}

// Played or skipped he stands at the end of his walk; the shadow, the
// sparks and the white are gone and light slot 2 is off once it was lit.
void CleanUp() {
    HandBackControl();
    PlaceBrakklod(kEv009AWalkEnd, kEv009AWalkEndHeading);
    EV_StopPlayer(0);
    FreeTaskRef(Ev009A.shadow);
    EV_FreeMurkoBitEmitter();
    EV_FreeWhiteFlash();
    DestroyLight();
    StopEventSound(0);
    FreeEventSoundSlots();
}

} // namespace

void InitFlashLightTask(Task* task) {
    SetLightType(kEv009ALightSlot, kEv009ALightType);
    // The starting tenths 121 and -69 become 12.1 and -6.9. They are read once, when the task is
    // set up, so a later change to the globals does not reach the slot.
    SetLightParams(kEv009ALightSlot, 0.0f, static_cast<float>(Ev009ALightValue) * 0.1f,
                   static_cast<float>(Ev009AAmbient) * 0.1f);
    SetLightColor(kEv009ALightSlot, 1.0f, 1.0f, 1.0f);
    // The flare lies about 698 units from him along z and 41 along x, so a light straight along z
    // comes near its true line and agrees with the shadow, which stretches along z too.
    SetLightDirection(kEv009ALightSlot, 0.0f, 0.0f, 1.0f);
    // It only sets the light slot, which the lit models read: no display.
    task->exec = NullFunction;
    task->destructor = FlashLightTaskDestruct;
}

void FlashLightTaskDestruct(Task*) { LightOff(kEv009ALightSlot); }

void CreateLongShadowTask(float x, float y, float z, int32_t growFrames, int32_t shrinkFrames, float target) {
    Ev009A.shadow = CreateTask(kTaskWork, kShadowTaskList, InitLongShadowTask);
    if (Ev009A.shadow.get() == nullptr) return;
    EV_Wait(1);
    // Fetched again from the ref, as the task may have been destroyed during the wait; BlockOf
    // accepts a null.
    Task* t = Ev009A.shadow.get();
    LongShadowBlock* block = BlockOf(t);
    if (block == nullptr) return;
    t->work->position = {x, y, z};
    t->work->mode = kLongShadowGrowing;
    // The scale starts at 1, so just the part beyond it is spread over the frames: a target of 8
    // in 80 frames gives 7 / 80 = 0.0875 a pass. Both frame counts are divisors and must not be 0.
    const float length = target - 1.0f;
    *block = {length / static_cast<float>(growFrames), length / static_cast<float>(shrinkFrames), 1.0f, target};
}

void InitLongShadowTask(Task* task) {
    if (task->work != nullptr && task->work->workPtrB == nullptr)
        task->work->workPtrB = AllocMemoryZero(1, sizeof(LongShadowBlock));
    task->exec = LongShadowTaskExec;
    task->display = DrawLongShadow;
    // Frees the block, when there is one.
    task->destructor = EV_FreeTaskWorkBlock;
}

void LongShadowTaskExec(Task* task) {
    LongShadowBlock* b = BlockOf(task);
    if (b == nullptr) return;
    int8_t& mode = task->work->mode;
    if (mode == kLongShadowGrowing) {
        b->scale += b->growStep;
        // The steps add up with rounding, so an overshoot is cut back to the target. Shrinking
        // begins on the next pass, because its branch is the else of this one.
        if (b->scale > b->target) {
            b->scale = b->target;
            mode = kLongShadowShrinking;
        }
    } else if (mode == kLongShadowShrinking) {
        b->scale -= b->shrinkStep;
        if (b->scale < 1.0f) {
            b->scale = 1.0f;
            mode = kLongShadowResting;
        }
    }
    // Drawn once a frame, on its last pass.
    if (LogicPassesLeft == 0) DrawLongShadow(task);
}

void DrawLongShadow(Task* task) {
    const LongShadowBlock* b = BlockOf(task);
    if (b == nullptr) return;
    const Vec3 at = task->work->position;
    const float s = b->scale;
    SetLevelTexlist();
    kvPushMatrix(nullptr);
    // Moved before it is scaled, so the shift itself is not stretched. The s - 1 carries the
    // centre along as the shadow lengthens: 0 at rest, 7 at length 8. The 0.5 lifts the flat quad
    // off the deck.
    kvTranslate(nullptr, at.x, at.y + 0.5f, at.z + s - 1.0f);
    kvScale(nullptr, 1.0f, 1.0f, s);
    DrawObjectCulled(&DropShadowObject, std::max(s, 1.0f));
    kvPopMatrix(1);
}

const LongShadowBlock* LongShadowOf(const Task* task) {
    return task && task->work ? static_cast<const LongShadowBlock*>(task->work->workPtrB) : nullptr;
}

LongShadowSpan LongShadowReach(const Task* task) {
    const LongShadowBlock* b = LongShadowOf(task);
    if (b == nullptr) return {};
    // The drop-shadow quad runs from -5 to 5 along z before its stretch.
    const float centre = task->work->position.z + b->scale - 1.0f;
    // Has to follow the same shift and scale as DrawLongShadow. At z 0 and scale 8 the centre is 7
    // and the half length 40, giving -33 to 47; at rest it is -5 to 5.
    return {centre - 5.0f * b->scale, centre + 5.0f * b->scale};
}

void Ev009AMain(int32_t mode) {
    if (mode == EventMode::Play) {
        Ev009ALightValue = kEv009ALightTenths;
        Ev009AAmbient = kEv009AAmbientTenths;
        ClearEventWork(Ev009A);
        OnTheDeck();
        TwoFlashes();
        TheFlare();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev009AHeader = {Ev009AMain, Packs};

void BindEv009A() { BindBrakklodSceneKit(); }
