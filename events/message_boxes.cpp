/*
 * Shows lists of text pages in one shared event window and finds the hint to show. A request
 * creates a task and asks the running box to stop; the task waits for running to drop to 0, claims
 * it, and on a later call starts a thread that fades the pages in and turns them. The thread's
 * exit function closes the window and releases running and the caller's busy byte, which lets a
 * waiting task in. Hint lookup walks a script of codes to pick a page group; a level's own table
 * is copied out of its file first.
 */
#include "events/message_boxes.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/load/files.h"
#include "core/frame.h"
#include "core/message/fonts.h"
#include "core/flow/stage.h"
#include "core/task.h"
#include "core/thread.h"
#include "events/event_runtime.h"
#include "fields/message_files.h"
#include "frontend/hud/hud.h"
#include "platform/sound/music.h"

const HintTable* StageHintTable[kHintLevelCount][5];
MessageBoxState MessageBoxData;

namespace {

constexpr int32_t kMessageTaskList = 6;
constexpr int32_t kVoiceFinished = 5;
constexpr int32_t kFixedPageFrames = 60;
constexpr uint32_t kJumpRole = 1, kSecondRole = 5; // button roles that turn a page

// The task keeps its block in the small-work slot, which dies with it.
MessageTaskBlock* BlockOf(Task* task) { return reinterpret_cast<MessageTaskBlock*>(task->smallWork); }

uint8_t AlphaOf(uint32_t argb) { return static_cast<uint8_t>(argb >> 24); }
// Clamping matters because the fades step in fixed amounts that may overshoot; without it an alpha
// below 0 or above 255 would wrap round to the other end.
void SetAlpha(uint32_t& argb, int32_t alpha) {
    if (alpha < 0) alpha = 0;
    if (alpha > 255) alpha = 255;
    argb = (argb & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24);
}
// The text alpha is that of the text sprite, the window alpha that of the panel.
uint32_t& TextColour() { return MessageBoxData.window.windowColor; }
uint32_t& PanelColour() { return MessageBoxData.window.panelColor; }

// One frame of a box: none while an abort is asked for.
void BoxWaitFrame() {
    // Returning without a yield lets the fades and waits of an aborted box run through at once, so
    // its thread reaches its end without showing further frames.
    if (MessageBoxData.abortRequest) return;
    if (LogicPassesLeft == 0) QueueMessageWindow(&MessageBoxData.window);
    ThreadYield();
    HudHidden = 0xFF;
}

// The loop does not look at the abort request itself: under an abort the alpha still takes its
// steps, just without frames between them.
void StepAlpha(uint32_t& colour, int32_t frames, int32_t delta) {
    for (int32_t i = 0; i < frames; ++i) {
        SetAlpha(colour, AlphaOf(colour) + delta);
        BoxWaitFrame();
    }
}

void WaitFrames(int32_t frames) {
    for (int32_t i = 0; i < frames && !MessageBoxData.abortRequest; ++i) BoxWaitFrame();
}

void ApplyHintFlag(int32_t flag) {
    // With 0x4000 as the set bit, 0x4005 sets event flag 5 and plain 5 clears it; a negative value
    // leaves the flags alone.
    if (flag < 0) return;
    if (flag & kHintFlagSet) SetEventFlag(flag - kHintFlagSet);
    else ClearEventFlag(flag);
}

// The thread functions' common frame: running, the pause lock and the
// closing of the page.
void BeginBox() {
    MessageBoxData.running = 1;
    DisablePause();
}
void EndBox() {
    // This fades the page out but leaves windowOpen at 1, which is how MessageThreadExit knows
    // that it still has a window to close.
    if (MessageBoxData.windowOpen) CloseMessagePage();
    EnablePause();
}

// An entry carries its wanted state in the 0x4000 bit: 0x4003 holds while flag 3 is set, plain 3
// while it is clear.
bool EntryHolds(uint16_t entry, int32_t (*get)(int32_t)) {
    if (entry & kHintFlagSet) return get(entry - kHintFlagSet) != 0;
    return get(entry) == 0;
}
int32_t SeenFlagOf(int32_t n) { return GetEventSeenFlag(n); }
int32_t EventFlagOf(int32_t n) { return GetEventFlag(n); }

// The next page group after g.
const void* NextGroup(const void* g, int32_t form) {
    // The form must match the table, since it decides the element size and the terminator. For
    // plain pages {a, b, null, c, null} the group after a starts at c. A hint without pages stays
    // null through every step.
    if (!g) return nullptr;
    if (form == HintPageForm::Timed) {
        const auto* p = static_cast<const HintPage*>(g);
        while (p->text) ++p;
        return p + 1;
    }
    const auto* p = static_cast<const char* const*>(g);
    while (*p) ++p;
    return p + 1;
}

// Past the alternative that does not apply, at the next one; null when the
// script ends first (no alternative is left to choose).
const uint16_t* SkipAlternative(const uint16_t* p) {
    // Each word is compared, the numbers that follow codes included, so a number equal to an end
    // code would stop the scan early.
    while (*p != HintCode::EndAlternative) {
        if (*p == HintCode::EndScript) return nullptr;
        ++p;
    }
    ++p;
    return *p == HintCode::EndScript ? nullptr : p;
}

int32_t Chosen(const void* g, const void** chosen) {
    *chosen = g;
    // Choosing an alternative without pages still counts as a find, so a hint may carry just a
    // voice or a flag.
    return g ? HintResult::Pages : HintResult::NoPages;
}

const HintTableEntry* EntryOf(const HintTable* table, int32_t n) {
    if (!table || !table->entries || n < 0 || n >= table->count) return nullptr;
    return &table->entries[n];
}

} // namespace

// ---- set-up and queries ----

void SetMessageBusyFlagPtr(uint8_t* flag) { MessageBoxData.registeredBusy = flag; }

// Installing a table also resets the box state to nothing running, option 0 and no abort asked
// for.
void SetHintTableB(const HintTable* table) {
    MessageBoxData.secondaryTable = table;
    MessageBoxData.running = 0;
    MessageBoxData.option = 0;
    MessageBoxData.abortRequest = 0;
}

void SetStageHintTable(const HintTable* table) {
    MessageBoxData.defaultTable = table;
    MessageBoxData.running = 0;
    MessageBoxData.option = 0;
    MessageBoxData.abortRequest = 0;
}

// Polling has a side effect: a voice that has finished is stopped here, and from then on the
// answer depends on the box alone. Any other nonzero voice status counts as playing, even without
// a box.
uint32_t IsMessagePlaying() {
    const int32_t status = GetVoiceStatus();
    if (status == kVoiceFinished) {
        StopVoice();
        return static_cast<uint32_t>(MessageBoxData.running);
    }
    return status != 0 ? 1u : static_cast<uint32_t>(MessageBoxData.running);
}

// This only asks: the box thread notices the request at its next check and ends itself. The
// request stays up until a new box starts or a hint table is installed.
void AbortMessage() {
    MessageBoxData.abortRequest = 1;
    StopVoice();
}

// ---- starting a box ----

void StartMessageTask(void (*function)(void*), const void* pages, int32_t option) {
    Task* task = CreateTask(0, kMessageTaskList, MessageTaskExec);
    if (!task) return;
    // The old box is told to stop now, but the new one does not touch the window until
    // MessageTaskExec has seen running at 0.
    MessageBoxData.abortRequest = 1;
    StopVoice();
    auto* block = static_cast<MessageTaskBlock*>(AllocMemoryZero(1, sizeof(MessageTaskBlock)));
    if (!block) {
        DestroyTask(task);
        return;
    }
    task->smallWork = reinterpret_cast<TaskSmallWork*>(block);
    // The busy byte goes up at once, so the caller sees its box as busy while it is still waiting
    // its turn. Clearing the registration keeps the next box from taking the same byte; on the
    // early returns above it stays registered.
    block->busy = MessageBoxData.registeredBusy;
    if (block->busy) *block->busy = 1;
    MessageBoxData.registeredBusy = nullptr;
    block->function = function;
    block->pages = pages;
    block->option = option;
}

// Works in two phases told apart by started: first it waits for the previous box and claims
// running, then on a later call it launches the thread and destroys itself.
void MessageTaskExec(Task* task) {
    MessageTaskBlock* block = BlockOf(task);
    if (block->started) {
        if (LogicPassesLeft != 0) return;
        // The request was meant for the previous box, which has ended by now; left up, it would
        // end the new box before its first page.
        MessageBoxData.abortRequest = 0;
        if (CooperativeThread* t = CreateThreadTask(block->function, const_cast<void*>(block->pages), 0)) {
            SetThreadExitFunc(t, MessageThreadExit);
        } else {
            // Without a thread there is no exit call to come, so the cleanup runs here; otherwise
            // running and the busy byte would stay up and block later boxes.
            MessageThreadExit();
        }
        DestroyTask(task);
        return;
    }
    if (MessageBoxData.running) return;
    if (block->busy) MessageBoxData.currentBusy = block->busy;
    MessageBoxData.option = block->option;
    // Claiming running before the thread exists keeps another waiting task from starting in
    // between.
    MessageBoxData.running = 1;
    block->started = 1;
}

void ShowMessagePagesFixed(const char* const* pages) { StartMessageTask(FixedPagesThread, pages, 0); }

void ShowMessagePagesTimed(const char* const* pages, int32_t frames) {
    // The frame count lives in the shared state, not in the task's block, and TimedPagesThread
    // reads it afresh for each page.
    MessageBoxData.pageFrames = frames;
    StartMessageTask(TimedPagesThread, pages, 0);
}

void ShowHintEntry(const HintRecord* record) {
    if (!record) return;
    if (record->voice >= 0) PlayVoice(record->voice);
    if (record->pages) StartMessageTask(HintPagesThread, record->pages, record->voice >= 0 ? 1 : 0);
    // The flag changes as soon as the hint is requested, not once its pages have been read, and
    // also for a hint without pages.
    ApplyHintFlag(record->flag);
}

void ShowHintEntryB(const HintRecordB* record) {
    if (!record) return;
    if (record->pages) StartMessageTask(HintPagesButtonThread, record->pages, 0);
    ApplyHintFlag(record->flag);
}

// ---- pages ----

void ShowMessagePage(const char* text) {
    MessageWindow* w = &MessageBoxData.window;
    if (!MessageBoxData.windowOpen) {
        // When the window cannot be opened, windowOpen stays 0 and the next page tries again.
        if (!OpenEventMessageWindow(w)) return;
        if (MessageBoxData.option) w->kind = MessageWindowKind::Event;
        SetMessageWindowText(w, text);
        RequestMessageWindowUpload(w);
        // Both alphas start at 0 so that the panel can fade in first and the text after it. Ten
        // steps of 12 bring the panel to 120 and ten of 24 the text to 240; the assignments after
        // them settle on 128 and 255.
        SetAlpha(PanelColour(), 0);
        SetAlpha(TextColour(), 0);
        StepAlpha(PanelColour(), 10, 12);
        SetAlpha(PanelColour(), 128);
        StepAlpha(TextColour(), 10, 24);
        SetAlpha(TextColour(), 255);
        MessageBoxData.windowOpen = 1;
        return;
    }
    // Seven steps of 32 take the text from 255 down to 31, the new text is put in while it is dim,
    // and seven steps up end at 255 again. The panel keeps its alpha.
    StepAlpha(TextColour(), 7, -32);
    ClearMessageWindow(w);
    SetMessageWindowText(w, text);
    RequestMessageWindowUpload(w);
    StepAlpha(TextColour(), 7, 32);
}

void CloseMessagePage() {
    // The fade mirrors the opening: text 255 to 15, then 0; panel 128 to 8, then 0. The window
    // itself is closed later, by MessageThreadExit.
    StepAlpha(TextColour(), 10, -24);
    SetAlpha(TextColour(), 0);
    StepAlpha(PanelColour(), 10, -12);
    SetAlpha(PanelColour(), 0);
    BoxWaitFrame();
    BoxWaitFrame();
}

void WaitMessageButton() {
    const uint32_t mask = ButtonRoleMasks[kJumpRole] | ButtonRoleMasks[kSecondRole];
    while (!MessageBoxData.abortRequest) {
        // A frame passes before the buttons are looked at, so each page is up for at least one
        // frame.
        BoxWaitFrame();
        // Controller port 0: a box that waits under a frozen player still turns.
        if (GamePortPointers[0]->pressed & mask) return;
    }
}

void FixedPagesThread(void* pages) {
    BeginBox();
    // A null or empty list falls through to EndBox with no window opened. The 60 frames count from
    // the end of the fade, since ShowMessagePage returns only then.
    for (auto* p = static_cast<const char* const*>(pages); p && *p && !MessageBoxData.abortRequest; ++p) {
        ShowMessagePage(*p);
        WaitFrames(kFixedPageFrames);
    }
    EndBox();
}

void TimedPagesThread(void* pages) {
    BeginBox();
    for (auto* p = static_cast<const char* const*>(pages); p && *p && !MessageBoxData.abortRequest; ++p) {
        ShowMessagePage(*p);
        WaitFrames(MessageBoxData.pageFrames);
    }
    EndBox();
}

void HintPagesThread(void* pages) {
    BeginBox();
    for (auto* p = static_cast<const HintPage*>(pages); p && p->text && !MessageBoxData.abortRequest; ++p) {
        ShowMessagePage(p->text);
        // A count of 0 means no time limit, so it must go to the button wait; WaitFrames would
        // return at once.
        if (p->frames == 0) WaitMessageButton();
        else WaitFrames(p->frames);
    }
    EndBox();
}

void HintPagesButtonThread(void* pages) {
    BeginBox();
    for (auto* p = static_cast<const char* const*>(pages); p && *p && !MessageBoxData.abortRequest; ++p) {
        ShowMessagePage(*p);
        WaitMessageButton();
    }
    EndBox();
}

void MessageThreadExit() {
    // The window is closed before running drops, because a waiting task may claim the same window
    // as soon as running is 0.
    if (MessageBoxData.windowOpen) {
        CloseMessageWindow(&MessageBoxData.window);
        MessageBoxData.windowOpen = 0;
    }
    MessageBoxData.running = 0;
    if (MessageBoxData.currentBusy) *MessageBoxData.currentBusy = 0;
    // Forgetting the pointer keeps a later box that has no busy byte from clearing this caller's
    // byte.
    MessageBoxData.currentBusy = nullptr;
}

// ---- hint lookup ----

uint32_t GetStageHint(int32_t n, HintRecord* record) {
    // As an unsigned number a negative level becomes very large, fails the range check and falls
    // back to the default table.
    const uint32_t level = static_cast<uint32_t>(CurrentLevel);
    const HintTable* table = level < kHintLevelCount ? StageHintTable[level][TextLanguage % kTextLanguageCount] : nullptr;
    if (!table) table = MessageBoxData.defaultTable;
    if (!table || !record) return 0;
    *record = {nullptr, -1, -1};
    const HintTableEntry* e = EntryOf(table, n);
    if (!e) return 0;
    const void* chosen = nullptr;
    const int32_t r = ParseHintScript(record, e->script, e->pages, HintPageForm::Timed, &chosen);
    // The walk may already have stored a voice or flag before it failed, so the record means
    // nothing when 0 is returned.
    if (r == HintResult::None) return 0;
    record->pages = r == HintResult::Pages ? static_cast<const HintPage*>(chosen) : nullptr;
    return 1;
}

uint32_t GetHintFromTableB(int32_t n, HintRecordB* record) {
    const HintTable* table = MessageBoxData.secondaryTable;
    if (!table || !record) return 0;
    // The walker writes into a full HintRecord, so a local one takes its numbers; a voice in the
    // script is dropped, as HintRecordB has no place for it.
    HintRecord parsed{nullptr, -1, -1};
    *record = {nullptr, -1};
    const HintTableEntry* e = EntryOf(table, n);
    if (!e) return 0;
    const void* chosen = nullptr;
    const int32_t r = ParseHintScript(&parsed, e->script, e->pages, HintPageForm::Plain, &chosen);
    if (r == HintResult::None) return 0;
    record->pages = r == HintResult::Pages ? static_cast<const char* const*>(chosen) : nullptr;
    record->flag = parsed.flag;
    return 1;
}

// ---- the stage levels' hint tables ----

namespace {

constexpr char kHintLanguageLetters[kTextLanguageCount] = {'j', 'e', 'f', 's', 'g'};
const FieldMessageFormat kStageHintFormat = {0, kStageHintBuildBase, false};

bool HasOwnHintTable(int32_t level) {
    return (level >= Level::Tidemarl && level <= Level::Forgemaw) || level == Level::Steamvault;
}

// The installed table, copied out of the parsed file into storage of its
// own: texts, scripts and timed page groups (each page waits for a button).
struct StageHints {
    std::vector<char> texts;
    std::vector<uint16_t> codes;
    std::vector<HintPage> pages;
    std::vector<HintTableEntry> entries;
    // The table points into entries, entries into codes and pages, and pages into texts, so none
    // of the vectors may grow once the table is built.
    HintTable table{};
    int32_t level = -1;
    // Kept with the level so that the slot that was filled is the one cleared, even if the text
    // language has changed since.
    uint32_t language = 0;
};
StageHints LoadedStageHints;

constexpr size_t kNoText = static_cast<size_t>(-1);

// Copies a parsed table; texts and groups are gathered as offsets first and
// become pointers once every vector has its final size.
void CopyStageHints(const HintTable& parsed) {
    StageHints& h = LoadedStageHints;
    struct Found {
        size_t script = kNoText, pages = kNoText;
    };
    std::vector<Found> found(static_cast<size_t>(parsed.count));
    std::vector<size_t> pageTexts; // an offset into texts, kNoText ends a group
    for (int32_t n = 0; n < parsed.count; ++n) {
        const HintTableEntry& e = parsed.entries[n];
        // There is one page group per alternative: a script with one EndAlternative before its
        // EndScript has two, a null script one. The count tells the page loop how many null texts
        // to pass before it stops.
        int32_t groups = 1;
        if (e.script != nullptr) {
            found[n].script = h.codes.size();
            for (const uint16_t* c = e.script;; ++c) {
                h.codes.push_back(*c);
                if (*c == HintCode::EndScript) break;
                if (*c == HintCode::EndAlternative) ++groups;
            }
        }
        if (e.pages == nullptr) continue;
        found[n].pages = pageTexts.size();
        const auto* text = static_cast<const char* const*>(e.pages);
        for (; groups > 0; ++text) {
            if (*text == nullptr) {
                pageTexts.push_back(kNoText);
                --groups;
                continue;
            }
            pageTexts.push_back(h.texts.size());
            h.texts.insert(h.texts.end(), *text, *text + std::strlen(*text) + 1);
        }
    }
    h.pages.reserve(pageTexts.size());
    // By now texts no longer grows, so its addresses hold. The same goes for codes and pages when
    // the entries are built below.
    for (size_t t : pageTexts) h.pages.push_back({t != kNoText ? h.texts.data() + t : nullptr, 0});
    h.entries.reserve(found.size());
    for (const Found& f : found) {
        h.entries.push_back({f.script != kNoText ? h.codes.data() + f.script : nullptr,
                             f.pages != kNoText ? h.pages.data() + f.pages : nullptr});
    }
    h.table = {h.entries.data(), static_cast<int32_t>(h.entries.size())};
}

} // namespace

const char* StageHintFileName(int32_t level, uint32_t language) {
    // The name is built in a static buffer, so the next call overwrites it.
    static char name[32];
    if (!HasOwnHintTable(level) || language >= kTextLanguageCount) return nullptr;
    std::snprintf(name, sizeof name, "stg%02d_mes_%c.bin", static_cast<int>(level), kHintLanguageLetters[language]);
    return name;
}

void FreeStageHintTable() {
    StageHints& h = LoadedStageHints;
    // The slot points into LoadedStageHints, so it is cleared before that storage is released.
    if (h.level >= 0 && h.level < kHintLevelCount) StageHintTable[h.level][h.language] = nullptr;
    h = StageHints{};
}

void LoadStageHintTable() {
    // Freeing first means that each early return below leaves the level without a table of its
    // own, and GetStageHint then uses the default one.
    FreeStageHintTable();
    const int32_t level = CurrentLevel;
    const uint32_t language = TextLanguage % kTextLanguageCount;
    const char* name = StageHintFileName(level, language);
    if (name == nullptr) return;
    const uint32_t size = GetSystemFileSize(name);
    if (size == 0 || size > kFieldMessageBufferSize) return;
    std::vector<uint8_t> bytes(size);
    if (LoadFile(name, bytes.data(), size) != 0) return;
    // The field's parser checks every address; its parse is only borrowed
    // (no field is loaded while a stage plays) and dropped once copied.
    const HintTable* parsed = ParseFieldMessages(bytes, kStageHintFormat);
    if (parsed != nullptr) {
        CopyStageHints(*parsed);
        LoadedStageHints.level = level;
        LoadedStageHints.language = language;
        StageHintTable[level][language] = &LoadedStageHints.table;
    }
    FreeFieldMessages();
}

// The script and the page groups advance together, so the nth alternative goes with the nth group.
// Take 0xFFF9 0x4003 0xFFFC 7 0xFFFE 0xFFFC 8 0xFFFF: with event flag 3 set the voice is 7 and the
// first group is chosen; with it clear the scan skips past 0xFFFE, and voice 8 goes with the
// second group.
int32_t ParseHintScript(HintRecord* record, const uint16_t* script, const void* pages, int32_t form,
                        const void** chosen) {
    const void* g = pages;
    if (!script || *script == HintCode::EndAlternative) return Chosen(g, chosen);
    const uint16_t* p = script;
    for (;;) {
        const uint16_t code = *p++;
        bool applies = true;
        switch (code) {
        case HintCode::EventFlags:
        case HintCode::SeenFlags: {
            int32_t (*get)(int32_t) = code == HintCode::EventFlags ? EventFlagOf : SeenFlagOf;
            applies = false;
            // One matching entry is enough, and an empty list does not apply. The word with the
            // high bit that ends the list is left unread, as it is the next code.
            for (; !(*p & 0x8000); ++p) applies = applies || EntryHolds(*p, get);
            break;
        }
        case HintCode::CharacterMask:
        case HintCode::Voice:
        case HintCode::Flag: {
            // A script that ends where the code's number should be (a file's
            // last word) is not a hint: the number is not read past its end.
            if (*p == HintCode::EndScript) return HintResult::None;
            const uint16_t number = *p++;
            // Bit n stands for character n: a mask of 0x0005 applies to characters 0 and 2.
            if (code == HintCode::CharacterMask) applies = (number >> (CurrentCharacter & 15)) & 1;
            // Voice and flag are stored at once and not taken back if a later condition fails, so
            // a script should put an alternative's conditions before them.
            if (code == HintCode::Voice) record->voice = number;
            if (code == HintCode::Flag) record->flag = number;
            break;
        }
        case HintCode::EndAlternative:
        case HintCode::EndScript: return Chosen(g, chosen);
        default: return HintResult::None;
        }
        if (applies) continue;
        p = SkipAlternative(p);
        if (!p) return HintResult::None;
        g = NextGroup(g, form);
    }
}
