#pragma once
// The common objects' models and sprite texture lists (rings, save points,
// springs, dash rings, item boxes, balloons, the sample blocks and the shared
// effects), taken from the character library's ___COMMON_OBJECTS and
// ___COMMON_TEXLISTS when it carries them; without them the objects stay
// undrawn. The bubbles' sprite and ripple and the objects whose models the
// stage data carries (dash panels, spikes, the goal capsule, switches and
// dynamite, grass, rockets, jump panels, the floating item box, iron balls,
// the hint box, the hunt's piece) are stand-ins (core/draw/stand_in_models.h) until real data
// fills their slots.
#include <cstdint>

// Element numbers of ___COMMON_OBJECTS.
enum class CommonObject : uint8_t {
    Ring, RingShadow, SavePoint, SpringBase, SpringCoil, SpringTop, SpringBBase, SpringBCoil, SpringBTop, DashRing,
    ItemBoxBody, ItemBoxBody2, ItemBoxBody3, ItemBoxIcon, ShockRing, BurstPiece, BurstPiece2, BarrierShell,
    InvincibleAura, Dome, BalloonBody, BalloonBasket, BalloonRope, BalloonKnot, BalloonString, SampleBlock,
    SpringHBase, SpringHPlate, RingFormationMarker, Count
};
// Element numbers of ___COMMON_TEXLISTS.
enum class CommonTexlist : uint8_t { RingSparkle, Digits, Flare, Sparkle, Count };

constexpr const char* kCommonObjectsExport = "___COMMON_OBJECTS";
constexpr const char* kCommonTexlistsExport = "___COMMON_TEXLISTS";

// Frames of the common sprites: frame i shows texture i modulo the list's
// length, a square over the whole texture.
constexpr int kCommonSpriteFrames = 16;

struct ObjectNode;

// The balloons' models: the body the goal balloon and the balloons to pop
// share, the goal balloon's basket and rope, the small balloon's knot and
// string. Null without the library's elements.
extern ObjectNode* BalloonModel;
extern ObjectNode* BalloonBasketModel;
extern ObjectNode* BalloonRopeModel;
extern ObjectNode* BalloonKnotModel;
extern ObjectNode* BalloonStringModel;

// Loads the common sprite lists (ring sparkle, digits, flare, sparkle) from
// the texture files their entries name; a stage's load calls it with the
// level's packs, after every texture of the stage before was let go. Lists
// the library does not carry are passed over.
void LoadCommonTexlists();

// Registers the common objects' library binder, their stand-in binders and
// the rows of their kinds with the start-up binding
// (core/bind/slot_binding.h).
void RegisterCommonObjectBinding();
