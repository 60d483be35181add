/*
 * Runs the entrance hall, where the player picks a race group, answers a choice screen, picks a
 * course and then passes through the gate into the race stage. AL_BuildEntranceStage sets up land,
 * camera, textures and tasks; after that ManagerExec advances a state machine one step per run.
 * The current state is the manager task's work mode, while cursors and answers sit in the single
 * EntranceManager record. States that open or close widgets wait until nothing raises the record's
 * busy flag. The scenery tasks draw the gate, lamps and screen from file-level state, and
 * AL_EntranceStageFrame runs queued late calls before it steps the lamps.
 */
#include "garden/objects/entrance.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "garden/core/card.h"
#include "garden/core/main_task.h"
#include "garden/core/save_file.h"
#include "garden/core/stages.h"
#include "garden/creature/mopi_task.h"
#include "garden/race/entrants.h"
#include "garden/ui/draw_2d.h"
#include "garden/ui/text.h"
#include "host/trace.h"
#include "platform/kv/controller_ports.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/land/land_table.h"
#include "stages/common/quad_models.h"

// Owned by the manager task: AL_CreateEntranceManager allocates it and the task's destructor frees
// it and sets this back to null. Null means that no entrance screen is running, so code that can
// run outside the screen tests it first.
EntranceManagerRecord* EntranceManager = nullptr;
static EntranceSpriteSet EntranceSprites{};

namespace {

float Dolly = 5.0f;
constexpr uint32_t kFrenchText = 2;

// The queue keeps the bare pointer, so the argument has to stay valid until the next
// AL_RunLateCalls.
struct LateCall {
    void* argument;
    void (*routine)(void*);
};
LateCall LateCalls[kEntranceLateCalls];
int32_t LateCallCount = 0;

// Words the entrance and the race hand each other; cleared when either starts.
int32_t ExchangeBlock[12];

Task* GateTask = nullptr;
// Set by AL_OpenEntranceGate and cleared only when the scenery is created again; GateExec needs it
// to advance GateFrame.
bool GateOpening = false;
float GateFrame = 0.0f;
constexpr float kGateLastFrame = 59.0f;  // the stand-in gate motion's frame count - 1

const char* const kEntranceTextTables[2][2] = {{"entrance titles", "entrance courses"},
                                               {"entrance titles (Japanese)", "entrance courses (Japanese)"}};
// Points at one row of the table above; AL_SelectEntranceTextTables moves it when the stage is
// built.
const char* const* EntranceTextTables = kEntranceTextTables[0];

// Player 0's buttons as the game reads them (keyboard and pad).
uint32_t PressedButtons() {
    // A missing pad reads as no buttons pressed, so the menus stand still instead of failing.
    const PadState* pad = GamePortPointers[0];
    return pad != nullptr ? pad->pressed : 0;
}
uint32_t RepeatedDirections() { return DirectionPressed[0]; }

void PlayMenuSound(int32_t sound) { PlaySound(sound, nullptr, 0, 0); }

void EntranceCameraFunc(CameraModeParams*) {
    // The camera moves a fixed step per call from 5.0 down to kEntranceDollyEnd. The clamp makes
    // it stop exactly there, however the step divides the distance.
    Dolly -= kEntranceDollyStep;
    if (Dolly < kEntranceDollyEnd) Dolly = kEntranceDollyEnd;
    CameraData.position = {0.0f, kEntranceCameraHeight, Dolly};
    CameraData.angleX = 0xFB00;
    CameraData.angleY = 0;
    CameraData.angleZ = 0;
}

// ---- the manager's states ----

TaskWork* ManagerWork() {
    return EntranceManager != nullptr && EntranceManager->managerTask != nullptr ? EntranceManager->managerTask->work
                                                                                   : nullptr;
}

// Changes only the mode, which ManagerStep reads on its next run, because its switch is evaluated
// once per call. It clears subMode but not spareWord, so a state that counts in spareWord must
// zero it itself. Without a manager it does nothing.
void SetState(int8_t state) {
    TaskWork* w = ManagerWork();
    if (w == nullptr) return;
    w->mode = state;
    w->subMode = 0;
    host::trace::event("garden", "entrance state " + std::to_string(state));
}

// Up and down over 0 .. last, wrapping at both ends; true when it moved.
bool MoveCursor(int32_t& cursor, int32_t last, uint32_t directions) {
    // Up is tested first and wins when both directions are given. With last = 3, up from 0 gives 3
    // and down from 3 gives 0. With last = 0 the cursor stays put, yet the sound plays and the
    // result is true.
    if (directions & kEntranceUp) {
        cursor = cursor <= 0 ? last : cursor - 1;
        PlayMenuSound(kEntranceSoundMove);
        return true;
    }
    if (directions & kEntranceDown) {
        cursor = cursor >= last ? 0 : cursor + 1;
        PlayMenuSound(kEntranceSoundMove);
        return true;
    }
    return false;
}

// The last row is the way out to the garden. The back button first only moves the cursor to that
// row, and counts as a confirm when the cursor is already there, so leaving from another row takes
// two presses.
void GroupChoice(EntranceManagerRecord& m) {
    const uint32_t pressed = PressedButtons();
    MoveCursor(m.cursor, m.groupLastIndex, RepeatedDirections());
    bool confirm = (pressed & kEntranceConfirm) != 0;
    if (pressed & kEntranceBackButton) {
        if (m.cursor != m.groupLastIndex) {
            m.cursor = m.groupLastIndex;
            PlayMenuSound(kEntranceSoundMove);
            return;
        }
        confirm = true;
    }
    if (!confirm) return;
    if (m.cursor == m.groupLastIndex) {
        // Freeing the manager's task runs its destructor, which frees m as well. Nothing may touch
        // m after FreeTask, hence the immediate return here and the check that ManagerExec makes
        // after the step.
        Task* self = m.managerTask;
        AL_ChangeStage(kStageGarden1);
        FreeTask(self);
        return;
    }
    m.result = kEntranceAccepted;
    // Raised here so that the closing state finds the screen unsettled on its first run and waits
    // at least one frame more.
    m.busy = 1;
    SetState(kEntranceGroupsClosing);
    PlayMenuSound(kEntranceSoundAccept);
}

void CourseChoice(EntranceManagerRecord& m) {
    const uint32_t pressed = PressedButtons();
    if (MoveCursor(m.listCursor, m.courseLastIndex, RepeatedDirections())) AL_SetRaceCourse(m.listCursor);
    // Taken after the move, so a direction and a confirm in the same frame act on the row just
    // reached.
    const bool onBack = m.listCursor == m.courseLastIndex;
    if ((pressed & kEntranceBackButton) && !onBack) {
        m.listCursor = m.courseLastIndex;
        PlayMenuSound(kEntranceSoundMove);
        return;
    }
    if ((pressed & (kEntranceConfirm | kEntranceBackButton)) && onBack) {
        m.result = kEntranceBack;
        PlayMenuSound(kEntranceSoundBack);
        SetState(kEntranceCourseChosen);
        return;
    }
    // Only a course row gets this far with confirm pressed, since the last row was handled above.
    // The result set here is what the closing state later uses to tell a start from a way back.
    if (pressed & kEntranceConfirm) {
        m.result = kEntranceAccepted;
        PlayMenuSound(kEntranceSoundAccept);
        AL_SetRaceCourse(m.listCursor);
        AL_RaiseBestRank(AL_GetRaceMode(), m.listCursor);
        SetState(kEntranceCourseChosen);
    }
}

// Each question starts with no result, as the group list's does: the
// widgets close on a result as it comes, and one left from the question
// before would never come again.
void OpenChoiceScreen(EntranceManagerRecord& m) {
    m.result = kEntranceNoResult;
    m.screen = kEntranceScreenChoice;
    AL_OpenTitlePanel(0);
    AL_OpenSidePanel(20);
    AL_OpenChoice(2);
    // Only the screen centre scales; the offsets are fixed pixels. At a scale of 1 the plate is
    // placed at (178, 393), at a scale of 2 at (498, 633).
    AL_OpenChoiceBackPlate(320.0f * ScreenScaleX - 142.0f, 240.0f * ScreenScaleY + 153.0f);
    AL_ClearMessageBar();
    AL_ShowMessage(11);
    SetState(kEntranceChoiceRuns);
}

void OpenCourseScreen(EntranceManagerRecord& m) {
    m.result = kEntranceNoResult;
    m.screen = kEntranceScreenCourse;
    m.cursor = 0;
    m.listCursor = 0;
    AL_OpenSidePanel(30);
    AL_SetRaceExtraByte(0);
    AL_OpenCourseList();
    AL_SetRaceCourse(0);
    AL_OpenCourseBackEntry(192.0f, 397.0f, m.courseLastIndex);
    AL_OpenCoursePanels();
    m.courseCursorAtOpen = m.courseLastIndex;
    // Makes the opening state wait at least one frame before it accepts input for the course list.
    m.busy = 1;
    SetState(kEntranceCoursesOpening);
}

// Reached only after a course was accepted and its widgets have settled, so the entrants are set
// up with the course already chosen.
void StartTheRace(EntranceManagerRecord& m, TaskWork* w) {
    AL_SetEntranceWord(2);
    AL_SetupRaceEntrants();
    AL_OpenEntranceGate();
    SetState(kEntranceGateOpen);
    // The gate state counts its frames here and SetState leaves the word alone, so a value from
    // earlier use would shorten the wait.
    w->spareWord = 0;
    m.result = kEntranceLeaving;
    AL_ClearMessageBar();
    AL_ShowMessage(8);
}

// Runs exactly one state per call. settled is true when nothing raised busy since the previous
// step began, and the opening and closing states hold until then.
void ManagerStep(EntranceManagerRecord& m, TaskWork* w, bool settled) {
    switch (w->mode) {
    case kEntranceStart:
        AL_SetEntranceWord(6);
        AL_OpenMessageBar();
        AL_OpenBackdrop();
        for (int32_t i = 0; i < kRecordSlotCount; ++i) AL_SetRecordSlot(i, nullptr);
        SetState(kEntranceOpenGroups);
        break;
    case kEntranceOpenGroups:
        m.screen = kEntranceScreenGroup;
        m.cursor = 0;
        m.listCursor = 0;
        AL_OpenTitlePanel(0);
        AL_OpenGroupList();
        w->spareByteB = 0;
        m.result = kEntranceNoResult;
        m.busy = 1;
        SetState(kEntranceGroupsOpening);
        break;
    case kEntranceGroupsOpening:
        if (settled) SetState(kEntranceGroupChoice);
        break;
    case kEntranceGroupChoice:
        GroupChoice(m);
        break;
    case kEntranceGroupsClosing:
        if (settled) {
            m.result = kEntranceNoResult;
            SetState(kEntranceOpenChoice);
        }
        break;
    case kEntranceOpenChoice:
        OpenChoiceScreen(m);
        break;
    case kEntranceChoiceRuns:
        if (AL_GetChoiceStatus() == kChoiceFinished) {
            // A missing choice record counts as accepted; only an explicit back outcome gives
            // kEntranceBack.
            m.result = EntranceChoice != nullptr && EntranceChoice->outcome == kChoiceOutcomeBack ? kEntranceBack
                                                                                                 : kEntranceAccepted;
            m.busy = 1;
            SetState(kEntranceChoiceClosing);
        }
        break;
    case kEntranceChoiceClosing:
        if (!settled) break;
        // The choice's own status picks the way on, not m.result. Any other status keeps the
        // manager in this state, to be tested again next frame.
        if (AL_GetChoiceStatus() == kChoiceOutcomeBack) SetState(kEntranceOpenGroups);
        else if (AL_GetChoiceStatus() == kChoiceOutcomeDone) SetState(kEntranceOpenCourses);
        break;
    case kEntranceOpenCourses:
        OpenCourseScreen(m);
        break;
    case kEntranceCoursesOpening:
        if (settled) SetState(kEntranceCourseChoice);
        break;
    case kEntranceCourseChoice:
        CourseChoice(m);
        break;
    case kEntranceCourseChosen:
        m.busy = 1;
        AL_MarkRaceUnlockSeen(m.chosenGroup);
        SetState(kEntranceCoursesClosing);
        break;
    case kEntranceCoursesClosing:
        if (!settled) break;
        // m.result must survive from the choice to this point, because it alone selects the
        // branch. Going back leads to the choice screen, not to the group list.
        if (m.result == kEntranceAccepted) StartTheRace(m, w);
        else if (m.result == kEntranceBack) SetState(kEntranceOpenChoice);
        break;
    case kEntranceGateOpen:
        ++w->spareWord;
        // Confirm is ignored until the delay has passed, so the press that accepted the course
        // cannot skip the gate. Past the timeout the race starts without a press.
        if (w->spareWord > kEntranceStartDelay &&
            ((PressedButtons() & kEntranceConfirm) || w->spareWord > kEntranceStartTimeout)) {
            AL_ApplyStageChange(kStageRace);
        }
        break;
    default:
        break;
    }
}

void ManagerExec(Task* task) {
    EntranceManagerRecord* m = EntranceManager;
    if (m == nullptr || task->work == nullptr) return;
    // Saved before the step moves the cursors, so whatever runs later in the frame, such as the
    // child tasks, can compare old and new to see a move.
    m->previousCursor = m->cursor;
    m->previousListCursor = m->listCursor;
    // What the widgets raised last frame is read once and cleared; a state
    // that opens widgets raises it itself so the next frame waits for them.
    const bool settled = m->busy == 0;
    m->busy = 0;
    ManagerStep(*m, task->work, settled);
    // The step may have freed this task and its record, as leaving from the group list does. Going
    // on would then use freed memory.
    if (EntranceManager == nullptr || !IsTaskLive(task)) return;
    // Children run after the step, so a busy flag they raise is seen by the manager on its next
    // run.
    RunChildTasks(task);
    ResetMaterial();
}

// ---- scenery ----

Model* GateModel(int32_t side) {
    static Model* doors[2] = {
        stand_in::Box({{-6.0f, 10.0f, -80.0f}, {6.0f, 10.0f, 0.5f}}, 0xFFB08040),
        stand_in::Box({{6.0f, 10.0f, -80.0f}, {6.0f, 10.0f, 0.5f}}, 0xFFB08040),
    };
    return doors[side];
}

// The motion advances on every logic pass, but drawing waits for the last one, when
// LogicPassesLeft is 0. At 0.07 a pass the 59 frames take 843 passes, and the clamp then holds the
// gate open.
void GateExec(Task* task) {
    if (GateOpening && GateFrame < kGateLastFrame) {
        GateFrame += 0.07f;
        if (GateFrame > kGateLastFrame) GateFrame = kGateLastFrame;
    }
    if (LogicPassesLeft != 0) return;
    (void)task;
    SetTexlist(EntranceSprites.texlist);
    SetDefaultZCompare(3);
    // The stand-in gate's two wings slide apart along its motion.
    const float apart = GateFrame / kGateLastFrame * 12.0f;
    // The wings move by equal amounts in opposite directions: at GateFrame 29.5 apart is 6, so
    // side 0 shifts by -6 and side 1 by +6. The matrix is pushed and popped per wing so that the
    // shifts do not add up.
    for (int32_t side = 0; side < 2; ++side) {
        kvPushMatrixDup();
        kvTranslate(nullptr, side == 0 ? -apart : apart, 0.0f, 0.0f);
        DrawModel(GateModel(side));
        kvPopMatrix1();
    }
    RestoreZCompare();
}

// Clears the pointer when the task goes, so GateTask does not point at a freed task.
void GateDestructor(Task*) { GateTask = nullptr; }

// Only draws the lamps; their colour and blending are changed in the shared models by
// AL_EntranceLampStep.
void LightsExec(Task* task) {
    TaskWork* w = task->work;
    w->workFloatA += 0.02f;
    if (w->workFloatA >= 8.0f) w->workFloatA -= 8.0f;
    if (LogicPassesLeft != 0) return;
    for (int32_t i = 0; i < kEntranceLamps; ++i) DrawModel(AL_GetEntranceLamp(i));
}

void ScreenExec(Task* task) {
    TaskWork* w = task->work;
    // The step changes every 15 passes and the mask keeps it in 0 to 3, so a cycle takes 60
    // passes. Each step shifts the screen by 0.01 in depth, from 0 to 0.03.
    if (++w->workIntA >= 15) {
        w->workIntA = 0;
        w->workIntB = (w->workIntB + 1) & 3;
    }
    if (LogicPassesLeft != 0) return;
    static Model* screen = stand_in::Box({{0.0f, 14.0f, -85.0f}, {14.0f, 6.0f, 0.5f}}, 0xFF304070);
    kvPushMatrixDup();
    kvTranslate(nullptr, 0.0f, 0.0f, static_cast<float>(w->workIntB) * 0.01f);
    DrawModel(screen);
    kvPopMatrix1();
    AL_DrawFlatRect(0.0f, 0.0f, 0.0f, 0.0f, -1000.0f, 0x00000000);
}

// The hall: the program's own land (no data gives it). A floor at the
// waiting creatures' height, the back wall behind the gate and two side
// walls, in the hall's colours, all seen from the dolly's path.
struct HallLand {
    // The store, the entry list and the table live together because the table points into the
    // entry list; they must last as long as the land is in use.
    QuadModelStore store;
    std::vector<LandEntry> entries;
    LandTable table{};
};

// Builds the hall on the first call and hands out the same table afterwards. It is never freed, so
// entering the stage again reuses it.
LandTable* HallLandTable() {
    static HallLand* hall = nullptr;
    if (hall != nullptr) return &hall->table;
    hall = new HallLand;
    auto add = [&](Vec3 origin, Vec3 along, Vec3 across, uint32_t colour, uint32_t flags) {
        Model* m = hall->store.Grid(origin, along, across, 4, 4, 0, kMatNoLighting);
        m->materials[0].diffuse = colour;
        hall->store.AddLand(hall->entries, m, flags);
    };
    // Only the floor is solid; the three walls are there to be drawn.
    add({-60.0f, -20.0f, -100.0f}, {120.0f, 0, 0}, {0, 0, 120.0f}, 0xFF7C5C9C, kLandSolid | kLandDrawable);
    add({-60.0f, -20.0f, -90.0f}, {120.0f, 0, 0}, {0, 60.0f, 0}, 0xFF3C2C5C, kLandDrawable);
    add({-60.0f, -20.0f, -100.0f}, {0, 0, 120.0f}, {0, 60.0f, 0}, 0xFF5C4C7C, kLandDrawable);
    // Along and across are swapped compared with the opposite wall, which reverses the winding so
    // that the two side walls face each other.
    add({60.0f, -20.0f, -100.0f}, {0, 60.0f, 0}, {0, 0, 120.0f}, 0xFF5C4C7C, kLandDrawable);
    hall->table.entryCount = static_cast<int16_t>(hall->entries.size());
    hall->table.distance = 3000.0f;
    // Taken only after the last add: a vector may move its storage as it grows, and an earlier
    // pointer would then dangle.
    hall->table.entries = hall->entries.data();
    return &hall->table;
}

// The lamps' pattern: eight lamps, one bit each.
constexpr uint8_t EntrancePatternTable[80] = {
    0x00, 0x18, 0x24, 0x42, 0x81, 0x00, 0x18, 0x24, 0x5A, 0xA5, 0x5A, 0xA5, 0x5A, 0xA5, 0x42, 0x81,
    0x00, 0x80, 0x40, 0xA0, 0x50, 0xA8, 0x54, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0x2A,
    0x15, 0x0A, 0x05, 0x02, 0x01, 0x00, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01, 0x81, 0x41,
    0x21, 0x11, 0x09, 0x05, 0x03, 0x83, 0x43, 0x23, 0x13, 0x0B, 0x07, 0x87, 0x47, 0x27, 0x17, 0x0F,
    0x8F, 0x4F, 0x2F, 0x1F, 0x9F, 0x5F, 0x3F, 0xBF, 0x7F, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF};
constexpr uint32_t kLampLit = 0xFFFFF0A0, kLampDark = 0xFF403820;
// Starts at 1 so that the first step loads a pattern at once. It must not be 0 before a step,
// since the decrement would wrap to 255 and hold the lamps for 256 steps.
uint8_t LampCounter = 1;
int32_t LampIndex = 0;
uint32_t LampPattern = 0;

} // namespace

// ---- camera and stage tasks ----

void AL_InitEntranceCamera() {
    SetCameraModeFuncOverride(EntranceCameraFunc, 1, 3);
    // Puts the camera back at the start of its run each time the stage is built.
    Dolly = 5.0f;
}

float AL_GetEntranceDolly() { return Dolly; }

void AL_SetEntranceSpriteSet(TexList* texlist, int32_t a, int32_t b, int32_t c) {
    EntranceSprites = {texlist, a, b, c};
}

Task* AL_CreateEntranceIdleTask() {
    Task* task = CreateTask(kTaskSmallWork, 2, NullFunction);
    // Clears the words even if the task could not be created.
    std::memset(ExchangeBlock, 0, sizeof ExchangeBlock);
    return task;
}

// An index outside 0 to 11 gives 0, which a caller cannot tell from a word that holds 0.
int32_t AL_GetEntranceWord(int32_t i) { return i >= 0 && i < 12 ? ExchangeBlock[i] : 0; }

void AL_CreateEntranceManager() {
    // A second call while a manager exists changes nothing, so there is one record at most.
    if (EntranceManager != nullptr) return;
    Task* task = CreateTask(kTaskWork, 5, ManagerExec);
    if (task == nullptr) return;
    auto* m = static_cast<EntranceManagerRecord*>(AllocMemoryZero(1, sizeof(EntranceManagerRecord)));
    // Without its record the manager cannot run: the screen closes and the
    // hall stays empty.
    if (m == nullptr) {
        FreeTask(task);
        return;
    }
    task->display = NullFunction;
    // Set only once the record exists. On the failure path above, FreeTask therefore does not run
    // this destructor, whose AL_TextEnd would have no matching AL_TextBegin.
    task->destructor = AL_EntranceManagerDestructor;
    m->setUp = 1;
    m->managerTask = task;
    m->messages = AL_LoadMessageSet("MopiDX_Message_Race");
    EntranceManager = m;
    AL_TextBegin();
    AL_SetTextColor(0, 0xFFFFFFFF);
}

void AL_EntranceManagerDestructor(Task* task) {
    // The children go first, while the record they may still read exists. The messages are freed
    // before the record because it holds their only pointer here.
    DestroyChildTasks(task);
    AL_TextEnd();
    if (EntranceManager != nullptr) {
        AL_FreeMessageFile(EntranceManager->messages);
        FreeMemory(EntranceManager);
        EntranceManager = nullptr;
    }
}

void AL_CreateEntranceScenery() {
    Task* screen = CreateTask(kTaskWork, 2, ScreenExec);
    Task* lights = CreateTask(kTaskWork, 2, LightsExec);
    (void)screen;
    (void)lights;
    // The gate's state outlives its task, so it is reset here; otherwise a second visit would
    // begin with the gate open.
    GateOpening = false;
    GateFrame = 0.0f;
    GateTask = CreateTask(kTaskWork, 2, GateExec);
    if (GateTask != nullptr) GateTask->destructor = GateDestructor;
}

void AL_OpenEntranceGate() {
    GateOpening = true;
    host::trace::event("garden", "entrance gate opens");
}

float AL_GetEntranceGateFrame() { return GateFrame; }

void AL_AddLateCall(void* argument, void (*routine)(void*)) {
    // A call beyond the queue's capacity, or one without a routine, is dropped and the caller is
    // not told.
    if (LateCallCount >= kEntranceLateCalls || routine == nullptr) return;
    LateCalls[LateCallCount++] = {argument, routine};
}

void AL_RunLateCalls() {
    const int32_t n = LateCallCount;
    LateCallCount = 0;
    for (int32_t i = 0; i < n; ++i) LateCalls[i].routine(LateCalls[i].argument);
}

int32_t AL_GetLateCallCount() { return LateCallCount; }

// Language 0 takes the Japanese row; the other languages share the first row.
void AL_SelectEntranceTextTables() { EntranceTextTables = kEntranceTextTables[TextLanguage == 0 ? 1 : 0]; }

void AL_DrawEntranceSprite(const void* sprite, int32_t number, float depth) {
    const auto* rect = static_cast<const GardenSpriteRect*>(sprite);
    // Draws nothing without a rectangle, and nothing on logic passes before the last, so a sprite
    // appears once per drawn frame.
    if (rect == nullptr || LogicPassesLeft != 0) return;
    if (depth >= -3.0f && depth < 12048.0f) depth -= 22048.0f;
    (void)depth;
    ResetMaterialAlt();
    SetTexlist(EntranceSprites.texlist);
    SelectTexture(static_cast<uint32_t>(number));
    AL_DrawSpriteRect(rect, 0xFFFFFFFF);
}

GardenMessageFile* AL_LoadMessageSet(const char* name) { return AL_LoadMessageFile(name, TextLanguage); }

namespace {
// A macro names a message of the table that may hold macros itself; a table
// whose messages name each other would never end, so expansion stops this
// deep, and never writes past the output's room.
constexpr int32_t kMacroDepthLimit = 8;

int32_t ExpandInto(char* out, int32_t room, const char* in, const GardenMessageFile* table, int32_t depth) {
    int32_t n = 0;
    for (const char* p = in; *p != '\0' && n < room; ++p) {
        // A macro is three characters: the code 5 and two that form the number. For example 5,
        // '4', 2 gives (52 - 51) * 16 + 2 = 18. The tests run in order, so nothing past the
        // terminator is read, and a 5 too near the end is copied as plain text.
        if (*p == 5 && p[1] != '\0' && p[2] != '\0') {
            const int32_t number = (p[1] - '3') * 16 + p[2];
            p += 2;
            const char* inner = table != nullptr ? AL_GetMessage(table, number) : nullptr;
            // The inner text goes straight into the remaining room. A macro whose message is not
            // found, or one met at depth 8, adds nothing to the output.
            if (inner != nullptr && depth < kMacroDepthLimit) n += ExpandInto(out + n, room - n, inner, table, depth + 1);
            continue;
        }
        out[n++] = *p;
    }
    return n;
}
} // namespace

int32_t AL_ExpandMessageMacros(char* out, const char* in, const GardenMessageFile* table, int32_t capacity) {
    if (out == nullptr || capacity <= 0) return 0;
    if (in == nullptr) {
        out[0] = '\0';
        return 0;
    }
    // One place is held back for the terminator, so longer text is cut and the result still ends
    // properly. With a capacity of 1 the result is the empty string. The returned length leaves
    // the terminator out.
    const int32_t n = ExpandInto(out, capacity - 1, in, table, 0);
    out[n] = '\0';
    return n;
}

// Moves to a new pattern every 15 calls, so the 80 patterns repeat after 1200. Counter and index
// are not reset when the stage is built, so the lamps carry on from where they were.
void AL_EntranceLampStep() {
    if (--LampCounter != 0) return;
    LampCounter = 15;
    LampPattern = EntrancePatternTable[LampIndex];
    // A lit lamp blends onto the hall (1), a dark one over it (5). The
    // stand-in boxes take no picture, so their colour shows it as well.
    for (int32_t i = 0; i < kEntranceLamps; ++i) {
        ModelMaterial& m = AL_GetEntranceLamp(i)->materials[0];
        // Bit i belongs to lamp i: a pattern of 0x05 lights lamps 0 and 2 and leaves the others
        // dark.
        const bool lit = ((LampPattern >> i) & 1) != 0;
        // Clears the three blend bits before setting the new value, so the old blend does not mix
        // in and the other attributes stay as they are.
        m.attributes = (m.attributes & ~(7u << kMatDstBlendShift)) | (lit ? 1u : 5u) << kMatDstBlendShift;
        m.diffuse = lit ? kLampLit : kLampDark;
    }
    // The limit must match the length of EntrancePatternTable, or the next read would run past its
    // end or miss patterns.
    if (++LampIndex == 80) LampIndex = 0;
}

Model* AL_GetEntranceLamp(int32_t i) {
    // Stand-ins: eight short bars along the lintel, lamp 0 to the west.
    static Model* lamps[kEntranceLamps] = {};
    // Callers must stay in range or check for null.
    if (i < 0 || i >= kEntranceLamps) return nullptr;
    // Each lamp is made dark on first request and then kept, so the stepping and drawing code
    // share one model. Lamp 0 stands at x = -17.5 and lamp 7 at -17.5 + 35 = 17.5.
    if (lamps[i] == nullptr)
        lamps[i] = stand_in::Box({{-17.5f + 5.0f * static_cast<float>(i), 18.0f, -60.0f}, {2.0f, 0.5f, 0.5f}}, kLampDark);
    return lamps[i];
}

uint32_t AL_GetEntranceLampPattern() { return LampPattern; }

void AL_BuildEntranceStage(Task* stageTask) {
    (void)stageTask;
    SetCurrentLandTable(HallLandTable());
    AL_InitEntranceCamera();
    AL_LoadTexturePack("AL_TEX_COMMON", AL_GardenTexList("AL_TEX_COMMON"), 1);
    AL_SelectEntranceTextTables();
    const char* packs[3];
    // The language decides all three packs, but French differs from the other non-Japanese
    // languages only in the first.
    if (TextLanguage != 0) {
        packs[0] = TextLanguage == kFrenchText ? "AL_TEX_ENT_COMMON_FR" : "AL_TEX_ENT_COMMON_EN";
        packs[1] = "AL_ENT_CHAR_E_TEX";
        packs[2] = "AL_ENT_TITLE_E_TEX";
    } else {
        packs[0] = "AL_TEX_ENT_COMMON_JP";
        packs[1] = "AL_ENT_CHAR_J_TEX";
        packs[2] = "AL_ENT_TITLE_J_TEX";
    }
    for (const char* p : packs) AL_LoadTexturePack(p, AL_GardenTexList(p), 1);
    // Uses the first pack, the common one, which the gate and the entrance sprites then draw with.
    AL_SetEntranceSpriteSet(AL_GardenTexList(packs[0]), 3, 2, 4);
    AL_StartLinkPorts();
    // Clears the exchange words before the manager exists, so its first state starts from zeros.
    AL_CreateEntranceIdleTask();
    AL_CreateEntranceManager();
    AL_CreateEntranceScenery();
}

void AL_EntranceStageFrame() {
    // Queued calls run before the lamps move on, once per stage frame.
    AL_RunLateCalls();
    AL_EntranceLampStep();
}
