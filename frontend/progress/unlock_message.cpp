// The window that announces what the emblems and missions won have opened:
// Metal Zibex in trial play, or a bonus cartridge of the handheld console.
#include <cstdio>
#include <cstring>

#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/flow/main_loop.h"
#include "core/message/fonts.h"
#include "core/message/message_window.h"
#include "core/task.h"
#include "frontend/progress/emblems.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"

namespace {

constexpr uint32_t kUnlockBufferSize = 0x40040;
constexpr int32_t kUnlockTaskList = 2;
constexpr int32_t kWindowX = 70, kWindowY = 360, kWindowWidth = 500;
constexpr int32_t kCartridgeWindowHeight = 80, kMetalZibexWindowHeight = 52;
constexpr uint32_t kPanelAlphaShown = 128;
constexpr uint32_t kHoldFrames = 120;
constexpr int32_t kUnlockSound = 12;
constexpr int32_t kWatchCameraMode = 49;
constexpr uint32_t kTitleSize = 43;

// Runs from Open to FadeOut, then back to Open for the next pending id or on to End.
enum UnlockState : uint32_t { Open = 0, FadeIn = 1, Hold = 2, FadeOut = 3, End = 4 };

// The bonus cartridges by unlock id (id 0 has none): one table for text
// language 0, one for the others.
const char kCartridgeTitles[2][13][kTitleSize] = {
    {"", "Bonus Cartridge 1", "Bonus Cartridge 2", "Bonus Cartridge 3", "Bonus Cartridge 4", "Bonus Cartridge 5",
     "Bonus Cartridge 6", "Bonus Cartridge 7", "Bonus Cartridge 8", "Bonus Cartridge 9", "Bonus Cartridge 10",
     "Bonus Cartridge 11", "Bonus Cartridge 12"},
    {"", "Pixel Pilot", "Orbit Runner", "Cave Diver", "Block Smith", "Turbo Kart Jr.", "Moon Hopper",
     "Puzzle Garden", "Star Courier", "Tank Tactics", "Deep Sea Dash", "Robo Rally", "Sky Fortress"},
};

const char* const kMetalZibexTexts[5] = {
    ("\xB8\xDE\xC5\xBB\x20\xC1\xF6\xBA\xA4\xBD\xBA\xB8\xA6\x0A\xC6\xAE\xB6\xF3\xC0\xCC\xBE\xF3\x20\xB8\xF0\xB5\xE5"
     "\xBF\xA1\xBC\xAD\x20\xC7\xC3\xB7\xB9\xC0\xCC\xC7\xD2\x20\xBC\xF6\x20\xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9\x2E"),
    "Now you can play Metal Zibex \nin Trial mode.",
    "Il est d\xE9sormais possible de jouer \navec Metal Zibex en mode Trial.",
    "Ya puedes jugar con Metal Zibex \nen el modo Trial.",
    "Du kannst jetzt Metal Zibex \nauch im Trial-Modus spielen.",
};
// FormatUnlockMessage hands these to snprintf as the format, so each needs exactly one %s. In the
// Spanish text the literal is split after \xF1, since the letters "ad" would otherwise be read as
// more hex digits.
const char* const kCartridgeTexts[5] = {
    "\xB4\xD9\xC0\xBD\x20\xB0\xD4\xC0\xD3\xC0\xCC\n'%s'\n"
    "\xB8\xF1\xB7\xCF\xBF\xA1\x20\xC3\xDF\xB0\xA1\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9\x2E",
    "'%s'\nwas added to the list.",
    "'%s'\na \xE9t\xE9 ajout\xE9 \xE0 la liste.",
    "'%s'\nha sido a\xF1" "adido a la lista.",
    "'%s'\nwurde der Liste hinzugef\xFCgt.",
};

MessageWindow UnlockWindow;
char* UnlockText = nullptr;
uint32_t UnlockMessageActive = 0;

// StartUnlockMessage writes neither field, so the task relies on state being 0, Open, in its fresh
// work.
struct UnlockWork {
    uint32_t state;
    uint32_t hold;
};

UnlockWork* WorkOf(Task* t) { return ViewOf<UnlockWork>(t->smallWork); }

// Asked both when the task starts and when it ends, so the camera is given back only where it was
// taken; this needs level, act and mode to stay the same in between.
bool CameraLeftAlone() {
    return (CurrentLevel == Level::Jackorra && CurrentAct == 2) || GameMode == GameModeId::Ending;
}

void CloseUnlockWindow() {
    if (UnlockWindow.pixels) CloseMessageWindow(&UnlockWindow);
    FreeMemory(UnlockText);
    // Cleared so that a later call, at the next opening or from the destructor, does not free the
    // same block twice.
    UnlockText = nullptr;
}

uint32_t Alpha(uint32_t argb) { return argb >> 24; }
// Caps the alpha at 255, as 256 shifted by 24 would lose its bit and come out as 0.
uint32_t WithAlpha(uint32_t argb, uint32_t a) { return (argb & 0x00FFFFFF) | (a > 255 ? 255 : a) << 24; }

void OpenUnlockWindow(Task* task) {
    PlaySound(kUnlockSound, nullptr, 0, 0);
    // Closes the previous announcement first, because one window and one text pointer serve every
    // id in turn.
    CloseUnlockWindow();
    UnlockText = static_cast<char*>(AllocMemoryZero(1, kUnlockBufferSize));
    const uint8_t id = PendingUnlockNext ? *PendingUnlockNext : kUnlockMetalZibex;
    const int32_t height = id == kUnlockMetalZibex ? kMetalZibexWindowHeight : kCartridgeWindowHeight;
    if (!UnlockText || !PendingUnlockNext ||
        !OpenMessageWindowAlloc(&UnlockWindow, kWindowX, kWindowY, kWindowWidth, height, kEventWindowTextureId)) {
        // No buffer, nothing pending or no window: each ends the task on its next pass without
        // drawing.
        WorkOf(task)->state = End;
        return;
    }
    UnlockWindow.windowColor = WithAlpha(UnlockWindow.windowColor, 0);
    UnlockWindow.panelColor = 0x00000080; // blue 128, shown by its alpha
    FormatUnlockMessage(UnlockText, kUnlockBufferSize, id, TextLanguage);
    ClearMessageWindow(&UnlockWindow);
    SetMessageWindowText(&UnlockWindow, UnlockText);
    RequestMessageWindowUpload(&UnlockWindow);
    WorkOf(task)->state = FadeIn;
}

} // namespace

void FormatUnlockMessage(char* out, uint32_t size, uint8_t id, uint32_t language) {
    // A language past the five falls back to 0, and an id past 12 gets an empty title.
    const uint32_t slot = language < 5 ? language : 0;
    if (id == kUnlockMetalZibex) {
        std::snprintf(out, size, "%s", kMetalZibexTexts[slot]);
        return;
    }
    const char* title = id < 13 ? kCartridgeTitles[slot == 0 ? 0 : 1][id] : "";
    std::snprintf(out, size, kCartridgeTexts[slot], title);
}

void UnlockMessageTask(Task* task) {
    UnlockWork* w = WorkOf(task);
    switch (w->state) {
    case Open: OpenUnlockWindow(task); break;
    // The panel gains 4 a pass and reaches 128 after 32 passes, when the window colour, at 7 a
    // pass, has reached alpha 224.
    case FadeIn: {
        const uint32_t panel = Alpha(UnlockWindow.panelColor) + 4;
        UnlockWindow.panelColor = WithAlpha(UnlockWindow.panelColor, panel);
        UnlockWindow.windowColor = WithAlpha(UnlockWindow.windowColor, Alpha(UnlockWindow.windowColor) + 7);
        if (panel >= kPanelAlphaShown) {
            w->hold = kHoldFrames;
            w->state = Hold;
        }
        break;
    }
    // Presses during the first 120 passes are ignored; after that, a press on the first port
    // starts the fade out.
    case Hold:
        if (w->hold > 0) --w->hold;
        else if (GamePorts[0].pressed != 0) w->state = FadeOut;
        break;
    case FadeOut: {
        const uint32_t panel = Alpha(UnlockWindow.panelColor);
        UnlockWindow.panelColor = WithAlpha(UnlockWindow.panelColor, panel > 4 ? panel - 4 : 0);
        const uint32_t text = Alpha(UnlockWindow.windowColor);
        UnlockWindow.windowColor = WithAlpha(UnlockWindow.windowColor, text > 7 ? text - 7 : 0);
        // Tests the value from before the subtraction, so the pass that brings the panel to 0 is
        // the last: 128 in steps of 4 takes 32 passes, like the fade in.
        if (panel <= 4) {
            if (PendingUnlockNext) ++PendingUnlockNext;
            // The end of the array is tested before the byte is read, as the pointer may by then
            // stand one past it.
            const bool more = PendingUnlockNext && PendingUnlockNext < PendingUnlocks + sizeof PendingUnlocks &&
                              *PendingUnlockNext != 0xFF;
            w->state = more ? Open : End;
        }
        break;
    }
    default:
        FreeTask(task);
        if (!CameraLeftAlone()) {
            RestoreCameraMode();
            if (CurrentLevel == Level::Lumifair && CurrentAct == 0) SetCameraMode(kWatchCameraMode, 0);
        }
        UnlockMessageActive = 0;
        // w points to the work of the task just freed, so this case must not go on to the test of
        // w->state below.
        return;
    }
    if (w->state != End && UnlockWindow.pixels) QueueMessageWindow(&UnlockWindow);
}

// Set as the task's destructor. The End state itself releases neither the window nor the text and
// leaves both to this.
void UnlockMessageEnd(Task*) {
    CloseUnlockWindow();
    UnlockMessageActive = 0;
}

int32_t StartUnlockMessage() {
    // Cleared first so that a failed CreateTask leaves the message inactive. One of the two Check
    // functions must have filled PendingUnlocks beforehand, or the first pass plays the sound and
    // goes straight to End.
    UnlockMessageActive = 0;
    Task* t = CreateTask(kTaskSmallWork, kUnlockTaskList, UnlockMessageTask);
    if (!t) return 0;
    t->destructor = UnlockMessageEnd;
    UnlockMessageActive = 1;
    if (!CameraLeftAlone()) SetCameraModeFunc(CameraModeWatchPlayer, 0, 0);
    return 1;
}

uint32_t IsUnlockMessageActive() { return UnlockMessageActive; }
