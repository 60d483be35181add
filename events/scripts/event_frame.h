#pragma once
// The frame every scene module is written in. A module is one file with its
// main (mode 0 load, 1 the scene, 2 the clean-up), its header and its data;
// event_table.cpp installs the headers from one list. A module keeps what
// must live from its scene to its clean-up in one work struct of its own,
// a named holder per task, zeroed entering mode 1 and freed in mode 2 by
// FreeTaskRef only. Its lines sit in an EventMessageTable, one row of N
// lines per language slot, and a speaker's mouth string is picked by the
// voice language at the call (FaceFor).
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>

#include "core/message/fonts.h"
#include "events/event_calls.h"
#include "platform/kv/math.h"

struct Task;
struct TexList;

// A task the scene made and must free again. It reads null once its task
// has ended or has been marked for deletion, so a clean-up that runs long
// after a task died never frees the newer task that took its pool slot.
class EventTaskRef {
public:
    EventTaskRef() = default;
    EventTaskRef(const EventTaskRef&) = delete;
    EventTaskRef& operator=(const EventTaskRef&) = delete;

    // The task, or null once it has ended, been deleted or never existed.
    Task* get() const;
    operator Task*() const { return get(); } // NOLINT: scripts pass holders where calls take a task

    // Holds a task a create call returned (null holds nothing).
    EventTaskRef& operator=(Task* task);

    // For the create calls that free the task a word holds and store the
    // new one through its address (EV_CreateEffect, EV_CreateObjectFunc):
    // the word handed out holds only a task still alive, and the holder
    // takes the new task's serial when the call has returned.
    class Word {
    public:
        explicit Word(EventTaskRef& ref) : ref_(ref) {}
        Word(const Word&) = delete;
        Word& operator=(const Word&) = delete;
        ~Word() { ref_ = ref_.task_; }
        operator Task**() { return &ref_.task_; } // NOLINT: passed straight to the create calls

    private:
        EventTaskRef& ref_;
    };
    Word Into();

private:
    friend void FreeTaskRef(EventTaskRef& ref);
    Task* task_ = nullptr;
    uint32_t serial_ = 0;
};

// Frees the held task, if it is still alive, and empties the holder.
void FreeTaskRef(EventTaskRef& ref);

// Entering mode 1 a module zeroes its work before anything else.
template <class Work>
void ClearEventWork(Work& work) {
    work.~Work();
    new (&work) Work{};
}

// The first byte of a scene's line: centre the block of lines as a whole.
constexpr char kCentredBlock = 0x07;

// A scene's lines: N per language slot (TextLanguage 0-4), in the same order
// in every slot.
template <std::size_t N>
struct EventMessageTable {
    std::array<std::array<const char*, N>, kTextLanguageCount> slots;

    static constexpr std::size_t kLines = N;

    // Line k in the language TextLanguage names at the call; null (nothing
    // shows, the window keeps its line) for an index past N or an unknown
    // language.
    const char* Line(std::size_t k) const {
        if (k >= N || TextLanguage >= kTextLanguageCount) return nullptr;
        return slots[TextLanguage][k];
    }

    // Every line of every slot is there and starts with the centring byte.
    constexpr bool AllCentred() const {
        for (const auto& slot : slots) {
            for (const char* line : slot) {
                if (!line || line[0] != kCentredBlock) return false;
            }
        }
        return true;
    }
};

// The same English lines in all five slots.
template <std::size_t N>
constexpr EventMessageTable<N> EnglishInEverySlot(const std::array<const char*, N>& lines) {
    return {{lines, lines, lines, lines, lines}};
}

// The speaker's mouth string for the voices playing: the Japanese one for
// voice language 0, the English one for 1, none for any other.
const char* FaceFor(const char* japanese, const char* english);
// Starts the mouth string FaceFor picks on the task; with none the face
// stays as it is.
void SetFaceFor(Task* task, const char* japanese, const char* english);

// The two collision attribute bits EV_SetCollisionEntryBits gives a task's
// entries (EV_ClearCollisionEntryBit takes back only 0x10), and the clean-up
// that takes back both, so a scene leaves the character's entries as it
// found them.
constexpr uint8_t kSceneCollisionBits = 0x30;
void ClearBothSceneCollisionBits(Task* task);

// One step of a recorded pad input: the buttons, the stick's angle (its
// high byte is what the step keeps) and its strength out of 255.
constexpr PadInputRecord PadStep(uint8_t buttons, uint16_t direction, uint8_t strength) {
    return {buttons, static_cast<int8_t>(direction >> 8), strength};
}

// The program's eight-picture effect list the scenes' sprites play through
// (a shot's flash, the glow under a landing plane). It loads from its own
// textures' names: a scene that shows it names it in its pack table with no
// pack name.
TexList* EightPictureEffectList();

// Waits for the task's walk under the scene to end, but no longer than
// `frames`: a walker kept from its point (a wall, a slope it slides down)
// never ends its walk, and the scene would wait for ever.
void WaitMoveEndWithin(Task* task, int32_t frames);

// The event camera `offset` from `target` over `frames` along `curve`
// (0 frames: a cut), turned to look at it.
void EventShotAt(uint8_t curve, int32_t frames, Vec3 target, Vec3 offset);
