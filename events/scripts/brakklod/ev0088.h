#pragma once
// After the second water fight the beaten creature's body slides over to
// Graxol, who shrugs the defeat off, boasts of what the creature will
// become and lets slip that Zibex is gathering the gem's pieces too; he
// walks off laughing, Brakklod runs after him in vain and, alone, resolves
// to find Zibex. The screen fades to black and the level change goes on.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;
struct Task;

constexpr int32_t kEv0088GraxolSlot = 6;
// Where the scene stands Brakklod first, turned to 0x8200.
constexpr Vec3 kEv0088BrakklodAt = {13.00f, 0.0f, 78.70f};
constexpr int32_t kEv0088Heading = 0x8200;

// The body carrier's parameter block, hung on its task's work word B: the
// creature's event body it moves, the step it travels a frame, the frames
// of a travel, the body's opacity, and the carrier's pulse (degrees) and
// travel counter.
struct MurkoBodyCarrierParams {
    Task* body;
    Vec3 velocity;
    int32_t travelFrames;
    uint8_t alpha;
    float phase;
    int32_t counter;
};
static_assert(sizeof(MurkoBodyCarrierParams) == (sizeof(Task*) == 8 ? 40 : 32), "the carrier's block keeps its fields");

// The carrier's state, in its task's mode byte.
enum MurkoBodyCarrierMode : int8_t { kCarrierHover = 0, kCarrierTravel = 1 };

// Where the body travels to, and the frames of its travel.
constexpr Vec3 kEv0088BodyTarget = {6.94f, 0.0f, 42.53f};
constexpr int32_t kEv0088TravelFrames = 120;
constexpr uint8_t kEv0088BodyAlpha = 153;
constexpr float kEv0088CarrierStartScale = 0.8f;

struct Ev0088Work {
    EventTaskRef fade;    // the closing fade to black
    EventTaskRef carrier; // the body carrier
};
extern Ev0088Work Ev0088;

// Makes the carrier and the creature's event body at (x, y, z), the body
// turned to `yaw`, into the carrier word. Without a task or a block the
// word stays empty and the body is not made.
void EV_CreateMurkoBody(float x, float y, float z, int32_t yaw);
// Destroys the body at once and lets the carrier die at its next exec;
// nothing when there is no carrier.
void EV_FreeMurkoBody();
void MurkoBodyCarrierInit(Task* task);
void MurkoBodyCarrierExec(Task* task);
void MurkoBodyCarrierDisplay(Task* task);
// The carrier's block, or null for a task without one.
MurkoBodyCarrierParams* MurkoBodyCarrierOf(Task* task);
// Sends the carrier's body to `to` over `frames` (it takes frames + 1 steps).
void SendMurkoBody(Task* carrier, Vec3 to, int32_t frames);

// Graxol walks off under this recorded stick, on his own port.
extern const PadInputList Ev0088GraxolLeaves;

extern const EventMessageTable<13> Ev0088Lines;
extern const EventHeader Ev0088Header;
void Ev0088Main(int32_t mode);
// Binds the scene's packs; after the libraries are bound.
void BindEv0088();
