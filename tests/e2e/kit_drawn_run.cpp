// Every kind a built level can place is seen in play. For each level that
// has a level task and each act it loads a set file for, every kind of the
// act's object list with a routine is placed alone by a set file this run
// writes (one record, a little ahead of the player's start where the camera
// looks, with the parameters of the kit's own record of the kind when it has
// one), the stage is started through the game-mode table on the data kit
// with the stages' data bound as start-up binds it and the recording
// device, and up to 120 unpaused passes run (a kind that has drawn stops
// there). A draw is the kind's when the task that issued it
// is the placed task, one of its children, or a task one of those created,
// or the stage's draw tree while it holds a copy of one of their models:
// the task walks run each exec through a hook that counts the device's draw
// calls and the late-draw entries queued while it runs. A kind whose slot
// row (core/bind/slot_binding.h) names models, trees or actions, has those
// models counted among its draws, whoever drew them, and a slot of its row
// left empty fails it whatever it drew; a kind without a row fails. A list
// row without a routine, or one not placed while it crashes, is named as
// skipped.
//
//     kit_drawn_run FOLDER [LEVEL [ACT [KIND]]]
//     kit_drawn_run --levels      (prints the built levels, one a line)
//     kit_drawn_run --acts        (prints "LEVEL ACT KINDS" for each act it would
//                                  play, KINDS the rows it would place)
//
// FOLDER is the working folder whose SYSTEM holds the data kit without its
// set files (tests/e2e/kit_drawn.py makes it). One line per kind goes to
// stdout; kinds that draw nothing by design, and those whose fault belongs to
// another part of the game still being mended, are listed below with their
// reason. The run ends with "drawn run: ok" or "FAULT: ..." lines and exit
// code 1.
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <set>
#include <string_view>
#include <string>
#include <vector>

#include "characters/brakklod/brakklod.h"
#include "core/bind/data_modules.h"
#include "core/bind/slot_binding.h"
#include "core/flow/game_binding.h"
#include "enemies/enemy_models.h"
#include "core/bind/startup_binding.h"
#include "core/draw/late_draw.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/stage.h"
#include "core/flow/startup.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/files.h"
#include "core/message/message_window.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "host/env.h"
#include "host/gfx/recording_device.h"
#include "host/input/input.h"
#include "objects/common_routines.h"
#include "objects/object_lists.h"
#include "objects/object_system.h"
#include "objects/set_manager.h"
#include "objects/set_status.h"
#include "core/load/set_file.h"
#include "platform/kv/callbacks.h"
#include "platform/kv/controller_ports.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_count.h"
#include "platform/kv/display.h"
#include "platform/kv/file_system.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/texture_manager.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"
#include "support/drawing_window.h"
#include "support/fresh_game.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPasses = 120;        // unpaused passes each kind runs
constexpr int kStartSteps = 1200;   // steps the stage may take to reach play
constexpr int kProbePasses = 1;     // the player stands at the start on the first pass

// Fights whose opening shot looks at the boss from far away from the player
// (where the kinds spawn): the passes of the opening, which the probe and
// each kind play before the camera comes back behind the player.
struct LongOpening {
    int level;
    int passes;
};
constexpr LongOpening kLongOpenings[] = {
    {Level::PerfectMurko, 600}, // the opening shot (480 passes) and the hand-over
};
int OpeningPasses(int level) {
    for (const LongOpening& o : kLongOpenings)
        if (o.level == level) return o.passes;
    return 0;
}
constexpr float kAhead = 45.0f;     // how far ahead of the player a kind is placed

// ---- what is known not to draw ----

// Kinds that draw nothing in play by design: invisible triggers, volumes,
// cameras and managers. A kind that draws only some of the time is not here,
// but one that a level places in acts where it never runs is, for those
// acts.
constexpr unsigned kEveryAct = ~0u;
constexpr unsigned Acts(std::initializer_list<int> acts) {
    unsigned bits = 0;
    for (int a : acts) bits |= 1u << a;
    return bits;
}
constexpr const char* kUnnamedKind = "(unnamed)";
constexpr const char* kSpaceTunnelOnly = "the space tunnel runs only in the cart ride's act 0: frees itself elsewhere";
struct Undrawn {
    const char* name;
    const char* reason;
    int level = -1;            // -1: every level
    unsigned acts = kEveryAct; // a bit per act
};
const Undrawn kDrawsNothing[] = {
    // Invisible collision objects: they only collide (or sense), and draw
    // an outline only while the debug stop flags are set.
    {"WALL   ", "invisible wall: collision only"},
    {"C WALL", "invisible wall: collision only"},
    {"C SPHERE", "invisible solid sphere: collision only"},
    {"COLLI SPHERE", "invisible solid sphere: collision only"},
    {"C CYLINDER", "invisible solid cylinder: collision only"},
    {"COLLI CYLINDER", "invisible solid cylinder: collision only"},
    {"C CUBE", "invisible solid box: collision only"},
    {"COLLI CUBE", "invisible solid box: collision only"},
    {"OTTOTTO", "sensor box that players recognise by its class: collision only"},
    {"C OTTOTTO", "sensor box that players recognise by its class: collision only"},
    {"C NOT UNDER WATER", "no-water zone: no collision record, no model"},
    // The cart race's zones: a box of kind 4 sized by the record, no model.
    {"GOAL ZONE", "cart race zone box: collision only"},
    {"PREVIOUS ZONE", "cart race zone box: collision only"},
    {"NEXT ZONE", "cart race zone box: collision only"},
    // The city field's exits: invisible boxes that send player 0 elsewhere.
    {"SCENE CHANGE", "invisible box: sends player 0 to the level of its record", Level::VellgroveFirst},
    {"SCENE CHANGE", "invisible box: sends player 0 to the level of its record", Level::VellgroveFirst + 1},
    {"SCENE CHANGE", "invisible box: sends player 0 to the level of its record", Level::VellgroveLast},
    {"SCENE CHANGE VG", "invisible box: sends player 0 to the level of its record"},
    {"O KARTCHANGER", "invisible box: the kart circuit's entrance"},
    // The city's story gates and train: act-limited, or gone for Zibex.
    {"O TRAIN", "the city's train: runs in act 1 only", Level::VellgroveFirst, Acts({0, 2, 3, 4, 5})},
    {"O JACKORRA DOOR", "Jackorra's door: act 1 only", Level::VellgroveFirst, Acts({0, 2, 3, 4, 5})},
    {"O JACKORRA BUTTON", "Jackorra's button: act 1 only", Level::VellgroveFirst, Acts({0, 2, 3, 4, 5})},
    {"O BARRICADDE", "the street barricade: act 3 only", Level::VellgroveFirst, Acts({0, 1, 2, 4, 5})},
    {"O OFFICE BARRICADE", "leaves at once but in Brakklod's story before he knocks it away (the run plays Zibex)", Level::VellgroveFirst},
    {"O TRAIN", "the city's train: runs in act 1 only", Level::VellgroveFirst + 1, Acts({0, 2, 3, 4, 5})},
    {"O JACKORRA DOOR", "Jackorra's door: act 1 only", Level::VellgroveFirst + 1, Acts({0, 2, 3, 4, 5})},
    {"O JACKORRA BUTTON", "Jackorra's button: act 1 only", Level::VellgroveFirst + 1, Acts({0, 2, 3, 4, 5})},
    {"O BARRICADDE", "the street barricade: act 3 only", Level::VellgroveFirst + 1, Acts({0, 1, 2, 4, 5})},
    {"O OFFICE BARRICADE", "leaves at once but in Brakklod's story before he knocks it away (the run plays Zibex)", Level::VellgroveFirst + 1},
    {"O TRAIN", "the city's train: runs in act 1 only", Level::VellgroveLast, Acts({0, 2, 3, 4, 5})},
    {"O JACKORRA DOOR", "Jackorra's door: act 1 only", Level::VellgroveLast, Acts({0, 2, 3, 4, 5})},
    {"O JACKORRA BUTTON", "Jackorra's button: act 1 only", Level::VellgroveLast, Acts({0, 2, 3, 4, 5})},
    {"O BARRICADDE", "the street barricade: act 3 only", Level::VellgroveLast, Acts({0, 1, 2, 4, 5})},
    {"O OFFICE BARRICADE", "leaves at once but in Brakklod's story before he knocks it away (the run plays Zibex)", Level::VellgroveLast},
    {"O ROUKA", "corridor marker of the city field: leaves on its first frame"},
    // The city's things that wait for a story or an act (the run plays Zibex
    // with no story flag).
    {"O CARD", "the employee card: hidden until Zibex's story offers it (flag 139; the run sets none)", Level::VellgroveFirst},
    {"O CARD", "the employee card: hidden until Zibex's story offers it (flag 139; the run sets none)", Level::VellgroveFirst + 1},
    {"O CARD", "the employee card: hidden until Zibex's story offers it (flag 139; the run sets none)", Level::VellgroveLast},
    {"O KEYICE", "the ice key: placed only while a story offers it (flags 133, 196, 453; the run sets none)", Level::VellgroveFirst},
    {"O KEYICE", "the ice key: placed only while a story offers it (flags 133, 196, 453; the run sets none)", Level::VellgroveFirst + 1},
    {"O KEYICE", "the ice key: placed only while a story offers it (flags 133, 196, 453; the run sets none)", Level::VellgroveLast},
    {"O KARTPASS", "the kart pass: offered to the racers only, never to Zibex", Level::VellgroveFirst},
    {"O KARTPASS", "the kart pass: offered to the racers only, never to Zibex", Level::VellgroveFirst + 1},
    {"O KARTPASS", "the kart pass: offered to the racers only, never to Zibex", Level::VellgroveLast},
    {"O M SAKU", "the tall fence: Q-702's and Gub's, gone for Zibex before his scene (flag 166)", Level::VellgroveFirst},
    {"O M SAKU", "the tall fence: Q-702's and Gub's, gone for Zibex before his scene (flag 166)", Level::VellgroveFirst + 1},
    {"O M SAKU", "the tall fence: Q-702's and Gub's, gone for Zibex before his scene (flag 166)", Level::VellgroveLast},
    {"O BOAT", "the boat: act 3 only, there once the character's boat flag is set (162 for Zibex)", Level::VellgroveFirst},
    {"O BOAT", "the boat: act 3 only, there once the character's boat flag is set (162 for Zibex)", Level::VellgroveFirst + 1},
    {"O BOAT", "the boat: act 3 only, there once the character's boat flag is set (162 for Zibex)", Level::VellgroveLast},
    {"O LFKANBAN", "the park's animated sign: act 5 only", Level::VellgroveFirst, Acts({0, 1, 2, 3, 4})},
    {"O LFKANBAN", "the park's animated sign: act 5 only", Level::VellgroveFirst + 1, Acts({0, 1, 2, 3, 4})},
    {"O LFKANBAN", "the park's animated sign: act 5 only", Level::VellgroveLast, Acts({0, 1, 2, 3, 4})},
    {"O KARTKANBAN", "the kart circuit's animated sign: act 5 only", Level::VellgroveFirst, Acts({0, 1, 2, 3, 4})},
    {"O KARTKANBAN", "the kart circuit's animated sign: act 5 only", Level::VellgroveFirst + 1, Acts({0, 1, 2, 3, 4})},
    {"O KARTKANBAN", "the kart circuit's animated sign: act 5 only", Level::VellgroveLast, Acts({0, 1, 2, 3, 4})},
    // Orlumbra's invisible ways out, and what the story has not opened yet
    // (the run sets no story flag and plays Zibex).
    {"O SCENECHG", "invisible cylinder: sends player 0 to the stage of its code", Level::Orlumbra},
    // The castle's ways out and its trains wait for the story (the run sets
    // no story flag and plays Zibex).
    {"SCENE CHANGE", "invisible box: sends player 0 to the act and entrance of its record", Level::SkarnholdOut},
    {"SCENE CHANGE", "invisible box: sends player 0 to the act and entrance of its record", Level::SkarnholdIn},
    {"O BOAT", "the boat: there once the character's key event is set", Level::SkarnholdOut},
    {"O IKADA", "the raft: there once the character's key event is set", Level::SkarnholdOut},
    {"O PIER", "the pier and its crafts: start once the character's key event is set", Level::SkarnholdOut},
    {"O MONORAIL", "the train runs once the character's station flag is set", Level::SkarnholdOut},
    {"MONORAIL", "the train runs once the character's station flag is set", Level::SkarnholdIn},
    {"O BATTEN", "collision only: a plate Q-702 alone can use", Level::SkarnholdIn},
    {"O GRAXLIFT", "the villain's lift: there once the character's lift flag is set", Level::SkarnholdIn},
    {"O BOOSTER", "Q-702's booster: there for Q-702 alone", Level::SkarnholdIn},
    {"O LevelItem", "the castle's upgrade items: Ryn's and Q-702's only, gone for Zibex", Level::SkarnholdOut},
    {"O LevelItem", "the castle's upgrade items: Ryn's and Q-702's only, gone for Zibex", Level::SkarnholdIn},
    {"O RESERVOIR", "the reservoir's water: there in act 4 once the story fills it (flag 392)", Level::SkarnholdIn},
    {"O CHG CAVE2", "invisible updraft: lifts player 0 back to act 0", Level::Orlumbra},
    {"O FORGEWAY", "the base's walkway: collision only, once the character's base flag is set", Level::Orlumbra},
    {"O FORGEMAW", "the base's entrance: shown in act 2 once the character's base flag is set", Level::Orlumbra},
    {"O IKADA", "the raft: there once the character's raft flag is set", Level::Orlumbra},
    {"O TRAIN", "the train runs in the even acts only", Level::Orlumbra, Acts({1, 3})},
    {"O VORTALK2", "the parked aeroplane: shown in act 2 only", Level::Orlumbra, Acts({0, 1, 3})},
    {"O SE", "ambient sound emitter: plays a sound, has no model", Level::Orlumbra},
    {"O SAND ENTRY", "its routine puts it by act 2's entrance 3, drawn within 500 of a player", Level::Orlumbra},
    // The beach's triggers and volumes.
    {"O BEWIND ", "invisible updraft box that lifts the players inside it"},
    {"O AO SUMMON", "sea creature trigger: summons the creature when player 0 comes within 45"},
    {"O AO KILL", "sea creature trigger: sends the creature away near a player"},
    {"O PO SUMMON", "sea creature trigger: starts the creature on its path near a player"},
    {"O DOLSW", "dolphin switch: a collision sphere with no display"},
    {"O DOLPHIN   ", "waits under water, drawn only while it leaps after its switch is touched"},
    // The park's kinds that belong to one of its acts only.
    // Bubbles rise from a bed to a water surface above it, and only there
    // do they start; this run stands each kind ahead of the start, on dry land.
    {"O BUBBLES", "its bubbles start only between a bed and a water surface; the start is dry (the kit places it in "
                  "the shallows beside act 0's third leg, which the stage's run passes)", Level::Tidemarl},
    {"O BUBBLE", "its air bubbles start only under a surface: act 0's start is dry (the kit places it in the shallows "
                 "beside the third leg)", Level::Tidemarl, Acts({0})},
    {"O BUBBLES", "its bubbles start only between a bed and a water surface; the park holds no water", Level::Lumifair},
    {"O CANDLE 1", "runs and draws only in the hall of mirrors (act 2)", Level::Lumifair, Acts({0, 1})},
    {"O CANDLE 2", "runs and draws only in the hall of mirrors (act 2)", Level::Lumifair, Acts({0, 1})},
    {kUnnamedKind, "the park's robot box: an invisible box that spawns, hides or deletes the robot companion",
     Level::Lumifair},
    {"O SHUTTER", "exists only in the cart ride's act 0: frees itself at its set-up elsewhere", Level::Lumifair,
     Acts({1, 2})},
    {"O ARCH 1", kSpaceTunnelOnly, Level::Lumifair, Acts({1, 2})},
    {"O ARCH 2", kSpaceTunnelOnly, Level::Lumifair, Acts({1, 2})},
    {"O LIGHT 1", kSpaceTunnelOnly, Level::Lumifair, Acts({1, 2})},
    {"O LIGHT 2", kSpaceTunnelOnly, Level::Lumifair, Acts({1, 2})},
    {"O POLE", kSpaceTunnelOnly, Level::Lumifair, Acts({1, 2})},
    {"O PANEL", kSpaceTunnelOnly, Level::Lumifair, Acts({1, 2})},
    {"O METEORITE 1", kSpaceTunnelOnly, Level::Lumifair, Acts({1, 2})},
    {"O METEORITE 2", kSpaceTunnelOnly, Level::Lumifair, Acts({1, 2})},
    {"O METEORITE 3", kSpaceTunnelOnly, Level::Lumifair, Acts({1, 2})},
    {"O PLANET 1", kSpaceTunnelOnly, Level::Lumifair, Acts({1, 2})},
    {"O PLANET 2", kSpaceTunnelOnly, Level::Lumifair, Acts({1, 2})},
    {"O PLANET 3", kSpaceTunnelOnly, Level::Lumifair, Acts({1, 2})},
    {"O SHIP", kSpaceTunnelOnly, Level::Lumifair, Acts({1, 2})},
    {"O SATELLITE", kSpaceTunnelOnly, Level::Lumifair, Acts({1, 2})},
    {"O ROCKET", kSpaceTunnelOnly, Level::Lumifair, Acts({1, 2})},
    // The valley's flying-rock source shows only its bursts of rocks, which
    // circle the whirlwind's anchor: in act 0 that lies 700 ahead of the
    // start at the road's height, out of the standing camera's view.
    {"O SETIFF", "draws only its rocks, round the whirlwind's anchor far ahead of act 0's start", Level::Gusteryn, Acts({0})},
    // The volcano's triggers, sound sources and clear marker; the lava sea
    // Zibex does not see from above 880 (act 0 starts at 1134); a raft floats
    // at the sea's height, 0 while no sea is placed, below acts 0 and 1's starts.
    {"MagmaCnt", "lava trigger: a collision box that hands its height and speed to the lava sea", Level::Cindrel, kEveryAct},
    {"O BLOW", "sound source: plays its roar every 318 passes, no model", Level::Cindrel, kEveryAct},
    {"O BLOW2", "silent sound source: no sound, no model", Level::Cindrel, kEveryAct},
    {"O CLROBJ", "clear marker: an invisible point that clears the stage when touched", Level::Cindrel, kEveryAct},
    // The ruin's markers, fog switch and clear marker; a light cone shows only
    // while the hand mirror it waits for is being turned.
    {"O Dou1", "door marker: keeps a place, draws nothing", Level::Vinecrypt, kEveryAct},
    {"O Dou2", "door marker: keeps a place, draws nothing", Level::Vinecrypt, kEveryAct},
    {"O FOG_SW", "fog switch: an invisible sphere that flips the dark room's darkness rule", Level::Vinecrypt, kEveryAct},
    {"O FOG_LI", "light cone: drawn only while the mirror of its AIM ID (1 in act 1's set file) is turned", Level::Vinecrypt,
     Acts({1})},
    {"O CLROBJ", "clear marker: an invisible point that clears the stage when touched", Level::Vinecrypt, kEveryAct},
    // The ice stage's gates live only in the trial run of the board; the
    // shimmer cycles the cave water's pictures and has no model.
    {"O Kuguri", "pass-through gate: retires at once outside the board's trial run", Level::Glacimor, kEveryAct},
    {"YuraYura", "water shimmer: writes the cave pool's texture, no model", Level::Glacimor, kEveryAct},
    {"O JPanel", "unnumbered, a panel is its chain's end and is not drawn: only act 0's set file numbers a chain",
     Level::Glacimor, Acts({1, 2, 3})},
    {"O Dd", "snowfall: wakes only once player 0 is down the board run past height -6650 (the kit's act-2 run takes "
             "it there)", Level::Glacimor, kEveryAct},
    // The ZERO fight's list names the jump panel; the kit numbers no chain there.
    {"O JPanel", "unnumbered, a panel is its chain's end and is not drawn: the ZERO fight's set files number no chain",
     Level::Zero, kEveryAct},
    {"COLD", "cold-air generator: breathes mist through the effect sprites and is never drawn itself",
     Level::Glacimor, kEveryAct},
    {"O ICEBAR1", "row of ice: builds its blocks only while its switch (flag 0) is pressed", Level::Glacimor, kEveryAct},
    {"O ICEBAR2", "row of ice: builds its blocks only while its switch (flag 1) is pressed", Level::Glacimor, kEveryAct},
    {"ACT12JOIN", "the act-0/1 join retires outside acts 0 and 1", Level::Glacimor, Acts({2, 3})},
    {"ACT23JOIN", "the act-1/2 join retires outside acts 1 and 2", Level::Glacimor, Acts({0, 3})},
    {"O SnowBoard", "act 2 entered directly starts with the board taken, and a stand spawned then leaves at once",
     Level::Glacimor, Acts({2})},
    {"O MURKOE", "placed 45 ahead with the kit's touch size 3 (reach 56): the player touches it and clears the stage "
     "on its first pass", Level::Glacimor, Acts({2, 3})},
    {"O MURKOE", "placed 45 ahead with the kit's touch size 3 (reach 56): the player touches it and clears the stage "
     "on its first pass", Level::Gusteryn, Acts({2})},
    {"O MURKOE", "placed 45 ahead with the kit's touch size 3 (reach 56): the player touches it and clears the stage "
     "on its first pass", Level::Jackorra, Acts({0})},
    {"O KINWALL", "the gold wall: a collision shape that blocks while the gold counter is below 400, no model",
     Level::Jackorra, kEveryAct},
    {"O CCYL2", "an invisible collision shape sized by its placement, no model", Level::Jackorra, kEveryAct},
    {"O HOSIN", "a launcher: an invisible shape that throws the player who touches it, no model", Level::Jackorra,
     kEveryAct},
    {"O MUD", "the mud level's keeper: it only tells when the level changed, no model", Level::Jackorra, kEveryAct},
    {"O MUDOUT", "a drain: it lowers the mud once the player steps up to it, no model", Level::Jackorra, kEveryAct},
    {"O HAHEN1", "a fragment of the golden statue: it lies about only once the statue is broken", Level::Jackorra,
     kEveryAct},
    {"O HAHEN2", "a fragment of the golden statue: it lies about only once the statue is broken", Level::Jackorra,
     kEveryAct},
    {"O HAHEN3", "a fragment of the golden statue: it lies about only once the statue is broken", Level::Jackorra,
     kEveryAct},
    {"O HAHEN4", "a fragment of the golden statue: it lies about only once the statue is broken", Level::Jackorra,
     kEveryAct},
    {"O HAHEN5", "a fragment of the golden statue: it lies about only once the statue is broken", Level::Jackorra,
     kEveryAct},
    {"O HAHEN6", "a fragment of the golden statue: it lies about only once the statue is broken", Level::Jackorra,
     kEveryAct},
    {"O ZIBZCOL", "the broken statue's box: collision only, once the statue is broken", Level::Jackorra, kEveryAct},
    {"O ZIBZ", "Zibex's own statue: nothing until his gold reaches 200, then the look the gold pile picks", Level::Jackorra,
     kEveryAct},
    {"O WSR", "steam emitter: blows its puffs through the effect sprites and is never drawn itself", Level::Jackorra,
     kEveryAct},
    {"O WSR2", "dust emitter: blows its puffs through the effect sprites and is never drawn itself", Level::Jackorra,
     kEveryAct},
    {"O LETSGO", "a guide point: it steers the player to the next point and is never drawn", Level::Jackorra,
     kEveryAct},
    {"O CCAP", "an invisible collision shape sized by its placement, no model", Level::Jackorra, kEveryAct},
    {"O CRECT2", "an invisible collision shape sized by its placement, no model", Level::Jackorra, kEveryAct},
    {"O TIKEIANIM", "the hall's land keeper: it steps the pool's pictures, which draw as the hall's land, no model",
     Level::Jackorra, kEveryAct},
    {"StartShot", "the plunger: an invisible box that shoots the ball up the table, no model", Level::Jackorra,
     kEveryAct},
    {"CC3", "the table camera: it moves the view to its presets, no model", Level::Jackorra, kEveryAct},
    {"O TELEPOT", "a teleport pot: its rings show only while it teleports a player stepped into it", Level::Jackorra,
     kEveryAct},
    {"RightLane", "a counting lane: an invisible box the ball rolls through, no model", Level::Jackorra, kEveryAct},
    {"O SLB", "a hall lamp: its action draws only with the hall's pack, which the tables do not load",
     Level::Jackorra, Acts({2, 3})},
    {"O SLG", "a hall lamp: its action draws only with the hall's pack, which the tables do not load",
     Level::Jackorra, Acts({2, 3})},
    {"O SLR", "a hall lamp: its action draws only with the hall's pack, which the tables do not load",
     Level::Jackorra, Acts({2, 3})},
    {"O SLY", "a hall lamp: its action draws only with the hall's pack, which the tables do not load",
     Level::Jackorra, Acts({2, 3})},
    {"O KBC", "a lit hall board: its action draws only with the hall's pack, which the tables do not load",
     Level::Jackorra, Acts({2, 3})},
    {"O KAZA", "a hall pillar: its action draws only with the hall's pack, which the tables do not load",
     Level::Jackorra, Acts({2, 3})},
    {"O FL", "a particle jet: blows its particles through the effect sprites and is never drawn itself",
     Level::Jackorra, kEveryAct},
    {"O DMGSPHERE", "an invisible hurting sphere sized by its placement, no model", Level::Jackorra, kEveryAct},
    {"Path", "the transfer paths: invisible zones, whose carrier shows only while it carries the ball",
     Level::Jackorra, kEveryAct},
    {"CardDisp", "the hand: shows on the screen's edge only once the ball has taken a card", Level::Jackorra,
     kEveryAct},
    {"Idea", "shows its idea only once three cards of value 4 were taken, and a lamp per idea-cap level reached: "
     "placed alone, with no card taken and the level at 1, nothing", Level::Jackorra, kEveryAct},
    {"Emergency", "a delayed kicker: an invisible sphere that kicks a ball held against it, no model", Level::Jackorra,
     kEveryAct},
    {"Bumper2", "its two bumpers stand at the first table's z -80 and -36.5 whatever its own place: far out of "
     "view of the hall's and the lower area's starts", Level::Jackorra, Acts({0, 1})},
    {"SitaAlEgg", "runs its own loop round the second table's deck wherever it is placed: far out of view of "
     "the lower area's start", Level::Jackorra, Acts({1})},
    {"UeAlEgg", "runs its own loop round the second table's deck wherever it is placed: far out of view of "
     "the lower area's start", Level::Jackorra, Acts({1})},
    {"O FANFAN", "drawn only while the camera stands in the column its parameters size: only act 0's kit record "
     "sizes one, and a fan placed unsized has no column", Level::Jackorra, Acts({1, 2, 3})},
    {"o_yougan", "hidden from Zibex above height 880: act 0's start is on the climb at 1134", Level::Cindrel, Acts({0})},
    {"O MASIBA", "floats at the lava sea's height, 0 with no sea placed: far below the starts of acts 0 and 1",
     Level::Cindrel, Acts({0, 1})},
    {"Ex Rock", "takes itself out on its first pass: never drawn", Level::Cindrel, kEveryAct},
    {"O MT KUSA", "the grass grows in act 2 only: in acts 0 and 1 it does nothing", Level::Cindrel, Acts({0, 1})},
    // The fortress's invisible kinds: a wall, emitters, markers and triggers.
    {"W_WALL", "wind wall: a collision shape that shelters the player from the tail wind", Level::Aerolune},
    {"TRAIL", "smoke emitter: the sky task draws its puffs as lines", Level::Aerolune},
    {"T_COLLI", "wind area: a marker shows only while the placing stop flags are set", Level::Aerolune},
    {"HOMING", "homing marker: a collision shape only", Level::Aerolune},
    {"SND_ENG", "engine sound source: no model", Level::Aerolune},
    {"NEXT ACT", "act trigger: a collision cylinder only", Level::Aerolune},
    // The silhouettes draw on the cloud sea only when they fly within 200 above it.
    // The water fight's static pieces keep their node of the square and
    // run and draw nothing themselves.
    {"O GRAS0", "static piece: keeps its node of the square; exec and display do nothing", Level::Murko0},
    {"O GRAS1", "static piece: keeps its node of the square; exec and display do nothing", Level::Murko0},
    {"O GRAS2", "static piece: keeps its node of the square; exec and display do nothing", Level::Murko0},
    {"O GRAS3", "static piece: keeps its node of the square; exec and display do nothing", Level::Murko0},
    {"S_WING", "cloud-sea silhouette: drawn only within 200 above the cloud sea, far below the deck", Level::Aerolune},
    {"S_MAP", "cloud-sea silhouette: drawn only within 200 above the cloud sea, far below the deck", Level::Aerolune},
    {"S_OBJ", "cloud-sea silhouette: drawn only within 200 above the cloud sea, far below the deck", Level::Aerolune},
    {"S_ENG", "cloud-sea silhouette: drawn only within 200 above the cloud sea, far below the deck", Level::Aerolune},
    {"HANG_B", "the swinging arm's middle: its main routine is empty", Level::Aerolune},
    {"HANG_C", "the swinging arm's follow-on ride: a path and its starter, no model", Level::Aerolune},
    // The tilting room's loose things are kept inside its two strips of the
    // act-2 deck (x 0-600, z 370-440 either side), away from where this run
    // places them, and are drawn there.
    {"O ROBO A", "kept inside the tilting room's strips, away from the placed spot", Level::Aerolune},
    {"O ROBO B", "kept inside the tilting room's strips, away from the placed spot", Level::Aerolune},
    {"O BUKET", "kept inside the tilting room's strips, away from the placed spot", Level::Aerolune},
    {"O BOX", "kept inside the tilting room's strips, away from the placed spot", Level::Aerolune},
    {"O UEKI", "kept inside the tilting room's strips, away from the placed spot", Level::Aerolune},
    // The large pole stands only while the outer deck's land group (bit 0) is
    // shown; act 1's collapse sets the mask to its own group (2).
    {"TOP_0", "runs only while land group bit 0 is shown: act 1's mask holds group 2 alone", Level::Aerolune, Acts({1})},
    {"EDGE_1", "runs only while land group bit 0 is shown: act 1's mask holds group 2 alone", Level::Aerolune, Acts({1})},
    {"TALAP_0", "runs only while land group bit 0 is shown: act 1's mask holds group 2 alone", Level::Aerolune, Acts({1})},
    {"CONNECT_0", "runs only while land group bit 0 is shown: act 1's mask holds group 2 alone", Level::Aerolune, Acts({1})},
    {"TALAP_1", "runs only while land group bit 0 is shown: act 1's mask holds group 2 alone", Level::Aerolune, Acts({1})},
    {"CYL_0", "runs only while land group bit 0 is shown: act 1's mask holds group 2 alone", Level::Aerolune, Acts({1})},
    {"CYL_1", "runs only while land group bit 0 is shown: act 1's mask holds group 2 alone", Level::Aerolune, Acts({1})},
    {"CYL_2", "runs only while land group bit 0 is shown: act 1's mask holds group 2 alone", Level::Aerolune, Acts({1})},
    // The village's scene changes and sound sources have no model; its
    // flames and smoke are sprites of the field's groups, drawn by the sprite
    // pool rather than by the placed task.
    {"C SCENECHG", "invisible cylinder: sends player 0 to the other act", Level::Past},
    {"O SOUND", "ambient sound source: a marker shows only while the stop flags are set", Level::Past},
    {"O BURNING", "spawns flames into the field's sprite group, which the sprite pool draws", Level::Past},
    {"O FIRESMOKE", "spawns puffs into the field's smoke group, which the sprite pool draws", Level::Past},
    {"O SMOKE", "spawns puffs into a sprite group of its own and sparks into the field's, which the pool draws",
     Level::Past},
    // The sixth water fight's smoke is a puff of the spinning effect group.
    {"SMOKE__", "spawns puffs into the spinning effect group, which the sprite pool draws", Level::Murko6},
    // The factory's fixed gates stand where the factory's plan puts them
    // (stages/forgemaw/gates.h), whatever their record says: far from the
    // place the run gives them. Its release trigger and scene changer are
    // invisible; its set files number no jump-panel chain.
    {"O GATE_A", "fixed gate: stands at its own place in the factory, out of sight of the run's place", Level::Forgemaw},
    {"O GATE_B", "fixed gate: stands at its own place in the factory, out of sight of the run's place", Level::Forgemaw},
    {"O GATE_C", "fixed gate: stands at its own place in the factory, out of sight of the run's place", Level::Forgemaw},
    {"O GATE_D", "fixed gate: stands at its own place in the factory, out of sight of the run's place", Level::Forgemaw},
    {"O GATE_E", "fixed gate: stands at its own place in the factory, out of sight of the run's place", Level::Forgemaw},
    {"O GATE_F", "fixed gate: stands at its own place in the factory, out of sight of the run's place", Level::Forgemaw},
    {"O GATE_G", "fixed gate: stands at its own place in the factory, out of sight of the run's place", Level::Forgemaw,
     Acts({0, 2})},
    {"C RELEASE", "invisible trigger: clears the stage when touched, or places the end capsule", Level::Forgemaw},
    {"C SCENECHANGER", "invisible box: sends player 0 to the scene of its code", Level::Forgemaw},
    {"C FAKE RYN", "invisible box: the chosen unit sends Ryn on to the high floor", Level::Forgemaw},
    {"C APP ZERO", "invisible box: calls the robot out of its shutter or wall at a touch", Level::Forgemaw},
    {"C KILL ZERO", "invisible box: removes the robot at a touch", Level::Forgemaw},
    {kUnnamedKind, "the factory's robot box: an invisible box that spawns, hides or deletes the robot companion",
     Level::Forgemaw},
    {"COLLI GACHA", "invisible wall: keeps capsules on its front side; its lines show only while play is stopped",
     Level::Forgemaw},
    {"O JPanel", "unnumbered, a panel is its chain's end and is not drawn: the factory's set files number no chain",
     Level::Forgemaw},
    // The storage plant's invisible kinds; its frogs wait for the water the
    // tanks let in, which the drain switch starts.
    {"C SCENECHANGER", "invisible box: sends player 0 to the act or stage of its code", Level::Steamvault},
    {"C SWITCH", "invisible box: turns its switch flag on when touched", Level::Steamvault},
    {"O BUBBLE", "its air bubbles start only under a surface: the plant's acts start dry, in the cabin",
     Level::Steamvault},
    {kUnnamedKind, "the plant's robot box: an invisible box that spawns, hides or deletes the robot companion",
     Level::Steamvault},
    {"NO WATER", "no-water zone: no collision record, no model", Level::Steamvault},
    {"GUBWJUMP", "sensor box that Gub recognises by its class: collision only", Level::Steamvault},
    {"O JPanel", "unnumbered, a panel is its chain's end and is not drawn: the plant's set files number no chain",
     Level::Steamvault, kEveryAct},
    {"S KAERU", "the plant's frogs wait for the water the tanks let in once the drain switch is on",
     Level::Steamvault, Acts({0})},
    {"O Crash TV", "the large monitor stands in act 1's monitor room (540, 153, -2789.4) whatever its own place: "
     "out of its reach of the act's start, it ends on its first pass", Level::Steamvault, Acts({1})},
};

// Kinds that should draw and do not yet, with the part of the game whose
// change will mend them. Remove a row as its fix lands; a row whose kind now
// draws fails the run, so the list stays true.
// Found when the shares began to play acts, not levels: these draw in act 2
// after acts 0 and 1 were started in the same process, and nothing when act 2
// is the first act a process starts, as a player's start there would be.
constexpr const char* kAeroluneActTwoAlone =
    "draws nothing when act 2 is the first act the process starts (after acts 0 and 1 it draws): to be found and mended";
struct Pending {
    int level;
    int act;  // -1: every act
    const char* name;
    const char* owner;
    const char* why;
    bool crashes = false;  // not placed at all: it would end the run
};
const Pending kPendingDraws[] = {
    // Owners: A the binding (core/bind), enemies and fishing; B Rushvane,
    // Gusteryn, Nimbrel and Dunmarro; C Lumifair, Lumitrack and the hammer
    // game; D Tidemarl; E the characters; F the water fights; G the
    // gambling hall's goal gem and the rest of its hall; H the flying ship;
    // I the storage plant.
    {Level::Aerolune, 2, "TOP_0", "H", kAeroluneActTwoAlone},
    {Level::Aerolune, 2, "EDGE_1", "H", kAeroluneActTwoAlone},
    {Level::Aerolune, 2, "TALAP_0", "H", kAeroluneActTwoAlone},
    {Level::Aerolune, 2, "CONNECT_0", "H", kAeroluneActTwoAlone},
    {Level::Aerolune, 2, "TALAP_1", "H", kAeroluneActTwoAlone},
    {Level::Aerolune, 2, "CYL_0", "H", kAeroluneActTwoAlone},
    {Level::Aerolune, 2, "CYL_1", "H", kAeroluneActTwoAlone},
    {Level::Aerolune, 2, "CYL_2", "H", kAeroluneActTwoAlone},
    {Level::Tidemarl, -1, "O EME P", "E", "a hunt object: it leaves at once unless Brakklod's hunt of the act knows its id, and no act here holds a hunt (EmeraldPieceMain)"},
    {Level::Gusteryn, -1, "O EME P", "E", "a hunt object: it leaves at once unless Brakklod's hunt of the act knows its id, and no act here holds a hunt (EmeraldPieceMain)"},
    {Level::Rushvane, 0, "O EME P", "E", "a hunt object: it leaves at once unless Brakklod's hunt of the act knows its id; only act 2 holds a hunt here, where the run plays it with him (EmeraldPieceMain)"},
    {Level::Rushvane, 1, "O EME P", "E", "a hunt object: it leaves at once unless Brakklod's hunt of the act knows its id; only act 2 holds a hunt here, where the run plays it with him (EmeraldPieceMain)"},
    {Level::Aerolune, 0, "O EME P", "E", "a hunt object: it leaves at once unless Brakklod's hunt of the act knows its id; only act 2 holds a hunt here, where the run plays it with him (EmeraldPieceMain)"},
    {Level::Aerolune, 1, "O EME P", "E", "a hunt object: it leaves at once unless Brakklod's hunt of the act knows its id; only act 2 holds a hunt here, where the run plays it with him (EmeraldPieceMain)"},
    {Level::VellgroveFirst, -1, "O EME P", "E", "a hunt object: it leaves at once unless Brakklod's hunt of the act knows its id, and no act here holds a hunt (EmeraldPieceMain)"},
    {Level::VellgroveFirst + 1, -1, "O EME P", "E", "a hunt object: it leaves at once unless Brakklod's hunt of the act knows its id, and no act here holds a hunt (EmeraldPieceMain)"},
    {Level::VellgroveLast, -1, "O EME P", "E", "a hunt object: it leaves at once unless Brakklod's hunt of the act knows its id, and no act here holds a hunt (EmeraldPieceMain)"},
    {Level::Glacimor, -1, "O EME P", "E", "a hunt object: it leaves at once unless Brakklod's hunt of the act knows its id, and no act here holds a hunt (EmeraldPieceMain)"},
    {Level::Forgemaw, -1, "O EME P", "E", "a hunt object: it leaves at once unless Brakklod's hunt of the act knows its id, and no act here holds a hunt (EmeraldPieceMain)"},
    {Level::Jackorra, 1, "O EME P", "E", "a hunt object: it leaves at once unless Brakklod's hunt of the act knows its id; only act 0 holds a hunt here, where the run plays it with him (EmeraldPieceMain)"},
    {Level::Jackorra, 2, "O EME P", "E", "a hunt object: it leaves at once unless Brakklod's hunt of the act knows its id; only act 0 holds a hunt here, where the run plays it with him (EmeraldPieceMain)"},
    {Level::Jackorra, 3, "O EME P", "E", "a hunt object: it leaves at once unless Brakklod's hunt of the act knows its id; only act 0 holds a hunt here, where the run plays it with him (EmeraldPieceMain)"},
    {Level::Dunmarro, -1, "O EME P", "E", "a hunt object: it leaves at once unless Brakklod's hunt of the act knows its id, and no act here holds a hunt (EmeraldPieceMain)"},
    {Level::Steamvault, -1, "O EME P", "E", "a hunt object: it leaves at once unless Brakklod's hunt of the act knows its id, and no act here holds a hunt (EmeraldPieceMain)"},
    {Level::Cindrel, 0, "O EME P", "E", "a hunt object: it leaves at once unless Brakklod's hunt of the act knows its id; only act 2 holds a hunt here, where the run plays it with him (EmeraldPieceMain)"},
    {Level::Cindrel, 1, "O EME P", "E", "a hunt object: it leaves at once unless Brakklod's hunt of the act knows its id; only act 2 holds a hunt here, where the run plays it with him (EmeraldPieceMain)"},
    {Level::Vinecrypt, 0, "O EME P", "E", "a hunt object: it leaves at once unless Brakklod's hunt of the act knows its id; only act 1 holds a hunt here, where the run plays it with him (EmeraldPieceMain)"},
    {Level::Vinecrypt, 2, "O EME P", "E", "a hunt object: it leaves at once unless Brakklod's hunt of the act knows its id; only act 1 holds a hunt here, where the run plays it with him (EmeraldPieceMain)"},
    {Level::Zero, -1, "O EME P", "E", "a hunt object: it leaves at once unless Brakklod's hunt of the act knows its id, and no act here holds a hunt (EmeraldPieceMain)"},
};

// Kinds that only one character's set files place, played with that
// character: they act for no other player.
struct PlayedBy {
    const char* name;
    int character;
    const char* reason;
};
const PlayedBy kPlayedBy[] = {
    {"S KAERU", Character::Gub, "a frog of the fishing stages: without Gub's lure in the stage it does nothing"},
    {"S BIGKAERU", Character::Gub, "a frog of the fishing stages: without Gub's lure in the stage it does nothing"},
    {"S GUBKAERU", Character::Gub, "a frog of the fishing stages: without Gub's lure in the stage it does nothing"},
    {"O KZIBEXZO", Character::Brakklod, "the golden statue breaks for the others; Zibex has a statue of his own"},
};

// Kinds that show only once play has come to a state that standing at the
// start never reaches: each is placed with records of the level's own kinds
// that bring the game there: a kind placed where the kit's set file places
// it, and zones round it.
struct ZoneRecord {
    const char* name;
    float halfSize[3];
};
struct LeadIn {
    int level;
    const char* name;
    const char* why;
    const char* seat;               // placed as the kit places it: the zones stand round it
    std::vector<ZoneRecord> around; // in this order
};
// The cart race's goal robot shows from the last lap's first checkpoint on
// (race step 7): the goal zone counts a lap after a next zone, a next zone
// after a previous one moves the race on by a step. The race seats the
// player in the kit's cart at the start; a goal, a previous and a next zone
// round the cart are met in that order on every pass, each pass a lap with
// its checkpoint: on the third the race reaches step 7. (The set manager
// makes the records' tasks in order and a task list runs its newest first:
// the zones are placed next, previous, goal.)
const LeadIn kLeadIns[] = {
    {Level::Lumitrack, "GOAL ROBOT", "three laps' zones round the seated player: the race reaches its last lap's checkpoint",
     "E Cart",
     {{"NEXT ZONE", {20.0f, 40.0f, 20.0f}}, {"PREVIOUS ZONE", {20.0f, 40.0f, 20.0f}},
      {"GOAL ZONE", {20.0f, 40.0f, 20.0f}}}},
};

const LeadIn* FindLeadIn(int level, const char* name) {
    for (const LeadIn& l : kLeadIns) {
        if (l.level == level && std::strcmp(l.name, name) == 0) return &l;
    }
    return nullptr;
}

// Kinds that stay only as the carrier of a target Brakklod's hunt of the act
// drew: in an act with a hunt they are played with him, placed once for each
// id the hunt can draw for its first target (0x10-0x1F), all at one place;
// the carrier of the drawn id stays and the others leave. In acts without a
// hunt they leave at once (their rows in kPendingDraws).
const char* const kHuntCarriers[] = {"O EME P"};
constexpr uint32_t kFirstTargetIds = 0x10, kFirstTargetIdCount = 16;

bool IsHuntCarrierHere(int level, int act, const char* name) {
    if (FindHuntRow(level, act) == nullptr) return false;
    for (const char* carrier : kHuntCarriers) {
        if (std::strcmp(carrier, name) == 0) return true;
    }
    return false;
}

const PlayedBy* FindPlayedBy(const char* name) {
    for (const PlayedBy& p : kPlayedBy) {
        if (std::strcmp(p.name, name) == 0) return &p;
    }
    return nullptr;
}

const Undrawn* FindUndrawn(int level, int act, const char* name) {
    for (const Undrawn& u : kDrawsNothing) {
        if (u.name[0] != '\0' && (u.level == level || u.level < 0) && (u.acts >> act & 1u) != 0 &&
            std::strcmp(u.name, name) == 0)
            return &u;
    }
    return nullptr;
}

const Pending* FindPending(int level, int act, const char* name) {
    for (const Pending& p : kPendingDraws) {
        if (p.name[0] != '\0' && (p.level == level || p.level < 0) && (p.act == act || p.act < 0) &&
            std::strcmp(p.name, name) == 0)
            return &p;
    }
    return nullptr;
}

// ---- the levels ----

// Every level's own lists; a level is built when it has a level task.
const LevelObjectLists* const kLevelLists[] = {
    &HammerGameObjectLists, &TidemarlObjectLists, &GusterynObjectLists, &LumifairObjectLists,
    &RushvaneObjectLists,   &CindrelObjectLists,  &AeroluneObjectLists, &VinecryptObjectLists,
    &GlacimorObjectLists,   &JackorraObjectLists, &ForgemawObjectLists, &SteamvaultObjectLists,
    &LumitrackObjectLists,  &NimbrelAObjectLists, &NimbrelBObjectLists, &DunmarroObjectLists,
    &ZeroObjectLists,       &VellgroveObjectLists, &Vellgrove27ObjectLists, &Vellgrove28ObjectLists,
    &SkarnholdOutObjectLists, &SkarnholdInObjectLists,
    &OrlumbraObjectLists,   &PastObjectLists,       &Murko0ObjectLists,
    &Murko2ObjectLists,     &Murko6ObjectLists,
    &StompaxObjectLists,
    &PerfectMurkoObjectLists,
};

// Levels with a level task that place nothing through an object list: the
// creature garden builds its gardens' things itself; the fourth water fight
// makes its pads, floaters and boundary from its own set-up; the first Q-701
// fight's level task makes the robot, as the Stingrax, Coilrax and Q701R
// fights' level tasks make theirs (their set files place only rings, through
// the ring-only list of every level without lists of its own).
bool PlacesNoListedKinds(int level) {
    return (level >= Level::GardenFirst && level <= Level::GardenLast) || level == Level::Murko4 ||
           level == Level::Q701 || level == Level::Stingrax || level == Level::Coilrax || level == Level::Q701R;
}

// The stems of a level's set files, one per played act, as the stage loads
// them: the acts a level plays are those it has a set file for.
struct SetStems {
    int level;
    const char* prefix;
    bool numbered;  // prefix + the act as two digits; else the prefix alone
    int acts;
    int firstStem = 0; // the number of act 0's stem (Skarnhold inside: 30)
};
const SetStems kSetStems[] = {
    {Level::HammerGame, "00", true, 2},  {Level::Tidemarl, "01", true, 3},   {Level::Gusteryn, "02", true, 3},
    {Level::Lumifair, "03", true, 3},    {Level::Rushvane, "04", true, 3},   {Level::Lumitrack, "MCart", true, 6},
    {Level::Cindrel, "05", true, 3},     {Level::Aerolune, "06", true, 3},   {Level::Murko0, "15", true, 1},
    {Level::Vinecrypt, "07", true, 3},   {Level::Glacimor, "08", true, 4},   {Level::Jackorra, "09", true, 4},
    {Level::Forgemaw, "10", true, 3},    {Level::Steamvault, "12", true, 4},
    {Level::NimbrelA, "Sht1", false, 1}, {Level::NimbrelB, "Sht2", false, 1}, {Level::Dunmarro, "SBoard", true, 2},
    {Level::VellgroveFirst, "VG", true, 6}, {Level::VellgroveFirst + 1, "VG", true, 6},
    {Level::VellgroveLast, "VG", true, 6},  {Level::SkarnholdOut, "SK", true, 6},
    {Level::SkarnholdIn, "SK", true, 6, 30}, {Level::Orlumbra, "OL", true, 4},
    {Level::Past, "Past", true, 3},
    {Level::Murko2, "16", true, 1},
    {Level::Murko6, "18", true, 2},
    {Level::Stompax, "gxm2", false, 1},
    {Level::Zero, "zero", false, 1},
    {Level::PerfectMurko, "19", true, 1},
};

const SetStems* StemsOf(int level) {
    for (const SetStems& s : kSetStems) {
        if (s.level == level) return &s;
    }
    return nullptr;
}

// The act's set file of a character (Zibex's unless said).
std::string SetFileName(const SetStems& stems, int act, int character = Character::Zibex) {
    char name[64];
    const char* suffix = CharacterFileSuffixTable[character];
    if (stems.numbered) {
        std::snprintf(name, sizeof name, "SYSTEM/set%s%02d%s.bin", stems.prefix, stems.firstStem + act, suffix);
    } else {
        std::snprintf(name, sizeof name, "SYSTEM/set%s%s.bin", stems.prefix, suffix);
    }
    return name;
}

// ---- set files ----

// One placement record of a set file: kind index, rotation, position and
// the three parameters.
struct Placement {
    uint16_t kind = 0;
    int16_t rotation[3]{};
    float position[3]{};
    float parameters[3]{};
};

void PutU16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void PutU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutF32(std::string& s, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(s, v);
}

// The file: a count, 28 bytes of header, then 32 bytes per record.
std::string SetImage(const std::vector<Placement>& records) {
    std::string s;
    PutU32(s, static_cast<uint32_t>(records.size()));
    s.append(28, '\0');
    for (const Placement& r : records) {
        PutU16(s, r.kind);
        for (int16_t a : r.rotation) PutU16(s, static_cast<uint16_t>(a));
        for (float f : r.position) PutF32(s, f);
        for (float f : r.parameters) PutF32(s, f);
    }
    return s;
}

uint32_t GetU32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
    return v;
}
float GetF32(const std::string& s, size_t at) {
    const uint32_t v = GetU32(s, at);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// The kit's records of an act (its own set file, kept aside by the run
// folder's maker as kit-set*.bin in lower case), for the parameters a kind
// is placed with.
std::vector<Placement> KitRecords(const SetStems& stems, int act) {
    std::string name = SetFileName(stems, act);
    name.replace(0, std::strlen("SYSTEM/set"), "kit-set");
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::ifstream in(name, std::ios::binary);
    std::vector<Placement> records;
    if (!in) return records;
    const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (image.size() < 32) return records;
    const uint32_t count = GetU32(image, 0);
    for (uint32_t i = 0; i < count && 32 + 32 * (size_t(i) + 1) <= image.size(); ++i) {
        const size_t at = 32 + 32 * size_t(i);
        Placement p;
        p.kind = static_cast<uint16_t>(GetU32(image, at) & 0xFFFF);
        for (int k = 0; k < 3; ++k) {
            p.rotation[k] = static_cast<int16_t>((GetU32(image, at + 2 + 2 * k) & 0xFFFF));
            p.position[k] = GetF32(image, at + 8 + 4 * k);
            p.parameters[k] = GetF32(image, at + 20 + 4 * k);
        }
        records.push_back(p);
    }
    return records;
}

// Writes the level's set files of a character: `act`'s holds the records,
// the others none.
void WriteSetFiles(const SetStems& stems, int act, const std::vector<Placement>& records,
                   int character = Character::Zibex) {
    for (int a = 0; a < stems.acts; ++a) {
        const std::string name = SetFileName(stems, a, character);
        const std::string image = SetImage(a == act ? records : std::vector<Placement>{});
        std::ofstream(name + ".new", std::ios::binary | std::ios::trunc).write(image.data(),
                                                                              static_cast<std::streamsize>(image.size()));
        fs::rename(name + ".new", name);
    }
}

// ---- who drew ----

host::gfx::RecordingDevice* Recording;

// The placed kind's tasks: the placed task's root, and top-level tasks its
// tasks created. A task whose root is one of these is the kind's.
std::set<Task*> Owned;
// Queue spans the kind's tasks filled this frame: [from, to).
std::vector<std::pair<uintptr_t, uintptr_t>> LateSpans;
int DeviceDraws = 0;

Task* RootOf(Task* t) {
    while (t->parent != nullptr) t = t->parent;
    return t;
}

// The object-list index of the kind played (its lead-in's records place
// other kinds, whose draws are not its own).
int PlayedKind = -1;

bool IsOwned(Task* t) {
    Task* root = RootOf(t);
    if (Owned.count(root) != 0) return true;
    if (root->status == nullptr) return false;
    return PlayedKind < 0 || root->status->record == nullptr || (root->status->record->kind & 0x0FFF) == PlayedKind;
}

std::set<Task*> TopTasks() {
    std::set<Task*> tasks;
    for (Task* head : TaskListHeads) {
        for (Task* t = head; t != nullptr; t = t->next) tasks.insert(t);
    }
    return tasks;
}

uint64_t CallsSoFar() { return Recording->calls().size() + Recording->droppedCalls(); }

bool IsDraw(host::gfx::CallKind k) {
    using host::gfx::CallKind;
    return k == CallKind::DrawPrimitive || k == CallKind::DrawIndexedPrimitive || k == CallKind::DrawPrimitiveUP ||
           k == CallKind::DrawIndexedPrimitiveUP;
}

// A still object that is also land hands a copy of its model to the
// stage's draw tree, whose task draws every copy from then on: while the
// tree holds a copy of one of the kind's tasks, the tree's draws are the
// kind's.
bool HoldsDrawTreeCopy(const Task* t) {
    if (t->destructor == ReleaseDynColTreeObject && t->work != nullptr && t->work->workPtrA != nullptr) return true;
    for (const Task* c = t->firstChild; c != nullptr; c = c->next) {
        if (HoldsDrawTreeCopy(c)) return true;
    }
    return false;
}

bool DrawTreeHoldsOwnedCopy() {
    for (const Task* root : Owned) {
        if (HoldsDrawTreeCopy(root)) return true;
    }
    return false;
}

void CountingExec(Task* t, TaskFunc exec) {
    const bool drawTree = exec == ObjectSystemDisplay && DrawTreeHoldsOwnedCopy();
    if (!IsOwned(t) && !drawTree) {
        exec(t);
        return;
    }
    if (!drawTree && t->parent == nullptr && t->status != nullptr) Owned.insert(t);
    const std::set<Task*> before = TopTasks();
    const uint64_t callsBefore = CallsSoFar();
    const auto lateBefore = reinterpret_cast<uintptr_t>(LateQueueTop());
    exec(t);
    const auto lateAfter = reinterpret_cast<uintptr_t>(LateQueueTop());
    if (lateAfter > lateBefore) LateSpans.emplace_back(lateBefore, lateAfter);
    const uint64_t made = CallsSoFar() - callsBefore;
    const auto& calls = Recording->calls();
    for (uint64_t i = made < calls.size() ? calls.size() - made : 0; i < calls.size(); ++i) DeviceDraws += IsDraw(calls[i].kind);
    for (Task* n : TopTasks()) {
        if (before.count(n) == 0) Owned.insert(n);
    }
}

// Every model and chunk model drawn while the kind is played: the kind's
// own models (those its slot row names) are looked for among them.
std::set<const void*> DrawnModels;
void NoteDrawnModel(const void* model) { DrawnModels.insert(model); }

void AddTreeModels(const ObjectNode* node, std::set<const void*>& models, int depth = 0) {
    for (; node != nullptr && depth < 256; node = node->sibling) {
        if (node->model != nullptr) models.insert(node->model);
        AddTreeModels(node->child, models, depth + 1);
    }
}

// The models of the kind's bound tree and action slots.
std::set<const void*> OwnModels(const KindModelSlots& row) {
    std::set<const void*> models;
    for (const ModelSlot& slot : row.slots) {
        const void* held = slot.held != nullptr && slot.bound() ? slot.held() : nullptr;
        if (held == nullptr) continue;
        if (slot.shape == SlotShape::Model) models.insert(held);
        if (slot.shape == SlotShape::Tree) AddTreeModels(static_cast<const ObjectNode*>(held), models);
        if (slot.shape == SlotShape::Action) AddTreeModels(static_cast<const Action*>(held)->object, models);
    }
    return models;
}

// Late entries of this frame that the kind's tasks queued.
int OwnedLateEntries() {
    int n = 0;
    for (int32_t b = 0; b < kLateBucketCount; ++b) {
        for (const LateDrawEntry* e = LateBucketFirst(b); e != nullptr; e = e->next) {
            const auto at = reinterpret_cast<uintptr_t>(e);
            for (const auto& [from, to] : LateSpans) n += at >= from && at < to;
            // A model queued for sorted drawing is drawn at the flush.
            if ((e->kind & kLateKindMask) == kLateModel) DrawnModels.insert(static_cast<const LateModelEntry*>(e)->model);
        }
    }
    return n;
}

// ---- the game ----

Matrix MatrixStack[128];
alignas(32) FileSystemBlock KitFileSystem;
alignas(32) DirectoryRecord KitDirectories[712];
ManagedTexture KitTextures[2048];

// One step of the game drawn as the main loop draws a frame: the step, the
// late draws it queued, the message windows, the present.
int StepGame() {
    LateSpans.clear();
    OpenFrameDraw();
    ResetLateDraw();
    kvSetZCompare(3);
    GameModeStep();
    const int late = OwnedLateEntries();
    FlushLateDraw();
    DrawMessageWindows();
    EV_FlushPvmRelease();
    ReleaseClosedMessageWindows();
    CloseFrameDraw();
    kvRunFrameCallbacks();
    kvEndScene();
    kvPresent();
    kvClear();
    kvBeginScene();
    // Roots that died are forgotten: the pool hands their records out again.
    const std::set<Task*> live = TopTasks();
    for (auto it = Owned.begin(); it != Owned.end();) it = live.count(*it) ? std::next(it) : Owned.erase(it);
    return late;
}

struct Outcome {
    bool playing = false;  // the stage reached play
    int passes = 0;        // unpaused passes run
    bool spawned = false;
    int draws = 0;         // device draws of the kind's tasks
    int late = 0;          // late entries they queued
    Vec3 player{}, camera{}, cameraTarget{};
    uint64_t allDraws = 0; // every task's, the run's whole
    // The kind's slot row as play found it: its empty slots, and how many of
    // the models its bound slots hold were drawn.
    bool hasRow = false;
    const char* noModel = nullptr;
    std::string unbound;
    int ownModels = 0;
    int ownModelsDrawn = 0;
    // Whether the kind counts as drawn: a draw of its tasks, or one of its
    // own models drawn by whatever drew it (the stage's draw tree holding a
    // copy of its node). Models queued for sorted drawing are queued mesh by
    // mesh as copies, which the count of its own models does not see.
    bool drew() const { return draws + late + ownModelsDrawn > 0; }
};

// The name and level of the kind played (null between kinds).
const char* PlayedName = nullptr;
int PlayedLevel = -1;

// Reads the played kind's row while its stage holds what it bound.
void ReadSlotRow(Outcome& out) {
    const KindModelSlots* row = PlayedName != nullptr ? FindKindModelSlots(PlayedName, PlayedLevel) : nullptr;
    out.hasRow = row != nullptr;
    if (row == nullptr) return;
    out.noModel = row->noModel;
    const std::string_view kind[] = {PlayedName};
    out.unbound = UnboundModelSlotText(kind, PlayedLevel);
    const std::set<const void*> own = OwnModels(*row);
    out.ownModels = static_cast<int>(own.size());
    out.ownModelsDrawn = 0;
    for (const void* m : own) out.ownModelsDrawn += DrawnModels.count(m) != 0;
}

// Starts the level and act with what the set files hold and runs `passes`
// unpaused passes; stops early once the kind has drawn when `untilDrawn`.
Outcome PlayAct(int level, int act, int passes, bool untilDrawn, host::input::ScopedScriptedInput& input,
                int character = Character::Zibex) {
    Outcome out;
    StartFreshGame();
    // Every kind starts from the same random numbers, whatever ran before.
    crt_srand(1);
    ResetObjectListTable();
    SetCurrentCharacter(static_cast<uint16_t>(character));
    SetLevelAndAct(static_cast<uint8_t>(level), static_cast<uint8_t>(act));
    ResetPlayState();
    SetGameMode(GameModeId::StoryStage);
    Owned.clear();
    DeviceDraws = 0;
    DrawnModels.clear();
    for (int step = 0; step < kStartSteps + passes * 4 && out.passes < passes; ++step) {
        input.script.releaseAllKeys();
        kvKeyboardFrameCallback();
        UpdateInput();
        const bool play = GameMode == GameModeId::StoryStage && GameState == PlayState::Play;
        if (!out.playing && !play && step >= kStartSteps) break;
        out.playing = out.playing || play;
        const int late = StepGame();
        for (const host::gfx::RecordedCall& c : Recording->calls()) out.allDraws += IsDraw(c.kind);
        Recording->clearCalls();
        if (play) {
            ++out.passes;
            out.late += late;
        }
        for (int i = 0; i < SetStatusCount; ++i) out.spawned = out.spawned || SetStatusTable[i].spawnCount > 0;
        out.draws = DeviceDraws;
        if (play) ReadSlotRow(out);
        if (untilDrawn && out.drew() && out.passes > 0) break;
    }
    out.draws = DeviceDraws;
    if (PlayerTaskWorks[0] != nullptr) out.player = PlayerTaskWorks[0]->position;
    out.camera = CameraData.position;
    out.cameraTarget = CameraData.target;
    StopStage();
    CleanUpStage();
    ReleaseStageFiles(0);
    return out;
}

std::vector<std::string> faults;
void Fault(const std::string& what) { faults.push_back(what); }

// Where a character stands after a few passes on an empty act, and which
// way the camera looks past it: each kind goes a little ahead, in view.
struct Ahead {
    bool playing = false;
    Vec3 at{};
    float dx = 1.0f, dz = 0.0f;
};

Ahead ProbeAhead(const SetStems& stems, int level, int act, int character, host::input::ScopedScriptedInput& input) {
    WriteSetFiles(stems, act, {}, character);
    const Outcome probe = PlayAct(level, act, kProbePasses + OpeningPasses(level), false, input, character);
    Ahead a;
    a.playing = probe.playing;
    a.at = probe.player;
    float dx = probe.player.x - probe.camera.x, dz = probe.player.z - probe.camera.z;
    // A camera that looks away from the player (a fight's opening turning
    // round the boss) has the kinds ahead of itself, where it looks.
    const float lx = probe.cameraTarget.x - probe.camera.x, lz = probe.cameraTarget.z - probe.camera.z;
    if (dx * lx + dz * lz < 0.0f) {
        a.at = {probe.camera.x, probe.player.y, probe.camera.z};
        dx = lx;
        dz = lz;
    }
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d > 1.0f) {
        a.dx = dx / d;
        a.dz = dz / d;
    }
    std::printf("act %02d/%d: character %d at %.1f %.1f %.1f, camera at %.1f %.1f %.1f, all draws %llu\n", level, act,
                character, probe.player.x, probe.player.y, probe.player.z, probe.camera.x, probe.camera.y,
                probe.camera.z, static_cast<unsigned long long>(probe.allDraws));
    return a;
}

int KindIndex(const ObjectList& list, const char* name) {
    for (uint32_t j = 0; j < list.count; ++j) {
        if (std::strcmp(list.entries[j].name, name) == 0) return static_cast<int>(j);
    }
    return -1;
}

// The seat as the kit places it and the zones round it.
std::vector<Placement> LeadInRecords(const LeadIn& leadIn, const ObjectList& list, const std::vector<Placement>& kit) {
    std::vector<Placement> out;
    const int seat = KindIndex(list, leadIn.seat);
    for (const Placement& r : kit) {
        if (seat >= 0 && (r.kind & 0x0FFF) == seat) {
            out.push_back(r);
            break;
        }
    }
    if (out.empty()) {
        Fault(std::string("the kit places no \"") + leadIn.seat + "\" for " + leadIn.name + "'s lead-in");
        return out;
    }
    for (const ZoneRecord& z : leadIn.around) {
        const int index = KindIndex(list, z.name);
        if (index < 0) {
            Fault(std::string("the lead-in's kind \"") + z.name + "\" is not in the list");
            continue;
        }
        Placement r;
        r.kind = static_cast<uint16_t>(index);
        std::memcpy(r.position, out.front().position, sizeof r.position);
        std::memcpy(r.parameters, z.halfSize, sizeof r.parameters);
        out.push_back(r);
    }
    return out;
}

// Plays each kind of one act; the kinds that failed, by name.
void PlayKinds(int level, int act, const ObjectList& list, int onlyKind, host::input::ScopedScriptedInput& input) {
    const SetStems* stems = StemsOf(level);
    if (stems == nullptr) {
        Fault("level " + std::to_string(level) + " has a level task but no set file stems in this run");
        return;
    }
    // Each kind goes a little ahead of its player's start, in view; each
    // character starts where its own start row puts it.
    std::map<int, Ahead> probes;
    auto aheadOf = [&](int character) -> const Ahead* {
        if (probes.count(character) == 0) probes[character] = ProbeAhead(*stems, level, act, character, input);
        return probes[character].playing ? &probes[character] : nullptr;
    };
    if (aheadOf(Character::Zibex) == nullptr) {
        Fault("level " + std::to_string(level) + " act " + std::to_string(act) + " never reached play");
        return;
    }
    const std::vector<Placement> kit = KitRecords(*stems, act);
    for (uint32_t k = 0; k < list.count; ++k) {
        ObjectListEntry e = list.entries[k];
        if (e.name == nullptr) e.name = kUnnamedKind; // a row the list holds without a name
        if (onlyKind >= 0 && static_cast<int>(k) != onlyKind) continue;
        if (e.main == nullptr) {
            std::printf("kind %02d/%d %3u %-16s skipped: the list holds it without a routine, so it never spawns\n",
                        level, act, k, e.name);
            continue;
        }
        const Pending* crashing = FindPending(level, act, e.name);
        if (crashing != nullptr && crashing->crashes) {
            std::printf("kind %02d/%d %3u %-16s not placed: %s (%s)\n", level, act, k, e.name, crashing->why,
                        crashing->owner);
            continue;
        }
        const PlayedBy* playedBy = FindPlayedBy(e.name);
        const bool huntCarrier = IsHuntCarrierHere(level, act, e.name);
        const int character = huntCarrier ? Character::Brakklod
                              : playedBy != nullptr ? playedBy->character
                                                    : Character::Zibex;
        if (playedBy != nullptr) std::printf("kind %02d/%d %3u %-16s played by character %d: %s\n", level, act, k,
                                             e.name, character, playedBy->reason);
        if (huntCarrier) std::printf("kind %02d/%d %3u %-16s played by character %d: a carrier of the act's hunt\n",
                                     level, act, k, e.name, character);
        const Ahead* ahead = aheadOf(character);
        if (ahead == nullptr) {
            Fault("level " + std::to_string(level) + " act " + std::to_string(act) + " never reached play with character " +
                  std::to_string(character));
            continue;
        }
        Placement p;
        for (const Placement& r : kit) {
            if ((r.kind & 0x0FFF) == k) {
                p = r;
                break;
            }
        }
        p.kind = static_cast<uint16_t>(k | (p.kind & 0xF000));
        p.position[0] = ahead->at.x + ahead->dx * kAhead;
        p.position[1] = ahead->at.y;
        p.position[2] = ahead->at.z + ahead->dz * kAhead;

        std::vector<Placement> placed{p};
        if (huntCarrier) {
            placed.clear();
            for (uint32_t id = kFirstTargetIds; id < kFirstTargetIds + kFirstTargetIdCount; ++id) {
                Placement carrier = p;
                carrier.rotation[0] = carrier.rotation[1] = 0; // no second-position flag
                carrier.rotation[2] = static_cast<int16_t>(id);
                placed.push_back(carrier);
            }
        }
        if (const LeadIn* leadIn = FindLeadIn(level, e.name)) {
            std::printf("kind %02d/%d %3u %-16s led in: %s\n", level, act, k, e.name, leadIn->why);
            for (const Placement& r : LeadInRecords(*leadIn, list, kit)) placed.push_back(r);
        }
        WriteSetFiles(*stems, act, placed, character);
        PlayedKind = static_cast<int>(k);
        PlayedName = e.name;
        PlayedLevel = level;
        const Outcome o = PlayAct(level, act, kPasses + OpeningPasses(level), true, input, character);
        PlayedKind = -1;
        PlayedName = nullptr;
        if (character != Character::Zibex) WriteSetFiles(*stems, act, {}, character);
        const bool drew = o.drew();
        const Undrawn* undrawn = FindUndrawn(level, act, e.name);
        const Pending* pending = FindPending(level, act, e.name);
        std::printf("kind %02d/%d %3u %-16s %s draws %d late %d own models %d/%d passes %d%s%s%s\n", level, act, k,
                    e.name, o.spawned ? "spawned" : "unspawned", o.draws, o.late, o.ownModelsDrawn, o.ownModels,
                    o.passes, undrawn ? " (draws nothing)" : "", pending ? " (pending)" : "",
                    o.hasRow ? "" : " (no slot row)");
        const std::string where = "level " + std::to_string(level) + " act " + std::to_string(act) + " kind " +
                                  std::to_string(k) + " \"" + e.name + "\"";
        if (!o.playing) {
            Fault(where + ": the stage never reached play");
        } else if (!o.hasRow && e.name != kUnnamedKind) {
            // Every kind a list places has a slot row, which says what it draws
            // or why it draws nothing (core/bind/slot_binding.h); rows are
            // found by name, so a row the list holds without one has none.
            Fault(where + " has no slot row");
        } else if (undrawn != nullptr) {
            if (drew) Fault(where + " drew, but is listed as drawing nothing (" + undrawn->reason + ")");
        } else if (pending != nullptr) {
            if (drew) Fault(where + " now draws: remove its row from the pending list (" + pending->owner + ")");
        } else if (!o.spawned) {
            Fault(where + " never spawned");
        } else if (!o.unbound.empty()) {
            // Whatever else it drew, a kind with an empty slot is not whole.
            Fault(where + " played with slots of its row unbound: " + o.unbound + " (" + std::to_string(o.draws) +
                  " draws, " + std::to_string(o.ownModelsDrawn) + " of its own models)");
        } else if (!drew) {
            Fault(where + " drew nothing in " + std::to_string(o.passes) + " passes");
        }
    }
}

int Run(int onlyLevel, int onlyAct, int onlyKind) {
    host::input::ScopedScriptedInput input;
    // What the program's main installs before its start-up runs.
    InstallGameBinding();
    RunStartupInitialisers();
    if (!AreDataModulesLoaded()) {
        std::printf("FAULT: the kit's libraries did not load\n");
        return 1;
    }
    // The stages' data bound as start-up binds it, at the most detail.
    BindStageDataAtClipLevel(0);
    // The window and device start-up makes, on the recording back end.
    host::env::setRecordingGraphicsForTest(true);
    const char* const names[4] = {"KITDRAWN", "KitDrawnRun", "SYSTEM", "SAVEDATA"};
    Recording = OpenRunDrawingDevice(names) ? dynamic_cast<host::gfx::RecordingDevice*>(kvGetDevice()) : nullptr;
    if (Recording == nullptr) {
        std::printf("FAULT: no recording device\n");
        return 1;
    }
    Recording->setKeepCalls(true);
    Recording->setCopyDrawData(false);
    kvFileSystemInit(8, &KitFileSystem, static_cast<uint32_t>(std::size(KitDirectories)), KitDirectories);
    kvInitTextureManager(KitTextures, static_cast<uint32_t>(std::size(KitTextures)));
    kvInitMatrixStack(MatrixStack, static_cast<int32_t>(std::size(MatrixStack)), 0);
    InitLateDraw();
    ResetDrawState();
    SetTaskExecHook(CountingExec);
    kvModelDrawnHook = NoteDrawnModel;
    int acts = 0;
    for (int level = 0; level < kLevelCount; ++level) {
        if (LevelTaskTable[level] == nullptr || (onlyLevel >= 0 && level != onlyLevel)) continue;
        bool listed = false;
        for (const LevelObjectLists* lists : kLevelLists) {
            if (lists->level != level) continue;
            listed = true;
            const SetStems* stems = StemsOf(level);
            for (int act = 0; act < (stems != nullptr ? stems->acts : 1); ++act) {
                if (lists->acts[act] == nullptr || (onlyAct >= 0 && act != onlyAct)) continue;
                PlayKinds(level, act, *lists->acts[act], onlyKind, input);
                ++acts;
            }
        }
        if (!listed && !PlacesNoListedKinds(level)) {
            Fault("level " + std::to_string(level) + " has a level task but no object lists");
        }
    }
    SetTaskExecHook(nullptr);
    kvModelDrawnHook = nullptr;
    kvReleaseKeyboard();
    kvEndScene();
    kvFileSystemExit();
    if (acts == 0) Fault("no built act was played");
    if (GameHeapRejectedFrees() != 0) Fault("the game heap rejected frees");
    std::printf("drawn run: %d acts\n", acts);
    for (const std::string& f : faults) std::printf("FAULT: %s\n", f.c_str());
    if (faults.empty()) std::printf("drawn run: ok\n");
    return faults.empty() ? 0 : 1;
}

// The acts Run plays when asked for every level, each with the number of
// list rows it places: a driver that plays them side by side deals out its
// work by these, the levels being of very unequal length.
void PrintPlayedActs() {
    for (int level = 0; level < kLevelCount; ++level) {
        if (LevelTaskTable[level] == nullptr || PlacesNoListedKinds(level)) continue;
        std::map<int, int> placedRows;
        for (const LevelObjectLists* lists : kLevelLists) {
            if (lists->level != level) continue;
            const SetStems* stems = StemsOf(level);
            for (int act = 0; act < (stems != nullptr ? stems->acts : 1); ++act) {
                const ObjectList* list = lists->acts[act];
                if (list == nullptr) continue;
                int& rows = placedRows[act];
                for (uint32_t k = 0; k < list->count; ++k) rows += list->entries[k].main != nullptr ? 1 : 0;
            }
        }
        // A level with a task and no lists is still named: its run reports it.
        if (placedRows.empty()) placedRows[0] = 0;
        for (const auto& [act, rows] : placedRows) std::printf("%d %d %d\n", level, act, rows);
    }
}

} // namespace

int main(int argc, char** argv) {
    InstallTaskGameLink();
    if (argc < 2 || argc > 5) {
        std::fprintf(stderr, "usage: kit_drawn_run FOLDER [LEVEL [ACT [KIND]]]\n");
        return 2;
    }
    if (std::strcmp(argv[1], "--levels") == 0) {
        // The built levels, for a driver that plays them side by side.
        for (int level = 0; level < kLevelCount; ++level) {
            if (LevelTaskTable[level] != nullptr && !PlacesNoListedKinds(level)) std::printf("%d\n", level);
        }
        return 0;
    }
    if (std::strcmp(argv[1], "--acts") == 0) {
        PrintPlayedActs();
        return 0;
    }
    if (chdir(argv[1]) != 0) {
        std::fprintf(stderr, "kit_drawn_run: cannot enter %s\n", argv[1]);
        return 2;
    }
    const int level = argc > 2 ? std::atoi(argv[2]) : -1;
    const int act = argc > 3 ? std::atoi(argv[3]) : -1;
    const int kind = argc > 4 ? std::atoi(argv[4]) : -1;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return Run(level, act, kind);
}
