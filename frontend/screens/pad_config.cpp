/*
 * Lets the player pick a game function, press a pad button for it, confirm in a yes/no dialog and
 * have the result stored. PadConfigScreen opens, closes or advances the screen; its frame call
 * goes to Step, which branches on PadConfig.step and keeps the cursor, the captured button and a
 * working copy of the map in PadConfig. One message window serves the prompts, and WindowOpen
 * tells whether it must be opened or can be refilled. The live map changes only after the dialog
 * is answered with yes.
 */
#include "frontend/screens/pad_config.h"

#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/sprites.h"
#include "core/flow/play/play_handlers.h"
#include "core/input/game_input.h"
#include "core/message/fonts.h"
#include "core/message/message_window.h"
#include "core/settings.h"
#include "core/task.h"
#include "events/menu_dialog.h"
#include "frontend/menus/menus.h"
#include "frontend/screens/pause_menu.h"
#include "host/input/input.h"
#include "platform/kv/controller_ports.h"
#include "platform/sound/sound_effects.h"

PadConfigState PadConfig;

namespace {

constexpr uint32_t kMessageTextureId = 0xD0000020;
constexpr uint8_t kEscapeKey = 0x29;
// Both are negative, so they cannot be mistaken for a button number, which runs from 0 to 31.
constexpr int32_t kWaitRelease = -2, kNoButton = -1;

// The slot each item of the list sets; item 7 restores the defaults.
constexpr int32_t kItemSlots[7] = {7, 6, 8, 1, 0, 3, 4};
// One past the end of kItemSlots, so this item must be handled before the table is indexed.
constexpr uint32_t kDefaultsItem = 7;

namespace Message {
enum : int32_t { Back = 0, Press = 1, Confirm = 2, Defaults = 3, Count = 4 };
}

// By message, then text language: Korean (code page 949), English,
// French, Spanish and German (code page 1252).
const char* const kMessages[Message::Count][kTextLanguageCount] = {
    {"ESC \xB5\xDA\xB7\xCE\xB0\xA1\xB1\xE2", "ESC to go back", "ESC pour retourner en arri\xE8re",
     "ESC para volver atr\xE1s", "Zur\xFC" "ck mit ESC"},
    {"\xB5\xEE\xB7\xCF\xC7\xCF\xB0\xED \xBD\xCD\xC0\xBA \xB9\xF6\xC6\xB0\xC0\xBB \xB4\xAD\xB7\xAF "
     "\xC1\xD6\xBD\xCA\xBD\xC3\xBF\xC0",
     "Press the button to be recorded", "Appuyer sur la touche pour enregister", "Pulsa el bot\xD3n que hay que grabar",
     "Dr\xFC" "cke den Knopf, um aufzuzeichnen"},
    {"\xC0\xCC \xB9\xF6\xC6\xB0\xC0\xBB \xB5\xEE\xB7\xCF \xC7\xCF\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?",
     "Record on this button ?", "Enregister sur cette touche?", "\xBFGrabar en este bot\xF3n?",
     "Mit diesem Knopf aufzeichnen"},
    {"\xC3\xCA\xB1\xE2 \xBC\xB3\xC1\xA4\xC0\xB8\xB7\xCE \xB5\xC7\xB5\xB9\xB7\xC1\xB5\xB5 "
     "\xB5\xC7\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?",
     "Are you sure you want to set back to default?", "Restaurer les param\xE8tres par d\xE9" "faut ?",
     "\xBF" "Est\xE1s seguro de que quieres reestablecer la\nconfiguraci\xF3n por defecto?",
     "Wollen Sie die Einstellungen wirklich auf die\nStandardeinstellungen zur\xFC" "cksetzen?"},
};

MessageWindow Window;
bool WindowOpen = false;

void ShowMessage(int32_t message, int32_t y) {
    // A language outside the table falls back to column 1, the English texts.
    const uint32_t language = TextLanguage < kTextLanguageCount ? TextLanguage : 1;
    if (!WindowOpen) {
        OpenMessageWindowAlloc(&Window, 64, y, 512, 56, kMessageTextureId);
        SetMessageWindowText(&Window, kMessages[message][language]);
        UploadMessageWindowTexture(&Window);
        WindowOpen = true;
        return;
    }
    // Replaced in place, moved to the message's row.
    ClearMessageWindow(&Window);
    Window.y = static_cast<int16_t>(y);
    SetMessageWindowText(&Window, kMessages[message][language]);
    RequestMessageWindowUpload(&Window);
}

// May be called twice in a row: WindowOpen is false after the first call, so the window is not
// freed again. Closing the screen while the dialog is up relies on this.
void FreeMessages() {
    if (WindowOpen) FreeMessageWindow(&Window);
    WindowOpen = false;
    QueueMessageWindow(nullptr);
    ReleaseClosedMessageWindows();
}

uint32_t Pressed() {
    const PadState* pad = GamePortPointers[0];
    return pad != nullptr ? pad->pressed : 0;
}

uint32_t Held() {
    const PadState* pad = GamePortPointers[0];
    return pad != nullptr ? pad->held : 0;
}

// Sets the next step itself, so the steps that call it don't have to. What is opened here is taken
// down by CloseDialog.
void OpenDialog() {
    ShowMessage(Message::Confirm, 220);
    LoadYesNoDialogPacks();
    CreateMenuDialogTask();
    OpenMenuDialog(YesNoDialogDefinition());
    MenuDialogFlag = 1;
    PadConfig.step = 4;
}

// Frees the prompt along with the dialog, so a caller that stays on the screen has to show a new
// message afterwards.
void CloseDialog() {
    DestroyMenuDialogTask();
    FreeMessages();
    MenuDialogFlag = 0;
    ReleaseYesNoDialogPacks();
}

void DrawItemList() {
    const float s = ScreenScaleX;
    DrawMenuBackWindow(320.0f * s - 100.0f, 240.0f * s - 186.0f, 12.5f, 21.5f);
    for (uint32_t i = 0; i <= kDefaultsItem; ++i) {
        // The seven functions use textures 17 to 23. Texture 24 is the pause menu's own entry for
        // this screen, so the defaults line takes 25.
        const uint32_t texture = i == kDefaultsItem ? 25 : 17 + i;
        DrawMenuWindow(texture, 320.0f * s - 84.0f, 240.0f * s - 170.0f + 40.0f * static_cast<float>(i),
                       i == PadConfig.item);
    }
}

void ApplyCapture() {
    if (PadConfig.item == kDefaultsItem) {
        // Fills every slot, because this path skips step 1, which would have copied the live map
        // into the working one.
        for (int32_t i = 0; i < kButtonSlotCount; ++i) PadConfig.working[i] = DefaultButtonRemapTable[i];
    } else {
        // A button serves one slot at a time. If button 5 sits in slot 7 and is now captured for
        // item 1, slot 7 becomes -1 and slot 6 gets 5.
        for (int32_t& slot : PadConfig.working)
            if (slot == PadConfig.captured) slot = -1;
        PadConfig.working[kItemSlots[PadConfig.item]] = PadConfig.captured;
    }
    // The live table has to be updated before the save, since WritePadConfig is given no map of
    // its own.
    for (int32_t i = 0; i < kButtonSlotCount; ++i) ButtonRemapTable[i] = static_cast<int16_t>(PadConfig.working[i]);
    WritePadConfig(kSettingsFile);
}

// The step of one frame; false once the screen has closed.
bool Step() {
    switch (PadConfig.step) {
    case 0: {
        DrawItemList();
        const uint32_t pressed = Pressed();
        if (pressed & (4 | 8)) {
            FreeMessages();
            PlaySound(3, nullptr, 0, 0);
            // The defaults need no button, so they go round the capture steps and straight to
            // their own prompt.
            PadConfig.step = PadConfig.item == kDefaultsItem ? 9 : 1;
        } else if (pressed & 2) {
            FreeMessages();
            PlaySound(3, nullptr, 0, 0);
            PadConfig.open = 0;
            return false;
        } else {
            // Queued only in this branch, because the two above have just freed the window.
            QueueMessageWindow(&Window);
            const uint32_t repeat = PortRepeatPressed[0];
            if (repeat & 32) {
                PlaySound(1, nullptr, 0, 0);
                PadConfig.item = (PadConfig.item + 1) % (kDefaultsItem + 1);
            } else if (repeat & 16) {
                PlaySound(1, nullptr, 0, 0);
                // Adding 7 modulo 8 steps back by one without an unsigned value going below zero:
                // 0 becomes 7, and 3 becomes 2.
                PadConfig.item = (PadConfig.item + kDefaultsItem) % (kDefaultsItem + 1);
            }
        }
        break;
    }
    case 1:
        ShowMessage(Message::Press, 220);
        // Starting from the live map keeps the assignments that this capture does not touch.
        for (int32_t i = 0; i < kButtonSlotCount; ++i) PadConfig.working[i] = ButtonRemapTable[i];
        PadConfig.captured = kWaitRelease;
        PadConfig.step = 2;
        break;
    case 2:
        QueueMessageWindow(&Window);
        // Going back is read from the keyboard here, which leaves the pad's buttons free to be
        // captured.
        if (IsKeyPressed(kEscapeKey)) {
            PadConfig.step = 8;
            break;
        }
        // A button still held from the confirm press is not captured.
        if (PadConfig.captured == kWaitRelease) {
            if (Held() != 0) break;
            PadConfig.captured = kNoButton;
        }
        // The lower joystick number wins when both have a button down.
        for (int32_t joystick = 0; joystick < 2; ++joystick) {
            const int32_t button = ReadPressedPadButton(joystick);
            if (button < 0) continue;
            PadConfig.captured = button;
            PadConfig.step = 3;
            break;
        }
        break;
    case 3:
    case 10: OpenDialog(); break;
    case 4:
        QueueMessageWindow(&Window);
        RunMenuDialogOnce();
        // While the dialog gives neither answer the step stays at 4, so the dialog runs again next
        // frame.
        if (GetMenuDialogResult() == 0) PadConfig.step = 5;
        else if (GetMenuDialogResult() == 1) PadConfig.step = 6;
        break;
    case 5:
        ApplyCapture();
        PadConfig.step = 7;
        break;
    case 6: PadConfig.step = 7; break;
    case 7:
        // Has to come before ShowMessage: it frees the old window, and the list's message then
        // opens a new one at row 420.
        CloseDialog();
        PadConfig.step = 0;
        ShowMessage(Message::Back, 420);
        break;
    // Leaves the capture with the live map unchanged. No dialog has been opened at this point, so
    // freeing the prompt is enough.
    case 8:
        FreeMessages();
        ShowMessage(Message::Back, 420);
        PadConfig.step = 0;
        break;
    case 9:
        ShowMessage(Message::Defaults, 220);
        PadConfig.step = 10;
        break;
    default: PadConfig.step = 0; break;
    }
    return true;
}

} // namespace

int32_t ReadPressedPadButton(int32_t joystick) {
    if (joystick < 0 || joystick >= JoystickDeviceCount || !JoystickDevices[joystick].device) return -1;
    host::input::Device& device = *JoystickDevices[joystick].device;
    host::input::JoystickState state {};
    const host::input::Result polled = device.poll();
    // NoEffect is accepted like Ok, and the state is still read after it.
    if (polled != host::input::Result::Ok && polled != host::input::Result::NoEffect) return -1;
    if (device.joystickState(state) != host::input::Result::Ok) return -1;
    // Scans downwards, so with buttons 2 and 9 held the result is 9. The top bit of a button's
    // byte marks it as down.
    for (int32_t b = 31; b >= 0; --b)
        if (state.buttons[b] & 0x80) return b;
    return -1;
}

bool WritePadConfig(const char* file) { return kvWriteButtonMap(file, kSettingsSection); }

uint32_t PadConfigScreen(uint32_t command) {
    if (command == 1) {
        if (!PadConfig.open) {
            PadConfig.open = 1;
            PadConfig.step = 0;
            PadConfig.item = 0;
            ShowMessage(Message::Back, 420);
        }
        return PadConfig.open;
    }
    if (command == 2) {
        if (PadConfig.open) {
            // The dialog exists from step 4 until step 7 has run, so a close in between must take
            // it down as well as the message.
            if (MenuDialogFlag && PadConfig.step >= 4 && PadConfig.step <= 7) CloseDialog();
            FreeMessages();
        }
        PadConfig.open = 0;
        return 0;
    }
    if (!PadConfig.open) return 0;
    // Step may close the screen during this call; the caller still gets 1 for this frame and 0
    // from the next one.
    Step();
    DisplayAllTasks();
    DrawSpriteGroups();
    return 1;
}
