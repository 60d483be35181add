/*
 * Shows the map of the current field. RequestFieldMap moves FieldMapState from 0 to 1;
 * FieldMapTask then loads the textures, queues the drawing on each pass while the state is 2 and
 * releases the textures in state 3. RoutinesFor picks the load, draw and release functions by
 * level, so the three stay matched for a field as long as the level does not change while its map
 * is open.
 */
#include "frontend/screens/field_map.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/sprites.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/work.h"
#include "fields/field_maps.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/sound_effects.h"
#include "player/player_slots.h"

// 0 closed, 1 requested, 2 shown, 3 closing.
uint8_t FieldMapState = 0;
// In 65536ths of a full turn.
int32_t FieldMapMarkerAngle = 0;

namespace {

TexListEntry MapIconEntries[6];
TexList MapIconTexlist = {MapIconEntries, 6};

struct FieldMapRoutines {
    int32_t (*load)(int32_t act);
    void (*draw)(int32_t act, const Vec3* position);
    void (*release)(int32_t act);
};

// By field: Vellgrove, Skarnhold outside, Skarnhold inside, Orlumbra, the past.
constexpr FieldMapRoutines kFieldMaps[5] = {
    {LoadVellgroveMapTexture, DrawVellgroveMap, ReleaseVellgroveMapTexture},
    {LoadSkarnholdMapTexture, DrawSkarnholdMap, ReleaseSkarnholdMapTexture},
    {LoadSkarnholdInMapTexture, DrawSkarnholdInMap, ReleaseSkarnholdInMapTexture},
    {LoadOrlumbraMapTexture, DrawOrlumbraMap, ReleaseOrlumbraMapTexture},
    {LoadPastMapTextures, DrawPastMap, ReleasePastMapTextures},
};

const FieldMapRoutines* RoutinesFor(int32_t level) {
    if (level >= Level::VellgroveFirst && level <= Level::VellgroveLast) return &kFieldMaps[0];
    if (level >= Level::SkarnholdOut && level < Level::SkarnholdIn) return &kFieldMaps[1];
    if (level == Level::SkarnholdIn) return &kFieldMaps[2];
    if (level == Level::Orlumbra) return &kFieldMaps[3];
    if (level == Level::Past) return &kFieldMaps[4];
    return nullptr;
}

// Fits DrawFieldMap to the callback's signature; the argument is unused.
void DrawFieldMapLate(uint32_t) { DrawFieldMap(); }

} // namespace

int32_t IsFieldWithMap() {
    const int32_t level = CurrentLevel, act = CurrentAct;
    if (level >= Level::VellgroveFirst && level <= Level::SkarnholdIn) return act >= 0 && act <= 5;
    if (level == Level::Orlumbra) return act >= 0 && act <= 2;
    if (level == Level::Past) return act >= 0 && act <= 1;
    return 0;
}

void RequestFieldMap() {
    // A request while the map is open or closing is ignored, so its textures are not loaded a
    // second time.
    if (FieldMapState == 0) FieldMapState = 1;
}

void ResetFieldMap() { FieldMapState = 0; }

int32_t OpenFieldMap() {
    const FieldMapRoutines* r = RoutinesFor(CurrentLevel);
    // The act is checked before load is called, and the icons follow only once the map itself has
    // loaded, so a failure leaves no icons behind.
    if (r == nullptr || !IsFieldWithMap() || r->load(CurrentAct) == 0) return 0;
    LoadPvm("map_icon", &MapIconTexlist);
    return 1;
}

void CloseFieldMap() {
    if (const FieldMapRoutines* r = RoutinesFor(CurrentLevel)) r->release(CurrentAct);
    ReleaseTexlistSafe(&MapIconTexlist);
}

void DrawFieldMap() {
    const FieldMapRoutines* r = RoutinesFor(CurrentLevel);
    if (r == nullptr) return;
    const TaskWork* player = PlayerTaskWorks[0];
    // Without a player, the field's draw function gets a null position.
    r->draw(CurrentAct, player != nullptr ? &player->position : nullptr);
}

// Returns 1 while the map is up, 2 on the pass that closes it and 0 otherwise. The button is
// tested before the switch, so the map closes on the same pass.
uint32_t FieldMapTask() {
    const PadState* pad = GamePortPointers[0];
    if (FieldMapState == 2 && pad != nullptr && (pad->pressed & 2)) {
        PlaySound(3, nullptr, 0, 0);
        FieldMapState = 3;
    }
    switch (FieldMapState) {
    case 1:
        ResetDrawColor();
        if (!OpenFieldMap()) {
            FieldMapState = 0;
            return 0;
        }
        FieldMapState = 2;
        return 1;
    case 2:
        LateDrawCallback(DrawFieldMapLate, 0, 22047.998f, 1);
        return 1;
    case 3:
        CloseFieldMap();
        FieldMapState = 0;
        return 2;
    default: return 0;
    }
}

void DrawFieldMapMarker(float x, float y) {
    SetTexlist(&MapIconTexlist);
    SetDrawColor(0xFFFFFFFF);
    // The size swings between 0.7 and 1.7, largest at a quarter turn, 16384. At 910 a call the
    // angle starts over after 73 calls, and as fabs folds the sine, that makes two pulses.
    const float scale = std::fabs(std::sin(static_cast<float>(FieldMapMarkerAngle) * (2.0f * 3.14159265f / 65536.0f))) + 0.7f;
    FieldMapMarkerAngle += 910;
    if (FieldMapMarkerAngle >= 65536) FieldMapMarkerAngle = 0;
    // Characters without a case below get icon 0.
    uint32_t texture = 0;
    switch (CurrentCharacter) {
    case Character::Torvy: texture = 1; break;
    case Character::Brakklod: texture = 2; break;
    case Character::Ryn: texture = 3; break;
    case Character::Q702: texture = 4; break;
    case Character::Gub: texture = 5; break;
    default: break;
    }
    DrawTexture2DScaled(texture | 4u << kTex2DAnchorShift, x, y, 1.0f, scale, scale);
}
