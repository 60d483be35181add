#pragma once
// The village of the past: people placed by the set file ("O PEOPLE") who
// stand, play idle motions and talk, and the walkers who pace the field's
// path and stop to talk when the player comes close. Both speak a hint of
// the field's message file and cross-fade between the four motions of their
// kind: 0 idle, 1 talk, 2 walk, 3 play once.
#include <cstdint>

#include "events/message_boxes.h"
#include "fields/field_tables.h"
#include "fields/people/pedestrians.h"

struct Task;

namespace PastMotion {
enum : uint32_t { Idle = 0, Talk = 1, Walk = 2, Once = 3, Count = 4 };
}
constexpr int kPastPersonKinds = 3;
constexpr int kPastWalkers = 20;
// The kinds of the act's twenty walkers, in walker order.
extern const uint8_t PastWalkerKinds[kPastWalkers];

// A person's own record, hung in its task's motion slot.
struct PastPersonWork {
    uint32_t motion;    // current
    uint32_t requested; // blended into, then current
    ObjectNode* object;
    TexList* texlist;
    const PeopleMotionSet* kind;
    float fade;     // 0-1 of the way from the current motion to the requested
    float fadeStep; // per frame
    HintRecordB* record;
    bool (*mayTalk)(Task* task); // null: talk always allowed
    Task* root;                  // the walker group; null for a placed person
    uint32_t animate;            // 0: drawn unposed (the player is far)
    float frame;                 // of the current motion
    float distanceSq;            // horizontal, to player 0, this frame
    float rangeSq;               // shown and talked to within it
    int32_t hint;                // of the field's message file
    float lookHeight;
    uint32_t activity; // raised by the interaction point
    uint16_t facing;
    uint8_t busy;      // while its message shows
    uint8_t eventSeen; // an event ran: a placed person checks its text again
    PedestrianNode node; // a walker's place in the group's sorted list
};
PastPersonWork* PastPersonOf(Task* task);

// "O PEOPLE" of the past: a person when its hint has a text, else an empty
// placement.
void PastPeopleMain(Task* task);
// The walker group's walkers along its path, one set (the group's record
// says how many).
void CreatePastWalkers(Task* root);

void PastPersonExec(Task* task);
void DrawPastPerson(Task* task);
void FreePastPerson(Task* task);
// A walker stops for the player and talks only while it stands.
bool PastWalkerMayTalk(Task* task);
