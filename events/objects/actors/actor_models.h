#pragma once
// The models, motions and texture lists of the event actors and event
// models. The game's data does not carry them: the start-up binds the
// program's own (core/flow/startup.cpp); a slot left null draws nothing.
#include <cstdint>

#include "platform/kv/model.h"

struct TexList;
struct Sprite;
struct SpriteFrame;
struct EventMotionEntry;
struct JoinTableEntry;
struct JoinRecord;

// A robot of the Q-70x series: a still body and its 32-texture list.
struct EventRobotModel {
    ObjectNode* body;
    TexList* texlist;
};

// Ryn's pursuer: only row 0 of its motion rows is used.
struct PursuerMotionRow {
    Action* body;
    Action* node;      // node 12 carries the shape object
    Action* second;
    Motion* shapeMotion;
    ObjectNode* shapeObject;
    uint32_t word;
};

// The head actor's rows: body action, head shape motion and shape object,
// and the row that follows this one.
struct HeadActorRow {
    Action* body;
    Motion* headShape;
    ObjectNode* headObject;
    uint32_t next;
};
constexpr int kHeadActorRowCount = 4;

// One of the frog's seven mesh parts: the model whose points it rewrites,
// the base shape as loaded and the stored shapes its steps blend toward
// (each of the model's vertex count).
struct FrogMeshPart {
    Model* model;
    const Vec3* base;
    const Vec3* const* shapes; // by shape number
    uint32_t shapeCount;
};
constexpr int kFrogPartCount = 7;
constexpr int kFrogActionCount = 8;

struct EventActorModels {
    EventRobotModel q703, q704, q705;
    ObjectNode* q701Body;      // node 54 carries the part
    ObjectNode* q701Part;
    TexList* q701Texlist;      // "EV_Q701_BODY"
    TexList* q701PartTexlist;  // "EV_Q701_FUN"
    const PursuerMotionRow* pursuerRows;
    TexList* pursuerTexlist;   // "RYN_GRAXROBO"
    ObjectNode* car;           // its third material shows texture 12 while it drives
    TexList* carTexlist;
    const HeadActorRow* headRows;
    TexList* headBodyTexlist;  // "M_VT_P"
    TexList* headTexlist;      // "M_HEAD_1"
    // The villain's hover pod: motions GraxolPodAction01-19 by number, the
    // seams of its nodes, its pack "EV_GRAXMOBLE0", and the flare and spark
    // sprite of its jets.
    const EventMotionEntry* hoverPodMotions;
    JoinTableEntry* hoverPodJoins;
    TexList* hoverPodTexlist;
    const Sprite* hoverPodFlare;
    // The water creature's event forms. Form 0: base, four wave shapes,
    // shapes A, C and D, its seams over 72 nodes and pack "EV_MURKO0_MANJU".
    Action* murko0Base;
    Action* murko0Waves[4];
    Action* murko0Shapes[3];
    JoinTableEntry* murko0Joins;
    TexList* murko0Texlist;
    // The water column and water body, one texture ("EV_MURKO0_MANJU").
    ObjectNode* waterColumn;
    ObjectNode* waterBody;
    TexList* waterTexlist;
    // Forms 1, 2 and 4 over 92 nodes: packs "EV_MURKO1", "MURKO2" and form 4's.
    Action* murko1Body;
    JoinTableEntry* murko1Joins;
    TexList* murko1Texlist;
    Action* murko2Body;
    JoinTableEntry* murko2Joins;
    TexList* murko2Texlist;
    Action* murko4Idle;
    JoinTableEntry* murko4Joins;
    TexList* murko4Texlist;
    // The shape-changing frog: its tree, pack "SHAPE_FROG", parts, step
    // tables ({frames, shape} pairs ended by 0 frames) and seam joins.
    ObjectNode* frogTree;
    TexList* frogTexlist;
    FrogMeshPart frogParts[kFrogPartCount];
    const uint8_t* frogSteps[kFrogActionCount];
    const JoinRecord* frogJoins;
    // The villain in his pod: his body ("EV_GRAXOL_BODY"), the floating
    // pod's 31-frame action ("EV_GRAXMOBLE1"), the landing pod's 60-frame
    // action with his seat on node 3 ("EV_GRAXMOBLE2"), and the five
    // two-shape jets ("gxm1jet": three main, two side; each its flame
    // shape B of its model's vertex count) with their flame sprite
    // ("gxm1jetb").
    ObjectNode* graxolBody;
    TexList* graxolBodyTexlist;
    Action* graxolPodAction;
    TexList* graxolPodTexlist;
    Action* graxolPodBAction;
    TexList* graxolPodBTexlist;
    ObjectNode* podJets[5];
    const Vec3* podJetFlames[5];
    TexList* podJetTexlist;
    TexList* podFlameTexlist;
    const SpriteFrame* podFlameFrames;
    // The purple gem Torvy shows Zibex on the beach: a turning stone
    // textured from "GEM_PURPLE".
    Action* purpleGem;
    // The white gem that lands on Vellgrove's square: its 65-frame landing
    // and its 2-frame rest, textured from "M_EM_WHITE".
    Action* whiteGemLanding;
    Action* whiteGemResting;
    // The Vortalk with its pilot and a rider on the wing: a fuselage over
    // eight children (landing gear, propeller, pilot, rider, two small
    // parts, two empty points), held 6 frames, drawn from
    // "EV_VT1_WITH_ZIBEX".
    Action* vortalkRiders;
    TexList* vortalkRidersTexlist;
    // The red gem in Torvy's hands: its motions 1-5 (32 frames, the fourth
    // 20), textured from "M_EM_RED".
    Action* redGem[5];
    TexList* redGemTexlist;
    // The green gem Zibex holds when Brakklod goes for him: its 5-frame
    // turn in his hand, textured from "GEM_GREEN".
    Action* greenGemHeld;
    // The blue and the green gem Graxol's beam takes from Brakklod and
    // Zibex, one stone for both (their packs "GEM_BLUE", "GEM_GREEN" tell
    // them apart): its 65-frame tumble, 2-frame rest, 32-frame hang under
    // the pod and 49-frame drop.
    Action* beamGem[4];
};
// The Vortalk's children in their sibling order.
constexpr int kVortalkPropellerChild = 1, kVortalkPilotChild = 2, kVortalkRiderChild = 3;
// Builds the Vortalk's stand-in once (the scenes' binders may run first).
void BindVortalkStandIn();

extern EventActorModels EventActorModelSlots;
