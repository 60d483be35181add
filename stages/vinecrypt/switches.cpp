/*
 * Runs the pressable blue switches, a door that opens once its three child switches have been
 * pressed, a side door that opens from one side only, and two inert markers. Blue switches share
 * their state through AokiSwitchTable by id, so one can answer to another. The three-switch door
 * creates its switches, runs them from its own exec and watches their modes through
 * TripleDoorSwitches; they read back its lamp mask to time the camera shot. Both doors share the
 * drawing, shake and box helpers, and keep their position fixed while a separate rise moves model
 * and box. Each main function must set up its record before the matching exec runs.
 */
#include "stages/vinecrypt/switches.h"

#include <cmath>
#include <cstdlib>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/input/game_input.h"
#include "fields/field_destructors.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "host/trace.h"
#include "objects/common/switches.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"

uint8_t AokiSwitchTable[kAokiSwitchCount] = {};
// The index is the switch's number throughout: its place, its bit in the door's mask and its row
// in the lamp tables. An entry is null when the child task could not be made.
Task* TripleDoorSwitches[kTripleDoorSwitchCount] = {};
// One countdown for all three door switches, so it can time only one camera shot at a time.
static int32_t DoorShotTimer = 0;
VinecryptSwitchModels VinecryptSwitches{};

const DoorSwitchPlace TripleDoorSwitchPlaces[kTripleDoorSwitchCount] = {
    {{5375.5f, -2610.0f, 1644.0f}, 0x1770},
    {{5194.0f, -2480.0f, 1335.0f}, 0},
    {{5410.0f, -2545.0f, 1016.0f}, 0x07D0},
};

namespace {

constexpr uint32_t kAokiCollisionFlags = 0x60000000;
constexpr uint8_t kOn = 0x01, kChanged = 0x02;
constexpr uint16_t kPlayerNear = 0x0100;
constexpr uint32_t kLampLitBit = 0x2000000;
constexpr uint32_t kLampAttributes = 0x2180000;
constexpr uint32_t kButtonDrawControl = 0x16C, kNormalDrawControl = 0x36C;

constexpr CollisionEntry kDoorBox = {0, kShapeBox, 0x77, 0, 0, {0, 22, 0}, 2, 22, 26, 0, {0, 0, 0}};
constexpr CollisionEntry kDoorSwitchBox = {0, kShapeBox, 0x77, 0, 0, {0, 2, 0}, 8, 3, 8, 0, {0, 0, 0}};

// The blue switch's record: the kind and id in work word A's halves, the
// press latch and the lamp's brightness in the object word's first two bytes
// (its upper half is the blink countdown the common switch timer keeps), the
// press timer in spare byte B, kind 2's off timer in the spare word.
uint16_t Kind(const TaskWork* tw) { return tw->workHalvesA[0]; }
int16_t Id(const TaskWork* tw) { return tw->workSignedHalvesA[1]; }
uint8_t& Latch(TaskWork* tw) { return tw->objectBytes[0]; }
uint8_t& Brightness(TaskWork* tw) { return tw->objectBytes[1]; }
uint16_t& Blink(TaskWork* tw) { return tw->objectHalves[1]; }
// Switches with the same id get the same table byte. The id must already have gone through
// AokiSwitchId, since the index is not checked here.
uint8_t& Entry(const TaskWork* tw) { return AokiSwitchTable[Id(tw)]; }
bool IsOn(const TaskWork* tw) { return (Entry(tw) & kOn) != 0; }

// Some kinds call this on every pass while pressed, so the click is tied to the state really
// changing. kChanged is raised even if the switch was already on, which is what restarts a timed
// switch of the same id.
void SetOn(TaskWork* tw) {
    if (!IsOn(tw)) PlaySound(kAokiClickSound, nullptr, 0, 0);
    Entry(tw) |= kOn | kChanged;
}

void SetOff(TaskWork* tw) {
    if (IsOn(tw)) PlaySound(kAokiClickSound, nullptr, 0, 0);
    Entry(tw) = static_cast<uint8_t>((Entry(tw) & ~kOn) | kChanged);
}

// Lighting jumps to full brightness at once. Going dark only clears the sub-mode, and
// AokiSwitchMain then fades the brightness pass by pass.
void ShowLit(TaskWork* tw, bool lit) {
    tw->subMode = lit ? 1 : 0;
    if (lit) Brightness(tw) = 255;
}

// Kind 2: on while pressed, then off after its time, blinking faster as the
// time runs out; another switch of its id turning on starts the time again.
void OffAfterAWhile(TaskWork* tw, bool pressed) {
    const uint16_t time = AokiSwitchOffTime(tw->scale.z);
    // The change flag is taken here and cleared, so one change is handled once. If the entry went
    // off instead, the lamp and the blink countdown are cleared with it.
    if ((Entry(tw) & kChanged) != 0) {
        Entry(tw) &= static_cast<uint8_t>(~kChanged);
        if (IsOn(tw)) {
            ShowLit(tw, true);
            tw->spareWord = time;
            SwitchPressTimer(tw);
        } else {
            tw->subMode = 0;
            Blink(tw) = 0;
        }
    }
    // While pressed, the off time is refilled on each pass, so the countdown really starts at the
    // first pass without a press.
    if (pressed) {
        SetOn(tw);
        ShowLit(tw, true);
        tw->spareWord = time;
        SwitchPressTimer(tw);
        return;
    }
    if (!IsOn(tw)) {
        tw->subMode = 0;
        return;
    }
    // The blink countdown has run out: flip the lamp, click, and let the common timer set the next
    // interval. Only the lamp flips here; the switch stays on in the table.
    if (Blink(tw) == 0) {
        tw->subMode = tw->subMode != 0 ? 0 : 1;
        if (tw->subMode != 0) Brightness(tw) = 255;
        SwitchPressTimer(tw);
        PlaySound(kAokiClickSound, nullptr, 0, 0);
    } else {
        --Blink(tw);
    }
    // With an off time of 5 the word goes 4, 3, 2, 1, 0 over the five passes after the last
    // pressed one, and the fifth turns the switch off. The test for zero first keeps the unsigned
    // word from wrapping.
    if (tw->spareWord != 0 && --tw->spareWord == 0) {
        SetOff(tw);
        tw->subMode = 0;
    }
}

void RunKind(TaskWork* tw, bool pressed) {
    switch (Kind(tw)) {
    case kAokiPush:
        // This kind has no memory: it writes its own press into the table on every pass and lights
        // by that press, not by the table.
        if (pressed) SetOn(tw);
        else SetOff(tw);
        ShowLit(tw, pressed);
        break;
    case kAokiOffAfterAWhile: OffAfterAWhile(tw, pressed); break;
    case kAokiTurnOnOnly:
        if (pressed) SetOn(tw);
        // Lit from the table, so it also lights when another switch of the same id turned the
        // entry on.
        ShowLit(tw, IsOn(tw));
        break;
    default: // toggle, and the undefined kind that acts as one
        // The latch allows one toggle per press. It is released only by a pass without a press, so
        // standing on the switch does not flip it again and again.
        if (pressed && Latch(tw) == 0) {
            if (IsOn(tw)) SetOff(tw);
            else SetOn(tw);
            Latch(tw) = 1;
        } else if (!pressed) {
            Latch(tw) = 0;
        }
        ShowLit(tw, IsOn(tw));
        break;
    }
}

// Edits the model's materials in place, so the textures and lit bit stay until the next call.
// Indices past the model's material count are skipped, and a null model is left alone.
void SetMaterialTextures(Model* model, int a, int b, uint32_t ta, uint32_t tb, bool lit) {
    if (model == nullptr) return;
    const int idx[2] = {a, b};
    const uint32_t tex[2] = {ta, tb};
    for (int i = 0; i < 2; ++i) {
        if (idx[i] >= model->materialCount) continue;
        ModelMaterial& m = model->materials[idx[i]];
        m.texture = tex[i];
        m.attributes = lit ? m.attributes | kLampLitBit : m.attributes & ~kLampLitBit;
    }
}

// The door frame's lamps and the switches' buttons take these texture pairs.
constexpr int kFrameLampMaterials[3][2] = {{5, 4}, {6, 3}, {7, 2}};
// Each row belongs to one lamp and pairs up with its two materials. Frame lamp 0, for instance,
// has materials 5 and 4, which take textures 4 and 3 when dark and 9 and 10 when lit.
constexpr uint32_t kDarkTextures[3][2] = {{4, 3}, {5, 2}, {6, 1}};
constexpr uint32_t kLitTextures[3][2] = {{9, 10}, {11, 12}, {13, 14}};

// Gives null when there is no frame object; SetMaterialTextures accepts that, so the lamp calls
// need no check of their own.
Model* FrameModel() {
    return VinecryptSwitches.doorFrame != nullptr ? static_cast<Model*>(VinecryptSwitches.doorFrame->model) : nullptr;
}

void FrameLamp(int i, bool lit) {
    const uint32_t(*t)[2] = lit ? kLitTextures : kDarkTextures;
    SetMaterialTextures(FrameModel(), kFrameLampMaterials[i][0], kFrameLampMaterials[i][1], t[i][0], t[i][1], lit);
}

void ButtonLamp(int i, bool lit) {
    const uint32_t(*t)[2] = lit ? kLitTextures : kDarkTextures;
    SetMaterialTextures(VinecryptSwitches.doorSwitchButton, 1, 2, t[i][0], t[i][1], lit);
}

// The door's record: the mask of switches whose shot ran in the sub-mode,
// the shake counter in the spare word, the rise in the object word and the
// shake offset in work word A (both as floats).
float& Rise(TaskWork* tw) { return tw->objectFloat; }
float& Shake(TaskWork* tw) { return tw->workFloatA; }
float& Sink(TaskWork* tw) { return tw->objectFloat; }

// The box centre is relative to the task's position, which never moves, so the callers add the
// rise to the 22 that kDoorBox starts with.
void SetBoxCentreY(TaskWork* tw, float y) {
    if (tw->collision != nullptr && tw->collision->entries != nullptr) tw->collision->entries[0].centre.y = y;
}

// Shakes the door by a counter: every 17th a big step, 0 / + / - in turn.
void StepShake(TaskWork* tw, float big, float small) {
    // The big step shows only when the counter is not also a multiple of 3: at 17 the offset is
    // -big, at 34 +big, at 51 zero. Counter 0 gives offset 0, which the doors use to come to rest.
    const float amount = tw->spareWord % 17 == 0 ? big : small;
    switch (tw->spareWord % 3) {
    case 0: Shake(tw) = 0.0f; break;
    case 1: Shake(tw) = amount; break;
    default: Shake(tw) = -amount; break;
    }
    ++tw->spareWord;
}

void DrawDoor(const TaskWork* tw) {
    if (VinecryptSwitches.door == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + tw->objectFloat, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    // Applied after the turn, so the shake runs along the door's own z axis, the wide side of its
    // box, whatever way the door faces.
    if (tw->workFloatA != 0.0f) kvTranslate(nullptr, 0.0f, 0.0f, tw->workFloatA);
    DrawObjectCulled(VinecryptSwitches.door, 1.0f);
    kvPopMatrix1();
}

int BitsSet(uint8_t mask) { return (mask & 1) + ((mask >> 1) & 1) + ((mask >> 2) & 1); }

} // namespace

// ---- the blue switch ----

uint16_t AokiSwitchKind(float scaleX) {
    const auto k = static_cast<int64_t>(scaleX);
    return static_cast<uint16_t>(k < 0 ? 0 : k > kAokiUndefined ? kAokiUndefined : k);
}

// Clamped to the table's range, because Entry uses the result as an index: a negative value
// becomes 0 and too large a one the last entry.
int16_t AokiSwitchId(float scaleY) {
    const auto id = static_cast<int64_t>(scaleY);
    return static_cast<int16_t>(id < 0 ? 0 : id >= kAokiSwitchCount ? kAokiSwitchCount - 1 : id);
}

uint16_t AokiSwitchOffTime(float scaleZ) {
    // Values outside the range fall back to 5 instead of being clamped to the nearer end: 30000
    // gives 5, not 29999. The result is never 0, so the countdown in OffAfterAWhile can always
    // finish.
    return scaleZ > 5.0f && scaleZ < 30000.0f ? static_cast<uint16_t>(scaleZ) : 5;
}

void AokiSwitchMain(Task* task) {
    TaskWork* tw = task->work;
    // Set-up happens on the first pass only, and that same pass then goes on to run the switch.
    if (tw->mode == 0) {
        task->destructor = ReleaseDynamicObject10A;
        task->display = DrawAokiSwitch;
        tw->workHalvesA[0] = AokiSwitchKind(tw->scale.x);
        tw->workSignedHalvesA[1] = AokiSwitchId(tw->scale.y);
        tw->spareWord = 0;
        tw->spareByteB = 0;
        tw->subMode = 0;
        // One write clears the latch, the brightness and the blink countdown, which all live in
        // this word.
        tw->objectWord = 0;
        tw->workPtrB = nullptr;
        // Without a node the switch still runs and draws, but nothing is registered for collision
        // and workPtrB stays null.
        if (ObjectNode* node = AllocDynamicObject()) {
            node->flags = 0;
            node->model = VinecryptSwitches.aokiButton;
            node->position = tw->position;
            node->rotation[0] = tw->rotation.x;
            node->rotation[1] = tw->rotation.y;
            node->rotation[2] = tw->rotation.z;
            node->scale = {1.0f, 1.0f, 1.0f};
            node->child = node->sibling = nullptr;
            RegisterDynamicCollision(kAokiCollisionFlags, task, node);
            tw->workPtrB = node;
        }
        tw->mode = 1;
    }
    DrawAokiSwitch(task);
    if (FindPlayerInSphere(&tw->position, kAokiNearRange) != 0) tw->flags |= kPlayerNear;
    else tw->flags &= static_cast<uint16_t>(~kPlayerNear);
    // The press read here was stored on the previous pass. After the last contact the timer holds
    // kAokiPressHold, so the switch counts as pressed for that many more passes, which bridges
    // short gaps in contact.
    RunKind(tw, tw->spareByteB != 0);
    if (IsPlayerOnObject(0, task) != 0) tw->spareByteB = kAokiPressHold;
    else if (tw->spareByteB > 0) --tw->spareByteB;
    // Fades an unlit lamp by 30 a pass down to 20: from 255 it goes 225, 195, 165, 135, 105, 75,
    // 45, 20. The test against 49 keeps the subtraction from ending below 20.
    if (tw->subMode == 0) Brightness(tw) = Brightness(tw) > 49 ? static_cast<uint8_t>(Brightness(tw) - 30) : 20;
}

void DrawAokiSwitch(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    if (FindPlayerInSphere(&tw->position, kAokiDrawRange) == 0) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (VinecryptSwitches.aokiBase != nullptr) DrawModelCulled(VinecryptSwitches.aokiBase, 1.0f);
    // The button sits 0.6 higher while the switch is off. The base is already drawn, so only the
    // button moves.
    if (!IsOn(tw)) kvTranslate(nullptr, 0.0f, 0.6f, 0.0f);
    if (Model* button = VinecryptSwitches.aokiButton) {
        kvSetDrawControl(kButtonDrawControl);
        const uint32_t b = Brightness(tw);
        // All blue switches draw the same button model, so each must write its own brightness just
        // before drawing. The colour is a grey with alpha 200: brightness 20 gives 0xC8141414.
        for (int i = 1; i <= 2 && i < button->materialCount; ++i) {
            button->materials[i].diffuse = (200u << 24) | (b << 16) | (b << 8) | b;
            button->materials[i].attributes = kLampAttributes;
        }
        kvDrawModel(button);
        kvSetDrawControl(kNormalDrawControl);
    }
    kvPopMatrix1();
}

// ---- the three-switch door ----

void TripleSwitchDoorMain(Task* task) {
    TaskWork* tw = task->work;
    tw->spareWord = 0;
    tw->subMode = 0;
    tw->mode = kDoorClosed;
    Rise(tw) = 0.0f;
    Shake(tw) = 0.0f;
    // The lamp textures live in the shared models and not in this task, so they are put back here;
    // otherwise lamps lit in an earlier run would still show.
    for (int i = 0; i < kTripleDoorSwitchCount; ++i) {
        FrameLamp(i, false);
        ButtonLamp(i, true);
    }
    for (int i = 0; i < kTripleDoorSwitchCount; ++i) {
        Task* sw = CreateChildTask(kTaskWork, DoorSwitchExec, task);
        TripleDoorSwitches[i] = sw;
        // A missing switch can never set its bit, so the door then stays closed.
        if (sw == nullptr) continue;
        sw->work->spareByteB = static_cast<uint8_t>(i);
        sw->work->position = TripleDoorSwitchPlaces[i].position;
        sw->work->rotation = {0, TripleDoorSwitchPlaces[i].yaw, 0};
        sw->work->mode = kDoorSwitchUp;
        Sink(sw->work) = 0.0f;
        InitCollision(sw, &kDoorSwitchBox, 1, 4);
        sw->display = DrawDoorSwitch;
    }
    InitCollision(task, &kDoorBox, 1, 4);
    task->exec = TripleSwitchDoorExec;
    task->destructor = DeleteTaskNow;
    task->display = DrawTripleSwitchDoor;
}

void TripleSwitchDoorExec(Task* task) {
    TaskWork* tw = task->work;
    // Returning here also stops the child switches, since they run only from the end of this
    // function.
    if (IsOutOfCameraRange(task, 1000000.0f) != 0) return;
    switch (tw->mode) {
    case kDoorClosed:
        for (int i = 0; i < kTripleDoorSwitchCount; ++i) {
            const Task* sw = TripleDoorSwitches[i];
            // A lamp lights once, when its switch has reached the second part of its shot. The
            // children run after this loop, so the door sees that mode one pass later.
            if ((tw->subMode & (1u << i)) != 0 || sw == nullptr || sw->work->mode != kDoorSwitchShotEnd) continue;
            tw->subMode |= static_cast<uint8_t>(1u << i);
            host::trace::event("stage", "vinecrypt door lamp " + std::to_string(i) + " lit");
            FrameLamp(i, true);
            PlaySound(kDoorLampSound, nullptr, 0, 0);
        }
        // All three bits are set, in whatever order the switches were pressed; lamps 0 and 2 alone
        // would give 5.
        if (tw->subMode == 7) {
            tw->mode = kDoorRising;
            tw->spareWord = 0;
            Rise(tw) = 0.0f;
            PlaySoundVolume(kDoorMoveSound, task, 1, 0);
        }
        break;
    case kDoorRising:
        Rise(tw) += kDoorRiseStep;
        if (Rise(tw) >= kDoorRise) {
            Rise(tw) = kDoorRise;
            SetBoxCentreY(tw, kDoorRise + 22.0f);
            // Must be zeroed before StepShake below: counter 0 gives offset 0, so the door stops
            // straight. No later pass shakes it, so another offset would remain for good.
            tw->spareWord = 0;
            tw->mode = kDoorOpen;
            host::trace::event("stage", "vinecrypt three-switch door open");
            StopSoundByOwner(task);
        } else {
            SetBoxCentreY(tw, Rise(tw) + 22.0f);
        }
        StepShake(tw, 2.5f, 0.5f);
        break;
    default: break;
    }
    RunChildTasks(task);
    if (tw->collision != nullptr) RegisterCollision(tw);
    DrawTripleSwitchDoor(task);
}

void DrawTripleSwitchDoor(Task* task) {
    if (LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    DrawDoor(task->work);
    if (VinecryptSwitches.doorFrame == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, kDoorFramePlace.x, kDoorFramePlace.y, kDoorFramePlace.z);
    kvRotateY(nullptr, 0x8000);
    DrawObjectCulled(VinecryptSwitches.doorFrame, 1.0f);
    kvPopMatrix1();
}

void DoorSwitchExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kDoorSwitchUp:
        // The press arrives as a flag and is cleared when taken. The modes only move forward from
        // here and none leads back to kDoorSwitchUp, so each switch works once.
        if ((tw->flags & kWorkCarrying) != 0) {
            tw->flags &= static_cast<uint16_t>(~kWorkCarrying);
            PlaySound(kDoorPressSound, nullptr, 0, 0);
            tw->mode = kDoorSwitchShot;
            host::trace::event("stage", "vinecrypt door switch " + std::to_string(tw->spareByteB) + " pressed");
            // The fixed view of the door while its lamp lights.
            if (CameraView != nullptr) {
                CameraView->scale = kDoorShotCamera;
                CameraView->objectFloat = kDoorShotTarget.x;
                CameraView->workFloatA = kDoorShotTarget.y;
                CameraView->workFloatB = kDoorShotTarget.z;
            }
            SetCameraFlag4(0);
            SetCameraMode(62, 0);
            DoorShotTimer = kDoorShotFirst;
            ClearPlayerInputFlag(0);
            ButtonLamp(tw->spareByteB, false);
        }
        break;
    case kDoorSwitchShot:
        // An equality test on a falling timer, so kDoorShotFirst must be at least 50 or this step
        // is never reached.
        if (DoorShotTimer-- == 50) {
            const Task* door = task->parent;
            const uint8_t mask = door != nullptr ? door->work->subMode : 0;
            // The last switch holds the shot long enough to see the door rise.
            DoorShotTimer = BitsSet(mask) >= 2 ? kDoorShotLong : kDoorShotShort;
            tw->mode = kDoorSwitchShotEnd;
        }
        break;
    case kDoorSwitchShotEnd:
        // The value is compared before it is lowered, so a shot set to 2 ends on the third pass.
        // What follows undoes the press: player input, camera mode and camera flag are given back.
        if (DoorShotTimer-- == 0) {
            SetPlayerInputFlag(0);
            RestoreCameraMode();
            SetCameraSubMode(0);
            tw->mode = kDoorSwitchSinking;
            SetCameraFlag4(1);
        }
        break;
    case kDoorSwitchSinking:
        Sink(tw) -= kDoorRiseStep;
        if (Sink(tw) <= kDoorSwitchSink) {
            Sink(tw) = kDoorSwitchSink;
            tw->mode = kDoorSwitchDown;
        }
        if (tw->collision != nullptr && tw->collision->entries != nullptr) {
            // Half height and centre get the same value, so the box keeps its bottom at 0 while
            // its top follows the button. At a sink of -2 both are 1, and the box spans 0 to 2.
            tw->collision->entries[0].b = Sink(tw) * 0.5f + 2.0f;
            tw->collision->entries[0].centre.y = Sink(tw) * 0.5f + 2.0f;
        }
        break;
    default: break;
    }
    if (tw->collision != nullptr) RegisterCollision(tw);
    DrawDoorSwitch(task);
}

void DrawDoorSwitch(Task* task) {
    if (LogicPassesLeft != 0 || VinecryptSwitches.doorSwitchBase == nullptr) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawModel(VinecryptSwitches.doorSwitchBase);
    const Vec3& at = VinecryptSwitches.doorSwitchButtonAt;
    // The sink is zero or negative, so adding it lowers the button into its base.
    kvTranslate(nullptr, at.x, at.y + tw->objectFloat, at.z);
    if (VinecryptSwitches.doorSwitchButton != nullptr) DrawModel(VinecryptSwitches.doorSwitchButton);
    kvPopMatrix1();
}

// ---- the side door ----

void SideDoorMain(Task* task) {
    TaskWork* tw = task->work;
    tw->spareWord = 0;
    tw->mode = kSideDoorClosed;
    Rise(tw) = 0.0f;
    Shake(tw) = 0.0f;
    tw->workWordB = 0;
    // Stores the unit direction the door faces, its own -x axis, in the scale, which DrawDoor does
    // not use for sizing. At yaw 0 this is (-1, 0, 0).
    tw->scale.x = -kvCos(tw->rotation.y);
    tw->scale.z = kvSin(tw->rotation.y);
    InitCollision(task, &kDoorBox, 1, 4);
    task->exec = SideDoorExec;
    task->display = DrawSideDoor;
}

void SideDoorExec(Task* task) {
    // Comes before anything touches the work record, as the task is being removed when this
    // returns true.
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    const bool near = IsPlayer0InCylinder(&tw->position, kSideDoorRadius, kSideDoorHalfHeight) != 0;
    switch (tw->mode) {
    case kSideDoorClosed: {
        Vec3 p{};
        if (!near || GetPlayerHistory(0, 0, &p, nullptr) == 0) break;
        // The dot product is positive only on the side the door faces. At yaw 0 the player must
        // have a smaller x than the door; from behind or exactly in its plane it stays closed.
        if ((p.x - tw->position.x) * tw->scale.x + (p.z - tw->position.z) * tw->scale.z <= 0.0f) break;
        tw->mode = kSideDoorOpening;
        tw->spareWord = 0;
        Rise(tw) = 0.0f;
        tw->workWordB = 1;
        PlaySoundVolume(kDoorMoveSound, task, 1, 0);
        break;
    }
    case kSideDoorOpening: {
        Rise(tw) += kDoorRiseStep;
        if (Rise(tw) >= kDoorRise) {
            Rise(tw) = kDoorRise;
            // As with the large door, counter 0 makes the StepShake below leave no sideways
            // offset.
            tw->spareWord = 0;
            tw->mode = kSideDoorOpen;
            StopSoundByOwner(task);
        }
        SetBoxCentreY(tw, Rise(tw) + 22.0f);
        // Sparks from the door's lower edge at either side while it is low.
        const float h = Random01() * kDoorRise + Rise(tw);
        if (h <= 22.0f) {
            // The shake counter's parity alternates the two ends, 24 to either side along the
            // door's width and so just inside the box's 26.
            const float side = tw->spareWord % 2 != 0 ? 24.0f : -24.0f;
            const Vec3 at{tw->position.x + side * kvSin(tw->rotation.y), tw->position.y + h,
                          tw->position.z + side * kvCos(tw->rotation.y)};
            const Vec3 v{tw->scale.x, 0.0f, tw->scale.z};
            SpawnSpriteFxSpin(&at, &v, 1.0f);
        }
        StepShake(tw, 0.4f, 0.2f);
        break;
    }
    case kSideDoorOpen:
        // Distance is checked only when fully open. An opening door always finishes first, and a
        // closing one must reach the bottom before it can open again, even if the player is back.
        if (!near) {
            tw->mode = kSideDoorClosing;
            PlaySoundVolume(kDoorMoveSound, task, 1, 0);
        }
        break;
    case kSideDoorClosing:
        Rise(tw) -= kDoorRiseStep;
        if (Rise(tw) <= 0.0f) {
            Rise(tw) = 0.0f;
            tw->spareWord = 0;
            tw->mode = kSideDoorClosed;
            StopSoundByOwner(task);
        }
        SetBoxCentreY(tw, Rise(tw) + 22.0f);
        StepShake(tw, 0.4f, 0.2f);
        break;
    default: break;
    }
    if (tw->collision != nullptr) RegisterCollision(tw);
    DrawSideDoor(task);
}

void DrawSideDoor(Task* task) {
    if (LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    DrawDoor(task->work);
}

// ---- the markers ----

namespace {
// Leaves a task that draws nothing and needs no clean-up; the mode is all that tells the two
// markers apart. Repeated calls write the same values.
void DoorMarker(Task* task, int8_t mode) {
    TaskWork* tw = task->work;
    tw->mode = mode;
    task->destructor = NullFunction;
    task->display = NullFunction;
}
} // namespace

void DoorMarkerMain(Task* task) { DoorMarker(task, 0); }
void DoorMarker2Main(Task* task) { DoorMarker(task, 1); }
