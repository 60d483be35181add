#pragma once
// Graxol after the first water fight: a blob of water left of the creature
// wobbles on the square, glides off while Zibex watches and speaks, shrinks
// and fades away; Zibex follows and looks down where it went, and the
// camera climbs to Graxol high over the square, who speaks twice before the
// screen goes black.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;
struct Task;

// The blob's heap block: what the script sets before it switches the
// blob's state. The creator sets only the alpha; the rest starts at 0.
// The final story's creature driver runs the same states over the event
// body of the water creature, which it keeps in the block; Graxol's blob
// draws itself and has none.
struct Ev002BlobBlock {
    Task* body;    // the creature's event body, or null
    Vec3 velocity; // per pass
    int32_t limit; // passes of the state, less one
    float factor;  // the shrinking size
    float factorStep;
    uint8_t alpha; // 0-255
    uint8_t alphaStep;
};

enum class Ev002BlobState : int8_t { Wobble = 0, Glide = 1, Fade = 2, Gone = 3 };

// The blob's own record, in its task's motion block.
struct Ev002BlobWork {
    Ev002BlobState state;
    float phase; // degrees
    int32_t counter;
    int32_t rotationY; // kept, never drawn
    Vec3 position;
    Vec3 scale;
    Ev002BlobBlock* block; // freed by FreeWorkBuffer16
};

// Makes the blob at (x, y, z) into the scene's blob holder. When its task
// or its block cannot be had, the holder stays empty.
void Ev002BlobCreate(float x, float y, float z, int32_t rotationY);
// The blob's task, state 0 at (x, y, z), scale 0.8, alpha 153, on task list
// 5 with `init` as its first exec, held by `holder`; null (the holder
// empty) when its task or its block cannot be had. Graxol's blob and the
// final story's creature driver are both made by it.
Ev002BlobWork* MakeBlobTask(EventTaskRef& holder, float x, float y, float z, int32_t rotationY, void (*init)(Task*));
// One pass of the blob's state: the wobble, glide or fade. False in state 3
// (gone), where nothing is drawn; any other state draws as it stands.
bool StepBlob(Ev002BlobWork& w);
void Ev002BlobInit(Task* t);
void Ev002BlobExec(Task* t);
void Ev002BlobDisplay(Task* t);
// The blob's record, or null for a task without one.
Ev002BlobWork* Ev002BlobOf(Task* t);
// The blob's destructor: frees its block when it has one.
void FreeWorkBuffer16(Task* t);

// Where the blob glides to, and the passes of its glide and its fade.
constexpr Vec3 kEv0002GlideTarget = {217.2f, 0.0f, 387.6f};
constexpr int32_t kEv0002GlideLimit = 100, kEv0002FadeLimit = 50;
constexpr int32_t kEv0002GraxolSlot = 2;
// The turn Zibex is given as he looks down where the blob went.
constexpr int32_t kEv0002LookDownTurn = 0xEB00;

struct Ev0002Work {
    EventTaskRef floor;
    EventTaskRef fade;
    EventTaskRef blob;
};
extern Ev0002Work Ev0002;

extern const EventMessageTable<3> Ev0002Lines;
extern const EventHeader Ev0002Header;
void Ev0002Main(int32_t mode);
// Binds the scene's packs, actions and the blob's model; after the
// libraries are bound.
void BindEv0002();
