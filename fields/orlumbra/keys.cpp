/*
 * Runs the things player 0 can carry about the Orlumbra, the handy keys and the kill switch, and
 * holds their messages in five languages. Both kinds of task share one start: CarriedThingLives
 * checks range and player, then calls a set-up that claims a global slot, so only one key of a
 * kind and one switch are active at once. Each frame the exec compares the held flag with a mark
 * from the frame before to catch a pick-up or a drop. A dropped key is matched against the nearest
 * lock, and a pressed switch against the nearest cage.
 */
#include "fields/orlumbra/keys.h"

#include <algorithm>
#include <string>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "events/message_boxes.h"
#include "fields/orlumbra/orlumbra_models.h"
#include "fields/orlumbra/story_flags.h"
#include "host/trace.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

// Indexed by key kind; an entry holds the live key's task and whether it is placed. The lock slots
// use the same index, so lock i is the one that key kind i fits.
KeySlot OrlumbraKeySlots[kKeyKindCount] = {};
Task* OrlumbraLockSlots[kKeyKindCount] = {};
// The index is also the cage's number for GetCageFlag and SetCageFlag.
Task* OrlumbraCageSlots[2] = {};
Task* OrlumbraKillSwitch = nullptr;

int32_t& KeyIdleFrames(TaskWork* tw) { return tw->workIntA; }
float& KeyActionFrame(TaskWork* tw) { return tw->workFloatB; }
uint8_t& KeyHeldMark(TaskWork* tw) { return tw->objectBytes[0]; }
// Shares its field with KeyActionFrame, and KillSwitchHolding shares one with KeyHeldMark. A task
// is either a key or the switch, so they do not meet, but KeyIdleFrames is used by both.
float& KillSwitchDepth(TaskWork* tw) { return tw->workFloatB; }
uint8_t& KillSwitchPress(TaskWork* tw) { return tw->spareByteB; }
uint8_t& KillSwitchHolding(TaskWork* tw) { return tw->objectBytes[0]; }

// The texts by text language (Korean in EUC-KR, English, French, Spanish and
// German in Latin-1), one page each unless said; 7 opens a page that waits
// for no button.
namespace {

// The list ends with a null pointer, which is what marks its length; a page added to any of these
// lists has to go before it.
const char* const kWrongKeyKorean[] = {
    "\a\xB4\xD9\xB8\xA5 \xBF\xAD\xBC\xE8\xC0\xCE \xB0\xCD \xB0\xB0\xB4\xD9...", nullptr};
const char* const kWrongKeyEnglish[] = {"\aThis must be a different key...", nullptr};
const char* const kWrongKeyFrench[] = {"\aCe doit \xEAtre une autre cl\xE9...", nullptr};
const char* const kWrongKeySpanish[] = {"\aDebe de ser otra llave...", nullptr};
const char* const kWrongKeyGerman[] = {"\aDas muss ein anderer Schl\xFCssel sein...", nullptr};
const char* const kKeyFloatingKorean[] = {
    "\a\xBF\xAD\xBC\xE8\xB0\xA1 \xB6\xB0\xBF\xC0\xB8\xA3\xB0\xED \xC0\xD6\xB4\xD9...", nullptr};
const char* const kKeyFloatingEnglish[] = {"\aThe key is floating...", nullptr};
const char* const kKeyFloatingFrench[] = {"\aLa cl\xE9 flotte...", nullptr};
const char* const kKeyFloatingSpanish[] = {"\aLa llave est\xE1 flotando...", nullptr};
const char* const kKeyFloatingGerman[] = {"\aDer Schl\xFCssel schwebt...", nullptr};
const char* const kSwitchPickUpKorean[] = {
    "\a'\xBF\xF8\xBC\xFE\xC0\xCC \xC6\xC4\xB1\xAB \xBD\xBA\xC0\xA7\xC4\xA1'\xB6\xF3\xB0\xED \xBE\xB2\xBF\xA9 "
    "\xC0\xD6\xB4\xD9",
    "\a'\xB4\xA9\xB8\xA3\xB8\xE9 \xC6\xC4\xB1\xAB.'", nullptr};
const char* const kSwitchPickUpEnglish[] = {"\aIt says 'Monkey Destruction Switch'", "\a'Press to destroy.'",
                                            nullptr};
// The text is split after \xE9 because a hex escape takes in every hex digit that follows, and the
// c of the next word would be read as part of it. The German texts with \xFC before a c are split
// for the same reason.
const char* const kSwitchPickUpFrench[] = {"\aIl est \xE9"
                                           "crit 'Interrupteur de destruction des singes'",
                                           "\a'Appuyer pour d\xE9truire.'", nullptr};
const char* const kSwitchPickUpSpanish[] = {"\aPone 'Interruptor de destrucci\xF3n de monos'",
                                            "\a'Pulsar para destruir.'", nullptr};
const char* const kSwitchPickUpGerman[] = {"\aDa steht 'Affen-Zerst\xF6rungsschalter'",
                                           "\a'Zum Zerst\xF6ren dr\xFC"
                                           "cken.'",
                                           nullptr};
const char* const kSwitchOnKorean[] = {"\a\xBD\xBA\xC0\xA7\xC4\xA1... \xBF\xC2!", nullptr};
const char* const kSwitchOnEnglish[] = {"\aSwitch... ON!", nullptr};
const char* const kSwitchOnFrench[] = {"\aInterrupteur... ON !", nullptr};
const char* const kSwitchOnSpanish[] = {"\aInterruptor... \xA1ON!", nullptr};
const char* const kSwitchOnGerman[] = {"\aSchalter... AN!", nullptr};
const char* const kSwitchNothingKorean[] = {
    "\a\xB9\xF6\xC6\xB0\xC0\xBB \xB4\xAD\xB7\xB6\xC1\xF6\xB8\xB8,\n\xBE\xC6\xB9\xAB \xC0\xCF\xB5\xB5 "
    "\xC0\xCF\xBE\xEE\xB3\xAA\xC1\xF6 \xBE\xCA\xBE\xD2\xB4\xD9.",
    nullptr};
const char* const kSwitchNothingEnglish[] = {"\aThe button was pressed,\nbut nothing happened.", nullptr};
const char* const kSwitchNothingFrench[] = {
    "\aLe bouton a \xE9t\xE9 press\xE9,\nmais rien ne s'est pass\xE9.", nullptr};
const char* const kSwitchNothingSpanish[] = {"\aSe puls\xF3 el bot\xF3n,\npero no pas\xF3 nada.", nullptr};
const char* const kSwitchNothingGerman[] = {"\aDer Knopf wurde gedr\xFC"
                                            "ckt,\naber nichts geschah.",
                                            nullptr};
const char* const kDorArizoKorean[] = {
    "\a\xB5\xB5\xB8\xA3 \xBE\xC6\xB8\xAE\xC1\xB6... \xBF\xAD\xBC\xE8\xC3\xB3\xB7\xB3 "
    "\xBA\xB8\xC0\xCE\xB4\xD9.\n\xBF\xC0\xB8\xA6\xB7\xEB\xBA\xEA\xB6\xF3\xBF\xA1\xBC\xAD \xBE\xB5 \xBC\xF6 "
    "\xC0\xD6\xC0\xBB\xC1\xF6\xB5\xB5 \xB8\xF4\xB6\xF3.",
    nullptr};
const char* const kDorArizoEnglish[] = {
    "\aThe Dor Arizo... It looks like a key.\nMaybe I can use it in the Orlumbra.", nullptr};
const char* const kDorArizoFrench[] = {
    "\aLe Dor Arizo... On dirait une cl\xE9.\nJe pourrai peut-\xEAtre m'en servir dans l'Orlumbra.", nullptr};
const char* const kDorArizoSpanish[] = {
    "\aEl Dor Arizo... Parece una llave.\nQuiz\xE1 pueda usarlo en la Orlumbra.", nullptr};
const char* const kDorArizoGerman[] = {
    "\aDer Dor Arizo... Sieht aus wie ein Schl\xFCssel.\nVielleicht kann ich ihn in der Orlumbra benutzen.",
    nullptr};
const char* const kVeviRorezKorean[] = {
    "\a\xBA\xA3\xBA\xF1 \xB7\xCE\xB7\xB9\xC1\xEE... \xBF\xAD\xBC\xE8\xC3\xB3\xB7\xB3 "
    "\xBA\xB8\xC0\xCE\xB4\xD9.\n\xC0\xCC \xB9\xAB\xB4\xCC\xBF\xA1\xB4\xC2 \xB6\xE6\xC0\xCC \xC0\xD6\xC0\xBB "
    "\xB0\xC5\xBE\xDF.",
    nullptr};
const char* const kVeviRorezEnglish[] = {
    "\aThe Vevi Rorez... It looks like a key.\nThe design must mean something.", nullptr};
const char* const kVeviRorezFrench[] = {
    "\aLe Vevi Rorez... On dirait une cl\xE9.\nCe motif doit vouloir dire quelque chose.", nullptr};
const char* const kVeviRorezSpanish[] = {
    "\aEl Vevi Rorez... Parece una llave.\nEl dibujo debe de significar algo.", nullptr};
const char* const kVeviRorezGerman[] = {
    "\aDer Vevi Rorez... Sieht aus wie ein Schl\xFCssel.\nDas Muster muss etwas bedeuten.", nullptr};
const char* const kGoldStatueKorean[] = {
    "\a\xB1\xDD\xBB\xF6 \xC1\xB6\xB0\xA2\xBB\xF3...\n\xBF\xAD\xBC\xE8\xC3\xB3\xB7\xB3 "
    "\xBA\xB8\xC0\xCE\xB4\xD9.",
    nullptr};
const char* const kGoldStatueEnglish[] = {"\aA gold statue...\nIt looks like a key.", nullptr};
const char* const kGoldStatueFrench[] = {"\aUne statue en or...\nOn dirait une cl\xE9.", nullptr};
const char* const kGoldStatueSpanish[] = {"\aUna estatua de oro...\nParece una llave.", nullptr};
const char* const kGoldStatueGerman[] = {"\aEine goldene Statue...\nSieht aus wie ein Schl\xFCssel.",
                                         nullptr};
const char* const kSilverStatueKorean[] = {
    "\a\xC0\xBA\xBB\xF6 \xC1\xB6\xB0\xA2\xBB\xF3...\n\xBF\xAD\xBC\xE8\xC3\xB3\xB7\xB3 "
    "\xBA\xB8\xC0\xCE\xB4\xD9.",
    nullptr};
const char* const kSilverStatueEnglish[] = {"\aA silver statue...\nIt looks like a key.", nullptr};
const char* const kSilverStatueFrench[] = {"\aUne statue en argent...\nOn dirait une cl\xE9.", nullptr};
const char* const kSilverStatueSpanish[] = {"\aUna estatua de plata...\nParece una llave.", nullptr};
const char* const kSilverStatueGerman[] = {"\aEine silberne Statue...\nSieht aus wie ein Schl\xFCssel.",
                                           nullptr};

} // namespace

// The order in every set is Korean, English, French, Spanish, German, and has to match the values
// of TextLanguage, which is used as the index.
const LanguagePages kWrongKeyPages = {
    {kWrongKeyKorean, kWrongKeyEnglish, kWrongKeyFrench, kWrongKeySpanish, kWrongKeyGerman}};
const LanguagePages kKeyFloatingPages = {
    {kKeyFloatingKorean, kKeyFloatingEnglish, kKeyFloatingFrench, kKeyFloatingSpanish, kKeyFloatingGerman}};
const LanguagePages kSwitchPickUpPages = {{kSwitchPickUpKorean, kSwitchPickUpEnglish, kSwitchPickUpFrench,
                                           kSwitchPickUpSpanish, kSwitchPickUpGerman}}; // two pages
const LanguagePages kSwitchOnPages = {
    {kSwitchOnKorean, kSwitchOnEnglish, kSwitchOnFrench, kSwitchOnSpanish, kSwitchOnGerman}};
const LanguagePages kSwitchNothingPages = {{kSwitchNothingKorean, kSwitchNothingEnglish, kSwitchNothingFrench,
                                            kSwitchNothingSpanish, kSwitchNothingGerman}};

// The remainder brings a language number at or above the count back into the table instead of
// reading past its end.
const char* const* InTextLanguage(const LanguagePages& pages) {
    return pages.language[TextLanguage % kTextLanguageCount];
}

namespace {

// A key kind: the object it is drawn as, or its action (-1: none), the carry
// kind player 0 takes while he holds it, and its pick-up pages by language.
struct KeyKind {
    int object;
    // When there is an action and it is loaded, it is drawn; the object is then only the fallback.
    int action;
    uint8_t carryKind;
    LanguagePages pickUpPages;
};
// The position in this table is the key kind: 0 the Dor Arizo, 1 the Vevi Rorez, 2 the gold
// statue, 3 the silver one. The slots and the carried flags use the same order, so rows cannot be
// moved on their own.
const KeyKind kKeyKinds[kKeyKindCount] = {
    {88, 29, 1, {{kDorArizoKorean, kDorArizoEnglish, kDorArizoFrench, kDorArizoSpanish, kDorArizoGerman}}},
    {76,
     28,
     2,
     {{kVeviRorezKorean, kVeviRorezEnglish, kVeviRorezFrench, kVeviRorezSpanish, kVeviRorezGerman}}},
    {96,
     -1,
     7,
     {{kGoldStatueKorean, kGoldStatueEnglish, kGoldStatueFrench, kGoldStatueSpanish, kGoldStatueGerman}}},
    {97,
     -1,
     8,
     {{kSilverStatueKorean, kSilverStatueEnglish, kSilverStatueFrench, kSilverStatueSpanish,
       kSilverStatueGerman}}},
};
// While a stone is carried its flag says so (the Dor Arizo's, the Vevi Rorez's).
constexpr int32_t kCarriedFlags[2] = {49, 48};

// Squared distances: a key reaches 520 from its range test and the switch 500.
constexpr float kKeyRangeSq = 270400.0f, kSwitchRangeSq = 250000.0f;
// Also squared: a lock counts within 40 of a dropped key, a cage within 60 of the switch.
constexpr float kLockReachSq = 1600.0f, kCageReachSq = 3600.0f;
constexpr int32_t kPickUpPageFrames = 180;
constexpr int kSwitchBoxModel = 10, kSwitchButtonModel = 11;
constexpr uint8_t kCarryKindSwitch = 9;
constexpr uint8_t kObjectCollisionKind = 4, kPlayerCollisionKind = 0;

constexpr CollisionEntry kKeyRows[2] = {
    {0, kShapeUprightCylinder, 0x70, 0x00, 0x2400, {0, 4, 0}, 3.6f, 6.0f, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0x00, 0x2000, {0, 2, 0}, 0.1f, 2.5f, 0, 0, {0, 0, 0}},
};
constexpr CollisionEntry kSwitchRows[2] = {
    {0, kShapeUprightCylinder, 0x70, 0x00, 0x2400, {0, 4, 0}, 5.0f, 6.0f, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0x00, 0x2000, {0, 4, 0}, 3.0f, 5.0f, 0, 0, {0, 0, 0}},
};

bool Held(const TaskWork* tw) { return (tw->flags & kObjectHeld) != 0; }

// Without player 0 (his task ended) what he may carry stops too; the run
// loop needs a function, so it becomes the empty one.
bool Player0Frozen() { return PlayerTasks[0] == nullptr || PlayerTasks[0]->exec == nullptr; }

// What every carried thing does first: unless held it goes beyond its range;
// it stops with player 0; it sets itself up once. True while it is active.
bool CarriedThingLives(Task* task, float rangeSq, void (*setUp)(Task*)) {
    TaskWork* tw = task->work;
    // The held test comes first, so a thing in the player's hands is not removed however far it is
    // taken. After a removal the caller has to return without touching the task.
    if (!Held(tw) && KillIfOutOfRangeSq(task, rangeSq)) return false;
    if (Player0Frozen()) {
        // Nothing here sets the exec back, so the thing stays stopped for the rest of its life.
        task->exec = static_cast<void (*)(Task*)>(NullFunction);
        return false;
    }
    // Mode 0 means not yet set up. Both set-ups write 2 at the start and 1 only on success, so a
    // refused thing is not tried again; it idles in mode 2 and is still removed when it gets out
    // of range.
    if (tw->mode == 0) setUp(task);
    return tw->mode == 1;
}

// The hit flag alone is not enough, since other objects hit it too; the last thing touched has to
// be of the player's kind.
bool TouchedByPlayer(const TaskWork* tw) {
    const CollisionInfo* info = tw->collision;
    return (tw->flags & kWorkHit) != 0 && info != nullptr && info->lastOther != nullptr &&
           info->lastOther->kind == kPlayerCollisionKind;
}

float DistanceSq(const TaskWork* a, const TaskWork* b) {
    const float dx = a->position.x - b->position.x, dy = a->position.y - b->position.y, dz = a->position.z - b->position.z;
    return dx * dx + dy * dy + dz * dz;
}

// The nearest of the slots' tasks within reach; -1 when none is.
template <size_t N>
int NearestSlot(Task* const (&slots)[N], const TaskWork* from, float reachSq) {
    int nearest = -1;
    // Starting from the reach lets one comparison test both the limit and the best so far. With a
    // reach of 1600 and distances of 900 and 400 the second slot wins. A distance equal to the
    // reach still counts, and of two equal ones the later slot is taken.
    float best = reachSq;
    for (size_t i = 0; i < N; ++i) {
        if (slots[i] == nullptr || slots[i]->work == nullptr) continue;
        const float d = DistanceSq(slots[i]->work, from);
        if (d <= best) {
            best = d;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

// Changes the current matrix without saving it, so the caller has to push before and pop after.
void AtTask(const TaskWork* tw) {
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
}

// ---- the handy key ----

void DrawHandyKey(Task* task) {
    TaskWork* tw = task->work;
    const KeyKind& kind = kKeyKinds[KeyKindOf(tw)];
    SetTexlist(Orlumbra.texlists[kOlObjectTexlist]);
    kvPushMatrix(nullptr);
    AtTask(tw);
    if (kind.action >= 0 && Orlumbra.actions[kind.action] != nullptr) {
        DrawActionSortedMesh(Orlumbra.actions[kind.action], KeyActionFrame(tw), 0);
    } else if (Orlumbra.objects[kind.object] != nullptr) {
        DrawObjectCulledMesh(Orlumbra.objects[kind.object], 0, 1.0f);
    }
    kvPopMatrix1();
}

// Clears the slot only if it still names this task. After ClearOrlumbraKeySlots the slot may
// belong to a newer key, which must keep it.
void HandyKeyEnd(Task* task) {
    KeySlot& slot = OrlumbraKeySlots[KeyKindOf(task->work)];
    if (slot.key == task) slot = {};
}

void SetCarriedFlag(int32_t kind, bool carried) {
    // Only the first two kinds have a carried flag; the test also keeps the index inside the table
    // of two.
    if (kind >= 2) return;
    if (carried) SetEventFlag(kCarriedFlags[kind]);
    else ClearEventFlag(kCarriedFlags[kind]);
}

// Reads its orders from the scale: x is the kind, and y of 10 or more says that a lock is putting
// a seated key back.
void SetUpHandyKey(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = 2;
    const int32_t kind = KeyKindOf(tw);
    KeyIdleFrames(tw) = 0;
    KeyHeldMark(tw) = 0;
    // A second key of a kind, or one of a kind the current character has no flag for, stays in
    // mode 2: not drawn, without collision and with no claim on the slot.
    if (OrlumbraKeySlots[kind].key != nullptr || !HasKeyOfKind(kind)) return;
    // A seated key shows only where a lock puts it back.
    if (GetKeyItemFlag(kind) != 0 && tw->scale.y < 10.0f) return;
    tw->mode = 1;
    InitCollision(task, kKeyRows, 2, kObjectCollisionKind);
    if (tw->collision != nullptr) tw->collision->radius = 50.0f;
    SetCollisionPreset(tw, task->motionWork, 4);
    KeyActionFrame(tw) = 0.0f;
    task->destructor = HandyKeyEnd;
    // A key whose item flag is already set starts out as placed, so HandyKeyExec shows it without
    // letting it fall.
    OrlumbraKeySlots[kind] = {task, static_cast<uint8_t>(GetKeyItemFlag(kind))};
    task->display = DrawHandyKey;
}

// Only the nearest lock is looked at. Key 1 dropped 30 from lock 1 (900) and 20 from lock 0 (400)
// gets the wrong-key message, although its own lock is in reach too. With no lock in reach it is
// simply put down.
void DroppedKey(TaskWork* tw, int32_t kind) {
    const int lock = NearestSlot(OrlumbraLockSlots, tw, kLockReachSq);
    if (lock >= 0 && lock != kind) {
        ShowMessagePagesFixed(InTextLanguage(kWrongKeyPages));
    } else if (lock == kind) {
        ShowMessagePagesFixed(InTextLanguage(kKeyFloatingPages));
        // From the next frame on HandyKeyExec returns before moving the key, so it hangs where it
        // was let go, as the message says.
        OrlumbraKeySlots[kind].placed = 1;
        host::trace::event("field", "key " + std::to_string(kind) + " dropped at its lock");
    }
    // This part runs whatever the lock said: the key is out of the player's hands, so the mark,
    // the carried flag and the carry kind must all be cleared together.
    KeyIdleFrames(tw) = 0;
    KeyHeldMark(tw) = 0;
    SetCarriedFlag(kind, false);
    SetPlayerCarryKind(0, 0);
}

void HandyKeyExec(Task* task) {
    TaskWork* tw = task->work;
    if (!CarriedThingLives(task, kKeyRangeSq, SetUpHandyKey)) return;
    // Held still while a scene plays, and still seen.
    DrawHandyKey(task);
    if (IsEventRunning()) return;
    const int32_t kind = KeyKindOf(tw);
    if (kKeyKinds[kind].action >= 0) {
        const float last = static_cast<float>(OrlumbraActionFrames(Orlumbra.actions[kKeyKinds[kind].action])) - 1.0f;
        float& frame = KeyActionFrame(tw);
        frame += 0.2f;
        // Takes off the length instead of going to 0, which keeps the fraction: with a last frame
        // of 19, 19.1 becomes 0.1 and the motion stays even. An action of one frame or none is not
        // wrapped.
        if (last > 0.0f && frame >= last) frame -= last;
    }
    // A placed key is still drawn and animated, but gets no gravity, no pick-up handling and no
    // idle count.
    if (OrlumbraKeySlots[kind].placed != 0) return;
    // Set again before every move, as MoveObjectWithGravity is the step it is meant for.
    tw->flags |= kObjectFloorWallMode;
    MoveObjectWithGravity(task);
    if (Held(tw)) {
        // The mark is 0 until the first held frame, so the message, flag and carry kind are dealt
        // with once per pick-up and not on every frame it is held.
        if (KeyHeldMark(tw) == 0) {
            ShowMessagePagesTimed(KeyPickUpPages(kind), kPickUpPageFrames);
            SetCarriedFlag(kind, true);
            SetPlayerCarryKind(0, kKeyKinds[kind].carryKind);
            KeyHeldMark(tw) = 1;
            host::trace::event("field", "key " + std::to_string(kind) + " carried");
        }
    } else if (KeyHeldMark(tw) == 1) {
        DroppedKey(tw, kind);
    } else if (++KeyIdleFrames(tw) >= kKeyIdleLimit) {
        // The key ends itself by changing its exec, so it is destroyed when it next runs and not
        // in the middle of this call. The count covers only frames lying free, as a drop sets it
        // back to 0.
        task->exec = DestroyTask;
    }
}

// ---- the kill switch ----

void DrawKillSwitch(Task* task) {
    TaskWork* tw = task->work;
    Model* box = Orlumbra.models[kSwitchBoxModel];
    Model* button = Orlumbra.models[kSwitchButtonModel];
    DrawBaseAndButton(tw, box, button, KillSwitchDepth(tw));
}

// As with the keys, only the switch that owns the global gives it up.
void KillSwitchEnd(Task* task) {
    if (OrlumbraKillSwitch == task) OrlumbraKillSwitch = nullptr;
}

void SetUpKillSwitch(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = 2;
    // A second switch stays in mode 2, with no display, collision or destructor, until it goes out
    // of range.
    if (OrlumbraKillSwitch != nullptr) return;
    OrlumbraKillSwitch = task;
    task->display = DrawKillSwitch;
    task->destructor = KillSwitchEnd;
    InitCollision(task, kSwitchRows, 2, kObjectCollisionKind);
    if (tw->collision != nullptr) tw->collision->radius = 50.0f;
    SetCollisionPreset(tw, task->motionWork, 4);
    KillSwitchDepth(tw) = 0.0f;
    KillSwitchPress(tw) = kPressUp;
    KillSwitchHolding(tw) = kHoldingNone;
    KeyIdleFrames(tw) = 0;
    tw->mode = 1;
}

// The button is all the way down: the nearest cage within reach bursts,
// unless it already has.
void SwitchPressed(const TaskWork* tw) {
    const int cage = NearestSlot(OrlumbraCageSlots, tw, kCageReachSq);
    // A cage that has already burst gives the same message as no cage in reach. A burst one that
    // is nearest also hides another a little further off, since only the nearest is asked for.
    if (cage >= 0 && GetCageFlag(cage) == 0) {
        ShowMessagePagesFixed(InTextLanguage(kSwitchOnPages));
        SetCageFlag(cage, 1);
    } else {
        ShowMessagePagesFixed(InTextLanguage(kSwitchNothingPages));
    }
}

// Keeps two states: how the switch is held (not at all, touched or carried) and what the button
// does (up, sinking, down or rising). Changes in the first start movements in the second, which
// then run on by themselves at 0.1 a frame.
void KillSwitchExec(Task* task) {
    TaskWork* tw = task->work;
    if (!CarriedThingLives(task, kSwitchRangeSq, SetUpKillSwitch)) return;
    uint8_t& holding = KillSwitchHolding(tw);
    uint8_t& press = KillSwitchPress(tw);
    if (Held(tw)) {
        if (holding != kHoldingCarried) {
            ShowMessagePagesFixed(InTextLanguage(kSwitchPickUpPages));
            // Picking the switch up lets the button rise, which makes it ready for another press;
            // stepping off it does not.
            press = kPressRising;
            holding = kHoldingCarried;
            SetPlayerCarryKind(0, kCarryKindSwitch);
        }
    } else {
        if (holding == kHoldingCarried) SetPlayerCarryKind(0, 0);
        if (TouchedByPlayer(tw)) {
            // Only the first frame of a touch starts the press, so standing on the switch sets it
            // off once.
            if (holding != kHoldingTouched) {
                press = kPressSinking;
                holding = kHoldingTouched;
            }
        } else if (holding != kHoldingNone) {
            holding = kHoldingNone;
            // The idle count starts afresh when the switch is let go or the player steps off it,
            // and runs on only while it lies untouched.
            KeyIdleFrames(tw) = 0;
        } else if (++KeyIdleFrames(tw) >= kKeyIdleLimit) {
            FreeTask(task);
            // The task is gone after FreeTask, and holding and press refer into its work, so
            // nothing below may run.
            return;
        }
    }
    float& depth = KillSwitchDepth(tw);
    if (press == kPressSinking) {
        depth -= 0.1f;
        // From 0 the button takes about ten frames to get down. The press takes effect here at the
        // bottom, not at the first touch.
        if (depth < -1.0f) {
            depth = -1.0f;
            SwitchPressed(tw);
            press = kPressDown;
        }
    } else if (press == kPressRising) {
        depth += 0.1f;
        if (depth > 0.0f) {
            depth = 0.0f;
            press = kPressUp;
        }
    }
    // The step registers the collision of a switch lying free.
    MoveObjectWithGravity(task);
    DrawKillSwitch(task);
}

// The handover at the field's start: a few frames for the player to stand.
constexpr int32_t kHandoverFrames = 5;

// Counts in its own work: the first four calls do nothing and the fifth hands over the key. It
// makes one attempt and frees itself whether or not that worked.
void KeyHandoverExec(Task* task) {
    if (++task->work->workIntA < kHandoverFrames) return;
    Task* key = CreateTask(kTaskWork | kTaskMotionWork, 3, HandyKeyMain);
    if (key != nullptr && PlayerTaskWorks[0] != nullptr) {
        key->work->position = PlayerTaskWorks[0]->position;
        // A scale x of 0 means kind 0, the Dor Arizo. It has to be written before the key's first
        // run, when the set-up reads it.
        key->work->scale.x = 0.0f;
        RequestPlayerGrab(0, key);
    }
    FreeTask(task);
}

} // namespace

// The range is tested first, so KeyItemFlagNumber is not asked about a kind that does not exist.
bool HasKeyOfKind(int32_t kind) {
    // The flag tables say which characters have a key of a kind; the flag
    // of a kind a character has is a real flag number.
    return kind >= 0 && kind < kKeyKindCount && KeyItemFlagNumber(kind) >= 0;
}

// Cuts the fraction off and clamps, so 1.9 is kind 1 and -5 is kind 0. The result is always a
// valid index, and callers use it on the tables without a test.
int32_t KeyKindOf(const TaskWork* tw) {
    return std::clamp(static_cast<int32_t>(tw->scale.x), 0, kKeyKindCount - 1);
}

const char* const* KeyPickUpPages(int32_t kind) {
    return InTextLanguage(kKeyKinds[std::clamp(kind, 0, kKeyKindCount - 1)].pickUpPages);
}

// Forgets the tasks without ending them; the lock and cage slots are left alone.
void ClearOrlumbraKeySlots() {
    for (KeySlot& slot : OrlumbraKeySlots) slot = {};
    OrlumbraKillSwitch = nullptr;
}

// The key is not made here but by a short-lived task that waits first. If that task cannot be
// made, nothing is handed over.
void GiveCarriedKeyBack() {
    if (Task* t = CreateTask(kTaskWork, 3, KeyHandoverExec)) t->work->workIntA = 0;
}

// Puts the exec in place and runs it at once, so set-up and first drawing happen in the task's
// first call. The kind therefore has to be in the scale before this is called.
void HandyKeyMain(Task* task) {
    task->exec = HandyKeyExec;
    HandyKeyExec(task);
}

void KillSwitchMain(Task* task) {
    task->exec = KillSwitchExec;
    KillSwitchExec(task);
}
