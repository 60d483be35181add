/*
 * Runs the going-out menu as one task: a global record holds the current screen, its step and the
 * frames spent in that step, and each run works one step of one screen. Screens go on through
 * AL_OdekakeSetStep, or name a next screen and call AL_OdekakeChangeScreen, which cleans up the
 * old screen and resets the shared fields. Steps that wait for widgets watch the record's busy
 * flag, which is cleared after each run and must be set anew by whatever is still at work. The
 * closing flag is raised when a screen begins to leave.
 */
#include "garden/ui/odekake_menu.h"

#include <cstring>
#include <string>

#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "garden/core/card.h"
#include "garden/core/main_task.h"
#include "garden/core/save_file.h"
#include "garden/creature/mopi_record.h"
#include "garden/objects/garden_places.h"
#include "garden/ui/dialog_windows.h"
#include "garden/ui/odekake_widgets.h"
#include "garden/ui/save_dialogs.h"
#include "host/trace.h"
#include "platform/kv/controller_ports.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

// Set once the menu's task exists and nulled before the record is freed, so null means that no
// menu is open.
OdekakeMenu* OdekakeMenuRecord = nullptr;

namespace {

// kConfirm holds two bits, so either of two buttons confirms.
constexpr uint32_t kCancel = 0x02, kConfirm = 0x0C, kUp = 0x10, kDown = 0x20, kLeft = 0x40, kRight = 0x80;
constexpr int32_t kSoundMove = 1, kSoundBuzz = 29, kSoundConfirm = 607, kSoundBack = 610, kSoundEnter = 614;
// The main screen's row holds these numbers directly; they also index `available`, and option + 1
// is the screen to open.
constexpr int32_t kOptionName = 2, kOptionRelease = 3, kOptionLeave = 4;
// Columns below 16 lie in the character grid; 16 and 17 are the side buttons.
constexpr int32_t kSideLeft = 16, kSideRight = 17;

// The character grid: kana, the blank and the two marks in rows 0-4, the
// blank and codes 1-15 in row 5, codes 16-159 in rows 6-14.
constexpr uint8_t kKanaRows[5][kNameGridColumns] = {
    {161, 170, 180, 190, 201, 206, 221, 227, 232, 238, 237, 160, 226, 243, 248, 252},
    {163, 172, 182, 192, 202, 209, 222, 95, 233, 95, 195, 162, 95, 244, 249, 253},
    {165, 174, 184, 194, 203, 212, 223, 229, 234, 241, 95, 164, 228, 95, 250, 95},
    {167, 176, 186, 197, 204, 215, 224, 95, 235, 95, 240, 166, 95, 246, 247, 95},
    {169, 178, 188, 199, 205, 218, 225, 231, 236, 242, 239, 168, 230, 251, 245, 95},
};

// Codes that take the voiced mark become the next code, but for two.
constexpr uint8_t kVoicedNext[] = {170, 172, 174, 176, 178, 180, 182, 184, 186, 188,
                                   190, 192, 197, 199, 206, 209, 212, 215, 218};
// These five stand in kVoicedNext too: one mark adds 1 and the other 2, so 206 becomes 207 or 208.
constexpr uint8_t kSemiVoiced[] = {206, 209, 212, 215, 218};

void Sound(int32_t sound) { PlaySound(sound, nullptr, 0, 0); }
void Buzz() {
    // Ends a buzz still sounding, so that refused presses in quick succession do not pile up.
    StopSoundById(kSoundBuzz);
    Sound(kSoundBuzz);
}

// The pad's presses with the stick's directions (a keyboard's arrows steer the stick).
uint32_t Pressed() {
    const PadState* pad = GamePortPointers[0];
    return (pad != nullptr ? pad->pressed : 0) | DirectionPressed[0];
}

// The code a mark makes of `code`, or 0 when it takes none.
uint8_t Marked(uint8_t code, uint8_t mark) {
    if (mark == kSemiVoicedMark) {
        for (uint8_t c : kSemiVoiced) {
            if (c == code) return static_cast<uint8_t>(code + 2);
        }
        return 0;
    }
    // The codes after these two, 166 and 195, are grid entries of their own, so the marked forms
    // lie elsewhere.
    if (code == 165) return 254;
    if (code == 194) return 196;
    // A code already marked is not in the list, so a second mark is refused: 170 becomes 171, and
    // 171 gives 0.
    for (uint8_t c : kVoicedNext) {
        if (c == code) return static_cast<uint8_t>(code + 1);
    }
    return 0;
}

// A remainder keeps the sign of v, so count is added before the second one: Wrap(-1, 3) is (-1 +
// 3) % 3 = 2.
int16_t Wrap(int32_t v, int32_t count) { return static_cast<int16_t>((v % count + count) % count); }

// Handles one axis per call: vertical wins over horizontal, down over up and right over left. The
// grid and the side buttons each remember their own row, so crossing between them does not change
// either.
void MoveCursor(OdekakeNameEntry& e, uint32_t pressed) {
    const int32_t dy = (pressed & kDown) ? 1 : (pressed & kUp) ? -1 : 0;
    const int32_t dx = (pressed & kRight) ? 1 : (pressed & kLeft) ? -1 : 0;
    if (dy != 0) {
        if (e.gridColumn < kSideLeft) e.gridRow = Wrap(e.gridRow + dy, kNameGridRows);
        else e.buttonRow = Wrap(e.buttonRow + dy, 3);
    } else if (dx != 0) {
        e.gridColumn = Wrap(e.gridColumn + dx, kSideRight + 1);
        // Below the first button row the two side columns are one button.
        if (e.buttonRow != 0 && dx < 0 && e.gridColumn == kSideLeft) e.gridColumn = kSideLeft - 1;
        // Going right from 15 stops at 16, and the next press lands on 17 and is sent on to 0.
        // Going left from 0 stops at 17, and the next press is sent from 16 to 15.
        if (e.buttonRow != 0 && dx > 0 && e.gridColumn == kSideRight) e.gridColumn = 0;
    } else {
        return;
    }
    e.blinkA = 0;
    Sound(kSoundMove);
}

// A mark changes the letter before the cursor in place; other codes are written at the cursor and
// move it on.
void ConfirmGrid(OdekakeNameEntry& e) {
    const uint8_t code = AL_NameGridCode(e.gridRow, e.gridColumn);
    if (code == kVoicedMark || code == kSemiVoicedMark) {
        // With no letter before the cursor a mark changes nothing, yet it is not refused with a
        // buzz.
        if (e.cursor == 0) {
            Sound(kSoundConfirm);
            return;
        }
        const uint8_t made = Marked(e.name[e.cursor - 1], code);
        if (made == 0) {
            Buzz();
            return;
        }
        e.name[e.cursor - 1] = made;
    } else if (e.cursor < kNameLength) {
        // Writes over the letter at the cursor instead of inserting, so the length grows only at
        // the name's end. A full name takes no more letters.
        e.name[e.cursor] = code;
        ++e.cursor;
        if (e.length < e.cursor) e.length = e.cursor;
    }
    Sound(kSoundConfirm);
}

// Blanks at the end are cut first, so a name of blanks alone counts as empty: result 2, with the
// record left as it was. Result 1 means a name was entered.
void EndEntry(OdekakeNameEntry& e) {
    while (e.length > 0 && e.name[e.length - 1] == kNameBlank) e.name[--e.length] = 0;
    if (e.length == 0) {
        e.result = 2;
    } else {
        e.result = 1;
        if (e.record != nullptr) {
            // Clearing first keeps the tail of a longer old name from showing behind a shorter new
            // one. A name of full length has no zero after it.
            std::memset(e.record->name, 0, kNameLength);
            std::memcpy(e.record->name, e.name, static_cast<size_t>(e.length));
        }
    }
    e.active = 0;
}

void ConfirmSide(OdekakeNameEntry& e) {
    if (e.buttonRow == 0) {
        // The left button only moves the cursor and keeps the letter; removing one is
        // CancelEntry's work.
        if (e.gridColumn == kSideLeft && e.cursor > 0) --e.cursor;
        if (e.gridColumn == kSideRight && e.cursor < kNameLength) {
            // Stepping past the end fills the gap with blanks, so the cursor never stands beyond
            // the length. EndEntry cuts them again if nothing follows.
            ++e.cursor;
            while (e.length < e.cursor) e.name[e.length++] = kNameBlank;
        }
    } else if (e.buttonRow == 1) {
        EndEntry(e);
    } else {
        // The third button leaves without writing to the record.
        e.result = 2;
        e.active = 0;
    }
    Sound(kSoundConfirm);
}

void CancelEntry(OdekakeNameEntry& e) {
    if (e.length == 0) {
        Buzz();
        return;
    }
    // Removes the letter before the cursor: with three letters and the cursor at 2, the second
    // goes and the third moves into its place. At cursor 0 the first letter is removed instead.
    if (e.cursor > 0) --e.cursor;
    if (e.cursor < e.length) {
        std::memmove(&e.name[e.cursor], &e.name[e.cursor + 1], static_cast<size_t>(e.length - e.cursor - 1));
        e.name[--e.length] = 0;
    }
    Sound(kSoundBack);
}

// ---- the main screen ----

void RefillHelp(int32_t option) {
    // Options 2, 3 and 4 show help texts 5, 6 and 7, each followed by text 2.
    AL_ClearOdekakeHelpStrip();
    AL_AddOdekakeHelpText(option - kOptionName + 5);
    AL_AddOdekakeHelpText(2);
}

void LeaveRoom() {
    Sound(kSoundBack);
    AL_ReturnToPrevStage();
}

void MainChoose(OdekakeMenu& m) {
    const int32_t option = m.row;
    if (option == kOptionLeave) {
        Sound(kSoundBack);
        AL_ReturnToPrevStage();
        return;
    }
    // The next screen is only noted here; steps 4, 6 and 7 let the widgets finish before
    // AL_OdekakeChangeScreen goes there.
    if (m.available[option]) {
        m.closing = 1;
        AL_OdekakeSetStep(4);
        AL_OdekakeSetNextScreen(option + 1);
        Sound(kSoundEnter);
        return;
    }
    // An option that is not available gets a message instead, and step 5 brings the player back to
    // the input.
    AL_OpenMessageWindow(0, 80, 120, 480, 144);
    AL_ShowMessageWindow(0);
    AL_AddMessageText(0, AL_GetMessageText(8));
    AL_AddMessageText(0, AL_GetMessageText(AL_GetLentRecord() == nullptr ? 9 : 10));
    AL_MessageWaitBar(0);
    AL_OdekakeSetStep(5);
}

void MainInput(OdekakeMenu& m) {
    const uint32_t pressed = Pressed();
    if (pressed & (kUp | kDown)) {
        // Rows run round from 2 to 4: up from 2 gives 1, which becomes 4, and down from 4 gives 5,
        // which becomes 2.
        m.row += (pressed & kUp) ? -1 : 1;
        if (m.row < kOptionName) m.row = kOptionLeave;
        if (m.row > kOptionLeave) m.row = kOptionName;
        RefillHelp(m.row);
        Sound(kSoundMove);
    } else if (pressed & kConfirm) {
        MainChoose(m);
    } else if (pressed & kCancel) {
        // Cancel works in two presses: the first moves to the leave option, the second leaves.
        if (m.row == kOptionLeave) {
            LeaveRoom();
        } else {
            m.row = kOptionLeave;
            RefillHelp(m.row);
            Sound(kSoundMove);
        }
    }
}

// Steps 0 to 3 build the screen, wait for its widgets and take input; 4, 6 and 7 lead to the next
// screen, and 5 waits for a message and returns to 3.
void MainScreen(OdekakeMenu& m) {
    switch (m.step) {
    case 0: AL_OdekakeSetStep(1); break;
    case 1: {
        // Taken once as the screen is built: options 2 and 3 need a lent record, while leaving is
        // open to everyone.
        const bool lent = AL_GetLentRecord() != nullptr;
        m.available[0] = lent;
        m.available[1] = !lent;
        m.available[2] = lent;
        m.available[3] = lent;
        m.available[4] = 1;
        AL_CreateOdekakeTitle(0, 650, 66);
        AL_CreateOdekakeHelpStrip();
        AL_AddOdekakeHelpText(2);
        AL_AddOdekakeHelpText(5);
        for (int32_t option = kOptionName; option <= kOptionLeave; ++option) {
            const int32_t i = option - kOptionName;
            AL_CreateOdekakeOption(option, 320, 209 + 56 * i, 38 + 8 * i, m.available[option]);
        }
        AL_OdekakeSetStep(2);
        break;
    }
    case 2:
        if (!m.busy) AL_OdekakeSetStep(3);
        break;
    case 3: MainInput(m); break;
    case 4:
        // The timer restarts with each step and is raised before the screen is worked, so this
        // passes on the step's 61st run.
        if (m.stepTimer >= 61) AL_OdekakeSetStep(6);
        break;
    case 5:
        if (!AL_IsMessageWindowBusy(0)) {
            AL_CloseMessageWindow(0);
            AL_OdekakeSetStep(3);
        }
        break;
    case 6:
        if (!m.busy) AL_OdekakeSetStep(7);
        break;
    case 7:
        AL_RemoveOdekakeHelpStrip();
        AL_OdekakeChangeScreen();
        break;
    default: break;
    }
}

// ---- the name screen ----

void FreeNameEntry() {
    // Serves as the name screen's cleanup, called on a change of screen and by the task's
    // destructor, so the entry is freed whichever way the screen ends.
    if (OdekakeMenuRecord == nullptr) return;
    FreeMemory(OdekakeMenuRecord->screenData);
    OdekakeMenuRecord->screenData = nullptr;
}

OdekakeNameEntry* OpenNameEntry(OdekakeMenu& m) {
    auto* e = static_cast<OdekakeNameEntry*>(AllocMemoryZero(1, sizeof(OdekakeNameEntry)));
    if (e == nullptr) return nullptr;
    // May be null: the entry then starts empty, and EndEntry has nowhere to store the name.
    e->record = AL_GetLentRecord();
    if (e->record != nullptr) {
        // The length is tested before the letter, because a full name has no zero to stop at.
        while (e->length < kNameLength && e->record->name[e->length] != 0) {
            e->name[e->length] = e->record->name[e->length];
            ++e->length;
        }
    }
    e->cursor = e->length;
    if (e->record != nullptr) host::trace::event("garden", "name screen opens on " + AL_NameCodes(*e->record));
    e->active = 1;
    // Starts on the third side button, the one that leaves without storing, so an early confirm
    // changes nothing in the record.
    e->buttonRow = 2;
    e->gridRow = 7;
    e->gridColumn = kSideLeft;
    // From here the record owns the entry, and the cleanup set with it must be the one that frees
    // it.
    m.screenData = e;
    m.screenCleanup = FreeNameEntry;
    return e;
}

void NameScreen(OdekakeMenu& m) {
    auto* e = static_cast<OdekakeNameEntry*>(m.screenData);
    // AL_OdekakeChangeScreen leaves screenData null, so the first run on this screen opens the
    // entry.
    if (e == nullptr) e = OpenNameEntry(m);
    // Without memory for the entry the screen gives up: back to the main screen.
    if (e == nullptr || !e->active) {
        AL_OdekakeSetNextScreen(kOdekakeMain);
        AL_OdekakeChangeScreen();
        return;
    }
    AL_NameEntryInput(*e, Pressed());
    if (!e->active) {
        // The result must be read before AL_OdekakeChangeScreen, which frees the entry; `e` may
        // not be used after that.
        host::trace::event("garden", "name result " + std::to_string(e->result));
        AL_OdekakeSetNextScreen(kOdekakeMain);
        AL_OdekakeChangeScreen();
    }
}

// ---- the release screen ----

void Ask(float height, int32_t first, int32_t second) {
    // No wait follows the second text, so Question can open its choice while the text still stands
    // in the window.
    AL_OpenMessageWindow(0, 80, 96, 480, height);
    AL_ShowMessageWindow(0);
    AL_AddMessageText(0, AL_GetMessageText(first));
    AL_MessageWaitArrow(0);
    AL_AddMessageText(0, AL_GetMessageText(second));
}

void ReleaseInput(OdekakeMenu& m) {
    const uint32_t pressed = Pressed();
    if ((pressed & kUp) && m.row > 0) {
        --m.row;
        Sound(kSoundMove);
    } else if ((pressed & kDown) && m.row < 1) {
        ++m.row;
        Sound(kSoundMove);
    } else if ((pressed & kConfirm) && m.row == 0) {
        AL_OdekakeSetStep(3);
    } else if ((pressed & (kConfirm | kCancel)) && m.row == 1) {
        // Row 1 is the way back: both confirm and cancel take it, through steps 14 to 16.
        m.closing = 1;
        AL_OdekakeSetStep(14);
        SetMusic(114);
    } else if ((pressed & kCancel) && m.row == 0) {
        m.row = 1;
    }
}

// Steps 3-5 and 6-8 ask the same way; `step` is the first of the three.
void Question(OdekakeMenu& m, int32_t step, int32_t first) {
    // 0 asks, 1 opens the choice once the text is done, 2 reads the answer. With step 6 and first
    // 30, step 7 gives 1 and the texts are 30 and 31.
    const int32_t at = m.step - step;
    if (at == 0) {
        Ask(196, first, first + 1);
        AL_OdekakeSetStep(m.step + 1);
    } else if (at == 1) {
        if (AL_IsMessageWindowBusy(0)) return;
        AL_OpenYesNo(80, 300, 120, "YES", "NO");
        // The cursor starts on NO, so a hasty confirm declines.
        AL_SetChoiceCursor(0, 1);
        AL_OdekakeSetStep(m.step + 1);
    } else if (!AL_IsChoiceOpen(0)) {
        // A yes only clears the window, which the next step uses again, and goes on from 5 to 6 or
        // from 8 to 9. A no closes it and returns to the input.
        if (AL_GetChoiceCursor(0) == 0) {
            AL_ClearMessageWindow(0);
            AL_OdekakeSetStep(m.step + 1);
        } else {
            AL_CloseMessageWindow(0);
            AL_OdekakeSetStep(2);
        }
    }
}

void Farewell() {
    for (int32_t n = 32; n <= 35; ++n) {
        AL_AddMessageText(0, AL_GetMessageText(n));
        AL_MessageWaitArrow(0);
    }
    AL_AddMessageText(0, AL_GetMessageText(36));
    AL_MessageWaitBar(0);
}

// Step 9 is reached only after a yes to both questions, so nothing is erased before that. Steps 14
// to 16 are the way back to the main screen.
void ReleaseScreen(OdekakeMenu& m) {
    switch (m.step) {
    case 0:
        AL_CreateOdekakeTitle(4, 650, 66);
        AL_CreateOdekakeCreatureWindow(160, 248, 0);
        AL_CreateOdekakeFrame(480, 248, 20);
        AL_CreateOdekakeSideIconsA(52, 400, 0);
        AL_CreateOdekakeSideIconsB(472, 400, 0);
        AL_CreateOdekakePrompt(0, 10, 1, 320, 424, 0);
        SetMusic(113);
        AL_OdekakeSetStep(1);
        break;
    case 1:
        if (!m.busy) AL_OdekakeSetStep(2);
        break;
    case 2: ReleaseInput(m); break;
    case 3: case 4: case 5: Question(m, 3, 28); break;
    case 6: case 7: case 8: Question(m, 6, 30); break;
    case 9:
        Farewell();
        AL_OdekakeSetStep(10);
        break;
    case 10:
        if (AL_IsMessageWindowBusy(0)) break;
        AL_CloseMessageWindow(0);
        // The record is cleared while AL_GetLentRecord can still find it; AL_ClearLentRecord has
        // to come second.
        if (MopiSaveRecord* lent = AL_GetLentRecord()) AL_ClearMopiRecord(lent);
        AL_ClearLentRecord();
        AL_ReturnToPrevStage();
        // No case handles step 11, so the screen stands still from here and the erasing is not
        // repeated.
        AL_OdekakeSetStep(11);
        break;
    case 14:
        if (m.stepTimer >= 31) AL_OdekakeSetStep(15);
        break;
    case 15:
        if (!m.busy) AL_OdekakeSetStep(16);
        break;
    case 16:
        AL_OdekakeSetNextScreen(kOdekakeMain);
        AL_OdekakeChangeScreen();
        break;
    default: break;
    }
}

// ---- the link screens: send and receive ----
//
// The main screen never offers them (it shows only its options 2 to 4), so
// a player meets neither; they are here whole for the day it does.

constexpr int32_t kLinkPorts = 3;
// Rows 0 to 2 stand for ports 1 to 3, and this row below them holds the buttons.
constexpr int32_t kButtonsRow = 3;
// The back and end columns lie on either side of kPromptLimit, so one comparison tells which
// button is meant.
constexpr int32_t kBackColumn = 3, kEndColumn = 6, kLastColumn = 10;
constexpr int32_t kPromptLimit = 4;  // columns up to it light "back", beyond it "end"
constexpr int32_t kGardenCreatureLimit = 8, kRecordLimit = 24, kFruitLimit = 40;

// A message of the set in window 0 with a bar to close it; the step after
// waits for it.
void Tell(int32_t first, int32_t second, int32_t next) {
    AL_OpenMessageWindow(0, 80, 120, 480, 144);
    AL_ShowMessageWindow(0);
    AL_AddMessageText(0, AL_GetMessageText(first));
    AL_AddMessageText(0, AL_GetMessageText(second));
    AL_MessageWaitBar(0);
    AL_OdekakeSetStep(next);
}

// Steps that wait for window 0, close it and go on.
bool Told(int32_t next) {
    if (AL_IsMessageWindowBusy(0)) return false;
    AL_CloseMessageWindow(0);
    AL_OdekakeSetStep(next);
    return true;
}

// The manager polls all the while the room is open: idle is a port with no
// transfer under way and no press awaited.
bool LinkIdle(int32_t port) {
    // Without a manager a port counts as idle. State 2 holds up all ports, whatever their own
    // state.
    const LinkManager* l = AL_GetLinkManager();
    return l == nullptr || (l->state != 2 && l->ports[port].portState == 0);
}

void BackToMain(OdekakeMenu& m, int32_t waitStep) {
    Sound(kSoundBack);
    m.closing = 1;
    AL_OdekakeSetStep(waitStep);
}

// Steps shared by both screens once they close: 31 frames, then the widgets.
void Closing(OdekakeMenu& m, int32_t at) {
    // Covers two steps, `at` and the one after it; with other steps it does nothing, which lets
    // the screens call it as their default case.
    if (m.step == at && m.stepTimer >= 31) AL_OdekakeSetStep(at + 1);
    else if (m.step == at + 1 && !m.busy) {
        AL_OdekakeSetNextScreen(kOdekakeMain);
        AL_OdekakeChangeScreen();
    }
}

// Stops at the first row and at the button row instead of running round.
void MoveRow(OdekakeMenu& m, uint32_t pressed) {
    if ((pressed & kUp) && m.row > 0) {
        --m.row;
        Sound(kSoundMove);
    } else if ((pressed & kDown) && m.row < kButtonsRow) {
        ++m.row;
        Sound(kSoundMove);
    }
}

void SendConfirm(OdekakeMenu& m) {
    const int32_t port = m.row + 1;
    // While a transfer or an awaited press is under way the press is dropped without a sound.
    if (!LinkIdle(port)) return;
    Sound(kSoundConfirm);
    // Both refusals go through step 10, which waits for the message and returns to the input; only
    // the last branch leads to a question.
    if (AL_GetLinkMode(port) == 0) {
        Tell(12, 13, 10);
    } else if (AL_IsLinkItemAvailable(port, 0)) {
        Tell(14, 15, 10);
    } else {
        AL_OpenMessageWindow(0, 80, 96, 480, 196);
        AL_ShowMessageWindow(0);
        for (int32_t n = 17; n <= 21; ++n) {
            AL_AddMessageText(0, AL_GetMessageText(n));
            AL_MessageWaitArrow(0);
        }
        // Texts 16 and 25 end the explanation with no wait, so that step 11 can open the yes/no
        // choice below them.
        AL_AddMessageText(0, AL_GetMessageText(16));
        AL_AddMessageText(0, AL_GetMessageText(25));
        AL_OdekakeSetStep(11);
    }
}

void SendInput(OdekakeMenu& m) {
    const uint32_t pressed = Pressed();
    // The row moves first, so a confirm pressed together with a direction acts on the new row.
    MoveRow(m, pressed);
    if (pressed & kConfirm) {
        if (m.row == kButtonsRow) BackToMain(m, 20);
        else SendConfirm(m);
    } else if (pressed & kCancel) {
        if (m.row == kButtonsRow) {
            BackToMain(m, 20);
        } else {
            m.row = kButtonsRow;
            Sound(kSoundMove);
        }
    }
}

void SendScreen(OdekakeMenu& m) {
    switch (m.step) {
    case 0:
        AL_CreateOdekakeTitle(1, 650, 66);
        for (int32_t k = 0; k < kLinkPorts; ++k) AL_CreateOdekakeSendPort(k + 1, 480, 144 + 84 * k, 30 + 8 * k);
        AL_CreateOdekakeLabel(1, 480, 60, 224, 30);
        AL_CreateOdekakeLabel(0, 136, 130, 224, 30);
        AL_CreateOdekakeSideIconsA(92, 400, 0);
        AL_CreateOdekakeSideIconsB(432, 400, 0);
        AL_CreateOdekakeCreatureWindow(136, 271, 0);
        AL_CreateOdekakePrompt(0, kLastColumn, kButtonsRow, 320, 424, 0);
        AL_OdekakeSetStep(1);
        break;
    case 1:
        if (!m.busy) AL_OdekakeSetStep(2);
        break;
    case 2: SendInput(m); break;
    case 10: Told(2); break;
    case 11:
        if (AL_IsMessageWindowBusy(0)) break;
        AL_OpenYesNo(80, 300, 120, "YES", "NO");
        AL_SetChoiceCursor(0, 1);
        AL_OdekakeSetStep(12);
        break;
    case 12:
        if (AL_IsChoiceOpen(0)) break;
        // The partner never answers here: a yes is only told so.
        if (AL_GetChoiceCursor(0) == 0) {
            AL_ClearMessageWindow(0);
            AL_AddMessageText(0, AL_GetMessageText(11));
            AL_MessageWaitBar(0);
        }
        AL_CloseChoice(0);
        // Both answers end in step 10: after a yes it waits for the added text, then closes the
        // window and goes back to the input.
        AL_OdekakeSetStep(10);
        break;
    default: Closing(m, 20); break;
    }
}

// Whether marking entry i of the port would overfill the garden.
bool ReceiveFull(int32_t entry) {
    // Entry 2 counts toward neither limit, so it can be marked at any time.
    if (entry == 2) return false;
    if (entry < 2) {
        // Marked creatures have not arrived yet, so they are added to those already there: 6 in
        // the garden and 2 marked make 8, and a third mark is refused.
        int32_t taken = 0;
        for (int32_t port = 1; port <= kLinkPorts; ++port)
            for (int32_t i = 0; i < 2; ++i) taken += AL_IsLinkItemSelected(port, i) != 0;
        return AL_CountMopiInStage(AL_GetPrevStage()) + taken >= kGardenCreatureLimit ||
               taken + AL_CountUsedMopiRecords() >= kRecordLimit;
    }
    // The same sum for entries 3 and up: 38 saved and 2 marked reach 40, so one more is refused.
    return AL_CountSavedItems(kWorldFruit) + AL_CountReceivePending() >= kFruitLimit;
}

void ReceiveEntry(OdekakeMenu& m) {
    const int32_t port = m.row + 1;
    Sound(kSoundConfirm);
    if (AL_GetLinkMode(port) == 0) {
        Tell(12, 13, 10);
    } else if (!AL_IsLinkItemSelected(port, m.column) && ReceiveFull(m.column)) {
        Tell(26, 27, 10);
    } else {
        AL_ToggleLinkItem(port, m.column);
    }
}

void ReceiveEnd(OdekakeMenu& m) {
    // The marks are applied before the ports are stopped. The menu's destructor stops the ports
    // again, so AL_StopLinkPorts has to bear a second call.
    AL_ApplyLinkSelections();
    Sound(kSoundEnter);
    AL_StopLinkPorts();
    m.closing = 1;
    // The save dialog is started only when a garden file is loaded; step 30 waits for it before
    // leaving.
    if (AL_IsGardenFileLoaded()) AL_StartSaveDialog();
    AL_OdekakeSetStep(30);
}

void ReceiveInput(OdekakeMenu& m) {
    const uint32_t pressed = Pressed();
    MoveRow(m, pressed);
    if (m.row == kButtonsRow) {
        // On the button row left and right jump straight to a button's column instead of moving by
        // one.
        if (pressed & kLeft) m.column = kBackColumn;
        if (pressed & kRight) m.column = kEndColumn;
    } else if ((pressed & kLeft) && m.column > 0) {
        --m.column;
        Sound(kSoundMove);
    } else if ((pressed & kRight) && m.column < kLastColumn) {
        ++m.column;
        Sound(kSoundMove);
    }
    // The column carries over from the entries above, so coming down from 0 to 4 lands on back and
    // from 5 to 10 on end.
    const bool onBack = m.row == kButtonsRow && m.column <= kPromptLimit;
    if (pressed & kConfirm) {
        if (m.row < kButtonsRow) ReceiveEntry(m);
        else if (onBack) {
            // Going back drops the marks, so that none is left over when the screen is opened
            // again.
            AL_ClearLinkSelections();
            BackToMain(m, 20);
        } else {
            ReceiveEnd(m);
        }
    } else if (pressed & kCancel) {
        // Cancel leaves only from the back button; from an entry or the end button it first moves
        // there.
        if (onBack) {
            AL_ClearLinkSelections();
            BackToMain(m, 20);
        } else {
            m.row = kButtonsRow;
            m.column = kBackColumn;
            Sound(kSoundMove);
        }
    }
}

void ReceiveScreen(OdekakeMenu& m) {
    switch (m.step) {
    case 0:
        AL_CreateOdekakeTitle(2, 650, 66);
        for (int32_t k = 0; k < kLinkPorts; ++k) AL_CreateOdekakeReceivePort(k + 1, 320, 140 + 84 * k, 30 + 8 * k);
        AL_CreateOdekakeLabel(0, 320, 380, 300, 30);
        AL_CreateOdekakeSideIconsA(52, 400, 0);
        AL_CreateOdekakeSideIconsB(472, 400, 0);
        AL_CreateOdekakePrompt(0, kPromptLimit, kButtonsRow, 200, 424, 0);
        AL_CreateOdekakePrompt(1, kPromptLimit, kButtonsRow, 440, 424, 0);
        AL_OdekakeSetStep(1);
        break;
    case 1:
        if (!m.busy) AL_OdekakeSetStep(2);
        break;
    case 2: ReceiveInput(m); break;
    case 10: Told(2); break;
    case 30:
        if (AL_IsSaveDialogRunning()) break;
        // The timer keeps counting while the dialog runs, so the 91 runs include its time: after a
        // long save the menu leaves at once.
        if (m.stepTimer >= 91) {
            AL_ReturnToPrevStage();
            // Step 31 falls through to Closing, which ignores it, so AL_ReturnToPrevStage is
            // called just once.
            AL_OdekakeSetStep(31);
        }
        break;
    default: Closing(m, 20); break;
    }
}

} // namespace

// A place outside the grid gives the blank. Rows from 6 on are counted out: row 7, column 2 is 16
// + 1 * 16 + 2 = 34.
uint8_t AL_NameGridCode(int32_t row, int32_t column) {
    if (row < 0 || row >= kNameGridRows || column < 0 || column >= kNameGridColumns) return kNameBlank;
    if (row < 5) return kKanaRows[row][column];
    if (row == 5) return column == 0 ? kNameBlank : static_cast<uint8_t>(column);
    return static_cast<uint8_t>(16 + (row - 6) * kNameGridColumns + column);
}

// Does one thing per call: a direction comes before confirm, and confirm before cancel. Both blink
// counters run from 0 to 39 whatever is pressed.
void AL_NameEntryInput(OdekakeNameEntry& e, uint32_t pressed) {
    e.blinkA = static_cast<int16_t>((e.blinkA + 1) % 40);
    e.blinkB = static_cast<int16_t>((e.blinkB + 1) % 40);
    if (pressed & (kUp | kDown | kLeft | kRight)) {
        MoveCursor(e, pressed);
    } else if (pressed & kConfirm) {
        if (e.gridColumn < kSideLeft) ConfirmGrid(e);
        else ConfirmSide(e);
    } else if (pressed & kCancel) {
        CancelEntry(e);
    }
}

const OdekakeNameEntry* AL_GetNameEntry() {
    // The type of screenData depends on the screen, so the cast holds only on the name screen. The
    // result is also null until that screen's first run has opened the entry.
    if (OdekakeMenuRecord == nullptr || OdekakeMenuRecord->screen != kOdekakeName) return nullptr;
    return static_cast<const OdekakeNameEntry*>(OdekakeMenuRecord->screenData);
}

// A second call while a menu is open does nothing. If the record or the task cannot be had,
// nothing is left behind.
void AL_CreateOdekakeMenu() {
    if (OdekakeMenuRecord != nullptr) return;
    auto* m = static_cast<OdekakeMenu*>(AllocMemoryZero(1, sizeof(OdekakeMenu)));
    if (m == nullptr) return;
    m->task = CreateTask(kTaskWork, 2, AL_OdekakeMenuExec);
    if (m->task == nullptr) {
        FreeMemory(m);
        return;
    }
    m->task->destructor = AL_OdekakeMenuDestructor;
    // The name screen draws its grid; the other screens are all widgets.
    m->task->display = [](Task*) { AL_DrawOdekakeNameScreen(); };
    m->row = 2;
    // Set only after the last early return, so a failed start cannot leave the global pointing at
    // freed memory.
    OdekakeMenuRecord = m;
    AL_CreateOdekakeBackground();
    AL_StartLinkPorts();
}

void AL_OdekakeMenuExec(Task*) {
    OdekakeMenu* m = OdekakeMenuRecord;
    if (m == nullptr) return;
    // Raised before the screen is worked, so the first run in a new step sees 1.
    ++m->stepTimer;
    switch (m->screen) {
    case kOdekakeMain: MainScreen(*m); break;
    case kOdekakeName: NameScreen(*m); break;
    case kOdekakeRelease: ReleaseScreen(*m); break;
    case kOdekakeSend: SendScreen(*m); break;
    case kOdekakeReceive: ReceiveScreen(*m); break;
    default: break;
    }
    // Looked up afresh, because the record may be gone after the screen's work. Clearing busy last
    // means it must be set again before the next run, or a waiting step goes on.
    if (OdekakeMenuRecord != nullptr) OdekakeMenuRecord->busy = 0;
    AL_DrawOdekakeNameScreen();
}

void AL_OdekakeMenuDestructor(Task*) {
    OdekakeMenu* m = OdekakeMenuRecord;
    if (m == nullptr) return;
    // Must run before the global is nulled: FreeNameEntry finds its entry through it and would
    // otherwise return without freeing.
    if (m->screenCleanup != nullptr) m->screenCleanup();
    OdekakeMenuRecord = nullptr;
    FreeMemory(m);
    AL_StopLinkPorts();
}

void AL_OdekakeSetNextScreen(int32_t screen) {
    if (OdekakeMenuRecord != nullptr) OdekakeMenuRecord->nextScreen = screen;
}

// The next screen must be named first through AL_OdekakeSetNextScreen. The cleanup comes before
// the reset, since it still needs screenData.
void AL_OdekakeChangeScreen() {
    OdekakeMenu* m = OdekakeMenuRecord;
    if (m == nullptr) return;
    if (m->screenCleanup != nullptr) m->screenCleanup();
    m->previousScreen = m->screen;
    m->screen = m->nextScreen;
    host::trace::event("garden", "going-out screen " + std::to_string(m->screen));
    m->step = m->stepTimer = m->spare = 0;
    m->busy = m->closing = 0;
    m->column = 0;
    m->screenData = nullptr;
    m->screenCleanup = nullptr;
    m->row = 2;
}

int32_t AL_OdekakeGetStep() { return OdekakeMenuRecord != nullptr ? OdekakeMenuRecord->step : -1; }

// Restarts the timer even when the step stays the same.
void AL_OdekakeSetStep(int32_t step) {
    if (OdekakeMenuRecord == nullptr) return;
    OdekakeMenuRecord->step = step;
    OdekakeMenuRecord->stepTimer = 0;
}

void AL_OdekakeClose() {
    if (OdekakeMenuRecord != nullptr) OdekakeMenuRecord->closing = 1;
}
uint32_t AL_OdekakeIsClosing() { return OdekakeMenuRecord != nullptr ? OdekakeMenuRecord->closing : 0; }
void AL_OdekakeSetBusy() {
    if (OdekakeMenuRecord != nullptr) OdekakeMenuRecord->busy = 1;
}
// Gives -1 without a menu, which counts as true in a plain test, whereas AL_OdekakeIsClosing gives
// 0.
int32_t AL_OdekakeIsBusy() {
    return OdekakeMenuRecord != nullptr ? static_cast<int32_t>(OdekakeMenuRecord->busy) : -1;
}

// Counts marks on entries 3 to 10 of each port from 1 up, one for each whatever value the call
// returns. ReceiveFull adds this to the saved fruit.
int32_t AL_CountReceivePending() {
    int32_t n = 0;
    for (int32_t port = 1; port < kLinkPortCount; ++port) {
        for (int32_t i = 3; i <= 10; ++i) n += AL_IsLinkItemSelected(port, i) != 0;
    }
    return n;
}
