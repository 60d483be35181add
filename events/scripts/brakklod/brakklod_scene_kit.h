#pragma once
// What Brakklod's scenes share: him as player 0, his own list and the
// entries of his library's action table, the opening that reserves the
// scene's sound slots and stops him before the camera is taken, and the
// clean-up's hand back.
#include <cstdint>
#include <initializer_list>
#include <span>

#include "platform/kv/model.h"

class SceneMotionRecord;
struct ActorPathPoint;
struct Task;
struct TexList;
struct TexPackTableEntry;
class EventTaskRef;

// Brakklod as player 0.
Task* BrakklodPlayer();
// His character list; bound with the libraries (BindBrakklodSceneKit).
TexList* BrakklodSceneTexlist();
// His library's action 82, standing and breathing; null without the
// libraries (he keeps his pose).
const Action* BrakklodStandingAction();
void BindBrakklodSceneKit();
// His kit bound, then the scene's pack table filled with `names` in order,
// each with the program's list for it, and closed by the empty entry;
// `packs` holds one more entry than the names.
void BindBrakklodScenePacks(std::span<TexPackTableEntry> packs, std::initializer_list<const char*> names);
// An entry of his library's action table, read at the call; null without
// the libraries.
const Action* BrakklodLibraryAction(int32_t entry);
// He plays his event motion B`n`, or entry `entry` of his library's action
// table, with his list.
void BrakklodPlaysMotion(int32_t n, float speed, uint8_t mode, uint8_t blend);
void BrakklodDoesAction(int32_t entry, float speed, uint8_t mode, uint8_t blend);
// His mouth string cleared, then `letters` started (none: it stays still).
void BrakklodNewFace(const char* letters);
// Graxol's scene motions (30 frames each) on his body, once the scene has
// made him in `slot`; on no body without his table.
void BindGraxolSceneRecords(std::span<SceneMotionRecord> records, int32_t slot);
// Scene motions of `frames` each on the body of the character made in
// `slot` (Ossra's, say); on no body while the slot is empty.
void BindSlotSceneRecords(std::span<SceneMotionRecord> records, int32_t slot, std::span<const uint32_t> frames);

// Lays `points` at equal steps along the line through `fine` (finely
// sampled), the first on its first sample, the last on its last; their
// angle bytes are left 0.
void LayPathEvenly(std::span<const Vec3> fine, std::span<ActorPathPoint> points);

// His position plus `offset`, read at the call (`fallback` plus it while he
// is missing).
Vec3 BesideBrakklod(Vec3 offset, Vec3 fallback);

// Waits for his walk to `to` to end, at most `frames`; a walk still going
// then (its way blocked) is ended and he is put at `to`, so that the scene
// goes on.
void WaitBrakklodsWalk(Vec3 to, int32_t frames);

// Places him at `at`, turned to `heading`.
void PlaceBrakklod(Vec3 at, int32_t heading);
// Turns him where he stands to face `target` (on x and z).
void TurnBrakklodToward(Vec3 target);
// Places a task at `at` with the angles (ax, ay, az) the event calls take.
void PlaceTask(Task* task, Vec3 at, int32_t ax, int32_t ay, int32_t az);
// Both channels of the event camera to `at` and (ax, ay, az) over `frames`
// along `curve` (0 frames: a cut).
void CameraShot(uint8_t curve, int32_t frames, Vec3 at, int32_t ax, int32_t ay, int32_t az);

// The opening of the scenes that reserve their sound slots (none for 0)
// and stop him first: then the event camera on, the controls off and the
// scene running.
void OpenSlotsFirst(int32_t slots);
// The camera and the controls handed back, last of a clean-up.
void HandBackControl();
// An emitter of bits at `at`: `perFrame` a frame of `size`, thrown at
// `speed` over `spread`, from the `bright` colour to the `dim` (ARGB).
void EmitBits(Vec3 at, int32_t perFrame, int32_t size, float speed, float spread, uint32_t bright, uint32_t dim);
// The pieces set at the great gem's altar, as he does it each time he
// brings some back: the ring of `pieces` round him, the green glow and its
// burst, then the chime rising in sound slot 2 as the camera swings round
// over 100 frames; the scene goes on from there.
void SetsThePiecesAtTheAltar(int32_t pieces);

// The clean-up of the scenes he comes to out of the white in: his sound
// slots freed, he stopped and put back where he came to, the white freed,
// the camera and the controls handed back.
void LeaveHimWhereHeCameTo(EventTaskRef& white, Vec3 at, int32_t heading);
