#pragma once
// Joined actors: event actors whose model keeps chosen vertex pairs of
// neighbouring nodes together while a queued motion plays, so the seams of
// the mesh stay closed. Driven with the actor calls like any event actor.
#include <cstdint>

struct Task;
struct JoinRecord;

Task* EV_CreateJoinedActorA();
Task* EV_CreateJoinedActorB();
Task* EV_CreateJoinedActorC();
Task* EV_CreateJoinedActorD();

// The join lists of actors A-D (index 0-3).
const JoinRecord* JoinedActorJoins(int32_t kind);
