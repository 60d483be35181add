#pragma once
// What Gub's scenes share: Gub himself, his lists and library actions, the
// scene's own motion records and the models the scenes' props draw with.
#include <cstddef>
#include <cstdint>

#include "platform/kv/model.h"

struct Task;
struct TexList;
struct TexPackTableEntry;

// The props of Gub's scenes that no library holds: the gem the tailed frog
// swallows, its sky-blue twin, the frog Q-702 carries off and the crashed
// aeroplane. Stand-ins fill them at start-up.
struct GubSceneModelSlots {
    ObjectNode* yellowGem = nullptr;
    ObjectNode* heldFrog = nullptr;     // drawn with the "GUB_KAERU" list
    ObjectNode* crashedPlane = nullptr; // drawn with the "VT2CRASH" list
};
extern GubSceneModelSlots GubSceneModels;

// Gub as player 0.
Task* GubPlayer();
// Gub's character list, loaded with him.
TexList* GubTexlist();
// His body's tree and an entry of his library's action table; null without
// the libraries (he keeps his pose).
ObjectNode* GubBody();
const Action* GubLibraryAction(int32_t entry);

// A scene's own motion record: `frames` long on `object`'s tree, its keys
// the kinds named (position and angles, and scale where a scene says so).
class SceneMotionRecord {
  public:
    void Bind(ObjectNode* object, uint32_t frames, bool scaled = false);
    const Action* get() const { return action_.object ? &action_ : nullptr; }
    uint32_t Frames() const { return motion_.frameCount; }

  private:
    Motion motion_{};
    Action action_{};
};

// The motion records of Gub's first scenes (the frog's loss and the chase
// after it), by their letters; bound at start-up (BindGubFrogSceneRecords).
struct GubFrogSceneRecordSet {
    SceneMotionRecord gub[10];       // Gub's motions A-J
    SceneMotionRecord torvy[3];      // Torvy's A-C
    SceneMotionRecord frog[5];       // the plain frog's A-E
    SceneMotionRecord tailedFrog[6]; // the tailed frog's A-F
    SceneMotionRecord gem;           // the yellow gem's turn
};
extern GubFrogSceneRecordSet GubFrogSceneRecords;
// The plain frog's motions of the scenes where Gub finds it again, A-C.
extern SceneMotionRecord GubFrogReturnRecords[3];
// The plain frog's motions of the scenes that take it home, C-G.
extern SceneMotionRecord GubFrogHomeRecords[5];
// The frog in Gub's arms, its one motion.
extern SceneMotionRecord GubHeldFrogRecord;
// Gub's 36th event motion, 30 frames on his body: the event table holds his
// first 35 only, so it is bound here with the scenes' own records.
extern SceneMotionRecord GubEvMotion36;
void BindGubFrogSceneRecords();
// The records of the props the stand-ins make (the gem's turn, the held
// frog's motion) on the models they hold now: bound again once the
// stand-ins are made, after the libraries' binders.
void BindGubPropRecords();
// Record `letter` ('A' ...) of a set, or null for a letter past it.
template <std::size_t N> const Action* RecordOf(const SceneMotionRecord (&set)[N], char letter) {
    const auto k = static_cast<std::size_t>(letter - 'A');
    return k < N ? set[k].get() : nullptr;
}

// A frog made at Gub's place and turned as he is: his rotation (x, a quarter
// turn less y, z), stored as it is given.
void MakeFrogTurnedAsGub(Task** into);
// The pack list of a scene that loads only the plain frog's textures.
void BindFrogPackList(TexPackTableEntry (&packs)[2]);

// A scene's frame start: the event camera on, the controls off, the scene
// running, Gub stopped; then the scene's sound set and its event sound
// slots (none for a set below 0 or no slots).
void StartGubScene(int32_t soundSet, int32_t soundSlots);

// The camera placed at (x, y, z) with angles (ax, ay, az) over `frames`
// (0: a cut) along `curve`, both channels at once.
void GubShot(uint8_t curve, int32_t frames, float x, float y, float z, int32_t ax, int32_t ay, int32_t az);
