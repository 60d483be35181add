#pragma once
// The Vortalk 2, which both of Torvy's new-plane scenes fly: the plane model
// Zibex boards at Cindrel, its 45-frame run and the rider each scene hides
// while he is not aboard. The model is shared data: a scene that hides the
// rider always puts him back.
#include "events/scripts/model_link.h"

#include <cstdint>

struct Action;
struct Task;
struct TexList;

// One scene's record of the rider: the root's third child, reached through
// the second child's link, and a blank node of the scene's own (no model,
// zero position, rotation and scale) that takes his place, keeping his
// child and sibling so the parts after him still draw.
struct VortalkTwoRider {
    ModelLinkPatch link;
    ObjectNode* rider = nullptr;
    ObjectNode blank{};

    // Records the rider over the plane model, at start-up.
    void Bind();
    void Hide() { link.Point(&blank); }
    void Show() { link.Restore(); }
};

// The plane's run over its model; built on the first call.
Action* VortalkTwoAction();
// The list the "EV_VT2BEFORE_WITH_ZIBEX" pack fills.
TexList* VortalkTwoTexlist();
// Its landing form, Zibex aboard: the same model's 30-frame run, and the
// list the "EV_VT2CHANGE_WITH_ZIBEX" pack fills (a scene names it in its
// pack list).
Action* VortalkTwoLandingAction();
TexList* VortalkTwoLandingTexlist();

// The engine's note in the event sound slot as the plane, passing the
// ledge at Cindrel with Zibex leaping aboard, runs out its path: rising
// until it has, then held and pitched down as it banks away. Both stories'
// tellings of the pick-up play it.
void EngineNoteAsThePathRunsOut(Task* plane, int32_t slot);

// The pick-up's opening, alike in both tellings: the volcano's nearest
// view, the scene's frame started, four event sound slots and the sounds
// of set 78; returns the black it ends in, made clear.
Task* OpenThePickUpAtCindrel();
