#pragma once
// A model falling apart: every node of its tree becomes a piece that flies
// off from the break point, spins, drops and vanishes in a puff where it
// reaches the floor. One task owns the pieces of one break-up and ends when
// none is left.
#include <cstdint>

#include "platform/kv/math.h"

struct Model;
struct ObjectNode;
struct Task;
struct TexList;

// How one object breaks: a static table per object. The caller's position,
// angles, velocity, acceleration and floor offset are added where a break-up
// copies it.
struct BreakUpParams {
    ObjectNode* tree;
    Vec3 centre;
    Angle rotation[3];
    Vec3 velocity;
    Vec3 acceleration;      // per pass
    float endDistance;      // from the centre: a piece beyond it ends
    Vec3 furtherScale;
    float spread;           // random velocity spread
    float radialDivisor;
    float radialStrength;
    float drag;             // per pass
    TexList* texlist;       // loaded while the break-up lives, or null
    uint32_t spare;
    float floor;
    float sparkleRandom;    // random sparkle size
    float sparklePerRadius; // sparkle size per unit of model radius
};
// 24 words and two addresses.
static_assert(sizeof(BreakUpParams) == 24 * 4 + 2 * sizeof(void*));

namespace BreakPieceFlag {
enum : uint32_t { Ended = 1u << 0, Landed = 1u << 1 };
}

struct BreakPiece {
    Vec3 position;
    Vec3 velocity;
    Model* model;
    Angle rotation[3];
    Angle spin[3]; // spin x counts the passes after landing
    uint32_t flags;
};
// 13 words and an address, padded to a whole address.
static_assert(sizeof(BreakPiece) == 13 * 4 + sizeof(void*) + 4);

struct BreakUpHeader {
    uint32_t count;
    BreakPiece* pieces;
    BreakUpParams params;
};

constexpr int32_t kBreakUpSound = 26;
// A landed piece ends this many passes after it landed (then one more).
constexpr int32_t kLandedPasses = 40;

// Null when no task, header or pieces could be had.
Task* CreateBreakUp(const Vec3& position, const Angle rotation[3], const Vec3& velocity, const Vec3& acceleration,
                    float floorOffset, const BreakUpParams* params);
BreakUpHeader* BuildBreakUpPieces(const BreakUpParams* params, const Vec3& position, const Angle rotation[3],
                                  const Vec3& velocity, const Vec3& acceleration, float floorOffset);
int32_t CreatePieceFromNode(const ObjectNode* node, const BreakPiece* parent, BreakUpHeader* header, int32_t index);
void InitBreakUpTask(Task* task);
void BreakUpExec(Task* task);
void BreakUpDisplay(Task* task);
void BreakUpDestructor(Task* task);
// Whether any piece is alive.
bool DrawBreakPieces(const BreakUpHeader* header);
void DrawBreakPiece(const BreakPiece& piece);
// 0 for an ended piece, 1 otherwise.
int32_t UpdateBreakPieceFlight(BreakPiece& piece, const BreakUpParams& params);
int32_t UpdateBreakPieceEffects(BreakPiece& piece, const BreakUpParams& params);
BreakUpHeader* BreakUpOf(Task* task);
