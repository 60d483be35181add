#pragma once
// The work blocks a task can carry. TaskWork is the layout that players,
// placed objects, enemies and the shared code agree on; the others are laid
// out by their users. Blocks come zeroed from the game heap.
//
// Words that some users fill with an address get a pointer-sized member
// beside the 32-bit word, so the blocks are larger than 64/56/16 bytes on a
// 64-bit build and nothing may depend on their byte size.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "platform/kv/math.h"

struct CollisionInfo;
struct PlayerControlWork;

struct TaskWork {
    int8_t mode;                 // 0 = first pass (set-up)
    uint8_t subMode;             // players: the pending action request code
    uint8_t spareByteA;          // players: the player kind; objects: their class
    uint8_t spareByteB;
    uint16_t flags;              // low byte bits 2-5: this pass's collision hits
    union {                      // a spare half-word, unsigned, signed or as two bytes
        uint16_t spareWord;
        int16_t spareHalf;
        uint8_t spareBytes[2];
        int8_t spareSignedBytes[2];
    };
    // The three work words below are each one 32-bit word that a routine
    // reads as it laid it out: whole, as two halves, as four bytes, or as
    // an address (a pointer-sized member, so a 64-bit address fits).
    union {                      // players: byte 0 slot, byte 1 character
        uint32_t objectWord;
        int32_t objectInt;
        float objectFloat;
        void* objectPtr;
        uint16_t objectHalves[2];
        int16_t objectSignedHalves[2];
        uint8_t objectBytes[4];
        int8_t objectSignedBytes[4];
    };
    union {                      // work word A
        uint32_t workWordA;
        int32_t workIntA;
        float workFloatA;
        void* workPtrA;
        uint16_t workHalvesA[2];
        int16_t workSignedHalvesA[2];
        uint8_t workBytesA[4];
        int8_t workSignedBytesA[4];
    };
    union {                      // work word B; players: the request parameter
        uint32_t workWordB;
        int32_t workIntB;
        float workFloatB;
        void* workPtrB;
        uint16_t workHalvesB[2];
        int16_t workSignedHalvesB[2];
        uint8_t workBytesB[4];
        int8_t workSignedBytesB[4];
    };
    struct { Angle x, y, z; } rotation; // 16-bit angles held in 32 bits
    Vec3 position;
    Vec3 scale;                  // placed objects: their three parameters
    CollisionInfo* collision;    // freed with the task
    union {                      // freed with the task when set
        PlayerControlWork* control;
        void* extension;
    };
};

// The bytes of a generic work block. Every user lays the block out as a
// record of its own (a view: ObjectMotionWork, PlayerMotionWork, a
// routine's small record) and reaches the bytes only through As<View>(),
// which checks at compile time that the view fits. Nobody indexes a block
// by word number: the words of a 64-bit build are not where a 32-bit
// layout puts them once a pointer comes first.
template <std::size_t Bytes>
class WorkBlock {
  public:
    static constexpr std::size_t kBytes = Bytes;

    template <class View>
    View* As() noexcept {
        CheckView<View>();
        return std::launder(reinterpret_cast<View*>(bytes_));
    }
    template <class View>
    const View* As() const noexcept {
        CheckView<View>();
        return std::launder(reinterpret_cast<const View*>(bytes_));
    }

  private:
    template <class View>
    static constexpr void CheckView() {
        static_assert(sizeof(View) <= Bytes, "the view is larger than its work block");
        static_assert(alignof(View) <= 8, "the view needs more alignment than a work block has");
        static_assert(std::is_trivially_copyable_v<View> && std::is_standard_layout_v<View>,
                      "a view is a plain record");
    }

    alignas(8) std::byte bytes_[Bytes];
};

// The view of a block a task may not have: null when the block is absent.
template <class View, class Block>
auto ViewOf(Block* block) noexcept -> decltype(block->template As<View>()) {
    return block != nullptr ? block->template As<View>() : nullptr;
}

// Laid out by its user (players keep their physics link and velocities here;
// enemies hang their EnemyWork in this slot instead: see HungRecord).
struct MotionWork : WorkBlock<64> {};

// A record that its owner allocated itself and hung in a task's motion slot
// in place of the block (an EnemyWork, a popup's record): the slot only
// carries the address, so the record may be larger than the block.
template <class Record>
Record* HungRecord(MotionWork* slot) noexcept {
    return reinterpret_cast<Record*>(slot);
}
template <class Record>
const Record* HungRecord(const MotionWork* slot) noexcept {
    return reinterpret_cast<const Record*>(slot);
}
template <class Record>
MotionWork* HangRecord(Record* record) noexcept {
    return reinterpret_cast<MotionWork*>(record);
}

struct Task;

// What an object players can stand on does to them each pass. Its owner
// writes one for player slot 0 and one for every other slot into its
// TaskExtWork (Carry()); the players, the ground queries and the land line
// read them there, so all agree on one layout.
struct PlayerCarryRecord {
    void (*callback)(Task* player);
    int32_t rotationStep[3];     // turn per pass about x, y, z
    Vec3 displacement;           // move per pass
};

// The TaskExtWork of an object players stand on.
struct PlayerCarryWork {
    PlayerCarryRecord carry[2];  // player slot 0, other slots
};

struct TaskExtWork : WorkBlock<64> {
    // The carry record for player slot 0 (index 0) or the other slots (1).
    PlayerCarryRecord& Carry(int index) noexcept { return As<PlayerCarryWork>()->carry[index]; }
    const PlayerCarryRecord& Carry(int index) const noexcept { return As<PlayerCarryWork>()->carry[index]; }
    // Both records, for an owner that moves every rider alike.
    PlayerCarryRecord (&Carries() noexcept)[2] { return As<PlayerCarryWork>()->carry; }
    const PlayerCarryRecord (&Carries() const noexcept)[2] { return As<PlayerCarryWork>()->carry; }
};

struct TaskSmallWork : WorkBlock<16> {};

// Byte sizes the blocks are allocated with.
constexpr uint32_t kTaskWorkSize = sizeof(TaskWork);
constexpr uint32_t kMotionWorkSize = sizeof(MotionWork);
constexpr uint32_t kTaskExtWorkSize = sizeof(TaskExtWork);
constexpr uint32_t kTaskSmallWorkSize = sizeof(TaskSmallWork);
static_assert(kMotionWorkSize >= 64 && kTaskExtWorkSize >= 56 && kTaskSmallWorkSize >= 16);
