/*
 * Runs the factory's lamps, beacons, sign, watching heads and animated effect sheet, each as a
 * task that steps and draws itself. A step first leaves if the range check removed the task, then
 * does any one-time setup while mode is 0, moves its own state and draws. Drawing is skipped while
 * logic passes remain, but the state still moves on in those passes, except for the sheet's
 * counter. The models are shared through LightModels, which BuildLightModels must fill before the
 * first sign starts, because a sign copies its panel once and doesn't try again.
 */
#include "stages/forgemaw/lights.h"

#include <algorithm>
#include <cmath>

#include "characters/effects/flares.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/blend.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/forgemaw/drums.h"
#include "stages/forgemaw/effect_sprites.h"
#include "stages/forgemaw/fans.h"
#include "stages/forgemaw/forgemaw.h"

LightModelSet LightModels{};

namespace {

// A squared distance: 500 * 500.
constexpr float kRangeSq = 250000.0f;
constexpr uint8_t kSolidKind = 4;
constexpr CollisionEntry kStandPole = {
    0, kShapeUprightCylinder, 0x77, 0, 0, {0.0f, 6.0f, 0.0f}, 2.0f, 6.0f, 0.0f, 0, {0, 0, 0}};
constexpr uint32_t kSortedQueue = 4;
constexpr uint32_t kSignBlend = 0x84100000u;
// This is 2 to the 26th, so the remainder by it keeps the low 26 bits and clears the top six
// before kSignBlend is put in. Attributes of 0x94600000 become 0x00600000 and then 0x84700000.
constexpr uint32_t kSignBlendKeep = 0x4000000u;
constexpr float kSheetDepthBias = -39000.0f;
constexpr uint32_t kSheetAttribute = 0x100000u;

// The flares' picture: a soft white disc (the stage's sheet has none).
const FlareRecord* FlareOf(float r, float g, float b) {
    // One sprite and one record serve every flare. The frames are made once, but each call
    // rewrites the record's colour, so a returned pointer holds its colour only until the next
    // call.
    static Sprite flare{};
    flare.texlist = stand_in::NoTextures();
    if (flare.frames == nullptr) flare.frames = stand_in::Frames(16);
    static FlareRecord record{};
    record = {&flare, 0, {1.0f, r, g, b}};
    return &record;
}

bool Drawing() { return LogicPassesLeft == 0; }

void DrawAtYaw(const TaskWork* tw, ObjectNode* model) {
    // Leaves before the push, so the matrix stack stays balanced when nothing is drawn.
    if (!Drawing() || model == nullptr) return;
    PushYawPlace(tw);
    DrawObject(model);
    kvPopMatrix1();
}

// --- floodlight -------------------------------------------------------------

void DrawBigLight(Task* task) {
    TaskWork* tw = task->work;
    DrawAtYaw(tw, LightModels.bigLight);
    // DrawAtYaw doesn't tell whether it drew, so the test is repeated here. The flares don't
    // depend on the model and appear even if its slot is null.
    if (!Drawing()) return;
    const ObjectYaw yaw(tw->rotation.y);
    const Vec3 x = yaw.XDirection(), z = yaw.ZDirection();
    const Vec3& p = kBigLightFlarePoint;
    const Vec3 at{tw->position.x + x.x * p.x + z.x * p.z, tw->position.y + p.y,
                  tw->position.z + x.z * p.x + z.z * p.z};
    // Sideways and forward parts of three nearly unit directions: straight ahead and about 30
    // degrees to either side.
    static constexpr float kFan[3][2] = {{0.0f, 1.0f}, {0.5f, 0.87f}, {-0.5f, 0.87f}};
    for (const auto& f : kFan) {
        const Vec3 d{x.x * f[0] + z.x * f[1], 0.0f, x.z * f[0] + z.z * f[1]};
        DrawCameraFacingFlare(&at, &d, kBigLightFlareStrength, FlareOf(1.0f, 1.0f, 0.9f));
    }
}

// --- standing lamp ------------------------------------------------------------

Angle HeadTilt(const TaskWork* tw) { return static_cast<Angle>(tw->scale.x * 65536.0f / 360.0f); }

void DrawStandLight(Task* task) {
    TaskWork* tw = task->work;
    if (!Drawing() || LightModels.standBody == nullptr) return;
    PushYawPlace(tw);
    DrawObject(LightModels.standBody);
    // The lift comes before the tilt, so the head turns about the top of the post and not about
    // its foot.
    kvTranslate(nullptr, 0.0f, LightModels.standHeadLift, 0.0f);
    // Here scale.x is an angle in degrees and not a size: 90 becomes 16384, a quarter of the 65536
    // units in a turn.
    kvRotateX(nullptr, HeadTilt(tw));
    DrawObject(LightModels.standHead);
    kvPopMatrix1();
}

// --- beacons ------------------------------------------------------------------

int32_t& BeamAngle(TaskWork* tw) { return tw->workIntA; }

// Too small a scale, zero and negative ones included, gives full size 1 and isn't raised to the
// smallest allowed value, so a placement that leaves scale x at zero still shows a beacon.
float BeaconScale(const TaskWork* tw) { return tw->scale.x < kBeaconSmallest ? 1.0f : tw->scale.x; }

void DrawBeacon(const TaskWork* tw, int kind) {
    if (!Drawing() || LightModels.beacon[kind] == nullptr) return;
    const float s = BeaconScale(tw);
    PushYawPlace(tw);
    kvScale(nullptr, s, s, s);
    DrawObject(LightModels.beacon[kind]);
    kvPopMatrix1();
    // The light's offset is scaled and turned as the model is, so the flare stays on the lamp: at
    // scale 2 the pin lamp's 3 up becomes 6.
    const Vec3 l = LightModels.beaconLight[kind];
    const Vec3 x = ObjectYaw(tw->rotation.y).XDirection(), z = ObjectYaw(tw->rotation.y).ZDirection();
    const Vec3 at{tw->position.x + s * (x.x * l.x + z.x * l.z), tw->position.y + s * l.y,
                  tw->position.z + s * (x.z * l.x + z.z * l.z)};
    // The beam's direction comes from the swept angle alone; the beacon's own yaw moves the
    // light's place but doesn't shift the sweep.
    const Vec3 towards = ObjectYaw(tw->workIntA).ZDirection();
    DrawCameraFacingFlare(&at, &towards, kBeaconStrength, FlareOf(1.0f, kind == kPinLamp ? 0.3f : 0.8f, 0.1f));
}

// --- the sign ---------------------------------------------------------------

// The sign's flickering copy of its first panel, hung in its motion slot.
struct SignWork {
    // A copy of the shared panel whose materials pointer is redirected to the sign's own array.
    // Whatever else the model points to is still the shared panel's, so FreeSign must not free it.
    Model panel;
    ModelMaterial* materials;
    SignGlow glow;
};

// Null before the sign has started and also for good if its setup failed, so each caller has to
// test it.
SignWork* SignOf(const Task* task) {
    return task->motionWork != nullptr ? HungRecord<SignWork>(const_cast<MotionWork*>(task->motionWork)) : nullptr;
}

void FreeSign(Task* task) {
    SignWork* sign = SignOf(task);
    if (sign == nullptr) return;
    // The materials go first, because their pointer is kept inside the record that is freed next.
    FreeMemory(sign->materials);
    FreeMemory(sign);
    task->motionWork = nullptr;
}

void StartSign(Task* task) {
    // Set before anything can fail, so a sign without its flickering copy stays that way and draws
    // just its body and second panel.
    task->work->mode = 1;
    const Model* panel = LightModels.signPanel[0];
    if (panel == nullptr || panel->materialCount == 0) return;
    // Zeroed memory also sets the glow's start: angle 0, fully dark, with the way down.
    auto* sign = static_cast<SignWork*>(AllocMemoryZero(1, sizeof(SignWork)));
    if (sign == nullptr) return;
    auto* materials = static_cast<ModelMaterial*>(AllocMemoryZero(panel->materialCount, sizeof(ModelMaterial)));
    if (materials == nullptr) {
        FreeMemory(sign);
        return;
    }
    // Each sign needs its own materials, since SignMain rewrites the first one's alpha every step;
    // in the shared array all signs would flicker as one.
    std::copy_n(panel->materials, panel->materialCount, materials);
    materials[0].attributes = (materials[0].attributes % kSignBlendKeep) | kSignBlend;
    sign->panel = *panel;
    sign->panel.materials = materials;
    sign->materials = materials;
    task->motionWork = HangRecord(sign);
    task->destructor = FreeSign;
}

void DrawSign(Task* task) {
    TaskWork* tw = task->work;
    if (!Drawing() || LightModels.signBody == nullptr) return;
    PushYawPlace(tw);
    DrawObject(LightModels.signBody);
    if (SignWork* sign = SignOf(task); sign != nullptr) LateDrawModelCulled(&sign->panel, 0, 1.0f);
    if (LightModels.signPanel[1] != nullptr) LateDrawModelCulled(LightModels.signPanel[1], 1, 1.0f);
    kvPopMatrix1();
}

// --- watchers -----------------------------------------------------------------

int16_t& WatchYaw(TaskWork* tw) { return tw->workSignedHalvesA[0]; }
int16_t& WatchPitch(TaskWork* tw) { return tw->workSignedHalvesA[1]; }

// Moves towards the aim the short way round, by at most kWatcherTurn. The cast to 16 signed bits
// does the wrapping: from 32000 to -32000 the difference is -64000, which becomes 1536, a small
// turn forward. The sum may pass the 16-bit range, and the callers' casts wrap it back.
int32_t Approach(int32_t now, int32_t aim) {
    const int32_t turn = static_cast<int16_t>(static_cast<uint16_t>(aim - now));
    return now + std::clamp(turn, -kWatcherTurn, kWatcherTurn);
}

void AimWatcher(TaskWork* tw) {
    const int32_t slot = FindNearestPlayer(&tw->position);
    // With no player to look at, the head keeps its last aim.
    if (slot < 0 || PlayerTaskWorks[slot] == nullptr) return;
    const TaskWork* p = PlayerTaskWorks[slot];
    const PlayerWork* pw = PlayerWorks[slot];
    const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
    // The aim is raised by the character's display height offset, where there is one, so the head
    // looks above the player's position by that much.
    const float dy = p->position.y + (pw != nullptr ? pw->physics[PhysParam::DisplayHeightOffset] : 0.0f) -
                     tw->position.y;
    const int32_t yaw = ObjectYaw::ZAlong(Heading::FromDirection(dx, dz)).Units();
    // A positive turn about x lowers the head's +z: looking up is negative.
    const int32_t pitch = std::clamp(static_cast<int32_t>(static_cast<int16_t>(AngleOfAtan2(-dy, std::sqrt(dx * dx + dz * dz)))),
                                     -kWatcherPitchLimit, kWatcherPitchLimit);
    WatchYaw(tw) = static_cast<int16_t>(Approach(WatchYaw(tw), yaw));
    // The aim is already within the limits; this second clamp also holds the stored pitch there,
    // whatever it was before the step.
    WatchPitch(tw) = static_cast<int16_t>(std::clamp(Approach(WatchPitch(tw), pitch), -kWatcherPitchLimit,
                                                     kWatcherPitchLimit));
}

void DrawWatcher(TaskWork* tw, int kind) {
    if (!Drawing() || LightModels.watcherHead[kind] == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Drawn before the yaw and pitch are applied, so the base stands still while only the head
    // turns.
    if (LightModels.watcherBase[kind] != nullptr) DrawObject(LightModels.watcherBase[kind]);
    kvTranslate(nullptr, 0.0f, LightModels.watcherHeadLift[kind], 0.0f);
    kvRotateY(nullptr, WatchYaw(tw));
    kvRotateX(nullptr, WatchPitch(tw));
    // The blue head goes through the late draw's queue; the other two kinds are drawn at once.
    if (kind == kBlueLight)
        LateDrawObjectCulled(LightModels.watcherHead[kind], kSortedQueue, 1.0f);
    else
        DrawObject(LightModels.watcherHead[kind]);
    kvPopMatrix1();
}

// --- effect sheet -------------------------------------------------------------

uint8_t& SheetCounter(TaskWork* tw) { return tw->spareByteB; }

void DrawSheet(Task* task) {
    TaskWork* tw = task->work;
    Model* sheet = LightModels.sheet;
    if (!Drawing() || sheet == nullptr || sheet->materialCount == 0) return;
    kvSetTexlist(&ForgemawEffectTexList);
    uint32_t& texture = sheet->materials[0].texture;
    // Only the low 16 bits, the frame's index, are replaced. This writes to the material all
    // sheets share, while the counter belongs to each task.
    texture = (texture & 0xFFFF0000u) | static_cast<uint32_t>(SheetCounter(tw) % kEffectSheetFrames);
    SheetCounter(tw) = static_cast<uint8_t>(SheetCounter(tw) + 1);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateXYZ(nullptr, tw->rotation.x, tw->rotation.y, tw->rotation.z);
    kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
    SetMaterial(0.5f, 1.0f, 1.0f, 1.0f);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    // Adding onto what is behind makes the sheet brighten the scene; the usual blend is put back
    // below.
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    // Kept so that the extra attribute bit applies to this one draw and the mask is put back as it
    // was.
    const uint32_t orMask = kvAttrOrMask;
    kvSetAttrMasks(kvAttrAndMask, orMask | kSheetAttribute);
    SetLateDepthBias(kSheetDepthBias);
    // The largest of the three scales is passed for culling, so a sheet stretched along one axis
    // isn't judged by its shorter sides.
    LateDrawModelCulled(sheet, kSortedQueue, std::max({tw->scale.x, tw->scale.y, tw->scale.z}));
    SetLateDepthBias(0.0f);
    kvSetAttrMasks(kvAttrAndMask, orMask);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ResetMaterial();
    kvPopMatrix1();
    // The sheet uses its own texture list, so the stage's is set again for whatever draws next.
    SetStageObjectTexlist();
}

} // namespace

WatcherAim WatcherAimOf(const TaskWork* watcher) {
    // Yaw is given as 0 to 65535 and pitch stays signed: a stored yaw of -16384 reads as 49152.
    return {static_cast<uint16_t>(watcher->workSignedHalvesA[0]), watcher->workSignedHalvesA[1]};
}

// Each step picks the way by r: above 0.5 up, otherwise down. A change of way moves the angle at
// once, even from an end; an unchanged way stops there.
void StepSignGlow(SignGlow* glow, float r) {
    const bool up = r > 0.5f;
    if (up != glow->up) {
        glow->up = up;
    } else if ((up && glow->angle == kGlowTop) || (!up && glow->angle == 0)) {
        return; // held at its end until the way changes
    }
    const int32_t next = glow->angle + (up ? kGlowStep : -kGlowStep);
    // Clamping lands exactly on kGlowTop or 0, which the equality tests above rely on.
    glow->angle = next > kGlowTop ? kGlowTop : next < 0 ? 0 : next;
}

// The fraction is dropped, so a sine of 0.5 gives 127. The angle must be one whose sine isn't
// negative, since a negative value can't be converted to a byte.
uint8_t SignGlowAlpha(int32_t angle) { return static_cast<uint8_t>(kvSin(angle) * 255.0f); }

const SignGlow* SignGlowOf(const Task* sign) {
    const SignWork* s = SignOf(sign);
    return s != nullptr ? &s->glow : nullptr;
}

const Model* SignFlickerModel(const Task* sign) {
    const SignWork* s = SignOf(sign);
    return s != nullptr ? &s->panel : nullptr;
}

int32_t BeaconBeamAngle(const TaskWork* beacon) { return beacon->workIntA; }

void BigLightMain(Task* task) {
    // The return matters: after removal the task's work must not be touched.
    if (KillIfOutOfRangeSq(task, kRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        InitCollision(task, &FactoryMachineBox, 1, kSolidKind);
        task->display = DrawBigLight;
        tw->mode = 1;
    }
    DrawBigLight(task);
    RegisterCollision(tw);
}

void StandLightMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        InitCollision(task, &kStandPole, 1, kSolidKind);
        task->display = DrawStandLight;
        tw->mode = 1;
    }
    DrawStandLight(task);
    RegisterCollision(tw);
}

template <int Kind>
void BeaconMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        // Kind is a template argument and needs no capture, which lets the lambda become a plain
        // function pointer.
        task->display = [](Task* t) { DrawBeacon(t->work, Kind); };
        tw->mode = 1;
    }
    // The mask keeps the angle within one turn: from 65000 a step of 1000 would give 464.
    BeamAngle(tw) = (BeamAngle(tw) + kBeaconSweep) & 0xFFFF;
    DrawBeacon(tw, Kind);
}
// The template's body is only in this file, so a kind not instantiated here would fail to link
// elsewhere.
template void BeaconMain<kPinLamp>(Task*);
template void BeaconMain<kSideLamp>(Task*);

void SignMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    if (task->work->mode == 0) {
        StartSign(task);
        task->display = DrawSign;
    }
    if (SignWork* sign = SignOf(task); sign != nullptr) {
        StepSignGlow(&sign->glow, Random01());
        uint32_t& diffuse = sign->materials[0].diffuse;
        // Only the top byte, the alpha, changes: 0xFFE04040 at alpha 127 becomes 0x7FE04040.
        diffuse = (diffuse & 0x00FFFFFFu) | static_cast<uint32_t>(SignGlowAlpha(sign->glow.angle)) << 24;
    }
    DrawSign(task);
}

template <int Kind>
void WatcherMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        // Starts the head at the placement's yaw, so it turns to the player from there.
        WatchYaw(tw) = static_cast<int16_t>(tw->rotation.y);
        task->display = [](Task* t) { DrawWatcher(t->work, Kind); };
        tw->mode = 1;
    }
    AimWatcher(tw);
    DrawWatcher(tw, Kind);
}
template void WatcherMain<kBlueLight>(Task*);
template void WatcherMain<kLightCamera>(Task*);
template void WatcherMain<kPursuitCamera>(Task*);

void EffectSheetMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    // There is no other setup, so no mode is kept and setting this again each step changes
    // nothing.
    task->display = DrawSheet;
    DrawSheet(task);
}

// Stand-ins: a floodlight box on a stand, a lamp post with a head, two
// beacon domes (red pin, amber side), the sign's dark board with its two
// panels, the watchers' bases and heads (blue lamp, grey cameras), and the
// sheet's card.
void BuildLightModels() {
    using stand_in::Extent;
    LightModels.bigLight = stand_in::BoxNode(Extent{{0.0f, 20.0f, 10.0f}, {6.0f, 22.0f, 8.0f}}, 0xFF505860);
    LightModels.standBody = stand_in::BoxNode(Extent{{0.0f, 6.0f, 0.0f}, {1.5f, 6.0f, 1.5f}}, 0xFF606870);
    LightModels.standHead = stand_in::BoxNode(Extent{{0.0f, 1.0f, 2.0f}, {3.0f, 2.0f, 4.0f}}, 0xFFF0F0C0);
    // The post is centred at 6 with half height 6, so its top, where the head sits, is at 12.
    LightModels.standHeadLift = 12.0f;
    LightModels.beacon[kPinLamp] = stand_in::BoxNode(Extent{{0.0f, 2.0f, 0.0f}, {2.0f, 2.0f, 2.0f}}, 0xFFE02020);
    LightModels.beacon[kSideLamp] = stand_in::BoxNode(Extent{{0.0f, 0.0f, 2.0f}, {2.0f, 2.0f, 2.0f}}, 0xFFF0A020);
    LightModels.beaconLight[kPinLamp] = {0.0f, 3.0f, 0.0f};
    LightModels.beaconLight[kSideLamp] = {0.0f, 0.0f, 3.0f};
    LightModels.signBody = stand_in::BoxNode(Extent{{0.0f, 15.0f, 0.0f}, {25.0f, 10.0f, 1.0f}}, 0xFF302830);
    LightModels.signPanel[0] = stand_in::TexturedBox(Extent{{-12.0f, 15.0f, 1.5f}, {10.0f, 7.0f, 0.5f}}, 0);
    LightModels.signPanel[1] = stand_in::TexturedBox(Extent{{12.0f, 15.0f, 1.5f}, {10.0f, 7.0f, 0.5f}}, 0);
    // The tint is set before any sign starts, because StartSign copies this material and later
    // changes to it wouldn't reach that copy.
    if (LightModels.signPanel[0] != nullptr && LightModels.signPanel[0]->materialCount > 0)
        LightModels.signPanel[0]->materials[0].diffuse = 0xFFE04040;
    if (LightModels.signPanel[1] != nullptr && LightModels.signPanel[1]->materialCount > 0)
        LightModels.signPanel[1]->materials[0].diffuse = 0xFF40A0E0;
    const uint32_t heads[3] = {0xFF3060F0, 0xFF808890, 0xFF707880};
    // The bases reach up to 4 and the heads are 2 high each way, so a lift of 6 rests a head on
    // its base and 4 sinks it halfway.
    const float lifts[3] = {4.0f, 6.0f, 6.0f};
    for (int k = 0; k < 3; ++k) {
        LightModels.watcherBase[k] = stand_in::BoxNode(Extent{{0.0f, 2.0f, 0.0f}, {2.5f, 2.0f, 2.5f}}, 0xFF404850);
        LightModels.watcherHead[k] = stand_in::BoxNode(Extent{{0.0f, 0.0f, 3.0f}, {2.0f, 2.0f, 4.0f}}, heads[k]);
        LightModels.watcherHeadLift[k] = lifts[k];
    }
    LightModels.sheet = stand_in::TexturedBox(Extent{{0.0f, 0.0f, 0.0f}, {10.0f, 10.0f, 0.2f}}, 0);
}
