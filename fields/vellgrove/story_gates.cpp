/*
 * Runs doors, barricades, a button and a wall that open or vanish as the story advances. The
 * conditions in the middle turn the current character and that character's event flags into yes or
 * no, and the start routines and execs ask them again as play goes on. Objects do not call one
 * another: the button and the office barricade set event flags, and the two doors poll them. A
 * typical exec steps its mode, then updates and registers its collision for that mode, and draws
 * last. Word fields are reused under different names by different objects.
 */
#include "fields/vellgrove/story_gates.h"

#include <cmath>
#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/flow/story/story.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/story_flags.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "fields/field_destructors.h"
#include "fields/vellgrove/models.h"
#include "objects/common_routines.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"

namespace {

constexpr uint8_t kGateCollisionKind = 4;
constexpr float kOfficeReach = 20.0f;
constexpr uint16_t kWaitFrames = 121;
constexpr float kOfficeStep = 0.01f;
// A full turn is 65536 units, so Jackorra's 2731 on the next line is 15 degrees.
constexpr int32_t kOfficeFullSwing = 13653; // 75 degrees
constexpr int32_t kJackorraFullSwing = 2731;

bool Flag(int32_t n) {
    return GetEventFlag(n) != 0;
}
uint32_t Who() {
    return GetCurrentCharacter();
}

// ---- work fields ----

uint16_t& Counter(TaskWork* tw) {
    return tw->spareWord;
}
// This, StartHeight and CapHeight are the same word, and Speed shares another with SpinCounter.
// That works because no single object uses two names of one word; keep it so when adding a field.
float& OpenAmount(TaskWork* tw) {
    return tw->objectFloat;
}
float& StartHeight(TaskWork* tw) {
    return tw->objectFloat;
}
float& Speed(TaskWork* tw) {
    return tw->workFloatA;
}
uint8_t& HitsLeft(TaskWork* tw) {
    return tw->spareByteB;
}
float& Fade(TaskWork* tw) {
    return tw->workFloatB;
}
float& CapHeight(TaskWork* tw) {
    return tw->objectFloat;
}
float& SpinCounter(TaskWork* tw) {
    return tw->workFloatA;
}
int32_t& CapAngle(TaskWork* tw) {
    return tw->workIntB;
}
uint8_t& Lamp(TaskWork* tw) {
    return tw->subMode;
}

// Restarting the counter here lets a timed mode count from 0 whichever mode it was entered from.
void SetMode(TaskWork* tw, int8_t mode) {
    tw->mode = mode;
    Counter(tw) = 0;
}

// The sizes are half extents: a centre of y 20.5 with b 16 reaches from 4.5 to 36.5. The yaw is
// relative to the object.
CollisionEntry BoxAt(Vec3 centre, float a, float b, float c, int32_t yaw = 0) {
    return {0, kShapeBox, 0x77, 0, 0, centre, a, b, c, 0, {0, yaw, 0}};
}
CollisionEntry PostAt(Vec3 centre, float a, float b) {
    return {0, kShapeUprightCylinder, 0x77, 0, 0, centre, a, b, 0.0f, 0, {0, 0, 0}};
}

// Leaves a matrix pushed for the caller to pop. Later moves are then in the object's own turned
// space.
void PushAt(const TaskWork* tw, int32_t extraYaw = 0) {
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    const int32_t yaw = tw->rotation.y + extraYaw;
    if (yaw) kvRotateY(nullptr, yaw);
}

Model* ModelOf(const ObjectNode* node) {
    return node != nullptr ? static_cast<Model*>(node->model) : nullptr;
}

// A leaf turned about its hinge at x on the frame's line.
void DrawLeaf(const ObjectNode* leaf, float hingeX, float hingeZ, int32_t yaw) {
    Model* m = ModelOf(leaf);
    if (m == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, hingeX, 0.0f, hingeZ);
    if (yaw) kvRotateY(nullptr, yaw);
    DrawModelCulled(m, 1.0f);
    kvPopMatrix1();
}

// ---- the office door ----

const CollisionEntry kOfficeShapes[7] = {
    BoxAt({10.0f, 20.5f, 0.0f}, 10.0f, 16.0f, 1.0f), BoxAt({-10.0f, 20.5f, 0.0f}, 10.0f, 16.0f, 1.0f),
    BoxAt({30.0f, 20.5f, 0.0f}, 10.0f, 16.5f, 1.0f), BoxAt({-30.0f, 20.5f, 0.0f}, 10.0f, 16.5f, 1.0f),
    BoxAt({0.0f, 20.5f, 0.0f}, 40.0f, 16.5f, 1.0f),  PostAt({40.0f, 20.5f, 0.0f}, 5.0f, 16.5f),
    PostAt({-40.0f, 20.5f, 0.0f}, 5.0f, 16.5f),
};

// An amount of 0.5 gives 6826 units, about 37.5 degrees. Drawing and collision both take their
// angle from here, which keeps them together.
int32_t OfficeSwing(TaskWork* tw) {
    return static_cast<int32_t>(OpenAmount(tw) * kOfficeFullSwing);
}

// Entries 0 and 1 are the moving leaves, 2 and 3 the fixed parts beside them, 4 one slab across
// the full width and 5 and 6 the posts. A shut door uses the slab and the posts; in the other
// modes the slab gives way to the separate parts.
void OfficeCollision(TaskWork* tw) {
    const int8_t m = tw->mode;
    if (m == kOfficeClosed || m == kOfficeLocked || m == kOfficeUnlocking) {
        for (int i = 0; i < 4; ++i)
            DisableCollisionEntry(tw, i);
        for (int i = 4; i < 7; ++i)
            EnableCollisionEntry(tw, i);
    } else {
        for (int i = 0; i < 7; ++i)
            EnableCollisionEntry(tw, i);
        DisableCollisionEntry(tw, 4);
        const int32_t a = OfficeSwing(tw);
        if (CollisionEntry* e = GetCollisionEntry(tw, 0)) {
            // Each leaf is 20 wide with its hinge at x 20 or -20, so its centre moves on a circle
            // of radius 10 about the hinge. Leaf 0 is at x 10, z 0 when shut and near x 17.4, z
            // -9.7 at the full 75 degrees.
            e->centre.x = 20.0f - 10.0f * kvCos(a);
            e->centre.z = -10.0f * kvSin(a);
            e->rotation[1] = -a;
        }
        if (CollisionEntry* e = GetCollisionEntry(tw, 1)) {
            e->centre.x = 10.0f * kvCos(a) - 20.0f;
            e->centre.z = -10.0f * kvSin(a);
            e->rotation[1] = a;
        }
    }
    RegisterCollision(tw);
}

// Opens by t += 0.01 to 1; true once open.
bool OfficeOpenStep(TaskWork* tw) {
    OpenAmount(tw) += kOfficeStep;
    if (OpenAmount(tw) < 1.0f) return false;
    OpenAmount(tw) = 1.0f;
    return true;
}

// ---- the barricade ----

const CollisionEntry kBarricadeShape = {0,     kShapeBox, 0x77, 0, 0x400,    {0.0f, 15.0f, 0.0f},
                                        39.0f, 15.0f,     0.5f, 0, {0, 0, 0}};
const CollisionEntry kBarricadeWall = {0xE0,   kShapeBox, 0x77, 0, 0x2000,   {0.0f, 100.0f, 0.0f},
                                       300.0f, 100.0f,    0.5f, 0, {0, 0, 0}};
constexpr int32_t kSwingLimit = 1536, kSwingStep = 224;

// The wall is a child task with collision and no drawing. It registers only when the barricade
// runs its children, so it stops blocking once the barricade stops doing so.
void StartWall(Task* task) {
    InitCollision(task, &kBarricadeWall, 1, kGateCollisionKind);
    task->exec = RegisterTaskCollision;
}

void Bounce(TaskWork* tw) {
    tw->position.y += Speed(tw);
    Speed(tw) -= 0.1f;
    // The sub byte holds the swing's direction.
    tw->rotation.z += tw->subMode == 0 ? kSwingStep : -kSwingStep;
    if (tw->rotation.z >= kSwingLimit) tw->subMode = 1;
    if (tw->rotation.z <= -kSwingLimit) tw->subMode = 0;
    if (tw->position.y <= StartHeight(tw)) {
        tw->position.y = StartHeight(tw);
        tw->rotation.z = 0;
        tw->mode = kBarricadeStanding;
    }
}

// ---- Jackorra's button and door ----

const CollisionEntry kButtonShape = {0, kShapeSphere,  0x77, 0, 0, {0.0f, 0.0f, 14.0f}, 8.0f, 0.0f, 0.0f,
                                     0, {0, 0, 0x4000}};
constexpr float kCapUp = 11.25f, kCapDown = 8.25f;

// Entry 0 is a slab turned 45 degrees that closes the corner, 1 and 2 are the posts, and 3 and 4
// stand for the opened halves beside them.
const CollisionEntry kJackorraShapes[5] = {
    BoxAt({8.0f, 12.0f, 8.0f}, 23.0f, 12.0f, 1.0f, 0x2000),
    PostAt({25.0f, 12.0f, -10.0f}, 5.0f, 12.0f),
    PostAt({-10.0f, 12.0f, 25.0f}, 5.0f, 12.0f),
    BoxAt({20.0f, 9.5f, -10.0f}, 5.0f, 9.5f, 0.5f),
    BoxAt({-10.0f, 9.5f, 20.0f}, 0.5f, 9.5f, 5.0f),
};
enum JackorraDoorMode : int8_t { kJackorraShut = 0, kJackorraSwinging = 1, kJackorraOpen = 4 };

// The slab goes as soon as the door leaves its shut mode, so the way is passable while the halves
// are still swinging. The posts stay solid in both cases.
void JackorraCollision(TaskWork* tw) {
    if (tw->mode == kJackorraShut) {
        for (int i = 0; i < 3; ++i)
            EnableCollisionEntry(tw, i);
        DisableCollisionEntry(tw, 3);
        DisableCollisionEntry(tw, 4);
    } else {
        DisableCollisionEntry(tw, 0);
        for (int i = 1; i < 5; ++i)
            EnableCollisionEntry(tw, i);
    }
    RegisterCollision(tw);
}

// At night the hall's music spills out of its door.
void JackorraNightSound(TaskWork* tw) {
    if (GetFieldTimeOfDay() != 2) return;
    Vec3 p{};
    if (GetPlayerHistory(0, 0, &p, nullptr) == 0) return;
    const float dx = p.x - tw->position.x, dz = p.z - tw->position.z;
    // Squared distance over the ground, height left out: 2500 is a radius of 50 and 32400 one of
    // 180. Close to a shut door the first test fails on the mode and the second still plays the
    // ordinary near sound.
    const float d2 = dx * dx + dz * dz;
    if (d2 < 2500.0f && tw->mode != kJackorraShut)
        PlaySound3D(kJackorraOpenNearSound, tw, 1, 0, 2);
    else if (d2 < 32400.0f)
        PlaySound3D(kJackorraNearSound, tw, 1, 0, 2);
}

// ---- the street barricade ----

constexpr uint32_t kStreetNodeFlags = 16, kStreetLandFlags = 0x18000001;

void ReleaseStreetBarricade(Task* task) {
    ReleaseDynamicObject(task);
}

void StreetBarricadeDestructor(Task* task) {
    ReleaseStreetBarricade(task);
    DestroyChildTasks(task);
}

// Mode 0 stands and mode 1 is gone. On the change the display is dropped and the land released
// once; the task itself stays and returns at the top from then on, so the barricade does not come
// back in this task.
void StreetBarricadeExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode != 0) return;
    if (IsStreetBarricadeGone()) {
        task->display = nullptr;
        tw->mode = 1;
        ReleaseStreetBarricade(task);
        return;
    }
    DrawStreetBarricade(task);
}

// Characters other than these three get false, so a condition that must hold for anyone else needs
// its own case before this call.
bool ForCharacter(int32_t zibex, int32_t torvy, int32_t brakklod) {
    switch (Who()) {
    case Character::Zibex:
        return Flag(zibex);
    case Character::Torvy:
        return Flag(torvy);
    case Character::Brakklod:
        return Flag(brakklod);
    default:
        return false;
    }
}

} // namespace

// ---- the conditions ----

bool IsOfficeDoorOpen() {
    // The door is open from the office flag on, shut again between clearing Rushvane and clearing
    // Jackorra, and open after that. A true result lets the door work; it does not mean that the
    // leaves have swung.
    return Who() == Character::Brakklod && Flag(StoryFlag::BrakklodOffice) &&
           (!Flag(StoryFlag::BrakklodClearedRushvane) || Flag(StoryFlag::BrakklodClearedJackorra));
}

bool IsOfficeBarricadeGone() {
    // Only Brakklod meets this barricade, and only until the flag that its fall sets.
    return Who() != Character::Brakklod || Flag(StoryFlag::BrakklodOffice);
}

bool IsJackorraButtonPressed() {
    return ForCharacter(StoryFlag::ZibexJackorraButton, StoryFlag::TorvyJackorraButton,
                        StoryFlag::BrakklodJackorraButton);
}

// Open once the button is pressed, shut again when the character has cleared Jackorra, and open
// once more after the later stage named in the same case. For Zibex the later stage is Glacimor.
// Torvy also finds it open while an event thread is active.
bool IsJackorraDoorOpen() {
    switch (Who()) {
    case Character::Zibex:
        return Flag(StoryFlag::ZibexJackorraButton) &&
               (!Flag(StoryFlag::ZibexClearedJackorra) || Flag(StoryFlag::ZibexClearedGlacimor));
    case Character::Torvy:
        return Flag(StoryFlag::TorvyJackorraButton) &&
               (!Flag(StoryFlag::TorvyClearedJackorra) || Flag(StoryFlag::TorvyClearedGlacimor) ||
                EV_IsThreadActive() != 0);
    case Character::Brakklod:
        return Flag(StoryFlag::BrakklodJackorraButton) &&
               (!Flag(StoryFlag::BrakklodClearedJackorra) || Flag(StoryFlag::BrakklodClearedCindrel));
    default:
        return false;
    }
}

bool IsStationBackOpen() {
    if (Who() == Character::Ryn) return Flag(StoryFlag::RynStationBack);
    return ForCharacter(StoryFlag::ZibexStationBack, StoryFlag::TorvyStationBack,
                        StoryFlag::BrakklodStationBack);
}

bool IsStreetBarricadeGone() {
    switch (Who()) {
    case Character::Zibex:
        // For Zibex a running event is enough as well. Since the exec never returns to its
        // standing mode, an event that runs while this task is up removes the barricade for the
        // rest of the task's life.
        return Flag(StoryFlag::ZibexBarricadeGone) || IsEventRunning() != 0;
    case Character::Torvy:
        return Flag(StoryFlag::TorvyBarricadeGone);
    case Character::Brakklod:
    case Character::Ryn:
    case Character::Q702:
    case Character::Gub:
        return true;
    default:
        return false;
    }
}

float OfficeDoorOpenAmount(const TaskWork* tw) {
    return tw->objectFloat;
}
float JackorraDoorOpenAmount(const TaskWork* tw) {
    return tw->objectFloat;
}
float JackorraCapHeight(const TaskWork* tw) {
    return tw->objectFloat;
}
bool JackorraLampLit(const TaskWork* tw) {
    return tw->subMode != 0;
}

// ---- the office door ----

void InitOfficeDoor(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation.x = tw->rotation.z = 0;
    tw->subMode = 0;
    InitCollision(task, kOfficeShapes, 7, kGateCollisionKind);
    OpenAmount(tw) = 0.0f;
    // Even when the story has the door open it starts shut, ready to open on approach. The down
    // flag is cleared so that an earlier fall of the barricade does not unlock it.
    SetMode(tw, IsOfficeDoorOpen() ? kOfficeClosed : kOfficeLocked);
    ClearEventFlag(kBarricadeDownFlag);
    task->exec = ObjOfficeDoorExec;
    task->display = DrawOfficeDoor;
}

// In daily use the door goes closed, opening, open, closing and back to closed. The locked mode
// leads either into that cycle or, through a wait, to a door that opens and then stays open.
void ObjOfficeDoorExec(Task* task) {
    TaskWork* tw = task->work;
    const bool near = FindPlayerInSphere(&tw->position, kOfficeReach) != 0;
    switch (tw->mode) {
    case kOfficeClosed:
        if (near) SetMode(tw, kOfficeOpening);
        break;
    case kOfficeOpening:
        if (OfficeOpenStep(tw)) SetMode(tw, kOfficeOpen);
        break;
    case kOfficeOpen:
        // Open holds for 121 frames without looking for the player. If someone still stands there,
        // the first closing frame turns back to opening before the leaves have moved.
        if (++Counter(tw) >= kWaitFrames) SetMode(tw, kOfficeClosing);
        break;
    case kOfficeClosing:
        if (near) {
            // The open amount is kept, so a door caught at 0.6 needs only about 40 more frames
            // instead of the full 100.
            SetMode(tw, kOfficeOpening);
            break;
        }
        OpenAmount(tw) -= kOfficeStep;
        if (OpenAmount(tw) <= 0.0f) {
            OpenAmount(tw) = 0.0f;
            SetMode(tw, kOfficeClosed);
        }
        break;
    case kOfficeLocked:
        // The story condition is tried before the barricade's flag, so when both hold the door
        // becomes an ordinary closed one that waits for someone to come near.
        if (IsOfficeDoorOpen())
            SetMode(tw, kOfficeClosed);
        else if (Flag(kBarricadeDownFlag))
            SetMode(tw, kOfficeUnlocking);
        break;
    case kOfficeUnlocking:
        if (++Counter(tw) >= kWaitFrames) SetMode(tw, kOfficeOpeningForGood);
        break;
    case kOfficeOpeningForGood:
        if (OfficeOpenStep(tw)) SetMode(tw, kOfficeOpenForGood);
        break;
    default:
        break;
    }
    // Done after the mode step, so that the solid shapes match the leaves drawn in the same frame.
    OfficeCollision(tw);
    DrawOfficeDoor(task);
}

void DrawOfficeDoor(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const VellgroveGateTrees& t = GateTrees();
    SetStageObjectTexlist();
    PushAt(tw);
    if (Model* m = ModelOf(t.officeFrame)) DrawModelCulled(m, 1.0f);
    const int32_t a = OfficeSwing(tw);
    // The angles are mirrored, and their signs match the rotations set in OfficeCollision; change
    // both together.
    DrawLeaf(t.officeLeaves[0], 20.0f, 0.0f, -a);
    DrawLeaf(t.officeLeaves[1], -20.0f, 0.0f, a);
    kvPopMatrix1();
}

// ---- the office barricade ----

void InitOfficeBarricade(Task* task) {
    if (IsOfficeBarricadeGone()) {
        KillObjectAndForget(task);
        return;
    }
    TaskWork* tw = task->work;
    CreateChildTask(kTaskWork, StartWall, task);
    InitCollision(task, &kBarricadeShape, 1, kGateCollisionKind);
    ClearEventFlag(kBarricadeDownFlag);
    tw->rotation.x = tw->rotation.z = 0;
    tw->mode = kBarricadeStanding;
    // With a single hit to take, the first damage sends the boards flying.
    HitsLeft(tw) = 1;
    // The resting height is kept apart from the position because the upper boards move while the
    // lower ones are drawn at the height they started from.
    StartHeight(tw) = tw->position.y;
    Fade(tw) = 0.0f;
    task->exec = ObjOfficeBarricadeExec;
    task->display = DrawOfficeBarricade;
    task->destructor = DeleteTaskNow;
}

void ObjOfficeBarricadeExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kBarricadeStanding:
        if ((tw->flags & kWorkDamaged) != 0) {
            PlaySound(kBarricadeHitSound, nullptr, 0, 0);
            --HitsLeft(tw);
            tw->subMode = 0;
            if (HitsLeft(tw) == 0) {
                tw->mode = kBarricadeKnocked;
            } else {
                tw->mode = kBarricadeBouncing;
                Speed(tw) = 1.2f;
            }
        }
        break;
    case kBarricadeBouncing:
        Bounce(tw);
        break;
    case kBarricadeKnocked:
        // The boards fly along the world's z at 13 a frame, whatever the yaw, until they reach a
        // fixed world z, where they are clamped. They therefore have to start on the greater side
        // of it.
        tw->position.z -= 13.0f;
        tw->position.y += 0.1f;
        tw->rotation.z += 128;
        if (tw->position.z <= kBarricadeRestZ) {
            tw->position.z = kBarricadeRestZ;
            tw->mode = kBarricadeFading;
            Fade(tw) = 0.0f;
            SpawnSpriteFxStatic(&tw->position, 1.5f);
            PlaySound(kBarricadeDownSound, nullptr, 0, 0);
            // Both flags are set on landing and not on the hit, so leaving while the boards still
            // fly records nothing. The story flag lifts the barricade for good, and the other is
            // the signal that the office door polls.
            SetEventFlag(StoryFlag::BrakklodOffice);
            SetEventFlag(kBarricadeDownFlag);
        }
        break;
    case kBarricadeFading:
        // Runs from 0 down to -1 in about 100 frames; the draw hands the value to the material as
        // its alpha argument.
        Fade(tw) -= 0.01f;
        if (Fade(tw) <= -1.0f) tw->mode = kBarricadeGone;
        break;
    default:
        break;
    }
    // Relies on the numbering of the mode constants: the boards and the child wall are solid only
    // in modes up to kBarricadeKnocked, so a new mode must be numbered with that in mind.
    if (tw->mode <= kBarricadeKnocked) {
        RunChildTasks(task);
        RegisterCollision(tw);
    }
    DrawOfficeBarricade(task);
}

void DrawOfficeBarricade(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const VellgroveGateTrees& t = GateTrees();
    Model* lower = ModelOf(t.barricadeBoards[0]);
    Model* upper = ModelOf(t.barricadeBoards[1]);
    if (lower == nullptr || upper == nullptr) return;
    SetLevelTexlist();
    const uint32_t control = kvDrawControl, andMask = kvAttrAndMask, orMask = kvAttrOrMask;
    kvSetDrawControl(control | kDrawControlAttrMasks);
    kvSetAttrMasks(andMask, orMask | kMatAlphaBlend);
    SetMaterial(Fade(tw), 0.0f, 0.0f, 0.0f);
    // Three copies 26 apart make 78 in all, the same width as the collision box with its half size
    // of 39. The lower boards ignore the moving height and the tilt, but follow the position along
    // z.
    for (int i = -1; i <= 1; ++i) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x + 26.0f * static_cast<float>(i), StartHeight(tw), tw->position.z);
        if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
        DrawModelCulled(lower, 1.0f);
        kvPopMatrix1();
    }
    for (int i = -1; i <= 1; ++i) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x + 26.0f * static_cast<float>(i), tw->position.y, tw->position.z);
        if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
        if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
        DrawModelCulled(upper, 1.0f);
        kvPopMatrix1();
    }
    ResetMaterial();
    // Masks, control word and material are global, so they are put back for whatever is drawn
    // next. The early return for a missing model comes before any of them is changed.
    kvSetAttrMasks(andMask, orMask);
    kvSetDrawControl(control);
}

// ---- Jackorra's button ----

void InitJackorraButton(Task* task) {
    if (CurrentAct != 1) return;
    TaskWork* tw = task->work;
    tw->rotation.x = tw->rotation.z = 0;
    Counter(tw) = 0;
    Lamp(tw) = 0;
    SpinCounter(tw) = 0.0f;
    CapAngle(tw) = 0;
    if (IsJackorraButtonPressed()) {
        CapHeight(tw) = kCapDown;
        tw->mode = 2;
    } else {
        CapHeight(tw) = kCapUp;
        tw->mode = 0;
    }
    InitCollision(task, &kButtonShape, 1, kGateCollisionKind);
    task->exec = ObjJackorraButtonExec;
    task->display = DrawJackorraButton;
}

void ObjJackorraButtonExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0: {
        // The counter runs from 0 to 59, and the lamp is dark for the first 30 frames of each
        // round and lit for the other 30.
        if (++Counter(tw) >= 60) Counter(tw) = 0;
        Lamp(tw) = Counter(tw) >= 30 ? 1 : 0;
        const CollisionInfo* info = tw->collision;
        // Only a hit by something whose collision kind is 0 presses the button. The other party
        // may be null, so it is tested before its kind is read.
        if ((tw->flags & kWorkHit) != 0 && info != nullptr && info->lastOther != nullptr &&
            info->lastOther->kind == 0) {
            tw->flags &= static_cast<uint16_t>(~kWorkHit);
            tw->mode = 1;
            Lamp(tw) = 0;
            // The flag is set at the moment of the press, so the door can begin to swing while the
            // cap is still on its way down. For other characters the cap sinks and the jingle
            // plays, but no flag is set.
            switch (Who()) {
            case Character::Zibex:
                SetEventFlag(StoryFlag::ZibexJackorraButton);
                break;
            case Character::Torvy:
                SetEventFlag(StoryFlag::TorvyJackorraButton);
                break;
            case Character::Brakklod:
                SetEventFlag(StoryFlag::BrakklodJackorraButton);
                break;
            default:
                break;
            }
            PlayJingle(kButtonJingle);
        }
        break;
    }
    case 1:
        // The cap sinks from 11.25 to 8.25 at 0.15 a frame, about 20 frames. At 3276 units (18
        // degrees) a frame it makes roughly one full turn on the way, and the collision sphere
        // follows 2 in front of it.
        CapHeight(tw) -= 0.15f;
        if (CollisionEntry* e = GetCollisionEntry(tw, 0)) e->centre.z = CapHeight(tw) + 2.0f;
        CapAngle(tw) -= 3276;
        if (CapHeight(tw) <= kCapDown) {
            CapHeight(tw) = kCapDown;
            tw->mode = 2;
        }
        break;
    default:
        break;
    }
    // This turn belongs to the collision entry and goes on in every mode; the drawn cap uses
    // CapAngle instead.
    if (CollisionEntry* e = GetCollisionEntry(tw, 0)) e->rotation[1] = static_cast<int32_t>(SpinCounter(tw));
    SpinCounter(tw) += 500.0f;
    RegisterCollision(tw);
    DrawJackorraButton(task);
}

void DrawJackorraButton(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const VellgroveGateTrees& t = GateTrees();
    UseVellgroveFieldPack("VG_JACKORRA");
    const uint32_t control = kvDrawControl, andMask = kvAttrAndMask, orMask = kvAttrOrMask;
    kvSetDrawControl(control | kDrawControlAttrMasks);
    // The lamp is the self-lit bit: lit, the AND mask keeps it and the OR
    // mask sets it; dark, the reverse.
    if (Lamp(tw) != 0)
        kvSetAttrMasks(0xFFFFFFFFu, kMatNoLighting);
    else
        kvSetAttrMasks(~kMatNoLighting, 0);
    PushAt(tw);
    if (Model* m = ModelOf(t.buttonBase)) DrawModelCulled(m, 1.0f);
    // The lamp masks are meant for the base alone, so the old ones return before the cap is drawn.
    kvSetAttrMasks(andMask, orMask);
    if (Model* cap = ModelOf(t.buttonCap)) {
        kvTranslate(nullptr, 0.0f, 0.0f, CapHeight(tw));
        if (CapAngle(tw)) kvRotateX(nullptr, CapAngle(tw));
        DrawModelCulled(cap, 1.0f);
    }
    kvPopMatrix1();
    kvSetDrawControl(control);
}

// ---- Jackorra's door ----

void StepJackorraDoorSwing(TaskWork* tw) {
    float& t = OpenAmount(tw);
    const float x = std::fabs(t), speed = Speed(tw);
    if (x < 0.3f)
        t += (x + 0.1f) * speed * 5.0f;
    else if (x < 0.7f)
        t += 2.0f * speed;
    else
        t += speed / x * 1.4f;
}

void InitJackorraDoor(Task* task) {
    if (CurrentAct != 1) return;
    TaskWork* tw = task->work;
    // A door that the story already has open starts fully swung, with no motion or sound.
    if (IsJackorraDoorOpen()) {
        OpenAmount(tw) = 1.0f;
        SetMode(tw, kJackorraOpen);
    } else {
        OpenAmount(tw) = 0.0f;
        SetMode(tw, kJackorraShut);
    }
    InitCollision(task, kJackorraShapes, 5, kGateCollisionKind);
    task->exec = ObjJackorraDoorExec;
    task->display = DrawJackorraDoor;
}

void ObjJackorraDoorExec(Task* task) {
    TaskWork* tw = task->work;
    JackorraNightSound(tw);
    switch (tw->mode) {
    case kJackorraShut:
        // Polled each frame while shut, which is how a press of the button reaches the door.
        if (IsJackorraDoorOpen()) {
            SetMode(tw, kJackorraSwinging);
            Speed(tw) = 0.02f;
            PlaySound(kJackorraDoorSound, nullptr, 0, 0);
        }
        break;
    case kJackorraSwinging:
        StepJackorraDoorSwing(tw);
        if (OpenAmount(tw) >= 1.0f) {
            OpenAmount(tw) = 1.0f;
            SetMode(tw, kJackorraOpen);
            Counter(tw) = 60;
        }
        break;
    case kJackorraOpen:
        // When the condition lapses the door shuts in a single frame without a swing. The
        // condition is not asked while the halves are moving, so a swing once begun runs to its
        // end.
        if (!IsJackorraDoorOpen()) {
            OpenAmount(tw) = 0.0f;
            SetMode(tw, kJackorraShut);
        }
        break;
    default:
        break;
    }
    JackorraCollision(tw);
    DrawJackorraDoor(task);
}

void DrawJackorraDoor(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const VellgroveGateTrees& t = GateTrees();
    UseVellgroveFieldPack("VG_JACKORRA");
    PushAt(tw);
    if (Model* m = ModelOf(t.jackorraFrame)) DrawModelCulled(m, 1.0f);
    const auto a = static_cast<int32_t>(OpenAmount(tw) * kJackorraFullSwing);
    // The halves hang from the two posts, across the corner between them.
    kvRotateY(nullptr, 0x2000);
    DrawLeaf(t.jackorraLeaves[0], 24.7f, 0.0f, -a);
    DrawLeaf(t.jackorraLeaves[1], -1.3f, 0.0f, a);
    kvPopMatrix1();
}

// ---- the station's back wall ----

namespace {

const CollisionEntry kStationShapes[3] = {
    BoxAt({0.0f, 20.0f, 0.0f}, 2.0f, 30.0f, 40.0f),
    {0, kShapeUprightCylinder, 0x77, 0, 0, {0.0f, 20.0f, 25.0f}, 6.5f, 20.0f, 25.0f, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, 0, {0.0f, 20.0f, -25.0f}, 7.4f, 20.0f, 25.0f, 0, {0, 0, 0}},
};

void DrawStationBack(Task* task) {
    if (LogicPassesLeft != 0) return;
    Model* m = ModelOf(GateTrees().stationWall);
    if (m == nullptr) return;
    SetStageObjectTexlist();
    // The model gets a quarter turn (16384 of 65536) on top of the object's yaw. The collision
    // entries carry no such turn, as their box already lies along z.
    PushAt(task->work, 16384);
    DrawModelCulled(m, 1.0f);
    kvPopMatrix1();
}

// Asks the condition each frame, so the wall goes as soon as the flag is set. It must return right
// after the kill, before the task is used again.
void StationBackExec(Task* task) {
    if (IsStationBackOpen()) {
        KillObjectAndForget(task);
        return;
    }
    RegisterCollision(task->work);
    DrawStationBack(task);
}

} // namespace

void InitStationBack(Task* task) {
    if (IsStationBackOpen()) {
        KillObjectAndForget(task);
        return;
    }
    InitCollision(task, kStationShapes, 3, kGateCollisionKind);
    task->exec = StationBackExec;
    task->display = DrawStationBack;
}

// ---- the street barricade ----

void InitStreetBarricade(Task* task) {
    if (CurrentAct != 3) return;
    TaskWork* tw = task->work;
    // The exec and destructor are set before the test, so the task has both even when the
    // barricade is already gone.
    task->exec = StreetBarricadeExec;
    task->destructor = StreetBarricadeDestructor;
    if (IsStreetBarricadeGone()) {
        tw->mode = 1;
        task->display = nullptr;
        return;
    }
    tw->mode = 0;
    task->display = DrawStreetBarricade;
    const ObjectNode* land = GateTrees().streetCollision;
    ObjectNode* node = AllocDynamicObject();
    // Without a node or a land model the barricade is still drawn and still watches the story, but
    // it blocks nobody.
    if (node == nullptr || land == nullptr) return;
    node->flags = kStreetNodeFlags;
    // The stand-in's land is laid about the barricade's place.
    node->model = land->model;
    node->position = tw->position;
    node->rotation[0] = node->rotation[2] = 0;
    node->rotation[1] = tw->rotation.y;
    node->scale = {1.0f, 1.0f, 1.0f};
    // Model, child and sibling are borrowed from the shared tree; only the place, turn, scale and
    // flags belong to this node.
    node->child = land->child;
    node->sibling = land->sibling;
    tw->objectPtr = node;
    RegisterDynamicCollision(kStreetLandFlags, task, node);
}

void DrawStreetBarricade(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const VellgroveGateTrees& t = GateTrees();
    UseVellgroveFieldPack("VGCAR");
    PushAt(tw);
    // Moves the barriers and the car parts together, 30 along the object's own z, because it is
    // applied before the inner pushes.
    kvTranslate(nullptr, 0.0f, 0.0f, 30.0f);
    for (float x : {50.0f, -50.0f}) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, x, 0.0f, 0.0f);
        if (t.streetBarrier != nullptr) DrawObjectCulled(t.streetBarrier, 1.0f);
        kvPopMatrix1();
    }
    kvRotateY(nullptr, 49152);
    kvTranslate(nullptr, 0.0f, -4.0f, 18.0f);
    // No matrix is pushed in this loop, so the moves add up: the first part is drawn at 18 along
    // the turned z and the second at 54.
    for (int i = 0; i < 2; ++i) {
        if (Model* m = ModelOf(t.streetCarPart)) DrawModelCulled(m, 1.0f);
        kvTranslate(nullptr, 0.0f, 0.0f, 36.0f);
    }
    kvPopMatrix1();
}
