#include "events/objects/effects/past_person.h"

#include "core/bind/bound_exports.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_camera.h"
#include "events/objects/actors/actor_draw.h"
#include "events/objects/effects/effect_models.h"
#include "events/objects/effects/effect_records.h"
#include "events/player_control.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/texture_manager.h"

namespace {

constexpr int32_t kPastPersonTaskList = 3;
constexpr float kStandHeight = 1.4f;
constexpr uint32_t kPersonDrawControl = 16;
constexpr int32_t kPersonLightSet = 2;
// The first person kind of the past field's library, and its texture list.
constexpr int kPersonObject = 6;
constexpr int kPersonTexlist = 3;

using effects::DrawingPass;

// The face shows texture n of the people's list: the low half of the first
// material's texture word.
void ShowFace(uint32_t n) {
    for (Model* face : EffectModelSlots.pastPersonFaces) {
        if (face == nullptr || face->materials == nullptr || face->materialCount == 0) continue;
        ModelMaterial& mat = face->materials[0];
        mat.texture = (mat.texture & 0xFFFF0000u) | (n & 0xFFFFu);
    }
}

void PastPersonDisplay(Task* t) {
    TaskWork* tw = t->work;
    const EventEffectModels& m = EffectModelSlots;
    const uint32_t savedControl = kvDrawControl;
    kvSetDrawControl(kPersonDrawControl);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    kvSetNodeDrawCallback(TurnPastPersonHead);
    PushTaskPlacement(tw);
    if (tw->control != nullptr && tw->control->motionQueue != nullptr) {
        PlayControlMotionDefault(tw);
    } else if (m.pastPerson != nullptr) {
        SetTexlist(m.pastTexlist);
        ApplyLightSet(kPersonLightSet);
        DrawObjectCulled(m.pastPerson, 1.0f);
        ApplyLightSet(0);
    }
    kvPopMatrix1();
    kvSetNodeDrawCallback(nullptr);
    ResetMaterial();
    kvSetDrawControl(savedControl);
}

void PastPersonExec(Task* t) {
    TaskWork* tw = t->work;
    if (tw->control != nullptr && tw->control->pathQueue != nullptr) FollowControlPath(tw);
    // Standing 1.4 above the ground, it probes from where it stands.
    ActorGroundStep(tw, kStandHeight, 0.0f);
    ShowFace(tw->objectWord);
    if (DrawingPass()) PastPersonDisplay(t);
}

// The face models are shared by every person: the one that goes puts the
// rest face back.
void PastPersonDestructor(Task*) { ShowFace(kPastPersonRestFace); }

void PastPersonInit(Task* t) {
    t->work->objectWord = kPastPersonRestFace;
    t->exec = PastPersonExec;
    t->display = PastPersonDisplay;
    t->destructor = PastPersonDestructor;
    PastPersonExec(t);
}

} // namespace

Task* EV_CreatePastPerson() {
    Task* t = CreateTask(kTaskWork, kPastPersonTaskList, PastPersonInit);
    if (t == nullptr) return nullptr;
    t->work->objectWord = kPastPersonRestFace;
    AllocPlayerControlWork(t->work);
    return t;
}

void EV_SetPastPersonTexture(Task* task, uint32_t n) {
    if (task != nullptr && task->work != nullptr) task->work->objectWord = n;
}

void TurnPastPersonHead(ObjectNode* node) {
    if (node == nullptr || node != EffectModelSlots.pastPersonHead) return;
    if (PastPersonHeadTurn.y) kvRotateY(nullptr, PastPersonHeadTurn.y);
    if (PastPersonHeadTurn.x) kvRotateX(nullptr, PastPersonHeadTurn.x);
}

// The model set names its nodes by place: the tree's first child is the
// head, and the head's first two children carry the two face models. A tree
// without them is no person's: the set is taken whole or not at all.
void BindPastPersonModels() {
    ObjectNode* person = BoundExport<ObjectNode>(DataModule::Div03, "___DIV03_OBJECTS", kPersonObject);
    ObjectNode* head = person != nullptr ? person->child : nullptr;
    ObjectNode* face = head != nullptr ? head->child : nullptr;
    if (face == nullptr || face->model == nullptr || face->sibling == nullptr || face->sibling->model == nullptr) return;
    EventEffectModels& m = EffectModelSlots;
    m.pastPerson = person;
    m.pastPersonHead = head;
    m.pastPersonFaces[0] = static_cast<Model*>(face->model);
    m.pastPersonFaces[1] = static_cast<Model*>(face->sibling->model);
    m.pastTexlist = BoundExport<TexList>(DataModule::Div03, "___DIV03_TEXLISTS", kPersonTexlist);
}
