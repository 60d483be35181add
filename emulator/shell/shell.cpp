/*
 * Keeps an object tree that is run and drawn once per pass, a private pool that the tree's objects
 * live in, and the entry points that start, step and stop the shell. HandorixInit resets the
 * modules, builds the pool and the levels, and adds the mode controller, which brings in the
 * screens. HandorixExec runs the tree, draws it and then collects dead objects, so an object can
 * ask for its own removal with Kill in the middle of a pass. HandorixTerm destroys the tree before
 * the pool and the module state that its destructors use.
 */
#include "emulator/shell/shell.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/input/game_input.h"
#include "core/message/fonts.h"
#include "emulator/screens/cartridge_menu.h"
#include "emulator/screens/pause_screen.h"
#include "emulator/shell/cartridge_image.h"
#include "emulator/shell/cartridge_run.h"
#include "emulator/shell/mode_ctrl.h"
#include "emulator/sound/stream_output.h"
#include "frontend/menus/menu_toolkit.h"
#include "platform/kv/library_heap.h"
#include "platform/sound/sound_effects.h"

TMainTask MainTask;
HxPool* ShellPool;
TObject* ShellLevels[kShellLevelCount];

uint32_t ShellRunning;
uint32_t ExitRequest;
// Set once the menu music has been started, so HandorixInit and EnterMenu can both ask for it
// without starting it over.
static uint32_t ShellMusicFlag;
int32_t HxSelectedCartridge;
uint32_t HxPaused;
uint32_t HxLanguage;
int32_t HxCursorRow;

// Indexed by shell button number. Several numbers share a bit: 0, 1, 2, 12 and 13 all test 0x8.
static const uint32_t ButtonMaskTable[kShellButtonCount] = {
    0x8, 0x8, 0x8, 0x4, 0x2, 0x20000, 0x20000, 0x10000, 0x10000,
    0x400, 0x200, 0x100, 0x8, 0x8, 0x10, 0x80, 0x20, 0x40,
};

namespace {

// The front end's menu music while the shell is up.
constexpr int32_t kShellMenuMusic = 72;

constexpr const char* kLevelNames[kShellLevelCount] = {"TL_SU", "TL_00", "TL_01", "TL_02", "TL_03", "TL_04",
                                                       "TL_05", "TL_06", "TL_07", "TL_08", "TL_09"};

// ---- pool nodes live inside the block: offsets, never pointers ----

uint32_t& NodeNext(const HxPool* pool, uint32_t node) {
    // A node is named by its byte offset in the block, with the next offset at +0, the size at +4
    // and the payload at +8. Offset 0 is the list head, so a next of 0 ends the list.
    return *reinterpret_cast<uint32_t*>(pool->block + node);
}
uint32_t& NodeSize(const HxPool* pool, uint32_t node) {
    return *reinterpret_cast<uint32_t*>(pool->block + node + 4);
}

// ---- the start-up and shut-down table, one row per shell module ----

void ClearPaused() { HxPaused = 0; }
void TakeLanguage() { HxLanguage = TextLanguage < kTextLanguageCount ? TextLanguage : 0; }
void ClearRunnerSlots() { HxRunnerSlots[0] = HxRunnerSlots[1] = nullptr; }
void ClearStreamOutput() { HxStream = nullptr; }
void ClearFadeCallback() { FadeCallback = nullptr; }
void ClearMenuSelection() {
    HxSelectedCartridge = 0;
    HxCursorRow = 0;
}
void ClearModeCtrl() {
    ModeCtrl = nullptr;
    ShellMusicFlag = 0;
}

struct ShellModule {
    void (*init)();
    void (*term)();
};

// Init routines run from top to bottom and term routines from bottom to top. A null entry is
// skipped.
constexpr ShellModule ShellInitTable[9] = {
    {ClearPaused, ReleasePauseTexlist},
    {TakeLanguage, nullptr},
    {ClearRunnerSlots, ClearRunnerSlots},
    {ClearStreamOutput, ClearStreamOutput},
    {nullptr, ReleaseMenuTexlist},
    {BuildScreenTexlist, ReleaseScreenTexlist},
    {ClearFadeCallback, ClearFadeCallback},
    {ClearMenuSelection, ClearMenuSelection},
    {ClearModeCtrl, ClearModeCtrl},
};

} // namespace

// ---- objects ----

TObject::TObject(TObject* parentIn) : parent(parentIn) {
    // The first child's prev points to the last child, so appending needs no search, and children
    // run in the order they were created. An only child, like the root, has itself as prev.
    if (parent == nullptr) {
        prev = this;
        return;
    }
    if (TObject* first = parent->child) {
        TObject* last = first->prev;
        last->next = this;
        prev = last;
        first->prev = this;
    } else {
        parent->child = this;
        prev = this;
    }
}

TObject::~TObject() {
    // The loop below reads the head afresh each time, because a child's destructor may destroy
    // siblings too, as THandorixCtrl does with its tasks.
    flags |= kObjDestroying;
    while (child) HxDestroy(child);
    if (parent == nullptr) return;
    TObject* first = parent->child;
    // The head's prev names the last child. Removing the head hands that on to the new head, and
    // removing the last child moves it back by one.
    if (first == this) {
        parent->child = next;
        if (next) next->prev = prev;
    } else {
        prev->next = next;
        if (next) {
            next->prev = prev;
        } else {
            first->prev = prev;
        }
    }
    parent = nullptr;
    next = nullptr;
    prev = this;
}

void* TObject::operator new(size_t size) { return HxPoolNew(size); }
void TObject::operator delete(void* p) { HxPoolDelete(p); }

TMainTask::TMainTask() : TObject(StaticRoot{}) {
    name = "TMainTask";
    prev = this;
}

TMainTask::~TMainTask() {
    while (child) HxDestroy(child);
}

void TMainTask::Exec() {
    state |= kWalking;
    ExecTree(this);
    state &= ~kWalking;
    state |= kCollectDue;
}

void TMainTask::Disp() { DispTree(this); }

void HxFatal(const char* what) {
    std::fprintf(stderr, "emulator: internal error: %s\n", what);
    std::abort();
}

void HxDestroy(TObject* object) {
    if (object == nullptr) return;
    if (object->flags & kObjDestroying) HxFatal("object destroyed twice");
    object->flags |= kObjDestroying;
    delete object;
}

void Kill(TObject* object) {
    if (object == nullptr) return;
    // Flags the object and its subtree but frees nothing, so pointers to them stay good until
    // CollectDead deletes them.
    object->flags |= kObjDead;
    for (TObject* c = object->child; c; c = c->next) Kill(c);
}

void ExecTree(TObject* node) {
    for (TObject* c = node->child; c;) {
        // next is read before Exec, so a child appended while the last one runs waits for the next
        // pass. c is used again after Exec, so an object must leave through Kill and not destroy
        // itself there.
        TObject* next = c->next;
        if (!(c->flags & (kObjDead | kObjCollect))) {
            c->Exec();
            ExecTree(c);
        }
        if (node->child == nullptr) break;
        c = next;
    }
}

void DispTree(TObject* node) {
    for (TObject* c = node->child; c;) {
        TObject* next = c->next;
        // Hiding an object hides its subtree as well, though ExecTree still runs both.
        if (!(c->flags & (kObjDead | kObjCollect | kObjHidden))) {
            c->Disp();
            DispTree(c);
        }
        if (node->child == nullptr) break;
        c = next;
    }
}

void CollectDead(TObject* node) {
    for (TObject* c = node->child; c;) {
        TObject* next = c->next;
        // Removal takes two collections: the first turns dead into collect and the second
        // destroys. An object killed while pass 5 runs is deleted at the end of pass 6.
        if (c->flags & kObjCollect) {
            HxDestroy(c);
        } else {
            if (c->flags & kObjDead) c->flags |= kObjCollect;
            CollectDead(c);
        }
        c = next;
    }
}

// ---- pool ----

HxPool* HxPoolCreate() {
    auto* pool = static_cast<HxPool*>(kvMalloc(sizeof(HxPool)));
    if (pool == nullptr) return nullptr;
    pool->alignment = 16;
    pool->block = static_cast<uint8_t*>(kvMalloc(kHxPoolSize));
    if (pool->block == nullptr) {
        kvFree(pool);
        return nullptr;
    }
    std::memset(pool->block, 0, kHxPoolSize);
    // Node 0 is a head of size 0 that is not handed out, and node 8 starts as one free stretch
    // with its payload at offset 16. Allocated sizes are multiples of 16, so later payloads also
    // sit at multiples of 16 within the block.
    NodeNext(pool, 0) = 8;
    NodeSize(pool, 0) = 0;
    NodeNext(pool, 8) = 0;
    NodeSize(pool, 8) = kHxPoolSize - 8;
    return pool;
}

void HxPoolDestroy(HxPool* pool) {
    if (pool == nullptr) return;
    kvFree(pool->block);
    kvFree(pool);
}

void* HxPoolAlloc(HxPool* pool, uint32_t n) {
    if (pool == nullptr || pool->block == nullptr || n > kHxPoolSize) return nullptr;
    // Adds the 8-byte node header and rounds up to 16, so n = 8 takes 16 bytes and n = 9 takes 32.
    const uint32_t size = (pool->alignment + n + 7) & ~(pool->alignment - 1);
    for (uint32_t prev = 0, node = NodeNext(pool, 0); node != 0; prev = node, node = NodeNext(pool, node)) {
        const uint32_t have = NodeSize(pool, node);
        if (have < size) continue;
        if (have == size) {
            NodeNext(pool, prev) = NodeNext(pool, node);
        } else {
            // The first node that is large enough is split: its front is handed out and the rest
            // takes its place in the list. A size of 48 taken from 96 free bytes leaves a node of
            // 48.
            const uint32_t rest = node + size;
            NodeNext(pool, rest) = NodeNext(pool, node);
            NodeSize(pool, rest) = have - size;
            NodeNext(pool, prev) = rest;
            NodeSize(pool, node) = size;
        }
        return pool->block + node + 8;
    }
    return nullptr;
}

void HxPoolFree(HxPool* pool, void* p) {
    if (p == nullptr) HxFatal("free of a null block");
    if (pool == nullptr || pool->block == nullptr) return;
    const auto node = static_cast<uint32_t>(static_cast<uint8_t*>(p) - pool->block - 8);
    if (node < 8 || node >= kHxPoolSize) HxFatal("free of a block outside the pool");
    // The list is kept in address order, so this search ends at the free node just below the
    // block. That order is why testing the two neighbours is enough to merge.
    uint32_t prev = 0;
    while (NodeNext(pool, prev) != 0 && NodeNext(pool, prev) < node) prev = NodeNext(pool, prev);
    const uint32_t succ = NodeNext(pool, prev);
    NodeNext(pool, node) = succ;
    NodeNext(pool, prev) = node;
    // Merging upward first lets the next step pass on the joined size. With free nodes at 8 (size
    // 32) and 88 (size 48), freeing node 40 (size 48) leaves one node at 8 of size 128.
    if (succ != 0 && node + NodeSize(pool, node) == succ) {
        NodeSize(pool, node) += NodeSize(pool, succ);
        NodeNext(pool, node) = NodeNext(pool, succ);
    }
    if (prev != 0 && prev + NodeSize(pool, prev) == node) {
        NodeSize(pool, prev) += NodeSize(pool, node);
        NodeNext(pool, prev) = NodeNext(pool, node);
    }
}

uint32_t HxPoolFreeBytes(const HxPool* pool) {
    uint32_t total = 0;
    // The sizes include the 8-byte node headers, so the total is more than callers can get as
    // payload.
    for (uint32_t node = NodeNext(pool, 0); node != 0; node = NodeNext(pool, node)) total += NodeSize(pool, node);
    return total;
}

uint32_t HxPoolFreeNodes(const HxPool* pool) {
    uint32_t count = 0;
    for (uint32_t node = NodeNext(pool, 0); node != 0; node = NodeNext(pool, node)) ++count;
    return count;
}

uint32_t HxPoolLargestFree(const HxPool* pool) {
    uint32_t best = 0;
    for (uint32_t node = NodeNext(pool, 0); node != 0; node = NodeNext(pool, node)) {
        if (NodeSize(pool, node) > best) best = NodeSize(pool, node);
    }
    return best;
}

void* HxPoolNew(size_t size) {
    // The size is compared before the cast, so a value beyond 32 bits cannot shrink into a small
    // request. Running out ends the program, which spares users of new a null test.
    void* p = size <= kHxPoolSize ? HxPoolAlloc(ShellPool, static_cast<uint32_t>(size)) : nullptr;
    if (p == nullptr) HxFatal("the shell's pool is exhausted");
    return p;
}

void HxPoolDelete(void* p) { HxPoolFree(ShellPool, p); }

void BuildLevels(TMainTask* main) {
    ShellPool = HxPoolCreate();
    if (ShellPool == nullptr) HxFatal("no memory for the shell's pool");
    for (int i = 0; i < kShellLevelCount; ++i) {
        ShellLevels[i] = new TObject(main);
        ShellLevels[i]->name = kLevelNames[i];
    }
}

// ---- entry points ----

int32_t HandorixInit() {
    ExitRequest = 0;
    ShellRunning = 1;
    for (const ShellModule& m : ShellInitTable) {
        if (m.init) m.init();
    }
    // The mode controller made below enters the menu at once, so the pool and the levels have to
    // be there first.
    BuildLevels(&MainTask);
    StartMenuMusic();
    LoadMenuTexlist();
    CartridgeBuffer = static_cast<uint8_t*>(kvMalloc(kCartridgeBufferSize));
    new TModeCtrl(ShellLevel(TL_SU));
    return 1;
}

uint32_t HandorixExec() {
    MainTask.Exec();
    MainTask.Disp();
    if (MainTask.state & TMainTask::kCollectDue) {
        CollectDead(&MainTask);
        MainTask.state &= ~TMainTask::kCollectDue;
    }
    return ExitRequest;
}

void HandorixTerm() {
    ShellRunning = 0;
    ExitRequest = 0;
    while (MainTask.child) HxDestroy(MainTask.child);
    for (TObject*& level : ShellLevels) level = nullptr;
    HxPoolDestroy(ShellPool);
    ShellPool = nullptr;
    // This waits until the tree is gone because destructors still use module state, such as the
    // runner slots and HxStream.
    for (int i = 8; i >= 0; --i) {
        if (ShellInitTable[i].term) ShellInitTable[i].term();
    }
    kvFree(CartridgeBuffer);
    CartridgeBuffer = nullptr;
}

void StartMenuMusic() {
    if (ShellMusicFlag != 0) return;
    PlayMenuMusic(kShellMenuMusic);
    ShellMusicFlag = 1;
}

void StopShellMusic() {
    StopMenuMusic();
    ShellMusicFlag = 0;
}

uint32_t ShellButtonHeld(int pad, int button) {
    if (pad < 0 || pad >= kGamePortCount || button < 0 || button >= kShellButtonCount) return 0;
    // The result is the matching bit, not 1, and numbers out of range read as not held.
    return DirectionHeld[pad] & ButtonMaskTable[button];
}

uint32_t ShellButtonPressed(int pad, int button) {
    if (pad < 0 || pad >= kGamePortCount || button < 0 || button >= kShellButtonCount) return 0;
    return DirectionPressed[pad] & ButtonMaskTable[button];
}

void HxPlaySound(int32_t number) { PlaySound(number, nullptr, 0, 0); }
