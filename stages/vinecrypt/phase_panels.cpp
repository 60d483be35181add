/*
 * Runs wall panels and floor switches that share one phase record. Each switch and panel calls
 * StepPanelPhase first in its pass, but only the first caller in a logic frame advances the
 * counter and sets gravity back to angles 0, 0. A fresh press on a switch steps the phase and
 * starts the glide; each panel then works out its place from the shared phase and counter and its
 * own route. A panel turns gravity after that reset, so the turn lasts only while a panel renews
 * it. The first user clears the record, and the destructors count users down.
 */
#include "stages/vinecrypt/phase_panels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "characters/torvy/partner.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/object_helpers.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/gravity.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/vinecrypt/light_puzzle.h"

PanelPhaseStateRecord PanelPhaseState{};
PhasePanelModels PhasePanels{};

// Read as [route][phase]. Every route is at home in phase 0, and successive places, the last back
// to the first included, lie one unit apart along one axis, so no glide is diagonal.
const PanelRouteStep PanelRouteTable[kPanelRoutes][kPanelPhases] = {
    {{0, 0}, {0, 1}, {1, 1}, {1, 0}},   {{0, 0}, {-1, 0}, {-1, -1}, {0, -1}}, {{0, 0}, {-1, 0}, {-2, 0}, {-1, 0}},
    {{0, 0}, {1, 0}, {1, -1}, {0, -1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}},     {{0, 0}, {0, 1}, {0, 2}, {0, 1}},
    {{0, 0}, {0, -1}, {0, -2}, {0, -1}}, {{0, 0}, {1, 0}, {2, 0}, {1, 0}},
};

namespace {

constexpr CollisionEntry Cylinder(float y) {
    return {0, kShapeUprightCylinder, 0x77, 0, 0, {0, y, 0}, 15.0f, 3.5f, 0, 0, {0, 0, 0}};
}
constexpr CollisionEntry kSwitchCylinders[2] = {Cylinder(4.0f), Cylinder(7.5f)};
constexpr float kPanelNear = 100.0f;
constexpr uint16_t kPresenceBit = 0x0100;
constexpr float kPanelLateBias = -38000.0f;
constexpr Vec3 kPanelOffset{0.0f, 0.0f, 2.5f}, kGlowOffset{0.0f, 0.0f, 2.6f}, kPulseOffset{0.0f, 0.0f, 0.15f};
constexpr float kFlashGrowth = 0.02f, kFlashFade = 0.03f, kFlashBase = 0.55f, kFlashThin = 0.05f;
constexpr uint32_t kFlashDrawControl = 0x1C, kFlashAttrMask = 0x100000;

uint8_t FrameByte() { return static_cast<uint8_t>(FrameCount & 0xFF); } // the logic frame count (GetFrameCounter)

float& ButtonHeight(TaskWork* tw) { return tw->workFloatB; }
uint16_t Mask(const TaskWork* tw) { return tw->spareWord; }
bool ActiveIn(const TaskWork* tw, uint8_t phase) { return (Mask(tw) >> phase) & 1; }
// The & 7 keeps the route inside the eight rows whatever the mask holds; phase must be 0-3. A mask
// of 0x15 means route 1, active in phases 0 and 2.
const PanelRouteStep& Step(const TaskWork* tw, uint8_t phase) { return PanelRouteTable[(Mask(tw) >> 4) & 7][phase]; }
ObjectNode* LandNode(TaskWork* tw) { return static_cast<ObjectNode*>(tw->workPtrB); }

void AddUser() {
    // The last value sets users to 1, replacing the increment just made. Storing the present frame
    // byte keeps the record from stepping before the next logic frame.
    if (PanelPhaseState.users++ == 0) PanelPhaseState = {0, 0, 0, FrameByte(), 1};
}

void LightLamps(bool lit) {
    Model* m = PhasePanels.switchLamps;
    if (m == nullptr || m->materials == nullptr) return;
    for (int i = 0; i < 2 && i < m->materialCount; ++i) {
        if (lit) m->materials[i].attributes |= kPhaseLampLit;
        else m->materials[i].attributes &= ~kPhaseLampLit;
    }
}

// Player 0 in the box before the panel's face, in its yaw's frame.
bool InFront(const TaskWork* tw) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return false;
    const float dx = p->position.x - tw->scale.x, dy = p->position.y - tw->scale.y, dz = p->position.z - tw->scale.z;
    const float c = kvCos(tw->rotation.y), s = kvSin(tw->rotation.y);
    // Turns the world offset into the panel's frame: at yaw 0 forward is dz and side is dx, at a
    // quarter turn (0x4000) forward is dx and side is -dz.
    const float forward = dz * c + dx * s, side = dx * c - dz * s;
    return side >= -kPanelFrontHalfWidth && side <= kPanelFrontHalfWidth && dy >= -kPanelFrontHalfWidth &&
           dy <= kPanelFrontHalfWidth && forward >= kPanelFrontNear && forward <= kPanelFrontFar;
}

void MakeFlash(const TaskWork* panel) {
    Task* flash = CreateTask(kTaskWork, 2, PanelFlashExec);
    if (flash == nullptr) return;
    flash->work->position = panel->scale;
    flash->work->rotation.y = panel->rotation.y;
}

void MakePanelLand(Task* task) {
    TaskWork* tw = task->work;
    const ObjectNode* t = PhasePanels.panelLand;
    if (t == nullptr) return;
    ObjectNode* node = AllocDynamicObject();
    if (node == nullptr) return;
    *node = *t;
    node->position = tw->position;
    node->rotation[0] = node->rotation[2] = 0;
    node->rotation[1] = tw->rotation.y;
    node->child = node->sibling = nullptr;
    tw->workPtrB = node;
    RegisterDynamicCollision(kPanelLandFlags, task, node);
}

void DrawAt(Model* model, const Vec3& offset, uint32_t flags) {
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, offset.x, offset.y, offset.z);
    LateDrawModelCulled(model, flags, 1.0f);
    kvPopMatrix1();
}

} // namespace

// Moves side units along the wall and up units vertically. At yaw 0, side -1 and up -1 take a home
// at x 100, y 200 to x 50, y 150; at yaw 0x4000 a positive side goes along -z.
Vec3 PanelPlace(const Vec3& home, int32_t yaw, float side, float up) {
    return {home.x + kPanelRouteUnit * side * kvCos(yaw), home.y + kPanelRouteUnit * up,
            home.z - kPanelRouteUnit * side * kvSin(yaw)};
}

void StepPanelPhase(Task* task) {
    TaskWork* tw = task->work;
    const float radius = (PhasePanels.panel != nullptr ? PhasePanels.panel->radius : 0.0f) + kPanelNear;
    if (FindPlayerInSphere(&tw->position, radius)) tw->flags |= kPresenceBit;
    else tw->flags &= static_cast<uint16_t>(~kPresenceBit);
    PanelPhaseStateRecord& s = PanelPhaseState;
    // With five tasks running, one counts and the other four turn back here; without this test a
    // 60-pass glide would end in 12.
    if (FrameByte() == s.lastFrame) return;
    ++s.counter;
    s.lastFrame = FrameByte();
    if (s.moving == 0) {
        LightLamps(true);
        if (s.counter >= kPanelIdleWrap) s.counter = 0;
    } else {
        LightLamps(false);
        // Gliding panels see counters 0 to 59; the sixtieth step ends the glide before any panel
        // reads it, so PlacePanelMoving's t stops at 1.
        if (s.counter >= kPanelGlidePasses) {
            s.moving = 0;
            s.counter = 0;
        }
    }
    // Must stay below the frame test: there it runs once a frame, before any panel turns gravity.
    // Run for every caller, it would wipe out the turn made by an earlier panel.
    SetGravityFromAngles(0, 0);
}

// ---- switches ----

void PhaseSwitchMain(Task* task) {
    task->destructor = ReleasePhaseUser;
    task->exec = PhaseSwitchExec;
    task->display = DrawPhaseSwitch;
    ButtonHeight(task->work) = kPhaseButtonUp;
    AddUser();
    InitCollision(task, kSwitchCylinders, 2, 4);
}

void PhaseSwitchExec(Task* task) {
    TaskWork* tw = task->work;
    StepPanelPhase(task);
    if (KillIfOutOfRange(task)) return;
    const TaskWork* p = PlayerTaskWorks[FindNearestPlayer(&tw->position)];
    bool pressed = false;
    if (p != nullptr) {
        const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
        const float up = p->position.y - tw->position.y;
        pressed = std::sqrt(dx * dx + dz * dz) < kPhaseSwitchReach && up >= kPhaseSwitchLow && up <= kPhaseSwitchHigh;
    }
    if (pressed) {
        // Mode latches the press: standing still steps the phase once, and the player has to leave
        // the button before it can step again.
        if (tw->mode == 0) {
            tw->mode = 1;
            PlaySound3D(kPhaseSwitchSound, task, 1, 0, 30);
            ButtonHeight(tw) = kPhaseButtonDown;
            // A press while the panels glide changes nothing.
            if (PanelPhaseState.moving == 0) {
                PanelPhaseState.phase = static_cast<uint8_t>((PanelPhaseState.phase + 1) % kPanelPhases);
                PanelPhaseState.moving = 1;
                // From 0, a panel that runs later in this pass gets t = 0 and still stands exactly
                // on its old place.
                PanelPhaseState.counter = 0;
            }
        }
    } else {
        tw->mode = 0;
        // The button drops at once but rises slowly: from 1 to 7 at 0.3 a pass takes about 20
        // passes.
        ButtonHeight(tw) = std::min(ButtonHeight(tw) + kPhaseButtonRise, kPhaseButtonUp);
    }
    DrawPhaseSwitch(task);
    if (tw->collision != nullptr) RegisterCollision(tw);
}

void DrawPhaseSwitch(Task* task) {
    if (LogicPassesLeft > 0 || PhasePanels.switchObject == nullptr) return;
    TaskWork* tw = task->work;
    // All switches draw the same object, so the button's height has to be written just before each
    // draw.
    if (ObjectNode* button = PhasePanels.switchObject->child) button->position.y = ButtonHeight(tw);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    SetStageObjectTexlist();
    DrawObjectCulled(PhasePanels.switchObject, 1.0f);
    kvPopMatrix1();
}

void ReleasePhaseUser(Task*) {
    if (PanelPhaseState.users > 0) --PanelPhaseState.users;
}

// ---- panels ----

void PhasePanelMain(Task* task) {
    TaskWork* tw = task->work;
    task->destructor = ReleasePhasePanel;
    task->exec = PhasePanelExec;
    task->display = DrawPhasePanel;
    tw->spareWord = static_cast<uint16_t>(tw->rotation.x & 0xFFFF);
    tw->spareByteB = 0;
    tw->subMode = 0;
    tw->scale = tw->position;
    AddUser();
    SetPartnerMode(1);
    MakePanelLand(task);
    if (task->extWork != nullptr) *task->extWork = TaskExtWork{};
}

void PhasePanelExec(Task* task) {
    TaskWork* tw = task->work;
    StepPanelPhase(task);
    if (KillIfOutOfRange(task)) return;
    if (PanelPhaseState.moving == 0) PlacePanelIdle(task);
    else PlacePanelMoving(task);
    // The phase already has its new value during a glide, so a panel active in it lights its lamp
    // and turns gravity from the glide's start; the glow waits for arrival. Placement comes first
    // because InFront measures from scale.
    if (ActiveIn(tw, PanelPhaseState.phase)) {
        tw->spareByteB |= kPanelActive;
        if (InFront(tw)) SetGravityFromAngles(tw->rotation.y + 0x4000, 0x4000);
    } else {
        tw->spareByteB &= static_cast<uint8_t>(~kPanelActive);
    }
    if (ObjectNode* node = LandNode(tw)) node->position = tw->scale;
    DrawPhasePanel(task);
}

void PlacePanelIdle(Task* task) {
    TaskWork* tw = task->work;
    const PanelRouteStep& step = Step(tw, PanelPhaseState.phase);
    tw->scale = PanelPlace(tw->position, tw->rotation.y, step.side, step.up);
    if (ActiveIn(tw, PanelPhaseState.phase)) {
        tw->spareByteB |= kPanelGlow | kPanelPulse;
        // subMode is cleared only on an idle pass in an inactive phase, so a panel active in two
        // successive phases flashes for the first and not again after the glide.
        if (tw->subMode == 0) {
            MakeFlash(tw);
            StartRumbleTimed(0, 0);
        }
        tw->subMode = 1;
    } else {
        tw->spareByteB &= static_cast<uint8_t>(~kPanelGlow);
        tw->subMode = 0;
    }
}

void PlacePanelMoving(Task* task) {
    TaskWork* tw = task->work;
    // Dividing by 59 makes both ends exact: counter 0 gives 0 and 59 gives 1, so the last gliding
    // pass is already where PlacePanelIdle puts the panel, without a jump.
    const float t = static_cast<float>(PanelPhaseState.counter) / static_cast<float>(kPanelGlidePasses - 1);
    // Adding kPanelPhases first lets phase 0 come from phase 3: (0 + 4 - 1) % 4 = 3.
    const PanelRouteStep& from = Step(tw, static_cast<uint8_t>((PanelPhaseState.phase + kPanelPhases - 1) % kPanelPhases));
    const PanelRouteStep& to = Step(tw, PanelPhaseState.phase);
    tw->scale = PanelPlace(tw->position, tw->rotation.y, (1.0f - t) * from.side + t * to.side,
                           (1.0f - t) * from.up + t * to.up);
    // This hides the pulse too: its bit stays set, but drawing tests it only inside the glow.
    tw->spareByteB &= static_cast<uint8_t>(~kPanelGlow);
}

void DrawPhasePanel(Task* task) {
    TaskWork* tw = task->work;
    Model* panel = PhasePanels.panel;
    if (LogicPassesLeft > 0 || panel == nullptr || !CheckObjectVisible(&tw->position, panel->radius)) return;
    // A copy for this frame, its lamp material showing picture 1 while active.
    auto* copy = static_cast<Model*>(late_alloca(sizeof(Model) + panel->materialCount * sizeof(ModelMaterial)));
    Model* drawn = panel;
    if (copy != nullptr && panel->materialCount > 1) {
        *copy = *panel;
        auto* materials = reinterpret_cast<ModelMaterial*>(copy + 1);
        std::memcpy(materials, panel->materials, panel->materialCount * sizeof(ModelMaterial));
        materials[1].texture = tw->spareByteB & kPanelActive;
        copy->materials = materials;
        drawn = copy;
    }
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
    kvRotateY(nullptr, tw->rotation.y);
    if (PhasePanels.panelTexlist != nullptr) SetTexlist(PhasePanels.panelTexlist);
    else SetStageObjectTexlist();
    SetLateDepthBias(kPanelLateBias);
    DrawAt(drawn, kPanelOffset, 1);
    SetLateDepthBias(0.0f);
    if ((tw->spareByteB & kPanelGlow) && PhasePanels.glow != nullptr) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, kGlowOffset.x, kGlowOffset.y, kGlowOffset.z);
        kvScale(nullptr, 0.9f, 0.9f, 1.0f);
        LateDrawModelCulled(PhasePanels.glow, 0, 1.0f);
        kvPopMatrix1();
        if ((tw->spareByteB & kPanelPulse) && PhasePanels.pulse != nullptr) {
            // Half a turn over the 240 idle passes: counter 60 gives 8192 units and a sine of
            // about 0.71, 120 gives 1, and the value is near 0 again when the counter wraps, so
            // the pulse repeats without a break.
            SetMaterial(kvSin(static_cast<int32_t>(PanelPhaseState.counter * 32768 / kPanelIdleWrap)), 1.0f, 1.0f, 1.0f);
            DrawAt(PhasePanels.pulse, kPulseOffset, 0);
            ResetMaterial();
        }
    }
    kvPopMatrix1();
}

void ReleasePhasePanel(Task* task) {
    if (PanelPhaseState.users > 0) --PanelPhaseState.users;
    if (ObjectNode* node = LandNode(task->work)) {
        // Unregistering comes before freeing, so the collision list doesn't keep a node that has
        // gone back to the pool.
        UnregisterDynamicCollision(task, node);
        FreeDynamicObject(node);
        task->work->workPtrB = nullptr;
    }
    SetPartnerMode(0);
}

// ---- the flash ----

void PanelFlashExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        tw->workFloatA = 1.0f;
        task->display = DrawPanelFlash;
        tw->mode = 1;
        break;
    case 1:
        tw->objectFloat += tw->scale.y + kFlashGrowth;
        // Falls from 1 past -1 in 67 passes. DrawPanelFlash uses 1 - |value|, which rises from 0,
        // peaks near pass 33 and sinks to 0 again; the task frees itself on the pass after.
        tw->workFloatA -= kFlashFade;
        DrawPanelFlash(task);
        if (tw->workFloatA <= -1.0f) tw->mode = 2;
        break;
    default: FreeTask(task); break;
    }
}

void DrawPanelFlash(Task* task) {
    if (LogicPassesLeft > 0 || LightPuzzle.lightCone == nullptr) return;
    const TaskWork* tw = task->work;
    const float size = tw->objectFloat + kFlashBase;
    // Draw control, attribute masks, fog and material are shared drawing state, so each change
    // made below is undone before returning.
    SaveDrawControl();
    SaveAttrMasks();
    SetDrawControlBits(kFlashDrawControl);
    SetAttrMaskBits(0, kFlashAttrMask);
    SetMaterial(std::clamp(1.0f - std::fabs(tw->workFloatA), 0.0f, 1.0f), 1.0f, 1.0f, 1.0f);
    FogOff();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // The two turns lay the model's y axis along the panel's facing. That axis is squashed to
    // 0.05, so the flash spreads flat across the face as size grows.
    kvRotateY(nullptr, tw->rotation.y + 0x4000);
    kvRotateZ(nullptr, 0xC000);
    kvScale(nullptr, size, kFlashThin, size);
    LateDrawModelCulled(LightPuzzle.lightCone, 8, std::max(size, kFlashThin));
    kvPopMatrix1();
    FogOn();
    ResetMaterial();
    RestoreDrawControl();
    RestoreAttrMasks();
}
