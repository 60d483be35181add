#pragma once
// The robot catches up with Ryn in Vellgrove's act 3: she comes down on the
// elevator with the bird beside her, looks about, walks on relieved to have
// shaken the robot off; a shadow spreads over her, the robot lands in
// front of her, she screams, and a flying robot carries her and the bird
// off while she demands to be let down.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;
struct Task;

constexpr int32_t kEv0064RobotSlot = 3;

// The block of a spreading shadow: the scale added a frame while it grows
// and taken a frame while it shrinks, its scale now and its widest.
struct Ev064ShadowWork {
    float grow;
    float shrink;
    float scale;
    float maximum;
};
static_assert(sizeof(Ev064ShadowWork) == 16);
// A shadow's phase, in its task's mode byte.
enum Ev064ShadowPhase : int8_t { kEv064ShadowResting = 0, kEv064ShadowGrowing = 1, kEv064ShadowShrinking = 2 };

struct Ev0064Work {
    EventTaskRef robotActor; // the flying robot that carries her off
    EventTaskRef bird;       // the bird, a joined actor
    EventTaskRef shadow[2];  // the spreading shadows
};
extern Ev0064Work Ev0064;

// A spreading shadow made into shadow word `n` (0 or 1) at (x, y, z): it
// grows from scale 1 to `maximum` over `growFrames`, shrinks back over
// `shrinkFrames` and rests. 0 frames jump the whole way on the first frame.
void Ev064CreateShadow(int n, float x, float y, float z, int32_t growFrames, int32_t shrinkFrames, float maximum);
void Ev064ShadowInit(Task* task);
void Ev064ShadowExec(Task* task);
void Ev064ShadowDisplay(Task* task);
// The shape's block, or null.
const Ev064ShadowWork* Ev064Shadow(const Task* task);
// Where the shape is drawn: the flat 10 by 10 shadow square moved to
// `centre` and scaled by `scale` (5 s wide in x, 10 s deep in z).
struct Ev064ShadowPlacing {
    Vec3 centre;
    Vec3 scale;
};
Ev064ShadowPlacing Ev064ShadowPlace(const Task* task);

extern const EventMessageTable<4> Ev0064Lines;
extern const EventHeader Ev0064Header;
void Ev0064Main(int32_t mode);
// Binds the scene's packs; after the libraries are bound.
void BindEv0064();
