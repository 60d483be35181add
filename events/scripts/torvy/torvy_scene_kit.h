#pragma once
// What Torvy's scenes share: the two bodies' event motions, the library
// actions they play and a camera shot set by position and angles.
#include <cstdint>
#include <span>

#include "events/event_tables.h" // the bodies' event motion records by their names
#include "platform/kv/math.h"

struct Task;
struct Action;
struct ActorPathPoint;
struct TexList;
struct TexPackTableEntry;

// Entries of the character libraries' action tables.
const Action* TorvyLibraryAction(int32_t entry);
const Action* ZibexLibraryAction(int32_t entry);
// The lists of the "FENNO" pack (loaded with Torvy as the player) and the
// "ZIBEX" pack (loaded by the scenes that make Zibex).
TexList* TorvyTexlist();
TexList* ZibexTexlist();

// A camera placed at (x, y, z) with angles (ax, ay, az) over `frames`
// (0: a cut) along `curve`, both channels at once.
void EventShot(uint8_t curve, int32_t frames, float x, float y, float z, int32_t ax, int32_t ay, int32_t az);

// A scene's frame start as most of Torvy's open: the scene's sound set and
// its event sound slots, the event camera on, the controls off, the scene
// running and Torvy stopped.
void StartTorvyScene(int32_t soundSet, int32_t soundSlots);

// Fills a scene's pack list from the list bound for its event at start-up
// (its packs and those of the water creature's forms), as many as fit
// before the ending entry; the ending entry alone when none is bound.
void CopyBoundEventPacks(std::span<TexPackTableEntry> packs, uint16_t event);

// Queues an action on Torvy (player 0) or on a Zibex the scene made, with
// their packs' lists.
void TorvyPlays(const Action* action, float speed, uint8_t mode, uint8_t blend);
void ZibexPlays(Task* zibex, const Action* action, float speed, uint8_t mode, uint8_t blend);
// A new mouth string for the speaker, the one before cleared.
void NewFace(Task* speaker, const char* letters);

// The push bytes of a character's collision entries as a scene found them,
// so its clean-up can give them back whatever bits the scene set or took.
struct SavedCollisionBytes {
    static constexpr uint16_t kMost = 16;
    uint8_t push[kMost] = {};
    uint16_t count = 0;
    bool held = false;
};
void SaveCollisionBytes(Task* task, SavedCollisionBytes& saved);
// Puts back what was saved, once; nothing when nothing was.
void RestoreCollisionBytes(Task* task, SavedCollisionBytes& saved);

// A capture beam's widths (x and z), length and widening and narrowing
// steps, set in five calls as the scenes set them up, the last naming none.
void SetUpCaptureBeam(Task* beam, float width, float length, float widenStep, float narrowStep);

// A straight way of as many points as `points` holds from `from` to `to`,
// its height climbing by `rise` (the share of the climb made at t, 0 to 1),
// the nose of what follows it, an object's +z, along the way.
void LayWay(std::span<ActorPathPoint> points, Vec3 from, Vec3 to, float (*rise)(float t));
