// The creature's driver in the final story's scenes.
#include "events/scripts/final/murko_driver.h"

#include "bosses/murko/murko.h"
#include "core/task.h"
#include "events/event_trace.h"
#include "platform/kv/model.h"

namespace {

// The body's first material carries the driver's alpha.
void SetBodyAlpha(uint8_t alpha) {
    // With no creature object, no model or a model without materials there is nothing to tint, and
    // the call does nothing.
    auto* model = EventMurkoObject != nullptr ? static_cast<Model*>(EventMurkoObject->model) : nullptr;
    if (model == nullptr || model->materialCount == 0) return;
    ModelMaterial& m = model->materials[0];
    // The top byte of the diffuse colour is the alpha, the lower three are kept: with alpha 0x80,
    // 0xFF336699 becomes 0x80336699.
    m.diffuse = (m.diffuse & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24);
}

} // namespace

void CreateMurkoDriver(EventTaskRef& driver, float x, float y, float z, int32_t yaw) {
    MurkoDriver* w = MakeBlobTask(driver, x, y, z, yaw, MurkoDriverInit);
    // Stopping here means no body is made that lacks a block to keep it.
    if (w == nullptr) return;
    Task* body = CreateEventMurko(yaw);
    w->block->body = body;
    if (body != nullptr && body->work != nullptr) {
        if (MurkoBodyWork* bw = MurkoBodyWorkOf(body)) SetupMurkoBossKind(body->work, bw, kMurkoKindEvent);
        TraceSceneMade(body, SceneMade::Named, nullptr, "creature");
    }
}

void MurkoDriverInit(Task* t) {
    t->exec = MurkoDriverExec;
    t->display = MurkoDriverDisplay;
    t->destructor = FreeWorkBuffer16;
}

void MurkoDriverExec(Task* t) {
    MurkoDriver* w = Ev002BlobOf(t);
    if (w == nullptr || w->block == nullptr) return;
    // The alpha and place are handed on from here only when StepBlob returns true, after it has
    // moved the states on.
    if (StepBlob(*w)) MurkoDriverDisplay(t);
}

void MurkoDriverDisplay(Task* t) {
    const MurkoDriver* w = Ev002BlobOf(t);
    if (w == nullptr || w->block == nullptr) return;
    SetBodyAlpha(w->block->alpha);
    SetEventMurkoPosition(&w->position, &w->scale);
}

void DestroyMurkoDriver(EventTaskRef& driver) {
    Task* t = driver;
    if (t == nullptr) return;
    MurkoDriver* w = Ev002BlobOf(t);
    // The body goes before the driver, because the pointer to it lives in the driver's own block.
    if (w != nullptr && w->block != nullptr && w->block->body != nullptr) {
        // Gone already when the runtime has swept the scene's tasks.
        if (IsTaskLive(w->block->body)) DestroyTask(w->block->body);
        w->block->body = nullptr;
    }
    FreeTaskRef(driver);
}
