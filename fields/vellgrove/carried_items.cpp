/*
 * Runs the things a player can pick up in the Vellgrove field, and the stand that takes the egg. A
 * start routine places the task, then the exec moves it between modes each frame: lying, carried,
 * put down, or hidden until story flags allow it. The held bit in the object's flags drives
 * pick-up and put-down, and the player's carry kind is kept in step with it. The real egg and the
 * stand don't call each other; they meet through kEggInStandFlag, which the egg sets or clears and
 * the stand reads in order to sink or rise. Item models are built once and shared, and drawing
 * waits for the last logic pass of a frame.
 */
#include "fields/vellgrove/carried_items.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "events/message_boxes.h"
#include "fields/field_tables.h"
#include "fields/vellgrove/fittings.h"
#include "fields/vellgrove/models.h"
#include "host/trace.h"
#include "objects/common_routines.h"
#include "objects/ground_query.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "objects/set_status.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"

// Set to 1 when the real egg times out after being put down. A fake egg that is lying then frees
// itself on its next frame, and starting a new real egg sets this back to 0.
int32_t RealEggGone = 0;
// Nonzero from the start of an ice key until its destructor runs, so that a second key placed by
// the object set removes itself.
uint8_t IceKeyPresent = 0;

namespace {

constexpr uint8_t kItemCollisionKind = 4;
constexpr int32_t kSpinStep = 1024;
constexpr int32_t kTimedPageFrames = 180;
constexpr uint32_t kMannequinDrawControl = 16;
constexpr float kMannequinLift = 8.0f, kShadowLift = 0.1f;
// The mannequin: object 12 of the townspeople's models, held in the pose of
// motion 19 (the fifth walker set's fourth motion) at its first frame.
constexpr int kMannequinObject = 12, kMannequinMotionSet = 4, kMannequinMotion = 3;
// The reach is a squared distance, so 25 means within 5 units of the stand's centre on the ground
// plane.
constexpr float kStandHeight = 17.0f, kStandBase = 7.0f, kStandReachSq = 25.0f;
constexpr uint32_t kStandNodeFlags = 52, kStandLandFlags = 0x68000001;
constexpr float kStandTopLift = kEggStandTopLift;
constexpr uint16_t kIceKeyFrames = 20, kEmployeeCardFrames = 16;

// In each list that pairs the two, Grip has a larger first size than Body: 5.5 against 2.0 for the
// cards and the eggs, 3.6 against 0.1 for the ice key.
constexpr CollisionEntry Grip(Vec3 c, float a, float b) {
    return {0, kShapeUprightCylinder, 0x70, 0, 0x2400, c, a, b, 0.0f, 0, {0, 0, 0}};
}
constexpr CollisionEntry Body(Vec3 c, float a, float b) {
    return {0, kShapeUprightCylinder, 0x77, 0, 0x2000, c, a, b, 0.0f, 0, {0, 0, 0}};
}
constexpr CollisionEntry kMannequinShapes[3] = {
    Grip({0, 1, 0}, 5.5f, 10.5f),
    Body({0, 1, 0}, 5.0f, 10.0f),
    {0, kShapeSphere, 0x77, 0, 0x2000, {0, 14, 0}, 5.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
};
constexpr CollisionEntry kCardShapes[2] = {Grip({0, 3, 0}, 5.5f, 3.0f), Body({0, 3, 0}, 2.0f, 3.0f)};
constexpr CollisionEntry kEggShapes[2] = {Grip({0, 2, 0}, 5.5f, 4.0f), Body({0, 2, 0}, 2.0f, 4.0f)};
constexpr CollisionEntry kIceKeyShapes[2] = {Grip({0, 4, 0}, 3.6f, 6.0f), Body({0, 2, 0}, 0.1f, 2.5f)};
constexpr CollisionEntry kBlockKeyShapes[2] = {Grip({0, 3, 0}, 6.5f, 3.0f), Body({0, 3, 0}, 3.5f, 3.0f)};
// A plain solid for the stand that is already filled. That stand doesn't move, so it registers
// this shape each frame in place of the dynamic land the working stand needs.
constexpr CollisionEntry kFilledStandShape = {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 3.5f, 0}, 4.0f, 3.5f,
                                              0.0f, 0, {0, 0, 0}};

// ---- the pages (each opens with 7: a page that waits for no button) ----

// One table per message, by text language (Korean, English, French,
// Spanish, German); the other languages show the English page.
using LanguagePages = const char* const* [kTextLanguageCount];
const char* const kMopiCardPage[] = {"\aモピカード…\nモピスタジアム会員のしるし", nullptr};
const char* const kBlockKeyPage[] = {"\aなんだこれ？", nullptr};
const char* const kKartPassPage[] = {"\aA cart pass!  Now I can get \ninto Lumitrack.", nullptr};
const char* const kIceKeyPage[] = {"\aThe Dor Arizo... It looks like a key.\nMaybe I can use it in the Orlumbra.", nullptr};
const char* const kEmployeeCardPage[] = {"\aAn employee card!  I can use\nthis to get into that building.", nullptr};
const char* const kWelcomePage[] = {"\aWelcome to Lumitrack!", nullptr};
const char* const kIdCheckPage[] = {"\aID Check", nullptr};
constexpr LanguagePages kKartPassPages = {kKartPassPage, kKartPassPage, kKartPassPage, kKartPassPage, kKartPassPage};
constexpr LanguagePages kIceKeyPages = {kIceKeyPage, kIceKeyPage, kIceKeyPage, kIceKeyPage, kIceKeyPage};
constexpr LanguagePages kEmployeeCardPages = {kEmployeeCardPage, kEmployeeCardPage, kEmployeeCardPage,
                                              kEmployeeCardPage, kEmployeeCardPage};
constexpr LanguagePages kWelcomePages = {kWelcomePage, kWelcomePage, kWelcomePage, kWelcomePage, kWelcomePage};
constexpr LanguagePages kIdCheckPages = {kIdCheckPage, kIdCheckPage, kIdCheckPage, kIdCheckPage, kIdCheckPage};

// A language past the end of the table falls back to entry 1, the English page, so the index stays
// inside the array.
const char* const* InLanguage(const LanguagePages& pages) {
    return pages[TextLanguage < kTextLanguageCount ? TextLanguage : 1];
}

// ---- the items ----

enum ItemIndex : uint8_t { kMopiCard, kRealEgg, kFakeEgg, kKartPass, kIceKey, kEmployeeCard, kItemCount };

// What sets one carried item apart from the others, so that a single exec and a single draw
// routine can serve them all. Either page pointer may be null, and then nothing is shown for it at
// pick-up.
struct ItemKind {
    uint8_t carry;
    const CollisionEntry* shapes;
    bool spin;
    const char* const* fixedPage;     // shown for 60 frames, every language
    const LanguagePages* timedPages;  // shown for 180 frames
    bool hiddenWithFrozenPlayer;      // nothing drawn while player 0 has no exec
    bool drawnPassesOnly;
    bool egg;
};
// Indexed by ItemIndex, so the rows must stay in the enum's order. StartItem passes a shape count
// of 2 for every row, so each shape list here must have two entries.
constexpr ItemKind kItems[kItemCount] = {
    {kCarryMopiCard, kCardShapes, true, kMopiCardPage, nullptr, false, true, false},
    {kCarryRealEgg, kEggShapes, false, nullptr, nullptr, true, true, true},
    {kCarryFakeEgg, kEggShapes, false, nullptr, nullptr, true, true, true},
    {kCarryKartPass, kCardShapes, true, nullptr, &kKartPassPages, true, false, false},
    {kCarryIceKey, kIceKeyShapes, false, nullptr, &kIceKeyPages, true, false, false},
    {kCarryEmployeeCard, kCardShapes, false, nullptr, &kEmployeeCardPages, false, false, false},
};

// ---- work fields ----

uint8_t& ItemOf(TaskWork* tw) { return tw->spareByteB; }
// Frames since the item was put down. Lie counts it up and removes the item once it passes
// kItemTimeout.
uint16_t& Counter(TaskWork* tw) { return tw->spareWord; }
// Nonzero while the real egg sits in the stand, which also stops its timeout.
uint8_t& InStand(TaskWork* tw) { return tw->subMode; }
// Keeps the egg's landing sound to one play per landing: Lie sets it after playing, and PickUp
// clears it for the next drop.
uint8_t& SoundPlayed(TaskWork* tw) { return tw->objectBytes[0]; }
float& ActionFrame(TaskWork* tw) { return tw->workFloatB; }
// Shares its storage with StandStart below. The mannequin uses one and the egg stand the other, so
// no single task may use both.
float& HeightOffset(TaskWork* tw) { return tw->workFloatA; }
float& StandStart(TaskWork* tw) { return tw->workFloatA; }

bool Flag(int32_t n) { return GetEventFlag(n) != 0; }
bool Held(const TaskWork* tw) { return (tw->flags & kObjectHeld) != 0; }
bool OnGround(const TaskWork* tw) { return (tw->flags & kObjectOnGround) != 0; }
bool PlayerFrozen() { return PlayerTasks[0] == nullptr || PlayerTasks[0]->exec == nullptr; }
uint32_t Who() { return GetPlayerCharacter(0); }

// A task without a set entry has no status record and is left alone.
void KeepOverActChange(Task* task, bool keep) {
    if (task->status == nullptr) return;
    if (keep)
        task->status->flags |= kSetStatusPersistent;
    else
        task->status->flags &= static_cast<uint16_t>(~kSetStatusPersistent);
}
void ForgetActChange(Task* task) { KeepOverActChange(task, false); }

float HorizontalSq(const Vec3& p, float x, float z) {
    const float dx = p.x - x, dz = p.z - z;
    return dx * dx + dz * dz;
}

Action* ItemAction(ObjectNode* object, uint16_t frames) {
    return object != nullptr ? stand_in::Held(object, frames) : nullptr;
}
// Built on the first call and kept for good, so a null result from that call stays null as well.
// The draw routine then skips the key, and FrameCount gives 0.
Action* IceKeyAction() {
    static Action* action = ItemAction(ItemTrees().iceKey, kIceKeyFrames);
    return action;
}
Action* EmployeeCardAction() {
    static Action* action = ItemAction(ItemTrees().employeeCard, kEmployeeCardFrames);
    return action;
}
// Gives 0 when there is no action or motion, which makes the wrap tests in the callers restart the
// frame at once rather than run on.
float FrameCount(const Action* action) {
    return action != nullptr && action->motion != nullptr ? static_cast<float>(action->motion->frameCount) : 0.0f;
}

// The stand's top, its land: a plate kEggStandPlate over its node and four
// sides round the stand's upper edge below it, every face facing out. A
// thing lying on land sweeps from its own foot with a reach of 2.5, so no
// face of the top but the plate lies in that reach of an egg lying on it (a
// face under the foot, the sides' upper edges, or a face that is land from
// both sides would throw the egg off, through, or turn it over), and the
// plate of the sunk stand stays out of that reach of the ground.
Model* EggStandTopLand() {
    // Heights are relative to the node, which sits kStandTopLift above the stand's foot. The sides
    // stop 3 units under the plate to stay out of the 2.5 reach of an egg's foot.
    constexpr float h = 4.5f, plate = kEggStandPlate, sides = kEggStandPlate - 3.0f, base = -0.5f;
    static const Vec3 corners[12] = {{-h, plate, -h}, {-h, plate, h}, {h, plate, -h}, {h, plate, h},
                                     {-h, sides, -h}, {-h, sides, h}, {h, sides, -h}, {h, sides, h},
                                     {-h, base, -h},  {-h, base, h},  {h, base, -h},  {h, base, h}};
    // The plate, then the sides facing +x, -x, +z and -z.
    static const int16_t faces[20] = {0, 1, 2, 3, 10, 6, 11, 7, 9, 5, 8, 4, 11, 7, 9, 5, 8, 4, 10, 6};
    // Five quads of four corner indices each make up the 20 entries in the list.
    return stand_in::Quads(corners, faces, 0xFFB08040);
}

// Each box is given as a centre and half sizes. A card centred at height 3 with half height 3 runs
// from 0 to 6, so its foot rests on the object's position.
VellgroveItemTrees BuildTrees() {
    VellgroveItemTrees t{};
    t.card = stand_in::BoxNode({{0.0f, 3.0f, 0.0f}, {2.0f, 3.0f, 0.3f}}, 0xFFE060C0);
    t.realEgg = stand_in::BoxNode({{0.0f, 2.5f, 0.0f}, {2.0f, 2.5f, 2.0f}}, 0xFFF0E0A0);
    t.fakeEgg = stand_in::BoxNode({{0.0f, 2.5f, 0.0f}, {2.0f, 2.5f, 2.0f}}, 0xFFB0A090);
    t.kartPass = stand_in::BoxNode({{0.0f, 3.0f, 0.0f}, {2.0f, 3.0f, 0.3f}}, 0xFF30C0E0);
    t.iceKey = stand_in::BoxNode({{0.0f, 2.5f, 0.0f}, {0.8f, 2.5f, 0.4f}}, 0xFFA0E0FF);
    t.employeeCard = stand_in::BoxNode({{0.0f, 3.0f, 0.0f}, {2.0f, 3.0f, 0.3f}}, 0xFF60E060);
    // The stand fills its top's sides up to just under the plate.
    constexpr float kBody = (kStandTopLift + kEggStandPlate - 0.1f) / 2;
    // The half height is also the centre's height, so the box runs from the foot up to 0.1 below
    // the plate. Its half width of 4.4 keeps it just inside the top's sides at 4.5.
    t.eggStand = stand_in::BoxNode({{0.0f, kBody, 0.0f}, {4.4f, kBody, 4.4f}}, 0xFF906030);
    t.eggStandTop = stand_in::Node(EggStandTopLand());
    return t;
}

// The ice key and the employee card give null here because they are drawn through their actions
// instead.
ObjectNode* ItemModel(uint8_t item) {
    const VellgroveItemTrees& t = ItemTrees();
    switch (item) {
    case kMopiCard: return t.card;
    case kRealEgg: return t.realEgg;
    case kFakeEgg: return t.fakeEgg;
    case kKartPass: return t.kartPass;
    default: return nullptr;
    }
}

// Besides drawing, this advances the ice key's motion, so it matters on passes that draw nothing
// too. The early returns stop that motion along with the picture.
void DrawCarriedItem(Task* task) {
    TaskWork* tw = task->work;
    const uint8_t item = ItemOf(tw);
    if (item >= kItemCount) return;
    const ItemKind& kind = kItems[item];
    if (kind.hiddenWithFrozenPlayer && PlayerFrozen()) return;
    // A dormant egg is the placed copy of one the player already carries, so drawing it would show
    // two.
    if (kind.egg && tw->mode == kItemDormant) return;
    if (item == kIceKey && Held(tw)) {
        // While held the key follows the player and starts its motion over.
        ActionFrame(tw) = 0.0f;
        if (PlayerTaskWorks[0] != nullptr) tw->rotation.y = -PlayerTaskWorks[0]->rotation.y;
    }
    // Several logic passes can run for one picture; drawing waits until none is left.
    if (LogicPassesLeft == 0) {
        PushPlacedFrame(tw);
        if (item == kIceKey || item == kEmployeeCard) {
            const Action* action = item == kIceKey ? IceKeyAction() : EmployeeCardAction();
            if (action != nullptr) DrawActionSortedMesh(action, ActionFrame(tw), 0);
        } else if (ObjectNode* model = ItemModel(item)) {
            DrawObjectCulled(model, 1.0f);
        }
        kvPopMatrix1();
    }
    // Each call adds half a frame, so a 20-frame motion repeats after 40 calls. While the key is
    // held the frame was set to 0 above, so it is drawn at its first frame.
    if (item == kIceKey) {
        ActionFrame(tw) += 0.5f;
        if (ActionFrame(tw) >= FrameCount(IceKeyAction())) ActionFrame(tw) = 0.0f;
    }
}

// The item starts with its collision, physics and exec; `mode` is where it
// begins.
void StartItem(Task* task, uint8_t item, int8_t mode) {
    TaskWork* tw = task->work;
    ItemOf(tw) = item;
    tw->mode = mode;
    InitCollision(task, kItems[item].shapes, 2, kItemCollisionKind);
    SetCollisionPreset(tw, task->motionWork, 4);
    tw->flags |= kObjectFloorWallMode;
    task->exec = ObjCarriedItemExec;
    task->display = DrawCarriedItem;
}

// If the player already carries this kind when the field places another, the new one starts
// dormant and the exec neither moves it nor lets it be picked up.
int8_t LyingOrDormant(uint8_t carry) {
    return GetPlayerCarryKind(0) == carry ? kItemDormant : kItemLying;
}

// The flags of the kart pass's deliveries, by character: act 5's, act 3's
// and the flag that offers the pass.
struct PassFlags {
    int32_t act5, act3, offered;
};
// Gives false and leaves the output as it was for a character who has no kart pass deliveries.
// Callers must test the result before using the flags.
bool PassFlagsOf(uint32_t who, PassFlags* out) {
    switch (who) {
    case Character::Torvy: *out = {200, 199, 201}; return true;
    case Character::Brakklod: *out = {262, 261, 263}; return true;
    case Character::Q702: *out = {388, 387, 389}; return true;
    default: return false;
    }
}

// Runs each frame while the pass is carried. The event flag is set on the first frame within
// reach, which keeps the page and jingle from repeating. The limits are squared: 225 is a reach of
// 15 units and 400 a reach of 20.
void DeliverKartPass(TaskWork* tw) {
    PassFlags f{};
    if (!PassFlagsOf(Who(), &f)) return;
    if (CurrentAct == 5 && !Flag(f.act5) && HorizontalSq(tw->position, 757.0f, 1740.0f) < 225.0f) {
        SetEventFlag(f.act5);
        ShowMessagePagesFixed(InLanguage(kWelcomePages));
        PlayJingle(kDeliveryJingle);
        Counter(tw) = 0;
    }
    if (CurrentAct == 3 && !Flag(f.act3) && HorizontalSq(tw->position, 356.0f, 1607.0f) < 400.0f) {
        SetEventFlag(f.act3);
        PlayJingle(kDeliveryJingle);
    }
}

void DeliverEmployeeCard(TaskWork* tw) {
    if (Flag(140) || CurrentAct != 3) return;
    // Three circles of radius 35, set 40 apart, overlap into one strip along z from 1285 to 1435.
    // The return after the first hit keeps a spot inside two circles from delivering twice.
    for (float z : {1320.0f, 1360.0f, 1400.0f}) {
        if (HorizontalSq(tw->position, 369.0f, z) < 1225.0f) {
            SetEventFlag(140);
            ShowMessagePagesFixed(InLanguage(kIdCheckPages));
            PlayJingle(kDeliveryJingle);
            Counter(tw) = 0;
            return;
        }
    }
}

// The real egg put down on the stand in act 0.
void TryEggStand(TaskWork* tw) {
    if (Flag(kEggInStandFlag) || CurrentAct != 0) return;
    // The second test comes down to a height below 17: at 16 it compares 9 with 10 and passes, at
    // 17 it compares 10 with 10 and fails.
    if (HorizontalSq(tw->position, kEggStandX, kEggStandZ) < kStandReachSq &&
        tw->position.y - kStandBase < kStandHeight - kStandBase) {
        SetEventFlag(kEggInStandFlag);
        // Centres the egg but leaves its height to the physics, so that it can follow the stand's
        // moving top.
        tw->position.x = kEggStandX;
        tw->position.z = kEggStandZ;
        InStand(tw) = 1;
        host::trace::event("field", "egg in its stand");
    }
}

void PickUp(Task* task, const ItemKind& kind) {
    TaskWork* tw = task->work;
    SetPlayerCarryKind(0, kind.carry);
    tw->mode = kItemCarried;
    if (kind.fixedPage != nullptr) ShowMessagePagesFixed(kind.fixedPage);
    if (kind.timedPages != nullptr) ShowMessagePagesTimed(InLanguage(*kind.timedPages), kTimedPageFrames);
    if (kind.egg) {
        host::trace::event("field", "egg taken up");
        // Clearing the flag here is what lets the sunken stand rise again.
        if (InStand(tw) != 0) {
            InStand(tw) = 0;
            ClearEventFlag(kEggInStandFlag);
            host::trace::event("field", "egg taken from its stand");
        }
        SoundPlayed(tw) = 0;
    }
}

// Lying, where placed or put down; false when the item went.
bool Lie(Task* task, const ItemKind& kind) {
    TaskWork* tw = task->work;
    const uint8_t item = ItemOf(tw);
    // Tested only while the fake egg is lying or put down, so one in the player's hands stays
    // until it is let go.
    if (item == kFakeEgg && RealEggGone == 1) {
        FreeTask(task);
        return false;
    }
    MoveObjectWithGravity(task);
    if (kind.spin) tw->rotation.y += kSpinStep;
    if (item == kEmployeeCard) {
        ActionFrame(tw) += 0.1f;
        // The motion restarts below zero, so about eight more steps of 0.1 pass before it reaches
        // frame 0 again.
        if (ActionFrame(tw) >= FrameCount(EmployeeCardAction())) ActionFrame(tw) = -0.8f;
    }
    if (kind.egg && OnGround(tw) && SoundPlayed(tw) == 0) {
        PlaySound(kEggLandingSound, nullptr, 0, 0);
        SoundPlayed(tw) = 1;
    }
    // Must come before the timeout test, so that an egg reaching the stand on its last frame is
    // kept.
    if (item == kRealEgg) TryEggStand(tw);
    // The count runs only for an item that was carried and then put down outside the stand. One
    // still lying where the field placed it doesn't time out.
    if (tw->mode == kItemPutDown && InStand(tw) == 0 && ++Counter(tw) > kItemTimeout) {
        if (item == kRealEgg) RealEggGone = 1;
        FreeTask(task);
        return false;
    }
    if (Held(tw)) PickUp(task, kind);
    return true;
}

// Turns the item with the player and watches the held bit. While it is set, the set entry is
// marked persistent each frame and deliveries are tried; once it clears, the item becomes put down
// with a fresh timeout.
void Carry(Task* task) {
    TaskWork* tw = task->work;
    const uint8_t item = ItemOf(tw);
    if (PlayerTaskWorks[0] != nullptr) tw->rotation.y = -PlayerTaskWorks[0]->rotation.y;
    MoveObjectWithGravity(task);
    if (Held(tw)) {
        MarkSetEntryPersistent(task);
        if (item == kKartPass) DeliverKartPass(tw);
        if (item == kEmployeeCard) DeliverEmployeeCard(tw);
        return;
    }
    // Must be cleared on letting go, since LyingOrDormant would otherwise make the next placed
    // copy dormant.
    SetPlayerCarryKind(0, 0);
    Counter(tw) = 0;
    tw->mode = kItemPutDown;
    if (kItems[item].egg) host::trace::event("field", "egg put down");
    // The membership card stays with the player's placement over an act change.
    if (item != kMopiCard) ForgetActChange(task);
}

void EggStandDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const VellgroveItemTrees& t = ItemTrees();
    PushPlacedFrame(tw);
    if (ObjectNode* stand = t.eggStand) DrawObjectCulled(stand, 1.0f);
    // The shift adds to the stand's own frame, so the top is drawn at the height where
    // InitEggStand and the exec put its collision node.
    kvTranslate(nullptr, 0.0f, kStandTopLift, 0.0f);
    if (ObjectNode* top = t.eggStandTop) DrawObjectCulled(top, 1.0f);
    kvPopMatrix1();
}

void FilledEggStandExec(Task* task) {
    RegisterCollision(task->work);
    DrawFilledEggStand(task);
}

void DrawBlockKey(Task* task) {
    if (LogicPassesLeft != 0) return;
    PushPlacedFrame(task->work);
    if (ObjectNode* key = FittingTrees().key) {
        kvTranslate(nullptr, 0.0f, -3.0f, 0.0f);
        DrawObjectCulled(key, 1.0f);
    }
    kvPopMatrix1();
}

// A simpler cycle than the shared exec: the key has no timeout, no carry kind and no deliveries.
// Gravity is applied only while it lies; while held it just takes the player's turn. The page
// shows at every pick-up.
void BlockKeyExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == kBlockKeyLying) {
        MoveObjectWithGravity(task);
        if (Held(tw)) {
            tw->mode = kBlockKeyHeld;
            ShowMessagePagesFixed(kBlockKeyPage);
        }
    } else if (tw->mode == kBlockKeyHeld) {
        if (PlayerTaskWorks[0] != nullptr) tw->rotation.y = -PlayerTaskWorks[0]->rotation.y;
        if (!Held(tw)) tw->mode = kBlockKeyLying;
    }
    DrawBlockKey(task);
}

// Also the destructor of the kart pass and the employee card. It drops the persistent mark, so the
// set entry doesn't keep it after the task ends.
void EggEnd(Task* task) { ForgetActChange(task); }
void IceKeyEnd(Task* task) {
    ForgetActChange(task);
    // Lets a later ice key start. A duplicate freed in InitIceKey hasn't been given this
    // destructor yet, so it doesn't clear the first key's mark.
    IceKeyPresent = 0;
}

} // namespace

// Built on the first call, then shared by every item and by the stand. Callers must treat the
// models as borrowed and not free them.
const VellgroveItemTrees& ItemTrees() {
    static const VellgroveItemTrees trees = BuildTrees();
    return trees;
}

uint16_t CarriedItemCounter(const TaskWork* tw) { return tw->spareWord; }
bool EggInStand(const TaskWork* tw) { return tw->subMode != 0; }
// How far the stand has sunk: 0 at its starting height, kEggStandSink when fully down. Meaningful
// only for the work of a stand, as other tasks use that float for something else.
float EggStandDepth(const TaskWork* tw) { return tw->workFloatA - tw->position.y; }

// ---- the shared exec ----

void ObjCarriedItemExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    const uint8_t item = ItemOf(tw);
    if (item >= kItemCount) return;
    const ItemKind& kind = kItems[item];
    switch (tw->mode) {
    case kItemLying:
    case kItemPutDown:
        // The task is already freed when Lie gives false, so going on to the draw call would use a
        // dead task.
        if (!Lie(task, kind)) return;
        break;
    case kItemCarried:
        Carry(task);
        break;
    case kItemCardHidden:
        // The card was fully set up when it started, so showing it needs only the mode and the
        // display routine. Until then the return skips drawing too.
        if (!IsEmployeeCardAvailable()) return;
        tw->mode = kItemLying;
        task->display = DrawCarriedItem;
        break;
    case kItemPassHidden:
        if (!IsKartPassAvailable()) return;
        tw->mode = kItemLying;
        task->display = DrawCarriedItem;
        break;
    default:
        break;
    }
    DrawCarriedItem(task);
}

// ---- the conditions ----

bool IsKartPassAvailable() {
    if (Flag(169) && Flag(342) && Flag(471)) {
        SetEventFlag(201);
        SetEventFlag(263);
        SetEventFlag(389);
    }
    PassFlags f{};
    return PassFlagsOf(Who(), &f) && Flag(f.offered) && !Flag(f.act5);
}

// Each case pairs a flag that must be set with one that must still be clear. In act 1, for
// example, Zibex finds the key with 133 set and 151 clear, and once 151 is set it is no longer
// offered.
bool IsIceKeyAvailable() {
    if (CurrentAct == 1) {
        if (Who() == Character::Zibex) return Flag(133) && !Flag(151);
        if (Who() == Character::Torvy) return Flag(196) && !Flag(214);
    }
    if (CurrentAct == 3 && Who() == Character::Gub) return Flag(453) && !Flag(461);
    return false;
}

bool IsEmployeeCardAvailable() { return Who() == Character::Zibex && Flag(139) && !Flag(140); }

// ---- the starts ----

void InitMopiCard(Task* task) {
    switch (Who()) {
    case Character::Zibex:
    case Character::Torvy:
    case Character::Brakklod:
    case Character::Ryn:
    case Character::Q702:
    case Character::Gub:
        break;
    default:
        KillObjectAndForget(task);
        return;
    }
    Counter(task->work) = 0;
    StartItem(task, kMopiCard, LyingOrDormant(kCarryMopiCard));
}

// Shared start of both eggs. The caller must have stored the item index first, because the carry
// kind and the shapes are looked up from it.
void InitEgg(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation.x = tw->rotation.z = 0;
    Counter(tw) = 0;
    InStand(tw) = 0;
    if (Flag(kNoEggFlag)) {
        KillObjectAndForget(task);
        return;
    }
    const uint8_t item = ItemOf(tw);
    StartItem(task, item, LyingOrDormant(kItems[item].carry));
    task->destructor = EggEnd;
}

void InitRealEgg(Task* task) {
    ItemOf(task->work) = kRealEgg;
    RealEggGone = 0;
    InitEgg(task);
}

void InitFakeEgg(Task* task) {
    ItemOf(task->work) = kFakeEgg;
    // Counts the landing sound as played, so the fake egg is silent when it first settles and
    // sounds only after it has been picked up and dropped.
    SoundPlayed(task->work) = 1;
    InitEgg(task);
}

void InitKartPass(Task* task) {
    TaskWork* tw = task->work;
    tw->scale.x = tw->scale.y = 1.0f;
    Counter(tw) = 0;
    tw->subMode = 0;
    StartItem(task, kKartPass, LyingOrDormant(kCarryKartPass));
    task->destructor = EggEnd;
    // Runs after StartItem, which sets the mode and display that are changed here. A dormant pass
    // is left as it is.
    if (tw->mode == kItemLying && !IsKartPassAvailable()) {
        tw->mode = kItemPassHidden;
        task->display = nullptr;
    }
}

void InitIceKey(Task* task) {
    if (!IsIceKeyAvailable()) return; // asked again next frame
    // Only a key that came from the object set gives way to the one present; a key without a
    // status record goes on to start.
    if (IceKeyPresent != 0 && task->status != nullptr) {
        FreeTask(task);
        return;
    }
    IceKeyPresent = 1;
    ActionFrame(task->work) = 0.0f;
    StartItem(task, kIceKey, LyingOrDormant(kCarryIceKey));
    task->destructor = IceKeyEnd;
}

void InitEmployeeCard(Task* task) {
    TaskWork* tw = task->work;
    tw->scale.x = tw->scale.y = 1.0f;
    Counter(tw) = 0;
    ActionFrame(tw) = 0.0f;
    StartItem(task, kEmployeeCard, LyingOrDormant(kCarryEmployeeCard));
    task->destructor = EggEnd;
    if (tw->mode == kItemLying && !IsEmployeeCardAvailable()) {
        tw->mode = kItemCardHidden;
        task->display = nullptr;
    }
}

// ---- the mannequin ----

void ObjMannequinExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    // While a scene plays it stands as it is, and is still seen.
    if (IsEventRunning()) {
        // The display is set in mode 0, so a mannequin that isn't set up yet, or is dormant, stays
        // unseen during a scene.
        if (task->display == DrawMannequin) DrawMannequin(task);
        return;
    }
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        // A placed copy goes dormant before it gets collision or a display, so it can be neither
        // seen nor taken while the player carries the other one.
        if (task->status != nullptr && GetPlayerCarryKind(0) == kCarryMannequin) {
            tw->mode = kItemDormant;
            return;
        }
        InitCollision(task, kMannequinShapes, 3, kItemCollisionKind);
        SetCollisionPreset(tw, task->motionWork, 4);
        tw->flags |= kObjectFloorWallMode;
        task->display = DrawMannequin;
        HeightOffset(tw) = kMannequinLift;
        tw->mode = kItemPutDown;
        break;
    case kItemPutDown: {
        // A standing mannequin is not moved by the physics.
        const Vec3 before = tw->position;
        MoveObjectWithGravity(task);
        ForgetActChange(task);
        if (OnGround(tw)) tw->position = before;
        if (Held(tw)) {
            tw->mode = kItemCarried;
            SetPlayerCarryKind(0, kCarryMannequin);
        }
        break;
    }
    case kItemCarried:
        if (PlayerTaskWorks[0] != nullptr) tw->rotation.y = -PlayerTaskWorks[0]->rotation.y;
        MoveObjectWithGravity(task);
        if (Held(tw)) {
            MarkSetEntryPersistent(task);
        } else {
            SetPlayerCarryKind(0, 0);
            Counter(tw) = 0;
            tw->mode = kItemPutDown;
            ForgetActChange(task);
        }
        break;
    default:
        return;
    }
    tw->rotation.x = tw->rotation.z = 0;
    DrawMannequin(task);
}

void DrawMannequin(Task* task) {
    if (LogicPassesLeft != 0 || PlayerFrozen()) return;
    TaskWork* tw = task->work;
    const PeopleModel& person = VellgrovePeople.models[kMannequinObject];
    Motion* pose = VellgrovePeople.motionSets[kMannequinMotionSet].motions[kMannequinMotion].motion;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + HeightOffset(tw), tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (person.object != nullptr && pose != nullptr) {
        if (person.texlist != nullptr) SetTexlist(person.texlist);
        // The draw control is global state, so it is saved here and put back after the figure is
        // drawn.
        const uint32_t saved = kvDrawControl;
        kvSetDrawControl(kMannequinDrawControl);
        SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
        DrawMotion(person.object, pose, 0.0f);
        ResetMaterial();
        kvSetDrawControl(saved);
    } else {
        // No townspeople model bound: a figure's box.
        static ObjectNode* const standIn = stand_in::BoxNode({{0.0f, 3.0f, 0.0f}, {4.0f, 11.0f, 3.0f}}, 0xFFE8D8C8);
        SetStageObjectTexlist();
        DrawObjectCulled(standIn, 1.0f);
    }
    if (OnGround(tw)) {
        SetLevelTexlist();
        // Undoes the lift and adds 0.1: from 8 units up, a shift of -7.9 leaves the shadow 0.1
        // above the mannequin's position, clear of the ground.
        kvTranslate(nullptr, 0.0f, kShadowLift - HeightOffset(tw), 0.0f);
        LateDrawObjectEarly(&DropShadowObject, 1.0f);
    }
    kvPopMatrix1();
}

// ---- the egg stand ----

void InitEggStand(Task* task) {
    TaskWork* tw = task->work;
    // Saved before anything moves the stand, because both ends of its travel are worked out from
    // this height.
    StandStart(tw) = tw->position.y;
    if (Flag(kNoEggFlag)) {
        SetEventFlag(kEggInStandFlag);
        InitCollision(task, &kFilledStandShape, 1, kItemCollisionKind);
        task->exec = FilledEggStandExec;
        task->display = DrawFilledEggStand;
        return;
    }
    ClearEventFlag(kEggInStandFlag);
    tw->mode = 0;
    task->exec = ObjEggStandExec;
    task->display = EggStandDisplay;
    task->destructor = ReleaseDynamicObject;
    const ObjectNode* top = ItemTrees().eggStandTop;
    ObjectNode* node = AllocDynamicObject();
    // The exec and display are already set, so without a node the stand still moves and draws but
    // has no land on top.
    if (node == nullptr || top == nullptr) return;
    node->flags = kStandNodeFlags;
    // The node borrows the shared model, so the land has the same shape as the drawn top.
    node->model = top->model;
    node->position = {tw->position.x, tw->position.y + kStandTopLift, tw->position.z};
    node->rotation[0] = node->rotation[2] = 0;
    node->rotation[1] = tw->rotation.y;
    node->scale = {1.0f, 1.0f, 1.0f};
    tw->objectPtr = node;
    RegisterDynamicCollision(kStandLandFlags, task, node);
}

// Modes 0 and 3 wait at the top and bottom for the flag to change; 1 and 4 move the stand down and
// up. The flag isn't read while moving, so an egg taken out halfway lets the stand reach the
// bottom before it rises.
void ObjEggStandExec(Task* task) {
    TaskWork* tw = task->work;
    const float bottom = StandStart(tw) - kEggStandSink;
    switch (tw->mode) {
    case 0:
        if (Flag(kEggInStandFlag)) tw->mode = 1;
        break;
    case 1:
        tw->position.y -= kEggStandStep;
        if (tw->position.y <= bottom) {
            // Clamping to the exact end keeps steps that don't divide the distance evenly from
            // adding up to a drift over many trips.
            tw->position.y = bottom;
            tw->mode = 3;
        }
        break;
    case 3:
        if (!Flag(kEggInStandFlag)) tw->mode = 4;
        break;
    case 4:
        tw->position.y += kEggStandStep;
        if (tw->position.y >= StandStart(tw)) {
            tw->position.y = StandStart(tw);
            tw->mode = 0;
        }
        break;
    default:
        break;
    }
    // The land has to move with the stand, or the egg would rest at the old height while the drawn
    // top sank away from it.
    if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) node->position.y = tw->position.y + kStandTopLift;
    EggStandDisplay(task);
}

void DrawFilledEggStand(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const VellgroveItemTrees& t = ItemTrees();
    PushPlacedFrame(tw);
    // The task's position stays at the raised height, so the sink is applied only in drawing. The
    // shifts add up: the top and the egg end at kStandTopLift - kEggStandSink above that position.
    kvTranslate(nullptr, 0.0f, -kEggStandSink, 0.0f);
    if (t.eggStand != nullptr) DrawObjectCulled(t.eggStand, 1.0f);
    kvTranslate(nullptr, 0.0f, kStandTopLift, 0.0f);
    if (t.eggStandTop != nullptr) DrawObjectCulled(t.eggStandTop, 1.0f);
    if (t.fakeEgg != nullptr) DrawObjectCulled(t.fakeEgg, 1.0f);
    kvPopMatrix1();
}

// ---- the key blocks' key ----

void InitBlockKey(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = kBlockKeyLying;
    SetCollisionPreset(tw, task->motionWork, 4);
    tw->flags |= kObjectFloorWallMode;
    InitCollision(task, kBlockKeyShapes, 2, kItemCollisionKind);
    task->exec = BlockKeyExec;
    task->display = DrawBlockKey;
}
