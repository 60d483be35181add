#pragma once
// The two blend slots and the game's numbering of the blend factors. A slot and
// a factor are different types, so a call cannot give a factor where the slot
// goes.
#include <cstdint>

enum class BlendSlot : uint32_t { Source = 0, Destination = 1 };

enum class BlendFactor : uint32_t {
    PairInvSrcAlpha = 0, // both slots at once: source inverse source alpha, destination source alpha
    PairSrcAlpha = 1,    // both slots at once: source alpha, destination inverse source alpha
    DestAlpha = 2,
    DestColor = 3,
    InvDestAlpha = 4,
    InvDestColor = 5,
    InvSrcAlpha = 6,
    InvSrcColor = 7,
    SrcAlpha = 8,
    SrcColor = 9,
    One = 10,
    Zero = 11,
};

// A factor number kept in data (a nibble of a stored blend byte, a byte of a
// work record); numbers past Zero set nothing.
constexpr BlendFactor BlendFactorNumbered(uint32_t number) { return static_cast<BlendFactor>(number); }
constexpr uint32_t BlendFactorNumber(BlendFactor factor) { return static_cast<uint32_t>(factor); }
