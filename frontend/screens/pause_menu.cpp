/*
 * Works out which entries the pause menu offers, finds the next or previous one, and draws the
 * menu, its title and the camera choice window. GetPauseMenuMask is the common source: the cursor
 * search and the drawing each rebuild the mask from the current game state, so they agree on which
 * items exist. Pictures pass through DrawMenuTexture, which loads the texture pack on first use
 * and fills in one shared sprite. The camera window keeps its own open flag and pending choice
 * between frames.
 */
#include "frontend/screens/pause_menu.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/sprites.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "frontend/screens/field_map.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"

// Defined further down; declared here for the code above them.
namespace {
extern TexList PauseMenuTexlist;
} // namespace

namespace {

TexListEntry PauseEntries[26];

// Drawn over everything of the frame: the top overlay band.
constexpr float kPauseDepth = -1.0001f + 22048.0f;
constexpr uint32_t kPauseAttributes = 0x22;
constexpr uint32_t kPauseQueueFlags = 4;

// One screen sprite draws every pause texture, a frame per texture.
SpriteFrame PauseFrames[26];
// Position, scale and texture list are written again before each draw, so nothing carries over
// from the last picture.
Sprite PauseSprite = {{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0, nullptr, PauseFrames};

namespace Tex {
enum : uint32_t {
    ItemBack = 0, ItemFrame = 1, Highlight = 2, Title = 3, Restart = 4, Continue = 5, Quit = 6, Window = 8,
    AutoCamera = 11, FreeCamera = 12, FieldMap = 13, Mission = 14, TrialTitle = 15, MissionTitle = 16, PadConfig = 24,
};
}

struct Material {
    float a, r, g, b;
};
constexpr Material kWindowMaterial = {0.5f, 0.0f, 0.0f, 1.0f};
constexpr Material kItemMaterial = {1.0f, 0.6f, 0.6f, 1.0f};

constexpr Material kPlainMaterial = {1.0f, 1.0f, 1.0f, 1.0f};

// The sprites take their colour from the material: plain pictures are drawn
// in opaque white.
void DrawTinted(uint32_t texture, float x, float y, float sx, float sy, const Material& m) {
    SetMaterial(m.a, m.r, m.g, m.b);
    const float position[2] = {x, y};
    const float scale[2] = {sx, sy};
    DrawMenuTexture(texture, position, scale);
    // Puts the material back so that the tint does not colour whatever is drawn next.
    ResetMaterial();
}

void Draw(uint32_t texture, float x, float y, float sx, float sy) { DrawTinted(texture, x, y, sx, sy, kPlainMaterial); }

// Loaded once until released: a missing pack is not asked for again on
// every draw.
bool PauseLoadTried = false;

void EnsureLoaded() {
    if (PauseLoadTried) return;
    PauseLoadTried = true;
    LoadPvm(TextLanguage == 0 ? "PAUSE" : "PAUSE_E", &PauseMenuTexlist);
    // Runs after the load because the frame sizes are taken from the textures. Width and height
    // start at 0, so a size that is not filled in gives an empty frame.
    for (uint32_t k = 0; k < std::size(PauseFrames); ++k) {
        uint32_t w = 0, h = 0;
        GetTextureSize(&PauseMenuTexlist, k, &w, &h);
        PauseFrames[k] = {static_cast<int16_t>(w), static_cast<int16_t>(h), 0, 0, 0, 0, 255, 255,
                          static_cast<int16_t>(k), 0};
    }
}

// Restart costs a condition on place and lives: it is held back in the fields up to and including
// Past and in the gardens before GardenRace, and needs at least one life. GardenRace itself is
// outside the garden range, so it can offer a restart.
bool RestartOffered() {
    const int32_t level = CurrentLevel;
    const bool field = level >= Level::VellgroveFirst && level <= Level::Past;
    const bool garden = level >= Level::GardenFirst && level < Level::GardenRace;
    return !field && !garden && GetLives() > 0;
}

// The camera window: open flag and the option shown.
uint32_t CameraWindowOpen = 0;
// The choice on display, which becomes the real camera option only when it is confirmed.
uint32_t CameraWindowOption = 0;

} // namespace

// The pause pictures ("_E" when the text language is not 0), loaded while
// the menu is drawn and released with the stage.
namespace {
TexList PauseMenuTexlist = {PauseEntries, 26};
} // namespace

void ReleasePauseMenuTextures() {
    ReleaseTexlistSafe(&PauseMenuTexlist);
    // Clearing the flag lets the next draw load the pack again; otherwise the menu would go on
    // drawing from a released list.
    PauseLoadTried = false;
}

uint8_t GetPauseMenuMask(uint8_t* mask) {
    // These three entries are present in every pause, and the count below starts at 3 to match.
    // Change the two together.
    uint8_t m = 1u << PauseMenuItem::Continue | 1u << PauseMenuItem::PadConfig | 1u << PauseMenuItem::Quit;
    uint8_t count = 3;
    auto add = [&](uint8_t item, bool present) {
        if (!present) return;
        m |= static_cast<uint8_t>(1u << item);
        ++count;
    };
    add(PauseMenuItem::Camera, IsFreeCameraAllowed() != 0 && CurrentLevel < Level::GardenFirst);
    add(PauseMenuItem::Restart, RestartOffered());
    add(PauseMenuItem::FieldMap, IsFieldWithMap() != 0);
    add(PauseMenuItem::Mission, GameMode == GameModeId::Mission);
    // A caller that wants just the count may pass null.
    if (mask != nullptr) *mask = m;
    return count;
}

// Searches upwards from the item after this one, then again from 0, so the search wraps and can
// come back to the same item. With bits 0, 2 and 3 set, 0 leads to 2 and 3 leads to 0.
int8_t NextPauseMenuItem(int8_t item) {
    uint8_t mask;
    GetPauseMenuMask(&mask);
    for (int8_t i = static_cast<int8_t>(item + 1); i < 8; ++i)
        if (mask & (1u << i)) return i;
    for (int8_t i = 0; i < 8; ++i)
        if (mask & (1u << i)) return i;
    return 0;
}

// The mirror of NextPauseMenuItem: from item 0 the first loop has nothing to test, and the search
// goes on from 7 downwards.
int8_t PrevPauseMenuItem(int8_t item) {
    uint8_t mask;
    GetPauseMenuMask(&mask);
    for (int8_t i = static_cast<int8_t>(item - 1); i >= 0; --i)
        if (mask & (1u << i)) return i;
    for (int8_t i = 7; i >= 0; --i)
        if (mask & (1u << i)) return i;
    return 0;
}

void DrawMenuTexture(uint32_t texture, const float position[2], const float scale[2]) {
    // Must come first, since loading is what fills the frame table used below.
    EnsureLoaded();
    // Numbers from 26 up have no frame and draw nothing.
    if (texture >= std::size(PauseFrames)) return;
    PauseSprite.position = {position[0], position[1], 0.0f};
    PauseSprite.scaleX = scale[0];
    PauseSprite.scaleY = scale[1];
    PauseSprite.texlist = &PauseMenuTexlist;
    LateDrawScreenSprite(&PauseSprite, static_cast<int32_t>(texture), kPauseDepth, kPauseAttributes, kPauseQueueFlags);
}

void DrawMenuBackWindow(float x, float y, float scaleX, float scaleY) {
    DrawTinted(Tex::Window, x, y, scaleX, scaleY, kWindowMaterial);
}

void DrawMenuTitle(float offset) {
    uint32_t title = Tex::Title;
    if (GameMode == GameModeId::Trial) title = Tex::TrialTitle;
    if (GameMode == GameModeId::Mission) title = Tex::MissionTitle;
    Draw(title, 320.0f * ScreenScaleX - 128.0f, 240.0f * ScreenScaleX - 128.0f - 40.0f + offset, 1.0f, 1.0f);
}

// Draws one line from back to front: frame, background, then the text picture. The order matters
// because the three overlap.
void DrawMenuWindow(uint32_t texture, float x, float y, bool selected) {
    if (!selected) {
        Draw(Tex::ItemFrame, x + 8.0f, y + 8.0f, 1.25f, 1.0f);
        DrawTinted(Tex::ItemBack, x, y, 1.0f, 1.0f, kItemMaterial);
        Draw(texture, x + 16.0f, y + 2.0f, 1.0f, 1.0f);
        return;
    }
    constexpr float k = 1.5f;
    // The chosen line is drawn at one and a half times the size and moved left and up, so it grows
    // to both sides instead of only right and down.
    const float bx = x - 16.0f, by = y - 8.0f;
    Draw(Tex::ItemFrame, bx + 8.0f, by + 8.0f, 1.25f * k, k);
    DrawTinted(Tex::ItemBack, bx, by, k, k, kItemMaterial);
    Draw(texture, bx + 16.0f, by + 2.0f, k, k);
    // The blinking highlight over the chosen line.
    const float blink = std::sin(static_cast<float>(FrameCount * 2048u & 0xFFFFu) * (2.0f * 3.14159265f / 65536.0f));
    // The angle gains 2048 of 65536 units per count, so one blink takes 32 counts and peaks at the
    // eighth. The negative half of the sine is cut to 0, which hides the highlight for that half
    // of the cycle.
    DrawTinted(Tex::Highlight, bx, by, k, k, {std::max(blink, 0.0f), 1.0f, 1.0f, 1.0f});
}

void DrawMenuItem(uint32_t texture, float y, bool selected) {
    DrawMenuWindow(texture, 320.0f * ScreenScaleX - 80.0f, y, selected);
}

// The selection is an item number as used in the mask, not a row on the screen; the row depends on
// which items are present.
void DrawPauseMenu(uint16_t selected) {
    uint8_t mask;
    const uint8_t n = GetPauseMenuMask(&mask);
    const float s = ScreenScaleX;
    // The window grows with the number of entries: three give 11.5, four or five give 17.5, and
    // more give 21.5.
    const float h = n < 4 ? 11.5f : n < 6 ? 17.5f : 21.5f;
    DrawMenuBackWindow(320.0f * s - 112.0f, 240.0f * s - (n < 4 ? 100.0f : 140.0f), 14.0f, h);
    DrawMenuTitle(n < 4 ? 35.0f : -5.0f);
    float step, offset;
    // The offset places the first row and the step separates the rows. Three entries sit at -48, 0
    // and 48 around the centre; five run from -88 to 104.
    switch (n) {
    case 2: step = 72.0f, offset = -36.0f; break;
    case 3: step = 48.0f, offset = -48.0f; break;
    case 4: step = 60.0f, offset = -88.0f; break;
    case 5:
    case 6: step = 48.0f, offset = -88.0f; break;
    default: return;
    }
    const uint32_t camera = GetFreeCameraOption() ? Tex::FreeCamera : Tex::AutoCamera;
    const uint32_t textures[7] = {Tex::Continue, Tex::Restart, Tex::PadConfig, Tex::Quit, Tex::FieldMap, camera,
                                  Tex::Mission};
    // The numeric order turned round to start at 4. The next higher number is therefore the next
    // line down, and going from 3 to 4 wraps from the bottom line to the top.
    for (uint8_t item : {4, 5, 6, 0, 1, 2, 3}) {
        // A missing item is skipped before the offset moves on, so it leaves no gap.
        if (!(mask & (1u << item))) continue;
        DrawMenuItem(textures[item], 240.0f * s - 16.0f + offset, item == selected);
        offset += step;
    }
}

// Command 1 opens the window, 2 closes it and drops the pending choice, and other values run one
// frame while it is open.
uint32_t PauseMenuCameraWindow(uint32_t command) {
    if (command == 1) {
        if (!CameraWindowOpen) {
            CameraWindowOpen = 1;
            // Read only on a real opening, so a repeated open command does not undo a choice in
            // progress.
            CameraWindowOption = GetFreeCameraOption() ? 1 : 0;
        }
        return CameraWindowOpen;
    }
    if (command == 2) {
        CameraWindowOpen = 0;
        return 0;
    }
    if (!CameraWindowOpen) return 0;
    const float s = ScreenScaleX;
    DrawMenuBackWindow(320.0f * s - 208.0f, 240.0f * s - 16.0f, 26.0f, 4.0f);
    DrawMenuWindow(Tex::AutoCamera, 320.0f * s - 176.0f, 240.0f * s, CameraWindowOption == 0);
    DrawMenuWindow(Tex::FreeCamera, 320.0f * s + 16.0f, 240.0f * s, CameraWindowOption == 1);
    const PadState* pad = GamePortPointers[0];
    const uint32_t pressed = pad != nullptr ? pad->pressed : 0;
    const uint32_t before = CameraWindowOption;
    if (pressed & 64) CameraWindowOption = 0;
    if (pressed & 128) CameraWindowOption = 1;
    // Compares with the earlier choice, so pressing towards the side already chosen makes no
    // sound.
    if (CameraWindowOption != before) PlaySound(1, nullptr, 0, 0);
    // Tested before confirm, so a frame with both pressed closes the window and leaves the option
    // alone.
    if (pressed & 2) {
        PlaySound(3, nullptr, 0, 0);
        CameraWindowOpen = 0;
    } else if (pressed & (4 | 8)) {
        PlaySound(3, nullptr, 0, 0);
        SetFreeCameraOption(static_cast<int32_t>(CameraWindowOption));
        CameraWindowOpen = 0;
    }
    DisplayAllTasks();
    DrawSpriteGroups();
    // The frame that closes the window is still drawn and still returns 1; the next call returns
    // 0.
    return 1;
}
