#pragma once
// What Zibex's scenes share: Zibex as player 0, his character list and his
// event records queued on him.
#include <cstdint>

#include "characters/frame/character_frame.h"
#include "core/ids.h"
#include "events/event_api.h"
#include "events/event_tables.h"

inline Task* ZibexInScene() { return EV_GetPlayer(0); }
inline TexList* ZibexSceneTexlist() { return CharacterMainTable[Character::Zibex].texlist; }
// His event record `record` (01 first) queued behind what he plays.
inline void ZibexPlaysRecord(int32_t record, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(ZibexInScene(), ZibexEvMotion(record), ZibexSceneTexlist(), speed, mode, blend);
}
