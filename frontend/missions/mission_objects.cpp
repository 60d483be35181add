/*
 * Runs the objects placed for missions: the start card, the goals, the things to touch, read or
 * carry, and the time-limit trigger. The object list gives each kind an init function, which
 * typically waits until the mission is ready, sets up collision and mode, and swaps the task's
 * exec for a per-pass routine. That routine usually tests whether the object may stay, steps its
 * mode, registers its collision and draws. The objects share the MissionBytes bits and the
 * Missions record, and report touches and reached goals to the mission code.
 */
#include "frontend/missions/mission_objects.h"

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/flow/save/save_file.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "enemies/kinds/spinna.h"
#include "fields/vellgrove/carried_items.h"
#include "frontend/hud/counters.h"
#include "frontend/missions/mission_display.h"
#include "frontend/missions/mission_fish.h"
#include "frontend/missions/mission_models.h"
#include "frontend/missions/missions.h"
#include "objects/common/balloon.h"
#include "objects/common/switches.h"
#include "objects/common/thrown_objects.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

namespace {

constexpr uint8_t kCollisionKindObject = 4;
constexpr float kNearSq = 1600.0f;  // 40 units
constexpr float kFarSq = 1640.0f;   // 40.5 units
constexpr int32_t kBriefingHold = 160;
constexpr int32_t kCoinRideFrames = 120;
constexpr int32_t kCarryFallFrames = 600;
constexpr uint16_t kCarryTaskFlag = 0x0002;

TexList MissionTexlist;
TexList CarryPersonTexlist;
TexList SpinnaTexlist;
TexList MechaTexlist;
TexList XmasTreeTexlist;
// The null pair must stay last: MissionTexPacks() hands the table out without a count.
const TexPackTableEntry MissionPackTable[] = {
    {"Mission", &MissionTexlist}, {"mi_3dasu", &CarryPersonTexlist}, {"SUPI_SUPI", &SpinnaTexlist},
    {"mecha", &MechaTexlist},     {"qv_xmas", &XmasTreeTexlist},     {nullptr, nullptr},
};

// A task without a mission record gets an all-zero entry, so callers read fields without a null
// test and then see mission 0 and zero arguments.
const MissionParamEntry* Params(const Task* task) {
    const MissionSetRecord* m = GetMissionSetRecord(task);
    static const MissionParamEntry none = {};
    return m != nullptr ? m->params : &none;
}

float DistanceSq(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

float PlayerDistanceSq(const TaskWork* tw) {
    const TaskWork* p0 = PlayerTaskWorks[0];
    // Without player 0 the distance is huge, so near tests fail and a look already held is
    // released.
    return p0 != nullptr ? DistanceSq(p0->position, tw->position) : 1.0e30f;
}

// The range test, then (for most objects) the mission gate; false when the
// task is gone.
bool StillPlaced(Task* task, bool gate) {
    if (KillIfOutOfRange(task)) return false;
    if (gate && !IsMissionObjectEnabled(task)) {
        // After this the task and its work must not be used, which is why callers return at once
        // on false.
        DestroyTask(task);
        return false;
    }
    return true;
}

void TouchBurst(const TaskWork* tw) {
    for (int i = 0; i < 10; ++i) {
        // Sideways speeds spread evenly from -2.75 to 2.75, but the upward one runs from -2.0 to
        // 3.5, so the burst rises on average: a middle roll of 0.5 gives 0.75 upward.
        const Vec3 v = {Random01() * 5.5f - 2.75f, Random01() * 5.5f - 2.0f, Random01() * 5.5f - 2.75f};
        SpawnSpriteFxSpread(&tw->position, &v, 0.1f, 32);
    }
    SpawnSparkle(&tw->position, 1.0f, 0.3f);
}

void Touched(Task* task) {
    TouchBurst(task->work);
    MissionObjectTouched(task);
}

// The centre sits `y` above the object's position. With y and r both 17, as for the balloon, the
// sphere's lowest point is the position itself.
CollisionEntry Sphere(float y, float r, uint8_t attr) {
    return {0, kShapeSphere, attr, 0, 0, {0.0f, y, 0.0f}, r, 0.0f, 0.0f, 0, {0, 0, 0}};
}

void LookAtPoint(const TaskWork* tw, float up) {
    const Vec3 p = {tw->position.x, tw->position.y + up, tw->position.z};
    SetPlayerLookAtPoint(0, &p);
}

void Shadow(Task* task, float size) {
    if (task->work != nullptr) DrawDropShadow(task->work, size);
}

// Draws `node` from `list` at the object's position lifted by `lift`,
// turned by its yaw and scaled by (sx, sy, sz); `turn` adds to the matrix
// before the model.
template <typename Turn>
void DrawAt(const TaskWork* tw, TexList* list, ObjectNode* node, float lift, Vec3 scale, Turn turn) {
    // Leaving before the matrix push keeps pushes and pops paired.
    if (node == nullptr) return;
    SetTexlist(list);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + lift, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    // The extra turn comes after the yaw and before the scale, so the scale acts along the model's
    // own axes.
    turn();
    kvScale(nullptr, scale.x, scale.y, scale.z);
    DrawObject(node);
    kvPopMatrix1();
}
void DrawAt(const TaskWork* tw, TexList* list, ObjectNode* node, float lift, Vec3 scale) {
    DrawAt(tw, list, node, lift, scale, [] {});
}

// The objects draw at the end of their pass, as every placed object does
// (the task lists run displays on their own only while the game is paused).
void Show(Task* task) {
    if (task->display != nullptr) task->display(task);
}

// ---- Mi_Kinka: a gold coin ----

const CollisionEntry kCoinEntry = Sphere(0.0f, 4.0f, 0x70);
// Height over player 0, picked by CurrentCharacter; an index of 8 or more uses the first entry.
// The ride adds up to about 4 more, so character 5 sees the coin climb from 12.2 to about 16.
const float kCoinRideHeight[8] = {16.0f, 0.0f, 16.0f, 16.0f, 0.0f, 12.0f, 32.0f, 32.0f};

// The coin lies flat in its model: it stands up a quarter turn about x,
// then turns by its rotation z.
void CoinDisplay(Task* task) {
    const TaskWork* tw = task->work;
    DrawAt(tw, &MissionTexlist, MissionModels().coin, 0.0f, {1.0f, 1.0f, 1.0f}, [tw] {
        kvRotateX(nullptr, static_cast<Angle>(tw->rotation.x + 16384));
        if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    });
    Shadow(task, 1.0f);
}

// Mode 1 waits for a touch, and mode 2 rides above player 0 until its countdown ends. Collision is
// registered in mode 1 alone, so a coin already taken is not offered for touching again.
void MissionCoinExec(Task* task) {
    TaskWork* tw = task->work;
    if (!StillPlaced(task, true)) return;
    if (!IsMissionObjectReady(task)) {
        // Placed anew once its condition holds again.
        if (task->status != nullptr) task->status->flags |= kSetStatusLoaded;
        DestroyTask(task);
        return;
    }
    // At 128 a pass a full turn of 65536 takes 512 passes. Mode 2 adds 1024 more, which brings a
    // turn down to about 57.
    tw->rotation.y += 128;
    if (tw->mode == 1) {
        if (IsCollisionHit(tw) && GetHitPlayerWork(tw) != nullptr) {
            PlaySound(7, nullptr, 0, 0);
            Touched(task);
            tw->mode = 2;
            tw->spareWord = kCoinRideFrames;
            tw->workFloatA = 0.0f;
            return;
        }
        RegisterCollision(tw);
        Show(task);
    } else if (tw->mode == 2) {
        const TaskWork* p0 = PlayerTaskWorks[0];
        if (tw->workFloatA < 4.0f) tw->workFloatA += 0.2f;
        // If player 0 is gone the coin stays where it was, and the countdown still ends it.
        if (p0 != nullptr) {
            const uint32_t c = CurrentCharacter < 8 ? CurrentCharacter : 0;
            tw->position = {p0->position.x, p0->position.y + kCoinRideHeight[c] + tw->workFloatA, p0->position.z};
        }
        tw->rotation.y += 1024;
        if (--tw->spareWord == 0) {
            KillObjectAndForget(task);
            return;
        }
        Show(task);
    }
}

// ---- Mi_Flag ----

const CollisionEntry kFlagEntry = {0, kShapeRolledBlock, 0x70, 0, 0, {3.0f, 0.0f, 0.0f}, 6.0f, 8.0f, 0.5f, 0, {0, 0, 0}};

void FlagDisplay(Task* task) {
    const TaskWork* tw = task->work;
    // The remainder keeps the picture inside the array: 9 gives picture 2.
    const uint32_t picture = Params(task)->link[0] % kMissionFlagPictures;
    DrawAt(tw, &MissionTexlist, MissionModels().flag[picture], 0.0f, tw->scale);
}

void MissionFlagExec(Task* task) {
    TaskWork* tw = task->work;
    if (!StillPlaced(task, true)) return;
    // Only player 0 can take a flag. The null test matters because a hit without a player gives
    // null, which would equal an empty player slot.
    if (IsCollisionHit(tw) && GetHitPlayerWork(tw) == PlayerTaskWorks[0] && PlayerTaskWorks[0] != nullptr) {
        Touched(task);
        KillObjectAndForget(task);
        return;
    }
    RegisterCollision(tw);
    Show(task);
}

// ---- Mi_Baloon ----

const CollisionEntry kBalloonEntries[2] = {
    Sphere(17.0f, 17.0f, 0xB0),
    {0, kShapeUprightCylinder, 0xB0, 0, 0, {0.0f, 0.0f, 0.0f}, 1.0f, 20.0f, 0.0f, 0, {0, 0, 0}},
};

// The common balloon body swaying and breathing, then the knot and the
// string straight under it: the string's upper half drawn at half height,
// its lower part twice as tall and 9 further down.
void MissionBalloonDisplay(Task* task) {
    const TaskWork* tw = task->work;
    if (BalloonModel != nullptr) {
        SetStageObjectTexlist();
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        // The inner push confines sway and breathing to the body; the knot and string below it use
        // the outer matrix.
        kvPushMatrix(nullptr);
        if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
        kvScale(nullptr, tw->scale.x, tw->scale.y, 1.0f);
        DrawObjectTree(BalloonModel);
        kvPopMatrix1();
        if (BalloonKnotModel != nullptr) DrawObjectTree(BalloonKnotModel);
        if (BalloonStringModel != nullptr) {
            kvPushMatrix(nullptr);
            kvScale(nullptr, 1.0f, 0.5f, 1.0f);
            DrawObjectTree(BalloonStringModel);
            kvPopMatrix1();
            // These two changes need no push of their own, since the outer pop right after the
            // draw drops them.
            kvTranslate(nullptr, 0.0f, -9.0f, 0.0f);
            kvScale(nullptr, 1.0f, 2.0f, 1.0f);
            DrawObjectTree(BalloonStringModel);
        }
        kvPopMatrix1();
    }
    Shadow(task, 4.8f);
}

void MissionBalloonExec(Task* task) {
    TaskWork* tw = task->work;
    if (!StillPlaced(task, true)) return;
    if (tw->collision != nullptr) tw->collision->flags |= kCollisionAttackable;
    const int32_t t = static_cast<int32_t>(++tw->workWordA);
    // The sway reaches 4096, or 22.5 degrees, to each side. At 200 a pass one full sway takes
    // about 328 passes.
    tw->rotation.z = static_cast<Angle>(4096.0f * kvCos(static_cast<Angle>((t + 2000) * 200)));
    // Breathing repeats every 32 passes and keeps both scales between 0.95 and 1.05. Cosine for
    // the width and sine for the height put them a quarter cycle apart.
    tw->scale.x = 1.0f - 0.05f * kvCos(static_cast<Angle>(t * 2048));
    tw->scale.y = 1.0f - 0.05f * kvSin(static_cast<Angle>(t * 2048));
    // Unlike the flag, the balloon bursts on any hit, whoever made it.
    if (IsCollisionHit(tw)) {
        PlaySound(11, nullptr, 0, 0);
        Touched(task);
        KillObjectAndForget(task);
        return;
    }
    RegisterCollision(tw);
    Show(task);
}

// ---- Mission_Start: the start card ----

namespace CardMode {
enum : int8_t { Near = 0, Far = 1, Delay = 2, Brief = 3, Read = 4 };
}
const CollisionEntry kCardEntry = Sphere(0.0f, 10.0f, 0x70);

// Tied to the task's end, so a card destroyed while its briefing is open takes the text with it.
void CardDestructor(Task*) { CloseMissionText(); }

// The card's motion frame lives in work float B: a tenth of a frame a
// pass, back to -0.8 once past its last frame.
float& CardFrame(TaskWork* tw) { return tw->workFloatB; }

void StartCardDisplay(Task* task) {
    TaskWork* tw = task->work;
    const Action* card = MissionModels().card;
    SetTexlist(&MissionTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
    DrawAction(card, CardFrame(tw));
    kvPopMatrix1();
}

void StepCardFrame(TaskWork* tw) {
    // Frames count from 0, so a 60-frame motion ends at 59. After the wrap it takes about eight
    // passes to reach frame 0 again.
    const float last = static_cast<float>(MissionModels().card->motion->frameCount) - 1.0f;
    CardFrame(tw) += 0.1f;
    if (CardFrame(tw) > last) CardFrame(tw) = -0.8f;
}

// The card's steps; false once it has left play.
bool StepStartCard(Task* task) {
    TaskWork* tw = task->work;
    const int32_t mission = Params(task)->mission;
    const float d = PlayerDistanceSq(tw);
    // Near and Far follow the player's distance, and a hit while Near leads once through Delay,
    // Brief and Read. Those three return before the collision is registered, so the card takes no
    // further touches during the briefing.
    switch (tw->mode) {
    case CardMode::Near:
        if (d >= kFarSq) {
            ClearPlayerLook(0);
            tw->mode = CardMode::Far;
        } else if (IsCollisionHit(tw) && !(MissionBytes[mission] & kMissionRunning)) {
            // The bits are set before the save is written. While the running bit stays set, the
            // test above refuses to start the mission again.
            MissionBytes[mission] |= kMissionRunning | kMissionRevealed;
            WriteSaveFile();
            tw->spareWord = 3;
            tw->mode = CardMode::Delay;
            return true;
        }
        break;
    case CardMode::Far:
        if (d < kNearSq) {
            LookAtPoint(tw, 0.0f);
            tw->mode = CardMode::Near;
        }
        break;
    case CardMode::Delay:
        // The count of 3 gives three passes here with control held off, and the briefing opens on
        // the fourth.
        DisableControl();
        if (--tw->spareWord == 0) tw->mode = CardMode::Brief;
        return true;
    case CardMode::Brief:
        // Missions count from 0 but the banner from 1, so mission 4 is announced as 5.
        CreateMissionBanner(mission + 1, MissionBannerForm::Start);
        PlaySound(6, nullptr, 0, 0);
        OpenMissionMessage(mission, kBriefingHold);
        DisableControl();
        tw->mode = CardMode::Read;
        return true;
    case CardMode::Read:
        // This relies on the order of the text states: everything before FadeOut keeps control
        // off, and from FadeOut on the player gets look and control back.
        if (GetMissionTextState() < MissionTextState::FadeOut) {
            DisableControl();
            return true;
        }
        ClearPlayerLook(0);
        EnableControl();
        // The card ends on its next run rather than here, and returning false keeps it from being
        // drawn in this pass.
        task->exec = DestroyTask;
        return false;
    default: return false;
    }
    RegisterCollision(tw);
    return true;
}

void MissionStartCardExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    // Stepped ahead of the modes, so the card keeps moving during the briefing too.
    StepCardFrame(task->work);
    if (StepStartCard(task)) Show(task);
}

// ---- Mission_End: the goal ----

namespace GoalMode {
enum : int8_t { LinkedTouched = 0, Touched = 1, LinkedBrought = 2, Done = 3 };
}

// With argument 1 at 0 the goal can be reached without a single ring.
bool RingsSuffice(const Task* task) { return GetRings() >= Params(task)->argument[1]; }

Task* LinkedTask(const Task* task) {
    const MissionParamEntry* p = Params(task);
    // The two link bytes form one placement number, high byte first: 1 and 4 give 260.
    return GetPlacedTask(task, static_cast<uint16_t>(p->link[0] << 8 | p->link[1]));
}

// Only a goal whose byte 8 is 0 shows its target.
void GoalDisplay(Task* task) {
    const TaskWork* tw = task->work;
    // The same byte is the high half of the linked number, so a goal linked to placement 256 or
    // beyond draws no target.
    if (Params(task)->link[0] != 0) return;
    DrawAt(tw, &MissionTexlist, MissionModels().goal, 0.5f, {tw->scale.x, tw->scale.y, tw->scale.x});
}

// In Vellgrove's act 3 the first mission's placed object counts only while
// it is the mannequin, whose exec stays the same for its whole life.
bool CountsAsBrought(const Task* task, const Task* linked) {
    if (CurrentLevel != Level::VellgroveFirst || CurrentAct != 3 || Params(task)->mission != 0) return true;
    return linked->status == nullptr || linked->exec == ObjMannequinExec;
}

void Goal(Task* task) {
    // Moving to Done right after the report keeps the goal from being reported again on later
    // passes.
    MissionGoalReached(task);
    task->work->mode = GoalMode::Done;
}

void MissionGoalExec(Task* task) {
    TaskWork* tw = task->work;
    if (!StillPlaced(task, true)) return;
    // A goal that is touched directly needs no other object, so the lookup is skipped. For the
    // other modes a missing object leaves `grounded` false, and the goal just waits.
    Task* linked = tw->mode != GoalMode::Touched ? LinkedTask(task) : nullptr;
    TaskWork* lw = linked != nullptr ? linked->work : nullptr;
    const bool grounded = lw != nullptr && (lw->flags & kWorkOnGround);
    switch (tw->mode) {
    case GoalMode::LinkedTouched:
        if (grounded && IsCollisionHit(lw) && RingsSuffice(task)) Goal(task);
        break;
    case GoalMode::Touched:
        if (IsCollisionHit(tw) && RingsSuffice(task)) Goal(task);
        break;
    case GoalMode::LinkedBrought:
        // The linked object must have landed, not merely be carried past, and lie within the
        // goal's radius; work float A holds that radius squared.
        if (grounded && CountsAsBrought(task, linked) && IsWithinSquaredRange(&lw->position, &tw->position, tw->workFloatA) && RingsSuffice(task)) {
            Goal(task);
            // Ended on its own next run: destroyed here, a task that runs
            // after the goal in the same list would be freed while the
            // list is being run.
            FreeTask(linked);
        }
        break;
    default:
        // A finished goal stays in view until its mission's running bit is cleared, then ends on
        // its next run.
        if (!(MissionBytes[Params(task)->mission] & kMissionRunning)) {
            task->exec = DestroyTask;
            return;
        }
        break;
    }
    RegisterCollision(tw);
    Show(task);
}

// ---- Mi_Kanban: a signboard ----

void SignboardDisplay(Task* task) {
    const TaskWork* tw = task->work;
    const uint32_t picture = Params(task)->link[0] % kMissionSignPictures;
    // The depth compare is changed for the sign alone and must be restored afterwards, or later
    // draws would inherit it.
    SetDefaultZCompare(3);
    DrawAt(tw, &MissionTexlist, MissionModels().sign[picture], 0.0f, tw->scale);
    RestoreZCompare();
}

void MissionSignboardExec(Task* task) {
    TaskWork* tw = task->work;
    if (!StillPlaced(task, true)) return;
    const float d = PlayerDistanceSq(tw);
    // The mode records that this sign has set the player's look, so leaving clears it once instead
    // of on every pass, which would disturb a look set by another object.
    if (tw->mode == 0 && d < kNearSq) {
        LookAtPoint(tw, 5.0f);
        tw->mode = 1;
    } else if (tw->mode == 1 && d > kFarSq) {
        ClearPlayerLook(0);
        tw->mode = 0;
    }
    Show(task);
}

// ---- Mi_TIMER: the time-limit trigger ----

void MissionTimerObjectExec(Task* task) {
    TaskWork* tw = task->work;
    // Only the range is tested, not the mission gate, because this trigger is what makes its
    // mission the current one.
    if (KillIfOutOfRange(task)) return;
    const MissionParamEntry* p = Params(task);
    const int32_t flag = kMissionSwitchBase + p->argument[0];
    switch (tw->mode) {
    case 0:
        // Requiring the timer to be off keeps a second trigger from taking over a limit that is
        // already running.
        if (GetSwitchFlag(flag) && GetMissionTimerState() == MissionTimerState::Off) {
            // The previous mission's objects must go before currentMission is overwritten below,
            // since that field tells which ones they are.
            if (Missions.currentMission != kNoMission) KillMissionObjects(Missions.currentMission, 1);
            // The trigger belongs to its mission too: it stays to watch the
            // limit it starts (were it placed anew, it would start it again
            // and never show the time over).
            task->exec = MissionTimerObjectExec;
            Missions.currentMission = p->mission;
            Missions.orderedTouches = Missions.touchCounter = Missions.itemCounter = 0;
            MissionTime.switchFlag = static_cast<uint8_t>(flag);
            SetMissionTimeLimit(p->argument[1], p->argument[2], p->argument[3]);
            StartMissionTimer();
            tw->mode = 1;
        }
        break;
    case 1:
        if (GetMissionTimerState() == MissionTimerState::RanOut) {
            tw->mode = 2;
            // The switch is cleared before the trigger returns to mode 0; left on, it would start
            // the limit again as soon as the timer was off.
            SetSwitchFlag(flag, 0);
            StartMissionTimeOver();
        }
        break;
    default:
        // Reached one pass after the time over starts: the mission's objects and progress are
        // cleared, and mode 0 waits for the switch again.
        KillMissionObjects(p->mission, 1);
        ResetMissionProgress();
        tw->mode = 0;
        break;
    }
}

// ---- Mi_3DASU: a person to carry ----

const CollisionEntry kCarryEntries[3] = {
    {0, kShapeUprightCylinder, 0x70, 0, 0x2400, {0.0f, 1.0f, 0.0f}, 5.5f, 10.5f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, 0x2000, {0.0f, 1.0f, 0.0f}, 5.0f, 10.0f, 0.0f, 0, {0, 0, 0}},
    Sphere(14.0f, 5.0f, 0x77),
};

void CarryDisplay(Task* task) {
    if (PlayerTaskWorks[0] == nullptr) return;
    // The person model is centred on its origin and 16 tall, so a lift of 8 puts its feet at the
    // object's position.
    DrawAt(task->work, &CarryPersonTexlist, MissionModels().person, 8.0f, {1.0f, 1.0f, 1.0f});
    if (task->work->flags & kWorkOnGround) Shadow(task, 1.0f);
}

void MissionCarryObjectExec(Task* task) {
    TaskWork* tw = task->work;
    if (!StillPlaced(task, true)) return;
    // Mode 1 is a person lying, falling or thrown, and mode 2 one being held. The held flag alone
    // moves it between the two.
    if (tw->mode == 1) {
        // Thrown, it flies in the table the fortress's large guns watch.
        if (tw->spareByteB & kThrownFlying) ThrownFlightEnds(task);
        const Vec3 before = tw->position;
        MoveObjectWithGravity(task);
        if (tw->flags & kWorkOnGround) {
            // While it is on the ground each step is undone, so a resting person does not creep
            // from its place.
            tw->position = before;
            EndThrownFlight(tw);
        }
        if (tw->flags & kObjectHeld) {
            tw->workWordA = 0;
            tw->mode = 2;
        } else if (!(tw->flags & kWorkOnGround) && ++tw->workWordA >= kCarryFallFrames) {
            // The counter adds up passes off the ground and is cleared by a pickup, not by
            // landing, so several falls can share the 600 passes.
            task->exec = DestroyTask;
        }
    } else if (tw->mode == 2) {
        if (const TaskWork* p0 = PlayerTaskWorks[0]) tw->rotation.y = -p0->rotation.y;
        MoveObjectWithGravity(task);
        // The release is noticed after the move, so free movement begins on the next pass.
        if (!(tw->flags & kObjectHeld)) {
            tw->mode = 1;
            ThrownFlightStarts(task, true);
        }
    }
    // Tilt is removed after every move, which keeps the person upright in both modes.
    tw->rotation.x = 0;
    tw->rotation.z = 0;
    RegisterCollision(tw);
    Show(task);
}

// ---- Mi_TEST ----

void TestObjectDisplay(Task* task) { DrawAt(task->work, &MissionTexlist, MissionModels().flag[0], 0.0f, task->work->scale); }

void MissionTestObjectExec(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* p0 = PlayerTaskWorks[0];
    const PadState* pad = GamePortPointers[0];
    const uint32_t held = pad != nullptr ? pad->held : 0;
    // Angle, speed and radius are kept in general work fields. DrawAt() turns the model by yaw
    // only, so a speed stored in rotation.x does not tilt it.
    auto& angle = tw->workWordA;
    auto& speed = tw->rotation.x;
    float& radius = tw->workFloatB;
    if (held & 0x10) speed += 10;
    if (held & 0x20) speed -= 10;
    if (held & 0x80) radius += 1.0f;
    if (held & 0x40) radius -= 1.0f;
    if (held & 0x04) PlaySoundEx(2, nullptr, 0, 0, 120, nullptr);
    // The speed is added once a pass: at 100, a circle of 65536 takes about 655 passes.
    angle += static_cast<uint32_t>(speed);
    if (p0 != nullptr) {
        const Angle a = static_cast<Angle>(angle);
        tw->position = {p0->position.x + radius * kvCos(a), p0->position.y + 10.0f, p0->position.z + radius * kvSin(a)};
    }
    Show(task);
}

} // namespace

// The count fixes the table's size and is also handed out as its length. A new kind needs a row
// and a raised count together: an extra row alone does not compile, and a raised count alone
// leaves a zeroed row without an init function.
static const ObjectListEntry MissionObjectKinds[kMissionObjectKindCount] = {
    {3, 3, kSpawnNoRangeTest, 0.0f, 0, InitMissionStartCard, "Mission_Start "},
    {2, 3, 0, 0.0f, 0, InitMissionGoal, "Mission_End   "},
    {2, 3, kSpawnNoRangeTest, 0.0f, 0, InitMissionBalloon, "Mi_Baloon     "},
    {2, 3, 0, 0.0f, 0, InitMissionFlag, "Mi_Flag       "},
    {2, 3, 0, 0.0f, 0, InitMissionCoin, "Mi_Kinka      "},
    {2, 3, 0, 0.0f, 0, InitMissionSignboard, "Mi_Kanban     "},
    {2, 3, 0, 0.0f, 0, EnemySpinnaAInit, "Mi_SpinnaA    "},
    {2, 3, 0, 0.0f, 0, EnemySpinnaBInit, "Mi_SpinnaB    "},
    {2, 3, 0, 0.0f, 0, EnemySpinnaCInit, "Mi_SpinnaC    "},
    {3, 3, 0, 0.0f, 0, InitMissionFishSpawner, "Mi_Sakana     "},
    {2, 3, kSpawnNoRangeTest, 0.0f, 0, InitMissionTimerObject, "Mi_TIMER      "},
    {3, 3, 0, 0.0f, 0, InitMissionCarryObject, "Mi_3DASU      "},
    {2, 3, 0, 0.0f, 0, InitMissionTestObject, "Mi_TEST       "},
};
const ObjectList MissionObjectList = {kMissionObjectKindCount, MissionObjectKinds};

const TexPackTableEntry* MissionTexPacks() { return MissionPackTable; }

void InitMissionStartCard(Task* task) {
    // Returning with exec unchanged lets this init run again on the next pass; the other inits
    // that test readiness wait in the same way.
    if (!IsMissionObjectReady(task)) return;
    const int32_t mission = Params(task)->mission;
    CountClearedMissions();
    // The count is refreshed first because it decides here: a cleared mission's card stays away
    // while other missions are uncleared, and comes back once clearedCount reaches kMissionCount.
    const bool cleared = (MissionBytes[mission] & kMissionClearedBit) && Missions.clearedCount < kMissionCount;
    if (cleared || Missions.currentMission == mission) {
        DestroyTask(task);
        return;
    }
    InitCollision(task, &kCardEntry, 1, kCollisionKindObject);
    task->destructor = CardDestructor;
    task->display = StartCardDisplay;
    // Starting at Far makes the first near pass set the player's look, and a hit cannot start the
    // mission before that.
    task->work->mode = CardMode::Far;
    task->exec = MissionStartCardExec;
}

void InitMissionGoal(Task* task) {
    if (!IsMissionObjectReady(task)) return;
    TaskWork* tw = task->work;
    // The squared radius is kept for the distance test of brought objects: a scale of 2 gives a
    // radius of 10 and stores 100.
    const float r = 5.0f * tw->scale.x;
    tw->workFloatA = r * r;
    const CollisionEntry e = Sphere(0.0f, r, 0x70);
    InitCollision(task, &e, 1, kCollisionKindObject);
    task->display = GoalDisplay;
    // Argument 0 chooses how the goal is reached. Values above 2 fall back to a direct touch, so a
    // placement cannot begin in Done.
    tw->mode = static_cast<int8_t>(Params(task)->argument[0] <= GoalMode::LinkedBrought ? Params(task)->argument[0] : 1);
    task->exec = MissionGoalExec;
}

void InitMissionBalloon(Task* task) {
    if (!IsMissionObjectReady(task)) return;
    InitCollision(task, kBalloonEntries, 2, kCollisionKindObject);
    // A random start from 0 to 99 keeps neighbouring balloons from swaying in step.
    task->work->workWordA = static_cast<uint32_t>(Random01() * 100.0f);
    task->display = MissionBalloonDisplay;
    task->exec = MissionBalloonExec;
}

void InitMissionFlag(Task* task) {
    if (!IsMissionObjectReady(task)) return;
    InitCollision(task, &kFlagEntry, 1, kCollisionKindObject);
    task->work->mode = 1;
    task->display = FlagDisplay;
    task->exec = MissionFlagExec;
}

void InitMissionCoin(Task* task) {
    if (!IsMissionObjectReady(task)) return;
    InitCollision(task, &kCoinEntry, 1, kCollisionKindObject);
    task->work->mode = 1;
    task->work->spareByteA = Params(task)->argument[0];
    task->display = CoinDisplay;
    task->exec = MissionCoinExec;
}

void InitMissionSignboard(Task* task) {
    if (!IsMissionObjectReady(task)) return;
    task->work->mode = 0;
    task->display = SignboardDisplay;
    task->exec = MissionSignboardExec;
}

void InitMissionTimerObject(Task* task) {
    task->work->mode = 0;
    task->exec = MissionTimerObjectExec;
}

void InitMissionCarryObject(Task* task) {
    if (!IsMissionObjectReady(task)) return;
    TaskWork* tw = task->work;
    InitCollision(task, kCarryEntries, 3, kCollisionKindObject);
    SetCollisionPreset(tw, task->motionWork, 4);
    tw->flags |= kCarryTaskFlag;
    tw->workWordA = 0;
    // It begins free rather than held, so a person placed in the air falls to the ground first.
    tw->mode = 1;
    task->destructor = MissionCarryObjectEnd;
    task->display = CarryDisplay;
    task->exec = MissionCarryObjectExec;
}

void InitMissionTestObject(Task* task) {
    task->work->workFloatB = 20.0f;
    task->work->rotation.x = 0;
    task->display = TestObjectDisplay;
    task->exec = MissionTestObjectExec;
}

// A person dropped while player 0 still holds it: the player lets go.
void MissionCarryObjectEnd(Task* task) {
    TaskWork* tw = task->work;
    if (tw != nullptr) LeaveThrownObject(tw);
    TaskWork* p0 = PlayerTaskWorks[0];
    if (tw == nullptr || tw->collision == nullptr || p0 == nullptr) return;
    // Player 0 is looked for among the object's recorded hits, and a negative otherEntry marks the
    // end of the used slots.
    for (const CollisionHitSlot& h : tw->collision->hits) {
        if (h.otherEntry < 0) break;
        if (h.other != p0) continue;
        // Flag, mode and pointer are reset together, so the player is not left in a holding state
        // or pointing at an object that is going away.
        p0->flags &= static_cast<uint16_t>(~kPlayerHolding);
        p0->mode = 1;
        if (PlayerWorks[0] != nullptr) PlayerWorks[0]->heldObject = nullptr;
        break;
    }
}
