// The first garden's two sliding doors, the black market's door and the
// sign by the path that reads out two hints.
#include <cmath>

#include "core/draw/drawing.h"
#include "core/frame.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "core/work.h"
#include "garden/core/stages.h"
#include "garden/objects/garden_places.h"
#include "garden/ui/draw_2d.h"
#include "garden/ui/message_window.h"
#include "garden/ui/save_dialogs.h"
#include "core/message/fonts.h"
#include "garden/ui/text.h"
#include "core/load/texture_packs.h"
#include "garden/objects/garden_hint_box.h"
#include "objects/common/hints.h"
#include "platform/kv/controller_ports.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

namespace {

// Each door and the sign is a child task whose exec moves its state on, registers its collision
// shapes and then draws if LogicPassesLeft is zero. The sliding doors and the market door keep a
// GardenDoorWork in the task's motion work: the sliding ones use frame and held, the market door
// only opening. The sign works through the one file-wide window in Sign, with work mode 0 for
// waiting and 1 for reading. AL_CreateFirstGardenPlaces reloads the object textures and then
// builds the scenery, hint boxes, sign and doors.
constexpr float kNearSq = 625.0f;   // 25 units
constexpr float kDoorLastFrame = 1.0f;  // the stand-in door motion: shut, open
constexpr int32_t kDoorHold = 90;
constexpr uint8_t kStageObjectKind = 4;
constexpr float kMarketDoorOpen = 3.0f;
constexpr uint32_t kReadButtons = 0x402;
constexpr uint32_t kPromptRead = 0x4;
constexpr int32_t kFirstHint = 90, kSecondHint = 91;
constexpr uint32_t kSignColour = 0xFFC00000;

enum DoorState : int8_t { kDoorClosed = 0, kDoorOpening = 1, kDoorHeld = 2, kDoorClosing = 3 };

GardenDoorWork* DoorOf(Task* t) { return t->motionWork->As<GardenDoorWork>(); }

// No root is taken, so compare the result with a squared range such as 25 x 25 = 625. Height
// counts too. With no player it answers 1.0e9, which reads as far away.
float PlayerDistanceSq(const TaskWork* w) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return 1.0e9f;
    const float dx = p->position.x - w->position.x, dy = p->position.y - w->position.y,
                dz = p->position.z - w->position.z;
    return dx * dx + dy * dy + dz * dz;
}

// The shift by x comes after the turn, so it runs along the object's own axis, not the garden's.
// The push and pop leave the caller's matrix as it was.
void DrawAt(const TaskWork* w, ObjectNode* node, float x) {
    kvPushMatrixDup();
    kvTranslate(nullptr, w->position.x, w->position.y, w->position.z);
    kvRotateY(nullptr, w->rotation.y);
    kvTranslate(nullptr, x, 0.0f, 0.0f);
    DrawObjectTree(node);
    kvPopMatrix1();
}

// ---- the sliding doors ----

const CollisionEntry kDoorShapes[2] = {
    {0, kShapeBox, 0x77, 0xE0, 0, {-20.0f, 15.0f, 0}, 20.0f, 15.0f, 1.0f, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0xE0, 0, {20.0f, 15.0f, 0}, 20.0f, 15.0f, 1.0f, 0, {0, 0, 0}},
};

void DoorDisplay(Task* task) {
    const float v = AL_DoorLeafOffset(DoorOf(task)->frame);
    DrawAt(task->work, AL_GardenPlaceModels().doorLeaf, -v);
    DrawAt(task->work, AL_GardenPlaceModels().doorLeaf, v);
}

// The frame moves 0.02 a run, so a full opening or closing takes about 50 runs. If the player
// comes back while it closes, say at frame 0.6, it opens again from 0.6 and the leaves don't jump.
// The shapes are moved before RegisterCollision so that they match the leaves as drawn.
void DoorExec(Task* task) {
    TaskWork* w = task->work;
    GardenDoorWork* d = DoorOf(task);
    const bool near = PlayerDistanceSq(w) < kNearSq;
    switch (w->mode) {
    case kDoorClosed:
        if (near) w->mode = kDoorOpening;
        break;
    case kDoorOpening:
        d->frame += 0.02f;
        if (d->frame >= kDoorLastFrame) {
            d->frame = kDoorLastFrame;
            d->held = 0;
            w->mode = kDoorHeld;
        }
        break;
    case kDoorHeld:
        // The count goes up even while the player is near, as it comes before the near test. If he
        // stays for 200 runs, closing starts on the first run he is away; if he leaves after 10,
        // the door still waits for the 90th.
        if (++d->held >= kDoorHold && !near) w->mode = kDoorClosing;
        break;
    case kDoorClosing:
        if (near) {
            w->mode = kDoorOpening;
            break;
        }
        d->frame -= 0.02f;
        if (d->frame <= 0.0f) {
            d->frame = 0.0f;
            w->mode = kDoorClosed;
        }
        break;
    default: break;
    }
    const float v = AL_DoorLeafOffset(d->frame);
    if (CollisionEntry* e = GetCollisionEntry(w, 0)) e->centre.x = -v;
    if (CollisionEntry* e = GetCollisionEntry(w, 1)) e->centre.x = v;
    RegisterCollision(w);
    if (LogicPassesLeft == 0) DoorDisplay(task);
}

Task* CreateDoor(Task* parent, const Vec3& at) {
    Task* task = CreateChildTask(kTaskWork | kTaskMotionWork, DoorExec, parent);
    if (task == nullptr) return nullptr;
    task->display = DoorDisplay;
    task->work->position = at;
    *DoorOf(task) = GardenDoorWork{};
    // Each door keeps its own copy of the shapes: the leaves slide in them.
    InitCollision(task, kDoorShapes, 2, kStageObjectKind);
    return task;
}

// ---- the market door ----

const CollisionEntry kMarketDoorShape = {0, kShapeBox, 0x77, 0xE0, 0, {0, 12.0f, 0}, 8.0f, 12.0f, 1.0f, 0, {0, 0, 0}};

// The door swings about its edge: the origin goes 8 to one side, turns, then goes 8 back. With
// 65536 to the full turn, opening 1 is 45 degrees and the full 3 is 24576, or 135 degrees.
void MarketDoorDisplay(Task* task) {
    const TaskWork* w = task->work;
    const float opening = DoorOf(task)->opening;
    kvPushMatrixDup();
    kvTranslate(nullptr, w->position.x - 8.0f, w->position.y, w->position.z);
    kvRotateY(nullptr, static_cast<int32_t>(opening * 8192.0f));
    kvTranslate(nullptr, 8.0f, 0.0f, 0.0f);
    DrawObjectTree(AL_GardenPlaceModels().marketDoor);
    kvPopMatrix1();
}

// It opens in about 10 runs of 0.3 and shuts in about 30 of 0.1, clamped to 0 and 3 at the ends.
// From shut, the opening goes 0.3, 0.6, 0.9, 1.2, so the shape is disabled on the fourth run.
void MarketDoorExec(Task* task) {
    TaskWork* w = task->work;
    GardenDoorWork* d = DoorOf(task);
    if (PlayerDistanceSq(w) < kNearSq) {
        d->opening = d->opening + 0.3f > kMarketDoorOpen ? kMarketDoorOpen : d->opening + 0.3f;
    } else {
        d->opening = d->opening - 0.1f < 0.0f ? 0.0f : d->opening - 0.1f;
    }
    if (CollisionEntry* e = GetCollisionEntry(w, 0)) {
        // Shut, it stops the player; opened past 1 he walks through.
        if (d->opening < 1.0f) {
            e->flags &= ~kEntryDisabled;
        } else {
            e->flags |= kEntryDisabled;
        }
    }
    RegisterCollision(w);
    if (LogicPassesLeft == 0) MarketDoorDisplay(task);
}

// ---- the sign ----

struct SignModule {
    GardenMessageWindow window{};
    bool windowOpen = false;
};
SignModule Sign;

const CollisionEntry kSignShape = {0, kShapeUprightCylinder, 0x77, 0xE0, 0, {0, -15.0f, 0}, 2.0f, 15.0f, 0, 0, {0, 0, 0}};

// This tests a square on the ground and leaves height out: 14 off in both x and z is near, though
// almost 20 away. True also means the player exists, which SignExec relies on when it reads his
// position.
bool PlayerNearSign(const TaskWork* w) {
    const TaskWork* p = PlayerTaskWorks[0];
    return p != nullptr && std::fabs(p->position.x - w->position.x) < 15.0f &&
           std::fabs(p->position.z - w->position.z) < 15.0f;
}

void OpenSign() {
    const GardenMessageFile* hints = AL_GetGardenHintMessages();
    GardenMessageWindow* win = &Sign.window;
    AL_MsgWinInit(win);
    AL_MsgWinSetPos(win, 320.0f * ScreenScaleX - 196.0f, 240.0f * ScreenScaleY - 120.0f, -1.0f);
    AL_MsgWinSetSize(win, 400.0f, 208.0f);
    AL_MsgWinSetCursorColor(win, kSignColour);
    AL_MsgWinShow(win);
    for (int32_t n : {kFirstHint, kSecondHint}) {
        const char* text = hints != nullptr ? AL_GetMessage(hints, n) : nullptr;
        AL_MsgWinPutText(win, text != nullptr ? text : "", TextLanguage == 0 ? 1 : 0);
        AL_MsgWinWaitArrow(win);
    }
    Sign.windowOpen = true;
}

void CloseSign() {
    if (!Sign.windowOpen) return;
    AL_MsgWinDestroy(&Sign.window);
    Sign.windowOpen = false;
}

void SignDisplay(Task* task) {
    const TaskWork* w = task->work;
    DrawAt(w, AL_GardenPlaceModels().sign, 0.0f);
    if (w->mode != 1 || !Sign.windowOpen) return;
    // The frame round the window: the program's own plain panel.
    const float x = 320.0f * ScreenScaleX - 212.0f, y = 240.0f * ScreenScaleY - 136.0f;
    // The panel is drawn before the window so that the text lies over it. At scale 1 the window
    // starts at 124, 120 and measures 400 by 208; the panel starts at 108, 104 and measures 432 by
    // 240, a border of 16 all round.
    AL_Begin2DSprites();
    AL_DrawFlatRect(x, x + 432.0f, y, y + 240.0f, -1.0f, 0x202040FF);
    AL_End2DSprites();
    AL_MsgWinDisp(&Sign.window);
}

// The window first runs on the pass after it opens. The player's input flag is cleared on opening
// and set again on closing, so those two calls must stay paired.
void SignExec(Task* task) {
    TaskWork* w = task->work;
    if (w->mode == 0) {
        const bool near = PlayerNearSign(w);
        // AL_IsSignNear still gives the last waiting pass's answer here, so the look is set once
        // on coming near and cleared once on leaving. Storing the new answer before these tests
        // would hide the change.
        if (near && !AL_IsSignNear()) {
            const Vec3 toward{w->position.x - PlayerTaskWorks[0]->position.x, 0.0f,
                              w->position.z - PlayerTaskWorks[0]->position.z};
            SetPlayerLookAtAngle(0, &toward);
        } else if (!near && AL_IsSignNear()) {
            ClearPlayerLook(0);
        }
        AL_SetSignNear(near ? 1 : 0);
        const PadState* pad = GamePortPointers[0];
        const uint32_t pressed = pad != nullptr ? pad->pressed : 0;
        if (near && (pressed & kReadButtons) && IsCollisionHit(PlayerTaskWorks[0]) == 0) {
            OpenSign();
            ClearPlayerInputFlag(0);
            w->mode = 1;
        }
        AL_ShowPrompts(kPromptRead);
    } else {
        AL_MsgWinExec(&Sign.window);
        if (!AL_MsgWinIsBusy(&Sign.window)) {
            CloseSign();
            SetPlayerInputFlag(0);
            w->mode = 0;
        }
        AL_HidePrompts(kPromptRead);
    }
    RegisterCollision(w);
    if (LogicPassesLeft == 0) SignDisplay(task);
}

// The sign can be removed while it is being read, so its window is closed here too, and the near
// flag doesn't outlive it.
void SignDestructor(Task*) {
    CloseSign();
    AL_SetSignNear(0);
}

} // namespace

// Shut gives 20, matching the starting centres in kDoorShapes; halfway gives 31.5 and fully open
// 43. One leaf takes the value negated.
float AL_DoorLeafOffset(float frame) { return 20.0f + 23.0f * frame / kDoorLastFrame; }

GardenDoorWork* AL_GetDoorWork(Task* door) {
    return door != nullptr && door->motionWork != nullptr ? DoorOf(door) : nullptr;
}

void AL_CreateGardenDoors(Task* parent) {
    CreateDoor(parent, {0.0f, 0.0f, -157.0f});
    CreateDoor(parent, {0.0f, 0.0f, 157.0f});
    Task* market = CreateChildTask(kTaskWork | kTaskMotionWork, MarketDoorExec, parent);
    if (market == nullptr) return;
    market->display = MarketDoorDisplay;
    market->work->position = {-71.0f, 0.0f, 155.0f};
    *DoorOf(market) = GardenDoorWork{};
    InitCollision(market, &kMarketDoorShape, 1, kStageObjectKind);
}

Task* AL_CreateGardenSign(Task* parent) {
    Task* task = CreateChildTask(kTaskWork, SignExec, parent);
    if (task == nullptr) return nullptr;
    task->display = SignDisplay;
    task->destructor = SignDestructor;
    task->work->position = {73.0f, 30.0f, -150.0f};
    InitCollision(task, &kSignShape, 1, kStageObjectKind);
    return task;
}

void AL_CreateFirstGardenPlaces(Task* parent) {
    // Outside the stage's pack groups: a second visit loads it afresh.
    TexList* objects = AL_GardenTexList("Garden00VGObj");
    ReleaseTexlistSafe(objects);
    LoadPvm("Garden00VGObj", objects);
    AL_CreateGardenScroller(parent);
    // Headings count 65536 to the turn, so 57344 is 315 degrees and 16384 is 90. The hint number
    // is a float because it travels in the z of the task's scale.
    struct HintBoxRow {
        Vec3 at;
        int32_t heading;
        float hint;
    };
    static const HintBoxRow kHintBoxes[3] = {
        {{172.0f, 20.0f, 80.0f}, 57344, 4.0f},
        {{143.76f, 32.0f, -136.25f}, 5101, 5.0f},
        {{39.63f, 20.0f, -125.09f}, 16384, 6.0f},
    };
    for (const HintBoxRow& r : kHintBoxes) {
        Task* box = CreateChildTask(kTaskWork, InitHintBox, parent);
        if (box == nullptr) continue;
        box->work->position = r.at;
        box->work->rotation.y = r.heading;
        box->work->scale = {40.0f, 10.0f, r.hint};
    }
    AL_CreateGardenHintBox();
    AL_CreateGardenSign(parent);
    AL_CreateGardenDoors(parent);
}
