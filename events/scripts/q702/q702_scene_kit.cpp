// What Q-702's scenes share.
#include "events/scripts/q702/q702_scene_kit.h"

#include "characters/frame/character_frame.h"
#include "characters/scene/scene.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/ids.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/actors/event_actors.h"
#include "events/objects/actors/ryn_scene_figures.h"
#include "events/objects/effects/effect_models.h"
#include "events/objects/effects/past_person.h"
#include "events/scripts/event_frame.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "player/player_motion.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "platform/kv/texture_manager.h"

namespace q702_scene {

namespace {

// Keeps one table of action records for the robot's scenes and wraps the event calls that make,
// place and play their actors. A Make function creates its actor and then binds that actor's range
// of records to a body; the scene later looks the records up by name and queues them.
// BindQ702SceneKit binds the ranges whose bodies come from the character library, so it has to run
// after that library is in. The table, Graxol's list and his slot are shared state, and making an
// actor again binds its range anew.
SceneMotionRecord Records[kSceneActionCount];
// Null until BindQ702SceneKit runs, so GraxolTexlist has nothing to give before that.
TexList* Graxols = nullptr;
// Follows the last MakeGraxol call, which lets Graxol and GraxolRowAction find him without being
// told the slot.
int32_t GraxolSlot = kGraxolSlot;

// Both ends are included, so a single record is bound by naming it twice. A record takes its
// length from kSceneActionFrames at its own index, so the enum and that table must keep the same
// order.
void BindRecords(int first, int last, ObjectNode* body) {
    for (int k = first; k <= last; ++k) Records[k].Bind(body, kSceneActionFrames[k]);
}

// A scene character's body: the tree its motion table's first row plays on.
ObjectNode* BodyOf(int32_t slot) {
    // A slot without work, a table not yet set or a first row without an action all end in null
    // here.
    const PlayerWork* pw = PlayerWorks[slot];
    const Action* first = pw && pw->motion.table ? pw->motion.table[0].action : nullptr;
    return first ? first->object : nullptr;
}

} // namespace

Task* Q702() { return EV_GetPlayer(0); }
Task* Graxol() { return EV_GetPlayer(GraxolSlot); }
TexList* Q702Texlist() { return CharacterMainTable[Character::Q702].texlist; }
TexList* GraxolTexlist() { return Graxols; }

const Action* Q702LibraryAction(int32_t entry) {
    return AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___Q702_ACTIONS", entry) : nullptr;
}

const Action* Record(SceneAction a) { return a < kSceneActionCount ? Records[a].get() : nullptr; }

// Reads his live motion table on each call and not Records, so the result is null while his slot
// has no work or no table.
const Action* GraxolRowAction(GraxolRow row) {
    const PlayerWork* pw = PlayerWorks[GraxolSlot];
    return pw && pw->motion.table ? pw->motion.table[row].action : nullptr;
}

void MakeGraxol(Vec3 at, int32_t heading, int32_t slot) {
    GraxolSlot = slot;
    EV_CreatePlayer(static_cast<uint8_t>(slot), GraxolMain, at.x, at.y, at.z, 0, heading, 0);
    // BodyOf reads the motion table he sets up in his own first pass; binding without this frame
    // between would find no body.
    EV_Wait(1);
    BindRecords(GraxolEventAction1, GraxolEventAction16, BodyOf(slot));
}

void MakeQ701(EventTaskRef& into, Vec3 at, int32_t heading) {
    EV_CreateObjectFunc(into.Into(), EV_CreateQ701Actor, at.x, at.y, at.z, 0, heading, 0);
    // This body comes from the shared model slots and not from the actor's own work, so the
    // records are bound before the wait.
    BindRecords(Q701EventAction1, Q701EventAction5, EventActorModelSlots.q701Body);
    EV_Wait(1);
    EV_SetShadowScale(into, 1.3f);
    EV_SetGroundFlags(into, 0);
}

TexList* Q701Texlist() { return EventActorModelSlots.q701Texlist; }

void BindBirdRecords() {
    const RynSceneFigures& f = RynSceneFigureSlots;
    BindRecords(BirdMeetAction, BirdMeetAction, f.bird[0]);
    BindRecords(BirdBlueA, BirdBlueA, f.bird[1]);
    // The two flying birds are reached through their actions, so each action is checked before its
    // tree is taken.
    BindRecords(BirdGreyA, BirdGreyB, f.greyBirdFlies ? f.greyBirdFlies->object : nullptr);
    BindRecords(BirdPinkA, BirdPinkA, f.pinkBirdFlies ? f.pinkBirdFlies->object : nullptr);
}

void MakeUpgradedQ701(EventTaskRef& into, Vec3 at, int32_t rx, int32_t ry, int32_t rz) {
    EV_CreateActorRef(into.Into(), at.x, at.y, at.z, rx, ry, rz);
    BindRecords(Q701KaiActionA, Q701KaiActionC, EventActorModelSlots.q701Body);
    // Bound apart because this record does not follow Q701KaiActionC in the enum: Q702EventActionA
    // to C lie between, and one long range would put those three on Q-701's body.
    BindRecords(Q701KaiEventAction, Q701KaiEventAction, EventActorModelSlots.q701Body);
}

void MakeFrog(EventTaskRef& into, Vec3 at, int32_t heading) {
    EV_CreateActorRef(into.Into(), at.x, at.y, at.z, 0, heading, 0);
    BindRecords(FrogEventAction, FrogEventAction, GubSceneModels.heldFrog);
}

TexList* FrogTexlist() { return ProgramTexlist("GUB_KAERU"); }

void MakeLineupFrog(EventTaskRef& into, Vec3 at, int32_t heading) {
    EV_CreateActorRef(into.Into(), at.x, at.y, at.z, 0, heading, 0);
    const Action* frog = EffectModelSlots.frog;
    BindRecords(FrogLineupActionA, Frog3LineupMotion, frog ? frog->object : nullptr);
}

void LineupFrogPlays(Task* frog, int k, float speed, uint8_t mode, uint8_t blend) {
    // Frog 0 has a texture list in LineupFrogTexlist but no motion here, so the range starts at 1.
    if (k < 1 || k > 3) return;
    // The three motions are neighbours in the enum: k of 2 gives Frog1LineupMotion + 1, which is
    // Frog2LineupMotion.
    const Action* a = Record(static_cast<SceneAction>(Frog1LineupMotion + k - 1));
    if (a) EV_QueueMotion(frog, a->object, a->motion, LineupFrogTexlist(k), speed, mode, blend);
}

TexList* LineupFrogTexlist(int k) {
    static const char* const kPacks[] = {"FROG", "FROG1", "FROG2", "FROG3"};
    return k >= 0 && k <= 3 ? ProgramTexlist(kPacks[k]) : nullptr;
}

void MakeOssra(int32_t slot, Vec3 at, int32_t ax, int32_t heading) {
    EV_CreatePlayer(static_cast<uint8_t>(slot), OssraMain, at.x, at.y, at.z, ax, heading, 0);
    EV_Wait(1);
    // Like Graxol's, her body is found through her motion table, hence the wait above. Her slot is
    // not remembered here, so the caller has to keep it.
    BindRecords(OssraPastAction1, OssraPastAction5, BodyOf(slot));
}

TexList* OssraTexlist() { return ProgramTexlist("OSSRA"); }

void MakePastFigure(EventTaskRef& into, Vec3 at) {
    EV_CreateObjectFunc(into.Into(), EV_CreatePastPerson, at.x, at.y, at.z, 0, 0, 0);
    BindRecords(PastPersonEventAction, PastPersonEventAction, EffectModelSlots.pastPerson);
}

TexList* PastFigureTexlist() {
    return AreDataModulesLoaded() ? BoundExport<TexList>(DataModule::Div03, "___DIV03_TEXLISTS", 0) : nullptr;
}

namespace {
struct CrewRow {
    EventTaskCreator make;
    // Names the member and not its value, so the body and list are read from EventActorModelSlots
    // at the time of use.
    EventRobotModel EventActorModels::*model;
    SceneAction first;
};
// RowOf indexes this by the enum's value, so the rows must stay in CrewRobot's order.
constexpr CrewRow kCrewRows[] = {
    {EV_CreateQ703Actor, &EventActorModels::q703, Q703EventActionA},
    {EV_CreateQ704Actor, &EventActorModels::q704, Q704EventActionA},
    {EV_CreateQ705Actor, &EventActorModels::q705, Q705EventActionA},
};
const CrewRow& RowOf(CrewRobot robot) { return kCrewRows[static_cast<int>(robot)]; }
} // namespace

void MakeCrewRobot(CrewRobot robot, EventTaskRef& into, Vec3 at, int32_t heading) {
    const CrewRow& row = RowOf(robot);
    EV_CreateObjectFunc(into.Into(), row.make, at.x, at.y, at.z, 0, heading, 0);
    // Seven letters from A: for Q-704 the range ends at Q704EventActionA + 6, its G.
    BindRecords(row.first, row.first + kRobotLetters - 1, (EventActorModelSlots.*row.model).body);
}

const Action* CrewRecord(CrewRobot robot, char letter) {
    const int k = letter - 'A';
    // A letter past G would run into the next record: 'H' gives 7, and Q-703's A plus 7 is already
    // Q-704's A.
    if (k < 0 || k >= kRobotLetters) return nullptr;
    return Record(static_cast<SceneAction>(RowOf(robot).first + k));
}

TexList* CrewTexlist(CrewRobot robot) { return (EventActorModelSlots.*RowOf(robot).model).texlist; }

void Q702Plays(const Action* action, uint8_t mode, uint8_t blend, float speed, bool replace) {
    if (replace) EV_ClearMotionQueue(Q702());
    EV_QueueAction(Q702(), action, Q702Texlist(), speed, mode, blend);
}

void GraxolPlays(const Action* action, uint8_t mode, uint8_t blend, float speed, bool replace) {
    if (replace) EV_ClearMotionQueue(Graxol());
    EV_QueueAction(Graxol(), action, GraxolTexlist(), speed, mode, blend);
}

void Place(Task* t, Vec3 at, int32_t heading, int32_t ax) {
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, ax, heading, 0);
}

void PlaceQ702ToStay(Vec3 at, int32_t heading) {
    Place(Q702(), at, heading);
    // The yaw the player wants is separate from the task's angle, so both are set, the yaw only
    // while player 0 exists.
    if (Q702()) SetPlayerYaw(0, PlayerYaw::FromHeading(Heading(heading)));
}

void PlaceQ702AtWalkEnd(Vec3 from, Vec3 to) {
    // Height plays no part in the facing: from (10, 0, 5) to (10, 3, 25) the direction is (0, 20).
    PlaceQ702ToStay(to, Heading::FromDirection(to.x - from.x, to.z - from.z).Units());
}

void SettleQ702At(Vec3 at, int32_t heading) {
    PlaceQ702ToStay(at, heading);
    EV_Wait(1);
    PlaceQ702ToStay(at, heading);
    EV_Wait(1);
}

// A cut is a glide of 0 frames, so it goes through the same two channels.
void Cut(Vec3 a, int32_t bx, int32_t by) { Glide(0, a, bx, by); }

void Glide(int32_t frames, Vec3 a, int32_t bx, int32_t by, uint8_t curve) {
    GlideA(frames, a, curve);
    GlideB(frames, bx, by, curve);
}

void GlideA(int32_t frames, Vec3 a, uint8_t curve) { EV_CameraMoveA(curve, frames, a.x, a.y, a.z); }
// The roll is fixed at 0 here; a tilted camera needs CameraB.
void GlideB(int32_t frames, int32_t bx, int32_t by, uint8_t curve) { EV_CameraMoveB(curve, frames, bx, by, 0); }

void CameraA(uint8_t curve, int32_t frames, Vec3 a) { EV_CameraMoveA(curve, frames, a.x, a.y, a.z); }
void CameraB(uint8_t curve, int32_t frames, int32_t bx, int32_t by, int32_t bz) {
    EV_CameraMoveB(curve, frames, bx, by, bz);
}
void CameraCut(Vec3 a, int32_t bx, int32_t by, int32_t bz, uint8_t curve) {
    CameraA(curve, 0, a);
    CameraB(curve, 0, bx, by, bz);
}
void Lens(int32_t angle, uint8_t curve, int32_t frames) { EV_CameraPerspective(curve, frames, angle); }

void StartQ702Scene() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
}

void BindQ702SceneKit() {
    Graxols = ProgramPackTexlist("GRAXOL");
    // Without the data modules the body passed is null, and Record then answers null for these
    // names.
    BindRecords(Q702EventAction1, Q702EventAction9, AreDataModulesLoaded() ? CharacterBody("___Q702_OBJECTS") : nullptr);
    BindRecords(RynMeetActionA, RynMeetActionG, AreDataModulesLoaded() ? CharacterBody("___RYN_OBJECTS") : nullptr);
    BindRecords(RynBirdActionA, RynBirdActionF, AreDataModulesLoaded() ? CharacterBody("___RYN_OBJECTS") : nullptr);
    BindRecords(ZibexMeetActionB, ZibexMeetActionD, AreDataModulesLoaded() ? CharacterBody("___ZIBEX_OBJECTS") : nullptr);
    BindRecords(FennoMeetActionB, FennoMeetActionB, AreDataModulesLoaded() ? CharacterBody("___FENNO_OBJECTS") : nullptr);
    // One range across two groups of names, Q702MeetActionA and B and then Q702LastActionA to H,
    // so nothing for another body may be put between them in the enum.
    BindRecords(Q702MeetActionA, Q702LastActionH, AreDataModulesLoaded() ? CharacterBody("___Q702_OBJECTS") : nullptr);
    BindRecords(Q702EventActionA, Q702EventActionC, AreDataModulesLoaded() ? CharacterBody("___Q702_OBJECTS") : nullptr);
}

void BindGraxolPackList(TexPackTableEntry (&packs)[2]) {
    // Looks the list up itself and does not use Graxols, so it does not depend on BindQ702SceneKit
    // having run.
    packs[0] = {"GRAXOL", ProgramPackTexlist("GRAXOL")};
    packs[1] = {nullptr, nullptr};
}

void BindQ701PackList(TexPackTableEntry (&packs)[3]) {
    packs[0] = {"EV_Q701_BODY", ProgramTexlist("EV_Q701_BODY")};
    packs[1] = {"EV_Q701_FUN", ProgramTexlist("EV_Q701_FUN")};
    packs[2] = {nullptr, nullptr};
}

} // namespace q702_scene
