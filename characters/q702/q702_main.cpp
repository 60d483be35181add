// Q702Main: his set-up, the order of a pass, the stick delay of the sweep,
// the sway, the ground below him, the time-up and the time warning, and his
// destructor.
#include <array>
#include <cmath>

#include "characters/frame/motion_table.h"
#include "characters/q702/q702_bound.h"
#include "characters/q702/q702_local.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "events/event_runtime.h"
#include "events/particle_bursts.h"
#include "frontend/hud/counters.h"
#include "objects/ground_query.h"
#include "objects/node_matrices.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "core/bind/land_records.h"
#include "player/land/ground_cache.h"
#include "player/land/probes.h"
#include "player/player_effects.h"
#include "player/player_input.h"
#include "player/player_motion.h"

namespace q702 {

// Set anew in each pass from whether an event is running. It stays 0 until the first full pass, so
// Sound is silent during the set-up.
static uint8_t SoundsAllowed;
uint8_t JetFlame, JetFlameLast;
uint8_t TimeUpFlag;
uint8_t CountdownActive;
// Borrowed pointer to the current record. The record belongs to the character's State, and the
// destructor clears this one if it still points there.
Q702Work* NodeCallbackWork;
Matrix NodeMatrix[5];

namespace {

// The body (two entries carry its strength) and the hand zone of the
// pick-up hold.
constexpr uint32_t kBodyFlags = kEntryDamageable | kEntryWorldCentre;
// Entries 0 and 1 are the body, and setShapes keeps their strength alike; the set-up replaces the
// first radius of entry 0 with his physics value. Entry 2 is switched on just for the pick-up
// hold. The order matters, since other code addresses the entries by number.
const CollisionEntry kShapes[3] = {
    {0, kShapeBody, 0x07, 0, kBodyFlags, {0.0f, 0.0f, 0.0f}, 4.0f, 4.0f, 0.65f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x07, 0, kBodyFlags, {0.0f, 0.0f, 0.0f}, 4.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {2, kShapeUprightCylinder, 0x70, 0, 0x382008, {0.0f, 2.0f, 4.5f}, 4.0f, 10.0f, 0.0f, 0, {0, 0, 0}},
};

constexpr float kLowHeight = 10.0f;
constexpr float kStandHeight = 21.0f;
constexpr int32_t kLastCountdownLevel = 25;
constexpr uint16_t kFirstTimeUpPass = 60;
constexpr int kWarningSeconds = 5;
constexpr float kWarningFadeStep = 0.125f;
constexpr int32_t kMaxLean = 0x11C7;

// The five materials whose glow and fade the display drives: blended by
// their alpha, and the four plain ones opaque to begin with (the fifth is
// the glow, whose alpha the display sets every pass).
void prepareMaterials() {
    // The material pointers used below come from this binding, so it must go first. A material
    // that is not bound is skipped.
    BindQ702Data();
    for (int k = 1; k <= kFadeMaterials; ++k) {
        ModelMaterial* m = BoundData.materials[k];
        if (m == nullptr) continue;
        // Clears bit 20 and the top six bits, then sets bits 20 and 31 again; the other attributes
        // of the material are kept.
        m->attributes = (m->attributes & 0x03EFFFFF) | 0x80100000;
        if (k != kGlowMaterial) m->diffuse |= 0xFF000000;
    }
}

// Builds up everything a pass relies on. The PlayerWork must exist first, because the motion
// table, the physics and the State hang from it; without one the rest is skipped. Textures are
// loaded before the spark group looks up its list.
void initialise(Task* task, TaskWork* tw, MotionWork* mw) {
    PlayerWork* pw = InitCharacterSlot(task, tw, mw, Character::Q702);
    if (pw == nullptr) return;
    InstallCharacterNodePoints(pw, Character::Q702);
    pw->motion.table = FreshMotionTable();
    pw->motion.requested = 0;
    // This points into the PlayerWork itself, so the motion follows later changes of the frame
    // step without being told.
    pw->motion.speedSource = &pw->motionFrameStep;
    if (InitCollision(task, kShapes, 3, 0) && tw->collision) {
        tw->collision->entries[0].a = Value(pw, PhysParam::BodyRadius);
    }
    LoadTexlistSet(kTexlistSet);
    task->destructor = Q702Destructor;
    task->display = Q702Display;
    auto* w = static_cast<Q702Work*>(AllocMemoryZero(1, sizeof(Q702Work)));
    // The State is made even when the allocation failed, since later readers expect one in the
    // block. Its null record then makes Q702Main leave early in each pass.
    NewStateIn(pw)->work = w;
    if (w != nullptr) {
        InitQ702StripRecords(&w->stripA, &w->stripB);
        w->stepDistance = 0.0f;
    }
    Enter(tw, kStand);
    CreateQ702SparkSpriteGroup();
    prepareMaterials();
    CountdownActive = 0;
    // Decided once, at set-up. The flag arms Q702CheckTimeUp and the child task shows the warning;
    // the two are switched on together.
    if (tw->spareByteA == 1 && !IsEventRunning() && CurrentLevel <= kLastCountdownLevel) {
        CountdownActive = 1;
        CreateChildTask(kTaskWork, Q702TimeWarningTask, task);
    }
    InitParticleBurstSystem();
    tw->flags |= kPlayerOnGround;
}

// The five node matrices of his posed model (identity without data).
void takeNodeMatrices(PlayerWork* pw) {
    static constexpr int32_t kNodes[5] = {Q702Node("turret mount"), Q702Node("booster mount"), Q702Node("gun arm"),
                                          Q702Node("chest"), Q702Node("beam hand")};
    const MotionStateRecord& m = pw->motion;
    // During a fade the requested motion is not yet the one on show, so the current one is used. A
    // number beyond the table counts as having no data.
    const uint16_t shown = m.mode == kMotionFading ? m.current : m.requested;
    const Action* action = m.table && shown < kMotionRows ? m.table[shown].action : nullptr;
    Matrix identity;
    kvLoadIdentity(&identity);
    for (int i = 0; i < 5; ++i) {
        if (action == nullptr || !CalcMotionNodeMatrices(&identity, action, m.frame, kNodes[i], &NodeMatrix[i])) {
            NodeMatrix[i] = identity;
        }
    }
    // A quarter turn for the gun arm. It is applied to the identity as well, so that matrix is not
    // plain even without motion data.
    kvRotateZ(&NodeMatrix[2], 0x4000);
}

// Collision strength and the entries of this mode.
void setShapes(TaskWork* tw, PlayerWork* pw) {
    CollisionInfo* c = tw->collision;
    if (c == nullptr || c->entryCount < 3) return;
    uint8_t attack = 0, defence = 0;
    if (pw->effectBits & kEffectInvulnerable) {
        attack = defence = 3;
    } else if (ModeOf(tw) == kCaught) {
        defence = 1;
    }
    // The low four bits hold attack in bits 0 and 1 and defence in bits 2 and 3; the high four are
    // kept. An old value of 0x30 becomes 0x3F while he is invulnerable, 0x34 while caught and 0x30
    // otherwise.
    for (int i = 0; i < 2; ++i) c->entries[i].damage = static_cast<uint8_t>((c->entries[i].damage & 0xF0) | attack | defence << 2);
    const Mode m = ModeOf(tw);
    // These tests are ranges over the order of Mode: four modes from kFastTravel and four from
    // kFastTravelFall. A mode inserted inside either range would get the low body height too.
    const bool low = (m >= kFastTravel && m <= kSurface2Holding) ||
                     (m >= kFastTravelFall && m <= kHardTurnFastHolding);
    pw->physics[PhysParam::BodyHeight] = low ? kLowHeight : kStandHeight;
    SetShapeEnabled(tw, 2, ModeOf(tw) == kPickHold);
}

} // namespace

// Moves the second byte down, so the bit 0x0200 of the whole word reads as 0x02 here. Masks for
// this byte and masks for the whole word must not be mixed.
uint8_t SecondUpgrade(const PlayerWork* pw) { return static_cast<uint8_t>(pw->upgradeBits >> 8); }

// A negative motion leaves the requested one as it is, for changes of mode that keep the picture.
void SetMode(TaskWork* tw, PlayerWork* pw, Mode mode, int32_t motion) {
    Enter(tw, mode);
    if (motion >= 0) pw->motion.requested = static_cast<uint16_t>(motion);
}


void Sound(const TaskWork* tw, int32_t n) {
    if (SoundsAllowed) PlaySound(n, tw, 0, 0);
}

void StopSnd(int32_t n) { StopSoundById(n); }

// Uses the centre of the first body entry, or his position when there is no collision data.
Vec3 BodyCentre(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    return c && c->entryCount ? c->entries[0].centre : tw->position;
}

} // namespace q702

using namespace q702;

// A null PlayerWork gives null, but any other must already have its State in the character block.
Q702Work* Q702WorkOf(const PlayerWork* pw) {
    return pw ? StateOf(pw).work : nullptr;
}

// Shifts an eight-entry history and puts the newest reading last, so entry 0 is the reading of
// seven calls ago. The history is kept up even without the delay; otherwise the sweep would begin
// with stale readings. With the delay on, the pad entry itself is replaced, so the code after it
// sees the old stick without knowing.
void DelayQ702StickInput(Q702Work* w, uint8_t slot, bool delay) {
    AnalogEntry& pad = GatedAnalogTable[slot & 7];
    for (int i = 0; i < 7; ++i) w->stickHistory[i] = w->stickHistory[i + 1];
    w->stickHistory[7] = {static_cast<int32_t>(pad.angle), pad.magnitude};
    if (delay) pad = {static_cast<uint32_t>(w->stickHistory[0].angle), w->stickHistory[0].strength};
}

// Entry 7 is the reading saved by DelayQ702StickInput in the same pass. Calling this without that
// step would put back an older stick.
void RestoreQ702StickInput(Q702Work* w, uint8_t slot) {
    GatedAnalogTable[slot & 7] = {static_cast<uint32_t>(w->stickHistory[7].angle), w->stickHistory[7].strength};
}

// Speeds up to 1 give the resting sway and 2 or more the full one. The phase moves 2048 per pass
// at rest, a cycle of 32 passes; a speed of 1.5 gives 2048 + 1137 = 3185, and full sway takes
// about 15 passes. The mask keeps the phase within one turn.
void UpdateQ702Sway(PlayerWork* pw, Q702Work* w) {
    float s = std::fabs(pw->localSpeed.x + pw->localSpeed.z) - 1.0f;
    s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
    // 12.5 degrees at full sway speed.
    w->swayPhase = (w->swayPhase + 0x800 + static_cast<int32_t>(s * 2275.5555f)) & 0xFFFF;
    w->swayValue = kvSin(w->swayPhase);
    // Ten degrees of lean per unit of forward speed, held at 25 degrees, which is reached at a
    // speed of 2.5 in either direction.
    int32_t lean = static_cast<int32_t>(pw->localSpeed.x * 1820.4445f);
    w->bodyLean = lean < -kMaxLean ? -kMaxLean : (lean > kMaxLean ? kMaxLean : lean);
}

namespace {

// A ground found below him replaces the kept one when it lies nearer to his
// height.
void keepGround(TaskWork* tw, ObjectNode* piece, uint32_t attributes, float offset, float* kept, uint32_t* attr) {
    if (piece == nullptr) return;
    // A new probe for each piece, so a hit from an earlier piece cannot be taken for this one.
    LandProbe probe{tw->position.x, tw->position.y, tw->position.z, {}};
    if (ProbeObjectGround(&probe, piece) == 0 || !probe.hit.found) return;
    const float h = probe.hit.coordinate + offset;
    // Distance counts the same above and below him. The test is strict, so of two equally near
    // grounds the first one found is kept.
    if (std::fabs(tw->position.y - h) < std::fabs(tw->position.y - *kept)) {
        *kept = h;
        *attr = attributes;
    }
}

} // namespace

// Returns the flags of the nearest ground among the fixed and the moving candidates, or 0 when
// none is found. The start height lies far below, so that an ordinary hit replaces it.
uint32_t FindQ702GroundBelow(TaskWork* tw) {
    float kept = -100000.0f;
    uint32_t attr = 0;
    for (int32_t i = 0; i < GroundCandidates.landCount; ++i) {
        const LandEntry& e = GroundCandidates.land[i];
        keepGround(tw, e.object, e.flags, 0.0f, &kept, &attr);
    }
    for (int32_t i = 0; i < GroundCandidates.dynamicCount; ++i) {
        const GroundListEntry& e = GroundCandidates.dynamic[i];
        ObjectNode* node = e.object;
        if (node == nullptr) continue;
        float offset = 0.0f;
        if (const Task* owner = e.owner) {
            if (owner->work == nullptr) continue;
            const Model* m = static_cast<const Model*>(node->model);
            // The largest of the three scales is used so that a stretched piece is not missed: a
            // radius of 10 with scales 1, 2 and 1 reaches 20 units. Comparing squares avoids a
            // root.
            const float scale = std::fmax(node->scale.x, std::fmax(node->scale.y, node->scale.z));
            const float reach = scale * (m ? m->radius : 0.0f);
            const Vec3& p = owner->work->position;
            const float dx = p.x - tw->position.x, dy = p.y - tw->position.y, dz = p.z - tw->position.z;
            // Too far away to be under him, so the costlier probe is spared. This test needs the
            // owner's position; pieces without an owner are probed directly.
            if (dx * dx + dy * dy + dz * dz > reach * reach) continue;
            // The first float of the extension raises or lowers the height found on this piece.
            if (owner->work->extension) offset = static_cast<const float*>(owner->work->extension)[0];
        }
        keepGround(tw, node, e.flags, offset, &kept, &attr);
    }
    return attr;
}

// Starts the time-up once. The two end modes are excluded, so it cannot start again while it
// plays. The conditions on the second line merely postpone it: TimeUpFlag is renewed in each pass,
// so the time-up begins when they clear and time is still at zero.
uint32_t Q702CheckTimeUp(TaskWork* tw, PlayerWork* pw, Q702Work* w) {
    if (!CountdownActive || ModeOf(tw) == kTimeUp || ModeOf(tw) == kFailed || !TimeUpFlag) return 0;
    if (w->shotCount > 0 || w->passCounter < kFirstTimeUpPass || IsEventRunning() || tw->spareByteA == 3) return 0;
    // The motion is chosen from the mode he is still in, as the arguments are worked out before
    // SetMode changes it.
    SetMode(tw, pw, kTimeUp, ModeOf(tw) == kFastTravel ? 70 : ModeOf(tw) == kSurface2 ? 71 : 69);
    StartPlayerMiss(SlotOf(tw));
    // The order matters: his running sounds are stopped first, as the time-up sound has the same
    // owner and would be cut off too.
    StopSoundByOwner(tw);
    Sound(tw, Snd::TimeUp);
    // Leaving state 3 also ends the stick delay, which Q702Main applies in that state.
    if (w->aimState == 3) w->aimState = 4;
    return 1;
}

namespace {

// The odd frames go out through the pointer when one is given; 1 minute and 5 seconds return 65.
int remainingSeconds(uint8_t* frames) {
    uint8_t m = 0, s = 0, f = 0;
    GetTime(&m, &s, &f);
    if (frames) *frames = f;
    return m * 60 + s;
}

// The warning's pictures: frame n shows texture n of his first list (the
// numbers of the countdown, and the sign at 13), 16 pixels square about
// their centre.
constexpr int kWarningFrames = 14;
constexpr int32_t kWarningSign = 13;
constexpr std::array<SpriteFrame, kWarningFrames> kWarningFrameTable = [] {
    std::array<SpriteFrame, kWarningFrames> t{};
    for (int i = 0; i < kWarningFrames; ++i) t[i] = {16, 16, 8, 8, 0, 0, 255, 255, static_cast<int16_t>(i), 0};
    return t;
}();

void DrawQ702TimeWarning(TaskWork* own) {
    if (LogicPassesLeft != 0) return;
    uint8_t frames = 0;
    const int left = remainingSeconds(&frames);
    const float fade = own->workFloatA;
    // The sine runs through half a turn in 30 frame counts and its sign is dropped, so the size
    // beats once per 30. It swings from 1.98 to 2.86, with the peak at count 15.
    const float pulse = 2.2f * (0.9f + 0.4f * std::fabs(kvSin(frames * 32768 / 30)));
    const TexPackTableEntry* e = CharacterTexSetTable[kTexlistSet];
    // The fade scales the width alone, so the number opens and closes sideways while its height
    // goes on beating.
    Sprite s = {{320.0f * ScreenScaleX, (480.0f - 100.0f + 35.2f) * ScreenScaleY, 0.0f}, pulse * fade, pulse, 0,
                e ? e[0].list : nullptr, kWarningFrameTable.data()};
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    // While the warning fades after the timer was refilled, the seconds left
    // can be more than the list has pictures: then only the sign shows.
    if (left >= 0 && left < kWarningFrames) LateDrawScreenSprite(&s, left, 22047.0f, 0x20, 32);
    s.position = {320.0f * ScreenScaleX, 380.0f * ScreenScaleY, 0.0f};
    s.scaleX = 2.2f * fade;
    s.scaleY = 2.2f;
    LateDrawScreenSprite(&s, kWarningSign, 22046.9f, 0x20, 32);
}

} // namespace

// Mode 0 clears the fade, 1 waits for the last seconds, 2 opens the warning, 3 holds it and 4
// closes it. Opening and closing take eight passes of 0.125 each. If time runs short again during
// the closing, the warning first closes fully, then starts over from mode 1 with its sound.
void Q702TimeWarningTask(Task* task) {
    TaskWork* own = task->work;
    if (own == nullptr) return;
    const int left = remainingSeconds(nullptr);
    switch (own->mode) {
    case 0:
        own->workFloatA = 0.0f;
        own->mode = 1;
        break;
    case 1:
        if (left <= kWarningSeconds) {
            own->mode = 2;
            // The warning sounds from the character, not from this task. Without a parent the
            // picture still comes, just silently.
            if (const TaskWork* p = task->parent ? task->parent->work : nullptr) Sound(p, Snd::Warning);
        }
        break;
    case 2:
        own->workFloatA += kWarningFadeStep;
        if (own->workFloatA >= 1.0f) {
            own->workFloatA = 1.0f;
            own->mode = 3;
        }
        break;
    case 3:
        // The time left rises above the limit when the timer is refilled, and then the warning is
        // taken away.
        if (left > kWarningSeconds) own->mode = 4;
        break;
    case 4:
        own->workFloatA -= kWarningFadeStep;
        if (own->workFloatA <= 0.0f) {
            own->workFloatA = 0.0f;
            own->mode = 1;
        }
        break;
    default:
        break;
    }
    // Tested after the step, so a warning that has just closed and gone back to mode 1 is not
    // drawn again.
    if (own->mode >= 2) DrawQ702TimeWarning(own);
}

uint32_t IsQ702InAction58(const TaskWork* tw) { return tw && ModeOf(tw) == kGardenAction ? 1 : 0; }
uint32_t IsQ702InAction16(const TaskWork* tw) { return tw && ModeOf(tw) == kSetDown ? 1 : 0; }
uint32_t IsQ702InAction28(const TaskWork* tw) { return tw && ModeOf(tw) == kPushLoose ? 1 : 0; }

uint8_t GetQ702TableByte(const TaskWork* tw) {
    // The modes in which he may aim.
    static constexpr uint8_t kAimModes[kModeCount] = {
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
        0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
    };
    // The frozen mode equals kModeCount and has no entry, so it falls out here with 0, as a
    // negative mode does.
    if (tw == nullptr || tw->mode < 0 || tw->mode >= kModeCount) return 0;
    return kAimModes[tw->mode];
}

// Changes the mode alone and requests no motion. A slot outside the range or without a player is
// ignored.
void SetPlayerMode45(int32_t slot) {
    if (TaskWork* tw = slot >= 0 && slot < kPlayerSlotCount ? PlayerTaskWorks[slot] : nullptr) Enter(tw, kEnterFastTravel);
}

uint32_t IsQ702Aiming(Task* task) {
    if (task == nullptr || task->motionWork == nullptr) return 0;
    const Q702Work* w = Q702WorkOf(PlayerMotion(task->motionWork)->player);
    return w && (w->aimState == 2 || w->aimState == 3) ? 1 : 0;
}

// One pass: input, decisions, movement, pose, drawing, aiming and shots, then the ground values
// and collision for others to use. Steps read what earlier ones left, so their order carries
// meaning. A pass in mode kInit does the set-up and nothing else.
void Q702Main(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    if (tw == nullptr || mw == nullptr) return;
    if (ModeOf(tw) == kInit) {
        initialise(task, tw, mw);
        return;
    }
    // Saved before the flame is cleared, so code in this pass can compare the flame with that of
    // the pass before.
    JetFlameLast = JetFlame;
    JetFlame = 0;
    PlayerWork* pw = BeginCharacterPass(tw, mw);
    Q702Work* w = Q702WorkOf(pw);
    if (pw == nullptr || w == nullptr) return;
    SoundsAllowed = IsEventRunning() ? 0 : 1;
    TimeUpFlag = IsTimeZero() ? 1 : 0;
    // The delayed stick is in force from here to RestoreQ702StickInput below. Code between the two
    // calls sees the old reading during aim state 3, and code after them the real one. An early
    // return in between would leave the delayed stick in the table.
    DelayQ702StickInput(w, SlotOf(tw), w->aimState == 3);
    // During a global stop the decisions and the time-up check are skipped, while movement, pose
    // and drawing still run.
    if (GetGlobalStopFlags() != 0) {
        Enter(tw, kFrozen);
    } else if (ModeOf(tw) != kFailed) {
        Q702ActionHandler(tw, mw, pw);
        Q702CheckTimeUp(tw, pw, w);
    }
    setShapes(tw, pw);
    Move(tw, mw, pw, w);
    NodeCallbackWork = w;
    UpdatePlayerMotionState(&pw->motion);
    UpdatePlayerNodePoints(tw, mw, pw);
    RestoreQ702StickInput(w, SlotOf(tw));
    takeNodeMatrices(pw);
    UpdateQ702Sway(pw, w);
    Q702Display(task);
    UpdateQ702AimState(tw, pw, w);
    UpdateQ702FiringSequence(task, pw, w);
    if (pw->heldObject) Q702CarryHeld(tw, pw, mw);
    // The shadow call also supplies the ground height, so it has to come before the height above
    // ground is worked out.
    w->groundHeight = DrawDropShadow(tw, 1.5f);
    w->heightAboveGround = tw->position.y - w->groundHeight;
    w->groundBelowAttr = FindQ702GroundBelow(tw);
    ++w->passCounter;
    if ((pw->motion.requested == 5 || pw->motion.requested == 53) && pw->localSpeed.x > 3.5f) {
        SpawnQ702SkidSparks(tw, mw, pw);
    }
    // During motions 67 and 68 he is not registered, so he takes no part in collisions for that
    // pass.
    if (pw->motion.previous != 67 && pw->motion.previous != 68 && tw->collision) {
        UpdateCollisionRadius(tw);
        RegisterCollision(tw);
    }
    ResetPlayerAction(tw, mw, pw);
    // The children come last, so the time warning uses the sound permission set in this pass.
    RunChildTasks(task);
}

// Undoes the set-up. The line arrays are freed before the record that holds their pointers, and
// the State is then cleared so that Q702WorkOf returns null instead of freed memory.
void Q702Destructor(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    PlayerWork* pw = mw ? PlayerMotion(mw)->player : nullptr;
    if (Q702Work* w = Q702WorkOf(pw)) {
        FreeQ702StripRecords(&w->stripA, &w->stripB);
        // The lock task may have ended by itself, so it is destroyed just when it is still live.
        if (w->lockTask != nullptr && IsTaskLive(w->lockTask)) DestroyTask(w->lockTask);
        if (NodeCallbackWork == w) NodeCallbackWork = nullptr;
        FreeMemory(w);
        StateOf(pw).work = nullptr;
        pw->motion.requested = 0;
    }
    if (tw == nullptr) return;
    // The slot may already hold another task, and that one must keep it.
    if (PlayerTasks[SlotOf(tw) & 7] == task) FreePlayerSlot(SlotOf(tw));
    // Pairs with LoadTexlistSet in the set-up.
    ReleaseTexlistSet(kTexlistSet);
    StopSoundByOwner(tw);
    DeleteParticleBurstSystem();
}

namespace q702 {

namespace {

BoundMotionTable<kMotionRows, BoundMotionRows, BoundMotion> motionRows;

} // namespace

PlayerMotionEntry* FreshMotionTable() { return motionRows.Fresh(); }

PlayerMotionEntry* MotionTable() { return motionRows.Get(); }

} // namespace q702
