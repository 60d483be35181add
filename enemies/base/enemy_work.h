#pragma once
// The shared enemy record and its ground-query result. An enemy allocates the
// record zeroed from the game heap (AllocEnemyWork) and hangs it on its
// task's motion-work slot; it goes with the task. Objects the lock-on can
// pick carry a zeroed record of this shape only for its marker link.
#include <cstdint>

#include "platform/kv/math.h"
#include "player/land/probes.h"

struct Task;

// One 32-bit word of a kind's own state.
union EnemyKindWord {
    uint32_t u;
    int32_t i;
    float f;
    uint8_t bytes[4];
};

// One direction of the ground query: the land probes' hit record.
using GroundProbeHit = LandHit;

// The query point and one hit per direction: -x, +x, floor, ceiling, -z, +z.
struct EnemyGroundQuery : AxisProbe {};

// The hover robot's words and its catcher's (they share the layout: the
// catcher uses force, bodyYaw and the flight words).
struct RoboWordsA {
    Vec3 force;                 // gathered during the frame, cleared after integration
    float moveSpeed;
    float bobHeight;
    float lift;
    int32_t partYaw;
    int32_t bobPhase;
    int32_t tilt;
    int32_t yawRate;
    int32_t swayPhase;
    int32_t framePhase;
    int32_t bodyYaw;
    int32_t bodyYawRate;
    float animFrame;
};
static_assert(sizeof(RoboWordsA) == 15 * 4);

struct RoboWordsB {
    float savedFrame;
    float blendTarget;
    float blendRatio;
    float flySpeed;             // catcher
    float cruiseHeight;         // catcher
    uint8_t puffCounter;        // catcher
};

// The lizard's words.
struct LeonWords {
    uint32_t huntTargetId;
    float tongueLength;         // 1.0 at rest
    int16_t nearSlot;
    uint8_t prevMode;
    uint8_t spare;
    float animSpeed;
    float searchRange;
    float moveRange;
    float tongueSpeed;
    float headFrame;
    float tailCurl;
    float alpha;                // -1 invisible .. 0 fully visible
    int32_t tailWave;
    int32_t tailPhase;
    int32_t headPitch;
    int32_t headYaw;
    float animFrame;
};
static_assert(sizeof(LeonWords) == 15 * 4);

// The jet robot's words.
struct JetWords {
    float thrust;               // speed of the jet motion
    float climbSpeed;
    float bobHeight;
    float bobAmplitude;
    int32_t jetPhase;
    int32_t pitch;
    int32_t roll;
    int32_t spinRate;
    uint8_t prevMode;
};

// A homing missile's words.
struct MissileWords {
    Vec3 force;                 // gathered during the frame, cleared after integration
};

// The monkey's words.
struct SaruWords {
    int16_t huntTargetId;
    float bobHeight;            // of the running hop, added when drawing
    float heldBallScale;        // of the ball in the hand during a throw
    int32_t runTarget;          // circle angle it runs toward
    int32_t bobPhase;
    int32_t swayPhase;
    float animFrame;
    float blendTarget;          // frame of the next motion where a blend ends
    float blendRatio;
    float blendStep;
};

// A thrown ball's words. The ball is a movable object too: its force is
// ObjectMotionWork's force, the preset's parameter and fall land in the
// spare words, and the fuse keeps clear of them (checked in saru.cpp).
struct SaruBallWords {
    Vec3 force;
    uint32_t spare[7];
    float fuse;                 // 1 full .. 0 burnt
};
static_assert(sizeof(SaruBallWords) == 11 * 4);

// A spiked orb's words.
struct UniWords {
    Vec3 force;                 // of the drift
    int32_t spinPhase;          // bob phase
};

// An orb spike's words.
struct UniSpikeWords {
    Vec3 force;
    float spikeRadius;
    float spikeGrowth;          // change of the radius a frame
    int32_t spikeAngle;         // along the orbit
    int32_t spikeTilt;          // about the orb's x axis
    int32_t spikeRoll;          // about the orb's z axis
};

// The water strider's words.
struct AmembWords {
    Vec3 force;                 // this frame's push, cleared after use
    float animFrame;
};

// A propeller drone's words.
struct SpinnaWords {
    int8_t huntTargetId;
    float cruiseHeight;         // the patrol's flying height
    int32_t phaseAngle;         // the oscillation's angle
    int32_t propellerAngle;
    int32_t swayAngles[3];      // about z, about x, and the bob
    int32_t bobPhase;           // the patrol's height bob
};

// The police car's words (its steering angle, last speed and throttle sit
// in viewAngle, searchRangeSq and nearRangeSq: it has no sight).
struct PoliceWords {
    Vec3 force;                 // gathered during the frame, cleared after integration
    float alertLevel;           // 0..1: beacons and exhaust
    float lastGroundY;          // the last floor the suspension held
    float lift;                 // suspension strength, 2.0..3.3
    int16_t nearSlot;           // slot beside the player while unseen
    int32_t homeYaw;
    int32_t pitch;              // of the body under acceleration
    int32_t beaconAngle;
    int32_t topYaw;             // of the roof part against the body
    int32_t huntTargetId;
    float animFrame;            // of the wheel motion
};
static_assert(sizeof(PoliceWords) <= 15 * 4);

// The snowman's words (the rolling head's action sits in bodyAction).
struct SmanWords {
    Vec3 force;                 // gathered during the frame, cleared after integration
    float wakeRange;            // horizontal distance that wakes it; also its home range
    float bobHeight;            // of the upper body, added when drawing
    float puffScale;            // of the face while it puffs up and blows
    int32_t headStep;
    int32_t bobSpeed;
    int32_t headYaw;
    int32_t bobPhase;
    int32_t hatAngle;           // tilt of the head once it has come off
    int32_t bodyYaw;            // of the body left behind
    float animFrame;            // of the rolling head
};
static_assert(sizeof(SmanWords) <= 15 * 4);

// The snake's words (on the snake itself; its segments use only the flags).
struct HevyWords {
    int32_t huntTargetId;
    float wavePhase;            // degrees, of the body's up-and-down wave
};

// The tracked charger's words (its glow level is the first byte of
// kindWord0; velocity x is its forward speed and velocity z its
// acceleration).
struct KadroWords {
    float aimSwing;             // of the glow model along the tank's z axis
    int32_t aimYaw;             // of the glow model and the rear puffs
    float animFrame;            // of the body motion
};

// Flags of EnemyWork::flags.
constexpr uint16_t kEnemyLedgeStop = 0x0001;
constexpr uint16_t kEnemyShadow = 0x0002;
constexpr uint16_t kEnemyFollowSlope = 0x0004;
constexpr uint16_t kEnemyCeiling = 0x0008;
constexpr uint16_t kEnemyLanded = 0x0010;
constexpr uint16_t kEnemyWall = 0x0040;
constexpr uint16_t kEnemyContacts = kEnemyCeiling | kEnemyLanded | kEnemyWall;
constexpr uint16_t kEnemyAirborne = 0x0080;
constexpr uint16_t kEnemyBlending = 0x0200;      // a blend toward the next body pair runs
constexpr uint16_t kEnemyUnstruck = 0x0400;
constexpr uint16_t kEnemyLaunched = 0x0800;
constexpr uint16_t kEnemyDead = 0x1000;
constexpr uint16_t kEnemyPreciseGround = 0x2000;
constexpr uint16_t kEnemyPreciseFound = 0x4000;

struct EnemyWork {
    // As wide as a movable object's link word, so that velocity and the
    // per-kind words after it lie where ObjectMotionWork keeps its velocity
    // and force: the carrying code and the movable-object preset reach a
    // ball the monkey threw through that record.
    union {
        EnemyKindWord kindWord0;
        void* objectLink;
    };
    Vec3 velocity;
    union {
        EnemyKindWord kindWords1[15];
        RoboWordsA robo;
        LeonWords leon;
        JetWords jet;
        MissileWords missile;
        SaruWords saru;
        SaruBallWords ball;
        UniWords uni;
        UniSpikeWords spike;
        AmembWords amemb;
        SpinnaWords spinna;
        PoliceWords police;
        SmanWords sman;
        HevyWords hevy;
        KadroWords kadro;
    };
    int16_t kindShort;          // the robot: its previous mode
    uint16_t flags;             // default 0x0480
    Vec3 homePos;
    Vec3 targetPos;
    Vec3 savedPos;
    union {
        EnemyKindWord kindWords2[10];
        RoboWordsB roboB;
    };
    Vec3 queryOffset;
    float bodyHeight;
    float wallRadius;
    float footOffset;
    float ledgeDrop;
    float wallBounce;
    float floorBounce;
    float landingFriction;
    float spareFactor;
    int32_t wallTurnStep;
    float shadowSize;
    float shadowDepth;
    EnemyGroundQuery ground;
    float squashSpeed;
    EnemyKindWord kindWord3;
    int32_t turnSpeed;
    union {
        EnemyKindWord kindWords4[9];
        struct {
            const void* action;     // the body's object-and-motion pair
            const void* nextAction;
        } bodyAction;
    };
    int32_t wantedAngle;
    int32_t viewAngle;
    float searchRangeSq;
    float nearRangeSq;
    union {
        EnemyKindWord kindWords5[23];
        float bodyMatrix[16];       // the robot's body matrix of the last drawn frame
    };
    Task* markerLink;               // the lock-on's target marker on this object
    void (*savedDestructor)(Task*); // the object's own destructor while the lock-on watches it
};
