#pragma once
// The rubber band launcher ("O GOMBAN"): a band between two posts that a
// running player pushes in and is pulled back by; a spring band throws the
// player back out when the stretch turns, along the band's normal or, in a
// numbered chain, towards the next band. Released, it swings back like a
// damped spring.
#include <cstdint>

#include "platform/kv/math.h"

struct Model;
struct ObjectNode;
struct Task;

// Stage data; null until bound (nothing is drawn then).
struct BandModels {
    ObjectNode* posts;
    Model* band;      // kBandVertices points at rest
    Model* stretched; // the same points pulled in
};
extern BandModels BandData;
constexpr uint32_t kBandVertices = 15;

// Mode word bits.
constexpr uint16_t kBandRubberY = 0x01, kBandString = 0x02, kBandSpring = 0x08, kBandSnapped = 0x10;
constexpr uint16_t kBandSnapSounded = 0x40, kBandLaunched = 0x80;

constexpr float kBandX = 4.12f, kBandY = 8.4f, kBandHalfLength = 34.0f;
constexpr int kBandChainSlots = 20;

// Band state (the band's own frame: d along x, s along z), kept in the
// task's scale once the set-up has read the parameters from it: d is the
// scale's x, s its y and v its z.
struct BandValues {
    float d, s, v;
};
struct BandState {
    float& d;
    float& s;
    float& v;
    BandState& operator=(const BandValues& values) {
        d = values.d;
        s = values.s;
        v = values.v;
        return *this;
    }
};

void BandMain(Task* task); // "O GOMBAN"
void BandExec(Task* task);
void DrawBand(Task* task);
void BandDestroy(Task* task);
// Writes the calling object's mode word from its first two parameters and
// returns the integer part of y divided by 3.
int32_t SetCollisionAttrFromScale(Task* task, float x, float y);
int32_t BandContact(Task* task, int32_t slot);
// Pushes the band in by a player at p moving by u; 0 when it does not.
int32_t BandPush(Task* task, const Vec3& p, float r, const Vec3& u);
// The launch speed (negative: out of the band) for a player's speed, and
// the launch angle from the incoming angle (snapped bands: a multiple of 0x2000).
float BandLaunchSpeed(float speed);
int32_t BandLaunchAngle(uint16_t mode, int32_t incoming);
// The pull of a band stretched by d at s: F for a rubber band or a string.
float BandPullForce(uint16_t mode, float d, float s);

BandState GetBandState(Task* task);
uint16_t& BandModeWord(Task* task);
Task* BandAttachedTo(int32_t slot);
