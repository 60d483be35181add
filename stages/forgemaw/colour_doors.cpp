#include "stages/forgemaw/colour_doors.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/draw/sprites.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/forgemaw/effect_sprites.h"
#include "stages/forgemaw/forgemaw.h"
#include "stages/forgemaw/gates.h"

ObjectNode* ColourDoorModels[kColourDoorModels]{};

namespace {

constexpr uint8_t kDoorCollisionKind = 4;
constexpr float kDoorRadius = 60.0f, kDoorBoxCentreY = 30.0f, kPanelForward = 8.0f;
constexpr CollisionEntry kDoorBox = {0, kShapeBox, 0x27, 0, 0, {0.0f, 30.0f, 0.0f}, 20.0f, 30.0f, 5.0f,
                                     0, {0, 0, 0}};
constexpr CollisionEntry kUnitBox = {0, kShapeBox, 0x70, 0, 0, {0.0f, 30.0f, 0.0f}, 30.0f, 30.0f, 10.0f,
                                     0, {0, 0, 0}};

void InstallDoor(Task* task, const CollisionEntry& box) {
    if (InitCollision(task, &box, 1, kDoorCollisionKind) && task->work->collision)
        SetCollisionRadius(task->work->collision, kDoorRadius);
}

void DisableDoorBox(TaskWork* tw) {
    if (CollisionEntry* e = GetCollisionEntry(tw, 0)) e->flags |= kEntryDisabled;
}

void StopDoorSounds(Task* task) {
    StopSoundByOwner(task->work);
}

void DrawNode(const ObjectNode* node) {
    if (node != nullptr && node->model != nullptr)
        DrawModelCulledSorted(static_cast<Model*>(node->model), 1, 1.0f);
}

void FinishPass(Task* task) {
    DrawColourDoor(task);
    RegisterCollision(task->work);
}

// The sprite pool's flag: every sprite spawned while it is set keeps it as
// its depth bias, and sorts in front of the door it rises along.
void SetSpritePoolFlag(float value) {
    SetSpriteDepthBias(value);
}

constexpr float kDustDepth = -20.0f, kDustSpread = 40.0f;

// One puff of dust at a random point along the door's foot.
void EmitDoorDust(const TaskWork* tw) {
    static FactoryPuffDesc dust = [] {
        FactoryPuffDesc d = kShardSpriteDefaults;
        d.frameStep = 0.3f;
        d.a = 0.5f;
        return d;
    }();
    dust.size = 1.0f + Random01();
    const float along = (Random01() - 0.5f) * kDustSpread;
    const Vec3 x = ObjectYaw(tw->rotation.y).XDirection();
    dust.position = {tw->position.x + x.x * along, tw->position.y, tw->position.z + x.z * along};
    dust.velocity = {0.0f, 0.0f, 0.0f};
    SetSpritePoolFlag(kDustDepth);
    SpawnFactoryPuff(&dust);
    SetSpritePoolFlag(0.0f);
}

// Shaking: the body trembles on the shake phase and dust rises along the
// door's foot; on the 41st pass it starts rising with its endless grind.
void ShakeDoor(Task* task) {
    TaskWork* tw = task->work;
    int32_t& phase = ColourDoorShake(tw);
    phase += kColourDoorShakeStep;
    if (phase > kColourDoorShakeEnd) {
        phase = 0;
        tw->mode = kColourDoorRising;
        PlaySoundEx(kColourDoorRiseSound, tw, 1, 0, -1, tw);
    }
    ColourDoorBodyLift(tw) = kvSin(phase) * 0.5f;
    EmitDoorDust(tw);
}

// Rising: the body first, the panel once the body is 10 up; the box follows
// the panel until it is 40 up, then the door stands open for the visit.
void RaiseDoor(Task* task) {
    TaskWork* tw = task->work;
    float& body = ColourDoorBodyLift(tw);
    float& panel = ColourDoorPanelLift(tw);
    body += kColourDoorRise;
    if (body > kColourDoorPanelStart) panel += kColourDoorRise;
    if (panel <= kColourDoorOpenLift) {
        if (CollisionEntry* e = GetCollisionEntry(tw, 0)) e->centre.y = panel + kDoorBoxCentreY;
        return;
    }
    panel = kColourDoorOpenLift;
    tw->mode = kColourDoorOpen;
    DisableDoorBox(tw);
    MarkSetEntryCleared(task);
    StopDoorSounds(task);
    PlaySoundEx(kColourDoorSound, tw, 1, 0, 120, tw);
}

void SetUpColourDoor(Task* task) {
    TaskWork* tw = task->work;
    ColourDoorModel(tw) = static_cast<uint8_t>(ColourDoorModelIndex(tw->scale.x));
    ColourDoorShake(tw) = 0;
    ColourDoorBodyLift(tw) = ColourDoorPanelLift(tw) = 0.0f;
    tw->rotation.x = tw->rotation.z = 0;
    InstallDoor(task, kDoorBox);
    task->display = DrawColourDoor;
    task->destructor = StopDoorSounds;
    if (IsSetEntryCleared(task)) {
        ColourDoorBodyLift(tw) = ColourDoorPanelLift(tw) = kColourDoorOpenLift;
        DisableDoorBox(tw);
        tw->mode = kColourDoorOpen;
    } else {
        tw->mode = kColourDoorClosed;
    }
}

} // namespace

int ColourDoorModelIndex(float scaleX) {
    const int index = static_cast<int>(scaleX);
    return index >= 0 && index < kColourDoorModels ? index : 0;
}

uint8_t& ColourDoorModel(TaskWork* tw) {
    return tw->spareByteB;
}
int32_t& ColourDoorShake(TaskWork* tw) {
    return tw->workIntA;
}
float& ColourDoorBodyLift(TaskWork* tw) {
    return tw->workFloatB;
}
float& ColourDoorPanelLift(TaskWork* tw) {
    return tw->objectFloat;
}
uint8_t& FakeRynUnit(TaskWork* tw) {
    return tw->spareByteB;
}

void ColourDoorMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kColourDoorSetUp:
        SetUpColourDoor(task);
        break;
    case kColourDoorClosed:
        if (Player0DistanceSq(tw) < kColourDoorNear * kColourDoorNear) {
            tw->mode = kColourDoorShaking;
            PlaySoundEx(kColourDoorSound, tw, 1, 0, 120, tw);
        }
        break;
    case kColourDoorRising:
        RaiseDoor(task);
        break;
    case kColourDoorShaking:
        ShakeDoor(task);
        break;
    default:
        break;
    }
    FinishPass(task);
}

// The sign door shows the chosen unit's colour and never opens.
void SignDoorMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        ColourDoorModel(tw) = static_cast<uint8_t>(ColourDoorModelIndex(static_cast<float>(FakeRynChoice + 1)));
        ColourDoorBodyLift(tw) = ColourDoorPanelLift(tw) = 0.0f;
        tw->rotation.x = tw->rotation.z = 0;
        InstallDoor(task, kDoorBox);
        task->display = DrawColourDoor;
        tw->mode = 1;
    }
    FinishPass(task);
}

// The unit box: its number in the low byte of the record's x rotation. Only
// the chosen unit, touched, sends player 0 on; it goes and may come back.
// (The placement editor's marker box is not drawn: the game has no editor.)
void FakeRynMain(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        FakeRynUnit(tw) = static_cast<uint8_t>(tw->rotation.x & 0xFF);
        tw->rotation.x = tw->rotation.z = 0;
        InstallDoor(task, kUnitBox);
        task->display = nullptr;
        tw->mode = 1;
    } else if (FakeRynUnit(tw) == FakeRynChoice && tw->collision != nullptr &&
               (tw->collision->flags & kCollisionHit) != 0 && PlayerTaskWorks[0] != nullptr) {
        SetPlayerPosition(0, kFakeRynExit.x, kFakeRynExit.y, kFakeRynExit.z);
        SetPlayerYaw(0, PlayerYaw(kFakeRynExitYaw));
        KillObjectAndForget(task);
        return;
    }
    RegisterCollision(tw);
}

void DrawColourDoor(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const ObjectNode* body = ColourDoorModels[ColourDoorModel(tw) % kColourDoorModels];
    if (body == nullptr) return;
    const float lift = ColourDoorBodyLift(tw);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + lift, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    DrawNode(body);
    kvTranslate(nullptr, 0.0f, ColourDoorPanelLift(tw) - lift, kPanelForward);
    DrawNode(body->child);
    kvPopMatrix1();
}

// Stand-ins: a frame of the door's colour, its panel a lighter slab in
// front; 0 grey, then the five units' colours.
void BuildColourDoorModels() {
    using stand_in::Extent;
    static constexpr uint32_t kBody[kColourDoorModels] = {0xFF707070, 0xFFC02020, 0xFF2040C0,
                                                          0xFF20A040, 0xFFC0C020, 0xFFA030C0};
    static constexpr uint32_t kPanel[kColourDoorModels] = {0xFF9A9A9A, 0xFFF05050, 0xFF5070F0,
                                                           0xFF50D070, 0xFFF0F050, 0xFFD060F0};
    for (int i = 0; i < kColourDoorModels; ++i) {
        ObjectNode* body = stand_in::BoxNode(Extent{{0.0f, 30.0f, 0.0f}, {20.0f, 30.0f, 5.0f}}, kBody[i]);
        body->child = stand_in::BoxNode(Extent{{0.0f, 30.0f, -2.0f}, {16.0f, 26.0f, 1.0f}}, kPanel[i]);
        ColourDoorModels[i] = body;
    }
}
