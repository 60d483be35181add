#pragma once
// What Ryn's scenes share: placing a character, the camera cut and glide
// by position and angles, a speaker's mouth, and the library's and Ryn's
// own lists.
#include <cstdint>

#include "events/event_camera.h"
#include "platform/kv/math.h"

struct Task;
struct Action;
struct TexList;

namespace ryn_scene {

// Her event records that several scenes play: R41, shaken on Skarnhold's
// deck and coming to herself there (32 frames), and R43, bracing herself
// (32 frames).
constexpr int32_t kRynR41 = 47, kRynR43 = 49;
// R2, a glance back (30 frames), and R3, standing in thought after it (30
// frames): back in Vellgrove and before the bridge in Orlumbra.
constexpr int32_t kRynR2 = 57, kRynR3 = 58;

// The task at `at`, turned to the heading.
void Place(Task* t, Vec3 at, int32_t heading);
// Ryn (player 0) put down where play goes on: at `at`, turned to the
// heading and wanting it, so that her next pass keeps it rather than
// turning her back the way she last walked or ran.
void PlaceRynToStay(Vec3 at, int32_t heading);
// The event camera cut to position `a` and angles (bx, by, bz).
void Cut(Vec3 a, int32_t bx, int32_t by, int32_t bz, uint8_t curve = EventCurve::Linear);
// The event camera moving there over `frames` along `curve`, both channels.
void Glide(int32_t frames, Vec3 a, int32_t bx, int32_t by, int32_t bz, uint8_t curve = EventCurve::Linear);
// The speaker's last mouth ended and `letters` started (none: the mouth stops).
void Face(Task* t, const char* letters);
// The task turned as Ryn stands (her x and z angles), its heading `term`
// past hers.
void TurnAsRyn(Task* t, int32_t term);
// Ryn's heading, from her stored player yaw (0 without her).
int32_t RynHeading();
// Waits for the walker's automatic move to end, or for its queued motions
// to play out, but no longer than `most` frames: a walker kept from its
// point (a wall, a slope it slides down) never ends its move, and a motion
// its body cannot play never leaves the queue. `who` is asked each frame.
void MoveEnds(Task* (*who)(), int32_t most = 300);
void MotionsEnd(Task* (*who)(), int32_t most = 300);
// Entry `entry` of Ryn's action table in the character library (null
// without the library).
const Action* RynLibraryAction(int32_t entry);
// Entry `entry` of Q-702's action table (null without the library).
const Action* Q702LibraryAction(int32_t entry);
// Ryn's own texture list, loaded with her.
TexList* RynTexlist();

} // namespace ryn_scene
