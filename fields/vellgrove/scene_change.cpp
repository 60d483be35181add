/*
 * Checks player 0 against an upright, turned box around a placed object, then asks for another
 * level and removes the trigger; a third kind of object draws a faint box and cross-fades two
 * light palettes instead. The start routines turn the placed scale into half sizes in the task's
 * work, which the execs read back, so they must run first. An exit's level, entrance and act come
 * packed in rotation z, and the act may be swapped for the current character. Light changers share
 * one event flag byte that holds the chosen light set.
 */
#include "fields/vellgrove/scene_change.h"

#include <cmath>
#include <cstdlib>

#include "core/draw/late_draw.h"
#include "core/draw/stage_lights.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/game_state.h"
#include "core/flow/story/story.h"
#include "core/ids.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"

namespace {

// The half sizes of the box, kept in the per-object word and the two after it.
float& HalfX(TaskWork* tw) { return tw->objectFloat; }
float& HalfY(TaskWork* tw) { return tw->workFloatA; }
float& HalfZ(TaskWork* tw) { return tw->workFloatB; }

// A scale of 0 still gives a half size of 5. The scene change has already added 1 to its scale
// before it calls this, so a placed scale of 2 gives (3 + 1) * 5 = 20 there, but (2 + 1) * 5 = 15
// for the kart changer.
void StoreHalfSizes(TaskWork* tw, float sx, float sy, float sz) {
    HalfX(tw) = (sx + 1.0f) * 5.0f;
    HalfY(tw) = (sy + 1.0f) * 5.0f;
    HalfZ(tw) = (sz + 1.0f) * 5.0f;
}

// The destination packed in rotation z: level in bits 8-15, entrance in
// bits 4-7, act in bits 0-3.
int32_t DestinationLevel(const TaskWork* tw) { return (tw->rotation.z >> 8) & 0xFF; }
// For example, rotation z 0x1A23 gives level 0x1A (26), entrance 2 and act 3.
int32_t DestinationEntrance(const TaskWork* tw) { return (tw->rotation.z >> 4) & 0xF; }
int32_t DestinationAct(const TaskWork* tw) { return tw->rotation.z & 0xF; }

enum class Faces { Outside, Inside };

// Turns the player's offset by the negative yaw into the box's own axes, so that the sides become
// plain range tests. The box stands on its position, with its centre hy above it.
bool PlayerInBox(const TaskWork* tw, float heightLift, Faces faces) {
    Vec3 p{};
    if (GetPlayerHistory(0, 0, &p, nullptr) == 0) return false; // no player 0
    const float hx = tw->objectFloat, hy = tw->workFloatA, hz = tw->workFloatB;
    const float dx = p.x - tw->position.x, dz = p.z - tw->position.z;
    const Angle a = -tw->rotation.y;
    const float c = kvCos(a), s = kvSin(a);
    // With the place at height 0, hy 20 and a lift of 10, the player's y passes from -10 to 30.
    // Both ends count for either kind of face, since only the side tests differ.
    const float height = std::fabs(p.y - (tw->position.y + hy) + heightLift);
    const float across = std::fabs(dx * c + dz * s);
    const float along = std::fabs(dz * c - dx * s);
    if (height > hy) return false;
    if (faces == Faces::Outside) return across < hx && along < hz;
    return across <= hx && along <= hz;
}

ObjectNode* LightChangerVolume() {
    // The volume model is field data; the stand-in is a faint box of the
    // unit the changer scales (5 across each way).
    static ObjectNode* volume = stand_in::BoxNode({{0.0f, 0.0f, 0.0f}, {5.0f, 5.0f, 5.0f}}, 0x30FFF0A0);
    return volume;
}

// The light changer's words: mode, light set, and the blend in scale x.
uint8_t& LightMode(TaskWork* tw) { return tw->subMode; }
uint8_t& LightSet(TaskWork* tw) { return tw->spareByteA; }
// The blend overwrites the placed scale x, so the half sizes must be stored before the first blend
// begins.
float& Blend(TaskWork* tw) { return tw->scale.x; }

constexpr int32_t kLightSetFlag = 5;
constexpr int32_t kPaletteTarget = 0, kPaletteA = 4, kPaletteB = 5;

} // namespace

int32_t IsPlayerInSceneChangeBox(TaskWork* work) { return PlayerInBox(work, 10.0f, Faces::Outside) ? 1 : 0; }
int32_t IsPlayerInKartChangerBox(TaskWork* work) { return PlayerInBox(work, 5.0f, Faces::Inside) ? 1 : 0; }

// Characters that a level does not name keep the requested act: act 1 of Tidemarl becomes 2 for
// Gub but stays 1 for Torvy.
int32_t SceneChangeActFor(int32_t level, int32_t act, uint32_t character) {
    switch (level) {
    case Level::Tidemarl:
        if (character == Character::Zibex || character == Character::Q702) return 0;
        if (character == Character::Gub) return 2;
        break;
    case Level::Lumifair:
        if (character == Character::Zibex) return 0;
        if (character == Character::Ryn || character == Character::Gub) return 1;
        break;
    case Level::Rushvane:
        if (character == Character::Zibex || character == Character::Torvy) return 0;
        if (character == Character::Brakklod) return 2;
        break;
    case Level::Jackorra:
        if (character == Character::Zibex || character == Character::Brakklod) return 0;
        if (character == Character::Torvy) return 1;
        break;
    case Level::Lumitrack: return 0;
    default: break;
    }
    return act;
}

// The camera flags are reset only when there is a level to go to; the kart version leaves them
// alone.
void RequestSceneLevelAct(int32_t level, int32_t act) {
    act = SceneChangeActFor(level, act, GetCurrentCharacter());
    if (level == 0) return;
    ResetCameraFlags();
    RequestLevelAndAct(level, act);
}

void RequestKartLevelAct(int32_t level, int32_t act) {
    act = SceneChangeActFor(level, act, GetCurrentCharacter());
    if (level != 0) RequestLevelAndAct(level, act);
}

void InitSceneChange(Task* task) {
    TaskWork* tw = task->work;
    tw->scale = {tw->scale.x + 1.0f, tw->scale.y + 1.0f, tw->scale.z + 1.0f};
    StoreHalfSizes(tw, tw->scale.x, tw->scale.y, tw->scale.z);
    task->exec = ObjSceneChangeExec;
    task->display = NullFunction;
}

void ObjSceneChangeExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    if (IsEventRunning()) return;
    TaskWork* tw = task->work;
    if (!IsPlayerInSceneChangeBox(tw)) return;
    // The entrance is stored before the level is requested, and the trigger then kills itself so
    // that the request is not repeated on the next frame.
    SetEntrance(static_cast<int8_t>(DestinationEntrance(tw)));
    RequestSceneLevelAct(DestinationLevel(tw), DestinationAct(tw));
    KillObjectAndForget(task);
}

void InitKartChanger(Task* task) {
    TaskWork* tw = task->work;
    StoreHalfSizes(tw, tw->scale.x, tw->scale.y, tw->scale.z);
    task->exec = ObjKartChangerExec;
    task->display = NullFunction;
}

// The kart circuit's gate works even while an event plays.
void ObjKartChangerExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    if (!IsPlayerInKartChangerBox(task->work)) return;
    SetEntrance(0);
    RequestKartLevelAct(Level::Lumitrack, 0);
    KillObjectAndForget(task);
}

void InitLightChanger(Task* task) {
    TaskWork* tw = task->work;
    // Rotation x serves as a number here, not as an angle: its absolute value modulo 2 picks the
    // set, so -3 gives 1.
    LightSet(tw) = static_cast<uint8_t>(std::abs(tw->rotation.x) % 2);
    LightMode(tw) = 0;
    HalfX(tw) = (std::fabs(tw->scale.x) + 1.0f) * 5.0f;
    HalfY(tw) = (std::fabs(tw->scale.y) + 1.0f) * 5.0f;
    HalfZ(tw) = (std::fabs(tw->scale.z) + 1.0f) * 5.0f;
    task->exec = ObjLightChangerExec;
    task->display = NullFunction;
}

void ObjLightChangerExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    const float hx = HalfX(tw), hy = HalfY(tw), hz = HalfZ(tw);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + hy, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, hx / 5.0f, hy / 5.0f, hz / 5.0f);
    LateDrawObjectCulled(LightChangerVolume(), 0, MaxAbsOfThreeFloats(hx, hy, hz) / 5.0f);
    kvPopMatrix1();
    if (LightMode(tw) == 0) {
        // The trigger is a sphere of radius hy about the position, not the drawn box. The flag is
        // written as the blend begins, so this changer stays idle afterwards until another set has
        // been chosen.
        if (GetEventFlagByte(kLightSetFlag) != LightSet(tw) && FindPlayerInSphere(&tw->position, hy) == 1) {
            SetEventFlagByte(kLightSetFlag, LightSet(tw));
            Blend(tw) = 0.0f;
            LightMode(tw) = 1;
        }
        return;
    }
    // At 0.02 a frame the fade takes about 50 frames. The step that passes 1 is clamped and still
    // blended below, so the fade finishes exactly at its end value.
    Blend(tw) += kLightChangerStep;
    if (Blend(tw) > 1.0f) {
        Blend(tw) = 1.0f;
        LightMode(tw) = 0;
    }
    const float t = Blend(tw);
    if (LightSet(tw) == 0) {
        BlendLightPalettes(kPaletteTarget, kPaletteA, kPaletteB, t);
    } else {
        BlendLightPalettes(kPaletteTarget, kPaletteB, kPaletteA, t);
    }
}
