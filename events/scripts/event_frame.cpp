// The scene modules' work holders and their mouth strings.
#include "events/scripts/event_frame.h"

#include <cmath>

#include "core/flow/game_state.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/task_serial.h"
#include "core/work.h"
#include "events/event_calls.h"
#include "events/event_camera.h"
#include "events/event_runtime.h"
#include "events/player_control.h"
#include "platform/kv/texture_manager.h"
#include "player/collision/collision_info.h"

Task* EventTaskRef::get() const {
    // A pool slot can be reused, so a live pointer alone proves nothing: the serial taken at
    // assignment must still match the slot's current one.
    if (!task_ || !IsTaskLive(task_) || TaskSerial(task_) != serial_) return nullptr;
    if (task_->exec == DestroyTask) return nullptr; // deleted: it dies at its next run
    return task_;
}

EventTaskRef& EventTaskRef::operator=(Task* task) {
    task_ = task;
    serial_ = task ? TaskSerial(task) : 0;
    return *this;
}

EventTaskRef::Word EventTaskRef::Into() {
    // Drops a stale pointer first, since the create call frees whatever the word holds. The Word
    // is a temporary whose destructor records the new serial when the full expression ends, so use
    // it only inside the call.
    task_ = get();
    return Word(*this);
}

void FreeTaskRef(EventTaskRef& ref) {
    if (Task* task = ref.get()) FreeTask(task);
    ref = nullptr;
}

const char* FaceFor(const char* japanese, const char* english) {
    if (SpeechLanguage == 0) return japanese;
    if (SpeechLanguage == 1) return english;
    return nullptr;
}

void SetFaceFor(Task* task, const char* japanese, const char* english) {
    if (const char* face = FaceFor(japanese, english)) EV_SetFaceAnim(task, face);
}

TexList* EightPictureEffectList() {
    static TexListEntry pictures[8] = {{"eveffect0", 0, nullptr}, {"eveffect1", 0, nullptr}, {"eveffect2", 0, nullptr},
                                       {"eveffect3", 0, nullptr}, {"eveffect4", 0, nullptr}, {"eveffect5", 0, nullptr},
                                       {"eveffect6", 0, nullptr}, {"eveffect7", 0, nullptr}};
    static TexList list = {pictures, 8};
    return &list;
}

void WaitMoveEndWithin(Task* task, int32_t frames) {
    // The test comes before the wait, so a walk already over costs no frame, and the control work
    // is read afresh after each one.
    for (int32_t i = 0; i < frames; ++i) {
        const PlayerControlWork* c = task && task->work ? task->work->control : nullptr;
        if (c == nullptr || c->autoMoveMode == 0) return;
        EV_Wait(1);
    }
}

void EventShotAt(uint8_t curve, int32_t frames, Vec3 target, Vec3 offset) {
    EV_CameraMoveA(curve, frames, target.x + offset.x, target.y + offset.y, target.z + offset.z);
    // Pitch is the height against the flat distance, negated so a camera above looks down: offset
    // {0, 10, 10} gives flat 10 and a pitch of minus 45 degrees, with heading 0.
    const float flat = std::sqrt(offset.x * offset.x + offset.z * offset.z);
    EV_CameraMoveB(curve, frames, AngleOfAtan2(-offset.y, flat), AngleOfAtan2(offset.x, offset.z), 0);
}

void ClearBothSceneCollisionBits(Task* task) {
    if (task == nullptr || task->work == nullptr || task->work->collision == nullptr) return;
    CollisionInfo* info = task->work->collision;
    if (info->entries == nullptr) return;
    for (uint16_t i = 0; i < info->entryCount; ++i) {
        // Clears only the two scene bits and keeps the rest: 0x35 becomes 0x05.
        info->entries[i].push = static_cast<uint8_t>(info->entries[i].push & ~kSceneCollisionBits);
    }
}
