#pragma once
// The city's set pieces, started by the field's level routine as each act
// begins rather than placed: the materials by time of day, the texture
// assignments, the sea and the hotel pool, the neon front of Jackorra at
// night (act 1) and the two rows of flashing sign lamps (act 5). Every task
// here belongs to the level and act it started in and goes when either
// changes.
#include <cstdint>

struct ObjectNode;
struct Task;
struct TexList;

// Material n of an object's model takes one of three textures, by the time
// of day.
struct MaterialTexture {
    ObjectNode* object;
    uint8_t material;
    uint16_t textures[3];
};

// Lamps that light up at night: the materials of a tree that show a texture.
struct NightLight {
    ObjectNode* tree;
    uint16_t texture;
};

// A texture cycled through listed materials of a few trees.
struct TextureAssignmentEntry {
    ObjectNode* tree;
    uint8_t materialCount; // up to 3
    uint8_t materials[3];
};
struct TextureAssignment {
    TextureAssignmentEntry* entries;
    uint8_t entryCount;
    uint8_t frameCount;
    uint16_t firstTexture; // shown on frame 0
    uint16_t baseTexture;  // frame f > 0 shows base + f
    uint16_t period;       // frames each picture stays
};
constexpr int kTextureAssignments = 7;
constexpr int kNightLights = 58;
constexpr int kNeonLamps = 10;

// What the set pieces draw and recolour, bound from the field's model
// library at start-up.
struct VellgroveSetPieceData {
    MaterialTexture act1[2];
    MaterialTexture act3[5];
    MaterialTexture act4[1];
    NightLight nightLights[kNightLights];
    TextureAssignmentEntry assignmentEntries[kTextureAssignments][4];
    TextureAssignment assignments[kTextureAssignments];
    // Jackorra's front: the neon sign, the three facade pieces and the lamp
    // board, whose first kNeonLamps children are its lamps.
    ObjectNode* neonSign;
    ObjectNode* facades[3];
    ObjectNode* lampBoard;
    // The two sign lamps of act 5.
    ObjectNode* signLamps[2];
    // The water's texture lists, acts 3 and 4.
    TexList* waterTexlists[2];
};
extern VellgroveSetPieceData VellgroveSetPieces;

void BindVellgroveSetPieces();
// Registers the binder with start-up.
void RegisterVellgroveBinding();

// Sets the act's materials for the field's time of day (0-2; any other
// value leaves them alone); act 3 also switches its night lights.
void ApplyVellgroveTimeOfDay();
// Starts texture assignment `number` (0-6); null for another number.
Task* StartTextureAssignment(int32_t number);
// Lays the sea (slot 0) and the pool (slot 1) of act 3 or 4.
void SetupVellgroveWater();
// Draws water slot 0 or 1: a late-draw callback.
void DrawVellgroveWater(uint32_t slot);
// Queues both water slots for this frame's sorted draw (the background).
void QueueVellgroveWater();
// Act 1: the neon front of Jackorra; null in another act.
Task* StartJackorraNeon();
// Act 5: the flashing sign lamps; null in another act.
Task* StartSignLamps();

// What the tests read of the running pieces.
struct NeonState {
    uint8_t mode;
    uint8_t blink;
    uint16_t counter;
};
struct LampBoardState {
    uint8_t mode;
    uint8_t phase;
    uint16_t counter;
    uint8_t index;
};
const NeonState* NeonStateOf(Task* neon);
const LampBoardState* LampBoardStateOf(Task* board);
// The ten lamps of the board, lit or dark.
extern uint8_t NeonLampLit[kNeonLamps];
// The sign lamps: phase 0 or 1 and the frames counted in the 140 of both.
struct SignLampState {
    uint8_t phase;
    uint16_t counter;
};
const SignLampState* SignLampStateOf(Task* lamps);

// The running pieces of a kind on the set-piece task list, newest first;
// how many were found (at most `max`).
enum class SetPiece : uint8_t { TextureAssignment, JackorraNeon, SignLamps };
int FindSetPieces(SetPiece kind, Task** out, int max);
