/*
 * Runs the character select screen and the 3D carousel of characters behind it. The screen is a
 * state machine driven through the shared menu life cycle: browsing leads to a turn or a confirm,
 * a confirm to a dialog or straight to the trial wait, and a finished choice to a result code and
 * a request for the next screen. ModeSelectState.characterIndex is the link between the two
 * halves: the screen changes it, and the carousel reads it on each pass to decide which model
 * stands in view. The carousel is a separate task that owns its models and holds a use count on
 * their texture packs, so it has to be destroyed explicitly along with the screen.
 */
#include "frontend/menus/character_select.h"

#include <cstring>

#include "characters/frame/character_frame.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/draw/sprites.h"
#include "core/draw/stage_lights.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/story_flags.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_calls.h"
#include "events/event_runtime.h"
#include "events/menu_dialog.h"
#include "frontend/menus/menu_progress.h"
#include "frontend/menus/menu_toolkit.h"
#include "platform/kv/device.h"
#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/texture_manager.h"
#include "player/player_requests.h"
#include "stages/common/box_models.h"

// Indexed by menu index, not character number; the last entry belongs to the figure. These are
// base values: creation copies them to StartPositions and scales z there.
static const CarouselPosition CarouselPositions[kMenuCharacterIndexCount] = {
    {0.0f, -3.5f, -20.0f}, {0.0f, -4.0f, -20.0f}, {0.0f, -3.0f, -20.0f}, {0.0f, -3.0f, -20.0f},
    {0.0f, -6.0f, -40.0f}, {0.0f, -6.0f, -40.0f}, {0.0f, 0.0f, -35.0f},
};

namespace {

// The carousel's packs are the main packs of the game core's sets: the
// lists are the sets' own, so a set the game holds already is not loaded again.
TexList* SetList(uint32_t set, const char* name) {
    if (set >= kCharacterTexSetCount) return nullptr;
    // The table ends at the first entry with a null list, so a null pack name in the middle is
    // merely skipped.
    for (TexPackTableEntry* e = CharacterTexSetTable[set]; e != nullptr && e->list != nullptr; ++e)
        if (e->packName != nullptr && std::strcmp(e->packName, name) == 0) return e->list;
    // A null result also ends the caller's pack array early, because the load and release loops
    // stop at a null list. That character then has nothing to load, but its use count still works.
    return nullptr;
}

const CharacterPackEntry kZibexPacks[] = {{"ZIBEX", SetList(Character::Zibex, "ZIBEX")}, {nullptr, nullptr}};
const CharacterPackEntry kTorvyPacks[] = {{"FENNO", SetList(Character::Torvy, "FENNO")}, {nullptr, nullptr}};
const CharacterPackEntry kBrakklodPacks[] = {{"BRAKKLOD", SetList(Character::Brakklod, "BRAKKLOD")}, {nullptr, nullptr}};
const CharacterPackEntry kRynPacks[] = {{"RYN", SetList(Character::Ryn, "RYN")}, {nullptr, nullptr}};
const CharacterPackEntry kQ702Packs[] = {{"Q702", SetList(Character::Q702, "Q702")}, {nullptr, nullptr}};
const CharacterPackEntry kGubPacks[] = {{"GUB", SetList(Character::Gub, "GUB")}, {nullptr, nullptr}};

// Each row is percent, kind, flag. Kind 0 tests an event flag, any other kind an event-seen flag.
// Rows must stay in ascending percent order because GetStoryPercent keeps the last match.
constexpr StoryPercentEntry kZibexStory[] = {
    {5, 0, 176},  {10, 0, 166}, {15, 0, 179}, {20, 0, 167}, {25, 0, 168}, {30, 0, 172}, {35, 0, 165},
    {40, 0, 177}, {45, 0, 181}, {50, 0, 169}, {55, 0, 170}, {60, 0, 171}, {65, 0, 182}, {70, 0, 173},
    {75, 0, 164}, {80, 0, 178}, {85, 0, 174}, {90, 0, 175}, {100, 0, 72}};
constexpr StoryPercentEntry kTorvyStory[] = {
    {5, 1, 50},   {10, 0, 233}, {20, 0, 225}, {30, 0, 226}, {40, 0, 228}, {45, 0, 224}, {50, 0, 231},
    {55, 0, 234}, {60, 0, 230}, {70, 0, 235}, {80, 0, 229}, {85, 0, 223}, {90, 0, 227}, {100, 0, 73}};
constexpr StoryPercentEntry kBrakklodStory[] = {{10, 1, 130}, {20, 0, 288}, {30, 0, 287}, {40, 0, 291},
                                                {50, 0, 289}, {60, 0, 286}, {70, 0, 293}, {80, 0, 290},
                                                {90, 0, 294}, {100, 0, 74}};
constexpr StoryPercentEntry kRynStory[] = {
    {10, 1, 97},  {20, 0, 342}, {30, 0, StoryFlag::RynHammerCongratulated},
    {40, 0, 343}, {50, 1, 108}, {60, 1, 109},
    {70, 0, 337}, {80, 0, 344}, {90, 1, 126},
    {100, 0, 75}};
constexpr StoryPercentEntry kGubStory[] = {{10, 1, 209}, {20, 0, 450}, {30, 0, 471}, {40, 0, 462},
                                           {50, 0, 472}, {60, 0, 454}, {70, 0, 469}, {80, 0, 470},
                                           {90, 1, 336}, {95, 0, 473}, {100, 0, 77}};
constexpr StoryPercentEntry kQ702Story[] = {{10, 1, 176}, {20, 0, 415}, {30, 0, 416}, {40, 0, 411}, {50, 0, 410},
                                            {60, 0, 401}, {70, 0, 412}, {80, 0, 413}, {90, 0, 414}, {100, 0, 76}};
constexpr StoryPercentEntry kLastStory[] = {{100, 0, 78}};

// Takes the row count from the array type, so adding a story row needs no separate count to be
// updated.
template <size_t N>
constexpr StoryPercentList List(const StoryPercentEntry (&e)[N]) {
    return {e, static_cast<uint32_t>(N)};
}

constexpr float kDepth = 6000.0f;
constexpr float kFadeRate = 0.1f;
// Angles count 65536 to a full turn, so the highlight pulse repeats about every 45 ticks (65536 /
// 1456).
constexpr int32_t kRingStep = 1456;
// A turn is complete when the slide reaches 1, about 20 ticks at this step.
constexpr float kSlideStep = 0.05f;
constexpr int16_t kChosenTicks = 300;
constexpr int32_t kAdventureMusic = 3;
constexpr int32_t kOtherMusic = 4;
constexpr uint32_t kVoiceSlot = 2;
constexpr uint32_t kLastStoryIndex = 6;
constexpr int32_t kTrialSubGames = 1;
// In trial the last story plays voice 7 in place of its menu index 6; the dialog path passes the
// plain index.
constexpr uint32_t kTrialVoiceOfLastStory = 7;

// The carousel.
constexpr CarouselPosition kParked = {400.0f, -20.0f, 0.0f};
// A quarter turn: 16384 of 65536.
constexpr int32_t kFacing = 16384;
// About 70 degrees (12743 * 360 / 65536).
constexpr Angle kProjection = 12743;
// The models stay parked for the carousel's first two passes, and their poses wait on the same
// count.
constexpr uint8_t kPlacedFromFrame = 2;
constexpr uint8_t kRequestPose = kRequestByKind;
constexpr uint8_t kRequestTorvyPose = kRequestSelectPose;
// About 4 degrees a tick, so the figure turns once in roughly 90 ticks.
constexpr int32_t kFigureTurn = 728;
constexpr uint8_t kQ702SubMode = 2;
// Q-702 on the carousel is a figure, not the player: any kind but the
// ordinary player's keeps his stage countdown off, which would otherwise run
// on the menus' empty timer and cost a life once the story starts.
constexpr uint8_t kQ702FigureKind = 2;
constexpr int kModelCount = 6; // index 6 is the figure

Task* ScreenTask = nullptr;
CharacterSelectWork Work;
Task* CarouselTask = nullptr;
CarouselWork Carousel;
// Working copies of the base positions, with z adjusted to the screen scale when the carousel is
// created.
CarouselPosition StartPositions[kMenuCharacterIndexCount];

uint32_t Count() { return static_cast<uint32_t>(CharacterSelectCount()); }
uint32_t Index() { return ModeSelectState.characterIndex; }
// An index out of range falls back to entry 0, so the table is not read past its end.
uint16_t CharacterOf(uint32_t index) { return MenuCharacterNumbers[index < kMenuCharacterIndexCount ? index : 0]; }

// Writes both copies of the index. ModeSelectState holds the lasting one; CharacterSelectExec
// copies it back into Work on every pass.
void SetIndex(uint32_t index) {
    Work.index = static_cast<int32_t>(index);
    ModeSelectState.characterIndex = static_cast<uint8_t>(index);
}

// Clearing the slide in the same step as the index change keeps the ring from jumping. After a
// left turn the new face is at place n - 1 + 1, a full circle; with the new index and slide 0 it
// is at place 0, the same spot.
void BackToBrowse() {
    Work.ringAngle = 0;
    Work.slide = 0.0f;
    Work.subState = CharacterSelectState::Browse;
}

// The state stored here must match the dialog opened, since DialogStep uses it to find the row
// that translates the result.
void OpenDialog(uint32_t dialog, int32_t next) {
    OpenMenuDialogById(dialog);
    Work.subState = next;
}

// Picks the dialog from the mode and from what has been cleared. Trial asks nothing: it starts the
// voice and the motions at once and waits in TrialChosen. The counter is zeroed here because
// TrialChosen starts counting from it directly.
void Confirm() {
    const uint32_t index = Index();
    Work.frameCounter = 0;
    switch (ModeSelectState.menuKind) {
    case MenuKind::Adventure:
        if (index == kLastStoryIndex) {
            // The last story's dialogs have no Second choice, which is the tutorial. Dialog 10
            // adds the Third, the ending, once the story is cleared.
            if (IsCharacterCleared(kLastStoryIndex)) OpenDialog(10, CharacterSelectState::Dialog10);
            else OpenDialog(9, CharacterSelectState::Dialog9);
        } else if (IsCharacterCleared(index)) {
            // A cleared character gets dialog 8, whose extra item leads to the ending; dialog 7
            // lacks it.
            OpenDialog(8, CharacterSelectState::Dialog8);
        } else {
            OpenDialog(7, CharacterSelectState::Dialog7);
        }
        break;
    case MenuKind::Trial:
        PlayCharacterSelectVoice(index == kLastStoryIndex ? kTrialVoiceOfLastStory : index);
        SetCarouselPlayWholeList(1);
        Work.subState = CharacterSelectState::TrialChosen;
        break;
    case MenuKind::Mission: OpenDialog(7, CharacterSelectState::Dialog7); break;
    default: break;
    }
}

// Turning is allowed while packs are still loading, but confirm and cancel wait for
// MenuPacksReady. Left wins when both directions are pressed.
void BrowseStep(int32_t ticks) {
    Work.ringAngle += kRingStep * ticks;
    const uint32_t pressed = MenuPressed();
    if (pressed & MenuButton::Left) {
        PlayMenuSoundMove();
        Work.subState = CharacterSelectState::TurnLeft;
    } else if (pressed & MenuButton::Right) {
        PlayMenuSoundMove();
        Work.subState = CharacterSelectState::TurnRight;
    } else if (IsMenuConfirmPressed() && MenuPacksReady == 1) {
        // Confirming a character that can't be selected does nothing, and cancel is not looked at
        // in that step either.
        if (IsCharacterSelectable(Index())) Confirm();
    } else if (IsMenuCancelPressed() && MenuPacksReady == 1) {
        RequestMenuScreen(Work.head.back);
        PlayMenuSoundCancel();
        Work.subState = CharacterSelectState::Leaving;
    }
}

// Moves the slide by the ticks passed and changes the index only when a whole place is covered.
// Input is not read here, so a started turn runs to its end. Locked characters are not skipped.
void TurnStep(int32_t ticks, bool left) {
    Work.slide += (left ? kSlideStep : -kSlideStep) * static_cast<float>(ticks);
    const uint32_t n = Count();
    // Adding n before subtracting keeps the unsigned value from wrapping: from index 0 with 7
    // characters, (0 + 7 - 1) % 7 gives 6. The count must not be zero.
    if (left && Work.slide >= 1.0f) SetIndex((Index() + n - 1) % n);
    else if (!left && Work.slide <= -1.0f) SetIndex((Index() + 1) % n);
    else return;
    SetCurrentCharacterOnly(Index() == 5 || Index() == 6 ? Character::Q702 : Character::Zibex);
    BackToBrowse();
}

// The dialogs' results by dialog: the choice each item stands for.
struct DialogChoices {
    int32_t state;
    // Indexed by the dialog's result, in item order; -1 marks an item the dialog does not have.
    int32_t choices[4];
};
constexpr DialogChoices kDialogChoices[] = {
    {CharacterSelectState::Dialog7, {CharacterChoice::Start, CharacterChoice::Second, CharacterChoice::Cancelled, -1}},
    {CharacterSelectState::Dialog8,
     {CharacterChoice::Start, CharacterChoice::Second, CharacterChoice::Third, CharacterChoice::Cancelled}},
    {CharacterSelectState::Dialog9, {CharacterChoice::Start, CharacterChoice::Cancelled, -1, -1}},
    {CharacterSelectState::Dialog10, {CharacterChoice::Start, CharacterChoice::Third, CharacterChoice::Cancelled, -1}},
};

void DialogStep() {
    const int32_t r = GetMenuDialogResult();
    // A negative result or 255 leaves the state alone, so the dialog is polled again on the next
    // step.
    if (r < 0 || r == 255) return;
    // Cancelled is the default, and only a valid entry replaces it. In Dialog9, result 0 gives
    // Start, result 1 gives Cancelled, and result 2 meets -1 and stays Cancelled.
    Work.choice = CharacterChoice::Cancelled;
    for (const DialogChoices& d : kDialogChoices)
        if (d.state == Work.subState && r < 4 && d.choices[r] >= 0) Work.choice = d.choices[r];
    Work.subState = CharacterSelectState::DialogDone;
}

// Acts on the choice one step after DialogStep stored it. Cancelling returns to browsing;
// otherwise the counter restarts so that ChosenStep waits its full time.
void DialogDoneStep() {
    if (Work.choice == CharacterChoice::Cancelled) {
        BackToBrowse();
        return;
    }
    Work.frameCounter = 0;
    PlayCharacterSelectVoice(Index());
    SetCarouselPlayWholeList(1);
    Work.subState = CharacterSelectState::Chosen;
}

// Holds the screen for 300 ticks after the choice, then sets the result code and asks to leave. In
// dialog 7, Start means a mission in mission mode and the story otherwise.
void ChosenStep(int32_t ticks) {
    Work.frameCounter = static_cast<int16_t>(Work.frameCounter + ticks);
    if (Work.frameCounter < kChosenTicks) return;
    switch (Work.choice) {
    case CharacterChoice::Start:
        SetMenuResultCode(ModeSelectState.menuKind == MenuKind::Mission ? MenuResult::Mission : MenuResult::Story);
        break;
    case CharacterChoice::Second: SetMenuResultCode(MenuResult::Tutorial); break;
    case CharacterChoice::Third: SetMenuResultCode(MenuResult::Ending); break;
    default: break;
    }
    RequestMenuScreen(MenuScreen::None);
    // CharacterSelectStep has no case for Leaving, so neither input nor a second request is
    // handled from here on.
    Work.subState = CharacterSelectState::Leaving;
}

void TrialChosenStep(int32_t ticks) {
    Work.frameCounter = static_cast<int16_t>(Work.frameCounter + ticks);
    if (Work.frameCounter < kChosenTicks) return;
    RequestMenuScreen(ModeSelectState.trialKind == kTrialSubGames ? MenuScreen::TrialSubGameSelect
                                                                  : MenuScreen::TrialStageSelect);
    Work.subState = CharacterSelectState::Leaving;
}

// Serves as two of the screen's hooks. A second call is harmless because the first one clears the
// carousel pointer.
void Leaving(Task*) { DestroyCharacterCarousel(); }

// ---- the carousel ----

void Place(Task* t, const CarouselPosition& p) {
    // Callers pass tasks that may have failed to be created or may be gone already, so a null task
    // or work is simply ignored.
    if (t == nullptr || t->work == nullptr) return;
    t->work->position = {p.x, p.y, p.z};
}

void Park(Task* t) {
    Place(t, kParked);
    if (t == nullptr || t->work == nullptr) return;
    t->work->rotation.x = 0;
    t->work->rotation.y = kFacing;
    t->work->rotation.z = 0;
}

// Applying the view record puts the record's own angle into the projection;
// the carousel is framed at its own angle, on screen as in the library's scale.
void CarouselViewExec(Task* task) {
    // Waits for the last logic pass of the frame before setting the view.
    if (LogicPassesLeft != 0) return;
    SetViewFromTask(task);
    kvSetPerspectiveDirect(kProjection);
    kvDevSetProjection(static_cast<float>(kProjection) * kvAngleToRadians, kvProjection.nearZ, kvFarDistance());
}

// The figure that stands for the last story (and the robot double in
// trial) turns in place; its object tree is the program's own data, a
// figure-sized block showing the first picture of pack 2 until the figure
// is modelled.
constexpr float kFigureHalfWidth = 4.0f, kFigureHeight = 16.0f, kFigureHalfDepth = 3.0f;
// The block is built on the first call and the same node is returned afterwards.
ObjectNode* FigureObject() {
    static ObjectNode* const figure = box_models::BoxNode(kFigureHalfWidth, kFigureHeight, kFigureHalfDepth, 0);
    return figure;
}

void CarouselFigureDisplay(Task* task) {
    if (task->work == nullptr || LogicPassesLeft != 0) return;
    SetTexlist(MenuPack(2));
    kvPushMatrixDup();
    // Translating before rotating makes the figure spin about its own axis at its place rather
    // than circle the origin.
    kvTranslate(nullptr, task->work->position.x, task->work->position.y, task->work->position.z);
    kvRotateY(nullptr, task->work->rotation.y);
    DrawObject(FigureObject());
    kvPopMatrix(1);
}

void CarouselFigureExec(Task* task) {
    if (task->work == nullptr) return;
    task->work->rotation.y += kFigureTurn * MenuTicks();
}

// The models hang under the carousel: it runs them, and they go with it.
// A model whose main gave up on its first step is gone.
Task* Model(uint32_t i) {
    // Returns a model only while it is live, still a child of this carousel and not on its way to
    // being destroyed. Otherwise the slot is cleared, so later passes see null instead of a stale
    // pointer. Go through this rather than reading the slot.
    Task* t = Carousel.models[i];
    if (t == nullptr) return nullptr;
    if (IsTaskLive(t) && t->parent == CarouselTask && t->exec != nullptr && t->exec != DestroyTask) return t;
    Carousel.models[i] = nullptr;
    return nullptr;
}

const Action* const* SelectActions(uint32_t index) {
    return index < static_cast<uint32_t>(kCharacterMainRows) ? CharacterMainTable[index].selectActions : nullptr;
}

// The last motion of a list loops (the pose the character keeps); each one
// blends in over the frames its row gives it.
void QueueAction(uint32_t index, uint8_t position) {
    // The list ends with a null entry. The position may be at that end, where nothing is queued,
    // but not past it, since the next entry is read as well.
    const Action* const* list = SelectActions(index);
    if (list == nullptr || list[position] == nullptr) return;
    const uint32_t* blends = CharacterMainTable[index].selectBlends;
    const auto blend = static_cast<uint8_t>(blends != nullptr ? blends[position] : 0);
    // Mode 1 marks the last motion, the one that loops. In a list of three, positions 0 and 1 get
    // mode 0 and position 2 gets mode 1.
    const uint8_t mode = list[position + 1] == nullptr ? 1 : 0;
    EV_QueueAction(Model(index), list[position], CharacterMainTable[index].texlist, index == 1 ? 0.5f : 0.25f,
                   mode, blend);
}

// Queues each model's first motion once, then the rest for the highlighted model when asked.
// actionPositions holds the next motion to queue: with three motions it goes to 1 at first and to
// 3 after a choice, so another request adds nothing.
void CarouselPose() {
    for (uint32_t i = 0; i < kModelCount; ++i) {
        if (Model(i) == nullptr) continue;
        RequestPlayerAction(static_cast<uint8_t>(i), kRequestPose);
        if (i == 1) RequestPlayerAction(1, kRequestTorvyPose);
        const Action* const* list = SelectActions(i);
        if (Carousel.actionPositions[i] == 0 && list != nullptr && list[0] != nullptr) {
            QueueAction(i, 0);
            Carousel.actionPositions[i] = 1;
        }
        if (Carousel.playWholeList && i == Index()) {
            while (list != nullptr && list[Carousel.actionPositions[i]] != nullptr) {
                QueueAction(i, Carousel.actionPositions[i]);
                ++Carousel.actionPositions[i];
            }
            // The request is used up here, only after a live highlighted model has been reached.
            Carousel.playWholeList = 0;
        }
    }
}

// Only the highlighted model is put in view; the others are parked to the side. Placement comes
// before the children run, so they work with this pass's positions. Model returns null for lost
// ones, which Place ignores.
void CarouselExec(Task* task) {
    if (Carousel.frameCounter < kPlacedFromFrame) {
        ++Carousel.frameCounter;
    } else {
        for (uint32_t i = 0; i < kMenuCharacterIndexCount; ++i) {
            if (i == Index()) Place(Model(i), StartPositions[i]);
            else Place(Model(i), kParked);
        }
    }
    RunChildTasks(task);
}

void CarouselDisplay(Task*) {
    if (Carousel.frameCounter >= kPlacedFromFrame) CarouselPose();
}

// The models go first, then the packs they draw with. The view was not created as a child and
// needs its own destruction. The six releases balance the six loads made at creation, which happen
// even when a model could not be created.
void CarouselRelease(Task* task) {
    DestroyChildTasks(task);
    for (Task*& t : Carousel.models) t = nullptr;
    if (Carousel.view != nullptr && IsTaskLive(Carousel.view)) DestroyTask(Carousel.view);
    Carousel.view = nullptr;
    for (uint32_t i = 0; i < kModelCount; ++i) ReleaseCharacterPacks(CharacterOf(i));
    CarouselTask = nullptr;
}

// May return null, or a task without work; parking and later lookups tolerate both.
Task* CreateModel(Task* carousel, uint32_t index) {
    TaskFunc main = CharacterMainTable[index].mainExec;
    if (main == nullptr) return nullptr;
    Task* t = CreateChildTask(kTaskMotionWork | kTaskWork | kTaskExtWork, main, carousel);
    if (t == nullptr || t->work == nullptr) return t;
    // Packs the menu index into the low byte and the character number above it: index 1 with
    // character 2 gives 0x201.
    t->work->objectWord = index | static_cast<uint32_t>(CharacterOf(index)) << 8;
    if (index == 5) {
        t->work->subMode = kQ702SubMode;
        t->work->spareByteA = kQ702FigureKind;
    }
    return t;
}

} // namespace

// Indexed by character number, unlike the menu-ordered tables. A null entry has no packs here, yet
// its uses are still counted.
static const CharacterPackEntry* const CharacterPackLists[kCharacterNumberCount] = {
    kZibexPacks, nullptr, kTorvyPacks, kBrakklodPacks, nullptr, kRynPacks, kQ702Packs, kGubPacks,
};
// The use counts the carousel shares with the game core's texture-list sets.
static uint8_t* const CharacterPackLoadCounts = CharacterTexSetUseCount;

// In menu index order, which differs from character numbers: Gub comes before Q702 here.
static const StoryPercentList StoryPercentTable[kMenuCharacterIndexCount] = {
    List(kZibexStory), List(kTorvyStory), List(kBrakklodStory), List(kRynStory),
    List(kGubStory),   List(kQ702Story),  List(kLastStory),
};

// ---- progress ----

int32_t IsCharacterSelectable(uint32_t index) {
    // The three modes apply different tests: playable in adventure, playable in trial, and cleared
    // for missions. An unknown mode allows nothing.
    switch (ModeSelectState.menuKind) {
    case MenuKind::Adventure: return IsCharacterPlayable(index);
    case MenuKind::Trial: return IsCharacterTrialPlayable(index);
    case MenuKind::Mission: return IsCharacterCleared(index);
    default: return 0;
    }
}

// Returns the percent of the furthest row whose flag is set, even if earlier ones are not. With
// only the rows for 5 and 20 set, the result is 20. No flag set, or an index out of range, gives
// 0.
uint32_t GetStoryPercent(uint32_t index) {
    if (index >= kMenuCharacterIndexCount) return 0;
    uint32_t percent = 0;
    const StoryPercentList& list = StoryPercentTable[index];
    for (uint32_t i = 0; i < list.count; ++i) {
        const StoryPercentEntry& e = list.entries[i];
        const int32_t flag = static_cast<int32_t>(e.flag);
        if (e.kind == 0 ? GetEventFlag(flag) != 0 : GetEventSeenFlag(flag) != 0) percent = e.percent;
    }
    return percent;
}

// ---- the screen ----

CharacterSelectWork* GetCharacterSelectWork() { return ScreenTask != nullptr ? &Work : nullptr; }

void CharacterSelectInit(Task*) {
    SetLevelAndAct(0, 1);
    LoadScreenPacks(MenuScreen::CharacterSelect);
    CreateCharacterCarousel();
    PlayMenuMusicByIndex(ModeSelectState.menuKind == MenuKind::Adventure ? kAdventureMusic : kOtherMusic);
    PlayMenuVoiceForCharacter(kVoiceSlot);
    BackToBrowse();
    const uint32_t index = Index();
    const bool lastInMission = index == kLastStoryIndex && ModeSelectState.menuKind == MenuKind::Mission;
    // The range test must come first, since it keeps a bad remembered index from reaching the
    // selectable check. The last story is refused in mission mode even when cleared; each refused
    // case falls back to index 0.
    if (index >= kMenuCharacterIndexCount || !IsCharacterSelectable(index) || lastInMission) SetIndex(0);
    HideNowLoading();
}

void CharacterSelectStep(Task*) {
    ComputeLogicTicks();
    // The carousel's view and the figure's drawing skip their work while this is not zero.
    LogicPassesLeft = 0;
    const int32_t ticks = MenuTicks();
    switch (Work.subState) {
    case CharacterSelectState::Browse: BrowseStep(ticks); break;
    case CharacterSelectState::TurnLeft: TurnStep(ticks, true); break;
    case CharacterSelectState::TurnRight: TurnStep(ticks, false); break;
    case CharacterSelectState::TrialChosen: TrialChosenStep(ticks); break;
    case CharacterSelectState::Dialog7:
    case CharacterSelectState::Dialog8:
    case CharacterSelectState::Dialog9:
    case CharacterSelectState::Dialog10: DialogStep(); break;
    case CharacterSelectState::DialogDone: DialogDoneStep(); break;
    case CharacterSelectState::Chosen: ChosenStep(ticks); break;
    default: break;
    }
}

void CharacterSelectExec(Task* task) {
    static const MenuScreenHooks hooks{MenuScreen::CharacterSelect, kFadeRate, CharacterSelectInit,
                                       CharacterSelectStep, Leaving, Leaving};
    Work.index = Index();
    // Saved on every pass, so the cursor memory holds the last highlighted character however the
    // screen ends.
    ModeSelectState.cursorMemory = ModeSelectState.characterIndex;
    RunMenuScreenLifeCycle(task, &Work.head, hooks);
}

namespace {

constexpr float kRingRadius = 126.0f;
constexpr float kRingX = 316.0f, kRingY = 244.0f;
constexpr uint32_t kIconBlue = 0xFF0000FF;
constexpr uint32_t kIconRed = 0xFFFF0000;
constexpr uint32_t kDimmed = 0x80C0C0C0;
constexpr float kFaceScale = 0.615f;

// Stays true while the screen leaves after a choice, so the ring does not reappear during that
// time. The counter test excludes a cancel from browsing: Confirm zeroes it, and only a completed
// wait brings it to 300.
bool Chosen() {
    return Work.subState == CharacterSelectState::Chosen || Work.subState == CharacterSelectState::TrialChosen ||
           (Work.subState == CharacterSelectState::Leaving && Work.choice != CharacterChoice::Cancelled &&
            Work.frameCounter >= kChosenTicks);
}

void DrawFrame(float depth) {
    static constexpr uint32_t kPieces[] = {9, 7, 4, 6, 5, 3, 0};
    SetDrawColor(0xFFFFFFFF);
    for (uint32_t p : kPieces) DrawMenuPicture(2, p, 320.0f, 240.0f, depth - 2.0f);
}

void DrawRing(float depth) {
    const uint32_t n = Count();
    const uint32_t index = Index();
    const float sine = kvSin(static_cast<Angle>(Work.ringAngle));
    for (uint32_t k = 0; k < n; ++k) {
        // Once a choice is made only the chosen face is drawn.
        if (Chosen() && k != index) continue;
        // The highlighted face stands at the top; the ring turns by the slide.
        const float place = static_cast<float>((k + n - index) % n) + Work.slide;
        // Places become angles clockwise from the top. With 7 faces and no slide, the next face is
        // at 65536 / 7, about 51 degrees, which puts it near x 414, y 165.
        const Angle a = static_cast<Angle>(place * 65536.0f / static_cast<float>(n));
        const float x = kRingX + kRingRadius * kvSin(a), y = kRingY - kRingRadius * kvCos(a);
        float scale = kFaceScale;
        uint32_t colour = 0xFFFFFFFF;
        uint32_t icon = kIconBlue;
        if (k == index) {
            icon = LerpColorARGB(kIconRed, kIconBlue, Work.slide < 0.0f ? -Work.slide : Work.slide);
            // While browsing the highlighted face pulses between 0.615 and 0.984 as the sine runs
            // from -1 to 1; a chosen face holds 1.107.
            scale = Chosen() ? 1.107f : 0.615f + (sine + 1.0f) * 0.1845f;
        } else if (!IsCharacterSelectable(k)) {
            // Only faces away from the top are dimmed. A locked character that is highlighted
            // keeps its full colour here, and its dimmed name shows that it is locked.
            colour = kDimmed;
        }
        // The icon takes converted screen coordinates while the face is given menu units, so the
        // two calls must not share x and y.
        DrawDialogIconA(MenuX(x), MenuY(y), depth - 4.0f, scale, scale, icon);
        DrawCharacterFace(k, colour, x, y, depth - 5.0f, scale);
    }
}

} // namespace

void CharacterSelectDisplay(Task*) {
    // A fully faded screen draws nothing and leaves the draw state untouched.
    if (Work.head.alphaColour == 0) return;
    const float depth = Work.head.depth;
    SetDrawFade(Work.head.alphaColour);
    SetDrawColor(0xFFFFFFFF);
    DrawMenuBackground(depth);
    DrawFrame(depth);
    const uint32_t index = Index();
    DrawCharacterName(index, IsCharacterSelectable(index) ? 0xFFFFFFFF : kDimmed, 163.0f, 390.0f, depth - 3.0f);
    DrawRing(depth);
    if (ModeSelectState.menuKind == MenuKind::Adventure) {
        SetDrawColor(0xFFFFFFFF);
        DrawMenuPicture(2, 8, 492.0f, 418.8f, depth - 3.0f);
        DrawBigDigits(GetStoryPercent(index), 3, 492.0f, 418.8f, depth - 4.0f);
    }
    // The draw colour and the fade are shared state, so both are put back for whatever is drawn
    // next.
    ResetDrawColor();
    SetDrawFade(0xFFFFFFFF);
}

Task* CreateCharacterSelect(const MenuScreenArgs* args) {
    Task* t = CreateTask(0, 3, CharacterSelectExec);
    if (t == nullptr) return nullptr;
    t->display = CharacterSelectDisplay;
    // The reset has to come before the head fields are filled in. The arguments are read without a
    // check and must not be null.
    Work = CharacterSelectWork{};
    Work.head.back = args->back;
    Work.head.next = args->next;
    Work.head.depth = kDepth;
    ScreenTask = t;
    return t;
}

void SetCharacterSelectNext(int32_t value) { Work.head.next = value; }

// The carousel is not a child of the screen task, so it is destroyed separately.
void DestroyCharacterSelect() {
    DestroyCharacterCarousel();
    if (ScreenTask != nullptr) DestroyTask(ScreenTask);
    ScreenTask = nullptr;
}

// ---- the carousel ----

void LoadCharacterPacks(uint32_t character) {
    if (character >= kCharacterNumberCount || character >= kCharacterTexSetCount) return;
    // Only the first user loads the textures. If the game core already holds the set, the count
    // goes from 1 to 2 without a load, and the matching release takes it back to 1 and leaves the
    // textures in place.
    if (CharacterPackLoadCounts[character] == 0 && CharacterPackLists[character] != nullptr)
        for (const CharacterPackEntry* e = CharacterPackLists[character]; e->list != nullptr; ++e) LoadPvm(e->name, e->list);
    ++CharacterPackLoadCounts[character];
}

void ReleaseCharacterPacks(uint32_t character) {
    if (character >= kCharacterNumberCount || character >= kCharacterTexSetCount) return;
    // The test for 1 precedes the decrement, so the last user frees the textures.
    if (CharacterPackLoadCounts[character] == 1 && CharacterPackLists[character] != nullptr)
        for (const CharacterPackEntry* e = CharacterPackLists[character]; e->list != nullptr; ++e)
            ReleaseTexlistSafe(e->list);
    // The guard keeps an extra release from wrapping the 8-bit count round to 255.
    if (CharacterPackLoadCounts[character] > 0) --CharacterPackLoadCounts[character];
}

CarouselWork* GetCarouselWork() { return CarouselTask != nullptr ? &Carousel : nullptr; }
void SetCarouselPlayWholeList(uint8_t on) { Carousel.playWholeList = on; }

Task* CreateCharacterCarousel() {
    // Only one carousel exists at a time; a second call returns the running one without taking
    // more pack uses.
    if (CarouselTask != nullptr) return CarouselTask;
    Task* t = CreateTask(0, 4, CarouselExec);
    if (t == nullptr) return nullptr;
    t->display = CarouselDisplay;
    t->destructor = CarouselRelease;
    Carousel = CarouselWork{};
    CarouselTask = t;
    LightSetWord = 2;
    kvSetPerspectiveDirect(kProjection);
    Carousel.view = CreateTask(kTaskWork, 6, CarouselViewExec);
    for (uint32_t i = 0; i < kMenuCharacterIndexCount; ++i) {
        StartPositions[i] = CarouselPositions[i];
        // Moves the models further back as the horizontal scale grows: at a scale of 1.5, a z of
        // -20 becomes -30.
        StartPositions[i].z *= ScreenScaleX;
        if (i < kModelCount) {
            // The packs are loaded before the model that draws with them is created. This use is
            // given back in CarouselRelease.
            LoadCharacterPacks(CharacterOf(i));
            Carousel.models[i] = CreateModel(t, i);
        } else {
            Carousel.models[i] = CreateChildTask(kTaskWork, CarouselFigureExec, t);
            if (Carousel.models[i] != nullptr) Carousel.models[i]->display = CarouselFigureDisplay;
        }
        // Keeps the model out of view until CarouselExec starts placing them.
        Park(Carousel.models[i]);
    }
    return t;
}

void DestroyCharacterCarousel() {
    // The task may already have gone by another route, so it is checked before being destroyed;
    // the pointer is cleared either way.
    if (CarouselTask != nullptr && IsTaskLive(CarouselTask)) DestroyTask(CarouselTask);
    CarouselTask = nullptr;
}
