#pragma once
// What Zibex's scenes share: Zibex as player 0, his character list and his
// event records queued on him.
#include <cstdint>

#include "characters/frame/character_frame.h"
#include "core/ids.h"
#include "events/event_api.h"
#include "events/event_tables.h"
#include "events/player_control.h"
#include "core/task.h"
#include "core/work.h"

inline Task* ZibexInScene() { return EV_GetPlayer(0); }
inline TexList* ZibexSceneTexlist() { return CharacterMainTable[Character::Zibex].texlist; }
// His event record `record` (01 first) queued behind what he plays.
inline void ZibexPlaysRecord(int32_t record, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(ZibexInScene(), ZibexEvMotion(record), ZibexSceneTexlist(), speed, mode, blend);
}
// Waits for the task's queued motions to play out, but no longer than
// `frames`: a motion that never ends would hold the scene for ever.
inline void WaitQueueEndWithin(Task* t, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
        const PlayerControlWork* c = t && t->work ? t->work->control : nullptr;
        if (c == nullptr || c->motionQueue == nullptr) return;
        EV_Wait(1);
    }
}
