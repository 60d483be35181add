/*
 * Runs two breakable stage props, a tank and a poster board, which only blows from one character
 * wear down, three in all. Each prop is a parent task that detects the blows, keeps the damage as
 * bits in its work and runs its pieces as child tasks. The pieces hold no damage state: each frame
 * they read the parent's bits to choose between standing, shaking, cracking and flying off. The
 * scale fields change meaning over time, first the placement parameter, then the parent's shake
 * offset or a flying piece's velocity, so whatever needs the parameter must read it during the
 * start mode.
 */
#include "stages/common/dynamic_objects.h"
#include "stages/common/address_word.h"
#include "stages/rushvane/breakables.h"

#include <cmath>
#include <iterator>

#include "characters/brakklod/brakklod.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

TankModels RushvaneTanks{};
SignBoardModels RushvaneSignBoard{};

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr uint8_t kKind4 = 4;
constexpr uint16_t kWorkHitBit = 0x0004;
constexpr uint16_t kBrakklodMask = 8;
constexpr uint32_t kPartZCompare = 3, kStageZCompare = 3;

// Every cylinder in these tables has a centre height equal to its h, so a change to one of the two
// values needs the same change to the other.
constexpr CollisionEntry Cyl(Vec3 c, float r, float h, uint8_t entryFlags = 0xE0, uint32_t flags = 0x2400) {
    return {0, kShapeUprightCylinder, 0x77, entryFlags, flags, c, r, h, 0, 0, {0, 0, 0}};
}
constexpr CollisionEntry kStandingA[] = {Cyl({0, 8.12f, 0}, 5.0f, 8.12f), Cyl({0, 9.0f, 0}, 2.0f, 9.0f)};
constexpr CollisionEntry kStandingB[] = {{0, kShapeSphere, 0x77, 0xE0, 0x2400, {0, 11.0f, 0}, 9.0f, 0, 0, 0, {0, 0, 0}},
                                         Cyl({0, 3.25f, 0}, 6.75f, 3.25f)};
constexpr CollisionEntry kStandingC[] = {Cyl({0, 9.75f, 0}, 6.0f, 9.75f), Cyl({0, 10.5f, 0}, 3.0f, 10.5f),
                                         Cyl({8.0f, 6.5f, 0}, 0.8f, 6.5f)};
// One shape per kind, in KindIndex order, because the destroyed tank passes the address of a
// single element with a count of 1.
constexpr CollisionEntry kDestroyed[3] = {Cyl({0, 2.5f, 0}, 5.0f, 2.5f, 0xEC, 0x2000), Cyl({0, 3.25f, 0}, 6.75f, 3.25f, 0xEC, 0x2000),
                                          Cyl({0, 1.74f, 0}, 4.58f, 1.74f, 0xEC, 0x2000)};
constexpr Vec3 kFittingAt[3] = {{6.0f, 8.0f, 0}, {9.0f, 8.0f, 0}, {-7.0f, 8.0f, 0}};
// Indexed by kind and then by piece, like RushvaneTanks.dentPieces, so both tables must keep the
// same order. The offsets are in the tank's own axes; CreatePart turns them with the tank.
constexpr Vec3 kDentAt[3][4] = {{{2, 7, 3}, {-3, 12, 3}, {-4, 10, -2}, {4, 12, 0}},
                                {{2, 11, 3}, {4, 16, 1}, {0, 11, -5}, {-6, 12, 0}},
                                {{-3, 7, 3}, {2, 15, 3}, {4, 9, -2}, {-4, 13, -2}}};

// One byte holds both the kind and the damage bits of the tank. After the start mode, set or clear
// single bits only: a plain assignment would lose the kind.
uint8_t& Bits(TaskWork* tw) { return tw->spareByteB; }
uint8_t Bits(const TaskWork* tw) { return tw->spareByteB; }
// Gives 0, 1 or 2 as the index into the shape, offset and model tables. The third kind is the
// fallback when neither of the first two bits is set, so the result is in range even before the
// start mode has stored a kind.
int KindIndex(const TaskWork* tw) { return (Bits(tw) & kTankKindA) ? 0 : (Bits(tw) & kTankKindB) ? 1 : 2; }
// The hunt number sits in the low byte of the tank's z rotation. That is why the start mode clears
// only rotation x, and why parts get a z rotation of 0 instead of a copy of the tank's.
uint32_t HuntId(const TaskWork* tw) { return static_cast<uint32_t>(tw->rotation.z) & 0xFF; }
AddressWord<ObjectNode> Node(TaskWork* tw) { return AddressWord<ObjectNode>(tw->objectPtr); }
// Null when the part has no parent; callers then treat the part as standing, undamaged and not
// shaking.
const TaskWork* Tank(const Task* part) { return part->parent != nullptr ? part->parent->work : nullptr; }

void InitStandingCollision(Task* task) {
    switch (KindIndex(task->work)) {
    case 0: InitCollision(task, kStandingA, std::size(kStandingA), kKind4); break;
    case 1: InitCollision(task, kStandingB, std::size(kStandingB), kKind4); break;
    default: InitCollision(task, kStandingC, std::size(kStandingC), kKind4); break;
    }
}

// One shake frame: the offset away from player 0 and the frame count up;
// true on the frame the shake ends.
bool ShakeStep(TaskWork* tw) {
    // The step count runs from 0 to 8, and step 8 has factor 0, so the last frame of a shake
    // leaves a zero offset behind. With player 0 ten units away along x, the offsets are 1, 2, 2,
    // 2.5, 2.5, 2, 2, 1 and 0.
    const float f = ShakeFactor(tw->subMode);
    const TaskWork* p = PlayerTaskWorks[0];
    tw->scale.x = p != nullptr ? (tw->position.x - p->position.x) * f : 0.0f;
    tw->scale.z = p != nullptr ? (tw->position.z - p->position.z) * f : 0.0f;
    if (tw->subMode >= 8) {
        tw->subMode = 0;
        return true;
    }
    ++tw->subMode;
    return false;
}

// Places a new child at an offset given in the tank's axes. The offset is used only here: a part
// does not follow the tank afterwards. The result can be null, or a task without work, when
// creation fails.
Task* CreatePart(Task* tank, TaskFunc exec, ObjectNode* model, Vec3 at = {0, 0, 0}, float scale = 1.0f) {
    Task* t = CreateChildTask(kTaskWork, exec, tank);
    if (t == nullptr || t->work == nullptr) return t;
    const TaskWork* tw = tank->work;
    Node(t->work) = model;
    // Turns the offset about y by the tank's heading. At a quarter turn (16384) the cosine is 0
    // and the sine 1, so a fitting at {6, 8, 0} lands 8 above the tank and 6 toward -z.
    const float c = kvCos(tw->rotation.y), s = kvSin(tw->rotation.y);
    t->work->position = {tw->position.x + at.x * c + at.z * s, tw->position.y + at.y, tw->position.z - at.x * s + at.z * c};
    t->work->rotation = {0, tw->rotation.y, 0};
    t->work->scale = {scale, scale, scale};
    return t;
}

void StartPart(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = 1;
    tw->rotation.x = tw->rotation.z = 0;
    task->display = DrawTankPart;
    task->destructor = ReleaseDynamicObject2;
}

// Drawn with the highlight, or shaken while the tank shakes.
void DrawStanding(Task* task) {
    const TaskWork* tank = Tank(task);
    if (tank != nullptr && (Bits(tank) & kTankShaking)) {
        DrawTankPartShaken(task);
        return;
    }
    if (PlayerTaskWorks[0] != nullptr) HighlightWhenPlayerNear(task->work, kBrakklodMask);
    DrawTankPart(task);
}

// Fitting, small part and dent pieces: they fly once the tank is destroyed.
// A spark where the blow lands: halfway between the tank and player 0,
// raised by 5; with no player, at the tank.
void SparkBetweenTankAndPlayer(const TaskWork* tw) {
    const TaskWork* p = PlayerTaskWorks[0];
    const Vec3 q = p != nullptr ? p->position : tw->position;
    SpriteFxParams spark{};
    spark.size = 1.0f;
    spark.growth = 0.038f; // the spark group's own growth and frame step
    spark.frameStep = 0.19f;
    spark.position = {(tw->position.x + q.x) * 0.5f, (tw->position.y + q.y) * 0.5f + 5.0f, (tw->position.z + q.z) * 0.5f};
    spark.a = spark.r = spark.g = spark.b = 1.0f;
    SpawnSpriteFxJFromDesc(&spark);
}

// Shared by the parts that stay on the tank until it is destroyed. The first frame only installs
// the callbacks; after that the tank's destroyed bit alone decides between standing and flying,
// and since that bit is not cleared again, a flying piece keeps flying until it is out of range.
void LoosePartExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        StartPart(task);
        return;
    }
    const TaskWork* tank = Tank(task);
    if (tank != nullptr && (Bits(tank) & kTankDestroyed)) FlyTankPiece(task);
    else DrawStanding(task);
}

} // namespace

// True when the last thing to touch this object was a body of collision kind 0 whose owner is
// Brakklod. The character number is the second byte of the owner's objectWord. Each pointer on the
// way is tested first, so a missing collision, partner or owner counts as no hit.
bool IsBrakklodHit(const TaskWork* tw) {
    const CollisionInfo* ci = tw->collision;
    if (!(tw->flags & kWorkHitBit) || ci == nullptr || !(ci->flags & kCollisionHit) || ci->lastOther == nullptr ||
        ci->lastOther->kind != 0 || ci->lastOther->owner == nullptr || ci->lastOther->owner->work == nullptr)
        return false;
    return ((ci->lastOther->owner->work->objectWord >> 8) & 0xFF) == static_cast<uint32_t>(Character::Brakklod);
}

// The share of the distance to player 0 used as the offset at shake step n. It rises to a quarter
// and falls back symmetrically; from step 8 on it is 0.
float ShakeFactor(uint8_t n) {
    switch (n) {
    case 0:
    case 7: return 0.1f;
    case 1:
    case 2:
    case 5:
    case 6: return 0.2f;
    case 3:
    case 4: return 0.25f;
    default: return 0.0f;
    }
}

// Rounds an angle, with 65536 to the full turn, to the nearest sixth of a turn. The limits lie
// halfway between the steps: 16384 still gives 10922 (60 degrees), 16385 gives 21845 (120
// degrees), and 60075 and above wrap round to 0.
int32_t DentStep(uint16_t d) {
    if (d < 5462 || d >= 60075) return 0;
    if (d < 16385) return 10922;
    if (d < 27307) return 21845;
    if (d < 38230) return 32768;
    if (d < 49153) return 43690;
    return 54613;
}

// Drives the tank through three blows. The first ends in the dent mode, which spawns the dent
// pieces; the second only sets the second-hit bit; the third destroys it. The damage is applied
// when the shake ends, not when the blow lands, and no new blow is tested during a shake.
void TankMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    const bool stopped = GetGlobalStopFlags() != 0;
    switch (tw->mode) {
    case kTankStart: {
        tw->mode = kTankStanding;
        // The placement parameter picks the kind: 9 gives A, 15 gives B, 20 and above gives C. The
        // bits must be stored before the collision and the parts are made, since both look the
        // kind up.
        const float k = tw->scale.x;
        Bits(tw) = k < 10.0f ? kTankKindA : k < 20.0f ? kTankKindB : kTankKindC;
        InitStandingCollision(task);
        task->destructor = ReleaseDynamicObjectAndChildren2;
        tw->rotation.x = 0;
        const int kind = KindIndex(tw);
        CreatePart(task, TankBodyExec, RushvaneTanks.body[kind]);
        CreateTankFitting(task);
        if (k >= 20.0f) CreatePart(task, TankSmallPartExec, RushvaneTanks.smallPart, {0, 0, 0}, 0.8f);
        CreatePart(task, TankPanelExec, RushvaneTanks.panel[kind]);
        // Comes after CreateTankFitting, which still reads the parameter from scale x; setting it
        // earlier would give every tank the first fitting. The children made here run for the
        // first time on the tank's next frame.
        tw->scale.x = 1.0f;
        ReportHuntTargetPosition(HuntId(tw), &tw->position);
        break;
    }
    case kTankStanding:
        // Resets the step count so that the next shake starts from step 0.
        tw->subMode = 0;
        if (!stopped && IsBrakklodHit(tw)) {
            Bits(tw) |= kTankShaking;
            tw->mode = kTankShake;
            PlaySound(kTankHitSound, nullptr, 0, 0);
        }
        if (!stopped && tw->collision != nullptr) RegisterCollision(tw);
        ReportHuntTargetPosition(HuntId(tw), &tw->position);
        RunChildTasks(task);
        break;
    case kTankShake:
        ReportHuntTargetPosition(HuntId(tw), &tw->position);
        if (Bits(tw) & kTankShaking) {
            if (ShakeStep(tw)) {
                Bits(tw) &= static_cast<uint8_t>(~kTankShaking);
                // The newest damage is tested first, because the older bits stay set. With the
                // order reversed, the dented bit would match on every later blow and the tank
                // could not be destroyed.
                if (Bits(tw) & kTankSecondHit) {
                    Bits(tw) |= kTankDestroyed;
                    tw->mode = kTankGone;
                    CreateExplosionEffect(tw->position.x, tw->position.y + 5.0f, tw->position.z, 1.0f);
                    CollectHuntTarget(HuntId(tw), &tw->position);
                    // The standing shapes are released before the lower wreck shape is installed.
                    // The registration further down then already uses the new one in this same
                    // frame.
                    FreeCollision(tw);
                    InitCollision(task, &kDestroyed[KindIndex(tw)], 1, kKind4);
                } else if (Bits(tw) & kTankDented) {
                    tw->mode = kTankStanding;
                    Bits(tw) |= kTankSecondHit;
                } else {
                    Bits(tw) |= kTankDented;
                    tw->mode = kTankDent;
                }
            }
        } else {
            tw->mode = kTankStanding;
        }
        // Runs on every frame of the shake, so one blow gives a series of sparks and not just one.
        SparkBetweenTankAndPlayer(tw);
        if (tw->collision != nullptr) RegisterCollision(tw);
        RunChildTasks(task);
        break;
    case kTankDent: {
        tw->mode = kTankStanding;
        const TaskWork* p = PlayerTaskWorks[0];
        int32_t s = 0;
        if (p != nullptr) {
            // The player's bearing as atan2 gives it, from +x toward +z, scaled to 65536 units a
            // turn.
            const int32_t toward = static_cast<int32_t>(std::atan2(p->position.z - tw->position.z, p->position.x - tw->position.x) *
                                                        65536.0f / kTwoPi);
            // Subtracting from 16384 changes the bearing to one counted from +z toward +x, as y
            // rotations are, and taking off the tank's heading makes it relative to the tank. The
            // 16-bit cast wraps negative results. For an unturned tank with the player along +x
            // this is 16384, so the pieces turn by 10922.
            s = DentStep(static_cast<uint16_t>(16384 - toward - tw->rotation.y));
        }
        // The heading is changed only while the pieces are made, since CreatePart takes both
        // offset and rotation from it. It is restored before the collision is registered, so the
        // tank itself does not turn.
        tw->rotation.y += s;
        SpawnTankDentPieces(task);
        tw->rotation.y -= s;
        if (tw->collision != nullptr) RegisterCollision(tw);
        ReportHuntTargetPosition(HuntId(tw), &tw->position);
        RunChildTasks(task);
        break;
    }
    default:
        if (tw->collision != nullptr) RegisterCollision(tw);
        RunChildTasks(task);
        break;
    }
}

// Must run while scale x still holds the placement parameter. The limits for the model match those
// that set the kind, so model and offset belong together.
void CreateTankFitting(Task* task) {
    const int kind = KindIndex(task->work);
    // The fitting's model follows the kind parameter, still in scale x.
    const float k = task->work->scale.x;
    ObjectNode* model = RushvaneTanks.fittings[k < 10.0f ? 0 : k < 20.0f ? 1 : 2];
    CreatePart(task, TankFittingExec, model, kFittingAt[kind]);
}

void SpawnTankDentPieces(Task* task) {
    const int kind = KindIndex(task->work);
    for (int i = 0; i < 4; ++i) CreatePart(task, TankDentPieceExec, RushvaneTanks.dentPieces[kind][i], kDentAt[kind][i]);
}

// The body stays in place for good: mode 1 stands, mode 2 shakes, and mode 4 is the wreck, drawn
// without highlight or shake.
void TankBodyExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    const TaskWork* tank = Tank(task);
    const uint8_t bits = tank != nullptr ? Bits(tank) : 0;
    switch (tw->mode) {
    case 0: StartPart(task); break;
    case 1:
        if (PlayerTaskWorks[0] != nullptr) HighlightWhenPlayerNear(tw, kBrakklodMask);
        DrawTankPart(task);
        if (bits & kTankShaking) tw->mode = 2;
        break;
    case 2:
        DrawTankPartShaken(task);
        // The tank clears the shaking bit in the same frame in which it sets the destroyed bit, so
        // destroyed has to be tested first. Otherwise the body would return to mode 1 and be
        // highlighted as if still standing.
        if (bits & kTankDestroyed) tw->mode = 4;
        else if (!(bits & kTankShaking)) tw->mode = 1;
        break;
    default: DrawTankPart(task); break;
    }
}

void TankPanelExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    if (task->work->mode == 0) {
        StartPart(task);
        return;
    }
    const TaskWork* tank = Tank(task);
    // The panel gives way to the dent pieces. The dented bit appears at the end of the first
    // shake, one frame before the tank spawns them, so the panel is drawn a last time before it
    // frees itself.
    if (tank != nullptr && (Bits(tank) & kTankDented)) {
        DrawTankPart(task);
        FreeTask(task);
        return;
    }
    DrawStanding(task);
}

void TankFittingExec(Task* task) { LoosePartExec(task); }
void TankSmallPartExec(Task* task) { LoosePartExec(task); }
void TankDentPieceExec(Task* task) { LoosePartExec(task); }

// The first call only draws a random velocity into the scale fields, and later calls move the
// piece. Setting subMode to 1 also tells DrawTankPart to stop using those fields as a size.
void FlyTankPiece(Task* task) {
    TaskWork* tw = task->work;
    if (tw->subMode == 0) {
        tw->subMode = 1;
        tw->scale = {Random01() - 0.5f, Random01() + 0.4f, Random01() - 0.5f};
        return;
    }
    // Gravity acts before the move. A piece that starts upward at 1.0 rises by 0.94 on its first
    // moving frame and begins to sink on the seventeenth.
    tw->scale.y -= 0.06f;
    tw->rotation.x += 1280;
    tw->rotation.y += 1280;
    tw->rotation.z += 1280;
    tw->position = {tw->position.x + tw->scale.x, tw->position.y + tw->scale.y, tw->position.z + tw->scale.z};
    DrawTankPart(task);
}

void DrawTankPart(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* node = Node(tw);
    // Drawing is skipped while logic passes remain, but the callers have already advanced their
    // state, so movement does not depend on how often the part is drawn.
    if (LogicPassesLeft != 0 || node == nullptr) return;
    kvSetZCompare(kPartZCompare);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    // A flying part keeps its velocity in its scale fields: it flies at its own size.
    if (tw->subMode == 0) kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
    DrawObject(node);
    kvPopMatrix1();
    kvSetZCompare(kStageZCompare);
}

// Shifts the part by the tank's current shake offset for this one draw and takes the shift off
// again, so that it does not add up from frame to frame.
void DrawTankPartShaken(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* tank = Tank(task);
    const float dx = tank != nullptr ? tank->scale.x : 0.0f, dz = tank != nullptr ? tank->scale.z : 0.0f;
    tw->position.x += dx;
    tw->position.z += dz;
    DrawTankPart(task);
    tw->position.x -= dx;
    tw->position.z -= dz;
}

// ---- the poster board ----

namespace {

constexpr CollisionEntry kSignShape = {0, kShapeBox, 0x77, 0xE0, 0x400, {0, 0, -1.5f}, 25.0f, 15.0f, 1.5f, 0, {0, 0, 0}};
// The entry with a null function ends the list, so new chips go before it.
const ChildTaskEntry kSignChips[4] = {
    {SignChipExec, 2, 0, {0, 0, 0}, {-20.0f, 16.5f, 5.0f}, 0},
    {SignChipExec, 2, 0, {0, 0, 0}, {0.0f, 16.5f, 5.0f}, 0},
    {SignChipExec, 2, 0, {0, 0, 0}, {20.0f, 16.5f, 5.0f}, 0},
    {nullptr, 0, 0, {0, 0, 0}, {0, 0, 0}, 0},
};
AddressWord<TexList> PieceTexlist(TaskWork* tw) { return AddressWord<TexList>(tw->workPtrB); }
const TaskWork* Sign(const Task* piece) { return piece->parent != nullptr ? piece->parent->work : nullptr; }

// Off and away from player 0, turning at random: a piece's fall begins.
void StartFlying(TaskWork* tw, float awayFactor, float up) {
    const TaskWork* p = PlayerTaskWorks[0];
    const float dx = p != nullptr ? tw->position.x - p->position.x : 0.0f;
    const float dz = p != nullptr ? tw->position.z - p->position.z : 0.0f;
    tw->scale = {dx * awayFactor, up, dz * awayFactor};
    tw->rotation = {static_cast<int32_t>(Random01() * 65536.0f), static_cast<int32_t>(Random01() * 65536.0f),
                    static_cast<int32_t>(Random01() * 65536.0f)};
}

void DrawShakenOrPlain(Task* task) {
    const TaskWork* sign = Sign(task);
    if (sign != nullptr && (sign->flags & kSignShake)) {
        TaskWork* tw = task->work;
        tw->position.x += sign->scale.x;
        tw->position.z += sign->scale.z;
        DrawSignPiece(task);
        tw->position.x -= sign->scale.x;
        tw->position.z -= sign->scale.z;
    } else {
        DrawSignPiece(task);
    }
}

} // namespace

int SignPictureIndex(float parameter) {
    if (parameter < 10.0f) return 0;
    if (parameter < 20.0f) return 1;
    if (parameter < 30.0f) return 2;
    if (parameter < 40.0f) return 3;
    return 4;
}

// Has to run before the first shake, which overwrites the parameter in scale x.
void SelectSignTexlist(Task* task) {
    TaskWork* tw = task->work;
    PieceTexlist(tw) = RushvaneSignBoard.pictures[SignPictureIndex(tw->scale.x)];
}

// Counts three blows in the work flags. These are the same flags IsBrakklodHit tests for its hit
// bit, so a new sign bit must not overlap that one.
void SignBoardMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == kSignStart) {
        tw->mode = kSignStanding;
        tw->rotation.x = tw->rotation.z = 0;
        tw->position.y += 15.0f;
        tw->position.z -= 1.5f;
        // The picture is chosen before the board task exists, because the board copies this
        // pointer from its parent on its own first frame.
        SelectSignTexlist(task);
        InitCollision(task, &kSignShape, 1, kKind4);
        task->destructor = ReleaseDynamicObjectAndChildren2;
        CreateChildTask(kTaskWork, SignBoardExec, task);
        CreateTasksFromObjectList(kSignChips, task);
        return;
    }
    if (GetGlobalStopFlags() != 0) {
        RunChildTasks(task);
        return;
    }
    switch (tw->mode) {
    case kSignStanding:
        tw->subMode = 0;
        // The shake bit outlives the shake by one frame and is cleared here, without a hit test on
        // that frame. The pieces still drawn as shaken meanwhile get a zero offset.
        if (tw->flags & (kSignShake | kSignHit3)) {
            tw->flags &= static_cast<uint16_t>(~kSignShake);
        } else if (IsBrakklodHit(tw)) {
            if (tw->flags & kSignHit2) {
                tw->mode = kSignBroken;
                tw->flags |= kSignHit3;
                PlaySound(kSignBreakSound, nullptr, 0, 0);
            } else {
                tw->mode = kSignShaking;
                // The bit added depends on the flags before this blow: the first blow sets
                // kSignHit1, the second kSignHit2. The third takes the branch above, with no
                // shake.
                tw->flags |= kSignShake | ((tw->flags & kSignHit1) ? kSignHit2 : kSignHit1);
                PlaySound(kSignHitSound, nullptr, 0, 0);
            }
        }
        if (tw->collision != nullptr) RegisterCollision(tw);
        RunChildTasks(task);
        break;
    case kSignShaking:
        if (ShakeStep(tw)) tw->mode = kSignStanding;
        RunChildTasks(task);
        if (tw->collision != nullptr) RegisterCollision(tw);
        break;
    // Once broken, the sign only runs its pieces. Its collision is no longer registered, so it
    // stops blocking and cannot be hit again.
    default: RunChildTasks(task); break;
    }
}

// The board cracks on the first blow, only shakes on the second and flies off on the third. If it
// has no parent it sees no flags and stays in its standing state.
void SignBoardExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    const TaskWork* sign = Sign(task);
    const uint16_t flags = sign != nullptr ? sign->flags : 0;
    switch (tw->mode) {
    case 0:
        tw->mode = 1;
        Node(tw) = RushvaneSignBoard.board;
        if (sign != nullptr) {
            PieceTexlist(tw) = static_cast<TexList*>(sign->workPtrB);
            tw->position = sign->position;
            tw->rotation = sign->rotation;
        }
        task->display = DrawSignPiece;
        task->destructor = ReleaseDynamicObject2;
        return;
    case 1:
        if (flags & kSignHit1) {
            tw->mode = 3;
            Node(tw) = RushvaneSignBoard.cracked;
        }
        break;
    case 3:
        if (flags & kSignHit3) {
            tw->mode = 5;
            StartFlying(tw, 0.25f, 2.0f * (Random01() + 0.4f));
        }
        break;
    default:
        tw->scale.y -= 0.1f;
        tw->position = {tw->position.x + tw->scale.x, tw->position.y + tw->scale.y, tw->position.z + tw->scale.z};
        tw->rotation.z += 592;
        tw->rotation.x += 4096;
        DrawSignPiece(task);
        return;
    }
    DrawShakenOrPlain(task);
}

// The chips come off one blow before the board: the first blow moves them to mode 3, where they
// are drawn without shaking, and the second sends them flying. Their range limit is given squared,
// so 250000 means 500 units.
void SignChipExec(Task* task) {
    if (KillIfOutOfRangeSq(task, 250000.0f)) return;
    TaskWork* tw = task->work;
    const TaskWork* sign = Sign(task);
    const uint16_t flags = sign != nullptr ? sign->flags : 0;
    switch (tw->mode) {
    case 0:
        tw->mode = 1;
        Node(tw) = RushvaneSignBoard.piece;
        // A null list makes DrawSignPiece fall back to the stage objects' textures; only the board
        // uses the selected picture.
        PieceTexlist(tw) = nullptr;
        tw->rotation.x = tw->rotation.z = 0;
        task->display = DrawSignPiece;
        task->destructor = ReleaseDynamicObject2;
        return;
    case 1:
        DrawShakenOrPlain(task);
        if (flags & kSignHit1) tw->mode = 3;
        return;
    case 3:
        DrawSignPiece(task);
        if (flags & kSignHit2) {
            tw->mode = 4;
            StartFlying(tw, 0.125f, Random01());
        }
        return;
    default:
        tw->scale.y -= 0.1f;
        tw->position = {tw->position.x + tw->scale.x, tw->position.y + tw->scale.y, tw->position.z + tw->scale.z};
        tw->rotation.x += 1280;
        tw->rotation.y += 1280;
        tw->rotation.z += 640;
        DrawSignPiece(task);
        return;
    }
}

// Draws a single model, not a node tree, so a node without a model is skipped. Scale is left out
// on purpose of the transform, as a flying piece keeps its velocity there.
void DrawSignPiece(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* node = Node(tw);
    if (LogicPassesLeft != 0 || node == nullptr || node->model == nullptr) return;
    if (PlayerTaskWorks[0] != nullptr) HighlightWhenPlayerNear(tw, kBrakklodMask);
    if (PieceTexlist(tw) != nullptr) SetTexlist(PieceTexlist(tw));
    else SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    LateDrawModelCulledDefault(static_cast<Model*>(node->model), 4);
    kvPopMatrix1();
    ResetMaterial();
}
