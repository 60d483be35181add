#pragma once
// The jelly blob ("E BUYON"): it hops about its home point, inflates when
// player 0 comes near, chases and shoves the player for a while, deflates
// and hops again. Its body dents where the player stands on it; an attack
// bursts it for a bonus. Four child tasks play its parts' motions.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct Action;
struct Model;
struct TexList;

enum BuyonMode : int8_t {
    kBuyonSetUp, kBuyonHop, kBuyonTurn, kBuyonInflate, kBuyonChase, kBuyonDeflate, kBuyonDestroyed
};

// The motion groups of the children: idle/hop, inflate, inflated, deflate.
constexpr int kBuyonGroups = 4;
constexpr int kBuyonParts = 4;

// The jelly body: 6 rings of 6 vertices.
constexpr int kBuyonRings = 6;
constexpr int kBuyonRingSize = 6;
constexpr int kBuyonBodyVerts = kBuyonRings * kBuyonRingSize;

// The blob's motions, one per child and mode group, filled by the data
// binding; a missing one is not drawn and runs for kBuyonStandInLength.
struct BuyonModelSet {
    const Action* parts[kBuyonParts][kBuyonGroups];
    TexList* texlist;
    // The jelly body drawn while inflated: kBuyonBodyVerts points in rings
    // (below), which the blob sets each pass before it draws the model.
    Model* jelly;
};
extern BuyonModelSet BuyonModels;
constexpr float kBuyonStandInLength = 60.0f;


// The body at rest, in the blob's frame, ring by ring from the bottom.
void BuyonRestBody(Vec3 (&verts)[kBuyonBodyVerts]);
// Pushes every vertex within 5 of feet (in the blob's frame) out to 5 and
// draws its ring and column neighbours toward it to 0.85 of their distance.
void BuyonDentBody(Vec3 (&verts)[kBuyonBodyVerts], const Vec3& feet);

void BuyonMain(Task* task);
void BuyonDisplay(Task* task);
void BuyonPartMain(Task* task);
void BuyonBodyDisplay(Task* task);
