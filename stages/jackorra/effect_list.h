#pragma once
// The hall's effect lists (flying coins, shower drops): game-heap records
// linked both ways from a list head, newest first.
#include <cstdint>

#include "core/heap.h"

template <class Record>
void PushEffect(Record*& head, Record* record) {
    record->previous = nullptr;
    record->next = head;
    if (head != nullptr) head->previous = record;
    head = record;
}

template <class Record>
void FreeEffect(Record*& head, Record* record) {
    if (record->previous != nullptr) record->previous->next = record->next;
    else head = record->next;
    if (record->next != nullptr) record->next->previous = record->previous;
    FreeMemory(record);
}

template <class Record>
int32_t CountEffects(const Record* head) {
    int32_t n = 0;
    for (; head != nullptr; head = head->next) ++n;
    return n;
}
